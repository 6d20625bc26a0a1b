// Resources: finding them by type, name and language, the string loader, the version API and the
// engine's resource lookup, on the fixture module LoaderRes.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <platform/root-settings.h>
#include <platform/testing-module-file.h>
#include <platform/testing.h>

namespace {

// Looks up resources of a fixture module through the Win32 resource, string, version and engine
// calls and compares bytes, lengths and last errors. The fixture holds one data-file load from
// SetUp to TearDown, and its helper turns a lookup result into text, so hits and misses are
// compared the same way. The version tests work without the fixture: they ask for the size,
// allocate a block, fill it and then query it, and the pointers a query returns point into that
// block. The engine test reads the same resource through a module handle of its own.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExW(u"LoaderRes.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A fatal failure here skips the test body, though TearDown still runs.
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  // A failed lookup becomes "(none)", which differs from every expected text and so shows up as a
  // plain mismatch. The length stops at the first null or at the resource size, whichever comes
  // first, so data without a terminator is not read past its end.
  std::string Data(HRSRC found) {
    if (!found) return "(none)";
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    return std::string(bytes, strnlen(bytes, SizeofResource(module_, found)));
  }

  HMODULE module_ = nullptr;
};

struct LanguageCase {
  WORD language;
  const char* data;
};

TEST_F(ResourceTest, LanguageFallback) {
  // FindResourceW takes the neutral one first.
  EXPECT_EQ(Data(FindResourceW(module_, MAKEINTRESOURCEW(5), RT_RCDATA)), "neutral");
  // An exact language wins, otherwise the neutral entry is taken. Italian with SUBLANG_ITALIAN is
  // 0x0410 and finds its own entry, but Italian with SUBLANG_NEUTRAL is 0x0010, which does not
  // match 0x0410 and gives the neutral text.
  const LanguageCase cases[] = {
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "english"},
      {MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), "italiano"},
      {MAKELANGID(LANG_ITALIAN, SUBLANG_NEUTRAL), "neutral"},
      {MAKELANGID(0x07, SUBLANG_DEFAULT), "neutral"},  // German: none, the neutral one
      {LANG_NEUTRAL, "neutral"},
  };
  for (const LanguageCase& test : cases)
    EXPECT_EQ(Data(FindResourceExW(module_, RT_RCDATA, MAKEINTRESOURCEW(5), test.language)),
              test.data)
        << test.language;
  // Without a neutral one: the user's language, then English, then any.
  EXPECT_EQ(Data(FindResourceW(module_, MAKEINTRESOURCEW(6), RT_RCDATA)), "english only");
  SetLastError(0);
  // An explicit language falls back to the neutral entry only. Resource 6 has none, so the request
  // fails here although FindResourceW has just found the English one.
  EXPECT_EQ(FindResourceExW(module_, RT_RCDATA, MAKEINTRESOURCEW(6),
                            MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN)),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

TEST_F(ResourceTest, NamesAndTypesByNumberOrString) {
  EXPECT_EQ(Data(FindResourceW(module_, u"sample", u"Custom")), "named");
  // A string of # and decimal digits stands for the number: #5 is id 5 and #10 is type 10,
  // RT_RCDATA.
  EXPECT_EQ(Data(FindResourceW(module_, u"#5", u"#10")), "neutral");
  struct Missing {
    const char16_t* name;
    const char16_t* type;
    DWORD error;
  };
  // The error tells which level of the lookup failed. "CUSTOM" gives the name error, not the type
  // error, so the type "Custom" was matched without regard to case. 70000 is above 65535, the
  // largest integer id.
  const Missing cases[] = {
      {u"Other", u"CUSTOM", ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEW(99), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEW(5), RT_BITMAP, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"#", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {u"#70000", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {u"", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Missing& test : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, test.name, test.type), nullptr);
    EXPECT_EQ(GetLastError(), test.error);
  }
}

TEST_F(ResourceTest, HandlesOfOtherModulesAreRefused) {
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(5), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  // A null module means the program itself, and the handle was found in the fixture module.
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);  // not a resource of the program
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The address of a local variable lies outside the module and cannot be one of its resource
  // entries.
  EXPECT_EQ(LoadResource(module_, reinterpret_cast<HRSRC>(&found)), nullptr);
  // FreeResource returns FALSE for success.
  EXPECT_FALSE(FreeResource(LoadResource(module_, found)));
}

// The armed load fails for want of memory; the next load of the same resource gives its data.
TEST_F(ResourceTest, ALoadFailedForWantOfMemoryGivesTheDataTheNextTime) {
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(5), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  platform::testing::ScopedFailNth fault(platform::FaultSite::ResourceLoad, 1);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(LoadResource(module_, found), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(Data(found), "neutral");
  // The two calls are the failed load above and the one made inside Data, so the second load went
  // through the fault site again.
  EXPECT_EQ(fault.Calls(), 2);
}

TEST_F(ResourceTest, StringsByBlock) {
  WCHAR buffer[32];
  struct StringCase {
    UINT id;
    const char16_t* text;
  };
  // Strings are stored in blocks of 16, with block number id / 16 + 1. Id 15 is the last slot of
  // block 1 and 16 the first of block 2, while 2 and 17 are empty slots in blocks that exist.
  const StringCase cases[] = {
      {1, u"one"}, {15, u"fifteen"}, {16, u"sixteen"}, {100, u"Qualità\tdi stampa"},
      {0, u""},    {2, u""},         {17, u""},        {99999, u""},
  };
  for (const StringCase& test : cases) {
    // The marker shows that a missing string empties the buffer instead of leaving the old text.
    buffer[0] = u'x';
    int length = LoadStringW(module_, test.id, buffer, 32);
    EXPECT_EQ(std::u16string(buffer), test.text) << test.id;
    EXPECT_EQ(length, static_cast<int>(std::char_traits<char16_t>::length(test.text)));
  }
  // Cut to the buffer, always terminated.
  EXPECT_EQ(LoadStringW(module_, 15, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"fif");
  // A buffer size of 0 gives a read-only pointer to the text in the module.
  const WCHAR* text = nullptr;
  EXPECT_EQ(LoadStringW(module_, 16, reinterpret_cast<LPWSTR>(&text), 0), 7);
  ASSERT_NE(text, nullptr);
  // Text inside the module has no terminator of its own, so the returned length must bound it.
  EXPECT_EQ(std::u16string(text, 7), u"sixteen");
  EXPECT_EQ(LoadStringW(module_, 16, nullptr, 8), 0);
}

TEST_F(ResourceTest, AnsiStringsInTheCodePage) {
  char buffer[32];
  // The count is in bytes. The accented letter takes one byte in this code page, so 17 characters
  // give 17 bytes.
  EXPECT_EQ(LoadStringA(module_, 100, buffer, 32), 17);
  EXPECT_EQ(std::string(buffer), "Qualit\xE0\tdi stampa");  // code page 1252
  EXPECT_EQ(LoadStringA(module_, 100, buffer, 5), 4);
  EXPECT_EQ(std::string(buffer), "Qual");
  buffer[0] = 'x';
  EXPECT_EQ(LoadStringA(module_, 2, buffer, 32), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ResourceTest, StringsFollowTheUserLanguage) {
  // 1040 is 0x0410, Italian. It must be set before the first load, because the language decides
  // which block is read.
  ASSERT_TRUE(platform::SetRootSettingNumber("LocaleId", 1040));
  WCHAR buffer[8];
  EXPECT_EQ(LoadStringW(module_, 1, buffer, 8), 3);
  EXPECT_EQ(std::u16string(buffer), u"uno");
  // A block the user's language lacks comes in English.
  EXPECT_EQ(LoadStringW(module_, 16, buffer, 8), 7);
}

TEST(VersionInfo, FixedPartStringsAndTranslation) {
  // Starts at 1 so that the zero expected below must have been written by the call.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeW(u"LoaderRes.DLL", &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoW(u"C:\\WINDOWS\\system32\\LoaderRes.DLL", 0, size, block.data()));

  void* value = nullptr;
  UINT length = 0;
  // A lone backslash names no child, so the query stays on the root node and returns its fixed
  // part.
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD translation[2];
  memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x409);
  // 1200 is 0x04B0. Together with language 0x0409 it forms the table key 040904b0 used next.
  EXPECT_EQ(translation[1], 1200);

  ASSERT_TRUE(
      VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileVersion", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"1.2.3.4");
  EXPECT_EQ(length, 8u);  // characters with the terminator
  EXPECT_FALSE(
      VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\Missing", &value, &length));
  // This node only groups its tables and has no value, which the query reports as a failure.
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo", &value, &length));
}

TEST(VersionInfo, ARootLongerThanTheResourceIsQueriedWithinTheBlock) {
  // A version resource of 40 bytes whose root node claims 0x7000: the block holds the root
  // length that fits it, and the query finds nothing rather than reading past it.
  std::string version(40, '\0');
  const WORD head[3] = {0x7000, 0, 0};
  memcpy(version.data(), head, sizeof head);
  // The key is 15 characters and a terminator, 32 bytes after the 6-byte header. It ends at 38,
  // and two zero bytes pad the node to 40.
  memcpy(version.data() + 6, u"VS_VERSION_INFO", 32);
  std::ofstream(platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\long-root.dll"),
                std::ios::binary | std::ios::trunc)
      << module_file_writer::ModuleFile(module_file_writer::Resource(16, 1, version));
  DWORD size = GetFileVersionInfoSizeW(u"long-root.dll", nullptr);
  ASSERT_EQ(size, 40u);
  // The block alone in its own allocation, so that a read past it shows.
  std::unique_ptr<BYTE[]> block(new BYTE[size]);
  ASSERT_TRUE(GetFileVersionInfoW(u"long-root.dll", 0, size, block.get()));
  WORD root;
  memcpy(&root, block.get(), sizeof root);
  // The claimed 0x7000 was replaced by the 40 bytes copied. The children would start at 40, which
  // is also the end, so the query below has no child to read.
  EXPECT_EQ(root, 40);
  void* value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(
      VerQueryValueW(block.get(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
}

TEST(VersionInfo, FilesWithoutVersions) {
  DWORD handle;
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(u"NoSuchModule.DLL", &handle), 0u);
  // The loader's module error is turned into a file error for version callers. A module that loads
  // but has no version resource gives the type error below instead.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeW(u"LoaderC.DLL", &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}

TEST(EngineResources, ByIntegerTypeAndId) {
  // A writable array, because EngLoadModule takes a non-const string.
  WCHAR path[] = u"C:\\WINDOWS\\system32\\LoaderRes.DLL";
  HANDLE module = EngLoadModule(path);
  ASSERT_NE(module, nullptr);
  ULONG size = 0;
  auto* data = static_cast<const char*>(EngFindResource(module, 5, 10, &size));
  ASSERT_NE(data, nullptr);
  // The c_str comparison stops at the first null, so a terminator counted in the size does not
  // matter.
  EXPECT_EQ(std::string(data, size).c_str(), std::string("neutral"));
  EXPECT_EQ(EngFindResource(module, 5, 2, &size), nullptr);
  // The size still held the length of the earlier hit, so zero shows that a miss clears it.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(EngFindResource(module, 0, 10, &size), nullptr);
  EXPECT_EQ(EngFindResource(module, 5, -1, &size), nullptr);
  EngFreeModule(module);
}

}  // namespace
