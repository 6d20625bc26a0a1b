// Surfaces laid into bitmaps (palettes by key, grey ramps, surfaces without data, malformed
// tiles, top-down surfaces in quarter-turned cells) and bit-block records played on the tests'
// printer: a monochrome bitmap in its recorded colours, a masked blit, and thin fills in a cell
// drawn smaller than its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "player/testing/printer-log.h"
#include "player/testing/player-fixture.h"

namespace player_tests {
namespace {

using Bytes = std::vector<BYTE>;

template <class T>
void Put(std::string* bytes, const T& value) {
  bytes->append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string PaletteRecord(DWORD ownOffset, const std::vector<DWORD>& colours) {
  std::string record(1, char(JR_PALETTE));
  Put(&record, PaletteRecordHead{ownOffset, WORD(colours.size()), 0});
  for (DWORD colour : colours) Put(&record, colour);
  return record;
}

// One tile's lines in storage order coded by the delta-row codec: each line XORed with the one
// before, as literal runs.
std::string DeltaRows(const std::vector<Bytes>& lines) {
  std::string coded;
  Bytes previous;
  for (const Bytes& line : lines) {
    Bytes xored = line;
    for (size_t i = 0; i < previous.size(); ++i) xored[i] ^= previous[i];
    for (size_t at = 0; at < xored.size(); at += 128) {
      size_t count = std::min<size_t>(128, xored.size() - at);
      coded += char(count - 1);
      coded.append(xored.begin() + long(at), xored.begin() + long(at + count));
    }
    previous = line;
  }
  return coded;
}

std::string Surface(DWORD index, DWORD palette, DWORD width, LONG height, WORD bits,
                    const std::string& data) {
  std::string surface;
  Put(&surface, BitmapTileHeader{index, palette, width, height, bits, kSurfaceUncompressed});
  return surface + data;
}

std::string BitBltRecord(WORD rop4, BYTE flags, JournalRectSize target, JournalRectSize source,
                         const std::string& surfaces, DWORD brush = 0) {
  std::string record(1, char(JR_BITBLT));
  BitBltRecordHead head{};
  head.dwBrush = brush;
  head.wRop4 = rop4;
  head.bFlags = flags;
  head.target = target;
  head.source = source;
  Put(&record, head);
  return record + surfaces;
}

// Where a journal's first page begins (the pages' records do not move it).
DWORD FirstRecordOffset(TestJournal journal) {
  for (TestPage& page : journal.pages) page.records.clear();
  std::string bytes = journal.Bytes();
  JournalTrailer trailer;
  memcpy(&trailer, bytes.data() + bytes.size() - sizeof trailer, sizeof trailer);
  PageIndexEntry entry;
  memcpy(&entry, bytes.data() + trailer.dwPageIndexOffset + 1, sizeof entry);
  return entry.dwFirstRecord;
}

// The black pixels of a page image as their bounding box and count.
struct BlackArea {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};
BlackArea BlackOf(const PrintedPage& page, int left = 0, int right = 1 << 30) {
  BlackArea area;
  for (int y = 0; y < page.height; ++y)
    for (int x = left; x < std::min(right, page.width); ++x)
      if (page.Black(x, y)) {
        area.left = std::min(area.left, x);
        area.top = std::min(area.top, y);
        area.right = std::max(area.right, x + 1);
        area.bottom = std::max(area.bottom, y + 1);
        ++area.count;
      }
  return area;
}

TEST(SurfaceRead, SurfacesBecomeBitmapsOfWholeWordRows) {
  // A palette record at journal position 1, behind a record without a body.
  const std::string palette = PaletteRecord(1, {0x112233, 0x445566});
  const std::vector<Bytes> lines8 = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
  struct Case {
    const char* name;
    DWORD paletteKey;
    DWORD width;
    LONG height;
    WORD bits;
    std::string data;
    std::vector<DWORD> table;  // the surface-size table
    DWORD cellFlags;
    bool read;
    std::vector<Bytes> rows;  // the bitmap's rows in memory order, without their padding
  };
  const std::string coded8 = DeltaRows(lines8);
  const std::string coded4 = DeltaRows({{0x12, 0x30}, {0x45, 0x60}});
  const Case kCases[] = {
      {"8 bpp with its palette", 1, 5, 3, 8, coded8, {DWORD(coded8.size())}, 0, true, lines8},
      {"4 bpp without a palette",
       0,
       3,
       2,
       4,
       coded4,
       {DWORD(coded4.size())},
       0,
       true,
       {{0x12, 0x30}, {0x45, 0x60}}},
      {"an index beyond the table: no data, zero bits",
       0,
       5,
       3,
       8,
       "",
       {},
       0,
       true,
       {Bytes(5), Bytes(5), Bytes(5)}},
      {"data cut short", 0, 5, 3, 8, coded8.substr(0, 8), {8}, 0, false, {}},
      {"a run past its line",
       0,
       5,
       1,
       8,
       std::string(1, char(9)) + std::string(10, 'x'),
       {11},
       0,
       false,
       {}},
      {"top-down in a quarter-turned cell: bottom-up",
       0,
       5,
       -3,
       8,
       coded8,
       {DWORD(coded8.size())},
       player::kPlayQuarterTurn,
       true,
       {lines8[2], lines8[1], lines8[0]}},
      {"top-down elsewhere stays so", 0, 5, -3, 8, coded8, {DWORD(coded8.size())}, 0, true, lines8},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const std::string surface =
        Surface(0, test.paletteKey, test.width, test.height, test.bits, test.data);
    const DWORD at = DWORD(1 + palette.size());
    OpenContext open(std::string(1, char(JR_NOP39)) + palette + surface + "after",
                     u"C:\\surface.tmp");
    player::PlayerContext& context = open.context;
    context.baseOffset = 0;
    context.offsetTable = test.table;
    context.cellFlags = test.cellFlags;
    ASSERT_TRUE(player::SeekJournal(context.journalFile, &context, LONG(at), FILE_BEGIN));
    player::PlayerSurface read;
    ASSERT_EQ(player::ReadSurface(&context, &read), test.read);
    EXPECT_EQ(context.error, test.read ? 0 : player::kPlayFailed);
    if (!test.read) continue;
    // The journal stands behind the surface's data.
    char next[5];
    ASSERT_TRUE(player::ReadJournal(context.journalFile, next, 5));
    EXPECT_EQ(std::string(next, 5), "after");

    const BITMAPINFOHEADER& header = read.Info()->bmiHeader;
    EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(header.biWidth, LONG(test.width));
    EXPECT_EQ(header.biHeight,
              LONG(test.rows.size()) * (test.height < 0 && !test.cellFlags ? -1 : 1));
    EXPECT_EQ(header.biBitCount, test.bits);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(header.biClrUsed, DWORD(1) << test.bits);
    const auto* colours = reinterpret_cast<const DWORD*>(read.info.data() + header.biSize);
    if (test.paletteKey) {
      EXPECT_EQ(colours[0], 0x112233u);
      EXPECT_EQ(colours[1], 0x445566u);
      ASSERT_EQ(context.bitmaps.palettes.size(), 1u);
    } else {
      // A grey ramp.
      DWORD last = (DWORD(1) << test.bits) - 1;
      EXPECT_EQ(colours[0], 0u);
      EXPECT_EQ(colours[last], 0xFFFFFFu);
      EXPECT_EQ(colours[1], 0x010101u * (255 / last));
    }
    const size_t stride = (test.width * test.bits + 31) / 32 * 4;
    ASSERT_EQ(read.bits.size(), stride * test.rows.size());
    for (size_t row = 0; row < test.rows.size(); ++row) {
      Bytes expected = test.rows[row];
      expected.resize(stride, 0);
      EXPECT_EQ(Bytes(read.bits.begin() + long(row * stride),
                      read.bits.begin() + long((row + 1) * stride)),
                expected)
          << "row " << row;
    }
  }
}

class BitBltPlayTest : public testing::Test {
 protected:
  void SetUp() override { InstallPrinter(); }
};

TEST_F(BitBltPlayTest, AMonochromeBitmapOfTheTargetsSizeShowsItsRecordedColours) {
  TestJournal journal = PagesAtNaturalSize(1);
  const DWORD first = FirstRecordOffset(journal);
  // Black for 0, yellow for 1: the left half of each line 0, the right half 1.
  std::string palette = PaletteRecord(first, {0x000000, 0xFFFF00});
  std::vector<Bytes> lines(8, Bytes{0x00, 0xFF});
  std::string data = DeltaRows(lines);
  journal.surfaceSizes = {DWORD(data.size())};
  journal.pages[0].records = palette + BitBltRecord(kRop4Copy, kBitBltCopy | kBitBltSource,
                                                    {100, 100, 16, 8}, {0, 0, 16, 8},
                                                    Surface(0, first, 16, 8, 1, data));
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<PrintedPage> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  BlackArea black = BlackOf(pages[0]);
  // Black where the bits are 0; yellow is white on the one-bit printer.
  EXPECT_EQ(black.count, 64);
  EXPECT_EQ(black.right - black.left, 8);
  EXPECT_EQ(black.bottom - black.top, 8);
  EXPECT_FALSE(pages[0].Black(black.right, black.top));
}

// At natural size, and in a cell drawn smaller than its page, where the mask shrinks with the
// source.
TEST_F(BitBltPlayTest, AMaskedBlitHandsTheDriverTheRecordedRop4AndMask) {
  for (bool smaller : {false, true}) {
    SCOPED_TRACE(smaller ? "in a smaller cell" : "at natural size");
    ClearPrinterOutput();
    TestJournal journal = PagesAtNaturalSize(1);
    if (smaller) {
      journal.finishing.wFlags |= kFinishingMultiplePages;
      journal.finishing.wJFMode = kJFModeMultiple;
      journal.finishing.wColumns = journal.finishing.wRows = 2;
    }
    const DWORD first = FirstRecordOffset(journal);
    std::string palette = PaletteRecord(first, {0x000000, 0xFFFFFF});
    // The source all black; the mask 1 in its top four lines (a top-down surface).
    std::string source = DeltaRows(std::vector<Bytes>(8, Bytes{0x00, 0x00}));
    std::vector<Bytes> maskLines(8, Bytes{0x00, 0x00});
    for (int line = 0; line < 4; ++line) maskLines[size_t(line)] = {0xFF, 0xFF};
    std::string mask = DeltaRows(maskLines);
    journal.surfaceSizes = {DWORD(source.size()), DWORD(mask.size())};
    // The source where the mask is 1, the target kept where it is 0.
    const WORD rop4 = 0xAACC;
    journal.pages[0].records =
        palette +
        BitBltRecord(rop4, kBitBltBlock | kBitBltSource | kBitBltMask, {100, 100, 16, 8},
                     {0, 0, 16, 8},
                     Surface(0, first, 16, -8, 1, source) + Surface(1, 0, 16, -8, 1, mask)) +
        // The record behind it is read at its place: a black square.
        BitBltRecord(0x0000, kBitBltBlock, {300, 300, 10, 10}, {0, 0, 0, 0}, "");
    ASSERT_EQ(PlayTestJournal(journal), 0);
    std::vector<std::string> blits;
    for (const std::string& line : player_fixture::PrinterLog())
      if (line.rfind("DrvBitBlt", 0) == 0) blits.push_back(line);
    std::vector<PrintedPage> pages = PrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    BlackArea masked = BlackOf(pages[0], 0, smaller ? 100 : 200),
              square = BlackOf(pages[0], smaller ? 100 : 200);
    if (!smaller) {
      EXPECT_EQ(blits, std::vector<std::string>{"DrvBitBlt rop4=AACC mask=16x8 source=16x8"});
      // The masked part of the source, 16 x 4, and the square.
      EXPECT_EQ(masked.count, 64);
      EXPECT_EQ(masked.right - masked.left, 16);
      EXPECT_EQ(masked.bottom - masked.top, 4);
      EXPECT_EQ(square.count, 100);
    } else {
      ASSERT_EQ(blits.size(), 1u);
      EXPECT_EQ(blits[0].rfind("DrvBitBlt rop4=AACC mask=", 0), 0u) << blits[0];
      // The same shapes, about half as large.
      EXPECT_NEAR(masked.right - masked.left, 8, 1);
      EXPECT_NEAR(masked.bottom - masked.top, 2, 1);
      EXPECT_NEAR(square.right - square.left, 5, 1);
    }
  }
}

// A stretching masked blit: the source and the mask stretch to the target together.
TEST_F(BitBltPlayTest, AStretchingMaskedBlitStretchesSourceAndMaskAlike) {
  TestJournal journal = PagesAtNaturalSize(1);
  const DWORD first = FirstRecordOffset(journal);
  std::string palette = PaletteRecord(first, {0x000000, 0xFFFFFF});
  std::string source = DeltaRows(std::vector<Bytes>(4, Bytes{0x00}));
  // The mask 1 in its top two lines (top-down): there the target is kept, below it the source.
  std::string mask = DeltaRows({{0xFF}, {0xFF}, {0x00}, {0x00}});
  journal.surfaceSizes = {DWORD(source.size()), DWORD(mask.size())};
  journal.pages[0].records =
      palette + BitBltRecord(kRop4CopyMasked,
                             kBitBltStretch | kBitBltSource | kBitBltMask |
                                 BYTE(COLORONCOLOR << kBitBltStretchModeShift),
                             {100, 100, 16, 8}, {0, 0, 8, 4},
                             Surface(0, first, 8, -4, 1, source) + Surface(1, 0, 8, -4, 1, mask));
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<std::string> blits;
  for (const std::string& line : player_fixture::PrinterLog())
    if (line.rfind("DrvBitBlt", 0) == 0) blits.push_back(line);
  EXPECT_EQ(blits, std::vector<std::string>{"DrvBitBlt rop4=CCAA mask=16x8 source=16x8"});
  std::vector<PrintedPage> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  BlackArea black = BlackOf(pages[0]);
  EXPECT_EQ(black.count, 64);
  EXPECT_EQ(black.right - black.left, 16);
  EXPECT_EQ(black.bottom - black.top, 4);
}

TEST_F(BitBltPlayTest, ThinFillsInASmallerCellBecomeLines) {
  TestJournal journal = PagesAtNaturalSize(1);
  FinishingSettings& f = journal.finishing;
  f.wFlags |= kFinishingMultiplePages;
  f.wJFMode = kJFModeMultiple;
  f.wColumns = f.wRows = 2;
  // One-unit wide fills a few units apart, one of them one unit high, black by their raster
  // operation or by their brush.
  std::string records;
  for (LONG x = 201; x < 221; x += 5)
    records += BitBltRecord(0x0000, kBitBltBlock, {x, 100, 1, 400}, {0, 0, 0, 0}, "");
  records += BitBltRecord(0x0000, kBitBltBlock, {300, 601, 300, 1}, {0, 0, 0, 0}, "");
  // A pattern copy with a solid black brush (a colour, not a record).
  records += BitBltRecord(0xF0F0, kBitBltBlock, {241, 100, 1, 400}, {0, 0, 0, 0}, "",
                          kJournalSolidBrushBit | 0x000000);
  journal.pages[0].records = records;
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<PrintedPage> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  const PrintedPage& page = pages[0];
  // Each vertical fill is a column of black about half its length; the horizontal one a row.
  int columns = 0, rows = 0;
  for (int x = 0; x < page.width; ++x) {
    int run = 0;
    for (int y = 0; y < page.height; ++y) run += page.Black(x, y);
    if (run >= 150) ++columns;
  }
  for (int y = 0; y < page.height; ++y) {
    int run = 0;
    for (int x = 0; x < page.width; ++x) run += page.Black(x, y);
    if (run >= 110) ++rows;
  }
  EXPECT_EQ(columns, 5);
  EXPECT_EQ(rows, 1);
}

// In quarter-turned cells the bits and the source rectangle turn as the target does: a source
// whose top-left quarter is black (one bit per pixel bottom-up, eight bits top-down, one bit per
// pixel read from x 3 of its surface) shows the same black box as a black fill of that quarter.
TEST_F(BitBltPlayTest, InQuarterTurnedCellsTheBitsTurnWithTheTarget) {
  // A portrait page first, so that the sheet's cells are portrait and the landscape pages turn.
  TestJournal journal = PagesAtNaturalSize(5);
  FinishingSettings& f = journal.finishing;
  f.wFlags |= kFinishingMultiplePages;
  f.wJFMode = kJFModeMultiple;
  f.wColumns = 3;
  f.wRows = 2;
  for (size_t i = 1; i < 5; ++i) {
    journal.pages[i].orientation = DMORIENT_LANDSCAPE;
    journal.pages[i].newDevmode = i == 1;
  }
  const JournalRectSize target{100, 100, 32, 16};
  // One bit per pixel, bottom line first: the lower eight lines white, the upper ones black on
  // their left half.
  std::vector<Bytes> mono(8, Bytes{0xFF, 0xFF, 0xFF, 0xFF});
  for (int line = 0; line < 8; ++line) mono.push_back({0x00, 0x00, 0xFF, 0xFF});
  std::string monoData = DeltaRows(mono);
  // Eight bits per pixel, top line first: value 0 (black) in the top-left quarter, else 1.
  std::vector<Bytes> bytes;
  for (int line = 0; line < 16; ++line) {
    Bytes row(32, 1);
    if (line < 8) std::fill(row.begin(), row.begin() + 16, 0);
    bytes.push_back(row);
  }
  std::string byteData = DeltaRows(bytes);
  // One bit per pixel, 35 wide, read from x 3: black in the three columns left of the source
  // rectangle (never shown) and in the rectangle's top-left quarter.
  std::vector<Bytes> unaligned;
  for (int line = 15; line >= 0; --line) {
    Bytes row(5, 0xFF);
    for (int x = 0; x < 35; ++x)
      if (x < 3 || (x < 19 && line < 8)) row[size_t(x / 8)] &= BYTE(~(0x80 >> (x % 8)));
    unaligned.push_back(row);
  }
  std::string unalignedData = DeltaRows(unaligned);
  journal.surfaceSizes = {DWORD(monoData.size()), DWORD(byteData.size()),
                          DWORD(unalignedData.size())};
  const DWORD first = FirstRecordOffset(journal) + 1;  // behind the first page's end
  journal.pages[1].records = PaletteRecord(first, {0x000000, 0xFFFFFF}) +
                             BitBltRecord(kRop4Copy, kBitBltCopy | kBitBltSource, target,
                                          {0, 0, 32, 16}, Surface(0, first, 32, 16, 1, monoData));
  const DWORD second = DWORD(first + journal.pages[1].records.size() + 1);
  journal.pages[2].records = PaletteRecord(second, {0x000000, 0xFFFFFF}) +
                             BitBltRecord(kRop4Copy, kBitBltCopy | kBitBltSource, target,
                                          {0, 0, 32, 16}, Surface(1, second, 32, -16, 8, byteData));
  journal.pages[3].records = BitBltRecord(0x0000, kBitBltBlock, {100, 100, 16, 8}, {}, "");
  const DWORD fifth =
      DWORD(second + journal.pages[2].records.size() + 1 + journal.pages[3].records.size() + 1);
  journal.pages[4].records = PaletteRecord(fifth, {0x000000, 0xFFFFFF}) +
                             BitBltRecord(kRop4Copy, kBitBltCopy | kBitBltSource, target,
                                          {3, 0, 32, 16},
                                          Surface(2, fifth, 35, 16, 1, unalignedData));

  journal_reader::Journal parsed;
  journal_reader::ReadResult read = journal_reader::ParseJournal(journal.Bytes(), &parsed);
  ASSERT_TRUE(read) << read.why();
  std::vector<RECT> cells;
  {
    OpenContext open(journal, u"C:\\plan.tmp");
    ASSERT_TRUE(open.Plan());
    for (const player::LogicalPage* cell : open.context.chain[0]->cells) {
      if (cells.size() <= 4) {
        EXPECT_EQ(bool(cell->cellFlags & player::kCellQuarterTurn), cells.size() > 0);
      }
      cells.push_back(RECT{cell->clipOrigin.x, cell->clipOrigin.y,
                           cell->clipOrigin.x + cell->clipExtent.cx,
                           cell->clipOrigin.y + cell->clipExtent.cy});
    }
  }
  ASSERT_EQ(cells.size(), 5u);
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<PrintedPage> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  // Each cell's black box, from the cell's corner.
  std::vector<RECT> boxes;
  for (size_t i = 1; i < 5; ++i) {
    RECT box{1 << 30, 1 << 30, -1, -1};
    int count = 0;
    for (int y = cells[i].top; y < cells[i].bottom; ++y)
      for (int x = cells[i].left; x < cells[i].right; ++x)
        if (pages[0].Black(x, y)) {
          box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                     std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
          ++count;
        }
    ASSERT_GT(count, 0) << "cell " << i;
    EXPECT_GE(count, (box.right - box.left) * (box.bottom - box.top) * 9 / 10) << "cell " << i;
    OffsetRect(&box, -cells[i].left, -cells[i].top);
    boxes.push_back(box);
  }
  for (size_t i : {size_t(0), size_t(1), size_t(3)}) {
    SCOPED_TRACE(i == 0   ? "one bit per pixel"
                 : i == 1 ? "eight bits per pixel, top-down"
                          : "one bit per pixel from x 3");
    EXPECT_NEAR(boxes[i].left, boxes[2].left, 1);
    EXPECT_NEAR(boxes[i].top, boxes[2].top, 1);
    EXPECT_NEAR(boxes[i].right, boxes[2].right, 1);
    EXPECT_NEAR(boxes[i].bottom, boxes[2].bottom, 1);
  }
  // Turned: the quarter is taller than wide.
  EXPECT_GT(boxes[2].bottom - boxes[2].top, boxes[2].right - boxes[2].left);
}

// A GDI call that fails ends the record with error 1 and the play stops there: a 16-bit source
// whose bit-field palette has no masks cannot be drawn.
TEST_F(BitBltPlayTest, AFailedDrawingStopsThePlay) {
  TestJournal journal = PagesAtNaturalSize(1);
  const DWORD first = FirstRecordOffset(journal);
  std::string palette(1, char(JR_PALETTE));
  Put(&palette, PaletteRecordHead{first, kPaletteBitFieldEntries, 1});
  for (int mask = 0; mask < 3; ++mask) Put(&palette, DWORD(0));
  std::string data(4 * 2 * 2, '\0');  // two plain lines of two pixels
  journal.surfaceSizes = {DWORD(data.size())};
  journal.pages[0].records = palette +
                             BitBltRecord(kRop4Copy, kBitBltCopy | kBitBltSource,
                                          {100, 100, 20, 20}, {0, 0, 2, 2},
                                          Surface(0, first, 2, 2, 16, data.substr(0, 8))) +
                             BitBltRecord(0x0000, kBitBltBlock, {300, 300, 10, 10}, {}, "");
  journal.surfaceSizes = {8};
  EXPECT_EQ(PlayTestJournal(journal), player::kPlayFailed);
  for (const PrintedPage& page : PrintedPages()) EXPECT_EQ(BlackOf(page).count, 0);
}

}  // namespace
}  // namespace player_tests
