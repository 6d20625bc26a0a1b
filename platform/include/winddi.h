// The graphics engine's interface to drivers: the records a graphics DLL and the engine exchange
// (the function list of the driver entry, GDIINFO, DEVINFO, SURFOBJ), the driver functions' index
// values and signatures, and the engine's services (memory, semaphores, errors, images and
// modules, printers, surfaces and palettes, code pages, time). In-memory records keep the
// platform's field order with pointer-sized pointers and handles; the layout is the XP-era one.
#ifndef VELMAR_WINDDI_H
#define VELMAR_WINDDI_H

#include <windows.h>

#ifndef ENGAPI
#define ENGAPI
#endif

// Engine versions passed to a driver's entry.
#define DDI_DRIVER_VERSION_NT4 0x00020000
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100
#define DDI_DRIVER_VERSION_NT5_01_SP1 0x00030101

// The index of each driver function in the function list.
#define INDEX_DrvEnablePDEV 0
#define INDEX_DrvCompletePDEV 1
#define INDEX_DrvDisablePDEV 2
#define INDEX_DrvEnableSurface 3
#define INDEX_DrvDisableSurface 4
#define INDEX_DrvAssertMode 5
#define INDEX_DrvOffset 6
#define INDEX_DrvResetPDEV 7
#define INDEX_DrvDisableDriver 8
#define INDEX_DrvCreateDeviceBitmap 10
#define INDEX_DrvDeleteDeviceBitmap 11
#define INDEX_DrvRealizeBrush 12
#define INDEX_DrvDitherColor 13
#define INDEX_DrvStrokePath 14
#define INDEX_DrvFillPath 15
#define INDEX_DrvStrokeAndFillPath 16
#define INDEX_DrvPaint 17
#define INDEX_DrvBitBlt 18
#define INDEX_DrvCopyBits 19
#define INDEX_DrvStretchBlt 20
#define INDEX_DrvSetPalette 22
#define INDEX_DrvTextOut 23
#define INDEX_DrvEscape 24
#define INDEX_DrvDrawEscape 25
#define INDEX_DrvQueryFont 26
#define INDEX_DrvQueryFontTree 27
#define INDEX_DrvQueryFontData 28
#define INDEX_DrvSetPointerShape 29
#define INDEX_DrvMovePointer 30
#define INDEX_DrvLineTo 31
#define INDEX_DrvSendPage 32
#define INDEX_DrvStartPage 33
#define INDEX_DrvEndDoc 34
#define INDEX_DrvStartDoc 35
#define INDEX_DrvGetGlyphMode 37
#define INDEX_DrvSynchronize 38
#define INDEX_DrvSaveScreenBits 40
#define INDEX_DrvGetModes 41
#define INDEX_DrvFree 42
#define INDEX_DrvDestroyFont 43
#define INDEX_DrvQueryFontCaps 44
#define INDEX_DrvLoadFontFile 45
#define INDEX_DrvUnloadFontFile 46
#define INDEX_DrvFontManagement 47
#define INDEX_DrvQueryTrueTypeTable 48
#define INDEX_DrvQueryTrueTypeOutline 49
#define INDEX_DrvGetTrueTypeFile 50
#define INDEX_DrvQueryFontFile 51
#define INDEX_DrvMovePanning 52
#define INDEX_DrvQueryAdvanceWidths 53
#define INDEX_DrvSetPixelFormat 54
#define INDEX_DrvDescribePixelFormat 55
#define INDEX_DrvSwapBuffers 56
#define INDEX_DrvStartBanding 57
#define INDEX_DrvNextBand 58
#define INDEX_DrvGetDirectDrawInfo 59
#define INDEX_DrvEnableDirectDraw 60
#define INDEX_DrvDisableDirectDraw 61
#define INDEX_DrvQuerySpoolType 62
#define INDEX_DrvGradientFill 68
#define INDEX_DrvStretchBltROP 69
#define INDEX_DrvPlgBlt 70
#define INDEX_DrvAlphaBlend 71
#define INDEX_DrvTransparentBlt 74
#define INDEX_DrvQueryPerBandInfo 75

// Hook flags of a surface: the drawing operations the driver handles itself on it.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000
#define HOOK_FLAGS 0x0003B5FF

// Bitmap formats.
#define BMF_1BPP 1
#define BMF_4BPP 2
#define BMF_8BPP 3
#define BMF_16BPP 4
#define BMF_24BPP 5
#define BMF_32BPP 6
#define BMF_4RLE 7
#define BMF_8RLE 8
#define BMF_JPEG 9
#define BMF_PNG 10

// Bitmap flags (EngCreateBitmap's fl, SURFOBJ's fjBitmap).
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020
#define BMF_WINDOW_BLT 0x0040

// Surface types.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// Palette modes.
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

// EngAllocMem flags.
#define FL_ZERO_MEMORY 0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

// The number of standard hatch patterns a driver may realise in DrvEnablePDEV.
#define HS_DDI_MAX 6

// DrvEndDoc flags.
#define ED_ABORTDOC 0x00000001

// DrvDitherColor results.
#define DCR_SOLID 0
#define DCR_DRIVER 1
#define DCR_HALFTONE 2

// Graphics capabilities of DEVINFO.
#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_DIRECTDRAW 0x00004000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_PANNING 0x00010000
#define GCAPS_HIGHRESTEXT 0x00040000
#define GCAPS_PALMANAGED 0x00080000
#define GCAPS_DITHERONREALIZE 0x00200000
#define GCAPS_NO64BITMEMACCESS 0x00400000
#define GCAPS_FORCEDITHER 0x00800000
#define GCAPS_GRAY16 0x01000000
#define GCAPS_ICM 0x02000000
#define GCAPS_CMYKCOLOR 0x04000000
#define GCAPS_LAYERED 0x08000000
#define GCAPS_ARBRUSHTEXT 0x10000000
#define GCAPS_SCREENPRECISION 0x20000000
#define GCAPS_FONT_RASTERIZER 0x40000000
#define GCAPS_NUP 0x80000000

// CLIPOBJ's iDComplexity, iFComplexity, iMode and fjOptions.
#define DC_TRIVIAL 0
#define DC_RECTANGLE 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 4
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1

// CLIPOBJ_cEnumStart's type and directions.
#define CT_RECTANGLES 0
#define CD_RIGHTDOWN 0
#define CD_LEFTDOWN 1
#define CD_LEFTWARDS 1
#define CD_RIGHTUP 2
#define CD_UPWARDS 2
#define CD_LEFTUP 3
#define CD_ANY 4

// BRUSHOBJ's flColorType.
#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04
#define BR_ORIGCOLOR 0x08

// DrvRealizeBrush's iHatch flag: realise a dither of the RGB colour in the low 24 bits.
#define RB_DITHERCOLOR 0x80000000

// DrvDitherColor's modes.
#define DM_DEFAULT 0x00000001
#define DM_MONOCHROME 0x00000002

// XLATEOBJ's flXlate, and XLATEOBJ_cGetPalette's palettes.
#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

// PATHOBJ's fl, and PATHDATA's flags.
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

// Fill modes of EngFillPath's flOptions.
#define FP_ALTERNATEMODE 1
#define FP_WINDINGMODE 2

// LINEATTRS's fl, iJoin and iEndCap.
#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0
#define JOIN_BEVEL 1
#define JOIN_MITER 2
#define ENDCAP_ROUND 0
#define ENDCAP_SQUARE 1
#define ENDCAP_BUTT 2

// XFORMOBJ_iGetXform's kinds of transform, and XFORMOBJ_bApplyXform's modes.
#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3
#define XF_LTOL 0
#define XF_INV_LTOL 1
#define XF_LTOFX 2
#define XF_INV_FXTOL 3

// The failure result of the engine's counting functions.
#define DDI_ERROR 0xFFFFFFFF

// GDIINFO's ulHTPatternSize: the halftone cell, _M the mirrored variant.
#define HT_PATSIZE_2x2 0
#define HT_PATSIZE_2x2_M 1
#define HT_PATSIZE_4x4 2
#define HT_PATSIZE_4x4_M 3
#define HT_PATSIZE_6x6 4
#define HT_PATSIZE_6x6_M 5
#define HT_PATSIZE_8x8 6
#define HT_PATSIZE_8x8_M 7
#define HT_PATSIZE_10x10 8
#define HT_PATSIZE_10x10_M 9
#define HT_PATSIZE_12x12 10
#define HT_PATSIZE_12x12_M 11
#define HT_PATSIZE_14x14 12
#define HT_PATSIZE_14x14_M 13
#define HT_PATSIZE_16x16 14
#define HT_PATSIZE_16x16_M 15
#define HT_PATSIZE_SUPERCELL 16
#define HT_PATSIZE_SUPERCELL_M 17
#define HT_PATSIZE_USER 18
#define HT_PATSIZE_MAX_INDEX HT_PATSIZE_USER
#define HT_PATSIZE_DEFAULT HT_PATSIZE_SUPERCELL_M

// GDIINFO's ulHTOutputFormat.
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7

// GDIINFO's flHTFlags.
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004
#define HT_FLAG_USE_8BPP_BITMASK 0x00000008
#define HT_FLAG_INK_HIGH_ABSORPTION 0x00000010
#define HT_FLAG_INK_ABSORPTION_INDICES 0x00000060
#define HT_FLAG_DO_DEVCLR_XFORM 0x00000080
#define HT_FLAG_OUTPUT_CMY 0x00000100
#define HT_FLAG_PRINT_DRAFT_MODE 0x00000200
#define HT_FLAG_INVERT_8BPP_BITMASK_IDX 0x00000400

// GDIINFO's ulPrimaryOrder.
#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_ACB 1
#define PRIMARY_ORDER_BAC 2
#define PRIMARY_ORDER_BCA 3
#define PRIMARY_ORDER_CBA 4
#define PRIMARY_ORDER_CAB 5

#ifndef RC_INVOKED

typedef ULONG FLONG;
typedef LONG FIX;
typedef LONG LDECI4;
typedef LONG_PTR(APIENTRY *PFN)();

DECLARE_HANDLE(HDEV);
DECLARE_HANDLE(DHPDEV);
DECLARE_HANDLE(HSURF);
DECLARE_HANDLE(DHSURF);
DECLARE_HANDLE(HSEMAPHORE);
DECLARE_HANDLE(HDRVOBJ);

typedef ULONG MIX;     // foreground mix in the low byte, background mix in the next
typedef ULONG ROP4;    // foreground ROP3 in the low byte, background ROP3 in the next
typedef ULONG HGLYPH;  // a glyph of a font

// The engine's objects handed to the drawing and font functions. Each is declared here as far as
// a driver reads it; those whose fields nothing reads yet stay opaque.
typedef struct _STROBJ STROBJ;            // the glyphs of a text output call
typedef struct _FONTOBJ FONTOBJ;          // a realised font
typedef struct _IFIMETRICS IFIMETRICS, *PIFIMETRICS;  // a font's face metrics
typedef struct _GLYPHDATA GLYPHDATA;      // one glyph's metrics and bitmap or outline

// Floating point as the engine hands it to drivers: FLOATL is an IEEE single, FLOATOBJ the
// engine's own number that only the FLOATOBJ_* functions read.
typedef FLOAT FLOATL;
typedef union _FLOAT_LONG {
  FLOATL e;
  LONG l;
} FLOAT_LONG, *PFLOAT_LONG;

typedef struct _FLOATOBJ {
  ULONG ul1;
  ULONG ul2;
} FLOATOBJ, *PFLOATOBJ;

// Device coordinates in 28.4 fixed point.
typedef struct _POINTFIX {
  FIX x;
  FIX y;
} POINTFIX, *PPOINTFIX;

typedef struct _RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
} RECTFX, *PRECTFX;

// The clip region of a drawing call: its bounds (exclusive right and bottom) and how complex it
// is; the rectangles are enumerated with CLIPOBJ_cEnumStart and CLIPOBJ_bEnum.
typedef struct _CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;  // DC_*
  BYTE iFComplexity;  // FC_*
  BYTE iMode;         // TC_*
  BYTE fjOptions;     // OC_*
} CLIPOBJ;

// One batch of CLIPOBJ_bEnum: the count, then that many rectangles (the caller's buffer holds
// as many as its size allows).
typedef struct _ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
} ENUMRECTS;

// A brush: a solid colour in the target's palette form, or 0xFFFFFFFF with the driver's
// realisation reached through BRUSHOBJ_pvGetRbrush.
typedef struct _BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;  // BR_*
} BRUSHOBJ;

// A colour translation from a source surface's palette to a target's.
typedef struct _XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;    // XO_*
  USHORT iSrcType;  // PAL_* (obsolete)
  USHORT iDstType;  // PAL_* (obsolete)
  ULONG cEntries;   // the entries of pulXlate, with XO_TABLE
  ULONG* pulXlate;
} XLATEOBJ;

// A path of lines and Bezier curves in 28.4 device coordinates, enumerated with PATHOBJ_bEnum.
typedef struct _PATHOBJ {
  FLONG fl;  // PO_*
  ULONG cCurves;
} PATHOBJ;

// One run of points PATHOBJ_bEnum gives: flags (PD_*), the count and the points.
typedef struct _PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
} PATHDATA, *PPATHDATA;

// The width, style, joins and caps of a line.
typedef struct _LINEATTRS {
  FLONG fl;        // LA_*
  ULONG iJoin;     // JOIN_*
  ULONG iEndCap;   // ENDCAP_*
  FLOAT_LONG elWidth;  // a FLOATL with LA_GEOMETRIC, else a LONG of device pixels
  FLOATL eMiterLimit;
  ULONG cstyle;
  PFLOAT_LONG pstyle;  // dash and gap lengths, alternating, starting with a dash
  FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;

// A world-to-device transform: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
typedef struct _XFORMOBJ {
  ULONG ulReserved;
} XFORMOBJ;

typedef struct _XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
} XFORML, *PXFORML;

typedef struct _FLOATOBJ_XFORM {
  FLOATOBJ eM11;
  FLOATOBJ eM12;
  FLOATOBJ eM21;
  FLOATOBJ eM22;
  FLOATOBJ eDx;
  FLOATOBJ eDy;
} FLOATOBJ_XFORM, *PFLOATOBJ_XFORM;

// One entry of the function list: a driver function's index and its address.
typedef struct _DRVFN {
  ULONG iFunc;
  PFN pfn;
} DRVFN, *PDRVFN;

// What a driver entry may fill instead of writing the list itself: its version and its list.
typedef struct tagDRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN *pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

// A colour's chromaticity and luminance.
typedef struct _CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
} CIECHROMA;

// A device's colours and dyes, as the halftoning of the engine reads them.
typedef struct _COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;

// The device's capabilities, filled by DrvEnablePDEV.
typedef struct _GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;  // millimetres, or micrometres when negative
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;

#ifdef __cplusplus
// The fields before the pointers sit where the 32-bit layout has them.
static_assert(offsetof(GDIINFO, ciDevice) == 108, "GDIINFO layout");
static_assert(offsetof(GDIINFO, xPanningAlignment) == 264, "GDIINFO layout");
#endif

// What the driver tells the engine about its device, filled by DrvEnablePDEV.
typedef struct tagDEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;

#ifdef __cplusplus
static_assert(offsetof(DEVINFO, cFonts) == 280 && offsetof(DEVINFO, cyDither) == 290,
              "DEVINFO layout");
#endif

// A surface as the engine lends it to the driver (EngLockSurface, and every call on a surface).
typedef struct _SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
} SURFOBJ;

// EngQueryLocalTime's record.
typedef struct _ENG_TIME_FIELDS {
  USHORT usYear;
  USHORT usMonth;
  USHORT usDay;
  USHORT usHour;
  USHORT usMinute;
  USHORT usSecond;
  USHORT usMilliseconds;
  USHORT usWeekday;  // 0 for Sunday
} ENG_TIME_FIELDS, *PENG_TIME_FIELDS;

// The signatures of the driver functions that the engine's host calls.
typedef BOOL(APIENTRY *PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj,
                                            DRVENABLEDATA *pded);
typedef DHPDEV(APIENTRY *PFN_DrvEnablePDEV)(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                            HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                                            ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                                            LPWSTR pwszDeviceName, HANDLE hDriver);
typedef VOID(APIENTRY *PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef VOID(APIENTRY *PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef BOOL(APIENTRY *PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef HSURF(APIENTRY *PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY *PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY *PFN_DrvDisableDriver)(VOID);
typedef BOOL(APIENTRY *PFN_DrvStartDoc)(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef BOOL(APIENTRY *PFN_DrvEndDoc)(SURFOBJ *pso, FLONG fl);
typedef BOOL(APIENTRY *PFN_DrvStartPage)(SURFOBJ *pso);
typedef BOOL(APIENTRY *PFN_DrvSendPage)(SURFOBJ *pso);
typedef ULONG(APIENTRY *PFN_DrvEscape)(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn,
                                       ULONG cjOut, PVOID pvOut);
typedef BOOL(APIENTRY *PFN_DrvRealizeBrush)(BRUSHOBJ *pbo, SURFOBJ *psoTarget,
                                            SURFOBJ *psoPattern, SURFOBJ *psoMask,
                                            XLATEOBJ *pxlo, ULONG iHatch);
typedef ULONG(APIENTRY *PFN_DrvDitherColor)(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul);
typedef BOOL(APIENTRY *PFN_DrvBitBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                      CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclTrg,
                                      POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                                      POINTL *pptlBrush, ROP4 rop4);
typedef BOOL(APIENTRY *PFN_DrvCopyBits)(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco,
                                        XLATEOBJ *pxlo, RECTL *prclDest, POINTL *pptlSrc);
typedef BOOL(APIENTRY *PFN_DrvStretchBlt)(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                          CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                          POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                                          POINTL *pptlMask, ULONG iMode);
typedef BOOL(APIENTRY *PFN_DrvStretchBltROP)(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                             CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                             POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                                             POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo,
                                             DWORD rop4);
typedef BOOL(APIENTRY *PFN_DrvPaint)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                     POINTL *pptlBrushOrg, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvStrokePath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco,
                                          XFORMOBJ *pxo, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                          LINEATTRS *plineattrs, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                        POINTL *pptlBrushOrg, MIX mix, FLONG flOptions);
typedef BOOL(APIENTRY *PFN_DrvStrokeAndFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco,
                                                 XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                                 LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                                 POINTL *pptlBrushOrg, MIX mixFill,
                                                 FLONG flOptions);
typedef BOOL(APIENTRY *PFN_DrvLineTo)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1,
                                      LONG y1, LONG x2, LONG y2, RECTL *prclBounds, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvTextOut)(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                                       RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                                       BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvStartBanding)(SURFOBJ *pso, POINTL *pptl);
typedef BOOL(APIENTRY *PFN_DrvNextBand)(SURFOBJ *pso, POINTL *pptl);

// A device's halftoning description: 132 bytes.
typedef struct _DEVHTINFO {
  DWORD HTFlags;
  DWORD HTPatternSize;
  DWORD DevPelsDPI;
  COLORINFO ColorInfo;
} DEVHTINFO, *PDEVHTINFO;

#ifdef __cplusplus
static_assert(sizeof(DEVHTINFO) == 132, "DEVHTINFO is 132 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Memory: blocks carry the caller's pool tag; FL_ZERO_MEMORY clears them.
ENGAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag);
ENGAPI VOID APIENTRY EngFreeMem(PVOID Mem);

// Semaphores: the owning thread may acquire one again; each acquire needs its release.
ENGAPI HSEMAPHORE APIENTRY EngCreateSemaphore(VOID);
ENGAPI VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem);
ENGAPI VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem);
ENGAPI VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem);
ENGAPI BOOL APIENTRY EngIsSemaphoreOwned(HSEMAPHORE hsem);
ENGAPI BOOL APIENTRY EngIsSemaphoreOwnedByCurrentThread(HSEMAPHORE hsem);

// The calling thread's last error.
ENGAPI VOID APIENTRY EngSetLastError(ULONG iError);
ENGAPI ULONG APIENTRY EngGetLastError(VOID);

// a * b / c with a 64-bit product, rounded to the nearest integer; -1 when c is 0 or the result
// does not fit 32 bits.
ENGAPI INT APIENTRY EngMulDiv(INT a, INT b, INT c);
ENGAPI VOID APIENTRY EngQueryLocalTime(PENG_TIME_FIELDS ptf);

// Code pages: conversions through the ANSI code page; sizes are in bytes.
ENGAPI VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
ENGAPI VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                           PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                           ULONG BytesInUnicodeString);
ENGAPI VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                           PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                           ULONG BytesInMultiByteString);

// Images (code): loaded and attached like a DLL, looked up by export name.
ENGAPI HANDLE APIENTRY EngLoadImage(LPWSTR pwszDriver);
ENGAPI PVOID APIENTRY EngFindImageProcAddress(HANDLE hModule, LPSTR lpProcName);
ENGAPI VOID APIENTRY EngUnloadImage(HANDLE hModule);

// Modules (data): any readable file mapped for reading; no code runs.
ENGAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
ENGAPI VOID APIENTRY EngFreeModule(HANDLE h);
ENGAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

// The Windows path of the graphics DLL of a device; it lives as long as the device.
ENGAPI LPWSTR APIENTRY EngGetDriverName(HDEV hdev);

// A printer's information record of the level asked for, as GetPrinterW gives it.
ENGAPI BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
// Printer data, as GetPrinterDataW and SetPrinterDataW: the error is the result.
ENGAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD cbBuf, LPDWORD pcbNeeded);
ENGAPI DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pValueName, DWORD dwType,
                                        LPBYTE lpbPrinterData, DWORD cbPrinterData);
// Job data to the printer handle's current job, as WritePrinter; a failure always leaves a
// non-zero last error.
ENGAPI BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf,
                                     LPDWORD pcWritten);

// Surfaces: engine bitmaps and device-managed surfaces.
ENGAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl,
                                        PVOID pvBits);
ENGAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
ENGAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
ENGAPI BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf);
ENGAPI SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf);
ENGAPI VOID APIENTRY EngUnlockSurface(SURFOBJ *pso);
ENGAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
ENGAPI BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor);

// Clip objects: the rectangles of the region, in batches, in the direction asked; or the region
// as a path (delete it with EngDeletePath).
ENGAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType, ULONG iDirection,
                                         ULONG cLimit);
ENGAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul);
ENGAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco);

// Brush objects: the driver's realisation (DrvRealizeBrush allocates it with
// BRUSHOBJ_pvAllocRbrush; BRUSHOBJ_pvGetRbrush has the driver realise it when not yet done).
ENGAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj);
ENGAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo);
ENGAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo);

// Colour translations.
ENGAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor);
ENGAPI ULONG *APIENTRY XLATEOBJ_piVector(XLATEOBJ *pxlo);
ENGAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal, ULONG *pPal);

// Path objects: enumeration of the runs of points, and the bounds.
ENGAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo);
ENGAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd);
ENGAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx);

// Transform objects.
ENGAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform);
ENGAPI ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ *pxo, FLOATOBJ_XFORM *pfxo);
ENGAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn,
                                          PVOID pvOut);

// The engine's floating point, as the x86 engine provides it: functions on a FLOATOBJ.
ENGAPI VOID APIENTRY FLOATOBJ_SetFloat(PFLOATOBJ pf, FLOATL f);
ENGAPI VOID APIENTRY FLOATOBJ_SetLong(PFLOATOBJ pf, LONG l);
ENGAPI LONG APIENTRY FLOATOBJ_GetFloat(PFLOATOBJ pf);  // the FLOATL's bits
ENGAPI LONG APIENTRY FLOATOBJ_GetLong(PFLOATOBJ pf);
ENGAPI VOID APIENTRY FLOATOBJ_AddFloat(PFLOATOBJ pf, FLOATL f);
ENGAPI VOID APIENTRY FLOATOBJ_AddLong(PFLOATOBJ pf, LONG l);
ENGAPI VOID APIENTRY FLOATOBJ_Add(PFLOATOBJ pf, PFLOATOBJ pf1);
ENGAPI VOID APIENTRY FLOATOBJ_SubFloat(PFLOATOBJ pf, FLOATL f);
ENGAPI VOID APIENTRY FLOATOBJ_SubLong(PFLOATOBJ pf, LONG l);
ENGAPI VOID APIENTRY FLOATOBJ_Sub(PFLOATOBJ pf, PFLOATOBJ pf1);
ENGAPI VOID APIENTRY FLOATOBJ_MulFloat(PFLOATOBJ pf, FLOATL f);
ENGAPI VOID APIENTRY FLOATOBJ_MulLong(PFLOATOBJ pf, LONG l);
ENGAPI VOID APIENTRY FLOATOBJ_Mul(PFLOATOBJ pf, PFLOATOBJ pf1);
ENGAPI VOID APIENTRY FLOATOBJ_DivFloat(PFLOATOBJ pf, FLOATL f);
ENGAPI VOID APIENTRY FLOATOBJ_DivLong(PFLOATOBJ pf, LONG l);
ENGAPI VOID APIENTRY FLOATOBJ_Div(PFLOATOBJ pf, PFLOATOBJ pf1);
ENGAPI VOID APIENTRY FLOATOBJ_Neg(PFLOATOBJ pf);
ENGAPI BOOL APIENTRY FLOATOBJ_EqualLong(PFLOATOBJ pf, LONG l);
ENGAPI BOOL APIENTRY FLOATOBJ_GreaterThanLong(PFLOATOBJ pf, LONG l);
ENGAPI BOOL APIENTRY FLOATOBJ_LessThanLong(PFLOATOBJ pf, LONG l);
ENGAPI BOOL APIENTRY FLOATOBJ_Equal(PFLOATOBJ pf, PFLOATOBJ pf1);
ENGAPI BOOL APIENTRY FLOATOBJ_GreaterThan(PFLOATOBJ pf, PFLOATOBJ pf1);
ENGAPI BOOL APIENTRY FLOATOBJ_LessThan(PFLOATOBJ pf, PFLOATOBJ pf1);

// The engine's drawing on surfaces it manages: what a driver hands back, and what the engine
// draws for operations a surface does not hook.
ENGAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                               XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                               BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4);
ENGAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                 RECTL *prclDest, POINTL *pptlSrc);
ENGAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                   CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                   POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                                   POINTL *pptlMask, ULONG iMode);
ENGAPI BOOL APIENTRY EngPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                              MIX mix);
ENGAPI BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                   BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                   MIX mix);
ENGAPI BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                 POINTL *pptlBrushOrg, MIX mix, FLONG flOptions);
ENGAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco,
                                          XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                          LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                          POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
// Frees a path the engine gave out (CLIPOBJ_ppoGetPath).
ENGAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo);

// Palettes.
ENGAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors,
                                          FLONG flRed, FLONG flGreen, FLONG flBlue);
ENGAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
