// Regions and clipping: every combine mode's pixels and kind, offsets and boxes, and a DC's clip
// region from regions and logical rectangles, with GetClipBox back in logical units.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The pixels of a region within 0..7 x 0..3, one row a line, '#' for inside.
std::string Picture(HRGN region) {
  std::string picture;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) picture += PtInRegion(region, x, y) ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

TEST(Regions, CombineModesGiveTheirPixelsAndKind) {
  struct Case {
    int mode;
    int kind;
    const char* picture;
  };
  // [0,4) x [0,2) with [2,6) x [1,3); right and bottom edges are outside.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, "........\n..##....\n........\n........\n"},
      {RGN_OR, COMPLEXREGION, "####....\n######..\n..####..\n........\n"},
      {RGN_XOR, COMPLEXREGION, "####....\n##..##..\n..####..\n........\n"},
      {RGN_DIFF, COMPLEXREGION, "####....\n##......\n........\n........\n"},
      {RGN_COPY, SIMPLEREGION, "####....\n####....\n........\n........\n"},
  };
  HRGN first = CreateRectRgn(4, 2, 0, 0);  // corners in any order
  HRGN second = CreateRectRgn(2, 1, 6, 3);
  for (const Case& test : cases) {
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(result, first, second, test.mode), test.kind) << test.mode;
    EXPECT_EQ(Picture(result), test.picture) << test.mode;
    DeleteObject(result);
  }
  // The result may be one of the sources.
  EXPECT_EQ(CombineRgn(first, first, second, RGN_DIFF), COMPLEXREGION);
  HRGN apart = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(apart, first, first, RGN_XOR), NULLREGION);
  RECT box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(apart, &box), NULLREGION);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(CombineRgn(apart, first, second, 0), ERROR);
  EXPECT_EQ(CombineRgn(apart, first, nullptr, RGN_OR), ERROR);
  DeleteObject(first);
  DeleteObject(second);
  DeleteObject(apart);
}

TEST(Regions, OffsetBoxAndEquality) {
  HRGN region = CreateRectRgn(1, 1, 3, 2);
  EXPECT_EQ(OffsetRgn(region, -1, 2), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 2);
  EXPECT_EQ(box.bottom, 4);
  HRGN same = CreateRectRgn(0, 3, 2, 4);
  EXPECT_TRUE(EqualRgn(region, same));
  SetRectRgn(same, 0, 0, 1, 1);
  EXPECT_FALSE(EqualRgn(region, same));
  EXPECT_EQ(GetObjectType(region), DWORD(OBJ_REGION));
  DeleteObject(region);
  DeleteObject(same);
  EXPECT_EQ(OffsetRgn(region, 1, 1), ERROR);
}

TEST(Clipping, ClipRegionsCombineAndReadBackInLogicalUnits) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(100, 50, 1, 1, nullptr);
  SelectObject(dc, bitmap);
  RECT box;
  // With no clip region the whole bitmap is visible.
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 50);
  // Logical rectangles are mapped; regions are in device pixels already.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 2, 2, nullptr);
  EXPECT_EQ(IntersectClipRect(dc, 5, 5, 20, 15), SIMPLEREGION);  // device 10..40 x 10..30
  HRGN hole = CreateRectRgn(20, 0, 30, 50);
  EXPECT_EQ(ExtSelectClipRgn(dc, hole, RGN_DIFF), COMPLEXREGION);
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 15);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip), 1);
  EXPECT_TRUE(PtInRegion(clip, 10, 10));
  EXPECT_FALSE(PtInRegion(clip, 25, 10));
  // The clip region outside the bitmap counts for nothing.
  EXPECT_EQ(SelectClipRgn(dc, CreateRectRgn(200, 200, 300, 300)), NULLREGION);
  EXPECT_EQ(GetClipBox(dc, &box), NULLREGION);
  // A selected region is a copy: changing the region later changes nothing.
  SetRectRgn(hole, 0, 0, 10, 10);
  EXPECT_EQ(SelectObject(dc, hole), reinterpret_cast<HGDIOBJ>(SIMPLEREGION));
  SetRectRgn(hole, 0, 0, 1, 1);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(ExcludeClipRect(dc, 0, 0, 5, 2), SIMPLEREGION);  // device 0..10 x 4..10 stays
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dc, clip), 0);
  EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(hole);
  DeleteObject(clip);
}

}  // namespace
