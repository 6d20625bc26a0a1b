// The print command's text reader on any file: decoded and laid out in pages. The first byte
// chooses the line width (in characters of width 1) and the second the lines of a page, so
// that wrapping and page breaks are reached at every width.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/text-document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  tools::TextMeasure measure;
  measure.width = [](const char16_t*, int count) { return count; };
  measure.lineWidth = data[0];
  measure.linesPerPage = data[1];
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  tools::LayOutText(tools::DecodeTextFile(bytes), measure);
  return 0;
}
