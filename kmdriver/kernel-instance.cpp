// Building and freeing a model's kernel driver instance: the PCL core, the job-finishing core
// when the model has one, the resource modules, the kernel add-ons, the settings layout with
// their parts and the default settings record.
#include <cstring>

#include "kmdriver/kmdriver-private.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/settings.h"
#include "settings/storage.h"
#include "shared/add-on.h"

namespace {

// The most core-module records a module file table can give (one per pair of rows, and the
// extra core).
constexpr int kMaxKernelModuleRecords = kModuleFileRowCount / 2 + 1;

// The job-finishing core's export: its table, with no argument. The table is the recorder's own
// record, whose first slots are numbered like the core table's; the export returns its address
// untyped, and the call is made through that same type.
using JobFinishingGetFuncTable = void* (*)();

template <class Entry>
Entry ImageExport(HANDLE image, const char* name) {
  if (!image) return nullptr;
  PVOID address = EngFindImageProcAddress(image, const_cast<LPSTR>(name));
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}

void UnloadImage(HANDLE image) {
  if (image) EngUnloadImage(image);
}

void FreeModule(HANDLE module) {
  if (module) EngFreeModule(module);
}

// Unloads what an instance (or its draft header) holds; the block itself is the caller's.
void ReleaseLoadedFiles(DriverInstance* instance) {
  UnloadImage(instance->pclCoreImage);
  UnloadImage(instance->jobFinishingImage);
  FreeModule(instance->pclCoreModule);
  FreeModule(instance->languageModule);
  FreeModule(instance->resourceModule);
  CoreModuleRecord* records = CoreModuleRecords(instance);
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) UnloadImage(records[i].module);
}

void* AllocZeroed(size_t size) {
  return EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(size), kKernelPoolTag);
}

// VelmarP as an image and as a module, and its table; false (with what was loaded kept in the
// header for the caller to release) when the file or its GetFuncTable is missing.
bool LoadPclCore(DriverInstance* header) {
  LPCWSTR name = ModuleFileName(header->descriptor, kPclCoreRow);
  header->pclCoreImage = LoadSiblingImage(name);
  header->pclCoreModule = LoadKernelSiblingModule(name);
  auto getFuncTable = ImageExport<CoreGetFuncTableFunction>(header->pclCoreImage, "GetFuncTable");
  if (!getFuncTable || !header->pclCoreModule) return false;
  header->pclCoreTable = getFuncTable(header->pclCoreModule);
  if (!header->pclCoreTable) return false;
  header->pclCoreDataWord = header->pclCoreTable->dataWord;
  return true;
}

// The job-finishing core of row 8, when the row's extra data has a record for the model. Without
// the file (or its table) the model is printed by the PCL core alone.
void LoadJobFinishingCore(DriverInstance* header) {
  const ModelDescriptor* descriptor = header->descriptor;
  if (static_cast<ULONG_PTR>(kJobFinishingRow) >= descriptor->moduleFileCount) return;
  const ModuleFileEntry& row = descriptor->moduleFiles[kJobFinishingRow];
  if (!row.name || !row.name[0] || !row.modelData || !row.modelData[header->modelIndex]) return;
  HANDLE image = LoadSiblingImage(row.name);
  auto getFuncTable = ImageExport<JobFinishingGetFuncTable>(image, "GetFuncTable");
  void* table = getFuncTable ? getFuncTable() : nullptr;
  if (!table) {
    UnloadImage(image);
    return;
  }
  header->jobFinishingImage = image;
  header->jobFinishingTable = table;
  header->jobFinishingModelRecord = row.modelData[header->modelIndex];
}

// One record per kernel add-on row, its image loaded when its file is there, and the settings
// layout with each add-on's parts appended to their regions. The extra core of row 7 keeps an
// empty record in kernel mode.
void LoadAddOns(DriverInstance* header, const int* rows) {
  const ModelDescriptor* descriptor = header->descriptor;
  CoreModuleRecord* records = CoreModuleRecords(header);
  for (ULONG_PTR i = 0; i < header->coreModuleCount; ++i) {
    CoreModuleRecord& record = records[i];
    record.kind = kCoreModuleRecordKind;
    record.size = sizeof(CoreModuleRecord);
    if (rows[i] < 0 || rows[i] == kExtraCoreModuleRow) continue;
    const ModuleFileEntry& row = descriptor->moduleFiles[rows[i]];
    record.descriptionId = row.descriptionId;
    record.addOnRule = row.addOnRule;
    HANDLE image = LoadSiblingImage(row.name);
    record.module = static_cast<HMODULE>(image);
    auto getFuncTable = ImageExport<GetFuncTableEntry>(image, "GetFuncTable");
    const AddOnFuncTable* addOn = getFuncTable ? getFuncTable() : nullptr;
    if (addOn && addOn->kind == kAddOnFuncTableKind) record.addOn = addOn;
  }
  LayOutAddOnParts(header, records, header->coreModuleCount);
}

// The model services of the instance's slots with the kernel host's own, before the default
// record is derived.
void FillServiceSlots(DriverInstance* instance) {
  FillModelServiceSlots(instance);
  instance->sendCancelJobMarker = SendCancelJobMarker;
  instance->bandHook = BandHookStub;
  instance->handleModelHostEvent = AnswerHostQuery;
}

}  // namespace

DriverInstance* CreateKernelDriverInstance(int modelIndex, LPCWSTR, BOOL store, HANDLE) {
  if (modelIndex < 0 || modelIndex >= kModelCount) return nullptr;
  const ModelDescriptor* descriptor = kModelTable[modelIndex].descriptor;
  int rows[kMaxKernelModuleRecords];
  int count = ListCoreModuleRows(descriptor->moduleFiles,
                                 static_cast<int>(descriptor->moduleFileCount), ModuleMode::Kernel,
                                 rows, kMaxKernelModuleRecords);
  if (count > kMaxKernelModuleRecords) count = kMaxKernelModuleRecords;
  size_t recordBytes = static_cast<size_t>(count) * sizeof(CoreModuleRecord);

  auto* header = static_cast<DriverInstance*>(AllocZeroed(sizeof(DriverInstance) + recordBytes));
  if (!header) return nullptr;
  header->kind = kDriverInstanceKind;
  header->headerSize = sizeof(DriverInstance);
  header->osLevel = KernelOsLevel();
  header->coreModuleCount = static_cast<ULONG_PTR>(count);
  header->modelIndex = static_cast<ULONG_PTR>(modelIndex);
  header->printerClass = descriptor->printerClass;
  header->runtimeOffset = descriptor->runtimeOffset;
  header->completeSize = descriptor->completeSize;
  header->devmodeSize = descriptor->devmodeSize;
  header->descriptor = descriptor;
  header->modelRow = &kModelTable[modelIndex];
  header->kernelDriverFileName = kKernelDriverFileName;

  // Without the PCL core there is nothing to print with: the creation fails whole.
  if (!LoadPclCore(header)) {
    ReleaseLoadedFiles(header);
    EngFreeMem(header);
    return nullptr;
  }
  LoadJobFinishingCore(header);
  header->languageModule =
      static_cast<HMODULE>(LoadKernelSiblingModule(ModuleFileName(descriptor, kLanguageModuleRow)));
  header->resourceModule =
      static_cast<HMODULE>(LoadKernelSiblingModule(ModuleFileName(descriptor, kResourceModuleRow)));
  header->ownModule = static_cast<HMODULE>(KernelDriverFileModule());
  LoadAddOns(header, rows);

  auto* instance = static_cast<DriverInstance*>(
      AllocZeroed(sizeof(DriverInstance) + recordBytes + header->completeSize));
  if (!instance) {
    ReleaseLoadedFiles(header);
    EngFreeMem(header);
    return nullptr;
  }
  memcpy(instance, header, sizeof(DriverInstance) + recordBytes);
  EngFreeMem(header);
  instance->defaultSettings = reinterpret_cast<CompleteDevmode*>(
      reinterpret_cast<BYTE*>(CoreModuleRecords(instance)) + recordBytes);

  InitDefaultSettings(instance, modelIndex);
  FillServiceSlots(instance);
  instance->initModelSettings(instance, instance->defaultSettings);
  instance->writeChunkedPrinterData = WriteChunkedPrinterData;
  instance->readChunkedPrinterData = ReadChunkedPrinterData;
  if (store) StoreKernelDriverInstance(instance);
  return instance;
}

void FreeKernelDriverInstance(DriverInstance* instance) {
  if (!instance) return;
  ReleaseLoadedFiles(instance);
  EngFreeMem(instance);
}
