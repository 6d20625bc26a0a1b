// Installs the driver set into a platform root: the set's module files are copied into the
// printer-driver directory (from a folder when given, else the files the build produced); files
// not built yet are named and left out. The driver is registered under each model's name with the
// same files; the printer gets the model's driver and a file port.
#include "tools/driver-set.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/text.h>

namespace tools {

const char16_t* const kModelNames[kModelCount] = {u"Tavelle 40 PCL 5e", u"Tavelle 45 PCL 5e",
                                                  u"Tavelle 55 PCL 5e"};

std::u16string FindModelName(const std::u16string& name) {
  for (const char16_t* model : kModelNames)
    if (platform::EqualNoCase(model, name)) return model;
  return {};
}

std::string ModelNameList() {
  std::string list;
  for (const char16_t* model : kModelNames)
    list += (list.empty() ? "\"" : ", \"") + platform::Utf16ToUtf8(model) + "\"";
  return list;
}

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char16_t kGraphicsDll[] = u"VelmarKX.DLL";
constexpr char16_t kInterfaceDll[] = u"VelmarU.DLL";
constexpr char16_t kDataFile[] = u"VelmarNT.QCF";
constexpr char16_t kHelpFile[] = u"Velmar.HLP";
// The spooler-side module, which the printer names in its printer data.
constexpr char16_t kSpoolerSideModule[] = u"VelmarS.DLL";
// The other files of the module file table.
constexpr const char16_t* kDependentFiles[] = {
    u"VelmarL.DLL",  u"VelmarX.DLL",  u"VelmarC.DLL",     u"VelmarP.DLL",
    u"VelmarJ.DLL",  u"VelmarQ.EXE",  kSpoolerSideModule, u"VelmarCF.DLL",
    u"VelmarZK.DLL", u"VelmarZU.DLL", u"VelmarWK.DLL",    u"VelmarWU.DLL",
};

// Where a file of the set comes from when it is not the build's: the files the package ships
// from outside the set, and the one a later stage of the work builds. Either is named, once and
// as what it is, when the install has no copy of it; the set works without them.
enum class FileSource { kOutside, kLaterWork };
struct UnbuiltFile {
  const char16_t* name;
  FileSource source;
  const char* what;
};
constexpr UnbuiltFile kUnbuiltFiles[] = {
    {kDataFile, FileSource::kOutside, "the settings file"},
    {kHelpFile, FileSource::kOutside, "the help file"},
    {u"VelmarCF.DLL", FileSource::kOutside, "the extended-device-settings module"},
    {u"VelmarZK.DLL", FileSource::kOutside, "the optional add-on pair, kernel side"},
    {u"VelmarZU.DLL", FileSource::kOutside, "the optional add-on pair, user side"},
};

const UnbuiltFile* FindUnbuiltFile(const std::u16string& name) {
  for (const UnbuiltFile& file : kUnbuiltFiles)
    if (platform::EqualNoCase(file.name, name)) return &file;
  return nullptr;
}

constexpr char16_t kPortName[] = u"PRNFILE:";

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// How a file of the set was installed.
enum class Installed { kFailed, kUnchanged, kCopied };

// Whether the installed `to` is already `from`: the same size and time of last change (what a
// copy keeps), else the same bytes. A link in its place (as test roots have) never is: the copy
// replaces it rather than leaving the installed file at the mercy of what it points at.
bool IsSameFile(const std::string& from, const struct stat& source, const std::string& to) {
  struct stat installed;
  if (lstat(to.c_str(), &installed) != 0 || !S_ISREG(installed.st_mode) ||
      installed.st_size != source.st_size)
    return false;
  if (installed.st_mtim.tv_sec == source.st_mtim.tv_sec &&
      installed.st_mtim.tv_nsec == source.st_mtim.tv_nsec)
    return true;
  std::ifstream a(from, std::ios::binary), b(to, std::ios::binary);
  char left[64 * 1024], right[sizeof left];
  while (a && b) {
    a.read(left, sizeof left);
    b.read(right, sizeof right);
    if (a.gcount() != b.gcount() || memcmp(left, right, static_cast<size_t>(a.gcount())) != 0)
      return false;
  }
  if (a.bad() || b.bad() || !a.eof() || !b.eof()) return false;
  // The same bytes: the file takes the source's time, so that the next install compares cheaply.
  struct timespec times[2] = {source.st_atim, source.st_mtim};
  utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
  return true;
}

// Where a replaced file of the printer-driver directory waits until no process holds it.
std::string OldFilesDirectory(const std::string& to) {
  return to.substr(0, to.rfind('/')) + "/Old";
}

// Deletes the replaced files that no process holds any more: the loader keeps a shared lock on
// the file of each module it has mapped.
void SweepOldFiles(const std::string& directory) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(directory, failure)) {
    std::string path = entry.path().string();
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0) {
      unlink(path.c_str());  // a link, or what a process left half made
      continue;
    }
    if (flock(file, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(file);
  }
}

// Keeps the file at `to` under a name of its own in the Old directory, so that a process that
// has it loaded keeps it whole once `to` names the new file; a link is not kept.
bool KeepOldFile(const std::string& to) {
  struct stat installed;
  if (lstat(to.c_str(), &installed) != 0 || !S_ISREG(installed.st_mode)) return true;
  std::string directory = OldFilesDirectory(to);
  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) return false;
  std::string base = directory + "/" + BaseName(to) + "." + std::to_string(getpid()) + ".";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string kept = base + std::to_string(attempt);
    if (link(to.c_str(), kept.c_str()) == 0) return true;
    if (errno == ENOENT) return true;  // another install replaced it meanwhile
    if (errno != EEXIST) return false;
  }
  return false;
}

// Installs `from` as `to`, as a spooler replaces a driver's file that may be in use: a file that
// is already the same is left alone; else the copy is made in a file of this process beside it,
// with the source's permissions and time, the file in place is kept aside (the Old directory)
// for the processes that have it loaded, and the copy is renamed into its place. Another process
// installing at the same time, or loading the module meanwhile, sees the old file or the new
// one, never part of one, and a module it has loaded is never written over nor unlinked.
Installed InstallFile(const std::string& from, const std::string& to) {
  struct stat source;
  if (stat(from.c_str(), &source) != 0) return Installed::kFailed;
  if (IsSameFile(from, source, to)) return Installed::kUnchanged;
  std::ifstream in(from, std::ios::binary);
  if (!in) return Installed::kFailed;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string partial = to + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      unlink(partial.c_str());
      return Installed::kFailed;
    }
  }
  // The copy keeps the file's permissions, so that an installed program stays runnable, and its
  // time, by which the next install knows it unchanged.
  struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (chmod(partial.c_str(), source.st_mode & 0777) != 0 ||
      utimensat(AT_FDCWD, partial.c_str(), times, 0) != 0 || !KeepOldFile(to) ||
      rename(partial.c_str(), to.c_str()) != 0) {
    unlink(partial.c_str());
    return Installed::kFailed;
  }
  return Installed::kCopied;
}

// A spooler query's answer in *buffer, `read(buffer, size, &needed)` asked first for its size and
// then for the answer. Another process may change what is asked about between the two calls
// (prints on one root install and upgrade at the same time), so a buffer that has become too
// small is grown to the new size and the query asked again. False with the last error.
template <typename Read>
bool ReadGrowing(std::vector<BYTE>* buffer, Read read) {
  constexpr int kAttempts = 16;
  DWORD needed = 0;
  buffer->clear();
  if (read(nullptr, 0, &needed)) return true;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
    buffer->assign(needed, 0);
    if (read(buffer->data(), needed, &needed)) return true;
  }
  return false;
}

// The root's drivers as level 3 records in `buffer`; their count, 0 when they cannot be read.
DWORD InstalledDrivers(std::vector<BYTE>* buffer) {
  DWORD count = 0;
  if (!ReadGrowing(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
        return EnumPrinterDriversW(nullptr, nullptr, 3, data, size, needed, &count);
      }))
    return 0;
  return count;
}

// A file name, or the file name part of a path (case aside).
bool SameFileName(LPCWSTR installed, LPCWSTR wanted) {
  std::u16string_view path = installed ? installed : u"";
  size_t slash = path.find_last_of(u'\\');
  if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
  return platform::EqualNoCase(std::u16string(path), wanted ? wanted : u"");
}

// Whether an installed driver is the one `wanted` adds: its name, its files and its data type.
bool IsSameDriver(const DRIVER_INFO_3W& installed, const DRIVER_INFO_3W& wanted) {
  if (!installed.pName || !platform::EqualNoCase(installed.pName, wanted.pName) ||
      !SameFileName(installed.pDriverPath, wanted.pDriverPath) ||
      !SameFileName(installed.pDataFile, wanted.pDataFile) ||
      !SameFileName(installed.pConfigFile, wanted.pConfigFile) ||
      !SameFileName(installed.pHelpFile, wanted.pHelpFile) ||
      !platform::EqualNoCase(installed.pDefaultDataType ? installed.pDefaultDataType : u"",
                             wanted.pDefaultDataType))
    return false;
  LPCWSTR left = installed.pDependentFiles, right = wanted.pDependentFiles;
  for (; left && *left && *right; left += std::char_traits<char16_t>::length(left) + 1,
                                  right += std::char_traits<char16_t>::length(right) + 1)
    if (!SameFileName(left, right)) return false;
  return (!left || !*left) && !*right;
}

// Where each file of the set comes from: DIR, or the built files of the install manifest; empty
// when it is not there (a file the manifest names but the build has not made yet included).
std::string SourceOf(const std::u16string& fileName, const std::string& from) {
  std::string name = Utf16ToUtf8(fileName);
  if (!from.empty()) {
    std::string path = from + "/" + name;
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
  }
  std::ifstream manifest(VELMAR_INSTALL_MANIFEST);
  std::string line;
  while (std::getline(manifest, line)) {
    std::string built = line.substr(0, line.find('\t'));
    if (platform::EqualNoCase(Utf8ToUtf16(BaseName(built)), fileName))
      return access(built.c_str(), R_OK) == 0 ? built : std::string();
  }
  return {};
}

}  // namespace

int ReportFailure(const char* program, const std::string& what, DWORD error) {
  if (error)
    fprintf(stderr, "%s: %s (error %u)\n", program, what.c_str(), error);
  else
    fprintf(stderr, "%s: %s\n", program, what.c_str());
  return 1;
}

int OpenDriverSetRoot(const char* program, const std::string& root) {
  std::string error;
  if (!platform::CreateRoot(root, &error) || !platform::OpenRoot(root, &error))
    return ReportFailure(program, error);
  return 0;
}

int InstallDriverSet(const char* program, const DriverSetRequest& request) {
  const std::string& from = request.from;
  std::u16string model = request.model;
  std::u16string printer = request.printer.empty() ? request.model : request.printer;
  std::string portFile = request.portFile;
  if (int status = OpenDriverSetRoot(program, request.root)) return status;
  char resolved[PATH_MAX];
  if (!realpath(platform::RootDirectory().c_str(), resolved))
    return ReportFailure(program, "cannot resolve the root");
  // Without a port file asked for, a port the root has keeps the file it writes.
  if (portFile.empty()) portFile = platform::FilePortHostPath(kPortName);
  if (portFile.empty()) portFile = std::string(resolved) + "/output.prn";
  if (portFile[0] != '/') {
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current))
      return ReportFailure(program, "cannot resolve the port file");
    portFile = std::string(current) + "/" + portFile;
  }

  // The files into the driver directory.
  std::vector<std::u16string> files = {kGraphicsDll, kInterfaceDll, kDataFile, kHelpFile};
  for (const char16_t* file : kDependentFiles) files.push_back(file);
  std::vector<std::u16string> missing;
  std::vector<const UnbuiltFile*> unbuilt;
  bool changed = false;
  std::string oldFiles;
  for (const std::u16string& file : files) {
    std::string source = SourceOf(file, from);
    if (source.empty()) {
      if (const UnbuiltFile* known = FindUnbuiltFile(file))
        unbuilt.push_back(known);
      else
        missing.push_back(file);
      continue;
    }
    std::string target =
        platform::MapWindowsPath(std::u16string(platform::kPrinterDriverDirectory) + u"\\" + file)
            .hostPath;
    Installed installed = target.empty() ? Installed::kFailed : InstallFile(source, target);
    if (installed == Installed::kFailed) return ReportFailure(program, "cannot copy " + source);
    if (installed == Installed::kCopied) changed = true;
    if (!request.quiet)
      printf("%s %s\n", installed == Installed::kCopied ? "copied" : "unchanged",
             Utf16ToUtf8(file).c_str());
    oldFiles = OldFilesDirectory(target);
  }
  if (!oldFiles.empty()) SweepOldFiles(oldFiles);
  if (!request.quiet) {
    if (!missing.empty()) {
      printf("%s:", from.empty() ? "not built yet" : ("not in " + from).c_str());
      for (const std::u16string& file : missing) printf(" %s", Utf16ToUtf8(file).c_str());
      printf("\n");
    }
    const struct {
      FileSource source;
      const char* heading;
    } kHeadings[] = {{FileSource::kOutside, "not installed, shipped from outside the driver set"},
                     {FileSource::kLaterWork, "not installed, built by later work"}};
    for (const auto& heading : kHeadings) {
      const char* separator = ": ";
      for (const UnbuiltFile* file : unbuilt) {
        if (file->source != heading.source) continue;
        if (separator[0] == ':') printf("%s", heading.heading);
        printf("%s%s (%s)", separator, Utf16ToUtf8(file->name).c_str(), file->what);
        separator = ", ";
      }
      if (separator[0] == ',') printf("\n");
    }
  }

  // One driver per model, with the same files. Adding a driver the root has already replaces it
  // and upgrades each of its printers; an install that changed no file leaves a driver that is
  // already as it would be added alone.
  std::u16string dependent;
  for (const char16_t* file : kDependentFiles) dependent += std::u16string(file) + u'\0';
  dependent += u'\0';
  std::vector<BYTE> installedDrivers;
  DWORD installedCount = changed ? 0 : InstalledDrivers(&installedDrivers);
  for (const char16_t* name : kModelNames) {
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(name);
    info.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
    info.pDriverPath = const_cast<LPWSTR>(kGraphicsDll);
    info.pDataFile = const_cast<LPWSTR>(kDataFile);
    info.pConfigFile = const_cast<LPWSTR>(kInterfaceDll);
    info.pHelpFile = const_cast<LPWSTR>(kHelpFile);
    info.pDependentFiles = dependent.data();
    info.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    const auto* installed = reinterpret_cast<const DRIVER_INFO_3W*>(installedDrivers.data());
    if (std::any_of(installed, installed + installedCount,
                    [&](const DRIVER_INFO_3W& driver) { return IsSameDriver(driver, info); })) {
      if (!request.quiet) printf("driver \"%s\" unchanged\n", Utf16ToUtf8(name).c_str());
      continue;
    }
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)))
      return ReportFailure(program, "cannot add the driver", GetLastError());
    if (!request.quiet) printf("driver \"%s\"\n", Utf16ToUtf8(name).c_str());
  }

  if (DWORD port = platform::AddFilePort(kPortName, portFile))
    return ReportFailure(program, "cannot add the port", port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pDriverName = model.data();
  info.pPortName = const_cast<LPWSTR>(kPortName);
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!added && GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
    return ReportFailure(program, "cannot add the printer", GetLastError());
  // The driver's printer event names its spooler-side module as the printer is added.
  if (added) ClosePrinter(added);
  if (!request.quiet)
    printf("printer \"%s\" (%s) on %s, writing %s\n", Utf16ToUtf8(printer).c_str(),
           Utf16ToUtf8(model).c_str(), Utf16ToUtf8(kPortName).c_str(), portFile.c_str());
  return 0;
}

std::vector<std::u16string> RootPrinterNames() {
  std::vector<std::u16string> names;
  std::vector<BYTE> block;
  DWORD count = 0;
  if (!ReadGrowing(&block, [&](BYTE* data, DWORD size, DWORD* needed) {
        return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 1, data, size, needed, &count);
      }))
    return names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_1W*>(block.data());
  for (DWORD i = 0; i < count && !block.empty(); ++i)
    if (printers[i].pName) names.push_back(printers[i].pName);
  return names;
}

std::string PrinterNameList() {
  std::string list;
  for (const std::u16string& name : RootPrinterNames())
    list += (list.empty() ? "\"" : ", \"") + Utf16ToUtf8(name) + "\"";
  return list.empty() ? "none" : list;
}

bool ReadPrinterSetup(const std::u16string& printer, PrinterSetup* setup) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, &defaults)) return false;
  std::vector<BYTE> block;
  bool read = ReadGrowing(&block,
                          [&](BYTE* data, DWORD size, DWORD* needed) {
                            return GetPrinterW(handle, 2, data, size, needed);
                          }) &&
              !block.empty();
  DWORD error = read ? 0 : GetLastError();
  ClosePrinter(handle);
  if (!read) {
    SetLastError(error);
    return false;
  }
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(block.data());
  if (info.pDevMode && info.pDevMode->dmSize >= sizeof(DEVMODEW)) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(info.pDevMode);
    setup->devMode.assign(bytes, bytes + info.pDevMode->dmSize + info.pDevMode->dmDriverExtra);
  } else {
    setup->devMode.assign(sizeof(DEVMODEW), 0);
    auto* devMode = reinterpret_cast<DEVMODEW*>(setup->devMode.data());
    size_t length = printer.size() < CCHDEVICENAME - 1 ? printer.size() : CCHDEVICENAME - 1;
    memcpy(devMode->dmDeviceName, printer.data(), length * sizeof(char16_t));
    devMode->dmSpecVersion = DM_SPECVERSION;
    devMode->dmSize = sizeof(DEVMODEW);
  }
  setup->driver = info.pDriverName ? info.pDriverName : u"";
  setup->port = info.pPortName ? info.pPortName : u"";
  setup->portFile = platform::FilePortHostPath(setup->port);
  return true;
}

bool PrintDocument(const std::u16string& printer, const DEVMODEW* devMode,
                   const std::u16string& documentName,
                   const std::function<bool(HDC dc, int page)>& drawPage,
                   const std::function<bool(int printed)>& anotherPage, std::string* failure,
                   const std::u16string& outputFile) {
  HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, devMode);
  if (!dc) {
    *failure = "cannot open a device context on the printer";
    return false;
  }
  DOCINFOW document{sizeof(DOCINFOW), documentName.c_str(),
                    outputFile.empty() ? nullptr : outputFile.c_str(), nullptr, 0};
  // Each step in turn; the first that fails names itself.
  bool open = StartDocW(dc, &document) > 0;
  const char* failed = open ? nullptr : "the document did not start";
  for (int page = 0; !failed && (page == 0 || anotherPage(page)); ++page) {
    if (StartPage(dc) <= 0)
      failed = "a page did not start";
    else if (!drawPage(dc, page))
      failed = "a page was not drawn";
    else if (EndPage(dc) <= 0)
      failed = "a page did not end";
  }
  if (!failed) {
    open = false;
    if (EndDoc(dc) <= 0) failed = "the document did not end";
  }
  DWORD error = failed ? GetLastError() : 0;
  if (open) AbortDoc(dc);
  DeleteDC(dc);
  if (!failed) return true;
  *failure = failed;
  SetLastError(error);
  return false;
}

std::u16string DriverDirectoryPath(const std::u16string& file) {
  return std::u16string(platform::kPrinterDriverDirectory) + u"\\" + file;
}

bool CopyToDriverDirectory(const std::string& file) {
  std::u16string name = platform::Utf8ToUtf16(file.substr(file.find_last_of('/') + 1));
  struct stat status {};
  if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  std::string target = platform::MapWindowsPath(DriverDirectoryPath(name)).hostPath;
  std::error_code failure;
  if (target.empty()) return false;
  if (std::filesystem::equivalent(file, target, failure)) return true;
  // Copied beside the target and renamed over it: a module of that name already loaded (the
  // set's own VelmarL, say) keeps the file it was loaded from, where writing over it in place
  // changed the loaded module under the program.
  std::string copy = target + ".new";
  if (!std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing,
                                  failure))
    return false;
  std::filesystem::rename(copy, target, failure);
  if (failure) std::filesystem::remove(copy, failure);
  return !failure;
}

HMODULE LoadDriverDirectoryModule(const std::string& file) {
  if (!CopyToDriverDirectory(file)) return nullptr;
  std::u16string name = platform::Utf8ToUtf16(file.substr(file.find_last_of('/') + 1));
  return LoadLibraryW(DriverDirectoryPath(name).c_str());
}

}  // namespace tools
