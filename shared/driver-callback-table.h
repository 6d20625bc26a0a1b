// The driver callback table: VelmarU's services for the UI core and, through the UI core's add-on
// support, for add-on modules. VelmarU hands it to the UI core with every sheet session and the
// driver instance keeps a pointer to it. Its first nine services are also written into the UI
// core's own table, so both tables reach them by the same slot numbers.
//
// An in-memory table: 119 pointer-sized slots in this order, then one zero entry. It is constant
// and shared by every driver instance and session.
#ifndef VELMAR_SHARED_DRIVER_CALLBACK_TABLE_H
#define VELMAR_SHARED_DRIVER_CALLBACK_TABLE_H

#include <windows.h>

#include <cstddef>

#include "shared/driver-instance.h"

// Lays out, as one struct of function pointers, the calls that VelmarU offers, so that a service
// can be reached by member name or by slot number. The services are keyed by what the caller
// holds: a driver instance, a settings record with its instance, a sheet session, an add-on's
// private state or a window. A caller with only a session can get its instance and settings from
// the session slots and pass them on to the instance and settings slots. Position is the contract,
// so the assertions at the end stop the build when the total size or a checked slot moves.
struct UIControlType;
// The table uses these types through pointers alone, so incomplete declarations are enough and
// their definitions need not be included here.
struct UIPageDefinition;
struct UIPageEntry;
struct HtmlViewHostValues;

// The nine host services that slots 0-8 of both tables hold.
using LoadPrinterSettingsService = LONG_PTR (*)(DriverInstance* instance, HANDLE printer,
                                                CompleteDevmode* settings, LPCWSTR printerName,
                                                const DEVMODEW* devmode);
using GetDriverInfoService = const void* (*)(DriverInstance* instance, LONG kind);
// The mode points at 0, 1 or 2.
using SetDuplexModeService = LONG_PTR (*)(DriverInstance* instance, CompleteDevmode* settings,
                                          const LONG* mode);
using SetCopyCountService = LONG_PTR (*)(DriverInstance* instance, CompleteDevmode* settings,
                                         const LONG* copies, LONG* copiesSet);
// `entries` holds `*maxCount` 32-bit source codes, then as many 24-character names.
using GetPaperSourceListService = LONG_PTR (*)(DriverInstance* instance, CompleteDevmode* settings,
                                               const LONG* maxCount, void* entries);
// `position` receives {current position, source count}.
using SetPaperSourceService = LONG_PTR (*)(DriverInstance* instance, CompleteDevmode* settings,
                                           const LONG* sourceCode, LONG* position);
using SetOrientationService = LONG_PTR (*)(DriverInstance* instance, CompleteDevmode* settings,
                                           const LONG* orientation);
using CommitSettingsService = LONG_PTR (*)(SheetSession* session);

// Slots 0-8 of both tables; the host copies its own into the UI table as a whole.
struct HostServices {
  LoadPrinterSettingsService loadPrinterSettings;  // 0
  // The one service type not declared above; it has to come in through shared/driver-instance.h,
  // so that include must stay ahead of this struct.
  RuleEvaluatorService evaluateSettingExpression;  // 1
  // The answer is an untyped, read-only pointer: the caller has to cast it to the type that
  // belongs to the kind it asked for, and the compiler cannot check that match.
  GetDriverInfoService getDriverInfo;              // 2
  SetDuplexModeService setDuplexMode;              // 3
  // The requested count is read through one pointer and the count set comes back through another,
  // so a caller can compare the two instead of assuming that its request was taken as it stood.
  SetCopyCountService setCopyCount;                // 4
  // The names begin after room for *maxCount codes, not after the codes actually filled in. With
  // *maxCount = 10 the codes take bytes 0 to 39 and the first name starts at byte 40, even if the
  // list has only three sources.
  GetPaperSourceListService getPaperSourceList;    // 5
  // The position argument must point at two LONGs, 8 bytes in all; a single LONG would be overrun
  // by the source count.
  SetPaperSourceService setPaperSource;            // 6
  SetOrientationService setOrientation;            // 7
  // Takes the sheet session where its neighbours take an instance and a settings record, so it can
  // only be called while a session exists.
  CommitSettingsService commitSettings;            // 8
};

// Must change together with HostServices. The services after it in the driver table are numbered
// from 9, so a tenth host service would move each of them by one.
constexpr size_t kHostServiceCount = 9;
// Copying the struct as a whole is only right if it is exactly nine pointers without padding: 72
// bytes in a 64-bit build, 36 in a 32-bit one.
static_assert(sizeof(HostServices) == kHostServiceCount * sizeof(void*));

// Shapes that many slots share.
using InstanceQuery = LONG (*)(DriverInstance* instance);
using InstanceNumberQuery = LONG (*)(DriverInstance* instance, LONG number);
using SettingsQuery = LONG (*)(DriverInstance* instance, CompleteDevmode* settings);
using SettingsIndexQuery = LONG (*)(DriverInstance* instance, CompleteDevmode* settings,
                                    LONG index);
using SessionQuery = LONG (*)(SheetSession* session);
using SessionTableQuery = const void* (*)(SheetSession* session);
using SessionModuleQuery = HMODULE (*)(SheetSession* session);
using SessionTextQuery = LPCWSTR (*)(SheetSession* session);
using SessionSettingsQuery = CompleteDevmode* (*)(SheetSession* session);
using SessionSetter = void (*)(SheetSession* session, LONG_PTR value);
// An add-on's private area, as the UI core's add-on support created it.
using AddOnStateQuery = LONG_PTR (*)(DriverInstance* instance, void* state);
using AddOnWindowQuery = LONG_PTR (*)(HWND window, DriverInstance* instance);
using AddOnStateSettingsQuery = CompleteDevmode* (*)(DriverInstance* instance, void* state);
using HostCreateAddOnStateService = void* (*)(DriverInstance* instance, HWND window,
                                              LONG_PTR privateSize, HMODULE addOnModule,
                                              HMODULE languageModule);
using HostControlTypeService = LONG_PTR (*)(DriverInstance* instance,
                                            const UIControlType* controlType, HMODULE module,
                                            LPCWSTR classPrefix);

// Slot n lies at byte n * sizeof(void*), so inserting, removing or reordering a member silently
// redirects any caller that goes by number. A new service can't simply be put beside related ones.
struct DriverCallbackTable {
  // Held by value, not through a pointer: the nine services are themselves the first nine words of
  // the table, which makes the slot numbers agree with the UI table.
  HostServices hostServices;  // 0-8: shared with the UI table
  // Settings provider, extension and reload.
  LONG(*queryProviderSetting)
  (DriverInstance* instance, CompleteDevmode* settings, LONG code,
   LONG* answer);  // 9
  // Unlike slot 9 there is no answer pointer. The value is the return value itself, so a caller
  // can tell a fallback from a real answer only by choosing a fallback that no real answer can
  // equal.
  LONG(*queryProviderOption)
  (DriverInstance* instance, CompleteDevmode* settings, LONG code,
   LONG fallback);  // 10
  // Returns nothing, so the caller gets no success or failure from the call itself.
  void (*hostReloadPrinterSettings)(DriverInstance* instance, CompleteDevmode* settings,
                                    const LONG* valueOffsets);  // 11
  InstanceQuery canReloadPrinterSettings;                       // 12
  // The About box's module list.
  InstanceQuery getModuleListCount;                                  // 13
  InstanceNumberQuery getModuleListRow;                              // 14
  InstanceNumberQuery getModuleStringId;                             // 15
  // Spelled out because InstanceNumberQuery returns a LONG, which stays 32 bits wide in 64-bit
  // Windows and would cut off the text pointer.
  LPCWSTR (*getModuleFileName)(DriverInstance* instance, LONG row);  // 16
  InstanceNumberQuery isKernelModeModule;                            // 17
  // Paper, orientation and picture settings.
  SettingsQuery isPortrait;                   // 18
  // The settings queries take the record as an argument, so the caller decides which settings copy
  // is asked about; the instance must be the one the record belongs to.
  SettingsQuery getMirror;                    // 19
  SettingsQuery getNegative;                  // 20
  SettingsQuery getEdgeToEdge;                // 21
  SettingsQuery getPaperKind;                 // 22
  SettingsQuery getPaperUnits;                // 23
  SettingsIndexQuery isPaperSizeAvailable;    // 24
  SettingsIndexQuery isOrientationAvailable;  // 25
  SettingsQuery getMultiSeparatorLines;       // 26
  SettingsQuery getMinCustomPaperWidth;       // 27
  SettingsQuery getMinCustomPaperHeight;      // 28
  SettingsQuery getMaxCustomPaperWidth;       // 29
  SettingsQuery getMaxCustomPaperHeight;      // 30
  SettingsQuery getScale;                     // 31
  SettingsQuery getRotation;                  // 32
  SettingsQuery getPaperDimensionUnit;        // 33
  SettingsQuery getMultiImage;                // 34
  // This slot and the next break the run of settings queries: they take a number and no settings
  // record. Code that walks slots 18 to 45 with one function type would pass a pointer where a
  // LONG is expected.
  InstanceNumberQuery queryProviderListA;     // 35
  InstanceNumberQuery queryProviderListB;     // 36
  SettingsQuery getTopMargin;                 // 37
  SettingsQuery getLeftMargin;                // 38
  SettingsQuery getBottomMargin;              // 39
  SettingsQuery getRightMargin;               // 40
  SettingsQuery getPaperWidth;                // 41
  SettingsQuery getPaperHeight;               // 42
  SettingsQuery getPaperMeasureSystem;        // 43
  SettingsQuery getPaperSizeCount;            // 44
  SettingsQuery hostGetOrientationCount;      // 45
  // From here two slots take the instance alone, since no settings record is part of the question.
  InstanceQuery getPaperSizeItemOffset;       // 46
  InstanceQuery getOrientationItemOffset;     // 47
  // Single printer-driver values, as decimal text.
  LONG (*readPrinterDriverDataInt)(LPCWSTR printerName, LPCWSTR valueName,
                                   LONG fallback);  // 48
  // Keyed by printer name and value name, with no instance, so it can be called before or without
  // one.
  LONG (*writePrinterDriverDataInt)(LPCWSTR printerName, LPCWSTR valueName,
                                    LONG number);  // 49
  // Forwarders to the UI table.
  LONG_PTR(*hostAddPageDescriptors)
  (DriverInstance* instance, LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e,
   LONG_PTR f);  // 50
  // The last argument is not used by the service but is part of the signature and must still be
  // passed.
  LONG_PTR(*hostDialogNotify)
  (DriverInstance* instance, HWND window, UINT code,
   LONG_PTR ignored);  // 51
  LONG(*hostGetControlValue)
  (HWND window, DriverInstance* instance, LONG offset,
   LONG which);  // 52
  // The value comes before the selector, and both are LONG, so swapping them compiles without
  // complaint.
  LONG(*hostSetControlValue)
  (HWND window, DriverInstance* instance, LONG offset, LONG value,
   LONG which);  // 53
  void* (*hostGetControlString)(HWND window, DriverInstance* instance, LONG offset,
                                LONG which);  // 54
  // Takes the length in bytes, not characters: a wide string of 10 characters with its terminator
  // is 22 bytes.
  void* (*hostSetControlData)(HWND window, DriverInstance* instance, LONG offset,
                              const void* source, LONG byteCount, LONG which);  // 55
  // Session calls.
  LONG_PTR(*callSessionCallback)
  (SheetSession* session, LONG_PTR context,
   UIHostEvent* event);  // 56
  LONG_PTR(*callComPropSheet)
  (SheetSession* session, HANDLE handle, LONG function, LPARAM lParam1, LPARAM lParam2);  // 57
  LONG (*endSheetSessionCall)(SheetSession* session, LONG_PTR a, LONG final);             // 58
  // Session fields.
  SessionTableQuery getSheetPageList;                                         // 59: model table 17
  // These table queries return const void*, so the caller must cast to the row type of the model
  // table named beside the slot and must not write through the result.
  SessionTableQuery getSheetDialogList;                                       // 60: model table 22
  SessionTableQuery getSheetChangeMessages;                                   // 61: model table 18
  SessionTableQuery getSheetPageLeaveMessages;                                // 62: model table 19
  SessionTableQuery getSheetApplyMessages;                                    // 63: model table 20
  const HtmlViewHostValues* (*getSheetHtmlViewValue)(SheetSession* session);  // 64: model value 79
  // The bridge from session calls to instance calls: an event handler that was given only a
  // session gets here the instance that the slots above ask for.
  DriverInstance* (*getSheetInstance)(SheetSession* session);                 // 65
  SessionModuleQuery getSheetResourceModule;                                  // 66
  SessionModuleQuery getSheetDriverModule;                                    // 67
  SessionTextQuery getSheetDeviceName;                                        // 68
  SessionTextQuery getSheetTitle;                                             // 69
  SessionTextQuery getSheetAboutTitle;                                        // 70
  LONG_PTR (*getSheetContextValue)(SheetSession* session);                    // 71
  LONG_PTR (*getSheetUserValue)(SheetSession* session);                       // 72
  HANDLE (*getSheetComPropHandle)(SheetSession* session);                     // 73
  // The array carries no length of its own here; its count is a separate answer, from slot 75.
  UIPageEntry* (*getSheetPageEntries)(SheetSession* session);                 // 74
  SessionQuery getSheetPageEntryCount;                                        // 75
  SessionQuery getSheetDevmodeSize;                                           // 76
  SessionQuery getSheetRuntimeOffset;                                         // 77
  SessionQuery getSheetSettingsSize;                                          // 78
  SessionQuery getSheetDevmodeSizeAtStart;                                    // 79
  SessionQuery getSheetRuntimeOffsetAtStart;                                  // 80
  // The pointer is not const, so it fits the settings argument of the settings queries as it is.
  SessionSettingsQuery getSheetSettings;                                      // 81
  SessionSettingsQuery getSheetDefaultSettings;                               // 82
  // Not a SessionSetter, because it returns a session pointer; slot 90 reads the result back.
  SheetSession* (*setSheetResult)(SheetSession* session, LONG_PTR value);     // 83
  // The value is LONG_PTR and so wide enough for a pointer; slot 72 returns it at the same width.
  SessionSetter setSheetUserValue;                                            // 84
  // Takes a signed change, not a new total: a caller that raises the count has to lower it by the
  // same amount, or slot 93 goes on reporting a busy sheet.
  SessionSetter adjustSheetBusyCount;                                         // 85
  // The array and its count are set by separate slots, 86 and 87. Replacing the array takes both
  // calls, and until the second one the count still describes the old array.
  void (*setSheetPageEntries)(SheetSession* session, UIPageEntry* entries);   // 86
  SessionSetter setSheetPageEntryCount;                                       // 87
  SessionQuery hasComPropSheet;                                               // 88
  SessionQuery hasSheetEndFunction;                                           // 89
  LONG_PTR (*getSheetResult)(SheetSession* session);                          // 90
  SessionQuery isDocumentSheet;                                               // 91
  SessionQuery isDeviceSheet;                                                 // 92
  SessionQuery isSheetBusy;                                                   // 93
  SessionQuery isSheetNoPermission;                                           // 94
  SessionQuery isSheetAlternatePageSet;                                       // 95
  SessionQuery isNotDeviceSheet;                                              // 96
  // Forwarders to the UI core's add-on support.
  HostCreateAddOnStateService hostCreateAddOnPageState;                             // 97
  HostCreateAddOnStateService hostCreateAddOnDialogState;                           // 98
  // Ends the life of a state made through slot 97 or 98. The other add-on slots that take a state
  // must not be given it afterwards.
  void (*hostDestroyAddOnState)(DriverInstance* instance, void* state);             // 99
  // Leads from an add-on's state to its sheet session, which opens the session slots to code that
  // holds only the state.
  SheetSession* (*hostGetAddOnHostContext)(DriverInstance* instance, void* state);  // 100
  AddOnStateQuery hostIsAddOnAttached;                                              // 101
  AddOnStateSettingsQuery hostGetAddOnSettings;                                     // 102
  void (*hostHideAddOnWindow)(DriverInstance* instance, void* state);               // 103
  // Needs a window and a flag besides the state, so it cannot share the AddOnStateQuery shape.
  LONG_PTR(*hostEnableAddOnWindow)
  (DriverInstance* instance, void* state, HWND window,
   BOOL enable);  // 104
  INT_PTR(*hostRunAddOnDialog)
  (DriverInstance* instance, HMODULE module, LONG_PTR templateId, HWND owner, DLGPROC dialogProc,
   const void* definition);  // 105
  const UIPageDefinition* (*hostGetAddOnTemplate)(DriverInstance* instance,
                                                  void* state);  // 106
  HostControlTypeService hostRegisterControlType;                // 107
  // Has the same shape as slot 107, so a module can undo a registration by repeating the arguments
  // it registered with.
  HostControlTypeService hostUnregisterControlType;              // 108
  // Slots 102, 109 and 110 share one type, so the compiler will not notice if one is used for
  // another, though each gives a different settings record.
  AddOnStateSettingsQuery hostGetSavedValues;                    // 109
  AddOnStateSettingsQuery hostGetWorkingValues;                  // 110
  // More session fields.
  SessionQuery getSheetOptionFlag;         // 111
  SessionQuery isSheetRightToLeft;         // 112
  SessionQuery getSheetCreatedPageCount;   // 113
  // Sets the count that slot 113 reads.
  SessionSetter setSheetCreatedPageCount;  // 114
  // Forwarders to the UI core's look of add-on windows.
  AddOnWindowQuery hostIsAddOnThemed;  // 115
  // Window slots put the window before the instance, whereas the state slots start with the
  // instance.
  LONG_PTR(*hostDrawAddOnThemeBackground)
  (HWND window, DriverInstance* instance, HDC dc,
   const RECT* rect);                            // 116
  AddOnWindowQuery hostIsAddOnRightToLeft;       // 117
  AddOnWindowQuery hostAddOnHasNativeMirroring;  // 118
  // Pointer-sized so that the table stays an even row of words. It must remain last and zero, so
  // that a walk over the slots can stop at it.
  ULONG_PTR end;                                 // 119: always 0
};

// Leaves out the closing zero entry: slots 0 to 118 are callable, and index 119 is not a function.
constexpr size_t kDriverCallbackSlotCount = 119;
// Counts the closing entry as well: 120 words, 960 bytes in a 64-bit build. It catches a slot
// added or dropped, but not two slots that have changed places.
static_assert(sizeof(DriverCallbackTable) == (kDriverCallbackSlotCount + 1) * sizeof(void*));
// The offsets from here on pin the starts of groups and a few single slots; this one is byte 72 in
// a 64-bit build. Two unchecked neighbours, such as 19 and 20, could still be swapped unnoticed.
static_assert(offsetof(DriverCallbackTable, queryProviderSetting) == 9 * sizeof(void*));
static_assert(offsetof(DriverCallbackTable, readPrinterDriverDataInt) == 48 * sizeof(void*));
static_assert(offsetof(DriverCallbackTable, callSessionCallback) == 56 * sizeof(void*));
static_assert(offsetof(DriverCallbackTable, getSheetInstance) == 65 * sizeof(void*));
static_assert(offsetof(DriverCallbackTable, hostCreateAddOnPageState) == 97 * sizeof(void*));
static_assert(offsetof(DriverCallbackTable, hostRunAddOnDialog) == 105 * sizeof(void*));
static_assert(offsetof(DriverCallbackTable, getSheetOptionFlag) == 111 * sizeof(void*));
// Checks the last callable slot, byte 944 in a 64-bit build, which leaves just the zero entry
// behind it.
static_assert(offsetof(DriverCallbackTable, hostAddOnHasNativeMirroring) == 118 * sizeof(void*));

#endif
