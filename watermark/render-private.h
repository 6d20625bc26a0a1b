// Drawing one watermark, a rotated line of text, into any device context: the drawing record
// built from a list entry, the placement of the rotated text box, the page's rotation, the
// drawing class that turns glyphs into polygons, a text path or glyph-by-glyph text, and the
// integer trigonometry and dither pattern it uses.
#ifndef VELMAR_WATERMARK_RENDER_PRIVATE_H
#define VELMAR_WATERMARK_RENDER_PRIVATE_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "shared/driver-instance.h"
#include "shared/watermark-records.h"
#include "watermark/list-file-private.h"
#include "watermark/watermark-settings-private.h"

// How a watermark's text is drawn.
enum WatermarkDrawMode : LONG {
  kDrawFilled = 0,
  kDrawFilledTransparent = 1,
  kDrawOutline = 2,
  kDrawOutlineTransparent = 3,
};

// The sine and cosine of an angle in tenths of a degree, scaled by 10000.
LONG SineTenths(LONG angle);
LONG CosineTenths(LONG angle);
// The square root, rounded to the nearest integer.
ULONG IntegerSqrt(uint64_t value);
// An 8 x 8 pattern (8 rows of 2 bytes, the first byte of each row used) whose first `cells`
// cells of the dither order are set (white).
void FillDitherPattern(int cells, BYTE pattern[16]);

// A vector turned by `angle` tenths of a degree counter-clockwise on a page whose y runs down.
POINT RotateVector(LONG x, LONG y, LONG angle);

// The record of an entry for drawing: text, font (the size still in points), colour, offset,
// pen width and draw mode from the model's overrides or the part's flags.
void BuildWatermarkDrawRecord(HDC dc, const CompleteDevmode* settings,
                              const WatermarkDefinition& definition, WatermarkDrawRecord* record,
                              const WatermarkSettings& part, const DriverInstance* instance);

// The four corners of the rotated text box: corner 0 is the unrotated box's top left, the text's
// reference point; the box's centre lies at the drawing area's centre moved by the record's
// offset (paper units, `units` per inch, at `resolution` dots per inch).
void ComputeTextCorners(HDC dc, LONG units, LONG resolution, const WatermarkDrawRecord& record,
                        SIZE area, SIZE text, LONG angleDegrees, POINT corners[4]);
// Adds the page's rotation to the font's angles and brings each below 3600.
void AddPageRotation(const WatermarkPageInfo& page, LOGFONTW* font);
// Turns the record and the drawing area with a turned or landscape page.
void AdjustForPageRotation(const WatermarkPageInfo* page, WatermarkDrawRecord* record, SIZE* area);
// Turns points by the landscape page's rotation B (90 or 270) within its extent.
void RotatePagePoints(const WatermarkPageInfo* page, POINT* points, int count);
// The 12 bytes of the drawing override escape: {mode, outline pen width, mix}; all 0 end it.
struct DrawOverrideWords {
  LONG words[3] = {0, 0, 0};
};
// The override of a render method (0 ends the bracket) for the record's draw mode: its pen width
// for the outline modes, the masking mix for the transparent ones.
DrawOverrideWords RendererOverrideWords(LONG mode, const WatermarkDrawRecord* record);
// Sends the drawing bracket of RendererOverrideWords; the escape's result.
int SetDrawOverride(LONG mode, HDC dc, const WatermarkDrawRecord* record);
// The grey level (0 black .. 255 white) a colour is dithered with on a device of two colours.
int GreyLevelOf(COLORREF color);

// The end-of-page road: the physical page and the printable area's offset on it (device
// pixels), the override it brackets its text with, and the drawing of one definition onto the
// page, which leaves the DC's state as it found it.
struct PageGeometry {
  POINT offset = {0, 0};
  POINT page = {0, 0};
};
PageGeometry ReadPageGeometry(HDC dc);
DrawOverrideWords PageOverrideWords(const WatermarkDefinition& definition,
                                    const WatermarkSettings& part);
void DrawPageWatermark(DriverInstance* instance, HDC dc, const WatermarkDefinition& definition,
                       const WatermarkSettings& part, const PageGeometry& geometry);

// Draws the record's text centred in a `width` x `height` area of the dc.
void DrawWatermarkText(HDC dc, LONG width, LONG height, LONG units, LONG resolution,
                       WatermarkDrawRecord* record, bool grey, const WatermarkPageInfo* page,
                       LONG method);

// Service entries 0 and 3.
LONG_PTR DrawWatermarkPageImage(DriverInstance* instance, HDC dc, CompleteDevmode* settings,
                                const WatermarkPageInfo* page);
LONG_PTR DrawWatermarkInRect(HDC dc, LONG renderMethod, const LONG* resolution, const RECT* rect,
                             const WatermarkDrawRecord* draw, const WatermarkPageInfo* page);

// A growable array of points for curve flattening.
class PointBuffer {
 public:
  PointBuffer() = default;
  PointBuffer(const PointBuffer&) = delete;
  PointBuffer& operator=(const PointBuffer&) = delete;
  virtual ~PointBuffer();
  // Room for `count` points: a smaller array is freed and `count` zeroed points allocated.
  bool Reserve(size_t count);
  POINT* Points() { return points_; }
  size_t Capacity() const { return capacity_; }

 private:
  POINT* points_ = nullptr;
  size_t capacity_ = 0;
};

// Draws a line of text, rotated, by one of the render methods: glyph outlines as polygons,
// glyph-by-glyph text or a text path.
class OutlineText {
 public:
  OutlineText();
  OutlineText(const OutlineText&) = delete;
  OutlineText& operator=(const OutlineText&) = delete;
  virtual ~OutlineText();

  void SetFont(const LOGFONTW& font) { font_ = font; }
  void SetColor(COLORREF color) { color_ = color; }
  void SetPenWidth(LONG width) { penWidth_ = {width, width}; }
  void SetFill(bool fill) { fill_ = fill; }
  void SetStroke(bool stroke) { stroke_ = stroke; }
  void SetMaskMode(bool mask) { mask_ = mask; }
  void SetGreyPattern(bool grey) { grey_ = grey; }
  void SetMethod(LONG method);
  void SetAngle(LONG angle) { angle_ = angle; }
  // Draws `length` characters from `start` on `target`; the total advance.
  POINT Draw(HDC target, POINT start, LPCWSTR text, int length);

 private:
  enum Method : LONG { kGlyphOutlines = 0, kGlyphText = 4, kTextPath = 5 };

  POINT Rotate(LONG x, LONG y) const { return RotateVector(x, y, angle_); }
  LONG AdvanceWidth(HDC target, WCHAR character, int index) const;
  POINT DrawGlyphOutline(HDC target, POINT pen, WCHAR character, int index);
  POINT DrawGlyphText(HDC target, POINT pen, WCHAR character, int index);
  POINT DrawTextPath(HDC target, POINT start, LPCWSTR text, int length);
  // The points of a GGO_NATIVE outline's contours, appended to `points` with each contour's
  // point count.
  void ConvertOutline(const BYTE* outline, DWORD size, POINT origin, std::vector<POINT>* points,
                      std::vector<int>* contours);
  // Quadratic curves through control points (the last on the curve), flattened.
  void FlattenQSpline(POINT& current, const POINT* controls, int count, std::vector<POINT>* points);
  // Bezier segments of `degree` control points each, flattened on integers.
  void FlattenBezier(POINT& current, int degree, const POINT* controls, int count,
                     std::vector<POINT>* points);
  bool ReserveScratch(size_t count);

  bool grey_ = false;
  bool path_ = false;
  bool fill_ = false;
  bool stroke_ = true;
  bool mask_ = false;
  COLORREF color_ = 0;
  LONG angle_ = 0;
  Method method_ = kTextPath;
  LOGFONTW font_{};
  HDC display_ = nullptr;
  SIZE penWidth_ = {1, 1};
  POINT* scratch_ = nullptr;
  size_t scratchCapacity_ = 0;
  PointBuffer curve_;
  // The glyph being converted.
  bool complex_ = false;
  WCHAR* glyphs_ = nullptr;
  int* advances_ = nullptr;
};

#endif
