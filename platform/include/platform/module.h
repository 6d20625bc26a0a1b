// How a module describes itself to the platform's loader, and the loader's platform-only queries.
//
// A module is an ELF shared object whose file name is its Windows name (VelmarL.DLL). It exports
// one symbol, its description: the table of its exports (names, including names an ELF symbol
// cannot carry such as "_pdlWriteDev@16", and ordinals) and its entry point with the entry's kind.
// Its resources are a standard 32-bit .res image in the ELF section ".rsrc", which the loader reads
// from memory for a loaded module and from the file for a module mapped as a data file.
#ifndef VELMAR_PLATFORM_MODULE_H
#define VELMAR_PLATFORM_MODULE_H

#ifndef RC_INVOKED

#include <windows.h>

#include <cstddef>

namespace platform {

// What a module's entry point is and how the loader treats it.
enum class ModuleEntryKind : DWORD {
  None,           // no entry point
  DllMain,        // BOOL (HINSTANCE, DWORD reason, LPVOID reserved): process attach and detach
  DllInitialize,  // the same signature and calls as DllMain
  DriverEntry,  // a graphics DLL's driver entry: never called by the loader (see ModuleDriverEntry)
};

// The signature of a DllMain or DllInitialize entry.
typedef BOOL(WINAPI* ModuleEntryFunction)(HINSTANCE module, DWORD reason, LPVOID reserved);

// One export: by name (null for an export by ordinal only), by ordinal (0 for none), or both.
struct ModuleExport {
  const char* name;
  WORD ordinal;
  FARPROC address;
};

// The description a module publishes under kModuleDescriptionSymbol.
struct ModuleDescription {
  ModuleEntryKind entryKind;
  FARPROC entry;
  const ModuleExport* exports;
  size_t exportCount;
};

inline constexpr char kModuleDescriptionSymbol[] = "VelmarModuleDescription";
// The ELF section that holds a module's resources.
inline constexpr char kResourceSectionName[] = ".rsrc";

// The address of any function as an export or entry (through void (*)(), the type that every
// function pointer converts to and from without a warning).
template <class Function>
inline FARPROC ExportAddress(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// The driver entry of a graphics DLL loaded as code, which the engine calls itself; null when the
// module is not loaded as code or declares no driver entry.
FARPROC ModuleDriverEntry(HMODULE module);

// Keeps every module loaded from now on mapped after its last FreeLibrary (detached as always, so
// its static data lives on to its next load). A fuzzing process calls it before its first input:
// libFuzzer reads and clears the coverage counters of every instrumented module it has seen at
// every input, and a module unmapped under it (and mapped again elsewhere) crashes it.
void KeepFreedModulesMapped();

// The module whose resources are the system's own images (the standard bitmaps, cursors and
// icons that LoadImageW gives for a null instance): the platform library, resources only.
HMODULE SystemResourceModule();

// The raw bytes of a resource of a module (loaded as code or as a data file), as the window
// system and GDI will build their objects from them. `data` is null when there is no such
// resource (the last error then says why); the bytes live as long as the module stays loaded.
struct ResourceBytes {
  const BYTE* data = nullptr;
  DWORD size = 0;
};

// Menu, dialog, bitmap and other resources by type and name (names and types as
// MAKEINTRESOURCEW values or strings), in the language the platform's fallback picks.
ResourceBytes FindResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type);

// LoadMenuW's data: the menu template.
ResourceBytes MenuTemplateBytes(HMODULE module, LPCWSTR name);
// LoadBitmapW's data: the bitmap resource, a BITMAPINFOHEADER with its colour table and bits.
ResourceBytes BitmapBytes(HMODULE module, LPCWSTR name);
// LoadIconW's and LoadCursorW's data: the image of the icon or cursor group that best fits the
// size asked for (0 for the system's 32 x 32), at the deepest colour depth of that size. An icon
// image is a BITMAPINFOHEADER with colours, bits and mask; a cursor image has its hot spot
// (two WORDs) in front of that.
ResourceBytes IconImageBytes(HMODULE module, LPCWSTR name, int width, int height);
ResourceBytes CursorImageBytes(HMODULE module, LPCWSTR name, int width, int height);

}  // namespace platform

// Declares the calling module's description. Used once per module, at namespace scope:
//   const platform::ModuleExport kExports[] = {{"ModuleInfo", 2000, ...}, ...};
//   VELMAR_DESCRIBE_MODULE(platform::ModuleEntryKind::DllInitialize,
//                          platform::ExportAddress(&DllInitialize), kExports);
#define VELMAR_DESCRIBE_MODULE(entryKind, entry, exports)     \
  VELMAR_DESCRIBE_MODULE_EXPORTS(entryKind, entry, (exports), \
                                 sizeof(exports) / sizeof((exports)[0]))
// A module that exports nothing (a graphics DLL reached only through its driver entry):
//   VELMAR_DESCRIBE_MODULE_WITHOUT_EXPORTS(platform::ModuleEntryKind::DriverEntry,
//                                          platform::ExportAddress(&DrvEnableDriver));
#define VELMAR_DESCRIBE_MODULE_WITHOUT_EXPORTS(entryKind, entry) \
  VELMAR_DESCRIBE_MODULE_EXPORTS(entryKind, entry, nullptr, 0)
#define VELMAR_DESCRIBE_MODULE_EXPORTS(entryKind, entry, exports, count)                          \
  extern "C" __attribute__((visibility("default")))                                               \
  const ::platform::ModuleDescription VelmarModuleDescription = {(entryKind), (entry), (exports), \
                                                                 (count)}

#endif  // RC_INVOKED

#endif
