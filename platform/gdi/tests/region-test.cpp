// Regions and clipping: every combine mode's pixels and kind, offsets and boxes, and a DC's clip
// region from regions and logical rectangles, with GetClipBox back in logical units.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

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

TEST(Clipping, MetaRegionBoundsEveryLaterClip) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(100, 50, 1, 1, nullptr);
  SelectObject(dc, bitmap);
  HRGN meta = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetMetaRgn(dc, meta), 0);  // none yet
  // Without a clip region the meta region stays the whole surface.
  EXPECT_EQ(SetMetaRgn(dc), SIMPLEREGION);
  EXPECT_EQ(GetMetaRgn(dc, meta), 0);
  IntersectClipRect(dc, 10, 10, 40, 30);
  EXPECT_EQ(SetMetaRgn(dc), SIMPLEREGION);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, clip), 0);  // the clip was moved into the meta region
  EXPECT_NE(GetMetaRgn(dc, meta), 0);
  RECT box;
  GetRgnBox(meta, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 40);
  // A clip region selected later, even a copy of everything, is drawn within the meta region.
  HRGN everything = CreateRectRgn(0, 0, 100, 50);
  EXPECT_EQ(SelectClipRgn(dc, everything), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 30);
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 40);
  // A second SetMetaRgn intersects: the meta region only shrinks.
  IntersectClipRect(dc, 30, 0, 100, 50);
  EXPECT_EQ(SetMetaRgn(dc), SIMPLEREGION);
  GetMetaRgn(dc, meta);
  GetRgnBox(meta, &box);
  EXPECT_EQ(box.left, 30);
  EXPECT_EQ(box.right, 40);
  // The meta region is part of the saved state.
  int level = SaveDC(dc);
  IntersectClipRect(dc, 35, 0, 100, 50);
  SetMetaRgn(dc);
  RestoreDC(dc, level);
  GetMetaRgn(dc, meta);
  GetRgnBox(meta, &box);
  EXPECT_EQ(box.left, 30);
  EXPECT_EQ(GetMetaRgn(nullptr, meta), 0);
  DeleteDC(dc);
  for (HGDIOBJ object : {HGDIOBJ(bitmap), HGDIOBJ(meta), HGDIOBJ(clip), HGDIOBJ(everything)})
    DeleteObject(object);
}

TEST(Clipping, OffsetClipRgnMovesByLogicalUnitsThroughTheWorldTransform) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(100, 50, 1, 1, nullptr);
  SelectObject(dc, bitmap);
  SetGraphicsMode(dc, GM_ADVANCED);
  XFORM scale{2, 0, 0, 3, 0, 0};
  SetWorldTransform(dc, &scale);
  IntersectClipRect(dc, 0, 0, 5, 5);  // device 0..10 x 0..15
  EXPECT_EQ(OffsetClipRgn(dc, 1, 2), SIMPLEREGION);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  GetClipRgn(dc, clip);
  RECT box;
  GetRgnBox(clip, &box);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.top, 6);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(clip);
}

TEST(Regions, RegionDataRoundTripsAndIsChecked) {
  HRGN region = CreateRectRgn(0, 0, 4, 2);
  HRGN other = CreateRectRgn(2, 1, 6, 3);
  CombineRgn(region, region, other, RGN_OR);
  DWORD needed = GetRegionData(region, 0, nullptr);
  ASSERT_EQ(needed, sizeof(RGNDATAHEADER) + 3 * sizeof(RECT));
  std::vector<DWORD> data(needed / sizeof(DWORD));
  auto* rgnData = reinterpret_cast<RGNDATA*>(data.data());
  EXPECT_EQ(GetRegionData(region, needed - 1, rgnData), 0u);
  EXPECT_EQ(GetRegionData(region, needed, rgnData), needed);
  EXPECT_EQ(rgnData->rdh.dwSize, sizeof(RGNDATAHEADER));
  EXPECT_EQ(rgnData->rdh.iType, DWORD(RDH_RECTANGLES));
  EXPECT_EQ(rgnData->rdh.nCount, 3u);
  EXPECT_EQ(rgnData->rdh.rcBound.right, 6);
  HRGN copy = ExtCreateRegion(nullptr, needed, rgnData);
  EXPECT_TRUE(EqualRgn(copy, region));
  // Scaled and moved: each rectangle's corners are transformed.
  XFORM twice{2, 0, 0, 2, 10, 0};
  HRGN scaled = ExtCreateRegion(&twice, needed, rgnData);
  RECT box;
  EXPECT_EQ(GetRgnBox(scaled, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 22);
  EXPECT_EQ(box.bottom, 6);
  // Rotated a quarter turn: [0,4) x [0,2) turns into [-2,0) x [0,4).
  HRGN single = CreateRectRgn(0, 0, 4, 2);
  std::vector<DWORD> singleData(GetRegionData(single, 0, nullptr) / sizeof(DWORD));
  auto* singleRgn = reinterpret_cast<RGNDATA*>(singleData.data());
  DWORD singleSize = GetRegionData(single, DWORD(singleData.size() * sizeof(DWORD)), singleRgn);
  XFORM quarter{0, 1, -1, 0, 0, 0};
  HRGN turned = ExtCreateRegion(&quarter, singleSize, singleRgn);
  EXPECT_EQ(GetRgnBox(turned, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, -2);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 0);
  EXPECT_EQ(box.bottom, 4);
  // More rectangles than the bytes hold, a wrong type or header size, or no data: refused.
  EXPECT_EQ(ExtCreateRegion(nullptr, needed - 1, rgnData), nullptr);
  rgnData->rdh.iType = 2;
  EXPECT_EQ(ExtCreateRegion(nullptr, needed, rgnData), nullptr);
  rgnData->rdh.iType = RDH_RECTANGLES;
  rgnData->rdh.dwSize = 8;
  EXPECT_EQ(ExtCreateRegion(nullptr, needed, rgnData), nullptr);
  rgnData->rdh.dwSize = sizeof(RGNDATAHEADER);
  rgnData->rdh.nCount = 0x40000000;
  EXPECT_EQ(ExtCreateRegion(nullptr, needed, rgnData), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, needed, nullptr), nullptr);
  EXPECT_EQ(GetRegionData(nullptr, 0, nullptr), 0u);
  for (HRGN object : {region, other, copy, scaled, single, turned}) DeleteObject(object);
}

}  // namespace
