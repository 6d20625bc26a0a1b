// The font escapes of the document events: the printer's soft-font files and font database, sent
// to the device when a DC is created, and the DC's TrueType font families, listed for a
// recording device at the start of a document so that the journal carries the fonts it uses.
#include <windows.h>
#include <winspool.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "printerui/document-events-private.h"
#include "settings/instance.h"
#include "printerui/printerui.h"
#include "settings/storage.h"
#include "shared/journal-format.h"
#include "shared/private-escapes.h"

namespace {

constexpr char16_t kSoftFontValuePrefix[] = u"_FDB_";
constexpr char16_t kFontDatabaseValue[] = u"FontDataBase";
// The printer-data value holds a file path of at most this many characters.
constexpr DWORD kValuePathChars = MAX_PATH;
// VelmarU's string of blank-separated words; a face holding one is left out of the list.
constexpr UINT kExcludedFacesString = 850;
constexpr int kExcludedFacesChars = 512;
// The family list grows by this many entries.
constexpr SIZE_T kFamilyListStep = 32;

static_assert(sizeof(FontFamilyEntry) == 70);

// "_FDB_" and the cartridge number in at least four digits.
std::u16string SoftFontValueName(LONG cartridge) {
  std::u16string digits = u"";
  for (LONG rest = cartridge; rest > 0 || digits.size() < 4; rest /= 10)
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
  return kSoftFontValuePrefix + digits;
}

struct FamilyList {
  HDC dc;
  HGLOBAL block;
  SIZE_T capacity;
  SIZE_T count;
};

// Appends one style; FALSE when the list cannot grow.
bool AppendFamilyEntry(FamilyList* list, const LOGFONTW& font) {
  if (list->count == list->capacity) {
    SIZE_T capacity = list->capacity + kFamilyListStep;
    HGLOBAL grown = list->block ? GlobalReAlloc(list->block, capacity * sizeof(FontFamilyEntry),
                                                GMEM_MOVEABLE | GMEM_ZEROINIT)
                                : GlobalAlloc(GHND, capacity * sizeof(FontFamilyEntry));
    if (!grown) return false;
    list->block = grown;
    list->capacity = capacity;
  }
  FontFamilyEntry entry{};
  memcpy(entry.szFaceName, font.lfFaceName, sizeof entry.szFaceName);
  entry.szFaceName[31] = 0;
  entry.wWeight = static_cast<WORD>(font.lfWeight);
  entry.bCharSet = font.lfCharSet;
  entry.bPitchAndFamily = font.lfPitchAndFamily;
  entry.bFlags = static_cast<BYTE>((font.lfItalic ? kFontFamilyItalic : 0) |
                                   (font.lfUnderline ? kFontFamilyUnderline : 0) |
                                   (font.lfStrikeOut ? kFontFamilyStrikeOut : 0));
  auto* entries = static_cast<FontFamilyEntry*>(GlobalLock(list->block));
  if (!entries) return false;
  entries[list->count++] = entry;
  GlobalUnlock(list->block);
  return true;
}

int CALLBACK OnFamilyStyle(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM value) {
  return AppendFamilyEntry(reinterpret_cast<FamilyList*>(value), *font) ? 1 : 0;
}

int CALLBACK OnFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM value) {
  auto* list = reinterpret_cast<FamilyList*>(value);
  if (!(metrics->tmPitchAndFamily & TMPF_TRUETYPE) || IsExcludedFace(font->lfFaceName)) return 1;
  WCHAR face[LF_FACESIZE];
  memcpy(face, font->lfFaceName, sizeof face);
  face[LF_FACESIZE - 1] = 0;
  // A style that cannot be listed ends the whole list.
  return EnumFontFamiliesW(list->dc, face, OnFamilyStyle, value) ? 1 : 0;
}

}  // namespace

int DownloadFontFiles(DriverInstance* instance, HANDLE printer, HDC dc) {
  auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
  if (!info) return 1;
  auto* settings = static_cast<CompleteDevmode*>(GlobalAlloc(GPTR, instance->completeSize));
  if (settings) {
    LoadPrinterSettings(instance, printer, settings, info->pPrinterName, info->pDevMode);
    const PrinterSettings* part = PrinterPartOf(instance, settings);
    // The printer part has two cartridge slots; the walk ends at the first empty one.
    for (LONG cartridge : {part->iCartridge1, part->iCartridge2}) {
      if (cartridge == 0) break;
      if (cartridge > 0)
        SendPrinterValueFile(printer, dc, SoftFontValueName(cartridge).c_str(), ESC_LOAD_SOFT_FONT);
    }
    SendPrinterValueFile(printer, dc, kFontDatabaseValue, ESC_LOAD_FONT_DATABASE);
    GlobalFree(settings);
  }
  FreeGlobalBuffer(info);
  return 1;
}

void SendPrinterValueFile(HANDLE printer, HDC dc, LPCWSTR valueName, ULONG escape) {
  WCHAR path[kValuePathChars + 1] = {};
  DWORD type = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(valueName), &type, reinterpret_cast<BYTE*>(path),
                      kValuePathChars * sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
      type != REG_SZ || needed < sizeof(WCHAR) || needed % sizeof(WCHAR))
    return;
  // The value must be a terminated text.
  DWORD chars = needed / sizeof(WCHAR);
  bool terminated = false;
  for (DWORD i = 0; i < chars && !terminated; ++i) terminated = path[i] == 0;
  if (!terminated) return;

  HANDLE file =
      CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SendDriverEscape(dc, escape, 0, nullptr, 0, nullptr);
    return;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) size = 0;
  if (high || size > static_cast<DWORD>(INT_MAX)) {
    // More than an escape can carry.
    CloseHandle(file);
    return;
  }
  if (size == 0) {
    CloseHandle(file);
    SendDriverEscape(dc, escape, 0, nullptr, 0, nullptr);
    return;
  }
  void* data = GlobalAlloc(GPTR, size);
  DWORD read = 0;
  bool whole = data && ReadFile(file, data, size, &read, nullptr) && read == size;
  CloseHandle(file);
  if (whole) SendDriverEscape(dc, escape, size, data, 0, nullptr);
  if (data) GlobalFree(data);
}

void SendFontFamilyList(HDC dc, DriverInstance* instance) {
  if (!DeviceSupportsEscape(dc, JFESC_RECORDDATA)) return;
  FamilyList list{dc, nullptr, 0, 0};
  EnumFontFamiliesW(dc, nullptr, OnFamily, reinterpret_cast<LPARAM>(&list));
  void* entries = list.block ? GlobalLock(list.block) : nullptr;
  SendDriverEscape(dc, JFESC_RECORDDATA, static_cast<ULONG>(list.count * sizeof(FontFamilyEntry)),
                   entries, 0, nullptr);
  if (list.block) {
    GlobalUnlock(list.block);
    GlobalFree(list.block);
  }
}

BOOL IsExcludedFace(LPCWSTR faceName) {
  WCHAR words[kExcludedFacesChars];
  int length = LoadStringW(DriverModuleHandle(), kExcludedFacesString, words, kExcludedFacesChars);
  if (length <= 0) return FALSE;
  std::u16string_view face = faceName;
  std::u16string_view list(words, static_cast<size_t>(length));
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(u' ', start);
    if (end == std::u16string_view::npos) end = list.size();
    std::u16string_view word = list.substr(start, end - start);
    if (!word.empty() && face.find(word) != std::u16string_view::npos) return TRUE;
    start = end + 1;
  }
  return FALSE;
}
