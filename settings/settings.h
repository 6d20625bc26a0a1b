// The settings record's services: the instance's default record, the default paper, the
// identity test and copy of a stored DEVMODE region, and the per-page restore of defaults.
#ifndef VELMAR_SETTINGS_SETTINGS_H
#define VELMAR_SETTINGS_SETTINGS_H

#include <windows.h>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"
#include "shared/ui-page.h"

// Builds the instance's default record (instance->defaultSettings, zero-filled, completeSize
// bytes) from the model's defaults, the locale's paper and the add-ons' default parts. The
// model service that derives the private fields runs afterwards, at instance creation.
void InitDefaultSettings(DriverInstance* instance, int modelIndex);

// The default paper of the instance's default record: A4 or Letter by the locale when no paper
// is set, then the paper's dimensions and form name as dmFields asks.
void FillDefaultPaper(DriverInstance* instance);

// Whether the user's country uses A4 paper: every country but those of the Letter countries
// (1, 2, 50-59, 500-599); a country that cannot be read counts as a Letter country.
BOOL IsA4Locale();

// Whether two DEVMODEs are the same driver's: equal dmSpecVersion, driver version, size and
// private size, and the same device name ignoring case or, failing that, the same model name in
// the private part.
BOOL IsSameDriverDevmode(const DEVMODEW* a, const DEVMODEW* b);

// Copies a stored blob over the target when it is exactly the target's size and the same
// driver's DEVMODE; the target is unchanged otherwise. 1 after copying, else 0.
BOOL CopyMatchingSettings(DriverInstance* instance, HANDLE printer, CompleteDevmode* target,
                          DWORD targetSize, const void* blob, DWORD blobSize);

// The page of the model's page list whose template id is `pageId`, or null.
const PageDescriptor* FindPageDescriptor(const DriverInstance* instance, LONG_PTR pageId);

// For a changed item event: copies every valued control of the page (`pageId`, or all pages
// for 0) from the defaults into `settings`: from the printer's stored defaults when `useStored`
// is set and they load, else from the instance's default record (runtime values always from
// the latter). Sets the event's result to refresh the page and returns 1; 0 when the event is
// no change or the page does not exist.
BOOL RestorePageDefaults(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                         LONG_PTR pageId, BOOL useStored);

// The printer's stored defaults over `target`: the DEVMODE region from "DefaultDSData" when it is
// this driver's region of the instance's size, then, only then, the printer part from
// "DefaultPSData" when it has the instance's printer-part size, each over the instance's
// defaults. TRUE only when the printer opened and both were taken; the runtime part is not
// touched.
BOOL LoadPrinterDefaultSettings(DriverInstance* instance, LPCWSTR printerName,
                                CompleteDevmode* target);
// Fills a whole record: the DEVMODE region and printer part from the printer's stored defaults
// when `tryStored` is set and they load, else from the instance's defaults; the runtime part
// always from the instance's defaults. FALSE (nothing written) when `targetSize` is below the
// instance's complete size.
BOOL GetPrinterSettingsOrDefaults(DriverInstance* instance, LPCWSTR printerName,
                                  CompleteDevmode* target, ULONG_PTR targetSize, BOOL tryStored);
// The stored defaults of the printer that the record's `hPrinter` names, in a new global block
// of the complete size (freed with FreeGlobalBuffer); null when the printer cannot be read or
// its stored defaults do not load.
CompleteDevmode* LoadStoredSettingsCopy(DriverInstance* instance, const CompleteDevmode* settings);
// Whether those stored defaults load.
BOOL CheckStoredSettings(DriverInstance* instance, const CompleteDevmode* settings);

// The macro manager's fields of a record (all in the DEVMODE region): `szMacro`, `iMacroID`,
// `iMacroMode`, `fMacroQuery` and `iMacroDest`; null when the instance cannot map the item.
LPWSTR GetMacroNamePtr(DriverInstance* instance, CompleteDevmode* settings);
LONG* GetMacroIdPtr(DriverInstance* instance, CompleteDevmode* settings);
LONG* GetMacroModePtr(DriverInstance* instance, CompleteDevmode* settings);
BOOL* GetMacroQueryPtr(DriverInstance* instance, CompleteDevmode* settings);
LONG* GetMacroDestPtr(DriverInstance* instance, CompleteDevmode* settings);

#endif
