// The paper page's page-list and chapter controls through the model's dispatcher, over a printer
// of the installed driver set with the page-list add-on's stand-in: the messages of the results,
// the page-list box's lines, the chapter buttons' edits of the list and the duplex lock of the
// user-defined pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/user.h>

#include "printerui/items/item-handler-internal.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/page-list-add-on.h"
#include "settings/model/model-settings.h"
#include "settings/model/sheet-items.h"
#include "shared/model-descriptor.h"

namespace {

constexpr int kPageListBox = 2098;
constexpr int kChapterBox = 2047;

class PageListControls : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    ASSERT_TRUE(page_list_add_on::Install(VELMAR_PAGE_LIST_ADD_ON));
    DriverInstances::SetUp();
    UseModelPrinter(u"Lists Desk", kModelTable[1].name);
    StartFromDefaults(true);
    part_ = GetModelDocPart(instance_, settings());
    ASSERT_NE(part_, nullptr);
    page_ = CreateWindowExW(0, u"Static", u"Carta", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                            nullptr, nullptr, nullptr);
    pageList_ = Child(u"ListBox", kPageListBox, LBS_NOTIFY | LBS_USETABSTOPS);
    // The tray and medium lists as the UI core fills them from their records: the trays the
    // printer has (trays 1-3 without the options), each line's item data its tray table row; the
    // media, each line's item data its media table row.
    trays_ = Child(u"ComboBox", kPageListBox + 6, CBS_DROPDOWNLIST);
    for (int tray = 1; tray <= 3; ++tray) AddItem(trays_, String(7367 + tray).c_str(), tray);
    media_ = Child(u"ComboBox", kPageListBox + 9, CBS_DROPDOWNLIST);
    int row = 0;
    for (UINT id : {7286u, 7287u, 7288u, 7292u}) AddItem(media_, String(id).c_str(), row++);
    pageText_ = Child(u"Edit", kPageListBox + 13);
    chapters_ = Child(u"ListBox", kChapterBox, LBS_NOTIFY | LBS_USETABSTOPS);
    chapterPage_ = Child(u"Edit", kChapterBox + 10);
    for (int mode = 0; mode < 4; ++mode)
      Child(u"Button", kChapterBox + 13 + mode, BS_AUTORADIOBUTTON);
  }
  void TearDown() override {
    if (mutex_) CloseHandle(mutex_);
    if (page_) DestroyWindow(page_);
    DriverInstances::TearDown();
  }

 protected:
  HWND Child(LPCWSTR className, int id, DWORD style = 0) {
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 100, page_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  static void AddItem(HWND combo, LPCWSTR text, LPARAM data) {
    LRESULT item = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), data);
  }
  std::u16string String(UINT id) {
    WCHAR text[300] = {};
    LoadStringW(instance_->languageModule, id, text, 300);
    return text;
  }
  std::u16string Line(HWND box, int index) {
    WCHAR text[300] = {};
    SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }

  // The model's control record of a control of page 2000.
  const UIControlRecord* Record(int controlId) {
    auto word = static_cast<const void* const*>(
        instance_->getModelField(instance_->descriptor, kModelFieldPageList));
    auto list = static_cast<const PageList*>(word ? *word : nullptr);
    for (ULONG_PTR i = 0; list && i < list->count; ++i) {
      const UIPageDefinition& page = list->pages[i].page;
      if (page.templateId != 2000) continue;
      for (LONG_PTR c = 0; c < page.controlCount; ++c)
        if (page.controls[c].iCtrlId == controlId) return &page.controls[c];
    }
    return nullptr;
  }

  LONG_PTR Send(LONG_PTR eventId, int controlId, HWND window, LONG_PTR code, LONG_PTR value = 0,
                const UIControlRecord* record = nullptr) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = window;
    event.controlId = controlId;
    event.code = code;
    event.value = value;
    event.workingValues = record_.data();
    event.controlRecord = record ? record : Record(controlId);
    LONG_PTR taken = ModelUIDispatch(&event, instance_, settings());
    result_ = event.result;
    return taken;
  }
  void SetPageText(LPCWSTR text) {
    auto* field = reinterpret_cast<WCHAR*>(&runtime()->UserDefPageEditBox);
    memset(field, 0, 128 * sizeof(WCHAR));
    lstrcpyW(field, text);
  }
  std::u16string PageTextField() {
    return reinterpret_cast<const char16_t*>(&runtime()->UserDefPageEditBox);
  }
  std::u16string WindowText(HWND window) {
    WCHAR text[300] = {};
    GetWindowTextW(window, text, 300);
    return text;
  }
  // Tray `tray`'s stored list: its count, medium and entries.
  std::vector<WORD> TrayList(int tray, BYTE* medium = nullptr) {
    const BYTE* list = part_ + 34 + 96 * (tray - 1);
    WORD count = 0;
    memcpy(&count, list, 2);
    if (medium) *medium = list[3];
    std::vector<WORD> entries(count);
    if (count) memcpy(entries.data(), list + 4, count * 2);
    return entries;
  }
  std::vector<BYTE> Chapters() { return {part_ + 708, part_ + 708 + 416}; }
  DWORD ChapterCount() {
    DWORD count = 0;
    memcpy(&count, part_ + 708, 4);
    return count;
  }
  WORD ChapterPage(int index) {
    WORD page = 0;
    memcpy(&page, part_ + 708 + 4 + 4 * index, 2);
    return page;
  }
  // A chapter entry added through the add button.
  LONG_PTR AddChapter(LONG page, LONG mode, LONG tray) {
    runtime()->ChapterEditNum = page;
    runtime()->ChapterPrintMode = mode;
    runtime()->PaperSource6 = tray;
    return Send(234, kChapterBox + 20, nullptr, UIEV_CHANGED);
  }
  platform::user::RecordedMessageBox LastBox() {
    auto boxes = platform::user::RecordedMessageBoxes();
    return boxes.empty() ? platform::user::RecordedMessageBox{} : boxes.back();
  }
  size_t Boxes() { return platform::user::RecordedMessageBoxes().size(); }

  BYTE* part_ = nullptr;
  HWND page_ = nullptr, pageList_ = nullptr, trays_ = nullptr, media_ = nullptr,
       pageText_ = nullptr, chapters_ = nullptr, chapterPage_ = nullptr;
  HANDLE mutex_ = nullptr;
  LONG_PTR result_ = 0;
};

TEST_F(PageListControls, ResultCodesShowTheirMessagesOrTheInternalBox) {
  struct Case {
    bool chapter;
    int code;
    UINT text;  // 0: the internal-error box
  };
  const Case cases[] = {
      {false, 1, 7865}, {false, 5, 7865}, {false, 2, 7864}, {false, 4, 7863},
      {false, 6, 7866}, {false, 7, 7867}, {false, 3, 0},    {true, 2, 7959},
      {true, 3, 7960},  {true, 5, 7873},  {true, 4, 0},     {true, 6, 0},
  };
  UIHostEvent event{};
  event.window = pageList_;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.chapter ? "chapter " : "page list ") << c.code);
    size_t before = Boxes();
    if (c.chapter)
      ShowChapterWarningMsg(instance_, &event, c.code);
    else
      ShowUserDefWarningMsg(instance_, &event, c.code);
    ASSERT_EQ(Boxes(), before + 1);
    platform::user::RecordedMessageBox box = LastBox();
    if (c.text) {
      EXPECT_EQ(box.text, String(c.text));
      EXPECT_EQ(box.caption, String(7879));
      EXPECT_EQ(box.style & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    } else {
      EXPECT_EQ(box.caption, c.chapter ? u"ShowChapterWarningMsg()" : u"ShowUserDefWarningMsg()");
      EXPECT_EQ(box.text, u"You have caught a bug inside the driver...!\nReport it to Quenlor!");
      EXPECT_TRUE(box.style & MB_TASKMODAL);
    }
  }
}

TEST_F(PageListControls, TheSetButtonStoresTheNormalisedListOrShowsWhyNot) {
  runtime()->PaperSource5 = 2;
  runtime()->MediaType5 = 3;
  SetPageText(u" 1, 3 - 5 ");
  EXPECT_EQ(Send(215, kPageListBox + 15, nullptr, UIEV_CHANGED), 1);
  EXPECT_EQ(result_, -1);
  BYTE medium = 0;
  EXPECT_EQ(TrayList(2, &medium), (std::vector<WORD>{1, 3, 0x8005}));
  EXPECT_EQ(medium, 3);
  EXPECT_EQ(PageTextField(), u"1,3-5");

  // Every failing text leaves the lists as they were.
  struct Case {
    const char16_t* text;
    int tray;
    std::u16string message;
  };
  const std::u16string longNumber(127, u'1');  // as long as the field holds
  const Case cases[] = {
      {u"", 3, String(7863)},
      {u"40000", 3, String(7864)},
      {u"4, 1-2", 3, String(7867)},  // tray 2 has page 1
      {u"2-9, 4", 3, String(7867)},
      // The field ends within its 128 characters: its longest number is too large, not too long.
      {longNumber.c_str(), 3, String(7864)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text of " << std::char_traits<char16_t>::length(c.text)
                                    << " characters, message " << c.message.size());
    std::vector<BYTE> before(part_, part_ + 1124);
    runtime()->PaperSource5 = c.tray;
    SetPageText(c.text);
    size_t boxes = Boxes();
    EXPECT_EQ(Send(215, kPageListBox + 15, nullptr, UIEV_CHANGED), 1);
    EXPECT_EQ(result_, -1);
    EXPECT_EQ(Boxes(), boxes + 1);
    EXPECT_EQ(LastBox().text, c.message);
    EXPECT_EQ(std::vector<BYTE>(part_, part_ + 1124), before);
  }
}

TEST_F(PageListControls, ThePageListBoxShowsEachAvailableTraysLine) {
  runtime()->PaperSource5 = 2;
  runtime()->MediaType5 = 1;  // recycled
  SetPageText(u"1,3-5");
  Send(215, kPageListBox + 15, nullptr, UIEV_CHANGED);
  runtime()->UserDefList = 0;
  EXPECT_EQ(Send(214, kPageListBox, pageList_, UIEV_FILL), 1);
  // Row 0 has no tray; without the large-capacity trays and tray 7, trays 1-3 are listed.
  int lines = static_cast<int>(SendMessageW(pageList_, LB_GETCOUNT, 0, 0));
  ASSERT_EQ(lines, 3);
  EXPECT_EQ(Line(pageList_, 0), String(7383) + String(7328) + String(7396));
  EXPECT_EQ(Line(pageList_, 1), String(7384) + String(7329) + u"1,3-5");
  EXPECT_EQ(settings()->UDefTray1InUse, 999);
  EXPECT_EQ(settings()->UDefTray2InUse, 1);
  // The first line's tray was loaded into the editing fields.
  EXPECT_EQ(runtime()->PaperSource5, 1);
  EXPECT_EQ(PageTextField(), u"");

  // Choosing the second line loads tray 2.
  SendMessageW(pageList_, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(Send(214, kPageListBox, pageList_, UIEV_CHANGED, LBN_SELCHANGE), 1);
  EXPECT_EQ(runtime()->PaperSource5, 2);
  EXPECT_EQ(runtime()->MediaType5, 1);
  EXPECT_EQ(PageTextField(), u"1,3-5");
  EXPECT_EQ(WindowText(pageText_), u"1,3-5");
  // Tray 2's line of the tray list (its second: the list offers no automatic choice) and its
  // medium.
  EXPECT_EQ(SendMessageW(trays_, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(media_, CB_GETCURSEL, 0, 0), 1);

  // A record whose entry count is not 8 shows the diagnostic box and lists nothing new.
  UIControlRecord shortRecord = *Record(kPageListBox);
  shortRecord.nEntries = 7;
  size_t boxes = Boxes();
  Send(214, kPageListBox, pageList_, UIEV_FILL, 0, &shortRecord);
  EXPECT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(LastBox().caption, u"UserDefListUI()");
  EXPECT_EQ(SendMessageW(pageList_, LB_GETCOUNT, 0, 0), lines);
}

TEST_F(PageListControls, TheChapterButtonsEditTheListAndKeepItWholeOnErrors) {
  // An existing page, then page 0 (no message of its own).
  EXPECT_EQ(AddChapter(5, 3, 0), 1);
  EXPECT_EQ(result_, -1);
  EXPECT_EQ(runtime()->ChapterListSelectedPageNum, 5);
  AddChapter(5, 3, 0);
  EXPECT_EQ(LastBox().text, String(7873));
  AddChapter(0, 3, 0);
  EXPECT_EQ(LastBox().caption, u"ShowChapterWarningMsg()");

  // Eight trays take the eight slots; a ninth tray's slip sheet finds none.
  for (int tray = 0; tray < 8; ++tray) EXPECT_EQ(AddChapter(10 + tray, 1, tray), 1);
  AddChapter(30, 1, 8);
  EXPECT_EQ(LastBox().text, String(7960));
  // Modifying a lead page into that ninth tray's slip sheet fails the same way and loses nothing.
  std::vector<BYTE> before = Chapters();
  runtime()->ChapterEditNum = 5;
  runtime()->ChapterPrintMode = 1;
  runtime()->PaperSource6 = 8;
  Send(235, kChapterBox + 21, nullptr, UIEV_CHANGED);
  EXPECT_EQ(LastBox().text, String(7960));
  EXPECT_EQ(Chapters(), before);
  // Modifying a page that is not listed.
  runtime()->ChapterEditNum = 99;
  Send(235, kChapterBox + 21, nullptr, UIEV_CHANGED);
  EXPECT_EQ(LastBox().caption, u"ShowChapterWarningMsg()");
  EXPECT_EQ(Chapters(), before);
  // A successful modify: page 10's slip sheet becomes a lead page.
  runtime()->ChapterEditNum = 10;
  runtime()->ChapterPrintMode = 3;
  runtime()->PaperSource6 = 0;
  Send(235, kChapterBox + 21, nullptr, UIEV_CHANGED);
  EXPECT_EQ(result_, -1);
  EXPECT_EQ(ChapterCount(), 9u);

  // The 101st entry.
  for (int page = 100; ChapterCount() < 100; ++page) AddChapter(page, 3, 0);
  AddChapter(1000, 3, 0);
  EXPECT_EQ(LastBox().text, String(7959));
  EXPECT_EQ(ChapterCount(), 100u);
}

TEST_F(PageListControls, DeletingSelectsTheEntryThatTookItsPlace) {
  for (int page : {2, 4, 6}) AddChapter(page, 3, 0);
  struct Step {
    LONG selected;
    LONG selectedAfter, pageAfter;
  };
  // The last entry: the one before; the first: the next; the only one: none.
  for (const Step& step : {Step{2, 1, 4}, Step{0, 0, 4}, Step{0, -1, -1}}) {
    runtime()->ChapterList = step.selected;
    platform::user::AddMessageBoxAnswer({String(7879), u"", IDYES});
    EXPECT_EQ(Send(232, kChapterBox + 1, nullptr, UIEV_CHANGED), 1);
    EXPECT_EQ(runtime()->ChapterList, step.selectedAfter);
    EXPECT_EQ(runtime()->ChapterListSelectedPageNum, step.pageAfter);
  }
  EXPECT_EQ(ChapterCount(), 0u);
  // No keeps the list.
  AddChapter(8, 3, 0);
  runtime()->ChapterList = 0;
  platform::user::AddMessageBoxAnswer({String(7879), u"", IDNO});
  Send(232, kChapterBox + 1, nullptr, UIEV_CHANGED);
  EXPECT_EQ(ChapterCount(), 1u);
}

TEST_F(PageListControls, TheMainTraysTransparenciesSuspendTheLockForTheEditor) {
  mutex_ = CreateMutexW(nullptr, FALSE, kLockEditorMutexName);
  HWND medium = Child(u"ComboBox", 2136, CBS_DROPDOWNLIST);
  for (int kind = 0; kind < 25; ++kind) AddItem(medium, u"tipo", kind);
  settings()->DummyLockDuplex = 1;
  settings()->Duplex = 1;
  SendMessageW(medium, CB_SETCURSEL, 4, 0);
  EXPECT_EQ(Send(220, 2136, medium, UIEV_CHANGED, CBN_SELCHANGE), 1);
  EXPECT_EQ(settings()->MediaType5B, 4);
  EXPECT_EQ(settings()->DummyDisableDuplexUserdef, 1);
  EXPECT_EQ(settings()->DummyLockDuplex, 0);
  EXPECT_EQ(settings()->Duplex, 0);
  EXPECT_EQ(settings()->LockDuplexFlag, 0);
  // A free medium clears the mark; the editor's user has no lock to get back.
  SendMessageW(medium, CB_SETCURSEL, 1, 0);
  Send(220, 2136, medium, UIEV_CHANGED, CBN_SELCHANGE);
  EXPECT_EQ(settings()->DummyDisableDuplexUserdef, 0);
  EXPECT_EQ(settings()->DummyLockDuplex, 0);
}

}  // namespace
