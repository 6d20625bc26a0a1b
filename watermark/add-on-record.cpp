// VelmarWU's add-on record: what it appends to the settings record, its defaults, its hooks and
// its service table. Constant while the module is loaded.
#include <windows.h>

#include "watermark/add-on-record-private.h"
#include "watermark/list-file-private.h"
#include "watermark/render-private.h"
#include "watermark/watermark-settings-private.h"

namespace {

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
