// The engine's drawing objects as drivers read them: clip regions and their enumeration, brush
// colours in the target palette's form, and colour translations between palettes.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <vector>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"

namespace {

using namespace platform::engine;

// RECTL has no comparison of its own. This one is in an unnamed namespace, where googletest's
// templates do not find it for a global type, so the tests compare with EXPECT_TRUE(a == b)
// instead of EXPECT_EQ.
bool operator==(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every rectangle of an enumeration, in batches of `batch` rectangles.
std::vector<RECTL> Enumerate(CLIPOBJ* clip, size_t batch, std::vector<ULONG>* counts = nullptr) {
  // ENUMRECTS is a count followed by rectangles of four LONGs, so a batch of 3 needs 1 + 4 * 3 =
  // 13 ULONGs, or 52 bytes.
  std::vector<ULONG> buffer(1 + 4 * batch);
  std::vector<RECTL> found;
  BOOL more;
  do {
    // The clip object itself remembers the position, so CLIPOBJ_cEnumStart has to come before this
    // loop. FALSE means nothing is left after this batch, not that the batch is empty, so its
    // rectangles are still collected.
    more = CLIPOBJ_bEnum(clip, static_cast<ULONG>(buffer.size() * sizeof(ULONG)), buffer.data());
    auto* rects = reinterpret_cast<ENUMRECTS*>(buffer.data());
    if (counts) counts->push_back(rects->c);
    // arcl is declared with one element but is followed by the others, hence the pointer range. A
    // count of 0 appends nothing.
    const RECTL* first = &rects->arcl[0];
    found.insert(found.end(), first, first + rects->c);
  } while (more);
  return found;
}

// Four rectangles of a region in two bands: [0,10)x[0,5) and [20,30)x[0,5), then
// [0,10)x[5,9) and [20,30)x[5,9).
const RECTL kTopLeft{0, 0, 10, 5}, kTopRight{20, 0, 30, 5}, kBottomLeft{0, 5, 10, 9},
    kBottomRight{20, 5, 30, 9};

TEST(ClipObject, ComplexityAndBoundsFollowTheRectangles) {
  RECTL page{0, 0, 100, 100};
  // Without a list of rectangles the whole of the bounds is drawable, which is the trivial case.
  ClipObject trivial(page);
  EXPECT_EQ(trivial.Get()->iDComplexity, DC_TRIVIAL);
  EXPECT_TRUE(trivial.Get()->rclBounds == page);

  ClipObject one(page, {RECTL{5, 6, 50, 60}});
  EXPECT_EQ(one.Get()->iDComplexity, DC_RECTANGLE);
  EXPECT_EQ(one.Get()->iFComplexity, FC_RECT);
  EXPECT_EQ(one.Get()->iMode, TC_RECTANGLES);
  EXPECT_TRUE(one.Get()->rclBounds == (RECTL{5, 6, 50, 60}));

  // Rectangles are cut to the bounds; those left empty are dropped.
  ClipObject cut(RECTL{0, 0, 25, 100}, {kBottomRight, kTopLeft, RECTL{40, 0, 50, 5}});
  // With the right edge at 25, kBottomRight shrinks to 20,5 to 25,9 and the rectangle starting at
  // 40 disappears. Two remain, and rclBounds is their union, not the bounds passed in.
  EXPECT_EQ(cut.Get()->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(cut.Get()->iFComplexity, FC_RECT4);  // at most four rectangles
  EXPECT_TRUE(cut.Get()->rclBounds == (RECTL{0, 0, 25, 9}));
  EXPECT_EQ(CLIPOBJ_cEnumStart(cut.Get(), TRUE, CT_RECTANGLES, CD_ANY, 10), 2u);
  ClipObject five(page, {RECTL{0, 0, 1, 1}, RECTL{2, 0, 3, 1}, RECTL{4, 0, 5, 1}, RECTL{6, 0, 7, 1},
                         RECTL{8, 0, 9, 1}});
  EXPECT_EQ(five.Get()->iFComplexity, FC_COMPLEX);  // more than four

  // A list whose rectangles all fall outside the page clips everything away; it must not be
  // mistaken for the trivial clip, which has no list.
  ClipObject empty(page, {RECTL{200, 200, 300, 300}});
  EXPECT_EQ(CLIPOBJ_cEnumStart(empty.Get(), TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 10), 0u);
  EXPECT_TRUE(IsEmptyRect(empty.Get()->rclBounds));
  EXPECT_TRUE(Enumerate(empty.Get(), 4).empty());
}

TEST(ClipObject, RectanglesComeInTheDirectionAsked) {
  // The rectangles are given out of order, so a correct result cannot come from the order of the
  // input.
  ClipObject clip(RECTL{0, 0, 100, 100}, {kBottomRight, kTopLeft, kBottomLeft, kTopRight});
  // The second word of a direction decides the order of the bands and the first the order within a
  // band: CD_LEFTDOWN starts with the upper band and takes its right rectangle first.
  struct Case {
    ULONG direction;
    std::vector<RECTL> order;
  } cases[] = {
      {CD_RIGHTDOWN, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
      {CD_LEFTDOWN, {kTopRight, kTopLeft, kBottomRight, kBottomLeft}},
      {CD_RIGHTUP, {kBottomLeft, kBottomRight, kTopLeft, kTopRight}},
      {CD_LEFTUP, {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.direction);
    // Four rectangles exceed the limit of 0, so the count is refused with DDI_ERROR, yet the call
    // still sets the direction and restarts the enumeration that follows.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip.Get(), TRUE, CT_RECTANGLES, test.direction, 0), DDI_ERROR);
    std::vector<RECTL> found = Enumerate(clip.Get(), 32);
    ASSERT_EQ(found.size(), test.order.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(found[i] == test.order[i]) << i;
  }
}

TEST(ClipObject, AnyOrderWithALimitCountsAndBatches) {
  ClipObject clip(RECTL{0, 0, 100, 100}, {kBottomRight, kTopLeft, kBottomLeft, kTopRight});
  // The limit is inclusive: four rectangles are counted with a limit of 4 and reported as
  // DDI_ERROR with 3.
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.Get(), FALSE, CT_RECTANGLES, CD_ANY, 4), 4u);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.Get(), FALSE, CT_RECTANGLES, CD_ANY, 3), DDI_ERROR);
  std::vector<ULONG> counts;
  // The failed count above does not stop the enumeration: room for three gives batches of 3 and 1.
  EXPECT_EQ(Enumerate(clip.Get(), 3, &counts).size(), 4u);
  EXPECT_EQ(counts, (std::vector<ULONG>{3, 1}));
  // A buffer without room for one rectangle ends the enumeration instead of never ending.
  ULONG small[4];
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.Get(), TRUE, CT_RECTANGLES, CD_ANY, 0), DDI_ERROR);
  // The buffer has 16 bytes, but the count and one rectangle take 4 + 16 = 20. Returning TRUE here
  // would make a loop such as Enumerate run for ever, so the call gives FALSE and a count of 0.
  EXPECT_FALSE(CLIPOBJ_bEnum(clip.Get(), sizeof small, small));
  EXPECT_EQ(small[0], 0u);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.Get(), TRUE, 7, CD_ANY, 0), DDI_ERROR);
}

TEST(ClipObject, TheRegionAsAPathIsHandedOutAndTakenBack) {
  ClipObject clip(RECTL{0, 0, 100, 100}, {kTopLeft, kBottomRight});
  // The caller gets a path of its own and has to give it back with EngDeletePath.
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip.Get());
  ASSERT_NE(path, nullptr);
  EngDeletePath(path);
  PATHOBJ foreign{};
  EngDeletePath(&foreign);  // not the engine's: left alone
  // A zeroed CLIPOBJ that no ClipObject made has no region behind it, so the answer is null.
  CLIPOBJ notMade{};
  EXPECT_EQ(CLIPOBJ_ppoGetPath(&notMade), nullptr);
}

// Owns one palette of each kind and deletes them at the end of the test. Declare it before the
// brushes and translations that use its handles, so that it is destroyed after them.
struct Palettes {
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  HPALETTE mono;
  HPALETTE fourColors;
  // The masks are red, green and blue: five bits at the top, six in the middle and five at the
  // bottom.
  HPALETTE bits565 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  Palettes() {
    ULONG blackWhite[2] = {0x000000, 0xFFFFFF};
    mono = EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0);
    ULONG four[4] = {0x000000, 0x0000FF, 0x00FF00, 0xFFFFFF};  // black, red, green, white
    fourColors = EngCreatePalette(PAL_INDEXED, 4, four, 0, 0, 0);
  }
  ~Palettes() {
    for (HPALETTE p : {rgb, bgr, mono, fourColors, bits565}) EngDeletePalette(p);
  }
};

TEST(BrushObject, SolidColourTakesTheTargetPalettesForm) {
  Palettes palettes;
  HSURF bitmap = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, 0, nullptr));
  SURFOBJ* surface = EngLockSurface(bitmap);
  // A direct-colour palette gives a converted colour and an indexed one the number of the nearest
  // entry. COLORREF keeps red in the low byte, so RGB(0x12, 0x34, 0x56) is 0x563412 and turns into
  // 0x123456 for BGR. In 565, full red and blue give 0xF800 | 0x001F = 0xF81F.
  struct Case {
    HPALETTE palette;
    COLORREF color;
    ULONG solid;
  } cases[] = {
      {palettes.rgb, RGB(0x12, 0x34, 0x56), 0x563412},  // RGB even on a one-bit surface
      {palettes.bgr, RGB(0x12, 0x34, 0x56), 0x123456},
      {palettes.mono, RGB(0xFF, 0xFF, 0xFF), 1},
      {palettes.mono, RGB(0x10, 0x10, 0x10), 0},
      {palettes.mono, RGB(0xC0, 0xC0, 0xC0), 1},
      {palettes.fourColors, RGB(0xF0, 0x10, 0x10), 1},
      {palettes.bits565, RGB(0xFF, 0x00, 0xFF), 0xF81F},
  };
  for (const Case& test : cases) {
    BrushObject brush({BrushDescription::Style::Solid, test.color},
                      {surface, test.palette, nullptr});
    EXPECT_EQ(brush.Get()->iSolidColor, test.solid) << std::hex << test.color;
    // The original colour is returned even where iSolidColor is only a near match, such as index 1
    // for 0xC0C0C0.
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(brush.Get()), test.color);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.Get()), nullptr);  // nothing to realise
  }
  BrushDescription hatch{BrushDescription::Style::Hatch, RGB(0, 0, 0xFF), HS_CROSS};
  BrushObject hatched(hatch, {surface, palettes.rgb, nullptr});
  EXPECT_EQ(hatched.Get()->iSolidColor, 0xFFFFFFFFu);
  EngUnlockSurface(surface);
  EngDeleteSurface(bitmap);
}

TEST(BrushObject, RealisationMemoryBelongsToTheBrush) {
  Palettes palettes;
  // No surface and no device are given, so the memory calls have to work without a driver.
  BrushObject brush({BrushDescription::Style::Hatch, 0, HS_VERTICAL},
                    {nullptr, palettes.rgb, nullptr});
  void* memory = BRUSHOBJ_pvAllocRbrush(brush.Get(), 100);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(brush.Get()->pvRbrush, memory);
  // Once memory is attached, asking for the realisation returns that same block.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.Get()), memory);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(static_cast<BYTE*>(memory)[i], 0);
  // A brush the engine did not make gets no memory.
  BRUSHOBJ foreign{0xFFFFFFFF, nullptr, 0};
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(&foreign, 16), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&foreign), nullptr);
}

TEST(Translation, FlagsVectorAndColoursBetweenPalettes) {
  Palettes palettes;
  Translation same(palettes.rgb, palettes.rgb);
  // Equal palettes need no conversion: colours pass unchanged and there is no vector to hand out.
  EXPECT_EQ(same.Get()->flXlate, ULONG(XO_TRIVIAL));
  EXPECT_EQ(XLATEOBJ_iXlate(same.Get(), 0x123456), 0x123456u);
  EXPECT_EQ(XLATEOBJ_piVector(same.Get()), nullptr);

  Translation fromFour(palettes.fourColors, palettes.bgr);
  // An indexed source has few colours, so all are converted in advance, one vector entry per
  // source index. Entry 1 is red, 0x0000FF in the source's palette and 0xFF0000 in BGR.
  EXPECT_EQ(fromFour.Get()->flXlate, ULONG(XO_TABLE));
  ASSERT_EQ(fromFour.Get()->cEntries, 4u);
  ULONG* vector = XLATEOBJ_piVector(fromFour.Get());
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(std::vector<ULONG>(vector, vector + 4),
            (std::vector<ULONG>{0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF}));
  EXPECT_EQ(XLATEOBJ_iXlate(fromFour.Get(), 1), 0xFF0000u);

  Translation toMono(palettes.rgb, palettes.mono);
  EXPECT_EQ(XLATEOBJ_iXlate(toMono.Get(), 0xF0F0F0), 1u);
  EXPECT_EQ(XLATEOBJ_iXlate(toMono.Get(), 0x202020), 0u);
  Translation toBgr(palettes.rgb, palettes.bgr);
  // Neither trivial nor a table: a direct-colour source is converted colour by colour in
  // XLATEOBJ_iXlate.
  EXPECT_EQ(toBgr.Get()->flXlate, 0u);
  EXPECT_EQ(XLATEOBJ_iXlate(toBgr.Get(), 0x0000FF), 0xFF0000u);
  Translation from565(palettes.bits565, palettes.rgb);
  // The five red bits widen to the full 0xFF, not to 0xF8, so that full intensity stays full.
  EXPECT_EQ(XLATEOBJ_iXlate(from565.Get(), 0xF800), 0x0000FFu);
  EXPECT_EQ(XLATEOBJ_iXlate(from565.Get(), 0x07E0), 0x00FF00u);
}

TEST(Translation, PalettesAndMasksAreHandedOut) {
  Palettes palettes;
  Translation translation(palettes.fourColors, palettes.bits565);
  // With no buffer and a count of 0 the call returns the number of entries, which tells a driver
  // how much room to provide.
  EXPECT_EQ(XLATEOBJ_cGetPalette(translation.Get(), XO_SRCPALETTE, 0, nullptr), 4u);
  ULONG entries[4] = {};
  EXPECT_EQ(XLATEOBJ_cGetPalette(translation.Get(), XO_SRCPALETTE, 4, entries), 4u);
  EXPECT_EQ(entries[1], 0x0000FFu);
  // A smaller request is met in part, and the result is the number of entries written.
  EXPECT_EQ(XLATEOBJ_cGetPalette(translation.Get(), XO_SRCPALETTE, 2, entries), 2u);
  ULONG masks[3] = {};
  // The masks come in the order red, green, blue.
  EXPECT_EQ(XLATEOBJ_cGetPalette(translation.Get(), XO_DESTBITFIELDS, 3, masks), 3u);
  EXPECT_EQ(masks[0], 0xF800u);
  EXPECT_EQ(masks[2], 0x001Fu);
  // The source palette is indexed and has no masks, so the result is 0, as it is for an unknown
  // query such as 99.
  EXPECT_EQ(XLATEOBJ_cGetPalette(translation.Get(), XO_SRCBITFIELDS, 3, masks), 0u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(translation.Get(), 99, 3, masks), 0u);
  XLATEOBJ foreign{};
  EXPECT_EQ(XLATEOBJ_cGetPalette(&foreign, XO_SRCPALETTE, 3, masks), 0u);
  // A null translation means no conversion, so the colour comes back as it was.
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 7), 7u);
}

}  // namespace
