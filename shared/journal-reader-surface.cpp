// The journal reader's bit-block records, palette records and surfaces. A surface is decoded the
// way the player rebuilds it: tiles band by band in storage order, each tile line undone by the
// codec its bit count names, and the lines turned top line first.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>

#include "shared/journal-reader-private.h"

namespace journal_reader {

// One delta-row tile line of `count` bytes XORed into `line`.
bool DecodeDeltaRow(CodedData* data, BYTE* line, size_t count, std::string* why) {
  // `line` comes in holding the line before and goes out holding this one, so unchanged bytes are
  // coded as zeros. After a failure it may be half updated.
  size_t filled = 0;
  while (filled < count) {
    const BYTE* control;
    if (!data->Take(1, &control)) return *why = "a delta-row line is cut short", false;
    auto c = static_cast<signed char>(*control);
    if (c == -1) return *why = "a delta-row control byte is -1", false;
    // A control byte of 0 or more is followed by that many plus one literal bytes, a negative one
    // by a single byte to repeat 1 - c times: 2 means 3 literals, -2 means 3 repeats and -128
    // means 129. The value -1, which would be a run of 2, has been refused above.
    size_t run = c >= 0 ? size_t(c) + 1 : size_t(1 - c);
    if (run > count - filled) return *why = "a delta-row run crosses the line's end", false;
    const BYTE* bytes;
    if (!data->Take(c >= 0 ? run : 1, &bytes)) return *why = "a delta-row run is cut short", false;
    for (size_t i = 0; i < run; ++i) line[filled + i] ^= c >= 0 ? bytes[i] : bytes[0];
    filled += run;
  }
  return true;
}

namespace {

// A signed nibble as a difference value modulo 256.
BYTE FromNibble(BYTE nibble) { return BYTE(((nibble & 0x0F) ^ 0x08) - 0x08); }

}  // namespace

bool DecodeDiff24(CodedData* data, BYTE* planes, size_t pixels, std::string* why) {
  // The values of one tile line come plane after plane, `pixels` of each, and a run may cross from
  // one plane into the next.
  const size_t count = 3 * pixels;
  size_t filled = 0;
  while (filled < count) {
    const BYTE* op;
    if (!data->Take(1, &op)) return *why = "a 24-bit line is cut short", false;
    size_t run = size_t(*op & kDiff24CountMask) + 1;
    BYTE kind = *op & kDiff24KindMask;
    // This kind has its value in the op byte itself, in the low four bits, so the count bits do
    // not apply and the run is one value.
    if (kind == kDiff24OneNibble) {
      if (*op & 0x30) return *why = "a one-nibble op with bits 4-5 set", false;
      run = 1;
    }
    if (run > count - filled) return *why = "a 24-bit run crosses the line's end", false;
    const BYTE* bytes;
    if (kind == kDiff24Literal) {
      if (!data->Take(run, &bytes)) return *why = "a 24-bit literal is cut short", false;
      memcpy(planes + filled, bytes, run);
    } else if (kind == kDiff24Nibbles) {
      // Two values share a byte, the low nibble first. A run of 5 takes (5 + 1) / 2 = 3 bytes, and
      // the high nibble of the third is unused and must be 0. FromNibble extends the sign: 0x7
      // stays 7, 0xF becomes 0xFF, that is -1 modulo 256.
      if (!data->Take((run + 1) / 2, &bytes)) return *why = "a nibble run is cut short", false;
      for (size_t i = 0; i < run; ++i)
        planes[filled + i] = FromNibble(i % 2 ? BYTE(bytes[i / 2] >> 4) : bytes[i / 2]);
      if ((run % 2) && (bytes[run / 2] >> 4))
        return *why = "an odd nibble run's last high nibble is not 0", false;
    } else if (kind == kDiff24OneNibble) {
      planes[filled] = FromNibble(*op);
    } else {
      memset(planes + filled, 0, run);
    }
    filled += run;
  }
  // One running sum over the line turns the values into the differences from the line before.
  BYTE sum = 0;
  // The sum is not reset between planes, so the first value of a plane counts from the last one of
  // the plane before. The values 5, 0xFF, 0 become 5, 4, 4.
  for (size_t k = 0; k < count; ++k) planes[k] = sum = BYTE(sum + planes[k]);
  return true;
}

// Adds the planar differences, modulo 256, to `line`, which holds the line before with three bytes
// to a pixel. With 4 pixels, plane 1 of pixel 2 is planes[6] and goes to line[7].
void InterleavePlanes24(const BYTE* planes, size_t pixels, BYTE* line) {
  for (size_t plane = 0; plane < 3; ++plane)
    for (size_t pixel = 0; pixel < pixels; ++pixel)
      line[3 * pixel + plane] = BYTE(line[3 * pixel + plane] + planes[plane * pixels + pixel]);
}

// Plain lines lie in the data without padding, while in `out` they stand `stride` bytes apart
// because a tile may be narrower than the surface.
bool CopyTileRows(CodedData* data, BYTE* out, size_t stride, size_t lineBytes, size_t lines,
                  std::string* why) {
  for (size_t row = 0; row < lines; ++row) {
    const BYTE* plain;
    if (!data->Take(lineBytes, &plain)) return *why = "a plain line is cut short", false;
    memcpy(out + row * stride, plain, lineBytes);
  }
  return true;
}

// Decodes tile number `*tile` into `bits`, whose first byte belongs to line `bitsFirstLine` of the
// surface. On success it advances `*tile` and sets `*more` when a tile with the new number exists;
// on failure the number stays and `*more` is false. The caller must provide a buffer that reaches
// down to the tile's last line.
bool DecodeTile(CodedData* data, ULONG width, ULONG lines, WORD bitCount, BYTE* bits, size_t stride,
                ULONG bitsFirstLine, ULONG* tile, bool* more, std::string* why) {
  SurfaceTile at;
  *more = false;
  if (!SurfaceTileAt(width, lines, bitCount, *tile, &at) || at.firstLine < bitsFirstLine)
    return *why = "no such tile", false;
  // The line number is made relative to the buffer, so a caller can keep one band of tiles instead
  // of the whole surface.
  BYTE* out = bits + size_t(at.firstLine - bitsFirstLine) * stride + at.firstByte;
  bool decoded = true;
  // Depths of 1, 4 and 8 bits use the delta-row codec and 24 bits the differential plane codec;
  // the remaining depths, 16 and 32, are stored plain.
  if (bitCount == 24 || bitCount <= 8) {
    // The working line: the tile's line before (zeros for its first line) becomes this line.
    std::vector<BYTE> line(at.lineBytes), planes(bitCount == 24 ? size_t(at.lineBytes) : 0);
    // `line` lives for one tile only, so each tile starts again from zeros and does not depend on
    // its neighbours. `planes` needs no clearing between lines, since a successful DecodeDiff24
    // overwrites all of it.
    for (ULONG row = 0; decoded && row < at.lines; ++row) {
      if (bitCount == 24) {
        decoded = DecodeDiff24(data, planes.data(), at.pixels, why);
        if (decoded) InterleavePlanes24(planes.data(), at.pixels, line.data());
      } else {
        decoded = DecodeDeltaRow(data, line.data(), at.lineBytes, why);
      }
      if (decoded)
        memcpy(out + size_t(row) * stride, line.data(), at.lineBytes);
      else
        *why += " (line " + std::to_string(at.firstLine + row) + ", tile from pixel " +
                std::to_string(at.left) + ")";
    }
  } else {
    decoded = CopyTileRows(data, out, stride, at.lineBytes, at.lines, why);
  }
  if (!decoded) return false;
  SurfaceTile next;
  *more = SurfaceTileAt(width, lines, bitCount, ++*tile, &next);
  return true;
}

namespace {

// The most bytes one coded byte decodes to: a delta-row repeat run gives 129 bytes for two, a
// zero run of the differential plane codec 64 values for one, a plain line one for one.
constexpr size_t kMaxDecodedPerCodedByte = 65;
// The largest bitmap the engine holds: its bits' size is a 32-bit count.
constexpr size_t kMaxEngineBitmapBytes = 0xFFFFFFFFu;

}  // namespace

// Decides from the header's numbers whether a surface may be rebuilt, before memory is set aside
// for it. The text put in `why` continues a sentence that the caller begins with the surface's
// position and size.
bool SurfaceSizeFits(size_t width, size_t height, size_t bitCount, bool uncompressed,
                     size_t dataBytes, size_t maxBytes, std::string* why) {
  // Widths are 32-bit and bit counts at most 32, so a line's bits fit 64 bits.
  const unsigned long long lineBits = static_cast<unsigned long long>(width) * bitCount;
  // The engine's lines are padded to 32 bits, the rebuilt rows only to whole bytes: 3 pixels of 24
  // bits are 72 bits, 12 bytes aligned and 9 bytes as a row.
  const unsigned long long alignedLine = (lineBits + 31) / 32 * 4;
  const unsigned long long rowBytes = (lineBits + 7) / 8;
  // Dividing avoids an overflowing product. Once this holds, rowBytes * height fits 32 bits too,
  // because a row is no longer than its aligned line.
  if (height && alignedLine > kMaxEngineBitmapBytes / height)
    return *why = "is larger than any bitmap the engine holds", false;
  const unsigned long long decoded = rowBytes * height;
  // With 10 data bytes, at most 650 decoded bytes are accepted. Run-length data is exempt, as its
  // moves and line ends can skip any number of pixels at hardly any cost in bytes.
  if (uncompressed &&
      decoded > static_cast<unsigned long long>(dataBytes) * kMaxDecodedPerCodedByte)
    return *why = "is larger than its " + std::to_string(dataBytes) + " data bytes can code", false;
  if (decoded > maxBytes)
    return *why = "is larger than the " + std::to_string(maxBytes) + " bytes this reader rebuilds",
           false;
  return true;
}

bool DecodeRunLength(const BYTE* data, size_t size, size_t width, size_t height, size_t bits,
                     BYTE* rows, size_t stride, std::string* why) {
  size_t at = 0, x = 0, y = 0;
  // Writes one pixel and steps right, or returns false when the position lies outside the bitmap.
  // At the end of a line it does not wrap; only a line end or a move changes y.
  auto put = [&](BYTE value) {
    if (y >= height || x >= width) return false;
    if (!rows) return ++x, true;
    BYTE* row = rows + y * stride;
    if (bits == 8) {
      row[x] = value;
    } else {
      // Two pixels share a byte, the even x in the high nibble, and the neighbour's nibble is
      // kept.
      row[x / 2] = BYTE(x % 2 ? (row[x / 2] & 0xF0) | (value & 0x0F)
                              : (row[x / 2] & 0x0F) | BYTE(value << 4));
    }
    ++x;
    return true;
  };
  while (true) {
    // `at` never passes `size`, because each advance is tested first; that keeps this and the
    // later subtractions from wrapping.
    if (size - at < 2) return *why = "a run-length bitmap ends without its end", false;
    BYTE count = data[at], value = data[at + 1];
    at += 2;
    if (count) {
      for (BYTE i = 0; i < count; ++i) {
        // At 4 bits the value byte holds two colours that alternate, high nibble first: count 5
        // with 0x12 gives 1, 2, 1, 2, 1.
        BYTE pixel = bits == 8 ? value : BYTE(i % 2 ? value & 0x0F : value >> 4);
        if (!put(pixel)) return *why = "a run-length run runs past its line", false;
      }
    } else if (value == 0) {
      // The line number is not tested here: a line end after the last line is allowed, and only a
      // pixel put there fails.
      x = 0, ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (size - at < 2) return *why = "a run-length move is cut short", false;
      x += data[at], y += data[at + 1];
      at += 2;
      // Standing exactly at the width or the height is still allowed, since nothing is drawn until
      // the next put.
      if (x > width || y > height) return *why = "a run-length move leaves the bitmap", false;
    } else {
      size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
      // Absolute runs are padded to an even number of bytes. Five pixels of 4 bits take 3 bytes
      // and are followed by one of padding, so `at` moves on by 4.
      size_t padded = (bytes + 1) & ~size_t(1);
      if (size - at < padded) return *why = "a run-length absolute run is cut short", false;
      for (size_t i = 0; i < value; ++i) {
        BYTE pixel = bits == 8 ? data[at + i]
                               : BYTE(i % 2 ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4);
        if (!put(pixel)) return *why = "a run-length absolute run runs past its line", false;
      }
      at += padded;
    }
  }
  // The end code must be the last thing in the data.
  if (at != size) return *why = "bytes follow a run-length bitmap's end", false;
  return true;
}

// Accepts only the depths the decoders can handle. DecodeTile relies on this, as it takes a depth
// above 8 other than 24 for plain data.
bool IsSurfaceFormat(const BitmapTileHeader& header) {
  switch (header.wCompression) {
    case kSurfaceUncompressed:
      switch (header.wBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
          return true;
        default:
          return false;
      }
    case kSurfaceRle8:
      return header.wBitCount == 8;
    case kSurfaceRle4:
      return header.wBitCount == 4;
    default:
      return false;
  }
}

namespace {

ReadResult Decode(const Bytes& bytes, size_t at, size_t dataBytes, const ReadOptions& options,
                  JournalSurface* surface) {
  // Bytes::At and Bytes::Data do not test their offsets, so the header and the data behind it are
  // checked before either is read.
  if (!bytes.Has(at, sizeof(BitmapTileHeader)) ||
      !bytes.Has(at + sizeof(BitmapTileHeader), dataBytes))
    return ReadFailure() << "the surface at " << at << " runs past the end";
  *surface = JournalSurface();
  surface->offset = ULONG(at);
  BitmapTileHeader& header = surface->header;
  header = bytes.At<BitmapTileHeader>(at);
  if (!IsSurfaceFormat(header))
    return ReadFailure() << "the surface at " << at << " has " << Value(header.wBitCount)
                         << " bits per pixel and compression " << Value(header.wCompression);
  size_t data = at + sizeof header;
  const size_t width = header.cxWidth;
  const LONG signedHeight = header.cyHeight;
  if (signedHeight == -1)
    return ReadFailure() << "the one-line surface at " << at << " has height -1";
  // Widened before the sign is turned, because -2147483648 has no positive counterpart in a LONG.
  const size_t height = signedHeight < 0 ? size_t(-LONGLONG(signedHeight)) : size_t(signedHeight);
  if ((width == 0) != (height == 0))
    return ReadFailure() << "the surface at " << at << " is " << width << " x " << height;
  const size_t bits = header.wBitCount;
  std::string why;
  // This must stay ahead of the vectors below, whose sizes come straight from the header.
  if (!SurfaceSizeFits(width, height, bits, header.wCompression == kSurfaceUncompressed, dataBytes,
                       options.maxSurfaceBytes, &why))
    return ReadFailure() << "the surface at " << at << " (" << width << " x " << height << ", "
                         << bits << " bpp) " << why;
  const size_t rowBytes = (width * bits + 7) / 8;
  if (header.wCompression != kSurfaceUncompressed) {
    // The coded bytes are kept even when the pixels are not wanted.
    surface->runLength = bytes.Slice(data, dataBytes);
    // The engine's run-length bitmaps are stored bottom line first.
    if (signedHeight < 0)
      return ReadFailure() << "the run-length surface at " << at << " is top-down";
    // Checked without its pixels when none are kept: its size does not follow from its data.
    std::vector<BYTE> lineBytes(options.keepSurfacePixels ? height * rowBytes : 0);
    if (!DecodeRunLength(bytes.Data(data), dataBytes, width, height, bits,
                         options.keepSurfacePixels ? lineBytes.data() : nullptr, rowBytes, &why))
      return ReadFailure() << "the surface at " << at << ": " << why;
    // Without pixels the surface is complete here, checked but with `rows` empty.
    if (!options.keepSurfacePixels) return ReadSuccess();
    std::vector<std::vector<BYTE>> stored(height);
    for (size_t line = 0; line < height; ++line)
      stored[line].assign(lineBytes.begin() + line * rowBytes,
                          lineBytes.begin() + (line + 1) * rowBytes);
    std::reverse(stored.begin(), stored.end());
    surface->rows = std::move(stored);
    return ReadSuccess();
  }

  // The lines in storage order, rebuilt a band of tiles at a time.
  const size_t tileSize = SurfaceTileSize(WORD(bits));
  // One buffer of a band's height serves all bands in turn, so memory stays small when the pixels
  // are not kept.
  std::vector<BYTE> band(std::min(height, tileSize) * rowBytes);
  std::vector<std::vector<BYTE>> stored;
  if (options.keepSurfacePixels) stored.reserve(height);
  CodedData reader(bytes.Data(data), dataBytes);
  bool more = width && height;
  // There is no step in the loop header because DecodeTile advances `tile`. Each pass decodes one
  // band; a surface of 0 x 0 makes none.
  for (ULONG tile = 0; more;) {
    SurfaceTile first{};
    SurfaceTileAt(ULONG(width), ULONG(height), WORD(bits), tile, &first);
    SurfaceTile next = first;
    // Goes on through the tiles that start on the same line. The first tile with another firstLine
    // ends the band and is taken up by the next pass of the outer loop.
    do {
      if (!DecodeTile(&reader, ULONG(width), ULONG(height), WORD(bits), band.data(), rowBytes,
                      first.firstLine, &tile, &more, &why))
        return ReadFailure() << "the surface at " << at << ": " << why;
    } while (more && SurfaceTileAt(ULONG(width), ULONG(height), WORD(bits), tile, &next) &&
             next.firstLine == first.firstLine);
    // The rows are copied out before the next band overwrites the buffer. Only first.lines of them
    // are taken, as the last band may be shorter than the buffer.
    if (options.keepSurfacePixels)
      for (size_t line = 0; line < first.lines; ++line)
        stored.emplace_back(band.begin() + line * rowBytes, band.begin() + (line + 1) * rowBytes);
  }
  // All of the data must be used: bytes left over would mean that the surface-size table and the
  // coded tiles disagree.
  if (reader.used() != dataBytes)
    return ReadFailure() << "the surface at " << at << " uses " << reader.used() << " of its "
                         << dataBytes << " data bytes";
  // Bottom line first for a positive height.
  if (signedHeight > 0) std::reverse(stored.begin(), stored.end());
  surface->rows = std::move(stored);
  return ReadSuccess();
}

// The byte count of the surface at `at`, by its index in the surface-size table.
bool SurfaceBytes(const Bytes& bytes, size_t at, const std::vector<ULONG>& surfaceSizes,
                  size_t* size, std::string* why) {
  if (!bytes.Has(at, sizeof(BitmapTileHeader)))
    return *why = "a surface header at " + std::to_string(at) + " is cut short", false;
  // The index is the first DWORD of the header. The table counts only the data bytes, so the
  // header's size is added to the result: an entry of 100 gives sizeof(BitmapTileHeader) + 100.
  DWORD index = bytes.At<DWORD>(at);
  if (index >= surfaceSizes.size())
    return *why = "the surface at " + std::to_string(at) + " has index " + std::to_string(index) +
                  " of a table of " + std::to_string(surfaceSizes.size()),
           false;
  *size = sizeof(BitmapTileHeader) + size_t(surfaceSizes[index]);
  return true;
}

// The checks and decoding of one page's records; palettes are known on their own page only.
class PageSurfaces {
 public:
  PageSurfaces(const Bytes& bytes, const ReadOptions& options, Journal* journal)
      : bytes_(bytes), options_(options), journal_(journal) {}

  // To be called before the records of each page, or palettes of the page before would still be
  // accepted.
  void StartPage() { pagePalettes_.clear(); }

  ReadResult Palette(const JournalRecord& record) {
    size_t body = record.offset + 1;
    auto head = bytes_.At<PaletteRecordHead>(body);
    if (head.dwOwnOffset != record.offset)
      return ReadFailure() << "the palette at " << record.offset << " names itself "
                           << Value(head.dwOwnOffset);
    // The flag must be 0 or 1, and a palette of bit-field masks has a fixed number of entries.
    if (head.fBitFields > 1 || (head.fBitFields && head.cEntries != kPaletteBitFieldEntries))
      return ReadFailure() << "the palette at " << record.offset << " has bit-field flag "
                           << Value(head.fBitFields) << " and " << Value(head.cEntries)
                           << " entries";
    JournalPalette palette;
    palette.offset = record.offset;
    palette.bitFields = head.fBitFields;
    for (WORD i = 0; i < head.cEntries; ++i)
      palette.entries.push_back(bytes_.At<DWORD>(body + sizeof head + 4 * size_t(i)));
    journal_->palettes.push_back(palette);
    // Only a palette that passed its checks becomes known, and only from here on, so it must stand
    // before the surfaces that name it.
    pagePalettes_.insert(record.offset);
    return ReadSuccess();
  }

  // Checks the flags, then walks the parts behind the head in their fixed order: colour
  // adjustment, source, mask. Each is present only if its flag is set, and `at` moves past it. The
  // surfaces go into the journal, and the record keeps their indices.
  ReadResult BitBlt(const JournalRecord& record) {
    size_t body = record.offset + 1;
    JournalBitBlt blt;
    blt.offset = record.offset;
    blt.head = bytes_.At<BitBltRecordHead>(body);
    const BitBltRecordHead& head = blt.head;
    BYTE operation = head.bFlags & kBitBltOperationMask;
    // Stretch-mode bits belong to a stretch alone. A copy needs a source and takes neither a mask
    // nor a colour adjustment. Operation 0 is refused.
    if (operation == 0 || (operation != kBitBltStretch && (head.bFlags & kBitBltStretchModeMask)) ||
        (operation == kBitBltCopy && (head.bFlags & (kBitBltMask | kBitBltColourAdjustment))) ||
        (operation == kBitBltCopy && !(head.bFlags & kBitBltSource)))
      return ReadFailure() << "the bit-block at " << record.offset << " has flags "
                           << int(head.bFlags);
    if (!(head.bFlags & kBitBltMask) && (head.xMask || head.yMask))
      return ReadFailure() << "the bit-block at " << record.offset
                           << " has a mask origin without a mask";
    size_t at = body + sizeof head;
    if (head.bFlags & kBitBltColourAdjustment) {
      blt.colourAdjustment = bytes_.Block(at, kJournalColourAdjustmentSize);
      at += kJournalColourAdjustmentSize;
    }
    if (head.bFlags & kBitBltSource) {
      // Surface takes `at` by value and writes the offset behind the surface back to it, so the
      // mask is looked for right after the source.
      ReadResult source = Surface(record, at, &at, &blt.source);
      if (!source) return source;
      // This reference points into the vector of surfaces and must not be used once the mask is
      // read, because adding the mask's surface can move the elements.
      const BitmapTileHeader& header = journal_->surfaces[size_t(blt.source)].header;
      if (header.wCompression == kSurfaceUncompressed) {
        // A cropped source may start only within its first byte: x is 0 to 7 at 1 bit, 0 or 1 at 4
        // bits and 0 at other depths, and y is 0.
        LONG alignment = header.wBitCount == 1 ? 8 : header.wBitCount == 4 ? 2 : 1;
        if (head.source.y != 0 || head.source.x < 0 || head.source.x >= alignment)
          return ReadFailure() << "the bit-block at " << record.offset
                               << " reads its cropped source from " << Value(head.source.x) << ", "
                               << Value(head.source.y);
      }
    }
    if (head.bFlags & kBitBltMask) {
      ReadResult mask = Surface(record, at, &at, &blt.mask);
      if (!mask) return mask;
      if (journal_->surfaces[size_t(blt.mask)].header.dwPalette)
        return ReadFailure() << "the mask of the bit-block at " << record.offset
                             << " names a palette";
    }
    // The parts must end exactly where the record does, which ties this walk to the size the
    // record was given.
    if (at != record.offset + record.size)
      return ReadFailure() << "the bit-block at " << record.offset << " ends at " << at
                           << ", its size says " << record.offset + record.size;
    journal_->bitBlts.push_back(blt);
    return ReadSuccess();
  }

  ReadResult PatternBrush(const JournalRecord& record) {
    size_t body = record.offset + 1;
    DWORD size = bytes_.At<DWORD>(body + offsetof(PatternBrushHead, cbSurface));
    size_t at = body + sizeof(PatternBrushHead);
    size_t end = 0;
    int index = -1;
    ReadResult surface = Surface(record, at, &end, &index);
    if (!surface) return surface;
    // The brush's own count includes the surface header, as `end` - `at` does.
    if (end - at != size)
      return ReadFailure() << "the pattern brush at " << record.offset << " counts " << size
                           << " surface bytes, the table " << end - at;
    return ReadSuccess();
  }

 private:
  // The surface at `at`, decoded; `end` becomes the offset behind it.
  ReadResult Surface(const JournalRecord& record, size_t at, size_t* end, int* index) {
    // Finds the size through the table, decodes, checks index and palette and only then adds the
    // surface to the journal, so a refused surface is not added. `end` and `index` are set on
    // success only.
    std::string why;
    size_t size = 0;
    if (!SurfaceBytes(bytes_, at, journal_->surfaceSizes, &size, &why)) return ReadFailure() << why;
    JournalSurface surface;
    ReadResult decoded = Decode(bytes_, at, size - sizeof(BitmapTileHeader), options_, &surface);
    if (!decoded) return decoded;
    surface.recordOffset = record.offset;
    size_t expected = journal_->surfaces.size();
    // Surfaces are numbered through the whole document in the order they are met, so each must
    // carry the number of surfaces read before it. This also keeps two surfaces from using the
    // same table entry.
    if (surface.header.dwIndex != expected)
      return ReadFailure() << "the surface at " << at << " has index "
                           << Value(surface.header.dwIndex) << ", surface " << expected
                           << " of the document";
    ULONG palette = surface.header.dwPalette;
    // Palette 0 means none; other values are offsets of palette records already met on this page.
    if (palette && !pagePalettes_.count(palette))
      return ReadFailure() << "the surface at " << at << " names palette " << palette
                           << ", which is no palette record of its page";
    journal_->surfaces.push_back(std::move(surface));
    *index = int(expected);
    *end = at + size;
    return ReadSuccess();
  }

  const Bytes& bytes_;
  const ReadOptions& options_;
  Journal* journal_;
  std::set<ULONG> pagePalettes_;
};

}  // namespace

// Sizes a bit-block body from its flags and the surface-size table without decoding. It must count
// the same parts in the same order as PageSurfaces::BitBlt, which compares its end with the
// record's size. The result is 0 on failure.
ULONG BitBltBodySize(const Bytes& bytes, size_t body, const std::vector<ULONG>& surfaceSizes,
                     std::string* why) {
  auto head = bytes.At<BitBltRecordHead>(body);
  size_t length = sizeof head;
  if (head.bFlags & kBitBltColourAdjustment) length += kJournalColourAdjustmentSize;
  // The source comes before the mask, and the mask's header can be found only once the source's
  // size has been added.
  for (BYTE flag : {kBitBltSource, kBitBltMask}) {
    if (!(head.bFlags & flag)) continue;
    size_t size = 0;
    if (!SurfaceBytes(bytes, body + length, surfaceSizes, &size, why)) return 0;
    length += size;
    // Tested after each surface, so the length still fits the 32-bit result, with a little room to
    // spare.
    if (length > 0xFFFFFFF0) return *why = "a bit-block record is too long", 0;
  }
  return ULONG(length);
}

// Needs the pages with their records and the surface-size table already in the journal. It must
// visit the records in document order, since surface numbers and the palettes known so far depend
// on it. The first failure ends the walk, and what was read until then stays in the journal.
ReadResult ReadSurfaces(const Bytes& bytes, const ReadOptions& options, Journal* journal) {
  PageSurfaces surfaces(bytes, options, journal);
  for (const JournalPage& page : journal->pages) {
    surfaces.StartPage();
    for (const JournalRecord& record : page.records) {
      ReadResult read = ReadSuccess();
      if (record.type == JR_PALETTE) {
        read = surfaces.Palette(record);
      } else if (record.type == JR_BITBLT) {
        read = surfaces.BitBlt(record);
      } else if (record.type == JR_BRUSH &&
                 bytes.At<WORD>(record.offset + 1 + offsetof(BrushRecordHead, wKind)) ==
                     kBrushKindPattern) {
        read = surfaces.PatternBrush(record);
      }
      if (!read) return read;
    }
  }
  // The indices were checked one by one as they came, so equal counts mean that each table entry
  // has had its surface.
  if (journal->surfaces.size() != journal->surfaceSizes.size())
    return ReadFailure() << "the pages hold " << journal->surfaces.size()
                         << " surfaces, the surface-size table " << journal->surfaceSizes.size();
  return ReadSuccess();
}

// Decodes a single surface outside the page walk. The caller gives the size of the data without
// the header; the surface's index and palette are not checked, and recordOffset is not filled in.
ReadResult ParseSurface(const std::string& bytes, size_t at, size_t dataBytes,
                        JournalSurface* surface, const ReadOptions& options) {
  return Decode(Bytes(bytes), at, dataBytes, options, surface);
}

}  // namespace journal_reader
