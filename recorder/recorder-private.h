// VelmarJ, the job-finishing recorder: the per-device state of a recording device and the
// functions its parts share. The recorder keeps no device record of its own: it works on the PCL
// core's CorePdev, whose job-finishing state pointer holds the JobFinishingState below.
#ifndef VELMAR_RECORDER_RECORDER_PRIVATE_H
#define VELMAR_RECORDER_RECORDER_PRIVATE_H

#include <windows.h>
#include <winddi.h>

// The module heap (pdlAlloc, pdlFree) and the runtime setters are the module's own instances of
// the PCL core's, linked from the same libraries.
#include "pcl/core-heap.h"
#include "pcl/settings-access.h"
#include "shared/complete-devmode.h"
#include "shared/core-function-table.h"
#include "shared/core-pdev.h"
#include "shared/driver-instance.h"
#include "shared/journal-format.h"

struct CompleteDevmode;
struct DriverInstance;

// The recorder's function table: 31 operation slots numbered like the core table for slots 0 to
// 28, font management in 29 and the driver cleanup in 30, then a data word that is 1 until the
// first GetFuncTable.
constexpr int kRecorderSlotCount = 31;
enum RecorderSlot : int {
  kRecorderFontManagement = 29,
  kRecorderDisableDriver = 30,
};

struct RecorderFuncTable {
  PFN slots[kRecorderSlotCount];
  ULONG_PTR firstCall;
};

// Document flags of the state.
constexpr ULONG kJournalDocumentStarted = 0x1;  // record 1 written
constexpr ULONG kJournalDocumentRefused = 0x2;  // refused at its start, or aborted

// The four object tables, one per object type.
enum JobFinishingObjectType : int {
  kObjectFont = 3,           // key: the engine's unique font id; value: the record's offset
  kObjectUnnamedFont = 4,    // key and value: the record's offset; never searched
  kObjectEscapeSupport = 5,  // key: the escape number; value: the answer
  kObjectClip = 6,           // key: the clip's unique id; payload: complexity and bounds
};
constexpr int kFirstObjectType = kObjectFont;
constexpr int kObjectTypeCount = 4;
constexpr ULONG kObjectTableBuckets = 89;

struct ObjectHashEntry {
  ULONG key;
  void* payload;  // or null
  ULONG value;    // a journal offset or an answer
  ObjectHashEntry* next;
};

// What a clip entry is compared by besides its unique id: its complexity and its bounds.
struct ObjectClipPayload {
  BYTE complexity;
  RECTL bounds;
};

// True when an entry's payload matches what the lookup probes with.
using ObjectHashEquality = BOOL (*)(const void* payload, const void* probe);

struct ObjectHashTable {
  ObjectHashEntry** buckets;  // null until the first insertion
  ULONG bucketCount;
  ObjectHashEquality equal;  // or null
};

// One recorded page, in recording order; defined with the page control.
struct JournalPageNode;

// An escape that arrived before the document started, waiting for record 1's escape block. Its
// bytes follow the node: for an ordinary entry the escape record head and the data, for a raw
// entry the data alone; `bytes` counts them.
struct PendingEscape {
  PendingEscape* next;
  ULONG bytes;
  BOOL raw;
};

// An embedded font file and a page's palette; defined with the drawing records.
struct EmbeddedFontFile;
struct PagePalette;

constexpr ULONG kJournalBufferBytes = 16384;
constexpr ULONG kScratchBytes = 4096;
constexpr ULONG kDeviceFontQueryCapacity = 255;

// A recording device's state, zeroed at creation.
struct JobFinishingState {
  CoreFunctionTable mergedTable;  // the PCL core's table with the recorder's slots over it
  ULONG documentFlags;            // kJournalDocument*
  LONG stickyError;               // 0 while all is well
  BYTE* journalPath;              // escape 15221: UTF-16 bytes, no terminator
  ULONG journalPathBytes;
  ULONG jobStartStamp;  // milliseconds since local midnight at the document's start
  ObjectHashTable objectTables[kObjectTypeCount];  // types 3 to 6
  BYTE* fontQueryData;                             // escape 15010: 70-byte entries
  ULONG fontQueryEntryCount;
  BOOL embedAllTrueType;  // the model asks for every TrueType font to be embedded
  EmbeddedFontFile* embeddedFonts;
  PagePalette* pagePalettes;
  ULONG* deviceFontQuery;         // glyph codes
  ULONG deviceFontQueryCapacity;  // at most kDeviceFontQueryCapacity
  BOOL deviceFontQueriesEnabled;  // initially on
  BOOL pageOpen;
  ULONG runningByteCount;  // the journal offset of the next byte
  ULONG pagesEnded;
  CompleteDevmode* pendingDevmode;  // settings that take effect with the next page, or null
  JournalPageNode* pageHead;
  JournalPageNode* pageTail;
  ULONG surfaceSizeCapacity;
  ULONG surfaceSizeCount;
  ULONG* surfaceSizes;
  ULONG bufferFill;
  BYTE* buffer;  // kJournalBufferBytes, allocated at the first write
  FinishingSettings finishing;
  BYTE* outputPort;  // escape 15223
  ULONG outputPortBytes;
  BYTE* documentName;  // escape 15225
  ULONG documentNameBytes;
  BYTE* deviceName;  // escape 15228: the printer's name
  ULONG deviceNameBytes;
  BOOL escapeSupportUnanswerable;  // the host cannot answer escape-support queries
  LONG physicalPageNumber;
  LONG jobPageNumber;
  LONG instructionPageNumber;
  ULONG surfaceFormat;                // BMF_1BPP or BMF_24BPP
  ULONG paletteFlag;                  // 1 while the palette below is in use (1 bit per pixel)
  ULONG palette[2];                   // black 0x000000 and white 0xFFFFFF
  PendingEscape* preDocumentEscapes;  // in arrival order
  ULONG preDocumentEscapeBytes;
  BYTE scratch[kScratchBytes];
  BYTE* penRecord;
  ULONG penRecordCapacity;
  HSURF surface;
  HDEV hdev;
  ULONG memoryBytes;  // memory mode: bytes in the block
  BYTE* memoryBlock;
  BOOL memoryMode;          // journal writes go to the memory block
  InsertEntry* insertList;  // at most kInsertEntryMax (front, back)
  ULONG insertCount;
  // The drawing objects' records.
  ULONG documentSerial;     // unique in the module per document; brushes keep it
  ULONG embeddedFontCount;  // entries of embeddedFonts
  ULONG embeddedFontCapacity;
};

inline JobFinishingState* jfStateOf(CorePdev* device) {
  return device ? static_cast<JobFinishingState*>(device->jobFinishingState) : nullptr;
}
inline FinishingSettings* jfFinishingOf(JobFinishingState* state) { return &state->finishing; }
inline CorePdev* jfDeviceOf(SURFOBJ* surface) {
  return surface ? reinterpret_cast<CorePdev*>(surface->dhpdev) : nullptr;
}
// A slot of the PCL core's table, which the recorder calls or forwards to; null without one.
template <class Function>
Function jfPclSlot(const CorePdev* device, CoreSlot slot) {
  if (!device || !device->pInstance || !device->pInstance->pclCoreTable) return nullptr;
  return CoreSlotFunction<Function>(device->pInstance->pclCoreTable, slot);
}

// --- The module (recorder-module.cpp) ---
RecorderFuncTable* jfGetFuncTable();
ULONG APIENTRY jfWriteDev(CorePdev* device, ULONG mode, const void* data, ULONG length);
VOID jfDisableDriver();

// --- Device enable, reset and disable (recorder-device.cpp) ---
CorePdev* jfEnablePDEV(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                       ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                       ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                       HANDLE printer);
BOOL jfResetPDEV(CorePdev* oldDevice, CorePdev* newDevice);
VOID jfCompletePDEV(CorePdev* device, HDEV hdev);
VOID jfDisablePDEV(CorePdev* device);
HSURF jfEnableSurface(CorePdev* device);
VOID jfDisableSurface(CorePdev* device);
// Frees everything the state holds and the state itself.
void jfFreeState(JobFinishingState* state);

// --- Drawing (recorder-drawing.cpp; the path, brush, pen, clip, text and font records in
// path-record.cpp, brush-record.cpp, clip-record.cpp, text-record.cpp and font-record.cpp) ---
BOOL jfTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
               RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix);
BOOL jfRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                    XLATEOBJ* translation, ULONG hatch);
BOOL jfBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
              RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
              POINTL* brushOrigin, ROP4 rop4);
BOOL jfStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                  XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin,
                  RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode);
BOOL jfCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                RECTL* targetRect, POINTL* sourcePoint);
BOOL jfStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                  BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix);
BOOL jfFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                POINTL* brushOrigin, MIX mix, FLONG options);
BOOL jfStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                         BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill,
                         POINTL* brushOrigin, MIX fillMix, FLONG options);

// Starts the document when a drawing call comes before it, as a page's end does, so that no
// record stands ahead of record 1; FALSE while the device has no state or the journal failed.
BOOL jfBeginDrawing(CorePdev* device);
// The drawing objects' records. Each returns FALSE when the object could not be recorded (the
// drawing call then fails without its own record) and gives the reference to write otherwise: 0
// for none, a brush's solid colour with kJournalSolidBrushBit.
BOOL jfWriteBrush(CorePdev* device, BRUSHOBJ* brush, ULONG* reference);
BOOL jfWritePen(CorePdev* device, BRUSHOBJ* brush, LINEATTRS* line, XFORMOBJ* transform,
                ULONG* reference);
BOOL jfGetClipRef(CorePdev* device, CLIPOBJ* clip, ULONG* reference);
// The font record; in memory mode it is written with own offset 0, without its font file and
// without entering the font tables. `baseline` (or none) is the text's baseline vector.
BOOL jfWriteFont(CorePdev* device, FONTOBJ* font, const POINTL* baseline, ULONG* reference);
// The font's TrueType file, once per document, when the font is to be embedded; else 0.
BOOL jfWriteFontFile(CorePdev* device, FONTOBJ* font, ULONG* reference);
// The glyph codes the host gives for a device font (queries 11 and 12): their count, and `codes`
// pointing at them.
struct FontRecordHead;
ULONG jfQueryDeviceGlyphs(CorePdev* device, const IFIMETRICS* metrics, const FontRecordHead& head,
                          const WORD** codes);
// Forgets the document's embedded font files.
void jfFreeEmbeddedFonts(JobFinishingState* state);
BOOL jfWritePath(CorePdev* device, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                 BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill, MIX mix,
                 FLONG options);
// Writes a record's type byte and head ahead of its PathData; 0, or the error that left the
// record out.
using PathRecordWriter = LONG (*)(CorePdev* device, void* context);
// Builds the path's PathData (a u32 0 without a path), then writes the head through `writeHead`
// (none: the data alone) and the data; nothing is written when the data cannot be built.
BOOL jfWritePathPoints(CorePdev* device, PATHOBJ* path, PathRecordWriter writeHead, void* context);
// The positions of a string's glyphs.
struct GlyphPositions {
  ULONG count;  // at least 1
  const GLYPHPOS* positions;
};
// The text record's advances (`count` of them), the first glyph's position and the baseline
// vector from the first glyph to the farthest one.
BOOL jfTextAdvances(STROBJ* text, const GlyphPositions& glyphs, LONG* advances, POINTL* first,
                    POINTL* baseline);
// A colour of the device surface as the journal writes it: on a 1-bit surface the index through
// the device palette.
ULONG jfDeviceColour(JobFinishingState* state, ULONG value);
// The serial number of a new document, never 0 and never given twice in the module.
ULONG jfNextDocumentSerial();

// --- Finishing settings from the model (finishing-config.cpp) ---
struct PageAction;  // shared/finishing-model.h
enum PageActionList : int { kStartPageActions = 0, kEndPageActions = 1 };
BOOL jfReadFinishingConfig(DriverInstance* instance, CompleteDevmode* settings,
                           FinishingSettings* out, BOOL* embedFonts);
void jfSetJobFinishType(DriverInstance* instance, CompleteDevmode* settings, LONG value);
// The dmPaperSize code of the sheet paper chosen by iMultiPaperInd for the mode.
SHORT jfSheetPaperForMode(DriverInstance* instance, CompleteDevmode* settings, USHORT mode);
// The booklet paper map's sheet for a page; false when no row matches and swapping is not allowed.
BOOL jfMapBookletPaper(DriverInstance* instance, SHORT* paper, SHORT* orientation, BOOL swap);
// A model rule on the job's settings through the PCL core's evaluator; FALSE for no rule.
BOOL jfRuleHolds(DriverInstance* instance, const ModelRuleStream* rule, CompleteDevmode* settings);
// The model's rule that keeps the player's window hidden (document header flag bit 1).
BOOL jfPlayerWindowHidden(DriverInstance* instance, CompleteDevmode* settings);
// Builds the 19-byte rotation block from a 32-byte rotation row; a null row or a kind-3 row gives
// the default block when `defaultForKind3` is set.
void jfBuildRotationRule(const BYTE* row, BYTE* rule, BOOL defaultForKind3);
// The model's start-page or end-page action list, or null.
const PageAction* jfPageActionList(DriverInstance* instance, PageActionList list);
// Host query 24 ({12, 24, 0}): non-zero when answered with a non-zero value word.
BOOL jfHostQuery24(CorePdev* device);
// A host query through the instance's host-event service: TRUE when it was answered.
BOOL jfHostQuery(CorePdev* device, int queryId, void* record);

// --- Page actions (page-actions.cpp) ---
void jfRunPageActions(CorePdev* device, PageActionList list);
void jfCallAddOnPageHook(CorePdev* device, LONG moduleId);

// --- Escapes (recorder-escape.cpp) ---
ULONG jfEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
ULONG jfFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                       ULONG outSize, PVOID out);
// Replaces one of the state's strings with a copy of `length` bytes (none for a zero length or no
// data): the length, 0 when there is no memory for the copy.
ULONG jfSetStoredString(BYTE** string, ULONG* size, const void* data, ULONG length);
// The stored size; with a buffer, the bytes copied into it (at most `outSize`).
ULONG jfGetStoredString(const BYTE* string, ULONG size, void* out, ULONG outSize);
// The support answer for an escape the recorder may record: the PCL core's answer, then the
// host's (query 2), cached per document in object type 5.
ULONG jfIsEscapeSupported(SURFOBJ* surface, ULONG escape);
// QUERYESCSUPPORT on a recording device; the queried escape is the input's first u32.
ULONG jfQueryEscapeSupport(SURFOBJ* surface, ULONG inSize, const void* in);
// The highest copy count the model allows for the job's settings and paper source.
LONG jfMaxCopies(CorePdev* device);
// SETCOPYCOUNT: 1, or -1 with error 87 (malformed) or 14 (no pending DEVMODE).
ULONG jfSetCopyCount(CorePdev* device, ULONG inSize, const void* in, ULONG outSize, void* out);
// A JR_ESCAPE record inside the document, an entry of the pre-document block before it; a raw
// entry carries its data without the escape head. FALSE when nothing could be recorded.
BOOL jfWriteEscapeRecord(CorePdev* device, ULONG escape, ULONG size, const void* data, BOOL raw);

// --- The journal channel (journal-writer.cpp) ---
// Each returns the sticky error, 0 when all is well.
LONG jfWriteRecordType(CorePdev* device, BYTE type);
LONG jfWriteBytes(CorePdev* device, const void* data, ULONG length);
LONG jfFlushBuffer(CorePdev* device);
BOOL jfWriteSpool(CorePdev* device, const void* data, ULONG length);
// The module heap's resize: size 0 frees and gives null; null when no memory is left (the old
// block then stays valid).
void* jfHeapRealloc(void* block, ULONG size);

// --- Object tables (object-table.cpp) ---
// A new entry at the head of its bucket (an entry with the same key is never replaced); the entry
// keeps its own copy of `payload` (a clip's ObjectClipPayload). FALSE when memory ran out.
BOOL jfHashInsert(JobFinishingState* state, ULONG key, ULONG value, int type,
                  const void* payload = nullptr, ULONG payloadBytes = 0);
// The first entry of the key's bucket with the key; with the table's equality (clips) that entry
// must also match `probe`, else null.
ObjectHashEntry* jfHashFind(JobFinishingState* state, ULONG key, const void* probe, int type);
// The found entry's value, or 0.
ULONG jfHashFindOffset(JobFinishingState* state, ULONG key, const void* probe, int type);
// Frees the four tables and their entries; the next insertion creates a table again.
void jfHashDestroyAll(JobFinishingState* state);

// --- Document and page control (page-control.cpp) ---
BOOL jfStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL jfStartPage(SURFOBJ* surface);
BOOL jfSendPage(SURFOBJ* surface);
BOOL jfEndDoc(SURFOBJ* surface, FLONG flags);
BOOL jfStartPageBody(CorePdev* device, BOOL passThrough);
// Opens a page: its node in the page list, starting at the running byte count; -5 without memory.
LONG jfBeginPage(CorePdev* device);
// Ends an open page (also run by the document's end).
LONG jfEndPage(CorePdev* device);
// Frees the page list, its DEVMODE copies and the pending DEVMODE.
void jfFreePageList(JobFinishingState* state);

// The host queries of a document (instance slot 52) and the records they are asked with, in the
// 32-bit field order with the build's pointers. The insert query (25) is asked with an
// InsertEntry {position, position, 0, 0}.
constexpr int kQueryOutputOrder = 3;
constexpr int kQueryCellMaps = 5;
constexpr int kQueryBooklet = 7;
constexpr int kQueryMessage = 9;
constexpr int kQueryRotation = 10;
constexpr int kQueryRepeatCount = 23;
constexpr int kQueryInsert = 25;

struct OutputOrderQuery {
  ULONG pages;
  ULONG order;   // asked with 1
  ULONG copies;  // asked with 1
};
struct BookletQuery {
  WORD gutter;
  WORD creep;
  WORD signature;
  WORD zero;
  ULONG flags;  // bit 0: signatures
};
// Asked first with no maps for the cell counts, then with two maps of columns x rows cells.
struct CellMapQuery {
  ULONG columns;
  ULONG rows;
  ULONG* firstMap;
  ULONG* secondMap;
};
// Asked first with no text for its size or a string id, then with a buffer of that size.
struct MessageQuery {
  ULONG bytes;
  ULONG stringId;
  void* text;
};
struct RepeatCountQuery {
  ULONG size;  // 12
  ULONG kind;  // 23
  WORD value;  // asked with 1
  WORD unused;
};
static_assert(sizeof(RepeatCountQuery) == 12);
// The rotation query is asked with a zeroed rotation row of the model's form.
constexpr ULONG kRotationRowBytes = 32;

// --- Arithmetic (recorder-math.cpp) ---
ULONG jfIntSqrt(ULONGLONG n);
ULONG jfVectorLength(LONG x, LONG y);
void jfApplyXform(XFORMOBJ* transform, POINTL* point);

#endif
