// The states add-ons make for their pages and dialogs: a sheet-state header without values, the
// driver instance and the add-on's private area, in zeroed global memory the add-on frees
// through slot 33. The values an add-on reads are the sheet's own.
#include <windows.h>

#include "uiengine/classes/class-tooltip-internal.h"
#include "uiengine/sheet/add-on-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"

namespace {

// Builds the state blocks behind the pointers add-ons hold, and answers questions about them. An
// add-on gets the address of its private area, and the functions that take it step back by
// kAddOnPrivateOffset to the block's start. Both creators collect their parts from the window's
// property data or its sheet and leave the filling to MakeAddOnState. The settings and the
// attached test are looked up through the owner window at each call. GetSavedValues and
// GetWorkingValues differ: they take a sheet state's header, not a private area.
AddOnStateBlock* BlockOf(void* privateArea) {
  return privateArea ? reinterpret_cast<AddOnStateBlock*>(static_cast<BYTE*>(privateArea) -
                                                          kAddOnPrivateOffset)
                     : nullptr;
}

// What a new state is made of.
struct AddOnStateParts {
  SheetSession* session;
  const UIPageDefinition* definition;
  const UIPageEntry* pageEntry;  // pages only
  DriverInstance* instance;
  HMODULE fontModule;  // the module whose template gives the tooltip font
};

// The callers have checked `hostTable`, which is called here when no language module is given.
// Null means a negative size or no memory.
void* MakeAddOnState(const DriverCallbackTable* hostTable, HWND window, LONG_PTR privateSize,
                     HMODULE addOnModule, HMODULE languageModule, const AddOnStateParts& parts) {
  // Tested before the cast: -1 as a size_t added to the offset would wrap to one byte less than
  // the offset, a block too short for its own fields.
  if (privateSize < 0) return nullptr;
  // GPTR memory is fixed and zeroed, so header fields not set below stay 0 and the private area
  // starts as zeros.
  auto* block = static_cast<AddOnStateBlock*>(
      GlobalAlloc(GPTR, kAddOnPrivateOffset + static_cast<size_t>(privateSize)));
  if (!block) return nullptr;
  UISheetState& header = block->header;
  header.magic = kSheetStateMagic;
  header.size = sizeof(UISheetState);
  // The instance pointer and the private area follow this header, so code that copies valueLength
  // bytes copies nothing.
  header.valueLength = 0;
  header.driverModule = addOnModule;
  header.languageModule = languageModule ? languageModule
                                         : hostTable->getSheetResourceModule(parts.session);
  header.session = parts.session;
  header.hostTable = hostTable;
  header.activePage = window;
  header.ownerWindow = GetParent(window);
  header.pageEntry = parts.pageEntry;
  header.currentPage = parts.definition;
  // Without a definition the font fields stay zero. Dialogs pass no font module, so the header's
  // language module is read for them.
  if (parts.definition)
    ReadTemplateFont(parts.fontModule ? parts.fontModule : header.languageModule,
                     MAKEINTRESOURCEW(parts.definition->templateId & 0xFFFF),
                     &header.templateFontPointSize, header.templateFontFace);
  DialogNotify(window, kDialogNotifyInit, 0);
  // The tooltip gets the block's memory handle, so its header is filled in first.
  header.tooltipWindow = CreateTooltipWindow(header.ownerWindow, GlobalHandle(block));
  block->instance = parts.instance;
  // This address lies inside the allocation, so it must go back through DestroyAddOnState and not
  // straight to GlobalFree.
  return reinterpret_cast<BYTE*>(block) + kAddOnPrivateOffset;
}

}  // namespace

void* CreateAddOnPageState(const DriverCallbackTable* hostTable, HWND window, LONG_PTR privateSize,
                           HMODULE addOnModule, HMODULE languageModule) {
  // InitAddOnPage sets this property just before the add-on's own WM_INITDIALOG, and it is removed
  // after its WM_DESTROY. Outside that span the answer is null.
  auto* data = static_cast<AddOnPageData*>(window ? GetPropW(window, kAddOnPageProperty) : nullptr);
  if (!hostTable || !data || !data->entry->session || !data->instance) return nullptr;
  AddOnStateParts parts{data->entry->session, data->entry->definition, data->entry, data->instance,
                        data->entry->languageModule};
  return MakeAddOnState(hostTable, window, privateSize, addOnModule, languageModule, parts);
}

void* CreateAddOnDialogState(const DriverCallbackTable* hostTable, HWND window,
                             LONG_PTR privateSize, HMODULE addOnModule, HMODULE languageModule) {
  if (!hostTable || !window) return nullptr;
  LockedSheet sheet(GetParent(window));
  if (!sheet.get() || !sheet.get()->session) return nullptr;
  // The data may be absent; the state is then made without a definition, and GetAddOnTemplate
  // returns null for it.
  auto* data = static_cast<AddOnDialogData*>(GetPropW(window, kAddOnDialogProperty));
  AddOnStateParts parts{sheet.get()->session,
                        data && data->definition ? &data->definition->page : nullptr, nullptr,
                        hostTable->getSheetInstance(sheet.get()->session), nullptr};
  return MakeAddOnState(hostTable, window, privateSize, addOnModule, languageModule, parts);
}

void DestroyAddOnState(void* state) {
  AddOnStateBlock* block = BlockOf(state);
  if (!block) return;
  // The tooltip was given the block's handle, so it is destroyed while the block still exists.
  if (block->header.tooltipWindow) DestroyWindow(block->header.tooltipWindow);
  GlobalFree(block);
}

SheetSession* GetAddOnHostContext(void* state) {
  AddOnStateBlock* block = BlockOf(state);
  return block ? block->header.session : nullptr;
}

LONG_PTR IsAddOnAttached(void* state) {
  AddOnStateBlock* block = BlockOf(state);
  if (!block) return 0;
  // Attached means that a sheet state can be found from the owner window at this moment; nothing
  // is remembered from creation.
  LockedSheet sheet(block->header.ownerWindow);
  return sheet.get() ? 1 : 0;
}

CompleteDevmode* GetAddOnSettings(void* state) {
  AddOnStateBlock* block = BlockOf(state);
  if (!block) return nullptr;
  LockedSheet sheet(block->header.ownerWindow);
  return sheet.get() ? WorkingValues(sheet.get()) : nullptr;
}

// Hides the state's tooltip and leaves the add-on's own window as it is.
void HideAddOnWindow(void* state) {
  AddOnStateBlock* block = BlockOf(state);
  HWND tooltip = block ? block->header.tooltipWindow : nullptr;
  if (tooltip && IsWindow(tooltip) && IsWindowVisible(tooltip)) ShowWindow(tooltip, SW_HIDE);
}

// Enabling makes `window` the state's active page, and disabling sets that to null. The result is
// EnableWindow's for the tooltip: nonzero when it was disabled before.
LONG_PTR EnableAddOnWindow(void* state, HWND window, BOOL enable) {
  AddOnStateBlock* block = BlockOf(state);
  if (!block) return 0;
  block->header.activePage = enable ? window : nullptr;
  return EnableWindow(block->header.tooltipWindow, enable);
}

const UIPageDefinition* GetAddOnTemplate(void* state) {
  AddOnStateBlock* block = BlockOf(state);
  return block ? block->header.currentPage : nullptr;
}

CompleteDevmode* GetSavedValues(void* stateHeader) {
  return stateHeader ? ReferenceValues(static_cast<UISheetState*>(stateHeader)) : nullptr;
}

CompleteDevmode* GetWorkingValues(void* stateHeader) {
  return stateHeader ? WorkingValues(static_cast<UISheetState*>(stateHeader)) : nullptr;
}
