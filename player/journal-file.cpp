// The journal file wrappers, with positions relative to the journal's base offset, the player's
// temporary files, and the deletion of the journal and of the spooler's shadow file of its job.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "player/player-private.h"

namespace player {

namespace {

constexpr DWORD kShadowSignature = 0x4966;
constexpr size_t kShadowMinimumSize = 108;
constexpr size_t kShadowOutputOffset = 28;

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
  return text;
}

// Appends `part` to `text` when the whole fits in MAX_PATH characters.
bool AppendBounded(std::u16string* text, std::u16string_view part) {
  if (text->size() + part.size() >= MAX_PATH) return false;
  *text += part;
  return true;
}

// The bytes read ahead of a journal opened for reading: its records are read a few bytes at a
// time, and each read of the file would be a call of the system. The reads take what they ask
// from here and move the handle's file pointer past it as a read of the file would, so that a
// look at the pointer or a seek finds it where the records left it. Nothing writes the journal
// while it is open for reading (it is shared for reading only).
struct ReadAhead {
  std::mutex lock;
  HANDLE file = INVALID_HANDLE_VALUE;  // the handle read ahead of; none when invalid
  DWORD start = 0;                     // the file offset of bytes[0]
  std::vector<BYTE> bytes;
};

ReadAhead& Ahead() {
  static ReadAhead* ahead = new ReadAhead;  // used by exit-time code
  return *ahead;
}

constexpr DWORD kReadAheadBytes = 64 * 1024;

void ForgetReadAhead(HANDLE file) {
  ReadAhead& ahead = Ahead();
  std::lock_guard<std::mutex> guard(ahead.lock);
  if (file != INVALID_HANDLE_VALUE && ahead.file != file) return;
  ahead.file = INVALID_HANDLE_VALUE;
  ahead.bytes.clear();
}

// A read of the journal read ahead of; false when `file` is none, the read too large or the
// pointer unknown, for the file to be read directly.
bool ReadAheadOf(HANDLE file, void* buffer, DWORD count, bool* read) {
  ReadAhead& ahead = Ahead();
  std::lock_guard<std::mutex> guard(ahead.lock);
  if (file == INVALID_HANDLE_VALUE || file != ahead.file || count > kReadAheadBytes) return false;
  // The pointer moves past the read at once; where the read starts follows from where it lands.
  SetLastError(ERROR_SUCCESS);
  DWORD past = SetFilePointer(file, LONG(count), nullptr, FILE_CURRENT);
  if (past == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return false;
  DWORD at = past - count;
  if (at >= ahead.start && at - ahead.start <= ahead.bytes.size() &&
      ahead.bytes.size() - (at - ahead.start) >= count) {
    if (count) memcpy(buffer, ahead.bytes.data() + (at - ahead.start), count);
    *read = true;
    return true;
  }
  // What is kept does not hold the read: the next bytes from where it starts are read.
  SetFilePointer(file, LONG(at), nullptr, FILE_BEGIN);
  ahead.bytes.resize(kReadAheadBytes);
  DWORD done = 0;
  if (!ReadFile(file, ahead.bytes.data(), kReadAheadBytes, &done, nullptr)) {
    ahead.bytes.clear();
    SetFilePointer(file, LONG(at), nullptr, FILE_BEGIN);
    *read = false;
    return true;
  }
  ahead.bytes.resize(done);
  ahead.start = at;
  // A read past the end gives what there is, as the file's read would.
  DWORD given = std::min(count, done);
  if (given) memcpy(buffer, ahead.bytes.data(), given);
  SetFilePointer(file, LONG(at + given), nullptr, FILE_BEGIN);
  *read = given == count;
  return true;
}

}  // namespace

HANDLE OpenJournalFile(PlayerContext* context, const char16_t* path, bool writable) {
  HANDLE file = writable ? CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                       FILE_FLAG_RANDOM_ACCESS, nullptr)
                         : CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    context->error = kPlayFailed;
    return file;
  }
  if (!writable) {
    ReadAhead& ahead = Ahead();
    std::lock_guard<std::mutex> guard(ahead.lock);
    ahead.file = file;
    ahead.bytes.clear();
  }
  return file;
}

bool ReadJournal(HANDLE file, void* buffer, DWORD count) {
  bool read = false;
  if (ReadAheadOf(file, buffer, count, &read)) return read;
  DWORD done = 0;
  return ReadFile(file, buffer, count, &done, nullptr) && done == count;
}

bool WriteJournalFile(HANDLE file, const void* buffer, DWORD count) {
  DWORD done = 0;
  return WriteFile(file, buffer, count, &done, nullptr) && done == count;
}

bool SeekJournal(HANDLE file, const PlayerContext* context, LONG distance, DWORD method) {
  if (context && method == FILE_BEGIN) distance += context->baseOffset;
  SetLastError(ERROR_SUCCESS);
  DWORD position = SetFilePointer(file, distance, nullptr, method);
  return !(position == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS);
}

LONG TellJournal(HANDLE file, const PlayerContext* context) {
  DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
  if (position == INVALID_SET_FILE_POINTER) return -1;
  return LONG(position) - (context ? context->baseOffset : 0);
}

bool DeleteFileIfPresent(const char16_t* path) {
  if (!path || !*path) return true;
  if (DeleteFileW(path)) return true;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void CloseFileHandle(HANDLE file) {
  if (file && file != INVALID_HANDLE_VALUE) {
    ForgetReadAhead(file);
    CloseHandle(file);
  }
}

bool MakeTempFileName(const char* prefix, std::string* path) {
  char folder[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(MAX_PATH, folder);
  if (length == 0 || length > MAX_PATH) return false;
  char name[MAX_PATH + 1] = {};
  if (!GetTempFileNameA(folder, prefix, 0, name)) return false;
  *path = name;
  return true;
}

bool ReadWholeFile(const char16_t* path, std::string* bytes) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool read = size != INVALID_FILE_SIZE && size > 0;
  if (read) {
    bytes->assign(size, '\0');
    read = ReadJournal(file, bytes->data(), size);
  }
  CloseHandle(file);
  return read;
}

bool IsHandOffJournalPath(const char16_t* path) {
  if (!path) return false;
  std::u16string full(path);
  size_t slash = full.find_last_of(u"\\/");
  if (slash == std::u16string::npos) return false;
  std::u16string folder = Lower(full.substr(0, slash + 1));
  std::u16string name = Lower(full.substr(slash + 1));
  char16_t temp[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH, temp);
  if (length == 0 || length > MAX_PATH) return false;
  std::u16string tempFolder = Lower(temp);
  if (!tempFolder.empty() && tempFolder.back() != u'\\') tempFolder += u'\\';
  for (char16_t& c : folder)
    if (c == u'/') c = u'\\';
  return folder == tempFolder && name.size() > 7 && name.compare(0, 3, u"krl") == 0 &&
         name.compare(name.size() - 4, 4, u".tmp") == 0 &&
         name.find_first_of(u"\\/:") == std::u16string::npos;
}

void DeleteShadowFile(PlayerContext* context, const char16_t* journalPath) {
  if (!journalPath || !*journalPath) return;
  char16_t windows[MAX_PATH + 1] = {};
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return;
  std::u16string folder = windows;
  if (!AppendBounded(&folder, u"\\system32\\spool\\PRINTERS\\")) return;
  std::u16string pattern = folder;
  if (!AppendBounded(&pattern, u"*.SHD")) return;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::u16string_view wanted(journalPath);
  do {
    std::u16string name = folder;
    if (!AppendBounded(&name, found.cFileName)) break;
    std::string bytes;
    if (!ReadWholeFile(name.c_str(), &bytes) || bytes.size() < kShadowMinimumSize) continue;
    DWORD signature = 0, offset = 0;
    memcpy(&signature, bytes.data(), 4);
    memcpy(&offset, bytes.data() + kShadowOutputOffset, 4);
    if (signature != kShadowSignature || offset >= bytes.size() || offset % 2) continue;
    // The output file's name and its terminator lie inside the file.
    std::u16string output;
    bool terminated = false;
    for (size_t at = offset; at + 1 < bytes.size(); at += 2) {
      char16_t c = char16_t(BYTE(bytes[at]) | BYTE(bytes[at + 1]) << 8);
      if (c == 0) {
        terminated = true;
        break;
      }
      output += c;
    }
    if (terminated && output == wanted) {
      DeleteFileW(name.c_str());
      break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace player
