// The player on any bytes: the input is written as the journal of the tests' printer and played
// whole, WinMain's work in this process, onto that printer. A journal the reader refuses ends the
// run with error 1; none may crash, hang or leak. The printer is installed at the first input,
// with settings of its own; each input's journal, port output, printer log and interface DLL
// events are removed behind it.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing.h>

#include "player/player-private.h"
#include "player/testing/player-fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = [] {
    player_tests::InstallPrinter();
    // The printer keeps settings of its own, as one the spooler installed does: without them
    // every look at the printer asks its driver for defaults again, which the tests' interface
    // DLL has none of.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<LPWSTR>(player_tests::kPrinter), &printer, &access)) {
      std::vector<BYTE> devmode = player_tests::JournalDevmode(player_tests::kPrinter, DMPAPER_A4,
                                                               DMORIENT_PORTRAIT, 1, DMDUP_SIMPLEX);
      PRINTER_INFO_2W info{};
      info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
      SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0);
      ClosePrinter(printer);
    }
    // Bounds of the fuzzer's own: a run-length surface's size does not follow from its data, and
    // a few bytes of copies and repeats ask for thousands of sides, each a page image to print.
    player::LimitSurfaceBytes(size_t(16) << 20);
    player::LimitPlanEntries(256);
    return true;
  }();
  (void)installed;
  std::u16string journal = player_tests::JournalPath();
  player_tests::WriteRootFile(journal, std::string(reinterpret_cast<const char*>(data), size));
  // The language module by its full path: this program's folder is not the driver directory.
  std::u16string wide = u"VelmarQ.EXE -j\"" + journal +
                        u"\" -lC:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL -d";
  std::string ansi = platform::testing::Narrow(wide);
  player::PlayerMain(GetModuleHandleW(nullptr), ansi.c_str(), wide.c_str());
  DeleteFileW(journal.c_str());
  player_tests::ClearPrinterOutput();
  // The events the tests' interface DLL recorded for this input's device contexts.
  std::ofstream(platform::MapWindowsPath(kFixtureEventsPath).hostPath, std::ios::trunc);
  return 0;
}
