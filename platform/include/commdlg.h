// The common dialogs (COMDLG32.DLL): the file open and save dialogs, the colour dialog and the
// font dialog, with their records, flags, notifications and registered messages.
#ifndef VELMAR_COMMDLG_H
#define VELMAR_COMMDLG_H

#include <windows.h>

#ifndef RC_INVOKED
#include <stddef.h>
#endif

// ---- The file dialogs ----

// OPENFILENAMEW.Flags
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_NONETWORKBUTTON 0x00020000
#define OFN_NOLONGNAMES 0x00040000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLEINCLUDENOTIFY 0x00400000
#define OFN_ENABLESIZING 0x00800000
#define OFN_DONTADDTORECENT 0x02000000
#define OFN_FORCESHOWHIDDEN 0x10000000

// OPENFILENAMEW.FlagsEx
#define OFN_EX_NOPLACESBAR 0x00000001

// The notifications an Explorer-style hook's dialog gets (WM_NOTIFY, an OFNOTIFYW).
#define CDN_FIRST (0U - 601U)
// Notification codes count downwards in unsigned arithmetic: CDN_FIRST is 0xFFFFFDA7 and CDN_LAST
// 0xFFFFFD45, so a range test must read code <= CDN_FIRST && code >= CDN_LAST.
#define CDN_LAST (0U - 699U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
// 601 + 5 below zero, which is 0xFFFFFDA2 as the unsigned code of an NMHDR.
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)
#define CDN_INCLUDEITEM (CDN_FIRST - 0x0007)

// The messages an Explorer-style hook's dialog sends to its parent, the file dialog.
#define CDM_FIRST (WM_USER + 100)
#define CDM_LAST (WM_USER + 200)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
// The offsets are not contiguous: 0x0003 has no name here, so this message is CDM_FIRST + 4
// (0x0468 with WM_USER at 0x0400).
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

// The registered messages of the dialogs (RegisterWindowMessageW).
#define LBSELCHSTRINGW u"commdlg_LBSelChangedNotify"
// These are names, not message numbers: the number comes from RegisterWindowMessageW at run time,
// so it cannot be a case label. Both sides must register the same text to get the same number. The
// u prefix keeps the text in 16-bit units whatever the width of wchar_t.
#define SHAREVISTRINGW u"commdlg_ShareViolation"
#define FILEOKSTRINGW u"commdlg_FileNameOK"
#define COLOROKSTRINGW u"commdlg_ColorOK"
#define SETRGBSTRINGW u"commdlg_SetRGBColor"
#define HELPMSGSTRINGW u"commdlg_help"
#define FINDMSGSTRINGW u"commdlg_FindReplace"
// The unsuffixed names stand for the wide strings whether or not UNICODE is defined.
#define LBSELCHSTRING LBSELCHSTRINGW
#define SHAREVISTRING SHAREVISTRINGW
#define FILEOKSTRING FILEOKSTRINGW
#define COLOROKSTRING COLOROKSTRINGW
#define SETRGBSTRING SETRGBSTRINGW
#define HELPMSGSTRING HELPMSGSTRINGW
#define FINDMSGSTRING FINDMSGSTRINGW

// ---- The colour dialog ----

// CHOOSECOLORW.Flags
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
// The hook bit differs from dialog to dialog (0x20 in OFN_, 0x10 here, 0x08 in CF_), so a flag of
// one family must not be put in another's record.
#define CC_ENABLEHOOK 0x00000010
#define CC_ENABLETEMPLATE 0x00000020
#define CC_ENABLETEMPLATEHANDLE 0x00000040
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

// ---- The font dialog ----

// CHOOSEFONTW.Flags
#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
// A mask of two bits (0x3): a plain & test is true when either is set, so compare the masked value
// with CF_BOTH to ask for both.
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_ENABLETEMPLATE 0x00000010
#define CF_ENABLETEMPLATEHANDLE 0x00000020
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_ANSIONLY 0x00000400
// The same bit under a second name; testing one tests the other. CF_NOOEMFONTS and
// CF_NOVECTORFONTS are paired likewise.
#define CF_SCRIPTSONLY CF_ANSIONLY
#define CF_NOVECTORFONTS 0x00000800
#define CF_NOOEMFONTS CF_NOVECTORFONTS
#define CF_NOSIMULATIONS 0x00001000
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_WYSIWYG 0x00008000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000
#define CF_SELECTSCRIPT 0x00400000
#define CF_NOSCRIPTSEL 0x00800000
#define CF_NOVERTFONTS 0x01000000

// CHOOSEFONTW.nFontType
#define SIMULATED_FONTTYPE 0x8000
// Bits that combine within the 16-bit nFontType: a bold italic screen font is 0x2000 | 0x0100 |
// 0x0200 = 0x2300.
#define PRINTER_FONTTYPE 0x4000
#define SCREEN_FONTTYPE 0x2000
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400

// The font dialog's own messages to itself (a hook may send them).
#define WM_CHOOSEFONT_GETLOGFONT (WM_USER + 1)

// ---- The standard control ids of the dialogs' templates ----

#define psh1 0x0400
#define psh2 0x0401
#define psh3 0x0402
#define psh15 0x040e
// An alias, so a template cannot use psh15 for another button beside the help button.
#define pshHelp psh15
#define chx1 0x0410
#define chx2 0x0411
#define grp1 0x0430
#define grp2 0x0431
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define stc5 0x0444
#define stc6 0x0445
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define cmb3 0x0472
#define cmb4 0x0473
#define cmb5 0x0474
#define edt1 0x0480

// The colour dialog's controls.
#define COLOR_HUESCROLL 700
// Decimal ids from 700 to 721, below the shared ids that start at 0x0400 (1024), so the two sets
// do not collide.
#define COLOR_SATSCROLL 701
#define COLOR_LUMSCROLL 702
#define COLOR_HUE 703
#define COLOR_SAT 704
#define COLOR_LUM 705
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708
#define COLOR_CURRENT 709
#define COLOR_RAINBOW 710
#define COLOR_SAVE 711
#define COLOR_ADD 712
#define COLOR_SOLID 713
#define COLOR_TUNE 714
#define COLOR_SCHEMES 715
#define COLOR_ELEMENT 716
#define COLOR_SAMPLES 717
#define COLOR_PALETTE 718
#define COLOR_MIX 719
#define COLOR_BOX1 720
#define COLOR_CUSTOM1 721

#ifndef RC_INVOKED

// The three hook types have one signature, so the compiler accepts a hook meant for another
// dialog; what differs is the record each dialog works with.
typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The layout is a binary contract: lStructSize tells which form the caller filled, so fields must
// keep their order and width.
typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  // Counts from 1: the second pair of lpstrFilter is 2, and 0 stands for the custom filter.
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  // A count of characters, not bytes: for a WCHAR array of 260 it is 260, not sizeof's 520.
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  // An index in characters into lpstrFile, from 0: in C:\dir\file.txt the file name starts at 7
  // and nFileExtension is 12.
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  // From the 5.0 form on.
  void* pvReserved;
  DWORD dwReserved;
  // Lies beyond the 4.0 size, so it counts only when lStructSize covers the full record (88 bytes
  // on a 32-bit build).
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
typedef OPENFILENAMEW OPENFILENAME, *LPOPENFILENAME;

// The NT 4.0 form of the record: everything up to and including lpTemplateName (76 bytes on a
// 32-bit build).
#define OPENFILENAME_SIZE_VERSION_400W \
  (offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(((OPENFILENAMEW*)0)->lpTemplateName))
#define OPENFILENAME_SIZE_VERSION_400 OPENFILENAME_SIZE_VERSION_400W

// hdr comes first so that WM_NOTIFY's lParam can be read as an NMHDR, its code checked, and then
// cast to this record.
typedef struct _OFNOTIFYW {
  NMHDR hdr;
  LPOPENFILENAMEW lpOFN;
  LPWSTR pszFile;
} OFNOTIFYW, *LPOFNOTIFYW;
typedef OFNOTIFYW OFNOTIFY, *LPOFNOTIFY;

typedef struct tagCHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  // Declared as HWND although it carries a module or template handle, so an HINSTANCE needs a
  // cast.
  HWND hInstance;
  COLORREF rgbResult;
  // The caller's array of 16 colours, which the dialog reads and may rewrite; a shorter array
  // would be overrun.
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;
typedef CHOOSECOLORW CHOOSECOLOR, *LPCHOOSECOLOR;

typedef struct tagCHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONTW lpLogFont;
  // In tenths of a point: 12 points is 120.
  INT iPointSize;
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;
  // Fills the second half of the 32-bit unit begun by nFontType, so that nSizeMin stays aligned
  // even under tight packing.
  WORD ___MISSING_ALIGNMENT__;
  // The size bounds, in points, count only with CF_LIMITSIZE in Flags.
  INT nSizeMin;
  INT nSizeMax;
} CHOOSEFONTW, *LPCHOOSEFONTW;
typedef CHOOSEFONTW CHOOSEFONT, *LPCHOOSEFONT;

#ifdef __cplusplus
extern "C" {
#endif

// FALSE means either Cancel or a failure, here and in the three calls below; CommDlgExtendedError
// tells them apart, and must be asked on the same thread before another dialog call replaces its
// value.
BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn);
BOOL WINAPI ChooseColorW(LPCHOOSECOLORW lpcc);
BOOL WINAPI ChooseFontW(LPCHOOSEFONTW lpcf);
// The error code of the calling thread's last common dialog call (0 after OK or Cancel).
DWORD WINAPI CommDlgExtendedError(void);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
