/*
 * Checks where temporary files go and how their names are formed, in the wide and the ANSI forms.
 * The path tests pin down the sizes returned for buffers that are large enough and too small; the
 * name tests tell apart the call that creates a file from the one that merely forms a name. A last
 * group has threads and forked processes take names in one directory at the same time, and finds
 * lost or repeated names by counting both the names and the files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <platform/root-settings.h>

namespace {

// Spelled with its closing backslash, which the returned length includes.
constexpr char16_t kTempDirectory[] = u"C:\\Documents and Settings\\User\\Local Settings\\Temp\\";

// On success the result leaves out the null; when the buffer is too small it is the size needed
// with the null, hence length + 1.
TEST(TempPath, EndsInABackslashAndReportsTheSizeNeeded) {
  WCHAR buffer[MAX_PATH];
  DWORD length = std::char_traits<char16_t>::length(kTempDirectory);
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), length);
  EXPECT_EQ(std::u16string(buffer), kTempDirectory);
  // A marker that shows whether the refused call wrote to the buffer.
  buffer[0] = u'?';
  EXPECT_EQ(GetTempPathW(length, buffer), length + 1);  // no room for the null
  EXPECT_EQ(buffer[0], u'?');
  EXPECT_EQ(GetTempPathW(0, nullptr), length + 1);
  EXPECT_EQ(GetTempPathW(length + 1, buffer), length);

  // The setting has 15 characters and no closing backslash; the call adds one, which makes 16.
  ASSERT_TRUE(platform::SetRootSetting("TempDirectory", u"C:\\WINDOWS\\Temp"));
  EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 16u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\WINDOWS\\Temp\\");
}

// The number 0 asks for a free name and creates its file. The directory may be given with or
// without a closing backslash.
TEST(TempFileName, CreatesAUniqueFile) {
  WCHAR first[MAX_PATH], second[MAX_PATH];
  UINT number = GetTempFileNameW(u"C:\\WINDOWS\\Temp", u"KRLX", 0, first);
  ASSERT_NE(number, 0u);
  std::u16string name(first);
  // The directory with its backslash takes 16 characters and the prefix 3, so the first 19 are
  // fixed and the number follows.
  EXPECT_EQ(name.substr(0, 19), u"C:\\WINDOWS\\Temp\\KRL");  // the prefix is cut to three
  EXPECT_EQ(name.substr(name.size() - 4), u".tmp");
  EXPECT_NE(GetFileAttributesW(first), INVALID_FILE_ATTRIBUTES);
  ASSERT_NE(GetTempFileNameW(u"C:\\WINDOWS\\Temp\\", u"KRL", 0, second), 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  EXPECT_EQ(std::u16string(second).substr(0, 19), u"C:\\WINDOWS\\Temp\\KRL");
}

TEST(TempFileName, ANumberGivenOnlyFormsTheName) {
  WCHAR name[MAX_PATH];
  // A number other than 0 is returned as given and written in upper-case hexadecimal without
  // padding, and no file is made.
  EXPECT_EQ(GetTempFileNameW(u"C:\\WINDOWS\\Temp", u"ab", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\WINDOWS\\Temp\\ab1A2B.tmp");
  EXPECT_EQ(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
  // A null prefix leaves just the number in the name.
  EXPECT_EQ(GetTempFileNameW(u"C:\\WINDOWS\\Temp", nullptr, 0x3, name), 0x3u);
  EXPECT_EQ(std::u16string(name), u"C:\\WINDOWS\\Temp\\3.tmp");
}

TEST(TempFileName, RefusesADirectoryThatIsNone) {
  WCHAR name[MAX_PATH];
  SetLastError(0);
  EXPECT_EQ(GetTempFileNameW(u"C:\\no such directory", u"KRL", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  SetLastError(0);
  HANDLE file = CreateFileW(u"C:\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  CloseHandle(file);
  // The path exists but is a file, and gets the same error as a missing directory.
  EXPECT_EQ(GetTempFileNameW(u"C:\\plain.txt", u"KRL", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// Counts the files of a directory.
size_t CountFiles(const char16_t* pattern) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  // Adds 1 for each entry that is not a directory.
  do count += !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  while (FindNextFileW(find, &data));
  FindClose(find);
  return count;
}

// Each successful call must give a name of its own. A set of the threads' names and a count of the
// files on disk check this; the children's names stay in their own memory, so the files alone tell
// about them.
TEST(TempFileName, NamesStayUniqueUnderConcurrency) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\busy temp", nullptr));
  constexpr int kThreads = 8;
  constexpr int kProcesses = 3;
  constexpr int kNamesEach = 40;
  // The processes are started before any thread, so that none inherits a lock a thread holds;
  // then processes and threads all take names at once. Each name taken is a new file.
  fflush(nullptr);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WCHAR name[MAX_PATH];
      for (int i = 0; i < kNamesEach; ++i)
        if (GetTempFileNameW(u"C:\\busy temp", u"PRC", 0, name) == 0) _exit(1);
      // Ends the child at once, without running the exit handlers or the rest of the test it
      // inherited from the parent.
      _exit(0);
    }
    children.push_back(child);
  }
  std::mutex namesLock;
  std::set<std::u16string> names;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kNamesEach; ++i) {
        WCHAR name[MAX_PATH];
        // A failure is not reported here; it shows up as a missing name in the counts below.
        if (GetTempFileNameW(u"C:\\busy temp", u"THR", 0, name) == 0) continue;
        std::lock_guard<std::mutex> guard(namesLock);
        names.insert(name);
      }
    });
  // The set is read without the lock further down, so all the threads have to be finished first.
  for (std::thread& thread : threads) thread.join();
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // 8 threads with 40 names each make 320. A name given twice would be stored once and lower the
  // total.
  EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kNamesEach));
  EXPECT_EQ(CountFiles(u"C:\\busy temp\\THR*.tmp"), static_cast<size_t>(kThreads * kNamesEach));
  // 3 processes with 40 names each make 120.
  EXPECT_EQ(CountFiles(u"C:\\busy temp\\PRC*.tmp"), static_cast<size_t>(kProcesses * kNamesEach));
}

}  // namespace

namespace {

// The ANSI forms: the same directory and names in the ANSI code page, and the files they name
// opened and deleted like the wide forms' files.
TEST(AnsiForms, TempPathTempFileAndFiles) {
  char path[MAX_PATH];
  DWORD length = std::char_traits<char16_t>::length(kTempDirectory);
  EXPECT_EQ(GetTempPathA(MAX_PATH, path), length);
  EXPECT_EQ(std::string(path), "C:\\Documents and Settings\\User\\Local Settings\\Temp\\");
  EXPECT_EQ(GetTempPathA(length, path), length + 1);  // no room for the null

  char name[MAX_PATH];
  // Uses the path from the first call, so the refused call above must have left the buffer as it
  // was.
  ASSERT_NE(GetTempFileNameA(path, "KRL", 0, name), 0u);
  std::string made(name);
  // The directory's characters are all plain ASCII, so the wide length also holds for the ANSI
  // string.
  EXPECT_EQ(made.substr(0, length + 3), std::string(path) + "KRL");
  EXPECT_EQ(made.substr(made.size() - 4), ".tmp");
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);  // GetTempFileNameA made it
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
  CloseHandle(file);
  EXPECT_TRUE(DeleteFileA(name));
  // The second deletion finds nothing, which shows that the first one took effect.
  EXPECT_FALSE(DeleteFileA(name));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetTempFileNameA("C:\\no such folder", "KRL", 0, name), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
}

}  // namespace
