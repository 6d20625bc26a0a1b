// The two shapes a settings fuzz input takes: raw bytes that stand for the whole outside record,
// or a patch of a valid record (the driver's own), so that the fuzzer reaches what lies behind
// the identity checks as readily as the checks themselves.
#ifndef VELMAR_SETTINGS_FUZZ_FUZZ_PATCH_H
#define VELMAR_SETTINGS_FUZZ_FUZZ_PATCH_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace settings_fuzz {

// `patch` false: the input bytes themselves. True: `valid` with the input's first two bytes
// (little-endian) as an offset into it and the rest written from there, the record growing when
// the patch runs past its end.
inline std::vector<uint8_t> RecordOfInput(const uint8_t* data, size_t size, bool patch,
                                          const std::vector<uint8_t>& valid) {
  if (!patch) return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> record = valid;
  if (size < 2) return record;
  size_t offset = (data[0] | data[1] << 8) % (valid.size() + 1);
  size_t count = size - 2;
  if (offset + count > record.size()) record.resize(offset + count);
  for (size_t i = 0; i < count; ++i) record[offset + i] = data[2 + i];
  return record;
}

}  // namespace settings_fuzz

#endif
