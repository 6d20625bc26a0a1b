/*
 * Runs test bodies in forked children and shell commands through pipes, and builds temporary roots
 * for tests. CreateTestRoot makes a directory, creates and opens a root in it and then links the
 * built files in; after a success the caller has to pass the root to RemoveTestRoot. The functions
 * that run something answer -1 when there is no exit code to report.
 */
#include <platform/testing.h>

#include <ftw.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <platform/root.h>

namespace platform::testing {

namespace {

// A nonzero result stops nftw, so the walk ends at the first entry that cannot be removed.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Copies char by char without decoding, so only ASCII text comes out right.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Links every file of the install manifest into the root: "built file<TAB>Windows directory".
bool InstallBuiltFiles(std::string* error) {
  std::ifstream manifest(VELMAR_INSTALL_MANIFEST);
  std::string line;
  while (std::getline(manifest, line)) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string built = line.substr(0, tab);
    std::string directory = line.substr(tab + 1);
    // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    std::string name = built.substr(built.rfind('/') + 1);
    std::string target = HostPathOf(Widen(directory + "\\" + name));
    if (target.empty() || symlink(built.c_str(), target.c_str()) != 0) {
      *error = "cannot install " + built + " into " + directory;
      return false;
    }
  }
  return true;
}

}  // namespace

int RunInChildProcess(const std::function<int()>& body) {
  // Output still buffered at the fork would be written by both processes.
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int code = body();
    fflush(nullptr);
    // Skips the exit handlers and static destructors inherited from the parent, hence the flush
    // before it.
    _exit(code);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FILE* StartHostCommand(const std::string& command, const std::string& input) {
  std::string line = "env -u " + std::string(kRootVariable) + " " + command + " <" +
                     (input.empty() ? std::string("/dev/null") : ShellQuoted(input)) + " 2>&1";
  return popen(line.c_str(), "r");
}

int FinishHostCommand(FILE* run, std::string* output) {
  if (!run) return -1;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, run)) > 0) output->append(buffer, read);
  int status = pclose(run);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunHostCommand(const std::string& command, std::string* output, const std::string& input) {
  return FinishHostCommand(StartHostCommand(command, input), output);
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string HostPathOf(std::u16string_view windowsPath) {
  MappedPath mapped = MapWindowsPath(windowsPath);
  return mapped.error == ERROR_SUCCESS ? mapped.hostPath : std::string();
}

bool CreateTestRoot(std::string* root, std::string* error) {
  const char* temp = getenv("TMPDIR");
  std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/velmar-root-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    *error = std::string("mkdtemp: ") + strerror(errno);
    return false;
  }
  if (!CreateRoot(pattern, error) || !OpenRoot(pattern, error) || !InstallBuiltFiles(error)) {
    RemoveTestRoot(pattern);
    return false;
  }
  *root = pattern;
  return true;
}

void RemoveTestRoot(const std::string& root) {
  // FTW_DEPTH empties directories before removing them; FTW_PHYS removes the links themselves, not
  // the built files they point to.
  nftw(root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace platform::testing
