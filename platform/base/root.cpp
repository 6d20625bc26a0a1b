// Creating and opening a platform root.
#include <platform/root.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <vector>

#include "base/base-internal.h"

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
// The user's own temporary directory, which only the user may enter, as a profile's is.
constexpr char kUserTempDirectory[] = "drive_c/Documents and Settings/User/Local Settings/Temp";
constexpr mode_t kOwnerOnlyDirectoryMode = 0700;

// The system profile of a new machine: the "intl" values of the default locale, English (United
// States), country 1, as the locale's settings give them. Written in the ANSI code page.
constexpr char kWinIniPath[] = "drive_c/WINDOWS/win.ini";
constexpr char kDefaultWinIni[] =
    "; for 16-bit app support\r\n"
    "[fonts]\r\n"
    "[extensions]\r\n"
    "[mci extensions]\r\n"
    "[files]\r\n"
    "[intl]\r\n"
    "iCountry=1\r\n"
    "iCurrDigits=2\r\n"
    "iCurrency=0\r\n"
    "iDate=0\r\n"
    "iDigits=2\r\n"
    "iFirstDayOfWeek=6\r\n"
    "iFirstWeekOfYear=0\r\n"
    "iLZero=1\r\n"
    "iMeasure=1\r\n"
    "iNegCurr=0\r\n"
    "iNegNumber=1\r\n"
    "iPaperSize=1\r\n"
    "iTime=0\r\n"
    "iTimePrefix=0\r\n"
    "iTLZero=0\r\n"
    "Locale=00000409\r\n"
    "s1159=AM\r\n"
    "s2359=PM\r\n"
    "sCountry=United States\r\n"
    "sCurrency=$\r\n"
    "sDate=/\r\n"
    "sDecimal=.\r\n"
    "sGrouping=3;0\r\n"
    "sLanguage=ENU\r\n"
    "sList=,\r\n"
    "sLongDate=dddd, MMMM dd, yyyy\r\n"
    "sMonDecimalSep=.\r\n"
    "sMonGrouping=3;0\r\n"
    "sMonThousandSep=,\r\n"
    "sNativeDigits=0123456789\r\n"
    "sNegativeSign=-\r\n"
    "sPositiveSign=\r\n"
    "sShortDate=M/d/yyyy\r\n"
    "sThousand=,\r\n"
    "sTime=:\r\n"
    "sTimeFormat=h:mm:ss tt\r\n";

// Writes the system profile unless the machine has one already: into a file of this process,
// linked into place whole, so that another process making the same root at the same time never
// reads part of one.
bool WriteDefaultWinIni(const std::string& hostDirectory, std::string* error) {
  std::string path = hostDirectory + "/" + kWinIniPath;
  std::string partial = path + "." + std::to_string(getpid()) + ".part";
  int descriptor = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (error) *error = "cannot create " + partial + ": " + strerror(errno);
    return false;
  }
  size_t length = sizeof kDefaultWinIni - 1;
  bool written = write(descriptor, kDefaultWinIni, length) == static_cast<ssize_t>(length);
  if (!written && error) *error = "cannot write " + partial + ": " + strerror(errno);
  close(descriptor);
  if (written && link(partial.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    if (error) *error = "cannot create " + path + ": " + strerror(errno);
    written = false;
  }
  unlink(partial.c_str());
  return written;
}

// The host's fonts a new machine gets in its Fonts directory (the engine's TrueType fonts):
// Debian's Liberation and DejaVu families.
constexpr char kFontsPath[] = "drive_c/WINDOWS/Fonts";
constexpr const char* kHostFontDirectories[] = {
    "/usr/share/fonts/truetype/liberation",
    "/usr/share/fonts/truetype/dejavu",
};

bool IsTrueTypeFileName(const std::string& name) {
  if (name.size() < 5) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return extension == ".ttf";
}

// Links the host's font files into the machine's Fonts directory; a file the machine already
// has stays. A missing host directory is no error: the machine then has fewer fonts.
bool LinkHostFonts(const std::string& hostDirectory, std::string* error) {
  for (const char* source : kHostFontDirectories) {
    DIR* directory = opendir(source);
    if (!directory) continue;
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory))
      if (IsTrueTypeFileName(entry->d_name)) names.push_back(entry->d_name);
    closedir(directory);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::string from = std::string(source) + "/" + name;
      std::string to = hostDirectory + "/" + kFontsPath + "/" + name;
      if (symlink(from.c_str(), to.c_str()) != 0 && errno != EEXIST) {
        if (error) *error = "cannot link " + from + " into " + to + ": " + strerror(errno);
        return false;
      }
    }
  }
  return true;
}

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
  std::string userTemp = hostDirectory + "/" + kUserTempDirectory;
  if (chmod(userTemp.c_str(), kOwnerOnlyDirectoryMode) != 0) {
    if (error) *error = "cannot restrict " + userTemp + ": " + strerror(errno);
    return false;
  }
  return LinkHostFonts(hostDirectory, error) && WriteDefaultWinIni(hostDirectory, error);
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

namespace {

// The root opened, else the one the variable names; called with rootLock held.
const std::string& OpenedRootLocked() {
  if (openedRoot.empty()) {
    const char* fromParent = getenv(kRootVariable);
    char resolved[PATH_MAX];
    if (fromParent && *fromParent && realpath(fromParent, resolved)) openedRoot = resolved;
  }
  return openedRoot;
}

}  // namespace

std::string RootDirectory() {
  std::lock_guard<std::mutex> guard(rootLock);
  return OpenedRootLocked();
}

bool IsRootDirectory(std::string_view directory) {
  std::lock_guard<std::mutex> guard(rootLock);
  return OpenedRootLocked() == directory;
}

}  // namespace platform
