// Text runs: the characters of a string gathered at the PCL cursor or into an HP-GL/2 label,
// advanced along the print direction, classified against the clip and sent when the next
// character cannot join them; the font sizes and advances they are measured in.
#include <cmath>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"
#include "pcl/vector-private.h"

namespace {

// The logical operations of text: source or pattern, and the watermark's outline with mix 9.
constexpr BYTE kTextMergeCode = 0xFC;
constexpr BYTE kOutlineMergeCode = 0xA8;
constexpr MIX kOutlineMix = 9;

constexpr TextTransform kIdentityTransform = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// NaN becomes 0 and values outside the LONG range stop at its ends, because std::lround gives no
// defined result for them. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG RoundToLong(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<LONG>(std::lround(value));
}

// AddTextChar uses this count both to test for room and to decide whether a high byte is stored,
// so the two cannot disagree. With kLabelTwoBytesAbove255, code 0x41 takes one byte and 0x141
// takes two.
ULONG LabelCharBytes(ULONG labelByteMode, ULONG code) {
  if (labelByteMode == kLabelTwoBytes) return 2;
  if (labelByteMode == kLabelTwoBytesAbove255 && (code >> 8)) return 2;
  return 1;
}

// Moves the run's next position by an advance of `width` for the current mode.
void AdvanceRun(PclPdev* device, const TextTransform* transform, LONG width, ULONG units,
                BOOL proportional, const IFIMETRICS* metrics) {
  PclTextState& text = device->text;
  POINTL& next = text.run.next;
  if (!transform) {
    next.x += width;
    return;
  }
  if (!IsLabelMode(text.mode)) {
    // Each PCL advance is rounded to whole pixels, with no fraction carried to the next character.
    // The y axis grows downwards, so direction 90 moves up the page.
    LONG v = ScaledAdvance(width, text.pclHeight, metrics, device->resolutionX, units);
    switch (text.printDirection) {
      case 90:
        next.y -= v;
        break;
      case 180:
        next.x -= v;
        break;
      case 270:
        next.y += v;
        break;
      default:
        next.x += v;
        break;
    }
    return;
  }
  LONGLONG w = width;
  // The width is brought to 7200 units per inch: 10 units at 300 per inch become 240.
  if (units && units != kPointHundredthsPerInch) w = w * kPointHundredthsPerInch / units;
  ULONG height = text.hpglHeight;
  // The height is rounded to the nearest multiple of 25, and a proportional width grows or shrinks
  // with it: height 1013 becomes 1025, so a width of 500 becomes 505. The test for a zero height
  // guards the division.
  ULONG rounded = (height + 12) / 25 * 25;
  if (proportional && height && rounded != height) w = LONGLONG(rounded) * w / height;
  // The vector is computed a hundred times too large so that the remainder keeps hundredths of a
  // unit. With moved.x at 1234, next.x gains 12 and the fraction 34; the third such character
  // brings the fraction to 102, which carries one unit and leaves 2. AddTextChar compares next for
  // equality, so dropped fractions would split the run.
  POINTL moved = TransformVector(*transform, double(w) * 100.0, 0);
  next.x += moved.x / 100;
  next.y += moved.y / 100;
  text.run.fractionX += moved.x % 100;
  text.run.fractionY += moved.y % 100;
  // Whole units carried over from the fractions.
  if (text.run.fractionX >= 100) text.run.fractionX -= 100, ++next.x;
  // One carry is enough: the stored fraction and the new remainder are each below 100 in size. The
  // remainder has the sign of the movement, hence the separate negative case.
  if (text.run.fractionX <= -100) text.run.fractionX += 100, --next.x;
  if (text.run.fractionY >= 100) text.run.fractionY -= 100, ++next.y;
  if (text.run.fractionY <= -100) text.run.fractionY += 100, --next.y;
}

// The colour of a run: the PCL pattern of the brush's colour, or the HP-GL/2 fill type.
void SelectRunColour(PclPdev* device) {
  PclTextState& text = device->text;
  if (IsLabelMode(text.mode)) {
    pdlSetFillType(device, &text.brush);
  } else {
    // A brush without a solid colour is selected as colour 0.
    ULONG colour = text.brush.iSolidColor;
    pdlSelectPclShade(device, colour == kNotSolidColour ? 0 : colour);
  }
}

}  // namespace

// Only the four matrix factors count; the translation is left out, so the result is an offset to
// be added to a position.
POINTL TransformVector(const TextTransform& transform, double x, double y) {
  return {RoundToLong(transform.eM11 * x + transform.eM21 * y),
          RoundToLong(transform.eM12 * x + transform.eM22 * y)};
}

POINTL TextOnPage(const PclPdev* device, POINTL point) {
  if (device->pageOffset.active) {
    point.x += device->pageOffset.x;
    point.y += device->pageOffset.y;
  }
  if (device->rasterMode) point.y += device->bandTop;
  return point;
}

BOOL TextOutlineOverride(const PclPdev* device) {
  return pdlDrawOverrideApplies(device) && device->drawOverride.outlineWidth != 0;
}

// The pending run and the text mode are not touched here.
void pdlResetTextState(PclPdev* device) {
  PclTextState& text = device->text;
  text.pclFont = 0;
  text.hpglFont = 0;
  text.pclHeight = kUnknownTextSize;
  text.pclPitch = kUnknownTextSize;
  text.hpglHeight = kUnknownTextSize;
  text.hpglPitch = kUnknownTextSize;
  device->fonts.selectedSymbolSet[0] = kUnknownSymbolSet;
  device->fonts.selectedSymbolSet[1] = kUnknownSymbolSet;
  text.hpglRun = 2;
  text.hpglRise = 0;
  text.pclParsing = 0;
  text.pclTextPath = 0;
  text.labelParsing = 0;
  text.labelVertical = 0;
  text.labelByteMode = kLabelOneByte;
  text.outlineWidth = 0;
  text.hpglBitmapFont = FALSE;
  text.transform = kIdentityTransform;
  text.printDirection = 0;
}

LONG ScaledAdvance(LONG width, ULONG height, const IFIMETRICS* metrics, LONG resolutionX,
                   ULONG units) {
  if (!metrics || metrics->fwdUnitsPerEm <= 0 || !units) return 0;
  LONGLONG em = metrics->fwdUnitsPerEm;
  // The height goes to the nearest multiple of 25 and the em to whole pixels before the width is
  // scaled. For width 1024, em 2048, height 1000, resolution 600 and units 7200, the em is 83
  // pixels and the advance 42.
  LONGLONG quarter = (LONGLONG(height) + 12) / 25 * 25;
  LONGLONG perEm = (LONGLONG(resolutionX) * quarter + units / 2) / units;
  LONGLONG advance = (LONGLONG(width) * perEm + em / 2) / em;
  if (advance > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (advance < -0x7FFFFFFF) return -0x7FFFFFFF;
  return LONG(advance);
}

ULONG FontHeight(PclPdev* device, const IFIMETRICS* metrics, const DeviceFontResource* font) {
  if (!metrics || device->resolutionY <= 0) return 0;
  const TextTransform& t = device->text.transform;
  double h = metrics->fwdUnitsPerEm;
  // The length of the transformed em vector is the same however the text is turned, so rotation
  // does not change the height. An em of 82 pixels at 600 per inch gives 82 * 7200 / 600 = 984.
  // The string's transform must already be in the text state.
  double x = t.eM21 * h, y = t.eM22 * h;
  double length = std::ceil(std::sqrt(x * x + y * y));
  ULONG units = font && font->widthUnits ? font->widthUnits : kPointHundredthsPerInch;
  double height = length * units / device->resolutionY;
  return height >= 4294967295.0 ? 0xFFFFFFFFU : ULONG(height);
}

ULONG FontPitch(PclPdev* device, const IFIMETRICS* metrics, const DeviceFontResource* font) {
  if (!metrics) return 0;
  ULONG units = font && font->widthUnits ? font->widthUnits : kPointHundredthsPerInch;
  // Height and advance must use the same units, or the average width would be scaled wrongly. An
  // advance of 42 pixels at 600 per inch gives 60000 / 42 = 1428, that is 14.28 characters per
  // inch.
  LONG d = ScaledAdvance(metrics->fwdAveCharWidth, FontHeight(device, metrics, font), metrics,
                         device->resolutionX, units);
  if (d <= 0) return 0;
  return ULONG(LONGLONG(device->resolutionX) * 100 / d);
}

ULONG ClassifyTextChar(PclPdev* device, POINTL position, const TextTransform* transform, LONG width,
                       const IFIMETRICS* metrics, const GLYPHBITS* image) {
  PclTextState& text = device->text;
  CLIPOBJ* clip = text.clip;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return kClipInside;
  RECTL box;
  if (image) {
    box = {0, image->ptlOrigin.y, image->sizlBitmap.cx, image->ptlOrigin.y + image->sizlBitmap.cy};
  } else {
    const TextTransform& font = text.transform;
    const TextTransform& t = transform ? *transform : font;
    double w = width;
    if (!transform) {
      // A width in pixels, back in font units.
      double scale = std::sqrt(double(font.eM11) * font.eM11 + double(font.eM12) * font.eM12);
      // The loop below multiplies by the matrix again, so a pixel width is first divided by the
      // length of its x vector: 40 pixels at a scale of 0.04 are about 1000 font units.
      w = scale > 0 ? w / scale : 0;
    }
    LONG ascender = metrics ? metrics->fwdWinAscender : 0;
    LONG descender = metrics ? metrics->fwdWinDescender : 0;
    const double corners[4][2] = {{0, double(-ascender)},
                                  {w, double(-ascender)},
                                  {0, double(descender)},
                                  {w, double(descender)}};
    // Under a rotation any corner can become an extreme, so all four are transformed; the first
    // one seeds the box.
    for (int i = 0; i < 4; ++i) {
      POINTL p = TransformVector(t, corners[i][0], corners[i][1]);
      if (i == 0) {
        box = {p.x, p.y, p.x, p.y};
        continue;
      }
      if (p.x < box.left) box.left = p.x;
      if (p.x > box.right) box.right = p.x;
      if (p.y < box.top) box.top = p.y;
      if (p.y > box.bottom) box.bottom = p.y;
    }
  }
  // Taken before the box is moved to the position: a box that misses the bounds counts as outside
  // only if its left edge lies exactly at the position, otherwise as partly inside.
  LONG leftOffset = box.left;
  box.left += position.x;
  box.right += position.x;
  box.top += position.y;
  box.bottom += position.y;
  const RECTL& bounds = clip->rclBounds;
  // Lying within the bounds proves the character inside only for a rectangular clip; a complex
  // region may have gaps there, so the answer is partly.
  if (box.left >= bounds.left && box.right <= bounds.right && box.top >= bounds.top &&
      box.bottom <= bounds.bottom)
    return clip->iDComplexity == DC_RECTANGLE ? kClipInside : kClipPartly;
  if (box.left > bounds.right || box.right < bounds.left || box.bottom < bounds.top ||
      box.top > bounds.bottom)
    return leftOffset == 0 ? kClipOutside : kClipPartly;
  return kClipPartly;
}

BOOL AddTextChar(PclPdev* device, ULONG code, POINTL position, const TextTransform* transform,
                 LONG width, ULONG units, BOOL proportional, ULONG clipClass,
                 const IFIMETRICS* metrics) {
  if (!clipClass)
    clipClass = ClassifyTextChar(device, position, transform, width, metrics, nullptr);
  // A dropped character leaves the run and its next position as they were.
  if (clipClass == kClipOutside) return FALSE;
  PclTextState& text = device->text;
  TextRun& run = text.run;
  ULONG bytes = LabelCharBytes(text.labelByteMode, code);
  if (run.count + bytes > kTextRunLimit) FlushTextRun(device, TRUE);
  // A label in a slanted direction holds one character: its advance is not exact.
  if (run.count && (position.x != run.next.x || position.y != run.next.y ||
                    (IsLabelMode(text.mode) && text.hpglRun != 0 && text.hpglRise != 0)))
    FlushTextRun(device, TRUE);
  // The low seven bits are tested, so 0x80 to 0x9F count as control codes like 0x00 to 0x1F. This
  // must follow the flushes above, since a PCL flush sets the mode back to TEXT_PCL.
  if ((code & 0x7F) < 0x20) {
    USHORT transparent = USHORT(text.mode | kTextModeTransparent);
    if (text.mode != transparent) {
      // The mode applies to the whole run when it is sent, so the characters gathered so far go
      // out before it changes.
      FlushTextRun(device, TRUE);
      text.mode = transparent;
    }
  }
  if (!run.count) {
    run.start = position;
    run.next = position;
    run.fractionX = 0;
    run.fractionY = 0;
  }
  if (bytes == 2) run.bytes[run.count++] = BYTE(code >> 8);
  run.bytes[run.count++] = BYTE(code);
  AdvanceRun(device, transform, width, units, proportional, metrics);
  return TRUE;
}

void FlushTextRun(PclPdev* device, BOOL resetDirection) {
  PclTextState& text = device->text;
  TextRun& run = text.run;
  if (!run.count) return;
  // The count can reach kTextRunLimit, so the buffer needs one byte beyond that limit for this
  // terminator.
  run.bytes[run.count] = 0;
  PclPrinterState& printer = device->printerState;
  if (printer.sourceTransparency != 0) {
    printer.sourceTransparency = 0;
    pdlWriteString(device, LANG_PCL, "\x1b*v0N");
  }
  device->documentFlags &= ~kTextRunClearedFlag;
  bool outlineMix = device->drawOverride.mode != 0 &&
                    (device->drawOverride.mixWord & 0xFF) == kOutlineMix;
  pdlSetMergeControl(device, outlineMix ? kOutlineMergeCode : kTextMergeCode);
  pdlSetPixelPlacement(device, 1);
  SelectRunColour(device);
  // The run keeps its positions without page and band offsets, which lets AddTextChar compare them
  // with those it is given; the offsets are added only for sending.
  POINTL start = TextOnPage(device, run.start);
  if (IsLabelMode(text.mode)) {
    FlushLabelRun(device);
  } else {
    pdlPositionCursor(device, &start, kMoveRelative, FALSE);
    if (resetDirection) pdlSetPrintDirection(device, text.printDirection);
    if (text.mode == TEXT_PCL_TRANSPARENT) {
      // The command makes the printer take exactly this many following bytes as text, so the run's
      // bytes must come directly after it. It holds for that count only, hence the return to the
      // plain mode.
      pdlWriteFormat(device, LANG_PCL, "\x1b&p%dX", LONG(run.count));
      text.mode = TEXT_PCL;
    }
    // By count: a run may hold a code of 0.
    pdlWriteBytes(device, LANG_PCL, run.bytes, run.count);
    // Printing has moved the printer's cursor, so the position reached by the summed advances is
    // recorded for later moves.
    POINTL next = TextOnPage(device, run.next);
    pdlNoteCursorPosition(device, &next, kMoveRelative);
  }
  run.count = 0;
  device->documentFlags &= ~kTextClearedFlags;
}
