// The paper and page preview window classes: the layout of the sheet, its N-up cells, the
// dimension texts, the static control's generic sheet, clicks; the page's size and clip, the F's
// points in every turn and mirror, its scale, its colours and the mirrored sheet.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/user.h>

#include "uiengine/classes/class-paper-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr int kPaperId = 92;

// The identifiers and codes that ParentProc receives, in order of arrival. It is outside the
// fixture because a window procedure cannot reach fixture members, so SetUp has to clear it.
std::vector<WPARAM> commands;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    commands.push_back(wParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A state filled by hand, so the layout can be computed without a window. The style bits switch
// features off: with PAPS_NODIMENSIONS the dimensions are hidden, and so on. Fields not set here,
// such as the margins, stay zero.
PaperState DefaultState(LONG style) {
  PaperState state{};
  state.style = style;
  state.landscape = 1;
  state.showDimensions = !(style & PAPS_NODIMENSIONS);
  state.clickable = !(style & PAPS_STATIC);
  state.showPrintable = 1;
  state.showGrid = !(style & PAPS_NOGRID);
  state.nUpCode = 1;
  state.unitMode = 2;
  state.dimensionUnit = 300;
  state.referenceWidth = 2600;
  state.referenceHeight = 4250;
  state.paperWidth = 2580;
  state.paperHeight = 4150;
  state.printableWidth = 2436;
  state.printableHeight = 4050;
  return state;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Written in the form of the tables below, so a failing rectangle can be compared with its row
// directly.
std::string Describe(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
}

// Worked by hand from the scaling rules: the reference units, the scale by the narrower side,
// the paper centred (10 left and 8 down with dimensions), the printable area inset.
TEST(PaperLayoutTest, ClientAndReferenceSizesGivePaperAndPrintableRectangles) {
  // In the first row 12/340 of 4150 x 2580 gives 146 x 91. Centred in 160 x 200 that starts at {7,
  // 54}, and the shift for the dimensions makes it {-3, 62}. The printable area is inset by a
  // tenth of each side, with one pixel more at the right and bottom: 14 and 9 give {11, 71}, 15
  // and 10 give {128, 143}. Edge to edge the inset is 1 pixel at the left and top and 2 at the
  // right and bottom.
  struct Case {
    const char* name;
    LONG style;
    bool edgeToEdge;
    LONG width, height;
    RECT paper, printable;
    bool turned;
  } cases[] = {
      // 160 x 200: scaled by the height (12 of 340 units); N-up code 1 on landscape turns it.
      {"dimensions and cells", 0, false, 160, 200, {-3, 62, 143, 153}, {11, 71, 128, 143}, true},
      {"neither",
       PAPS_NODIMENSIONS | PAPS_NOGRID,
       false,
       320,
       200,
       {114, 27, 205, 173},
       {123, 41, 195, 158},
       false},
      // 100 x 400: scaled by the width (6 of 237 units).
      {"narrow",
       PAPS_NODIMENSIONS | PAPS_NOGRID,
       false,
       100,
       400,
       {17, 147, 82, 252},
       {23, 157, 75, 241},
       false},
      {"narrow, edge to edge",
       PAPS_NODIMENSIONS | PAPS_NOGRID,
       true,
       100,
       400,
       {17, 147, 82, 252},
       {18, 148, 80, 250},
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Built anew for each row, so the edgeToEdge of one row cannot reach the next.
    PaperState state = DefaultState(test.style);
    state.edgeToEdge = test.edgeToEdge;
    PaperLayout layout = ComputePaperLayout(&state, test.width, test.height);
    EXPECT_TRUE(SameRect(layout.paper, test.paper)) << Describe(layout.paper);
    EXPECT_TRUE(SameRect(layout.printable, test.printable)) << Describe(layout.printable);
    EXPECT_EQ(layout.turned, test.turned);
  }
}

TEST(PaperLayoutTest, NUpCodesInPortraitAndLandscape) {
  // A cell is the sheet, after any turn, divided by the counts, with the fraction dropped.
  // Portrait code 4 turns 2580 x 4150 to 4150 x 2580, and 4 columns by 2 rows give 1037 x 1290. A
  // count of 0 leaves that side undivided, so code 7 yields the whole sheet.
  struct Case {
    LONG_PTR code;
    bool landscape;
    LONG columns, rows, cellWidth, cellHeight;
    bool turned;
  } cases[] = {
      // A portrait sheet of 2580 x 4150.
      {1, false, 2, 0, 2075, 2580, true},
      {2, false, 2, 2, 1290, 2075, false},
      {3, false, 2, 3, 1290, 1383, false},
      {4, false, 4, 2, 1037, 1290, true},
      {5, false, 3, 3, 860, 1383, false},
      {6, false, 4, 4, 645, 1037, false},
      {-1, false, 3, 1, 1383, 2580, true},  // the custom grid {3, 1}
      {7, false, 0, 0, 2580, 4150, false},
      // A landscape sheet of 4150 x 2580.
      {1, true, 0, 2, 2580, 2075, true},
      {2, true, 2, 2, 2075, 1290, false},
      {4, true, 2, 4, 1290, 1037, true},
      {7, true, 0, 0, 4150, 2580, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message()
                 << "code " << test.code << (test.landscape ? " landscape" : ""));
    // Set again for each row because the function takes both by address and may change them when
    // it turns the sheet.
    LONG width = test.landscape ? 4150 : 2580, height = test.landscape ? 2580 : 4150;
    PaperCells cells{};
    // The 3 and 1 are the custom grid. They are passed with each code, but only the row with code
    // -1 expects them to decide the cells.
    EXPECT_EQ(ComputePaperCells(test.code, 3, 1, test.landscape, &width, &height, &cells),
              test.turned);
    EXPECT_EQ(cells.columns, test.columns);
    EXPECT_EQ(cells.rows, test.rows);
    EXPECT_EQ(cells.cellWidth, test.cellWidth);
    EXPECT_EQ(cells.cellHeight, test.cellHeight);
  }
}

TEST(PaperLayoutTest, DimensionTexts) {
  // Lengths are in units per inch. 2480 of 300 is 209.97 mm: tenths are cut, not rounded, giving
  // 209.9, while edge to edge gives the whole number 210. In inches, trailing zeros go with their
  // separator: 2550 gives 8.5 and 2400 gives 8.
  struct Case {
    LONG length, unit;
    bool metric, edgeToEdge;
    const char16_t* separator;
    const char16_t* text;
  } cases[] = {
      {2480, 300, true, true, u".", u"210 mm"},    {2480, 300, true, false, u".", u"209.9 mm"},
      {2480, 300, true, false, u",", u"209,9 mm"}, {2550, 300, false, false, u".", u"8.5\""},
      {2481, 300, false, false, u".", u"8.27\""},  {2400, 300, false, false, u".", u"8\""},
      {2480, 0, true, false, u".", u"209.9 mm"},  // a unit of 0 is taken as 300
  };
  for (const Case& test : cases) {
    WCHAR text[32];
    FormatPaperDimension(test.length, test.unit, test.metric, test.edgeToEdge, test.separator, text,
                         32);
    EXPECT_EQ(std::u16string(text), test.text);
  }
}

class PaperWindowTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    commands.clear();
    // A popup without a frame has a client area as large as the window, so a child of up to 240
    // pixels in height fits whole into the 260.
    OpenParent({u"Paper", WS_POPUP | WS_VISIBLE, 300, 260, -1, &ParentProc});
  }
  // The suffix picks the paper or the page preview class. The default size is that of the first
  // layout case, and the window sits at the parent's origin.
  HWND Make(LPCWSTR suffix, LONG style, int width = 160, int height = 200) {
    std::u16string name = std::u16string(uiCoreProcess.classPrefix) + suffix;
    HWND window = CreateWindowExW(0, name.c_str(), u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width,
                                  height, parent_, reinterpret_cast<HMENU>(kPaperId), nullptr,
                                  nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  }
  // A changed window is normally painted only when WM_PAINT arrives, and these tests do not wait
  // for that. UpdateWindow paints what is pending first, so the pixel shows the latest state.
  static COLORREF PixelAt(HWND window, int x, int y) {
    UpdateWindow(window);
    HDC dc = GetDC(window);
    COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
  }
};

TEST_F(PaperWindowTest, AStaticControlIgnoresSizesAndDrawsTheGenericSheetTurnedForLandscape) {
  HWND paper = Make(kPaperSuffix, PAPS_STATIC);
  // Points at the control's live state, so the fields read below change as the messages are
  // handled.
  auto* state = reinterpret_cast<PaperState*>(GetWindowLongPtrW(paper, 0));
  PaperSizeDesc size{1000, 1000, 900, 900, 50, 50, 0, 2};
  // The message is answered with 0 as handled, yet the 1000 x 1000 sheet is not taken over: the
  // width stays 2580.
  EXPECT_EQ(SendMessageW(paper, PAPM_SETSIZE, 0, reinterpret_cast<LPARAM>(&size)), 0);
  EXPECT_EQ(state->paperWidth, 2580);
  PaperLayoutDesc layout{};
  layout.landscape = 1;
  layout.referenceWidth = 9999;
  // Only the orientation is taken from the layout. The generic 2580 x 4150 sheet comes out with
  // its sides exchanged, and the reference width becomes the control's own 2380, not the 9999
  // sent.
  EXPECT_EQ(SendMessageW(paper, PAPM_SETLAYOUT, 1, reinterpret_cast<LPARAM>(&layout)), 0);
  EXPECT_EQ(state->paperWidth, 4150);
  EXPECT_EQ(state->paperHeight, 2580);
  EXPECT_EQ(state->printableWidth, 4050);
  EXPECT_EQ(state->leftMargin, 75);
  EXPECT_EQ(state->referenceWidth, 2380);
  EXPECT_EQ(state->referenceHeight, 3650);
  // A null description is refused with 1, and so is a private message the class does not know.
  EXPECT_EQ(SendMessageW(paper, PAPM_SETSIZE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(paper, PAPM_SETLAYOUT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(paper, WM_USER + 7, 0, 0), 1);
  // It does not take clicks.
  SendMessageW(paper, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 100));
  EXPECT_TRUE(commands.empty());
}

TEST_F(PaperWindowTest, AClickOnThePaperAsksForTheNextSizeAndWithCtrlTheNextOrientation) {
  HWND paper = Make(kPaperSuffix, PAPS_NOFOCUS);
  auto pump = [] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  };
  // Input goes through the platform's queue rather than by SendMessageW, so it must be pumped.
  // Pumping inside each click makes the window handle it before the test changes the Ctrl key.
  auto click = [&](POINT at) {
    platform::user::MoveMouse(at);
    platform::user::MouseButtonDown(VK_LBUTTON);
    platform::user::MouseButtonUp(VK_LBUTTON);
    pump();
  };
  click(POINT{80, 100});
  // The Ctrl key as it is when the click arrives.
  platform::user::KeyDown(VK_CONTROL);
  click(POINT{80, 100});
  platform::user::KeyUp(VK_CONTROL);
  click(POINT{1, 1});  // off the paper: nothing
  // Comparing the whole vector checks the order and also that the third click, off the paper,
  // added nothing.
  EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(kPaperId, PAPN_NEXTSIZE),
                                           MAKEWPARAM(kPaperId, PAPN_NEXTORIENTATION)}));
  EXPECT_NE(GetFocus(), paper);
}

TEST_F(PaperWindowTest, ArrowHeadsGoWhenThePrintableExtentIsElevenPixelsOrLess) {
  // A tall reference keeps the sheet small: at a height of 200 its printable extent is 10
  // pixels, at 240 it is 15.
  for (int height : {200, 240}) {
    HWND paper = Make(kPaperSuffix, PAPS_NOGRID, 160, height);
    PaperLayoutDesc layout{};
    layout.unitMode = 1;
    layout.dimensionUnit = 300;
    layout.referenceWidth = 2600;
    layout.referenceHeight = 40000;
    SendMessageW(paper, PAPM_SETLAYOUT, 1, reinterpret_cast<LPARAM>(&layout));
    auto* state = reinterpret_cast<PaperState*>(GetWindowLongPtrW(paper, 0));
    // Computed from the control's live state with the function the layout tests cover, so the
    // sample point follows the sheet at both heights.
    PaperLayout placed = ComputePaperLayout(state, 160, height);
    LONG x = placed.paper.right + 4;
    LONG extent = placed.printable.bottom - placed.printable.top;
    // The point is one pixel left of the column 4 pixels beside the sheet, and 3 below the
    // printable top. It is black only when the arrow has a head: expected at an extent of 15, not
    // at 10.
    bool head = PixelAt(paper, x - 1, placed.printable.top + 3) == RGB(0, 0, 0);
    EXPECT_EQ(head, extent > 11) << "extent " << extent;
    // Both controls use the same place and id, so the first has to go before the second is made.
    DestroyWindow(paper);
  }
}

TEST(PageGlyphTest, PageSizesInPortraitAndLandscape) {
  // The page is 75 x 93 pixels and centred with the fraction dropped: (100 - 75) / 2 is 12 and
  // (100 - 93) / 2 is 3. Landscape exchanges the two lengths.
  RECT portrait = ComputePageRect(100, 100, false);
  EXPECT_EQ(portrait.right - portrait.left, 75);
  EXPECT_EQ(portrait.bottom - portrait.top, 93);
  EXPECT_EQ(portrait.left, 12);
  EXPECT_EQ(portrait.top, 3);
  RECT landscape = ComputePageRect(100, 100, true);
  EXPECT_EQ(landscape.right - landscape.left, 93);
  EXPECT_EQ(landscape.bottom - landscape.top, 75);
}

// The portrait page of a 100 x 100 client: box {12, 3, 87, 96} upright, {3, 12, 96, 87} turned.
TEST(PageGlyphTest, TheTenPointsOfEveryTurnAndMirror) {
  // Points 0 and 1 are the F's top edge and point 9 is the foot of its stem, an order kept through
  // turns and mirrors. The rows check one another: in this box, opposite edges add up to 99.
  // Mirroring rotation 0 turns x into 99 - x, so 33 becomes 66; mirroring rotation 1 does the same
  // to y. Rotation 2 applies both to rotation 0: {22, 8} becomes {77, 91}.
  struct Case {
    LONG rotation;
    bool mirror;
    std::vector<POINT> points;
  } cases[] = {
      {0,
       false,
       {{22, 8},
        {77, 8},
        {77, 24},
        {33, 24},
        {33, 40},
        {49, 40},
        {49, 59},
        {33, 59},
        {33, 91},
        {22, 91}}},
      {0,
       true,
       {{77, 8},
        {22, 8},
        {22, 24},
        {66, 24},
        {66, 40},
        {50, 40},
        {50, 59},
        {66, 59},
        {66, 91},
        {77, 91}}},
      {1,
       false,
       {{18, 87},
        {18, 12},
        {30, 12},
        {30, 72},
        {42, 72},
        {42, 50},
        {57, 50},
        {57, 72},
        {81, 72},
        {81, 87}}},
      {1,
       true,
       {{18, 12},
        {18, 87},
        {30, 87},
        {30, 27},
        {42, 27},
        {42, 49},
        {57, 49},
        {57, 27},
        {81, 27},
        {81, 12}}},
      {2,
       false,
       {{77, 91},
        {22, 91},
        {22, 75},
        {66, 75},
        {66, 59},
        {50, 59},
        {50, 40},
        {66, 40},
        {66, 8},
        {77, 8}}},
      {2,
       true,
       {{22, 91},
        {77, 91},
        {77, 75},
        {33, 75},
        {33, 59},
        {49, 59},
        {49, 40},
        {33, 40},
        {33, 8},
        {22, 8}}},
      {3,
       false,
       {{81, 12},
        {81, 87},
        {69, 87},
        {69, 27},
        {57, 27},
        {57, 49},
        {42, 49},
        {42, 27},
        {18, 27},
        {18, 12}}},
      {3,
       true,
       {{81, 87},
        {81, 12},
        {69, 12},
        {69, 72},
        {57, 72},
        {57, 50},
        {42, 50},
        {42, 72},
        {18, 72},
        {18, 87}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rotation " << test.rotation << (test.mirror ? " mirrored" : ""));
    PagePreviewDesc preview{0, test.mirror, 0, 0, 100, test.rotation};
    // Odd rotations lay the page on its side, so they need the turned box.
    RECT box = test.rotation % 2 ? RECT{3, 12, 96, 87} : RECT{12, 3, 87, 96};
    POINT points[10];
    // The array is not initialised, so the comparison must not go on if no glyph was computed.
    ASSERT_TRUE(ComputePageGlyph(preview, test.mirror, box, points));
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(points[i].x, test.points[i].x) << "point " << i;
      EXPECT_EQ(points[i].y, test.points[i].y) << "point " << i;
    }
  }
  // The turns run from 0 to 3. For 4 the function returns false, and the points are not looked at.
  PagePreviewDesc other{0, 0, 0, 0, 100, 4};
  POINT points[10];
  EXPECT_FALSE(ComputePageGlyph(other, false, RECT{12, 3, 87, 96}, points));
}

TEST(PageGlyphTest, ScaleFiftyHalvesTheFAboutTheCentreOfItsBox) {
  PagePreviewDesc preview{0, 0, 0, 0, 50, 0};
  POINT points[10];
  ASSERT_TRUE(ComputePageGlyph(preview, false, RECT{12, 3, 87, 96}, points));
  // The inset box {22, 8, 77, 91} becomes 28 x 42 about its centre.
  EXPECT_EQ(points[0].x, 35);
  EXPECT_EQ(points[0].y, 28);
  // The full box is 55 x 83, and half of that is rounded up to 28 x 42. Left 35 and right 63 are
  // 28 apart; top 28 and bottom 70 are 42 apart.
  EXPECT_EQ(points[1].x, 63);
  EXPECT_EQ(points[9].y, 70);
}

TEST_F(PaperWindowTest, APreviewDrawsAGreyPageWithAWhiteFForNegativePrintingInsideItsClip) {
  HWND page = Make(kPagePreviewSuffix, 0, 100, 100);
  struct Case {
    LONG negative, edgeToEdge;
    COLORREF pageColour, glyphColour;
  } cases[] = {
      {0, 0, RGB(255, 255, 255), RGB(128, 128, 128)},
      {1, 0, RGB(128, 128, 128), RGB(255, 255, 255)},
  };
  for (const Case& test : cases) {
    // Both rows go to the same window, so the second also shows that a new preview repaints what
    // the first one drew.
    PagePreviewDesc preview{0, 0, test.negative, test.edgeToEdge, 100, 0};
    EXPECT_EQ(SendMessageW(page, PAGM_SETPREVIEW, 1, reinterpret_cast<LPARAM>(&preview)), 0);
    // The page spans 12 to 87 across and the F ends at 77, so column 85 is bare page. Column 25
    // lies within the stem, which runs from 22 to 33.
    EXPECT_EQ(PixelAt(page, 85, 50), test.pageColour);   // the page beside the F
    EXPECT_EQ(PixelAt(page, 25, 50), test.glyphColour);  // the stem
  }
  EXPECT_EQ(SendMessageW(page, PAGM_SETPREVIEW, 1, 0), 1);
  EXPECT_EQ(SendMessageW(page, WM_USER + 3, 0, 0), 1);
}

TEST_F(PaperWindowTest, ThreePixelsOfThePageStayClearUnlessEdgeToEdge) {
  HWND page = Make(kPagePreviewSuffix, 0, 100, 100);
  // At scale 200 the F covers the page; its top left corner shows where the clip lies.
  for (LONG edge : {0, 1}) {
    // Doubled about the centre, the stem runs from about -5 to 16 across and past the page at top
    // and bottom, so it covers both sample points. Only the clip can keep one of them from being
    // grey.
    PagePreviewDesc preview{0, 0, 0, edge, 200, 0};
    SendMessageW(page, PAGM_SETPREVIEW, 1, reinterpret_cast<LPARAM>(&preview));
    COLORREF grey = RGB(128, 128, 128);
    EXPECT_EQ(PixelAt(page, 14, 5) == grey, edge == 1);  // 2 pixels in from {12, 3}
    EXPECT_EQ(PixelAt(page, 15, 6), grey);               // 3 pixels in
  }
}

}  // namespace
