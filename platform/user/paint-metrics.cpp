// System metrics, colours and parameters: the classic look of a 1024 x 768 desktop at 96 dpi,
// the desktop size and the colours read from the root's settings, so that a test can change them.
#include <windows.h>

#include <cstring>
#include <mutex>
#include <string>

#include <platform/root-settings.h>

#include "gdi/gdi-internal.h"
#include "user/paint-private.h"

namespace platform::user {
namespace {

// The classic colour scheme, by GetSysColor index.
constexpr COLORREF kClassicColors[kSysColorCount] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unnamed
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// The classic metrics that do not follow from the desktop's size.
struct Metric {
  int index;
  int value;
};
// GetSystemMetrics scans this table from the top before anything else, so an entry here takes
// precedence over a case in its switch. SM_CXFRAME and SM_CYCAPTION have to stay: the switch part
// asks GetSystemMetrics for them again, and without their entries that call would recurse without
// end.
constexpr Metric kFixedMetrics[] = {
    {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},     {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},      {SM_CXICON, 32},
    {SM_CYICON, 32},        {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},      {SM_CYMENU, 19},
    {SM_MOUSEPRESENT, 1},   {SM_CYVSCROLL, 16},
    {SM_CXHSCROLL, 16},     {SM_CXMIN, 112},
    {SM_CYMIN, 27},         {SM_CXSIZE, 18},
    {SM_CYSIZE, 18},        {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},        {SM_CXMINTRACK, 112},
    {SM_CYMINTRACK, 27},    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},    {SM_CXICONSPACING, 75},
    {SM_CYICONSPACING, 75}, {SM_CMOUSEBUTTONS, 3},
    {SM_CXEDGE, 2},         {SM_CYEDGE, 2},
    {SM_CXMINSPACING, 160}, {SM_CYMINSPACING, 24},
    {SM_CXSMICON, 16},      {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 16},   {SM_CXSMSIZE, 12},
    {SM_CYSMSIZE, 15},      {SM_CXMENUSIZE, 18},
    {SM_CYMENUSIZE, 18},    {SM_ARRANGE, 8},
    {SM_CXMINIMIZED, 160},  {SM_CYMINIMIZED, 24},
    {SM_NETWORK, 3},        {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},         {SM_CXMENUCHECK, 13},
    {SM_CYMENUCHECK, 13},   {SM_MOUSEWHEELPRESENT, 1},
    {SM_CMONITORS, 1},      {SM_SAMEDISPLAYFORMAT, 1},
    {SM_CXFOCUSBORDER, 1},  {SM_CYFOCUSBORDER, 1},
};

// The colours in use (the root's, or SetSysColors') and their brushes.
struct ColorTable {
  // Guards every other member, including the colour inside each brush that SetSysColors rewrites.
  std::mutex lock;
  bool loaded = false;
  COLORREF colors[kSysColorCount] = {};
  // Kept beside the handles so that SetSysColors can recolour a brush in place without looking its
  // handle up.
  std::shared_ptr<gdi::BrushObject> brushes[kSysColorCount];
  // Filled once by LoadColors and not replaced afterwards, so a handle given out by
  // GetSysColorBrush keeps its value across colour changes.
  HBRUSH brushHandles[kSysColorCount] = {};
};

ColorTable& Colors() {
  static ColorTable* table = new ColorTable;  // outlives every window's last paint
  return *table;
}

// The caller must hold table.lock; it is not taken here, since std::mutex cannot be locked twice
// by one thread. The settings are read on the first use only, so a later change to a SysColor
// setting does not reach the table, unlike the desktop's size, which is read at each call.
void LoadColors(ColorTable& table) {
  if (table.loaded) return;
  for (int index = 0; index < kSysColorCount; ++index) {
    // Index 5, for example, reads the setting "SysColor5" and falls back to white, the scheme's
    // COLOR_WINDOW.
    std::string name = "SysColor" + std::to_string(index);
    // A COLORREF keeps its red, green and blue in the low 24 bits; the mask clears the top byte,
    // which would otherwise mark a palette reference.
    table.colors[index] = GetRootSettingNumber(name, kClassicColors[index]) & 0x00FFFFFF;
    auto brush = std::make_shared<gdi::BrushObject>();
    brush->color = table.colors[index];
    brush->stock = true;
    table.brushes[index] = brush;
    table.brushHandles[index] = gdi::InsertGdiObject<HBRUSH>(brush);
  }
  table.loaded = true;
}

LOGFONTW UiFont(LONG weight) {
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading: 8 * 96 / 72 = 10.67,
  // rounded to 11.
  font.lfHeight = -11;  // 8 points at 96 dpi
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  // The size counts the terminating zero: 7 units of 2 bytes, well inside the 32 units of
  // lfFaceName.
  memcpy(font.lfFaceName, u"Tahoma", sizeof u"Tahoma");
  return font;
}

// These sizes repeat what kFixedMetrics says and must be changed together with it: the scroll bars
// are 16 in both, and the caption and menu heights of 18 are one less than SM_CYCAPTION and
// SM_CYMENU, which are 19.
NONCLIENTMETRICSW MakeNonClientMetrics() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  metrics.iBorderWidth = 1;
  metrics.iScrollWidth = 16;
  metrics.iScrollHeight = 16;
  metrics.iCaptionWidth = 18;
  metrics.iCaptionHeight = 18;
  metrics.lfCaptionFont = UiFont(FW_BOLD);
  metrics.iSmCaptionWidth = 12;
  metrics.iSmCaptionHeight = 15;
  metrics.lfSmCaptionFont = UiFont(FW_BOLD);
  metrics.iMenuWidth = 18;
  metrics.iMenuHeight = 18;
  metrics.lfMenuFont = UiFont(FW_NORMAL);
  metrics.lfStatusFont = UiFont(FW_NORMAL);
  metrics.lfMessageFont = UiFont(FW_NORMAL);
  return metrics;
}

// Copies a record out to the caller's buffer of `given` bytes, which must hold it whole.
template <class Record>
BOOL CopyRecordOut(const Record& record, UINT given, PVOID out) {
  // A larger buffer is accepted, and the bytes past the record are left as they were; on failure
  // nothing is written.
  if (!out || given < sizeof record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  memcpy(out, &record, sizeof record);
  return TRUE;
}

}  // namespace

// Each dimension falls back on its own: a width of 0 with a height of 600 gives the default width
// by 600. A setting that turns negative as a LONG is treated like 0.
SIZE DesktopSize() {
  LONG width = static_cast<LONG>(GetRootSettingNumber("DesktopWidth", kDefaultDesktopWidth));
  LONG height = static_cast<LONG>(GetRootSettingNumber("DesktopHeight", kDefaultDesktopHeight));
  return SIZE{width > 0 ? width : kDefaultDesktopWidth,
              height > 0 ? height : kDefaultDesktopHeight};
}

// Built on the first call and shared from then on, so callers may keep the reference.
const NONCLIENTMETRICSW& NonClientMetrics() {
  static const NONCLIENTMETRICSW metrics = MakeNonClientMetrics();
  return metrics;
}

}  // namespace platform::user

using namespace platform::user;

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
  for (const Metric& metric : kFixedMetrics)
    if (metric.index == nIndex) return metric.value;
  SIZE desktop = DesktopSize();
  // This nested call is answered by kFixedMetrics, so it returns before reaching this line again.
  int frame = GetSystemMetrics(SM_CXFRAME);
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return desktop.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return desktop.cy;
    case SM_CYFULLSCREEN:
      // The height left under a caption: 768 - 19 = 749.
      return desktop.cy - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXMAXTRACK:
    case SM_CXMAXIMIZED:
      // A maximized window's frame hangs over the desktop on both sides: 1024 + 2 * 4 = 1032.
      return desktop.cx + 2 * frame;
    case SM_CYMAXTRACK:
    case SM_CYMAXIMIZED:
      return desktop.cy + 2 * frame;
    default:
      // Everything else (SM_DEBUG, SM_SWAPBUTTON, SM_XVIRTUALSCREEN, SM_REMOTESESSION ...) is 0.
      return 0;
  }
}

extern "C" DWORD WINAPI GetSysColor(int nIndex) {
  // The 0 returned here is also black, so a caller cannot tell a bad index from a black colour by
  // the result.
  if (nIndex < 0 || nIndex >= kSysColorCount) return 0;
  ColorTable& table = Colors();
  std::lock_guard<std::mutex> guard(table.lock);
  LoadColors(table);
  return table.colors[nIndex];
}

extern "C" HBRUSH WINAPI GetSysColorBrush(int nIndex) {
  if (nIndex < 0 || nIndex >= kSysColorCount) return nullptr;
  ColorTable& table = Colors();
  std::lock_guard<std::mutex> guard(table.lock);
  LoadColors(table);
  return table.brushHandles[nIndex];
}

// The new colours live in the table only; nothing is written back to the root's settings. A count
// of 0 is valid even with null arrays and still sends the broadcast and repaints.
extern "C" BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements,
                                    const COLORREF* lpaRgbValues) {
  if (cElements < 0 || (cElements > 0 && (!lpaElements || !lpaRgbValues))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    // The block ends before the windows are told: GetSysColor and GetSysColorBrush take this same
    // lock, so painting done while it was held could deadlock.
    ColorTable& table = Colors();
    std::lock_guard<std::mutex> guard(table.lock);
    // Must come before the changes: the brushes are null until loaded, and a later first load
    // would overwrite the new colours.
    LoadColors(table);
    for (int i = 0; i < cElements; ++i) {
      int index = lpaElements[i];
      // A bad index is skipped without failing the call, and when an index is repeated its last
      // value wins.
      if (index < 0 || index >= kSysColorCount) continue;
      // The colour's brush changes with it, as windows' class brushes expect.
      table.colors[index] = lpaRgbValues[i] & 0x00FFFFFF;
      table.brushes[index]->color = table.colors[index];
    }
  }
  // Every top-level window hears of the change and is painted in the new colours.
  PostMessageW(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  // Without RDW_UPDATENOW the windows are only marked for repainting, children and frames
  // included; returning TRUE keeps the enumeration going.
  EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
      },
      0);
  return TRUE;
}

// Answers queries only: the values are fixed, save the work area, which follows the desktop's
// size. An action without a case, such as one that sets a parameter, fails and leaves the caller's
// buffer untouched.
extern "C" BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam,
                                             UINT fWinIni) {
  (void)fWinIni;
  auto setBool = [&](BOOL value) {
    if (!pvParam) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *static_cast<BOOL*>(pvParam) = value;
    return TRUE;
  };
  auto setInt = [&](int value) {
    if (!pvParam) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *static_cast<int*>(pvParam) = value;
    return TRUE;
  };
  switch (uiAction) {
    case SPI_GETNONCLIENTMETRICS: {
      // The caller says how big its record is, in cbSize and in uiParam.
      auto* asked = static_cast<NONCLIENTMETRICSW*>(pvParam);
      if (!asked || asked->cbSize < sizeof(NONCLIENTMETRICSW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      // The copy covers cbSize too, so a caller that gave a larger size finds this record's own
      // size there afterwards.
      return CopyRecordOut(NonClientMetrics(), asked->cbSize, pvParam);
    }
    case SPI_GETICONTITLELOGFONT:
      // A uiParam of 0 is taken as a full LOGFONTW; any other value smaller than that fails.
      return CopyRecordOut(NonClientMetrics().lfMessageFont, uiParam ? uiParam : sizeof(LOGFONTW),
                           pvParam);
    case SPI_GETWORKAREA: {
      SIZE desktop = DesktopSize();
      // The work area is the whole desktop, with no strip kept for a taskbar. The size passed is
      // the record's own, so only a null pvParam can fail.
      return CopyRecordOut(RECT{0, 0, desktop.cx, desktop.cy}, sizeof(RECT), pvParam);
    }
    case SPI_GETBORDER:
      return setInt(1);
    case SPI_GETKEYBOARDSPEED:
      return setInt(31);
    case SPI_GETKEYBOARDDELAY:
      return setInt(1);
    case SPI_ICONHORIZONTALSPACING:
    case SPI_ICONVERTICALSPACING:
      // The same 75 as SM_CXICONSPACING and SM_CYICONSPACING in kFixedMetrics; keep them equal.
      return setInt(75);
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      return setInt(4);
    case SPI_GETMOUSEHOVERTIME:
      return setInt(400);
    case SPI_GETMENUSHOWDELAY:
      return setInt(400);
    case SPI_GETWHEELSCROLLLINES:
      return setInt(3);
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT:
      return setInt(1);
    case SPI_GETMENUDROPALIGNMENT:
    case SPI_GETSCREENREADER:
    case SPI_GETKEYBOARDPREF:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETUIEFFECTS:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETDRAGFULLWINDOWS:
      // The classic look without effects: no animations, no shadows, no smoothing.
      return setBool(FALSE);
    case SPI_GETKEYBOARDCUES:
    case SPI_GETSHOWIMEUI:
      // Mnemonics are always underlined.
      return setBool(TRUE);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
