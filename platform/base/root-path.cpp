// Windows paths on the platform root: normalisation, the current directory, and the mapping of a
// path onto the host's files with case-insensitive component lookup.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>

#include "base/base-internal.h"

namespace platform {
namespace {

// The longest component a file system takes.
constexpr size_t kMaxComponentLength = 255;

// The two printer-driver directories the spooler names are one directory on disk.
constexpr char16_t kDriverDirectoryAlias[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";

// A process starts in the directory that the root's settings name.
std::mutex currentDirectoryLock;
std::u16string& CurrentDirectory() {
  static std::u16string* current = [] {
    // A process started by CreateProcessW gets its parent's choice; others the root's setting.
    const char* inherited = getenv("VELMAR_CURRENT_DIRECTORY");
    std::u16string initial = inherited && *inherited ? Utf8ToUtf16(inherited)
                                                     : GetRootSetting("CurrentDirectory");
    unsetenv("VELMAR_CURRENT_DIRECTORY");
    if (initial.size() < 3 || initial[1] != u':') initial = u"C:\\";
    return new std::u16string(initial);
  }();
  return *current;
}

std::u16string GetCurrentDirectoryCopy() {
  std::lock_guard<std::mutex> guard(currentDirectoryLock);
  return CurrentDirectory();
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Splits the part after a drive's root into components, folding "." and "..".
void FoldComponents(std::u16string_view rest, std::vector<std::u16string>& components) {
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string component(rest.substr(start, end - start));
    start = end + 1;
    if (component == u"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    // Trailing dots and spaces are not part of a name; a component of only dots is ".".
    while (!component.empty() && (component.back() == u'.' || component.back() == u' '))
      component.pop_back();
    if (!component.empty()) components.push_back(std::move(component));
  }
}

bool IsValidFileNameChar(char16_t c) {
  if (c < 32) return false;
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
      return false;
    default:
      return true;
  }
}

// A name as case-insensitive lookups compare it: each character in upper case.
std::u16string UpcaseName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& c : upper) c = UpcaseChar(c);
  return upper;
}

// The names of a directory by their upper case, each with the lowest host name of that case
// (strcmp), so that the choice among several is stable. False when it cannot be read.
using DirectoryNames = std::map<std::u16string, std::string, std::less<>>;
bool ListDirectory(const std::string& directory, DirectoryNames* names) {
  DIR* listing = opendir(directory.c_str());
  if (!listing) return false;
  while (dirent* entry = readdir(listing)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    auto [at, made] = names->try_emplace(UpcaseName(Utf8ToUtf16(entry->d_name)), entry->d_name);
    if (!made && strcmp(entry->d_name, at->second.c_str()) < 0) at->second = entry->d_name;
  }
  closedir(listing);
  return true;
}

// The names of the last few directories listed, each kept while its directory stays as it was,
// so that looking up a name that is not there (a module searched for in several directories, a
// file about to be made) reads the directory once rather than at every look. Every name made,
// removed or renamed in a directory moves its change time, which the file system takes from the
// coarse clock: only a directory whose change time was two seconds past when it was listed is
// kept, so that a change in the same tick of that clock as the listing cannot leave the time as
// it was.
class KeptListings {
 public:
  // The host name in `directory` whose upper case is `upper`; false when none is there or the
  // directory cannot be read.
  bool Find(const std::string& directory, std::u16string_view upper, std::string* found) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    struct stat info;
    bool known = stat(directory.c_str(), &info) == 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      for (Listing& kept : kept_)
        if (known && kept.directory == directory && IsAsListed(kept, info)) {
          kept.lastUse = ++uses_;
          return Lookup(kept.names, upper, found);
        }
    }
    DirectoryNames names;
    if (!ListDirectory(directory, &names)) return false;
    bool matched = Lookup(names, upper, found);
    if (known && info.st_ctim.tv_sec + kSettledSeconds < now.tv_sec &&
        names.size() <= kLargestKept) {
      std::lock_guard<std::mutex> guard(lock_);
      Listing* slot = &kept_[0];
      for (Listing& kept : kept_) {
        if (kept.directory == directory) {
          slot = &kept;
          break;
        }
        if (kept.lastUse < slot->lastUse) slot = &kept;
      }
      slot->directory = directory;
      slot->device = info.st_dev;
      slot->inode = info.st_ino;
      slot->changed = info.st_ctim;
      slot->modified = info.st_mtim;
      slot->names = std::move(names);
      slot->lastUse = ++uses_;
    }
    return matched;
  }

 private:
  static constexpr time_t kSettledSeconds = 2;
  // Larger directories are listed at each look rather than held.
  static constexpr size_t kLargestKept = 4096;

  struct Listing {
    std::string directory;
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    timespec modified{};
    DirectoryNames names;
    uint64_t lastUse = 0;
  };

  static bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
  static bool IsAsListed(const Listing& kept, const struct stat& info) {
    return kept.device == info.st_dev && kept.inode == info.st_ino &&
           Same(kept.changed, info.st_ctim) && Same(kept.modified, info.st_mtim);
  }
  static bool Lookup(const DirectoryNames& names, std::u16string_view upper, std::string* found) {
    auto at = names.find(upper);
    if (at == names.end()) return false;
    *found = at->second;
    return true;
  }

  std::mutex lock_;
  Listing kept_[8];
  uint64_t uses_ = 0;
};

KeptListings& Listings() {
  static auto* listings = new KeptListings;  // never destroyed: paths are mapped at exit
  return *listings;
}

// Finds `name` in host directory `directory` case-insensitively; the exact name wins, and among
// several case-insensitive matches the lowest host name, so the choice is stable. `exactMissing`
// tells that the caller looked for the exact name already.
bool FindComponent(const std::string& directory, const std::u16string& name, std::string* found,
                   bool exactMissing = false) {
  std::string exact = Utf16ToUtf8(name);
  struct stat info;
  if (!exactMissing && lstat((directory + "/" + exact).c_str(), &info) == 0) {
    *found = exact;
    return true;
  }
  return Listings().Find(directory, UpcaseName(name), found);
}

}  // namespace

bool NormalizeWindowsPath(std::u16string_view path, std::u16string* full, DWORD* error) {
  if (path.empty()) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  std::u16string given(path);
  for (char16_t& c : given)
    if (c == u'/') c = u'\\';
  std::u16string_view view = given;
  bool trailingSeparator = view.back() == u'\\';

  // Win32 and NT namespace prefixes name the same files.
  if (StartsWithNoCase(view, u"\\\\?\\") || StartsWithNoCase(view, u"\\??\\"))
    view.remove_prefix(4);

  char16_t drive;
  std::u16string_view rest;
  std::vector<std::u16string> components;
  if (StartsWithNoCase(view, u"\\SystemRoot") && (view.size() == 11 || view[11] == u'\\')) {
    drive = u'C';
    FoldComponents(u"WINDOWS", components);
    rest = view.substr(11);
  } else if (view.size() >= 2 && view[0] == u'\\' && view[1] == u'\\') {
    *error = ERROR_BAD_NETPATH;  // network paths are not served
    return false;
  } else if (view.size() >= 2 && IsDriveLetter(view[0]) && view[1] == u':') {
    drive = static_cast<char16_t>(UpcaseChar(view[0]));
    rest = view.substr(2);
    if (rest.empty() || rest[0] != u'\\') {
      // Drive-relative: against the current directory when it is on that drive.
      std::u16string current = GetCurrentDirectoryCopy();
      if (UpcaseChar(current[0]) == drive)
        FoldComponents(std::u16string_view(current).substr(2), components);
    }
  } else {
    std::u16string current = GetCurrentDirectoryCopy();
    drive = UpcaseChar(current[0]);
    if (view[0] != u'\\') FoldComponents(std::u16string_view(current).substr(2), components);
    rest = view;
  }
  FoldComponents(rest, components);

  std::u16string result;
  result += drive;
  result += u":";
  for (const std::u16string& component : components) {
    result += u'\\';
    result += component;
  }
  if (components.empty() || trailingSeparator) result += u'\\';
  *full = std::move(result);
  *error = ERROR_SUCCESS;
  return true;
}

MappedPath MapWindowsPath(std::u16string_view path) {
  MappedPath mapped;
  if (!NormalizeWindowsPath(path, &mapped.windowsPath, &mapped.error)) return mapped;
  const std::u16string& full = mapped.windowsPath;
  bool longForm = StartsWithNoCase(path, u"\\\\?\\");
  if (!longForm && full.size() >= MAX_PATH) {
    mapped.error = ERROR_FILENAME_EXCED_RANGE;
    return mapped;
  }

  std::u16string onDisk = full;
  size_t aliasLength = std::char_traits<char16_t>::length(kDriverDirectoryAlias);
  if (StartsWithNoCase(onDisk, kDriverDirectoryAlias) &&
      (onDisk.size() == aliasLength || onDisk[aliasLength] == u'\\'))
    onDisk[aliasLength - 1] = u'3';

  std::string root = RootDirectory();
  if (root.empty()) {
    mapped.error = ERROR_PATH_NOT_FOUND;
    return mapped;
  }
  std::string host = root + "/drive_" + static_cast<char>(onDisk[0] - u'A' + 'a');

  std::vector<std::u16string> components;
  FoldComponents(std::u16string_view(onDisk).substr(3), components);
  std::string exact = host;
  for (const std::u16string& component : components) {
    if (component.size() > kMaxComponentLength) {
      mapped.error = ERROR_FILENAME_EXCED_RANGE;
      return mapped;
    }
    for (char16_t c : component) {
      if (!IsValidFileNameChar(c)) {
        mapped.error = ERROR_INVALID_NAME;
        return mapped;
      }
    }
    exact.append("/").append(Utf16ToUtf8(component));
  }
  // Where every name is spelt as on disk, the exact path is the one the walk below would find
  // (an exact name wins over its case-insensitive matches): one look instead of one a name. So is
  // the exact path of a missing file in a directory spelt as on disk, whose name no other case
  // matches.
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) {
    mapped.hostPath = std::move(exact);
    return mapped;
  }
  size_t parentEnd = exact.find_last_of('/');
  if (!components.empty() && parentEnd > host.size() &&
      stat(exact.substr(0, parentEnd).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::string name;
    if (FindComponent(exact.substr(0, parentEnd), components.back(), &name, true))
      exact.replace(parentEnd + 1, std::string::npos, name);
    mapped.hostPath = std::move(exact);
    return mapped;
  }

  if (stat(host.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    mapped.error = ERROR_PATH_NOT_FOUND;
    return mapped;
  }
  bool existing = true;
  for (const std::u16string& component : components) {
    std::string name;
    if (existing && FindComponent(host, component, &name)) {
      host += "/" + name;
    } else {
      existing = false;  // below a missing component, names are taken as given
      host.append("/").append(Utf16ToUtf8(component));
    }
  }
  mapped.hostPath = std::move(host);
  return mapped;
}

std::u16string WindowsPathFromHostPath(const std::string& hostPath) {
  std::string root = RootDirectory();
  std::string prefix = root + "/drive_";
  if (root.empty() || hostPath.compare(0, prefix.size(), prefix) != 0) return {};
  if (hostPath.size() < prefix.size() + 1) return {};
  char letter = hostPath[prefix.size()];
  if (letter < 'a' || letter > 'z') return {};
  std::string rest = hostPath.substr(prefix.size() + 1);
  if (!rest.empty() && rest[0] != '/') return {};
  std::u16string result;
  result += static_cast<char16_t>(letter - 'a' + 'A');
  result += u":";
  std::u16string tail = Utf8ToUtf16(rest);
  for (char16_t& c : tail)
    if (c == u'/') c = u'\\';
  if (tail.empty()) tail.push_back(u'\\');
  return result + tail;
}

}  // namespace platform

using platform::GetCurrentDirectoryCopy;

extern "C" DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  std::u16string current = GetCurrentDirectoryCopy();
  DWORD length = static_cast<DWORD>(current.size());
  if (!lpBuffer || nBufferLength < length + 1) return length + 1;
  memcpy(lpBuffer, current.c_str(), (length + 1) * sizeof(WCHAR));
  return length;
}

extern "C" BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::MappedPath mapped = platform::MapWindowsPath(lpPathName);
  if (mapped.error != ERROR_SUCCESS) {
    SetLastError(mapped.error);
    return FALSE;
  }
  struct stat info;
  if (stat(mapped.hostPath.c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  std::u16string directory = mapped.windowsPath;
  if (directory.size() > 3 && directory.back() == u'\\') directory.pop_back();
  std::lock_guard<std::mutex> guard(platform::currentDirectoryLock);
  platform::CurrentDirectory() = directory;
  return TRUE;
}

extern "C" DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                                         LPWSTR* lpFilePart) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string full;
  DWORD error;
  if (!platform::NormalizeWindowsPath(lpFileName, &full, &error)) {
    SetLastError(error);
    return 0;
  }
  DWORD length = static_cast<DWORD>(full.size());
  if (!lpBuffer || nBufferLength < length + 1) return length + 1;
  memcpy(lpBuffer, full.c_str(), (length + 1) * sizeof(WCHAR));
  if (lpFilePart) {
    size_t lastSeparator = full.rfind(u'\\');
    *lpFilePart = lastSeparator + 1 < full.size() ? lpBuffer + lastSeparator + 1 : nullptr;
  }
  return length;
}
