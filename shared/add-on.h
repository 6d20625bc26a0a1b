// The add-on record: what an add-on module's GetFuncTable returns. It tells the driver instance
// how many bytes the add-on appends to each region of the settings record and their default
// content, and gives the host the add-on's hooks and its service table. An in-memory record: one
// pointer-sized slot per field, in this order; the size word is its size in this build.
#ifndef VELMAR_SHARED_ADD_ON_H
#define VELMAR_SHARED_ADD_ON_H

#include <windows.h>

#include <cstddef>

struct CompleteDevmode;
struct DriverInstance;
struct SheetSession;

constexpr ULONG_PTR kAddOnFuncTableKind = 1235;

// The hooks of an add-on.
using AddOnNotifyHook = void (*)(ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR, ULONG_PTR,
                                 ULONG_PTR);
// Called for every sheet session before its pages are created.
using AddOnSheetHook = LONG_PTR (*)(DriverInstance* instance, SheetSession* session,
                                    CompleteDevmode* workingSettings);
using AddOnSheetEndHook = void (*)(DriverInstance* instance, SheetSession* session,
                                   CompleteDevmode* currentSettings, BOOL final);
// Every document event of the printer interface; the result as DrvDocumentEvent's.
using AddOnDocumentEventHook = int (*)(DriverInstance* instance, HANDLE printer, HDC dc,
                                       ULONG eventCode, ULONG inputSize, void* input,
                                       ULONG outputSize, void* output);
// The kernel side's event hook (slot 16): the PCL core's command scripts call it with their module
// events (word 1), the job-finishing core at its page actions (word 0). (instance, device,
// settings, word, module id, event, page counter, the module's part in the settings' DEVMODE
// region, its part in the printer region).
using AddOnScriptEventHook = void (*)(DriverInstance* instance, void* device,
                                      CompleteDevmode* settings, ULONG_PTR word, ULONG_PTR moduleId,
                                      ULONG_PTR event, LONG pageCounter, void* devmodePart,
                                      void* printerPart);
// A command of the host's own user interface for the add-on.
using AddOnUICommandHook = LONG_PTR (*)(HWND owner, DriverInstance* instance,
                                        CompleteDevmode* settings, ULONG_PTR addOnId,
                                        ULONG_PTR command);

// The head of an add-on's service table: the number of services and the table's size; each
// add-on's own record continues with its `count` service pointers.
struct AddOnServiceTable {
  ULONG_PTR count;
  ULONG_PTR size;
};

struct AddOnFuncTable {
  ULONG_PTR kind;                           // 0: kAddOnFuncTableKind
  ULONG_PTR size;                           // 1: sizeof(AddOnFuncTable)
  ULONG_PTR reserved2;                      // 2
  ULONG_PTR idAddOn;                        // 3: the add-on's module id
  ULONG_PTR cbDevmodePart;                  // 4: bytes appended to the document part
  ULONG_PTR cbPrinterPart;                  // 5: bytes appended to the printer part
  ULONG_PTR cbRuntimePart;                  // 6: bytes appended to the runtime part
  const void* pDefaultDevmodePart;          // 7
  const void* pDefaultPrinterPart;          // 8
  const void* pDefaultRuntimePart;          // 9
  ULONG_PTR reserved10;                     // 10
  ULONG_PTR reserved11;                     // 11
  AddOnNotifyHook pfnNotify;                // 12
  ULONG_PTR reserved13;                     // 13
  AddOnSheetHook pfnSheetHook;              // 14
  AddOnSheetEndHook pfnSheetEnd;            // 15
  ULONG_PTR reserved16;                     // 16: AddOnScriptEventHook (kernel side)
  ULONG_PTR reserved17;                     // 17
  ULONG_PTR reserved18;                     // 18
  AddOnDocumentEventHook pfnDocumentEvent;  // 19
  AddOnUICommandHook pfnUICommand;          // 20
  const AddOnServiceTable* pServices;       // 21
};

static_assert(sizeof(AddOnFuncTable) == 22 * sizeof(void*));
static_assert(offsetof(AddOnFuncTable, idAddOn) == 3 * sizeof(void*));
static_assert(offsetof(AddOnFuncTable, pServices) == 21 * sizeof(void*));

// An add-on module's export.
using GetFuncTableEntry = const AddOnFuncTable* (*)();

#endif
