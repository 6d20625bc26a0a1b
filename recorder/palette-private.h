// Palette records of the journal: the colour translation of a bitmap captured as a colour table
// or as three colour masks, and written once per page (JR_PALETTE, shared/journal-format.h).
#ifndef VELMAR_RECORDER_PALETTE_PRIVATE_H
#define VELMAR_RECORDER_PALETTE_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "recorder/recorder-private.h"

constexpr ULONG kPaletteCaptureMaxEntries = 256;

// A captured palette: a colour table of 0x00RRGGBB entries, or (bitFields 1) the red, green and
// blue masks. Only the first `count` entries are meaningful, so a copy may keep just
// jfPaletteCaptureBytes of it.
struct PaletteCapture {
  ULONG count;      // entries as written; 0 records no palette
  ULONG bitFields;  // 1: the entries are three colour masks
  ULONG entries[kPaletteCaptureMaxEntries];
};
inline ULONG jfPaletteCaptureBytes(const PaletteCapture* capture) {
  return ULONG(offsetof(PaletteCapture, entries)) + capture->count * ULONG(sizeof(ULONG));
}

// Captures the palette of a bitmap of `sourceFormat` (a BMF_* value) drawn through `translation`
// (or none) onto the device surface.
void jfBuildPalette(CorePdev* device, XLATEOBJ* translation, ULONG sourceFormat,
                    PaletteCapture* capture);
// The red, green and blue masks of a 16- or 32-bit source, probed through the translation; FALSE
// when no channel was found.
BOOL jfDeriveColourMasks(XLATEOBJ* translation, ULONG masks[3]);
// Writes the captured palette, or finds the same colour table written on this page; `reference`
// gets its offset (0 for an empty capture). Returns 0, the sticky error, or 14.
LONG jfWritePalette(CorePdev* device, const PaletteCapture* capture, ULONG* reference);
// jfBuildPalette and jfWritePalette together.
LONG jfWritePaletteFor(CorePdev* device, XLATEOBJ* translation, ULONG sourceFormat,
                       ULONG* reference);
// Forgets the page's palettes (at the end of each page and of the state).
void jfFreePagePalettes(JobFinishingState* state);

#endif
