// The state that all pages of one sheet share (or one dependent dialog that opens without a
// sheet): global memory in window property "KR_UI_PS" of the sheet's top-level window, locked for
// the length of one message, registered in the handle cache. The header is followed by the two
// value blocks of the value store: the reference copy, then the working copy.
#ifndef VELMAR_UIENGINE_SHEET_SHEET_STATE_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_SHEET_STATE_INTERNAL_H

#include <windows.h>

#include "shared/driver-callback-table.h"
#include "shared/ui-page.h"

constexpr LONG_PTR kSheetStateMagic = 277;
constexpr WCHAR kSheetStateProperty[] = u"KR_UI_PS";

// Sheet flags.
constexpr LONG_PTR kSheetChanged = 0x1;
constexpr LONG_PTR kSheetReinitPending = 0x2;
constexpr LONG_PTR kSheetUpdating = 0x10;  // controls are being written, not edited by the user
constexpr LONG_PTR kSheetReadOnly = 0x20;
constexpr LONG_PTR kSheetRefreshAgain = 0x40;

struct SheetOverride;
struct SheetBlockLink;

struct UISheetState {
  LONG_PTR magic;  // kSheetStateMagic
  LONG_PTR size;   // sizeof(UISheetState)
  SheetSession* session;
  const UIPageDefinition* currentPage;      // set when a page becomes active
  const UIPageDefinition* dependentDialog;  // the innermost open dependent dialog
  HMODULE driverModule;
  HMODULE languageModule;
  const UIPageEntry* pageEntry;  // the entry that created the state
  LONG_PTR flags;
  HWND activePage;
  HWND tooltipWindow;
  HWND ownerWindow;  // the top-level window that holds the property
  HDWP deferBatch;   // the open DeferWindowPos batch, or null
  HBRUSH backgroundBrush;
  HFONT tooltipFont;
  HHOOK keyboardHook;
  LONG_PTR keyboardHookUses;
  HGLOBAL lockedControls;  // a bit per control id
  LONG_PTR lockedControlsSize;
  LONG_PTR openPageCount;
  void* multiSelectBlock;
  LPWSTR tooltipText;
  POINT tooltipMouse;
  // The control type found last, valid while no type has been unregistered since.
  const UIControlType* cachedType;
  ULONG_PTR cachedTypeGeneration;
  LONG_PTR templateFontPointSize;
  WCHAR templateFontFace[32];
  SheetOverride* overrides;  // string overrides and edited pages
  SheetBlockLink* blocks;    // every run-time copy, freed with the state
  void* dependentDialogStack;
  BYTE* stringCache;
  LONG_PTR valueLength;
  const DriverCallbackTable* hostTable;
  // While a file-name control's file dialog is open: the help context of its Help button, which
  // the page answers "commdlg_help" with; 0 otherwise.
  LONG_PTR fileDialogHelpContext;
};

// The value blocks' start behind the header, 16-byte aligned.
constexpr size_t kSheetValuesOffset = (sizeof(UISheetState) + 15) / 16 * 16;
inline CompleteDevmode* ReferenceValues(UISheetState* state) {
  return reinterpret_cast<CompleteDevmode*>(reinterpret_cast<BYTE*>(state) + kSheetValuesOffset);
}
inline CompleteDevmode* WorkingValues(UISheetState* state) {
  return reinterpret_cast<CompleteDevmode*>(reinterpret_cast<BYTE*>(state) + kSheetValuesOffset +
                                            state->valueLength);
}

// The window whose property holds the state: `window` or its first ancestor without WS_CHILD.
HWND SheetOwnerWindow(HWND window);
// The locked state of `window`'s sheet; with a page entry it is created when there is none yet.
// Null when there is none (or it cannot be made).
UISheetState* GetSheetState(HWND window, const UIPageEntry* entry);
void ReleaseSheetState(HWND window);
// Frees everything the state holds, the state itself and its property.
void DestroySheetState(HWND window);

// The sheet of a window, locked for one call of a UI slot: null when the window belongs to no
// sheet.
class LockedSheet {
 public:
  explicit LockedSheet(HWND window) : window_(window), state_(GetSheetState(window, nullptr)) {}
  ~LockedSheet() {
    if (state_) ReleaseSheetState(window_);
  }
  LockedSheet(const LockedSheet&) = delete;
  LockedSheet& operator=(const LockedSheet&) = delete;
  UISheetState* get() const { return state_; }

 private:
  HWND window_;
  UISheetState* state_;
};

// The locked-control set of read-only sheets.
bool AddLockedControl(UISheetState* state, LONG_PTR controlId);
bool IsControlLocked(const UISheetState* state, LONG_PTR controlId);

#endif
