// The add-on page framework: the private state of the watermark page and dialogs, the dispatch
// of their messages to numbered events, their context help and the page's own apply.
#include <windows.h>
#include <compstui.h>
#include <prsht.h>

#include "watermark/add-on-page-private.h"
#include "watermark/add-on-record-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"

namespace {

// Window messages enter at DispatchPageMessage, which fetches the state attached to the window and
// runs the handler the caller's table gives for the event; property-sheet notifications take a
// second switch in DispatchNotification. CreateWatermarkState attaches the state and is not called
// from the dispatch, so until it has run the state is null and calls to the host are skipped. Host
// services are reached through the instance pointer stored just before the state, which must stay
// valid while the state is attached. The help paths share one static file-name buffer.
constexpr UINT kHelpFileStringId = 19050;
// Messages of the UI core that the page hands back to it.
constexpr UINT kHostNotifyFirst = 4591;
// DispatchPageMessage names both numbers as case labels, so widening the range needs a further
// label there.
constexpr UINT kHostNotifyLast = 4592;

// Rewritten by each WatermarkHelpFile call, so a returned pointer is good only until the next one.
WCHAR helpFile[kWatermarkPathChars];

// Does nothing for a null state or a host without the service, so the dispatch can call it before
// it has checked the state.
void HideHostWindow(WatermarkPageState* state) {
  const DriverCallbackTable* table = CallbacksOf(state);
  if (table && table->hostHideAddOnWindow)
    table->hostHideAddOnWindow(InstanceOfState(state), state);
}

void EnableHostWindow(WatermarkPageState* state, HWND window, BOOL enable) {
  const DriverCallbackTable* table = CallbacksOf(state);
  if (table && table->hostEnableAddOnWindow)
    table->hostEnableAddOnWindow(InstanceOfState(state), state, window, enable);
}

INT_PTR RunEvent(const PageEventEntry* table, size_t length, ULONG event, HWND window,
                 WPARAM wParam, LPARAM lParam) {
  // An event without a handler yields 0, the same value as a refusal. For the leave, cancel and
  // apply events a table therefore needs a handler that returns nonzero, or the sheet is told no.
  PageEventHandler handler = FindEventHandler(table, length, event);
  return handler ? handler(window, wParam, lParam) : 0;
}

// A leave or apply event's answer as the sheet reads it: `refused` when the handler said 0.
INT_PTR AnswerNotification(HWND window, INT_PTR handlerResult, LONG_PTR refused) {
  // A dialog procedure's return value only says that the message was handled; the sheet reads the
  // real answer from DWLP_MSGRESULT, so both are needed.
  SetWindowLongPtrW(window, DWLP_MSGRESULT, handlerResult ? 0 : refused);
  return 1;
}

INT_PTR DispatchNotification(HWND window, WatermarkPageState* state, const NMHDR* header,
                             LPARAM lParam, size_t length, const PageEventEntry* table) {
  HideHostWindow(state);
  switch (header->code) {
    case PSN_SETACTIVE:
      EnableHostWindow(state, window, TRUE);
      RunEvent(table, length, kEventSetActive, window, 0, lParam);
      return 1;
    case PSN_KILLACTIVE:
      EnableHostWindow(state, window, FALSE);
      return AnswerNotification(window,
                                RunEvent(table, length, kEventKillActive, window, 0, lParam), TRUE);
    // Cancelling asks the same handler as leaving the page, but does not disable the host window
    // first.
    case PSN_QUERYCANCEL:
      return AnswerNotification(window,
                                RunEvent(table, length, kEventKillActive, window, 0, lParam), TRUE);
    case PSN_APPLY:
      return AnswerNotification(window,
                                RunEvent(table, length, kEventApply, window,
                                         reinterpret_cast<WPARAM>(header->hwndFrom), lParam),
                                PSNRET_INVALID_NOCHANGEPAGE);
    case PSN_RESET:
      RunEvent(table, length, kEventReset, window, 0, lParam);
      return 1;
    case PSN_HELP:
      // Control id 0 selects the table's default context, and a context of 0 shows nothing.
      if (LPCWSTR file = WatermarkHelpFile(); file[0] && state)
        if (DWORD context = FindHelpContext(WindowHelpTable(state), 0))
          WinHelpW(header->hwndFrom, file, HELP_CONTEXT, context);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

WatermarkPageState* GetWatermarkState(HWND window) {
  return window ? static_cast<WatermarkPageState*>(GetPropW(window, kWatermarkStateProperty))
                : nullptr;
}

DriverInstance* InstanceOfState(const WatermarkPageState* state) {
  if (!state) return nullptr;
  DriverInstance* instance;
  // Valid only for an area the host made, since the bytes in front of any other WatermarkPageState
  // are not an instance pointer.
  memcpy(&instance, reinterpret_cast<const BYTE*>(state) - sizeof instance, sizeof instance);
  return instance;
}

const DriverCallbackTable* CallbacksOf(const WatermarkPageState* state) {
  DriverInstance* instance = InstanceOfState(state);
  return instance ? instance->callbackTable : nullptr;
}

WatermarkPageState* CreateWatermarkState(HWND window, LPARAM initParameter, bool dialog) {
  const void* record = initParameter ? reinterpret_cast<const void*>(initParameter) : nullptr;
  if (record && !dialog) {
    auto* page = static_cast<const PROPSHEETPAGEW*>(record);
    record = page->lParam ? reinterpret_cast<const void*>(page->lParam) : nullptr;
  }
  // Both kinds of record must keep the DriverInstance pointer as their first field, because it is
  // read here without knowing the record's type.
  DriverInstance* instance = record ? *static_cast<DriverInstance* const*>(record) : nullptr;
  if (!instance || !instance->callbackTable) return nullptr;
  const DriverCallbackTable* table = instance->callbackTable;
  HostCreateAddOnStateService create = dialog ? table->hostCreateAddOnDialogState
                                              : table->hostCreateAddOnPageState;
  if (!create) return nullptr;
  auto* state = static_cast<WatermarkPageState*>(
      create(instance, window, sizeof(WatermarkPageState), watermarkModule.module,
             watermarkModule.languageModule));
  if (!state) return nullptr;
  *state = WatermarkPageState{};
  // ReleaseWatermarkState finds the area only through the property, so an area that could not be
  // attached is handed back here or it would leak.
  if (!SetPropW(window, kWatermarkStateProperty, state)) {
    if (table->hostDestroyAddOnState) table->hostDestroyAddOnState(instance, state);
    return nullptr;
  }
  return state;
}

void ReleaseWatermarkState(HWND window) {
  WatermarkPageState* state = GetWatermarkState(window);
  if (!state) return;
  // The property goes first so that no later lookup finds a freed area; the instance is still read
  // from the area before the host frees it. A second release finds no property and returns.
  RemovePropW(window, kWatermarkStateProperty);
  const DriverCallbackTable* table = CallbacksOf(state);
  if (table && table->hostDestroyAddOnState)
    table->hostDestroyAddOnState(InstanceOfState(state), state);
}

PageEventHandler FindEventHandler(const PageEventEntry* table, size_t length, ULONG event) {
  // The first entry with the event wins, so a later duplicate is never reached.
  for (size_t i = 0; table && i < length; ++i)
    if (table[i].event == event) return table[i].handler;
  return nullptr;
}

DWORD FindHelpContext(const HelpPair* table, DWORD controlId) {
  if (!table) return 0;
  // The search starts after the window's own pair and ends only where both fields are 0. With
  // {100, 5}, {200, 7}, {0, 0}, control 200 gives 7, while control 300 and control 0 both give 5.
  for (const HelpPair* pair = table + 1; controlId && (pair->controlId || pair->context); ++pair)
    if (pair->controlId == controlId) return pair->context;
  return table[0].context;
}

LPCWSTR WatermarkHelpFile() {
  WCHAR path[kWatermarkPathChars];
  helpFile[0] = 0;
  DWORD length = GetModuleFileNameW(watermarkModule.module, path, kWatermarkPathChars);
  // A result equal to the buffer size means the path was cut off, so it is treated like a failure.
  if (!length || length >= kWatermarkPathChars) return helpFile;
  DWORD folder = length;
  while (folder && path[folder - 1] != u'\\' && path[folder - 1] != u'/') --folder;
  // Loading overwrites string buffer 1, so a caller must not hold a string from that buffer across
  // this call.
  LPCWSTR name = LoadWatermarkString(1, kHelpFileStringId);
  int nameLength = lstrlenW(name);
  // For "C:\drv\VelmarWU.dll" folder is 7, and a name of 10 characters ends at 17. The sum may
  // reach 259 at most, which leaves the last place for the terminator.
  if (!nameLength || folder + nameLength >= kWatermarkPathChars) return helpFile;
  // The count of lstrcpynW includes the terminator, hence the + 1 to copy the whole folder with
  // its separator.
  lstrcpynW(helpFile, path, static_cast<int>(folder) + 1);
  lstrcpyW(helpFile + folder, name);
  return helpFile;
}

BOOL ShowWatermarkHelp(HWND window, DWORD controlId) {
  WatermarkPageState* state = GetWatermarkState(window);
  if (!state) return FALSE;
  DWORD context = FindHelpContext(WindowHelpTable(state), controlId);
  LPCWSTR file = WatermarkHelpFile();
  if (!file[0] || !context) return FALSE;
  return WinHelpW(window, file, HELP_CONTEXT, context);
}

void NotifySheetChanged(HWND window, bool changed) {
  // The parent must be the property sheet, so this suits a page and not a dialog opened from it.
  SendMessageW(GetParent(window), changed ? PSM_CHANGED : PSM_UNCHANGED,
               reinterpret_cast<WPARAM>(window), 0);
}

BOOL ApplyAddOnPage(WatermarkPageState* state) {
  const DriverCallbackTable* table = CallbacksOf(state);
  DriverInstance* instance = InstanceOfState(state);
  if (!table) return FALSE;
  // An attached page reports success without committing, since the host sheet does that; a host
  // without this service counts as not attached.
  if (table->hostIsAddOnAttached && table->hostIsAddOnAttached(instance, state)) return TRUE;
  SheetSession* session =
      table->hostGetAddOnHostContext ? table->hostGetAddOnHostContext(instance, state) : nullptr;
  if (!session || !table->hostServices.commitSettings) return FALSE;
  // The session's commit stores a printer sheet's settings and copies the settings out to the
  // caller's DEVMODE within the size the caller gave.
  BOOL committed = table->hostServices.commitSettings(session) != 0;
  // CPSFUNC_SET_RESULT sets the result that the common property sheet's caller receives; printer
  // sheets, and sheets without that interface, have none to set.
  if (table->isDocumentSheet(session) && table->hasComPropSheet(session))
    table->callComPropSheet(session, table->getSheetComPropHandle(session), CPSFUNC_SET_RESULT, 0,
                            1);
  return committed;
}

AddOnParts FindAddOnParts(const WatermarkPageState* state) {
  AddOnParts parts;
  const DriverCallbackTable* table = CallbacksOf(state);
  DriverInstance* instance = InstanceOfState(state);
  if (!table || !table->hostGetAddOnSettings) return parts;
  // The settings can be set while the document part stays null, so callers must check the two
  // separately. The instance is not null here, because the table was reached through it.
  parts.settings = table->hostGetAddOnSettings(instance, const_cast<WatermarkPageState*>(state));
  const CoreModuleRecord* record = FindWatermarkModuleRecord(instance);
  if (parts.settings && record)
    parts.document = WatermarkSettingsOf(*record, parts.settings, instance->completeSize);
  return parts;
}

INT_PTR DispatchPageMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, size_t length,
                            const PageEventEntry* table) {
  if (!table || !length) return 0;
  WatermarkPageState* state = GetWatermarkState(window);
  switch (message) {
    case kHostNotifyFirst:
    case kHostNotifyLast: {
      // The host's answer is returned unchanged; wParam is not passed on.
      const DriverCallbackTable* callbacks = CallbacksOf(state);
      if (!callbacks || !callbacks->hostDialogNotify) return 0;
      return callbacks->hostDialogNotify(InstanceOfState(state), window, message, lParam);
    }
    case WM_INITDIALOG:
      return RunEvent(table, length, kEventInitDialog, window, wParam, lParam);
    case WM_COMMAND:
      HideHostWindow(state);
      return RunEvent(table, length, kEventCommand, window, wParam, lParam);
    case WM_PAINT:
      return RunEvent(table, length, kEventPaint, window, wParam, lParam);
    case WM_ERASEBKGND:
      return RunEvent(table, length, kEventEraseBackground, window, wParam, lParam);
    case WM_DRAWITEM:
      return RunEvent(table, length, kEventDrawItem, window, wParam, lParam);
    case WM_MEASUREITEM:
      return RunEvent(table, length, kEventMeasureItem, window, wParam, lParam);
    case WM_NOTIFY:
      if (!lParam) return 0;
      return DispatchNotification(window, state, reinterpret_cast<const NMHDR*>(lParam), lParam,
                                  length, table);
    case WM_HELP: {
      HideHostWindow(state);
      auto* info = reinterpret_cast<const HELPINFO*>(lParam);
      LPCWSTR file = WatermarkHelpFile();
      // WinHelp gets the whole table and looks up the control itself, unlike the F1 path, which
      // finds the context first.
      if (info && state && file[0])
        WinHelpW(static_cast<HWND>(info->hItemHandle), file, HELP_WM_HELP,
                 reinterpret_cast<ULONG_PTR>(WindowHelpTable(state)));
      return 1;
    }
    case WM_CONTEXTMENU: {
      HideHostWindow(state);
      LPCWSTR file = WatermarkHelpFile();
      if (state && file[0])
        WinHelpW(reinterpret_cast<HWND>(wParam), file, HELP_CONTEXTMENU,
                 reinterpret_cast<ULONG_PTR>(WindowHelpTable(state)));
      return 1;
    }
    case WM_KEYDOWN:
      HideHostWindow(state);
      if (wParam == VK_F1 && state) {
        HWND focus = GetFocus();
        // Without a focused control the id is 0, which gives the window's default context, as does
        // a control that has no pair.
        DWORD context = FindHelpContext(WindowHelpTable(state),
                                        focus ? static_cast<DWORD>(GetDlgCtrlID(focus)) : 0);
        LPCWSTR file = WatermarkHelpFile();
        if (context && file[0]) WinHelpW(window, file, HELP_CONTEXT, context);
      }
      return 1;
    case WM_DESTROY:
      // The handler must run before the release, as it may still need the state attached to the
      // window.
      RunEvent(table, length, kEventDestroy, window, wParam, lParam);
      ReleaseWatermarkState(window);
      return 0;
    default:
      return 0;
  }
}
