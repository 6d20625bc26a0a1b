// The caret: one per thread, owned by a window of that thread, drawn by inverting its rectangle
// on the window (through its bitmap for a bitmap caret, in a grey pattern for a grey one) and
// blinking on the virtual clock: shown for a blink time, hidden for the next, and so on from the
// moment it was last shown or moved. The caret follows the clock when its thread looks at its
// queue; a window's BeginPaint takes the caret off the window (and its children) until EndPaint
// puts it back, so that painting never leaves stale inverted pixels.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include <platform/user.h>

#include "user/paint-private.h"
#include "user/window-private.h"

namespace platform::user {
namespace {

constexpr UINT kDefaultBlinkTime = 530;
const HBITMAP kGreyCaret = reinterpret_cast<HBITMAP>(1);

struct Caret {
  HWND window = nullptr;
  HBITMAP bitmap = nullptr;  // null: solid; kGreyCaret: grey; else the bitmap inverted with
  SIZE size{0, 0};
  POINT position{0, 0};
  int hideCount = 1;               // a caret is made hidden
  std::vector<HWND> paintHolders;  // windows between BeginPaint and EndPaint that hold it off
  bool drawn = false;              // inverted on the window now
  DWORD blinkStart = 0;            // when it was last shown or moved
};

std::mutex caretLock;  // guards the map; each caret is touched by its own thread only
UINT blinkTime = kDefaultBlinkTime;

std::map<DWORD, Caret>& Carets() {
  static auto* carets = new std::map<DWORD, Caret>;
  return *carets;
}

// The calling thread's caret, null when it has none.
Caret* ThreadCaret() {
  std::lock_guard<std::mutex> guard(caretLock);
  auto found = Carets().find(GetCurrentThreadId());
  return found == Carets().end() ? nullptr : &found->second;
}

UINT BlinkTime() {
  std::lock_guard<std::mutex> guard(caretLock);
  return blinkTime;
}

// Whether the caret is in the shown half of its blink now.
bool BlinkShows(const Caret& caret) {
  UINT period = BlinkTime();
  if (period == 0 || period == INFINITE) return true;
  return (DWORD(ClockNow() - caret.blinkStart) / period) % 2 == 0;
}

void Invert(const Caret& caret) {
  HDC dc = GetDC(caret.window);
  if (!dc) return;
  int x = caret.position.x, y = caret.position.y;
  if (caret.bitmap == kGreyCaret) {
    HBRUSH grey = CreateDitherBrush();
    HGDIOBJ old = SelectObject(dc, grey);
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    PatBlt(dc, x, y, caret.size.cx, caret.size.cy, PATINVERT);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(dc, old);
    DeleteObject(grey);
  } else if (caret.bitmap) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, caret.bitmap);
    BitBlt(dc, x, y, caret.size.cx, caret.size.cy, source, 0, 0, SRCINVERT);
    SelectObject(source, old);
    DeleteDC(source);
  } else {
    PatBlt(dc, x, y, caret.size.cx, caret.size.cy, DSTINVERT);
  }
  ReleaseDC(caret.window, dc);
}

// Brings what the window shows in line with the caret's state.
void Sync(Caret& caret) {
  if (!IsWindow(caret.window)) {
    caret.drawn = false;
    return;
  }
  bool shown = caret.hideCount == 0 && caret.paintHolders.empty() && BlinkShows(caret);
  if (shown == caret.drawn) return;
  Invert(caret);
  caret.drawn = shown;
}

// The thread's caret if `window` owns it (any window for null), with ERROR_ACCESS_DENIED else.
Caret* OwnedCaret(HWND window) {
  Caret* caret = ThreadCaret();
  if (!caret || (window && caret->window != window)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return caret;
}

}  // namespace

void CaretFollowClock() {
  if (Caret* caret = ThreadCaret()) Sync(*caret);
}

void CaretHoldForPaint(HWND window) {
  Caret* caret = ThreadCaret();
  if (!caret || (caret->window != window && !IsChild(window, caret->window))) return;
  caret->paintHolders.push_back(window);
  Sync(*caret);
}

void CaretReleaseAfterPaint(HWND window) {
  Caret* caret = ThreadCaret();
  if (!caret) return;
  auto holder = std::find(caret->paintHolders.begin(), caret->paintHolders.end(), window);
  if (holder == caret->paintHolders.end()) return;
  caret->paintHolders.erase(holder);
  Sync(*caret);
}

}  // namespace platform::user

using namespace platform::user;

extern "C" BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight) {
  DWORD owner = GetWindowThreadProcessId(hWnd, nullptr);
  if (!owner || owner != GetCurrentThreadId()) {
    SetLastError(owner ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Caret made;
  made.window = hWnd;
  made.bitmap = hBitmap;
  if (hBitmap && hBitmap != kGreyCaret) {
    BITMAP info{};
    if (GetObjectW(hBitmap, sizeof info, &info) != sizeof info) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    made.size = SIZE{info.bmWidth, info.bmHeight};
  } else {
    made.size = SIZE{nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER),
                     nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER)};
  }
  DestroyCaret();
  std::lock_guard<std::mutex> guard(caretLock);
  Carets()[GetCurrentThreadId()] = made;
  return TRUE;
}

extern "C" BOOL WINAPI DestroyCaret(void) {
  Caret* caret = OwnedCaret(nullptr);
  if (!caret) return FALSE;
  caret->hideCount = 1;
  Sync(*caret);
  std::lock_guard<std::mutex> guard(caretLock);
  Carets().erase(GetCurrentThreadId());
  return TRUE;
}

extern "C" BOOL WINAPI ShowCaret(HWND hWnd) {
  Caret* caret = OwnedCaret(hWnd);
  if (!caret) return FALSE;
  if (caret->hideCount > 0 && --caret->hideCount == 0) caret->blinkStart = ClockNow();
  Sync(*caret);
  return TRUE;
}

extern "C" BOOL WINAPI HideCaret(HWND hWnd) {
  Caret* caret = OwnedCaret(hWnd);
  if (!caret) return FALSE;
  ++caret->hideCount;
  Sync(*caret);
  return TRUE;
}

// A moved caret is shown at once at its new place, its blink starting again.
extern "C" BOOL WINAPI SetCaretPos(int X, int Y) {
  Caret* caret = OwnedCaret(nullptr);
  if (!caret) return FALSE;
  if (caret->position.x == X && caret->position.y == Y) return TRUE;
  if (caret->drawn) {
    Invert(*caret);
    caret->drawn = false;
  }
  caret->position = POINT{X, Y};
  caret->blinkStart = ClockNow();
  Sync(*caret);
  return TRUE;
}

extern "C" BOOL WINAPI GetCaretPos(LPPOINT lpPoint) {
  Caret* caret = OwnedCaret(nullptr);
  if (!caret || !lpPoint) return FALSE;
  *lpPoint = caret->position;
  return TRUE;
}

extern "C" BOOL WINAPI SetCaretBlinkTime(UINT uMSeconds) {
  {
    std::lock_guard<std::mutex> guard(caretLock);
    blinkTime = uMSeconds;
  }
  CaretFollowClock();
  return TRUE;
}

extern "C" UINT WINAPI GetCaretBlinkTime(void) { return BlinkTime(); }
