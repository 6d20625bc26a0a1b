// Dialogs from templates: the window, its font and dialog units, its controls, WM_INITDIALOG and
// the first focus; modeless and modal.
#include <map>
#include <memory>
#include <mutex>

#include <platform/text.h>

#include "user/control-private.h"
#include "user/dialog-private.h"

namespace platform::user {
namespace {

std::mutex stateLock;
std::map<HWND, std::unique_ptr<DialogState>> states;  // guarded by stateLock

constexpr char16_t kDialogClass[] = u"#32770";

DialogState* AddDialogState(HWND dialog) {
  std::lock_guard<std::mutex> guard(stateLock);
  auto& slot = states[dialog];
  slot = std::make_unique<DialogState>();
  return slot.get();
}

// A template's rectangle in dialog units, in pixels of the dialog's font.
RECT PixelsOf(const SIZE& units, short x, short y, short cx, short cy) {
  RECT rect{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), 0, 0};
  rect.right = rect.left + MulDiv(cx, units.cx, 4);
  rect.bottom = rect.top + MulDiv(cy, units.cy, 8);
  return rect;
}

// The window text of an item: its string, or an ordinal as the 0xFFFF-led pair the control reads.
std::u16string ItemText(const TemplateName& text) {
  if (!text.isOrdinal) return text.text;
  return std::u16string{char16_t(0xFFFF), char16_t(text.ordinal)};
}

void MoveRect(RECT* rect, int dx, int dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

// Places a pop-up dialog's window rectangle: relative to its owner's client area unless
// DS_ABSALIGN, centred on the desktop with DS_CENTER.
void PlacePopup(RECT* window, const DialogTemplate& dialogTemplate, HWND owner) {
  POINT origin{0, 0};
  if (!(dialogTemplate.style & DS_ABSALIGN) && owner) ClientToScreen(owner, &origin);
  MoveRect(window, origin.x, origin.y);
  if (dialogTemplate.style & (DS_CENTER | DS_CENTERMOUSE)) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    int width = window->right - window->left, height = window->bottom - window->top;
    window->left = desktop.left + (desktop.right - desktop.left - width) / 2;
    window->top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    window->right = window->left + width;
    window->bottom = window->top + height;
  }
}

// The fields the dialog manager gives the 3-D look: an item of these classes with WS_BORDER gets
// the sunken client edge in its place, as in every dialog from 4.0 on. Windows a program makes
// itself keep their border.
bool TakesClientEdge(const std::u16string& className) {
  for (const char16_t* field : {u"Edit", u"ListBox", kComboListClass, u"SysTreeView32"})
    if (EqualNoCase(className, field)) return true;
  return false;
}

bool CreateItems(HWND dialog, HINSTANCE instance, const DialogTemplate& dialogTemplate,
                 DialogState* state) {
  for (const DialogItemTemplate& item : dialogTemplate.items) {
    std::u16string className = ItemClassName(item.className);
    std::u16string text = ItemText(item.text);
    RECT rect = PixelsOf(state->units, item.x, item.y, item.cx, item.cy);
    DWORD style = item.style, extendedStyle = item.extendedStyle;
    if ((style & WS_BORDER) && TakesClientEdge(className)) {
      style &= ~static_cast<DWORD>(WS_BORDER);
      extendedStyle |= WS_EX_CLIENTEDGE;
    }
    HWND control = CreateWindowExW(extendedStyle | WS_EX_NOPARENTNOTIFY, className.c_str(),
                                   text.c_str(), style, rect.left, rect.top, rect.right - rect.left,
                                   rect.bottom - rect.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                                   instance, const_cast<BYTE*>(item.creationData));
    if (!control) {
      if (!(dialogTemplate.style & DS_NOFAILCREATE)) return false;
      continue;
    }
    if (item.helpId) SetWindowContextHelpId(control, item.helpId);
    if (state->font)
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  }
  return true;
}

}  // namespace

DialogState* FindDialogState(HWND dialog) {
  std::lock_guard<std::mutex> guard(stateLock);
  auto found = states.find(dialog);
  return found == states.end() ? nullptr : found->second.get();
}

void RemoveDialogState(HWND dialog) {
  std::unique_ptr<DialogState> state;
  {
    std::lock_guard<std::mutex> guard(stateLock);
    auto found = states.find(dialog);
    if (found == states.end()) return;
    state = std::move(found->second);
    states.erase(found);
  }
  if (state->ownsFont) DeleteObject(state->font);
}

HWND DialogOwnerOf(HWND parent) {
  if (!parent) return nullptr;
  HWND root = GetAncestor(parent, GA_ROOT);
  return root ? root : parent;
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND parent,
                              DLGPROC procedure, LPARAM parameter) {
  // The template's font, or with DS_FIXEDSYS and no font block the system's fixed font; the
  // system font without either.
  HFONT font = CreateTemplateFont(dialogTemplate);
  bool ownsFont = font != nullptr;
  if (!font && (dialogTemplate.style & DS_FIXEDSYS))
    font = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
  SIZE units = DialogBaseUnitsOf(font);

  DWORD style = dialogTemplate.style;
  DWORD extendedStyle = dialogTemplate.extendedStyle;
  if (style & DS_CONTROL) {
    style &= ~DWORD(WS_CAPTION | WS_SYSMENU);
    extendedStyle |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_MODALFRAME) extendedStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTEXTHELP) extendedStyle |= WS_EX_CONTEXTHELP;
  bool child = style & WS_CHILD;
  HWND owner = child ? parent : DialogOwnerOf(parent);

  RECT window = PixelsOf(units, 0, 0, dialogTemplate.cx, dialogTemplate.cy);
  AdjustWindowRectEx(&window, style, !child && !dialogTemplate.menu.empty(), extendedStyle);
  RECT place = PixelsOf(units, dialogTemplate.x, dialogTemplate.y, 0, 0);
  MoveRect(&window, place.left - window.left, place.top - window.top);
  if (!child) PlacePopup(&window, dialogTemplate, owner);
  int x = window.left, y = window.top;
  if (dialogTemplate.x == short(0x8000)) x = y = CW_USEDEFAULT;

  std::u16string className =
      dialogTemplate.className.empty() ? kDialogClass : ItemClassName(dialogTemplate.className);
  // A pop-up's menu bar comes from the template's module; a child has none (its menu field is
  // its id), and a menu that cannot be loaded fails the dialog rather than leaving it without.
  HMENU menu = nullptr;
  if (!child && !dialogTemplate.menu.empty()) {
    const TemplateName& name = dialogTemplate.menu;
    menu = LoadMenuW(instance, name.isOrdinal ? MAKEINTRESOURCEW(name.ordinal) : name.text.c_str());
    if (!menu) {
      if (ownsFont) DeleteObject(font);
      return nullptr;
    }
  }
  HWND dialog = CreateWindowExW(extendedStyle, className.c_str(), dialogTemplate.title.c_str(),
                                style & ~DWORD(WS_VISIBLE), x, y, window.right - window.left,
                                window.bottom - window.top, owner, menu, instance, nullptr);
  if (!dialog) {
    if (menu) DestroyMenu(menu);
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  DialogState* state = AddDialogState(dialog);
  state->font = font;
  state->ownsFont = ownsFont;
  state->units = units;
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
  if (dialogTemplate.helpId) SetWindowContextHelpId(dialog, dialogTemplate.helpId);
  if (font) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (!CreateItems(dialog, instance, dialogTemplate, state)) {
    DestroyWindow(dialog);
    return nullptr;
  }

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  LRESULT setFocus =
      SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter);
  if (!IsWindow(dialog)) return nullptr;
  if (setFocus) {
    // Controls that WM_INITDIALOG created take part: the first tab stop is looked for again.
    if (!first || !IsChild(dialog, first)) first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (first) SetDialogFocus(dialog, first);
  }
  if (style & WS_VISIBLE) {
    ShowWindow(dialog, SW_SHOWNORMAL);
  }
  return dialog;
}

INT_PTR RunModalDialog(HWND dialog, HWND owner, ModalLoop kind, bool (*idle)(HWND dialog)) {
  DialogState* state = FindDialogState(dialog);
  if (!state) return -1;
  if (owner && IsWindowEnabled(owner) && !state->ended) {
    EnableWindow(owner, FALSE);
    state->disabledOwner = owner;
  }
  if (!state->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    ScriptModalLoopEntered(dialog, kind);
    MSG message{};
    while (!state->ended) {
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (idle && idle(dialog)) continue;
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
          // WM_QUIT ends the loop and goes on to the loop outside it.
          PostQuitMessage(static_cast<int>(message.wParam));
          break;
        }
        if (got == -1) break;
      } else if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      if (!IsDialogMessageW(dialog, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (!IsWindow(dialog)) break;
      state = FindDialogState(dialog);
      if (!state) break;
    }
    ScriptModalLoopLeft(dialog);
  }
  INT_PTR result = state && state->ended ? state->result : 0;
  if (state && state->disabledOwner) {
    // The owner is enabled before the dialog goes, so that the activation returns to it.
    EnableWindow(state->disabledOwner, TRUE);
    state->disabledOwner = nullptr;
  }
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

// The template resource of a module, bounded by its size.
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_DIALOG);
  if (!found) return std::nullopt;
  const void* bytes = LockResource(LoadResource(instance, found));
  if (!bytes) return std::nullopt;
  return ParseDialogTemplate(bytes, SizeofResource(instance, found));
}

}  // namespace platform::user

using namespace platform::user;

extern "C" HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                                  HWND hWndParent, DLGPROC lpDialogFunc,
                                                  LPARAM dwInitParam) {
  std::optional<DialogTemplate> parsed = ParseDialogTemplate(lpTemplate, kUnboundedTemplateSize);
  if (!parsed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogFromTemplate(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

extern "C" HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName,
                                          HWND hWndParent, DLGPROC lpDialogFunc,
                                          LPARAM dwInitParam) {
  std::optional<DialogTemplate> parsed = LoadDialogTemplate(hInstance, lpTemplateName);
  if (!parsed) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogFromTemplate(hInstance, *parsed, hWndParent, lpDialogFunc, dwInitParam);
}

extern "C" INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance,
                                                  LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                                  DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  HWND dialog =
      CreateDialogIndirectParamW(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam);
  if (!dialog) return -1;
  return RunModalDialog(dialog, DialogOwnerOf(hWndParent), ModalLoop::Dialog, nullptr);
}

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName,
                                          HWND hWndParent, DLGPROC lpDialogFunc,
                                          LPARAM dwInitParam) {
  HWND dialog =
      CreateDialogParamW(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam);
  if (!dialog) return -1;
  return RunModalDialog(dialog, DialogOwnerOf(hWndParent), ModalLoop::Dialog, nullptr);
}

extern "C" BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  DialogState* state = FindDialogState(hDlg);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  state->ended = true;
  state->result = nResult;
  if (state->disabledOwner) {
    EnableWindow(state->disabledOwner, TRUE);
    state->disabledOwner = nullptr;
  }
  ShowWindow(hDlg, SW_HIDE);
  // A modal loop waiting on another thread wakes to see the end.
  if (GetWindowThreadProcessId(hDlg, nullptr) != GetCurrentThreadId())
    PostMessageW(hDlg, WM_NULL, 0, 0);
  return TRUE;
}
