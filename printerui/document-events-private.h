// The printer interface's document events, used only inside VelmarU: the DCs it follows, the
// job's settings read from a DC, the print-to-file step, the journal hand-off, the font escapes
// and the page mark the journal player sends.
#ifndef VELMAR_PRINTERUI_DOCUMENT_EVENTS_PRIVATE_H
#define VELMAR_PRINTERUI_DOCUMENT_EVENTS_PRIVATE_H

#include <windows.h>

#include <string>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// ---- The document events ----
// The printer interface export that the graphics engine calls around every DC of the driver's
// printers (PFN_DrvDocumentEvent).
extern "C" int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in,
                                       ULONG outSize, PVOID out);
// The per-event worker chain: VelmarU's own work, the print-time answers carried over a reset,
// the add-ons' hooks and the macro check. 0 without an instance.
int ProcessDocumentEvent(DriverInstance* instance, LPCWSTR printerName, HANDLE printer, HDC dc,
                         int event, ULONG inSize, void* in, ULONG outSize, void* out);
// VelmarU's own work of one event.
int DispatchDocumentEvent(DriverInstance* instance, LPCWSTR printerName, HANDLE printer, HDC dc,
                          int event, ULONG inSize, void* in, ULONG outSize, void* out);
// Carries the print-time answers of the DC's job into the DEVMODE a reset brings. 1 for events
// 1, 3 and 5 and whenever the DC gives no settings, else 0.
int CarryJobAnswers(DriverInstance* instance, HANDLE printer, HDC dc, int event, ULONG inSize,
                    void* in, ULONG outSize, void* out);
// The document-event hooks of the instance's add-ons whose rule holds for the job; the last
// non-zero answer, else 0. Stops after a hook answers -1.
int CallAddOnDocumentEventHooks(DriverInstance* instance, HANDLE printer, HDC dc, int event,
                                ULONG inSize, void* in, ULONG outSize, void* out);
// Whether the DC's job is the macro manager's download or a font download (events 3-13 only).
BOOL IsDownloadJob(DriverInstance* instance, HDC dc, int event);
// Whether the start of a document with `settings` asks the print-time job dialogs: when the
// instance asks them at print time, and never for a job the journal player replays.
BOOL AsksPrintTimeJobDialogs(const DriverInstance* instance, const CompleteDevmode* settings);
// Fills the calling program's name and file version into the job's settings when they are empty.
void StampCallerApplication(DriverInstance* instance, HDC dc);

// ---- The job's settings on the DC ----
// A zeroed global copy of the settings the DC's device holds (escape 15002 for the size, 15000
// for the record), with its size; null when the DC gives no size or the copy cannot be made.
// Freed with FreeJobSettings.
CompleteDevmode* ReadJobSettings(HDC dc, ULONG* size);
// Zeroes a copy of ReadJobSettings (it may hold the job's password and user code) and frees it;
// null is let be.
void FreeJobSettings(CompleteDevmode* settings);
// Writes a changed copy back (escape 15001); TRUE when the device took it.
BOOL WriteJobSettings(HDC dc, const CompleteDevmode* settings, ULONG size);
// A private escape of VelmarU on the DC. Its escape event comes back into DrvDocumentEvent on the
// same thread, which ends it at once.
int SendDriverEscape(HDC dc, ULONG escape, ULONG inSize, const void* in, ULONG outSize, void* out);
// Whether the DC's device answers `escape` (QUERYESCSUPPORT).
BOOL DeviceSupportsEscape(HDC dc, ULONG escape);

// ---- The DCs followed ----
// The 10-entry list of live DCs with their instance and printer name, and each DC's document
// state (also for a DC the list cannot hold). Every call takes the list's lock.
constexpr int kDocumentDcListSize = 10;
// Lists a DC; FALSE when the list is full.
BOOL AddDocumentDc(HDC dc, DriverInstance* instance, LPCWSTR printerName);
// The instance and printer name of a listed DC; FALSE when it is not listed.
BOOL FindDocumentDc(HDC dc, DriverInstance** instance, std::u16string* printerName);
// Frees the DC's list entry, when it has one.
void RemoveDocumentDc(HDC dc);
// The kinds of global blocks a DC's document state keeps.
enum class DocumentDcBlock {
  JournalPath,  // the journal file made for the running document; its name
  OutputCopy,   // the print-to-file name the document's output points at
};
// Keeps `block` (null to keep none) as the DC's block of `kind`; the block kept before, which
// the caller now owns.
LPWSTR ExchangeDocumentDcBlock(HDC dc, DocumentDcBlock kind, LPWSTR block);
// The extra reference on VelmarU taken for the DC; TakeDocumentDcReference gives it back (null
// when none was taken) and forgets it.
void KeepDocumentDcReference(HDC dc, HMODULE reference);
HMODULE TakeDocumentDcReference(HDC dc);

// ---- Print to file ----
// The print-to-file step of the start of a document: 1 to go on, -1 when the user cancelled.
int PromptPrintToFile(DOCINFOW* document, HANDLE printer, HDC dc, DriverInstance* instance);
// The Save As dialog for the print-to-file name; 1 with the name in `name` (kPrintFileNameChars
// characters), 0 cancelled or failed.
constexpr DWORD kPrintFileNameChars = 256;
int AskPrintToFileName(DriverInstance* instance, LPWSTR name);
// The window that owns the print-to-file dialog and its error box (null for none). When this
// thread has a visible window, no owner is used and this thread's input is attached to the
// thread of that window's last active pop-up: `attachedThread` receives that thread (0 for none),
// which the caller detaches after the dialog.
HWND GetMessageOwnerWindow(DWORD* attachedThread);

// ---- The journal hand-off ----
// Start of a document: a recording device gets the output name, the document name and a new
// journal file, which becomes the document's output. 1, or -1 (error 1223) when no journal file
// can be made.
int BeginJournalHandOff(HANDLE printer, HDC dc, DriverInstance* instance, DOCINFOW* document);
// End of a document, or its abort: starts the journal player on the journal, or deletes the
// journal. 1, or -1 when the player cannot be started.
int EndJournalHandOff(HDC dc, DriverInstance* instance, BOOL abort);
// Makes a new journal file in the temporary directory into `name` (null: only the size); the
// buffer size in bytes it needs.
ULONG MakeJournalTempFileName(LPWSTR name);
// Deletes the journal made for the DC that was never handed to the player.
void DiscardDocumentJournal(HDC dc);
// Start of a page when the device counts pages.
void OnFirstPageStart(HDC dc, DriverInstance* instance);

// ---- Font escapes ----
// The printer's soft-font files and font database, sent at the creation of the DC. 1.
int DownloadFontFiles(DriverInstance* instance, HANDLE printer, HDC dc);
// Sends the file a printer-data value names with `escape`.
void SendPrinterValueFile(HANDLE printer, HDC dc, LPCWSTR valueName, ULONG escape);
// The DC's TrueType families' styles as FontFamilyEntry records (escape 15010).
void SendFontFamilyList(HDC dc, DriverInstance* instance);
// Whether a face name holds a word of the exclusion list (string 850 of VelmarU).
BOOL IsExcludedFace(LPCWSTR faceName);

// ---- The page mark ----
// Escape event 15212 of the journal player: 1 when the page mark was answered, else 0.
int HandlePageMarkEscape(DriverInstance* instance, HDC dc, ULONG escape, ULONG inSize,
                         const void* in, ULONG outSize, void* out);
// The watermark add-on's record of the instance (module id 6969, with its add-on record); null
// when the instance has none.
const CoreModuleRecord* FindWatermarkModule(const DriverInstance* instance);
// At the end of a cell of a replayed job: the watermark add-on draws the job's watermark into
// the cell the page-mark record describes.
void DrawCellWatermark(DriverInstance* instance, HDC dc, CompleteDevmode* settings,
                       const ExtendedJobRecord* record);
// The watermark add-on's document part of `settings`; null when the instance has no watermark
// add-on.
void* GetWatermarkDocPart(const DriverInstance* instance, CompleteDevmode* settings);

// ---- The print-time job dialogs ----
// Shows the dialogs the job's type and switches ask for (none for iJobFinishType 2, which also
// writes nothing back) and writes the job's settings back to the DC with iCancelJob 1 when the
// user cancelled, else iCancelJobNo 1. `settings` (`size` bytes) is the job's copy read from the
// DC; without the instance's language module the job counts as answered.
void PrintTimeJobDialogs(DriverInstance* instance, HANDLE printer, HDC dc,
                         CompleteDevmode* settings, ULONG size);

// ---- The macro manager's part of a job ----
// With the model's macro descriptor: 1 for the creation of a DC, CheckMacroBeforeJob's answer
// at the start of a document, else 0; 0 for every event without a descriptor.
int CheckMacroDocumentEvent(DriverInstance* instance, LPCWSTR printerName, HANDLE printer, HDC dc,
                            int event);
// The start of a document: a capture the printer set up ("MacroCreateName" naming a file not
// made yet) is offered to the job; a macro chosen but not downloaded is used only when the user
// agrees. 1, or -1 when the user cancelled the job at the capture question.
int CheckMacroBeforeJob(DriverInstance* instance, HDC dc, HANDLE printer, LPCWSTR printerName);
// Prints the one empty page of a "Downloading" job with `settings`, whose iMacroMode tells the
// printer what to do with the macro; FALSE when no DC can be made.
BOOL RunMacroDownloadJob(HWND page, HANDLE printer, LPCWSTR driverName, LPCWSTR printerName,
                         LPCWSTR port, const CompleteDevmode* settings);

#endif
