// Creating and opening a platform root.
#include <platform/root.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex rootLock;
std::string openedRoot;

// The directories of a new machine, relative to the root.
constexpr const char* kRootDirectories[] = {
    "drive_c/WINDOWS/system32/spool/drivers/w32x86/3",
    "drive_c/WINDOWS/system32/spool/PRINTERS",
    "drive_c/WINDOWS/Fonts",
    "drive_c/WINDOWS/Temp",
    "drive_c/Documents and Settings/User/My Documents",
    "drive_c/Documents and Settings/User/Local Settings/Temp",
    "drive_c/Documents and Settings/User/Application Data",
    "drive_c/Program Files",
};

bool MakeDirectories(const std::string& path, std::string* error) {
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    start = slash + 1;
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create " + partial + ": " + strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

bool CreateRoot(const std::string& hostDirectory, std::string* error) {
  if (hostDirectory.empty()) {
    if (error) *error = "no root directory given";
    return false;
  }
  for (const char* directory : kRootDirectories)
    if (!MakeDirectories(hostDirectory + "/" + directory, error)) return false;
  return true;
}

bool OpenRoot(const std::string& hostDirectory, std::string* error) {
  char resolved[PATH_MAX];
  struct stat info;
  if (!realpath(hostDirectory.c_str(), resolved) || stat(resolved, &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    if (error) *error = "no root directory at " + hostDirectory;
    return false;
  }
  std::lock_guard<std::mutex> guard(rootLock);
  openedRoot = resolved;
  setenv(kRootVariable, resolved, 1);
  return true;
}

std::string RootDirectory() {
  std::lock_guard<std::mutex> guard(rootLock);
  if (openedRoot.empty()) {
    const char* fromParent = getenv(kRootVariable);
    char resolved[PATH_MAX];
    if (fromParent && *fromParent && realpath(fromParent, resolved)) openedRoot = resolved;
  }
  return openedRoot;
}

}  // namespace platform
