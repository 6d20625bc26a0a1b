// Surfaces as the recorder writes them: the header of each kind of bitmap, the area's clamping
// and alignment, the tiling with exact bytes, every bit depth read back through the journal
// reader's decoder, the memory sink, run-length bitmaps and the surface-size table.
#include <gtest/gtest.h>

#include <platform/engine-objects.h>
#include <platform/testing.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorder/surface-private.h"
#include "recorder/testing/journal-device.h"
#include "recorder/tests/test-bitmap.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::ClearedTail;
using journal_tests::DecodeSurface;
using journal_tests::JournalDevice;
using journal_tests::JournalSurface;
using journal_tests::TestBitmap;
using journal_tests::Value;
using platform::engine::PaletteDescription;
using platform::engine::Translation;
using Bytes = std::vector<BYTE>;

// A translation from a 0x00RRGGBB source to the device's 0x00BBGGRR values, which maps 0xFF
// elsewhere: 24-bit planes are stored as they stand.
struct BgrToDevice {
  BgrToDevice() : translation(Describe(PAL_BGR), Describe(PAL_RGB)) {}
  static PaletteDescription Describe(ULONG mode) {
    PaletteDescription palette;
    palette.mode = mode;
    return palette;
  }
  XLATEOBJ* Get() { return translation.Get(); }
  Translation translation;
};

// Writes one surface into the journal of a fresh device; the bytes written and the table entry.
struct Written {
  std::string bytes;
  std::vector<ULONG> table;
};
Written WriteToJournal(SURFOBJ* bitmap, XLATEOBJ* translation, const RECTL* area,
                       ULONG palette = 0) {
  JournalDevice device;
  EXPECT_EQ(jfWriteSurface(device.core(), bitmap, translation, palette, area, nullptr), 0);
  EXPECT_EQ(jfFlushBuffer(device.core()), 0);
  JobFinishingState* state = device.state();
  return {device.Written(),
          std::vector<ULONG>(state->surfaceSizes, state->surfaceSizes + state->surfaceSizeCount)};
}

BitmapTileHeader HeaderOf(const std::string& bytes) {
  BitmapTileHeader header{};
  if (bytes.size() >= sizeof header) memcpy(&header, bytes.data(), sizeof header);
  return header;
}

Bytes DataOf(const std::string& bytes) {
  return Bytes(bytes.begin() + sizeof(BitmapTileHeader), bytes.end());
}

Bytes Times(size_t count, Bytes part) {
  Bytes all;
  for (size_t i = 0; i < count; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

TEST(SurfaceHeader, AreaBitCountAndHeightByFormat) {
  struct Case {
    const char* name;
    ULONG format;
    LONG width, height;
    bool topDown;
    RECTL area;
    ULONG expectWidth;
    LONG expectHeight;
    WORD bits;
  };
  const Case kCases[] = {
      {"1 bpp from x 5: left edge 0", BMF_1BPP, 600, 10, false, {5, 0, 600, 10}, 600, 10, 1},
      {"1 bpp from x 13: left edge 8", BMF_1BPP, 64, 4, false, {13, 1, 40, 3}, 32, 2, 1},
      {"4 bpp from x 3: left edge 2", BMF_4BPP, 20, 4, true, {3, 0, 9, 4}, 7, -4, 4},
      {"8 bpp clamped to the bitmap", BMF_8BPP, 20, 10, false, {-5, -5, 50, 50}, 20, 10, 8},
      {"16 bpp", BMF_16BPP, 9, 3, false, {2, 0, 9, 3}, 7, 3, 16},
      {"24 bpp top-down", BMF_24BPP, 5, 6, true, {0, 1, 5, 6}, 5, -5, 24},
      {"32 bpp", BMF_32BPP, 3, 2, false, {0, 0, 3, 2}, 3, 2, 32},
      {"a top-down single line has height 1", BMF_8BPP, 8, 5, true, {0, 2, 8, 3}, 8, 1, 8},
      {"a bottom-up single line", BMF_8BPP, 8, 5, false, {0, 2, 8, 3}, 8, 1, 8},
      {"an area outside the bitmap: no lines", BMF_8BPP, 8, 5, false, {10, 0, 20, 5}, 0, 0, 8},
      {"an area upside down: no lines", BMF_24BPP, 8, 5, true, {0, 4, 8, 2}, 0, 0, 24},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    TestBitmap bitmap(test.format, test.width, test.height, test.topDown);
    bitmap.Fill(7);
    BgrToDevice translation;
    Written written = WriteToJournal(bitmap.Get(), translation.Get(), &test.area, 0x1234);
    BitmapTileHeader header = HeaderOf(written.bytes);
    EXPECT_EQ(Value(header.dwIndex), 0u);
    EXPECT_EQ(Value(header.dwPalette), 0x1234u);
    EXPECT_EQ(Value(header.cxWidth), test.expectWidth);
    EXPECT_EQ(Value(header.cyHeight), test.expectHeight);
    EXPECT_EQ(Value(header.wBitCount), test.bits);
    EXPECT_EQ(Value(header.wCompression), kSurfaceUncompressed);
    ASSERT_EQ(written.table.size(), 1u);
    EXPECT_EQ(written.table[0], written.bytes.size() - sizeof header);
    if (!test.expectWidth) {
      EXPECT_EQ(written.table[0], 0u);
    }
  }
}

TEST(SurfaceTiles, BandsAndTilesInStorageOrderWithExactBytes) {
  struct Case {
    const char* name;
    ULONG format;
    LONG width, height;
    RECTL area;
    Bytes data;
  };
  // Zero pixels: a tile's first line is one repeat run, every later line (XORed) the same run.
  const Case kCases[] = {
      // Two tiles 512 and 88 pixels wide: 64 and 11 bytes a line.
      {"1 bpp 600 x 10 from x 5",
       BMF_1BPP,
       600,
       10,
       {5, 0, 600, 10},
       Join({Times(10, {0xC1, 0}), Times(10, {0xF6, 0})})},
      // One tile 600 pixels wide would be one run of 75 bytes a line.
      {"1 bpp 520 x 2: a tile of 512 and one of 8",
       BMF_1BPP,
       520,
       2,
       {0, 0, 520, 2},
       Join({Times(2, {0xC1, 0}), Times(2, {0x00, 0})})},
      // Bands of 256 lines: 2 tiles across in band 0, then band 1.
      {"8 bpp 260 x 258",
       BMF_8BPP,
       260,
       258,
       {0, 0, 260, 258},
       Join({Times(256, {0x80, 0, 0x82, 0}), Times(256, {0xFD, 0}), Times(2, {0x80, 0, 0x82, 0}),
             Times(2, {0xFD, 0})})},
      // 16 bits: plain lines of each tile.
      {"16 bpp 257 x 1", BMF_16BPP, 257, 1, {0, 0, 257, 1}, Bytes(514, 0)},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    TestBitmap bitmap(test.format, test.width, test.height, false);
    Written written = WriteToJournal(bitmap.Get(), nullptr, &test.area);
    EXPECT_EQ(DataOf(written.bytes), test.data);
  }
}

TEST(SurfaceTiles, TwentyFourBitsInTwoTileColumnsAndZeroRunsForAnEqualLine) {
  TestBitmap bitmap(BMF_24BPP, 300, 2, true);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 300; ++x) memcpy(bitmap.Line(y) + 3 * x, "\x01\x02\x03", 3);
  struct Case {
    const char* name;
    bool swap;
    Bytes firstColumnFirstLine;
    Bytes secondColumnFirstLine;
  };
  // Each plane: the component (or its step from the plane before) for the first pixel, then
  // zeros; 255 zeros are three full runs and one of 63, 43 zeros one run.
  const Bytes zeros255 = {0xFF, 0xFF, 0xFF, 0xFE};
  const Case kCases[] = {
      {"planes as they stand", false, Join({{0x81}, zeros255, {0x81}, zeros255, {0x81}, zeros255}),
       Join({{0x81, 0xEA}, {0x81, 0xEA}, {0x81, 0xEA}})},
      // Components 3, 2, 1: steps 3, -1, -1.
      {"planes swapped", true, Join({{0x83}, zeros255, {0x8F}, zeros255, {0x8F}, zeros255}),
       Join({{0x83, 0xEA}, {0x8F, 0xEA}, {0x8F, 0xEA}})},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    BgrToDevice noSwap;
    RECTL all = {0, 0, 300, 2};
    // Without a translation the value 0xFF stays 0xFF: the planes are swapped.
    Written written = WriteToJournal(bitmap.Get(), test.swap ? nullptr : noSwap.Get(), &all);
    // The second line equals the first: 768 and 132 zero values.
    Bytes expected = Join({test.firstColumnFirstLine,
                           Bytes(12, 0xFF),
                           test.secondColumnFirstLine,
                           {0xFF, 0xFF, 0xC3}});
    EXPECT_EQ(DataOf(written.bytes), expected);
  }
}

TEST(SurfaceRoundTrip, EveryBitDepthAndWidthReadsBackAsTheSourcePixels) {
  const ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
  const LONG kWidths[] = {1, 7, 256, 257, 513};
  unsigned seed = 1;
  for (ULONG format : kFormats) {
    for (LONG width : kWidths) {
      for (bool topDown : {false, true}) {
        // Past one band of tiles for the widest bitmaps of 8 bits and more.
        LONG height = width == 513 && format >= BMF_8BPP ? 260 : 5;
        SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width
                                        << (topDown ? ", top-down" : ", bottom-up"));
        TestBitmap bitmap(format, width, height, topDown);
        bitmap.Fill(seed++);
        BgrToDevice translation;
        Written written = WriteToJournal(bitmap.Get(), translation.Get(), nullptr);
        ASSERT_EQ(written.table.size(), 1u);
        JournalSurface surface;
        ASSERT_TRUE(DecodeSurface(written.bytes, 0, written.table[0], &surface));
        ASSERT_EQ(surface.rows.size(), size_t(height));
        for (LONG y = 0; y < height; ++y) {
          ASSERT_EQ(ClearedTail(surface.rows[size_t(y)], ULONG(width), bitmap.BitCount()),
                    bitmap.Row(y, 0, width))
              << "line " << y;
        }
      }
    }
  }
}

// A full-page picture at 600 dots per inch (166 mm by 111 mm of a page, 31 MB decoded) is a
// surface like any other: the reader rebuilds it whole.
TEST(SurfaceRoundTrip, AFullPagePictureReadsBackWhole) {
  constexpr LONG kWidth = 3925, kHeight = 2615;
  TestBitmap bitmap(BMF_24BPP, kWidth, kHeight, false);
  bitmap.Fill(59);
  BgrToDevice translation;
  Written written = WriteToJournal(bitmap.Get(), translation.Get(), nullptr);
  ASSERT_EQ(written.table.size(), 1u);
  JournalSurface surface;
  ASSERT_TRUE(DecodeSurface(written.bytes, 0, written.table[0], &surface));
  ASSERT_EQ(surface.rows.size(), size_t(kHeight));
  for (LONG y = 0; y < kHeight; y += 97)
    ASSERT_EQ(surface.rows[size_t(y)], bitmap.Row(y, 0, kWidth)) << "line " << y;
  ASSERT_EQ(surface.rows.back(), bitmap.Row(kHeight - 1, 0, kWidth));

  // A bound of the caller's own below the picture's size refuses it.
  JournalSurface checked;
  journal_reader::ReadOptions tight;
  tight.maxSurfaceBytes = size_t(16) << 20;
  EXPECT_FALSE(journal_reader::ParseSurface(written.bytes, 0, written.table[0], &checked, tight));
}

// A surface's size is bounded by what the journal itself says: its data, which no codec expands
// more than 65-fold, and the 32-bit size of an engine bitmap; no product of its fields overflows.
TEST(SurfaceRoundTrip, ASurfaceLargerThanItsDataOrAnyBitmapIsRefused) {
  struct Case {
    const char* name;
    ULONG width;
    LONG height;
    WORD bitCount, compression;
    size_t dataBytes;
    const char* why;
  };
  const Case kCases[] = {
      {"24 bpp, 65 times more than its data", 1000, 1000, 24, 0, 3000000 / 65, "data bytes"},
      {"1 bpp, a line per data byte too many", 65 * 8, 11, 1, 0, 10, "data bytes"},
      {"plain 32 bpp past the engine's bitmaps", 0xFFFFFFFF, 2, 32, 0, 64, "engine"},
      {"negative height past the engine's bitmaps", 0x10000, -0x10000, 8, 0, 64, "engine"},
      {"run-length past the engine's bitmaps", 70000, 70000, 8, 1, 2, "engine"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    BitmapTileHeader header{};
    header.cxWidth = test.width;
    header.cyHeight = test.height;
    header.wBitCount = test.bitCount;
    header.wCompression = test.compression;
    std::string bytes(sizeof header + test.dataBytes, '\0');
    memcpy(bytes.data(), &header, sizeof header);
    JournalSurface surface;
    journal_reader::ReadResult read =
        journal_reader::ParseSurface(bytes, 0, test.dataBytes, &surface);
    ASSERT_FALSE(read);
    EXPECT_NE(read.why().find(test.why), std::string::npos) << read.why();
  }
}

TEST(SurfaceRoundTrip, ACroppedAreaReadsBackAsThePixelsAtItsPlace) {
  struct Case {
    const char* name;
    ULONG format;
    RECTL area;
    LONG left;  // the aligned left edge
  };
  const Case kCases[] = {
      {"1 bpp", BMF_1BPP, {13, 3, 530, 17}, 8},
      {"4 bpp", BMF_4BPP, {3, 0, 300, 20}, 2},
      {"24 bpp", BMF_24BPP, {7, 5, 290, 9}, 7},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    TestBitmap bitmap(test.format, 600, 20, false);
    bitmap.Fill(99);
    BgrToDevice translation;
    Written written = WriteToJournal(bitmap.Get(), translation.Get(), &test.area);
    JournalSurface surface;
    ASSERT_TRUE(DecodeSurface(written.bytes, 0, written.table[0], &surface));
    LONG pixels = test.area.right - test.left;
    ASSERT_EQ(surface.rows.size(), size_t(test.area.bottom - test.area.top));
    for (LONG y = test.area.top; y < test.area.bottom; ++y) {
      EXPECT_EQ(ClearedTail(surface.rows[size_t(y - test.area.top)], ULONG(pixels),
                            bitmap.BitCount()),
                bitmap.Row(y, test.left, pixels))
          << "line " << y;
    }
  }
}

TEST(SurfaceMemorySink, TheSameBytesWithoutAnIndexOrATableEntry) {
  TestBitmap bitmap(BMF_8BPP, 300, 300, false);
  bitmap.Fill(5);
  JournalDevice device;
  // A surface in the journal first, so that the next index would be 1.
  ASSERT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0, nullptr, nullptr), 0);
  ASSERT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0, nullptr, nullptr), 0);
  ASSERT_EQ(jfFlushBuffer(device.core()), 0);
  std::string journal = device.Written();
  ASSERT_EQ(device.state()->surfaceSizeCount, 2u);
  ULONG dataBytes = device.state()->surfaceSizes[1];

  SurfaceMemory memory{};
  ASSERT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0x99, nullptr, &memory), 0);
  EXPECT_EQ(device.state()->surfaceSizeCount, 2u);
  ASSERT_EQ(memory.bytes, sizeof(BitmapTileHeader) + dataBytes);
  // The block grows in whole steps, to the next one above the bytes it holds.
  EXPECT_EQ(memory.capacity % kSurfaceMemoryStep, 0u);
  EXPECT_GT(memory.capacity, memory.bytes);
  EXPECT_LE(memory.capacity, memory.bytes + kSurfaceMemoryStep);
  std::string second = journal.substr(journal.size() - memory.bytes);
  BitmapTileHeader inJournal = HeaderOf(second);
  BitmapTileHeader inMemory;
  memcpy(&inMemory, memory.data, sizeof inMemory);
  EXPECT_EQ(Value(inJournal.dwIndex), 1u);
  EXPECT_EQ(Value(inMemory.dwIndex), 0u);
  EXPECT_EQ(Value(inMemory.dwPalette), 0x99u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory.data) + sizeof inMemory,
                        memory.bytes - sizeof inMemory),
            second.substr(sizeof inJournal));
  jfFreeSurfaceMemory(&memory);
  EXPECT_EQ(memory.data, nullptr);
}

TEST(SurfaceMemorySink, RunningOutOfMemoryFailsWithoutTouchingTheJournal) {
  TestBitmap bitmap(BMF_8BPP, 300, 300, false);
  bitmap.Fill(6);
  JournalDevice device;
  SurfaceMemory memory{};
  {
    platform::testing::ScopedFailNth fault(platform::testing::FaultSite::CoreHeapAllocation, 1);
    EXPECT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0, nullptr, &memory),
              ERROR_OUTOFMEMORY);
  }
  EXPECT_EQ(device.state()->stickyError, 0);
  EXPECT_EQ(device.state()->runningByteCount, 0u);
  jfFreeSurfaceMemory(&memory);
}

TEST(SurfaceRunLength, TheEnginesBytesWholeWithTheirFormat) {
  struct Case {
    ULONG format;
    WORD bits;
    WORD compression;
    std::vector<Bytes> rows;  // top line first
  };
  // The bottom line four pixels of 1, the top line two of 3 and two of 4 (in 4 bits, a run's
  // pixels take the value's two nibbles in turn).
  const Case kCases[] = {{BMF_8RLE, 8, kSurfaceRle8, {{3, 3, 4, 4}, {1, 1, 1, 1}}},
                         {BMF_4RLE, 4, kSurfaceRle4, {{0x03, 0x04}, {0x01, 0x01}}}};
  // Two lines of four pixels, end of bitmap.
  static BYTE rle[] = {4, 1, 0, 0, 2, 3, 2, 4, 0, 1};
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.format);
    SURFOBJ bitmap{};
    bitmap.sizlBitmap = {4, 2};
    bitmap.iBitmapFormat = test.format;
    bitmap.iType = STYPE_BITMAP;
    bitmap.pvBits = rle;
    bitmap.cjBits = sizeof rle;
    RECTL area = {1, 1, 3, 2};  // a run-length bitmap is written whole
    Written written = WriteToJournal(&bitmap, nullptr, &area);
    BitmapTileHeader header = HeaderOf(written.bytes);
    EXPECT_EQ(Value(header.cxWidth), 4u);
    EXPECT_EQ(Value(header.cyHeight), 2);
    EXPECT_EQ(Value(header.wBitCount), test.bits);
    EXPECT_EQ(Value(header.wCompression), test.compression);
    EXPECT_EQ(DataOf(written.bytes), Bytes(rle, rle + sizeof rle));
    EXPECT_EQ(written.table, std::vector<ULONG>{sizeof rle});
    JournalSurface surface;
    ASSERT_TRUE(DecodeSurface(written.bytes, 0, written.table[0], &surface));
    EXPECT_EQ(surface.rows, test.rows);
  }
}

TEST(SurfaceSizeTable, GrowsByAThousandTwentyFourThenDoubles) {
  JournalDevice device;
  JobFinishingState* state = device.state();
  struct Step {
    ULONG count;
    ULONG capacity;
  };
  const Step kSteps[] = {{1, 1024}, {1024, 1024}, {1025, 2048}, {2049, 4096}};
  for (const Step& step : kSteps) {
    while (state->surfaceSizeCount < step.count) {
      ULONG index = 0;
      ASSERT_EQ(jfAddSurfaceSize(state, 7, &index), 0);
      EXPECT_EQ(index, state->surfaceSizeCount - 1);
    }
    EXPECT_EQ(state->surfaceSizeCapacity, step.capacity) << step.count << " entries";
  }
  EXPECT_EQ(state->surfaceSizes[2048], 7u);
}

TEST(SurfaceSizeTable, ATableThatCannotGrowEndsTheJournalWithOutOfMemory) {
  TestBitmap bitmap(BMF_1BPP, 8, 1, false);
  JournalDevice device;
  {
    platform::testing::ScopedFailNth fault(platform::testing::FaultSite::CoreHeapAllocation, 1);
    EXPECT_FALSE(jfReserveSurfaceSizes(device.state(), 1));
  }
  {
    platform::testing::ScopedFailNth fault(platform::testing::FaultSite::CoreHeapAllocation, 1);
    EXPECT_EQ(jfAddSurfaceSize(device.state(), 1, nullptr), ERROR_OUTOFMEMORY);
  }
  EXPECT_EQ(device.state()->stickyError, 0);
  {
    platform::testing::ScopedFailNth fault(platform::testing::FaultSite::CoreHeapAllocation, 1);
    EXPECT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0, nullptr, nullptr),
              ERROR_OUTOFMEMORY);
  }
  EXPECT_EQ(device.state()->stickyError, ERROR_OUTOFMEMORY);
  EXPECT_EQ(device.state()->surfaceSizeCount, 0u);
  EXPECT_EQ(device.state()->runningByteCount, 0u);
}

TEST(SurfaceWrite, AnAbsentBitmapWritesNothingAndAStoppedJournalNothingMore) {
  JournalDevice device;
  EXPECT_EQ(jfWriteSurface(device.core(), nullptr, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(device.state()->runningByteCount, 0u);
  EXPECT_EQ(device.state()->surfaceSizeCount, 0u);
  TestBitmap bitmap(BMF_8BPP, 4, 4, false);
  device.state()->stickyError = ERROR_WRITE_FAULT;
  EXPECT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0, nullptr, nullptr),
            ERROR_WRITE_FAULT);
  EXPECT_EQ(device.state()->surfaceSizeCount, 0u);
  // A memory surface is no journal output: a pattern can still be kept.
  SurfaceMemory memory{};
  EXPECT_EQ(jfWriteSurface(device.core(), bitmap.Get(), nullptr, 0, nullptr, &memory), 0);
  EXPECT_GT(memory.bytes, sizeof(BitmapTileHeader));
  jfFreeSurfaceMemory(&memory);
}

}  // namespace
