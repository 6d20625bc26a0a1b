// GDI's printing half with the fixture graphics DLL and interface DLL: the order of the driver's
// functions and of the document events, the job's bytes at the port, aborts, escapes, device
// capabilities and the failures of creation and of a refused document.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/gdi.h>
#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/testing-fixture-events.h>
#include <platform/testing.h>

namespace {

// The tests install two printers on one shared file port, one with a full fixture driver and one
// with a minimal driver that lacks some functions. Each test drives them through the public GDI
// calls and then checks what was left behind: the fixtures' event list, the bytes at the port,
// return values and last errors. Events that begin with "event" come from the interface DLL and
// the rest from the driver, so the helpers below split one list into two views.
constexpr char16_t kPrinter[] = u"Office Printer";
constexpr char16_t kMinimalPrinter[] = u"Plain Printer";
constexpr char16_t kPort[] = u"TESTFILE:";

std::string PortFile() { return platform::RootDirectory() + "/port-output.prn"; }

// The driver goes in first because the printer record refers to it by name. The function returns
// void since the ASSERT macros it uses need that.
void InstallPrinter(const char16_t* printer, const char16_t* driver, const char16_t* driverFile) {
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(driver);
  info.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
  info.pDriverPath = const_cast<LPWSTR>(driverFile);
  info.pDataFile = const_cast<LPWSTR>(u"FIXTURE.DAT");
  info.pConfigFile = const_cast<LPWSTR>(u"GdiFixtureUI.DLL");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  PRINTER_INFO_2W printerInfo{};
  printerInfo.pPrinterName = const_cast<LPWSTR>(printer);
  printerInfo.pDriverName = const_cast<LPWSTR>(driver);
  printerInfo.pPortName = const_cast<LPWSTR>(kPort);
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printerInfo));
  ASSERT_NE(handle, nullptr) << GetLastError();
  // The handle only opens the new printer; closing it leaves the printer installed for the test.
  ClosePrinter(handle);
}

// A DEVMODE with a private part, as applications get it from a driver.
struct TestDevMode {
  // The buffer is the public structure plus 8 private bytes, and dmDriverExtra must state that
  // same 8. "private" is seven letters and a terminator, so it fills them exactly. The printer's
  // name takes 15 units with its terminator and fits the 32 of dmDeviceName.
  explicit TestDevMode(short quality = 300) : bytes(sizeof(DEVMODEW) + 8, 0) {
    DEVMODEW* devMode = get();
    memcpy(devMode->dmDeviceName, kPrinter, sizeof kPrinter);
    devMode->dmSize = sizeof(DEVMODEW);
    devMode->dmDriverExtra = 8;
    devMode->dmFields = DM_COPIES | DM_PRINTQUALITY;
    devMode->dmCopies = 3;
    devMode->dmPrintQuality = quality;
    memcpy(bytes.data() + sizeof(DEVMODEW), "private", 8);
  }
  // The pointer is worked out from the vector on each call, so it stays right for a copied
  // TestDevMode too.
  DEVMODEW* get() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  std::vector<BYTE> bytes;
};

// The fixtures' events, the driver's by function name and the interface DLL's whole.
std::vector<std::string> DriverCalls() {
  // Arguments are cut at the first space: "DrvEndDoc flags=0" becomes "DrvEndDoc". An event
  // without a space, such as "teardown", is kept whole, because substr with npos runs to the end.
  std::vector<std::string> calls;
  for (const std::string& event : FixtureEvents())
    if (event.rfind("event", 0) != 0) calls.push_back(event.substr(0, event.find(' ')));
  return calls;
}

std::vector<std::string> DocumentEvents() {
  std::vector<std::string> events;
  for (const std::string& event : FixtureEvents())
    if (event.rfind("event", 0) == 0) events.push_back(event);
  return events;
}

// The whole text must match, arguments included, so a wanted string has to spell out each of them.
bool HasEvent(const std::string& wanted) {
  for (const std::string& event : FixtureEvents())
    if (event == wanted) return true;
  return false;
}

// The structure holds the caller's pointers, not copies, so the strings must outlive it; the tests
// pass literals. A null output leaves the document to the printer's port.
DOCINFOW Document(const char16_t* name, const char16_t* output = nullptr) {
  return DOCINFOW{sizeof(DOCINFOW), name, output, nullptr, 0};
}

class Printing : public ::testing::Test {
 protected:
  // The port has to exist before the printers, which name it as theirs.
  void SetUp() override {
    ASSERT_EQ(platform::AddFilePort(kPort, PortFile()), DWORD(ERROR_SUCCESS));
    InstallPrinter(kPrinter, u"Fixture Model", u"EngineFixtureKX.DLL");
    InstallPrinter(kMinimalPrinter, u"Plain Model", u"EngineFixtureMinKX.DLL");
  }
};

TEST_F(Printing, TwoPagesWithAResetBetweenReachTheDriverInOrder) {
  TestDevMode devMode;
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, devMode.get());
  ASSERT_NE(dc, nullptr) << GetLastError();
  DOCINFOW document = Document(u"Report");
  int job = StartDocW(dc, &document);
  ASSERT_GT(job, 0);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  TestDevMode finer(600);
  // A reset is made between pages and gives back the same handle, while the device behind it is
  // replaced: the resolution read next is the new DEVMODE's 600.
  EXPECT_EQ(ResetDCW(dc, finer.get()), dc);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  // Both devices are alive when DrvResetPDEV runs, which is what lets state pass from the old to
  // the new. The document is then started a second time on the new device, but ended just once.
  EXPECT_EQ(DriverCalls(), (std::vector<std::string>{
                               "DrvEnableDriver", "DrvEnablePDEV", "DrvCompletePDEV",
                               "DrvEnableSurface", "DrvStartDoc", "DrvStartPage", "DrvSendPage",
                               // the reset: the new device takes over, then the old one goes
                               "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface",
                               "DrvResetPDEV", "DrvDisableSurface", "DrvDisablePDEV", "DrvStartDoc",
                               "DrvStartPage", "DrvSendPage", "DrvEndDoc", "DrvDisableSurface",
                               "DrvDisablePDEV", "teardown", "DrvDisableDriver"}));
  EXPECT_TRUE(HasEvent("DrvStartDoc name=Report job=" + std::to_string(job)));
  EXPECT_TRUE(HasEvent("DrvStartDoc name=(null) job=0"));  // the document goes on after a reset
  EXPECT_TRUE(HasEvent("DrvEndDoc flags=0"));
  EXPECT_TRUE(HasEvent("DrvDisableDriver after teardown"));
  // The page count moved to the new device with DrvResetPDEV.
  EXPECT_EQ(platform::testing::ReadPort(kPort), "<doc Report><page 1></page><page 2></page></doc>");

  // The first event has dc=0 because no DC exists yet. Events 5 and 13 enclose the start of the
  // document, and only the later one can give the job number. They come once although the driver
  // sees DrvStartDoc twice: a reset shows here as events 3 and 4 alone.
  EXPECT_EQ(DocumentEvents(),
            (std::vector<std::string>{
                "event 1 dc=0 device=Office Printer ic=0", "event 2 dc=1",
                "event 5 dc=1 name=Report", "event 13 dc=1 job=" + std::to_string(job),
                "event 6 dc=1", "event 7 dc=1", "event 3 dc=1", "event 4 dc=1", "event 6 dc=1",
                "event 7 dc=1", "event 8 dc=1", "event 12 dc=1", "event 10 dc=1"}));
  // Checked after DeleteDC, when the driver is unloaded: no pool block with the fixture's tag may
  // be left.
  EXPECT_EQ(platform::engine::LivePoolBlocks(platform::engine::PoolTag("Efix")), 0u);
}

TEST_F(Printing, ResetsAreRefusedInsideAPageAndNeedNoResetFunction) {
  HDC dc = CreateDCW(u"winspool", kMinimalPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW document = Document(u"Plain");
  ASSERT_GT(StartDocW(dc, &document), 0);
  ASSERT_GT(StartPage(dc), 0);
  TestDevMode finer(600);
  // A refused reset returns null but leaves the DC usable: the resolution is still 300 and the
  // page can be ended.
  EXPECT_EQ(ResetDCW(dc, finer.get()), nullptr);  // the open page stays on its device
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_EQ(ResetDCW(dc, nullptr), nullptr);
  // A driver without DrvResetPDEV still gets its new device; its state starts afresh.
  DHPDEV before = platform::gdi::DriverDeviceOf(dc);
  EXPECT_NE(before, nullptr);
  EXPECT_EQ(ResetDCW(dc, finer.get()), dc);
  EXPECT_NE(platform::gdi::DriverDeviceOf(dc), nullptr);
  // The old device is still alive while the new one is created, so the two cannot share a handle
  // value and the comparison is reliable.
  EXPECT_NE(platform::gdi::DriverDeviceOf(dc), before);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);  // the open page is sent first
  // Both pages are numbered 1 because the count belongs to the driver's device and nothing carried
  // it over; with DrvResetPDEV the second would be page 2.
  EXPECT_EQ(platform::testing::ReadPort(kPort), "<doc Plain><page 1></page><page 1></page></doc>");
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(platform::gdi::DriverDeviceOf(dc), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Printing, TheDriverGetsACopyOfTheApplicationsDevmode) {
  TestDevMode devMode;
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, devMode.get());
  ASSERT_NE(dc, nullptr);
  char own[64];
  // The trailing space ends the address, so a longer one that merely begins with the same digits
  // does not match.
  snprintf(own, sizeof own, "devmode=%p ", static_cast<void*>(devMode.get()));
  bool enabled = false;
  for (const std::string& event : FixtureEvents())
    if (event.rfind("DrvEnablePDEV", 0) == 0) {
      enabled = true;
      EXPECT_EQ(event.find(own), std::string::npos) << event;
      EXPECT_NE(event.find("copies=3 extra=private"), std::string::npos) << event;
    }
  // Without this flag the test would pass even if no DrvEnablePDEV event had been recorded and the
  // loop had checked nothing.
  EXPECT_TRUE(enabled);
  EXPECT_EQ(devMode.get()->dmCopies, 3);  // the driver's change stayed in its copy
  DeleteDC(dc);
}

TEST_F(Printing, OutputFileOfTheDocumentIsHonoured) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW toFile = Document(u"Saved", u"C:\\saved.prn");
  ASSERT_GT(StartDocW(dc, &toFile), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(platform::testing::ReadHostFile(platform::testing::HostPathOf(u"C:\\saved.prn")),
            "<doc Saved></doc>");
  // The port stays empty because the output file replaces it for this document only; the next one
  // on the same DC can go to the port again.
  EXPECT_EQ(platform::testing::ReadPort(kPort), "");
  // Naming the printer's own port is printing to the port.
  DOCINFOW toPort = Document(u"Ported", u"testfile:");
  // The name differs from kPort in case, so the port is recognised without regard to case.
  ASSERT_GT(StartDocW(dc, &toPort), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(platform::testing::ReadPort(kPort), "<doc Ported></doc>");
  DeleteDC(dc);
}

TEST_F(Printing, DeletingADcWithAnOpenDocumentAbortsItFirst) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW document = Document(u"Left open");
  ASSERT_GT(StartDocW(dc, &document), 0);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  std::vector<std::string> events = DocumentEvents();
  ASSERT_GE(events.size(), 2u);
  // The last two events show the order: the abort, event 9, comes before the deletion, event 10.
  // The size check above keeps end() - 2 inside the vector.
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"event 9 dc=1", "event 10 dc=1"}));
  EXPECT_TRUE(HasEvent("DrvEndDoc flags=1"));
}

TEST_F(Printing, AnAbortStopsTheJob) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW document = Document(u"Dropped");
  int job = StartDocW(dc, &document);
  ASSERT_GT(job, 0);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(HasEvent("DrvEndDoc flags=1"));
  EXPECT_TRUE(HasEvent("event 9 dc=1"));
  // Nothing of the document goes on: the job is deleted, and what reached the port while it
  // spooled is all there is of it.
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  DWORD needed = 0;
  // This first call has no buffer and is expected to fail; it only fills in the size for the
  // second. The record can still be read after the abort, marked as deleted.
  GetJobW(printer, static_cast<DWORD>(job), 1, nullptr, 0, &needed);
  std::vector<BYTE> record(needed);
  ASSERT_TRUE(GetJobW(printer, static_cast<DWORD>(job), 1, record.data(), needed, &needed));
  EXPECT_EQ(reinterpret_cast<JOB_INFO_1W*>(record.data())->Status, DWORD(JOB_STATUS_DELETED));
  ClosePrinter(printer);
  std::string written = "<doc Dropped><page 1><aborted>";
  std::string delivered = platform::testing::ReadPort(kPort);
  // This is a prefix test, since how much reached the port depends on timing. An empty string or
  // "<doc Dropped>" passes, while anything beyond the full text, or different from it, fails.
  EXPECT_EQ(written.compare(0, delivered.size(), delivered), 0) << delivered;
  DeleteDC(dc);
}

// FALSE asks GDI to cancel the job, which EndPage reports below as SP_APPABORT.
BOOL CALLBACK StopPrinting(HDC, int) { return FALSE; }

TEST_F(Printing, AnAbortProcedureAndADeletedDcStopTheJob) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_GT(SetAbortProc(dc, StopPrinting), 0);
  DOCINFOW document = Document(u"Stopped");
  ASSERT_GT(StartDocW(dc, &document), 0);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_EQ(EndPage(dc), SP_APPABORT);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  // The procedure is removed so that the second document is aborted by DeleteDC and not by it.
  EXPECT_GT(SetAbortProc(dc, nullptr), 0);

  ASSERT_GT(StartDocW(dc, &document), 0);
  EXPECT_TRUE(DeleteDC(dc));  // with the document open: aborted, not printed in part
  int aborts = 0;
  for (const std::string& event : FixtureEvents()) aborts += event == "DrvEndDoc flags=1";
  // One abort comes from the procedure and one from deleting the DC.
  EXPECT_EQ(aborts, 2);
  EXPECT_FALSE(HasEvent("DrvEndDoc flags=0"));
}

TEST_F(Printing, ARefusedStartOfDocumentStartsNoJob) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW document = Document(u"Refused");
  EXPECT_EQ(StartDocW(dc, &document), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
  EXPECT_FALSE(HasEvent("DrvStartDoc name=Refused job=1"));
  // No document is open after the refusal, so a page cannot start.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  // A size of 4 is less than the structure needs, so the call fails before the name matters.
  DOCINFOW tooSmall{4, u"Small", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &tooSmall), SP_ERROR);
  EXPECT_EQ(StartDocW(dc, nullptr), SP_ERROR);
  DeleteDC(dc);
}

TEST_F(Printing, EscapesReachTheDriverAndAnUnansweredOneGivesZero) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // QUERYESCSUPPORT takes the number of the escape in question as its input data, hence the
  // address of the parameter.
  auto supports = [&](HDC target, DWORD escape) {
    return ExtEscape(target, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                     nullptr);
  };
  EXPECT_EQ(supports(dc, PASSTHROUGH), 1);
  EXPECT_EQ(supports(dc, 15000), 1);
  EXPECT_EQ(supports(dc, 15226), 0);
  size_t asked = DriverCalls().size();
  EXPECT_EQ(supports(dc, ABORTDOC), 1);  // GDI's own escape: the driver is not asked
  EXPECT_EQ(DriverCalls().size(), asked);

  char out[4] = {};
  // The fixture driver answers with the input reversed and returns its length.
  EXPECT_EQ(ExtEscape(dc, 15000, 3, "abc", sizeof out, out), 3);
  EXPECT_EQ(std::string(out, 3), "cba");
  EXPECT_TRUE(HasEvent("event 11 dc=1 escape=15000"));
  EXPECT_EQ(ExtEscape(dc, 12345, 0, nullptr, 0, nullptr), 0);
  // EPSPRINTING is the interface DLL's alone, which answers it; the driver never sees it.
  size_t calls = DriverCalls().size();
  WORD eps = 1;
  EXPECT_EQ(ExtEscape(dc, EPSPRINTING, sizeof eps, reinterpret_cast<LPCSTR>(&eps), 0, nullptr), 1);
  EXPECT_TRUE(HasEvent("event 11 dc=1 escape=33"));
  EXPECT_EQ(DriverCalls().size(), calls);

  // Raw printer data inside a document goes to the job.
  DOCINFOW document = Document(u"Raw");
  ASSERT_GT(StartDocW(dc, &document), 0);
  // The data starts with its length as a little-endian word: 05 00 is five bytes, escape, E and
  // three @. The call passes 2 + 5 = 7 bytes and gets 5 back. The literal is split after \x1b
  // because E is a hex digit and would otherwise join the escape sequence.
  char raw[] =
      "\x05\x00"
      "\x1b"
      "E@@@";
  EXPECT_EQ(Escape(dc, PASSTHROUGH, 7, raw, nullptr), 5);
  EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);  // the old form of EndDoc
  EXPECT_EQ(platform::testing::ReadPort(kPort),
            "<doc Raw>\x1b"
            "E@@@</doc>");
  DeleteDC(dc);

  HDC plain = CreateDCW(u"winspool", kMinimalPrinter, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(supports(plain, PASSTHROUGH), 0);
  EXPECT_EQ(ExtEscape(plain, 15000, 3, "abc", sizeof out, out), 0);
  DeleteDC(plain);
  // A deleted DC gives SP_ERROR, unlike the 0 of a living one whose driver does not answer.
  EXPECT_EQ(ExtEscape(plain, 15000, 3, "abc", sizeof out, out), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Printing, GdiAnswersThePhysicalPageAndThePrintingOffset) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  size_t asked = DriverCalls().size();
  for (DWORD escape : {DWORD{GETPHYSPAGESIZE}, DWORD{GETPRINTINGOFFSET}})
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                        nullptr),
              1);
  POINT size{}, offset{};
  EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
  EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
  EXPECT_EQ(size.x, GetDeviceCaps(dc, PHYSICALWIDTH));
  EXPECT_EQ(size.y, GetDeviceCaps(dc, PHYSICALHEIGHT));
  EXPECT_EQ(offset.x, GetDeviceCaps(dc, PHYSICALOFFSETX));
  EXPECT_EQ(offset.y, GetDeviceCaps(dc, PHYSICALOFFSETY));
  EXPECT_GT(size.x, 0);
  EXPECT_GT(offset.y, 0);
  POINT again{};
  EXPECT_EQ(
      ExtEscape(dc, GETPHYSPAGESIZE, 0, nullptr, sizeof again, reinterpret_cast<LPSTR>(&again)), 1);
  EXPECT_EQ(again.x, size.x);
  EXPECT_EQ(DriverCalls().size(), asked);  // the driver is not asked
  // No buffer, or one too small for a POINT.
  EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, nullptr), SP_ERROR);
  // Four bytes hold only half of a POINT.
  EXPECT_EQ(ExtEscape(dc, GETPRINTINGOFFSET, 0, nullptr, 4, reinterpret_cast<LPSTR>(&again)),
            SP_ERROR);
  DeleteDC(dc);

  // A memory DC has no physical page.
  HDC memory = CreateCompatibleDC(nullptr);
  // The escape is merely unsupported here, so the answer is 0 and not SP_ERROR.
  EXPECT_EQ(Escape(memory, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
  DWORD escape = GETPHYSPAGESIZE;
  EXPECT_EQ(ExtEscape(memory, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0,
                      nullptr),
            0);
  DeleteDC(memory);
}

TEST_F(Printing, DeviceCapabilitiesComeFromTheDriversGdiInfo) {
  HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
  HDC ic = CreateICW(u"winspool", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(ic, nullptr);
  // The values agree with each other: 2400 dots at 300 per inch are 8 inches, or 203 mm, and 3150
  // are 10.5 inches, or 267 mm. ASPECTXY is the diagonal of 300 by 300, about 424. The left offset
  // of 75 is half of 2550 - 2400.
  struct Case {
    int index;
    int value;
  } cases[] = {
      {DRIVERVERSION, 0x500}, {TECHNOLOGY, DT_RASPRINTER},
      {HORZSIZE, 203},        {VERTSIZE, 267},
      {HORZRES, 2400},        {VERTRES, 3150},
      {BITSPIXEL, 1},         {PLANES, 1},
      {NUMCOLORS, 2},         {NUMFONTS, 3},
      {TEXTCAPS, TC_RA_ABLE}, {ASPECTX, 300},
      {ASPECTXY, 424},        {LOGPIXELSX, 300},
      {LOGPIXELSY, 300},      {PHYSICALWIDTH, 2550},
      {PHYSICALHEIGHT, 3300}, {PHYSICALOFFSETX, 75},
      {PHYSICALOFFSETY, 100}, {SIZEPALETTE, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(GetDeviceCaps(dc, test.index), test.value) << test.index;
    EXPECT_EQ(GetDeviceCaps(ic, test.index), test.value) << test.index;
  }
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), DWORD(OBJ_DC));
  // An information context has no surface and prints nothing.
  int surfaces = 0;
  for (const std::string& call : DriverCalls()) surfaces += call == "DrvEnableSurface";
  // Two contexts were created but only the DC enabled a surface.
  EXPECT_EQ(surfaces, 1);
  DOCINFOW document = Document(u"Nothing");
  EXPECT_EQ(StartDocW(ic, &document), SP_ERROR);
  EXPECT_TRUE(HasEvent("event 1 dc=0 device=Office Printer ic=1"));
  DeleteDC(ic);
  DeleteDC(dc);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

TEST_F(Printing, CreationFailsCleanly) {
  EXPECT_EQ(CreateDCW(u"winspool", u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDCW(u"winspool", nullptr, nullptr, nullptr), nullptr);
  TestDevMode broken;
  broken.get()->dmSize = 10;
  EXPECT_EQ(CreateDCW(u"winspool", kPrinter, nullptr, broken.get()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // A driver that refuses the engine: the creation's end is still told, without a DC.
  ASSERT_TRUE(platform::SetRootSettingNumber("EngineVersion", 0x1FFFF));
  EXPECT_EQ(CreateDCW(u"winspool", kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(HasEvent("DrvEnableDriver version=1ffff zeroed=1"));
  EXPECT_EQ(DocumentEvents().back(), "event 2 dc=0");
  // The failed creation must also unload the driver's DLL, so no module of that name remains.
  EXPECT_EQ(GetModuleHandleW(u"EngineFixtureKX.DLL"), nullptr);
}

}  // namespace
