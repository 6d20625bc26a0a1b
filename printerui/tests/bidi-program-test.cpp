// The bidirectional program and the device's trays through the stand-ins: the program started
// once with its quoted command line and asked again while its window is there, its option values
// applied bit by bit (a missing value stopping the later steps), a program that never finishes
// waited for within a bound, and the device's tray list read with its count bounded, only for a
// supported model.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <platform/debug-output.h>

#include "printerui/device-tools-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/device-tool-stand-ins.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/trays-private.h"
#include "settings/model/model-data.h"
#include "settings/testing/instance-fixture.h"

namespace {

using namespace device_tool_stand_ins;

constexpr char16_t kPrinter[] = u"Bidi Desk";

class BidiProgram : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    ASSERT_TRUE(Install(VELMAR_QUORINX_FIXTURE, kQuorinXPath));
    ASSERT_TRUE(Install(VELMAR_VELMARPI_FIXTURE, kVelmarPIPath));
    ASSERT_TRUE(Install(VELMAR_TURSAPI_FIXTURE, kTursapiPath));
    StartFromDefaults(true);
  }
  void TearDown() override {
    // The program ends with its window.
    if (HWND window = FindWindowW(kBidiWindowClass, u"Bidi Desk bidi")) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &answer);
    }
    DriverInstances::TearDown();
  }

 protected:
  PrinterSettings* part() { return PrinterPartOf(instance_, settings()); }
  std::u16string Key() { return BidiResultsKeyPath(kPrinter); }
  DWORD Result(const char16_t* name) {
    HKEY key = nullptr;
    DWORD value = 0xDEAD, bytes = sizeof value;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key().c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes);
      RegCloseKey(key);
    }
    return value;
  }
};

TEST_F(BidiProgram, StartsOnceWithItsQuotedLineAndIsAskedAgainWhileItsWindowIsThere) {
  SetNumber(kQuorinXKey, u"Option Input", 0x100 | 0x40);
  SetNumber(kQuorinXKey, u"Option Output", 0x4000 | 0x80000);
  StartBidiProgram(kPrinter);
  EXPECT_EQ(Number(kQuorinXKey, u"Starts", 0), 1u);
  EXPECT_EQ(Text(kQuorinXKey, u"CommandLine"),
            u"\"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\QuorinX.EXE\" \"Bidi Desk\"");
  EXPECT_EQ(Calls(kQuorinXKey), u"start\ncollect\n");
  EXPECT_EQ(Result(kBidiCollectingValue), 0u);
  EXPECT_EQ(Result(kBidiOptionInputValue), 0x140u);

  platform::ClearDebugOutput();
  FetchBidiOptionResults(nullptr, instance_, settings(), printer_, kPrinter);
  EXPECT_EQ(part()->OptLCTTAVRIK, 1);
  EXPECT_EQ(part()->OptTray7, 1);
  EXPECT_EQ(part()->OptLCTMOLVENA, 0);
  EXPECT_EQ(part()->OptBookletFinisher, 1);
  EXPECT_EQ(part()->PunchUnit, 2);
  EXPECT_EQ(platform::RecordedDebugOutput(),
            std::vector<std::u16string>{u"WaitForFinishGetConfig - End!\r\n"});

  // A second press finds the window: no second copy, only a new collection.
  SetNumber(kQuorinXKey, u"Option Input", 0x1000000);
  StartBidiProgram(kPrinter);
  EXPECT_EQ(Number(kQuorinXKey, u"Starts", 0), 1u);
  EXPECT_EQ(Calls(kQuorinXKey), u"start\ncollect\ncollect\n");
  EXPECT_EQ(Result(kBidiOptionInputValue), 0x1000000u);
}

TEST_F(BidiProgram, APrinterNameWithAQuoteStartsNothing) {
  StartBidiProgram(u"Bidi \"Desk\"");
  EXPECT_EQ(Number(kQuorinXKey, u"Starts", 0), 0u);
}

TEST_F(BidiProgram, AProgramThatNeverFinishesIsWaitedForWithinABound) {
  SetNumber(kQuorinXKey, u"NeverClear", 1);
  SetNumber(kQuorinXKey, u"Option Input", 0x800000);
  StartBidiProgram(kPrinter);
  ASSERT_EQ(Result(kBidiCollectingValue), 1u);
  platform::ClearDebugOutput();
  DWORD start = GetTickCount();
  FetchBidiOptionResults(nullptr, instance_, settings(), printer_, kPrinter);
  DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 2500u);
  EXPECT_LT(waited, 20000u);
  EXPECT_EQ(part()->Opt2trayInterposer, 1);
  EXPECT_EQ(platform::RecordedDebugOutput().size(), 1u);

  // A key without the flag ends the wait at once, and one that is not there at all too.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, Key().c_str(), 0, KEY_ALL_ACCESS, &key),
            LONG(ERROR_SUCCESS));
  RegDeleteValueW(key, kBidiCollectingValue);
  RegCloseKey(key);
  start = GetTickCount();
  WaitForFinishGetConfig(Key().c_str());
  WaitForFinishGetConfig(BidiResultsKeyPath(u"No Such Printer").c_str());
  EXPECT_LT(GetTickCount() - start, 1000u);
  // A printer whose key path would pass 260 characters has none.
  EXPECT_EQ(BidiResultsKeyPath(std::u16string(250, u'p').c_str()), u"");
}

// The option values, each bit to its option; a value that is missing stops the later steps.
TEST(BidiOptionResultsApplied, BitByBitAndStepByStep) {
  InstanceFixture fixture;
  CompleteDevmode* settings = fixture.CopyOfDefaults();
  PrinterSettings* part = PrinterPartOf(fixture.instance(), settings);
  struct InputBit {
    DWORD bit;
    LONG PrinterSettings::*option;
  };
  const InputBit inputs[] = {{0x100, &PrinterSettings::OptLCTTAVRIK},
                             {0x1000000, &PrinterSettings::OptLCTMOLVENA},
                             {0x40, &PrinterSettings::OptTray7},
                             {0x800000, &PrinterSettings::Opt2trayInterposer}};
  const InputBit outputs[] = {{0x800000, &PrinterSettings::OptZFolding},
                              {0x4000, &PrinterSettings::OptBookletFinisher},
                              {0x1000000, &PrinterSettings::OptFinisherAFE},
                              {0x2000, &PrinterSettings::OptBookletProcessor},
                              {0x2000000, &PrinterSettings::OptGBCPunchUnit}};
  for (const InputBit& input : inputs) {
    for (const InputBit& other : inputs) part->*other.option = 1;
    BidiOptionResults results;
    results.hasInput = true;
    results.input = input.bit;
    ApplyBidiOptionResults(fixture.instance(), settings, results);
    for (const InputBit& other : inputs)
      EXPECT_EQ(part->*other.option, other.bit == input.bit ? 1 : 0) << std::hex << input.bit;
  }
  for (const InputBit& output : outputs) {
    for (const InputBit& other : outputs) part->*other.option = 1;
    BidiOptionResults results;
    results.hasInput = results.hasOutput = true;
    results.output = output.bit;
    ApplyBidiOptionResults(fixture.instance(), settings, results);
    for (const InputBit& other : outputs)
      EXPECT_EQ(part->*other.option, other.bit == output.bit ? 1 : 0) << std::hex << output.bit;
  }
  struct Punch {
    DWORD bits;
    LONG unit;
  };
  for (const Punch& punch : {Punch{0x40000 | 0x80000, 1}, Punch{0x80000 | 0x400000, 2},
                             Punch{0x400000, 5}, Punch{0, 0}}) {
    part->PunchUnit = 9;
    BidiOptionResults results;
    results.hasInput = results.hasOutput = true;
    results.output = punch.bits;
    ApplyBidiOptionResults(fixture.instance(), settings, results);
    EXPECT_EQ(part->PunchUnit, punch.unit) << std::hex << punch.bits;
  }
  // Without "Option Input" nothing changes, not even with the values after it; the memory is
  // cleared only when every value came.
  part->OptTray7 = 1;
  part->OptZFolding = 1;
  part->TotalMemoryList = 3;
  BidiOptionResults missing;
  missing.hasOutput = missing.hasOthers = missing.hasMemory = true;
  ApplyBidiOptionResults(fixture.instance(), settings, missing);
  EXPECT_EQ(part->OptTray7, 1);
  EXPECT_EQ(part->OptZFolding, 1);
  EXPECT_EQ(part->TotalMemoryList, 3);
  BidiOptionResults all;
  all.hasInput = all.hasOutput = all.hasOthers = all.hasMemory = true;
  all.others = 0xFFFFFFFF;
  ApplyBidiOptionResults(fixture.instance(), settings, all);
  EXPECT_EQ(part->TotalMemoryList, 0);
}

TEST_F(BidiProgram, TheDevicesTraysAreReadWithinTheirBoundsForASupportedModel) {
  SetText(kTursapiKey, u"Trays",
          u"Tray 1|210|297|0\n-\n|100|100|0\nTray 3 (LCT)|297|210|0\nBypass Tray|0|0|0x100");
  std::vector<ReportedTray> trays;
  EXPECT_EQ(QueryReportedTraySizes(nullptr, instance_, settings(), FALSE, &trays), 1);
  ASSERT_EQ(trays.size(), 4u);
  EXPECT_EQ(trays[0].name, "Tray 1");
  EXPECT_EQ(trays[0].width, 210u);
  EXPECT_EQ(trays[0].height, 297u);
  EXPECT_FALSE(trays[1].hasName);
  EXPECT_EQ(trays[2].name, "Tray 3 (LCT)");
  EXPECT_EQ(trays[3].flags, 0x100u);
  EXPECT_EQ(Calls(kTursapiKey),
            u"PMGetWinPrnAddr Bidi Desk 64\nPMDevOpen 127.0.0.1:9100 -1\nPMDevGetCategory 71\n"
            u"PMDevGetInfo 71 2\nPMDevFreeInfo 2\nPMDevClose 19018\n");
  EXPECT_EQ(UnbindPrinterInfoModule(), 0);

  // A list that claims more trays than it has is walked up to what it has, and never past 32.
  std::u16string many;
  for (int i = 0; i < 40; ++i) many += u"Tray 2|148|210|0\n";
  SetText(kTursapiKey, u"Trays", many);
  EXPECT_EQ(QueryReportedTraySizes(nullptr, instance_, settings(), FALSE, &trays), 1);
  EXPECT_EQ(trays.size(), 32u);

  // A model the information module does not report as supported gets no trays, and the device
  // is never opened.
  SetText(kVelmarPIKey, u"Model", u"Tavelle 99");
  device_tool_stand_ins::Forget(kTursapiKey);
  EXPECT_EQ(QueryReportedTraySizes(nullptr, instance_, settings(), FALSE, &trays), 0);
  EXPECT_TRUE(trays.empty());
  EXPECT_EQ(Calls(kTursapiKey), u"");
  Remove(kVelmarPIKey, u"Model");

  // A failing step ends the query; once the device was opened it is closed again.
  for (const char16_t* step :
       {u"PMGetWinPrnAddr", u"PMDevOpen", u"PMDevGetCategory", u"PMDevGetInfo"}) {
    SetText(kTursapiKey, u"FailStep", step);
    device_tool_stand_ins::Forget(kTursapiKey);
    EXPECT_EQ(QueryReportedTraySizes(nullptr, instance_, settings(), FALSE, &trays), 0);
    std::u16string calls = Calls(kTursapiKey);
    bool opened = std::u16string(step) == u"PMDevGetCategory" ||
                  std::u16string(step) == u"PMDevGetInfo";
    EXPECT_EQ(calls.find(u"PMDevClose") != std::u16string::npos, opened)
        << platform::testing::Narrow(step);
    EXPECT_EQ(calls.find(u"PMDevFreeInfo"), std::u16string::npos);
  }
}

TEST(TrayTables, NamesAndPaperSizesMatchAsThePrinterReportsThem) {
  struct Name {
    const char* name;
    int row;
  };
  for (const Name& c :
       {Name{"Tray 1", 0}, Name{"Tray 7", 6}, Name{"LCT", 7}, Name{"Tray 3 (LCT)", 7},
        Name{"One Sheet Bypass Tray", 9}, Name{"tray 1", kNoTrayRow}, Name{"Tray 8", kNoTrayRow},
        Name{"", kNoTrayRow}}) {
    ReportedTray tray;
    tray.hasName = true;
    tray.name = c.name;
    EXPECT_EQ(TrayRowOfName(tray), c.row) << c.name;
  }
  EXPECT_EQ(TrayRowOfName(ReportedTray{}), kNoTrayRow);

  struct Size {
    DWORD a, b, flags;
    int row;
  };
  for (const Size& c :
       {Size{210, 297, 0, 8}, Size{297, 210, 0, 8}, Size{211, 296, 0, 8}, Size{209, 298, 0, 8},
        Size{212, 297, 0, 0}, Size{0, 0, 0x100, 19}, Size{210, 297, 0x100, 19}, Size{0, 0, 0, 0},
        Size{304, 457, 0, 1}, Size{267, 195, 0, 18}, Size{0xFFFFFFFF, 297, 0, 0}}) {
    EXPECT_EQ(MatchPaperRow(c.a, c.b, c.flags), c.row) << c.a << " x " << c.b;
  }
  EXPECT_EQ(kPaperSizes[8].nameId, 7783u);
  EXPECT_EQ(kPaperSizes[kCustomPaperRow].nameId, 7799u);
}

}  // namespace
