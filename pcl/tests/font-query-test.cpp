// The engine's font queries on device fonts: the face count and metrics, kerning pairs and glyph
// trees, glyph data and device metrics at a transform, and advance widths.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <platform/engine-fonts.h>
#include <platform/engine-objects.h>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/tests/font-fixture.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace {

using font_fixture::FontDescription;
using font_fixture::FontRecord;
using font_fixture::HandDevice;
using font_fixture::SingleByteGlyphSet;
using platform::engine::TransformObject;

constexpr ULONG kInvalidParameter = 87;

struct QueryDevice : ::testing::Test {
  KernelInstance kernel{0};
  HandDevice hand{kernel, 300};
  // A-E at glyphs 0-4 in "0N".
  std::vector<BYTE> latin1 = SingleByteGlyphSet(
      "0N", 14, 0x2, 0, {{0x41, 0x41}, {0x42, 0x42}, {0x43, 0x43}, {0x44, 0x44}, {0x45, 0x45}});
  std::vector<BYTE> withSet;
  std::vector<BYTE> withoutSet;
  void SetUp() override {
    FontDescription description;
    description.maskLow = 0x2;
    description.widths = {100, 110, 0, 130, 140};
    description.widthCount = 5;
    withSet = FontRecord(description);
    FontDescription codes;
    codes.charset = 2;
    codes.widths = std::vector<WORD>(256, 0);
    codes.widths[32] = 60;
    codes.widths[33] = 70;
    codes.widths[40] = 80;
    withoutSet = FontRecord(codes);
    hand.SetFonts({{&withSet, reinterpret_cast<const GlyphSetResource*>(latin1.data())},
                   {&withoutSet, nullptr}});
  }
};

TEST_F(QueryDevice, FaceZeroGivesTheCountAndOthersTheirMetrics) {
  ULONG_PTR id = 5;
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(pdlQueryFont(hand.core(), 0, 0, &id)), 2u);
  EXPECT_EQ(id, 0u);
  hand.get()->fonts.installedFontCount = 0;
  PIFIMETRICS metrics = pdlQueryFont(hand.core(), 0, 2, &id);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(metrics),
            withoutSet.data() + font_fixture::kMetricsOffset);
  EngSetLastError(0);
  EXPECT_EQ(pdlQueryFont(hand.core(), 0, 3, &id), nullptr);
  EXPECT_EQ(EngGetLastError(), kInvalidParameter);
  hand.get()->endGuard = 0;
  EngSetLastError(0);
  EXPECT_EQ(pdlQueryFont(hand.core(), 0, 0, &id), nullptr);
  EXPECT_EQ(EngGetLastError(), kInvalidParameter);
  hand.get()->endGuard = kCorePdevSignature;
}

TEST(FontQueries, AMissingDeviceIsRefusedWith87) {
  FONTOBJ font{};
  font.iFace = 1;
  ULONG_PTR id = 9;
  struct Case {
    const char* query;
    LONG_PTR answer;
    LONG_PTR refused;
  };
  EngSetLastError(0);
  Case cases[] = {
      {"font", reinterpret_cast<LONG_PTR>(pdlQueryFont(nullptr, 0, 0, &id)), 0},
      {"tree", reinterpret_cast<LONG_PTR>(pdlQueryFontTree(nullptr, 0, 1, QFT_GLYPHSET, &id)), 0},
      {"data", pdlQueryFontData(nullptr, &font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1},
      {"widths", pdlQueryAdvanceWidths(nullptr, &font, QAW_GETWIDTHS, nullptr, nullptr, 0), FALSE},
  };
  for (const Case& test : cases) EXPECT_EQ(test.answer, test.refused) << test.query;
  EXPECT_EQ(EngGetLastError(), kInvalidParameter);
  EXPECT_EQ(id, 0u);
}

TEST_F(QueryDevice, GlyphTreesSplitAtGlyphsWithoutWidth) {
  ULONG_PTR id = 1;
  auto* tree = static_cast<FD_GLYPHSET*>(pdlQueryFontTree(hand.core(), 0, 1, QFT_GLYPHSET, &id));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(tree->cjThis, offsetof(FD_GLYPHSET, awcrun) + 2 * sizeof(WCRUN));
  EXPECT_EQ(tree->flAccel, 0u);
  EXPECT_EQ(tree->cGlyphsSupported, 4u);
  ASSERT_EQ(tree->cRuns, 2u);
  EXPECT_EQ(tree->awcrun[0].wcLow, u'A');
  EXPECT_EQ(tree->awcrun[0].cGlyphs, 2);
  EXPECT_EQ(tree->awcrun[1].wcLow, u'D');
  EXPECT_EQ(tree->awcrun[1].cGlyphs, 2);
  EXPECT_EQ(tree->awcrun[1].phg[0], 3u);
  EXPECT_EQ(tree->awcrun[1].phg[1], 4u);
  EXPECT_EQ(hand.get()->fonts.entries[0].glyphTreeSize,
            offsetof(FD_GLYPHSET, awcrun) + 2 * sizeof(WCRUN) + 4 * sizeof(HGLYPH));
  // Built once.
  EXPECT_EQ(pdlQueryFontTree(hand.core(), 0, 1, QFT_GLYPHSET, &id), tree);

  // Without a glyph set: the codes with a width.
  tree = static_cast<FD_GLYPHSET*>(pdlQueryFontTree(hand.core(), 0, 2, QFT_GLYPHSET, &id));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->cGlyphsSupported, 3u);
  ASSERT_EQ(tree->cRuns, 2u);
  EXPECT_EQ(tree->awcrun[0].wcLow, 32);
  EXPECT_EQ(tree->awcrun[0].cGlyphs, 2);
  EXPECT_EQ(tree->awcrun[1].phg[0], 40u);
}

TEST_F(QueryDevice, KerningPairsAndBadModes) {
  ULONG_PTR id = 1;
  EngSetLastError(0);
  EXPECT_EQ(pdlQueryFontTree(hand.core(), 0, 1, QFT_KERNPAIRS, &id), nullptr);
  EXPECT_EQ(EngGetLastError(), 0u);  // no pairs is no error
  EXPECT_EQ(pdlQueryFontTree(hand.core(), 0, 1, QFT_LIGATURES, &id), nullptr);
  EXPECT_EQ(EngGetLastError(), kInvalidParameter);
  EngSetLastError(0);
  EXPECT_EQ(pdlQueryFontTree(hand.core(), 0, 0, QFT_GLYPHSET, &id), nullptr);
  EXPECT_EQ(EngGetLastError(), kInvalidParameter);
}

TEST_F(QueryDevice, DeviceMetricsWithoutABufferAnswerTheirSize) {
  FONTOBJ font{};
  font.iFace = 1;
  EXPECT_EQ(pdlQueryFontData(hand.core(), &font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  font.iFace = 3;
  EXPECT_EQ(pdlQueryFontData(hand.core(), &font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1);
  EXPECT_EQ(EngGetLastError(), kInvalidParameter);
  font.iFace = 0;
  EXPECT_EQ(pdlQueryAdvanceWidths(hand.core(), &font, QAW_GETWIDTHS, nullptr, nullptr, 0), FALSE);
  font.iFace = 1;
  EXPECT_EQ(pdlQueryAdvanceWidths(hand.core(), &font, QAW_GETWIDTHS, nullptr, nullptr, 0), TRUE);
  EXPECT_EQ(pdlQueryAdvanceWidths(hand.core(), &font, 2, nullptr, nullptr, 1), FALSE);
}

// The font at 50 pixels to the em of 300 notional units: a scale of 1/6 on both axes.
TEST_F(QueryDevice, GlyphDataAtAScaleFollowsTheFontsRecord) {
  TransformObject transform({1.0f / 6, 0, 0, 1.0f / 6, 0, 0});
  FONTOBJ font{};
  font.iFace = 1;
  const DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), 1);
  struct Case {
    HGLYPH glyph;
    FIX advance;
  } cases[] = {
      // Width 110 in 1/300 inch is 110 x 7200 / 300 = 2640 notional, 440 pixels... at 1/6:
      // 2640 / 6 = 440 in 28.4 is 7040, already whole pixels.
      {1, 7040},
      // Width 0 takes entry 0: 100 x 24 / 6 = 400 pixels x 16 = 6400.
      {2, 6400},
      // Beyond the stored count of 5: entry 0 too.
      {7, 6400},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.glyph);
    GLYPHDATA data;
    DeviceGlyphData(hand.get(), entry, &font, transform.Get(), test.glyph, &data);
    EXPECT_EQ(data.hg, test.glyph);
    EXPECT_EQ(data.fxD, test.advance);
    EXPECT_EQ(data.fxA, 0);
    EXPECT_EQ(data.fxAB, test.advance);
    // Box top 240 / 6 = 40 pixels; bottom -60 / 6 = -10 pixels.
    EXPECT_EQ(data.fxInkTop, 40 * 16);
    EXPECT_EQ(data.fxInkBottom, -10 * 16);
    EXPECT_EQ(data.ptqD.x.HighPart, test.advance);
    EXPECT_EQ(data.ptqD.x.LowPart, 0u);
    EXPECT_EQ(data.ptqD.y.HighPart, 0);
    EXPECT_EQ(DeviceFontAdvanceWidth(hand.get(), entry, &font, transform.Get(), test.glyph),
              USHORT(test.advance));
  }
}

TEST_F(QueryDevice, DeviceMetricsAtAScaleFollowTheFontsRecord) {
  TransformObject transform({1.0f / 6, 0, 0, 1.0f / 6, 0, 0});
  const DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), 1);
  FD_DEVICEMETRICS metrics;
  DeviceFontMetricsAt(hand.get(), entry, transform.Get(), TRUE, &metrics);
  EXPECT_EQ(metrics.flRealizedType, 0u);
  EXPECT_FLOAT_EQ(metrics.pteBase.x, 1);
  EXPECT_FLOAT_EQ(metrics.pteBase.y, 0);
  EXPECT_FLOAT_EQ(metrics.pteSide.x, 0);
  EXPECT_FLOAT_EQ(metrics.pteSide.y, -1);
  // fwdMaxCharInc 180 / 6 = 30 pixels; it differs from the average width, so lD is 0.
  EXPECT_EQ(metrics.cxMax, 30u);
  EXPECT_EQ(metrics.lD, 0);
  EXPECT_EQ(metrics.fxMaxAscender, 40 * 16);
  EXPECT_EQ(metrics.fxMaxDescender, 10 * 16);
  // Underline at -30: (0, 30) / 6 = (0, 5); x-height 140 / 2 = 70: (0, -70) / 6 = (0, -12).
  EXPECT_EQ(metrics.ptlUnderline1.y, 5);
  EXPECT_EQ(metrics.ptlStrikeOut.y, -12);
  EXPECT_EQ(metrics.ptlULThickness.y, 3);  // 15 / 6 = 2.5, rounded
  EXPECT_EQ(metrics.ptlSOThickness.y, 3);
  // E = 300 / 6 = 50 pixels; S = 50 x 300 / (300 x 100) = 0 points; a roman face leads by 2
  // points = 300 x 2 / 72 = 8 pixels; internal leading (240 + 60 - 300) x 50 / 300 = 0.
  EXPECT_EQ(metrics.lNonLinearExtLeading, 8 * 16);
  EXPECT_EQ(metrics.lNonLinearIntLeading, 0);
  // Without glyph data the leading values stay 0.
  DeviceFontMetricsAt(hand.get(), entry, transform.Get(), FALSE, &metrics);
  EXPECT_EQ(metrics.lNonLinearExtLeading, 0);
}

TEST_F(QueryDevice, ASymbolFontsMissingWidthIsItsSpaceWidth) {
  TransformObject transform({1, 0, 0, 1, 0, 0});
  FONTOBJ font{};
  font.iFace = 2;
  const DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), 2);
  // Code 65 has no width: entry 32 (60) is taken; 60 x 7200 / 300 = 1440 pixels.
  EXPECT_EQ(DeviceFontAdvanceWidth(hand.get(), entry, &font, transform.Get(), 65), 1440 * 16);
  EXPECT_EQ(DeviceFontAdvanceWidth(hand.get(), entry, &font, transform.Get(), 33), 70 * 24 * 16);
}

// The resident fonts of VelmarX on a 600-dpi device (their design resolution, so the records
// are used as they stand), at a scale of 1/16: 2,048 font units to the em make 128 pixels, and a
// length of n font units is n in 28.4.
struct VelmarXFonts : ::testing::Test {
  KernelInstance kernel{0};
  HandDevice hand{kernel, 600};
  TransformObject transform{{1.0f / 16, 0, 0, 1.0f / 16, 0, 0}};
  void SetUp() override {
    pdlSetUseDeviceFonts(kernel.instance(), kernel.defaults(), TRUE);
    ASSERT_TRUE(LoadGlyphSets(hand.get()));
    ASSERT_TRUE(BuildDeviceFontTable(hand.get()));
  }
  void TearDown() override {
    FreeDeviceFonts(hand.get());
    FreeSharedGlyphSets();
  }
  // The face of the font whose face name is `name`.
  ULONG FaceOf(const char16_t* name) {
    for (ULONG face = 1; face <= DeviceFontCount(hand.get()); ++face) {
      const IFIMETRICS* metrics = DeviceFontMetrics(DeviceFontOfFace(hand.get(), face));
      auto* faceName = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(metrics) +
                                                         metrics->dpwszFaceName);
      if (std::u16string(faceName) == name) return face;
    }
    return 0;
  }
  // The glyph handle of `unicode` in a glyph tree.
  static HGLYPH HandleOf(const FD_GLYPHSET* tree, WCHAR unicode) {
    for (ULONG r = 0; r < tree->cRuns; ++r) {
      const WCRUN& run = tree->awcrun[r];
      if (unicode >= run.wcLow && unicode < run.wcLow + run.cGlyphs)
        return run.phg[unicode - run.wcLow];
    }
    return HGLYPH(-1);
  }
};

TEST_F(VelmarXFonts, ArialsTreeGlyphDataAndDeviceMetrics) {
  ULONG face = FaceOf(u"Arial (W1)");
  ASSERT_NE(face, 0u);
  ULONG_PTR id = 0;
  auto* tree =
      static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(hand.core(), 0, face, QFT_GLYPHSET, &id));
  ASSERT_NE(tree, nullptr);
  // The space is the merged Latin set's first glyph, A its 34th.
  EXPECT_EQ(tree->awcrun[0].wcLow, u' ');
  EXPECT_EQ(tree->awcrun[0].phg[0], 0u);
  HGLYPH a = HandleOf(tree, u'A');
  ASSERT_EQ(a, 33u);

  // A: width 1366, extents {4, 1358}; the font box runs from 1864 above to -621 below.
  FONTOBJ font{};
  font.iFace = face;
  DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), face);
  GLYPHDATA data;
  DeviceGlyphData(hand.get(), entry, &font, transform.Get(), a, &data);
  EXPECT_EQ(data.fxD, 1360);  // 1366 rounded to 85 pixels
  EXPECT_EQ(data.fxA, 4);
  EXPECT_EQ(data.fxAB, 4 + 1358);
  EXPECT_EQ(data.fxInkTop, 1872);     // 1864 rounded to 117 pixels
  EXPECT_EQ(data.fxInkBottom, -624);  // 621 rounded to 39 pixels
  EXPECT_EQ(data.ptqD.x.HighPart, 1360);
  EXPECT_EQ(DeviceFontAdvanceWidth(hand.get(), entry, &font, transform.Get(), a), 1360);

  FD_DEVICEMETRICS metrics;
  DeviceFontMetricsAt(hand.get(), entry, transform.Get(), TRUE, &metrics);
  EXPECT_EQ(metrics.cxMax, 140u);  // fwdMaxCharInc 2240
  EXPECT_EQ(metrics.lD, 0);        // 2240 is not the average width 1208
  EXPECT_EQ(metrics.fxMaxAscender, 1872);
  EXPECT_EQ(metrics.fxMaxDescender, 624);
  EXPECT_EQ(metrics.ptlUnderline1.y, 4);   // 67 / 16
  EXPECT_EQ(metrics.ptlStrikeOut.y, -34);  // x-height 1082 / 2 = 541, / 16
  EXPECT_EQ(metrics.ptlULThickness.y, 9);  // 150 / 16
  // E = 128 pixels, 15 points (128 x 7200 / 60000); a swiss face of 14 points or more leads by
  // 4 points = 33 pixels, less the internal leading of (1864 + 621 - 2048) x 128 / 2048 = 27.
  EXPECT_EQ(DeviceFontMetrics(entry)->jWinPitchAndFamily & 0xF0, FF_SWISS);
  EXPECT_EQ(metrics.lNonLinearExtLeading, (33 - 27) * 16);
  EXPECT_EQ(metrics.lNonLinearIntLeading, 27 * 16);
}

// The same through the query slots, with the engine's font object of the face.
TEST_F(VelmarXFonts, TheQueriesAnswerForTheEnginesFontObject) {
  ULONG face = FaceOf(u"Arial (W1)");
  ASSERT_NE(face, 0u);
  ULONG_PTR id = 0;
  const IFIMETRICS* ifi = pdlQueryFont(hand.core(), 0, face, &id);
  ASSERT_NE(ifi, nullptr);
  platform::engine::FontRealization realization;
  realization.transform = {1.0f / 16, 0, 0, 1.0f / 16, 0, 0};
  auto object = platform::engine::FontObject::DeviceFont(nullptr, face, ifi, realization);
  ASSERT_NE(object, nullptr);
  FONTOBJ* font = object->Get();
  auto* tree =
      static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(hand.core(), 0, face, QFT_GLYPHSET, &id));
  ASSERT_NE(tree, nullptr);
  HGLYPH glyphs[2] = {HandleOf(tree, u'A'), HandleOf(tree, u' ')};

  GLYPHDATA data;
  EXPECT_EQ(pdlQueryFontData(hand.core(), font, QFD_GLYPHANDBITMAP, glyphs[0], &data, nullptr, 0),
            0);
  EXPECT_EQ(data.fxD, 1360);
  EXPECT_EQ(data.fxAB, 1362);
  FD_DEVICEMETRICS metrics;
  EXPECT_EQ(pdlQueryFontData(hand.core(), font, QFD_MAXEXTENTS, 0, nullptr, &metrics,
                             sizeof metrics),
            124);
  EXPECT_EQ(metrics.cxMax, 140u);
  EXPECT_EQ(metrics.lNonLinearExtLeading, 0);  // no glyph-data pointer: no leading
  EXPECT_EQ(pdlQueryFontData(hand.core(), font, QFD_GLYPHANDOUTLINE, 0, &data, nullptr, 0), -1);

  USHORT widths[2] = {};
  EXPECT_TRUE(pdlQueryAdvanceWidths(hand.core(), font, QAW_GETEASYWIDTHS, glyphs, widths, 2));
  EXPECT_EQ(widths[0], 1360);
  EXPECT_EQ(widths[1], 576);  // the space's 569 rounded to 36 pixels
}

TEST_F(VelmarXFonts, CourierIsFixedPitch) {
  ULONG face = FaceOf(u"Courier (W1)");
  ASSERT_NE(face, 0u);
  DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), face);
  FD_DEVICEMETRICS metrics;
  DeviceFontMetricsAt(hand.get(), entry, transform.Get(), TRUE, &metrics);
  // Maximum and average width 1229: 77 pixels, and lD is that width.
  EXPECT_EQ(metrics.cxMax, 77u);
  EXPECT_EQ(metrics.lD, 77);
  EXPECT_EQ(metrics.lNonLinearExtLeading, 0);
  EXPECT_EQ(metrics.lNonLinearIntLeading, 0);
  FONTOBJ font{};
  font.iFace = face;
  for (WCHAR c : {u'i', u'W', u' '}) {
    SCOPED_TRACE(int(c));
    ULONG_PTR id = 0;
    auto* tree =
        static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(hand.core(), 0, face, QFT_GLYPHSET, &id));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(DeviceFontAdvanceWidth(hand.get(), entry, &font, transform.Get(), HandleOf(tree, c)),
              1232);  // 1229 rounded to 77 pixels
  }
}

// Advances asked at a turned transform are kept per glyph for that transform and font type:
// every answer is the one worked out afresh, also for a font object at another transform (twice
// the size here), with a simulation, at the first transform again, upright, and for two glyphs
// of one slot asked in turn.
TEST_F(VelmarXFonts, AdvancesAtATurnedTransformAreKeptForItAlone) {
  ULONG face = FaceOf(u"Arial (W1)");
  ASSERT_NE(face, 0u);
  ULONG_PTR id = 0;
  const IFIMETRICS* ifi = pdlQueryFont(hand.core(), 0, face, &id);
  ASSERT_NE(ifi, nullptr);
  auto* tree =
      static_cast<const FD_GLYPHSET*>(pdlQueryFontTree(hand.core(), 0, face, QFT_GLYPHSET, &id));
  ASSERT_NE(tree, nullptr);
  // Two handles that share a slot (256 apart), beside A and the space.
  std::vector<HGLYPH> all(tree->cGlyphsSupported);
  for (ULONG r = 0, at = 0; r < tree->cRuns; ++r)
    for (ULONG g = 0; g < tree->awcrun[r].cGlyphs; ++g) all[at++] = tree->awcrun[r].phg[g];
  HGLYPH low = HGLYPH(-1), high = HGLYPH(-1);
  for (HGLYPH a : all)
    for (HGLYPH b : all)
      if (b == a + 256 && low == HGLYPH(-1)) low = a, high = b;
  ASSERT_NE(low, HGLYPH(-1));
  HGLYPH glyphs[] = {
      HandleOf(tree, u'A'), HandleOf(tree, u' '), low, HandleOf(tree, u'A'), high, low};
  constexpr ULONG kCount = ULONG(std::size(glyphs));

  const FLOATL c = 0.8f, s = 0.6f;  // a turn of about 37 degrees
  struct Turn {
    const char* name;
    XFORML transform;
    FLONG simulations;
  } turns[] = {
      {"turned", {c / 16, s / 16, -s / 16, c / 16, 0, 0}, 0},
      {"turned, twice the size", {c / 8, s / 8, -s / 8, c / 8, 0, 0}, 0},
      {"turned, bold", {c / 16, s / 16, -s / 16, c / 16, 0, 0}, FO_SIM_BOLD},
      {"turned again", {c / 16, s / 16, -s / 16, c / 16, 0, 0}, 0},
      {"upright", {1.0f / 16, 0, 0, 1.0f / 16, 0, 0}, 0},
  };
  DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), face);
  std::vector<USHORT> first;
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.name);
    platform::engine::FontRealization realization;
    realization.transform = turn.transform;
    realization.simulations = turn.simulations;
    auto object = platform::engine::FontObject::DeviceFont(nullptr, face, ifi, realization);
    ASSERT_NE(object, nullptr);
    FONTOBJ* font = object->Get();
    for (int round = 0; round < 2; ++round) {
      USHORT widths[kCount] = {};
      ASSERT_TRUE(pdlQueryAdvanceWidths(hand.core(), font, QAW_GETWIDTHS, glyphs, widths, kCount));
      for (ULONG at = 0; at < kCount; ++at)
        EXPECT_EQ(widths[at], DeviceFontAdvanceWidth(hand.get(), entry, font,
                                                     FONTOBJ_pxoGetXform(font), glyphs[at]))
            << "glyph " << glyphs[at] << ", round " << round;
      if (first.empty()) first.assign(widths, widths + kCount);
      if (turn.transform.eM11 == c / 8) EXPECT_NE(widths[0], first[0]);
    }
  }
}

}  // namespace
