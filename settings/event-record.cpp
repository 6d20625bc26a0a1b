// The numbered values of an extended job record: a packed record whose bytes from 17 on hold one
// of two layouts, chosen by the flags at byte 12.
#include <cstring>

#include "settings/instance.h"

namespace {

constexpr DWORD kEventRecordSize = 67;
constexpr WORD kEventRecordKind = 21;
constexpr WORD kFirstLayout = 0x100;
constexpr WORD kSecondLayout = 0x200;

enum class FieldType { None, Int16, Byte, UInt32 };

// A numbered field: where it lies and which layout flag it needs (0: every layout).
struct EventRecordField {
  int code;
  FieldType type;
  size_t offset;
  WORD layout;
};

constexpr EventRecordField kEventRecordFields[] = {
    {512, FieldType::Int16, 12, 0},
    {513, FieldType::Int16, 14, 0},
    {514, FieldType::Byte, 16, 0},
    {515, FieldType::UInt32, 17, kFirstLayout},
    {516, FieldType::Int16, 21, kFirstLayout},
    {517, FieldType::Int16, 23, kFirstLayout},
    {518, FieldType::UInt32, 25, kFirstLayout},
    {519, FieldType::UInt32, 29, kFirstLayout},
    {520, FieldType::UInt32, 17, kSecondLayout},
    {521, FieldType::Int16, 21, kSecondLayout},
    {522, FieldType::Int16, 23, kSecondLayout},
    {534, FieldType::Int16, 25, kSecondLayout},
    {523, FieldType::Int16, 27, kSecondLayout},
    {524, FieldType::Int16, 29, kSecondLayout},
    {525, FieldType::UInt32, 31, kSecondLayout},
};

// Code 526: the value at 14, plus the value at 21 when the first layout is not in use.
constexpr int kCombinedCode = 526;

LONG ReadField(const BYTE* bytes, FieldType type, size_t offset) {
  switch (type) {
    case FieldType::Int16: {
      int16_t value;
      memcpy(&value, bytes + offset, sizeof value);
      return value;
    }
    case FieldType::Byte:
      return bytes[offset];
    case FieldType::UInt32: {
      uint32_t value;
      memcpy(&value, bytes + offset, sizeof value);
      return static_cast<LONG>(value);
    }
    case FieldType::None:
      break;
  }
  return 0;
}

}  // namespace

LONGLONG QueryEventRecordValue(const ExtendedJobRecord* record, int code) {
  if (!record || code < 512 || code > 767) return 0;
  auto bytes = reinterpret_cast<const BYTE*>(record);
  DWORD size;
  WORD kind, flags;
  memcpy(&size, bytes, sizeof size);
  memcpy(&kind, bytes + 4, sizeof kind);
  if (size != kEventRecordSize || kind != kEventRecordKind) return 0;
  memcpy(&flags, bytes + 12, sizeof flags);
  ULONGLONG high = (flags & kSecondLayout) ? ULONGLONG{1} << 32 : 0;
  LONG value = 0;
  if (code == kCombinedCode) {
    value = ReadField(bytes, FieldType::Int16, 14);
    if (!(flags & kFirstLayout)) value += ReadField(bytes, FieldType::Int16, 21);
  } else {
    const EventRecordField* field = nullptr;
    for (const EventRecordField& candidate : kEventRecordFields)
      if (candidate.code == code) field = &candidate;
    if (!field) return 0;
    if (!field->layout || (flags & field->layout))
      value = ReadField(bytes, field->type, field->offset);
  }
  return static_cast<LONGLONG>(high | static_cast<uint32_t>(value));
}
