// The printer's tray media for the user-defined pages.
#include <windows.h>

#include <string>

#include "printerui/device-tools-private.h"
#include "printerui/printerui-private.h"
#include "settings/model/model-settings.h"
#include "shared/device-tools.h"

// Gives 1 only when the update itself returns 1; every earlier failure gives 0 and leaves
// UserDefList alone.
LONG_PTR ReadUserDefMediaFromPrinter(UIHostEvent* event, DriverInstance* instance,
                                     CompleteDevmode* settings) {
  if (!instance || !settings) return 0;
  std::string name = RecordPrinterNameAnsi(instance, settings);
  if (!BindPrinterInfoModule(kPrinterInfoModuleName)) return 0;
  LONG result = 0;
  if (PrinterInfoRecord* record = AllocatePrinterInfoRecord()) {
    // The order matters: GetPrinterInfo3 must succeed, returning 0, before the model check and the
    // update read the record.
    if (GetPrinterInfo3(record, name.c_str()) == 0 && IsSupportedPrinterModel(record) &&
        UpdateUserDefMediaFromPrinter(instance, settings, record->trays, kPrinterInfoTrayCount) ==
            1) {
      RuntimePartOf(instance, settings)->UserDefList = -1;
      result = 1;
    }
    // Reached whether or not the update succeeded, and before the module is unbound.
    FreePrinterInfoRecord(record);
  }
  UnbindPrinterInfoModule();
  return result;
}
