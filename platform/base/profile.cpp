// The profile services: keys and sections of profile (INI) files, and of the system profile
// win.ini. A file named without a directory lives in the Windows directory. A write holds the
// root's profile lock while it reads and rewrites the file, and puts a complete new file in its
// place, so that concurrent writers lose nothing and a reader never sees half a file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>

#include <platform/fault-injection.h>

#include "base/base-internal.h"
#include "base/file-private.h"
#include "base/profile-private.h"

namespace platform {
namespace {

constexpr char16_t kSystemProfile[] = u"win.ini";
constexpr char kProfileLockName[] = "profile.lock";

std::u16string ProfilePath(LPCWSTR fileName) {
  std::u16string_view name = fileName ? std::u16string_view(fileName) : kSystemProfile;
  if (name.find_first_of(u"\\/:") != std::u16string_view::npos) return std::u16string(name);
  std::u16string path = kWindowsDirectory;
  path += u'\\';
  path += name;
  return path;
}

struct ProfileFile {
  std::string hostPath;
  bool exists = false;
  std::string bytes;
};

bool ReadWholeFile(const std::string& hostPath, std::string* bytes, int* error) {
  int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    *error = errno;
    return false;
  }
  // Sized once from the file's size; a file that grows meanwhile is read on to its end.
  struct stat info;
  size_t size = fstat(descriptor, &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
  bytes->resize(size + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes->size()) bytes->resize(2 * bytes->size());
    ssize_t got = read(descriptor, bytes->data() + done, bytes->size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = errno;
      close(descriptor);
      return false;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes->resize(done);
  close(descriptor);
  return true;
}

// Reads a profile file's bytes; a missing file reads as an empty one. False with the last error
// set when the name does not map or the file cannot be read.
bool ReadProfile(LPCWSTR fileName, ProfileFile* file) {
  MappedPath mapped = MapWindowsPath(ProfilePath(fileName));
  if (mapped.error != ERROR_SUCCESS) {
    SetLastError(mapped.error);
    return false;
  }
  file->hostPath = std::move(mapped.hostPath);
  int error = 0;
  if (ReadWholeFile(file->hostPath, &file->bytes, &error)) {
    file->exists = true;
    return true;
  }
  file->bytes.clear();
  if (error == ENOENT) return true;
  SetLastError(LookupError(file->hostPath, error));
  return false;
}

// The text of the last few profile files this process read, by host path, with the bytes it was
// decoded from and the ANSI code page it was decoded in. A read that finds the file's bytes and
// the code page as they were shares that text instead of decoding the file again: callers read
// one file a key at a time (the watermark list an entry each, the hand-off file a field each).
// Comparing the bytes, not the file's times, keeps a file rewritten in place within one tick of
// the clock from reading as it was before.
class KeptProfiles {
 public:
  std::shared_ptr<const ProfileText> Find(const std::string& hostPath, const std::string& bytes,
                                          UINT codePage) {
    std::lock_guard<std::mutex> guard(lock_);
    for (Kept& kept : kept_) {
      if (!kept.text || kept.hostPath != hostPath) continue;
      if (kept.bytes != bytes || kept.codePage != codePage) return nullptr;
      kept.lastUse = ++uses_;
      return kept.text;
    }
    return nullptr;
  }

  void Keep(const std::string& hostPath, std::string bytes, UINT codePage,
            std::shared_ptr<const ProfileText> text) {
    if (bytes.size() > kLargestKept) return;
    std::lock_guard<std::mutex> guard(lock_);
    Kept* slot = &kept_[0];
    for (Kept& kept : kept_) {
      if (kept.hostPath == hostPath) {
        slot = &kept;
        break;
      }
      if (kept.lastUse < slot->lastUse) slot = &kept;
    }
    slot->hostPath = hostPath;
    slot->bytes = std::move(bytes);
    slot->codePage = codePage;
    slot->text = std::move(text);
    slot->lastUse = ++uses_;
  }

  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    for (Kept& kept : kept_) kept = Kept{};
  }

 private:
  // Larger files are decoded at each read rather than held.
  static constexpr size_t kLargestKept = 256 * 1024;
  struct Kept {
    std::string hostPath;
    std::string bytes;
    UINT codePage = 0;
    std::shared_ptr<const ProfileText> text;
    uint64_t lastUse = 0;
  };
  std::mutex lock_;
  Kept kept_[4];
  uint64_t uses_ = 0;
};

KeptProfiles& KeptTexts() {
  static auto* kept = new KeptProfiles;  // never destroyed: profiles may be read at exit
  return *kept;
}

// A profile file's text for reading, shared with other reads of the same bytes; a missing file
// or one that cannot be read has none. `readable` tells whether the file could be read.
std::shared_ptr<const ProfileText> ReadProfileText(LPCWSTR fileName, bool* readable) {
  ProfileFile file;
  *readable = ReadProfile(fileName, &file);
  if (!file.exists) {
    static auto* empty = new std::shared_ptr<const ProfileText>(std::make_shared<ProfileText>());
    return *empty;
  }
  // The code page matters to a file without the UTF-16 byte-order mark only.
  bool unicode = file.bytes.size() >= 2 && static_cast<unsigned char>(file.bytes[0]) == 0xFF &&
                 static_cast<unsigned char>(file.bytes[1]) == 0xFE;
  UINT codePage = unicode ? 0 : GetACP();
  KeptProfiles& kept = KeptTexts();
  if (auto text = kept.Find(file.hostPath, file.bytes, codePage)) return text;
  auto text = std::make_shared<ProfileText>();
  DecodeProfile(file.bytes, text.get());
  kept.Keep(file.hostPath, std::move(file.bytes), codePage, text);
  return text;
}

// The root's lock for profile writes, shared by every process on the root.
class ProfileWriteLock {
 public:
  ProfileWriteLock() {
    std::string root = RootDirectory();
    if (root.empty()) return;
    descriptor_ = open((root + "/" + kProfileLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) return;
    int locked;
    while ((locked = flock(descriptor_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~ProfileWriteLock() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  ProfileWriteLock(const ProfileWriteLock&) = delete;
  ProfileWriteLock& operator=(const ProfileWriteLock&) = delete;
  bool Held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

bool WriteAll(int descriptor, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Puts the new text in the file's place: written to a temporary file beside the root's database
// (on the root's file system, out of sight of the Windows paths), then renamed over the file.
bool ReplaceProfileFile(const ProfileFile& file, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  std::string temporary = RootDirectory() + "/profile-" + std::to_string(getpid()) + "-" +
                          std::to_string(counter.fetch_add(1)) + ".tmp";
  int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  struct stat original;
  if (file.exists && stat(file.hostPath.c_str(), &original) == 0)
    fchmod(descriptor, original.st_mode & 07777);
  bool written = WriteAll(descriptor, bytes) && fdatasync(descriptor) == 0;
  int writeError = errno;
  close(descriptor);
  if (!written || rename(temporary.c_str(), file.hostPath.c_str()) != 0) {
    int error = written ? errno : writeError;
    unlink(temporary.c_str());
    SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                     : ErrorFromErrno(error));
    return false;
  }
  return true;
}

// Reads, edits and rewrites a profile file under the root's profile lock. `edit` returns whether
// it changed the text; an edit that changes nothing writes nothing.
bool EditProfile(LPCWSTR fileName, const std::function<bool(ProfileText&)>& edit) {
  ProfileWriteLock lock;
  if (!lock.Held()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  ProfileFile file;
  if (!ReadProfile(fileName, &file)) return false;
  ProfileText text;
  DecodeProfile(file.bytes, &text);
  if (!edit(text)) return true;
  if (file.exists) {
    FileInformation info;
    DWORD error;
    if (QueryFileInformation(file.hostPath, &info, &error) &&
        (info.attributes & FILE_ATTRIBUTE_READONLY)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  if (!ReplaceProfileFile(file, EncodeProfile(text))) return false;
  if (!file.exists) RecordNewFile(file.hostPath, FILE_ATTRIBUTE_ARCHIVE, CurrentFileTime());
  return true;
}

std::optional<std::u16string_view> LookupValue(const ProfileText& text, std::u16string_view section,
                                               std::u16string_view key) {
  std::optional<ProfileSection> found = FindProfileSection(text, TrimProfileText(section));
  if (!found) return std::nullopt;
  std::optional<size_t> entry = FindProfileEntry(text, *found, TrimProfileText(key));
  if (!entry) return std::nullopt;
  return UnquoteProfileValue(ParseProfileLine(text.lines[*entry]).value);
}

// Copies one string, cut to the buffer: the number of characters copied.
DWORD CopyString(std::u16string_view text, LPWSTR buffer, DWORD size) {
  if (size == 0) return 0;
  DWORD length = text.size() < size ? static_cast<DWORD>(text.size()) : size - 1;
  std::copy(text.begin(), text.begin() + length, buffer);
  buffer[length] = 0;
  return length;
}

// Copies strings each ending in a null, with a second null after the last. When they do not fit,
// the last one that does is cut, followed by two nulls, and the result is size - 2.
DWORD CopyList(const std::vector<std::u16string_view>& items, LPWSTR buffer, DWORD size) {
  if (size == 0) return 0;
  std::u16string joined;
  for (std::u16string_view item : items) {
    joined += item;
    joined += u'\0';
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  if (joined.size() + 1 <= size) {
    memcpy(buffer, joined.data(), joined.size() * sizeof(WCHAR));
    buffer[joined.size()] = 0;
    if (joined.empty()) buffer[1] = 0;
    return static_cast<DWORD>(joined.size());
  }
  memcpy(buffer, joined.data(), (size - 2) * sizeof(WCHAR));
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

// Names and values that would change the file's structure when written (a line break, a ']' in
// a section name, a '=' in a key, a key read back as a comment or a header) are refused, since
// they could not be read back as written.
bool HasLineBreak(std::u16string_view text) {
  return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

bool IsWritableSectionName(std::u16string_view name) {
  return !HasLineBreak(name) && name.find(u']') == std::u16string_view::npos;
}

bool IsWritableKey(std::u16string_view key) {
  return !HasLineBreak(key) && key.find(u'=') == std::u16string_view::npos &&
         (key.empty() || (key.front() != u'[' && key.front() != u';'));
}

// Parses an integer value: decimal or "0x" hexadecimal digits up to the first other character.
// A negative value reads as 0.
UINT ParseProfileInteger(std::u16string_view text) {
  if (!text.empty() && text.front() == u'-') return 0;
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  UINT base = 10;
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  UINT value = 0;
  for (char16_t c : text) {
    UINT digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      break;
    value = value * base + digit;
  }
  return value;
}

}  // namespace
}  // namespace platform

extern "C" DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                 LPCWSTR lpDefault, LPWSTR lpReturnedString,
                                                 DWORD nSize, LPCWSTR lpFileName) {
  using namespace platform;
  if (!lpReturnedString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool readable;
  std::shared_ptr<const ProfileText> text = ReadProfileText(lpFileName, &readable);
  if (!lpAppName) return CopyList(ProfileSectionNames(*text), lpReturnedString, nSize);
  if (!lpKeyName) {
    std::optional<ProfileSection> section = FindProfileSection(*text, TrimProfileText(lpAppName));
    if (!section) SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyList(section ? ProfileKeyNames(*text, *section) : std::vector<std::u16string_view>(),
                    lpReturnedString, nSize);
  }
  std::optional<std::u16string_view> value = LookupValue(*text, lpAppName, lpKeyName);
  if (value) {
    SetLastError(ERROR_SUCCESS);
    return CopyString(*value, lpReturnedString, nSize);
  }
  // The default, without trailing blanks.
  std::u16string_view fallback = lpDefault ? std::u16string_view(lpDefault) : std::u16string_view();
  while (!fallback.empty() && (fallback.back() == u' ' || fallback.back() == u'\t'))
    fallback.remove_suffix(1);
  if (readable) SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyString(fallback, lpReturnedString, nSize);
}

extern "C" UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                             LPCWSTR lpFileName) {
  using namespace platform;
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  bool readable;
  std::shared_ptr<const ProfileText> text = ReadProfileText(lpFileName, &readable);
  std::optional<std::u16string_view> value = LookupValue(*text, lpAppName, lpKeyName);
  if (!value || value->empty()) return static_cast<UINT>(nDefault);
  return ParseProfileInteger(*value);
}

extern "C" BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName,
                                                  LPCWSTR lpString, LPCWSTR lpFileName) {
  using namespace platform;
  if (!lpAppName) {
    // All null asks to flush the cache of profile files: the texts this process keeps.
    if (lpKeyName || lpString) return FailWithError(ERROR_INVALID_PARAMETER);
    KeptTexts().Clear();
    return TRUE;
  }
  std::u16string_view section = TrimProfileText(lpAppName);
  std::u16string_view key = lpKeyName ? TrimProfileText(lpKeyName) : std::u16string_view();
  if (!IsWritableSectionName(section) || (lpKeyName && !IsWritableKey(key)) ||
      (lpString && HasLineBreak(lpString)))
    return FailWithError(ERROR_INVALID_PARAMETER);
  if (InjectedFault(FaultSite::ProfileWrite)) return FailWithError(ERROR_DISK_FULL);
  return EditProfile(lpFileName, [&](ProfileText& text) {
    if (!lpKeyName) return DeleteProfileSection(text, section);
    if (!lpString) return DeleteProfileKey(text, section, key);
    return SetProfileValue(text, section, key, lpString);
  });
}

extern "C" DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString,
                                                  DWORD nSize, LPCWSTR lpFileName) {
  using namespace platform;
  if (!lpAppName || !lpReturnedString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool readable;
  std::shared_ptr<const ProfileText> text = ReadProfileText(lpFileName, &readable);
  std::optional<ProfileSection> section = FindProfileSection(*text, TrimProfileText(lpAppName));
  return CopyList(section ? ProfileEntryLines(*text, *section) : std::vector<std::u16string_view>(),
                  lpReturnedString, nSize);
}

extern "C" BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString,
                                                   LPCWSTR lpFileName) {
  using namespace platform;
  if (!lpAppName) return FailWithError(ERROR_INVALID_PARAMETER);
  std::u16string_view section = TrimProfileText(lpAppName);
  if (!IsWritableSectionName(section)) return FailWithError(ERROR_INVALID_PARAMETER);
  // The lines come as strings each ending in a null, with a second null after the last.
  std::vector<std::u16string> lines;
  for (LPCWSTR line = lpString; line && *line; line += lines.back().size() + 1) {
    lines.emplace_back(line);
    if (HasLineBreak(lines.back()) ||
        ParseProfileLine(lines.back()).kind == ProfileLineKind::Section)
      return FailWithError(ERROR_INVALID_PARAMETER);
  }
  if (InjectedFault(FaultSite::ProfileWrite)) return FailWithError(ERROR_DISK_FULL);
  return EditProfile(lpFileName, [&](ProfileText& text) {
    if (!lpString) return DeleteProfileSection(text, section);
    return ReplaceProfileSection(text, section, lines);
  });
}

extern "C" DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                          LPWSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                  nullptr);
}

extern "C" UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, nullptr);
}

extern "C" BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
  return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, nullptr);
}
