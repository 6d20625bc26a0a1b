// Device-independent bitmaps: every depth and compression decoded, bottom-up and top-down, into a
// 32-bit DIB section whose pixels are read directly; GetDIBits back into other depths; RLE data
// that runs past its end or the bitmap's.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// A BITMAPINFO with room for 256 colours.
struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

COLORREF TableColor(int index) { return RGB(index * 10, 255 - index * 10, index); }

Info MakeInfo(int bits, int height, DWORD compression, DWORD size = 0) {
  Info info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 4;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = compression;
  info.header.biSizeImage = size;
  for (int at = 0; at < 256; ++at)
    info.colors[at] =
        RGBQUAD{GetBValue(TableColor(at)), GetGValue(TableColor(at)), GetRValue(TableColor(at)), 0};
  return info;
}

// A 4 x 2 top-down 32-bit DIB section; its pixels as 0x00RRGGBB, top row first.
class Section {
 public:
  Section() {
    Info info = MakeInfo(32, -2, BI_RGB);
    bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                              nullptr, 0);
  }
  ~Section() { DeleteObject(bitmap); }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> colors;
    for (int at = 0; at < 8; ++at)
      colors.push_back(RGB(bits[at] >> 16 & 0xFF, bits[at] >> 8 & 0xFF, bits[at] & 0xFF));
    return colors;
  }
  HBITMAP bitmap = nullptr;
  DWORD* bits = nullptr;
};

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
               kWhite = RGB(255, 255, 255), kBlack = 0;

// The rows of a DIB of the given depth, padded to DWORDs, top row first.
std::vector<BYTE> Rows(std::vector<std::vector<BYTE>> rows, bool bottomUp) {
  std::vector<BYTE> bits;
  if (bottomUp) std::swap(rows[0], rows[1]);
  for (auto& row : rows) {
    row.resize((row.size() + 3) / 4 * 4, 0);
    bits.insert(bits.end(), row.begin(), row.end());
  }
  return bits;
}

TEST(Dib, EveryDepthDecodesBottomUpAndTopDown) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    const char* name;
    int bits;
    DWORD compression;
    std::vector<std::vector<BYTE>> rows;  // top, bottom
    std::vector<DWORD> masks;
    std::vector<COLORREF> expected;
  };
  const COLORREF c0 = TableColor(0), c1 = TableColor(1), c2 = TableColor(2), c3 = TableColor(3),
                 c4 = TableColor(4), c5 = TableColor(5), c6 = TableColor(6), c7 = TableColor(7),
                 c8 = TableColor(8);
  const Case cases[] = {
      {"1", 1, BI_RGB, {{0x50}, {0xC0}}, {}, {c0, c1, c0, c1, c1, c1, c0, c0}},
      {"4", 4, BI_RGB, {{0x12, 0x34}, {0x56, 0x78}}, {}, {c1, c2, c3, c4, c5, c6, c7, c8}},
      {"8", 8, BI_RGB, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {}, {c1, c2, c3, c4, c5, c6, c7, c8}},
      {"16 5-5-5",
       16,
       BI_RGB,
       {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, {0, 0, 0, 0, 0, 0, 0, 0}},
       {},
       {kRed, kGreen, kBlue, kWhite, kBlack, kBlack, kBlack, kBlack}},
      {"16 5-6-5",
       16,
       BI_BITFIELDS,
       {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}, {0, 0, 0, 0, 0, 0, 0, 0}},
       {0xF800, 0x07E0, 0x001F},
       {kRed, kGreen, kBlue, kWhite, kBlack, kBlack, kBlack, kBlack}},
      {"24",
       24,
       BI_RGB,
       {{0, 0, 255, 0, 255, 0, 255, 0, 0, 1, 2, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
       {},
       {kRed, kGreen, kBlue, RGB(3, 2, 1), kBlack, kBlack, kBlack, kBlack}},
      {"32",
       32,
       BI_RGB,
       {{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 1, 2, 3, 0}, std::vector<BYTE>(16, 0)},
       {},
       {kRed, kGreen, kBlue, RGB(3, 2, 1), kBlack, kBlack, kBlack, kBlack}},
      {"32 RGB masks",
       32,
       BI_BITFIELDS,
       {{255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 1, 2, 3, 0}, std::vector<BYTE>(16, 0)},
       {0x0000FF, 0x00FF00, 0xFF0000},
       {kRed, kGreen, kBlue, RGB(1, 2, 3), kBlack, kBlack, kBlack, kBlack}},
  };
  for (const Case& test : cases) {
    for (bool bottomUp : {true, false}) {
      Section section;
      ASSERT_NE(section.bitmap, nullptr);
      Info info = MakeInfo(test.bits, bottomUp ? 2 : -2, test.compression);
      if (!test.masks.empty()) memcpy(info.colors, test.masks.data(), 12);
      std::vector<BYTE> bits = Rows(test.rows, bottomUp);
      EXPECT_EQ(SetDIBits(dc, section.bitmap, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2)
          << test.name;
      EXPECT_EQ(section.Pixels(), test.expected)
          << test.name << (bottomUp ? " bottom-up" : " top-down");
    }
  }
  DeleteDC(dc);
}

// The same DIB with the older 12-byte header: its colour table in three-byte entries.
std::vector<BYTE> CoreInfo(const Info& info) {
  BITMAPCOREHEADER core{sizeof(BITMAPCOREHEADER), static_cast<WORD>(info.header.biWidth),
                        static_cast<WORD>(info.header.biHeight), 1, info.header.biBitCount};
  std::vector<BYTE> bytes(sizeof core);
  memcpy(bytes.data(), &core, sizeof core);
  size_t colors = info.header.biBitCount <= 8 ? size_t{1} << info.header.biBitCount : 0;
  for (size_t at = 0; at < colors; ++at)
    bytes.insert(bytes.end(),
                 {info.colors[at].rgbBlue, info.colors[at].rgbGreen, info.colors[at].rgbRed});
  return bytes;
}

// A core header draws as its 40-byte twin at every depth it has; a core header of a depth it
// does not know, or with more than one plane, draws nothing.
TEST(Dib, AHeightOfNoSizeIsRefused) {
  HDC dc = CreateCompatibleDC(nullptr);
  BYTE bits[64]{};
  for (LONG height : {LONG{0}, std::numeric_limits<LONG>::min()}) {
    SCOPED_TRACE(height);
    Info info = MakeInfo(32, height, BI_RGB);
    void* pixels = nullptr;
    EXPECT_EQ(CreateDIBSection(dc, info.get(), DIB_RGB_COLORS, &pixels, nullptr, 0), nullptr);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits, info.get(), DIB_RGB_COLORS), 0);
  }
  DeleteDC(dc);
}

TEST(Dib, CoreHeaderDibsDrawAsTheirInfoHeaderTwins) {
  struct Case {
    const char* name;
    int bits;
    std::vector<std::vector<BYTE>> rows;  // top, bottom
  };
  const Case cases[] = {
      {"1", 1, {{0x50}, {0xC0}}},
      {"4", 4, {{0x12, 0x34}, {0x56, 0x78}}},
      {"8", 8, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"24", 24, {{0, 0, 255, 0, 255, 0, 255, 0, 0, 1, 2, 3}, std::vector<BYTE>(12, 7)}},
  };
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Info info = MakeInfo(test.bits, 2, BI_RGB);
    std::vector<BYTE> core = CoreInfo(info);
    std::vector<BYTE> bits = Rows(test.rows, true);
    Section twin, section;
    HGDIOBJ old = SelectObject(dc, twin.bitmap);
    ASSERT_EQ(
        SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2);
    SelectObject(dc, section.bitmap);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits.data(),
                                reinterpret_cast<BITMAPINFO*>(core.data()), DIB_RGB_COLORS),
              2);
    EXPECT_EQ(section.Pixels(), twin.Pixels());
    EXPECT_NE(section.Pixels(), Section().Pixels());
    SelectObject(dc, old);
  }
  Section section;
  HGDIOBJ old = SelectObject(dc, section.bitmap);
  std::vector<BYTE> bits(16, 0xFF);
  for (auto [bitCount, planes] : {std::pair<WORD, WORD>{16, 1}, {32, 1}, {8, 2}}) {
    SCOPED_TRACE(bitCount);
    BITMAPCOREHEADER header{sizeof header, 4, 2, planes, bitCount};
    std::vector<BYTE> core(sizeof header + 256 * sizeof(RGBTRIPLE));
    memcpy(core.data(), &header, sizeof header);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits.data(),
                                reinterpret_cast<BITMAPINFO*>(core.data()), DIB_RGB_COLORS),
              0);
  }
  EXPECT_EQ(section.Pixels(), Section().Pixels());
  SelectObject(dc, old);
  DeleteDC(dc);
}

TEST(Dib, RunLengthBitsDecodeWithDeltasAndAbsoluteRuns) {
  HDC dc = CreateCompatibleDC(nullptr);
  const COLORREF c0 = TableColor(0), c1 = TableColor(1), c2 = TableColor(2), c3 = TableColor(3),
                 c5 = TableColor(5), c6 = TableColor(6), c7 = TableColor(7), c8 = TableColor(8),
                 c9 = TableColor(9);
  struct Case {
    const char* name;
    int bits;
    DWORD compression;
    std::vector<BYTE> data;
    std::vector<COLORREF> expected;  // top row first
  };
  const Case cases[] = {
      // bottom row: 5, then 6 7 8 absolute; top row: skip one pixel, then three of 2.
      {"RLE8",
       8,
       BI_RLE8,
       {1, 5, 0, 3, 6, 7, 8, 0, 0, 0, 0, 2, 1, 0, 3, 2, 0, 1},
       {c0, c2, c2, c2, c5, c6, c7, c8}},
      // bottom row: four nibbles alternating 5 and 6; top row: 1 2 3 absolute, then 9.
      {"RLE4",
       4,
       BI_RLE4,
       {4, 0x56, 0, 0, 0, 3, 0x12, 0x30, 1, 0x90, 0, 1},
       {c1, c2, c3, c9, c5, c6, c5, c6}},
      // runs past the bitmap's width and an absolute run past the data end are cut off
      {"RLE8 cut", 8, BI_RLE8, {9, 1, 0, 0, 0, 40, 2, 2}, {c0, c0, c0, c0, c1, c1, c1, c1}},
  };
  for (const Case& test : cases) {
    Section section;
    Info info = MakeInfo(test.bits, 2, test.compression, static_cast<DWORD>(test.data.size()));
    EXPECT_EQ(SetDIBits(dc, section.bitmap, 0, 2, test.data.data(), info.get(), DIB_RGB_COLORS), 2)
        << test.name;
    EXPECT_EQ(section.Pixels(), test.expected) << test.name;
  }
  // Compressed bits need their size, and are never top-down.
  Section section;
  BYTE data[] = {0, 1};
  Info sizeless = MakeInfo(8, 2, BI_RLE8, 0);
  EXPECT_EQ(SetDIBits(dc, section.bitmap, 0, 2, data, sizeless.get(), DIB_RGB_COLORS), 0);
  Info topDown = MakeInfo(8, -2, BI_RLE8, 2);
  EXPECT_EQ(SetDIBits(dc, section.bitmap, 0, 2, data, topDown.get(), DIB_RGB_COLORS), 0);
  DeleteDC(dc);
}

TEST(Dib, GetDibitsConvertsToTheDepthAsked) {
  HDC dc = CreateCompatibleDC(nullptr);
  Section section;
  const DWORD pixels[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xC8C8C8, 0, 0x101010, 0xFFFFFF, 0x808080};
  memcpy(section.bits, pixels, sizeof pixels);
  // The bitmap's own form first.
  Info own{};
  own.header.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(dc, section.bitmap, 0, 2, nullptr, own.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(own.header.biWidth, 4);
  EXPECT_EQ(own.header.biHeight, 2);
  EXPECT_EQ(own.header.biBitCount, 32);
  EXPECT_EQ(own.header.biSizeImage, 32u);
  // 24 bits, bottom-up: the bottom row comes first.
  Info rgb = MakeInfo(24, 2, BI_RGB);
  BYTE bits24[24] = {};
  EXPECT_EQ(GetDIBits(dc, section.bitmap, 0, 2, bits24, rgb.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits24[3], 0x10);
  EXPECT_EQ(bits24[12], 0x00);  // the top row's red: blue byte 0
  EXPECT_EQ(bits24[14], 0xFF);  // its red byte
  // 1 bit: the nearest of black and white, with the table written.
  Info mono = MakeInfo(1, -2, BI_RGB);
  BYTE bits1[8] = {};
  EXPECT_EQ(GetDIBits(dc, section.bitmap, 0, 2, bits1, mono.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(mono.colors[1].rgbRed, 255);
  EXPECT_EQ(bits1[0], 0x10);  // red, green and blue are nearer black, light grey nearer white
  EXPECT_EQ(bits1[4], 0x30);
  DeleteDC(dc);
}

}  // namespace

namespace {

HPALETTE MakePalette(const std::vector<COLORREF>& colours) {
  std::vector<BYTE> buffer(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(buffer.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(colours.size());
  for (size_t at = 0; at < colours.size(); ++at)
    logical->palPalEntry[at] =
        PALETTEENTRY{GetRValue(colours[at]), GetGValue(colours[at]), GetBValue(colours[at]), 0};
  return CreatePalette(logical);
}

// A 4-bit DIB drawn through its own palette, selected and realized, keeps its table's colours; a
// DIB of palette indices takes the colours of the palette selected into the DC.
TEST(Palette, FourBitDibThroughTheSelectedPaletteAndPaletteIndices) {
  Section section;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section.bitmap);
  HPALETTE palette = MakePalette({kRed, kGreen, kBlue, kWhite});
  ASSERT_NE(palette, nullptr);
  HPALETTE previous = SelectPalette(dc, palette, FALSE);
  EXPECT_EQ(previous, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(dc), 0u);  // a true-colour display maps nothing
  Info info = MakeInfo(4, -2, BI_RGB);
  info.header.biClrUsed = 4;
  const COLORREF table[4] = {kRed, kGreen, kBlue, kWhite};
  for (int at = 0; at < 4; ++at)
    info.colors[at] = RGBQUAD{GetBValue(table[at]), GetGValue(table[at]), GetRValue(table[at]), 0};
  std::vector<BYTE> bits = Rows({{0x01, 0x23}, {0x32, 0x10}}, false);
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS),
            2);
  EXPECT_EQ(section.Pixels(),
            (std::vector<COLORREF>{kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kGreen, kRed}));
  // The same bits as indices into the palette: entry 3 is white, entry 0 red.
  struct {
    BITMAPINFOHEADER header;
    WORD indices[4];
  } indexed{info.header, {3, 2, 1, 0}};
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits.data(),
                              reinterpret_cast<BITMAPINFO*>(&indexed), DIB_PAL_COLORS),
            2);
  EXPECT_EQ(section.Pixels(),
            (std::vector<COLORREF>{kWhite, kBlue, kGreen, kRed, kRed, kGreen, kBlue, kWhite}));
  // Another palette selected: the indices follow it.
  HPALETTE other = MakePalette({kBlack, kBlack, kBlack, kGreen});
  EXPECT_EQ(SelectPalette(dc, other, FALSE), palette);
  SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits.data(),
                    reinterpret_cast<BITMAPINFO*>(&indexed), DIB_PAL_COLORS);
  EXPECT_EQ(section.Pixels()[0], kGreen);
  EXPECT_EQ(section.Pixels()[1], kBlack);
  SelectPalette(dc, previous, FALSE);
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(palette));
  EXPECT_TRUE(DeleteObject(other));
}

TEST(Palette, EntriesAndTheDefaultPalette) {
  HPALETTE palette = MakePalette({kRed, kGreen, kBlue});
  EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
  PALETTEENTRY entries[4] = {};
  EXPECT_EQ(GetPaletteEntries(palette, 1, 4, entries), 2u);
  EXPECT_EQ(entries[0].peGreen, 255);
  EXPECT_EQ(entries[1].peBlue, 255);
  EXPECT_EQ(GetPaletteEntries(palette, 3, 1, entries), 0u);
  DeleteObject(palette);
  auto defaults = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  ASSERT_NE(defaults, nullptr);
  EXPECT_EQ(GetPaletteEntries(defaults, 0, 0, nullptr), 20u);
  EXPECT_EQ(GetPaletteEntries(defaults, 19, 1, entries), 1u);
  EXPECT_EQ(entries[0].peRed, 255);
  EXPECT_EQ(entries[0].peBlue, 255);
  LOGPALETTE wrongVersion{0x200, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(CreatePalette(&wrongVersion), nullptr);
  EXPECT_EQ(RealizePalette(nullptr), static_cast<UINT>(GDI_ERROR));
}

}  // namespace
