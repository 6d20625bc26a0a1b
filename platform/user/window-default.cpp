// DefWindowProcW: painting's and menus' messages first, the clicks on the window's own scroll bars,
// then the window's own defaults: its text, its frame (WM_NCCALCSIZE, WM_NCHITTEST), closing,
// WM_MOVE and WM_SIZE after a change of position, focus on activation, and what keys and clicks
// mean to the system: F1 asks for help (WM_HELP passed on to the parent or owner, with the
// window's help context), SC_CONTEXTHELP's help mode, the context menu from Shift+F10, the menu
// key and a right click (passed on to the parent), SC_KEYMENU from Alt or F10 alone and from Alt
// with a character, SC_CLOSE from Alt+F4 and the caption's close button.
#include <windows.h>

#include <algorithm>

#include "user/control-private.h"
#include "user/window-private.h"

namespace platform::user {
namespace {

// Bit 29 of a key message's lParam is the context code, set while Alt is held. A system key can
// also arrive with the bit clear when no window has the focus, so the Alt combinations below test
// it.
constexpr LPARAM kAltDown = LPARAM(1) << 29;

// GetKeyState puts "down" in the sign bit of its short result, so a negative value means held. The
// low bit, the toggle state, does not disturb this test.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }

HWND Root(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  return root ? root : window;
}

// A null text is stored as an empty one, so the readers of the text need no null check.
LRESULT SetText(const WindowPtr& window, LPCWSTR text) {
  auto lock = LockUser();
  window->text = text ? text : u"";
  return TRUE;
}

// The help is about the focused window, or `window` if nothing has the focus, but the message goes
// to `window` itself and climbs from there. `help` may live on this stack because SendMessageW
// returns only after the message is handled.
void AskForHelp(HWND window) {
  HWND focus = GetFocus();
  if (!focus) focus = window;
  POINT cursor;
  GetCursorPos(&cursor);
  HELPINFO help = WindowHelpInfo(focus, cursor);
  SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
}

// `where` is a packed screen position, or -1 when the keyboard asked and no point was clicked.
// wParam names the window the menu is for and stays the same while the message climbs through the
// parents.
void AskForContextMenu(HWND window, LPARAM where) {
  SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), where);
}

LRESULT SystemCommand(HWND window, WPARAM command, LPARAM lParam) {
  (void)lParam;
  // The system keeps the low four bits of a WM_SYSCOMMAND's wParam for itself, so they are masked
  // off before the comparison. For example, 0xF063 is still SC_CLOSE (0xF060).
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      if (GetClassLongPtrW(window, GCL_STYLE) & CS_NOCLOSE) return 0;
      SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case SC_CONTEXTHELP: {
      auto lock = LockUser();
      CurrentQueueLocked().helpModeWindow = window;
      return 0;
    }
    case SC_MINIMIZE:
      ShowWindow(window, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(window, SW_SHOWMAXIMIZED);
      return 0;
    case SC_RESTORE:
      ShowWindow(window, SW_RESTORE);
      return 0;
  }
  return 0;
}

// The system command of a caption button released where it was pressed.
WPARAM CaptionButtonCommand(HWND window, int hitTest) {
  switch (hitTest) {
    case HTCLOSE:
      return SC_CLOSE;
    case HTHELP:
      return SC_CONTEXTHELP;
    case HTMINBUTTON:
      return SC_MINIMIZE;
    case HTMAXBUTTON:
      // The same button toggles: on a maximized window it restores.
      return IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE;
  }
  // Zero means "no caption button here". Both the press and the release in DefWindowProcW use it
  // as that test.
  return 0;
}

// Replaces a window rectangle by its client rectangle in place. The layout is relative to the
// window's corner, so it is added to the rectangle's origin: (100,50)-(500,350) with a layout
// client of (4,23)-(396,296) becomes (104,73)-(496,346).
LRESULT CalculateClient(const WindowPtr& window, RECT* rect) {
  DWORD style, exStyle;
  bool menu;
  {
    auto lock = LockUser();
    style = window->style;
    exStyle = window->exStyle;
    // For a window that is not a child, a nonzero id stands for a menu. WindowNonClientLayout
    // makes the same test, and the two must agree, or hit testing would place the client area
    // elsewhere than here.
    menu = !(style & WS_CHILD) && window->id != 0;
  }
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  NonClientLayout layout = LayoutNonClient(style, exStyle, menu, width, height);
  RECT client = layout.client;
  if (exStyle & WS_EX_LAYOUTRTL) {
    // A mirrored window's frame is laid out from its right edge.
    LONG left = width - client.right, right = width - client.left;
    // Both edges are worked out before either is stored, as each needs the other's old value. In a
    // width of 400, a client from 4 to 376 becomes 24 to 396.
    client.left = left;
    client.right = right;
  }
  *rect = RECT{rect->left + client.left, rect->top + client.top, rect->left + client.right,
               rect->top + client.bottom};
  return 0;
}

void SendMoveAndSize(HWND window, const WINDOWPOS& position) {
  WindowPtr object = FindWindowObject(window);
  if (!object) return;
  RECT client;
  DWORD style;
  {
    // Rectangle and style are copied once, so both messages describe the same position even if the
    // WM_MOVE handler moves the window again. The lock is released before anything is sent.
    auto lock = LockUser();
    client = RECT{object->rect.left + object->client.left, object->rect.top + object->client.top,
                  object->rect.left + object->client.right,
                  object->rect.top + object->client.bottom};
    style = object->style;
  }
  if (!(position.flags & kNoClientMove))
    SendMessageW(window, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  if (!(position.flags & kNoClientSize)) {
    // The minimized bit is tested first, because a window minimized while maximized can carry
    // both.
    WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    SendMessageW(window, WM_SIZE, kind,
                 MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
}

}  // namespace

HELPINFO WindowHelpInfo(HWND item, POINT point) {
  return HELPINFO{sizeof(HELPINFO),
                  HELPINFO_WINDOW,
                  int(GetWindowLongPtrW(item, GWLP_ID)),
                  item,
                  GetWindowContextHelpId(item),
                  point};
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" BOOL WINAPI SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  auto lock = LockUser();
  window->contextHelpId = dwContextHelpId;
  return TRUE;
}

// Zero is returned for an invalid handle as well as for a stored id of zero.
extern "C" DWORD WINAPI GetWindowContextHelpId(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return 0;
  auto lock = LockUser();
  return window->contextHelpId;
}

extern "C" LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Each of these helpers returns true once it has dealt with the message and left its answer in
  // `result`. The switch below sees only what all of them let through.
  if (PaintDefaultMessage(hWnd, Msg, wParam, lParam, &result)) return result;
  if (ScrollBarNonClientMessage(hWnd, Msg, wParam, lParam, &result)) return result;
  if (MenuDefaultMessage(hWnd, Msg, wParam, lParam, &result)) return result;
  WindowPtr window = FindWindowObject(hWnd);
  if (!window) return 0;
  bool child = (window->style & WS_CHILD) != 0;
  switch (Msg) {
    // The answer must be TRUE: a zero from WM_NCCREATE makes the creation of the window fail.
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A name that starts with 0xFFFF is a resource number (a static control's icon), no text.
      if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName) &&
          create->lpszName[0] != 0xFFFF)
        SetText(window, create->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE:
      if (!lParam) return 0;
      // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
      // proposed window. Otherwise it is a bare RECT. Either one is overwritten with the client
      // area.
      return CalculateClient(window, wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                            : reinterpret_cast<RECT*>(lParam));
    case WM_NCHITTEST:
      return HitTestFrame(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT:
      return SetText(window, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      // wParam counts the terminator too. A size of 5 and the text "Window" copy "Wind" and a
      // zero, and return 4. A size of zero must leave here, since the subtraction below would wrap
      // around.
      if (!buffer || !wParam) return 0;
      auto lock = LockUser();
      size_t count = std::min(window->text.size(), size_t(wParam) - 1);
      std::copy(window->text.begin(), window->text.begin() + count, buffer);
      buffer[count] = 0;
      return LRESULT(count);
    }
    case WM_GETTEXTLENGTH: {
      auto lock = LockUser();
      return LRESULT(window->text.size());
    }
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_SYSCOMMAND:
      return SystemCommand(hWnd, wParam, lParam);
    case WM_KEYDOWN:
      // F1 counts only while Alt is up.
      if (wParam == VK_F1 && GetKeyState(VK_MENU) >= 0)
        AskForHelp(hWnd);
      else if (wParam == VK_APPS || (wParam == VK_F10 && ShiftDown()))
        AskForContextMenu(hWnd, -1);
      return 0;
    case WM_SYSKEYDOWN:
      // The command goes to the root, so Alt+F4 closes the top-level window even when a child has
      // the focus.
      if (wParam == VK_F4 && (lParam & kAltDown))
        SendMessageW(Root(hWnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_F10 && ShiftDown())
        AskForContextMenu(hWnd, -1);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      UINT lastKeyDown;
      {
        auto lock = LockUser();
        // The last key pressed tells a lone Alt from a combination: after Alt, F, release of Alt
        // it is F, and no menu opens.
        lastKeyDown = CurrentQueueLocked().lastKeyDown;
      }
      // Alt pressed and released alone, or F10 without Shift, opens the menu.
      if ((wParam == VK_MENU && lastKeyDown == VK_MENU) ||
          (wParam == VK_F10 && lastKeyDown == VK_F10 && !ShiftDown()))
        SendMessageW(Root(hWnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSCHAR:
      // The character travels in lParam. The lone Alt above sends zero there, which names no menu
      // item.
      if (lParam & kAltDown) SendMessageW(Root(hWnd), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_HELP: {
      // The HELPINFO is passed on unchanged, so whoever answers still learns which item the help
      // was asked for.
      HWND next = child ? GetParent(hWnd) : GetWindow(hWnd, GW_OWNER);
      return next ? SendMessageW(next, WM_HELP, wParam, lParam) : 0;
    }
    case WM_CONTEXTMENU:
      if (child)
        if (HWND parent = GetParent(hWnd)) SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_RBUTTONUP: {
      // Client coordinates are signed and must become screen coordinates for WM_CONTEXTMENU. The
      // non-client message below already carries screen coordinates and is passed on as it is.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hWnd, &point);
      AskForContextMenu(hWnd, MAKELPARAM(point.x, point.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      AskForContextMenu(hWnd, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      // A press only records window and button. The command waits for the release, so the user can
      // still slide off the button to cancel.
      if (CaptionButtonCommand(hWnd, int(wParam))) {
        auto lock = LockUser();
        ThreadQueue& queue = CurrentQueueLocked();
        queue.trackedCaptionWindow = hWnd;
        queue.trackedCaptionHit = int(wParam);
      }
      return 0;
    case WM_NCLBUTTONUP: {
      bool tracked;
      {
        auto lock = LockUser();
        ThreadQueue& queue = CurrentQueueLocked();
        // Window and button must both match: a press on close released over maximize does nothing.
        // The record is cleared by the release in either case.
        tracked = queue.trackedCaptionWindow == hWnd && queue.trackedCaptionHit == int(wParam);
        queue.trackedCaptionWindow = nullptr;
      }
      if (WPARAM command = tracked ? CaptionButtonCommand(hWnd, int(wParam)) : 0)
        SendMessageW(hWnd, WM_SYSCOMMAND, command, lParam);
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTSYSMENU)
        SendMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (wParam == HTCAPTION && (window->style & WS_MAXIMIZEBOX))
        SendMessageW(hWnd, WM_SYSCOMMAND, IsZoomed(hWnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      // The parent is asked first and its nonzero answer wins, so an ancestor can refuse
      // activation for all its children.
      if (child)
        if (HWND parent = GetParent(hWnd))
          if (LRESULT answer = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam))
            return answer;
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (child)
        if (HWND parent = GetParent(hWnd))
          if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        // A class without a cursor leads to FALSE, and the current cursor is left alone.
        if (auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hWnd, GCLP_HCURSOR))) {
          SetCursor(cursor);
          return TRUE;
        }
      }
      return FALSE;
    case WM_WINDOWPOSCHANGING:
      if (lParam) LimitWindowPosToTrackSize(reinterpret_cast<WINDOWPOS*>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      // WM_MOVE and WM_SIZE arise only here, so a window that handles WM_WINDOWPOSCHANGED without
      // passing it on does not get them from this change.
      if (lParam) SendMoveAndSize(hWnd, *reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_ACTIVATE:
      // The high word is set for a minimized window, which gets no focus. This is how the focus
      // follows ActivateWindow, which sends WM_ACTIVATE but sets no focus itself.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(hWnd);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hWnd) ReleaseCapture();
      return 0;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
    case WM_NCACTIVATE:
      return TRUE;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // -1 tells the list box to carry out its own default action for the key.
      return -1;
  }
  return 0;
}
