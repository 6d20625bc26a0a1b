// One watermark drawn into a device context: the drawing record built from a list entry and the
// settings, the text placed around the drawing area's centre and drawn rotated, and the two
// services that draw a page's watermark and a watermark in a rectangle.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "shared/complete-devmode.h"
#include "shared/model-descriptor.h"
#include "watermark/model-data-private.h"
#include "watermark/render-private.h"

namespace {

constexpr LONG kDefaultPaperUnits = 300;
constexpr LONG kBoldWeight = 500;     // heavier faces are bold
constexpr LONG kLargestBoxSize = 19;  // points: smaller texts are shown as a filled box
constexpr int kRecordTextChars = 99;  // the record's text, without its terminator

// A null instance, a missing descriptor and a stored value of 0 all fall back to the default,
// because the result is later the divisor that turns paper offsets into pixels.
LONG PaperUnitsPerInch(const DriverInstance* instance) {
  return instance && instance->descriptor && instance->descriptor->paperUnits
             ? static_cast<LONG>(instance->descriptor->paperUnits)
             : kDefaultPaperUnits;
}

// Whether the face has a true bold variant of the character set: some enumerated face heavier
// than normal bold and upright.
int CALLBACK NoteTrueBold(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  // The comparison is strict, so a face of weight 500 does not count as bold.
  if (font->lfWeight > kBoldWeight && !font->lfItalic) *reinterpret_cast<bool*>(found) = true;
  // A nonzero return keeps the enumeration going, so a light or italic face listed first does not
  // hide a bold one behind it.
  return 1;
}

// A weight of 500 or less answers false without any enumeration. Otherwise the font counts as
// simulated when no upright heavier face turns up, and DrawWatermarkText then strokes the filled
// text as well.
bool IsSimulatedBold(HDC dc, const LOGFONTW& font) {
  if (font.lfWeight <= kBoldWeight) return false;
  LOGFONTW wanted{};
  // Only the character set and face name are filled in, since these select what GDI enumerates.
  // The weight wanted is tested in the callback.
  wanted.lfCharSet = font.lfCharSet;
  memcpy(wanted.lfFaceName, font.lfFaceName, sizeof wanted.lfFaceName);
  bool trueBold = false;
  EnumFontFamiliesExW(dc, &wanted, NoteTrueBold, reinterpret_cast<LPARAM>(&trueBold), 0);
  return !trueBold;
}

}  // namespace

void BuildWatermarkDrawRecord(HDC dc, const CompleteDevmode* settings,
                              const WatermarkDefinition& definition, WatermarkDrawRecord* record,
                              const WatermarkSettings& part, const DriverInstance* instance) {
  *record = WatermarkDrawRecord{};
  // The count given to lstrcpynW includes the terminator, so a longer text is cut to 99 characters
  // and still ends in a null.
  lstrcpynW(record->text, definition.text, kRecordTextChars + 1);
  LOGFONTW& font = record->font;
  // The height stays in points here. DrawWatermarkText compares it with the box limit and only
  // then converts it to pixels.
  font.lfHeight = definition.size;
  // Angles above a half circle become negative: 3150 turns into -450, while 1800 stays as it is.
  LONG angle = definition.angle > 1800 ? definition.angle - 3600 : definition.angle;
  font.lfEscapement = font.lfOrientation = angle;
  font.lfWeight = definition.weight;
  font.lfItalic = static_cast<BYTE>(definition.italic);
  font.lfCharSet = static_cast<BYTE>(definition.charset);
  font.lfOutPrecision = OUT_TT_PRECIS;
  lstrcpynW(font.lfFaceName, definition.face, kWatermarkFontFaceChars + 1);
  record->color = RGB(definition.red, definition.green, definition.blue);
  bool transparent = IsTransparentWatermark(instance, settings, part);
  bool outline = IsOutlineOnlyWatermark(instance, settings, part);
  record->drawMode = transparent && outline ? kDrawOutlineTransparent
                     : transparent          ? kDrawFilledTransparent
                     : outline              ? kDrawOutline
                                            : kDrawFilled;
  // A hundredth of the font size in inches.
  record->penWidth =
      std::max<LONG>(1, MulDiv(definition.size, GetDeviceCaps(dc, LOGPIXELSY), 7200));
  record->unitsPerInch = PaperUnitsPerInch(instance);
  // The integer division drops the remainder, so 250 becomes 2. The result is in paper units,
  // which ComputeTextCorners scales to pixels.
  record->x = definition.x / 100;
  record->y = definition.y / 100;
}

// The record is working storage: its font height, angles and possibly its offset are overwritten.
// Drawing the same record twice would scale the height twice, so callers pass one they can spare.
void DrawWatermarkText(HDC dc, LONG width, LONG height, LONG units, LONG resolution,
                       WatermarkDrawRecord* record, bool grey, const WatermarkPageInfo* page,
                       LONG method) {
  OutlineText text;
  LOGFONTW& font = record->font;
  // This must be tested while the height is still in points. A size of 19 gives a box and 20 gives
  // text; with the grey pattern, text is drawn at every size.
  bool box = !grey && font.lfHeight <= kLargestBoxSize;
  bool simulatedBold = IsSimulatedBold(dc, font);
  LONG penWidth = font.lfWeight > kBoldWeight ? 2 * record->penWidth : record->penWidth;
  text.SetGreyPattern(grey);
  text.SetMethod(method);
  // Points become pixels: 24 points at 600 dots per inch give 200.
  font.lfHeight = MulDiv(font.lfHeight, resolution, 72);
  // Taken before the page's rotation is added, because the corners are first laid out at the
  // text's own angle. Tenths are dropped, so 455 gives 45.
  LONG angleDegrees = font.lfEscapement / 10;
  SIZE area = {width, height};
  // Must come before the font is created and the corners are computed, as it changes the font's
  // angles, the offset and the area's sides.
  AdjustForPageRotation(page, record, &area);

  HFONT created = CreateFontIndirectW(&font);
  HGDIOBJ oldFont = SelectObject(dc, created);
  text.SetFont(font);
  text.SetColor(record->color);
  text.SetPenWidth(penWidth);
  switch (record->drawMode) {
    case kDrawFilled:
    case kDrawFilledTransparent:
      text.SetFill(true);
      text.SetMaskMode(record->drawMode == kDrawFilledTransparent);
      // Filled text gets a stroke only to thicken a bold that the font itself does not supply.
      text.SetStroke(simulatedBold);
      break;
    default:
      text.SetFill(false);
      text.SetMaskMode(record->drawMode == kDrawOutlineTransparent);
      text.SetStroke(true);
      break;
  }

  int length = lstrlenW(record->text);
  SIZE extent{};
  GetTextExtentPoint32W(dc, record->text, length, &extent);
  // In this mode GDI takes lfEscapement for both the line's and the characters' angle, so changing
  // that one field is enough.
  int oldGraphicsMode = SetGraphicsMode(dc, GM_COMPATIBLE);
  POINT corners[4];
  // The new font must already be selected, since the external leading is read from the device
  // context.
  ComputeTextCorners(dc, units, resolution, *record, area, extent, angleDegrees, corners);
  UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
  int oldBackground = SetBkMode(dc, TRANSPARENT);
  // Opens the drawing bracket for the driver; the call with mode 0 after the drawing closes it.
  SetDrawOverride(method, dc, record);
  if (page && page->dwValid && page->dwLandscape &&
      (page->sRotationB == 90 || page->sRotationB == 270))
    RotatePagePoints(page, corners, 4);

  // Takes rotation A out again, leaving rotation B on a landscape page. With a text angle of 450,
  // A 90 and B 270, the sum 4050 was reduced to 450, and 450 - 900 gives -450, the same direction
  // as 450 + 2700.
  LONG angle = font.lfEscapement - (page ? 10 * page->sRotationA : 0);
  // SetFont stores a copy, so the changed angle has to be handed over again. For kRenderGlyphText
  // the copy set earlier stays, with rotation A still in it.
  if (method != kRenderGlyphText) {
    font.lfEscapement = angle;
    text.SetFont(font);
  }
  text.SetAngle(angle);

  if (box) {
    HBRUSH brush = CreateSolidBrush(record->color);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Without a pen the box has no border and covers just the polygon's interior.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    int oldFill = SetPolyFillMode(dc, WINDING);
    int oldRop = SetROP2(dc, R2_COPYPEN);
    Polygon(dc, corners, 4);
    SetROP2(dc, oldRop);
    SetPolyFillMode(dc, oldFill);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  } else {
    text.Draw(dc, corners[0], record->text, length);
  }

  SetDrawOverride(0, dc, nullptr);
  SetGraphicsMode(dc, oldGraphicsMode);
  SelectClipRgn(dc, nullptr);
  // The old font goes back in before the created one is deleted, because a GDI object must not be
  // deleted while selected.
  SelectObject(dc, oldFont);
  SetTextAlign(dc, oldAlign);
  SetBkMode(dc, oldBackground);
  DeleteObject(created);
}

// Returns 1 on every path, so the result does not tell whether anything was drawn.
LONG_PTR DrawWatermarkPageImage(DriverInstance* instance, HDC dc, CompleteDevmode* settings,
                                const WatermarkPageInfo* page) {
  const CoreModuleRecord* module = FindWatermarkModuleRecord(instance);
  if (!module || !settings) return 1;
  const WatermarkSettings* part = WatermarkSettingsOf(*module, settings, instance->completeSize);
  if (!part || part->wmSelectedItem <= 0) return 1;
  LONG method = GetImageRenderMethod(instance, settings);
  // An entry the list does not hold, or one that is no watermark, draws nothing: no font, no
  // drawing bracket, no empty text.
  WatermarkDefinition definition;
  if (!ReadWatermarkDefinition(part->wmSelectedItem, &definition, instance)) return 1;
  WatermarkDrawRecord record;
  BuildWatermarkDrawRecord(dc, settings, definition, &record, *part, instance);
  LONG pageNumber = page && page->dwValid ? page->sPageNumber
                                          : RuntimePartOf(instance, settings)->iPhysicalPageNumber;
  // The page number comes from the page information when that is valid, otherwise from the runtime
  // part of the settings.
  if (IsFirstPageOnlyWatermark(instance, settings, *part) && pageNumber != 1) return 1;
  SIZE extent{};
  GetWindowExtEx(dc, &extent);
  // Window extents can be negative when an axis is flipped, hence the absolute values. Passing
  // true for grey also rules out the small-text box.
  DrawWatermarkText(dc, std::labs(extent.cx) - 1, std::labs(extent.cy) - 1,
                    PaperUnitsPerInch(instance), GetDeviceCaps(dc, LOGPIXELSY), &record, true, page,
                    method);
  return 1;
}

LONG_PTR DrawWatermarkInRect(HDC dc, LONG renderMethod, const LONG* resolution, const RECT* rect,
                             const WatermarkDrawRecord* draw, const WatermarkPageInfo* page) {
  if (!draw || !resolution || !rect) return 0;
  // The caller's record is const and may be drawn again, while DrawWatermarkText rewrites the one
  // it gets.
  WatermarkDrawRecord copy = *draw;
  // Only the second resolution value is used, for both axes. The grey pattern is on exactly when
  // page information is given, so small text becomes a box only without it.
  DrawWatermarkText(dc, rect->right - rect->left, rect->bottom - rect->top, copy.unitsPerInch,
                    resolution[1], &copy, page != nullptr, page, renderMethod);
  return 1;
}
