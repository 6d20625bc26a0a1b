// The printer, driver and upgrade events: the printer data a new printer gets, the stored
// settings carried over an upgrade, the watermark list's section, the refresh in the spooler's
// context, and the programs and COM servers a model that names them has started.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/request-journal.h>
#include <platform/spooler.h>
#include <platform/testing.h>

#include "printerui/printer-event-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/event-programs.h"
#include "settings/storage.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/model-descriptor.h"

namespace {

using platform::testing::Narrow;

// The fixture adds a printer under this name, and Event and Upgrade pass it on. A test that needs
// a foreign name gives its own.
constexpr char16_t kPrinter[] = u"Event Printer";
// It has no path, so the private profile functions look for it in the Windows directory. The tests
// and the driver meet in the same file only as long as both use this bare name.
constexpr char16_t kWatermarkList[] = u"KRWATER.INI";

// SetUp adds a printer with the model's real descriptor and prepares an editable copy beside it.
// The events raised while the printer is added therefore see the model's own rows. A test edits
// rows_, calls UseTestRows, and only then raises the event it wants to check.
class PrinterEvents : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    // Kept so that TearDown can put the instance back as it was.
    modelDescriptor_ = instance_->descriptor;
    // The copy is shallow: until moduleFiles is redirected below, it still points at the model's
    // own table. The rows have to be copied and the pointer changed before a test may write to
    // them.
    descriptor_ = *modelDescriptor_;
    for (int row = 0; row < kModuleFileRowCount; ++row)
      rows_[row] = modelDescriptor_->moduleFiles[row];
    // From here the copy reads rows_, a member of the same test object, so both live equally long.
    descriptor_.moduleFiles = rows_;
  }
  void TearDown() override {
    // This must come before the base class takes over, because descriptor_ dies with the test
    // object and the instance would be left pointing into it. instance_ may still be null when the
    // set-up stopped early.
    if (instance_) instance_->descriptor = modelDescriptor_;
    DriverInstances::TearDown();
  }

 protected:
  // The instance reads the test's module file table from now on.
  void UseTestRows() { instance_->descriptor = &descriptor_; }
  // The printer part lies between the DEVMODE region and the runtime part, so its length is the
  // distance between those two offsets.
  DWORD PartSize() const {
    return static_cast<DWORD>(instance_->runtimeOffset - instance_->devmodeSize);
  }
  // A copy of the printer part inside the instance's default settings, which a freshly added
  // printer is expected to have stored.
  std::vector<BYTE> DefaultPart() const {
    auto* part =
        reinterpret_cast<const BYTE*>(PrinterPartOf(instance_, instance_->defaultSettings));
    return std::vector<BYTE>(part, part + PartSize());
  }
  // The first call passes no buffer and only learns the size, the second fetches the bytes. A
  // failure of either gives an empty vector, so a missing part and an unreadable one look the same
  // to the caller.
  std::vector<BYTE> StoredPart() {
    DWORD size = 0;
    if (!ReadChunkedPrinterData(printer_, &size, nullptr, 0)) return {};
    std::vector<BYTE> part(size);
    if (!ReadChunkedPrinterData(printer_, &size, part.data(), size)) return {};
    return part;
  }
  // Asks with an empty buffer and ignores the data type. A value counts as present when the call
  // wants more room or reports a size, so a value of any registry type will do.
  bool HasValue(const char16_t* name) {
    DWORD needed = 0;
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, nullptr, 0, &needed) ==
               ERROR_MORE_DATA ||
           needed != 0;
  }
  // A missing value, a value of another type and one too long for the buffer all come back as
  // "(none)".
  std::u16string TextValue(const char16_t* name) {
    WCHAR text[64] = {};
    DWORD type = 0, needed = 0;
    // The size passed is 126 of the 128 bytes. The last character stays zero, which ends the text
    // even if the stored value has no terminator.
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(text),
                        sizeof text - 2, &needed) != ERROR_SUCCESS ||
        type != REG_SZ)
      return u"(none)";
    return text;
  }
  // Deletes the size value only and leaves the data chunks. Tests then look for this one value to
  // tell whether a printer part was written again. The assertion ends this helper, not the calling
  // test.
  void ForgetStoredPart() {
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"));
    ASSERT_FALSE(HasValue(u"PrinterDataSize"));
  }
  BOOL Event(int event, LPCWSTR name = kPrinter) {
    return DrvPrinterEvent(const_cast<LPWSTR>(name), event, 0, 0);
  }
  // The structure names the printer and gives no old driver directory, whichever level is asked
  // for.
  BOOL Upgrade(DWORD level) {
    DRIVER_UPGRADE_INFO_1 info{const_cast<LPWSTR>(kPrinter), nullptr};
    return DrvUpgradePrinter(level, reinterpret_cast<LPBYTE>(&info));
  }

  const ModelDescriptor* modelDescriptor_ = nullptr;
  // In force only after UseTestRows. Its moduleFiles points at rows_ below.
  ModelDescriptor descriptor_{};
  ModuleFileEntry rows_[kModuleFileRowCount]{};
};

// The first two checks need no event of their own: adding the printer in SetUp must already have
// written both values.
TEST_F(PrinterEvents, AnAddedPrinterNamesItsSpoolerModuleAndHasItsPrinterPart) {
  EXPECT_EQ(TextValue(u"SPLUserModePrinterDriver"), u"VelmarS.DLL");
  EXPECT_EQ(StoredPart(), DefaultPart());

  // With complete stored defaults the initialisation writes no printer part.
  std::vector<BYTE> document(instance_->devmodeSize);
  memcpy(document.data(), instance_->defaultSettings, document.size());
  driver_tests::StoreDefaultBlob(printer_, u"DefaultDSData", document);
  // Both blobs are stored in full length, devmodeSize bytes for the document and PartSize() bytes
  // for the printer part, because only complete defaults make the initialisation skip its write.
  driver_tests::StoreDefaultBlob(printer_, u"DefaultPSData", DefaultPart());
  // SetUp's adding has stored a part already. Without removing it, the check after the event would
  // find the old value and could not tell whether the event wrote one.
  ForgetStoredPart();
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_FALSE(HasValue(u"PrinterDataSize"));

  // Events of a printer that is not the driver's, or of no printer, fail.
  EXPECT_FALSE(Event(PRINTER_EVENT_INITIALIZE, u"No Such Printer"));
  EXPECT_FALSE(DrvPrinterEvent(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
  // The driver event gets a null pointer for its driver information and still answers TRUE, so its
  // handler must not come to depend on that structure.
  EXPECT_TRUE(DrvDriverEvent(DRIVER_EVENT_INITIALIZE, 3, nullptr, 0));
}

TEST_F(PrinterEvents, AModelWithoutASpoolerModuleLosesTheValue) {
  // A null name stands for a row without a file.
  rows_[kSpoolerModuleRow].name = nullptr;
  UseTestRows();
  // Proves the value exists before the event, so that "(none)" afterwards means it was removed
  // rather than never written.
  ASSERT_EQ(TextValue(u"SPLUserModePrinterDriver"), u"VelmarS.DLL");
  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(TextValue(u"SPLUserModePrinterDriver"), u"(none)");
  const char16_t module[] = u"VelmarS.DLL";
  // The value is put back so that the upgrade has something of its own to remove. The size is in
  // bytes and counts the terminator: 12 characters make 24 bytes.
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                            reinterpret_cast<BYTE*>(const_cast<char16_t*>(module)), sizeof module),
            DWORD(ERROR_SUCCESS));
  EXPECT_TRUE(Upgrade(1));
  EXPECT_EQ(TextValue(u"SPLUserModePrinterDriver"), u"(none)");
}

TEST_F(PrinterEvents, AddingAConnectionOrThePrinterClearsTheModelsWatermarkSection) {
  LPCWSTR model = instance_->modelRow->name;
  // Both sections are written anew on each pass, because the event of the pass before has already
  // cleared the model's.
  for (int event : {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_INITIALIZE}) {
    SCOPED_TRACE(event);
    ASSERT_TRUE(WritePrivateProfileStringW(model, u"Draft", u"1", kWatermarkList));
    // A second section shows that the event removes the model's section and not the whole file.
    ASSERT_TRUE(WritePrivateProfileStringW(u"Other Model", u"Draft", u"2", kWatermarkList));
    EXPECT_TRUE(Event(event));
    WCHAR value[8] = {};
    // The call returns the number of characters copied. The fallback "-" and the stored "2" are
    // both one character long, so the count alone says nothing and the text is compared as well.
    EXPECT_EQ(GetPrivateProfileStringW(model, u"Draft", u"-", value, 8, kWatermarkList), 1u);
    EXPECT_EQ(std::u16string(value), u"-");
    EXPECT_EQ(GetPrivateProfileStringW(u"Other Model", u"Draft", u"-", value, 8, kWatermarkList),
              1u);
    EXPECT_EQ(std::u16string(value), u"2");
  }
  // The platform's own call raises the connection event as the spooler would.
  ASSERT_TRUE(WritePrivateProfileStringW(model, u"Draft", u"1", kWatermarkList));
  EXPECT_TRUE(platform::RaiseClientPrinterEvent(kPrinter, PRINTER_EVENT_ADD_CONNECTION));
  WCHAR value[8] = {};
  GetPrivateProfileStringW(model, u"Draft", u"-", value, 8, kWatermarkList);
  EXPECT_EQ(std::u16string(value), u"-");
  // A delete event raised through the same call reports FALSE, in contrast to the connection event
  // above.
  EXPECT_FALSE(platform::RaiseClientPrinterEvent(kPrinter, PRINTER_EVENT_DELETE));
}

TEST_F(PrinterEvents, ACacheRefreshRunsInTheSpoolersContextAndWritesNothing) {
  // With the size value gone, any printer part the refresh stored would show up in the last
  // HasValue check.
  ForgetStoredPart();
  // Adding the printer may have left records of its own, and the counts below are exact.
  platform::ClearRecordedRequests();
  EXPECT_TRUE(Event(PRINTER_EVENT_CACHE_REFRESH));
  auto calls = platform::RecordedRequests(platform::RequestKind::PrinterImpersonation);
  // Exactly one pair is expected, in this order: leave the client's context, do the work, return
  // to it.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].texts, std::vector<std::u16string>{u"RevertToPrinterSelf"});
  EXPECT_EQ(calls[1].texts, std::vector<std::u16string>{u"ImpersonatePrinterClient"});
  EXPECT_NE(calls[0].data, 0u);
  // RevertToPrinterSelf returns the token that ImpersonatePrinterClient needs to restore the
  // caller. Handing back another value, or none, would leave the thread in the spooler's context.
  EXPECT_EQ(calls[1].data, calls[0].data);
  EXPECT_EQ(calls[1].answer, 1);
  EXPECT_FALSE(HasValue(u"PrinterDataSize"));
  EXPECT_TRUE(platform::RaiseClientPrinterEvent(kPrinter, PRINTER_EVENT_CACHE_REFRESH));
  // The journal was not cleared in between, so the two calls of the second refresh add to the
  // first two.
  EXPECT_EQ(platform::RecordedRequests(platform::RequestKind::PrinterImpersonation).size(), 4u);
}

// Stores a part of the wrong length, upgrades, and expects a part of the right length: stored
// bytes as far as they reach, defaults after them.
TEST_F(PrinterEvents, AnUpgradeCarriesTheStoredPrinterPartOver) {
  struct Case {
    const char* name;
    DWORD storedSize;
  };
  // Taken once before the loop. Both passes build their expected part from these same bytes.
  const std::vector<BYTE> defaults = DefaultPart();
  // With 100 stored bytes the upgrade must fill bytes 100 onwards from the defaults. With 50 bytes
  // too many it must drop the last 50.
  for (const Case& c : {Case{"shorter", 100}, Case{"longer", PartSize() + 50}}) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> stored(c.storedSize);
    // The pattern starts 1, 8, 15 and wraps at byte 37, which becomes 4. Neighbouring bytes
    // differ, so a part copied with a shift would not compare equal.
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i * 7 + 1);
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, stored.data(), c.storedSize));
    // Level 2 leaves the work to level 1.
    EXPECT_FALSE(Upgrade(2));
    // The refused level must leave the odd-sized part alone, or level 1 would have nothing left to
    // carry over.
    EXPECT_EQ(StoredPart().size(), c.storedSize);
    EXPECT_TRUE(Upgrade(1));
    std::vector<BYTE> expected = defaults;
    // Copies 100 bytes in the first case and PartSize() bytes in the second, so the copy stays
    // inside expected.
    memcpy(expected.data(), stored.data(), std::min<size_t>(c.storedSize, PartSize()));
    EXPECT_EQ(StoredPart(), expected);
  }
  // Without any upgrade information there is no printer to work on, and the call still answers
  // TRUE.
  EXPECT_TRUE(DrvUpgradePrinter(1, nullptr));
}

// The upgrade with each printer-data write and each allocation failed in turn: an upgrade that
// answers TRUE stored the carried-over part and the module's name; one that answers FALSE says
// why, and the stored part is the old one or wholly the new one, never defaults over a part that
// could not be read.
TEST_F(PrinterEvents, EachFailedCallOfAnUpgradeIsReportedAndLeavesTheStoredPartWhole) {
  using platform::testing::FaultSite;
  using platform::testing::FaultSweep;
  using platform::testing::SweepFaultSite;
  // Shorter than the full part, so the old and the upgraded part differ in length and cannot be
  // mistaken for each other.
  std::vector<BYTE> stored(100);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i * 7 + 1);
  std::vector<BYTE> upgraded = DefaultPart();
  memcpy(upgraded.data(), stored.data(), stored.size());
  // Differs from the model's module name, so a test can see whether the upgrade has written the
  // name.
  const std::u16string oldModule = u"OLDSPL.DLL";
  // Puts the old part and the old name back, so that an attempt does not start from what an
  // earlier one stored. The name is 22 bytes long, ten characters and the terminator.
  auto seed = [&] {
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, stored.data(), DWORD(stored.size())));
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(oldModule.c_str())),
                              DWORD((oldModule.size() + 1) * 2)),
              DWORD(ERROR_SUCCESS));
  };
  const FaultSite sites[] = {FaultSite::RegistryWrite, FaultSite::GlobalAllocation,
                             FaultSite::HeapAllocation};
  int swept = 0;
  for (FaultSite site : sites) {
    SCOPED_TRACE(static_cast<int>(site));
    // The job writes these two and the callbacks below read them, which is why they are declared
    // outside the lambdas.
    BOOL result;
    DWORD error;
    FaultSweep sweep;
    sweep.setup = seed;
    sweep.job = [&] {
      result = Upgrade(1);
      // Read directly after the upgrade, before another call can replace the error code.
      error = GetLastError();
    };
    sweep.counted = [&](int) {
      // Here the upgrade has to succeed outright, while the check below accepts either answer and
      // tests what goes with it.
      ASSERT_TRUE(result);
      ASSERT_EQ(StoredPart(), upgraded);
    };
    sweep.check = [&](int) {
      std::vector<BYTE> part = StoredPart();
      std::u16string module = TextValue(u"SPLUserModePrinterDriver");
      // An upgrade may get over a failed call. If it answers TRUE, both values must be the new
      // ones.
      if (result) {
        EXPECT_EQ(part, upgraded);
        EXPECT_EQ(module, u"VelmarS.DLL");
      } else {
        EXPECT_NE(error, DWORD(ERROR_SUCCESS));
        // Either whole part is acceptable after a failure. Plain defaults, a mixture or an
        // unreadable part, which comes back empty, are not.
        EXPECT_TRUE(part == stored || part == upgraded);
        EXPECT_TRUE(module == oldModule || module == u"VelmarS.DLL");
        // With both values new, all the work was done and FALSE would be a wrong answer.
        EXPECT_FALSE(part == upgraded && module == u"VelmarS.DLL");
      }
    };
    // The three sites are added up. A total that stayed at zero would mean that no fault was ever
    // met and the checks proved nothing.
    swept += SweepFaultSite(site, sweep);
  }
  // The part's chunks and the module's name are written through the registry site.
  EXPECT_GT(swept, 1);
}

TEST_F(PrinterEvents, ReaddingTheDriverUpgradesEachOfItsPrinters) {
  driver_tests::AddModelPrinter(u"Second Event Printer", kModelTable[0].name);
  HANDLE second = driver_tests::OpenModelPrinter(u"Second Event Printer", PRINTER_ALL_ACCESS);
  ASSERT_NE(second, nullptr);
  // Both printers lose the size value first, so a readable part afterwards can only come from the
  // upgrade.
  for (HANDLE printer : {printer_, second})
    ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"PrinterDataSize")), DWORD(0));
  // The driver added again: its printers are upgraded at level 2, then at level 1, which stores.
  driver_tests::AddModelPrinter(u"Third Event Printer", kModelTable[0].name);
  for (HANDLE printer : {printer_, second}) {
    DWORD size = 0;
    EXPECT_TRUE(ReadChunkedPrinterData(printer, &size, nullptr, 0));
    EXPECT_EQ(size, PartSize());
  }
  // This handle was opened by the test itself. printer_ belongs to the fixture and is not closed
  // here.
  ClosePrinter(second);
}

// The started programs' records, waited for: a program started without waiting records itself
// soon after.
std::vector<std::u16string> StartsOf(const std::u16string& fileName, size_t expected) {
  // 400 attempts with 25 ms between them give a slow program about ten seconds.
  for (int attempt = 0; attempt < 400; ++attempt) {
    std::vector<std::u16string> starts = event_programs::RecordedStarts(fileName);
    // More starts than expected are returned too, so that the caller's comparison shows them.
    if (starts.size() >= expected) return starts;
    Sleep(25);
  }
  // After the wait runs out, the caller gets whatever was recorded and its comparison fails with
  // the real list in the message.
  return event_programs::RecordedStarts(fileName);
}

std::u16string ShortPath(const std::u16string& path) {
  WCHAR shortPath[MAX_PATH] = {};
  DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
  // The function returns 0 on failure and the size it needs when the buffer is too small. In both
  // cases the buffer holds no usable path, and the long one is returned.
  return length && length < MAX_PATH ? std::u16string(shortPath) : path;
}

// The rows are changed after the printer was added, so the event raised here is the first to see
// the programs named below.
TEST_F(PrinterEvents, AModelsProgramsAndComServersAreStartedAsTheirRowsSay) {
  rows_[kFirstComServerRow].name = u"ComSrvA.DLL";
  rows_[kStatusMonitorRow].name = u"StatusMon.EXE";
  rows_[kRegisterServerProgramRow].name = u"RegSrvX.EXE";
  rows_[kSecondComServerRow].name = u"ComSrvB.DLL";
  UseTestRows();
  const std::u16string drivers = std::u16string(platform::kPrinterDriverDirectory) + u"\\";
  WCHAR system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  // Only the path of RUNDLL32 is quoted. The DLL follows unquoted in its short form, with the
  // entry point after the comma.
  const std::u16string rundll = std::u16string(u"\"") + system + u"\\RUNDLL32.EXE\" ";

  EXPECT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
  // The "/regserver" program is waited for; the registrations run on their own.
  EXPECT_EQ(event_programs::RecordedStarts(u"RegSrvX.EXE"),
            std::vector<std::u16string>{u"\"" + drivers + u"RegSrvX.EXE\" /regserver"});
  // RegSrvP.DLL is named by no row set above, yet its registration is expected as well. Records
  // are looked up by file name, so the order in which the three registrations ran does not matter.
  for (const char16_t* server : {u"ComSrvA.DLL", u"RegSrvP.DLL", u"ComSrvB.DLL"}) {
    SCOPED_TRACE(Narrow(server));
    EXPECT_EQ(
        StartsOf(server, 1),
        std::vector<std::u16string>{rundll + ShortPath(drivers + server) + u",DllRegisterServer"});
  }

  // The status monitor at the start of a document; once there, "Autorun StatusMon" is 1.
  EXPECT_FALSE(HasValue(u"Autorun StatusMon"));
  EXPECT_EQ(StartStatusMonitor(printer_, instance_), 0);
  const std::u16string monitor = u"\"" + drivers + u"StatusMon.EXE\"";
  EXPECT_EQ(StartsOf(u"StatusMon.EXE", 1),
            std::vector<std::u16string>{monitor + u" /A \"" + kPrinter + u"\""});
  // Preset to 7, so that the 1 checked below must have been read from the printer data.
  DWORD autorun = 7, type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Autorun StatusMon"), &type,
                            reinterpret_cast<BYTE*>(&autorun), sizeof autorun, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(autorun, 1u);
  // Switched off, the monitor stays where it is.
  autorun = 0;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Autorun StatusMon"), REG_DWORD,
                            reinterpret_cast<BYTE*>(&autorun), sizeof autorun),
            DWORD(ERROR_SUCCESS));
  // The answer is 0 both when the monitor starts and when it is switched off, so the result does
  // not tell them apart. The count of recorded starts at the end does.
  EXPECT_EQ(StartStatusMonitor(printer_, instance_), 0);

  // A printer on another server, and names the command line cannot quote.
  PRINTER_INFO_2W remote{};
  // The server's leading backslashes are dropped for /S, and the printer's name loses its server
  // prefix: "\\print-server\Floor 2" becomes "Floor 2".
  remote.pServerName = const_cast<LPWSTR>(u"\\\\print-server");
  remote.pPrinterName = const_cast<LPWSTR>(u"\\\\print-server\\Floor 2");
  EXPECT_EQ(StatusMonitorCommandLine(u"C:\\mon.EXE", remote),
            u"\"C:\\mon.EXE\" /Sprint-server /A \"Floor 2\"");
  PRINTER_INFO_2W quoted{};
  // A quotation mark inside the name would end the quoted argument too early, so no command line
  // is built at all.
  quoted.pPrinterName = const_cast<LPWSTR>(u"The \"best\" printer");
  EXPECT_EQ(StatusMonitorCommandLine(u"C:\\mon.EXE", quoted), u"");
  quoted.pPrinterName = const_cast<LPWSTR>(u"Plain");
  EXPECT_EQ(StatusMonitorCommandLine(u"C:\\mon.EXE", quoted), u"\"C:\\mon.EXE\" /A \"Plain\"");
  // With no printer name there is nothing to put after /A, and the result is empty again.
  EXPECT_EQ(StatusMonitorCommandLine(u"C:\\mon.EXE", PRINTER_INFO_2W{}), u"");

  // Nothing more started than the one monitor.
  EXPECT_EQ(event_programs::RecordedStarts(u"StatusMon.EXE").size(), 1u);
}

}  // namespace
