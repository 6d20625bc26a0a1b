// Writing a bitmap as a journal surface: the header, then the bitmap's lines in storage order cut
// into bands and tiles, each tile line coded by the codec of its bit count and handed on at once,
// so that no more than one coded line is held for a bitmap of any size. The sink is the journal
// (the surface then gets its index and its entry in the document's surface-size table) or a
// memory block that a pattern brush keeps until its record is written.
#include <algorithm>
#include <cstring>

#include "recorder/surface-private.h"

namespace {

constexpr LONG kErrorOutOfMemory = 14;  // ERROR_OUTOFMEMORY
constexpr LONG kErrorInvalid = 87;      // ERROR_INVALID_PARAMETER

constexpr ULONG kSurfaceSizeStep = 1024;
constexpr ULONG kMaxBytes = 0xFFFFFFFF;

// The scratch area holds the line buffer (at most a 256-pixel line of 32 bits) and behind it the
// coded line.
constexpr ULONG kLineBufferBytes = kSurfaceTile * 32 / 8;
static_assert(kSurfaceTile1Bpp / 8 <= kLineBufferBytes);
static_assert(kLineBufferBytes + jfCodedLineBound(kLineBufferBytes) <= kScratchBytes);

struct SurfaceFormat {
  WORD bitCount;
  WORD compression;
};

// The header's bit count and compression of a bitmap format; false for a format a surface cannot
// carry.
bool FormatOf(ULONG bitmapFormat, SurfaceFormat* format) {
  switch (bitmapFormat) {
    case BMF_1BPP:
      *format = {1, kSurfaceUncompressed};
      return true;
    case BMF_4BPP:
      *format = {4, kSurfaceUncompressed};
      return true;
    case BMF_8BPP:
      *format = {8, kSurfaceUncompressed};
      return true;
    case BMF_16BPP:
      *format = {16, kSurfaceUncompressed};
      return true;
    case BMF_24BPP:
      *format = {24, kSurfaceUncompressed};
      return true;
    case BMF_32BPP:
      *format = {32, kSurfaceUncompressed};
      return true;
    case BMF_4RLE:
      *format = {4, kSurfaceRle4};
      return true;
    case BMF_8RLE:
      *format = {8, kSurfaceRle8};
      return true;
    default:
      return false;
  }
}

// Where the surface's bytes go.
class SurfaceSink {
 public:
  SurfaceSink(CorePdev* device, SurfaceMemory* memory) : device_(device), memory_(memory) {}

  LONG Write(const void* data, ULONG length) {
    if (!memory_) return jfWriteBytes(device_, data, length);
    if (length == 0) return 0;
    if (!Reserve(length)) return kErrorOutOfMemory;
    memcpy(memory_->data + memory_->bytes, data, length);
    memory_->bytes += length;
    return 0;
  }

 private:
  // Room for `length` more bytes, the block grown to the next multiple of the step above them.
  bool Reserve(ULONG length) {
    ULONG needed = memory_->bytes + length;
    if (needed < length) return false;
    if (needed <= memory_->capacity) return true;
    if (needed > kMaxBytes - kSurfaceMemoryStep) return false;
    ULONG capacity = (needed / kSurfaceMemoryStep + 1) * kSurfaceMemoryStep;
    auto* grown = static_cast<BYTE*>(jfHeapRealloc(memory_->data, capacity));
    if (!grown) return false;
    memory_->data = grown;
    memory_->capacity = capacity;
    return true;
  }

  CorePdev* device_;
  SurfaceMemory* memory_;
};

const BYTE* ScanLine(const SURFOBJ* bitmap, LONG y) {
  return static_cast<const BYTE*>(bitmap->pvScan0) + LONG_PTR(y) * bitmap->lDelta;
}

// Whether the translation keeps the value 0xFF: then the bitmap's component bytes are in the
// device's order, red first, and are stored swapped so that a surface holds blue, green, red.
BOOL SwapsPlanes(XLATEOBJ* translation) {
  ULONG value = translation ? XLATEOBJ_iXlate(translation, 0xFF) : 0xFF;
  return value == 0xFF;
}

// The tiles of the area, band by band in storage order, each line coded and written.
LONG WriteTiles(SurfaceSink* sink, BYTE* scratch, const SURFOBJ* bitmap, WORD bitCount,
                BOOL swapPlanes, const RECTL& area, ULONG* dataBytes) {
  const bool topDown = bitmap->fjBitmap & BMF_TOPDOWN;
  const ULONG width = ULONG(area.right - area.left);
  const ULONG lines = ULONG(area.bottom - area.top);
  // The area's left edge is aligned to whole bytes, so a tile's bytes begin at the edge's byte
  // plus the tile's own first byte.
  const size_t areaByte = size_t(area.left) * bitCount / 8;
  BYTE* lineBuffer = scratch;
  BYTE* coded = scratch + kLineBufferBytes;
  SurfaceTile tile;
  for (ULONG k = 0; SurfaceTileAt(width, lines, bitCount, k, &tile); ++k) {
    const BYTE* previous = nullptr;
    for (ULONG row = 0; row < tile.lines; ++row) {
      ULONG stored = tile.firstLine + row;
      LONG y = topDown ? area.top + LONG(stored) : area.bottom - 1 - LONG(stored);
      const BYTE* line = ScanLine(bitmap, y) + areaByte + tile.firstByte;
      const BYTE* out = coded;
      ULONG outBytes;
      if (bitCount == 24) {
        jfDiff24Row(line, previous, tile.pixels, swapPlanes, lineBuffer);
        outBytes = jfEncodeDiff24(lineBuffer, 3 * tile.pixels, coded);
      } else if (bitCount <= 8) {
        jfXorRow(line, previous, lineBuffer, tile.lineBytes);
        outBytes = jfEncodeDeltaRow(lineBuffer, tile.lineBytes, coded);
      } else {
        out = line;  // 16 and 32 bits per pixel: the line as it is
        outBytes = tile.lineBytes;
      }
      LONG error = sink->Write(out, outBytes);
      if (error) return error;
      *dataBytes += outBytes;
      previous = line;
    }
  }
  return 0;
}

}  // namespace

LONG jfWriteSurface(CorePdev* device, SURFOBJ* bitmap, XLATEOBJ* translation, ULONG palette,
                    const RECTL* area, SurfaceMemory* memory) {
  JobFinishingState* state = jfStateOf(device);
  if (!state) return kErrorInvalid;
  if (!memory && state->stickyError) return state->stickyError;
  if (!bitmap) return 0;
  SurfaceFormat format;
  if (!FormatOf(bitmap->iBitmapFormat, &format)) return kErrorInvalid;
  const bool runLength = format.compression != kSurfaceUncompressed;
  if (runLength ? !bitmap->pvBits && bitmap->cjBits : !bitmap->pvScan0) return kErrorInvalid;

  RECTL clamped{0, 0, bitmap->sizlBitmap.cx, bitmap->sizlBitmap.cy};
  if (area && !runLength) {
    clamped.left = std::max<LONG>(area->left, 0);
    clamped.top = std::max<LONG>(area->top, 0);
    clamped.right = std::min<LONG>(area->right, bitmap->sizlBitmap.cx);
    clamped.bottom = std::min<LONG>(area->bottom, bitmap->sizlBitmap.cy);
  }
  if (format.bitCount == 1) clamped.left &= ~7L;
  if (format.bitCount == 4 && !runLength) clamped.left &= ~1L;
  // An area that clamps to nothing is a surface without lines.
  if (clamped.right <= clamped.left || clamped.bottom <= clamped.top) clamped = {0, 0, 0, 0};

  BitmapTileHeader header{};
  if (!memory) {
    if (!jfReserveSurfaceSizes(state, 1)) {
      // The caller's record has begun: without the surface the journal cannot be completed.
      if (!state->stickyError) state->stickyError = kErrorOutOfMemory;
      return state->stickyError;
    }
    header.dwIndex = state->surfaceSizeCount;
  }
  header.dwPalette = palette;
  header.cxWidth = ULONG(clamped.right - clamped.left);
  header.cyHeight = clamped.bottom - clamped.top;
  if (bitmap->fjBitmap & BMF_TOPDOWN) header.cyHeight = -header.cyHeight;
  if (header.cyHeight == -1) header.cyHeight = 1;
  header.wBitCount = format.bitCount;
  header.wCompression = format.compression;

  SurfaceSink sink(device, memory);
  LONG error = sink.Write(&header, sizeof header);
  ULONG dataBytes = 0;
  if (!error && runLength) {
    error = sink.Write(bitmap->pvBits, bitmap->cjBits);
    dataBytes = bitmap->cjBits;
  } else if (!error && header.cxWidth) {
    error = WriteTiles(&sink, state->scratch, bitmap, format.bitCount, SwapsPlanes(translation),
                       clamped, &dataBytes);
  }
  if (error) return error;
  if (!memory) return jfAddSurfaceSize(state, dataBytes, nullptr);
  return 0;
}

void jfFreeSurfaceMemory(SurfaceMemory* memory) {
  if (!memory) return;
  pdlFree(memory->data);
  *memory = {};
}

BOOL jfReserveSurfaceSizes(JobFinishingState* state, ULONG count) {
  ULONG needed = state->surfaceSizeCount + count;
  if (needed < count) return FALSE;
  if (needed <= state->surfaceSizeCapacity) return TRUE;
  ULONG capacity = state->surfaceSizeCapacity;
  while (capacity < needed) {
    if (capacity > kMaxBytes / ULONG(sizeof(ULONG)) / 2) return FALSE;
    capacity = capacity < kSurfaceSizeStep ? capacity + kSurfaceSizeStep : capacity * 2;
  }
  auto* grown =
      static_cast<ULONG*>(jfHeapRealloc(state->surfaceSizes, capacity * ULONG(sizeof(ULONG))));
  if (!grown) return FALSE;
  state->surfaceSizes = grown;
  state->surfaceSizeCapacity = capacity;
  return TRUE;
}

LONG jfAddSurfaceSize(JobFinishingState* state, ULONG dataBytes, ULONG* index) {
  if (!jfReserveSurfaceSizes(state, 1)) return kErrorOutOfMemory;
  if (index) *index = state->surfaceSizeCount;
  state->surfaceSizes[state->surfaceSizeCount++] = dataBytes;
  return 0;
}
