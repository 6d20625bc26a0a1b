// The user-code hand-off file as an installer may leave it: the input's first byte chooses the
// keep flag (bit 0), the rest is the file in the system directory, read into a copy of the
// default record of a printer of the second model. Only the hand-off's fields may change, each
// text ended within its area; a read that reports the section emptied leaves the section without
// keys. Each input puts a new file in place of the last one's.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "printerui/printerui-private.h"
#include "printerui/printerui.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/instance.h"

namespace {

constexpr char16_t kPrinter[] = u"Workgroup";
const std::u16string kHandOffFile = std::u16string(platform::kSystemDirectory) + u"\\QPCL.ini";

DriverInstance* Instance() {
  static DriverInstance* instance = [] {
    HMODULE module = LoadLibraryW(driver_tests::kVelmarU);
    if (!module) abort();
    AttachDriverInstanceCache(module, &kPrinterUIServices);
    driver_tests::AddModelPrinter(kPrinter, u"Tavelle 40 PCL 5e");
    HANDLE printer = driver_tests::OpenModelPrinter(kPrinter, PRINTER_ALL_ACCESS);
    DriverInstance* resolved = printer ? GetDriverInstance(nullptr, nullptr, printer) : nullptr;
    if (!resolved) abort();
    return resolved;
  }();
  return instance;
}

// A text area holds a terminator within it.
bool Ended(const LONG* area, size_t areaBytes) {
  const auto* text = reinterpret_cast<const char16_t*>(area);
  for (size_t i = 0; i < areaBytes / 2; ++i)
    if (text[i] == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 14)) return 0;
  DriverInstance* instance = Instance();
  static const std::string host = platform::testing::HostPathOf(kHandOffFile);
  platform::testing::WriteHostFile(host, {reinterpret_cast<const char*>(data + 1), size - 1});

  const auto* defaults = reinterpret_cast<const BYTE*>(instance->defaultSettings);
  std::vector<BYTE> record(defaults, defaults + instance->completeSize);
  auto* settings = reinterpret_cast<CompleteDevmode*>(record.data());
  std::vector<BYTE> before = record;
  LONG emptied = ReadHandOffFile(instance, kPrinter, settings, (data[0] & 1) ? TRUE : FALSE);

  if (!Ended(&settings->UserCode, 20) || !Ended(&settings->UserID, 20) ||
      !Ended(&settings->OwnerID, 36))
    abort();
  // Blank out what the hand-off may change; the rest is as it was.
  for (std::vector<BYTE>* each : {&record, &before}) {
    auto* blanked = reinterpret_cast<CompleteDevmode*>(each->data());
    memset(&blanked->UserCode, 0, 40);  // UserCode and UserID
    memset(&blanked->OwnerID, 0, 36);
    PrinterPartOf(instance, blanked)->AuthName = 0;
    PrinterPartOf(instance, blanked)->Authenticate = 0;
  }
  if (record != before) abort();
  if (emptied) {
    WCHAR lines[8] = {};
    if (GetPrivateProfileSectionW(kPrinter, lines, 8, kHandOffFile.c_str()) != 0) abort();
  }
  return 0;
}
