// What the driver-instance tests share: the printer interface DLL's process state attached to the
// installed VelmarU (whose directory the instance loads its modules from), and printers of the
// three models on file ports of the test's root.
#ifndef VELMAR_PRINTERUI_TESTING_DRIVER_FIXTURE_H
#define VELMAR_PRINTERUI_TESTING_DRIVER_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>

#include "printerui/printerui.h"
#include "shared/complete-devmode.h"
#include "settings/instance.h"
#include "settings/model/model-data.h"

namespace driver_tests {

inline constexpr char16_t kVelmarU[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarU.DLL";

// The host file the ports of the model printers write.
std::string ModelPortFile();

// A model's driver under its model name, and a printer named `printerName` that uses it; the
// driver's graphics DLL is `graphicsDll` (a test's stand-in in front of VelmarKX, for instance).
void AddModelPrinter(const char16_t* printerName, const char16_t* driverName,
                     const char16_t* graphicsDll = u"VelmarKX.DLL");

HANDLE OpenModelPrinter(const char16_t* printerName, ACCESS_MASK access);

// The printer's own DEVMODE with the driver's part (PRINTER_INFO_2); empty when it has none.
std::vector<BYTE> PrinterDevmode(const char16_t* printerName);

// The job's settings a DC's device holds, read through the settings escapes; empty when they
// cannot be read.
std::vector<BYTE> DeviceJobSettings(HDC dc);

// Prints a one-page document titled `title` on the printer with `devmode`, every question of the
// job (a macro capture's, say) answered Yes; false when the document does not start.
bool PrintOnePageAnsweredYes(const char16_t* printerName, const std::vector<BYTE>& devmode,
                             const char16_t* title);

// Removes an installed file of the driver directory, as a root without it would be.
void RemoveDriverFile(const char16_t* fileName);

// Stores a default blob ("DefaultDSData" or "DefaultPSData") in chunks, as outside tools do.
void StoreDefaultBlob(HANDLE printer, const char16_t* base, const std::vector<BYTE>& blob);

class DriverInstances : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

 protected:
  // Adds a printer of a model, opens it with administer access and resolves its instance.
  void UseModelPrinter(const char16_t* printerName, const char16_t* driverName,
                       const char16_t* graphicsDll = u"VelmarKX.DLL");

  // The working record a sheet edits: a copy of the instance's defaults; with `withPrinter`, the
  // open printer's handle is in its runtime part, as a sheet over that printer has it.
  void StartFromDefaults(bool withPrinter);
  CompleteDevmode* settings() { return reinterpret_cast<CompleteDevmode*>(record_.data()); }
  PrinterSettings* printer() { return PrinterPartOf(instance_, settings()); }
  RuntimeSettings* runtime() { return RuntimePartOf(instance_, settings()); }

  HMODULE module_ = nullptr;
  HANDLE printer_ = nullptr;
  DriverInstance* instance_ = nullptr;
  std::vector<BYTE> record_;
};

}  // namespace driver_tests

#endif
