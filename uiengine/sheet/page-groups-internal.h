// Embedded control groups: panes of controls a page creates from sub-templates of the language
// module when a switching control (the tab type, the option list) first shows them, hides and
// shows as a whole keeping their controls' state, and walks with the page's own records while
// they are shown. Every page or dialog window of a sheet whose host gives group definitions holds
// one array of groups in its property "KR_CI_PS", from its opening to its destruction.
#ifndef VELMAR_UIENGINE_SHEET_PAGE_GROUPS_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_PAGE_GROUPS_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"

constexpr WCHAR kPageGroupsProperty[] = u"KR_CI_PS";

// One control of a group's sub-template.
struct EmbeddedControl {
  HWND window;
  LPWSTR savedText;  // the text taken away while the group is hidden (an owned copy), or null
  BOOL wasVisible;   // when the group was hidden
  BOOL enabled;      // when the group was hidden; at creation: the item lacked WS_DISABLED
};

// An extended record list made for a walk: the records before it and the group's, kept until the
// page goes so that a walk that shows or hides groups never loses the list it iterates.
struct ExtendedRecordList;

// One group of the page, in one movable zero-filled block of (count + 1) entries; an entry with
// template id 0 ends the array.
struct ControlGroupEntry {
  LONG_PTR templateId;
  BOOL created;
  BOOL shown;
  BOOL active;    // a switching control uses the group
  BOOL wanted;    // the group is to be shown
  BOOL readOnly;  // the sheet was read-only when the page opened: new controls start disabled
  const EmbeddedGroupDef* definition;
  EmbeddedControl* controls;
  LONG_PTR controlCount;
  // The extended list last made for this group and the list it extended; every list made.
  ExtendedRecordList* cached;
  const UIControlRecord* cachedInput;
  LONG_PTR cachedInputCount;
  ExtendedRecordList* lists;
};

// When the page opens: one entry per host definition, nothing created or marked; no property
// when the host has no definitions or the block cannot be made.
void CreatePageGroups(HWND page, UISheetState* state);
// The marks of group `index`: 1, or 0 for a bad index or a page without groups.
LONG_PTR SetGroupActive(HWND page, UISheetState* state, LONG_PTR index, BOOL flag);
LONG_PTR SetGroupWanted(HWND page, UISheetState* state, LONG_PTR index, BOOL flag);
// Every active group shown when wanted and hidden when not.
void ApplyGroups(HWND page, UISheetState* state);
// A switching control's choice: every group in `named` (indexes, -1 for none) is marked not
// wanted, then those whose `selected` is set wanted, so that a group several choices name shows
// for each of them; then the groups are applied.
void SelectGroups(HWND page, UISheetState* state, const LONG_PTR* named, const bool* selected,
                  size_t count);
// Every visible control of the created, active and shown groups hidden and shown again without
// activation (with `onlySpecial` only trackbars and statics of a nonzero type), the focus given
// back: they paint again over a tab control that has just painted its body.
void ReshowGroupControls(HWND page, UISheetState* state, bool onlySpecial);
// A walk's records with those of every shown and active group after them: the new count, and
// *records the list to walk (unchanged without groups).
LONG_PTR ExtendPageRecords(HWND page, UISheetState* state, LONG_PTR count,
                           const UIControlRecord** records);
// When the page goes: the controls of active groups that are not shown get Destroy (those of
// shown groups get it from the page's walk), every group's UIEV_DESTROY goes out, and the lists,
// texts, controls, the block and the property are freed.
void DestroyPageGroups(HWND page, UISheetState* state);

#endif
