// Playback of a metafile's paths, lines, polygons, Bezier curves and shapes records. Each
// record's counts and arrays are checked against the record before its GDI call is made; the
// call itself refuses what it refuses when called directly (too few points, a Bezier count
// that is not a whole number of curves, types out of order). Bounds fields are hints of the
// recorder and are not used.
#include <windows.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/metafile-private.h"

namespace platform::gdi {
namespace {

bool Malformed() {
  SetLastError(ERROR_INVALID_DATA);
  return false;
}

// `count` points of type Point (POINTL or POINTS) at `offset` of the record, as POINTs.
template <class Point>
bool ReadPoints(const MetafileRecord& record, size_t offset, size_t count,
                std::vector<POINT>* points) {
  std::vector<Point> read;
  if (!record.ReadArray(offset, count, &read)) return false;
  points->resize(count);
  for (size_t at = 0; at < count; ++at) (*points)[at] = POINT{read[at].x, read[at].y};
  return true;
}

// The calls of one point set, with the record's count.
BOOL DrawPolyline(HDC dc, const POINT* points, DWORD count) {
  return count <= INT_MAX && Polyline(dc, points, static_cast<int>(count));
}
BOOL DrawPolygon(HDC dc, const POINT* points, DWORD count) {
  return count <= INT_MAX && Polygon(dc, points, static_cast<int>(count));
}

// POLYLINE, POLYGON, POLYBEZIER, POLYLINETO, POLYBEZIERTO and their 16-bit forms: a count and
// its points.
template <class Point, BOOL (*Draw)(HDC, const POINT*, DWORD)>
bool PlayPoints(MetafilePlayback& playback, const MetafileRecord& record) {
  static_assert(offsetof(EMRPOLYLINE, aptl) == offsetof(EMRPOLYLINE16, apts));
  EMRPOLYLINE head;
  std::vector<POINT> points;
  if (!record.Read(&head, offsetof(EMRPOLYLINE, aptl)) ||
      !ReadPoints<Point>(record, offsetof(EMRPOLYLINE, aptl), head.cptl, &points))
    return Malformed();
  return Draw(playback.dc, points.data(), head.cptl);
}

// POLYPOLYLINE and POLYPOLYGON and their 16-bit forms: nPolys counts, whose sum is the number
// of points that follow them.
template <class Point, bool kPolygons>
bool PlayPolyPoints(MetafilePlayback& playback, const MetafileRecord& record) {
  static_assert(offsetof(EMRPOLYPOLYLINE, aPolyCounts) == offsetof(EMRPOLYPOLYLINE16, aPolyCounts));
  constexpr size_t kCountsAt = offsetof(EMRPOLYPOLYLINE, aPolyCounts);
  EMRPOLYPOLYLINE head;
  std::vector<DWORD> counts;
  if (!record.Read(&head, kCountsAt) || !record.ReadArray(kCountsAt, head.nPolys, &counts))
    return Malformed();
  uint64_t total = 0;
  for (DWORD count : counts) total += count;
  std::vector<POINT> points;
  if (total != head.cptl || head.nPolys > INT_MAX ||
      !ReadPoints<Point>(record, kCountsAt + size_t{head.nPolys} * sizeof(DWORD), head.cptl,
                         &points))
    return Malformed();
  if (!kPolygons) return PolyPolyline(playback.dc, points.data(), counts.data(), head.nPolys);
  std::vector<INT> polygonCounts;
  for (DWORD count : counts) {
    if (count > INT_MAX) return Malformed();
    polygonCounts.push_back(static_cast<INT>(count));
  }
  return PolyPolygon(playback.dc, points.data(), polygonCounts.data(),
                     static_cast<int>(head.nPolys));
}

// POLYDRAW and POLYDRAW16: a count, its points, then as many PT_* types.
template <class Point>
bool PlayPolyDraw(MetafilePlayback& playback, const MetafileRecord& record) {
  static_assert(offsetof(EMRPOLYDRAW, aptl) == offsetof(EMRPOLYDRAW16, apts));
  constexpr size_t kPointsAt = offsetof(EMRPOLYDRAW, aptl);
  EMRPOLYDRAW head;
  std::vector<POINT> points;
  std::vector<BYTE> types;
  if (!record.Read(&head, kPointsAt) || head.cptl > INT_MAX ||
      !ReadPoints<Point>(record, kPointsAt, head.cptl, &points) ||
      !record.ReadArray(kPointsAt + size_t{head.cptl} * sizeof(Point), head.cptl, &types))
    return Malformed();
  return PolyDraw(playback.dc, points.data(), types.data(), static_cast<int>(head.cptl));
}

// A record of fixed size read whole.
template <class T>
bool ReadWhole(const MetafileRecord& record, T* out) {
  return record.Read(out) || Malformed();
}

bool PlayMoveTo(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRMOVETOEX move;
  return ReadWhole(record, &move) && MoveToEx(playback.dc, move.ptl.x, move.ptl.y, nullptr);
}

bool PlayLineTo(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRLINETO line;
  return ReadWhole(record, &line) && LineTo(playback.dc, line.ptl.x, line.ptl.y);
}

// RECTANGLE and ELLIPSE: a box.
template <BOOL (*Draw)(HDC, int, int, int, int)>
bool PlayBox(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRELLIPSE shape;
  if (!ReadWhole(record, &shape)) return false;
  const RECTL& box = shape.rclBox;
  return Draw(playback.dc, box.left, box.top, box.right, box.bottom);
}

bool PlayRoundRect(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRROUNDRECT shape;
  if (!ReadWhole(record, &shape)) return false;
  const RECTL& box = shape.rclBox;
  return RoundRect(playback.dc, box.left, box.top, box.right, box.bottom, shape.szlCorner.cx,
                   shape.szlCorner.cy);
}

// ARC, ARCTO, CHORD and PIE: a box and the points of the rays the arc runs between.
template <BOOL (*Draw)(HDC, int, int, int, int, int, int, int, int)>
bool PlayArc(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRARC arc;
  if (!ReadWhole(record, &arc)) return false;
  const RECTL& box = arc.rclBox;
  return Draw(playback.dc, box.left, box.top, box.right, box.bottom, arc.ptlStart.x, arc.ptlStart.y,
              arc.ptlEnd.x, arc.ptlEnd.y);
}

bool PlayAngleArc(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRANGLEARC arc;
  return ReadWhole(record, &arc) && AngleArc(playback.dc, arc.ptlCenter.x, arc.ptlCenter.y,
                                             arc.nRadius, arc.eStartAngle, arc.eSweepAngle);
}

// A pixel outside the clip is not set, which is no fault of the record.
bool PlaySetPixel(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETPIXELV pixel;
  if (!ReadWhole(record, &pixel)) return false;
  SetPixel(playback.dc, pixel.ptlPixel.x, pixel.ptlPixel.y, pixel.crColor);
  return true;
}

// The path records: a type alone (the bounds of FILLPATH and its kin are hints).
template <BOOL (*Call)(HDC)>
bool PlayPathCall(MetafilePlayback& playback, const MetafileRecord&) {
  return Call(playback.dc);
}

// FILLRGN, FRAMERGN, PAINTRGN and INVERTRGN: the region's data (in the records' logical units)
// after the fixed part, which for FILLRGN and FRAMERGN names a brush of the handle table.
template <class Fixed>
bool PlayRegion(MetafilePlayback& playback, const MetafileRecord& record,
                BOOL (*draw)(HDC, HRGN, const Fixed&, HBRUSH)) {
  constexpr size_t kData = offsetof(Fixed, RgnData);
  Fixed fixed;
  if (!record.Read(&fixed, kData) || !record.Holds(kData, fixed.cbRgnData, 1)) return Malformed();
  std::vector<DWORD> data((size_t{fixed.cbRgnData} + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (fixed.cbRgnData) std::memcpy(data.data(), record.Bytes() + kData, fixed.cbRgnData);
  HBRUSH brush = nullptr;
  if constexpr (requires { fixed.ihBrush; }) {
    brush = static_cast<HBRUSH>(PlaybackObject(playback, fixed.ihBrush));
    if (!brush) return Malformed();
  }
  HRGN region =
      ExtCreateRegion(nullptr, fixed.cbRgnData, reinterpret_cast<const RGNDATA*>(data.data()));
  if (!region) return Malformed();
  BOOL drawn = draw(playback.dc, region, fixed, brush);
  DeleteObject(region);
  return drawn != FALSE;
}

bool PlayFillRgn(MetafilePlayback& playback, const MetafileRecord& record) {
  return PlayRegion<EMRFILLRGN>(playback, record,
                                [](HDC dc, HRGN region, const EMRFILLRGN&, HBRUSH brush) {
                                  return FillRgn(dc, region, brush);
                                });
}

bool PlayFrameRgn(MetafilePlayback& playback, const MetafileRecord& record) {
  return PlayRegion<EMRFRAMERGN>(
      playback, record, [](HDC dc, HRGN region, const EMRFRAMERGN& frame, HBRUSH brush) {
        return FrameRgn(dc, region, brush, frame.szlStroke.cx, frame.szlStroke.cy);
      });
}

template <BOOL (*Call)(HDC, HRGN)>
bool PlayRegionCall(MetafilePlayback& playback, const MetafileRecord& record) {
  return PlayRegion<EMRINVERTRGN>(playback, record,
                                  [](HDC dc, HRGN region, const EMRINVERTRGN&, HBRUSH) {
                                    return Call(dc, region);
                                  });
}

constexpr RecordPlayer kShapePlayers[] = {
    {EMR_MOVETOEX, PlayMoveTo},
    {EMR_LINETO, PlayLineTo},
    {EMR_POLYLINE, PlayPoints<POINTL, DrawPolyline>},
    {EMR_POLYLINE16, PlayPoints<POINTS, DrawPolyline>},
    {EMR_POLYLINETO, PlayPoints<POINTL, PolylineTo>},
    {EMR_POLYLINETO16, PlayPoints<POINTS, PolylineTo>},
    {EMR_POLYGON, PlayPoints<POINTL, DrawPolygon>},
    {EMR_POLYGON16, PlayPoints<POINTS, DrawPolygon>},
    {EMR_POLYBEZIER, PlayPoints<POINTL, PolyBezier>},
    {EMR_POLYBEZIER16, PlayPoints<POINTS, PolyBezier>},
    {EMR_POLYBEZIERTO, PlayPoints<POINTL, PolyBezierTo>},
    {EMR_POLYBEZIERTO16, PlayPoints<POINTS, PolyBezierTo>},
    {EMR_POLYPOLYLINE, PlayPolyPoints<POINTL, false>},
    {EMR_POLYPOLYLINE16, PlayPolyPoints<POINTS, false>},
    {EMR_POLYPOLYGON, PlayPolyPoints<POINTL, true>},
    {EMR_POLYPOLYGON16, PlayPolyPoints<POINTS, true>},
    {EMR_POLYDRAW, PlayPolyDraw<POINTL>},
    {EMR_POLYDRAW16, PlayPolyDraw<POINTS>},
    {EMR_RECTANGLE, PlayBox<Rectangle>},
    {EMR_ELLIPSE, PlayBox<Ellipse>},
    {EMR_ROUNDRECT, PlayRoundRect},
    {EMR_ARC, PlayArc<Arc>},
    {EMR_ARCTO, PlayArc<ArcTo>},
    {EMR_CHORD, PlayArc<Chord>},
    {EMR_PIE, PlayArc<Pie>},
    {EMR_ANGLEARC, PlayAngleArc},
    {EMR_SETPIXELV, PlaySetPixel},
    {EMR_BEGINPATH, PlayPathCall<BeginPath>},
    {EMR_ENDPATH, PlayPathCall<EndPath>},
    {EMR_CLOSEFIGURE, PlayPathCall<CloseFigure>},
    {EMR_FILLPATH, PlayPathCall<FillPath>},
    {EMR_STROKEPATH, PlayPathCall<StrokePath>},
    {EMR_STROKEANDFILLPATH, PlayPathCall<StrokeAndFillPath>},
    {EMR_ABORTPATH, PlayPathCall<AbortPath>},
    {EMR_FLATTENPATH, PlayPathCall<FlattenPath>},
    {EMR_WIDENPATH, PlayPathCall<WidenPath>},
    {EMR_FILLRGN, PlayFillRgn},
    {EMR_FRAMERGN, PlayFrameRgn},
    {EMR_PAINTRGN, PlayRegionCall<PaintRgn>},
    {EMR_INVERTRGN, PlayRegionCall<InvertRgn>},
};

}  // namespace

std::span<const RecordPlayer> ShapeRecordPlayers() { return kShapePlayers; }

}  // namespace platform::gdi
