// The visual-style wrapper: each object loads UxTheme.dll from the system directory the first
// time one of its entry points is wanted, at most once, and caches each entry point, or its
// fallback when the module or the export is missing.
#include "uiengine/sheet/theme-api-internal.h"

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"

namespace {

// Routes theme calls through per-object entry slots, so callers need not know whether the real
// export or a fallback answers. Entry fills a slot on its first use, loading the module if needed,
// and later calls reuse it. The page functions find the control's sheet frame, lock its data, use
// the wrapper kept there and then release the data. Only IsPageThemed creates that wrapper; the
// drawing and window-theme calls work with one that already exists.
constexpr WCHAR kThemeModuleName[] = u"\\UxTheme.dll";

// The answers without the module: no theme, nothing done.
HTHEME WINAPI NoOpenThemeData(HWND, LPCWSTR) { return nullptr; }
HRESULT WINAPI NoCloseThemeData(HTHEME) { return E_FAIL; }
BOOL WINAPI NoIsThemeActive() { return FALSE; }
HRESULT WINAPI NoSetWindowTheme(HWND, LPCWSTR, LPCWSTR) { return E_FAIL; }
HRESULT WINAPI NoDrawThemeParentBackground(HWND, HDC, const RECT*) { return E_FAIL; }

// Converting a function pointer to another function type and back is valid, but calling it needs
// the original type, so each fallback must match its export's signature and calling convention.
template <class Function>
FARPROC AsEntry(Function function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct ThemeEntryInfo {
  const char* name;
  FARPROC fallback;
};

// Entry indexes this table by ThemeEntry value, so the rows must stay in the enum's order.
const ThemeEntryInfo kThemeEntries[kThemeEntryCount] = {
    {"OpenThemeData", AsEntry(&NoOpenThemeData)},
    {"CloseThemeData", AsEntry(&NoCloseThemeData)},
    {"IsThemeActive", AsEntry(&NoIsThemeActive)},
    {"SetWindowTheme", AsEntry(&NoSetWindowTheme)},
    {"DrawThemeParentBackground", AsEntry(&NoDrawThemeParentBackground)},
};

void LoadThemeModule(ThemeApi* api) {
  // Set before anything can fail, so an early return also counts as the one attempt.
  api->loadTried = TRUE;
  WCHAR path[MAX_PATH];
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  size_t nameLength = sizeof kThemeModuleName / sizeof(WCHAR);  // with its terminator
  // GetSystemDirectoryW gives 0 on failure and the required size when the buffer is too small;
  // this catches both. A 19-character directory plus the 13 characters of the name, terminator
  // included, needs 32.
  if (length == 0 || length + nameLength > MAX_PATH) return;
  for (size_t i = 0; i < nameLength; ++i) path[length + i] = kThemeModuleName[i];
  api->module = LoadLibraryW(path);
}

template <class Function>
Function Entry(ThemeApi* api, ThemeEntry entry) {
  // A reference, so the assignment below caches the result in the object. A fallback stored here
  // stays for the object's lifetime.
  FARPROC& slot = api->entries[entry];
  if (!slot) {
    if (!api->module && !api->loadTried) LoadThemeModule(api);
    FARPROC found = api->module ? GetProcAddress(api->module, kThemeEntries[entry].name) : nullptr;
    slot = found ? found : kThemeEntries[entry].fallback;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(slot));
}

using OpenThemeDataEntry = HTHEME(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataEntry = HRESULT(WINAPI*)(HTHEME);
using IsThemeActiveEntry = BOOL(WINAPI*)();
using SetWindowThemeEntry = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
using DrawThemeParentBackgroundEntry = HRESULT(WINAPI*)(HWND, HDC, const RECT*);

void OpenTheme(ThemeApi* api, HWND window, LPCWSTR classList) {
  // Closes a handle already held, since overwriting it would leak it.
  if (api->theme) Entry<CloseThemeDataEntry>(api, kThemeCloseThemeData)(api->theme);
  api->theme = Entry<OpenThemeDataEntry>(api, kThemeOpenThemeData)(window, classList);
}

// The sheet frame's wrapper for a control of one of its pages, made on first use when `make`;
// the frame data stays locked until ReleaseSheetFrameData(*frame).
ThemeApi* FrameThemeApi(HWND control, bool make, HWND* frame) {
  *frame = FindSheetFrame(control);
  SheetFrameData* data = *frame ? GetSheetFrameData(*frame, nullptr) : nullptr;
  // Nulling the frame tells callers that no data is locked. They must test the frame, not the
  // returned wrapper: a null wrapper with a non-null frame still needs a release.
  if (!data) {
    *frame = nullptr;
    return nullptr;
  }
  // The theme data is opened for the control that asks first, then shared by the whole frame. A
  // failed creation leaves null, so a later call can try again.
  if (!data->theme && make) data->theme = CreateThemeApi(control, kThemeClassList);
  return static_cast<ThemeApi*>(data->theme);
}

}  // namespace

ThemeApi* CreateThemeApi(HWND window, LPCWSTR classList) {
  auto* api = static_cast<ThemeApi*>(CoreAlloc(sizeof(ThemeApi)));
  if (!api) return nullptr;
  *api = {};
  // Relies on the object being zeroed: a stale handle would be closed and a stale slot called.
  // Without a theme the object is still returned, holding a null handle.
  OpenTheme(api, window, classList);
  return api;
}

void DestroyThemeApi(ThemeApi* api) {
  if (!api) return;
  // Must precede CoreFree, because the entry slot is read from the object.
  if (api->theme) Entry<CloseThemeDataEntry>(api, kThemeCloseThemeData)(api->theme);
  CoreFree(api);
}

LONG_PTR ThemeApiThemed(ThemeApi* api) {
  if (!api) return 0;
  // Activity is asked anew on each call, while the handle dates from creation; both must hold.
  return Entry<IsThemeActiveEntry>(api, kThemeIsThemeActive)() && api->theme ? 1 : 0;
}

// The object must not be null here; unlike ThemeApiThemed, this goes straight to its slots.
HRESULT ThemeApiDrawParentBackground(ThemeApi* api, HWND window, HDC dc, const RECT* rect) {
  return Entry<DrawThemeParentBackgroundEntry>(api, kThemeDrawThemeParentBackground)(window, dc,
                                                                                     rect);
}

HRESULT ThemeApiSetWindowTheme(ThemeApi* api, HWND window, LPCWSTR subAppName, LPCWSTR idList) {
  return Entry<SetWindowThemeEntry>(api, kThemeSetWindowTheme)(window, subAppName, idList);
}

LONG_PTR IsPageThemed(HWND control) {
  HWND frame;
  ThemeApi* api = FrameThemeApi(control, true, &frame);
  if (!frame) return 0;
  LONG_PTR themed = ThemeApiThemed(api);
  ReleaseSheetFrameData(frame);
  return themed;
}

LONG_PTR DrawPageThemeBackground(HWND control, HDC dc, const RECT* rect) {
  HWND frame;
  ThemeApi* api = FrameThemeApi(control, false, &frame);
  if (!frame) return 0;
  if (api) ThemeApiDrawParentBackground(api, control, dc, rect);
  ReleaseSheetFrameData(frame);
  // Reports that a wrapper exists, not that drawing worked; the HRESULT is dropped, so a
  // fallback's E_FAIL still yields 1.
  return api ? 1 : 0;
}

LONG_PTR SetPageWindowTheme(HWND control, LPCWSTR subAppName, LPCWSTR idList) {
  HWND frame;
  ThemeApi* api = FrameThemeApi(control, false, &frame);
  if (!frame) return 0;
  if (api) ThemeApiSetWindowTheme(api, control, subAppName, idList);
  // Released only after the call, since the wrapper belongs to the locked frame data.
  ReleaseSheetFrameData(frame);
  return api ? 1 : 0;
}
