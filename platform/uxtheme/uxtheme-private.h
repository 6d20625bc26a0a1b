// UxTheme.dll's own declarations, shared by its aspects (the mode, the theme data, the windows'
// styles, the parent background) and its tests.
#ifndef VELMAR_PLATFORM_UXTHEME_PRIVATE_H
#define VELMAR_PLATFORM_UXTHEME_PRIVATE_H

#include <windows.h>
#include <uxtheme.h>

#include <string>

namespace platform::uxtheme {

// Whether the root's "VisualStyles" has visual styles on (1) or the classic look (0).
bool VisualStylesActive();

// What SetWindowTheme last gave the window (both null when it never did, or gave nulls).
struct WindowTheme {
  bool hasSubAppName = false;
  std::u16string subAppName;
  bool hasSubIdList = false;
  std::u16string subIdList;
  // Two empty strings switch the window's visual style off.
  bool SwitchedOff() const {
    return hasSubAppName && hasSubIdList && subAppName.empty() && subIdList.empty();
  }
};
WindowTheme WindowThemeOf(HWND window);

}  // namespace platform::uxtheme

#endif
