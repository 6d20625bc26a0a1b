// The property-sheet session: the settings calls without a sheet, and the sheet protocol of the
// common printer UI with a stand-in for the UI core's page creation that plays the UI core's
// calls into the session (result, busy count, the host's page and result functions, the end).
#include <gtest/gtest.h>
#include <windows.h>
#include <compstui.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include <platform/testing.h>

#include "printerui/callback-table-private.h"
#include "printerui/printerui-private.h"
#include "printerui/sheet-session-private.h"
#include "settings/storage.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/ui-func-table.h"

namespace {

using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::ScopedFailNth;
using platform::testing::SweepFaultSite;

constexpr char16_t kPrinter[] = u"Sheet Printer";
// A made-up value that the recording host only compares and passes on, so nothing may treat it as
// a real handle.
const HANDLE kHostHandle = reinterpret_cast<HANDLE>(0x5150);
constexpr LPARAM kPageHandle = 0x7770;
// Output buffers start filled with this byte, so a write where none is due shows up as a changed
// byte.
constexpr BYTE kGuard = 0xAB;

// What the stand-in for the UI core's page creation saw and does.
struct PageCreation {
  int calls = 0;
  SheetSession* session = nullptr;
  const DriverCallbackTable* table = nullptr;
  LONG_PTR answer = 1;
};
PageCreation creation;

// Records the session first, then adds a page through the session's own host call, so the page
// arrives in hostCalls by the same path the UI core would use.
LONG_PTR StandInCreatePages(const DriverCallbackTable* table, SheetSession* session) {
  ++creation.calls;
  creation.session = session;
  creation.table = table;
  if (creation.answer)
    table->callComPropSheet(session, table->getSheetComPropHandle(session),
                            CPSFUNC_ADD_HPROPSHEETPAGE, kPageHandle, 0);
  return creation.answer;
}

// The host's ComPropSheet calls the session made.
struct HostCall {
  HANDLE handle;
  UINT function;
  LPARAM lParam1;
  LPARAM lParam2;
};
std::vector<HostCall> hostCalls;

// Answers 1 whatever it is asked, which lets a test see that the host's answer comes back through
// callComPropSheet unchanged.
LONG_PTR CALLBACK RecordingComPropSheet(HANDLE handle, UINT function, LPARAM lParam1,
                                        LPARAM lParam2) {
  hostCalls.push_back({handle, function, lParam1, lParam2});
  return 1;
}

// Drives the two exported sheet functions as the common printer UI would. INIT leaves the session
// in info_.UserData and in creation.session; Open, Apply and Close then act on the latter through
// the callback table, and later Document or Device calls find it through the former.
class SheetSessions : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    creation = {};
    hostCalls.clear();
    // The real table is copied and a single entry replaced, so the rest of the UI functions stay
    // the driver's own and the shared table is not modified.
    realTable_ = instance_->uiFuncTable;
    standIn_ = *realTable_;
    standIn_.createPropertyPages = StandInCreatePages;
    instance_->uiFuncTable = &standIn_;
    info_.cbSize = sizeof info_;
    info_.Version = PROPSHEETUI_INFO_VERSION;
    info_.Flags = PSUIINFO_UNICODE;
    info_.hComPropSheet = kHostHandle;
    info_.pfnComPropSheet = RecordingComPropSheet;
  }
  void TearDown() override {
    // The instance points into this fixture while a test runs, so the real table goes back before
    // the base class takes the instance down. The check covers a setup that ended without an
    // instance.
    if (instance_) instance_->uiFuncTable = realTable_;
    DriverInstances::TearDown();
  }

 protected:
  // Size of the document part alone. The printer part follows it up to runtimeOffset, and the
  // whole record is completeSize bytes long.
  ULONG_PTR DevmodeSize() const { return instance_->devmodeSize; }
  // A copy of this driver's default DEVMODE, with `extra` guard bytes behind it.
  std::vector<BYTE> OwnDevmode(size_t extra = 0) const {
    std::vector<BYTE> block(DevmodeSize() + extra, kGuard);
    memcpy(block.data(), instance_->defaultSettings, DevmodeSize());
    return block;
  }
  // The blocks viewed this way are devmodeSize bytes long or a little more, so only fields of the
  // document part may be used through the result.
  static CompleteDevmode* Record(std::vector<BYTE>& block) {
    return reinterpret_cast<CompleteDevmode*>(block.data());
  }
  // The header keeps raw pointers into the vectors, which must therefore outlive the sheet and not
  // be resized. cbOut is the exact DEVMODE size whatever the real length of `out`; a test that
  // needs another value changes it afterwards.
  DOCUMENTPROPERTYHEADER DocumentHeader(DWORD mode, std::vector<BYTE>* out, std::vector<BYTE>* in) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer_;
    header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    header.pdmIn = in ? reinterpret_cast<DEVMODEW*>(in->data()) : nullptr;
    header.pdmOut = out ? reinterpret_cast<DEVMODEW*>(out->data()) : nullptr;
    header.cbOut = static_cast<DWORD>(DevmodeSize());
    header.fMode = mode;
    return header;
  }
  // The same info_ serves every call of a test, because UserData has to survive from INIT to
  // DESTROY.
  LONG Document(WORD reason, LPARAM lParam = 0) {
    info_.Reason = reason;
    return DrvDocumentPropertySheets(&info_, lParam);
  }
  LONG Device(WORD reason, LPARAM lParam = 0) {
    info_.Reason = reason;
    return DrvDevicePropertySheets(&info_, lParam);
  }
  const DriverCallbackTable& Table() const { return *GetDriverCallbackTable(); }
  // What the UI core does as the sheet shows its page: the session is busy, nothing applied yet.
  void Open() {
    // The second argument is a direction, not an amount: 1 counts up and 0 counts down.
    Table().adjustSheetBusyCount(creation.session, 1);
    // With the result left at 0, a Close without an Apply before it counts as cancelled and
    // answers 2.
    Table().setSheetResult(creation.session, 0);
  }
  // What the UI core does at Apply/OK: the result 1, the end call with final 0, and for a
  // document sheet the host's result.
  LONG Apply() {
    // The end call with final 0 leaves the session alive, so it can still be used for the host's
    // result and Apply can be called again. The answer is taken before the host call: 1 when the
    // settings went out, -1 when they could not.
    SheetSession* session = creation.session;
    Table().setSheetResult(session, 1);
    LONG answer = Table().endSheetSessionCall(session, 0, 0);
    if (Table().isDocumentSheet(session))
      Table().callComPropSheet(session, Table().getSheetComPropHandle(session), CPSFUNC_SET_RESULT,
                               0, CPSUI_OK);
    return answer;
  }
  // What the UI core does as the last page goes: the busy count back and the end call with
  // final 1, after which the session is gone.
  LONG Close() {
    // A local copy of the pointer is needed because creation.session is cleared before the last
    // end call, after which nobody may use the session.
    SheetSession* session = creation.session;
    // Takes back the one count that Open added; without an Open before it, the count would not
    // balance.
    Table().adjustSheetBusyCount(session, 0);
    EXPECT_EQ(Table().isSheetBusy(session), 0);
    creation.session = nullptr;
    return Table().endSheetSessionCall(session, 0, 1);
  }
  bool HasPrinterData(const char16_t* name) {
    DWORD needed = 0;
    // Asks with no buffer, so the call reports just the size needed. It stays 0 when the value
    // does not exist.
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), nullptr, nullptr, 0, &needed);
    return needed != 0;
  }

  UIFuncTable* realTable_ = nullptr;
  UIFuncTable standIn_{};
  PROPSHEETUI_INFO info_{};
};

// Calls the handler with no sheet info at all, so each case has to be settled from the header
// alone, even the one that asks for a prompt.
TEST_F(SheetSessions, PlainCallsWithoutASheet) {
  // The default DEVMODE with a private choice of its own.
  std::vector<BYTE> own = OwnDevmode();
  // Flips the choice against the default, 0 to 1 and anything else to 0, so the value found in the
  // output can only have come from the input.
  Record(own)->iETech = Record(own)->iETech ? 0 : 1;
  const LONG ownETech = Record(own)->iETech;
  // Another driver's 220-byte DEVMODE: landscape, 3 copies.
  std::vector<BYTE> foreign(220, 0);
  // dmDriverExtra stays 0 from the zeroed block: this DEVMODE has public fields and no private
  // part to merge.
  auto* other = reinterpret_cast<DEVMODEW*>(foreign.data());
  memcpy(other->dmDeviceName, u"Other Printer", sizeof u"Other Printer");
  other->dmSpecVersion = 0x0320;
  other->dmDriverVersion = 0x0777;
  other->dmSize = 220;
  // The flags name the two fields that count as set; the output is checked for both values.
  other->dmFields = DM_ORIENTATION | DM_COPIES;
  other->dmOrientation = DMORIENT_LANDSCAPE;
  other->dmCopies = 3;

  struct Case {
    const char* name;
    DWORD mode;
    bool output;
    std::vector<BYTE>* input;
  };
  const Case cases[] = {
      {"mode 0", 0, true, nullptr},
      {"no output", DM_OUT_BUFFER, false, nullptr},
      {"this driver's", DM_IN_BUFFER | DM_OUT_BUFFER, true, &own},
      {"another driver's", DM_IN_BUFFER | DM_OUT_BUFFER, true, &foreign},
      {"prompt without a sheet", DM_IN_PROMPT | DM_OUT_BUFFER, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> out(DevmodeSize(), kGuard);
    DOCUMENTPROPERTYHEADER header = DocumentHeader(c.mode, c.output ? &out : nullptr, c.input);
    LONG answer;
    int allocations;
    {
      // Serves as a counter here. The inner block ends the counting right after the call, before
      // the expectations run.
      ScopedFailNth count(FaultSite::GlobalAllocation, 0);
      answer = HandleDocumentPropertySheets(instance_, nullptr, reinterpret_cast<LPARAM>(&header));
      allocations = count.Calls();
    }
    if (c.mode == 0 || !c.output) {
      // The size alone, and no session for it.
      EXPECT_EQ(answer, LONG(DevmodeSize()));
      EXPECT_EQ(allocations, 0);
      EXPECT_EQ(out, std::vector<BYTE>(DevmodeSize(), kGuard));
      continue;
    }
    EXPECT_EQ(answer, 1);
    const CompleteDevmode* result = Record(out);
    const DEVMODEW& defaults = instance_->defaultSettings->dm;
    // The identity fields must come from this driver whatever the input was. With the foreign
    // DEVMODE, "Other Printer", 0x0320, 0x0777 and the size 220 must all be replaced.
    EXPECT_EQ(memcmp(result->dm.dmDeviceName, defaults.dmDeviceName, sizeof defaults.dmDeviceName),
              0);
    EXPECT_EQ(result->dm.dmSpecVersion, defaults.dmSpecVersion);
    EXPECT_EQ(result->dm.dmDriverVersion, defaults.dmDriverVersion);
    EXPECT_EQ(result->dm.dmSize, defaults.dmSize);
    EXPECT_EQ(result->dm.dmDriverExtra, defaults.dmDriverExtra);
    if (c.input == &own) {
      EXPECT_EQ(result->iETech, ownETech);
    }
    if (c.input == &foreign) {
      EXPECT_EQ(result->dm.dmOrientation, DMORIENT_LANDSCAPE);
      EXPECT_EQ(result->dm.dmCopies, 3);
      // The private orientation follows the public one.
      EXPECT_EQ(Table().isPortrait(instance_, Record(out)), 0);
    }
  }
  // Nothing in all this asked for pages.
  EXPECT_EQ(creation.calls, 0);
}

TEST_F(SheetSessions, AnOutputTooSmallForTheDevmodeIsNeverWritten) {
  // The buffer really has room to spare and only cbOut says it is one byte short. A write that
  // ignored cbOut would land in valid memory and be seen in the guard bytes.
  std::vector<BYTE> out(DevmodeSize() + 64, kGuard);
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_OUT_BUFFER, &out, nullptr);
  header.cbOut = static_cast<DWORD>(DevmodeSize() - 1);
  // Cleared first, so the error read afterwards was set by this call.
  SetLastError(0);
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(out, std::vector<BYTE>(DevmodeSize() + 64, kGuard));

  // The same under a sheet: the apply's end call answers -1 and writes nothing.
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  // cbOut is still one byte short. INIT accepts the header all the same; the size is refused when
  // the settings are to be copied out.
  header.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;
  ASSERT_EQ(Document(PROPSHEETUI_REASON_INIT), 1);
  Open();
  EXPECT_EQ(Apply(), -1);
  // The result was set to 1 by Apply and stays so although that Apply answered -1, hence 1 here
  // and not the 2 of a cancelled sheet.
  EXPECT_EQ(Close(), 1);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);
  EXPECT_EQ(out, std::vector<BYTE>(DevmodeSize() + 64, kGuard));
}

TEST_F(SheetSessions, ADefaultStoredFromADocumentKeepsNoJobSecret) {
  std::vector<BYTE> in = OwnDevmode();
  // The sizes include the terminating zero: u"4711" is 5 units, 10 bytes. The later comparisons
  // cover the same bytes.
  memcpy(&Record(in)->SecurePassword, u"4711", sizeof u"4711");
  memcpy(&Record(in)->UserCode, u"88", sizeof u"88");
  // Runs the same input without and with the mode bit 0x40. With 0 both texts reach the output,
  // with 0x40 neither does.
  for (DWORD store : {0u, 0x40u}) {
    SCOPED_TRACE(store);
    // A fresh zeroed block for each round, so texts copied in the first cannot be mistaken for the
    // second's output.
    std::vector<BYTE> out(DevmodeSize(), 0);
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_IN_BUFFER | DM_OUT_BUFFER | store, &out, &in);
    ASSERT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
    bool kept = memcmp(&Record(out)->SecurePassword, u"4711", sizeof u"4711") == 0;
    bool codeKept = memcmp(&Record(out)->UserCode, u"88", sizeof u"88") == 0;
    EXPECT_EQ(kept, store == 0);
    EXPECT_EQ(codeKept, store == 0);
  }
}

TEST_F(SheetSessions, ADocumentSheetFromInitToDestroy) {
  std::vector<BYTE> out(DevmodeSize(), kGuard);
  DOCUMENTPROPERTYHEADER header =
      DocumentHeader(DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER, &out, nullptr);
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);

  // INIT finds its header through info_.lParamInit. The 0x99 passed as lParam is no pointer, and
  // INIT still succeeds.
  EXPECT_EQ(Document(PROPSHEETUI_REASON_INIT, 0x99), 1);
  ASSERT_EQ(creation.calls, 1);
  ASSERT_NE(creation.session, nullptr);
  EXPECT_EQ(creation.table, GetDriverCallbackTable());
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].handle, kHostHandle);
  EXPECT_EQ(hostCalls[0].function, UINT(CPSFUNC_ADD_HPROPSHEETPAGE));
  EXPECT_EQ(hostCalls[0].lParam1, kPageHandle);
  // This is the link between the calls: later reasons get the session from UserData.
  EXPECT_EQ(info_.UserData, reinterpret_cast<ULONG_PTR>(creation.session));
  Open();

  PROPSHEETUI_INFO_HEADER sheet{};
  sheet.cbSize = sizeof sheet;
  EXPECT_EQ(Document(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&sheet)), 1);
  EXPECT_EQ(sheet.Flags, WORD(6));
  EXPECT_EQ(std::u16string(sheet.pTitle), kPrinter);
  EXPECT_EQ(sheet.hInst, module_);
  EXPECT_EQ(sheet.IconID, ULONG_PTR(64082));

  // Each apply copies the working settings out.
  for (LONG eTech : {0, 1}) {
    // Changes the session's working record as a page would. The two rounds use different values,
    // so the second would fail on an output left over from the first.
    Table().getSheetSettings(creation.session)->iETech = eTech;
    EXPECT_EQ(Apply(), 1);
    EXPECT_EQ(Record(out)->iETech, eTech);
  }
  // One call for the page added at INIT and one CPSFUNC_SET_RESULT for each of the two applies.
  ASSERT_EQ(hostCalls.size(), 3u);
  EXPECT_EQ(hostCalls[2].function, UINT(CPSFUNC_SET_RESULT));
  EXPECT_EQ(hostCalls[2].lParam2, CPSUI_OK);

  SETRESULT_INFO result{sizeof result, 0, kHostHandle, CPSUI_OK};
  EXPECT_EQ(Document(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&result)), 1);
  EXPECT_EQ(info_.Result, ULONG_PTR(1));

  // The last end releases the session (the leak check would see it otherwise); DESTROY after it
  // touches nothing.
  std::vector<BYTE> applied = out;
  EXPECT_EQ(Close(), 1);
  // The end call clears UserData itself, which is how the following DESTROY knows there is no
  // session left to end.
  EXPECT_EQ(info_.UserData, 0u);
  EXPECT_EQ(out, applied);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);
  // A reason the function does not handle is answered with -1.
  EXPECT_EQ(Document(9), -1);
}

TEST_F(SheetSessions, ACancelledDocumentSheetLeavesTheOutputAlone) {
  std::vector<BYTE> out(DevmodeSize(), kGuard);
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_IN_PROMPT | DM_OUT_BUFFER, &out, nullptr);
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  ASSERT_EQ(Document(PROPSHEETUI_REASON_INIT), 1);
  Open();
  // Changes the working record without an Apply, so the 7 must not appear in the output.
  Table().getSheetSettings(creation.session)->iETech = 7;
  EXPECT_EQ(Close(), 2);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);
  EXPECT_EQ(out, std::vector<BYTE>(DevmodeSize(), kGuard));
}

TEST_F(SheetSessions, PagesThatWereNeverCreatedEndTheSessionAtDestroy) {
  // Set here and not earlier because SetUp resets the whole record.
  creation.answer = 0;
  std::vector<BYTE> out(DevmodeSize(), kGuard);
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_IN_PROMPT | DM_OUT_BUFFER, &out, nullptr);
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_INIT), 2);
  // The session outlives the failed INIT. No page will ever send the last end call, so DESTROY has
  // to release it, and Close must not be used here.
  EXPECT_NE(info_.UserData, 0u);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);
  EXPECT_EQ(info_.UserData, 0u);
  EXPECT_EQ(out, std::vector<BYTE>(DevmodeSize(), kGuard));
}

TEST_F(SheetSessions, APrinterSheetStoresAtEachApplyAndAgainAtTheEnd) {
  DEVICEPROPERTYHEADER header{sizeof header, 0, printer_, const_cast<LPWSTR>(kPrinter)};
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  ASSERT_EQ(Device(PROPSHEETUI_REASON_INIT), 1);
  Open();
  SheetSession* session = creation.session;
  EXPECT_EQ(Table().isDeviceSheet(session), 1);
  EXPECT_EQ(Table().isSheetNoPermission(session), 0);

  // Reads the stored printer part back, sized as the bytes between devmodeSize and runtimeOffset.
  // A failed read gives an empty vector, so callers test for that before indexing.
  auto stored = [&] {
    std::vector<BYTE> part(instance_->runtimeOffset - instance_->devmodeSize);
    DWORD size = 0;
    if (!ReadChunkedPrinterData(printer_, &size, part.data(), DWORD(part.size()))) part.clear();
    return part;
  };
  std::vector<BYTE> none;
  for (int apply = 0; apply < 2; ++apply) {
    // The printer's initialisation stored a printer part already: each apply stores again.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"));
    ASSERT_FALSE(HasPrinterData(u"PrinterDataSize"));
    // The rounds store 0x31 and then 0x32, so a second apply that wrote nothing new would be
    // noticed.
    PrinterPartOf(instance_, Table().getSheetSettings(session))->szDefaultDir[0] = 0x31 + apply;
    EXPECT_EQ(Apply(), 1);
    ASSERT_FALSE(stored().empty());
    // Compares the low byte of the first character, which comes first in memory on a little-endian
    // machine.
    EXPECT_EQ(stored()[offsetof(PrinterSettings, szDefaultDir)], BYTE(0x31 + apply));
  }
  // Removed once more between the last Apply and Close, so finding the value afterwards proves
  // that the end stored by itself.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize")), DWORD(0));
  EXPECT_EQ(Close(), 1);
  EXPECT_TRUE(HasPrinterData(u"PrinterDataSize"));
  EXPECT_EQ(Device(PROPSHEETUI_REASON_DESTROY, 1), 1);
}

TEST_F(SheetSessions, AFailedPrinterDataWriteFailsTheApply) {
  DEVICEPROPERTYHEADER header{sizeof header, 0, printer_, const_cast<LPWSTR>(kPrinter)};
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  ASSERT_EQ(Device(PROPSHEETUI_REASON_INIT), 1);
  Open();
  {
    // Fails the first registry write, and only within this block; the calls after it write
    // normally again.
    ScopedFailNth fail(FaultSite::RegistryWrite, 1);
    SetLastError(0);
    EXPECT_EQ(Apply(), -1);
    EXPECT_NE(GetLastError(), DWORD(0));
  }
  // The session stays usable after the failed Apply. This service reports with 1 and 0, where the
  // end call uses 1 and -1.
  EXPECT_EQ(Table().hostServices.commitSettings(creation.session), 1);
  {
    ScopedFailNth fail(FaultSite::RegistryWrite, 1);
    EXPECT_EQ(Table().hostServices.commitSettings(creation.session), 0);
  }
  EXPECT_EQ(Close(), 1);
  EXPECT_EQ(Device(PROPSHEETUI_REASON_DESTROY, 1), 1);
}

// A printer sheet's Apply and its OK (the end after an applied change) with each printer-data
// write and each allocation failed in turn: a store that fails answers -1 with the error and
// leaves the stored printer part the old one, whole; one that answers 1 stored the new part.
TEST_F(SheetSessions, EachFailedCallOfAPrinterSheetsStoreIsReportedAndKeepsThePartWhole) {
  DEVICEPROPERTYHEADER header{sizeof header, 0, printer_, const_cast<LPWSTR>(kPrinter)};
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  auto stored = [&] {
    std::vector<BYTE> part(instance_->runtimeOffset - instance_->devmodeSize);
    DWORD size = 0;
    if (!ReadChunkedPrinterData(printer_, &size, part.data(), DWORD(part.size()))) part.clear();
    return part;
  };
  const std::vector<BYTE> before = stored();
  ASSERT_FALSE(before.empty());
  std::vector<BYTE> after;
  // Flipping one bit makes the new first character differ from the stored one whatever that was,
  // so the old and the new part can be told apart.
  WCHAR changed =
      WCHAR(reinterpret_cast<const PrinterSettings*>(before.data())->szDefaultDir[0] ^ 1);
  // A session whose sheet changes the part; `ends` (OK) or not (Apply) under the fault. The
  // session starts in the sweep's setup and ends in `finish`, which reads the stored part first.
  struct Outcome {
    LONG answer;
    DWORD error;
    std::vector<BYTE> part;  // stored right after the Apply or the end
  };
  Outcome outcome;
  auto start = [&](bool ends) {
    // Puts the old part back before each run, since an earlier run may have stored the new one.
    EXPECT_TRUE(WriteChunkedPrinterData(printer_, before.data(), DWORD(before.size())));
    EXPECT_EQ(Device(PROPSHEETUI_REASON_INIT), 1);
    Open();
    SheetSession* session = creation.session;
    PrinterPartOf(instance_, Table().getSheetSettings(session))->szDefaultDir[0] = changed;
    outcome = {};
    // The OK case ends with Close, which does not set the result. Without this line it would count
    // as cancelled and store nothing; Apply sets the result itself.
    if (ends) Table().setSheetResult(session, 1);
    SetLastError(ERROR_SUCCESS);
  };
  // The order matters: closing an applied sheet stores again, so reading after Close would hide
  // what the failed Apply had left behind.
  auto finish = [&](bool ends) {
    outcome.part = stored();
    if (!ends) Close();
    EXPECT_EQ(Device(PROPSHEETUI_REASON_DESTROY, 1), 1);
  };
  const FaultSite sites[] = {FaultSite::RegistryWrite, FaultSite::GlobalAllocation,
                             FaultSite::HeapAllocation};
  int swept = 0;
  for (bool ends : {false, true}) {
    for (FaultSite site : sites) {
      SCOPED_TRACE(ends ? "OK" : "Apply");
      FaultSweep sweep;
      sweep.setup = [&] { start(ends); };
      // Only the Apply or the end runs under the fault. The error is read at once, before another
      // call can change it.
      sweep.job = [&] {
        outcome.answer = ends ? Close() : Apply();
        outcome.error = GetLastError();
      };
      // The run expected to succeed. The first one fixes what the new part looks like, and the
      // later combinations must store exactly the same bytes.
      sweep.counted = [&](int) {
        finish(ends);
        ASSERT_EQ(outcome.answer, 1);
        if (after.empty()) after = outcome.part;
        ASSERT_NE(after, before);
        ASSERT_EQ(outcome.part, after);
      };
      sweep.check = [&](int) {
        finish(ends);
        // A failed call need not fail the store, so an answer of 1 is accepted, but then the whole
        // new part must be there. A mixture of old and new is wrong in either branch.
        if (outcome.answer == 1) {
          EXPECT_EQ(outcome.part, after);
        } else {
          EXPECT_EQ(outcome.answer, -1);
          EXPECT_NE(outcome.error, DWORD(ERROR_SUCCESS));
          EXPECT_EQ(outcome.part, before);
        }
      };
      swept += SweepFaultSite(site, sweep);
    }
  }
  // Guards against a test that passes because the sweeps found no calls to fail.
  EXPECT_GT(swept, 1);
}

TEST_F(SheetSessions, APrinterSheetWithoutPermissionSaysSo) {
  DEVICEPROPERTYHEADER header{sizeof header, DPS_NOPERMISSION, printer_,
                              const_cast<LPWSTR>(kPrinter)};
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  ASSERT_EQ(Device(PROPSHEETUI_REASON_INIT), 1);
  Open();
  EXPECT_EQ(Table().isSheetNoPermission(creation.session), 1);
  // Nothing was applied, so the end answers 2 just as for a cancelled document sheet.
  EXPECT_EQ(Close(), 2);
  EXPECT_EQ(Device(PROPSHEETUI_REASON_DESTROY, 1), 1);
}

TEST_F(SheetSessions, CallsWithoutAHeaderOrInstanceAnswerZero) {
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), 0);
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), 0);
  DEVICEPROPERTYHEADER header{sizeof header, 0, nullptr, const_cast<LPWSTR>(u"No Such Printer")};
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), 0);
  // A printer sheet needs the common UI.
  header.hPrinter = printer_;
  header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
  // Unlike the calls above, this one names a printer that exists, so the answer is -1 for the
  // missing sheet info and not 0 for a missing instance.
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
}

}  // namespace

namespace {

// The item-event service as slot 56 reaches it.
struct ItemEventCall {
  int calls = 0;
  LONG_PTR context = 0;
  UIHostEvent* event = nullptr;
  DriverInstance* instance = nullptr;
  CompleteDevmode* settings = nullptr;
};
ItemEventCall itemEvent;

// Takes the place of the instance's dispatchItemEvent for one call. Its answer 0x66 differs from
// the context 0x55, so the two cannot be confused.
LONG_PTR RecordItemEvent(LONG_PTR context, UIHostEvent* event, DriverInstance* instance,
                         CompleteDevmode* settings) {
  itemEvent = {itemEvent.calls + 1, context, event, instance, settings};
  return 0x66;
}

// getModelField gives the address of the field, so one more step reads the pointer stored there. A
// field that is not found gives null.
const void* ModelFieldValue(DriverInstance* instance, int fieldId) {
  auto field =
      static_cast<const void* const*>(instance->getModelField(instance->descriptor, fieldId));
  return field ? *field : nullptr;
}

TEST_F(SheetSessions, TheSessionSlotsReadAndWriteItsFields) {
  std::vector<BYTE> out(DevmodeSize(), kGuard);
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_IN_PROMPT | DM_OUT_BUFFER, &out, nullptr);
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  ASSERT_EQ(Document(PROPSHEETUI_REASON_INIT), 1);
  Open();
  SheetSession* session = creation.session;
  const DriverCallbackTable& t = Table();

  UIHostEvent event{};
  event.eventId = 214;
  // As long as a complete record, because the service receives these bytes as its settings
  // argument.
  std::vector<BYTE> values(instance_->completeSize);
  event.workingValues = values.data();
  auto dispatch = instance_->dispatchItemEvent;
  instance_->dispatchItemEvent = RecordItemEvent;
  itemEvent = {};
  EXPECT_EQ(t.callSessionCallback(session, 0x55, &event), 0x66);
  // The real function goes back right after the call, before any expectation and before the
  // sheet's later calls.
  instance_->dispatchItemEvent = dispatch;
  EXPECT_EQ(itemEvent.calls, 1);
  EXPECT_EQ(itemEvent.context, 0x55);
  EXPECT_EQ(itemEvent.event, &event);
  EXPECT_EQ(itemEvent.instance, instance_);
  EXPECT_EQ(itemEvent.settings, reinterpret_cast<CompleteDevmode*>(values.data()));
  // Drops the page call recorded during INIT, so the next host call is at index 0.
  hostCalls.clear();
  EXPECT_EQ(t.callComPropSheet(session, kHostHandle, CPSFUNC_GET_PAGECOUNT, 3, 4), 1);
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].function, UINT(CPSFUNC_GET_PAGECOUNT));
  EXPECT_EQ(hostCalls[0].lParam1, 3);
  EXPECT_EQ(hostCalls[0].lParam2, 4);

  // The slot number is used only in the failure message; the values are fetched by name. The
  // message, page and dialog lists must be the very pointers of the model's fields, not copies.
  const struct {
    int slot;
    const void* got;
    const void* expected;
  } pointers[] = {
      {59, t.getSheetPageList(session), ModelFieldValue(instance_, 17)},
      {60, t.getSheetDialogList(session), ModelFieldValue(instance_, 22)},
      {61, t.getSheetChangeMessages(session), ModelFieldValue(instance_, 18)},
      {62, t.getSheetPageLeaveMessages(session), ModelFieldValue(instance_, 19)},
      {63, t.getSheetApplyMessages(session), ModelFieldValue(instance_, 20)},
      {65, t.getSheetInstance(session), instance_},
      {66, t.getSheetResourceModule(session), instance_->languageModule},
      {67, t.getSheetDriverModule(session), module_},
      {73, t.getSheetComPropHandle(session), kHostHandle},
      {82, t.getSheetDefaultSettings(session), t.getSheetDefaultSettings(session)},
  };
  for (const auto& p : pointers) EXPECT_EQ(p.got, p.expected) << p.slot;
  EXPECT_EQ(std::u16string(t.getSheetDeviceName(session)), kPrinter);
  EXPECT_EQ(std::u16string(t.getSheetTitle(session)), kPrinter);
  EXPECT_EQ(std::u16string(t.getSheetAboutTitle(session)),
            std::u16string(u"Informazioni su: ") + kPrinter);
  // The working record and the defaults must be separate, or a change on a page would change the
  // defaults too.
  EXPECT_NE(t.getSheetSettings(session), t.getSheetDefaultSettings(session));
  EXPECT_EQ(memcmp(t.getSheetDefaultSettings(session), instance_->defaultSettings,
                   instance_->completeSize),
            0);

  // These are the values right after Open: result 0 and one busy count, for a document sheet that
  // has a host.
  const struct {
    int slot;
    LONG_PTR got;
    LONG_PTR expected;
  } values_[] = {
      {64, reinterpret_cast<LONG_PTR>(t.getSheetHtmlViewValue(session)), 0},
      {71, t.getSheetContextValue(session), 0},
      {76, t.getSheetDevmodeSize(session), LONG_PTR(instance_->devmodeSize)},
      {77, t.getSheetRuntimeOffset(session), LONG_PTR(instance_->runtimeOffset)},
      {78, t.getSheetSettingsSize(session), LONG_PTR(instance_->completeSize)},
      {79, t.getSheetDevmodeSizeAtStart(session), LONG_PTR(instance_->devmodeSize)},
      {80, t.getSheetRuntimeOffsetAtStart(session), LONG_PTR(instance_->runtimeOffset)},
      {88, t.hasComPropSheet(session), 1},
      {89, t.hasSheetEndFunction(session), 1},
      {90, t.getSheetResult(session), 0},
      {91, t.isDocumentSheet(session), 1},
      {92, t.isDeviceSheet(session), 0},
      {93, t.isSheetBusy(session), 1},
      {94, t.isSheetNoPermission(session), 0},
      {95, t.isSheetAlternatePageSet(session), 0},
      {96, t.isNotDeviceSheet(session), 1},
      {111, t.getSheetOptionFlag(session), 1},
      {112, t.isSheetRightToLeft(session), 0},
  };
  for (const auto& v : values_) EXPECT_EQ(v.got, v.expected) << v.slot;

  // The setters and what reads them back.
  UIPageEntry entries[2] = {};
  EXPECT_EQ(t.setSheetResult(session, 1), session);
  EXPECT_EQ(t.getSheetResult(session), 1);
  t.setSheetUserValue(session, 0x1234);
  EXPECT_EQ(t.getSheetUserValue(session), 0x1234);
  t.setSheetPageEntries(session, entries);
  t.setSheetPageEntryCount(session, 2);
  EXPECT_EQ(t.getSheetPageEntries(session), entries);
  EXPECT_EQ(t.getSheetPageEntryCount(session), 2);
  t.setSheetCreatedPageCount(session, 5);
  EXPECT_EQ(t.getSheetCreatedPageCount(session), 5);
  // One up and one down leave the single count from Open, which Close needs to bring the session
  // to not busy.
  t.adjustSheetBusyCount(session, 1);
  t.adjustSheetBusyCount(session, 0);
  EXPECT_EQ(t.isSheetBusy(session), 1);
  // The entries are a local array of this test, so the session must let go of them before it ends.
  t.setSheetPageEntries(session, nullptr);
  // Undoes the 1 set above, so Close treats the sheet as cancelled and answers 2.
  t.setSheetResult(session, 0);
  EXPECT_EQ(Close(), 2);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);
  // Without a session the calls answer 0.
  EXPECT_EQ(t.callSessionCallback(nullptr, 0, &event), 0);
  EXPECT_EQ(t.callComPropSheet(nullptr, kHostHandle, 0, 0, 0), 0);
  EXPECT_EQ(t.endSheetSessionCall(nullptr, 0, 1), 0);
}

TEST_F(SheetSessions, TitlesAreCutToTheirTextsAndTheReadingOrderFollowsTheLanguage) {
  std::u16string longName(300, u'n');
  std::vector<BYTE> out(DevmodeSize(), kGuard);
  DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_IN_PROMPT | DM_OUT_BUFFER, &out, nullptr);
  header.pszPrinterName = longName.data();
  info_.lParamInit = reinterpret_cast<LPARAM>(&header);
  ASSERT_EQ(Document(PROPSHEETUI_REASON_INIT), 1);
  Open();
  const DriverCallbackTable& t = Table();
  // Of the 300 characters 259 are kept.
  EXPECT_EQ(std::u16string(t.getSheetDeviceName(creation.session)), longName.substr(0, 259));
  EXPECT_EQ(std::u16string(t.getSheetTitle(creation.session)), longName.substr(0, 259));
  std::u16string about = t.getSheetAboutTitle(creation.session);
  // The limit holds for prefix and name together: 17 characters of prefix leave room for 242 of
  // the name.
  EXPECT_EQ(about.size(), 259u);
  EXPECT_EQ(about.substr(0, 17), u"Informazioni su: ");
  EXPECT_EQ(Close(), 2);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);

  HMODULE hebrew = LoadLibraryW(u"C:\\WINDOWS\\system32\\RightToLeftLanguage.DLL");
  ASSERT_NE(hebrew, nullptr) << GetLastError();
  EXPECT_EQ(GetResourceCodePage(hebrew), 1255u);
  HMODULE language = instance_->languageModule;
  // The Hebrew module is in place only while INIT runs. The session keeps the module it found
  // then, as the checks after the swap back show.
  instance_->languageModule = hebrew;
  header.pszPrinterName = const_cast<LPWSTR>(kPrinter);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_INIT), 1);
  instance_->languageModule = language;
  Open();
  EXPECT_EQ(t.isSheetRightToLeft(creation.session), 1);
  EXPECT_EQ(t.getSheetResourceModule(creation.session), hebrew);
  EXPECT_EQ(Close(), 2);
  EXPECT_EQ(Document(PROPSHEETUI_REASON_DESTROY, 1), 1);
  // Freed only after the session that refers to it has ended.
  FreeLibrary(hebrew);
  EXPECT_EQ(GetResourceCodePage(nullptr), 0u);
}

}  // namespace
