// Text lookup on the test language and driver modules: overrides first, the comma rule, texts of
// type 256 by name, texts cut to their area; and the small routines beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/sheet/list-edit-internal.h"
#include "uiengine/core/process-state-internal.h"
#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/core/text-lookup-internal.h"

namespace {

// Runs the text lookups on an open sheet, and the parsing, sorting, searching and message-pump
// helpers mostly on plain data. The fixture opens a sheet before each of its tests, and overrides
// are added to that sheet through its dialog. Lookups with a state need it locked and return
// pointers into the sheet's string cache, where a later lookup in the same place overwrites the
// text, so results are copied or compared before the unlock.
class TextLookupTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    OpenSheet();
  }
  // A null result is turned into "(null)" so that a failed lookup can't pass for the empty text of
  // an id nobody holds.
  std::u16string Text(HMODULE driver, ULONG_PTR id, int slot = 0) {
    UISheetState* state = Lock();
    LPCWSTR text = LoadUIString(state, driver, language_, id, slot);
    std::u16string copy = text ? text : u"(null)";
    Unlock();
    return copy;
  }
  // Ids from 0x10000 up are taken as the address of a name, and a literal's address lies above
  // that limit.
  static ULONG_PTR Named(const char16_t* name) { return reinterpret_cast<ULONG_PTR>(name); }
};

// The number after the driver text's last comma picks the language text put in its place. A number
// of 0 picks nothing, so "Size,0" stays whole. When the asked id was a name, the number selects a
// type-256 resource instead of a string table entry, hence "Letter by number" and not "Letter".
TEST_F(TextLookupTest, TheDriverModulesTextsFollowTheCommaRule) {
  const struct {
    const char* what;
    bool withDriver;
    ULONG_PTR id;
    std::u16string text;
  } cases[] = {
      {"a word, a comma and a number", true, 100, u"Size,Letter"},
      {"only a number", true, 101, u"Letter"},
      {"a word and ,0", true, 102, u"Size,0"},
      {"a text of the driver alone", true, 103, u"Only in the driver"},
      {"a text the driver lacks", true, 7006, u"Tray 2"},
      {"without a driver module", false, 7005, u"Letter"},
      {"an id nobody holds", true, 4321, u""},
      {"a driver id without a driver module", false, 100, u""},
      {"a name of type 256", false, Named(u"NOTICE"), u"A notice by name"},
      {"a driver name of type 256 names a numbered one", true, Named(u"PAPERNAME"),
       u"Paper,Letter by number"},
      {"a name nobody holds", true, Named(u"MISSING"), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(c.withDriver ? driver_ : nullptr, c.id), c.text);
  }
}

// Id 100 is also in the driver and 7006 in the language module, so both sources are shown to lose
// to the override. The override is copied as it stands, without the comma rule.
TEST_F(TextLookupTest, AnOverrideComesFirst) {
  ASSERT_EQ(AddStringOverride(dialog_, 100, u"Overridden"), 1);
  ASSERT_EQ(AddStringOverride(dialog_, 7006, u"Tray two"), 1);
  EXPECT_EQ(Text(driver_, 100), u"Overridden");
  EXPECT_EQ(Text(nullptr, 7006), u"Tray two");
  UISheetState* state = Lock();
  EXPECT_EQ(std::u16string(LoadSheetString(state, language_, 7006, 10)), u"Tray two");
  Unlock();
}

TEST_F(TextLookupTest, LongTextsAreCutToTheirArea) {
  // An area has 0x2000 / 2 = 4096 characters, one of them for the terminator, so 4095 remain; the
  // override of 5000 below is cut to the same length.
  EXPECT_EQ(Text(nullptr, 7100).size(), kLongestText);
  std::u16string longOverride(5000, u'x');
  ASSERT_EQ(AddStringOverride(dialog_, 600, longOverride.c_str()), 1);
  EXPECT_EQ(Text(nullptr, 600, 1), std::u16string(kLongestText, u'x'));
  // A driver text naming a long text: cut where the area ends.
  ASSERT_EQ(AddStringOverride(dialog_, 601, u"Size,7100"), 1);
  UISheetState* state = Lock();
  // In the general buffer, from a character offset near its end.
  LPCWSTR near = LoadSheetString(state, language_, 7100, kGeneralBufferChars - 10);
  // The general buffer has 0x6000 / 2 = 12288 characters. Offset 12278 leaves room for 10, which
  // is 9 and the terminator.
  EXPECT_EQ(std::u16string(near).size(), 9u);
  // An offset past the end is pulled back to the last character, where only the terminator fits.
  LPCWSTR beyond = LoadSheetString(state, language_, 7005, kGeneralBufferChars + 100);
  EXPECT_EQ(std::u16string(beyond), u"");
  EXPECT_EQ(std::u16string(LoadSheetString(state, language_, 0, 0)), u"");
  EXPECT_EQ(std::u16string(LoadSheetString(state, language_, 4321, 0)), u"");
  // The slots' areas are apart: a text of one stays while another is looked up.
  LPCWSTR first = LoadUIString(state, nullptr, language_, 7005, 0);
  LPCWSTR second = LoadUIString(state, nullptr, language_, 7006, 1);
  EXPECT_EQ(std::u16string(first), u"Letter");
  EXPECT_EQ(std::u16string(second), u"Tray 2");
  // Slots run from 0 to 2; another slot gives null, unlike a missing text, which gives an empty
  // string.
  EXPECT_EQ(LoadUIString(state, nullptr, language_, 7005, 3), nullptr);
  Unlock();
}

// These lookups take no sheet state, so overrides play no part. The caller frees the buffer with
// CoreFree; for an id the module lacks, the function frees it itself and returns null.
TEST_F(TextLookupTest, ModuleStringsComeInABufferOfTheirOwn) {
  WCHAR* text = LoadModuleString(language_, 7005);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"Letter");
  CoreFree(text);
  WCHAR* cut = LoadModuleString(language_, 7100);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(std::u16string(cut).size(), kLongestText);
  CoreFree(cut);
  EXPECT_EQ(LoadModuleString(language_, 4321), nullptr);
  EXPECT_EQ(LoadModuleString(language_, 0), nullptr);
}

// Without a separator "12a3" stops at the letter, giving 12 after 2 characters; with one the
// letter is skipped, giving 123 after 4. Values wrap at 32 bits, so 4294967297 (2^32 + 1) becomes
// 1.
TEST(ParseNumber, DigitsUpToTheSeparator) {
  const struct {
    const char16_t* text;
    WCHAR separator;
    LONG value;
    size_t consumed;
  } cases[] = {
      {u"12a3", 0, 12, 2},
      {u"12a3", u',', 123, 4},
      {u"1,9999", u',', 1, 2},
      {u"", u',', 0, 0},
      {u";", u';', 0, 1},
      {u"4294967297", 0, 1, 10},
      {u"2147483648", 0, LONG(0x80000000u), 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    LPCWSTR cursor = c.text;
    EXPECT_EQ(ParseNumber(&cursor, c.separator), c.value);
    EXPECT_EQ(size_t(cursor - c.text), c.consumed);
  }
  // Each call leaves the cursor past the comma it used, so the next starts on a possible "-" and
  // the loop ends at the terminator.
  LPCWSTR spinner = u"1,9999,-1,0,0,1015";
  std::vector<LONG> values;
  while (*spinner) values.push_back(ParseSignedNumber(&spinner, u','));
  EXPECT_EQ(values, (std::vector<LONG>{1, 9999, -1, 0, 0, 1015}));
  LPCWSTR negative = u"-15";
  EXPECT_EQ(ParseSignedNumber(&negative, 0), -15);
  // 2147483648 negated in unsigned arithmetic is itself, 0x80000000, so the smallest LONG parses
  // without signed overflow.
  LPCWSTR minimum = u"-2147483648";
  EXPECT_EQ(ParseSignedNumber(&minimum, 0), LONG(0x80000000u));
}

// Only the key takes part in the order; the serial identifies the element, and the padding makes
// the size 12 bytes, so the sort must step and swap by the size it is given.
struct Element {
  int key;
  int serial;
  char pad[4];
};

TEST(SortElements, SortsAnyElementsWithManyEqualOnes) {
  std::mt19937 random(3);
  for (size_t count : {0, 1, 2, 3, 4, 7, 50, 1000}) {
    // One key makes all elements equal, three give long runs of equal ones, and a thousand leave
    // few.
    for (int keys : {1, 3, 1000}) {
      SCOPED_TRACE(count * 10000 + keys);
      std::vector<Element> elements(count);
      for (size_t i = 0; i < count; ++i)
        elements[i] = {static_cast<int>(random() % keys), static_cast<int>(i), {}};
      std::vector<Element> sorted = elements;
      SortElements(sorted.data(), count, sizeof(Element), [](const void* a, const void* b) {
        int x = static_cast<const Element*>(a)->key, y = static_cast<const Element*>(b)->key;
        return x < y ? -1 : x > y ? 1 : 0;
      });
      for (size_t i = 1; i < count; ++i) ASSERT_LE(sorted[i - 1].key, sorted[i].key);
      std::vector<int> before, after;
      for (const Element& e : elements) before.push_back(e.serial);
      for (const Element& e : sorted) after.push_back(e.serial);
      // The quicksort doesn't keep equal elements in their first order, so the serials are sorted
      // before comparing; a lost or doubled element would still show.
      std::sort(after.begin(), after.end());
      EXPECT_EQ(before, after);  // the same elements
    }
  }
}

TEST(FindChar, FindsTheFirstAndTheLast) {
  LPCWSTR text = u"a,b,c";
  EXPECT_EQ(FindChar(text, u','), text + 1);
  EXPECT_EQ(FindLastChar(text, u','), text + 3);
  EXPECT_EQ(FindChar(text, u';'), nullptr);
  EXPECT_EQ(FindLastChar(u"", u','), nullptr);
  LPCSTR ansi = "x;y";
  EXPECT_EQ(FindCharAnsi(ansi, ';'), ansi + 1);
  EXPECT_EQ(FindCharAnsi(ansi, ','), nullptr);
}

TEST_F(TextLookupTest, MessagesArePumpedOnlyInTheOwnLookMode) {
  constexpr UINT kProbe = WM_APP + 5;
  MSG message;
  for (bool ownLook : {false, true}) {
    SCOPED_TRACE(ownLook);
    uiCoreProcess.own3DLook = ownLook;
    PostMessageW(dialog_, kProbe, 0, 0);
    PumpMessages(dialog_);
    // With the own look off the pump returns at once and the probe is still queued; with it on the
    // probe has been dispatched. PM_REMOVE also clears the probe left by the first pass, which
    // would otherwise be waiting in the second.
    EXPECT_EQ(PeekMessageW(&message, dialog_, kProbe, kProbe, PM_REMOVE) != FALSE, !ownLook);
  }
}

}  // namespace
