// How the print command follows the journal player of its own finishing job: a play that fails
// (an output it cannot write, a player ended part way, a journal it refuses) or a player that does
// not start fails the print with the reason and the path of the journal kept, and writes no OUT; a
// print interrupted by a signal leaves no OUT, no part of one, no job output and no journal; OUT
// gets the user's umask.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <fcntl.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <platform/process.h>
#include <platform/root.h>
#include <platform/testing.h>
#include <platform/text.h>

#include "shared/journal-format.h"
#include "tools/tests/print-run.h"

extern char** environ;

namespace {

using platform::testing::HostPathOf;
using print_tests::NamesStartingWith;
using print_tests::RunPrint;
using print_tests::WriteFile;

constexpr char16_t kUserTemp[] = u"C:\\Documents and Settings\\User\\Local Settings\\Temp";

std::vector<std::string> Journals() { return NamesStartingWith(HostPathOf(kUserTemp), "KRL"); }

void RemoveJournals() {
  for (const std::string& name : Journals()) unlink((HostPathOf(kUserTemp) + "/" + name).c_str());
}

// A text file of three pages, printed two to a sheet: a job the journal player prints.
std::string ThreePages(const std::string& name) {
  std::string path = platform::RootDirectory() + "/" + name;
  WriteFile(path, "The first page\n\fThe second page\n\fThe third page\n");
  return path;
}

// The host path of the journal a message names after "stayed in ", empty when it names none.
std::string JournalNamed(const std::string& message) {
  size_t at = message.find("its journal stayed in ");
  if (at == std::string::npos) return std::string();
  size_t start = at + strlen("its journal stayed in ");
  size_t end = message.find('\n', start);
  std::string windows = message.substr(start, end == std::string::npos ? end : end - start);
  return HostPathOf(platform::Utf8ToUtf16(windows));
}

// A play that fails (an output it cannot write, a player ended part way, a journal it refuses),
// or a player that does not start, fails the print: the reason (the player's exit code) and the
// journal kept are told, no OUT is written, and nothing says "printed".
TEST(PrintPlayer, AFailedPlayFailsThePrintAndKeepsItsJournal) {
  const std::string root = platform::RootDirectory();
  const std::string out = root + "/failed-play.prn";
  const std::string file = ThreePages("failed-play.txt");
  // The job's output file, which the player prints into, made a directory: the player's job
  // cannot start.
  const std::string jobOutput = HostPathOf(u"C:\\WINDOWS\\Temp\\velmar-print-" +
                                           platform::Utf8ToUtf16(std::to_string(getpid())) +
                                           u".prn");
  auto blockOutput = [&] { ASSERT_EQ(mkdir(jobOutput.c_str(), 0777), 0) << jobOutput; };
  // `act` done on the player as soon as it runs.
  std::atomic<bool> watching{false};
  std::thread killer;
  auto onPlayer = [&](std::function<void(pid_t)> act) {
    const size_t before = platform::StartedProcesses().size();
    watching = true;
    killer = std::thread([&, before, act] {
      for (int waited = 0; watching && waited < 30000; ++waited) {
        std::vector<platform::StartedProcess> started = platform::StartedProcesses();
        for (size_t i = before; i < started.size(); ++i)
          if (started[i].commandLine.find(u"VelmarQ") != std::u16string::npos) {
            act(pid_t(started[i].processId));
            return;
          }
        usleep(1000);
      }
    });
  };
  // The player killed: it stops part way.
  auto killPlayer = [&] { onPlayer([](pid_t player) { kill(player, SIGKILL); }); };
  // The journal spoilt under the player, held while it is: the last records of its last page,
  // before the page index its trailer names, overwritten, so that the player refuses the page
  // when it reaches it.
  auto spoilJournal = [&] {
    onPlayer([](pid_t player) {
      kill(player, SIGSTOP);
      for (const std::string& name : Journals()) {
        std::string path = HostPathOf(kUserTemp) + "/" + name;
        int file = open(path.c_str(), O_RDWR);
        if (file < 0) continue;
        off_t size = lseek(file, 0, SEEK_END);
        JournalTrailer trailer{};
        const off_t spoilt = 64;
        if (size < off_t(sizeof trailer) ||
            pread(file, &trailer, sizeof trailer, size - off_t(sizeof trailer)) !=
                ssize_t(sizeof trailer) ||
            trailer.dwMagic != kJournalTrailerMagic || trailer.dwPageIndexOffset < spoilt ||
            pwrite(file, std::string(spoilt, '\xff').data(), spoilt,
                   off_t(trailer.dwPageIndexOffset) - spoilt) != spoilt)
          ADD_FAILURE() << "cannot spoil " << path;
        close(file);
      }
      kill(player, SIGCONT);
    });
  };
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* told;
  } kCases[] = {
      {"an output the player cannot write", blockOutput,
       "the journal player failed to print the job whole (its exit code 1)"},
      {"a player ended part way", killPlayer,
       "the journal player failed to print the job whole (its exit code 0xC0000009)"},
      {"a journal the player refuses", spoilJournal,
       "the journal player failed to print the job whole (its exit code "},
      // The job's one process, its player, cannot be started.
      {"a player that does not start",
       [] { platform::testing::FailNth(platform::testing::FaultSite::ProcessCreation, 1); },
       "the job was recorded for finishing, but the journal player did not start"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    RemoveJournals();
    unlink(out.c_str());
    test.arrange();
    std::string errors;
    EXPECT_EQ(RunPrint({file, "--root", root, "-o", out, "--pages-per-sheet", "2"}, &errors), 1);
    watching = false;
    if (killer.joinable()) killer.join();
    platform::testing::DisarmFaultSite(platform::testing::FaultSite::ProcessCreation);
    rmdir(jobOutput.c_str());
    EXPECT_NE(errors.find(test.told), std::string::npos) << errors;
    EXPECT_EQ(errors.find("printed"), std::string::npos) << errors;
    const std::string journal = JournalNamed(errors);
    ASSERT_FALSE(journal.empty()) << errors;
    EXPECT_EQ(access(journal.c_str(), R_OK), 0) << journal;
    EXPECT_EQ(Journals().size(), 1u);
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    EXPECT_TRUE(NamesStartingWith(root, ".failed-play.prn.").empty());
  }
  RemoveJournals();
  // The next print plays as usual, and its journal is gone behind it.
  std::string errors;
  EXPECT_EQ(RunPrint({file, "--root", root, "-o", out, "--pages-per-sheet", "2"}, &errors), 0)
      << errors;
  EXPECT_TRUE(Journals().empty());
}

TEST(PrintPlayer, OutGetsTheModeOfTheUsersUmask) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/umask.txt", "A line\n");
  const std::string out = root + "/umask.prn";
  const struct {
    mode_t umask;
    mode_t mode;
  } kCases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.umask);
    unlink(out.c_str());
    mode_t saved = umask(test.umask);
    std::string errors;
    int status = RunPrint({root + "/umask.txt", "--root", root, "-o", out}, &errors);
    umask(saved);
    ASSERT_EQ(status, 0) << errors;
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, test.mode);
  }
}

#ifdef VELMAR_PRINT
// The velmar-print program started in a process of its own on `arguments`; its pid.
pid_t StartPrint(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {VELMAR_PRINT};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, VELMAR_PRINT, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits up to a minute for `ready`; false when it never held.
template <class Ready>
bool WaitFor(Ready ready) {
  for (int waited = 0; waited < 60000; waited += 2) {
    if (ready()) return true;
    usleep(2000);
  }
  return false;
}

// Interrupted while the driver records the job and while its player prints it, by each signal a
// user sends, a print leaves nothing behind.
TEST(PrintPlayer, AnInterruptedPrintLeavesNoOutNoJobOutputAndNoJournal) {
  const std::string root = platform::RootDirectory();
  const std::string out = root + "/interrupted.prn";
  // Enough pages that the recording and the play take a while.
  std::string text;
  for (int page = 1; page <= 40; ++page)
    text += "Page " + std::to_string(page) + "\n" + std::string(60, 'x') + "\n\f";
  WriteFile(root + "/interrupted.txt", text);
  const std::string temp = HostPathOf(u"C:\\WINDOWS\\Temp");
  const struct {
    const char* name;
    int signal;
    bool whilePlaying;  // else while the job is recorded
  } kCases[] = {
      {"Ctrl-C while recording", SIGINT, false},
      {"a termination while the player prints", SIGTERM, true},
      {"a hang-up while the player prints", SIGHUP, true},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    RemoveJournals();
    pid_t pid = StartPrint(
        {root + "/interrupted.txt", "--root", root, "-o", out, "--pages-per-sheet", "2"});
    ASSERT_GT(pid, 0);
    const std::string jobOutput = temp + "/velmar-print-" + std::to_string(pid) + ".prn";
    // Recording: the job's journal exists; playing: the player's job has made the job's output.
    bool reached = WaitFor([&] {
      return test.whilePlaying ? access(jobOutput.c_str(), F_OK) == 0 : !Journals().empty();
    });
    kill(pid, test.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(reached);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == test.signal) << status;
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    EXPECT_TRUE(NamesStartingWith(root, ".interrupted.prn.").empty());
    EXPECT_NE(access(jobOutput.c_str(), F_OK), 0);
    EXPECT_TRUE(Journals().empty());
  }
}
#endif

}  // namespace
