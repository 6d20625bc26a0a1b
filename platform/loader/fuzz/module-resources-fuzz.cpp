// The resources of a module file that any program may name: the file loaded as a data file and
// by the engine, its resources found, loaded and read whole, its strings and its version
// information.
//
// The input: a byte whose bit 0 wraps the rest as the resource section (".rsrc") of a minimal
// module file, so that the fuzzer works on the resource records themselves; else the rest is
// the whole file.
#include <windows.h>
#include <winddi.h>
#include <winver.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <platform/testing-module-file.h>
#include <platform/testing.h>

namespace {

constexpr char16_t kModuleFile[] = u"C:\\fuzz.dll";

// Every byte of a found resource is read, so that a size past its data shows.
void ReadWhole(HMODULE module, HRSRC found) {
  if (!found) return;
  auto* bytes = static_cast<const volatile BYTE*>(LockResource(LoadResource(module, found)));
  DWORD size = SizeofResource(module, found);
  BYTE sum = 0;
  for (DWORD i = 0; bytes && i < size; ++i) sum += bytes[i];
  (void)sum;
}

const WORD kTypes[] = {1, 2, 3, 4, 5, 6, 9, 10, 14, 16, 24, 256};

void ReadResources(HMODULE module) {
  for (WORD type : kTypes)
    for (WORD name = 1; name <= 8; ++name)
      ReadWhole(module, FindResourceW(module, MAKEINTRESOURCEW(name), MAKEINTRESOURCEW(type)));
  WCHAR text[64];
  for (UINT id = 0; id < 48; ++id) LoadStringW(module, id, text, 64);
  LPWSTR pointer = nullptr;
  LoadStringW(module, 1, reinterpret_cast<LPWSTR>(&pointer), 0);
}

void ReadVersion(const char16_t* path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (!size || size > (1u << 20)) return;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return;
  void* value = nullptr;
  UINT length = 0;
  VerQueryValueW(block.data(), u"\\", &value, &length);
  if (VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length))
    VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file = (data[0] & 1) ? module_file_writer::ModuleFile(rest) : std::string(rest);
  static const std::string host = platform::testing::HostPathOf(kModuleFile);
  platform::testing::WriteHostFile(host, file);

  if (HMODULE module = LoadLibraryExW(kModuleFile, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    ReadResources(module);
    FreeLibrary(module);
  }
  if (HANDLE engineModule = EngLoadModule(const_cast<LPWSTR>(kModuleFile))) {
    for (int name = 1; name <= 4; ++name) {
      ULONG resourceSize = 0;
      auto* bytes =
          static_cast<const volatile BYTE*>(EngFindResource(engineModule, name, 10, &resourceSize));
      for (ULONG i = 0; bytes && i < resourceSize; ++i) (void)bytes[i];
    }
    EngFreeModule(engineModule);
  }
  ReadVersion(kModuleFile);
  return 0;
}
