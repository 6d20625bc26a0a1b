// Dialog templates as the UI core uses them: the system gets a copy of a template that holds only
// the dialog's frame, and the UI core creates the controls itself when the page or dialog
// initialises, replacing "#" texts, mirroring for right-to-left sheets and giving every control
// the dialog's font.
#ifndef VELMAR_UIENGINE_SHEET_DIALOG_TEMPLATE_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_DIALOG_TEMPLATE_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

// A frame-only copy of a template: a DLGTEMPLATE with no items in zeroed global memory. A kept
// copy (property pages, whose templates outlive the call) is registered in the handle cache and
// freed when VelmarC leaves the process; an unkept one is freed by FreeTemplateCopy.
struct TemplateCopy {
  DLGTEMPLATE* copy;  // null when the resource is missing, truncated or unsupported
  HGLOBAL memory;
  bool keep;
};

// Reads the RT_DIALOG resource `name` of `module` (DLGTEMPLATE, or DLGTEMPLATEEX version 1)
// within its size; the record, its copy null when it cannot.
TemplateCopy* LoadTemplateCopy(TemplateCopy* record, HMODULE module, LPCWSTR name, bool keep);
// Frees an unkept copy; a kept one stays for the handle cache.
void FreeTemplateCopy(TemplateCopy* record);

// The fields of a template resource the UI core reads besides its items.
struct TemplateHeader {
  bool extended;
  DWORD style;
  DWORD extendedStyle;
  short x, y, cx, cy;
  LPCWSTR caption;  // into the resource; a caption given by number reads as empty
  bool hasFont;
  WORD pointSize;
  WCHAR faceName[32];
};
// False when the template is missing, truncated or of an unknown form.
bool ReadTemplateHeader(HMODULE module, LPCWSTR name, TemplateHeader* header);

// Creates the template's controls in `window` (Part of every page's and dialog's
// WM_INITDIALOG): 1, or 0 with nothing created when the resource cannot be read whole. `state`
// gives "#" texts their overrides; `page` gives the right-to-left style flips their records.
LONG_PTR CreateTemplateControls(HWND window, LPCWSTR name, HMODULE module, LONG_PTR ignored,
                                UISheetState* state, const UIPageDefinition* page);

// The controls of an embedded group's sub-template `name` of the language module, made on `page`
// (DLGTEMPLATE, or DLGTEMPLATEEX version 1, read whole within its size): placed from the
// template's own origin in the page's dialog units, WS_POPUP items made children with a sunken
// edge, ordinal and "#N" texts looked up, mirrored in a right-to-left sheet, in the page's font,
// disabled when `disabled`. An array of one EmbeddedControl per item from the core heap (the
// caller frees it) and the item count; null when the template cannot be read or memory is short.
struct EmbeddedControl;
EmbeddedControl* CreateSubTemplateControls(HWND page, LPCWSTR name, HMODULE module,
                                           UISheetState* state, bool disabled, LONG_PTR* count);

// A window text "#N" with N not 0 becomes string N of the sheet (overrides first, then the
// language module).
void ReplaceHashText(HWND window, UISheetState* state);

// The string number of a "#N" text, 0 when the text is no such text.
ULONG HashTextNumber(LPCWSTR text);

// The font of a sheet's page templates: the template's when it has DS_SETFONT, else the system
// font's face and its height in points.
void ReadTemplateFont(HMODULE module, LPCWSTR name, LONG_PTR* pointSize, WCHAR faceName[32]);

#endif
