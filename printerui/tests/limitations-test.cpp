// The administrator's limitations and locks through the model's dispatcher, over a printer of the
// installed driver set with the page-list add-on's stand-in beside VelmarU: each case is the
// settings record, the printer data, the lock editor's mutex and the user's right to administer
// the printer, and what the record and the printer data hold after the event.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/user.h>

#include "printerui/items/item-handler-internal.h"
#include "printerui/limitations-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/page-list-add-on.h"
#include "printerui/tray-papers-private.h"
#include "settings/model/model-settings.h"
#include "settings/model/sheet-items.h"
#include "shared/model-descriptor.h"

namespace {

using Value = std::optional<DWORD>;
// An empty Value stands for printer data that does not exist, which is different from a stored 0:
// Store deletes the name for it, and Stored returns it when the read fails.
constexpr Value kAbsent = std::nullopt;

// Each test prepares printer data, the record and the editor's mutex, sends one UI event through
// Dispatch, and reads the same places back. The record is changed in place, so a test that loops
// over cases has to set again whatever an earlier case may have changed.
class Limitations : public driver_tests::DriverInstances {
 public:
  // A failed Install leaves SetUp at once. The test body is then skipped but TearDown still runs,
  // so the window and mutex members start as null and are checked there.
  void SetUp() override {
    ASSERT_TRUE(page_list_add_on::Install(VELMAR_PAGE_LIST_ADD_ON));
    DriverInstances::SetUp();
    UseModelPrinter(u"Limit Desk", kModelTable[1].name);
    StartFromDefaults(true);
    frame_ = CreateWindowExW(0, u"Static", u"Pagina", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
  }
  // The named mutex and the root setting live outside the fixture object, so both are put back
  // here. Otherwise a later test would start in editor mode or without the administer right.
  void TearDown() override {
    Editor(false);
    platform::SetRootSetting("AdministeredPrinters", u"*");
    if (frame_) DestroyWindow(frame_);
    DriverInstances::TearDown();
  }

 protected:
  // The lock editor's mutex, created as the editor creates it, or closed.
  void Editor(bool running) {
    // Calling this twice with the same argument does nothing more, so one handle is held at most.
    // The mutex is created unowned: an open handle is enough to keep its name in existence, and
    // closing the last handle removes the name.
    if (running && !mutex_) mutex_ = CreateMutexW(nullptr, FALSE, kLockEditorMutexName);
    if (!running && mutex_) {
      CloseHandle(mutex_);
      mutex_ = nullptr;
    }
  }
  // "Altra" differs from this fixture's printer, Limit Desk, so the list no longer covers it,
  // while "*" does. A failed ASSERT leaves only this helper, not the calling test.
  void Administer(bool may) {
    ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", may ? u"*" : u"Altra"));
  }

  void Store(LPCWSTR name, Value value) {
    if (!value) {
      // The result is ignored because the value may already be missing. Deleting it keeps a value
      // written by an earlier case of a loop out of the next one.
      DeletePrinterDataW(printer_, const_cast<LPWSTR>(name));
      return;
    }
    DWORD data = *value;
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&data), sizeof data),
              DWORD(ERROR_SUCCESS));
  }
  Value Stored(LPCWSTR name) {
    DWORD type = 0, data = 0, needed = 0;
    // Any failure counts as absent, including data too large for a DWORD, since the buffer holds
    // just four bytes.
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&data),
                        sizeof data, &needed) != ERROR_SUCCESS)
      return kAbsent;
    return data;
  }

  HWND Child(LPCWSTR className, int id, DWORD style = 0) {
    // For a child window the menu argument carries the control id, hence the cast. The parent is
    // frame_, so SetUp must have created it.
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, frame_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }

  UIHostEvent Event(LONG_PTR eventId, LONG_PTR code, LONG_PTR value = 0, HWND window = nullptr) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = window;
    event.code = code;
    event.value = value;
    // The event points into record_ itself, so it must not be used after the vector's storage has
    // been replaced. The event starts zeroed, and a result seen after dispatch is therefore the
    // handler's.
    event.workingValues = record_.data();
    return event;
  }
  // Two answers come back: the return value, and event.result, which the tests read from the event
  // they passed by reference.
  LONG_PTR Dispatch(UIHostEvent& event) { return ModelUIDispatch(&event, instance_, settings()); }

  std::u16string String(UINT id) {
    WCHAR text[300] = {};
    LoadStringW(instance_->languageModule, id, text, 300);
    return text;
  }
  // The label fields are declared as LONG arrays but hold UTF-16 text. The read runs to the first
  // zero character, so the field must contain one.
  std::u16string Label(const LONG* field) {
    return std::u16string(reinterpret_cast<const char16_t*>(field));
  }

  // Tray `tray`'s user-defined page list (one page) and a chapter slip sheet from it, written as
  // the page-list add-on's document part keeps them.
  void GiveTrayPages(int tray) {
    BYTE* part = GetModelDocPart(instance_, settings());
    ASSERT_NE(part, nullptr);
    // Trays count from 1 and each list takes 96 bytes: tray 4 starts at 34 + 288 = 322 and tray 7
    // at 34 + 576 = 610. Tray 7's list thus ends at 706, just before the chapter data at 708.
    BYTE* list = part + 34 + 96 * (tray - 1);
    WORD count = 1, page = 3;
    memcpy(list, &count, 2);
    memcpy(list + 4, &page, 2);
    BYTE* chapters = part + 708;
    DWORD entries = 1;
    memcpy(chapters, &entries, 4);
    WORD chapterPage = 7;
    memcpy(chapters + 4, &chapterPage, 2);
    chapters[6] = 0x10;  // a single-sided slip sheet in slot 0
    // The chapter data counts trays from 0, unlike the page lists' callers: tray 7 is stored as 6
    // here, and as 0x20 | 6 = 0x26 in the slot byte below.
    chapters[7] = static_cast<BYTE>(tray - 1);
    DWORD slots = 1;
    memcpy(chapters + 404, &slots, 4);
    chapters[408] = static_cast<BYTE>(0x20 | (tray - 1));
  }

  HWND frame_ = nullptr;
  HANDLE mutex_ = nullptr;
};

TEST_F(Limitations, TheSettingsPageTakesTheRememberedJobTypeByModeAndRight) {
  struct Case {
    const char* name;
    bool editor, administers;
    Value limitation, noEditor, lockDuplex;
    LONG label, userFlag, lockDuplexFlag;
    // After:
    LONG jobType, source, lockDuplexFlagAfter, dummyLockDuplex, docApply;
    Value limitationAfter;
  };
  // The job type is bits 0-3 and the tray bits 20-23. In user mode 0x00300002 gives job type 2
  // only if the label or the remembered flag is 1, and the tray stays. In editor mode 0x00400006
  // gives job type 6 and tray 4, and both go into the limitation. With no user's value both
  // nibbles are cleared, so 0xAB3CD005 becomes 0xAB0CD000. 0x0F0F0F00 has zeros in both places,
  // which equals an absent limitation, so nothing is written.
  const Case cases[] = {
      {"user mode without the user's value changes no job type", false, true, 0x5, kAbsent, kAbsent,
       1, 0, 1, 3, 2, 1, 0, 0, 0x5},
      {"user mode, job type locked", false, true, 0x5, 0x00300002, kAbsent, 1, 0, 1, 2, 2, 1, 0, 0,
       0x5},
      {"user mode, job type lock remembered", false, true, 0x5, 0x00300002, kAbsent, 0, 1, 1, 2, 2,
       1, 0, 0, 0x5},
      {"user mode, no lock", false, true, 0x5, 0x00300002, kAbsent, 0, 0, 1, 3, 2, 1, 0, 0, 0x5},
      {"editor without the user's value clears the job and tray bits", true, true, 0xAB3CD005,
       kAbsent, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0xAB0CD000},
      {"editor with equal nibbles writes nothing", true, true, kAbsent, 0x0F0F0F00, kAbsent, 0, 0,
       0, 0, 0, 0, 0, 1, kAbsent},
      {"editor takes the user's job type and tray", true, true, 0x00100001, 0x00400006, kAbsent, 0,
       0, 0, 6, 4, 0, 0, 1, 0x00400006},
      {"the mutex without the administer right is user mode", true, false, 0x5, 0x00300002, kAbsent,
       1, 0, 1, 2, 2, 1, 0, 0, 0x5},
      {"a user without the administer right still gets the locks", false, false, 0x5, 0x00300002, 1,
       1, 0, 0, 2, 2, 0, 1, 0, 0x5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The right is granted while the printer data is prepared and set to the case's own value just
    // before the event, so preparation never depends on what the previous case left.
    Administer(true);
    Store(kLimitationFlag, c.limitation);
    Store(kLimitationFlagNoEditor, c.noEditor);
    Store(kLockDuplex, c.lockDuplex);
    Editor(c.editor);
    Administer(c.administers);
    // Job type 3 and source 2 are not values the editor cases or a job type lock would write, so a
    // field left alone can be told from one that was set.
    settings()->JobType = 3;
    settings()->iPaperSource = 2;
    settings()->DummyLockDuplex = 0;
    settings()->LockDuplexFlag = c.lockDuplexFlag;
    printer()->LockJobTypeLabel = c.label;
    printer()->LockJobTypeFlagNoEditor = c.userFlag;
    UIHostEvent event = Event(100, UIEV_INIT);
    EXPECT_EQ(Dispatch(event), 1);
    EXPECT_EQ(event.result, 1);
    EXPECT_EQ(settings()->JobType, c.jobType);
    EXPECT_EQ(settings()->iPaperSource, c.source);
    // A stored duplex lock of 1 ends with this flag at 0 and DummyLockDuplex at 1. With no stored
    // lock the flag keeps its value and DummyLockDuplex is 0.
    EXPECT_EQ(settings()->LockDuplexFlag, c.lockDuplexFlagAfter);
    EXPECT_EQ(settings()->DummyLockDuplex, c.dummyLockDuplex);
    EXPECT_EQ(runtime()->DocApplyFlag, c.docApply);
    EXPECT_EQ(runtime()->IsDocFlag, 1);
    // Only editor mode together with the administer right may change the stored limitation; the
    // other cases must still read 0x5.
    EXPECT_EQ(Stored(kLimitationFlag), c.limitationAfter);
  }
}

TEST_F(Limitations, TheAuthenticationBoxReleasesAndRestoresEachLockExactly) {
  struct Locks {
    LONG saveDocP, saveNormalP, userCode, userCodeDetails, jobTypeLabel;
  };
  struct Case {
    const char* name;
    bool editor;
    LONG authName;
    Locks before, released;
    Locks restored;  // after the box is toggled back
  };
  const Case cases[] = {
      // With authentication the stored-shared job types may be locked, without it the user code.
      {"user mode from authentication on",
       false,
       1,
       {1, 0, 0, 0, 1},
       {0, 0, 0, 0, 0},
       {1, 0, 0, 0, 1}},
      {"user mode from authentication off",
       false,
       0,
       {0, 0, 1, 1, 0},
       {0, 0, 0, 0, 0},
       {0, 0, 1, 1, 0}},
      {"every lock off stays off", false, 1, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      // The editor's user gets back the stored-shared job type's lock, not the user's locks.
      {"editor mode", true, 1, {1, 1, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor(c.editor);
    Store(kLimitationFlag, 0x5);  // the stored-shared job type is locked
    *printer() = *PrinterPartOf(instance_, instance_->defaultSettings);
    // The box flips this value: the first event turns it over and must release all the locks, the
    // second turns it back and must restore them.
    printer()->AuthName = c.authName;
    printer()->LockSaveDocP = c.before.saveDocP;
    printer()->LockSaveNormalP = c.before.saveNormalP;
    printer()->LockUserCode = c.before.userCode;
    printer()->LockUserCodeDetails = c.before.userCodeDetails;
    printer()->LockJobTypeLabel = c.before.jobTypeLabel;
    // This agrees with the job type in the stored 0x5, and in editor mode it must survive the
    // round trip.
    printer()->JobTypeIndexDummy = 5;
    // The locks are read anew at each call, so the same lambda serves after both events.
    auto locks = [&] {
      return std::vector<LONG>{printer()->LockSaveDocP, printer()->LockSaveNormalP,
                               printer()->LockUserCode, printer()->LockUserCodeDetails,
                               printer()->LockJobTypeLabel};
    };
    auto expected = [](const Locks& l) {
      return std::vector<LONG>{l.saveDocP, l.saveNormalP, l.userCode, l.userCodeDetails,
                               l.jobTypeLabel};
    };
    UIHostEvent event = Event(901, UIEV_CHANGED);
    EXPECT_EQ(Dispatch(event), 1);
    EXPECT_EQ(event.result, -1);
    EXPECT_EQ(printer()->AuthName, c.authName ? 0 : 1);
    EXPECT_EQ(locks(), expected(c.released));
    EXPECT_EQ(runtime()->LimitationSettingsFlag, c.editor ? 1 : 0);
    // A fresh event clears the result left by the first one.
    event = Event(901, UIEV_CHANGED);
    EXPECT_EQ(Dispatch(event), 1);
    EXPECT_EQ(printer()->AuthName, c.authName);
    EXPECT_EQ(locks(), expected(c.restored));
    if (c.editor) {
      EXPECT_EQ(printer()->JobTypeIndexDummy, 5);
    }
  }
}

TEST_F(Limitations, TheUsersStoredSharedJobTypeComesBackWithTheLastValue) {
  // Bits 0-3 of the user's value are the job type, whatever the other bits hold.
  Store(kLimitationFlag, 0x7);
  Store(kLimitationFlagNoEditor, 0x00500007);
  Store(u"LastSaveNormalP", 1);
  // The event turns authentication on in user mode. The lock waiting in LockJobTypeFlagNoEditor
  // then moves to the label and the flag is cleared, so the lock is held in one place only.
  printer()->AuthName = 0;
  printer()->LockJobTypeLabel = 0;
  printer()->LockJobTypeFlagNoEditor = 1;
  UIHostEvent event = Event(901, UIEV_CHANGED);
  Dispatch(event);
  EXPECT_EQ(printer()->JobTypeIndexDummyNoEditor, 7);
  EXPECT_EQ(printer()->LockJobTypeLabel, 1);
  EXPECT_EQ(printer()->LockJobTypeFlagNoEditor, 0);
}

TEST_F(Limitations, ClearingATrayOptionAsksFirstAndNoChangesNothing) {
  struct Case {
    const char* name;
    LONG_PTR eventId;
    int tray;  // the tray whose pages the option serves
    int answer;
  };
  const Case cases[] = {
      {"tray 7, No", 408, 7, IDNO},
      {"large-capacity tray, No", 406, 5, IDNO},
      {"tray 7, Yes", 408, 7, IDYES},
      {"large-capacity tray, Yes", 407, 4, IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answering Yes changes the record for good, so this copy is put back at the end of each case.
    std::vector<BYTE> defaults(record_);
    printer()->OptLCTTAVRIK = printer()->OptLCTMOLVENA = printer()->OptTray7 = 1;
    Store(kLimitationFlag, c.tray == 7 ? 0x700000 : 0x500000);
    printer()->LockPaperModeLabel = 1;
    printer()->Tray1IndexDummy = c.tray;
    // SetPaper takes a tray index from 0, while Tray1IndexDummy and GiveTrayPages take the tray
    // number.
    TrayPapers(instance_, settings()).SetPaper(c.tray - 1, 8);
    GiveTrayPages(c.tray);
    runtime()->DefinedTraysList = 2;
    // The copy is taken after all the preparation, so that a No is compared with the tray's pages,
    // paper and lock in place.
    std::vector<BYTE> before(record_);
    HWND box = Child(u"Button", 4010, BS_AUTOCHECKBOX);
    // The box is unchecked as it would be after the user's click. A No must therefore check it
    // again as well as leave the record alone.
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    platform::user::AddMessageBoxAnswer({String(7879), u"", c.answer});
    UIHostEvent event = Event(c.eventId, UIEV_CHANGED, 0, box);
    EXPECT_EQ(Dispatch(event), 1);
    // An empty queue shows that the question was really asked and used up the prepared answer.
    EXPECT_TRUE(platform::user::PendingMessageBoxAnswers().empty());
    if (c.answer == IDNO) {
      EXPECT_EQ(record_, before);
      EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    } else {
      EXPECT_FALSE(HasUserDefPages(instance_, settings(), c.tray));
      EXPECT_FALSE(IsChapterTrayUsed(instance_, settings(), c.tray - 1));
      // The user's paper-mode lock on the tray moves into the option's flag.
      EXPECT_EQ(printer()->LockPaperModeLabel, 0);
      // Event 406 appears only with No, so here an event other than 408 is 407, whose option is
      // OptLCTMOLVENA.
      EXPECT_EQ(c.eventId == 408 ? printer()->LockTray7FlagNoEditor
                                 : printer()->LockLCTMOLVENAFlagNoEditor,
                1);
      EXPECT_EQ(printer()->Tray1IndexDummy, c.tray);
      EXPECT_EQ(c.eventId == 408 ? printer()->OptTray7 : printer()->OptLCTMOLVENA, 0);
      EXPECT_EQ(event.result, -1);
      EXPECT_EQ(runtime()->DefinedTraysList, 0);
    }
    DestroyWindow(box);
    record_ = defaults;
  }
}

TEST_F(Limitations, TheLimitationDialogsOkTakesTheLocksAndCancelNothing) {
  Store(kLimitationFlag, 0x00307005);  // job type 5, duplex index 7, tray 3
  // Bits 8-11 give layout 1, bits 16-19 paper mode 2 and bits 24-27 media type 5. These indexes
  // come from the user's value, the job type, duplex and tray from the limitation above.
  Store(kLimitationFlagNoEditor, 0x05020100);
  Store(kLockDuplex, 1);
  printer()->AuthName = 1;
  UIHostEvent button = Event(804, UIEV_CHANGED);
  EXPECT_EQ(Dispatch(button), 1);
  EXPECT_EQ(runtime()->LimitationSettings, 1);
  EXPECT_EQ(printer()->JobTypeIndexDummy, 5);
  EXPECT_EQ(printer()->DuplexIndexDummy, 7);
  EXPECT_EQ(printer()->Tray1IndexDummy, 3);
  EXPECT_EQ(printer()->LayOutIndexDummy, 1);
  EXPECT_EQ(printer()->PaperModeIndexDummy, 2);
  EXPECT_EQ(printer()->MediaType1IndexDummy, 5);
  EXPECT_EQ(printer()->LockDuplexLabel, 1);
  EXPECT_EQ(Label(&printer()->LockJobType), String(7649));
  EXPECT_EQ(Label(&printer()->LockInputTray), String(7679));
  EXPECT_EQ(Label(&printer()->LockType), String(7707));
  // The duplex label's three lines fit its field whole; every label ends inside its field.
  EXPECT_EQ(Label(&printer()->LockDuplex),
            String(7663) + u"\r\n" + String(7664) + u"\r\n" + String(7665));
  for (const LONG* label :
       {&printer()->LockJobType, &printer()->LockLayout, &printer()->LockDuplex,
        &printer()->LockPaperMode, &printer()->LockInputTray, &printer()->LockType})
    EXPECT_LT(Label(label).size(), 52u);

  // A refresh's code 7 of the button changes nothing.
  std::vector<BYTE> beforeRefresh(record_);
  UIHostEvent refresh = Event(804, UIEV_QUERYFILL);
  EXPECT_EQ(Dispatch(refresh), 0);
  EXPECT_EQ(record_, beforeRefresh);

  // The locks as the dialog left them: only a lock of exactly 1 shows its details before
  // printing.
  printer()->LockJobTypeLabel = 2;
  printer()->LockLayoutLabel = 1;
  printer()->LockDuplexLabel = 0;
  printer()->LockNormal = 1;
  printer()->LockSample = 2;
  printer()->LockSaveDocP = 1;
  printer()->LockUserCodeDetails = 1;
  printer()->LockUserCode = 5;
  settings()->PopSampleDummy = 1;
  std::vector<BYTE> beforeCancel(record_);
  // The value is the dialog's outcome: 2 for Cancel, 1 for OK. Cancel is still handled with result
  // 1, but the record and the stored duplex lock stay as they were.
  UIHostEvent cancel = Event(805, UIEV_QUERYFILL, 2);
  EXPECT_EQ(Dispatch(cancel), 1);
  EXPECT_EQ(cancel.result, 1);
  EXPECT_EQ(record_, beforeCancel);
  EXPECT_EQ(Stored(kLockDuplex), Value(1));

  UIHostEvent ok = Event(805, UIEV_QUERYFILL, 1);
  EXPECT_EQ(Dispatch(ok), 1);
  EXPECT_EQ(ok.result, 1);
  EXPECT_EQ(printer()->LockJobTypeLabel, 0);
  EXPECT_EQ(printer()->LockLayoutLabel, 1);
  EXPECT_EQ(settings()->PopNormalDummy, 1);
  EXPECT_EQ(settings()->PopSampleDummy, 0);
  EXPECT_EQ(settings()->PopSavePubDummy, 1);
  EXPECT_EQ(settings()->PopUserCodeDummy, 1);
  EXPECT_EQ(settings()->PopLockDummy, 0);
  EXPECT_EQ(printer()->LockUserCode, 0);
  EXPECT_EQ(printer()->LimitationDialogFlag, 1);
  // Releasing the duplex lock stores a 0; it does not delete the value, which would read as
  // kAbsent.
  EXPECT_EQ(Stored(kLockDuplex), Value(0));

  // Without the administer right the dialog's OK writes nothing.
  Administer(false);
  // With the right this would store 1, so a 0 still found afterwards proves that nothing was
  // written.
  printer()->LockDuplexLabel = 1;
  ok = Event(805, UIEV_QUERYFILL, 1);
  Dispatch(ok);
  EXPECT_EQ(Stored(kLockDuplex), Value(0));
}

TEST_F(Limitations, TheAccessoriesPageStoresThePrintersNameInTheAddOnsPart) {
  UIHostEvent event = Event(400, UIEV_INIT);
  EXPECT_EQ(Dispatch(event), 1);
  BYTE* part = GetModelDocPart(instance_, settings());
  ASSERT_NE(part, nullptr);
  // The name is kept as single-byte text from offset 1752. The check below reads byte 1879, the
  // 128th from there, which must be zero as well.
  EXPECT_STREQ(reinterpret_cast<const char*>(part + 1752), "Limit Desk");
  EXPECT_EQ(part[1752 + 127], 0);
}

}  // namespace
