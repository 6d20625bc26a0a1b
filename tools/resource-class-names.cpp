// Gives the window classes of a compiled resource file's dialog templates the case their resource
// script writes them in:
//   velmar-resource-class-names FILE.res FILE.rc [INCLUDED.rc...]
// windres writes every class name of a template in capitals ("VelmarTestItem" becomes
// "VELMARTESTITEM"). Class lookup ignores case, but whatever shows a template's class names (the
// dialog tool's frame for a class nobody registered, a window's class name) should show them as
// written. Each dialog's class and each item's class that equals, ignoring case, a quoted text of
// the script takes that text's letters, in place (the length stays). Names the script spells
// only through a macro keep windres's capitals. The file is rewritten only when a name changed.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/host-file.h"

namespace {

constexpr uint16_t kDialogType = 5;
constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT

// The quoted texts of a resource script ("" inside one is a quote).
std::vector<std::string> QuotedTexts(const std::string& script) {
  std::vector<std::string> texts;
  size_t at = 0;
  while ((at = script.find('"', at)) != std::string::npos) {
    std::string text;
    for (++at; at < script.size(); ++at) {
      if (script[at] == '"') {
        if (at + 1 < script.size() && script[at + 1] == '"') {
          text += '"';
          ++at;
          continue;
        }
        break;
      }
      if (script[at] == '\n') break;
      text += script[at];
    }
    ++at;
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads one template's fields through a bounded cursor; a field past the end stops the reading.
class Cursor {
 public:
  Cursor(std::string& bytes, size_t start, size_t end) : bytes_(bytes), at_(start), end_(end) {}
  bool Ok() const { return ok_; }
  uint16_t Word() {
    if (!Has(2)) return 0;
    uint16_t value = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at_]) |
                                           static_cast<uint8_t>(bytes_[at_ + 1]) << 8);
    at_ += 2;
    return value;
  }
  uint32_t Dword() {
    uint32_t low = Word();
    return low | static_cast<uint32_t>(Word()) << 16;
  }
  void Skip(size_t count) {
    if (Has(count)) at_ += count;
  }
  void AlignDword(size_t base) {
    size_t offset = (at_ - base) % 4;
    if (offset) Skip(4 - offset);
  }
  // A name-or-number field: skipped, or, for a name, handed to `name` with its place.
  template <typename Name>
  void NameOrOrdinal(Name name) {
    size_t start = at_;
    uint16_t first = Word();
    if (first == 0) return;
    if (first == 0xFFFF) {
      Word();
      return;
    }
    at_ = start;
    String(name);
  }
  template <typename Name>
  void String(Name name) {
    size_t start = at_;
    while (ok_ && Word() != 0) {
    }
    if (ok_) name(start, (at_ - start) / 2 - 1);
  }
  void SkipString() {
    String([](size_t, size_t) {});
  }

 private:
  bool Has(size_t count) {
    if (!ok_ || at_ + count > end_) ok_ = false;
    return ok_;
  }
  std::string& bytes_;
  size_t at_;
  size_t end_;
  bool ok_ = true;
};

// Gives the name at `start` (`length` UTF-16 units) the letters of the script's text that equals
// it ignoring case; true when it changed.
bool RestoreCase(std::string& bytes, size_t start, size_t length,
                 const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (text.size() != length) continue;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i) {
      uint8_t low = static_cast<uint8_t>(bytes[start + 2 * i]);
      uint8_t high = static_cast<uint8_t>(bytes[start + 2 * i + 1]);
      same = high == 0 && Lower(static_cast<char>(low)) == Lower(text[i]);
    }
    if (!same) continue;
    bool changed = false;
    for (size_t i = 0; i < length; ++i) {
      changed |= bytes[start + 2 * i] != text[i];
      bytes[start + 2 * i] = text[i];
    }
    return changed;
  }
  return false;
}

bool RestoreDialogClasses(std::string& bytes, size_t start, size_t end,
                          const std::vector<std::string>& texts) {
  bool changed = false;
  auto restore = [&](size_t at, size_t length) {
    changed |= RestoreCase(bytes, at, length, texts);
  };
  Cursor cursor(bytes, start, end);
  bool extended = cursor.Word() == 1 && cursor.Word() == 0xFFFF;
  Cursor fields(bytes, start, end);
  uint32_t style = 0;
  uint16_t items = 0;
  if (extended) {
    fields.Skip(4 + 4 + 4);  // version and signature, help id, extended style
    style = fields.Dword();
  } else {
    style = fields.Dword();
    fields.Skip(4);  // extended style
  }
  items = fields.Word();
  fields.Skip(8);                               // the rectangle
  fields.NameOrOrdinal([](size_t, size_t) {});  // the menu
  fields.NameOrOrdinal(restore);                // the dialog's class
  fields.SkipString();                          // the title
  if (style & kSetFont) {
    fields.Skip(extended ? 6 : 2);  // point size; weight, italic and character set
    fields.SkipString();
  }
  for (uint16_t item = 0; item < items && fields.Ok(); ++item) {
    fields.AlignDword(start);
    fields.Skip(extended ? 24 : 18);
    fields.NameOrOrdinal(restore);                // the item's class
    fields.NameOrOrdinal([](size_t, size_t) {});  // its text
    fields.Skip(fields.Word());                   // its creation data
  }
  return changed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: velmar-resource-class-names FILE.res FILE.rc [INCLUDED.rc...]\n");
    return 2;
  }
  std::string bytes;
  if (!tools::ReadHostFile(argv[1], &bytes)) {
    std::fprintf(stderr, "velmar-resource-class-names: cannot read %s\n", argv[1]);
    return 1;
  }
  // The texts of the script and of the scripts it includes (generated ones among them).
  std::vector<std::string> texts;
  for (int i = 2; i < argc; ++i) {
    std::string script;
    if (!tools::ReadHostFile(argv[i], &script)) {
      std::fprintf(stderr, "velmar-resource-class-names: cannot read %s\n", argv[i]);
      return 1;
    }
    std::vector<std::string> more = QuotedTexts(script);
    texts.insert(texts.end(), more.begin(), more.end());
  }
  bool changed = false;
  // Each resource: its data size and header size, its type and name, then the data, each on a
  // 32-bit boundary.
  size_t at = 0;
  while (at + 8 <= bytes.size()) {
    Cursor header(bytes, at, bytes.size());
    uint32_t dataSize = header.Dword();
    uint32_t headerSize = header.Dword();
    bool dialog = header.Word() == 0xFFFF && header.Word() == kDialogType;
    size_t data = at + headerSize;
    if (!header.Ok() || headerSize < 8 || data + dataSize > bytes.size()) break;
    if (dialog) changed |= RestoreDialogClasses(bytes, data, data + dataSize, texts);
    at = (data + dataSize + 3) & ~size_t(3);
  }
  if (!changed) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "velmar-resource-class-names: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
