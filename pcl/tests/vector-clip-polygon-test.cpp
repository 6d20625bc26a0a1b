// Complex clip regions as polygons: spans of touching rectangles, the walk around each span, and
// the HP-GL/2 polygons the rectangle fill writes.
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

namespace {

// Every clip rectangle built on this page lies inside it, so the page itself cuts nothing off;
// cutting comes only from a case's smaller bounds.
const RECTL kPage = {0, 0, 4000, 4000};

// Records the polygons handed to it: per polygon its start and the offsets of its corners.
class RecordingSink : public PolygonSink {
 public:
  // The corners are stored exactly as `LineTo` passes them. They are positions in the same
  // coordinates as `start`, which lets a test compare the last corner with `start` directly.
  struct Polygon {
    POINTL start;
    std::vector<POINTL> corners;
  };
  void Begin() override { ++begun; }
  void MoveTo(const POINTL* point) override { polygons.push_back({*point, {}}); }
  // Needs an earlier `MoveTo`: with no polygon recorded yet, `back()` on the empty vector is
  // undefined.
  void LineTo(const POINTL* point) override { polygons.back().corners.push_back(*point); }
  void End() override { ++ended; }

  int begun = 0;
  int ended = 0;
  std::vector<Polygon> polygons;
};

// The encoded pairs are joined without a separator, so the order of the list is the order of the
// walk.
std::string Offsets(std::initializer_list<POINTL> offsets) {
  std::string out;
  for (const POINTL& offset : offsets) out += EncodePE(offset.x, offset.y);
  return out;
}

TEST(ClipPolygons, SpansBecomeOnePolygonEach) {
  struct Case {
    const char* name;
    RECTL bounds;
    std::vector<RECTL> rectangles;
    // Empty when no rectangle survives the bounds; the fill is then expected to send "IW" alone.
    std::string sent;  // after "IW"
  };
  // A walk starts at the top right corner, given as an absolute position, and the rest are
  // relative steps that add up to zero. The L shape goes from (100,0) to (0,0), (0,50), (0,100),
  // (50,100), (50,50), (100,50) and back to (100,0).
  const Case cases[] = {
      {"one rectangle",
       kPage,
       {{0, 0, 100, 50}},
       "PE=<" + EncodePE(100, 0) + ";PMPE" + Offsets({{-100, 0}, {0, 50}, {100, 0}, {0, -50}}) +
           ";PM2FP"},
      {"an L shape is one polygon without the zero step between its left corners",
       kPage,
       {{0, 0, 100, 50}, {0, 50, 50, 100}},
       "PE=<" + EncodePE(100, 0) + ";PMPE" +
           Offsets({{-100, 0}, {0, 50}, {0, 50}, {50, 0}, {0, -50}, {50, 0}, {0, -50}}) + ";PM2FP"},
      {"two rectangles side by side are two polygons",
       kPage,
       {{0, 0, 50, 50}, {60, 0, 100, 50}},
       "PE=<" + EncodePE(50, 0) + ";PMPE" + Offsets({{-50, 0}, {0, 50}, {50, 0}, {0, -50}}) +
           ";PM2FPPE=<" + EncodePE(100, 0) + ";PMPE" +
           Offsets({{-40, 0}, {0, 50}, {40, 0}, {0, -50}}) + ";PM2FP"},
      {"stacked rectangles of one width are merged first",
       kPage,
       {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 20, 10, 30}},
       "PE=<" + EncodePE(10, 0) + ";PMPE" + Offsets({{-10, 0}, {0, 30}, {10, 0}, {0, -30}}) +
           ";PM2FP"},
      {"a rectangle partly outside is cut to the bounds",
       {10, 10, 60, 40},
       {{0, 0, 100, 50}},
       "PE=<" + EncodePE(60, 10) + ";PMPE" + Offsets({{-50, 0}, {0, 30}, {50, 0}, {0, -30}}) +
           ";PM2FP"},
      {"rectangles outside the bounds give nothing",
       {0, 0, 10, 10},
       {{20, 20, 30, 30}, {40, 40, 50, 50}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingDevice device;
    device->pdev.languageMode = LANG_HPGL2;
    ClipObject clip(kPage, c.rectangles);
    EXPECT_TRUE(pdlFillRectComplexClip(device.get(), &c.bounds, nullptr, 0, clip.Get(), 0));
    EXPECT_EQ(device.Take(), "IW" + c.sent);
  }
}

TEST(ClipPolygons, AnEmptyRegionSendsOnlyTheDefaultWindowWhenAnotherWasSet) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  RECTL bounds = {0, 0, 10, 10};
  ClipObject clip({0, 0, 10, 10}, {{20, 20, 30, 30}});
  // An all-zero input window counts as the default one already being set, so the first fill has
  // nothing to send; the window 1, 2, 3, 4 differs and must be reset with a bare "IW".
  device->hpgl.inputWindow = {0, 0, 0, 0};
  EXPECT_TRUE(pdlFillRectComplexClip(device.get(), &bounds, nullptr, 0, clip.Get(), 0));
  EXPECT_EQ(device.Take(), "");
  device->hpgl.inputWindow = {1, 2, 3, 4};
  EXPECT_TRUE(pdlFillRectComplexClip(device.get(), &bounds, nullptr, 0, clip.Get(), 0));
  EXPECT_EQ(device.Take(), "IW");
}

TEST(ClipPolygons, ASpanTakesAtMost451Rectangles) {
  DrawingDevice device;  // the core heap
  // Counted after the device exists, so that its own blocks belong to the baseline.
  LONG blocksBefore = pdlHeapBlocksInUse();
  // Alternating widths, so that the enumeration merges none of them.
  std::vector<RECTL> column;
  // Each rectangle touches the one above, so only the limit can split the column: y 0 to 450 fill
  // the first span and y 451 starts the second.
  for (LONG y = 0; y < 452; ++y) column.push_back({0, y, y % 2 ? 20 : 10, y + 1});
  ClipObject clip(kPage, column);
  RecordingSink sink;
  EXPECT_TRUE(sink.WriteClipRegion(&kPage, clip.Get()));
  // `Begin` comes once for the whole region, `End` once per polygon.
  EXPECT_EQ(sink.begun, 1);
  EXPECT_EQ(sink.ended, 2);
  ASSERT_EQ(sink.polygons.size(), 2u);
  // Four corners per rectangle, including the zero steps between equal left edges, which the
  // HP-GL/2 output leaves out: the L shape above has eight corners but sends seven steps.
  EXPECT_EQ(sink.polygons[0].corners.size(), 4u * 451);
  EXPECT_EQ(sink.polygons[1].corners.size(), 4u);
  EXPECT_EQ(sink.polygons[1].start.y, 451);
  // Each walk ends where it started.
  for (const RecordingSink::Polygon& polygon : sink.polygons) {
    EXPECT_EQ(polygon.corners.back().x, polygon.start.x);
    EXPECT_EQ(polygon.corners.back().y, polygon.start.y);
  }
  EXPECT_EQ(pdlHeapBlocksInUse(), blocksBefore);
}

TEST(ClipPolygons, SpansJoinOnlyTouchingRectanglesBelowTheirLast) {
  DrawingDevice device;  // the core heap
  RECTL first = {0, 0, 10, 10};
  ClipSpan span(&first, 450);
  const struct {
    RECTL rectangle;
    BOOL taken;
  } steps[] = {
      {{0, 20, 10, 30}, FALSE},   // not at the bottom
      {{11, 10, 20, 20}, FALSE},  // beside it
      {{10, 10, 20, 20}, TRUE},   // touching the corner
      {{-5, 20, 10, 30}, TRUE},   // overlapping the last one added
      {{11, 30, 20, 40}, FALSE},  // beside the last one added
  };
  for (const auto& step : steps) EXPECT_EQ(span.TryAppend(&step.rectangle), step.taken);
  // The first rectangle plus the two taken; a refused one leaves the count alone.
  EXPECT_EQ(span.Count(), 3);
}

TEST(JoinedClipRectangles, AFailureStopsTheWalkAlsoAtTheLastRectangleOfABatch) {
  // 33 rectangles side by side: a full batch of 32, then one.
  std::vector<RECTL> row;
  // The gap of one unit between neighbours keeps them from being joined, so each of the 33 gets
  // its own visit.
  for (LONG x = 0; x < 66; x += 2) row.push_back({x, 0, x + 1, 1});
  ClipObject clip(kPage, row);
  struct Case {
    const char* name;
    int failing;  // the visit that fails; -1 none
    BOOL result;
    int visits;
  };
  const Case cases[] = {
      {"every visit succeeds", -1, TRUE, 33},
      {"the first fails", 0, FALSE, 1},
      {"the last of the first batch fails", 31, FALSE, 32},
      {"the last of all fails", 32, FALSE, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int visits = 0;
    BOOL result = pdlForEachJoinedClipRect(clip.Get(), [&](const RECTL&) -> BOOL {
      // Compares the count before raising it, so `failing` is a zero-based index: 31 fails the
      // 32nd visit and leaves `visits` at 32, and -1 never matches.
      return visits++ != c.failing;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(visits, c.visits);
  }
}

TEST(ClipPolygons, TheDecodedFillCoversTheRegionInsideTheRectangle) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  RECTL rectangle = {5, 5, 35, 35};
  ClipObject clip(kPage, {{0, 0, 20, 10}, {0, 10, 40, 20}, {30, 20, 40, 40}});
  BRUSHOBJ black{};
  ASSERT_TRUE(pdlHpglFillRectangle(device.get(), &rectangle, &black, 240, clip.Get(), 0));
  hpgl_tests::HpglPage page(40, 40);
  // The fill's output holds only HP-GL/2 commands, so the escape sequence that enters that mode is
  // put in front for the decoder.
  ASSERT_TRUE(page.Decode("\x1b%0B" + device.Take())) << page.error();
  for (LONG y = 0; y < 40; ++y) {
    for (LONG x = 0; x < 40; ++x) {
      bool inRectangle = x >= 5 && x < 35 && y >= 5 && y < 35;
      // Right and bottom edges are exclusive. The clip's outer edges at 40 need no test because
      // the loops end there: pixel (34,34) is marked, while (35,34) is in the clip but outside the
      // rectangle.
      bool inClip = (y < 10 && x < 20) || (y >= 10 && y < 20) || (y >= 20 && x >= 30);
      EXPECT_EQ(page.Marked(x, y), inRectangle && inClip) << x << "," << y;
    }
  }
}

}  // namespace
