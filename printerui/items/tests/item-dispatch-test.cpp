// The model's item-event dispatcher: the handler lookup, the information buttons (each id's texts
// in its form, shown only when the button is pressed, the focus back on the button), the ids it
// leaves untaken and the tab position box.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/user.h>

#include "printerui/items/item-handler-internal.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"

namespace {

// The three bodies differ in their return value, which keeps them distinct functions; the lookup
// test compares their addresses and does not call them.
LONG_PTR First(UIHostEvent*, DriverInstance*, CompleteDevmode*) { return 1; }
LONG_PTR Second(UIHostEvent*, DriverInstance*, CompleteDevmode*) { return 2; }
LONG_PTR Third(UIHostEvent*, DriverInstance*, CompleteDevmode*) { return 3; }

// The gaps between these ids matter to the test below, which looks for ids inside them.
constexpr ItemHandlerRow kRows[] = {{101, &First}, {203, &Second}, {9156, &Third}};

TEST(ItemHandlers, AnIdFindsTheHandlerOfItsRowAndNoOther) {
  struct Case {
    LONG_PTR eventId;
    ItemHandler handler;
  };
  // The misses surround the rows: 0 and 100 lie below the first id, 102 and 202 at both ends of
  // the gap between 101 and 203, 9157 just past the last, and -101 is a listed id with its sign
  // turned.
  const Case cases[] = {{101, &First},  {203, &Second},  {9156, &Third},
                        {0, nullptr},   {100, nullptr},  {102, nullptr},
                        {202, nullptr}, {9157, nullptr}, {-101, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(FindItemHandler(kRows, c.eventId), c.handler) << c.eventId;
  // A table with no rows must give null, even for an id that kRows does list.
  EXPECT_EQ(FindItemHandler({}, 101), nullptr);
}

// The event is null together with the instance and the settings, so the dispatcher has to return
// before it reads from any of them.
TEST(ItemHandlers, NoEventIsNotTaken) { EXPECT_EQ(ModelUIDispatch(nullptr, nullptr, nullptr), 0); }

// An instance of the second model, its default record as the working values and a button on a
// shown window as the control that raises the events.
class ItemEvents : public driver_tests::DriverInstances {
 public:
  // The base set-up comes first, then the printer and its default record, because Event and String
  // read record_ and instance_. The windows come last and need neither.
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(u"Item Desk", kModelTable[1].name);
    StartFromDefaults(false);
    // The frame is visible because a child can take the focus only while its parent is shown, and
    // the tests check where the focus ends up.
    frame_ = CreateWindowExW(0, u"Static", u"Pagina", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
    other_ = CreateWindowExW(0, u"Button", u"Altro", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame_,
                             reinterpret_cast<HMENU>(1), nullptr, nullptr);
    control_ = CreateWindowExW(0, u"Button", u"i", WS_CHILD | WS_VISIBLE, 60, 0, 20, 20, frame_,
                               reinterpret_cast<HMENU>(1010), nullptr, nullptr);
    // A child window cannot be created without a parent, so this one check also covers a frame
    // that failed.
    ASSERT_NE(control_, nullptr);
  }
  // Destroying the frame destroys both buttons with it, so they need no calls of their own. It
  // also runs when SetUp stopped halfway, hence the null check.
  void TearDown() override {
    if (frame_) DestroyWindow(frame_);
    DriverInstances::TearDown();
  }

 protected:
  // The event starts zeroed, so a result of 0 later means that no handler set it. workingValues
  // points straight into record_, so the event is good only as long as that vector is not resized.
  UIHostEvent Event(LONG_PTR eventId, LONG_PTR code, LONG_PTR value = 0) {
    UIHostEvent event{};
    event.eventId = eventId;
    event.window = control_;
    event.controlId = 1010;
    event.code = code;
    event.value = value;
    event.workingValues = record_.data();
    return event;
  }
  // The text comes from the same language module the instance uses, so the tests compare with its
  // own strings and hold no wording. An id without a string gives an empty text, as the buffer
  // starts zeroed.
  std::u16string String(UINT id) {
    WCHAR text[300] = {};
    LoadStringW(instance_->languageModule, id, text, 300);
    return text;
  }

  HWND frame_ = nullptr;
  HWND other_ = nullptr;
  HWND control_ = nullptr;
};

// One is a single text in a task-modal box. Two and Three are texts run together with nothing
// between them, and Gap puts an empty line between its texts. The test treats Two and Three alike,
// since the number of texts already tells them apart.
enum class Form { One, Two, Three, Gap };
// The order of texts is the order in which they must appear in the box.
struct InformationCase {
  LONG_PTR eventId;
  Form form;
  std::vector<UINT> texts;
};

// The information ids of the pages and of the limitation settings dialog, with their texts.
const InformationCase kInformationCases[] = {
    {701, Form::One, {7880}},        {721, Form::One, {7902}},
    {751, Form::One, {7929}},        {753, Form::One, {7933}},
    {7101, Form::One, {7937}},       {7133, Form::One, {7991}},
    {705, Form::One, {7887}},        {706, Form::One, {7888}},
    {707, Form::One, {7889}},        {708, Form::One, {7970}},
    {709, Form::One, {7962}},        {710, Form::Three, {7971, 7963, 7972}},
    {711, Form::One, {7891}},        {712, Form::Three, {7973, 7974, 7964}},
    {713, Form::One, {7965}},        {714, Form::Two, {7966, 7967}},
    {715, Form::One, {7893}},        {717, Form::Three, {7976, 7968, 7969}},
    {718, Form::One, {7975}},        {719, Form::Two, {7978, 7896}},
    {720, Form::One, {7895}},        {737, Form::One, {7890}},
    {7113, Form::One, {7945}},       {7114, Form::One, {7946}},
    {7125, Form::One, {7947}},       {7126, Form::Three, {7890, 7978, 7944}},
    {7127, Form::Two, {7971, 7963}}, {7128, Form::Three, {7947, 7971, 7963}},
    {722, Form::One, {7979}},        {723, Form::One, {7903}},
    {724, Form::One, {7980}},        {725, Form::One, {7906}},
    {726, Form::One, {7907}},        {727, Form::One, {7908}},
    {728, Form::One, {7909}},        {729, Form::One, {7910}},
    {730, Form::One, {7982}},        {731, Form::One, {7911}},
    {732, Form::One, {7912}},        {733, Form::One, {7913}},
    {734, Form::One, {7986}},        {735, Form::One, {7981}},
    {736, Form::Gap, {7908, 7916}},  {738, Form::One, {7917}},
    {739, Form::One, {7989}},        {740, Form::One, {7984}},
    {741, Form::One, {7920}},        {742, Form::One, {7921}},
    {743, Form::One, {7922}},        {744, Form::One, {7926}},
    {745, Form::One, {7915}},        {746, Form::One, {7924}},
    {747, Form::One, {7922}},        {748, Form::One, {7925}},
    {749, Form::One, {7926}},        {799, Form::One, {7916}},
    {7116, Form::One, {7948}},       {7117, Form::One, {7949}},
    {7118, Form::One, {7950}},       {7129, Form::Two, {7903, 7944}},
    {7147, Form::One, {7988}},       {7148, Form::One, {7990}},
    {7351, Form::One, {7916}},       {7361, Form::Gap, {7908, 7916}},
    {7362, Form::One, {7916}},       {7451, Form::One, {7915}},
    {752, Form::One, {7930}},        {7134, Form::One, {7992}},
    {7135, Form::One, {7993}},       {7136, Form::One, {7994}},
    {7137, Form::One, {7995}},       {7138, Form::One, {7996}},
    {7139, Form::One, {7997}},       {7140, Form::One, {7998}},
    {7141, Form::One, {7999}},       {7142, Form::One, {8000}},
    {7143, Form::One, {8001}},       {7144, Form::One, {8002}},
    {7145, Form::One, {8003}},       {754, Form::One, {7932}},
    {7119, Form::One, {7934}},       {7120, Form::One, {7935}},
    {7102, Form::One, {7938}},       {7107, Form::One, {7939}},
    {7108, Form::One, {7940}},       {7109, Form::One, {7941}},
    {7110, Form::One, {7942}},       {7111, Form::One, {7943}},
    {7112, Form::One, {7898}},       {7115, Form::One, {7898}},
    {7131, Form::One, {7899}},
};

// Each id goes through ModelUIEventHook rather than the dispatcher directly. The press must be
// taken, answer 1 in result, show exactly one box and move the focus to the button that raised it.
TEST_F(ItemEvents, EveryInformationButtonShowsItsTextsInItsFormWhenPressed) {
  // The count guards the table itself: a row lost in an edit would otherwise just go untested.
  // Adding or removing an information id means changing this number too.
  EXPECT_EQ(std::size(kInformationCases), 91u);
  for (const InformationCase& c : kInformationCases) {
    SCOPED_TRACE(c.eventId);
    // The focus starts on the other button in every round. Without this the check at the end would
    // pass from the second id on, because the previous round already left the focus on control_.
    SetFocus(other_);
    size_t before = platform::user::RecordedMessageBoxes().size();
    UIHostEvent event = Event(c.eventId, UIEV_CHANGED);
    EXPECT_EQ(ModelUIEventHook(0, &event, instance_, settings()), 1);
    EXPECT_EQ(event.result, 1);
    std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
    // This stops the test rather than just noting the failure, because back() on an empty list is
    // undefined and an older box would be compared by mistake.
    ASSERT_EQ(boxes.size(), before + 1);
    const platform::user::RecordedMessageBox& box = boxes.back();
    std::u16string expected;
    for (size_t i = 0; i < c.texts.size(); ++i) {
      // For id 736 the expected text is string 7908, two line feeds, then string 7916. For id 710
      // it is 7971, 7963 and 7972 joined directly.
      if (i && c.form == Form::Gap) expected += u"\n\n";
      expected += String(c.texts[i]);
    }
    // A missing string would be empty both in the box and in the expected text, and the comparison
    // would then prove nothing.
    EXPECT_FALSE(String(c.texts[0]).empty());
    EXPECT_EQ(box.caption, u"Avviso");
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.style & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    // The task-modal bit must be set for the single texts and clear for the joined ones, so it is
    // compared in both directions.
    EXPECT_EQ((box.style & MB_TASKMODAL) != 0, c.form == Form::One);
    EXPECT_EQ(GetFocus(), control_);
  }
}

// The ids cover three forms: 701 and 7451 are One, 736 is Gap and 7126 is Three. The codes other
// than a press are still taken with 1, but result stays 0 and no box appears.
TEST_F(ItemEvents, AnInformationButtonTakesEveryOtherCodeWithoutABox) {
  size_t before = platform::user::RecordedMessageBoxes().size();
  for (LONG_PTR id : {701, 736, 7126, 7451}) {
    for (LONG_PTR code : {UIEV_FILL, UIEV_QUERYFILL, UIEV_INIT, UIEV_DEFAULT, UIEV_APPLY}) {
      UIHostEvent event = Event(id, code);
      EXPECT_EQ(ModelUIEventHook(0, &event, instance_, settings()), 1) << id << " " << code;
      EXPECT_EQ(event.result, 0);
    }
  }
  EXPECT_EQ(platform::user::RecordedMessageBoxes().size(), before);
}

// Returning 0 is not enough here: the event, the settings record and the list of boxes must all be
// as they were, so that whoever handles the id next finds nothing changed.
TEST_F(ItemEvents, IdsNoCaseListsAreLeftUntouched) {
  size_t before = platform::user::RecordedMessageBoxes().size();
  std::vector<BYTE> settingsBefore = record_;
  // 702 and 750 are the telling ones: they lie among the information ids but have no row in the
  // table above, so a handler that took a whole range of ids would fail on them.
  for (LONG_PTR id : {657, 785, 790, 0, 702, 750}) {
    for (LONG_PTR code : {UIEV_FILL, UIEV_CHANGED, UIEV_QUERYFILL, UIEV_INIT}) {
      UIHostEvent event = Event(id, code);
      UIHostEvent copy = event;
      EXPECT_EQ(ModelUIEventHook(0, &event, instance_, settings()), 0) << id;
      // The whole event is compared byte by byte, so a write to any of its fields shows, result
      // included.
      EXPECT_EQ(memcmp(&event, &copy, sizeof event), 0) << id;
    }
  }
  EXPECT_EQ(record_, settingsBefore);
  EXPECT_EQ(platform::user::RecordedMessageBoxes().size(), before);
}

// The shift follows the box in one direction only: turning the box on sets it, while turning it
// off leaves it as it was.
TEST_F(ItemEvents, TheTabPositionBoxTogglesAndSetsTheShiftWhenItTurnsOn) {
  struct Case {
    LONG position, shift;
    LONG_PTR code, value;
    LONG_PTR taken;
    LONG positionAfter, shiftAfter;
  };
  // From position 0 and shift 0 a change gives 1 and 1. From 1 and 1 it gives 0 with the shift
  // still 1, and from 1 and 0 it gives 0 and 0. A change with value 1, a fill and a query are not
  // taken and alter nothing.
  const Case cases[] = {
      {0, 0, UIEV_CHANGED, 0, 1, 1, 1}, {1, 1, UIEV_CHANGED, 0, 1, 0, 1},
      {1, 0, UIEV_CHANGED, 0, 1, 0, 0}, {0, 0, UIEV_CHANGED, 1, 0, 0, 0},
      {0, 0, UIEV_FILL, 0, 0, 0, 0},    {1, 1, UIEV_QUERYFILL, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    settings()->TabPosition = c.position;
    settings()->TabstockShift = c.shift;
    UIHostEvent event = Event(203, c.code, c.value);
    EXPECT_EQ(ModelUIDispatch(&event, instance_, settings()), c.taken);
    // For this id result follows the return value: 1 when the toggle is taken, 0 when it is not.
    EXPECT_EQ(event.result, c.taken);
    EXPECT_EQ(settings()->TabPosition, c.positionAfter);
    EXPECT_EQ(settings()->TabstockShift, c.shiftAfter);
  }
}

// Unlike the information buttons, this message takes its box type from the caller, and the caller
// needs to learn which button was chosen.
TEST_F(ItemEvents, TheItemMessageTakesTheCallersTypeAndGivesTheAnswer) {
  // The answer has to be registered before the message is shown, since the box is answered within
  // the call. IDNO is then what ShowItemMessage must hand back.
  platform::user::AddMessageBoxAnswer({u"Avviso", u"", IDNO});
  SetFocus(other_);
  UIHostEvent event = Event(409, UIEV_CHANGED);
  EXPECT_EQ(ShowItemMessage(instance_, &event, 7862, MB_YESNO | MB_ICONQUESTION), IDNO);
  platform::user::RecordedMessageBox box = platform::user::RecordedMessageBoxes().back();
  EXPECT_EQ(box.text, String(7862));
  // The whole style is compared, not just the icon bits, so a flag added to the caller's type
  // would fail the test.
  EXPECT_EQ(box.style, UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(GetFocus(), control_);
  // ClearText must return the very pointer it was given, with the first character zeroed so that
  // the text reads as empty.
  char text[4] = "abc";
  EXPECT_EQ(ClearText(text), text);
  EXPECT_EQ(text[0], 0);
}

}  // namespace
