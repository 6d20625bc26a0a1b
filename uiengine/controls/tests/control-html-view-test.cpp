// The HTML view type with the outside module's stand-in: the set-up transcript with and without
// the code texts, refreshes, values taken from the view's notifications and answers with the
// change test's marker, text capacity, the host's values, defaults, and outside input that is
// ignored or read bounded.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/rule-stream.h"
#include "shared/ui-page.h"
#include "uiengine/controls/control-html-view-internal.h"
#include "uiengine/controls/control-type-internal.h"
#include "uiengine/sheet/page-procedure-internal.h"
#include "uiengine/sheet/sheet-state-internal.h"
#include "uiengine/sheet/value-store-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

constexpr char16_t kNelvax[] = u"C:\\WINDOWS\\system32\\Nelvax.DLL";
constexpr LONG kDuplexValue = 0x8100;
// The first three values are four bytes apart, one LONG each, and the marker follows at 0x813C.
// The owner text takes 16 bytes from 0x8140, which puts its end at 0x8150.
constexpr LONG kPaperValue = 0x8130;
constexpr LONG kCopiesValue = 0x8134;
constexpr LONG kTrayValue = 0x8138;
constexpr LONG kMarkerValue = 0x813C;
constexpr LONG kOwnerValue = 0x8140;  // 8 characters: length 4
const ModelRuleStream kDuplexOn[] = {kDuplexValue, 1, kRuleEqual, kRuleEnd};
// No test in this group stores 5 as the duplex value, so this never holds.
const ModelRuleStream kNever[] = {kDuplexValue, 5, kRuleEqual, kRuleEnd};
LONG_PTR Rule(const ModelRuleStream* rule) { return reinterpret_cast<LONG_PTR>(rule); }

// A plain node holds pairs or other nodes. Its offset is -1 because it has no value, and its last
// field is 0.
constexpr HtmlViewNode Node(LONG_PTR count, const void* children, LONG_PTR condition = 0) {
  return {count, children, -1, condition, {}, 0, 0, 0};
}
// An element of the form: the last field is 1, and the offset says where its value is stored, or
// is -1 when it has none. The conditions default to 0, which here means neither hidden nor
// disabled.
constexpr HtmlViewNode Element(LONG_PTR count, const void* children, LONG_PTR offset,
                               LONG_PTR hide = 0, LONG_PTR disable = 0, LONG_PTR length = 0) {
  return {count, children, offset, hide, {}, disable, length, 1};
}

// Paper (kind 0): Letter with a tip, A4 shown with duplex on, Legal never; a title.
const UIListEntry kPaperHeadPairs[] = {{kPaperHead, 0}};
// An extra property is a pair of a word and its text: these two are sent as "Paper.Title" with
// "Paper size".
const UIListEntry kTitlePairs[] = {{kTitleWord, 0}, {kTitleText, 0}};
const HtmlViewNode kPaperHeader[] = {Node(1, kPaperHeadPairs), Node(2, kTitlePairs)};
const UIListEntry kLetterPairs[] = {{kLetterName, 0}};
const UIListEntry kTipPairs[] = {{kTipWord, 0}, {kTipText, 0}};
const HtmlViewNode kLetterNodes[] = {Node(1, kLetterPairs), Node(2, kTipPairs)};
const UIListEntry kA4Pairs[] = {{kA4Name, 0}};
const HtmlViewNode kA4Nodes[] = {Node(1, kA4Pairs)};
const UIListEntry kLegalPairs[] = {{kLegalName, 0}};
const HtmlViewNode kLegalNodes[] = {Node(1, kLegalPairs)};
// The first child is the header and the rest are the choices, numbered from 0 after it: Letter is
// 0, A4 is 1 and Legal is 2. The count of 2 on the header covers its head and its title.
const HtmlViewNode kPaper[] = {Node(2, kPaperHeader), Node(2, kLetterNodes, -1),
                               Node(1, kA4Nodes, Rule(kDuplexOn)),
                               Node(1, kLegalNodes, Rule(kNever))};
// Copies (kind 1), always disabled.
const UIListEntry kCopiesPairs[] = {{kCopiesHead, 0}, {kCopiesRange, 0}};
// The second string holds the lowest and highest value and the step, which go out as -5, 99 and 1.
const HtmlViewNode kCopiesHeader[] = {Node(2, kCopiesPairs)};
const HtmlViewNode kCopies[] = {Node(1, kCopiesHeader)};
// Owner (kind 2).
const UIListEntry kOwnerPairs[] = {{kOwnerHead, 0}, {kOwnerLength, 0}};
// The second string gives the MaxLength of 16 that is sent to the view. The capacity of the stored
// text is separate and comes from the element's length.
const HtmlViewNode kOwnerHeader[] = {Node(2, kOwnerPairs)};
const HtmlViewNode kOwner[] = {Node(1, kOwnerHeader)};
// Tray (kind 3): two choices.
const UIListEntry kTrayPairs[] = {{kTrayHead, 0}};
const HtmlViewNode kTrayHeader[] = {Node(1, kTrayPairs)};
const UIListEntry kUpperPairs[] = {{kUpperName, 0}};
const HtmlViewNode kUpperNodes[] = {Node(1, kUpperPairs)};
const UIListEntry kLowerPairs[] = {{kLowerName, 0}};
const HtmlViewNode kLowerNodes[] = {Node(1, kLowerPairs)};
// Both choices have condition 0, and both are sent as shown.
const HtmlViewNode kTray[] = {Node(1, kTrayHeader), Node(1, kUpperNodes), Node(1, kLowerNodes)};
// Banner (kind 4): only its extra property.
const UIListEntry kBannerPairs[] = {{kBannerHead, 0}};
const UIListEntry kBannerTextPairs[] = {{kBannerWord, 0}, {kBannerText, 0}};
const HtmlViewNode kBannerHeader[] = {Node(1, kBannerPairs), Node(2, kBannerTextPairs)};
const HtmlViewNode kBanner[] = {Node(2, kBannerHeader)};

// The position decides the meaning, so both lists keep the same order: default address, search
// address, refresh text, numbers, options. kConfigNone differs in the first and the last.
const UIListEntry kConfigTwo[] = {{kViewDefaultUrl, 0},
                                  {kViewSearchUrl, 0},
                                  {kViewRefreshText, 0},
                                  {kViewNumbers, 0},
                                  {kViewOptionsTwo, 0}};
const UIListEntry kConfigNone[] = {{kViewMissing, 0},
                                   {kViewSearchUrl, 0},
                                   {kViewRefreshText, 0},
                                   {kViewNumbers, 0},
                                   {kViewOptionsNone, 0}};

// The values that count as a change of this control, ended by -1. The marker's own offset is not
// among them.
const LONG_PTR kDependents[] = {kPaperValue, kCopiesValue, kTrayValue, kOwnerValue, -1};

using TranscriptFunction = int(WINAPI*)(HWND, LPWSTR, int);
using ClearFunction = void(WINAPI*)(HWND);
using SilentFunction = void(WINAPI*)(HWND, BOOL);
using NotifyFunction = void(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

// Opens one HTML view record over a tree of nodes and reads back, through functions exported by
// the outside module, what the view was sent.
class HtmlViewTypeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // The module is loaded by the test as well, because its exported functions are looked up by
    // name and must stay callable for the whole test.
    nelvax_ = LoadLibraryW(kNelvax);
    ASSERT_NE(nelvax_, nullptr);
  }
  void TearDown() override {
    // The page is closed before this reference to the module is dropped.
    SheetTest::TearDown();
    FreeLibrary(nelvax_);
  }
  void Open(const UIListEntry* configuration, int templateId = kHtmlViewDialog) {
    // The first node is the configuration with its five strings; the elements follow, and their
    // order matches the kinds 0 to 4. The -1 on Copies is its disable condition, which holds at
    // all times. The 4 on Owner is the length of its text value, and the offset of -1 on Banner
    // means that it stores nothing.
    nodes_ = {Node(5, configuration),
              Element(4, kPaper, kPaperValue),
              Element(1, kCopies, kCopiesValue, 0, -1),
              Element(1, kOwner, kOwnerValue, 0, 0, 4),
              Element(3, kTray, kTrayValue, Rule(kNever)),
              Element(1, kBanner, -1)};
    UIControlRecord view = MakeRecord(45, kViewControl);
    view.nEntries = static_cast<LONG_PTR>(nodes_.size());
    // The record points into the vector, which is a member so that it lives as long as the page.
    // It must not be resized while the page is open.
    view.pEntries = nodes_.data();
    view.iValueOffset = kMarkerValue;
    view.pDependOffsets = kDependents;
    OpenSheet({view}, templateId);
  }
  // With first set to 1 this is the set-up, with 0 a refresh of a view that is already set up.
  LONG_PTR Init(LONG_PTR first) {
    UISheetState* state = Lock();
    LONG_PTR result = ControlInit(dialog_, &records_[0], state, first);
    Unlock();
    return result;
  }
  HWND View() { return Control(kViewControl); }
  // Reads the transcript and then clears it, so each call returns only the lines since the one
  // before. The narrowing at the end keeps one byte per character, which is enough for the plain
  // ASCII that is sent.
  std::string Transcript() {
    auto read = reinterpret_cast<TranscriptFunction>(GetProcAddress(nelvax_, "NelvaxTranscript"));
    std::u16string text(65536, u'\0');
    int length = read(View(), text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length));
    reinterpret_cast<ClearFunction>(GetProcAddress(nelvax_, "NelvaxClearTranscript"))(View());
    return std::string(text.begin(), text.end());
  }
  void Notify(LPCWSTR name, LPCWSTR value, LONG_PTR expected) {
    // The header is the first member, so the type can get from the NMHDR it is given to the name
    // and the value behind it.
    HtmlViewNotification notification{{View(), kViewControl, UIHVN_VALUECHANGED}, name, value};
    UISheetState* state = Lock();
    EXPECT_EQ(ControlNotify(dialog_, &records_[0], state, &notification.header), expected);
    Unlock();
  }
  LONG Value(LONG offset) {
    UISheetState* state = Lock();
    LONG value = ReadValue(state, offset);
    Unlock();
    return value;
  }
  void SetValue(LONG offset, LONG value) {
    UISheetState* state = Lock();
    WriteValue(state, offset, value);
    Unlock();
  }
  std::u16string Owner() {
    UISheetState* state = Lock();
    // Copied into a string of its own while the state is locked, since the value may change or go
    // away after the unlock.
    std::u16string text(ValueString(state, kOwnerValue));
    Unlock();
    return text;
  }

  HMODULE nelvax_ = nullptr;
  std::vector<HtmlViewNode> nodes_;
};

// What the set-up sends for stored values of zero: the value 0 appears as the first choice's name,
// so Paper is "Letter" and Tray is "Upper". Paper.Count is 3 because choices that are not shown
// are counted too; their Show line says "False". Banner has no value and sends only its text.
const char kElementsSetUp[] =
    "2029 \"Paper\" \"Letter\"\n"
    "2029 \"Paper.Disable\" \"False\"\n"
    "2029 \"Paper.Hide\" \"False\"\n"
    "2029 \"Paper.Count\" \"3\"\n"
    "2029 \"Paper.Group1\" \"Letter\"\n"
    "2029 \"Paper.Group2\" \"A4\"\n"
    "2029 \"Paper.Group3\" \"Legal\"\n"
    "2029 \"Paper.Letter.Show\" \"True\"\n"
    "2029 \"Paper.Letter.Tip\" \"Common in America\"\n"
    "2029 \"Paper.A4.Show\" \"False\"\n"
    "2029 \"Paper.Legal.Show\" \"False\"\n"
    "2029 \"Paper.Title\" \"Paper size\"\n"
    "2029 \"Copies\" \"0\"\n"
    "2029 \"Copies.MinValue\" \"-5\"\n"
    "2029 \"Copies.MaxValue\" \"99\"\n"
    "2029 \"Copies.IncStep\" \"1\"\n"
    "2029 \"Copies.Disable\" \"True\"\n"
    "2029 \"Copies.Hide\" \"False\"\n"
    "2029 \"Owner\" \"\"\n"
    "2029 \"Owner.MaxLength\" \"16\"\n"
    "2029 \"Owner.Disable\" \"False\"\n"
    "2029 \"Owner.Hide\" \"False\"\n"
    "2029 \"Tray\" \"Upper\"\n"
    "2029 \"Tray.Disable\" \"False\"\n"
    "2029 \"Tray.Hide\" \"False\"\n"
    "2029 \"Tray.Count\" \"2\"\n"
    "2029 \"Tray.Group1\" \"Upper\"\n"
    "2029 \"Tray.Group2\" \"Lower\"\n"
    "2029 \"Tray.Upper.Show\" \"True\"\n"
    "2029 \"Tray.Lower.Show\" \"True\"\n"
    "2029 \"Banner.Text\" \"Welcome\"\n";

TEST_F(HtmlViewTypeTest, TheSetUpSendsTheCodeTextsWhenOptionAIsTwo) {
  // A pair that lacks its name or its value is skipped, so only Model and Units reach the
  // transcript, in their order here.
  const HtmlViewHostValue pairs[] = {{u"Model", u"LX-1"},
                                     {nullptr, u"lost"},
                                     {u"Unit", nullptr},
                                     {u"Units", u"mm"}};
  HtmlViewHostValues host = {4, pairs};
  // The host double returns the address of this local, which has to live until the set-up has run.
  host_.answers[64] = reinterpret_cast<LONG_PTR>(&host);
  Open(kConfigTwo);
  EXPECT_EQ(Init(1), 1);
  EXPECT_EQ(Transcript(), std::string("2038 \"C:\\WINDOWS\\system32\\UITestLanguage.DLL\"\n"
                                      "2039 \"Model\" \"LX-1\"\n"
                                      "2039 \"Units\" \"mm\"\n"
                                      "2035 3\n"
                                      "2033 2\n"
                                      "2036 120 \"Code 120\"\n"
                                      "2036 121 \"Code 121\"\n"
                                      "2036 122 \"Code 122\"\n"
                                      "2036 123 \"Code 123\"\n"
                                      "2036 124 \"Code 124\"\n"
                                      "2036 125 \"Code 125\"\n"
                                      "2037 \"C:\\WINDOWS\\system32\\UITestDriver.DLL\" 5 6\n"
                                      "2034 4\n"
                                      "2025 \"res://form.htm\"\n"
                                      "2029 \"defaultURL\" \"res://form.htm\"\n"
                                      "2029 \"searchURL\" \"res://search.htm\"\n") +
                              kElementsSetUp);
  LONG style = GetWindowLongW(View(), GWL_STYLE);
  // The set-up adds both clipping styles to the view window.
  EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  EXPECT_EQ(Init(1), 1);  // a second set-up keeps the first
  EXPECT_EQ(Transcript(), "");
}

TEST_F(HtmlViewTypeTest, OptionAZeroSendsNoCodesAndAnEmptyUrlGoesAsTheNameAlone) {
  Open(kConfigNone);
  Init(1);
  // Against the other configuration, the host's pairs and the lines from 2036 to 2037 are missing,
  // and the empty address changes how defaultURL is sent. The elements are the same.
  EXPECT_EQ(Transcript(), std::string("2038 \"C:\\WINDOWS\\system32\\UITestLanguage.DLL\"\n"
                                      "2035 3\n"
                                      "2033 0\n"
                                      "2034 4\n"
                                      "2025 \"\"\n"
                                      "2029 \"defaultURL\"\n"
                                      "2029 \"searchURL\" \"res://search.htm\"\n") +
                              kElementsSetUp);
}

TEST_F(HtmlViewTypeTest, RefreshSendsValuesConditionsAndShowsThenTheRefreshText) {
  Open(kConfigTwo);
  Init(1);
  // Discards the set-up lines, so that the comparison below sees the refresh alone.
  Transcript();
  SetValue(kDuplexValue, 1);
  SetValue(kPaperValue, 1);
  SetValue(kCopiesValue, -3);
  SetValue(kTrayValue, 7);  // names no choice: an empty value, nothing read past the choices
  EXPECT_EQ(Init(0), 1);
  // A refresh repeats only what can change: each value, its Disable and Hide states and the Show
  // state of each choice. Counts, group names, ranges, MaxLength and texts are not sent again, so
  // Banner does not appear. Paper's value 1 is now "A4", and the duplex value makes that choice
  // shown.
  EXPECT_EQ(Transcript(),
            "2029 \"Paper\" \"A4\"\n"
            "2029 \"Paper.Disable\" \"False\"\n"
            "2029 \"Paper.Hide\" \"False\"\n"
            "2029 \"Paper.Letter.Show\" \"True\"\n"
            "2029 \"Paper.A4.Show\" \"True\"\n"
            "2029 \"Paper.Legal.Show\" \"False\"\n"
            "2029 \"Copies\" \"-3\"\n"
            "2029 \"Copies.Disable\" \"True\"\n"
            "2029 \"Copies.Hide\" \"False\"\n"
            "2029 \"Owner\" \"\"\n"
            "2029 \"Owner.Disable\" \"False\"\n"
            "2029 \"Owner.Hide\" \"False\"\n"
            "2029 \"Tray\" \"\"\n"
            "2029 \"Tray.Disable\" \"False\"\n"
            "2029 \"Tray.Hide\" \"False\"\n"
            "2029 \"Tray.Upper.Show\" \"True\"\n"
            "2029 \"Tray.Lower.Show\" \"True\"\n"
            "2026 \"all\"\n");
}

TEST_F(HtmlViewTypeTest, ANotifiedValueIsStoredAndTheMarkerKeepsItFromCountingOnce) {
  Open(kConfigTwo);
  Init(1);
  Notify(u"Paper", u"Legal", 1);
  // A name is looked up among all choices, shown or not: Legal is never shown, yet it is stored as
  // 2.
  EXPECT_EQ(Value(kPaperValue), 2);
  // The marker takes the offset of the element that the notification changed.
  EXPECT_EQ(Value(kMarkerValue), kPaperValue);
  UISheetState* state = Lock();
  EXPECT_NE(state->flags & kSheetChanged, 0);
  // The first change test finds the marker, answers 0 and resets it to 0. The second finds no
  // marker and reports the dependents as changed.
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 0);
  EXPECT_EQ(ReadValue(state, kMarkerValue), 0);
  EXPECT_EQ(ControlIsChanged(&records_[0], state), 1);
  Unlock();
  Notify(u"Paper", u"Legal", 0);  // no change
  Notify(u"Copies", u"-4", 1);
  EXPECT_EQ(Value(kCopiesValue), -4);
  Notify(u"Copies", u"500", 1);  // outside the range sent: stored as it is
  EXPECT_EQ(Value(kCopiesValue), 500);
  Notify(u"Paper", u"Tabloid", 1);  // no such choice: choice 0
  EXPECT_EQ(Value(kPaperValue), 0);
  // Banner has no value to store, Nobody names no element, and a missing name or value ends the
  // handling; all of them answer 0 and leave Paper as it was.
  Notify(u"Banner", u"x", 0);
  Notify(u"Nobody", u"x", 0);
  Notify(nullptr, u"A4", 0);
  Notify(u"Paper", nullptr, 0);
  EXPECT_EQ(Value(kPaperValue), 0);
}

TEST_F(HtmlViewTypeTest, ALongTextIsCutToTheCapacityLessOne) {
  Open(kConfigTwo);
  Init(1);
  // The capacity is 8 characters with the terminator, so 7 remain: "Account".
  Notify(u"Owner", u"Accounting department", 1);
  EXPECT_EQ(Owner(), u"Account");    // 8 characters with the terminator
  // The text is cut before it is compared. "Accounts" becomes "Account", which is already stored,
  // so the answer is 0.
  Notify(u"Owner", u"Accounts", 0);  // the same once cut
  std::u16string huge(100000, u'x');
  Notify(u"Owner", huge.c_str(), 1);
  EXPECT_EQ(Owner(), u"xxxxxxx");
  EXPECT_EQ(Value(kOwnerValue + 16), 0);  // nothing past the value
}

TEST_F(HtmlViewTypeTest, LeavingThePageReadsKindsZeroToThreeAndASilentViewChangesNothing) {
  Open(kConfigTwo);
  Init(1);
  // The view's own values, as a form the user filled in would hold them.
  SetValue(kPaperValue, 2);
  SetValue(kCopiesValue, 12);
  SetValue(kTrayValue, 1);
  // Sends 2, 12 and 1 to the view. The stored values are then set back to 0, so that the view and
  // the store differ and it can be seen which of them wins.
  Init(0);
  SetValue(kPaperValue, 0);
  SetValue(kCopiesValue, 0);
  SetValue(kTrayValue, 0);
  Transcript();
  auto silent = reinterpret_cast<SilentFunction>(GetProcAddress(nelvax_, "NelvaxSetSilent"));
  // While silent, the view is still asked but gives no answer, and the stored zeros must remain.
  silent(View(), TRUE);
  UISheetState* state = Lock();
  ControlKillActive(dialog_, &records_[0], state);
  Unlock();
  EXPECT_EQ(Value(kPaperValue), 0);
  EXPECT_EQ(Value(kCopiesValue), 0);
  // Four questions, for kinds 0 to 3. Banner, kind 4, has no value and is not asked.
  EXPECT_EQ(Transcript(), "2028 \"Paper\"\n2028 \"Copies\"\n2028 \"Owner\"\n2028 \"Tray\"\n");
  silent(View(), FALSE);
  state = Lock();
  ControlKillActive(dialog_, &records_[0], state);
  Unlock();
  // Now that the view answers, its values replace the stored zeros.
  EXPECT_EQ(Value(kPaperValue), 2);
  EXPECT_EQ(Value(kCopiesValue), 12);
  EXPECT_EQ(Value(kTrayValue), 1);
  EXPECT_EQ(Value(kMarkerValue), 0);  // taken without the marker
}

TEST_F(HtmlViewTypeTest, DefaultsRestoreTheElementsWithTheHasValueFlag) {
  Open(kConfigTwo);
  Init(1);
  SetValue(kPaperValue, 2);
  SetValue(kCopiesValue, 9);
  UISheetState* state = Lock();
  // A set of defaults as long as the sheet's values and zero throughout, so each element is
  // expected to go back to 0.
  std::vector<BYTE> defaults(static_cast<size_t>(state->valueLength), 0);
  auto* source = reinterpret_cast<CompleteDevmode*>(defaults.data());
  // Phase 1 answers 0 and leaves the values alone; the restoring is done in phase 0, which answers
  // 1 because something changed.
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 1, source), 0);
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, source), 1);
  EXPECT_EQ(ReadValue(state, kPaperValue), 0);
  EXPECT_EQ(ReadValue(state, kCopiesValue), 0);
  // All elements already have their defaults, so the repeated call reports no change.
  EXPECT_EQ(ControlResetToDefault(dialog_, &records_[0], state, 0, source), 0);
  LONG offsets[8] = {};
  // Four offsets, in the order of the elements; Banner has none to give. The last argument is the
  // room in the array, and the call with 2 stops there.
  EXPECT_EQ(HtmlViewDefaultOffsets(state, &records_[0], offsets, 8), 4u);
  EXPECT_EQ(offsets[0], kPaperValue);
  EXPECT_EQ(offsets[3], kTrayValue);
  EXPECT_EQ(HtmlViewDefaultOffsets(state, &records_[0], offsets, 2), 2u);
  Unlock();
}

// The page's defaults walk with a host that reloads the printer's settings: the host is handed
// every element's value offset beside the record's, and the elements take the reloaded values.
TEST_F(HtmlViewTypeTest, ThePagesDefaultsWalkReloadsTheElementsThroughTheHost) {
  Open(kConfigTwo);
  Init(1);
  SetValue(kPaperValue, 2);
  SetValue(kCopiesValue, 9);
  SetValue(kTrayValue, 1);
  host_.answers[12] = 1;  // the host can reload
  // The mask takes the high bits off the offset: 0x8130 becomes 0x130, the position within the
  // defaults block.
  HostDouble::SetValueAt(host_.defaults(), kPaperValue & 0x3FFF, 1);
  HostDouble::SetValueAt(host_.defaults(), kCopiesValue & 0x3FFF, 3);
  HostDouble::SetValueAt(host_.defaults(), kTrayValue & 0x3FFF, 0);
  UISheetState* state = Lock();
  // Only a lower bound is checked, because how many controls the walk counts is not the point
  // here.
  EXPECT_GE(RestoreDefaults(dialog_, state, &page_), 1);
  Unlock();
  // A single reload serves the record and all its elements.
  EXPECT_EQ(host_.CallCount(11), 1);
  for (LONG offset : {kPaperValue, kCopiesValue, kOwnerValue, kTrayValue})
    EXPECT_NE(std::find(host_.reloadOffsets.begin(), host_.reloadOffsets.end(), offset),
              host_.reloadOffsets.end())
        << std::hex << offset;
  // Paper and Copies take 1 and 3 from the host's defaults, neither the 2 and 9 stored before nor
  // zero. Tray goes from 1 back to 0.
  EXPECT_EQ(Value(kPaperValue), 1);
  EXPECT_EQ(Value(kCopiesValue), 3);
  EXPECT_EQ(Value(kTrayValue), 0);
}

TEST_F(HtmlViewTypeTest, WithoutTheViewWindowTheTypeWorksOnNothing) {
  // This dialog has no control with the view's id, so each call has to do without a window.
  Open(kConfigTwo, kSampleDialog);
  EXPECT_EQ(Init(1), 1);
  EXPECT_EQ(Init(0), 1);
  SetValue(kPaperValue, 2);
  UISheetState* state = Lock();
  EXPECT_EQ(ControlKillActive(dialog_, &records_[0], state), 1);
  // A bare header with no name or value behind it: the notification has to be turned away before
  // anything past the header is read.
  NMHDR header{nullptr, kViewControl, UIHVN_VALUECHANGED};
  EXPECT_EQ(ControlNotify(dialog_, &records_[0], state, &header), 0);
  EXPECT_EQ(ControlDestroy(dialog_, &records_[0], state), 1);
  Unlock();
  // Leaving the page without a view to ask keeps the stored value.
  EXPECT_EQ(Value(kPaperValue), 2);
}

}  // namespace
