#include <platform/testing-fixture-events.h>

#include <cstdio>
#include <fstream>

#include <platform/root.h>

void RecordFixtureEvent(const char* event) {
  platform::MappedPath path = platform::MapWindowsPath(kFixtureEventsPath);
  if (FILE* file = fopen(path.hostPath.c_str(), "a")) {
    fprintf(file, "%s\n", event);
    fclose(file);
  }
}

std::vector<std::string> FixtureEvents() {
  std::ifstream file(platform::MapWindowsPath(kFixtureEventsPath).hostPath);
  std::vector<std::string> events;
  for (std::string line; std::getline(file, line);) events.push_back(line);
  return events;
}
