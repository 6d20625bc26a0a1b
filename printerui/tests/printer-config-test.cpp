// The configuration of a printer at its add and connect events through the stand-ins of the
// outside device tools: the printer data an initialised printer gets, the configuration module
// called without a print server, the print server's settings copied byte for byte (and nothing
// copied when the server's sizes do not hold together or a step fails, the caller's identity
// restored on every path), the printer information module's version check with its messages, the
// supported models and the page lists' media read from the printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/user.h>

#include "printerui/device-tools-private.h"
#include "printerui/printer-event-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/device-tool-stand-ins.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/job-control-stand-in.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/storage.h"
#include "settings/testing/instance-fixture.h"

namespace {

using namespace device_tool_stand_ins;

constexpr char16_t kPrinter[] = u"Config Desk";
constexpr char16_t kServerPrinter[] = u"Server Desk";

std::u16string Lines(std::initializer_list<std::u16string> lines) {
  std::u16string text;
  for (const std::u16string& line : lines) text += line + u"\n";
  return text;
}

class PrinterConfiguration : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    driver_tests::AddModelPrinter(kServerPrinter, kModelTable[0].name);
    server_ = driver_tests::OpenModelPrinter(kServerPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(server_, nullptr);
    ASSERT_TRUE(Install(VELMAR_HALVAPI_FIXTURE, kHalvapiPath));
    ASSERT_TRUE(job_control_stand_in::Install(VELMAR_JOB_CONTROL_FIXTURE));
  }
  void TearDown() override {
    if (server_) ClosePrinter(server_);
    DriverInstances::TearDown();
  }

 protected:
  void UseServer(DWORD type, const std::vector<BYTE>& stored) {
    ASSERT_TRUE(Install(VELMAR_YARCOMSV_FIXTURE, kYarcomsvPath));
    SetText(kYarcomsvKey, u"ServerPrinter", kServerPrinter);
    SetNumber(kYarcomsvKey, u"ServerType", type);
    ASSERT_TRUE(WriteChunkedPrinterData(server_, stored.data(), static_cast<DWORD>(stored.size())));
  }
  static std::vector<BYTE> Pattern(size_t size) {
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 13 + 5);
    return bytes;
  }
  std::vector<BYTE> Stored(HANDLE printer) {
    DWORD size = 0;
    if (!ReadChunkedPrinterData(printer, &size, nullptr, 0)) return {};
    std::vector<BYTE> bytes(size);
    if (!ReadChunkedPrinterData(printer, &size, bytes.data(), size)) return {};
    return bytes;
  }
  // A value of the printer: its type and bytes; type 0 when it is missing.
  std::vector<BYTE> Value(const char16_t* name, DWORD* type) {
    DWORD needed = 0;
    *type = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (!needed || GetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, bytes.data(), needed,
                                   &needed) != ERROR_SUCCESS) {
      *type = 0;
      return {};
    }
    return bytes;
  }
  void Forget(const char16_t* name) { DeletePrinterDataW(printer_, const_cast<LPWSTR>(name)); }
  void ForgetEverything() {
    for (const char16_t* name : {kIoAssistValue, kMetaDriverNameValue, kConfigFlagValue,
                                 kConfigDefNameValue, kConfigSrNameValue})
      Forget(name);
    for (const char16_t* key : {kHalvapiKey, kYarcomsvKey}) device_tool_stand_ins::Forget(key);
    job_control_stand_in::Forget();
  }
  BOOL Event(int event) { return DrvPrinterEvent(const_cast<LPWSTR>(kPrinter), event, 0, 0); }

  HANDLE server_ = nullptr;
};

TEST_F(PrinterConfiguration, AnInitialisedPrinterGetsItsValuesAndIsConfiguredWithoutAServer) {
  ForgetEverything();
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  DWORD type = 0;
  std::vector<BYTE> assist = Value(kIoAssistValue, &type);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(assist, (std::vector<BYTE>{1, 0, 0, 0}));
  // The driver's name as ANSI text, without a terminator.
  std::vector<BYTE> meta = Value(kMetaDriverNameValue, &type);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(std::string(meta.begin(), meta.end()), "Tavelle 40 PCL 5e");
  std::vector<BYTE> flag = Value(kConfigFlagValue, &type);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(flag, std::vector<BYTE>{0x31});
  for (auto [name, text] : {std::pair{kConfigDefNameValue, u"VelmarNT.QCF"},
                            std::pair{kConfigSrNameValue, u"VelmarSR.EXE"}}) {
    std::vector<BYTE> value = Value(name, &type);
    EXPECT_EQ(type, DWORD(REG_SZ));
    ASSERT_EQ(value.size(), 26u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value.data())), text);
  }
  EXPECT_EQ(Calls(kHalvapiKey), u"QuenlorMetaSetPrinterConfig Config Desk 1 0\n");
  EXPECT_EQ(job_control_stand_in::Calls(), u"JCGetInterface 260\nselect Config Desk\ndispose\n");

  // An added connection is configured as one, and gets none of the initialisation's values.
  ForgetEverything();
  EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(Calls(kHalvapiKey), u"QuenlorMetaSetPrinterConfig Config Desk 1 1\n");
  Value(kMetaDriverNameValue, &type);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  for (const char16_t* name : {kIoAssistValue, kConfigFlagValue, kConfigDefNameValue}) {
    Value(name, &type);
    EXPECT_EQ(type, 0u) << platform::testing::Narrow(name);
  }
  EXPECT_EQ(job_control_stand_in::Calls(), u"JCGetInterface 260\nselect Config Desk\ndispose\n");

  // Other events configure nothing.
  ForgetEverything();
  EXPECT_TRUE(Event(PRINTER_EVENT_CACHE_REFRESH));
  EXPECT_EQ(Calls(kHalvapiKey), u"");
  EXPECT_EQ(job_control_stand_in::Calls(), u"");
}

TEST_F(PrinterConfiguration, AServerOfType17HandsAConnectionItsSettingsByteForByte) {
  const std::vector<BYTE> stored = Pattern(2500);
  UseServer(17, stored);
  ForgetEverything();
  EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(Stored(printer_), stored);
  EXPECT_EQ(Calls(kYarcomsvKey),
            Lines({u"QMRevertToPrinterSelf 1", u"QMGetServerType Config Desk 521 521",
                   u"QMPrintConfigConnectEx 17 QSERVER-CONFIG", u"QMClientOSType 29041 17 276",
                   u"QMSaveInformationClear Config Desk 17",
                   u"QMGetPrinterDataSize \\\\QSERVER PrinterDriverData PrinterDataSize",
                   u"QMGetPrinterData \\\\QSERVER PrinterDriverData PrinterDataSize 4",
                   u"QMGetPrinterDataSize \\\\QSERVER PrinterDriverData PrinterData",
                   u"QMGetPrinterData \\\\QSERVER PrinterDriverData PrinterData 1024",
                   u"QMGetPrinterDataSize \\\\QSERVER PrinterDriverData PrinterData_1",
                   u"QMGetPrinterData \\\\QSERVER PrinterDriverData PrinterData_1 1024",
                   u"QMGetPrinterDataSize \\\\QSERVER PrinterDriverData PrinterData_2",
                   u"QMGetPrinterData \\\\QSERVER PrinterDriverData PrinterData_2 452",
                   u"QMPrintConfigDisConnect 29041", u"QMImpersonatePrinterClient 20817 1"}));
  // The copy stands for the configuration: no driver name and no configuration module.
  DWORD type = 0;
  Value(kMetaDriverNameValue, &type);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(Calls(kHalvapiKey), u"");
  EXPECT_EQ(job_control_stand_in::Calls(), u"JCGetInterface 260\nselect Config Desk\ndispose\n");

  // An initialised printer takes the server's settings too (without the connection's clearing).
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, "x", 1));
  ForgetEverything();
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Stored(printer_), stored);
  EXPECT_EQ(Calls(kYarcomsvKey).find(u"QMSaveInformationClear"), std::u16string::npos);
  EXPECT_EQ(Calls(kHalvapiKey), u"");
}

TEST_F(PrinterConfiguration, AServerOfType18CopiesNothingToAConnection) {
  const std::vector<BYTE> stored = Pattern(700);
  UseServer(18, stored);
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, "local", 5));
  ForgetEverything();
  EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(Stored(printer_), (std::vector<BYTE>{'l', 'o', 'c', 'a', 'l'}));
  EXPECT_EQ(Calls(kHalvapiKey), u"QuenlorMetaSetPrinterConfig Config Desk 1 1\n");
  EXPECT_EQ(Calls(kYarcomsvKey),
            Lines({u"QMRevertToPrinterSelf 1", u"QMGetServerType Config Desk 521 521",
                   u"QMPrintConfigConnectEx 18 QSERVER-CONFIG", u"QMClientOSType 29041 18 276",
                   u"QMPrintConfigDisConnect 29041", u"QMImpersonatePrinterClient 20817 1"}));
  // At initialisation the server's settings come over.
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(Stored(printer_), stored);
}

// Each failing step ends the copy, the configuration module configures the printer instead, and
// once the module gave a token the caller's identity comes back right after the server's calls.
TEST_F(PrinterConfiguration, AFailingStepCopiesNothingAndRestoresTheCallersIdentity) {
  UseServer(17, Pattern(1500));
  struct Case {
    const char16_t* failStep;
    DWORD serverType;
    DWORD clientKind;
    bool connected;
    bool impersonates;
  };
  const Case cases[] = {
      {u"QMRevertToPrinterSelf", 17, 2, false, false},
      {u"QMGetServerType", 17, 2, false, true},
      {u"", 19, 2, false, true},
      {u"QMPrintConfigConnectEx", 17, 2, false, true},
      {u"QMClientOSType", 17, 2, true, true},
      {u"", 17, 3, true, true},
      {u"QMSaveInformationClear", 17, 2, true, true},
      {u"QMGetPrinterDataSize", 17, 2, true, true},
      {u"QMGetPrinterData", 17, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::testing::Narrow(c.failStep) + " " + std::to_string(c.serverType) + " " +
                 std::to_string(c.clientKind));
    SetText(kYarcomsvKey, u"FailStep", c.failStep);
    SetNumber(kYarcomsvKey, u"ServerType", c.serverType);
    SetNumber(kYarcomsvKey, u"ClientKind", c.clientKind);
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, "local", 5));
    ForgetEverything();
    EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
    EXPECT_EQ(Stored(printer_).size(), 5u);
    EXPECT_EQ(Calls(kHalvapiKey), u"QuenlorMetaSetPrinterConfig Config Desk 1 1\n");
    std::u16string calls = Calls(kYarcomsvKey);
    EXPECT_EQ(calls.find(u"QMPrintConfigDisConnect") != std::u16string::npos, c.connected);
    const std::u16string last = u"QMImpersonatePrinterClient 20817 1\n";
    bool endsWithImpersonation = calls.size() >= last.size() &&
                                 calls.compare(calls.size() - last.size(), last.size(), last) == 0;
    EXPECT_EQ(endsWithImpersonation, c.impersonates) << platform::testing::Narrow(calls);
  }
}

// The server's sizes are the server's to give: a copy whose sizes do not hold together is none.
TEST_F(PrinterConfiguration, ServerSizesThatDoNotHoldTogetherCopyNothing) {
  UseServer(17, Pattern(2100));
  auto setServer = [&](const char16_t* name, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetPrinterDataW(server_, const_cast<LPWSTR>(name), REG_BINARY,
                              const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
              DWORD(ERROR_SUCCESS));
  };
  auto size = [](DWORD value) {
    std::vector<BYTE> bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
  };
  struct Case {
    const char* name;
    const char16_t* value;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"a huge total", u"PrinterDataSize", size(0x7FFFFFFF)},
      {"a total past the chunks' reach", u"PrinterDataSize", size(kPrinterDataMaxBlobSize + 1)},
      {"no total", u"PrinterDataSize", size(0)},
      {"a size value of two bytes", u"PrinterDataSize", {0x34, 0x08}},
      {"a short middle chunk", u"PrinterData_1", Pattern(1000)},
      {"a long last chunk", u"PrinterData_2", Pattern(53)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteChunkedPrinterData(server_, Pattern(2100).data(), 2100));
    setServer(c.value, c.bytes);
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, "local", 5));
    ForgetEverything();
    EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
    EXPECT_EQ(Stored(printer_).size(), 5u);
    EXPECT_EQ(Calls(kHalvapiKey), u"QuenlorMetaSetPrinterConfig Config Desk 1 1\n");
    EXPECT_NE(Calls(kYarcomsvKey).find(u"QMImpersonatePrinterClient 20817 1\n"),
              std::u16string::npos);
  }
  // The same server with its sizes whole copies again.
  ASSERT_TRUE(WriteChunkedPrinterData(server_, Pattern(2100).data(), 2100));
  EXPECT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(Stored(printer_), Pattern(2100));
}

class PrinterInformation : public PrinterConfiguration {
 public:
  void SetUp() override {
    PrinterConfiguration::SetUp();
    ASSERT_TRUE(Install(VELMAR_VELMARPI_FIXTURE, kVelmarPIPath));
    platform::user::ClearScriptRecords();
  }
  void TearDown() override {
    UnbindPrinterInfoModule();
    PrinterConfiguration::TearDown();
  }
};

TEST_F(PrinterInformation, OnlyVersionZeroThreeIsBoundAndTheOthersAreTold) {
  const std::u16string wrong =
      u"Incompatible Printer Driver Module VelmarPI.DLL Version %s is detected.\nThis printer "
      u"requires the Compatible Version 0.3.x\n\nPlease re-install the printer driver to make "
      u"Bi-directional Communication Functions work!";
  struct Case {
    const char16_t* version;
    LONG bound;
    std::u16string message;
  };
  const Case cases[] = {
      {u"0.3.7", 1, u""},      {u"0.3.0", 1, u""},       {u"0.4.0", 0, u"0.4.0"},
      {u"1.3.0", 0, u"1.3.0"}, {u"none", 0, u"unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::testing::Narrow(c.version));
    SetText(kVelmarPIKey, u"Version", c.version);
    size_t boxes = platform::user::RecordedMessageBoxes().size();
    EXPECT_EQ(BindPrinterInfoModule(kPrinterInfoModuleName), c.bound);
    auto shown = platform::user::RecordedMessageBoxes();
    if (c.message.empty()) {
      EXPECT_EQ(shown.size(), boxes);
      // Bound once: a second bind is the same binding; the release says it released one.
      EXPECT_EQ(BindPrinterInfoModule(kPrinterInfoModuleName), 1);
      EXPECT_EQ(UnbindPrinterInfoModule(), 1);
      EXPECT_EQ(UnbindPrinterInfoModule(), 0);
      continue;
    }
    ASSERT_EQ(shown.size(), boxes + 1);
    std::u16string expected =
        c.message == u"unknown"
            ? u"Incompatible Printer Driver Module VelmarPI.DLL Unknown Version is "
              u"detected.\nThis printer requires the Compatible Version 0.3.x\n\nPlease "
              u"re-install the printer driver to make Bi-directional Communication Functions "
              u"work!"
            : wrong.substr(0, wrong.find(u"%s")) + c.message + wrong.substr(wrong.find(u"%s") + 2);
    EXPECT_EQ(shown.back().text, expected);
    EXPECT_EQ(shown.back().caption, u"Printer Driver Internal Error");
    EXPECT_EQ(shown.back().style & (MB_TASKMODAL | MB_ICONMASK),
              UINT(MB_TASKMODAL | MB_ICONWARNING));
    EXPECT_EQ(UnbindPrinterInfoModule(), 0);
    EXPECT_EQ(GetPrinterInfo3(nullptr, "Config Desk"), 1);
  }
  // Without the module nothing is bound and nothing is told.
  driver_tests::RemoveDriverFile(u"VelmarPI.DLL");
  size_t boxes = platform::user::RecordedMessageBoxes().size();
  EXPECT_EQ(BindPrinterInfoModule(kPrinterInfoModuleName), 0);
  EXPECT_EQ(platform::user::RecordedMessageBoxes().size(), boxes);
}

TEST_F(PrinterInformation, TheSupportedModelsAreTheTablesRowsExactly) {
  EXPECT_STREQ(kSupportedPrinterModels[0].manufacturer, kDefaultManufacturer);
  EXPECT_STREQ(kSupportedPrinterModels[0].model, kDefaultModel);
  PrinterInfoRecord record{};
  for (const SupportedPrinterModel& row : kSupportedPrinterModels) {
    strncpy(record.manufacturer, row.manufacturer, kPrinterInfoNameBytes);
    strncpy(record.model, row.model, kPrinterInfoNameBytes);
    EXPECT_TRUE(IsSupportedPrinterModel(&record)) << row.model;
    record.model[0] = static_cast<char>(tolower(record.model[0]));
    EXPECT_FALSE(IsSupportedPrinterModel(&record)) << row.model;
  }
  // A name that fills its 32 bytes is read within them, and matches no row.
  memset(record.model, 'T', kPrinterInfoNameBytes);
  EXPECT_FALSE(IsSupportedPrinterModel(&record));
  EXPECT_FALSE(IsSupportedPrinterModel(nullptr));

  // The module's record through the bound module.
  ASSERT_EQ(BindPrinterInfoModule(kPrinterInfoModuleName), 1);
  PrinterInfoRecord* filled = AllocatePrinterInfoRecord();
  ASSERT_NE(filled, nullptr);
  EXPECT_EQ(GetPrinterInfo2(filled, "Config Desk"), 0);
  EXPECT_TRUE(IsSupportedPrinterModel(filled));
  SetText(kVelmarPIKey, u"Model", u"Tavelle 99");
  EXPECT_EQ(GetPrinterInfo3(filled, "Config Desk"), 0);
  EXPECT_FALSE(IsSupportedPrinterModel(filled));
  SetNumber(kVelmarPIKey, u"FailInfo", 1);
  EXPECT_EQ(GetPrinterInfo3(filled, "Config Desk"), 3);
  FreePrinterInfoRecord(filled);
}

// The page lists' media from the trays the printer reports, on an instance that carries the
// page-list add-on.
TEST_F(PrinterInformation, ThePageListsTakeTheMediaThePrinterReports) {
  InstanceOptions options;
  options.addOns = {PageListLikeAddOn()};
  InstanceFixture fixture(options);
  CompleteDevmode* settings = fixture.CopyOfDefaults();
  RuntimePartOf(fixture.instance(), settings)->hPrinter =
      static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer_));
  BYTE* part = GetModelDocPart(fixture.instance(), settings);
  ASSERT_NE(part, nullptr);
  const WORD lists = 7;
  memcpy(part + 32, &lists, sizeof lists);
  auto medium = [&](int list) { return part[34 + list * 96 + 3]; };
  // Trays 1 to 7 of the page lists are the printer's trays 0 to 6: thick, unknown, labels, ...
  const LONG codes[7] = {0x1000, -1, 0x80, 0x1, 0x1, 0x1, 0x1};
  SetBytes(kVelmarPIKey, u"TrayMedia", codes, sizeof codes);
  RuntimePartOf(fixture.instance(), settings)->UserDefList = 2;

  device_tool_stand_ins::Forget(kVelmarPIKey);
  EXPECT_EQ(ReadUserDefMediaFromPrinter(nullptr, fixture.instance(), settings), 1);
  EXPECT_EQ(medium(0), 3);
  EXPECT_EQ(medium(1), 0);
  EXPECT_EQ(medium(2), 10);
  EXPECT_EQ(RuntimePartOf(fixture.instance(), settings)->UserDefList, -1);
  EXPECT_EQ(Calls(kVelmarPIKey), u"PrtInfo_GetDLLVersion\nPrtInfo_GetFromDevInfo3 Config Desk\n");
  // Released after the use.
  EXPECT_EQ(UnbindPrinterInfoModule(), 0);

  // A model the table does not have gets no media.
  part[34 + 3] = 9;
  RuntimePartOf(fixture.instance(), settings)->UserDefList = 2;
  SetText(kVelmarPIKey, u"Manufacturer", u"ELSEWHERE");
  EXPECT_EQ(ReadUserDefMediaFromPrinter(nullptr, fixture.instance(), settings), 0);
  EXPECT_EQ(medium(0), 9);
  EXPECT_EQ(RuntimePartOf(fixture.instance(), settings)->UserDefList, 2);
  // Nor does a printer whose module refuses the information, or a driver without the module.
  Remove(kVelmarPIKey, u"Manufacturer");
  SetNumber(kVelmarPIKey, u"FailInfo", 1);
  EXPECT_EQ(ReadUserDefMediaFromPrinter(nullptr, fixture.instance(), settings), 0);
  EXPECT_EQ(medium(0), 9);
  driver_tests::RemoveDriverFile(u"VelmarPI.DLL");
  Remove(kVelmarPIKey, u"FailInfo");
  EXPECT_EQ(ReadUserDefMediaFromPrinter(nullptr, fixture.instance(), settings), 0);
  EXPECT_EQ(medium(0), 9);
}

}  // namespace
