// The module loader: LoadLibrary, FreeLibrary, GetProcAddress and the module queries, over dlopen
// for code and over the module file for data-file loads.
//
// Every module is identified by its file, so all paths to one file (the \2\ and \3\ driver
// directories among them) lead to one module, attached once; and by the path it was loaded from,
// so that a file replaced there while the module is loaded (a driver installed again) is still
// the one module, counted once, whose code stays mapped while any reference is held. The
// loader's lock is held while a module is loaded, attached, detached or unloaded, and an entry
// point may load and free modules itself, as on the platform. At process exit every module still
// attached gets its detach, the most recently loaded first; modules are then left mapped.
//
// The platform's own system modules (KERNEL32.DLL, COMCTL32.DLL, ...) are rows of a table rather
// than files: a bare name or a path in the system directory finds them, their exports are the
// platform library's functions, and the ones every process has are loaded from the start.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <platform/fault-injection.h>
#include <platform/root.h>

#include "base/base-internal.h"
#include "loader/loader-internal.h"
#include "loader/loader-private.h"

namespace platform {
namespace {

// Set by KeepFreedModulesMapped: freed modules are detached as always but stay mapped.
std::atomic<bool> keepFreedModulesMapped{false};

struct LoaderState {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<Module>> loadOrder;  // modules loaded as code or data, oldest first
  std::shared_ptr<Module> program;
  std::shared_ptr<Module> platformLibrary;  // the system's own resources
  bool exiting = false;
  bool exitHandlerRegistered = false;
  std::vector<void (*)(HMODULE)> unloadListeners;
};

HMODULE ToHandle(DWORD value) { return HandleFromValue<HMODULE>(value); }

// A system module's record; its Windows path is its file in the system directory.
std::shared_ptr<Module> NewSystemModule(const SystemModule& system) {
  auto module = std::make_shared<Module>();
  module->system = &system;
  module->windowsPath = std::u16string(kSystemDirectory) + u"\\" + system.fileName;
  if (system.resources)
    module->resources.Build(system.resources,
                            static_cast<size_t>(system.resourcesEnd - system.resources));
  module->handle = InsertHandle(module);
  if (!module->handle) return nullptr;
  module->references = 1;
  return module;
}

LoaderState& Loader() {
  // Never destroyed: modules are detached at exit, after static objects may have gone.
  static LoaderState* state = [] {
    auto* loader = new LoaderState;
    for (const SystemModule* system : SystemModulesInEveryProcess())
      if (auto module = NewSystemModule(*system)) loader->loadOrder.push_back(module);
    return loader;
  }();
  return *state;
}

std::atomic<UINT> errorMode{0};

bool HasEntry(const Module& module) {
  const ModuleDescription* description = module.description;
  return description && description->entry &&
         (description->entryKind == ModuleEntryKind::DllMain ||
          description->entryKind == ModuleEntryKind::DllInitialize);
}

BOOL CallEntry(const Module& module, DWORD reason, LPVOID reserved) {
  auto entry = reinterpret_cast<ModuleEntryFunction>(
      reinterpret_cast<void (*)()>(module.description->entry));
  return entry(ToHandle(module.handle), reason, reserved);
}

std::u16string FileNamePart(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string DirectoryPart(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(path.substr(0, slash));
}

// A bare name has no directory and no drive.
bool IsBareName(std::u16string_view name) {
  return name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// The system module a name stands for: a bare file name, or a path to the system directory.
const SystemModule* SystemModuleNamed(const std::u16string& name) {
  if (IsBareName(name)) return FindSystemModule(name);
  std::u16string full;
  DWORD error;
  if (!NormalizeWindowsPath(name, &full, &error) ||
      !EqualNoCase(DirectoryPart(full), kSystemDirectory))
    return nullptr;
  return FindSystemModule(FileNamePart(full));
}

std::shared_ptr<Module> FindLoadedSystemModule(const SystemModule& system) {
  for (const auto& module : Loader().loadOrder)
    if (module->system == &system) return module;
  return nullptr;
}

struct ModuleFile {
  std::string hostPath;
  std::u16string windowsPath;
  dev_t device = 0;
  ino_t inode = 0;
};

bool StatModuleFile(const MappedPath& mapped, ModuleFile* file) {
  struct stat info;
  if (mapped.error != ERROR_SUCCESS || stat(mapped.hostPath.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode))
    return false;
  file->hostPath = mapped.hostPath;
  file->windowsPath = mapped.windowsPath;
  file->device = info.st_dev;
  file->inode = info.st_ino;
  return true;
}

std::shared_ptr<Module> ProgramModule();

// The Windows directory of the module (or program) whose code holds `address`; empty when it is
// not one of the modules on the root.
std::u16string DirectoryOfCode(const void* address) {
  Dl_info info;
  struct link_map* map = nullptr;
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
    return {};
  LoaderState& loader = Loader();
  for (const auto& module : loader.loadOrder)
    if (module->linkMap == map) return DirectoryPart(module->windowsPath);
  auto program = ProgramModule();
  if (program && program->linkMap == map) return ProgramDirectory();
  return {};
}

// Finds the file a name stands for: a path as given, a bare name in the caller's directory, the
// system directory and the Windows directory (never the current directory).
DWORD ResolveModuleFile(const std::u16string& name, const void* caller, ModuleFile* file) {
  if (!IsBareName(name)) {
    MappedPath mapped = MapWindowsPath(name);
    if (StatModuleFile(mapped, file)) return ERROR_SUCCESS;
    bool missing = mapped.error == ERROR_SUCCESS || mapped.error == ERROR_FILE_NOT_FOUND ||
                   mapped.error == ERROR_PATH_NOT_FOUND;
    return missing ? ERROR_MOD_NOT_FOUND : mapped.error;
  }
  const std::u16string directories[] = {DirectoryOfCode(caller), kSystemDirectory,
                                        kWindowsDirectory};
  for (const std::u16string& directory : directories) {
    if (directory.empty()) continue;
    if (StatModuleFile(MapWindowsPath(directory + u"\\" + name), file)) return ERROR_SUCCESS;
  }
  return ERROR_MOD_NOT_FOUND;
}

// The module of a file: the same file by any path, or the path a module was loaded from, even
// when the file there has been replaced since (the process keeps the module it has).
std::shared_ptr<Module> FindLoaded(bool dataFile, const ModuleFile& file) {
  for (const auto& module : Loader().loadOrder)
    if (module->dataFile == dataFile &&
        ((module->device == file.device && module->inode == file.inode) ||
         (!module->hostPath.empty() && module->hostPath == file.hostPath)))
      return module;
  return nullptr;
}

std::shared_ptr<Module> FindLoadedByBaseName(std::u16string_view name) {
  for (const auto& module : Loader().loadOrder)
    if (!module->dataFile && EqualNoCase(FileNamePart(module->windowsPath), name)) return module;
  return nullptr;
}

// Whether `address` lies in the object of `map` (dlsym also searches an object's dependencies).
bool IsInObject(const void* address, struct link_map* map) {
  Dl_info info;
  struct link_map* found = nullptr;
  return address && dladdr1(address, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) &&
         found == map;
}

// Indexes the resources of a module mapped with its code: its resource section in memory.
void IndexMappedResources(Module& module, const ElfSection& section) {
  if (!section.found || !module.linkMap) return;
  const auto* image = reinterpret_cast<const BYTE*>(module.linkMap->l_addr + section.address);
  module.resources.Build(image, section.size);
}

// Maps a code module and reads its description and resources; null with the last error set.
std::shared_ptr<Module> MapCodeModule(const ModuleFile& file) {
  ElfSection section;
  switch (FindElfSection(file.hostPath, kResourceSectionName, &section, nullptr)) {
    case ElfReadResult::Unreadable:
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    case ElfReadResult::NotElf:
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    case ElfReadResult::Ok:
      break;
  }
  int keepMapped = keepFreedModulesMapped ? RTLD_NODELETE : 0;
  int held = open(file.hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (held >= 0) flock(held, LOCK_SH);
  void* library = dlopen(file.hostPath.c_str(), RTLD_NOW | RTLD_LOCAL | keepMapped);
  if (!library) {  // a module it needs is missing, or it is not for this machine
    if (held >= 0) close(held);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto module = std::make_shared<Module>();
  module->library = library;
  module->heldFile = held;
  dlinfo(library, RTLD_DI_LINKMAP, &module->linkMap);
  void* description = dlsym(library, kModuleDescriptionSymbol);
  if (IsInObject(description, module->linkMap))
    module->description = static_cast<const ModuleDescription*>(description);
  module->hostPath = file.hostPath;
  IndexMappedResources(*module, section);
  return module;
}

// Reads the resources of a file mapped as data; null with the last error set.
std::shared_ptr<Module> MapDataModule(const ModuleFile& file, bool anyFile) {
  auto module = std::make_shared<Module>();
  module->dataFile = true;
  ElfSection section;
  switch (FindElfSection(file.hostPath, kResourceSectionName, &section, &module->fileResources)) {
    case ElfReadResult::Unreadable:
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    case ElfReadResult::NotElf:
      if (!anyFile) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
      }
      break;
    case ElfReadResult::Ok:
      module->resources.Build(module->fileResources.data(), module->fileResources.size());
      break;
  }
  module->hostPath = file.hostPath;
  return module;
}

// Whether a mapped library has a thread-local storage segment of its own.
bool HasThreadLocalStorage(void* library) {
  size_t moduleId = 0;
  return dlinfo(library, RTLD_DI_TLS_MODID, &moduleId) == 0 && moduleId != 0;
}

// Takes a module out of the loader once its last reference is gone.
void Unload(const std::shared_ptr<Module>& module) {
  LoaderState& loader = Loader();
  if (module->attached && !module->detached) {
    module->detached = true;
    CallEntry(*module, DLL_PROCESS_DETACH, nullptr);
  }
  auto& order = loader.loadOrder;
  order.erase(std::remove(order.begin(), order.end(), module), order.end());
  // A system module's resources are the platform library's own, there for the whole process.
  if (!module->system)
    for (auto listener : loader.unloadListeners) listener(ToHandle(module->handle));
  RemoveHandle(module->handle, HandleKind::Module);
  // At exit modules stay mapped: code of theirs may still run in later exit handlers. A module
  // with thread-local storage stays mapped too: unmapping it leaves the other threads' dynamic
  // thread-local vectors pointing at its freed blocks, which the leak checker walks at exit.
  if (module->library && !loader.exiting && !HasThreadLocalStorage(module->library)) {
    dlclose(module->library);
    if (module->heldFile >= 0) close(module->heldFile);
    module->heldFile = -1;
  }
  module->library = nullptr;
}

void DetachModulesAtExit() {
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  loader.exiting = true;
  // A detach may free other modules, so the list is looked at afresh after each one.
  for (;;) {
    auto pending =
        std::find_if(loader.loadOrder.rbegin(), loader.loadOrder.rend(),
                     [](const auto& module) { return module->attached && !module->detached; });
    if (pending == loader.loadOrder.rend()) break;
    std::shared_ptr<Module> module = *pending;
    module->detached = true;
    // A non-null reserved argument tells the entry that the process is ending.
    CallEntry(*module, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
  }
}

std::shared_ptr<Module> ProgramModule() {
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  if (loader.program) return loader.program;
  auto program = std::make_shared<Module>();
  program->program = true;
  char executable[PATH_MAX];
  if (realpath("/proc/self/exe", executable)) program->hostPath = executable;
  program->windowsPath = StartedProgramPath();
  if (program->windowsPath.empty())
    program->windowsPath = WindowsPathFromHostPath(program->hostPath);
  program->onRoot = !program->windowsPath.empty();
  // A program run from outside the root (a test) is named as if it were in the system directory.
  if (!program->onRoot) {
    std::string name = program->hostPath.substr(program->hostPath.rfind('/') + 1);
    program->windowsPath = std::u16string(kSystemDirectory) + u"\\" + Utf8ToUtf16(name);
  }
  program->library = dlopen(nullptr, RTLD_NOW);
  if (program->library) dlinfo(program->library, RTLD_DI_LINKMAP, &program->linkMap);
  // The running program's own file, also once an install has put another in its place: held
  // like a module's, and read for its resources.
  program->heldFile = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  if (program->heldFile >= 0) flock(program->heldFile, LOCK_SH);
  ElfSection section;
  if (FindElfSection("/proc/self/exe", kResourceSectionName, &section, nullptr) ==
      ElfReadResult::Ok)
    IndexMappedResources(*program, section);
  program->references = 1;
  program->handle = InsertHandle(program);
  if (!program->handle) return nullptr;
  loader.program = program;
  return program;
}

// The platform library itself, as a module of resources only: the system's images, which the
// build draws and embeds in its resource section as in any module's.
std::shared_ptr<Module> PlatformLibraryModule() {
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  if (loader.platformLibrary) return loader.platformLibrary;
  auto library = std::make_shared<Module>();
  Dl_info info{};
  struct link_map* linkMap = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(&PlatformLibraryModule), &info,
               reinterpret_cast<void**>(&linkMap), RTLD_DL_LINKMAP) ||
      !info.dli_fname) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  char path[PATH_MAX];
  library->hostPath = realpath(info.dli_fname, path) ? path : info.dli_fname;
  library->linkMap = linkMap;
  library->onRoot = false;
  ElfSection section;
  if (FindElfSection(library->hostPath, kResourceSectionName, &section, nullptr) ==
      ElfReadResult::Ok)
    IndexMappedResources(*library, section);
  library->references = 1;
  library->handle = InsertHandle(library);
  if (!library->handle) return nullptr;
  loader.platformLibrary = library;
  return library;
}

DWORD Share(const std::shared_ptr<Module>& module) {
  ++module->references;
  return module->handle;
}

// Loads a system module, as code or as a data file alike: it has no code of its own, and its
// resources are the ones the platform library carries for it.
DWORD LoadSystemModule(const SystemModule& system) {
  if (auto loaded = FindLoadedSystemModule(system)) return Share(loaded);
  if (!SystemModulePresent(system)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  auto module = NewSystemModule(system);
  if (!module) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  Loader().loadOrder.push_back(module);
  return module->handle;
}

}  // namespace

std::u16string WithDefaultExtension(std::u16string name, std::u16string_view extension) {
  size_t slash = name.find_last_of(u"\\/");
  size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
    name += extension;
  else if (dot + 1 == name.size())
    name.pop_back();
  return name;
}

std::u16string ProgramDirectory() {
  auto program = ProgramModule();
  return program && program->onRoot ? DirectoryPart(program->windowsPath) : std::u16string();
}

HMODULE SystemResourceModule() {
  auto library = PlatformLibraryModule();
  return library ? HandleFromValue<HMODULE>(library->handle) : nullptr;
}

std::shared_ptr<Module> ModuleFromHandle(HMODULE handle) {
  if (!handle) return ProgramModule();
  return LookupHandleAs<Module>(handle, HandleKind::Module);
}

DWORD LoadModule(LPCWSTR name, bool asDataFile, bool anyFile, const void* caller) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (InjectedFault(FaultSite::ModuleLoad)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  std::u16string fileName = anyFile ? std::u16string(name) : WithDefaultExtension(name, u".DLL");
  if (const SystemModule* system = SystemModuleNamed(fileName)) return LoadSystemModule(*system);
  if (IsBareName(fileName))
    if (auto loaded = FindLoadedByBaseName(fileName)) return Share(loaded);

  ModuleFile file;
  DWORD error = ResolveModuleFile(fileName, caller, &file);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  // A data-file load of a module loaded as code shares it, resources read from memory.
  if (auto loaded = FindLoaded(false, file)) return Share(loaded);
  if (asDataFile)
    if (auto loaded = FindLoaded(true, file)) return Share(loaded);

  std::shared_ptr<Module> module = asDataFile ? MapDataModule(file, anyFile) : MapCodeModule(file);
  if (!module) return 0;
  module->windowsPath = file.windowsPath;
  module->device = file.device;
  module->inode = file.inode;
  module->handle = InsertHandle(module);
  if (!module->handle) {
    if (module->library) dlclose(module->library);
    if (module->heldFile >= 0) close(module->heldFile);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  module->references = 1;
  loader.loadOrder.push_back(module);
  if (asDataFile || !HasEntry(*module)) return module->handle;

  if (!loader.exitHandlerRegistered)
    loader.exitHandlerRegistered = atexit(DetachModulesAtExit) == 0;
  if (!CallEntry(*module, DLL_PROCESS_ATTACH, nullptr)) {
    // A failed attach is followed by a detach, and the load fails.
    module->attached = true;
    Unload(module);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return 0;
  }
  module->attached = true;
  return module->handle;
}

bool ReleaseModule(HMODULE handle) {
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  auto module = LookupHandleAs<Module>(handle, HandleKind::Module);
  if (!module || module->references <= 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return false;
  }
  if (module->program || (module->system && module->system->inEveryProcess)) return true;
  if (--module->references == 0) Unload(module);
  return true;
}

FARPROC FindExport(HMODULE handle, LPCSTR name) {
  auto module = ModuleFromHandle(handle);
  bool byOrdinal = IS_INTRESOURCE(name);
  // A system module exports by name only.
  if (module && module->system) {
    FARPROC address = byOrdinal ? nullptr : FindSystemExport(*module->system, name);
    if (!address) SetLastError(ERROR_PROC_NOT_FOUND);
    return address;
  }
  if (!module || module->dataFile || !module->library) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const ModuleDescription* description = module->description;
  WORD ordinal = byOrdinal ? LOWORD(reinterpret_cast<ULONG_PTR>(name)) : 0;
  if (byOrdinal && ordinal == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (description) {
    for (size_t i = 0; i < description->exportCount; ++i) {
      const ModuleExport& entry = description->exports[i];
      if (byOrdinal ? entry.ordinal == ordinal : entry.name && strcmp(entry.name, name) == 0)
        return entry.address;
    }
  }
  if (!byOrdinal) {
    void* symbol = dlsym(module->library, name);
    if (IsInObject(symbol, module->linkMap)) return reinterpret_cast<FARPROC>(symbol);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

void KeepFreedModulesMapped() { keepFreedModulesMapped = true; }

void AddModuleUnloadListener(void (*listener)(HMODULE module)) {
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  loader.unloadListeners.push_back(listener);
}

FARPROC ModuleDriverEntry(HMODULE handle) {
  auto module = LookupHandleAs<Module>(handle, HandleKind::Module);
  if (!module || module->dataFile || !module->description ||
      module->description->entryKind != ModuleEntryKind::DriverEntry)
    return nullptr;
  return module->description->entry;
}

}  // namespace platform

using namespace platform;

extern "C" HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  bool asDataFile = (dwFlags & LOAD_LIBRARY_AS_DATAFILE) != 0;
  return ToHandle(LoadModule(lpLibFileName, asDataFile, false, __builtin_return_address(0)));
}

extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  return ToHandle(LoadModule(lpLibFileName, false, false, __builtin_return_address(0)));
}

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int length = MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  std::u16string name(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, name.data(), length);
  return ToHandle(LoadModule(name.c_str(), false, false, __builtin_return_address(0)));
}

extern "C" BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  return ReleaseModule(hLibModule) ? TRUE : FALSE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  if (!lpProcName) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return FindExport(hModule, lpProcName);
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) {
    auto program = ProgramModule();
    return program ? ToHandle(program->handle) : nullptr;
  }
  LoaderState& loader = Loader();
  std::lock_guard<std::recursive_mutex> guard(loader.lock);
  std::u16string name = WithDefaultExtension(lpModuleName, u".DLL");
  if (const SystemModule* system = SystemModuleNamed(name)) {
    if (auto loaded = FindLoadedSystemModule(*system)) return ToHandle(loaded->handle);
  } else if (IsBareName(name)) {
    if (auto loaded = FindLoadedByBaseName(name)) return ToHandle(loaded->handle);
  } else {
    ModuleFile file;
    if (StatModuleFile(MapWindowsPath(name), &file))
      if (auto loaded = FindLoaded(false, file)) return ToHandle(loaded->handle);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  auto module = ModuleFromHandle(hModule);
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string& path = module->windowsPath;
  if (path.size() < nSize) {
    std::copy(path.begin(), path.end(), lpFilename);
    lpFilename[path.size()] = u'\0';
    return static_cast<DWORD>(path.size());
  }
  // Too small: truncated, but always terminated, and reported.
  std::copy(path.begin(), path.begin() + (nSize - 1), lpFilename);
  lpFilename[nSize - 1] = u'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return nSize;
}

extern "C" UINT WINAPI SetErrorMode(UINT uMode) { return errorMode.exchange(uMode); }
