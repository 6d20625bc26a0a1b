// The shell's allocator, the item list of My Documents and its path, as the watermark list file
// finds its folder.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include <platform/root-settings.h>
#include <platform/testing.h>

namespace {

// The path expected while a test leaves the root's "PersonalFolder" setting alone.
constexpr char16_t kMyDocuments[] = u"C:\\Documents and Settings\\User\\My Documents";

// The path of CSIDL_PERSONAL through the shell's allocator, as a caller does it; the HRESULT of
// the first step that failed in *result.
std::u16string PersonalFolder(HRESULT* result, int folder = CSIDL_PERSONAL) {
  IMalloc* allocator = nullptr;
  *result = SHGetMalloc(&allocator);
  if (FAILED(*result)) return u"(no allocator)";
  LPITEMIDLIST list = nullptr;
  *result = SHGetSpecialFolderLocation(nullptr, folder, &list);
  // The returned text tells where a failure happened: "untouched" if no list was made, empty if
  // the list was refused, because SHGetPathFromIDListW clears the buffer before it reads the list.
  WCHAR path[MAX_PATH] = u"untouched";
  if (SUCCEEDED(*result) && !SHGetPathFromIDListW(list, path)) *result = E_FAIL;
  // The caller owns the list and must free it while it still holds its reference to the allocator.
  if (list) allocator->Free(list);
  allocator->Release();
  return path;
}

TEST(ShellFolders, MyDocumentsThroughTheShellAllocator) {
  HRESULT result;
  EXPECT_EQ(PersonalFolder(&result), kMyDocuments);
  EXPECT_EQ(result, S_OK);
  EXPECT_NE(GetFileAttributesW(kMyDocuments), INVALID_FILE_ATTRIBUTES);

  // Its allocator is the task allocator: the list is CoTaskMemFree's too.
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), S_OK);
  CoTaskMemFree(list);

  // The folder is the root's.
  ASSERT_TRUE(platform::SetRootSetting("PersonalFolder", u"D:\\Users\\Ana\\Documents"));
  // The setting is read at each call, so the new path shows without any restart; the folder need
  // not exist.
  EXPECT_EQ(PersonalFolder(&result), u"D:\\Users\\Ana\\Documents");
}

TEST(ShellFolders, CreatesTheFolderOnlyWhenAsked) {
  constexpr char16_t kFolder[] = u"C:\\Documents and Settings\\User\\Mine";
  ASSERT_TRUE(platform::SetRootSetting("PersonalFolder", kFolder));
  HRESULT result;
  EXPECT_EQ(PersonalFolder(&result), kFolder);
  EXPECT_EQ(GetFileAttributesW(kFolder), INVALID_FILE_ATTRIBUTES);
  // The create flag is masked off before the folder number is compared, so the combined value
  // still means CSIDL_PERSONAL.
  EXPECT_EQ(PersonalFolder(&result, CSIDL_PERSONAL | CSIDL_FLAG_CREATE), kFolder);
  EXPECT_EQ(GetFileAttributesW(kFolder) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST(ShellFolders, AllocatorBeforeAndAfterCoInitialize) {
  // On a root whose shell wants the object model first, the caller's fallback works.
  ASSERT_TRUE(platform::SetRootSettingNumber("ShellAllocatorNeedsCom", 1));
  // A non-null start value, never dereferenced, shows that the refused call sets the output to
  // null.
  IMalloc* allocator = reinterpret_cast<IMalloc*>(0x1);
  EXPECT_EQ(SHGetMalloc(&allocator), CO_E_NOTINITIALIZED);
  EXPECT_EQ(allocator, nullptr);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  HRESULT result;
  EXPECT_EQ(PersonalFolder(&result), kMyDocuments);
  CoUninitialize();
  // CoUninitialize took this thread's count from 1 back to 0, so the allocator is refused again.
  EXPECT_EQ(SHGetMalloc(&allocator), CO_E_NOTINITIALIZED);
  EXPECT_EQ(SHGetMalloc(nullptr), E_INVALIDARG);
}

// One refused request: the folder asked for, the path set on the root beforehand and the expected
// HRESULT; `what` names the row in a failure message.
struct FailureCase {
  const char* what;
  int folder;
  const char16_t* personalFolder;  // the root's setting
  HRESULT result;
};

TEST(ShellFolders, FailuresLeaveNoList) {
  // The length is 3 + 260 = 263 characters, past the limit of MAX_PATH - 1. The string must
  // outlive `cases`, whose last row points into it.
  const std::u16string tooLong = u"C:\\" + std::u16string(MAX_PATH, u'a');
  const FailureCase cases[] = {
      {"another folder", 0x001A, kMyDocuments, E_INVALIDARG},
      {"the desktop", 0x0000, kMyDocuments, E_INVALIDARG},
      {"no folder on the root", CSIDL_PERSONAL, u"", E_FAIL},
      {"a path too long", CSIDL_PERSONAL, tooLong.c_str(), E_FAIL},
  };
  for (const FailureCase& test : cases) {
    ASSERT_TRUE(platform::SetRootSetting("PersonalFolder", test.personalFolder));
    auto* list = reinterpret_cast<LPITEMIDLIST>(0x1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, test.folder, &list), test.result) << test.what;
    EXPECT_EQ(list, nullptr) << test.what;
  }
  // The last row left the overlong path set; without the reset the allocation check below would
  // end in E_FAIL before any list is allocated.
  ASSERT_TRUE(platform::ResetRootSetting("PersonalFolder"));
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, nullptr), E_INVALIDARG);

  platform::testing::ScopedFailNth failing(platform::testing::FaultSite::HeapAllocation, 1);
  LPITEMIDLIST list = nullptr;
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), E_OUTOFMEMORY);
  EXPECT_EQ(list, nullptr);
}

TEST(ShellFolders, PathOfAListNotMadeHereIsRefused) {
  struct {
    const char* what;
    // Layout: a little-endian size, four tag bytes, the UTF-16 path with its terminator, then a
    // zero size as the end. The first row's size 0 is below the minimum of 8, and the second has a
    // wrong tag. Size 10 leaves (10 - 6) / 2 = 2 characters: the third row's are 'C' and ':', with
    // no terminator inside the item, while the fourth's are valid but followed by a size of 2
    // instead of 0.
    std::vector<BYTE> bytes;
  } cases[] = {
      {"the desktop's empty list", {0, 0}},
      {"another shell's item", {8, 0, 'X', 'Y', 'Z', 'W', 'a', 0, 0, 0}},
      {"an item without its end", {10, 0, 'P', 'A', 'T', 'H', 'C', 0, ':', 0, 0, 0}},
      {"a second item", {10, 0, 'P', 'A', 'T', 'H', 'C', 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const auto& test : cases) {
    WCHAR path[MAX_PATH] = u"untouched";
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(test.bytes.data()), path))
        << test.what;
    EXPECT_EQ(path[0], u'\0') << test.what;
  }
  WCHAR path[MAX_PATH] = u"untouched";
  EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
  EXPECT_EQ(path[0], u'\0');
  LPITEMIDLIST list = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), S_OK);
  // A null buffer is refused before the list is looked at, and the list stays the caller's to
  // free.
  EXPECT_FALSE(SHGetPathFromIDListW(list, nullptr));
  CoTaskMemFree(list);
}

}  // namespace
