// The settings field list: every field of the model's settings record in record order, with its
// offset, type code, size and default, and the tables built from it: the model's default DEVMODE
// region and printer part, the settings field table and the settings item name table.
#ifndef VELMAR_SETTINGS_SETTINGS_FIELD_LIST_H
#define VELMAR_SETTINGS_SETTINGS_FIELD_LIST_H

#include <windows.h>

#include <array>
#include <cstddef>

#include "shared/complete-devmode.h"
#include "shared/settings-tables.h"

enum SettingsFieldRegion : BYTE {
  kInDevmodeRegion,  // offsets from the record's start
  kInPrinterPart,    // offsets from the printer part's start
  kInRuntimePart,    // offsets from the runtime part's start
};

// A field's default. A number is written at the field's width; a text as UTF-16 code units; a
// value list fills the field with equal-width elements. A text area's default stands at its
// first field (`textAreaFields` > 0); the fields after it are marked `inTextArea`.
struct SettingsFieldDefault {
  LONG number;
  const char16_t* text;
  const LONG* values;
  WORD valueCount;
  WORD textAreaFields;
  bool inTextArea;
};

struct SettingsFieldDefinition {
  SettingsFieldRegion region;
  WORD offset;
  WORD typeCode;
  WORD size;
  const char* name;
  SettingsFieldDefault defaultValue;
};

extern const SettingsFieldDefinition kSettingsFieldList[kSettingsFieldCount];

// Built from the list.
extern const std::array<BYTE, kModelDevmodeSize> kDefaultDevmodeRegion;
extern const std::array<BYTE, kModelPrinterPartSize> kDefaultPrinterPart;
extern const std::array<SettingsFieldEntry, kSettingsFieldCount + 1> kSettingsFieldTable;
extern const SettingsItemNameTable kSettingsItemNameTable;

#endif
