// Right-to-left sheets: the sheet frame's right-to-left object, the mirroring of frames, pages and
// dialogs, the style flips of template items on systems that do not mirror windows themselves,
// and the position mirroring of horizontal scroll bars and trackbars.
#ifndef VELMAR_UIENGINE_SHEET_RIGHT_TO_LEFT_INTERNAL_H
#define VELMAR_UIENGINE_SHEET_RIGHT_TO_LEFT_INTERNAL_H

#include <windows.h>

#include "shared/ui-page.h"
#include "uiengine/core/process-state-internal.h"

struct SheetFrameData;

// One per right-to-left sheet frame, kept in its frame data.
struct RightToLeftHelper {
  bool nativeMirroring;  // the system mirrors windows itself (OS kinds 3, 4, 6 and 7)
  LONG_PTR pageCount;    // the pages of the sheet (host slot 113)
  HHOOK messageBoxHook;  // always empty
  UIOsKind osKind;
};

// Made only in the system-look mode when the host says the sheet is right-to-left (slots 112 and
// 111); null otherwise.
RightToLeftHelper* CreateRightToLeftHelper(UISheetState* state);
void DestroyRightToLeftHelper(RightToLeftHelper* helper);

// The right-to-left object of a window's sheet: the frame data of the first window from `window`
// up through its parents with property "KR_PI_PS", locked for the scope.
class ScopedRightToLeft {
 public:
  explicit ScopedRightToLeft(HWND window);
  ~ScopedRightToLeft();
  ScopedRightToLeft(const ScopedRightToLeft&) = delete;
  ScopedRightToLeft& operator=(const ScopedRightToLeft&) = delete;
  RightToLeftHelper* get() const { return helper_; }

 private:
  HWND frame_ = nullptr;
  RightToLeftHelper* helper_ = nullptr;
};

// A template item's styles flipped for a right-to-left sheet by the type of the control record it
// belongs to; `itemId` tells the parts of a record apart (the value text at the record's id + 1,
// the up-down control at id + 2).
void FlipItemStyles(LONG_PTR recordType, LONG_PTR recordId, DWORD itemId, DWORD* style,
                    DWORD* extendedStyle);

// A property page as it initialises: once every tab exists, the frame, its tab control and
// buttons, and every page are mirrored.
void MirrorSheetPage(HWND page, const RightToLeftHelper* helper);
// A dependent dialog or the About box.
void MirrorDialog(HWND dialog, const RightToLeftHelper* helper);

// UI slots 50 and 51.
LONG_PTR IsRightToLeft(HWND window);
LONG_PTR HasNativeMirroring(HWND window);

// Horizontal controls whose positions run from right to left (without native mirroring).
void MirrorScrollBar(const RightToLeftHelper* helper, HWND scrollBar);
void MirrorTrackbar(const RightToLeftHelper* helper, HWND trackbar);
void UnmirrorControl(HWND window);

#endif
