// The watermark page in a real document sheet: DocumentPropertiesW on a printer of the first
// model, the sheet made of a one-page list of the test's and the page the watermark module's
// sheet hook adds, a script of what the user does and what the page, its list file and the
// DEVMODE given back show afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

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
#include "shared/ui-func-table.h"
#include "watermark/list-file-private.h"
#include "watermark/model-data-private.h"
#include "watermark/page-private.h"

namespace {

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";
constexpr LONG_PTR kQualityTemplate = 3000;

// The models bring no page list yet: the sheet gets one page of its own before the watermark
// page.
const PageDescriptor kQualityPage[] = {
    {-1, {kQualityTemplate, 0, -1, 0, 0, nullptr, 0, nullptr, 0, 1, 0, 0}}};
const PageList kPages = {1, kQualityPage, 0, 0, 0, 0, 0};

UIFuncTable* uiTable = nullptr;
decltype(UIFuncTable::createPropertyPages) realCreatePages = nullptr;
DriverCallbackTable withPages;
const void* TestPageList(SheetSession*) { return &kPages; }
LONG_PTR CreatePagesWithTestList(const DriverCallbackTable* table, SheetSession* session) {
  withPages = *table;
  if (!withPages.getSheetPageList(session)) withPages.getSheetPageList = TestPageList;
  return realCreatePages(&withPages, session);
}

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

class WatermarkSheet : public driver_tests::DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel);
    uiTable = instance_->uiFuncTable;
    realCreatePages = uiTable->createPropertyPages;
    uiTable->createPropertyPages = CreatePagesWithTestList;
    platform::comctl::SetSheetEndHook(&SheetEndHook);
    WCHAR name[kWatermarkPathChars];
    GetWatermarkListFileName(instance_->languageModule, name, kWatermarkPathChars, instance_,
                             nullptr);
    listFile_ = name;
    LONG size =
        DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
    ASSERT_EQ(size, LONG(instance_->devmodeSize));
    in_.assign(size, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                  reinterpret_cast<DEVMODEW*>(in_.data()), nullptr, DM_OUT_BUFFER),
              IDOK);
  }
  void TearDown() override {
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
    EXPECT_TRUE(platform::user::LoadScript("sheet-tab \"Timbri\"\n" + script, &error)) << error;
    out_.assign(in_.size(), 0);
    LONG result = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                      reinterpret_cast<DEVMODEW*>(out_.data()),
                                      reinterpret_cast<DEVMODEW*>(in_.data()),
                                      DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_TRUE(platform::user::ScriptProblems().empty())
        << platform::user::ScriptProblems().front();
    sheetEnd = nullptr;
    return result;
  }
  WatermarkSettings* PartOf(std::vector<BYTE>& record) {
    const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
    EXPECT_NE(module, nullptr);
    return module ? WatermarkSettingsOf(*module, record.data(), record.size()) : nullptr;
  }
  std::u16string Entry(LONG n) {
    WCHAR key[16], value[kWatermarkValueChars];
    wsprintfW(key, u"Item%d", n);
    GetPrivateProfileStringW(kModel, key, u"", value, kWatermarkValueChars, listFile_.c_str());
    return value;
  }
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
  // Pictures stay beside the test program, for a person to look at.
  static std::string Picture(const char* name) {
    return std::filesystem::current_path().string() + "/" + name;
  }

  std::u16string listFile_;
  std::vector<BYTE> in_, out_;
};

TEST_F(WatermarkSheet, TheSeededListShowsAndAnAddedWatermarkIsSelected) {
  std::vector<std::u16string> rows;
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
}

}  // namespace

namespace {

struct RowCase {
  const char* script;
  int32_t selected;
  bool deleteEnabled;
  LONG result;  // IDCANCEL: the settings came back as they were
};

TEST_F(WatermarkSheet, ARowSelectsItsEntry) {
  const RowCase cases[] = {
      {"select 19013 3\n", 3, true, IDOK},
      {"select 19013 3\nselect 19013 0\n", 0, false, IDCANCEL},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.script);
    bool deleteEnabled = !c.deleteEnabled, updateEnabled = true;
    std::u16string text;
    EXPECT_EQ(Run(std::string(c.script) + "sheet ok\n",
                  [&](HWND page) {
                    deleteEnabled = IsWindowEnabled(GetDlgItem(page, kDeleteButton));
                    updateEnabled = IsWindowEnabled(GetDlgItem(page, kUpdateButton));
                    text = TextOf(GetDlgItem(page, kTextEdit));
                  }),
              c.result);
    if (c.result == IDOK) EXPECT_EQ(PartOf(out_)->wmSelectedItem, c.selected);
    EXPECT_EQ(deleteEnabled, c.deleteEnabled);
    EXPECT_FALSE(updateEnabled);
    EXPECT_EQ(text, c.selected ? u"BOZZA" : u"");
  }
}

struct OptionCase {
  const char* clicks;
  bool outline, outlineEnabled, transparent, transparentEnabled;
};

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
void Click(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

TEST_F(WatermarkSheet, ScrollBarsStepAndShowTheirValues) {
  struct Seen {
    LONG size;
    std::u16string label;
  };
  std::vector<Seen> sizes, angles;
  std::vector<LONG> xs;
  std::vector<std::u16string> xLabels;
  LONG centred = -1;
  EXPECT_EQ(Run("select 19013 1\nsheet ok\n",
                [&](HWND page) {
                  WatermarkPageState* state = GetWatermarkState(page);
                  ASSERT_NE(state, nullptr);
                  for (int code : {SB_LEFT, SB_RIGHT, SB_LINELEFT, SB_PAGELEFT}) {
                    Scroll(page, kSizeBar, code);
                    sizes.push_back({state->definition.size, TextOf(GetDlgItem(page, kSizeLabel))});
                  }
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
                  Scroll(page, kXBar, SB_LINERIGHT);
                  xs.push_back(state->definition.x);
                  xLabels.push_back(TextOf(GetDlgItem(page, kXLabel)));
                  Scroll(page, kXBar, SB_THUMBPOSITION, -20);
                  xs.push_back(state->definition.x);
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
  EXPECT_EQ(boxes.back().text, u"RISERVATO");
}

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
  EXPECT_EQ(Run("select 19013 3\ntype 19002 Z\nanswer No \"Salvare le modifiche?\"\nsheet-tab 0\n"
                "sheet ok\n"),
            IDOK);
  boxes = platform::user::RecordedMessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, u"Salvare i cambiamenti apportati a \n BOZZA");
  EXPECT_EQ(Entry(3), u"0,0,192,192,192,450,400,0,0,256,Courier New,BOZZA");
}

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

TEST_F(WatermarkSheet, TheColourAndFontDialogsChangeTheWatermark) {
  COLORREF color = 0;
  LONG size = 0, weight = 0;
  std::u16string face, sizeLabel;
  EXPECT_EQ(Run("select 19013 1\nclick 19006\nanswer-color 10 20 30\nclick 19003\n"
                "answer-font Arial 48 bold\nanswer No \"Salvare le modifiche?\"\nsheet ok\n",
                [&](HWND page) {
                  WatermarkPageState* state = GetWatermarkState(page);
                  ASSERT_NE(state, nullptr);
                  color = RGB(state->definition.red, state->definition.green,
                              state->definition.blue);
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
