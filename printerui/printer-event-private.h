// The printer, driver and upgrade events of VelmarU and the programs they start: the printer's
// stored settings initialised and carried over an upgrade, the spooler-side module named in
// printer data, the model's COM servers registered and its status monitor started. Used only
// inside VelmarU.
#ifndef VELMAR_PRINTERUI_PRINTER_EVENT_PRIVATE_H
#define VELMAR_PRINTERUI_PRINTER_EVENT_PRIVATE_H

#include <windows.h>
#include <winspool.h>

#include <string>

#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"

// The module file table's rows of the events' programs and COM servers (the spooler-side module
// is kSpoolerModuleRow).
constexpr int kFirstComServerRow = 19;
constexpr int kStatusMonitorRow = 20;
constexpr int kRegisterServerProgramRow = 21;
constexpr int kSecondComServerRow = 22;

// The printer-data value that names the spooler-side module, and the status monitor's switch.
constexpr char16_t kSpoolerModuleValue[] = u"SPLUserModePrinterDriver";
constexpr char16_t kStatusMonitorValue[] = u"Autorun StatusMon";

// The settings steps of events 3 (initialise: the printer part is written when the printer has no
// complete stored defaults) and 5 (cache refresh: read in the spooler's own context, nothing
// written); other events do nothing. 1.
LONG PrinterEventSettings(DriverInstance* instance, LPCWSTR printerName, int event, DWORD flags,
                          LPARAM parameter);
// Writes module file table row 14's file name as "SPLUserModePrinterDriver", or deletes the value
// when the row names none. 1; 0 when the printer cannot be opened with full access; -1, with the
// last error set, when the value could not be written or the printer not opened for want of
// memory.
LONG WriteSpoolerModuleName(LPCWSTR printerName, DriverInstance* instance);
// The cVersion of the printer's driver; 2 when it cannot be read.
DWORD GetInstalledDriverVersion(LPCWSTR printerName);
// Registers rows 19 and 22 through RUNDLL32 and runs row 21 with "/regserver" (its "...P.DLL"
// companion registered first), all from the driver's version directory.
void RegisterComServers(DWORD driverVersion, DriverInstance* instance);
// Starts `"<system dir>\RUNDLL32.EXE" <short path>,DllRegisterServer` without waiting.
void RunRegisterServer(LPCWSTR filePath);
// CreateProcessW's work with the current process's token, falling back to CreateProcessW.
BOOL RunProcessAsUser(LPCWSTR applicationName, LPWSTR commandLine,
                      LPSECURITY_ATTRIBUTES processAttributes,
                      LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                      LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);
// Level 1: the printer's stored printer part over the model's defaults (a shorter one as a
// prefix, a longer one cut to the model's size) written back; 1, or 0 with the last error set
// when the write failed (the stored part is then the old one, whole) or the printer could not be
// opened for want of memory. A printer that cannot be opened otherwise: 1, nothing done. Any
// other level: 0.
LONG UpgradeStoredSettings(DriverInstance* instance, DWORD level, const BYTE* upgradeInfo);
// At the start of a document: the model's status monitor (row 20) started for the printer unless
// its "Autorun StatusMon" is 0 (a missing value is created as 1 where the handle may write). 0.
LONG StartStatusMonitor(HANDLE printer, DriverInstance* instance);
// The status monitor's command line for a printer: `"<program>" /A "<printer>"`, with
// `/S<server>` before /A and the printer's name without its server part for a printer on another
// server. Empty when a name holds a quote or the line would not fit a command line.
std::u16string StatusMonitorCommandLine(const std::u16string& program,
                                        const PRINTER_INFO_2W& printer);
// The printer-configuration step of the outside device tools at a printer event
// (printer-config.cpp): for event 3 (initialise) "QMIOASSIST", the common steps, then
// "QConfigFlag", "QConfigDefName" and "QConfigSRName"; for event 1 (an added connection) the
// common steps. The common steps copy the print server's settings, else write "Meta Printer
// Driver Name" and call the configuration module, and then tell the job-control module about the
// printer. Other events do nothing. 1.
LONG ConfigurePrinterAtEvent(DriverInstance* instance, LPCWSTR printerName, int event);

#endif
