// GDI records and constants: the device-mode record that every printer driver and application
// exchange, the logical font record, and GDI's printing half (printer device contexts and
// information contexts, documents and pages, escapes, device capabilities). GDI's drawing calls
// are declared with the drawing services.
#ifndef VELMAR_WINGDI_H
#define VELMAR_WINGDI_H

#include <windef.h>

// Gives GDI's binary contract: the constants, records and entry points for printing, drawing,
// text, regions, palettes and enhanced metafiles. A DEVMODEW configures a printer DC, which then
// carries a document from StartDocW through its pages to EndDoc, while objects selected into a DC
// supply the state its drawing calls use. The same calls made on a metafile DC become EMR records
// that playback turns back into calls. Record sizes are pinned by static_assert because drivers,
// files and applications exchange the raw bytes, and several records end in one-element arrays
// that stand for longer data. The macros at the end map plain names to the wide functions.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// Belongs in dmSpecVersion and identifies the revision of the public record, high byte 4 and low
// byte 1. It is separate from dmDriverVersion, which the driver numbers itself.
#define DM_SPECVERSION 0x0401

// dmFields bits
#define DM_ORIENTATION 0x00000001
// The DM_ bits are ORed into dmFields to say which members carry a value. Setting orientation,
// paper size and copies gives 0x1 | 0x2 | 0x100 = 0x103; a member whose bit is clear should be
// treated as not set, whatever it contains.
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_POSITION 0x00000020
#define DM_NUP 0x00000040
#define DM_DISPLAYORIENTATION 0x00000080
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000
#define DM_TTOPTION 0x00004000
#define DM_COLLATE 0x00008000
#define DM_FORMNAME 0x00010000
#define DM_LOGPIXELS 0x00020000
#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFLAGS 0x00200000
#define DM_DISPLAYFREQUENCY 0x00400000
#define DM_ICMMETHOD 0x00800000
#define DM_ICMINTENT 0x01000000
#define DM_MEDIATYPE 0x02000000
#define DM_DITHERTYPE 0x04000000
#define DM_PANNINGWIDTH 0x08000000
#define DM_PANNINGHEIGHT 0x10000000
#define DM_DISPLAYFIXEDOUTPUT 0x20000000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// Can name DMPAPER_LETTER before its definition because a macro is expanded where it is used, not
// where it is defined.
#define DMPAPER_FIRST DMPAPER_LETTER
#define DMPAPER_LETTER 1
#define DMPAPER_LETTERSMALL 2
#define DMPAPER_TABLOID 3
#define DMPAPER_LEDGER 4
#define DMPAPER_LEGAL 5
#define DMPAPER_STATEMENT 6
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A4SMALL 10
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_FOLIO 14
#define DMPAPER_QUARTO 15
#define DMPAPER_10X14 16
#define DMPAPER_11X17 17
#define DMPAPER_NOTE 18
#define DMPAPER_ENV_9 19
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_11 21
#define DMPAPER_ENV_12 22
#define DMPAPER_ENV_14 23
#define DMPAPER_CSHEET 24
#define DMPAPER_DSHEET 25
#define DMPAPER_ESHEET 26
#define DMPAPER_ENV_DL 27
#define DMPAPER_ENV_C5 28
#define DMPAPER_ENV_C3 29
#define DMPAPER_ENV_C4 30
#define DMPAPER_ENV_C6 31
#define DMPAPER_ENV_C65 32
#define DMPAPER_ENV_B4 33
#define DMPAPER_ENV_B5 34
#define DMPAPER_ENV_B6 35
#define DMPAPER_ENV_ITALY 36
#define DMPAPER_ENV_MONARCH 37
#define DMPAPER_ENV_PERSONAL 38
#define DMPAPER_FANFOLD_US 39
#define DMPAPER_FANFOLD_STD_GERMAN 40
#define DMPAPER_FANFOLD_LGL_GERMAN 41
#define DMPAPER_ISO_B4 42
#define DMPAPER_JAPANESE_POSTCARD 43
#define DMPAPER_9X11 44
#define DMPAPER_10X11 45
#define DMPAPER_15X11 46
#define DMPAPER_ENV_INVITE 47
#define DMPAPER_LETTER_EXTRA 50
#define DMPAPER_LEGAL_EXTRA 51
#define DMPAPER_TABLOID_EXTRA 52
#define DMPAPER_A4_EXTRA 53
#define DMPAPER_LETTER_TRANSVERSE 54
#define DMPAPER_A4_TRANSVERSE 55
#define DMPAPER_LETTER_EXTRA_TRANSVERSE 56
#define DMPAPER_A_PLUS 57
#define DMPAPER_B_PLUS 58
#define DMPAPER_LETTER_PLUS 59
#define DMPAPER_A4_PLUS 60
#define DMPAPER_A5_TRANSVERSE 61
#define DMPAPER_B5_TRANSVERSE 62
#define DMPAPER_A3_EXTRA 63
#define DMPAPER_A5_EXTRA 64
#define DMPAPER_B5_EXTRA 65
#define DMPAPER_A2 66
#define DMPAPER_A3_TRANSVERSE 67
#define DMPAPER_A3_EXTRA_TRANSVERSE 68
#define DMPAPER_DBL_JAPANESE_POSTCARD 69
#define DMPAPER_A6 70
#define DMPAPER_B6_JIS 88
// Start of the range for a driver's own paper numbers. The predefined numbers above lie below 256
// and have gaps (48, 49 and 71 to 87, for instance), so code must not assume that each number up
// to the last one has a name.
#define DMPAPER_USER 256

// DMBIN_UPPER and DMBIN_ONLYONE are both 1, so a switch over bins cannot have a case for each.
// Values from DMBIN_USER (256) upwards are left to the driver.
#define DMBIN_FIRST DMBIN_UPPER
#define DMBIN_UPPER 1
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_ENVELOPE 5
#define DMBIN_ENVMANUAL 6
#define DMBIN_AUTO 7
#define DMBIN_TRACTOR 8
#define DMBIN_SMALLFMT 9
#define DMBIN_LARGEFMT 10
#define DMBIN_LARGECAPACITY 11
#define DMBIN_CASSETTE 14
#define DMBIN_FORMSOURCE 15
#define DMBIN_LAST DMBIN_FORMSOURCE
#define DMBIN_USER 256

// Negative so that they can share dmPrintQuality with a real resolution: a positive value there is
// dots per inch, for example 600, while -4 asks for the driver's high quality.
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4

#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

#define DMNUP_SYSTEM 1
#define DMNUP_ONEUP 2

#define DMICMMETHOD_NONE 1
#define DMICMMETHOD_SYSTEM 2
#define DMICMMETHOD_DRIVER 3
#define DMICMMETHOD_DEVICE 4
#define DMICMMETHOD_USER 256

#define DMICM_SATURATE 1
#define DMICM_CONTRAST 2
#define DMICM_COLORIMETRIC 3
#define DMICM_ABS_COLORIMETRIC 4
#define DMICM_USER 256

#define DMMEDIA_STANDARD 1
#define DMMEDIA_TRANSPARENCY 2
#define DMMEDIA_GLOSSY 3
#define DMMEDIA_USER 256

#define DMDITHER_NONE 1
#define DMDITHER_COARSE 2
#define DMDITHER_FINE 3
#define DMDITHER_LINEART 4
#define DMDITHER_ERRORDIFFUSION 5
#define DMDITHER_RESERVED6 6
#define DMDITHER_RESERVED7 7
#define DMDITHER_RESERVED8 8
#define DMDITHER_RESERVED9 9
#define DMDITHER_GRAYSCALE 10
#define DMDITHER_USER 256

// The device-mode record: 220 bytes, every field at its platform offset. The private part of a
// driver follows it, dmDriverExtra bytes long.
#ifndef RC_INVOKED
typedef struct _devicemodeW {
  // A fixed field of 32 characters with the terminator, so a longer printer name does not fit in
  // full. Use the printer's own name, not this copy, to open or compare printers.
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // The size of the public part. Private driver data starts dmSize bytes from the record's start,
  // so code that walks or copies a DEVMODE should use this member rather than sizeof, since the
  // writer may have used a different revision.
  WORD dmSize;
  // A complete copy takes dmSize + dmDriverExtra bytes: 220 public bytes with 100 private ones
  // make 320. Assigning one DEVMODEW to another copies the public 220 and loses the private tail.
  WORD dmDriverExtra;
  DWORD dmFields;
  // Printer and display settings overlay the same 16 bytes: eight shorts on one side, a POINTL and
  // two DWORDs on the other. Writing dmPosition therefore overwrites orientation, paper and scale,
  // and the bits in dmFields tell which view is meant.
  union {
    struct {
      short dmOrientation;
      short dmPaperSize;
      // Length and width are in tenths of a millimetre, so A4 is 2970 by 2100. As shorts they
      // reach 32767, a little under 3.3 metres.
      short dmPaperLength;
      short dmPaperWidth;
      short dmScale;
      short dmCopies;
      short dmDefaultSource;
      short dmPrintQuality;
    };
    struct {
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    };
  };
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  // The same DWORD holds display flags for a screen and the pages-per-sheet choice for a printer;
  // DM_DISPLAYFLAGS and DM_NUP in dmFields tell them apart.
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
} DEVMODEW, *PDEVMODEW, *NPDEVMODEW, *LPDEVMODEW;
typedef DEVMODEW DEVMODE, *PDEVMODE, *LPDEVMODE;

#ifdef __cplusplus
// The size adds up as 76 bytes up to and including dmFields, 16 for the union, 76 from dmColor to
// dmLogPixels, and 52 for the 13 DWORDs after that. An inserted or widened member would shift the
// driver data that follows and stops the build here.
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");
#endif

// Colour adjustment of halftoned stretching: 24 bytes.
typedef struct tagCOLORADJUSTMENT {
  // Holds the record's own size, 24, and has to be filled in before the record is passed to
  // SetColorAdjustment.
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT, *LPCOLORADJUSTMENT;

#ifdef __cplusplus
// Twelve 16-bit members with no padding. EMRSETCOLORADJUSTMENT embeds this record, so a change in
// size would also change the metafile format.
static_assert(sizeof(COLORADJUSTMENT) == 24, "COLORADJUSTMENT is 24 bytes");
#endif
#endif  // RC_INVOKED

// The PANOSE classification of a face: 10 bytes.
#ifndef RC_INVOKED
typedef struct tagPANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE, *LPPANOSE;
#endif  // RC_INVOKED

// Logical fonts.
#define LF_FACESIZE 32

#ifndef RC_INVOKED
typedef struct tagLOGFONTW {
  // The sign selects what is measured: negative asks for the em height, positive for the cell
  // height including internal leading, and 0 for a default size. For 12 points at 96 dots per inch
  // use -(12 * 96 / 72) = -16.
  LONG lfHeight;
  LONG lfWidth;
  // Escapement and orientation are in tenths of a degree, counterclockwise from the x axis: 900
  // turns the line of text upright. In GM_COMPATIBLE mode the two should be equal; GM_ADVANCED
  // lets them differ.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // 32 characters including the terminator. An empty name leaves the choice of face to the mapper,
  // which then works from the other members.
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *NPLOGFONTW, *LPLOGFONTW;
typedef LOGFONTW LOGFONT, *PLOGFONT, *LPLOGFONT;

#ifdef __cplusplus
// Five LONGs (20), eight BYTEs (8) and 32 wide characters (64) make 92. The enumeration and
// metafile font records start with this one, so its size also fixes the offsets of their names.
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is 92 bytes");
#endif
#endif  // RC_INVOKED

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13
#define OBJ_COLORSPACE 14

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
// HORZSIZE and VERTSIZE are in millimetres, HORZRES and VERTRES in pixels. For layout, prefer
// LOGPIXELSX and LOGPIXELSY, which give dots per inch directly instead of through rounded
// millimetres.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// For a printer these describe the whole sheet, while HORZRES and VERTRES cover the printable
// part. At 600 dots per inch an 8.5 inch sheet is 5100 wide; with PHYSICALOFFSETX at 100, a mark
// meant for 1 inch from the paper's edge goes to x = 500.
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121

// Device technologies (TECHNOLOGY, GDIINFO's ulTechnology).
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

// CURVECAPS, LINECAPS, POLYGONALCAPS and CLIPCAPS bits.
#define CC_NONE 0
#define CC_CIRCLES 1
#define CC_PIE 2
#define CC_CHORD 4
#define CC_ELLIPSES 8
#define CC_WIDE 16
#define CC_STYLED 32
#define CC_WIDESTYLED 64
#define CC_INTERIORS 128
#define CC_ROUNDRECT 256
#define LC_NONE 0
// The flag families count separately, and the same number means different things in different
// ones: 2 is a polyline here, a pie in CC_ and a rectangle in PC_. Test a bit against the answer
// to its own index only.
#define LC_POLYLINE 2
#define LC_MARKER 4
#define LC_POLYMARKER 8
#define LC_WIDE 16
#define LC_STYLED 32
#define LC_WIDESTYLED 64
#define LC_INTERIORS 128
#define PC_NONE 0
#define PC_POLYGON 1
#define PC_RECTANGLE 2
#define PC_WINDPOLYGON 4
// The same bit as PC_WINDPOLYGON, so the answer cannot tell the two apart.
#define PC_TRAPEZOID 4
#define PC_SCANLINE 8
#define PC_WIDE 16
#define PC_STYLED 32
#define PC_WIDESTYLED 64
#define PC_INTERIORS 128
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

// TEXTCAPS bits (GDIINFO's flTextCaps).
#define TC_OP_CHARACTER 0x00000001
#define TC_OP_STROKE 0x00000002
#define TC_CP_STROKE 0x00000004
#define TC_CR_90 0x00000008
#define TC_CR_ANY 0x00000010
#define TC_SF_X_YINDEP 0x00000020
#define TC_SA_DOUBLE 0x00000040
#define TC_SA_INTEGER 0x00000080
#define TC_SA_CONTIN 0x00000100
#define TC_EA_DOUBLE 0x00000200
#define TC_IA_ABLE 0x00000400
#define TC_UA_ABLE 0x00000800
#define TC_SO_ABLE 0x00001000
#define TC_RA_ABLE 0x00002000
#define TC_VA_ABLE 0x00004000
#define TC_RESERVED 0x00008000
#define TC_SCROLLBLT 0x00010000

// RASTERCAPS bits (GDIINFO's flRaster).
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_GDI20_STATE 0x0020
#define RC_SAVEBITMAP 0x0040
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000
#define RC_OP_DX_OUTPUT 0x4000
// These bits answer RASTERCAPS. A device without RC_BITBLT or RC_STRETCHBLT cannot be relied on
// for those transfers, so test the bit before choosing a drawing route. RC_INVOKED, used by the
// guards in this header, is unrelated to the family despite its prefix.
#define RC_DEVBITS 0x8000

// Ternary raster operations of the blits: the ROP3 in bits 16-23.
#define SRCCOPY 0x00CC0020
// The ROP3 byte is a truth table and can be worked out by using 0xF0 for the pattern, 0xCC for the
// source and 0xAA for the destination. SRCPAINT ORs source and destination: 0xCC | 0xAA = 0xEE.
// PATINVERT is 0xF0 ^ 0xAA = 0x5A.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// NOMIRRORBITMAP and CAPTUREBLT are flags ORed onto a ROP3. They lie in bits 24-31, the byte in
// which MAKEROP4 puts the background operation, so they should not be combined with a quaternary
// code.
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000
// MaskBlt's quaternary operation: the foreground ROP3 where the mask is 1, the background where 0.
#define MAKEROP4(fore, back) ((DWORD)((((back) << 8) & 0xFF000000) | (fore)))

// Binary raster operations (mixes) of pens and fills.
#define R2_BLACK 1
// A mix number less one is a four-bit truth table, with 1100 for the pen and 1010 for the
// destination. R2_XORPEN: 1100 ^ 1010 = 0110 = 6, plus one is 7. R2_COPYPEN is 1100 = 12, plus one
// is 13. Starting at 1 leaves 0 free as SetROP2's failure result.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define R2_LAST 16

// Stretching modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define MAXSTRETCHBLTMODE 4
// Newer names for the modes above. The AND and OR modes combine the scan lines that shrinking
// removes, the delete mode drops them, and halftone averages.
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Hatch styles.
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Point types of a path.
#define PT_CLOSEFIGURE 0x01
// PT_CLOSEFIGURE is a flag added to a line or Bezier type, so mask it off before comparing: 0x03
// is a line that also closes its figure. PT_MOVETO is 0x06, which contains the bits of both other
// types, so it has to be compared as a value and not tested as a bit.
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// COLORADJUSTMENT's flags, illuminants and ranges.
#define CA_NEGATIVE 0x0001
#define CA_LOG_FILTER 0x0002
#define ILLUMINANT_DEVICE_DEFAULT 0
#define ILLUMINANT_A 1
#define ILLUMINANT_B 2
#define ILLUMINANT_C 3
#define ILLUMINANT_D50 4
#define ILLUMINANT_D55 5
#define ILLUMINANT_D65 6
#define ILLUMINANT_D75 7
#define ILLUMINANT_F2 8
#define ILLUMINANT_MAX_INDEX ILLUMINANT_F2
#define ILLUMINANT_TUNGSTEN ILLUMINANT_A
#define ILLUMINANT_DAYLIGHT ILLUMINANT_C
#define ILLUMINANT_FLUORESCENT ILLUMINANT_F2
#define ILLUMINANT_NTSC ILLUMINANT_C
// The gamma limits are ten-thousandths: 2500 is 0.25, 10000 is no correction and 65000 is 6.5. The
// largest exceeds a signed 16-bit value, which is why the gamma members of COLORADJUSTMENT are
// WORDs.
#define RGB_GAMMA_MIN 2500
#define RGB_GAMMA_MAX 65000
#define REFERENCE_WHITE_MIN 6000
#define REFERENCE_WHITE_MAX 10000
#define REFERENCE_BLACK_MIN 0
#define REFERENCE_BLACK_MAX 4000
#define COLOR_ADJ_MIN (-100)
#define COLOR_ADJ_MAX 100

// Escapes.
#define NEWFRAME 1
#define ABORTDOC 2
#define NEXTBAND 3
#define SETCOLORTABLE 4
#define GETCOLORTABLE 5
#define FLUSHOUTPUT 6
#define DRAFTMODE 7
#define QUERYESCSUPPORT 8
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define GETPHYSPAGESIZE 12
#define GETPRINTINGOFFSET 13
#define GETSCALINGFACTOR 14
#define MFCOMMENT 15
#define GETPENWIDTH 16
#define SETCOPYCOUNT 17
#define SELECTPAPERSOURCE 18
#define DEVICEDATA 19
// DEVICEDATA and PASSTHROUGH are one escape under two names, as are the two spellings of number 20
// below. A switch on escape codes can hold one name of each pair.
#define PASSTHROUGH 19
#define GETTECHNOLGY 20
#define GETTECHNOLOGY 20
#define SETLINECAP 21
#define SETLINEJOIN 22
#define SETMITERLIMIT 23
#define BANDINFO 24
#define DRAWPATTERNRECT 25
#define GETVECTORPENSIZE 26
#define GETVECTORBRUSHSIZE 27
#define ENABLEDUPLEX 28
#define GETSETPAPERBINS 29
#define GETSETPRINTORIENT 30
#define ENUMPAPERBINS 31
#define SETDIBSCALING 32
#define EPSPRINTING 33
#define ENUMPAPERMETRICS 34
#define GETSETPAPERMETRICS 35
#define POSTSCRIPT_DATA 37
#define POSTSCRIPT_IGNORE 38
#define GETEXTENDEDTEXTMETRICS 256
#define GETEXTENTTABLE 257
#define GETPAIRKERNTABLE 258
#define GETTRACKKERNTABLE 259
#define EXTTEXTOUT 512
#define GETFACENAME 513
#define DOWNLOADFACE 514
#define ENABLERELATIVEWIDTHS 768
#define ENABLEPAIRKERNING 769
#define SETKERNTRACK 770
#define SETALLJUSTVALUES 771
#define SETCHARSET 772
#define STRETCHBLT 2048
#define GETSETSCREENPARAMS 3072
#define BEGIN_PATH 4096
#define CLIP_TO_PATH 4097
#define END_PATH 4098
#define EXT_DEVICE_CAPS 4099
#define RESTORE_CTM 4100
#define SAVE_CTM 4101
#define SET_ARC_DIRECTION 4102
#define SET_BACKGROUND_COLOR 4103
#define SET_POLY_MODE 4104
#define SET_SCREEN_ANGLE 4105
#define SET_SPREAD 4106
#define TRANSFORM_CTM 4107
#define SET_CLIP_BOX 4108
#define SET_BOUNDS 4109
#define SET_MIRROR_MODE 4110
// Shares 4110 with SET_MIRROR_MODE, so the number alone does not say which is meant.
#define OPENCHANNEL 4110
#define DOWNLOADHEADER 4111
#define CLOSECHANNEL 4112
#define POSTSCRIPT_PASSTHROUGH 4115
#define ENCAPSULATED_POSTSCRIPT 4116

// Results of the document calls and escapes.
#define SP_NOTREPORTED 0x4000
// The errors are negative, while a successful StartDocW returns a positive job id. Test StartDocW
// for a result greater than 0 rather than for not being SP_ERROR, or the codes -2 to -5 pass as
// jobs.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

// DOCINFOW's fwType.
#define DI_APPBANDING 0x00000001
#define DI_ROPS_READ_DESTINATION 0x00000002

// DeviceCapabilitiesW's fwCapability.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35

// DC_TRUETYPE's bits.
#define DCTT_BITMAP 0x00000001
// These are bits where dmTTOption holds a number: the bit for option n is 1 << (n - 1).
// DMTT_SUBDEV is 3 and its bit is 1 << 2 = 4. Passing a DCTT_ value as dmTTOption goes wrong from
// the third option on.
#define DCTT_DOWNLOAD 0x00000002
#define DCTT_SUBDEV 0x00000004
#define DCTT_DOWNLOAD_OUTLINE 0x00000008

// DC_BINADJUST's answers.
#define DCBA_FACEUPNONE 0x0000
// The low byte gives the position and 0x0100 marks face down, so 0x0102 is face down at the left.
#define DCBA_FACEUPCENTER 0x0001
#define DCBA_FACEUPLEFT 0x0002
#define DCBA_FACEUPRIGHT 0x0003
#define DCBA_FACEDOWNNONE 0x0100
#define DCBA_FACEDOWNCENTER 0x0101
#define DCBA_FACEDOWNLEFT 0x0102
#define DCBA_FACEDOWNRIGHT 0x0103

// DC_PRINTRATEUNIT's answers.
#define PRINTRATEUNIT_PPM 1
// DC_PRINTRATE's number means nothing without this unit; a 30 may be pages, lines or inches per
// minute, or characters per second. DC_PRINTRATEPPM avoids the question by using pages per minute.
#define PRINTRATEUNIT_CPS 2
#define PRINTRATEUNIT_LPM 3
#define PRINTRATEUNIT_IPM 4

#ifndef RC_INVOKED
// The caller fills this in for StartDocW. cbSize is the record's size in bytes, a null lpszOutput
// sends the job to the DC's own device, and a null lpszDatatype leaves the spool format to the
// default.
typedef struct _DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
typedef DOCINFOW DOCINFO, *LPDOCINFO;

// Called by GDI while a document prints: FALSE stops the job.
typedef BOOL(CALLBACK *ABORTPROC)(HDC hdc, int iError);

#ifndef WINSPOOLAPI
#define WINSPOOLAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Printer device contexts and information contexts: the driver is "winspool" (or the printer
// driver's name), the device the printer's name.
WINGDIAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort,
                               const DEVMODEW *pdm);
WINGDIAPI HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort,
                               const DEVMODEW *pdm);
// Applies new settings to an existing printer DC, which lets paper or orientation change between
// pages. It belongs between EndPage and the next StartPage, and DC state such as selected objects
// and mapping should be set again afterwards.
WINGDIAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW *lpdm);
// For DCs made by CreateDCW, CreateICW or CreateCompatibleDC. Select the original objects back
// first, since an object still selected in a DC cannot be deleted properly.
WINGDIAPI BOOL WINAPI DeleteDC(HDC hdc);
WINGDIAPI DWORD WINAPI GetObjectType(HGDIOBJ h);

// Documents and pages.
WINGDIAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW *lpdi);
// Ends a job that StartDocW began, after the last EndPage. A job that is to be dropped goes to
// AbortDoc instead, not to both.
WINGDIAPI int WINAPI EndDoc(HDC hdc);
// StartPage and EndPage bracket the drawing of one page, inside StartDocW and EndDoc. A result of
// 0 or less is a failure, after which the remaining pages should not be sent.
WINGDIAPI int WINAPI StartPage(HDC hdc);
WINGDIAPI int WINAPI EndPage(HDC hdc);
WINGDIAPI int WINAPI AbortDoc(HDC hdc);
// Install the procedure before StartDocW so that it is in force for the whole job. GDI calls it
// during printing, and its FALSE cancels the job.
WINGDIAPI int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc);

// Escapes and capabilities.
WINGDIAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);
// cjInput and cjOutput are byte counts, though the buffers are typed as character pointers. To
// learn whether an escape exists, send QUERYESCSUPPORT with the escape's number as the input; 0
// means it is not supported.
WINGDIAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput,
                               LPSTR lpOutData);
WINGDIAPI int WINAPI GetDeviceCaps(HDC hdc, int index);
// What a printer's driver can do, asked of its printer interface DLL: the printer by name (the
// port is not used); -1 on failure.
WINSPOOLAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability,
                                           LPWSTR pOutput, const DEVMODEW *pDevMode);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

// GDI's drawing half: objects, device contexts on memory and DIB sections, coordinate spaces,
// regions and clipping, paths, shapes, blits and device-independent bitmaps.

// Failure results.
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR \
  ((ULONG)0xFFFFFFFF)  // a ULONG, as the platform's 32-bit long: equal to an int of -1
// Pointer-wide, unlike GDI_ERROR, which is 32 bits. Where pointers have 64 bits the two differ, so
// a returned handle has to be compared with this one.
#define HGDI_ERROR ((HANDLE)-1)

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// A brush that paints nothing: selecting it makes Rectangle or Ellipse draw an outline alone.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// DC_BRUSH and DC_PEN are stock objects whose colour comes from SetDCBrushColor and SetDCPenColor.
// Despite the prefix they are not DeviceCapabilitiesW questions, where 18 and 19 are DC_COPIES and
// DC_BINADJUST.
#define DC_BRUSH 18
#define DC_PEN 19
#define STOCK_LAST 19

// Brush styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define BS_MONOPATTERN 9

// Colour tables of device-independent bitmaps: RGB quads, or indices into the DC's palette.
#define DIB_RGB_COLORS 0
// With this usage the colour table holds 16-bit palette indices instead of four-byte RGBQUADs, so
// 256 entries take 512 bytes, not 1024. The usage passed to a call has to match how the table was
// built.
#define DIB_PAL_COLORS 1

// Pen styles, end caps, joins and types.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen style packs four choices into one DWORD, and each mask extracts one. PS_GEOMETRIC |
// PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER is 0x00012201; PS_STYLE_MASK gives back 1. Solid, round
// and cosmetic are all 0, so compare the masked value instead of testing a bit.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Region kinds (the results of the region and clipping calls) and combine modes.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// Expands to ERROR, itself a macro for 0 with a very common name: code that includes this header
// cannot use ERROR as an enumerator or variable. NULLREGION is 1, so an empty region is a success
// and differs from failure.
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RGN_MIN RGN_AND
#define RGN_MAX RGN_COPY

// SetLayout's and GetLayout's layouts: right-to-left mirrors x within the DC's surface.
#define LAYOUT_RTL 0x00000001
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008
#define NOMIRRORBITMAP 0x80000000

// Mapping modes.
#define MM_TEXT 1
// MM_TEXT counts device pixels with y growing downwards. The metric, English and twips modes use
// fixed physical units with y growing upwards, so positions down the page are negative there. The
// last two take their scale from the window and viewport extents.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8
#define MM_MIN MM_TEXT
#define MM_MAX MM_ANISOTROPIC

// Graphics modes and world-transform changes.
#define GM_COMPATIBLE 1
// SetWorldTransform and ModifyWorldTransform need this mode. Before returning to GM_COMPATIBLE,
// the world transform has to be the identity again.
#define GM_ADVANCED 2
#define GM_LAST 2
#define MWT_IDENTITY 1
// Matrices multiply row vectors, so the left factor acts first. MWT_LEFTMULTIPLY applies the new
// transform before the current one, and MWT_RIGHTMULTIPLY applies it after.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Background modes and polygon fill modes.
#define TRANSPARENT 1
// Background and fill modes use the same numbers 1 and 2 for unrelated choices. Both start at 1
// because the setters return the previous mode and keep 0 for failure.
#define OPAQUE 2
#define BKMODE_LAST 2
#define ALTERNATE 1
#define WINDING 2
#define POLYFILL_LAST 2

// Arc directions.
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Compressions of device-independent bitmaps.
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
// The pixels follow three DWORD masks placed where the colour table would be. For 5-6-5 pixels
// these are 0xF800, 0x07E0 and 0x001F.
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L

// CreateDIBitmap's initialisation flag.
#define CBM_INIT 0x04L

#ifndef RC_INVOKED
// A world transform: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
typedef struct tagXFORM {
  // The diagonal members scale and the other two rotate or shear; eDx and eDy shift. With eM11 =
  // 2, eM22 = 2, eDx = 10 and the rest 0, the point (3, 4) goes to (16, 8).
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // The meaning depends on lbStyle: an HS_ value for a hatched brush, a bitmap handle for a
  // pattern, and a handle or pointer to a packed DIB for the DIB styles. It has pointer width for
  // that reason, which is also why metafiles use LOGBRUSH32 instead.
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // A POINT of which x alone is the width; y is ignored.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagEXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  // The first of elpNumEntries dash and gap lengths, which are present for PS_USERSTYLE. The
  // record's real length therefore varies, and GetObjectW should be asked for the size before a
  // buffer is allocated.
  DWORD elpStyleEntry[1];
} EXTLOGPEN, *PEXTLOGPEN, *LPEXTLOGPEN;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance between scan lines in bytes, including padding, so row n starts at n *
  // bmWidthBytes. For a DIB section it is a multiple of 4: three pixels of 24 bits need 9 bytes
  // and take 12.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // Points to the pixels for a DIB section, and is null when GetObjectW describes an ordinary
  // bitmap.
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
  // Blue comes first here, while a COLORREF has red in its lowest byte. Pure red is 0x00FF0000
  // when these bytes are read as a DWORD but 0x000000FF as a COLORREF, so copying one over the
  // other swaps red and blue.
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

// The header of a device-independent bitmap: 40 bytes; a negative height is a top-down bitmap.
typedef struct tagBITMAPINFOHEADER {
  // The record's own size, and also how readers tell header kinds apart: 12 marks a
  // BITMAPCOREHEADER and 40 this one. The colour table starts biSize bytes on.
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, where the size follows from the rows: ((biWidth * biBitCount + 31) / 32)
  // * 4 bytes times the absolute height. For 10 by 5 at 24 bits: (240 + 31) / 32 = 8, times 4 is
  // 32, times 5 is 160. Compressed bitmaps need the actual number.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // 0 means the full table at 8 bits or fewer, that is 1 << biBitCount entries, not an empty one.
  // Code that computes where packed pixels start must allow for this.
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
} RGBTRIPLE, *PRGBTRIPLE, *LPRGBTRIPLE;

// The older 12-byte header: always bottom-up and uncompressed, 1, 4, 8 or 24 bits, a colour
// table of every colour the depth gives in three-byte entries.
typedef struct tagBITMAPCOREHEADER {
  DWORD bcSize;
  // Width and height are unsigned 16-bit numbers, so this header cannot describe a top-down bitmap
  // through a negative height.
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
} BITMAPCOREHEADER, *PBITMAPCOREHEADER, *LPBITMAPCOREHEADER;

typedef struct tagBITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  // Three-byte entries begin at offset 12. Use that offset and not sizeof, which may include
  // padding: an 8-bit bitmap has 256 entries, so its pixels follow at 12 + 768 = 780 in a packed
  // DIB.
  RGBTRIPLE bmciColors[1];
} BITMAPCOREINFO, *PBITMAPCOREINFO, *LPBITMAPCOREINFO;

// The header, then the colour table (or BI_BITFIELDS's three masks).
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of varying length; sizeof(BITMAPINFO) covers one entry. A full 8-bit table
  // needs 40 + 256 * 4 = 1064 bytes, and a caller who passes a plain BITMAPINFO to GetDIBits for
  // such a bitmap has its memory overrun.
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

// What GetObjectW returns for a bitmap from CreateDIBSection when given room for the whole record.
// A smaller buffer the size of BITMAP receives the first member alone, and comparing the returned
// byte count tells a DIB section from other bitmaps.
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

#ifdef __cplusplus
// biSize carries this number inside bitmap files and packed DIBs, so the layout has to stay at
// exactly 40 bytes. XFORM is pinned next because the bitmap and transform records of a metafile
// embed it.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(XFORM) == 24, "XFORM is 24 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Device contexts on bitmaps, and their saved states.
WINGDIAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
WINGDIAPI int WINAPI SaveDC(HDC hdc);
// A positive nSavedDC is the number SaveDC returned, and a negative one counts back from the top:
// -1 is the latest state. Restoring an older state discards the ones saved after it.
WINGDIAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);

// Objects.
WINGDIAPI HGDIOBJ WINAPI GetStockObject(int i);
// Returns the object that was selected before, which the caller keeps and selects back before
// deleting its own. For a region the result is a region kind instead, with HGDI_ERROR on failure.
// A bitmap can be selected into one memory DC at a time.
WINGDIAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINGDIAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
// Frees an object the caller created, once it is no longer selected into a DC. A handle is dead
// afterwards, so a second use is an error even if the number looks valid.
WINGDIAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);
// With a null buffer it returns the size needed, which matters for objects of varying length such
// as an EXTLOGPEN with dashes.
WINGDIAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);
WINGDIAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINGDIAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
WINGDIAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);
WINGDIAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID *lpPackedDIB, UINT iUsage);
WINGDIAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush);
WINGDIAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINGDIAPI HPEN WINAPI CreatePenIndirect(const LOGPEN *plpen);
// The brush supplies colour and pattern. cStyle and pstyle give dash lengths for PS_USERSTYLE and
// are 0 and null for other styles. A cosmetic pen has a width of 1; wider lines need PS_GEOMETRIC.
WINGDIAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH *plbrush,
                                   DWORD cStyle, const DWORD *pstyle);
// Sets the device point at which brush patterns start, so adjacent fills line up. Call it after
// SetStretchBltMode with HALFTONE, which can disturb the alignment.
WINGDIAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);
WINGDIAPI COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF color);

// Bitmaps.
WINGDIAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                      const VOID *lpBits);
WINGDIAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Hands back a pointer to the pixels through ppvBits, so the program and GDI work on the same
// memory. With a null hSection the system allocates that memory and DeleteObject frees it, after
// which the pointer must not be used.
WINGDIAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage,
                                          VOID **ppvBits, HANDLE hSection, DWORD offset);
WINGDIAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit,
                                        const VOID *pjBits, const BITMAPINFO *pbmi, UINT iUsage);
// Takes a run of cLines scan lines beginning at start, so a large bitmap can be passed in strips.
// The bitmap must not be selected into a DC at the time.
WINGDIAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits,
                               const BITMAPINFO *lpbmi, UINT ColorUse);
// Usually called twice: with null bits to have the header filled in, then with a buffer of the
// size that header implies. The caller's header chooses the output format, and room for its colour
// table is needed after it.
WINGDIAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                               LPBITMAPINFO lpbmi, UINT usage);
// Gives CLR_INVALID for a point outside the clipping region. That value has its top byte set, so
// it cannot be mistaken for a colour made with RGB.
WINGDIAPI COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
WINGDIAPI COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

// Colours and modes.
WINGDIAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI GetBkColor(HDC hdc);
WINGDIAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINGDIAPI COLORREF WINAPI GetTextColor(HDC hdc);
WINGDIAPI int WINAPI SetBkMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetBkMode(HDC hdc);
WINGDIAPI int WINAPI SetROP2(HDC hdc, int rop2);
WINGDIAPI int WINAPI GetROP2(HDC hdc);
WINGDIAPI int WINAPI SetPolyFillMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetPolyFillMode(HDC hdc);
WINGDIAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
WINGDIAPI int WINAPI GetStretchBltMode(HDC hdc);
WINGDIAPI BOOL WINAPI SetColorAdjustment(HDC hdc, const COLORADJUSTMENT *lpca);
WINGDIAPI BOOL WINAPI GetColorAdjustment(HDC hdc, LPCOLORADJUSTMENT lpca);
WINGDIAPI int WINAPI SetArcDirection(HDC hdc, int dir);
WINGDIAPI int WINAPI GetArcDirection(HDC hdc);
WINGDIAPI BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, PFLOAT old);
WINGDIAPI BOOL WINAPI GetMiterLimit(HDC hdc, PFLOAT plimit);

// Coordinate spaces: logical -> (world transform) -> page -> (mapping) -> device.
WINGDIAPI int WINAPI SetMapMode(HDC hdc, int iMode);
WINGDIAPI int WINAPI GetMapMode(HDC hdc);
// The DC's layout (LAYOUT_RTL ...), GDI_ERROR for a handle that is no DC.
WINGDIAPI DWORD WINAPI SetLayout(HDC hdc, DWORD l);
WINGDIAPI DWORD WINAPI GetLayout(HDC hdc);
WINGDIAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
// Extents give a ratio, not a size: x' = (x - window origin) * viewport extent / window extent +
// viewport origin. With a window extent of 1000, a viewport extent of 500 and both origins 0, x =
// 200 lands on 100. They can be changed in MM_ISOTROPIC and MM_ANISOTROPIC only.
WINGDIAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize);
WINGDIAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
// In MM_ISOTROPIC set the window extent before this one, since the viewport is adjusted to keep
// both axes on one scale. A negative y extent turns the y axis upwards.
WINGDIAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize);
WINGDIAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI ScaleViewportExtEx(HDC hdc, int xn, int dx, int yn, int yd, LPSIZE lpsz);
WINGDIAPI BOOL WINAPI ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE lpsz);
WINGDIAPI int WINAPI SetGraphicsMode(HDC hdc, int iMode);
WINGDIAPI int WINAPI GetGraphicsMode(HDC hdc);
WINGDIAPI BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM *lpxf);
WINGDIAPI BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpxf);
WINGDIAPI BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM *lpxf, DWORD mode);
// The result applies lpxf1 first and lpxf2 second, and the order matters: scaling by 2 then moving
// by 10 takes 3 to 16, while moving first gives 26.
WINGDIAPI BOOL WINAPI CombineTransform(LPXFORM lpxfOut, const XFORM *lpxf1, const XFORM *lpxf2);
// Converts c points in place, so the originals have to be copied if they are still needed. DPtoLP
// is the inverse, apart from rounding.
WINGDIAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);
WINGDIAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);

// Regions (device coordinates) and clipping.
WINGDIAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
WINGDIAPI HRGN WINAPI CreateRectRgnIndirect(const RECT *lprect);
WINGDIAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
// hrgnDst must already be a valid region, for instance an empty one from CreateRectRgn(0, 0, 0,
// 0), and its contents are replaced. RGN_COPY uses hrgnSrc1 alone.
WINGDIAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
WINGDIAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
WINGDIAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
WINGDIAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
WINGDIAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
WINGDIAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
WINGDIAPI BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
WINGDIAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);
WINGDIAPI BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn);
// Works from a copy, so the caller still owns hrgn and can delete it right after. A null region
// removes clipping. The region is in device units, whatever the mapping mode, unlike
// IntersectClipRect, which takes logical ones.
WINGDIAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
WINGDIAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
WINGDIAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y);
WINGDIAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
// Fills an existing region and returns 1 when there is a clipping region, 0 when there is none and
// -1 on error. These are not the region kinds that GetClipBox returns.
WINGDIAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);

// Lines, shapes and paths.
WINGDIAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
WINGDIAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINGDIAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lppt);
WINGDIAPI BOOL WINAPI Polyline(HDC hdc, const POINT *apt, int cpt);
// Starts at the current position and leaves it at the last point, whereas Polyline neither uses
// nor moves it. The other calls whose names end in To follow the same pattern.
WINGDIAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT *apt, DWORD cpt);
WINGDIAPI BOOL WINAPI Polygon(HDC hdc, const POINT *apt, int cpt);
// apt holds the points of all polygons one after another and asz the number for each: counts of 3
// and 4 need 7 points. They are filled as one shape, so overlaps follow the polygon fill mode.
WINGDIAPI BOOL WINAPI PolyPolygon(HDC hdc, const POINT *apt, const INT *asz, int csz);
WINGDIAPI BOOL WINAPI PolyPolyline(HDC hdc, const POINT *apt, const DWORD *asz, DWORD csz);
// Takes one start point and then three per curve, so cpt is 3n + 1: two curves need 7 points.
// PolyBezierTo starts at the current position and takes 3n.
WINGDIAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT *apt, DWORD cpt);
WINGDIAPI BOOL WINAPI PolyBezierTo(HDC hdc, const POINT *apt, DWORD cpt);
WINGDIAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINGDIAPI BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                int height);
WINGDIAPI BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
WINGDIAPI BOOL WINAPI ArcTo(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                            int xr2, int yr2);
WINGDIAPI BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4,
                            int y4);
WINGDIAPI BOOL WINAPI Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1,
                          int xr2, int yr2);
WINGDIAPI BOOL WINAPI AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT StartAngle, FLOAT SweepAngle);
// Drawing calls up to EndPath are collected instead of drawn. StrokePath, FillPath,
// StrokeAndFillPath, SelectClipPath and PathToRegion need the finished path and use it up, so one
// path cannot be filled and then stroked by separate calls; StrokeAndFillPath does both.
WINGDIAPI BOOL WINAPI BeginPath(HDC hdc);
WINGDIAPI BOOL WINAPI EndPath(HDC hdc);
WINGDIAPI BOOL WINAPI AbortPath(HDC hdc);
WINGDIAPI BOOL WINAPI CloseFigure(HDC hdc);
WINGDIAPI BOOL WINAPI StrokePath(HDC hdc);
WINGDIAPI BOOL WINAPI FillPath(HDC hdc);
WINGDIAPI BOOL WINAPI StrokeAndFillPath(HDC hdc);
WINGDIAPI BOOL WINAPI SelectClipPath(HDC hdc, int mode);
WINGDIAPI HRGN WINAPI PathToRegion(HDC hdc);
// Called with cpt 0 it returns the number of points, so that apt and aj can be allocated with one
// entry per point. The types in aj are the PT_ values, with PT_CLOSEFIGURE possibly added. -1
// reports an error.
WINGDIAPI int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt);

// Blits and device-independent bitmaps.
WINGDIAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
// Copies without scaling, the size being that of the destination. When the operation uses no
// source, PatBlt does the same job without a second DC.
WINGDIAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                             DWORD rop);
WINGDIAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest,
                                 HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
// rop is a quaternary code from MAKEROP4. MAKEROP4(SRCCOPY, PATCOPY) shifts 0x00F00021 left by 8,
// keeps 0xF0000000 and ORs in 0x00CC0020, giving 0xF0CC0020: source where the mask is 1, pattern
// where it is 0. hbmMask has to be monochrome.
WINGDIAPI BOOL WINAPI MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc,
                              int xSrc, int ySrc, HBITMAP hbmMask, int xMask, int yMask, DWORD rop);
WINGDIAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight,
                                   int xSrc, int ySrc, int SrcWidth, int SrcHeight,
                                   const VOID *lpBits, const BITMAPINFO *lpbmi, UINT iUsage,
                                   DWORD rop);
// Draws at one DIB pixel per device pixel, without the scaling that StretchDIBits does. StartScan
// and cLines describe which rows lpvBits holds, so an image can be sent in bands from a small
// buffer.
WINGDIAPI int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc,
                                       int ySrc, UINT StartScan, UINT cLines, const VOID *lpvBits,
                                       const BITMAPINFO *lpbmi, UINT ColorUse);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

// GDI's text: logical fonts and their constants, the font mapper's metrics and enumeration,
// glyph outlines, and text output.

#define LF_FULLFACESIZE 64

// Font weights.
#define FW_DONTCARE 0
// Weights run from 100 to 900 in steps of 100, with 0 for no preference. The aliases below give a
// second name for the same number, so they cannot both be cases of a switch.
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define FW_ULTRALIGHT FW_EXTRALIGHT
#define FW_REGULAR FW_NORMAL
#define FW_DEMIBOLD FW_SEMIBOLD
#define FW_ULTRABOLD FW_EXTRABOLD
#define FW_BLACK FW_HEAVY

// Character sets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

// Output precisions.
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define OUT_SCREEN_OUTLINE_PRECIS 9
#define OUT_PS_ONLY_PRECIS 10

// Clipping precisions.
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_MASK 0xf
// The low four bits, CLIP_MASK, hold a precision value and the bits above are flags:
// CLIP_TT_ALWAYS is 2 << 4 = 32. Mask before comparing a precision.
#define CLIP_LH_ANGLES (1 << 4)
#define CLIP_TT_ALWAYS (2 << 4)
#define CLIP_DFA_DISABLE (4 << 4)
#define CLIP_EMBEDDED (8 << 4)

// Qualities.
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define CLEARTYPE_NATURAL_QUALITY 6

// Pitches (low bits of lfPitchAndFamily) and families (high bits).
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define MONO_FONT 8
#define FF_DONTCARE (0 << 4)
// A family is a number in the high four bits, not a set of flags, and is ORed with a pitch:
// FIXED_PITCH | FF_MODERN is 1 + 48 = 49. Compare families after masking with 0xF0.
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

// tmPitchAndFamily's bits (TMPF_FIXED_PITCH set means the font is NOT fixed pitch).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// ntmFlags.
#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040
#define NTM_NONNEGATIVE_AC 0x00010000
#define NTM_PS_OPENTYPE 0x00020000
#define NTM_TT_OPENTYPE 0x00040000
#define NTM_MULTIPLEMASTER 0x00080000
#define NTM_TYPE1 0x00100000
#define NTM_DSIG 0x00200000

// Font types of the enumeration callback.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Horizontal and vertical alignment are small fields, not single bits: TA_CENTER (6) contains
// TA_RIGHT (2), and TA_BASELINE (24) contains TA_BOTTOM (8). Testing align & TA_RIGHT is also true
// for centred text, so compare (align & TA_CENTER) with TA_RIGHT.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)

// ExtTextOutW's options.
#define ETO_OPAQUE 0x0002
// With ETO_OPAQUE and no characters, ExtTextOutW is a way to fill its rectangle with the
// background colour.
#define ETO_CLIPPED 0x0004
// The string then holds glyph numbers of the selected font, as GetGlyphIndicesW returns them, and
// means nothing under another font.
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_NUMERICSLOCAL 0x0400
#define ETO_NUMERICSLATIN 0x0800
#define ETO_IGNORELANGUAGE 0x1000
// lpDx then holds pairs, a horizontal and a vertical advance per character, so the array needs
// twice as many entries.
#define ETO_PDY 0x2000

// GetGlyphOutlineW's formats.
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_BEZIER 3
// The number of grey levels is one above the name's square: the 2, 4 and 8 formats give 5, 17 and
// 65 levels in one byte per pixel, so a GRAY8 pixel runs from 0 to 64 and needs scaling to reach
// 255.
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
#define GGO_GLYPH_INDEX 0x0080
#define GGO_UNHINTED 0x0100

// Outline records.
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3

#ifndef RC_INVOKED
// The metrics of a realised font, in logical units: 60 bytes.
typedef struct tagTEXTMETRICW {
  // The sum of tmAscent and tmDescent. Taking tmInternalLeading away gives the em height, the
  // value a negative lfHeight asks for. tmExternalLeading is extra space between lines that the
  // height does not include.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  // Extra width that GDI adds to a string when it synthesises a bold or italic face; it is not
  // part of single character widths.
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *NPTEXTMETRICW, *LPTEXTMETRICW;
typedef TEXTMETRICW TEXTMETRIC, *PTEXTMETRIC, *LPTEXTMETRIC;

// TEXTMETRICW and what enumeration adds: 76 bytes.
typedef struct tagNEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  // Up to here the members and offsets repeat TEXTMETRICW. That lets the enumeration callback
  // receive a TEXTMETRICW pointer and cast it when the font type says the larger record is there.
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW, *PNEWTEXTMETRICW, *NPNEWTEXTMETRICW, *LPNEWTEXTMETRICW;
typedef NEWTEXTMETRICW NEWTEXTMETRIC, *PNEWTEXTMETRIC, *LPNEWTEXTMETRIC;

// The Unicode ranges and code pages a face covers: 24 bytes.
typedef struct tagFONTSIGNATURE {
  // Bit arrays of 128 and 64 bits. Bit n is in element n / 32 at position n % 32, so bit 70 of
  // fsUsb is bit 6 of fsUsb[2].
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE, *PFONTSIGNATURE, *LPFONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;
typedef NEWTEXTMETRICEXW NEWTEXTMETRICEX;

typedef struct tagENUMLOGFONTW {
  // First in the record, so a LOGFONTW pointer from the enumeration can be cast to this type to
  // reach the names after it.
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
} ENUMLOGFONTW, *LPENUMLOGFONTW;
typedef ENUMLOGFONTW ENUMLOGFONT, *LPENUMLOGFONT;

typedef struct tagENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW, *LPENUMLOGFONTEXW;
typedef ENUMLOGFONTEXW ENUMLOGFONTEX, *LPENUMLOGFONTEX;

// The metrics of a realised outline font. The four name fields hold the byte offset of a
// NUL-terminated wide string from the record's start, as the platform defines them.
typedef struct _OUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  // Puts the PANOSE at byte 65, after the 4-byte size and the 60-byte metrics. Removing it would
  // shift the ten classification bytes.
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  // Typed as a pointer but holds an offset. To read it, add its value to the record's address as a
  // byte pointer and treat the result as wide characters; following it directly reads an unrelated
  // address.
  PSTR otmpFamilyName;
  PSTR otmpFaceName;
  PSTR otmpStyleName;
  PSTR otmpFullName;
} OUTLINETEXTMETRICW, *POUTLINETEXTMETRICW, *NPOUTLINETEXTMETRICW, *LPOUTLINETEXTMETRICW;
typedef OUTLINETEXTMETRICW OUTLINETEXTMETRIC, *POUTLINETEXTMETRIC, *LPOUTLINETEXTMETRIC;

// A glyph's box and advance in device units.
typedef struct _GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  // The advance to the next character's origin, which is not the width of the box: gmptGlyphOrigin
  // and gmBlackBoxX place the ink, and the ink may reach past the advance.
  short gmCellIncX;
  short gmCellIncY;
} GLYPHMETRICS, *LPGLYPHMETRICS;

// A 16.16 fixed-point number.
typedef struct _FIXED {
  // A value is value + fract / 65536, and the fraction counts upwards for negative numbers too.
  // 1.5 is value 1 with fract 0x8000; -0.25 is value -1 with fract 0xC000, that is -1 + 0.75.
  WORD fract;
  short value;
} FIXED;

// The transform passed to GetGlyphOutlineW. For no change, eM11 and eM22 have value 1 and the
// other members are 0; a zeroed matrix is not the identity and collapses the glyph.
typedef struct _MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
} MAT2, *LPMAT2;

typedef struct tagPOINTFX {
  FIXED x;
  FIXED y;
} POINTFX, *LPPOINTFX;

// One contour of a GGO_NATIVE outline: this header (cb counts the header and its curves), then
// TTPOLYCURVE records up to cb.
typedef struct tagTTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
} TTPOLYGONHEADER, *LPTTPOLYGONHEADER;

typedef struct tagTTPOLYCURVE {
  WORD wType;
  // The number of points in apfx, which sets where the next record starts: 4 + cpfx * 8 bytes on.
  // A curve of 3 points takes 28 bytes, so a contour with that curve alone has cb = 16 + 28 = 44.
  // Stepping by sizeof goes wrong unless cpfx is 1.
  WORD cpfx;
  POINTFX apfx[1];
} TTPOLYCURVE, *LPTTPOLYCURVE;

typedef struct _ABC {
  // The space before the ink, abcB the ink's width and abcC the space after it; the advance is
  // their sum. A and C may be negative where a glyph overhangs: -1 + 9 - 2 gives 6.
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *PABC, *NPABC, *LPABC;

#ifdef __cplusplus
// The members end at byte 57 and the LONG alignment rounds this to 60. NEWTEXTMETRICW has the same
// 57 bytes and padding before its four 32-bit members, giving 76.
static_assert(sizeof(TEXTMETRICW) == 60, "TEXTMETRICW is 60 bytes");
static_assert(sizeof(NEWTEXTMETRICW) == 76, "NEWTEXTMETRICW is 76 bytes");
static_assert(sizeof(NEWTEXTMETRICEXW) == 100, "NEWTEXTMETRICEXW is 100 bytes");
static_assert(sizeof(ENUMLOGFONTEXW) == 348, "ENUMLOGFONTEXW is 348 bytes");
static_assert(sizeof(GLYPHMETRICS) == 20, "GLYPHMETRICS is 20 bytes");
static_assert(sizeof(TTPOLYGONHEADER) == 16, "TTPOLYGONHEADER is 16 bytes");
#endif

// Called once per face (and charset) by the enumeration calls: the face's ENUMLOGFONTEXW and
// NEWTEXTMETRICEXW (ENUMLOGFONTW and NEWTEXTMETRICW for EnumFontFamiliesW), its *_FONTTYPE bits
// and the caller's value; zero stops the enumeration.
typedef int(CALLBACK *FONTENUMPROCW)(const LOGFONTW *lpelfe, const TEXTMETRICW *lpntme,
                                     DWORD FontType, LPARAM lParam);
typedef FONTENUMPROCW FONTENUMPROC;

#ifdef __cplusplus
extern "C" {
#endif

// Logical fonts.
WINGDIAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation,
                                   int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                                   DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                                   DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
// Describes the font that is wanted; the mapper picks a real one when the font is selected into a
// DC. Use GetTextFaceW or GetTextMetricsW after SelectObject to see what was chosen.
WINGDIAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf);

// Text state of a DC.
WINGDIAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINGDIAPI UINT WINAPI GetTextAlign(HDC hdc);
// Spreads extra over count break characters in later text output. Measure the line with the
// setting cleared first, and reset it with 0, 0 before the next line, or the rounding left over
// carries on.
WINGDIAPI BOOL WINAPI SetTextJustification(HDC hdc, int extra, int count);
WINGDIAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra);
WINGDIAPI int WINAPI GetTextCharacterExtra(HDC hdc);

// Text output.
WINGDIAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect,
                                  LPCWSTR lpString, UINT c, const INT *lpDx);
WINGDIAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);

// The selected font's metrics and the mapper's faces.
WINGDIAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm);
// The result is the full size, names included, so it is larger than sizeof. Ask with a null
// buffer, allocate that many bytes, then call again. 0 is a failure, for instance when the
// selected font is not an outline font.
WINGDIAPI UINT WINAPI GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm);
WINGDIAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
WINGDIAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName);
WINGDIAPI BOOL WINAPI GetCharWidthW(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
WINGDIAPI BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer);
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
// With GGI_MARK_NONEXISTING_GLYPHS a character the font lacks yields 0xFFFF; without it the font's
// default glyph comes back and the gap goes unnoticed.
WINGDIAPI DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl);
WINGDIAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC);
WINGDIAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc,
                                       LPARAM lParam);
WINGDIAPI int WINAPI EnumFontsW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);
// Fonts added to the process: a TrueType file or a font resource file naming one.
WINGDIAPI int WINAPI AddFontResourceW(LPCWSTR lpFileName);
WINGDIAPI int WINAPI AddFontResourceA(LPCSTR lpFileName);
WINGDIAPI BOOL WINAPI RemoveFontResourceW(LPCWSTR lpFileName);
WINGDIAPI BOOL WINAPI RemoveFontResourceA(LPCSTR lpFileName);
WINGDIAPI BOOL WINAPI CreateScalableFontResourceW(DWORD fdwHidden, LPCWSTR lpszFont,
                                                  LPCWSTR lpszFile, LPCWSTR lpszPath);
WINGDIAPI BOOL WINAPI CreateScalableFontResourceA(DWORD fdwHidden, LPCSTR lpszFont, LPCSTR lpszFile,
                                                  LPCSTR lpszPath);
// Of lpLogfont, the character set and face name select what is listed: DEFAULT_CHARSET covers the
// available sets, and an empty name goes through the faces. The same face may be reported once for
// each set it supports.
WINGDIAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc,
                                         LPARAM lParam, DWORD dwFlags);
// Called with a null buffer it returns the bytes needed, and GDI_ERROR on failure. 0 is no error,
// since a blank such as the space has no bitmap or outline.
WINGDIAPI DWORD WINAPI GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm,
                                        DWORD cjBuffer, LPVOID pvBuffer, const MAT2 *lpmat2);

// The selected font's language features (GetFontLanguageInfo) and the placement of a string's
// glyphs (GetCharacterPlacementW): GCP_* flags, and FLI_MASK for the ones GetCharacterPlacementW
// takes.
#define GCP_DBCS 0x0001
#define GCP_REORDER 0x0002
#define GCP_USEKERNING 0x0008
#define GCP_GLYPHSHAPE 0x0010
#define GCP_LIGATE 0x0020
#define GCP_DIACRITIC 0x0100
#define GCP_KASHIDA 0x0400
#define GCP_ERROR 0x8000
// Covers the five features 0x0001, 0x0002, 0x0008, 0x0010 and 0x0020 plus bit 0x1000.
// GCP_DIACRITIC and GCP_KASHIDA lie outside it, so masking with FLI_MASK drops them.
#define FLI_MASK 0x103B
#define FLI_GLYPHS 0x00040000L
typedef struct tagGCP_RESULTSW {
  // Set to the record's size before the call. A null array pointer means that result is not
  // wanted.
  DWORD lStructSize;
  LPWSTR lpOutString;
  UINT *lpOrder;
  int *lpDx;
  int *lpCaretPos;
  LPSTR lpClass;
  LPWSTR lpGlyphs;
  // On input the number of entries the arrays have room for, on output the number used. Ligatures
  // can make it smaller than the character count, so reload it before each call.
  UINT nGlyphs;
  int nMaxFit;
} GCP_RESULTSW, *LPGCP_RESULTSW;
WINGDIAPI DWORD WINAPI GetFontLanguageInfo(HDC hdc);
WINGDIAPI DWORD WINAPI GetCharacterPlacementW(HDC hdc, LPCWSTR lpString, int nCount, int nMexExtent,
                                              LPGCP_RESULTSW lpResults, DWORD dwFlags);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

// Regions as data: a header and its rectangles (GetRegionData, ExtCreateRegion).
#define RDH_RECTANGLES 1

#ifndef RC_INVOKED
typedef struct _RGNDATAHEADER {
  // The header's size, 32 bytes: four DWORDs and a RECT. The rectangles follow it, so a region of
  // 3 rectangles takes 32 + 3 * 16 = 80 bytes, with nCount 3.
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER, *PRGNDATAHEADER;

typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  // Marks where the rectangles begin; cast it to RECT to read nCount of them. GetRegionData
  // returns the size to allocate when it is given no buffer.
  char Buffer[1];
} RGNDATA, *PRGNDATA, *NPRGNDATA, *LPRGNDATA;

typedef struct tagPALETTEENTRY {
  // Red first, the order of a COLORREF and the reverse of RGBQUAD, so palette entries cannot be
  // copied straight into a bitmap's colour table.
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // The first of palNumEntries entries. Allocate 4 + 4 * palNumEntries bytes: 16 colours take 68.
  PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *NPLOGPALETTE, *LPLOGPALETTE;

// Logical palettes. The display is true-colour: realizing maps no entries.
#ifdef __cplusplus
extern "C" {
#endif
WINGDIAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal);
// Returns the palette selected before, to be put back before the caller's own is deleted. Palettes
// have this call of their own; SelectObject does not accept them.
WINGDIAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
WINGDIAPI UINT WINAPI RealizePalette(HDC hdc);
WINGDIAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                        LPPALETTEENTRY pPalEntries);
#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

// Enhanced metafiles: record types.
#define EMR_HEADER 1
#define EMR_POLYBEZIER 2
#define EMR_POLYGON 3
#define EMR_POLYLINE 4
#define EMR_POLYBEZIERTO 5
#define EMR_POLYLINETO 6
#define EMR_POLYPOLYLINE 7
#define EMR_POLYPOLYGON 8
#define EMR_SETWINDOWEXTEX 9
#define EMR_SETWINDOWORGEX 10
#define EMR_SETVIEWPORTEXTEX 11
#define EMR_SETVIEWPORTORGEX 12
#define EMR_SETBRUSHORGEX 13
#define EMR_EOF 14
#define EMR_SETPIXELV 15
#define EMR_SETMAPPERFLAGS 16
#define EMR_SETMAPMODE 17
#define EMR_SETBKMODE 18
#define EMR_SETPOLYFILLMODE 19
#define EMR_SETROP2 20
#define EMR_SETSTRETCHBLTMODE 21
#define EMR_SETTEXTALIGN 22
#define EMR_SETCOLORADJUSTMENT 23
#define EMR_SETTEXTCOLOR 24
#define EMR_SETBKCOLOR 25
#define EMR_OFFSETCLIPRGN 26
#define EMR_MOVETOEX 27
#define EMR_SETMETARGN 28
#define EMR_EXCLUDECLIPRECT 29
#define EMR_INTERSECTCLIPRECT 30
#define EMR_SCALEVIEWPORTEXTEX 31
#define EMR_SCALEWINDOWEXTEX 32
#define EMR_SAVEDC 33
#define EMR_RESTOREDC 34
#define EMR_SETWORLDTRANSFORM 35
#define EMR_MODIFYWORLDTRANSFORM 36
#define EMR_SELECTOBJECT 37
#define EMR_CREATEPEN 38
#define EMR_CREATEBRUSHINDIRECT 39
#define EMR_DELETEOBJECT 40
#define EMR_ANGLEARC 41
#define EMR_ELLIPSE 42
#define EMR_RECTANGLE 43
#define EMR_ROUNDRECT 44
#define EMR_ARC 45
#define EMR_CHORD 46
#define EMR_PIE 47
#define EMR_SELECTPALETTE 48
#define EMR_CREATEPALETTE 49
#define EMR_SETPALETTEENTRIES 50
#define EMR_RESIZEPALETTE 51
#define EMR_REALIZEPALETTE 52
#define EMR_EXTFLOODFILL 53
#define EMR_LINETO 54
#define EMR_ARCTO 55
#define EMR_POLYDRAW 56
#define EMR_SETARCDIRECTION 57
#define EMR_SETMITERLIMIT 58
#define EMR_BEGINPATH 59
#define EMR_ENDPATH 60
#define EMR_CLOSEFIGURE 61
#define EMR_FILLPATH 62
#define EMR_STROKEANDFILLPATH 63
#define EMR_STROKEPATH 64
#define EMR_FLATTENPATH 65
#define EMR_WIDENPATH 66
#define EMR_SELECTCLIPPATH 67
#define EMR_ABORTPATH 68
#define EMR_GDICOMMENT 70
#define EMR_FILLRGN 71
#define EMR_FRAMERGN 72
#define EMR_INVERTRGN 73
#define EMR_PAINTRGN 74
#define EMR_EXTSELECTCLIPRGN 75
#define EMR_BITBLT 76
#define EMR_STRETCHBLT 77
#define EMR_MASKBLT 78
#define EMR_PLGBLT 79
#define EMR_SETDIBITSTODEVICE 80
#define EMR_STRETCHDIBITS 81
#define EMR_EXTCREATEFONTINDIRECTW 82
#define EMR_EXTTEXTOUTA 83
#define EMR_EXTTEXTOUTW 84
#define EMR_POLYBEZIER16 85
#define EMR_POLYGON16 86
#define EMR_POLYLINE16 87
#define EMR_POLYBEZIERTO16 88
#define EMR_POLYLINETO16 89
#define EMR_POLYPOLYLINE16 90
#define EMR_POLYPOLYGON16 91
#define EMR_POLYDRAW16 92
#define EMR_CREATEMONOBRUSH 93
#define EMR_CREATEDIBPATTERNBRUSHPT 94
#define EMR_EXTCREATEPEN 95
#define EMR_POLYTEXTOUTA 96
#define EMR_POLYTEXTOUTW 97
#define EMR_SETICMMODE 98
#define EMR_CREATECOLORSPACE 99
#define EMR_SETCOLORSPACE 100
#define EMR_DELETECOLORSPACE 101
#define EMR_GLSRECORD 102
#define EMR_GLSBOUNDEDRECORD 103
#define EMR_PIXELFORMAT 104
#define EMR_DRAWESCAPE 105
#define EMR_EXTESCAPE 106
#define EMR_SMALLTEXTOUT 108
#define EMR_FORCEUFIMAPPING 109
#define EMR_NAMEDESCAPE 110
#define EMR_COLORCORRECTPALETTE 111
#define EMR_SETICMPROFILEA 112
#define EMR_SETICMPROFILEW 113
#define EMR_ALPHABLEND 114
#define EMR_SETLAYOUT 115
#define EMR_TRANSPARENTBLT 116
#define EMR_GRADIENTFILL 118
#define EMR_SETLINKEDUFIS 119
#define EMR_SETTEXTJUSTIFICATION 120
#define EMR_COLORMATCHTOTARGETW 121
#define EMR_CREATECOLORSPACEW 122
// The bounds of the type range, not a promise that each number has a name: 69, 107 and 117 are
// undefined here. A reader should step over an unfamiliar type by its nSize instead of stopping.
#define EMR_MIN 1
#define EMR_MAX 122

// The header's signature (" EMF") and version.
#define ENHMETA_SIGNATURE 0x464D4520
// A flag in the top bit of an object index. 0x80000005 is stock object 5, NULL_BRUSH; without the
// bit, 5 would be slot 5 of the handle table. Stock objects need no creating record.
#define ENHMETA_STOCK_OBJECT 0x80000000

// GDI comments: the public comment identifier ("GDIC") and its kinds.
#define GDICOMMENT_IDENTIFIER 0x43494447
// These kinds follow the identifier in the comment's data. A comment that does not start with
// 0x43494447, the bytes 'G' 'D' 'I' 'C' in file order, is private to the program that wrote it.
#define GDICOMMENT_WINDOWS_METAFILE 0x80000001
#define GDICOMMENT_BEGINGROUP 0x00000002
#define GDICOMMENT_ENDGROUP 0x00000003
#define GDICOMMENT_MULTIFORMATS 0x40000004
#define GDICOMMENT_UNICODE_STRING 0x00000040
#define GDICOMMENT_UNICODE_END 0x00000080

#ifndef RC_INVOKED
// Every record starts with its type and its size in bytes (a multiple of 4).
typedef struct tagEMR {
  DWORD iType;
  // Counts the whole record, these 8 bytes included, so the next one starts nSize bytes on. A
  // reader should reject a size below 8, which would leave it in place or inside the same record,
  // and one that runs past the end.
  DWORD nSize;
} EMR, *PEMR;

typedef struct tagENHMETARECORD {
  DWORD iType;
  DWORD nSize;
  // The first parameter word. There are (nSize - 8) / 4 of them, which may be none.
  DWORD dParm[1];
} ENHMETARECORD, *PENHMETARECORD, *LPENHMETARECORD;

// The first record: bounds in device pixels (inclusive), frame in 0.01 mm (inclusive), the
// whole file's size and record count, the handle table's size, the description (offset from
// the record's start), the reference device's size in pixels, millimetres and micrometres.
typedef struct tagENHMETAHEADER {
  DWORD iType;
  // Tells which revision was written: 88 bytes end before cbPixelFormat, 100 before
  // szlMicrometers, and 108 is the full record. A description may follow and is counted too, so
  // check nSize and offDescription before reading the later members.
  DWORD nSize;
  RECTL rclBounds;
  RECTL rclFrame;
  DWORD dSignature;
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  // Counts index 0, which stands for the metafile, so a file that uses 3 objects at a time has 4.
  // Playback needs a table of this many entries.
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
} ENHMETAHEADER, *PENHMETAHEADER, *LPENHMETAHEADER;

// The objects a metafile's records create, by their index; 0 is the metafile itself.
typedef struct tagHANDLETABLE {
  // Really nHandles entries. A creating record stores its object at the index it names, later
  // records select or delete by that index, and a slot can be used again after deletion.
  HGDIOBJ objectHandle[1];
} HANDLETABLE, *PHANDLETABLE, *LPHANDLETABLE;

// A metafile's brushes and pens with 32-bit fields whatever the platform's word size.
typedef struct tagLOGBRUSH32 {
  UINT lbStyle;
  COLORREF lbColor;
  // 32 bits, where LOGBRUSH has a pointer-sized member. This keeps the record at 12 bytes on
  // 64-bit systems too, where LOGBRUSH takes 16; the two cannot be copied over each other.
  ULONG lbHatch;
} LOGBRUSH32, *PLOGBRUSH32, *LPLOGBRUSH32;

typedef struct tagEXTLOGPEN32 {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG elpHatch;
  DWORD elpNumEntries;
  // The first of elpNumEntries dash lengths. Inside EMREXTCREATEPEN they extend the record, so the
  // real size comes from nSize.
  DWORD elpStyleEntry[1];
} EXTLOGPEN32, *PEXTLOGPEN32, *LPEXTLOGPEN32;

#define ELF_VENDOR_SIZE 4

typedef struct tagEXTLOGFONTW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  DWORD elfVersion;
  DWORD elfStyleSize;
  DWORD elfMatch;
  DWORD elfReserved;
  BYTE elfVendorId[ELF_VENDOR_SIZE];
  DWORD elfCulture;
  // Ten bytes that end at 318, which alignment rounds up to the asserted 320. The part up to
  // elfStyle is the same as in ENUMLOGFONTW.
  PANOSE elfPanose;
} EXTLOGFONTW, *PEXTLOGFONTW, *NPEXTLOGFONTW, *LPEXTLOGFONTW;

// Records of one point set: POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO.
typedef struct tagEMRPOLYLINE {
  EMR emr;
  RECTL rclBounds;
  // The number of points in aptl, which starts at byte 28. Before using them, check that 28 + cptl
  // * 8 does not exceed nSize.
  DWORD cptl;
  POINTL aptl[1];
} EMRPOLYLINE, *PEMRPOLYLINE, EMRPOLYBEZIER, *PEMRPOLYBEZIER, EMRPOLYGON, *PEMRPOLYGON,
    EMRPOLYBEZIERTO, *PEMRPOLYBEZIERTO, EMRPOLYLINETO, *PEMRPOLYLINETO;

// The compact form with 16-bit points of 4 bytes instead of 8, used when the coordinates fit in
// -32768 to 32767. The points have to be widened before a call that takes POINTs.
typedef struct tagEMRPOLYLINE16 {
  EMR emr;
  RECTL rclBounds;
  DWORD cpts;
  POINTS apts[1];
} EMRPOLYLINE16, *PEMRPOLYLINE16, EMRPOLYBEZIER16, *PEMRPOLYBEZIER16, EMRPOLYGON16, *PEMRPOLYGON16,
    EMRPOLYBEZIERTO16, *PEMRPOLYBEZIERTO16, EMRPOLYLINETO16, *PEMRPOLYLINETO16;

// POLYPOLYLINE and POLYPOLYGON: nPolys counts, then cptl points.
typedef struct tagEMRPOLYPOLYLINE {
  EMR emr;
  RECTL rclBounds;
  DWORD nPolys;
  DWORD cptl;
  DWORD aPolyCounts[1];
  // Valid as a member for one polygon only, because aPolyCounts grows in front of it. The points
  // begin at 32 + 4 * nPolys: with 2 polygons that is byte 40, while this member sits at 36.
  // Compute the address from aPolyCounts + nPolys.
  POINTL aptl[1];
} EMRPOLYPOLYLINE, *PEMRPOLYPOLYLINE, EMRPOLYPOLYGON, *PEMRPOLYPOLYGON;

typedef struct tagEMRPOLYPOLYLINE16 {
  EMR emr;
  RECTL rclBounds;
  DWORD nPolys;
  DWORD cpts;
  DWORD aPolyCounts[1];
  // As in the 32-bit form, the points really start at 32 + 4 * nPolys and not at this member, but
  // each takes 4 bytes.
  POINTS apts[1];
} EMRPOLYPOLYLINE16, *PEMRPOLYPOLYLINE16, EMRPOLYPOLYGON16, *PEMRPOLYPOLYGON16;

// POLYDRAW: cptl points, then their cptl PT_* types.
typedef struct tagEMRPOLYDRAW {
  EMR emr;
  RECTL rclBounds;
  DWORD cptl;
  POINTL aptl[1];
  // The types follow the last point, not the first, so they start at 28 + 8 * cptl. With 5 points
  // that is byte 68; the 5 types end at 73 and the record is padded to 76.
  BYTE abTypes[1];
} EMRPOLYDRAW, *PEMRPOLYDRAW;

typedef struct tagEMRPOLYDRAW16 {
  EMR emr;
  RECTL rclBounds;
  DWORD cpts;
  POINTS apts[1];
  // Here the types start at 28 + 4 * cpts: 48 for 5 points, ending at 53 and padded to 56.
  BYTE abTypes[1];
} EMRPOLYDRAW16, *PEMRPOLYDRAW16;

typedef struct tagEMRSETWINDOWEXTEX {
  EMR emr;
  SIZEL szlExtent;
} EMRSETWINDOWEXTEX, *PEMRSETWINDOWEXTEX, EMRSETVIEWPORTEXTEX, *PEMRSETVIEWPORTEXTEX;

typedef struct tagEMRSETWINDOWORGEX {
  EMR emr;
  POINTL ptlOrigin;
} EMRSETWINDOWORGEX, *PEMRSETWINDOWORGEX, EMRSETVIEWPORTORGEX, *PEMRSETVIEWPORTORGEX,
    EMRSETBRUSHORGEX, *PEMRSETBRUSHORGEX;

// The last record: the metafile's palette entries (none here) and this record's size again.
typedef struct tagEMREOF {
  EMR emr;
  DWORD nPalEntries;
  DWORD offPalEntries;
  // Repeats nSize as the final DWORD, which lets a reader find the start of this record from the
  // end of the file. Palette entries, if present, come before it, so with entries the value is not
  // at this member's offset.
  DWORD nSizeLast;
} EMREOF, *PEMREOF;

typedef struct tagEMRSETPIXELV {
  EMR emr;
  POINTL ptlPixel;
  COLORREF crColor;
} EMRSETPIXELV, *PEMRSETPIXELV;

typedef struct tagEMRSETMAPPERFLAGS {
  EMR emr;
  DWORD dwFlags;
} EMRSETMAPPERFLAGS, *PEMRSETMAPPERFLAGS;

// Records of one mode value.
typedef struct tagEMRSELECTCLIPPATH {
  EMR emr;
  DWORD iMode;
} EMRSELECTCLIPPATH, *PEMRSELECTCLIPPATH, EMRSETBKMODE, *PEMRSETBKMODE, EMRSETMAPMODE,
    *PEMRSETMAPMODE, EMRSETLAYOUT, *PEMRSETLAYOUT, EMRSETPOLYFILLMODE, *PEMRSETPOLYFILLMODE,
    EMRSETROP2, *PEMRSETROP2, EMRSETSTRETCHBLTMODE, *PEMRSETSTRETCHBLTMODE, EMRSETICMMODE,
    *PEMRSETICMMODE, EMRSETTEXTALIGN, *PEMRSETTEXTALIGN;

typedef struct tagEMRSETCOLORADJUSTMENT {
  EMR emr;
  COLORADJUSTMENT ColorAdjustment;
} EMRSETCOLORADJUSTMENT, *PEMRSETCOLORADJUSTMENT;

typedef struct tagEMRSETTEXTCOLOR {
  EMR emr;
  COLORREF crColor;
} EMRSETBKCOLOR, *PEMRSETBKCOLOR, EMRSETTEXTCOLOR, *PEMRSETTEXTCOLOR;

typedef struct tagEMROFFSETCLIPRGN {
  EMR emr;
  POINTL ptlOffset;
} EMROFFSETCLIPRGN, *PEMROFFSETCLIPRGN;

typedef struct tagEMRMOVETOEX {
  EMR emr;
  POINTL ptl;
} EMRMOVETOEX, *PEMRMOVETOEX, EMRLINETO, *PEMRLINETO;

// Records with nothing but their type and size.
typedef struct tagEMRABORTPATH {
  EMR emr;
} EMRABORTPATH, *PEMRABORTPATH, EMRBEGINPATH, *PEMRBEGINPATH, EMRENDPATH, *PEMRENDPATH,
    EMRCLOSEFIGURE, *PEMRCLOSEFIGURE, EMRFLATTENPATH, *PEMRFLATTENPATH, EMRWIDENPATH,
    *PEMRWIDENPATH, EMRSETMETARGN, *PEMRSETMETARGN, EMRSAVEDC, *PEMRSAVEDC, EMRREALIZEPALETTE,
    *PEMRREALIZEPALETTE;

typedef struct tagEMREXCLUDECLIPRECT {
  EMR emr;
  RECTL rclClip;
} EMREXCLUDECLIPRECT, *PEMREXCLUDECLIPRECT, EMRINTERSECTCLIPRECT, *PEMRINTERSECTCLIPRECT;

typedef struct tagEMRSCALEVIEWPORTEXTEX {
  EMR emr;
  LONG xNum;
  LONG xDenom;
  LONG yNum;
  LONG yDenom;
} EMRSCALEVIEWPORTEXTEX, *PEMRSCALEVIEWPORTEXTEX, EMRSCALEWINDOWEXTEX, *PEMRSCALEWINDOWEXTEX;

typedef struct tagEMRRESTOREDC {
  EMR emr;
  // Negative, counting back from the latest saved state: -1 undoes the most recent EMR_SAVEDC.
  // Absolute numbers would not work, since the DC used for playback may have saved states of its
  // own.
  LONG iRelative;
} EMRRESTOREDC, *PEMRRESTOREDC;

typedef struct tagEMRSETWORLDTRANSFORM {
  EMR emr;
  XFORM xform;
} EMRSETWORLDTRANSFORM, *PEMRSETWORLDTRANSFORM;

typedef struct tagEMRMODIFYWORLDTRANSFORM {
  EMR emr;
  XFORM xform;
  // One of the MWT_ values. With MWT_IDENTITY the matrix is ignored.
  DWORD iMode;
} EMRMODIFYWORLDTRANSFORM, *PEMRMODIFYWORLDTRANSFORM;

// SELECTOBJECT and DELETEOBJECT: an index of the handle table, or ENHMETA_STOCK_OBJECT with a
// stock object's number.
typedef struct tagEMRSELECTOBJECT {
  EMR emr;
  DWORD ihObject;
} EMRSELECTOBJECT, *PEMRSELECTOBJECT, EMRDELETEOBJECT, *PEMRDELETEOBJECT;

typedef struct tagEMRCREATEPEN {
  EMR emr;
  // The handle table slot that receives the new pen. 0 is not usable, being the metafile's own
  // slot.
  DWORD ihPen;
  LOGPEN lopn;
} EMRCREATEPEN, *PEMRCREATEPEN;

typedef struct tagEMRCREATEBRUSHINDIRECT {
  EMR emr;
  DWORD ihBrush;
  LOGBRUSH32 lb;
} EMRCREATEBRUSHINDIRECT, *PEMRCREATEBRUSHINDIRECT;

typedef struct tagEMRANGLEARC {
  EMR emr;
  POINTL ptlCenter;
  DWORD nRadius;
  FLOAT eStartAngle;
  FLOAT eSweepAngle;
} EMRANGLEARC, *PEMRANGLEARC;

typedef struct tagEMRELLIPSE {
  EMR emr;
  RECTL rclBox;
} EMRELLIPSE, *PEMRELLIPSE, EMRRECTANGLE, *PEMRRECTANGLE;

typedef struct tagEMRROUNDRECT {
  EMR emr;
  RECTL rclBox;
  SIZEL szlCorner;
} EMRROUNDRECT, *PEMRROUNDRECT;

typedef struct tagEMRARC {
  EMR emr;
  RECTL rclBox;
  // Start and end are points that fix directions from the centre of the box. They need not lie on
  // the curve, which is cut where the line from the centre through each point crosses it.
  POINTL ptlStart;
  POINTL ptlEnd;
} EMRARC, *PEMRARC, EMRARCTO, *PEMRARCTO, EMRCHORD, *PEMRCHORD, EMRPIE, *PEMRPIE;

typedef struct tagEMRSELECTPALETTE {
  EMR emr;
  DWORD ihPal;
} EMRSELECTPALETTE, *PEMRSELECTPALETTE;

typedef struct tagEMRCREATEPALETTE {
  EMR emr;
  DWORD ihPal;
  // Ends in a one-entry array, so the record grows by 4 bytes for each palette entry after the
  // first.
  LOGPALETTE lgpl;
} EMRCREATEPALETTE, *PEMRCREATEPALETTE;

typedef struct tagEMRSETPALETTEENTRIES {
  EMR emr;
  DWORD ihPal;
  DWORD iStart;
  DWORD cEntries;
  PALETTEENTRY aPalEntries[1];
} EMRSETPALETTEENTRIES, *PEMRSETPALETTEENTRIES;

typedef struct tagEMRRESIZEPALETTE {
  EMR emr;
  DWORD ihPal;
  DWORD cEntries;
} EMRRESIZEPALETTE, *PEMRRESIZEPALETTE;

typedef struct tagEMREXTFLOODFILL {
  EMR emr;
  POINTL ptlStart;
  COLORREF crColor;
  DWORD iMode;
} EMREXTFLOODFILL, *PEMREXTFLOODFILL;

typedef struct tagEMRSETARCDIRECTION {
  EMR emr;
  DWORD iArcDirection;
} EMRSETARCDIRECTION, *PEMRSETARCDIRECTION;

typedef struct tagEMRSETMITERLIMIT {
  EMR emr;
  FLOAT eMiterLimit;
} EMRSETMITERLIMIT, *PEMRSETMITERLIMIT;

typedef struct tagEMRFILLPATH {
  EMR emr;
  RECTL rclBounds;
} EMRFILLPATH, *PEMRFILLPATH, EMRSTROKEANDFILLPATH, *PEMRSTROKEANDFILLPATH, EMRSTROKEPATH,
    *PEMRSTROKEPATH;

typedef struct tagEMRGDICOMMENT {
  EMR emr;
  // The number of meaningful bytes, which may be less than what nSize implies because of padding.
  // 5 bytes of data start at 12 and end at 17, and nSize is 20.
  DWORD cbData;
  BYTE Data[1];
} EMRGDICOMMENT, *PEMRGDICOMMENT;

typedef struct tagEMRFILLRGN {
  EMR emr;
  RECTL rclBounds;
  DWORD cbRgnData;
  DWORD ihBrush;
  // A RGNDATA of cbRgnData bytes, header included. Its offset differs between the region records:
  // 32 here, 40 in EMRFRAMERGN, 28 in EMRINVERTRGN and 16 in EMREXTSELECTCLIPRGN, so one cannot be
  // read through another's type.
  BYTE RgnData[1];
} EMRFILLRGN, *PEMRFILLRGN;

typedef struct tagEMRFRAMERGN {
  EMR emr;
  RECTL rclBounds;
  DWORD cbRgnData;
  DWORD ihBrush;
  SIZEL szlStroke;
  BYTE RgnData[1];
} EMRFRAMERGN, *PEMRFRAMERGN;

typedef struct tagEMRINVERTRGN {
  EMR emr;
  RECTL rclBounds;
  DWORD cbRgnData;
  BYTE RgnData[1];
} EMRINVERTRGN, *PEMRINVERTRGN, EMRPAINTRGN, *PEMRPAINTRGN;

typedef struct tagEMREXTSELECTCLIPRGN {
  EMR emr;
  // May be 0 together with RGN_COPY, which resets clipping to none. RgnData must not be read in
  // that case.
  DWORD cbRgnData;
  DWORD iMode;
  BYTE RgnData[1];
} EMREXTSELECTCLIPRGN, *PEMREXTSELECTCLIPRGN;

// Bitmap records: a source bitmap (a BITMAPINFO at offBmiSrc of cbBmiSrc bytes and its bits at
// offBitsSrc of cbBitsSrc bytes, both from the record's start; none when the ROP needs no
// source) drawn through its transform and background colour.
typedef struct tagEMRBITBLT {
  EMR emr;
  RECTL rclBounds;
  LONG xDest;
  LONG yDest;
  LONG cxDest;
  LONG cyDest;
  DWORD dwRop;
  LONG xSrc;
  LONG ySrc;
  // The world-to-device transform of the source DC when the call was recorded. It is needed
  // because xSrc and ySrc are logical coordinates of that DC, which no longer exists at playback.
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  // 0, with cbBmiSrc 0, when there is no source, as for PATCOPY. Check offset plus length against
  // nSize for the header and the bits separately, since they come from the file.
  DWORD offBmiSrc;
  DWORD cbBmiSrc;
  DWORD offBitsSrc;
  DWORD cbBitsSrc;
} EMRBITBLT, *PEMRBITBLT;

typedef struct tagEMRSTRETCHBLT {
  EMR emr;
  RECTL rclBounds;
  LONG xDest;
  LONG yDest;
  LONG cxDest;
  LONG cyDest;
  DWORD dwRop;
  LONG xSrc;
  LONG ySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  DWORD offBmiSrc;
  DWORD cbBmiSrc;
  DWORD offBitsSrc;
  DWORD cbBitsSrc;
  // Added after the members shared with EMRBITBLT, whose first 100 bytes match this record.
  // EMRBITBLT has no source size because it copies one to one.
  LONG cxSrc;
  LONG cySrc;
} EMRSTRETCHBLT, *PEMRSTRETCHBLT;

typedef struct tagEMRMASKBLT {
  EMR emr;
  RECTL rclBounds;
  LONG xDest;
  LONG yDest;
  LONG cxDest;
  LONG cyDest;
  DWORD dwRop;
  LONG xSrc;
  LONG ySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  DWORD offBmiSrc;
  DWORD cbBmiSrc;
  DWORD offBitsSrc;
  DWORD cbBitsSrc;
  // The mask is a second bitmap with an offset and length pair of its own, monochrome, and its
  // offsets also count from the record's start. With cbBmiMask 0 there is no mask.
  LONG xMask;
  LONG yMask;
  DWORD iUsageMask;
  DWORD offBmiMask;
  DWORD cbBmiMask;
  DWORD offBitsMask;
  DWORD cbBitsMask;
} EMRMASKBLT, *PEMRMASKBLT;

typedef struct tagEMRPLGBLT {
  EMR emr;
  RECTL rclBounds;
  // Three corners of a parallelogram: top left, top right and bottom left. The fourth follows as
  // the second plus the third minus the first: (0, 0), (10, 2) and (3, 8) give (13, 10).
  POINTL aptlDest[3];
  LONG xSrc;
  LONG ySrc;
  LONG cxSrc;
  LONG cySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  DWORD offBmiSrc;
  DWORD cbBmiSrc;
  DWORD offBitsSrc;
  DWORD cbBitsSrc;
  LONG xMask;
  LONG yMask;
  DWORD iUsageMask;
  DWORD offBmiMask;
  DWORD cbBmiMask;
  DWORD offBitsMask;
  DWORD cbBitsMask;
} EMRPLGBLT, *PEMRPLGBLT;

typedef struct tagEMRSETDIBITSTODEVICE {
  EMR emr;
  RECTL rclBounds;
  LONG xDest;
  LONG yDest;
  LONG xSrc;
  LONG ySrc;
  LONG cxSrc;
  LONG cySrc;
  DWORD offBmiSrc;
  DWORD cbBmiSrc;
  DWORD offBitsSrc;
  DWORD cbBitsSrc;
  DWORD iUsageSrc;
  // The first scan line contained in the stored bits, with cScans lines present. The record has no
  // destination size, as the picture is drawn without scaling.
  DWORD iStartScan;
  DWORD cScans;
} EMRSETDIBITSTODEVICE, *PEMRSETDIBITSTODEVICE;

typedef struct tagEMRSTRETCHDIBITS {
  EMR emr;
  RECTL rclBounds;
  LONG xDest;
  LONG yDest;
  LONG xSrc;
  LONG ySrc;
  LONG cxSrc;
  LONG cySrc;
  DWORD offBmiSrc;
  DWORD cbBmiSrc;
  DWORD offBitsSrc;
  DWORD cbBitsSrc;
  DWORD iUsageSrc;
  DWORD dwRop;
  // The destination size comes last here, not beside xDest and yDest as in EMRSTRETCHBLT, so the
  // two layouts are not interchangeable. A negative extent mirrors the picture.
  LONG cxDest;
  LONG cyDest;
} EMRSTRETCHDIBITS, *PEMRSTRETCHDIBITS;

// A font: producers write the whole EXTLOGFONTW or only its LOGFONTW.
typedef struct tagEMREXTCREATEFONTINDIRECTW {
  EMR emr;
  DWORD ihFont;
  // Starts at byte 12, so a record with the full font has 332 bytes and one with the LOGFONTW
  // alone 104. Compare nSize before reading elfFullName or anything after it.
  EXTLOGFONTW elfw;
} EMREXTCREATEFONTINDIRECTW, *PEMREXTCREATEFONTINDIRECTW;

// A text string of a text record: the string (offString) and its advances (offDx), both from
// the record's start, and the ETO_* options with their rectangle.
typedef struct tagEMRTEXT {
  POINTL ptlReference;
  // Counts characters, not bytes: the string takes nChars bytes in an EMREXTTEXTOUTA and twice
  // that in an EMREXTTEXTOUTW. The advances at offDx take 4 bytes for each character, or 8 with
  // ETO_PDY.
  DWORD nChars;
  DWORD offString;
  DWORD fOptions;
  RECTL rcl;
  DWORD offDx;
} EMRTEXT, *PEMRTEXT;

typedef struct tagEMREXTTEXTOUTA {
  EMR emr;
  RECTL rclBounds;
  DWORD iGraphicsMode;
  // exScale and eyScale matter in GM_COMPATIBLE mode, where they convert page units to 0.01 mm so
  // that text can be sized to the recorded picture. In GM_ADVANCED the transform does that work.
  FLOAT exScale;
  FLOAT eyScale;
  EMRTEXT emrtext;
} EMREXTTEXTOUTA, *PEMREXTTEXTOUTA, EMREXTTEXTOUTW, *PEMREXTTEXTOUTW;

typedef struct tagEMRPOLYTEXTOUTA {
  EMR emr;
  RECTL rclBounds;
  DWORD iGraphicsMode;
  FLOAT exScale;
  FLOAT eyScale;
  LONG cStrings;
  // cStrings entries stand here one after another, 40 bytes apart, and their string and advance
  // offsets count from the start of the whole record, not from the entry.
  EMRTEXT aemrtext[1];
} EMRPOLYTEXTOUTA, *PEMRPOLYTEXTOUTA, EMRPOLYTEXTOUTW, *PEMRPOLYTEXTOUTW;

// CREATEMONOBRUSH and CREATEDIBPATTERNBRUSHPT: the pattern as a DIB inside the record.
typedef struct tagEMRCREATEDIBPATTERNBRUSHPT {
  EMR emr;
  DWORD ihBrush;
  DWORD iUsage;
  // The header and the bits are located separately, so they need not be adjacent.
  // CreateDIBPatternBrushPt wants them packed together, which means a player may have to build a
  // joined copy first.
  DWORD offBmi;
  DWORD cbBmi;
  DWORD offBits;
  DWORD cbBits;
} EMRCREATEDIBPATTERNBRUSHPT, *PEMRCREATEDIBPATTERNBRUSHPT, EMRCREATEMONOBRUSH,
    *PEMRCREATEMONOBRUSH;

typedef struct tagEMREXTCREATEPEN {
  EMR emr;
  DWORD ihPen;
  // The four bitmap members describe a DIB when the pen's brush is a pattern and are 0 otherwise.
  // They stand before the pen because elp can grow with its dash entries.
  DWORD offBmi;
  DWORD cbBmi;
  DWORD offBits;
  DWORD cbBits;
  EXTLOGPEN32 elp;
} EMREXTCREATEPEN, *PEMREXTCREATEPEN;

// Called for each record by EnumEnhMetaFile; zero stops the enumeration.
typedef int(CALLBACK *ENHMFENUMPROC)(HDC hdc, HANDLETABLE *lpht, const ENHMETARECORD *lpmr,
                                     int nHandles, LPARAM data);

#ifdef __cplusplus
// These sizes are part of the file format, so a failed check means that files would be misread,
// not just that memory use changed. EMRTEXT, for example, is 8 + 4 + 4 + 4 + 16 + 4 = 40, and
// EMREXTTEXTOUTW puts 36 bytes before it to reach 76.
static_assert(sizeof(ENHMETAHEADER) == 108, "ENHMETAHEADER is 108 bytes");
static_assert(sizeof(EXTLOGFONTW) == 320, "EXTLOGFONTW is 320 bytes");
static_assert(sizeof(EMRTEXT) == 40, "EMRTEXT is 40 bytes");
static_assert(sizeof(EMREXTTEXTOUTW) == 76, "EMREXTTEXTOUTW is 76 bytes");
static_assert(sizeof(EMRBITBLT) == 100, "EMRBITBLT is 100 bytes");
static_assert(sizeof(EMRSTRETCHBLT) == 108, "EMRSTRETCHBLT is 108 bytes");
static_assert(sizeof(EMRMASKBLT) == 128, "EMRMASKBLT is 128 bytes");
static_assert(sizeof(EMRSTRETCHDIBITS) == 80, "EMRSTRETCHDIBITS is 80 bytes");
static_assert(sizeof(EMRSETDIBITSTODEVICE) == 76, "EMRSETDIBITSTODEVICE is 76 bytes");
static_assert(sizeof(EMREXTCREATEPEN) == 56, "EMREXTCREATEPEN is 56 bytes");
static_assert(sizeof(EMRCREATEBRUSHINDIRECT) == 24, "EMRCREATEBRUSHINDIRECT is 24 bytes");
static_assert(sizeof(EMRCREATEPEN) == 28, "EMRCREATEPEN is 28 bytes");
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Recording: a DC whose calls become records, with the reference DC's resolution (null: a
// screen's), written to a file (null: kept in memory) with its frame in 0.01 mm (null: the
// bounds of what was drawn) and a description ("application\0title\0\0", or null).
WINGDIAPI HDC WINAPI CreateEnhMetaFileW(HDC hdc, LPCWSTR lpFilename, const RECT *lprc,
                                        LPCWSTR lpDesc);
// Ends recording and uses up the DC, which must not be used or deleted afterwards. The returned
// metafile belongs to the caller, who releases it with DeleteEnhMetaFile.
WINGDIAPI HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc);
WINGDIAPI BOOL WINAPI GdiComment(HDC hdc, UINT nSize, const BYTE *lpData);

// Metafiles: opened from a file or from bytes, read back, copied and deleted.
WINGDIAPI HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpName);
// Makes a metafile from bytes in memory and is the counterpart of GetEnhMetaFileBits. A null
// result means the data was not accepted.
WINGDIAPI HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE *pb);
// With a null buffer it returns the size to allocate. The handle stays valid afterwards and still
// has to be deleted.
WINGDIAPI UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData);
WINGDIAPI UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize,
                                           LPENHMETAHEADER lpEnhMetaHeader);
WINGDIAPI UINT WINAPI GetEnhMetaFileDescriptionW(HENHMETAFILE hemf, UINT cchBuffer,
                                                 LPWSTR lpDescription);
WINGDIAPI HENHMETAFILE WINAPI CopyEnhMetaFileW(HENHMETAFILE hEnh, LPCWSTR lpFileName);
// Releases the handle and memory; a metafile stored on disk keeps its file.
WINGDIAPI BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf);

// Playback: the metafile's frame mapped onto a rectangle of the DC.
WINGDIAPI BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT *lprect);
// Passes the records to proc in order, with the handle table and proc's own param. The callback
// draws nothing unless it calls PlayEnhMetaFileRecord, which gives it the chance to skip or alter
// single records.
WINGDIAPI BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param,
                                      const RECT *lpRect);
// Must be given the table the enumeration supplied, with cht its number of entries. Records that
// create objects store them there and later ones look them up, so skipping a creating record makes
// the records that select its index fail.
WINGDIAPI BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD *pmr,
                                            UINT cht);

// Drawing calls metafiles need that the other sections do not declare.
WINGDIAPI BOOL WINAPI PolyDraw(HDC hdc, const POINT *apt, const BYTE *aj, int cpt);
// Replaces the curves in the current path by short lines, so that GetPath returns just moves and
// lines. WidenPath replaces the path by the outline its pen would stroke, and needs a geometric
// pen to be of use.
WINGDIAPI BOOL WINAPI FlattenPath(HDC hdc);
WINGDIAPI BOOL WINAPI WidenPath(HDC hdc);
// Intersects the clipping region with the meta region, makes the result the new meta region and
// clears the clipping region. Output is then limited by both, and clipping can be changed later
// without widening past this limit.
WINGDIAPI int WINAPI SetMetaRgn(HDC hdc);
WINGDIAPI int WINAPI GetMetaRgn(HDC hdc, HRGN hrgn);
WINGDIAPI DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
// The inverse of GetRegionData: nCount is the size of the data in bytes, not the number of
// rectangles. A null lpx leaves the rectangles unchanged.
WINGDIAPI HRGN WINAPI ExtCreateRegion(const XFORM *lpx, DWORD nCount, const RGNDATA *lpData);
WINGDIAPI HFONT WINAPI ExtCreateFontIndirectW(const EXTLOGFONTW *lpelfw);
WINGDIAPI BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT *lprect,
                                  LPCSTR lpString, UINT c, const INT *lpDx);

#ifdef __cplusplus
}
#endif
#endif  // RC_INVOKED

// Plain macros, so they rename each matching token that follows, whatever its scope: a class
// method called GetObject becomes GetObjectW in sources that include this header. Such a class
// works while its users all see the macro, and fails to link or compile when some do not.
#define GetObject GetObjectW
#define CreateFont CreateFontW
#define CreateFontIndirect CreateFontIndirectW
#define ExtTextOut ExtTextOutW
#define TextOut TextOutW
#define GetTextMetrics GetTextMetricsW
#define GetOutlineTextMetrics GetOutlineTextMetricsW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextFace GetTextFaceW
#define GetCharWidth GetCharWidthW
#define GetCharWidth32 GetCharWidth32W
#define GetGlyphIndices GetGlyphIndicesW
#define GetCharABCWidths GetCharABCWidthsW
#define EnumFontFamilies EnumFontFamiliesW
#define EnumFontFamiliesEx EnumFontFamiliesExW
#define EnumFonts EnumFontsW
#define AddFontResource AddFontResourceW
#define RemoveFontResource RemoveFontResourceW
#define CreateScalableFontResource CreateScalableFontResourceW
#define GetGlyphOutline GetGlyphOutlineW
#define GetCharacterPlacement GetCharacterPlacementW
#define GCP_RESULTS GCP_RESULTSW
#define CreateEnhMetaFile CreateEnhMetaFileW
#define GetEnhMetaFile GetEnhMetaFileW
#define GetEnhMetaFileDescription GetEnhMetaFileDescriptionW
#define CopyEnhMetaFile CopyEnhMetaFileW
#define ExtCreateFontIndirect ExtCreateFontIndirectW

// There is one character form behind these names whether or not UNICODE is defined, so callers
// must pass wide strings, as in CreateDC(L"winspool", ...). The narrow variants declared above,
// such as ExtTextOutA, have to be called by their full names.
#define CreateDC CreateDCW
#define CreateIC CreateICW
#define ResetDC ResetDCW
#define StartDoc StartDocW
#define DeviceCapabilities DeviceCapabilitiesW

#endif
