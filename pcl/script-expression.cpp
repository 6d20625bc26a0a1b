// The kernel-mode rule evaluator (core slot 29): the rule streams of the model data over two
// settings records, with the tokens of the user-mode evaluator except the store and the core's
// own tokens that read and write plain byte offsets. Its 50-entry stack comes from the core heap.
// Nothing outside the records is read or written: an offset beyond its record reads as 0 and
// stores there are dropped.
#include <cstring>

#include "pcl/pcl-private.h"
#include "settings/model/rule-machine.h"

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

  LONG* entries() { return entries_; }

 private:
  LONG* entries_;
};

ULONG_PTR RecordSize(const DriverInstance* instance) {
  return instance ? instance->completeSize : 0;
}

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

// The store and the core's byte-offset tokens.
bool ReadKernelToken(RuleEvaluation& evaluation, const ModelRuleStream*& token) {
  const DriverInstance* instance = evaluation.instance;
  switch (*token) {
    case kRuleStore:
      // Not a token of this evaluator: its operand is passed over, nothing is stored.
      evaluation.Pop();
      TakeRuleOperand(token);
      return true;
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
      if (!TakeRuleOperand(token)) {
        evaluation.Push(0);
        return true;
      }
      const CompleteDevmode* record = kind >= kRuleLongB   ? evaluation.recordB
                                      : kind >= kRuleLongA ? evaluation.recordA
                                      : instance           ? instance->defaultSettings
                                                           : nullptr;
      ULONG width = (kind == kRuleByteB || kind == kRuleByteA || kind == kRuleByteDefault)   ? 1
                    : (kind == kRuleWordB || kind == kRuleWordA || kind == kRuleWordDefault) ? 2
                                                                                             : 4;
      evaluation.Push(ReadAt(instance, record, *token, width));
      return true;
    }
    case kRuleTextLengthA:
    case kRuleTextLengthB: {
      const CompleteDevmode* record = *token == kRuleTextLengthA ? evaluation.recordA
                                                                 : evaluation.recordB;
      evaluation.Push(TakeRuleOperand(token) ? TextLength(instance, record, *token) : 0);
      return true;
    }
    case kRuleStoreByteA:
    case kRuleStoreWordA:
    case kRuleStoreLongA: {
      ULONG width = *token == kRuleStoreByteA ? 1 : *token == kRuleStoreWordA ? 2 : 4;
      LONG a = evaluation.Pop();
      if (TakeRuleOperand(token)) WriteAt(instance, evaluation.recordA, *token, width, a);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

LONG pdlEvaluateExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  if (!stream) return 1;
  HeapRuleStack stack;
  if (!stack.entries()) return 0;
  return RunRuleStream(instance, stream, recordA, recordB, value, stack.entries(), ReadKernelToken);
}
