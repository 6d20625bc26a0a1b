// The job settings' item handlers on stand-in controls: the job-detail dialogs' OK with its first
// failing check, the sets per copy within the copies, the resolution list, the duplex list and
// the outer cover, the staple list and the custom paper dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/user.h>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"
#include "shared/model-descriptor.h"
#include "shared/spinner-messages.h"

namespace {

// A spinner that keeps the last number, range and decimals it was sent.
struct SpinnerLog {
  WPARAM number = 0;
  LPARAM range = 0;
  // 99 is a value the tests never expect, so a decimals message that was not sent cannot pass for
  // one that sent 0. In the same way rewrite starts at 0 where 1 is expected.
  WPARAM decimals = 99;
  LPARAM rewrite = 0;
  int messages = 0;
} spinnerLog;

// The two spinner messages are recorded and answered here, and everything else, creation included,
// goes to the default procedure. The log is one global, so it holds the last message of whichever
// spinner was sent one.
LRESULT CALLBACK SpinnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSpinnerSetNumberAndRange) {
    spinnerLog.number = wParam;
    spinnerLog.range = lParam;
    ++spinnerLog.messages;
    return 0;
  }
  if (message == kSpinnerSetDecimals) {
    spinnerLog.decimals = wParam;
    spinnerLog.rewrite = lParam;
    ++spinnerLog.messages;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The fixture makes only the frame. Each test adds the controls its handler looks for, under the
// ids the handler uses, so a test shows which controls an item depends on.
class JobItems : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(u"Job Desk", kModelTable[1].name);
    StartFromDefaults(false);
    frame_ = CreateWindowExW(0, u"Static", u"Dialogo", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    // The log outlives a single test, so it is cleared here to keep one test's messages out of the
    // next.
    spinnerLog = SpinnerLog{};
  }
  void TearDown() override {
    if (frame_) DestroyWindow(frame_);
    DriverInstances::TearDown();
  }

 protected:
  // The id travels in the menu argument, which is where Windows takes a child window's id from.
  // The frame owns the child, so a test has to destroy it only when it must be gone sooner.
  HWND Child(LPCWSTR className, int id, LPCWSTR text = u"", DWORD style = 0) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, frame_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  // The class is registered at every call. From the second time on the registration fails, its
  // result is ignored, and the class already registered serves the new window.
  HWND Spinner(int id) {
    WNDCLASSW spinnerClass = {};
    spinnerClass.lpfnWndProc = SpinnerProc;
    spinnerClass.lpszClassName = u"TestSpinner";
    RegisterClassW(&spinnerClass);
    return Child(u"TestSpinner", id);
  }

  // The definition of a page or dialog of the model's lists.
  const UIPageDefinition* Definition(LONG_PTR templateId) {
    // The model field gives the address of a pointer to the list, so it is followed twice, and
    // either step may be null. The first page with the template id wins, and the page list is
    // searched before the second one.
    for (int field : {kModelFieldPageList, kModelFieldSecondPageList}) {
      auto word =
          static_cast<const void* const*>(instance_->getModelField(instance_->descriptor, field));
      auto list = static_cast<const PageList*>(word ? *word : nullptr);
      for (ULONG_PTR i = 0; list && i < list->count; ++i)
        if (list->pages[i].page.templateId == templateId) return &list->pages[i].page;
    }
    return nullptr;
  }

  // The control id is read from the window itself, so the two cannot disagree; without a window it
  // is 0. The record argument carries the page definition for dialog events and is null for
  // ordinary controls.
  UIHostEvent Event(LONG_PTR eventId, HWND window, LONG_PTR code, LONG_PTR value = 0,
                    const void* record = nullptr) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = window;
    event.controlId = window ? GetDlgCtrlID(window) : 0;
    event.code = code;
    event.value = value;
    event.workingValues = record_.data();
    event.controlRecord = record;
    return event;
  }
  std::u16string String(UINT id) {
    WCHAR text[300] = {};
    LoadStringW(instance_->languageModule, id, text, 300);
    return text;
  }
  // At most 63 characters are read, which is enough for the short numbers compared here.
  std::u16string Text(HWND window) {
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
  }

  HWND frame_ = nullptr;
};

// Each case fills the four texts, presses OK and looks at the box and the focus. Several cases
// break two rules at once, which is what proves the order of the checks: user ID, password, file
// name, owner ID.
TEST_F(JobItems, AJobDetailOkShowsOnlyTheFirstFailingCheckAndFocusesItsBox) {
  struct Case {
    const char* name;
    LONG jobType;
    LONG_PTR dialog;
    const char16_t *userId, *password, *fileName, *ownerId;
    UINT message;  // 0: the dialog closes
    int focused;
  };
  // In the first case the empty user ID and the two-digit password both fail for job type 2, yet
  // only message 7849 may appear, with the focus on 4503. In the second, "12" is too short and
  // "a_b" has an underscore, and the password is told. In the last, job type 2 has no rule for the
  // file name, so the empty one passes.
  const Case cases[] = {
      {"user ID before password", 2, 4500, u"", u"12", u"", u"", 7849, 4503},
      {"password before file name", 4, 11500, u"abc", u"12", u"a_b", u"", 7852, 11510},
      {"file name", 3, 10500, u"abc", u"", u"a_b", u"", 7853, 10507},
      {"file name before owner", 8, 6500, u"", u"", u"a\"b", u"o\"x", 7853, 6507},
      {"owner ID", 8, 6500, u"", u"", u"doc", u"o\"x", 7850, 6514},
      {"every check passes", 2, 4500, u"abc", u"1234", u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UIPageDefinition* definition = Definition(c.dialog);
    ASSERT_NE(definition, nullptr);
    std::vector<HWND> boxes;
    for (LONG_PTR i = 0; i < definition->controlCount; ++i)
      boxes.push_back(Child(u"Edit", static_cast<int>(definition->controls[i].iCtrlId)));
    // The boxes that can get the focus are also made outright, whether or not the definition lists
    // them. Two boxes may then share an id, which does no harm because the focus is compared by
    // id.
    for (int id : {4503, 4507, 11510, 10507, 6507, 6514}) boxes.push_back(Child(u"Edit", id));
    settings()->JobType = c.jobType;
    WriteAnswerText(settings(), kUserIdArea, c.userId);
    WriteAnswerText(settings(), kSecurePasswordArea, c.password);
    WriteAnswerText(settings(), kFileNameArea, c.fileName);
    WriteAnswerText(settings(), kOwnerIdArea, c.ownerId);
    size_t before = platform::user::RecordedMessageBoxes().size();
    // Value 1 stands for OK here and 2 for Cancel, as the cancel event at the end shows. The
    // definition goes along as the control record, from which the handler can tell the dialogs
    // apart.
    UIHostEvent event = Event(800, frame_, UIEV_QUERYFILL, 1, definition);
    // The return value says that the event was taken, and result says whether the dialog may
    // close: 0 keeps it open and 1 lets it go.
    EXPECT_EQ(ModelUIDispatch(&event, instance_, settings()), 1);
    std::vector<platform::user::RecordedMessageBox> shown = platform::user::RecordedMessageBoxes();
    if (c.message) {
      EXPECT_EQ(event.result, 0);
      ASSERT_EQ(shown.size(), before + 1);
      EXPECT_EQ(shown.back().text, String(c.message));
      EXPECT_EQ(shown.back().caption, u"Avviso");
      HWND focus = GetFocus();
      EXPECT_EQ(focus ? GetDlgCtrlID(focus) : 0, c.focused);
      // Told once: no flag is left for the sheet's checks to tell again at the next key typed,
      // and the next OK finds the same.
      RuntimeSettings* runtime = RuntimePartOf(instance_, settings());
      EXPECT_EQ(runtime->InvalidUserID, 0);
      EXPECT_EQ(runtime->InvalidSecurePassword, 0);
      EXPECT_EQ(runtime->InvalidFileName, 0);
      EXPECT_EQ(runtime->InvalidOwnerID, 0);
      // The second OK runs on unchanged texts. It must fail with the same message, which shows
      // that clearing the flags did not make the bad entry count as good.
      UIHostEvent again = Event(800, frame_, UIEV_QUERYFILL, 1, definition);
      EXPECT_EQ(ModelUIDispatch(&again, instance_, settings()), 1);
      EXPECT_EQ(again.result, 0);
      EXPECT_EQ(platform::user::RecordedMessageBoxes().back().text, String(c.message));
    } else {
      EXPECT_EQ(event.result, 1);
      EXPECT_EQ(shown.size(), before);
    }
    // The next case makes boxes with the same ids under the same frame, so the old ones must go
    // first or a lookup by id could find them.
    for (HWND box : boxes) DestroyWindow(box);
  }
  // Cancel closes whatever the boxes hold.
  WriteAnswerText(settings(), kUserIdArea, u"");
  settings()->JobType = 2;
  // The empty user ID with job type 2 would stop an OK, so a result of 1 shows that the checks are
  // skipped on Cancel.
  UIHostEvent cancel = Event(800, frame_, UIEV_QUERYFILL, 2, Definition(4500));
  EXPECT_EQ(ModelUIDispatch(&cancel, instance_, settings()), 1);
  EXPECT_EQ(cancel.result, 1);
}

// A fill puts the number right in the settings and in the box. While the user types, only the
// settings are corrected and the box keeps the text as typed.
TEST_F(JobItems, TheSetsPerCopyStayWithinOneAndTheCopies) {
  HWND box = Child(u"Edit", 1073);
  // The event names just the edit box, so the spinner has to exist beside it under its own id
  // before the first event. Its handle is not kept, as the frame destroys it.
  Spinner(1074);
  struct Case {
    LONG_PTR code, value;
    LONG copies, perSet;
    const char16_t* text;
    LONG perSetAfter;
    const char16_t* textAfter;
  };
  // On a fill, 4 sets with 1 copy become 1, and 0 sets with 5 copies become 1. On typing with 5
  // copies, "9" is stored as 5, while the empty text and "x7" are stored as 1, and in each case
  // the box still shows what was typed.
  const Case cases[] = {
      {UIEV_FILL, 0, 1, 1, u"5", 1, u"1"},      {UIEV_FILL, 0, 1, 4, u"4", 1, u"1"},
      {UIEV_FILL, 0, 5, 3, u"", 3, u"3"},       {UIEV_FILL, 0, 5, 3, u"3", 3, u"3"},
      {UIEV_FILL, 0, 5, 0, u"0", 1, u"1"},      {UIEV_CHANGED, 768, 5, 3, u"9", 5, u"9"},
      {UIEV_CHANGED, 768, 5, 3, u"", 1, u""},   {UIEV_CHANGED, 768, 5, 3, u"x7", 1, u"x7"},
      {UIEV_CHANGED, 768, 1, 1, u"2", 1, u"2"}, {UIEV_CHANGED, 768, 5, 3, u"4", 4, u"4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.copies << " " << c.perSet);
    settings()->iCopies = c.copies;
    settings()->PerSet = c.perSet;
    SetWindowTextW(box, c.text);
    // Cleared in every round, so that a spinner message missing in this one cannot be hidden by
    // the numbers of the last.
    spinnerLog = SpinnerLog{};
    UIHostEvent event = Event(136, box, c.code, c.value);
    EXPECT_EQ(ModelUIDispatch(&event, instance_, settings()), 1);
    EXPECT_EQ(settings()->PerSet, c.perSetAfter);
    EXPECT_EQ(Text(box), c.textAfter);
    EXPECT_EQ(spinnerLog.number, WPARAM(c.perSetAfter));
    // The upper end of the range is the number of copies, so the spinner's arrows stay within the
    // same limits as the typed number.
    EXPECT_EQ(spinnerLog.range, SpinnerRange(1, c.copies));
    EXPECT_EQ(spinnerLog.decimals, 0u);
    EXPECT_EQ(spinnerLog.rewrite, 1);
  }
  UIHostEvent query = Event(136, box, UIEV_QUERYFILL);
  EXPECT_EQ(ModelUIDispatch(&query, instance_, settings()), 1);
  EXPECT_EQ(query.result, 1);
}

// Besides the entries, this pins down when edge smoothing is reset: on a fill, only when the
// selection moves from the second entry to the first.
TEST_F(JobItems, TheResolutionListShowsItsTwoEntriesAndFallsBackToTheSecond) {
  HWND list = Child(u"ComboBox", 3002, u"", CBS_DROPDOWNLIST);
  HWND first = Child(u"Button", 3010, u"", BS_AUTORADIOBUTTON);
  HWND second = Child(u"Button", 3011, u"", BS_AUTORADIOBUTTON);
  struct Case {
    LONG resolution;
    int oldSelection;
    LONG resolutionAfter;
    bool smoothingReset;
  };
  // 0 and 1 are kept, while 7 and -3 fall back to 1. Resolution 0 appears twice: with nothing
  // selected before, iETech keeps its 1, but with entry 1 selected before, it drops to 0 and the
  // first radio button is checked.
  const Case cases[] = {{0, -1, 0, false},
                        {1, 0, 1, false},
                        {7, 0, 1, false},
                        {-3, 1, 1, false},
                        {0, 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // The placeholder entries are needed for the old selection to exist at all. The count of 2
    // after the fill shows that they were replaced and not added to.
    for (int i = 0; i < 2; ++i) SendMessageW(list, CB_ADDSTRING, 0, LPARAM(u"x"));
    SendMessageW(list, CB_SETCURSEL, WPARAM(c.oldSelection), 0);
    SendMessageW(first, BM_SETCHECK, BST_UNCHECKED, 0);
    // Starting with the second button checked makes a reset visible, since it has to check the
    // first.
    SendMessageW(second, BM_SETCHECK, BST_CHECKED, 0);
    settings()->iResolution = c.resolution;
    settings()->iETech = 1;
    UIHostEvent event = Event(301, list, UIEV_FILL);
    EXPECT_EQ(ModelUIDispatch(&event, instance_, settings()), 1);
    ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
    WCHAR text[32] = {};
    SendMessageW(list, CB_GETLBTEXT, 0, LPARAM(text));
    EXPECT_EQ(std::u16string(text), u"300 dpi");
    SendMessageW(list, CB_GETLBTEXT, 1, LPARAM(text));
    EXPECT_EQ(std::u16string(text), u"600 dpi");
    EXPECT_EQ(settings()->iResolution, c.resolutionAfter);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), c.resolutionAfter);
    EXPECT_EQ(settings()->iETech, c.smoothingReset ? 0 : 1);
    EXPECT_EQ(SendMessageW(first, BM_GETCHECK, 0, 0), c.smoothingReset ? BST_CHECKED : 0);
  }
  // Choosing 300 dpi switches edge smoothing off.
  settings()->iETech = 1;
  // Setting the selection by message raises no change notification in a combo box, so the event is
  // built by hand afterwards.
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  UIHostEvent change = Event(301, list, UIEV_CHANGED, 1);
  EXPECT_EQ(ModelUIDispatch(&change, instance_, settings()), 1);
  EXPECT_EQ(settings()->iResolution, 0);
  EXPECT_EQ(settings()->iETech, 0);
  // The default code writes -1 as the resolution and still returns 0, so it counts as not taken
  // although it changed the settings.
  UIHostEvent defaults = Event(301, list, UIEV_DEFAULT);
  EXPECT_EQ(ModelUIDispatch(&defaults, instance_, settings()), 0);
  EXPECT_EQ(settings()->iResolution, -1);
}

// The mode and its outer flag are cleared together, and only if the outer flag was set when duplex
// was switched off.
TEST_F(JobItems, NoDuplexClearsTheOuterCoverModeOnlyWhenItWasSet) {
  HWND list = Child(u"ComboBox", 1036, u"", CBS_DROPDOWNLIST);
  for (int i = 0; i < 4; ++i) {
    LRESULT item = SendMessageW(list, CB_ADDSTRING, 0, LPARAM(u"d"));
    // The upper bits are filled on purpose. Entry 2 holds 0x30002 and Duplex must become 2, so a
    // handler that stored the item data whole would fail.
    SendMessageW(list, CB_SETITEMDATA, WPARAM(item), LPARAM(i | 0x30000));
  }
  struct Case {
    int entry;
    LONG mode, outer;
    LONG_PTR taken;
    LONG duplex, modeAfter, outerAfter;
  };
  // No duplex with both values set clears both. With the outer flag at 0 the mode keeps its 1, and
  // choosing entry 2 leaves both as they were.
  const Case cases[] = {{0, 1, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 1, 0}, {2, 1, 1, 0, 2, 1, 1}};
  for (const Case& c : cases) {
    SendMessageW(list, CB_SETCURSEL, WPARAM(c.entry), 0);
    settings()->Cover2_PrintMode = c.mode;
    settings()->Cover2_PrintModeOuter = c.outer;
    UIHostEvent event = Event(105, list, UIEV_CHANGED, 1);
    // The return value is 1 only in the case that clears the cover mode, whereas result is 1 in
    // all three.
    EXPECT_EQ(ModelUIDispatch(&event, instance_, settings()), c.taken);
    EXPECT_EQ(event.result, 1);
    EXPECT_EQ(settings()->Duplex, c.duplex);
    EXPECT_EQ(settings()->Cover2_PrintMode, c.modeAfter);
    EXPECT_EQ(settings()->Cover2_PrintModeOuter, c.outerAfter);
  }
}

// Both handlers change the settings and yet return 0, so the return value cannot be used to tell
// whether anything was written.
TEST_F(JobItems, StaplingAndTheSampleAndDocumentBoxJobsIgnoreTheApplicationsCollation) {
  HWND list = Child(u"ComboBox", 1054, u"", CBS_DROPDOWNLIST);
  for (int i = 0; i < 4; ++i) {
    LRESULT item = SendMessageW(list, CB_ADDSTRING, 0, LPARAM(u"s"));
    SendMessageW(list, CB_SETITEMDATA, WPARAM(item), LPARAM(i));
  }
  SendMessageW(list, CB_SETCURSEL, 2, 0);
  settings()->IgnoreAppCollate = 0;
  UIHostEvent staple = Event(106, list, UIEV_CHANGED, 1);
  EXPECT_EQ(ModelUIDispatch(&staple, instance_, settings()), 0);
  EXPECT_EQ(settings()->iStaple, 2);
  EXPECT_EQ(settings()->IgnoreAppCollate, 1);
  // The job type's query runs the entry checks and, for the document box, drops the paper mode.
  settings()->JobType = 8;
  settings()->iPaperMode = 3;
  settings()->IgnoreAppCollate = 0;
  // The double quote breaks the file name rule of job type 8, so the query has an invalid entry to
  // find.
  WriteAnswerText(settings(), kFileNameArea, u"a\"b");
  UIHostEvent query = Event(104, list, UIEV_QUERYFILL);
  EXPECT_EQ(ModelUIDispatch(&query, instance_, settings()), 0);
  EXPECT_EQ(settings()->IgnoreAppCollate, 1);
  EXPECT_EQ(settings()->iPaperMode, 0);
  // Here the flag stays set after the query, unlike after a dialog's OK, which shows its message
  // and leaves no flag behind.
  EXPECT_EQ(runtime()->InvalidFileName, 1);
}

// The size starts at 8, and Cancel must leave it there. The same event with value 1 changes it to
// 18 and lets the dialog close.
TEST_F(JobItems, TheCustomPaperDialogsOkChoosesTheCustomSize) {
  settings()->iPaperSize = 8;
  UIHostEvent cancel = Event(801, frame_, UIEV_QUERYFILL, 2, Definition(2500));
  EXPECT_EQ(ModelUIDispatch(&cancel, instance_, settings()), 1);
  EXPECT_EQ(settings()->iPaperSize, 8);
  UIHostEvent ok = Event(801, frame_, UIEV_QUERYFILL, 1, Definition(2500));
  EXPECT_EQ(ModelUIDispatch(&ok, instance_, settings()), 1);
  EXPECT_EQ(ok.result, 1);
  EXPECT_EQ(settings()->iPaperSize, 18);
}

}  // namespace
