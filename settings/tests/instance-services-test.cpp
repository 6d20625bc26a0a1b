// The instance's small services: the extended job record's numbered values and the text helpers.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "settings/instance.h"

namespace {

// A 67-byte extended job record with its flags and a few fields set.
struct EventRecordBytes {
  // Values are copied in by offset because several of them lie unaligned, such as the four-byte
  // ones at 17 and 31. Bytes from 35 on stay zero.
  BYTE bytes[67] = {};
  EventRecordBytes(WORD flags) {
    // Size 67 and kind 21 are what make a record readable; with either one changed, each field
    // reads as 0.
    DWORD size = 67;
    WORD kind = 21;
    memcpy(bytes, &size, 4);
    memcpy(bytes + 4, &kind, 2);
    memcpy(bytes + 12, &flags, 2);
    Put16(14, 5);
    bytes[16] = 0xF0;
    Put32(17, 0x12345678);
    Put16(21, -3);
    Put16(23, 40);
    // The words at 25 and 27 are separate fields in the second layout but one 32-bit field in the
    // first: 25 + 27 * 65536 is 0x001B0019.
    Put16(25, 25);
    Put16(27, 27);
    Put16(29, 29);
    Put32(31, 31);
  }
  void Put16(size_t at, int16_t value) { memcpy(bytes + at, &value, 2); }
  void Put32(size_t at, uint32_t value) { memcpy(bytes + at, &value, 4); }
  const ExtendedJobRecord* record() const {
    return reinterpret_cast<const ExtendedJobRecord*>(bytes);
  }
};

// Bit 32 of a result marks the second layout and the field's value is the low half: code 522 gives
// 0x100000028 for the 40 at offset 23. A first-layout code then returns the mark alone, an unknown
// code plain 0.
constexpr LONGLONG kSecond = LONGLONG{1} << 32;

TEST(EventRecordValues, EachCodeReadsItsFieldInItsLayout) {
  struct Case {
    WORD flags;
    int code;
    LONGLONG value;
  };
  const Case cases[] = {
      {0x100, 512, 0x100},
      {0x100, 513, 5},
      {0x100, 514, 0xF0},
      {0x100, 515, 0x12345678},
      {0x100, 516, 0xFFFFFFFD},  // -3, sign-extended in the low half
      {0x100, 517, 40},
      {0x100, 518, 0x001B0019},  // u32 at 25
      {0x100, 520, 0},           // second-layout field, first layout in use
      {0x100, 526, 5},           // 14 alone while the first layout is in use
      {0x200, 520, kSecond | 0x12345678},
      {0x200, 522, kSecond | 40},
      {0x200, 534, kSecond | 25},
      {0x200, 523, kSecond | 27},
      {0x200, 524, kSecond | 29},
      {0x200, 525, kSecond | 31},
      {0x200, 515, kSecond},      // first-layout field reads 0
      {0x200, 526, kSecond | 2},  // 5 + -3
      {0x200, 527, 0},
      {0x200, 600, 0},
      {0x200, 511, 0},
      {0x200, 768, 0},
  };
  for (const Case& c : cases) {
    EventRecordBytes record(c.flags);
    EXPECT_EQ(QueryEventRecordValue(record.record(), c.code), c.value) << c.flags << " " << c.code;
  }
}

TEST(EventRecordValues, OtherRecordsReadNothing) {
  EXPECT_EQ(QueryEventRecordValue(nullptr, 513), 0);
  EventRecordBytes otherSize(0x100);
  otherSize.Put32(0, 68);
  EXPECT_EQ(QueryEventRecordValue(otherSize.record(), 513), 0);
  EventRecordBytes otherKind(0x100);
  otherKind.Put16(4, 20);
  EXPECT_EQ(QueryEventRecordValue(otherKind.record(), 513), 0);
}

TEST(TextConversions, ResultsAreAlwaysTerminatedWithinTheirLength) {
  WCHAR wide[8];
  EXPECT_EQ(AnsiToUnicode(wide, "Caf\xE9", 8), 5);
  EXPECT_EQ(lstrcmpW(wide, u"Caf\u00E9"), 0);
  // The result counts the terminator, so a length of 4 leaves room for three letters.
  EXPECT_EQ(AnsiToUnicode(wide, "abcdefghij", 4), 4);
  EXPECT_EQ(lstrcmpW(wide, u"abc"), 0);
  // A length of 0 sets no limit: both letters and the terminator are written, and the buffer must
  // be large enough.
  EXPECT_EQ(AnsiToUnicode(wide, "xy", 0), 3);
  EXPECT_EQ(lstrcmpW(wide, u"xy"), 0);

  char ansi[8];
  EXPECT_EQ(UnicodeToAnsi(ansi, u"Caf\u00E9", 8), 5);
  EXPECT_STREQ(ansi, "Caf\xE9");
  EXPECT_EQ(UnicodeToAnsi(ansi, u"abcdefghij", 4), 4);
  EXPECT_STREQ(ansi, "abc");
  EXPECT_EQ(UnicodeToAnsi(nullptr, u"a", 4), 0);
}

TEST(TextConversions, FileNameIsThePartAfterTheLastBackslash) {
  EXPECT_EQ(lstrcmpW(FileNameFromPath(u"C:\\dir\\sub\\file.txt"), u"file.txt"), 0);
  EXPECT_EQ(lstrcmpW(FileNameFromPath(u"file.txt"), u"file.txt"), 0);
  // A path that ends in a backslash gives an empty text, while a null path gives null.
  EXPECT_EQ(lstrcmpW(FileNameFromPath(u"C:\\dir\\"), u""), 0);
  EXPECT_EQ(FileNameFromPath(nullptr), nullptr);
}

}  // namespace
