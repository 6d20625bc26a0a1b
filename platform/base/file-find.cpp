// Finding files: FindFirstFileW, FindNextFileW and FindClose. The last component of the name is
// a pattern matched case-insensitively the platform's way: '*' matches any run of characters,
// '?' one character or none before a dot or the end, a '*' before a dot stops at the name's last
// dot, and a dot before a wildcard or at the end also matches the end of a name without one, so
// "*.*" matches every name and "*." the names without a dot. Short names are off, so only the
// long names are matched. The listing is taken when the search starts, in name order.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <platform/handle-table.h>

#include "base/base-internal.h"
#include "base/file-private.h"

namespace platform {
namespace {

enum class PatternPart : uint8_t {
  Character,     // one character, compared without case
  AnyRun,        // '*'
  RunToLastDot,  // '*' before a dot: any run that does not pass the name's last dot
  OneOrNone,     // '?': one character, or none at a dot or the end
  DotOrEnd,      // '.' before a wildcard or at the end: a dot, or the end of the name
};

struct PatternToken {
  PatternPart part;
  char16_t character;  // upper case, for PatternPart::Character
};

std::vector<PatternToken> CompilePattern(std::u16string_view pattern) {
  std::vector<PatternToken> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    if (c == u'*')
      tokens.push_back({next == u'.' ? PatternPart::RunToLastDot : PatternPart::AnyRun, 0});
    else if (c == u'?')
      tokens.push_back({PatternPart::OneOrNone, 0});
    else if (c == u'.' && (next == 0 || next == u'*' || next == u'?'))
      tokens.push_back({PatternPart::DotOrEnd, 0});
    else
      tokens.push_back({PatternPart::Character, UpcaseChar(c)});
  }
  return tokens;
}

// Whether the whole name matches. matches[p][n]: tokens from p on match the name from n on.
bool MatchesPattern(const std::vector<PatternToken>& tokens, std::u16string_view name) {
  const size_t tokenCount = tokens.size();
  const size_t length = name.size();
  size_t lastDot = name.rfind(u'.');
  std::vector<char> matches((tokenCount + 1) * (length + 1), 0);
  auto at = [&](size_t p, size_t n) -> char& { return matches[p * (length + 1) + n]; };
  at(tokenCount, length) = 1;
  for (size_t p = tokenCount; p-- > 0;) {
    // The end of the run of '?' this token belongs to.
    size_t runEnd = p;
    while (runEnd < tokenCount && tokens[runEnd].part == PatternPart::OneOrNone) ++runEnd;
    for (size_t n = length + 1; n-- > 0;) {
      bool atEnd = n == length;
      char16_t c = atEnd ? 0 : name[n];
      bool result = false;
      switch (tokens[p].part) {
        case PatternPart::Character:
          result = !atEnd && UpcaseChar(c) == tokens[p].character && at(p + 1, n + 1);
          break;
        case PatternPart::AnyRun:
          result = at(p + 1, n) || (!atEnd && at(p, n + 1));
          break;
        case PatternPart::RunToLastDot:
          result = at(p + 1, n) || (!atEnd && n != lastDot && at(p, n + 1));
          break;
        case PatternPart::OneOrNone:
          result = (atEnd || c == u'.') ? at(runEnd, n) : at(p + 1, n + 1);
          break;
        case PatternPart::DotOrEnd:
          result = atEnd ? at(p + 1, n) : (c == u'.' && at(p + 1, n + 1));
          break;
      }
      at(p, n) = result;
    }
  }
  return at(0, 0) != 0;
}

bool IsPatternCharacterAllowed(char16_t c) {
  return c >= 32 && c != u'<' && c != u'>' && c != u'"' && c != u'|' && c != u':' && c != u'/' &&
         c != u'\\';
}

struct FoundEntry {
  std::u16string name;
  std::string hostPath;
};

class FindObject : public HandleObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries)
      : HandleObject(HandleKind::FindFile), entries(std::move(entries)) {}

  std::mutex lock;
  const std::vector<FoundEntry> entries;
  size_t next = 0;
};

// Fills the record for the next entry that still exists; false when none is left.
bool FillNext(FindObject& find, WIN32_FIND_DATAW* data) {
  std::lock_guard<std::mutex> guard(find.lock);
  while (find.next < find.entries.size()) {
    const FoundEntry& entry = find.entries[find.next++];
    FileInformation info;
    DWORD error;
    if (!QueryFileInformation(entry.hostPath, &info, &error)) continue;  // gone meanwhile
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = info.attributes;
    data->ftCreationTime = MakeFileTime(info.creationTime);
    data->ftLastAccessTime = MakeFileTime(info.lastAccessTime);
    data->ftLastWriteTime = MakeFileTime(info.lastWriteTime);
    data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info.size);
    memcpy(data->cFileName, entry.name.c_str(),
           std::min<size_t>(entry.name.size(), MAX_PATH - 1) * sizeof(WCHAR));
    return true;
  }
  return false;
}

// Whether a host name can be a Windows file name: what a file service could not open is not
// listed either.
bool IsListableName(const std::string& hostName, const std::u16string& name) {
  if (name.empty() || name.size() >= MAX_PATH || Utf16ToUtf8(name) != hostName) return false;
  for (char16_t c : name)
    if (!IsPatternCharacterAllowed(c) || c == u'*' || c == u'?') return false;
  return true;
}

HANDLE FailFind(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace platform

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  using namespace platform;
  if (!lpFileName || !lpFindFileData) return FailFind(ERROR_INVALID_PARAMETER);
  std::u16string_view given(lpFileName);
  size_t separator = given.find_last_of(u"\\/");
  std::u16string directory;
  std::u16string_view pattern;
  if (separator != std::u16string_view::npos) {
    directory = given.substr(0, separator + 1);
    pattern = given.substr(separator + 1);
  } else if (given.size() >= 2 && given[1] == u':') {
    directory = given.substr(0, 2);  // drive-relative: the current directory of that drive
    pattern = given.substr(2);
  } else {
    directory = u".";
    pattern = given;
  }
  if (pattern.empty()) return FailFind(ERROR_FILE_NOT_FOUND);
  for (char16_t c : pattern)
    if (!IsPatternCharacterAllowed(c)) return FailFind(ERROR_INVALID_NAME);

  MappedPath mapped = MapWindowsPath(directory);
  if (mapped.error != ERROR_SUCCESS) return FailFind(mapped.error);
  DIR* listing = opendir(mapped.hostPath.c_str());
  if (!listing) return FailFind(ERROR_PATH_NOT_FOUND);
  std::vector<PatternToken> tokens = CompilePattern(pattern);
  std::vector<FoundEntry> entries;
  while (dirent* entry = readdir(listing)) {
    std::string hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::u16string name = Utf8ToUtf16(hostName);
    if (IsListableName(hostName, name) && MatchesPattern(tokens, name))
      entries.push_back({std::move(name), mapped.hostPath + "/" + hostName});
  }
  closedir(listing);
  std::sort(entries.begin(), entries.end(), [](const FoundEntry& a, const FoundEntry& b) {
    return CompareNoCase(a.name, b.name) < 0;
  });
  // A directory other than a drive's root lists itself and its parent first.
  bool driveRoot = mapped.windowsPath.size() <= 3;
  if (!driveRoot) {
    std::string parent = mapped.hostPath.substr(0, mapped.hostPath.rfind('/'));
    std::vector<FoundEntry> dots;
    if (MatchesPattern(tokens, u".")) dots.push_back({u".", mapped.hostPath});
    if (MatchesPattern(tokens, u"..")) dots.push_back({u"..", parent});
    entries.insert(entries.begin(), dots.begin(), dots.end());
  }

  auto find = std::make_shared<FindObject>(std::move(entries));
  if (!FillNext(*find, lpFindFileData)) return FailFind(ERROR_FILE_NOT_FOUND);
  DWORD value = InsertHandle(find);
  if (value == 0) return FailFind(ERROR_NO_SYSTEM_RESOURCES);
  SetLastError(ERROR_SUCCESS);
  return HandleFromValue(value);
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  using namespace platform;
  auto find = LookupHandleAs<FindObject>(hFindFile, HandleKind::FindFile);
  if (!find) return FailWithError(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return FailWithError(ERROR_INVALID_PARAMETER);
  if (!FillNext(*find, lpFindFileData)) return FailWithError(ERROR_NO_MORE_FILES);
  return TRUE;
}

extern "C" BOOL WINAPI FindClose(HANDLE hFindFile) {
  using namespace platform;
  if (!RemoveHandle(HandleValue(hFindFile), HandleKind::FindFile))
    return FailWithError(ERROR_INVALID_HANDLE);
  return TRUE;
}
