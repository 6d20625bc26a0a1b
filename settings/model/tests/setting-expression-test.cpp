// The user-mode rule evaluator over two settings records laid out with an add-on part, so that
// printer and runtime references follow the instance's offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "settings/model/model-data.h"
#include "settings/testing/instance-fixture.h"
#include "shared/rule-stream.h"

namespace {

// The evaluator runs a stream of LONGs as a small stack machine: plain words push themselves,
// words with region bits push a field of a settings record, and negative tokens operate on the
// stack until kRuleEnd, when the top entry is the result. Fields come from record A until a token
// switches to record B. SetUp gives the two records different values, so a read from the wrong one
// changes the result. The tests then cover values, limits, stores and the cases where a stream or
// record is absent.
class RuleStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    a_->iCopies = 3;
    a_->iResolution = 1;
    b_->iResolution = 0;
    b_->iCopies = 8;
    // Twelve bytes are the five UTF-16 characters and their terminator, so the wide length is 5.
    memcpy(a_->szPortName, u"LPT1:", 12);
    PrinterPartOf(fixture_.instance(), a_)->OptTray7 = 1;
    RuntimePartOf(fixture_.instance(), a_)->hPrinter = 77;
  }
  // No length is passed on, so the stream must end with kRuleEnd. A null b stands for an absent
  // record B, and value is what token -31 pushes.
  LONG Evaluate(const std::vector<LONG>& stream, CompleteDevmode* b, LONG value = 0) {
    return EvaluateSettingExpression(fixture_.instance(), stream.data(), a_, b, value);
  }
  InstanceFixture fixture_{{.addOns = {WatermarkLikeAddOn()}}};
  CompleteDevmode* a_ = fixture_.NewRecord();
  CompleteDevmode* b_ = fixture_.NewRecord();
};

struct Case {
  const char* what;
  std::vector<LONG> stream;
  LONG expected;
};

// Pushes 1 to count, so the top entry tells how many fitted: the stack holds 50, and Literals(51)
// still gives 50.
std::vector<LONG> Literals(int count) {
  std::vector<LONG> stream;
  for (int i = 1; i <= count; ++i) stream.push_back(i);
  stream.push_back(kRuleEnd);
  return stream;
}

// The left operand is pushed first: 5, 3, -18 gives 2. A pop from an empty stack yields 0, so 3,
// -18 computes 0 - 3. Negative literals and literals with region bits go behind -41, or they would
// be taken as tokens or field references. An unknown token makes the whole result 0, whatever is
// on the stack.
TEST_F(RuleStreams, Values) {
  const LONG iCopies = DEVMODE_SETTING(iCopies);
  const LONG iResolution = DEVMODE_SETTING(iResolution);
  const Case cases[] = {
      {"empty", {-10}, 0},
      {"literal", {5, -10}, 5},
      {"subtract", {5, 3, -18, -10}, 2},
      {"divide", {7, 2, -20, -10}, 3},
      {"remainder", {7, 2, -21, -10}, 1},
      {"remainder takes the dividend's sign", {-41, -7, 2, -21, -10}, -1},
      {"greater", {1, 2, -6, -10}, 0},
      {"less", {1, 2, -7, -10}, 1},
      {"greater or equal", {2, 2, -8, -10}, 1},
      {"less or equal", {3, 2, -9, -10}, 0},
      {"equal", {4, 4, -1, -10}, 1},
      {"not equal", {4, 4, -2, -10}, 0},
      {"and", {0, 2, -3, -10}, 0},
      {"or", {0, 2, -4, -10}, 1},
      {"bits", {12, 10, -14, 12, 10, -15, 12, 10, -16, -17, -17, -10}, 8 + 14 + 6},
      {"multiply", {6, 7, -19, -10}, 42},
      {"top entry is the result", {1, 2, 3, -10}, 3},
      {"not on an empty stack", {-5, -10}, 1},
      {"pops on an empty stack give 0", {3, -18, -10}, -3},
      {"add on an empty stack", {-17, -10}, 0},
      {"fifty-one literals", Literals(51), 50},
      {"fifty literals", Literals(50), 50},
      {"overflowing pushes are dropped",
       [] {
         // Of 52 literals the last two are dropped, so the addition inserted before the end takes
         // 49 and 50 and gives 99.
         auto s = Literals(52);
         s.insert(s.end() - 1, {-17});
         return s;
       }(),
       99},
      {"caller value", {-31, -10}, 42},
      {"literal operand", {-41, -5, -10}, -5},
      {"literal with region bits", {-41, 0x4000, -10}, 0x4000},
      {"constant one", {-42, -10}, 1},
      {"record A", {iCopies, -10}, 3},
      {"printer part", {PRINTER_SETTING(OptTray7), -10}, 1},
      {"runtime part", {RUNTIME_SETTING(hPrinter), -10}, 77},
      {"record B", {-11, iCopies, -12, iCopies, -17, -10}, 11},
      {"changed since the last page", {iResolution, -11, iResolution, -2, -10}, 1},
      {"wide length", {-13, DEVMODE_SETTING(szPortName), -10}, 5},
      {"wide length of a plain value", {-13, 0x0010, -10}, 0},
      {"division by zero", {7, 0, -20, -10}, 0},
      {"remainder by zero", {7, 0, -21, -10}, 0},
      {"smallest by -1", {-41, INT_MIN, -41, -1, -20, -10}, 0},
      {"smallest remainder -1", {-41, INT_MIN, -41, -1, -21, -10}, 0},
      {"addition wraps", {-41, INT_MAX, 1, -17, -10}, INT_MIN},
      {"subtraction wraps", {-41, INT_MIN, 1, -18, -10}, INT_MAX},
      {"multiplication wraps", {-41, 0x10000, -41, 0x10000, -19, -10}, 0},
      {"a literal with the sign bit", {INT_MIN, -10}, INT_MIN},
      {"not an operator", {7, -23, -10}, 0},
      {"kernel-only token", {-24, -10}, 0},
      {"far negative token", {-100, -10}, 0},
      {"past the DEVMODE region", {0x8000 | 2406, -10}, 0},
      {"far reference", {0xBFFF, -10}, 0},
      {"past the printer part", {0x4000 | 1602, -10}, 0},
      {"past the runtime part", {0xC000 | 3030, -10}, 0},
      {"the runtime part's last field", {RUNTIME_SETTING(AboutDialog), -10}, 0},
  };
  // Every case gets 42 as the caller's value, though only the stream with -31 asks for it.
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.stream, b_, 42), c.expected) << c.what;
}

// Each of three options is compared with 1, the results are joined by "or", compared as unequal to
// 1, and 1 is added. With none set that is 0, then 1, then 2; with the booklet processor set it is
// 1, then 0, then 1.
TEST_F(RuleStreams, StaplingExample) {
  const std::vector<LONG> staple = {0x42BC, 1,  -1, 0x42C0, 1,  -1, 0x42C4, 1,
                                    -1,     -4, -4, 1,      -2, 1,  -17,    -10};
  EXPECT_EQ(Evaluate(staple, nullptr), 2);
  PrinterPartOf(fixture_.instance(), a_)->OptBookletProcessor = 1;
  EXPECT_EQ(Evaluate(staple, nullptr), 1);
}

TEST_F(RuleStreams, AbsentRecordBReadsAsZero) {
  EXPECT_EQ(Evaluate({-11, DEVMODE_SETTING(iCopies), -10}, nullptr), 0);
  EXPECT_EQ(Evaluate({-11, -13, DEVMODE_SETTING(szPortName), -10}, nullptr), 0);
  // The store to the absent record B must vanish and not land in A: A's copies still read 3, not
  // 4.
  EXPECT_EQ(Evaluate({4, -11, -22, DEVMODE_SETTING(iCopies), -12, DEVMODE_SETTING(iCopies), -10},
                     nullptr),
            3);
  EXPECT_EQ(Evaluate({DEVMODE_SETTING(iCopies), -10}, nullptr), 3);
}

TEST_F(RuleStreams, StoresStayInsideTheirRegion) {
  EXPECT_EQ(Evaluate({9, -22, DEVMODE_SETTING(iCopies), DEVMODE_SETTING(iCopies), -10}, b_), 9);
  EXPECT_EQ(a_->iCopies, 9);
  // Token -11 redirects stores as well as reads. The store pops the 5, so the stream ends on an
  // empty stack and gives 0.
  EXPECT_EQ(Evaluate({5, -11, -22, DEVMODE_SETTING(iScale), -10}, b_), 0);
  EXPECT_EQ(b_->iScale, 5);

  // The snapshot spans completeSize, so a stray store into any part of record A shows.
  std::vector<BYTE> before(fixture_.instance()->completeSize);
  memcpy(before.data(), a_, before.size());
  // One offset past each region, the highest reference, and 0x0020, which has no region bits and
  // so names no field.
  for (LONG outside : {0x8000 | 2406, 0x4000 | 1602, 0xC000 | 3030, 0xFFFF, 0x0020})
    Evaluate({1, -22, outside, -10}, b_);
  EXPECT_EQ(memcmp(before.data(), a_, before.size()), 0);
}

TEST_F(RuleStreams, WideLengthStopsAtTheRecordsEnd) {
  RuntimeSettings* runtime = RuntimePartOf(fixture_.instance(), a_);
  // Both halves of the LONG are nonzero characters, so only the record's end can stop the count at
  // 2.
  runtime->AboutDialog = 0x00410041;  // the record's last field: two characters, no terminator
  EXPECT_EQ(Evaluate({-13, RUNTIME_SETTING(AboutDialog), -10}, b_), 2);
}

// In the store case the 9 is still popped although nothing is stored, which leaves 7 as the
// result.
TEST_F(RuleStreams, AnOperandMissingAtTheEndTakesNotTheEnd) {
  // Each stream ends right after an operator that takes an operand; the evaluation stops at
  // the end (nothing behind it is read) and the operator reads 0 or stores nothing.
  const Case cases[] = {
      {"literal", {7, -41, -10}, 0},
      {"wide length", {7, -13, -10}, 0},
      {"store", {7, 9, -22, -10}, 7},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The stream alone in its block, so that a read past its end shows.
    std::unique_ptr<LONG[]> stream(new LONG[test.stream.size()]);
    std::copy(test.stream.begin(), test.stream.end(), stream.get());
    EXPECT_EQ(EvaluateSettingExpression(fixture_.instance(), stream.get(), a_, b_, 0),
              test.expected);
  }
  EXPECT_EQ(a_->iCopies, 3);
}

// Adds 1000 to the caller's value and ignores the stream, so its result cannot be mistaken for the
// stream's own 5.
LONG Override(DriverInstance*, const ModelRuleStream*, CompleteDevmode*, CompleteDevmode*,
              LONG value) {
  return value + 1000;
}

TEST_F(RuleStreams, NullStreamHoldsAndOverrideDecides) {
  // A missing rule gives 1, so a condition that is not there never forbids anything.
  EXPECT_EQ(EvaluateSettingExpression(fixture_.instance(), nullptr, a_, b_, 0), 1);
  EXPECT_TRUE(RuleHolds(fixture_.instance(), nullptr, a_));
  // Set last, because from here on this instance's evaluations go to the override.
  fixture_.instance()->ruleEvaluatorOverride = Override;
  EXPECT_EQ(Evaluate({5, -10}, b_, 7), 1007);
}

}  // namespace
