// The settings record's fields by the names of the model's field table, as the commands show and
// take them: a field found by its name (or the names nearest to one that is none), its type and
// value as a user reads them, the choices the model's property sheets give it by their names in
// the language module, and a value given on the command line turned into the field's bytes.
#ifndef VELMAR_TOOLS_SETTING_NAMES_H
#define VELMAR_TOOLS_SETTING_NAMES_H

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "settings/settings-field-list.h"

namespace tools {

// A text in double quotes, with quotes and control characters escaped.
std::string QuotedText(std::u16string_view text);

// A field's value in `bytes` (at the field's own offset there is the caller's: `bytes` points at
// the field); a text area's first field shows the whole area's text.
std::string SettingsFieldValueText(const SettingsFieldDefinition& field, const BYTE* bytes);

// What a field holds, as a user reads it: "number", "0 or 1", "text of 32 characters", ...
std::string SettingsFieldTypeText(const SettingsFieldDefinition& field);

// The field of `region` named `name` (case aside), or null. A field inside a text area (after
// its first) is no field of its own.
const SettingsFieldDefinition* FindSettingsField(std::string_view name, SettingsFieldRegion region);

// The names of the region's fields nearest to `name`, the nearest first, at most `count`.
std::vector<std::string> NearestSettingsFieldNames(std::string_view name,
                                                   SettingsFieldRegion region, size_t count = 3);

// One choice of a list of the model's property sheets: the value, and the list entry's text.
struct SettingChoice {
  LONG value;
  std::string name;
};

// The choices the model's property sheets give the field (a list's entry k is the value k), the
// longest list of those that hold it, their texts from `language` (the driver's string table,
// `driver`, for a text the language module lacks); empty when no list holds the field.
std::vector<SettingChoice> SettingsFieldChoices(const SettingsFieldDefinition& field,
                                                HMODULE language, HMODULE driver);

// The choices as a list for a message: 0 "Normale", 1 "Campione", ...
std::string SettingChoiceList(const std::vector<SettingChoice>& choices);

// The field's bytes for a value given as text: a number (decimal, or hexadecimal after 0x) that
// fits the field, or one of its choices by number or by name (case aside); a text for a text
// field. False with the reason in *problem.
bool ParseSettingsFieldValue(const SettingsFieldDefinition& field, std::string_view text,
                             const std::vector<SettingChoice>& choices, std::vector<BYTE>* bytes,
                             std::string* problem);

// The dmFields bit of a public DEVMODE field; 0 for a field that has none (a private one).
DWORD PublicFieldBit(const SettingsFieldDefinition& field);

}  // namespace tools

#endif
