// The journal reader on any bytes: it takes a journal apart as the player opens it, so
// it must refuse what is not a whole consistent journal without reading past the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/journal-reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  journal_reader::Journal journal;
  journal_reader::ParseJournal(std::string(reinterpret_cast<const char*>(data), size), &journal);
  return 0;
}
