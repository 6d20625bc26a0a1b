// The player on any bytes: the input is written as the journal of the tests' printer and played
// whole, WinMain's work in this process, onto that printer. A journal the reader refuses ends the
// run with error 1; none may crash, hang or leak. The printer is installed at the first input;
// each input's journal, port output and printer log are removed behind it.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include <platform/testing.h>

#include "player/player-private.h"
#include "player/testing/player-fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = [] {
    player_tests::InstallPrinter();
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
  return 0;
}
