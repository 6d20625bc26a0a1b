// Text output: ExtTextOutW and TextOutW lay a string out in the DC's font, alignment and
// spacing, and hand it to the engine as a string object with the font object, the clip, the
// text and background brushes, the opaque box and the underline and strike-out rectangles; or,
// while a path is open, add the glyphs' outlines and those lines to the path.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

bool Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

RECTL Intersection(const RECTL& a, const RECTL& b) {
  RECTL result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  if (result.right < result.left) result.right = result.left;
  if (result.bottom < result.top) result.bottom = result.top;
  return result;
}

// Fills a device rectangle with a colour, within the DC's clip.
BOOL FillWithColor(DeviceContext& dc, const RECTL& rectangle, COLORREF color) {
  if (rectangle.left >= rectangle.right || rectangle.top >= rectangle.bottom) return TRUE;
  BrushObject brush;
  brush.color = color;
  return Blit(dc, nullptr, rectangle, RECTL{}, PATCOPY, nullptr, POINTL{0, 0}, &brush);
}

// With TA_UPDATECP, TA_LEFT moves the current position to the line's end, TA_RIGHT back to its
// start, both at the reference point's height; TA_CENTER leaves it.
void UpdateCurrentPosition(DcState& state, const Transform& toDevice, double originX,
                           double originY, const TextLayout& layout) {
  if (!(state.text.align & TA_UPDATECP) || (state.text.align & TA_CENTER) == TA_CENTER) return;
  double sense = (state.text.align & TA_CENTER) == TA_RIGHT ? -1 : 1;
  double toX = originX + sense * (layout.endX - layout.startX);
  double toY = originY + sense * (layout.endY - layout.startY);
  Transform toLogical;
  if (toDevice.Invert(&toLogical)) {
    double logicalX, logicalY;
    toLogical.Apply(toX, toY, &logicalX, &logicalY);
    state.currentPosition = POINT{RoundToPixel(logicalX), RoundToPixel(logicalY)};
  }
}

}  // namespace

TextSpacing SpacingOf(const DeviceContext& dc, const RealizedFont& font, const WCHAR* text,
                      UINT count, UINT options, const INT* dx) {
  const DcState& state = dc.state;
  const FontScale& scale = font.Scale();
  TextSpacing spacing;
  spacing.glyphs = font.Glyphs(text, count, (options & ETO_GLYPH_INDEX) != 0);
  spacing.advances = font.Advances(spacing.glyphs);
  Transform toDevice = LogicalToDevice(state);
  double alongBaseline = scale.logicalX;
  if (dx) {
    bool pairs = (options & ETO_PDY) != 0;
    for (UINT at = 0; at < count; ++at) {
      spacing.advances[at] = dx[pairs ? at * 2 : at] * alongBaseline;
      if (pairs) {
        double y = dx[at * 2 + 1];
        spacing.shifts.push_back(DeviceVector{y * toDevice.m21, y * toDevice.m22});
      }
    }
    return spacing;
  }
  const TextState& textState = state.text;
  for (UINT at = 0; at < count; ++at)
    spacing.advances[at] += textState.characterExtra * alongBaseline;
  if (textState.breakCount > 0 && textState.breakExtra != 0 && !(options & ETO_GLYPH_INDEX)) {
    WCHAR breakChar = font.Metrics().wcBreakChar ? font.Metrics().wcBreakChar : u' ';
    int each = textState.breakExtra / textState.breakCount;
    int left = textState.breakExtra % textState.breakCount;
    for (UINT at = 0; at < count; ++at) {
      if (text[at] != breakChar) continue;
      int extra = each;
      if (left > 0) {
        ++extra;
        --left;
      } else if (left < 0) {
        --extra;
        ++left;
      }
      spacing.advances[at] += extra * alongBaseline;
    }
  }
  return spacing;
}

}  // namespace platform::gdi

using namespace platform::gdi;
namespace engine = platform::engine;

extern "C" BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                   LPCWSTR lpString, UINT c, const INT* lpDx) {
  if (c > 0 && !lpString) return Refuse();
  if ((options & (ETO_OPAQUE | ETO_CLIPPED)) && !lprect) options &= ~UINT(ETO_OPAQUE | ETO_CLIPPED);
  return WithDC(hdc, FALSE, [&](DeviceContext& dc) -> BOOL {
    if (IsRecording(dc)) return RecordTextOut(dc, x, y, options, lprect, lpString, c, lpDx);
    DrawTarget target;
    if (!TargetOf(dc, &target)) return FALSE;
    DcState& state = dc.state;
    // In an open path the text adds its glyphs' outlines and its lines to the path.
    bool inPath = state.path.state == PathRecord::State::Open;
    std::optional<RECTL> rectangle;
    if (lprect) rectangle = ToDeviceRect(state, *lprect);
    bool updateCurrent = (state.text.align & TA_UPDATECP) != 0;
    POINT reference = updateCurrent ? state.currentPosition : POINT{x, y};
    Transform toDevice = LogicalToDevice(state);
    double originX, originY;
    toDevice.Apply(reference.x, reference.y, &originX, &originY);

    if (c == 0) {
      return (options & ETO_OPAQUE) && !inPath
                 ? FillWithColor(dc, *rectangle, state.backgroundColor)
                 : TRUE;
    }
    std::shared_ptr<RealizedFont> font = RealizeFont(dc);
    if (!font) return FALSE;
    TextSpacing spacing = SpacingOf(dc, *font, lpString, c, options, lpDx);

    const FontScale& scale = font->Scale();
    const IFIMETRICS& metrics = font->Metrics();
    FaceSize size = SizeOfFace(metrics);
    engine::RealizedMetrics cell;
    if (!engine::FontMetrics(font->Object(), &cell)) return FALSE;
    double baseLength = std::hypot(scale.advanceX, scale.advanceY);
    double upLength = std::hypot(scale.m21, scale.m22);
    TextLayoutRequest request;
    request.originX = originX;
    request.originY = originY;
    request.align = state.text.align;
    if (Mirrored(state)) {
      // Mirrored text still reads from left to right: what would run right from the reference
      // point runs left from its mirror image, one pixel on as the mirror of an edge is.
      request.originX += 1;
      UINT horizontal = request.align & TA_CENTER;
      if (horizontal != TA_CENTER)
        request.align = (request.align & ~TA_CENTER) | (TA_RIGHT - horizontal);
    }
    if (baseLength > 0) {
      request.baseX = scale.advanceX / baseLength;
      request.baseY = scale.advanceY / baseLength;
    }
    if (upLength > 0) {
      request.upX = scale.m21 / upLength;
      request.upY = scale.m22 / upLength;
    }
    double pixelsPerUnit = upLength / size.unitsPerEm;
    request.ascent = cell.ascent;
    request.descent = cell.descent;
    request.advances = spacing.advances;
    request.shifts = spacing.shifts;
    TextLayout layout = LayOutText(request);

    // What the driver is told: where each glyph goes and how the string runs.
    engine::StringDescription description;
    description.glyphs = spacing.glyphs;
    description.positions = layout.origins;
    if (!(options & ETO_GLYPH_INDEX)) description.text.assign(lpString, c);
    FLONG& accel = description.accelerators;
    bool horizontal = std::fabs(request.baseY) < 1e-9, vertical = std::fabs(request.baseX) < 1e-9;
    if (horizontal) accel |= SO_HORIZONTAL;
    if (vertical) accel |= SO_VERTICAL;
    if ((horizontal && request.baseX < 0) || (vertical && request.baseY > 0)) accel |= SO_REVERSED;
    const TextState& textState = state.text;
    bool justified = textState.breakCount != 0 && textState.breakExtra != 0;
    if (!lpDx && textState.characterExtra == 0 && !justified) accel |= SO_FLAG_DEFAULT_PLACEMENT;
    if (!lpDx && textState.characterExtra) accel |= SO_CHARACTER_EXTRA;
    if (!lpDx && justified) accel |= SO_BREAK_EXTRA;
    if (lpDx && (options & ETO_PDY)) accel |= SO_DXDY;
    if (options & ETO_GLYPH_INDEX) accel |= SO_GLYPHINDEX_TEXTOUT;
    if (state.graphicsMode == GM_ADVANCED &&
        font->Font().lfEscapement != font->Font().lfOrientation)
      accel |= SO_ESC_NOT_ORIENT;
    // A fixed-pitch line that steps by the same whole advance everywhere has ulCharInc.
    if (horizontal && !(accel & SO_DXDY) &&
        (font->Description().pitchAndFamily & 0x03) == FIXED_PITCH) {
      LONG step = c > 1 ? layout.origins[1].x - layout.origins[0].x
                        : RoundToPixel(spacing.advances[0]);
      bool even = step > 0;
      for (UINT at = 1; even && at < c; ++at)
        even = layout.origins[at].x - layout.origins[at - 1].x == step;
      if (even) description.charInc = static_cast<ULONG>(step);
    }
    description.background = layout.box;
    engine::StringObject string(description, font->Object());

    // The opaque box: the ETO_OPAQUE rectangle, else the text's cell in an opaque background.
    std::optional<RECTL> opaque;
    if (options & ETO_OPAQUE)
      opaque = *rectangle;
    else if (state.backgroundMode == OPAQUE)
      opaque = layout.box;
    if (opaque && (options & ETO_CLIPPED)) opaque = Intersection(*opaque, *rectangle);

    // Underline and strike-out: rectangles for the driver along a horizontal baseline, else
    // (rotated text, or text in a path) figures of their four corners along the baseline.
    std::vector<RECTL> extra;
    Figures lines;
    const LOGFONTW& logical = font->Font();
    auto bar = [&](FWORD position, FWORD thickness) {
      double height = std::max(1.0, thickness * pixelsPerUnit);
      if (horizontal && !inPath) {
        LONG left = RoundToPixel(std::min(layout.startX, layout.endX));
        LONG right = RoundToPixel(std::max(layout.startX, layout.endX));
        // Positions count up from the baseline; device y counts down.
        LONG top = RoundToPixel(layout.startY - position * pixelsPerUnit - height / 2);
        extra.push_back(RECTL{left, top, right, top + std::max<LONG>(1, RoundToPixel(height))});
        return;
      }
      auto corner = [&](double x, double y, double up) {
        return POINTFIX{RoundToPixel((x + up * request.upX) * 16),
                        RoundToPixel((y + up * request.upY) * 16)};
      };
      double above = position * pixelsPerUnit + height / 2, below = above - height;
      lines.MoveTo(corner(layout.startX, layout.startY, above));
      lines.LineTo(corner(layout.endX, layout.endY, above));
      lines.LineTo(corner(layout.endX, layout.endY, below));
      lines.LineTo(corner(layout.startX, layout.startY, below));
      lines.Close();
    };
    if (logical.lfUnderline) bar(metrics.fwdUnderscorePosition, metrics.fwdUnderscoreSize);
    if (logical.lfStrikeOut) bar(metrics.fwdStrikeoutPosition, metrics.fwdStrikeoutSize);
    if (!extra.empty()) extra.push_back(RECTL{0, 0, 0, 0});

    if (inPath) {
      // Each glyph's outline at its origin, then the lines.
      Figures outlines;
      std::vector<POINTFIX> points;
      std::vector<BYTE> types;
      for (UINT at = 0; at < c; ++at) {
        if (!engine::GlyphPath(font->Object(), spacing.glyphs[at], &points, &types)) return FALSE;
        Figures glyph;
        for (size_t point = 0; point < points.size(); ++point) {
          glyph.points.push_back(POINTFIX{points[point].x + (layout.origins[at].x << 4),
                                          points[point].y + (layout.origins[at].y << 4)});
          glyph.types.push_back(types[point]);
        }
        outlines.Append(glyph);
      }
      outlines.Append(lines);
      state.path.figures.Append(outlines);
      UpdateCurrentPosition(state, toDevice, originX, originY, layout);
      return TRUE;
    }

    // What may be drawn: the surface, within the ETO_CLIPPED rectangle.
    SIZEL surface = dc.SurfaceSize();
    RECTL bounds{0, 0, surface.cx, surface.cy};
    if (options & ETO_CLIPPED) bounds = Intersection(bounds, *rectangle);
    // Glyphs reach past their cells, so the clip is always a real one, never a trivial box.
    Region visible = EffectiveClip(dc).Combined(Region(bounds), RGN_AND);
    if (!visible.Empty()) {
      engine::ClipObject clip(visible.Box(), visible.Rectangles());
      RealizedBrush fore(state.textColor, target);
      RealizedBrush background(state.backgroundColor, target);
      RECTL opaqueBox = opaque.value_or(RECTL{});
      POINTL brushOrigin{state.brushOrigin.x, state.brushOrigin.y};
      MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
      if (!DrawTextOut(target.surface, string.Get(), font->Object(), clip.Get(),
                       extra.empty() ? nullptr : extra.data(), opaque ? &opaqueBox : nullptr,
                       fore.Get(), background.Get(), &brushOrigin, mix))
        return FALSE;
    }
    // The lines of rotated text, in the text colour over the glyphs.
    if (!lines.points.empty() &&
        !FillFiguresWithColor(dc, lines, state.textColor, R2_COPYPEN | (R2_COPYPEN << 8),
                              (options & ETO_CLIPPED) ? &bounds : nullptr))
      return FALSE;
    UpdateCurrentPosition(state, toDevice, originX, originY, layout);
    return TRUE;
  });
}

extern "C" BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  if (c < 0) return Refuse();
  return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

namespace platform::gdi {
namespace {

// The code page each character set's ANSI strings are in.
struct CharSetCodePage {
  BYTE charSet;
  UINT codePage;
};
constexpr CharSetCodePage kCharSetCodePages[] = {
    {ANSI_CHARSET, 1252},    {DEFAULT_CHARSET, CP_ACP}, {SYMBOL_CHARSET, CP_ACP},
    {MAC_CHARSET, CP_MACCP}, {SHIFTJIS_CHARSET, 932},   {HANGUL_CHARSET, 949},
    {JOHAB_CHARSET, 1361},   {GB2312_CHARSET, 936},     {CHINESEBIG5_CHARSET, 950},
    {GREEK_CHARSET, 1253},   {TURKISH_CHARSET, 1254},   {VIETNAMESE_CHARSET, 1258},
    {HEBREW_CHARSET, 1255},  {ARABIC_CHARSET, 1256},    {BALTIC_CHARSET, 1257},
    {RUSSIAN_CHARSET, 1251}, {THAI_CHARSET, 874},       {EASTEUROPE_CHARSET, 1250},
    {OEM_CHARSET, CP_OEMCP},
};

// The code page of the DC's font: the symbol code page for a symbol face, else the one of the
// logical font's character set; the ANSI code page for a character set without one, or when
// no face can be realised.
UINT CodePageOfFont(HDC hdc) {
  return WithDC(hdc, UINT(CP_ACP), [&](DeviceContext& dc) -> UINT {
    std::shared_ptr<RealizedFont> font = RealizeFont(dc);
    if (!font) return CP_ACP;
    if (font->Metrics().jWinCharSet == SYMBOL_CHARSET) return CP_SYMBOL;
    for (const CharSetCodePage& entry : kCharSetCodePages)
      if (entry.charSet == font->Font().lfCharSet) return entry.codePage;
    return CP_ACP;
  });
}

INT SaturatedSum(INT a, INT b) {
  long long sum = static_cast<long long>(a) + b;
  return static_cast<INT>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace
}  // namespace platform::gdi

// The bytes are characters of the code page of the DC's font. lpDx has an entry (ETO_PDY: a
// pair) for each byte: a double-byte character advances by the sum of its bytes' entries.
// Glyph indices (ETO_GLYPH_INDEX) are 16-bit values whatever the call.
extern "C" BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                   LPCSTR lpString, UINT c, const INT* lpDx) {
  if (c > 0 && !lpString) return Refuse();
  if (options & ETO_GLYPH_INDEX) {
    std::u16string glyphs(c, u'\0');
    if (c) std::memcpy(glyphs.data(), lpString, c * sizeof(WCHAR));
    return ExtTextOutW(hdc, x, y, options, lprect, glyphs.data(), c, lpDx);
  }
  UINT codePage = CodePageOfFont(hdc);
  bool pairs = (options & ETO_PDY) != 0;
  size_t step = pairs ? 2 : 1;
  std::u16string text;
  std::vector<INT> dx;
  for (UINT at = 0; at < c;) {
    UINT length = at + 1 < c && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(lpString[at])) ? 2 : 1;
    WCHAR units[2];
    int made = MultiByteToWideChar(codePage, 0, lpString + at, static_cast<int>(length), units, 2);
    if (made <= 0) {
      units[0] = u'?';
      made = 1;
    }
    text.append(units, static_cast<size_t>(made));
    if (lpDx) {
      INT advance[2] = {0, 0};
      for (UINT byte = at; byte < at + length; ++byte)
        for (size_t part = 0; part < step; ++part)
          advance[part] = SaturatedSum(advance[part], lpDx[byte * step + part]);
      // A character of two units advances after its last.
      for (int unit = 0; unit < made; ++unit)
        for (size_t part = 0; part < step; ++part)
          dx.push_back(unit + 1 == made ? advance[part] : 0);
    }
    at += length;
  }
  return ExtTextOutW(hdc, x, y, options, lprect, text.data(), static_cast<UINT>(text.size()),
                     lpDx ? dx.data() : nullptr);
}
