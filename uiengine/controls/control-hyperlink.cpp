// The hyperlink type's slots over the `_Hyperlink` window class.
#include "uiengine/controls/control-hyperlink-private.h"

#include <windows.h>
#include <commctrl.h>

#include "uiengine/classes/class-hyperlink-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/core/text-lookup-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

// Configures the link window once and afterwards only switches or opens it. The first Init fills
// the window's HyperlinkState from the record's entries; later Inits and refreshes leave that
// state alone and bring just the control's conditions up to date. The click handler fetches the
// same state from the window and hands it on to open the target.
const UIListEntry* EntriesOf(const UIControlRecord* record) {
  return static_cast<const UIListEntry*>(record->pEntries);
}

// Entry 0: "normal,visited,hover,switch,underline;"; entry 1: the target.
void ReadConfiguration(const UIControlRecord* record, UISheetState* state, HyperlinkState* link) {
  const UIListEntry* entries = EntriesOf(record);
  if (!entries || record->nEntries < 1) return;
  LPCWSTR text =
      LoadSheetString(state, state->driverModule, static_cast<ULONG_PTR>(entries[0].stringId), 0);
  if (text) {
    // ParseNumber moves `text` on from field to field, so the order here must match the string:
    // "255,128,0,1,2;" gives normalColor 255, visitedColor 128, hoverColor 0, hoverColorSwitch 1
    // and underlineMode 2.
    LONG* fields[] = {&link->normalColor, &link->visitedColor, &link->hoverColor,
                      &link->hoverColorSwitch};
    for (LONG* field : fields) *field = ParseNumber(&text, u',');
    link->underlineMode = ParseNumber(&text, u';');
  }
  if (record->nEntries < 2) return;
  LPCWSTR target = LoadUIString(state, state->driverModule, state->languageModule,
                                static_cast<ULONG_PTR>(entries[1].stringId), kMessageTextSlot);
  // A target nobody holds leaves the built-in one.
  if (target && *target) link->target.Assign(target);
}

}  // namespace

LONG_PTR HyperlinkRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  // Without a Unicode shell the link is disabled outright and its conditions are not evaluated.
  if (uiCoreProcess.unicodeShell) {
    ApplyControlConditions(page, record, state);
  } else if (HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId))) {
    EnableWindow(control, FALSE);
  }
  return 1;
}

LONG_PTR HyperlinkInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  HyperlinkState* link = control ? HyperlinkStateOf(control) : nullptr;
  // A missing control or link state is answered with 0, which sets it apart from the 1 of the
  // other paths.
  if (!link) return 0;
  if (!first) return HyperlinkRefresh(page, record, state);
  ReplaceHashText(control, state);
  ReadConfiguration(record, state, link);
  // The new colours sit only in the link's state until the window is painted again.
  InvalidateRect(control, nullptr, TRUE);
  return 1;
}

// Opening a link changes no setting: the answer 0 keeps the page from taking the click for a
// change (no change confirmation, no refresh of the page).
LONG_PTR HyperlinkNotify(HWND page, const UIControlRecord* record, UISheetState*, NMHDR* header) {
  HWND control = GetDlgItem(page, static_cast<int>(record->iCtrlId));
  HyperlinkState* link = control ? HyperlinkStateOf(control) : nullptr;
  if (link && header && header->code == static_cast<UINT>(NM_CLICK))
    OpenHyperlinkTarget(control, link);
  return 0;
}
