// Monochrome bitmap printing and the vector-mode blits that reach it: 1-bit sources printed as
// PCL raster at their place on the page, read back by the tests' raster reader, in the
// translation's colours and cut by the clip.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/engine.h>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/raster-private.h"
#include "pcl/testing/hpgl-decoder.h"
#include "pcl/testing/raster-decoder.h"
#include "pcl/testing/job-fixture.h"

namespace {

using job_tests::JobDevice;
using platform::engine::ClipObject;
using platform::engine::PaletteDescription;
using platform::engine::Translation;
using raster_tests::DecodedGraphic;
using raster_tests::RasterPage;

constexpr ULONG kWhite = 0xFFFFFF;
constexpr ULONG kBlack = 0x000000;
// Colours hold red in the low byte, as a COLORREF does (0x00BBGGRR), so 0x0000FF is pure red and
// not blue.
constexpr ULONG kRed = 0x0000FF;
const std::string kTransparentSource = "\x1b*v1N";
// The model's feature flag that has copies cut to complex clips one rectangle at a time.
constexpr ULONG_PTR kFeatureNoExclusiveOrClip = 0x1000;

// A 1-bit engine bitmap; pixel value 1 is palette index 1.
class MonoBitmap {
 public:
  // Rows are padded to 32 bits, as the engine's bitmaps need: 40 pixels give (40 + 31) / 32 * 4 =
  // 8 bytes, of which 5 hold pixels.
  MonoBitmap(LONG width, LONG height, bool topDown = true) {
    bitmap_ = EngCreateBitmap({width, height}, ((width + 31) / 32) * 4, BMF_1BPP,
                              topDown ? BMF_TOPDOWN : 0, nullptr);
    surface_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
  }
  // The lock is given back before the bitmap is deleted, because a surface must not be deleted
  // while it is locked.
  ~MonoBitmap() {
    if (surface_) EngUnlockSurface(surface_);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
  }
  MonoBitmap(const MonoBitmap&) = delete;
  MonoBitmap& operator=(const MonoBitmap&) = delete;

  SURFOBJ* get() { return surface_; }
  // pvScan0 points at the top row in both orientations, and lDelta is negative for a bottom-up
  // bitmap. The signed product therefore walks down the picture either way, and y counts from the
  // top for each caller.
  BYTE* Row(LONG y) {
    return static_cast<BYTE*>(surface_->pvScan0) + LONG_PTR(y) * surface_->lDelta;
  }
  void Set(LONG x, LONG y, bool one) {
    // The leftmost pixel is the high bit of its byte: x = 10 is byte 1, mask 0x20.
    BYTE bit = BYTE(0x80 >> (x % 8));
    if (one)
      Row(y)[x / 8] |= bit;
    else
      Row(y)[x / 8] &= BYTE(~bit);
  }
  bool Get(LONG x, LONG y) { return Row(y)[x / 8] & (0x80 >> (x % 8)); }
  // Every pixel set to `one`, then a pattern of the other value.
  void Fill(bool one) {
    // Whole bytes are written, enough to cover the width, and the padding behind them is left
    // alone. A width that is no multiple of 8 also has the spare bits of its last byte set.
    for (LONG y = 0; y < surface_->sizlBitmap.cy; ++y)
      memset(Row(y), one ? 0xFF : 0x00, size_t(surface_->sizlBitmap.cx + 7) / 8);
  }
  // The pattern repeats every 5 pixels, which does not divide a byte, so a shift by a bit, a byte
  // or a row shows up. Row 0 has pixels 0, 3, 5, 8 set, and row 1 has 1, 4, 6, 9.
  void Scribble() {
    for (LONG y = 0; y < surface_->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < surface_->sizlBitmap.cx; ++x) Set(x, y, (x * 7 + y * 3) % 5 < 2);
  }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

PaletteDescription TwoColours(ULONG zero, ULONG one) {
  PaletteDescription palette;
  palette.mode = PAL_INDEXED;
  palette.colors = {zero, one};
  return palette;
}
PaletteDescription DeviceRgb() {
  PaletteDescription palette;
  palette.mode = PAL_RGB;
  return palette;
}

// A vector-mode device whose device surface the blits draw on.
class VectorDevice {
 public:
  // Sets the device and the target surface up by hand, without starting a document, so that a
  // test's stream holds just what its blits send.
  VectorDevice() {
    device()->rasterMode = FALSE;
    device()->surface = kSurface;
    target_.dhpdev = reinterpret_cast<DHPDEV>(job_.core());
    // This must be the same handle as the device's own surface: the blit entry points compare the
    // two, and a target with another handle is refused.
    target_.hsurf = kSurface;
    target_.iType = STYPE_DEVICE;
    target_.iBitmapFormat = BMF_1BPP;
    target_.sizlBitmap = {4000, 4000};
    // The page is open: what follows is drawing only.
    job_.device()->documentFlags |= kPageHasOutput | kPageStateBegun | kPageOpen | kJobOpened;
    // Starting from 0 makes the first image send the transparency command, which the first test
    // looks for.
    job_.device()->printerState.sourceTransparency = 0;
  }
  // The handle is a made-up number with no surface behind it. It is taken out here because this
  // body runs before job_ is destroyed, so the job's teardown does not find it.
  ~VectorDevice() { device()->surface = nullptr; }

  PclPdev* device() { return job_.device(); }
  SURFOBJ* target() { return &target_; }
  // Output is buffered, so it must be flushed before the written bytes are taken. Taking them also
  // empties the store: a second call returns only what was sent since the first.
  std::string Sent() {
    pdlFlushOutput(device());
    return job_.TakeWritten();
  }

 private:
  static inline HSURF const kSurface = reinterpret_cast<HSURF>(0x5EAF);
  JobDevice job_;
  SURFOBJ target_{};
};

// The rectangle and the point come by value so that tests can pass them in braces; the driver gets
// pointers to these local copies.
BOOL CopyBits(VectorDevice& device, MonoBitmap& source, XLATEOBJ* translation, CLIPOBJ* clip,
              RECTL target, POINTL from) {
  return pdlCopyBits(device.target(), source.get(), clip, translation, &target, &from);
}

// The printed page (black where the stream printed) against `expected` at each target pixel.
template <typename Expected>
void ExpectPage(const RasterPage& page, RECTL target, Expected expected) {
  int black = 0;
  for (LONG y = target.top; y < target.bottom; ++y)
    for (LONG x = target.left; x < target.right; ++x) {
      bool want = expected(x, y);
      black += want;
      if (page.Black(x, y) != want) {
        ADD_FAILURE() << "page pixel " << x << "," << y;
        // One wrong pixel ends the check, so a shifted image gives one failure and not thousands.
        return;
      }
    }
  // The loop has matched each pixel inside the target, so a different total here means black
  // outside it.
  EXPECT_EQ(page.BlackCount(), black);
}

// Index 0 is black and index 1 white, so the clear bits are the ones that print. The bits have to
// be inverted on the way, because a set raster bit is what prints.
TEST(MonoBitmap, TheDefaultPaletteIsPrintedInvertedAsOneGraphic) {
  VectorDevice device;
  MonoBitmap source(40, 10);
  source.Scribble();
  Translation translation(TwoColours(kBlack, kWhite), DeviceRgb());
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), nullptr, {100, 200, 140, 210}, {0, 0}));
  std::string sent = device.Sent();
  // This has to stop the test when the command is absent, since the order check below compares
  // positions. A missing raster command would pass that check, as npos is the largest value, but
  // the count of graphics catches it.
  ASSERT_NE(sent.find(kTransparentSource), std::string::npos);
  EXPECT_LT(sent.find(kTransparentSource), sent.find("\x1b*r"));
  RasterPage page(400, 400);
  ASSERT_TRUE(page.Decode(sent)) << page.error();
  ASSERT_EQ(page.graphics.size(), 1u);
  EXPECT_EQ(page.graphics[0].pattern, raster_tests::kPatternBlack);
  ExpectPage(page, {100, 200, 140, 210},
             [&](LONG x, LONG y) { return !source.Get(x - 100, y - 200); });
  // The transparency is known now: the next image does not send it again.
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), nullptr, {0, 0, 40, 10}, {0, 0}));
  EXPECT_EQ(device.Sent().find(kTransparentSource), std::string::npos);
}

TEST(MonoBitmap, TwoColourTranslationsChooseHowTheBitsPrint) {
  struct Case {
    const char* name;
    ULONG zero, one;
    bool setBitsBlack;  // the printed pixels are the set bits (else the clear ones)
    bool shaded;        // printed with a shade pattern rather than solid black
  };
  // In both cases one colour is white, so a single graphic is enough: the bits of the other colour
  // are printed, solid for black or through a shade pattern for red.
  const Case cases[] = {
      {"white and black print the bits unchanged", kWhite, kBlack, true, false},
      {"red and white print the clear bits in red's shade", kRed, kWhite, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorDevice device;
    MonoBitmap source(24, 6);
    source.Scribble();
    Translation translation(TwoColours(c.zero, c.one), DeviceRgb());
    ASSERT_TRUE(CopyBits(device, source, translation.Get(), nullptr, {8, 8, 32, 14}, {0, 0}));
    RasterPage page(100, 100);
    ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
    ASSERT_EQ(page.graphics.size(), 1u);
    EXPECT_EQ(page.graphics[0].pattern != raster_tests::kPatternBlack, c.shaded);
    // Comparing with setBitsBlack covers both senses: where it is false, a clear bit gives false
    // == false and is expected black. The shade shows only in the graphic's pattern, so the page
    // still reads black at each printed bit.
    ExpectPage(page, {8, 8, 32, 14},
               [&](LONG x, LONG y) { return source.Get(x - 8, y - 8) == c.setBitsBlack; });
  }
}

// Neither colour is white, so one pattern over one set of bits cannot give both. The dither has to
// be worked into the bits themselves, which is why the expected page is computed from the shade's
// own cell.
TEST(MonoBitmap, BlackAndRedAreDitheredPixelByPixelAtTheirDevicePlace) {
  VectorDevice device;
  MonoBitmap source(32, 16);
  source.Fill(true);                                      // every pixel red
  for (LONG x = 0; x < 32; ++x) source.Set(x, 0, false);  // the top row black
  Translation translation(TwoColours(kBlack, kRed), DeviceRgb());
  RECTL target = {5, 3, 37, 19};
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), nullptr, target, {0, 0}));
  RasterPage page(100, 100);
  ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
  const auto* dither = static_cast<const DitherRecord*>(device.device()->ditherRecord);
  ASSERT_NE(dither, nullptr);
  // The shade comes from the same driver calls that pick a brush's shade, so the test checks where
  // the cell is placed and not how dark red should be.
  const BYTE* red = pdlGetShadeBits(device.device(), pdlColorToDarkness(device.device(), kRed));
  ExpectPage(page, target, [&](LONG x, LONG y) {
    if (y == target.top) return true;
    // The cell is indexed by page coordinates and not by source ones, so shades of neighbouring
    // images line up. The target starts at (5, 3), off the origin, so that a cell anchored to the
    // image would differ.
    LONG row = y % dither->cellHeight, column = x % dither->cellWidth;
    return (red[row * dither->bytesPerRow + column / 8] & (0x80 >> (column % 8))) != 0;
  });
  // The black top row alone is 32 pixels. More than that shows that red prints something, and
  // fewer than 32 * 16 = 512 that it is not solid.
  EXPECT_GT(page.BlackCount(), 32);
  EXPECT_LT(page.BlackCount(), 32 * 16);
}

// Column 13 is one whole byte and 5 bits into the row, so the rows cannot be sent from a byte
// address and must be shifted first.
TEST(MonoBitmap, ASourceAtX13IsShiftedByFiveBits) {
  VectorDevice device;
  MonoBitmap source(64, 4);
  source.Scribble();
  Translation translation(TwoColours(kWhite, kBlack), DeviceRgb());
  RECTL target = {200, 50, 230, 54};
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), nullptr, target, {13, 0}));
  RasterPage page(300, 100);
  ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
  ASSERT_EQ(page.graphics.size(), 1u);
  // The width is the target's, 230 - 200 = 30 pixels, not rounded up to the 32 that its four bytes
  // could hold.
  EXPECT_EQ(page.graphics[0].width, 30);
  ExpectPage(page, target, [&](LONG x, LONG y) { return source.Get(x - 200 + 13, y - 50); });
}

TEST(MonoBitmap, BottomUpSourcesPrintTheSameAsTopDown) {
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    VectorDevice device;
    MonoBitmap source(50, 9, topDown);
    source.Scribble();
    Translation translation(TwoColours(kWhite, kBlack), DeviceRgb());
    RECTL target = {10, 10, 45, 16};
    // Starting at source row 2 and taking 6 of the 9 rows leaves unequal margins, 2 above and 1
    // below. Rows counted from the wrong end would therefore show.
    ASSERT_TRUE(CopyBits(device, source, translation.Get(), nullptr, target, {11, 2}));
    RasterPage page(100, 100);
    ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
    ExpectPage(page, target, [&](LONG x, LONG y) { return source.Get(x - 10 + 11, y - 10 + 2); });
  }
}

TEST(MonoBitmap, ClipRectanglesCutThePieces) {
  struct Case {
    const char* name;
    std::vector<RECTL> rectangles;
    // How many raster graphics the clip should give. The stacked pair shares its left and right
    // edges and meets at y = 14, so it becomes one piece of 10 by 10; the side by side pair meets
    // along a column and stays two.
    size_t graphics;
  };
  const Case cases[] = {
      {"one rectangle", {{20, 12, 30, 18}}, 1},
      {"two stacked rectangles of one width are joined", {{20, 10, 30, 14}, {20, 14, 30, 20}}, 1},
      {"side by side rectangles are two pieces", {{10, 10, 20, 20}, {20, 10, 30, 20}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorDevice device;
    // Without this flag a complex clip that lies inside the target goes by the exclusive-or way,
    // which sends whole pieces and would make the counts below meaningless.
    device.device()->featureFlags |= kFeatureNoExclusiveOrClip;
    MonoBitmap source(40, 20);
    source.Scribble();
    Translation translation(TwoColours(kWhite, kBlack), DeviceRgb());
    ClipObject clip({0, 0, 4000, 4000}, c.rectangles);
    RECTL target = {0, 0, 40, 20};
    ASSERT_TRUE(CopyBits(device, source, translation.Get(), clip.Get(), target, {0, 0}));
    RasterPage page(100, 100);
    ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
    EXPECT_EQ(page.graphics.size(), c.graphics);
    ExpectPage(page, target, [&](LONG x, LONG y) {
      bool inside = false;
      for (const RECTL& r : c.rectangles)
        inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      return inside && source.Get(x, y);
    });
  }
}

TEST(MonoBitmap, StackedRectanglesInTwoEnumerationBatchesPrintTwice) {
  VectorDevice device;
  device.device()->featureFlags |= kFeatureNoExclusiveOrClip;
  MonoBitmap source(200, 20);
  source.Fill(true);
  // 31 small rectangles on the top line fill the first batch but one; the stacked pair is the
  // 32nd and 33rd rectangle.
  std::vector<RECTL> rectangles;
  // x runs from 0 to 60 in steps of 2, which gives 31 single pixels. The gaps between them, and
  // their shared top line, keep them from being joined.
  for (LONG x = 0; x < 62; x += 2) rectangles.push_back({x, 0, x + 1, 1});
  rectangles.push_back({100, 0, 110, 5});
  rectangles.push_back({100, 5, 110, 10});
  ClipObject clip({0, 0, 4000, 4000}, rectangles);
  Translation translation(TwoColours(kWhite, kBlack), DeviceRgb());
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), clip.Get(), {0, 0, 200, 20}, {0, 0}));
  RasterPage page(300, 100);
  ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
  // The stacked pair would be joined within one batch, as the test above shows. Here its halves
  // fall into different batches, so each rectangle gives its own graphic.
  ASSERT_EQ(page.graphics.size(), 33u);
  EXPECT_EQ(page.graphics[31].y, 0);
  EXPECT_EQ(page.graphics[31].rows, 5);
  EXPECT_EQ(page.graphics[32].y, 5);
  // 31 single pixels and the pair's 10 by 10 area, 131 in all, so the split neither loses nor
  // repeats a row.
  EXPECT_EQ(page.BlackCount(), 31 + 100);
}

// Drawing the piece twice with exclusive-or restores the page outside the clip. Inside it, the
// black fill between the two passes leaves zero, and zero combined with the source gives the
// source.
TEST(MonoBitmap, ACopyInsideItsComplexClipIsCutByExclusiveOr) {
  VectorDevice device;
  MonoBitmap source(40, 20);
  source.Scribble();
  Translation translation(TwoColours(kWhite, kBlack), DeviceRgb());
  // The bounds of the two rectangles are (10, 2) to (30, 12), which lie wholly inside the 40 by 20
  // target; that is what selects this way of clipping.
  ClipObject clip({0, 0, 4000, 4000}, {{10, 2, 20, 8}, {12, 8, 30, 12}});
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), clip.Get(), {0, 0, 40, 20}, {0, 0}));
  std::string sent = device.Sent();
  // The piece within the clip's bounds with exclusive-or, the clip filled black, the piece again.
  const std::string steps[] = {"\x1b*l102O", "IW10,2,30,12", "\x1b*r",  "\x1b*l0O", "PM",
                               "PM1",        "PM2FP",        "MC1,102", "\x1b*r"};
  // Each search starts behind the last match, so the two raster commands in the list must be two
  // separate ones, with the clip's polygon between them.
  size_t at = 0;
  for (const std::string& step : steps) {
    size_t found = sent.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << step;
    at = found + step.size();
  }
  RasterPage page(100, 100);
  ASSERT_TRUE(page.Decode(sent)) << page.error();
  ASSERT_EQ(page.graphics.size(), 2u);
  // Both passes must cover the same pixels, here 20 by 10 at (10, 2), or the second would not undo
  // the first outside the clip.
  for (const DecodedGraphic& graphic : page.graphics) {
    EXPECT_EQ(graphic.x, 10);
    EXPECT_EQ(graphic.y, 2);
    EXPECT_EQ(graphic.width, 20);
    EXPECT_EQ(graphic.rows, 10);
  }
}

TEST(MonoBitmap, AComplexClipReachingOutsideTheTargetIsCutPieceByPiece) {
  VectorDevice device;
  MonoBitmap source(40, 20);
  source.Fill(true);
  Translation translation(TwoColours(kWhite, kBlack), DeviceRgb());
  // The second rectangle runs to x = 60, past the target's right edge at 40, so the clip's bounds
  // are no longer inside the target.
  ClipObject clip({0, 0, 4000, 4000}, {{10, 2, 20, 8}, {12, 8, 60, 12}});
  ASSERT_TRUE(CopyBits(device, source, translation.Get(), clip.Get(), {0, 0, 40, 20}, {0, 0}));
  std::string sent = device.Sent();
  EXPECT_EQ(sent.find("\x1b*l102O"), std::string::npos);
  RasterPage page(100, 100);
  ASSERT_TRUE(page.Decode(sent)) << page.error();
  EXPECT_EQ(page.graphics.size(), 2u);
  // The first rectangle gives 10 * 6 = 60 pixels. The second is cut from 12..60 to 12..40, which
  // gives 28 * 4 = 112.
  EXPECT_EQ(page.BlackCount(), 60 + 28 * 4);
}

TEST(MonoBitmap, AClipWithNoVisibleWidthOrHeightPrintsNothing) {
  struct Case {
    const char* name;
    RECTL clip;
  };
  const Case cases[] = {
      {"no height", {10, 5, 30, 5}},
      {"no width", {12, 0, 12, 10}},
      {"touching the target's right edge", {40, 0, 60, 10}},
      {"touching the target's bottom edge", {0, 10, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorDevice device;
    // All bits are set, so a piece of even one pixel would put something into the stream.
    std::vector<BYTE> bits(5 * 10, 0xFF);
    BitmapView view = {bits.data(), 5, 40, 10, 5};
    RECTL target = {0, 0, 40, 10};
    // An empty piece counts as success: the call returns 1 and sends nothing. Right and bottom
    // edges are exclusive, so a clip starting at x = 40 has no pixel in common with a target
    // ending there.
    EXPECT_EQ(pdlPrintBitmapPiece(device.device(), view, &c.clip, &target, 0, 0, TRUE), 1u);
    EXPECT_EQ(device.Sent(), "");
  }
}

TEST(MonoBitmap, ShiftedRowsNeverReadPastTheirRow) {
  // Rows of exactly three bytes, the last row at the end of its allocation.
  std::vector<BYTE> bits = {0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF};
  BitmapView view = {bits.data(), 3, 24, 2, 3};
  BitmapView copy{};
  ASSERT_TRUE(pdlShiftBitmapRows(view, 4, 0, 2, &copy));
  // Each row moves left by 4 bits and zeros enter at its end. The first row ends in 0x60 and not
  // 0x6A, which would have taken bits from the next row; behind the second row there is nothing to
  // read.
  const BYTE expected[] = {0x23, 0x45, 0x60, 0xBC, 0xDE, 0xF0};
  EXPECT_EQ(copy.stride, 3);
  EXPECT_EQ(std::vector<BYTE>(copy.bits, copy.bits + 6), std::vector<BYTE>(expected, expected + 6));
  // The shifted copy is a new allocation that belongs to the caller.
  pdlFree(const_cast<BYTE*>(copy.bits));
}

TEST(MonoBitmap, ClipBoundsOfNegativeAndEmptyRegions) {
  JobDevice job;  // the core heap
  struct Case {
    const char* name;
    RECTL bounds;
    std::vector<RECTL> rectangles;
    RECTL expected;
  };
  // The first case has all its edges below zero, so a union that starts from 0 would give a wrong
  // right and bottom. In the last case both rectangles lie outside the bounds, and the result is
  // all zeros.
  const Case cases[] = {
      {"negative coordinates",
       {-100, -100, 100, 100},
       {{-40, -30, -10, -5}, {-20, -10, -2, -1}},
       {-40, -30, -2, -1}},
      {"spanning zero",
       {-100, -100, 100, 100},
       {{-5, -6, 7, 8}, {10, 10, 20, 20}},
       {-5, -6, 20, 20}},
      {"no rectangle inside", {0, 0, 10, 10}, {{20, 20, 30, 30}, {40, 40, 50, 50}}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipObject clip(c.bounds, c.rectangles);
    // Nonzero values to start with show that the empty result is really written and not left over.
    RECTL bounds = {1, 2, 3, 4};
    EXPECT_EQ(pdlGetClipBounds(clip.Get(), &bounds, nullptr), 1);
    EXPECT_EQ(bounds.left, c.expected.left);
    EXPECT_EQ(bounds.top, c.expected.top);
    EXPECT_EQ(bounds.right, c.expected.right);
    EXPECT_EQ(bounds.bottom, c.expected.bottom);
  }
}

TEST(VectorBlit, ATargetThatIsNotTheDeviceSurfaceIsRefused) {
  VectorDevice device;
  MonoBitmap source(8, 8);
  // The copy differs from the device's target in its handle alone, so nothing else can be the
  // cause of the refusal.
  SURFOBJ other = *device.target();
  other.hsurf = reinterpret_cast<HSURF>(0x7777);
  RECTL target = {0, 0, 8, 8};
  POINTL from = {0, 0};
  // Cleared first, so that the code read below was set by this call.
  EngSetLastError(0);
  EXPECT_FALSE(pdlCopyBits(&other, source.get(), nullptr, nullptr, &target, &from));
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(device.Sent(), "");
}

TEST(VectorBlit, AFillWithoutASourceIsAVectorRectangle) {
  VectorDevice device;
  RECTL target = {2, 3, 10, 11};
  BRUSHOBJ brush{};
  brush.iSolidColor = 0;
  // 0xF0F0 copies the brush in both halves of the rop4, so no source is needed.
  ASSERT_TRUE(pdlBitBlt(device.target(), nullptr, nullptr, nullptr, nullptr, &target, nullptr,
                        nullptr, &brush, nullptr, 0xF0F0));
  std::string sent = device.Sent();
  EXPECT_NE(sent.find("RR8,8"), std::string::npos);
  hpgl_tests::HpglPage page(20, 20);
  ASSERT_TRUE(page.Decode(sent)) << page.error();
  // The rectangle is 10 - 2 by 11 - 3, so 64 pixels. The two corners checked below are the first
  // and the last one inside, as right and bottom are exclusive.
  EXPECT_EQ(page.MarkedCount(), 64);
  EXPECT_TRUE(page.Marked(2, 3));
  EXPECT_TRUE(page.Marked(9, 10));
}

TEST(VectorBlit, TheDrawingOverrideOutlinesTheClip) {
  VectorDevice device;
  device.device()->drawOverride = {1, 72, 0x0D0D};
  RECTL target = {0, 0, 100, 100};
  ClipObject clip({0, 0, 4000, 4000}, {{10, 10, 50, 50}, {60, 10, 90, 50}});
  BRUSHOBJ brush{};
  // The call asks for an ordinary brush fill. With the override set, the stream must hold a pen
  // width and end with the pen up, and no filled rectangle may appear.
  ASSERT_TRUE(pdlBitBlt(device.target(), nullptr, nullptr, clip.Get(), nullptr, &target, nullptr,
                        nullptr, &brush, nullptr, 0xF0F0));
  std::string sent = device.Sent();
  EXPECT_NE(sent.find("PW2.540"), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - 2), "PU");
  EXPECT_EQ(sent.find("RR"), std::string::npos);
}

TEST(VectorBlit, TheTransparentBrushColourPrintsTheSourcesPixels) {
  VectorDevice device;
  MonoBitmap source(16, 4);
  source.Scribble();
  Translation translation(TwoColours(kBlack, kWhite), DeviceRgb());
  BRUSHOBJ brush{};
  brush.iSolidColor = kRed;
  RECTL target = {0, 0, 16, 4};
  POINTL from = {0, 0};
  // Rop 0xB8 keeps the page where the source is 1 and takes the brush where it is 0. Index 0
  // translates to black, so the clear bits print in red and the set bits leave the page alone.
  ASSERT_TRUE(pdlBitBlt(device.target(), source.get(), nullptr, nullptr, translation.Get(), &target,
                        &from, nullptr, &brush, nullptr, 0xB8B8));
  RasterPage page(100, 100);
  ASSERT_TRUE(page.Decode(device.Sent())) << page.error();
  ASSERT_EQ(page.graphics.size(), 1u);
  EXPECT_NE(page.graphics[0].pattern, raster_tests::kPatternBlack);  // red's shade
  // The flag lives in the device, so one left set would change how later blits print.
  EXPECT_FALSE(device.device()->blits.transparentBrushBlit);         // one call only
}

}  // namespace
