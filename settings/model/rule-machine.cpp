// The shared stack machine of the rule evaluators: one pass over the tokens, no allocation.
#include "settings/model/rule-machine.h"

#include <climits>
#include <cstring>

#include "shared/complete-devmode.h"

namespace {

// Signed overflow is undefined in C++, so callers compute in ULONG and convert back here:
// 0x7FFFFFFF + 1 becomes 0x80000000, the smallest LONG.
LONG Wrap(ULONG value) { return static_cast<LONG>(value); }

// INT_MIN / -1 does not fit a LONG, and its remainder is undefined as well. Like a zero divisor,
// it can raise a processor exception, so both cases are caught before the operation.
LONG Divide(LONG dividend, LONG divisor, bool remainder) {
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) return 0;
  return remainder ? dividend % divisor : dividend / divisor;
}

// The result of a two-operand operator over A (the top entry) and B, or false when `token` is
// no such operator.
bool Binary(ModelRuleStream token, LONG a, LONG b, LONG* result) {
  // B was pushed before A, so operators that depend on order put B on the left. Pushing 7 and then
  // 2 gives 1 for greater, 5 for subtract, 3 for divide and 1 for remainder.
  switch (token) {
    case kRuleEqual:
      *result = a == b;
      return true;
    case kRuleNotEqual:
      *result = a != b;
      return true;
    case kRuleAnd:
      *result = a && b;
      return true;
    case kRuleOr:
      *result = a || b;
      return true;
    case kRuleGreater:
      *result = b > a;
      return true;
    case kRuleLess:
      *result = b < a;
      return true;
    case kRuleGreaterOrEqual:
      *result = b >= a;
      return true;
    case kRuleLessOrEqual:
      *result = b <= a;
      return true;
    case kRuleBitAnd:
      *result = a & b;
      return true;
    case kRuleBitOr:
      *result = a | b;
      return true;
    case kRuleBitXor:
      *result = a ^ b;
      return true;
    case kRuleAdd:
      *result = Wrap(ULONG(a) + ULONG(b));
      return true;
    case kRuleSubtract:
      *result = Wrap(ULONG(b) - ULONG(a));
      return true;
    case kRuleMultiply:
      *result = Wrap(ULONG(a) * ULONG(b));
      return true;
    case kRuleDivide:
      *result = Divide(b, a, false);
      return true;
    case kRuleRemainder:
      *result = Divide(b, a, true);
      return true;
    default:
      return false;
  }
}

// Tries the operator on dummy operands, so that the switch in Binary stays the only list of
// operators. Divide and remainder then compute 1 by 0, which Divide turns into 0.
bool IsBinary(ModelRuleStream token) {
  LONG unused;
  return Binary(token, 0, 1, &unused);
}

LONG ReadSetting(const RuleEvaluation& evaluation, ModelRuleStream token) {
  ULONG offset;
  if (!evaluation.current || !RuleSettingField(evaluation.instance, token, &offset)) return 0;
  LONG value;
  // Copied bytewise, as the decoded offset need not be aligned for a LONG.
  memcpy(&value, reinterpret_cast<const BYTE*>(evaluation.current) + offset, sizeof value);
  return value;
}

// The length of the wide text at a setting of the current record, counted no further than the
// record's end.
LONG WideLength(const RuleEvaluation& evaluation, ModelRuleStream token) {
  const DriverInstance* instance = evaluation.instance;
  ULONG at;
  BOOL stored;
  // Decodes the offset directly instead of through RuleSettingField, whose check is for a 32-bit
  // field; the loop below does its own bounds check for text.
  if (!evaluation.current || !instance ||
      !DecodeSettingOffset(instance, static_cast<SettingOffset>(token), &at, &stored))
    return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(evaluation.current);
  LONG length = 0;
  // With a completeSize of 100 and a start at 96, units are read at 96 and 98 only, so
  // unterminated text there has length 2.
  for (ULONG_PTR next = at; next + sizeof(WCHAR) <= instance->completeSize; next += sizeof(WCHAR)) {
    WCHAR unit;
    memcpy(&unit, bytes + next, sizeof unit);
    if (!unit) break;
    ++length;
  }
  return length;
}

// Carries out a shared operator other than the end; false when `token` is none.
bool RunSharedToken(RuleEvaluation& evaluation, const ModelRuleStream*& token) {
  // Tested before any pop, because a token that is not binary must leave the stack untouched for
  // the cases below or the evaluator's own reader.
  if (IsBinary(*token)) {
    LONG a = evaluation.Pop();
    LONG b = evaluation.Pop();
    LONG result = 0;
    Binary(*token, a, b, &result);
    evaluation.Push(result);
    return true;
  }
  switch (*token) {
    // The selection lasts until the next select token and applies to stores as well as reads.
    // recordB may be null; its settings then read as 0.
    case kRuleSelectB:
      evaluation.current = evaluation.recordB;
      return true;
    case kRuleSelectA:
      evaluation.current = evaluation.recordA;
      return true;
    case kRuleNot:
      evaluation.Push(evaluation.Pop() == 0);
      return true;
    case kRuleCallerValue:
      evaluation.Push(evaluation.value);
      return true;
    case kRuleOne:
      evaluation.Push(1);
      return true;
    // The operand token is a setting reference. TakeRuleOperand leaves `token` on it, so the main
    // loop's increment steps past it instead of executing it.
    case kRuleWideLength:
      evaluation.Push(TakeRuleOperand(token) ? WideLength(evaluation, *token) : 0);
      return true;
    // Pushes the operand unexamined, which lets a rule use constants that the main loop would take
    // for a reference or an operator. Only kRuleEnd cannot be written this way.
    case kRuleLiteral:
      evaluation.Push(TakeRuleOperand(token) ? *token : 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool RuleSettingField(const DriverInstance* instance, ModelRuleStream token, ULONG* offset) {
  if (!instance) return false;
  auto setting = static_cast<SettingOffset>(token);
  ULONG at;
  BOOL stored;
  if (!DecodeSettingOffset(instance, setting, &at, &stored)) return false;
  // The DEVMODE region ends at devmodeSize, the printer part where the runtime part starts, and
  // anything else at the end of the whole record.
  ULONG_PTR regionEnd = (setting & kSettingRegionMask) == kSettingDevmode ? instance->devmodeSize
                        : (setting & kSettingRegionMask) == kSettingPrinterPart
                            ? instance->runtimeOffset
                            : instance->completeSize;
  // The whole field must fit: with a region end of 220, offset 216 passes and 217 fails. `*offset`
  // is written only on success.
  if (ULONG_PTR{at} + sizeof(LONG) > regionEnd) return false;
  *offset = at;
  return true;
}

// For literals 7 and 2 followed by kRuleSubtract and kRuleEnd, the stack goes from 7 to 7, 2 to 5,
// and 5 is returned. An empty stack at the end gives 0.
LONG RunRuleStream(DriverInstance* instance, const ModelRuleStream* stream,
                   CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value,
                   LONG* stackEntries, RuleTokenReader readOwnToken) {
  RuleEvaluation evaluation{instance, recordA, recordB, recordA, value, stackEntries, 0};
  // Only kRuleEnd stops the loop, so each stream must contain it.
  for (const ModelRuleStream* token = stream;; ++token) {
    // The order of the tests matters: literals go first, then non-negative references, so only
    // negative tokens reach the operators. The evaluator's own reader sees just those that the
    // shared set refuses.
    if (!(*token & kRuleReferenceBits))
      evaluation.Push(*token);  // a literal
    else if (*token >= 0)
      evaluation.Push(ReadSetting(evaluation, *token));
    else if (*token == kRuleEnd)
      return evaluation.Pop();
    else if (!RunSharedToken(evaluation, token) && !readOwnToken(evaluation, token))
      evaluation.Push(0);  // a negative token that is no operator
  }
}
