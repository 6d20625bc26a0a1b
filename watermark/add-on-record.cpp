// VelmarWU's add-on record: what it appends to the settings record, its defaults, its hooks and
// its service table. Constant while the module is loaded.
#include <windows.h>

#include "watermark/add-on-record-private.h"
#include "watermark/watermark-settings-private.h"

namespace {

// placeholder: drawing a page's watermark into a device context (watermark text rendering)
LONG_PTR DrawWatermarkPageImage(DriverInstance* instance, HDC dc, CompleteDevmode* settings,
                                const WatermarkPageInfo* page) {
  return 0;
}

// placeholder: the watermark list file's names in a combo box
LONG_PTR FillWatermarkNameList(HWND comboBox, DriverInstance* instance) { return 0; }

// placeholder: the watermark list file's path
LONG GetWatermarkListPath(HMODULE languageModule, LPWSTR buffer, LONG bufferChars) {
  if (buffer && bufferChars > 0) buffer[0] = 0;
  return 0;
}

// placeholder: drawing a watermark into a rectangle (watermark text rendering)
LONG_PTR DrawWatermarkInRect(HDC dc, LONG renderMethod, const LONG* resolution, const RECT* rect,
                             const WatermarkDrawRecord* draw, const WatermarkPageInfo* page) {
  return 0;
}

// placeholder: the watermark list file's name
void GetWatermarkListFileName(HMODULE languageModule, LPWSTR buffer, LONG bufferChars,
                              DriverInstance* instance, CompleteDevmode* settings) {
  if (buffer && bufferChars > 0) buffer[0] = 0;
}

const WatermarkServiceTable kServiceTable = {
    {kWatermarkServiceCount, sizeof(WatermarkServiceTable)},
    DrawWatermarkPageImage,
    FillWatermarkNameList,
    GetWatermarkListPath,
    DrawWatermarkInRect,
    GetWatermarkListFileName,
};

AddOnFuncTable UserModeRecord() {
  AddOnFuncTable record = kWatermarkPartRecord;
  record.pfnNotify = WatermarkNullHook;
  record.pfnSheetHook = WatermarkSheetHook;
  record.pfnDocumentEvent = WatermarkDocumentEventHook;
  record.pfnUICommand = WatermarkCommandHook;
  record.pServices = &kServiceTable.head;
  return record;
}

const AddOnFuncTable kAddOnRecord = UserModeRecord();

}  // namespace

const AddOnFuncTable* WINAPI GetFuncTable() { return &kAddOnRecord; }
