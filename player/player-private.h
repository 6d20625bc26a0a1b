// The journal player's state and the operations its files share: the program shell, the journal
// file wrappers, the record dispatcher, the sheet plan, the cell placement, the cell mapping with
// its borders and page marks, and the job control of the second print job.
#ifndef VELMAR_PLAYER_PLAYER_PRIVATE_H
#define VELMAR_PLAYER_PLAYER_PRIVATE_H

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "player/bitmap-replay-private.h"
#include "player/drawing-objects-private.h"
#include "player/path-replay-private.h"
#include "shared/journal-format.h"
#include "shared/journal-reader.h"
#include "shared/private-escapes.h"

namespace player {

// --- Metrics ---

// A device's measures in its own units: printable size, paper size, resolution and the four
// margins between them.
struct DeviceMetrics {
  SIZE printable;
  SIZE paper;
  SIZE resolution;
  RECT margins;  // left, top, right, bottom
};

// A grid of cells over a placed area.
struct BorderGrid {
  WORD rows;
  WORD columns;
  LONG x, y, width, height;
};

// --- The sheet plan ---

// LogicalPage cell flags.
constexpr DWORD kCellBlank = 0x01;
constexpr DWORD kCellQuarterTurn = 0x02;
constexpr DWORD kCellTurn90 = 0x04;
constexpr DWORD kCellTurn180 = 0x08;
// LogicalPage list flags.
constexpr BYTE kPageIsCover = 0x02;

// One recorded page, blank page, repeat or poster tile, placed as a cell of a side.
struct LogicalPage {
  PageIndexEntry entry{};
  int devmode = 0;  // index of the DEVMODE in force into PlayerContext::devmodes
  SHORT paperSize = 0, defaultSource = 0, orientation = 0, copies = 0;
  DeviceMetrics metrics{};
  LONG bodyPageNumber = 0;  // -1 for a held-back page
  LONG tileIndex = 0, overlapX = 0, overlapY = 0, extraAcross = 0, extraDown = 0;
  DWORD cellFlags = 0;
  LONG rotationExtent = 0, scaleX = 1000, scaleY = 1000;
  POINT viewportOrigin{}, windowOrigin{}, clipOrigin{};
  SIZE viewportExtent{}, windowExtent{}, clipExtent{};
  BorderGrid grid{};
  RECT content{};
  BYTE listFlags = 0;
  // In a booklet: the sheets of its signature outside the sheet this page lies on, as the booklet
  // order planned them; the creep of its side grows with it.
  LONG sheetsOutside = 0;
  // In a booklet: the pages of its signature (0 without signatures).
  LONG signaturePages = 0;
};

// SheetSide flags.
constexpr DWORD kSideBlank = 0x001;
constexpr DWORD kSideInstruction = 0x004;
constexpr DWORD kSidePrompt = 0x008;
constexpr DWORD kSideForcedLandscape = 0x010;
constexpr DWORD kSideBack = 0x040;
constexpr DWORD kSideCopy = 0x080;
constexpr DWORD kSideTurn180 = 0x100;
// SheetSide marks.
constexpr DWORD kSideMarkCover = 0x001;

// One printed side: its cells and everything its output needs.
struct SheetSide {
  SheetSide* next = nullptr;
  SheetSide* previous = nullptr;
  std::vector<LogicalPage*> cells;  // empty for a blank side; a copy shares its original's
  PageIndexEntry entry{};
  int devmode = 0;
  SHORT paperSize = 0, defaultSource = 0, orientation = 0, copies = 0, duplex = 0;
  DeviceMetrics metrics{};
  POINT borderTotals{};
  DWORD flags = 0;
  LONG repeatNumber = 0, sideNumber = 0, copyIndex = 0, sheetIndex = 0;
  LONG posterTiles = 0;
  BorderGrid grid{};
  LONG insets[4] = {};  // left, top, right, bottom
  LONG borderScale = 1000;
  DWORD marks = 0;
};

// One physical sheet: its front and, in duplex, its back.
struct Sheet {
  SheetSide* front = nullptr;
  SheetSide* back = nullptr;
  LONG index = 0;
};

// --- The context ---

// PlayerContext sheet-state bits.
constexpr DWORD kStateDuplex = 0x01;
constexpr DWORD kStateInstructionRun = 0x02;
// PlayerContext cell flags.
constexpr DWORD kPlayQuarterTurn = 0x01;
constexpr DWORD kPlayTurn90 = 0x02;
constexpr DWORD kPlayTurn180 = 0x04;
constexpr DWORD kPlayPageMarkRefused = 0x40;
constexpr DWORD kPlayDeleteJournal = 0x80;

// The error field.
constexpr int kPlayFailed = 1;
constexpr int kPlayCancelled = 2;

struct DeviceMetricsCache;

// The player's one record of state.
struct PlayerContext {
  // The plan: every page and side it made (which own them), the side chain in printing order,
  // and the sheets over it.
  std::vector<std::unique_ptr<LogicalPage>> pagePool;
  std::vector<std::unique_ptr<SheetSide>> sidePool;
  std::vector<SheetSide*> chain;
  std::vector<Sheet> sheets;
  std::vector<LogicalPage*> heldPages;
  LogicalPage* frontCover = nullptr;
  LogicalPage* backCover = nullptr;

  SheetSide* currentSide = nullptr;
  LogicalPage* currentCell = nullptr;
  size_t currentCellIndex = 0;
  DeviceMetricsCache* metricsCache = nullptr;
  DWORD sheetState = 0;
  ABORTPROC abortProc = nullptr;
  HINSTANCE instance = nullptr;
  HMODULE languageModule = nullptr;
  HANDLE journalFile = INVALID_HANDLE_VALUE;
  HDC printerDC = nullptr;
  // The information context the plan was measured on, kept from the plan's end until the
  // printer's DC is made, so that the driver stays loaded from one to the other.
  HDC measuresDC = nullptr;
  HWND window = nullptr;
  int error = 0;
  int done = 0;
  DWORD cellFlags = 0;
  WORD documentFlags = 0;
  DWORD escapeBlockSize = 0;
  LONG escapeBlockPosition = 0;
  int graphicsMode = 0;
  LONG rotationExtent = 0;
  LONG cellScaleX = 1000, cellScaleY = 1000;
  HRGN cellClip = nullptr;
  int cellOpen = 0;
  DWORD sideCount = 0, pageCount = 0;
  LONG sheetsPrinted = 0;
  SHORT cellNumber = 0;
  FinishingSettings finishing{};
  DWORD copies = 1;
  WORD repeatValue = 0;
  std::vector<DWORD> cellMaps[2];
  DWORD messageId = 0;
  std::u16string messageText;
  bool hasMessageText = false;
  LONG baseOffset = 0;
  LONG pathDepth = 0;
  std::vector<DWORD> offsetTable;
  int pathSupport = 0;
  int cellClipAnswer = 0, cellTransformAnswer = 0;
  // The document header's parts.
  DocumentHeader header{};
  std::u16string deviceName, portName, documentName, outputPort;
  std::vector<BYTE> headerDevmode;
  std::string journalPath;
  std::u16string journalPathWide;
  // Key (journal position) of the inline font while a font is defined inside an escape.
  DWORD inlineFontBase = 0;
  DWORD selectedClipKey = 0, builtClipKey = 0;
  HRGN clipRegion = nullptr;
  std::vector<InsertEntry> inserts;
  // The drawing replay's objects and palettes.
  DrawingObjects objects;
  BitmapReplay bitmaps;

  // The journal as its reader took it apart, and the DEVMODEs in force for the pages: the
  // header's first, then each record 2's in index order.
  journal_reader::Journal journal;
  std::vector<std::vector<BYTE>> devmodes;
  // The records of the page being played, by journal position.
  const journal_reader::JournalPage* cellPage = nullptr;
  // Paper, margins and gutter of the booklet's signature as the booklet order rewrote them.
  WORD bookletSignature = 0;
};

// --- Program shell ---
// WinMain's work on the command line given, ANSI and wide (both with the program name first);
// the exit code is the error field.
int PlayerMain(HINSTANCE instance, const char* ansiCommandLine, const char16_t* wideCommandLine);
bool ParseCommandLine(char* commandLine, char** journalPath, char** languageModule);
bool ParseCommandLineWide(char16_t* commandLine, char16_t** journalPath, char16_t** languageModule,
                          bool* deleteJournal);
bool RegisterPlayerClass(PlayerContext* context);
LRESULT CALLBACK PlayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool OpenJournal(PlayerContext* context);
DWORD WINAPI PlayerThread(LPVOID parameter);
int DispatchRecord(PlayerContext* context);
BOOL CALLBACK PlayerAbortProc(HDC dc, int error);
void ClosePlayer(PlayerContext* context, bool release);
// The process-wide context.
PlayerContext& Context();

// --- Strings ---
// The text of `code` in `slot` (0-3) of the string buffer; code -1 frees the buffer.
const char16_t* GetPlayerString(PlayerContext* context, int code, int slot);
const char16_t* GetPlayerMessage(PlayerContext* context, int code, UINT id);
// The message table back to its first ids (a new run).
void ResetPlayerMessages();
constexpr int kMessageTitle = 16385;
constexpr int kMessageClassName = 16386;
constexpr int kMessageError = 1;
constexpr int kMessagePrintingFile = 201;
constexpr int kMessagePrintingPage = 202;
constexpr int kMessageManualDuplex = 203;

// --- Journal file wrappers ---
HANDLE OpenJournalFile(PlayerContext* context, const char16_t* path, bool writable);
bool ReadJournal(HANDLE file, void* buffer, DWORD count);
bool WriteJournalFile(HANDLE file, const void* buffer, DWORD count);
bool SeekJournal(HANDLE file, const PlayerContext* context, LONG distance, DWORD method);
LONG TellJournal(HANDLE file, const PlayerContext* context);
bool DeleteFileIfPresent(const char16_t* path);
void CloseFileHandle(HANDLE file);
bool MakeTempFileName(const char* prefix, std::string* path);
bool ReadWholeFile(const char16_t* path, std::string* bytes);
void DeleteShadowFile(PlayerContext* context, const char16_t* journalPath);
// Whether `path` names a journal the hand-off left in the temporary directory ("KRL*.tmp"
// directly in it), the only files `-d` deletes.
bool IsHandOffJournalPath(const char16_t* path);

// --- Record dispatch ---
// Skips the body of the record whose type byte stands just before the journal position, its size
// from the journal reader.
bool SkipRecordBody(PlayerContext* context, BYTE type);

// --- The sheet plan ---
bool LoadJournalIndex(PlayerContext* context);
bool ReadFinishingRecord(PlayerContext* context);
bool ReadOffsetTable(PlayerContext* context);
bool ReadPageIndex(PlayerContext* context, std::vector<LogicalPage*>* pages);
bool ReadInsertTable(PlayerContext* context, bool skip);
// The most pages and sides one job's plan may hold (200,000), or a tighter bound a caller sets, as
// the fuzz target does: a plan beyond it fails the job.
void LimitPlanEntries(size_t entries);
bool BuildPagePlan(PlayerContext* context, std::vector<LogicalPage*>* pages);
bool FinishSheetPlan(PlayerContext* context);
// Deletes the information context the plan was measured on, once the printer's DC is made (or
// the job ends without one).
void DeleteMeasuresDC(PlayerContext* context);
void LinkSheets(PlayerContext* context);
void FreeSheetPlan(PlayerContext* context);
bool IsLastCellOfSide(const PlayerContext* context);
// The DEVMODE that applies to a side (its paper size from the side's page-index entry) or page.
std::vector<BYTE> ReadSideDevmode(const PlayerContext* context, const SheetSide* side);
std::vector<BYTE> ReadPageDevmode(const PlayerContext* context, const LogicalPage* page);
int CellsPerSide(const PlayerContext* context);
bool IsDuplex(const PlayerContext* context);
LogicalPage* NewPage(PlayerContext* context);
LogicalPage* NewBlankPage(PlayerContext* context, const LogicalPage* like);
SheetSide* NewSide(PlayerContext* context, const SheetSide* copyOf);

// --- Metrics and placement ---
bool GetDeviceMetrics(PlayerContext* context, const std::vector<BYTE>& devmode, int level,
                      DeviceMetrics* metrics);
void FreeDeviceMetricsCache(PlayerContext* context);
bool PlanSideGeometry(PlayerContext* context);
void PlaceCells(PlayerContext* context, SheetSide* side);
void PlaceNaturalCell(PlayerContext* context, SheetSide* side, LogicalPage* page);
void PlaceCoverCell(PlayerContext* context, SheetSide* side, LogicalPage* page);
bool MeasureSide(PlayerContext* context, SheetSide* side);
POINT AlignOffset(const PlayerContext* context, const SheetSide* side, const LogicalPage* cell,
                  LONG availableWidth, LONG availableHeight, LONG usedWidth, LONG usedHeight,
                  bool backRule);
void FitInside(LONG availableWidth, LONG availableHeight, LONG* width, LONG* height, bool shrink);
WORD MirrorHorizontally(WORD code);
WORD MirrorVertically(WORD code);
WORD QuarterTurnAlignment(WORD code, bool clockwise);

// --- Mapping, borders and marks ---
void ResetSideMapping(PlayerContext* context, const SheetSide* side);
void StartCellMapping(PlayerContext* context, const LogicalPage* cell);
// The booklet's gutter and creep shift of a cell, in device units.
POINT GutterShift(const PlayerContext* context, const SheetSide* side, const LogicalPage* cell);
void SendCellTransform(PlayerContext* context, const LogicalPage* cell, POINT shift);
void SendCellClip(PlayerContext* context, const RECT* clip);
void ComputeGrid(PlayerContext* context, SheetSide* side, LONG width, LONG height, int rows,
                 int columns, bool keepUnturned, POINT* totals);
void ComputeBorderScale(PlayerContext* context, SheetSide* side, LONG width, LONG height, int rows,
                        int columns, bool keepUnturned);
LONG ScaleBorderLength(const PlayerContext* context, const SheetSide* side, LONG length);
void DrawGridLines(PlayerContext* context, const SheetSide* side, const BorderGrid& grid,
                   bool shadow, bool cellMode);
void DrawCornerMarks(PlayerContext* context, const SheetSide* side, const BorderGrid& grid);
void SendPageMark(PlayerContext* context, const LogicalPage* cell, WORD mark);
void SendSidePageMark(PlayerContext* context, const SheetSide* side, WORD mark);
// Escape 15206's query of the driver's side order.
constexpr WORD kDeviceQuerySideOrder = 8;

// --- Job control ---
bool PlayDocHeader(PlayerContext* context);
bool StartPlayerDoc(PlayerContext* context);
bool PlayDocEscapes(PlayerContext* context);
int AdvanceToNextCell(PlayerContext* context);
bool ResetSideDC(PlayerContext* context, SheetSide* side);
void SendSideEscapes(PlayerContext* context, SheetSide* side);
void StartSide(PlayerContext* context, SheetSide* side);
void StartCell(PlayerContext* context, LogicalPage* cell);
int PlayBlankSide(PlayerContext* context);
void EndCurrentCell(PlayerContext* context);
bool PlayEndOfPage(PlayerContext* context);
void EndPlayerDoc(PlayerContext* context);
void ShowManualDuplexPrompt(PlayerContext* context, LONG sheetsPrinted);
// The prompt's text with the count in place of its first %d and %% as %; every other % sequence
// stays as it is written.
std::u16string FormatPromptText(const std::u16string& text, LONG count);

}  // namespace player

#endif
