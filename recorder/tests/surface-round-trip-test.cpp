// The recorder's line and surface encoders against the decoders the player lays its bitmaps with:
// tables of lines through each codec and back, and whole surfaces decoded tile by tile into rows of
// whole 32-bit words, as a device-independent bitmap holds them.
#include <gtest/gtest.h>

#include <platform/engine-objects.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorder/surface-private.h"
#include "recorder/testing/journal-device.h"
#include "recorder/tests/test-bitmap.h"
#include "shared/journal-format.h"
#include "shared/journal-reader.h"

namespace {

using journal_tests::JournalDevice;
using journal_tests::TestBitmap;
using Bytes = std::vector<BYTE>;

// Sends pixels through the recorder's encoders and back through the journal reader's decoders, and
// expects the original bytes. The line tests prepare a line, code it and decode it over a buffer
// that holds the line before, as the decoders work on the previous line in place. The surface test
// writes a bitmap to a journal device, flushes it, takes the geometry from the header and decodes
// tile after tile into one block of rows. Each path also checks that the decoder used up exactly
// the coded bytes, because the next line or tile starts where the last one stopped.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

Bytes Distinct(size_t count) {
  Bytes bytes(count);
  // Each byte is 7 more than the one before, modulo 256, so no two neighbours are equal and no
  // repeat run can start.
  for (size_t i = 0; i < count; ++i) bytes[i] = BYTE(i * 7 + 1);
  return bytes;
}

TEST(SurfaceRoundTrip, DeltaRowLinesComeBackAsTheyWere) {
  struct Case {
    const char* name;
    Bytes previous;  // the tile's line before; empty for a tile's first line
    Bytes line;
  };
  // In the case of a later line the first 32 bytes match the line before and XOR to zeros, while
  // the other 32 are zero and leave the earlier bytes standing.
  const Case kCases[] = {
      {"runs of 129 and 127", {}, Join({Bytes(129, 0x5A), Bytes(127, 0x5A)})},
      {"a run of 129 and one of 127 of another byte",
       {},
       Join({Bytes(129, 0x01), Bytes(127, 0x02)})},
      {"all different", {}, Distinct(300)},
      {"runs between literals", {}, Join({Distinct(5), Bytes(40, 9), Distinct(3), Bytes(3, 4)})},
      {"a later line, XORed with the one before", Distinct(64), Join({Distinct(32), Bytes(32, 0)})},
      {"a line equal to the one before", Distinct(64), Distinct(64)},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const ULONG count = ULONG(test.line.size());
    Bytes xored(count), coded(jfCodedLineBound(count));
    jfXorRow(test.line.data(), test.previous.empty() ? nullptr : test.previous.data(), xored.data(),
             count);
    coded.resize(jfEncodeDeltaRow(xored.data(), count, coded.data()));
    // A tile's first line is decoded over zeros, which matches the null previous line given to the
    // XOR above.
    Bytes decoded = test.previous.empty() ? Bytes(count, 0) : test.previous;
    journal_reader::CodedData data(coded.data(), coded.size());
    std::string why;
    ASSERT_TRUE(journal_reader::DecodeDeltaRow(&data, decoded.data(), count, &why)) << why;
    EXPECT_EQ(data.used(), coded.size());
    EXPECT_EQ(decoded, test.line);
  }
}

TEST(SurfaceRoundTrip, DifferentialPlaneLinesComeBackAsTheyWere) {
  auto flat = [](size_t pixels, BYTE blue, BYTE green, BYTE red) {
    Bytes line;
    for (size_t i = 0; i < pixels; ++i) line.insert(line.end(), {blue, green, red});
    return line;
  };
  Bytes noise(3 * 100);
  // Within a plane, neighbouring pixels lie three bytes apart and differ by 111 or 112, too much
  // for a signed nibble, so these lines exercise the literals.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = BYTE(i * 37 + (i >> 3));
  struct Case {
    const char* name;
    Bytes previous;
    Bytes line;
    bool allZeroRuns;  // every op a run of zeros
  };
  const Case kCases[] = {
      {"a flat line, a tile's first", {}, flat(256, 10, 20, 30), false},
      {"a flat line equal to the one above", flat(256, 10, 20, 30), flat(256, 10, 20, 30), true},
      {"a flat line of another colour", flat(44, 10, 20, 30), flat(44, 12, 18, 200), false},
      {"noise", {}, noise, false},
      {"noise below noise", noise, Join({Bytes(noise.rbegin(), noise.rend())}), false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const ULONG pixels = ULONG(test.line.size() / 3);
    Bytes values(3 * pixels), coded(jfCodedLineBound(3 * pixels));
    jfDiff24Row(test.line.data(), test.previous.empty() ? nullptr : test.previous.data(), pixels,
                FALSE, values.data());
    coded.resize(jfEncodeDiff24(values.data(), 3 * pixels, coded.data()));
    // Walking the coded bytes as ops works only here, because a run of zeros has no bytes after
    // its op. In other lines the loop would take data for ops.
    if (test.allZeroRuns) {
      for (BYTE op : coded) EXPECT_EQ(op & kDiff24KindMask, kDiff24Zeros);
    }
    // Decoding takes two steps: the planes are unpacked into a buffer of their own, then merged
    // into the line, which must still hold the previous line at that point.
    Bytes planes(3 * pixels);
    Bytes decoded = test.previous.empty() ? Bytes(3 * pixels, 0) : test.previous;
    journal_reader::CodedData data(coded.data(), coded.size());
    std::string why;
    ASSERT_TRUE(journal_reader::DecodeDiff24(&data, planes.data(), pixels, &why)) << why;
    journal_reader::InterleavePlanes24(planes.data(), pixels, decoded.data());
    EXPECT_EQ(data.used(), coded.size());
    EXPECT_EQ(decoded, test.line);
  }
}

// Surfaces written by the recorder and laid tile by tile into rows of whole words.
TEST(SurfaceRoundTrip, SurfacesDecodeTileByTileIntoBitmapRows) {
  struct Case {
    const char* name;
    ULONG format;
    LONG width, height;
    bool topDown;
    std::vector<ULONG> tileWidths;  // of the first band
  };
  // The widths cover a full tile with a remainder, such as 600 = 512 + 88 at 1 bit and 300 = 256 +
  // 44 at 24 bits, and bitmaps narrower than a tile. The heights 300 and 258 run into a second
  // band.
  const Case kCases[] = {
      {"24 bpp 300 wide", BMF_24BPP, 300, 5, false, {256, 44}},
      {"1 bpp 600 wide", BMF_1BPP, 600, 10, false, {512, 88}},
      {"8 bpp over two bands, top-down", BMF_8BPP, 260, 300, true, {256, 4}},
      {"4 bpp", BMF_4BPP, 13, 7, false, {13}},
      {"16 bpp", BMF_16BPP, 257, 3, false, {256, 1}},
      {"32 bpp", BMF_32BPP, 9, 258, false, {9}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    TestBitmap bitmap(test.format, test.width, test.height, test.topDown);
    bitmap.Fill(11);
    JournalDevice device;
    // A translation that maps 0xFF elsewhere keeps the 24-bit planes as they stand.
    platform::engine::PaletteDescription bgr, rgb;
    bgr.mode = PAL_BGR;
    rgb.mode = PAL_RGB;
    platform::engine::Translation translation(bgr, rgb);
    ASSERT_EQ(jfWriteSurface(device.core(), bitmap.Get(), translation.Get(), 0, nullptr, nullptr),
              0);
    // The flush has to come before the journal is read back, or bytes still in the device's buffer
    // would be absent.
    ASSERT_EQ(jfFlushBuffer(device.core()), 0);
    std::string written = device.Written();
    BitmapTileHeader header;
    ASSERT_GE(written.size(), sizeof header);
    // Copied out rather than cast in place, since the string's bytes carry no promise of the
    // header's alignment.
    memcpy(&header, written.data(), sizeof header);
    // From here on the depth comes from the written header, as a reader would have it, so a wrong
    // depth there fails the checks below.
    const WORD bits = header.wBitCount;
    const ULONG lines = ULONG(test.height);

    SurfaceTile tile;
    for (size_t k = 0; k < test.tileWidths.size(); ++k) {
      ASSERT_TRUE(SurfaceTileAt(ULONG(test.width), lines, bits, ULONG(k), &tile));
      EXPECT_EQ(tile.pixels, test.tileWidths[k]);
    }

    // Rounds the row up to whole 32-bit words: 600 pixels at 1 bit need 75 bytes and get 76.
    const size_t stride = (size_t(test.width) * bits + 31) / 32 * 4;
    Bytes rows(stride * lines, 0);
    const auto* data = reinterpret_cast<const BYTE*>(written.data()) + sizeof header;
    journal_reader::CodedData coded(data, written.size() - sizeof header);
    std::string why;
    ULONG next = 0;
    int tiles = 0;
    // The decoder moves the tile index on and clears the flag after the last tile. A failed
    // assertion leaves the test, so bad data cannot keep the loop running.
    for (bool more = true; more; ++tiles)
      ASSERT_TRUE(journal_reader::DecodeTile(&coded, ULONG(test.width), lines, bits, rows.data(),
                                             stride, 0, &next, &more, &why))
          << why;
    EXPECT_EQ(coded.used(), coded.size());
    // Columns times bands: 260 by 300 pixels at 8 bits have 2 columns and, with tiles of 256
    // lines, 2 bands, which makes 4 tiles.
    EXPECT_EQ(size_t(tiles), test.tileWidths.size() *
                                 ((lines + SurfaceTileSize(bits) - 1) / SurfaceTileSize(bits)));
    // Stored line i is the bitmap's line from its first line in storage order.
    const size_t lineBytes = (size_t(test.width) * bits + 7) / 8;
    for (ULONG stored = 0; stored < lines; ++stored) {
      LONG y = test.topDown ? LONG(stored) : test.height - 1 - LONG(stored);
      // Takes only the bytes that hold pixels, without the padding. At 4 bits, 13 pixels fill six
      // and a half of 7 bytes, so the spare bits of the last byte need clearing before the
      // comparison.
      Bytes row(rows.begin() + stored * stride, rows.begin() + stored * stride + lineBytes);
      ASSERT_EQ(journal_tests::ClearedTail(row, ULONG(test.width), bits),
                bitmap.Row(y, 0, test.width))
          << "line " << stored;
    }
  }
}

}  // namespace
