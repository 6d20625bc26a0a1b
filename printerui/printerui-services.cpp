// The services this half of VelmarU hands to the driver instance at the module's start.
#include "printerui/printerui-private.h"

const PrinterUIServices kPrinterUIServices = {
    .getDriverCallbackTable = GetDriverCallbackTable,
    .fillUICoreCallbacks = FillVelmarCCallbacks,
    .readPrinterSettings = ReadPrinterSettings,
    .loadPrinterSettingsByName = LoadPrinterSettingsByName,
    .macroPageDispatch = MacroPageDispatch,
    .modelUIEventHook = ModelUIEventHook,
    .handleModelHostEvent = HandleModelHostEvent,
    .importHandOffSettings = ImportHandOffSettings,
};
