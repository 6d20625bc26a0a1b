// The per-model driver instance: the one record through which every module of the driver set
// reaches a model's settings layout, its default settings, its tables and the services that read
// and keep settings. VelmarU builds it in user mode, VelmarKX in kernel mode; both use this layout.
//
// The instance is one zero-filled block: the header below, then `coreModuleCount`
// CoreModuleRecords, then the default settings record (`completeSize` bytes). The header and the
// records are in-memory records: each field is one pointer-sized slot, addressed by its slot
// number, and the size words hold the records' sizes in this build.
#ifndef VELMAR_SHARED_DRIVER_INSTANCE_H
#define VELMAR_SHARED_DRIVER_INSTANCE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct CompleteDevmode;
struct ModelDescriptor;
struct ModelTableRow;
struct AddOnFuncTable;
struct DriverInstance;
struct DriverCallbackTable;
struct UIFuncTable;
struct CoreFunctionTable;
struct UIHostEvent;
struct SheetSession;
struct ExtendedJobRecord;

// A 16-bit, region-coded address of one field of a settings record.
using SettingOffset = uint16_t;

// A rule stream: 32-bit tokens, ended by the end token.
using ModelRuleStream = LONG;

// Record kinds and sizes.
constexpr ULONG_PTR kDriverInstanceKind = 105;
constexpr ULONG_PTR kCoreModuleRecordKind = 104;

// The kernel driver's file name that every instance keeps in `kernelDriverFileName`.
constexpr WCHAR kKernelDriverFileName[] = u"VelmarK.DLL";

// The operating-system levels kept in `osLevel`.
constexpr ULONG_PTR kOsLevelNt4 = 0x400;
constexpr ULONG_PTR kOsLevelWindows2000 = 0x500;
constexpr ULONG_PTR kOsLevelWindowsXp = 0x501;

// Services of the instance's slots.
using GetModelFieldService = const void* (*)(const ModelDescriptor* descriptor, int fieldId);
using ReloadSettingsService = void (*)(DriverInstance* instance, CompleteDevmode* settings);
using MergeDevmodeService = void (*)(DriverInstance* instance, CompleteDevmode* settings,
                                     const DEVMODEW* incoming);
using ModelSettingsService = LONG (*)(DriverInstance* instance, CompleteDevmode* settings);
using ItemIdToSettingOffsetService = SettingOffset (*)(int itemId);
using DispatchItemEventService = LONG_PTR (*)(LONG_PTR context, UIHostEvent* event,
                                              DriverInstance* instance, CompleteDevmode* settings);
using SheetSessionStartService = LONG_PTR (*)(DriverInstance* instance, DriverInstance* owner,
                                              SheetSession* session);
using SheetSessionEndService = void (*)(DriverInstance* instance, DriverInstance* owner,
                                        SheetSession* session, CompleteDevmode* settings);
using FieldFromDevmodeService = LONG (*)(DriverInstance* instance, CompleteDevmode* settings);
using RuleEvaluatorService = LONG (*)(DriverInstance* instance, const ModelRuleStream* stream,
                                      CompleteDevmode* recordA, CompleteDevmode* recordB,
                                      LONG value);
using ModelHostEventService = LONG_PTR (*)(DriverInstance* instance, void* device, LONG_PTR value,
                                           void* data, int code, const ExtendedJobRecord* record);
using CallModelHookService = LONG_PTR (*)(DriverInstance* instance, void* deviceOrInstance,
                                          CompleteDevmode* settings, int queryOrHook, void* record,
                                          LONG_PTR reserved);
// A settings provider: answers a query about `settings`, a capability query (a small code) or a
// per-option query (a query kind plus the SettingOffset of the item); text answers go to `output`.
using SettingsProviderCallback = LONG_PTR (*)(DriverInstance* instance, CompleteDevmode* settings,
                                              LONG query, void* output);
using WriteChunkedPrinterDataService = BOOL (*)(HANDLE printer, const void* data, DWORD size);
// The capacity is the buffer's size in bytes; a stored size above it is refused.
using ReadChunkedPrinterDataService = BOOL (*)(HANDLE printer, DWORD* size, void* buffer,
                                               DWORD capacity);
using AddDataFileEntryService = BOOL (*)(HANDLE printer, LPCWSTR fullPath);
using RegisterDataFileService = BOOL (*)(CompleteDevmode* settings, LPCWSTR fileName);
// Kernel-mode services.
// A command-script event of the PCL core on `device` (a CorePdev) with the job's settings copy.
using SendCancelJobMarkerService = void (*)(DriverInstance* instance, void* device,
                                            CompleteDevmode* settings, int eventId, void* data,
                                            LONG_PTR value);
// A band or blit offered to the host before the core sends it itself: (device, target, source,
// mask, clip, translation, colour adjustment, halftone origin, target rectangle, 0, source
// rectangle, mask point); non-zero when the host took it.
using BandHookService = LONG_PTR (*)(void* device, void* target, void* source, void* mask,
                                     void* clip, void* translation, void* colorAdjustment,
                                     void* halftoneOrigin, void* targetRect, LONG_PTR reserved,
                                     void* sourceRect, void* maskPoint);

// The header: 58 slots. Slots marked "kernel" are filled by VelmarKX only; in user mode they stay
// zero, as do the slots marked empty.
struct DriverInstance {
  ULONG_PTR kind;             // 0: kDriverInstanceKind
  ULONG_PTR headerSize;       // 1: sizeof(DriverInstance)
  ULONG_PTR osLevel;          // 2: kOsLevel*
  HMODULE uiCoreModule;       // 3: VelmarC (user mode)
  HANDLE pclCoreImage;        // 4: kernel: VelmarP image
  HANDLE pclCoreModule;       // 5: kernel: VelmarP as a data module
  ULONG_PTR unused6;          // 6
  ULONG_PTR unused7;          // 7
  HANDLE jobFinishingImage;   // 8: kernel: VelmarJ image
  HMODULE languageModule;     // 9: VelmarL
  HMODULE resourceModule;     // 10: VelmarX (outside the set; may be null)
  ULONG_PTR useCount;         // 11: kernel: devices enabled on this instance
  HMODULE ownModule;          // 12: the module that built the instance
  ULONG_PTR coreModuleCount;  // 13: number of CoreModuleRecords after the header
  ULONG_PTR modelIndex;       // 14: 0..2, the model table row
  ULONG_PTR printerClass;     // 15: model field 60
  ULONG_PTR runtimeOffset;    // 16: offset of the runtime part, add-ons included
  ULONG_PTR completeSize;     // 17: complete settings record size, add-ons included
  ULONG_PTR devmodeSize;      // 18: DEVMODE region size, add-ons included (printer part offset)
  const ModelDescriptor* descriptor;   // 19
  const ModelTableRow* modelRow;       // 20: its name is the model's name
  LPCWSTR kernelDriverFileName;        // 21: "VelmarK.DLL"
  CompleteDevmode* defaultSettings;    // 22: the block right after the core-module records
  UIFuncTable* uiFuncTable;            // 23: VelmarC's table (user mode)
  CoreFunctionTable* pclCoreTable;     // 24: kernel: VelmarP's function table
  ULONG_PTR pclCoreDataWord;           // 25: kernel: that table's data word (slot 51)
  ULONG_PTR unused26;                  // 26
  GetModelFieldService getModelField;  // 27
  void* jobFinishingTable;             // 28: kernel: VelmarJ's table
  DriverCallbackTable* callbackTable;  // 29: user mode
  ReloadSettingsService reloadSettingsFromPrinter;     // 30
  MergeDevmodeService mergeDevmode;                    // 31
  ModelSettingsService initModelSettings;              // 32
  ModelSettingsService validateModelSettings;          // 33
  ItemIdToSettingOffsetService itemIdToSettingOffset;  // 34
  DispatchItemEventService dispatchItemEvent;          // 35
  ULONG_PTR empty36;                                   // 36
  ULONG_PTR empty37;                                   // 37
  ULONG_PTR empty38;                                   // 38
  SheetSessionStartService onSheetSessionStart;        // 39
  SheetSessionEndService onSheetSessionEnd;            // 40
  FieldFromDevmodeService orientationFromDevmode;      // 41
  FieldFromDevmodeService paperSizeFromDevmode;        // 42
  FieldFromDevmodeService paperSourceFromDevmode;      // 43
  FieldFromDevmodeService copiesFromDevmode;           // 44
  FieldFromDevmodeService duplexFromDevmode;           // 45
  SendCancelJobMarkerService sendCancelJobMarker;      // 46: kernel
  BandHookService bandHook;                            // 47: kernel
  SettingsProviderCallback settingsProvider;           // 48: never set
  RuleEvaluatorService ruleEvaluatorOverride;          // 49: never set
  ULONG_PTR printTimeSwitch;                           // 50: user mode: model field 63
  const void* jobFinishingModelRecord;                 // 51: kernel: row 8's record of the model
  ModelHostEventService handleModelHostEvent;          // 52
  CallModelHookService callModelHook;                  // 53
  WriteChunkedPrinterDataService writeChunkedPrinterData;  // 54
  ReadChunkedPrinterDataService readChunkedPrinterData;    // 55
  AddDataFileEntryService addDataFileEntry;                // 56
  RegisterDataFileService registerDataFile;                // 57
};

constexpr size_t kDriverInstanceSlotCount = 58;
static_assert(sizeof(DriverInstance) == kDriverInstanceSlotCount * sizeof(void*));
static_assert(offsetof(DriverInstance, getModelField) == 27 * sizeof(void*));
static_assert(offsetof(DriverInstance, itemIdToSettingOffset) == 34 * sizeof(void*));
static_assert(offsetof(DriverInstance, onSheetSessionStart) == 39 * sizeof(void*));
static_assert(offsetof(DriverInstance, ruleEvaluatorOverride) == 49 * sizeof(void*));
static_assert(offsetof(DriverInstance, registerDataFile) == 57 * sizeof(void*));

// One add-on (or extra core) module of the instance: 10 slots.
struct CoreModuleRecord {
  ULONG_PTR kind;                    // 0: kCoreModuleRecordKind
  ULONG_PTR size;                    // 1: sizeof(CoreModuleRecord)
  HMODULE module;                    // 2: null when the file is missing
  ULONG_PTR reserved;                // 3: 0
  const AddOnFuncTable* addOn;       // 4: the module's GetFuncTable result, or null
  ULONG_PTR documentPartOffset;      // 5
  ULONG_PTR printerPartOffset;       // 6
  ULONG_PTR runtimePartOffset;       // 7
  LONG_PTR descriptionId;            // 8: the file-table row's description string id
  const ModelRuleStream* addOnRule;  // 9: the file-table row's add-on rule
};

static_assert(sizeof(CoreModuleRecord) == 10 * sizeof(void*));

// The core-module records that follow the header.
inline CoreModuleRecord* CoreModuleRecords(DriverInstance* instance) {
  return reinterpret_cast<CoreModuleRecord*>(instance + 1);
}
inline const CoreModuleRecord* CoreModuleRecords(const DriverInstance* instance) {
  return reinterpret_cast<const CoreModuleRecord*>(instance + 1);
}

#endif
