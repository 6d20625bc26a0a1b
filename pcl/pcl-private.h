// VelmarP's own declarations: the core's device record behind the shared front, the module and its
// heap, the formatter, the output stream and the settings and model accessors. Every record of the
// core comes from the core heap.
#ifndef VELMAR_PCL_PCL_PRIVATE_H
#define VELMAR_PCL_PCL_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstdarg>
#include <cstddef>

#include "shared/complete-devmode.h"
#include "shared/core-function-table.h"
#include "shared/core-pdev.h"
#include "shared/driver-instance.h"
#include "shared/stream-record.h"

// ---------------------------------------------------------------------------------------------
// The device record (core-device*.cpp)

// Bits of the document flags word.
constexpr DWORD kDocumentStarted = 0x1;
constexpr DWORD kOutputFailed = 0x2;            // every later write fails at once
constexpr DWORD kDocumentCarriedOver = 0x100;   // the device continues a reset device's document
constexpr DWORD kCaptureFromRaster = 0x200;     // capture begun by a raster page's first output
constexpr DWORD kPageStateBegun = 0x4000;
constexpr DWORD kPageHasOutput = 0x8000;
constexpr DWORD kCaptureOn = 0x200000;          // job data goes to the capture buffer
constexpr DWORD kOutputSuppressed = 0x10000000;  // writes succeed without output
// The document flags a reset device takes over from its predecessor.
constexpr DWORD kDocumentFlagsCarriedAtReset = 0x100B7603;

// The printer-state values cleared to "unknown" so that the next command is sent again.
constexpr ULONG kUnknownForeground = 0xF0000000;
constexpr ULONG kFlushedForeground = 0x0F000000;
constexpr BYTE kUnknownMergeControl = 0xFC;


constexpr ULONG kOutputBufferSize = 4096;

// The language of the output (the low byte of the mode word is compared).
enum LanguageMode : LONG {
  LANG_RAW = 0,
  LANG_PJL = 1,
  LANG_PCL = 2,
  LANG_HPGL2 = 3,
  LANG_HPGL2_LABEL = 4,
  LANG_PCL_FROM_PEN = 10,
};
// The writer's mode that flushes instead of writing.
constexpr ULONG kWriteDevFlush = 7;

// The output buffer and its stream state.
struct PclOutputState {
  LONG streamOptions[3];      // types 11, 12 and 13: reset kinds of three script operations
  BOOL copyAfterSend;
  LONG streamLevel;           // 3 unless a script sets it
  ULONG bufferSize;           // kOutputBufferSize while the buffer exists
  BYTE* buffer;
  BYTE* currentRecord;        // header of the record being filled (not aligned)
  BYTE* writePosition;
  ULONG currentDataOp;        // STREAM_OP_JOB_DATA or STREAM_OP_PRINTER_DATA
  BOOL tagged;                // the buffer holds tagged records for the spooler-side module
  BOOL textState;             // set and cleared by script resets, read by text output
};

// The capture buffer of banded pages and the printer-state copies that capture exchanges.
struct PclCaptureState {
  BYTE* buffer;
  ULONG capacity;
  ULONG used;
  LONG startMode;             // the language mode the captured bytes are written in
  LONG savedLanguageMode;     // the device's mode word while capturing
  BYTE mergeControl;          // merge-control copy
  ULONG foreground[2];        // foreground-colour copies
  USHORT stateWord;           // the 16-bit state copy beside them
};

// The printer-state caches of the drawing Parts that the output path resets.
struct PclPrinterState {
  ULONG rgbForeground;        // the colour last sent; kUnknownForeground when unknown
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
  BYTE patternState;          // 255 when no pattern is chosen
  void* patternBuffer;
  ULONG patternWords[6];
};

// Bytes of drawing state zeroed at enable; each drawing Part owns its group.
constexpr size_t kDrawingStateBytes = 1156;

struct PclPdev {
  CorePdev pdev;                  // the shared front
  LONG resolutionX;
  LONG resolutionY;
  LONG logicalPixelsX;
  LONG logicalPixelsY;
  LONG copyCount;
  const void* ditherRecord;       // halftone record of the job's resolution and dither type
  HDEV hdev;                      // the engine's device (DrvCompletePDEV)
  HSURF surface;
  HPALETTE palette;
  PclCaptureState capture;
  PclPrinterState printerState;
  BOOL rasterMode;                // pages rendered into banding bitmaps and sent as raster
  BYTE drawingState[kDrawingStateBytes];  // placeholder: the drawing Parts' own state groups
  PclOutputState output;
  DWORD documentFlags;
  ULONG_PTR featureFlags;         // the model's device feature flags
  BOOL copyAtPageStart;
  BOOL copyAtJobEnd;
  void* deviceFonts;              // 24-byte entries
  ULONG deviceFontCount;
  LONG printerMemory;             // the printer-memory budget in bytes
  PclHalftoneRecord* halftone;    // class-1 printers only
  ULONG halftonePatternSize;
  PclPageCounters counters;
  DWORD endGuard;                 // kCorePdevSignature again
};

// The layout of a banded page: how many bands, how tall each is.
struct PclBandPlan {
  LONG bandCount;
  LONG bandHeight;
};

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

CorePdev* pdlEnablePDEV(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                        ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                        ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                        HANDLE printer);
BOOL pdlResetPDEV(CorePdev* oldDevice, CorePdev* newDevice);
VOID pdlCompletePDEV(CorePdev* device, HDEV hdev);
VOID pdlDisablePDEV(CorePdev* device);
HSURF pdlEnableSurface(CorePdev* device);
VOID pdlDisableSurface(CorePdev* device);

// ---------------------------------------------------------------------------------------------
// The module, its table and its heap (core-module.cpp, core-heap.cpp)

// The table the export hands out; the module's first call initialises the heap and the glyph-set
// list semaphore.
CoreFunctionTable* pdlGetFuncTable(HANDLE module);
// Slot 49: 1 for a plain print job; *plain is set for a font-download or macro job.
LONG pdlIsPlainPrintJob(DriverInstance* instance, CompleteDevmode* settings, void* unused,
                        int* plain);
// Slot 50: the heap and the semaphore go; the next pdlGetFuncTable initialises the module again.
VOID pdlDisableDriver();
// The semaphore guarding the module-wide glyph-set list (null while the module is uninitialised).
HSEMAPHORE pdlGlyphSetListSemaphore();
// The module handle the host passed to the last pdlGetFuncTable.
HANDLE pdlModuleHandle();

// The core heap: every record of the core. pdlAlloc gives null for 0, an overflow or a heap that
// cannot grow; pdlFree ignores null and blocks not allocated.
void pdlInitHeap();
void pdlDestroyHeap();
void* pdlAlloc(ULONG size);
void pdlFree(void* block);
LONG pdlAddHeapBlock(ULONG size, void* memory, BOOL counted);
LONG pdlGrowHeap(ULONG size);
LONG pdlHeapStub();
// The number of blocks allocated and not yet freed (what a leak check compares).
LONG pdlHeapBlocksInUse();

// The graphics calls whose Parts come later (text-output.cpp, font-query.cpp, job-control.cpp,
// escape.cpp, brush.cpp, blit.cpp, path.cpp, font-management.cpp): the graphics functions'
// arguments, with the device record where the engine passes the device handle.
BOOL pdlTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* origin,
                MIX mix);
PIFIMETRICS pdlQueryFont(CorePdev* device, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID pdlQueryFontTree(CorePdev* device, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG pdlQueryFontData(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH glyph,
                      GLYPHDATA* glyphData, PVOID data, ULONG size);
ULONG pdlGetGlyphMode(CorePdev* device, FONTOBJ* font);
BOOL pdlQueryAdvanceWidths(CorePdev* device, FONTOBJ* font, ULONG mode, HGLYPH* glyphs,
                           PVOID widths, ULONG glyphCount);
BOOL pdlStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL pdlStartPage(SURFOBJ* surface);
BOOL pdlSendPage(SURFOBJ* surface);
BOOL pdlEndDoc(SURFOBJ* surface, FLONG flags);
BOOL pdlStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL pdlNextBand(SURFOBJ* surface, POINTL* origin);
ULONG pdlEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
BOOL pdlRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                     XLATEOBJ* translation, ULONG hatch);
ULONG pdlDitherColor(CorePdev* device, ULONG mode, ULONG rgb, ULONG* dither);
BOOL pdlBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
               XLATEOBJ* translation, RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint,
               BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL pdlStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                   XLATEOBJ* translation, COLORADJUSTMENT* colorAdjustment,
                   POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint,
                   ULONG mode);
BOOL pdlCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                 RECTL* targetRect, POINTL* sourcePoint);
BOOL pdlPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL pdlStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                   BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* lineAttributes, MIX mix);
BOOL pdlFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                 POINTL* brushOrigin, MIX mix, FLONG options);
BOOL pdlStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                          BRUSHOBJ* stroke, LINEATTRS* lineAttributes, BRUSHOBJ* fill,
                          POINTL* brushOrigin, MIX fillMix, FLONG options);
ULONG pdlFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in,
                        ULONG outSize, PVOID out);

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
// Settings and model access (settings-access.cpp)

// A setting's address from its item id, record-relative or part-relative.
void* pdlSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId);
void* pdlPartSettingAddress(DriverInstance* instance, CompleteDevmode* settings, int itemId);

ULONG_PTR pdlGetDeviceFeatureFlags(DriverInstance* instance);
LONG pdlGetResolutionX(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlGetResolutionY(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlGetGraphicsModeValue(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlIsDownloadingFont(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlIsEmfEnabled(DriverInstance* instance, CompleteDevmode* settings);
// The address of fEMFEnabled, which the kernel driver clears when a job's macro file is missing.
BOOL* pdlGetEmfEnabled(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlUseDeviceFonts(DriverInstance* instance, CompleteDevmode* settings);
LONG pdlUseHpglText(DriverInstance* instance, CompleteDevmode* settings);
const void* pdlGetHalftoneRecord(PclPdev* device, CompleteDevmode* settings);
LONGLONG pdlGetAvailableMemory(DriverInstance* instance, CompleteDevmode* settings);
void pdlGetPageGeometry(DriverInstance* instance, CompleteDevmode* settings, PageGeometry* out);
LONG pdlGetBandMemoryMegabytes(DriverInstance* instance);
void* pdlGetDevHTInfo(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetMacroMode(DriverInstance* instance, CompleteDevmode* settings);
LONG* pdlGetJobFinishType(DriverInstance* instance, CompleteDevmode* settings);

void pdlSetInstructionPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetRepeatNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetPhysicalPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetTotalPhysicalPages(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetJobPageNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetTotalJobPages(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetPrinterHandle(DriverInstance* instance, CompleteDevmode* settings, HANDLE value);
void pdlSetCopyNumber(DriverInstance* instance, CompleteDevmode* settings, LONG value);
void pdlSetInsertedBlankPage(DriverInstance* instance, CompleteDevmode* settings, LONG value);

// The capture buffer of banded pages: grows in steps of 1,024 bytes; FALSE when it cannot.
BOOL pdlAppendCapture(PclPdev* device, const void* data, ULONG length);

// The PCL model record (model field 59): 19 words; a map is an array indexed by a setting's
// value, a value-or-setting word a literal when bits 14 and 15 are clear, else a SettingOffset.
struct PclModelRecord {
  ULONG_PTR kind;
  ULONG_PTR size;
  const LONG* memoryListClass6;       // {count, values in KB}
  const LONG* memoryList;             // printer classes 1-4: {count, values in KB}
  const LONG* graphicsModeMap;        // by iGraphicsMode; 1 marks raster graphics
  ULONG_PTR rasterCompression;
  const LONG* fontAliasPrefix;
  ULONG_PTR textToBlackLimit;
  const LONG* textToBlackMap;         // by fAllTextToBlack
  const LONG* deviceFontRecord;       // {kind 1, size, two SettingOffsets, then the two maps}
  ULONG_PTR halftoneKind;
  const LONG* halftoneKindMap;
  ULONG_PTR greyWeights;
  const LONG* greyWeightMap;
  ULONG_PTR value14;
  const void* record15;
  const void* bitmapFontCompression;
  ULONG_PTR flag17;
  ULONG_PTR flag18;
};

// The device-font record of the PCL model record, as its words are laid out.
struct PclDeviceFontRecord {
  ULONG_PTR kind;                     // 1 when its maps apply
  ULONG_PTR size;
  ULONG_PTR deviceFontSetting;        // SettingOffset of fUseDeviceFonts
  ULONG_PTR hpglTextSetting;          // SettingOffset of fUseHPGLText
  const LONG* deviceFontMap;          // by fUseDeviceFonts
  const LONG* hpglTextMap;            // by fUseHPGLText
};

// One resolution's rendering records (model field 47 points to one per resolution).
struct PclResolutionRecords {
  const LONG* pageProtectionKb;       // by iPageProtection (0-3)
  const BYTE* const* halftones;       // by iDitherType: 20-byte halftone entries
  const LONG* rasterScale;            // {x dpi, y dpi, x scale, y scale}, or null
};

// ---------------------------------------------------------------------------------------------
// Services of later parts of the core that the device and the output path call.

// Printer-state caches (printer-state.cpp): every cache back to unknown.
void pdlResetPrinterState(PclPdev* device);
// Job and page control (job-control.cpp).
void pdlResetPageCounters(PclPdev* device);
void pdlResetCursorState(PclPdev* device);
void pdlBeginPageState(PclPdev* device);
void pdlBeginJobState(PclPdev* device);
// The command-script interpreter (script.cpp): slot 29 and the settings-snapshot stack.
LONG pdlEvaluateExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value);
void pdlCopySnapshots(PclPdev* newDevice, PclPdev* oldDevice);
// Soft fonts (soft-font.cpp): kinds 1 and 2 delete the job's temporary fonts, 3 and 4 all.
void pdlCarrySoftFonts(PclPdev* newDevice, PclPdev* oldDevice);
void pdlDropSoftFonts(PclPdev* device);
void pdlDeleteSoftFonts(PclPdev* device, LONG kind);
void pdlCarryLoadedFonts(PclPdev* newDevice, PclPdev* oldDevice);
void pdlPrepareFontDownloadJob(PclPdev* device);
// Device fonts (font-device.cpp).
BOOL pdlLoadGlyphSets(PclPdev* device);
BOOL pdlLoadDeviceFonts(PclPdev* device);
void pdlFreeDeviceFonts(PclPdev* device);
void pdlFreeSharedGlyphSets();
BYTE pdlCodePageToCharset(USHORT codePage);

#endif
