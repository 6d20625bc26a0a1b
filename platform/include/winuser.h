// user32: resources, the window system (windows, classes, messages, input, hooks, painting, menus,
// dialogs and the standard controls), strings and message boxes.
#ifndef VELMAR_WINUSER_H
#define VELMAR_WINUSER_H

#include <windef.h>

// A resource name or type given by number: a pointer whose value is the number, below 0x10000.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
// The cast to WORD keeps the low 16 bits, so the result passes IS_INTRESOURCE whatever the
// argument: 0x10005 becomes 5. The pointer holds a number and must not be read through.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

// Predefined resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
// A group's type is the type of its single images plus this number.
#define DIFFERENCE 11
// RT_CURSOR is already a pointer, so it is turned back into a number before the addition: 1 + 11 =
// 12. The icon group gives 3 + 11 = 14.
#define RT_GROUP_CURSOR MAKEINTRESOURCE((ULONG_PTR)(RT_CURSOR) + DIFFERENCE)
#define RT_GROUP_ICON MAKEINTRESOURCE((ULONG_PTR)(RT_ICON) + DIFFERENCE)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_DLGINCLUDE MAKEINTRESOURCE(17)
#define RT_PLUGPLAY MAKEINTRESOURCE(19)
#define RT_VXD MAKEINTRESOURCE(20)
#define RT_ANICURSOR MAKEINTRESOURCE(21)
#define RT_ANIICON MAKEINTRESOURCE(22)
#define RT_HTML MAKEINTRESOURCE(23)
#define RT_MANIFEST MAKEINTRESOURCE(24)

// MessageBoxW's uType: the buttons, ...
#define MB_OK 0x00000000L
// The button sets are numbers within the low four bits and not separate flags: 3 is Yes, No and
// Cancel. Extract the field with MB_TYPEMASK and compare it.
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
// ... the icon, ...
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
// The aliases give the same icon a second name, so a switch may hold only one name of each pair.
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
// ... the default button, ...
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
// ... the modality and the rest.
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_SERVICE_NOTIFICATION 0x00200000L
// The masks cut uType into its fields. MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 is 0x134: the
// type field gives 4, the icon field 0x30 and the default button field 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

// The buttons' answers, as MessageBoxW and dialogs give them.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// ---- Windows, classes, messages, input and hooks: constants ----

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// This is the top bit, which makes a style held in a LONG negative, as in CREATESTRUCTW. Test it
// with & and never by comparing with zero for order.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// This is WS_BORDER and WS_DLGFRAME together. A window has a caption only if both bits are set, so
// compare `style & WS_CAPTION` with WS_CAPTION; a non-zero result alone may be just a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The bits mean
// grouping and tabbing on a control and caption buttons on a window with a system menu.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// This comes to 0x00CF0000; WS_OVERLAPPED adds nothing, being zero.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
// This comes to 0x80880000. It has a border but no WS_DLGFRAME, and so no caption.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended window styles.
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
// The left, left-to-right and right scroll bar styles are zero: they name the default and are
// found by the lack of the opposite bit.
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
// This comes to 0x300.
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
#define WS_EX_LAYERED 0x00080000
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this style the second press of a double click arrives as another WM_LBUTTONDOWN, and the
// window gets no WM_LBUTTONDBLCLK.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
// This lets other modules of the process find the class without naming the instance that
// registered it.
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
// wParam holds one of the SIZE_ values below, and lParam the new client width and height in its
// low and high words.
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// A paint message is made from the window's invalid area and not stored in the queue like a posted
// one. A window procedure that leaves the area invalid gets it again and again.
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// GetMessageW returns zero for this message, which is what ends a message loop. It is asked for
// with PostQuitMessage and is not sent to a window procedure.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
// This is the same number under a later name, so a switch can handle only one of them.
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_SETHOTKEY 0x0032
#define WM_GETHOTKEY 0x0033
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_GETOBJECT 0x003D
#define WM_COMPACTING 0x0041
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
#define WM_COPYDATA 0x004A
#define WM_CANCELJOURNAL 0x004B
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_TCARD 0x0052
#define WM_HELP 0x0053
#define WM_USERCHANGED 0x0054
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// This comes before WM_CREATE, and both carry a CREATESTRUCTW in lParam. Code that attaches its
// object to the window does so here, but must expect that some messages arrive even earlier.
#define WM_NCCREATE 0x0081
// This is the last message a window gets, after its children are gone, so it is the place to free
// data attached to the window.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_SYNCPAINT 0x0088
// The non-client mouse messages run parallel to the client ones, each 0x160 lower: 0x00A1 against
// 0x0201 for the left button down. Their lParam is in screen coordinates, and wParam holds the
// hit-test value.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST are the ends, both included, of a range that can be given as a filter
// to GetMessageW or PeekMessageW.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// The messages for keys pressed with Alt lie 4 above the plain ones: 0x0100 becomes 0x0104, and
// WM_CHAR 0x0102 becomes WM_SYSCHAR 0x0106. Swallowing them disables the menu keys, so pass unused
// ones to DefWindowProcW.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define WM_KEYLAST 0x0109
// This is not a character: WM_UNICHAR carries it to ask whether the window handles that message.
#define UNICODE_NOCHAR 0xFFFF
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
// The colour messages have one number per kind of control, in an unbroken run from 0x0132 to
// 0x0138. The window answers with the brush for the background.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// The ends of the client mouse range, again for filters; the wheel message is the last one in it.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// lParam is in screen coordinates, unlike that of the other messages in this range, and the signed
// turn is in the high word of wParam.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_THEMECHANGED 0x031A
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APPCOMMAND 0x0319
#define WM_HANDHELDFIRST 0x0358
#define WM_HANDHELDLAST 0x035F
#define WM_AFXFIRST 0x0360
#define WM_AFXLAST 0x037F
#define WM_PENWINFIRST 0x0380
#define WM_PENWINLAST 0x038F
// From here to 0xBFFF an application may use numbers for its own messages.
#define WM_APP 0x8000
// The numbers from here up to WM_APP belong to the window class, and standard controls use them
// too. Send one only to a window whose class is known.
#define WM_USER 0x0400

// WM_SIZE's wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
// The SIZE_ values are compared as numbers: 3 is SIZE_MAXSHOW and not minimised with maximised.
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_ACTIVATE's wParam low word.
#define WA_INACTIVE 0
// The high word of wParam tells whether the window is minimised, so cut out the low word before
// comparing with these.
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SHOWWINDOW's lParam.
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// WM_NCCALCSIZE's answers.
#define WVR_ALIGNTOP 0x0010
#define WVR_ALIGNLEFT 0x0020
#define WVR_ALIGNBOTTOM 0x0040
#define WVR_ALIGNRIGHT 0x0080
#define WVR_HREDRAW 0x0100
#define WVR_VREDRAW 0x0200
#define WVR_REDRAW (WVR_HREDRAW | WVR_VREDRAW)
// This says that the rectangles left in NCCALCSIZE_PARAMS name the areas to copy from and to.
#define WVR_VALIDRECTS 0x0400

// WM_NCHITTEST's answers.
#define HTERROR (-2)
// The answer is negative, so keep the hit-test result in a signed type. It passes the mouse on to
// a window of the same thread that lies beneath.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight values from 10 to 17 are the sizing edges and corners, so a range check finds them
// all.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTREDUCE HTMINBUTTON
#define HTZOOM HTMAXBUTTON
#define HTOBJECT 19
#define HTCLOSE 20
#define HTHELP 21

// WM_MOUSEACTIVATE's answers.
#define MA_ACTIVATE 1
// The answers with ANDEAT also drop the mouse message that caused the question, so the click does
// not reach the window.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_SYSCOMMAND's commands.
#define SC_SIZE 0xF000
// The system uses the low four bits of wParam itself, so mask before comparing: 0xF012 & 0xFFF0 is
// 0xF010, a move. Comparing the raw value would miss it.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150
#define SC_DEFAULT 0xF160
#define SC_MONITORPOWER 0xF170
#define SC_CONTEXTHELP 0xF180
// Masked with 0xFFF0 this becomes 0xF000, the value of SC_SIZE, so it can be told apart only
// unmasked.
#define SC_SEPARATOR 0xF00F
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE

// WM_PARENTNOTIFY's events are the messages WM_CREATE, WM_DESTROY and the button-down ones.

// Mouse messages' wParam.
#define MK_LBUTTON 0x0001
// The bits tell which buttons and keys are down together with the event: left button with Shift is
// 0x0005.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// WM_HELP's context types.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002

// ShowWindow's commands.
#define SW_HIDE 0
// The SW_ commands are numbers of which one is given, so they cannot be combined with |.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11
// This equals the last command and marks the upper end of the range, itself included.
#define SW_MAX 11

// SetWindowPos's flags and insert-after values.
#define SWP_NOSIZE 0x0001
// Most of these flags switch something off: with flags 0, SetWindowPos moves, sizes, reorders and
// activates the window. To change one thing, name the others, such as SWP_NOMOVE | SWP_NOZORDER |
// SWP_NOACTIVATE for the size alone.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Frame styles changed through SetWindowLongPtrW take effect on the frame only after a
// SetWindowPos with this flag, which makes the window compute its client area again.
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)
// This has the same value as HWND_TOP, zero; the parameter it is passed to decides which is meant.
#define HWND_DESKTOP ((HWND)0)
// This is 0xffff and not -1, so it differs from HWND_TOPMOST once converted to a pointer.
#define HWND_BROADCAST ((HWND)0xffff)

// CreateWindowExW's default position and size.
#define CW_USEDEFAULT ((int)0x80000000)

// Get/SetWindowLongPtrW's and Get/SetClassLongPtrW's indices.
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
// Negative indices name the system's own slots. Indices from zero up are byte offsets into the
// cbWndExtra bytes of the window's class.
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
// Window and class indices overlap: -16 is the style for a window and the module for a class, so
// the index and the call must be of the same family.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
// This slot is free for the application to keep one pointer in; code that does not own the window
// should use SetPropW, as the slot may be taken.
#define GWLP_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
// Changing this affects windows created from the class afterwards; for one existing window use
// GWLP_WNDPROC.
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCLP_HICONSM (-34)

// GetWindow's relations and GetAncestor's kinds.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
// Owner and parent are different relations: an owned popup stays above its owner but is not
// clipped to it, and does not appear among its children.
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
#define GA_PARENT 1
#define GA_ROOT 2
// This follows owners as well as parents, so from a control in an owned dialog it gets to the main
// window, where GA_ROOT stops at the dialog.
#define GA_ROOTOWNER 3

// ChildWindowFromPointEx's flags.
#define CWP_ALL 0x0000
// Being zero, this means that nothing is skipped; the bits below can be combined to skip more
// kinds.
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// PeekMessageW's flags.
#define PM_NOREMOVE 0x0000
// Without this bit the message stays in the queue, and a loop that peeks and dispatches would see
// the same one for ever.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// SendMessageTimeoutW's flags.
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
// This keeps waiting past the time limit as long as the receiver still handles messages.
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

// MsgWaitForMultipleObjects's and GetQueueStatus's kinds.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
// This bit is in neither of the sums below and must be added by name.
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
// This comes to 0xBF and leaves out QS_SENDMESSAGE: a wait on it does not return for messages sent
// by other threads.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
// This comes to 0xFF, the sum above with QS_SENDMESSAGE added.
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// Hooks.
#define WH_MSGFILTER (-1)
// The hook numbers start at -1, so a table indexed by them needs an offset of one: WH_MSGFILTER
// (-1) takes slot 0.
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_DEBUG 9
#define WH_SHELL 10
#define WH_FOREGROUNDIDLE 11
#define WH_CALLWNDPROCRET 12
// The low-level hooks cover input for the whole desktop and run in the thread that set them, which
// must therefore keep a message loop going.
#define WH_KEYBOARD_LL 13
#define WH_MOUSE_LL 14
// A hook acts on codes of zero and above. For a negative code it passes the call on to
// CallNextHookEx and returns that result.
#define HC_ACTION 0
// The message was only peeked at and stays in the queue, so a hook that counts events must not
// count it.
#define HC_NOREMOVE 3
// These codes are the first argument of a WH_CBT hook and decide what its wParam and lParam hold,
// such as a CBT_CREATEWNDW for HCBT_CREATEWND. A non-zero answer stops most of these actions.
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9

// Virtual keys.
#define VK_LBUTTON 0x01
// Mouse buttons have key codes too, for GetKeyState and GetAsyncKeyState.
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
// Key messages carry this code for either Shift key; the codes for the left and right one, from
// VK_LSHIFT on, serve the key state calls.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// Digits on the number pad are in order, so the digit is the code minus 0x60: 0x67 is 7. The digit
// and letter keys of the main block have no names here, as their codes are the characters '0' to
// '9' and 'A' to 'Z'.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys are in order too: key n is 0x6F + n, so F10 is 0x79.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The numbered OEM keys give characters that depend on the keyboard layout, so take text from
// WM_CHAR and not from these codes.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0

// The key messages' lParam bits.
#define KF_EXTENDED 0x0100
// The KF_ bits apply to the high word of lParam: test `HIWORD(lParam) & KF_UP`, which is bit 31 of
// the whole. Used on lParam itself they would hit the repeat count.
#define KF_DLGMODE 0x0800
#define KF_MENUMODE 0x1000
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

// ---- end of windows, classes, messages, input and hooks: constants ----

// ---- Painting, system metrics, colours and drawing: constants ----

// ---- end of painting, system metrics, colours and drawing: constants ----

// ---- Menus: constants ----

// Menu item flags (AppendMenuW, InsertMenuW, CheckMenuItem, EnableMenuItem, GetMenuState) and
// the flags of a MENU resource's items (MF_END marks the last item of a level there).
#define MF_INSERT 0x00000000L
// Old menu flags reuse bits: 0x80 is MF_CHANGE, MF_HILITE and MF_END, and 0x100 is MF_APPEND and
// MF_OWNERDRAW. The call or the resource the flags come from decides the meaning.
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
// This is zero and so the default: leave out MF_BYPOSITION and the number is taken as a command
// id.
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
// Greyed and disabled are separate bits: MF_DISABLED alone makes the item inactive without the
// grey look.
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
// This changes what the id argument means, from a command number to a popup's handle, and so
// UINT_PTR is needed there to hold it.
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
// In a MENU resource this is the only sign that a level ends, so a reader that misses it runs on
// into the items of the next level up.
#define MF_END 0x00000080L

// MENUITEMINFOW's types, states and mask.
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x00000200L
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTORDER 0x00002000L
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
// This is MF_GRAYED and MF_DISABLED together, 1 | 2, so compare the masked state with 3 to find
// it.
#define MFS_GRAYED 0x00000003L
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_ENABLED MF_ENABLED
#define MFS_UNCHECKED MF_UNCHECKED
#define MFS_UNHILITE MF_UNHILITE
#define MFS_DEFAULT MF_DEFAULT
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_CHECKMARKS 0x00000008
// This older bit covers fType and dwTypeData together. MIIM_STRING, MIIM_BITMAP and MIIM_FTYPE
// split it up and are not to be mixed with it.
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_BITMAP 0x00000080
#define MIIM_FTYPE 0x00000100

// TrackPopupMenu(Ex) flags.
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
// The alignment names that are zero are the defaults, and take effect when the other bits of their
// group are absent.
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
// This changes the meaning of TrackPopupMenu's result, from success to the chosen command id, and
// the window gets no WM_COMMAND for the choice.
#define TPM_RETURNCMD 0x0100L
#define TPM_RECURSE 0x0001L
#define TPM_LAYOUTRTL 0x8000L

// ---- end of menus: constants ----

// ---- Dialogs: constants ----

// ---- end of dialogs: constants ----

// ---- Standard controls: constants ----

// ---- end of standard controls: constants ----

#ifndef RC_INVOKED

// A dialog procedure.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---- Windows, classes, messages, input and hooks: types and functions ----

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// The arguments are the window, the WM_TIMER number, the timer's id and the time in milliseconds,
// as the procedure is called in place of the window's for that message.
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
// The enumeration goes on while the callback gives a non-zero value and ends at the first zero.
// LPARAM carries the caller's own pointer or number.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// The name may be an atom in pointer form and not a string, so check it before reading it as text.
typedef BOOL(CALLBACK* PROPENUMPROCEXW)(HWND, LPWSTR, HANDLE, ULONG_PTR);
typedef VOID(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);

// Fill the whole record, zeroing what is not used: leftover bytes in cbClsExtra, cbWndExtra or the
// handles would be taken as real values.
typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // These bytes are added to each window of the class and reached by the indices from zero up;
  // cbClsExtra is one block shared by all of them.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // Besides a real brush this takes a system colour number plus one, cast to HBRUSH. The one is
  // added so that colour 0 is not mistaken for no brush.
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

// This is WNDCLASSW with cbSize in front and hIconSm behind, so the two records have different
// offsets throughout and need their own calls.
typedef struct tagWNDCLASSEXW {
  // Set this to sizeof(WNDCLASSEXW) before passing the record, also when it is to be filled by
  // GetClassInfoExW.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

// The fields are CreateWindowExW's parameters in exactly the reverse order, so height comes before
// width and y before x. An initialiser written in the usual order would swap them.
typedef struct tagCREATESTRUCTW {
  // This hands on CreateWindowExW's lpParam, the usual way to give the window procedure its object
  // while the window is being created.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // The time is in milliseconds in 32 bits and wraps after about 49.7 days. Subtract two times as
  // DWORDs, which stays right over the wrap, and do not compare them directly.
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

// In WM_WINDOWPOSCHANGING the receiver may alter the fields to change what will happen; in
// WM_WINDOWPOSCHANGED they report what did.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  // These are SWP_ flags. With SWP_NOMOVE or SWP_NOSIZE set, the matching position or size fields
  // are not to be relied on.
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  // On entry the first rectangle is the new window area, the second the old window area and the
  // third the old client area. The handler leaves the new client area in the first.
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  // The track sizes limit what the user can reach by dragging, whereas ptMaxSize and ptMaxPosition
  // describe the maximised window.
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  // During WM_STYLECHANGING the handler may change this to alter the style about to be set;
  // WM_STYLECHANGED only reports it.
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagHELPINFO {
  UINT cbSize;
  // One of the HELPINFO_ values; it decides whether iCtrlId and hItemHandle speak of a window or
  // of a menu item.
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

typedef struct tagCBT_CREATEWNDW {
  // The hook may change the position and size through this pointer before the window is made.
  struct tagCREATESTRUCTW* lpcs;
  HWND hwndInsertAfter;
} CBT_CREATEWNDW, *LPCBT_CREATEWNDW;

typedef struct tagCBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
} CBTACTIVATESTRUCT, *LPCBTACTIVATESTRUCT;

typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  // This is the size in bytes, not characters, so text needs its length times sizeof(WCHAR).
  DWORD cbData;
  // The receiver may read this data only while it handles the message and must copy what it keeps.
  // Pointers inside the data mean nothing in another process.
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// A notification's header (WM_NOTIFY's lParam).
typedef struct tagNMHDR {
  // Larger notification records begin with this header, so a handler looks at hwndFrom and code
  // first and only then casts lParam to the fuller type.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

// This makes a handle type of its own for the deferred window moves, so it cannot be mixed up with
// an HWND.
DECLARE_HANDLE(HDWP);

// The coordinates of a mouse message's lParam, signed.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
// The cast to short restores the sign: a high word of 0xFFF6 is -10, where HIWORD alone gives
// 65526. Negative coordinates occur when the mouse is captured and on screens above or to the left
// of the main one.
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// This lets a class atom stand in for the class name, by the same number-in-a-pointer form as
// MAKEINTRESOURCEW.
#define MAKEINTATOM(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))

#ifdef __cplusplus
extern "C" {
#endif

// Classes.
WINUSERAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);
// The atom is zero on failure, and otherwise may be used through MAKEINTATOM where a class name is
// asked for.
WINUSERAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpWndClass);
// All windows of the class must be destroyed first. A module that registers classes must
// unregister them before it is unloaded, since their procedures lie in its code.
WINUSERAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
WINUSERAPI BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx);
WINUSERAPI BOOL WINAPI GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass);
// nMaxCount is in characters and includes the ending zero; a longer name is cut to fit.
WINUSERAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
WINUSERAPI ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex);
WINUSERAPI ULONG_PTR WINAPI SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);

// Windows: creation and destruction.
WINUSERAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                                       DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                       HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                                       LPVOID lpParam);
// This is a macro that supplies an extended style of zero, so it has no address, and CreateWindowW
// cannot be the name of anything else after this header.
#define CreateWindowW(className, windowName, style, x, y, width, height, parent, menu, instance, \
                      param)                                                                  \
  CreateWindowExW(0L, className, windowName, style, x, y, width, height, parent, menu, instance, \
                  param)
// This works only in the thread that created the window, and takes its children and the windows it
// owns with it.
WINUSERAPI BOOL WINAPI DestroyWindow(HWND hWnd);
// A true answer holds only for the moment, and a handle value can be given to a new window later,
// so this does not prove that it is still the same window.
WINUSERAPI BOOL WINAPI IsWindow(HWND hWnd);
// The answer also depends on the parents: a child with WS_VISIBLE counts as not visible while its
// parent is hidden.
WINUSERAPI BOOL WINAPI IsWindowVisible(HWND hWnd);
WINUSERAPI BOOL WINAPI IsWindowEnabled(HWND hWnd);
WINUSERAPI BOOL WINAPI IsWindowUnicode(HWND hWnd);
// The result is not success but whether the window was disabled before.
WINUSERAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);

// Windows: their values, properties and texts.
WINUSERAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
// The result is the former value, which may well be zero. To tell that from failure, clear the
// last error before the call and look at it after.
WINUSERAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// LONG has 32 bits here, so this suits styles and ids. Pointers such as a procedure or user data
// need the LongPtr calls, or their upper half is lost.
WINUSERAPI LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
WINUSERAPI LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);
WINUSERAPI WORD WINAPI GetWindowWord(HWND hWnd, int nIndex);
WINUSERAPI WORD WINAPI SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord);
// The property list keeps the handle value but does not own what it stands for, so remove each
// property and free its data before the window is gone.
WINUSERAPI BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
WINUSERAPI HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString);
// This gives back the stored handle, so removing and freeing can be done in one step.
WINUSERAPI HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString);
WINUSERAPI int WINAPI EnumPropsExW(HWND hWnd, PROPENUMPROCEXW lpEnumFunc, LPARAM lParam);
WINUSERAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
WINUSERAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
// The length is without the ending zero and may be larger than the real one, so allocate one
// character more and use the count that GetWindowTextW returns.
WINUSERAPI int WINAPI GetWindowTextLengthW(HWND hWnd);
// A window procedure that replaced another must pass messages on through this and not call the old
// pointer itself, as the value may be a handle that only this call understands.
WINUSERAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg,
                                          WPARAM wParam, LPARAM lParam);
WINUSERAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Windows: relations.
WINUSERAPI HWND WINAPI GetParent(HWND hWnd);
// The result is the former parent. WS_CHILD and WS_POPUP are not changed along with it; the caller
// has to set them to fit.
WINUSERAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
WINUSERAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
WINUSERAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
WINUSERAPI HWND WINAPI GetTopWindow(HWND hWnd);
WINUSERAPI HWND WINAPI GetDesktopWindow(void);
WINUSERAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
// This goes down through children of children too, not just the first level.
WINUSERAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
WINUSERAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
WINUSERAPI BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
WINUSERAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
// To find all matches, pass each result back as hWndChildAfter until the call gives null.
WINUSERAPI HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass,
                                     LPCWSTR lpszWindow);
WINUSERAPI HWND WINAPI GetLastActivePopup(HWND hWnd);
// The thread id is the result and the process id goes through the pointer.
WINUSERAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

// Windows: places, sizes and states.
WINUSERAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
WINUSERAPI BOOL WINAPI IsIconic(HWND hWnd);
WINUSERAPI BOOL WINAPI IsZoomed(HWND hWnd);
WINUSERAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                                    UINT uFlags);
WINUSERAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
// nNumWindows is a first guess at the room needed and may be exceeded.
WINUSERAPI HDWP WINAPI BeginDeferWindowPos(int nNumWindows);
// The list may move as it grows, so use the returned handle for the next call and for
// EndDeferWindowPos. If it is null, the batch has failed and is not to be ended.
WINUSERAPI HDWP WINAPI DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x,
                                      int y, int cx, int cy, UINT uFlags);
WINUSERAPI BOOL WINAPI EndDeferWindowPos(HDWP hWinPosInfo);
WINUSERAPI BOOL WINAPI BringWindowToTop(HWND hWnd);
WINUSERAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
// The origin of a client rectangle is 0,0, so right and bottom are the width and height.
// GetWindowRect gives screen coordinates, and mixing the two needs a conversion.
WINUSERAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
// The rectangle goes in as the client area wanted and comes out as the window around it. Its left
// and top often become negative, so the width to create is right minus left.
WINUSERAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
WINUSERAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
WINUSERAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// A RECT can be converted as two points in one call. A zero result can be a true offset of nothing
// and not an error.
WINUSERAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
WINUSERAPI HWND WINAPI WindowFromPoint(POINT Point);
WINUSERAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point);
WINUSERAPI HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);

// Messages and queues.
WINUSERAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The return value tells only whether the message was handled in time; the window procedure's
// answer comes through lpdwResult.
WINUSERAPI LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam,
                                              UINT fuFlags, UINT uTimeout, PDWORD_PTR lpdwResult);
WINUSERAPI BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The message is handled later, so there is no answer, and pointers in it must outlive the calling
// function. Who frees them must be settled, also for the case that posting fails.
WINUSERAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Such a message has a null hwnd, so DispatchMessageW gives it to no window. The loop must handle
// it itself, and it is lost in modal loops that do not know it.
WINUSERAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
WINUSERAPI VOID WINAPI PostQuitMessage(int nExitCode);
// Despite its type the result has three cases: positive for a message, 0 for WM_QUIT and -1 for an
// error. A loop on `!= 0` would run on after an error.
WINUSERAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
// False means only that no message is waiting. WM_QUIT is returned as a normal message here, so
// the loop must look for it itself.
WINUSERAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                                    UINT wRemoveMsg);
WINUSERAPI BOOL WINAPI WaitMessage(void);
WINUSERAPI DWORD WINAPI GetQueueStatus(UINT flags);
// Call this before DispatchMessageW: it posts the WM_CHAR for a key message and leaves the key
// message itself unchanged.
WINUSERAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg);
WINUSERAPI LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
WINUSERAPI BOOL WINAPI InSendMessage(void);
// This lets the sender go on before the handler has finished, so data the sender owns must not be
// used after it.
WINUSERAPI BOOL WINAPI ReplyMessage(LRESULT lResult);
// Equal strings give the same number throughout the session, so programs that agree on a text can
// agree on a message.
WINUSERAPI UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString);
WINUSERAPI LONG WINAPI GetMessageTime(void);
// The point is packed into one DWORD; take it apart with GET_X_LPARAM and GET_Y_LPARAM to keep
// negative coordinates.
WINUSERAPI DWORD WINAPI GetMessagePos(void);
WINUSERAPI LPARAM WINAPI GetMessageExtraInfo(void);

// Timers, on the platform's virtual clock.
WINUSERAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse,
                                    TIMERPROC lpTimerFunc);
// A WM_TIMER already in the queue is not taken out, so a handler can still be called once after
// this.
WINUSERAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);
WINUSERAPI UINT WINAPI GetDoubleClickTime(void);
WINUSERAPI BOOL WINAPI SetDoubleClickTime(UINT uInterval);

// Hooks.
WINUSERAPI HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE hmod,
                                          DWORD dwThreadId);
// Take the hook out before the module holding its procedure is unloaded.
WINUSERAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk);
// A hook that does not call this cuts off those set before it.
WINUSERAPI LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);

// Input, focus, activation and capture.
WINUSERAPI HWND WINAPI SetFocus(HWND hWnd);
WINUSERAPI HWND WINAPI GetFocus(void);
WINUSERAPI HWND WINAPI SetActiveWindow(HWND hWnd);
WINUSERAPI HWND WINAPI GetActiveWindow(void);
WINUSERAPI BOOL WINAPI SetForegroundWindow(HWND hWnd);
WINUSERAPI HWND WINAPI GetForegroundWindow(void);
WINUSERAPI BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL fAttach);
// The mouse goes to one window per thread until the capture is released, so pair this with
// ReleaseCapture. Code that drags should also end on WM_CAPTURECHANGED, as the capture can be
// taken away.
WINUSERAPI HWND WINAPI SetCapture(HWND hWnd);
WINUSERAPI BOOL WINAPI ReleaseCapture(void);
WINUSERAPI HWND WINAPI GetCapture(void);
// The top bit means down, which makes the SHORT negative, and the lowest bit is the toggle of keys
// such as Caps Lock. The state is that of the message being handled, where GetAsyncKeyState tells
// the present one.
WINUSERAPI SHORT WINAPI GetKeyState(int nVirtKey);
WINUSERAPI SHORT WINAPI GetAsyncKeyState(int vKey);
// The buffer must have 256 bytes, one for each virtual key code.
WINUSERAPI BOOL WINAPI GetKeyboardState(PBYTE lpKeyState);
WINUSERAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
WINUSERAPI BOOL WINAPI SetCursorPos(int X, int Y);
// The result is the former cursor, to be put back later. The class cursor returns at the next
// mouse move unless WM_SETCURSOR is handled.
WINUSERAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor);
WINUSERAPI HCURSOR WINAPI GetCursor(void);
WINUSERAPI UINT WINAPI MapVirtualKeyW(UINT uCode, UINT uMapType);

#ifdef __cplusplus
}
#endif

// ---- end of windows, classes, messages, input and hooks: types and functions ----

// ---- Painting, system metrics, colours and drawing: types and functions ----

#ifdef __cplusplus
extern "C" {
#endif

// Fills a rectangle, its left and top edges included and its right and bottom ones not, with
// a brush; non-zero on success.
WINUSERAPI int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr);

#ifdef __cplusplus
}
#endif

// ---- end of painting, system metrics, colours and drawing: types and functions ----

// ---- Menus: types and functions ----

typedef struct tagMENUITEMINFOW {
  // Set this to sizeof(MENUITEMINFOW) before the call, so that the layout of the record is known.
  UINT cbSize;
  // Only the fields whose MIIM_ bit is set here take part; the others are left alone and may hold
  // anything.
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  // When reading text, this goes in as the room in dwTypeData in characters and comes out as the
  // length. It must be set again before the next item is read.
  UINT cch;
  HBITMAP hbmpItem;
} MENUITEMINFOW, *LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

typedef struct tagTPMPARAMS {
  UINT cbSize;
  // The area, in screen coordinates, that the popup is to keep clear of, such as the button that
  // opened it.
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;

#ifdef __cplusplus
extern "C" {
#endif

// A MENU or MENUEX resource of the module, or the same data in memory; null when there is none
// or it is cut short.
WINUSERAPI HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
WINUSERAPI HMENU WINAPI LoadMenuIndirectW(const void* lpMenuTemplate);
// This makes a menu bar and CreatePopupMenu a popup; a menu not attached to a window or another
// menu must be destroyed by its maker.
WINUSERAPI HMENU WINAPI CreateMenu(void);
WINUSERAPI HMENU WINAPI CreatePopupMenu(void);
// Destroys the menu and the popups it holds.
WINUSERAPI BOOL WINAPI DestroyMenu(HMENU hMenu);
WINUSERAPI BOOL WINAPI IsMenu(HMENU hMenu);
// With MF_POPUP, uIDNewItem is the popup's HMENU; with MF_SEPARATOR, the text is not read.
WINUSERAPI BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
// With MF_BYPOSITION, uPosition is the index, otherwise the command id, of the item that the new
// one goes in front of.
WINUSERAPI BOOL WINAPI InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                                   LPCWSTR lpNewItem);
WINUSERAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// A popup under the item is only detached and stays usable, and the caller must destroy it or
// attach it again. DeleteMenu destroys it along with the item.
WINUSERAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// The previous check or enable state, or (DWORD)-1 when there is no such item.
WINUSERAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// The result is the former state, and -1 for no such item also counts as true, so compare it with
// -1 to find a failure.
WINUSERAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
// The item's MF_ flags (a popup's item count in the high byte), or (UINT)-1.
WINUSERAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
// Positions run from 0 to this count minus one. When deleting by position in a loop, go from the
// end, as later items move down.
WINUSERAPI int WINAPI GetMenuItemCount(HMENU hMenu);
// The command id at the position: -1 for a popup or no item.
WINUSERAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
WINUSERAPI int WINAPI GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax,
                                     UINT flags);
// The popup still belongs to hMenu, so it must not be destroyed separately while attached.
WINUSERAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
WINUSERAPI BOOL WINAPI GetMenuItemInfoW(HMENU hmenu, UINT item, BOOL fByPosition,
                                        LPMENUITEMINFOW lpmii);
// The window's menu bar; SetMenu gives the window a new one without destroying the old.
WINUSERAPI BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
WINUSERAPI HMENU WINAPI GetMenu(HWND hWnd);
// Changes to a bar already on the screen do not show until this is called.
WINUSERAPI BOOL WINAPI DrawMenuBar(HWND hWnd);
// The window's own copy of the system menu (made on first use); bRevert drops the copy (null).
WINUSERAPI HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);
// Runs the popup's modal menu loop: the chosen command goes to the window as WM_COMMAND, or with
// TPM_RETURNCMD is the result (0 when the loop ended without a choice).
WINUSERAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved,
                                      HWND hWnd, const RECT* prcRect);
WINUSERAPI BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd,
                                        LPTPMPARAMS lptpm);
// Ends the thread's menu loop without a choice.
WINUSERAPI BOOL WINAPI EndMenu(void);

#ifdef __cplusplus
}
#endif

// ---- end of menus: types and functions ----

// ---- Dialogs: types and functions ----

// ---- end of dialogs: types and functions ----

// ---- Standard controls: types and functions ----

// ---- end of standard controls: types and functions ----

// ---- Strings and message boxes: functions ----

#ifdef __cplusplus
extern "C" {
#endif

// STRINGTABLE resources hold strings in blocks of 16, block (id >> 4) + 1: id 35 is entry 3 of
// block 3. The buffer size is in characters, the ending zero included.
WINUSERAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer,
                                  int cchBufferMax);
// Here the buffer size counts CHARs, so one character of the stored UTF-16 text can take more than
// one place.
WINUSERAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer,
                                  int cchBufferMax);

// Shows a message box of the text under the caption ("Error" for none) and gives the answer
// (IDOK ...), 0 when the box cannot be shown.
WINUSERAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
