// The dialog keyboard: Tab and Shift+Tab over the tab stops, the arrows within a group (checking
// automatic radio buttons), Enter for the default button, Escape for Cancel and mnemonics.
#include <cwctype>
#include <vector>

#include "user/dialog-private.h"

namespace platform::user {
namespace {

LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// A control that can take the focus by its own style, whether or not the dialog shows yet.
bool TakesFocus(HWND window) {
  return (StyleOf(window) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// The dialog's controls in navigation order: its children in z-order, the children of a
// control parent (WS_EX_CONTROLPARENT: a page, a group of its own) in its place.
void AppendControls(HWND parent, std::vector<HWND>* controls) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && TakesFocus(child)) {
      AppendControls(child, controls);
    } else {
      controls->push_back(child);
    }
  }
}

std::vector<HWND> ControlsOf(HWND dialog) {
  std::vector<HWND> controls;
  AppendControls(dialog, &controls);
  return controls;
}

// The control of the list that is `window` or holds it.
size_t IndexOf(const std::vector<HWND>& controls, HWND window) {
  for (HWND at = window; at; at = GetParent(at)) {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i] == at) return i;
  }
  return controls.size();
}

UINT DialogCode(HWND control, MSG* message) {
  return static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, message ? message->wParam : 0,
                                        reinterpret_cast<LPARAM>(message)));
}

// Sends the dialog a button's command, as its click would; nothing for a disabled button.
void SendCommand(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control && !IsWindowEnabled(control)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool IsPushButton(UINT code) { return code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON); }

void PressEnter(HWND dialog, HWND focus) {
  if (focus && IsPushButton(DialogCode(focus, nullptr))) {
    SendCommand(dialog, GetDlgCtrlID(focus));
    return;
  }
  LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  SendCommand(dialog, HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK);
}

// Moves along a group with an arrow key; an automatic radio button reached is checked.
void MoveInGroup(HWND dialog, HWND focus, bool previous) {
  HWND next = GetNextDlgGroupItem(dialog, focus, previous);
  if (!next || next == focus) return;
  SetDialogFocus(dialog, next);
  if ((DialogCode(next, nullptr) & DLGC_RADIOBUTTON) &&
      (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(next, BM_CLICK, 0, 0);
}

char16_t MnemonicOf(HWND control) {
  int length = GetWindowTextLengthW(control);
  if (length <= 0) return 0;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return static_cast<char16_t>(std::towupper(text[i + 1]));
    ++i;  // "&&" is an ampersand
  }
  return 0;
}

// Alt and a letter: the control whose text underlines it, searched from the one after the focus.
// A static text or a group box passes it on to the next control that takes the focus; a button
// is clicked.
bool PressMnemonic(HWND dialog, HWND focus, char16_t character) {
  char16_t wanted = static_cast<char16_t>(std::towupper(character));
  std::vector<HWND> controls = ControlsOf(dialog);
  size_t count = controls.size();
  if (count == 0) return false;
  size_t start = IndexOf(controls, focus);
  start = start == count ? 0 : start + 1;
  for (size_t step = 0; step < count; ++step) {
    HWND control = controls[(start + step) % count];
    UINT code = DialogCode(control, nullptr);
    if (!(StyleOf(control) & WS_VISIBLE)) continue;
    if ((code & DLGC_STATIC) && (StyleOf(control) & SS_NOPREFIX)) continue;
    if (MnemonicOf(control) != wanted) continue;
    bool groupBox = (code & DLGC_BUTTON) && (StyleOf(control) & BS_TYPEMASK) == BS_GROUPBOX;
    if ((code & DLGC_STATIC) || groupBox) {
      HWND next = GetNextDlgTabItem(dialog, control, FALSE);
      if (next) SetDialogFocus(dialog, next);
      return true;
    }
    if (!IsWindowEnabled(control)) continue;
    SetDialogFocus(dialog, control);
    if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
      SendMessageW(control, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

extern "C" HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls = ControlsOf(hDlg);
  size_t count = controls.size();
  size_t at = hCtl ? IndexOf(controls, hCtl) : count;
  for (size_t step = 1; step <= count; ++step) {
    size_t index;
    if (at == count)
      index = bPrevious ? count - step : step - 1;
    else
      index = bPrevious ? (at + count - step) % count : (at + step) % count;
    HWND control = controls[index];
    if ((StyleOf(control) & WS_TABSTOP) && TakesFocus(control)) return control;
  }
  return hCtl;
}

extern "C" HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> controls = ControlsOf(hDlg);
  size_t count = controls.size();
  size_t at = hCtl ? IndexOf(controls, hCtl) : count;
  if (at == count) return count ? controls[0] : nullptr;
  // The group: from the WS_GROUP control at or before this one to the one before the next.
  size_t first = at;
  while (first > 0 && !(StyleOf(controls[first]) & WS_GROUP)) --first;
  size_t end = at + 1;
  while (end < count && !(StyleOf(controls[end]) & WS_GROUP)) ++end;
  size_t size = end - first;
  for (size_t step = 1; step < size; ++step) {
    size_t offset = at - first;
    offset = bPrevious ? (offset + size - step) % size : (offset + step) % size;
    HWND control = controls[first + offset];
    if (TakesFocus(control)) return control;
  }
  return hCtl;
}

// Handles the dialog keys of a message for the dialog or its controls and dispatches the others
// itself; FALSE for a message that is not the dialog's.
extern "C" BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  if (!lpMsg || !hDlg || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) return FALSE;
  HWND focus = GetFocus();
  if (focus && focus != hDlg && !IsChild(hDlg, focus)) focus = nullptr;
  UINT code = focus ? DialogCode(focus, lpMsg) : 0;
  bool wantsAll = code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
      if (wantsAll) break;
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(hDlg, focus, shift)) SetDialogFocus(hDlg, next);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          MoveInGroup(hDlg, focus, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP);
          return TRUE;
        case VK_RETURN:
          PressEnter(hDlg, focus);
          return TRUE;
        case VK_ESCAPE:
          SendCommand(hDlg, IDCANCEL);
          return TRUE;
        default:
          break;
      }
      break;
    case WM_CHAR:
      // A letter the focus control does not take is a mnemonic without Alt.
      if (wantsAll || (code & DLGC_WANTCHARS)) break;
      if (lpMsg->wParam == u'\t' && (code & DLGC_WANTTAB)) break;
      // The characters of the keys the dialog took itself go nowhere.
      if (lpMsg->wParam == u'\t' || lpMsg->wParam == u'\r' || lpMsg->wParam == 0x1B) return TRUE;
      if (PressMnemonic(hDlg, focus, static_cast<char16_t>(lpMsg->wParam))) return TRUE;
      break;
    case WM_SYSCHAR:
      if (PressMnemonic(hDlg, focus, static_cast<char16_t>(lpMsg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(lpMsg);
  DispatchMessageW(lpMsg);
  return TRUE;
}
