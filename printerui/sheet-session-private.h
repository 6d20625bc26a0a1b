// The property-sheet session: the record that lives as long as one sheet (or one settings call
// without a sheet) and the calls that create, run and end it. Used only inside VelmarU; the UI
// core reaches the record through the driver callback table's session slots alone.
#ifndef VELMAR_PRINTERUI_SHEET_SESSION_PRIVATE_H
#define VELMAR_PRINTERUI_SHEET_SESSION_PRIVATE_H

#include <windows.h>
#include <compstui.h>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

constexpr ULONG_PTR kSheetSessionKind = 278;
constexpr int kSheetTextChars = 260;

// The fMode bits a session keeps (the platform's DM_* values and two of its own).
constexpr ULONG_PTR kSessionModeUpdate = 0x1;  // DM_UPDATE
constexpr ULONG_PTR kSessionModeCopy = 0x2;    // DM_COPY
constexpr ULONG_PTR kSessionModePrompt = 0x4;  // DM_PROMPT
constexpr ULONG_PTR kSessionModeModify = 0x8;  // DM_MODIFY
constexpr ULONG_PTR kSessionModeNoPermission = 0x20;
constexpr ULONG_PTR kSessionModeStore = 0x40;  // every commit also stores the settings
// A device sheet: shown, and stored at every commit.
constexpr ULONG_PTR kDeviceSheetMode = kSessionModePrompt | kSessionModeStore;

// The model fields the session copies when its pages are created, in the order of its copies.
constexpr int kSessionModelFields[] = {17, 18, 19, 20, 22};

using SheetEndFunction = LONG (*)(SheetSession* session, LONG_PTR ignored, LONG final);
using SessionCallbackFunction = LONG_PTR (*)(SheetSession* session, LONG_PTR context,
                                             UIHostEvent* event);

// One zero-filled block: this fixed part, then four settings buffers of the instance's complete
// size (stored, working, defaults, incoming). Each field is one pointer-sized slot or a text of
// kSheetTextChars wide characters.
struct SheetSession {
  ULONG_PTR kind;                      // 278
  ULONG_PTR size;                      // the fixed part's size: where the buffers begin
  LONG_PTR contextValue;               // owner window of a sheet the UI core runs itself
  CompleteDevmode* workingSettings;    // slot 81
  CompleteDevmode* defaultSettings;    // slot 82
  ULONG_PTR devmodeSizeAtStart;        // slot 79
  ULONG_PTR runtimeOffsetAtStart;      // slot 80
  WCHAR printerName[kSheetTextChars];  // the caller's, cut to 259 characters
  PFNCOMPROPSHEET comPropSheet;        // null on the plain path
  HANDLE comPropHandle;
  ULONG_PTR noPermission;
  LPARAM header;  // the caller's DOCUMENT- or DEVICEPROPERTYHEADER
  HANDLE printer;
  SheetEndFunction endFunction;  // EndSheetSession
  LONG_PTR sheetResult;          // 0 cancelled or open, 1 applied
  ULONG_PTR deviceSheet;
  ULONG_PTR documentSheet;
  ULONG_PTR deviceSheetCopy;
  LONG_PTR alternatePageSet;
  LONG_PTR userValue;                       // the UI core's
  HMODULE ownModule;                        // VelmarU
  HMODULE languageModule;                   // VelmarL
  SessionCallbackFunction sessionCallback;  // CallSessionHook
  LONG_PTR busyCount;
  LONG_PTR pageEntryCount;  // the UI core's appended page entries
  UIPageEntry* pageEntries;
  LONG_PTR createdPageCount;  // pages the UI core created
  DriverInstance* instance;
  const void* modelFields[5];  // kSessionModelFields' values at page creation
  ULONG_PTR devmodeSize;
  ULONG_PTR completeSize;
  ULONG_PTR runtimeOffset;
  CompleteDevmode* currentSettings;  // what commits read: always the working buffer
  DEVMODEW* outputDevmode;           // the caller's, may be null
  ULONG_PTR mode;                    // 16 bits of fMode
  ULONG_PTR started;                 // 1 once the settings are loaded
  CompleteDevmode* storedBuffer;
  CompleteDevmode* workingBuffer;
  CompleteDevmode* defaultsBuffer;
  CompleteDevmode* incomingBuffer;
  const DEVMODEW* incomingDevmode;         // the caller's, may be null
  WCHAR printerNameCopy[kSheetTextChars];  // slot 68
  WCHAR title[kSheetTextChars];            // slot 69
  WCHAR aboutTitle[kSheetTextChars];       // slot 70
  ULONG_PTR optionFlag;                    // always 1
  ULONG_PTR codePage;                      // of the language module's version resource
  // What the session keeps so that it never outgrows its caller's buffers or outlives its sheet:
  ULONG_PTR outputCapacity;      // bytes the output DEVMODE may take
  PROPSHEETUI_INFO* sheetInfo;   // whose UserData names the session while it lives
  CompleteDevmode* ownedBuffer;  // a device sheet's settings buffer, freed with it
  ULONG_PTR storeFailed;         // a store of this commit could not write
};

// Everything a session is started with.
struct SheetSessionRequest {
  LONG_PTR contextValue = 0;
  HANDLE printer = nullptr;
  LPCWSTR printerName = nullptr;
  DEVMODEW* output = nullptr;
  ULONG_PTR outputCapacity = 0;
  const DEVMODEW* incoming = nullptr;
  ULONG_PTR mode = 0;
  HANDLE comPropHandle = nullptr;
  PFNCOMPROPSHEET comPropSheet = nullptr;
  LPARAM header = 0;
  BOOL deviceSheet = FALSE;
  BOOL noPermission = FALSE;
  LONG_PTR alternatePageSet = 0;
  PROPSHEETUI_INFO* sheetInfo = nullptr;
  CompleteDevmode* ownedBuffer = nullptr;  // taken over by the session, freed in every case
};

// The two exports' work once the instance is known.
LONG HandleDocumentPropertySheets(DriverInstance* instance, PROPSHEETUI_INFO* info, LPARAM lParam);
LONG HandleDevicePropertySheets(DriverInstance* instance, PROPSHEETUI_INFO* info, LPARAM lParam);

// Creates the session, loads its settings and either finishes it at once (no sheet) or has the
// UI core create the pages. The devmode size for mode 0, -5 without memory, -1 when the output
// is smaller than the devmode; else the finish's or end's result, or under the common UI 1 (the
// pages were created) or 2 (they were not).
SHORT RunPropertySheetSession(DriverInstance* instance, const SheetSessionRequest& request);
// Fills the fixed part that only a shown sheet needs.
void InitSheetSession(SheetSession* session, const SheetSessionRequest& request);
// Callback slot 58's end function: final 0 at each apply, 1 when the sheet goes away.
LONG EndSheetSession(SheetSession* session, LONG_PTR ignored, LONG final);
// 1 done, 2 cancelled, -1 never started or a store or copy failed, -5 no session.
SHORT FinishSheetSession(SheetSession* session, BOOL release, BOOL copyOut);
// Derives the private fields, copies the devmode to the output and, for a device sheet, writes
// the printer part to printer data. 1, or 0 when a write failed (its last error kept).
LONG_PTR StoreSheetSettings(SheetSession* session);
// Callback and UI slot 8: validates, then stores. 1, or 0 when the store failed.
LONG_PTR CommitSettings(SheetSession* session);
// The code page of a module's first "\VarFileInfo\Translation" entry; 0 without one.
ULONG_PTR GetResourceCodePage(HMODULE module);
// The session callback (slot 56): the instance's item-event service with the event.
LONG_PTR CallSessionHook(SheetSession* session, LONG_PTR context, UIHostEvent* event);

#endif
