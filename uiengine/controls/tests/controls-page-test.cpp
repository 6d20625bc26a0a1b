// The controls page of the test language module end to end: a modal dialog whose controls carry
// records of the built-in types, run by a page procedure that plays the page engine's part (Init,
// Refresh, commands, owner drawing and colours through the type table's dispatchers), driven by
// a script. The working copy's bytes and the host's event log show what the clicks did; the
// screenshots show the controls.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <platform/testing-png.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/controls/control-multi-select-internal.h"
#include "uiengine/classes/class-owner-button-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/host-double.h"
#include "uiengine/testing/fixtures/ui-test-resources.h"
#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

using platform::testing::PngImage;
using platform::testing::ReadPng;

// A control's window rectangle in the dialog window's picture.
RECT PlaceInPicture(HWND dialog, int id) {
  RECT window, rect;
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  OffsetRect(&rect, -window.left, -window.top);
  return rect;
}

// The page engine's part: the state at WM_INITDIALOG, every record's Init and Refresh, then
// each command, draw, measure and colour request to the record that owns the control, and a
// refresh of every control after a change.
struct ControlsPage {
  UIPageEntry* entry;
  std::vector<UIControlRecord>* records;
  HWND dialog = nullptr;
  std::vector<BYTE> working;       // the working copy as the page closed
  RECT buttonArea{};               // the bitmap button in the dialog's picture
  RECT bitmapListArea{};           // the bitmap list's client area in the dialog's picture
  bool multiSelect = false;        // the page's multi-select list wants the sheet's scratch block
  int multiSelectItems = 0;        // its items as the page closed
  std::vector<int> multiSelected;  // its selected items as the page closed
  RECT multiSelectArea{};          // its client area in the dialog's picture
  std::vector<LONG_PTR> helpContexts;         // what "commdlg_help" asked for
  std::pair<DWORD, DWORD> fileNameSelection;  // the file name's selection as the page closed
};
ControlsPage* currentPage = nullptr;

const UIControlRecord* OwnerOf(UISheetState* state, LONG_PTR id) {
  for (const UIControlRecord& record : *currentPage->records)
    if (ControlOwnsControl(&record, state, id)) return &record;
  return nullptr;
}

void RefreshAll(HWND dialog, UISheetState* state) {
  for (const UIControlRecord& record : *currentPage->records)
    ControlRefresh(dialog, &record, state);
}

INT_PTR CALLBACK ControlsPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    currentPage->dialog = dialog;
    UISheetState* state = GetSheetState(dialog, currentPage->entry);
    if (!state) return TRUE;
    if (currentPage->multiSelect) AllocMultiSelectBuffer(dialog);
    for (const UIControlRecord& record : *currentPage->records)
      ControlInit(dialog, &record, state, 1);
    RefreshAll(dialog, state);
    ReleaseSheetState(dialog);
    currentPage->buttonArea = PlaceInPicture(dialog, kBitmapButton);
    currentPage->bitmapListArea = PlaceInPicture(dialog, kBitmapList);
    InflateRect(&currentPage->bitmapListArea, -2, -2);
    currentPage->multiSelectArea = PlaceInPicture(dialog, kMultiSelectList);
    InflateRect(&currentPage->multiSelectArea, -2, -2);
    return TRUE;
  }
  UISheetState* state = GetSheetState(dialog, nullptr);
  if (!state) return FALSE;
  INT_PTR answer = FALSE;
  if (message == uiCoreProcess.commonDialogHelpMessage) {
    currentPage->helpContexts.push_back(state->fileDialogHelpContext);
    ReleaseSheetState(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND: {
      LONG_PTR id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        ReleaseSheetState(dialog);
        EndDialog(dialog, static_cast<INT_PTR>(id));
        return TRUE;
      }
      if (const UIControlRecord* record = OwnerOf(state, id)) {
        if (ControlCommand(dialog, record, state, id, HIWORD(wParam), 0)) RefreshAll(dialog, state);
        answer = TRUE;
      }
      break;
    }
    case WM_DRAWITEM:
      if (const UIControlRecord* record = OwnerOf(state, static_cast<LONG_PTR>(wParam)))
        answer = ControlDrawItem(dialog, record, state, static_cast<LONG_PTR>(wParam),
                                 reinterpret_cast<DRAWITEMSTRUCT*>(lParam)) != 0;
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
      break;
    case WM_MEASUREITEM:
      if (const UIControlRecord* record = OwnerOf(state, static_cast<LONG_PTR>(wParam)))
        answer = ControlMeasureItem(dialog, record, state, static_cast<LONG_PTR>(wParam),
                                    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) != 0;
      break;
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (const UIControlRecord* record =
              OwnerOf(state, GetDlgCtrlID(reinterpret_cast<HWND>(lParam))))
        answer = static_cast<INT_PTR>(
            ControlCtlColor(dialog, record, state, reinterpret_cast<HDC>(wParam), message));
      break;
    case WM_DESTROY: {
      currentPage->multiSelectItems =
          static_cast<int>(SendDlgItemMessageW(dialog, kMultiSelectList, LB_GETCOUNT, 0, 0));
      SendDlgItemMessageW(dialog, kFileNameEdit, EM_GETSEL,
                          reinterpret_cast<WPARAM>(&currentPage->fileNameSelection.first),
                          reinterpret_cast<LPARAM>(&currentPage->fileNameSelection.second));
      currentPage->multiSelected.clear();
      for (int i = 0; i < currentPage->multiSelectItems; ++i)
        if (SendDlgItemMessageW(dialog, kMultiSelectList, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
          currentPage->multiSelected.push_back(i);
      for (const UIControlRecord& record : *currentPage->records)
        ControlDestroy(dialog, &record, state);
      auto* working = reinterpret_cast<BYTE*>(WorkingValues(state));
      currentPage->working.assign(working, working + state->valueLength);
      ReleaseSheetState(dialog);
      DestroySheetState(dialog);
      return FALSE;
    }
  }
  ReleaseSheetState(dialog);
  return answer;
}

std::string ScreenshotPath(const std::string& name) {
  std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_UIENGINE_SCREENSHOTS);
  EXPECT_EQ(system(mkdir.c_str()), 0);
  return std::string(VELMAR_UIENGINE_SCREENSHOTS) + "/" + name;
}

class ControlsPageTest : public SheetTest {
 protected:
  // Runs the page modally with the script; the working copy is kept as the page closes.
  void Run(const std::string& script) {
    ASSERT_EQ(std::u16string(uiCoreProcess.classPrefix), u"CONFIG");
    descriptor_.page.templateId = kControlsPage;
    descriptor_.page.controlCount = static_cast<LONG_PTR>(records_.size());
    descriptor_.page.controls = records_.data();
    host_.pageList = {1, &descriptor_, 0, 0, 0, 0, 0};
    entry_ = host_.PageEntryFor(&descriptor_.page);
    page_.entry = &entry_;
    page_.records = &records_;
    currentPage = &page_;
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript(script, &error)) << error;
    DialogBoxParamW(language_, MAKEINTRESOURCEW(kControlsPage), nullptr, ControlsPageProc, 0);
    EXPECT_TRUE(platform::user::ScriptProblems().empty());
    platform::user::ClearScriptRecords();
  }
  // A 32-bit value of the working copy as the page closed.
  LONG Value(size_t offset) {
    LONG value = 0;
    if (offset + sizeof value <= page_.working.size())
      memcpy(&value, page_.working.data() + offset, sizeof value);
    return value;
  }

  PageDescriptor descriptor_{};
  ControlsPage page_{};
};

UIControlRecord Record(LONG_PTR type, LONG_PTR id, LONG_PTR offset, LONG_PTR eventId = 0) {
  UIControlRecord record = MakeRecord(type, id, eventId);
  record.iValueOffset = offset;
  return record;
}

PngImage Shot(const std::string& name) {
  PngImage image;
  EXPECT_TRUE(ReadPng(ScreenshotPath(name), &image)) << name;
  return image;
}

TEST_F(ControlsPageTest, ButtonsChecksAndRadiosDrivenByAScript) {
  static const UIListEntry captions[] = {{kFirstCaption, -1}};
  static const UIListEntry radios[] = {{kFirstCaption, -1},
                                       {kFirstCaption, -1},
                                       {kFirstCaption, -1}};
  static const UIListEntry bitmaps[] = {{kButtonBitmaps, -1}};
  static const UIListEntry twoBitmaps[] = {{kTwoButtonBitmaps, -1}};
  records_ = {Record(0, kEmptyStatic, -1),         Record(3, kEmptyGroupBox, -1),
              Record(0, kHashStatic, -1),          Record(4, kFirstRadio, 0x104),
              Record(7, kCheckBox, 0x100),         Record(19, kPushButton, 0x108),
              Record(24, kCountButton, 0x10C, 70), Record(25, kBitmapButton, 0x110),
              Record(25, kQuietBitmapButton, -1)};
  records_[0].nEntries = 1;
  records_[0].pEntries = captions;
  records_[3].nEntries = 3;
  records_[3].pEntries = radios;
  records_[7].nEntries = 1;
  records_[7].pEntries = bitmaps;
  records_[8].nEntries = 1;
  records_[8].pEntries = twoBitmaps;
  host_.onEvent = [](UIHostEvent* event) -> LONG_PTR {
    return event->code == UIEV_CHANGED ? DefaultControlEvent(event) : 0;
  };
  std::string before = ScreenshotPath("controls-buttons.png");
  std::string pressed = ScreenshotPath("controls-bitmap-button-pressed.png");
  Run("click 1120\nclick 1112\nclick 1130\nclick 1130\nclick 1131\nclick 1132\npng " + before +
      "\npress 1132\npng " + pressed + "\nrelease\nkey ESCAPE\n");
  EXPECT_EQ(Value(0x100), 1);
  EXPECT_EQ(Value(0x104), 2);
  EXPECT_EQ(Value(0x108), 2);
  EXPECT_EQ(Value(0x10C), 1);
  EXPECT_EQ(Value(0x110), 2);
  EXPECT_EQ(host_.EventCount(70, UIEV_CHANGED), 1);
  EXPECT_EQ(host_.EventCount(70, UIEV_INIT), 1);
  EXPECT_EQ(host_.EventCount(70, UIEV_DESTROY), 1);

  // The normal bitmap's arrow is black on silver; the pressed one's white on grey, while held.
  PngImage normal = Shot("controls-buttons.png");
  PngImage held = Shot("controls-bitmap-button-pressed.png");
  RECT area = page_.buttonArea;
  EXPECT_GT(normal.Count(area, RGB(0, 0, 0)), 20);
  EXPECT_EQ(normal.Count(area, RGB(255, 255, 255)), 0);
  EXPECT_GT(held.Count(area, RGB(255, 255, 255)), 20);
  EXPECT_GT(held.Count(area, RGB(128, 128, 128)), 100);
}

// The controls page's list, text and file-name records; the file name browses with the save
// dialog of its entries.
void ListAndTextRecords(std::vector<UIControlRecord>* records) {
  static const UIListEntry papers[] = {{kLetterChoice, -1}, {kLegalChoice, -1}, {kA4Choice, -1}};
  static const UIListEntry shapes[] = {{kStripDescriptor, 0},
                                       {kFrameChoice, -1},
                                       {kDiscChoice, -1},
                                       {kTriangleChoice, -1},
                                       {kCrossChoice, -1}};
  static const UIListEntry fileName[] = {{kFileNameLimit, 0},
                                         {kSaveDialogText, 0},
                                         {kSettingsExtension, 0},
                                         {kSettingsFilter, 0}};
  static const UIListEntry nothingChosen[] = {{kNothingChosenText, 0}};
  *records = {Record(5, kComboBox, 0x114, 91),     Record(6, kListBox, 0x118),
              Record(26, kBitmapList, 0x11C),      Record(27, kBitmapCombo, 0x120),
              Record(8, kTextEdit, 0x200),         Record(10, kFileNameEdit, 0x240, 92),
              Record(14, kMultiSelectList, 0x180), Record(32, kWidthMinimum, -1)};
  std::vector<UIControlRecord>& r = *records;
  for (int i : {0, 1}) r[i].nEntries = 3, r[i].pEntries = papers;
  for (int i : {2, 3}) r[i].nEntries = 5, r[i].pEntries = shapes;
  r[4].iLength = 16;
  r[5].iLength = 64;
  r[5].nEntries = 4;
  r[5].pEntries = fileName;
  r[6].iLength = 3;
  r[6].nEntries = 1;
  r[6].pEntries = nothingChosen;
}

class ControlsPageListsTest : public ControlsPageTest {
 protected:
  void SetUp() override {
    ControlsPageTest::SetUp();
    ListAndTextRecords(&records_);
    host_.answers[27] = 1182;
    host_.answers[29] = 3900;
    host_.answers[33] = 300;
    host_.onEvent = [this](UIHostEvent* event) -> LONG_PTR {
      if (event->code == UIEV_FILL && event->controlId == kMultiSelectList) {
        static const std::vector<std::pair<LONG, std::u16string>> finishers = {{10, u"Stapler"},
                                                                               {20, u"Puncher"},
                                                                               {30, u"Folder"}};
        auto callback = reinterpret_cast<LONG_PTR(
            CALLBACK*)(MultiSelectFillEvent*, const MultiSelectHostEntry*)>(host_.eventContext);
        for (const auto& [value, text] : finishers) {
          std::vector<BYTE> entry(sizeof(LONG) + (text.size() + 1) * sizeof(WCHAR), 0);
          memcpy(entry.data(), &value, sizeof value);
          memcpy(entry.data() + sizeof(LONG), text.c_str(), text.size() * sizeof(WCHAR));
          callback(reinterpret_cast<MultiSelectFillEvent*>(event),
                   reinterpret_cast<MultiSelectHostEntry*>(entry.data()));
        }
        return 1;
      }
      return event->code == UIEV_CHANGED ? DefaultControlEvent(event) : 0;
    };
    page_.multiSelect = true;
  }
  std::u16string Text(size_t offset) {
    std::u16string stored;
    for (size_t at = offset; at + 1 < page_.working.size(); at += 2) {
      auto c = static_cast<WCHAR>(page_.working[at] | (page_.working[at + 1] << 8));
      if (!c) break;
      stored.push_back(c);
    }
    return stored;
  }
  // The host's change events of an event id with a notification code (and, for the file name,
  // the control it came from).
  int Changes(LONG_PTR eventId, LONG_PTR code, LONG_PTR controlId = 0) {
    int count = 0;
    for (const UIHostEvent& event : host_.events)
      count += event.eventId == eventId && event.code == UIEV_CHANGED && event.value == code &&
               (!controlId || reinterpret_cast<LONG_PTR>(event.extra) == controlId);
    return count;
  }
};

TEST_F(ControlsPageListsTest, ListsAndTextsDrivenByAScript) {
  std::string picture = ScreenshotPath("controls-lists-and-texts.png");
  Run("select 1140 \"A4\"\n"
      "select 1141 1\n"
      "select 1142 2\n"
      "select 1143 3\n"
      "type 1150 \"C:\\\\new\"\n"
      "png " +
      picture +
      "\n"
      "key ESCAPE\n");
  EXPECT_EQ(Value(0x114), 2);
  EXPECT_EQ(Value(0x118), 1);
  EXPECT_EQ(Value(0x11C), 2);
  EXPECT_EQ(Value(0x120), 3);
  EXPECT_EQ(Value(0x180), 0);
  ASSERT_EQ(page_.multiSelectItems, 4);
  EXPECT_EQ(Text(0x200), u"C:\\new");
  EXPECT_GE(Changes(91, CBN_SELCHANGE), 1);

  // The strip's dark green is left out; the selected item is in the highlight colours.
  PngImage shot = Shot("controls-lists-and-texts.png");
  RECT area = page_.bitmapListArea;
  EXPECT_EQ(shot.Count(area, RGB(0, 128, 0)), 0);
  EXPECT_GT(shot.Count(area, GetSysColor(COLOR_HIGHLIGHT)), 100);
  EXPECT_GT(shot.Count(area, RGB(255, 0, 0)), 10);  // the cross below the selected triangle
}

// Clicks on the multi-select list: each toggles its item, the chosen values are stored in the
// order chosen, and the nothing-chosen entry clears the others.
TEST_F(ControlsPageListsTest, TheMultiSelectListTakesScriptedClicks) {
  const struct {
    const char* what;
    const char* clicks;
    LONG stored[3];
    std::vector<int> selected;  // the list's selected items as the page closed
  } cases[] = {
      {"two chosen", "select 1160 \"Puncher\"\nselect 1160 \"Stapler\"\n", {20, 10, 0}, {1, 2}},
      {"the first chosen deselected",
       "select 1160 \"Stapler\"\nselect 1160 \"Puncher\"\nselect 1160 \"Stapler\"\n"
       "select 1160 \"Folder\"\n",
       {20, 30, 0},
       {2, 3}},
      {"nothing chosen clears the others",
       "select 1160 \"Stapler\"\nselect 1160 \"Folder\"\nselect 1160 0\n",
       {0, 0, 0},
       {0}},
      {"the last deselected", "select 1160 \"Folder\"\nselect 1160 \"Folder\"\n", {0, 0, 0}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string picture = ScreenshotPath("controls-multi-select.png");
    Run(std::string(c.clicks) + "png " + picture + "\nkey ESCAPE\n");
    EXPECT_EQ(Value(0x180), c.stored[0]);
    EXPECT_EQ(Value(0x184), c.stored[1]);
    EXPECT_EQ(Value(0x188), c.stored[2]);
    EXPECT_EQ(page_.multiSelected, c.selected);
    // The chosen items are drawn in the highlight colour.
    PngImage shot = Shot("controls-multi-select.png");
    EXPECT_GT(shot.Count(page_.multiSelectArea, GetSysColor(COLOR_HIGHLIGHT)),
              100 * static_cast<int>(c.selected.size()));
  }
}

// What the file dialog shows as it opens: the title after the second comma, the name typed in
// the field, the filter's two types with the first chosen, Help and no read-only box; the path
// chosen is selected from its first backslash.
struct FileDialogLook {
  std::u16string caption, name;
  std::vector<std::u16string> types;
  LRESULT chosenType = -1;
  bool help = false, readOnlyBox = true;
};
FileDialogLook fileDialogLook;
HHOOK fileDialogWatch = nullptr;

std::u16string TextOf(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

LRESULT CALLBACK WatchFileDialog(int code, WPARAM wParam, LPARAM lParam) {
  auto dialog = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE && GetDlgItem(dialog, cmb1) && GetDlgItem(dialog, edt1)) {
    fileDialogLook.caption = TextOf(dialog);
    fileDialogLook.name = TextOf(GetDlgItem(dialog, edt1));
    LRESULT count = SendDlgItemMessageW(dialog, cmb1, CB_GETCOUNT, 0, 0);
    fileDialogLook.types.clear();
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR text[256] = {};
      SendDlgItemMessageW(dialog, cmb1, CB_GETLBTEXT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(text));
      fileDialogLook.types.push_back(text);
    }
    fileDialogLook.chosenType = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
    // The dialog itself may not show yet: its items' own visibility.
    auto shown = [&](int id) {
      return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
    };
    fileDialogLook.help = shown(pshHelp);
    fileDialogLook.readOnlyBox = shown(chx1);
  }
  return CallNextHookEx(fileDialogWatch, code, wParam, lParam);
}

TEST_F(ControlsPageListsTest, TheBrowseShowsWhatItsEntriesAskAndSelectsThePathChosen) {
  fileDialogLook = {};
  fileDialogWatch = SetWindowsHookExW(WH_CBT, WatchFileDialog, nullptr, GetCurrentThreadId());
  Run("type 1151 \"old.sav\"\n"
      "click 1152\n"
      "answer-file \"C:\\\\WINDOWS\\\\mine.sav\"\n"
      "key ESCAPE\n");
  UnhookWindowsHookEx(fileDialogWatch);
  EXPECT_EQ(fileDialogLook.caption, u"Save the settings as");
  EXPECT_EQ(fileDialogLook.name, u"old.sav");
  EXPECT_EQ(fileDialogLook.types,
            (std::vector<std::u16string>{u"Settings files (*.sav)", u"All files (*.*)"}));
  EXPECT_EQ(fileDialogLook.chosenType, 0);
  EXPECT_TRUE(fileDialogLook.help);
  EXPECT_FALSE(fileDialogLook.readOnlyBox);
  EXPECT_EQ(Text(0x240), u"C:\\WINDOWS\\mine.sav");
  EXPECT_EQ(page_.fileNameSelection, (std::pair<DWORD, DWORD>{2, 19}));
}

TEST_F(ControlsPageListsTest, TheFileNameBrowsesWithTheSaveDialog) {
  Run("click 1152\n"
      "click 1038\n"
      "answer-cancel\n"
      "click 1152\n"
      "answer-file \"C:\\\\WINDOWS\\\\mine.sav\"\n"
      "key ESCAPE\n");
  EXPECT_EQ(Text(0x240), u"C:\\WINDOWS\\mine.sav");
  EXPECT_EQ(page_.helpContexts, (std::vector<LONG_PTR>{kFileDialogHelp}));
  EXPECT_EQ(Changes(92, BN_CLICKED, kBrowseButton), 2);
}

}  // namespace
