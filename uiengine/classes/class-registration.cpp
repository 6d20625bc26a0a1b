// The registration the UI core's own window classes share.
#include "uiengine/classes/class-registration-private.h"

#include "uiengine/controls/control-type-internal.h"

namespace {

// Room for the longest class name: the prefix and the suffix.
constexpr size_t kClassNameChars = 300;

}  // namespace

// A second call for the same name answers 1 and leaves the class that is there as it was: its
// procedure and background stay, and the ones passed now are ignored.
LONG_PTR RegisterCoreWindowClass(HMODULE module, LPCWSTR classPrefix, LPCWSTR suffix,
                                 WNDPROC procedure, HBRUSH background) {
  WCHAR name[kClassNameChars];
  if (!ComposeClassName(classPrefix, suffix, name, kClassNameChars)) return 0;
  WNDCLASSW existing;
  if (GetClassInfoW(module, name, &existing)) return 1;
  WNDCLASSW windowClass{};
  windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  // This slot, at offset 0, starts as zero in a new window, so a procedure can read a null state
  // before it has stored one.
  windowClass.cbWndExtra = sizeof(LONG_PTR);
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass) != 0;
}

LONG_PTR UnregisterCoreWindowClass(HMODULE module, LPCWSTR classPrefix, LPCWSTR suffix) {
  WCHAR name[kClassNameChars];
  if (!ComposeClassName(classPrefix, suffix, name, kClassNameChars)) return 1;
  WNDCLASSW existing;
  // UnregisterClassW fails while a window of the class still exists; that result is dropped.
  if (GetClassInfoW(module, name, &existing)) UnregisterClassW(name, module);
  return 1;
}
