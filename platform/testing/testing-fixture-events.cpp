#include <platform/testing-fixture-events.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>

#include <platform/root.h>

namespace {

// A fixture file's host path as mapped for a root. Held without the heap: a fixture module's
// memory must not outlive it (it is unloaded between tests), nor its cache be destroyed while
// the module may still log at exit.
struct CachedPath {
  char16_t windowsPath[MAX_PATH];
  char root[PATH_MAX];
  char hostPath[PATH_MAX];
};
constexpr size_t kCachedPaths = 8;
std::mutex cacheLock;
CachedPath cache[kCachedPaths];
size_t cached = 0, nextReplaced = 0;

bool Fits(const std::string& text, size_t room) { return text.size() < room; }

}  // namespace

std::string FixtureHostPath(const char16_t* windowsPath) {
  std::u16string_view path(windowsPath);
  std::string root = platform::RootDirectory();
  {
    std::lock_guard<std::mutex> guard(cacheLock);
    for (size_t i = 0; i < cached; ++i)
      if (cache[i].windowsPath == path && cache[i].root == root) return cache[i].hostPath;
  }
  std::string host = platform::MapWindowsPath(path).hostPath;
  if (path.size() < MAX_PATH && Fits(root, PATH_MAX) && Fits(host, PATH_MAX)) {
    std::lock_guard<std::mutex> guard(cacheLock);
    CachedPath& entry = cached < kCachedPaths ? cache[cached++]
                                              : cache[nextReplaced++ % kCachedPaths];
    path.copy(entry.windowsPath, path.size());
    entry.windowsPath[path.size()] = 0;
    strcpy(entry.root, root.c_str());
    strcpy(entry.hostPath, host.c_str());
  }
  return host;
}

void AppendFixtureLine(const char16_t* windowsPath, const char* line) {
  // One write of the whole line to a descriptor opened for appending: no stream buffer is made
  // for a line (a fixture driver logs thousands of them in a fuzzing run), and a line written by
  // another process between two of ours is never split.
  int file =
      open(FixtureHostPath(windowsPath).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  std::string whole = std::string(line) + "\n";
  (void)!write(file, whole.data(), whole.size());
  close(file);
}

void RecordFixtureEvent(const char* event) { AppendFixtureLine(kFixtureEventsPath, event); }

std::vector<std::string> FixtureEvents() {
  std::ifstream file(FixtureHostPath(kFixtureEventsPath));
  std::vector<std::string> events;
  for (std::string line; std::getline(file, line);) events.push_back(line);
  return events;
}
