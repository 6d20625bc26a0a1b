// The file dialogs' reading of names and filters: a filter's pairs, the checks of a typed name,
// the default extension, and the path a name stands for in a folder.
#include <windows.h>

#include <platform/text.h>

#include "comdlg/comdlg-private.h"

namespace platform::comdlg {
namespace {

// The names of the devices, which no component of a file's path may take (with or without an
// extension).
constexpr const char16_t* kDeviceNames[] = {
    u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
    u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
    u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9",
};

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Tests the form of the path, not whether the drive exists: "c:" and "C:\x" pass, "1:\x" and "C"
// do not.
bool HasDrive(std::u16string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':';
}

// The component's name without its extension and trailing spaces, as the device check sees it.
std::u16string_view DeviceStem(std::u16string_view component) {
  // Cut at the first dot, not the last, so "nul.tar.gz" gives "nul"; with no dot, find answers
  // npos and the whole component is kept. "con .txt" first gives "con " and then loses its space.
  std::u16string_view stem = component.substr(0, component.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  return stem;
}

}  // namespace

// Walks the texts by their lengths: for "Text\0*.txt\0\0" the description takes 4 + 1 characters,
// the patterns 5 + 1, and the walk then stands on the closing terminator and stops. A null filter
// gives no entries.
std::vector<FilterEntry> ParseFilter(LPCWSTR filter) {
  std::vector<FilterEntry> entries;
  if (!filter) return entries;
  const char16_t* at = filter;
  while (*at) {
    FilterEntry entry;
    entry.description = at;
    at += entry.description.size() + 1;
    std::u16string_view patterns(at);
    entry.patterns = SplitPatterns(patterns);
    entries.push_back(std::move(entry));
    // Here `at` already stands on the terminator that closes the list; stepping on would read past
    // the caller's text.
    if (patterns.empty()) break;  // the description was the list's last text
    at += patterns.size() + 1;
  }
  return entries;
}

std::vector<std::u16string> SplitPatterns(std::u16string_view patterns) {
  std::vector<std::u16string> split;
  size_t start = 0;
  // `<=` lets the last piece through even when it is empty; `start` then becomes size + 1 and ends
  // the loop. "*.c; *.h" has size 8 and gives "*.c" (0 to 3) and "*.h" (4 to 8, its space
  // trimmed).
  while (start <= patterns.size()) {
    size_t end = patterns.find(u';', start);
    if (end == std::u16string_view::npos) end = patterns.size();
    std::u16string_view pattern = patterns.substr(start, end - start);
    while (!pattern.empty() && pattern.front() == u' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == u' ') pattern.remove_suffix(1);
    if (!pattern.empty()) split.emplace_back(pattern);
    start = end + 1;
  }
  return split;
}

bool HasWildcard(std::u16string_view name) {
  return name.find_first_of(u"*?") != std::u16string_view::npos;
}

// Characters are checked over the whole name before the components are, so a name with both
// problems is reported as Invalid. `device` may be null when the caller does not need the device's
// name.
NameProblem CheckName(std::u16string_view name, bool wildcards, std::u16string* device) {
  // A network path leaves the machine's drives.
  if (name.size() >= 2 && (name[0] == u'\\' || name[0] == u'/') &&
      (name[1] == u'\\' || name[1] == u'/'))
    return NameProblem::Invalid;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|') return NameProblem::Invalid;
    if ((c == u'*' || c == u'?') && !wildcards) return NameProblem::Invalid;
    if (c == u':' && !(i == 1 && IsDriveLetter(name[0]))) return NameProblem::Invalid;
  }
  // Skips the drive, or "C:con" would be compared as a single component and miss the device.
  size_t start = HasDrive(name) ? 2 : 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = name.size();
    std::u16string_view stem = DeviceStem(name.substr(start, end - start));
    for (const char16_t* deviceName : kDeviceNames) {
      if (EqualNoCase(stem, deviceName)) {
        // The table's spelling is handed back, so a typed "docs\nul.txt" is reported as "NUL".
        if (device) *device = deviceName;
        return NameProblem::Device;
      }
    }
    start = end + 1;
  }
  return NameProblem::None;
}

std::u16string AddDefaultExtension(std::u16string name, LPCWSTR defaultExtension) {
  if (!defaultExtension || !*defaultExtension) return name;
  size_t slash = name.find_last_of(u"\\/");
  size_t fileStart = slash == std::u16string::npos ? 0 : slash + 1;
  // The search starts at the last component, so a dot in a folder's name does not count:
  // "C:\v1.2\note" still gets its extension. A path ending in a separator has no name to extend
  // and stays as it is.
  if (name.find(u'.', fileStart) == std::u16string::npos && fileStart < name.size())
    name += u'.' + std::u16string(defaultExtension);
  return name;
}

// Splits at backslashes alone, which suits paths from ResolveInFolder. "C:\a.txt" gives file 3 and
// extension 5; in "C:\dir.d\file" the dot at 6 lies before the file at 9, so the extension is the
// length, 13.
PathOffsets OffsetsOf(std::u16string_view path) {
  PathOffsets offsets;
  size_t slash = path.find_last_of(u'\\');
  size_t file = slash == std::u16string_view::npos ? 0 : slash + 1;
  offsets.file = static_cast<WORD>(file);
  size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string_view::npos || dot < file)
    offsets.extension = static_cast<WORD>(path.size());
  else if (dot + 1 == path.size())
    offsets.extension = 0;
  else
    offsets.extension = static_cast<WORD>(dot + 1);
  return offsets;
}

std::u16string ResolveInFolder(std::u16string_view folder, std::u16string_view name) {
  std::u16string joined(name);
  for (char16_t& c : joined)
    if (c == u'/') c = u'\\';
  if (HasDrive(joined)) {
    // "C:name" is inside the drive's top folder: the dialog keeps no folder per drive.
    if (joined.size() == 2 || joined[2] != u'\\') joined.insert(2, u"\\");
  } else if (!joined.empty() && joined[0] == u'\\') {
    // The folder's first two characters are its drive: "\temp" typed in "D:\work" becomes
    // "D:\temp".
    joined = std::u16string(folder.substr(0, 2)) + joined;
  } else {
    std::u16string base(folder);
    if (!base.empty() && base.back() != u'\\') base += u'\\';
    joined = base + joined;
  }
  char16_t full[MAX_PATH] = {};
  DWORD length = GetFullPathNameW(joined.c_str(), MAX_PATH, full, nullptr);
  // On success the length leaves out the terminator; when the buffer is too small it is the size
  // needed, so a value of MAX_PATH or more means `full` was not filled.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::u16string(full, length);
}

std::u16string FolderOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string_view::npos) return std::u16string(path);
  // A backslash at index 2 or before belongs to the root and is kept, since "C:" without it would
  // not name the top folder. "C:\a.txt" gives "C:\", "C:\dir\a.txt" gives "C:\dir".
  if (slash <= 2) return std::u16string(path.substr(0, slash + 1));
  return std::u16string(path.substr(0, slash));
}

}  // namespace platform::comdlg
