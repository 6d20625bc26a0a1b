// The hyperlink window class (class prefix + "_Hyperlink"): its window text centred in link
// colours, a hover state that follows the mouse (ended by a 100 ms timer once the mouse has left),
// the focus taken like a button, and its target opened by the shell on a click or the space bar.
// The interactive behaviour exists only with a Unicode shell; without one the window answers as
// static text. The hyperlink type (46) registers it and configures its state.
#ifndef VELMAR_UIENGINE_CLASSES_CLASS_HYPERLINK_INTERNAL_H
#define VELMAR_UIENGINE_CLASSES_CLASS_HYPERLINK_INTERNAL_H

#include <windows.h>

#include "uiengine/core/ref-string-internal.h"

constexpr WCHAR kHyperlinkSuffix[] = u"_Hyperlink";
// The window property that holds the state.
constexpr WCHAR kHyperlinkProperty[] = u"KR_HL_HY";

// Own style bits.
constexpr LONG kHyperlinkDefault = 0x01;  // HLS_DEFAULT: answers as the default push button
constexpr LONG kHyperlinkNoFocus = 0x02;  // HLS_NOFOCUS: a click leaves the focus where it is

constexpr UINT_PTR kHyperlinkTimer = 100;
constexpr UINT kHyperlinkTimerPeriod = 100;

// The underline modes.
constexpr LONG kUnderlineAlways = 1;
constexpr LONG kUnderlineWhileHovering = 2;
constexpr LONG kUnderlineUnlessHovering = 3;

// The indexes of the default colours in the named colour table.
constexpr LONG kColorBlue = 9;
constexpr LONG kColorPurple = 112;
constexpr LONG kColorRed = 113;

struct HyperlinkState {
  LONG style;  // the window style (0 until WM_CREATE)
  RefString text;
  RefString target;
  LONG normalColor;
  LONG visitedColor;
  LONG hoverColor;
  LONG hoverColorSwitch;  // nonzero: the hover colour while the mouse is over the link
  LONG underlineMode;
  bool hovering;
  bool visited;
  bool focused;
  bool captured;
  HWND window;
  RECT client;
  HFONT underlinedFont;
  HFONT plainFont;
  UINT_PTR timer;
  HCURSOR hoverCursor;
  HCURSOR pressedCursor;
};

// The colour keywords of HTML and CSS (0-139), then the system colours (140-167, value -1).
constexpr int kNamedColorCount = 168;
struct NamedColor {
  COLORREF value;  // CLR_INVALID (-1): the system colour below
  int systemColor;
};
extern const NamedColor kNamedColorTable[kNamedColorCount];
// The colour of an entry; `fallback` for an index outside the table.
COLORREF LookupNamedColor(LONG index, COLORREF fallback);

// Whether the link is drawn underlined in its mode; `hoverShown` is hovering and enabled.
bool HyperlinkUnderlined(LONG underlineMode, bool hoverShown);

// The state of a hyperlink window; null for another window.
HyperlinkState* HyperlinkStateOf(HWND window);
// Opens the state's target: the shell first, then the ".htm" open command of the registry run
// with WinExec. Visited becomes whether it opened; the window repaints.
void OpenHyperlinkTarget(HWND window, HyperlinkState* state);
// The target a link opens unless its record names one: VelmarC's string 744, or the example
// domain's address when the string is missing.
LPCWSTR DefaultHyperlinkTarget();

LRESULT CALLBACK HyperlinkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LONG_PTR RegisterHyperlinkClass(HMODULE module, LPCWSTR classPrefix);
LONG_PTR UnregisterHyperlinkClass(HMODULE module, LPCWSTR classPrefix);

#endif
