// Installing the driver set into a platform root: its files into the printer-driver directory,
// a driver per model, a file port and a printer. The install and print commands share it.
#ifndef VELMAR_TOOLS_DRIVER_SET_H
#define VELMAR_TOOLS_DRIVER_SET_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace tools {

// The models of the driver set, the first one the default.
inline constexpr int kModelCount = 3;
extern const char16_t* const kModelNames[kModelCount];

// The model's name as the set spells it, or empty when `name` names no model (in any case).
std::u16string FindModelName(const std::u16string& name);
// The models' names for a message: "Tavelle 40 PCL 5e", "Tavelle 45 PCL 5e", ... (quoted).
std::string ModelNameList();

struct DriverSetRequest {
  std::string root;        // the root's host directory, created when missing
  std::u16string printer;  // the printer to add; the model's name when empty
  std::u16string model;    // one of kModelNames
  std::string portFile;    // the host file the printer's port writes; when empty, the file a
                           // port the root has writes, else output.prn in the root
  std::string from;        // where the set's files come from; the build's when empty
  bool quiet = false;      // no line for each file and driver
};

// Says on stderr what failed, after `program`'s name and with the error's number when there is
// one; the result is 1, a command's exit status for a failure.
int ReportFailure(const char* program, const std::string& what, DWORD error = 0);

// Lays out the root's machine where it is missing (its directories, its fonts) and makes it the
// process's root; the command's exit status (0 for success), after saying on stderr what failed.
int OpenDriverSetRoot(const char* program, const std::string& root);

// The path of `file` in the root's printer-driver directory.
std::u16string DriverDirectoryPath(const std::u16string& file);

// Copies a host file into the driver directory (unless it is the installed one); true when the
// directory holds it then, or when `file` is no host file (a name of the installed set).
bool CopyToDriverDirectory(const std::string& file);

// Loads a module of the driver directory: `file` as a host file copied there first (unless it
// is the installed one), or else the installed module of that name; null when it cannot.
HMODULE LoadDriverDirectoryModule(const std::string& file);

// Opens (creating) the root, copies the set's files, adds each model's driver, points the file
// port at `portFile` and adds the printer when it is missing. Messages go to stdout and stderr
// after `program`'s name; the result is the command's exit status (0 for success).
int InstallDriverSet(const char* program, const DriverSetRequest& request);

// What an application needs of an installed printer to print on it: its driver, its DEVMODE (the
// public part and the driver's private part, or a public one naming the printer when it has none)
// and its port with the host file the port writes (empty for a port that is no file port).
struct PrinterSetup {
  std::u16string driver;  // the printer's driver: its model
  std::vector<BYTE> devMode;
  std::u16string port;
  std::string portFile;
};
// The names of the root's printers, and the same for a message ("A", "B"; "none" when empty).
std::vector<std::u16string> RootPrinterNames();
std::string PrinterNameList();

// False with the last error when the printer cannot be opened or read.
bool ReadPrinterSetup(const std::u16string& printer, PrinterSetup* setup);

// Prints a document as an application does: a device context on the printer with `devMode`, the
// document, each page started, drawn by `drawPage` (given the page's index from 0) and ended
// while `anotherPage` (given the pages printed so far) says one more follows, at least one page,
// then the end of the document, with the port's last byte written. The job goes to the printer's
// port, or to `outputFile` (a Windows path) when one is given, as DOCINFO's output file. When a
// step fails, *failure names it, a document left open is aborted and the last error is the
// step's.
bool PrintDocument(const std::u16string& printer, const DEVMODEW* devMode,
                   const std::u16string& documentName,
                   const std::function<bool(HDC dc, int page)>& drawPage,
                   const std::function<bool(int printed)>& anotherPage, std::string* failure,
                   const std::u16string& outputFile = {});

}  // namespace tools

#endif
