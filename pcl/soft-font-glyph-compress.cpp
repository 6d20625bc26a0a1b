// Glyph bitmap compression: a 1-bit glyph as PCL character data class 2, rows of alternating
// white and black runs with a repeat count for identical rows.
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"

namespace {

// The runs of equal bits in one byte, from the most significant bit on.
struct ByteRuns {
  BYTE count;  // 1 to 8
  BYTE lengths[8];
};

constexpr ByteRuns RunsOfByte(unsigned value) {
  ByteRuns runs{};
  unsigned colour = (value >> 7) & 1;
  BYTE length = 0;
  for (int bit = 7; bit >= 0; --bit) {
    unsigned b = (value >> bit) & 1;
    if (b != colour) {
      runs.lengths[runs.count++] = length;
      colour = b;
      length = 0;
    }
    ++length;
  }
  runs.lengths[runs.count++] = length;
  return runs;
}

struct ByteRunTable {
  ByteRuns entries[256];
};

constexpr ByteRunTable BuildByteRunTable() {
  ByteRunTable table{};
  for (unsigned value = 0; value < 256; ++value) table.entries[value] = RunsOfByte(value);
  return table;
}

constexpr ByteRunTable kByteRuns = BuildByteRunTable();
static_assert(kByteRuns.entries[0xF0].count == 2 && kByteRuns.entries[0xF0].lengths[0] == 4);
static_assert(kByteRuns.entries[0x55].count == 8 && kByteRuns.entries[0xFF].lengths[0] == 8);

// The valid bits of a row's last byte, by width mod 8.
constexpr BYTE kLastByteMask[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

LONG RowBytes(const GlyphBitmap* bitmap) { return (bitmap->width + 7) / 8; }

// Whether the bitmap is one this encoder can read: 1-bit, one plane, rows inside their stride.
bool Readable(const GlyphBitmap* bitmap) {
  return bitmap && bitmap->planes == 1 && bitmap->bitsPerPixel == 1 && bitmap->bits &&
         bitmap->width > 0 && bitmap->height > 0 && bitmap->widthBytes >= RowBytes(bitmap);
}

const BYTE* RowOf(const GlyphBitmap* bitmap, LONG row) {
  return bitmap->bits + size_t(row) * size_t(bitmap->widthBytes);
}

// The class-2 bytes of the encoder, bounded by the capacity.
class RunWriter {
 public:
  RunWriter(BYTE* out, LONG capacity) : out_(out), capacity_(capacity) {}

  bool Put(ULONG value) {
    if (written_ >= capacity_) {
      overflow_ = true;
      return false;
    }
    out_[written_++] = BYTE(value);
    return true;
  }
  // A run of any length: above 255 as 255, an empty run of the other colour, and the rest.
  bool PutRun(ULONG length) {
    while (length > 255) {
      if (!Put(255) || !Put(0)) return false;
      length -= 255;
    }
    return Put(length);
  }
  bool Overflowed() const { return overflow_; }
  LONG Written() const { return written_; }

 private:
  BYTE* out_;
  LONG capacity_;
  LONG written_ = 0;
  bool overflow_ = false;
};

// The runs of one row after its repeat count.
bool EncodeRow(const GlyphBitmap* bitmap, const BYTE* row, RunWriter* writer) {
  LONG bytes = RowBytes(bitmap);
  ULONG lastValidBits = (bitmap->width % 8) ? ULONG(bitmap->width % 8) : 8;
  ULONG colour = 0;  // 0 white, 1 black
  ULONG pending = 0;
  for (LONG i = 0; i < bytes; ++i) {
    BYTE value = row[i];
    const ByteRuns& table = kByteRuns.entries[value];
    BYTE lengths[8] = {};
    ULONG count = 0;
    ULONG limit = i + 1 == bytes ? lastValidBits : 8;
    for (ULONG used = 0; count < table.count && used < limit; ++count) {
      ULONG length = table.lengths[count];
      if (used + length > limit) length = limit - used;
      lengths[count] = BYTE(length);
      used += length;
    }
    ULONG runColour = (value >> 7) & 1;
    ULONG next = 0;
    if (runColour == colour) {
      pending += lengths[0];
      next = 1;
      runColour ^= 1;
    }
    if (next < count) {
      if (!writer->PutRun(pending)) return false;
      for (; next + 1 < count; ++next, runColour ^= 1)
        if (!writer->Put(lengths[next])) return false;
      pending = lengths[next];
      colour = runColour;
    }
  }
  return !pending || writer->PutRun(pending);
}

}  // namespace

LONG pdlCompressGlyphBitmap(const GlyphBitmap* bitmap, BYTE* out, LONG capacity) {
  if (!Readable(bitmap) || !out || capacity <= 0) return 0;
  RunWriter writer(out, capacity);
  for (LONG row = 0; row < bitmap->height;) {
    LONG repeats = pdlCountRepeatedRows(bitmap, row);
    if (!writer.Put(ULONG(repeats)) || !EncodeRow(bitmap, RowOf(bitmap, row), &writer)) return 0;
    row += repeats + 1;
  }
  return writer.Overflowed() ? 0 : writer.Written();
}

LONG pdlCountRepeatedRows(const GlyphBitmap* bitmap, LONG row) {
  if (!Readable(bitmap) || row < 0 || row >= bitmap->height) return 0;
  LONG bytes = RowBytes(bitmap);
  BYTE mask = kLastByteMask[bitmap->width % 8];
  LONG count = 0;
  for (LONG next = row + 1; next < bitmap->height && count < 255; ++next, ++count) {
    const BYTE* above = RowOf(bitmap, next - 1);
    const BYTE* current = RowOf(bitmap, next);
    if ((above[bytes - 1] ^ current[bytes - 1]) & mask) break;
    LONG i = bytes - 2;
    while (i >= 0 && above[i] == current[i]) --i;
    if (i >= 0) break;
  }
  return count;
}
