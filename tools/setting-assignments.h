// Fields of a DEVMODE set by their names on a command line (--set NAME=VALUE of the print and
// properties commands): the argument read and its name checked, the values read against each
// field's type and the choices of the installed driver set's sheets, written into the DEVMODE as
// the driver's own sheets write them, and, once the driver has merged the record, the fields its
// rules gave another value told with what they became.
#ifndef VELMAR_TOOLS_SETTING_ASSIGNMENTS_H
#define VELMAR_TOOLS_SETTING_ASSIGNMENTS_H

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/setting-names.h"

namespace tools {

// A field named on the command line and the value given it, as typed.
using SettingArgument = std::pair<std::string, std::string>;

// Reads NAME=VALUE into *setting; the problem for a message when it is no such pair or NAME is no
// field of a job's DEVMODE (with the nearest names, or the region the name belongs to), else
// empty.
std::string ReadSettingArgument(const std::string& argument, SettingArgument* setting);

// The installed driver set's language module and printer interface DLL loaded as data, for the
// texts of the settings' choices; a module that is missing gives choices without texts.
class SettingChoiceTexts {
 public:
  SettingChoiceTexts();
  ~SettingChoiceTexts();
  SettingChoiceTexts(const SettingChoiceTexts&) = delete;
  SettingChoiceTexts& operator=(const SettingChoiceTexts&) = delete;
  std::vector<SettingChoice> Of(const SettingsFieldDefinition& field) const;

 private:
  HMODULE language_;
  HMODULE driver_;
};

class SettingAssignments {
 public:
  // Reads the values against their fields, for a DEVMODE of `size` bytes (public and private
  // part); false with the problem in *problem (a value the field does not take, a field the
  // DEVMODE is too short for).
  bool Read(const std::vector<SettingArgument>& settings, size_t size, std::string* problem);
  // Writes the values into the DEVMODE, a public field with its dmFields bit.
  void Write(std::vector<BYTE>* devMode) const;
  // A line for each field that holds another value in `merged` than the one set: "NAME=VALUE
  // became NOW (CHOICE) by the printer's rules", and for a private field the driver takes from a
  // public one, which one to set instead.
  std::vector<std::string> Changes(const std::vector<BYTE>& merged) const;

 private:
  struct Assignment {
    const SettingsFieldDefinition* field;
    std::string text;
    std::vector<BYTE> value;
    std::vector<SettingChoice> choices;
  };
  std::vector<Assignment> assignments_;
};

}  // namespace tools

#endif
