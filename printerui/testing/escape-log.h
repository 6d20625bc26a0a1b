// What the escape-logging printer's device received (EscapeLogKX.DLL, the installed graphics DLL
// with a log in front of it): one line per escape ("Escape <number> <input in hexadecimal>") and
// per start and end of a document and of a page ("StartDoc", "StartPage", "SendPage", "EndDoc"),
// in a file on the root that the tests read back. A model printer on this graphics DLL prints and
// records as one on VelmarKX does.
#ifndef VELMAR_PRINTERUI_TESTING_ESCAPE_LOG_H
#define VELMAR_PRINTERUI_TESTING_ESCAPE_LOG_H

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>

namespace escape_log {

inline constexpr char16_t kGraphicsDll[] = u"EscapeLogKX.DLL";
inline constexpr char16_t kLogPath[] = u"C:\\escape-log.txt";

inline void Log(const std::string& line) {
  platform::MappedPath path = platform::MapWindowsPath(kLogPath);
  if (FILE* file = fopen(path.hostPath.c_str(), "a")) {
    fprintf(file, "%s\n", line.c_str());
    fclose(file);
  }
}

// The lines logged so far, in order.
inline std::vector<std::string> Lines() {
  std::ifstream file(platform::MapWindowsPath(kLogPath).hostPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Starts the log afresh.
inline void Clear() { std::remove(platform::MapWindowsPath(kLogPath).hostPath.c_str()); }

// One logged escape.
struct LoggedEscape {
  ULONG number = 0;
  std::string input;  // the bytes
};

// The escape a line logs; false for a line of another kind.
inline bool ParseEscape(const std::string& line, LoggedEscape* escape) {
  if (line.rfind("Escape ", 0) != 0) return false;
  size_t blank = line.find(' ', 7);
  escape->number = static_cast<ULONG>(std::stoul(line.substr(7, blank - 7)));
  escape->input.clear();
  if (blank == std::string::npos) return true;
  for (size_t at = blank + 1; at + 1 < line.size(); at += 2)
    escape->input.push_back(static_cast<char>(std::stoi(line.substr(at, 2), nullptr, 16)));
  return true;
}

// The escapes of `number` logged so far, in order.
inline std::vector<LoggedEscape> EscapesOf(ULONG number) {
  std::vector<LoggedEscape> escapes;
  for (const std::string& line : Lines()) {
    LoggedEscape escape;
    if (ParseEscape(line, &escape) && escape.number == number) escapes.push_back(escape);
  }
  return escapes;
}

}  // namespace escape_log

#endif
