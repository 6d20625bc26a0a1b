// The per-resolution rendering records (model field 47): the printer memory that page protection
// reserves, and the halftone sets of the dither types. The sets are ordered dithers: each pixel
// of the cell has a rank in the recursive (Bayer) order, and the pattern of level k blackens the
// pixels of the lowest ranks, so that every level holds the black pixels of the levels below it.
// At 300 dpi every dither type uses the 8 x 8 set of 65 levels; at 600 dpi types 0 and 1 use the
// 16 x 16 set of 129 levels and type 2 the 8 x 8 set.
#include "settings/model/command-scripts-private.h"

namespace {

// The rank of pixel (x, y) in a cell of 2^bits pixels a side: the 2 x 2 order {0, 2; 3, 1} of
// the largest quadrants gives the lowest digit, that of the smallest the highest.
constexpr int DitherRank(int x, int y, int bits) {
  constexpr int kQuadrantRank[2][2] = {{0, 2}, {3, 1}};  // [y bit][x bit]
  int rank = 0;
  for (int level = 0, weight = 1; level < bits; ++level, weight *= 4) {
    int bit = bits - 1 - level;
    rank += kQuadrantRank[(y >> bit) & 1][(x >> bit) & 1] * weight;
  }
  return rank;
}

template <int Bits, int Levels>
struct HalftoneSet {
  static constexpr int kSide = 1 << Bits;
  static constexpr int kBytesPerRow = kSide / 8;
  static constexpr int kBytesPerPattern = kBytesPerRow * kSide;
  // Level k blackens the pixels whose rank is below k x kStep.
  static constexpr int kStep = kSide * kSide / (Levels - 1);
  static_assert(kStep * (Levels - 1) == kSide * kSide);

  BYTE levelMap[256];
  BYTE patterns[Levels * kBytesPerPattern];

  consteval HalftoneSet() : levelMap{}, patterns{} {
    for (int darkness = 0; darkness < 256; ++darkness)
      levelMap[darkness] = static_cast<BYTE>((darkness * (Levels - 1) + 127) / 255);
    for (int level = 0; level < Levels; ++level) {
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          if (DitherRank(x, y, Bits) >= level * kStep) continue;
          patterns[level * kBytesPerPattern + y * kBytesPerRow + x / 8] |=
              static_cast<BYTE>(0x80 >> (x % 8));
        }
      }
    }
  }

  constexpr DitherRecord Record() const {
    return {kSide,
            kSide,
            kBytesPerRow,
            kBytesPerPattern,
            levelMap,
            static_cast<WORD>(sizeof(patterns)),
            0,
            Levels,
            patterns};
  }
};

constexpr HalftoneSet<3, 65> kCell8 = {};
constexpr HalftoneSet<4, 129> kCell16 = {};
constexpr DitherRecord kDither8 = kCell8.Record();
constexpr DitherRecord kDither16 = kCell16.Record();

constexpr const DitherRecord* kHalftones300[kDitherTypeCount] = {&kDither8, &kDither8, &kDither8};
constexpr const DitherRecord* kHalftones600[kDitherTypeCount] = {&kDither16, &kDither16, &kDither8};

// By iPageProtection, in KB.
constexpr ULONG kPageProtection300[kPageProtectionCount] = {0, 869, 869, 1068};
constexpr ULONG kPageProtection600[kPageProtectionCount] = {0, 1738, 1738, 2136};

}  // namespace

// By iResolution: 300 dpi, then 600 dpi.
constinit const RenderingRecord kRenderingRecords[kResolutionCount] = {
    {kPageProtection300, kHalftones300, nullptr},
    {kPageProtection600, kHalftones600, nullptr},
};
