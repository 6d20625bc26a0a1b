// Rule streams: the postfix programs of the model data (conditions, capability answers, script
// branches). A stream is an array of signed 32-bit tokens ended by kRuleEnd. A token whose bits
// 14 and 15 are both clear is a literal; a negative token listed here is an operator; any other
// token with bit 14 or 15 set is a SettingOffset whose 32-bit field is pushed.
#ifndef VELMAR_SHARED_RULE_STREAM_H
#define VELMAR_SHARED_RULE_STREAM_H

#include "shared/driver-instance.h"

// Operators. For two operands A is the top entry and B the one below it.
enum RuleToken : ModelRuleStream {
  kRuleEqual = -1,           // A == B
  kRuleNotEqual = -2,        // A != B
  kRuleAnd = -3,             // A && B
  kRuleOr = -4,              // A || B
  kRuleNot = -5,             // !A
  kRuleGreater = -6,         // B > A
  kRuleLess = -7,            // B < A
  kRuleGreaterOrEqual = -8,  // B >= A
  kRuleLessOrEqual = -9,     // B <= A
  kRuleEnd = -10,            // pop the result
  kRuleSelectB = -11,        // later references read record B
  kRuleSelectA = -12,        // later references read record A
  kRuleWideLength = -13,     // operand: a SettingOffset; push its wide text's length
  kRuleBitAnd = -14,
  kRuleBitOr = -15,
  kRuleBitXor = -16,
  kRuleAdd = -17,          // A + B
  kRuleSubtract = -18,     // B - A
  kRuleMultiply = -19,     // A * B
  kRuleDivide = -20,       // B / A
  kRuleRemainder = -21,    // B % A
  kRuleStore = -22,        // pop A; operand: a SettingOffset written with A
  kRuleCallerValue = -31,  // the caller's value
  kRuleLiteral = -41,      // operand: pushed as it stands
  kRuleOne = -42,          // 1
};

// The evaluation stack's depth.
constexpr int kRuleStackDepth = 50;

// The mask of the token bits that make a token other than a literal.
constexpr ModelRuleStream kRuleReferenceBits = 0xC000;

#endif
