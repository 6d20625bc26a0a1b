// The player on any bytes: the input is written as the journal of the tests' printer and played
// whole, WinMain's work in this process, onto that printer. A journal the reader refuses ends the
// run with error 1; none may crash, hang or leak.
//
// What does not change from one input to the next is set up once per process: the printer,
// installed with settings of its own, and the modules a play loads (the language module, the
// printer's graphics DLL and its interface DLL), held loaded so that each play shares them
// instead of mapping and indexing them again. Behind each input only what a play leaves is
// undone: its journal, the port's output, the printer's log and the interface DLL's events.
#include <fcntl.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing.h>

#include "player/player-private.h"
#include "player/testing/player-fixture.h"

namespace {

constexpr char16_t kDriverDirectory[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

struct Process {
  std::string journalHost;
  // The events the tests' interface DLL records for an input's device contexts.
  std::string eventsHost;
  std::u16string wide;
  std::string ansi;
};

// Empties the file, made if missing.
void Empty(const std::string& hostPath) {
  int file = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file >= 0) close(file);
}

Process SetUp() {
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
  Process process;
  std::u16string journal = player_tests::JournalPath();
  process.journalHost = platform::testing::HostPathOf(journal);
  // The language module by its full path: this program's folder is not the driver directory.
  process.wide = u"VelmarQ.EXE -j\"" + journal + u"\" -l" + kDriverDirectory + u"VelmarL.DLL -d";
  process.ansi = platform::testing::Narrow(process.wide);
  process.eventsHost = platform::testing::HostPathOf(kFixtureEventsPath);
  return process;
}

// The modules a play loads, held for the rest of the process: each play's own load and free then
// only count references. Each is loaded and freed whole once first, within an input whose
// coverage counts (libFuzzer runs an empty input first and keeps nothing of it), so that mapping,
// attaching, detaching and unmapping a module stay among the code the target reaches.
bool HoldModules() {
  for (const char16_t* name : {u"VelmarL.DLL", u"PlayerFixtureKX.DLL", u"GdiFixtureUI.DLL"}) {
    std::u16string path = std::u16string(kDriverDirectory) + name;
    if (HMODULE module = LoadLibraryW(path.c_str())) FreeLibrary(module);
    LoadLibraryW(path.c_str());
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Process process = SetUp();
  static bool held = false;
  if (size && !held) held = HoldModules();
  int journal = open(process.journalHost.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (journal < 0) return 0;
  bool written = write(journal, data, size) == ssize_t(size);
  close(journal);
  if (written)
    player::PlayerMain(GetModuleHandleW(nullptr), process.ansi.c_str(), process.wide.c_str());
  unlink(process.journalHost.c_str());
  player_tests::ClearPrinterOutput();
  Empty(process.eventsHost);
  return 0;
}
