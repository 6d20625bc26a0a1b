// Writes the model's control records and page and dialog lists from the page tables, at build
// time:
//   velmar-page-tables STRINGS.rc DRIVER-STRINGS.rc RULES.cpp DIALOG-DIR OUTPUT.cpp TABLE...
// STRINGS.rc is the language module's string table, DRIVER-STRINGS.rc the driver module's
// resource script, RULES.cpp the source that defines the rules the tables name, DIALOG-DIR holds
// the template descriptions (TEMPLATE.dlg). A table that cannot be read or fails a check is named
// with its line, and nothing is written.
#include <cstdio>
#include <fstream>
#include <string>

#include "settings/settings-field-list.h"
#include "tools/host-file.h"
#include "tools/page-tables.h"

namespace {

// The settings record's fields by name; a text area's first field has the whole area's size.
std::map<std::string, pagetables::Field> SettingsFields() {
  std::map<std::string, pagetables::Field> fields;
  for (size_t i = 0; i < kSettingsFieldCount; ++i) {
    const SettingsFieldDefinition& field = kSettingsFieldList[i];
    int bytes = field.size;
    for (size_t next = i + 1;
         next < kSettingsFieldCount && kSettingsFieldList[next].defaultValue.inTextArea &&
         field.defaultValue.textAreaFields > 0;
         ++next)
      bytes += kSettingsFieldList[next].size;
    fields[field.name] = {int(field.region), field.offset, bytes};
  }
  return fields;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    fprintf(stderr,
            "usage: velmar-page-tables STRINGS.rc DRIVER-STRINGS.rc RULES.cpp DIALOG-DIR "
            "OUTPUT.cpp TABLE...\n");
    return 2;
  }
  std::string strings, driverStrings, rules;
  for (auto [path, text] : {std::pair{argv[1], &strings}, std::pair{argv[2], &driverStrings},
                            std::pair{argv[3], &rules}}) {
    if (!tools::ReadHostFile(path, text)) {
      fprintf(stderr, "velmar-page-tables: cannot read %s\n", path);
      return 1;
    }
  }
  pagetables::Context context;
  context.strings = dialoglayout::ReadStringTable(strings);
  context.driverStrings = dialoglayout::ReadStringTable(driverStrings);
  context.rules = pagetables::ReadRuleNames(rules);
  context.fields = SettingsFields();

  std::vector<pagetables::Table> tables;
  for (int i = 6; i < argc; ++i) {
    std::string text, error;
    if (!tools::ReadHostFile(argv[i], &text)) {
      fprintf(stderr, "velmar-page-tables: cannot read %s\n", argv[i]);
      return 1;
    }
    pagetables::Table table;
    if (!pagetables::ReadTable(text, argv[i], &table, &error)) {
      fprintf(stderr, "velmar-page-tables: %s\n", error.c_str());
      return 1;
    }
    if (!context.templates.count(table.templateId)) {
      std::string path = std::string(argv[4]) + "/" + std::to_string(table.templateId) + ".dlg";
      std::string description;
      dialoglayout::Dialog dialog;
      if (tools::ReadHostFile(path, &description)) {
        if (!dialoglayout::ReadDescription(description, path, context.strings, &dialog, &error)) {
          fprintf(stderr, "velmar-page-tables: %s\n", error.c_str());
          return 1;
        }
        context.templates[table.templateId] = dialog;
      }
    }
    if (!pagetables::CheckTable(table, context, &error)) {
      fprintf(stderr, "velmar-page-tables: %s\n", error.c_str());
      return 1;
    }
    tables.push_back(table);
  }

  std::string temporary = std::string(argv[5]) + ".part";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << pagetables::WriteSource(tables, context);
  out.close();
  if (!out || std::rename(temporary.c_str(), argv[5]) != 0) {
    fprintf(stderr, "velmar-page-tables: cannot write %s\n", argv[5]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
