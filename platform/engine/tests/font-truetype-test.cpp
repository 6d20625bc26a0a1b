// The engine's TrueType fonts: the registered faces and substitutes of a new machine, a face's
// IFIMETRICS against what FreeType reads from its file, and a realised font's glyphs (images at
// 600 dpi, outlines, metrics, widths) and device metrics.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <platform/engine-fonts.h>
#include <platform/engine-objects.h>

namespace {

using namespace platform::engine;

// The offsets count bytes from the start of the structure, hence the step through BYTE before the
// cast to characters. The name is read up to its terminating zero.
std::u16string NameAt(const IFIMETRICS* ifi, PTRDIFF32 offset) {
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset);
}

// Compares the exact full face name, case included. The pointer returned leads into `faces` and
// lasts only as long as that vector is left unchanged; no match gives null.
const FontFace* FindFace(const std::vector<FontFace>& faces, const std::u16string& name) {
  for (const FontFace& face : faces)
    if (face.FaceName() == name) return &face;
  return nullptr;
}

TEST(EngineFonts, NewMachineRegistersItsFontsAndSubstitutes) {
  std::vector<FontFace> faces = EngineFontFaces();
  const FontFace* sans = FindFace(faces, u"Liberation Sans");
  ASSERT_NE(sans, nullptr);
  EXPECT_EQ(sans->kind, FontFace::Kind::TrueType);
  EXPECT_EQ(sans->FamilyName(), u"Liberation Sans");
  EXPECT_EQ(sans->StyleName(), u"Regular");
  EXPECT_EQ(sans->file, u"C:\\WINDOWS\\Fonts\\LiberationSans-Regular.ttf");
  EXPECT_NE(FindFace(faces, u"Liberation Serif Bold"), nullptr);
  EXPECT_NE(FindFace(faces, u"DejaVu Sans Mono"), nullptr);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                          &key),
            ERROR_SUCCESS);
  // Zeroed, so a shorter name read into it is terminated whatever the stored value's length. The
  // size passed is in bytes, not characters.
  WCHAR file[MAX_PATH] = {};
  DWORD size = sizeof file;
  EXPECT_EQ(RegQueryValueExW(key, u"Liberation Sans (TrueType)", nullptr, nullptr,
                             reinterpret_cast<BYTE*>(file), &size),
            ERROR_SUCCESS);
  // The registry value is the bare file name, while the face's `file` above is the full path.
  EXPECT_EQ(std::u16string(file), u"LiberationSans-Regular.ttf");
  RegCloseKey(key);

  struct Case {
    const char16_t* name;
    const char16_t* substitute;
  };
  // Lower-case entries show that the lookup ignores case, and the last one that a name with no
  // substitute comes back unchanged. The failure message narrows the first three characters, so a
  // name added here needs at least three.
  for (const Case& c :
       {Case{u"Arial", u"Liberation Sans"}, Case{u"times new roman", u"Liberation Serif"},
        Case{u"Courier New", u"Liberation Mono"}, Case{u"Helvetica", u"Liberation Sans"},
        Case{u"MS Sans Serif", u"Liberation Sans"},
        // The PostScript names of the installed faces, as PDF names them.
        Case{u"LiberationMono", u"Liberation Mono"},
        Case{u"LiberationSans-Bold", u"Liberation Sans Bold"},
        Case{u"liberationserif-italic", u"Liberation Serif Italic"},
        Case{u"DejaVuSansMono", u"DejaVu Sans Mono"},
        Case{u"DejaVuSans-BoldOblique", u"DejaVu Sans Bold Oblique"},
        Case{u"Unknown Face", u"Unknown Face"}})
    EXPECT_EQ(SubstituteFaceName(c.name), c.substitute) << std::string(c.name, c.name + 3);
}

TEST(EngineFonts, RegisteredFilesAreTheOnesRead) {
  // The machine's registration is what the engine reads its faces from: a font whose value is
  // removed before the first read is not among them.
  SubstituteFaceName(u"Arial");  // registers the machine's fonts, reads no face
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Has to happen before EngineFontFaces is first called in this process, or the face would
  // already have been read. Nothing here puts the value back.
  EXPECT_EQ(RegDeleteValueW(key, u"Liberation Mono (TrueType)"), ERROR_SUCCESS);
  RegCloseKey(key);
  std::vector<FontFace> faces = EngineFontFaces();
  EXPECT_EQ(FindFace(faces, u"Liberation Mono"), nullptr);
  // The other faces are still read, so the missing one is due to its deleted value and not to a
  // list that came back empty.
  EXPECT_NE(FindFace(faces, u"Liberation Sans"), nullptr);
}

TEST(EngineFonts, MetricsOfLiberationSansAreWhatItsTablesSay) {
  std::vector<FontFace> faces = EngineFontFaces();
  const FontFace* sans = FindFace(faces, u"Liberation Sans");
  ASSERT_NE(sans, nullptr);
  const IFIMETRICS* ifi = sans->Metrics();

  // FreeType opens the font by its path on the host, which gives figures that don't pass through
  // the engine's own reading of the file.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                        0, &face),
            0);
  // These tables belong to the FreeType face and are gone after FT_Done_Face, so every comparison
  // with them stands before that call. A table the font lacks comes back null.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  ASSERT_TRUE(os2 && hhea && post);

  // Names and simulations are reached by offsets from the structure, so its stated size may be
  // larger than the bare IFIMETRICS.
  EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
  EXPECT_EQ(ifi->fwdUnitsPerEm, face->units_per_EM);
  EXPECT_EQ(ifi->fwdWinAscender, os2->usWinAscent);
  // The Win descent is a positive distance below the baseline, whereas the Mac one, from the hhea
  // table, is a signed coordinate and negative there. Neither is converted to the other's sign.
  EXPECT_EQ(ifi->fwdWinDescender, os2->usWinDescent);
  EXPECT_EQ(ifi->fwdMacAscender, hhea->Ascender);
  EXPECT_EQ(ifi->fwdMacDescender, hhea->Descender);
  EXPECT_EQ(ifi->fwdMacLineGap, hhea->Line_Gap);
  EXPECT_EQ(ifi->fwdTypoAscender, os2->sTypoAscender);
  EXPECT_EQ(ifi->fwdAveCharWidth, os2->xAvgCharWidth);
  EXPECT_EQ(ifi->fwdMaxCharInc, hhea->advance_Width_Max);
  EXPECT_EQ(ifi->fwdCapHeight, os2->sCapHeight);
  EXPECT_EQ(ifi->fwdXHeight, os2->sxHeight);
  EXPECT_EQ(ifi->fwdUnderscorePosition, post->underlinePosition);
  EXPECT_EQ(ifi->fwdUnderscoreSize, post->underlineThickness);
  EXPECT_EQ(ifi->fwdStrikeoutPosition, os2->yStrikeoutPosition);
  EXPECT_EQ(ifi->usWinWeight, os2->usWeightClass);
  // The font box is in font units with y upwards, so its top is the larger value, the reverse of a
  // device rectangle.
  EXPECT_EQ(ifi->rclFontBox.top, face->bbox.yMax);
  EXPECT_EQ(ifi->rclFontBox.bottom, face->bbox.yMin);
  EXPECT_EQ(ifi->rclFontBox.left, face->bbox.xMin);
  EXPECT_EQ(ifi->panose.bFamilyType, os2->panose[0]);
  EXPECT_EQ(ifi->panose.bSerifStyle, os2->panose[1]);
  EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
  EXPECT_EQ(ifi->jWinPitchAndFamily, FF_SWISS | VARIABLE_PITCH);
  // Only these three style bits are compared; other selection bits may be set.
  EXPECT_EQ(ifi->fsSelection & (FM_SEL_REGULAR | FM_SEL_BOLD | FM_SEL_ITALIC), FM_SEL_REGULAR);
  EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
  EXPECT_TRUE(ifi->flInfo & FM_INFO_ARB_XFORMS);
  EXPECT_FALSE(ifi->flInfo & FM_INFO_CONSTANT_WIDTH);
  EXPECT_EQ(ifi->wcBreakChar, u' ');
  EXPECT_EQ(NameAt(ifi, ifi->dpwszFamilyName), u"Liberation Sans");
  // A regular face offers all three simulations.
  ASSERT_GT(ifi->dpFontSim, 0);
  // The FONTSIM is found from the start of the IFIMETRICS, but the offsets inside it count from
  // the FONTSIM itself, which is why `bold` below starts from `sims`.
  const auto* sims =
      reinterpret_cast<const FONTSIM*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpFontSim);
  EXPECT_GT(sims->dpBold, 0);
  EXPECT_GT(sims->dpItalic, 0);
  EXPECT_GT(sims->dpBoldItalic, 0);
  const auto* bold =
      reinterpret_cast<const FONTDIFF*>(reinterpret_cast<const BYTE*>(sims) + sims->dpBold);
  EXPECT_EQ(bold->usWinWeight, FW_BOLD);
  EXPECT_TRUE(bold->fsSelection & FM_SEL_BOLD);

  // A fixed-pitch face says so; a bold italic one offers no simulation.
  const FontFace* mono = FindFace(faces, u"Liberation Mono");
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->Metrics()->jWinPitchAndFamily, FF_MODERN | FIXED_PITCH);
  EXPECT_TRUE(mono->Metrics()->flInfo & FM_INFO_CONSTANT_WIDTH);
  const FontFace* boldItalic = FindFace(faces, u"Liberation Sans Bold Italic");
  ASSERT_NE(boldItalic, nullptr);
  // A zero offset means there is no FONTSIM, so it must be tested before anyone follows it.
  EXPECT_EQ(boldItalic->Metrics()->dpFontSim, 0);
  const FontFace* serif = FindFace(faces, u"Liberation Serif");
  ASSERT_NE(serif, nullptr);
  EXPECT_EQ(serif->Metrics()->jWinPitchAndFamily, FF_ROMAN | VARIABLE_PITCH);

  // The face is released before the library that made it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// Liberation Sans at 12 points and 600 dpi: 100 pixels to the em.
std::unique_ptr<FontObject> SansAt600(FLONG simulations = 0) {
  const FontFace* sans = nullptr;
  // Read once and kept for the life of the process, so `sans` never points into a list that has
  // gone.
  static std::vector<FontFace> faces = EngineFontFaces();
  sans = FindFace(faces, u"Liberation Sans");
  // Null tells the caller that the face is missing; the tests assert on the font before they use
  // it.
  if (!sans) return nullptr;
  FontRealization realization;
  // 12 points are a sixth of an inch, which is 100 pixels at 600 dpi. With 2048 units to the em,
  // one unit is about 0.049 pixels.
  float scale = 100.0f / sans->Metrics()->fwdUnitsPerEm;
  realization.transform = {scale, 0, 0, scale, 0, 0};
  realization.simulations = simulations;
  realization.resolution = {600, 600};
  return RealizeFont(*sans, nullptr, realization);
}

// Reads the same byte-padded rows as the drawing does, but without a bounds check: x and y must
// lie inside the image. In a row of 56 pixels (7 bytes), x = 9 is bit 0x40 of the second byte.
bool Pixel(const GLYPHBITS* bits, LONG x, LONG y) {
  LONG rowBytes = (bits->sizlBitmap.cx + 7) / 8;
  return (bits->aj[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

TEST(EngineFonts, GlyphImageAt600DotsPerInch) {
  auto font = SansAt600();
  ASSERT_TRUE(font);
  HGLYPH glyph = GlyphOfCharacter(font->Get(), u'H');
  // Handle 0 is what a missing character gets, so the image tested below would otherwise be that
  // of the missing glyph.
  ASSERT_NE(glyph, 0u);
  GLYPHDATA* data = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font->Get(), FO_GLYPHBITS, 1, &glyph,
                               reinterpret_cast<PVOID*>(&data)),
            1u);
  ASSERT_NE(data, nullptr);
  const GLYPHBITS* bits = data->gdf.pgb;
  ASSERT_NE(bits, nullptr);
  // "H" in Liberation Sans: cap height 1409 of 2048 units (69 pixels), stems 0.08 em thick,
  // its ink from about 0.08 em to 0.64 em right of the origin.
  EXPECT_NEAR(bits->sizlBitmap.cy, 69, 1);
  // Device y grows downwards and the origin is on the baseline, so the top row of a capital 69
  // pixels high is at -69.
  EXPECT_NEAR(bits->ptlOrigin.y, -69, 1);
  EXPECT_NEAR(bits->ptlOrigin.x, 8, 1);
  EXPECT_NEAR(bits->sizlBitmap.cx, 56, 2);
  // Half the height, about row 34, falls on the crossbar. The samples elsewhere stay two pixels in
  // from the edges, so that rounding of the outline can't change them.
  LONG middle = bits->sizlBitmap.cy / 2;
  EXPECT_TRUE(Pixel(bits, 2, 2));                             // the left stem
  EXPECT_TRUE(Pixel(bits, bits->sizlBitmap.cx - 3, 2));       // the right stem
  EXPECT_FALSE(Pixel(bits, bits->sizlBitmap.cx / 2, 2));      // between the stems at the top
  EXPECT_TRUE(Pixel(bits, bits->sizlBitmap.cx / 2, middle));  // the bar
  // Its metrics: the advance (1479 units), the ink's sides and top.
  EXPECT_NEAR(data->fxD, 1479 * 100 * 16 / 2048, 2);
  // ptqD carries the same advance with 32 more bits of fraction: its high half is the 28.4 value,
  // 1155 or so for 72.2 pixels. The y part is zero because the text runs along x.
  EXPECT_EQ(data->ptqD.x.HighPart, data->fxD);
  EXPECT_EQ(data->ptqD.y.HighPart, 0);
  // Ink top is measured upwards from the baseline, so it is positive where the bitmap's origin is
  // negative: 1409 units give 1100, about 68.8 pixels.
  EXPECT_NEAR(data->fxInkTop, 1409 * 100 * 16 / 2048, 2);
  EXPECT_NEAR(data->fxInkBottom, 0, 2);
  // fxA and fxAB are the left and right edges of the ink along the baseline, so their difference
  // is the ink's width.
  EXPECT_GT(data->fxAB, data->fxA);

  // A space has no ink: one blank pixel.
  HGLYPH space = GlyphOfCharacter(font->Get(), u' ');
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font->Get(), FO_GLYPHBITS, 1, &space,
                               reinterpret_cast<PVOID*>(&data)),
            1u);
  EXPECT_EQ(data->gdf.pgb->sizlBitmap.cx, 1);
  EXPECT_EQ(data->gdf.pgb->sizlBitmap.cy, 1);
  EXPECT_FALSE(Pixel(data->gdf.pgb, 0, 0));
  // A blank glyph still moves the pen on.
  EXPECT_GT(data->fxD, 0);
}

TEST(EngineFonts, SimulationsWidenAndSlantTheGlyphs) {
  auto plain = SansAt600();
  auto bold = SansAt600(FO_SIM_BOLD);
  auto italic = SansAt600(FO_SIM_ITALIC);
  ASSERT_TRUE(plain && bold && italic);
  // All three fonts come from the same face, so one glyph handle serves them all.
  HGLYPH glyph = GlyphOfCharacter(plain->Get(), u'l');
  GLYPHDATA metrics[3];
  ASSERT_TRUE(GlyphMetrics(plain->Get(), glyph, &metrics[0]));
  ASSERT_TRUE(GlyphMetrics(bold->Get(), glyph, &metrics[1]));
  ASSERT_TRUE(GlyphMetrics(italic->Get(), glyph, &metrics[2]));
  EXPECT_EQ(bold->Get()->flFontType, ULONG(FO_TYPE_TRUETYPE | FO_SIM_BOLD));
  EXPECT_GT(metrics[1].fxD, metrics[0].fxD);  // wider advance
  // The ink itself must grow, not only the space around it.
  EXPECT_GT(metrics[1].fxAB - metrics[1].fxA, metrics[0].fxAB - metrics[0].fxA);
  EXPECT_EQ(metrics[2].fxD, metrics[0].fxD);              // slanted, same advance
  // Widths are in 28.4, so 16 * 10 is ten pixels. The "l" is about 72 pixels high, so a slant of
  // more than 0.14 pixels sideways per pixel of height is enough.
  EXPECT_GT(metrics[2].fxAB, metrics[0].fxAB + 16 * 10);  // the top leans right
}

TEST(EngineFonts, OutlinePathOfAGlyph) {
  auto font = SansAt600();
  ASSERT_TRUE(font);
  // "l" is one closed rectangle-like contour.
  HGLYPH glyph = GlyphOfCharacter(font->Get(), u'l');
  GLYPHDATA* data = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font->Get(), FO_PATHOBJ, 1, &glyph, reinterpret_cast<PVOID*>(&data)),
            1u);
  // `gdf` is a union: a request for FO_PATHOBJ fills ppo, one for FO_GLYPHBITS fills pgb, and only
  // the member asked for may be read.
  PATHOBJ* path = data->gdf.ppo;
  ASSERT_NE(path, nullptr);
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  // 28.4 relative to the origin: from the baseline up to the ascender (1484 units).
  EXPECT_NEAR(bounds.yBottom, 0, 2);
  // 1484 units are 1159 in 28.4, negative because y runs downwards; the tolerance of 8 is half a
  // pixel.
  EXPECT_NEAR(bounds.yTop, -1484 * 100 * 16 / 2048, 8);
  EXPECT_GT(bounds.xLeft, 0);
  PATHOBJ_vEnumStart(path);
  PATHDATA piece{};
  int figures = 0;
  bool closed = false;
  BOOL more;
  // The call that delivers the last record already returns FALSE, so the record is looked at
  // before the result is tested. A plain while loop would lose it.
  do {
    more = PATHOBJ_bEnum(path, &piece);
    // One figure can be spread over several records, so figures are counted by their opening flag
    // and not by records.
    if (piece.flags & PD_BEGINSUBPATH) ++figures;
    if (piece.flags & PD_CLOSEFIGURE) closed = true;
  } while (more);
  EXPECT_EQ(figures, 1);
  EXPECT_TRUE(closed);

  // The same outline as TrueType points: font units, y upwards.
  GlyphContours notional;
  ASSERT_TRUE(GlyphOutline(font->Get(), glyph, OutlineSpace::Notional, &notional));
  ASSERT_EQ(notional.contourEnds.size(), 1u);
  LONG top = 0;
  for (const POINTL& point : notional.points) top = std::max(top, point.y);
  // Exact, since notional points are the font's own units with no scaling or rounding.
  EXPECT_EQ(top, 1484);
  GlyphContours device;
  ASSERT_TRUE(GlyphOutline(font->Get(), glyph, OutlineSpace::Device, &device));
  // Both spaces give the same points in the same order, which lets the next check compare them by
  // index.
  ASSERT_EQ(device.points.size(), notional.points.size());
  // From font units to device: scaled by 100 / 2048, multiplied by 16 for 28.4, and negated
  // because device y runs downwards.
  EXPECT_NEAR(device.points[0].y, -notional.points[0].y * 100 * 16 / 2048, 1);
}

TEST(EngineFonts, CharactersWidthsAndDeviceMetrics) {
  auto font = SansAt600();
  ASSERT_TRUE(font);
  bool present = false;
  HGLYPH a = GlyphOfCharacter(font->Get(), u'A', &present);
  EXPECT_TRUE(present);
  // Glyph 0 is also a real glyph in the font, so `present` is what tells a missing character
  // apart. It was true from the call before, so it must be reset here.
  EXPECT_EQ(GlyphOfCharacter(font->Get(), 0xE123, &present), 0u);  // missing: glyph 0
  EXPECT_FALSE(present);
  HGLYPH glyphs[2] = {a, GlyphOfCharacter(font->Get(), u'i')};
  FIX widths[2] = {};
  ASSERT_TRUE(AdvanceWidths(font->Get(), glyphs, 2, widths));
  // 1366 units are 1067 in 28.4, or 66.7 pixels, so the widths keep their fraction and are not
  // rounded to whole pixels.
  EXPECT_NEAR(widths[0], 1366 * 100 * 16 / 2048, 2);  // "A" advances 1366 units
  EXPECT_NEAR(widths[1], 455 * 100 * 16 / 2048, 2);   // "i" 455

  RealizedMetrics metrics;
  ASSERT_TRUE(FontMetrics(font->Get(), &metrics));
  const IFIMETRICS* ifi = FONTOBJ_pifi(font->Get());
  // Unlike the glyph widths, these metrics are whole pixels, each rounded by itself from font
  // units.
  EXPECT_EQ(metrics.ascent, LONG(std::lround(ifi->fwdWinAscender * 100.0 / 2048)));
  EXPECT_EQ(metrics.descent, LONG(std::lround(ifi->fwdWinDescender * 100.0 / 2048)));
  // Internal leading is what the cell's height has beyond the em, which is 100 pixels here. It is
  // taken from the rounded ascent and descent, so the three always add up.
  EXPECT_EQ(metrics.internalLeading, metrics.ascent + metrics.descent - 100);
  EXPECT_EQ(metrics.averageWidth, LONG(std::lround(ifi->fwdAveCharWidth * 100.0 / 2048)));
  EXPECT_GE(metrics.externalLeading, 0);

  // The glyph set covers what the cmap maps.
  FD_GLYPHSET* set = FONTOBJ_pfdg(font->Get());
  ASSERT_NE(set, nullptr);
  EXPECT_GT(set->cGlyphsSupported, 200u);
  // A null buffer asks only for the number of handles, which a caller needs in order to size its
  // array.
  EXPECT_EQ(FONTOBJ_cGetAllGlyphHandles(font->Get(), nullptr), set->cGlyphsSupported);
  FONTINFO info{};
  FONTOBJ_vGetInfo(font->Get(), sizeof info, &info);
  EXPECT_EQ(info.flCaps, ULONG(FO_OUTLINE_FONT));
  EXPECT_EQ(info.cGlyphsSupported, set->cGlyphsSupported);
  // A one-bit image of 100 by 100 pixels takes 1250 bytes. The largest glyph must exceed that, as
  // a buffer of this size has to hold any glyph of the font.
  EXPECT_GT(info.cjMaxGlyph1, 100u * 100 / 8);
}

TEST(EngineFonts, StringsOfAnEngineFontCarryGlyphImages) {
  auto font = SansAt600();
  ASSERT_TRUE(font);
  StringDescription description;
  description.glyphs = {GlyphOfCharacter(font->Get(), u'H'), GlyphOfCharacter(font->Get(), u'i')};
  description.positions = {{100, 200}, {175, 200}};
  // One glyph per call, so that the two glyphs are split over two enumeration calls.
  description.batch = 1;
  StringObject string(description, font->Get());
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  STROBJ_vEnumStart(string.Get());
  // TRUE means more glyphs follow: this call delivers "H" and leaves "i" for the next.
  EXPECT_TRUE(STROBJ_bEnum(string.Get(), &count, &glyphs));
  ASSERT_EQ(count, 1u);
  ASSERT_NE(glyphs[0].pgdf, nullptr);
  EXPECT_NEAR(glyphs[0].pgdf->pgb->sizlBitmap.cy, 69, 1);
  // Asking for the glyph's outline leaves the image the string handed out as it is.
  GLYPHBITS* image = glyphs[0].pgdf->pgb;
  GLYPHDATA* path = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(font->Get(), FO_PATHOBJ, 1, &description.glyphs[0],
                               reinterpret_cast<PVOID*>(&path)),
            1u);
  EXPECT_NE(path->gdf.ppo, nullptr);
  // Compares the addresses, not the pixels: a driver still holding the GLYPHPOS must be able to
  // follow it after the outline has been made.
  EXPECT_EQ(glyphs[0].pgdf->pgb, image);
  // Goes on from where STROBJ_bEnum stopped, so it delivers the second glyph, at x = 175, and
  // returns FALSE because that one is the last.
  EXPECT_FALSE(STROBJ_bEnumPositionsOnly(string.Get(), &count, &glyphs));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(glyphs[0].ptl.x, 175);
}

}  // namespace
