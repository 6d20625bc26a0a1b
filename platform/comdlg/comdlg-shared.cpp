// What the common dialogs share: the thread's extended error, the modal run of a template of the
// platform library, a script's error answer, the Help button's message and the dialogs' boxes.
#include <windows.h>

#include <platform/module.h>
#include <platform/user.h>

#include "comdlg/comdlg-private.h"

namespace platform::comdlg {
namespace {

// Each thread has its own value, starting at 0, so a dialog failing on one thread leaves another
// thread's answer alone.
thread_local DWORD extendedError = 0;

}  // namespace

void SetExtendedError(DWORD code) { extendedError = code; }

// `run` is read after DialogBoxParamW returns, when the dialog's procedure has had its chance to
// fill it. Both `run` and whatever `parameter` points to must therefore outlive this call.
BOOL RunCommonDialog(int templateId, HWND owner, DLGPROC procedure, LPARAM parameter,
                     DialogRun* run) {
  INT_PTR result = DialogBoxParamW(SystemResourceModule(), MAKEINTRESOURCEW(templateId), owner,
                                   procedure, parameter);
  // Looked at before the result: a run ended by an error closes with IDABORT, which the last line
  // would otherwise turn into FALSE with error 0, the same as a Cancel.
  if (run->error) {
    SetExtendedError(run->error);
    return FALSE;
  }
  if (result == -1) {
    SetExtendedError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  SetExtendedError(0);
  return result == IDOK;
}

void* DialogStateOf(HWND dialog, UINT message, LPARAM lParam, const char16_t* property) {
  if (message == WM_INITDIALOG) {
    SetPropW(dialog, property, reinterpret_cast<HANDLE>(lParam));
    return reinterpret_cast<void*>(lParam);
  }
  // Messages that come before WM_INITDIALOG find no property and get null, so a caller has to test
  // the answer.
  void* state = GetPropW(dialog, property);
  if (message == WM_NCDESTROY) RemovePropW(dialog, property);
  return state;
}

bool AnswerBeforeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DialogRun* run,
                        DialogHook hook, INT_PTR* answer) {
  static const UINT errorMessage =
      RegisterWindowMessageW(platform::user::kCommonDialogErrorMessage);
  if (errorMessage && message == errorMessage) {
    // A code of 0 is replaced, because RunCommonDialog takes a zero error to mean that the run did
    // not fail.
    run->error = static_cast<DWORD>(wParam) ? static_cast<DWORD>(wParam) : CDERR_DIALOGFAILURE;
    EndDialog(dialog, IDABORT);
    // A dialog procedure's TRUE just says the message was handled; what the sender of the message
    // gets back is DWLP_MSGRESULT.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
    *answer = TRUE;
    return true;
  }
  if (hook) {
    if (UINT_PTR hookAnswer = hook(dialog, message, wParam, lParam)) {
      *answer = static_cast<INT_PTR>(hookAnswer);
      return true;
    }
  }
  return false;
}

void SendHelpMessage(HWND owner, HWND dialog, const void* record) {
  static const UINT helpMessage = RegisterWindowMessageW(HELPMSGSTRINGW);
  if (owner && helpMessage)
    SendMessageW(owner, helpMessage, reinterpret_cast<WPARAM>(dialog),
                 reinterpret_cast<LPARAM>(record));
}

int DialogMessageBox(HWND dialog, const std::u16string& text, UINT style) {
  return MessageBoxW(dialog, text.c_str(), WindowText(dialog).c_str(), style);
}

std::u16string ControlText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

std::u16string WindowText(HWND window) {
  int length = window ? GetWindowTextLengthW(window) : 0;
  // The extra character is room for the terminator GetWindowTextW writes; the resize below drops
  // it again. A null window gives an empty text.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  if (length > 0) GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace platform::comdlg

extern "C" DWORD WINAPI CommDlgExtendedError(void) { return platform::comdlg::extendedError; }
