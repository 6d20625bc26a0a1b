// The common controls' own declarations, shared by their aspects (the property-sheet frame, the
// tab control, the up-down control, the trackbar, the tree view and image lists) and their tests.
#ifndef VELMAR_PLATFORM_COMCTL_PRIVATE_H
#define VELMAR_PLATFORM_COMCTL_PRIVATE_H

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "user/user-internal.h"

namespace platform::comctl {

// ---- The controls' window procedures (their classes: comctl-classes.cpp) ----

LRESULT CALLBACK TabControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UpDownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TrackbarWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Property sheets (sheet-*.cpp) ----

}  // namespace platform::comctl

// A page made by CreatePropertySheetPageW: the sheet's own copy of the caller's record (all of its
// dwSize bytes, extra application data included) and the activation context it holds.
struct _PSP {
  std::vector<std::max_align_t> storage;  // the record, zeroed beyond dwSize
  PROPSHEETPAGEW* record = nullptr;
  HANDLE activationContext = nullptr;  // a reference of the page's own, or null
  bool Covers(size_t fieldEnd) const { return record->dwSize >= fieldEnd; }
};

namespace platform::comctl {

// What the sheet needs of a page's template: a copy restyled as a child page, and its size and
// caption. `bytes` is empty when the template could not be loaded.
struct PageTemplate {
  std::vector<DWORD> bytes;
  short cx = 0, cy = 0;  // in dialog units
  std::u16string caption;
};
// The page's template (from its module or from memory), copied within its size (a template in
// memory is bounded at 64 KiB and by its counts) and given a child page's style; the caller's
// template is never written.
PageTemplate LoadPageTemplate(const PROPSHEETPAGEW& page);
// The page's tab text: its title (a text or a string id of its module) with PSP_USETITLE, else
// its template's caption.
std::u16string PageTitle(const PROPSHEETPAGEW& page, const PageTemplate& pageTemplate);
// The page's dialog, made as a hidden child of the frame (an empty one, with the title as its
// text, when the template cannot be used), with its activation context active around it and
// around its dialog procedure; null when its PSPCB_CREATE refuses it.
HWND CreatePageWindow(HPROPSHEETPAGE page, const PageTemplate& pageTemplate,
                      const std::u16string& title, HWND frame);

// One page of an open sheet.
struct SheetPage {
  HPROPSHEETPAGE handle = nullptr;
  PageTemplate pageTemplate;
  std::u16string title;
  HWND window = nullptr;  // null until the page is first selected
  bool changed = false;   // PSM_CHANGED without PSM_UNCHANGED since the last apply
};

// An open sheet, from PropertySheetW's start to its end.
struct Sheet {
  unsigned serial = 0;  // counts the sheets of the process, from 1
  PROPSHEETHEADERW header{};
  HWND frame = nullptr;
  HWND tab = nullptr;
  std::vector<SheetPage> pages;
  int active = -1;
  bool applied = false;  // an apply round succeeded
  INT_PTR restart = 0;   // ID_PSRESTARTWINDOWS or ID_PSREBOOTSYSTEM once asked for
  bool inRound = false;  // a round of notifications is under way
  HHOOK keyboardHook = nullptr;
  HIMAGELIST icons = nullptr;  // the tabs' icons, when a page has one
};

// Sends a notification to a page, records it in the transcript and gives the page's answer.
LRESULT NotifyPage(Sheet* sheet, int page, UINT code, LPARAM lParam);
// The sheets open on the calling thread, innermost last.
std::vector<Sheet*>& OpenSheets();
// Makes the page's dialog when it has none, placed in the page area; false when its PSPCB_CREATE
// refused it, which takes the page (and its tab) out of the sheet.
bool EnsurePageWindow(Sheet* sheet, int index);
Sheet* SheetOfFrame(HWND frame);
// Called as a sheet ends, while its windows are still there.
void SheetEnding(Sheet* sheet);

// ---- end of property sheets ----

// ---- The tab control (control-tab.cpp) ----

// ---- end of the tab control ----

// ---- The up-down control, the trackbar and the tree view (control-updown.cpp,
// control-trackbar.cpp, control-treeview.cpp) ----

// A control's state and the painting and font messages every control answers alike are the
// window system's (user-internal.h).
using platform::user::ControlDrawing;
using platform::user::ControlState;
using platform::user::CreateControlState;
using platform::user::DestroyControlState;
using platform::user::SharedControlMessage;

// Sends WM_NOTIFY to the control's parent: `header` (the head of the notification's record)
// gets the control, its id and the code; the parent's answer.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header);
// The same for a notification that is only a header (NM_CLICK ...).
LRESULT NotifyParent(HWND control, UINT code);

// The font a control draws with: the one WM_SETFONT gave it, else the dialog font.
HFONT ControlFont(HFONT font);
// The background a control's parent gives it (WM_CTLCOLORSTATIC), after it set the DC's colours.
HBRUSH ParentBackground(HWND control, HDC dc);

// ---- end of the up-down control, the trackbar and the tree view ----

// ---- Image lists (image-list.cpp) ----

// ---- end of image lists ----

}  // namespace platform::comctl

#endif
