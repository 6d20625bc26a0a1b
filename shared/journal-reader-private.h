// What the journal reader's files share: reading little-endian values at journal offsets, and
// the readers of the drawing records that the record walk calls.
#ifndef VELMAR_SHARED_JOURNAL_READER_PRIVATE_H
#define VELMAR_SHARED_JOURNAL_READER_PRIVATE_H

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/journal-reader.h"

namespace journal_reader {

// Reads little-endian values at journal offsets, refusing to read past the end.
class Bytes {
 public:
  explicit Bytes(const std::string& bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  const std::string& all() const { return bytes_; }
  bool Has(size_t at, size_t count) const { return at <= size() && count <= size() - at; }
  template <class T>
  T At(size_t at) const {
    T value{};
    memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  std::string Slice(size_t at, size_t count) const { return bytes_.substr(at, count); }
  std::u16string Text(size_t at, size_t count) const {
    std::u16string text(count / 2, u'\0');
    memcpy(text.data(), bytes_.data() + at, text.size() * 2);
    return text;
  }
  std::vector<BYTE> Block(size_t at, size_t count) const {
    return std::vector<BYTE>(bytes_.begin() + at, bytes_.begin() + at + count);
  }
  const BYTE* Data(size_t at) const { return reinterpret_cast<const BYTE*>(bytes_.data()) + at; }

 private:
  const std::string& bytes_;
};

// --- Bit-block records and surfaces (journal-reader-surface.cpp) ---
// The body length of the JR_BITBLT record whose body begins at `body`, its surfaces sized through
// the surface-size table; 0 with `why` set when it cannot be sized.
ULONG BitBltBodySize(const Bytes& bytes, size_t body, const std::vector<ULONG>& surfaceSizes,
                     std::string* why);
// Decodes every surface of the pages (bit-block sources and masks, pattern brushes) and checks
// them against the surface-size table, and the palette records and their references.
ReadResult ReadSurfaces(const Bytes& bytes, const ReadOptions& options, Journal* journal);

}  // namespace journal_reader

#endif
