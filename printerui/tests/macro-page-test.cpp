// The macro manager's page on a test page of real list boxes, texts and buttons (no model page
// carries the manager's event ids): its events come through the instance's item-event service as
// the UI core sends them, its file dialogs and questions are answered by script, and the
// printer's "MacroData" and "MacroCreateName" are checked after each command; the download and
// delete jobs reach the port; a read-only sheet writes nothing and keeps its commands disabled.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/macro-manager-private.h"
#include "printerui/printerui-private.h"
#include "printerui/sheet-session-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/instance.h"
#include "settings/macro-list.h"
#include "settings/model/model-data.h"
#include "settings/storage.h"
#include "shared/macro-descriptor.h"
#include "shared/ui-func-table.h"
#include "shared/ui-page.h"

namespace {

constexpr char16_t kPrinter[] = u"Overlay Desk";
constexpr char16_t kLogo[] = u"C:\\Macro\\logo.prn";
constexpr char16_t kPlain[] = u"C:\\Macro\\plain.prn";
constexpr char16_t kCapture[] = u"C:\\Macro\\nuova.prn";

// The event ids of the three models' macro descriptor.
constexpr ULONG kPage = kMacroFirstEventId;
constexpr ULONG kNameText = kMacroFirstEventId + 1;
constexpr ULONG kStatusText = kMacroFirstEventId + 2;
constexpr ULONG kAdd = kMacroFirstEventId + 3;
constexpr ULONG kCreate = kMacroFirstEventId + 4;
constexpr ULONG kDelete = kMacroFirstEventId + 5;
constexpr ULONG kDownload = kMacroFirstEventId + 6;
constexpr ULONG kDeleteStorage = kMacroFirstEventId + 7;
constexpr ULONG kList = kMacroFirstEventId + 10;

// The page's controls as the UI core's slot 11 gives them: {event id, window}.
struct ControlPair {
  LONG_PTR eventId;
  HWND window;
};
std::vector<ControlPair> pageControls;
SheetSession* hostContext = nullptr;

LONG_PTR TestPageControls(HWND, void* controls) {
  if (controls) memcpy(controls, pageControls.data(), pageControls.size() * sizeof(ControlPair));
  return static_cast<LONG_PTR>(pageControls.size());
}
SheetSession* TestHostContext(HWND) { return hostContext; }

void WriteHostFile(LPCWSTR path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

bool Exists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

struct Record {
  DWORD id, storage;
  std::u16string path, title;
  bool operator==(const Record& other) const {
    return id == other.id && storage == other.storage && path == other.path && title == other.title;
  }
};
void PrintTo(const Record& record, std::ostream* out) {
  *out << "{" << record.id << ", " << record.storage << ", "
       << platform::testing::Narrow(record.path) << ", " << platform::testing::Narrow(record.title)
       << "}";
}

class MacroPage : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    platform::user::ClearScriptRecords();
    CreateDirectoryW(u"C:\\Macro", nullptr);
    WriteHostFile(kLogo, "\x1b%0BCOM\"Carta intestata\"\x1b&f1X");
    WriteHostFile(kPlain, "\x1b*c300a20b0P");
    DeleteFileW(kCapture);
    // The working settings of a sheet: the whole record, named after the printer.
    const auto* defaults = reinterpret_cast<const BYTE*>(instance_->defaultSettings);
    devmode_.assign(defaults, defaults + instance_->completeSize);
    memset(settings()->dm.dmDeviceName, 0, sizeof settings()->dm.dmDeviceName);
    memcpy(settings()->dm.dmDeviceName, kPrinter, sizeof kPrinter);
    table_ = *instance_->uiFuncTable;
    table_.getPageControls = TestPageControls;
    table_.getHostContext = TestHostContext;
    realTable_ = instance_->uiFuncTable;
    instance_->uiFuncTable = &table_;
    hostContext = nullptr;
    MakePage();
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    instance_->uiFuncTable = realTable_;
    platform::user::ClearScript();
    pageControls.clear();
    DriverInstances::TearDown();
  }

 protected:
  void MakePage() {
    page_ = CreateWindowExW(0, u"Static", u"Macro", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(page_, nullptr);
    auto child = [&](LPCWSTR className, DWORD style, ULONG eventId, int y) {
      HWND window =
          CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 10, y, 300, 20, page_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(eventId)), nullptr, nullptr);
      pageControls.push_back({static_cast<LONG_PTR>(eventId), window});
      return window;
    };
    list_ = child(u"ListBox", LBS_NOTIFY | LBS_USETABSTOPS, kList, 10);
    nameText_ = child(u"Static", 0, kNameText, 40);
    statusText_ = child(u"Static", 0, kStatusText, 70);
    for (ULONG id : {kAdd, kCreate, kDelete, kDownload})
      buttons_.push_back(child(u"Button", BS_PUSHBUTTON, id, 100 + int(id - kAdd) * 30));
  }
  CompleteDevmode* settings() { return reinterpret_cast<CompleteDevmode*>(devmode_.data()); }
  RuntimeSettings* runtime() { return RuntimePartOf(instance_, settings()); }

  // An event of the page as the UI core sends it; the handler's result.
  LONG_PTR Send(ULONG eventId, HWND window, LONG_PTR code, LONG_PTR value = 0,
                const std::string& script = "") {
    if (!script.empty()) {
      std::string error;
      EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
    }
    UIHostEvent event{};
    event.eventId = static_cast<LONG_PTR>(eventId);
    event.window = window;
    event.code = code;
    event.value = value;
    event.workingValues = settings();
    LONG_PTR taken = DispatchItemEvent(0, &event, instance_, settings());
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
    result_ = event.result;
    return taken;
  }
  void Select(LONG line) {
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    Send(kList, list_, UIEV_CHANGED, LBN_SELCHANGE);
  }

  std::vector<Record> StoredList() {
    std::vector<Record> records;
    MacroList list;
    if (!ReadMacroList(printer_, &list)) return records;
    MacroListForEach(
        &list,
        [](MacroList*, const MacroListEntry& entry, void* user) {
          static_cast<std::vector<Record>*>(user)->push_back(
              {entry.header.id, entry.header.storage, entry.path, entry.title});
          return 1;
        },
        &records);
    FreeMacroList(&list);
    return records;
  }
  std::u16string CaptureName() {
    WCHAR path[kMaxMacroPathChars + 1];
    return ReadMacroCaptureName(printer_, path) ? std::u16string(path) : u"";
  }
  std::u16string Text(HWND window) {
    WCHAR text[600] = {};
    GetWindowTextW(window, text, 600);
    return text;
  }
  std::u16string Line(LONG line) {
    WCHAR text[600] = {};
    SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
    return text;
  }
  std::string PortBytes() { return platform::testing::ReadHostFile(driver_tests::ModelPortFile()); }

  std::vector<BYTE> devmode_;
  UIFuncTable table_{};
  UIFuncTable* realTable_ = nullptr;
  HWND page_ = nullptr, list_ = nullptr, nameText_ = nullptr, statusText_ = nullptr;
  std::vector<HWND> buttons_;
  LONG_PTR result_ = 0;
};

TEST_F(MacroPage, AddSelectCreateDeleteDownloadAndDeleteTheStorage) {
  // Init and the first fill: the "none" line alone, no capture set up.
  ASSERT_EQ(Send(kPage, page_, UIEV_INIT), 1);
  EXPECT_EQ(Send(kList, list_, UIEV_QUERYFILL), 1);
  EXPECT_EQ(result_, 1);
  Send(kList, list_, UIEV_FILL);
  EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(Line(0), u"(nessuna)");
  EXPECT_EQ(Text(statusText_), u"Nessuna macro da creare.");
  EXPECT_TRUE(StoredList().empty());

  // Add twice: each file listed under its title (the signature's, else the file's name), the
  // second under the next free id; the same file added again keeps one record.
  Send(kList, list_, UIEV_CHANGED, LBN_SETFOCUS);
  Send(kAdd, buttons_[0], UIEV_CHANGED, 0, "answer-file \"C:\\\\Macro\\\\logo.prn\"\n");
  Send(kAdd, buttons_[0], UIEV_CHANGED, 0, "answer-file \"C:\\\\Macro\\\\plain.prn\"\n");
  Send(kAdd, buttons_[0], UIEV_CHANGED, 0, "answer-file \"C:\\\\Macro\\\\plain.prn\"\n");
  EXPECT_EQ(StoredList(),
            (std::vector<Record>{{1, 0, kLogo, u"Carta intestata"}, {2, 0, kPlain, u"plain.prn"}}));
  ASSERT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Line(1), u"logo\tC:\\Macro\\logo.prn");
  EXPECT_EQ(Line(2), u"plain\tC:\\Macro\\plain.prn");
  EXPECT_EQ(runtime()->iMNumOfOverlays, 2);
  EXPECT_EQ(std::u16string(settings()->szMacro), kPlain);
  EXPECT_EQ(settings()->iMacroID, 2);
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 2);

  // Selecting a line takes its macro; a macro not on the printer is asked about before a job.
  Select(1);
  EXPECT_EQ(std::u16string(settings()->szMacro), kLogo);
  EXPECT_EQ(settings()->iMacroID, 1);
  EXPECT_EQ(runtime()->fEnableMacroQuery, 1);
  EXPECT_EQ(Text(nameText_), u"Carta intestata");
  Select(0);
  EXPECT_EQ(std::u16string(settings()->szMacro), u"");
  EXPECT_EQ(runtime()->fEnableMacroQuery, 0);

  // Create: the capture file is pending until the page is applied or left.
  Send(kCreate, buttons_[1], UIEV_CHANGED, 0, "answer-file \"C:\\\\Macro\\\\nuova.prn\"\n");
  EXPECT_EQ(settings()->iMacroMode, 1);
  EXPECT_EQ(Text(statusText_), u"Macro da creare con la prossima stampa:\r\nC:\\Macro\\nuova.prn");
  EXPECT_EQ(CaptureName(), u"");
  Send(kCreate, buttons_[1], UIEV_APPLY);
  EXPECT_EQ(CaptureName(), kCapture);

  // Delete, answered No: the record goes, the file stays; Yes would delete the file too.
  Select(2);
  Send(kDelete, buttons_[2], UIEV_CHANGED, 0, "answer No\n");
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, u"Eliminare la macro da File locali?");
  EXPECT_EQ(boxes.back().text, kPlain);
  EXPECT_EQ(boxes.back().style & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
  EXPECT_EQ(StoredList(), (std::vector<Record>{{1, 0, kLogo, u"Carta intestata"}}));
  EXPECT_TRUE(Exists(kPlain));
  EXPECT_EQ(runtime()->iMNumOfOverlays, 1);
  Send(kAdd, buttons_[0], UIEV_CHANGED, 0, "answer-file \"C:\\\\Macro\\\\plain.prn\"\n");
  Select(2);
  Send(kDelete, buttons_[2], UIEV_CHANGED, 0, "answer Yes\n");
  EXPECT_EQ(StoredList().size(), 1u);
  EXPECT_FALSE(Exists(kPlain));

  // Download, the dialog closed with OK after it chose id 7 and the printer's memory: the macro
  // is sent and kept there under its new id.
  Select(1);
  settings()->iMacroID = 7;
  settings()->iMacroDest = 1;
  Send(kDownload, page_, UIEV_DESTROY, IDOK, "answer Yes\n");
  EXPECT_EQ(StoredList(), (std::vector<Record>{{7, 1, kLogo, u"Carta intestata"}}));
  EXPECT_NE(PortBytes().find("\x1b&f7Y\x1b&f0X\x1b%0BCOM\"Carta intestata\"\x1b&f1X\x1b&f1X"
                             "\x1b&f10X"),
            std::string::npos)
      << PortBytes();
  EXPECT_EQ(settings()->iMacroMode, 1);  // back to the pending capture
  EXPECT_EQ(runtime()->fEnableMacroQuery, 0);

  // Deleting a downloaded macro deletes it on the printer and keeps the record.
  Send(kDelete, buttons_[2], UIEV_CHANGED, 0, "answer Yes\n");
  EXPECT_EQ(platform::user::RecordedMessageBoxes().back().caption,
            u"Eliminare la macro da Memoria della stampante?");
  EXPECT_NE(PortBytes().find("\x1b&f7Y\x1b&f8X"), std::string::npos) << PortBytes();
  EXPECT_EQ(StoredList(), (std::vector<Record>{{7, 0, kLogo, u"Carta intestata"}}));

  // Delete-storage of the local files removes their records and files.
  runtime()->iMDeleteFromLocal = 1;
  Send(kDeleteStorage, page_, UIEV_DESTROY, IDOK);
  EXPECT_TRUE(StoredList().empty());
  EXPECT_FALSE(Exists(kLogo));
  EXPECT_EQ(runtime()->iMNumOfOverlays, 0);
  EXPECT_EQ(SendMessageW(list_, LB_GETCOUNT, 0, 0), 1);

  // Leaving the page keeps the capture that has not happened yet.
  Send(kPage, page_, UIEV_DESTROY);
  EXPECT_EQ(CaptureName(), kCapture);
  EXPECT_EQ(GetMacroState(page_), nullptr);
  EXPECT_TRUE(platform::user::UnscriptedAnswers().empty());
}

TEST_F(MacroPage, DeletingTheMemoryStorageSendsItsJobAndMarksItsMacrosNotDownloaded) {
  MacroList list;
  ASSERT_TRUE(AddMacroRecord(&list, kLogo, u"Carta intestata", 4, 1));
  ASSERT_TRUE(AddMacroRecord(&list, kPlain, u"plain.prn", 5, 0));
  ASSERT_TRUE(WriteMacroList(printer_, &list));
  FreeMacroList(&list);
  ASSERT_EQ(Send(kPage, page_, UIEV_INIT), 1);
  Send(kList, list_, UIEV_FILL);
  runtime()->iMDeleteFromMemory = 1;
  Send(kDeleteStorage, page_, UIEV_DESTROY, IDOK);
  EXPECT_EQ(StoredList(),
            (std::vector<Record>{{4, 0, kLogo, u"Carta intestata"}, {5, 0, kPlain, u"plain.prn"}}));
  EXPECT_NE(PortBytes().find("\x1b&f6X"), std::string::npos) << PortBytes();
  EXPECT_TRUE(Exists(kLogo));
  // A dialog closed with Cancel does nothing.
  runtime()->iMDeleteFromLocal = 1;
  Send(kDeleteStorage, page_, UIEV_DESTROY, IDCANCEL);
  EXPECT_EQ(StoredList().size(), 2u);
  Send(kPage, page_, UIEV_DESTROY);
}

TEST_F(MacroPage, ACaptureDoneSinceIsListedUnderItsTitleAtTheNextInit) {
  ASSERT_TRUE(WriteMacroCreateName(printer_, kCapture));
  ASSERT_EQ(Send(kPage, page_, UIEV_INIT), 1);
  EXPECT_EQ(settings()->iMacroMode, 1);
  Send(kList, list_, UIEV_FILL);
  EXPECT_EQ(Text(statusText_), u"Macro da creare con la prossima stampa:\r\nC:\\Macro\\nuova.prn");
  Send(kPage, page_, UIEV_DESTROY);
  EXPECT_EQ(CaptureName(), kCapture);

  // A job answers the capture question Yes and writes the macro file.
  ASSERT_TRUE(driver_tests::PrintOnePageAnsweredYes(kPrinter, devmode_, u"Modulo"));
  std::string captured = platform::testing::ReadHostFile(platform::testing::HostPathOf(kCapture));
  EXPECT_EQ(captured.rfind("\x1b%0BCOM\"Modulo", 0), 0u) << captured;

  // The next page lists it under the title its file carries, and the capture is over.
  settings()->iMacroMode = 0;
  ASSERT_EQ(Send(kPage, page_, UIEV_INIT), 1);
  std::vector<Record> records = StoredList();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].path, kCapture);
  EXPECT_EQ(records[0].title.rfind(u"Modulo", 0), 0u);
  EXPECT_EQ(records[0].id, 1u);
  EXPECT_EQ(CaptureName(), u"");
  EXPECT_EQ(settings()->iMacroMode, 0);
  Send(kList, list_, UIEV_FILL);
  EXPECT_EQ(Text(statusText_), u"Nessuna macro da creare.");
  Send(kPage, page_, UIEV_DESTROY);
}

TEST_F(MacroPage, AReadOnlySheetWritesNothingAndKeepsItsCommandsDisabled) {
  MacroList list;
  ASSERT_TRUE(AddMacroRecord(&list, kLogo, u"Carta intestata", 1, 0));
  ASSERT_TRUE(WriteMacroList(printer_, &list));
  FreeMacroList(&list);
  SheetSession session{};
  lstrcpyW(session.printerNameCopy, kPrinter);
  session.noPermission = 1;
  hostContext = &session;
  ASSERT_EQ(Send(kPage, page_, UIEV_INIT), 1);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    EXPECT_EQ(Send(kAdd + ULONG(i), buttons_[i], UIEV_INIT), 1);
    EXPECT_FALSE(IsWindowEnabled(buttons_[i]));
  }
  Send(kList, list_, UIEV_FILL);
  Select(1);
  Send(kAdd, buttons_[0], UIEV_CHANGED);
  Send(kDelete, buttons_[2], UIEV_CHANGED);
  Send(kCreate, buttons_[1], UIEV_CHANGED, 0, "answer-file \"C:\\\\Macro\\\\nuova.prn\"\n");
  Send(kCreate, buttons_[1], UIEV_APPLY);
  runtime()->iMDeleteFromLocal = 1;
  Send(kDeleteStorage, page_, UIEV_DESTROY, IDOK);
  Send(kPage, page_, UIEV_DESTROY);
  EXPECT_EQ(StoredList(), (std::vector<Record>{{1, 0, kLogo, u"Carta intestata"}}));
  EXPECT_EQ(CaptureName(), u"");
  EXPECT_TRUE(Exists(kLogo));
  EXPECT_TRUE(platform::user::RecordedMessageBoxes().empty());
  hostContext = nullptr;
}

TEST_F(MacroPage, OtherIdsAreNotTheManagersAndNoPageMeansNoState) {
  UIHostEvent event{};
  event.eventId = 104;
  BOOL handled = TRUE;
  EXPECT_EQ(MacroPageDispatch(104, &event, instance_, settings(), &handled), 0);
  EXPECT_FALSE(handled);
  // The manager's control before its page started: taken, nothing done.
  EXPECT_EQ(MacroPageDispatch(int(kAdd), &event, instance_, settings(), &handled), 0);
  EXPECT_TRUE(handled);
}

}  // namespace
