// The settings record's fields by name, their values and the choices of the property sheets.
#include "tools/setting-names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/text.h>

#include "settings/model/model-data.h"
#include "shared/rule-stream.h"
#include "shared/ui-page.h"

namespace tools {
namespace {

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// A little-endian number of `size` bytes (up to 4).
unsigned long UnsignedAt(const BYTE* bytes, size_t size) {
  unsigned long value = 0;
  // The first byte is the lowest: 34 12 gives 0x1234, which is 4660.
  for (size_t i = 0; i < size; ++i) value |= static_cast<unsigned long>(bytes[i]) << 8 * i;
  return value;
}

long SignedAt(const BYTE* bytes) {
  // The step through int keeps the sign where long has 64 bits: FF FF FF FF becomes -1, not
  // 4294967295.
  return static_cast<long>(static_cast<int>(UnsignedAt(bytes, 4)));
}

// Wide text of `size` bytes, up to its terminator.
std::u16string TextAt(const BYTE* bytes, size_t size) {
  std::u16string text(size / 2, u'\0');
  memcpy(text.data(), bytes, text.size() * sizeof(char16_t));
  // Without a terminator find gives npos, and the whole text is kept.
  return text.substr(0, text.find(u'\0'));
}

// A structure's elements of `width` bytes, as {a, b, ...}.
std::string ElementsAt(const BYTE* bytes, size_t size, size_t width) {
  std::string out = "{";
  // Bytes at the end that do not fill an element are left out.
  for (size_t at = 0; at + width <= size; at += width) {
    if (at) out += ", ";
    // Elements of 4 bytes are read as signed, narrower ones as unsigned.
    out += std::to_string(width == 4 ? SignedAt(bytes + at) : long(UnsignedAt(bytes + at, width)));
  }
  return out + "}";
}

bool IsTextField(const SettingsFieldDefinition& field) {
  // A text area counts as text whatever its type code, because its first field stands for the
  // whole area.
  return field.defaultValue.textAreaFields || field.typeCode == kFieldPathText ||
         field.typeCode == kFieldFontNameText || field.typeCode == kFieldText ||
         field.typeCode == kFieldAppNameText;
}

// The bytes a text field (or a whole text area) holds.
size_t TextBytes(const SettingsFieldDefinition& field) {
  // textAreaFields counts LONGs: an area of 8 has 32 bytes, room for 15 UTF-16 units and a
  // terminator.
  return field.defaultValue.textAreaFields ? field.defaultValue.textAreaFields * sizeof(LONG)
                                           : field.size;
}

// Folds ASCII letters only, so comparing names does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The edits (a character added, removed or changed) that turn one name into the other, case
// aside.
size_t EditDistance(std::string_view a, std::string_view b) {
  // One row of the usual edit distance table is enough: after round i, row[j] is the distance
  // between the first i characters of `a` and the first j of `b`. "dmCopy" and "dmCopies" are 3
  // apart: one character changed and two added.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is needed as the diagonal of the next column, so it is saved before it is
      // overwritten.
      size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A SettingOffset's region word and offset.
constexpr LONG_PTR kDevmodeRegionBits = 0x8000;
constexpr LONG_PTR kPrinterPartBits = 0x4000;
// Both bits together mark the remaining region. The regions stay distinct only while a field's
// offset is below 0x4000, since the offset is combined with these bits by OR.
constexpr LONG_PTR kRegionMask = 0xC000;

// Builds the key that a control record holds in iValueOffset, so that a field can be matched to
// its controls. dmCopies, at offset 86 (0x56) of the DEVMODE, becomes 0x8056.
LONG_PTR SettingOffsetOf(const SettingsFieldDefinition& field) {
  switch (field.region) {
    case kInDevmodeRegion:
      return kDevmodeRegionBits | field.offset;
    case kInPrinterPart:
      return kPrinterPartBits | field.offset;
    default:
      return kRegionMask | field.offset;
  }
}

// The list types, whose entry k is the value k.
constexpr LONG_PTR kRadioGroupType = 4, kComboBoxType = 5, kListBoxType = 6;

bool IsListType(LONG_PTR type) {
  return type == kComboBoxType || type == kListBoxType || type == kRadioGroupType;
}

// Goes through every control of the pages and keeps the list with the most entries among those
// bound to `offset`. *longest is both input and output, so one search can run over several page
// arrays; on a tie the list found first stays. Null pages and null control arrays are passed over.
void LongestList(const PageDescriptor* pages, size_t count, LONG_PTR offset,
                 const UIControlRecord** longest) {
  for (size_t i = 0; pages && i < count; ++i) {
    const UIPageDefinition& page = pages[i].page;
    for (LONG_PTR c = 0; page.controls && c < page.controlCount; ++c) {
      const UIControlRecord& record = page.controls[c];
      if (record.iValueOffset != offset || !IsListType(record.iType) || record.nEntries <= 0 ||
          !record.pEntries)
        continue;
      if (!*longest || record.nEntries > (*longest)->nEntries) *longest = &record;
    }
  }
}

}  // namespace

// Quotes text for one line of output: a quotation mark gets a backslash and a control character
// becomes its code, so a tab is written as \x09.
std::string QuotedText(std::u16string_view text) {
  std::string out = "\"";
  for (char c : Utf16ToUtf8(text)) {
    if (c == '"') {
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
      // and be escaped as control characters.
      out += "\\\"";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// `bytes` points at the field itself, not at the start of its record, and must hold the whole
// field, or the whole area for a text area.
std::string SettingsFieldValueText(const SettingsFieldDefinition& field, const BYTE* bytes) {
  // Tested before the type code, because field.size covers just the first field of the area.
  if (field.defaultValue.textAreaFields) return QuotedText(TextAt(bytes, TextBytes(field)));
  switch (field.typeCode) {
    case kFieldWord:
      // Words are shown unsigned, so a stored -1 reads 65535.
      return std::to_string(UnsignedAt(bytes, field.size));
    case kFieldDword: {
      char text[32];
      snprintf(text, sizeof text, "0x%08lx (%lu)", UnsignedAt(bytes, 4), UnsignedAt(bytes, 4));
      return text;
    }
    case kFieldPathText:
    case kFieldFontNameText:
    case kFieldText:
    case kFieldAppNameText:
      return QuotedText(TextAt(bytes, field.size));
    case kFieldColorAdjustment:
      return ElementsAt(bytes, field.size, sizeof(WORD));
    case kFieldHalftoneInfo:
      return ElementsAt(bytes, field.size, sizeof(LONG));
    default:
      // Reads 4 bytes whatever field.size says, so a type that ends up here must be 4 bytes wide.
      return std::to_string(SignedAt(bytes));
  }
}

std::string SettingsFieldTypeText(const SettingsFieldDefinition& field) {
  // Two bytes for each UTF-16 unit, less one unit for the terminator.
  if (IsTextField(field))
    return "text of up to " + std::to_string(TextBytes(field) / 2 - 1) + " characters";
  switch (field.typeCode) {
    case kFieldWord:
      return "number 0 to 65535";
    case kFieldFlag:
      return "0 or 1";
    case kFieldDword:
      return "number 0 to 0xFFFFFFFF";
    case kFieldPointer:
    case kFieldPrinterHandle:
      return "handle, set by the driver";
    case kFieldColorAdjustment:
      return "colour adjustment, 12 numbers";
    case kFieldHalftoneInfo:
      return "halftone information, 33 numbers";
    default:
      return "number";
  }
}

const SettingsFieldDefinition* FindSettingsField(std::string_view name,
                                                 SettingsFieldRegion region) {
  // Fields inside a text area cannot be found by name; the area is reached through its first
  // field. The result points into the table, so the caller frees nothing.
  for (const SettingsFieldDefinition& field : kSettingsFieldList)
    if (field.region == region && !field.defaultValue.inTextArea && SameNoCase(field.name, name))
      return &field;
  return nullptr;
}

std::vector<std::string> NearestSettingsFieldNames(std::string_view name,
                                                   SettingsFieldRegion region, size_t count) {
  // Every field that can be named in the region is ranked, then the first `count` are returned,
  // fewer if the region has fewer. No distance is too great, so even a name unlike all of them
  // gets suggestions.
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const SettingsFieldDefinition& field : kSettingsFieldList) {
    if (field.region != region || field.defaultValue.inTextArea) continue;
    std::string_view candidate = field.name;
    size_t distance = EditDistance(name, candidate);
    // A name that holds the one given (or is held by it) is nearer than its edits say.
    std::string lowerName, lowerCandidate;
    for (char c : name) lowerName += Lower(c);
    for (char c : candidate) lowerCandidate += Lower(c);
    // "size" is 7 edits from "dmPaperSize" but is contained in it, so its distance drops to 1 + 7
    // / 4 = 2. The test for an empty name is needed because an empty string is found in every
    // candidate.
    if (!lowerName.empty() && (lowerCandidate.find(lowerName) != std::string::npos ||
                               lowerName.find(lowerCandidate) != std::string::npos))
      distance = std::min<size_t>(distance, 1 + (candidate.size() > name.size()
                                                     ? (candidate.size() - name.size()) / 4
                                                     : (name.size() - candidate.size()) / 4));
    ranked.emplace_back(distance, field.name);
  }
  // The stable sort leaves names of equal distance in table order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> nearest;
  for (size_t i = 0; i < ranked.size() && nearest.size() < count; ++i)
    nearest.push_back(ranked[i].second);
  return nearest;
}

namespace {

// A list entry's condition that never holds: the rule that gives 0 whatever the settings.
bool NeverOffered(LONG_PTR condition) {
  // 0 and -1 are not addresses and must be sorted out before the condition is read as a pointer to
  // a rule.
  if (condition == 0 || condition == -1) return false;
  const auto* rule = reinterpret_cast<const ModelRuleStream*>(condition);
  return rule[0] == 0 && rule[1] == kRuleEnd;
}

}  // namespace

// Finds the list control bound to the field and turns its entries into values with names. The
// result is empty when the first model has no descriptor or no list holds the field; callers then
// go by the field's type alone.
std::vector<SettingChoice> SettingsFieldChoices(const SettingsFieldDefinition& field,
                                                HMODULE language, HMODULE driver) {
  std::vector<SettingChoice> choices;
  const ModelDescriptor* descriptor = kModelTable[0].descriptor;
  if (!descriptor) return choices;
  // Shared by both searches, so a dialog's list replaces a page's only when it has more entries.
  const UIControlRecord* longest = nullptr;
  LONG_PTR offset = SettingOffsetOf(field);
  if (const auto* pages = static_cast<const PageList*>(descriptor->pageList))
    LongestList(pages->pages, pages->count, offset, &longest);
  if (const auto* dialogs = static_cast<const DialogList*>(descriptor->secondPageList))
    LongestList(dialogs->dialogs, dialogs->count, offset, &longest);
  if (!longest) return choices;
  const auto* entries = static_cast<const UIListEntry*>(longest->pEntries);
  // The value is the entry's position, and skipped entries still count: if entry 1 of three is
  // never offered, the choices are 0 and 2.
  for (LONG_PTR k = 0; k < longest->nEntries; ++k) {
    // A value the list keeps a place for but never offers is no choice.
    if (NeverOffered(entries[k].condition)) continue;
    WCHAR text[256] = {};
    UINT id = static_cast<UINT>(entries[k].stringId);
    // The language module is asked first and the driver module only when that gives no text. With
    // neither, the name becomes "#" and the string's id, so each choice can still be told apart by
    // its number.
    if ((!language || LoadStringW(language, id, text, 256) <= 0) && driver)
      LoadStringW(driver, id, text, 256);
    std::string name = Utf16ToUtf8(text);
    choices.push_back(
        {static_cast<LONG>(k), name.empty() ? std::string("#") + std::to_string(id) : name});
  }
  return choices;
}

std::string SettingChoiceList(const std::vector<SettingChoice>& choices) {
  std::string list;
  for (const SettingChoice& choice : choices)
    list += (list.empty() ? "" : ", ") + std::to_string(choice.value) + " " +
            QuotedText(Utf8ToUtf16(choice.name));
  return list;
}

// Tries the text as a string field's content, then as a choice's name, then as a number. *bytes is
// written only on success and gets the field's full width; *problem is written only on failure.
bool ParseSettingsFieldValue(const SettingsFieldDefinition& field, std::string_view text,
                             const std::vector<SettingChoice>& choices, std::vector<BYTE>* bytes,
                             std::string* problem) {
  const std::string name = field.name;
  if (IsTextField(field)) {
    std::u16string wide = Utf8ToUtf16(std::string(text));
    size_t capacity = TextBytes(field) / 2;
    // A text as long as the capacity is refused too, since one unit must stay free for the
    // terminator.
    if (wide.size() >= capacity) {
      *problem = name + " holds a text of up to " + std::to_string(capacity - 1) + " characters";
      return false;
    }
    // The zero fill supplies the terminator and clears whatever an older, longer text would leave
    // behind it.
    bytes->assign(TextBytes(field), 0);
    memcpy(bytes->data(), wide.data(), wide.size() * sizeof(char16_t));
    return true;
  }
  if (field.typeCode == kFieldPointer || field.typeCode == kFieldPrinterHandle ||
      field.typeCode == kFieldColorAdjustment || field.typeCode == kFieldHalftoneInfo ||
      field.region == kInRuntimePart) {
    *problem = name + " is a " + SettingsFieldTypeText(field) + ": no value to set";
    return false;
  }
  // Names come before numbers, so a choice whose name is itself a number is taken by its name.
  for (const SettingChoice& choice : choices) {
    if (!SameNoCase(choice.name, text)) continue;
    bytes->assign(field.size, 0);
    // The low bytes come first, so a 2-byte field gets the low word of the LONG.
    memcpy(bytes->data(), &choice.value, std::min<size_t>(field.size, sizeof choice.value));
    return true;
  }
  std::string digits(text);
  char* end = nullptr;
  // strtoll and strtoull report overflow through errno and do not reset it, so it must be cleared
  // before the call.
  errno = 0;
  bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  // Base 10 is given outright, so "010" means 10 and not octal 8.
  long long value = hex ? static_cast<long long>(strtoull(digits.c_str() + 2, &end, 16))
                        : strtoll(digits.c_str(), &end, 10);
  // The whole text must be digits: "12x" stops at the x and fails.
  bool number = !digits.empty() && end && !*end && errno == 0 && (!hex || digits.size() > 2);
  long long lowest = 0, highest = 0;
  switch (field.typeCode) {
    case kFieldWord:
      // The public part's 16-bit fields are signed shorts to an application.
      lowest = -32768, highest = 65535;
      break;
    case kFieldFlag:
      highest = 1;
      break;
    case kFieldDword:
      // Takes both the signed and the unsigned writing of 32 bits, so -1 stores the same as
      // 0xFFFFFFFF.
      lowest = INT32_MIN, highest = UINT32_MAX;
      break;
    default:
      lowest = INT32_MIN, highest = INT32_MAX;
      break;
  }
  // For a field with a list the range runs from 0 to the last offered choice instead of the type's
  // limits.
  if (!choices.empty()) lowest = 0, highest = choices.back().value;
  if (!number || value < lowest || value > highest) {
    if (!choices.empty())
      *problem = name + " takes " + SettingChoiceList(choices) + ", not " +
                 QuotedText(Utf8ToUtf16(std::string(text)));
    else
      *problem = name + " takes a " + SettingsFieldTypeText(field) + ", not " +
                 QuotedText(Utf8ToUtf16(std::string(text)));
    return false;
  }
  bytes->assign(field.size, 0);
  unsigned long long raw = static_cast<unsigned long long>(value);
  // The reverse of UnsignedAt, low byte first; -2 in a 2-byte field is stored as FE FF.
  for (size_t i = 0; i < field.size && i < sizeof raw; ++i)
    (*bytes)[i] = static_cast<BYTE>(raw >> 8 * i);
  return true;
}

// Gives the dmFields bit that belongs to a public DEVMODE member, or 0 for a field without one,
// which tells the caller to leave dmFields alone.
DWORD PublicFieldBit(const SettingsFieldDefinition& field) {
  struct Bit {
    const char* name;
    DWORD bit;
  };
  static constexpr Bit kBits[] = {
      {"dmOrientation", DM_ORIENTATION},
      {"dmPaperSize", DM_PAPERSIZE},
      {"dmPaperLength", DM_PAPERLENGTH},
      {"dmPaperWidth", DM_PAPERWIDTH},
      {"dmScale", DM_SCALE},
      {"dmCopies", DM_COPIES},
      {"dmDefaultSource", DM_DEFAULTSOURCE},
      {"dmPrintQuality", DM_PRINTQUALITY},
      {"dmColor", DM_COLOR},
      {"dmDuplex", DM_DUPLEX},
      {"dmYResolution", DM_YRESOLUTION},
      {"dmTTOption", DM_TTOPTION},
      {"dmCollate", DM_COLLATE},
      {"dmFormName", DM_FORMNAME},
      {"dmLogPixels", DM_LOGPIXELS},
      {"dmICMMethod", DM_ICMMETHOD},
      {"dmICMIntent", DM_ICMINTENT},
      {"dmMediaType", DM_MEDIATYPE},
      {"dmDitherType", DM_DITHERTYPE},
  };
  // Private fields share this region with the public ones; they get 0 because their names are not
  // in the table above.
  if (field.region != kInDevmodeRegion) return 0;
  for (const Bit& bit : kBits)
    if (strcmp(field.name, bit.name) == 0) return bit.bit;
  return 0;
}

}  // namespace tools
