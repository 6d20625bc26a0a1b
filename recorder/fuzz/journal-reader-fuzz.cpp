// The journal reader on any bytes: it takes a journal apart as the player opens it, so
// it must refuse what is not a whole consistent journal without reading past the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/journal-reader.h"

// The fuzzer's own bound on a surface's decoded bytes: a run-length surface's size does not follow
// from its data, and a bitmap as large as the engine holds would exhaust the fuzzer's memory.
constexpr size_t kMaxFuzzSurfaceBytes = size_t(16) << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  journal_reader::Journal journal;
  journal_reader::ReadOptions options;
  options.maxSurfaceBytes = kMaxFuzzSurfaceBytes;
  journal_reader::ParseJournal(std::string(reinterpret_cast<const char*>(data), size), &journal,
                               options);
  return 0;
}
