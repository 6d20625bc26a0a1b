// What the loader's parts share: the record of a loaded module, the index of its resources, and
// the reading of module files.
#ifndef VELMAR_PLATFORM_LOADER_PRIVATE_H
#define VELMAR_PLATFORM_LOADER_PRIVATE_H

#include <sys/types.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <platform/handle-table.h>
#include <platform/module.h>

struct link_map;

namespace platform {

// A resource type or name: a number, or a string compared without regard to case.
struct ResourceId {
  WORD number = 0;  // used when `text` is empty
  std::u16string text;

  // A MAKEINTRESOURCEW value, a "#123" string or a name; false for a null or empty one.
  static bool FromPointer(LPCWSTR value, ResourceId* id);
  bool Matches(const ResourceId& other) const;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  WORD language = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// The resources of one module: the entries of a standard 32-bit .res image, which stays owned by
// the module (mapped with its code, or read from its file).
class ResourceIndex {
 public:
  // Indexes a .res image; a malformed image indexes nothing and gives false.
  bool Build(const BYTE* image, size_t size);
  bool Empty() const { return entries_.empty(); }

  // The entry of a type and name in `language`, with the platform's fallback when `language` is
  // LANG_NEUTRAL (neutral, the user's language, English, then any); null with the last error set.
  const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, WORD language) const;
  // Whether `entry` is one of this index's entries (as an HRSRC handed back by a caller).
  bool Holds(const ResourceEntry* entry) const;

 private:
  std::vector<ResourceEntry> entries_;
};

// The platform's own system modules (system-modules.cpp): modules loaded by name whose exports
// are functions of the platform library. A row marked with an OS version (major in the high byte,
// minor in the low; 0 for every version) is present only from that version on.
struct SystemExport {
  const char* name;
  FARPROC address;
  WORD fromVersion;
};
struct SystemModule {
  const char16_t* fileName;  // in the system directory
  WORD fromVersion;
  bool inEveryProcess;  // loaded before the program runs, never unloaded and never removed
  const SystemExport* exports;
  size_t exportCount;
  // Its resources (a .res image the platform library carries for it), or null for none.
  const BYTE* resources = nullptr;
  const BYTE* resourcesEnd = nullptr;
};

// The system module of a file name (case-insensitive), or null.
const SystemModule* FindSystemModule(std::u16string_view fileName);
// The system modules every process has loaded.
std::vector<const SystemModule*> SystemModulesInEveryProcess();
// Whether a module is present on the root: its OS version, and the root setting
// "RemovedSystemModules" (file names split by ';') for the modules loaded on demand.
bool SystemModulePresent(const SystemModule& module);
// An export of a system module by name, when it is present on the root's OS version; else null.
FARPROC FindSystemExport(const SystemModule& module, const char* name);

// A module loaded as code or mapped as a data file. The loader identifies a module by its file
// (device and inode), so that every path that leads to one file finds one module, and by the
// host path it was loaded from, so that a file replaced on disk while it is loaded is still the
// module the process has.
class Module : public HandleObject {
 public:
  Module() : HandleObject(HandleKind::Module) {}

  DWORD handle = 0;
  bool dataFile = false;  // mapped for its resources only
  bool program = false;   // the running program
  bool onRoot = true;     // its Windows path names its file (a program may run from elsewhere)
  std::string hostPath;
  std::u16string windowsPath;  // the Windows path it was loaded by
  dev_t device = 0;
  ino_t inode = 0;

  void* library = nullptr;  // dlopen handle of a code module
  // A code module's file, open with a shared lock while its code is mapped, so that an installer
  // replacing the file knows the old one is in use (and its inode is never reused meanwhile).
  int heldFile = -1;
  struct link_map* linkMap = nullptr;
  const ModuleDescription* description = nullptr;
  const SystemModule* system = nullptr;  // a system module: its exports are the table's

  std::vector<BYTE> fileResources;  // a data file's resource section, read from the file
  ResourceIndex resources;

  int references = 0;
  bool attached = false;  // its entry returned TRUE for process attach
  bool detached = false;  // its entry has had process detach
};

// The module behind an HMODULE (null: the running program); null when the handle is not open.
std::shared_ptr<Module> ModuleFromHandle(HMODULE handle);

// Loads a module by name or path for code or as a data file: a system module's bare name or its
// path in the system directory gives the system module; any other bare name is resolved in the
// directory of the module that `caller` lies in, the system directory and the Windows directory.
// Any readable file serves as a data file when `anyFile` is set. Returns 0 with the last error
// set on failure.
DWORD LoadModule(LPCWSTR name, bool asDataFile, bool anyFile, const void* caller);
// Drops one reference of a module; the last one detaches and unloads it.
bool ReleaseModule(HMODULE handle);
// An export of a code module by name or by ordinal (a MAKEINTRESOURCE value).
FARPROC FindExport(HMODULE handle, LPCSTR name);

// Little-endian fields of resource data, which need not be aligned for the host.
inline WORD ReadWord(const BYTE* at) {
  WORD value;
  memcpy(&value, at, sizeof value);
  return value;
}
inline DWORD ReadDword(const BYTE* at) {
  DWORD value;
  memcpy(&value, at, sizeof value);
  return value;
}
inline size_t AlignToDword(size_t offset) { return (offset + 3) & ~size_t{3}; }

// A file name with `extension` (".DLL", ".EXE") added when it has none; a trailing dot says that
// it has none and is dropped.
std::u16string WithDefaultExtension(std::u16string name, std::u16string_view extension);

// Command lines: the arguments of a command line by the platform's rules, and an argument quoted
// so that those rules give it back.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);
std::u16string QuoteArgument(std::u16string_view argument);

// The Windows path this process's program was started by, when a parent on the root gave one.
std::u16string StartedProgramPath();
// The directory of the running program on the root; empty when it runs from outside the root.
std::u16string ProgramDirectory();

// Reports a program's exit code to the process that started it (all 32 bits), once.
void ReportExitCode(DWORD code);

// Module files.
enum class ElfReadResult { Ok, NotElf, Unreadable };

// The ELF section `name` of a file: its address in the loaded image and its size; `found` false
// when the file has no such section.
struct ElfSection {
  bool found = false;
  uint64_t address = 0;
  uint64_t size = 0;
};
ElfReadResult FindElfSection(const std::string& hostPath, const char* name, ElfSection* section,
                             std::vector<BYTE>* contents);

// Whether a file is an ELF program (an executable rather than a shared library).
bool IsElfProgram(const std::string& hostPath);

// Resource lookups that report through the last error, shared by the kernel32, user32 and engine
// services.
const ResourceEntry* FindModuleResource(const Module& module, LPCWSTR type, LPCWSTR name,
                                        WORD language);

}  // namespace platform

#endif
