// Running the print command in-process on a test's root, or as the velmar-print program in a
// process of its own, for the print command's tests.
#ifndef VELMAR_TOOLS_TESTS_PRINT_RUN_H
#define VELMAR_TOOLS_TESTS_PRINT_RUN_H

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "tools/print-command.h"

namespace print_tests {

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The names in a host directory, other than "." and "..", that start with `prefix` (any case).
inline std::vector<std::string> NamesStartingWith(const std::string& directory,
                                                  const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name != "." && name != ".." &&
          strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0)
        names.push_back(name);
    }
    closedir(listing);
  }
  return names;
}

// The command's status on `arguments`, with what it wrote to stderr in *errors.
inline int RunPrint(std::vector<std::string> arguments, std::string* errors) {
  arguments.insert(arguments.begin(), "velmar-print");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string captured = platform::RootDirectory() + "/stderr.txt";
  fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, STDERR_FILENO);
  close(file);
  int status = tools::RunPrintCommand(static_cast<int>(arguments.size()), argv.data());
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  *errors = platform::testing::ReadHostFile(captured);
  return status;
}

#ifdef VELMAR_PRINT
// The velmar-print program on `arguments` in a process of its own, as a user runs it (see
// platform::testing::StartHostCommand), its standard input the file `input` (none when empty).
inline FILE* StartPrintProgram(const std::vector<std::string>& arguments,
                               const std::string& input = {}) {
  std::string command = platform::testing::ShellQuoted(VELMAR_PRINT);
  for (const std::string& argument : arguments) {
    command += ' ';
    command += platform::testing::ShellQuoted(argument);
  }
  return platform::testing::StartHostCommand(command, input);
}

inline int RunPrintProgram(const std::vector<std::string>& arguments, std::string* output,
                           const std::string& input = {}) {
  return platform::testing::FinishHostCommand(StartPrintProgram(arguments, input), output);
}
#endif

// The bytes of table `tag` ("head", "glyf", ...) of a TrueType file's bytes; empty when it has
// none.
inline std::string TrueTypeTable(const std::string& file, const std::string& tag) {
  auto u16 = [&](size_t at) {
    return at + 2 <= file.size() ? size_t(BYTE(file[at])) << 8 | BYTE(file[at + 1]) : 0;
  };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  for (size_t i = 0, count = u16(4); i < count; ++i) {
    size_t entry = 12 + 16 * i;
    if (file.compare(entry, 4, tag) != 0) continue;
    size_t offset = u32(entry + 8), length = u32(entry + 12);
    return offset + length <= file.size() ? file.substr(offset, length) : std::string();
  }
  return {};
}

}  // namespace print_tests

#endif
