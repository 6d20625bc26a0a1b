// Bitmap surfaces of the journal: a bitmap written as a BitmapTileHeader and its coded tiles
// (shared/journal-format.h), into the journal or into a memory block that a pattern brush keeps
// until its record is written; the document's surface-size table; and the line codecs.
#ifndef VELMAR_RECORDER_SURFACE_PRIVATE_H
#define VELMAR_RECORDER_SURFACE_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "recorder/recorder-private.h"

// A surface coded into memory: the header and its data, in a block of the module heap that grows
// in steps of kSurfaceMemoryStep bytes. Free it with jfFreeSurfaceMemory.
struct SurfaceMemory {
  BYTE* data;      // null until the first byte
  ULONG bytes;     // header and data
  ULONG capacity;  // a multiple of kSurfaceMemoryStep
};
constexpr ULONG kSurfaceMemoryStep = 8192;

// Writes `bitmap` as a surface cropped to `area` (the whole bitmap without one; a run-length
// bitmap always whole), its header naming the palette record `palette` (0 none); `translation`
// (or none) decides the plane order of a 24-bit bitmap. An absent bitmap writes nothing.
//
// Into the journal (`memory` null): the surface gets the next index of the document and its data
// size is appended to the surface-size table. Since it stands inside a record its caller has
// begun, the caller makes room in the table first (jfReserveSurfaceSizes); should the table still
// not grow, the journal cannot be completed and the sticky error becomes 14.
//
// Into `memory`: the same bytes with index 0, appended to the block; the table is not touched
// (the brush record that carries the surface gives it its index, jfAddSurfaceSize). Running out
// of memory returns 14 and leaves the journal alone.
//
// Returns 0, the journal's sticky error, or 14. Lines are coded one at a time in the state's
// scratch area, which the call uses for the length of the call.
LONG jfWriteSurface(CorePdev* device, SURFOBJ* bitmap, XLATEOBJ* translation, ULONG palette,
                    const RECTL* area, SurfaceMemory* memory);
void jfFreeSurfaceMemory(SurfaceMemory* memory);

// Makes room for `count` more entries of the surface-size table (by 1,024 entries while below
// 1,024, doubling after); FALSE when it cannot grow.
BOOL jfReserveSurfaceSizes(JobFinishingState* state, ULONG count);
// Appends the data byte count of a surface written into the journal; `index` (or none) gets the
// surface's index, its position in the table. 14 when the table cannot grow.
LONG jfAddSurfaceSize(JobFinishingState* state, ULONG dataBytes, ULONG* index);

// --- Bit-block records (bitblt-record.cpp) ---
// Writes one JR_BITBLT for a bit-block (kBitBltBlock), copy (kBitBltCopy) or stretch
// (kBitBltStretch), with the palette, pattern brush and clip it uses ahead of it; the source
// cropped to `sourceRect` (whole without one), the mask whole. A source that is no bitmap is not
// recorded: the target rectangle is erased to white instead. FALSE when anything failed.
BOOL jfWriteBitBlt(CorePdev* device, BYTE operation, SURFOBJ* target, SURFOBJ* source,
                   SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
                   COLORADJUSTMENT* colourAdjustment, const RECTL* targetRect,
                   const RECTL* sourceRect, const POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4,
                   ULONG stretchMode);

// --- The line codecs ---
// The most bytes a coded line of `count` bytes or values takes, for either codec.
constexpr ULONG jfCodedLineBound(ULONG count) { return 2 * count + 2; }
// A tile line XORed with the tile's line before it (copied as it is without one).
void jfXorRow(const BYTE* line, const BYTE* previous, BYTE* out, ULONG bytes);
// The delta-row codec's control bytes for `count` (XORed) bytes; returns the bytes written.
ULONG jfEncodeDeltaRow(const BYTE* bytes, ULONG count, BYTE* out);
// The 3 x `pixels` difference values of a 24-bit tile line: plane after plane, each component
// minus the line before's (none for a tile's first line), then each value minus the one before;
// the planes are component bytes 2, 1, 0 with `swapPlanes`, else 0, 1, 2.
void jfDiff24Row(const BYTE* line, const BYTE* previous, ULONG pixels, BOOL swapPlanes, BYTE* out);
// The differential plane codec's ops for `count` difference values; returns the bytes written.
ULONG jfEncodeDiff24(const BYTE* values, ULONG count, BYTE* out);

#endif
