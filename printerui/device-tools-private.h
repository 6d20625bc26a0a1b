// VelmarU's side of the outside device tools of the driver package: the configuration of a
// printer when it is added or connected (the remote communication module copying the print
// server's settings, else the configuration module), the printer information module that reports
// the printer's model and trays, the bidirectional program that collects the installed options,
// and the device discovery module that reports the trays' paper. Used only inside VelmarU.
#ifndef VELMAR_PRINTERUI_DEVICE_TOOLS_PRIVATE_H
#define VELMAR_PRINTERUI_DEVICE_TOOLS_PRIVATE_H

#include <windows.h>

#include <string>
#include <vector>

#include "shared/complete-devmode.h"
#include "shared/device-tools.h"
#include "shared/driver-instance.h"

// ---- Printer configuration (printer-config.cpp) ----

// The printer data values of the configuration.
inline constexpr char16_t kMetaDriverNameValue[] = u"Meta Printer Driver Name";
inline constexpr char16_t kIoAssistValue[] = u"QMIOASSIST";
inline constexpr char16_t kConfigFlagValue[] = u"QConfigFlag";
inline constexpr char16_t kConfigDefNameValue[] = u"QConfigDefName";
inline constexpr char16_t kConfigSrNameValue[] = u"QConfigSRName";
inline constexpr char16_t kConfigDefName[] = u"VelmarNT.QCF";
inline constexpr char16_t kConfigSrName[] = u"VelmarSR.EXE";

// Copies the stored settings of the printer's print server into its local printer data through
// the remote communication module, for event 1 (an added connection) or 3 (initialise). The
// server's sizes are checked before anything is read into the copy; the caller's identity is
// restored as soon as the server has been asked. 1 when the settings were copied and stored.
LONG CopyServerPrinterSettings(LPCWSTR printerName, int event);

// The printer information module, bound once per process: 1 when it is bound (already, or now
// with a version this driver works with); 0 when it does not load or its version is not one this
// driver works with (the user is told which, and it is released again).
LONG BindPrinterInfoModule(LPCWSTR fileName);
// Releases it; 0 when nothing was bound.
LONG UnbindPrinterInfoModule();
// Fills `record` for the printer through the module's level-2 or level-3 entry: 0 filled, 1 the
// module is not bound, 2 it lacks the entry, else the entry's own failure.
LONG GetPrinterInfo2(PrinterInfoRecord* record, LPCSTR printerName);
LONG GetPrinterInfo3(PrinterInfoRecord* record, LPCSTR printerName);
// Whether the record's manufacturer and model are one of the supported models' rows.
BOOL IsSupportedPrinterModel(const PrinterInfoRecord* record);

// The supported models: the printer family's names as other firms sell it.
struct SupportedPrinterModel {
  const char* manufacturer;
  const char* model;
};
constexpr int kSupportedPrinterModelCount = 18;
extern const SupportedPrinterModel kSupportedPrinterModels[kSupportedPrinterModelCount];

// A zeroed, shareable information record in global memory, and its release; null when there is
// no memory.
PrinterInfoRecord* AllocatePrinterInfoRecord();
void FreePrinterInfoRecord(PrinterInfoRecord* record);

// The name of the printer a record's `hPrinter` names, in the ANSI code page (at most 1,024 bytes
// with the terminator); empty when there is none.
std::string RecordPrinterNameAnsi(const DriverInstance* instance, const CompleteDevmode* settings);

// A module of the printer driver directory (VelmarU's own), loaded by its full path with the
// system's critical-error boxes suppressed for the load; null when it does not load.
HMODULE LoadDriverDirectoryModule(LPCWSTR fileName);

// ---- The bidirectional program and the device's trays (bidi-program.cpp) ----

// The four values the program leaves; each present only when it and every value before it could
// be read.
struct BidiOptionResults {
  bool hasInput = false;
  DWORD input = 0;
  bool hasOutput = false;
  DWORD output = 0;
  bool hasOthers = false;
  DWORD others = 0;
  bool hasMemory = false;
  DWORD memory = 0;
};

// An input tray as the device reports it.
struct ReportedTray {
  bool hasName = false;
  std::string name;  // ANSI, read within its bound
  DWORD width = 0;   // the paper's dimensions in millimetres
  DWORD height = 0;
  DWORD flags = 0;
};

// The program's results key under HKEY_LOCAL_MACHINE for a printer; empty when the path would
// pass 260 characters.
std::u16string BidiResultsKeyPath(LPCWSTR printerName);
// Starts the program for the printer unless its window is there (a name with a double quote
// starts nothing), gives a program just started a bounded while to open its window, then asks
// the window (with a time-out) to collect again.
void StartBidiProgram(LPCWSTR printerName);
// Waits, for a bounded time, while the program's "InCreateWindow" under `keyPath` is 1; a missing
// key or value ends the wait at once. The end of a wait goes to the debugger output.
void WaitForFinishGetConfig(LPCWSTR keyPath);
// "Option Input", "Option Output", "Option Others" and "Additional Memory", in that order, up to
// the first that cannot be read.
BidiOptionResults ReadBidiOptionResults(LPCWSTR keyPath);
// Waits for the program's collection, reads its values and applies them to the printer part.
void FetchBidiOptionResults(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                            HANDLE printer, LPCWSTR printerName);
// The device's input trays, when the printer information module reports a supported model; for
// the update-now button (`updateNow`) the program is asked first and its option values applied.
// 1 when any tray came.
LONG QueryReportedTraySizes(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                            BOOL updateNow, std::vector<ReportedTray>* trays);

// ---- The accessories and the trays' paper (trays.cpp) ----

// The program's option values into the printer part: "Option Input" to the large-capacity, tray 7
// and interposer options, "Option Output" to the finishing options and the punch unit,
// "Additional Memory" clears the memory choice; each only when every value before it was there.
void ApplyBidiOptionResults(DriverInstance* instance, CompleteDevmode* settings,
                            const BidiOptionResults& results);

#endif
