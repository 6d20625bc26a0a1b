// The processes this process started with CreateProcessW, for the host programs that follow a
// child a module started on their behalf (the print command and the journal player the printer
// interface starts at the end of a finishing job): what each was started with and, once it has
// ended, its whole 32-bit exit code.
#ifndef VELMAR_PLATFORM_PROCESS_H
#define VELMAR_PLATFORM_PROCESS_H

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

struct StartedProcess {
  DWORD processId = 0;
  std::u16string commandLine;  // as CreateProcessW ran it
  bool ended = false;
  DWORD exitCode = STILL_ACTIVE;  // once it has ended
};

// Every process this process has started, oldest first, whether it still runs or has ended;
// the handles CreateProcessW gave may have been closed long since.
std::vector<StartedProcess> StartedProcesses();

// Ends every process still running on this process's root: those it started, and those whose
// windows the root's other processes can see. A test root's teardown runs it, so that no program
// a test started outlives its root.
void EndRootProcesses();

}  // namespace platform

#endif
