// List values read into watermark definitions and written back: the field order, signs, texts
// with commas and outside input cut to what a watermark can be.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "watermark/list-file-private.h"
#include "watermark/watermark-list.h"

namespace {

std::u16string Text(const WCHAR* text) { return text; }

TEST(WatermarkListValue, FieldsInTheirOrder) {
  WatermarkDefinition definition;
  ASSERT_TRUE(
      ParseWatermarkDefinition(u"0,0,192,192,192,520,400,0,0,138,Arial,URGENTE", 300, &definition));
  EXPECT_EQ(definition.x, 0);
  EXPECT_EQ(definition.y, 0);
  EXPECT_EQ(definition.red, 192);
  EXPECT_EQ(definition.green, 192);
  EXPECT_EQ(definition.blue, 192);
  EXPECT_EQ(definition.angle, 520);
  EXPECT_EQ(definition.weight, 400);
  EXPECT_EQ(definition.italic, 0);
  EXPECT_EQ(definition.charset, 0);
  EXPECT_EQ(definition.size, 138);
  EXPECT_EQ(Text(definition.face), u"Arial");
  EXPECT_EQ(Text(definition.text), u"URGENTE");
  EXPECT_EQ(FormatWatermarkDefinition(definition),
            u"0,0,192,192,192,520,400,0,0,138,Arial,URGENTE");
}

TEST(WatermarkListValue, RoundTrips) {
  struct Case {
    const char16_t* value;
    const char16_t* text;
  } cases[] = {
      // Signed offsets keep their signs.
      {u"-1500,300,1,2,3,3150,700,1,161,72,Arial,A", u"A"},
      // The text is everything after the eleventh comma.
      {u"0,0,0,0,0,0,400,0,0,40,Times New Roman,Uno, due, tre,,", u"Uno, due, tre,,"},
      // A Greek text.
      {u"10,-20,0,0,0,450,400,0,161,60,Arial,\u0395\u03bb\u03bb\u03ac\u03b4\u03b1",
       u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"},
      // An empty text.
      {u"0,0,0,0,0,0,400,0,0,40,Arial,", u""},
  };
  for (const Case& c : cases) {
    WatermarkDefinition definition;
    ASSERT_TRUE(ParseWatermarkDefinition(c.value, 300, &definition)) << Text(c.value).size();
    EXPECT_EQ(Text(definition.text), c.text);
    EXPECT_EQ(FormatWatermarkDefinition(definition), c.value);
  }
  WatermarkDefinition signedOffsets;
  ASSERT_TRUE(ParseWatermarkDefinition(cases[0].value, 300, &signedOffsets));
  EXPECT_EQ(signedOffsets.x, -1500);
  EXPECT_EQ(signedOffsets.y, 300);
}

TEST(WatermarkListValue, ANegativeAngleIsStoredBelowAFullCircle) {
  WatermarkDefinition definition{};
  lstrcpyW(definition.face, u"Arial");
  definition.angle = -450;
  definition.size = 72;
  EXPECT_EQ(FormatWatermarkDefinition(definition), u"0,0,0,0,0,3150,0,0,0,72,Arial,");
}

TEST(WatermarkListValue, OutsideInputIsCutToAWatermark) {
  struct Case {
    const char16_t* value;
    LONG maxSize;
    WatermarkDefinition expected;  // text and face not compared
  } cases[] = {
      // Digit runs saturate; the size is clamped to the model's limit.
      {u"99999999999999,-99999999999999,0,0,0,0,400,0,0,99999999999,F,T",
       300,
       {{}, {}, 300, 0, 0, 400, 0, 0, 0, 0, -2147483647, 2147483647}},
      // A lone "-" reads 0; sizes below 6 become 6; the angle is reduced modulo 3600.
      {u"-,-,300,256,1000,7250,400,5,300,2,F,T",
       300,
       {{}, {}, 6, 255, 1, 400, 255, 255, 255, 50, 0, 0}},
      // Characters that are no digits end a number; a "-" only signs x and y.
      {u"12a,-3b,-4,5x,6,450,700,1,2,100,F,T", 80, {{}, {}, 80, 2, 1, 700, 0, 5, 6, 450, -3, 12}},
  };
  for (const Case& c : cases) {
    WatermarkDefinition d;
    ASSERT_TRUE(ParseWatermarkDefinition(c.value, c.maxSize, &d)) << Text(c.value).size();
    const WatermarkDefinition& e = c.expected;
    EXPECT_EQ(d.x, e.x);
    EXPECT_EQ(d.y, e.y);
    EXPECT_EQ(d.red, e.red);
    EXPECT_EQ(d.green, e.green);
    EXPECT_EQ(d.blue, e.blue);
    EXPECT_EQ(d.angle, e.angle);
    EXPECT_EQ(d.weight, e.weight);
    EXPECT_EQ(d.italic, e.italic);
    EXPECT_EQ(d.charset, e.charset);
    EXPECT_EQ(d.size, e.size);
  }
}

TEST(WatermarkListValue, FewerThanTwelveFieldsIsNoWatermark) {
  for (const char16_t* value : {u"", u"0,0,192,192,192,520,400,0,0,138,Arial",
                                u"0,0,192,192,192,520,400,0,0,138", u"garbage"}) {
    WatermarkDefinition definition;
    definition.size = 5;
    EXPECT_FALSE(ParseWatermarkDefinition(value, 300, &definition)) << Text(value).size();
    EXPECT_EQ(definition.size, 0);
    EXPECT_EQ(definition.text[0], 0);
  }
  WatermarkDefinition definition;
  EXPECT_FALSE(ParseWatermarkDefinition(nullptr, 300, &definition));
}

// What a program outside the add-on is told of a value: why it is no watermark, in the same
// judgement as the parse's.
TEST(WatermarkListValue, AValueThatIsNoWatermarkSaysHowManyFieldsItHas) {
  struct Case {
    const char16_t* value;
    std::string problem;  // empty: a watermark
  } cases[] = {
      {u"", "the entry is empty"},
      {u"garbage", "the entry has 1 field where a watermark has 12"},
      {u"0,0,128", "the entry has 3 fields where a watermark has 12"},
      {u"0,0,192,192,192,520,400,0,0,138,Arial",
       "the entry has 11 fields where a watermark has 12"},
      {u"0,0,192,192,192,520,400,0,0,138,Arial,", ""},         // an empty text
      {u"0,0,192,192,192,520,400,0,0,138,Arial,A, B, C", ""},  // the text's commas are its own
  };
  for (const Case& c : cases) {
    std::string problem = WatermarkValueProblem(c.value);
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
    EXPECT_EQ(problem.empty(), c.problem.empty()) << problem;
    WatermarkDefinition definition;
    EXPECT_EQ(ParseWatermarkDefinition(c.value, 300, &definition), c.problem.empty()) << problem;
  }
  EXPECT_EQ(WatermarkValueProblem(nullptr), "the entry is empty");
}

TEST(WatermarkListValue, LongFieldsAreCutToTheirArrays) {
  std::u16string face(150, u'F'), text(150, u'T');
  std::u16string value = u"0,0,0,0,0,0,400,0,0,40," + face + u"," + text;
  WatermarkDefinition definition;
  ASSERT_TRUE(ParseWatermarkDefinition(value.c_str(), 300, &definition));
  EXPECT_EQ(Text(definition.face), face.substr(0, kWatermarkFaceChars));
  EXPECT_EQ(Text(definition.text), text.substr(0, kWatermarkTextChars));
}

}  // namespace
