// Device fonts: the printer's resident and cartridge fonts, checked, bound to their glyph sets
// and kept in the device-font table, and the accessors of their records.
#include <cstring>
#include <initializer_list>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"

namespace {

// The Windows character sets of the code pages the device's default fonts can stand for.
struct CharsetRow {
  BYTE charset;
  USHORT codePage;
};
constexpr CharsetRow kCharsetTable[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};

constexpr USHORT kDefaultAnsiCodePage = 1252;
constexpr ULONG kInvalidParameter = 87;         // ERROR_INVALID_PARAMETER
constexpr ULONG kTwoByteCapability = 0x100000;  // model feature flag
constexpr BYTE kSymbolCharset = 2;
constexpr ULONG kRestrictedRotations = FM_INFO_90DEGREE_ROTATIONS | FM_INFO_ISOTROPIC_SCALING_ONLY;
// The header a record of each version must hold: the glyph-extent offset comes with version 2,
// the height-metrics offset with version 3.
constexpr ULONG kHeaderSizeOfVersion[] = {0, 128, 132, 136};

const BYTE* RecordBytes(const DeviceFontEntry* entry) {
  return reinterpret_cast<const BYTE*>(entry->font);
}

bool TextInside(const BYTE* record, ULONG size, ULONG offset) {
  return offset < size && memchr(record + offset, 0, size - offset) != nullptr;
}

// Whether a UTF-16 string at `offset` ends inside the record.
bool WideTextInside(const BYTE* record, ULONG size, ULONG offset) {
  for (; RangeInside(size, offset, sizeof(WCHAR)); offset += sizeof(WCHAR)) {
    WCHAR unit;
    memcpy(&unit, record + offset, sizeof unit);
    if (unit == 0) return true;
  }
  return false;
}

const IFIMETRICS* MetricsOf(const DeviceFontResource* font) {
  return reinterpret_cast<const IFIMETRICS*>(reinterpret_cast<const BYTE*>(font) + font->metrics);
}

// Whether the IFIMETRICS at `offset` and what it points to (names, simulations) lie inside, the
// metrics and their names aligned, as the names are read in place.
bool MetricsAreSound(const BYTE* record, ULONG size, ULONG offset) {
  if (offset % alignof(IFIMETRICS) || !RangeInside(size, offset, sizeof(IFIMETRICS))) return false;
  const auto* metrics = reinterpret_cast<const IFIMETRICS*>(record + offset);
  if (metrics->cjThis > size - offset) return false;
  for (PTRDIFF32 name : {metrics->dpwszFamilyName, metrics->dpwszStyleName, metrics->dpwszFaceName,
                         metrics->dpwszUniqueName}) {
    if (name &&
        (name < 0 || name % alignof(WCHAR) || !WideTextInside(record, size, offset + ULONG(name))))
      return false;
  }
  if (!metrics->dpFontSim) return true;
  ULONG simulations = offset + ULONG(metrics->dpFontSim);
  if (metrics->dpFontSim < 0 || !RangeInside(size, simulations, sizeof(FONTSIM))) return false;
  FONTSIM sim;
  memcpy(&sim, record + simulations, sizeof sim);
  for (PTRDIFF32 difference : {sim.dpBold, sim.dpItalic, sim.dpBoldItalic}) {
    if (difference &&
        (difference < 0 || !RangeInside(size, simulations + ULONG(difference), sizeof(FONTDIFF))))
      return false;
  }
  return true;
}

bool HeightMetricsAreSound(const BYTE* record, ULONG size, ULONG offset) {
  if (!RangeInside(size, offset, sizeof(HeightMetricsTable))) return false;
  HeightMetricsTable table;
  memcpy(&table, record + offset, sizeof table);
  if (table.version != 1) return true;  // a table of another version is not read
  ULONG group = offset + table.groupOffset;
  if (group < offset || !RangeInside(size, group, sizeof(HeightMetricsGroup))) return false;
  HeightMetricsGroup header;
  memcpy(&header, record + group, sizeof header);
  return RangeInside(size, group + ULONG(sizeof header),
                     ULONGLONG(header.entryCount) * sizeof(HeightMetricsEntry));
}

// Whether a font record of `size` bytes (its size word at most that) holds every table its
// header names, each inside the record.
bool FontRecordIsSound(const DeviceFontResource* font, ULONG size) {
  const auto* record = reinterpret_cast<const BYTE*>(font);
  if (font->version < 1 || font->version > 3 || size < kHeaderSizeOfVersion[font->version])
    return false;
  if (font->designResolution == 0 || font->widthUnits == 0) return false;
  if (!TextInside(record, size, font->pclTemplate)) return false;
  if (font->hpglTemplate && !TextInside(record, size, font->hpglTemplate)) return false;
  if (font->kerningPairCount &&
      (font->kerningPairs % alignof(FD_KERNINGPAIR) ||
       !RangeInside(size, font->kerningPairs,
                    ULONGLONG(font->kerningPairCount) * sizeof(FD_KERNINGPAIR))))
    return false;
  if (font->widthTable &&
      !RangeInside(size, font->widthTable, ULONGLONG(font->widthCount) * sizeof(WORD)))
    return false;
  if (!MetricsAreSound(record, size, font->metrics)) return false;
  if (font->runTable) {
    if (!RangeInside(size, font->runTable, sizeof(WORD))) return false;
    WORD runCount;
    memcpy(&runCount, record + font->runTable, sizeof runCount);
    if (!RangeInside(size, font->runTable + ULONG(sizeof(WORD)),
                     ULONGLONG(runCount) * sizeof(GlyphRun)))
      return false;
  }
  if (font->version > 1 && font->glyphExtents && font->glyphExtents > size) return false;
  if (font->version > 2 && font->heightMetrics &&
      !HeightMetricsAreSound(record, size, font->heightMetrics))
    return false;
  return true;
}

// v x r / d rounded away from zero; 0 stays 0.
LONG Rescale(LONG value, LONG r, LONG d) {
  if (value == 0) return 0;
  LONGLONG scaled = LONGLONG(value) * r + (value > 0 ? d - 1 : 1 - d);
  return LONG(scaled / d);
}

void RescaleField(FWORD* field, LONG r, LONG d) { *field = FWORD(Rescale(*field, r, d)); }

// A bitmap font's metrics at the device's resolution instead of its design resolution.
void RescaleBitmapFont(DeviceFontResource* font, ULONG widthCount, LONG x, LONG y) {
  LONG d = font->designResolution;
  auto* record = reinterpret_cast<BYTE*>(font);
  for (ULONG i = 0; i < widthCount; ++i) {
    WORD width;
    memcpy(&width, record + font->widthTable + i * sizeof(WORD), sizeof width);
    width = WORD(Rescale(width, x, d));
    memcpy(record + font->widthTable + i * sizeof(WORD), &width, sizeof width);
  }
  auto* metrics = reinterpret_cast<IFIMETRICS*>(record + font->metrics);
  for (FWORD* field : {&metrics->fwdUnitsPerEm,         &metrics->fwdLowestPPEm,
                       &metrics->fwdWinAscender,        &metrics->fwdWinDescender,
                       &metrics->fwdMacAscender,        &metrics->fwdMacDescender,
                       &metrics->fwdMacLineGap,         &metrics->fwdTypoAscender,
                       &metrics->fwdTypoDescender,      &metrics->fwdTypoLineGap,
                       &metrics->fwdCapHeight,          &metrics->fwdXHeight,
                       &metrics->fwdSubscriptXSize,     &metrics->fwdSubscriptYSize,
                       &metrics->fwdSubscriptXOffset,   &metrics->fwdSubscriptYOffset,
                       &metrics->fwdSuperscriptXSize,   &metrics->fwdSuperscriptYSize,
                       &metrics->fwdSuperscriptXOffset, &metrics->fwdSuperscriptYOffset,
                       &metrics->fwdUnderscoreSize,     &metrics->fwdUnderscorePosition,
                       &metrics->fwdStrikeoutSize,      &metrics->fwdStrikeoutPosition})
    RescaleField(field, y, d);
  RescaleField(&metrics->fwdAveCharWidth, x, d);
  RescaleField(&metrics->fwdMaxCharInc, x, d);
  metrics->rclFontBox.top = Rescale(metrics->rclFontBox.top, y, d);
  metrics->rclFontBox.bottom = Rescale(metrics->rclFontBox.bottom, y, d);
  metrics->rclFontBox.left = Rescale(metrics->rclFontBox.left, x, d);
  metrics->rclFontBox.right = Rescale(metrics->rclFontBox.right, x, d);
  metrics->ptlAspect.x = SHORT(Rescale(metrics->ptlAspect.x, y, d));
  metrics->ptlAspect.y = SHORT(Rescale(metrics->ptlAspect.y, x, d));
}

DeviceFontResource* CopyFont(const DeviceFontResource* font, ULONG size) {
  auto* copy = static_cast<DeviceFontResource*>(pdlAlloc(size));
  if (!copy) return nullptr;
  memcpy(copy, font, size);
  copy->size = size;
  return copy;
}

// The device-font table being filled at enable.
struct TableFill {
  PclPdev* device;
  ULONG capacity;
};

void AddEntry(PclPdev* device, const DeviceFontResource* font, BOOL owned, BOOL unscaled,
              const GlyphSetResource* glyphSet) {
  DeviceFontEntry& entry = device->fonts.entries[device->fonts.deviceFontCount++];
  entry = DeviceFontEntry{};
  entry.font = font;
  entry.owned = owned;
  entry.flags = unscaled ? kDeviceFontUnscaled : 0;
  entry.glyphSet = glyphSet;
}

BOOL CountFontRecord(const DeviceFontResource*, ULONG, void* context) {
  ++*static_cast<ULONG*>(context);
  return TRUE;
}

BOOL AddCartridgeFont(const DeviceFontResource* font, ULONG size, void* context) {
  auto* fill = static_cast<TableFill*>(context);
  if (fill->device->fonts.deviceFontCount >= fill->capacity) return FALSE;
  BOOL unscaled = TRUE;
  BOOL owned = FALSE;
  const GlyphSetResource* glyphSet = nullptr;
  const DeviceFontResource* loaded =
      LoadDeviceFont(fill->device, 0, &unscaled, &glyphSet, font, size, &owned);
  if (loaded) AddEntry(fill->device, loaded, owned, unscaled, glyphSet);
  return TRUE;
}

// The cartridge font lists the job's settings name: exactly the two cartridge settings, in
// order, up to the first 0; a negative value names the list resource of the negated id.
ULONG CartridgeLists(PclPdev* device, const void* lists[2], ULONG sizes[2]) {
  DriverInstance* instance = device->pdev.pInstance;
  const PrinterSettings* part = PrinterPartOf(instance, device->pdev.pSettings);
  const LONG slots[2] = {part->iCartridge1, part->iCartridge2};
  ULONG count = 0;
  for (LONG slot : slots) {
    if (slot == 0) break;
    if (slot > 0) continue;
    ULONG size = 0;
    const void* list =
        EngFindResource(instance->resourceModule, -slot, kFontCartridgeResourceType, &size);
    if (!list) continue;
    lists[count] = list;
    sizes[count] = size;
    ++count;
  }
  return count;
}

}  // namespace

BOOL BuildDeviceFontTable(PclPdev* device) {
  PclFontState& fonts = device->fonts;
  fonts.entries = nullptr;
  fonts.deviceFontCount = 0;
  DriverInstance* instance = device->pdev.pInstance;
  if (!pdlUseDeviceFonts(instance, device->pdev.pSettings) || !instance->resourceModule)
    return TRUE;

  LONG firstId = pdlGetFirstResidentFontId(instance);
  LONG residentCount = pdlGetResidentFontCount(instance);
  if (residentCount < 0) residentCount = 0;
  const void* lists[2] = {};
  ULONG listSizes[2] = {};
  ULONG listCount = CartridgeLists(device, lists, listSizes);
  // Room for every font the resources hold; fonts that cannot be used leave no entry.
  ULONG capacity = ULONG(residentCount);
  for (ULONG i = 0; i < listCount; ++i)
    WalkFontList(lists[i], listSizes[i], CountFontRecord, &capacity);
  if (capacity == 0) return TRUE;
  fonts.entries =
      static_cast<DeviceFontEntry*>(pdlAlloc(capacity * ULONG(sizeof(DeviceFontEntry))));
  if (!fonts.entries) return FALSE;
  memset(fonts.entries, 0, capacity * sizeof(DeviceFontEntry));

  for (LONG id = firstId; id < firstId + residentCount; ++id) {
    BOOL unscaled = TRUE;
    BOOL owned = FALSE;
    const GlyphSetResource* glyphSet = nullptr;
    const DeviceFontResource* font =
        LoadDeviceFont(device, id, &unscaled, &glyphSet, nullptr, 0, &owned);
    if (font) AddEntry(device, font, owned, unscaled, glyphSet);
  }
  TableFill fill{device, capacity};
  for (ULONG i = 0; i < listCount; ++i)
    WalkFontList(lists[i], listSizes[i], AddCartridgeFont, &fill);
  return TRUE;
}

const DeviceFontResource* LoadDeviceFont(PclPdev* device, int resourceId, BOOL* unscaled,
                                         const GlyphSetResource** glyphSet, const void* fontData,
                                         ULONG fontDataSize, BOOL* owned) {
  *owned = FALSE;
  *unscaled = TRUE;
  *glyphSet = nullptr;
  DriverInstance* instance = device->pdev.pInstance;
  const auto* font = static_cast<const DeviceFontResource*>(fontData);
  ULONG available = fontDataSize;
  if (!font) {
    LONG firstId = pdlGetFirstResidentFontId(instance);
    if (resourceId < firstId || resourceId >= firstId + pdlGetResidentFontCount(instance)) {
      EngSetLastError(kInvalidParameter);
      return nullptr;
    }
    if (!instance->resourceModule) return nullptr;
    font = static_cast<const DeviceFontResource*>(
        EngFindResource(instance->resourceModule, resourceId, kDeviceFontResourceType, &available));
    if (!font) return nullptr;
  }
  // The record is what its size word says, within what holds it.
  if (available < sizeof(DWORD)) return nullptr;
  DWORD recordSize;
  memcpy(&recordSize, font, sizeof recordSize);
  if (recordSize < available) available = recordSize;
  // A record that does not lie where its metrics can be read in place is read from a copy.
  bool copy = reinterpret_cast<ULONG_PTR>(font) % alignof(IFIMETRICS) != 0 ||
              recordSize > available;
  if (available < kHeaderSizeOfVersion[1]) return nullptr;
  if (copy) {
    DeviceFontResource* aligned = CopyFont(font, available);
    if (!aligned) return nullptr;
    font = aligned;
    *owned = TRUE;
  }
  DeviceFontResource* privateCopy = *owned ? const_cast<DeviceFontResource*>(font) : nullptr;
  auto refuse = [&]() -> const DeviceFontResource* {
    pdlFree(privateCopy);
    *owned = FALSE;
    *glyphSet = nullptr;
    return nullptr;
  };
  if (!FontRecordIsSound(font, available)) return refuse();
  if ((font->flags & kDeviceFontTwoByte) && !(device->featureFlags & kTwoByteCapability))
    return refuse();

  const IFIMETRICS* metrics = MetricsOf(font);
  *glyphSet = FindGlyphSet(device, font->symbolSetMaskLow, font->symbolSetMaskHigh);
  if (!*glyphSet && metrics->jWinCharSet != kSymbolCharset &&
      (font->symbolSetMaskLow || font->symbolSetMaskHigh))
    return refuse();

  LONG x = device->resolutionX;
  LONG y = device->resolutionY;
  LONG d = font->designResolution;
  bool otherResolution = d != x;
  bool bitmap = font->flags & kDeviceFontBitmap;
  bool restricted = !bitmap && (metrics->flInfo & FM_INFO_ARB_XFORMS) &&
                    pdlRestrictFontTransforms(instance, device->pdev.pSettings);
  if (!otherResolution && !restricted) return font;
  if (!privateCopy) {
    privateCopy = CopyFont(font, available);
    if (!privateCopy) return refuse();
    *owned = TRUE;
  }
  auto* changed =
      reinterpret_cast<IFIMETRICS*>(reinterpret_cast<BYTE*>(privateCopy) + privateCopy->metrics);
  if (bitmap) {
    ULONG entries = *glyphSet ? (*glyphSet)->glyphCount : privateCopy->widthCount;
    if (!privateCopy->widthTable) entries = 0;
    ULONG held = (privateCopy->size - privateCopy->widthTable) / sizeof(WORD);
    RescaleBitmapFont(privateCopy, entries < held ? entries : held, x, y);
    *unscaled = FALSE;
  } else {
    if (otherResolution) RescaleField(&changed->fwdLowestPPEm, y, d);
    if (restricted)
      changed->flInfo = (changed->flInfo & ~ULONG(FM_INFO_ARB_XFORMS)) | kRestrictedRotations;
  }
  return privateCopy;
}

void FreeDeviceFonts(PclPdev* device) {
  PclFontState& fonts = device->fonts;
  ULONG count = fonts.deviceFontCount + fonts.installedFontCount;
  for (ULONG i = 0; fonts.entries && i < count; ++i) {
    DeviceFontEntry& entry = fonts.entries[i];
    if (entry.owned) pdlFree(const_cast<DeviceFontResource*>(entry.font));
    pdlFree(entry.glyphTree);
    FreeTurnedAdvances(&entry);
  }
  pdlFree(fonts.entries);
  pdlFree(fonts.glyphSets);
  fonts = PclFontState{};
}

DeviceFontEntry* DeviceFontOfFace(PclPdev* device, ULONG iFace) {
  if (iFace == 0 || iFace > DeviceFontCount(device) || !device->fonts.entries) return nullptr;
  return &device->fonts.entries[iFace - 1];
}

ULONG DeviceFontCount(const PclPdev* device) {
  return device->fonts.deviceFontCount + device->fonts.installedFontCount;
}

const IFIMETRICS* DeviceFontMetrics(const DeviceFontEntry* entry) {
  return reinterpret_cast<const IFIMETRICS*>(RecordBytes(entry) + entry->font->metrics);
}

const WCHAR* FaceNameOf(const IFIMETRICS* metrics) {
  if (!metrics || !metrics->dpwszFaceName) return u"";
  return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) +
                                        metrics->dpwszFaceName);
}

const char* DeviceFontTemplate(const DeviceFontEntry* entry) {
  return reinterpret_cast<const char*>(RecordBytes(entry) + entry->font->pclTemplate);
}

const char* DeviceFontHpglTemplate(const DeviceFontEntry* entry) {
  if (!entry->font->hpglTemplate) return nullptr;
  return reinterpret_cast<const char*>(RecordBytes(entry) + entry->font->hpglTemplate);
}

ULONG DeviceFontWidthCount(const DeviceFontEntry* entry) {
  const DeviceFontResource* font = entry->font;
  if (!font->widthTable) return 0;
  if (font->widthCount) return font->widthCount;
  return (font->size - font->widthTable) / sizeof(WORD);
}

WORD DeviceFontWidthEntry(const DeviceFontEntry* entry, ULONG index) {
  if (index >= DeviceFontWidthCount(entry)) return 0;
  WORD width;
  memcpy(&width, RecordBytes(entry) + entry->font->widthTable + index * sizeof(WORD), sizeof width);
  return width;
}

BOOL DeviceFontSimulation(const DeviceFontEntry* entry, FLONG fontType, FONTDIFF* difference) {
  const IFIMETRICS* metrics = DeviceFontMetrics(entry);
  FLONG wanted = fontType & (FO_SIM_BOLD | FO_SIM_ITALIC);
  if (!wanted || !metrics->dpFontSim) return FALSE;
  const BYTE* simulations = reinterpret_cast<const BYTE*>(metrics) + metrics->dpFontSim;
  FONTSIM sim;
  memcpy(&sim, simulations, sizeof sim);
  PTRDIFF32 offset = wanted == FO_SIM_BOLD     ? sim.dpBold
                     : wanted == FO_SIM_ITALIC ? sim.dpItalic
                                               : sim.dpBoldItalic;
  if (!offset) return FALSE;
  memcpy(difference, simulations + offset, sizeof *difference);
  return TRUE;
}

BOOL CodePageToCharset(USHORT codePage, BYTE* charset) {
  for (const CharsetRow& row : kCharsetTable) {
    if (row.codePage != codePage) continue;
    *charset = row.charset;
    return TRUE;
  }
  return FALSE;
}

USHORT GetAnsiCodePage() {
  USHORT oemCodePage = 0;
  USHORT ansiCodePage = 0;
  EngGetCurrentCodePage(&oemCodePage, &ansiCodePage);
  return ansiCodePage ? ansiCodePage : kDefaultAnsiCodePage;
}
