// The printer asked what is installed and which paper each tray holds: the bidirectional
// communication program collects the installed options into registry values under the printer's
// key, and the device discovery module reports the device's input trays.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "printerui/device-tools-private.h"
#include "printerui/printerui-private.h"
#include "settings/storage.h"

namespace {

constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\control\\Print\\Printers\\";
constexpr char16_t kProgramDirectory[] = u"\\spool\\drivers\\w32x86\\2\\";
constexpr char16_t kProgramFile[] = u".EXE";
constexpr size_t kKeyPathChars = 260;
// The program's window is looked for every 100 ms for up to 5 s after it was started, and its
// collection is waited for every 100 ms for up to 3 s.
constexpr DWORD kWaitStep = 100;
constexpr int kWindowWaitSteps = 50;
constexpr int kCollectWaitSteps = 30;
// A message to the program's window is given this long.
constexpr UINT kMessageTimeout = 5000;
// The tray list is walked for at most this many trays, and a tray's name read within this many
// bytes (the longest tray name is far shorter).
constexpr WORD kMaxReportedTrays = 32;
constexpr size_t kTrayNameBytes = 64;

template <typename Entry>
Entry Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

std::u16string WindowTitle(LPCWSTR printerName) {
  return std::u16string(printerName) + kBidiWindowTitleSuffix;
}

HWND FindProgramWindow(LPCWSTR printerName) {
  return FindWindowW(kBidiWindowClass, WindowTitle(printerName).c_str());
}

// Starts the program hidden for the printer; its handles are closed at once.
bool StartProgram(LPCWSTR printerName) {
  std::u16string name = printerName;
  if (name.find(u'"') != std::u16string::npos) return false;
  WCHAR system[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (!length || length >= MAX_PATH) return false;
  std::u16string program = std::u16string(system, length) + kProgramDirectory + kBidiProgramName +
                           kProgramFile;
  if (program.size() >= MAX_PATH) return false;
  std::u16string commandLine = u"\"" + program + u"\" \"" + name + u"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

std::u16string BidiResultsKeyPath(LPCWSTR printerName) {
  if (!printerName) return {};
  std::u16string path = std::u16string(kPrintersKey) + printerName + u"\\" + kBidiResultsSubkey;
  return path.size() <= kKeyPathChars ? path : std::u16string();
}

void StartBidiProgram(LPCWSTR printerName) {
  if (!printerName) return;
  HWND window = FindProgramWindow(printerName);
  if (!window && StartProgram(printerName)) {
    // A program just started has no window yet: it is given a moment to open it.
    for (int step = 0; step < kWindowWaitSteps && !window; ++step) {
      Sleep(kWaitStep);
      window = FindProgramWindow(printerName);
    }
  }
  if (!window) return;
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, kBidiCollectMessage, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeout,
                      &answer);
}

void WaitForFinishGetConfig(LPCWSTR keyPath) {
  HKEY key = nullptr;
  if (!keyPath || !*keyPath ||
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return;
  // Read while the program says it is still collecting, for a bounded time: a program that
  // never clears the flag leaves the values it wrote so far.
  for (int step = 0; step < kCollectWaitSteps; ++step) {
    DWORD value = 0, bytes = sizeof value, type = 0;
    if (RegQueryValueExW(key, kBidiCollectingValue, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &bytes) != ERROR_SUCCESS ||
        value != 1)
      break;
    Sleep(kWaitStep);
  }
  RegCloseKey(key);
  OutputDebugStringA("WaitForFinishGetConfig - End!\r\n");
}

BidiOptionResults ReadBidiOptionResults(LPCWSTR keyPath) {
  BidiOptionResults results;
  HKEY key = nullptr;
  if (!keyPath || !*keyPath ||
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return results;
  struct Slot {
    const char16_t* name;
    bool* present;
    DWORD* value;
  };
  const Slot slots[] = {
      {kBidiOptionInputValue, &results.hasInput, &results.input},
      {kBidiOptionOutputValue, &results.hasOutput, &results.output},
      {kBidiOptionOthersValue, &results.hasOthers, &results.others},
      {kBidiAdditionalMemoryValue, &results.hasMemory, &results.memory},
  };
  for (const Slot& slot : slots) {
    DWORD value = 0, bytes = sizeof value, type = 0;
    if (RegQueryValueExW(key, slot.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) !=
            ERROR_SUCCESS ||
        bytes != sizeof value)
      break;
    *slot.present = true;
    *slot.value = value;
  }
  RegCloseKey(key);
  return results;
}

void FetchBidiOptionResults(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                            HANDLE printer, LPCWSTR printerName) {
  std::u16string path = BidiResultsKeyPath(printerName);
  if (path.empty()) return;
  WaitForFinishGetConfig(path.c_str());
  ApplyBidiOptionResults(instance, settings, ReadBidiOptionResults(path.c_str()));
}

LONG QueryReportedTraySizes(UIHostEvent* event, DriverInstance* instance, CompleteDevmode* settings,
                            BOOL updateNow, std::vector<ReportedTray>* trays) {
  trays->clear();
  if (!instance || !settings) return 0;
  WCHAR wideName[kPrinterNameChars] = {};
  if (!RecordPrinterName(instance, settings, wideName)) return 0;
  if (updateNow) {
    // The update-now button asks the program first, so the options are fresh.
    StartBidiProgram(wideName);
    HANDLE printer = reinterpret_cast<HANDLE>(
        static_cast<ULONG_PTR>(RuntimePartOf(instance, settings)->hPrinter));
    FetchBidiOptionResults(event, instance, settings, printer, wideName);
  }
  HMODULE module = LoadDriverDirectoryModule(kDeviceDiscoveryModuleName);
  if (!module) return 0;
  auto getAddress = Bind<PMGetWinPrnAddr>(module, "PMGetWinPrnAddr");
  auto open = Bind<PMDevOpen>(module, "PMDevOpen");
  auto getCategory = Bind<PMDevGetCategory>(module, "PMDevGetCategory");
  auto getInfo = Bind<PMDevGetInfo>(module, "PMDevGetInfo");
  auto freeInfo = Bind<PMDevFreeInfo>(module, "PMDevFreeInfo");
  auto close = Bind<PMDevClose>(module, "PMDevClose");
  std::string name = RecordPrinterNameAnsi(instance, settings);
  if (getAddress && open && getCategory && getInfo && freeInfo && close && !name.empty() &&
      BindPrinterInfoModule(kPrinterInfoModuleName)) {
    if (PrinterInfoRecord* record = AllocatePrinterInfoRecord()) {
      char address[kDeviceAddressBytes] = {};
      HANDLE device = nullptr;
      if (GetPrinterInfo2(record, name.c_str()) == 0 && IsSupportedPrinterModel(record) &&
          getAddress(name.c_str(), 0, kDeviceAddressBytes, address, 0) == 0 &&
          open(address, -1, 0, &device) == 0) {
        DWORD category = kDeviceCategoryTrays;
        DeviceInformation* information = nullptr;
        if (getCategory(device, 0, 0, &category) == 0 &&
            getInfo(device, category, 0, kDeviceInformationLevel, 0, 0, &information) == 0 &&
            information) {
          // The module's list is walked with its count bounded and every pointer checked.
          const DeviceTrayList* list = information->trayList;
          WORD count = list && list->trays ? std::min(list->count, kMaxReportedTrays) : 0;
          for (WORD i = 0; i < count; ++i) {
            const DeviceTrayRecord* tray = list->trays[i];
            if (!tray) continue;
            ReportedTray reported;
            if (tray->name) reported.name.assign(tray->name, strnlen(tray->name, kTrayNameBytes));
            reported.hasName = tray->name != nullptr;
            reported.width = tray->width;
            reported.height = tray->height;
            reported.flags = tray->flags;
            trays->push_back(reported);
          }
          freeInfo(information, kDeviceInformationLevel, 0);
        }
        close(device, 0);
      }
      FreePrinterInfoRecord(record);
    }
    UnbindPrinterInfoModule();
  }
  FreeLibrary(module);
  return trays->empty() ? 0 : 1;
}
