// VelmarP's own declarations: the core's device record behind the shared front, the module, the
// formatter, the output stream, job control and the services its parts share. Every record of the
// core comes from the core heap (pcl/core-heap.h).
#ifndef VELMAR_PCL_PCL_PRIVATE_H
#define VELMAR_PCL_PCL_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstdarg>
#include <cstddef>

#include "pcl/core-functions.h"
#include "pcl/core-heap.h"
#include "pcl/device-state-private.h"
#include "pcl/settings-access.h"
#include "shared/command-script.h"
#include "shared/complete-devmode.h"
#include "shared/core-function-table.h"
#include "shared/core-pdev.h"
#include "shared/driver-instance.h"
#include "shared/stream-record.h"

// ---------------------------------------------------------------------------------------------
// The device record (core-device*.cpp)

// Bits of the document flags word.
constexpr DWORD kDocumentStarted = 0x1;
constexpr DWORD kOutputFailed = 0x2;           // every later write fails at once
constexpr DWORD kDocumentCarriedOver = 0x100;  // the device continues a reset device's document
constexpr DWORD kCaptureFromRaster = 0x200;    // capture begun by a raster page's first output
constexpr DWORD kJobOpened = 0x1000;           // the job's opening sequence was sent
constexpr DWORD kPageOpen = 0x2000;            // page opening sent, closing not yet
constexpr DWORD kPageStateBegun = 0x4000;      // guards the page opening against re-entry
constexpr DWORD kPageHasOutput = 0x8000;
constexpr DWORD kBandState = 0x20000 | 0x80000;  // cleared after every band
constexpr DWORD kCaptureOn = 0x200000;           // job data goes to the capture buffer
constexpr DWORD kOutputSuppressed = 0x10000000;  // writes succeed without output
// The document flags a reset device takes over from its predecessor.
constexpr DWORD kDocumentFlagsCarriedAtReset = 0x100B7603;

// The printer-state values cleared to "unknown" so that the next command is sent again.
constexpr ULONG kUnknownForeground = 0xF0000000;
constexpr ULONG kFlushedForeground = 0x0F000000;
constexpr BYTE kUnknownMergeControl = 0xFC;

constexpr ULONG kOutputBufferSize = 4096;

// The writer's mode that flushes instead of writing.
constexpr ULONG kWriteDevFlush = 7;

// The output buffer and its stream state.
struct PclOutputState {
  LONG streamOptions[3];  // types 11, 12 and 13: reset kinds of three script operations
  BOOL copyAfterSend;
  LONG streamLevel;  // 3 unless a script sets it
  ULONG bufferSize;  // kOutputBufferSize while the buffer exists
  BYTE* buffer;
  BYTE* currentRecord;  // header of the record being filled (not aligned)
  BYTE* writePosition;
  ULONG currentDataOp;  // STREAM_OP_JOB_DATA or STREAM_OP_PRINTER_DATA
  BOOL tagged;          // the buffer holds tagged records for the spooler-side module
  BOOL textState;       // set and cleared by script resets, read by text output
};

// The settings copies that the scripts' job operations push, send and drop: one node per
// distinct copy, in a doubly linked list per device, each standing on the stack as often as it
// was pushed; the device's settings copy (its settings size) follows the node's header.
struct SettingsSnapshot {
  LONG referenceCount;
  SettingsSnapshot* next;
  SettingsSnapshot* previous;
};
struct SettingsSnapshotStack {
  ULONG capacity;  // grows by 25 entries at a time
  ULONG count;
  SettingsSnapshot** entries;  // bottom first
  SettingsSnapshot* head;      // the node list
};

// The capture buffer of banded pages and the printer-state copies that capture exchanges.
struct PclCaptureState {
  BYTE* buffer;
  ULONG capacity;
  ULONG used;
  LONG startMode;          // the language mode the captured bytes are written in
  LONG savedLanguageMode;  // the device's mode word while capturing
  BYTE mergeControl;       // merge-control copy
  ULONG foreground[2];     // foreground-colour copies
  USHORT stateWord;        // the 16-bit state copy beside them
};

// The printer-state caches of the drawing code that the output path resets.
struct PclPrinterState {
  ULONG rgbForeground;      // the colour last sent; kUnknownForeground when unknown
  LONG sourceTransparency;  // the mode last sent with "\e*v#N"
};

// The job's page and band counters.
struct PclPageCounters {
  LONG physicalPageNumber;
  LONG jobPageNumber;
  LONG savedJobPageNumber;
  LONG totalPhysicalPages;
  LONG totalJobPages;
  LONG copyNumber;
  LONG insertedBlankPage;
  LONG instructionPageNumber;
  LONG followingCounters[2];  // cleared at enable with the page counters
  LONG bandCount;
  BOOL banding;
};

// The halftone record of a class-1 printer (allocated separately).
struct PclHalftoneRecord {
  BYTE header[12];
  BYTE patternState;  // 255 when no pattern is chosen
  void* patternBuffer;
  ULONG patternWords[6];
};

// The drawing override of the watermark module: mode, outline width and the mix in both bytes.
struct PclDrawOverride {
  ULONG mode;
  ULONG outlineWidth;
  ULONG mixWord;
};

// The offset the text code adds to every position it sends while it is active.
struct PclPageOffset {
  LONG x;
  LONG y;
  BOOL active;
};

struct PclPdev {
  CorePdev pdev;  // the shared front
  LONG resolutionX;
  LONG resolutionY;
  LONG logicalPixelsX;
  LONG logicalPixelsY;
  LONG copyCount;
  const void* ditherRecord;  // halftone record of the job's resolution and dither type
  HDEV hdev;                 // the engine's device (DrvCompletePDEV)
  HSURF surface;
  HPALETTE palette;
  PclCaptureState capture;
  PclPrinterState printerState;
  BOOL rasterMode;         // pages rendered into banding bitmaps and sent as raster
  BOOL refuseComplexClip;  // vector fills and wide strokes decline complex clip regions
  // The drawing state, zeroed at enable (device-state-private.h).
  PclCursorState cursor;
  PclHpglState hpgl;
  PclFillState fill;
  PclBrushState brushes;
  PclBlitState blits;
  PclOutputState output;
  DWORD documentFlags;
  ULONG_PTR featureFlags;  // the model's device feature flags
  BOOL copyAtPageStart;
  BOOL copyAtJobEnd;
  BOOL fileOpen;  // a script opened a file (job operation 1) not closed since
  SettingsSnapshotStack snapshots;
  PclFontState fonts;           // the device-font table and glyph sets
  LONG printerMemory;           // the printer-memory budget in bytes
  PclHalftoneRecord* halftone;  // class-1 printers only
  ULONG halftonePatternSize;
  PclPageCounters counters;
  LONG bandTop;  // the first line of the next band
  // The page's sending left the whole band white, the band surface's uniqueness then.
  BOOL bandWhite;
  ULONG bandWhiteUniq;
  PclDrawOverride drawOverride;
  PclPageOffset pageOffset;
  PclTextState text;           // zeroed at enable
  PclSoftFontState softFonts;  // the downloaded fonts
  DWORD endGuard;              // kCorePdevSignature again
};

// The layout of a banded page: how many bands, how tall each is.
struct PclBandPlan {
  LONG bandCount;
  LONG bandHeight;
};

// The square halftone cell of a halftone pattern size code (0 to 15), in pixels; 0 for any other
// code.
LONG pdlHalftoneCellSize(ULONG patternSize);
// The bands of a page of `height` lines of `scanLineBytes` each within `budgetBytes`: one band
// when the page fits, else the page split evenly with each band's height rounded down to the
// halftone step of `halftonePatternSize`.
PclBandPlan pdlPlanBands(LONG height, ULONG scanLineBytes, ULONGLONG budgetBytes,
                         ULONG halftonePatternSize);
// The next smaller plan after a band bitmap of the plan's height could not be created: half the
// height, rounded down to the halftone step; a band count of 0 when no smaller height is left.
PclBandPlan pdlHalveBands(PclBandPlan plan, LONG height, ULONG halftonePatternSize);

// The device record's header size: the offset of the job's settings copy.
constexpr DWORD kPclPdevHeaderSize = static_cast<DWORD>(sizeof(PclPdev));

inline PclPdev* AsPclPdev(CorePdev* device) { return reinterpret_cast<PclPdev*>(device); }

// Whether `device` is a live record of this core: non-null, signature and end guard both hold.
BOOL pdlIsValidPdev(const CorePdev* device);
// Frees the halftone record and the record.
void pdlFreePdev(PclPdev* device);
// Fills the GDIINFO (at most its first 264 bytes, `size` bytes when fewer) and the DEVINFO (in
// the caller's size) of an enabled device; the DEVINFO's palette is created here, replacing one
// an earlier call left. FALSE when the palette cannot be created.
void pdlFillGdiInfo(PclPdev* device, ULONG size, ULONG* gdiInfo);
BOOL pdlFillDevInfo(PclPdev* device, ULONG size, DEVINFO* devInfo);
// The device's surface state: the capture buffer, the surface and the class-1 halftone
// record's pattern buffer, freed and cleared.
void pdlReleaseSurface(PclPdev* device);
// The number of device records in existence.
LONG pdlDeviceCount();

// ---------------------------------------------------------------------------------------------
// The module (core-module.cpp)

// The semaphore guarding the module-wide glyph-set list (null while the module is uninitialised).
HSEMAPHORE pdlGlyphSetListSemaphore();
// The module handle the host passed to the last pdlGetFuncTable.
HANDLE pdlModuleHandle();

// ---------------------------------------------------------------------------------------------
// Text helpers (core-format.cpp)

// The core's printer-command formatter; the count excludes the terminator. pdlFormat trusts the
// buffer to be large enough; pdlFormatBounded writes at most `capacity` bytes, the terminator
// included, and drops what does not fit.
int pdlFormat(char* out, const char* format, va_list arguments);
int pdlFormatBounded(char* out, size_t capacity, const char* format, va_list arguments);
int pdlPrintf(char* out, const char* format, ...);
// Wide to ANSI with the engine's code page; a size below 1 means the whole string.
char* pdlWideToAnsi(char* out, LPCWSTR wide, int size);

// ---------------------------------------------------------------------------------------------
// The printer-memory budget (core-printer-memory.cpp)

void pdlInitPrinterMemory(PclPdev* device);
BOOL pdlHasPrinterMemory(PclPdev* device);
BOOL pdlTakePrinterMemory(PclPdev* device, LONG bytes);
BOOL pdlGivePrinterMemory(PclPdev* device, LONG bytes);

// ---------------------------------------------------------------------------------------------
// The output stream (output-stream.cpp, output-language.cpp)

ULONG APIENTRY pdlWriteDev(CorePdev* device, ULONG mode, const void* data, ULONG length);
void pdlSetLanguage(PclPdev* device, LONG mode);
ULONG pdlWriteBytes(PclPdev* device, LONG mode, const void* data, ULONG length);
ULONG pdlWriteString(PclPdev* device, LONG mode, const char* text);
ULONG pdlWriteFormat(PclPdev* device, LONG mode, const char* format, ...);
ULONG pdlWriteEscape(PclPdev* device, const char characters[3], LONG value);
ULONG pdlPutBytes(PclPdev* device, ULONG length, const void* data);
ULONG pdlAppendOutput(PclPdev* device, ULONG length, const void* data);
BOOL pdlFlushOutput(PclPdev* device);
void pdlOpenStreamRecord(PclPdev* device);
void pdlSelectDataOp(PclPdev* device, BOOL forPrinter);
ULONG pdlWriteStreamRecord(PclPdev* device, ULONG op, LONG value, const void* data);
ULONG pdlInitOutputBuffer(PclPdev* device);
void pdlFreeOutputBuffer(PclPdev* device);
void pdlCopyOutputState(PclPdev* newDevice, PclPdev* oldDevice);
LONG pdlSetStreamOption(PclPdev* device, LONG type, LONG value);
LONG pdlSetStreamLevel(PclPdev* device, LONG level);
LONG pdlDropSoftFontsAndReset(PclPdev* device, LONG kind);
BOOL pdlFlushCapture(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Job, page and band control (job-control.cpp) and the escapes (escape.cpp)

// The device of a document call's surface; null with last error 87 when it is none of this core.
PclPdev* pdlDeviceOfSurface(SURFOBJ* surface);
// `pages` non-zero: adds them to the physical and job page numbers; 0 with `reset`: every counter
// back to its start. The mirrored runtime settings are written in both cases.
void pdlAdvancePageCounters(PclPdev* device, LONG pages, BOOL reset);
// The seven counters the settings mirror, written into the job's runtime settings.
void pdlWritePageCounters(PclPdev* device);
// The first output of a page: its cursor state and page state, and in raster mode the capture of
// its job data. pdlBeginPageOutput does it for a document call, once per page.
void pdlOpenPageOutput(PclPdev* device);
BOOL pdlBeginPageOutput(SURFOBJ* surface);
void pdlEndPageState(PclPdev* device);
void pdlEndJobState(PclPdev* device);
void pdlMarkDocumentStarted(SURFOBJ* surface);
BOOL pdlFinishPage(SURFOBJ* surface);
// The second settings copy: the settings of the page before, record B of every rule.
CompleteDevmode* pdlPreviousSettingsCopy(PclPdev* device);

LONG pdlIsEscapeSupported(PclPdev* device, ULONG escape);
LONG pdlSetSideFlag(const void* in, PclPdev* device);
LONG pdlSetSheetInfo(const void* in, PclPdev* device);
LONG pdlSetCopyState(PclPdev* device, const void* in);
LONG pdlSetPageOffset(PclPdev* device, LONG x, LONG y);
LONG pdlPageOffsetHookA(PclPdev* device);
LONG pdlPageOffsetHookB(PclPdev* device, LONG dx, LONG dy);

// The capture of a banded page (output-capture.cpp): begin fails while capturing, end while not;
// each exchanges the device's language mode and printer-state caches with the capture's.
BOOL pdlBeginCapture(PclPdev* device);
BOOL pdlEndCapture(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Settings and model access (settings-access.cpp; the accessors of pcl/settings-access.h besides)

// The halftone record of the device's resolution and the job's dither type.
const void* pdlGetHalftoneRecord(PclPdev* device, CompleteDevmode* settings);

// The capture buffer of banded pages: grows in steps of 1,024 bytes; FALSE when it cannot.
BOOL pdlAppendCapture(PclPdev* device, const void* data, ULONG length);

// ---------------------------------------------------------------------------------------------
// Services of the core's aspects that the device and the output path call.

// Job and page control (job-control.cpp).
void pdlResetPageCounters(PclPdev* device);
void pdlResetCursorState(PclPdev* device);
void pdlBeginPageState(PclPdev* device);
void pdlBeginJobState(PclPdev* device);
// The command-script interpreter (script*.cpp): the model's printer-command scripts, slot 29 and
// the settings-snapshot stack.
struct ScriptInstruction;
using CommandSequence = ScriptInstruction;  // shared/command-script.h
// Runs `sequence` with the device's job settings copy and page geometry. FALSE when the script
// was cut short as malformed (nesting too deep, a loop without end, a missing sequence).
BOOL RunCommandSequence(PclPdev* device, const CommandSequence* sequence);
// The same with the settings and page geometry given.
BOOL CommandInterpreter(PclPdev* device, const CommandSequence* sequence, CompleteDevmode* settings,
                        const PageGeometry* geometry);
// Kinds 0-4: the model's sequence sets (job start, job end, page start, page end, set 4); kinds
// 0-6 of the font download record's sequences; null for any other kind.
const CommandSequence* GetCommandSequence(DriverInstance* instance, LONG kind);
const CommandSequence* GetFontCommandSequence(DriverInstance* instance, LONG kind);
// The font download record's sequence table; null when the model has none.
const FontSequenceTable* GetFontSequenceTable(DriverInstance* instance);
// A rule over `settings` (record A) and the previous settings copy (record B), with the page
// counter as the caller's value.
LONG EvaluateDeviceRule(PclPdev* device, const ModelRuleStream* rule, CompleteDevmode* settings);
LONG pdlEvaluateExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value);
// The snapshot stack. Entry n counts from the bottom starting at 1; n <= 0 is the top. A push of
// a copy equal to one on the list shares its node; FALSE when memory is short (stack unchanged).
BOOL pdlPushSnapshot(PclPdev* device, const CompleteDevmode* settings);
CompleteDevmode* pdlGetSnapshot(PclPdev* device, LONG n);
void pdlDropSnapshot(PclPdev* device, LONG n);
void pdlFreeSnapshots(PclPdev* device);
// At a device reset: the new device's stack becomes a copy of the old one's, bottom first.
void pdlCopySnapshots(PclPdev* newDevice, PclPdev* oldDevice);
// Soft fonts (soft-font.cpp): kinds 1 and 2 delete the job's temporary fonts, 3 and 4 all; the
// loaded fonts and the font-download job (soft-font-management.cpp).
void pdlCarrySoftFonts(PclPdev* newDevice, PclPdev* oldDevice);
void pdlDropSoftFonts(PclPdev* device);
void pdlDeleteSoftFonts(PclPdev* device, LONG kind);
void pdlCarryLoadedFonts(PclPdev* newDevice, PclPdev* oldDevice);
void pdlPrepareFontDownloadJob(PclPdev* device);

#endif
