// The module list, printer-name and About-title control types: each fills its control when the
// page initialises and refreshes, unless the host says it fills the control itself.
#include "uiengine/controls/control-module-list-private.h"

#include "uiengine/sheet/about-box-internal.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/module-list-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

// Fills a module list, a printer name or an About title into a page's control. The page's init and
// refresh calls lead to FillModules, ShowPrinterName or ShowAboutTitle, which apply the record's
// conditions and then use HostFills to let the host supply the content instead. Nothing is kept
// between calls, so a refresh simply does the work again.
constexpr LONG_PTR kModuleListType = 41;

HWND ControlOf(HWND page, const UIControlRecord* record) {
  return GetDlgItem(page, static_cast<int>(record->iCtrlId));
}

// Whether the host fills the control: it answers the fill query, then is asked to fill.
bool HostFills(HWND control, const UIControlRecord* record, UISheetState* state) {
  // The host must answer the query with nonzero before it is asked to fill. The answer to the fill
  // itself is ignored, so the control then counts as filled.
  if (record->iEventId <= 0) return false;
  if (!SendHostEvent(control, state, record->iCtrlId, 0, record->iEventId, UIEV_QUERYFILL, record,
                     nullptr))
    return false;
  SendHostEvent(control, state, record->iCtrlId, 0, record->iEventId, UIEV_FILL, record, nullptr);
  return true;
}

void FillModules(HWND page, const UIControlRecord* record, UISheetState* state) {
  ApplyControlConditions(page, record, state);
  HWND control = ControlOf(page, record);
  if (!control) return;
  // Both ways of filling come back to the line that turns redrawing on again; a return in between
  // would leave the control unpainted.
  SendMessageW(control, WM_SETREDRAW, FALSE, 0);
  if (!HostFills(control, record, state))
    FillModuleList(state, control, record->iType == kModuleListType);
  SendMessageW(control, WM_SETREDRAW, TRUE, 0);
}

void ShowPrinterName(HWND page, const UIControlRecord* record, UISheetState* state) {
  ApplyControlConditions(page, record, state);
  HWND control = ControlOf(page, record);
  if (control && !HostFills(control, record, state))
    SetWindowTextW(control, HostGetSheetDeviceName(state));
}

// Static kinds that show a text: left, centred, right, simple and left without wrapping.
bool ShowsText(HWND control) {
  // A class name too long for the buffer is cut, which still cannot match "Static". Windows of
  // other classes are taken to show text.
  WCHAR className[16] = {};
  GetClassNameW(control, className, 16);
  if (lstrcmpiW(className, u"Static") != 0) return true;
  // The mask strips flags such as SS_NOTIFY that share the style word, leaving the kind alone to
  // compare.
  DWORD kind = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK;
  return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
         kind == SS_LEFTNOWORDWRAP;
}

void ShowAboutTitle(HWND page, const UIControlRecord* record, UISheetState* state) {
  // An id of -1 is commonly shared by several static controls, so it names none in particular, and
  // the title goes to the page.
  HWND control = record->iCtrlId == -1 ? nullptr : ControlOf(page, record);
  if (control) ApplyControlConditions(page, record, state);
  WCHAR title[kAboutTitleChars];
  title[0] = 0;
  if (LPCWSTR text = HostGetSheetAboutTitle(state)) {
    size_t length = 0;
    // Stops one character short of the buffer to leave room for the null. Without a text from the
    // host the title stays empty.
    while (text[length] && length + 1 < kAboutTitleChars) {
      title[length] = text[length];
      ++length;
    }
    title[length] = 0;
  }
  if (control && ShowsText(control)) {
    if (!HostFills(control, record, state)) SetWindowTextW(control, title);
    return;
  }
  // Without a control, or with one that shows an image, the page's own window text takes the
  // title, and the host is not asked to fill.
  SetWindowTextW(page, title);
}

}  // namespace

LONG_PTR ModuleListInit(HWND page, const UIControlRecord* record, UISheetState* state,
                        LONG_PTR first) {
  if (!first) FillModules(page, record, state);
  return 0;
}

LONG_PTR ModuleComboInit(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR first) {
  // Answers 1 to a nonzero first, where ModuleListInit answers 0.
  if (first) return 1;
  FillModules(page, record, state);
  return 0;
}

LONG_PTR ModuleListRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  FillModules(page, record, state);
  return 0;
}

LONG_PTR ModuleListValueToControl(HWND window, const UIControlRecord* record, UISheetState* state,
                                  LONG_PTR) {
  // Fills the given window directly, without the conditions or the host's fill query.
  FillModuleList(state, window, record->iType == kModuleListType);
  return 0;
}

LONG_PTR HostTextInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first) {
  if (!first) ShowPrinterName(page, record, state);
  return 0;
}

LONG_PTR HostTextRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  ShowPrinterName(page, record, state);
  return 0;
}

LONG_PTR AboutTextInit(HWND page, const UIControlRecord* record, UISheetState* state,
                       LONG_PTR first) {
  if (!first) ShowAboutTitle(page, record, state);
  return 0;
}

LONG_PTR AboutTextRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  ShowAboutTitle(page, record, state);
  return 0;
}
