// The end-of-page road's drawing on a memory DC: the text centred at its offset from the centre
// of the physical page, the override words it is bracketed by, and the DC's state given back as
// it was, whatever the application left in it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "watermark/render-private.h"
#include "watermark/tests/ink-canvas.h"

namespace {

// Paints a one-line watermark on the ink canvas's memory DC and measures where the ink lands, so
// position, offset and angle are checked from pixels. The definition built here goes through the
// fixture's Draw into DrawPageWatermark, and InkCentre reads the canvas back. The override words
// are tested apart from this, as plain numbers without a DC. The last test takes a DcState
// snapshot before and after each drawing and compares the two, which is how a change left in the
// DC shows up.
WatermarkDefinition Definition(LONG angle, LONG x = 0, LONG y = 0) {
  WatermarkDefinition definition{};
  memcpy(definition.text, u"CONFIDENTIAL", sizeof u"CONFIDENTIAL");
  memcpy(definition.face, u"Arial", sizeof u"Arial");
  definition.size = 40;
  definition.weight = FW_BOLD;
  definition.angle = angle;
  definition.x = x;
  definition.y = y;
  return definition;
}

class PageEndDrawing : public watermark_tests::InkCanvas {
 protected:
  // False means the canvas holds no ink, and the tests then leave x and y unread. The base class
  // is named in the call because this two-argument overload hides the base's own InkCentre.
  bool InkCentre(double* x, double* y) const {
    return watermark_tests::InkCanvas::InkCentre(Ink(), x, y) > 0;
  }
  void Draw(const WatermarkDefinition& definition,
            PageGeometry geometry = {{0, 0}, {kWidth, kHeight}}) {
    // The instance is null and the definition is handed over directly; apart from the selected
    // entry the settings are the defaults.
    WatermarkSettings part = kDefaultWatermarkSettings;
    part.wmSelectedItem = 1;
    DrawPageWatermark(nullptr, dc_, definition, part, geometry);
  }
};

// Angles are in tenths of a degree, so 450 is 45 degrees and 3150 is 315. The last case moves the
// expected centre by the printable area's offset: a DC whose origin lies 50 pixels in sees the
// page's centre at kWidth / 2 - 50.
TEST_F(PageEndDrawing, TheTextIsCentredOnThePhysicalPage) {
  struct Case {
    LONG angle;
    PageGeometry geometry;
    double x, y;  // the ink's expected centre
  } cases[] = {
      {0, {{0, 0}, {kWidth, kHeight}}, kWidth / 2.0, kHeight / 2.0},
      {450, {{0, 0}, {kWidth, kHeight}}, kWidth / 2.0, kHeight / 2.0},
      {3150, {{0, 0}, {kWidth, kHeight}}, kWidth / 2.0, kHeight / 2.0},
      // The DC's origin is the printable area's corner, offset on the physical page.
      {0, {{50, 30}, {kWidth, kHeight}}, kWidth / 2.0 - 50, kHeight / 2.0 - 30},
  };
  for (const Case& c : cases) {
    // Ink left by the previous case would pull the measured centre towards it.
    Clear();
    Draw(Definition(c.angle), c.geometry);
    double x, y;
    ASSERT_TRUE(InkCentre(&x, &y)) << c.angle;
    EXPECT_NEAR(x, c.x, 8) << c.angle;
    EXPECT_NEAR(y, c.y, 8) << c.angle;
  }
}

TEST_F(PageEndDrawing, TheOffsetIsInHundredthsOfThePaperUnit) {
  // 30000 hundredths of 1/300 inch: one inch right at the DC's 96 pixels per inch; -15000 half
  // an inch up.
  Draw(Definition(0, 30000, -15000));
  double x, y;
  ASSERT_TRUE(InkCentre(&x, &y));
  EXPECT_NEAR(x, kWidth / 2.0 + 96, 8);
  EXPECT_NEAR(y, kHeight / 2.0 - 48, 8);
}

// At 96 pixels per inch 160000 hundredths are 1600 paper units or 512 pixels, and 130000 are 416
// pixels; the cases hold as long as these exceed half the canvas. The canvas is not cleared in
// between, since a case that passes leaves it blank.
TEST_F(PageEndDrawing, AnOffsetOutsideTheHalfPageDrawsNoText) {
  for (auto [x, y] : {std::pair{160000L, 0L}, {0L, 130000L}, {-160000L, 0L}}) {
    Draw(Definition(0, x, y));
    double cx, cy;
    EXPECT_FALSE(InkCentre(&cx, &cy)) << x << "," << y;
  }
}

// The second word is the outline's width, a twelfth of the size rounded down but at least 1: 96
// gives 8, 30 gives 2, and 6 gives 1 instead of 0. Without the outline flag it is 0. The third is
// 9 for a transparent watermark and 13 otherwise.
TEST(PageEndOverride, OutlineWidthAndMix) {
  WatermarkDefinition definition{};
  definition.size = 96;
  struct Case {
    LONG size, outline, transparent;
    LONG words[3];
  } cases[] = {{96, 1, 1, {10, 8, 9}},
               {6, 1, 1, {10, 1, 9}},
               {96, 0, 1, {10, 0, 9}},
               {96, 0, 0, {10, 0, 13}},
               {30, 1, 0, {10, 2, 13}}};
  for (const Case& c : cases) {
    definition.size = c.size;
    WatermarkSettings part = kDefaultWatermarkSettings;
    part.wmOutlineOnly = c.outline;
    part.wmTransparent = c.transparent;
    DrawOverrideWords words = PageOverrideWords(definition, part);
    EXPECT_EQ(memcmp(words.words, c.words, sizeof c.words), 0) << c.size;
  }
}

// What the application's DC holds that the drawing touches.
struct DcState {
  std::vector<BYTE> clip;  // region data, empty for no clip
  int mapMode, graphicsMode, backgroundMode, rop;
  SIZE windowExtent, viewportExtent;
  POINT windowOrigin, viewportOrigin;
  XFORM transform;
  COLORREF textColor;
  UINT align;
  HGDIOBJ font;

  static DcState Of(HDC dc) {
    DcState state{};
    // GetClipRgn fills an existing region, so one must be made first. It returns 1 only when the
    // DC has a clip region; with none, the vector stays empty.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(dc, region) == 1) {
      DWORD size = GetRegionData(region, 0, nullptr);
      state.clip.resize(size);
      GetRegionData(region, size, reinterpret_cast<LPRGNDATA>(state.clip.data()));
    }
    DeleteObject(region);
    state.mapMode = GetMapMode(dc);
    state.graphicsMode = GetGraphicsMode(dc);
    state.backgroundMode = GetBkMode(dc);
    state.rop = GetROP2(dc);
    GetWindowExtEx(dc, &state.windowExtent);
    GetViewportExtEx(dc, &state.viewportExtent);
    GetWindowOrgEx(dc, &state.windowOrigin);
    GetViewportOrgEx(dc, &state.viewportOrigin);
    GetWorldTransform(dc, &state.transform);
    state.textColor = GetTextColor(dc);
    state.align = GetTextAlign(dc);
    state.font = GetCurrentObject(dc, OBJ_FONT);
    return state;
  }
  // The transform is compared byte for byte and the font by its handle, so an equal-looking font
  // that is another object counts as a change.
  bool operator==(const DcState& other) const {
    return clip == other.clip && mapMode == other.mapMode && graphicsMode == other.graphicsMode &&
           backgroundMode == other.backgroundMode && rop == other.rop &&
           windowExtent.cx == other.windowExtent.cx && windowExtent.cy == other.windowExtent.cy &&
           viewportExtent.cx == other.viewportExtent.cx &&
           viewportExtent.cy == other.viewportExtent.cy && windowOrigin.x == other.windowOrigin.x &&
           windowOrigin.y == other.windowOrigin.y && viewportOrigin.x == other.viewportOrigin.x &&
           viewportOrigin.y == other.viewportOrigin.y &&
           memcmp(&transform, &other.transform, sizeof transform) == 0 &&
           textColor == other.textColor && align == other.align && font == other.font;
  }
};

// The DC is first given a font, colour, alignment, background mode and raster operation that
// differ from a fresh DC's, so a drawing that merely resets to defaults is caught.
TEST_F(PageEndDrawing, TheDcComesBackExactlyAsItWas) {
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
  SelectObject(dc_, font);
  SetTextColor(dc_, RGB(1, 2, 3));
  SetTextAlign(dc_, TA_BASELINE | TA_CENTER);
  SetBkMode(dc_, OPAQUE);
  SetROP2(dc_, R2_XORPEN);
  struct Setup {
    const char* name;
    void (*apply)(HDC dc);
  } setups[] = {
      {"no clip", [](HDC dc) { SelectClipRgn(dc, nullptr); }},
      {"complex clip",
       [](HDC dc) {
         HRGN a = CreateRectRgn(10, 10, 300, 200);
         HRGN b = CreateRectRgn(500, 400, 900, 700);
         CombineRgn(a, a, b, RGN_OR);
         SelectClipRgn(dc, a);
         // SelectClipRgn works on a copy of the region, so both handles can be deleted here.
         DeleteObject(a);
         DeleteObject(b);
       }},
      {"isotropic mapping",
       [](HDC dc) {
         SetMapMode(dc, MM_ISOTROPIC);
         SetWindowExtEx(dc, 1000, 1000, nullptr);
         SetViewportExtEx(dc, 500, -400, nullptr);
         SetViewportOrgEx(dc, 20, 700, nullptr);
       }},
      {"world transform",
       [](HDC dc) {
         SetGraphicsMode(dc, GM_ADVANCED);
         // World transforms need the advanced graphics mode set just before. 0.8 and 0.6 make a
         // pure rotation, as 0.64 + 0.36 = 1, with a shift of (100, 50).
         XFORM turn = {0.8f, 0.6f, -0.6f, 0.8f, 100, 50};
         SetWorldTransform(dc, &turn);
       }},
  };
  // The setups pile up on one DC: the world transform case still has the isotropic mapping and the
  // complex clip of the cases before it.
  for (const Setup& setup : setups) {
    setup.apply(dc_);
    DcState before = DcState::Of(dc_);
    Draw(Definition(450));
    EXPECT_TRUE(DcState::Of(dc_) == before) << setup.name;
  }
  // A font still selected into a DC cannot be deleted, so a stock font takes its place first.
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

}  // namespace
