// Path records: the recorded path rebuilt in the cell's mapping at sixteenth-unit precision and
// stroked, filled or both with the record's pen and brush; a lone filled rectangle painted
// directly; the world transform of pens and fonts.
#include <algorithm>
#include <cstring>
#include <vector>

#include "player/player-private.h"

namespace player {

namespace {

// Path points are 28.4: sixteen to a logical unit of the recorded page.
constexpr int kPathScale = 16;
// The point buffer holds 256 points and is drawn before it would hold more than 255.
constexpr size_t kPointBufferCapacity = 256;
constexpr size_t kPointBufferFlush = 255;

// The points of a path being built, handed to GDI a bufferful at a time.
class PointBuffer {
 public:
  PointBuffer(PlayerContext* context, bool shortcut) : context_(context), shortcut_(shortcut) {}

  // Adds a move, a line point or a Bezier triple (`count` points that stay in one flush).
  void Add(const POINT* points, const BYTE* types, size_t count) {
    if (count_ + count > kPointBufferFlush) {
      Flush();
      shortcut_ = false;
    }
    for (size_t i = 0; i < count; ++i) {
      points_[count_] = points[i];
      types_[count_] = types[i];
      ++count_;
    }
  }
  // Marks the last point as closing its figure.
  void CloseLast() {
    if (count_) types_[count_ - 1] |= PT_CLOSEFIGURE;
  }
  void Flush();
  // Ends the path: an empty one too, so that it can be filled or selected as it stands.
  void End();
  bool painted() const { return painted_; }

 private:
  bool PaintRectangle();
  void DrawSegments();

  PlayerContext* context_;
  bool shortcut_;
  bool begun_ = false;
  bool painted_ = false;
  size_t count_ = 0;
  POINT points_[kPointBufferCapacity];
  BYTE types_[kPointBufferCapacity];
};

BYTE BaseType(BYTE type) { return BYTE(type & ~PT_CLOSEFIGURE); }

// A rectangle of four corners, or of five with the last back on the first, closed, drawn alone:
// painted with the selected brush, and no path is built.
bool PointBuffer::PaintRectangle() {
  HDC dc = context_->printerDC;
  if (GetROP2(dc) != R2_COPYPEN || GetBkMode(dc) != OPAQUE) return false;
  if (count_ != 4 && count_ != 5) return false;
  if (types_[0] != PT_MOVETO || types_[count_ - 1] != (PT_LINETO | PT_CLOSEFIGURE)) return false;
  for (size_t i = 1; i + 1 < count_; ++i)
    if (types_[i] != PT_LINETO) return false;
  const POINT& first = points_[0];
  const POINT& last = points_[count_ - 1];
  if (count_ == 5 && (last.x != first.x || last.y != first.y)) return false;
  // Every side, the closing one too, runs along an axis.
  for (size_t i = 0; i < count_; ++i) {
    const POINT& a = points_[i];
    const POINT& b = points_[(i + 1) % count_];
    if (a.x != b.x && a.y != b.y) return false;
  }
  LONG left = first.x, right = first.x, top = first.y, bottom = first.y;
  for (size_t i = 1; i < count_; ++i) {
    left = std::min(left, points_[i].x);
    right = std::max(right, points_[i].x);
    top = std::min(top, points_[i].y);
    bottom = std::max(bottom, points_[i].y);
  }
  PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
  painted_ = true;
  return true;
}

// For a driver that takes path segments one by one: runs of one type, each ending at a closing
// point, as lines, curves and moves.
void PointBuffer::DrawSegments() {
  HDC dc = context_->printerDC;
  size_t at = 0;
  while (at < count_) {
    BYTE type = BaseType(types_[at]);
    size_t end = at;
    while (end < count_ && BaseType(types_[end]) == type) {
      ++end;
      if (types_[end - 1] & PT_CLOSEFIGURE) break;
    }
    size_t run = end - at;
    bool closed = types_[end - 1] & PT_CLOSEFIGURE;
    if (type == PT_LINETO) {
      PolylineTo(dc, points_ + at, DWORD(run));
    } else if (type == PT_BEZIERTO) {
      size_t curve = std::min((run + 2) / 3 * 3, count_ - at);
      PolyBezierTo(dc, points_ + at, DWORD(curve));
    } else {
      MoveToEx(dc, points_[end - 1].x, points_[end - 1].y, nullptr);
    }
    if (closed) CloseFigure(dc);
    at = end;
  }
}

void PointBuffer::Flush() {
  if (!count_) return;
  if (!(shortcut_ && PaintRectangle())) {
    if (!begun_) BeginPath(context_->printerDC);
    begun_ = true;
    if (context_->pathSupport == 0) {
      int answer = ExtEscape(context_->printerDC, JFESC_QUERYPATHSUPPORT, 0, nullptr, 0, nullptr);
      context_->pathSupport = answer == 1 ? 1 : -1;
    }
    if (context_->pathSupport == 1)
      DrawSegments();
    else
      PolyDraw(context_->printerDC, points_, types_, int(count_));
  }
  count_ = 0;
}

void PointBuffer::End() {
  Flush();
  if (painted_) return;
  if (!begun_) BeginPath(context_->printerDC);
  EndPath(context_->printerDC);
}

// The point (x, y) of the scaled page in the cell: turned for a quarter-turned cell.
POINT CellPoint(const PlayerContext* context, POINTFIX point) {
  POINT p{point.x, point.y};
  return (context->cellFlags & kPlayQuarterTurn) ? TurnPoint(context, p) : p;
}

// The window scaled up for the path's sixteenths, and back.
class ScaledWindow {
 public:
  explicit ScaledWindow(PlayerContext* context) : context_(context) {
    HDC dc = context->printerDC;
    GetWindowOrgEx(dc, &origin_);
    GetViewportExtEx(dc, &viewport_);
    SetWindowOrgEx(dc, origin_.x * kPathScale, origin_.y * kPathScale, nullptr);
    ScaleWindowExtEx(dc, kPathScale, 1, kPathScale, 1, nullptr);
    SetViewportExtEx(dc, viewport_.cx, viewport_.cy, nullptr);
    rotationExtent_ = context->rotationExtent;
    context->rotationExtent = rotationExtent_ * kPathScale;
  }
  ~ScaledWindow() {
    HDC dc = context_->printerDC;
    ScaleWindowExtEx(dc, 1, kPathScale, 1, kPathScale, nullptr);
    SetWindowOrgEx(dc, origin_.x, origin_.y, nullptr);
    SetViewportExtEx(dc, viewport_.cx, viewport_.cy, nullptr);
    context_->rotationExtent = rotationExtent_;
  }

 private:
  PlayerContext* context_;
  POINT origin_{};
  SIZE viewport_{};
  LONG rotationExtent_ = 0;
};

}  // namespace

bool ReadRecordField(PlayerContext* context, void* field, DWORD count) {
  if (count && !ReadJournal(context->journalFile, field, count)) {
    context->error = kPlayFailed;
    return false;
  }
  return true;
}

bool ReadRecordBlock(PlayerContext* context, DWORD count, std::string* block) {
  LONG here = TellJournal(context->journalFile, nullptr);
  DWORD size = GetFileSize(context->journalFile, nullptr);
  if (here < 0 || size == INVALID_FILE_SIZE || DWORD(here) > size || count > size - DWORD(here)) {
    context->error = kPlayFailed;
    return false;
  }
  block->assign(count, '\0');
  return ReadRecordField(context, block->data(), count);
}

void SetPlayerWorldTransform(PlayerContext* context, const XFORM* transform) {
  HDC dc = context->printerDC;
  if (transform) {
    if (context->graphicsMode != 2) {
      SetGraphicsMode(dc, GM_ADVANCED);
      context->graphicsMode = 2;
    }
    SetWorldTransform(dc, transform);
  } else if (context->graphicsMode == 2) {
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    context->graphicsMode = 1;
  }
}

bool BuildPath(PlayerContext* context, const std::string& pathData, bool shortcut, bool* painted) {
  *painted = false;
  std::vector<journal_reader::PathChunk> chunks;
  size_t end = 0;
  if (!journal_reader::ParsePathData(pathData, 0, &chunks, &end)) {
    context->error = kPlayFailed;
    return false;
  }
  ScaledWindow scaled(context);
  PointBuffer buffer(context, shortcut);
  for (const journal_reader::PathChunk& chunk : chunks) {
    size_t at = 0;
    if ((chunk.flags & PD_BEGINSUBPATH) && !chunk.points.empty()) {
      POINT move = CellPoint(context, chunk.points[0]);
      BYTE type = PT_MOVETO;
      buffer.Add(&move, &type, 1);
      at = 1;
    }
    bool beziers = chunk.flags & PD_BEZIERS;
    size_t unit = beziers ? 3 : 1;
    BYTE kind = beziers ? PT_BEZIERTO : PT_LINETO;
    while (at < chunk.points.size()) {
      size_t count = std::min(unit, chunk.points.size() - at);
      POINT points[3];
      BYTE types[3] = {kind, kind, kind};
      for (size_t i = 0; i < count; ++i) points[i] = CellPoint(context, chunk.points[at + i]);
      buffer.Add(points, types, count);
      at += count;
    }
    if (chunk.flags & PD_CLOSEFIGURE) buffer.CloseLast();
  }
  buffer.End();
  *painted = buffer.painted();
  return true;
}

bool DrawPathOrClip(PlayerContext* context, const PathRecordHead* head, bool shortcut) {
  DWORD length = 0;
  if (!ReadRecordField(context, &length, sizeof length)) return false;
  std::string data;
  if (!ReadRecordBlock(context, length, &data)) return false;
  data.insert(0, reinterpret_cast<const char*>(&length), sizeof length);
  bool painted = false;
  if (!BuildPath(context, data, shortcut, &painted)) return false;
  if (!head || painted) return true;
  HDC dc = context->printerDC;
  HGDIOBJ previousPen = nullptr;
  if (head->dwPen) {
    if (!SelectPlayerPen(context, head->dwPen)) {
      SetPlayerWorldTransform(context, nullptr);
      return false;
    }
    FLOAT limit = 0;
    if (GetPenMiterLimit(context, head->dwPen, &limit)) SetMiterLimit(dc, limit, nullptr);
  } else {
    previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
  }
  bool stroke = head->bParts & kPathStroke, fill = head->bParts & kPathFill;
  if (stroke && fill)
    StrokeAndFillPath(dc);
  else if (stroke)
    StrokePath(dc);
  else
    FillPath(dc);
  SetPlayerWorldTransform(context, nullptr);
  if (head->dwPen)
    ReleasePlayerPen(context, head->dwPen);
  else if (previousPen)
    SelectObject(dc, previousPen);
  return true;
}

void PlayPathRecord(PlayerContext* context) {
  PathRecordHead head{};
  if (!ReadRecordField(context, &head, sizeof head)) return;
  HDC dc = context->printerDC;
  bool shortcut = context->pathDepth <= 0 && head.dwPen == 0 && head.dwBrush != 0 &&
                  (head.bParts & kPathFill);
  HGDIOBJ previousBrush = nullptr;
  if (head.dwBrush == 0) {
    previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  } else if (!SelectPlayerBrush(context, LONG(head.dwBrush))) {
    context->error = kPlayFailed;
    return;
  }
  int fillMode = GetPolyFillMode(dc);
  if (head.bParts & kPathFill)
    SetPolyFillMode(dc, head.wFillMode == kPathFillWinding ? WINDING : ALTERNATE);
  BYTE foreground = BYTE(head.wMix & 0xFF), background = BYTE(head.wMix >> 8);
  int rop2 = SetROP2(dc, foreground);
  int backgroundMode = SetBkMode(dc, background == foreground ? OPAQUE : TRANSPARENT);
  if (SelectClip(context, head.dwClip)) DrawPathOrClip(context, &head, shortcut);
  SetROP2(dc, rop2);
  SetBkMode(dc, backgroundMode);
  SetPolyFillMode(dc, fillMode);
  if (head.dwBrush)
    ReleasePlayerBrush(context, LONG(head.dwBrush));
  else if (previousBrush)
    SelectObject(dc, previousBrush);
}

}  // namespace player
