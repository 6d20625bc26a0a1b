// The journal: the file the job-finishing recorder writes instead of PCL when a job needs
// finishing, and that the player reads to impose and print the job a second time.
//
// A journal is a sequence of records, each a one-byte JournalRecordType followed by its body, with
// no length field: the body's length follows from the type and the body's own fields. Every field
// is little-endian and records are packed (no padding). Strings are UTF-16 code units without a
// terminator; their lengths stand elsewhere in the record.
//
// Order of a journal:
//   1. JR_DOCHEADER at journal offset 0 (DocumentHeader and its parts);
//   2. the pages in recording order, each its drawing and object records and a closing JR_ENDPAGE;
//   3. only when at least one page was recorded: the JournalOffsetTable (when a surface was
//      written), the page index (JR_DEVMODE and JR_PAGEINDEX records), JR_FINISHING with its tails,
//      and the JournalTrailer, the last 24 bytes of the file.
//
// Journal offsets count every byte the recorder wrote for the document from the type byte of
// record 1. A reader finds that byte at (file size - cbJournal of the trailer).
//
// Object references: a u32 naming another record by the journal offset of its type byte, 0 for
// none. A brush reference with bit 31 set is a solid colour (low 24 bits) instead. A record that
// can be referenced (palette, brush, pen, font, font file, clip) stores its own journal offset in
// its first u32, which a reader can use as a cache key. Palettes are reused within one page only,
// brushes, fonts and clips for the rest of the document, font files are written once per document
// and font, and pens never shared; a reference may point into an earlier page.
#ifndef VELMAR_SHARED_JOURNAL_FORMAT_H
#define VELMAR_SHARED_JOURNAL_FORMAT_H

#include <windows.h>

#include <cstddef>

// The record types. The recorder writes the types its comment marks "written"; the others are
// accepted by a reader only. A type not listed has no body.
enum JournalRecordType : BYTE {
  JR_SKIP = 0,       // u16 a, u16 b, then a + b bytes a reader skips
  JR_DOCHEADER = 1,  // written: DocumentHeader and its parts
  JR_DEVMODE = 2,    // written in the page index: DevmodeEntry
  JR_PAGEINDEX = 3,  // written in the page index: PageIndexEntry
  JR_FINISHING = 4,  // written: FinishingSettings and its tails
  JR_ENDPAGE = 5,    // written: no body
  JR_FONTOLD = 10,   // no body; accepted where a font is expected
  JR_FONT = 11,      // written: font record
  JR_SKIP4 = 12,     // 12 to 14 (to kJournalSkip4Last): 4 bytes, skipped
  JR_BRUSH = 15,     // written: brush record
  JR_PENOLD = 16,    // 12 bytes: own offset, u8 style, u8 flags, u16 width, u32 colour
  JR_PEN = 17,       // written: pen record
  JR_TEXT = 20,      // written: text record
  JR_BITBLT = 28,    // written: bit-block record
  JR_PALETTE = 29,   // written: palette record
  JR_PATH = 30,      // written: path record
  JR_FONTFILE = 31,  // written: font file record
  JR_NOP39 = 39,     // no body
  JR_ESCAPE = 40,    // written: EscapeRecordHead and its data
  JR_CLIP = 41,      // written: clip record
  JR_NOP42 = 42,     // no body
};

constexpr BYTE kJournalSkip4Last = 14;

// A brush reference with this bit set is a solid colour in its low 24 bits, not a record.
constexpr DWORD kJournalSolidBrushBit = 0x80000000;
constexpr DWORD kJournalColourMask = 0x00FFFFFF;

// The body sizes of the fixed-size drawing-record heads and bodies (after the type byte).
constexpr ULONG kJournalPenOldSize = 12;
constexpr ULONG kJournalFontHeadSize = 46;
constexpr ULONG kJournalPenHeadSize = 25;
constexpr ULONG kJournalTextHeadSize = 33;
constexpr ULONG kJournalBitBltHeadSize = 51;
constexpr ULONG kJournalPathHeadSize = 17;
constexpr ULONG kJournalHatchedBrushSize = 16;
constexpr ULONG kJournalPaletteHeadSize = 10;
constexpr ULONG kJournalClipHeadSize = 5;

// Every DEVMODE the recorder writes (in records 1 and 2) carries this marker: dmFields with the
// two bits of the display fields set, "QVX " in dmDisplayFlags and "DSPL" in dmDisplayFrequency.
// The recorder sets them in the copy it writes and restores the job's own values afterwards.
constexpr DWORD kReplayMarkerFields = 0x00600000;     // DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY
constexpr DWORD kReplayMarkerFlags = 0x20585651;      // "QVX " in memory order
constexpr DWORD kReplayMarkerFrequency = 0x4C505344;  // "DSPL" in memory order

#pragma pack(push, 1)

// The body of JR_DOCHEADER. Its parts follow in this order, each as many bytes as its size field
// says: the leading part (always empty), the device name, the port name, the output port, the
// document name (UTF-16 without terminator), the job's settings record as a DEVMODE with the
// replay marker, and the pre-document escape block.
struct DocumentHeader {
  WORD wVersion;               // kDocumentHeaderVersion
  BYTE bMajor;                 // kDocumentHeaderMajor
  BYTE bMinor;                 // kDocumentHeaderMinor
  WORD wFlags;                 // kDocumentBeganWithPassThrough, kDocumentHidePlayer
  WORD cbLeadingPart;          // always 0
  WORD cbDeviceName;           // the printer's name (escape 15228)
  WORD cbPortName;             // szPortName of the job's settings record
  WORD cbOutputPort;           // escape 15223; 0 when there is none
  WORD cbDocumentName;         // escape 15225
  WORD cbDevmode;              // dmSize + dmDriverExtra
  DWORD cbPreDocumentEscapes;  // the sizes of all pre-document escape entries
};
constexpr WORD kDocumentHeaderVersion = 10;
constexpr BYTE kDocumentHeaderMajor = 2;
constexpr BYTE kDocumentHeaderMinor = 3;
// The document began with pass-through printer data instead of a page; the player then starts and
// ends no pages of its own.
constexpr WORD kDocumentBeganWithPassThrough = 0x0001;
// The model's rule for a hidden player window held; without it the player shows its window
// minimised without activating it.
constexpr WORD kDocumentHidePlayer = 0x0002;

// The head of JR_ESCAPE's body, and of each entry of the pre-document escape block that is not
// raw: the escape number and the size of the data that follows.
struct EscapeRecordHead {
  WORD wEscape;
  DWORD cbData;
};

// The data of a DOWNLOADFACE (514) escape entry. When the font record travels inline
// (dwFontReference 0), the next entry of the pre-document block is raw and holds the whole font
// record: type byte JR_FONT and body, own offset 0, font file reference 0.
struct DownloadFaceEscapeData {
  DWORD dwFontReference;  // 0 when the font record follows inline
  DWORD dwOne;            // 1
  DWORD cbInlineFont;     // byte size of the inline font record; 0 when not inline
};
constexpr WORD kEscapeDownloadFace = 514;

// The head of JR_DEVMODE's body: this many DEVMODE bytes (public and private part, replay marker
// set) follow. The record stands in the page index ahead of the PageIndexEntry of the first page
// recorded under these settings and applies until the next JR_DEVMODE.
struct DevmodeEntryHead {
  WORD cbDevmode;
};

// The body of JR_PAGEINDEX: one recorded page.
struct PageIndexEntry {
  WORD wPageNumber;     // 1-based, in recording order
  DWORD cbPage;         // from the page's first record's type byte through its JR_ENDPAGE byte
  BYTE bPageFlags;      // kPageIndexFlags
  BYTE bReserved;       // 0
  BYTE abReserved[16];  // 0
  DWORD dwFirstRecord;  // journal offset of the page's first record
  SHORT sPaperSize;     // dmPaperSize code of the sheet the page needs
  SHORT sOrientation;   // dmOrientation code
};
constexpr BYTE kPageIndexFlags = 3;

// How the sheet and the cells are turned, filled from the model's rotation table.
struct RotationRule {
  WORD wKind;                // 1: the sheet's rotation is chosen by the next two words; 2; 3
  WORD wPortraitSheet;       // 1 or 2 (0 for kind 2): sheet rotation for portrait pages
  WORD wLandscapeSheet;      // 1 or 2 (0 for kind 2): sheet rotation for landscape pages
  BYTE bPortraitTurn180;     // turn the sheet by 180 degrees for portrait pages
  BYTE bLandscapeTurn180;    // turn the sheet by 180 degrees for landscape pages
  BYTE bAngleBySide;         // the cells' angle follows the side's orientation (1) or its first
                             // page's (0)
  WORD wCellTurnRule;        // 1: a cell turns when its page's orientation differs from the
                             // reference below; 2: when it differs from the cell area's
  WORD wPortraitReference;   // 1 or 2 (0 for kind 2): compared when the side's first page is
                             // portrait
  WORD wLandscapeReference;  // 1 or 2 (0 for kind 2): compared when it is landscape
  WORD wPortraitAngle;       // 90 or 270: a turned cell's angle for a portrait reference
  WORD wLandscapeAngle;      // 90 or 270: a turned cell's angle for a landscape reference
};
constexpr WORD kRotationRuleFromHost = 3;  // rebuilt at the end of the document with several
                                           // pages per sheet

// The body of JR_FINISHING before its tails: how the player imposes and prints the job.
struct FinishingSettings {
  WORD wReserved0;        // 0
  WORD fBooklet;          // 1 for booklet imposition (job-finishing mode 1 or 4)
  BYTE abBorder[16];      // the model's border row (valid with kFinishingBorder)
  BYTE abBorderExtra[8];  // left, top, right, bottom cell spacing as i16 (kFinishingCellSpacing)
  RotationRule rotation;  // the model's rotation row
  WORD wPageLayout;       // kPageLayout*
  WORD wReserved49;       // 0
  WORD wJFMode;           // job-finishing mode 1-9 (kJFMode*)
  WORD wColumns;          // cells across a sheet
  WORD wRows;             // cells down a sheet
  WORD wOutputOrder;      // kOutputOrder*
  WORD wCardMode;         // 1, or 2 for repeating each page in the cells
  BYTE bHeldPages;        // pages at the start that are not imposed
  WORD wBookletA;         // booklet gutter in 1/wSizeUnits inch, from the host
  WORD wBookletB;         // booklet creep per sheet in 1/wSizeUnits inch, from the host
  WORD wBookletC;         // booklet signature size in pages, from the host; 0 one signature
  WORD wScalePosition;    // low nibble 1 left, 2 right, 4 centre; high 0x10 top, 0x20 middle,
                          // 0x40 bottom; default 17
  WORD wScalePercent;     // modes 5 and 6; 100 otherwise
  WORD wSizeUnits;        // lengths in these settings are in 1/wSizeUnits inch
  WORD wPageChange;       // kPageChange* bits
  WORD wPosterOverlap;    // mode 6, else 0
  WORD wFlags;            // kFinishing* bits
};

// wPageLayout: the order of pages in the cells.
constexpr WORD kPageLayoutAcrossThenDown = 1;
constexpr WORD kPageLayoutDownThenAcross = 2;
constexpr WORD kPageLayoutUpThenAcross = 3;
constexpr WORD kPageLayoutCustom = 4;  // given by the two cell maps of the tail

// wJFMode.
constexpr WORD kJFModeNatural = 1;          // pages at natural size
constexpr WORD kJFModeFit = 2;              // pages fitted to the sheet
constexpr WORD kJFModeMultiple = 3;         // several pages per sheet
constexpr WORD kJFModeBooklet = 4;          // booklet fitted to the sheet
constexpr WORD kJFModeScaled = 5;           // scaled by wScalePercent
constexpr WORD kJFModePoster = 6;           // scaled, and above 100 percent cut into tiles
constexpr WORD kJFModeNaturalOnPaper = 7;   // natural size on the sheet paper of iMultiPaperInd
constexpr WORD kJFModeMultipleOnPaper = 8;  // as 3 on the sheet paper of iMultiPaperInd
constexpr WORD kJFModeFitPlaced = 9;        // as 2, placed by wScalePosition

// wOutputOrder.
constexpr WORD kOutputOrderAsPlanned = 1;
constexpr WORD kOutputOrderReverseSheets = 2;
constexpr WORD kOutputOrderReverseSides = 3;
constexpr WORD kOutputOrderAskAtPlay = 4;
// Never in a journal: the recorder asks the host at the end of the document instead.
constexpr WORD kOutputOrderAskAtEnd = 5;

constexpr WORD kCardModeRepeat = 2;
constexpr WORD kDefaultScalePosition = 17;

// wPageChange bits.
constexpr WORD kPageChangeSidePaperSize = 0x0002;
constexpr WORD kPageChangeSheetPaperSize = 0x0004;
constexpr WORD kPageChangeSheetPaperSource = 0x0020;
constexpr WORD kPageChangeNoAutoTurn = 0x0200;
constexpr WORD kPageChangeSideOrientation = 0x0400;
constexpr WORD kPageChangeBookletKeepsPages = 0x0800;

// wFlags bits.
constexpr WORD kFinishingCollate = 0x0001;
constexpr WORD kFinishingManualDuplex = 0x0002;
constexpr WORD kFinishingManualDuplexReverse = 0x0004;
constexpr WORD kFinishingMessageId = 0x0008;    // tail: u32 message string id
constexpr WORD kFinishingMessageText = 0x0010;  // tail: u32 byte count and UTF-16 text
constexpr WORD kFinishingRightToLeft = 0x0020;
constexpr WORD kFinishingMultiplePages = 0x0040;  // wColumns x wRows cells
constexpr WORD kFinishingBorder = 0x0080;         // abBorder holds a valid border
constexpr WORD kFinishingBorderScales = 0x0100;
constexpr WORD kFinishingFitted = 0x0200;       // modes 2-6, 8 and 9
constexpr WORD kFinishingCopyCount = 0x0400;    // tail: u32 copy count
constexpr WORD kFinishingCellSpacing = 0x0800;  // abBorderExtra is filled
constexpr WORD kFinishingSignatures = 0x1000;   // booklet filled to a multiple of wBookletC
constexpr WORD kFinishingRepeatCount = 0x2000;  // tail: u16 repeat count
constexpr WORD kFinishingDropBlankBack = 0x4000;

// The tails of JR_FINISHING, in this order after the 80 bytes:
//   1. kFinishingCopyCount: u32 copy count;
//   2. kFinishingMultiplePages with kPageLayoutCustom: two cell maps of wColumns x wRows u32;
//   3. kFinishingMessageId: u32 string id; else kFinishingMessageText: u32 byte count n and n
//      bytes of UTF-16 text;
//   4. kFinishingRepeatCount: u16 repeat count (2 or more);
//   5. the insert table: u16 entry count; above 0, a u16 entry size (16) and the InsertEntry
//      records (at most two: the front one, then the back one).

// An inserted cover.
struct InsertEntry {
  LONG iPosition;    // 1 front cover, -1 back cover
  LONG iSourcePage;  // 1 first page, -1 last page
  LONG fBlankBack;
  LONG fKeepInBody;
};
constexpr LONG kInsertFront = 1;
constexpr LONG kInsertBack = -1;
constexpr size_t kInsertEntryMax = 2;

// The last 24 bytes of a journal (untyped).
struct JournalTrailer {
  DWORD dwMagic;              // kJournalTrailerMagic
  DWORD cPages;               // the number of JR_PAGEINDEX records
  DWORD dwFinishingOffset;    // journal offset of JR_FINISHING
  DWORD dwPageIndexOffset;    // journal offset of the page index's first record
  DWORD dwOffsetTableOffset;  // journal offset of the JournalOffsetTable; 0 when there is none
  DWORD cbJournal;            // bytes from the journal's first byte through the trailer's end
};
constexpr DWORD kJournalTrailerMagic = 0x5344464A;  // "JFDS" in memory order

// The JournalOffsetTable (untyped, at the trailer's dwOffsetTableOffset): u32 n, then n u32 byte
// counts of the compressed data of each surface, in the order the surfaces were written. Written
// only when the document wrote a surface.

// --- Drawing records ---
//
// The bodies of the drawing and object records that stand in the pages, each after its type byte.
// "Own offset" is the record's own journal offset (its type byte's), which later records refer to.
// Rectangles are four i32, left, top, right and bottom, in device units of the recorded page,
// unless a field says x, y, width and height.

// A rectangle given as its origin and size (the bit-block record's target and source).
struct JournalRectSize {
  LONG x;
  LONG y;
  LONG width;
  LONG height;
};

// JR_PENOLD: a pen of an older recorder, accepted by a reader only.
struct OldPenRecord {
  DWORD dwOwnOffset;
  BYTE bStyle;
  BYTE bFlags;
  WORD wWidth;
  DWORD dwColour;
};

// JR_FONT: the head, then the family name (cchFamilyName UTF-16 units), cGlyphCodes u16 glyph
// codes, the FontRecordTransform when fTransform is 1, and the unique name (cchUniqueName units).
// An inline font record (DOWNLOADFACE before the document) has own offset and font file 0.
struct FontRecordHead {
  DWORD dwOwnOffset;
  DWORD dwFontFile;    // reference to the JR_FONTFILE record; 0 none
  LONG lEmHeight;      // in device units
  LONG lAverageWidth;  // when the font is scaled unequally in x and y, else 0
  LONG lBaselineX;     // first glyph to the glyph with the largest step of the text that
  LONG lBaselineY;     // introduced the font (0 for a DOWNLOADFACE font)
  LONG lXAxisX;        // the vector (average width, 0) through the font transform, or
  LONG lXAxisY;        // untransformed when the transform follows
  WORD wWeight;        // +300, at most 1000, when bold is simulated
  WORD wStyle;         // kFontStyle* bits
  BYTE bCharSet;
  BYTE bOutPrecision;   // kFontOutPrecision*
  BYTE bClipPrecision;  // kFontClipPrecisionEmbedded or 0
  BYTE bQuality;        // kFontQuality
  BYTE bPitchAndFamily;
  BYTE cchFamilyName;
  BYTE fDeviceFont;    // 1 for a device font
  BYTE fTransform;     // 1 when a FontRecordTransform follows the glyph codes
  BYTE cGlyphCodes;    // device fonts only; 0 when the host supplies none
  BYTE cchUniqueName;  // 0 when the font has none
};
// The font's transform matrix as four IEEE singles.
struct FontRecordTransform {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
};
// wStyle: the font's selection bits 0-6; italic also when it is simulated.
constexpr WORD kFontStyleItalic = 0x01;
constexpr WORD kFontStyleUnderscore = 0x02;
constexpr WORD kFontStyleNegative = 0x04;
constexpr WORD kFontStyleOutlined = 0x08;
constexpr WORD kFontStyleStrikeOut = 0x10;
constexpr WORD kFontStyleBold = 0x20;
constexpr WORD kFontStyleRegular = 0x40;
constexpr WORD kFontStyleMask = 0x7F;
constexpr WORD kFontSimulatedBoldWeight = 300;
constexpr WORD kFontMaxWeight = 1000;
constexpr BYTE kFontOutPrecisionTrueType = 4;
constexpr BYTE kFontOutPrecisionBitmap = 8;
constexpr BYTE kFontClipPrecisionEmbedded = 0x10;
constexpr BYTE kFontQuality = 2;

// JR_FONTFILE: the head, then cbFontFilePlusOne - 1 bytes of the TrueType font file.
struct FontFileRecordHead {
  DWORD dwOwnOffset;
  DWORD cbFontFilePlusOne;  // the font file's size + 1
  BYTE bTrueType;           // kFontFileTrueType
};
constexpr BYTE kFontFileTrueType = 1;

// JR_BRUSH: the head, then by kind nothing (null), the rest of a HatchedBrushRecord, or the rest
// of a PatternBrushHead and its surface. Colours are 24-bit values as the device surface's
// palette gives them (on a 1-bit device surface index 0 is 0x000000 and index 1 0xFFFFFF).
struct BrushRecordHead {
  DWORD dwOwnOffset;
  WORD wKind;  // kBrushKind*
};
constexpr WORD kBrushKindNull = 1;  // read only
constexpr WORD kBrushKindHatched = 2;
constexpr WORD kBrushKindPattern = 3;
struct HatchedBrushRecord {
  BrushRecordHead head;
  DWORD dwHatchColour;
  DWORD dwBackgroundColour;
  WORD wHatchStyle;  // the engine's hatch styles 0 to kBrushMaxHatchStyle
};
constexpr WORD kBrushMaxHatchStyle = 5;
// A pattern brush: the byte count of the surface (BitmapTileHeader and data) that follows; the
// surface's palette field names the pattern's palette record.
struct PatternBrushHead {
  BrushRecordHead head;
  DWORD cbSurface;
};

// JR_PEN: the head, cStyle i32 style entries, then a PenRecordTransform when fTransform is 1.
// Pens are never shared: each stroke writes its own.
struct PenRecordHead {
  DWORD dwOwnOffset;
  DWORD dwBrush;       // brush reference (solid colour form allowed)
  DWORD dwStyle;       // kPen* bits; 0 for a cosmetic pen
  LONG lWidth;         // a geometric pen's floating width converted to an integer
  DWORD dwMiterLimit;  // IEEE single bits
  BYTE fTransform;     // 1 when a PenRecordTransform follows the style entries
  DWORD cStyle;        // 0 when the line has no style array
};
constexpr DWORD kPenGeometric = 0x10000;
constexpr DWORD kPenJoinBevel = 0x1000;  // neither join bit: round
constexpr DWORD kPenJoinMiter = 0x2000;
constexpr DWORD kPenEndSquare = 0x100;  // neither end bit: round
constexpr DWORD kPenEndFlat = 0x200;
// The world-to-device transform as six IEEE singles, written when it is not the identity.
struct PenRecordTransform {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
};

// JR_TEXT: the head, then in this order the opaque rectangle (RECTL, kTextOpaqueRect); the
// cGlyphs u16 character codes as the application passed them (when a font is given and the count
// is above 0); cGlyphs i32 advances (kTextAdvances); a u32 character increment
// (kTextFixedIncrement); a u32 count m and m RECTL (kTextExtraRects).
// Advance i below the last is the distance along the baseline from glyph i to glyph i+1 (the
// rounded-up length when the glyphs differ in both x and y); the last is the signed distance from
// the last glyph to the background rectangle's far edge in the writing direction, at least 1 in
// magnitude, and 1 when the text is neither horizontal nor vertical.
struct TextRecordHead {
  DWORD dwFont;  // font reference
  LONG x;        // the first glyph
  LONG y;
  DWORD cGlyphs;
  DWORD dwClip;  // clip reference
  WORD wMix;
  DWORD dwTextColour;        // the solid foreground colour; 0 when it is not solid
  DWORD dwBackgroundColour;  // of the opaque rectangle
  BYTE bFlags;               // kText* bits
  WORD wAccelerator;         // the string object's accelerator bits 0-8
};
constexpr BYTE kTextAdvances = 0x01;  // always set
constexpr BYTE kTextFixedIncrement = 0x02;
constexpr BYTE kTextExtraRects = 0x04;
constexpr BYTE kTextOpaqueRect = 0x08;
constexpr WORD kTextAcceleratorMask = 0x01FF;
constexpr WORD kTextGlyphIndices = 0x0100;  // the codes are glyph indices

// JR_BITBLT: the head, then the COLORADJUSTMENT (kJournalColourAdjustmentSize bytes) with
// kBitBltColourAdjustment, the source surface with kBitBltSource and the mask surface with
// kBitBltMask.
struct BitBltRecordHead {
  WORD wRop4;
  BYTE bFlags;    // operation, kBitBlt* bits and the stretch mode
  DWORD dwClip;   // clip reference
  DWORD dwBrush;  // brush reference; 0 when the raster operation needs no pattern
  JournalRectSize target;
  // x and y are relative to the recorded (cropped) source surface: y 0, x the left edge modulo 8
  // at 1 bit per pixel, modulo 2 at 4 bits, else 0.
  JournalRectSize source;
  LONG xMask;  // mask origin; 0 without a mask
  LONG yMask;
};
constexpr BYTE kBitBltOperationMask = 0x03;
constexpr BYTE kBitBltCopy = 1;
constexpr BYTE kBitBltBlock = 2;
constexpr BYTE kBitBltStretch = 3;
constexpr BYTE kBitBltSource = 0x04;
constexpr BYTE kBitBltMask = 0x08;
constexpr BYTE kBitBltColourAdjustment = 0x10;
constexpr int kBitBltStretchModeShift = 5;  // bits 5-7, stretch only
constexpr BYTE kBitBltStretchModeMask = 0xE0;
constexpr ULONG kJournalColourAdjustmentSize = 24;
constexpr WORD kRop4Copy = 0xCCCC;
constexpr WORD kRop4CopyMasked = 0xCCAA;

// JR_PALETTE: the head, then cEntries u32 entries, each a colour-table entry with blue, green,
// red and 0 as its four bytes (0x00RRGGBB), or the red, green and blue masks of a bit-field
// palette. Palettes are reused within one page only.
struct PaletteRecordHead {
  DWORD dwOwnOffset;
  WORD cEntries;
  DWORD fBitFields;  // 1: the entries are three colour masks; 0: a colour table
};
constexpr WORD kPaletteBitFieldEntries = 3;

// JR_PATH: the head, then PathData (a u32 0 when the call has no path).
struct PathRecordHead {
  BYTE bParts;     // kPathStroke, kPathFill
  WORD wMix;       // low byte the foreground ROP2, high byte the background ROP2
  DWORD dwPen;     // pen reference (stroke)
  DWORD dwBrush;   // brush reference (fill)
  DWORD dwClip;    // clip reference
  WORD wFillMode;  // kPathFill*
};
constexpr BYTE kPathStroke = 0x01;
constexpr BYTE kPathFill = 0x02;
constexpr WORD kPathMixNoObjects = 0x0B0B;  // no pen and no brush were recorded
constexpr WORD kPathFillNone = 0;
constexpr WORD kPathFillAlternate = 1;
constexpr WORD kPathFillWinding = 2;

// PathData: a u32 byte count of what follows, then one chunk for each chunk of points of the
// engine's path enumeration:
//   1. the chunk byte: kPathChunkHasFlags, the width code of the segment count in bits 1-2 and,
//      for width code 0, the segment count - 1 in bits 3-7;
//   2. the chunk's PD_* flags byte, when kPathChunkHasFlags is set (omitted when the flags are 0);
//   3. the segment count - 1 as u8 (width code 1), u16 (2) or u32 (3);
//   4. the points: segments x 3 for Beziers, else segments, plus one when the chunk begins a
//      figure; each the difference from the previous point ((0, 0) at the start of a figure, else
//      the last point of the previous chunk), in groups of 1 to 32 points, each group a group byte
//      (kPathGroupFixed, the size class in bits 1-2, the point count - 1 in bits 3-7) and its
//      deltas, x before y: class 0 one byte with the signed x delta in its low 4 bits and y in its
//      high 4 bits; class 1 two i8; class 2 two i16; class 3 two i32. A fixed group holds 28.4
//      deltas as they are, an integral one whole device units (the 28.4 value divided by 16).
// A figure of a single point stores width code 3 and the u32 0xFFFFFFFF (segment count 0); a
// reader takes the stored value + 1 modulo 2^32 as the segment count.
constexpr BYTE kPathChunkHasFlags = 0x01;
constexpr int kPathChunkWidthShift = 1;
constexpr BYTE kPathChunkWidthMask = 0x06;
constexpr int kPathChunkCountShift = 3;
constexpr ULONG kPathChunkInlineCountMax = 32;  // segments coded in the chunk byte (width 0)
enum PathCountWidth : BYTE {
  kPathCountInline = 0,  // 1 to 32 segments
  kPathCountByte = 1,    // up to 256
  kPathCountWord = 2,    // up to 65,536
  kPathCountDword = 3,   // above, and the single point
};
constexpr BYTE kPathGroupFixed = 0x01;
constexpr int kPathGroupClassShift = 1;
constexpr BYTE kPathGroupClassMask = 0x06;
constexpr int kPathGroupCountShift = 3;
constexpr ULONG kPathGroupMaxPoints = 32;
enum PathDeltaClass : BYTE {
  kPathDeltaNibbles = 0,  // one byte: x in the low 4 bits, y in the high 4 bits
  kPathDeltaBytes = 1,
  kPathDeltaWords = 2,
  kPathDeltaDwords = 3,
};
// The largest magnitude of each class, indexed by PathDeltaClass.
constexpr LONG kPathDeltaClassLimit[4] = {7, 127, 32767, 2147483647};
constexpr LONG kPathFixedOne = 16;  // 28.4: one device unit

// JR_CLIP: the head, then by kind one RECTL; a u32 count and that many RECTL; or PathData.
struct ClipRecordHead {
  BYTE bKind;  // kClipKind*
  DWORD dwOwnOffset;
};
constexpr BYTE kClipKindRect = 1;
constexpr BYTE kClipKindRects = 3;
constexpr BYTE kClipKindPath = 5;

// --- Surfaces ---
//
// Every bitmap a record carries (the source and mask of a bit-block, the pattern of a brush) is a
// surface: a BitmapTileHeader and its data. Run-length bitmaps (compression 1 and 2) carry the
// engine's run-length bytes unchanged. Others are cut into square tiles of kSurfaceTile1Bpp pixels
// at 1 bit per pixel and kSurfaceTile pixels otherwise: the lines in storage order (bottom line
// first for a positive height) in bands of T lines, each band left to right in tiles T pixels wide
// (the last ones narrower), each tile line ceil(pixels x bits / 8) bytes. Tile lines are coded by
// the bit count: 1, 4 and 8 bits per pixel by the delta-row codec, 24 by the differential plane
// codec, 16 and 32 stored plain. Nothing in the data marks the end of a tile or a line; the data's
// byte count is the surface's JournalOffsetTable entry.
struct BitmapTileHeader {
  DWORD dwIndex;      // the surface's entry in the JournalOffsetTable
  DWORD dwPalette;    // reference to the JR_PALETTE of the pixel values; 0 none
  DWORD cxWidth;      // in pixels
  LONG cyHeight;      // positive: bottom line first; negative: top line first; 1 for one line
  WORD wBitCount;     // 1, 4, 8, 16, 24 or 32
  WORD wCompression;  // kSurface*
};
constexpr WORD kSurfaceUncompressed = 0;
constexpr WORD kSurfaceRle8 = 1;
constexpr WORD kSurfaceRle4 = 2;
constexpr ULONG kSurfaceTile1Bpp = 512;
constexpr ULONG kSurfaceTile = 256;

// The delta-row codec (1, 4, 8 bits per pixel): the first line of a tile as it is, every later
// line XORed with the line before it in the tile; the result as signed control bytes c: 0 to 127,
// c + 1 literal bytes follow; -128 to -2, one byte follows, repeated 1 - c times; -1 never.
constexpr BYTE kDeltaRowLiteralMax = 127;  // control byte of the longest literal run
constexpr ULONG kDeltaRowLiteralBytes = 128;
constexpr ULONG kDeltaRowRepeatMin = 3;
constexpr ULONG kDeltaRowRepeatMax = 129;

// The differential plane codec (24 bits per pixel): for each plane (component byte 0, 1, 2 of a
// pixel) and each pixel, the component minus the same component of the line above in the tile
// (0 for a tile's first line), then each value minus the one before it in the line (plane after
// plane, starting from 0), all modulo 256. The values are coded as op bytes: the kind in the top
// two bits, a count k + 1 in the low six (k = op & kDiff24CountMask).
constexpr BYTE kDiff24KindMask = 0xC0;
constexpr BYTE kDiff24CountMask = 0x3F;
constexpr BYTE kDiff24Literal = 0x00;    // k + 1 literal bytes follow
constexpr BYTE kDiff24Nibbles = 0x40;    // k + 1 signed nibbles follow, two a byte, low first
constexpr BYTE kDiff24OneNibble = 0x80;  // one value, the signed nibble in the op's low 4 bits
constexpr BYTE kDiff24Zeros = 0xC0;      // k + 1 zero values
constexpr ULONG kDiff24RunMax = 64;

// --- The escape-15010 font list ---
// One TrueType family style of the application's device context, as the printer interface sends
// them in a list with escape 15010.
struct FontFamilyEntry {
  WCHAR szFaceName[32];  // lfFaceName, with terminator
  WORD wWeight;          // lfWeight
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  BYTE bFlags;     // kFontFamily* bits
  BYTE bReserved;  // 0
};
constexpr BYTE kFontFamilyItalic = 0x01;
constexpr BYTE kFontFamilyUnderline = 0x02;
constexpr BYTE kFontFamilyStrikeOut = 0x04;

#pragma pack(pop)

// --- Tile geometry, shared by the recorder's encoder and the surface decoders ---

// The tile size T of a surface of `bitCount` bits per pixel.
constexpr ULONG SurfaceTileSize(WORD bitCount) {
  return bitCount == 1 ? kSurfaceTile1Bpp : kSurfaceTile;
}

// One tile of a surface: where it lies in the stored lines and its size.
struct SurfaceTile {
  ULONG firstLine;  // its first line, counted in storage order
  ULONG lines;
  ULONG left;  // its first pixel
  ULONG pixels;
  ULONG firstByte;  // of its first pixel within a stored line
  ULONG lineBytes;  // ceil(pixels x bits / 8)
};

// Tile `k` of a surface of `width` pixels and `lines` stored lines (tiles numbered band by band
// in storage order, left to right within a band); false when the surface has no tile k.
inline bool SurfaceTileAt(ULONG width, ULONG lines, WORD bitCount, ULONG k, SurfaceTile* tile) {
  const unsigned long long size = SurfaceTileSize(bitCount);
  const unsigned long long across = (width + size - 1) / size;
  const unsigned long long down = (lines + size - 1) / size;
  if (k >= across * down) return false;
  const unsigned long long band = k / across, column = k % across;
  tile->firstLine = ULONG(band * size);
  tile->lines = ULONG(lines - band * size < size ? lines - band * size : size);
  tile->left = ULONG(column * size);
  tile->pixels = ULONG(width - column * size < size ? width - column * size : size);
  tile->firstByte = ULONG(column * size * bitCount / 8);
  tile->lineBytes = ULONG((tile->pixels * static_cast<unsigned long long>(bitCount) + 7) / 8);
  return true;
}

static_assert(sizeof(DocumentHeader) == 22);
static_assert(offsetof(DocumentHeader, cbDeviceName) == 8);
static_assert(offsetof(DocumentHeader, cbDevmode) == 16);
static_assert(offsetof(DocumentHeader, cbPreDocumentEscapes) == 18);
static_assert(sizeof(EscapeRecordHead) == 6);
static_assert(sizeof(DownloadFaceEscapeData) == 12);
static_assert(sizeof(DevmodeEntryHead) == 2);
static_assert(sizeof(PageIndexEntry) == 32);
static_assert(offsetof(PageIndexEntry, cbPage) == 2);
static_assert(offsetof(PageIndexEntry, bPageFlags) == 6);
static_assert(offsetof(PageIndexEntry, dwFirstRecord) == 24);
static_assert(offsetof(PageIndexEntry, sPaperSize) == 28);
static_assert(offsetof(PageIndexEntry, sOrientation) == 30);
static_assert(sizeof(RotationRule) == 19);
static_assert(offsetof(RotationRule, bPortraitTurn180) == 6);
static_assert(offsetof(RotationRule, wCellTurnRule) == 9);
static_assert(offsetof(RotationRule, wPortraitAngle) == 15);
static_assert(offsetof(RotationRule, wLandscapeAngle) == 17);
static_assert(sizeof(FinishingSettings) == 80);
static_assert(offsetof(FinishingSettings, fBooklet) == 2);
static_assert(offsetof(FinishingSettings, abBorder) == 4);
static_assert(offsetof(FinishingSettings, abBorderExtra) == 20);
static_assert(offsetof(FinishingSettings, rotation) == 28);
static_assert(offsetof(FinishingSettings, wPageLayout) == 47);
static_assert(offsetof(FinishingSettings, wReserved49) == 49);
static_assert(offsetof(FinishingSettings, wJFMode) == 51);
static_assert(offsetof(FinishingSettings, wColumns) == 53);
static_assert(offsetof(FinishingSettings, wRows) == 55);
static_assert(offsetof(FinishingSettings, wOutputOrder) == 57);
static_assert(offsetof(FinishingSettings, wCardMode) == 59);
static_assert(offsetof(FinishingSettings, bHeldPages) == 61);
static_assert(offsetof(FinishingSettings, wBookletA) == 62);
static_assert(offsetof(FinishingSettings, wBookletC) == 66);
static_assert(offsetof(FinishingSettings, wScalePosition) == 68);
static_assert(offsetof(FinishingSettings, wScalePercent) == 70);
static_assert(offsetof(FinishingSettings, wSizeUnits) == 72);
static_assert(offsetof(FinishingSettings, wPageChange) == 74);
static_assert(offsetof(FinishingSettings, wPosterOverlap) == 76);
static_assert(offsetof(FinishingSettings, wFlags) == 78);
static_assert(sizeof(InsertEntry) == 16);
static_assert(sizeof(JournalTrailer) == 24);
static_assert(sizeof(JournalRectSize) == 16);
static_assert(sizeof(OldPenRecord) == kJournalPenOldSize);
static_assert(sizeof(FontRecordHead) == kJournalFontHeadSize);
static_assert(offsetof(FontRecordHead, lEmHeight) == 8);
static_assert(offsetof(FontRecordHead, lBaselineX) == 16);
static_assert(offsetof(FontRecordHead, lXAxisX) == 24);
static_assert(offsetof(FontRecordHead, wWeight) == 32);
static_assert(offsetof(FontRecordHead, wStyle) == 34);
static_assert(offsetof(FontRecordHead, bCharSet) == 36);
static_assert(offsetof(FontRecordHead, bPitchAndFamily) == 40);
static_assert(offsetof(FontRecordHead, cchFamilyName) == 41);
static_assert(offsetof(FontRecordHead, fTransform) == 43);
static_assert(offsetof(FontRecordHead, cGlyphCodes) == 44);
static_assert(offsetof(FontRecordHead, cchUniqueName) == 45);
static_assert(sizeof(FontRecordTransform) == 16);
static_assert(sizeof(FontFileRecordHead) == 9);
static_assert(sizeof(BrushRecordHead) == 6);
static_assert(sizeof(HatchedBrushRecord) == kJournalHatchedBrushSize);
static_assert(offsetof(HatchedBrushRecord, wHatchStyle) == 14);
static_assert(sizeof(PatternBrushHead) == 10);
static_assert(sizeof(PenRecordHead) == kJournalPenHeadSize);
static_assert(offsetof(PenRecordHead, lWidth) == 12);
static_assert(offsetof(PenRecordHead, dwMiterLimit) == 16);
static_assert(offsetof(PenRecordHead, fTransform) == 20);
static_assert(offsetof(PenRecordHead, cStyle) == 21);
static_assert(sizeof(PenRecordTransform) == 24);
static_assert(sizeof(TextRecordHead) == kJournalTextHeadSize);
static_assert(offsetof(TextRecordHead, cGlyphs) == 12);
static_assert(offsetof(TextRecordHead, dwClip) == 16);
static_assert(offsetof(TextRecordHead, wMix) == 20);
static_assert(offsetof(TextRecordHead, dwTextColour) == 22);
static_assert(offsetof(TextRecordHead, dwBackgroundColour) == 26);
static_assert(offsetof(TextRecordHead, bFlags) == 30);
static_assert(offsetof(TextRecordHead, wAccelerator) == 31);
static_assert(sizeof(BitBltRecordHead) == kJournalBitBltHeadSize);
static_assert(offsetof(BitBltRecordHead, bFlags) == 2);
static_assert(offsetof(BitBltRecordHead, dwClip) == 3);
static_assert(offsetof(BitBltRecordHead, dwBrush) == 7);
static_assert(offsetof(BitBltRecordHead, target) == 11);
static_assert(offsetof(BitBltRecordHead, source) == 27);
static_assert(offsetof(BitBltRecordHead, xMask) == 43);
static_assert(offsetof(BitBltRecordHead, yMask) == 47);
static_assert(sizeof(PaletteRecordHead) == kJournalPaletteHeadSize);
static_assert(offsetof(PaletteRecordHead, cEntries) == 4);
static_assert(offsetof(PaletteRecordHead, fBitFields) == 6);
static_assert(sizeof(PathRecordHead) == kJournalPathHeadSize);
static_assert(offsetof(PathRecordHead, wMix) == 1);
static_assert(offsetof(PathRecordHead, dwPen) == 3);
static_assert(offsetof(PathRecordHead, dwBrush) == 7);
static_assert(offsetof(PathRecordHead, dwClip) == 11);
static_assert(offsetof(PathRecordHead, wFillMode) == 15);
static_assert(sizeof(ClipRecordHead) == kJournalClipHeadSize);
static_assert(offsetof(ClipRecordHead, dwOwnOffset) == 1);
static_assert(sizeof(BitmapTileHeader) == 20);
static_assert(offsetof(BitmapTileHeader, dwPalette) == 4);
static_assert(offsetof(BitmapTileHeader, cxWidth) == 8);
static_assert(offsetof(BitmapTileHeader, cyHeight) == 12);
static_assert(offsetof(BitmapTileHeader, wBitCount) == 16);
static_assert(offsetof(BitmapTileHeader, wCompression) == 18);
static_assert(sizeof(FontFamilyEntry) == 70);
static_assert(offsetof(FontFamilyEntry, wWeight) == 64);
static_assert(offsetof(FontFamilyEntry, bCharSet) == 66);
static_assert(offsetof(FontFamilyEntry, bPitchAndFamily) == 67);
static_assert(offsetof(FontFamilyEntry, bFlags) == 68);

#endif  // VELMAR_SHARED_JOURNAL_FORMAT_H
