// The user-mode rule evaluator: the shared tokens and the store, with its 50-entry stack on the
// caller's stack. A store outside its setting's region, or into an absent record, is dropped.
#include <cstring>

#include "settings/model/model-data.h"
#include "settings/model/rule-machine.h"

namespace {

// The store, this evaluator's one token beyond the shared ones.
bool ReadStore(RuleEvaluation& evaluation, const ModelRuleStream*& token) {
  if (*token != kRuleStore) return false;
  LONG a = evaluation.Pop();
  ULONG offset;
  if (TakeRuleOperand(token) && evaluation.current &&
      RuleSettingField(evaluation.instance, *token, &offset))
    memcpy(reinterpret_cast<BYTE*>(evaluation.current) + offset, &a, sizeof a);
  return true;
}

}  // namespace

LONG EvaluateSettingExpression(DriverInstance* instance, const ModelRuleStream* stream,
                               CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  if (!stream) return 1;
  if (instance && instance->ruleEvaluatorOverride)
    return instance->ruleEvaluatorOverride(instance, stream, recordA, recordB, value);
  LONG stack[kRuleStackDepth];
  return RunRuleStream(instance, stream, recordA, recordB, value, stack, ReadStore);
}

bool RuleHolds(DriverInstance* instance, const ModelRuleStream* rule, CompleteDevmode* settings) {
  return EvaluateSettingExpression(instance, rule, settings, nullptr, 0) != 0;
}

LONG EvaluateValueOrRule(DriverInstance* instance, ValueOrRule word, CompleteDevmode* settings) {
  if (word.value <= kValueOrRuleLargestConstant) return static_cast<LONG>(word.value);
  return EvaluateSettingExpression(instance, word.rule, settings, nullptr, 0);
}
