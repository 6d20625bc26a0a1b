// The glyphs of the engine's TrueType fonts: each outline is read unscaled and unhinted,
// simulated (italic shears it, bold widens it), mapped through the font's notional-to-device
// transform and then measured (GLYPHDATA), filled by the engine's outline rasteriser into a
// one-bit image (GLYPHBITS), or handed out as a path (28.4, relative to the character origin).
// A display's upright font takes its images, and its advances in whole pixels, from FreeType's
// hinting for one-bit output instead.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include <platform/engine-fonts.h>

#include "engine/font-private.h"
#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Simulated italic slants the glyphs by this much (x grows by it per unit of height).
constexpr double kItalicSlant = 0.2;

struct Vector {
  double x, y;
};

Vector Apply(const XFORML& t, double x, double y) {
  return {t.eM11 * x + t.eM21 * y, t.eM12 * x + t.eM22 * y};
}

double Length(Vector v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// How far simulated bold widens the glyphs, in 26.6 device units; 0 without it.
FT_Pos BoldStrength(const FontObject::State* state) {
  if (!(state->object.flFontType & FO_SIM_BOLD)) return 0;
  const IFIMETRICS* ifi = reinterpret_cast<const IFIMETRICS*>(state->metrics.data());
  double em = Length(Apply(state->transform, 0, ifi->fwdUnitsPerEm));
  return static_cast<FT_Pos>(std::lround(std::max(1.0, em * kBoldPartOfEm) * 64));
}

// The glyph's outline in 26.6 device units (y downwards), simulations applied; false when the
// glyph cannot be loaded.
bool DeviceOutline(FontObject::State* state, HGLYPH glyph, std::vector<FT_Vector>* points,
                   std::vector<char>* tags, std::vector<short>* ends, FT_Pos* advance) {
  FT_Face face = ThreadFace(state->file, state->fileFace);
  if (!face || glyph >= static_cast<HGLYPH>(face->num_glyphs)) return false;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
    return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  const FT_Outline& source = slot->outline;
  *advance = slot->advance.x;  // font units: the glyph was not scaled
  bool italic = (state->object.flFontType & FO_SIM_ITALIC) != 0;
  points->resize(static_cast<size_t>(source.n_points));
  for (short at = 0; at < source.n_points; ++at) {
    // Font units (y upwards) to notional (y downwards), slanted, to the device.
    double x = static_cast<double>(source.points[at].x);
    double y = -static_cast<double>(source.points[at].y);
    if (italic) x -= kItalicSlant * y;
    Vector device = Apply(state->transform, x, y);
    (*points)[static_cast<size_t>(at)] = {static_cast<FT_Pos>(std::lround(device.x * 64)),
                                          static_cast<FT_Pos>(std::lround(device.y * 64))};
  }
  tags->assign(source.tags, source.tags + source.n_points);
  ends->assign(source.contours, source.contours + source.n_contours);
  if (FT_Pos strength = BoldStrength(state); strength && !points->empty()) {
    FT_Outline outline{};
    outline.n_points = source.n_points;
    outline.n_contours = source.n_contours;
    outline.points = points->data();
    outline.tags = tags->data();
    outline.contours = ends->data();
    FT_Outline_EmboldenXY(&outline, strength, 0);
    // Widened to the right: the origin stays where the unwidened glyph has it.
    FT_Outline_Translate(&outline, strength / 2, 0);
  }
  return true;
}

void FillMetrics(FontObject::State* state, HGLYPH glyph, const std::vector<FT_Vector>& points,
                 FT_Pos advance, GLYPHDATA* data) {
  const XFORML& t = state->transform;
  Vector base = Apply(t, 1, 0), up = Apply(t, 0, -1);
  double baseLength = Length(base), upLength = Length(up);
  Vector forward = Apply(t, static_cast<double>(advance), 0);
  double bold = BoldStrength(state) / 64.0;
  if (baseLength > 0) {
    forward.x += base.x / baseLength * bold;
    forward.y += base.y / baseLength * bold;
  }
  data->hg = glyph;
  data->fxD = static_cast<FIX>(std::lround(Length(forward) * 16));
  data->ptqD.x.HighPart = static_cast<LONG>(std::lround(forward.x * 16));
  data->ptqD.y.HighPart = static_cast<LONG>(std::lround(forward.y * 16));
  data->ptqD.x.LowPart = data->ptqD.y.LowPart = 0;
  if (points.empty() || baseLength == 0 || upLength == 0) return;
  double left = std::numeric_limits<double>::max(), right = -left, top = -left, bottom = left;
  for (const FT_Vector& point : points) {
    double x = point.x / 64.0, y = point.y / 64.0;
    double along = (x * base.x + y * base.y) / baseLength;
    double above = (x * up.x + y * up.y) / upLength;
    left = std::min(left, along);
    right = std::max(right, along);
    top = std::max(top, above);
    bottom = std::min(bottom, above);
  }
  data->fxA = static_cast<FIX>(std::lround(left * 16));
  data->fxAB = static_cast<FIX>(std::lround(right * 16));
  data->fxInkTop = static_cast<FIX>(std::lround(top * 16));
  data->fxInkBottom = static_cast<FIX>(std::lround(bottom * 16));
}

// The pixels the points (26.6 fixed point) lie in, `room` pixels wider on every side; empty
// for no points.
RECTL PixelBoxOf(const std::vector<FT_Vector>& points, LONG room) {
  if (points.empty()) return RECTL{0, 0, 0, 0};
  FT_Pos minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const FT_Vector& point : points) {
    minX = std::min(minX, point.x);
    maxX = std::max(maxX, point.x);
    minY = std::min(minY, point.y);
    maxY = std::max(maxY, point.y);
  }
  return RECTL{static_cast<LONG>((minX >> 6) - room), static_cast<LONG>((minY >> 6) - room),
               static_cast<LONG>((maxX >> 6) + 1 + room),
               static_cast<LONG>((maxY >> 6) + 1 + room)};
}

// The pixels an image of the outline can touch, from the character origin: the points' box, a
// few pixels wider on every side for grid fitting's moves.
RECTL ReachOf(const std::vector<FT_Vector>& points) { return PixelBoxOf(points, 3); }

Outline ToOutline(const std::vector<FT_Vector>& points, const std::vector<char>& tags,
                  const std::vector<short>& ends) {
  Outline outline;
  size_t begin = 0;
  for (short end : ends) {
    outline.BeginContour();
    for (size_t at = begin; at <= static_cast<size_t>(end) && at < points.size(); ++at)
      outline.Add(static_cast<LONG>(points[at].x), static_cast<LONG>(points[at].y),
                  FT_CURVE_TAG(tags[at]));
    begin = static_cast<size_t>(end) + 1;
  }
  outline.BeginContour();
  return outline;
}

// Stores a one-bit image (rows of `pitch` bytes, top row first, leftmost pixel in the high bit)
// whose top left pixel lies at `origin` from the character origin; an image without pixels
// becomes one blank pixel at the origin.
void StoreBits(const BYTE* rows, int pitch, LONG width, LONG height, POINTL origin,
               GlyphEntry* entry) {
  if (width <= 0 || height <= 0) {
    width = height = 1;
    origin = {0, 0};
    rows = nullptr;
  }
  size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  entry->bits.assign(offsetof(GLYPHBITS, aj) + rowBytes * static_cast<size_t>(height), 0);
  auto* bits = reinterpret_cast<GLYPHBITS*>(entry->bits.data());
  bits->ptlOrigin = origin;
  bits->sizlBitmap = {width, height};
  if (rows)
    for (LONG y = 0; y < height; ++y)
      memcpy(bits->aj + rowBytes * static_cast<size_t>(y), rows + static_cast<ptrdiff_t>(pitch) * y,
             rowBytes);
  entry->data.rclInk = {origin.x, origin.y, origin.x + width, origin.y + height};
}

// The one-bit image of the outline; a glyph without pixels gets one blank pixel at its origin.
bool RenderBits(const Outline& outline, const std::vector<FT_Vector>& points, GlyphEntry* entry) {
  std::vector<Span> spans;
  if (!points.empty() && !outline.Fill(PixelBoxOf(points, 1), true, &spans, true)) return false;
  RECTL box{0, 0, 1, 1};
  if (!spans.empty()) {
    box = {spans[0].left, spans[0].y, spans[0].right, spans[0].y + 1};
    for (const Span& span : spans) {
      box.left = std::min(box.left, span.left);
      box.right = std::max(box.right, span.right);
      box.top = std::min(box.top, span.y);
      box.bottom = std::max(box.bottom, span.y + 1);
    }
  }
  LONG width = box.right - box.left, height = box.bottom - box.top;
  size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  std::vector<BYTE> rows(rowBytes * static_cast<size_t>(height), 0);
  for (const Span& span : spans) {
    BYTE* row = rows.data() + rowBytes * static_cast<size_t>(span.y - box.top);
    // The span's columns: the bits up to a whole byte, the whole bytes, the bits after them.
    LONG column = span.left - box.left, end = span.right - box.left;
    for (; column < end && column % 8; ++column)
      row[column / 8] |= static_cast<BYTE>(0x80 >> (column % 8));
    for (; end - column >= 8; column += 8) row[column / 8] = 0xFF;
    for (; column < end; ++column) row[column / 8] |= static_cast<BYTE>(0x80 >> (column % 8));
  }
  StoreBits(rows.data(), static_cast<int>(rowBytes), width, height, POINTL{box.left, box.top},
            entry);
  return true;
}

// The pixels per em of an upright font, across and up; false for a font the transform turns,
// slants or mirrors, which has no grid to fit.
bool UprightPixelsPerEm(const FontObject::State* state, double* across, double* up) {
  const XFORML& t = state->transform;
  const IFIMETRICS* ifi = reinterpret_cast<const IFIMETRICS*>(state->metrics.data());
  if (!ifi || t.eM12 != 0 || t.eM21 != 0 || !(t.eM11 > 0) || !(t.eM22 > 0)) return false;
  *across = t.eM11 * ifi->fwdUnitsPerEm;
  *up = t.eM22 * ifi->fwdUnitsPerEm;
  return *across >= 1 && *up >= 1 && *across < 0x4000 && *up < 0x4000;
}

// The upright glyph as FreeType's hinting for one-bit output fits it to the pixel grid, loaded
// into the thread's face at the font's size (its pixels per em in `across` and `up`); null when
// the glyph cannot be had so.
FT_GlyphSlot LoadGridFitted(FontObject::State* state, HGLYPH glyph, double* across, double* up) {
  if (!UprightPixelsPerEm(state, across, up)) return nullptr;
  FT_Face face = ThreadFace(state->file, state->fileFace);
  if (!face || glyph >= static_cast<HGLYPH>(face->num_glyphs)) return nullptr;
  // Sizing a face runs its hinting set-up again: the thread's face keeps the last size asked.
  struct Sized {
    FT_Face face = nullptr;
    FT_F26Dot6 across = 0, up = 0;
  };
  thread_local Sized sized;
  FT_F26Dot6 width = static_cast<FT_F26Dot6>(std::lround(*across * 64));
  FT_F26Dot6 height = static_cast<FT_F26Dot6>(std::lround(*up * 64));
  // A face opened since at the same place has no size yet.
  bool unsized = !face->size || face->size->metrics.x_ppem == 0;
  if (unsized || sized.face != face || sized.across != width || sized.up != height) {
    sized = Sized{};
    if (FT_Set_Char_Size(face, width, height, 72, 72)) return nullptr;
    sized = Sized{face, width, height};
  }
  if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP)) return nullptr;
  FT_GlyphSlot slot = face->glyph;
  return slot->format == FT_GLYPH_FORMAT_OUTLINE ? slot : nullptr;
}

// A grid-fitted glyph advances by whole pixels, as the hinting gives its width (simulated bold
// adds its widening, rounded up to a pixel), so that the images the hinting shaped keep even
// gaps between them and measuring a text gives where its glyphs are drawn. A glyph the hinting
// cannot load keeps its outline's advance.
void FitAdvance(FontObject::State* state, HGLYPH glyph, GLYPHDATA* data) {
  double across = 0, up = 0;
  FT_GlyphSlot slot = LoadGridFitted(state, glyph, &across, &up);
  if (!slot) return;
  FT_Pos advance = (slot->advance.x + 32) & ~FT_Pos(63);
  if (FT_Pos strength = BoldStrength(state)) advance += (strength + 63) & ~FT_Pos(63);
  data->fxD = static_cast<FIX>(advance / 4);  // 26.6 to 28.4
  data->ptqD.x.HighPart = data->fxD;
  data->ptqD.y.HighPart = 0;
}

// The image of an upright grid-fitted glyph as FreeType's monochrome rasteriser (with the
// font's dropout control) fills it, simulations applied to the fitted outline; false when the
// glyph cannot be had so.
bool RenderGridFittedBits(FontObject::State* state, HGLYPH glyph, GlyphEntry* entry) {
  double across = 0, up = 0;
  FT_GlyphSlot slot = LoadGridFitted(state, glyph, &across, &up);
  if (!slot) return false;
  if (state->object.flFontType & FO_SIM_ITALIC) {
    // FreeType's y grows upwards: x moves right by the slant of each pixel up.
    FT_Matrix shear{0x10000,
                    static_cast<FT_Fixed>(std::lround(kItalicSlant * across / up * 0x10000)), 0,
                    0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  if (FT_Pos strength = BoldStrength(state)) {
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    FT_Outline_Translate(&slot->outline, strength / 2, 0);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO)) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows > 0 && bitmap.width > 0) return false;
  const BYTE* top = bitmap.buffer;
  StoreBits(top, bitmap.pitch, static_cast<LONG>(bitmap.width), static_cast<LONG>(bitmap.rows),
            POINTL{slot->bitmap_left, -slot->bitmap_top}, entry);
  return true;
}

}  // namespace

GlyphEntry* EngineGlyph(FontObject::State* state, HGLYPH glyph, bool bits, bool outline) {
  std::lock_guard<std::mutex> guard(state->glyphs->lock);
  std::map<HGLYPH, std::unique_ptr<GlyphEntry>>& glyphs = state->glyphs->glyphs;
  std::unique_ptr<GlyphEntry>& slot = glyphs[glyph];
  bool fresh = !slot;
  if (fresh) slot = std::make_unique<GlyphEntry>();
  GlyphEntry* entry = slot.get();
  bool needBits = bits && !entry->haveBits, needPath = outline && !entry->path;
  if (fresh || needBits || needPath) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    FT_Pos advance = 0;
    if (!DeviceOutline(state, glyph, &points, &tags, &ends, &advance)) {
      glyphs.erase(glyph);
      return nullptr;
    }
    if (fresh) {
      FillMetrics(state, glyph, points, advance, &entry->data);
      entry->reach = ReachOf(points);
      if (state->gridFitted) FitAdvance(state, glyph, &entry->data);
    }
    // Metrics alone need no shape.
    Outline shape;
    if (needBits || needPath) shape = ToOutline(points, tags, ends);
    if (needBits) {
      if (!(state->gridFitted && RenderGridFittedBits(state, glyph, entry)) &&
          !RenderBits(shape, points, entry))
        return nullptr;
      entry->haveBits = true;
    }
    if (needPath) {
      std::vector<Figure> figures;
      shape.AppendFigures(&figures);
      entry->path = PathFromFigures(figures, POINTFIX{0, 0});
    }
  }
  if (needBits) {
    entry->withBits = entry->data;
    entry->withBits.gdf.pgb = reinterpret_cast<GLYPHBITS*>(entry->bits.data());
  }
  if (needPath) {
    entry->withPath = entry->data;
    entry->withPath.gdf.ppo = entry->path->Get();
  }
  return entry;
}

bool GlyphPath(FONTOBJ* font, HGLYPH glyph, std::vector<POINTFIX>* points,
               std::vector<BYTE>* types) {
  FontObject::State* state = FontStateOf(font);
  if (!state || !points || !types) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!IsEngineFont(state)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  points->clear();
  types->clear();
  std::lock_guard<std::mutex> guard(state->lock);
  GlyphEntry* entry = EngineGlyph(state, glyph, false, true);
  if (!entry) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  for (const Figure& figure : ReadFigures(entry->path->Get())) {
    if (figure.points.empty()) continue;
    points->push_back(figure.points[0]);
    types->push_back(PT_MOVETO);
    for (size_t at = 1; at < figure.points.size(); ++at) {
      points->push_back(figure.points[at]);
      types->push_back(figure.curve[at] ? PT_BEZIERTO : PT_LINETO);
    }
    if (figure.closed) types->back() |= PT_CLOSEFIGURE;
  }
  return true;
}

bool GlyphOutline(FONTOBJ* font, HGLYPH glyph, OutlineSpace space, GlyphContours* contours) {
  FontObject::State* state = FontStateOf(font);
  if (!state || !contours) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!IsEngineFont(state)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  *contours = GlyphContours{};
  std::lock_guard<std::mutex> guard(state->lock);
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
  if (space == OutlineSpace::Device) {
    FT_Pos advance = 0;
    if (!DeviceOutline(state, glyph, &points, &tags, &ends, &advance)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    for (FT_Vector& point : points) {  // 26.6 to 28.4
      point.x = static_cast<FT_Pos>(std::lround(point.x / 4.0));
      point.y = static_cast<FT_Pos>(std::lround(point.y / 4.0));
    }
  } else {
    FT_Face face = ThreadFace(state->file, state->fileFace);
    if (!face || glyph >= static_cast<HGLYPH>(face->num_glyphs) ||
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    const FT_Outline& source = face->glyph->outline;
    points.assign(source.points, source.points + source.n_points);
    tags.assign(source.tags, source.tags + source.n_points);
    ends.assign(source.contours, source.contours + source.n_contours);
  }
  for (size_t at = 0; at < points.size(); ++at) {
    contours->points.push_back({static_cast<LONG>(points[at].x), static_cast<LONG>(points[at].y)});
    contours->tags.push_back(static_cast<BYTE>(FT_CURVE_TAG(tags[at])));
  }
  for (short end : ends) contours->contourEnds.push_back(static_cast<USHORT>(end));
  return true;
}

FD_GLYPHSET* EngineGlyphSet(FontObject::State* state) {
  SharedFace& shared = *state->sharedFace;
  std::lock_guard<std::mutex> guard(shared.lock);
  if (!shared.glyphSet.empty()) return reinterpret_cast<FD_GLYPHSET*>(shared.glyphSet.data());
  FT_Face face = ThreadFace(state->file, state->fileFace);
  if (!face) return nullptr;
  // Unicode, or a symbol font's own codes.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) &&
      FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL))
    return nullptr;
  struct Run {
    WCHAR low;
    std::vector<HGLYPH> glyphs;
  };
  std::vector<Run> runs;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && code <= 0xFFFF;
       code = FT_Get_Next_Char(face, code, &index)) {
    if (runs.empty() || runs.back().low + runs.back().glyphs.size() != code ||
        runs.back().glyphs.size() == 0xFFFF)
      runs.push_back({static_cast<WCHAR>(code), {}});
    runs.back().glyphs.push_back(index);
  }
  size_t header = offsetof(FD_GLYPHSET, awcrun) + std::max<size_t>(runs.size(), 1) * sizeof(WCRUN);
  size_t glyphs = 0;
  for (const Run& run : runs) glyphs += run.glyphs.size();
  shared.glyphSet.assign(header + glyphs * sizeof(HGLYPH), 0);
  auto* set = reinterpret_cast<FD_GLYPHSET*>(shared.glyphSet.data());
  auto* handles = reinterpret_cast<HGLYPH*>(shared.glyphSet.data() + header);
  set->cjThis = static_cast<ULONG>(shared.glyphSet.size());
  set->flAccel = 0;
  set->cGlyphsSupported = static_cast<ULONG>(glyphs);
  set->cRuns = static_cast<ULONG>(runs.size());
  WCRUN* out = set->awcrun;
  for (size_t at = 0; at < runs.size(); ++at) {
    WCRUN& wcrun = out[at];
    wcrun.wcLow = runs[at].low;
    wcrun.cGlyphs = static_cast<USHORT>(runs[at].glyphs.size());
    wcrun.phg = handles;
    std::copy(runs[at].glyphs.begin(), runs[at].glyphs.end(), handles);
    handles += runs[at].glyphs.size();
  }
  return set;
}

}  // namespace platform::engine
