// Processes: CreateProcessW runs a program on the root as a real child process, and the child's
// side of that: its command line, its program path and its exit code.
//
// The parent hands the child, in variables that the child takes out of its environment as the
// platform library loads: the command line (the child also gets it split into its argv), the
// Windows path of its program, and a pipe on which the child reports its whole 32-bit exit code
// (a host exit status keeps only 8 bits). The root and the current directory travel the same way.
// A process object is signalled when the child has ended; a host thread waits for that.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <processthreadsapi.h>

#include <platform/fault-injection.h>
#include <platform/process.h>
#include <platform/root.h>
#include <platform/waitable.h>

#include "base/base-internal.h"
#include "loader/loader-private.h"

extern char** environ;

namespace platform {
namespace {

constexpr char kCommandLineVariable[] = "VELMAR_COMMAND_LINE";
constexpr char kProgramPathVariable[] = "VELMAR_PROGRAM_PATH";
constexpr char kExitCodeVariable[] = "VELMAR_EXIT_CODE_FD";
constexpr char kCurrentDirectoryVariable[] = "VELMAR_CURRENT_DIRECTORY";
constexpr int kExitCodeDescriptor = 3;

// What this process was started with, taken out of the environment before anything else runs,
// so that processes it starts by other means do not inherit it.
struct StartInfo {
  std::u16string commandLine;
  std::u16string programPath;
  int exitCodeDescriptor = -1;
};

std::string TakeVariable(const char* name) {
  const char* value = getenv(name);
  std::string taken = value ? value : "";
  unsetenv(name);
  return taken;
}

StartInfo ReadStartInfo() {
  StartInfo info;
  info.commandLine = Utf8ToUtf16(TakeVariable(kCommandLineVariable));
  info.programPath = Utf8ToUtf16(TakeVariable(kProgramPathVariable));
  std::string descriptor = TakeVariable(kExitCodeVariable);
  if (!descriptor.empty()) info.exitCodeDescriptor = atoi(descriptor.c_str());
  return info;
}

StartInfo& Start() {
  static StartInfo* info = new StartInfo(ReadStartInfo());
  return *info;
}

// Read as the library loads.
[[maybe_unused]] const StartInfo& startInfoAtLoad = Start();

class ProcessObject : public WaitableObject {
 public:
  ProcessObject() : WaitableObject(HandleKind::Process) {}
  bool IsReady(const Waiter&) override { return finished; }

  // Guarded by LockWaits().
  pid_t pid = 0;
  DWORD exitCode = STILL_ACTIVE;
  bool finished = false;
};

// The children this process started, oldest first, kept after their handles are closed so that
// StartedProcesses can tell how each ended. Guarded by LockWaits().
struct StartedChild {
  std::u16string commandLine;
  std::shared_ptr<ProcessObject> process;
};
std::vector<StartedChild>& StartedChildren() {
  static auto* children = new std::vector<StartedChild>;
  return *children;
}

// Waits for the child to end, then takes its reported exit code (or its host status) and
// signals its object.
void WatchChild(std::shared_ptr<ProcessObject> process, int exitCodePipe) {
  int status = 0;
  pid_t pid;
  {
    auto lock = LockWaits();
    pid = process->pid;
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  DWORD code;
  DWORD reported;
  if (read(exitCodePipe, &reported, sizeof reported) == sizeof reported)
    code = reported;
  else if (WIFEXITED(status))
    code = static_cast<DWORD>(WEXITSTATUS(status));
  else
    code = 0xC0000000u | static_cast<DWORD>(WTERMSIG(status));  // killed: an NT failure status
  close(exitCodePipe);
  auto lock = LockWaits();
  process->exitCode = code;
  process->finished = true;
  NotifyWaiters();
}

// The program a command line starts: its first argument, after any leading blanks.
std::u16string ProgramOfCommandLine(std::u16string_view line) {
  size_t start = line.find_first_not_of(u" \t");
  return SplitCommandLine(line.substr(start == std::u16string_view::npos ? line.size() : start))
      .front();
}

// A program: a path as given, a bare name (".EXE" added when it has no extension) in the running
// program's directory, the system directory and the Windows directory.
DWORD ResolveProgram(const std::u16string& name, MappedPath* found) {
  if (name.empty()) return ERROR_FILE_NOT_FOUND;
  std::u16string fileName = WithDefaultExtension(name, u".EXE");
  auto isFile = [](const MappedPath& mapped) {
    struct stat info;
    return mapped.error == ERROR_SUCCESS && stat(mapped.hostPath.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
  };
  if (fileName.find_first_of(u"\\/:") != std::u16string::npos) {
    *found = MapWindowsPath(fileName);
    return isFile(*found) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  }
  for (const std::u16string& directory :
       {ProgramDirectory(), std::u16string(kSystemDirectory), std::u16string(kWindowsDirectory)}) {
    if (directory.empty()) continue;
    *found = MapWindowsPath(directory + u"\\" + fileName);
    if (isFile(*found)) return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

// The child's environment: the caller's block (or this process's environment) with the
// platform's variables set for the child.
std::vector<std::string> ChildEnvironment(LPVOID block, bool unicode,
                                          const std::vector<std::string>& platformVariables) {
  std::vector<std::string> variables;
  if (!block) {
    for (char** entry = environ; *entry; ++entry) variables.push_back(*entry);
  } else if (unicode) {
    for (auto* entry = static_cast<const char16_t*>(block); *entry;
         entry += std::char_traits<char16_t>::length(entry) + 1)
      variables.push_back(Utf16ToUtf8(entry));
  } else {
    for (auto* entry = static_cast<const char*>(block); *entry; entry += strlen(entry) + 1) {
      int length = MultiByteToWideChar(CP_ACP, 0, entry, -1, nullptr, 0);
      std::u16string wide(length > 0 ? length - 1 : 0, u'\0');
      if (length > 0) MultiByteToWideChar(CP_ACP, 0, entry, -1, wide.data(), length);
      variables.push_back(Utf16ToUtf8(wide));
    }
  }
  for (const std::string& variable : platformVariables) {
    std::string prefix = variable.substr(0, variable.find('=') + 1);
    std::erase_if(variables,
                  [&](const std::string& v) { return v.compare(0, prefix.size(), prefix) == 0; });
    variables.push_back(variable);
  }
  return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

void ReportExitCode(DWORD code) {
  static std::once_flag reported;
  std::call_once(reported, [code] {
    int descriptor = Start().exitCodeDescriptor;
    if (descriptor < 0) return;
    ssize_t written = write(descriptor, &code, sizeof code);
    (void)written;  // a parent that no longer listens takes the host status
    close(descriptor);
  });
}

std::u16string StartedProgramPath() { return Start().programPath; }

std::vector<StartedProcess> StartedProcesses() {
  auto lock = LockWaits();
  std::vector<StartedProcess> started;
  for (const StartedChild& child : StartedChildren()) {
    StartedProcess entry;
    entry.processId = static_cast<DWORD>(child.process->pid);
    entry.commandLine = child.commandLine;
    entry.ended = child.process->finished;
    entry.exitCode = child.process->exitCode;
    started.push_back(std::move(entry));
  }
  return started;
}

bool WaitForStartedProcess(DWORD processId, DWORD milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  auto lock = LockWaits();
  std::shared_ptr<ProcessObject> process;
  for (const StartedChild& child : StartedChildren())
    if (static_cast<DWORD>(child.process->pid) == processId) process = child.process;
  if (!process) return false;
  while (!process->finished) {
    if (milliseconds == INFINITE)
      WaitForNotify(lock);
    else if (!WaitForNotifyUntil(lock, deadline))
      break;
  }
  return process->finished;
}

}  // namespace platform

using namespace platform;

extern "C" BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes,
                                      BOOL bInheritHandles, DWORD dwCreationFlags,
                                      LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                      LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
  if ((!lpApplicationName && !lpCommandLine) || !lpStartupInfo || !lpProcessInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dwCreationFlags & (CREATE_SUSPENDED | DEBUG_PROCESS | DEBUG_ONLY_THIS_PROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);  // no suspended or debugged children on this platform
    return FALSE;
  }
  if (InjectedFault(FaultSite::ProcessCreation)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::u16string programName = lpApplicationName ? std::u16string(lpApplicationName)
                                                 : ProgramOfCommandLine(lpCommandLine);
  MappedPath program;
  DWORD error = ResolveProgram(programName, &program);
  if (error == ERROR_SUCCESS) {
    if (!IsElfProgram(program.hostPath) || access(program.hostPath.c_str(), X_OK) != 0)
      error = ERROR_BAD_EXE_FORMAT;
  }
  std::u16string currentDirectory;
  if (error == ERROR_SUCCESS) {
    WCHAR buffer[MAX_PATH];
    DWORD length = lpCurrentDirectory
                       ? GetFullPathNameW(lpCurrentDirectory, MAX_PATH, buffer, nullptr)
                       : GetCurrentDirectoryW(MAX_PATH, buffer);
    currentDirectory.assign(buffer, length < MAX_PATH ? length : 0);
    struct stat info;
    MappedPath mapped = MapWindowsPath(currentDirectory);
    if (currentDirectory.empty() || mapped.error != ERROR_SUCCESS ||
        stat(mapped.hostPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      error = ERROR_DIRECTORY;
  }
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }

  std::u16string commandLine = lpCommandLine ? std::u16string(lpCommandLine)
                                             : QuoteArgument(program.windowsPath);
  std::vector<std::string> arguments;
  for (const std::u16string& argument : SplitCommandLine(commandLine))
    arguments.push_back(Utf16ToUtf8(argument));

  int exitCodePipe[2];
  if (pipe2(exitCodePipe, O_CLOEXEC) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  fcntl(exitCodePipe[0], F_SETFL, O_NONBLOCK);
  std::vector<std::string> environment = ChildEnvironment(
      lpEnvironment, (dwCreationFlags & CREATE_UNICODE_ENVIRONMENT) != 0,
      {std::string(kRootVariable) + "=" + RootDirectory(),
       std::string(kCommandLineVariable) + "=" + Utf16ToUtf8(commandLine),
       std::string(kProgramPathVariable) + "=" + Utf16ToUtf8(program.windowsPath),
       std::string(kCurrentDirectoryVariable) + "=" + Utf16ToUtf8(currentDirectory),
       std::string(kExitCodeVariable) + "=" + std::to_string(kExitCodeDescriptor)});

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, exitCodePipe[1], kExitCodeDescriptor);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  auto process = std::make_shared<ProcessObject>();
  pid_t pid = 0;
  int spawned =
      posix_spawn(&pid, program.hostPath.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(exitCodePipe[1]);
  if (spawned != 0) {
    close(exitCodePipe[0]);
    SetLastError(spawned == EACCES ? ERROR_ACCESS_DENIED : ERROR_BAD_EXE_FORMAT);
    return FALSE;
  }
  {
    auto lock = LockWaits();
    process->pid = pid;
    StartedChildren().push_back({commandLine, process});
  }
  std::thread(WatchChild, process, exitCodePipe[0]).detach();

  // The child's main thread has no object of its own here: its handle stands for the process.
  DWORD processHandle = InsertHandle(process);
  DWORD threadHandle = processHandle ? InsertHandle(process) : 0;
  if (!threadHandle) {
    if (processHandle) RemoveHandle(processHandle, HandleKind::Process);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // the child runs on, unwatched by the caller
    return FALSE;
  }
  lpProcessInformation->hProcess = HandleFromValue(processHandle);
  lpProcessInformation->hThread = HandleFromValue(threadHandle);
  lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
  lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);  // a main thread's id is its pid
  return TRUE;
}

namespace {

// The access token of this process: the root's one user.
class TokenObject : public HandleObject {
 public:
  TokenObject() : HandleObject(HandleKind::Token) {}
};

}  // namespace

extern "C" BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess,
                                        PHANDLE TokenHandle) {
  if (!TokenHandle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *TokenHandle = nullptr;
  if (ProcessHandle != GetCurrentProcess() &&
      !LookupHandleAs<ProcessObject>(ProcessHandle, HandleKind::Process)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD value = InsertHandle(std::make_shared<TokenObject>());
  if (!value) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *TokenHandle = HandleFromValue(value);
  return TRUE;
}

extern "C" BOOL WINAPI CreateProcessAsUserW(
    HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
    LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
    BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  if (!LookupHandle(HandleValue(hToken), HandleKind::Token)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // One user: the process runs as CreateProcessW's.
  return CreateProcessW(lpApplicationName, lpCommandLine, lpProcessAttributes, lpThreadAttributes,
                        bInheritHandles, dwCreationFlags, lpEnvironment, lpCurrentDirectory,
                        lpStartupInfo, lpProcessInformation);
}

extern "C" BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (hProcess == GetCurrentProcess()) {
    if (lpExitCode) *lpExitCode = STILL_ACTIVE;
    return lpExitCode != nullptr;
  }
  auto process = LookupHandleAs<ProcessObject>(hProcess, HandleKind::Process);
  if (!process || !lpExitCode) {
    SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto lock = LockWaits();
  *lpExitCode = process->finished ? process->exitCode : STILL_ACTIVE;
  return TRUE;
}

extern "C" void WINAPI ExitProcess(UINT uExitCode) {
  ReportExitCode(uExitCode);
  exit(static_cast<int>(uExitCode & 0xFF));
}

// The command line this process was started with; for a process that no program of the root
// started, its arguments quoted by the platform's rules.
extern "C" LPWSTR WINAPI GetCommandLineW(void) {
  static std::u16string* line = [] {
    auto* text = new std::u16string(Start().commandLine);
    if (text->empty()) {
      int descriptor = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
      std::string raw;
      char chunk[4096];
      for (ssize_t got; descriptor >= 0 && (got = read(descriptor, chunk, sizeof chunk)) > 0;)
        raw.append(chunk, static_cast<size_t>(got));
      if (descriptor >= 0) close(descriptor);
      for (size_t at = 0; at < raw.size(); at = raw.find('\0', at) + 1) {
        if (!text->empty()) *text += u' ';
        *text += QuoteArgument(Utf8ToUtf16(raw.c_str() + at));
        if (raw.find('\0', at) == std::string::npos) break;
      }
    }
    return text;
  }();
  return line->data();
}

// The command line in the ANSI code page, converted once.
extern "C" LPSTR WINAPI GetCommandLineA(void) {
  static std::string* line = [] {
    LPCWSTR wide = GetCommandLineW();
    int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    auto* text = new std::string(length > 0 ? static_cast<size_t>(length) : 1, '\0');
    if (length > 0)
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text->data(), length, nullptr, nullptr);
    return text;
  }();
  return line->data();
}
