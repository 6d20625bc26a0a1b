#include <platform/testing-fixture-events.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <platform/root.h>

void AppendFixtureLine(const char16_t* windowsPath, const char* line) {
  // One write of the whole line to a descriptor opened for appending: no stream buffer is made
  // for a line (a fixture driver logs thousands of them in a fuzzing run), and a line written by
  // another process between two of ours is never split.
  platform::MappedPath path = platform::MapWindowsPath(windowsPath);
  int file = open(path.hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  std::string whole = std::string(line) + "\n";
  (void)!write(file, whole.data(), whole.size());
  close(file);
}

void RecordFixtureEvent(const char* event) { AppendFixtureLine(kFixtureEventsPath, event); }

std::vector<std::string> FixtureEvents() {
  std::ifstream file(platform::MapWindowsPath(kFixtureEventsPath).hostPath);
  std::vector<std::string> events;
  for (std::string line; std::getline(file, line);) events.push_back(line);
  return events;
}
