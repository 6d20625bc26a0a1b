// Windows of other processes on the same root: FindWindowW and FindWindowExW see the top-level
// windows of every process of the root, and SendMessageW and SendMessageTimeoutW reach a window
// of another process with a message whose parameters are plain values (no pointers: WM_NULL,
// WM_CLOSE and the private ranges from WM_USER on), run by that window's thread as it looks at
// its queue.
//
// A process that creates a top-level window starts its window service: a thread listening on a
// local socket in the abstract namespace, named after the root and the process, that answers one
// request per connection (find a top-level window, send a message) from the process's own window
// list. The services of a root are found in the host's list of local sockets, so a process that
// ended leaves nothing behind. A window of another process is a handle of its own kind here, the
// same handle each time it is found.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <platform/handle-table.h>
#include <platform/process.h>
#include <platform/root.h>

#include "user/window-private.h"

namespace platform::user {
namespace {

constexpr char kServicePrefix[] = "velmar-windows/";
constexpr uint32_t kFindTopLevel = 1;
constexpr uint32_t kSendMessage = 2;
// How long a request may take beyond the send's own time-out before the asker gives up.
constexpr int kRequestMargin = 5000;
constexpr uint32_t kNoTimeout = 0xFFFFFFFFu;
constexpr int32_t kNoText = -1;
constexpr uint32_t kMaxTextChars = 4096;

struct Request {
  uint32_t op;
  uint32_t window;  // the handle in the answering process
  uint32_t message;
  uint32_t flags;
  uint64_t wParam;
  uint64_t lParam;
  uint32_t timeout;  // kNoTimeout: SendMessageW's wait
  int32_t classChars;
  int32_t titleChars;
  uint32_t reserved;
};

struct Reply {
  uint32_t answered;
  uint32_t window;
  uint32_t error;
  uint32_t reserved;
  int64_t result;
};

// A window of another process.
class ForeignWindow : public HandleObject {
 public:
  ForeignWindow(pid_t p, uint32_t w) : HandleObject(HandleKind::ForeignWindow), pid(p), window(w) {}
  const pid_t pid;
  const uint32_t window;
};

std::mutex& ForeignMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
// (process, its handle) -> our handle. Guarded by ForeignMutex().
std::map<std::pair<pid_t, uint32_t>, DWORD>& ForeignHandles() {
  static auto* handles = new std::map<std::pair<pid_t, uint32_t>, DWORD>;
  return *handles;
}

HWND ForeignHandleFor(pid_t pid, uint32_t window) {
  std::lock_guard<std::mutex> lock(ForeignMutex());
  auto& handles = ForeignHandles();
  auto it = handles.find({pid, window});
  if (it != handles.end() && LookupHandle(it->second, HandleKind::ForeignWindow))
    return HandleFromValue<HWND>(it->second);
  DWORD value = InsertHandle(std::make_shared<ForeignWindow>(pid, window));
  if (!value) return nullptr;
  handles[{pid, window}] = value;
  return HandleFromValue<HWND>(value);
}

std::shared_ptr<ForeignWindow> FindForeign(HWND window) {
  return std::static_pointer_cast<ForeignWindow>(
      LookupHandle(HandleValue(window), HandleKind::ForeignWindow));
}

// The root's part of the service names.
std::string RootTag() {
  // FNV-1a, the same in every build that shares the root.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : RootDirectory()) hash = (hash ^ c) * 0x100000001b3ull;
  char tag[32];
  snprintf(tag, sizeof tag, "%016llx/", static_cast<unsigned long long>(hash));
  return kServicePrefix + std::string(tag);
}

sockaddr_un ServiceAddress(pid_t pid, socklen_t* length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = RootTag() + std::to_string(pid);
  // Abstract: a NUL first, the name after it, no terminator.
  memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// The processes other than this one whose window services answer on this root, by process id.
std::vector<pid_t> ServiceProcesses() {
  std::vector<pid_t> processes;
  std::ifstream list("/proc/net/unix");
  std::string line, prefix = "@" + RootTag();
  while (std::getline(list, line)) {
    size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(atol(line.c_str() + at + prefix.size()));
    if (pid > 0 && pid != getpid()) processes.push_back(pid);
  }
  std::sort(processes.begin(), processes.end());
  processes.erase(std::unique(processes.begin(), processes.end()), processes.end());
  return processes;
}

bool WriteAll(int fd, const void* data, size_t bytes) {
  auto* at = static_cast<const char*>(data);
  while (bytes) {
    ssize_t written = send(fd, at, bytes, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    bytes -= static_cast<size_t>(written);
  }
  return true;
}

// Reads `bytes` within `timeout` milliseconds (-1: no bound).
bool ReadAll(int fd, void* data, size_t bytes, int timeout) {
  auto* at = static_cast<char*>(data);
  while (bytes) {
    pollfd wait{fd, POLLIN, 0};
    int ready = poll(&wait, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t got = recv(fd, at, bytes, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    bytes -= static_cast<size_t>(got);
  }
  return true;
}

bool ReadText(int fd, int32_t chars, std::u16string* text, bool* present) {
  *present = chars != kNoText;
  if (!*present) return true;
  if (chars < 0 || static_cast<uint32_t>(chars) > kMaxTextChars) return false;
  text->assign(static_cast<size_t>(chars), u'\0');
  return ReadAll(fd, text->data(), text->size() * sizeof(char16_t), kRequestMargin);
}

// Whether a message carries no pointer, so that its parameters mean the same in another process.
bool IsPointerFree(UINT message) {
  return message == WM_NULL || message == WM_CLOSE || message >= WM_USER;
}

// The answers being worked out: a process that ends waits a little for them, as the window's
// thread may have handled a message whose reply its service thread has yet to write.
std::mutex answersLock;
std::condition_variable answersDone;
int answersInFlight = 0;
constexpr auto kExitWaitForAnswers = std::chrono::seconds(2);

void WaitForAnswersAtExit() {
  std::unique_lock<std::mutex> lock(answersLock);
  answersDone.wait_for(lock, kExitWaitForAnswers, [] { return answersInFlight == 0; });
}

void Answer(int fd) {
  Request request{};
  Reply reply{};
  std::u16string className, title;
  bool hasClass = false, hasTitle = false;
  if (ReadAll(fd, &request, sizeof request, kRequestMargin) &&
      ReadText(fd, request.classChars, &className, &hasClass) &&
      ReadText(fd, request.titleChars, &title, &hasTitle)) {
    if (request.op == kFindTopLevel) {
      HWND found = FindChildWindow(nullptr, HandleFromValue<HWND>(request.window),
                                   hasClass ? className.c_str() : nullptr,
                                   hasTitle ? title.c_str() : nullptr);
      reply.answered = 1;
      reply.window = HandleValue(found);
    } else if (request.op == kSendMessage && IsPointerFree(request.message)) {
      HWND window = HandleFromValue<HWND>(request.window);
      LRESULT result = 0;
      if (request.timeout == kNoTimeout) {
        reply.answered = IsWindow(window) ? 1 : 0;
        if (reply.answered)
          result = SendMessageW(window, request.message, static_cast<WPARAM>(request.wParam),
                                static_cast<LPARAM>(request.lParam));
      } else {
        DWORD_PTR answer = 0;
        reply.answered = SendMessageTimeoutW(window, request.message,
                                             static_cast<WPARAM>(request.wParam),
                                             static_cast<LPARAM>(request.lParam), request.flags,
                                             request.timeout, &answer)
                             ? 1
                             : 0;
        result = static_cast<LRESULT>(answer);
      }
      reply.error = reply.answered ? 0 : GetLastError();
      reply.result = result;
    } else {
      reply.error = ERROR_INVALID_PARAMETER;
    }
  }
  WriteAll(fd, &reply, sizeof reply);
  close(fd);
  std::lock_guard<std::mutex> lock(answersLock);
  if (--answersInFlight == 0) answersDone.notify_all();
}

void Serve(int listener, std::promise<void>* started) {
  started->set_value();
  for (;;) {
    int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    {
      std::lock_guard<std::mutex> lock(answersLock);
      ++answersInFlight;
    }
    std::thread(Answer, connection).detach();
  }
}

// One request to another process's service; false when it cannot be asked or does not answer
// within the bound.
bool Ask(pid_t pid, const Request& request, LPCWSTR className, LPCWSTR title, int timeout,
         Reply* reply) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  socklen_t length = 0;
  sockaddr_un address = ServiceAddress(pid, &length);
  bool asked = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  Request sent = request;
  size_t classChars = className ? std::char_traits<char16_t>::length(className) : 0;
  size_t titleChars = title ? std::char_traits<char16_t>::length(title) : 0;
  sent.classChars = className ? static_cast<int32_t>(classChars) : kNoText;
  sent.titleChars = title ? static_cast<int32_t>(titleChars) : kNoText;
  asked = asked && classChars <= kMaxTextChars && titleChars <= kMaxTextChars &&
          WriteAll(fd, &sent, sizeof sent) &&
          (!className || WriteAll(fd, className, classChars * sizeof(char16_t))) &&
          (!title || WriteAll(fd, title, titleChars * sizeof(char16_t))) &&
          ReadAll(fd, reply, sizeof *reply, timeout);
  close(fd);
  return asked;
}

// The first window of a process after `after` (0: from its first) that matches.
HWND FindInProcess(pid_t pid, uint32_t after, LPCWSTR className, LPCWSTR title) {
  // A class given as an atom names a class of this process only.
  if (className && IS_INTRESOURCE(className)) return nullptr;
  Request request{};
  request.op = kFindTopLevel;
  request.window = after;
  Reply reply{};
  if (!Ask(pid, request, className, title, kRequestMargin, &reply) || !reply.answered ||
      !reply.window)
    return nullptr;
  return ForeignHandleFor(pid, reply.window);
}

}  // namespace

void OfferWindowsToOtherProcesses() {
  static std::mutex started;
  static pid_t servedFor = 0;
  std::lock_guard<std::mutex> lock(started);
  if (servedFor == getpid() || RootDirectory().empty()) return;
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return;
  socklen_t length = 0;
  sockaddr_un address = ServiceAddress(getpid(), &length);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 16) != 0) {
    close(listener);
    return;
  }
  servedFor = getpid();
  static bool waitsAtExit = atexit(WaitForAnswersAtExit) == 0;
  (void)waitsAtExit;
  // The service thread is running before the window's creation goes on: a process that forks
  // next (a test's child) never copies a thread halfway through its start, whose allocator locks
  // the child would inherit held.
  std::promise<void> serving;
  std::future<void> running = serving.get_future();
  std::thread(Serve, listener, &serving).detach();
  running.wait();
}

HWND FindForeignTopLevelWindow(HWND after, LPCWSTR className, LPCWSTR title) {
  pid_t afterProcess = 0;
  uint32_t afterWindow = 0;
  if (after) {
    auto foreign = FindForeign(after);
    if (!foreign) return nullptr;
    afterProcess = foreign->pid;
    afterWindow = foreign->window;
  }
  for (pid_t pid : ServiceProcesses()) {
    if (pid < afterProcess) continue;
    HWND found = FindInProcess(pid, pid == afterProcess ? afterWindow : 0, className, title);
    if (found) return found;
  }
  return nullptr;
}

bool IsForeignWindow(HWND window) { return FindForeign(window) != nullptr; }

bool SendToForeignWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                         const UINT* timeout, LRESULT* result) {
  *result = 0;
  auto foreign = FindForeign(window);
  if (!foreign) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!IsPointerFree(message)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Request request{};
  request.op = kSendMessage;
  request.window = foreign->window;
  request.message = message;
  request.flags = flags;
  request.wParam = static_cast<uint64_t>(wParam);
  request.lParam = static_cast<uint64_t>(lParam);
  request.timeout = timeout ? *timeout : kNoTimeout;
  int bound = timeout ? static_cast<int>(std::min<UINT>(*timeout, 0x7FFFFFFF - kRequestMargin)) +
                            kRequestMargin
                      : -1;
  Reply reply{};
  if (!Ask(foreign->pid, request, nullptr, nullptr, bound, &reply)) {
    SetLastError(timeout ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!reply.answered) {
    SetLastError(reply.error ? reply.error : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *result = static_cast<LRESULT>(reply.result);
  return true;
}

}  // namespace platform::user

namespace platform {

void EndRootProcesses() {
  for (const StartedProcess& process : StartedProcesses())
    if (!process.ended) kill(static_cast<pid_t>(process.processId), SIGKILL);
  for (pid_t pid : user::ServiceProcesses()) kill(pid, SIGKILL);
}

}  // namespace platform
