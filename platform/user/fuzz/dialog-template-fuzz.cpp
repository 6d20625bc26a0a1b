// Dialog templates as a module's resource or a caller's memory gives them: read within the
// bytes given, every field and every item's creation data touched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "user/dialog-private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past it shows.
  std::vector<BYTE> bytes(data, data + size);
  auto parsed = platform::user::ParseDialogTemplate(bytes.data(), bytes.size());
  if (!parsed) return 0;
  size_t sum = parsed->title.size() + platform::user::ItemClassName(parsed->className).size();
  for (const auto& item : parsed->items) {
    sum += platform::user::ItemClassName(item.className).size() + item.text.text.size();
    for (WORD i = 0; i < item.creationDataSize; ++i) sum += item.creationData[i];
  }
  return sum == size_t(-1) ? 1 : 0;
}
