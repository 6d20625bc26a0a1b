// The UI core's global picture classes, which any module of the process may create from a dialog
// template: the image list ("_Image": a background with layered, clickable pictures in groups),
// the paper diagram ("_Paper") and the page preview ("_Page"); their styles, messages,
// notifications and records, and the image list type's group record. In-memory records: one
// pointer-sized slot per field, in this order; the integer arrays the messages fill stay 32-bit.
#ifndef VELMAR_SHARED_UI_PICTURE_CLASSES_H
#define VELMAR_SHARED_UI_PICTURE_CLASSES_H

#include <windows.h>

#include <cstddef>

#include "shared/ui-page.h"

// ---- The image list ----

// Window styles.
constexpr LONG IMGS_NOFOCUS = 0x0002;      // never takes the focus, draws no focus rectangle
constexpr LONG IMGS_RAISED = 0x0004;       // one-pixel raised frame
constexpr LONG IMGS_SUNKEN = 0x0008;       // one-pixel sunken frame (wins over raised)
constexpr LONG IMGS_NOTIFY = 0x0010;       // the parent is asked and told (codes 1-3, 5-7)
constexpr LONG IMGS_DIB = 0x0020;          // packed DIBs with their palettes, no hit testing
constexpr LONG IMGS_TRANSPARENT = 0x0040;  // what is on the screen under the control stays
constexpr LONG IMGS_DEEPEDGE = 0x0100;     // two-pixel frame, the parent's list-box brush

// Messages.
constexpr UINT IMGM_ADDPICTURES = WM_USER + 0;
constexpr UINT IMGM_INSERTPICTURES = WM_USER + 1;
constexpr UINT IMGM_REMOVEPICTURE = WM_USER + 2;
constexpr UINT IMGM_SELECTPICTURE = WM_USER + 3;
constexpr UINT IMGM_GETSELCOUNT = WM_USER + 4;
constexpr UINT IMGM_GETSELECTION = WM_USER + 5;
constexpr UINT IMGM_RESETCONTENT = WM_USER + 6;
constexpr UINT IMGM_GETCOUNT = WM_USER + 7;
constexpr UINT IMGM_GETPICTURES = WM_USER + 8;
constexpr UINT IMGM_CLEARGROUP = WM_USER + 9;
constexpr UINT IMGM_SETENABLED = WM_USER + 10;
constexpr UINT IMGM_HITTEST = WM_USER + 11;

// Notification codes (WM_NOTIFY to the parent, wParam 0).
constexpr UINT IMGN_SELECTING = 1;     // answer 0 cancels the selection
constexpr UINT IMGN_HOVER = 2;         // nonzero shows the hand cursor
constexpr UINT IMGN_PREPAINTITEM = 3;  // 0 skips the picture
constexpr UINT IMGN_SELCHANGE = 4;     // sent also without IMGS_NOTIFY
constexpr UINT IMGN_GETHELP = 5;       // ImageHelpNotify
constexpr UINT IMGN_POSTPAINTITEM = 6;
constexpr UINT IMGN_POSTPAINT = 7;

// A picture (or the background) for the messages. The bitmap is a 16-bit resource id looked for
// in the primary module, then in the fallback module; with both modules 0 it is a ready bitmap
// handle, in IMGS_DIB mode a global memory handle of a packed DIB, which the control then owns.
struct ImagePictureDesc {
  LONG_PTR x;
  LONG_PTR y;
  LONG_PTR value;
  LONG_PTR group;
  HMODULE fallbackModule;
  HMODULE primaryModule;
  LONG_PTR threeFrames;
  ULONG_PTR bitmap;
  LONG_PTR enabled;
  LONG_PTR zOrder;
};
static_assert(sizeof(ImagePictureDesc) == 10 * sizeof(void*));

// Codes 1, 2, 3, 4, 6 and 7; the context is the off-screen one while painting, else 0.
struct ImageNotify {
  NMHDR header;
  LONG_PTR value;
  LONG_PTR group;
  LONG_PTR x;
  LONG_PTR y;
  LONG_PTR width;
  LONG_PTR height;
  HDC dc;
};

// Code 5: the parent sets `result` to a string pointer or a string id below 65536.
struct ImageHelpNotify {
  NMHDR header;
  LONG_PTR value;
  LONG_PTR group;
  LONG_PTR result;
};

// An entry of the image list type's record: one group of pictures, the first four fields those of
// every grouped list entry. A picture is a {description string id, condition} pair; a value is a
// {string id, condition under which the value is enabled} pair.
struct ImageGroupRecord {
  LONG_PTR pictureCount;
  const UIListEntry* pictures;
  LONG_PTR valueOffset;              // SettingOffset; -1 bound to no setting
  LONG_PTR condition;                // under which the group is shown
  const LONG_PTR* dependentOffsets;  // ended by -1; compared for the changed test
  LONG_PTR valueCount;
  const UIListEntry* values;
  const LONG_PTR* secondOffsets;  // ended by -1; compared for the changed test
  LONG_PTR reserved[3];
};
static_assert(sizeof(ImageGroupRecord) == sizeof(UIGroupedListEntry));
static_assert(offsetof(ImageGroupRecord, pictureCount) == offsetof(UIGroupedListEntry, itemCount));
static_assert(offsetof(ImageGroupRecord, pictures) == offsetof(UIGroupedListEntry, items));
static_assert(offsetof(ImageGroupRecord, valueOffset) == offsetof(UIGroupedListEntry, valueOffset));
static_assert(offsetof(ImageGroupRecord, condition) == offsetof(UIGroupedListEntry, condition));
static_assert(offsetof(ImageGroupRecord, dependentOffsets) ==
              offsetof(UIGroupedListEntry, typeFields));

// ---- The paper diagram ----

constexpr LONG PAPS_NOFOCUS = 0x0002;           // a click does not take the focus
constexpr LONG PAPS_RAISED = 0x0004;            // raised one-pixel frame (wins over sunken)
constexpr LONG PAPS_SUNKEN = 0x0008;            // sunken one-pixel frame
constexpr LONG PAPS_NODIMENSIONS = 0x0020;      // no dimension arrows and texts
constexpr LONG PAPS_STATIC = 0x0040;            // not clickable; a fixed generic sheet
constexpr LONG PAPS_NOPRINTABLE = 0x0080;       // no lines for the printable area
constexpr LONG PAPS_PRINTABLEISPAPER = 0x0100;  // the printable size is the paper size
constexpr LONG PAPS_NOGRID = 0x0200;            // no N-up cells

constexpr UINT PAPM_SETSIZE = WM_USER + 0;    // PaperSizeDesc
constexpr UINT PAPM_SETLAYOUT = WM_USER + 1;  // wParam nonzero repaints; PaperLayoutDesc
// Asked of the page when the host has no N-up grid: wParam the N-up code, lParam two 32-bit
// integers {columns, rows} preset to -1.
constexpr UINT PAPM_QUERYGRID = WM_USER + 100;

// The paper control's clicks, in the high word of its WM_COMMAND.
constexpr WORD PAPN_NEXTSIZE = 1;
constexpr WORD PAPN_NEXTORIENTATION = 2;  // a click with Ctrl held

// Lengths in units of 1/(dimension unit) inch.
struct PaperSizeDesc {
  LONG_PTR paperWidth;
  LONG_PTR paperHeight;
  LONG_PTR printableWidth;
  LONG_PTR printableHeight;
  LONG_PTR leftMargin;
  LONG_PTR topMargin;
  LONG_PTR paperKind;      // nonzero: an envelope
  LONG_PTR measureSystem;  // 1 metric, 2 inch
};
static_assert(sizeof(PaperSizeDesc) == 8 * sizeof(void*));

struct PaperLayoutDesc {
  LONG_PTR edgeToEdge;
  LONG_PTR landscape;
  LONG_PTR unread3;
  LONG_PTR unread4;
  LONG_PTR separatorLines;  // solid N-up separators
  LONG_PTR unread6;
  LONG_PTR unread7;
  LONG_PTR unread8;
  LONG_PTR nUpCode;   // -1: the custom grid
  LONG_PTR unitMode;  // 0 system, 1 metric, 2 inch, 3 the paper's own
  LONG_PTR dimensionUnit;
  LONG_PTR referenceWidth;
  LONG_PTR referenceHeight;
  LONG_PTR gridColumns;
  LONG_PTR gridRows;
};
static_assert(sizeof(PaperLayoutDesc) == 15 * sizeof(void*));

// ---- The page preview ----

constexpr LONG PAGS_RAISED = 0x0004;  // wins over sunken
constexpr LONG PAGS_SUNKEN = 0x0008;

constexpr UINT PAGM_SETPREVIEW = WM_USER + 0;  // wParam nonzero repaints; PagePreviewDesc

struct PagePreviewDesc {
  LONG_PTR landscape;
  LONG_PTR mirror;
  LONG_PTR negative;
  LONG_PTR edgeToEdge;
  LONG_PTR scale;     // percent
  LONG_PTR rotation;  // quarter turns counter-clockwise, 0-3
};
static_assert(sizeof(PagePreviewDesc) == 6 * sizeof(void*));

// ---- The animation ----
// "_Animation": a clip of WINMM.DLL's "avivideo" device in the control. Its hidden list holds the
// clip's file name (item 0, relative to VelmarC's directory) and its segments ("[from:to]",
// 65535 for a frame not given), filled with the list box messages LB_ADDSTRING, LB_INSERTSTRING,
// LB_DELETESTRING, LB_RESETCONTENT, LB_SETCURSEL, LB_GETCURSEL, LB_GETTEXT, LB_GETTEXTLEN,
// LB_GETCOUNT, LB_GETITEMDATA and LB_SETITEMDATA, which the control passes on.

// Window styles.
constexpr LONG ANIS_RAISED = 0x0004;  // a raised frame about the video
constexpr LONG ANIS_SUNKEN = 0x0008;  // a sunken frame (ignored with ANIS_RAISED)

// Messages.
constexpr UINT ANIM_PLAYALL = WM_USER + 100;  // every segment in order
constexpr UINT ANIM_PLAY = WM_USER + 101;     // wParam: the segment
constexpr UINT ANIM_SETCLIP = WM_USER + 102;  // lParam: the clip id; another low word closes
constexpr UINT ANIM_GETCLIP = WM_USER + 103;
constexpr UINT ANIM_START = WM_USER + 104;  // the pending request starts (posted after a paint)
constexpr UINT ANIM_STOP = WM_USER + 105;   // closes the clip and empties the list

// A frame number that gives none: a segment plays from where the device is, or to the end.
constexpr DWORD kAnimationNoFrame = 65535;

#endif
