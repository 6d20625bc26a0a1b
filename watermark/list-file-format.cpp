// A list value and a watermark definition, one from the other: the only place that knows the
// value's fields and their order.
#include <windows.h>

#include <algorithm>
#include <limits>

#include "watermark/list-file-private.h"
#include "watermark/watermark-list.h"

namespace {

constexpr int kNumberFields = 10;  // x, y, red, green, blue, angle, weight, italic, charset, size
constexpr LONG kFullCircle = 3600;
constexpr LONG kLargestNumber = std::numeric_limits<LONG>::max();

// The digits at `*at` as an unsigned decimal number, saturating at the largest LONG; x and y may
// start with "-", which negates them (a lone "-" reads 0). Stops at the field's comma.
LONG ReadNumberField(const WCHAR*& at, bool signedField) {
  bool negative = false;
  if (signedField && *at == u'-') {
    negative = true;
    ++at;
  }
  LONG number = 0;
  for (; *at >= u'0' && *at <= u'9'; ++at) {
    LONG digit = *at - u'0';
    number = number > (kLargestNumber - digit) / 10 ? kLargestNumber : number * 10 + digit;
  }
  while (*at && *at != u',') ++at;  // anything else up to the comma is not read
  return negative ? -number : number;
}

// Copies the characters [from, to) into a field of `capacity` characters and its terminator.
void CopyField(const WCHAR* from, const WCHAR* to, WCHAR* field, int capacity) {
  int length = std::min<int>(static_cast<int>(to - from), capacity);
  std::copy(from, from + length, field);
  field[length] = 0;
}

LONG Clamp(LONG value, LONG low, LONG high) { return std::max(low, std::min(high, value)); }

// The fields of a value before its text: the ten numbers and the face.
constexpr int kFieldsBeforeText = kNumberFields + 1;

// The number of fields of a value, counting no further than the text, whose commas are its own.
int CountFields(LPCWSTR value) {
  int fields = 1;
  for (const WCHAR* at = value; *at && fields <= kFieldsBeforeText; ++at)
    if (*at == u',') ++fields;
  return fields;
}

}  // namespace

std::string WatermarkValueProblem(LPCWSTR value) {
  if (!value || !value[0]) return "the entry is empty";
  int fields = CountFields(value);
  if (fields > kFieldsBeforeText) return std::string();
  return "the entry has " + std::to_string(fields) + (fields == 1 ? " field" : " fields") +
         " where a watermark has 12: x, y, red, green, blue, angle, weight, italic, charset, "
         "size, face and text";
}

bool ParseWatermarkDefinition(LPCWSTR value, LONG maxSize, WatermarkDefinition* definition) {
  *definition = WatermarkDefinition{};
  if (!value || CountFields(value) <= kFieldsBeforeText) return false;
  LONG numbers[kNumberFields];
  const WCHAR* at = value;
  for (int field = 0; field < kNumberFields; ++field) {
    numbers[field] = ReadNumberField(at, field < 2);
    ++at;  // the field's comma
  }
  const WCHAR* faceEnd = at;
  while (*faceEnd != u',') ++faceEnd;
  const WCHAR* text = faceEnd + 1;
  const WCHAR* textEnd = text;
  while (*textEnd) ++textEnd;

  WatermarkDefinition parsed{};
  CopyField(at, faceEnd, parsed.face, kWatermarkFaceChars);
  CopyField(text, textEnd, parsed.text, kWatermarkTextChars);
  parsed.x = numbers[0];
  parsed.y = numbers[1];
  parsed.red = Clamp(numbers[2], 0, 255);
  parsed.green = Clamp(numbers[3], 0, 255);
  parsed.blue = Clamp(numbers[4], 0, 255);
  parsed.angle = numbers[5] % kFullCircle;
  parsed.weight = numbers[6];
  parsed.italic = Clamp(numbers[7], 0, 1);
  parsed.charset = Clamp(numbers[8], 0, 255);
  parsed.size = Clamp(numbers[9], kMinWatermarkSize, std::max(kMinWatermarkSize, maxSize));
  *definition = parsed;
  return true;
}

std::u16string FormatWatermarkDefinition(const WatermarkDefinition& definition) {
  // A negative angle a is stored as a + 3600.
  LONG angle = (definition.angle % kFullCircle + kFullCircle) % kFullCircle;
  WCHAR numbers[kNumberFields * 12 + 1];
  wsprintfW(numbers, u"%ld,%ld,%d,%d,%d,%d,%d,%d,%d,%d,", definition.x, definition.y,
            definition.red, definition.green, definition.blue, angle, definition.weight,
            definition.italic, definition.charset, definition.size);
  std::u16string value = numbers;
  value += definition.face;
  value += u',';
  value += definition.text;
  return value;
}
