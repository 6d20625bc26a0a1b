// The user-mode rule evaluator on any token stream over any settings: record A a copy of the
// first model's defaults with a patch, record B the defaults, or absent.
//
// The input: the caller's value (4 bytes), a byte whose bit 7 leaves record B out and whose low
// bits count the bytes of the patch that follows (settings_fuzz::RecordOfInput: a 2-byte offset
// into record A and the bytes written there, within the record), then the tokens, 4 bytes each;
// the stream ends with kRuleEnd after them, as a stream of the model data does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "settings/model/model-data.h"
#include "settings/testing/model-instance.h"
#include "shared/rule-stream.h"

namespace {

struct RuleHarness {
  ModelInstance model;
  size_t recordSize = model.instance()->completeSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RuleHarness* harness = new RuleHarness;
  if (size < 5) return 0;
  LONG value;
  memcpy(&value, data, sizeof value);
  bool withoutB = data[4] & 0x80;
  size_t patchSize = std::min<size_t>(data[4] & 0x7F, size - 5);
  const uint8_t* patch = data + 5;
  const uint8_t* tokens = patch + patchSize;
  size_t tokenCount = (data + size - tokens) / sizeof(ModelRuleStream);

  const size_t recordSize = harness->recordSize;
  std::vector<uint8_t> a(recordSize), b(recordSize);
  memcpy(a.data(), harness->model.defaults(), recordSize);
  memcpy(b.data(), harness->model.defaults(), recordSize);
  if (patchSize >= 2) {
    size_t offset = (patch[0] | patch[1] << 8) % recordSize;
    size_t count = std::min(patchSize - 2, recordSize - offset);
    memcpy(a.data() + offset, patch + 2, count);
  }
  std::vector<ModelRuleStream> stream(tokenCount + 1);
  if (tokenCount) memcpy(stream.data(), tokens, tokenCount * sizeof(ModelRuleStream));
  stream[tokenCount] = kRuleEnd;
  EvaluateSettingExpression(harness->model.instance(), stream.data(),
                            reinterpret_cast<CompleteDevmode*>(a.data()),
                            withoutB ? nullptr : reinterpret_cast<CompleteDevmode*>(b.data()),
                            value);
  return 0;
}
