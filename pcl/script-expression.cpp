// The kernel-mode rule evaluator (core slot 29): the rule streams of the model data over two
// settings records, with the tokens of the user-mode evaluator except the store and the core's
// own tokens that read and write plain byte offsets. Its 50-entry stack comes from the core heap.
// Nothing outside the records is read or written: a reference or an offset beyond its record
// reads as 0 and stores there are dropped; arithmetic wraps, and division by 0 gives 0.
#include <climits>
#include <cstring>

#include "pcl/pcl-private.h"
#include "shared/rule-stream.h"

namespace {

// The core's tokens; each takes one operand token, a byte offset in the record.
enum KernelRuleToken : ModelRuleStream {
  kRuleByteB = -24,
  kRuleWordB = -25,
  kRuleLongB = -26,
  kRuleByteA = -28,
  kRuleWordA = -29,
  kRuleLongA = -30,
  kRuleTextLengthA = -32,
  kRuleTextLengthB = -33,
  kRuleStoreByteA = -34,
  kRuleStoreWordA = -35,
  kRuleStoreLongA = -36,
  kRuleByteDefault = -38,
  kRuleWordDefault = -39,
  kRuleLongDefault = -40,
};

class HeapRuleStack {
 public:
  HeapRuleStack() : entries_(static_cast<LONG*>(pdlAlloc(kRuleStackDepth * sizeof(LONG)))) {}
  ~HeapRuleStack() { pdlFree(entries_); }
  HeapRuleStack(const HeapRuleStack&) = delete;
  HeapRuleStack& operator=(const HeapRuleStack&) = delete;

  bool Valid() const { return entries_ != nullptr; }
  void Push(LONG value) {
    if (count_ < kRuleStackDepth) entries_[count_++] = value;
  }
  LONG Pop() { return count_ ? entries_[--count_] : 0; }

 private:
  LONG* entries_;
  int count_ = 0;
};

ULONG_PTR RecordSize(const DriverInstance* instance) { return instance ? instance->completeSize : 0; }

// A field of `width` bytes at byte `offset` of a record, read unsigned (or as 32 bits).
LONG ReadAt(const DriverInstance* instance, const CompleteDevmode* record, ModelRuleStream offset,
            ULONG width) {
  if (!record || offset < 0 || ULONG_PTR(offset) + width > RecordSize(instance)) return 0;
  const BYTE* at = reinterpret_cast<const BYTE*>(record) + offset;
  if (width == 1) return *at;
  if (width == 2) {
    WORD word;
    memcpy(&word, at, sizeof word);
    return word;
  }
  LONG value;
  memcpy(&value, at, sizeof value);
  return value;
}

void WriteAt(const DriverInstance* instance, CompleteDevmode* record, ModelRuleStream offset,
             ULONG width, LONG value) {
  if (!record || offset < 0 || ULONG_PTR(offset) + width > RecordSize(instance)) return;
  memcpy(reinterpret_cast<BYTE*>(record) + offset, &value, width);  // little-endian low bytes
}

LONG TextLength(const DriverInstance* instance, const CompleteDevmode* record,
                ModelRuleStream offset) {
  if (!record || offset < 0) return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  LONG length = 0;
  for (ULONG_PTR at = ULONG_PTR(offset); at < RecordSize(instance) && bytes[at]; ++at) ++length;
  return length;
}

// The byte offset of the 32-bit field a SettingOffset addresses, when it lies in its region.
bool SettingField(const DriverInstance* instance, ModelRuleStream token, ULONG* offset) {
  if (!instance) return false;
  auto setting = static_cast<SettingOffset>(token);
  BOOL stored;
  if (!DecodeSettingOffset(instance, setting, offset, &stored)) return false;
  ULONG_PTR regionEnd = (setting & kSettingRegionMask) == kSettingDevmode ? instance->devmodeSize
                        : (setting & kSettingRegionMask) == kSettingPrinterPart
                            ? instance->runtimeOffset
                            : instance->completeSize;
  return ULONG_PTR{*offset} + sizeof(LONG) <= regionEnd;
}

LONG ReadSettingField(const DriverInstance* instance, const CompleteDevmode* record,
                      ModelRuleStream token) {
  ULONG offset;
  if (!SettingField(instance, token, &offset)) return 0;
  return ReadAt(instance, record, static_cast<ModelRuleStream>(offset), sizeof(LONG));
}

LONG WideLength(const DriverInstance* instance, const CompleteDevmode* record,
                ModelRuleStream token) {
  ULONG offset;
  BOOL stored;
  if (!record || !instance ||
      !DecodeSettingOffset(instance, static_cast<SettingOffset>(token), &offset, &stored))
    return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  LONG length = 0;
  for (ULONG_PTR at = offset; at + sizeof(WCHAR) <= RecordSize(instance); at += sizeof(WCHAR)) {
    WCHAR unit;
    memcpy(&unit, bytes + at, sizeof unit);
    if (!unit) break;
    ++length;
  }
  return length;
}

LONG Wrap(ULONG value) { return static_cast<LONG>(value); }

LONG Divide(LONG dividend, LONG divisor, bool remainder) {
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) return 0;
  return remainder ? dividend % divisor : dividend / divisor;
}

// The result of a two-operand operator, or false when `token` is none.
bool Binary(ModelRuleStream token, LONG a, LONG b, LONG* result) {
  switch (token) {
    case kRuleEqual: *result = a == b; return true;
    case kRuleNotEqual: *result = a != b; return true;
    case kRuleAnd: *result = a && b; return true;
    case kRuleOr: *result = a || b; return true;
    case kRuleGreater: *result = b > a; return true;
    case kRuleLess: *result = b < a; return true;
    case kRuleGreaterOrEqual: *result = b >= a; return true;
    case kRuleLessOrEqual: *result = b <= a; return true;
    case kRuleBitAnd: *result = a & b; return true;
    case kRuleBitOr: *result = a | b; return true;
    case kRuleBitXor: *result = a ^ b; return true;
    case kRuleAdd: *result = Wrap(ULONG(a) + ULONG(b)); return true;
    case kRuleSubtract: *result = Wrap(ULONG(b) - ULONG(a)); return true;
    case kRuleMultiply: *result = Wrap(ULONG(a) * ULONG(b)); return true;
    case kRuleDivide: *result = Divide(b, a, false); return true;
    case kRuleRemainder: *result = Divide(b, a, true); return true;
    default: return false;
  }
}

bool IsBinary(ModelRuleStream token) {
  LONG unused;
  return Binary(token, 0, 1, &unused);
}

}  // namespace

LONG pdlEvaluateExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  if (!stream) return 1;
  HeapRuleStack stack;
  if (!stack.Valid()) return 0;
  const CompleteDevmode* defaults = instance ? instance->defaultSettings : nullptr;
  CompleteDevmode* current = recordA;
  for (const ModelRuleStream* token = stream;; ++token) {
    if (!(*token & kRuleReferenceBits)) {
      stack.Push(*token);
      continue;
    }
    if (*token >= 0) {
      stack.Push(ReadSettingField(instance, current, *token));
      continue;
    }
    if (IsBinary(*token)) {
      LONG a = stack.Pop();
      LONG b = stack.Pop();
      LONG result = 0;
      Binary(*token, a, b, &result);
      stack.Push(result);
      continue;
    }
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
      case kRuleCallerValue:
        stack.Push(value);
        break;
      case kRuleOne:
        stack.Push(1);
        break;
      case kRuleWideLength:
        ++token;
        stack.Push(WideLength(instance, current, *token));
        break;
      case kRuleLiteral:
        ++token;
        stack.Push(*token);
        break;
      case kRuleStore:
        // Not a token of this evaluator: its operand is passed over, nothing is stored.
        stack.Pop();
        ++token;
        break;
      case kRuleByteB:
      case kRuleWordB:
      case kRuleLongB:
      case kRuleByteA:
      case kRuleWordA:
      case kRuleLongA:
      case kRuleByteDefault:
      case kRuleWordDefault:
      case kRuleLongDefault: {
        ModelRuleStream kind = *token;
        ++token;
        const CompleteDevmode* record = kind >= kRuleLongB   ? recordB
                                        : kind >= kRuleLongA ? recordA
                                                             : defaults;
        ULONG width = (kind == kRuleByteB || kind == kRuleByteA || kind == kRuleByteDefault) ? 1
                      : (kind == kRuleWordB || kind == kRuleWordA || kind == kRuleWordDefault)
                          ? 2
                          : 4;
        stack.Push(ReadAt(instance, record, *token, width));
        break;
      }
      case kRuleTextLengthA:
      case kRuleTextLengthB: {
        const CompleteDevmode* record = *token == kRuleTextLengthA ? recordA : recordB;
        ++token;
        stack.Push(TextLength(instance, record, *token));
        break;
      }
      case kRuleStoreByteA:
      case kRuleStoreWordA:
      case kRuleStoreLongA: {
        ULONG width = *token == kRuleStoreByteA ? 1 : *token == kRuleStoreWordA ? 2 : 4;
        LONG a = stack.Pop();
        ++token;
        WriteAt(instance, recordA, *token, width, a);
        break;
      }
      default:
        // A negative token that is no operator.
        stack.Push(0);
        break;
    }
  }
}
