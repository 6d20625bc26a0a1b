// VelmarU's per-model driver instance: building it from the model's descriptor and the modules of
// the module file table, the process-wide cache of one instance per model, and the thin services
// through which the model layer reaches the UI core and the driver callback table.
#ifndef VELMAR_SETTINGS_INSTANCE_H
#define VELMAR_SETTINGS_INSTANCE_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"
#include "shared/printerui-services.h"
#include "shared/ui-page.h"

// The printer interface DLL's process state: its own module handle, the property-sheet half's
// services and the cache lock. Process attach keeps the handle and the services and creates the
// lock; process detach frees every cached instance and deletes the lock.
void AttachDriverInstanceCache(HMODULE ownModule, const PrinterUIServices* printerUI);
void DetachDriverInstanceCache();
// The module handle kept at attach (null before).
HMODULE DriverModuleHandle();
// The services kept at attach (null before); every instance is built while they are there.
const PrinterUIServices* AttachedPrinterUI();

// The most core-module records a module file table can give (one per pair of rows, and the
// extra core).
constexpr int kMaxCoreModuleRecords = kModuleFileRowCount / 2 + 1;

// The instance of the printer's model, built at the first request and cached for the process.
// Exactly one source decides, in this order: a printer handle, a printer name, a DEVMODE. Null
// when none names one of the three models, the printer cannot be read, or the instance cannot be
// built.
DriverInstance* GetDriverInstance(LPCWSTR printerName, const DEVMODEW* devmode, HANDLE printer);

// Builds a model's instance: loads VelmarC (required: without it, or without its table, there is
// no instance), VelmarL, VelmarX and the add-on modules (a missing add-on is tolerated), lays out
// the settings record with the add-ons' parts and builds the default record. With `cacheIt` the
// instance goes into the cache entry of its model (the caller holds the cache lock); without, the
// caller frees it with FreeDriverInstance.
DriverInstance* CreateDriverInstance(int modelIndex, BOOL cacheIt);
// Puts an instance into the cache entry of its model; the caller holds the cache lock.
void StoreCachedInstance(DriverInstance* instance);
// Unloads the instance's modules and frees its block; null is allowed.
void FreeDriverInstance(DriverInstance* instance);
// Frees every cached instance under the cache lock and empties the cache.
void FreeAllDriverInstances();

// Whether a driver name is one of the three models; holds the language module loaded meanwhile.
BOOL IsSupportedModel(LPCWSTR name);

// Loads a file from the printer interface DLL's own directory; null for a null or empty name, a
// path that would reach 259 characters, or a file that does not load.
HMODULE LoadSiblingModule(LPCWSTR fileName);

// The local printer-driver directory followed by "\3\" (NT 5 and later), "\2\" (NT 4) or "\"
// (not NT), into a buffer of kDriverDirectoryChars characters. FALSE when it does not fit or
// cannot be read.
constexpr DWORD kDriverDirectoryChars = MAX_PATH;
BOOL GetDriverDirectory(LPWSTR buffer);

// The operating-system level an instance keeps: 0x400, 0x500 or 0x501.
ULONG_PTR QueryOsLevel();

// Instance slot 35: offers an item event to the macro page first (by the event's id), then to the
// model's item handlers (with the caller's context value); the result of the one that took it,
// else 0.
LONG_PTR DispatchItemEvent(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                           CompleteDevmode* settings);
// The rule evaluator of the instance's driver callback table (slot 1).
LONG CallSettingExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value);
// The controls of a property page, through the UI core's slot 11: their number, and with an
// array one {host event id, window} pair each.
LONG_PTR GetSheetPageControls(DriverInstance* instance, HWND page, void* controls);
// The UI core's own handling of an item event (UI slot 13).
LONG_PTR ForwardItemEvent(UIHostEvent* event, DriverInstance* instance);

// Instance slot 30: reloads a record in place with the stored defaults of the printer its
// `hPrinter` names (else the instance's defaults) and the default runtime part, keeping the
// record's `hPrinter`. Nothing happens without a record or when the printer cannot be read.
void ReloadSettingsFromPrinter(DriverInstance* instance, CompleteDevmode* settings);

// Text conversions with the system's ANSI code page. A length of 0 or less means the source's
// length with its terminator; the result always ends in a terminator within the length. The
// result is the number of units written, terminator included; 0 for a null argument.
int AnsiToUnicode(LPWSTR target, LPCSTR source, int targetChars);
int UnicodeToAnsi(LPSTR target, LPCWSTR source, int targetBytes);
// The part of a path after its last backslash (the whole path when it has none).
LPCWSTR FileNameFromPath(LPCWSTR path);

// A numbered value (512-767) of an extended job record (its first u32, the record's size, 67; the
// u16 at byte 4, the record kind, 21); 0 for a null record, another size or kind, or a code
// without a field. The low half holds the value (16-bit fields sign-extended), the high half is 1
// when the record's second layout (flag 0x200) is in use.
LONGLONG QueryEventRecordValue(const ExtendedJobRecord* record, int code);

#endif
