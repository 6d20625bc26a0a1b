#include <platform/testing.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <platform/root.h>

namespace platform::testing {

int RunInChildProcess(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int code = body();
    fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string HostPathOf(std::u16string_view windowsPath) {
  MappedPath mapped = MapWindowsPath(windowsPath);
  return mapped.error == ERROR_SUCCESS ? mapped.hostPath : std::string();
}

}  // namespace platform::testing
