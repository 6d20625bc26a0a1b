// The HP-GL/2 building blocks of the vector output: PE numbers, pen moves, line attributes, merge
// control, input window and pixel placement. Each remembers what the printer was last told.
#include <cmath>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"

namespace {

// Feature flags of the model.
constexpr ULONG_PTR kFeatureNoMergeControl = 0x1000;
constexpr ULONG_PTR kFeatureNoPixelPlacement = 0x2000;

// The line type of a solid line and the two user line types that styled lines alternate between.
constexpr USHORT kLineSolid = 0;
constexpr USHORT kUserLineA = 7;
constexpr USHORT kUserLineB = 8;
// "UL" defines at most this many gaps.
constexpr ULONG kMostDashEntries = 20;

// Pen widths are in 1/10,000 mm; 0.351 mm is the printer's own width for 8 pixels at 600 dpi.
constexpr ULONG kMicrometreTenthsPerInch = 254000;
constexpr ULONG kStandardPenWidth = 3510;

// The logical operation of each ROP2 (1-16) as a pattern operation, and as a text operation.
constexpr BYTE kPatternMix[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                  0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
constexpr BYTE kTextMix[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xB8, 0xDD, 0xEE, 0xFF};

bool InHpgl(const PclPdev* device) { return device->pdev.languageMode == LANG_HPGL2; }

// The table entry of a ROP2 byte; the values repeat every 16, as the engine's do.
BYTE MixEntry(const BYTE (&table)[16], ULONG rop2) { return table[(rop2 - 1) & 0xF]; }

// The number in the 8-bit PE form: six bits a byte, the last byte marked by its range.
ULONG EncodePENumber(LONG value, BYTE* out) {
  ULONGLONG u = value >= 0 ? 2ULL * ULONGLONG(value) : 2ULL * ULONGLONG(-LONGLONG(value)) + 1;
  ULONG count = 0;
  for (; u >= 64; u /= 64) out[count++] = BYTE(u % 64 + 63);
  out[count++] = BYTE(u + 191);
  return count;
}

// A floating value of a line's attributes as an integer, truncated as the engine converts it;
// values beyond 32 bits stop at the nearest end, and a value that is no number is 0.
LONG WholeOf(FLOATL value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return 2147483647;
  if (value <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<LONG>(value);
}

bool IsUnknown(const POINTL& point) { return point.x == -1 && point.y == -1; }

// The pen width h in pixels of the line.
ULONG PixelWidth(const LINEATTRS* attributes, XFORMOBJ* transform) {
  if (!(attributes->fl & LA_GEOMETRIC))
    return attributes->elWidth.l < 0 ? 0 : static_cast<ULONG>(attributes->elWidth.l);
  LONG width = WholeOf(attributes->elWidth.e);
  if (!transform) return width < 0 ? 0U - static_cast<ULONG>(width) : static_cast<ULONG>(width);
  POINTL vector[2] = {{0, 0}, {0, width}};
  POINTL mapped[2] = {};
  XFORMOBJ_bApplyXform(transform, XF_LTOL, 2, vector, mapped);
  double dx = double(mapped[1].x) - mapped[0].x;
  double dy = double(mapped[1].y) - mapped[0].y;
  double length = std::ceil(std::sqrt(dx * dx + dy * dy));
  return length >= 4294967295.0 ? 0xFFFFFFFFU : static_cast<ULONG>(length);
}

ULONG RoundedWidth(ULONG h, LONG mode) {
  switch (mode) {
    case 1:
      return h == 2 ? 1 : h;
    case 2:
      return h == 2 ? 3 : h;
    case 3:
      return h >= 2 ? h + 1 : h;
    default:
      return h;
  }
}

void SetLineEndsAndJoins(PclPdev* device, const LINEATTRS* attributes) {
  USHORT end = attributes->iEndCap == ENDCAP_ROUND    ? 4
               : attributes->iEndCap == ENDCAP_SQUARE ? 2
                                                      : 1;
  USHORT join = attributes->iJoin == JOIN_ROUND ? 4 : attributes->iJoin == JOIN_BEVEL ? 5 : 1;
  PclHpglState& hpgl = device->hpgl;
  if (end == hpgl.lineEnd && join == hpgl.lineJoin) return;
  hpgl.lineEnd = end;
  hpgl.lineJoin = join;
  pdlWriteFormat(device, LANG_HPGL2, "LA1,%d,2,%d", end, join);
}

void SetMiterLimit(PclPdev* device, FLOATL limit) {
  PclHpglState& hpgl = device->hpgl;
  if (limit == hpgl.miterLimit) return;
  hpgl.miterLimit = limit;
  LONG l = WholeOf(limit * 1000.0f);
  pdlWriteFormat(device, LANG_HPGL2, "LA3,%d.%d%d", l / 1000, (l % 1000) / 100, (l % 100) / 10);
}

void SetPenWidth(PclPdev* device, ULONGLONG width) {
  // Rounded up to 1/1000 mm; no pen is wider than the 32 bits of the cache.
  ULONGLONG up = (width + 9) / 10 * 10;
  LONG rounded = up > 2147483640ULL ? 2147483640 : LONG(up);
  PclHpglState& hpgl = device->hpgl;
  if (rounded == hpgl.penWidth) return;
  hpgl.penWidth = rounded;
  pdlWriteFormat(device, LANG_HPGL2, "PW%d.%d%d%d", rounded / 10000, (rounded % 10000) / 1000,
                 (rounded % 1000) / 100, (rounded % 100) / 10);
}

// Defines the line's dash pattern as the user line type not in use and returns that type with the
// pattern's length in the style's units (pixels for a cosmetic line, world units for a geometric
// one); a line without style is solid.
USHORT DefineDashPattern(PclPdev* device, const LINEATTRS* attributes, ULONGLONG* length) {
  *length = 0;
  // Without entries there is no pattern to divide into shares.
  if (!attributes->pstyle || attributes->cstyle == 0) return kLineSolid;
  bool geometric = attributes->fl & LA_GEOMETRIC;
  ULONG count = attributes->cstyle < kMostDashEntries ? attributes->cstyle : kMostDashEntries;
  ULONGLONG entries[kMostDashEntries];
  ULONGLONG sum = 0;
  for (ULONG i = 0; i < count; ++i) {
    LONG e = geometric ? WholeOf(attributes->pstyle[i].e) : attributes->pstyle[i].l;
    entries[i] = e <= 2 ? 2 : ULONGLONG(e);
    sum += entries[i];
  }
  USHORT type = device->hpgl.lineType == kUserLineB ? kUserLineA : kUserLineB;
  pdlWriteFormat(device, LANG_HPGL2, "UL%d", type);
  for (ULONG i = 0; i < count; ++i)
    pdlWriteFormat(device, LANG_HPGL2, ",%d", LONG((entries[i] * 100 + sum / 2) / sum));
  *length = sum;
  return type;
}

// A geometric line's style is in world units, as its width is: the pattern's length in pixels is
// its length mapped through the transform. Geometric lines are stroked only under transforms that
// scale every direction alike, so one probe along an axis gives the scale; without a transform,
// or under one that cannot map the probe, world units are taken for pixels.
ULONGLONG PatternPixels(XFORMOBJ* transform, ULONGLONG length) {
  if (!transform) return length;
  constexpr LONG kProbe = 10000;
  POINTL probe[2] = {{0, 0}, {0, kProbe}};
  POINTL mapped[2] = {};
  if (!XFORMOBJ_bApplyXform(transform, XF_LTOL, 2, probe, mapped)) return length;
  double dx = double(mapped[1].x) - mapped[0].x;
  double dy = double(mapped[1].y) - mapped[0].y;
  // At most twenty 32-bit entries, scaled by less than 2^19: well within 64 bits.
  return static_cast<ULONGLONG>(std::round(double(length) * std::sqrt(dx * dx + dy * dy) / kProbe));
}

void SetLineType(PclPdev* device, USHORT type, ULONGLONG length, bool geometric,
                 XFORMOBJ* transform) {
  PclHpglState& hpgl = device->hpgl;
  if (type == hpgl.lineType) return;
  hpgl.lineType = type;
  if (type == kLineSolid) {
    pdlWriteString(device, LANG_HPGL2, "LT");
    return;
  }
  ULONGLONG resolution = ULONGLONG(device->resolutionX > 0 ? device->resolutionX : 1);
  // Tenths of a millimetre.
  ULONGLONG tenths = geometric ? PatternPixels(transform, length) * 254 / resolution : length * 10;
  pdlWriteFormat(device, LANG_HPGL2, "LT%d,%d.%d,1", type, LONG(tenths / 10), LONG(tenths % 10));
}

}  // namespace

void pdlEncodePE(PclPdev* device, const POINTL* pair) {
  BYTE bytes[12];
  ULONG count = EncodePENumber(pair->x, bytes);
  count += EncodePENumber(pair->y, bytes + count);
  pdlWriteBytes(device, LANG_HPGL2, bytes, count);
}

void pdlMovePen(PclPdev* device, ULONG kind, const POINTL* point) {
  POINTL& pen = device->hpgl.penPosition;
  if (kind == kMoveAbsolute) {
    if (pen.x == point->x && pen.y == point->y) return;
    pdlWriteString(device, LANG_HPGL2, "PE=<");
    pdlEncodePE(device, point);
    pdlWriteString(device, LANG_HPGL2, ";");
    pen = *point;
  } else if (kind == kMoveRelative) {
    if (point->x == 0 && point->y == 0) return;
    pdlWriteString(device, LANG_HPGL2, "PE<");
    pdlEncodePE(device, point);
    pdlWriteString(device, LANG_HPGL2, ";");
    // A move from an unknown position leaves the position unknown.
    if (!IsUnknown(pen)) pen = {pen.x + point->x, pen.y + point->y};
  }
}

void pdlSetLineAttributes(PclPdev* device, XFORMOBJ* transform, const LINEATTRS* attributes) {
  if (!attributes) return;
  bool geometric = attributes->fl & LA_GEOMETRIC;
  ULONG h = RoundedWidth(PixelWidth(attributes, transform), device->hpgl.lineWidthRounding);
  ULONGLONG resolution = ULONGLONG(device->resolutionX > 0 ? device->resolutionX : 1);
  ULONGLONG width = geometric && h == resolution * kStandardPenWidth / kMicrometreTenthsPerInch
                        ? kStandardPenWidth
                        : (h * ULONGLONG(kMicrometreTenthsPerInch) + resolution - 1) / resolution;
  if (geometric) {
    SetLineEndsAndJoins(device, attributes);
    if (attributes->iJoin == JOIN_MITER) SetMiterLimit(device, attributes->eMiterLimit);
  }
  SetPenWidth(device, width);
  ULONGLONG length = 0;
  USHORT type = DefineDashPattern(device, attributes, &length);
  SetLineType(device, type, length, geometric, transform);
}

void pdlSetMergeControl(PclPdev* device, BYTE code) {
  PclHpglState& hpgl = device->hpgl;
  if ((device->featureFlags & kFeatureNoMergeControl) || hpgl.mergeControlDone) return;
  if (!hpgl.mergeCodeValid || hpgl.mergeCode != code) {
    hpgl.mergeCode = code;
    hpgl.mergeCodeValid = TRUE;
    if (InHpgl(device)) {
      if (code == kDefaultMergeCode)
        pdlWriteString(device, LANG_HPGL2, "MC0");
      else
        pdlWriteFormat(device, LANG_HPGL2, "MC1,%d", code);
    } else {
      pdlWriteFormat(device, LANG_PCL, "\x1b*l%dO",
                     code == kDefaultMergeCode ? kMergeSourceOrPattern : code);
    }
    // A new logical operation makes the printer's pen width unknown.
    hpgl.penWidth = kUnknownPenWidth;
  }
  hpgl.mergeControlDone = TRUE;
}

void pdlSetMix(PclPdev* device, MIX mix) {
  BYTE code = MixEntry(kPatternMix, mix & 0xFF) & MixEntry(kPatternMix, (mix >> 8) & 0xFF);
  pdlSetMergeControl(device, code);
}

void pdlSetTextMix(PclPdev* device, MIX mix) {
  if (device->featureFlags & kFeatureNoMergeControl) return;
  BYTE code = (MixEntry(kTextMix, (mix >> 8) & 0xFF) & 0xF0) |
              (MixEntry(kTextMix, mix & 0xFF) & 0x0F);
  pdlSetMergeControl(device, code);
}

void pdlSetInputWindow(PclPdev* device, const RECTL* rectangle) {
  RECTL& window = device->hpgl.inputWindow;
  if (!rectangle) {
    if (window.left == 0 && window.top == 0 && window.right == 0 && window.bottom == 0) return;
    window = {0, 0, 0, 0};
    pdlWriteString(device, LANG_HPGL2, "IW");
    return;
  }
  RECTL wanted = {
      rectangle->left < rectangle->right ? rectangle->left : rectangle->right,
      rectangle->top < rectangle->bottom ? rectangle->top : rectangle->bottom,
      rectangle->left < rectangle->right ? rectangle->right : rectangle->left,
      rectangle->top < rectangle->bottom ? rectangle->bottom : rectangle->top,
  };
  // On the grid intersections the window's last column and first row need one more unit.
  if (device->hpgl.pixelPlacement == 0) {
    ++wanted.right;
    --wanted.top;
  }
  if (wanted.left == window.left && wanted.top == window.top && wanted.right == window.right &&
      wanted.bottom == window.bottom)
    return;
  window = wanted;
  pdlWriteFormat(device, LANG_HPGL2, "IW%d,%d,%d,%d", wanted.left, wanted.top, wanted.right,
                 wanted.bottom);
}

void pdlSetPixelPlacement(PclPdev* device, ULONG value) {
  PclHpglState& hpgl = device->hpgl;
  if ((device->featureFlags & kFeatureNoPixelPlacement) || LONG(value) == hpgl.pixelPlacement)
    return;
  if (InHpgl(device))
    pdlWriteFormat(device, LANG_HPGL2, "PP%d", value ? 1 : 0);
  else
    pdlWriteFormat(device, LANG_PCL, "\x1b*l%dR", value ? 1 : 0);
  hpgl.pixelPlacement = LONG(value);
}
