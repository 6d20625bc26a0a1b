// The stack machine of both rule evaluators: the user-mode one of the model layer and the PCL
// core's kernel-mode one. It carries out the tokens they share; each evaluator hands it a reader
// of its own tokens (the store, and the core's byte-offset tokens) and the storage of its stack.
// Nothing outside the records is read: a setting reference outside its region, or into a record
// that is absent, reads as 0. Arithmetic wraps as 32-bit values, and division and remainder by 0
// (or of the smallest value by -1) give 0.
#ifndef VELMAR_SETTINGS_MODEL_RULE_MACHINE_H
#define VELMAR_SETTINGS_MODEL_RULE_MACHINE_H

#include "shared/rule-stream.h"

// One evaluation: the records, the one setting references read, the caller's value and the stack.
struct RuleEvaluation {
  DriverInstance* instance;
  CompleteDevmode* recordA;
  CompleteDevmode* recordB;
  CompleteDevmode* current;
  LONG value;
  LONG* entries;  // kRuleStackDepth entries
  int count;

  // A push onto a full stack is dropped.
  void Push(LONG entry) {
    if (count < kRuleStackDepth) entries[count++] = entry;
  }
  // A pop from an empty stack gives 0.
  LONG Pop() { return count ? entries[--count] : 0; }
};

// Moves `token` onto the operand token after it and gives true; false, `token` staying, when the
// stream ends there instead. An operator whose operand is missing takes none (it reads as 0, and
// a store stores nothing), so that the end is never taken for an operand and passed over.
inline bool TakeRuleOperand(const ModelRuleStream*& token) {
  if (token[1] == kRuleEnd) return false;
  ++token;
  return true;
}

// An evaluator's own tokens: carries out the negative token at `*token`, moving `token` onto the
// last operand token it takes (through TakeRuleOperand), and gives true; false when the token is
// none of its own.
using RuleTokenReader = bool (*)(RuleEvaluation& evaluation, const ModelRuleStream*& token);

// Evaluates `stream` (not null) over the records with a stack in `stackEntries`. Tokens neither
// shared nor the reader's push 0.
LONG RunRuleStream(DriverInstance* instance, const ModelRuleStream* stream,
                   CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value,
                   LONG* stackEntries, RuleTokenReader readOwnToken);

// The byte offset of the 32-bit field a SettingOffset token addresses, when the field lies wholly
// inside the token's region of a record laid out by `instance`.
bool RuleSettingField(const DriverInstance* instance, ModelRuleStream token, ULONG* offset);

#endif
