// The fonts added to the process while it runs: TrueType files, and font resource files that
// name one (the platform's own small format, written by CreateScalableFontResource), each with
// a count of its additions, their faces following the registered ones.
//
// A font resource file: the eight bytes "SCALEFNT", a u32 of flags (bit 0: hidden), a u32 count
// of UTF-16 units and that many units of the TrueType file's Windows path, all little-endian.
#include <windows.h>
#include <winddi.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <platform/engine-fonts.h>
#include <platform/root.h>
#include <platform/text.h>

#include "engine/font-private.h"

namespace platform::engine {
namespace {

constexpr char kResourceSignature[8] = {'S', 'C', 'A', 'L', 'E', 'F', 'N', 'T'};
constexpr DWORD kResourceHidden = 0x1;
constexpr size_t kResourceHead = sizeof kResourceSignature + 8;

struct AddedFont {
  std::u16string key;           // the added file's Windows path, upper-cased
  std::u16string trueTypeFile;  // the font's own file
  ULONG additions = 0;
  std::vector<FontFace> faces;
};

struct AddedFonts {
  std::mutex lock;
  std::string root;
  std::vector<AddedFont> fonts;
};

AddedFonts& Added() {
  static AddedFonts* added = new AddedFonts;  // used by exit-time code
  return *added;
}

std::atomic<ULONG> generation{1};

std::u16string KeyOf(const std::u16string& file) {
  MappedPath mapped = MapWindowsPath(FullFontPath(file));
  std::u16string key = mapped.error == ERROR_SUCCESS ? mapped.windowsPath : FullFontPath(file);
  for (char16_t& c : key) c = UpcaseChar(c);
  return key;
}

// The TrueType file and hidden flag a font resource's bytes name; false when they are no font
// resource.
bool ParseResource(const std::vector<BYTE>& bytes, std::u16string* trueTypeFile, bool* hidden) {
  if (bytes.size() < kResourceHead || memcmp(bytes.data(), kResourceSignature, 8) != 0)
    return false;
  DWORD flags, units;
  memcpy(&flags, bytes.data() + 8, 4);
  memcpy(&units, bytes.data() + 12, 4);
  if (units == 0 || units > MAX_PATH || bytes.size() - kResourceHead < size_t(units) * 2)
    return false;
  trueTypeFile->resize(units);
  memcpy(trueTypeFile->data(), bytes.data() + kResourceHead, size_t(units) * 2);
  *hidden = (flags & kResourceHidden) != 0;
  return true;
}

// The faces of a TrueType file as the engine describes them; empty with the last error set.
std::vector<FontFace> FacesOfFile(const std::u16string& file, bool hidden) {
  std::vector<FontFace> faces;
  std::shared_ptr<const FontFile> opened = OpenFontFile(file);
  if (!opened) return faces;
  for (ULONG index = 0; index < opened->faces; ++index) {
    FT_Face face = ThreadFace(opened, index);
    if (!face) continue;
    FontFace entry;
    entry.file = opened->windowsPath;
    entry.index = index;
    entry.metrics = BuildFaceMetrics(face);
    IFIMETRICS* metrics = MetricsIn(entry.metrics);
    if (!metrics) continue;
    if (hidden) metrics->flInfo |= FM_INFO_DO_NOT_ENUMERATE;
    faces.push_back(std::move(entry));
  }
  if (faces.empty()) SetLastError(ERROR_BAD_FORMAT);
  return faces;
}

void ForgetOtherRoots(AddedFonts& added) {
  if (added.root != RootDirectory()) {
    added.fonts.clear();
    added.root = RootDirectory();
  }
}

}  // namespace

int AddFontFile(const std::u16string& file) {
  if (file.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string key = KeyOf(file);
  AddedFonts& added = Added();
  {
    std::lock_guard<std::mutex> guard(added.lock);
    ForgetOtherRoots(added);
    for (AddedFont& font : added.fonts) {
      if (font.key != key) continue;
      ++font.additions;
      return static_cast<int>(font.faces.size());
    }
  }
  std::vector<BYTE> bytes;
  if (!ReadFontFileBytes(file, &bytes)) return 0;
  AddedFont font;
  font.key = key;
  bool hidden = false;
  if (!ParseResource(bytes, &font.trueTypeFile, &hidden)) font.trueTypeFile = FullFontPath(file);
  font.faces = FacesOfFile(font.trueTypeFile, hidden);
  if (font.faces.empty()) return 0;
  font.additions = 1;
  int count = static_cast<int>(font.faces.size());
  std::lock_guard<std::mutex> guard(added.lock);
  added.fonts.push_back(std::move(font));
  ++generation;
  return count;
}

bool RemoveFontFile(const std::u16string& file) {
  std::u16string key = KeyOf(file);
  AddedFonts& added = Added();
  std::u16string forget;
  {
    std::lock_guard<std::mutex> guard(added.lock);
    ForgetOtherRoots(added);
    auto found = added.fonts.begin();
    while (found != added.fonts.end() && found->key != key) ++found;
    if (found == added.fonts.end()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    if (--found->additions == 0) {
      forget = found->trueTypeFile;
      added.fonts.erase(found);
      ++generation;
    }
  }
  // The file may be deleted and its name used again: it is read anew when added again.
  if (!forget.empty()) ForgetFontFile(forget);
  return true;
}

bool WriteFontResourceFile(const std::u16string& resource, const std::u16string& trueTypeFile,
                           bool hidden) {
  if (resource.empty() || trueTypeFile.empty() || trueTypeFile.size() > MAX_PATH) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<BYTE> font;
  if (!ReadFontFileBytes(trueTypeFile, &font)) return false;
  if (!FontFileOfImage(font.data(), font.size())) {
    SetLastError(ERROR_BAD_FORMAT);
    return false;
  }
  std::u16string named = FullFontPath(trueTypeFile);
  std::vector<BYTE> bytes(kResourceHead + named.size() * 2);
  DWORD flags = hidden ? kResourceHidden : 0, units = static_cast<DWORD>(named.size());
  memcpy(bytes.data(), kResourceSignature, 8);
  memcpy(bytes.data() + 8, &flags, 4);
  memcpy(bytes.data() + 12, &units, 4);
  memcpy(bytes.data() + kResourceHead, named.data(), named.size() * 2);
  HANDLE out = CreateFileW(reinterpret_cast<LPCWSTR>(resource.c_str()), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;  // ERROR_FILE_EXISTS for an existing file
  DWORD written = 0;
  bool done = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
  DWORD error = GetLastError();
  CloseHandle(out);
  if (!done) {
    DeleteFileW(reinterpret_cast<LPCWSTR>(resource.c_str()));
    SetLastError(error);
  }
  return done;
}

std::vector<FontFace> AddedFontFaces() {
  AddedFonts& added = Added();
  std::lock_guard<std::mutex> guard(added.lock);
  ForgetOtherRoots(added);
  std::vector<FontFace> faces;
  for (const AddedFont& font : added.fonts)
    faces.insert(faces.end(), font.faces.begin(), font.faces.end());
  return faces;
}

ULONG FontFacesGeneration() { return generation.load(); }

void NoteFontFacesChanged() { ++generation; }

}  // namespace platform::engine
