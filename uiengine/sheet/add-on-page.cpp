// Add-on pages and dialogs: the UI core creates their controls from their templates and keeps a
// little data for them (theme and right-to-left objects, the driver instance), and hands every
// message on to the add-on's own procedure.
#include <windows.h>
#include <prsht.h>

#include "uiengine/sheet/add-on-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/theme-api-internal.h"

namespace {

// What RunAddOnDialog hands the dialog as its creation parameter.
struct AddOnDialogParameter {
  DLGPROC dialogProc;
  const PageDescriptor* definition;
};

AddOnPageData* PageDataOf(HWND page) {
  return static_cast<AddOnPageData*>(page ? GetPropW(page, kAddOnPageProperty) : nullptr);
}

AddOnDialogData* DialogDataOf(HWND dialog) {
  return static_cast<AddOnDialogData*>(dialog ? GetPropW(dialog, kAddOnDialogProperty) : nullptr);
}

// The theme and right-to-left objects of the add-on page or dialog a child belongs to.
struct AddOnWindowObjects {
  ThemeApi** theme = nullptr;
  RightToLeftHelper* rightToLeft = nullptr;
};

AddOnWindowObjects ObjectsAbove(HWND child) {
  HWND parent = child ? GetParent(child) : nullptr;
  if (AddOnPageData* page = PageDataOf(parent)) return {&page->theme, page->rightToLeft};
  if (AddOnDialogData* dialog = DialogDataOf(parent)) return {&dialog->theme, dialog->rightToLeft};
  return {};
}

// WM_DESTROY of a page or dialog: the add-on first, then its data goes.
template <class Data>
INT_PTR DestroyAddOnWindow(HWND window, LPCWSTR property, Data* data, DLGPROC dialogProc,
                           WPARAM wParam, LPARAM lParam) {
  INT_PTR result = dialogProc ? dialogProc(window, WM_DESTROY, wParam, lParam) : 0;
  DestroyThemeApi(data->theme);
  DestroyRightToLeftHelper(data->rightToLeft);
  RemovePropW(window, property);
  GlobalFree(data);
  return result;
}

// The page's hold on the sheet's state let go; the last holder destroys it.
void ReleaseAddOnSheetState(HWND page) {
  UISheetState* state = GetSheetState(page, nullptr);
  if (!state) return;
  bool last = --state->openPageCount <= 0;
  ReleaseSheetState(page);
  if (last) DestroySheetState(page);
}

INT_PTR InitAddOnPage(HWND page, WPARAM wParam, PROPSHEETPAGEW* record) {
  auto* entry = record ? reinterpret_cast<const UIPageEntry*>(record->lParam) : nullptr;
  if (!entry || !entry->addOnProc || !entry->definition) return 0;
  auto* data = static_cast<AddOnPageData*>(GlobalAlloc(GPTR, sizeof(AddOnPageData)));
  if (!data) return 0;
  UISheetState host = HostSessionView(entry->hostTable, entry->session);
  data->entry = entry;
  data->rightToLeft = CreateRightToLeftHelper(&host);
  data->instance = entry->hostTable && entry->session ? HostInstance(&host) : nullptr;
  // The add-on's "#" texts come from its own module as they stand.
  CreateTemplateControls(page, MAKEINTRESOURCEW(entry->definition->templateId & 0xFFFF),
                         entry->languageModule, 0, nullptr, nullptr);
  // The sheet's state belongs to its pages: an add-on page shown before any of the UI core's own
  // makes it as they do, and keeps it while it lives.
  if (entry->hostTable && entry->session) {
    LockedSheet sheet(page);
    if (!sheet.get())
      if (UISheetState* state = GetSheetState(page, entry)) {
        ++state->openPageCount;
        data->holdsSheetState = TRUE;
        ReleaseSheetState(page);
      }
  }
  SetPropW(page, kAddOnPageProperty, data);
  record->lParam = reinterpret_cast<LPARAM>(&data->instance);
  return entry->addOnProc(page, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(record));
}

INT_PTR InitAddOnDialog(HWND dialog, WPARAM wParam, const AddOnDialogParameter* parameter) {
  if (!parameter || !parameter->dialogProc || !parameter->definition) return 0;
  LockedSheet sheet(GetParent(dialog));
  UISheetState* state = sheet.get();
  if (!state) return 0;
  auto* data = static_cast<AddOnDialogData*>(GlobalAlloc(GPTR, sizeof(AddOnDialogData)));
  if (!data) return 0;
  data->dialogProc = parameter->dialogProc;
  data->definition = parameter->definition;
  data->rightToLeft = CreateRightToLeftHelper(state);
  data->instance = HostInstance(state);
  const UIPageDefinition* definition = &parameter->definition->page;
  CreateTemplateControls(dialog, MAKEINTRESOURCEW(definition->templateId & 0xFFFF),
                         state->languageModule, 0, state, definition);
  SetPropW(dialog, kAddOnDialogProperty, data);
  return data->dialogProc(dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(&data->instance));
}

}  // namespace

INT_PTR CALLBACK AddOnPageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    return InitAddOnPage(page, wParam, reinterpret_cast<PROPSHEETPAGEW*>(lParam));
  AddOnPageData* data = PageDataOf(page);
  if (!data) return 0;
  DLGPROC dialogProc = data->entry->addOnProc;
  if (message == WM_DESTROY) {
    bool heldState = data->holdsSheetState;
    INT_PTR result = DestroyAddOnWindow(page, kAddOnPageProperty, data, dialogProc, wParam, lParam);
    if (heldState) ReleaseAddOnSheetState(page);
    return result;
  }
  INT_PTR result = dialogProc(page, message, wParam, lParam);
  // The page that made the sheet's state applies it while no page of the UI core's own is there.
  if (message == WM_NOTIFY && data->holdsSheetState && lParam &&
      reinterpret_cast<const NMHDR*>(lParam)->code == static_cast<UINT>(PSN_APPLY) &&
      GetWindowLongPtrW(page, DWLP_MSGRESULT) == PSNRET_NOERROR) {
    LockedSheet sheet(page);
    if (UISheetState* state = sheet.get(); state && state->openPageCount == 1)
      ApplySheetValues(page, state);
  }
  return result;
}

INT_PTR CALLBACK AddOnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    return InitAddOnDialog(dialog, wParam, reinterpret_cast<const AddOnDialogParameter*>(lParam));
  AddOnDialogData* data = DialogDataOf(dialog);
  if (!data) return 0;
  DLGPROC dialogProc = data->dialogProc;
  if (message == WM_DESTROY)
    return DestroyAddOnWindow(dialog, kAddOnDialogProperty, data, dialogProc, wParam, lParam);
  return dialogProc(dialog, message, wParam, lParam);
}

INT_PTR RunAddOnDialog(const DriverCallbackTable*, HMODULE module, LONG_PTR templateId, HWND owner,
                       DLGPROC dialogProc, const void* definition) {
  {
    LockedSheet sheet(owner);
    if (!sheet.get()) return 0;
  }
  auto* parameter =
      static_cast<AddOnDialogParameter*>(GlobalAlloc(GPTR, sizeof(AddOnDialogParameter)));
  if (!parameter) return 0;
  parameter->dialogProc = dialogProc;
  parameter->definition = static_cast<const PageDescriptor*>(definition);
  TemplateCopy copy;
  LoadTemplateCopy(&copy, module, MAKEINTRESOURCEW(templateId & 0xFFFF), false);
  INT_PTR result = 0;
  if (copy.copy)
    result = DialogBoxIndirectParamW(module, copy.copy, owner, AddOnDialogProc,
                                     reinterpret_cast<LPARAM>(parameter));
  FreeTemplateCopy(&copy);
  GlobalFree(parameter);
  return result;
}

LONG_PTR IsAddOnThemed(HWND child) {
  AddOnWindowObjects objects = ObjectsAbove(child);
  if (!objects.theme) return 0;
  if (!*objects.theme) *objects.theme = CreateThemeApi(child, kThemeClassList);
  return ThemeApiThemed(*objects.theme);
}

LONG_PTR DrawAddOnThemeBackground(HWND child, HDC dc, const RECT* rect) {
  AddOnWindowObjects objects = ObjectsAbove(child);
  if (!objects.theme || !*objects.theme) return 0;
  ThemeApiDrawParentBackground(*objects.theme, child, dc, rect);
  return 1;
}

LONG_PTR IsAddOnRightToLeft(HWND child) { return ObjectsAbove(child).rightToLeft ? 1 : 0; }

LONG_PTR AddOnHasNativeMirroring(HWND child) {
  RightToLeftHelper* helper = ObjectsAbove(child).rightToLeft;
  return helper && helper->nativeMirroring ? 1 : 0;
}
