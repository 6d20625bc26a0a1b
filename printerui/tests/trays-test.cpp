// The accessories page's and the tray paper page's handlers on an instance with the page-list
// add-on: the defined trays list shows each tray's label and paper (Tray 4 to Tray 6 only with a
// large-capacity option, Tray 7 with its own) and takes each line's tray from the line itself;
// the update and reset-all buttons; the update-now button fills the rows from the device's trays
// (a tray of an unknown name changes no row) after the program's options; the interposer option
// asks before its chapter pages go; the automatic configuration removes the pages of the trays the
// printer no longer has and says so.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/user.h>

#include "printerui/device-tools-private.h"
#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/device-tool-stand-ins.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/tray-papers-private.h"
#include "settings/model/model-data.h"
#include "settings/model/model-settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

using namespace device_tool_stand_ins;

constexpr char16_t kPrinter[] = u"Tray Desk";

class TrayPage : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
    InstanceOptions options;
    options.addOns = {PageListLikeAddOn()};
    options.languageModule = instance_->languageModule;
    fixture_ = std::make_unique<InstanceFixture>(options);
    settings_ = fixture_->CopyOfDefaults();
    runtime()->hPrinter = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer_));
    BYTE* part = GetModelDocPart(instance(), settings_);
    ASSERT_NE(part, nullptr);
    const WORD lists = 7;
    memcpy(part + 32, &lists, sizeof lists);
    dialog_ = CreateWindowExW(0, u"Static", u"Accessori", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    list_ = CreateWindowExW(0, u"ListBox", u"",
                            WS_CHILD | WS_VISIBLE | LBS_HASSTRINGS | LBS_USETABSTOPS, 0, 0, 200,
                            100, dialog_, reinterpret_cast<HMENU>(7002), nullptr, nullptr);
    box_ = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 120, 100,
                           20, dialog_, reinterpret_cast<HMENU>(4009), nullptr, nullptr);
  }
  void TearDown() override {
    if (HWND window = FindWindowW(kBidiWindowClass, u"Tray Desk bidi")) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &answer);
    }
    if (dialog_) DestroyWindow(dialog_);
    fixture_.reset();
    DriverInstances::TearDown();
  }

 protected:
  DriverInstance* instance() { return fixture_->instance(); }
  PrinterSettings* part() { return PrinterPartOf(instance(), settings_); }
  RuntimeSettings* runtime() { return RuntimePartOf(instance(), settings_); }
  BYTE* docPart() { return GetModelDocPart(instance(), settings_); }
  LONG_PTR Send(LONG_PTR id, HWND window, LONG_PTR code, LONG_PTR value, LONG_PTR* result) {
    UIHostEvent event{};
    event.eventId = id;
    event.window = window;
    event.code = code;
    event.value = value;
    event.workingValues = settings_;
    LONG_PTR taken = ModelUIDispatch(&event, instance(), settings_);
    *result = event.result;
    return taken;
  }
  std::vector<std::u16string> Lines() {
    std::vector<std::u16string> lines;
    LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[256] = {};
      SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    return lines;
  }
  void Fill() {
    LONG_PTR result = 0;
    ASSERT_EQ(Send(911, list_, UIEV_FILL, 0, &result), 1);
  }
  // A page list for a tray-table row (1-7), and a chapter page on a chapter tray (0-8).
  void AddUserDefPage(int row) {
    BYTE* list = docPart() + 34 + (row - 1) * 96;
    const WORD count = 1, page = 5;
    memcpy(list, &count, 2);
    memcpy(list + 4, &page, 2);
  }
  bool HasUserDefPage(int row) {
    WORD count = 0;
    memcpy(&count, docPart() + 34 + (row - 1) * 96, 2);
    return count != 0;
  }
  void AddChapterPage(int tray) {
    BYTE* chapters = docPart() + 708;
    DWORD count = 0;
    memcpy(&count, chapters, 4);
    BYTE entry[4] = {static_cast<BYTE>(10 + count), 0, 0x18, static_cast<BYTE>(tray)};
    memcpy(chapters + 4 + count * 4, entry, 4);
    ++count;
    memcpy(chapters, &count, 4);
  }
  DWORD ChapterCount() {
    DWORD count = 0;
    memcpy(&count, docPart() + 708, 4);
    return count;
  }

  std::unique_ptr<InstanceFixture> fixture_;
  CompleteDevmode* settings_ = nullptr;
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
  HWND box_ = nullptr;
};

TEST_F(TrayPage, TheDefinedTraysListShowsTheTraysThereAreWithTheirPapers) {
  TrayPapers papers(instance(), settings_);
  papers.SetPaper(0, 8);   // A4
  papers.SetPaper(1, 20);  // past the table: no paper name
  papers.SetPaper(2, 19);
  papers.SetPaper(6, 4);
  Fill();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Vassoio 1\tA4", u"Vassoio 2\t",
                                                  u"Vassoio 3\tFormato personalizzato"}));
  LONG_PTR result = 0;
  // With Tray 7's option it follows Tray 3, and its line stands for Tray 7.
  part()->OptTray7 = 1;
  Fill();
  std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], u"Vassoio 7\tLetter");
  SendMessageW(list_, LB_SETCURSEL, 3, 0);
  EXPECT_EQ(Send(911, list_, UIEV_CHANGED, 1, &result), 1);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(runtime()->DefinedTraysList, 3);
  EXPECT_EQ(runtime()->AvailableInputTrays, 6);
  // Tray 1 is no input tray of its own; Tray 2 and Tray 3 are themselves.
  for (auto [line, tray] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}}) {
    SendMessageW(list_, LB_SETCURSEL, line, 0);
    Send(911, list_, UIEV_CHANGED, 1, &result);
    EXPECT_EQ(runtime()->AvailableInputTrays, tray) << line;
  }
  // With a large-capacity option Tray 4 to Tray 6 show, and Tray 7 is the seventh line.
  part()->OptLCTMOLVENA = 1;
  runtime()->DefinedTraysList = 6;
  Fill();
  lines = Lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], u"Vassoio 4\tNon specificato");
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), 6);
  EXPECT_EQ(runtime()->AvailableInputTrays, 6);
  SendMessageW(list_, LB_SETCURSEL, 4, 0);
  Send(911, list_, UIEV_CHANGED, 1, &result);
  EXPECT_EQ(runtime()->AvailableInputTrays, 4);
  EXPECT_EQ(Send(911, list_, UIEV_QUERYFILL, 0, &result), 1);
  EXPECT_EQ(result, 1);
}

TEST_F(TrayPage, TheUpdateAndResetButtonsMoveTheTraysPapers) {
  part()->AvailableSizesTray2 = 0x108;  // its low byte is the row
  part()->AvailableSizesBypass = 19;
  LONG_PTR result = 0;
  EXPECT_EQ(Send(912, nullptr, UIEV_CHANGED, 0, &result), 1);
  EXPECT_EQ(result, -1);
  TrayPapers papers(instance(), settings_);
  EXPECT_EQ(papers.AssignedPaper(1), 8);
  EXPECT_EQ(papers.AssignedPaper(8), 19);
  EXPECT_EQ(Send(912, nullptr, UIEV_CHANGED, 1, &result), 0);
  EXPECT_EQ(Send(913, nullptr, UIEV_FILL, 0, &result), 0);

  runtime()->AvailableInputTrays = 2;
  runtime()->DefinedTraysList = 2;
  EXPECT_EQ(Send(913, nullptr, UIEV_CHANGED, 0, &result), 1);
  EXPECT_EQ(result, -1);
  for (int row = 0; row < kTrayRowCount; ++row) {
    EXPECT_EQ(papers.AssignedPaper(row), 0) << row;
    EXPECT_EQ(papers.AvailableSize(row), 0) << row;
  }
  EXPECT_EQ(runtime()->AvailableInputTrays, 0);
  EXPECT_EQ(runtime()->DefinedTraysList, 0);
}

TEST_F(TrayPage, UpdateNowFillsTheRowsFromTheDevicesTraysAfterTheOptions) {
  ASSERT_TRUE(Install(VELMAR_QUORINX_FIXTURE, kQuorinXPath));
  ASSERT_TRUE(Install(VELMAR_VELMARPI_FIXTURE, kVelmarPIPath));
  ASSERT_TRUE(Install(VELMAR_TURSAPI_FIXTURE, kTursapiPath));
  SetNumber(kQuorinXKey, u"Option Input", 0x100 | 0x40);
  SetText(kTursapiKey, u"Trays",
          u"Tray 1|210|297|0\nTray 2|212|297|0\nTray 3 (LCT)|297|210|0\nMystery|148|210|0\n"
          u"Bypass Tray|0|0|0x100\nTray 7|216|280|0");
  TrayPapers papers(instance(), settings_);
  papers.SetPaper(0, 9);
  papers.SetPaper(1, 9);
  LONG_PTR result = 0;
  EXPECT_EQ(Send(9156, nullptr, UIEV_CHANGED, 0, &result), 1);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(runtime()->DefinedTraysList, -1);
  EXPECT_EQ(part()->OptLCTTAVRIK, 1);
  EXPECT_EQ(part()->OptTray7, 1);
  // 210 x 297 is A4; 212 x 297 no paper; the unknown tray leaves Tray 1 as the first record set
  // it; a custom size is row 19.
  EXPECT_EQ(papers.AssignedPaper(0), 8);
  EXPECT_EQ(papers.AvailableSize(0), 8);
  EXPECT_EQ(papers.AssignedPaper(1), 0);
  EXPECT_EQ(papers.AssignedPaper(7), 8);
  EXPECT_EQ(papers.AssignedPaper(8), 19);
  EXPECT_EQ(papers.AssignedPaper(6), 4);
  // The list then shows what came.
  Fill();
  std::vector<std::u16string> lines = Lines();
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], u"Vassoio 1\tA4");

  // Without any tray the button takes nothing; another code goes to the default.
  SetText(kTursapiKey, u"Trays", u"");
  runtime()->DefinedTraysList = 1;
  EXPECT_EQ(Send(9156, nullptr, UIEV_CHANGED, 0, &result), 0);
  EXPECT_EQ(runtime()->DefinedTraysList, 1);
  EXPECT_EQ(Send(9156, nullptr, UIEV_FILL, 0, &result), 0);
}

TEST_F(TrayPage, TheInterposerOptionAsksBeforeItsChapterPagesGo) {
  LONG_PTR result = 0;
  SendMessageW(box_, BM_SETCHECK, BST_CHECKED, 0);
  runtime()->UserDefList = 3;
  EXPECT_EQ(Send(409, box_, UIEV_CHANGED, 0, &result), 1);
  EXPECT_EQ(part()->Opt2trayInterposer, 1);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(runtime()->UserDefList, 0);

  AddChapterPage(8);
  AddChapterPage(2);
  SendMessageW(box_, BM_SETCHECK, BST_UNCHECKED, 0);
  platform::user::AddMessageBoxAnswer({u"", u"", IDNO});
  runtime()->UserDefList = 3;
  EXPECT_EQ(Send(409, box_, UIEV_CHANGED, 0, &result), 0);
  EXPECT_EQ(part()->Opt2trayInterposer, 1);
  EXPECT_EQ(SendMessageW(box_, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(ChapterCount(), 2u);
  EXPECT_EQ(runtime()->UserDefList, 3);
  auto boxes = platform::user::RecordedMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, u"Eliminare le pagine capitolo dei vassoi dell'interposer?");
  EXPECT_EQ(boxes.back().style & (MB_YESNO | MB_ICONMASK), UINT(MB_YESNO | MB_ICONQUESTION));

  SendMessageW(box_, BM_SETCHECK, BST_UNCHECKED, 0);
  platform::user::AddMessageBoxAnswer({u"", u"", IDYES});
  EXPECT_EQ(Send(409, box_, UIEV_CHANGED, 0, &result), 1);
  EXPECT_EQ(part()->Opt2trayInterposer, 0);
  EXPECT_EQ(ChapterCount(), 1u);  // tray 2's page stays
  // Without chapter pages on its trays nothing is asked.
  size_t shown = platform::user::RecordedMessageBoxes().size();
  EXPECT_EQ(Send(409, box_, UIEV_CHANGED, 0, &result), 1);
  EXPECT_EQ(platform::user::RecordedMessageBoxes().size(), shown);
}

TEST_F(TrayPage, AutomaticConfigurationRemovesThePagesOfTraysThatWentAndSaysSo) {
  ASSERT_TRUE(Install(VELMAR_QUORINX_FIXTURE, kQuorinXPath));
  struct Case {
    const char* name;
    DWORD input;
    bool tray4Pages;
    bool tray7Pages;
    bool told;
  };
  const Case cases[] = {
      {"every option", 0x100 | 0x1000000 | 0x40 | 0x800000, true, true, false},
      // One large-capacity option still serves Tray 4 to Tray 6.
      {"one large-capacity option", 0x1000000 | 0x40 | 0x800000, true, true, false},
      {"no large-capacity option", 0x40 | 0x800000, false, true, true},
      {"no option", 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int row : {4, 5, 6, 7}) AddUserDefPage(row);
    SetNumber(kQuorinXKey, u"Option Input", c.input);
    size_t shown = platform::user::RecordedMessageBoxes().size();
    LONG_PTR result = 0;
    EXPECT_EQ(Send(450, nullptr, UIEV_CHANGED, 0, &result), 1);
    EXPECT_EQ(result, -1);
    for (int row : {4, 5, 6}) EXPECT_EQ(HasUserDefPage(row), c.tray4Pages) << row;
    EXPECT_EQ(HasUserDefPage(7), c.tray7Pages);
    auto boxes = platform::user::RecordedMessageBoxes();
    EXPECT_EQ(boxes.size(), shown + (c.told ? 1 : 0));
    if (c.told) {
      EXPECT_EQ(boxes.back().text, u"Alcune impostazioni di pagina sono state rimosse.");
    }
  }
  LONG_PTR result = 0;
  EXPECT_EQ(Send(450, nullptr, UIEV_CHANGED, 1, &result), 0);
}

}  // namespace
