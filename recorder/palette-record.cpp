// Palette records: what a bitmap's pixel values mean, captured from the colour translation of
// the call that draws it, as a colour table or as the three colour masks of a 16- or 32-bit
// bitmap. A colour table is written once per page: the page's palette list keeps a copy of each
// one written, and the list is emptied when the page ends. Colour masks are written each time.
#include <cstring>

#include "recorder/palette-private.h"

// A palette record written on the current page; its entries follow the node.
struct PagePalette {
  PagePalette* next;
  ULONG offset;
  ULONG checksum;
  ULONG count;
};

namespace {

constexpr LONG kErrorInvalid = 87;  // ERROR_INVALID_PARAMETER

ULONG* EntriesOf(PagePalette* palette) { return reinterpret_cast<ULONG*>(palette + 1); }

// The engine's 0x00BBGGRR colour as a colour-table entry, 0x00RRGGBB.
ULONG TableEntryOf(ULONG colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

bool Trivial(XLATEOBJ* translation) { return !translation || (translation->flXlate & XO_TRIVIAL); }

bool OneBitDevice(const JobFinishingState* state) { return state->surfaceFormat == BMF_1BPP; }

// The usual masks of a 16- or 32-bit bitmap, red, green, blue; a bitmap with them needs no
// palette.
bool UsualMasks(ULONG sourceFormat, const ULONG masks[3]) {
  static constexpr ULONG k16[3] = {0x7C00, 0x03E0, 0x001F};
  static constexpr ULONG k32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  const ULONG* usual = sourceFormat == BMF_16BPP ? k16 : k32;
  return masks[0] == usual[0] && masks[1] == usual[1] && masks[2] == usual[2];
}

}  // namespace

BOOL jfDeriveColourMasks(XLATEOBJ* translation, ULONG masks[3]) {
  // The channels of a translated colour, red, green and blue, in the engine's 0x00BBGGRR form.
  static constexpr ULONG kChannels[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  masks[0] = masks[1] = masks[2] = 0;
  BOOL found = FALSE;
  ULONG bit = 0;
  while (bit < 24) {
    ULONG colour = XLATEOBJ_iXlate(translation, ULONG(1) << bit);
    if (!colour) {
      ++bit;
      continue;
    }
    int channel = (colour & kChannels[0]) ? 0 : (colour & kChannels[1]) ? 1 : 2;
    // Widen the mask until it gives the channel's full value; a mask that never does ends the
    // probing at bit 23 with what was widened.
    ULONG mask = ULONG(1) << bit;
    while ((XLATEOBJ_iXlate(translation, mask) & kChannels[channel]) != kChannels[channel] &&
           bit < 23) {
      ++bit;
      mask |= ULONG(1) << bit;
    }
    masks[channel] |= mask;
    found = TRUE;
    ++bit;
  }
  return found;
}

void jfBuildPalette(CorePdev* device, XLATEOBJ* translation, ULONG sourceFormat,
                    PaletteCapture* capture) {
  JobFinishingState* state = jfStateOf(device);
  capture->count = 0;
  capture->bitFields = 0;
  if (!state) return;
  const bool indexed = translation && translation->iSrcType == PAL_INDEXED;
  const bool table = translation && (translation->flXlate & XO_TABLE);
  ULONG count = 0;
  if ((indexed || table) && translation->cEntries) {
    count = translation->cEntries;
  } else if (Trivial(translation) && OneBitDevice(state)) {
    count = 2;
  }
  if (count > kPaletteCaptureMaxEntries) count = kPaletteCaptureMaxEntries;

  const bool trivialOneBit = Trivial(translation) && OneBitDevice(state);
  if ((sourceFormat == BMF_16BPP || sourceFormat == BMF_32BPP) && !trivialOneBit && translation) {
    ULONG masks[3];
    if (jfDeriveColourMasks(translation, masks) && !UsualMasks(sourceFormat, masks)) {
      capture->count = kPaletteBitFieldEntries;
      capture->bitFields = 1;
      memcpy(capture->entries, masks, sizeof masks);
      return;
    }
  }

  capture->count = count;
  if (!count) return;
  if (OneBitDevice(state) && translation) {
    // The source's own colours, read into the entries and converted where they stand.
    ULONG available = XLATEOBJ_cGetPalette(translation, XO_SRCPALETTE, count, capture->entries);
    if (available) {
      for (ULONG i = 0; i < count; ++i)
        capture->entries[i] = i < available ? TableEntryOf(capture->entries[i]) : 0;
      return;
    }
  }
  const ULONG* vector = translation ? XLATEOBJ_piVector(translation) : nullptr;
  for (ULONG i = 0; i < count; ++i) {
    ULONG value = vector ? vector[i] : translation ? XLATEOBJ_iXlate(translation, i) : i;
    if (OneBitDevice(state)) value = jfDeviceColour(state, value);
    capture->entries[i] = TableEntryOf(value);
  }
}

LONG jfWritePalette(CorePdev* device, const PaletteCapture* capture, ULONG* reference) {
  JobFinishingState* state = jfStateOf(device);
  *reference = 0;
  if (!state) return kErrorInvalid;
  if (state->stickyError) return state->stickyError;
  if (!capture->count) return 0;
  ULONG count = capture->count;
  ULONG checksum = 0;
  for (ULONG i = 0; i < count; ++i) checksum += capture->entries[i];
  if (!capture->bitFields) {
    for (PagePalette* palette = state->pagePalettes; palette; palette = palette->next) {
      if (palette->count != count || palette->checksum != checksum) continue;
      const ULONG* entries = EntriesOf(palette);
      ULONG i = 0;
      while (i < count && ((entries[i] ^ capture->entries[i]) & kJournalColourMask) == 0) ++i;
      if (i == count) {
        *reference = palette->offset;
        return 0;
      }
    }
  }

  ULONG offset = state->memoryMode ? 0 : state->runningByteCount;
  PaletteRecordHead head{};
  head.dwOwnOffset = offset;
  head.cEntries = WORD(count);
  head.fBitFields = capture->bitFields;
  LONG error = jfWriteRecordType(device, JR_PALETTE);
  if (!error) error = jfWriteBytes(device, &head, sizeof head);
  if (!error) error = jfWriteBytes(device, capture->entries, count * ULONG(sizeof(ULONG)));
  if (error) return error;
  *reference = offset;
  // A colour table is kept for the rest of the page; without memory for the copy it is simply
  // written again when it is needed again.
  if (!capture->bitFields && offset) {
    auto* copy = static_cast<PagePalette*>(pdlAlloc(sizeof(PagePalette) + count * sizeof(ULONG)));
    if (copy) {
      *copy = {state->pagePalettes, offset, checksum, count};
      memcpy(EntriesOf(copy), capture->entries, count * sizeof(ULONG));
      state->pagePalettes = copy;
    }
  }
  return 0;
}

LONG jfWritePaletteFor(CorePdev* device, XLATEOBJ* translation, ULONG sourceFormat,
                       ULONG* reference) {
  PaletteCapture capture;
  jfBuildPalette(device, translation, sourceFormat, &capture);
  return jfWritePalette(device, &capture, reference);
}

void jfFreePagePalettes(JobFinishingState* state) {
  for (PagePalette* palette = state->pagePalettes; palette;) {
    PagePalette* next = palette->next;
    pdlFree(palette);
    palette = next;
  }
  state->pagePalettes = nullptr;
}
