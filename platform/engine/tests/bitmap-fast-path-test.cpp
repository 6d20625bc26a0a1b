// The engine's fast paths on one-bit targets against its general paths: halftoning an image that
// is not shrunk (against the same stretch through a mask that lets every pixel through) and the
// one-bit blits a byte at a time (against the same blit onto an 8-bit target, pixel by pixel), on
// odd widths and offsets, palettes of 1, 4 and 8 bits, aligned and unaligned, top-down and
// bottom-up sources.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <random>
#include <vector>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"

namespace {

using namespace platform::engine;

// Owns a one-bit, 4-bit or 8-bit engine bitmap and keeps it locked for its whole life, so that the
// tests can reach its pixels at any time. The handle is declared before the surface because
// members are initialised in that order and the lock needs the handle.
struct Bitmap {
  HSURF handle;
  SURFOBJ* surface;
  // A width in bytes of 0 and null bits leave the row stride and the memory to the engine. Passing
  // 0 as flags, without BMF_TOPDOWN, gives a bottom-up bitmap.
  Bitmap(LONG cx, LONG cy, ULONG format, FLONG flags = BMF_TOPDOWN)
      : handle(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, flags, nullptr))),
        surface(EngLockSurface(handle)) {}
  // The lock is given back before the surface it belongs to is deleted.
  ~Bitmap() {
    EngUnlockSurface(surface);
    EngDeleteSurface(handle);
  }
  SURFOBJ* Get() const { return surface; }
  LONG Width() const { return surface->sizlBitmap.cx; }
  LONG Height() const { return surface->sizlBitmap.cy; }
  ULONG At(LONG x, LONG y) const { return ReadPixel(surface, x, y); }
  // Values run from 0 to values - 1. Pixels are drawn row by row, one random number each, so two
  // bitmaps of one size filled from equally seeded generators hold the same pixels.
  void Fill(std::mt19937& random, ULONG values) {
    for (LONG y = 0; y < Height(); ++y)
      for (LONG x = 0; x < Width(); ++x) WritePixel(surface, x, y, random() % values);
  }
  // The pixels of another bitmap of the same size, in this bitmap's format.
  void CopyPixelsOf(const Bitmap& other) {
    // Copies index values, not colours: a 0 or 1 of a one-bit bitmap becomes the byte 0 or 1 of an
    // 8-bit one.
    for (LONG y = 0; y < Height(); ++y)
      for (LONG x = 0; x < Width(); ++x) WritePixel(surface, x, y, other.At(x, y));
  }
};

// The first pixel where two bitmaps differ (compared by their pixels' lowest bits), as "x,y";
// empty when none does.
std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
  // The loops follow a's size, so b must be at least as large. Only the lowest bit counts because
  // an inverting rop on an 8-bit target flips the whole byte: 0 becomes 0xFF and 1 becomes 0xFE,
  // whose lowest bits are the 1 and 0 a one-bit target holds.
  for (LONG y = 0; y < a.Height(); ++y)
    for (LONG x = 0; x < a.Width(); ++x)
      if ((a.At(x, y) & 1) != (b.At(x, y) & 1)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

struct Palette {
  HPALETTE handle;
  explicit Palette(const std::vector<ULONG>& colors)
      : handle(EngCreatePalette(PAL_INDEXED, ULONG(colors.size()),
                                const_cast<ULONG*>(colors.data()), 0, 0, 0)) {}
  ~Palette() { EngDeletePalette(handle); }
};

TEST(HalftoneOneToOne, DecidesEveryPixelAsTheGeneralPathDoes) {
  // The fixed seed makes each run draw the same images, so a case named by the trace can be
  // repeated.
  std::mt19937 random(1216);
  struct Source {
    ULONG format, entries;
  };
  const Source sources[] = {{BMF_1BPP, 2}, {BMF_4BPP, 16}, {BMF_8BPP, 256}};
  struct Placement {
    const char* name;
    RECTL to, from;  // on a 61 x 23 target, from a 29 x 13 source
  };
  // Right and bottom edges are exclusive: the third placement stretches 25 x 10 pixels to 50 x 20.
  // The mirrored one has left and top beyond right and bottom, the next asks for columns 29 to 39
  // that the source lacks, and the last covers more than the target on all four sides.
  const Placement placements[] = {
      {"one to one, aligned", {0, 0, 29, 13}, {0, 0, 29, 13}},
      {"one to one, odd offsets", {3, 5, 30, 16}, {2, 1, 29, 12}},
      {"grown twice, from byte 8", {8, 1, 58, 21}, {0, 0, 25, 10}},
      {"grown unevenly", {13, 2, 60, 23}, {5, 3, 22, 11}},
      {"mirrored both ways", {40, 20, 3, 2}, {1, 1, 29, 13}},
      {"reaching past the source", {5, 0, 45, 20}, {20, 6, 40, 16}},
      {"past the target's edges", {-7, -3, 70, 30}, {0, 0, 29, 13}},
  };
  // Gammas of 10000 and the reference points 0 and 10000 are neutral; contrast 20, brightness 10
  // and colourfulness 30 are what changes the colours.
  COLORADJUSTMENT brighter{
      sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 20, 10, 30, 0};
  // The same two colours in either order, so that white is bit 1 on one target and bit 0 on the
  // other.
  ULONG blackWhite[2] = {0x000000, 0xFFFFFF}, whiteBlack[2] = {0xFFFFFF, 0x000000};
  HPALETTE monochrome[2] = {EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0),
                            EngCreatePalette(PAL_INDEXED, 2, whiteBlack, 0, 0, 0)};
  // Random colours, a grey ramp (decided by comparing values), a ramp too dark for the
  // lightest thresholds and a falling ramp.
  enum Colors { kRandom, kRamp, kDarkRamp, kFalling };
  for (const Source& source : sources)
    for (Colors kind : {kRandom, kRamp, kDarkRamp, kFalling}) {
      std::vector<ULONG> colors;
      for (ULONG i = 0; i < source.entries; ++i) {
        // Spreads the entries evenly over 0 to 255: with 16 entries the step is 17, with two the
        // levels are 0 and 255. The divisor is at least 1, as the smallest palette has two
        // entries.
        ULONG level = i * 255 / (source.entries - 1);
        // The top level becomes 255 * 3 / 4 = 191.
        if (kind == kDarkRamp) level = level * 3 / 4;
        if (kind == kFalling) level = 255 - level;
        // Multiplying by 0x010101 repeats the level in all three colour bytes, so 51 (0x33) gives
        // the grey 0x333333.
        colors.push_back(kind == kRandom ? random() & 0xFFFFFF : level * 0x010101);
      }
      Palette palette(colors);
      Bitmap image(29, 13, source.format);
      image.Fill(random, source.entries);
      for (HPALETTE target : monochrome) {
        Translation translation(palette.handle, target);
        for (const Placement& placement : placements) {
          // The cast gives both list elements the type COLORADJUSTMENT*, without which the loop's
          // list type could not be deduced.
          for (const COLORADJUSTMENT* adjustment :
               {static_cast<COLORADJUSTMENT*>(nullptr), &brighter}) {
            SCOPED_TRACE(testing::Message()
                         << placement.name << ", format " << source.format << ", colours " << kind
                         << (target == monochrome[1] ? ", white is 0" : "")
                         << (adjustment ? ", adjusted" : ""));
            Bitmap fast(61, 23, BMF_1BPP), general(61, 23, BMF_1BPP);
            // Both targets start from one seed and so from the same noise. A pixel that only one
            // path writes outside the placement then shows up as a difference too.
            unsigned seed = random();
            std::mt19937 first(seed), second(seed);
            fast.Fill(first, 2);
            general.Fill(second, 2);
            // A mask letting every pixel through takes the general path.
            RECTL from = OrderedRect(placement.from);
            // The mask has the size of the source rectangle and is read from its own corner, so it
            // covers that rectangle pixel for pixel, even where the rectangle leaves the image.
            Bitmap mask(from.right - from.left, from.bottom - from.top, BMF_1BPP);
            RECTL whole{0, 0, mask.Width(), mask.Height()};
            EngEraseSurface(mask.Get(), &whole, 1);
            POINTL origin{3, 7}, maskPoint{0, 0};
            // Copies, because the placement is const and EngStretchBlt takes plain pointers. From
            // here on source is the rectangle and hides the loop's format entry.
            RECTL to = placement.to, source = placement.from;
            ASSERT_TRUE(EngStretchBlt(fast.Get(), image.Get(), nullptr, nullptr, translation.Get(),
                                      const_cast<COLORADJUSTMENT*>(adjustment), &origin, &to,
                                      &source, nullptr, HALFTONE));
            ASSERT_TRUE(EngStretchBlt(general.Get(), image.Get(), mask.Get(), nullptr,
                                      translation.Get(), const_cast<COLORADJUSTMENT*>(adjustment),
                                      &origin, &to, &source, &maskPoint, HALFTONE));
            // Comparing with an empty string puts the first differing pixel in the failure
            // message.
            EXPECT_EQ(FirstDifference(fast, general), "");
          }
        }
      }
    }
  for (HPALETTE palette : monochrome) EngDeletePalette(palette);
}

// Runs 3 translations, 5 rops, 5 target offsets, 5 source offsets and 6 widths, 2250 blits on each
// kind of target. The 8-bit target takes the same indexes, so its lowest bits are the expected
// result.
TEST(OneBitBlit, EachRopAndOffsetGivesThePixelsOfTheGeneralPath) {
  std::mt19937 random(1217);
  ULONG blackWhite[2] = {0x000000, 0xFFFFFF}, whiteBlack[2] = {0xFFFFFF, 0x000000};
  HPALETTE mono = EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0);
  HPALETTE reversed = EngCreatePalette(PAL_INDEXED, 2, whiteBlack, 0, 0, 0);
  // In the reversed palette black is index 1 and white index 0, so the second translation swaps
  // the bits.
  Translation same(mono, mono), inverting(mono, reversed);
  struct Named {
    const char* name;
    XLATEOBJ* translation;
  };
  const Named translations[] = {{"none", nullptr},
                                {"same", same.Get()},
                                {"inverting", inverting.Get()}};
  // Source copy, inverted source copy, and the XOR, AND and OR of source and target. Both bytes of
  // each are equal, so no mask is involved.
  const ROP4 rops[] = {0xCCCC, 0x3333, 0x6666, 0x8888, 0xEEEE};
  Bitmap source(83, 5, BMF_1BPP);
  source.Fill(random, 2);
  for (const Named& named : translations) {
    for (ROP4 rop : rops) {
      for (LONG left : {0, 1, 5, 8, 13}) {
        for (LONG sourceX : {0, 3, 8, 11, 70}) {
          for (LONG width : {1, 3, 8, 13, 40, 67}) {
            SCOPED_TRACE(testing::Message()
                         << named.name << " rop " << std::hex << rop << std::dec << " left " << left
                         << " source x " << sourceX << " width " << width);
            Bitmap fast(90, 4, BMF_1BPP), general(90, 4, BMF_8BPP);
            fast.Fill(random, 2);
            // The last three rops read the target, so both targets have to begin with the same
            // pixels.
            general.CopyPixelsOf(fast);
            // The source's right edge cuts the widest parts short.
            RECTL area{left, 1, left + width, 4};
            POINTL from{sourceX, 2};
            for (const Bitmap* target : {&fast, &general})
              ASSERT_TRUE(EngBitBlt(target->Get(), source.Get(), nullptr, nullptr,
                                    named.translation, &area, &from, nullptr, nullptr, nullptr,
                                    rop));
            EXPECT_EQ(FirstDifference(fast, general), "");
          }
        }
      }
    }
  }
  EngDeletePalette(mono);
  EngDeletePalette(reversed);
}

TEST(OneBitBlit, ACopyFromAnotherBitmapGivesThePixelsOfTheGeneralPath) {
  // Source copies from another one-bit bitmap translate the source's whole bytes straight into
  // the target's rows: top-down and bottom-up sources, every kind of two-colour translation,
  // source and target bytes lined up or not, parts of two bytes and more, reaching past the
  // source's edges.
  std::mt19937 random(1219);
  ULONG blackWhite[2] = {0x000000, 0xFFFFFF}, whiteBlack[2] = {0xFFFFFF, 0x000000};
  ULONG allBlack[2] = {0x000000, 0x000000}, allWhite[2] = {0xFFFFFF, 0xFFFFFF};
  HPALETTE mono = EngCreatePalette(PAL_INDEXED, 2, blackWhite, 0, 0, 0);
  HPALETTE reversed = EngCreatePalette(PAL_INDEXED, 2, whiteBlack, 0, 0, 0);
  HPALETTE black = EngCreatePalette(PAL_INDEXED, 2, allBlack, 0, 0, 0);
  HPALETTE white = EngCreatePalette(PAL_INDEXED, 2, allWhite, 0, 0, 0);
  // Inverting goes from the reversed palette here: source 0 is white and becomes 1. With two equal
  // source colours both bits end up as 0 (black) or as 1 (white), whatever the source holds.
  Translation same(mono, mono), inverting(reversed, mono), toBlack(black, mono),
      toWhite(white, mono);
  struct Named {
    const char* name;
    XLATEOBJ* translation;
  };
  const Named translations[] = {{"none", nullptr},
                                {"same", same.Get()},
                                {"inverting", inverting.Get()},
                                {"all black", toBlack.Get()},
                                {"all white", toWhite.Get()}};
  for (FLONG layout : {FLONG{BMF_TOPDOWN}, FLONG{0}}) {
    Bitmap source(150, 7, BMF_1BPP, layout);
    source.Fill(random, 2);
    for (const Named& named : translations) {
      for (LONG left : {0, 3, 8, 13}) {
        for (LONG sourceShift : {0, 8, 3, -3, -16}) {
          for (LONG width : {9, 16, 17, 64, 100, 130}) {
            // Shifts of 0, 8 and -16 keep source and target pixels at the same bit of their bytes,
            // 3 and -3 do not. Left 0 with shift -16 starts 16 pixels before the source, and left
            // 13 with shift 8 and width 130 ends at 151, one past its 150 columns.
            LONG sourceX = left + sourceShift;
            SCOPED_TRACE(testing::Message()
                         << named.name << (layout ? " top-down" : " bottom-up") << " left " << left
                         << " source x " << sourceX << " width " << width);
            Bitmap fast(160, 6, BMF_1BPP), general(160, 6, BMF_8BPP);
            fast.Fill(random, 2);
            general.CopyPixelsOf(fast);
            RECTL area{left, 1, left + width, 6};
            POINTL from{sourceX, 1};
            for (const Bitmap* target : {&fast, &general})
              ASSERT_TRUE(EngBitBlt(target->Get(), source.Get(), nullptr, nullptr,
                                    named.translation, &area, &from, nullptr, nullptr, nullptr,
                                    0xCCCC));
            EXPECT_EQ(FirstDifference(fast, general), "");
          }
        }
      }
    }
  }
  for (HPALETTE palette : {mono, reversed, black, white}) EngDeletePalette(palette);
}

TEST(OneBitBlit, ACopyOntoItsOwnBitsReadsEachRowBeforeWritingIt) {
  std::mt19937 random(1218);
  // Right, left, right and down, left and up: each moves a 37 x 3 area onto a place that overlaps
  // it, so a wrong order of reading and writing would spread pixels already copied.
  for (POINTL shift : {POINTL{3, 0}, POINTL{-5, 0}, POINTL{8, 1}, POINTL{-11, -1}}) {
    SCOPED_TRACE(testing::Message() << shift.x << "," << shift.y);
    Bitmap bits(70, 6, BMF_1BPP), before(70, 6, BMF_1BPP);
    bits.Fill(random, 2);
    RECTL all{0, 0, 70, 6};
    POINTL zero{0, 0};
    // The snapshot has to be taken before the copy, which overwrites part of its own source.
    ASSERT_TRUE(EngCopyBits(before.Get(), bits.Get(), nullptr, nullptr, &all, &zero));
    RECTL area{20 + shift.x, 2 + shift.y, 57 + shift.x, 5 + shift.y};
    POINTL from{20, 2};
    ASSERT_TRUE(EngCopyBits(bits.Get(), bits.Get(), nullptr, nullptr, &area, &from));
    for (LONG y = 0; y < 6; ++y)
      for (LONG x = 0; x < 70; ++x) {
        bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        // A copied pixel came from the place one shift back: with shift 3,0 pixel (23, 2) must
        // hold what (20, 2) held before. Pixels outside the area must not change.
        ULONG expected = inside ? before.At(x - shift.x, y - shift.y) : before.At(x, y);
        ASSERT_EQ(bits.At(x, y), expected) << x << "," << y;
      }
  }
}

}  // namespace
