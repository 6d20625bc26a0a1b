// The About box: its controls from the language module's template, its caption the sheet's
// About title, the printer's name, and the module list.
#include "uiengine/sheet/about-box-internal.h"

#include "shared/ui-picture-classes.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/module-list-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-messages-internal.h"

namespace {

// Runs the About box as a modal dialog over the sheet. OpenAboutBox hands the sheet's state to the
// dialog as its creation parameter, and WM_INITDIALOG fills the box and stores the state in the
// window's user data. Later messages fetch it from there, so a message that finds no state, early
// or late, gets FALSE. OK, Cancel and WM_CLOSE share one way out, which releases the help hook and
// clears the stored state before the dialog ends.
UISheetState* StateOf(HWND dialog) {
  return reinterpret_cast<UISheetState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

// A host text cut to `chars` characters with its terminator.
void SetBoundedText(HWND window, LPCWSTR text, size_t chars) {
  if (!window || !text) return;
  WCHAR bounded[kAboutTitleChars];
  size_t length = 0;
  // Both limits leave room for the terminator: with `chars` 5 at most 4 characters are copied and
  // index 4 takes the 0.
  while (text[length] && length + 1 < chars && length + 1 < kAboutTitleChars) {
    bounded[length] = text[length];
    ++length;
  }
  bounded[length] = 0;
  SetWindowTextW(window, bounded);
}

void InitAboutBox(HWND dialog, UISheetState* state) {
  {
    ScopedRightToLeft rightToLeft(state->activePage);
    MirrorDialog(dialog, rightToLeft.get());
  }
  // The system made the dialog from a frame-only copy, so the GetDlgItem lookups below find their
  // controls only after this call.
  CreateTemplateControls(dialog, kAboutBoxTemplate, state->languageModule, 0, state, nullptr);
  DialogNotify(dialog, kDialogNotifyInit, 0);
  InstallHelpHook(state);
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  SetBoundedText(dialog, HostGetSheetAboutTitle(state), kAboutTitleChars);
  SetBoundedText(GetDlgItem(dialog, kAboutPrinterNameId), HostGetSheetDeviceName(state),
                 kAboutTitleChars);
  // The driver's logo, as the image list type gives its pictures: the language module first.
  ImagePictureDesc logo{};
  logo.fallbackModule = state->driverModule;
  logo.primaryModule = state->languageModule;
  logo.bitmap = kAboutLogoBitmap;
  // The send returns once the control has handled the message, so the record can live on the
  // stack.
  SendDlgItemMessageW(dialog, kAboutLogoId, IMGM_INSERTPICTURES, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(&logo));
  if (HWND list = GetDlgItem(dialog, kAboutModuleListId))
    FillModuleLines(state, list, true, kAboutBoxExtentMargin);
}

}  // namespace

void OpenAboutBox(UISheetState* state) {
  TemplateCopy copy;
  // The copy is unkept and is freed below, after the modal call has returned. When the template
  // cannot be read, no box opens.
  LoadTemplateCopy(&copy, state->languageModule, kAboutBoxTemplate, false);
  if (copy.copy)
    DialogBoxIndirectParamW(state->languageModule, copy.copy, SheetOwner(state), AboutBoxDialogProc,
                            reinterpret_cast<LPARAM>(state));
  FreeTemplateCopy(&copy);
}

INT_PTR CALLBACK AboutBoxDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitAboutBox(dialog, reinterpret_cast<UISheetState*>(lParam));
    return TRUE;
  }
  UISheetState* state = StateOf(dialog);
  if (!state) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
      ReleaseHelpHook(state);
      // Cleared before EndDialog, so messages that still reach the window while it closes no
      // longer touch the state.
      SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
      EndDialog(dialog, IDOK);
      return TRUE;
    case WM_CLOSE:
      // Closing the window takes the Cancel path above, so the hook is released there too.
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_SYSCOLORCHANGE:
      if (uiCoreProcess.own3DLook) ReloadLookColours();
      return FALSE;
    case WM_KEYDOWN:
      if (wParam == VK_F1)
        ShowHelp(state, dialog, HELP_CONTEXT, static_cast<ULONG_PTR>(GetDlgCtrlID(dialog)));
      return TRUE;
    default:
      return FALSE;
  }
}
