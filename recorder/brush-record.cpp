// Brush and pen records. A solid brush is no record but its colour with bit 31 set; a hatch or
// pattern brush is realized once (the engine keeps the realization with the brush) and written
// once per document, its offset kept in the realization with the document's serial number; a
// pen is written anew for every stroke.
#include <atomic>
#include <cstring>

#include "recorder/palette-private.h"
#include "recorder/recorder-private.h"
#include "recorder/surface-private.h"

// The recorder's realization of a hatch or pattern brush, which the engine keeps with the brush.
// A pattern's palette capture and coded surface follow it.
struct RealizedBrush {
  ULONG offset;          // the brush record's journal offset once written, else 0
  ULONG documentSerial;  // the document that offset belongs to; 0 never written
  ULONG foreground;      // the hatch colour
  ULONG background;
  ULONG style;         // a hatch style 0-5, kRealizedPatternStyle and above a pattern
  ULONG paletteBytes;  // the palette capture's bytes
  ULONG surfaceBytes;  // the coded surface's bytes, header included
};
constexpr ULONG kRealizedPatternStyle = HS_DDI_MAX;

namespace {

constexpr LONG kErrorOutOfMemory = 14;
constexpr LONG kErrorInvalidParameter = 87;
constexpr ULONG kNoSolidColour = 0xFFFFFFFF;
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

// The serial number of the next document of the module; 0 is never given out.
std::atomic<ULONG> nextDocumentSerial{1};

ULONG DeviceColour(JobFinishingState* state, ULONG value) {
  if (state->paletteFlag) return state->palette[value & 1] & kJournalColourMask;
  return value & kJournalColourMask;
}

bool IsPattern(const RealizedBrush* brush) { return brush->style >= kRealizedPatternStyle; }

BYTE* PatternPalette(RealizedBrush* brush) { return reinterpret_cast<BYTE*>(brush + 1); }
BYTE* PatternSurface(RealizedBrush* brush) { return PatternPalette(brush) + brush->paletteBytes; }

// A floating width or style entry as an integer, truncated, held within the i32 range.
LONG FloatToLong(FLOATL value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return 0x7FFFFFFF;
  if (value <= -2147483648.0f) return LONG(0x80000000);
  return LONG(value);
}

ULONG FloatBits(FLOATL value) {
  ULONG bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool IsIdentity(const XFORML& form) {
  return form.eM11 == 1 && form.eM12 == 0 && form.eM21 == 0 && form.eM22 == 1 && form.eDx == 0 &&
         form.eDy == 0;
}

// The state's pen buffer, grown to hold `bytes`.
BYTE* PenBuffer(JobFinishingState* state, ULONG bytes) {
  if (bytes <= state->penRecordCapacity) return state->penRecord;
  auto* grown = static_cast<BYTE*>(pdlAlloc(bytes));
  if (!grown) return nullptr;
  pdlFree(state->penRecord);
  state->penRecord = grown;
  state->penRecordCapacity = bytes;
  return grown;
}

}  // namespace

ULONG jfNextDocumentSerial() {
  ULONG serial = nextDocumentSerial.fetch_add(1);
  if (serial == 0) serial = nextDocumentSerial.fetch_add(1);
  return serial;
}

ULONG jfDeviceColour(JobFinishingState* state, ULONG value) { return DeviceColour(state, value); }

BOOL jfRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*,
                    XLATEOBJ* translation, ULONG hatch) {
  CorePdev* device = jfDeviceOf(target);
  JobFinishingState* state = jfStateOf(device);
  if (!state || state->stickyError || !brush) return FALSE;
  ULONG* vector = translation ? XLATEOBJ_piVector(translation) : nullptr;
  ULONG foreground = vector ? vector[1] : kBlack;
  ULONG background = vector ? vector[0] : kWhite;
  if (hatch < kRealizedPatternStyle) {
    auto* realized =
        static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, sizeof(RealizedBrush)));
    if (!realized) return FALSE;
    memset(realized, 0, sizeof *realized);
    realized->foreground = foreground;
    realized->background = background;
    realized->style = hatch;
    return TRUE;
  }
  // A pattern: its palette captured and its surface coded now, so that the brush can be written
  // on any later page; the mask is not kept.
  if (!pattern) return FALSE;
  PaletteCapture capture;
  jfBuildPalette(device, translation, pattern->iBitmapFormat, &capture);
  ULONG paletteBytes = jfPaletteCaptureBytes(&capture);
  SurfaceMemory coded = {};
  if (jfWriteSurface(device, pattern, translation, 0, nullptr, &coded) ||
      coded.bytes < sizeof(BitmapTileHeader)) {
    jfFreeSurfaceMemory(&coded);
    return FALSE;
  }
  ULONG bytes = ULONG(sizeof(RealizedBrush)) + paletteBytes + coded.bytes;
  auto* realized = bytes > coded.bytes
                       ? static_cast<RealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, bytes))
                       : nullptr;
  if (!realized) {
    jfFreeSurfaceMemory(&coded);
    return FALSE;
  }
  memset(realized, 0, bytes);
  realized->foreground = foreground;
  realized->background = background;
  realized->style = hatch;
  realized->paletteBytes = paletteBytes;
  realized->surfaceBytes = coded.bytes;
  memcpy(PatternPalette(realized), &capture, paletteBytes);
  memcpy(PatternSurface(realized), coded.data, coded.bytes);
  jfFreeSurfaceMemory(&coded);
  return TRUE;
}

BOOL jfWriteBrush(CorePdev* device, BRUSHOBJ* brush, ULONG* reference) {
  JobFinishingState* state = jfStateOf(device);
  *reference = 0;
  if (!state || state->stickyError) return FALSE;
  if (!brush) return TRUE;
  if (brush->iSolidColor != kNoSolidColour) {
    *reference = DeviceColour(state, brush->iSolidColor) | kJournalSolidBrushBit;
    return TRUE;
  }
  auto* realized = static_cast<RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
  if (!realized) {
    EngSetLastError(kErrorInvalidParameter);
    return FALSE;
  }
  if (realized->offset && realized->documentSerial == state->documentSerial) {
    *reference = realized->offset;
    return TRUE;
  }
  if (!IsPattern(realized)) {
    // A record type that could not be written (no page to open) leaves the record out.
    if (jfWriteRecordType(device, JR_BRUSH)) return FALSE;
    HatchedBrushRecord record = {};
    record.head.dwOwnOffset = state->runningByteCount - 1;
    record.head.wKind = kBrushKindHatched;
    record.dwHatchColour = DeviceColour(state, realized->foreground);
    record.dwBackgroundColour = DeviceColour(state, realized->background);
    record.wHatchStyle = WORD(realized->style);
    jfWriteBytes(device, &record, sizeof record);
    if (state->stickyError) return FALSE;
    realized->offset = record.head.dwOwnOffset;
    realized->documentSerial = state->documentSerial;
    *reference = realized->offset;
    return TRUE;
  }
  // A pattern: its palette first, then the kept surface with the palette's reference and the
  // next surface index of this document, its size entered in the surface-size table.
  PaletteCapture capture = {};
  memcpy(&capture, PatternPalette(realized), realized->paletteBytes);
  ULONG palette = 0;
  if (jfWritePalette(device, &capture, &palette)) return FALSE;
  ULONG dataBytes = realized->surfaceBytes - ULONG(sizeof(BitmapTileHeader));
  BitmapTileHeader header;
  memcpy(&header, PatternSurface(realized), sizeof header);
  ULONG index = 0;
  if (jfAddSurfaceSize(state, dataBytes, &index)) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }
  header.dwIndex = index;
  header.dwPalette = palette;
  if (jfWriteRecordType(device, JR_BRUSH)) return FALSE;
  PatternBrushHead head = {};
  head.head.dwOwnOffset = state->runningByteCount - 1;
  head.head.wKind = kBrushKindPattern;
  head.cbSurface = realized->surfaceBytes;
  jfWriteBytes(device, &head, sizeof head);
  jfWriteBytes(device, &header, sizeof header);
  jfWriteBytes(device, PatternSurface(realized) + sizeof header, dataBytes);
  if (state->stickyError) return FALSE;
  realized->offset = head.head.dwOwnOffset;
  realized->documentSerial = state->documentSerial;
  *reference = realized->offset;
  return TRUE;
}

BOOL jfWritePen(CorePdev* device, BRUSHOBJ* brush, LINEATTRS* line, XFORMOBJ* transform,
                ULONG* reference) {
  JobFinishingState* state = jfStateOf(device);
  *reference = 0;
  if (!state || state->stickyError) return FALSE;
  PenRecordHead head = {};
  ULONG brushReference = 0;
  if (!jfWriteBrush(device, brush, &brushReference)) return FALSE;
  head.dwBrush = brushReference;
  LINEATTRS cosmetic = {};
  if (!line) line = &cosmetic;
  bool geometric = line->fl & LA_GEOMETRIC;
  XFORML form = {1, 0, 0, 1, 0, 0};
  if (geometric) {
    head.dwStyle = kPenGeometric;
    if (line->iJoin == JOIN_BEVEL) head.dwStyle |= kPenJoinBevel;
    if (line->iJoin == JOIN_MITER) head.dwStyle |= kPenJoinMiter;
    if (line->iEndCap == ENDCAP_SQUARE) head.dwStyle |= kPenEndSquare;
    if (line->iEndCap == ENDCAP_BUTT) head.dwStyle |= kPenEndFlat;
    head.lWidth = FloatToLong(line->elWidth.e);
    if (transform && XFORMOBJ_iGetXform(transform, &form) == DDI_ERROR) return FALSE;
  } else {
    head.lWidth = line->elWidth.l;
  }
  head.dwMiterLimit = FloatBits(line->eMiterLimit);
  head.fTransform = geometric && !IsIdentity(form);
  head.cStyle = line->pstyle ? line->cstyle : 0;

  ULONG styleBytes = head.cStyle * ULONG(sizeof(LONG));
  ULONG transformBytes = head.fTransform ? ULONG(sizeof(form)) : 0;
  ULONG bytes = ULONG(sizeof head) + styleBytes + transformBytes;
  if (head.cStyle > 0x1000000 || bytes < styleBytes) {
    EngSetLastError(kErrorInvalidParameter);
    return FALSE;
  }
  BYTE* record = PenBuffer(state, bytes);
  if (!record) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }
  for (ULONG i = 0; i < head.cStyle; ++i) {
    LONG entry = geometric ? FloatToLong(line->pstyle[i].e) : line->pstyle[i].l;
    memcpy(record + sizeof head + i * sizeof(LONG), &entry, sizeof entry);
  }
  if (transformBytes) memcpy(record + sizeof head + styleBytes, &form, sizeof form);
  if (jfWriteRecordType(device, JR_PEN)) return FALSE;
  head.dwOwnOffset = state->runningByteCount - 1;
  memcpy(record, &head, sizeof head);
  jfWriteBytes(device, record, bytes);
  if (state->stickyError) return FALSE;
  *reference = head.dwOwnOffset;
  return TRUE;
}
