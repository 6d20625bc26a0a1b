// The macro manager at the start of every document, through a real StartDocW: a capture the
// printer set up is offered to the job, which may take it, refuse it or cancel the job; a file
// already captured, or no capture, asks nothing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/document-events-private.h"
#include "printerui/macro-manager-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"
#include "settings/storage.h"
#include "shared/complete-devmode.h"
#include "shared/macro-descriptor.h"
#include "shared/private-escapes.h"

namespace {

constexpr char16_t kPrinter[] = u"Overlay Desk";
constexpr char16_t kCapture[] = u"C:\\Macro\\carta.prn";

struct Started {
  int started = 0;
  DWORD error = 0;
  std::vector<BYTE> settings;
  const CompleteDevmode* operator->() const {
    return reinterpret_cast<const CompleteDevmode*>(settings.data());
  }
};

class MacroJobs : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    platform::user::ClearScriptRecords();
    CreateDirectoryW(u"C:\\Macro", nullptr);
    DeleteFileW(kCapture);
  }
  void TearDown() override {
    platform::user::ClearScript();
    DriverInstances::TearDown();
  }

 protected:
  // Starts a document with the script answering; `finishing` makes it a job the recorder
  // journals (zoomed to 150%).
  Started Start(const std::string& script, LONG jobFinishType = 0, bool finishing = false) {
    Started result;
    std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
    if (finishing) {
      reinterpret_cast<CompleteDevmode*>(devmode.data())->fZoom = 1;
      reinterpret_cast<CompleteDevmode*>(devmode.data())->iScaleFactor = 150;
    }
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr,
                       reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr);
    if (!dc) return result;
    if (jobFinishType) {
      std::vector<BYTE> settings = driver_tests::DeviceJobSettings(dc);
      RuntimePartOf(instance_, reinterpret_cast<CompleteDevmode*>(settings.data()))
          ->iJobFinishType = jobFinishType;
      ExtEscape(dc, ESC_SET_JOB_SETTINGS, int(settings.size()),
                reinterpret_cast<LPCSTR>(settings.data()), 0, nullptr);
    }
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    DOCINFOW document{sizeof(DOCINFOW), u"Lettera", nullptr, nullptr, 0};
    SetLastError(0);
    result.started = StartDocW(dc, &document);
    result.error = GetLastError();
    result.settings = driver_tests::DeviceJobSettings(dc);
    if (result.started > 0) AbortDoc(dc);
    DeleteDC(dc);
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
    return result;
  }
  std::u16string MacroName(const Started& started) { return std::u16string(started->szMacro); }
};

TEST_F(MacroJobs, ThreeModelsCarryTheMacroDescriptor) {
  for (const ModelTableRow& row : kModelTable) {
    const MacroDescriptor* descriptor = MacroDescriptorOf(row.descriptor);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->options, kMacroCaptureOffersCancel);
    ASSERT_EQ(descriptor->storageCount, 2u);
    EXPECT_EQ(descriptor->storages[0].selected.offset,
              offsetof(RuntimeSettings, iMDeleteFromLocal));
    EXPECT_EQ(descriptor->storages[1].selected.offset,
              offsetof(RuntimeSettings, iMDeleteFromMemory));
    ASSERT_EQ(descriptor->itemCount, 1u);
    EXPECT_EQ(descriptor->items[0].fileName.offset, offsetof(CompleteDevmode, szMacro));
    // Every event id of the manager lies in its block, each once.
    std::vector<ULONG> ids = {descriptor->pageEvent,         descriptor->nameTextEvent,
                              descriptor->statusTextEvent,   descriptor->addEvent,
                              descriptor->createEvent,       descriptor->deleteEvent,
                              descriptor->downloadEvent,     descriptor->deleteStorageEvent,
                              descriptor->reservedEvents[0], descriptor->reservedEvents[1],
                              descriptor->items[0].eventId};
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_GE(ids[i], kMacroFirstEventId);
      EXPECT_LT(ids[i], kMacroFirstEventId + kMacroEventCount);
      for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
    // The texts are the language module's.
    WCHAR text[64] = {};
    EXPECT_GT(LoadStringW(instance_->languageModule, descriptor->captureCaption, text, 64), 0);
  }
}

TEST_F(MacroJobs, ACaptureSetUpIsOfferedAndYesMakesTheJobCaptureIt) {
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  Started yes = Start("answer Yes\n");
  EXPECT_GT(yes.started, 0);
  EXPECT_EQ(yes->iMacroMode, 1);
  EXPECT_EQ(MacroName(yes), kCapture);
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Creare la macro in questo file?");
  EXPECT_EQ(boxes[0].text, kCapture);
  EXPECT_EQ(boxes[0].style & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
  EXPECT_NE(boxes[0].style & MB_TASKMODAL, 0u);
}

TEST_F(MacroJobs, CancelAtTheCaptureQuestionFailsTheStartOfTheDocument) {
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  Started cancelled = Start("answer Cancel\n");
  EXPECT_LE(cancelled.started, 0);
  EXPECT_EQ(cancelled.error, DWORD(ERROR_PRINT_CANCELLED));
  // The capture stays set up for the next job.
  WCHAR path[kMaxMacroPathChars + 1];
  EXPECT_TRUE(ReadMacroCaptureName(printer_, path));
  // A finishing job's journal, made before the question, goes with its DC.
  Started finishing = Start("answer Cancel\n", 0, true);
  EXPECT_LE(finishing.started, 0);
  EXPECT_EQ(finishing.error, DWORD(ERROR_PRINT_CANCELLED));
  std::string temp =
      platform::testing::HostPathOf(u"C:\\Documents and Settings\\User\\Local Settings\\Temp");
  if (DIR* listing = opendir(temp.c_str())) {
    while (dirent* entry = readdir(listing))
      EXPECT_NE(std::string(entry->d_name).rfind("KRL", 0), 0u) << entry->d_name;
    closedir(listing);
  }
}

TEST_F(MacroJobs, NoRefusesTheCaptureForThisJob) {
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  Started no = Start("answer No\n");
  EXPECT_GT(no.started, 0);
  EXPECT_EQ(no->iMacroMode, 0);
  EXPECT_EQ(MacroName(no), u"");
  // A job that refuses captures is marked so.
  Started refused = Start("answer No\n", 1);
  EXPECT_GT(refused.started, 0);
  EXPECT_EQ(refused->iMacroMode, 255);
  // A job with no dialogs takes the capture unasked.
  size_t boxes = platform::user::RecordedMessageBoxes().size();
  Started unasked = Start("", 2);
  EXPECT_GT(unasked.started, 0);
  EXPECT_EQ(unasked->iMacroMode, 1);
  EXPECT_EQ(platform::user::RecordedMessageBoxes().size(), boxes);
}

TEST_F(MacroJobs, ACaptureDoneOrNoneAsksNothing) {
  Started none = Start("");
  EXPECT_GT(none.started, 0);
  EXPECT_EQ(none->iMacroMode, 0);
  HANDLE file = CreateFileW(kCapture, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  Started done = Start("");
  EXPECT_GT(done.started, 0);
  EXPECT_EQ(done->iMacroMode, 0);
  // A name that is no local path counts as no capture.
  ASSERT_TRUE(WriteMacroCreateName(printer_, u"\\\\server\\share\\x.prn"));
  Started remote = Start("");
  EXPECT_GT(remote.started, 0);
  EXPECT_EQ(remote->iMacroMode, 0);
  EXPECT_TRUE(platform::user::RecordedMessageBoxes().empty());
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
}

TEST_F(MacroJobs, ADownloadJobPassesTheDocumentEventsUntouched) {
  // The printer asks a sample job's details and has a capture set up, yet a download job asks
  // nothing: its settings are the macro instruction alone.
  std::vector<BYTE> buffer(instance_->completeSize);
  auto* stored = reinterpret_cast<CompleteDevmode*>(buffer.data());
  ASSERT_TRUE(ReadPrinterSettings(instance_, printer_, stored));
  PrinterPartOf(instance_, stored)->LockSample = 1;
  ASSERT_TRUE(WriteChunkedPrinterData(
      printer_, PrinterPartOf(instance_, stored),
      static_cast<DWORD>(instance_->runtimeOffset - instance_->devmodeSize)));
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
  auto* settings = reinterpret_cast<CompleteDevmode*>(devmode.data());
  settings->JobType = 1;
  settings->iMacroID = 7;
  settings->iMacroDest = 1;
  for (LONG mode : {2, 3, 4}) {
    SCOPED_TRACE(mode);
    settings->iMacroMode = mode;
    EXPECT_TRUE(RunMacroDownloadJob(nullptr, printer_, u"winspool", kPrinter, nullptr, settings));
  }
  EXPECT_TRUE(platform::user::RecordedMessageBoxes().empty());
  EXPECT_TRUE(platform::user::ShownModalWindows().empty());
  EXPECT_FALSE(
      RunMacroDownloadJob(nullptr, printer_, u"winspool", u"No Such Printer", nullptr, settings));
}

// The macro jobs' bytes at the port: a download sends the file between the macro's definition
// commands and makes it the overlay, a delete removes the macro, a delete of the storage ends it;
// a job that captures writes the macro file, which starts with the document's comment.
TEST_F(MacroJobs, TheMacroJobsReachThePortAsTheirCommands) {
  constexpr char16_t kMacroFile[] = u"C:\\Macro\\logo.prn";
  const std::string macro = "\x1b*p100x100Y\x1b*c300a20b0P";
  HANDLE file = CreateFileW(kMacroFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, macro.data(), DWORD(macro.size()), &written, nullptr);
  CloseHandle(file);
  // The spooler's side sends only a file of the printer's macro list.
  MacroList list;
  ASSERT_TRUE(AddMacroRecord(&list, kMacroFile, u"logo.prn", 7, 0));
  ASSERT_TRUE(WriteMacroList(printer_, &list));
  FreeMacroList(&list);
  std::vector<BYTE> devmode = driver_tests::PrinterDevmode(kPrinter);
  auto* settings = reinterpret_cast<CompleteDevmode*>(devmode.data());
  settings->iMacroID = 7;
  settings->iMacroDest = 1;
  memcpy(settings->szMacro, kMacroFile, sizeof kMacroFile);
  struct Case {
    LONG mode;
    std::string commands;
  };
  const Case cases[] = {
      {3, "\x1b&f7Y\x1b&f0X" + macro + "\x1b&f1X\x1b&f10X"},
      {2, "\x1b&f7Y\x1b&f8X"},
      {4, "\x1b&f6X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    settings->iMacroMode = c.mode;
    ASSERT_TRUE(RunMacroDownloadJob(nullptr, printer_, u"winspool", kPrinter, nullptr, settings));
    std::string port = platform::testing::ReadHostFile(driver_tests::ModelPortFile());
    EXPECT_NE(port.find(c.commands), std::string::npos) << port;
    // No page of the job's own is ejected: the job carries the macro instruction alone.
    EXPECT_EQ(port.find('\f'), std::string::npos);
  }
}

TEST_F(MacroJobs, AJobThatCapturesWritesTheMacroFile) {
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  ASSERT_TRUE(driver_tests::PrintOnePageAnsweredYes(
      kPrinter, driver_tests::PrinterDevmode(kPrinter), u"Carta intestata"));
  std::string captured = platform::testing::ReadHostFile(platform::testing::HostPathOf(kCapture));
  EXPECT_EQ(captured.rfind("\x1b%0BCOM\"Carta intestata", 0), 0u) << captured;
  // What the job drew went into the file, not to the printer.
  std::string port = platform::testing::ReadHostFile(driver_tests::ModelPortFile());
  EXPECT_EQ(port.find("COM\"Carta intestata"), std::string::npos);
}

}  // namespace
