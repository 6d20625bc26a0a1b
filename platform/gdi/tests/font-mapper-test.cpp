// The font mapper's choices among a small set of faces, with the substitutes it follows, and
// the scale of a logical font in a DC's coordinate spaces.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// Feeds hand-built faces and fonts to ChooseFace and ScaleOfFont and compares the answers with
// fixed expectations. Face and Faces describe what is available, Font makes the request, and
// Substitute supplies replacement names. ChooseFace answers with an index into the vector it was
// given, so the order of the faces is part of the expectations, and flags beside the index tell
// which styles must be simulated. The scale tests fill a DcState by hand, with no DC, and read
// back a two-by-two matrix and an advance vector.
FaceDescription Face(std::u16string family, LONG weight, bool italic, BYTE pitchAndFamily,
                     BYTE charSet = ANSI_CHARSET, bool device = false) {
  FaceDescription face;
  face.family = family;
  // The suffix starts at FW_BOLD: weight 700 with italic gives "Arial Bold Italic", while 600 adds
  // no "Bold".
  face.fullName = family + (weight >= FW_BOLD ? u" Bold" : u"") + (italic ? u" Italic" : u"");
  face.weight = weight;
  face.italic = italic;
  face.pitchAndFamily = pitchAndFamily;
  face.charSet = charSet;
  face.device = device;
  return face;
}

// Engine faces of three families, a symbol face and the printer's own faces.
std::vector<FaceDescription> Faces() {
  // The tables below name these faces by position, so a new face belongs at the end. The gaps
  // matter too: Arial has no bold italic and Times New Roman has no bold, which forces the
  // simulated styles. Face 7 differs from face 0 in the device flag alone, so a choice between the
  // two shows the printer preference.
  return {
      Face(u"Arial", FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS),                        // 0
      Face(u"Arial", FW_BOLD, false, VARIABLE_PITCH | FF_SWISS),                          // 1
      Face(u"Arial", FW_NORMAL, true, VARIABLE_PITCH | FF_SWISS),                         // 2
      Face(u"Times New Roman", FW_NORMAL, false, VARIABLE_PITCH | FF_ROMAN),              // 3
      Face(u"Courier New", FW_NORMAL, false, FIXED_PITCH | FF_MODERN),                    // 4
      Face(u"Symbol", FW_NORMAL, false, VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET),  // 5
      Face(u"Courier", FW_NORMAL, false, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, true),    // 6
      Face(u"Arial", FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, true),    // 7
      Face(u"Narrow Thin", FW_LIGHT, false, VARIABLE_PITCH | FF_SWISS),                   // 8
  };
}

// With the defaults a request carries little but a name: no family, no pitch and no particular
// character set, so each case states just the property it tests.
LOGFONTW Font(const char16_t* face, LONG weight = FW_NORMAL, bool italic = false,
              BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE charSet = DEFAULT_CHARSET,
              BYTE outPrecision = OUT_DEFAULT_PRECIS) {
  LOGFONTW font{};
  // A negative height asks for an em of that size, a positive one for a cell.
  font.lfHeight = -12;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfPitchAndFamily = pitchAndFamily;
  font.lfCharSet = charSet;
  font.lfOutPrecision = outPrecision;
  // The copy takes the characters without a terminator; the zeroed LOGFONTW supplies it. There is
  // no bounds check, so a name may have at most LF_FACESIZE - 1 characters.
  std::char_traits<char16_t>::copy(font.lfFaceName, face, std::char_traits<char16_t>::length(face));
  return font;
}

// One request and the answer expected for it. The printer flag is part of the request, since the
// same name can lead to a different face on a printer: Arial gives 7 there and 0 on a display.
struct MapperCase {
  const char* what;
  LOGFONTW font;
  bool printer;
  // A position in the vector from Faces().
  size_t face;
  // Expected when the request is bold but the chosen face is not, as with Times New Roman at
  // FW_BOLD.
  bool emboldened;
  bool italicized;
};

// The substitutes of the tests' faces.
std::u16string Substitute(std::u16string_view name) {
  // The mixed case of the keys is deliberate data: "times" is asked for as "TIMES" below.
  const std::pair<std::u16string_view, std::u16string_view> table[] = {{u"Helvetica", u"Arial"},
                                                                       {u"times",
                                                                        u"Times New Roman"},
                                                                       {u"Dingbats", u"Symbol"}};
  // The sizes are compared first because this form of std::equal reads as many characters of the
  // name as the key has, which would run past the end of a shorter name.
  for (const auto& [from, to] : table)
    if (from.size() == name.size() &&
        std::equal(from.begin(), from.end(), name.begin(),
                   [](char16_t a, char16_t b) { return std::towlower(a) == std::towlower(b); }))
      return std::u16string(to);
  // A name without an entry comes back unchanged, so "No Such Face" still matches nothing and the
  // fallbacks by family and pitch are reached.
  return std::u16string(name);
}

TEST(FontMapper, ChoosesTheFaceThatFitsBest) {
  // Rows read: description, request, printer, face, emboldened, italicized. The weight rows rest
  // on distance: light (300) is 100 from normal and 400 from bold, so face 0 wins; semibold (600)
  // is 200 from normal and 100 from bold, so face 1 wins. For bold italic Arial the bold face is
  // kept and the slant simulated, rather than the italic face being emboldened.
  const MapperCase cases[] = {
      {"the face by name", Font(u"Times New Roman"), false, 3, false, false},
      {"names match case-insensitively", Font(u"courier new"), false, 4, false, false},
      {"bold picks the bold face", Font(u"Arial", FW_BOLD), false, 1, false, false},
      {"italic picks the italic face", Font(u"Arial", FW_NORMAL, true), false, 2, false, false},
      {"bold italic simulates the slant on the bold face", Font(u"Arial", FW_BOLD, true), false, 1,
       false, true},
      {"bold is simulated on a face without one", Font(u"Times New Roman", FW_BOLD), false, 3, true,
       false},
      {"a substitute stands for a missing face", Font(u"Helvetica"), false, 0, false, false},
      {"substitutes ignore case", Font(u"TIMES"), false, 3, false, false},
      {"the charset outweighs the name",
       Font(u"Arial", FW_NORMAL, false, DEFAULT_PITCH, SYMBOL_CHARSET), false, 5, false, false},
      {"a substitute of a symbol face", Font(u"Dingbats"), false, 5, false, false},
      {"an unknown face falls back to the family's face",
       Font(u"No Such Face", FW_NORMAL, false, VARIABLE_PITCH | FF_ROMAN), false, 3, false, false},
      {"an unknown fixed-pitch face falls back to a fixed face",
       Font(u"No Such Face", FW_NORMAL, false, FIXED_PITCH), false, 4, false, false},
      {"no face at all gives the default face", Font(u""), false, 0, false, false},
      {"a modern family without a name", Font(u"", FW_NORMAL, false, FF_MODERN), false, 4, false,
       false},
      {"a symbol face is not taken without its charset", Font(u"", FW_NORMAL, false, FF_DECORATIVE),
       false, 0, false, false},
      {"a symbol face is taken by name", Font(u"Symbol"), false, 5, false, false},
      {"a printer prefers its own face of a name", Font(u"Arial"), true, 7, false, false},
      {"a display has no device faces to prefer", Font(u"Arial"), false, 0, false, false},
      {"a printer's own face by name", Font(u"Courier"), true, 6, false, false},
      {"TrueType only passes device faces by",
       Font(u"Courier", FW_NORMAL, false, FIXED_PITCH, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS), true,
       4, false, false},
      {"light is nearer to normal than to bold", Font(u"Arial", FW_LIGHT), false, 0, false, false},
      {"semibold is nearer to bold", Font(u"Arial", FW_SEMIBOLD), false, 1, false, false},
      {"a light face for a light request", Font(u"Narrow Thin", FW_LIGHT), false, 8, false, false},
  };
  std::vector<FaceDescription> faces = Faces();
  for (const MapperCase& test : cases) {
    // A fresh request for each row keeps one case's settings out of the next.
    MapperRequest request;
    request.font = test.font;
    request.printer = test.printer;
    std::optional<FaceChoice> choice = ChooseFace(request, faces, &Substitute);
    // The assertion ends the test here, before an empty optional would be dereferenced below.
    ASSERT_TRUE(choice) << test.what;
    EXPECT_EQ(choice->face, test.face) << test.what;
    EXPECT_EQ(choice->emboldened, test.emboldened) << test.what;
    EXPECT_EQ(choice->italicized, test.italicized) << test.what;
  }
}

// A face that serves several character sets is taken for any of them before a face of the
// name that serves another, and the choice tells the set it serves.
TEST(FontMapper, AFaceOfSeveralSetsServesEach) {
  FaceDescription wide = Face(u"Wide", FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS);
  // The list holds the sets the face serves, beyond the single charSet that Face() filled in.
  wide.charSets = {ANSI_CHARSET, EASTEUROPE_CHARSET, RUSSIAN_CHARSET};
  FaceDescription greek =
      Face(u"Greek", FW_NORMAL, false, VARIABLE_PITCH | FF_SWISS, GREEK_CHARSET);
  greek.charSets = {GREEK_CHARSET};
  std::vector<FaceDescription> faces = {wide, greek};
  // The requests all name "Greek", so choosing face 0 means that the character set overruled the
  // name. ANSI and Eastern Europe are served by the wide face alone. Neither face serves Turkish,
  // so the name decides again, and the choice reports DEFAULT_CHARSET instead of a set the face
  // lacks.
  struct Case {
    BYTE charSet;
    size_t face;
    BYTE served;
  } cases[] = {{ANSI_CHARSET, 0, ANSI_CHARSET},
               {EASTEUROPE_CHARSET, 0, EASTEUROPE_CHARSET},
               {GREEK_CHARSET, 1, GREEK_CHARSET},
               {DEFAULT_CHARSET, 1, DEFAULT_CHARSET},
               {TURKISH_CHARSET, 1, DEFAULT_CHARSET}};
  for (const Case& c : cases) {
    MapperRequest request;
    request.font = Font(u"Greek", FW_NORMAL, false, DEFAULT_PITCH | FF_DONTCARE, c.charSet);
    // A null substitute function is a valid argument and leaves the names as they are.
    std::optional<FaceChoice> choice = ChooseFace(request, faces, nullptr);
    // The cast makes a failure print a number; a BYTE would be streamed as a character.
    ASSERT_TRUE(choice) << int(c.charSet);
    EXPECT_EQ(choice->face, c.face) << int(c.charSet);
    EXPECT_EQ(choice->charSet, c.served) << int(c.charSet);
  }
}

// An empty result is an ordinary answer: it comes from an empty list, and also from a list whose
// faces are all ruled out.
TEST(FontMapper, ChoosesNothingWithoutFaces) {
  MapperRequest request;
  request.font = Font(u"Arial");
  EXPECT_FALSE(ChooseFace(request, {}, nullptr));
  request.font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // The one face here belongs to the device, and the request accepts TrueType alone. The mapper
  // must return nothing rather than fall back to a face the request excludes.
  std::vector<FaceDescription> deviceOnly = {Faces()[6]};
  EXPECT_FALSE(ChooseFace(request, deviceOnly, nullptr));
}

TEST(FontMapper, FacesOfOneSizeAreChosenByHeight) {
  // Three copies of one face that differ in cell height alone, so name, weight and pitch cannot
  // influence the choice.
  std::vector<FaceDescription> faces = {Faces()[6], Faces()[6], Faces()[6]};
  faces[0].scalable = faces[1].scalable = faces[2].scalable = false;
  faces[0].cellHeight = 50;
  faces[1].cellHeight = 100;
  faces[2].cellHeight = 200;
  MapperRequest request;
  request.font = Font(u"Courier");
  // The faces are 60, 10 and 90 away from 110, so the middle one is nearest.
  request.cellHeight = 110;
  EXPECT_EQ(ChooseFace(request, faces, nullptr)->face, 1u);
  request.cellHeight = 160;  // a face a little too big costs more than one a little too small
  // The face of 200 is 40 away and the face of 100 is 60 away, yet the smaller face still wins.
  EXPECT_EQ(ChooseFace(request, faces, nullptr)->face, 1u);
}

// A request, the mapping it is seen through and the matrix expected. Glyph y grows upwards and
// device y downwards, so upright text of 100 pixels is (100, 0, 0, -100). The first pair is where
// the glyph's x axis goes, the second where its y axis goes.
struct ScaleCase {
  const char* what;
  // In logical units, except the escapement, which counts tenths of a degree anticlockwise.
  LONG height, width, escapement;
  int mapMode;
  double m11, m12, m21, m22;
};

TEST(FontScale, FollowsHeightWidthEscapementAndMapping) {
  FaceSize face{2048, 2355, 904};  // the em, cell and average width of a sans face
  // A cell height of 2355 equals the face's own cell, so the em comes out as 2048. For the width,
  // an em of 100 has a natural average width of 100 * 904 / 2048 = 44.14; asking for 88 stretches
  // x by 1.994, to 199.36. In the window that scales x by 0.7 the same request gives 139.55. The
  // quarter turn sends the x axis to (0, -100), straight up.
  const ScaleCase cases[] = {
      {"em height", -100, 0, 0, MM_TEXT, 100, 0, 0, -100},
      {"cell height", 2355, 0, 0, MM_TEXT, 2048, 0, 0, -2048},
      {"width", -100, 88, 0, MM_TEXT, 100 * 88 / (100 * 904.0 / 2048), 0, 0, -100},
      {"quarter turn", -100, 0, 900, MM_TEXT, 0, -100, -100, 0},
      {"half turn", -100, 0, 1800, MM_TEXT, -100, 0, 0, 100},
      // Ten logical units of MM_LOMETRIC are a millimetre: 300 dpi makes 118.11 pixels of 100.
      {"a y-up mapping keeps text upright", -100, 0, 0, MM_LOMETRIC, 118.11, 0, 0, -118.11},
      // A window that scales x by 0.7 and y by 0.5 (a page in a cell): the em follows y, and
      // only a width given follows x.
      {"the face's aspect in a stretching window", -100, 0, 0, MM_ANISOTROPIC, 50, 0, 0, -50},
      {"a width in a stretching window", -100, 88, 0, MM_ANISOTROPIC,
       0.7 * 100 * 88 / (100 * 904.0 / 2048), 0, 0, -50},
  };
  for (const ScaleCase& test : cases) {
    DcState state;
    if (test.mapMode == MM_LOMETRIC) {
      state.mapMode = MM_LOMETRIC;
      // 254 units of a tenth of a millimetre are one inch, shown on 300 pixels: 100 * 300 / 254 =
      // 118.11. The negative viewport height turns the y axis upwards.
      state.windowExtent = SIZE{254, 254};
      state.viewportExtent = SIZE{300, -300};
    }
    if (test.mapMode == MM_ANISOTROPIC) {
      state.mapMode = MM_ANISOTROPIC;
      // 700 / 1000 and 500 / 1000 give the factors 0.7 and 0.5.
      state.windowExtent = SIZE{1000, 1000};
      state.viewportExtent = SIZE{700, 500};
    }
    LOGFONTW font{};
    font.lfHeight = test.height;
    font.lfWidth = test.width;
    font.lfEscapement = test.escapement;
    FontScale scale = ScaleOfFont(font, face, state, 300, 300);
    EXPECT_NEAR(scale.m11, test.m11, 0.01) << test.what;
    EXPECT_NEAR(scale.m12, test.m12, 0.01) << test.what;
    EXPECT_NEAR(scale.m21, test.m21, 0.01) << test.what;
    EXPECT_NEAR(scale.m22, test.m22, 0.01) << test.what;
    // These cases keep the default graphics mode and set no orientation, so escapement turns
    // glyphs and baseline together and the advance equals the matrix's first pair. Both sides are
    // computed, hence the far tighter tolerance than for the rounded 118.11.
    EXPECT_NEAR(scale.advanceX, scale.m11, 1e-9) << test.what;
    EXPECT_NEAR(scale.advanceY, scale.m12, 1e-9) << test.what;
  }
  // A device of 600 by 300 dots an inch: the em is twice as many dots wide as high.
  LOGFONTW font{};
  // The height goes by the vertical resolution, giving 100 dots; the width is then corrected by
  // 600 / 300 to 200, which keeps the glyph's shape on paper.
  font.lfHeight = -100;
  FontScale scale = ScaleOfFont(font, face, DcState{}, 600, 300);
  EXPECT_NEAR(scale.m11, 200, 0.01);
  EXPECT_NEAR(scale.m22, -100, 0.01);
}

TEST(FontScale, AdvancedModeFollowsTheWorldTransform) {
  FaceSize face{2048, 2355, 904};
  DcState state;
  // The world transform and a separate orientation are exercised in this mode.
  state.graphicsMode = GM_ADVANCED;
  state.world.m11 = -1;  // a mirror: text runs to the left, glyphs mirrored
  LOGFONTW font{};
  font.lfHeight = -10;
  FontScale scale = ScaleOfFont(font, face, state, 96, 96);
  EXPECT_NEAR(scale.m11, -10, 1e-9);
  EXPECT_NEAR(scale.m22, -10, 1e-9);
  EXPECT_NEAR(scale.advanceX, -10, 1e-9);
  // Orientation turns the glyphs, escapement the baseline.
  state.world = Transform{};
  // Escapement stays 0 while orientation is 90 degrees: the glyph's x axis points up, (0, -10),
  // but the text still advances to the right by 10.
  font.lfOrientation = 900;
  scale = ScaleOfFont(font, face, state, 96, 96);
  EXPECT_NEAR(scale.m11, 0, 1e-9);
  EXPECT_NEAR(scale.m12, -10, 1e-9);
  EXPECT_NEAR(scale.advanceX, 10, 1e-9);
  // Height zero is 12 points.
  font = LOGFONTW{};
  scale = ScaleOfFont(font, face, state, 96, 96);
  // 12 points at 96 dots an inch are 12 * 96 / 72 = 16 pixels, negative for upright text.
  EXPECT_NEAR(scale.m22, -16, 1e-9);
}

}  // namespace
}  // namespace platform::gdi
