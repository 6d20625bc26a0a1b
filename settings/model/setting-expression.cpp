// The user-mode rule evaluator: one pass over a rule stream's tokens with a 50-entry stack. It
// never reads or writes outside the settings records it is given: a setting reference outside
// its region, a reference to a record that is absent and a negative token that is no operator
// all read as 0; stores outside the region are dropped. Arithmetic wraps as 32-bit values, and
// division and remainder by 0 (or of the smallest value by -1) give 0.
#include <climits>
#include <cstring>

#include "settings/model/model-data.h"
#include "shared/rule-stream.h"

namespace {

class RuleStack {
 public:
  // A push onto a full stack is dropped.
  void Push(LONG value) {
    if (count_ < kRuleStackDepth) entries_[count_++] = value;
  }
  // A pop from an empty stack gives 0.
  LONG Pop() { return count_ ? entries_[--count_] : 0; }

 private:
  LONG entries_[kRuleStackDepth];
  int count_ = 0;
};

LONG Wrap(ULONG value) { return static_cast<LONG>(value); }

// The byte offset in the record of a 32-bit field that `setting` addresses, when the field lies
// wholly inside the setting's region of a record laid out by `instance`.
bool FieldOffset(const DriverInstance* instance, SettingOffset setting, ULONG* offset) {
  if (!instance) return false;
  ULONG at;
  BOOL stored;
  if (!DecodeSettingOffset(instance, setting, &at, &stored)) return false;
  ULONG_PTR regionEnd = (setting & kSettingRegionMask) == kSettingDevmode ? instance->devmodeSize
                        : (setting & kSettingRegionMask) == kSettingPrinterPart
                            ? instance->runtimeOffset
                            : instance->completeSize;
  if (ULONG_PTR{at} + sizeof(LONG) > regionEnd) return false;
  *offset = at;
  return true;
}

SettingOffset AsSetting(ModelRuleStream token) { return static_cast<SettingOffset>(token); }

bool IsReference(ModelRuleStream token) { return (token & kRuleReferenceBits) != 0; }

LONG ReadField(const DriverInstance* instance, const CompleteDevmode* record,
               ModelRuleStream token) {
  ULONG offset;
  if (!record || !FieldOffset(instance, AsSetting(token), &offset)) return 0;
  LONG value;
  memcpy(&value, reinterpret_cast<const BYTE*>(record) + offset, sizeof value);
  return value;
}

void WriteField(const DriverInstance* instance, CompleteDevmode* record, ModelRuleStream token,
                LONG value) {
  ULONG offset;
  if (!record || !FieldOffset(instance, AsSetting(token), &offset)) return;
  memcpy(reinterpret_cast<BYTE*>(record) + offset, &value, sizeof value);
}

// The length of the wide text at a setting, counted no further than the record's end.
LONG WideLength(const DriverInstance* instance, const CompleteDevmode* record,
                ModelRuleStream token) {
  ULONG at;
  BOOL stored;
  if (!record || !instance || !DecodeSettingOffset(instance, AsSetting(token), &at, &stored))
    return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  LONG length = 0;
  for (ULONG_PTR next = at; next + sizeof(WCHAR) <= instance->completeSize;
       next += sizeof(WCHAR)) {
    WCHAR unit;
    memcpy(&unit, bytes + next, sizeof unit);
    if (!unit) break;
    ++length;
  }
  return length;
}

LONG Divide(LONG dividend, LONG divisor) {
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) return 0;
  return dividend / divisor;
}

LONG Remainder(LONG dividend, LONG divisor) {
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) return 0;
  return dividend % divisor;
}

}  // namespace

LONG EvaluateSettingExpression(DriverInstance* instance, const ModelRuleStream* stream,
                               CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  if (!stream) return 1;
  if (instance && instance->ruleEvaluatorOverride)
    return instance->ruleEvaluatorOverride(instance, stream, recordA, recordB, value);

  RuleStack stack;
  CompleteDevmode* current = recordA;
  for (const ModelRuleStream* token = stream;; ++token) {
    if (!IsReference(*token)) {
      stack.Push(*token);
      continue;
    }
    if (*token >= 0) {
      stack.Push(ReadField(instance, current, *token));
      continue;
    }
    LONG a, b;
    switch (*token) {
      case kRuleEnd:
        return stack.Pop();
      case kRuleSelectB:
        current = recordB;
        break;
      case kRuleSelectA:
        current = recordA;
        break;
      case kRuleNot:
        stack.Push(stack.Pop() == 0);
        break;
      case kRuleWideLength:
        ++token;
        stack.Push(WideLength(instance, current, *token));
        break;
      case kRuleStore:
        a = stack.Pop();
        ++token;
        WriteField(instance, current, *token, a);
        break;
      case kRuleCallerValue:
        stack.Push(value);
        break;
      case kRuleLiteral:
        ++token;
        stack.Push(*token);
        break;
      case kRuleOne:
        stack.Push(1);
        break;
      case kRuleEqual:
      case kRuleNotEqual:
      case kRuleAnd:
      case kRuleOr:
      case kRuleGreater:
      case kRuleLess:
      case kRuleGreaterOrEqual:
      case kRuleLessOrEqual:
      case kRuleBitAnd:
      case kRuleBitOr:
      case kRuleBitXor:
      case kRuleAdd:
      case kRuleSubtract:
      case kRuleMultiply:
      case kRuleDivide:
      case kRuleRemainder:
        a = stack.Pop();
        b = stack.Pop();
        switch (*token) {
          case kRuleEqual: stack.Push(a == b); break;
          case kRuleNotEqual: stack.Push(a != b); break;
          case kRuleAnd: stack.Push(a && b); break;
          case kRuleOr: stack.Push(a || b); break;
          case kRuleGreater: stack.Push(b > a); break;
          case kRuleLess: stack.Push(b < a); break;
          case kRuleGreaterOrEqual: stack.Push(b >= a); break;
          case kRuleLessOrEqual: stack.Push(b <= a); break;
          case kRuleBitAnd: stack.Push(a & b); break;
          case kRuleBitOr: stack.Push(a | b); break;
          case kRuleBitXor: stack.Push(a ^ b); break;
          case kRuleAdd: stack.Push(Wrap(ULONG(a) + ULONG(b))); break;
          case kRuleSubtract: stack.Push(Wrap(ULONG(b) - ULONG(a))); break;
          case kRuleMultiply: stack.Push(Wrap(ULONG(a) * ULONG(b))); break;
          case kRuleDivide: stack.Push(Divide(b, a)); break;
          default: stack.Push(Remainder(b, a)); break;
        }
        break;
      default:
        // A negative token that is no operator of this evaluator.
        stack.Push(0);
        break;
    }
  }
}

bool RuleHolds(DriverInstance* instance, const ModelRuleStream* rule, CompleteDevmode* settings) {
  return EvaluateSettingExpression(instance, rule, settings, nullptr, 0) != 0;
}

LONG EvaluateValueOrRule(DriverInstance* instance, ValueOrRule word, CompleteDevmode* settings) {
  if (word.value <= kValueOrRuleLargestConstant) return static_cast<LONG>(word.value);
  return EvaluateSettingExpression(instance, word.rule, settings, nullptr, 0);
}
