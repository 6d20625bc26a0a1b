// The watermark page in a real document sheet: DocumentPropertiesW on a printer of the first
// model, the sheet made of a one-page list of the test's and the page the watermark module's
// sheet hook adds, a script of what the user does and what the page, its list file and the
// DEVMODE given back show afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <platform/comctl.h>
#include <platform/request-journal.h>
#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/testing/driver-fixture.h"
#include "shared/add-on.h"
#include "shared/ui-func-table.h"
#include "watermark/add-on-record-private.h"
#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"

namespace {

// Drives the modal sheet of DocumentPropertiesW by a script loaded beforehand, since the call
// returns only when the sheet has closed. SetUp replaces the createPropertyPages entry of the UI
// function table, so the sheet is built from the tests' page list, and installs a hook that runs
// sheetEnd while the page's windows still exist. Tests read controls and page state inside that
// callback, and the returned DEVMODE, list file and recorded message boxes afterwards. The hook,
// page list and sheet instance are globals shared by the fixtures; TearDown puts the first two
// back. Derived fixtures add preview settings and a replaced language module.
constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";
constexpr LONG_PTR kQualityTemplate = 3000;

// The sheet gets one page of its own in place of the model's, so that the watermark page comes
// second.
const PageDescriptor kQualityPage[] = {
    {-1, {kQualityTemplate, 0, -1, 0, 0, nullptr, 0, nullptr, 0, 1, 0, 0}}};
const PageList kPages = {1, kQualityPage, 0, 0, 0, 0, 0};

UIFuncTable* uiTable = nullptr;
// The entry SetUp found in the table: CreatePagesWithTestList passes the work on to it, and
// TearDown puts it back.
decltype(UIFuncTable::createPropertyPages) realCreatePages = nullptr;
// Kept at namespace scope because its address is handed on, and a local copy would be gone once
// CreatePagesWithTestList returned.
DriverCallbackTable withPages;
// The instance of the printer interface's own cache, whose sheets these are.
DriverInstance* sheetInstance = nullptr;
// The sheet's own pages: one, or none when the watermark page is the only one.
const PageList kNoPages = {0, nullptr, 0, 0, 0, 0, 0};
// Tests point this at kNoPages before opening a sheet to make the watermark page the first one;
// TearDown sets it back to kPages for the next test.
const PageList* testPages = &kPages;
const void* TestPageList(SheetSession*) { return testPages; }
// Stands in the UI function table for the real function. It copies the caller's callback table,
// changes the page list callback in the copy alone and calls the real function with it, so the
// rest of the sheet is built as usual. It also notes which instance owns the sheet, which the
// language fixture relies on.
LONG_PTR CreatePagesWithTestList(const DriverCallbackTable* table, SheetSession* session) {
  sheetInstance = table->getSheetInstance(session);
  withPages = *table;
  withPages.getSheetPageList = TestPageList;
  return realCreatePages(&withPages, session);
}

// The comctl hook is a plain function pointer and cannot carry captures, so the tests' lambdas are
// reached through this variable. While it is empty the hook does nothing.
std::function<void(HWND)> sheetEnd;
void SheetEndHook(HWND frame) {
  if (sheetEnd) sheetEnd(frame);
}

// What a control shows.
std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// Opens sheets on the model printer with in_ as the starting DEVMODE and out_ as the result. in_
// is filled once in SetUp, so a second Run in a test starts from the same settings again, while
// the list file keeps what the first Run wrote.
class WatermarkSheet : public driver_tests::DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
    uiTable = instance_->uiFuncTable;
    // The entry must be saved before the next line overwrites it, or the replacement would have
    // nothing to pass the work on to.
    realCreatePages = uiTable->createPropertyPages;
    uiTable->createPropertyPages = CreatePagesWithTestList;
    platform::comctl::SetSheetEndHook(&SheetEndHook);
    // The list file's path comes from the module's own function, so Entry reads the same file the
    // page writes.
    WCHAR name[kWatermarkPathChars];
    GetWatermarkListFileName(instance_->languageModule, name, kWatermarkPathChars, instance_,
                             nullptr);
    listFile_ = name;
    // With no buffers and mode 0 the call opens nothing and returns the bytes a full DEVMODE
    // needs, private part included. The second call then fills in_ with the printer's current
    // settings.
    LONG size =
        DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
    ASSERT_EQ(size, LONG(instance_->devmodeSize));
    in_.assign(size, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                  reinterpret_cast<DEVMODEW*>(in_.data()), nullptr, DM_OUT_BUFFER),
              IDOK);
  }
  // The table entry goes back before the base class tears down, because the table was reached
  // through the fixture's instance. The script and queued message box answers are dropped too, so
  // steps a test left unused cannot act on the next test's sheet.
  void TearDown() override {
    testPages = &kPages;
    platform::comctl::SetSheetEndHook(nullptr);
    sheetEnd = nullptr;
    if (uiTable) uiTable->createPropertyPages = realCreatePages;
    platform::user::ClearScript();
    platform::user::ClearMessageBoxAnswers();
    DriverInstances::TearDown();
  }

  // Runs the script on the sheet (its first step goes to the watermark page); `look` sees the
  // page as the sheet ends. DocumentPropertiesW's answer; the DEVMODE it gave back in out_.
  LONG Run(const std::string& script, std::function<void(HWND page)> look = nullptr) {
    // Runs on the live sheet. If the watermark page is missing, a failure is recorded and `look`
    // is not called, so the caller's variables keep the values they started with.
    sheetEnd = [look](HWND frame) {
      platform::comctl::SheetStatus status;
      if (!platform::comctl::GetSheetStatus(frame, &status) || status.pages.size() < 2) {
        ADD_FAILURE() << "the sheet has no watermark page";
        return;
      }
      EXPECT_EQ(status.pages[1].title, u"Timbri");
      if (look) look(status.pages[1].window);
    };
    std::string error;
    // The tab step is put in front of each script because the sheet opens on the tests' own page,
    // and the control numbers that follow belong to the watermark page.
    EXPECT_TRUE(platform::user::LoadScript("sheet-tab \"Timbri\"\n" + script, &error)) << error;
    out_.assign(in_.size(), 0);
    LONG result = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                      reinterpret_cast<DEVMODEW*>(out_.data()),
                                      reinterpret_cast<DEVMODEW*>(in_.data()),
                                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    // front() is evaluated only when the expectation fails, so it is not called on an empty list.
    EXPECT_TRUE(platform::user::ScriptProblems().empty())
        << platform::user::ScriptProblems().front();
    // The callback may hold references to the caller's locals, so it must not outlive this call.
    sheetEnd = nullptr;
    return result;
  }
  // The pointer leads into the given vector and goes stale when that is assigned anew, as Run does
  // with out_. Null comes back when the instance has no watermark module.
  WatermarkSettings* PartOf(std::vector<BYTE>& record) {
    const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
    EXPECT_NE(module, nullptr);
    return module ? WatermarkSettingsOf(*module, record.data(), record.size()) : nullptr;
  }
  // Entries sit in a section named after the model, under Item1, Item2 and so on. A missing key
  // reads as an empty string, which the tests take as no entry.
  std::u16string Entry(LONG n) {
    WCHAR key[16], value[kWatermarkValueChars];
    wsprintfW(key, u"Item%d", n);
    GetPrivateProfileStringW(kModel, key, u"", value, kWatermarkValueChars, listFile_.c_str());
    return value;
  }
  // Row 0 is the "(nessuno)" row, so row n shows entry n, and a list of five entries gives six
  // rows.
  std::vector<std::u16string> Rows(HWND page) {
    std::vector<std::u16string> rows;
    HWND combo = GetDlgItem(page, kWatermarkCombo);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[128] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(text);
    }
    return rows;
  }
  // The port's bytes of an empty page printed with the DEVMODE.
  std::string PrintPage(std::vector<BYTE>& devmode) {
    const std::string port = driver_tests::ModelPortFile();
    // The file of an earlier job is removed first, so the bytes returned belong to this page
    // alone. If no DC can be made the result is empty.
    std::remove(port.c_str());
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    DOCINFOW document{sizeof(DOCINFOW), u"Timbro", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &document), 0);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return platform::testing::ReadHostFile(port);
  }
  // Pictures stay beside the test program, for a person to look at.
  static std::string Picture(const char* name) {
    return std::filesystem::current_path().string() + "/" + name;
  }

  std::u16string listFile_;
  std::vector<BYTE> in_, out_;
};

// Typing a text and clicking 19014 adds an entry after the five seeded ones, so it becomes Item6.
// RISERVATO is already entry 2: an equal text is no obstacle and the list then shows it twice.
TEST_F(WatermarkSheet, TheSeededListShowsAndAnAddedWatermarkIsSelected) {
  std::vector<std::u16string> rows;
  // Each flag starts as the opposite of what is expected, so a callback that never ran cannot pass
  // the test.
  bool deleteEnabled = false, addEnabled = true;
  std::string picture = Picture("timbri.png");
  EXPECT_EQ(Run("type 19002 RISERVATO\nclick 19014\npng \"" + picture + "\"\nsheet ok\n",
                [&](HWND page) {
                  rows = Rows(page);
                  deleteEnabled = IsWindowEnabled(GetDlgItem(page, kDeleteButton));
                  addEnabled = IsWindowEnabled(GetDlgItem(page, kAddButton));
                }),
            IDOK);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"(nessuno)", u"URGENTE", u"RISERVATO", u"BOZZA",
                                               u"ORIGINALE", u"COPIA", u"RISERVATO"}));
  EXPECT_TRUE(deleteEnabled);
  EXPECT_FALSE(addEnabled);
  EXPECT_EQ(Entry(6), u"0,0,0,0,0,0,0,0,1,72,Arial,RISERVATO");
  ASSERT_NE(PartOf(out_), nullptr);
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 6);
  // The DEVMODE prints as one that names entry 6 itself, and unlike one with no watermark.
  std::vector<BYTE> named = in_, none = in_;
  PartOf(named)->wmSelectedItem = 6;
  PartOf(none)->wmSelectedItem = 0;
  // Three pages are printed from DEVMODEs with the sheet's answer, entry 6 set by hand and no
  // entry. The first two must match byte for byte; the third must differ, or the match would also
  // hold for a watermark that never prints.
  std::string chosen = PrintPage(out_), byNumber = PrintPage(named), without = PrintPage(none);
  EXPECT_FALSE(chosen.empty());
  EXPECT_EQ(chosen, byNumber);
  EXPECT_NE(chosen, without);
}

}  // namespace

namespace {

// With an empty page list the watermark page is the sheet's first. Run cannot be used here, as it
// steps to the tab and expects the page in second place, so the script starts directly with row 4.
TEST_F(WatermarkSheet, AWatermarkPageShownFirstKeepsAndAppliesTheSheetsValues) {
  testPages = &kNoPages;
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript("select 19013 4\nsheet ok\n", &error)) << error;
  out_.assign(in_.size(), 0);
  size_t pages = 0;
  sheetEnd = [&](HWND frame) {
    platform::comctl::SheetStatus status;
    platform::comctl::GetSheetStatus(frame, &status);
    pages = status.pages.size();
  };
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                reinterpret_cast<DEVMODEW*>(out_.data()),
                                reinterpret_cast<DEVMODEW*>(in_.data()),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(pages, 1u);
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 4);
  EXPECT_TRUE(platform::user::ScriptProblems().empty());
}

// One walk through the list box and what the page and the returned settings should show at its
// end.
struct RowCase {
  const char* script;
  int32_t selected;
  bool deleteEnabled;
  LONG result;  // IDCANCEL: the settings came back as they were
};

// Choosing row 3 and then row 0 brings the selection back to where it started. OK then finds
// nothing changed and the call returns IDCANCEL, so out_ is checked only in the IDOK case.
TEST_F(WatermarkSheet, ARowSelectsItsEntry) {
  const RowCase cases[] = {
      {"select 19013 3\n", 3, true, IDOK},
      {"select 19013 3\nselect 19013 0\n", 0, false, IDCANCEL},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.script);
    // Both start at the wrong answer, so the expectations below fail unless the callback ran.
    bool deleteEnabled = !c.deleteEnabled, updateEnabled = true;
    std::u16string text;
    EXPECT_EQ(Run(std::string(c.script) + "sheet ok\n",
                  [&](HWND page) {
                    deleteEnabled = IsWindowEnabled(GetDlgItem(page, kDeleteButton));
                    updateEnabled = IsWindowEnabled(GetDlgItem(page, kUpdateButton));
                    text = TextOf(GetDlgItem(page, kTextEdit));
                  }),
              c.result);
    if (c.result == IDOK) {
      EXPECT_EQ(PartOf(out_)->wmSelectedItem, c.selected);
    }
    EXPECT_EQ(deleteEnabled, c.deleteEnabled);
    EXPECT_FALSE(updateEnabled);
    EXPECT_EQ(text, c.selected ? u"BOZZA" : u"");
  }
}

// The clicks of one case, with the two flags expected in the settings and whether each box can
// still be clicked.
struct OptionCase {
  const char* clicks;
  bool outline, outlineEnabled, transparent, transparentEnabled;
};

// A box that is on disables the other. Transparency starts on, so the outline box (19022) is
// disabled until a click on 19024 turns transparency off; turning the outline on then disables the
// transparent box, and a second click on 19022 frees it again.
TEST_F(WatermarkSheet, OutlineAndTransparentExcludeEachOther) {
  const OptionCase cases[] = {
      {"", false, false, true, true},  // transparency is on by default
      {"click 19024\n", false, true, false, true},
      {"click 19024\nclick 19022\n", true, true, false, false},
      {"click 19024\nclick 19022\nclick 19022\n", false, true, false, true},
      {"click 19024\nclick 19024\n", false, false, true, true},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.clicks);
    bool outlineEnabled = false, transparentEnabled = false, outlineBox = false;
    // The extra click on 19023 sets the first-page flag in each case. It also gives the case
    // without clicks a change to keep, so that OK returns IDOK there as well.
    EXPECT_EQ(Run(std::string(c.clicks) + "click 19023\nsheet ok\n",
                  [&](HWND page) {
                    outlineEnabled = IsWindowEnabled(GetDlgItem(page, kOutlineBox));
                    transparentEnabled = IsWindowEnabled(GetDlgItem(page, kTransparentBox));
                    outlineBox = IsDlgButtonChecked(page, kOutlineBox) == BST_CHECKED;
                  }),
              IDOK);
    const WatermarkSettings* part = PartOf(out_);
    EXPECT_EQ(part->wmOutlineOnly, c.outline ? 1 : 0);
    EXPECT_EQ(part->wmTransparent, c.transparent ? 1 : 0);
    EXPECT_EQ(part->wmFirstPageOnly, 1);
    EXPECT_EQ(outlineBox, c.outline);
    EXPECT_EQ(outlineEnabled, c.outlineEnabled);
    EXPECT_EQ(transparentEnabled, c.transparentEnabled);
  }
}

// A scroll bar's code sent as the bar would.
void Scroll(HWND page, int bar, int code, int position = 0) {
  SendMessageW(page, bar == kYBar ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
               reinterpret_cast<LPARAM>(GetDlgItem(page, bar)));
}
// Sends the page the notification a button would send. The button itself takes no part, so its own
// check mark does not change through this call.
void Click(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// Moves each bar through its codes and records value and label after every step. The codes are
// sent from the end hook, so they act on the page as the script left it, with entry 1 selected.
TEST_F(WatermarkSheet, ScrollBarsStepAndShowTheirValues) {
  struct Seen {
    // Holds the angle in the `angles` list, in tenths of a degree.
    LONG size;
    std::u16string label;
  };
  std::vector<Seen> sizes, angles;
  std::vector<LONG> xs;
  std::vector<std::u16string> xLabels;
  LONG centred = -1;
  EXPECT_EQ(
      Run("select 19013 1\nsheet ok\n",
          [&](HWND page) {
            WatermarkPageState* state = GetWatermarkState(page);
            ASSERT_NE(state, nullptr);
            // The order matters: SB_LEFT goes to 300 and SB_RIGHT to 6, so the two left steps that
            // follow start at the lower limit and must stay there.
            for (int code : {SB_LEFT, SB_RIGHT, SB_LINELEFT, SB_PAGELEFT}) {
              Scroll(page, kSizeBar, code);
              sizes.push_back({state->definition.size, TextOf(GetDlgItem(page, kSizeLabel))});
            }
            // From +90 degrees a page step left gives 79 and a line step 78. Angles below zero are
            // stored as a full turn less, so -90 degrees is 2700 tenths.
            for (int code : {SB_LEFT, SB_RIGHT, SB_PAGELEFT, SB_LINELEFT}) {
              Scroll(page, kAngleBar, code);
              angles.push_back({state->definition.angle, TextOf(GetDlgItem(page, kAngleLabel))});
            }
            // Millimetres, then inches, one line step each.
            Click(page, kMillimetreButton);
            Scroll(page, kXBar, SB_LINERIGHT);
            xs.push_back(state->definition.x);
            xLabels.push_back(TextOf(GetDlgItem(page, kXLabel)));
            Click(page, kInchButton);
            // The step follows the unit chosen last and adds to the value already there: 118 + 300
            // = 418. The label shows 418 / 30000 inch, about 0.014, as 0.01.
            Scroll(page, kXBar, SB_LINERIGHT);
            xs.push_back(state->definition.x);
            xLabels.push_back(TextOf(GetDlgItem(page, kXLabel)));
            // A thumb position counts whole paper units whatever the display unit is, so -20
            // becomes -2000 hundredths.
            Scroll(page, kXBar, SB_THUMBPOSITION, -20);
            xs.push_back(state->definition.x);
            // Neither a step of the vertical bar nor a code that is no step may move x, so the
            // fourth value must equal the third.
            Scroll(page, kYBar, SB_LINELEFT);
            Scroll(page, kXBar, 8);  // SB_ENDSCROLL and above are no steps
            xs.push_back(state->definition.x);
            Click(page, kCentreButton);
            centred = state->definition.x == 0 && state->definition.y == 0;
          }),
      IDOK);
  ASSERT_EQ(sizes.size(), 4u);
  // Home gives the largest size, End the smallest.
  EXPECT_EQ(sizes[0].size, 300);
  EXPECT_EQ(sizes[0].label, u"300");
  EXPECT_EQ(sizes[1].size, 6);
  EXPECT_EQ(sizes[2].size, 6);  // not below 6
  EXPECT_EQ(sizes[3].size, 6);
  EXPECT_EQ(angles[0].label, u"-90°");
  EXPECT_EQ(angles[0].size, 2700);
  EXPECT_EQ(angles[1].label, u"+90°");
  EXPECT_EQ(angles[1].size, 900);
  EXPECT_EQ(angles[2].label, u"+79°");  // a page step is 11 degrees
  EXPECT_EQ(angles[3].label, u"+78°");
  // 0.1 mm is 118 hundredths of a paper unit, 0.01 inch 300.
  EXPECT_EQ(xs, (std::vector<LONG>{118, 418, -2000, -2000}));
  EXPECT_EQ(xLabels, (std::vector<std::u16string>{u"0.1", u"0.01"}));
  EXPECT_EQ(centred, 1);
  // The position unit stays in the settings.
  EXPECT_EQ(PartOf(out_)->wmPositionUnit, 0);
}

// The answer stands before the click in the script because the click opens a modal question and
// comes back only after it has been answered.
TEST_F(WatermarkSheet, UpdateRenamesTheRowAndWritesTheEntry) {
  std::vector<std::u16string> rows;
  EXPECT_EQ(Run("select 19013 2\ntype 19002 X\nanswer Yes \"Sovrascrittura selezionata\"\n"
                "click 19016\nsheet ok\n",
                [&](HWND page) { rows = Rows(page); }),
            IDOK);
  ASSERT_EQ(rows.size(), 6u);
  // Typing into the text replaces it.
  EXPECT_EQ(rows[2], u"X");
  EXPECT_EQ(Entry(2), u"0,0,192,192,192,540,700,0,0,120,Times New Roman,X");
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 2);
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, u"Sovrascrittura selezionata");
  // The question names the entry as it is stored, not the text just typed.
  EXPECT_EQ(boxes.back().text, u"RISERVATO");
}

// Entries are numbered without gaps. Deleting 2 of 5 therefore moves entry 5, COPIA, to number 2
// and removes Item5, while 3 and 4 keep their places. The selection stays at 2 and so now means
// COPIA.
TEST_F(WatermarkSheet, DeleteMovesTheLastEntryIntoTheDeletedOnesPlace) {
  std::vector<std::u16string> rows;
  EXPECT_EQ(Run("select 19013 2\nanswer Yes \"Eliminare il timbro selezionato?\"\nclick 19015\n"
                "sheet ok\n",
                [&](HWND page) { rows = Rows(page); }),
            IDOK);
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"(nessuno)", u"URGENTE", u"COPIA", u"BOZZA",
                                               u"ORIGINALE"}));
  EXPECT_EQ(Entry(2), u"0,0,192,192,192,450,400,0,0,261,Times New Roman,COPIA");
  EXPECT_EQ(Entry(4), u"0,0,192,192,192,450,400,0,0,174,Arial,ORIGINALE");
  EXPECT_EQ(Entry(5), u"");
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 2);
  // The last row deleted selects the one before it; No deletes nothing.
  EXPECT_EQ(Run("select 19013 4\nanswer Yes \"Eliminare il timbro selezionato?\"\nclick 19015\n"
                "answer No \"Eliminare il timbro selezionato?\"\nclick 19015\nsheet ok\n",
                [&](HWND page) { rows = Rows(page); }),
            IDOK);
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(Entry(4), u"");
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 3);
}

// Leaving the page with edited values asks first: Cancel keeps the page, No drops the change and
// Yes saves it. The first script meets the question twice, once at the tab change and once at the
// sheet's Cancel button.
TEST_F(WatermarkSheet, LeavingWithAnUnsavedChangeAsks) {
  int activeAfterCancel = -1;
  EXPECT_EQ(Run("type 19002 NUOVO\nanswer Cancel \"Salvare le modifiche?\"\nsheet-tab 0\n"
                "answer No \"Salvare le modifiche?\"\nsheet cancel\n",
                [&](HWND page) {
                  platform::comctl::SheetStatus status;
                  platform::comctl::GetSheetStatus(GetParent(page), &status);
                  activeAfterCancel = status.activePage;
                }),
            IDCANCEL);
  EXPECT_EQ(activeAfterCancel, 1);  // the page did not let go
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_GE(boxes.size(), 2u);
  // The box before the last is the one answered Cancel. The low four bits of the style hold the
  // button set, so the mask leaves icon bits out of the comparison.
  EXPECT_EQ(boxes[boxes.size() - 2].caption, u"Salvare le modifiche?");
  EXPECT_EQ(boxes[boxes.size() - 2].text, u"Salvare il nuovo timbro \n NUOVO");
  EXPECT_EQ(boxes[boxes.size() - 2].style & 0xF, UINT(MB_YESNOCANCEL));
  EXPECT_EQ(Entry(6), u"");
  // Yes saves the new watermark and selects it; the sheet then moves on.
  EXPECT_EQ(Run("type 19002 NUOVO\nanswer Yes \"Salvare le modifiche?\"\nsheet-tab 0\nsheet ok\n"),
            IDOK);
  EXPECT_EQ(Entry(6), u"0,0,0,0,0,0,0,0,1,72,Arial,NUOVO");
  EXPECT_EQ(PartOf(out_)->wmSelectedItem, 6);
  // A change of an entry names it.
  platform::user::ClearScriptRecords();
  // The result is IDOK although the edit is dropped, because choosing row 3 has itself changed the
  // settings. The stored entry must still read BOZZA.
  EXPECT_EQ(Run("select 19013 3\ntype 19002 Z\nanswer No \"Salvare le modifiche?\"\nsheet-tab 0\n"
                "sheet ok\n"),
            IDOK);
  boxes = platform::user::RecordedMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, u"Salvare i cambiamenti apportati a \n BOZZA");
  EXPECT_EQ(Entry(3), u"0,0,192,192,192,450,400,0,0,256,Courier New,BOZZA");
}

// Fills the list to its limit, then tries both ways to add: the button, and Yes to the question on
// leaving the page. Neither may write Item101. The 101 rows are 100 entries and the "(nessuno)"
// row.
TEST_F(WatermarkSheet, AFullListTakesNoFurtherEntry) {
  for (int n = 1; n <= kMaxWatermarkEntries; ++n) {
    WCHAR key[16], value[64];
    wsprintfW(key, u"Item%d", n);
    wsprintfW(value, u"0,0,0,0,0,0,400,0,0,72,Arial,T%d", n);
    ASSERT_TRUE(WritePrivateProfileStringW(kModel, key, value, listFile_.c_str()));
  }
  size_t rows = 0;
  EXPECT_EQ(Run("type 19002 X\nclick 19014\nanswer Yes \"Salvare le modifiche?\"\nsheet-tab 0\n"
                "sheet ok\n",
                [&](HWND page) { rows = Rows(page).size(); }),
            IDCANCEL);  // nothing to keep: no entry was selected
  EXPECT_EQ(rows, 101u);
  EXPECT_EQ(Entry(101), u"");
}

// Here the answers follow the clicks that open the dialogs, unlike message box answers, which are
// queued ahead. The page state takes colour, face, size and weight from them at once, bold being
// weight 700, and the size label follows the font dialog.
TEST_F(WatermarkSheet, TheColourAndFontDialogsChangeTheWatermark) {
  COLORREF color = 0;
  LONG size = 0, weight = 0;
  std::u16string face, sizeLabel;
  EXPECT_EQ(Run("select 19013 1\nclick 19006\nanswer-color 10 20 30\nclick 19003\n"
                "answer-font Arial 48 bold\nanswer No \"Salvare le modifiche?\"\nsheet ok\n",
                [&](HWND page) {
                  WatermarkPageState* state = GetWatermarkState(page);
                  ASSERT_NE(state, nullptr);
                  color =
                      RGB(state->definition.red, state->definition.green, state->definition.blue);
                  size = state->definition.size;
                  weight = state->definition.weight;
                  face = state->definition.face;
                  sizeLabel = TextOf(GetDlgItem(page, kSizeLabel));
                }),
            IDOK);
  EXPECT_EQ(color, RGB(10, 20, 30));
  EXPECT_EQ(size, 48);
  EXPECT_EQ(weight, 700);
  EXPECT_EQ(face, u"Arial");
  EXPECT_EQ(sizeLabel, u"48");
  // The dialog's sixteen custom colours are kept beside the list.
  for (int i = 0; i < 16; ++i) {
    WCHAR key[16], value[32];
    wsprintfW(key, u"Color%d", i);
    GetPrivateProfileStringW(u"Custom Colors", key, u"", value, 32, listFile_.c_str());
    EXPECT_EQ(std::u16string(value), u"0,0,0") << i;
  }
  // The entry itself changes only when the user saves it.
  EXPECT_EQ(Entry(1), u"0,0,192,192,192,520,400,0,0,138,Arial,URGENTE");
}

// Run always passes the same mode, so the sheet is opened by hand here with one more flag. The
// edit, scroll and button controls must then refuse input.
TEST_F(WatermarkSheet, WithoutPermissionEveryControlIsDisabled) {
  std::vector<int> enabled;
  out_.assign(in_.size(), 0);
  std::string error;
  ASSERT_TRUE(platform::user::LoadScript("sheet-tab \"Timbri\"\nsheet ok\n", &error)) << error;
  sheetEnd = [&](HWND frame) {
    platform::comctl::SheetStatus status;
    ASSERT_TRUE(platform::comctl::GetSheetStatus(frame, &status));
    ASSERT_EQ(status.pages.size(), 2u);
    HWND page = status.pages[1].window;
    // Ids in the range without a control are skipped; an enabled control is collected by its id,
    // so a failure can name the first one.
    for (int id = kFirstPageControl; id <= kLastPageControl; ++id)
      if (HWND control = GetDlgItem(page, id); control && IsWindowEnabled(control))
        enabled.push_back(id);
  };
  constexpr DWORD kNoPermission = 0x20;
  DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                      reinterpret_cast<DEVMODEW*>(out_.data()),
                      reinterpret_cast<DEVMODEW*>(in_.data()),
                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER | kNoPermission);
  EXPECT_TRUE(enabled.empty()) << enabled.front();
}

}  // namespace

namespace {

// Adds a full settings record and lookups in the model's descriptor to the sheet fixture, so the
// preview's geometry can be computed without opening a sheet.
class WatermarkPreview : public WatermarkSheet {
 protected:
  // The pointer leads into settings_, which each call fills anew from the instance's defaults, so
  // a pointer from an earlier call must not be used after another one.
  CompleteDevmode* Settings() {
    settings_.assign(instance_->completeSize, 0);
    memcpy(settings_.data(), instance_->defaultSettings, instance_->completeSize);
    return reinterpret_cast<CompleteDevmode*>(settings_.data());
  }
  // iPaperSize holds a position in the model's paper table, not the paper's code, so the code has
  // to be searched for. An unknown code records a failure and gives 0, which keeps the caller
  // within the table.
  LONG PaperIndex(LONG code) {
    for (ULONG_PTR i = 0; i < instance_->descriptor->paperCount; ++i)
      if (instance_->descriptor->papers[i].code == code) return static_cast<LONG>(i);
    ADD_FAILURE() << "no paper " << code;
    return 0;
  }
  // The settings hold the model's own value for an orientation, found by key in a map that ends at
  // kValueMapEnd and has no count. The tests use key 1 for portrait and 2 for landscape.
  LONG OrientationValue(LONG key) {
    for (const ValueMapEntry* pair = instance_->descriptor->orientationMap;
         pair->key != kValueMapEnd; ++pair)
      if (pair->key == key) return pair->value;
    ADD_FAILURE() << "no orientation " << key;
    return 0;
  }
  std::vector<BYTE> settings_;
};

constexpr LONG kLetterCode = 1;

// The sheet is scaled against the largest paper's longer side, so a change of paper or orientation
// changes its size in the preview by the same scale. One settings record is changed step by step,
// and each block builds on the orientation the one before it left.
TEST_F(WatermarkPreview, TheSheetIsDrawnToTheScaleOfTheLargestPaper) {
  CompleteDevmode* settings = Settings();
  settings->iPaperSize = PaperIndex(kLetterCode);
  settings->iOrientation = OrientationValue(1);
  // The model's largest side and Letter in paper units (1/300 inch).
  ASSERT_EQ(std::max(instance_->descriptor->largestPaper.width,
                     instance_->descriptor->largestPaper.height),
            5409u);
  const RECT client{0, 0, 240, 150};
  PreviewGeometry geometry;
  ComputePreviewGeometry(instance_, settings, client, &geometry);
  EXPECT_EQ(geometry.paper.cx, 2550);
  EXPECT_EQ(geometry.paper.cy, 3300);
  EXPECT_EQ(geometry.extent.cx, 5409);
  // 90 % of 240 x 150 is 216 x 135 at (12, 7); its square of 135 sits at (52, 7); Letter in it
  // is MulDiv(135, 2550, 5409) = 64 by MulDiv(135, 3300, 5409) = 82, centred.
  EXPECT_EQ(geometry.page.left, 52 + (135 - 64) / 2);
  EXPECT_EQ(geometry.page.top, 7 + (135 - 82) / 2);
  EXPECT_EQ(geometry.page.right - geometry.page.left, 64);
  EXPECT_EQ(geometry.page.bottom - geometry.page.top, 82);

  // Landscape turns the sheet.
  settings->iOrientation = OrientationValue(2);
  ComputePreviewGeometry(instance_, settings, client, &geometry);
  EXPECT_EQ(geometry.paper.cx, 3300);
  EXPECT_EQ(geometry.paper.cy, 2550);
  EXPECT_EQ(geometry.page.right - geometry.page.left, 82);

  // The custom paper takes its size from the settings, turned the same way.
  settings->iPaperSize = PaperIndex(kUserDefinedPaperCode);
  // The orientation is still landscape here, so the 1200 by 2400 of the settings comes out as 2400
  // by 1200 until portrait is set again below.
  settings->iPaperWidth = 1200;
  settings->iPaperHeight = 2400;
  ComputePreviewGeometry(instance_, settings, client, &geometry);
  EXPECT_EQ(geometry.paper.cx, 2400);
  EXPECT_EQ(geometry.paper.cy, 1200);
  settings->iOrientation = OrientationValue(1);
  ComputePreviewGeometry(instance_, settings, client, &geometry);
  EXPECT_EQ(geometry.paper.cx, 1200);
  EXPECT_EQ(geometry.paper.cy, 2400);

  // A paper past the model's count, which no model hook describes, is the first record; a
  // negative one too.
  const PaperGeometry* first = instance_->descriptor->papers[0].portrait;
  // The indexes are tried in portrait, left set by the block above, so the first record's portrait
  // sizes are what must come back.
  for (LONG paper : {LONG(instance_->descriptor->paperCount) + 3, LONG(-1)}) {
    settings->iPaperSize = paper;
    ComputePreviewGeometry(instance_, settings, client, &geometry);
    EXPECT_EQ(geometry.paper.cx, first->width) << paper;
    EXPECT_EQ(geometry.paper.cy, first->height) << paper;
  }
}

// The screen point of a point in a window's client area.
POINT OnScreen(HWND window, POINT point) {
  ClientToScreen(window, &point);
  return point;
}

// Plays a drag by hand from the end hook: press near the sheet's corner, move to its centre,
// release. The offset must end near zero, and the mouse capture shows whether the preview took
// hold of the drag.
TEST_F(WatermarkPreview, DraggingPlacesTheWatermarkOnTheSheet) {
  LONG x = -1, y = -1;
  SIZE halfPixel{};  // hundredths of paper units
  bool capturedOutside = true, capturedInside = false, released = false;
  std::u16string xLabel;
  std::string picture = Picture("timbri-drag.png");
  EXPECT_EQ(Run("select 19013 1\npng \"" + picture +
                    "\"\nanswer No \"Salvare le modifiche?\"\n"
                    "sheet ok\n",
                [&](HWND page) {
                  WatermarkPageState* state = GetWatermarkState(page);
                  HWND preview = GetDlgItem(page, kPreviewControl);
                  ASSERT_NE(state, nullptr);
                  RECT client;
                  GetClientRect(preview, &client);
                  PreviewGeometry geometry;
                  ComputePreviewPage(state, client, &geometry);
                  // One pixel is paper.cx * 100 / width hundredths, so half a pixel is paper.cx *
                  // 50 / width. Letter drawn 64 pixels wide gives 2550 * 50 / 64 = 1992, about 20
                  // paper units.
                  halfPixel = {geometry.paper.cx * 50 / (geometry.page.right - geometry.page.left),
                               geometry.paper.cy * 50 / (geometry.page.bottom - geometry.page.top)};
                  // A click beside the sheet grabs nothing.
                  SetCursorPos(OnScreen(preview, {1, 1}).x, OnScreen(preview, {1, 1}).y);
                  SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
                  capturedOutside = GetCapture() == preview;
                  // Off the centre, then onto it.
                  POINT corner{geometry.page.left + 2, geometry.page.top + 2};
                  POINT centre{(geometry.page.left + geometry.page.right) / 2,
                               (geometry.page.top + geometry.page.bottom) / 2};
                  SetCursorPos(OnScreen(preview, corner).x, OnScreen(preview, corner).y);
                  SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner.x, corner.y));
                  capturedInside = GetCapture() == preview;
                  SetCursorPos(OnScreen(preview, centre).x, OnScreen(preview, centre).y);
                  SendMessageW(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
                  SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
                  released = GetCapture() != preview;
                  x = state->definition.x;
                  y = state->definition.y;
                  xLabel = TextOf(GetDlgItem(page, kXLabel));
                }),
            IDOK);
  EXPECT_FALSE(capturedOutside);
  EXPECT_TRUE(capturedInside);
  EXPECT_TRUE(released);
  // The sheet's centre pixel is its centre within half a pixel, which is some 20 paper units
  // at this scale, and a paper unit of rounding.
  EXPECT_LE(std::abs(x), halfPixel.cx + 100) << x;
  EXPECT_LE(std::abs(y), halfPixel.cy + 100) << y;
  // Bounds the tolerance itself: with a sheet drawn very small, half a pixel would cover so much
  // paper that the two checks above would prove little.
  EXPECT_LT(halfPixel.cx, 3000);
  EXPECT_NE(xLabel, u"");
}

}  // namespace

namespace {

// The preview of a page painted into a bitmap of the control's size: the pixels of a colour
// and the box they fill.
struct PaintedColour {
  int count = 0;
  // The box starts inside out, so the first matching pixel sets all four sides. Right and bottom
  // lie one past the last pixel; with no match the box stays inverted and is of use only together
  // with the count.
  RECT bounds{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
};
// Paints through the page's own paint function into an off-screen bitmap whose pixels can be read
// directly. Only exact matches of the colour count, so blended edge pixels are left out.
PaintedColour PaintPreview(HWND page, COLORREF colour) {
  HWND preview = GetDlgItem(page, kPreviewControl);
  RECT client;
  GetClientRect(preview, &client);
  HDC screen = GetDC(preview);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so row 0 is the top one. At 32 bits per pixel
  // rows have no padding, which lets a pixel be found at y * width + x.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PaintWatermarkPreview(memory, preview, GetWatermarkState(page));
  PaintedColour painted;
  auto* pixels = static_cast<const DWORD*>(bits);
  // A COLORREF keeps red in its low byte, while a 32-bit DIB pixel keeps blue there. Pure red,
  // 0x0000FF as a COLORREF, is therefore looked for as 0xFF0000; the top byte of the pixel carries
  // no colour and is masked off.
  DWORD wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (LONG y = 0; y < client.bottom; ++y)
    for (LONG x = 0; x < client.right; ++x)
      if ((pixels[y * client.right + x] & 0xFFFFFF) == wanted) {
        ++painted.count;
        painted.bounds = {std::min(painted.bounds.left, x), std::min(painted.bounds.top, y),
                          std::max(painted.bounds.right, x + 1),
                          std::max(painted.bounds.bottom, y + 1)};
      }
  // The bitmap has to leave the memory DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(preview, screen);
  return painted;
}
// The share of the bounding box that has the colour: 36 pixels in a box of 10 by 4 give 0.9.
// Without any pixel the box is still inverted, so 0 is returned before it is used.
double FillRatio(const PaintedColour& painted) {
  if (!painted.count) return 0;
  return double(painted.count) / ((painted.bounds.right - painted.bounds.left) *
                                  (painted.bounds.bottom - painted.bounds.top));
}

// What the themed road was asked.
struct ThemeLog {
  std::vector<std::string> calls;
  HWND window = nullptr;
};
// Global because the callback table takes plain functions, which have no other place to leave
// their record.
ThemeLog themeLog;
// Answers that the host is themed, which should make the preview ask for the themed background
// next; the order of the calls is checked through the log.
LONG_PTR Themed(HWND window, DriverInstance*) {
  themeLog.calls.push_back("themed");
  themeLog.window = window;
  return 1;
}
// Fills the rectangle with pure blue, a colour the test can then count to see that the background
// really was painted.
LONG_PTR DrawThemeBackground(HWND, DriverInstance*, HDC dc, const RECT* rect) {
  themeLog.calls.push_back("background");
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, rect, brush);
  DeleteObject(brush);
  return 1;
}

// The same text is painted at 19 and at 120 points. How full its box is tells the two drawings
// apart: a filled box comes close to 1, letters leave much of it empty.
TEST_F(WatermarkPreview, SmallTextsShowAsABoxAndThemesPaintTheBackground) {
  PaintedColour small, large, themedBlue;
  std::vector<std::string> calls;
  HWND themedWindow = nullptr, preview = nullptr;
  EXPECT_EQ(Run("select 19013 1\nanswer No \"Salvare le modifiche?\"\nsheet ok\n",
                [&](HWND page) {
                  WatermarkPageState* state = GetWatermarkState(page);
                  ASSERT_NE(state, nullptr);
                  preview = GetDlgItem(page, kPreviewControl);
                  // The state is changed directly and the entry is not saved; the scripted No
                  // answers the question about that change.
                  state->definition.red = 255;
                  state->definition.green = state->definition.blue = 0;
                  state->definition.angle = 0;
                  lstrcpyW(state->definition.text, u"URGENTE URGENTE");
                  state->definition.size = 19;
                  small = PaintPreview(page, RGB(255, 0, 0));
                  state->definition.size = 120;
                  large = PaintPreview(page, RGB(255, 0, 0));
                  // The themed road: the host's answer and its background.
                  themeLog = {};
                  DriverInstance* owner = InstanceOfState(state);
                  // The instance's table is exchanged for a local copy with two callbacks changed.
                  // It must be put back before this lambda ends, because the copy goes with it
                  // while the sheet still has to close.
                  DriverCallbackTable themed = *owner->callbackTable;
                  themed.hostIsAddOnThemed = Themed;
                  themed.hostDrawAddOnThemeBackground = DrawThemeBackground;
                  DriverCallbackTable* real = owner->callbackTable;
                  owner->callbackTable = &themed;
                  themedBlue = PaintPreview(page, RGB(0, 0, 255));
                  owner->callbackTable = real;
                  calls = themeLog.calls;
                  themedWindow = themeLog.window;
                }),
            IDOK);
  // 19 points and less: a filled box of the text's extent.
  EXPECT_GT(small.count, 20);
  EXPECT_GT(FillRatio(small), 0.85) << small.count;
  EXPECT_LT(FillRatio(large), 0.6) << large.count;
  EXPECT_EQ(calls, (std::vector<std::string>{"themed", "background"}));
  EXPECT_EQ(themedWindow, preview);
  // The sheet covers the middle of the control, so the blue that remains is the background beside
  // it.
  EXPECT_GT(themedBlue.count, 100);  // around the sheet
}

// Each GDI object the preview makes failing in turn: the preview paints what it can, and the
// next paint is whole again.
TEST_F(WatermarkPreview, APaintWhoseGdiObjectsFailDrawsWhatItCan) {
  int objects = 0, sweeps = 0;
  PaintedColour after;
  EXPECT_EQ(Run("select 19013 1\nanswer No \"Salvare le modifiche?\"\nsheet ok\n",
                [&](HWND page) {
                  WatermarkPageState* state = GetWatermarkState(page);
                  ASSERT_NE(state, nullptr);
                  state->definition.red = 255;
                  state->definition.green = state->definition.blue = 0;
                  HWND preview = GetDlgItem(page, kPreviewControl);
                  HDC dc = GetDC(preview);
                  platform::testing::FaultSweep sweep;
                  sweep.job = [&] { PaintWatermarkPreview(dc, preview, state); };
                  // Counts the rounds that were completed: the number must equal the objects
                  // reported by the sweep, so a paint that never came back from a failed object
                  // would show.
                  sweep.check = [&](int) { ++sweeps; };
                  objects = platform::testing::SweepFaultSite(
                      platform::testing::FaultSite::GdiObjectCreation, sweep);
                  ReleaseDC(preview, dc);
                  // A fresh paint with nothing failing must show the text again, so no failed
                  // round may have left the page's state damaged.
                  after = PaintPreview(page, RGB(255, 0, 0));
                }),
            IDOK);
  EXPECT_GT(objects, 3);  // the memory DC and bitmap, brushes and pens, the font
  EXPECT_EQ(sweeps, objects);
  EXPECT_GT(after.count, 20);
}

// The limit of 50 matters because PeekMessageW offers WM_PAINT again for as long as a window stays
// invalid, and the loop could then run without end.
void PumpMessages() {
  MSG message;
  for (int i = 0; i < 50 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Asks for help in four ways and compares the recorded WinHelp requests. With the size bar
// concerned the context is 19010; with no control focused, or through the sheet's help button, it
// is the page's 19000.
TEST_F(WatermarkSheet, F1ShowsTheHelpOfTheFocusOrThePage) {
  std::vector<platform::RecordedRequest> onKey, onHelp, onPage, onButton;
  EXPECT_EQ(Run("answer No \"Salvare le modifiche?\"\nsheet ok\n",
                [&](HWND page) {
                  // Returns the requests made since the last call and clears them, so each of the
                  // four steps is judged on its own request.
                  auto requests = [] {
                    std::vector<platform::RecordedRequest> made =
                        platform::RecordedRequests(platform::RequestKind::WinHelp);
                    platform::ClearRecordedRequests();
                    return made;
                  };
                  HWND bar = GetDlgItem(page, kSizeBar);
                  platform::ClearRecordedRequests();
                  // F1 in the sheet: the UI core's key hook hands it to the page.
                  SetFocus(bar);
                  platform::user::KeyDown(VK_F1);
                  platform::user::KeyUp(VK_F1);
                  // The simulated key only queues input, so the messages have to be dispatched
                  // before the request can be read.
                  PumpMessages();
                  onKey = requests();
                  // F1 where the window system's default processing asks for help.
                  HELPINFO info{sizeof info, HELPINFO_WINDOW, kSizeBar, bar, 0, {0, 0}};
                  SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
                  onHelp = requests();
                  // F1 with no control focused.
                  SetFocus(nullptr);
                  SendMessageW(page, WM_KEYDOWN, VK_F1, 0);
                  onPage = requests();
                  // Sends the page what the property sheet sends when its help button is pressed.
                  PSHNOTIFY help{};
                  help.hdr = {GetParent(page), 0, UINT(PSN_HELP)};
                  SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
                  onButton = requests();
                }),
            IDCANCEL);
  const std::u16string helpFile = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Velmar.HLP";
  struct Expected {
    const std::vector<platform::RecordedRequest>& made;
    UINT command;
    ULONG_PTR context;
  };
  for (const Expected& e :
       {Expected{onKey, HELP_CONTEXT, 19010}, Expected{onHelp, HELP_WM_HELP, 19010},
        Expected{onPage, HELP_CONTEXT, 19000}, Expected{onButton, HELP_CONTEXT, 19000}}) {
    SCOPED_TRACE(e.context);
    ASSERT_EQ(e.made.size(), 1u);
    EXPECT_EQ(e.made[0].command, e.command);
    EXPECT_EQ(e.made[0].data, e.context);
    EXPECT_EQ(e.made[0].texts.at(0), helpFile);
  }
}

// A sheet whose language module is one of the tests' own, VelmarL's with one option changed.
class WatermarkFixtureLanguage : public WatermarkSheet {
 protected:
  // A first sheet finds the printer interface's instance, whose language module the next
  // sheets then use.
  void Use(const char16_t* path) {
    // The sheets run on the printer interface's cached instance, not on the fixture's instance_,
    // so the language module must be exchanged there. That instance is known only after a sheet
    // has been built, hence the first one, which is cancelled at once.
    fixture_ = LoadLibraryW(path);
    ASSERT_NE(fixture_, nullptr) << GetLastError();
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript("sheet cancel\n", &error)) << error;
    // Cleared first, so the check after the call proves that this sheet was built and is not
    // satisfied by an instance noted in an earlier test.
    sheetInstance = nullptr;
    std::vector<BYTE> out(in_.size());
    DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                        reinterpret_cast<DEVMODEW*>(out.data()),
                        reinterpret_cast<DEVMODEW*>(in_.data()),
                        DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    ASSERT_NE(sheetInstance, nullptr);
    owner_ = sheetInstance;
    real_ = owner_->languageModule;
    owner_->languageModule = fixture_;
  }
  void TearDown() override {
    // The instance must get its own module back before the test's one is unloaded, or it would
    // hold a handle to a module that is gone. The checks allow for a Use that stopped halfway.
    if (real_) owner_->languageModule = real_;
    if (fixture_) FreeLibrary(fixture_);
    WatermarkSheet::TearDown();
  }
  HMODULE fixture_ = nullptr;
  HMODULE real_ = nullptr;
  DriverInstance* owner_ = nullptr;
};

// In greyscale mode the grey caption, bar and label take the place of the colour button. SB_LEFT
// goes to the top value, 255, and one line step left gives 254, which must reach red, green and
// blue alike.
TEST_F(WatermarkFixtureLanguage, GreyscaleModeChoosesAGreyLevel) {
  Use(u"C:\\WINDOWS\\system32\\WatermarkGreyLanguage.DLL");
  std::vector<bool> visible;
  LONG red = -1, green = -1, blue = -1;
  std::u16string greyLabel;
  EXPECT_EQ(Run("select 19013 1\nanswer No \"Salvare le modifiche?\"\nsheet ok\n",
                [&](HWND page) {
                  for (int id : {kGreyCaption, kGreyBar, kGreyLabel, kColorButton})
                    visible.push_back(IsWindowVisible(GetDlgItem(page, id)) &&
                                      IsWindowEnabled(GetDlgItem(page, id)));
                  Scroll(page, kGreyBar, SB_LEFT);
                  Scroll(page, kGreyBar, SB_LINELEFT);
                  WatermarkPageState* state = GetWatermarkState(page);
                  red = state->definition.red;
                  green = state->definition.green;
                  blue = state->definition.blue;
                  greyLabel = TextOf(GetDlgItem(page, kGreyLabel));
                }),
            IDOK);
  EXPECT_EQ(visible, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(red, 254);
  EXPECT_EQ(green, 254);
  EXPECT_EQ(blue, 254);
  EXPECT_EQ(greyLabel, u"254");
}

// Calls the add-on's command hook directly while the sheet is closing. The command's high word is
// the entry and its low word the action: 0 edits, 1 adds and 2 deletes, so (2 << 16) | 2 deletes
// entry 2. The fourth argument must be 6969 for the hook to act; with 7 it returns 0.
TEST_F(WatermarkFixtureLanguage, DialogModeRunsTheEditAndAddDialogsAndTheDeleteQuestion) {
  Use(u"C:\\WINDOWS\\system32\\WatermarkDialogLanguage.DLL");
  const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
  ASSERT_NE(module, nullptr);
  AddOnUICommandHook command = module->addOn->pfnUICommand;
  ASSERT_NE(command, nullptr);
  size_t pages = 0;
  LONG_PTR edited = -1, added = -1, deleted = -1, otherAddOn = -1, pastTheList = -1,
           deletedPastTheList = -1;
  int32_t editCount = -1, selected = -1;
  sheetEnd = [&](HWND frame) {
    platform::comctl::SheetStatus status;
    ASSERT_TRUE(platform::comctl::GetSheetStatus(frame, &status));
    pages = status.pages.size();
    // The sheet's working values, as the dialogs see them.
    DriverInstance* instance = owner_;
    const DriverCallbackTable* table = instance->callbackTable;
    // A hidden window to attach the dialog state to. The state is destroyed before it at the end
    // of the callback.
    HWND probe =
        CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 1, 1, frame, nullptr, nullptr, nullptr);
    void* state = table->hostCreateAddOnDialogState(instance, probe, 0, nullptr, nullptr);
    ASSERT_NE(state, nullptr);
    // The record the commands read and change, so `part` shows the effect of each command right
    // after it returns.
    CompleteDevmode* working = table->hostGetAddOnSettings(instance, state);
    WatermarkSettings* part = WatermarkSettingsOf(*module, working, instance->completeSize);
    ASSERT_NE(part, nullptr);
    part->wmSelectedItem = 9;  // past the list: the edit dialog's OK writes nothing
    pastTheList = command(frame, instance, working, 6969, 9 << 16);
    part->wmSelectedItem = 3;
    otherAddOn = command(frame, instance, working, 7, 3 << 16);
    edited = command(frame, instance, working, 6969, 3 << 16);
    // 1 here also shows that the edit past the list before it was not counted, although its dialog
    // was closed with OK.
    editCount = part->wmEditCount;
    added = command(frame, instance, working, 6969, 1);
    selected = part->wmSelectedItem;
    // Entry 5, COPIA, moves into place 2, as on the page. The command after it names entry 9,
    // which does not exist, so no question comes up and the script needs no second answer.
    deleted = command(frame, instance, working, 6969, (2 << 16) | 2);
    deletedPastTheList = command(frame, instance, working, 6969, (9 << 16) | 2);
    table->hostDestroyAddOnState(instance, state);
    DestroyWindow(probe);
  };
  std::string error;
  // The steps after "sheet ok" serve the dialogs opened from the end hook, in the order of the
  // commands: ALTRO for the entry past the list, NUOVO for entry 3, then button 2 to cancel the
  // add dialog. The command for the other add-on opens no dialog and so uses up no step.
  ASSERT_TRUE(platform::user::LoadScript(
      "sheet ok\ntype 19002 ALTRO\nclick 1\ntype 19002 NUOVO\npng \"" +
          Picture("modifica-timbro.png") + "\"\nclick 1\npng \"" + Picture("aggiungi-timbro.png") +
          "\"\nclick 2\n"
          "answer Yes \"Eliminare il timbro selezionato?\"\n",
      &error))
      << error;
  out_.assign(in_.size(), 0);
  DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                      reinterpret_cast<DEVMODEW*>(out_.data()),
                      reinterpret_cast<DEVMODEW*>(in_.data()),
                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
  EXPECT_TRUE(platform::user::ScriptProblems().empty()) << platform::user::ScriptProblems().front();
  EXPECT_EQ(pages, 1u);  // no watermark page in dialog mode
  EXPECT_EQ(pastTheList, 0);
  EXPECT_EQ(Entry(9), u"");
  EXPECT_EQ(Entry(6), u"");
  EXPECT_EQ(otherAddOn, 0);
  EXPECT_EQ(edited, 1);
  EXPECT_EQ(editCount, 1);
  EXPECT_EQ(Entry(3), u"0,0,192,192,192,450,400,0,0,256,Courier New,NUOVO");
  EXPECT_EQ(added, 0);  // cancelled
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(deletedPastTheList, 0);  // asked nothing
  EXPECT_EQ(Entry(2), u"0,0,192,192,192,450,400,0,0,261,Times New Roman,COPIA");
  EXPECT_EQ(Entry(5), u"");
  std::vector<std::u16string> captions;
  // The windows shown are searched by caption, which proves that edit and add each opened their
  // own dialog.
  for (const platform::user::UnscriptedAnswer& shown : platform::user::ShownModalWindows())
    captions.push_back(shown.caption);
  EXPECT_NE(std::find(captions.begin(), captions.end(), u"Modifica timbro"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), u"Aggiungi timbro"), captions.end());
}

TEST_F(WatermarkSheet, OutsideDialogModeNoCommandRunsAnything) {
  // The hook is called without a sheet here, so the module's global record is given the ordinary
  // language module by hand, and set back to null afterwards for the tests that follow.
  watermarkModule.languageModule = instance_->languageModule;
  // The three commands are the edit of entry 3, an add and the delete of entry 2, built as in the
  // dialog mode test. Each must return 0, and no delete question may appear.
  for (ULONG_PTR command : {ULONG_PTR(3) << 16, ULONG_PTR(1), (ULONG_PTR(2) << 16) | 2})
    EXPECT_EQ(WatermarkCommandHook(nullptr, instance_, nullptr, 6969, command), 0) << command;
  watermarkModule.languageModule = nullptr;
  EXPECT_TRUE(platform::user::RecordedMessageBoxes().empty());
}

}  // namespace
