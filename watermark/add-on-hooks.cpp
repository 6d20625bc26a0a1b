// VelmarWU's hooks: the sheet hook that adds the watermark page, the command hook of the host's
// own interface, and the module's resource strings. The document-event hook prints at the end
// of each page (page-end-drawing.cpp).
#include <windows.h>

#include "watermark/add-on-record-private.h"
#include "shared/driver-callback-table.h"
#include "watermark/list-file-private.h"
#include "watermark/page-private.h"

WatermarkModule watermarkModule;

namespace {

// VelmarL strings the hooks read as numbers.
constexpr UINT kPageNumberStringId = 19052;  // the watermark page's number
constexpr UINT kDialogModeStringId = 19058;  // not 0: the module runs its dialogs, adds no page

bool InDialogMode() { return ReadWatermarkStringNumber(kDialogModeStringId) != 0; }

}  // namespace

const WCHAR* LoadWatermarkString(int index, UINT id) {
  WCHAR* buffer = watermarkModule.strings[index < 0 ? 0 : index > 2 ? 2 : index];
  constexpr int kCapacity = sizeof watermarkModule.strings[0] / sizeof(WCHAR);
  if (LoadStringW(watermarkModule.languageModule, id, buffer, kCapacity) <= 0) buffer[0] = 0;
  return buffer;
}

ULONG ReadWatermarkStringNumber(UINT id) {
  ULONG number = 0;
  for (const WCHAR* digit = LoadWatermarkString(2, id); *digit >= u'0' && *digit <= u'9'; ++digit)
    number = number * 10 + (*digit - u'0');
  return number;
}

void WatermarkNullHook(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR,
                       ULONG_PTR) {}

LONG_PTR WatermarkSheetHook(DriverInstance* instance, SheetSession* session,
                            CompleteDevmode* workingSettings) {
  watermarkModule.languageModule = instance ? instance->languageModule : nullptr;
  watermarkModule.pageNumber = ReadWatermarkStringNumber(kPageNumberStringId);
  watermarkPageDescriptor.page.pageNumber = static_cast<LONG_PTR>(watermarkModule.pageNumber);
  SeedDefaultWatermarkList(instance, workingSettings);
  if (InDialogMode()) return 0;
  // The page list lives as long as the module; the host's answer does not matter.
  if (instance && instance->callbackTable && instance->callbackTable->hostAddPageDescriptors)
    instance->callbackTable->hostAddPageDescriptors(
        instance, reinterpret_cast<LONG_PTR>(session),
        reinterpret_cast<LONG_PTR>(&watermarkPageList), 0,
        reinterpret_cast<LONG_PTR>(watermarkModule.module),
        reinterpret_cast<LONG_PTR>(watermarkModule.languageModule),
        reinterpret_cast<LONG_PTR>(&WatermarkPageProc));
  return 1;
}

LONG_PTR WatermarkCommandHook(HWND owner, DriverInstance* instance, CompleteDevmode* settings,
                              ULONG_PTR addOnId, ULONG_PTR command) {
  if (!InDialogMode() || addOnId != kWatermarkAddOnId || !instance) return 0;
  ULONG_PTR action = command & 0xFFFF, item = command >> 16;
  if (action == 2 && item)
    return ConfirmDeleteWatermark(static_cast<LONG>(item), instance, owner, settings);
  const PageDescriptor* dialog = action == 0 && item ? &kEditDialogDefinition
                                 : action == 1       ? &kAddDialogDefinition
                                                     : nullptr;
  const DriverCallbackTable* table = instance->callbackTable;
  if (!dialog || !table || !table->hostRunAddOnDialog) return 0;
  return table->hostRunAddOnDialog(instance, watermarkModule.languageModule,
                                   dialog->page.templateId, owner, &WatermarkPageProc, dialog);
}
