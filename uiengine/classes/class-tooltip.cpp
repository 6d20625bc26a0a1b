// The hover-help window: its class, its creation for a sheet state, the 750 ms tick that decides
// whether and where the tip shows, and its painting.
#include "uiengine/classes/class-tooltip-internal.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "uiengine/classes/class-registration-private.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

constexpr size_t kClassNameChars = 300;
// Used as the fill when uiCoreProcess.unicodeShell is false; with it set, Paint takes COLOR_INFOBK
// instead.
constexpr COLORREF kOwnLookBackground = RGB(255, 255, 128);
// The box around the text: 6 pixels wider and 5 higher than the text; the text starts 2 pixels
// down.
constexpr int kExtraWidth = 6;
constexpr int kExtraHeight = 5;
constexpr int kTextTop = 2;
// TooltipTick measures with these flags and Paint draws with them, so the box fits the text.
// Without DT_WORDBREAK, lines break just where the text itself has line ends.
constexpr UINT kTextFormat = DT_EXTERNALLEADING | DT_CENTER;

// The class name the registration composed, which the creation uses.
WCHAR tooltipClassName[kClassNameChars];
// The keyboard as it was when the last tooltip window was made: keys held then do not count as
// the user being busy.
BYTE keyboardSnapshot[256];

// WM_CREATE stores the handle at offset 0 of the window's extra bytes. A message that arrives
// before that reads zero and so finds no state.
HGLOBAL StateMemoryOf(HWND window) {
  return reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window, 0));
}

// The state of the window, locked for the scope.
class LockedTooltipState {
 public:
  explicit LockedTooltipState(HWND window) : memory_(StateMemoryOf(window)) {
    if (memory_) state_ = static_cast<UISheetState*>(GlobalLock(memory_));
    // A block without the expected magic is unlocked at once and reported as no state. Clearing
    // state_ also keeps the destructor from unlocking a second time.
    if (state_ && state_->magic != kSheetStateMagic) {
      GlobalUnlock(memory_);
      state_ = nullptr;
    }
  }
  ~LockedTooltipState() {
    if (state_) GlobalUnlock(memory_);
  }
  // A copy would unlock the same memory twice, so copying is ruled out.
  LockedTooltipState(const LockedTooltipState&) = delete;
  LockedTooltipState& operator=(const LockedTooltipState&) = delete;
  UISheetState* get() const { return state_; }

 private:
  HGLOBAL memory_;
  UISheetState* state_ = nullptr;
};

// Hiding a visible window sends WM_SHOWWINDOW, which restarts the timer. A window that is already
// hidden is left alone, and its ticks keep their rhythm.
void Hide(HWND tooltip) {
  if (IsWindowVisible(tooltip)) ShowWindow(tooltip, SW_HIDE);
}

// A mouse button, or a key that was not held when the window was made, is down.
bool UserBusy() {
  if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000))
    return true;
  BYTE keys[256] = {};
  // When the keyboard cannot be read, keys count as not pressed and the mouse buttons alone
  // decide.
  if (!GetKeyboardState(keys)) return false;
  // Bit 0x80 means the key is down. The toggle bit is ignored, so Caps Lock merely being on does
  // not count as busy.
  for (int key = 0; key < 256; ++key)
    if ((keys[key] & 0x80) && !(keyboardSnapshot[key] & 0x80)) return true;
  return false;
}

// The tooltips option of the frame above the page; on without a frame.
bool TooltipsEnabled(UISheetState* state) {
  if (!state->activePage) return true;
  HWND frame = FindSheetFrame(state->activePage);
  if (!frame) return true;
  SheetFrameData* data = GetSheetFrameData(frame, nullptr);
  if (!data) return true;
  // The flag is copied out before the frame data is released, and nothing reads data after that.
  bool enabled = (data->optionFlags & kOptionTooltips) != 0;
  ReleaseSheetFrameData(frame);
  return enabled;
}

// The innermost visible control of the page under the point: the first record whose control
// holds it, replaced by a later one only when the point is strictly closer to each of its edges.
const UIControlRecord* InnermostRecord(UISheetState* state, const UIPageDefinition* definition,
                                       POINT point, HWND* control) {
  const UIControlRecord* records = nullptr;
  LONG_PTR count = GetPageControlRecords(state->activePage, state, definition, &records);
  const UIControlRecord* found = nullptr;
  RECT foundRect{};
  for (LONG_PTR i = 0; i < count; ++i) {
    // A record without a window in the page yields null here and is passed over below, as are
    // hidden controls.
    HWND window = GetDlgItem(state->activePage, static_cast<int>(records[i].iCtrlId));
    RECT rect;
    // Both the rectangle and the point are in screen coordinates. PtInRect leaves out the right
    // and bottom edges, so neighbours that touch do not both match.
    if (!window || !IsWindowVisible(window) || !GetWindowRect(window, &rect) ||
        !PtInRect(&rect, point))
      continue;
    // A control at (10,10)-(200,100) gives way to a later one at (20,20)-(80,40), since that lies
    // inside on four sides. One at (10,20)-(80,40) shares the left edge and does not replace it.
    if (found && !(rect.left > foundRect.left && rect.top > foundRect.top &&
                   rect.right < foundRect.right && rect.bottom < foundRect.bottom))
      continue;
    found = &records[i];
    foundRect = rect;
    *control = window;
  }
  // *control is written only along with a found record, so on null the caller's value is
  // unchanged.
  return found;
}

HFONT MakeTooltipFont(HWND window, const UISheetState* state) {
  LOGFONTW face{};
  HDC dc = GetDC(window);
  // A negative height asks for the character height without internal leading. 8 points at 96 dots
  // per inch give MulDiv(8, 96, 72) = 11, so lfHeight is -11. Without a device context 96 is
  // assumed.
  face.lfHeight = -MulDiv(static_cast<int>(state->templateFontPointSize),
                          dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
  if (dc) ReleaseDC(window, dc);
  lstrcpynW(face.lfFaceName, state->templateFontFace, LF_FACESIZE);
  face.lfCharSet = DEFAULT_CHARSET;
  // The caller owns the font: WM_CREATE keeps it in the state and WM_DESTROY deletes it.
  return CreateFontIndirectW(&face);
}

void Paint(HWND window, UISheetState* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  HBRUSH brush =
      CreateSolidBrush(uiCoreProcess.unicodeShell ? GetSysColor(COLOR_INFOBK) : kOwnLookBackground);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  // One call draws both parts: the selected pen makes the one-pixel frame and the brush fills the
  // inside.
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  SetTextColor(dc, GetSysColor(uiCoreProcess.unicodeShell ? COLOR_INFOTEXT : COLOR_BTNTEXT));
  // Otherwise the text would be drawn on blocks of the context's background colour over the fill.
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = state->tooltipFont ? SelectObject(dc, state->tooltipFont) : nullptr;
  // The text is null from the moment a tick drops the old one until it keeps a new one; then just
  // the framed box is painted.
  if (state->tooltipText) {
    RECT text = client;
    text.top += kTextTop;
    DrawTextW(dc, state->tooltipText, -1, &text, kTextFormat);
  }
  if (oldFont) SelectObject(dc, oldFont);
  // The pen and brush must be out of the device context before they are deleted, so the old
  // objects go back first.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  EndPaint(window, &paint);
}

LRESULT CALLBACK TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* memory = static_cast<HGLOBAL*>(create->lpCreateParams);
      // lpCreateParams points to the creator's handle variable, so the handle is copied out here.
      // This has to come before LockedTooltipState below, which finds the state through the extra
      // bytes.
      SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(memory ? *memory : nullptr));
      LockedTooltipState state(window);
      // With no callback given, the timer sends WM_TIMER to this procedure.
      SetTimer(window, kTooltipTimerId, kTooltipPeriod, nullptr);
      if (state.get()) state.get()->tooltipFont = MakeTooltipFont(window, state.get());
      GetKeyboardState(keyboardSnapshot);
      {
        ScopedRightToLeft rightToLeft(create->hwndParent);
        // For a popup, hwndParent is the owner. The reading order is set by hand just where its
        // right-to-left data exists and does not report native mirroring.
        if (rightToLeft.get() && !rightToLeft.get()->nativeMirroring)
          SetWindowLongW(window, GWL_EXSTYLE,
                         GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_RTLREADING);
      }
      return 0;
    }
    case WM_DESTROY: {
      LockedTooltipState state(window);
      if (UISheetState* s = state.get()) {
        CoreFree(s->tooltipText);
        // The state is not freed with this window, so the pointers are cleared to keep later code
        // from using released text or a deleted font.
        s->tooltipText = nullptr;
        if (s->tooltipFont) DeleteObject(s->tooltipFont);
        s->tooltipFont = nullptr;
      }
      KillTimer(window, kTooltipTimerId);
      return 0;
    }
    case WM_SETFOCUS:
      return 1;
    case WM_NCHITTEST:
      // Mouse hits pass through to windows of the same thread below, so the tip does not get in
      // the way of the control it describes.
      return HTTRANSPARENT;
    case WM_SHOWWINDOW:
      // The next look comes a full period after showing or hiding.
      KillTimer(window, kTooltipTimerId);
      SetTimer(window, kTooltipTimerId, kTooltipPeriod, nullptr);
      return 0;
    case WM_TIMER: {
      LockedTooltipState state(window);
      if (state.get()) TooltipTick(window, state.get());
      return 0;
    }
    case WM_PAINT: {
      LockedTooltipState state(window);
      if (state.get()) {
        Paint(window, state.get());
        return 0;
      }
      // Without a state the default procedure handles the paint. It validates the window, which
      // stops WM_PAINT from coming again and again.
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// tooltipMouse is the anchor: the cursor position kept by the last tick that found the mouse
// moved. A tip therefore needs two ticks, one to set the anchor and a later one that finds the
// cursor still near it. While the tip is up, further ticks fetch the text and place the box anew.
void TooltipTick(HWND tooltip, UISheetState* state) {
  bool busy = UserBusy();
  bool enabled = !busy && TooltipsEnabled(state);
  POINT cursor{};
  GetCursorPos(&cursor);
  // With a double-click width of 4, a shift of 3 pixels still counts as resting and one of 4 does
  // not.
  bool resting = enabled &&
                 abs(cursor.x - state->tooltipMouse.x) < GetSystemMetrics(SM_CXDOUBLECLK) &&
                 abs(cursor.y - state->tooltipMouse.y) < GetSystemMetrics(SM_CYDOUBLECLK);
  if (!resting) {
    // While a key or button is down the anchor stays, so after the release a mouse that has not
    // moved counts as resting at the next tick.
    if (!busy) state->tooltipMouse = cursor;
    Hide(tooltip);
    return;
  }
  HWND under = WindowFromPoint(cursor);
  HWND owner = state->ownerWindow;
  // The owner must be the active window, and the cursor must be over it or one of its descendants;
  // another window lying on top hides the tip.
  if (!under || !owner || GetActiveWindow() != owner ||
      (under != owner && !IsChild(owner, under))) {
    Hide(tooltip);
    return;
  }
  LONG_PTR id = GetWindowLongW(under, GWL_ID);
  // A dependent dialog takes precedence over the current page, and its definition supplies the
  // records looked up below.
  const UIPageDefinition* definition = state->dependentDialog ? state->dependentDialog
                                                              : state->currentPage;
  const UIControlRecord* record = nullptr;
  // Id 0 names no particular control, so the records are searched by rectangle. InnermostRecord
  // asks for visible, not enabled, controls, so it can find one that WindowFromPoint passes over.
  if (state->activePage && id == 0) {
    HWND control = nullptr;
    record = InnermostRecord(state, definition, cursor, &control);
    if (record) {
      id = record->iCtrlId;
      under = control;
    }
  }
  // GW_CHILD gives the page's child at the top of the Z order. If that child is topmost, the tip
  // stays hidden.
  HWND topChild = state->activePage ? GetWindow(state->activePage, GW_CHILD) : nullptr;
  if (!state->activePage || (topChild && (GetWindowLongW(topChild, GWL_EXSTYLE) & WS_EX_TOPMOST))) {
    Hide(tooltip);
    return;
  }
  // The text shown last goes now; painting reads none until a new one is kept.
  CoreFree(state->tooltipText);
  state->tooltipText = nullptr;
  // Skipped when the search by rectangle has already found the record.
  if (!record) record = FindControlRecord(state->activePage, state, definition, id);
  if (!record) {
    Hide(tooltip);
    return;
  }
  LPCWSTR text = ControlHelpText(state->activePage, record, state, id, &cursor);
  if (!text || !*text) {
    Hide(tooltip);
    return;
  }
  size_t length = static_cast<size_t>(lstrlenW(text));
  // Painting happens later, in WM_PAINT, so the state gets its own copy, with room for the
  // terminating null.
  auto* copy = static_cast<LPWSTR>(CoreAlloc((length + 1) * sizeof(WCHAR)));
  if (!copy) {
    Hide(tooltip);
    return;
  }
  memcpy(copy, text, (length + 1) * sizeof(WCHAR));
  RECT size{};
  HDC dc = GetDC(tooltip);
  if (dc) {
    // The font must be the one Paint selects, or the measured size would not fit the drawn text.
    // DT_CALCRECT only fills in size and draws nothing.
    HGDIOBJ old = state->tooltipFont ? SelectObject(dc, state->tooltipFont) : nullptr;
    DrawTextW(dc, copy, -1, &size, kTextFormat | DT_CALCRECT);
    if (old) SelectObject(dc, old);
  }
  int width = size.right - size.left + kExtraWidth;
  int height = size.bottom - size.top + kExtraHeight;
  // With a 32 by 32 cursor the offsets are 12 and 15, so a mouse at (100, 100) puts the box at
  // (112, 115).
  int x = cursor.x + GetSystemMetrics(SM_CXCURSOR) / 2 - 4;
  int y = cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 - 1;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  int screenWidth = dc ? GetDeviceCaps(dc, HORZRES) : GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = dc ? GetDeviceCaps(dc, VERTRES) : GetSystemMetrics(SM_CYSCREEN);
  if (dc) ReleaseDC(tooltip, dc);
  // A box 120 wide at x = 950 on a screen 1024 wide moves back to 904.
  if (x + width > screenWidth) x = screenWidth - width;
  if (y + height > screenHeight) y = screenHeight - height;
  // From here the state owns the copy; the next tick that gets this far, or WM_DESTROY, frees it.
  state->tooltipText = copy;
  // SWP_NOACTIVATE leaves the owner active. If the tip took activation, the GetActiveWindow check
  // would hide it at the next tick.
  SetWindowPos(tooltip, nullptr, x, y, width, height,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
  // A new text may need the same size and place, in which case moving the window alone would not
  // repaint it.
  InvalidateRect(tooltip, nullptr, TRUE);
}

LONG_PTR RegisterTooltipClass(HMODULE module, LPCWSTR classPrefix) {
  // Fills tooltipClassName, which CreateTooltipWindow needs, so registration has to come before
  // creation.
  if (!ComposeClassName(classPrefix, kTooltipClassSuffix, tooltipClassName, kClassNameChars))
    return 0;
  // Background brush 1: system colour 0.
  return RegisterCoreWindowClass(module, classPrefix, kTooltipClassSuffix, &TooltipWndProc,
                                 reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(1)));
}

LONG_PTR UnregisterTooltipClass(HMODULE module, LPCWSTR classPrefix) {
  return UnregisterCoreWindowClass(module, classPrefix, kTooltipClassSuffix);
}

HWND CreateTooltipWindow(HWND owner, HGLOBAL stateMemory) {
  // An empty name means that no class name has been composed yet.
  if (!tooltipClassName[0]) return nullptr;
  // The window starts hidden and without size; the first successful tick gives it both.
  // WS_DISABLED keeps mouse and keyboard input away. Passing the address of the parameter works
  // because WM_CREATE reads it before CreateWindowExW returns.
  return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, tooltipClassName, nullptr,
                         WS_POPUP | WS_DISABLED, 0, 0, 0, 0, owner, nullptr, uiCoreProcess.module,
                         &stateMemory);
}
