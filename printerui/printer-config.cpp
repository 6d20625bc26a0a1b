// The configuration of a printer at its add and connect events, and the printer information
// module. When a printer is initialised or a client connects to a shared one, the print server's
// stored settings are copied to the client through the remote communication module; when that is
// not possible the configuration module configures the printer. The printer information module
// reports the printer's model and its trays' media while the property sheets run.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "printerui/device-tools-private.h"
#include "printerui/printer-event-private.h"
#include "printerui/printerui-private.h"
#include "settings/instance.h"
#include "settings/model/model-settings.h"
#include "settings/storage.h"

namespace {

constexpr char kServerKeyName[] = "PrinterDriverData";
constexpr char kServerSizeValue[] = "PrinterDataSize";
constexpr char kServerChunkBase[] = "PrinterData";
// The longest ANSI printer name handed to the information module, with its terminator.
constexpr int kAnsiPrinterNameBytes = 1024;
// A size value of the server longer than this is no size.
constexpr DWORD kServerSizeValueBytes = 1024;

constexpr char16_t kVersionUnknownText[] =
    u"Incompatible Printer Driver Module %s Unknown Version is detected.\nThis printer requires "
    u"the Compatible Version %ld.%ld.x\n\nPlease re-install the printer driver to make "
    u"Bi-directional Communication Functions work!";
constexpr char16_t kVersionWrongText[] =
    u"Incompatible Printer Driver Module %s Version %ld.%ld.%ld is detected.\nThis printer "
    u"requires the Compatible Version %ld.%ld.x\n\nPlease re-install the printer driver to make "
    u"Bi-directional Communication Functions work!";
constexpr char16_t kVersionCaption[] = u"Printer Driver Internal Error";

// The printer information module of this process. Property sheets use it from the thread that
// runs them.
HMODULE printerInfoModule = nullptr;

template <typename Entry>
Entry Bind(HMODULE module, const char* name) {
  return module
             ? reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
             : nullptr;
}

HANDLE OpenPrinterWithFullAccess(LPCWSTR printerName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  return printerName && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)
             ? printer
             : nullptr;
}

// A module of the system directory, by its full path.
HMODULE LoadSystemModule(LPCWSTR fileName) {
  WCHAR path[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (!length || length + 1 + lstrlenW(fileName) >= MAX_PATH) return nullptr;
  lstrcatW(path, u"\\");
  lstrcatW(path, fileName);
  return LoadLibraryW(path);
}

// Wide text in the ANSI code page, cut to `bytes` with its terminator.
std::string ToAnsi(const char16_t* text, size_t chars, int bytes) {
  if (!text || !chars) return {};
  std::vector<char> buffer(static_cast<size_t>(bytes), 0);
  int written = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), buffer.data(),
                                    bytes - 1, nullptr, nullptr);
  return written > 0 ? std::string(buffer.data(), static_cast<size_t>(written)) : std::string();
}

bool SetValue(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD bytes) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type,
                         static_cast<BYTE*>(const_cast<void*>(data)), bytes) == ERROR_SUCCESS;
}

bool SetText(HANDLE printer, LPCWSTR name, LPCWSTR text) {
  return SetValue(printer, name, REG_SZ, text, static_cast<DWORD>((lstrlenW(text) + 1) * 2));
}

// The remote communication module's entries; a missing one fails its step.
struct RemoteModule {
  explicit RemoteModule(HMODULE module)
      : revert(Bind<QMRevertToPrinterSelf>(module, "QMRevertToPrinterSelf")),
        serverType(Bind<QMGetServerType>(module, "QMGetServerType")),
        connect(Bind<QMPrintConfigConnectEx>(module, "QMPrintConfigConnectEx")),
        clientOsType(Bind<QMClientOSType>(module, "QMClientOSType")),
        saveInformationClear(Bind<QMSaveInformationClear>(module, "QMSaveInformationClear")),
        dataSize(Bind<QMGetPrinterDataSize>(module, "QMGetPrinterDataSize")),
        data(Bind<QMGetPrinterData>(module, "QMGetPrinterData")),
        disconnect(Bind<QMPrintConfigDisConnect>(module, "QMPrintConfigDisConnect")),
        impersonate(Bind<QMImpersonatePrinterClient>(module, "QMImpersonatePrinterClient")) {}

  QMRevertToPrinterSelf revert;
  QMGetServerType serverType;
  QMPrintConfigConnectEx connect;
  QMClientOSType clientOsType;
  QMSaveInformationClear saveInformationClear;
  QMGetPrinterDataSize dataSize;
  QMGetPrinterData data;
  QMPrintConfigDisConnect disconnect;
  QMImpersonatePrinterClient impersonate;
};

// One value of the server's printer data of exactly `bytes` bytes into `buffer`.
bool ReadServerValue(const RemoteModule& remote, HANDLE connection, const std::string& server,
                     const char* valueName, BYTE* buffer, DWORD bytes) {
  DWORD size = 0;
  if (!remote.dataSize || !remote.data ||
      remote.dataSize(connection, server.c_str(), kServerKeyName, valueName, &size) != 0 ||
      size != bytes)
    return false;
  return remote.data(connection, server.c_str(), kServerKeyName, valueName, buffer, bytes) == 0;
}

// The server's stored settings, chunk by chunk. Every size the server gives is checked first:
// the size value holds at least its 32-bit total, the total is one this driver stores, and every
// chunk has exactly the length the total gives it.
bool ReadServerSettings(const RemoteModule& remote, HANDLE connection, const std::string& server,
                        std::vector<BYTE>* settings) {
  DWORD size = 0;
  if (!remote.dataSize || !remote.data ||
      remote.dataSize(connection, server.c_str(), kServerKeyName, kServerSizeValue, &size) != 0 ||
      size < sizeof(DWORD) || size > kServerSizeValueBytes)
    return false;
  std::vector<BYTE> sizeValue(size, 0);
  if (remote.data(connection, server.c_str(), kServerKeyName, kServerSizeValue, sizeValue.data(),
                  size) != 0)
    return false;
  DWORD total = 0;
  memcpy(&total, sizeValue.data(), sizeof total);
  if (total == 0 || total > kPrinterDataMaxBlobSize) return false;
  settings->assign(total, 0);
  for (DWORD chunk = 0; chunk <= (total - 1) / kPrinterDataChunkSize; ++chunk) {
    char name[32];
    if (chunk == 0)
      wsprintfA(name, "%s", kServerChunkBase);
    else
      wsprintfA(name, "%s_%d", kServerChunkBase, static_cast<int>(chunk));
    DWORD offset = chunk * kPrinterDataChunkSize;
    DWORD bytes = std::min(kPrinterDataChunkSize, total - offset);
    if (!ReadServerValue(remote, connection, server, name, settings->data() + offset, bytes))
      return false;
  }
  return true;
}

// Steps 2 to 7 of the copy, between taking the spooler's identity and giving it back.
bool AskServer(const RemoteModule& remote, LPCWSTR printerName, int event,
               std::vector<BYTE>* settings) {
  WCHAR server[kRemoteNameChars] = {};
  WCHAR second[kRemoteNameChars] = {};
  if (!remote.serverType) return false;
  DWORD type = remote.serverType(printerName, kRemoteNameChars, kRemoteNameChars, server, second);
  if (type != kRemoteServerType17 && type != kRemoteServerType18) return false;
  server[kRemoteNameChars - 1] = 0;
  second[kRemoteNameChars - 1] = 0;
  HANDLE connection = nullptr;
  if (!remote.connect || remote.connect(type, second, &connection) != 0) return false;
  bool copied = false;
  RemoteClientOsRecord client{};
  client.size = sizeof client;
  if (remote.clientOsType && remote.clientOsType(connection, type, &client) == 0 &&
      client.clientKind == kRemoteClientServed) {
    bool cleared = true;
    if (event == PRINTER_EVENT_ADD_CONNECTION)
      cleared = type == kRemoteServerType17 && remote.saveInformationClear &&
                remote.saveInformationClear(printerName, type) == 0;
    if (cleared) {
      std::string serverAnsi =
          ToAnsi(server, static_cast<size_t>(lstrlenW(server)), static_cast<int>(kRemoteNameChars));
      copied = ReadServerSettings(remote, connection, serverAnsi, settings);
    }
  }
  if (remote.disconnect) remote.disconnect(connection);
  return copied;
}

// Writes "Meta Printer Driver Name" and has the configuration module configure the printer.
void ConfigureWithoutServer(HANDLE printer, LPCWSTR printerName, LPCWSTR driverName,
                            DWORD connection) {
  if (printer && driverName) {
    std::string ansi =
        ToAnsi(driverName, static_cast<size_t>(lstrlenW(driverName)), kAnsiPrinterNameBytes);
    SetValue(printer, kMetaDriverNameValue, REG_BINARY, ansi.data(),
             static_cast<DWORD>(ansi.size()));
  }
  HMODULE module = LoadSystemModule(kPrinterConfigModuleName);
  if (!module) return;
  if (auto configure = Bind<QuenlorMetaSetPrinterConfig>(module, "QuenlorMetaSetPrinterConfig"))
    configure(printerName, 1, connection);
  FreeLibrary(module);
}

LONG CallInfoEntry(const char* entryName, PrinterInfoRecord* record, LPCSTR printerName) {
  if (!printerInfoModule) return 1;
  auto entry = Bind<PrtInfoGetFromDevInfo>(printerInfoModule, entryName);
  if (!entry) return 2;
  return entry(record, printerName);
}

// The version message of the information module, with the driver's own window as none.
void ShowVersionMessage(LPCWSTR text) {
  MessageBoxW(nullptr, text, kVersionCaption, MB_OK | MB_TASKMODAL | MB_ICONWARNING);
}

}  // namespace

const SupportedPrinterModel kSupportedPrinterModels[kSupportedPrinterModelCount] = {
    {"VELMAR", "Tavelle 40"},         {"VELMAR", "Tavelle 45"},
    {"VELMAR", "Tavelle 55"},         {"ORSANTE", "OrsaPrint 4035"},
    {"ORSANTE", "OrsaPrint 4545"},    {"ORSANTE", "OrsaPrint 5555"},
    {"BRENTINO", "Brentino BP-40"},   {"BRENTINO", "Brentino BP-45"},
    {"BRENTINO", "Brentino BP-55"},   {"CALVERA", "Calvera LX 4000"},
    {"CALVERA", "Calvera LX 4500"},   {"CALVERA", "Calvera LX 5500"},
    {"MIRODA", "Miroda DocuLine 40"}, {"MIRODA", "Miroda DocuLine 45"},
    {"MIRODA", "Miroda DocuLine 55"}, {"SELVANO", "Selvano Office 40"},
    {"SELVANO", "Selvano Office 45"}, {"SELVANO", "Selvano Office 55"},
};

HMODULE LoadDriverDirectoryModule(LPCWSTR fileName) {
  UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
  HMODULE module = LoadSiblingModule(fileName);
  SetErrorMode(mode);
  return module;
}

LONG CopyServerPrinterSettings(LPCWSTR printerName, int event) {
  if (!printerName) return 0;
  HMODULE module = LoadSystemModule(kRemoteModuleName);
  if (!module) return 0;
  std::vector<BYTE> settings;
  bool copied = false;
  {
    RemoteModule remote(module);
    HANDLE token = remote.revert ? remote.revert(event) : nullptr;
    if (token) {
      copied = AskServer(remote, printerName, event, &settings);
      // The caller's identity comes back before anything else runs, whatever the server said.
      if (remote.impersonate) remote.impersonate(token, event);
    }
  }
  FreeLibrary(module);
  if (!copied) return 0;
  HANDLE printer = OpenPrinterWithFullAccess(printerName);
  if (!printer) return 0;
  BOOL written =
      WriteChunkedPrinterData(printer, settings.data(), static_cast<DWORD>(settings.size()));
  ClosePrinter(printer);
  return written ? 1 : 0;
}

LONG ConfigurePrinterAtEvent(DriverInstance* instance, LPCWSTR printerName, int event) {
  if (event != PRINTER_EVENT_INITIALIZE && event != PRINTER_EVENT_ADD_CONNECTION) return 1;
  if (!printerName) return 1;
  HANDLE printer = OpenPrinterWithFullAccess(printerName);
  if (printer && event == PRINTER_EVENT_INITIALIZE) {
    DWORD assist = 1;
    SetValue(printer, kIoAssistValue, REG_DWORD, &assist, sizeof assist);
  }
  // The common steps, with the names the spooler reports.
  auto* info = printer ? static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2)) : nullptr;
  LPCWSTR spoolerName = info && info->pPrinterName ? info->pPrinterName : printerName;
  if (CopyServerPrinterSettings(spoolerName, event) != 1)
    ConfigureWithoutServer(printer, printerName, info ? info->pDriverName : nullptr,
                           event == PRINTER_EVENT_ADD_CONNECTION ? 1 : 0);
  RegisterPrinterWithJobControl(printerName);
  FreeGlobalBuffer(info);
  if (printer && event == PRINTER_EVENT_INITIALIZE) {
    const BYTE flag = '1';
    SetValue(printer, kConfigFlagValue, REG_BINARY, &flag, 1) &&
        SetText(printer, kConfigDefNameValue, kConfigDefName) &&
        SetText(printer, kConfigSrNameValue, kConfigSrName);
  }
  if (printer) ClosePrinter(printer);
  return 1;
}

LONG BindPrinterInfoModule(LPCWSTR fileName) {
  if (printerInfoModule) return 1;
  if (!fileName) return 0;
  HMODULE module = LoadDriverDirectoryModule(fileName);
  if (!module) return 0;
  auto version = Bind<PrtInfoGetDllVersion>(module, "PrtInfo_GetDLLVersion");
  LONG major = 0, minor = 0, build = 0;
  WCHAR text[1024];
  if (!version || version(&major, &minor, &build) != 0) {
    wsprintfW(text, kVersionUnknownText, fileName, kPrinterInfoMajorVersion,
              kPrinterInfoMinorVersion);
  } else if (major == kPrinterInfoMajorVersion && minor == kPrinterInfoMinorVersion) {
    printerInfoModule = module;
    return 1;
  } else {
    wsprintfW(text, kVersionWrongText, fileName, major, minor, build, kPrinterInfoMajorVersion,
              kPrinterInfoMinorVersion);
  }
  ShowVersionMessage(text);
  FreeLibrary(module);
  return 0;
}

LONG UnbindPrinterInfoModule() {
  if (!printerInfoModule) return 0;
  FreeLibrary(printerInfoModule);
  printerInfoModule = nullptr;
  return 1;
}

LONG GetPrinterInfo2(PrinterInfoRecord* record, LPCSTR printerName) {
  return CallInfoEntry("PrtInfo_GetFromDevInfo2", record, printerName);
}

LONG GetPrinterInfo3(PrinterInfoRecord* record, LPCSTR printerName) {
  return CallInfoEntry("PrtInfo_GetFromDevInfo3", record, printerName);
}

BOOL IsSupportedPrinterModel(const PrinterInfoRecord* record) {
  if (!record) return FALSE;
  // The module's names, each read within its 32 bytes.
  auto name = [](const char* field) {
    return std::string(field, strnlen(field, kPrinterInfoNameBytes));
  };
  std::string manufacturer = name(record->manufacturer), model = name(record->model);
  for (const SupportedPrinterModel& row : kSupportedPrinterModels)
    if (manufacturer == row.manufacturer && model == row.model) return TRUE;
  return FALSE;
}

PrinterInfoRecord* AllocatePrinterInfoRecord() {
  return static_cast<PrinterInfoRecord*>(
      GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT | GMEM_SHARE, sizeof(PrinterInfoRecord)));
}

void FreePrinterInfoRecord(PrinterInfoRecord* record) {
  if (record) GlobalFree(record);
}

std::string RecordPrinterNameAnsi(const DriverInstance* instance, const CompleteDevmode* settings) {
  WCHAR name[kPrinterNameChars];
  if (!RecordPrinterName(instance, settings, name)) return {};
  return ToAnsi(name, static_cast<size_t>(lstrlenW(name)), kAnsiPrinterNameBytes);
}
