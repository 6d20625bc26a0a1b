// Path objects: figures of lines and Bezier curves in 28.4 device coordinates, enumerated in
// records of points. Each record holds one run of lines or of curves within one figure; the
// first record of a figure begins with its start point, the last one ends it and says whether
// it is closed. Figures after the first restart the line style. EngDeletePath frees the paths
// the engine gave out.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"
#include "engine/path-private.h"

namespace platform::engine {

struct PathObject::State {
  PATHOBJ object{};  // first, so that a PATHOBJ* leads back to its state
  std::vector<POINTFIX> points;
  struct Record {
    FLONG flags;
    size_t first;
    ULONG count;
  };
  std::vector<Record> records;
  size_t next = 0;  // the record PATHOBJ_bEnum gives next
};

namespace {

PathObject::State* StateOf(PATHOBJ* path) { return reinterpret_cast<PathObject::State*>(path); }

// Splits the points into records by their GDI point types.
void BuildRecords(PathObject::State* state, const std::vector<BYTE>& types) {
  const std::vector<POINTFIX>& points = state->points;
  size_t count = std::min(points.size(), types.size());
  auto kind = [&](size_t at) { return types[at] & ~PT_CLOSEFIGURE; };
  bool firstFigure = true;
  ULONG curves = 0;
  for (size_t at = 0; at < count;) {
    // A figure: its start point, then runs of lines or curves up to the next start or a point
    // that closes the figure.
    FLONG begin = PD_BEGINSUBPATH | (firstFigure ? 0 : PD_RESETSTYLE);
    firstFigure = false;
    size_t start = at++;
    bool closed = false;
    bool startPending = true;
    while (at < count && kind(at) != PT_MOVETO && !closed) {
      // A run of lines or of whole curves; the points of an incomplete curve go as lines.
      auto curveAt = [&](size_t point) {
        return kind(point) == PT_BEZIERTO && point + 2 < count && kind(point + 1) == PT_BEZIERTO &&
               kind(point + 2) == PT_BEZIERTO;
      };
      bool curve = curveAt(at);
      size_t run = at;
      while (at < count && kind(at) != PT_MOVETO && !closed && curveAt(at) == curve) {
        size_t last = curve ? at + 2 : at;
        closed = (types[last] & PT_CLOSEFIGURE) != 0;
        at = last + 1;
        ++curves;
      }
      size_t first = startPending ? start : run;
      state->records.push_back({(startPending ? begin : 0) | (curve ? PD_BEZIERS : 0), first,
                                static_cast<ULONG>(at - first)});
      if (curve) state->object.fl |= PO_BEZIERS;
      startPending = false;
    }
    if (startPending) state->records.push_back({begin, start, 1});
    PathObject::State::Record& last = state->records.back();
    last.flags |= PD_ENDSUBPATH | (closed ? PD_CLOSEFIGURE : 0);
    if (closed) ++curves;  // the closing line
  }
  state->object.cCurves = curves;
  bool integers = std::all_of(points.begin(), points.begin() + static_cast<ptrdiff_t>(count),
                              [](const POINTFIX& p) { return !(p.x & 15) && !(p.y & 15); });
  if (integers) state->object.fl |= PO_ALL_INTEGERS;
}

}  // namespace

PathObject::PathObject(std::vector<POINTFIX> points, std::vector<BYTE> types)
    : state_(std::make_unique<State>()) {
  state_->points = std::move(points);
  BuildRecords(state_.get(), types);
}

PathObject::~PathObject() = default;

PATHOBJ* PathObject::Get() { return &state_->object; }

namespace {

// Figures as points and GDI's point types.
void PointsOfFigures(const std::vector<Figure>& figures, POINTFIX offset,
                     std::vector<POINTFIX>* points, std::vector<BYTE>* types) {
  points->clear();
  types->clear();
  for (const Figure& figure : figures) {
    for (size_t at = 0; at < figure.points.size(); ++at) {
      points->push_back({figure.points[at].x + offset.x, figure.points[at].y + offset.y});
      types->push_back(at == 0 ? PT_MOVETO : figure.curve[at] ? PT_BEZIERTO : PT_LINETO);
    }
    if (figure.closed && figure.points.size() > 1) types->back() |= PT_CLOSEFIGURE;
  }
}

std::vector<Figure> FiguresOfPoints(const std::vector<POINTFIX>& points,
                                    const std::vector<BYTE>& types) {
  PathObject path(points, types);
  return ReadFigures(path.Get());
}

}  // namespace

std::unique_ptr<PathObject> PathFromFigures(const std::vector<Figure>& figures, POINTFIX offset) {
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  PointsOfFigures(figures, offset, &points, &types);
  return std::make_unique<PathObject>(std::move(points), std::move(types));
}

void FlattenPathPoints(std::vector<POINTFIX>* points, std::vector<BYTE>* types, double tolerance) {
  PointsOfFigures(FlattenFigures(FiguresOfPoints(*points, *types), tolerance), POINTFIX{}, points,
                  types);
}

bool WidenPathPoints(std::vector<POINTFIX>* points, std::vector<BYTE>* types, XFORMOBJ* transform,
                     const LINEATTRS& line, double tolerance) {
  std::vector<Figure> widened;
  if (!WidenFigures(FiguresOfPoints(*points, *types), transform, line, &widened)) return false;
  PointsOfFigures(FlattenFigures(widened, tolerance), POINTFIX{}, points, types);
  return true;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  if (ppo) StateOf(ppo)->next = 0;
}

extern "C" BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  if (!ppd) return FALSE;
  *ppd = PATHDATA{};
  if (!ppo) return FALSE;
  PathObject::State* state = StateOf(ppo);
  if (state->next >= state->records.size()) return FALSE;
  const PathObject::State::Record& record = state->records[state->next++];
  ppd->flags = record.flags;
  ppd->count = record.count;
  ppd->pptfx = state->points.data() + record.first;
  return state->next < state->records.size();
}

extern "C" VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  if (!prectfx) return;
  *prectfx = RECTFX{};
  if (!ppo) return;
  const std::vector<POINTFIX>& points = StateOf(ppo)->points;
  if (points.empty()) return;
  *prectfx = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINTFIX& point : points) {
    prectfx->xLeft = std::min(prectfx->xLeft, point.x);
    prectfx->yTop = std::min(prectfx->yTop, point.y);
    prectfx->xRight = std::max(prectfx->xRight, point.x);
    prectfx->yBottom = std::max(prectfx->yBottom, point.y);
  }
}

extern "C" VOID APIENTRY EngDeletePath(PATHOBJ* ppo) {
  // Only a path the engine gave out (CLIPOBJ_ppoGetPath) is freed; any other is its owner's.
  TakeBackPath(ppo);
}
