// The visual-style mode of the root and the theme data: with the classic look nothing is themed;
// with visual styles on, a window (unless its style was switched off) gets theme data for the
// classes the platform's style draws. Drawing itself stays classic in both modes.
#include <windows.h>
#include <uxtheme.h>

#include <memory>
#include <string_view>

#include <platform/handle-table.h>
#include <platform/root-settings.h>
#include <platform/text.h>

#include "uxtheme/uxtheme-private.h"

namespace platform::uxtheme {
namespace {

// The classes of the platform's visual style.
constexpr std::u16string_view kThemedClasses[] = {u"Window", u"Dialog", u"TabCtrl", u"Button"};

struct ThemeData : HandleObject {
  ThemeData() : HandleObject(HandleKind::Theme) {}
  HWND window = nullptr;
  std::u16string className;  // the class of the list it was opened for
};

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// The first class of the list (names split by ';' or ',') that the style draws; empty for none.
std::u16string ThemedClassOf(std::u16string_view list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(u";,", start);
    if (end == std::u16string_view::npos) end = list.size();
    std::u16string_view name = Trimmed(list.substr(start, end - start));
    for (std::u16string_view themed : kThemedClasses)
      if (!name.empty() && EqualNoCase(name, themed)) return std::u16string(themed);
    start = end + 1;
  }
  return {};
}

}  // namespace

bool VisualStylesActive() { return GetRootSettingNumber("VisualStyles", 0) == 1; }

}  // namespace platform::uxtheme

using namespace platform::uxtheme;

extern "C" BOOL WINAPI IsThemeActive(void) { return VisualStylesActive(); }

extern "C" BOOL WINAPI IsAppThemed(void) { return VisualStylesActive(); }

extern "C" HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
  if (!pszClassList || !VisualStylesActive()) return nullptr;
  if (hwnd && (!IsWindow(hwnd) || WindowThemeOf(hwnd).SwitchedOff())) return nullptr;
  std::u16string className = ThemedClassOf(pszClassList);
  if (className.empty()) return nullptr;
  auto data = std::make_shared<ThemeData>();
  data->window = hwnd;
  data->className = std::move(className);
  return platform::HandleFromValue<HTHEME>(platform::InsertHandle(std::move(data)));
}

extern "C" HRESULT WINAPI CloseThemeData(HTHEME hTheme) {
  return platform::RemoveHandle(platform::HandleValue(hTheme), platform::HandleKind::Theme)
             ? S_OK
             : E_HANDLE;
}
