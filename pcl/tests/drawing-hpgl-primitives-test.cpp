// The HP-GL/2 primitives: PE numbers, pen moves, line attributes, merge control, input window and
// pixel placement, each with the cache that keeps it from being sent twice.
#include <platform/engine-objects.h>

#include "pcl/drawing-private.h"
#include "pcl/testing/hpgl-decoder.h"
#include "pcl/tests/drawing-fixture.h"

using namespace drawing_tests;
using hpgl_tests::HpglPage;
using platform::engine::TransformObject;

namespace {

// `encoded` holds x first and then y, with no separator, since the last byte of a number marks its
// end.
struct PECase {
  POINTL pair;
  std::string encoded;
};

// A number is doubled, with the low bit set if it is negative, then sent six bits at a time,
// lowest first. A digit is added to 63, or to 191 if it is the last. So 100 becomes 200 = 3 x 64 +
// 8, sent as 0x47 0xC2, and -1 becomes 3, sent as 0xC2.
TEST(PENumbers, EncodeSixBitsAByteWithTheLastMarked) {
  // Doubling the lowest 32-bit value and adding its sign gives 2^32 + 1, which no longer fits in
  // 32 bits, so the encoder needs a wider type for it.
  const PECase cases[] = {
      {{0, 0}, Bytes({0xBF, 0xBF})},
      {{1, -1}, Bytes({0xC1, 0xC2})},
      {{100, -100}, Bytes({0x47, 0xC2, 0x48, 0xC2})},
      {{64, 0}, Bytes({0x3F, 0xC1, 0xBF})},
      // The extremes of 32 bits take six bytes.
      {{-2147483647 - 1, 2147483647},
       Bytes({0x40, 0x3F, 0x3F, 0x3F, 0x3F, 0xC3, 0x7D, 0x7E, 0x7E, 0x7E, 0x7E, 0xC2})},
  };
  for (const PECase& c : cases) {
    SCOPED_TRACE(std::to_string(c.pair.x) + "," + std::to_string(c.pair.y));
    DrawingDevice device;
    device->pdev.languageMode = LANG_HPGL2;
    pdlEncodePE(device.get(), &c.pair);
    EXPECT_EQ(device.Take(), c.encoded);
  }
}

// In `PE=<` the equals sign makes the coordinates absolute and `<` keeps the pen up. The cursor
// reset forgets the pen position as well, so the same point has to be sent again.
TEST(PenMove, AbsoluteMovesAreSentOnlyToANewPlace) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  POINTL point = {1, -1};
  pdlMovePen(device.get(), kMoveAbsolute, &point);
  pdlMovePen(device.get(), kMoveAbsolute, &point);
  EXPECT_EQ(device.Take(), "PE=<" + Bytes({0xC1, 0xC2}) + ";");
  pdlResetCursorState(device.get());
  pdlMovePen(device.get(), kMoveAbsolute, &point);
  EXPECT_EQ(device.Take(), "PE=<" + Bytes({0xC1, 0xC2}) + ";");
}

// A relative move goes out even from an unknown position, because the printer knows where its pen
// is; the driver's record just can't be brought up to date. A move by nothing is dropped.
TEST(PenMove, RelativeMovesAddUpFromAKnownPlaceOnly) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  POINTL none = {0, 0};
  POINTL step = {1, 0};
  pdlMovePen(device.get(), kMoveRelative, &none);
  EXPECT_EQ(device.Take(), "");
  pdlMovePen(device.get(), kMoveRelative, &step);
  EXPECT_EQ(device.Take(), "PE<" + Bytes({0xC1, 0xBF}) + ";");
  EXPECT_EQ(device->hpgl.penPosition.x, -1);  // from nowhere known it is still unknown
  // An absolute move makes the position known, so the step after it adds up: 10 + 1 = 11.
  POINTL start = {10, 10};
  pdlMovePen(device.get(), kMoveAbsolute, &start);
  pdlMovePen(device.get(), kMoveRelative, &step);
  EXPECT_EQ(device->hpgl.penPosition.x, 11);
  EXPECT_EQ(device->hpgl.penPosition.y, 10);
}

struct WidthCase {
  const char* name;
  LONG dpi;
  bool geometric;
  LONG pixels;
  LONG rounding;
  const char* sent;
};

// `elWidth` is a union: geometric lines keep their width in it as a float and cosmetic ones as an
// integer, so the flag and the member written must agree.
LINEATTRS Line(bool geometric, LONG pixels) {
  LINEATTRS line = {};
  line.fl = geometric ? LA_GEOMETRIC : 0;
  if (geometric)
    line.elWidth.e = static_cast<FLOATL>(pixels);
  else
    line.elWidth.l = pixels;
  line.iJoin = JOIN_ROUND;
  line.iEndCap = ENDCAP_ROUND;
  return line;
}

TEST(LineAttributes, PenWidthsInMillimetres) {
  // Nine pixels at 600 dpi are 9 x 25.4 / 600 = 0.381 mm. Rounding 1 brings two pixels down to the
  // one-pixel width, while 2 and 3 take them up to three pixels, 0.127 mm. One pixel stays one
  // under rounding 3. `LA` goes out for the geometric lines but not for the cosmetic ones.
  const WidthCase cases[] = {
      {"cosmetic 1 at 600", 600, false, 1, 0, "PW0.043LT"},
      {"geometric 8 at 600", 600, true, 8, 0, "LA1,4,2,4PW0.351LT"},
      {"geometric 4 at 300", 300, true, 4, 0, "LA1,4,2,4PW0.351LT"},
      {"geometric 9 at 600", 600, true, 9, 0, "LA1,4,2,4PW0.381LT"},
      {"rounding 1 of 2", 600, false, 2, 1, "PW0.043LT"},
      {"rounding 2 of 2", 600, false, 2, 2, "PW0.127LT"},
      {"rounding 3 of 2", 600, false, 2, 3, "PW0.127LT"},
      {"rounding 3 of 1", 600, false, 1, 3, "PW0.043LT"},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingDevice device(c.dpi);
    device->pdev.languageMode = LANG_HPGL2;
    device->hpgl.lineWidthRounding = c.rounding;
    LINEATTRS line = Line(c.geometric, c.pixels);
    pdlSetLineAttributes(device.get(), nullptr, &line);
    EXPECT_EQ(device.Take(), c.sent);
    // The same line again must send nothing, which covers the remembered width, ends, joins and
    // line type together.
    pdlSetLineAttributes(device.get(), nullptr, &line);
    EXPECT_EQ(device.Take(), "");
  }
}

// In `LA`, 1 introduces the line ends, 2 the joins and 3 the miter limit. Ends and joins go as a
// pair, so a changed end repeats the join. The width stays at 8 and isn't sent again.
TEST(LineAttributes, EndsJoinsAndMiterLimit) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  LINEATTRS line = Line(true, 8);
  line.iEndCap = ENDCAP_SQUARE;
  line.iJoin = JOIN_MITER;
  line.eMiterLimit = 10.0f;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  EXPECT_EQ(device.Take(), "LA1,2,2,1LA3,10.00PW0.351LT");
  line.iEndCap = ENDCAP_BUTT;
  line.eMiterLimit = 2.5f;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  EXPECT_EQ(device.Take(), "LA1,1,2,1LA3,2.50");
  // A bevel join has no use for a miter limit, so `LA3` is left out from here on.
  line.iJoin = JOIN_BEVEL;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  EXPECT_EQ(device.Take(), "LA1,1,2,5");
}

// A styled line defines its user line type anew on each call here, so even an unchanged one is
// sent again, under number 8 first and then 7. Just the pen width is held back. Going back to
// solid takes a bare `LT`, sent once.
TEST(LineAttributes, StyledLinesAlternateBetweenTheUserLineTypes) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  FLOAT_LONG style[2];
  style[0].l = 3;
  style[1].l = 1;
  LINEATTRS line = Line(false, 1);
  // The line holds a pointer to the style array and a count, so the array has to outlive the
  // calls.
  line.cstyle = 2;
  line.pstyle = style;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  EXPECT_EQ(device.Take(), "PW0.043UL8,60,40LT8,5.0,1");
  pdlSetLineAttributes(device.get(), nullptr, &line);
  EXPECT_EQ(device.Take(), "UL7,60,40LT7,5.0,1");
  LINEATTRS solid = Line(false, 1);
  pdlSetLineAttributes(device.get(), nullptr, &solid);
  EXPECT_EQ(device.Take(), "LT");
  pdlSetLineAttributes(device.get(), nullptr, &solid);
  EXPECT_EQ(device.Take(), "");
}

TEST(LineAttributes, AGeometricPatternLengthIsInMillimetres) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  FLOAT_LONG style[2];
  // Geometric styles use the float member of the union, where cosmetic ones use the integer.
  style[0].e = 60.0f;
  style[1].e = 60.0f;
  LINEATTRS line = Line(true, 8);
  line.cstyle = 2;
  line.pstyle = style;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  // 120 pixels at 600 dpi are 5.08 mm.
  EXPECT_EQ(device.Take(), "LA1,4,2,4PW0.351UL8,50,50LT8,5.0,1");
}

// A geometric style is in world units, as the width is: both go through the transform. The pen
// of a metafile at 1200 units an inch, 1 mm wide with 6 mm dashes and 3 mm gaps (47, 283 and 142
// units), halved onto the 600 dpi page prints a 9 mm pattern, whatever the transform's turn.
TEST(LineAttributes, AGeometricPatternIsMappedToThePageAsTheWidthIs) {
  // `scale` is the length factor the transform should have, used to work out the expected pattern;
  // `width` is the exact pen width command.
  struct Case {
    const char* name;
    XFORML transform;
    double scale;
    const char* width;
  };
  // The quarter turn has zeros on the diagonal, so a scale read from those two elements alone
  // would come out as 0. Halving 47 gives 23.5 pixels, which go up to 24: 24 x 25.4 / 600 = 1.016
  // mm.
  const Case cases[] = {
      {"halved", {0.5f, 0, 0, 0.5f, 0, 0}, 0.5, "PW1.016"},
      {"halved and moved", {0.5f, 0, 0, 0.5f, 120, 40}, 0.5, "PW1.016"},
      {"halved and turned a quarter", {0, 0.5f, -0.5f, 0, 0, 0}, 0.5, "PW1.016"},
      {"the identity", {1, 0, 0, 1, 0, 0}, 1, "PW1.990"},
      {"doubled", {2, 0, 0, 2, 0, 0}, 2, "PW3.980"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingDevice device;
    device->pdev.languageMode = LANG_HPGL2;
    FLOAT_LONG style[2];
    style[0].e = 283.0f;
    style[1].e = 142.0f;
    LINEATTRS line = Line(true, 47);
    line.cstyle = 2;
    line.pstyle = style;
    TransformObject transform(c.transform);
    pdlSetLineAttributes(device.get(), transform.Get(), &line);
    std::string sent = device.Take();
    EXPECT_NE(sent.find(c.width), std::string::npos) << sent;
    HpglPage page(10, 10);
    // The device was put into HP-GL/2 by hand and sent no switch, so the decoder is given one in
    // front.
    ASSERT_TRUE(page.Decode("\x1b%0B" + sent)) << page.error();
    // Stops the test here if no line type was defined, as the next line takes the first one.
    ASSERT_EQ(page.lineTypes.size(), 1u) << sent;
    const HpglPage::LineType& type = page.lineTypes[0];
    // 425 units on the page; LT cuts the length to tenths of a millimetre, UL gives whole
    // percent.
    double patternMm = 425 * c.scale * 25.4 / 600;
    EXPECT_NEAR(type.PatternMm(), patternMm, 0.1) << sent;
    ASSERT_EQ(type.lengthsMm.size(), 2u);
    // Allows for both roundings: the cut length and one percent of the pattern. The halved pattern
    // of 9.0 mm may be off by about 0.19 mm.
    double tolerance = 0.1 + patternMm / 100;
    EXPECT_NEAR(type.lengthsMm[0], patternMm * 283 / 425, tolerance) << sent;
    EXPECT_NEAR(type.lengthsMm[1], patternMm * 142 / 425, tolerance) << sent;
  }
}

// `UL` accepts no more than 20 entries, so the last four of the 24 are dropped. The equal ones
// that remain take 100 / 20 = 5 percent apiece.
TEST(LineAttributes, UlTakesAtMostTwentyGaps) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  FLOAT_LONG style[24];
  for (FLOAT_LONG& entry : style) entry.l = 5;
  LINEATTRS line = Line(false, 1);
  line.cstyle = 24;
  line.pstyle = style;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  std::string twenty = "UL8";
  for (int i = 0; i < 20; ++i) twenty += ",5";
  EXPECT_EQ(device.Take(), "PW0.043" + twenty + "LT8,100.0,1");
}

// The count decides, not the pointer: `pstyle` is set but `cstyle` is 0.
TEST(LineAttributes, AStyleArrayWithoutEntriesIsSolid) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  FLOAT_LONG style[1] = {};
  LINEATTRS line = Line(false, 1);
  line.pstyle = style;
  pdlSetLineAttributes(device.get(), nullptr, &line);
  EXPECT_EQ(device.Take(), "PW0.043LT");
}

// Two separate guards are at work. While the operation is marked as done, another code, here 102,
// is ignored altogether.
TEST(MergeControl, OnlyTheFirstOfAnOperationIsSent) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  pdlSetMergeControl(device.get(), 240);
  pdlSetMergeControl(device.get(), 102);
  EXPECT_EQ(device.Take(), "MC1,240");
  // Starts a new operation. The code 240 is still the one last sent, so nothing goes out, but the
  // operation is marked as done again.
  device->hpgl.mergeControlDone = FALSE;
  pdlSetMergeControl(device.get(), 240);
  EXPECT_EQ(device.Take(), "");
  EXPECT_TRUE(device->hpgl.mergeControlDone);
}

TEST(MergeControl, TheDefaultCodeInEachLanguage) {
  struct Case {
    LONG mode;
    BYTE code;
    const char* sent;
  };
  // The default has its own form in HP-GL/2, `MC0`, while PCL has none and gets 252. An explicit
  // 252 in HP-GL/2 is still written out as a code.
  const Case cases[] = {
      {LANG_HPGL2, kDefaultMergeCode, "MC0"},
      {LANG_PCL, kDefaultMergeCode, "\x1b*l252O"},
      {LANG_HPGL2, 252, "MC1,252"},
      {LANG_PCL, 102, "\x1b*l102O"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    DrawingDevice device;
    device->pdev.languageMode = c.mode;
    // A known width shows that setting the merge control forgets it, so the next line has to send
    // its width again.
    device->hpgl.penWidth = 430;
    pdlSetMergeControl(device.get(), c.code);
    EXPECT_EQ(device.Take(), c.sent);
    EXPECT_EQ(device->hpgl.penWidth, kUnknownPenWidth);
  }
}

TEST(MergeControl, AModelWithoutItGetsNone) {
  DrawingDevice device;
  // Text mixes end up at the same check as direct codes, so this flag value silences both.
  device->featureFlags = 0x1000;
  pdlSetMergeControl(device.get(), 240);
  pdlSetTextMix(device.get(), 0x0D0D);
  EXPECT_EQ(device.Take(), "");
}

TEST(MergeControl, MixesMapThroughTheirTables) {
  struct Case {
    MIX mix;
    bool text;
    const char* sent;
  };
  // The low byte of a mix is the foreground and the high byte the background. For 0x0D0B the high
  // nibble comes from the foreground's 0xAA and the low one from the background's 0xF0, giving
  // 0xA0 = 160. Text takes its nibbles the other way round: low from the foreground's 0xB8, high
  // from the background's 0xBB, giving 0xB8 = 184.
  const Case cases[] = {
      {0x0D0D, false, "MC1,240"},  // copy pen
      {0x0D0B, false, "MC1,160"},  // copy pen over no-operation: 0xF0 and 0xAA
      {0x0D0D, true, "MC1,184"},   // copy pen as text
      {0x0C0D, true, "MC1,184"},   // 0xB8 low nibble, 0xBB high nibble
      {0x0101, false, "MC1,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    DrawingDevice device;
    device->pdev.languageMode = LANG_HPGL2;
    if (c.text)
      pdlSetTextMix(device.get(), c.mix);
    else
      pdlSetMix(device.get(), c.mix);
    EXPECT_EQ(device.Take(), c.sent);
  }
}

// A null rectangle stands for the default window, and it is remembered like any other.
TEST(InputWindow, TheDefaultWindowIsSentOnce) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  pdlSetInputWindow(device.get(), nullptr);
  pdlSetInputWindow(device.get(), nullptr);
  EXPECT_EQ(device.Take(), "IW");
}

// The corners arrive swapped and are sorted before sending. With placement 0 the window grows by
// one at the top, 20 to 19, and at the right, 30 to 31. The same rectangle then goes out again,
// since its sent coordinates differ, and after that it is held back.
TEST(InputWindow, RectanglesAreOrderedAndWidenedOnTheGridIntersections) {
  DrawingDevice device;
  device->pdev.languageMode = LANG_HPGL2;
  RECTL rectangle = {30, 40, 10, 20};
  pdlSetInputWindow(device.get(), &rectangle);
  EXPECT_EQ(device.Take(), "IW10,20,30,40");
  pdlSetPixelPlacement(device.get(), 0);
  device.Take();
  pdlSetInputWindow(device.get(), &rectangle);
  pdlSetInputWindow(device.get(), &rectangle);
  EXPECT_EQ(device.Take(), "IW10,19,31,40");
}

// The 5 is sent as 1, and repeating it sends nothing. One call serves both languages, as `*l#R` in
// PCL and `PP` in HP-GL/2.
TEST(PixelPlacement, FollowsTheLanguageAndIsSentOnChange) {
  DrawingDevice device;
  pdlSetPixelPlacement(device.get(), 5);
  pdlSetPixelPlacement(device.get(), 5);
  EXPECT_EQ(device.Take(), "\x1b*l1R");
  device->pdev.languageMode = LANG_HPGL2;
  pdlSetPixelPlacement(device.get(), 0);
  EXPECT_EQ(device.Take(), "PP0");
  // With this flag value nothing is sent, although going from 0 to 1 is a change.
  device->featureFlags = 0x2000;
  pdlSetPixelPlacement(device.get(), 1);
  EXPECT_EQ(device.Take(), "");
}

}  // namespace
