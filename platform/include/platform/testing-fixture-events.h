// The events fixture modules record, one line each, in a file on the root that the tests read
// back (also after a child process has exited): what the loader, the spooler, the engine, GDI and
// the common printer UI made them do.
#ifndef VELMAR_PLATFORM_TESTING_FIXTURE_EVENTS_H
#define VELMAR_PLATFORM_TESTING_FIXTURE_EVENTS_H

#include <string>
#include <vector>

#include <platform/root.h>

inline constexpr char16_t kFixtureEventsPath[] = u"C:\\fixture-events.txt";

// Appends `event` as a line of the file.
void RecordFixtureEvent(const char* event);

// Appends `line` and a line break to the file at `windowsPath` on the root, made if missing: the
// log of a fixture module.
void AppendFixtureLine(const char16_t* windowsPath, const char* line);

// The host path of the file at `windowsPath` on the root, mapped once for each root: a fixture's
// files sit at fixed paths that a test makes and removes only by those paths.
std::string FixtureHostPath(const char16_t* windowsPath);

// The events recorded so far, in order.
std::vector<std::string> FixtureEvents();

#endif
