// The drawing functions on a memory DC: frames, edges and their rings' colours, the focus
// rectangle's dots, inversion, and the frame controls' marks.
#include <gtest/gtest.h>
#include <windows.h>

#include "user/tests/paint-canvas.h"

namespace {

using PaintDraw = platform::user::testing::Canvas;

// The frame lies inside the rectangle, whose right and bottom are exclusive: {2, 3, 12, 9} covers
// columns 2 to 11 and rows 3 to 8.
TEST_F(PaintDraw, FrameRectDrawsOnePixelInsideTheRectangle) {
  RECT rect{2, 3, 12, 9};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FrameRect(dc, &rect, black));
  EXPECT_EQ(At(2, 3), RGB(0, 0, 0));
  EXPECT_EQ(At(11, 8), RGB(0, 0, 0));
  EXPECT_EQ(At(12, 8), kWhite);  // the right edge is outside
  EXPECT_EQ(At(3, 4), kWhite);   // the inside is left alone
  // Top and bottom rows are 10 pixels each; the sides add rows 4 to 7 only, since the corners
  // already belong to the rows, so 28 in all.
  EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 0)), 2 * 10 + 2 * 4);
  // Left equals right, so there is no width to frame and the call reports failure even though the
  // height is 4.
  RECT empty{5, 5, 5, 9};
  EXPECT_FALSE(FrameRect(dc, &empty, black));
}

TEST_F(PaintDraw, DrawEdgeGivesEachRingItsColours) {
  // The four colours are system colour indexes, listed in the order a line from top left to bottom
  // right crosses the two rings.
  struct Case {
    const char* name;
    UINT edge;
    UINT flags;
    int outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
  };
  // Soft swaps the two top-left colours of a raised edge, while flat and mono give each ring a
  // single colour all round.
  const Case cases[] = {
      {"raised", EDGE_RAISED, BF_RECT, COLOR_3DLIGHT, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW,
       COLOR_3DDKSHADOW},
      {"sunken", EDGE_SUNKEN, BF_RECT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT,
       COLOR_3DHIGHLIGHT},
      {"etched", EDGE_ETCHED, BF_RECT, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW,
       COLOR_3DHIGHLIGHT},
      {"bump", EDGE_BUMP, BF_RECT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT,
       COLOR_3DDKSHADOW},
      {"soft raised", EDGE_RAISED, BF_RECT | BF_SOFT, COLOR_3DHIGHLIGHT, COLOR_3DLIGHT,
       COLOR_3DSHADOW, COLOR_3DDKSHADOW},
      {"flat", EDGE_SUNKEN, BF_RECT | BF_FLAT, COLOR_3DSHADOW, COLOR_3DFACE, COLOR_3DFACE,
       COLOR_3DSHADOW},
      {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO, COLOR_WINDOWFRAME, COLOR_WINDOW, COLOR_WINDOW,
       COLOR_WINDOWFRAME},
  };
  for (const Case& c : cases) {
    // Black, not the canvas's white, so that a light edge colour can't pass for a pixel left
    // undrawn.
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
    RECT rect{10, 10, 30, 20};
    // BF_MIDDLE fills the inside and BF_ADJUST shrinks the rectangle to it; the checks below need
    // both.
    EXPECT_TRUE(DrawEdge(dc, &rect, c.edge, c.flags | BF_MIDDLE | BF_ADJUST)) << c.name;
    // With the rectangle at {10, 10, 30, 20}, the outer ring is column 10 and row 19 here, and the
    // inner ring is row 11 and column 28. Each colour is sampled on one side only.
    EXPECT_EQ(At(10, 15), GetSysColor(c.outerTopLeft)) << c.name;
    EXPECT_EQ(At(20, 11), GetSysColor(c.innerTopLeft)) << c.name;
    EXPECT_EQ(At(28, 15), GetSysColor(c.innerBottomRight)) << c.name;
    EXPECT_EQ(At(20, 19), GetSysColor(c.outerBottomRight)) << c.name;
    EXPECT_EQ(At(20, 15), GetSysColor((c.flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE)) << c.name;
    EXPECT_EQ(At(30, 15), RGB(0, 0, 0)) << c.name;  // nothing beyond the rectangle
    // Two rings take two pixels from each side: 10 + 2 = 12, 30 - 2 = 28 and 20 - 2 = 18.
    const RECT adjusted{12, 12, 28, 18};
    EXPECT_TRUE(EqualRect(&rect, &adjusted)) << c.name;
  }
}

TEST_F(PaintDraw, DrawEdgeDrawsOnlyTheSidesAskedFor) {
  RECT rect{10, 10, 30, 20};
  // A single outer ring on one side, so the adjustment moves only the bottom, by one pixel from 20
  // to 19.
  EXPECT_TRUE(DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_BOTTOM | BF_ADJUST));
  EXPECT_EQ(At(20, 19), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(At(10, 15), kWhite);
  EXPECT_EQ(At(20, 10), kWhite);
  EXPECT_EQ(rect.bottom, 19);
  EXPECT_EQ(rect.top, 10);
}

TEST_F(PaintDraw, DrawFocusRectInvertsEveryOtherPixelAndASecondCallTakesItAway) {
  RECT rect{4, 4, 14, 10};
  EXPECT_TRUE(DrawFocusRect(dc, &rect));
  EXPECT_EQ(At(4, 4), RGB(0, 0, 0));
  EXPECT_EQ(At(5, 4), kWhite);
  EXPECT_EQ(At(6, 4), RGB(0, 0, 0));
  EXPECT_EQ(At(4, 6), RGB(0, 0, 0));
  EXPECT_EQ(At(8, 7), kWhite);  // the inside is left alone
  // The border of a 10 x 6 rectangle has 28 pixels, and inverting alternate ones leaves 14 black.
  EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 0)), 14);
  // Inverting the same pixels again restores them, so the caller must pass the same rectangle to
  // erase the focus mark.
  EXPECT_TRUE(DrawFocusRect(dc, &rect));
  EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, kWhite), kWidth * kHeight);
}

TEST_F(PaintDraw, InvertRectInvertsTheRectangle) {
  RECT rect{1, 1, 4, 3};
  EXPECT_TRUE(InvertRect(dc, &rect));
  // 3 columns by 2 rows, the inside included: 6 pixels turn from white to black.
  EXPECT_EQ(Count(RECT{0, 0, kWidth, kHeight}, RGB(0, 0, 0)), 6);
}

TEST_F(PaintDraw, CheckBoxesShowTheirMarkOnlyWhenChecked) {
  struct Case {
    const char* name;
    UINT state;
    COLORREF inside;  // the box's colour at its inner corner
    // White doubles as the "no mark" value, so the unchecked case holds only while COLOR_WINDOW is
    // white.
    COLORREF mark;    // the ink of the mark, or white for none
  };
  const Case cases[] = {
      {"unchecked", DFCS_BUTTONCHECK, GetSysColor(COLOR_WINDOW), kWhite},
      {"checked", DFCS_BUTTONCHECK | DFCS_CHECKED, GetSysColor(COLOR_WINDOW),
       GetSysColor(COLOR_WINDOWTEXT)},
      {"inactive checked", DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
       GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DSHADOW)},
      {"indeterminate", DFCS_BUTTON3STATE | DFCS_CHECKED, GetSysColor(COLOR_3DFACE),
       GetSysColor(COLOR_3DSHADOW)},
  };
  for (const Case& c : cases) {
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    RECT rect{0, 0, 13, 13};
    EXPECT_TRUE(DrawFrameControl(dc, &rect, DFC_BUTTON, c.state)) << c.name;
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_3DSHADOW)) << c.name;
    EXPECT_EQ(At(12, 12), GetSysColor(COLOR_3DHIGHLIGHT)) << c.name;
    EXPECT_EQ(At(2, 2), c.inside) << c.name;
    // The area skips the two-pixel border, whose shadow colour would otherwise count as a mark;
    // what remains is 9 x 9, the 81 pixels expected when unchecked.
    int marks = Count(RECT{2, 2, 11, 11}, c.mark);
    if (c.mark == kWhite)
      EXPECT_EQ(marks, 81) << c.name;
    else
      EXPECT_GT(marks, 15) << c.name;
  }
}

TEST_F(PaintDraw, RadioButtonsShowTheirDotOnlyWhenChecked) {
  RECT rect{0, 0, 13, 13};
  EXPECT_TRUE(DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONRADIO));
  EXPECT_EQ(At(6, 6), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(At(0, 0), kWhite);  // the corners stay as they were
  EXPECT_EQ(At(6, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(At(6, 12), GetSysColor(COLOR_3DHIGHLIGHT));
  // Drawn over the unchecked button without clearing, so the centre pixel must change from the
  // window colour to the dot's.
  EXPECT_TRUE(DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
  EXPECT_EQ(At(6, 6), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(PaintDraw, CaptionAndScrollButtonsAreRaisedFacesWithAGlyph) {
  const UINT captions[] = {DFCS_CAPTIONCLOSE, DFCS_CAPTIONHELP, DFCS_CAPTIONMIN, DFCS_CAPTIONMAX,
                           DFCS_CAPTIONRESTORE};
  for (UINT kind : captions) {
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    RECT rect{0, 0, 16, 14};
    EXPECT_TRUE(DrawFrameControl(dc, &rect, DFC_CAPTION, kind)) << kind;
    // The outer top-left colour is the highlight, as in the soft raised edge above, not the
    // 3DLIGHT of a plain raised one.
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_3DHIGHLIGHT)) << kind;
    EXPECT_EQ(At(15, 13), GetSysColor(COLOR_3DDKSHADOW)) << kind;
    // Starts two pixels in, so that only the glyph is counted and not the edge.
    EXPECT_GT(Count(RECT{2, 2, 14, 12}, GetSysColor(COLOR_BTNTEXT)), 8) << kind;
  }
  RECT arrow{20, 0, 36, 16};
  EXPECT_TRUE(DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE));
  // An inactive arrow has no button-text pixels at all; its glyph appears in the shadow colour
  // instead.
  EXPECT_EQ(Count(RECT{22, 2, 34, 14}, GetSysColor(COLOR_BTNTEXT)), 0);
  EXPECT_GT(Count(RECT{22, 2, 34, 14}, GetSysColor(COLOR_3DSHADOW)), 8);
  // An unknown control type is refused.
  EXPECT_FALSE(DrawFrameControl(dc, &arrow, 77, 0));
}

// The size grip's diagonal lines fill its whole 11 x 11 corner, down to the bottom row.
TEST_F(PaintDraw, TheSizeGripDrawsItsLinesInTheBottomRightCorner) {
  RECT rect{0, 0, 30, 30};
  EXPECT_TRUE(DrawFrameControl(dc, &rect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP));
  COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
  // The corner spans columns and rows 19 to 29 (30 - 11 = 19), so the columns to its left must
  // hold no shadow.
  EXPECT_EQ(Count(RECT{0, 0, 19, 30}, shadow), 0);
  // This pixel and the next are the two ends of one diagonal, where x + y is 48, reaching the
  // right column and the bottom row.
  EXPECT_EQ(At(29, 19), shadow);
  EXPECT_EQ(At(19, 29), shadow);
  EXPECT_EQ(Count(RECT{19, 29, 30, 30}, shadow), 5);
}

}  // namespace
