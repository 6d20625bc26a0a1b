// The watermark page's scroll bars (position, size, angle and grey level) and the labels beside
// them.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "shared/model-descriptor.h"
#include "watermark/add-on-record-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"

namespace {

constexpr UINT kDegreeStringId = 19059;
constexpr LONG kDefaultUnitsPerInch = 300;
constexpr LONG kPageStepExtra = 5000;  // hundredths of paper units a page step adds
constexpr LONG kMaxAngle = 90;
constexpr LONG kAnglePageStep = 11;
constexpr LONG kMaxGrey = 255;
constexpr LONG kFullCircle = 3600;

// A missing instance or descriptor, or a zero resolution, yields 300. The zero case matters
// because ShowPositionLabels divides by this value.
LONG UnitsPerInch(const DriverInstance* instance) {
  return instance && instance->descriptor && instance->descriptor->paperUnits
             ? static_cast<LONG>(instance->descriptor->paperUnits)
             : kDefaultUnitsPerInch;
}

// If the bounds ever cross, low wins: a size limit below kMinWatermarkSize still gives
// kMinWatermarkSize.
LONG Clamp(LONG value, LONG low, LONG high) { return std::max(low, std::min(high, value)); }

// The angle in whole degrees, -90..+90.
LONG AngleDegrees(LONG angle) { return (angle > 900 ? angle - kFullCircle : angle) / 10; }

// A scroll code's new value: line steps of `line`, page steps of `page`, the thumb's position,
// `home` for SB_LEFT and `end` for SB_RIGHT; false for codes the bars ignore.
bool Scrolled(int code, LONG value, LONG line, LONG page, LONG thumb, LONG home, LONG end,
              LONG* result) {
  // The result is not limited to the bar's range, so each caller clamps it before storing. For an
  // ignored code the result is left unset and must not be read.
  switch (code) {
    case SB_LINELEFT:
      *result = value - line;
      return true;
    case SB_LINERIGHT:
      *result = value + line;
      return true;
    case SB_PAGELEFT:
      *result = value - page;
      return true;
    case SB_PAGERIGHT:
      *result = value + page;
      return true;
    // Tracking is treated like the final position, so the label and preview follow the thumb while
    // it is dragged.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      *result = thumb;
      return true;
    case SB_LEFT:
      *result = home;
      return true;
    case SB_RIGHT:
      *result = end;
      return true;
    default:
      return false;
  }
}

// What a handled scroll code leaves: the preview repainted, the sheet told when an entry is
// selected, the buttons set.
void AfterScroll(HWND window, PageContext& context) {
  WatermarkPageState* state = context.state;
  state->changed = 1;
  RedrawWatermarkPreview(window, state);
  // A definition without text does not count as changed, whatever was scrolled. This comes before
  // the notification and the buttons, which both depend on the flag.
  if (!state->definition.text[0]) state->changed = 0;
  // Only the page has the watermark list and the Add and Update buttons; the dialogs' records
  // leave them out.
  if (state->mode == kWatermarkPageMode) {
    LRESULT row = SendDlgItemMessageW(window, kWatermarkCombo, CB_GETCURSEL, 0, 0);
    // Row 0 and CB_ERR (-1, no selection) do not mark the sheet as changed.
    if (state->changed && row > 0) NotifySheetChanged(window, true);
    UpdateEditButtons(window, state);
  }
}

// A position bar: x (19017) or y (19019), in hundredths of paper units.
void ScrollPosition(HWND window, PageContext& context, int bar, int code, int thumb) {
  WatermarkDefinition& definition = context.state->definition;
  PreviewGeometry geometry;
  // Only the paper size is used from the result, so an empty client rectangle is enough.
  ComputePreviewGeometry(context.instance, context.settings, RECT{0, 0, 0, 0}, &geometry);
  bool horizontal = bar == kXBar;
  // The bound in hundredths of paper units: half the paper's width or height.
  LONG half = (horizontal ? geometry.paper.cx : geometry.paper.cy) / 2 * 100;
  LONG units = UnitsPerInch(context.instance);
  // One line step is one digit of the label. At 300 units per inch, millimetres give 30000 / 254 =
  // 118 hundredths, about 0.1 mm; inches give 300 hundredths, exactly 0.01 inch.
  LONG step = context.part->wmPositionUnit == 1 ? units * 100 / 254 : units;
  // A reference into the state's definition, so the assignment below is what the labels and the
  // preview then read.
  LONG& value = horizontal ? definition.x : definition.y;
  LONG next;
  // The bar counts whole paper units, hence thumb * 100. A page step at 300 units in inches is
  // 5000 + 300 = 5300 hundredths, or 53 units.
  if (!Scrolled(code, value, step, kPageStepExtra + step, thumb * 100, half, -half, &next)) return;
  value = Clamp(next, -half, half);
  // The division drops the fraction for the bar only; the definition keeps it, so repeated small
  // steps add up. A value of 118 shows as bar position 1, and 236 as 2.
  SetScrollPos(GetDlgItem(window, bar), SB_CTL, value / 100, TRUE);
  ShowPositionLabels(window, context.part->wmPositionUnit, context.state);
  AfterScroll(window, context);
}

}  // namespace

void ShowNumberLabel(HWND window, int control, LONG value) {
  WCHAR text[16];
  wsprintfW(text, u"%d", value);
  SetDlgItemTextW(window, control, text);
}

void ShowAngleLabel(HWND window, int control, LONG angle) {
  LONG degrees = AngleDegrees(angle);
  WCHAR text[300];
  // Zero and positive angles get an explicit plus sign, so 0 reads "+0" before the degree string.
  wsprintfW(text, degrees < 0 ? u"%d" : u"+%d", degrees);
  lstrcatW(text, LoadWatermarkString(1, kDegreeStringId));
  SetDlgItemTextW(window, control, text);
}

// Works on the decimal digits as text, avoiding floating point: with 2 decimals, -1234 becomes
// "-12.34" and 5 becomes "0.05" when the separator is a point.
void FormatFixedDecimal(int decimals, LONG value, LPWSTR text) {
  WCHAR separator[8];
  GetProfileStringW(u"Intl", u"sDecimal", u".", separator, 8);
  // Widened before negating, because the lowest LONG has no positive counterpart in 32 bits.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  WCHAR reversed[24];
  int length = 0;
  // The digits come out lowest first and are reversed below. The do loop runs at least once, so
  // zero still yields one digit.
  do {
    reversed[length++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  WCHAR digits[24];
  for (int i = 0; i < length; ++i) digits[i] = reversed[length - 1 - i];
  digits[length] = 0;
  text[0] = 0;
  if (value < 0) lstrcatW(text, u"-");
  if (decimals <= 0) {
    lstrcatW(text, digits);
    return;
  }
  if (length > decimals) {
    WCHAR leading[24];
    // The count given to lstrcpynW includes the terminator: for "1234" with 2 decimals it is 3,
    // which copies "12".
    lstrcpynW(leading, digits, length - decimals + 1);
    lstrcatW(text, leading);
    lstrcatW(text, separator);
    lstrcatW(text, digits + length - decimals);
  } else {
    lstrcatW(text, u"0");
    lstrcatW(text, separator);
    // Fills the places between the separator and the first digit: 5 with 2 decimals needs one
    // zero, 50 needs none.
    for (int pad = length; pad < decimals; ++pad) lstrcatW(text, u"0");
    lstrcatW(text, digits);
  }
}

void ShowPositionLabels(HWND window, LONG unit, const WatermarkPageState* state) {
  LONG units = UnitsPerInch(InstanceOfState(state));
  LONG x = state->definition.x;
  // The flip affects only the sign shown; the stored y is not altered.
  LONG y = state->yFlip == 1 ? -state->definition.y : state->definition.y;
  WCHAR text[32];
  // Tenths of a millimetre or hundredths of an inch, rounded to the nearest.
  auto shown = [&](LONG value) {
    // The value is in hundredths of paper units. At 300 units per inch, 30000 is one inch: 30000 *
    // 254 / 30000 = 254 shows as 25.4 mm, and 30000 / 300 = 100 as 1.00 inch.
    if (unit == 1)
      FormatFixedDecimal(1, MulDiv(value, 254, units * 100), text);
    else
      FormatFixedDecimal(2, MulDiv(value, 1, units), text);
  };
  // Both labels share one buffer, so x must be set in its control before y is formatted.
  shown(x);
  SetDlgItemTextW(window, kXLabel, text);
  shown(y);
  SetDlgItemTextW(window, kYLabel, text);
}

void WatermarkHorizontalScroll(HWND window, int code, HWND bar, int position) {
  WatermarkSettings scratch;
  PageContext context;
  // SB_ENDSCROLL lies above SB_RIGHT, so releasing a bar does not count as another change.
  if (!GetPageContext(window, &context, &scratch) || code > SB_RIGHT) return;
  WatermarkDefinition& definition = context.state->definition;
  int id = GetDlgCtrlID(bar);
  LONG next;
  switch (id) {
    case kXBar:
      ScrollPosition(window, context, id, code, position);
      // ScrollPosition has already called AfterScroll, so this returns instead of breaking out to
      // the call at the end.
      return;
    case kSizeBar: {
      LONG limit = GetMaxTextSize(context.instance);
      if (!Scrolled(code, definition.size, 1, 10, position, limit, kMinWatermarkSize, &next))
        return;
      definition.size = Clamp(next, kMinWatermarkSize, limit);
      SetScrollPos(bar, SB_CTL, definition.size, TRUE);
      ShowNumberLabel(window, kSizeLabel, definition.size);
      break;
    }
    case kAngleBar: {
      // Scrolling is done in signed whole degrees, and tenths are lost: a stored 455 becomes 45,
      // and one line step right stores 460.
      LONG degrees = AngleDegrees(definition.angle);
      if (!Scrolled(code, degrees, 1, kAnglePageStep, position, -kMaxAngle, kMaxAngle, &next))
        return;
      degrees = Clamp(next, -kMaxAngle, kMaxAngle);
      // Negative angles are stored as tenths of a full circle: -5 degrees becomes -50 + 3600 =
      // 3550, which AngleDegrees turns back into -5.
      definition.angle = degrees < 0 ? degrees * 10 + kFullCircle : degrees * 10;
      SetScrollPos(bar, SB_CTL, degrees, TRUE);
      ShowAngleLabel(window, kAngleLabel, definition.angle);
      break;
    }
    case kGreyBar: {
      if (!Scrolled(code, definition.red, 1, 10, position, kMaxGrey, 0, &next)) return;
      // Red alone supplies the old level, but all three components are written, so moving this bar
      // turns a coloured text grey: red 200 with green 10 becomes 201, 201, 201 after one step
      // right.
      definition.red = definition.green = definition.blue = Clamp(next, 0, kMaxGrey);
      SetScrollPos(bar, SB_CTL, definition.red, TRUE);
      ShowNumberLabel(window, kGreyLabel, definition.red);
      break;
    }
    default:
      // Leaves before AfterScroll, so an unknown bar does not set the changed flag.
      return;
  }
  AfterScroll(window, context);
}

void WatermarkVerticalScroll(HWND window, int code, HWND bar, int position) {
  WatermarkSettings scratch;
  PageContext context;
  if (!GetPageContext(window, &context, &scratch) || code > SB_RIGHT) return;
  // The y bar is the only one handled here; messages from others have no effect.
  if (GetDlgCtrlID(bar) == kYBar) ScrollPosition(window, context, kYBar, code, position);
}
