// ChooseColorW: the colour dialog, a modal "#32770" dialog of the platform's own template. Its
// left part holds the 48 basic and the 16 custom colours, its right part (shown with
// CC_FULLOPEN or "Define Custom Colors >>") the spectrum, the luminosity bar, the current colour
// and the hue, saturation, luminosity, red, green and blue boxes (703-708). OK writes rgbResult
// and the custom colours back; Cancel leaves the caller's record as it was.
#include <windows.h>

#include <algorithm>
#include <array>

#include "comdlg/comdlg-private.h"

namespace platform::comdlg {
namespace {

constexpr char16_t kDialogProperty[] = u"VelmarColorDialog";

// The basic colours, eight columns of six rows, row by row.
constexpr COLORREF kBasicColors[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};
// Rows times columns must equal the length of the colour array drawn in each grid: 6 x 8 for the
// 48 basic colours and 2 x 8 for the 16 custom ones.
constexpr int kColumns = 8;
constexpr int kBasicRows = 6;
constexpr int kCustomRows = 2;
constexpr int kCustomCount = 16;

// The dialog's scales: hue 0-239, saturation and luminosity 0-240.
constexpr int kHueRange = 240;
constexpr int kScale = 240;

// The width of the left part, in dialog units, when the right part is closed.
constexpr int kLeftPartWidth = 150;

// The state of one open dialog, held on ChooseColorW's stack for as long as the dialog runs. The
// record belongs to the caller. The custom colours are edited in a copy, which Ok alone writes
// back. basicSelected is -1 when no basic swatch is marked, while customSelected is always a valid
// index because Add to Custom Colors writes to that slot.
struct ColorDialog {
  CHOOSECOLORW* record = nullptr;
  DialogRun run;
  COLORREF current = RGB(0, 0, 0);
  std::array<COLORREF, kCustomCount> custom{};
  int basicSelected = -1;
  int customSelected = 0;
  LONG fullWidth = 0;     // the dialog's width with its right part, as its template makes it
  bool updating = false;  // the boxes are being filled: their changes are the dialog's own
};

// Luminosity comes before saturation here, which matters wherever the three are given in braces.
struct Hls {
  int hue, luminosity, saturation;
};

// Integer conversion with luminosity and saturation rounded to the nearest step. RGB(255, 128, 64)
// has sum 319 and spread 191, which gives luminosity 76815 / 510 = 150, saturation 240 and hue 64
// * 40 / 191 = 13. Converting that back with FromHls gives RGB(255, 126, 64), so a round trip can
// shift a channel slightly.
Hls ToHls(COLORREF color) {
  int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
  int maximum = std::max({red, green, blue}), minimum = std::min({red, green, blue});
  int sum = maximum + minimum, spread = maximum - minimum;
  Hls hls{};
  hls.luminosity = (sum * kScale + 255) / 510;
  if (spread == 0) return {160, hls.luminosity, 0};  // a grey: the dialog's hue for none
  // The divisors cannot be 0: with a spread above 0 the sum lies strictly between 0 and 510. The
  // smaller of sum and 510 - sum is the widest spread possible at this luminosity.
  hls.saturation = sum <= 255 ? (spread * kScale + sum / 2) / sum
                              : (spread * kScale + (510 - sum) / 2) / (510 - sum);
  // The hue circle is cut into six segments of 40, with red at 0, green at 80 and blue at 160. The
  // strongest channel picks the starting point and the difference of the other two moves away from
  // it. When two channels tie, either branch gives the same hue: yellow is 40 from red and also 80
  // - 40 from green.
  int segment = kHueRange / 6;
  int hue;
  if (red == maximum)
    hue = (green - blue) * segment / spread;
  else if (green == maximum)
    hue = 2 * segment + (blue - red) * segment / spread;
  else
    hue = 4 * segment + (red - green) * segment / spread;
  // Reds that lean to blue come out negative: RGB(255, 0, 128) gives -20, which wraps to 220.
  hls.hue = (hue + kHueRange) % kHueRange;
  return hls;
}

// One channel's strength around the hue circle: it climbs from low to high over hues 0-39, stays
// high up to 119, falls back until 159 and is low for the rest. The first line wraps the hue,
// since FromHls asks for values up to a third of a circle outside the range.
int HueToValue(int low, int high, int hue) {
  hue = (hue + kHueRange) % kHueRange;
  int segment = kHueRange / 6;
  if (hue < segment) return low + (high - low) * hue / segment;
  if (hue < 3 * segment) return high;
  if (hue < 4 * segment) return low + (high - low) * (4 * segment - hue) / segment;
  return low;
}

COLORREF FromHls(const Hls& hls) {
  int luminosity = hls.luminosity * 255, saturation = hls.saturation;
  // Without saturation the hue has no effect. Half of kScale is added to round: luminosity 120
  // gives (30600 + 120) / 240 = 128.
  if (saturation == 0) {
    int grey = (luminosity + kScale / 2) / kScale;
    return RGB(grey, grey, grey);
  }
  // In 255ths times kScale.
  int high = hls.luminosity <= kScale / 2
                 ? luminosity * (kScale + saturation) / kScale
                 : luminosity + 255 * saturation - luminosity * saturation / kScale;
  // High and low lie equally far above and below the luminosity, so their mean stays the
  // luminosity asked for.
  int low = 2 * luminosity - high;
  // Red, green and blue read the same curve a third of the circle, 80 steps, apart. For hue 13,
  // red looks up 93 and is at full strength, green looks up 13 on the rising part, and blue looks
  // up -67, that is 173, where the curve is low.
  int segment = kHueRange / 3;
  auto channel = [&](int hue) {
    return std::clamp((HueToValue(low, high, hue) + kScale / 2) / kScale, 0, 255);
  };
  return RGB(channel(hls.hue + segment), channel(hls.hue), channel(hls.hue - segment));
}

// The boxes of the right part filled from the current colour.
void ShowCurrent(ColorDialog& state) {
  HWND dialog = state.run.dialog;
  // SetDlgItemInt makes the edit send EN_CHANGE before it returns, which comes back through
  // Command to BoxChanged. Without this flag the colour would be recomputed from boxes that are
  // only partly filled.
  state.updating = true;
  Hls hls = ToHls(state.current);
  const std::pair<int, int> values[] = {{COLOR_HUE, hls.hue},
                                        {COLOR_SAT, hls.saturation},
                                        {COLOR_LUM, hls.luminosity},
                                        {COLOR_RED, GetRValue(state.current)},
                                        {COLOR_GREEN, GetGValue(state.current)},
                                        {COLOR_BLUE, GetBValue(state.current)}};
  // A box that already shows its value is left alone, so the caret stays put in the one being
  // typed in. An empty box also reads as 0, hence the length test, without which a value of 0
  // would never be written into it.
  for (const auto& [id, value] : values)
    if (static_cast<int>(GetDlgItemInt(dialog, id, nullptr, FALSE)) != value ||
        GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0)
      SetDlgItemInt(dialog, id, static_cast<UINT>(value), FALSE);
  state.updating = false;
  // These two are painted from the current colour, so they have to be redrawn whenever it changes.
  // The grids do not depend on it.
  for (int id : {COLOR_CURRENT, COLOR_LUMSCROLL})
    InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

// A box's value within its range; false when it holds no number.
bool BoxValue(HWND dialog, int id, int maximum, int* value) {
  BOOL translated = FALSE;
  UINT number = GetDlgItemInt(dialog, id, &translated, FALSE);
  if (!translated) return false;
  *value = std::min(static_cast<int>(std::min<UINT>(number, 0xFFFF)), maximum);
  return true;
}

// A box of the right part changed by the user: the current colour follows it.
void BoxChanged(ColorDialog& state, int id) {
  if (state.updating) return;
  HWND dialog = state.run.dialog;
  // Relies on the control numbers: hue, saturation and luminosity are 703-705 and red, green and
  // blue follow as 706-708. The edited group decides the colour and ShowCurrent brings the other
  // group into line.
  if (id >= COLOR_RED) {
    int red = 0, green = 0, blue = 0;
    // A box that is empty for a moment, as when its digits are deleted before new ones are typed,
    // leaves the colour as it was and is not refilled under the user's hands.
    if (!BoxValue(dialog, COLOR_RED, 255, &red) || !BoxValue(dialog, COLOR_GREEN, 255, &green) ||
        !BoxValue(dialog, COLOR_BLUE, 255, &blue))
      return;
    state.current = RGB(red, green, blue);
  } else {
    Hls hls{};
    if (!BoxValue(dialog, COLOR_HUE, kHueRange - 1, &hls.hue) ||
        !BoxValue(dialog, COLOR_SAT, kScale, &hls.saturation) ||
        !BoxValue(dialog, COLOR_LUM, kScale, &hls.luminosity))
      return;
    state.current = FromHls(hls);
  }
  ShowCurrent(state);
}

// The swatch under a point of a grid control, or -1.
int SwatchAt(HWND control, int rows, POINT point) {
  RECT client{};
  GetClientRect(control, &client);
  if (!PtInRect(&client, point)) return -1;
  int column = point.x * kColumns / std::max<LONG>(client.right, 1);
  int row = point.y * rows / std::max<LONG>(client.bottom, 1);
  return std::clamp(row, 0, rows - 1) * kColumns + std::clamp(column, 0, kColumns - 1);
}

// The 3 pixels left free on each side make room for the selection frame, which DrawGrid draws 2
// pixels outside the swatch. In a 160 x 120 basic grid the cells are 20 x 20, and swatch 10 covers
// x 43-57 and y 23-37.
RECT SwatchRect(const RECT& client, int rows, int index) {
  int cellWidth = client.right / kColumns, cellHeight = client.bottom / rows;
  int column = index % kColumns, row = index / kColumns;
  return {column * cellWidth + 3, row * cellHeight + 3, (column + 1) * cellWidth - 3,
          (row + 1) * cellHeight - 3};
}

// The brush is deleted on each call. DrawRainbow comes here once per block, so a brush left behind
// would soon use up the process's GDI objects.
void FillColor(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Expects rows * kColumns entries in colors. The whole background is painted first, which is what
// removes the frame around a swatch that is no longer selected.
void DrawGrid(HDC dc, const RECT& client, int rows, const COLORREF* colors, int selected,
              bool focused) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  for (int i = 0; i < rows * kColumns; ++i) {
    RECT swatch = SwatchRect(client, rows, i);
    if (i == selected) {
      RECT mark = {swatch.left - 2, swatch.top - 2, swatch.right + 2, swatch.bottom + 2};
      FrameRect(dc, &mark, GetSysColorBrush(COLOR_WINDOWTEXT));
      if (focused) DrawFocusRect(dc, &mark);
    }
    RECT edge = swatch;
    // BF_ADJUST shrinks the rectangle to the inside of the sunken edge, so the colour filled in
    // next does not cover the border.
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillColor(dc, edge, colors[i]);
  }
}

// The spectrum: hue across, saturation up, at the middle luminosity; in blocks of 4 pixels.
void DrawRainbow(HDC dc, const RECT& client) {
  constexpr int kBlock = 4;
  for (int y = 0; y < client.bottom; y += kBlock) {
    for (int x = 0; x < client.right; x += kBlock) {
      // The left edge is hue 0 and the right edge 239; the top is saturation 240 and the bottom 0.
      // ClickSpectrum uses the same formulas to turn a point into a colour, so the two must change
      // together. The max keeps a control one pixel wide or high from dividing by 0.
      Hls hls{x * (kHueRange - 1) / std::max<LONG>(client.right - 1, 1), kScale / 2,
              kScale - y * kScale / std::max<LONG>(client.bottom - 1, 1)};
      RECT block = {x, y, std::min<LONG>(x + kBlock, client.right),
                    std::min<LONG>(y + kBlock, client.bottom)};
      FillColor(dc, block, FromHls(hls));
    }
  }
}

// The luminosity bar of the current hue and saturation, white at the top.
void DrawLuminosity(HDC dc, const RECT& client, COLORREF current) {
  constexpr int kBlock = 2;
  // Only the luminosity is replaced in the loop. For a grey the saturation is 0, so the bar runs
  // through plain greys.
  Hls hls = ToHls(current);
  for (int y = 0; y < client.bottom; y += kBlock) {
    hls.luminosity = kScale - y * kScale / std::max<LONG>(client.bottom - 1, 1);
    RECT band = {0, y, client.right, std::min<LONG>(y + kBlock, client.bottom)};
    FillColor(dc, band, FromHls(hls));
  }
}

void DrawItem(ColorDialog& state, const DRAWITEMSTRUCT& item) {
  RECT client{};
  GetClientRect(item.hwndItem, &client);
  bool focused = GetFocus() == item.hwndItem;
  switch (item.CtlID) {
    case COLOR_BOX1:
      DrawGrid(item.hDC, client, kBasicRows, kBasicColors, state.basicSelected, focused);
      break;
    case COLOR_CUSTOM1:
      DrawGrid(item.hDC, client, kCustomRows, state.custom.data(), state.customSelected, focused);
      break;
    case COLOR_RAINBOW:
      DrawRainbow(item.hDC, client);
      break;
    case COLOR_LUMSCROLL:
      DrawLuminosity(item.hDC, client, state.current);
      break;
    case COLOR_CURRENT: {
      RECT edge = client;
      DrawEdge(item.hDC, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillColor(item.hDC, edge, state.current);
      break;
    }
    default:
      break;
  }
}

// The right part shown or hidden: the dialog as wide as its template, or as its left part.
void ShowRightPart(ColorDialog& state, bool show) {
  HWND dialog = state.run.dialog;
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  RECT left = {0, 0, kLeftPartWidth, 0};
  MapDialogRect(dialog, &left);
  // The client rectangle starts at 0, so this is the width of the borders. It is added to the left
  // part alone, because fullWidth was measured on the whole window and already includes them.
  LONG frame = (window.right - window.left) - client.right;
  LONG width = show ? state.fullWidth : left.right + frame;
  SetWindowPos(dialog, nullptr, 0, 0, width, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The button that opens the right part is available only while that part is closed and the
  // caller has not forbidden it.
  EnableWindow(GetDlgItem(dialog, COLOR_MIX), !show && !(state.record->Flags & CC_PREVENTFULLOPEN));
  // The controls of the closed part still exist beyond the window's edge. Disabling them keeps the
  // Tab key from moving the focus to something the user cannot see. The three identifiers left out
  // belong to the left part, and numbers in the range without a control are skipped.
  for (int id = COLOR_HUESCROLL; id <= COLOR_CUSTOM1; ++id)
    if (id != COLOR_MIX && id != COLOR_BOX1 && id != COLOR_CUSTOM1)
      if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, show);
}

// The order matters: the dialog handle is stored first because the helpers read it from the state,
// and the full width is measured before ShowRightPart can narrow the window.
void InitDialog(ColorDialog& state, HWND dialog) {
  CHOOSECOLORW& record = *state.record;
  state.run.dialog = dialog;
  std::copy(record.lpCustColors, record.lpCustColors + kCustomCount, state.custom.begin());
  // The top byte is cleared so that the colour can compare equal to the table's entries, whose top
  // byte is 0. Without CC_RGBINIT the dialog starts at black.
  state.current = (record.Flags & CC_RGBINIT) ? (record.rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
  // The first match wins, since a colour can appear twice: RGB(64, 0, 64) is at 38 and 46, and 38
  // is marked.
  for (int i = 0; i < 48; ++i)
    if (kBasicColors[i] == state.current) {
      state.basicSelected = i;
      break;
    }
  for (int id : {COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED, COLOR_GREEN, COLOR_BLUE})
    SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, 3, 0);
  if (!(record.Flags & CC_SHOWHELP)) ShowWindow(GetDlgItem(dialog, pshHelp), SW_HIDE);
  RECT window{};
  GetWindowRect(dialog, &window);
  state.fullWidth = window.right - window.left;
  ShowCurrent(state);
  ShowRightPart(state, (record.Flags & CC_FULLOPEN) && !(record.Flags & CC_PREVENTFULLOPEN));
}

void ClickGrid(ColorDialog& state, int id) {
  HWND control = GetDlgItem(state.run.dialog, id);
  // STN_CLICKED carries no position, so the point comes from the message being handled, in screen
  // coordinates. The casts to short keep the sign, as coordinates are negative on a monitor to the
  // left of or above the primary one.
  DWORD position = GetMessagePos();
  POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ScreenToClient(control, &point);
  int index = SwatchAt(control, id == COLOR_BOX1 ? kBasicRows : kCustomRows, point);
  if (index < 0) return;
  if (id == COLOR_BOX1) {
    state.basicSelected = index;
    state.current = kBasicColors[index];
  } else {
    // Besides supplying the colour, the clicked slot becomes the one that the next added colour
    // overwrites.
    state.customSelected = index;
    state.current = state.custom[index];
  }
  InvalidateRect(control, nullptr, TRUE);
  ShowCurrent(state);
}

void ClickSpectrum(ColorDialog& state, int id) {
  HWND control = GetDlgItem(state.run.dialog, id);
  DWORD position = GetMessagePos();
  POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ScreenToClient(control, &point);
  RECT client{};
  GetClientRect(control, &client);
  if (!PtInRect(&client, point)) return;
  Hls hls = ToHls(state.current);
  if (id == COLOR_RAINBOW) {
    hls.hue = point.x * (kHueRange - 1) / std::max<LONG>(client.right - 1, 1);
    hls.saturation = kScale - point.y * kScale / std::max<LONG>(client.bottom - 1, 1);
    // At luminosity 0 or 240 any hue gives black or white, so a click in the spectrum would change
    // nothing, for instance right after opening with black. The middle, 120, is what the spectrum
    // is drawn with.
    if (hls.luminosity == 0 || hls.luminosity == kScale) hls.luminosity = kScale / 2;
  } else {
    // The bar changes the luminosity alone; hue and saturation are those of the current colour.
    hls.luminosity = kScale - point.y * kScale / std::max<LONG>(client.bottom - 1, 1);
  }
  state.current = FromHls(hls);
  ShowCurrent(state);
}

void Ok(ColorDialog& state) {
  CHOOSECOLORW& record = *state.record;
  if (record.Flags & CC_ENABLEHOOK) {
    // Registering the same string gives the same number for the whole session, so one call is
    // enough. The hook compares the message with its own registration of that string.
    static const UINT colorOk = RegisterWindowMessageW(COLOROKSTRINGW);
    record.rgbResult = state.current;  // the hook sees the colour it may refuse
    // A nonzero answer from the hook keeps the dialog open, and the custom colours are then not
    // yet copied to the caller.
    if (record.lpfnHook(state.run.dialog, colorOk, 0, reinterpret_cast<LPARAM>(&record))) return;
  }
  record.rgbResult = state.current;
  std::copy(state.custom.begin(), state.custom.end(), record.lpCustColors);
  EndDialog(state.run.dialog, IDOK);
}

// True means that the identifier is one of the dialog's own, even when the notification code needs
// no action. ColorDialogProc returns it as its answer to WM_COMMAND.
bool Command(ColorDialog& state, WORD id, WORD code) {
  HWND dialog = state.run.dialog;
  switch (id) {
    case IDOK:
      if (code == BN_CLICKED) Ok(state);
      return true;
    case IDCANCEL:
      if (code == BN_CLICKED) EndDialog(dialog, IDCANCEL);
      return true;
    case pshHelp:
      if (code == BN_CLICKED) SendHelpMessage(state.record->hwndOwner, dialog, state.record);
      return true;
    case COLOR_MIX:
      if (code == BN_CLICKED && !(state.record->Flags & CC_PREVENTFULLOPEN)) {
        // The right part is opened before the focus moves, because the spectrum is disabled until
        // then. Opening also disables the button that was just clicked, so the focus needs a new
        // place.
        ShowRightPart(state, true);
        SetFocus(GetDlgItem(dialog, COLOR_RAINBOW));
      }
      return true;
    case COLOR_ADD:
      if (code == BN_CLICKED) {
        // Stores into the selected slot and moves on to the next, so repeated clicks fill the
        // slots in turn; after 15 comes 0 again.
        state.custom[state.customSelected] = state.current;
        state.customSelected = (state.customSelected + 1) % kCustomCount;
        InvalidateRect(GetDlgItem(dialog, COLOR_CUSTOM1), nullptr, TRUE);
      }
      return true;
    case COLOR_BOX1:
    case COLOR_CUSTOM1:
      if (code == STN_CLICKED) ClickGrid(state, id);
      return true;
    case COLOR_RAINBOW:
    case COLOR_LUMSCROLL:
      if (code == STN_CLICKED) ClickSpectrum(state, id);
      return true;
    case COLOR_HUE:
    case COLOR_SAT:
    case COLOR_LUM:
    case COLOR_RED:
    case COLOR_GREEN:
    case COLOR_BLUE:
      if (code == EN_CHANGE) BoxChanged(state, id);
      return true;
    default:
      return false;
  }
}

INT_PTR CALLBACK ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<ColorDialog*>(DialogStateOf(dialog, message, lParam, kDialogProperty));
  // Without a state there is nothing to work on, so the message goes to the default handling.
  if (!state || message == WM_NCDESTROY) return FALSE;
  DialogHook hook = (state->record->Flags & CC_ENABLEHOOK) ? state->record->lpfnHook : nullptr;
  if (message == WM_INITDIALOG) {
    // The controls are filled before the hook runs, so the hook sees the finished dialog and can
    // change it. It is handed the caller's CHOOSECOLORW as lParam, not the internal state that
    // came with the message.
    InitDialog(*state, dialog);
    if (hook) hook(dialog, message, wParam, reinterpret_cast<LPARAM>(state->record));
    return TRUE;
  }
  INT_PTR answer = FALSE;
  // When this returns true the message is settled, and the dialog's own handling below is skipped.
  if (AnswerBeforeDialog(dialog, message, wParam, lParam, &state->run, hook, &answer))
    return answer;
  switch (message) {
    case WM_COMMAND:
      return Command(*state, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM:
      DrawItem(*state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace platform::comdlg

// Each check guards something used later without another test: the size must match before other
// fields are read, InitDialog copies 16 custom colours unconditionally, and Ok calls the hook
// whenever its flag is set. Each failure sets its extended error and returns FALSE before a window
// is created.
extern "C" BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc) {
  using namespace platform::comdlg;
  if (!lpcc) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (lpcc->lStructSize != sizeof(CHOOSECOLORW)) {
    SetExtendedError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!lpcc->lpCustColors) {
    SetExtendedError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if ((lpcc->Flags & CC_ENABLEHOOK) && !lpcc->lpfnHook) {
    SetExtendedError(CDERR_NOHOOK);
    return FALSE;
  }
  // The dialog procedure works on this local through a pointer, so it has to stay in place until
  // RunCommonDialog returns.
  ColorDialog state;
  state.record = lpcc;
  return RunCommonDialog(COLOR_DIALOG_TEMPLATE, lpcc->hwndOwner, ColorDialogProc,
                         reinterpret_cast<LPARAM>(&state), &state.run);
}
