// Soft fonts: the records of the fonts the job downloads into the printer, their PCL font IDs,
// the printer memory they hold and their life across device resets.
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"
#include "pcl/truetype-private.h"

namespace {

// While iMacroMode is 1 the IDs are 8,000 lower, so only the bits whose IDs stay at 1 or above
// are searched: bits 0 to 8,382.
constexpr ULONG kMacroModeSearchBits = kFontIdSearchBits - kMacroModeIdLowering;

BOOL MacroModeOn(PclPdev* device) {
  const LONG* mode = pdlGetMacroMode(device->pdev.pInstance, device->pdev.pSettings);
  return mode && *mode == 1;
}

ULONG SearchableIdBits(PclPdev* device) {
  return MacroModeOn(device) ? kMacroModeSearchBits : kFontIdSearchBits;
}

ULONG RecordSubFontCount(const SoftFontRecord* record) { return SubFontCount(record->glyphCount); }

// The sub-font number of sub-font `subFont` of the record.
ULONG SubFontNumber(PclPdev* device, const SoftFontRecord* record, ULONG subFont) {
  return record->idBase + subFont + (MacroModeOn(device) ? kMacroModeIdLowering : 0);
}

BOOL IdBitSet(const PclSoftFontState& state, ULONG bit) {
  return (state.idMap[bit / 8] >> (bit % 8)) & 1;
}

void SetIdBits(PclSoftFontState& state, ULONG first, ULONG count, BOOL set) {
  for (ULONG bit = first; bit < first + count && bit < kFontIdMapBytes * 8; ++bit) {
    BYTE mask = BYTE(1u << (bit % 8));
    if (set)
      state.idMap[bit / 8] |= mask;
    else
      state.idMap[bit / 8] &= BYTE(~mask);
  }
}

// The first bit of the lowest run of `count` clear bits of the ID map, or -1 when none.
LONG FindFreeIdRun(PclPdev* device, ULONG count) {
  const PclSoftFontState& state = device->softFonts;
  ULONG limit = SearchableIdBits(device);
  ULONG run = 0;
  for (ULONG bit = 0; bit < limit; ++bit) {
    if (IdBitSet(state, bit)) {
      run = 0;
      continue;
    }
    if (++run == count) return LONG(bit + 1 - count);
  }
  return -1;
}

// The least recently used record that holds printer memory, other than `spared`; null when none.
SoftFontRecord* ChooseVictim(PclPdev* device, const SoftFontRecord* spared) {
  SoftFontRecord* victim = nullptr;
  for (SoftFontRecord* record = device->softFonts.records; record; record = record->next) {
    if (record == spared || !record->holdsMemory) continue;
    if (!victim || record->sequence < victim->sequence) victim = record;
  }
  return victim;
}

// Whether the selection value `number` names one of the record's sub-fonts.
BOOL NumberOfRecord(PclPdev* device, const SoftFontRecord* record, ULONG number) {
  ULONG first = SubFontNumber(device, record, 0);
  return number >= first && number < first + RecordSubFontCount(record);
}

// Every current-font value that names one of the record's sub-fonts is forgotten, so that the
// next use of an ID selects again.
void ForgetRecordSelections(PclPdev* device, const SoftFontRecord* record) {
  PclTextState& text = device->text;
  if (NumberOfRecord(device, record, text.pclFont)) text.pclFont = 0;
  if (NumberOfRecord(device, record, text.pclSecondFont)) text.pclSecondFont = 0;
  if (NumberOfRecord(device, record, text.hpglFont)) text.hpglFont = 0;
}

// Deletes every downloaded sub-font of the record from the printer (outlines and bitmaps alike)
// and clears their bits.
void DeleteDownloadedSubFonts(PclPdev* device, SoftFontRecord* record) {
  ULONG subFonts = RecordSubFontCount(record);
  for (ULONG subFont = 0; subFont < subFonts; ++subFont) {
    if (!SubFontDownloaded(record, subFont)) continue;
    FlushTextRun(device, TRUE);
    ULONG id = kFontIdTop - SubFontNumber(device, record, subFont);
    pdlWriteFormat(device, LANG_PCL, "\x1b*c%dD\x1b*c2F", id);
    record->subFontBits[subFont / 8] &= BYTE(~(1u << (subFont % 8)));
  }
  ForgetRecordSelections(device, record);
}

void GiveBackMemory(PclPdev* device, SoftFontRecord* record) {
  if (record->memoryHeld) pdlGivePrinterMemory(device, record->memoryHeld);
  record->memoryHeld = 0;
}

// The record deleted from the printer and freed: eviction, and the scripts' deletion modes.
void DeleteSoftFontRecord(PclPdev* device, SoftFontRecord* record) {
  GiveBackMemory(device, record);
  DeleteDownloadedSubFonts(device, record);
  FreeSoftFontRecord(device, record);
}

BOOL UsesWideSpace(BYTE charSet) {
  return charSet == SHIFTJIS_CHARSET || charSet == HANGEUL_CHARSET || charSet == JOHAB_CHARSET ||
         charSet == GB2312_CHARSET || charSet == CHINESEBIG5_CHARSET;
}

USHORT LowestSpecialCode(const IFIMETRICS* metrics) {
  USHORT lowest = metrics->wcFirstChar;
  if (metrics->wcDefaultChar < lowest) lowest = metrics->wcDefaultChar;
  if (metrics->wcBreakChar < lowest) lowest = metrics->wcBreakChar;
  return lowest;
}

// The record's TrueType side: the file image parsed for outlines, or the record made bitmap
// only.
void ChooseOutlinesOrBitmaps(PclPdev* device, SoftFontRecord* record, FONTOBJ* fontObject,
                             BOOL outline, STROBJ* string) {
  const IFIMETRICS* metrics = record->metrics;
  BOOL symbolCharSet = metrics->jWinCharSet == SYMBOL_CHARSET;
  if (outline) {
    ULONG size = 0;
    const void* file = FONTOBJ_pvTrueTypeFontFile(fontObject, &size);
    if (file && size) {
      record->fontFile = static_cast<const BYTE*>(file);
      record->fontFileSize = size;
      if (ParseTrueTypeFile(device, record, FaceNameOf(metrics))) {
        record->unbound = !(device->featureFlags & kFeatureEightBitFonts) && !symbolCharSet;
        record->glyphIndexMode = !symbolCharSet && !(record->encodings & 1);
        if (string && (string->flAccel & SO_GLYPHINDEX_TEXTOUT)) record->glyphIndexMode = 1;
        return;
      }
      record->fontFile = nullptr;
      record->fontFileSize = 0;
    }
  }
  record->flags |= kSoftFontBitmapOnly;
  record->glyphIndexMode = 1;
}

void LookUpSpaceGlyphs(SoftFontRecord* record) {
  if (record->flags & kSoftFontBitmapOnly) return;
  ULONG glyph = 0;
  if (LookupGlyph(record, 0x20, &glyph)) record->spaceGlyph = USHORT(glyph);
  if (UsesWideSpace(record->metrics->jWinCharSet) && LookupGlyph(record, 0x3000, &glyph))
    record->wideSpaceGlyph = USHORT(glyph);
}

}  // namespace

ULONG SoftFontNumber(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  return SubFontNumber(device, record, SubFontOf(record, glyph));
}

ULONG SoftFontId(PclPdev* device, const SoftFontRecord* record, ULONG glyph) {
  return kFontIdTop - SoftFontNumber(device, record, glyph);
}

SoftFontRecord* CreateSoftFontRecord(PclPdev* device, ULONG glyphCount, FONTOBJ* fontObject,
                                     BOOL outline, STROBJ* string) {
  if (!fontObject || !glyphCount) return nullptr;
  const IFIMETRICS* metrics = FONTOBJ_pifi(fontObject);
  if (!metrics) return nullptr;
  ULONG subFonts = SubFontCount(glyphCount);
  // A font with more sub-fonts than there are IDs could never be given its IDs.
  if (subFonts > SearchableIdBits(device)) return nullptr;
  ULONGLONG size = ULONGLONG(sizeof(SoftFontRecord)) + (ULONGLONG(glyphCount) + 7) / 8 +
                   (subFonts + 7) / 8;
  if (size > 0xFFFFFFFFull) return nullptr;
  auto* record = static_cast<SoftFontRecord*>(pdlAlloc(ULONG(size)));
  if (!record) return nullptr;
  memset(record, 0, size_t(size));
  record->recordSize = ULONG(size);
  record->realizationId = fontObject->iUniq;
  record->fileId = fontObject->iTTUniq;
  record->metrics = metrics;
  record->lowestSpecialCode = LowestSpecialCode(metrics);
  record->owner = device;
  record->glyphCount = glyphCount;
  record->glyphBits = reinterpret_cast<BYTE*>(record + 1);
  record->subFontBits = record->glyphBits + (glyphCount + 7) / 8;
  ChooseOutlinesOrBitmaps(device, record, fontObject, outline, string);
  PclSoftFontState& state = device->softFonts;
  record->sequence = state.sequence++;

  LONG start;
  while ((start = FindFreeIdRun(device, subFonts)) < 0) {
    SoftFontRecord* victim = ChooseVictim(device, nullptr);
    if (!victim) {
      // No IDs can be had: the caller prints the text another way.
      FreeSoftFontRecord(device, record);
      return nullptr;
    }
    DeleteSoftFontRecord(device, victim);
  }
  SetIdBits(state, ULONG(start), subFonts, TRUE);
  record->idBase = ULONG(start) + 1;
  record->next = state.records;
  state.records = record;
  LookUpSpaceGlyphs(record);
  return record;
}

SoftFontRecord* FindSoftFontRecord(PclPdev* device, FONTOBJ* fontObject, BOOL outline) {
  if (!fontObject) return nullptr;
  for (SoftFontRecord* record = device->softFonts.records; record; record = record->next) {
    if (record->fileId != fontObject->iTTUniq) continue;
    // Outlines serve every size of the file; bitmaps only their own realisation.
    if ((outline && !(record->flags & kSoftFontBitmapOnly)) ||
        record->realizationId == fontObject->iUniq)
      return record;
  }
  return nullptr;
}

void StampSoftFont(PclPdev* device, SoftFontRecord* record) {
  record->sequence = device->softFonts.sequence++;
}

LONG ReserveFontMemory(PclPdev* device, SoftFontRecord* record, LONG bytes, BOOL* reset) {
  if (reset) *reset = FALSE;
  if (bytes < 0) bytes = 0;
  if (!pdlTakePrinterMemory(device, bytes)) {
    while (!pdlHasPrinterMemory(device)) {
      if (SoftFontRecord* victim = ChooseVictim(device, record)) {
        DeleteSoftFontRecord(device, victim);
        continue;
      }
      if (!record->memoryHeld) break;
      ResetSoftFontDownloads(device, record);
      if (reset) *reset = TRUE;
    }
    if (!pdlHasPrinterMemory(device)) {
      // More than the whole budget: nothing is charged and the run goes as glyph images.
      pdlGivePrinterMemory(device, bytes);
      return -1;
    }
  }
  record->holdsMemory = 1;
  pdlSelectDataOp(device, FALSE);
  record->memoryHeld += bytes;
  return record->memoryHeld;
}

void ResetSoftFontDownloads(PclPdev* device, SoftFontRecord* record) {
  DeleteDownloadedSubFonts(device, record);
  memset(record->glyphBits, 0, (record->glyphCount + 7) / 8);
  GiveBackMemory(device, record);
}

void FreeSoftFontRecord(PclPdev* device, SoftFontRecord* record) {
  if (!record) return;
  PclSoftFontState& state = device->softFonts;
  for (SoftFontRecord** link = &state.records; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      break;
    }
  }
  if (record->idBase) {
    SetIdBits(state, record->idBase - 1, RecordSubFontCount(record), FALSE);
    ForgetRecordSelections(device, record);
  }
  FreeTrueTypeFont(record->trueType);
  if (record->engineGlyphBuffer) EngFreeMem(record->engineGlyphBuffer);
  pdlFree(record);
}

void DropSoftFonts(PclPdev* device, BOOL all) {
  SoftFontRecord* record = device->softFonts.records;
  while (record) {
    SoftFontRecord* next = record->next;
    if (all || record->holdsMemory) {
      GiveBackMemory(device, record);
      FreeSoftFontRecord(device, record);
    }
    record = next;
  }
  device->text.pclFont = 0;
  device->text.hpglFont = 0;
}

void DeleteSoftFonts(PclPdev* device, BOOL all) {
  SoftFontRecord* record = device->softFonts.records;
  while (record) {
    SoftFontRecord* next = record->next;
    if (all || record->holdsMemory) DeleteSoftFontRecord(device, record);
    record = next;
  }
  device->text.pclFont = 0;
  device->text.hpglFont = 0;
}

BOOL RefreshSoftFontFile(PclPdev* device, SoftFontRecord* record, FONTOBJ* fontObject) {
  if (const IFIMETRICS* metrics = FONTOBJ_pifi(fontObject)) record->metrics = metrics;
  if (record->flags & kSoftFontBitmapOnly) return TRUE;
  ULONG size = 0;
  const void* file = FONTOBJ_pvTrueTypeFontFile(fontObject, &size);
  if (!file || size != record->fontFileSize) return FALSE;
  // A file that failed to parse last time is parsed again.
  if (file == record->fontFile && record->trueType) return TRUE;
  record->fontFile = static_cast<const BYTE*>(file);
  return ParseTrueTypeFile(device, record, FaceNameOf(record->metrics));
}

void BeginFontDownload(PclPdev* device, SoftFontRecord* record) {
  pdlSelectDataOp(device, !record->holdsMemory);
}

void EndFontDownload(PclPdev* device) { pdlSelectDataOp(device, FALSE); }

void pdlCarrySoftFonts(PclPdev* newDevice, PclPdev* oldDevice) {
  DropSoftFonts(newDevice, TRUE);
  PclSoftFontState& to = newDevice->softFonts;
  PclSoftFontState& from = oldDevice->softFonts;
  to.sequence = from.sequence;
  to.records = from.records;
  memcpy(to.idMap, from.idMap, sizeof to.idMap);
  // The fonts stay in the printer: what they hold is charged to the new device's budget.
  for (SoftFontRecord* record = to.records; record; record = record->next) {
    record->owner = newDevice;
    if (record->memoryHeld) pdlTakePrinterMemory(newDevice, record->memoryHeld);
  }
  from.sequence = 0;
  from.records = nullptr;
  memset(from.idMap, 0, sizeof from.idMap);
}

void pdlDropSoftFonts(PclPdev* device) { DropSoftFonts(device, TRUE); }

void pdlDeleteSoftFonts(PclPdev* device, LONG kind) {
  if (kind == 1 || kind == 2)
    DeleteSoftFonts(device, FALSE);
  else if (kind == 3 || kind == 4)
    DeleteSoftFonts(device, TRUE);
}
