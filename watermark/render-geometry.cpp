// The watermark renderer's arithmetic: sines and cosines of angles in tenths of a degree from a
// table of whole degrees, an integer square root, the dither pattern of a grey level, the corners
// of the rotated text box, the page's rotation and the drawing bracket sent to the driver.
#include <windows.h>

#include <cstdlib>

#include "shared/private-escapes.h"
#include "watermark/render-private.h"

namespace {

// sin(k degrees) x 10000, rounded, for k = 0..90.
constexpr SHORT kSineTable[91] = {
    0,    175,  349,  523,  698,  872,  1045, 1219, 1392, 1564, 1736, 1908, 2079, 2250, 2419, 2588,
    2756, 2924, 3090, 3256, 3420, 3584, 3746, 3907, 4067, 4226, 4384, 4540, 4695, 4848, 5000, 5150,
    5299, 5446, 5592, 5736, 5878, 6018, 6157, 6293, 6428, 6561, 6691, 6820, 6947, 7071, 7193, 7314,
    7431, 7547, 7660, 7771, 7880, 7986, 8090, 8192, 8290, 8387, 8480, 8572, 8660, 8746, 8829, 8910,
    8988, 9063, 9135, 9205, 9272, 9336, 9397, 9455, 9511, 9563, 9613, 9659, 9703, 9744, 9781, 9816,
    9848, 9877, 9903, 9925, 9945, 9962, 9976, 9986, 9994, 9998, 10000};

// The cells of the 8 x 8 pattern, (row << 4) | column, in the order they turn white as the grey
// gets lighter.
constexpr BYTE kDitherOrder[64] = {0x33, 0x77, 0x32, 0x76, 0x42, 0x06, 0x43, 0x07, 0x41, 0x05, 0x53,
                                   0x17, 0x34, 0x70, 0x22, 0x66, 0x52, 0x16, 0x44, 0x00, 0x23, 0x67,
                                   0x31, 0x75, 0x54, 0x10, 0x24, 0x60, 0x21, 0x65, 0x51, 0x15, 0x61,
                                   0x25, 0x55, 0x11, 0x14, 0x50, 0x20, 0x64, 0x30, 0x74, 0x62, 0x26,
                                   0x45, 0x01, 0x13, 0x57, 0x40, 0x04, 0x63, 0x27, 0x35, 0x71, 0x12,
                                   0x56, 0x02, 0x46, 0x03, 0x47, 0x72, 0x36, 0x73, 0x37};

constexpr LONG kFullCircle = 3600;
constexpr LONG kHalfCircle = 1800;

// The mixes of the drawing bracket: the pen copied, or masked with what is below (transparent).
constexpr LONG kMixCopy = R2_COPYPEN;
constexpr LONG kMixMask = R2_MASKPEN;

// Each angle of the font brought to -1799..1800.
void ReduceHalfCircle(LOGFONTW* font) {
  // One subtraction is enough because AddPageRotation has already brought the angles below 3600:
  // 2700 becomes -900, and 1800 stays.
  if (font->lfEscapement > kHalfCircle) font->lfEscapement -= kFullCircle;
  if (font->lfOrientation > kHalfCircle) font->lfOrientation -= kFullCircle;
}

bool TurnsByQuarter(SHORT rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

// Folds the angle into the first quadrant, so the table index stays within 0..90; tenths are
// dropped rather than interpolated. For 2105 the third quadrant gives index 305 / 10 = 30 and the
// result -5000.
LONG SineTenths(LONG angle) {
  angle %= kFullCircle;
  // The remainder of a negative angle is negative in C++, so -450 must be lifted to 3150 before
  // the quadrant tests.
  if (angle < 0) angle += kFullCircle;
  if (angle < 900) return kSineTable[angle / 10];
  if (angle < 1800) return kSineTable[(1800 - angle) / 10];
  if (angle < 2700) return -kSineTable[(angle - 1800) / 10];
  return -kSineTable[(3600 - angle) / 10];
}

// Uses cos(a) = sin(a + 90 degrees). Reducing the angle first keeps the addition from overflowing
// for very large angles.
LONG CosineTenths(LONG angle) { return SineTenths(angle % kFullCircle + 900); }

// Builds the root bit by bit from bit 31 down, keeping each bit whose square still fits. A trial
// is below 2^32, so its square fits in 64 bits.
ULONG IntegerSqrt(uint64_t value) {
  uint64_t root = 0;
  for (uint64_t bit = uint64_t{1} << 31; bit; bit >>= 1) {
    uint64_t trial = root | bit;
    if (trial * trial <= value) root = trial;
  }
  // Rounded to the nearest: up when (r + 1)^2 - v < v - r^2.
  if ((root + 1) * (root + 1) - value < value - root * root) ++root;
  return static_cast<ULONG>(root);
}

void FillDitherPattern(int cells, BYTE pattern[16]) {
  for (int at = 0; at < 16; ++at) pattern[at] = 0;
  // Keeps the loop inside the 64-entry order table. A count of zero or less leaves the pattern all
  // black.
  if (cells > 64) cells = 64;
  for (int at = 0; at < cells; ++at) {
    BYTE cell = kDitherOrder[at];
    // Shifting by 3 gives twice the row, since the column is below 8, and so skips each row's
    // unused second byte. The leftmost column is the high bit: cell 0x33 sets 0x10 in byte 6.
    pattern[cell >> 3] |= static_cast<BYTE>(1 << (7 - (cell & 7)));
  }
}

// With y running down, (100, 0) turned by 900 becomes (0, -100), which points up. The casts cut
// fractions toward zero.
POINT RotateVector(LONG x, LONG y, LONG angle) {
  double cosine = CosineTenths(angle) / 10000.0, sine = SineTenths(angle) / 10000.0;
  return POINT{static_cast<LONG>(x * cosine + y * sine), static_cast<LONG>(-x * sine + y * cosine)};
}

void ComputeTextCorners(HDC dc, LONG units, LONG resolution, const WatermarkDrawRecord& record,
                        SIZE area, SIZE text, LONG angleDegrees, POINT corners[4]) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  LONG halfWidth = std::labs(text.cx) / 2;
  // Half the external leading is taken off, so the box is slightly lower than the measured text
  // when the font has any.
  LONG halfHeight = std::labs(text.cy) / 2 - std::labs(metrics.tmExternalLeading) / 2;
  // An offset of 150 at 300 units per inch and 600 dots per inch moves the centre by 300 pixels.
  // The units must not be 0, as MulDiv would then return -1.
  POINT centre = {area.cx / 2 + MulDiv(record.x, resolution, units),
                  area.cy / 2 + MulDiv(record.y, resolution, units)};
  LONG sine = SineTenths(angleDegrees * 10), cosine = CosineTenths(angleDegrees * 10);
  // The signs walk round the box: top left, top right, bottom right, bottom left. Polygon needs
  // this perimeter order, and the text needs its start at corner 0.
  constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int corner = 0; corner < 4; ++corner) {
    // The 64-bit type keeps the products with the scaled sines from overflowing. For half sizes
    // 100 and 20 at 90 degrees, corner 0 lies 20 left of and 100 below the centre, and the text
    // runs upward.
    int64_t vx = kSigns[corner][0] * halfWidth, vy = kSigns[corner][1] * halfHeight;
    corners[corner] = {static_cast<LONG>(centre.x - (vx * cosine + vy * sine) / 10000),
                       static_cast<LONG>(centre.y - (-vx * sine + vy * cosine) / 10000)};
  }
}

void AddPageRotation(const WatermarkPageInfo& page, LOGFONTW* font) {
  // Page rotations are whole degrees and font angles tenths, hence the factor 10. Rotation B
  // counts only when the page information is valid.
  LONG added = 10 * (page.sRotationA + (page.dwValid ? page.sRotationB : 0));
  font->lfEscapement += added;
  font->lfOrientation += added;
  while (font->lfEscapement >= kFullCircle) font->lfEscapement -= kFullCircle;
  while (font->lfOrientation >= kFullCircle) font->lfOrientation -= kFullCircle;
}

// Without page information nothing changes. The two cases exclude each other through dwValid, so
// the rotation is added at most once.
void AdjustForPageRotation(const WatermarkPageInfo* page, WatermarkDrawRecord* record, SIZE* area) {
  if (!page) return;
  if (!page->dwValid && page->sRotationA == 180) {
    AddPageRotation(*page, &record->font);
    ReduceHalfCircle(&record->font);
    // On a page turned by a half circle, an offset from the centre points the opposite way on both
    // axes.
    record->x = -record->x;
    record->y = -record->y;
  }
  if (page->dwValid && page->dwLandscape) {
    AddPageRotation(*page, &record->font);
    ReduceHalfCircle(&record->font);
    // Swapping the sides lets the corners be computed for the unturned page; DrawWatermarkText
    // then turns them with RotatePagePoints.
    if (TurnsByQuarter(page->sRotationB)) *area = SIZE{area->cy, area->cx};
  }
}

void RotatePagePoints(const WatermarkPageInfo* page, POINT* points, int count) {
  if (!page || !page->dwValid) return;
  LONG extent = static_cast<LONG>(page->dwPageExtent);
  for (int at = 0; at < count; ++at) {
    // The copy is needed because each new coordinate comes from the other old one. With an extent
    // of 1000, (100, 200) becomes (200, 900) for 90 and (800, 100) for 270; other rotations leave
    // the point alone.
    POINT point = points[at];
    if (page->sRotationB == 90) points[at] = {point.y, extent - point.x};
    if (page->sRotationB == 270) points[at] = {extent - point.y, point.x};
  }
}

DrawOverrideWords RendererOverrideWords(LONG mode, const WatermarkDrawRecord* record) {
  DrawOverrideWords override;
  // Mode 0 returns all zeros whatever the record holds, so the bracket can be ended with a null
  // record.
  if (mode == 0) return override;
  // A null record with a nonzero mode counts as plain filled text: pen width 0 and the copying
  // mix.
  LONG drawMode = record ? record->drawMode : kDrawFilled;
  bool outline = drawMode == kDrawOutline || drawMode == kDrawOutlineTransparent;
  bool transparent = drawMode == kDrawFilledTransparent || drawMode == kDrawOutlineTransparent;
  override.words[0] = mode;
  override.words[1] = outline && record ? record->penWidth : 0;
  override.words[2] = transparent ? kMixMask : kMixCopy;
  return override;
}

// The words travel as the escape's input, with no output buffer. The override is a local that only
// has to live through the call.
int SetDrawOverride(LONG mode, HDC dc, const WatermarkDrawRecord* record) {
  DrawOverrideWords override = RendererOverrideWords(mode, record);
  return ExtEscape(dc, ESC_SET_DRAW_OVERRIDE, sizeof override.words,
                   reinterpret_cast<LPCSTR>(override.words), 0, nullptr);
}

int GreyLevelOf(COLORREF color) {
  // Green weighs most and blue least: pure green gives 151, pure red 77 and pure blue 28.
  return (GetRValue(color) * 77 + GetGValue(color) * 151 + GetBValue(color) * 28) / 255;
}
