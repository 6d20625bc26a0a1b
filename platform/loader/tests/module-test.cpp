// The module loader: search order, identity by file, attach and detach, exports, and the engine's
// image and module services.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <platform/module.h>
#include <platform/root.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing-module-file.h>
#include <platform/testing.h>

namespace {

constexpr char16_t kDriverDirectory2[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";
constexpr char16_t kDriverDirectory3[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";
constexpr char16_t kDocuments[] = u"C:\\Documents and Settings\\User\\My Documents";

std::u16string In(std::u16string_view directory, std::u16string_view name) {
  return std::u16string(directory) + u"\\" + std::u16string(name);
}

std::u16string FileNameOf(HMODULE module) {
  WCHAR buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
  return std::u16string(buffer, length);
}

using Events = std::vector<std::string>;

// An export as the function it is.
template <class Function>
Function As(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

TEST(ModuleLoad, PartnersLoadEachOtherByNameAndDetachInReverseOrderAtExit) {
  int code = platform::testing::RunInChildProcess([] {
    HMODULE a = LoadLibraryW(In(kDriverDirectory3, u"LoaderA.DLL").c_str());
    if (!a) return 1;
    // B found A by its base name, and A found B in A's own directory.
    if (GetModuleHandleW(u"loadera") != a || !GetModuleHandleW(u"LoaderB.DLL")) return 2;
    exit(0);  // a normal exit, with every module still loaded
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(FixtureEvents(), (Events{"attach A", "attach B", "B has its partner",
                                     "A has its partner", "detach B at exit", "detach A at exit"}));
}

// Callers take a module or instance handle below 32 for an error code, as the old program and
// module calls return one: no module handle is below 32, the first of a process included.
TEST(ModuleLoad, ModuleHandlesAreNotBelow32) {
  HMODULE a = LoadLibraryW(In(kDriverDirectory3, u"LoaderA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_GE(reinterpret_cast<uintptr_t>(a), 32u);
  EXPECT_GE(reinterpret_cast<uintptr_t>(GetModuleHandleW(u"LoaderB.DLL")), 32u);
  HMODULE data = LoadLibraryExW(u"LoaderRes", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_GE(reinterpret_cast<uintptr_t>(data), 32u);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_TRUE(FreeLibrary(a));
}

TEST(ModuleLoad, FreeingTheLastReferenceDetachesAtOnce) {
  HMODULE a = LoadLibraryW(In(kDriverDirectory3, u"LoaderA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  HMODULE b = GetModuleHandleW(u"LoaderB");
  ASSERT_NE(b, nullptr);
  // B holds A and A holds B: freeing the caller's A leaves both loaded.
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleW(u"LoaderA"), a);
  EXPECT_EQ(FixtureEvents(),
            (Events{"attach A", "attach B", "B has its partner", "A has its partner"}));
}

TEST(ModuleLoad, OneFileByAnyPathIsOneModuleAttachedOnce) {
  HMODULE bare = LoadLibraryW(u"LoaderC");
  HMODULE full = LoadLibraryW(u"c:\\windows\\SYSTEM32\\loaderc.dll");
  HMODULE data = LoadLibraryExW(u"LoaderC.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(full, bare);
  EXPECT_EQ(data, bare);  // a data-file load of a loaded module shares it
  EXPECT_EQ(FixtureEvents(), (Events{"attach C"}));
  HMODULE ansi = LoadLibraryA("LOADERC.DLL");
  EXPECT_EQ(ansi, bare);
  EXPECT_TRUE(FreeLibrary(ansi));

  EXPECT_TRUE(FreeLibrary(bare));
  EXPECT_TRUE(FreeLibrary(full));
  EXPECT_EQ(GetModuleHandleW(u"LoaderC"), bare);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(FixtureEvents(), (Events{"attach C", "detach C"}));
  EXPECT_EQ(GetModuleHandleW(u"LoaderC"), nullptr);
  EXPECT_FALSE(FreeLibrary(bare));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleLoad, DriverDirectoryAliasesAreOneModule) {
  HMODULE two = LoadLibraryW(In(kDriverDirectory2, u"LoaderA.DLL").c_str());
  HMODULE three = LoadLibraryW(In(kDriverDirectory3, u"LOADERA.DLL").c_str());
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(three, two);
  // The module keeps the path it was first loaded by.
  EXPECT_EQ(FileNameOf(two), In(kDriverDirectory2, u"LoaderA.DLL"));
}

// A module's file replaced on disk while the process has it loaded, as an install onto the root
// does: a load by its path is still the module the process has, attached once and counted once,
// and freeing every reference detaches it once.
TEST(ModuleLoad, AFileReplacedWhileLoadedIsStillTheLoadedModule) {
  const std::u16string path = In(u"C:\\WINDOWS\\system32", u"LoaderC.DLL");
  HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_NE(first, nullptr);
  std::string host = platform::testing::HostPathOf(path);
  std::string copy = host + ".new";
  {
    std::ifstream in(host, std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
  }
  ASSERT_EQ(rename(copy.c_str(), host.c_str()), 0);

  HMODULE again = LoadLibraryW(path.c_str());
  EXPECT_EQ(again, first);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), first);
  HANDLE image = EngLoadImage(const_cast<LPWSTR>(path.c_str()));
  EXPECT_EQ(image, static_cast<HANDLE>(first));
  HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_EQ(data, first);
  EXPECT_EQ(FixtureEvents(), (Events{"attach C"}));

  EngUnloadImage(image);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(GetModuleHandleW(u"LoaderC"), first);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(FixtureEvents(), (Events{"attach C", "detach C"}));
  EXPECT_EQ(GetModuleHandleW(u"LoaderC"), nullptr);
}

struct MissingCase {
  const char16_t* name;
  DWORD error;
};

TEST(ModuleLoad, MissingAndUnusableFilesFail) {
  std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\Text.DLL")) << "not code";
  const MissingCase cases[] = {
      {u"NoSuchModule", ERROR_MOD_NOT_FOUND},
      {u"NoSuchModule.DLL", ERROR_MOD_NOT_FOUND},
      {u"C:\\WINDOWS\\NoSuch\\LoaderC.DLL", ERROR_MOD_NOT_FOUND},
      {u"C:\\WINDOWS\\system32", ERROR_MOD_NOT_FOUND},  // a directory
      {u"LoaderC.", ERROR_MOD_NOT_FOUND},               // a trailing dot: no extension added
      {u"Text.DLL", ERROR_BAD_EXE_FORMAT},
      {u"", ERROR_INVALID_PARAMETER},
  };
  for (const MissingCase& test : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(test.name), nullptr);
    EXPECT_EQ(GetLastError(), test.error) << platform::testing::HostPathOf(test.name);
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_TRUE(FixtureEvents().empty());
}

TEST(ModuleLoad, TheCurrentDirectoryIsNeverSearched) {
  ASSERT_TRUE(SetCurrentDirectoryW(kDocuments));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"LoaderCwd.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A path is taken as given, a relative one too.
  HMODULE relative = LoadLibraryW(u".\\LoaderCwd.DLL");
  ASSERT_NE(relative, nullptr);
  EXPECT_EQ(LoadLibraryW(In(kDocuments, u"LoaderCwd.DLL").c_str()), relative);
  EXPECT_EQ(FileNameOf(relative), In(kDocuments, u"LoaderCwd.DLL"));
}

TEST(ModuleLoad, AFailedAttachIsDetachedAndFailsTheLoad) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"LoaderFail"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleW(u"LoaderFail"), nullptr);
  EXPECT_EQ(FixtureEvents(), (Events{"attach Fail", "detach Fail"}));
}

TEST(ModuleExports, ByNameDecoratedNameOrdinalAndSymbol) {
  HMODULE a = LoadLibraryW(In(kDriverDirectory3, u"LoaderA.DLL").c_str());
  ASSERT_NE(a, nullptr);
  auto greeting = As<int (*)()>(GetProcAddress(a, "Greeting"));
  auto twice = As<int (*)(int)>(GetProcAddress(a, "_Twice@4"));
  ASSERT_NE(greeting, nullptr);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(greeting(), 42);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(As<int (*)(int)>(GetProcAddress(a, MAKEINTRESOURCEA(7))), twice);
  auto plain = As<int (*)()>(GetProcAddress(a, "PlainSymbol"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain(), 7);

  // Names are case-sensitive; symbols of the libraries a module links are not its exports.
  for (const char* missing : {"greeting", "Twice", "malloc", "LoadLibraryW", "DllMain"}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(a, missing), nullptr) << missing;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(8)), nullptr);
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCEA(0)), nullptr);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(uintptr_t{0x7ffffff0}), "Greeting"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleQueries, FileNamesAndTheRunningProgram) {
  HMODULE c = LoadLibraryW(u"LoaderC");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(FileNameOf(c), u"C:\\WINDOWS\\system32\\LoaderC.DLL");

  WCHAR small[8];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(c, small, 8), 8u);
  EXPECT_EQ(std::u16string(small), u"C:\\WIND");  // cut short, terminated
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program, GetModuleHandleW(nullptr));
  std::u16string programName = FileNameOf(nullptr);
  EXPECT_EQ(programName, FileNameOf(program));
  EXPECT_NE(programName.find(u"platform-loader-tests"), std::u16string::npos);
  EXPECT_TRUE(FreeLibrary(program));  // the program stays
  EXPECT_EQ(GetModuleHandleW(nullptr), program);

  EXPECT_EQ(GetModuleHandleW(u"NoSuchModule"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleQueries, ErrorModeIsKeptAndReturned) {
  UINT first = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(first),
            static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

TEST(ModuleDataFile, MapsResourcesWithoutRunningCode) {
  HMODULE data = LoadLibraryExW(u"LoaderRes", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(FindResourceW(data, MAKEINTRESOURCEW(5), RT_RCDATA), nullptr);
  EXPECT_EQ(GetProcAddress(data, "Name"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"LoaderRes"), nullptr);  // not loaded as code
  // No code of the file was mapped, let alone run.
  std::string host = platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\LoaderRes.DLL");
  EXPECT_EQ(dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_TRUE(FixtureEvents().empty());

  // Loaded as code alongside, it is a second module; the data-file one stays usable.
  HMODULE code = LoadLibraryW(u"LoaderRes");
  ASSERT_NE(code, nullptr);
  EXPECT_NE(code, data);
  EXPECT_EQ(FixtureEvents(), (Events{"attach Res"}));
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(FindResourceW(data, MAKEINTRESOURCEW(5), RT_RCDATA), nullptr);
  EXPECT_NE(FindResourceW(code, MAKEINTRESOURCEW(5), RT_RCDATA), nullptr);
}

TEST(ModuleDataFile, OnlyModulesAreDataFilesButTheEngineMapsAnyFile) {
  std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\notes.txt")) << "text";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"notes.txt", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

  WCHAR path[] = u"C:\\WINDOWS\\system32\\notes.txt";
  HANDLE module = EngLoadModule(path);
  ASSERT_NE(module, nullptr);
  ULONG size = 99;
  EXPECT_EQ(EngFindResource(module, 1, 6, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EngFreeModule(module);

  WCHAR missing[] = u"C:\\WINDOWS\\system32\\missing.txt";
  EXPECT_EQ(EngLoadModule(missing), nullptr);
}

TEST(ModuleDataFile, ASectionOrNameTableOutsideTheFileIsNoModule) {
  const struct {
    const char* what;
    uint64_t offset, size;
  } cases[] = {
      {"a size of petabytes", 64, 0x69007200740054},
      {"the largest size", 64, ~uint64_t(0)},
      {"an offset past the end", 1 << 20, sizeof ".rsrc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\damaged.dll"),
                  std::ios::binary | std::ios::trunc)
        << module_file_writer::ModuleFile("", {c.offset, c.size});
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(u"damaged.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  }
  // A section count past the file's end: the table is not there to read.
  std::string file = module_file_writer::ModuleFile("");
  uint16_t sections = 0xFFFF;
  memcpy(file.data() + offsetof(Elf64_Ehdr, e_shnum), &sections, sizeof sections);
  std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\damaged.dll"),
                std::ios::binary | std::ios::trunc)
      << file;
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"damaged.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  // The same file with its name table in place is a module of no resources.
  std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\whole.dll"),
                std::ios::binary | std::ios::trunc)
      << module_file_writer::ModuleFile("");
  HMODULE whole = LoadLibraryExW(u"whole.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_NE(whole, nullptr);
  if (whole) FreeLibrary(whole);
}

TEST(ModuleEngine, ImagesAndModulesOfOneFile) {
  WCHAR image[] = u"C:\\WINDOWS\\system32\\LoaderDrv.DLL";
  HANDLE code = EngLoadImage(image);
  ASSERT_NE(code, nullptr);
  EXPECT_NE(EngFindImageProcAddress(code, const_cast<char*>("Name")), nullptr);
  EXPECT_EQ(EngFindImageProcAddress(code, const_cast<char*>("Missing")), nullptr);
  // The driver entry is the engine's to call, never the loader's.
  auto entry =
      As<BOOL (*)(ULONG, ULONG, void*)>(platform::ModuleDriverEntry(static_cast<HMODULE>(code)));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(FixtureEvents().empty());
  EXPECT_TRUE(entry(0x30100, 0, nullptr));
  EXPECT_EQ(FixtureEvents(), (Events{"driver entry of Drv"}));
  EXPECT_EQ(platform::ModuleDriverEntry(LoadLibraryW(u"LoaderC")), nullptr);

  // The same file as an engine module while it is loaded as an image.
  WCHAR resources[] = u"C:\\WINDOWS\\system32\\LoaderRes.DLL";
  HANDLE data = EngLoadModule(resources);
  HANDLE both = EngLoadImage(resources);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(both, nullptr);
  ULONG size = 0;
  EXPECT_NE(EngFindResource(data, 5, 10, &size), nullptr);
  EXPECT_NE(EngFindResource(both, 5, 10, &size), nullptr);
  EngFreeModule(data);
  EngUnloadImage(both);
  EngUnloadImage(code);
  EXPECT_EQ(EngFindImageProcAddress(code, const_cast<char*>("Name")), nullptr);
}

}  // namespace
