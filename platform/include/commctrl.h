// The common controls (comctl32): initialisation, the common notifications, image lists, the
// tab control, the up-down control, the trackbar and the tree view; property sheets are in
// <prsht.h>.
#ifndef VELMAR_COMMCTRL_H
#define VELMAR_COMMCTRL_H

#include <windows.h>
#include <prsht.h>

// ---- Common: classes, initialisation and notifications ----

#define WC_TABCONTROLW u"SysTabControl32"
#define UPDOWN_CLASSW u"msctls_updown32"
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define WC_TREEVIEWW u"SysTreeView32"

// One bit for each group of classes, to be combined in dwICC. ICC_WIN95_CLASSES is the sum of the
// eight bits here, 0x01 to 0x80.
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF

// Notification codes every common control may send in WM_NOTIFY.
#define NM_FIRST (0U - 0U)
// The codes count down from an unsigned 0 and wrap: NM_OUTOFMEMORY is 0xFFFFFFFF and NM_CLICK
// 0xFFFFFFFE. They are unsigned like NMHDR.code, so the two compare without a sign conversion.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

#ifndef RC_INVOKED
typedef struct tagINITCOMMONCONTROLSEX {
  // The caller sets this to the size of the record before the call; it is the one field
  // InitCommonControlsEx checks.
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

// The classes are registered when the platform starts: InitCommonControls does nothing, and
// InitCommonControlsEx only checks the record's size.
extern "C" {
void WINAPI InitCommonControls(void);
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
}

// A pointer to a struct that this header leaves undefined: callers can pass the handle on but not
// look inside, and the compiler keeps it apart from other handle types.
typedef struct _IMAGELIST* HIMAGELIST;
#endif  // RC_INVOKED

// ---- end of common: classes, initialisation and notifications ----

// ---- Image lists ----

#define ILC_MASK 0x00000001
// The depth flags are the bit depths themselves, 0x18 being 24 and 0x20 being 32, and bit 0 is
// left for ILC_MASK: 0x21 is a 32-bit list with a mask. They share bits (24 is 16 + 8), so compare
// the whole depth field, not a single bit.
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

// Zero, so it can't be tested with &; it is the absence of the other drawing bits.
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
// Second names for the two blends: focus is the 25 percent one, selected the 50 percent one.
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50
#define ILD_SELECTED ILD_BLEND50

// Both have a nonzero top byte, which a colour made by RGB leaves 0, so neither can be mistaken
// for a real colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

#ifndef RC_INVOKED
extern "C" {
// The caller owns the returned list and releases it with ImageList_Destroy.
HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
int WINAPI ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i);
BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                             COLORREF rgbBk, COLORREF rgbFg, UINT fStyle);
COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl);
BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
}
// Index -1 asks for the icon to be appended instead of replacing an image.
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
#endif  // RC_INVOKED

// ---- end of image lists ----

// ---- The tab control ----

// Styles.
#define TCS_TABS 0x0000
// TCS_TABS and TCS_SINGLELINE are 0, the defaults: a control has one row when TCS_MULTILINE is
// missing.
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_FOCUSNEVER 0x8000

// Messages.
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)

// TCITEMW.mask and .dwState
#define TCIF_TEXT 0x0001
// The mask bits name the fields of TCITEMW that take part in a message; a field whose bit is
// missing is ignored, whatever it holds.
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
// State bits for dwState. They have the same numbers as TCIF_TEXT and TCIF_IMAGE, so the compiler
// won't notice a mix-up.
#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

// TCHITTESTINFO.flags
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
// Two bits, 0x0006: test with & and not for equality, since a hit is on the icon or on the label.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

// Notifications.
#define TCN_FIRST (0U - 550U)
// Counts down from 0U - 550U, below the common NM_ codes, so one WM_NOTIFY switch can hold both.
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
// Sent before the selection changes, and the parent can refuse the change by returning TRUE;
// TCN_SELCHANGE follows when it has happened.
#define TCN_SELCHANGING (TCN_FIRST - 2)

#ifndef RC_INVOKED
typedef struct tagTCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  // The size of the caller's buffer in characters, for reading an item's text; it has no part in
  // setting it.
  int cchTextMax;
  int iImage;
  LPARAM lParam;
} TCITEMW, *LPTCITEMW;

typedef struct tagTCHITTESTINFO {
  POINT pt;
  UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

typedef struct tagNMTCKEYDOWN {
  // The header must stay first: WM_NOTIFY passes a pointer to an NMHDR, which the receiver casts
  // to the larger record once it has checked the code.
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
} NMTCKEYDOWN;
#endif  // RC_INVOKED

// ---- end of the tab control ----

// ---- The up-down control ----

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

// The limits of the 16-bit messages: UDM_SETRANGE packs both ends into one LPARAM, a signed word
// each. The lower limit is -32767, not -32768. Larger values need the messages ending in 32.
#define UD_MAXVAL 0x7FFF
#define UD_MINVAL (-UD_MAXVAL)

// Numbers from WM_USER up have a meaning just within one window class, so a message sent to a
// control of another class is taken for something else. The tab control and tree view messages
// have ranges of their own, from 0x1300 and 0x1100.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)

#ifndef RC_INVOKED
// One step of an acceleration table, which is an array in rising order of nSec: with {0, 1} and
// {2, 5} the position moves by 1 at first and by 5 once the button has been held for two seconds.
typedef struct _UDACCEL {
  UINT nSec;  // seconds the button has been held before this step applies
  UINT nInc;  // the step
} UDACCEL, *LPUDACCEL;

typedef struct _NM_UPDOWN {
  NMHDR hdr;
  // The position before the change; the proposed one is iPos + iDelta, so 10 and -1 lead to 9. The
  // receiver may alter iDelta or refuse the change by a nonzero return.
  int iPos;
  int iDelta;
} NMUPDOWN, *LPNMUPDOWN;
#endif  // RC_INVOKED

// ---- end of the up-down control ----

// ---- The trackbar ----

#define TBS_AUTOTICKS 0x0001
// The orientation decides how the tick styles read: 0x0004 is TBS_TOP on a horizontal bar and
// TBS_LEFT on a vertical one. TBS_HORZ, TBS_BOTTOM and TBS_RIGHT are 0, the defaults.
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_ENABLESELRANGE 0x0020
#define TBS_FIXEDLENGTH 0x0040
#define TBS_NOTHUMB 0x0080

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_GETTIC (WM_USER + 3)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)

// Not notification codes: a trackbar reports through WM_HSCROLL or WM_VSCROLL, with these in the
// low word of wParam. They are consecutive numbers and must be compared for equality.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---- end of the trackbar ----

// ---- The tree view ----

#define TVS_HASBUTTONS 0x0001
#define TVS_HASLINES 0x0002
#define TVS_LINESATROOT 0x0004
#define TVS_EDITLABELS 0x0008
#define TVS_DISABLEDRAGDROP 0x0010
#define TVS_SHOWSELALWAYS 0x0020
#define TVS_RTLREADING 0x0040
#define TVS_NOTOOLTIPS 0x0080
#define TVS_CHECKBOXES 0x0100
#define TVS_TRACKSELECT 0x0200
#define TVS_SINGLEEXPAND 0x0400
#define TVS_FULLROWSELECT 0x1000
#define TVS_NOSCROLL 0x2000

// Not interchangeable with the tab control's bits: 0x0008 is TVIF_STATE here but TCIF_PARAM there.
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040

#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
// Two four-bit indexes lie inside the state word, the overlay image in bits 8 to 11 and the state
// image in bits 12 to 15. State image 2 is thus 2 << 12, or 0x2000, and 15 is the highest that
// fits.
#define TVIS_OVERLAYMASK 0x0F00
#define TVIS_STATEIMAGEMASK 0xF000
#define TVIS_USERMASK 0xF000

// Goes into cChildren in place of a count: the tree then asks its parent whether the item has
// children.
#define I_CHILDRENCALLBACK (-1)

// Reserved values at the top of the address range, not real items. The negative number is widened
// to pointer size, so TVI_ROOT ends in 0xFFFF0000 at either width. HTREEITEM is declared further
// down, which is enough because a macro needs it where it is used.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)

// Consecutive numbers, not bits. TVGN_CARET and TVGN_DROPHILITE serve TVM_SELECTITEM as well,
// where they say which kind of selection to set.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVGN_LASTVISIBLE 0x000A

#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Equal to TVE_COLLAPSE | TVE_EXPAND, so a test for one of those bits also accepts a toggle;
// compare the whole action.
#define TVE_TOGGLE 0x0003

#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
// The icon, label and state icon bits, 0x0046 together. The indent, the button and the space to
// the right of the label don't count as the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ABOVE 0x0100
#define TVHT_BELOW 0x0200
#define TVHT_TORIGHT 0x0400
#define TVHT_TOLEFT 0x0800

#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

#define TV_FIRST 0x1100
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_SETITEMHEIGHT (TV_FIRST + 27)
#define TVM_GETITEMHEIGHT (TV_FIRST + 28)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)

#define TVN_FIRST (0U - 400U)
// Codes run down from 0U - 400U, which makes this one 0U - 450U.
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_DELETEITEMW (TVN_FIRST - 58)

#ifndef RC_INVOKED
typedef struct _TREEITEM* HTREEITEM;

typedef struct tagTVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  // Says which bits of `state` count when the state is set: TVIS_BOLD here with a `state` of 0
  // takes bold away and leaves the other bits alone.
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
} TVITEMW, *LPTVITEMW;

typedef struct tagTVINSERTSTRUCTW {
  HTREEITEM hParent;
  // An existing item to insert after, or one of TVI_FIRST, TVI_LAST and TVI_SORT.
  HTREEITEM hInsertAfter;
  TVITEMW item;
} TVINSERTSTRUCTW, *LPTVINSERTSTRUCTW;

typedef struct tagTVHITTESTINFO {
  // The caller fills in the point, in client coordinates; `flags` and `hItem` are the answer.
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;

typedef struct tagNMTREEVIEWW {
  NMHDR hdr;
  // The meaning depends on the notification: a TVC_ value for a change of selection, a TVE_ value
  // for expanding.
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
} NMTREEVIEWW, *LPNMTREEVIEWW;

#endif  // RC_INVOKED

// ---- end of the tree view ----

#endif
