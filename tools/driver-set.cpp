// Installs the driver set into a platform root: the set's module files are copied into the
// printer-driver directory (from a folder when given, else the files the build produced); files
// not built yet are named and left out. The driver is registered under each model's name with the
// same files; the printer gets the model's driver and a file port.
#include "tools/driver-set.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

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

// Copies `from` to `to` through a file of this process beside it, renamed over `to` once it is
// complete: another process installing at the same time, or loading the module meanwhile, sees
// the old file or the new one, never part of one, and a link in its place (as test roots have)
// does not carry the copy to the file it points at.
bool CopyHostFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string partial = to + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      unlink(partial.c_str());
      return false;
    }
  }
  // The copy keeps the file's permissions, so that an installed program stays runnable.
  struct stat source;
  if (stat(from.c_str(), &source) != 0 || chmod(partial.c_str(), source.st_mode & 0777) != 0 ||
      rename(partial.c_str(), to.c_str()) != 0) {
    unlink(partial.c_str());
    return false;
  }
  return true;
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
    if (target.empty() || !CopyHostFile(source, target))
      return ReportFailure(program, "cannot copy " + source);
    if (!request.quiet) printf("copied %s\n", Utf16ToUtf8(file).c_str());
  }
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

  // One driver per model, with the same files.
  std::u16string dependent;
  for (const char16_t* file : kDependentFiles) dependent += std::u16string(file) + u'\0';
  dependent += u'\0';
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

bool ReadPrinterSetup(const std::u16string& printer, PrinterSetup* setup) {
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, &defaults)) return false;
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  bool read = needed && GetPrinterW(handle, 2, block.data(), needed, &needed);
  DWORD error = GetLastError();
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

HMODULE LoadDriverDirectoryModule(const std::string& file) {
  std::u16string name = platform::Utf8ToUtf16(file.substr(file.find_last_of('/') + 1));
  struct stat status {};
  if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    std::string target = platform::MapWindowsPath(DriverDirectoryPath(name)).hostPath;
    std::error_code failure;
    if (target.empty() ||
        (!std::filesystem::equivalent(file, target, failure) &&
         !std::filesystem::copy_file(file, target,
                                     std::filesystem::copy_options::overwrite_existing, failure)))
      return nullptr;
  }
  return LoadLibraryW(DriverDirectoryPath(name).c_str());
}

}  // namespace tools
