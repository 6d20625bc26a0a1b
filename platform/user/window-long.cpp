// A window's values: Get/SetWindowLongPtrW (the procedure with CallWindowProcW for subclassing,
// the styles with WM_STYLECHANGING and WM_STYLECHANGED, the id, the user data, the instance, the
// owner and the extra bytes), properties and texts.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include <platform/text.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

// The sign is checked before the cast, which would turn a negative index into a huge one. With 8
// extra bytes, a 4-byte value fits at index 4 but an 8-byte one only at index 0.
bool ExtraBytesFit(const Window& window, int index, size_t size) {
  return index >= 0 && size_t(index) + size <= window.extraBytes.size();
}

// The value at an index, or false with ERROR_INVALID_INDEX.
bool ReadValue(HWND handle, int index, size_t size, LONG_PTR* value) {
  WindowPtr window = CheckWindow(handle);
  if (!window) return false;
  auto lock = LockUser();
  // The named values are found by their negative indexes whatever the size; callers cut the result
  // down. Any other index is an offset into the extra bytes.
  switch (index) {
    case GWLP_WNDPROC:
      *value = reinterpret_cast<LONG_PTR>(window->procedure);
      return true;
    case GWLP_HINSTANCE:
      *value = reinterpret_cast<LONG_PTR>(window->instance);
      return true;
    case GWLP_HWNDPARENT:
      *value =
          reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) ? window->parent : window->owner);
      return true;
    // Going through LONG sign-extends the style, so one with WS_POPUP (0x80000000) reads as a
    // negative value on 64-bit builds.
    case GWL_STYLE:
      *value = LONG_PTR(LONG(window->style));
      return true;
    case GWL_EXSTYLE:
      *value = LONG_PTR(LONG(window->exStyle));
      return true;
    case GWLP_USERDATA:
      *value = window->userData;
      return true;
    // For a child this is its control id, for other windows the menu bar handle.
    case GWLP_ID:
      *value = LONG_PTR(window->id);
      return true;
  }
  if (!ExtraBytesFit(*window, index, size)) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  *value = 0;
  // Copied with memcpy because the index need not be aligned. A LONG is sign-extended into the
  // result, a WORD is zero-extended.
  if (size == sizeof(LONG_PTR)) {
    std::memcpy(value, window->extraBytes.data() + index, size);
  } else if (size == sizeof(LONG)) {
    LONG v;
    std::memcpy(&v, window->extraBytes.data() + index, size);
    *value = v;
  } else {
    WORD v;
    std::memcpy(&v, window->extraBytes.data() + index, size);
    *value = v;
  }
  return true;
}

// The caller must have checked the handle. The lock is taken only around the two accesses to the
// style, never while messages are sent, since their handlers may call back into these functions.
LONG_PTR ChangeStyle(HWND handle, int index, DWORD newStyle) {
  WindowPtr window = FindWindowObject(handle);
  DWORD oldStyle;
  {
    auto lock = LockUser();
    oldStyle = index == GWL_STYLE ? window->style : window->exStyle;
  }
  STYLESTRUCT change{oldStyle, newStyle};
  SendMessageW(handle, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&change));
  // The WM_STYLECHANGING handler may have destroyed the window.
  if (!IsWindow(handle)) return 0;
  bool visibilityChanged;
  bool visible;
  {
    auto lock = LockUser();
    DWORD& field = index == GWL_STYLE ? window->style : window->exStyle;
    // Takes the style from the structure, not from the argument, because the handler may have
    // changed it.
    field = change.styleNew;
    visibilityChanged = index == GWL_STYLE && ((oldStyle ^ field) & WS_VISIBLE);
    visible = (window->style & WS_VISIBLE) != 0;
  }
  // Follows the style actually stored, so a handler that restored WS_VISIBLE causes no showing or
  // hiding.
  if (visibilityChanged) PaintWindowShown(handle, visible);
  SendMessageW(handle, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&change));
  return LONG_PTR(LONG(oldStyle));
}

// Returns the former value. As that can itself be 0, the last error is cleared on success so
// callers can tell it from a failure.
LONG_PTR WriteValue(HWND handle, int index, size_t size, LONG_PTR value) {
  WindowPtr window = CheckWindow(handle);
  if (!window) return 0;
  if (IsDesktop(handle)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // Style changes and reparenting are handed on before the lock is taken below.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    // Cleared before the change rather than after it, so an error set by a message handler is
    // kept.
    SetLastError(0);
    return ChangeStyle(handle, index, DWORD(value));
  }
  if (index == GWLP_HWNDPARENT && (window->style & WS_CHILD))
    return reinterpret_cast<LONG_PTR>(SetParent(handle, reinterpret_cast<HWND>(value)));
  auto lock = LockUser();
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      // A window must always have a procedure, so null is refused and the old one stays.
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      // The old procedure is returned so that a subclass can pass messages on to it with
      // CallWindowProcW.
      old = reinterpret_cast<LONG_PTR>(window->procedure);
      window->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(window->instance);
      window->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT: {
      old = reinterpret_cast<LONG_PTR>(window->owner);
      HWND owner = reinterpret_cast<HWND>(value);
      WindowPtr ownerWindow = FindWindowObject(owner);
      // An owner is always a top-level window: a child given here is replaced by its root. The
      // desktop or an unknown handle leaves the window without an owner.
      window->owner = ownerWindow && !IsDesktop(owner) ? RootWindowLocked(*ownerWindow) : nullptr;
      break;
    }
    case GWLP_USERDATA:
      old = window->userData;
      window->userData = value;
      break;
    case GWLP_ID:
      old = LONG_PTR(window->id);
      window->id = UINT_PTR(value);
      break;
    default:
      if (!ExtraBytesFit(*window, index, size)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      // Exactly `size` bytes are exchanged, so values next to this one are untouched.
      BYTE* slot = window->extraBytes.data() + index;
      if (size == sizeof(LONG_PTR)) {
        std::memcpy(&old, slot, size);
        std::memcpy(slot, &value, size);
      } else if (size == sizeof(LONG)) {
        LONG oldValue, newValue = LONG(value);
        std::memcpy(&oldValue, slot, size);
        std::memcpy(slot, &newValue, size);
        old = oldValue;
      } else {
        WORD oldValue, newValue = WORD(value);
        std::memcpy(&oldValue, slot, size);
        std::memcpy(slot, &newValue, size);
        old = oldValue;
      }
  }
  SetLastError(0);
  return old;
}

// A property's name: a string, or an integer atom.
bool PropertyMatches(const WindowProperty& property, LPCWSTR name) {
  // Callers must reject a null name first, as it would count as atom 0 here.
  if (IS_INTRESOURCE(name)) return property.atom == ATOM(reinterpret_cast<ULONG_PTR>(name));
  // A property without a string was set by atom and cannot match a string name.
  if (property.name.empty()) return false;
  return EqualNoCase(property.name, name);
}

}  // namespace

// The id field doubles as the menu handle. In a child it is a control id, so a child has no menu
// bar.
HMENU WindowMenuBar(HWND handle) {
  WindowPtr window = FindWindowObject(handle);
  if (!window) return nullptr;
  auto lock = LockUser();
  return (window->style & WS_CHILD) ? nullptr : reinterpret_cast<HMENU>(window->id);
}

bool SetWindowMenuBar(HWND handle, HMENU menu) {
  WindowPtr window = CheckWindow(handle);
  if (!window || IsDesktop(handle)) return false;
  {
    auto lock = LockUser();
    if (window->style & WS_CHILD) return false;
    window->id = reinterpret_cast<UINT_PTR>(menu);
  }
  // Moves and resizes nothing; SWP_FRAMECHANGED alone makes the frame be worked out again for the
  // new menu. Called after the lock is released.
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

}  // namespace platform::user

using namespace platform;
using namespace platform::user;

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  LONG_PTR value = 0;
  return ReadValue(hWnd, nIndex, sizeof(LONG_PTR), &value) ? value : 0;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return WriteValue(hWnd, nIndex, sizeof(LONG_PTR), dwNewLong);
}

// On 64-bit builds a pointer, such as the procedure, loses its upper half here; the LongPtr form
// keeps it.
extern "C" LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  LONG_PTR value = 0;
  return ReadValue(hWnd, nIndex, sizeof(LONG), &value) ? LONG(value) : 0;
}

extern "C" LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  return LONG(WriteValue(hWnd, nIndex, sizeof(LONG), dwNewLong));
}

// Negative indexes, which name the window's fixed values, are refused, so only extra bytes can be
// read as words.
extern "C" WORD WINAPI GetWindowWord(HWND hWnd, int nIndex) {
  LONG_PTR value = 0;
  if (nIndex < 0) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return ReadValue(hWnd, nIndex, sizeof(WORD), &value) ? WORD(value) : 0;
}

extern "C" WORD WINAPI SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord) {
  if (nIndex < 0) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return WORD(WriteValue(hWnd, nIndex, sizeof(WORD), wNewWord));
}

// Calls the procedure directly on the current thread. A null procedure gives 0.
extern "C" LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                          LPARAM lParam) {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return FALSE;
  // An integer atom must not be dereferenced, so the test for an empty string applies only to real
  // strings.
  if (!lpString || (!IS_INTRESOURCE(lpString) && !*lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = LockUser();
  // Setting an existing name replaces its data in place, so a name occurs at most once and keeps
  // its position.
  for (WindowProperty& property : window->properties)
    if (PropertyMatches(property, lpString)) {
      property.data = hData;
      return TRUE;
    }
  WindowProperty property;
  if (IS_INTRESOURCE(lpString))
    property.atom = ATOM(reinterpret_cast<ULONG_PTR>(lpString));
  else
    property.name = lpString;
  property.data = hData;
  window->properties.push_back(std::move(property));
  return TRUE;
}

// Null means either that there is no such property or that its data is null.
extern "C" HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString) {
  WindowPtr window = FindWindowObject(hWnd);
  if (!window || !lpString) return nullptr;
  auto lock = LockUser();
  for (const WindowProperty& property : window->properties)
    if (PropertyMatches(property, lpString)) return property.data;
  return nullptr;
}

// Hands the data back to the caller and does nothing else with it; only the list entry goes.
extern "C" HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString) {
  WindowPtr window = FindWindowObject(hWnd);
  if (!window || !lpString) return nullptr;
  auto lock = LockUser();
  auto& properties = window->properties;
  for (auto it = properties.begin(); it != properties.end(); ++it)
    if (PropertyMatches(*it, lpString)) {
      HANDLE data = it->data;
      properties.erase(it);
      return data;
    }
  return nullptr;
}

extern "C" int WINAPI EnumPropsExW(HWND hWnd, PROPENUMPROCEXW lpEnumFunc, LPARAM lParam) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpEnumFunc) return -1;
  // The callback runs on a copy and without the lock, so it may add or remove properties without
  // disturbing the loop.
  std::vector<WindowProperty> properties;
  {
    auto lock = LockUser();
    properties = window->properties;
  }
  // The newest first; the procedure may remove the property it is given.
  int result = -1;
  for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
    // An atom is passed in place of a string pointer. A string belongs to the copy, so it is valid
    // only during the enumeration.
    LPWSTR name = it->name.empty() ? MAKEINTRESOURCEW(it->atom) : it->name.data();
    // The last answer becomes the result and 0 stops the loop. Without any properties the result
    // stays -1.
    result = lpEnumFunc(hWnd, name, it->data, ULONG_PTR(lParam));
    if (!result) break;
  }
  return result;
}

// The window's procedure decides what happens to the text, so a subclass can intercept or refuse
// it.
extern "C" BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!CheckWindow(hWnd)) return FALSE;
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0;
}

extern "C" int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window || !lpString || nMaxCount <= 0) return 0;
  if (window->threadId == GetCurrentThreadId())
    return int(
        SendMessageW(hWnd, WM_GETTEXT, WPARAM(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
  // Another thread's window: its text as the window system keeps it, without asking it.
  auto lock = LockUser();
  // The limit counts the terminating null: "Hello" with a limit of 4 copies "Hel" and returns 3.
  int count = std::min<int>(int(window->text.size()), nMaxCount - 1);
  std::copy(window->text.begin(), window->text.begin() + count, lpString);
  lpString[count] = 0;
  return count;
}

extern "C" int WINAPI GetWindowTextLengthW(HWND hWnd) {
  WindowPtr window = CheckWindow(hWnd);
  if (!window) return 0;
  // Split as in GetWindowTextW: the thread's own window is asked by message, while for another
  // thread's the stored text is measured, so the caller never waits for that thread to answer.
  if (window->threadId == GetCurrentThreadId())
    return int(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
  auto lock = LockUser();
  return int(window->text.size());
}
