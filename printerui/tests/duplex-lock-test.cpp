// The duplex lock of the paper choices through the model's dispatcher, on stand-in combo boxes:
// each case is the record and the lock editor's mutex before a choice, and the lock, its
// suspension, duplex and the paper mode's mark after it.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <vector>

#include "printerui/duplex-lock-private.h"
#include "printerui/items/item-handler-internal.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"
#include "settings/model/sheet-items.h"
#include "shared/model-descriptor.h"

namespace {

// Each case edits the default record through settings(), sends events through ModelUIDispatch and
// reads the same record back. Two fields carry the lock: DummyLockDuplex is 1 while it holds, and
// LockDuplexFlag is 1 while it is suspended, which is what lets a later free choice bring it back.
class DuplexLock : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(u"Duplex Desk", kModelTable[1].name);
    StartFromDefaults(true);
    // The snapshot must be taken before a test writes to the record, because Reset copies it back
    // whole between cases.
    defaults_ = record_;
    frame_ = CreateWindowExW(0, u"Static", u"Carta", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    combo_ = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0,
                             80, 200, frame_, reinterpret_cast<HMENU>(2142), nullptr, nullptr);
    // Each entry's item data equals its index, and without CBS_SORT the entries keep the order
    // they were added in. An entry number therefore means the same whether a handler reads the
    // selection or the data behind it.
    for (int entry = 0; entry < 25; ++entry) {
      LRESULT item = SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"voce"));
      SendMessageW(combo_, CB_SETITEMDATA, static_cast<WPARAM>(item), entry);
    }
  }
  void TearDown() override {
    // A handle left open would keep the mutex's name alive and put the next test in editor mode.
    // Destroying the frame below takes its child combo box with it.
    Editor(false);
    if (frame_) DestroyWindow(frame_);
    DriverInstances::TearDown();
  }

 protected:
  void Reset() { record_ = defaults_; }
  // The mutex is created unowned, so its existence under that name is what stands for a running
  // editor. Asking twice for the same state does nothing, which keeps the fixture to one handle at
  // most.
  void Editor(bool running) {
    if (running && !mutex_) mutex_ = CreateMutexW(nullptr, FALSE, kLockEditorMutexName);
    if (!running && mutex_) {
      CloseHandle(mutex_);
      mutex_ = nullptr;
    }
  }
  // The choice `entry` made in the event's combo box.
  LONG_PTR Choose(LONG_PTR eventId, LONG entry, LONG_PTR code = UIEV_CHANGED, LONG_PTR value = 1) {
    // CB_SETCURSEL does not notify the parent window, so the choice reaches the model only through
    // the event dispatched below.
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = combo_;
    event.code = code;
    event.value = value;
    event.workingValues = record_.data();
    LONG_PTR taken = ModelUIDispatch(&event, instance_, settings());
    result_ = event.result;
    return taken;
  }
  // Sends an event without a window or a value, for buttons and pages whose outcome depends on the
  // record alone.
  LONG_PTR Press(LONG_PTR eventId) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.code = UIEV_CHANGED;
    event.workingValues = record_.data();
    LONG_PTR taken = ModelUIDispatch(&event, instance_, settings());
    result_ = event.result;
    return taken;
  }
  // Returns -1 for a mode that has no mark, so a caller can tell "no mark" from a mark that is 0.
  // Separator sheets, mode 4, expect this.
  LONG Flag(LONG mode) {
    const LONG* flag = DuplexDisabledFlag(settings(), mode);
    return flag ? *flag : -1;
  }

  std::vector<BYTE> defaults_;
  HWND frame_ = nullptr, combo_ = nullptr;
  HANDLE mutex_ = nullptr;
  LONG_PTR result_ = 0;
};

// In user mode a blocking choice turns lock 1, suspension 0 into 0 and 1, and leaves duplex at 1.
// In editor mode the lock is dropped for good: the suspension stays 0 and duplex goes to 0. The
// mode's mark is set either way, even when there was no lock to suspend.
TEST_F(DuplexLock, APaperChoiceSuspendsTheLockAndMarksItsMode) {
  struct Case {
    const char* name;
    bool editor;
    LONG_PTR eventId;
    LONG mode, lock, suspended, flag;
    LONG entry;
    // After:
    LONG lockAfter, suspendedAfter, duplexAfter, flagAfter;
    LONG flagMode;  // the mode whose mark is looked at
  };
  // Reading the fourth case across: mode 0, lock 0, suspended 1, mark 1, then entry 1 is chosen;
  // afterwards the lock is 1, the suspension 0, duplex still 1 and the mark of mode 0 is 0. The
  // last number picks the mark to look at and may differ from the paper mode, as in the chapter
  // cases, which run in mode 0 but watch the mark of mode 5.
  const Case cases[] = {
      {"lock off: a blocking medium marks the mode only", false, 204, 0, 0, 0, 0, 5, 0, 0, 1, 1, 0},
      {"a bypass source suspends the lock", false, 208, 0, 1, 0, 0, 9, 0, 1, 1, 1, 0},
      {"editor mode: a blocking medium switches duplex off", true, 204, 0, 1, 0, 0, 11, 0, 0, 0, 1,
       0},
      {"a free medium brings the lock back", false, 204, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0},
      {"a free medium beside a blocking source keeps it away", false, 204, 3, 0, 1, 1, 1, 0, 1, 1,
       1, 0},
      {"the back cover's medium marks mode 2", false, 205, 2, 1, 0, 0, 15, 0, 1, 1, 1, 2},
      {"a chapter source outside the chapter modes marks nothing", false, 211, 0, 1, 0, 0, 9, 0, 1,
       1, 0, 5},
      {"a chapter medium outside the chapter modes releases nothing", false, 206, 0, 0, 1, 1, 1, 0,
       1, 1, 1, 5},
      {"a user-defined tray's medium keeps the main tray's lock away", false, 212, 9, 0, 1, 1, 1, 0,
       1, 1, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Editor(c.editor);
    settings()->iPaperMode = c.mode;
    settings()->DummyLockDuplex = c.lock;
    settings()->LockDuplexFlag = c.suspended;
    // Duplex starts at 1 so that a 0 afterwards can only come from the choice.
    settings()->Duplex = 1;
    if (c.mode == 3) settings()->iPaperSource = 9;  // the medium's partner blocks
    if (c.eventId == 206) settings()->DummyDisableDuplexChapter = c.flag;
    // This tray's medium blocks by itself, so the free entry 1 chosen for the other tray must not
    // release mode 9.
    if (c.eventId == 212) settings()->UDefTray5InUse = 10;
    if (LONG* flag = DuplexDisabledFlag(settings(), c.flagMode)) *flag = c.flag;
    EXPECT_EQ(Choose(c.eventId, c.entry), 1);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(settings()->DummyLockDuplex, c.lockAfter);
    EXPECT_EQ(settings()->LockDuplexFlag, c.suspendedAfter);
    EXPECT_EQ(settings()->Duplex, c.duplexAfter);
    EXPECT_EQ(Flag(c.flagMode), c.flagAfter);
  }
}

// Source 9 blocks and source 2 frees. With the lock on, it goes 1, 0, 1; with it off, it stays 0,
// because no suspension was recorded. Under job type 8 the free source is still stored, but
// neither the lock nor the mark changes back.
TEST_F(DuplexLock, BlockingThenFreeReturnsTheLockOnlyWhenItWasOnAndNeverForTheFilebay) {
  struct Case {
    LONG lock, jobType;
    LONG lockAfter;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{0, 0, 0}, Case{1, 8, 0}}) {
    SCOPED_TRACE(testing::Message() << "lock " << c.lock << " job type " << c.jobType);
    Reset();
    settings()->DummyLockDuplex = c.lock;
    settings()->JobType = c.jobType;
    Choose(208, 9);
    EXPECT_EQ(settings()->DummyLockDuplex, 0);
    EXPECT_EQ(settings()->DummyDisableDuplexNormal, 1);
    Choose(208, 2);
    EXPECT_EQ(settings()->DummyLockDuplex, c.lockAfter);
    EXPECT_EQ(settings()->DummyDisableDuplexNormal, c.jobType == 8 ? 1 : 0);
    EXPECT_EQ(settings()->iPaperSource, 2);
  }
}

// The steps share one record without a Reset, so each starts from the lock state the previous one
// left. Reordering them changes what is expected.
TEST_F(DuplexLock, TheJobTypeAndThePaperModeSuspendAndRestore) {
  // The Filebay suspends; another job type restores while the mode's duplex is not disabled.
  settings()->DummyLockDuplex = 1;
  Choose(104, 8);
  EXPECT_EQ(settings()->JobType, 8);
  EXPECT_EQ(settings()->DummyLockDuplex, 0);
  EXPECT_EQ(settings()->LockDuplexFlag, 1);
  // With the mark set by hand, job type 2 must leave the lock suspended. Once the mark is cleared,
  // job type 3 brings it back, which shows that the suspension outlived the refused attempt.
  settings()->DummyDisableDuplexNormal = 1;
  Choose(104, 2);
  EXPECT_EQ(settings()->DummyLockDuplex, 0);
  settings()->DummyDisableDuplexNormal = 0;
  Choose(104, 3);
  EXPECT_EQ(settings()->DummyLockDuplex, 1);
  EXPECT_EQ(settings()->LockDuplexFlag, 0);

  // Separator sheets suspend; a mode whose duplex is disabled suspends, a free one restores.
  struct Step {
    LONG mode, flagOfMode, lockAfter;
  };
  settings()->iPaperMode = 0;
  // The lock enters at 1 and alternates: mode 4 suspends it, mode 5 with mark 0 restores it, mode
  // 6 with mark 1 suspends it again, and mode 0 with mark 0 restores it.
  for (const Step& step : {Step{4, -1, 0}, Step{5, 0, 1}, Step{6, 1, 0}, Step{0, 0, 1}}) {
    SCOPED_TRACE(step.mode);
    if (LONG* flag = DuplexDisabledFlag(settings(), step.mode)) *flag = step.flagOfMode;
    EXPECT_EQ(Choose(201, step.mode), 1);
    EXPECT_EQ(settings()->iPaperMode, step.mode);
    EXPECT_EQ(settings()->DummyLockDuplex, step.lockAfter);
    // A nonzero mode must leave IgnoreAppCollate at 1; mode 0 places no demand on it.
    EXPECT_EQ(settings()->IgnoreAppCollate, step.mode ? 1 : settings()->IgnoreAppCollate);
  }
  // In editor mode separator sheets switch duplex off.
  Editor(true);
  settings()->DummyLockDuplex = 1;
  settings()->Duplex = 1;
  Choose(201, 4);
  EXPECT_EQ(settings()->Duplex, 0);
  EXPECT_EQ(settings()->DummyLockDuplex, 0);
}

// Here no choice is passed in: event 8002 works out the mark from the mode and sources already in
// the record. The cover and chapter cases differ from a plain paper choice, since in user mode
// they set the suspension to 1 even though the lock was 0 before.
TEST_F(DuplexLock, ThePaperPictureReevaluatesTheCurrentMode) {
  struct Case {
    const char* name;
    bool editor;
    LONG mode, source, source2, source6B, lock, suspended, flag;
    LONG lockAfter, suspendedAfter, duplexAfter, flagAfter;
  };
  // Which source field counts depends on the mode: iPaperSource for mode 0, PaperSource2 for the
  // covers and PaperSource6B for mode 6. The last case fills all three with blocking values, and
  // mode 4 still leaves the lock alone.
  const Case cases[] = {
      {"mode 0 on the bypass blocks", false, 0, 9, 0, 0, 1, 0, 0, 0, 1, 1, 1},
      {"mode 0 free releases", false, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0},
      {"cover bypass force-blocks without a lock", false, 1, 0, 10, 0, 0, 0, 0, 0, 1, 1, 1},
      {"cover bypass force-blocks in editor mode", true, 3, 0, 10, 0, 1, 0, 0, 0, 0, 0, 1},
      {"chapter cover on the bypass force-blocks", false, 6, 0, 0, 9, 0, 0, 0, 0, 1, 1, 1},
      {"editor mode releases the mark only", true, 5, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0},
      {"separator sheets: nothing", false, 4, 9, 10, 9, 1, 0, 0, 1, 0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Editor(c.editor);
    settings()->iPaperMode = c.mode;
    settings()->iPaperSource = c.source;
    settings()->PaperSource2 = c.source2;
    settings()->PaperSource6B = c.source6B;
    settings()->DummyLockDuplex = c.lock;
    settings()->LockDuplexFlag = c.suspended;
    settings()->Duplex = 1;
    if (LONG* flag = DuplexDisabledFlag(settings(), c.mode)) *flag = c.flag;
    EXPECT_EQ(Press(8002), 1);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(settings()->DummyLockDuplex, c.lockAfter);
    EXPECT_EQ(settings()->LockDuplexFlag, c.suspendedAfter);
    EXPECT_EQ(settings()->Duplex, c.duplexAfter);
    EXPECT_EQ(Flag(c.mode), c.flagAfter);
  }
}

// After event 199, duplex is 1 only if the lock is on and the mode's own paper does not block it.
// Each blocking case changes one condition: the main source, the back cover's source, separator
// sheets or the bypass in use.
TEST_F(DuplexLock, TheSettingsPagesDefaultsFollowThePaperMode) {
  struct Case {
    const char* name;
    LONG mode, source, source2B, bypassInUse, lock;
    LONG duplexAfter, copiesAfter;
  };
  const Case cases[] = {
      {"same paper from a tray, locked", 0, 1, 0, 999, 1, 1, 0},
      {"same paper from the bypass", 0, 9, 0, 999, 1, 0, 0},
      {"covers from a tray", 1, 0, 2, 999, 1, 1, 0},
      {"covers from the bypass", 2, 0, 9, 999, 1, 0, 0},
      {"separator sheets", 4, 1, 0, 999, 1, 0, 1},
      {"user-defined pages on the bypass", 9, 1, 0, 3, 1, 0, 0},
      {"unlocked", 0, 1, 0, 999, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    settings()->iPaperMode = c.mode;
    settings()->iPaperSource = c.source;
    settings()->PaperSource2B = c.source2B;
    settings()->UDefBypassInUse = c.bypassInUse;
    settings()->DummyLockDuplex = c.lock;
    // Five is a value the event has to replace. The expected copiesAfter is a switch rather than a
    // count: 0 stands for the default record's iCopies and 1 for a single copy.
    settings()->iCopies = 5;
    Press(199);
    EXPECT_EQ(settings()->Duplex, c.duplexAfter);
    // The copies are page 1000's: restored, and 1 for separator sheets.
    EXPECT_EQ(settings()->iCopies,
              c.copiesAfter ? 1
                            : reinterpret_cast<const CompleteDevmode*>(defaults_.data())->iCopies);
    // Stapling is checked just for the rows where duplex is blocked by the paper, not for the
    // merely unlocked one.
    if (c.mode == 4 || c.source == 9 || c.source2B == 9 || c.bypassInUse != 999) {
      EXPECT_EQ(settings()->iStaple, 0);
    }
  }
}

TEST_F(DuplexLock, ThePaperPagesDefaultsClearTheMarksUnlessTheFilebayKeepsThem) {
  struct Case {
    const char* name;
    bool editor;
    LONG jobType, tray5Medium;
    LONG marksAfter, userDefinedAfter;
  };
  const Case cases[] = {
      {"user mode", false, 0, 999, 0, 0},
      // The trays' in-use fields are the page's hidden values: restored with it, they free mode 9.
      {"a user-defined tray's medium is restored with the page", false, 0, 10, 0, 0},
      {"the Filebay keeps the marks", false, 8, 999, 1, 1},
      {"editor mode with the Filebay", true, 8, 999, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Editor(c.editor);
    settings()->JobType = c.jobType;
    settings()->UDefTray5InUse = c.tray5Medium;
    // All the marks start set and the lock starts suspended, so a cleared mark or a returned lock
    // must be the work of event 202.
    for (LONG mode = 0; mode <= 9; ++mode)
      if (LONG* flag = DuplexDisabledFlag(settings(), mode)) *flag = 1;
    settings()->LockDuplexFlag = 1;
    settings()->DummyLockDuplex = 0;
    Press(202);
    EXPECT_EQ(result_, -1);
    for (LONG mode = 0; mode <= 8; ++mode)
      if (mode != 4) {
        EXPECT_EQ(Flag(mode), c.marksAfter) << mode;
      }
    EXPECT_EQ(Flag(9), c.userDefinedAfter);
    // Clearing the marks is not enough to restore the lock. In editor mode they are cleared even
    // under job type 8, yet the lock stays 0; it returns only in user mode with another job type.
    EXPECT_EQ(settings()->DummyLockDuplex, !c.editor && c.jobType != 8 ? 1 : 0);
  }
}

TEST_F(DuplexLock, TheMarksAndTheSuspensionAreHeldByHiddenControls) {
  // Each is the value of a control of page 5000, so that the sheet's Cancel restores it.
  auto word = static_cast<const void* const*>(
      instance_->getModelField(instance_->descriptor, kModelFieldPageList));
  auto list = static_cast<const PageList*>(word ? *word : nullptr);
  ASSERT_NE(list, nullptr);
  // Collects the value offsets of the controls on page 5000, so that each field can be looked up
  // by the same key a control uses.
  std::set<LONG_PTR> held;
  for (ULONG_PTR i = 0; i < list->count; ++i) {
    const UIPageDefinition& page = list->pages[i].page;
    if (page.templateId != 5000) continue;
    for (LONG_PTR c = 0; c < page.controlCount; ++c) held.insert(page.controls[c].iValueOffset);
  }
  CompleteDevmode* record = settings();
  for (LONG mode = 0; mode <= 9; ++mode) {
    LONG* flag = DuplexDisabledFlag(record, mode);
    if (!flag) continue;
    // The mark's byte distance from the start of the record, combined with kSettingDevmode, gives
    // the key to search for. Working from the returned pointer keeps the check in step with
    // whichever field DuplexDisabledFlag picks for the mode.
    auto offset = reinterpret_cast<BYTE*>(flag) - reinterpret_cast<BYTE*>(record);
    EXPECT_TRUE(held.count(static_cast<LONG_PTR>(kSettingDevmode | offset))) << mode;
  }
  EXPECT_TRUE(held.count(DEVMODE_SETTING(DummyLockDuplex)));
  EXPECT_TRUE(held.count(DEVMODE_SETTING(LockDuplexFlag)));
}

}  // namespace
