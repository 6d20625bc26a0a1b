// Building and freeing a model's driver instance.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "settings/data-files-private.h"
#include "settings/instance.h"
#include "settings/job-ticket-private.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/settings.h"
#include "settings/storage.h"
#include "shared/add-on.h"
#include "shared/module-directory.h"
#include "shared/ui-func-table.h"

namespace {

// A null module gives a null entry, so callers can load a module, look up its export and test only
// the final pointer.
template <class Entry>
Entry ModuleExport(HMODULE module, LPCSTR name) {
  if (!module) return nullptr;
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void FreeModule(HMODULE module) {
  if (module) FreeLibrary(module);
}

// The modules and the layout of an instance while it is being built.
struct InstanceDraft {
  // The header is gathered here first because the size of the final block is known only after the
  // core modules have been listed and laid out.
  DriverInstance header = {};
  CoreModuleRecord records[kMaxCoreModuleRecords] = {};

  // Unloads what was loaded when the instance cannot be built.
  void Abandon() {
    // Every handle starts as null and FreeModule skips null, so this works at any stage of the
    // build.
    FreeModule(header.languageModule);
    FreeModule(header.resourceModule);
    FreeModule(header.uiCoreModule);
    for (ULONG_PTR i = 0; i < header.coreModuleCount; ++i) FreeModule(records[i].module);
  }
};

// One record per add-on (or extra core) row, its module loaded when its file is there, and the
// settings layout with each add-on's parts appended to their regions.
void LoadCoreModules(InstanceDraft& draft) {
  DriverInstance& header = draft.header;
  const ModelDescriptor* descriptor = header.descriptor;
  int rows[kMaxCoreModuleRecords];
  int count = ListCoreModuleRows(descriptor->moduleFiles,
                                 static_cast<int>(descriptor->moduleFileCount), ModuleMode::User,
                                 rows, kMaxCoreModuleRecords);
  // Keeps the count within `rows` and `records` should the listing report more rows than they
  // hold.
  if (count > kMaxCoreModuleRecords) count = kMaxCoreModuleRecords;
  header.coreModuleCount = static_cast<ULONG_PTR>(count);
  for (int i = 0; i < count; ++i) {
    CoreModuleRecord& record = draft.records[i];
    record.kind = kCoreModuleRecordKind;
    record.size = sizeof(CoreModuleRecord);
    // A negative row still keeps its record with kind and size set but no module, so the positions
    // of the later records do not shift.
    if (rows[i] < 0) continue;
    const ModuleFileEntry& row = descriptor->moduleFiles[rows[i]];
    record.descriptionId = row.descriptionId;
    record.addOnRule = row.addOnRule;
    // A missing file is not an error: the handle stays null, the export lookup gives null and the
    // record simply has no add-on.
    record.module = LoadSiblingModule(row.name);
    auto getFuncTable = ModuleExport<GetFuncTableEntry>(record.module, "GetFuncTable");
    const AddOnFuncTable* addOn = getFuncTable ? getFuncTable() : nullptr;
    // A table of another kind is ignored, but its module stays loaded and is released together
    // with the instance.
    if (addOn && addOn->kind == kAddOnFuncTableKind) record.addOn = addOn;
  }
  LayOutAddOnParts(&header, draft.records, header.coreModuleCount);
}

// The model services of the instance's slots, with the user-mode host's own.
void FillServiceSlots(DriverInstance* instance) {
  // The model's services go in first, so the three assignments below have the last word on their
  // slots.
  FillModelServiceSlots(instance);
  instance->reloadSettingsFromPrinter = ReloadSettingsFromPrinter;
  instance->dispatchItemEvent = DispatchItemEvent;
  instance->handleModelHostEvent = AttachedPrinterUI()->handleModelHostEvent;
}

// The printer-data services, filled after the model has derived the default record.
void FillStorageSlots(DriverInstance* instance) {
  instance->writeChunkedPrinterData = WriteChunkedPrinterData;
  instance->readChunkedPrinterData = ReadChunkedPrinterData;
  instance->addDataFileEntry = AddDataFileEntry;
  instance->registerDataFile = RegisterDataFile;
}

}  // namespace

// Everything below version 5, and a failed query too, counts as NT 4. Version 5.0 is Windows 2000,
// and anything later, such as 5.1 or 6.1, gets the Windows XP level.
ULONG_PTR QueryOsLevel() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version) || version.dwMajorVersion < 5) return kOsLevelNt4;
  if (version.dwMajorVersion == 5 && version.dwMinorVersion == 0) return kOsLevelWindows2000;
  return kOsLevelWindowsXp;
}

HMODULE LoadSiblingModule(LPCWSTR fileName) {
  return LoadModuleBeside(DriverModuleHandle(), fileName);
}

// Builds the directory that holds the driver's files, ending in a backslash so that a file name
// can be appended directly. The buffer must hold kDriverDirectoryChars units.
BOOL GetDriverDirectory(LPWSTR buffer) {
  if (!buffer) return FALSE;
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer),
                                  kDriverDirectoryChars * sizeof(WCHAR), &needed))
    return FALSE;
  OSVERSIONINFOEXW extended = {};
  extended.dwOSVersionInfoSize = sizeof extended;
  // The extended structure begins with the same members as the plain one, so one view serves both
  // sizes. If the system refuses the larger size, the query is repeated with the smaller.
  OSVERSIONINFOW& version = reinterpret_cast<OSVERSIONINFOW&>(extended);
  if (!GetVersionExW(&version)) {
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(&version)) return FALSE;
  }
  // On NT systems the files lie in a subdirectory named after the driver version: a directory
  // ending in "w32x86" becomes "w32x86\3\" from version 5 on and "w32x86\2\" before it.
  LPCWSTR suffix = version.dwPlatformId != VER_PLATFORM_WIN32_NT ? u"\\"
                   : version.dwMajorVersion >= 5                 ? u"\\3\\"
                                                                 : u"\\2\\";
  int length = lstrlenW(buffer);
  // A sum equal to the capacity is refused too, as it would leave no room for the terminator.
  if (length + lstrlenW(suffix) >= static_cast<int>(kDriverDirectoryChars)) return FALSE;
  lstrcpynW(buffer + length, suffix, static_cast<int>(kDriverDirectoryChars) - length);
  return TRUE;
}

// Gathers the modules and layout in a draft, moves them into one heap block, then derives the
// default settings and fills the service slots. Failure gives null with the last error set, except
// for a model index out of range, which leaves the last error alone. With `cacheIt` false the
// caller owns the result and releases it with FreeDriverInstance.
DriverInstance* CreateDriverInstance(int modelIndex, BOOL cacheIt) {
  if (modelIndex < 0 || modelIndex >= kModelCount) return nullptr;
  // The property-sheet half's services come with the module's attach; without them there is no
  // instance.
  const PrinterUIServices* printerUI = AttachedPrinterUI();
  if (!printerUI) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const ModelDescriptor* descriptor = kModelTable[modelIndex].descriptor;
  InstanceDraft draft;
  DriverInstance& header = draft.header;
  header.kind = kDriverInstanceKind;
  header.headerSize = sizeof(DriverInstance);
  header.modelIndex = static_cast<ULONG_PTR>(modelIndex);
  header.printerClass = descriptor->printerClass;
  header.descriptor = descriptor;
  header.modelRow = &kModelTable[modelIndex];
  header.kernelDriverFileName = kKernelDriverFileName;
  header.printTimeSwitch = descriptor->printTimeSwitch;
  // These are the model's own sizes; LoadCoreModules lays out the add-on parts on top of them.
  header.devmodeSize = descriptor->devmodeSize;
  header.runtimeOffset = descriptor->runtimeOffset;
  header.completeSize = descriptor->completeSize;

  // The UI core is required: the instance's UI table is its table.
  header.uiCoreModule = LoadSiblingModule(ModuleFileName(descriptor, kUICoreRow));
  auto getUIFuncTable = ModuleExport<GetUIFuncTableEntry>(header.uiCoreModule, "GetUIFuncTable");
  header.uiFuncTable = getUIFuncTable ? getUIFuncTable() : nullptr;
  if (!header.uiFuncTable) {
    draft.Abandon();
    // Set after Abandon, since unloading modules can change the last error.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  header.osLevel = QueryOsLevel();
  // The language and resource modules are optional here: if one does not load, its handle stays
  // null and the build goes on.
  header.languageModule = LoadSiblingModule(ModuleFileName(descriptor, kLanguageModuleRow));
  header.resourceModule = LoadSiblingModule(ModuleFileName(descriptor, kResourceModuleRow));
  header.ownModule = DriverModuleHandle();
  header.callbackTable = const_cast<DriverCallbackTable*>(printerUI->getDriverCallbackTable());
  LoadCoreModules(draft);

  // Header, records and default settings share one block in this order. With 2 records the
  // settings start at sizeof(DriverInstance) + 2 * sizeof(CoreModuleRecord). The sizes must be
  // read after LoadCoreModules, which sets the record count and the final layout.
  size_t recordBytes = header.coreModuleCount * sizeof(CoreModuleRecord);
  auto* instance = static_cast<DriverInstance*>(
      GlobalAlloc(GPTR, sizeof(DriverInstance) + recordBytes + header.completeSize));
  if (!instance) {
    draft.Abandon();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  *instance = header;
  // From here the instance owns the module handles. The draft has no destructor, so leaving the
  // function does not unload them.
  memcpy(CoreModuleRecords(instance), draft.records, recordBytes);
  instance->defaultSettings = reinterpret_cast<CompleteDevmode*>(
      reinterpret_cast<BYTE*>(CoreModuleRecords(instance)) + recordBytes);
  // The UI core reaches the host's services through its own table from now on.
  printerUI->fillUICoreCallbacks(instance);

  // The order matters: the default record is initialized before the model's hook works on it, and
  // the hook is itself one of the slots, so they must be filled before it is tested and called.
  InitDefaultSettings(instance, modelIndex);
  FillServiceSlots(instance);
  if (instance->initModelSettings) instance->initModelSettings(instance, instance->defaultSettings);
  FillStorageSlots(instance);
  // Stored only once the settings and slots are complete, so the cache does not get a half-built
  // instance.
  if (cacheIt) StoreCachedInstance(instance);
  BindJobTicketModule(ModuleFileName(descriptor, kJobTicketRow));
  return instance;
}

void FreeDriverInstance(DriverInstance* instance) {
  if (!instance) return;
  FreeModule(instance->languageModule);
  FreeModule(instance->resourceModule);
  FreeModule(instance->uiCoreModule);
  CoreModuleRecord* records = CoreModuleRecords(instance);
  // The records lie inside the instance's own block, so their modules must be released before the
  // block is freed. The cache slot is not touched here; FreeAllDriverInstances clears it.
  for (ULONG_PTR i = 0; i < instance->coreModuleCount; ++i) FreeModule(records[i].module);
  GlobalFree(instance);
}
