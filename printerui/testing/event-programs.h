// The record the printer events' fixture programs and DLLs keep of how they were started: one
// line per start (UTF-16, ended by a line feed) in C:\event-programs\<file name>.txt.
#ifndef VELMAR_PRINTERUI_TESTING_EVENT_PROGRAMS_H
#define VELMAR_PRINTERUI_TESTING_EVENT_PROGRAMS_H

#include <windows.h>

#include <string>
#include <vector>

namespace event_programs {

inline constexpr char16_t kDirectory[] = u"C:\\event-programs";

inline std::u16string RecordPath(const std::u16string& fileName) {
  return std::u16string(kDirectory) + u"\\" + fileName + u".txt";
}

inline std::u16string FileNameOf(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Adds the line of one start for the file at `path`.
inline bool RecordStart(const std::u16string& path, const std::u16string& commandLine) {
  CreateDirectoryW(kDirectory, nullptr);
  HANDLE file = CreateFileW(RecordPath(FileNameOf(path)).c_str(), GENERIC_WRITE, 0, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  SetFilePointer(file, 0, nullptr, FILE_END);
  std::u16string line = commandLine + u"\n";
  DWORD size = static_cast<DWORD>(line.size() * sizeof(char16_t)), written = 0;
  bool whole = WriteFile(file, line.data(), size, &written, nullptr) && written == size;
  CloseHandle(file);
  return whole;
}

// The lines recorded for a file name, oldest first; none when it never started.
inline std::vector<std::u16string> RecordedStarts(const std::u16string& fileName) {
  std::vector<std::u16string> lines;
  HANDLE file = CreateFileW(RecordPath(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  std::u16string text;
  char16_t buffer[256];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
    text.append(buffer, read / sizeof(char16_t));
  CloseHandle(file);
  for (size_t start = 0, end; (end = text.find(u'\n', start)) != std::u16string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

}  // namespace event_programs

#endif
