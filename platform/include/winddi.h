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
  ULONG *pulXlate;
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
  POINTFIX *pptfx;
} PATHDATA, *PPATHDATA;

// The width, style, joins and caps of a line.
typedef struct _LINEATTRS {
  FLONG fl;            // LA_*
  ULONG iJoin;         // JOIN_*
  ULONG iEndCap;       // ENDCAP_*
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

// ---- Fonts ----
// Stored font records (IFIMETRICS, FONTSIM, FONTDIFF, FD_KERNINGPAIR) keep their 32-bit layout:
// drivers hand the bytes of their font resources to the engine as they lie, so the offset fields
// (PTRDIFF on the platform) are 32-bit here. In-memory records (FD_GLYPHSET, GLYPHDATA, GLYPHPOS,
// FONTOBJ, STROBJ) have native pointers.
typedef SHORT FWORD;
typedef LONG PTRDIFF32;  // an offset from the start of the record that holds it

typedef struct _POINTE {
  FLOATL x;
  FLOATL y;
} POINTE, *PPOINTE;

typedef struct _FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
} FD_XFORM, *PFD_XFORM;

// A point in 28.36 fixed point: each coordinate's 28.4 value in HighPart, further fraction bits
// in LowPart.
typedef struct _POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
} POINTQF, *PPOINTQF;

// IFIMETRICS flInfo.
#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_TECH_MM 0x00004000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_STROKES 0x00010000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_DSIG 0x00040000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DO_NOT_ENUMERATE 0x00800000
#define FM_INFO_ISOTROPIC_SCALING_ONLY 0x01000000
#define FM_INFO_ANISOTROPIC_SCALING_ONLY 0x02000000
#define FM_INFO_TECH_CFF 0x04000000
#define FM_INFO_FAMILY_EQUIV 0x08000000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000
#define FM_INFO_IGNORE_TC_RA_ABLE 0x40000000
#define FM_INFO_TECH_TYPE1 0x80000000

// IFIMETRICS fsSelection and FONTDIFF fsSelection.
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

// IFIMETRICS fsType.
#define FM_TYPE_LICENSED 0x0002
#define FM_READONLY_EMBED 0x0004
#define FM_EDITABLE_EMBED 0x0008
#define FM_NO_EMBEDDING FM_TYPE_LICENSED

// A font face's metrics, in font units (fwdUnitsPerEm to the em) unless said otherwise: 184 bytes.
// The names are WCHAR strings at their offsets from the start of the record.
typedef struct _IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF32 dpwszFamilyName;
  PTRDIFF32 dpwszStyleName;
  PTRDIFF32 dpwszFaceName;
  PTRDIFF32 dpwszUniqueName;
  PTRDIFF32 dpFontSim;  // a FONTSIM, 0 when the face has no simulations
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF32 dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;        // FM_INFO_*
  USHORT fsSelection;  // FM_SEL_*
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
} IFIMETRICS, *PIFIMETRICS;

// How a simulated face differs from the face it is made from: 20 bytes.
typedef struct _FONTDIFF {
  BYTE jReserved1;
  BYTE jReserved2;
  BYTE jReserved3;
  BYTE bWeight;
  USHORT usWinWeight;
  USHORT fsSelection;  // FM_SEL_*
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  POINTL ptlCaret;
} FONTDIFF, *PFONTDIFF;

// The simulations of a face: offsets of FONTDIFF records from the start of this record, 0 for a
// simulation the face does not have: 12 bytes.
typedef struct _FONTSIM {
  PTRDIFF32 dpBold;
  PTRDIFF32 dpItalic;
  PTRDIFF32 dpBoldItalic;
} FONTSIM, *PFONTSIM;

// A kerning pair: 6 bytes.
typedef struct _FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
} FD_KERNINGPAIR;

#ifdef __cplusplus
static_assert(sizeof(IFIMETRICS) == 184, "IFIMETRICS is 184 bytes");
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56, "IFIMETRICS.fwdUnitsPerEm at 56");
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108, "IFIMETRICS.chFirstChar at 108");
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144, "IFIMETRICS.rclFontBox at 144");
static_assert(offsetof(IFIMETRICS, panose) == 172, "IFIMETRICS.panose at 172");
static_assert(sizeof(FONTDIFF) == 20, "FONTDIFF is 20 bytes");
static_assert(sizeof(FONTSIM) == 12, "FONTSIM is 12 bytes");
static_assert(sizeof(FD_KERNINGPAIR) == 6, "FD_KERNINGPAIR is 6 bytes");
#endif

// The glyphs of a font for a range of Unicode values: cGlyphs handles from wcLow on (phg null
// when the handles are the Unicode values themselves).
typedef struct _WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH *phg;
} WCRUN, *PWCRUN;

// Unicode to glyph handles of a font.
typedef struct _FD_GLYPHSET {
  ULONG cjThis;   // the header and its runs; the handle arrays may follow
  FLONG flAccel;  // GS_*
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;

#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

// A glyph's image: origin relative to the character origin, size, then rows of bits, each row
// padded to a whole byte (1 bit per pixel, most significant bit first).
typedef struct _GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
} GLYPHBITS;

typedef union _GLYPHDEF {
  GLYPHBITS *pgb;
  PATHOBJ *ppo;
} GLYPHDEF;

// One glyph's metrics (28.4 device units) and its image or outline.
typedef struct _GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;   // advance width
  FIX fxA;   // left side bearing
  FIX fxAB;  // right edge of the ink
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;  // the advance vector
} GLYPHDATA;

// One glyph of a string: its handle, its data once the engine fetched it, and its position (the
// character origin, in device pixels).
typedef struct _GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF *pgdf;
  POINTL ptl;
} GLYPHPOS, *PGLYPHPOS;

// What a driver answers for its realisation of a device font: 124 bytes.
typedef struct _FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;

#ifdef __cplusplus
static_assert(sizeof(FD_DEVICEMETRICS) == 124, "FD_DEVICEMETRICS is 124 bytes");
#endif

// FD_DEVICEMETRICS flRealizedType.
#define FDM_TYPE_BM_SIDE_CONST 0x00000001
#define FDM_TYPE_MAXEXT_EQUAL_BM_SIDE 0x00000002
#define FDM_TYPE_CHAR_INC_EQUAL_BM_BASE 0x00000004
#define FDM_TYPE_ZERO_BEARINGS 0x00000008
#define FDM_TYPE_CONST_BEARINGS 0x00000010

// A realised font: a face (iFace of the driver's fonts, or an engine font file) at one transform
// with its simulations.
typedef struct _FONTOBJ {
  ULONG iUniq;  // the realisation; 0 when the engine does not keep it
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;   // FO_*
  ULONG_PTR iTTUniq;  // the TrueType file
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;  // the driver's
  PVOID pvProducer;  // the font driver's
} FONTOBJ;

// FONTOBJ flFontType.
#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000

// FONTOBJ_cGetGlyphs modes.
#define FO_HGLYPHS 0
#define FO_GLYPHBITS 1
#define FO_PATHOBJ 2

// DrvGetGlyphMode answers.
#define FO_DEVICE_FONT 1L
#define FO_OUTLINE_FONT 2L

// The glyph counts and largest images of a realised font.
typedef struct _FONTINFO {
  ULONG cjThis;
  FLONG flCaps;  // FO_DEVICE_FONT, FO_OUTLINE_FONT
  ULONG cGlyphsSupported;
  ULONG cjMaxGlyph1;
  ULONG cjMaxGlyph4;
  ULONG cjMaxGlyph8;
  ULONG cjMaxGlyph32;
} FONTINFO, *PFONTINFO;

// The glyphs of one text output call: their count, their positions (pgp, or enumerated with
// STROBJ_bEnum when null), the background box and the Unicode text.
typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;    // SO_*
  ULONG ulCharInc;  // the fixed advance of a fixed-pitch string, else 0
  RECTL rclBkGround;
  GLYPHPOS *pgp;
  LPWSTR pwszOrg;
} STROBJ;

// STROBJ flAccel.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

// DrvQueryFont file and DrvQueryFontTree modes.
#define QFF_DESCRIPTION 1
#define QFF_NUMFACES 2
#define QFT_LIGATURES 1
#define QFT_KERNPAIRS 2
#define QFT_GLYPHSET 3

// DrvQueryFontData modes.
#define QFD_GLYPHANDBITMAP 1
#define QFD_GLYPHANDOUTLINE 2
#define QFD_MAXEXTENTS 3
#define QFD_TT_GLYPHANDBITMAP 4
#define QFD_TT_GRAY1_BITMAP 5
#define QFD_TT_GRAY2_BITMAP 6
#define QFD_TT_GRAY4_BITMAP 8
#define QFD_TT_GRAY8_BITMAP 9
#define QFD_TT_MONO_BITMAP QFD_TT_GRAY1_BITMAP

// DrvQueryAdvanceWidths modes.
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1

#define FD_ERROR 0xFFFFFFFF
#define HGLYPH_INVALID ((HGLYPH)-1)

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
typedef BOOL(APIENTRY *PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA *pded);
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
typedef BOOL(APIENTRY *PFN_DrvRealizeBrush)(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern,
                                            SURFOBJ *psoMask, XLATEOBJ *pxlo, ULONG iHatch);
typedef ULONG(APIENTRY *PFN_DrvDitherColor)(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul);
typedef BOOL(APIENTRY *PFN_DrvBitBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                      CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc,
                                      POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                                      ROP4 rop4);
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
typedef BOOL(APIENTRY *PFN_DrvStrokePath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                          BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                          LINEATTRS *plineattrs, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                        POINTL *pptlBrushOrg, MIX mix, FLONG flOptions);
typedef BOOL(APIENTRY *PFN_DrvStrokeAndFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco,
                                                 XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                                 LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                                 POINTL *pptlBrushOrg, MIX mixFill,
                                                 FLONG flOptions);
typedef BOOL(APIENTRY *PFN_DrvLineTo)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1,
                                      LONG x2, LONG y2, RECTL *prclBounds, MIX mix);
typedef BOOL(APIENTRY *PFN_DrvTextOut)(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                                       RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                                       BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
typedef PIFIMETRICS(APIENTRY *PFN_DrvQueryFont)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace,
                                                ULONG_PTR *pid);
typedef PVOID(APIENTRY *PFN_DrvQueryFontTree)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace,
                                              ULONG iMode, ULONG_PTR *pid);
typedef LONG(APIENTRY *PFN_DrvQueryFontData)(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg,
                                             GLYPHDATA *pgd, PVOID pv, ULONG cjSize);
typedef BOOL(APIENTRY *PFN_DrvQueryAdvanceWidths)(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode,
                                                  HGLYPH *phg, PVOID pvWidths, ULONG cGlyphs);
typedef ULONG(APIENTRY *PFN_DrvGetGlyphMode)(DHPDEV dhpdev, FONTOBJ *pfo);
typedef ULONG(APIENTRY *PFN_DrvFontManagement)(SURFOBJ *pso, FONTOBJ *pfo, ULONG iMode, ULONG cjIn,
                                               PVOID pvIn, ULONG cjOut, PVOID pvOut);
typedef VOID(APIENTRY *PFN_DrvDestroyFont)(FONTOBJ *pfo);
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

// Code pages: conversions through the ANSI code page, or through a given one
// (EngWideCharToMultiByte: the bytes written, what fits without splitting a character, or -1 when
// the arguments or the code page are not usable); sizes are in bytes.
ENGAPI VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
ENGAPI VOID APIENTRY EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                            PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                            ULONG BytesInUnicodeString);
ENGAPI INT APIENTRY EngWideCharToMultiByte(UINT CodePage, LPWSTR WideCharString,
                                           INT BytesInWideCharString, LPSTR MultiByteString,
                                           INT BytesInMultiByteString);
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
ENGAPI BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);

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
ENGAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                          BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                          BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                          FLONG flOptions);
// Text: the engine draws a string on a surface it manages.
ENGAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                                RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                                BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);

// Font objects: the face's metrics, the notional-to-device transform, the glyphs' handles, images
// or outlines, and the TrueType file image of an engine font.
ENGAPI ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ *pfo, HGLYPH *phg);
ENGAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg,
                                         PVOID *ppvGlyph);
ENGAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo);
ENGAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo);
ENGAPI PFD_GLYPHSET APIENTRY FONTOBJ_pfdg(FONTOBJ *pfo);
ENGAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ *pfo, ULONG *pcjFile);
ENGAPI VOID APIENTRY FONTOBJ_vGetInfo(FONTOBJ *pfo, ULONG cjSize, FONTINFO *pfi);

// String objects: the glyph positions in batches, and the code page of the string's text.
ENGAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro);
ENGAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
ENGAPI BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
ENGAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro);

// Frees a path the engine gave out (CLIPOBJ_ppoGetPath).
ENGAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo);

// Palettes.
ENGAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed,
                                          FLONG flGreen, FLONG flBlue);
ENGAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

#ifdef __cplusplus
}
#endif

#endif  // RC_INVOKED

#endif
