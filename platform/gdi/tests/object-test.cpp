// GDI objects: stock objects, selection and deletion rules, ExtCreatePen's checks (the 16-entry
// limit of user styles among them) and what GetObjectW reads back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <vector>

namespace {

TEST(Objects, StockObjectsAreSharedAndNeverDeleted) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
  // Deleting a stock object reports success but has no effect; the type query after it shows that
  // the shared handle still names a brush.
  EXPECT_TRUE(DeleteObject(white));
  EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));
  LOGBRUSH brush{};
  EXPECT_EQ(GetObjectW(GetStockObject(LTGRAY_BRUSH), sizeof brush, &brush), int(sizeof brush));
  EXPECT_EQ(brush.lbColor, RGB(192, 192, 192));
  EXPECT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof brush, &brush), int(sizeof brush));
  EXPECT_EQ(brush.lbStyle, UINT(BS_NULL));
  LOGPEN pen{};
  EXPECT_EQ(GetObjectW(GetStockObject(NULL_PEN), sizeof pen, &pen), int(sizeof pen));
  EXPECT_EQ(pen.lopnStyle, UINT(PS_NULL));
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // 9 is a gap in the numbering of stock objects, between NULL_PEN and the fonts, so a range check
  // alone would not be enough.
  EXPECT_EQ(GetStockObject(9), nullptr);
  // A new DC starts with the white brush and the black pen.
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), white);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
  EXPECT_FALSE(DeleteObject(dc));  // a DC goes with DeleteDC
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(Objects, ExtCreatePenTakesAtMostSixteenStyleEntries) {
  LOGBRUSH solid{BS_SOLID, RGB(10, 20, 30), 0};
  // One entry more than the limit, so the refused call with a count of 17 still points at that
  // many real entries.
  std::vector<DWORD> style(17, 3);
  DWORD type = PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_MITER;
  HPEN sixteen = ExtCreatePen(type, 5, &solid, 16, style.data());
  ASSERT_NE(sixteen, nullptr);
  EXPECT_EQ(ExtCreatePen(type, 5, &solid, 17, style.data()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The pen reads back whole, entries included.
  int size = GetObjectW(sixteen, 0, nullptr);
  // The size is counted from the offset of the entries, not from sizeof, because EXTLOGPEN already
  // declares one entry: the fixed part plus 16 * 4 = 64 bytes.
  EXPECT_EQ(size, int(offsetof(EXTLOGPEN, elpStyleEntry) + 16 * sizeof(DWORD)));
  std::vector<BYTE> record(static_cast<size_t>(size));
  EXPECT_EQ(GetObjectW(sixteen, size, record.data()), size);
  auto* pen = reinterpret_cast<EXTLOGPEN*>(record.data());
  EXPECT_EQ(pen->elpPenStyle, type);
  EXPECT_EQ(pen->elpWidth, 5u);
  EXPECT_EQ(pen->elpColor, RGB(10, 20, 30));
  EXPECT_EQ(pen->elpNumEntries, 16u);
  EXPECT_EQ(GetObjectType(sixteen), DWORD(OBJ_EXTPEN));
  DeleteObject(sixteen);
}

// Each row is one call, and made tells whether a pen must come back. Most refused rows sit next to
// an accepted one that differs in little, so a row shows which argument causes the refusal.
TEST(Objects, ExtCreatePenRefusesWhatThePlatformRefuses) {
  LOGBRUSH solid{BS_SOLID, 0, 0};
  LOGBRUSH hatched{BS_HATCHED, 0, HS_CROSS};
  DWORD entries[2] = {2, 1};
  // A user style needs at least one length above 0; with nothing but zeros the pattern would never
  // advance.
  DWORD zeros[2] = {0, 0};
  struct Case {
    DWORD style, width;
    const LOGBRUSH* brush;
    DWORD count;
    const DWORD* entries;
    bool made;
  };
  const Case cases[] = {
      {PS_COSMETIC | PS_SOLID, 1, &solid, 0, nullptr, true},
      {PS_COSMETIC | PS_ALTERNATE, 1, &solid, 0, nullptr, true},
      {PS_COSMETIC | PS_SOLID, 2, &solid, 0, nullptr, false},    // cosmetic pens are thin
      {PS_COSMETIC | PS_SOLID, 1, &hatched, 0, nullptr, false},  // and solid
      {PS_COSMETIC | PS_INSIDEFRAME, 1, &solid, 0, nullptr, false},
      {PS_GEOMETRIC | PS_SOLID, 8, &hatched, 0, nullptr, true},
      {PS_GEOMETRIC | PS_ALTERNATE, 8, &solid, 0, nullptr, false},
      {PS_GEOMETRIC | PS_DASH, 8, &solid, 2, entries, false},  // entries only with a user style
      {PS_GEOMETRIC | PS_USERSTYLE, 8, &solid, 0, nullptr, false},
      {PS_GEOMETRIC | PS_USERSTYLE, 8, &solid, 2, zeros, false},
      {PS_GEOMETRIC | PS_USERSTYLE, 8, &solid, 2, entries, true},
      {PS_GEOMETRIC | PS_SOLID | 0x300, 8, &solid, 0, nullptr, false},   // no such end cap
      {PS_GEOMETRIC | PS_SOLID | 0x3000, 8, &solid, 0, nullptr, false},  // no such join
      {0x20000 | PS_SOLID, 1, &solid, 0, nullptr, false},                // no such type
      {PS_GEOMETRIC | PS_SOLID, 8, nullptr, 0, nullptr, false},
  };
  for (const Case& test : cases) {
    HPEN pen = ExtCreatePen(test.style, test.width, test.brush, test.count, test.entries);
    // The style is printed in hexadecimal, so the flags of a failing row can be read off the
    // message.
    EXPECT_EQ(pen != nullptr, test.made) << std::hex << test.style;
    if (pen) DeleteObject(pen);
  }
}

// Follows one bitmap through two DCs. While the first holds it, currently or in a saved state, the
// second cannot select it; when the first is gone, it can.
TEST(Objects, BitmapsAreSelectedIntoOneMemoryDcAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  // A monochrome bitmap can be selected into a memory DC of either kind, so a refusal below comes
  // from the selection rule and not from the colour format.
  HBITMAP bitmap = CreateBitmap(8, 2, 1, 1, nullptr);
  HGDIOBJ original = SelectObject(first, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  // A saved state still holds it after it is replaced.
  SaveDC(first);
  EXPECT_EQ(SelectObject(first, original), bitmap);
  EXPECT_EQ(SelectObject(second, bitmap), nullptr);
  // A positive number names a saved level, here the first and only one, and brings the bitmap back
  // as the current one.
  RestoreDC(first, 1);
  EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), bitmap);
  // Deleting the DC releases the bitmap without a SelectObject to replace it.
  DeleteDC(first);
  EXPECT_NE(SelectObject(second, bitmap), nullptr);
  // The bitmap has to leave the second DC before DeleteObject can succeed.
  SelectObject(second, original);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  DeleteDC(second);
}

TEST(Objects, GetObjectDescribesBitmapsAndBrushes) {
  // Five pixels of one bit fit a single byte, but rows are padded to 16 bits, hence two bytes a
  // row and the bmWidthBytes of 2 below.
  BYTE rows[2][2] = {{0xF0, 0x00}, {0x0F, 0x00}};  // WORD-aligned rows
  HBITMAP bitmap = CreateBitmap(5, 2, 1, 1, rows);
  BITMAP description{};
  EXPECT_EQ(GetObjectW(bitmap, sizeof description, &description), int(sizeof description));
  EXPECT_EQ(description.bmWidth, 5);
  EXPECT_EQ(description.bmHeight, 2);
  EXPECT_EQ(description.bmWidthBytes, 2);
  EXPECT_EQ(description.bmBitsPixel, 1);
  // CreateBitmap makes a device-dependent bitmap, which shows no pointer to its bits.
  EXPECT_EQ(description.bmBits, nullptr);
  // A pattern brush keeps its own copy of the bitmap.
  HBRUSH pattern = CreatePatternBrush(bitmap);
  ASSERT_NE(pattern, nullptr);
  // Deleted before the brush is queried, so the brush cannot depend on it.
  DeleteObject(bitmap);
  LOGBRUSH brush{};
  EXPECT_EQ(GetObjectW(pattern, sizeof brush, &brush), int(sizeof brush));
  EXPECT_EQ(brush.lbStyle, UINT(BS_PATTERN));
  DeleteObject(pattern);
  // The hatch styles run from 0 to HS_DIAGCROSS, which is 5, so 6 is the first value outside.
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(1, 2, 3));
  GetObjectW(hatch, sizeof brush, &brush);
  EXPECT_EQ(brush.lbStyle, UINT(BS_HATCHED));
  EXPECT_EQ(brush.lbHatch, ULONG_PTR(HS_DIAGCROSS));
  DeleteObject(hatch);
  // A short buffer takes what fits.
  HPEN pen = CreatePen(PS_DOT, 1, RGB(9, 9, 9));
  LOGPEN logical{};
  // Four bytes cover lopnStyle alone; the result is the number of bytes copied, not the
  // structure's size.
  EXPECT_EQ(GetObjectW(pen, 4, &logical), 4);
  EXPECT_EQ(logical.lopnStyle, UINT(PS_DOT));
  DeleteObject(pen);
}

}  // namespace
