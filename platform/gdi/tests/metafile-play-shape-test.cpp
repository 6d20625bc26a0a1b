// Playback of line, polygon, curve, shape and path records: each played onto a canvas gives the
// pixels of the same calls made directly, through the DC's mapping; records whose counts or
// arrays do not fit them are refused and draw nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <platform/testing-metafile.h>

namespace {

using metafile_fixture::Canvas;
using metafile_fixture::MetafileBuilder;

// Every coordinate in the drawings stays inside this 32 by 24 area, so a shape added later must
// fit it too or its clipped part goes uncompared.
constexpr int kWidth = 32, kHeight = 24;

// The body of a record (what follows its EMR), value by value.
class Body {
 public:
  // Appends the raw bytes of the value, so the argument's type fixes the field's width. Counts are
  // therefore cast to DWORD, since a size_t would take eight bytes in a 64-bit build, and angles
  // to FLOAT, since an int would leave the wrong bits.
  template <class T>
  Body& Put(const T& value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    bytes_.insert(bytes_.end(), bytes, bytes + sizeof(T));
    return *this;
  }
  // Sixteen zero bytes. The drawings are expected to appear even though their bounds are empty.
  Body& Bounds() { return Put(RECTL{0, 0, 0, 0}); }
  Body& Points(const std::vector<POINT>& points) {
    for (const POINT& point : points) Put(POINTL{point.x, point.y});
    return *this;
  }
  // Four bytes a point instead of eight. The casts cut values down to 16 bits, so coordinates have
  // to fit a SHORT.
  Body& Points16(const std::vector<POINT>& points) {
    for (const POINT& point : points)
      Put(POINTS{static_cast<SHORT>(point.x), static_cast<SHORT>(point.y)});
    return *this;
  }
  // One byte a type with no padding, so the body may end off a DWORD boundary, as the seven types
  // of the polydraw do.
  Body& Types(const std::vector<BYTE>& types) {
    bytes_.insert(bytes_.end(), types.begin(), types.end());
    return *this;
  }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

// POLYLINE and its kin: bounds, a count, the points (16-bit ones when `sixteen`).
Body PointsBody(const std::vector<POINT>& points, bool sixteen = false) {
  // The triangle gives 16 bytes of bounds, 4 of count and 24 of points, 44 in all, or 32 with
  // 16-bit points.
  Body body;
  body.Bounds().Put(DWORD(points.size()));
  return sixteen ? body.Points16(points) : body.Points(points);
}

// POLYPOLYLINE and POLYPOLYGON: bounds, the number of sets, the points, each set's count.
Body PolyPointsBody(const std::vector<std::vector<POINT>>& sets, bool sixteen = false) {
  // In the bytes the counts come before the points: sets of two and three points give 2, 5, 2, 3
  // and then the five points. The second number has to equal the sum of the counts, a rule the
  // malformed cases break on purpose.
  Body body;
  std::vector<POINT> all;
  for (const auto& set : sets) all.insert(all.end(), set.begin(), set.end());
  body.Bounds().Put(DWORD(sets.size())).Put(DWORD(all.size()));
  for (const auto& set : sets) body.Put(DWORD(set.size()));
  return sixteen ? body.Points16(all) : body.Points(all);
}

Body PolyDrawBody(const std::vector<POINT>& points, const std::vector<BYTE>& types,
                  bool sixteen = false) {
  // The layout is that of a polyline with one type byte for each point after the last point, so
  // both vectors need the same length.
  Body body = PointsBody(points, sixteen);
  return body.Types(types);
}

// FILLRGN and its kin: bounds, the data's size, the brush and the frame's stroke where the type
// has them, then the region's RGNDATA.
Body RegionBody(DWORD type, const std::vector<RECTL>& rectangles, DWORD brush = 0,
                SIZEL stroke = {}) {
  // The union starts from the first rectangle, so the list must not be empty. For the L it grows
  // to (2, 2, 26, 20).
  RECTL box = rectangles.front();
  for (const RECTL& r : rectangles)
    box = RECTL{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                std::max(box.bottom, r.bottom)};
  // Counts from RGNDATAHEADER, because sizeof(RGNDATA) would also include its placeholder Buffer.
  // Two rectangles give 32 + 2 * 16 = 64 bytes.
  DWORD size = DWORD(sizeof(RGNDATAHEADER) + rectangles.size() * sizeof(RECT));
  Body body;
  body.Bounds().Put(size);
  // The optional fields sit between the size and the region data, and the size does not count
  // them. For the other types the brush argument is ignored.
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) body.Put(brush);
  if (type == EMR_FRAMERGN) body.Put(stroke);
  body.Put(RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(rectangles.size()),
                         DWORD(rectangles.size() * sizeof(RECT)),
                         RECT{box.left, box.top, box.right, box.bottom}});
  for (const RECTL& r : rectangles) body.Put(RECT{r.left, r.top, r.right, r.bottom});
  return body;
}

// An L of two rectangles, as the records hold it and as a region.
const std::vector<RECTL> kL = {{2, 2, 10, 12}, {2, 12, 26, 20}};
// The two rectangles meet at row 12 without overlapping, since a region leaves out its right and
// bottom edges. The caller owns the result and has to delete it.
HRGN LRegion() {
  HRGN region = CreateRectRgn(2, 2, 10, 12);
  HRGN foot = CreateRectRgn(2, 12, 26, 20);
  // The destination may also be a source, so the first rectangle's region becomes the union and
  // only the foot is left to delete.
  CombineRgn(region, region, foot, RGN_OR);
  DeleteObject(foot);
  return region;
}
// A call on the L region.
std::function<void(HDC)> OnL(std::function<void(HDC, HRGN)> call) {
  // Captures the call by value because the returned function outlives the parameter. Each run
  // makes its own region and deletes it afterwards, so the call must not keep or delete the
  // handle.
  return [call](HDC dc) {
    HRGN region = LRegion();
    call(dc, region);
    DeleteObject(region);
  };
}

// Put returns a reference to the temporary Body; returning by value copies it before the temporary
// is destroyed. The two helpers below rely on the same thing.
Body BoxBody(RECTL box) { return Body().Put(box); }
// The start and end points only give directions from the box's centre, so they need not lie on the
// ellipse; (30, 2) is even outside the box.
Body ArcBody(RECTL box, POINTL start, POINTL end) { return Body().Put(box).Put(start).Put(end); }
Body PointBody(LONG x, LONG y) { return Body().Put(POINTL{x, y}); }

// One shape told twice, as records and as GDI calls. The two halves must be edited together, and
// the name identifies the shape when an expectation fails.
struct Drawing {
  const char* name;
  std::function<void(MetafileBuilder&)> records;
  std::function<void(HDC)> direct;
};

const std::vector<POINT> kTriangle = {{2, 2}, {28, 6}, {8, 21}};
// A start, two control points and an end. The "to" variant moves to the first point and passes the
// other three, which yields the same curve.
const std::vector<POINT> kBezier = {{2, 20}, {4, 2}, {24, 2}, {28, 20}};
const std::vector<POINT> kPolyDrawPoints = {{4, 4},  {20, 4},  {20, 18}, {24, 8},
                                            {28, 2}, {30, 20}, {26, 22}};
// Parallel to the points: the first three make a triangle closed back to (4, 4), then one curve,
// then a line. PT_BEZIERTO is only valid in runs of three.
const std::vector<BYTE> kPolyDrawTypes = {PT_MOVETO,   PT_LINETO,   PT_LINETO | PT_CLOSEFIGURE,
                                          PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                                          PT_LINETO};

std::vector<Drawing> Drawings() {
  // The closure keeps copies of the type and body, as the Body passed in is usually a temporary
  // and the records are written long after Drawings has returned.
  auto add = [](DWORD type, const Body& body) {
    return [type, body](MetafileBuilder& builder) { builder.AddRecord(type, body.Bytes()); };
  };
  auto then = [](std::function<void(MetafileBuilder&)> first,
                 std::function<void(MetafileBuilder&)> second) {
    // Runs the two in order, which matters where the first sets the current position that the
    // second starts from.
    return [first, second](MetafileBuilder& builder) {
      first(builder);
      second(builder);
    };
  };
  return {
      {"a line", then(add(EMR_MOVETOEX, PointBody(2, 2)), add(EMR_LINETO, PointBody(29, 13))),
       [](HDC dc) {
         MoveToEx(dc, 2, 2, nullptr);
         LineTo(dc, 29, 13);
       }},
      {"a polyline", add(EMR_POLYLINE, PointsBody(kTriangle)),
       [](HDC dc) { Polyline(dc, kTriangle.data(), 3); }},
      {"a 16-bit polyline", add(EMR_POLYLINE16, PointsBody(kTriangle, true)),
       [](HDC dc) { Polyline(dc, kTriangle.data(), 3); }},
      {"a 16-bit polyline to",
       then(add(EMR_MOVETOEX, PointBody(3, 3)),
            add(EMR_POLYLINETO16, PointsBody({{20, 3}, {20, 19}}, true))),
       [](HDC dc) {
         // The current position is the first vertex, so two points draw two segments: (3, 3) to
         // (20, 3) to (20, 19).
         MoveToEx(dc, 3, 3, nullptr);
         POINT points[] = {{20, 3}, {20, 19}};
         PolylineTo(dc, points, 2);
       }},
      {"a polygon", add(EMR_POLYGON, PointsBody(kTriangle)),
       [](HDC dc) { Polygon(dc, kTriangle.data(), 3); }},
      {"a 16-bit polygon", add(EMR_POLYGON16, PointsBody(kTriangle, true)),
       [](HDC dc) { Polygon(dc, kTriangle.data(), 3); }},
      {"a polypolyline",
       add(EMR_POLYPOLYLINE, PolyPointsBody({{{2, 2}, {28, 2}}, {{4, 6}, {4, 20}, {20, 20}}})),
       [](HDC dc) {
         POINT points[] = {{2, 2}, {28, 2}, {4, 6}, {4, 20}, {20, 20}};
         DWORD counts[] = {2, 3};
         PolyPolyline(dc, points, counts, 2);
       }},
      {"a 16-bit polypolygon",
       add(EMR_POLYPOLYGON16,
           PolyPointsBody({{{2, 2}, {14, 2}, {8, 12}}, {{16, 10}, {30, 10}, {30, 22}}}, true)),
       [](HDC dc) {
         POINT points[] = {{2, 2}, {14, 2}, {8, 12}, {16, 10}, {30, 10}, {30, 22}};
         // PolyPolygon takes INT counts where PolyPolyline takes DWORD ones; the records hold
         // DWORDs for both.
         INT counts[] = {3, 3};
         PolyPolygon(dc, points, counts, 2);
       }},
      {"a polybezier", add(EMR_POLYBEZIER, PointsBody(kBezier)),
       [](HDC dc) { PolyBezier(dc, kBezier.data(), 4); }},
      {"a 16-bit polybezier to",
       then(add(EMR_MOVETOEX, PointBody(2, 20)),
            add(EMR_POLYBEZIERTO16,
                PointsBody(std::vector<POINT>(kBezier.begin() + 1, kBezier.end()), true))),
       [](HDC dc) {
         MoveToEx(dc, 2, 20, nullptr);
         PolyBezierTo(dc, kBezier.data() + 1, 3);
       }},
      {"a polydraw", add(EMR_POLYDRAW, PolyDrawBody(kPolyDrawPoints, kPolyDrawTypes)),
       [](HDC dc) { PolyDraw(dc, kPolyDrawPoints.data(), kPolyDrawTypes.data(), 7); }},
      {"a 16-bit polydraw",
       add(EMR_POLYDRAW16, PolyDrawBody(kPolyDrawPoints, kPolyDrawTypes, true)),
       [](HDC dc) { PolyDraw(dc, kPolyDrawPoints.data(), kPolyDrawTypes.data(), 7); }},
      {"a rectangle", add(EMR_RECTANGLE, BoxBody({3, 4, 27, 19})),
       [](HDC dc) { Rectangle(dc, 3, 4, 27, 19); }},
      {"a rounded rectangle", add(EMR_ROUNDRECT, BoxBody({3, 4, 27, 19}).Put(SIZEL{10, 8})),
       [](HDC dc) { RoundRect(dc, 3, 4, 27, 19, 10, 8); }},
      {"an ellipse", add(EMR_ELLIPSE, BoxBody({3, 4, 27, 19})),
       [](HDC dc) { Ellipse(dc, 3, 4, 27, 19); }},
      {"an arc", add(EMR_ARC, ArcBody({3, 2, 29, 22}, {30, 2}, {2, 12})),
       [](HDC dc) { Arc(dc, 3, 2, 29, 22, 30, 2, 2, 12); }},
      {"an arc to",
       then(add(EMR_MOVETOEX, PointBody(1, 1)),
            add(EMR_ARCTO, ArcBody({3, 2, 29, 22}, {30, 2}, {2, 12}))),
       [](HDC dc) {
         // ArcTo first draws a line from the current position to the start of the arc, so the move
         // is part of the picture.
         MoveToEx(dc, 1, 1, nullptr);
         ArcTo(dc, 3, 2, 29, 22, 30, 2, 2, 12);
       }},
      {"a chord", add(EMR_CHORD, ArcBody({3, 2, 29, 22}, {30, 2}, {2, 12})),
       [](HDC dc) { Chord(dc, 3, 2, 29, 22, 30, 2, 2, 12); }},
      {"a pie", add(EMR_PIE, ArcBody({3, 2, 29, 22}, {30, 2}, {2, 12})),
       [](HDC dc) { Pie(dc, 3, 2, 29, 22, 30, 2, 2, 12); }},
      {"an angle arc",
       then(add(EMR_MOVETOEX, PointBody(1, 1)),
            add(EMR_ANGLEARC,
                Body().Put(POINTL{16, 12}).Put(DWORD(9)).Put(FLOAT(30)).Put(FLOAT(200)))),
       [](HDC dc) {
         // The arc starts at 30 degrees and sweeps 200 counterclockwise, ending at 230, with a
         // line from (1, 1) to its start.
         MoveToEx(dc, 1, 1, nullptr);
         AngleArc(dc, 16, 12, 9, 30, 200);
       }},
      {"a pixel", add(EMR_SETPIXELV, PointBody(5, 6).Put(COLORREF(RGB(255, 0, 0)))),
       [](HDC dc) { SetPixel(dc, 5, 6, RGB(255, 0, 0)); }},
      {"a filled path",
       [add](MetafileBuilder& builder) {
         // Between the begin and end records the polyline only adds to the path; nothing is
         // painted until the fill. The path records other than the fill have no body.
         add(EMR_BEGINPATH, Body())(builder);
         add(EMR_POLYLINE16, PointsBody({{2, 2}, {28, 4}, {12, 21}}, true))(builder);
         add(EMR_CLOSEFIGURE, Body())(builder);
         add(EMR_ENDPATH, Body())(builder);
         add(EMR_FILLPATH, Body().Bounds())(builder);
       },
       [](HDC dc) {
         BeginPath(dc);
         POINT points[] = {{2, 2}, {28, 4}, {12, 21}};
         Polyline(dc, points, 3);
         CloseFigure(dc);
         EndPath(dc);
         FillPath(dc);
       }},
      {"a flattened path stroked",
       [add](MetafileBuilder& builder) {
         add(EMR_BEGINPATH, Body())(builder);
         add(EMR_POLYBEZIER, PointsBody(kBezier))(builder);
         add(EMR_ENDPATH, Body())(builder);
         // Flattening works on a finished path, so it has to follow the end record, and it must
         // precede the stroke, which uses the path up.
         add(EMR_FLATTENPATH, Body())(builder);
         add(EMR_STROKEPATH, Body().Bounds())(builder);
       },
       [](HDC dc) {
         BeginPath(dc);
         PolyBezier(dc, kBezier.data(), 4);
         EndPath(dc);
         FlattenPath(dc);
         StrokePath(dc);
       }},
      {"a filled region",
       add(EMR_FILLRGN, RegionBody(EMR_FILLRGN, kL, ENHMETA_STOCK_OBJECT | GRAY_BRUSH)),
       OnL([](HDC dc, HRGN region) {
         // The gray brush is named by the record itself, and differs from the black one selected
         // in the DC. The ENHMETA_STOCK_OBJECT bit in the record marks a stock object, so no
         // handle table entry is needed.
         FillRgn(dc, region, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
       })},
      {"a framed region",
       add(EMR_FRAMERGN,
           RegionBody(EMR_FRAMERGN, kL, ENHMETA_STOCK_OBJECT | BLACK_BRUSH, SIZEL{2, 1})),
       OnL([](HDC dc, HRGN region) {
         // The frame is 2 wide along vertical edges and 1 high along horizontal ones. Unequal
         // values would show the two being swapped.
         FrameRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
       })},
      {"a painted region", add(EMR_PAINTRGN, RegionBody(EMR_PAINTRGN, kL)),
       OnL([](HDC dc, HRGN region) { PaintRgn(dc, region); })},
      {"a rectangle, then an inverted region",
       then(add(EMR_RECTANGLE, BoxBody({3, 4, 27, 19})),
            add(EMR_INVERTRGN, RegionBody(EMR_INVERTRGN, kL))),
       [](HDC dc) {
         // Inverting depends on what is already there: the part of the L over the black rectangle
         // flips one way and the rest the other.
         Rectangle(dc, 3, 4, 27, 19);
         OnL([](HDC on, HRGN region) { InvertRgn(on, region); })(dc);
       }},
      {"an aborted path, then a line",
       [add](MetafileBuilder& builder) {
         // The rectangle goes into the path that is then thrown away, so it must leave no trace;
         // the direct calls leave it out entirely.
         add(EMR_BEGINPATH, Body())(builder);
         add(EMR_RECTANGLE, BoxBody({3, 4, 27, 19}))(builder);
         add(EMR_ABORTPATH, Body())(builder);
         add(EMR_MOVETOEX, PointBody(2, 2))(builder);
         add(EMR_LINETO, PointBody(20, 2))(builder);
       },
       [](HDC dc) {
         MoveToEx(dc, 2, 2, nullptr);
         LineTo(dc, 20, 2);
       }},
  };
}

// The records and the calls drawn with a black brush: the metafile selects it and so does the
// canvas, as a metafile plays with the DC's objects until it selects its own.
class ShapePlayback : public ::testing::Test {
 protected:
  // Has to be added before the shapes, as a selection affects only the records after it.
  static void BlackBrush(MetafileBuilder& builder) {
    builder.Add(EMRSELECTOBJECT{{EMR_SELECTOBJECT, 0}, ENHMETA_STOCK_OBJECT | BLACK_BRUSH});
  }
  // The frame has 100 units to a pixel, 0 to 3199 across and 0 to 2399 down, its last unit
  // included, hence the -1. Played into a 32 by 24 rectangle, a coordinate in a record lands on
  // the pixel of the same number.
  static MetafileBuilder Builder() {
    return MetafileBuilder(RECTL{0, 0, kWidth * 100 - 1, kHeight * 100 - 1}, SIZEL{kWidth, kHeight},
                           SIZEL{kWidth, kHeight});
  }
};

TEST_F(ShapePlayback, RecordsDrawWhatTheirCallsDraw) {
  for (const Drawing& drawing : Drawings()) {
    // New canvases for each drawing, so no pixels, current position or path carry over from the
    // previous one.
    Canvas direct(kWidth, kHeight), played(kWidth, kHeight);
    for (const Canvas* canvas : {&direct, &played})
      SelectObject(canvas->dc(), GetStockObject(BLACK_BRUSH));
    // Advanced mode changes the pixels: rectangles include their right and bottom edges, so one
    // drawn to (27, 19) reaches that column and row. PlayEnhMetaFile is held to that result here,
    // while the next test leaves both DCs in their default mode.
    SetGraphicsMode(direct.dc(), GM_ADVANCED);
    drawing.direct(direct.dc());
    MetafileBuilder builder = Builder();
    BlackBrush(builder);
    drawing.records(builder);
    HENHMETAFILE metafile = builder.Open();
    ASSERT_NE(metafile, nullptr) << drawing.name;
    RECT frame{0, 0, kWidth, kHeight};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc(), metafile, &frame)) << drawing.name;
    // Two blank pictures would compare equal, so the direct one must first contain something other
    // than background.
    EXPECT_NE(direct.Picture().find_first_not_of(".\n"), std::string::npos) << drawing.name;
    EXPECT_EQ(played.Picture(), direct.Picture()) << drawing.name;
    DeleteEnhMetaFile(metafile);
  }
}

// Records played one by one go through the DC's mapping: here two pixels a unit.
TEST_F(ShapePlayback, RecordsDrawThroughTheMappingOfTheirDC) {
  for (const Drawing& drawing : Drawings()) {
    Canvas direct(2 * kWidth, 2 * kHeight), played(2 * kWidth, 2 * kHeight);
    for (const Canvas* canvas : {&direct, &played}) {
      // This metafile has no brush record, so both DCs need the brush selected by hand.
      SelectObject(canvas->dc(), GetStockObject(BLACK_BRUSH));
      // The mode comes first, because the extents can't be changed in the default MM_TEXT. A
      // viewport of 2 over a window of 1 doubles every coordinate.
      SetMapMode(canvas->dc(), MM_ANISOTROPIC);
      SetWindowExtEx(canvas->dc(), 1, 1, nullptr);
      SetViewportExtEx(canvas->dc(), 2, 2, nullptr);
    }
    drawing.direct(direct.dc());
    MetafileBuilder builder = Builder();
    drawing.records(builder);
    std::vector<BYTE> bytes = builder.Bytes();
    // The records between the header and the end, each played alone.
    size_t offset = reinterpret_cast<const ENHMETAHEADER*>(bytes.data())->nSize;
    while (offset < bytes.size()) {
      // nSize is in bytes and a multiple of four. Copying into DWORDs gives the record the
      // alignment that ENHMETARECORD needs, whatever its offset in the byte vector.
      std::vector<DWORD> record(reinterpret_cast<const EMR*>(bytes.data() + offset)->nSize / 4);
      std::memcpy(record.data(), bytes.data() + offset, record.size() * 4);
      offset += record.size() * 4;
      // The end record only stops the walk and is not played.
      if (record[0] == EMR_EOF) break;
      // No handle table is passed, which is enough because these records name stock objects only.
      // The current position and the open path live in the DC, so drawings made of several records
      // still work when played one at a time.
      EXPECT_TRUE(PlayEnhMetaFileRecord(played.dc(), nullptr,
                                        reinterpret_cast<const ENHMETARECORD*>(record.data()), 0))
          << drawing.name;
    }
    EXPECT_EQ(played.Picture(), direct.Picture()) << drawing.name;
  }
  // By hand: a line from (2, 2) to (8, 2) runs along device pixels 4 to 15 of row 4.
  Canvas canvas(20, 6);
  // The window extent keeps its default of 1 by 1, so setting the viewport alone gives the factor
  // of two.
  SetMapMode(canvas.dc(), MM_ANISOTROPIC);
  SetViewportExtEx(canvas.dc(), 2, 2, nullptr);
  // Four DWORDs, 16 bytes: type, size, x and y. The end at x = 8 maps to 16 and is left out,
  // giving 12 pixels, and the line stays one pixel thick although a unit is two.
  std::vector<DWORD> move = {EMR_MOVETOEX, 16, 2, 2}, line = {EMR_LINETO, 16, 8, 2};
  for (const auto* record : {&move, &line})
    EXPECT_TRUE(PlayEnhMetaFileRecord(canvas.dc(), nullptr,
                                      reinterpret_cast<const ENHMETARECORD*>(record->data()), 0));
  EXPECT_EQ(canvas.Picture(),
            "....................\n"
            "....................\n"
            "....................\n"
            "....................\n"
            "....############....\n"
            "....................\n");
}

// A record of a type and body, its size field `size` when given.
std::vector<DWORD> Record(DWORD type, const Body& body, DWORD size = 0) {
  const std::vector<BYTE>& payload = body.Bytes();
  // Rounds the body up to whole DWORDs, with zeros as padding, after two for type and size. A
  // 35-byte body takes 9, making a record of 11 DWORDs or 44 bytes.
  std::vector<DWORD> record(2 + (payload.size() + 3) / 4);
  // With an empty body there is no element 2 to take the address of.
  if (!payload.empty()) std::memcpy(&record[2], payload.data(), payload.size());
  record[0] = type;
  // A given size is stored as it stands, even when it disagrees with the data. The polygon case
  // claims 24 of its 52 bytes, which ends right after the bounds and leaves even the count
  // outside.
  record[1] = size ? size : DWORD(record.size() * 4);
  return record;
}

TEST_F(ShapePlayback, MalformedRecordsAreRefusedAndDrawNothing) {
  const std::vector<POINT> three = {{1, 1}, {9, 1}, {9, 9}};
  // Several counts are picked to look right in 32-bit arithmetic. 0xFFFFFFFF 16-bit points wrap to
  // -4 bytes, so 28 + 4n comes to 24, within the 40-byte record; the counts 0xFFFFFFFF and 4 add
  // up to the stated 3; and 0x40000000 counts of four bytes wrap to 0. Curves need 1 + 3n points,
  // or 3n for the "to" form, so three and four are refused.
  struct Case {
    const char* name;
    std::vector<DWORD> record;
  } cases[] = {
      {"points past the record", Record(EMR_POLYLINE, Body().Bounds().Put(DWORD(4)).Points(three))},
      {"a count that overflows",
       Record(EMR_POLYLINE16, Body().Bounds().Put(DWORD(0xFFFFFFFF)).Points16(three))},
      {"a record shorter than its count", Record(EMR_POLYGON, PointsBody(three), 24)},
      {"a curve of three points", Record(EMR_POLYBEZIER, PointsBody(three))},
      {"curves to of four points",
       Record(EMR_POLYBEZIERTO16, PointsBody({{1, 1}, {2, 2}, {3, 3}, {4, 4}}, true))},
      {"counts whose sum is not the points'",
       Record(EMR_POLYPOLYLINE,
              Body().Bounds().Put(DWORD(2)).Put(DWORD(3)).Put(DWORD(2)).Put(DWORD(2)).Points(
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}}))},
      {"counts whose sum overflows to the points'",
       Record(EMR_POLYPOLYGON16, Body()
                                     .Bounds()
                                     .Put(DWORD(2))
                                     .Put(DWORD(3))
                                     .Put(DWORD(0xFFFFFFFF))
                                     .Put(DWORD(4))
                                     .Points16(three))},
      {"counts past the record",
       Record(EMR_POLYPOLYGON, Body().Bounds().Put(DWORD(0x40000000)).Put(DWORD(3)).Points(three))},
      {"a polygon of one point", Record(EMR_POLYPOLYGON, PolyPointsBody({{{1, 1}}, three}))},
      {"types past the record", Record(EMR_POLYDRAW, PointsBody(three))},
      {"types out of order",
       Record(EMR_POLYDRAW16, PolyDrawBody(three, {PT_LINETO, PT_BEZIERTO, PT_BEZIERTO}, true))},
      {"a box cut short", Record(EMR_RECTANGLE, Body().Put(POINTL{1, 1}))},
      {"an arc cut short", Record(EMR_PIE, BoxBody({1, 1, 9, 9}).Put(POINTL{9, 1}))},
      {"a move cut short", Record(EMR_MOVETOEX, Body().Put(LONG(4)))},
      {"region data past the record",
       Record(EMR_INVERTRGN, Body().Bounds().Put(DWORD(64)).Put(DWORD(0)))},
      {"region data that is no region",
       Record(EMR_PAINTRGN, Body().Bounds().Put(DWORD(8)).Put(DWORD(0)).Put(DWORD(0)))},
      {"a region's brush missing from the table",
       Record(EMR_FILLRGN, RegionBody(EMR_FILLRGN, {{1, 1, 9, 9}}, 5))},
  };
  Canvas canvas(12, 12);
  // With a black brush a wrongly accepted shape would also be filled, and all the coordinates used
  // lie within the 12 by 12 canvas.
  SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
  for (const Case& c : cases) {
    // Clears the error so that one left by the previous case can't satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(PlayEnhMetaFileRecord(canvas.dc(), nullptr,
                                       reinterpret_cast<const ENHMETARECORD*>(c.record.data()), 0))
        << c.name;
    EXPECT_NE(GetLastError(), DWORD(0)) << c.name;
  }
  // The cases share a canvas, so one look at the end covers them all; the printed picture shows
  // what was drawn.
  EXPECT_EQ(canvas.Picture().find('#'), std::string::npos) << canvas.Picture();
  // Played from a metafile, a malformed record fails the playback and the records after it
  // still play.
  MetafileBuilder builder = Builder();
  // Claims four points but holds three; the next record is the same polyline with a correct count.
  builder.AddRecord(EMR_POLYLINE, Body().Bounds().Put(DWORD(4)).Points(three).Bytes());
  builder.AddRecord(EMR_POLYLINE, PointsBody(three).Bytes());
  HENHMETAFILE metafile = builder.Open();
  ASSERT_NE(metafile, nullptr);
  RECT frame{0, 0, kWidth, kHeight};
  // The result is false although playback ran to the end, so it reports that some record failed,
  // not that nothing was drawn.
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), metafile, &frame));
  // (5, 1) lies on the second polyline's first segment, from (1, 1) to (9, 1), and 0 is black.
  EXPECT_EQ(canvas.Pixel(5, 1), 0u);
  DeleteEnhMetaFile(metafile);
}

}  // namespace
