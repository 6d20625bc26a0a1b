/*
 * Turns NAME=VALUE arguments into bytes inside a DEVMODE and tells which of them the driver's
 * merge replaced. ReadSettingArgument splits one argument and checks its name; Read then resolves
 * the pairs to table fields and parsed bytes, Write copies those bytes into the record, and
 * Changes compares them with the merged record. They share the list in assignments_, so Write and
 * Changes act on what the last Read left there. A failed Read leaves the assignments before the
 * bad one in the list, so writing after it would store a partial set.
 */
#include "tools/setting-assignments.h"

#include <cstring>

#include "tools/driver-set.h"

namespace tools {

namespace {

// The private fields the driver derives from a public one whenever it merges a DEVMODE: a value
// set in the private field alone gives way to the public field's.
struct PublicTwin {
  const char* privateField;
  const char* publicField;
};
// Names must be spelled as in the field table, because Changes matches them with strcmp. Two
// private fields may follow one public field, as iDuplex and Duplex do.
constexpr PublicTwin kPublicTwins[] = {
    {"iOrientation", "dmOrientation"},
    {"iPaperSize", "dmPaperSize"},
    {"iPaperSource", "dmDefaultSource"},
    {"iCopies", "dmCopies"},
    {"iColour", "dmColor"},
    {"iDuplex", "dmDuplex"},
    {"Duplex", "dmDuplex"},
    {"iResolution", "dmPrintQuality"},
};

std::string UnknownFieldProblem(const std::string& name) {
  // The lookups run from the specific answer to the general one: a name known in another region is
  // explained, and only a name in neither gets suggestions.
  if (FindSettingsField(name, kInPrinterPart))
    return name + " is a setting of the printer (its printer part), not of a job's DEVMODE";
  if (FindSettingsField(name, kInRuntimePart))
    return name + " is the driver's own while it prints, not a setting of a job";
  std::string nearest;
  for (const std::string& candidate : NearestSettingsFieldNames(name, kInDevmodeRegion))
    nearest += (nearest.empty() ? "" : ", ") + candidate;
  return "no setting " + name + " in the DEVMODE; the nearest names are " + nearest;
}

}  // namespace

std::string ReadSettingArgument(const std::string& argument, SettingArgument* setting) {
  size_t equals = argument.find('=');
  // The first '=' splits the pair, so "dmFormName=A=B" gives the value "A=B". An empty value
  // passes here, an empty name does not.
  if (equals == std::string::npos || equals == 0)
    return "--set takes NAME=VALUE, a field of the DEVMODE by its name (./velmar settings --root "
           "DIR --printer NAME lists them)";
  std::string name = argument.substr(0, equals);
  if (!FindSettingsField(name, kInDevmodeRegion)) return UnknownFieldProblem(name);
  *setting = {name, argument.substr(equals + 1)};
  return std::string();
}

SettingChoiceTexts::SettingChoiceTexts()
    : language_(LoadLibraryExW(DriverDirectoryPath(u"VelmarL.DLL").c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE)),
      driver_(LoadLibraryExW(DriverDirectoryPath(u"VelmarU.DLL").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE)) {}

SettingChoiceTexts::~SettingChoiceTexts() {
  // A module that failed to load left a null handle, which Of also passes on.
  if (language_) FreeLibrary(language_);
  if (driver_) FreeLibrary(driver_);
}

std::vector<SettingChoice> SettingChoiceTexts::Of(const SettingsFieldDefinition& field) const {
  return SettingsFieldChoices(field, language_, driver_);
}

bool SettingAssignments::Read(const std::vector<SettingArgument>& settings, size_t size,
                              std::string* problem) {
  assignments_.clear();
  // Loaded once for all the settings and freed on return; the choices kept in assignments_ carry
  // their own names.
  SettingChoiceTexts texts;
  for (const auto& [name, text] : settings) {
    Assignment assignment{FindSettingsField(name, kInDevmodeRegion), text, {}, {}};
    if (!assignment.field) {
      *problem = UnknownFieldProblem(name);
      return false;
    }
    assignment.choices = texts.Of(*assignment.field);
    if (!ParseSettingsFieldValue(*assignment.field, text, assignment.choices, &assignment.value,
                                 problem))
      return false;
    // Write copies without a check of its own and relies on this one, so its record must have at
    // least `size` bytes. A 4-byte field at offset 220 ends at 224 and is refused for a DEVMODE of
    // 220 bytes.
    if (assignment.field->offset + assignment.value.size() > size) {
      *problem = "the printer's DEVMODE has no field " + name + " (" + std::to_string(size) +
                 " bytes, not the driver's)";
      return false;
    }
    assignments_.push_back(std::move(assignment));
  }
  return true;
}

void SettingAssignments::Write(std::vector<BYTE>* devMode) const {
  // Command line order: when a field is named twice, the later value overwrites the earlier.
  for (const Assignment& assignment : assignments_) {
    memcpy(devMode->data() + assignment.field->offset, assignment.value.data(),
           assignment.value.size());
    // dmFields tells a driver which public members are set; without the bit the new value may be
    // ignored.
    if (DWORD bit = PublicFieldBit(*assignment.field))
      reinterpret_cast<DEVMODEW*>(devMode->data())->dmFields |= bit;
  }
}

std::vector<std::string> SettingAssignments::Changes(const std::vector<BYTE>& merged) const {
  std::vector<std::string> changes;
  for (const Assignment& assignment : assignments_) {
    const SettingsFieldDefinition& field = *assignment.field;
    if (field.offset + assignment.value.size() > merged.size()) continue;
    const BYTE* became = merged.data() + field.offset;
    if (memcmp(became, assignment.value.data(), assignment.value.size()) == 0) continue;
    std::string now = SettingsFieldValueText(field, became);
    // The appended name makes `now` differ from every later number, so at most one name is added.
    for (const SettingChoice& choice : assignment.choices)
      if (now == std::to_string(choice.value)) now += " (" + choice.name + ")";
    std::string change = std::string(field.name) + "=" + assignment.text + " became " + now;
    // The public field it follows, unless that was set too.
    const PublicTwin* twin = nullptr;
    for (const PublicTwin& candidate : kPublicTwins)
      if (strcmp(candidate.privateField, field.name) == 0) twin = &candidate;
    // Once the twin is cleared, the test of `twin` keeps the rest of the loop from dereferencing
    // null.
    for (const Assignment& other : assignments_)
      if (twin && strcmp(other.field->name, twin->publicField) == 0) twin = nullptr;
    const SettingsFieldDefinition* twinField =
        twin ? FindSettingsField(twin->publicField, kInDevmodeRegion) : nullptr;
    // The public field's present value is quoted only when the merged record holds that field
    // whole.
    if (twinField && twinField->offset + twinField->size <= merged.size())
      change += ": the driver takes " + std::string(field.name) + " from the public " +
                twinField->name + " (now " +
                SettingsFieldValueText(*twinField, merged.data() + twinField->offset) +
                "), so set that field instead";
    else
      change += " by the printer's rules";
    changes.push_back(std::move(change));
  }
  return changes;
}

}  // namespace tools
