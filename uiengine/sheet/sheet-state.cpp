// The sheet state: made by the first page of a sheet from its page entry, found from any window
// of the sheet through the property of its top-level window, locked per message, and freed with
// everything it holds when the last page goes.
#include <windows.h>

#include <cstring>

#include "uiengine/classes/class-tooltip-internal.h"
#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/dialog-template-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/controls/control-multi-select-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"

namespace {

// Keeps the block that all pages of a sheet share in a property of the nearest window that is not
// a child. GetSheetState goes from any window to that owner and locks the block, or creates it
// when a page entry is given; ReleaseSheetState takes back one lock. Creation fills the header and
// loads both value blocks, and DestroySheetState ends the host session before it frees what the
// state owns. The last two functions keep a growing set of bits in the state, one per control id.
constexpr LONG_PTR kLockedSetStep = 256;  // bytes the locked-control set grows by
constexpr COLORREF kOwnLookBackground = RGB(192, 192, 192);

HGLOBAL StateHandleOf(HWND owner) {
  return owner ? static_cast<HGLOBAL>(GetPropW(owner, kSheetStateProperty)) : nullptr;
}

UISheetState* CreateSheetState(HWND owner, const UIPageEntry* entry) {
  const DriverCallbackTable* table = entry->hostTable;
  if (!table || !entry->session) return nullptr;
  // The host decides how long a value block is; without a positive length there is no state.
  LONG length = table->getSheetSettingsSize(entry->session);
  if (length <= 0) return nullptr;
  // One allocation holds the header and both value blocks. With a length of 1000 the reference
  // copy starts at kSheetValuesOffset and the working copy 1000 bytes later.
  HGLOBAL memory = GlobalAlloc(GHND, kSheetValuesOffset + 2 * static_cast<size_t>(length));
  if (!memory) return nullptr;
  auto* state = static_cast<UISheetState*>(GlobalLock(memory));
  if (!state || !SetPropW(owner, kSheetStateProperty, memory)) {
    GlobalUnlock(memory);
    GlobalFree(memory);
    return nullptr;
  }
  RegisterHandle(kHandleTypeGlobalMemory, memory);
  state->magic = kSheetStateMagic;
  state->size = sizeof(UISheetState);
  state->session = entry->session;
  state->driverModule = entry->driverModule;
  state->languageModule = entry->languageModule;
  // Only the pointer is kept, so the entry has to live as long as it is reached through the state.
  state->pageEntry = entry;
  state->ownerWindow = owner;
  state->valueLength = length;
  // The session, table and length must be in place before the Host calls and the value block
  // accessors below, which work from the state.
  state->hostTable = table;
  if (entry->definition)
    ReadTemplateFont(entry->languageModule,
                     MAKEINTRESOURCEW(entry->definition->templateId & 0xFFFF),
                     &state->templateFontPointSize, state->templateFontFace);
  // Gets the memory handle and not the locked pointer.
  state->tooltipWindow = CreateTooltipWindow(owner, memory);
  if (HostIsSheetNoPermission(state)) state->flags |= kSheetReadOnly;
  state->backgroundBrush =
      CreateSolidBrush(uiCoreProcess.own3DLook ? kOwnLookBackground : GetSysColor(COLOR_MENU));
  HostAdjustSheetBusyCount(state, 1);
  HostSetSheetResult(state, 0);
  // Both copies start out equal. Without settings they stay zero from GHND.
  if (entry->settings) {
    memcpy(ReferenceValues(state), entry->settings, static_cast<size_t>(length));
    memcpy(WorkingValues(state), entry->settings, static_cast<size_t>(length));
  }
  return state;
}

}  // namespace

HWND SheetOwnerWindow(HWND window) {
  while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

// The state comes back locked. A block with the wrong magic number answers null and is not
// replaced, even when an entry is given.
UISheetState* GetSheetState(HWND window, const UIPageEntry* entry) {
  HWND owner = SheetOwnerWindow(window);
  if (!owner) return nullptr;
  if (HGLOBAL memory = StateHandleOf(owner)) {
    auto* state = static_cast<UISheetState*>(GlobalLock(memory));
    if (state && state->magic == kSheetStateMagic) return state;
    if (state) GlobalUnlock(memory);
    return nullptr;
  }
  return entry ? CreateSheetState(owner, entry) : nullptr;
}

// Finds the owner again from the window, so the window must still lead to the same top-level
// window as when the state was locked.
void ReleaseSheetState(HWND window) {
  if (HGLOBAL memory = StateHandleOf(SheetOwnerWindow(window))) GlobalUnlock(memory);
}

void DestroySheetState(HWND window) {
  HWND owner = SheetOwnerWindow(window);
  HGLOBAL memory = StateHandleOf(owner);
  if (!memory) return;
  auto* state = static_cast<UISheetState*>(GlobalLock(memory));
  if (state && state->magic == kSheetStateMagic) {
    if (state->session && HostHasSheetEndFunction(state) && HostHasComPropSheet(state)) {
      // The count is adjusted first and the busy test follows, so the session is ended only when
      // the host no longer reports the sheet as busy.
      HostAdjustSheetBusyCount(state, 0);
      if (!HostIsSheetBusy(state)) {
        HostEndSheetSessionCall(state, reinterpret_cast<LONG_PTR>(HostGetSheetSettings(state)), 1);
        // Cleared so that the ended session cannot be used again through this state.
        state->session = nullptr;
      }
    }
    if (state->tooltipWindow) DestroyWindow(state->tooltipWindow);
    if (state->backgroundBrush) DeleteObject(state->backgroundBrush);
    if (state->lockedControls) GlobalFree(state->lockedControls);
    CoreFree(state->tooltipText);
    FreeSheetEdits(state);
    FreeMultiSelectBlock(state);
    CoreFree(state->stringCache);
  }
  while (GlobalFlags(memory) & GMEM_LOCKCOUNT) GlobalUnlock(memory);
  // All locks have been undone by now, also those of outer calls, so pointers to the state are
  // dead from here on.
  UnregisterHandle(kHandleTypeGlobalMemory, memory, FALSE);
  GlobalFree(memory);
  RemovePropW(owner, kSheetStateProperty);
}

bool AddLockedControl(UISheetState* state, LONG_PTR controlId) {
  if (controlId < 0) return false;
  LONG_PTR byte = controlId / 8;
  if (byte >= state->lockedControlsSize) {
    // Rounds up to whole steps: control 2100 lies in byte 262, so the set grows to (262 / 256 + 1)
    // * 256 = 512 bytes.
    LONG_PTR size = (byte / kLockedSetStep + 1) * kLockedSetStep;
    HGLOBAL grown = state->lockedControls
                        ? GlobalReAlloc(state->lockedControls, static_cast<SIZE_T>(size),
                                        GMEM_MOVEABLE | GMEM_ZEROINIT)
                        : GlobalAlloc(GHND, static_cast<SIZE_T>(size));
    // A failed reallocation leaves the old block valid, so the state keeps its handle and size.
    if (!grown) return false;
    state->lockedControls = grown;
    state->lockedControlsSize = size;
  }
  auto* bits = static_cast<BYTE*>(GlobalLock(state->lockedControls));
  if (!bits) return false;
  // Control 2100 is bit 4 of byte 262, as 262 * 8 is 2096. Adding an id twice changes nothing.
  bits[byte] |= static_cast<BYTE>(1u << (controlId % 8));
  GlobalUnlock(state->lockedControls);
  return true;
}

bool IsControlLocked(const UISheetState* state, LONG_PTR controlId) {
  // An id beyond the set was not added. The size is 0 before the first addition, so this also
  // keeps a null handle from being locked.
  if (controlId < 0 || controlId / 8 >= state->lockedControlsSize) return false;
  auto* bits = static_cast<const BYTE*>(GlobalLock(state->lockedControls));
  if (!bits) return false;
  bool locked = (bits[controlId / 8] >> (controlId % 8)) & 1;
  GlobalUnlock(state->lockedControls);
  return locked;
}
