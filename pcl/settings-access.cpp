// The core's access to settings and model data: every setting by its item id through the
// instance's item-id service, every model table through its model-field service. The accessors
// keep no state; each result is recomputed from the settings record passed in.
#include <cstring>

#include "pcl/pcl-private.h"
#include "shared/model-descriptor.h"
#include "shared/model-tables.h"

namespace {

// Item ids of the settings the core reads and writes.
enum CoreItemId : int {
  kItemPaperWidth = 1003,
  kItemPaperHeight = 1004,
  kItemDitherType = 1014,
  kItemResolution = 1015,
  kItemEdgeToEdge = 1016,
  kItemMacroMode = 1029,
  kItemColorAdjustment = 1031,
  kItemEmfEnabled = 1032,
  kItemDownloadingFont = 1033,
  kItemGraphicsMode = 1100,
  kItemPageProtection = 1104,
  kItemAllTextToBlack = 1107,
  kItemUseDeviceFonts = 1108,
  kItemUseHpglText = 1109,
  kItemPrinterMemory = 2003,
  // This id and the 31xx ids below are addressed through pdlPartSettingAddress, relative to the
  // part of the record that holds them. The ids above are addressed relative to the whole record.
  kItemDevHTInfo = 2006,
  kItemSoftFontId = 3101,
  kItemSoftFontDest = 3102,
  kItemSoftFontSize = 3103,
  kItemSoftFontChar = 3104,
  kItemSoftFontName = 3105,
  kItemJobFinishType = 3106,
  kItemInstructionPageNumber = 3107,
  kItemRepeatNumber = 3108,
  kItemPhysicalPageNumber = 3109,
  kItemTotalPhysicalPages = 3110,
  kItemJobPageNumber = 3111,
  kItemTotalJobPages = 3112,
  kItemPrinterHandle = 3113,
  kItemCopyNumber = 3114,
  kItemInsertedBlankPage = 3115,
};

// Model units per inch of every paper dimension.
constexpr LONGLONG kModelUnitsPerInch = 300;
constexpr LONG kDefaultDpi = 300;
constexpr LONG kDefaultBandMemoryMegabytes = 6;
// The raster compression methods the core can send (none, delta row, adaptive).
constexpr ULONG_PTR kRasterCompressions[] = {0, 3, 5};
// Used both without a PCL model record and when the model's halftone word comes out as zero.
constexpr LONG kDefaultHalftoneKind = 6;
constexpr ULONG kDefaultGreyWeights = 0x001C974D;  // red 77, green 151, blue 28
constexpr ULONG kGreyWeightTotal = 256;
// Raster pages at a resolution without a raster-scale record are scaled from 150 dpi.
constexpr LONG kRasterScaleBaseDpi = 150;
// Models carry no pass-through word: every job passes escape data through.
constexpr LONG kModelPassThroughMode = 0;

// The model word that `fieldId` names, or null for a missing field or descriptor.
const void* ModelWord(DriverInstance* instance, int fieldId) {
  // An instance without the model-field service behaves like a model without any data: each table
  // is null and each word zero, so the accessors below fall back to their defaults.
  if (!instance->getModelField) return nullptr;
  return instance->getModelField(instance->descriptor, fieldId);
}

// A missing field and a field that stores zero both give 0, so callers have to treat zero as "not
// given".
ULONG_PTR ModelValue(DriverInstance* instance, int fieldId) {
  const void* word = ModelWord(instance, fieldId);
  return word ? *static_cast<const ULONG_PTR*>(word) : 0;
}

// The field's word is itself a pointer to the record, hence one more dereference than in
// ModelValue. Null can mean a missing field or a field holding a null pointer; callers treat both
// alike.
template <class Record>
const Record* ModelPointer(DriverInstance* instance, int fieldId) {
  const void* word = ModelWord(instance, fieldId);
  return word ? *static_cast<const Record* const*>(word) : nullptr;
}

// memcpy reads the 32 bits without requiring the setting to be aligned in the record. The item id
// must name a record-relative setting at least that wide.
LONG ReadSetting(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  LONG value = 0;
  memcpy(&value, pdlSettingAddress(instance, settings, itemId), sizeof value);
  return value;
}

// Goes through the part-relative address, unlike ReadSetting, so the write lands in the printer or
// runtime part that the item's region bits select.
void WriteRuntimeSetting(DriverInstance* instance, CompleteDevmode* settings, int itemId,
                         LONG value) {
  memcpy(pdlPartSettingAddress(instance, settings, itemId), &value, sizeof value);
}

// The entry of a resolution list for `settings`: the first one for an index outside the list.
const ResolutionEntry* ResolutionOf(DriverInstance* instance, CompleteDevmode* settings,
                                    LONG* index) {
  // The list and its count are two separate model fields, and both must be present before the
  // setting is looked at.
  const ResolutionEntry* resolutions =
      ModelPointer<ResolutionEntry>(instance, kModelFieldResolutions);
  ULONG_PTR count = ModelValue(instance, kModelFieldResolutionCount);
  if (!resolutions || count == 0) return nullptr;
  LONG chosen = ReadSetting(instance, settings, kItemResolution);
  // With three entries a stored 2 is kept, while 3 or -1 becomes 0. The sign is tested first
  // because the comparison with the count is unsigned.
  if (chosen < 0 || static_cast<ULONG_PTR>(chosen) >= count) chosen = 0;
  // The caller gets the corrected index, not the stored one, so tables that run parallel to the
  // resolution list pick the same entry. It is written only on success.
  if (index) *index = chosen;
  return &resolutions[chosen];
}

// The rendering records of the job's resolution, or null without them.
const RenderingRecord* RenderingRecordsOf(DriverInstance* instance, CompleteDevmode* settings) {
  const auto* records = ModelPointer<RenderingRecord>(instance, kModelFieldRenderingRecords);
  if (!records) return nullptr;
  // The rendering records are indexed like the resolution list and have no count of their own
  // here; ResolutionOf keeps the index within that list and refuses when the list is empty.
  LONG index = 0;
  if (!ResolutionOf(instance, settings, &index)) return nullptr;
  return &records[index];
}

// A map's value at a setting's value; false for a missing map or a negative index.
bool MapValue(const LONG* map, LONG index, LONG* value) {
  // The map comes without a length, so only a negative index can be turned down; the setting must
  // already lie within the map's entries. On false, *value keeps what the caller put there.
  if (!map || index < 0) return false;
  *value = map[index];
  return true;
}

// Only a record of kind 1 counts. Any other kind is treated as absent, which makes both font
// readers below answer 1 and turns pdlSetUseDeviceFonts into a no-op.
const DeviceFontRecord* DeviceFontRecordOf(DriverInstance* instance) {
  const auto* pcl = ModelPointer<PclModelRecord>(instance, kModelFieldPclModelRecord);
  if (!pcl || !pcl->deviceFonts) return nullptr;
  return pcl->deviceFonts->kind == 1 ? pcl->deviceFonts : nullptr;
}

// The paper record of a paper code, searched in table order. A code the model does not know
// (validation never leaves one) is printed on the model's first paper.
const PaperRecord* PaperOf(DriverInstance* instance, LONG code) {
  // Null comes back only when the model has no papers at all, and pdlGetPageGeometry relies on
  // that as its sole test.
  const PaperRecord* papers = ModelPointer<PaperRecord>(instance, kModelFieldPapers);
  ULONG_PTR count = ModelValue(instance, kModelFieldPaperCount);
  if (!papers || count == 0) return nullptr;
  for (ULONG_PTR i = 0; i < count; ++i)
    if (papers[i].code == code) return &papers[i];
  return &papers[0];
}

const PclModelRecord* PclRecordOf(DriverInstance* instance) {
  return ModelPointer<PclModelRecord>(instance, kModelFieldPclModelRecord);
}

// A value-or-setting word: a literal when its region bits are clear, else the 32-bit setting its
// SettingOffset addresses (record-relative).
LONG ValueOf(DriverInstance* instance, CompleteDevmode* settings, ValueOrSetting word) {
  if (!(word & kSettingRegionMask)) return static_cast<LONG>(word);
  ULONG byteOffset = 0;
  BOOL stored = FALSE;
  // The decoder gives the offset from the start of the record; its stored flag is not needed for
  // reading the value.
  DecodeSettingOffset(instance, static_cast<SettingOffset>(word), &byteOffset, &stored);
  // The sum is formed in 64 bits so that an offset near the 32-bit limit cannot wrap round and
  // pass. With a completeSize of 1000, offset 996 is read and 997 gives 0.
  if (ULONGLONG(byteOffset) + sizeof(LONG) > instance->completeSize) return 0;
  LONG value = 0;
  memcpy(&value, reinterpret_cast<BYTE*>(settings) + byteOffset, sizeof value);
  return value;
}

// A value mapped through `map` when there is one; a value outside a map of `count` entries
// stays as it is.
LONG Mapped(const LONG* map, ULONG_PTR count, LONG value) {
  // A count of 0 means the map's length is unknown, and then only negative values bypass it. With
  // a count of 3, value 2 is looked up and value 3 is returned unchanged.
  if (!map || value < 0 || (count && ULONG_PTR(value) >= count)) return value;
  return map[value];
}

// Resolves the record's word first, as a literal or a setting, and then maps the result. A record
// without a map yields the resolved value itself.
LONG MappedRecordValue(DriverInstance* instance, CompleteDevmode* settings,
                       const MappedValueRecord* record) {
  return Mapped(record->map, record->valueCount, ValueOf(instance, settings, record->value));
}

// The font download record's bytes when the value readers may use it.
const FontDownloadRecord* FontDownloadRecordOf(DriverInstance* instance) {
  // Kind and size both have to match before the fields are read; otherwise the first resident font
  // id and the font count both read as 0.
  const auto* record = ModelPointer<FontDownloadRecord>(instance, kModelFieldFontDownloadRecord);
  if (!record) return nullptr;
  return record->kind == kFontDownloadRecordKind && record->size == kFontDownloadRecordSize
             ? record
             : nullptr;
}

// The product is formed in 64 bits before dividing, and the division drops the fraction: 2550
// units at 600 dpi give 5100 dots, 100 units at 200 dpi give 66.
LONGLONG ToDots(LONG modelUnits, LONG dpi) {
  return static_cast<LONGLONG>(modelUnits) * dpi / kModelUnitsPerInch;
}

}  // namespace

// Leaves the whole translation of the offset to DecodeSettingOffset and adds the result to the
// start of the record. The pointer leads into the caller's record, so writing through it changes
// the setting.
void* pdlSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  ULONG byteOffset = 0;
  BOOL stored = FALSE;
  DecodeSettingOffset(instance, instance->itemIdToSettingOffset(itemId), &byteOffset, &stored);
  return reinterpret_cast<BYTE*>(settings) + byteOffset;
}

// Splits the offset into region bits, which choose the part, and low bits, which count from that
// part's start. The part's position normally comes from the record's own header, with the
// instance's layout as the fallback.
void* pdlPartSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId) {
  SettingOffset offset = instance->itemIdToSettingOffset(itemId);
  ULONG low = offset & kSettingOffsetMask;
  LONG recordOffset = 0;
  ULONG_PTR instanceOffset = 0;
  switch (offset & kSettingRegionMask) {
    case kSettingPrinterPart:
      recordOffset = settings->iOffsetPS;
      instanceOffset = instance->devmodeSize;
      break;
    case kSettingRuntimePart:
      recordOffset = settings->iOffsetSS;
      instanceOffset = instance->runtimeOffset;
      break;
    // Any other region is addressed from the start of the record, with no part offset to look up.
    default:
      return reinterpret_cast<BYTE*>(settings) + low;
  }
  // The record's own part offset is used only when the field lies inside the record; a record
  // with a damaged header is addressed through the instance's layout instead.
  ULONGLONG end = static_cast<ULONGLONG>(recordOffset) + low + sizeof(LONG);
  // With a completeSize of 1200, a part offset of 800 and a low offset of 40, the end is 844 and
  // the header's offset is used; a header offset of 5000 ends beyond the record and the instance's
  // layout takes over. The sign test is needed because a negative offset widened to unsigned could
  // wrap round to a small end.
  ULONG_PTR partOffset = recordOffset >= 0 && end <= instance->completeSize
                             ? static_cast<ULONG_PTR>(recordOffset)
                             : instanceOffset;
  return reinterpret_cast<BYTE*>(settings) + partOffset + low;
}

ULONG_PTR pdlGetDeviceFeatureFlags(DriverInstance* instance) {
  return ModelValue(instance, kModelFieldDeviceFeatureFlags);
}

// Without a resolution list both axes report 300 dpi, so callers can divide by or scale with the
// result without a test for a missing list.
LONG pdlGetResolutionX(DriverInstance* instance, CompleteDevmode* settings) {
  const ResolutionEntry* resolution = ResolutionOf(instance, settings, nullptr);
  return resolution ? resolution->xDpi : kDefaultDpi;
}

LONG pdlGetResolutionY(DriverInstance* instance, CompleteDevmode* settings) {
  const ResolutionEntry* resolution = ResolutionOf(instance, settings, nullptr);
  return resolution ? resolution->yDpi : kDefaultDpi;
}

// Returns the model's meaning of the stored mode, not the stored number. pdlGetRasterScale
// compares this mapped value with 1.
LONG pdlGetGraphicsModeValue(DriverInstance* instance, CompleteDevmode* settings) {
  const auto* pcl = ModelPointer<PclModelRecord>(instance, kModelFieldPclModelRecord);
  LONG value = 0;
  if (!pcl ||
      !MapValue(pcl->graphicsModeMap, ReadSetting(instance, settings, kItemGraphicsMode), &value))
    return 0;  // without the map every job prints in vector mode
  return value;
}

// Flips the stored setting instead of searching the map, so it relies on the first two map entries
// being the two modes. With a map of {1, 0}, a stored 0 and a wanted 0, the current value is 1,
// the setting becomes 1, and that maps to 0. A stored value other than 0 is replaced by 0.
void pdlSetGraphicsModeValue(DriverInstance* instance, CompleteDevmode* settings, LONG wanted) {
  if (pdlGetGraphicsModeValue(instance, settings) == wanted) return;
  auto* mode = static_cast<LONG*>(pdlSettingAddress(instance, settings, kItemGraphicsMode));
  *mode = *mode == 0 ? 1 : 0;
}

LONG pdlIsDownloadingFont(DriverInstance* instance, CompleteDevmode* settings) {
  return ReadSetting(instance, settings, kItemDownloadingFont);
}

LONG pdlIsEmfEnabled(DriverInstance* instance, CompleteDevmode* settings) {
  return ReadSetting(instance, settings, kItemEmfEnabled);
}

// Hands out the same field that pdlIsEmfEnabled reads, so a change through this pointer shows in
// its next call.
BOOL* pdlGetEmfEnabled(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<BOOL*>(pdlSettingAddress(instance, settings, kItemEmfEnabled));
}

// A model without a device font record answers 1, but a record whose map is missing answers 0.
// With a map, only an entry of exactly 1 counts as on.
LONG pdlUseDeviceFonts(DriverInstance* instance, CompleteDevmode* settings) {
  const DeviceFontRecord* record = DeviceFontRecordOf(instance);
  if (!record) return 1;
  LONG value = 0;
  return MapValue(record->useDeviceFontsMap, ReadSetting(instance, settings, kItemUseDeviceFonts),
                  &value) &&
         value == 1;
}

// Inverse of pdlUseDeviceFonts: with a map of {1, 0}, TRUE is stored as 0 and reads back as 1. Any
// non-zero flag is first reduced to one, since the stored value serves as a map index. Without a
// map nothing is stored.
void pdlSetUseDeviceFonts(DriverInstance* instance, CompleteDevmode* settings, BOOL flag) {
  const DeviceFontRecord* record = DeviceFontRecordOf(instance);
  if (!record || !record->useDeviceFontsMap) return;
  // A map that reads 0 as "on" stores the flag inverted.
  LONG value = record->useDeviceFontsMap[0] == 1 ? !flag : flag != 0;
  memcpy(pdlSettingAddress(instance, settings, kItemUseDeviceFonts), &value, sizeof value);
}

// Follows the same rules as pdlUseDeviceFonts, with its own setting and its own map in the same
// record.
LONG pdlUseHpglText(DriverInstance* instance, CompleteDevmode* settings) {
  const DeviceFontRecord* record = DeviceFontRecordOf(instance);
  if (!record) return 1;
  LONG value = 0;
  return MapValue(record->useHpglTextMap, ReadSetting(instance, settings, kItemUseHpglText),
                  &value) &&
         value == 1;
}

LONG pdlTextToBlack(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  LONG setting = ReadSetting(instance, settings, kItemAllTextToBlack);
  // Without a map the setting decides alone, and neither `value` nor the limit plays a part.
  if (!pcl || !pcl->textToBlackMap) return setting;
  LONG entry = 0;
  if (!MapValue(pcl->textToBlackMap, setting, &entry)) return 0;
  // The limit is inclusive: with a limit of 100, value 100 qualifies and 101 does not. A negative
  // value turns into a huge unsigned number in the comparison, and the separate sign test excludes
  // it even under the largest possible limit.
  return entry != 0 && ULONG_PTR(value) <= pcl->textToBlackLimit && value >= 0;
}

LONG pdlGetRasterCompression(DriverInstance* instance) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  if (!pcl) return 0;
  // The model's word is passed on only if it is one of the listed methods; a word of 2, for
  // instance, becomes 0, which sends the data uncompressed.
  for (ULONG_PTR accepted : kRasterCompressions)
    if (pcl->rasterCompression == accepted) return static_cast<LONG>(accepted);
  return 0;
}

// Only a mapped value of exactly 1 switches compression on; other non-zero values count as off.
LONG pdlCompressBitmapFonts(DriverInstance* instance, CompleteDevmode* settings) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  if (!pcl || !pcl->bitmapFontCompression) return 0;
  return MappedRecordValue(instance, settings, pcl->bitmapFontCompression) == 1;
}

LONG pdlGetHalftoneKind(DriverInstance* instance, CompleteDevmode* settings) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  if (!pcl) return kDefaultHalftoneKind;
  // The map has no count, so the 0 passed here leaves its upper end unchecked and the word must
  // resolve to an index inside it. A result of zero selects the default kind.
  LONG kind = Mapped(pcl->halftoneKindMap, 0, ValueOf(instance, settings, pcl->halftoneKind));
  return kind ? kind : kDefaultHalftoneKind;
}

ULONG pdlGetGreyWeights(DriverInstance* instance, CompleteDevmode* settings) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  if (!pcl) return kDefaultGreyWeights;
  // The three weights travel packed in one 32-bit value, through the map as well as through a
  // literal or setting.
  auto weights = static_cast<ULONG>(
      Mapped(pcl->greyWeightsMap, 0, ValueOf(instance, settings, pcl->greyWeights)));
  // Each low byte is one weight, and they must add up to 256. 0x00404040 adds up to 192, so the
  // default weights replace it; the top byte is not part of the sum.
  ULONG total = (weights & 0xFF) + ((weights >> 8) & 0xFF) + ((weights >> 16) & 0xFF);
  return weights && total == kGreyWeightTotal ? weights : kDefaultGreyWeights;
}

LONG pdlGetLineWidthRounding(DriverInstance* instance) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  return pcl ? static_cast<LONG>(pcl->lineWidthRounding) : 0;
}

// The answer is the reverse of the model's word: zero refuses, non-zero allows. A model without
// the record refuses too.
LONG pdlRefuseComplexClip(DriverInstance* instance, CompleteDevmode* settings) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  return !pcl || ValueOf(instance, settings, pcl->complexClipAllowed) == 0;
}

// Here a missing record means no restriction, the opposite default to pdlRefuseComplexClip.
LONG pdlRestrictFontTransforms(DriverInstance* instance, CompleteDevmode* settings) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  return pcl && ValueOf(instance, settings, pcl->restrictFontRotations) != 0;
}

// Resolves the record's word and maps it; a missing model record and a missing value record both
// give 0.
LONG pdlGetModelValue15(DriverInstance* instance, CompleteDevmode* settings) {
  const PclModelRecord* pcl = PclRecordOf(instance);
  if (!pcl || !pcl->value15) return 0;
  return MappedRecordValue(instance, settings, pcl->value15);
}

LONG pdlGetFirstResidentFontId(DriverInstance* instance) {
  const FontDownloadRecord* record = FontDownloadRecordOf(instance);
  return record ? record->firstResidentFontId : 0;
}

LONG pdlGetResidentFontCount(DriverInstance* instance) {
  const FontDownloadRecord* record = FontDownloadRecordOf(instance);
  return record ? record->residentFontCount : 0;
}

LONG pdlGetPassThroughMode(DriverInstance* instance, CompleteDevmode* settings) {
  return kModelPassThroughMode;
}

void pdlGetRasterScale(DriverInstance* instance, CompleteDevmode* settings, LONG out[4]) {
  const RenderingRecord* records = RenderingRecordsOf(instance, settings);
  // A raster-scale record supplies all four numbers together; they are not mixed with the job's
  // own resolution.
  if (records && records->rasterScale) {
    out[0] = records->rasterScale->xDpi;
    out[1] = records->rasterScale->yDpi;
    out[2] = records->rasterScale->xScale;
    out[3] = records->rasterScale->yScale;
  } else {
    out[0] = pdlGetResolutionX(instance, settings);
    out[1] = pdlGetResolutionY(instance, settings);
    // At 600 dpi the scale is 4 and at 300 dpi it is 2. The integer division gives 0 below 150
    // dpi, which the loop at the end raises to 1.
    out[2] = out[0] / kRasterScaleBaseDpi;
    out[3] = out[1] / kRasterScaleBaseDpi;
  }
  // A graphics mode value of 1 sets both scales to 1 whatever the record or the division gave, and
  // leaves the two dpi values alone. In other modes the loop only raises scales below 1.
  bool raster = pdlGetGraphicsModeValue(instance, settings) == 1;
  for (int i = 2; i < 4; ++i)
    if (raster || out[i] < 1) out[i] = 1;
}

const void* pdlGetHalftoneRecord(PclPdev* device, CompleteDevmode* settings) {
  DriverInstance* instance = device->pdev.pInstance;
  const RenderingRecord* records = RenderingRecordsOf(instance, settings);
  LONG ditherType = ReadSetting(instance, settings, kItemDitherType);
  // The dither type indexes the halftone table directly, so it has to lie within kDitherTypeCount.
  // Outside that range, or without the table, the caller gets null and must be ready for it.
  if (!records || !records->halftones || ditherType < 0 || ditherType >= kDitherTypeCount)
    return nullptr;
  return records->halftones[ditherType];
}

LONGLONG pdlGetAvailableMemory(DriverInstance* instance, CompleteDevmode* settings) {
  const auto* pcl = ModelPointer<PclModelRecord>(instance, kModelFieldPclModelRecord);
  const RenderingRecord* records = RenderingRecordsOf(instance, settings);
  // Without the model's memory tables nothing is known to be usable.
  if (!pcl || !records || !records->pageProtectionKilobytes) return 0;
  // The setting has two meanings: with a memory list it is an index into that list, and without
  // one, or with an empty one, it is the amount itself.
  LONGLONG kilobytes = ReadSetting(instance, settings, kItemPrinterMemory);
  // The list is {count, values in KB}; an index past it reads its first value.
  if (const LONG* list = pcl->classMemory; list && list[0] > 0) {
    // The first word is the count, hence the 1 added to the index. In {3, 8, 16, 32}, index 1
    // gives 16, while index 3 or -1 gives 8.
    LONGLONG index = kilobytes >= 0 && kilobytes < LONGLONG(list[0]) ? kilobytes : 0;
    kilobytes = list[1 + index];
  }
  LONG protection = ReadSetting(instance, settings, kItemPageProtection);
  // An unknown page protection setting is charged as setting 0, which keeps the index inside the
  // table.
  if (protection < 0 || protection >= kPageProtectionCount) protection = 0;
  return (kilobytes * 1024 - LONGLONG(records->pageProtectionKilobytes[protection])) * 1024;
}

// Works in model units throughout and converts to dots only at the end. The order matters: the
// paper record first, then the custom size, then the edge-to-edge override, each building on the
// values before it.
void pdlGetPageGeometry(DriverInstance* instance, CompleteDevmode* settings, PageGeometry* out) {
  LONG xDpi = pdlGetResolutionX(instance, settings);
  LONG yDpi = pdlGetResolutionY(instance, settings);
  BOOL edgeToEdge = ReadSetting(instance, settings, kItemEdgeToEdge);
  bool landscape = settings->dm.dmOrientation == DMORIENT_LANDSCAPE;

  const PaperRecord* paper = PaperOf(instance, settings->dm.dmPaperSize);
  // Zeroed so that a model without papers yields a geometry of all zeros.
  PaperGeometry page{};
  // The model has separate geometries for the two orientations, so nothing is swapped here. The
  // copy lets the steps below change the page without touching the model's table.
  if (paper) page = landscape ? *paper->landscape : *paper->portrait;

  if (paper && paper->code == kUserDefinedPaperCode) {
    LONG right = page.leftMargin;
    LONG bottom = page.topMargin;
    // The right and bottom margins are not stored, so they are derived from the record's size:
    // width 2550, left margin 50 and printable width 2425 leave 75 on the right. A width of -1
    // offers no size to subtract from, and the left and top margins are reused for the opposite
    // sides. This has to happen before the width and height are overwritten.
    if (page.width != -1) {
      right = page.width - page.leftMargin - page.printableWidth;
      bottom = page.height - page.topMargin - page.printableHeight;
    }
    LONG width = ReadSetting(instance, settings, kItemPaperWidth);
    LONG height = ReadSetting(instance, settings, kItemPaperHeight);
    // The settings hold the size in portrait sense: 1200 by 1800 becomes a page 1800 wide and 1200
    // high in landscape. The margins come from the landscape record already and need no swap.
    page.width = landscape ? height : width;
    page.height = landscape ? width : height;
    // The margins stay fixed and the printable area absorbs the new size: a width of 1800 with
    // margins of 50 and 75 leaves 1675.
    page.printableWidth = page.width - page.leftMargin - right;
    page.printableHeight = page.height - page.topMargin - bottom;
  }
  // Comes after the custom size so that the printable area takes the final width and height for
  // custom papers too.
  if (edgeToEdge) {
    page.leftMargin = 0;
    page.topMargin = 0;
    page.printableWidth = page.width;
    page.printableHeight = page.height;
  }
  // Horizontal values use the x resolution and vertical ones the y resolution. Each is rounded
  // down by itself, so margins and printable size in dots can add up to slightly less than the
  // physical size: at 200 dpi two stretches of 100 units give 66 dots each, but 200 units give
  // 133.
  out->physicalWidth = static_cast<LONG>(ToDots(page.width, xDpi));
  out->physicalHeight = static_cast<LONG>(ToDots(page.height, yDpi));
  out->printableWidth = static_cast<LONG>(ToDots(page.printableWidth, xDpi));
  out->printableHeight = static_cast<LONG>(ToDots(page.printableHeight, yDpi));
  out->leftMargin = static_cast<LONG>(ToDots(page.leftMargin, xDpi));
  out->topMargin = static_cast<LONG>(ToDots(page.topMargin, yDpi));
}

LONG pdlGetBandMemoryMegabytes(DriverInstance* instance) {
  // The model data carries no band-memory word; every model bands within the same budget.
  return kDefaultBandMemoryMegabytes;
}

// Part-relative, so a damaged part offset in the record's header falls back to the instance's
// layout.
void* pdlGetDevHTInfo(DriverInstance* instance, CompleteDevmode* settings) {
  return pdlPartSettingAddress(instance, settings, kItemDevHTInfo);
}

LONG* pdlGetMacroMode(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(pdlSettingAddress(instance, settings, kItemMacroMode));
}

COLORADJUSTMENT* pdlGetColorAdjustment(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<COLORADJUSTMENT*>(pdlSettingAddress(instance, settings, kItemColorAdjustment));
}

// This and the next four accessors return pointers into the caller's record, not copies; they stay
// valid only as long as that record does.
LONG* pdlGetSoftFontId(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(pdlPartSettingAddress(instance, settings, kItemSoftFontId));
}
LONG* pdlGetSoftFontDest(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(pdlPartSettingAddress(instance, settings, kItemSoftFontDest));
}
LONG* pdlGetSoftFontSize(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(pdlPartSettingAddress(instance, settings, kItemSoftFontSize));
}
LONG* pdlGetSoftFontChar(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(pdlPartSettingAddress(instance, settings, kItemSoftFontChar));
}
WCHAR* pdlGetSoftFontName(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<WCHAR*>(pdlPartSettingAddress(instance, settings, kItemSoftFontName));
}

// Reached as a named member of the printer part instead of through an item id, so the item-id
// service has no say in it.
LONG* pdlGetCartridge1(DriverInstance* instance, CompleteDevmode* settings) {
  return &PrinterPartOf(instance, settings)->iCartridge1;
}

LONG* pdlGetJobFinishType(DriverInstance* instance, CompleteDevmode* settings) {
  return static_cast<LONG*>(pdlPartSettingAddress(instance, settings, kItemJobFinishType));
}

// This and the setters below store one 32-bit value in the caller's record and check nothing about
// it; keeping the page counters consistent with each other is up to the caller.
void pdlSetInstructionPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemInstructionPageNumber, value);
}
void pdlSetRepeatNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemRepeatNumber, value);
}
void pdlSetPhysicalPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemPhysicalPageNumber, value);
}
void pdlSetTotalPhysicalPages(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemTotalPhysicalPages, value);
}
void pdlSetJobPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemJobPageNumber, value);
}
void pdlSetTotalJobPages(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemTotalJobPages, value);
}
// On a 64-bit build the upper half of the handle is dropped, so whoever reads the field has to
// widen it back to a HANDLE.
void pdlSetPrinterHandle(DriverInstance* instance, CompleteDevmode* settings, HANDLE value) {
  // The runtime field holds the handle's 32-bit value.
  WriteRuntimeSetting(instance, settings, kItemPrinterHandle,
                      static_cast<LONG>(reinterpret_cast<ULONG_PTR>(value)));
}
void pdlSetCopyNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemCopyNumber, value);
}
void pdlSetInsertedBlankPage(DriverInstance* instance, CompleteDevmode* settings, LONG value) {
  WriteRuntimeSetting(instance, settings, kItemInsertedBlankPage, value);
}

// Model field 81: a table of 8-byte entries (first word the tolerance) or null, and a
// value-or-setting.
struct AspectToleranceEntry {
  // The only word of the entry that is read; the second one keeps the entries 8 bytes apart.
  LONG tolerance;
  LONG reserved;
};
// The value is an index into the table when there is one and the tolerance itself when there is
// none.
struct AspectToleranceRecord {
  const AspectToleranceEntry* table;
  ValueOrSetting value;
};

// Takes the settings before the instance, the reverse of the other accessors here. A tolerance is
// accepted only from 0 to 100, and anything else reads as 0.
LONG pdlGetAspectTolerance(CompleteDevmode* settings, DriverInstance* instance) {
  const auto* record = ModelPointer<AspectToleranceRecord>(instance, kModelFieldPathFillRecord);
  if (!record) return 0;
  LONG tolerance;
  // A word that refers to a setting is resolved first and then looked up: setting value 2 with
  // tolerances {0, 5, 10} gives 10, and without a table the setting's value is the tolerance.
  if (record->value & kSettingRegionMask) {
    LONG value = ValueOf(instance, settings, record->value);
    // The table has an entry for every value of the setting; a negative value has none.
    tolerance = !record->table ? value : value >= 0 ? record->table[value].tolerance : 0;
  } else {
    // A literal counts only without a table; with a table present it gives 0.
    tolerance = record->table ? 0 : LONG(record->value);
  }
  return tolerance >= 0 && tolerance <= 100 ? tolerance : 0;
}
