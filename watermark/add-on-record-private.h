// VelmarWU's add-on record, its service table and its hooks.
#ifndef VELMAR_WATERMARK_ADD_ON_RECORD_PRIVATE_H
#define VELMAR_WATERMARK_ADD_ON_RECORD_PRIVATE_H

#include <windows.h>

#include "shared/add-on.h"
#include "shared/driver-instance.h"
#include "watermark/watermark-settings-private.h"

struct WatermarkPageInfo;
struct WatermarkDrawRecord;

constexpr ULONG_PTR kWatermarkAddOnId = 6969;

// The add-on record as both sides of the add-on declare it (VelmarWU in user mode, VelmarWK in
// kernel mode): its id and its document part, the watermark settings with their defaults, so that
// the settings record has one layout on both sides. VelmarWU adds its hooks and services.
constexpr AddOnFuncTable kWatermarkPartRecord = {
    .kind = kAddOnFuncTableKind,
    .size = sizeof(AddOnFuncTable),
    .idAddOn = kWatermarkAddOnId,
    .cbDevmodePart = sizeof(WatermarkSettings),
    .cbPrinterPart = 0,
    .cbRuntimePart = 0,
    .pDefaultDevmodePart = &kDefaultWatermarkSettings,
};

// The service table: the shared head, then the five services.
struct WatermarkServiceTable {
  AddOnServiceTable head;
  LONG_PTR(*drawWatermarkPageImage)
  (DriverInstance* instance, HDC dc, CompleteDevmode* settings, const WatermarkPageInfo* page);
  LONG_PTR (*fillWatermarkNameList)(HWND comboBox, DriverInstance* instance);
  // The length of the path, 0 on failure.
  LONG (*getWatermarkListPath)(HMODULE languageModule, LPWSTR buffer, LONG bufferChars);
  // `resolution` is a record whose second 32-bit field is the target resolution.
  LONG_PTR(*drawWatermarkInRect)
  (HDC dc, LONG renderMethod, const LONG* resolution, const RECT* rect,
   const WatermarkDrawRecord* draw, const WatermarkPageInfo* page);
  void (*getWatermarkListFileName)(HMODULE languageModule, LPWSTR buffer, LONG bufferChars,
                                   DriverInstance* instance, CompleteDevmode* settings);
};

constexpr ULONG_PTR kWatermarkServiceCount = 5;
static_assert(sizeof(WatermarkServiceTable) ==
              sizeof(AddOnServiceTable) + kWatermarkServiceCount * sizeof(void*));

// The module-wide state.
struct WatermarkModule {
  HINSTANCE module = nullptr;
  // VelmarL, as the last sheet hook found it in its driver instance.
  HMODULE languageModule = nullptr;
  // Resource strings, by buffer index 0-2 (larger indexes use buffer 2); each load overwrites
  // its buffer.
  WCHAR strings[3][260] = {};
  // The watermark page's number in its page-list entry, from VelmarL string 19052 at every sheet
  // hook.
  ULONG pageNumber = 0;
};

extern WatermarkModule watermarkModule;

// The export.
const AddOnFuncTable* WINAPI GetFuncTable();

// String `id` of the module-wide language module in buffer `index`; empty when it is missing.
const WCHAR* LoadWatermarkString(int index, UINT id);
// The unsigned decimal number at the start of that string, 0 without digits.
ULONG ReadWatermarkStringNumber(UINT id);

// The hooks of the record.
void WatermarkNullHook(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR);
LONG_PTR WatermarkSheetHook(DriverInstance* instance, SheetSession* session,
                            CompleteDevmode* workingSettings);
LONG_PTR WatermarkCommandHook(HWND owner, DriverInstance* instance, CompleteDevmode* settings,
                              ULONG_PTR addOnId, ULONG_PTR command);
int WatermarkDocumentEventHook(DriverInstance* instance, HANDLE printer, HDC dc, ULONG eventCode,
                               ULONG inputSize, void* input, ULONG outputSize, void* output);

#endif
