// A dialog template built into a dialog, as CreateDialogIndirectParamW builds one: the template
// read within the bytes given, the dialog and each item made with its class (the standard and
// the common controls) and its creation data, then shown and painted once, children and all,
// and destroyed with the window it is made for, so that nothing of it outlives the input.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "user/dialog-private.h"

namespace {

INT_PTR CALLBACK DialogProcedure(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The window a dialog is made for: a property page (a child dialog) goes inside it, a pop-up is
// owned by it.
HWND MakeParent() {
  return CreateWindowExW(0, u"#32770", u"Parent", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 400,
                         300, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it shows.
  std::vector<BYTE> bytes(data, data + size);
  std::optional<platform::user::DialogTemplate> parsed =
      platform::user::ParseDialogTemplate(bytes.data(), bytes.size());
  if (!parsed) return 0;
  HWND parent = MakeParent();
  if (!parent) return 0;
  if (HWND dialog =
          platform::user::CreateDialogFromTemplate(nullptr, *parsed, parent, DialogProcedure, 0)) {
    ShowWindow(dialog, SW_SHOWNA);
    RedrawWindow(dialog, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DestroyWindow(dialog);
  }
  DestroyWindow(parent);
  // What the dialog posted for itself, with its windows gone.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  return 0;
}
