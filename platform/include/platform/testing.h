// Support for the tests: each test process runs on a fresh platform root that the test main
// creates, with the built modules installed into it, and removes at exit.
#ifndef VELMAR_PLATFORM_TESTING_H
#define VELMAR_PLATFORM_TESTING_H

#ifndef RC_INVOKED
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include <platform/fault-injection.h>

namespace platform::testing {

// Runs `body` in a child process on the same root and returns its exit code, or -1 when the
// child did not exit normally (a signal, a crash).
int RunInChildProcess(const std::function<int()>& body);

// A host program run through the shell as a user runs it from a terminal: without the test's
// root in its environment (the variable a child of the root's processes inherits), its standard
// input from the host file `input` (/dev/null when empty), its stderr joined to its stdout.
// StartHostCommand starts it (null when it cannot); FinishHostCommand appends what it wrote to
// *output and gives its exit status, -1 when it did not exit normally. RunHostCommand does both.
FILE* StartHostCommand(const std::string& command, const std::string& input = {});
int FinishHostCommand(FILE* run, std::string* output);
int RunHostCommand(const std::string& command, std::string* output, const std::string& input = {});

// `text` quoted for the host's shell.
std::string ShellQuoted(const std::string& text);

// The host path of a Windows path on the test's root (empty when it does not map).
std::string HostPathOf(std::u16string_view windowsPath);

// The bytes of the host file at `path`, all of them (empty when it cannot be read).
std::string ReadHostFile(const std::string& path);

// Puts a new file of `bytes` at the host path `path` in place of any there (a new file, not the
// old one rewritten); false when it cannot be written.
bool WriteHostFile(const std::string& path, std::string_view bytes);

// The bytes a file port of the root has written: its host file (empty when there is no such port
// or it has written nothing).
std::string ReadPort(std::u16string_view portName);

// `text` in 7-bit characters, '?' for any other, for the messages of tests and the event lines
// of fixture modules (which use it without linking the test support); "(null)" for none.
inline std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}
inline std::string Narrow(const char16_t* text) {
  return text ? Narrow(std::u16string_view(text)) : std::string("(null)");
}

// Creates a fresh root in a new directory under $TMPDIR (else /tmp), opens it and links every
// built file of the install manifest into it. Its host directory goes to *root; false with a
// message in *error (and nothing left behind) when any step fails. The test main and the fuzz
// targets start this way.
bool CreateTestRoot(std::string* root, std::string* error);

// Removes a root's directory tree.
void RemoveTestRoot(const std::string& root);

// Fault injection as a sweep uses it: a first run of a job with a site armed to fail nothing
// counts the calls the job makes there; each further run, on a fresh state, fails one of them and
// checks what the job leaves. The state lives in the platform library beside the calls it fails
// (platform/fault-injection.h), so that every module of the process shares it; a child process
// starts with its parent's. The tests name the sites platform::testing::FaultSite, as the
// controls below take them.
//
// FailNth arms `site`: its calls are counted from 0 and the `failing`th (from 1) fails, once, as
// though its resource had run out; 0 fails none. DisarmFaultSite stops counting and failing;
// FaultSiteCalls gives the calls counted since the site was last armed, also once disarmed.
using platform::FaultSite;
void FailNth(FaultSite site, int failing);
void DisarmFaultSite(FaultSite site);
int FaultSiteCalls(FaultSite site);

// A site armed for a scope.
class ScopedFailNth {
 public:
  ScopedFailNth(FaultSite site, int failing) : site_(site) { FailNth(site, failing); }
  ~ScopedFailNth() { DisarmFaultSite(site_); }
  ScopedFailNth(const ScopedFailNth&) = delete;
  ScopedFailNth& operator=(const ScopedFailNth&) = delete;

  int Calls() const { return FaultSiteCalls(site_); }

 private:
  FaultSite site_;
};

// A site's name as the tests' messages give it ("HeapAllocation").
const char* FaultSiteName(FaultSite site);

// A sweep of one job at one site. Each run calls setup with the site unarmed, then the job with
// it armed, then counted or check with it unarmed again; what a run keeps (a device, the job's
// result) lives in the test, captured by the functions. Setup and counted may be empty, the job
// and the check not.
struct FaultSweep {
  std::function<void()> setup;  // makes the fresh state the job starts from
  std::function<void()> job;    // what the sweep fails the calls of
  // After the first run, which failed none: what a run without a fault leaves. `calls`: the
  // calls the job made at the site, each failed by one run after it.
  std::function<void(int calls)> counted;
  // After the run that failed the job's `failing`th call at the site (from 1): what it left.
  std::function<void(int failing)> check;
};

// Runs the sweep at `site`: the count run, then a run for each call it counted, that call
// failed, and gives the count. Each failure a run reports names the site and the run
// ("RegistryWrite: call 3 of 7 failed", "RegistryWrite: the count run") and where the sweep was
// called; a fatal one (an ASSERT that failed) ends the sweep.
int SweepFaultSite(FaultSite site, const FaultSweep& sweep, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE());

}  // namespace platform::testing
#endif  // RC_INVOKED

#endif
