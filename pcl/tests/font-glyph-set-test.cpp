// Glyph sets: finding a set by its masks, merging single-symbol-set sets, the codes of a merged
// set's glyphs, and the list loaded from a font resource module.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/tests/font-fixture.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace {

using font_fixture::HandDevice;
using font_fixture::SingleByteGlyphSet;

const GlyphCodeEntry* CodeEntries(const GlyphSetResource* set) {
  return reinterpret_cast<const GlyphCodeEntry*>(reinterpret_cast<const BYTE*>(set) +
                                                 set->codeEntries);
}
const SymbolSetEntry* SymbolSets(const GlyphSetResource* set) {
  return reinterpret_cast<const SymbolSetEntry*>(reinterpret_cast<const BYTE*>(set) +
                                                 set->symbolSets);
}

// "0N" holds A at 0x41 and A-grave at 0xC0; "8U" holds A at 0x41 and A-grave at 0xA1.
struct TwoLatinSets : ::testing::Test {
  std::vector<BYTE> latin1 = SingleByteGlyphSet("0N", 14, 0x2, 0, {{0x41, 0x41}, {0xC0, 0xC0}});
  std::vector<BYTE> roman8 = SingleByteGlyphSet("8U", 277, 0x1, 0, {{0x41, 0x41}, {0xC0, 0xA1}});
  KernelInstance kernel{0};
  HandDevice hand{kernel};
  void SetUp() override { hand.SetGlyphSets({&latin1, &roman8}); }
  void TearDown() override { FreeSharedGlyphSets(); }
};

TEST_F(TwoLatinSets, ACharacterAtDifferentCodesKeepsTheFirstSetsCodeAndMask) {
  const GlyphSetResource* merged = FindGlyphSet(hand.get(), 0x3, 0);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->kind, kGlyphSetMerged);
  EXPECT_EQ(merged->format, kMergedGlyphSetFormat);
  EXPECT_EQ(merged->maskLow, 0x3u);
  EXPECT_EQ(merged->runCount, 2);  // U+0041 and U+00C0
  ASSERT_EQ(merged->glyphCount, 2);
  EXPECT_EQ(merged->size, 56u + 6 * 2 + 16 * 2 + 16 * 2);
  const GlyphCodeEntry* entries = CodeEntries(merged);
  EXPECT_EQ(entries[0].unicode, 0x41);
  EXPECT_EQ(entries[0].code, 0x41);
  EXPECT_EQ(entries[0].maskLow, 0x3u);  // both sets agree on A
  EXPECT_EQ(entries[1].unicode, 0xC0);
  EXPECT_EQ(entries[1].code, 0xC0);
  EXPECT_EQ(entries[1].maskLow, 0x2u);  // "8U" has it elsewhere and adds nothing
  // Symbol sets from the highest mask bit down.
  ASSERT_EQ(merged->symbolSetCount, 2);
  EXPECT_STREQ(SymbolSets(merged)[0].id, "0N");
  EXPECT_STREQ(SymbolSets(merged)[1].id, "8U");
  // Found again on the device's list, not merged twice.
  EXPECT_EQ(FindGlyphSet(hand.get(), 0x3, 0), merged);
  EXPECT_EQ(hand.get()->fonts.glyphSetCount, 3u);
}

TEST_F(TwoLatinSets, AMergedGlyphsSymbolSetIsTheSelectedOneWhenItHoldsTheGlyph) {
  const GlyphSetResource* merged = FindGlyphSet(hand.get(), 0x3, 0);
  ASSERT_NE(merged, nullptr);
  struct Case {
    WORD selected;
    ULONG glyph;
    ULONG code;
    const char* symbolSet;
  } cases[] = {
      {0, 0, 0x41, "0N"},    // nothing selected: the first set holding it
      {277, 0, 0x41, "8U"},  // "8U" selected and holds A
      {277, 1, 0xC0, "0N"},  // "8U" does not hold A-grave at 0xC0
      {0, 2, 0, "0N"},       // beyond the glyphs: no code
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.glyph);
    hand.get()->fonts.selectedSymbolSet[0] = test.selected;
    const SymbolSetEntry* symbolSet = nullptr;
    EXPECT_EQ(GlyphSetCode(hand.get(), merged, test.glyph, FALSE, &symbolSet), test.code);
    ASSERT_NE(symbolSet, nullptr);
    EXPECT_STREQ(symbolSet->id, test.symbolSet);
  }
}

TEST_F(TwoLatinSets, MasksNoMergeReproducesGiveNoGlyphSet) {
  EXPECT_EQ(FindGlyphSet(hand.get(), 0x5, 0), nullptr);  // bit 2 is in no set
  EXPECT_EQ(FindGlyphSet(hand.get(), 0, 0), nullptr);
  EXPECT_EQ(hand.get()->fonts.glyphSetCount, 2u);
  EXPECT_EQ(pdlHeapBlocksInUse(), 1);  // the device's list only: the failed merge was freed
}

TEST_F(TwoLatinSets, AFontWhoseMasksCannotBeMergedIsLeftOut) {
  font_fixture::FontDescription description;
  description.maskLow = 0x5;
  description.widths = {100, 100};
  std::vector<BYTE> record = font_fixture::FontRecord(description);
  BOOL unscaled = FALSE;
  BOOL owned = TRUE;
  const GlyphSetResource* glyphSet = nullptr;
  EXPECT_EQ(LoadDeviceFont(hand.get(), 0, &unscaled, &glyphSet, record.data(), ULONG(record.size()),
                           &owned),
            nullptr);
  EXPECT_FALSE(owned);
}

// The shared list cut back to what it held before: the later merges are freed, the earlier one
// is kept, and a set freed so is merged anew when asked for again.
TEST(GlyphSets, FreeingTheSetsMergedSinceACountKeepsTheEarlierOnes) {
  std::vector<BYTE> first = SingleByteGlyphSet("0N", 14, 0x1, 0, {{0x41, 0x41}});
  std::vector<BYTE> second = SingleByteGlyphSet("8U", 277, 0x2, 0, {{0x42, 0x42}});
  std::vector<BYTE> third = SingleByteGlyphSet("0U", 21, 0x4, 0, {{0x43, 0x43}});
  KernelInstance kernel{0};
  const GlyphSetResource* kept = nullptr;
  {
    HandDevice hand{kernel};
    hand.SetGlyphSets({&first, &second, &third});
    kept = FindGlyphSet(hand.get(), 0x3, 0);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(SharedGlyphSetCount(), 1u);
    ASSERT_NE(FindGlyphSet(hand.get(), 0x6, 0), nullptr);
    ASSERT_NE(FindGlyphSet(hand.get(), 0x5, 0), nullptr);
    EXPECT_EQ(SharedGlyphSetCount(), 3u);
  }
  FreeSharedGlyphSets(1);
  EXPECT_EQ(SharedGlyphSetCount(), 1u);
  // A count at or past the list's frees nothing.
  FreeSharedGlyphSets(5);
  EXPECT_EQ(SharedGlyphSetCount(), 1u);
  {
    // A device made now is given the kept set again, and merges the others anew.
    HandDevice hand{kernel};
    hand.SetGlyphSets({&first, &second, &third});
    EXPECT_EQ(FindGlyphSet(hand.get(), 0x3, 0), kept);
    EXPECT_EQ(kept->maskLow, 0x3u);
    EXPECT_EQ(SharedGlyphSetCount(), 1u);
    const GlyphSetResource* again = FindGlyphSet(hand.get(), 0x6, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->maskLow, 0x6u);
    EXPECT_EQ(again->glyphCount, 2);
    EXPECT_EQ(SharedGlyphSetCount(), 2u);
  }
  FreeSharedGlyphSets();
  EXPECT_EQ(SharedGlyphSetCount(), 0u);
}

TEST(GlyphSets, TheDefaultMarkAndTheAllLatinMasksAskForTheDefaultSet) {
  std::vector<BYTE> defaults = SingleByteGlyphSet("0N", 14, kDefaultSymbolSetMaskLow,
                                                  kDefaultSymbolSetMaskHigh, {{0x41, 0x41}});
  KernelInstance kernel(0);
  HandDevice hand(kernel);
  hand.SetGlyphSets({&defaults});
  const auto* set = reinterpret_cast<const GlyphSetResource*>(defaults.data());
  EXPECT_EQ(FindGlyphSet(hand.get(), 0, kSymbolSetMaskUseDefault), set);
  EXPECT_EQ(FindGlyphSet(hand.get(), 0x07FFFFFF, 0), set);
  EXPECT_EQ(FindGlyphSet(hand.get(), kDefaultSymbolSetMaskLow, kDefaultSymbolSetMaskHigh), set);
}

TEST(GlyphSets, TheListEndsAtTheFirstMissingId) {
  KernelInstance kernel(0);
  kernel.UseFontResources(EngLoadModule(const_cast<LPWSTR>(font_fixture::kFontFixture)));
  ASSERT_NE(kernel.instance()->resourceModule, nullptr);
  HandDevice hand(kernel);
  // Ids 1 and 3 are there, 2 is not: only set 1 is loaded, and without the default masks no
  // default can be merged from it.
  EXPECT_FALSE(LoadGlyphSets(hand.get()));
  ASSERT_EQ(hand.get()->fonts.glyphSetCount, 1u);
  EXPECT_EQ(hand.get()->fonts.glyphSets[0]->maskLow, 0x2u);
  EXPECT_EQ(hand.get()->fonts.defaultGlyphSet, nullptr);
}

TEST(GlyphSets, VelmarXGivesEveryModelADefaultGlyphSet) {
  for (int model = 0; model < 3; ++model) {
    SCOPED_TRACE(model);
    KernelInstance kernel(model);
    HandDevice hand(kernel);
    ASSERT_TRUE(LoadGlyphSets(hand.get()));
    const GlyphSetResource* set = hand.get()->fonts.defaultGlyphSet;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->maskLow, kDefaultSymbolSetMaskLow);
    EXPECT_EQ(set->maskHigh, kDefaultSymbolSetMaskHigh);
    EXPECT_EQ(hand.get()->fonts.defaultSymbolSets, SymbolSets(set));
    FreeSharedGlyphSets();
  }
}

}  // namespace
