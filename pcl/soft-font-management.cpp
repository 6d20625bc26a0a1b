// Font management: the engine's font-management call (extended text metrics of a device font,
// the font-file build of an outside font installer and the new download of an installed font),
// the escapes that load font files and the font database into the device-font table, the loaded
// fonts' move to a reset device, and the settings of a font-download job.
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"

namespace {

// The font installer's font-management codes (GETEXTENDEDTEXTMETRICS, 256, is the platform's).
enum FontManagementCode : ULONG {
  FMESC_BUILD_FONT_FILE = 515,
  FMESC_GET_FONT_FILE = 516,
  FMESC_SEND_INSTALLED_FONT = 517,
};
constexpr ULONG kUnsupportedCode = ULONG(-1);

// The font download record's sequence that sends an installed font again.
constexpr LONG kSendInstalledFontSequence = 6;

// The IDs installed fonts take: from 4096 up to 20480, then round again.
constexpr ULONG kInstalledIdFirst = 4096;
constexpr ULONG kInstalledIdLast = 20480;
constexpr ULONG kInstalledIdHashMask = 0x3FFF;

// Typefaces of font-file builds: 2730 up to 4094.
constexpr ULONG kBuildTypefaceBase = 2730;
constexpr ULONG kBuildTypefaceSpan = 1365;

// szFontName: 80 bytes of text in the system code page.
constexpr ULONG kSoftFontNameBytes = 80;
constexpr char kNameReplacement = '_';

// The graphics-mode map's value of vector graphics.
constexpr LONG kVectorGraphicsMode = 2;

ULONG Refuse() {
  EngSetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

bool IsDeviceFontObject(const FONTOBJ* font) { return font && (font->flFontType & FO_TYPE_DEVICE); }

// The device-font entry a font object names; null for an engine font or an unknown face.
DeviceFontEntry* EntryOfFontObject(PclPdev* device, const FONTOBJ* font) {
  if (!IsDeviceFontObject(font)) return nullptr;
  DeviceFontEntry* entry = DeviceFontOfFace(device, font->iFace);
  return entry && entry->font ? entry : nullptr;
}

bool SameName(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

bool ReadInputWord(ULONG inSize, const void* in, ULONG* value) {
  if (!in || inSize < sizeof *value) return false;
  memcpy(value, in, sizeof *value);
  return true;
}

// Code 256: the 52 bytes of the font's extended text metrics.
ULONG GetExtendedTextMetrics(PclPdev* device, FONTOBJ* font, ULONG outSize, void* out) {
  DeviceFontEntry* entry = EntryOfFontObject(device, font);
  if (!entry) return 0;
  if (!out || outSize < sizeof entry->font->extendedTextMetrics) return Refuse();
  memcpy(out, entry->font->extendedTextMetrics, sizeof entry->font->extendedTextMetrics);
  return 1;
}

// Code 517: the installed font sent again through the font download record's sequence 6.
ULONG SendInstalledFont(PclPdev* device, FONTOBJ* font, ULONG inSize, const void* in) {
  ULONG destination = 0;
  if (!ReadInputWord(inSize, in, &destination)) return 0;
  DeviceFontEntry* entry = EntryOfFontObject(device, font);
  if (!entry || !(entry->flags & kDeviceFontInstalled)) return 0;
  if (DeviceFontMetrics(entry)->jWinCharSet == SYMBOL_CHARSET) {
    // A symbol font is found by its name among all entries, else the first entry stands for it.
    const WCHAR* name = FaceNameOf(DeviceFontMetrics(entry));
    DeviceFontEntry* named = nullptr;
    for (ULONG face = 1; face <= DeviceFontCount(device) && !named; ++face) {
      DeviceFontEntry* candidate = DeviceFontOfFace(device, face);
      if (candidate->font && SameName(FaceNameOf(DeviceFontMetrics(candidate)), name))
        named = candidate;
    }
    entry = named ? named : DeviceFontOfFace(device, 1);
    // Only an installed font has a soft-font ID to send.
    if (!entry->font || !(entry->flags & kDeviceFontInstalled)) return 0;
  }
  CorePdev& pdev = device->pdev;
  *pdlGetSoftFontDest(pdev.pInstance, pdev.pSettings) = LONG(destination);
  *pdlGetSoftFontId(pdev.pInstance, pdev.pSettings) = entry->font->softFontId;
  StoreSoftFontName(device, FaceNameOf(DeviceFontMetrics(entry)));
  if (const CommandSequence* sequence =
          GetFontCommandSequence(pdev.pInstance, kSendInstalledFontSequence))
    RunCommandSequence(device, sequence);
  return 1;
}

// Code 516: the built record copied out; its size, or 0.
ULONG GetFontFile(PclPdev* device, ULONG outSize, void* out) {
  const FontFileBuild* build = device->softFonts.build;
  if (!build || outSize < build->size) return 0;
  memcpy(out, build->bytes, build->size);
  return build->size;
}

// Code 515: the selected TrueType font downloaded whole and described as a font file.
ULONG BuildFontFileCode(PclPdev* device, FONTOBJ* font, ULONG inSize, const void* in, ULONG outSize,
                        void* out) {
  if (outSize < sizeof(DWORD)) return Refuse();
  ULONG destination = 0;
  if (!ReadInputWord(inSize, in, &destination)) return 0;
  FreeFontFileBuild(device);
  FontFileBuild* build = BuildFontFile(device, font, destination);
  if (!build) return 0;
  device->softFonts.build = build;
  DWORD size = build->size;
  memcpy(out, &size, sizeof size);
  return 1;
}

// ----- Font lists

struct ListWalk {
  PclPdev* device;
  const BYTE* list;
  ULONG listSize;
  BOOL database;
  ULONG counted;  // the walk's fonts, while counting
  ULONG added;
  ULONG capacity;
};

// A record whose own size word runs past the list cannot be kept as a copy of that size.
bool RecordInsideList(const ListWalk& walk, const DeviceFontResource* font) {
  ULONG offset = ULONG(reinterpret_cast<const BYTE*>(font) - walk.list);
  DWORD ownSize;
  memcpy(&ownSize, font, sizeof ownSize);
  return RangeInside(walk.listSize, offset, ownSize);
}

BOOL CountListFont(const DeviceFontResource* font, ULONG, void* context) {
  auto* walk = static_cast<ListWalk*>(context);
  if (RecordInsideList(*walk, font)) ++walk->counted;
  return TRUE;
}

// Adds a checked copy of a font record after the device's entries, in room made before; FALSE
// when no memory. A record the loader refuses adds nothing.
BOOL PutLoadedFont(PclPdev* device, const DeviceFontResource* font, ULONG size, BOOL installed) {
  BOOL unscaled = TRUE;
  BOOL owned = FALSE;
  const GlyphSetResource* glyphSet = nullptr;
  const DeviceFontResource* loaded =
      LoadDeviceFont(device, 0, &unscaled, &glyphSet, font, size, &owned);
  if (!loaded) return TRUE;
  if (!owned) {
    // The caller's buffer does not outlive the call.
    DWORD ownSize;
    memcpy(&ownSize, loaded, sizeof ownSize);
    auto* copy = static_cast<DeviceFontResource*>(pdlAlloc(ownSize));
    if (!copy) return FALSE;
    memcpy(copy, loaded, ownSize);
    loaded = copy;
  }
  PclFontState& fonts = device->fonts;
  DeviceFontEntry& entry = fonts.entries[fonts.deviceFontCount + fonts.installedFontCount];
  entry = DeviceFontEntry{};
  entry.font = loaded;
  entry.owned = TRUE;
  entry.flags = (unscaled ? kDeviceFontUnscaled : 0) | (installed ? kDeviceFontInstalled : 0);
  entry.glyphSet = glyphSet;
  ++fonts.installedFontCount;
  return TRUE;
}

BOOL AddListFont(const DeviceFontResource* font, ULONG size, void* context) {
  auto* walk = static_cast<ListWalk*>(context);
  if (!RecordInsideList(*walk, font)) return TRUE;
  if (walk->added >= walk->capacity) return FALSE;
  ULONG before = walk->device->fonts.installedFontCount;
  if (!PutLoadedFont(walk->device, font, size, walk->database)) return FALSE;
  walk->added += walk->device->fonts.installedFontCount - before;
  return TRUE;
}

// The device-font table with room for `more` entries after the present ones; FALSE when no
// memory.
BOOL GrowDeviceFontTable(PclPdev* device, ULONG more) {
  PclFontState& fonts = device->fonts;
  ULONG present = DeviceFontCount(device);
  ULONGLONG bytes = ULONGLONG(present + ULONGLONG(more)) * sizeof(DeviceFontEntry);
  if (bytes > 0xFFFFFFFFu) return FALSE;
  auto* entries = static_cast<DeviceFontEntry*>(pdlAlloc(ULONG(bytes)));
  if (!entries) return FALSE;
  memset(entries, 0, size_t(bytes));
  if (present) memcpy(entries, fonts.entries, present * sizeof(DeviceFontEntry));
  pdlFree(fonts.entries);
  fonts.entries = entries;
  return TRUE;
}

// A font record's private copy, of its own size.
const DeviceFontResource* CopyFontRecord(const DeviceFontResource* font) {
  auto* copy = static_cast<DeviceFontResource*>(pdlAlloc(font->size));
  if (copy) memcpy(copy, font, font->size);
  return copy;
}

}  // namespace

ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                        ULONG outSize, PVOID out) {
  PclPdev* device = pdlDeviceOfSurface(surface);
  if (!device) return 0;
  switch (mode) {
    case GETEXTENDEDTEXTMETRICS:
      return GetExtendedTextMetrics(device, font, outSize, out);
    case FMESC_BUILD_FONT_FILE:
      if (!font || IsDeviceFontObject(font) || !out) return Refuse();
      return BuildFontFileCode(device, font, inSize, in, outSize, out);
    case FMESC_GET_FONT_FILE:
      if (!font || IsDeviceFontObject(font) || !out) return Refuse();
      return GetFontFile(device, outSize, out);
    case FMESC_SEND_INSTALLED_FONT:
      return SendInstalledFont(device, font, inSize, in);
    default:
      return kUnsupportedCode;
  }
}

ULONG ChooseInstalledFontId(PclPdev* device, const WCHAR* faceName) {
  USHORT hash = 0;
  USHORT factor = 1;
  // In 16-bit arithmetic; the products are taken unsigned, as two units past 0x7FFF overflow an
  // int.
  for (const WCHAR* unit = faceName; *unit; ++unit) {
    hash = USHORT(hash + ULONG(*unit) * factor);
    factor = USHORT(ULONG(factor) * *unit);
  }
  const ULONG start = (hash & kInstalledIdHashMask) + kInstalledIdFirst;
  ULONG candidate = start;
  do {
    bool taken = false;
    for (ULONG face = 1; face <= DeviceFontCount(device) && !taken; ++face) {
      const DeviceFontEntry* entry = DeviceFontOfFace(device, face);
      taken = entry->font && (entry->flags & kDeviceFontInstalled) &&
              entry->font->softFontId == candidate &&
              !SameName(FaceNameOf(DeviceFontMetrics(entry)), faceName);
    }
    if (!taken) return candidate;
    candidate = candidate >= kInstalledIdLast ? kInstalledIdFirst : candidate + 1;
  } while (candidate != start);
  return start;
}

USHORT FontFileTypeface(const WCHAR* familyName) {
  ULONG factor = 1;
  ULONG sum = 0;
  for (const WCHAR* unit = familyName; *unit; ++unit) {
    factor *= *unit;
    sum += factor;
  }
  return USHORT(sum % kBuildTypefaceSpan + kBuildTypefaceBase);
}

void StoreSoftFontName(PclPdev* device, const WCHAR* faceName) {
  CorePdev& pdev = device->pdev;
  char* name = reinterpret_cast<char*>(pdlGetSoftFontName(pdev.pInstance, pdev.pSettings));
  char converted[kSoftFontNameBytes] = {};
  ULONG units = 0;
  while (faceName[units]) ++units;
  ULONG written = 0;
  EngUnicodeToMultiByteN(converted, kSoftFontNameBytes - 1, &written, const_cast<WCHAR*>(faceName),
                         units * ULONG(sizeof(WCHAR)));
  if (written > kSoftFontNameBytes - 1) written = kSoftFontNameBytes - 1;
  converted[written] = '\0';
  // The name becomes part of printer file-system paths: only a bare file name is kept.
  char kept[kSoftFontNameBytes] = {};
  for (ULONG i = 0; i < written; ++i) {
    auto byte = BYTE(converted[i]);
    bool dotDot = byte == '.' && ((i + 1 < written && converted[i + 1] == '.') ||
                                  (i > 0 && converted[i - 1] == '.'));
    bool onlyDot = byte == '.' && written == 1;
    bool unsafe = byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\' || byte == '/' ||
                  byte == ':' || dotDot || onlyDot;
    kept[i] = unsafe ? kNameReplacement : converted[i];
  }
  memcpy(name, kept, kSoftFontNameBytes);
}

ULONG LoadFontList(PclPdev* device, const void* data, ULONG size, BOOL database) {
  ListWalk walk{device, static_cast<const BYTE*>(data), size, database, 0, 0, 0};
  WalkFontList(data, size, CountListFont, &walk);
  if (walk.counted == 0) return 0;
  if (!GrowDeviceFontTable(device, walk.counted)) return 0;
  walk.capacity = walk.counted;
  WalkFontList(data, size, AddListFont, &walk);
  return walk.added;
}

void pdlCarryLoadedFonts(PclPdev* newDevice, PclPdev* oldDevice) {
  PclFontState& fresh = newDevice->fonts;
  const PclFontState& old = oldDevice->fonts;
  if (fresh.installedFontCount == old.installedFontCount) return;
  // The new device keeps its resident and cartridge fonts; its loaded fonts are the old ones.
  for (ULONG i = fresh.deviceFontCount; i < DeviceFontCount(newDevice); ++i) {
    DeviceFontEntry& entry = fresh.entries[i];
    if (entry.owned) pdlFree(const_cast<DeviceFontResource*>(entry.font));
    pdlFree(entry.glyphTree);
    FreeTurnedAdvances(&entry);
    entry = DeviceFontEntry{};
  }
  fresh.installedFontCount = 0;
  if (!GrowDeviceFontTable(newDevice, old.installedFontCount)) return;
  for (ULONG i = 0; i < old.installedFontCount; ++i) {
    const DeviceFontEntry& from = old.entries[old.deviceFontCount + i];
    const DeviceFontResource* copy = CopyFontRecord(from.font);
    if (!copy) continue;
    DeviceFontEntry& entry = fresh.entries[DeviceFontCount(newDevice)];
    // The glyph tree points into itself; the new device builds its own at the first query.
    entry = DeviceFontEntry{copy, TRUE, nullptr, 0, from.flags, from.glyphSet};
    ++fresh.installedFontCount;
  }
}

void pdlPrepareFontDownloadJob(PclPdev* device) {
  DriverInstance* instance = device->pdev.pInstance;
  CompleteDevmode* settings = device->pdev.pSettings;
  LONG downloading = pdlIsDownloadingFont(instance, settings);
  if (!downloading) return;
  // A font-download job is a vector job.
  pdlSetGraphicsModeValue(instance, settings, kVectorGraphicsMode);
  // Device fonts are not in use while a font is downloaded (values 1 and 2).
  pdlSetUseDeviceFonts(instance, settings, downloading == 1 || downloading == 2 ? FALSE : TRUE);
}

BOOL AddLoadedFont(PclPdev* device, const DeviceFontResource* font, ULONG size, BOOL installed) {
  return GrowDeviceFontTable(device, 1) && PutLoadedFont(device, font, size, installed);
}

void FreeFontFileBuild(PclPdev* device) {
  FontFileBuild* build = device->softFonts.build;
  if (!build) return;
  pdlFree(build->bytes);
  pdlFree(build);
  device->softFonts.build = nullptr;
}
