// The About box and its module list: the files found in the printer drivers' directory before
// the system directory, the product versions with their build marks, the banners of the set's
// user-mode modules with Ctrl and Shift held, and the box opened by command 302.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>
#include <prsht.h>

#include <string>
#include <vector>

#include <platform/system-info.h>
#include <platform/user.h>

#include "uiengine/classes/class-image-internal.h"
#include "uiengine/sheet/about-box-internal.h"
#include "uiengine/sheet/module-list-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/testing/sheet-run-fixture.h"

namespace {

struct ModuleRow {
  LONG stringId;
  const char16_t* file;
  bool kernel;
};

// The host's module table for these tests (slots 13-17), a row per index.
std::vector<ModuleRow> moduleRows;
LONG RowCount(DriverInstance*) { return static_cast<LONG>(moduleRows.size()); }
LONG RowAt(DriverInstance*, LONG index) {
  return index >= 0 && index < RowCount(nullptr) ? index : -1;
}
LONG RowString(DriverInstance*, LONG row) { return moduleRows[row].stringId; }
LPCWSTR RowFile(DriverInstance*, LONG row) { return moduleRows[row].file; }
LONG RowKernel(DriverInstance*, LONG row) { return moduleRows[row].kernel ? 1 : 0; }

std::u16string DriverDirectory() {
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                             sizeof directory, &needed);
  return directory;
}

std::u16string Found(LPCWSTR name) {
  WCHAR path[MAX_PATH];
  FindModuleFile(path, name);
  return path;
}

struct FindCase {
  DWORD major, minor;
  const char16_t* name;
  std::u16string expected;
};

TEST(ModuleFiles, AreFoundInTheDriverDirectoriesThenTheSystemDirectory) {
  std::u16string drivers = DriverDirectory();
  ASSERT_FALSE(drivers.empty());
  std::u16string longName(300, u'x');
  const FindCase cases[] = {
      {5, 1, u"VelmarL.DLL", drivers + u"\\3\\VelmarL.DLL"},
      {5, 0, u"VelmarL.DLL", drivers + u"\\3\\VelmarL.DLL"},
      {4, 0, u"VelmarL.DLL", drivers + u"\\2\\VelmarL.DLL"},  // no "\3\" before 2000
      {5, 1, u"UITestDriver.DLL", u"C:\\WINDOWS\\system32\\UITestDriver.DLL"},
      {5, 1, u"Missing.DLL", u""},
      {5, 1, u"", u""},
      {5, 1, longName.c_str(), u""},  // too long for a path: never joined past the buffer
  };
  for (const FindCase& c : cases) {
    ASSERT_TRUE(platform::SelectWindowsVersion(c.major, c.minor));
    EXPECT_EQ(Found(c.name), c.expected) << c.major << "." << c.minor;
  }
  ASSERT_TRUE(platform::SelectWindowsVersion(5, 1));
  WCHAR path[MAX_PATH];
  FindModuleFile(path, nullptr);
  EXPECT_EQ(path[0], 0);
}

// A page of one module list (type 41) over the test's module rows: its lines, its sideways
// extent and its client width as the sheet ends.
struct ModuleListPage {
  std::vector<std::u16string> lines;
  LRESULT extent = -1;
  LONG clientWidth = 0;
};

class AboutBoxTest : public SheetRunTest {
 protected:
  void SetUp() override {
    SheetRunTest::SetUp();
    table_ = *host_.table();
    table_.getModuleListCount = RowCount;
    table_.getModuleListRow = RowAt;
    table_.getModuleStringId = RowString;
    table_.getModuleFileName = RowFile;
    table_.isKernelModeModule = RowKernel;
    moduleRows = {
        {kLanguageKindText, u"VelmarL.DLL", false},
        {-1, u"UITestDebugVersion.DLL", false},             // its own kind, string 760
        {kWatermarkKindText, u"VelmarWU.DLL", true},        // never loaded
        {kTestDriverKindText, u"UITestDriver.DLL", false},  // outside the driver directories
        {kTestDriverKindText, u"Missing.DLL", false},
    };
    pages_.assign(1, PageDescriptor{});
    pages_[0].page.templateId = kAboutPage;
    pages_[0].page.helpContext = -1;
    pages_[0].page.pageNumber = 1;
    host_.pageList.count = 1;
    host_.pageList.pages = pages_.data();
    watcher_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, WatchAboutBox, nullptr, GetCurrentThreadId());
  }
  void TearDown() override {
    UnhookWindowsHookEx(hook_);
    watcher_ = nullptr;
    SheetRunTest::TearDown();
  }

  // What the box showed as it was activated.
  struct Shown {
    bool opened = false;
    std::u16string caption;
    std::u16string printerName;
    std::vector<std::u16string> lines;
    SIZE logoSize = {};  // the logo's background bitmap
  };

  Shown OpenWith(const std::string& keys) {
    shown_ = {};
    std::string error;
    EXPECT_TRUE(platform::user::LoadScript("hold " + keys + "\nclick " +
                                               std::to_string(kAboutButton) +
                                               "\nhold none\nkey ESCAPE\nsheet cancel\n",
                                           &error))
        << error;
    CreatePropertyPages(&table_, host_.session());
    EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
    for (const std::string& problem : platform::user::ScriptProblems())
      ADD_FAILURE() << "script: " << problem;
    return shown_;
  }

  static std::u16string TextOf(HWND window) {
    WCHAR text[1100] = {};
    GetWindowTextW(window, text, 1100);
    return text;
  }

  static LRESULT CALLBACK WatchAboutBox(int code, WPARAM wParam, LPARAM lParam) {
    auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && watcher_ && GetDlgItem(window, kAboutModuleList)) {
      Shown& shown = watcher_->shown_;
      shown.opened = true;
      shown.caption = TextOf(window);
      shown.printerName = TextOf(GetDlgItem(window, kAboutPrinterName));
      HWND list = GetDlgItem(window, kAboutModuleList);
      LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < count; ++i) {
        WCHAR line[600] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        shown.lines.push_back(line);
      }
      if (HWND logo = GetDlgItem(window, kAboutLogo)) {
        const auto* image = reinterpret_cast<const ImageState*>(GetWindowLongPtrW(logo, 0));
        shown.logoSize = {LONG(image->backgroundWidth), LONG(image->backgroundHeight)};
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  ModuleListPage ShowModuleListPage();

  DriverCallbackTable table_{};
  HHOOK hook_ = nullptr;
  Shown shown_;
  static AboutBoxTest* watcher_;
};
AboutBoxTest* AboutBoxTest::watcher_ = nullptr;

TEST_F(AboutBoxTest, ListsTheModulesWithTheirProductVersions) {
  Shown shown = OpenWith("none");
  ASSERT_TRUE(shown.opened);
  EXPECT_EQ(shown.caption, host_.title);
  EXPECT_EQ(shown.printerName, host_.deviceName);
  EXPECT_EQ(shown.lines, (std::vector<std::u16string>{
                             u"Language Resource\t1.3.0.0",
                             u"Debug Fixture\t2.5.0.1 lab (debug)",
                             u"Watermark\t(information missing)",
                             u"Test Driver\t(information missing)",
                             u"(information missing)",
                         }));
}

// The logo is bitmap 751 of the language module (the 48 x 24 panel), the background of the
// box's image list.
TEST_F(AboutBoxTest, ShowsTheLanguageModulesBitmapAsItsLogo) {
  Shown shown = OpenWith("none");
  ASSERT_TRUE(shown.opened);
  EXPECT_EQ(shown.logoSize.cx, 48);
  EXPECT_EQ(shown.logoSize.cy, 24);
}

TEST_F(AboutBoxTest, CtrlAndShiftListTheBannersOfTheSetsUserModeModules) {
  Shown shown = OpenWith("ctrl+shift");
  ASSERT_TRUE(shown.opened);
  // The watermark module is a kernel row here and the test driver lies outside the driver
  // directories: neither is loaded; the debug fixture has no ModuleInfo.
  EXPECT_EQ(shown.lines,
            (std::vector<std::u16string>{
                u"Language Resource",
                u"Module: Printer interface DLL static library",
                u"Version: Ostrin PCL5 DDK: ER 3.7.3.48  Mini Driver Libraries: ER 3.0.0.16 "
                u"Time Stamp: 15:24:18 May 18 2005",
            }));
  EXPECT_EQ(GetModuleHandleW(u"VelmarWU.DLL"), nullptr);
}

std::vector<std::u16string> Lines(HWND control, bool isList) {
  std::vector<std::u16string> lines;
  LRESULT count = SendMessageW(control, isList ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR line[600] = {};
    SendMessageW(control, isList ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(line));
    lines.push_back(line);
  }
  return lines;
}

ModuleListPage AboutBoxTest::ShowModuleListPage() {
  std::vector<UIControlRecord> records = {MakeRecord(41, kModuleListBox)};
  pages_[0].page.controlCount = static_cast<LONG_PTR>(records.size());
  pages_[0].page.controls = records.data();
  ModuleListPage shown;
  AtSheetEnd([&](HWND frame) {
    auto page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND list = GetDlgItem(page, kModuleListBox);
    shown.lines = Lines(list, true);
    shown.extent = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
    RECT client{};
    GetClientRect(list, &client);
    shown.clientWidth = client.right;
  });
  std::string error;
  EXPECT_TRUE(platform::user::LoadScript("sheet cancel\n", &error)) << error;
  CreatePropertyPages(&table_, host_.session());
  return shown;
}

TEST_F(AboutBoxTest, ControlTypesShowTheModulesPrinterAndAboutTitleOnAPage) {
  moduleRows.resize(2);
  constexpr LONG_PTR kFilledByHost = 77;
  host_.onEvent = [&](UIHostEvent* event) -> LONG_PTR {
    if (event->eventId != kFilledByHost || event->code != UIEV_QUERYFILL) return 0;
    event->result = 1;
    return 1;
  };
  struct PageCase {
    LONG_PTR listEvent;
    LONG_PTR titleId;
  };
  for (const PageCase& c : {PageCase{0, kAboutTitleText}, PageCase{kFilledByHost, -1}}) {
    std::vector<UIControlRecord> records = {MakeRecord(41, kModuleListBox, c.listEvent),
                                            MakeRecord(42, kModuleCombo),
                                            MakeRecord(43, kPrinterNameText),
                                            MakeRecord(44, c.titleId)};
    pages_[0].page.controlCount = static_cast<LONG_PTR>(records.size());
    pages_[0].page.controls = records.data();
    std::vector<std::u16string> list, combo;
    std::u16string printer, title, pageText;
    AtSheetEnd([&](HWND frame) {
      auto page = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
      list = Lines(GetDlgItem(page, kModuleListBox), true);
      combo = Lines(GetDlgItem(page, kModuleCombo), false);
      printer = TextOf(GetDlgItem(page, kPrinterNameText));
      title = TextOf(GetDlgItem(page, kAboutTitleText));
      pageText = TextOf(page);
    });
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript("sheet cancel\n", &error)) << error;
    CreatePropertyPages(&table_, host_.session());
    if (c.listEvent) {
      EXPECT_TRUE(list.empty());  // the host fills it
      EXPECT_EQ(pageText, host_.title);
      EXPECT_EQ(title, u"");
    } else {
      EXPECT_EQ(list, (std::vector<std::u16string>{u"Language Resource\t1.3.0.0",
                                                   u"Debug Fixture\t2.5.0.1 lab (debug)"}));
      EXPECT_EQ(title, host_.title);
    }
    EXPECT_EQ(combo, (std::vector<std::u16string>{u"Language Resource    1.3.0.0",
                                                  u"Debug Fixture    2.5.0.1 lab (debug)"}));
    EXPECT_EQ(printer, host_.deviceName);
  }
}

// Each row of installed modules of four kinds of version resource is the module's kind, a tab
// and the product version of the table its first translation names (language and code page),
// whatever other tables the resource holds.
TEST_F(AboutBoxTest, TheModuleListOnAPageShowsEachVersionOfItsFirstTranslation) {
  moduleRows = {
      {kLanguageKindText, u"VelmarL.DLL", false},               // US English, Unicode
      {-1, u"UITestTranslatedVersion.DLL", false},              // Italian, Latin 1, first of two
      {kWatermarkKindText, u"VelmarWU.DLL", false},             // no version resource
      {kTestDriverKindText, u"UITestDebugVersion.DLL", false},  // a debug special build
  };
  ModuleListPage page = ShowModuleListPage();
  const struct {
    const char16_t* kind;
    const char16_t* version;
  } expected[] = {
      {u"Language Resource", u"1.3.0.0"},
      {u"Italian Fixture", u"4.1.0.7"},
      {u"Watermark", u"(information missing)"},
      {u"Test Driver", u"2.5.0.1 lab (debug)"},
  };
  ASSERT_EQ(page.lines.size(), std::size(expected));
  for (size_t row = 0; row < page.lines.size(); ++row) {
    SCOPED_TRACE(row);
    const std::u16string& line = page.lines[row];
    size_t tab = line.find(u'\t');
    ASSERT_NE(tab, std::u16string::npos);
    EXPECT_EQ(line.substr(0, tab), expected[row].kind);
    EXPECT_EQ(line.substr(tab + 1), expected[row].version);
  }
  // Every line fits the list at its tab stops: it does not scroll sideways.
  EXPECT_EQ(page.extent, 0);
}

// A kind that reaches past the list's first tab stop puts the version at the second: the line is
// wider than the list, which scrolls sideways far enough to show it, and half the list further.
TEST_F(AboutBoxTest, AModuleListLinePastTheFirstTabStopScrollsTheListToItsEnd) {
  moduleRows = {{kLongKindText, u"UITestTranslatedVersion.DLL", false}};
  ModuleListPage page = ShowModuleListPage();
  EXPECT_EQ(page.lines,
            (std::vector<std::u16string>{u"Printer Interface Module in Italian\t4.1.0.7"}));
  EXPECT_GT(page.extent, page.clientWidth + page.clientWidth / 2);
}

}  // namespace
