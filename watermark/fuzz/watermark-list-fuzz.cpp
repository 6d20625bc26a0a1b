// The watermark list file as the page and the printing read it: the input's first byte chooses
// between one entry's value (bit 0 clear: the rest as UTF-16 text, the largest size from the
// second byte) and a whole file (bit 0 set: the rest as the file's bytes, read through the
// model's section: its keys counted, each entry's text and definition read, each definition
// written back as a value and read again).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <platform/testing.h>

#include "shared/driver-instance.h"
#include "shared/model-descriptor.h"
#include "watermark/list-file-private.h"
#include "watermark/watermark-list.h"

namespace {

constexpr char16_t kListFile[] = u"C:\\watermarks.ini";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";

// Every field read, summed without overflow: a parsed position may be any LONG.
size_t Touch(const WatermarkDefinition& definition) {
  return size_t(definition.x) + size_t(definition.y) + size_t(definition.size) +
         size_t(definition.angle) + std::u16string(definition.text).size() +
         std::u16string(definition.face).size();
}

// A value parsed, written back and parsed again: what the page stores of what it read.
size_t ParseAndRewrite(LPCWSTR value, LONG maxSize) {
  WatermarkDefinition definition;
  if (!ParseWatermarkDefinition(value, maxSize, &definition)) return 0;
  std::u16string written = FormatWatermarkDefinition(definition);
  WatermarkDefinition again;
  ParseWatermarkDefinition(written.c_str(), maxSize, &again);
  return Touch(definition) + Touch(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t sum = 0;
  if (!(data[0] & 1)) {
    std::u16string value((size - 2) / 2, u'\0');
    memcpy(value.data(), data + 2, value.size() * 2);
    sum += ParseAndRewrite(value.c_str(), LONG(data[1]) * 4);
    return sum == size_t(-1) ? 1 : 0;
  }
  static const std::string host = platform::testing::HostPathOf(kListFile);
  platform::testing::WriteHostFile(host, {reinterpret_cast<const char*>(data + 1), size - 1});
  static ModelTableRow row = [] {
    ModelTableRow made{};
    memcpy(made.name, kModel, sizeof kModel);
    return made;
  }();
  DriverInstance instance{};
  instance.modelRow = &row;
  int count = CountWatermarkDefinitions(&instance, kListFile);
  for (LONG n = 0; n <= count + 1 && n <= kMaxWatermarkEntries + 1; ++n) {
    WCHAR text[kWatermarkTextChars + 1];
    if (ReadWatermarkText(n, &instance, text, kListFile)) sum += std::u16string(text).size();
    WCHAR key[16], value[kWatermarkValueChars];
    wsprintfW(key, u"Item%d", n);
    GetPrivateProfileStringW(kModel, key, u"", value, kWatermarkValueChars, kListFile);
    sum += ParseAndRewrite(value, 300);
  }
  return sum == size_t(-1) ? 1 : 0;
}
