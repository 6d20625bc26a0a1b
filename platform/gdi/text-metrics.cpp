// The selected font's metrics: GetTextMetricsW, GetOutlineTextMetricsW, GetTextFaceW, the
// widths of characters and strings, glyph outlines and bitmaps, the font's language features and
// the placement of a string's glyphs.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gdi/draw-private.h"
#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

BOOL Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Runs `call` with the DC's realised font; `failed` when the DC or its font is missing.
template <class Result, class Call>
Result WithFont(HDC hdc, Result failed, Call call) {
  return WithDC(hdc, failed, [&](DeviceContext& dc) -> Result {
    std::shared_ptr<RealizedFont> font = RealizeFont(dc);
    if (!font) return failed;
    return call(dc, static_cast<const RealizedFont&>(*font));
  });
}

// Font units to logical units up the ascent and along the baseline.
struct UnitScale {
  double up = 1, across = 1;
};
UnitScale UnitScaleOf(const RealizedFont& font) {
  const FontScale& scale = font.Scale();
  FaceSize size = SizeOfFace(font.Metrics());
  return UnitScale{std::hypot(scale.m21, scale.m22) / size.unitsPerEm / scale.logicalY,
                   std::hypot(scale.m11, scale.m12) / size.unitsPerEm / scale.logicalX};
}

FIXED ToFixed(double value) {
  LONG whole = static_cast<LONG>(std::floor(value * 65536.0 + 0.5));
  FIXED fixed;
  fixed.fract = static_cast<WORD>(whole & 0xFFFF);
  fixed.value = static_cast<short>(whole >> 16);
  return fixed;
}

double FromFixed(FIXED fixed) { return fixed.value + fixed.fract / 65536.0; }

// A glyph's outline as GGO_NATIVE gives it: per contour a TTPOLYGONHEADER with its first
// on-curve point, then TT_PRIM_LINE records of on-curve points and TT_PRIM_QSPLINE records of
// control points each ending on the curve (between two control points the curve passes their
// midpoint), the last record ending at the start; device units from the glyph's origin, y up,
// through `matrix`. Cubic control points give TT_PRIM_CSPLINE records. As GGO_BEZIER gives it
// (`cubic`), every curve is a TT_PRIM_CSPLINE record of cubic Beziers, three points each, the
// quadratic ones raised to cubic.
std::vector<BYTE> NativeOutline(const engine::GlyphContours& contours, const MAT2& matrix,
                                bool cubic) {
  struct Point {
    double x, y;
    BYTE tag;
  };
  auto fixed = [&](const Point& point) {
    double x = point.x / 16.0, y = -point.y / 16.0;
    POINTFX result;
    result.x = ToFixed(x * FromFixed(matrix.eM11) + y * FromFixed(matrix.eM21));
    result.y = ToFixed(x * FromFixed(matrix.eM12) + y * FromFixed(matrix.eM22));
    return result;
  };
  std::vector<BYTE> out;
  auto append = [&](const void* data, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    out.insert(out.end(), bytes, bytes + size);
  };
  size_t first = 0;
  for (USHORT last : contours.contourEnds) {
    if (last >= contours.points.size() || last < first) break;
    std::vector<Point> points;
    for (size_t at = first; at <= last; ++at)
      points.push_back(Point{double(contours.points[at].x), double(contours.points[at].y),
                             BYTE(contours.tags[at] & 3)});
    first = size_t(last) + 1;
    if (points.empty()) continue;
    // Start on the curve: at an on-curve point, else between the last and first controls.
    size_t start = 0;
    while (start < points.size() && points[start].tag != 1) ++start;
    std::vector<Point> ring;
    if (start == points.size()) {
      Point middle{(points.back().x + points[0].x) / 2, (points.back().y + points[0].y) / 2, 1};
      ring.push_back(middle);
      ring.insert(ring.end(), points.begin(), points.end());
    } else {
      ring.insert(ring.end(), points.begin() + long(start), points.end());
      ring.insert(ring.end(), points.begin(), points.begin() + long(start));
    }
    ring.push_back(ring[0]);  // back to the start
    size_t header = out.size();
    TTPOLYGONHEADER polygon{0, TT_POLYGON_TYPE, fixed(ring[0])};
    append(&polygon, sizeof polygon);
    size_t at = 1;
    while (at < ring.size()) {
      WORD kind;
      std::vector<POINTFX> run;
      if (ring[at].tag == 1) {
        kind = TT_PRIM_LINE;
        while (at < ring.size() && ring[at].tag == 1) run.push_back(fixed(ring[at++]));
      } else if (cubic && ring[at].tag == 0) {
        // Each control point with the on-curve point after it (the midpoint to the next
        // control, or the run's end) is a quadratic arc from the point before.
        kind = TT_PRIM_CSPLINE;
        Point from = ring[at - 1];
        while (at < ring.size() && ring[at].tag == 0) {
          Point control = ring[at++];
          // The ring ends on the curve, so a control point always has a point after it.
          bool last = ring[at].tag != 0;
          Point to = last ? ring[at++]
                          : Point{(control.x + ring[at].x) / 2, (control.y + ring[at].y) / 2, 1};
          run.push_back(fixed(
              {from.x + (control.x - from.x) * 2 / 3, from.y + (control.y - from.y) * 2 / 3, 0}));
          run.push_back(
              fixed({to.x + (control.x - to.x) * 2 / 3, to.y + (control.y - to.y) * 2 / 3, 0}));
          run.push_back(fixed(to));
          from = to;
          if (last) break;
        }
      } else {
        kind = ring[at].tag == 2 ? TT_PRIM_CSPLINE : TT_PRIM_QSPLINE;
        while (at < ring.size() && ring[at].tag != 1) run.push_back(fixed(ring[at++]));
        if (at < ring.size()) run.push_back(fixed(ring[at++]));
      }
      WORD record[2] = {kind, static_cast<WORD>(run.size())};
      append(record, sizeof record);
      append(run.data(), run.size() * sizeof(POINTFX));
    }
    DWORD size = static_cast<DWORD>(out.size() - header);
    memcpy(out.data() + header, &size, sizeof size);
  }
  return out;
}

// A glyph as GGO_BITMAP gives it: its outline through `matrix` (about the glyph's origin, y up)
// filled by the winding rule, in rows of DWORD-aligned bytes from the top, the most significant
// bit the leftmost pixel; the black box and its origin become the filled pixels'. A glyph that
// fills nothing keeps a black box of one pixel and has no bits.
bool GlyphBitmap(FONTOBJ* font, HGLYPH glyph, const MAT2& matrix, GLYPHMETRICS* metrics,
                 std::vector<BYTE>* bits) {
  std::vector<POINTFIX> points;
  std::vector<BYTE> types;
  if (!engine::GlyphPath(font, glyph, &points, &types)) return false;
  double m11 = FromFixed(matrix.eM11), m12 = FromFixed(matrix.eM12);
  double m21 = FromFixed(matrix.eM21), m22 = FromFixed(matrix.eM22);
  Figures figures;
  figures.types = types;
  for (const POINTFIX& point : points) {
    double x = point.x / 16.0, y = -point.y / 16.0;
    figures.points.push_back(POINTFIX{static_cast<FIX>(std::lround((x * m11 + y * m21) * 16)),
                                      static_cast<FIX>(std::lround(-(x * m12 + y * m22) * 16))});
  }
  std::optional<Region> region = RegionOfFigures(figures, FP_WINDINGMODE);
  if (!region) return false;
  bits->clear();
  if (region->Empty()) {
    metrics->gmBlackBoxX = metrics->gmBlackBoxY = 1;
    return true;
  }
  RECTL box = region->Box();
  LONG width = box.right - box.left, height = box.bottom - box.top;
  size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  bits->assign(stride * static_cast<size_t>(height), 0);
  for (const RECTL& run : region->Rectangles())
    for (LONG y = run.top; y < run.bottom; ++y)
      for (LONG x = run.left; x < run.right; ++x) {
        size_t column = static_cast<size_t>(x - box.left);
        (*bits)[static_cast<size_t>(y - box.top) * stride + column / 8] |=
            static_cast<BYTE>(0x80 >> (column % 8));
      }
  metrics->gmBlackBoxX = static_cast<UINT>(width);
  metrics->gmBlackBoxY = static_cast<UINT>(height);
  metrics->gmptGlyphOrigin = POINT{box.left, -box.top};
  return true;
}

bool IsIdentity(const MAT2& matrix) {
  auto is = [](const FIXED& value, short whole) {
    return value.value == whole && value.fract == 0;
  };
  return is(matrix.eM11, 1) && is(matrix.eM12, 0) && is(matrix.eM21, 0) && is(matrix.eM22, 1);
}

// A glyph as the engine draws it (a display's grid-fitted image), as GGO_BITMAP gives it through
// the identity: the image's set pixels in DWORD-aligned rows from the top, the black box and its
// origin theirs; a glyph with no pixel set keeps a black box of one pixel and has no bits.
bool DrawnGlyphBitmap(FONTOBJ* font, HGLYPH glyph, GLYPHMETRICS* metrics, std::vector<BYTE>* bits) {
  GLYPHDATA* data = nullptr;
  if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &glyph, reinterpret_cast<void**>(&data)) != 1 ||
      !data || !data->gdf.pgb)
    return false;
  const GLYPHBITS& image = *data->gdf.pgb;
  LONG width = image.sizlBitmap.cx, height = image.sizlBitmap.cy;
  size_t rowBytes = (static_cast<size_t>(std::max<LONG>(width, 0)) + 7) / 8;
  auto set = [&](LONG x, LONG y) {
    return (image.aj[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] &
            (0x80 >> (x % 8))) != 0;
  };
  RECTL box{width, height, 0, 0};
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      if (set(x, y)) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  bits->clear();
  if (box.right <= box.left) {
    metrics->gmBlackBoxX = metrics->gmBlackBoxY = 1;
    return true;
  }
  LONG boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
  size_t stride = (static_cast<size_t>(boxWidth) + 31) / 32 * 4;
  bits->assign(stride * static_cast<size_t>(boxHeight), 0);
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x)
      if (set(x, y)) {
        size_t column = static_cast<size_t>(x - box.left);
        (*bits)[static_cast<size_t>(y - box.top) * stride + column / 8] |=
            static_cast<BYTE>(0x80 >> (column % 8));
      }
  metrics->gmBlackBoxX = static_cast<UINT>(boxWidth);
  metrics->gmBlackBoxY = static_cast<UINT>(boxHeight);
  metrics->gmptGlyphOrigin = POINT{image.ptlOrigin.x + box.left, -(image.ptlOrigin.y + box.top)};
  return true;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;
namespace engine = platform::engine;

extern "C" BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  if (!lptm) return Refuse();
  return WithFont(hdc, FALSE, [&](DeviceContext& dc, const RealizedFont& font) {
    return TextMetricsOf(dc, font, lptm) ? TRUE : FALSE;
  });
}

// The record, then the family, face, style and full names, each ending with a NUL; the name
// fields hold their offsets. Only outline faces have outline metrics.
extern "C" UINT WINAPI GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm) {
  return WithFont(hdc, UINT(0), [&](DeviceContext& dc, const RealizedFont& font) -> UINT {
    const IFIMETRICS& face = font.Metrics();
    if (!(face.flInfo & (FM_INFO_TECH_TRUETYPE | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    TEXTMETRICW text;
    if (!TextMetricsOf(dc, font, &text)) return 0;
    std::u16string names[4] = {font.Face().FamilyName(), font.Face().FaceName(),
                               font.Face().StyleName(), font.Face().FaceName()};
    size_t size = sizeof(OUTLINETEXTMETRICW);
    for (const std::u16string& name : names) size += (name.size() + 1) * sizeof(WCHAR);
    if (!potm) return static_cast<UINT>(size);

    std::vector<BYTE> record(size, 0);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(record.data());
    UnitScale unit = UnitScaleOf(font);
    auto up = [&](double value) { return static_cast<int>(RoundToPixel(value * unit.up)); };
    auto across = [&](double value) { return static_cast<int>(RoundToPixel(value * unit.across)); };
    metrics->otmSize = static_cast<UINT>(size);
    metrics->otmTextMetrics = text;
    metrics->otmPanoseNumber = face.panose;
    metrics->otmfsSelection = face.fsSelection;
    metrics->otmfsType = face.fsType;
    metrics->otmsCharSlopeRise = face.ptlCaret.y;
    metrics->otmsCharSlopeRun = face.ptlCaret.x;
    metrics->otmItalicAngle = face.lItalicAngle;
    metrics->otmEMSquare = static_cast<UINT>(SizeOfFace(face).unitsPerEm);
    metrics->otmAscent = up(face.fwdTypoAscender);
    metrics->otmDescent = up(face.fwdTypoDescender);
    metrics->otmLineGap = static_cast<UINT>(std::max(0, up(face.fwdTypoLineGap)));
    metrics->otmsCapEmHeight = static_cast<UINT>(std::max(0, up(face.fwdCapHeight)));
    metrics->otmsXHeight = static_cast<UINT>(std::max(0, up(face.fwdXHeight)));
    metrics->otmrcFontBox = RECT{across(face.rclFontBox.left), up(face.rclFontBox.top),
                                 across(face.rclFontBox.right), up(face.rclFontBox.bottom)};
    metrics->otmMacAscent = up(face.fwdMacAscender);
    metrics->otmMacDescent = up(face.fwdMacDescender);
    metrics->otmMacLineGap = static_cast<UINT>(std::max(0, up(face.fwdMacLineGap)));
    metrics->otmusMinimumPPEM = static_cast<UINT>(std::max<int>(0, face.fwdLowestPPEm));
    metrics->otmptSubscriptSize = POINT{across(face.fwdSubscriptXSize), up(face.fwdSubscriptYSize)};
    metrics->otmptSubscriptOffset =
        POINT{across(face.fwdSubscriptXOffset), up(face.fwdSubscriptYOffset)};
    metrics->otmptSuperscriptSize =
        POINT{across(face.fwdSuperscriptXSize), up(face.fwdSuperscriptYSize)};
    metrics->otmptSuperscriptOffset =
        POINT{across(face.fwdSuperscriptXOffset), up(face.fwdSuperscriptYOffset)};
    metrics->otmsStrikeoutSize = static_cast<UINT>(std::max(1, up(face.fwdStrikeoutSize)));
    metrics->otmsStrikeoutPosition = up(face.fwdStrikeoutPosition);
    metrics->otmsUnderscoreSize = std::max(1, up(face.fwdUnderscoreSize));
    metrics->otmsUnderscorePosition = up(face.fwdUnderscorePosition);
    size_t offset = sizeof(OUTLINETEXTMETRICW);
    PSTR* fields[4] = {&metrics->otmpFamilyName, &metrics->otmpFaceName, &metrics->otmpStyleName,
                       &metrics->otmpFullName};
    for (int at = 0; at < 4; ++at) {
      *fields[at] = reinterpret_cast<PSTR>(offset);
      memcpy(record.data() + offset, names[at].c_str(), (names[at].size() + 1) * sizeof(WCHAR));
      offset += (names[at].size() + 1) * sizeof(WCHAR);
    }
    size_t copied = std::min<size_t>(cjCopy, size);
    memcpy(potm, record.data(), copied);
    return static_cast<UINT>(copied ? copied : size);
  });
}

extern "C" BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  if (!psizl || c < 0 || (c > 0 && !lpString)) return Refuse();
  return WithFont(hdc, FALSE, [&](DeviceContext& dc, const RealizedFont& font) {
    TextSpacing spacing = SpacingOf(dc, font, lpString, static_cast<UINT>(c), 0, nullptr);
    double total = 0;
    for (double advance : spacing.advances) total += advance;
    TEXTMETRICW metrics;
    if (!TextMetricsOf(dc, font, &metrics)) return FALSE;
    psizl->cx = RoundToPixel(total / font.Scale().logicalX);
    psizl->cy = metrics.tmHeight;
    return TRUE;
  });
}

// The face's name, cut to fit the buffer; without a buffer, the length it needs with its NUL.
extern "C" int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  if (lpName && c <= 0) return Refuse();
  return WithFont(hdc, 0, [&](DeviceContext&, const RealizedFont& font) {
    std::u16string name = font.Face().FamilyName();
    if (!lpName) return static_cast<int>(name.size() + 1);
    size_t copied = std::min(name.size(), static_cast<size_t>(c - 1));
    memcpy(lpName, name.data(), copied * sizeof(WCHAR));
    lpName[copied] = 0;
    return static_cast<int>(copied + 1);
  });
}

// The glyph index of each character in the selected font; with GGI_MARK_NONEXISTING_GLYPHS a
// character the font lacks gives 0xFFFF, else the font's default glyph.
extern "C" DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl) {
  if (c < 0 || (c > 0 && (!lpstr || !pgi)) || (fl & ~DWORD(GGI_MARK_NONEXISTING_GLYPHS)))
    return Refuse(), GDI_ERROR;
  return WithFont(hdc, DWORD(GDI_ERROR), [&](DeviceContext&, const RealizedFont& font) {
    std::vector<HGLYPH> glyphs(static_cast<size_t>(c));
    std::unique_ptr<bool[]> present(new bool[static_cast<size_t>(c)]);
    engine::GlyphsOfCharacters(font.Object(), lpstr, glyphs.size(), glyphs.data(), present.get());
    for (int at = 0; at < c; ++at)
      pgi[at] = !present[at] && (fl & GGI_MARK_NONEXISTING_GLYPHS) ? WORD(0xFFFF)
                                                                   : WORD(glyphs[at]);
    return static_cast<DWORD>(c);
  });
}

extern "C" BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  if (!lpBuffer || iLast < iFirst || iLast > 0xFFFF) return Refuse();
  return WithFont(hdc, FALSE, [&](DeviceContext&, const RealizedFont& font) {
    std::vector<WCHAR> characters;
    for (UINT c = iFirst; c <= iLast; ++c) characters.push_back(static_cast<WCHAR>(c));
    std::vector<double> advances =
        font.Advances(font.Glyphs(characters.data(), characters.size(), false));
    for (size_t at = 0; at < advances.size(); ++at)
      lpBuffer[at] = RoundToPixel(advances[at] / font.Scale().logicalX);
    return TRUE;
  });
}

extern "C" BOOL WINAPI GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer) {
  return GetCharWidth32W(hdc, iFirst, iLast, lpBuffer);
}

// A: from the origin to the ink, B: the ink, C: from the ink to the advance.
extern "C" BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC) {
  if (!lpABC || wLast < wFirst || wLast > 0xFFFF) return Refuse();
  return WithFont(hdc, FALSE, [&](DeviceContext&, const RealizedFont& font) {
    double perLogical = font.Scale().logicalX;
    for (UINT c = wFirst; c <= wLast; ++c) {
      WCHAR character = static_cast<WCHAR>(c);
      HGLYPH glyph = font.Glyphs(&character, 1, false)[0];
      RECTL ink{};
      double advanceX = 0, advanceY = 0;
      if (!font.GlyphBox(glyph, &ink, &advanceX, &advanceY)) return FALSE;
      double advance = std::hypot(advanceX, advanceY) / perLogical;
      ABC& abc = lpABC[c - wFirst];
      abc.abcA = RoundToPixel(ink.left / perLogical);
      abc.abcB =
          static_cast<UINT>(std::max<LONG>(0, RoundToPixel((ink.right - ink.left) / perLogical)));
      abc.abcC = RoundToPixel(advance) - abc.abcA - static_cast<int>(abc.abcB);
    }
    return TRUE;
  });
}

extern "C" DWORD WINAPI GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm,
                                         DWORD cjBuffer, LPVOID pvBuffer, const MAT2* lpmat2) {
  UINT format = fuFormat & ~UINT(GGO_GLYPH_INDEX | GGO_UNHINTED);
  // The grey bitmaps (GGO_GRAY2_BITMAP ... GGO_GRAY8_BITMAP) are refused: glyphs are given as
  // outlines and one-bit bitmaps (a limit of the platform).
  if (!lpgm || !lpmat2 ||
      (format != GGO_METRICS && format != GGO_NATIVE && format != GGO_BEZIER &&
       format != GGO_BITMAP)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  return WithFont(hdc, DWORD(GDI_ERROR), [&](DeviceContext& dc, const RealizedFont& font) -> DWORD {
    WCHAR character = static_cast<WCHAR>(uChar);
    HGLYPH glyph = font.Glyphs(&character, 1, (fuFormat & GGO_GLYPH_INDEX) != 0)[0];
    RECTL ink{};
    double advanceX = 0, advanceY = 0;
    if (!font.GlyphBox(glyph, &ink, &advanceX, &advanceY)) return GDI_ERROR;
    // The black box is at least a pixel; its origin is its top left, y up.
    lpgm->gmBlackBoxX = static_cast<UINT>(std::max<LONG>(1, ink.right - ink.left));
    lpgm->gmBlackBoxY = static_cast<UINT>(std::max<LONG>(1, ink.bottom - ink.top));
    lpgm->gmptGlyphOrigin = POINT{ink.left, -ink.top};
    lpgm->gmCellIncX = static_cast<short>(RoundToPixel(advanceX));
    lpgm->gmCellIncY = static_cast<short>(RoundToPixel(-advanceY));
    if (format == GGO_METRICS) return 0;
    std::vector<BYTE> data;
    // A display draws its upright text from the engine's grid-fitted images: through the
    // identity GGO_BITMAP gives the image TextOut draws, unless asked for the outline's own.
    bool drawn = format == GGO_BITMAP && !(fuFormat & GGO_UNHINTED) && IsIdentity(*lpmat2) &&
                 dc.Capabilities().ulTechnology == DT_RASDISPLAY;
    if (drawn) {
      if (!DrawnGlyphBitmap(font.Object(), glyph, lpgm, &data)) return GDI_ERROR;
    } else if (format == GGO_BITMAP) {
      if (!GlyphBitmap(font.Object(), glyph, *lpmat2, lpgm, &data)) return GDI_ERROR;
    } else {
      engine::GlyphContours contours;
      if (!engine::GlyphOutline(font.Object(), glyph, engine::OutlineSpace::Device, &contours))
        return GDI_ERROR;
      data = NativeOutline(contours, *lpmat2, format == GGO_BEZIER);
    }
    if (!pvBuffer || cjBuffer == 0) return static_cast<DWORD>(data.size());
    if (cjBuffer < data.size()) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return GDI_ERROR;
    }
    memcpy(pvBuffer, data.data(), data.size());
    return static_cast<DWORD>(data.size());
  });
}

namespace {

// The character sets of scripts whose glyphs are shaped from their characters.
bool IsComplexScriptCharSet(BYTE charSet) {
  return charSet == HEBREW_CHARSET || charSet == ARABIC_CHARSET || charSet == THAI_CHARSET;
}

}  // namespace

// The font's language features: glyph shaping for a complex script's character set, else none
// (a simple font).
extern "C" DWORD WINAPI GetFontLanguageInfo(HDC hdc) {
  return WithFont(hdc, DWORD(GCP_ERROR), [&](DeviceContext&, const RealizedFont& font) -> DWORD {
    return IsComplexScriptCharSet(font.Font().lfCharSet) ? DWORD(GCP_GLYPHSHAPE) : 0;
  });
}

// The glyphs of a string in the selected font and their advances, in the string's order (no
// reordering, no shaping beyond the font's character map); the string's width in the low word
// and its height in the high word of the result, 0 on failure.
extern "C" DWORD WINAPI GetCharacterPlacementW(HDC hdc, LPCWSTR lpString, int nCount,
                                               int nMexExtent, LPGCP_RESULTSW lpResults,
                                               DWORD dwFlags) {
  if (nCount < 0 || (nCount > 0 && !lpString) ||
      (lpResults && lpResults->lStructSize < sizeof(GCP_RESULTSW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return WithFont(hdc, DWORD(0), [&](DeviceContext& dc, const RealizedFont& font) -> DWORD {
    UINT count = static_cast<UINT>(nCount);
    if (lpResults && lpResults->lpGlyphs) count = std::min(count, lpResults->nGlyphs);
    TextSpacing spacing = SpacingOf(dc, font, lpString, count, 0, nullptr);
    TEXTMETRICW metrics;
    if (!TextMetricsOf(dc, font, &metrics)) return 0;
    double total = 0;
    std::vector<int> widths(count);
    for (UINT at = 0; at < count; ++at) {
      widths[at] = RoundToPixel(spacing.advances[at] / font.Scale().logicalX);
      total += spacing.advances[at];
    }
    if (lpResults) {
      int caret = 0;
      for (UINT at = 0; at < count; ++at) {
        if (lpResults->lpOutString) lpResults->lpOutString[at] = lpString[at];
        if (lpResults->lpOrder) lpResults->lpOrder[at] = at;
        if (lpResults->lpDx) lpResults->lpDx[at] = widths[at];
        if (lpResults->lpCaretPos) lpResults->lpCaretPos[at] = caret;
        if (lpResults->lpGlyphs) lpResults->lpGlyphs[at] = static_cast<WCHAR>(spacing.glyphs[at]);
        caret += widths[at];
      }
      lpResults->nGlyphs = count;
      lpResults->nMaxFit = static_cast<int>(count);
    }
    LONG width = RoundToPixel(total / font.Scale().logicalX);
    return MAKELONG(static_cast<WORD>(width), static_cast<WORD>(metrics.tmHeight));
  });
}
