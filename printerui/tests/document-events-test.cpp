// The document events of VelmarU on DCs of the installed driver set: the escape events it takes
// and those it passes by, the page mark the journal player sends, the DCs it follows and the
// module references it holds for them, and the print-time answers carried over a reset.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/document-events-private.h"
#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/testing/instance-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"
#include "shared/private-escapes.h"
#include "shared/watermark-records.h"

namespace {

// Sends document events and GDI calls to DCs of an installed model printer and reads the results
// back from the output records, the DC's job settings and the printed files. Escape events go
// straight to the exported DrvDocumentEvent, while creating, resetting and printing on a DC reach
// the driver through GDI. Job settings travel as byte vectors holding a whole DEVMODE with its
// private part and are edited in place through AsSettings. The print-to-file tests load scripted
// answers for the Save As dialog before they start a document.
constexpr char16_t kPrinter[] = u"Events Desk";

// Reads a text area that is declared as LONG. It stops at the first null or at the end of the
// area, so a completely filled area needs no terminator: 20 bytes give at most 10 characters.
std::u16string TextOf(const LONG* area, size_t bytes) {
  const auto* text = reinterpret_cast<const char16_t*>(area);
  size_t length = 0;
  while (length < bytes / 2 && text[length]) ++length;
  return std::u16string(text, length);
}
// Clears the whole area first, so that nothing of a longer earlier text remains. The text is not
// measured here and must fit: "mallory" takes 14 of the 20 bytes.
void SetText(LONG* area, size_t bytes, const std::u16string& text) {
  memset(area, 0, bytes);
  memcpy(area, text.data(), text.size() * 2);
}
constexpr size_t kUserIdBytes = 20;

bool SetDcSettings(HDC dc, std::vector<BYTE> settings) {
  // ExtEscape answers 0 for an escape that is not supported and a negative number for an error, so
  // only a positive result counts as stored.
  return ExtEscape(dc, ESC_SET_JOB_SETTINGS, int(settings.size()),
                   reinterpret_cast<LPCSTR>(settings.data()), 0, nullptr) > 0;
}
CompleteDevmode* AsSettings(std::vector<BYTE>& bytes) {
  // The bytes must cover a whole CompleteDevmode, which is why tests check a vector's size or that
  // it is not empty first. Resizing the vector ends the pointer's life.
  return reinterpret_cast<CompleteDevmode*>(bytes.data());
}

// A page-mark record of `mark` as the player builds it for a cell.
PageMarkRecord CellMark(WORD mark) {
  // Starts with all fields zero, including the answer, so an answer of 1 later can only come from
  // the handler.
  PageMarkRecord record{};
  record.cbSize = kPageMarkRecordSize;
  record.wKind = kPageMarkRecordKind;
  record.wMark = mark;
  record.wTurn180 = 180;
  record.wQuarterTurn = 90;
  record.wCellNumber = 2;
  record.sBodyPage = 5;
  record.wCellsPerSide = 4;
  record.wTileCount = 1;
  record.dwRotationExtent = 4800;
  return record;
}

class DocumentEvents : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    // Taken from the loaded module by its export name, so the tests enter the driver the way the
    // spooler's client side does.
    documentEvent_ = reinterpret_cast<PFN_DrvDocumentEvent>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "DrvDocumentEvent")));
    ASSERT_NE(documentEvent_, nullptr);
  }

 protected:
  HDC NewDc(const std::vector<BYTE>& devmode = {}) {
    // Without a DEVMODE the DC is created with null, which selects the printer's default settings.
    return CreateDCW(u"winspool", kPrinter, nullptr,
                     devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
  }
  int Escape(HDC dc, int escape, ULONG inSize, void* in, ULONG outSize, void* out) {
    // The escape's own input size and data travel inside the event. The event call itself gets the
    // size of this structure, while the output is passed outside it.
    DOCEVENT_ESCAPE event{escape, int(inSize), in};
    return documentEvent_(printer_, dc, DOCUMENTEVENT_ESCAPE, sizeof event, &event, outSize, out);
  }

  PFN_DrvDocumentEvent documentEvent_ = nullptr;
};

TEST_F(DocumentEvents, EscapeEventsThatVelmarUTakesAndThoseItPassesBy) {
  HDC dc = NewDc();
  ASSERT_NE(dc, nullptr) << GetLastError();
  struct Case {
    const char* name;
    int escape;
    ULONG inSize;
    ULONG outSize;
    WORD kind;
    int result;
    DWORD answer;  // at byte 8 of the output
  };
  // A result of 1 is success and 0 is unsupported. Numbers are judged without bit 15: EPSPRINTING
  // is 33, and 33 | 0x8000 is 32801. A page mark is taken only if both sizes are exactly 67 and
  // the kind is 21.
  const Case cases[] = {
      {"an application escape below 5000", 4000, 0, 0, 0, 1, 0},
      {"EPSPRINTING, forwarded as 32801", EPSPRINTING, 2, 0, 0, 1, 0},
      {"a masked number below 5000", 0x8000 | 4000, 0, 0, 0, 1, 0},
      {"the page mark", JFESC_PAGEMARK, 67, 67, 21, 1, 1},
      {"a page mark of another kind", JFESC_PAGEMARK, 67, 67, 20, 0, 0},
      {"a short page mark", JFESC_PAGEMARK, 66, 66, 21, 0, 0},
      {"a page mark with a longer output", JFESC_PAGEMARK, 67, 68, 21, 0, 0},
      {"a page mark without output", JFESC_PAGEMARK, 67, 0, 21, 0, 0},
      {"another private escape", 15999, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageMarkRecord record = CellMark(kPageMarkCellEnd);
    record.wKind = c.kind;
    // At 80 bytes the buffers are longer than the record, so the case that claims 68 output bytes
    // stays within them.
    BYTE in[80] = {}, out[80] = {};
    memcpy(in, &record, sizeof record);
    memcpy(out, &record, sizeof record);
    EXPECT_EQ(Escape(dc, c.escape, c.inSize, in, c.outSize, c.outSize ? out : nullptr), c.result);
    DWORD answer = 0;
    // The answer is copied out of a byte buffer, which need not be aligned for a DWORD. Calls that
    // are not taken must leave the 0 that was there.
    memcpy(&answer, out + 8, sizeof answer);
    EXPECT_EQ(answer, c.answer);
  }
  EXPECT_TRUE(DeleteDC(dc));
}

// The page mark against an instance whose watermark add-on counts its drawings.
struct DrawnCell {
  int calls = 0;
  WatermarkPageInfo page{};
};
// Global because the drawing service is a plain function pointer, with no argument through which a
// test could pass its own counter.
DrawnCell drawn;
LONG_PTR CountDrawing(DriverInstance*, HDC, CompleteDevmode* settings,
                      const WatermarkPageInfo* page) {
  ++drawn.calls;
  // Copied so that the values can be checked after the handler has returned.
  if (page) drawn.page = *page;
  return settings ? 1 : 0;
}
// The head must come first: add-on tables point at it, and the services are found behind it.
struct CountingServices {
  AddOnServiceTable head;
  DrawWatermarkPageImageService draw;
};
// The head carries the size of the whole structure, so the drawing service counts as part of the
// table.
const CountingServices kCountingServices = {{1, sizeof(CountingServices)}, CountDrawing};

TEST_F(DocumentEvents, EveryPageMarkIsAnsweredAndOnlyTheEndOfACellDraws) {
  // Changes a local copy, leaving the shared add-on table as it is. It is declared before the
  // fixture that refers to it and so outlives it.
  AddOnFuncTable watermark = *WatermarkLikeAddOn();
  watermark.pServices = &kCountingServices.head;
  InstanceFixture withWatermark({.addOns = {&watermark}});
  InstanceFixture without;
  HDC dc = NewDc();
  ASSERT_NE(dc, nullptr);
  // The same marks go to an instance without the add-on, which must still answer them even though
  // nothing can draw.
  for (DriverInstance* instance : {withWatermark.instance(), without.instance()}) {
    for (WORD mark : {kPageMarkSideStart, kPageMarkSideEnd, kPageMarkCellStartWithBorders,
                      kPageMarkCellStart, kPageMarkCellEndAfterReset, kPageMarkCellEnd}) {
      SCOPED_TRACE(std::to_string(mark) + (instance == without.instance() ? " without" : ""));
      // Reset for each mark, because the count checked below is that of a single call.
      drawn = {};
      PageMarkRecord record = CellMark(mark), out = record;
      EXPECT_EQ(HandlePageMarkEscape(instance, dc, JFESC_PAGEMARK, sizeof record, &record,
                                     sizeof out, &out),
                1);
      EXPECT_EQ(out.dwAnswer, 1u);
      // The mark for a cell end after a reset is answered like the others but must not draw.
      bool draws = mark == kPageMarkCellEnd && instance == withWatermark.instance();
      EXPECT_EQ(drawn.calls, draws ? 1 : 0);
    }
  }
  // The cell's values as the watermark gets them.
  drawn = {};
  PageMarkRecord record = CellMark(kPageMarkCellEnd), out = record;
  HandlePageMarkEscape(withWatermark.instance(), dc, JFESC_PAGEMARK, sizeof record, &record,
                       sizeof out, &out);
  EXPECT_EQ(drawn.page.dwValid, 1u);
  EXPECT_EQ(drawn.page.dwLandscape, 1u);  // 546 has bit 0x2
  // The watermark's names differ from the record's: wTurn180 arrives as sRotationA, wQuarterTurn
  // as sRotationB and dwRotationExtent as dwPageExtent. The record's values differ from one
  // another, so exchanged fields would show.
  EXPECT_EQ(drawn.page.sRotationA, 180);
  EXPECT_EQ(drawn.page.sRotationB, 90);
  EXPECT_EQ(drawn.page.sCellNumber, 2);
  EXPECT_EQ(drawn.page.sPageNumber, 5);
  EXPECT_EQ(drawn.page.sCellsPerSide, 4);
  EXPECT_EQ(drawn.page.sTileCount, 1);
  EXPECT_EQ(drawn.page.dwPageExtent, 4800u);
  // Only the watermark's own record is the watermark's document part.
  CompleteDevmode* settings = withWatermark.NewRecord();
  // The watermark is the only add-on here, so its record is the first one, and its part lies at
  // that record's offset from the start of the settings.
  EXPECT_EQ(GetWatermarkDocPart(withWatermark.instance(), settings),
            reinterpret_cast<BYTE*>(settings) +
                CoreModuleRecords(withWatermark.instance())[0].documentPartOffset);
  EXPECT_EQ(GetWatermarkDocPart(without.instance(), without.NewRecord()), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(DocumentEvents, TheEleventhDcIsFollowedWithoutAListEntryAndEveryReferenceIsReleased) {
  // The fixture's own reference aside, VelmarU goes once every DC is deleted.
  std::vector<HDC> dcs;
  // The limit is inclusive, which creates one DC more than the list has entries.
  for (int i = 0; i <= kDocumentDcListSize; ++i) {
    HDC dc = NewDc();
    ASSERT_NE(dc, nullptr) << i;
    dcs.push_back(dc);
  }
  // Events of every DC still reach the driver instance.
  PageMarkRecord record = CellMark(kPageMarkSideStart), out = record;
  // Uses the last DC, the one without an entry, to show that being unlisted does not stop its
  // events.
  EXPECT_EQ(Escape(dcs.back(), JFESC_PAGEMARK, sizeof record, &record, sizeof out, &out), 1);
  for (HDC dc : dcs) EXPECT_TRUE(DeleteDC(dc));
  DetachDriverInstanceCache();
  ASSERT_TRUE(FreeLibrary(module_));
  // Cleared because the reference has just been given back and must not be released a second time.
  module_ = nullptr;
  // GetModuleHandleW adds no reference of its own. Null means the count reached zero, so a DC that
  // had kept its reference would leave the module loaded and fail here.
  EXPECT_EQ(GetModuleHandleW(u"VelmarU.DLL"), nullptr);
}

TEST_F(DocumentEvents, AResetCarriesThePrintTimeAnswersOfTheSameDriverOnly) {
  std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
  ASSERT_GE(devmode.size(), sizeof(CompleteDevmode));
  struct Case {
    const char* name;
    LONG cancelJobNo;
    LONG macroMode;
    int extraBytes;  // the new DEVMODE's private part, beside the driver's
    bool carried;
  };
  // Carrying needs three things at once: iCancelJobNo set, a macro mode other than 2, and an equal
  // private size. Every row after the first breaks exactly one of them.
  const Case cases[] = {
      {"answers to keep", 1, 0, 0, true},
      {"answers not to keep", 0, 0, 0, false},
      {"the macro manager's download job", 1, 2, 0, false},
      {"a DEVMODE of another private size", 1, 0, -4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new DC for each row, so answers stored for one cannot reach the next.
    HDC dc = NewDc(devmode);
    ASSERT_NE(dc, nullptr);
    std::vector<BYTE> settings = driver_tests::DeviceJobSettings(dc);
    ASSERT_FALSE(settings.empty());
    AsSettings(settings)->iCancelJobNo = c.cancelJobNo;
    AsSettings(settings)->iCancelJob = 1;
    AsSettings(settings)->iMacroMode = c.macroMode;
    // The DC holds "alice" as the print-time answer while the DEVMODE given to the reset says
    // "mallory". The name found afterwards tells which of the two won.
    SetText(&AsSettings(settings)->UserID, kUserIdBytes, u"alice");
    ASSERT_TRUE(SetDcSettings(dc, settings));

    std::vector<BYTE> next = devmode;
    SetText(&AsSettings(next)->UserID, kUserIdBytes, u"mallory");
    // The macro mode is set in the new DEVMODE too, so it does not differ between the two sets of
    // settings.
    AsSettings(next)->iMacroMode = c.macroMode;
    next.resize(next.size() + c.extraBytes);
    // dmDriverExtra has to change with the buffer: with -4 both shrink by four bytes and the
    // DEVMODE still describes itself correctly. The pointer is fetched again after the resize.
    reinterpret_cast<DEVMODEW*>(next.data())->dmDriverExtra += c.extraBytes;
    // ResetDCW returns the same handle on success, so the later calls can go on using dc.
    ASSERT_EQ(ResetDCW(dc, reinterpret_cast<DEVMODEW*>(next.data())), dc);
    std::vector<BYTE> after = driver_tests::DeviceJobSettings(dc);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(TextOf(&AsSettings(after)->UserID, kUserIdBytes) == u"alice", c.carried);
    EXPECT_TRUE(DeleteDC(dc));
  }
}

TEST_F(DocumentEvents, TheCallingProgramIsStampedIntoTheJob) {
  HDC dc = NewDc();
  ASSERT_NE(dc, nullptr);
  std::vector<BYTE> settings = driver_tests::DeviceJobSettings(dc);
  ASSERT_FALSE(settings.empty());
  const RuntimeSettings* runtime = RuntimePartOf(instance_, AsSettings(settings));
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::u16string program(path, length);
  // Keeps what follows the last separator. If there is none, find_last_of returns npos, adding 1
  // wraps to 0, and the whole name is kept.
  program = program.substr(program.find_last_of(u"\\/:") + 1);
  // A longer program name is expected to be cut to 63 characters.
  EXPECT_EQ(std::u16string(runtime->szAppName), program.substr(0, 63));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(DocumentEvents, AReplayedJobGetsNoJobDialogs) {
  std::vector<BYTE> plain = driver_tests::PrinterDevmode(kPrinter);
  ASSERT_GE(plain.size(), sizeof(CompleteDevmode));
  std::vector<BYTE> replayed = plain;
  DEVMODEW& marked = AsSettings(replayed)->dm;
  // A replayed job is recognised by the field bits, the display flags and the display frequency
  // together. The nearly marked copy below differs only in its frequency of 60 and is still asked.
  marked.dmFields |= kReplayMarkerFields;
  marked.dmDisplayFlags = kReplayMarkerFlags;
  marked.dmDisplayFrequency = kReplayMarkerFrequency;
  std::vector<BYTE> nearlyMarked = replayed;
  AsSettings(nearlyMarked)->dm.dmDisplayFrequency = 60;
  // The copies are shallow and share whatever the fixture's instance points to. Only the switch
  // differs, and instance_ itself stays unchanged.
  DriverInstance asking = *instance_;
  asking.printTimeSwitch = 1;
  DriverInstance silent = *instance_;
  silent.printTimeSwitch = 0;
  struct Case {
    const char* name;
    const DriverInstance* instance;
    std::vector<BYTE>* settings;
    BOOL asks;
  };
  const Case cases[] = {
      {"a plain job of a model that asks", &asking, &plain, TRUE},
      {"a replayed job", &asking, &replayed, FALSE},
      {"a job whose display fields only look alike", &asking, &nearlyMarked, TRUE},
      {"a model that asks nothing at print time", &silent, &plain, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AsksPrintTimeJobDialogs(c.instance, AsSettings(*c.settings)), c.asks);
  }
}

// Print to file: the settings send the job to a file whose name the user is asked for.
class PrintToFile : public DocumentEvents {
 protected:
  HDC FileDc(const std::u16string& fileName) {
    std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
    EXPECT_GE(devmode.size(), sizeof(CompleteDevmode));
    AsSettings(devmode)->iOutputDestination = 1;
    // The field is cleared completely before the name is copied without its terminator, so the
    // name ends properly as long as it is shorter than the field.
    memset(AsSettings(devmode)->szFileName, 0, sizeof AsSettings(devmode)->szFileName);
    memcpy(AsSettings(devmode)->szFileName, fileName.data(), fileName.size() * 2);
    return NewDc(devmode);
  }
  void Script(const std::string& text) {
    std::string error;
    // A script that cannot be loaded is reported with the loader's own message, not as a later
    // dialog going wrong.
    ASSERT_TRUE(platform::user::LoadScript(text, &error)) << error;
  }
  // A document of one page; StartDocW's answer.
  int PrintOnePage(HDC dc, const char16_t* output = nullptr) {
    DOCINFOW document{sizeof(DOCINFOW), u"Filed", output, nullptr, 0};
    int job = StartDocW(dc, &document);
    // Returns before any further GDI call, so the last error the tests read is still the one
    // StartDocW left.
    if (job <= 0) return job;
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_TRUE(TextOutW(dc, 100, 100, u"Filed", 5));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    return job;
  }
  // What reached the printer's port, used to tell whether a job went there instead of to a file.
  std::string PortBytes() { return platform::testing::ReadHostFile(driver_tests::ModelPortFile()); }
};

TEST_F(PrintToFile, CancellingTheSaveAsDialogFailsTheStartOfTheDocument) {
  HDC dc = FileDc(u"");
  ASSERT_NE(dc, nullptr);
  Script("answer-cancel\n");
  EXPECT_EQ(PrintOnePage(dc), SP_ERROR);
  // SP_ERROR alone would also fit other failures; the last error shows that the user's cancelling
  // stopped the job.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintToFile, TheChosenFileIsKeptInTheSettingsAndGetsTheJob) {
  HDC dc = FileDc(u"");
  ASSERT_NE(dc, nullptr);
  Script("answer-file C:\\filed.prn\n");
  ASSERT_GT(PrintOnePage(dc), 0) << GetLastError();
  std::vector<BYTE> settings = driver_tests::DeviceJobSettings(dc);
  ASSERT_FALSE(settings.empty());
  // The chosen name has been written back into the DC's settings, which is what spares the second
  // document the question.
  EXPECT_EQ(std::u16string(AsSettings(settings)->szFileName), u"C:\\filed.prn");
  std::string filed =
      platform::testing::ReadHostFile(platform::testing::HostPathOf(u"C:\\filed.prn"));
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the PJL job header.
  EXPECT_EQ(filed.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_EQ(PortBytes(), "");
  // The next document goes to the same file without a question.
  Script("answer-cancel\n");
  // The loaded script would cancel any dialog, so a document that starts proves that none was
  // shown.
  EXPECT_GT(PrintOnePage(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintToFile, AnApplicationsOwnOutputFileIsNeverAskedAbout) {
  HDC dc = FileDc(u"");
  ASSERT_NE(dc, nullptr);
  Script("answer-cancel\n");
  // The file named in DOCINFOW takes the place of the dialog, and the cancelling script again
  // turns an unexpected question into a failure.
  ASSERT_GT(PrintOnePage(dc, u"C:\\own.prn"), 0) << GetLastError();
  std::string own = platform::testing::ReadHostFile(platform::testing::HostPathOf(u"C:\\own.prn"));
  EXPECT_EQ(own.rfind("\x1b%-12345X@PJL", 0), 0u);
  // Naming the printer's port is no file of the application's: the question is asked.
  std::u16string port = std::u16string(kPrinter) + u":";
  // The port name is the printer's name with a colon, "Events Desk:". The script loaded earlier
  // still answers with cancel, so the error shows that the dialog did appear this time.
  EXPECT_EQ(PrintOnePage(dc, port.c_str()), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
