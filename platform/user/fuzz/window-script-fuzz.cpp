// The window system's scripts as a user writes them for `velmar dialog`, `sheet`, `properties` and
// `print --script`: any text parsed into steps, each step's fields touched.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <platform/user.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::user::ScriptStep> steps;
  std::string error;
  if (!platform::user::ParseScript(text, &steps, &error)) return error.empty() ? 1 : 0;
  size_t sum = 0;
  for (const platform::user::ScriptStep& step : steps) {
    sum += step.text.size() + step.caption.size() + step.message.size() + step.keys.size();
    sum += size_t(step.index) + step.command + size_t(step.answer) + step.milliseconds;
  }
  return sum == size_t(-1) ? 1 : 0;
}
