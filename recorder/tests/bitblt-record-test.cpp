// Bit-block records as the engine's bitmap calls make them: the head of each operation, the
// palette written once per page and again on the next, colour masks written each time, the
// pattern brush only for raster operations that use one, the cropped source read back at its
// place, and a record that is written whole or not at all.
#include <gtest/gtest.h>

#include <platform/engine-objects.h>
#include <platform/testing.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recorder/surface-private.h"
#include "recorder/testing/journal-device.h"
#include "recorder/tests/test-bitmap.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::ClearedTail;
using journal_tests::Journal;
using journal_tests::JournalBitBlt;
using journal_tests::JournalDevice;
using journal_tests::ReadJournal;
using journal_tests::TestBitmap;
using journal_tests::Value;
using platform::engine::ClipObject;
using platform::engine::PaletteDescription;
using platform::engine::Translation;

// Colours go in as the source palette holds them. When the destination is PAL_RGB, the journal
// shows them with their lowest and third bytes exchanged, as the first test checks.
PaletteDescription Indexed(std::vector<ULONG> colours) {
  PaletteDescription palette;
  palette.mode = PAL_INDEXED;
  palette.colors = std::move(colours);
  return palette;
}

PaletteDescription Masks(ULONG red, ULONG green, ULONG blue) {
  PaletteDescription palette;
  palette.mode = PAL_BITFIELDS;
  palette.red = red, palette.green = green, palette.blue = blue;
  return palette;
}

PaletteDescription Mode(ULONG mode) {
  PaletteDescription palette;
  palette.mode = mode;
  return palette;
}

// A document on a hand-built recording device; Read() ends it and reads its journal back.
class BitBltDocument : public testing::Test {
 protected:
  // The journal path is in place before the document starts, and a page is left open, so a test
  // can draw at once.
  void SetUp() override {
    device.SetJournalPath(u"C:\\TEMP\\BLT.TMP");
    ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Bitmaps"), 3));
    ASSERT_TRUE(jfStartPage(device.surface()));
  }
  // A failed ASSERT in this helper returns from the helper alone; the test body runs on with the
  // failure recorded.
  void NextPage() {
    ASSERT_TRUE(jfSendPage(device.surface()));
    ASSERT_TRUE(jfStartPage(device.surface()));
  }
  // The open page must be sent and the document ended before the bytes are parsed. If a step
  // fails, `journal` may be empty, which is why the tests assert the counts before they index into
  // it.
  void Read() {
    ASSERT_TRUE(jfSendPage(device.surface()));
    ASSERT_TRUE(jfEndDoc(device.surface(), 0));
    ASSERT_TRUE(ReadJournal(device.Written(), &journal));
  }
  // The target and source point are taken by value, so that tests can write them as braced lists
  // while the engine call still gets addresses. The mask, mask point and brush origin are null
  // here; tests that need a mask call jfStretchBlt directly.
  BOOL Blt(SURFOBJ* source, XLATEOBJ* translation, RECTL target, POINTL from = {0, 0},
           BRUSHOBJ* brush = nullptr, ROP4 rop4 = kRop4Copy, CLIPOBJ* clip = nullptr) {
    return jfBitBlt(device.surface(), source, nullptr, clip, translation, &target, &from, nullptr,
                    brush, nullptr, rop4);
  }
  // The record names its source by index into journal.surfaces, and the index is used unchecked,
  // so call this just for a record with a source. The result is the offset of a palette record, or
  // 0 for none.
  ULONG PaletteOf(const JournalBitBlt& blt) {
    return journal.surfaces[size_t(blt.source)].header.dwPalette;
  }

  JournalDevice device;
  Journal journal;
};

// Three calls with one translation over two pages must give two palettes: the first two calls
// refer to the same record, while the call after NextPage() refers to a new one.
TEST_F(BitBltDocument, AnIndexedSourcesPaletteOncePerPage) {
  TestBitmap bitmap(BMF_8BPP, 16, 4, false);
  bitmap.Fill(3);
  Translation translation(Indexed({0x000000, 0x0000FF, 0x00FF00, 0xFF0000}), Mode(PAL_RGB));
  ASSERT_TRUE(Blt(bitmap.Get(), translation.Get(), {0, 0, 16, 4}));
  ASSERT_TRUE(Blt(bitmap.Get(), translation.Get(), {20, 0, 36, 4}));
  NextPage();
  ASSERT_TRUE(Blt(bitmap.Get(), translation.Get(), {0, 0, 16, 4}));
  Read();
  ASSERT_EQ(journal.palettes.size(), 2u);
  ASSERT_EQ(journal.bitBlts.size(), 3u);
  EXPECT_EQ(PaletteOf(journal.bitBlts[0]), journal.palettes[0].offset);
  EXPECT_EQ(PaletteOf(journal.bitBlts[1]), journal.palettes[0].offset);
  EXPECT_EQ(PaletteOf(journal.bitBlts[2]), journal.palettes[1].offset);
  // Red and blue change places on the way into the journal: 0x0000FF is stored as 0xFF0000, and
  // 0x00FF00 stays as it is.
  EXPECT_EQ(journal.palettes[1].entries,
            (std::vector<ULONG>{0x000000, 0xFF0000, 0x00FF00, 0x0000FF}));
  // Sharing stops at the palette: the three calls leave three surface sizes, although they draw
  // the same bitmap.
  EXPECT_EQ(journal.surfaceSizes.size(), 3u);
}

// Unlike an indexed palette, masks are not shared within a page. The 565 bitmap is drawn twice and
// leaves two records at different offsets, while the 32-bit one in PAL_BGR order leaves none, so
// three calls give two palettes.
TEST_F(BitBltDocument, ColourMasksForEachBitmapThatNeedsThem) {
  TestBitmap bits565(BMF_16BPP, 8, 2, false);
  Translation from565(Masks(0xF800, 0x07E0, 0x001F), Mode(PAL_RGB));
  TestBitmap bits32(BMF_32BPP, 8, 2, false);
  Translation from32(Mode(PAL_BGR), Mode(PAL_RGB));
  ASSERT_TRUE(Blt(bits565.Get(), from565.Get(), {0, 0, 8, 2}));
  ASSERT_TRUE(Blt(bits565.Get(), from565.Get(), {0, 4, 8, 6}));
  ASSERT_TRUE(Blt(bits32.Get(), from32.Get(), {0, 8, 8, 10}));
  Read();
  ASSERT_EQ(journal.palettes.size(), 2u);
  for (const auto& palette : journal.palettes) {
    EXPECT_TRUE(palette.bitFields);
    EXPECT_EQ(palette.entries, (std::vector<ULONG>{0xF800, 0x07E0, 0x001F}));
  }
  EXPECT_EQ(PaletteOf(journal.bitBlts[0]), journal.palettes[0].offset);
  EXPECT_EQ(PaletteOf(journal.bitBlts[1]), journal.palettes[1].offset);
  EXPECT_EQ(PaletteOf(journal.bitBlts[2]), 0u);  // the usual masks need none
}

// One copy and two stretches, chosen so that each optional part (mask, colour adjustment, stretch
// mode) is present in one record and missing from another.
TEST_F(BitBltDocument, EachOperationsHead) {
  TestBitmap source(BMF_8BPP, 10, 10, true);
  TestBitmap mask(BMF_1BPP, 10, 10, false);
  source.Fill(4);
  mask.Fill(5);
  RECTL target = {5, 6, 15, 16};
  POINTL from = {0, 0};
  ASSERT_TRUE(jfCopyBits(device.surface(), source.Get(), nullptr, nullptr, &target, &from));
  // The left edge is greater than the right, which asks for a mirrored picture. The record keeps
  // the sign: the width is 50 - 100 = -50, and the height is 40.
  RECTL mirrored = {100, 0, 50, 40};
  RECTL whole = {0, 0, 10, 10};
  POINTL maskPoint = {1, 2};
  COLORADJUSTMENT adjustment{};
  adjustment.caSize = sizeof adjustment;
  // An unusual value, so that the byte comparison further down cannot succeed on a zeroed
  // structure.
  adjustment.caRedGamma = 12345;
  ASSERT_TRUE(jfStretchBlt(device.surface(), source.Get(), mask.Get(), nullptr, nullptr,
                           &adjustment, nullptr, &mirrored, &whole, &maskPoint, HALFTONE));
  ASSERT_TRUE(jfStretchBlt(device.surface(), source.Get(), nullptr, nullptr, nullptr, nullptr,
                           nullptr, &target, &whole, nullptr, COLORONCOLOR));
  Read();
  ASSERT_EQ(journal.bitBlts.size(), 3u);
  // The journal stores a rectangle as position and size, not as edges: the target {5, 6, 15, 16}
  // is expected as {5, 6, 10, 10}.
  struct Expected {
    const char* name;
    WORD rop4;
    BYTE flags;
    JournalRectSize target;
    bool hasMask;
  };
  const Expected kExpected[] = {
      {"copy", kRop4Copy, kBitBltCopy | kBitBltSource, {5, 6, 10, 10}, false},
      {"a masked stretch, mirrored",
       kRop4CopyMasked,
       BYTE(kBitBltStretch | kBitBltSource | kBitBltMask | kBitBltColourAdjustment |
            (HALFTONE << kBitBltStretchModeShift)),
       {100, 0, -50, 40},
       true},
      {"a stretch",
       kRop4Copy,
       BYTE(kBitBltStretch | kBitBltSource | (COLORONCOLOR << kBitBltStretchModeShift)),
       {5, 6, 10, 10},
       false},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kExpected[i].name);
    const JournalBitBlt& blt = journal.bitBlts[i];
    EXPECT_EQ(Value(blt.head.wRop4), kExpected[i].rop4);
    EXPECT_EQ(int(blt.head.bFlags), int(kExpected[i].flags));
    EXPECT_EQ(Value(blt.head.target.x), Value(kExpected[i].target.x));
    EXPECT_EQ(Value(blt.head.target.width), Value(kExpected[i].target.width));
    EXPECT_EQ(Value(blt.head.target.height), Value(kExpected[i].target.height));
    EXPECT_EQ(Value(blt.head.dwBrush), 0u);
    // A negative index in `mask` means that the record has no mask surface.
    EXPECT_EQ(blt.mask >= 0, kExpected[i].hasMask);
  }
  const JournalBitBlt& masked = journal.bitBlts[1];
  EXPECT_EQ(Value(masked.head.xMask), 1);
  EXPECT_EQ(Value(masked.head.yMask), 2);
  // The size is asserted first, because memcmp would otherwise read past a shorter block.
  ASSERT_EQ(masked.colourAdjustment.size(), sizeof adjustment);
  EXPECT_EQ(memcmp(masked.colourAdjustment.data(), &adjustment, sizeof adjustment), 0);
  // The mask whole, bottom-up as it is stored.
  const auto& maskSurface = journal.surfaces[size_t(masked.mask)];
  EXPECT_EQ(Value(maskSurface.header.cyHeight), 10);
  // Ten pixels at one bit each fill one byte and two bits of the next. The remaining six bits are
  // not part of the picture, so the stored row goes through ClearedTail before it is compared.
  for (LONG y = 0; y < 10; ++y)
    EXPECT_EQ(ClearedTail(maskSurface.rows[size_t(y)], 10, 1), mask.Row(y, 0, 10));
}

// A raster operation depends on the pattern when the two hex digits of its byte differ. The copy,
// 0xCC, ignores the brush that is passed; 0xF0 and 0xCA use it, and their records carry the solid
// colour with kJournalSolidBrushBit set.
TEST_F(BitBltDocument, ABrushOnlyForARasterOperationThatUsesIt) {
  TestBitmap source(BMF_8BPP, 4, 4, false);
  BRUSHOBJ solid{};
  solid.iSolidColor = 0x123456;
  ASSERT_TRUE(Blt(source.Get(), nullptr, {0, 0, 4, 4}, {0, 0}, &solid, kRop4Copy));
  ASSERT_TRUE(Blt(nullptr, nullptr, {0, 0, 4, 4}, {0, 0}, &solid, 0xF0F0));     // PATCOPY
  ASSERT_TRUE(Blt(source.Get(), nullptr, {0, 0, 4, 4}, {0, 0}, &solid, 0xCA));  // DSPDxax
  Read();
  ASSERT_EQ(journal.bitBlts.size(), 3u);
  EXPECT_EQ(Value(journal.bitBlts[0].head.dwBrush), 0u);
  EXPECT_EQ(Value(journal.bitBlts[1].head.dwBrush), 0x123456u | kJournalSolidBrushBit);
  // With no source surface the flags are the block kind alone, without kBitBltSource.
  EXPECT_EQ(int(journal.bitBlts[1].head.bFlags), int(kBitBltBlock));
  EXPECT_EQ(Value(journal.bitBlts[2].head.dwBrush), 0x123456u | kJournalSolidBrushBit);
}

// The call reads 20 by 5 pixels from (13, 2). The left edge moves down to a byte boundary: at 1
// bit per pixel 13 becomes 8, leaving 5 pixels to skip; at 4 bits it becomes 12, leaving 1; at 24
// bits each pixel starts on a byte, so 13 stays.
TEST_F(BitBltDocument, TheSourceIsCroppedToWhatTheCallReads) {
  struct Case {
    ULONG format;
    POINTL from;
    LONG relativeX;  // from the aligned left edge
    LONG surfaceLeft;
  };
  const Case kCases[] = {
      {BMF_1BPP, {13, 2}, 5, 8},
      {BMF_4BPP, {13, 2}, 1, 12},
      {BMF_24BPP, {13, 2}, 0, 13},
  };
  // Blue in the low byte: 24-bit planes are stored as they stand.
  Translation translation(Mode(PAL_BGR), Mode(PAL_RGB));
  // The bitmaps must outlive the loop, since their rows are compared after Read(). Holding them by
  // pointer keeps each at its address while the vector grows.
  std::vector<std::unique_ptr<TestBitmap>> bitmaps;
  for (const Case& test : kCases) {
    bitmaps.push_back(std::make_unique<TestBitmap>(test.format, 100, 10, false));
    TestBitmap* bitmap = bitmaps.back().get();
    bitmap->Fill(test.format);
    ASSERT_TRUE(Blt(bitmap->Get(), translation.Get(), {40, 40, 60, 45}, test.from));
  }
  Read();
  ASSERT_EQ(journal.bitBlts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Case& test = kCases[i];
    SCOPED_TRACE(test.format);
    const JournalBitBlt& blt = journal.bitBlts[i];
    EXPECT_EQ(Value(blt.head.source.x), test.relativeX);
    // Rows need no alignment, so the stored surface starts exactly at source row 2 and the
    // record's y is 0.
    EXPECT_EQ(Value(blt.head.source.y), 0);
    EXPECT_EQ(Value(blt.head.source.width), 20);
    EXPECT_EQ(Value(blt.head.source.height), 5);
    const auto& surface = journal.surfaces[size_t(blt.source)];
    // The stored width runs from the aligned edge to the right end of the read area, 13 + 20 = 33.
    // That gives 33 - 8 = 25 pixels at 1 bit, 33 - 12 = 21 at 4 bits and 33 - 13 = 20 at 24 bits.
    LONG width = 13 + 20 - test.surfaceLeft;
    EXPECT_EQ(Value(surface.header.cxWidth), ULONG(width));
    ASSERT_EQ(surface.rows.size(), 5u);
    for (LONG y = 0; y < 5; ++y)
      EXPECT_EQ(ClearedTail(surface.rows[size_t(y)], ULONG(width), bitmaps[i]->BitCount()),
                bitmaps[i]->Row(2 + y, test.surfaceLeft, width));
  }
}

TEST_F(BitBltDocument, ADeviceSurfaceSourceIsNotRecorded) {
  SURFOBJ deviceSource{};
  deviceSource.iType = STYPE_DEVICE;
  deviceSource.sizlBitmap = {10, 10};
  deviceSource.iBitmapFormat = BMF_24BPP;
  // The hand-built device has no engine surface to erase through; nothing is recorded.
  EXPECT_FALSE(Blt(&deviceSource, nullptr, {0, 0, 10, 10}));
  // The refused call must not end the document: the page is still sent and the journal still reads
  // back.
  Read();
  EXPECT_TRUE(journal.bitBlts.empty());
  EXPECT_TRUE(journal.surfaces.empty());
}

TEST_F(BitBltDocument, TheClipIsWrittenAheadOfTheRecord) {
  TestBitmap source(BMF_8BPP, 4, 4, false);
  ClipObject clip({0, 0, 100, 100}, {{2, 2, 50, 50}});
  ASSERT_TRUE(Blt(source.Get(), nullptr, {0, 0, 4, 4}, {0, 0}, nullptr, kRop4Copy, clip.Get()));
  Read();
  ASSERT_EQ(journal.bitBlts.size(), 1u);
  // The head refers to its clip by the offset of the clip's record; 0 would mean that the bitmap
  // is unclipped.
  ULONG clipOffset = journal.bitBlts[0].head.dwClip;
  ASSERT_NE(clipOffset, 0u);
  bool found = false;
  // The offset must be the exact start of a JR_CLIP record. If it fell inside a record, nothing
  // would match and `found` would stay false.
  for (const auto& record : journal.records)
    if (record.offset == clipOffset) found = record.type == JR_CLIP;
  EXPECT_TRUE(found);
}

TEST_F(BitBltDocument, WithoutRoomInTheSurfaceTableNothingIsWritten) {
  TestBitmap source(BMF_8BPP, 4, 4, false);
  // This operation needs no source, so it records no surface. The first heap allocation inside the
  // fault scope below therefore belongs to the call that brings one.
  ASSERT_TRUE(Blt(nullptr, nullptr, {0, 0, 4, 4}, {0, 0}, nullptr, 0x0000));  // BLACKNESS
  {
    platform::testing::ScopedFailNth fault(platform::testing::FaultSite::CoreHeapAllocation, 1);
    // Cleared first, so that the error code read afterwards can come only from the failing call.
    EngSetLastError(0);
    EXPECT_FALSE(Blt(source.Get(), nullptr, {0, 0, 4, 4}));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_OUTOFMEMORY));
  }
  // The failure must not stick to the document, or the same call could not succeed once the fault
  // scope has ended. The journal then holds two bitmaps, the blackness and the repeated call, and
  // one surface.
  EXPECT_EQ(device.state()->stickyError, 0);
  ASSERT_TRUE(Blt(source.Get(), nullptr, {0, 0, 4, 4}));
  Read();
  ASSERT_EQ(journal.bitBlts.size(), 2u);
  EXPECT_EQ(journal.surfaces.size(), 1u);
}

}  // namespace

namespace {

using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

// Two pages of bitmaps: an indexed source with its palette on each page, and a masked stretch.
// Each call's result in `results`; true when every call of the document succeeded.
bool PrintBitmaps(JournalDevice& device, std::vector<bool>* results) {
  TestBitmap indexed(BMF_8BPP, 40, 6, false);
  indexed.Fill(11);
  TestBitmap colour(BMF_24BPP, 30, 5, true);
  colour.Fill(12);
  TestBitmap mask(BMF_1BPP, 30, 5, false);
  mask.Fill(13);
  Translation translation(Indexed({0x000000, 0xFFFFFF, 0x0000FF}), Mode(PAL_RGB));
  RECTL target = {0, 0, 40, 6};
  RECTL whole = {0, 0, 30, 5};
  POINTL origin = {0, 0};
  results->clear();
  // In the later steps the call stands before `&& ok`, so it runs even after an earlier failure.
  // With the operands swapped, a failed page would skip jfSendPage or jfEndDoc and leave the
  // document open.
  bool ok = jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Faults"), 4);
  for (int page = 0; page < 2; ++page) {
    ok = jfStartPage(device.surface()) && ok;
    results->push_back(jfBitBlt(device.surface(), indexed.Get(), nullptr, nullptr,
                                translation.Get(), &target, &origin, nullptr, nullptr, nullptr,
                                kRop4Copy));
    // The same call again, so that a page also has a bitmap whose palette has already been
    // written.
    results->push_back(jfBitBlt(device.surface(), indexed.Get(), nullptr, nullptr,
                                translation.Get(), &target, &origin, nullptr, nullptr, nullptr,
                                kRop4Copy));
    results->push_back(jfStretchBlt(device.surface(), colour.Get(), mask.Get(), nullptr, nullptr,
                                    nullptr, nullptr, &target, &whole, &origin, COLORONCOLOR));
    ok = jfSendPage(device.surface()) && ok;
  }
  ok = jfEndDoc(device.surface(), 0) && ok;
  // The drawing results are folded in last and stay in `results`, three for each page and six in
  // all, so that the sweep can count which calls succeeded.
  for (bool result : *results) ok = ok && result;
  return ok;
}

// A run without faults gives the reference bytes. Then, for each fault site, the sweep prints the
// document on a new device for each run, checks what was left behind, and prints once more on the
// same device.
TEST(BitBltFaults, AFailedWriteOrAllocationLeavesOutWhatFailedAndNothingElse) {
  std::string reference;
  std::vector<bool> results;
  {
    JournalDevice device;
    device.SetJournalPath(u"C:\\TEMP\\FAULT.TMP");
    ASSERT_TRUE(PrintBitmaps(device, &results));
    reference = device.Written();
  }
  const struct {
    const char* name;
    FaultSite site;
  } kSites[] = {
      {"spooler write", FaultSite::PrinterWrite},
      {"core heap", FaultSite::CoreHeapAllocation},
  };
  for (const auto& site : kSites) {
    SCOPED_TRACE(site.name);
    std::optional<JournalDevice> device;  // its end checks that every heap block came back
    bool printed;
    FaultSweep sweep;
    sweep.setup = [&] { device.emplace().SetJournalPath(u"C:\\TEMP\\FAULT.TMP"); };
    sweep.job = [&] { printed = PrintBitmaps(*device, &results); };
    // This handles the run that counts the calls. Nothing fails in it, so the document must print;
    // the device is then destroyed so that the next run starts anew.
    sweep.counted = [&](int) {
      ASSERT_TRUE(printed);
      device.reset();
    };
    sweep.check = [&](int) {
      // Taking the bytes also empties the device, so the second document below can be compared
      // with the reference from its first byte.
      std::string written = device->TakeWritten();
      Journal journal;
      // The trailer is part of the test, since a journal that stops early can still be read as far
      // as it goes.
      bool whole = ReadJournal(written, &journal) && journal.hasTrailer;
      // This holds in one direction only: a bitmap that failed makes `printed` false, yet the
      // journal may go on without it and end whole.
      if (printed) {
        EXPECT_TRUE(whole);
      }
      // A whole journal holds exactly the bitmaps whose calls
      // succeeded.
      if (whole) {
        // If one of the six calls failed and the journal is whole, it must hold five bitmaps. The
        // count has to come before the second print, which overwrites `results`.
        size_t succeeded = 0;
        for (bool result : results) succeeded += result;
        EXPECT_EQ(journal.bitBlts.size(), succeeded);
      }
      // The failure belonged to its document alone.
      EXPECT_TRUE(PrintBitmaps(*device, &results));
      // Compared inside EXPECT_TRUE, so that a difference does not print two binary journals.
      EXPECT_TRUE(device->Written() == reference);
      device.reset();
    };
    SweepFaultSite(site.site, sweep);
  }
}

}  // namespace
