// The two name tables of the settings record that a model exposes through its descriptor: the
// field table (every field's type code, size and name, in record order) and the item name table.
#ifndef VELMAR_SHARED_SETTINGS_TABLES_H
#define VELMAR_SHARED_SETTINGS_TABLES_H

#include <windows.h>

#include <cstddef>

// Type codes of the settings field table: what a field of that code holds.
enum SettingsFieldType : WORD {
  kFieldWord = 6,              // 16-bit unsigned value
  kFieldFlag = 7,              // 32-bit flag, 0 or 1
  kFieldDword = 9,             // 32-bit unsigned value of the public part
  kFieldLong = 10,             // 32-bit signed value
  kFieldPathText = 13,         // wide text of 260 characters
  kFieldPointer = 14,          // 32-bit handle value, runtime only
  kFieldColorAdjustment = 15,  // COLORADJUSTMENT
  kFieldHalftoneInfo = 16,     // DEVHTINFO
  kFieldFontNameText = 17,     // wide text of 40 characters
  kFieldText = 19,             // wide text of size / 2 characters
  kFieldPrinterHandle = 20,    // 32-bit printer handle value, runtime only
  kFieldAppNameText = 22,      // wide text of 64 characters
  kFieldVersionPart = 23,      // 32-bit part of an application version
};

// The layout rule: these codes start on a 2-byte boundary, every other code on a 4-byte one.
constexpr bool IsTwoByteAlignedField(WORD typeCode) {
  return typeCode == kFieldWord || typeCode == kFieldPathText ||
         typeCode == kFieldColorAdjustment || typeCode == kFieldFontNameText ||
         typeCode == kFieldText || typeCode == kFieldAppNameText || typeCode == kFieldVersionPart;
}

// One row of the field table: 36 bytes. The table ends with an all-zero row.
struct SettingsFieldEntry {
  WORD typeCode;
  WORD size;
  char name[32];  // ANSI, zero-padded
};
static_assert(sizeof(SettingsFieldEntry) == 36);

constexpr size_t kSettingsFieldCount = 1185;

// The item name table: a head, then one row per named item. An in-memory table: the name is a
// pointer.
struct SettingsItemNameEntry {
  const char* name;
  DWORD kind;  // printer-part rows: 0x8000 | code
  DWORD end;   // the field's end offset (region-relative), rounded up to 4
};

constexpr size_t kSettingsItemNameCount = 434;
constexpr DWORD kSettingsItemNameTableTag = 0x800A;

struct SettingsItemNameTable {
  DWORD tag;  // kSettingsItemNameTableTag
  DWORD reserved;
  SettingsItemNameEntry rows[kSettingsItemNameCount];
};

#endif
