// RUNDLL32.EXE: runs an export of a DLL. Its command line's first argument is "file,Export"; the
// export is called as such exports are, with no window, the DLL's handle, the rest of the command
// line in the ANSI code page and the default show command. The exit code is 0 once the export
// ran, 1 for a missing argument, 2 for a DLL that does not load, 3 for a missing export.
#include <windows.h>

#include <string>

namespace {

using RunDllEntry = void(WINAPI*)(HWND window, HINSTANCE module, LPSTR commandLine, int show);

// The export's own type is not known (DllRegisterServer takes nothing): it is called as every
// such export is, which clang's function-type check would take for a fault (GCC has no such
// check).
#if defined(__clang__)
#define VELMAR_UNCHECKED_CALL_TYPE __attribute__((no_sanitize("function")))
#else
#define VELMAR_UNCHECKED_CALL_TYPE
#endif
VELMAR_UNCHECKED_CALL_TYPE void CallEntry(RunDllEntry entry, HMODULE module, LPSTR rest) {
  entry(nullptr, module, rest, SW_SHOWDEFAULT);
}

}  // namespace

extern "C" int wmain(int argc, WCHAR** argv) {
  if (argc < 2) return 1;
  std::u16string target = argv[1];
  size_t comma = target.rfind(u',');
  if (comma == std::u16string::npos || comma == 0 || comma + 1 == target.size()) return 1;
  std::u16string file = target.substr(0, comma);
  std::string exportName;
  for (char16_t c : target.substr(comma + 1)) exportName += static_cast<char>(c);
  HMODULE module = LoadLibraryW(file.c_str());
  if (!module) return 2;
  auto entry = reinterpret_cast<RunDllEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, exportName.c_str())));
  if (!entry) {
    FreeLibrary(module);
    return 3;
  }
  std::string rest;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) rest += ' ';
    for (const WCHAR* c = argv[i]; *c; ++c) rest += *c < 0x80 ? static_cast<char>(*c) : '?';
  }
  CallEntry(entry, module, rest.data());
  FreeLibrary(module);
  return 0;
}
