// Right-to-left sheets: the frame's right-to-left object, the mirroring of windows and the style
// flips of template items where the system does not mirror windows itself, and horizontal scroll
// bars and trackbars whose positions run from right to left.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/host-forwarders-internal.h"
#include "uiengine/sheet/right-to-left-internal.h"
#include "uiengine/sheet/sheet-frame-internal.h"

namespace {

// The property does two jobs: it holds the control's former window procedure, and its presence
// marks the control as mirrored. Subclass refuses a window that has it, and UnmirrorControl leaves
// alone a window that lacks it.
constexpr WCHAR kOldProcedureProperty[] = u"KrelOLDSBPROC";

// The answer is kept in the helper and picks one of two ways: WS_EX_LAYOUTRTL on the windows, or
// reading-order and alignment bits plus subclassed scroll bars and trackbars.
bool MirrorsNatively(UIOsKind kind) {
  return kind == kOsKindWindows98 || kind == kOsKindWindowsMe || kind == kOsKindWindows2000 ||
         kind == kOsKindWindowsXp;
}

// Bits are only added, so a repeated call changes nothing. The null test lets callers pass the
// result of a window lookup unchecked.
void AddExtendedStyle(HWND window, DWORD bits) {
  if (!window) return;
  SetWindowLongW(window, GWL_EXSTYLE,
                 GetWindowLongW(window, GWL_EXSTYLE) | static_cast<LONG>(bits));
}

// The static flip: SS_LEFT and SS_RIGHT swap; other static kinds stay.
void FlipStatic(DWORD* style) {
  // The static kind is a number in the low five bits, not a set of flags, so the whole field is
  // compared. SS_RIGHT (2) becomes SS_LEFT (0) and back, while SS_CENTER (1) matches neither and
  // stays.
  DWORD kind = *style & SS_TYPEMASK;
  if (kind == SS_LEFT)
    *style = (*style & ~SS_TYPEMASK) | SS_RIGHT;
  else if (kind == SS_RIGHT)
    *style = (*style & ~SS_TYPEMASK) | SS_LEFT;
}

void Toggle(DWORD* bits, DWORD mask) { *bits ^= mask; }

// What the flips of one record type do to an item.
enum class Flip {
  None,
  Static,         // the static flip, then WS_EX_RTLREADING
  Button,         // BS_LEFTTEXT toggled; BS_RIGHT to BS_LEFT, else BS_RIGHT
  ButtonSwap,     // BS_LEFTTEXT toggled; BS_RIGHT and BS_LEFT swapped
  List,           // WS_EX_RIGHT and WS_EX_LEFTSCROLLBAR toggled
  Edit,           // WS_EX_LEFTSCROLLBAR and ES_RIGHT toggled
  EditAlignment,  // ES_RIGHT toggled
  UpDown,         // UDS_ALIGNRIGHT and UDS_ALIGNLEFT swapped, neither: UDS_ALIGNLEFT
  ReadingOrder,   // WS_EX_RTLREADING alone
};

// Which part of a record an item is.
enum class Part { Any, Own, ValueText, UpDown };

// A row applies when both the record type and the item's part match. The up-down types 9, 31 and
// 33 have separate rows for the edit field and its up-down control.
struct FlipRule {
  LONG_PTR type;
  Part part;
  Flip flip;
};

// The flips by record type; a type without a row changes nothing.
constexpr FlipRule kFlipRules[] = {
    {0, Part::Any, Flip::Static},        {30, Part::Any, Flip::Static},
    {32, Part::Any, Flip::Static},       {43, Part::Any, Flip::Static},
    {3, Part::Any, Flip::Button},        {4, Part::Any, Flip::Button},
    {7, Part::Any, Flip::Button},        {5, Part::Any, Flip::List},
    {6, Part::Any, Flip::List},          {14, Part::Any, Flip::List},
    {26, Part::Any, Flip::List},         {27, Part::Any, Flip::List},
    {28, Part::Any, Flip::List},         {29, Part::Any, Flip::List},
    {41, Part::Any, Flip::List},         {42, Part::Any, Flip::List},
    {9, Part::Own, Flip::Edit},          {31, Part::Own, Flip::Edit},
    {33, Part::Own, Flip::Edit},         {9, Part::UpDown, Flip::UpDown},
    {31, Part::UpDown, Flip::UpDown},    {33, Part::UpDown, Flip::UpDown},
    {8, Part::Any, Flip::Edit},          {10, Part::Own, Flip::EditAlignment},
    {19, Part::Any, Flip::ButtonSwap},   {20, Part::Any, Flip::ButtonSwap},
    {24, Part::Any, Flip::ButtonSwap},   {25, Part::Any, Flip::ButtonSwap},
    {22, Part::ValueText, Flip::Static}, {40, Part::ValueText, Flip::Static},
    {35, Part::Any, Flip::ReadingOrder}, {36, Part::Any, Flip::ReadingOrder},
    {46, Part::Any, Flip::ReadingOrder},
};

// With a record id of 100, item 100 is Own, 101 is ValueText and 102 is UpDown.
bool PartMatches(Part part, LONG_PTR recordId, DWORD itemId) {
  LONG_PTR id = static_cast<LONG_PTR>(itemId);
  switch (part) {
    case Part::Any:
      return true;
    case Part::Own:
      return id == recordId;
    case Part::ValueText:
      return id == recordId + 1;
    case Part::UpDown:
      return id == recordId + 2;
  }
  return false;
}

// Cases that break also receive WS_EX_RTLREADING after the switch; cases that return do not. A new
// case must choose its exit with that in mind.
void ApplyFlip(Flip flip, DWORD* style, DWORD* extendedStyle) {
  switch (flip) {
    case Flip::None:
      return;
    case Flip::Static:
      FlipStatic(style);
      break;
    case Flip::Button: {
      Toggle(style, BS_LEFTTEXT);
      // BS_LEFT and BS_RIGHT together are BS_CENTER, so a centred button keeps its alignment. A
      // button with neither bit gets BS_RIGHT.
      DWORD both = BS_LEFT | BS_RIGHT;
      if ((*style & both) == BS_RIGHT)
        *style = (*style & ~both) | BS_LEFT;
      else if ((*style & both) != both)
        *style |= BS_RIGHT;
      break;
    }
    case Flip::ButtonSwap: {
      Toggle(style, BS_LEFTTEXT);
      DWORD both = BS_LEFT | BS_RIGHT;
      // Toggling both bits swaps them only when exactly one is set: 0x100 ^ 0x300 gives 0x200.
      // Buttons with no alignment bit, or centred with both, are left as they are.
      if ((*style & both) != both && (*style & both)) Toggle(style, both);
      break;
    }
    case Flip::List:
      Toggle(extendedStyle, WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR);
      break;
    case Flip::Edit:
      Toggle(extendedStyle, WS_EX_LEFTSCROLLBAR);
      Toggle(style, ES_RIGHT);
      break;
    case Flip::EditAlignment:
      Toggle(style, ES_RIGHT);
      break;
    case Flip::UpDown: {
      DWORD both = UDS_ALIGNLEFT | UDS_ALIGNRIGHT;
      // The right bit is tested first, so a control with both bits ends up with UDS_ALIGNLEFT
      // alone.
      if (*style & UDS_ALIGNRIGHT)
        *style = (*style & ~both) | UDS_ALIGNLEFT;
      else if (*style & UDS_ALIGNLEFT)
        *style = (*style & ~both) | UDS_ALIGNRIGHT;
      else
        *style |= UDS_ALIGNLEFT;
      return;  // the up-down control keeps its reading order
    }
    case Flip::ReadingOrder:
      break;
  }
  *extendedStyle |= WS_EX_RTLREADING;
}

// The old procedure of a mirrored control.
WNDPROC OldProcedure(HWND window) {
  return reinterpret_cast<WNDPROC>(GetPropW(window, kOldProcedureProperty));
}

// Reaches the control's own procedure without passing through the mirroring again. Once the
// property is gone, messages fall back to DefWindowProcW.
LRESULT CallOld(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC old = OldProcedure(window);
  return old ? CallWindowProcW(old, window, message, wParam, lParam)
             : DefWindowProcW(window, message, wParam, lParam);
}

// The scroll bar's range as its own procedure has it.
void ScrollRange(HWND window, int* low, int* high) {
  // The query must go through CallOld: sent to the window, it would enter the mirrored procedure,
  // whose SBM_GETSCROLLINFO case calls this function again, without end. The structure starts
  // zeroed, so an unanswered query gives the range 0 to 0.
  SCROLLINFO info{sizeof info, SIF_RANGE};
  CallOld(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
  *low = info.nMin;
  *high = info.nMax;
}

// The control stores mirrored positions while callers keep using unmirrored ones. The mapping is
// low + high - position, which is its own inverse: in a range of 0 to 100, 30 becomes 70 and 70
// becomes 30. Messages without a case here pass through unchanged.
LRESULT CALLBACK MirroredScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int low = 0, high = 0;
  switch (message) {
    case SBM_SETPOS: {
      ScrollRange(window, &low, &high);
      // The old procedure answers with the previous stored position, which has to be mapped back.
      // Moving from 30 to 40 in 0 to 100 stores 60, gets 70 back and returns 30.
      LRESULT previous = CallOld(
          window, message, static_cast<WPARAM>(low + high - static_cast<int>(wParam)), lParam);
      return low + high - static_cast<int>(previous);
    }
    case SBM_GETPOS:
      ScrollRange(window, &low, &high);
      return low + high - static_cast<int>(CallOld(window, message, wParam, lParam));
    case SBM_SETSCROLLINFO: {
      auto* given = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (!given) break;
      // Works on a copy, so the caller's structure is not altered.
      SCROLLINFO info = *given;
      // A range sent in the same call is the one the new position belongs to, so it takes
      // precedence over the control's current range. Position 50 sent with the range 0 to 200 is
      // stored as 150.
      if (info.fMask & SIF_RANGE) {
        low = info.nMin;
        high = info.nMax;
      } else {
        ScrollRange(window, &low, &high);
      }
      if (info.fMask & SIF_POS) info.nPos = low + high - info.nPos;
      if (info.fMask & SIF_TRACKPOS) info.nTrackPos = low + high - info.nTrackPos;
      LRESULT position = CallOld(window, message, wParam, reinterpret_cast<LPARAM>(&info));
      return low + high - static_cast<int>(position);
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) break;
      LRESULT answer = CallOld(window, message, wParam, lParam);
      // The range is asked for separately because the caller's mask may lack SIF_RANGE, leaving
      // nMin and nMax unfilled. Only the position fields the caller requested are mapped, in
      // place.
      ScrollRange(window, &low, &high);
      if (info->fMask & SIF_POS) info->nPos = low + high - info->nPos;
      if (info->fMask & SIF_TRACKPOS) info->nTrackPos = low + high - info->nTrackPos;
      return answer;
    }
    case WM_NCDESTROY: {
      // The old procedure is fetched before UnmirrorControl removes the property. CallOld
      // afterwards would find nothing and send the message to DefWindowProcW, so the control would
      // miss its own WM_NCDESTROY handling.
      WNDPROC old = OldProcedure(window);
      UnmirrorControl(window);
      return old ? CallWindowProcW(old, window, message, wParam, lParam)
                 : DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return CallOld(window, message, wParam, lParam);
}

// Uses the same mapping as the scroll bar, but only for reading and setting the position: in a
// range of 1 to 10, position 3 is stored as 8.
LRESULT CALLBACK MirroredTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS:
    case TBM_SETPOS: {
      // The range is read on each call, so a later change of range is followed without any saved
      // state.
      LONG low = static_cast<LONG>(CallOld(window, TBM_GETRANGEMIN, 0, 0));
      LONG high = static_cast<LONG>(CallOld(window, TBM_GETRANGEMAX, 0, 0));
      if (message == TBM_GETPOS) return low + high - CallOld(window, message, wParam, lParam);
      // TBM_SETPOS carries the position in lParam; wParam is the redraw flag and passes through
      // untouched.
      return CallOld(window, message, wParam, low + high - static_cast<LONG>(lParam));
    }
    case WM_NCDESTROY: {
      WNDPROC old = OldProcedure(window);
      UnmirrorControl(window);
      return old ? CallWindowProcW(old, window, message, wParam, lParam)
                 : DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      return CallOld(window, message, wParam, lParam);
  }
}

void Subclass(HWND window, WNDPROC procedure) {
  // A second subclassing would save the mirrored procedure as its own predecessor, and CallOld
  // would then call it endlessly.
  if (!window || GetPropW(window, kOldProcedureProperty)) return;
  auto old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  SetPropW(window, kOldProcedureProperty, reinterpret_cast<HANDLE>(old));
}

}  // namespace

RightToLeftHelper* CreateRightToLeftHelper(UISheetState* state) {
  if (uiCoreProcess.own3DLook || !HostIsSheetRightToLeft(state) || !HostGetSheetOptionFlag(state))
    return nullptr;
  auto* helper = static_cast<RightToLeftHelper*>(CoreAlloc(sizeof(RightToLeftHelper)));
  // A failed allocation gives the same null as a left-to-right sheet, so the sheet simply stays
  // unmirrored.
  if (!helper) return nullptr;
  helper->osKind = CurrentOsKind();
  helper->nativeMirroring = MirrorsNatively(helper->osKind);
  // MirrorSheetPage compares this count with the number of tabs to know when the sheet is
  // complete.
  helper->pageCount = HostGetSheetCreatedPageCount(state);
  helper->messageBoxHook = nullptr;
  return helper;
}

void DestroyRightToLeftHelper(RightToLeftHelper* helper) { CoreFree(helper); }

// The null page entry makes this a lookup that never creates frame data. A null helper can mean no
// sheet frame, no data or a left-to-right sheet. The pointer should not be kept beyond the scope,
// since the destructor releases the data it was read from.
ScopedRightToLeft::ScopedRightToLeft(HWND window) {
  frame_ = FindSheetFrame(window);
  if (!frame_) return;
  SheetFrameData* data = GetSheetFrameData(frame_, nullptr);
  if (!data) {
    // Clearing the frame keeps the destructor from releasing data that was never obtained.
    frame_ = nullptr;
    return;
  }
  helper_ = data->rightToLeft;
}

ScopedRightToLeft::~ScopedRightToLeft() {
  if (frame_) ReleaseSheetFrameData(frame_);
}

// The first matching row is applied and the search ends. For a type 9 record with id 200, item 200
// gets the edit flip, item 202 the up-down flip, and item 201 nothing. Most flips are toggles, so
// a second pass over the same item would undo them. No helper is passed in, so the caller decides
// whether flipping is needed at all.
void FlipItemStyles(LONG_PTR recordType, LONG_PTR recordId, DWORD itemId, DWORD* style,
                    DWORD* extendedStyle) {
  // Items with the id -1, stored as 16 or 32 bits, cannot be matched to a record part and are
  // treated as static text whatever the record type.
  if ((itemId & 0xFFFF) == 0xFFFF) {
    ApplyFlip(Flip::Static, style, extendedStyle);
    return;
  }
  for (const FlipRule& rule : kFlipRules)
    if (rule.type == recordType && PartMatches(rule.part, recordId, itemId)) {
      ApplyFlip(rule.flip, style, extendedStyle);
      return;
    }
}

// Runs once per page. Each call mirrors its own page, while the frame, tabs and buttons wait for
// the call that finds all tabs present.
void MirrorSheetPage(HWND page, const RightToLeftHelper* helper) {
  if (!helper) return;
  DWORD mirror = helper->nativeMirroring ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING;
  HWND frame = GetParent(page);
  HWND tabs = frame ? reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETTABCONTROL, 0, 0))
                    : nullptr;
  // A sheet made right-to-left reading by its header already has WS_EX_RTLREADING on its frame:
  // only the frame's whole set of bits tells that this step has run.
  DWORD frameMirror = helper->nativeMirroring ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING | WS_EX_RIGHT;
  // With WS_EX_RTLREADING alone (0x2000) the frame still fails the test against 0x3000 and is
  // processed; afterwards both bits are set and later pages skip the block.
  if (tabs && SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) == helper->pageCount &&
      (static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE)) & frameMirror) != frameMirror) {
    AddExtendedStyle(frame, frameMirror);
    AddExtendedStyle(tabs, mirror);
    HWND button = GetDlgItem(frame, IDOK);
    // Covers the OK button and up to three windows after it in sibling order, stopping early if
    // there are fewer.
    for (int i = 0; button && i < 4; ++i, button = GetWindow(button, GW_HWNDNEXT))
      AddExtendedStyle(button, mirror);
  }
  AddExtendedStyle(page, mirror);
}

void MirrorDialog(HWND dialog, const RightToLeftHelper* helper) {
  if (!helper) return;
  AddExtendedStyle(dialog,
                   helper->nativeMirroring ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING | WS_EX_RIGHT);
}

LONG_PTR IsRightToLeft(HWND window) {
  ScopedRightToLeft helper(window);
  return helper.get() ? 1 : 0;
}

// Zero covers both a left-to-right sheet and a right-to-left one without native mirroring;
// IsRightToLeft tells them apart.
LONG_PTR HasNativeMirroring(HWND window) {
  ScopedRightToLeft helper(window);
  return helper.get() && helper.get()->nativeMirroring ? 1 : 0;
}

// Only horizontal controls run from the right; vertical ones keep their positions.
void MirrorScrollBar(const RightToLeftHelper* helper, HWND scrollBar) {
  if (!helper || helper->nativeMirroring || !scrollBar) return;
  // Horizontal is the absence of this bit, as SBS_HORZ is zero, so the test has to be for the
  // vertical style.
  if (GetWindowLongW(scrollBar, GWL_STYLE) & SBS_VERT) return;
  Subclass(scrollBar, MirroredScrollBarProc);
}

void MirrorTrackbar(const RightToLeftHelper* helper, HWND trackbar) {
  if (!helper || helper->nativeMirroring || !trackbar) return;
  if (GetWindowLongW(trackbar, GWL_STYLE) & TBS_VERT) return;
  Subclass(trackbar, MirroredTrackbarProc);
}

// Does nothing for a control that was never mirrored. The old procedure is restored before the
// property goes, so the mirrored procedure is never left installed without its predecessor.
void UnmirrorControl(HWND window) {
  WNDPROC old = OldProcedure(window);
  if (!old) return;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  RemovePropW(window, kOldProcedureProperty);
}
