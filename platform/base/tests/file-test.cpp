/*
 * Checks files and directories from the caller's side: opening, reading and writing, sharing
 * between handles, deletion on close, times, attributes, renaming, copying and the system paths.
 * Most tests set up a file with WriteText, act on it through Open or a path call, and look at the
 * result with ReadText or Exists, which open the file anew. The refusals are largely kept in
 * tables of requests and expected errors, with the last error reset before the call so that the
 * code read is its own. Times and attributes are also read in a child process, to show that they
 * are not kept just in the memory of the process that set them.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include <platform/handle-table.h>
#include <platform/testing.h>

namespace {

using platform::testing::Narrow;

// Leaves out the security attributes and the template file, which no test here needs. A test that
// passes flags replaces the normal attribute and does not add to it.
HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition,
            DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

// Replaces the whole file and shares nothing while it is open, so no other handle with data access
// may be open on it. The file is closed again on return.
void WriteText(const char16_t* path, const std::string& text) {
  HANDLE file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  ASSERT_EQ(written, text.size());
  ASSERT_TRUE(CloseHandle(file));
}

// Gives a marker instead of text when the open is refused. It shares reading only, so a file still
// open for writing counts as one that cannot be opened. Reads at most 4096 bytes.
std::string ReadText(const char16_t* path) {
  HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
  char buffer[4096];
  DWORD got = 0;
  ReadFile(file, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(file);
  return std::string(buffer, got);
}

bool Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Runs each disposition against a missing and an existing file, and checks the handle, the last
// error and what is left on disk.
TEST(CreateFile, DispositionsOnMissingAndExistingFiles) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    // Also checked when the open succeeds: the two dispositions that accept both cases report
    // there whether the file was already present.
    DWORD lastError;
    const char* contentAfter;  // what the file holds afterwards, null when there is none
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  const char16_t* path = u"C:\\disposition.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
    // Gives each row a clean start; the result is ignored because the file may not exist.
    DeleteFileW(path);
    if (c.exists) WriteText(path, "old");
    // A value no row expects, so the rows with ERROR_SUCCESS prove that a successful open clears
    // the last error.
    SetLastError(0xDEAD);
    HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    // Read before the handle is closed and the file opened again, since both may change it.
    EXPECT_EQ(GetLastError(), c.lastError);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (c.contentAfter)
      EXPECT_EQ(ReadText(path), c.contentAfter);
    else
      EXPECT_FALSE(Exists(path));
  }
}

// Each row breaks one rule: a missing parent, a directory opened as a file, a name that is not
// allowed, truncation without write access, a disposition outside 1 to 5, or overlapped access.
TEST(CreateFile, RefusedRequests) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\folder", nullptr));
  struct Case {
    const char16_t* path;
    DWORD access;
    DWORD disposition;
    DWORD flags;
    DWORD error;
  } cases[] = {
      {u"C:\\no such folder\\file.txt", GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
      {u"C:\\folder", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {u"C:\\folder", GENERIC_READ, CREATE_NEW, 0, ERROR_FILE_EXISTS},
      {u"C:\\folder\\new.txt\\", GENERIC_WRITE, CREATE_NEW, 0, ERROR_INVALID_NAME},
      {u"C:\\folder\\new.txt", GENERIC_READ, TRUNCATE_EXISTING, 0, ERROR_INVALID_PARAMETER},
      {u"C:\\folder\\new.txt", GENERIC_READ, 0, 0, ERROR_INVALID_PARAMETER},
      {u"C:\\folder\\new.txt", GENERIC_READ, 6, 0, ERROR_INVALID_PARAMETER},
      {u"C:\\folder\\a|b.txt", GENERIC_READ, CREATE_NEW, 0, ERROR_INVALID_NAME},
      {u"C:\\folder\\new.txt", GENERIC_READ, CREATE_NEW, FILE_FLAG_OVERLAPPED, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    SetLastError(0);
    EXPECT_EQ(Open(c.path, c.access, 0, c.disposition, c.flags), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Several rows name this file with a creating disposition, so a refusal that came after the
  // creation would show here.
  EXPECT_FALSE(Exists(u"C:\\folder\\new.txt"));
}

// The same file is found under any case, so creating a name that differs only in case is refused
// as already existing.
TEST(CreateFile, NamesMatchWithoutCase) {
  WriteText(u"C:\\Mixed Case.TXT", "content");
  EXPECT_EQ(ReadText(u"c:\\mixed case.txt"), "content");
  SetLastError(0);
  EXPECT_EQ(Open(u"C:\\MIXED CASE.txt", GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
}

// Follows one handle's file pointer through writes, reads and moves. Reads and writes share the
// pointer: after 10 bytes are written it stands at 10, and 4 back from the end is 6.
TEST(FileData, ReadWriteAndFilePointer) {
  HANDLE file = Open(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  // Asks for 16 bytes with 4 left, so the count and not the result tells how much was read.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "6789");
  // At the end a read succeeds with nothing read.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 0u);

  // Writing past the end fills the gap with zeros.
  EXPECT_EQ(SetFilePointer(file, 12, nullptr, FILE_BEGIN), 12u);
  ASSERT_TRUE(WriteFile(file, "X", 1, &done, nullptr));
  // Starts at a nonzero value to show that the call writes the high word.
  DWORD high = 7;
  // Bytes 0 to 9 hold the digits, 10 and 11 the gap and 12 the X, which makes 13.
  EXPECT_EQ(GetFileSize(file, &high), 13u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(file, 9, nullptr, FILE_BEGIN), 9u);
  ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));
  // The length is given because the text holds nulls, at which a plain literal would end.
  EXPECT_EQ(std::string(buffer, done), std::string("9\0\0X", 4));

  // SetEndOfFile cuts the file at the pointer.
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 3u);
  EXPECT_TRUE(FlushFileBuffers(file));
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadText(u"C:\\data.bin"), "012");
}

// Covers positions that do not fit 32 bits and moves that are refused. The high word goes in as
// part of the distance and comes back as part of the new position.
TEST(FileData, FilePointerLimitsAndTheHighWord) {
  HANDLE file = Open(u"C:\\pointer.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);

  SetLastError(0);
  // 5 - 6 would be -1, before the start of the file.
  EXPECT_EQ(SetFilePointer(file, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 5u);  // not moved

  LONG high = 1;
  // High word 1 and low word 0x10 give position 0x100000010; the result carries just the low half.
  EXPECT_EQ(SetFilePointer(file, 0x10, &high, FILE_BEGIN), 0x10u);
  EXPECT_EQ(high, 1);
  high = 0;
  // A distance of 0 from the current position reads the pointer without moving it, and brings the
  // 1 back in the high word.
  EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 0x10u);
  EXPECT_EQ(high, 1);

  // The low word 0xFFFFFFFF is a valid position, told apart by the cleared last error.
  high = 0;
  SetLastError(ERROR_INVALID_FUNCTION);
  // With a high word of 0 the low word is taken as unsigned, so -1 means position 0xFFFFFFFF. The
  // result then equals the error value.
  EXPECT_EQ(SetFilePointer(file, -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(high, 0);

  // A negative 64-bit distance from the start.
  high = -1;
  SetLastError(0);
  // High word -1 and low word 0 make a distance of -0x100000000.
  EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));

  SetLastError(0);
  // The three valid origins are 0 to 2.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(file);
}

// Opens one file twice, once for reading and once for writing, and tries on each handle what its
// access does not cover.
TEST(FileData, AccessOfTheHandleIsEnforced) {
  WriteText(u"C:\\access.txt", "abc");
  HANDLE reader =
      Open(u"C:\\access.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  HANDLE writer =
      Open(u"C:\\access.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  char buffer[4];
  DWORD done = 0;
  FILETIME time = {1, 1};
  SetLastError(0);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Cutting the file, setting its times and flushing it are refused on the reading handle as well.
  EXPECT_FALSE(SetEndOfFile(reader));
  EXPECT_FALSE(SetFileTime(reader, &time, nullptr, nullptr));
  EXPECT_FALSE(FlushFileBuffers(reader));
  SetLastError(0);
  EXPECT_FALSE(ReadFile(writer, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_EQ(ReadText(u"C:\\access.txt"), "abc");

  // A closed handle, or a handle of another kind, is no file.
  SetLastError(0);
  // The reader was closed above, so its value no longer names an open file.
  EXPECT_FALSE(ReadFile(reader, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The check goes both ways: the first open's share mode must allow the second's access, and the
// second's share mode must allow the first's access. In the second row the first open shares
// nothing, so a second reader is refused although it shares reading itself.
TEST(FileSharing, OpensAreRefusedWhatEarlierOpensDoNotShare) {
  struct Case {
    DWORD firstAccess, firstShare;
    // Delete access takes part in the check like reading and writing, with FILE_SHARE_DELETE as
    // its share bit.
    DWORD secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      // The second open must share what the first one has.
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ,
       FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      // An open without data access neither conflicts nor is refused.
      {GENERIC_READ | GENERIC_WRITE, 0, 0, 0, true},
      {0, 0, GENERIC_READ | GENERIC_WRITE, 0, true},
      {FILE_READ_ATTRIBUTES, 0, GENERIC_WRITE, 0, true},
      {DELETE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_DELETE, true},
      {DELETE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
  };
  WriteText(u"C:\\shared.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then "
                                    << c.secondAccess << "/" << c.secondShare);
    HANDLE first = Open(u"C:\\shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    SetLastError(0);
    HANDLE second = Open(u"C:\\shared.txt", c.secondAccess, c.secondShare, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second != INVALID_HANDLE_VALUE)
      CloseHandle(second);
    else
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Closed before the next row, whose first open would otherwise meet this one.
    CloseHandle(first);
  }
  // Once the handles are closed nothing is held.
  HANDLE alone = Open(u"C:\\shared.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_NE(alone, INVALID_HANDLE_VALUE);
  CloseHandle(alone);
}

// The sharing check has to come before the truncation: an open with CREATE_ALWAYS that is refused
// must not have emptied the file first.
TEST(FileSharing, RefusedOverwriteLeavesTheContents) {
  WriteText(u"C:\\kept.txt", "precious");
  HANDLE reader = Open(u"C:\\kept.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_EQ(Open(u"C:\\kept.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Copying a file over itself is refused the same way.
  EXPECT_FALSE(CopyFileW(u"C:\\kept.txt", u"C:\\KEPT.TXT", FALSE));
  CloseHandle(reader);
  EXPECT_EQ(ReadText(u"C:\\kept.txt"), "precious");
}

// The deletion waits for the last handle on the file, not for the one that asked for it.
TEST(DeleteOnClose, TheLastCloseDeletesTheFile) {
  const char16_t* path = u"C:\\scratch.tmp";
  HANDLE first =
      Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS,
           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // The flags for deletion and sequential reading are not attributes and do not show up here; a
  // new file gets the archive bit.
  EXPECT_EQ(GetFileAttributesW(path),
            static_cast<DWORD>(FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE));
  // Another open must share delete access.
  SetLastError(0);
  EXPECT_EQ(Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  HANDLE second = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(first));
  EXPECT_TRUE(Exists(path));  // still open through the second handle
  ASSERT_TRUE(CloseHandle(second));
  EXPECT_FALSE(Exists(path));
  // Looks at the host's file system directly, so a file that was merely hidden from the platform's
  // calls would be noticed.
  EXPECT_NE(access(platform::testing::HostPathOf(path).c_str(), F_OK), 0);

  // A new file of the name made meanwhile is not deleted by the old handle's close.
  HANDLE doomed =
      Open(path, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(doomed, INVALID_HANDLE_VALUE);
  // Allowed because the open handle shares delete access. The name is free at once, although the
  // handle is still open.
  ASSERT_TRUE(DeleteFileW(path));
  WriteText(path, "new file");
  CloseHandle(doomed);
  EXPECT_EQ(ReadText(path), "new file");
}

// The way a program uses a scratch file: take a name, reopen it with deletion on close, and find
// it gone after the close.
TEST(DeleteOnClose, ATemporaryFileOfTheTempDirectoryVanishes) {
  WCHAR directory[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, directory), 0u);
  WCHAR name[MAX_PATH];
  ASSERT_NE(GetTempFileNameW(directory, u"KRL", 0, name), 0u);
  HANDLE file =
      Open(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file exists before this open because GetTempFileNameW created it. The error is read before
  // CloseHandle can change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(file);
  EXPECT_FALSE(Exists(name));
}

// Splits the 64-bit count into its low and high 32 bits; Value below puts them together again.
FILETIME Time(ULONGLONG value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}
// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
ULONGLONG Value(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// 2004-02-29 12:34:56.7890123 UTC and two later times, in 100-ns units since 1601.
constexpr ULONGLONG kCreated = 127222124967890123ull;
// One hour later: 3600 seconds of 10,000,000 units each.
constexpr ULONGLONG kAccessed = kCreated + 36000000000ull;
// One day later. With three different values, times that were mixed up would be noticed.
constexpr ULONGLONG kWritten = kCreated + 864000000000ull;

// Sets three times through one handle and reads them back there, after a write, after a change
// that should do nothing, and at last from another process by handle and by search.
TEST(FileTimes, TimesReadBackAsSetAlsoInAnotherProcess) {
  const char16_t* path = u"C:\\times.txt";
  HANDLE file = Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME created = Time(kCreated), accessed = Time(kAccessed), written = Time(kWritten);
  ASSERT_TRUE(SetFileTime(file, &created, &accessed, &written));
  FILETIME c{}, a{}, w{};
  ASSERT_TRUE(GetFileTime(file, &c, &a, &w));
  EXPECT_EQ(Value(c), kCreated);
  EXPECT_EQ(Value(a), kAccessed);
  EXPECT_EQ(Value(w), kWritten);
  // Writing through the handle keeps the last write time that was set through it.
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "data", 4, &done, nullptr));
  // Null pointers skip the times that are not wanted.
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &w));
  EXPECT_EQ(Value(w), kWritten);
  // A null time, or the time 0, changes nothing.
  FILETIME zero{};
  ASSERT_TRUE(SetFileTime(file, &zero, nullptr, &zero));
  ASSERT_TRUE(GetFileTime(file, &c, nullptr, &w));
  EXPECT_EQ(Value(c), kCreated);
  EXPECT_EQ(Value(w), kWritten);
  // Must come before the child runs, because this handle shares nothing and would make the child's
  // open fail.
  ASSERT_TRUE(CloseHandle(file));

  // Each check in the child returns a number of its own, so the exit code tells which one failed;
  // 0 means that all passed.
  int child = platform::testing::RunInChildProcess([&] {
    HANDLE again = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    FILETIME c2{}, a2{}, w2{};
    if (again == INVALID_HANDLE_VALUE || !GetFileTime(again, &c2, &a2, &w2)) return 1;
    CloseHandle(again);
    if (Value(c2) != kCreated) return 2;
    if (Value(a2) != kAccessed) return 3;
    if (Value(w2) != kWritten) return 4;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(path, &found);
    if (find == INVALID_HANDLE_VALUE) return 5;
    FindClose(find);
    if (Value(found.ftCreationTime) != kCreated || Value(found.ftLastWriteTime) != kWritten ||
        found.nFileSizeLow != 4)
      return 6;
    return 0;
  });
  EXPECT_EQ(child, 0);
}

TEST(FileTimes, ANewFileIsCreatedNowAndOverwritingKeepsTheCreationTime) {
  const char16_t* path = u"C:\\fresh.txt";
  HANDLE file = Open(path, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME c{}, w{};
  ASSERT_TRUE(GetFileTime(file, &c, nullptr, &w));
  // The two times of a new file come out equal to the last unit.
  EXPECT_EQ(Value(c), Value(w));
  EXPECT_GT(Value(c), kCreated);  // after 2004
  FILETIME created = Time(kCreated);
  // Moves the creation time back to 2004, so that a time renewed by the overwriting below would be
  // seen.
  ASSERT_TRUE(SetFileTime(file, &created, nullptr, nullptr));
  CloseHandle(file);
  file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(GetFileTime(file, &c, nullptr, nullptr));
  EXPECT_EQ(Value(c), kCreated);
  CloseHandle(file);
}

TEST(FileAttributes, AttributesReadBackAsSetAlsoInAnotherProcess) {
  const char16_t* path = u"C:\\attributes.txt";
  WriteText(path, "x");
  EXPECT_EQ(GetFileAttributesW(path), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  // The given set replaces the old one, so the archive bit goes away.
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetFileAttributesW(u"c:\\ATTRIBUTES.TXT"),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // The child checks what the parent set and then changes it, and the parent reads the change
  // afterwards, so both directions are covered.
  int child = platform::testing::RunInChildProcess([&] {
    if (GetFileAttributesW(path) != (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return 1;
    return SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN) ? 0 : 2;
  });
  EXPECT_EQ(child, 0);
  EXPECT_EQ(GetFileAttributesW(path), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // FILE_ATTRIBUTE_NORMAL clears every bit; the directory bit cannot be set.
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(path), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

  ASSERT_TRUE(CreateDirectoryW(u"C:\\shown", nullptr));
  EXPECT_EQ(GetFileAttributesW(u"C:\\shown"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // The directory bit is not passed, yet it stays set.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\shown", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"C:\\shown\\"),
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));

  // A new file takes the attributes it is created with, and the archive bit.
  HANDLE file = Open(u"C:\\hidden.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(GetFileAttributesW(u"C:\\hidden.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}

// Tells a missing last name from a missing parent. A file followed by a backslash is an invalid
// name, and a file used as a directory counts as a missing path.
TEST(FileAttributes, MissingNames) {
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"C:\\missing.txt", ERROR_FILE_NOT_FOUND},
      {u"C:\\missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {u"C:\\present.txt\\", ERROR_INVALID_NAME},
      {u"C:\\present.txt\\x", ERROR_PATH_NOT_FOUND},
  };
  WriteText(u"C:\\present.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_FALSE(SetFileAttributesW(u"C:\\missing.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The attribute refuses writing, emptying and deletion, also deletion asked for at open time,
// while reading goes on working.
TEST(FileAttributes, AReadOnlyFileRefusesChanges) {
  const char16_t* path = u"C:\\readonly.txt";
  WriteText(path, "fixed");
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
  struct Case {
    DWORD access;
    // The CREATE_ALWAYS row passes the read-only attribute itself, so its refusal cannot come from
    // attributes that do not match.
    DWORD disposition;
    DWORD flags;
  } refused[] = {
      {GENERIC_WRITE, OPEN_EXISTING, 0},
      {GENERIC_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY},
      {GENERIC_WRITE, TRUNCATE_EXISTING, 0},
      {GENERIC_READ, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE},
  };
  for (const Case& c : refused) {
    SetLastError(0);
    EXPECT_EQ(Open(path, c.access, FILE_SHARE_READ, c.disposition, c.flags), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(path));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadText(path), "fixed");  // reading is fine
  // The attribute has to be cleared first, or the deletion would be refused again.
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(path));
}

// CREATE_ALWAYS on a hidden file must be given the hidden attribute too. Without it the open is
// refused and the contents stay; with it the file is emptied.
TEST(FileAttributes, OverwritingAHiddenFileAsksForItsAttributes) {
  const char16_t* path = u"C:\\secret.txt";
  WriteText(path, "x");
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN));
  SetLastError(0);
  EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadText(path), "x");
  HANDLE file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_EQ(ReadText(path), "");
}

// Deleting and renaming need every open handle on the file to share delete access. The first
// handle shares reading and writing alone and blocks both; the second shares deletion and does
// not.
TEST(FileNames, DeleteIsRefusedWhileOpenWithoutSharedDelete) {
  const char16_t* path = u"C:\\busy.txt";
  WriteText(path, "x");
  HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(path));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(path, u"C:\\moved.txt"));
  CloseHandle(file);
  file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(DeleteFileW(path));
  CloseHandle(file);
  EXPECT_FALSE(Exists(path));

  // The first row relies on the deletion above. A directory is refused with its own error, because
  // DeleteFileW takes files.
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"C:\\busy.txt", ERROR_FILE_NOT_FOUND},
      {u"C:\\nowhere\\busy.txt", ERROR_PATH_NOT_FOUND},
      {u"C:\\WINDOWS", ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(c.path));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// Follows one hidden file through several renames and checks that its attributes and creation time
// go with it, and that an existing target is left alone.
TEST(FileNames, MoveTakesTheRecordAlongAndNeverReplaces) {
  WriteText(u"C:\\old name.txt", "moved");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\old name.txt", FILE_ATTRIBUTE_HIDDEN));
  HANDLE open = Open(u"C:\\old name.txt", GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CreateDirectoryW(u"C:\\target", nullptr));
  ASSERT_TRUE(MoveFileW(u"C:\\old name.txt", u"C:\\target\\new name.txt"));
  EXPECT_FALSE(Exists(u"C:\\old name.txt"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\target\\new name.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // A handle open across the rename follows the file.
  FILETIME created = Time(kCreated);
  // Set through a handle opened under the old name; the search further down finds this time under
  // the new one.
  ASSERT_TRUE(SetFileTime(open, &created, nullptr, nullptr));
  CloseHandle(open);
  // An open that does not share delete access holds the name.
  open = Open(u"C:\\target\\new name.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  SetLastError(0);
  EXPECT_FALSE(MoveFileW(u"C:\\target\\new name.txt", u"C:\\target\\elsewhere.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  SetLastError(0);
  // The directory itself is not open, but a file in it is, and the error differs from the one for
  // the file.
  EXPECT_FALSE(MoveFileW(u"C:\\target", u"C:\\renamed"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Closed here because the renames below would be refused while this handle holds the name.
  CloseHandle(open);

  WriteText(u"C:\\other.txt", "other");
  SetLastError(0);
  EXPECT_FALSE(MoveFileW(u"C:\\other.txt", u"C:\\target\\new name.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadText(u"C:\\target\\new name.txt"), "moved");

  // Changing only the case of the name renames the file.
  ASSERT_TRUE(MoveFileW(u"C:\\target\\new name.txt", u"C:\\target\\New Name.TXT"));
  WIN32_FIND_DATAW found;
  // The pattern matches both spellings, so the stored name has to be compared to see that the case
  // changed.
  HANDLE find = FindFirstFileW(u"C:\\target\\new*", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(std::u16string(found.cFileName), u"New Name.TXT");
  EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(Value(found.ftCreationTime), kCreated);

  // A directory moves with the records of what it holds.
  ASSERT_TRUE(MoveFileW(u"C:\\target", u"C:\\renamed"));
  // Asked for in lower case although the file is now stored as New Name.TXT.
  EXPECT_EQ(GetFileAttributesW(u"C:\\renamed\\new name.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(MoveFileW(u"C:\\nothing.txt", u"C:\\something.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// What is remembered about a name has to go with its deletion. Otherwise the new file would come
// up hidden.
TEST(FileNames, ANewFileOfADeletedNameHasNoOldRecord) {
  WriteText(u"C:\\reborn.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\reborn.txt", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(DeleteFileW(u"C:\\reborn.txt"));
  WriteText(u"C:\\reborn.txt", "y");
  EXPECT_EQ(GetFileAttributesW(u"C:\\reborn.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

// Gives the source a known write time and attributes, copies it, and then tries copies that must
// be refused.
TEST(FileNames, CopyTakesContentsAttributesAndLastWriteTime) {
  const char16_t* source = u"C:\\source.txt";
  WriteText(source, "copied bytes");
  HANDLE file = Open(source, GENERIC_WRITE, 0, OPEN_EXISTING);
  FILETIME written = Time(kWritten);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  // Set last, because a read-only file could no longer be opened for writing to set its time.
  ASSERT_TRUE(SetFileAttributesW(source, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

  ASSERT_TRUE(CopyFileW(source, u"C:\\copy.txt", TRUE));
  EXPECT_EQ(ReadText(u"C:\\copy.txt"), "copied bytes");
  // The copy is a new file, so it has the archive bit too.
  EXPECT_EQ(GetFileAttributesW(u"C:\\copy.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY |
                               FILE_ATTRIBUTE_ARCHIVE));
  file = Open(u"C:\\copy.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  FILETIME w{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &w));
  CloseHandle(file);
  EXPECT_EQ(Value(w), kWritten);

  SetLastError(0);
  // TRUE asks the copy to fail when the target exists, which is reported before the target's
  // read-only attribute matters.
  EXPECT_FALSE(CopyFileW(source, u"C:\\copy.txt", TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  SetLastError(0);
  EXPECT_FALSE(CopyFileW(source, u"C:\\copy.txt", FALSE));  // the copy is read-only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetLastError(0);
  EXPECT_FALSE(CopyFileW(u"C:\\absent.txt", u"C:\\copy2.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A failed copy leaves no empty target behind.
  EXPECT_FALSE(Exists(u"C:\\copy2.txt"));
}

// The rows build on each other: the second finds the directory made by the first, and the third
// makes one inside it.
TEST(Directories, CreateAndRemove) {
  struct Case {
    const char16_t* path;
    bool creates;
    DWORD error;
  } cases[] = {
      {u"C:\\made", true, ERROR_SUCCESS},
      {u"C:\\made", false, ERROR_ALREADY_EXISTS},
      {u"c:\\MADE\\inner\\", true, ERROR_SUCCESS},
      {u"C:\\absent\\inner", false, ERROR_PATH_NOT_FOUND},
      {u"C:\\plain.txt", false, ERROR_ALREADY_EXISTS},
  };
  WriteText(u"C:\\plain.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    SetLastError(0);
    EXPECT_EQ(CreateDirectoryW(c.path, nullptr) != FALSE, c.creates);
    // The error is checked for refused rows alone; nothing is asserted about the last error after
    // a success.
    if (!c.creates) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  SetLastError(0);
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\made"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  SetLastError(0);
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\plain.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  // The inner directory has to go first, since one that is not empty is refused.
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\made\\inner"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\made"));
  SetLastError(0);
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\made"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A directory can be opened for its times, but it has no data to read. The time set through the
// handle is then found by a search.
TEST(Directories, ADirectoryHandleCarriesItsTimes) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\dated", nullptr));
  // FILE_FLAG_BACKUP_SEMANTICS is what allows a directory to be opened at all.
  HANDLE directory = Open(u"C:\\dated", FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(directory, INVALID_HANDLE_VALUE);
  FILETIME created = Time(kCreated);
  ASSERT_TRUE(SetFileTime(directory, &created, nullptr, nullptr));
  char byte;
  DWORD done;
  EXPECT_FALSE(ReadFile(directory, &byte, 1, &done, nullptr));
  CloseHandle(directory);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(u"C:\\dated", &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  EXPECT_EQ(Value(found.ftCreationTime), kCreated);
  EXPECT_EQ(found.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// Lengths leave out the null on success; a buffer that is too small gets the size with the null
// instead, so 19 characters need 20.
TEST(SystemPaths, WindowsSystemAndShortPaths) {
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\WINDOWS\\system32");
  EXPECT_EQ(GetSystemDirectoryW(buffer, 19), 20u);  // no room for the null: the size needed

  // With short names off the short form is the path as given; the file must exist.
  WriteText(u"C:\\WINDOWS\\Long File Name.txt", "x");
  // The case is returned as given and not as stored: 11 characters up to the last backslash and 18
  // for the name make 29.
  EXPECT_EQ(GetShortPathNameW(u"c:\\windows\\LONG file name.TXT", buffer, MAX_PATH), 29u);
  EXPECT_EQ(std::u16string(buffer), u"c:\\windows\\LONG file name.TXT");
  // The path has 25 characters, so 26 are needed with the null.
  EXPECT_EQ(GetShortPathNameW(u"C:\\Documents and Settings", buffer, 5), 26u);
  WCHAR inPlace[MAX_PATH] = u"C:\\Program Files";
  // Source and target may be the same buffer.
  EXPECT_EQ(GetShortPathNameW(inPlace, inPlace, MAX_PATH), 16u);
  EXPECT_EQ(std::u16string(inPlace), u"C:\\Program Files");
  SetLastError(0);
  // A name in the short style is not matched to the long one, so it counts as a missing file.
  EXPECT_EQ(GetShortPathNameW(u"C:\\Progra~1", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
