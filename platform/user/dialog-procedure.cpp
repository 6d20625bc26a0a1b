// The dialog class's window procedure: the dialog procedure first, then the dialog manager's own
// answers (fonts, the default button, focus, closing), then DefWindowProcW.
#include "user/dialog-private.h"

namespace platform::user {
namespace {

// Messages whose answer is the dialog procedure's return value itself rather than
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

UINT DialogCode(HWND control) {
  return static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, 0, 0));
}

// The dialog's default push button id: the one DM_SETDEFID gave, or the first control that
// answers DLGC_DEFPUSHBUTTON (which takes in controls created after the template's).
WORD DefaultId(HWND dialog, DialogState* state) {
  if (state && state->defaultId) return state->defaultId;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (DialogCode(child) & DLGC_DEFPUSHBUTTON) {
      WORD id = static_cast<WORD>(GetDlgCtrlID(child));
      if (state) state->defaultId = id;
      return id;
    }
  }
  return 0;
}

// Gives each push button of the dialog the default look or not: the focused push button has it,
// or, when the focus is elsewhere, the dialog's default button.
void UpdateDefaultButtonLook(HWND dialog, HWND focus) {
  DialogState* state = FindDialogState(dialog);
  WORD defaultId = DefaultId(dialog, state);
  bool focusIsPushButton = focus && IsChild(dialog, focus) &&
                           (DialogCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    UINT code = DialogCode(child);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool wanted = focusIsPushButton ? child == focus : GetDlgCtrlID(child) == defaultId;
    bool has = code & DLGC_DEFPUSHBUTTON;
    if (wanted != has)
      SendMessageW(child, BM_SETSTYLE, wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = FindDialogState(dialog);
  switch (message) {
    case WM_CTLCOLORDLG:
      // The dialog's face, in the 3-D colour.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_3DFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state ? state->font : nullptr);
    case WM_SETFONT:
      if (state) state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case DM_GETDEFID: {
      WORD id = DefaultId(dialog, state);
      return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      if (state) state->defaultId = static_cast<WORD>(wParam);
      UpdateDefaultButtonLook(dialog, GetFocus());
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) SetDialogFocus(dialog, target);
      return 0;
    }
    case WM_ACTIVATE:
      // The focus leaves with the activation and comes back to the same control.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (state && focus && IsChild(dialog, focus)) state->savedFocus = focus;
      }
      return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_SETFOCUS: {
      HWND target = state ? state->savedFocus : nullptr;
      if (!target || !IsWindow(target) || !IsChild(dialog, target))
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (target) SetDialogFocus(dialog, target);
      return 0;
    }
    case WM_CLOSE: {
      // As the Cancel button would, when it is there and enabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NCDESTROY: {
      LRESULT result = DefWindowProcW(dialog, message, wParam, lParam);
      RemoveDialogState(dialog);
      return result;
    }
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

}  // namespace

void SetDialogFocus(HWND dialog, HWND control) {
  if (DialogCode(control) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  if (DialogState* state = FindDialogState(dialog)) state->savedFocus = control;
  UpdateDefaultButtonLook(dialog, control);
}

}  // namespace platform::user

using namespace platform::user;

extern "C" LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
  if (procedure) {
    // A procedure that handles a message without setting its result answers 0, never the
    // result of an earlier message.
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    INT_PTR handled = procedure(hDlg, Msg, wParam, lParam);
    if (!IsWindow(hDlg)) return handled;
    if (handled) return AnswersDirectly(Msg) ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
  }
  return DefaultDialogMessage(hDlg, Msg, wParam, lParam);
}
