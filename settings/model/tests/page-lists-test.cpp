// The page-list grammar, the overlap checks, the lists of a part and finding the part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/model/tests/page-list-fixture.h"

namespace {

// "1,2,...,n" or "1-2,3-4,..." up to n entries.
std::u16string Pages(int count) {
  std::u16string text;
  for (int page = 1; page <= count; ++page) {
    if (page > 1) text += u",";
    for (char c : std::to_string(page)) text += static_cast<char16_t>(c);
  }
  return text;
}
// Ranges count double as entries: Ranges(23) gives "1-2,3-4,...,45-46", which fills 46 entries.
std::u16string Ranges(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += u",";
    for (char c : std::to_string(2 * i + 1) + "-" + std::to_string(2 * i + 2)) {
      text += static_cast<char16_t>(c);
    }
  }
  return text;
}

// For lists whose text, terminator included, fits in kPageListTextCapacity. A longer one is
// recorded here as a test failure, so the tests of refusals call FormatPageList themselves.
std::u16string Format(const UdpList& list) {
  WCHAR text[kPageListTextCapacity];
  EXPECT_EQ(FormatPageList(&list, text, kPageListTextCapacity), kUdpSuccess);
  return text;
}

// Copies the raw words, so the end of a range still carries its high bit: 3-5 reads back as 3,
// 0x8005. The count is used as it stands and must not exceed the array.
std::vector<WORD> Entries(const UdpList& list) {
  return std::vector<WORD>(list.entries, list.entries + list.count);
}

// Each text goes through the parser, the formatter and the parser again, so the formatted text has
// to mean exactly the same list as the typed one.
TEST(PageListParser, ParsesAndFormatsBackTheNormalisedText) {
  struct Case {
    std::u16string text;
    std::vector<WORD> entries;
    std::u16string formatted;
  };
  // A single page takes one entry and a range takes two, the second with 0x8000 set, which is why
  // 32767 is the largest page. Spaces and tabs vanish even between digits, so "1 0" is page 10.
  // Leading zeros are dropped, the typed order is kept and "3-3" stays a range of two entries.
  const Case cases[] = {
      {u"1,3-5,8", {1, 3, 0x8005, 8}, u"1,3-5,8"},
      {u" 3 - 5 ", {3, 0x8005}, u"3-5"},
      {u"\t1 0,\t2", {10, 2}, u"10,2"},
      {u"007", {7}, u"7"},
      {u"3-3", {3, 0x8003}, u"3-3"},
      {u"32767", {32767}, u"32767"},
      {u"00000000000001", {1}, u"1"},
      {u"9,3,5", {9, 3, 5}, u"9,3,5"},
  };
  for (const Case& c : cases) {
    UdpList list = {};
    ASSERT_EQ(ParsePageList(&list, c.text.c_str()), kUdpSuccess);
    EXPECT_EQ(Entries(list), c.entries);
    std::u16string formatted = Format(list);
    EXPECT_EQ(formatted, c.formatted);
    // Starts zeroed like the first list, because the parser leaves the medium alone and the
    // comparison covers all bytes, unused entries included.
    UdpList again = {};
    ASSERT_EQ(ParsePageList(&again, formatted.c_str()), kUdpSuccess);
    EXPECT_EQ(memcmp(&again, &list, sizeof(list)), 0);
  }
}

TEST(PageListParser, RefusesWhatTheGrammarDoesNotAllow) {
  struct Case {
    std::u16string text;
    int result;
  };
  // The expected codes also fix which check wins. "1-0" overflows because the zero is refused
  // before the two ends are compared, while "5-3" has valid pages in the wrong order. Blanks alone
  // are an invalid character, not missing input. A number of 127 digits is still judged by its
  // value, but one of 128 is refused for its length.
  const Case cases[] = {
      {u"5-3", kUdpInvalidFormat},
      {u"1,2-4,3", kUdpOverlap},
      {u"1,1", kUdpOverlap},
      {u"2-4,4-6", kUdpOverlap},
      {u",,", kUdpInvalidCharacter},
      {u"1,,2", kUdpInvalidCharacter},
      {u"1,", kUdpInvalidCharacter},
      {u"1-", kUdpInvalidCharacter},
      {u"-1", kUdpInvalidCharacter},
      {u"1a", kUdpInvalidCharacter},
      {u"1-2-3", kUdpInvalidCharacter},
      {u"1;2", kUdpInvalidCharacter},
      {u"   ", kUdpInvalidCharacter},
      {u"", kUdpNoInput},
      {u"0", kUdpValueOverflow},
      {u"000", kUdpValueOverflow},
      {u"40000", kUdpValueOverflow},
      {u"32768", kUdpValueOverflow},
      {u"1-0", kUdpValueOverflow},
      {u"99999999999", kUdpValueOverflow},
      {u"\uFF11", kUdpNonDigit},  // a digit, but not one of "0"-"9"
      {u"1\u0662", kUdpNonDigit},
      {u"\u00B2", kUdpNonDigit},
      {std::u16string(127, u'1'), kUdpValueOverflow},
      {std::u16string(128, u'1'), kUdpNumberTooLong},
      {std::u16string(200, u'1'), kUdpNumberTooLong},
  };
  for (const Case& c : cases) {
    // The list starts with pages 4-6 and medium 3, so a parser that wrote entries before it had
    // checked the whole text would be caught by the comparison.
    UdpList list = MakeUdpList({4, 0x8006}, 3);
    UdpList before = list;
    EXPECT_EQ(ParsePageList(&list, c.text.c_str()), c.result);
    EXPECT_EQ(memcmp(&list, &before, sizeof(list)), 0) << "a refused text changes nothing";
  }
  UdpList list = {};
  EXPECT_EQ(ParsePageList(&list, nullptr), kUdpNoInput);
  EXPECT_EQ(ParsePageList(nullptr, u"1"), kUdpInvalidList);
}

TEST(PageListParser, HoldsAtMostFortySixEntries) {
  struct Case {
    std::u16string text;
    int result;
    int count;
  };
  // The limit is on entries, not on pages or commas. Pages(45) with "100-101" needs 47, so it is
  // refused although the start of the range would still fit. Blanks after the 46th entry are
  // harmless, and a comma there is reported as a bad character because no 47th entry follows it.
  const Case cases[] = {
      {Pages(46), kUdpSuccess, 46},
      {Pages(46) + u" \t", kUdpSuccess, 46},
      {Pages(47), kUdpValueOverflow, 0},
      {Ranges(23), kUdpSuccess, 46},
      {Ranges(23) + u",99", kUdpValueOverflow, 0},
      {Pages(45) + u",100-101", kUdpValueOverflow, 0},
      {Pages(46) + u",", kUdpInvalidCharacter, 0},
  };
  for (const Case& c : cases) {
    UdpList list = {};
    EXPECT_EQ(ParsePageList(&list, c.text.c_str()), c.result);
    EXPECT_EQ(list.count, c.count);
  }
}

// The text describes pages only, so medium 10 must survive the parse. Going from five entries to
// one shows that the old page 2 does not linger behind the new count.
TEST(PageListParser, KeepsTheListsMediumAndClearsTheReservedByte) {
  UdpList list = MakeUdpList({1, 2, 3, 4, 5}, 10);
  list.reserved = 7;
  ASSERT_EQ(ParsePageList(&list, u"8"), kUdpSuccess);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.medium, 10);
  EXPECT_EQ(list.reserved, 0);
  EXPECT_EQ(list.entries[1], 0) << "unused entries are cleared";
}

TEST(PageListFormatter, RefusesMalformedListsAndShortBuffers) {
  UdpList tooMany = MakeUdpList({1});
  // One more than the array holds. The formatter has to refuse this count before it reads past the
  // last entry.
  tooMany.count = 47;
  struct Case {
    UdpList list;
    int capacity;
    int result;
    std::u16string text;
  };
  // The capacity counts the terminator: "1,3-5,8" has 7 characters, so 8 is enough and 7 is not. A
  // list is malformed when a range end has no start before it, either as the first entry or
  // straight after another range end.
  const Case cases[] = {
      {MakeUdpList({1, 3, 0x8005, 8}), 8, kUdpSuccess, u"1,3-5,8"},
      {MakeUdpList({1, 3, 0x8005, 8}), 7, kUdpOutputTooSmall, u"untouched"},
      {MakeUdpList({}), 1, kUdpSuccess, u""},
      {MakeUdpList({}), 0, kUdpOutputTooSmall, u"untouched"},
      {MakeUdpList({0x8003}), 128, kUdpInvalidList, u"untouched"},
      {MakeUdpList({1, 0x8003, 0x8005}), 128, kUdpInvalidList, u"untouched"},
      {tooMany, 128, kUdpInvalidList, u"untouched"},
  };
  for (const Case& c : cases) {
    // The marker text shows that a refused call writes nothing, not even a terminator.
    WCHAR text[kPageListTextCapacity] = u"untouched";
    EXPECT_EQ(FormatPageList(&c.list, text, c.capacity), c.result);
    EXPECT_EQ(std::u16string(text), c.text);
  }

  // A valid full list whose text is longer than the edit box.
  UdpList wide = {};
  // Builds 10000-10001, 10002-10003 and so on up to 10044-10045: 46 entries, the most a list
  // holds, with five digits in each number.
  for (int i = 0; i < 23; ++i) {
    wide.entries[wide.count++] = static_cast<WORD>(10000 + 2 * i);
    wide.entries[wide.count++] = static_cast<WORD>(kUdpRangeEnd | (10001 + 2 * i));
  }
  WCHAR text[kPageListTextCapacity];
  EXPECT_EQ(FormatPageList(&wide, text, kPageListTextCapacity), kUdpOutputTooSmall);
  WCHAR longText[300];
  EXPECT_EQ(FormatPageList(&wide, longText, 300), kUdpSuccess);
  // Each range takes 11 characters and 22 commas separate them, 275 in all, so the 300-character
  // buffer also has room for the terminator.
  EXPECT_EQ(std::u16string(longText).size(), 23u * 11 + 22);
}

TEST(PageListChecks, FindOverlapsWithinAndAcrossLists) {
  struct Case {
    UdpList stored;
    UdpList added;
    int result;
  };
  // Range ends are inclusive, so 3-5 collides with 5 but not with 6-9, and 4-8 collides with 5-6
  // inside it. Either list may also collide with itself, as {2, 2} does on both sides. A stray
  // range end in either list gives kUdpInvalidList.
  const Case cases[] = {
      {MakeUdpList({1, 3, 0x8005}), MakeUdpList({5}), kUdpOverlap},
      {MakeUdpList({1, 3, 0x8005}), MakeUdpList({6, 0x8009}), kUdpSuccess},
      {MakeUdpList({4, 0x8008}), MakeUdpList({1, 0x8004}), kUdpOverlap},
      {MakeUdpList({4, 0x8008}), MakeUdpList({5, 0x8006}), kUdpOverlap},
      {MakeUdpList({}), MakeUdpList({2, 2}), kUdpOverlap},
      {MakeUdpList({2, 2}), MakeUdpList({}), kUdpOverlap},
      {MakeUdpList({0x8002}), MakeUdpList({9}), kUdpInvalidList},
      {MakeUdpList({9}), MakeUdpList({1, 0x8002, 0x8003}), kUdpInvalidList},
      {MakeUdpList({}), MakeUdpList({}), kUdpSuccess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPageListsDisjoint(&c.stored, &c.added), c.result);
  }
  // The parser refuses "8-4", but the check has to take the ends in either order, otherwise page 5
  // would seem to lie outside the range.
  UdpList reversed = MakeUdpList({8, 0x8004, 5});  // written by an application: pages 4-8
  EXPECT_EQ(PageListHasOverlap(&reversed), 1);
  // The overlap check cuts an excessive count down to the size of the array, whereas
  // FormatPageList refuses such a list. Pages 1 to 46 are all different, so the result is 0.
  UdpList counted = {};
  for (int i = 0; i < kUdpListEntryCount; ++i) counted.entries[i] = static_cast<WORD>(i + 1);
  counted.count = 60000;  // read as 46 entries
  EXPECT_EQ(PageListHasOverlap(&counted), 0);
  EXPECT_EQ(CountUdpEntries(&counted), kUdpListEntryCount);
}

TEST(PageListChecks, ValidateAgainstTheOtherTrays) {
  PageListFixture fixture;
  PageListPart* part = fixture.part();
  ASSERT_NE(part, nullptr);
  part->lists[0] = MakeUdpList({1, 0x8005});
  part->lists[3] = MakeUdpList({10});
  UdpList four = MakeUdpList({4});
  UdpList ten = MakeUdpList({10});
  UdpList self = MakeUdpList({6, 6});
  UdpList malformed = MakeUdpList({0x8006});
  struct Case {
    const UdpList* list;
    WORD index;
    int result;
  };
  // The index names the list about to be replaced, which is left out of the comparison: page 4
  // lies in the 1-5 of list 0, yet it is accepted for index 0 and refused for index 1. kNoUdpList
  // leaves none out. The new list is also checked against itself, so {6, 6} fails although no
  // other list has page 6.
  const Case cases[] = {
      {&four, 1, kUdpOverlap},
      {&four, 0, kUdpSuccess},
      {&ten, 3, kUdpSuccess},
      {&ten, 2, kUdpOverlap},
      {&four, kNoUdpList, kUdpOverlap},
      {&self, 0, kUdpOverlap},
      {&malformed, 1, kUdpInvalidList},
      {&four, 7, kUdpUndefinedIndex},
      {&four, 0xFFFE, kUdpUndefinedIndex},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidateUdpList(part, c.list, c.index), c.result);

  part->listCount = 2;  // the fourth list is not counted
  EXPECT_EQ(ValidateUdpList(part, &ten, 1), kUdpSuccess);
  EXPECT_EQ(ValidateUdpList(part, &ten, 3), kUdpUndefinedIndex);
  part->listCount = 900;  // read as seven lists
  EXPECT_EQ(CountUdpLists(part), kUdpListCount);
  EXPECT_EQ(ValidateUdpList(part, &ten, 6), kUdpOverlap);

  // Without a part there are no other lists to collide with, so a list meant for none of them
  // passes, while a real index has nothing to refer to.
  EXPECT_EQ(ValidateUdpList(nullptr, &ten, kNoUdpList), kUdpSuccess);
  EXPECT_EQ(ValidateUdpList(nullptr, &ten, 0), kUdpUndefinedIndex);
}

TEST(PageListStorage, StoresOnlyIntoListsThatExist) {
  PageListFixture fixture;
  PageListPart* part = fixture.part();
  UdpList list = MakeUdpList({2, 0x8004}, 5);
  list.reserved = 9;
  EXPECT_EQ(StoreUdpList(part, 6, &list), kUdpSuccess);
  // Storing copies the whole structure, the reserved byte 9 included, unlike parsing, which clears
  // that byte.
  EXPECT_EQ(memcmp(&part->lists[6], &list, sizeof(list)), 0);
  EXPECT_EQ(StoreUdpList(part, 7, &list), kUdpUndefinedIndex);
  EXPECT_EQ(StoreUdpList(nullptr, 0, &list), kUdpNoLists);
  // A part that counts no lists is treated like a missing part: kUdpNoLists, not
  // kUdpUndefinedIndex, which is for an index beyond lists that do exist.
  part->listCount = 0;
  EXPECT_EQ(StoreUdpList(part, 0, &list), kUdpNoLists);
  EXPECT_EQ(GetUdpList(part, 0), nullptr);
  part->listCount = 7;
  // The result points into the part itself, so changes made through it change the settings record.
  EXPECT_EQ(GetUdpList(part, 6), &part->lists[6]);
  EXPECT_EQ(GetUdpList(part, 7), nullptr);
  EXPECT_EQ(GetUdpList(part, -1), nullptr);

  EXPECT_EQ(GetUdpListMedia(&part->lists[6]), 5);
  SetUdpListMedia(&part->lists[6], 14);
  EXPECT_EQ(GetUdpListMedia(&part->lists[6]), 14);
  // Clearing resets the medium as well as the pages, which parsing a new text does not do.
  ClearUdpList(&part->lists[6]);
  EXPECT_EQ(part->lists[6].count, 0);
  EXPECT_EQ(part->lists[6].reserved, 0);
  EXPECT_EQ(part->lists[6].medium, 0);
}

TEST(PageListPart, IsTheDocumentPartOfAddOn5151) {
  InstanceFixture none;
  EXPECT_EQ(FindPageListPart(none.instance(), none.NewRecord()), nullptr);

  InstanceOptions watermarkOnly;
  watermarkOnly.addOns = {WatermarkLikeAddOn()};
  InstanceFixture watermark(watermarkOnly);
  EXPECT_EQ(FindPageListPart(watermark.instance(), watermark.NewRecord()), nullptr);

  // The right add-on with too small a part counts as absent, since using it as a PageListPart
  // would reach beyond its end.
  InstanceOptions shortPart;
  shortPart.addOns = {ShortPageListLikeAddOn()};
  InstanceFixture tooSmall(shortPart);
  EXPECT_EQ(FindPageListPart(tooSmall.instance(), tooSmall.NewRecord()), nullptr);

  InstanceOptions both;
  // The empty slot is skipped, and the page-list part follows the 28 bytes taken by the entries
  // ahead of it. Its offset therefore depends on the add-ons listed before it and must be looked
  // up, not assumed.
  both.addOns = {nullptr, WatermarkLikeAddOn(), PageListLikeAddOn()};
  InstanceFixture after(both);
  CompleteDevmode* settings = after.NewRecord();
  EXPECT_EQ(reinterpret_cast<BYTE*>(FindPageListPart(after.instance(), settings)),
            reinterpret_cast<BYTE*>(settings) + kModelDevmodeSize + 28);
  EXPECT_EQ(after.instance()->devmodeSize, kModelDevmodeSize + 28 + kPageListPartSize);
  EXPECT_EQ(FindPageListPart(after.instance(), nullptr), nullptr);
}

TEST(PageListTexts, NameEveryResultCode) {
  struct Case {
    int code;
    const char* udp;
    const char* chapter;
  };
  // The two tables end at different codes: 16 is the last with its own UDP text and 9 the last
  // with its own chapter text. Codes beyond the end, and -1, get the fallback text instead of
  // reading outside the table.
  const Case cases[] = {
      {0, "Successful", "OK"},
      {9, "The Generated String exceeds the Output Buffer.", "Last Entry"},
      {10, "The UDP List structure is Full.", "Unknown CP Log code"},
      {16, "The Last Entry of the defined UDP_LOG value.", "Unknown CP Log code"},
      {17, "Undefined UDP_LOG number", "Unknown CP Log code"},
      {-1, "Undefined UDP_LOG number", "Unknown CP Log code"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(UdpLogText(c.code), c.udp);
    EXPECT_STREQ(ChapterLogText(c.code), c.chapter);
  }
  // The leading spaces belong to the texts, so trimming them would break these comparisons.
  EXPECT_STREQ(ChapterPrintModeText(2), " Both-sided  SS");
  EXPECT_STREQ(ChapterPrintModeText(4), "Un-defined Print Mode");
  EXPECT_STREQ(ChapterTrayText(8), "Bypass");
  EXPECT_STREQ(ChapterTrayText(9), "   N/A");
}

}  // namespace
