// The vector drawing of the core: paths written as HP-GL/2 (vector-path.cpp), fill types,
// screened vectors and the rectangle fill (vector-hpgl-fill.cpp), and complex clip regions turned
// into polygons (vector-clip-polygon.cpp).
#ifndef VELMAR_PCL_VECTOR_PRIVATE_H
#define VELMAR_PCL_VECTOR_PRIVATE_H

#include <windows.h>
#include <winddi.h>

struct PclPdev;

// ---------------------------------------------------------------------------------------------
// Paths (vector-path.cpp)

// Writes a path one PATHDATA record at a time: in fill mode into the polygon buffer (the
// polygon closed with "PM2"), in stroke mode as pen-down lines (ended with "PU"). Points are
// 28.4 device coordinates turned into pixels (rounding toward minus infinity), then moved by the
// offset when there is one.
class PathWriter {
 public:
  PathWriter(PclPdev* device, BOOL stroke, const POINTL* offset);
  // FALSE (last error 87) for a run of curves whose points do not come in threes; the path is
  // then ended as End() would end it.
  BOOL Record(const PATHDATA& record);
  // The polygon closed or the pen lifted; the pen position is forgotten.
  void End();

 private:
  POINTL Pixel(const POINTFIX& point) const;
  void Lines(const POINTFIX* points, ULONG count);
  void Curves(const POINTFIX* points, ULONG count);

  PclPdev* device_;
  BOOL stroke_;
  POINTL offset_;
  BOOL drawn_ = FALSE;        // something was drawn since the polygon or figure began
  BOOL penDown_ = FALSE;      // a pen-down command was sent in this sub-path
  BOOL polygonOpen_ = FALSE;  // fill mode: "PM" opened the polygon buffer
  POINTL start_ = {0, 0};
  BOOL ended_ = FALSE;
};

// The whole path through a PathWriter. FALSE (last error 87) for a malformed run of curves.
BOOL pdlWritePath(PclPdev* device, PATHOBJ* path, BOOL stroke, const POINTL* offset);

// The outline fill of the text output: non-zero winding, edged with the line attributes when
// they are given. The word after them is not read.
BOOL pdlFillOutline(PclPdev* device, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                    BRUSHOBJ* brush, LINEATTRS* lineAttributes, ULONG unused, MIX mix,
                    const POINTL* offset);

// Whether the transform scales x and y alike within `tolerance` percent (0: exactly alike).
BOOL pdlIsUniformTransform(XFORMOBJ* transform, LONG tolerance);

// The rectangles meet when they overlap or touch; `out` gets the common part. Null when they do
// not meet.
RECTL* pdlIntersectRect(const RECTL* a, const RECTL* b, RECTL* out);
BOOL pdlRectsIntersect(const RECTL* a, const RECTL* b);

// ---------------------------------------------------------------------------------------------
// Fill types and screened vectors (vector-hpgl-fill.cpp)

// The brush as the fill type of polygons and rectangles: "FT1" black, "FT10,0" white, "FT22,id"
// a shade, hatch or bitmap pattern; sent only when it changes. FALSE (last error 87) for a
// pattern brush that cannot be realised.
BOOL pdlSetFillType(PclPdev* device, BRUSHOBJ* brush);
// The brush as the screen of lines and edges ("SV0", "SV1,0" or "SV22,id"), sent every time;
// nothing when `enable` is FALSE.
BOOL pdlSetScreenedVectors(PclPdev* device, BRUSHOBJ* brush, BOOL enable);
// Whether the watermark module's drawing override (modes 1 and 10) replaces the call's mix.
BOOL pdlDrawOverrideApplies(const PclPdev* device);
// The copies of the bitmap brushes the two large-pattern ids hold are freed and forgotten.
void pdlForgetLargePatterns(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Complex clip regions as polygons (vector-clip-polygon.cpp)

// A vertical run of clip rectangles, each touching the one above it, walked as one polygon.
class ClipSpan {
 public:
  ClipSpan(const RECTL* first, LONG limit);
  virtual ~ClipSpan();
  ClipSpan(const ClipSpan&) = delete;
  ClipSpan& operator=(const ClipSpan&) = delete;

  // FALSE when the rectangle does not continue the span (or the span is full). TRUE when it
  // does, also when there was no memory to store it (it is then dropped).
  BOOL TryAppend(const RECTL* rectangle);
  const RECTL* Rectangles() const { return rectangles_; }
  LONG Count() const { return count_; }

 private:
  LONG bottom_;
  LONG currentLeft_;
  LONG currentRight_;
  RECTL* rectangles_;
  LONG capacity_;
  LONG count_;
  LONG limit_;
};

// The spans of a clip region, in the order they were started.
class ClipSpanBuilder {
 public:
  explicit ClipSpanBuilder(LONG limit);
  virtual ~ClipSpanBuilder();
  ClipSpanBuilder(const ClipSpanBuilder&) = delete;
  ClipSpanBuilder& operator=(const ClipSpanBuilder&) = delete;

  // Each rectangle joins the first span that takes it, or starts a new one.
  void AddRects(const RECTL* rectangles, LONG count);
  void Clear();
  ClipSpan* const* Spans() const { return spans_; }
  LONG Count() const { return count_; }

 private:
  ClipSpan** spans_ = nullptr;
  LONG capacity_ = 0;
  LONG count_ = 0;
  LONG limit_;
};

// Receives the polygons of a clip region.
class PolygonSink {
 public:
  PolygonSink() = default;
  virtual ~PolygonSink() = default;
  virtual void Begin() {}
  virtual void MoveTo(const POINTL* point) {}
  virtual void LineTo(const POINTL* point) {}
  virtual void End() {}

  // The clip's rectangles within `bounds`, merged into spans, each span handed over as one
  // polygon. Always TRUE: what cannot be stored for lack of memory is left out.
  BOOL WriteClipRegion(const RECTL* bounds, CLIPOBJ* clip);
};

// Writes each polygon into the HP-GL/2 polygon buffer and fills it.
class HpglPolygonSink : public PolygonSink {
 public:
  explicit HpglPolygonSink(PclPdev* device) : device_(device) {}
  void Begin() override;
  void MoveTo(const POINTL* point) override;
  void LineTo(const POINTL* point) override;
  void End() override;

 private:
  POINTL current_ = {0, 0};
  PclPdev* device_;
};

// The visible part of a rectangle under a complex clip, filled as polygons. The brush, the code
// and the value are not read: the caller has sent the logical operation and the fill type.
BOOL pdlFillRectComplexClip(PclPdev* device, const RECTL* rectangle, BRUSHOBJ* brush, BYTE code,
                            CLIPOBJ* clip, ULONG value);

#endif
