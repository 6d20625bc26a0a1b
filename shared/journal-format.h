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
  JR_SKIP = 0,         // u16 a, u16 b, then a + b bytes a reader skips
  JR_DOCHEADER = 1,    // written: DocumentHeader and its parts
  JR_DEVMODE = 2,      // written in the page index: DevmodeEntry
  JR_PAGEINDEX = 3,    // written in the page index: PageIndexEntry
  JR_FINISHING = 4,    // written: FinishingSettings and its tails
  JR_ENDPAGE = 5,      // written: no body
  JR_FONTOLD = 10,     // no body; accepted where a font is expected
  JR_FONT = 11,        // written: font record
  JR_SKIP4 = 12,       // 12 to 14 (to kJournalSkip4Last): 4 bytes, skipped
  JR_BRUSH = 15,       // written: brush record
  JR_PENOLD = 16,      // 12 bytes: own offset, u8 style, u8 flags, u16 width, u32 colour
  JR_PEN = 17,         // written: pen record
  JR_TEXT = 20,        // written: text record
  JR_BITBLT = 28,      // written: bit-block record
  JR_PALETTE = 29,     // written: palette record
  JR_PATH = 30,        // written: path record
  JR_FONTFILE = 31,    // written: font file record
  JR_NOP39 = 39,       // no body
  JR_ESCAPE = 40,      // written: EscapeRecordHead and its data
  JR_CLIP = 41,        // written: clip record
  JR_NOP42 = 42,       // no body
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
  WORD wVersion;              // kDocumentHeaderVersion
  BYTE bMajor;                // kDocumentHeaderMajor
  BYTE bMinor;                // kDocumentHeaderMinor
  WORD wFlags;                // kDocumentBeganWithPassThrough, kDocumentHidePlayer
  WORD cbLeadingPart;         // always 0
  WORD cbDeviceName;          // the printer's name (escape 15228)
  WORD cbPortName;            // szPortName of the job's settings record
  WORD cbOutputPort;          // escape 15223; 0 when there is none
  WORD cbDocumentName;        // escape 15225
  WORD cbDevmode;             // dmSize + dmDriverExtra
  DWORD cbPreDocumentEscapes; // the sizes of all pre-document escape entries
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
  WORD wPageNumber;      // 1-based, in recording order
  DWORD cbPage;          // from the page's first record's type byte through its JR_ENDPAGE byte
  BYTE bPageFlags;       // kPageIndexFlags
  BYTE bReserved;        // 0
  BYTE abReserved[16];   // 0
  DWORD dwFirstRecord;   // journal offset of the page's first record
  SHORT sPaperSize;      // dmPaperSize code of the sheet the page needs
  SHORT sOrientation;    // dmOrientation code
};
constexpr BYTE kPageIndexFlags = 3;

// How the sheet and the cells are turned, filled from the model's rotation table.
struct RotationRule {
  WORD wKind;                 // 1: the sheet's rotation is chosen by the next two words; 2; 3
  WORD wPortraitSheet;        // 1 or 2 (0 for kind 2): sheet rotation for portrait pages
  WORD wLandscapeSheet;       // 1 or 2 (0 for kind 2): sheet rotation for landscape pages
  BYTE bPortraitTurn180;      // turn the sheet by 180 degrees for portrait pages
  BYTE bLandscapeTurn180;     // turn the sheet by 180 degrees for landscape pages
  BYTE bAngleBySide;          // the cells' angle follows the side's orientation (1) or its first
                              // page's (0)
  WORD wCellTurnRule;         // 1: a cell turns when its page's orientation differs from the
                              // reference below; 2: when it differs from the cell area's
  WORD wPortraitReference;    // 1 or 2 (0 for kind 2): compared when the side's first page is
                              // portrait
  WORD wLandscapeReference;   // 1 or 2 (0 for kind 2): compared when it is landscape
  WORD wPortraitAngle;        // 90 or 270: a turned cell's angle for a portrait reference
  WORD wLandscapeAngle;       // 90 or 270: a turned cell's angle for a landscape reference
};
constexpr WORD kRotationRuleFromHost = 3;  // rebuilt at the end of the document with several
                                           // pages per sheet

// The body of JR_FINISHING before its tails: how the player imposes and prints the job.
struct FinishingSettings {
  WORD wReserved0;         // 0
  WORD fBooklet;           // 1 for booklet imposition (job-finishing mode 1 or 4)
  BYTE abBorder[16];       // the model's border row (valid with kFinishingBorder)
  BYTE abBorderExtra[8];   // left, top, right, bottom cell spacing as i16 (kFinishingCellSpacing)
  RotationRule rotation;   // the model's rotation row
  WORD wPageLayout;        // kPageLayout*
  WORD wReserved49;        // 0
  WORD wJFMode;            // job-finishing mode 1-9 (kJFMode*)
  WORD wColumns;           // cells across a sheet
  WORD wRows;              // cells down a sheet
  WORD wOutputOrder;       // kOutputOrder*
  WORD wCardMode;          // 1, or 2 for repeating each page in the cells
  BYTE bHeldPages;         // pages at the start that are not imposed
  WORD wBookletA;          // booklet gutter in 1/wSizeUnits inch, from the host
  WORD wBookletB;          // booklet creep per sheet in 1/wSizeUnits inch, from the host
  WORD wBookletC;          // booklet signature size in pages, from the host; 0 one signature
  WORD wScalePosition;     // low nibble 1 left, 2 right, 4 centre; high 0x10 top, 0x20 middle,
                           // 0x40 bottom; default 17
  WORD wScalePercent;      // modes 5 and 6; 100 otherwise
  WORD wSizeUnits;         // lengths in these settings are in 1/wSizeUnits inch
  WORD wPageChange;        // kPageChange* bits
  WORD wPosterOverlap;     // mode 6, else 0
  WORD wFlags;             // kFinishing* bits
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
constexpr WORD kFinishingMessageId = 0x0008;       // tail: u32 message string id
constexpr WORD kFinishingMessageText = 0x0010;     // tail: u32 byte count and UTF-16 text
constexpr WORD kFinishingRightToLeft = 0x0020;
constexpr WORD kFinishingMultiplePages = 0x0040;   // wColumns x wRows cells
constexpr WORD kFinishingBorder = 0x0080;          // abBorder holds a valid border
constexpr WORD kFinishingBorderScales = 0x0100;
constexpr WORD kFinishingFitted = 0x0200;          // modes 2-6, 8 and 9
constexpr WORD kFinishingCopyCount = 0x0400;       // tail: u32 copy count
constexpr WORD kFinishingCellSpacing = 0x0800;     // abBorderExtra is filled
constexpr WORD kFinishingSignatures = 0x1000;      // booklet filled to a multiple of wBookletC
constexpr WORD kFinishingRepeatCount = 0x2000;     // tail: u16 repeat count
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

#pragma pack(pop)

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

#endif  // VELMAR_SHARED_JOURNAL_FORMAT_H
