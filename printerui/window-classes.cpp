// The driver's own window classes, registered while VelmarU is in a process: the icon button of
// the information buttons, the container that passes its children's notifications on to its
// page, and the forwarder that stands in on the page for a control moved into the container.
#include <windows.h>

#include "printerui/printerui-private.h"
#include "shared/module-directory.h"

namespace {

constexpr char16_t kIconButtonClass[] = u"Velmarita";
constexpr char16_t kContainerClass[] = u"CustomControl_pcl5";
constexpr char16_t kForwarderClass[] = u"MsgPuntWnd_pcl5";

// The icon of the icon button, in the language module.
constexpr WORD kInformationIcon = 888;
constexpr char16_t kLanguageModuleName[] = u"VelmarL.DLL";
// The highest private message the forwarder passes on.
constexpr UINT kLastPrivateMessage = 0x7FFF;

// The module the classes were registered with, and the language module the icon button reads
// its icon from: loaded at the first paint, as a data file from VelmarU's own directory, and
// released when the classes are removed.
HINSTANCE classModule = nullptr;
HMODULE iconModule = nullptr;

HMODULE IconModule() {
  if (!iconModule && classModule)
    iconModule = LoadModuleBeside(classModule, kLanguageModuleName, LOAD_LIBRARY_AS_DATAFILE);
  return iconModule;
}

void NotifyParentOfClick(HWND window) {
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
               reinterpret_cast<LPARAM>(window));
}

void PaintIconButton(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HMODULE module = IconModule();
  HICON icon = module ? LoadIconW(module, MAKEINTRESOURCEW(kInformationIcon)) : nullptr;
  if (icon) DrawIcon(dc, 0, 0, icon);
  if (GetFocus() == window) DrawFocusRect(dc, &client);
  EndPaint(window, &paint);
  if (icon) DestroyIcon(icon);
}

LRESULT CALLBACK IconButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintIconButton(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      NotifyParentOfClick(window);
      return 0;
    case WM_KEYUP:
      if (wParam != VK_SPACE) break;
      NotifyParentOfClick(window);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
      return 0;
    case WM_NOTIFY: {
      HWND parent = GetParent(window);
      LRESULT answer = SendMessageW(parent, WM_NOTIFY, wParam, lParam);
      NotifyParentOfClick(window);
      return answer;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND ForwarderTarget(HWND window) {
  return reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK ForwarderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    const auto* data = static_cast<const HWND*>(create ? create->lpCreateParams : nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data ? *data : nullptr));
    return 0;
  }
  bool passed = message == WM_SETTEXT || message == WM_GETTEXT ||
                (message >= WM_USER && message <= kLastPrivateMessage);
  HWND target = passed ? ForwarderTarget(window) : nullptr;
  if (target) return SendMessageW(target, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

BOOL RegisterDriverClass(HINSTANCE module, LPCWSTR name, WNDPROC procedure) {
  WNDCLASSW windowClass = {};
  windowClass.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = module;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = name;
  return RegisterClassW(&windowClass) != 0;
}

// The first control of a page definition whose value is the setting at `offset`.
const UIControlRecord* RecordOfValue(const UIPageDefinition* definition, SettingOffset offset) {
  for (LONG_PTR i = 0; definition->controls && i < definition->controlCount; ++i)
    if (definition->controls[i].iValueOffset == offset) return &definition->controls[i];
  return nullptr;
}

}  // namespace

BOOL RegisterDriverWindowClasses(HINSTANCE module) {
  classModule = module;
  RegisterDriverClass(module, kIconButtonClass, IconButtonProc);
  BOOL container = RegisterDriverClass(module, kContainerClass, ContainerProc);
  BOOL forwarder = RegisterDriverClass(module, kForwarderClass, ForwarderProc);
  return container && forwarder;
}

void UnregisterDriverWindowClasses(HINSTANCE module) {
  UnregisterClassW(kContainerClass, module);
  UnregisterClassW(kForwarderClass, module);
  UnregisterClassW(kIconButtonClass, module);
  if (iconModule) FreeLibrary(iconModule);
  iconModule = nullptr;
  classModule = nullptr;
}

void HostPaperPicture(const UIHostEvent* event) {
  const auto* definition = static_cast<const UIPageDefinition*>(event->controlRecord);
  HWND page = event->window;
  if (!definition || !page) return;
  const UIControlRecord* containerRecord =
      RecordOfValue(definition, RUNTIME_SETTING(CustomControl));
  const UIControlRecord* pictureRecord = RecordOfValue(definition, RUNTIME_SETTING(PrinterMimic));
  if (!containerRecord || !pictureRecord) return;
  HWND container = GetDlgItem(page, static_cast<int>(containerRecord->iCtrlId));
  HWND picture = GetDlgItem(page, static_cast<int>(pictureRecord->iCtrlId));
  if (!container || !picture) return;
  // The picture keeps its place on the screen inside the container.
  RECT place;
  GetWindowRect(picture, &place);
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&place), 2);
  HWND formerParent = SetParent(picture, container);
  SetWindowPos(picture, nullptr, place.left, place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (formerParent != page) return;
  CreateWindowExW(0, kForwarderClass, u"", WS_CHILD, 0, 0, 0, 0, page,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(pictureRecord->iCtrlId)),
                  classModule, &picture);
}
