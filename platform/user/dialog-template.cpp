// Dialog templates: DLGTEMPLATE and DLGTEMPLATEEX (version 1) read from their bytes, never past
// the size the resource gives.
#include <cstring>

#include "user/dialog-private.h"

namespace platform::user {
namespace {

// Reads little-endian fields from a bounded block; any read past the end marks it failed and
// gives zeros.
class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool failed() const { return failed_; }
  size_t offset() const { return offset_; }

  WORD Word() {
    WORD value = 0;
    Read(&value, sizeof value);
    return value;
  }
  DWORD Dword() {
    DWORD value = 0;
    Read(&value, sizeof value);
    return value;
  }
  short Short() { return static_cast<short>(Word()); }
  BYTE Byte() {
    BYTE value = 0;
    Read(&value, sizeof value);
    return value;
  }
  // A zero-ended wide string.
  std::u16string String() {
    std::u16string text;
    for (WORD c = Word(); c != 0 && !failed_; c = Word()) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  // A name-or-number field: 0 for none, 0xFFFF and a number, or a zero-ended wide string.
  TemplateName Name() {
    TemplateName name;
    WORD first = Word();
    if (first == 0xFFFF) {
      name.isOrdinal = true;
      name.ordinal = Word();
    } else if (first != 0) {
      name.text.push_back(static_cast<char16_t>(first));
      name.text += String();
    }
    return name;
  }
  // Moves on to the next 32-bit boundary from the template's start.
  void AlignToDword() {
    size_t aligned = (offset_ + 3) & ~size_t(3);
    if (aligned > size_) {
      failed_ = true;
      return;
    }
    offset_ = aligned;
  }
  // The next `count` bytes, or null when they reach past the end.
  const BYTE* Bytes(size_t count) {
    if (failed_ || count > size_ - offset_) {
      failed_ = true;
      return nullptr;
    }
    const BYTE* start = bytes_ + offset_;
    offset_ += count;
    return start;
  }

 private:
  void Read(void* out, size_t count) {
    if (const BYTE* start = Bytes(count)) std::memcpy(out, start, count);
  }

  const BYTE* bytes_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
};

constexpr WORD kExtendedSignature = 0xFFFF;

// The standard controls' classes by their template ordinals, from 0x80.
constexpr const char16_t* kOrdinalClasses[] = {u"Button",  u"Edit",      u"Static",
                                               u"ListBox", u"ScrollBar", u"ComboBox"};
constexpr WORD kFirstOrdinalClass = 0x80;

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* bytes, size_t size) {
  if (!bytes) return std::nullopt;
  TemplateReader reader(static_cast<const BYTE*>(bytes), size);
  DialogTemplate parsed;
  WORD count = 0;
  WORD version = reader.Word();
  WORD signature = reader.Word();
  if (signature == kExtendedSignature) {
    if (version != 1) return std::nullopt;
    parsed.extended = true;
    parsed.helpId = reader.Dword();
    parsed.extendedStyle = reader.Dword();
    parsed.style = reader.Dword();
  } else {
    parsed.style = DWORD(version) | DWORD(signature) << 16;
    parsed.extendedStyle = reader.Dword();
  }
  count = reader.Word();
  parsed.x = reader.Short();
  parsed.y = reader.Short();
  parsed.cx = reader.Short();
  parsed.cy = reader.Short();
  parsed.menu = reader.Name();
  parsed.className = reader.Name();
  parsed.title = reader.String();
  if (parsed.style & DS_SETFONT) {
    DialogFontTemplate font;
    font.pointSize = reader.Word();
    if (parsed.extended) {
      font.weight = reader.Word();
      font.italic = reader.Byte();
      font.charSet = reader.Byte();
    }
    font.faceName = reader.String();
    parsed.font = std::move(font);
  }
  for (WORD i = 0; i < count && !reader.failed(); ++i) {
    reader.AlignToDword();
    DialogItemTemplate item;
    if (parsed.extended) {
      item.helpId = reader.Dword();
      item.extendedStyle = reader.Dword();
      item.style = reader.Dword();
    } else {
      item.style = reader.Dword();
      item.extendedStyle = reader.Dword();
    }
    item.x = reader.Short();
    item.y = reader.Short();
    item.cx = reader.Short();
    item.cy = reader.Short();
    item.id = parsed.extended ? reader.Dword() : reader.Word();
    item.className = reader.Name();
    item.text = reader.Name();
    item.creationDataSize = reader.Word();
    if (item.creationDataSize) item.creationData = reader.Bytes(item.creationDataSize);
    parsed.items.push_back(std::move(item));
  }
  if (reader.failed()) return std::nullopt;
  return parsed;
}

std::u16string ItemClassName(const TemplateName& className) {
  if (!className.isOrdinal) return className.text;
  size_t index = size_t(className.ordinal) - kFirstOrdinalClass;
  if (className.ordinal < kFirstOrdinalClass || index >= std::size(kOrdinalClasses)) return {};
  return kOrdinalClasses[index];
}

}  // namespace platform::user
