// The hyperlink window class: its state behind the window property, painting in link colours,
// hover tracking with the 100 ms timer, clicks, the space bar and focus, and opening the target
// through the shell or the ".htm" open command.
#include "uiengine/classes/class-hyperlink-internal.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstring>
#include <new>

#include "uiengine/classes/class-registration-private.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

// Runs a window that looks and acts like a web link. WM_NCCREATE builds the state and hangs it on
// a window property, WM_CREATE fills in style, text and client rectangle, and WM_DESTROY frees it.
// The first switch of the window procedure answers what works under any shell; the second handles
// mouse, keyboard and focus and needs the Unicode shell flag. The space bar opens the target here,
// through the shell or failing that a registry command, while a click is reported to the parent as
// NM_CLICK.
constexpr UINT kDefaultTargetString = 744;
constexpr WCHAR kExampleAddress[] = u"http://www.example.com/";
constexpr int kPressedCursor = 200;
constexpr int kHoverCursor = 201;
// The registry's values the fallback reads, in characters.
constexpr DWORD kRegistryTextChars = 260;
constexpr size_t kCommandLineChars = 520;

WCHAR defaultTarget[kRegistryTextChars + 1];

bool Interactive() { return uiCoreProcess.unicodeShell; }

bool RepaintsOnHover(const HyperlinkState* state) {
  return state->hoverColorSwitch || state->underlineMode == kUnderlineWhileHovering ||
         state->underlineMode == kUnderlineUnlessHovering;
}

void Repaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

bool Inside(const HyperlinkState* state, POINT point) {
  return PtInRect(&state->client, point) != FALSE;
}

void DeleteFonts(HyperlinkState* state) {
  if (state->plainFont) DeleteObject(state->plainFont);
  if (state->underlinedFont) DeleteObject(state->underlinedFont);
  state->plainFont = nullptr;
  state->underlinedFont = nullptr;
}

// A plain and an underlined copy of the font; none for a null font.
void TakeFont(HyperlinkState* state, HFONT font) {
  DeleteFonts(state);
  if (!font) return;
  LOGFONTW shape{};
  if (!GetObjectW(font, sizeof shape, &shape)) return;
  state->plainFont = CreateFontIndirectW(&shape);
  shape.lfUnderline = TRUE;
  state->underlinedFont = CreateFontIndirectW(&shape);
}

HyperlinkState* CreateState(HWND window) {
  void* memory = CoreAlloc(sizeof(HyperlinkState));
  if (!memory) return nullptr;
  // CoreAlloc gives raw memory, so the state with its RefString members is constructed in place,
  // and each release has to call the destructor before CoreFree.
  auto* state = new (memory) HyperlinkState{};
  state->normalColor = kColorBlue;
  state->visitedColor = kColorPurple;
  state->hoverColor = kColorRed;
  state->underlineMode = kUnderlineWhileHovering;
  state->window = window;
  state->target.Assign(DefaultHyperlinkTarget());
  state->hoverCursor = LoadCursorW(uiCoreProcess.module, MAKEINTRESOURCEW(kHoverCursor));
  state->pressedCursor = LoadCursorW(uiCoreProcess.module, MAKEINTRESOURCEW(kPressedCursor));
  HWND parent = GetParent(window);
  if (parent) TakeFont(state, reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)));
  // The property is the way back to the state for later messages, so when it cannot be set,
  // everything made so far is undone and the window goes on without a state.
  if (!SetPropW(window, kHyperlinkProperty, state)) {
    DeleteFonts(state);
    state->~HyperlinkState();
    CoreFree(state);
    return nullptr;
  }
  return state;
}

void DestroyState(HWND window, HyperlinkState* state) {
  // The property goes first, so that later messages find null and not freed memory.
  RemovePropW(window, kHyperlinkProperty);
  // The cursors are the module's shared resources: there is nothing to release for them.
  DeleteFonts(state);
  state->~HyperlinkState();
  CoreFree(state);
}

void Paint(HWND window, HyperlinkState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  bool disabled = !IsWindowEnabled(window);
  bool hoverShown = state->hovering && !disabled;
  HFONT font = HyperlinkUnderlined(state->underlineMode, hoverShown) ? state->underlinedFont
                                                                     : state->plainFont;
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  LPCWSTR text = state->text.c_str();
  int length = state->text.length();
  SIZE extent{};
  GetTextExtentPoint32W(dc, text, length, &extent);
  const RECT& client = state->client;
  // Centres the text: a client width of 101 and a text width of 40 give 50 - 20 = 30. A text wider
  // than the client starts at a negative x, and ETO_CLIPPED cuts it at both ends.
  int x = client.right / 2 - extent.cx / 2;
  int y = client.bottom / 2 - extent.cy / 2;
  if (IsPageThemed(window)) {
    DrawPageThemeBackground(window, dc, &client);
  } else {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldBrush = SelectObject(dc, face);
    PatBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top,
           PATCOPY);
    SelectObject(dc, oldBrush);
    DeleteObject(face);
  }
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor;
  // A disabled link looks engraved: a light copy one pixel right and down, then the dark text over
  // it, in that order. The first SetTextColor's answer is kept, as it is the colour to put back.
  if (disabled) {
    oldColor = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    ExtTextOutW(dc, x + 1, y + 1, ETO_CLIPPED, &client, text, static_cast<UINT>(length), nullptr);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  } else {
    // The hover colour goes before the visited one. The RGB values serve indexes outside the
    // colour table.
    COLORREF colour = hoverShown && state->hoverColorSwitch
                          ? LookupNamedColor(state->hoverColor, RGB(255, 0, 0))
                      : state->visited ? LookupNamedColor(state->visitedColor, RGB(128, 0, 128))
                                       : LookupNamedColor(state->normalColor, RGB(0, 0, 255));
    oldColor = SetTextColor(dc, colour);
  }
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &client, text, static_cast<UINT>(length), nullptr);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (oldFont) SelectObject(dc, oldFont);
  if (state->focused) DrawFocusRect(dc, &client);
  EndPaint(window, &paint);
}

// wParam is 0, so the parent has to take the control's id from idFrom. The header can live on the
// stack because SendMessageW returns only after the parent has handled it.
void NotifyClick(HWND window) {
  NMHDR header{};
  header.hwndFrom = window;
  header.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(window, GWL_ID));
  header.code = static_cast<UINT>(NM_CLICK);
  SendMessageW(GetParent(window), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

void SetFocused(HWND window, HyperlinkState* state, bool focused) {
  if (state->style & kHyperlinkNoFocus) return;
  if (state->focused == focused) return;
  state->focused = focused;
  Repaint(window);
}

// Reads a registry key's default value: a string of at most 260 characters, terminated.
bool ReadDefaultText(HKEY parent, LPCWSTR name, WCHAR (&text)[kRegistryTextChars + 1],
                     bool* opened) {
  HKEY key = nullptr;
  *opened = RegOpenKeyExW(parent, name, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
  if (!*opened) return false;
  DWORD type = 0;
  DWORD bytes = sizeof text;
  LSTATUS read =
      RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  // A registry string may lack its terminator, so the end is worked out from the byte count:
  // "htmlfile" stored with one has 18 bytes, 9 characters, and 8 once it is taken off. 261
  // characters without a terminator are refused, as text[chars] would lie past the array.
  size_t chars = bytes / sizeof(WCHAR);
  if (chars > 0 && text[chars - 1] == 0) --chars;
  if (chars > kRegistryTextChars) return false;
  text[chars] = 0;
  return lstrlenW(text) <= static_cast<int>(kRegistryTextChars);
}

// Refuses a target with a double quote, a control character or DEL. OpenByCommand puts the target
// between quotes, and a quote inside it would end the argument early.
bool SafeTarget(LPCWSTR target) {
  for (LPCWSTR at = target; *at; ++at)
    if (*at == u'"' || *at < 0x20 || *at == 0x7F) return false;
  return true;
}

size_t Length(LPCWSTR text) { return static_cast<size_t>(lstrlenW(text)); }

// The ".htm" open command with the target in double quotes in place of its placeholder; the
// shell's answer when there is none, or 0 when the command line cannot be made safely.
LONG_PTR OpenByCommand(LPCWSTR target, LONG_PTR shellAnswer) {
  WCHAR className[kRegistryTextChars + 1];
  bool opened = false;
  if (!ReadDefaultText(HKEY_CLASSES_ROOT, u".htm", className, &opened)) return shellAnswer;
  WCHAR commandKey[kRegistryTextChars + 32];
  lstrcpyW(commandKey, className);
  lstrcatW(commandKey, u"\\shell\\open\\command");
  WCHAR command[kRegistryTextChars + 1];
  if (!ReadDefaultText(HKEY_CLASSES_ROOT, commandKey, command, &opened)) return shellAnswer;
  if (!SafeTarget(target)) return 0;
  // The text before the placeholder ("%1" in quotes, else bare), or the whole command.
  size_t cut = Length(command);
  // The quoted form is tried first so that its quotes are cut off with it. In view.exe "%1" -x the
  // cut is at 9 and everything from there on is dropped, the -x too; without a placeholder the
  // target follows the whole command.
  for (LPCWSTR placeholder : {u"\"%1\"", u"%1"}) {
    size_t wanted = Length(placeholder);
    bool found = false;
    for (size_t at = 0; at + wanted <= Length(command); ++at) {
      if (memcmp(command + at, placeholder, wanted * sizeof(WCHAR)) == 0) {
        cut = at;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  // The 3 stands for the space and the two quotes. With cut 9 and a target of 10 characters length
  // is 22: the target fills 11 to 20, the closing quote 21 and the terminator 22.
  size_t length = cut + 3 + Length(target);
  if (length > kCommandLineChars) return 0;
  WCHAR line[kCommandLineChars + 1];
  memcpy(line, command, cut * sizeof(WCHAR));
  line[cut] = u' ';
  line[cut + 1] = u'"';
  memcpy(line + cut + 2, target, Length(target) * sizeof(WCHAR));
  line[length - 1] = u'"';
  line[length] = 0;
  char ansi[2 * kCommandLineChars + 2];
  BOOL lossy = FALSE;
  // WinExec takes ANSI text. A character the code page lacks sets lossy, and without best fit none
  // is swapped for a lookalike, so an address that would change is refused instead of opened.
  int converted = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, line, -1, ansi, sizeof ansi,
                                      nullptr, &lossy);
  if (converted <= 0 || lossy) return 0;
  return static_cast<LONG_PTR>(WinExec(ansi, SW_SHOWNORMAL));
}

}  // namespace

// The string is loaded at first use and kept in a static buffer, so the pointer stays valid. As
// long as loading fails the buffer stays empty, and the next call tries again.
LPCWSTR DefaultHyperlinkTarget() {
  if (!defaultTarget[0] && !LoadStringW(uiCoreProcess.module, kDefaultTargetString, defaultTarget,
                                        static_cast<int>(kRegistryTextChars + 1)))
    return kExampleAddress;
  return defaultTarget;
}

bool HyperlinkUnderlined(LONG underlineMode, bool hoverShown) {
  switch (underlineMode) {
    case kUnderlineAlways:
      return true;
    case kUnderlineWhileHovering:
      return hoverShown;
    case kUnderlineUnlessHovering:
      return !hoverShown;
    default:
      return false;
  }
}

HyperlinkState* HyperlinkStateOf(HWND window) {
  return static_cast<HyperlinkState*>(GetPropW(window, kHyperlinkProperty));
}

void OpenHyperlinkTarget(HWND window, HyperlinkState* state) {
  LPCWSTR target = state->target.c_str();
  auto answer = reinterpret_cast<LONG_PTR>(
      ShellExecuteW(window, u"open", target, nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; anything else is an error and leads to
  // the registry command. A failure of both turns a visited link back into an unvisited one.
  if (answer <= 32) answer = OpenByCommand(target, answer);
  state->visited = answer > 32;
  Repaint(window);
}

LRESULT CALLBACK HyperlinkWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HyperlinkState* state = HyperlinkStateOf(window);
  switch (message) {
    case WM_NCCREATE:
      // The state is made this early so that WM_CREATE finds it. DefWindowProcW must still run, as
      // its answer lets the creation go on.
      if (!state) CreateState(window);
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_CREATE:
      if (state) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        state->style = create->style;
        if (create->lpszName) state->text.Assign(create->lpszName);
        GetClientRect(window, &state->client);
      }
      return 0;
    case WM_DESTROY:
      if (state) {
        if (state->timer) KillTimer(window, kHyperlinkTimer);
        DestroyState(window, state);
      }
      return 0;
    case WM_SETTEXT: {
      auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // The text lives in the state and DefWindowProcW is not called, so WM_GETTEXT and
      // WM_GETTEXTLENGTH have to answer from the state as well.
      if (state && !state->text.Equals(text)) {
        state->text.Assign(text);
        Repaint(window);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!state || wParam == 0 || !lParam) return 0;
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      size_t copied = static_cast<size_t>(state->text.length());
      // wParam counts the terminator: with 10 characters of text and a wParam of 6, 5 are copied
      // and buffer[5] becomes 0. A wParam of 0 is turned away above, since wParam - 1 would wrap
      // round.
      if (copied > wParam - 1) copied = wParam - 1;
      memcpy(buffer, state->text.c_str(), copied * sizeof(WCHAR));
      buffer[copied] = 0;
      return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH:
      return state ? state->text.length() : 0;
    case WM_SETFONT:
      if (!state) return 0;
      TakeFont(state, reinterpret_cast<HFONT>(wParam));
      if (LOWORD(lParam)) Repaint(window);
      return 0;
    case WM_SIZE:
      if (state) GetClientRect(window, &state->client);
      return 0;
    case WM_ENABLE:
      Repaint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!state) break;
      Paint(window, state);
      return 0;
    case WM_GETDLGCODE:
      if (!state) return 0;
      if (!Interactive()) return DLGC_STATIC;
      // DLGC_WANTCHARS makes a dialog hand the space bar over as WM_CHAR instead of using it
      // itself.
      return DLGC_BUTTON | DLGC_WANTCHARS |
             ((state->style & kHyperlinkDefault) ? DLGC_DEFPUSHBUTTON : 0);
    default:
      break;
  }
  if (!state || !Interactive()) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      // While the button is held, the capture brings moves from outside the window too, whose
      // coordinates can be negative, hence the casts to short. hovering then follows the position
      // directly; without the capture, the first move starts the timer that notices the mouse
      // leaving.
      if (state->captured) {
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        bool inside = Inside(state, point);
        if (inside != state->hovering) {
          state->hovering = inside;
          if (RepaintsOnHover(state)) Repaint(window);
        }
      } else if (!state->hovering) {
        state->hovering = true;
        if (RepaintsOnHover(state)) Repaint(window);
        state->timer = SetTimer(window, kHyperlinkTimer, kHyperlinkTimerPeriod, nullptr);
      }
      return 0;
    case WM_TIMER: {
      if (wParam != kHyperlinkTimer) break;
      // Moves stop arriving once the mouse is outside, so the timer checks the pointer's screen
      // position against the client area. The halves are signed: on a monitor left of the main
      // one, 0xFF9C means -100.
      DWORD position = GetMessagePos();
      POINT point = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
      ScreenToClient(window, &point);
      if (Inside(state, point)) return 0;
      state->hovering = false;
      KillTimer(window, kHyperlinkTimer);
      state->timer = 0;
      if (RepaintsOnHover(state)) Repaint(window);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetCursor(state->pressedCursor);
      SetCapture(window);
      if (GetFocus() != window && !(state->style & kHyperlinkNoFocus)) SetFocus(window);
      state->captured = true;
      return 0;
    case WM_LBUTTONUP: {
      SetCursor(state->hoverCursor);
      if (!state->captured) return 0;
      state->captured = false;
      ReleaseCapture();
      POINT point = {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
      if (Inside(state, point)) NotifyClick(window);
      return 0;
    }
    case WM_CHAR:
      if (wParam == u' ') {
        OpenHyperlinkTarget(window, state);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      SetFocused(window, state, true);
      return 0;
    case WM_KILLFOCUS:
      SetFocused(window, state, false);
      return 0;
    case WM_SETCURSOR:
      // Returning without DefWindowProcW keeps the class cursor from being set over this one.
      // Windows sends no WM_SETCURSOR during a capture, so the pressed cursor lasts until the
      // button is released.
      SetCursor(state->hoverCursor);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LONG_PTR RegisterHyperlinkClass(HMODULE module, LPCWSTR classPrefix) {
  return RegisterCoreWindowClass(module, classPrefix, kHyperlinkSuffix, &HyperlinkWndProc);
}

LONG_PTR UnregisterHyperlinkClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kHyperlinkSuffix);
}
