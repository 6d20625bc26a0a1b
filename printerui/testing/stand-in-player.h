// The journal player's stand-in (StandInPlayer.EXE, installed in every test root's system
// directory): put in place of VelmarQ.EXE in the driver directory, it keeps the command line it
// was started with and a copy of its journal in C:\stand-in-player, and deletes the journal when
// told to ("-d"), as the player does.
#ifndef VELMAR_PRINTERUI_TESTING_STAND_IN_PLAYER_H
#define VELMAR_PRINTERUI_TESTING_STAND_IN_PLAYER_H

#include <windows.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <platform/root.h>
#include <platform/testing.h>

namespace stand_in_player {

inline constexpr char16_t kPlayerPath[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarQ.EXE";
inline constexpr char16_t kCommandLinePath[] = u"C:\\stand-in-player\\command-line";
inline constexpr char16_t kJournalCopyPath[] = u"C:\\stand-in-player\\journal";

// Puts the stand-in in place of the player (a link to the installed program, which keeps it
// runnable); false when that fails.
inline bool Install() {
  std::string target = platform::testing::HostPathOf(kPlayerPath);
  std::string program = platform::testing::HostPathOf(u"C:\\WINDOWS\\system32\\StandInPlayer.EXE");
  unlink(target.c_str());
  return symlink(program.c_str(), target.c_str()) == 0;
}

// Forgets an earlier start, so that the next one can be waited for.
inline void Forget() {
  unlink(platform::testing::HostPathOf(kCommandLinePath).c_str());
  unlink(platform::testing::HostPathOf(kJournalCopyPath).c_str());
}

// Removes the player, as a driver directory without it would be.
inline void Remove() { unlink(platform::testing::HostPathOf(kPlayerPath).c_str()); }

// The command line the stand-in was started with, once it has written it (within the wait);
// empty when it did not run.
inline std::u16string WaitForCommandLine(
    std::chrono::milliseconds wait = std::chrono::seconds(30)) {
  std::string path = platform::testing::HostPathOf(kCommandLinePath);
  auto end = std::chrono::steady_clock::now() + wait;
  while (access(path.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() > end) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string bytes = platform::testing::ReadHostFile(path);
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

// The copy of the journal the stand-in was given.
inline std::string JournalCopy() {
  return platform::testing::ReadHostFile(platform::testing::HostPathOf(kJournalCopyPath));
}

}  // namespace stand_in_player

#endif
