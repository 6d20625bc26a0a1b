// The instance's thin services: the item-event chain, the calls into the UI core's table and the
// driver callback table, the reload of a record, and the text helpers.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <type_traits>

#include "settings/instance.h"
#include "settings/storage.h"
#include "shared/ui-func-table.h"

static_assert(std::is_same_v<decltype(&ReloadSettingsFromPrinter), ReloadSettingsService>);
static_assert(std::is_same_v<decltype(&DispatchItemEvent), DispatchItemEventService>);

LONG_PTR DispatchItemEvent(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings) {
  BOOL handled = FALSE;
  const PrinterUIServices* printerUI = AttachedPrinterUI();
  int eventId = event ? static_cast<int>(event->eventId) : 0;
  LONG_PTR result = printerUI->macroPageDispatch(eventId, event, instance, settings, &handled);
  if (handled) return result;
  return printerUI->modelUIEventHook(context, event, instance, settings);
}

LONG CallSettingExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  return instance->callbackTable->hostServices.evaluateSettingExpression(instance, stream, recordA,
                                                                         recordB, value);
}

LONG_PTR GetSheetPageControls(DriverInstance* instance, HWND page, void* controls) {
  return instance->uiFuncTable->getPageControls(page, controls);
}

void ReloadSettingsFromPrinter(DriverInstance* instance, CompleteDevmode* settings) {
  if (!instance || !settings) return;
  RuntimeSettings* runtime = RuntimePartOf(instance, settings);
  DWORD printerValue = runtime->hPrinter;
  HANDLE printer = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(printerValue));
  auto info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
  if (info && info->pPrinterName) {
    AttachedPrinterUI()->loadPrinterSettingsByName(instance, info->pPrinterName, settings,
                                                   instance->completeSize, 0);
    // The record still belongs to the same printer: later lookups through it (data files, the
    // stored settings, a second reload) need the handle.
    runtime->hPrinter = printerValue;
  }
  FreeGlobalBuffer(info);
}

int AnsiToUnicode(LPWSTR target, LPCSTR source, int targetChars) {
  if (!target || !source) return 0;
  if (targetChars <= 0) targetChars = static_cast<int>(strlen(source)) + 1;
  int written = MultiByteToWideChar(CP_ACP, 0, source, -1, target, targetChars);
  if (written == 0) {
    // Too long for the target: as much as fits, terminated in its last unit.
    written = MultiByteToWideChar(CP_ACP, 0, source, targetChars - 1, target, targetChars - 1);
    target[written] = 0;
    ++written;
  }
  return written;
}

int UnicodeToAnsi(LPSTR target, LPCWSTR source, int targetBytes) {
  if (!target || !source) return 0;
  if (targetBytes <= 0) targetBytes = lstrlenW(source) + 1;
  int written = WideCharToMultiByte(CP_ACP, 0, source, -1, target, targetBytes, nullptr, nullptr);
  if (written == 0) {
    int units = lstrlenW(source) < targetBytes - 1 ? lstrlenW(source) : targetBytes - 1;
    written =
        WideCharToMultiByte(CP_ACP, 0, source, units, target, targetBytes - 1, nullptr, nullptr);
    target[written] = 0;
    ++written;
  }
  return written;
}

LPCWSTR FileNameFromPath(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR at = path; *at; ++at)
    if (*at == u'\\') name = at + 1;
  return name;
}
