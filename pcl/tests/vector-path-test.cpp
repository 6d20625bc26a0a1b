// Paths and fills as HP-GL/2: the path encoding, strokes, fills and both together, the fill
// types and patterns, the clip loop, the rectangle fill, and what is declined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "pcl/drawing-private.h"
#include "pcl/testing/hpgl-decoder.h"
#include "pcl/tests/drawing-fixture.h"
#include "pcl/vector-private.h"

using namespace drawing_tests;
using hpgl_tests::EncodePE;
using platform::engine::ClipObject;
using platform::engine::LineAttributes;
using platform::engine::LineDescription;
using platform::engine::PathObject;
using platform::engine::TransformObject;

namespace {

// Both bytes hold GDI's R2_COPYPEN (13), for foreground and background alike. The tests expect it
// to reach the printer as MC1,240, and 240 is 0xF0, the operation that copies the pattern.
constexpr MIX kCopyPen = 0x0D0D;
constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;
const RECTL kPage = {0, 0, 4000, 4000};

// A device in HP-GL/2 with a device surface the slot calls take it from.
class VectorSurface {
 public:
  // The device starts in HP-GL/2, so the expected strings hold no escape that switches language,
  // and a test that decodes the output has to put that escape in front itself. The surface keeps a
  // raw pointer to the device held beside it: a copy of this object would still point at the first
  // one's device.
  VectorSurface() {
    device_->pdev.languageMode = LANG_HPGL2;
    surface_.dhpdev = reinterpret_cast<DHPDEV>(device_.get());
    surface_.iType = STYPE_DEVICE;
  }
  PclPdev* device() { return device_.get(); }
  SURFOBJ* surface() { return &surface_; }
  // Hands over what was sent since the previous call and starts afresh, so a test can check one
  // call's output at a time.
  std::string Take() { return device_.Take(); }

 private:
  DrawingDevice device_;
  SURFOBJ surface_{};
};

BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ brush{};
  brush.iSolidColor = colour;
  return brush;
}

// A path of figures, each a list of whole-pixel points: the first a move, the rest lines, the
// figure closed when asked.
struct Figure {
  std::vector<POINTL> points;
  bool closed = true;
};
// Builds points and types in step, one type byte for each point. Whole pixels become 28.4 fixed
// point by the shift, so 10 turns into 160. The close flag goes on a figure's last point and adds
// no point of its own: the triangle has three points, and its third side exists as a flag alone.
std::unique_ptr<PathObject> MakePath(const std::vector<Figure>& figures) {
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  for (const Figure& figure : figures) {
    for (size_t i = 0; i < figure.points.size(); ++i) {
      points.push_back({figure.points[i].x << 4, figure.points[i].y << 4});
      BYTE type = i == 0 ? PT_MOVETO : PT_LINETO;
      if (figure.closed && i + 1 == figure.points.size()) type |= PT_CLOSEFIGURE;
      types.push_back(type);
    }
  }
  return std::make_unique<PathObject>(points, types);
}

const Figure kTriangle = {{{10, 10}, {20, 10}, {10, 20}}};

// A cosmetic width is a whole number of device pixels and goes in through the integer member. A
// geometric width is a float in world units, set through the other member with the geometric flag
// that tells the reader which one holds. Mixing them up would read a float's bits as an integer.
std::unique_ptr<LineAttributes> Cosmetic(LONG width) {
  LineDescription description;
  description.width.l = width;
  return std::make_unique<LineAttributes>(description);
}
std::unique_ptr<LineAttributes> Geometric(FLOATL width) {
  LineDescription description;
  description.flags = LA_GEOMETRIC;
  description.width.e = width;
  return std::make_unique<LineAttributes>(description);
}

// A pen-up move inside PE: "=" makes the next coordinate pair absolute and "<" lifts the pen for
// it. Pairs that follow in PE without these marks are offsets from the point before, drawn with
// the pen down.
std::string MoveTo(int x, int y) { return "PE=<" + EncodePE(x, y) + ";"; }

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(StrokePath, ATriangleIsDrawnWithPenDownLinesAndClosedBack) {
  VectorSurface target;
  auto path = MakePath({kTriangle});
  auto line = Cosmetic(1);
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(pdlStrokePath(target.surface(), path->Get(), nullptr, nullptr, &black, nullptr,
                            line->Get(), kCopyPen));
  // The fixture has 600 pixels to the inch, so one pixel is 25.4 / 600 = 0.0423 mm, which PW
  // carries as 0.043. The closing side is a PE of its own, (0,-10) from (10,20) back to (10,10),
  // because a stroke has no polygon buffer to close the figure for it.
  EXPECT_EQ(target.Take(), "MC1,240PW0.043LTSV0PP1IW" + MoveTo(10, 10) + "PE" + EncodePE(10, 0) +
                               EncodePE(-10, 10) + ";PE" + EncodePE(0, -10) + ";PU");
  // The stroke leaves the merge control unsettled and the pen position at -1, meaning unknown. The
  // next drawing must therefore settle its own merge code and place the pen with an absolute move
  // instead of trusting where this path ended.
  EXPECT_FALSE(target.device()->hpgl.mergeControlDone);
  EXPECT_EQ(target.device()->hpgl.penPosition.x, -1);
}

TEST(FillPath, PolygonsGoThroughThePolygonBuffer) {
  struct Case {
    const char* name;
    std::vector<Figure> figures;
    FLONG options;
    std::string path;  // between the fill type and "IW"
    std::string fill;
  };
  const std::string triangle = MoveTo(10, 10) + "PMPE" + EncodePE(10, 0) + EncodePE(-10, 10) +
                               ";PM2";
  // No closing side appears in the fills, since PM1 and PM2 close the sub-polygon themselves. In
  // the repeated-point case the offsets are (0,0), (5,0) and (0,0): the zero offset in the middle
  // is dropped, but the last one of the record is sent even though it moves nothing. FP alone
  // fills even-odd, FP1 with non-zero winding.
  const Case cases[] = {
      {"a triangle, even-odd", {kTriangle}, FP_ALTERNATEMODE, triangle, "FP"},
      {"a triangle, non-zero winding", {kTriangle}, FP_WINDINGMODE, triangle, "FP1"},
      {"a second sub-path closes the first sub-polygon",
       {{{{0, 0}, {10, 0}, {10, 10}}}, {{{20, 20}, {30, 20}, {30, 30}}}},
       FP_ALTERNATEMODE,
       MoveTo(0, 0) + "PMPE" + EncodePE(10, 0) + EncodePE(0, 10) + ";PM1" + MoveTo(20, 20) + "PE" +
           EncodePE(10, 0) + EncodePE(0, 10) + ";PM2",
       "FP"},
      {"a point repeated keeps only the record's last offset",
       {{{{0, 0}, {0, 0}, {5, 0}, {5, 0}}}},
       FP_ALTERNATEMODE,
       MoveTo(0, 0) + "PMPE" + EncodePE(5, 0) + EncodePE(0, 0) + ";PM2",
       "FP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorSurface target;
    auto path = MakePath(c.figures);
    BRUSHOBJ black = Solid(kBlack);
    ASSERT_TRUE(
        pdlFillPath(target.surface(), path->Get(), nullptr, &black, nullptr, kCopyPen, c.options));
    // The window and the fill come after PM2 because the polygon is stored first and painted
    // later, so the window in force at FP is the one that clips.
    EXPECT_EQ(target.Take(), "MC1,240FT1PP1" + c.path + "IW" + c.fill);
  }
}

TEST(FillPath, TheDecodedFillCoversThePathsPixels) {
  VectorSurface target;
  auto path = MakePath({{{{10, 10}, {30, 10}, {30, 20}, {10, 20}}}});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(pdlFillPath(target.surface(), path->Get(), nullptr, &black, nullptr, kCopyPen,
                          FP_ALTERNATEMODE));
  hpgl_tests::HpglPage page(40, 40);
  // The decoder begins outside HP-GL/2, so it needs the entering escape that the fixture's preset
  // language mode kept out of the output.
  ASSERT_TRUE(page.Decode("\x1b%0B" + target.Take())) << page.error();
  // The rectangle covers x 10 to 29 and y 10 to 19, which is 20 x 10 = 200 pixels. The right and
  // bottom edges stay unmarked, as GDI fills require; this is what grid-centred pixel placement
  // (PP1) gives.
  EXPECT_EQ(page.MarkedCount(), 200);
  EXPECT_TRUE(page.Marked(10, 10));
  EXPECT_TRUE(page.Marked(29, 19));
  EXPECT_FALSE(page.Marked(30, 19));
}

TEST(StrokePath, ACurveIsSentAsAbsoluteBezierAfterOnePenDown) {
  VectorSurface target;
  std::vector<POINTFIX> points = {{0, 0}, {10 << 4, 0}, {20 << 4, 10 << 4}, {20 << 4, 20 << 4}};
  // Built directly because MakePath knows lines and no curves. The three Bezier points are two
  // control points and the end point, and the curve starts from the move at (0,0).
  PathObject path(points, {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO});
  auto line = Cosmetic(1);
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(pdlStrokePath(target.surface(), path.Get(), nullptr, nullptr, &black, nullptr,
                            line->Get(), kCopyPen));
  // BZ reads its coordinates in the current plotting mode, so they go out as plain absolute
  // numbers: the end point is 20,20 and not an offset from the control point before it.
  EXPECT_EQ(target.Take(), "MC1,240PW0.043LTSV0PP1IW" + MoveTo(0, 0) + "PDBZ10,0,20,10,20,20PU");
}

TEST(PathWriter, CurvePointsNotInThreesEndThePathAndFail) {
  struct Case {
    const char* name;
    BOOL stroke;
    std::string end;
  };
  const Case cases[] = {{"fill", FALSE, "PM2"}, {"stroke", TRUE, "PU"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorSurface target;
    POINTFIX start = {0, 0};
    // Four points are one curve and one point over. The whole record is refused before any of it
    // is sent, so the expected output has no BZ, not even for the three points that would have
    // formed a curve.
    POINTFIX curve[4] = {{16, 0}, {32, 16}, {48, 32}, {64, 64}};
    PathWriter writer(target.device(), c.stroke, nullptr);
    EXPECT_TRUE(writer.Record({PD_BEGINSUBPATH, 1, &start}));
    EngSetLastError(0);
    EXPECT_FALSE(writer.Record({PD_BEZIERS | PD_ENDSUBPATH, 4, curve}));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    writer.End();  // the path is already ended
    // The failing record itself must end the path, or the printer would stay in polygon mode
    // (fill) or keep the pen down (stroke). The terminator appears once although End is called
    // afterwards, so ending twice has to be harmless.
    EXPECT_EQ(target.Take(), MoveTo(0, 0) + (c.stroke ? "" : "PM") + c.end);
    EXPECT_EQ(target.device()->hpgl.penPosition.x, -1);
    EXPECT_EQ(target.device()->hpgl.penPosition.y, -1);
  }
}

TEST(FillPath, AnEmptyPathFillsAnEmptyPolygon) {
  VectorSurface target;
  PathObject path({}, {});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(pdlFillPath(target.surface(), path.Get(), nullptr, &black, nullptr, kCopyPen,
                          FP_ALTERNATEMODE));
  // With no points there is no pen move, but the polygon buffer is still opened and closed. That
  // empties it, so the FP that follows cannot paint a polygon left from an earlier fill.
  EXPECT_EQ(target.Take(), "MC1,240FT1PP1PMPM2IWFP");
}

// A printer pen is round and has one width, so a transform that would make it an ellipse is
// declined. The sheared case is the subtle one: it takes (1,1) to (2,2), so the diagonal alone
// looks unharmed, yet (1,0) becomes (3,1) and (0,1) becomes (-1,1), lengths of about 3.16 and
// 1.41. Translation plays no part, as the (5,7) offset shows.
TEST(StrokePath, GeometricPensNeedATransformThatKeepsThemRound) {
  struct Case {
    const char* name;
    XFORML transform;
    bool drawn;
  };
  const Case cases[] = {
      {"twice as wide as high", {2, 0, 0, 1, 0, 0}, false},
      {"twice as high as wide", {1, 0, 0, 2, 0, 0}, false},
      {"scaled alike", {2, 0, 0, 2, 5, 7}, true},
      {"turned a quarter", {0, 1, -1, 0, 0, 0}, true},
      {"sheared so that the diagonal keeps its slope", {3, 1, -1, 1, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorSurface target;
    TransformObject transform(c.transform);
    auto path = MakePath({kTriangle});
    auto line = Geometric(1.0f);
    BRUSHOBJ black = Solid(kBlack);
    EngSetLastError(0);
    EXPECT_EQ(pdlStrokePath(target.surface(), path->Get(), nullptr, transform.Get(), &black,
                            nullptr, line->Get(), kCopyPen),
              c.drawn ? TRUE : FALSE);
    // Declining is not an error: FALSE with the last error untouched and nothing sent lets the
    // engine take over the drawing. Output sent before the refusal would be printed in addition to
    // the engine's version.
    EXPECT_EQ(EngGetLastError(), 0u);
    if (!c.drawn) {
      EXPECT_EQ(target.Take(), "");
    }
  }
}

TEST(SlotCalls, RasterModeAndInvalidDevicesFailWith87) {
  auto path = MakePath({kTriangle});
  auto line = Cosmetic(1);
  BRUSHOBJ black = Solid(kBlack);
  ClipObject clip(kPage, {{0, 0, 10, 10}, {20, 0, 30, 10}});
  // One round passes a proper surface whose device is in raster mode, the other an empty SURFOBJ
  // with neither a device pointer nor a device type. All four calls must refuse both and send
  // nothing.
  for (bool raster : {true, false}) {
    SCOPED_TRACE(raster ? "raster mode" : "no device");
    VectorSurface target;
    target.device()->rasterMode = raster;
    SURFOBJ none{};
    SURFOBJ* surface = raster ? target.surface() : &none;
    const BOOL results[] = {
        pdlStrokePath(surface, path->Get(), nullptr, nullptr, &black, nullptr, line->Get(),
                      kCopyPen),
        pdlFillPath(surface, path->Get(), nullptr, &black, nullptr, kCopyPen, FP_ALTERNATEMODE),
        pdlStrokeAndFillPath(surface, path->Get(), nullptr, nullptr, &black, line->Get(), &black,
                             nullptr, kCopyPen, FP_ALTERNATEMODE),
        pdlPaint(surface, clip.Get(), &black, nullptr, kCopyPen),
    };
    for (BOOL result : results) EXPECT_FALSE(result);
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(target.Take(), "");
  }
}

TEST(ClipLoop, EachVisibleClipAreaGetsItsInputWindow) {
  auto line = Cosmetic(1);
  BRUSHOBJ black = Solid(kBlack);
  const std::string path = MoveTo(10, 10) + "PE" + EncodePE(10, 0) + EncodePE(-10, 10) + ";PE" +
                           EncodePE(0, -10) + ";PU";
  struct Case {
    const char* name;
    std::vector<RECTL> rectangles;
    std::string clipped;  // after "PP1"
  };
  // Pen settings go out once, before the loop; what repeats is the window and the path. The
  // triangle spans x 10 to 20, so a split at x = 15 cuts through it and both halves need it. The
  // stacked rectangles share left and right edges and join into 0,0,100,30. When no rectangle
  // meets the path the call still succeeds, with the settings sent and no path.
  const Case cases[] = {
      {"one rectangle: its bounds", {{0, 0, 15, 15}}, "IW0,0,15,15" + path},
      {"a rectangle the path misses: nothing", {{100, 100, 200, 200}}, ""},
      {"three stacked rectangles of one width: one window, one path",
       {{0, 0, 100, 10}, {0, 10, 100, 20}, {0, 20, 100, 30}},
       "IW0,0,100,30" + path},
      {"two rectangles side by side: the path twice",
       {{0, 0, 15, 30}, {15, 0, 40, 30}},
       "IW0,0,15,30" + path + "IW15,0,40,30" + path},
      {"rectangles the path misses are left out",
       {{0, 0, 15, 30}, {15, 0, 40, 30}, {500, 0, 600, 30}},
       "IW0,0,15,30" + path + "IW15,0,40,30" + path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorSurface target;
    ClipObject clip(kPage, c.rectangles);
    auto figure = MakePath({kTriangle});
    ASSERT_TRUE(pdlStrokePath(target.surface(), figure->Get(), clip.Get(), nullptr, &black, nullptr,
                              line->Get(), kCopyPen));
    EXPECT_EQ(target.Take(), "MC1,240PW0.043LTSV0PP1" + c.clipped);
  }
}

TEST(ClipLoop, ComplexClipsAreDeclinedByFillsAndWidePens) {
  ClipObject clip(kPage, {{0, 0, 15, 30}, {15, 0, 40, 30}});
  auto path = MakePath({kTriangle});
  BRUSHOBJ black = Solid(kBlack);
  struct Case {
    const char* name;
    bool drawn;
    // The lambdas capture nothing, so they convert to plain function pointers, and one table can
    // drive slot calls whose own signatures differ.
    BOOL (*call)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*);
  };
  const Case cases[] = {
      {"a fill", false,
       [](SURFOBJ* s, PATHOBJ* p, CLIPOBJ* c, BRUSHOBJ* b) {
         return pdlFillPath(s, p, c, b, nullptr, kCopyPen, FP_ALTERNATEMODE);
       }},
      {"a stroke and fill", false,
       [](SURFOBJ* s, PATHOBJ* p, CLIPOBJ* c, BRUSHOBJ* b) {
         auto line = Cosmetic(1);
         return pdlStrokeAndFillPath(s, p, c, nullptr, b, line->Get(), b, nullptr, kCopyPen,
                                     FP_ALTERNATEMODE);
       }},
      {"a geometric pen of two pixels", false,
       [](SURFOBJ* s, PATHOBJ* p, CLIPOBJ* c, BRUSHOBJ* b) {
         auto line = Geometric(2.0f);
         return pdlStrokePath(s, p, c, nullptr, b, nullptr, line->Get(), kCopyPen);
       }},
      {"a geometric pen of one pixel", true,
       [](SURFOBJ* s, PATHOBJ* p, CLIPOBJ* c, BRUSHOBJ* b) {
         auto line = Geometric(1.0f);
         return pdlStrokePath(s, p, c, nullptr, b, nullptr, line->Get(), kCopyPen);
       }},
      {"a cosmetic pen", true,
       [](SURFOBJ* s, PATHOBJ* p, CLIPOBJ* c, BRUSHOBJ* b) {
         auto line = Cosmetic(3);
         return pdlStrokePath(s, p, c, nullptr, b, nullptr, line->Get(), kCopyPen);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorSurface target;
    // The refusals below depend on this flag, which the fixture's device has set from the start.
    // If that default changed, the cases would fail for a reason that has nothing to do with the
    // clip loop.
    ASSERT_TRUE(target.device()->refuseComplexClip);
    EngSetLastError(0);
    EXPECT_EQ(c.call(target.surface(), path->Get(), clip.Get(), &black), c.drawn ? TRUE : FALSE);
    EXPECT_EQ(EngGetLastError(), 0u);
    std::string sent = target.Take();
    // A stroked path ends in one PU, so the count is the number of passes: two, as both clip
    // rectangles meet the triangle. The three-pixel cosmetic pen passes as well, so its width does
    // not count against it as a geometric pen's does.
    EXPECT_EQ(Count(sent, "PU"), c.drawn ? 2u : 0u) << sent;
  }
}

TEST(StrokeAndFillPath, FillsThenEdgesWithTheStrokeBrush) {
  VectorSurface target;
  auto path = MakePath({kTriangle});
  auto line = Cosmetic(1);
  BRUSHOBJ black = Solid(kBlack);
  BRUSHOBJ white = Solid(kWhite);
  ASSERT_TRUE(pdlStrokeAndFillPath(target.surface(), path->Get(), nullptr, nullptr, &black,
                                   line->Get(), &white, nullptr, kCopyPen, FP_WINDINGMODE));
  // The polygon is sent once and used twice: FP1 fills it and EP edges it from the same buffer.
  // The fill comes first so that the edge lies on top. The two brushes differ so that a swap would
  // show: white gives FT10,0 for the fill, black gives SV0 for the edge.
  EXPECT_EQ(target.Take(), "MC1,240PP1" + MoveTo(10, 10) + "PMPE" + EncodePE(10, 0) +
                               EncodePE(-10, 10) + ";PM2PW0.043LTFT10,0IWFP1SV0EP");
}

TEST(FillOutline, FillsWithNonZeroWindingAtTheOffsetAndEdgesWithALine) {
  // The offset (5,2) moves the absolute start from (10,10) to (15,12); the sides are relative and
  // stay as they were. Without a line the pen width, line type and EP drop out, while SV0 is sent
  // either way.
  const std::string triangle = MoveTo(15, 12) + "PMPE" + EncodePE(10, 0) + EncodePE(-10, 10) +
                               ";PM2";
  for (bool edged : {true, false}) {
    SCOPED_TRACE(edged ? "edged" : "filled only");
    VectorSurface target;
    auto path = MakePath({kTriangle});
    auto line = Cosmetic(1);
    BRUSHOBJ black = Solid(kBlack);
    POINTL offset = {5, 2};
    ASSERT_TRUE(pdlFillOutline(target.device(), path->Get(), nullptr, nullptr, &black,
                               edged ? line->Get() : nullptr, 0, kCopyPen, &offset));
    EXPECT_EQ(target.Take(), "MC1,240PP1" + triangle + (edged ? "PW0.043LT" : "") + "FT1SV0IW" +
                                 (edged ? "FP1EP" : "FP1"));
  }
}

TEST(Paint, FillsTheClipRegionsPath) {
  VectorSurface target;
  ClipObject clip(kPage, {{0, 0, 10, 10}, {20, 0, 30, 10}});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(pdlPaint(target.surface(), clip.Get(), &black, nullptr, kCopyPen));
  std::string sent = target.Take();
  // The test pins down both ends of the output and the single PM1 between the two squares, and
  // leaves the vertices to the decoder. The squares are 10 x 10 each, hence 200 marked pixels. IW
  // carries no numbers because the clip region is the polygon itself and needs no window.
  EXPECT_EQ(sent.substr(0, 13), "MC1,240FT1PP1");
  EXPECT_EQ(Count(sent, "PM1"), 1u);
  EXPECT_EQ(sent.substr(sent.size() - 7), "PM2IWFP");
  hpgl_tests::HpglPage page(40, 20);
  ASSERT_TRUE(page.Decode("\x1b%0B" + sent)) << page.error();
  EXPECT_EQ(page.MarkedCount(), 200);
  EXPECT_EQ(page.Row(5).substr(0, 32), "##########..........##########..");
}

TEST(FillPath, TheDrawingOverrideOutlinesInstead) {
  VectorSurface target;
  // The width of 72 is in 720ths of an inch, and 60 pixels x 25.4 / 600 gives the PW2.540 expected
  // below. The white brush and the 0x0101 mix are there to be ignored: the output shows the
  // override's mix as 240 and the SV0 that a black pen gets.
  target.device()->drawOverride = {1, 72, 0x0D0D};  // a tenth of an inch: 60 pixels
  auto path = MakePath({kTriangle});
  BRUSHOBJ white = Solid(kWhite);
  ASSERT_TRUE(pdlFillPath(target.surface(), path->Get(), nullptr, &white, nullptr, 0x0101,
                          FP_ALTERNATEMODE));
  std::string sent = target.Take();
  EXPECT_EQ(sent.substr(0, 22), "MC1,240PW2.540LTSV0PP1");
  EXPECT_EQ(sent.substr(sent.size() - 2), "PU");
  EXPECT_EQ(Count(sent, "FP"), 0u);
}

TEST(FillType, SolidBrushesSendTheirFillTypeWhenItChanges) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  // The device remembers the fill type in force, so a repeated colour sends nothing. Each step
  // depends on the ones before it, and their order matters.
  const struct {
    ULONG colour;
    const char* sent;
  } steps[] = {
      {kWhite, "FT10,0"}, {kWhite, ""}, {kBlack, "FT1"}, {kBlack, ""}, {kWhite, "FT10,0"},
  };
  for (const auto& step : steps) {
    BRUSHOBJ brush = Solid(step.colour);
    EXPECT_TRUE(pdlSetFillType(device.get(), &brush));
    EXPECT_EQ(device.Take(), step.sent);
  }
}

// An 8 x 8 one-bit bitmap brush realised with two palette colours.
class BitmapBrush {
 public:
  // Lays out a realised brush by hand: header, 8 rows of 4 bytes, 4 spare bytes, then two palette
  // words. In 20 words (80 bytes) that leaves at most 36 for the header; a larger one needs more
  // words here. The identity is 7 for all these brushes, so the driver must tell them apart by
  // bits and colours.
  BitmapBrush(BYTE rowBits, ULONG colour0, ULONG colour1) : words_(20, 0) {
    auto* brush = reinterpret_cast<RealizedBrush*>(words_.data());
    brush->width = 8;
    brush->height = 8;
    brush->format = BMF_1BPP;
    brush->stride = 4;
    brush->flags = BMF_TOPDOWN;
    brush->paletteCount = 2;
    brush->paletteOffset = kRealizedBrushHeaderSize + 32 + 4;
    brush->hatchStyle = 100;
    brush->patternIdentity = 7;
    // Shifts the row pattern left by one more bit per row, which makes a diagonal; the cast drops
    // bits pushed past the byte. 0x81 gives 0x81, then 0x02, and 0x80 in the last row. One-bit
    // rows are padded to 4 bytes, so the first byte of each holds all 8 pixels.
    for (int row = 0; row < 8; ++row) brush->bits[row * 4] = BYTE(rowBits << (row % 8));
    words_[brush->paletteOffset / 4] = colour0;
    words_[brush->paletteOffset / 4 + 1] = colour1;
    object_.iSolidColor = kNotSolidColour;
    // The brush object points into this object's own words, so a BitmapBrush must outlive its use
    // and is not to be copied.
    object_.pvRbrush = words_.data();
  }
  BRUSHOBJ* get() { return &object_; }

 private:
  std::vector<ULONG> words_;
  BRUSHOBJ object_{};
};

TEST(FillType, BitmapBrushesTakeTheTwoLargePatternIdsInTurn) {
  DrawingDevice device;
  device.UseSettings(1, 1);
  device->pdev.languageMode = LANG_HPGL2;
  BitmapBrush a(0x81, kBlack, kWhite), b(0x18, kBlack, kWhite), c(0x42, kBlack, kWhite);
  BitmapBrush redA(0x81, 0x0000FF, kWhite);  // a's pattern in another colour
  struct Step {
    BitmapBrush* brush;
    int downloadedAs;  // 0: only selected
    const char* selected;
  };
  // A new pattern replaces the one the last fill did not use. After a (300) and b (301) with b
  // used last, redA takes 300 and pushes a out; b is selected again, so c takes 300 as well.
  // Replacing the id just used would change a pattern the printer may still need for that fill.
  const Step steps[] = {
      {&a, 300, "FT22,300"}, {&b, 301, "FT22,301"},    {&a, 0, "FT22,300"},
      {&b, 0, "FT22,301"},   {&redA, 300, "FT22,300"},  // not a's pattern: its colours differ
      {&b, 0, "FT22,301"},   {&c, 300, "FT22,300"},     // the last fill used 301
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(index++);
    ASSERT_TRUE(pdlSetFillType(device.get(), step.brush->get()));
    std::string sent = device.Take();
    EXPECT_EQ(Count(sent, "\x1b*c300g"), step.downloadedAs == 300 ? 1u : 0u);
    EXPECT_EQ(Count(sent, "\x1b*c301g"), step.downloadedAs == 301 ? 1u : 0u);
    EXPECT_EQ(sent.substr(sent.size() - 8), step.selected);
  }
  // A new page forgets the patterns: the first fill downloads its brush again.
  pdlResetCursorState(device.get());
  ASSERT_TRUE(pdlSetFillType(device.get(), b.get()));
  // b was last known as 301, so a download as 300 proves both that the patterns were forgotten and
  // that the turn starts over.
  EXPECT_EQ(Count(device.Take(), "\x1b*c300g"), 1u);
}

TEST(FillType, ABrushThatCannotBeRealisedFails) {
  VectorSurface target;
  BRUSHOBJ brush{};
  brush.iSolidColor = kNotSolidColour;
  EngSetLastError(0);
  EXPECT_FALSE(pdlSetFillType(target.device(), &brush));
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  EngSetLastError(0);
  EXPECT_FALSE(pdlSetScreenedVectors(target.device(), &brush, TRUE));
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  // Turning screening off needs no pattern, so the brush that failed just above does no harm here.
  EXPECT_TRUE(pdlSetScreenedVectors(target.device(), &brush, FALSE));
}

TEST(HpglFillRectangle, FillsWithRRFromItsCorner) {
  RECTL rectangle = {10, 20, 110, 70};
  struct Case {
    const char* name;
    std::vector<RECTL> clip;  // empty: no clip object
    ULONG_PTR features;
    std::string sent;
  };
  // RR takes width and height from the pen: 110 - 10 = 100 and 70 - 20 = 50. From the lower left
  // corner the pen starts at y = 70 and the height turns negative, covering the same area. The
  // window is the clip's own bounds, not its overlap with the rectangle. With a clip beside it the
  // call succeeds, sending the setup and the pen move but no RR.
  const Case cases[] = {
      {"no clip", {}, 0, "MC1,240PP1" + MoveTo(10, 20) + "FT1IWRR100,50"},
      {"a clip rectangle meeting it",
       {{0, 0, 50, 50}},
       0,
       "MC1,240PP1" + MoveTo(10, 20) + "FT1IW0,0,50,50RR100,50"},
      {"a clip rectangle beside it",
       {{200, 200, 300, 300}},
       0,
       "MC1,240PP1" + MoveTo(10, 20) + "FT1"},
      {"from the lower left corner", {}, 0x800, "MC1,240PP1" + MoveTo(10, 70) + "FT1IWRR100,-50"},
      {"the quick rectangle", {}, 0x800000, "MC1,240PP1" + MoveTo(10, 20) + "FT1IWRQ100,50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingDevice device;
    device->pdev.languageMode = LANG_HPGL2;
    device->featureFlags = c.features;
    BRUSHOBJ black = Solid(kBlack);
    std::unique_ptr<ClipObject> clip;
    if (!c.clip.empty()) clip = std::make_unique<ClipObject>(kPage, c.clip);
    ASSERT_TRUE(pdlHpglFillRectangle(device.get(), &rectangle, &black, 240,
                                     clip ? clip->Get() : nullptr, 0));
    EXPECT_EQ(device.Take(), c.sent);
    EXPECT_EQ(device->hpgl.penPosition.x, -1);
    EXPECT_FALSE(device->hpgl.mergeControlDone);
  }
}

TEST(HpglFillRectangle, ASecondFillSendsOnlyThePenMoveAndTheRectangle) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  RECTL rectangle = {10, 20, 110, 70};
  ASSERT_TRUE(pdlHpglFillRectangle(device.get(), &rectangle, nullptr, 0, nullptr, 0));
  EXPECT_EQ(device.Take(), "MC1,0PP1" + MoveTo(10, 20) + "FT1IWRR100,50");
  ASSERT_TRUE(pdlHpglFillRectangle(device.get(), &rectangle, nullptr, 0, nullptr, 0));
  // Merge code, pixel placement, fill type and window are unchanged and stay unsent. The pen move
  // repeats even at the same corner because a fill leaves the pen position unknown.
  EXPECT_EQ(device.Take(), MoveTo(10, 20) + "RR100,50");
  // Without a brush a code other than 0 fills white.
  ASSERT_TRUE(pdlHpglFillRectangle(device.get(), &rectangle, nullptr, 255, nullptr, 0));
  EXPECT_EQ(device.Take(), "MC1,255" + MoveTo(10, 20) + "FT10,0RR100,50");
}

TEST(HpglFillRectangle, AComplexClipFillsTheVisiblePolygons) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  RECTL rectangle = {0, 0, 100, 100};
  ClipObject clip(kPage, {{0, 0, 100, 50}, {0, 50, 50, 100}});
  BRUSHOBJ black = Solid(kBlack);
  ASSERT_TRUE(pdlHpglFillRectangle(device.get(), &rectangle, &black, 240, clip.Get(), 0));
  // The clip is an L, the square without its lower right quarter. The polygon runs from (100,0)
  // through (0,0), (0,50), (0,100), (50,100), (50,50) and (100,50) back to the start; (0,50) lies
  // on a straight side, where the two clip rectangles meet. Since the polygon already is the
  // visible area, the window is reset and FP replaces RR.
  EXPECT_EQ(device.Take(), "MC1,240PP1FT1IW" + MoveTo(100, 0) + "PMPE" + EncodePE(-100, 0) +
                               EncodePE(0, 50) + EncodePE(0, 50) + EncodePE(50, 0) +
                               EncodePE(0, -50) + EncodePE(50, 0) + EncodePE(0, -50) + ";PM2FP");
  EXPECT_EQ(device->hpgl.penPosition.x, -1);
}

}  // namespace
