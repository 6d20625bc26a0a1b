/*
 * Tests how Windows paths are made absolute and how they turn into host paths below the root
 * directory and back. The normalisation tests call GetFullPathNameW and GetCurrentDirectoryW,
 * while the mapping tests compare MapWindowsPath with strings built from RootDirectory(). Relative
 * paths depend on the current directory, which is process state, so tests that need a certain one
 * set it first. Several tests also create files under drive_c, because a lookup answers with the
 * spelling found on disk and keeps the given spelling where nothing matches.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <platform/root.h>

namespace {

// Builds the string from the returned length, so a wrong count shows up as a wrong path. A length
// of 0 means failure and becomes "<error>", which equals no expected path in the table.
std::u16string Full(const char16_t* path) {
  WCHAR buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameW(path, MAX_PATH * 2, buffer, nullptr);
  return length ? std::u16string(buffer, length) : std::u16string(u"<error>");
}

TEST(PathNormalisation, FormsOfAWindowsPath) {
  // The cases without a full path start here: "..\\Fonts" leaves system32 and gives
  // C:\WINDOWS\Fonts, and "C:" alone gives this directory. "d:data" names another drive, so it
  // starts at the root of D instead.
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\WINDOWS\\system32"));
  struct Case {
    const char16_t* given;
    // Compared exactly: the drive letter comes out in upper case while the other letters keep
    // theirs, a closing backslash stays, and dots and spaces at the end of a name go.
    const char16_t* full;
  } cases[] = {
      {u"C:\\WINDOWS\\win.ini", u"C:\\WINDOWS\\win.ini"},
      {u"c:/windows/WIN.INI", u"C:\\windows\\WIN.INI"},
      {u"\\SystemRoot\\system32\\spool", u"C:\\WINDOWS\\system32\\spool"},
      {u"\\systemroot", u"C:\\WINDOWS"},
      {u"C:\\..\\..\\WINDOWS", u"C:\\WINDOWS"},
      {u"C:\\WINDOWS\\..\\..\\..", u"C:\\"},
      {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
      {u"C:\\a\\\\b", u"C:\\a\\b"},
      {u"C:\\WINDOWS\\", u"C:\\WINDOWS\\"},
      {u"C:\\name.  ", u"C:\\name"},
      {u"spool\\drivers", u"C:\\WINDOWS\\system32\\spool\\drivers"},
      {u"..\\Fonts", u"C:\\WINDOWS\\Fonts"},
      {u"..\\..\\..\\..", u"C:\\"},
      {u".", u"C:\\WINDOWS\\system32"},
      {u"\\Program Files", u"C:\\Program Files"},
      {u"C:", u"C:\\WINDOWS\\system32"},
      {u"C:spool", u"C:\\WINDOWS\\system32\\spool"},
      {u"d:data", u"D:\\data"},
      {u"\\\\?\\C:\\WINDOWS", u"C:\\WINDOWS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Full(c.given), c.full)
        << std::string(c.given, c.given + std::char_traits<char16_t>::length(c.given));
}

// The return value has two meanings: the length without the terminator when the path fitted, and
// the size needed with the terminator when it did not.
TEST(PathNormalisation, FilePartAndBufferSize) {
  WCHAR buffer[MAX_PATH];
  LPWSTR filePart = nullptr;
  DWORD length = GetFullPathNameW(u"C:\\WINDOWS\\win.ini", MAX_PATH, buffer, &filePart);
  // 3 for "C:\", 7 for "WINDOWS", 1 for the backslash and 7 for "win.ini".
  ASSERT_EQ(length, 18u);
  ASSERT_NE(filePart, nullptr);
  // The pointer leads into buffer, here to index 11, so it is good only as long as buffer keeps
  // this path.
  EXPECT_EQ(std::u16string(filePart), u"win.ini");
  // A buffer too short gives the size needed, counting the terminating null.
  EXPECT_EQ(GetFullPathNameW(u"C:\\WINDOWS\\win.ini", 18, buffer, nullptr), 19u);
  // Size 0 with no buffer asks for the size needed: 30 characters and the terminator. The
  // directory is the one in force when no test has set another, so a change made by an earlier
  // test must not carry over to this one.
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr),
            std::char_traits<char16_t>::length(u"C:\\Documents and Settings\\User") + 1);
}

TEST(PathMapping, DriveCAndSystemRootReachTheRootsFiles) {
  std::string root = platform::RootDirectory();
  platform::MappedPath mapped = platform::MapWindowsPath(u"C:\\WINDOWS\\Fonts");
  EXPECT_EQ(mapped.error, 0u);
  EXPECT_EQ(mapped.hostPath, root + "/drive_c/WINDOWS/Fonts");
  // Compared with the first result rather than a literal, so both spellings must reach the same
  // host directory.
  EXPECT_EQ(platform::MapWindowsPath(u"\\SystemRoot\\Fonts").hostPath, mapped.hostPath);
}

// Components that exist take their spelling from the disk: "windows" becomes WINDOWS and "Spool"
// becomes spool. The last one does not exist and keeps the case it was given, which is the name a
// new file would get.
TEST(PathMapping, ComponentsMatchInAnyCaseAndKeepTheirCaseOnDisk) {
  std::string root = platform::RootDirectory();
  platform::MappedPath mapped =
      platform::MapWindowsPath(u"c:\\windows\\SYSTEM32\\Spool\\new file.TXT");
  EXPECT_EQ(mapped.error, 0u);
  EXPECT_EQ(mapped.hostPath, root + "/drive_c/WINDOWS/system32/spool/new file.TXT");
  // The Windows form is not corrected from the disk; apart from the drive letter it keeps the
  // caller's case.
  EXPECT_EQ(mapped.windowsPath, u"C:\\windows\\SYSTEM32\\Spool\\new file.TXT");

  // The name on disk is UTF-8 with a small accented letter and the lookup uses the capital U+00C8,
  // so matching has to fold case beyond ASCII.
  std::ofstream(root + "/drive_c/WINDOWS/Accented \xc3\xa8.ini") << "x";
  EXPECT_EQ(platform::MapWindowsPath(u"C:\\WINDOWS\\ACCENTED \u00C8.INI").hostPath,
            root + "/drive_c/WINDOWS/Accented \xc3\xa8.ini");
}

// The last check compares 22 with 32 because replacing a leading "2" by "3" would turn the first
// name into the second and make the two paths equal.
TEST(PathMapping, BothPrinterDriverDirectoriesAreOne) {
  std::string three =
      platform::MapWindowsPath(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\x.dll").hostPath;
  std::string two =
      platform::MapWindowsPath(u"\\SystemRoot\\System32\\SPOOL\\drivers\\W32X86\\2\\x.dll")
          .hostPath;
  // Fixes that both spellings end in one host path, not which of the two directory names that path
  // has.
  EXPECT_EQ(two, three);
  // Only the directory named "2" is an alias, not a name beginning with it.
  EXPECT_NE(
      platform::MapWindowsPath(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\22").hostPath,
      platform::MapWindowsPath(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\32").hostPath);
}

TEST(PathMapping, RelativePathsUseTheCurrentDirectory) {
  std::string root = platform::RootDirectory();
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\windows\\fonts"));
  WCHAR current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  EXPECT_EQ(std::u16string(current), u"C:\\windows\\fonts");  // kept as given
  // The current directory was given as "fonts", yet the host path has "Fonts" as on disk.
  EXPECT_EQ(platform::MapWindowsPath(u"arial.ttf").hostPath,
            root + "/drive_c/WINDOWS/Fonts/arial.ttf");
  // Four steps up from a directory two levels deep: the surplus ones stop at the drive's root, so
  // the path cannot climb out of drive_c.
  EXPECT_EQ(platform::MapWindowsPath(u"..\\..\\..\\..\\boot.ini").hostPath,
            root + "/drive_c/boot.ini");
}

// Two cases are about length. A single name of 256 characters is too long by itself. Names of 200
// and 60 would each fit, but the whole path has 3 + 7 + 1 + 200 + 1 + 60 = 272 characters, more
// than MAX_PATH.
TEST(PathMapping, RefusedPaths) {
  struct Case {
    std::u16string path;
    DWORD error;
  } cases[] = {
      {u"", ERROR_PATH_NOT_FOUND},
      {u"C:\\WINDOWS\\a*b", ERROR_INVALID_NAME},
      {u"C:\\WINDOWS\\a\"b", ERROR_INVALID_NAME},
      {u"C:\\WINDOWS\\a|b", ERROR_INVALID_NAME},
      {u"\\\\server\\share\\file", ERROR_BAD_NETPATH},
      {u"Q:\\file", ERROR_PATH_NOT_FOUND},
      {u"C:\\" + std::u16string(256, u'n'), ERROR_FILENAME_EXCED_RANGE},
      {u"C:\\WINDOWS\\" + std::u16string(200, u'n') + u"\\" + std::u16string(60, u'n'),
       ERROR_FILENAME_EXCED_RANGE},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::MapWindowsPath(c.path).error, c.error);
}

TEST(PathMapping, SetCurrentDirectoryNeedsAnExistingDirectory) {
  SetLastError(0);
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\no such directory"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A plain file gives a different error from a missing name, so the last check cannot pass on the
  // code left by the first failure.
  std::ofstream(platform::RootDirectory() + "/drive_c/plain.txt") << "x";
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\plain.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// A name looked up in any case finds what its directory holds at the time of the look, however
// the directory changed since the last look: directories left alone long enough for their
// listing to be kept, and one changed as it is looked in.
TEST(PathMapping, ANameMadeRemovedOrRenamedInADirectoryIsSeenAtOnce) {
  std::string drive = platform::RootDirectory() + "/drive_c/";
  // The temporary stream closes at the end of the statement, so the file is on disk when this
  // returns.
  auto make = [&](const std::string& path) { std::ofstream(drive + path) << "x"; };
  auto makeAt = [](const std::string& hostPath) { std::ofstream(hostPath) << "x"; };
  auto host = [](const char16_t* path) { return platform::MapWindowsPath(path).hostPath; };
  struct Step {
    const char* directory;
    std::vector<std::string> files;  // there before
    const char16_t* looked;          // looked up before and after the change
    // Receives the full host path of the directory. An ASSERT inside leaves just this function,
    // and the lookup after it still runs.
    std::function<void(const std::string&)> change;
    const char* before;  // the host name found, under the directory
    // For "second case" the new B.txt wins over b.txt because 'B' (0x42) sorts below 'b' (0x62).
    const char* after;
  } steps[] = {
      {"made",
       {"Old.txt"},
       u"C:\\made\\NEW.TXT",
       [&](auto dir) { makeAt(dir + "/New.txt"); },
       "NEW.TXT",
       "New.txt"},
      {"removed",
       {"Old.txt"},
       u"C:\\removed\\OLD.TXT",
       [&](auto dir) { ASSERT_EQ(unlink((dir + "/Old.txt").c_str()), 0); },
       "Old.txt",
       "OLD.TXT"},
      {"renamed",
       {"Old.txt"},
       u"C:\\renamed\\renamed.TXT",
       [&](auto dir) {
         ASSERT_EQ(rename((dir + "/Old.txt").c_str(), (dir + "/Renamed.txt").c_str()), 0);
       },
       "renamed.TXT",
       "Renamed.txt"},
      // Of two names of one case, the lowest host name is found.
      {"second case",
       {"b.txt"},
       u"C:\\second case\\b.TXT",
       [&](auto dir) { makeAt(dir + "/B.txt"); },
       "b.txt",
       "B.txt"},
      {"replaced",
       {"Gone.txt"},
       u"C:\\replaced\\HERE.TXT",
       [&](auto dir) {
         // The old directory must move away first, since rename does not replace a directory that
         // has files in it. The path then leads to another directory, so a listing remembered for
         // the path alone would be out of date.
         ASSERT_EQ(rename(dir.c_str(), (dir + " before").c_str()), 0);
         ASSERT_EQ(rename((dir + " after").c_str(), dir.c_str()), 0);
       },
       "HERE.TXT",
       "Here.txt"},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(mkdir((drive + step.directory).c_str(), 0755), 0);
    // The parentheses make "/" + file a std::string first; two plain character pointers cannot be
    // added.
    for (const std::string& file : step.files) make(step.directory + ("/" + file));
  }
  // Made before the sleep, so that the replacement has also been left alone for long enough.
  ASSERT_EQ(mkdir((drive + "replaced after").c_str(), 0755), 0);
  make("replaced after/Here.txt");
  // Past two seconds: listings of the directories are kept from now on.
  sleep(3);
  for (const Step& step : steps) {
    std::string directory = drive + step.directory;
    EXPECT_EQ(host(step.looked), directory + "/" + step.before) << step.directory;
    // The second look can be answered from a listing kept by the first and must give the same
    // name.
    EXPECT_EQ(host(step.looked), directory + "/" + step.before) << step.directory << ", again";
    step.change(directory);
    // No pause after the change: a kept listing has to be recognised as out of date at once.
    EXPECT_EQ(host(step.looked), directory + "/" + step.after) << step.directory << ", changed";
  }

  // A directory changed just now, looked in and changed again at once.
  ASSERT_EQ(mkdir((drive + "busy").c_str(), 0755), 0);
  for (int n = 0; n < 20; ++n) {
    std::string name = "File" + std::to_string(n) + ".txt";
    // Skips the four letters of "File" and puts "FILE" in their place, so for n = 3 the lookup is
    // C:\BUSY\FILE3.txt.
    std::u16string looked = u"C:\\BUSY\\FILE" + std::u16string(name.begin() + 4, name.end());
    // The file is not there yet, so its name comes back as given, while BUSY already matches the
    // directory busy.
    EXPECT_EQ(platform::MapWindowsPath(looked).hostPath, drive + "busy/FILE" + name.substr(4));
    make("busy/" + name);
    EXPECT_EQ(platform::MapWindowsPath(looked).hostPath, drive + "busy/" + name);
  }
}

TEST(PathMapping, HostPathsInsideTheRootMapBack) {
  std::string root = platform::RootDirectory();
  EXPECT_EQ(platform::WindowsPathFromHostPath(root + "/drive_c/WINDOWS/system32"),
            u"C:\\WINDOWS\\system32");
  EXPECT_EQ(platform::WindowsPathFromHostPath(root + "/drive_c"), u"C:\\");
  EXPECT_EQ(platform::WindowsPathFromHostPath("/etc/passwd"), u"");
  // drive_cx begins with drive_c but is another directory, so the prefix must end at a separator.
  // Like a path outside the root, it gives an empty string.
  EXPECT_EQ(platform::WindowsPathFromHostPath(root + "/drive_cx/file"), u"");
}

TEST(PathMapping, ChildProcessesInheritTheRoot) {
  std::string root = platform::RootDirectory();
  // The shell started by popen expands the variable from the environment it inherits, and printf
  // %s adds no newline, so the output can be compared whole.
  FILE* child = popen("printf %s \"$VELMAR_ROOT\"", "r");
  ASSERT_NE(child, nullptr);
  char seen[4096] = {};
  size_t length = fread(seen, 1, sizeof seen - 1, child);
  pclose(child);
  EXPECT_EQ(std::string(seen, length), root);
}

}  // namespace
