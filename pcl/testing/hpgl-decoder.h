// A small HP-GL/2 reader for tests: it follows the HP-GL/2 parts of a printer stream (entered
// with "\e%0B" or "\e%1B", left with "\e%0A" or "\e%1A"; the PCL in between is skipped) and
// paints what they draw onto a 1-bit page in device pixels, one user unit being one pixel with y
// growing down the page, as the core's scaling sets it up.
//
// What it draws: pen moves and lines (PU, PD, PA, PR, PE with its absolute "=", pen-up "<",
// fractional ">" and 7-bit "7" flags), Bézier curves (BZ, BR), the polygon buffer (PM0, PM1, PM2,
// filled by FP even-odd or FP1 non-zero winding, edged by EP), rectangles (RR, RQ, RA, ER, EA),
// clipped by the input window (IW). Pen widths come from PW in millimetres; line types (LT with
// the user line types UL defines) are recorded with the lines drawn in them, but lines are drawn
// solid with round ends, and other line attributes are not read. Colours are only "marks" or
// "white": FT and SV pick white for "FT10,0" / "SV1,0" and marks for every other fill or
// screen. MC1,rop combines the drawing with the page by the logical operation (the drawing being
// a black source of the chosen colour); MC0 is the default copy.
//
// Labels ("LB", ended by ETX) are not drawn: each is kept with its pen position and the label
// font in force (FI, FN, SD, AD, SS, SA, SI, DI), for the text reader and the glyph painter.
//
// Sampling: a fill marks the pixels whose centres (x + 0.5, y + 0.5) lie inside it, so the
// polygon of a rectangle {l, t, r, b} marks columns l to r - 1 and rows t to b - 1. A line of a
// pen narrower than 1.5 pixels marks the pixels it passes (from pixel to pixel); a wider line
// marks the pixels whose centres lie within half the width of it.
#ifndef VELMAR_PCL_TESTING_HPGL_DECODER_H
#define VELMAR_PCL_TESTING_HPGL_DECODER_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hpgl_tests {

// A number in the 8-bit PE encoding, and a pair of them, for the streams tests expect or write.
std::string EncodePE(int value);
std::string EncodePE(int x, int y);

class HpglPage {
 public:
  HpglPage(int width, int height, int dpi = 600);

  // Reads `stream`; false with a description in error() when its HP-GL/2 is not well formed (a
  // PE number or command cut off by the end of the stream or an escape, an unknown fill kind).
  bool Decode(const std::string& stream);
  const std::string& error() const { return error_; }

  int width() const { return width_; }
  int height() const { return height_; }
  bool Marked(int x, int y) const;
  // One page row: '#' for a mark, '.' for white.
  std::string Row(int y) const;
  int MarkedCount() const;

  // Every HP-GL/2 command read, as its two upper-case letters, in order.
  std::vector<std::string> commands;

  // The label font in force: the font IDs FI (standard) and FN (alternate) gave, the symbol set
  // (kind 1) and height in points (kind 4) SD and AD gave, which of the two SS and SA selected,
  // SI's width and cap height in centimetres and DI's run and rise. SD and AD change only the
  // kinds they name: a font selected by its ID stays selected when its height changes.
  struct LabelFont {
    int fontId = -1;  // the selected font's ID; -1 when none was selected by ID
    int symbolSet = -1;
    double points = 0;   // 0 until SD or AD gives the height
    double widthCm = 0;  // both 0 while SI gives none
    double heightCm = 0;
    double run = 1;
    double rise = 0;
  };

  // A label ("LB"): its text without the terminator, the pen position it starts at (where the
  // last pen move left the pen; the reader does not advance the pen by a label's characters),
  // the offset of its "LB" in the stream, so that a reader of the PCL text can put it in order,
  // and the label font it prints in.
  struct Label {
    std::string text;
    double x = 0;
    double y = 0;
    size_t offset = 0;
    LabelFont font;
  };
  std::vector<Label> labels;

  // A line type: 0 for solid lines, else the type LT selected with its dashes and gaps in
  // millimetres, alternating and starting with a dash: the shares (percentages, taken in
  // proportion to their sum) that UL defined for the type, of the pattern length LT gave in
  // millimetres (length mode 1). Without both (a predefined type, or a length relative to the
  // plotting area) the lengths are empty.
  struct LineType {
    int type = 0;
    std::vector<double> lengthsMm;
    double PatternMm() const;
  };
  // Every line type LT selected, in order.
  std::vector<LineType> lineTypes;

  // A line the pen drew outside polygon mode (pixels), and the line type it was drawn in.
  struct Stroke {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    LineType lineType;
  };
  std::vector<Stroke> strokes;

 private:
  struct Point {
    double x = 0;
    double y = 0;
  };
  // A point of the polygon buffer; `down` says whether the edge that reaches it is drawn by EP.
  struct PolygonPoint {
    Point at;
    bool down = true;
  };
  using SubPolygon = std::vector<PolygonPoint>;

  bool Fail(const std::string& why);
  bool DecodeHpgl(const uint8_t* bytes, size_t size, size_t* at);
  bool Command(const std::string& name, const std::vector<double>& values);
  bool PolylineEncoded(const uint8_t* bytes, size_t size, size_t* at);
  void ResetState();

  // The pen goes to `to` (pen up or down); a drawn move strokes or, in polygon mode, records.
  void PenTo(const Point& to, bool down);
  void Bezier(const Point& c1, const Point& c2, const Point& end);
  void StartPolygon();
  void ClosePolygonPart();
  void FillPolygons(const std::vector<SubPolygon>& polygons, bool winding, bool white);
  void EdgePolygons(const std::vector<SubPolygon>& polygons);
  void Rectangle(const Point& corner, bool fill);
  void StrokeSegment(const Point& from, const Point& to);
  void Paint(int x, int y, bool white);
  bool InWindow(int x, int y) const;

  int width_;
  int height_;
  int dpi_;
  std::vector<uint8_t> pixels_;  // one byte per pixel, 1 = marked
  std::string error_;

  // Printer state.
  Point pen_;
  bool penDown_ = false;
  bool relative_ = false;  // PR in force
  double penWidth_ = 0;    // pixels
  bool fillWhite_ = false;
  bool screenWhite_ = false;
  int mergeCode_ = 252;
  int windowLeft_ = 0, windowTop_ = 0, windowRight_ = 0, windowBottom_ = 0;
  bool windowSet_ = false;
  bool polygonMode_ = false;
  std::vector<SubPolygon> polygons_;  // the polygon buffer
  bool subPolygonOpen_ = false;       // the last sub-polygon takes further points
  LineType lineType_;
  double patternLength_ = 0;  // LT's last pattern length, in the unit of its last mode
  int lengthMode_ = 0;        // 0 relative to the plotting area, 1 millimetres
  std::map<int, std::vector<double>> userShares_;  // UL's definitions by type
  // The label fonts: the standard font's and the alternate's designation, which one is selected.
  struct FontDesignation {
    int fontId = -1;
    int symbolSet = -1;
    double points = 0;
  };
  FontDesignation standardFont_;
  FontDesignation alternateFont_;
  bool alternateSelected_ = false;
  double characterWidthCm_ = 0;
  double characterHeightCm_ = 0;
  double run_ = 1;
  double rise_ = 0;
};

}  // namespace hpgl_tests

#endif
