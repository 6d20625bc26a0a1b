// Raster transfer: 1-bit images sent as PCL raster graphics, white rows left out, each graphic
// compressed as the model allows (adaptive compression, delta row, or uncompressed rows).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/raster-private.h"

namespace {

// The model's raster compression values.
constexpr LONG kCompressionAdaptive = 5;
constexpr LONG kCompressionDeltaRow = 3;
// The model's feature flag that ends raster graphics with "\e*rB" rather than "\e*rC".
constexpr ULONG_PTR kFeatureEndRasterB = 0x200;

// The adaptive compression's block: every "\e*b#W" transfer holds at most this many bytes.
constexpr ULONG kBlockBytes = 32768;
// A pending-run record and a full uncompressed row after a block of at most this length still
// fit in 32767 bytes.
constexpr LONG kBlockRoom = 32761;
// A method the current-method word never holds, so that the first row names its method.
constexpr USHORT kMethodUnknown = 0xFFFF;

constexpr BYTE kEngineWhite = 0xFF;

ULONG RowBytes(ULONG width) { return (width + 7) / 8; }

// One row of a graphic in printer polarity (1 = black): copied, or inverted from the engine's.
void BuildRow(BYTE* row, const BYTE* source, ULONG n, BOOL copyRows) {
  if (copyRows) {
    memcpy(row, source, n);
    return;
  }
  for (ULONG i = 0; i < n; ++i) row[i] = static_cast<BYTE>(~source[i]);
}

const BYTE* SourceRow(const BYTE* bits, LONG stride, ULONG row) {
  return bits + static_cast<LONG_PTR>(stride) * static_cast<LONG_PTR>(row);
}

void EndRaster(PclPdev* device) {
  pdlWriteString(device, LANG_PCL,
                 (device->featureFlags & kFeatureEndRasterB) ? "\x1b*rB" : "\x1b*rC");
}

// The start of a graphic: its width, the cursor at its first row's left edge, raster start at
// the cursor.
void StartRaster(PclPdev* device, ULONG width, LONG x, LONG y) {
  pdlWriteFormat(device, LANG_PCL, "\x1b*r%dS", static_cast<LONG>(width));
  pdlMoveCursor(device, kMoveAbsolute, x, y);
  pdlWriteString(device, LANG_PCL, "\x1b*r1A");
}

void AppendRecordHeader(BYTE* block, ULONG& length, USHORT command, ULONG count) {
  block[length++] = static_cast<BYTE>(command);
  block[length++] = static_cast<BYTE>(count >> 8);
  block[length++] = static_cast<BYTE>(count);
}

void FlushBlock(PclPdev* device, const BYTE* block, ULONG& length) {
  pdlWriteFormat(device, LANG_PCL, "\x1b*b%dW", static_cast<LONG>(length));
  pdlWriteBytes(device, LANG_PCL, block, length);
  length = 0;
}

}  // namespace

namespace {

// Whether the 8 bytes at `a` and at `b` are the same, and whether 8 bytes at `a` all hold `value`.
bool SameWord(const BYTE* a, const BYTE* b) {
  uint64_t x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  return x == y;
}
bool WordOf(const BYTE* a, BYTE value) {
  uint64_t x;
  memcpy(&x, a, sizeof x);
  return x == 0x0101010101010101ull * value;
}

// The length of the PackBits encoding of the n source bytes, stored in `destination` below n;
// RASTER_NO_GAIN as soon as the encoding reaches `limit` bytes (at most n), as it then cannot
// be shorter. Groups are taken whole: a repeat by counting its equal bytes, a literal by
// copying the bytes that differ from the byte before them.
ULONG PackBitsLength(const BYTE* source, BYTE* destination, ULONG n, ULONG limit) {
  if (n == 0) return RASTER_NO_GAIN;
  ULONG length = 0;
  ULONG control = 0;  // where the open group's control byte lies
  int count = 0;      // 0..127: count + 1 literal bytes; -1..-127: 1 - count copies
  auto storeControl = [&] {
    if (control < n) destination[control] = static_cast<BYTE>(static_cast<signed char>(count));
  };
  auto openLiteral = [&](ULONG at) {
    control = length;
    count = 0;
    storeControl();
    if (length + 1 < n) destination[length + 1] = source[at];
    length += 2;
  };
  openLiteral(0);
  ULONG i = 1;
  while (i < n && length < limit) {
    if (count < 0) {
      // A repeat group takes the equal bytes that follow, up to 128 copies.
      BYTE value = source[i - 1];
      ULONG room = static_cast<ULONG>(127 + count);
      ULONG end = i + room < n ? i + room : n;
      ULONG at = i;
      while (at < end && source[at] == value) ++at;
      count -= static_cast<int>(at - i);
      storeControl();
      i = at;
      // A full group or a different byte: the next byte opens a literal group.
      if (i < n) openLiteral(i++);
      continue;
    }
    // A literal group takes the bytes that differ from the byte before them, up to 128.
    ULONG room = static_cast<ULONG>(127 - count);
    ULONG end = i + room < n ? i + room : n;
    ULONG at = i;
    while (at < end && source[at] != source[at - 1]) ++at;
    ULONG taken = at - i;
    if (taken) {
      if (length < n) memcpy(destination + length, source + i, std::min(taken, n - length));
      length += taken;
      count += static_cast<int>(taken);
      storeControl();
    }
    i = at;
    if (i == n) break;
    if (source[i] == source[i - 1] && count == 0) {
      count = -1;  // a lone literal byte and its equal: a repeat of two
      storeControl();
      ++i;
    } else {
      openLiteral(i++);  // a full group, or an equal pair after a longer literal
    }
  }
  return length < limit ? length : RASTER_NO_GAIN;
}

// The delta-row encoding of `current` against `previous`: its length, or RASTER_NO_GAIN as
// soon as it would pass `limit` bytes. Unchanged bytes are skipped eight at a time.
ULONG DeltaRowLength(const BYTE* previous, const BYTE* current, BYTE* destination, ULONG n,
                     ULONG limit) {
  ULONG length = 0;
  ULONG written = 0;  // the position just after the last run written
  // Writes the run of `count` changed bytes at `start`; false when the output would pass limit.
  auto writeRun = [&](ULONG start, ULONG count) {
    ULONG offset = start - written;
    ULONG extra = 0;
    ULONG rest = 0;
    if (offset >= 31) {
      rest = offset - 31;
      extra = (rest >= 255 ? (rest - 255) / 255 + 1 : 0) + 1;
    }
    if (length + 1 + extra + count > limit) return false;
    destination[length++] = static_cast<BYTE>((count - 1) * 32 + (offset < 31 ? offset : 31));
    if (extra) {
      for (ULONG i = 0; i + 1 < extra; ++i) destination[length++] = 255;
      destination[length++] = static_cast<BYTE>(rest - 255 * (extra - 1));
    }
    memcpy(destination + length, current + start, count);
    length += count;
    written = start + count;
    return true;
  };
  ULONG i = 0;
  while (i < n) {
    // The unchanged bytes up to the next change.
    while (i + 8 <= n && SameWord(previous + i, current + i)) i += 8;
    while (i < n && current[i] == previous[i]) ++i;
    if (i == n) break;
    // A run of changed bytes, at most 8.
    ULONG start = i;
    ULONG end = start + 8 < n ? start + 8 : n;
    while (i < end && current[i] != previous[i]) ++i;
    if (!writeRun(start, i - start)) return RASTER_NO_GAIN;
  }
  return length;
}

// Whether the n bytes at `row` are all `value`, a word at a time.
bool AllBytesAre(const BYTE* row, ULONG n, BYTE value) {
  ULONG i = 0;
  for (; i + 8 <= n; i += 8)
    if (!WordOf(row + i, value)) return false;
  for (; i < n; ++i)
    if (row[i] != value) return false;
  return true;
}

// The bytes of a row up to its last byte that is not white, a word at a time. Most rows of a
// page are white: a row is first checked whole, in a loop without exits that the compiler
// vectorises.
ULONG InkedBytes(const BYTE* row, ULONG n) {
  uint64_t all = ~uint64_t{0};
  ULONG words = n / 8;
  for (ULONG i = 0; i < words; ++i) {
    uint64_t word;
    memcpy(&word, row + 8 * i, sizeof word);
    all &= word;
  }
  for (ULONG i = 8 * words; i < n; ++i) all &= 0xFFFFFFFFFFFFFF00ull | row[i];
  if (all == ~uint64_t{0}) return 0;
  ULONG last = n;
  while (last % 8 && row[last - 1] == kEngineWhite) --last;
  if (last % 8 == 0)
    while (last >= 8 && WordOf(row + last - 8, kEngineWhite)) last -= 8;
  while (last > 0 && row[last - 1] == kEngineWhite) --last;
  return last;
}

}  // namespace

ULONG pdlPackBitsEncode(const BYTE* source, BYTE* destination, ULONG n) {
  return PackBitsLength(source, destination, n, n);
}

ULONG pdlDeltaRowEncode(const BYTE* previous, const BYTE* current, BYTE* destination, ULONG n) {
  if (!previous) return RASTER_NO_GAIN;
  return DeltaRowLength(previous, current, destination, n, n);
}

ULONG pdlChooseRowMethod(const BYTE* previous, const BYTE* current, BYTE* deltaOutput,
                         BYTE* packBitsOutput, ULONG n, USHORT* method) {
  if (AllBytesAre(current, n, 0)) {
    *method = kRowEmpty;
    return 0;
  }
  if (previous && memcmp(previous, current, n) == 0) {
    *method = kRowDuplicate;
    return 0;
  }
  // Delta row first, as it wins a tie: PackBits then stops once it can no longer be shorter.
  // Either counts only below n.
  ULONG delta = previous ? DeltaRowLength(previous, current, deltaOutput, n, n - 1)
                         : RASTER_NO_GAIN;
  bool deltaCounts = delta != RASTER_NO_GAIN;
  ULONG packed = PackBitsLength(current, packBitsOutput, n, deltaCounts ? delta : n);
  if (packed != RASTER_NO_GAIN) {
    *method = kRowPackBits;
    return packed;
  }
  if (deltaCounts) {
    *method = kRowDeltaRow;
    return delta;
  }
  *method = kRowUncompressed;
  return n;
}

ULONG pdlSendRasterRow(PclPdev* device, const BYTE* row, const BYTE* output, ULONG length,
                       USHORT method, USHORT* currentMethod) {
  if (method == *currentMethod) {
    pdlWriteFormat(device, LANG_PCL, "\x1b*b%dW", static_cast<LONG>(length));
  } else {
    pdlWriteFormat(device, LANG_PCL, "\x1b*b%dm%dW", static_cast<LONG>(method),
                   static_cast<LONG>(length));
    *currentMethod = method;
  }
  if (length) pdlWriteBytes(device, LANG_PCL, method == kRowUncompressed ? row : output, length);
  return 1;
}

ULONG pdlSendRasterAdaptive(PclPdev* device, const RasterGraphic& graphic, BYTE* deltaOutput,
                            BYTE* packBitsOutput) {
  ULONG n = RowBytes(graphic.width);
  // A row too wide for a block cannot be sent with this method.
  if (static_cast<LONGLONG>(n) > kBlockRoom) return 0;
  auto* area = static_cast<BYTE*>(pdlAlloc(2 * n + kBlockBytes));
  if (!area) return 0;
  BYTE* current = area;
  BYTE* previous = area + n;
  BYTE* block = area + 2 * n;
  StartRaster(device, graphic.width, graphic.x, graphic.y);
  pdlWriteString(device, LANG_PCL, "\x1b*b5M");
  ULONG length = 0;
  ULONG pending = 0;
  USHORT pendingMethod = kRowUncompressed;
  bool first = true;
  for (ULONG r = 0; r < graphic.rows; ++r) {
    BuildRow(current, SourceRow(graphic.bits, graphic.stride, r), n, graphic.copyRows);
    if (static_cast<LONG>(length) > kBlockRoom - static_cast<LONG>(n)) {
      FlushBlock(device, block, length);
      first = true;
    }
    USHORT method;
    ULONG encoded = pdlChooseRowMethod(first ? nullptr : previous, current, deltaOutput,
                                       packBitsOutput, n, &method);
    first = false;
    if (pending && method != pendingMethod) {
      AppendRecordHeader(block, length, pendingMethod, pending);
      pending = 0;
    }
    switch (method) {
      case kRowPackBits:
      case kRowDeltaRow:
        AppendRecordHeader(block, length, method, encoded);
        memcpy(block + length, method == kRowPackBits ? packBitsOutput : deltaOutput, encoded);
        length += encoded;
        break;
      case kRowEmpty:
      case kRowDuplicate:
        ++pending;
        break;
      default:
        AppendRecordHeader(block, length, kRowUncompressed, n);
        memcpy(block + length, current, n);
        length += n;
        break;
    }
    BYTE* swap = previous;
    previous = current;
    current = swap;
    pendingMethod = method;
  }
  if (pending) AppendRecordHeader(block, length, pendingMethod, pending);
  if (length) FlushBlock(device, block, length);
  pdlFree(area);
  EndRaster(device);
  pdlForgetRasterPosition(device);
  return 1;
}

ULONG pdlSendRasterRows(PclPdev* device, const RasterGraphic& graphic, BYTE* deltaOutput,
                        BYTE* packBitsOutput) {
  (void)packBitsOutput;
  ULONG n = RowBytes(graphic.width);
  auto* area = static_cast<BYTE*>(pdlAlloc(2 * n));
  if (!area) return 0;
  BYTE* current = area;
  BYTE* previous = area + n;
  BOOL deltaRows = pdlGetRasterCompression(device->pdev.pInstance) == kCompressionDeltaRow;
  StartRaster(device, graphic.width, graphic.x, graphic.y);
  USHORT currentMethod = kMethodUnknown;
  for (ULONG r = 0; r < graphic.rows; ++r) {
    BuildRow(current, SourceRow(graphic.bits, graphic.stride, r), n, graphic.copyRows);
    ULONG length = deltaRows && r > 0 ? pdlDeltaRowEncode(previous, current, deltaOutput, n)
                                      : RASTER_NO_GAIN;
    if (length != RASTER_NO_GAIN)
      pdlSendRasterRow(device, current, deltaOutput, length, kRowDeltaRow, &currentMethod);
    else
      pdlSendRasterRow(device, current, nullptr, n, kRowUncompressed, &currentMethod);
    BYTE* swap = previous;
    previous = current;
    current = swap;
  }
  EndRaster(device);
  pdlFree(area);
  pdlForgetRasterPosition(device);
  return 1;
}

namespace {

// pdlSendRasterImage, and with `whiten` (the image's own rows, writable) each run of rows with
// ink set to white once it is sent, whole rows of the stride's bytes, so that every row of the
// image is white on return; the white rows the scan found stay as they are.
ULONG SendRasterImage(PclPdev* device, const BYTE* bits, ULONG width, LONG stride, ULONG rows,
                      LONG x, LONG y, BOOL wholeBlock, ULONG colour, BOOL copyRows, BYTE* whiten) {
  ULONG n = RowBytes(width);
  auto* area = static_cast<BYTE*>(pdlAlloc(2 * n + 100));
  if (!area) return 0;
  BYTE* deltaOutput = area;
  BYTE* packBitsOutput = area + n + 50;
  BOOL adaptive = pdlGetRasterCompression(device->pdev.pInstance) == kCompressionAdaptive;
  ULONG sent = 1;
  bool shadeSelected = false;
  auto send = [&](const RasterGraphic& graphic) {
    // The pattern the black pixels print with, once, before the first graphic: an image with
    // nothing to print sends nothing at all.
    if (!shadeSelected) {
      pdlSelectPclShade(device, colour);
      shadeSelected = true;
    }
    ULONG result = adaptive ? pdlSendRasterAdaptive(device, graphic, deltaOutput, packBitsOutput)
                            : pdlSendRasterRows(device, graphic, deltaOutput, packBitsOutput);
    if (!result) sent = 0;
  };
  if (wholeBlock) {
    if (rows) send({bits, width, stride, rows, x, y, copyRows});
  } else {
    // Runs of rows with ink, each cut after its right-most byte with ink (and never wider than
    // the image); white rows cost only this scan.
    ULONG runStart = 0;
    ULONG runBytes = 0;  // bytes up to the right-most byte with ink; 0 while no run is open
    size_t rowSpan = static_cast<size_t>(stride < 0 ? -LONG_PTR{stride} : LONG_PTR{stride});
    auto sendRun = [&](ULONG end) {
      ULONG runWidth = runBytes * 8 < width ? runBytes * 8 : width;
      send({SourceRow(bits, stride, runStart), runWidth, stride, end - runStart, x,
            y + static_cast<LONG>(runStart), copyRows});
      runBytes = 0;
      if (whiten)
        for (ULONG r = runStart; r < end; ++r)
          memset(whiten + static_cast<LONG_PTR>(stride) * static_cast<LONG_PTR>(r), kEngineWhite,
                 rowSpan);
    };
    for (ULONG r = 0; r < rows; ++r) {
      const BYTE* row = SourceRow(bits, stride, r);
      ULONG last = InkedBytes(row, n);
      if (last == 0) {
        if (runBytes) sendRun(r);
        continue;
      }
      if (!runBytes) runStart = r;
      if (last > runBytes) runBytes = last;
    }
    if (runBytes) sendRun(rows);
  }
  pdlFree(area);
  return sent;
}

}  // namespace

ULONG pdlSendRasterImage(PclPdev* device, const BYTE* bits, ULONG width, LONG stride, ULONG rows,
                         LONG x, LONG y, BOOL wholeBlock, ULONG colour, BOOL copyRows) {
  return SendRasterImage(device, bits, width, stride, rows, x, y, wholeBlock, colour, copyRows,
                         nullptr);
}

ULONG pdlSendBand(PclPdev* device, BYTE* bits, ULONG width, LONG stride, ULONG rows, LONG y) {
  return SendRasterImage(device, bits, width, stride, rows, 0, y, FALSE, 0, FALSE, bits);
}

void pdlForgetRasterPosition(PclPdev* device) { device->cursor.position = {-1, -1}; }
