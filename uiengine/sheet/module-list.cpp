// The module list: the host names the rows (slots 13-17), the UI core finds their files, reads
// their versions or asks their ModuleInfo export for their banner lines.
#include "uiengine/sheet/module-list-internal.h"

#include <windows.h>
#include <winspool.h>
#include <winver.h>

#include <iterator>

#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// Fills a list box or combo box with lines about the driver set's modules. FillModuleLines empties
// the control, asks the host for each row, has the row's file looked up and hands the finished
// text to a LineSink, which splits it into lines, adds them and widens the list box's scrolled
// extent. The normal view joins a description and a version read from the file's resources; the
// diagnostic view loads the module and calls its export, and so is limited to user-mode modules in
// the driver directory.
constexpr WORD kModuleInfoOrdinal = 2000;
// Used both for the list box and for LineSink's measuring, so the two agree. FillModuleLines
// passes the count 2 as a number, which has to follow a change of length here.
constexpr int kListTabStops[] = {100, 200};
constexpr WCHAR kComboSeparator[] = u"    ";
constexpr WCHAR kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Null counts as empty, which lets Append take the result of a failed version query and add
// nothing.
size_t Length(LPCWSTR text) {
  size_t length = 0;
  while (text && text[length]) ++length;
  return length;
}

// Appends `text` to the path of `length` characters; false (path unchanged) when it would not
// fit with its terminator.
bool Append(WCHAR* path, size_t capacity, size_t* length, LPCWSTR text) {
  size_t more = Length(text);
  // The terminator is counted: in 260 characters with 250 used, 9 more fit and 10 do not. A text
  // that does not fit is left out whole rather than cut.
  if (*length + more + 1 > capacity) return false;
  for (size_t i = 0; i < more; ++i) path[*length + i] = text[i];
  *length += more;
  path[*length] = 0;
  return true;
}

// Folds ASCII letters only; other characters must match exactly in the directory comparison.
WCHAR Upper(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }

// Four two-digit hexadecimal bytes: the translation's language, then its code page.
void TranslationKey(const WORD translation[2], WCHAR key[9]) {
  constexpr WCHAR kDigits[] = u"0123456789ABCDEF";
  for (int i = 0; i < 8; ++i) {
    WORD word = translation[i / 4];
    // Takes the word's four hexadecimal digits from the top, by shifts of 12, 8, 4 and 0. The
    // words 0x0409 and 0x04B0 give "040904B0", the form in which version resources name their
    // string tables.
    key[i] = kDigits[(word >> (12 - 4 * (i % 4))) & 0xF];
  }
  key[8] = 0;
}

bool Exists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool IsWindows2000OrLater() {
  DWORD version = GetVersion();
  // A set top bit marks the Windows 95 family, whose version number must not be compared here;
  // otherwise the low byte is the major version.
  return !(version & 0x80000000) && LOBYTE(LOWORD(version)) >= 5;
}

// The printer-driver directory, empty when the spooler does not give it.
size_t DriverDirectory(WCHAR directory[MAX_PATH]) {
  DWORD needed = 0;
  directory[0] = 0;
  // The size is passed in bytes, not characters. On failure the buffer is emptied, so that callers
  // see a length of 0 instead of leftovers.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                  MAX_PATH * sizeof(WCHAR), &needed))
    directory[0] = 0;
  directory[MAX_PATH - 1] = 0;
  return Length(directory);
}

// A growing text of the list's lines.
class LineSink {
 public:
  // A line wider than any before and than the client area (less 4) widens the scrolled extent
  // to its width plus `extentMargin` (0: half the client width).
  LineSink(HWND window, bool isList, int extentMargin)
      : window_(window), isList_(isList), extentMargin_(extentMargin) {
    dc_ = GetDC(window);
    font_ = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (dc_ && font_) old_ = SelectObject(dc_, font_);
    // The list box places its tab stops in quarters of its own font's average character width;
    // the lines are measured at the same places.
    SIZE alphabet{};
    int averageWidth = 0;
    // The 52 letters' width over 26 is twice the average, and adding 1 before halving rounds it. A
    // width of 364 gives (14 + 1) / 2 = 7, and the stops then fall at 702 / 4 = 175 and 1402 / 4 =
    // 350 pixels.
    if (dc_ && GetTextExtentPoint32W(dc_, kAlphabet, 52, &alphabet))
      averageWidth = (alphabet.cx / 26 + 1) / 2;
    for (size_t i = 0; i < std::size(kListTabStops); ++i)
      tabStops_[i] = (kListTabStops[i] * averageWidth + 2) / 4;
    RECT client{};
    GetClientRect(window, &client);
    clientWidth_ = client.right - client.left;
  }
  ~LineSink() {
    if (dc_) {
      // The control's font has to be out of the device context before that is released, so the
      // former one is selected again first.
      if (old_) SelectObject(dc_, old_);
      ReleaseDC(window_, dc_);
    }
  }
  LineSink(const LineSink&) = delete;
  LineSink& operator=(const LineSink&) = delete;

  // Adds each of the text's lines that is not empty.
  void Add(LPCWSTR text) {
    // A run of line ends counts as one break, so "a\r\n\r\nb" adds two lines and no blank one
    // between them.
    while (text && *text) {
      size_t length = 0;
      while (text[length] && text[length] != u'\n' && text[length] != u'\r') ++length;
      if (length) AddLine(text, length);
      text += length;
      while (*text == u'\n' || *text == u'\r') ++text;
    }
  }

 private:
  void AddLine(LPCWSTR text, size_t length) {
    WCHAR line[2 * kVersionTextChars];
    // The buffer holds 512 characters, so a longer line is cut to 511 and its terminator.
    if (length >= 2 * kVersionTextChars) length = 2 * kVersionTextChars - 1;
    for (size_t i = 0; i < length; ++i) line[i] = text[i];
    line[length] = 0;
    if (!isList_) {
      // Index -1 puts the line at the end, even in a sorted combo box. Combo boxes take no part in
      // the width measuring below.
      SendMessageW(window_, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(line));
      return;
    }
    SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    if (!dc_) return;
    DWORD extent = GetTabbedTextExtentW(dc_, line, static_cast<int>(length),
                                        static_cast<int>(std::size(tabStops_)), tabStops_);
    int width = LOWORD(extent);
    // With a client width of 200, a line of 230 sets the extent to 330 by the default margin of
    // half the width, or to 234 with a margin of 4. A later line of 220 changes nothing, so the
    // extent never shrinks.
    if (width > widest_ && width > clientWidth_ - 4) {
      widest_ = width;
      int margin = extentMargin_ ? extentMargin_ : clientWidth_ / 2;
      SendMessageW(window_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width + margin), 0);
    }
  }

  HWND window_;
  bool isList_;
  int extentMargin_;
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int clientWidth_ = 0;
  int tabStops_[std::size(kListTabStops)] = {};  // in pixels
  int widest_ = 0;
};

// A row's description: the module's own string 760 for -1, else the language module's string.
void RowDescription(UISheetState* state, LONG stringId, LPCWSTR path, WCHAR* text, size_t size) {
  text[0] = 0;
  LPCWSTR found = nullptr;
  HMODULE own = nullptr;
  if (stringId == -1) {
    // Mapped as data only: its string can be read without running the module's code.
    if (path && *path) own = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (own) found = LoadUIString(state, own, state->languageModule, kOwnDescriptionTextId, 0);
  } else if (stringId > 0) {
    found = LoadSheetString(state, state->languageModule, static_cast<ULONG_PTR>(stringId), 0);
  }
  size_t length = 0;
  if (found) Append(text, size, &length, found);
  // Freed only after the text has been copied out, since the string may lie in the module's
  // resources.
  if (own) FreeLibrary(own);
}

void LanguageText(UISheetState* state, UINT id, WCHAR* text, size_t size) {
  text[0] = 0;
  size_t length = 0;
  if (LPCWSTR found = LoadSheetString(state, state->languageModule, id, 0))
    Append(text, size, &length, found);
}

// An 8-bit banner text of at most kBannerTextChars characters, widened.
void Widen(const char* banner, WCHAR* text) {
  // `text` needs room for kBannerTextChars + 1 characters, because a full-length banner puts its
  // terminator at index 256. The unsigned cast keeps a byte such as 0xE9 at 0x00E9 instead of
  // extending its sign.
  size_t i = 0;
  for (; banner && banner[i] && i < kBannerTextChars; ++i)
    text[i] = static_cast<unsigned char>(banner[i]);
  text[i] = 0;
}

bool InDriverDirectory(LPCWSTR path) {
  WCHAR directory[MAX_PATH];
  size_t length = DriverDirectory(directory);
  if (!length) return false;
  for (size_t i = 0; i < length; ++i)
    if (Upper(path[i]) != Upper(directory[i])) return false;
  // The backslash keeps out neighbours that merely begin alike: with the directory C:\drv,
  // C:\drv2\a.dll passes the loop but fails here. Files in subdirectories count as inside.
  return path[length] == u'\\';
}

using ModuleInfoEntry = const char* const*(WINAPI*)();

// The banner lines of a module: its description, then entries 0 and 1 of its module record.
void AddBanner(UISheetState* state, LineSink* sink, LONG stringId, LPCWSTR path) {
  // The error mode keeps critical-error message boxes away while the module loads, and is put back
  // at once. This is a real load that runs the module's start-up code, so the caller must have
  // checked the path first.
  UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  HMODULE module = LoadLibraryW(path);
  SetErrorMode(oldMode);
  if (!module) return;
  FARPROC entry = GetProcAddress(module, MAKEINTRESOURCEA(kModuleInfoOrdinal));
  if (!entry) entry = GetProcAddress(module, "ModuleInfo");
  const char* const* record =
      entry ? reinterpret_cast<ModuleInfoEntry>(reinterpret_cast<void (*)()>(entry))() : nullptr;
  if (record) {
    WCHAR text[2 * kVersionTextChars];
    RowDescription(state, stringId, path, text, std::size(text));
    sink->Add(text);
    WCHAR banner[kBannerTextChars + 1];
    // The first null entry ends the banner, so entry 1 is shown only if entry 0 is there.
    for (int i = 0; i < 2 && record[i]; ++i) {
      Widen(record[i], banner);
      sink->Add(banner);
    }
  }
  FreeLibrary(module);
}

}  // namespace

void FindModuleFile(WCHAR path[MAX_PATH], LPCWSTR fileName) {
  path[0] = 0;
  if (!fileName || !*fileName) return;
  WCHAR directory[MAX_PATH];
  size_t directoryLength = DriverDirectory(directory);
  const LPCWSTR kSubdirectories[] = {u"\\3\\", u"\\2\\", u"\\"};
  for (LPCWSTR subdirectory : kSubdirectories) {
    // Without a driver directory the search goes straight to the system directory.
    if (!directoryLength) break;
    if (subdirectory == kSubdirectories[0] && !IsWindows2000OrLater()) continue;
    size_t length = 0;
    path[0] = 0;
    if (Append(path, MAX_PATH, &length, directory) &&
        Append(path, MAX_PATH, &length, subdirectory) &&
        Append(path, MAX_PATH, &length, fileName) && Exists(path))
      return;
  }
  WCHAR system[MAX_PATH];
  UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  size_t length = 0;
  path[0] = 0;
  // GetSystemDirectoryW returns the needed size when the buffer is too small, so a length of
  // MAX_PATH or more means there is no usable path.
  if (systemLength && systemLength < MAX_PATH && Append(path, MAX_PATH, &length, system) &&
      Append(path, MAX_PATH, &length, u"\\") && Append(path, MAX_PATH, &length, fileName) &&
      Exists(path))
    return;
  // Clears a path that was built but not found, since callers take a non-empty path as a file that
  // exists.
  path[0] = 0;
}

void GetProductVersionText(UISheetState* state, LPCWSTR path, WCHAR* text) {
  text[0] = 0;
  DWORD handle = 0;
  DWORD size = path && *path ? GetFileVersionInfoSizeW(path, &handle) : 0;
  void* block = size ? GlobalAlloc(GPTR, size) : nullptr;
  VS_FIXEDFILEINFO* fixed = nullptr;
  WORD* translation = nullptr;
  UINT length = 0;
  // Each step needs the one before it, and a failure in any of them leads to the same "missing"
  // text. The last test asks for at least one language and code page pair, 4 bytes; only the first
  // pair is used.
  if (!block || !GetFileVersionInfoW(path, 0, size, block) ||
      !VerQueryValueW(block, u"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      !VerQueryValueW(block, u"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &length) ||
      length < 2 * sizeof(WORD)) {
    if (block) GlobalFree(block);
    LanguageText(state, kMissingVersionTextId, text, kVersionTextChars);
    return;
  }
  WCHAR key[9];
  TranslationKey(translation, key);
  WCHAR query[64];
  size_t queryLength = 0;
  query[0] = 0;
  Append(query, std::size(query), &queryLength, u"\\StringFileInfo\\");
  Append(query, std::size(query), &queryLength, key);
  Append(query, std::size(query), &queryLength, u"\\");
  // Looks up one named string, as in \StringFileInfo\040904B0\ProductVersion. The result points
  // into `block`, so the block must not be freed until the last text has been appended.
  auto value = [&](LPCWSTR name) -> LPCWSTR {
    WCHAR full[96];
    size_t at = 0;
    full[0] = 0;
    Append(full, std::size(full), &at, query);
    Append(full, std::size(full), &at, name);
    LPWSTR found = nullptr;
    UINT chars = 0;
    return VerQueryValueW(block, full, reinterpret_cast<void**>(&found), &chars) ? found : nullptr;
  };
  size_t at = 0;
  Append(text, kVersionTextChars, &at, value(u"ProductVersion"));
  // The mask tells which flag bits the file defines; a bit outside it says nothing and is dropped.
  DWORD flags = fixed->dwFileFlags & fixed->dwFileFlagsMask;
  if (flags & VS_FF_SPECIALBUILD) {
    if (Append(text, kVersionTextChars, &at, u" "))
      Append(text, kVersionTextChars, &at, value(u"SpecialBuild"));
  }
  if (flags & VS_FF_DEBUG) {
    WCHAR debug[64];
    LanguageText(state, kDebugBuildTextId, debug, std::size(debug));
    if (Append(text, kVersionTextChars, &at, u" ")) Append(text, kVersionTextChars, &at, debug);
  }
  GlobalFree(block);
}

bool DiagnosticViewWanted() {
  // The 0x8000 bit means the key is down; the low bit, the toggle state, is ignored.
  return (GetKeyState(VK_CONTROL) & 0x8000) && (GetKeyState(VK_SHIFT) & 0x8000);
}

void FillModuleList(UISheetState* state, HWND window, bool isList) {
  FillModuleLines(state, window, isList, 0);
}

void FillModuleLines(UISheetState* state, HWND window, bool isList, int extentMargin) {
  if (!state || !window) return;
  SendMessageW(window, isList ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
  if (isList)
    SendMessageW(window, LB_SETTABSTOPS, 2,
                 reinterpret_cast<LPARAM>(const_cast<int*>(kListTabStops)));
  // Read once, so that releasing the keys while the list fills cannot mix the two views.
  bool diagnostic = DiagnosticViewWanted();
  LineSink sink(window, isList, extentMargin);
  LONG count = HostGetModuleListCount(state);
  for (LONG index = 0; index < count; ++index) {
    LONG row = HostGetModuleListRow(state, index);
    if (row < 0) continue;
    WCHAR path[MAX_PATH];
    FindModuleFile(path, HostGetModuleFileName(state, row));
    LONG stringId = HostGetModuleStringId(state, row);
    if (diagnostic) {
      // Only the driver set's own user-mode modules are loaded, by their full path.
      if (path[0] && !HostIsKernelModeModule(state, row) && InDriverDirectory(path))
        AddBanner(state, &sink, stringId, path);
      continue;
    }
    WCHAR line[2 * kVersionTextChars + 8];
    // A row whose file is not found still gets a line in the normal view, whereas the diagnostic
    // view leaves it out.
    if (!path[0]) {
      LanguageText(state, kMissingVersionTextId, line, std::size(line));
    } else {
      RowDescription(state, stringId, path, line, kVersionTextChars);
      size_t at = Length(line);
      WCHAR version[kVersionTextChars];
      GetProductVersionText(state, path, version);
      // The list box lines its versions up at a tab stop; a combo box is given no stops, so four
      // spaces stand between the parts. At most 255 + 4 + 255 characters come together, which fits
      // the 520 of `line`.
      Append(line, std::size(line), &at, isList ? u"\t" : kComboSeparator);
      Append(line, std::size(line), &at, version);
    }
    sink.Add(line);
  }
}
