// SetWindowTheme: what each window was given is remembered beside the window's handle, and
// forgotten with the window (an entry whose window object is gone, or whose handle now names
// another window, is stale).
#include <windows.h>
#include <uxtheme.h>

#include <map>
#include <memory>
#include <mutex>

#include <platform/handle-table.h>

#include "uxtheme/uxtheme-private.h"

namespace platform::uxtheme {
namespace {

struct Remembered {
  std::weak_ptr<HandleObject> window;
  WindowTheme theme;
};

std::mutex themeLock;
std::map<DWORD, Remembered> windowThemes;  // by window handle value; guarded by themeLock

// The entry of the window, stale ones dropped; themeLock held.
Remembered* EntryOf(DWORD handle) {
  auto entry = windowThemes.find(handle);
  if (entry == windowThemes.end()) return nullptr;
  std::shared_ptr<HandleObject> current = LookupHandle(handle, HandleKind::Window);
  if (!current || entry->second.window.lock() != current) {
    windowThemes.erase(entry);
    return nullptr;
  }
  return &entry->second;
}

void DropStaleEntries() {
  for (auto entry = windowThemes.begin(); entry != windowThemes.end();)
    entry = entry->second.window.expired() ? windowThemes.erase(entry) : std::next(entry);
}

}  // namespace

WindowTheme WindowThemeOf(HWND window) {
  std::lock_guard<std::mutex> guard(themeLock);
  Remembered* entry = EntryOf(HandleValue(window));
  return entry ? entry->theme : WindowTheme{};
}

}  // namespace platform::uxtheme

extern "C" HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) {
  using namespace platform::uxtheme;
  DWORD handle = platform::HandleValue(hwnd);
  std::shared_ptr<platform::HandleObject> window =
      platform::LookupHandle(handle, platform::HandleKind::Window);
  if (!window) return E_HANDLE;
  WindowTheme theme;
  theme.hasSubAppName = pszSubAppName != nullptr;
  if (pszSubAppName) theme.subAppName = pszSubAppName;
  theme.hasSubIdList = pszSubIdList != nullptr;
  if (pszSubIdList) theme.subIdList = pszSubIdList;
  std::lock_guard<std::mutex> guard(themeLock);
  DropStaleEntries();
  if (!theme.hasSubAppName && !theme.hasSubIdList)
    windowThemes.erase(handle);
  else
    windowThemes[handle] = {window, std::move(theme)};
  return S_OK;
}
