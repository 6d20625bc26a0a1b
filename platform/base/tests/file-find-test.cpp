/*
 * Searches directories by pattern and compares the names, their order and the errors with fixed
 * expectations. The fixture builds the same small tree for each test, and Found runs a whole
 * search and joins its names into one string, so that a pattern's result can be compared in one
 * step. The remaining tests call the search functions directly to look at the data of a found
 * file, the life of a find handle and a deletion in the middle of a search.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/testing.h>

namespace {

using platform::testing::Narrow;

// CREATE_NEW makes a name that already exists a failure, also one that differs only in case.
void MakeFile(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << Narrow(path);
  CloseHandle(file);
}

// The names FindFirstFileW/FindNextFileW give for a pattern, in their order; "<error N>" when
// the search fails.
std::string Found(const std::u16string& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return "<error " + std::to_string(GetLastError()) + ">";
  std::string names;
  // The first name comes with the opening call, so it is added before FindNextFileW is asked for
  // another.
  do {
    if (!names.empty()) names += " ";
    names += Narrow(data.cFileName);
  } while (FindNextFileW(find, &data));
  // A finished search and a broken one both return false; the last error tells them apart, and has
  // to be read before FindClose.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(find));
  return names;
}

class FindFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Asserted to be new, so each test needs a root in which this directory does not exist yet.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\find", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\find\\sub", nullptr));
    // Made in an order unlike the expected one: the results list names alphabetically without
    // regard to case, so B.TXT comes after archive.tar.gz.
    for (const char16_t* name : {u"a.txt", u"B.TXT", u"readme", u"notes.txt.bak", u"archive.tar.gz",
                                 u"x", u"xy", u".profile"})
      MakeFile(std::u16string(u"C:\\find\\") + name);
  }
};

// Each row pairs a pattern with the full expected listing, so a missing name, an extra name and a
// wrong order all fail.
TEST_F(FindFiles, PatternsMatchThePlatformsWay) {
  struct Case {
    const char16_t* pattern;
    const char* found;
  } cases[] = {
      {u"*", ". .. .profile a.txt archive.tar.gz B.TXT notes.txt.bak readme sub x xy"},
      {u"*.*", ". .. .profile a.txt archive.tar.gz B.TXT notes.txt.bak readme sub x xy"},
      {u"*.txt", "a.txt B.TXT"},
      {u"*.TXT", "a.txt B.TXT"},
      // A dot at the end matches the names without one.
      {u"*.", ". .. readme sub x xy"},
      {u"readme.*", "readme"},
      {u"readme.", "readme"},
      // '?' matches one character, or none at the end or before a dot.
      {u"?", "x"},
      {u"??", "x xy"},
      {u"x?", "x xy"},
      {u"?.txt", "a.txt B.TXT"},
      {u"a?.txt", "a.txt"},
      {u"*.txt?", "a.txt B.TXT"},
      // A '*' before a dot never runs past the name's last dot.
      {u"*.bak", "notes.txt.bak"},
      {u"*.t*", "a.txt archive.tar.gz B.TXT notes.txt.bak"},
      {u"*.gz", "archive.tar.gz"},
      {u"*s*", "notes.txt.bak sub"},
      {u"A*", "a.txt archive.tar.gz"},
      {u".*", ". .. .profile"},
      {u"SUB", "sub"},
      {u"nothing*", "<error 2>"},
      {u"notes.txt", "<error 2>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Found(std::u16string(u"C:\\find\\") + c.pattern), c.found) << Narrow(c.pattern);
}

TEST_F(FindFiles, DirectoriesAndRefusals) {
  // A drive's root lists no "." and "..".
  EXPECT_EQ(Found(u"C:\\fin?"), "find");
  // An empty directory still matches, with its own two entries.
  EXPECT_EQ(Found(u"C:\\find\\sub\\*"), ". ..");
  // Forward slashes and other case are accepted, and the name comes back as it is stored.
  EXPECT_EQ(Found(u"c:/FIND/sub"), "sub");
  // From here on patterns without a root are resolved against this directory, including the
  // drive-relative form with no backslash after the colon.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\find"));
  EXPECT_EQ(Found(u"x*"), "x xy");
  EXPECT_EQ(Found(u"C:x*"), "x xy");
  EXPECT_EQ(Found(u"sub\\..\\?"), "x");
  struct Case {
    const char16_t* pattern;
    DWORD error;
  } refused[] = {
      {u"C:\\find\\", ERROR_FILE_NOT_FOUND},
      {u"C:\\missing\\*", ERROR_PATH_NOT_FOUND},
      {u"C:\\find\\a.txt\\*", ERROR_PATH_NOT_FOUND},
      {u"C:\\find\\a|b", ERROR_INVALID_NAME},
  };
  for (const Case& c : refused) {
    WIN32_FIND_DATAW data;
    SetLastError(0);
    EXPECT_EQ(FindFirstFileW(c.pattern, &data), INVALID_HANDLE_VALUE) << Narrow(c.pattern);
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.pattern);
  }
}

// Gives a.txt known contents and attributes, then checks the found data against them: 5 bytes, and
// the hidden bit alone.
TEST_F(FindFiles, FindDataDescribesEachFile) {
  HANDLE file =
      CreateFileW(u"C:\\find\\a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written;
  ASSERT_TRUE(WriteFile(file, "12345", 5, &written, nullptr));
  CloseHandle(file);
  ASSERT_TRUE(SetFileAttributesW(u"C:\\find\\a.txt", FILE_ATTRIBUTE_HIDDEN));

  WIN32_FIND_DATAW data;
  // Searched in upper case to show that the stored spelling is returned and not the pattern's.
  HANDLE find = FindFirstFileW(u"C:\\find\\A.TXT", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"a.txt");
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.cAlternateFileName[0], 0);  // short names are off
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
  // A find handle is no kernel object: CloseHandle refuses it, FindClose takes it.
  EXPECT_FALSE(CloseHandle(find));
  EXPECT_TRUE(FindClose(find));
  SetLastError(0);
  // The first close ended the handle, so a second one is refused.
  EXPECT_FALSE(FindClose(find));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  find = FindFirstFileW(u"C:\\find\\sub", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The data lives in the caller's structure, so it can still be read after the close.
  FindClose(find);
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(data.nFileSizeLow, 0u);
}

// The pattern matches x and xy. With xy deleted after x was returned, the search ends instead of
// reporting a name that is gone.
TEST_F(FindFiles, AFileDeletedDuringTheSearchIsSkipped) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\find\\x*", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(data.cFileName), u"x");
  ASSERT_TRUE(DeleteFileW(u"C:\\find\\xy"));
  SetLastError(0);
  EXPECT_FALSE(FindNextFileW(find, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(find);
}

}  // namespace
