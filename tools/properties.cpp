// velmar-properties: a printer's property sheet shown as the print dialog's Properties button or
// the printer folder's Properties show it, a script run through it, and what it changed printed
// (./velmar properties):
//   velmar-properties --root DIR --printer NAME [--document | --printer-sheet] [--script FILE]
//                     [--png-dir DIR] [--cancel] [--save-devmode FILE] [--set NAME=VALUE]...
// The driver set is installed into the root; the printer must be one of the root's (./velmar
// install adds one), a name it does not have is refused with the names it has. --document (the
// default) calls DocumentPropertiesW with DM_IN_BUFFER, DM_IN_PROMPT and DM_OUT_BUFFER on the
// printer's DEVMODE; --printer-sheet calls PrinterProperties. The script's steps run first; if the
// sheet is still open then, each page is visited in tab order (its picture saved as DIR/page-N.png
// with --png-dir, and "page N: TAB" printed) and OK is pressed, or Cancel with --cancel. Printed
// then: the call's result, each public DEVMODE field that changed ("dmOrientation: 1 -> 2"), the
// changed byte ranges of the private part
// ("private bytes 7-7: 01 -> 02") and, for printer sheets, the printer-data values that changed.
// --save-devmode writes the DEVMODE a document sheet gave back after IDOK into the host file
// FILE, for ./velmar print --devmode. --set NAME=VALUE sets a field of the DEVMODE the document
// sheet is given, by its name in the model's field table, as an application that changed that
// setting before showing the sheet would; one the sheet gave back with another value is told.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/script-help.h>
#include <platform/text.h>
#include <platform/user.h>

#include "settings/settings-field-list.h"
#include "settings/storage.h"
#include "tools/driver-set.h"
#include "tools/setting-assignments.h"

namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

constexpr char kProgram[] = "velmar-properties";
constexpr WORD kTextTypeCode = 19;  // a text field of the settings field list

constexpr char kUsage[] =
    "usage: ./velmar properties --printer NAME [--root DIR] [--document | --printer-sheet]\n"
    "                           [--script FILE] [--png-dir DIR] [--cancel] [--save-devmode FILE]\n"
    "                           [--set NAME=VALUE]...\n";

constexpr char kHelp[] =
    "Shows a printer's property sheet through the spooler, as the print dialog's Properties\n"
    "button shows it, runs a script through it, visits each page it left open, presses OK, and\n"
    "prints the result and what changed (public DEVMODE fields, private bytes, printer data).\n"
    "  --printer NAME       a printer of the root (default root out/root); ./velmar install\n"
    "                       --root DIR --printer NAME --model MODEL adds one\n"
    "  --document           the document sheet (DocumentPropertiesW; the default)\n"
    "  --printer-sheet      the printer sheet (PrinterProperties)\n"
    "  --png-dir DIR        DIR/page-N.png of each page visited\n"
    "  --cancel             close with Cancel instead of OK\n"
    "  --save-devmode FILE  the DEVMODE a document sheet gave back, for ./velmar print --devmode\n"
    "  --set NAME=VALUE     a field of the DEVMODE the document sheet is given, by its name in\n"
    "                       the model's field table (repeatable): a number (0x for hex), a\n"
    "                       choice by its name or a text; a field the sheet gives back with\n"
    "                       another value is told. ./velmar settings --root DIR --printer NAME\n"
    "                       lists the fields\n"
    "  --script FILE        the steps a user takes, one a line (# starts a comment):\n";

int Usage(const std::string& problem = std::string()) {
  if (!problem.empty()) fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
  fprintf(stderr, "%s%s: see ./velmar properties --help\n", kUsage, kProgram);
  return 2;
}

// ---- The visit of the pages once the script is done ----

struct Visit {
  std::string pngDirectory;
  bool cancel = false;
  HHOOK hook = nullptr;
  std::vector<std::u16string> tabs;  // the sheet's pages when it showed
};
Visit visit;

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return quoted + "\"";
}

// As the sheet first shows, the steps that visit its pages and close it follow the script's.
LRESULT CALLBACK SheetShowing(int code, WPARAM wParam, LPARAM lParam) {
  platform::comctl::SheetStatus status;
  if (code == HCBT_ACTIVATE && visit.tabs.empty() &&
      platform::comctl::GetSheetStatus(reinterpret_cast<HWND>(wParam), &status)) {
    std::string steps;
    for (size_t i = 0; i < status.pages.size(); ++i) {
      visit.tabs.push_back(status.pages[i].title);
      steps += "sheet-tab " + std::to_string(i) + "\n";
      if (!visit.pngDirectory.empty())
        steps += "png " + Quoted(visit.pngDirectory + "/page-" + std::to_string(i + 1) + ".png") +
                 "\n";
    }
    steps += visit.cancel ? "sheet cancel\n" : "sheet ok\n";
    std::string error;
    platform::user::LoadScript(steps, &error);
  }
  return CallNextHookEx(visit.hook, code, wParam, lParam);
}

// The pages visited, when the script left the sheet open and the visit ran to its end; the steps
// of a visit that a script's own close left behind are dropped.
void PrintVisitedPages() {
  if (platform::user::PendingScriptSteps() == 0)
    for (size_t i = 0; i < visit.tabs.size(); ++i)
      printf("page %zu: %s\n", i + 1, Utf16ToUtf8(visit.tabs[i]).c_str());
  platform::user::ClearScript();
}

// ---- What changed ----

std::string Hex(const BYTE* bytes, size_t count) {
  std::string text;
  char digits[4];
  for (size_t i = 0; i < count; ++i) {
    snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes[i]);
    text += digits;
  }
  return text;
}

std::string FieldValue(const SettingsFieldDefinition& field, const BYTE* devMode) {
  const BYTE* at = devMode + field.offset;
  if (field.typeCode == kTextTypeCode) {
    std::u16string text(reinterpret_cast<const char16_t*>(at), field.size / 2);
    return Quoted(Utf16ToUtf8(text.substr(0, text.find(u'\0'))));
  }
  if (field.size == 2) {
    short value;
    memcpy(&value, at, sizeof value);
    return std::to_string(value);
  }
  DWORD value;
  memcpy(&value, at, sizeof value);
  char text[16];
  snprintf(text, sizeof text, std::string(field.name) == "dmFields" ? "0x%08x" : "%u", value);
  return text;
}

// The public fields that differ ("name: old -> new"), then the private part's changed ranges.
void PrintDevModeChanges(const std::vector<BYTE>& before, const std::vector<BYTE>& after) {
  const auto& old = *reinterpret_cast<const DEVMODEW*>(before.data());
  for (const SettingsFieldDefinition& field : kSettingsFieldList) {
    if (field.region != kInDevmodeRegion || field.offset + field.size > old.dmSize ||
        field.offset + field.size > after.size())
      continue;
    if (memcmp(before.data() + field.offset, after.data() + field.offset, field.size) == 0)
      continue;
    printf("%s: %s -> %s\n", field.name, FieldValue(field, before.data()).c_str(),
           FieldValue(field, after.data()).c_str());
  }
  size_t start = old.dmSize, end = std::min(before.size(), after.size());
  for (size_t i = start; i < end;) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    size_t last = i;
    while (last + 1 < end && before[last + 1] != after[last + 1]) ++last;
    size_t shown = std::min<size_t>(last - i + 1, 16);
    const char* more = shown < last - i + 1 ? " ..." : "";
    printf("private bytes %zu-%zu: %s%s -> %s%s\n", i - start, last - start,
           Hex(&before[i], shown).c_str(), more, Hex(&after[i], shown).c_str(), more);
    i = last + 1;
  }
}

struct DataValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
  bool operator!=(const DataValue& other) const {
    return type != other.type || bytes != other.bytes;
  }
};

std::map<std::u16string, DataValue> PrinterData(HANDLE printer) {
  std::map<std::u16string, DataValue> values;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256] = {};
    DWORD nameBytes = 0, type = 0, dataBytes = 0;
    BYTE probe[1];
    DWORD error = EnumPrinterDataW(printer, index, name, sizeof name, &nameBytes, &type, probe, 0,
                                   &dataBytes);
    if (error == ERROR_NO_MORE_ITEMS) break;
    DataValue value;
    value.type = type;
    value.bytes.resize(dataBytes);
    if (EnumPrinterDataW(printer, index, name, sizeof name, &nameBytes, &type, value.bytes.data(),
                         dataBytes, &dataBytes) != ERROR_SUCCESS)
      break;
    values[name] = value;
  }
  return values;
}

std::string DataText(const DataValue* value) {
  if (!value) return "(none)";
  if (value->type == REG_DWORD && value->bytes.size() == sizeof(DWORD)) {
    DWORD number;
    memcpy(&number, value->bytes.data(), sizeof number);
    return std::to_string(number);
  }
  if (value->type == REG_SZ) {
    std::u16string text(reinterpret_cast<const char16_t*>(value->bytes.data()),
                        value->bytes.size() / 2);
    return Quoted(Utf16ToUtf8(text.substr(0, text.find(u'\0'))));
  }
  return std::to_string(value->bytes.size()) + " bytes";
}

void PrintDataChanges(const std::map<std::u16string, DataValue>& before,
                      const std::map<std::u16string, DataValue>& after) {
  std::map<std::u16string, std::pair<const DataValue*, const DataValue*>> names;
  for (const auto& [name, value] : before) names[name].first = &value;
  for (const auto& [name, value] : after) names[name].second = &value;
  for (const auto& [name, values] : names)
    if (!values.first || !values.second || *values.first != *values.second)
      printf("printer data %s: %s -> %s\n", Utf16ToUtf8(name).c_str(),
             DataText(values.first).c_str(), DataText(values.second).c_str());
}

// The printer part the printer's properties keep in printer data; empty when none is stored.
std::vector<BYTE> StoredPrinterPart(HANDLE printer) {
  DWORD size = 0;
  if (!ReadChunkedPrinterData(printer, &size, nullptr, 0)) return {};
  std::vector<BYTE> part(size);
  if (!ReadChunkedPrinterData(printer, nullptr, part.data(), size)) return {};
  return part;
}

// The stored printer part's fields that differ ("printer part NAME: old -> new"), then the
// changed ranges of the add-on modules' parts after the fields (the tray paper assignment among
// them); a part that was not stored before counts as zeros.
void PrintPrinterPartChanges(std::vector<BYTE> before, const std::vector<BYTE>& after) {
  if (after.empty() || before == after) return;
  before.resize(after.size(), 0);
  size_t fieldsEnd = 0;
  for (const SettingsFieldDefinition& field : kSettingsFieldList) {
    if (field.region != kInPrinterPart || field.offset + field.size > after.size()) continue;
    fieldsEnd = std::max(fieldsEnd, size_t(field.offset + field.size));
    if (field.defaultValue.inTextArea ||
        memcmp(before.data() + field.offset, after.data() + field.offset, field.size) == 0)
      continue;
    printf("printer part %s: %s -> %s\n", field.name, FieldValue(field, before.data()).c_str(),
           FieldValue(field, after.data()).c_str());
  }
  for (size_t i = fieldsEnd; i < after.size();) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    size_t last = i;
    while (last + 1 < after.size() && before[last + 1] != after[last + 1]) ++last;
    size_t shown = std::min<size_t>(last - i + 1, 16);
    const char* more = shown < last - i + 1 ? " ..." : "";
    printf("printer part add-on bytes %zu-%zu: %s%s -> %s%s\n", i - fieldsEnd, last - fieldsEnd,
           Hex(&before[i], shown).c_str(), more, Hex(&after[i], shown).c_str(), more);
    i = last + 1;
  }
}

// The printer's DEVMODE as GetPrinterW level 2 gives it; empty when it has none.
std::vector<BYTE> PrinterDevMode(const std::u16string& printer) {
  tools::PrinterSetup setup;
  return tools::ReadPrinterSetup(printer, &setup) ? setup.devMode : std::vector<BYTE>();
}

// A call that failed. When it failed before any sheet showed, the last error may be only what the
// driver's own calls left there (a size probe's ERROR_INSUFFICIENT_BUFFER, say): the failure says
// that no sheet showed, so that the error alone does not stand for the cause.
int ReportSheetFailure(const char* call, DWORD error) {
  std::string failure = std::string(call) + " failed";
  if (visit.tabs.empty()) failure += " before any sheet showed";
  return tools::ReportFailure(kProgram, failure, error);
}

HANDLE OpenForSheet(const std::u16string& printer, bool administer) {
  HANDLE handle = nullptr;
  ACCESS_MASK access = administer ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  return OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, &defaults) ? handle : nullptr;
}

// The DEVMODE a sheet gave back, for a later print: written whole, or not at all.
int SaveDevMode(const std::string& path, const std::vector<BYTE>& devMode, size_t size) {
  std::string staging = path + ".partial";
  {
    std::ofstream file(staging, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(devMode.data()), std::streamsize(size));
    if (!file.flush()) {
      std::remove(staging.c_str());
      return tools::ReportFailure(kProgram, "cannot write " + path);
    }
  }
  if (std::rename(staging.c_str(), path.c_str()) != 0) {
    std::remove(staging.c_str());
    return tools::ReportFailure(kProgram, "cannot write " + path);
  }
  printf("DEVMODE saved: %zu bytes in %s\n", size, path.c_str());
  return 0;
}

int ShowDocumentSheet(const std::u16string& printer, const std::string& saveDevMode,
                      const std::vector<tools::SettingArgument>& settings) {
  std::vector<BYTE> before = PrinterDevMode(printer);
  HANDLE handle = OpenForSheet(printer, false);
  if (!handle || before.empty())
    return tools::ReportFailure(kProgram, "cannot read printer " + Utf16ToUtf8(printer),
                                GetLastError());
  LPWSTR name = const_cast<LPWSTR>(printer.c_str());
  LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
  if (size <= 0) {
    DWORD error = GetLastError();
    ClosePrinter(handle);
    return tools::ReportFailure(kProgram, "the driver gives no DEVMODE size", error);
  }
  std::vector<BYTE> after(before);
  after.resize(std::max(before.size(), size_t(size)));
  // The fields set by name, in the DEVMODE the sheet is given.
  tools::SettingAssignments assignments;
  if (!settings.empty()) {
    const auto* devMode = reinterpret_cast<const DEVMODEW*>(after.data());
    std::string problem;
    if (!assignments.Read(settings,
                          std::min(after.size(), size_t(devMode->dmSize) + devMode->dmDriverExtra),
                          &problem)) {
      ClosePrinter(handle);
      return Usage(problem);
    }
    assignments.Write(&after);
  }
  std::vector<BYTE> input(after);
  LONG result = DocumentPropertiesW(nullptr, handle, name,
                                    reinterpret_cast<DEVMODEW*>(after.data()),
                                    reinterpret_cast<DEVMODEW*>(input.data()),
                                    DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  DWORD error = GetLastError();
  ClosePrinter(handle);
  if (result < 0) return ReportSheetFailure("DocumentPropertiesW", error);
  PrintVisitedPages();
  printf("DocumentPropertiesW: %s\n", result == IDOK       ? "IDOK"
                                      : result == IDCANCEL ? "IDCANCEL"
                                                           : std::to_string(result).c_str());
  if (result == IDOK) {
    PrintDevModeChanges(input, after);
    for (const std::string& change : assignments.Changes(after))
      fprintf(stderr, "%s: %s\n", kProgram, change.c_str());
  }
  if (saveDevMode.empty()) return 0;
  if (result != IDOK) {
    fprintf(stderr, "%s: the sheet was not closed with OK: %s not written\n", kProgram,
            saveDevMode.c_str());
    return 1;
  }
  return SaveDevMode(saveDevMode, after, size_t(size));
}

int ShowPrinterSheet(const std::u16string& printer) {
  HANDLE handle = OpenForSheet(printer, true);
  if (!handle) handle = OpenForSheet(printer, false);
  if (!handle)
    return tools::ReportFailure(kProgram, "cannot open printer " + Utf16ToUtf8(printer),
                                GetLastError());
  std::vector<BYTE> devModeBefore = PrinterDevMode(printer);
  auto dataBefore = PrinterData(handle);
  std::vector<BYTE> partBefore = StoredPrinterPart(handle);
  BOOL shown = PrinterProperties(nullptr, handle);
  DWORD error = GetLastError();
  auto dataAfter = PrinterData(handle);
  std::vector<BYTE> partAfter = StoredPrinterPart(handle);
  ClosePrinter(handle);
  if (!shown) return ReportSheetFailure("PrinterProperties", error);
  PrintVisitedPages();
  printf("PrinterProperties: TRUE\n");
  std::vector<BYTE> devModeAfter = PrinterDevMode(printer);
  if (!devModeBefore.empty() && devModeBefore.size() == devModeAfter.size())
    PrintDevModeChanges(devModeBefore, devModeAfter);
  PrintDataChanges(dataBefore, dataAfter);
  PrintPrinterPartChanges(partBefore, partAfter);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, printer, scriptFile, saveDevMode;
  std::vector<tools::SettingArgument> settings;
  bool printerSheet = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      printf("%s%s%s", kUsage, kHelp, platform::user::ScriptStepsHelp());
      return 0;
    }
    if (option == "--document")
      printerSheet = false;
    else if (option == "--printer-sheet")
      printerSheet = true;
    else if (option == "--cancel")
      visit.cancel = true;
    else if (i + 1 >= argc)
      return Usage("no value after " + option);
    else if (option == "--root")
      root = argv[++i];
    else if (option == "--printer")
      printer = argv[++i];
    else if (option == "--script")
      scriptFile = argv[++i];
    else if (option == "--png-dir")
      visit.pngDirectory = argv[++i];
    else if (option == "--save-devmode")
      saveDevMode = argv[++i];
    else if (option == "--set") {
      tools::SettingArgument setting;
      std::string problem = tools::ReadSettingArgument(argv[++i], &setting);
      if (!problem.empty()) return Usage(problem);
      settings.push_back(std::move(setting));
    } else
      return Usage("unknown option " + option);
  }
  if (root.empty()) return Usage("no root (--root DIR)");
  if (printer.empty()) return Usage("no printer (--printer NAME)");
  if (printerSheet && !saveDevMode.empty())
    return Usage("--save-devmode is for the document sheet");
  if (printerSheet && !settings.empty())
    return Usage("--set is for the document sheet: the printer sheet keeps no job's DEVMODE");

  // The script is read first, so that a mistake in it is told before anything is installed.
  std::string error;
  if (!scriptFile.empty() && !platform::user::LoadScriptFile(scriptFile, &error)) {
    fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 2;
  }
  std::error_code failure;
  if (!visit.pngDirectory.empty() && !std::filesystem::is_directory(visit.pngDirectory) &&
      !std::filesystem::create_directories(visit.pngDirectory, failure))
    return tools::ReportFailure(kProgram, "cannot make " + visit.pngDirectory);

  tools::DriverSetRequest request;
  request.root = root;
  request.model = tools::kModelNames[0];
  request.quiet = true;
  if (int status = tools::InstallDriverSet(kProgram, request)) return status;
  // The printer is the root's own: a name it does not have is no printer to add silently.
  request.printer = Utf8ToUtf16(printer);
  {
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<LPWSTR>(request.printer.c_str()), &handle, &defaults))
      return tools::ReportFailure(kProgram, "the root has no printer \"" + printer +
                                                "\" (its printers: " + tools::PrinterNameList() +
                                                "); ./velmar install --root " + root +
                                                " --printer NAME --model MODEL adds one");
    ClosePrinter(handle);
  }

  platform::user::RunScriptStepsBeforeWindows();
  visit.hook = SetWindowsHookExW(WH_CBT, SheetShowing, nullptr, GetCurrentThreadId());
  int status = printerSheet ? ShowPrinterSheet(request.printer)
                            : ShowDocumentSheet(request.printer, saveDevMode, settings);
  UnhookWindowsHookEx(visit.hook);
  for (const std::string& problem : platform::user::ScriptProblems()) {
    fprintf(stderr, "%s: %s\n", kProgram, problem.c_str());
    status = 1;
  }
  for (const platform::user::UnscriptedAnswer& answer : platform::user::UnscriptedAnswers())
    fprintf(stderr, "%s: the %s \"%s\" was left idle and ended with %s\n", kProgram,
            Utf16ToUtf8(answer.kind).c_str(), Utf16ToUtf8(answer.caption).c_str(),
            Utf16ToUtf8(answer.key).c_str());
  return status;
}
