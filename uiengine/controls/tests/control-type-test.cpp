// Control types: the built-in table, registration at run time with its tree, the lookup cache,
// the dispatchers' defaults and the default event handling of UI slot 13.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "uiengine/controls/control-type-internal.h"
#include "uiengine/testing/sheet-fixture.h"

namespace {

using ControlTypeTest = SheetTest;

// The index into both tables must equal the id, so inserting or removing an entry in the middle
// breaks every id after it.
TEST(ControlTypeTable, TheBuiltInTypesAreOrderedByIdWithTheirNames) {
  for (size_t i = 0; i < kBuiltInControlTypeCount; ++i) {
    EXPECT_EQ(kBuiltInControlTypes[i].id, LONG_PTR(i));
    EXPECT_EQ(kControlTypeNames[i].id, LONG_PTR(i));
    // Exactly these five ids have no name. Type 40 is not among them: it has a name, but its class
    // suffix is an empty string.
    bool empty = i == 15 || i == 16 || i == 17 || i == 18 || i == 34;
    EXPECT_EQ(kControlTypeNames[i].name == nullptr, empty) << i;
  }
  EXPECT_EQ(std::u16string(kControlTypeNames[21].classSuffix), u"_Spinner");
  EXPECT_EQ(std::u16string(kControlTypeNames[39].classSuffix), u"_Trackbar");
  EXPECT_EQ(std::u16string(kControlTypeNames[40].classSuffix), u"");
}

// Records the class walks of process attach and detach.
std::vector<int> classCalls;
// Each instantiation logs its own kId and answers kAnswer. A wrong prefix turns the answer into
// -99, so the slots meant to fail with 0 would no longer do so.
template <int kId, LONG_PTR kAnswer>
LONG_PTR ClassSlot(HMODULE, LPCWSTR prefix) {
  classCalls.push_back(kId);
  return std::u16string(prefix) == u"P_" ? kAnswer : -99;
}

TEST(ControlTypeClasses, TheWalksStopAtTheFirstFailure) {
  // Only the ids are given, so every slot not set below is null. Type 1 has no register slot and
  // is skipped without counting as a failure; type 2 answers 0, so type 3 is never reached and the
  // log is 0, 2.
  UIControlType types[4] = {{0}, {1}, {2}, {3}};
  types[0].registerWindowClass = &ClassSlot<0, 1>;
  types[2].registerWindowClass = &ClassSlot<2, 0>;  // fails
  types[3].registerWindowClass = &ClassSlot<3, 1>;
  classCalls.clear();
  EXPECT_FALSE(RegisterControlTypeClasses(types, 4, nullptr, u"P_"));
  EXPECT_EQ(classCalls, (std::vector<int>{0, 2}));
  // Unregistering follows the same rule: types 0 and 2 have no slot, type 1 answers 0 and ends the
  // walk before type 3.
  types[1].unregisterWindowClass = &ClassSlot<1, 0>;
  types[3].unregisterWindowClass = &ClassSlot<3, 1>;
  classCalls.clear();
  UnregisterControlTypeClasses(types, 4, nullptr, u"P_");
  EXPECT_EQ(classCalls, (std::vector<int>{1}));
  classCalls.clear();
  // With a count of 2 the failing type 2 lies outside the walk, which now succeeds although type 1
  // has no slot.
  EXPECT_TRUE(RegisterControlTypeClasses(types, 2, nullptr, u"P_"));
  EXPECT_EQ(classCalls, (std::vector<int>{0}));
}

TEST_F(ControlTypeTest, LookupFindsBuiltInAndRegisteredTypesAndCachesThem) {
  OpenSheet();
  UISheetState* state = Lock();
  // The nameless ids 15 to 18 and 34 must be found too: an empty built-in entry is still a type,
  // not a failed lookup.
  for (LONG_PTR id = 0; id < 48; ++id) {
    UIControlRecord record = MakeRecord(id, 1);
    const UIControlType* type = FindControlType(&record, state);
    ASSERT_NE(type, nullptr) << id;
    EXPECT_EQ(type->id, id);
    EXPECT_EQ(state->cachedType, type);
  }
  // The cache still holds type 47 from the loop, so these misses also show that a cached type is
  // not returned for another id. The ids are the edges: below the table, just past it, the last
  // reserved id and the first one open to registration.
  for (LONG_PTR id : {-1, 48, 1000, 1001}) {
    UIControlRecord record = MakeRecord(id, 1);
    EXPECT_EQ(FindControlType(&record, state), nullptr) << id;
  }
  UIControlType added{1001};
  ASSERT_EQ(RegisterControlType(&added, nullptr, u"P_"), 1);
  UIControlRecord record = MakeRecord(1001, 1);
  const UIControlType* found = FindControlType(&record, state);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, &added);  // a copy
  EXPECT_EQ(state->cachedType, found);
  // Once unregistered, the cached pointer is not used again.
  EXPECT_EQ(UnregisterControlType(&added, nullptr, u"P_"), 1);
  EXPECT_EQ(FindControlType(&record, state), nullptr);
  Unlock();
}

// These globals outlive a test, so a test that uses them sets them first. An answer of 0 plays a
// window class that fails to register.
LONG_PTR registerAnswer = 1;
int registerCalls = 0, unregisterCalls = 0;
LONG_PTR CountRegister(HMODULE, LPCWSTR) { return ++registerCalls, registerAnswer; }
LONG_PTR CountUnregister(HMODULE, LPCWSTR) { return ++unregisterCalls, 1; }

TEST_F(ControlTypeTest, ATypeIsRegisteredOnceAndRemovedOnce) {
  UIControlType type{1001};
  type.registerWindowClass = &CountRegister;
  type.unregisterWindowClass = &CountUnregister;
  registerCalls = unregisterCalls = 0;
  registerAnswer = 1;
  EXPECT_EQ(RegisterControlType(&type, nullptr, u"P_"), 1);
  EXPECT_EQ(RegisterControlType(&type, nullptr, u"P_"), 0);  // the first record stays
  // The duplicate was refused before its class slot was called, so the count is still 1.
  EXPECT_EQ(registerCalls, 1);
  EXPECT_EQ(RegisterControlType(nullptr, nullptr, u"P_"), 0);
  UIControlType builtIn{7};
  EXPECT_EQ(RegisterControlType(&builtIn, nullptr, u"P_"), 0);  // ids up to 1000 are built in
  UIControlType unknown{4242};
  EXPECT_EQ(UnregisterControlType(&unknown, nullptr, u"P_"), 0);
  EXPECT_EQ(UnregisterControlType(&type, nullptr, u"P_"), 1);
  EXPECT_EQ(unregisterCalls, 1);
  EXPECT_EQ(UnregisterControlType(&type, nullptr, u"P_"), 0);
  // A type whose class cannot be registered is not left registered.
  registerAnswer = 0;
  EXPECT_EQ(RegisterControlType(&type, nullptr, u"P_"), 0);
  EXPECT_EQ(CheckRegisteredControlTypes(), 0);
  registerAnswer = 1;
  // This would answer 0 as a duplicate if the failed attempt had left its entry behind. Type 1001
  // is still registered as the test ends, so later tests that add it rely on starting from an
  // empty tree.
  EXPECT_EQ(RegisterControlType(&type, nullptr, u"P_"), 1);
}

TEST_F(ControlTypeTest, TheRegisteredTypesStayABalancedTree) {
  std::vector<LONG_PTR> ids;
  for (LONG_PTR id = 1001; id < 1301; ++id) ids.push_back(id);
  // The fixed seed repeats the same order on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::shuffle(ids.begin(), ids.end(), random);
  for (LONG_PTR id : ids) {
    UIControlType type{id};
    ASSERT_EQ(RegisterControlType(&type, nullptr, u"P_"), 1);
    // Checking after each insertion stops the test at the one that upset the tree, not at the end.
    ASSERT_GT(CheckRegisteredControlTypes(), 0);
  }
  EXPECT_EQ(CheckRegisteredControlTypes(), 300);
  std::shuffle(ids.begin(), ids.end(), random);
  for (size_t i = 0; i < 200; ++i) {
    UIControlType type{ids[i]};
    ASSERT_EQ(UnregisterControlType(&type, nullptr, u"P_"), 1);
    // After removal i there are 300 - (i + 1) types left: 299 after the first, 100 after the last.
    ASSERT_EQ(CheckRegisteredControlTypes(), int(299 - i)) << i;
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    UIControlRecord record = MakeRecord(ids[i], 1);
    // The state is null here, so the lookup has to work without a cache. The first 200 shuffled
    // ids are gone and the other 100 must still be found.
    EXPECT_EQ(FindControlType(&record, nullptr) != nullptr, i >= 200) << ids[i];
  }
}

TEST_F(ControlTypeTest, ARecordOfNoKnownTypeTakesEveryDefault) {
  UIControlRecord record = MakeRecord(16, kSampleDuplexBox, 5);  // an empty built-in record
  record.iHelpStringId = 500;
  record.iHideCond = -1;
  OpenSheet({record});
  UISheetState* state = Lock();
  // Type 16 is found but has empty slots, while 999 is not found at all; both must end in the same
  // defaults.
  for (LONG_PTR type : {16, 999}) {
    record.iType = type;
    EXPECT_EQ(ControlInit(dialog_, &record, state, 1), 0);
    EXPECT_EQ(ControlRefresh(dialog_, &record, state), 0);
    EXPECT_EQ(ControlCommand(dialog_, &record, state, kSampleDuplexBox, BN_CLICKED, 0), 0);
    EXPECT_TRUE(ControlOwnsControl(&record, state, kSampleDuplexBox));
    EXPECT_FALSE(ControlOwnsControl(&record, state, kSampleDuplexBox + 1));
    // The default hands back the fourth argument, hence 1 here and 0 in the next call.
    EXPECT_EQ(ControlResetToDefault(dialog_, &record, state, 1, nullptr), 1);
    EXPECT_EQ(ControlResetToDefault(dialog_, &record, state, 0, nullptr), 0);
    EXPECT_EQ(ControlGetHelpText(dialog_, &record, state, kSampleDuplexBox, nullptr), 500);
    EXPECT_EQ(ControlIsChanged(&record, state), 0);
  }
  // Its template control stays as the template made it, and no event was sent.
  EXPECT_TRUE(IsWindowVisible(Control(kSampleDuplexBox)));
  EXPECT_EQ(ControlDisable(dialog_, &record, state), 1);
  EXPECT_FALSE(IsWindowEnabled(Control(kSampleDuplexBox)));
  Unlock();
  EXPECT_TRUE(host_.events.empty());
}

// A type whose default-event slots answer their slot number plus 100.
template <int kSlot>
LONG_PTR DefaultSlot(HWND, const UIControlRecord*, UISheetState*, LONG_PTR) {
  return 100 + kSlot;
}
// Adding the value to the answer shows that the event's value reaches the slot.
LONG_PTR ChangedSlot(HWND, const UIControlRecord*, UISheetState*, LONG_PTR value, void*, LONG_PTR) {
  return 100 + 19 + value;
}

// Index k gets the function for slot k + 20, so the eleven entries 0 to 10 stand for slots 20 to
// 30.
template <int... kSlots>
void FillDefaultSlots(UIControlType* type, std::integer_sequence<int, kSlots...>) {
  ((type->defaultEvent[kSlots] = &DefaultSlot<kSlots + 20>), ...);
}

TEST_F(ControlTypeTest, DefaultControlEventSendsCodes1To13ToSlots18To30) {
  UIControlType type{1001};
  type.valueToControl = &DefaultSlot<18>;
  type.controlToValue = &ChangedSlot;
  FillDefaultSlots(&type, std::make_integer_sequence<int, 11>{});
  ASSERT_EQ(RegisterControlType(&type, nullptr, u"P_"), 1);
  UIControlRecord record = MakeRecord(1001, kSampleDuplexBox, 5);
  UIControlRecord unknown = MakeRecord(4000, kSampleDuplexBox, 5);
  OpenSheet({record});
  for (LONG_PTR code = 0; code <= 17; ++code) {
    SCOPED_TRACE(code);
    UIHostEvent event{};
    event.window = Control(kSampleDuplexBox);
    event.code = code;
    // No slot answers -7, so finding it afterwards means that no slot's answer was stored.
    event.result = -7;
    event.controlRecord = &record;
    EXPECT_EQ(DefaultControlEvent(&event), 1);
    // Code n goes to slot n + 17: code 1 gives 118 and code 13 gives 130. Code 2 reaches
    // ChangedSlot with value 0 and gives 119. Codes 0 and 14 to 17 have no slot.
    LONG_PTR expected = code >= 1 && code <= 13 ? 100 + 17 + code : -7;
    EXPECT_EQ(event.result, expected);
    event.result = -7;
    event.controlRecord = &unknown;
    // An unregistered type still counts as handled; only the result is left alone.
    EXPECT_EQ(DefaultControlEvent(&event), 1);
    EXPECT_EQ(event.result, -7);
  }
  UIHostEvent changed{};
  changed.window = dialog_;
  changed.code = UIEV_CHANGED;
  changed.value = 3;
  changed.controlRecord = &record;
  EXPECT_EQ(DefaultControlEvent(&changed), 1);
  // ChangedSlot adds the value 3: 100 + 19 + 3.
  EXPECT_EQ(changed.result, 122);
  // Without a record the result becomes 1; without a sheet nothing happens.
  UIHostEvent bare{};
  bare.window = dialog_;
  bare.result = 9;
  EXPECT_EQ(DefaultControlEvent(&bare), 0);
  EXPECT_EQ(bare.result, 1);
  HWND lonely = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  // The event still has no record, so an unchanged 9 shows that the sheet is looked for before the
  // record is checked.
  bare.window = lonely;
  bare.result = 9;
  EXPECT_EQ(DefaultControlEvent(&bare), 0);
  EXPECT_EQ(bare.result, 9);
  DestroyWindow(lonely);
}

}  // namespace
