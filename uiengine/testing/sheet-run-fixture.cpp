/*
 * Runs whole property sheets under a user script and records what the control types' callbacks
 * saw. SetUp prepares the process state, the shared look, three control types and default records;
 * a test then picks its pages with UsePages or UseModulePages and calls RunSheet. During the run
 * the sheet calls back into the functions registered here, which read and write the sheet's values
 * and log to `checkBoxBehaviour`. The callbacks are plain functions without access to the fixture,
 * so they share namespace-level state, which SetUp or TearDown resets between tests.
 */
#include "uiengine/testing/sheet-run-fixture.h"

#include <commctrl.h>

#include <string_view>

#include <platform/comctl.h>
#include <platform/user.h>

#include "shared/ui-func-table.h"
#include "uiengine/controls/control-record-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/core/look-internal.h"
#include "uiengine/sheet/page-builder-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/testing/fixtures/ui-test-sheet-resources.h"
#include "uiengine/sheet/value-store-internal.h"

CheckBoxBehaviour checkBoxBehaviour;

// Operands come before the operator: the value at kDuplexValue, the constant 1, then the
// comparison. A stored 1 makes the rule true, a stored 0 false.
const ModelRuleStream kDuplexOnRule[] = {kDuplexValue, 1, kRuleEqual, kRuleEnd};

namespace {

const LONG_PTR kDuplexDependents[] = {kDuplexValue, -1};
// Lists end with -1. The staple box names the duplex value besides its own because its hide rule
// reads it.
const LONG_PTR kStapleDependents[] = {kStapleValue, kDuplexValue, -1};
const LONG_PTR kBookletDependents[] = {kBookletValue, -1};

// The sheet-end hook is a plain function pointer and cannot carry captures, so SheetEndHook
// forwards to this; when it is empty, nothing is called.
std::function<void(HWND)> sheetEndLook;
void SheetEndHook(HWND frame) {
  if (sheetEndLook) sheetEndLook(frame);
}

// Serves as the check-box type's Refresh and as the last step of Init and of the following types'
// Refresh. Any nonzero value shows as checked; an offset of -1 means the record has no value, and
// only its conditions are applied.
LONG_PTR ShowValue(HWND page, const UIControlRecord* record, UISheetState* state) {
  if (record->iValueOffset != -1)
    CheckDlgButton(page, static_cast<int>(record->iCtrlId),
                   ReadValue(state, record->iValueOffset) ? BST_CHECKED : BST_UNCHECKED);
  ApplyControlConditions(page, record, state);
  return 1;
}

LONG_PTR CheckBoxInit(HWND page, const UIControlRecord* record, UISheetState* state,
                      LONG_PTR first) {
  if (first) {
    HANDLE context = nullptr;
    GetCurrentActCtx(&context);
    checkBoxBehaviour.contextsAtInit.push_back(context);
    // GetCurrentActCtx added a reference, which is given back here; the recorded handle is kept
    // for comparison only and does not hold the context.
    if (context) ReleaseActCtx(context);
  } else {
    ++checkBoxBehaviour.inits;
    // Counts only this run's boxes: with 3 recorded before the run and 4 now, 1 is stored.
    checkBoxBehaviour.boxesAtReinit.push_back(platform::user::RecordedMessageBoxes().size() -
                                              checkBoxBehaviour.boxesBefore);
  }
  return ShowValue(page, record, state);
}

LONG_PTR CheckBoxCommand(HWND page, const UIControlRecord* record, UISheetState* state,
                         LONG_PTR controlId, LONG_PTR code, LONG_PTR) {
  if (code != BN_CLICKED || record->iValueOffset == -1) return 0;
  // An indeterminate box is stored as 0, like an unchecked one.
  WriteValue(state, record->iValueOffset,
             IsDlgButtonChecked(page, static_cast<int>(controlId)) == BST_CHECKED ? 1 : 0);
  return checkBoxBehaviour.commandAnswer;
}

// Needs a record with a real value offset and a dependent list, as neither is checked here. The
// dependent is reduced to 0 or 1 before it is used: a 5 counts as 1, so inverting writes 0 and
// copying writes 1.
LONG_PTR FollowDependent(HWND page, const UIControlRecord* record, UISheetState* state,
                         bool invert) {
  ++checkBoxBehaviour.refreshes;
  LONG other = ReadValue(state, record->pDependOffsets[0]) ? 1 : 0;
  WriteValue(state, record->iValueOffset, invert ? 1 - other : other);
  state->flags |= kSheetChanged;
  return ShowValue(page, record, state);
}
LONG_PTR AlwaysChanged(const UIControlRecord*, UISheetState*) { return 1; }
LONG_PTR InvertingRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return FollowDependent(page, record, state, true);
}
LONG_PTR CopyingRefresh(HWND page, const UIControlRecord* record, UISheetState* state) {
  return FollowDependent(page, record, state, false);
}

}  // namespace

UIControlRecord CheckBoxRecord(LONG_PTR controlId, LONG valueOffset, LONG_PTR eventId) {
  UIControlRecord record = MakeRecord(kCheckBoxType, controlId, eventId);
  record.iValueOffset = valueOffset;
  // An offset of -1 marks a box that stores nothing; ShowValue and CheckBoxCommand test for the
  // same -1.
  record.fHasValue = valueOffset != -1;
  record.iLength = 1;
  return record;
}

void SheetRunTest::SetUp() {
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
  // The own-look mode loads the common controls, which every system has.
  uiCoreProcess.unicodeShell = false;
  uiCoreProcess.own3DLook = true;
  uiCoreProcess.osKind = kOsKindOwnLook;
  // The look's check marks are VelmarC's bitmap 26567, and the UI core linked into the tests has
  // none of VelmarC's resources: without them the look's shared set is never made, and its check
  // boxes and radio buttons show their texts without their boxes. The set is made here from the
  // installed VelmarC, as its own sheets make it, and the sheets take it from there.
  HMODULE velmarC = LoadLibraryExW(kVelmarCPath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(velmarC, nullptr);
  // AcquireLookColours takes its bitmap from the process state's module, so VelmarC stands there
  // for that one call. The own module goes back before VelmarC is freed, or the state would keep a
  // dead handle.
  HMODULE ownModule = uiCoreProcess.module;
  uiCoreProcess.module = velmarC;
  AcquireLookColours();
  uiCoreProcess.module = ownModule;
  FreeLibrary(velmarC);
  // Clears the counts and lists of an earlier test and puts the command answer back to 1.
  checkBoxBehaviour = {};
  language_ = LoadLibraryW(kSheetLanguagePath);
  driver_ = LoadLibraryW(kDriverPath);
  ASSERT_NE(language_, nullptr);
  ASSERT_NE(driver_, nullptr);
  host_.languageModule = language_;
  host_.driverModule = driver_;
  host_.printerDataInMemory = true;
  checkBox_ = {kCheckBoxType};
  checkBox_.init = &CheckBoxInit;
  checkBox_.refresh = &ShowValue;
  checkBox_.command = &CheckBoxCommand;
  inverting_ = {kInvertingType};
  inverting_.refresh = &InvertingRefresh;
  inverting_.isChanged = &AlwaysChanged;
  ASSERT_EQ(RegisterControlType(&checkBox_, nullptr, uiCoreProcess.classPrefix), 1);
  copying_ = {kCopyingType};
  copying_.refresh = &CopyingRefresh;
  copying_.isChanged = &AlwaysChanged;
  ASSERT_EQ(RegisterControlType(&inverting_, nullptr, uiCoreProcess.classPrefix), 1);
  ASSERT_EQ(RegisterControlType(&copying_, nullptr, uiCoreProcess.classPrefix), 1);
  // The sheet module's templates name the UI core's window classes by the installed module's
  // prefix; the test program's own prefix differs, so they are registered under that name too.
  ASSERT_NE(std::u16string_view(uiCoreProcess.classPrefix), kTemplateClassPrefix);
  ASSERT_TRUE(RegisterControlTypeClasses(kBuiltInControlTypes, kBuiltInControlTypeCount, nullptr,
                                         kTemplateClassPrefix));
  platform::comctl::SetSheetEndHook(&SheetEndHook);
  platform::user::ClearScriptRecords();
  platform::user::ClearMessageBoxAnswers();

  paperRecords_ = {CheckBoxRecord(kDuplexBox, kDuplexValue, 31),
                   CheckBoxRecord(kStapleBox, kStapleValue, 32)};
  paperRecords_[0].pDependOffsets = kDuplexDependents;
  paperRecords_[1].pDependOffsets = kStapleDependents;
  // The condition field is an integer that carries the rule stream's address, so the stream must
  // outlive the records.
  paperRecords_[1].iHideCond = reinterpret_cast<LONG_PTR>(kDuplexOnRule);
  finishingRecords_ = {CheckBoxRecord(kBookletBox, kBookletValue)};
  finishingRecords_[0].pDependOffsets = kBookletDependents;
}

// The hook goes first, together with the test's look, which may hold references to locals of the
// finished test body. Types are unregistered before the detach because their prefix is read from
// the process state, and ReleaseLookColours balances SetUp's AcquireLookColours.
void SheetRunTest::TearDown() {
  platform::comctl::SetSheetEndHook(nullptr);
  sheetEndLook = nullptr;
  platform::user::ClearScript();
  platform::user::ClearMessageBoxAnswers();
  UnregisterControlType(&checkBox_, nullptr, uiCoreProcess.classPrefix);
  UnregisterControlType(&inverting_, nullptr, uiCoreProcess.classPrefix);
  UnregisterControlType(&copying_, nullptr, uiCoreProcess.classPrefix);
  UnregisterControlTypeClasses(kBuiltInControlTypes, kBuiltInControlTypeCount, nullptr,
                               kTemplateClassPrefix);
  ReleaseLookColours();
  DetachUICoreProcess();
  FreeLibrary(driver_);
  FreeLibrary(language_);
}

// The pages point into the record vectors and the host into `pages_`, so a test that adds or
// removes records must do so before this call. With SetUp's records the pages get 2 controls and
// 1.
void SheetRunTest::UsePages(LONG_PTR paperFlags, LONG_PTR finishingFlags) {
  pages_.assign(2, PageDescriptor{});
  UIPageDefinition& paper = pages_[0].page;
  paper.templateId = kPaperPage;
  paper.flags = paperFlags;
  paper.helpContext = 1100;
  paper.pageEventId = 10;
  paper.pageNumber = 1;
  paper.controlCount = static_cast<LONG_PTR>(paperRecords_.size());
  paper.controls = paperRecords_.data();
  UIPageDefinition& finishing = pages_[1].page;
  finishing.templateId = kFinishingPage;
  finishing.flags = finishingFlags;
  finishing.helpContext = -1;
  finishing.pageNumber = 2;
  finishing.controlCount = static_cast<LONG_PTR>(finishingRecords_.size());
  finishing.controls = finishingRecords_.data();
  host_.pageList.count = pages_.size();
  host_.pageList.pages = pages_.data();
}

void SheetRunTest::UseModulePages(std::initializer_list<LONG_PTR> templateIds) {
  using RecordsEntry = LONG_PTR(WINAPI*)(LONG_PTR templateId, const UIControlRecord** records);
  using GroupsEntry = LONG_PTR(WINAPI*)(const EmbeddedGroupDef** definitions);
  using AnswersEntry = LONG_PTR(WINAPI*)(LONG_PTR * answers, LONG_PTR count);
  auto entry = [&](const char* name) {
    auto address = reinterpret_cast<void (*)()>(GetProcAddress(language_, name));
    EXPECT_NE(address, nullptr) << name;
    return address;
  };
  auto records = reinterpret_cast<RecordsEntry>(entry("SheetTestRecords"));
  auto groups = reinterpret_cast<GroupsEntry>(entry("SheetTestGroups"));
  auto answers = reinterpret_cast<AnswersEntry>(entry("SheetTestHostAnswers"));
  // A missing export has already been reported by `entry`; returning here leaves the host's page
  // list as it was.
  if (!records || !groups || !answers) return;
  pages_.assign(templateIds.size(), PageDescriptor{});
  LONG_PTR number = 0;
  for (LONG_PTR templateId : templateIds) {
    UIPageDefinition& page = pages_[number].page;
    page.templateId = templateId;
    page.helpContext = -1;
    // The index is used before it is raised: the first template fills `pages_[0]` and becomes page
    // 1, the second fills `pages_[1]` and becomes page 2.
    page.pageNumber = ++number;
    const UIControlRecord* controls = nullptr;
    page.controlCount = records(templateId, &controls);
    page.controls = controls;
  }
  host_.pageList.count = pages_.size();
  host_.pageList.pages = pages_.data();
  const EmbeddedGroupDef* definitions = nullptr;
  host_.dialogList.groupCount = groups(&definitions);
  host_.dialogList.groups = definitions;
  answers(host_.answers, kDriverCallbackSlotCount);
}

LONG_PTR SheetRunTest::RunSheet(const std::string& script) {
  std::string error;
  // Taken before the sheet starts, as both the callbacks and NewMessageBoxes subtract this count
  // to leave out boxes of earlier runs.
  boxesBefore_ = platform::user::RecordedMessageBoxes().size();
  checkBoxBehaviour.boxesBefore = boxesBefore_;
  EXPECT_TRUE(platform::user::LoadScript(script, &error)) << error;
  LONG_PTR result = CreatePropertyPages(host_.table(), host_.session());
  // Steps left over mean the sheet ended before the script did, which fails the test even if the
  // result looks right.
  EXPECT_EQ(platform::user::PendingScriptSteps(), 0u);
  for (const std::string& problem : platform::user::ScriptProblems())
    ADD_FAILURE() << "script: " << problem;
  return result;
}

void SheetRunTest::AtSheetEnd(std::function<void(HWND frame)> look) {
  // Replaces any earlier look and stays set for later runs of the same test, until TearDown.
  sheetEndLook = std::move(look);
}

std::vector<platform::user::RecordedMessageBox> SheetRunTest::NewMessageBoxes() const {
  auto boxes = platform::user::RecordedMessageBoxes();
  // Works on a copy, so the recorded list stays whole. With 2 boxes before the run and 5 now, the
  // first 2 are dropped and 3 remain; the records must not be cleared in between, or the count
  // could exceed the list.
  boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore_));
  return boxes;
}
