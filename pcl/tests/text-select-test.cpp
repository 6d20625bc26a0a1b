// Font and symbol-set selection: the PCL templates with their size filled in and patched for
// simulations, the HP-GL/2 font definitions parsed from them, the label direction, and the caches
// that keep each command from going twice.
#include "pcl/drawing-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/tests/text-fixture.h"
#include "pcl/text-private.h"

using namespace text_tests;

namespace {

// The identifier each font object in these tests is built with; RemembersTheHeightItSelected looks
// for its complement in the text state.
constexpr ULONG kFontId = 77;

// One selection on a fresh device. The sizes are pixels at the case's own resolution, so 100
// pixels at 600 dpi are 12 points and 101 at 720 dpi are 10.1.
struct SelectionCase {
  const char* name;
  FontDescription description;
  LONG dpi;
  double emPixels;    // the em under the font transform
  USHORT simulation;  // FM_SEL_* of the font object's simulation, 0 none
  // Chooses the language twice over: the text mode the device is prepared with and the flag
  // SelectFont gets. The two have to agree.
  BOOL pcl;
  // The device starts in PCL, so a case in HP-GL/2 has to begin with the switch "\e%0B".
  std::string expected;  // from PCL
};

TEST(SelectFont, SendsTheTemplateFilledForTheFontAndLanguage) {
  FontDescription proportional;
  FontDescription fixed;
  // The flag and the template belong together: a fixed-pitch font is sized by pitch, so its
  // placeholder stands before "h", not before "v". The average character is 49 pixels wide, and
  // 600 x 100 / 49 = 1224 hundredths, sent as 12.24.
  fixed.flags = kDeviceFontFixedPitch;
  fixed.pclTemplate = "\x1b(s0p%d.%d%dh0s0b4099T";
  FontDescription bitmap;
  // A bitmap font's template has its sizes written out and no placeholder, so PCL sends it
  // unchanged. The HP-GL/2 definition still takes its pitch and height from the transform: 12.24
  // and 12.00, not 16.67 and 8.5.
  bitmap.flags = kDeviceFontBitmap | kDeviceFontFixedPitch;
  bitmap.pclTemplate = "\x1b(s0p16.67h8.5v0s0b0T";
  FontDescription marked;
  // The leading "0B" is a trap for the weight patch: a search for the first "b" in either case
  // would change these digits instead of those after "\e(s".
  marked.pclTemplate = "\x1b(0B\x1b(s1p%d.%d%dv0s0b4148T";
  FontDescription signedWeight;
  signedWeight.pclTemplate = "\x1b(s1p%d.%d%dv0s-3b4148T";
  FontDescription withSymbolSet;
  // HP-GL/2 takes a symbol set as a number, the PCL digits times 32 plus the letter less 64: "10U"
  // is 10 x 32 + 85 - 64 = 341, and Roman-8's "8U" is 277.
  withSymbolSet.pclTemplate = "\x1b(10U\x1b(s1p%d.%d%dv0s0b4148T";
  FontDescription bigTypeface;
  bigTypeface.pclTemplate = "\x1b(s1p%d.%d%dv0s0b40000T";
  // The numbers after SD go in pairs of kind and value: 1 symbol set, 2 spacing, 3 pitch, 4
  // height, 5 posture, 6 stroke weight, 7 typeface. Bold italic is thus 6,3 and 5,1, where PCL
  // patches "3b" and "1s".
  const SelectionCase cases[] = {
      {"12 points", proportional, 600, 100, 0, TRUE, "\x1b(s1p12.00v0s0b4148T"},
      // 10.1 points is filled rounded to a quarter point.
      {"10.1 points", proportional, 720, 101, 0, TRUE, "\x1b(s1p10.00v0s0b4148T"},
      // By pitch: 600 dpi x 100 / 49 pixels per average character.
      {"fixed pitch", fixed, 600, 100, 0, TRUE, "\x1b(s0p12.24h0s0b4099T"},
      {"bitmap", bitmap, 600, 100, 0, TRUE, "\x1b(s0p16.67h8.5v0s0b0T"},
      // The digits before the style and weight letters after "\e(s"; "0B" before stays.
      {"bold italic", marked, 600, 100, FM_SEL_BOLD | FM_SEL_ITALIC, TRUE,
       "\x1b(0B\x1b(s1p12.00v1s3b4148T"},
      {"italic", marked, 600, 100, FM_SEL_ITALIC, TRUE, "\x1b(0B\x1b(s1p12.00v1s0b4148T"},
      // Without a symbol set or glyph set HP-GL/2 defines Roman-8.
      {"HP-GL/2", proportional, 600, 100, 0, FALSE,
       "\x1b%0BSD1,277,2,1,4,12.00,6,0,5,0,7,4148SSDI1,0"},
      {"HP-GL/2 symbol set", withSymbolSet, 600, 100, 0, FALSE,
       "\x1b%0BSD1,341,2,1,4,12.00,6,0,5,0,7,4148SSDI1,0"},
      {"HP-GL/2 fixed", fixed, 600, 100, 0, FALSE,
       "\x1b%0BSD1,277,2,0,3,12.24,6,0,5,0,7,4099SSDI1,0"},
      {"HP-GL/2 bitmap", bitmap, 600, 100, 0, FALSE,
       "\x1b%0BSB1SD1,277,2,0,3,12.24,4,12.00,6,0,5,0,7,0SSDI1,0"},
      {"HP-GL/2 bold italic", proportional, 600, 100, FM_SEL_BOLD | FM_SEL_ITALIC, FALSE,
       "\x1b%0BSD1,277,2,1,4,12.00,6,3,5,1,7,4148SSDI1,0"},
      // A light weight keeps its sign.
      {"HP-GL/2 signed weight", signedWeight, 600, 100, 0, FALSE,
       "\x1b%0BSD1,277,2,1,4,12.00,6,-3,5,0,7,4148SSDI1,0"},
      // HP-GL/2 takes typefaces up to 32767: PCL selects the font, HP-GL/2 keeps it.
      {"typeface above 32767", bigTypeface, 600, 100, 0, FALSE,
       "\x1b(s1p12.00v0s0b40000T\x1b*c1d6F\x1b%0BSD1,277,2,1,4,12.00,6,0,5,0,7,1SSDI1,0"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own device: a selection remembered from the case before could suppress
    // part of the output.
    TextDevice device(c.dpi);
    TestFont font(c.description);
    TextDeviceFont view = font.View(c.simulation ? font.Simulation(c.simulation) : nullptr);
    FONTOBJ object = DeviceFontObject(kFontId);
    TextContext context{1, TRUE, FALSE, FALSE};
    // The transform must be in place before the selection, which works out height, pitch and label
    // direction from it.
    device.Prepare(c.pcl ? TEXT_PCL : TEXT_LABEL, EmTransform(c.emPixels));
    EXPECT_EQ(SelectFont(device.get(), &context, c.pcl, &object, &view, view.metrics), 1u);
    // The whole output is compared, so an extra or repeated command fails the case as surely as a
    // missing one.
    EXPECT_EQ(device.Take(), c.expected);
  }
}

TEST(SelectFont, RemembersTheHeightItSelected) {
  TextDevice device(720);
  TestFont font;
  TextDeviceFont view = font.View();
  FONTOBJ object = DeviceFontObject(kFontId);
  TextContext context{1, TRUE, FALSE, FALSE};
  device.Prepare(TEXT_PCL, EmTransform(101));
  SelectFont(device.get(), &context, TRUE, &object, &view, view.metrics);
  // The height is remembered unrounded: 101 pixels at 720 dpi give 1010 hundredths of a point,
  // although the command for this size carries 10.00.
  EXPECT_EQ(device.Text().pclHeight, 1010u);
  // The text state holds the complement of the font's identifier, so code that compares or sets
  // pclFont must use the same form.
  EXPECT_EQ(device.Text().pclFont, ~kFontId);
  // The template may select a symbol set of its own.
  EXPECT_EQ(device->fonts.selectedSymbolSet[0], kUnknownSymbolSet);
}

TEST(SelectFont, TheSameFontTwiceIsSelectedOnce) {
  for (BOOL pcl : {TRUE, FALSE}) {
    SCOPED_TRACE(pcl ? "PCL" : "HP-GL/2");
    TextDevice device;
    TestFont font;
    TextDeviceFont view = font.View();
    FONTOBJ object = DeviceFontObject(kFontId);
    TextContext context{1, TRUE, FALSE, FALSE};
    device.Prepare(pcl ? TEXT_PCL : TEXT_LABEL, EmTransform(100));
    SelectFont(device.get(), &context, pcl, &object, &view, view.metrics);
    // The first selection has to send something, or the silence of the second would prove nothing.
    EXPECT_NE(device.Take(), "");
    SelectFont(device.get(), &context, pcl, &object, &view, view.metrics);
    EXPECT_EQ(device.Take(), "");
    // After a printer-state reset the printer's font is unknown again.
    pdlResetPrinterState(device.get());
    device.Prepare(pcl ? TEXT_PCL : TEXT_LABEL, EmTransform(100));
    SelectFont(device.get(), &context, pcl, &object, &view, view.metrics);
    EXPECT_NE(device.Take(), "");
  }
}

struct DirectionCase {
  const char* name;
  TextTransform transform;
  // Compared with the end of the output only, because the font definition goes out before the
  // direction.
  std::string direction;
};

// Device y grows down the page and label y grows up, so the sign of y turns: a baseline going to
// (0, -0.05) gives DI0,1. Directions along an axis are reduced to 1 or -1; for 45 degrees, 1000 x
// 0.0345267 = 34.5 is rounded to 35.
TEST(SelectFont, SendsTheLabelDirectionOfTheTransform) {
  const DirectionCase cases[] = {
      {"down the page", {0, 0.05f, -0.05f, 0, 0, 0}, "DI0,-1"},
      {"up the page", {0, -0.05f, 0.05f, 0, 0, 0}, "DI0,1"},
      {"backwards", {-0.05f, 0, 0, -0.05f, 0, 0}, "DI-1,0"},
      // 45 degrees up the page: (1000, 0) goes to (35, -35).
      {"45 degrees", {0.0345267f, -0.0345267f, 0.0345267f, 0.0345267f, 0, 0}, "DI35,35"},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextDevice device;
    TestFont font;
    TextDeviceFont view = font.View();
    FONTOBJ object = DeviceFontObject(kFontId);
    TextContext context{1, TRUE, FALSE, FALSE};
    device.Prepare(TEXT_LABEL, c.transform);
    SelectFont(device.get(), &context, FALSE, &object, &view, view.metrics);
    std::string sent = device.Take();
    EXPECT_EQ(sent.substr(sent.size() - c.direction.size()), c.direction) << sent;
    // The same direction again sends nothing.
    SelectFont(device.get(), &context, FALSE, &object, &view, view.metrics);
    EXPECT_EQ(device.Take(), "");
  }
}

TEST(SelectFont, CharacterSizeFollowsAStretchedTransform) {
  TextDevice device;
  TestFont font;
  TextDeviceFont view = font.View();
  FONTOBJ object = DeviceFontObject(kFontId);
  // The last field is TRUE only in this test; the selections made with FALSE expect no SI command.
  TextContext context{1, TRUE, FALSE, TRUE};
  // Twice as wide as high: the width is of the em's half (1270 / 600 x 2048 units), the height
  // of 0.7 em (1434 units) as 2540 / 600 per unit.
  device.Prepare(TEXT_LABEL, {0.1f, 0, 0, 0.05f, 0, 0});
  SelectFont(device.get(), &context, FALSE, &object, &view, view.metrics);
  std::string sent = device.Take();
  // SI is in centimetres. The width is 1024 units x 0.1 = 102.4 pixels, and / 600 x 2.54 gives
  // 0.434; the height is 1434 x 0.05 = 71.7 pixels, which gives 0.304.
  EXPECT_NE(sent.find("DI1,0SI0.434,0.304"), std::string::npos) << sent;
  // A mirrored transform gives the height a minus sign.
  pdlResetPrinterState(device.get());
  device.Prepare(TEXT_LABEL, {0.1f, 0, 0, -0.05f, 0, 0});
  SelectFont(device.get(), &context, FALSE, &object, &view, view.metrics);
  sent = device.Take();
  EXPECT_NE(sent.find("SI0.434,-0.304"), std::string::npos) << sent;
}

TEST(SelectSymbolSet, EachLanguageRemembersItsOwnAndForgetsTheOther) {
  TextDevice device;
  // PCL sends the text "8U" and HP-GL/2 the number 277, both from the same entry.
  const SymbolSetEntry roman8 = {"8U", 277, 1, 0};
  // The last argument is TRUE for HP-GL/2, the reverse of SelectFont's flag. Each call is made
  // twice before the output is taken, so a command that went twice would show.
  SelectSymbolSet(device.get(), &roman8, FALSE);
  SelectSymbolSet(device.get(), &roman8, FALSE);
  EXPECT_EQ(device.Take(), "\x1b(8U");
  SelectSymbolSet(device.get(), &roman8, TRUE);
  SelectSymbolSet(device.get(), &roman8, TRUE);
  EXPECT_EQ(device.Take(), "\x1b%0BSD1,277");
  // HP-GL/2's selection made PCL's unknown.
  SelectSymbolSet(device.get(), &roman8, FALSE);
  // The return to PCL, "\e%0A", must come before the symbol set, since the call before left the
  // printer in HP-GL/2.
  EXPECT_EQ(device.Take(), "\x1b%0A\x1b(8U");
}

TEST(SetTextParsing, NeedsTheTwoByteCapability) {
  TextDevice device;
  SetTextParsing(device.get(), 21, TRUE, FALSE);
  EXPECT_EQ(device.Take(), "");
  // The same call now goes through, so the one refused without this bit must not have been
  // remembered as sent.
  device->featureFlags |= 0x100000;
  SetTextParsing(device.get(), 21, TRUE, FALSE);
  SetTextParsing(device.get(), 21, TRUE, FALSE);
  EXPECT_EQ(device.Take(), "\x1b&t21P\x1b&c-1T");
  EXPECT_EQ(device.Text().labelByteMode, kLabelTwoBytesAbove255);
  SetTextParsing(device.get(), 21, FALSE, TRUE);
  EXPECT_EQ(device.Take(), "\x1b%0BLM1;");
  EXPECT_EQ(device.Text().labelByteMode, kLabelTwoBytes);
  SetTextParsing(device.get(), 0, FALSE, TRUE);
  // No "\e%0B" this time: the LM1 call already put the printer in HP-GL/2.
  EXPECT_EQ(device.Take(), "LM;");
  EXPECT_EQ(device.Text().labelByteMode, kLabelOneByte);
}

struct TemplateCase {
  const char* name;
  const char* selection;
  // In hundredths. The three conversions take the whole part, the tenths and the hundredths, so 5
  // becomes 0.05 with its zero kept.
  ULONG value;
  std::string expected;
};

TEST(FillSelectionTemplate, ReplacesOnlyThePlaceholderLiterally) {
  const TemplateCase cases[] = {
      {"size", "\x1b(s1p%d.%d%dV", 1225, "\x1b(s1p12.25V"},
      {"small", "\x1b(s1p%d.%d%dV", 5, "\x1b(s1p0.05V"},
      {"no placeholder", "\x1b(s0p16.67h", 1200, "\x1b(s0p16.67h"},
      // Other conversions of a template are text, not formats.
      {"other percent signs", "%s%n\x1b(s%d.%d%dv%x", 1000, "%s%n\x1b(s10.00v%x"},
      {"first placeholder only", "%d.%d%d,%d.%d%d", 1000, "10.00,%d.%d%d"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.name);
    char out[64];
    FillSelectionTemplate(c.selection, c.value, out, sizeof out);
    EXPECT_EQ(std::string(out), c.expected);
  }
  // Six bytes hold the five characters "\e(s1p" and the terminator; the output is cut there and
  // still ends in a null.
  char small[6];
  FillSelectionTemplate("\x1b(s1p%d.%d%dV", 1225, small, sizeof small);
  EXPECT_EQ(std::string(small), "\x1b(s1p");
}

TEST(SelectFont, APatchedTemplateIsCutTo63Characters) {
  FontDescription description;
  description.pclTemplate = "\x1b(s1p%d.%d%dv0s0b4148T" + std::string(100, 'x');
  TextDevice device;
  TestFont font(description);
  TextDeviceFont view = font.View(font.Simulation(FM_SEL_BOLD));
  FONTOBJ object = DeviceFontObject(kFontId, 1, FO_SIM_BOLD);
  TextContext context{1, TRUE, FALSE, FALSE};
  device.Prepare(TEXT_PCL, EmTransform(100));
  SelectFont(device.get(), &context, TRUE, &object, &view, view.metrics);
  // The cut comes before the size is filled in: 63 characters of template, with the 7 of the
  // placeholder replaced by the 5 of "12.00", leave 61 to send. Filling first would keep two more
  // of the trailing "x".
  std::string patched = description.pclTemplate.substr(0, 63);
  patched.replace(patched.find("0b"), 1, "3");
  patched.replace(patched.find("%d.%d%d"), 7, "12.00");
  EXPECT_EQ(device.Take(), patched);
}

struct ParseCase {
  const char* name;
  const char* selection;
  // One bit for each value found in the template: 0xF is all four, 0xE lacks the symbol set and
  // 0x4 is the weight alone.
  USHORT flags;
  USHORT symbolSet;
  LONG typeface, weight, style;
};

TEST(ParseSelectionTemplate, ReadsSymbolSetTypefaceWeightAndStyle) {
  const ParseCase cases[] = {
      {"all four", "\x1b(8U\x1b(s1p%d.%d%dv1s3b4101T", 0xF, 277, 4101, 3, 1},
      {"lower case", "\x1b(19U\x1b(s0p10h0s0b4099t", 0xF, 19 * 32 + 'U' - 64, 4099, 0, 0},
      {"no symbol set", "\x1b(s1p%d.%d%dv0s0b4148T", 0xE, 0, 4148, 0, 0},
      {"negative weight", "\x1b(s-7B", 0x4, 0, 0, -7, 0},
      {"nothing", "", 0, 0, 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    SelectionRecord parsed{};
    ParseSelectionTemplate(c.selection, &parsed, nullptr);
    EXPECT_EQ(parsed.flags, c.flags);
    // A value is compared only where its flag is expected; the zeros in the other columns of the
    // table are fillers, not results.
    if (c.flags & kSelectionSymbolSet) {
      EXPECT_EQ(parsed.symbolSet, c.symbolSet);
    }
    if (c.flags & kSelectionTypeface) {
      EXPECT_EQ(parsed.typeface, c.typeface);
    }
    if (c.flags & kSelectionWeight) {
      EXPECT_EQ(parsed.strokeWeight, c.weight);
    }
    if (c.flags & kSelectionStyle) {
      EXPECT_EQ(parsed.style, c.style);
    }
  }
}

}  // namespace
