// The printer-command script interpreter's services to the rest of the core.
#include "pcl/pcl-private.h"
#include "settings/model/model-data.h"

LONG pdlEvaluateExpression(DriverInstance* instance, const ModelRuleStream* stream,
                           CompleteDevmode* recordA, CompleteDevmode* recordB, LONG value) {
  // placeholder: the kernel expression evaluator; until then the model layer's rule evaluator with
  // the same arguments.
  return EvaluateSettingExpression(instance, stream, recordA, recordB, value);
}

void pdlCopySnapshots(PclPdev* newDevice, PclPdev* oldDevice) {
  // placeholder: the settings-snapshot stack of the script interpreter.
}
