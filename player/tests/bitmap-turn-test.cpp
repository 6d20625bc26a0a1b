// Turning for turned cells: bitmaps of every depth turned by every angle against a pixel-by-pixel
// reference, run-length bitmaps expanded, the coordinates of quarter-turned cells beyond 16 bits,
// and the table of raster operations.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/player-private.h"

namespace player_tests {
namespace {

using Bytes = std::vector<BYTE>;

// Rows are padded to whole DWORDs, so the bits are rounded up to a multiple of 32: 13 pixels of 24
// bits are 312 bits, (312 + 31) / 32 = 10 DWORDs or 40 bytes.
size_t Stride(LONG width, WORD bits) { return (size_t(width) * bits + 31) / 32 * 4; }

// The pixel value at (x, memory row) of plain rows, bit by bit from the most significant end.
DWORD Pixel(const Bytes& rows, size_t stride, WORD bits, LONG x, LONG row) {
  DWORD value = 0;
  size_t first = size_t(x) * bits;
  for (WORD bit = 0; bit < bits; ++bit) {
    // Counts bits from the row's start and places pixels narrower than a byte: at 4 bits, pixel 3
    // starts at bit 12, the low nibble of byte 1. From 8 bits up the pixel's last byte is read
    // first: at 24 bits, pixel 2 takes bytes 8, 7 and 6, so the first bit read is its most
    // significant.
    size_t at = first + bit;
    // Bits of 1 to 8 a pixel run from the high end of a byte; wider pixels are little-endian.
    size_t byte = bits >= 8 ? size_t(x) * (bits / 8) + (bits / 8 - 1 - bit / 8) : at / 8;
    int shift = bits >= 8 ? 7 - bit % 8 : 7 - int(at % 8);
    value = value << 1 | ((rows[size_t(row) * stride + byte] >> shift) & 1);
  }
  return value;
}

// The inverse of Pixel with the same byte and shift arithmetic, so a change to one belongs in the
// other too. It rewrites single bits and keeps the rest of the byte, because eight pixels of 1 bit
// or two of 4 bits share one.
void SetPixel(Bytes* rows, size_t stride, WORD bits, LONG x, LONG row, DWORD value) {
  size_t first = size_t(x) * bits;
  for (WORD bit = 0; bit < bits; ++bit) {
    size_t at = first + bit;
    size_t byte = bits >= 8 ? size_t(x) * (bits / 8) + (bits / 8 - 1 - bit / 8) : at / 8;
    int shift = bits >= 8 ? 7 - bit % 8 : 7 - int(at % 8);
    BYTE mask = BYTE(1 << shift);
    BYTE& target = (*rows)[size_t(row) * stride + byte];
    target = BYTE(((value >> (bits - 1 - bit)) & 1) ? target | mask : target & ~mask);
  }
}

// The test picture as a formula: it fills the source and also gives the value expected after the
// turn, so no second copy is kept. The unsigned factors let the products wrap: (1, 0) gives
// 0x9E3779B1 ^ 0x61, of which 8 bits keep 0xD0.
DWORD ValueAt(LONG x, LONG y, WORD bits) {
  DWORD value = DWORD(x * 2654435761u ^ y * 40503u ^ (x + y) * 97u);
  // 32 bits go round the mask, since shifting a 32-bit value by 32 is undefined.
  return bits == 32 ? value : value & ((DWORD(1) << bits) - 1);
}

Bytes InfoOf(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB) {
  // Up to 8 bits this is the full colour table, 256 entries of 4 bytes at 8 bits. Above that it is
  // room for the three masks that BI_BITFIELDS puts behind the header.
  size_t colours = bits <= 8 ? size_t(1) << bits : 3;
  Bytes info(sizeof(BITMAPINFOHEADER) + 4 * colours, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = bits;
  header->biCompression = compression;
  // The two resolutions differ so that a quarter turn that does not exchange them shows.
  header->biXPelsPerMeter = 100;
  header->biYPelsPerMeter = 200;
  return info;
}

TEST(BitmapTurn, EveryDepthAndAngleMovesEachPixelAsTheCellTurns) {
  // Unequal sides tell a quarter turn from a half turn, and 13 pixels leave padding at the end of
  // the source row at every depth tested but 32 bits, where 52 bytes are exactly 13 DWORDs.
  const LONG width = 13, height = 7;
  for (WORD bits : {1, 4, 8, 16, 24, 32}) {
    for (bool topDown : {false, true}) {
      for (int angle : {90, 180, 270}) {
        SCOPED_TRACE(testing::Message()
                     << bits << " bpp, " << (topDown ? "top-down, " : "") << angle << " degrees");
        // A negative height marks rows stored from the top down. 16 bits go with BI_BITFIELDS so
        // that the masks have to come along, which the size check below counts as 12 bytes.
        Bytes info =
            InfoOf(width, topDown ? -height : height, bits, bits == 16 ? BI_BITFIELDS : BI_RGB);
        const size_t stride = Stride(width, bits);
        Bytes rows(stride * height, 0);
        // (x, y) counted from the picture's top-left corner.
        for (LONG y = 0; y < height; ++y)
          for (LONG x = 0; x < width; ++x)
            SetPixel(&rows, stride, bits, x, topDown ? y : height - 1 - y, ValueAt(x, y, bits));
        player::PlayerSurface turned;
        ASSERT_TRUE(player::TurnDib(reinterpret_cast<const BITMAPINFO*>(info.data()), rows.data(),
                                    angle, &turned));
        const BITMAPINFOHEADER& header = turned.Info()->bmiHeader;
        const bool quarter = angle != 180;
        const LONG newWidth = quarter ? height : width, newHeight = quarter ? width : height;
        EXPECT_EQ(header.biWidth, newWidth);
        EXPECT_EQ(header.biHeight, newHeight);  // bottom-up
        EXPECT_EQ(header.biXPelsPerMeter, quarter ? 200 : 100);
        EXPECT_EQ(header.biCompression, DWORD(bits == 16 ? BI_BITFIELDS : BI_RGB));
        // The header and its colours or masks, the bits straight behind them.
        EXPECT_EQ(turned.info.size(), sizeof(BITMAPINFOHEADER) + (bits <= 8    ? 4u << bits
                                                                  : bits == 16 ? 12u
                                                                               : 0u));
        const size_t newStride = Stride(newWidth, bits);
        ASSERT_EQ(turned.bits.size(), newStride * size_t(newHeight));
        for (LONG y = 0; y < height; ++y) {
          for (LONG x = 0; x < width; ++x) {
            // Where the pixel lands, counted from the top-left corner of the turned picture. At 90
            // degrees, counter-clockwise, the top-right pixel (12, 0) goes to (0, 0); at 270 it
            // goes to (6, 12).
            LONG toX = angle == 90 ? y : angle == 270 ? height - 1 - y : width - 1 - x;
            LONG toY = angle == 90 ? width - 1 - x : angle == 270 ? x : height - 1 - y;
            // The result is bottom-up for either order of the source, so picture row toY is memory
            // row newHeight - 1 - toY.
            ASSERT_EQ(Pixel(turned.bits, newStride, bits, toX, newHeight - 1 - toY),
                      ValueAt(x, y, bits))
                << "pixel " << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(BitmapTurn, RunLengthBitsExpandToPlainRows) {
  struct Case {
    const char* name;
    WORD bits;
    LONG width, height;
    Bytes data;
    bool expanded;
    std::vector<Bytes> rows;  // bottom row first, the row's pixel bytes
  };
  // In the RLE8 move, 0 2 1 1 goes one pixel right and one row up, and 1 7 writes a single 7
  // there; pixels passed over are expected as 0xFF. In the RLE4 absolute run, 4 5 6 fill three
  // nibbles and the run of one 7 goes on in the fourth: 0x45, 0x67.
  const Case kCases[] = {
      // Bottom row: two of 5, the last pixel skipped; top row: 1 2 3 absolute (padded).
      {"RLE8 runs, line end and absolute run",
       8,
       3,
       2,
       {2, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1},
       true,
       {{5, 5, 0xFF}, {1, 2, 3}}},
      {"RLE8 move", 8, 3, 2, {0, 2, 1, 1, 1, 7, 0, 1}, true, {{0xFF, 0xFF, 0xFF}, {0xFF, 7, 0xFF}}},
      {"RLE4 run of alternating nibbles", 4, 4, 1, {4, 0x12, 0, 1}, true, {{0x12, 0x12}}},
      {"RLE4 absolute run of three",
       4,
       4,
       1,
       {0, 3, 0x45, 0x60, 1, 0x70, 0, 1},
       true,
       {{0x45, 0x67}}},
      {"a run past its line", 8, 3, 1, {4, 1, 0, 1}, false, {}},
      {"a move out of the bitmap", 8, 3, 2, {0, 2, 0, 5, 0, 1}, false, {}},
      {"data that ends before the bitmap's end", 8, 3, 1, {1, 1}, false, {}},
      {"an absolute run cut short", 8, 8, 1, {0, 6, 1, 2}, false, {}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    Bytes info = InfoOf(test.width, test.height, test.bits, test.bits == 8 ? BI_RLE8 : BI_RLE4);
    auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
    // ExpandRle is handed a bare pointer, so this byte count tells it where the data ends; the
    // cases cut short depend on it.
    header->bmiHeader.biSizeImage = DWORD(test.data.size());
    const size_t stride = Stride(test.width, test.bits);
    Bytes rows;
    ASSERT_EQ(player::ExpandRle(test.data.data(), header, stride, &rows), test.expanded);
    if (!test.expanded) continue;
    ASSERT_EQ(rows.size(), stride * size_t(test.height));
    // Compares the pixel bytes and leaves out the padding: 3 of the 4 bytes for three pixels of 8
    // bits.
    for (size_t row = 0; row < test.rows.size(); ++row)
      EXPECT_EQ(Bytes(rows.begin() + row * stride,
                      rows.begin() + row * stride + test.rows[row].size()),
                test.rows[row])
          << "row " << row;
  }
}

TEST(BitmapTurn, ARunLengthBitmapIsTurnedFromItsExpandedRows) {
  // Bottom row 1 2 3, top row 4 5 6.
  const Bytes data = {0, 3, 1, 2, 3, 0, 0, 0, 0, 3, 4, 5, 6, 0, 0, 1};
  Bytes info = InfoOf(3, 2, 8, BI_RLE8);
  auto* header = reinterpret_cast<BITMAPINFO*>(info.data());
  header->bmiHeader.biSizeImage = DWORD(data.size());
  player::PlayerSurface turned;
  ASSERT_TRUE(player::TurnDib(header, data.data(), 90, &turned));
  // The turned rows are plain, so neither the run-length compression nor its byte count may stay
  // in the header; a size of 0 is valid for BI_RGB.
  EXPECT_EQ(turned.Info()->bmiHeader.biCompression, DWORD(BI_RGB));
  EXPECT_EQ(turned.Info()->bmiHeader.biSizeImage, 0u);
  // Turned counter-clockwise: the top row reads 6 3, the bottom row 4 1.
  const size_t stride = Stride(2, 8);
  EXPECT_EQ(Bytes(turned.bits.begin(), turned.bits.begin() + 2), (Bytes{4, 1}));
  EXPECT_EQ(Bytes(turned.bits.begin() + 2 * stride, turned.bits.begin() + 2 * stride + 2),
            (Bytes{6, 3}));
}

TEST(BitmapTurn, QuarterTurnedCellsMapCoordinatesIn32Bits) {
  player::PlayerContext context;
  context.rotationExtent = 40000;  // beyond 16 bits
  struct Case {
    DWORD flags;
    POINT point;
    JournalRectSize target;
    RECT rect;
    JournalRectSize source;  // in a 13 x 7 source
  };
  // With kPlayTurn90 a point (x, y) goes to (y, 40000 - x), so (100, 35000) becomes (35000,
  // 39900); a quarter turn without it gives (40000 - y, x), or (5000, 100). A rectangle's origin
  // also steps back by its own side: 40000 - 10 - 30 = 39960.
  const Case kCases[] = {
      {0, {100, 35000}, {10, 20, 30, 40}, {10, 20, 40, 60}, {3, 0, 5, 7}},
      {player::kPlayQuarterTurn | player::kPlayTurn90,
       {35000, 39900},
       {20, 39960, 40, 30},
       {20, 39960, 60, 39990},
       {0, 5, 7, 5}},
      {player::kPlayQuarterTurn,
       {5000, 100},
       {39940, 10, 40, 30},
       {39940, 10, 39980, 40},
       {0, 3, 7, 5}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.flags);
    context.cellFlags = test.flags;
    POINT point = player::TurnPoint(&context, POINT{100, 35000});
    EXPECT_EQ(point.x, test.point.x);
    EXPECT_EQ(point.y, test.point.y);
    JournalRectSize target = player::TurnTargetRect(&context, {10, 20, 30, 40});
    EXPECT_EQ(memcmp(&target, &test.target, sizeof target), 0)
        << target.x << "," << target.y << "," << target.width << "," << target.height;
    RECT rect = player::TurnRect(&context, RECT{10, 20, 40, 60});
    EXPECT_TRUE(EqualRect(&rect, &test.rect))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    // A source rectangle turns inside its bitmap, so the bitmap's size takes the place of the
    // extent: with kPlayTurn90 the new y is 13 - 3 - 5 = 5.
    JournalRectSize source = player::TurnSourceRect(&context, {3, 0, 5, 7}, 13, 7);
    EXPECT_EQ(memcmp(&source, &test.source, sizeof source), 0)
        << source.x << "," << source.y << "," << source.width << "," << source.height;
  }
}

TEST(RasterOperations, EachIndexGivesItsDocumentedCode) {
  for (int index = 0; index < 256; ++index) {
    DWORD code = player::RasterOperation(BYTE(index));
    EXPECT_EQ(code >> 16, DWORD(index)) << index;
  }
  const DWORD kNamed[] = {BLACKNESS, NOTSRCERASE, NOTSRCCOPY, SRCERASE,   DSTINVERT,
                          PATINVERT, SRCINVERT,   SRCAND,     MERGEPAINT, MERGECOPY,
                          SRCCOPY,   SRCPAINT,    PATCOPY,    PATPAINT,   WHITENESS};
  // Compares the low word too, which the loop above leaves unchecked: SRCCOPY is 0x00CC0020, so
  // index 0xCC has to bring the 0x0020 along.
  for (DWORD named : kNamed) EXPECT_EQ(player::RasterOperation(BYTE(named >> 16)), named);
}

}  // namespace
}  // namespace player_tests
