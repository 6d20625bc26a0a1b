// A small painter of downloaded TrueType text for tests: it follows a printer stream's soft-font
// downloads (font headers of formats 15 and 16 with their segments, TrueType characters of format
// 15 class 15 in one block or continued, font and character deletions are not read) and its
// user-defined symbol sets, and paints every character printed in such a font, from its glyph's
// outline, onto a 1-bit page at the stream's resolution, so that a test can look at the page or
// read it back with OCR as a printer would have printed it.
//
// What it paints:
// - HP-GL/2 labels, placed as the HP-GL/2 reader gives them (the pen where the label starts, one
//   user unit being one pixel with y growing down the page), in the label font selected by its
//   ID (FI, FN with SS, SA). The pen stands on the baseline at the start of the first character
//   (label origins 1 and 21) and advances by each glyph's advance width along DI's direction; a
//   carriage return takes it back to where the label started. The em of the font is SI's cap
//   height divided by 0.7 high and twice SI's width wide (the nominal character of a scalable
//   font being half an em wide, its cap height 70% of the em), or without SI the point size SD
//   or AD gave.
// - PCL text in a font selected by its ID ("\e(#X"): characters printed at the cursor on the
//   baseline, the cursor moved by "\e*p#X/Y" in PCL units ("\e&u#D") and "\e&a#H/V" in
//   decipoints, CR, and each glyph's advance width at the height "\e(s#V" gave in points;
//   transparent print data ("\e&p#X") prints every byte it carries.
// A byte becomes the font's character code through the selected user-defined symbol set (the
// symbol set's ID code: PCL "\e(#X" with another letter than X, HP-GL/2 SD kind 1), or as it
// stands in a bound font or without such a set. Glyphs are filled by the non-zero winding rule,
// a pixel marked when its centre lies inside the outline; composite glyphs take their components
// from the font's characters by glyph ID. Only the first page (up to the first form feed) is
// painted.
#ifndef VELMAR_PCL_TESTING_GLYPH_PAINTER_H
#define VELMAR_PCL_TESTING_GLYPH_PAINTER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace glyph_tests {

// A downloaded TrueType font as its header and characters gave it.
struct DownloadedFont {
  int format = 0;    // the header format: 15 or 16
  int fontType = 0;  // 0 to 2 bound, 10 or 11 unbound
  int unitsPerEm = 0;
  int pitch = 0;  // the header's pitch in font units: the advance of its break character
  std::map<std::string, std::string> tables;  // the GT segment's tables by tag ("head", ...)
  struct Character {
    int glyphId = 0;
    std::string glyph;  // the glyph's "glyf" data
  };
  std::map<int, Character> characters;  // by character code
};

// One character painted, or not painted because its font lacks it.
struct PaintedGlyph {
  int fontId = -1;
  int byte = 0;      // the byte printed
  int code = 0;      // the character code it stands for in the font
  int glyphId = -1;  // -1 when the font has no character of that code
  double x = 0;      // where its origin stood on the page, in pixels
  double y = 0;
  bool label = false;
};

class GlyphPage {
 public:
  GlyphPage(int width, int height, int dpi = 600);

  // Reads `stream` and paints its first page; false with a description in error() when the
  // stream, a font header, a character or a glyph's outline is not well formed.
  bool Decode(const std::string& stream);
  const std::string& error() const { return error_; }

  int width() const { return width_; }
  int height() const { return height_; }
  bool Marked(int x, int y) const;
  int MarkedCount() const;
  // The page as a binary PBM image ("P4"), marks black.
  std::string Pbm() const;

  // The fonts downloaded, by font ID, and every character painted in one of them, in order.
  std::map<int, DownloadedFont> fonts;
  std::vector<PaintedGlyph> glyphs;

 private:
  struct Em {
    double x = 0;  // the em's width and height in pixels
    double y = 0;
  };
  bool Fail(const std::string& why);
  bool ReadEscapes(const std::string& stream);
  bool DefineFont(int id, const std::string& data);
  bool DefineCharacter(int id, int code, const std::string& data, bool* continued);
  void DefineSymbolSet(int id, const std::string& data);
  // Paints `byte` of font `fontId` with its origin at (x, y), the baseline along (dx, dy) and the
  // em `em`; adds the glyph's advance in pixels to *advance.
  bool PaintCharacter(int fontId, int symbolSet, int byte, double x, double y, double dx, double dy,
                      const Em& em, bool label, double* advance);
  bool Outline(const DownloadedFont& font, int glyphId, const double (&matrix)[6], int depth,
               std::vector<std::vector<std::pair<double, double>>>* contours);
  void Fill(const std::vector<std::vector<std::pair<double, double>>>& contours);
  int CodeOf(int symbolSet, int byte, const DownloadedFont& font) const;

  int width_;
  int height_;
  int dpi_;
  std::vector<uint8_t> pixels_;  // one byte per pixel, 1 = marked
  std::string error_;
  // The user-defined symbol sets by ID code: the first code and the character codes from it.
  struct SymbolSet {
    int firstCode = 0;
    std::vector<int> codes;
  };
  std::map<int, SymbolSet> symbolSets_;
};

}  // namespace glyph_tests

#endif
