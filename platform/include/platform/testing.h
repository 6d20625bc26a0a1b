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

}  // namespace platform::testing
#endif  // RC_INVOKED

#endif
