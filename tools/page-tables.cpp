/*
 * Parses the text of a table into rows, checks them against the context and prints C++ source from
 * the result. The steps depend on their order: ReadTable settles syntax and control type names,
 * CheckTable looks up the fields, rules, strings and template controls, and WriteSource then
 * fetches fields without a test of its own. Table and Context carry the data between the steps;
 * the only things kept from call to call are the constant type list and one compiled pattern.
 * Reading and checking both stop at the first fault and report it with its file and line.
 */
#include "tools/page-tables.h"

#include <cstdlib>
#include <regex>
#include <sstream>

namespace pagetables {
namespace {

// The id is stored beside the name, not taken from the position, because the ids have gaps: 14 is
// followed by 19, and 33 by 35.
struct TypeName {
  int id;
  const char* name;
};
// The UI core's built-in control types, by the names the tables give them.
constexpr TypeName kTypeNames[] = {
    {0, "UICT_STATIC"},        {1, "UICT_PICTURE"},       {2, "UICT_ICON"},
    {3, "UICT_GROUPBOX"},      {4, "UICT_RADIOGROUP"},    {5, "UICT_COMBOBOX"},
    {6, "UICT_LISTBOX"},       {7, "UICT_CHECKBOX"},      {8, "UICT_EDIT"},
    {9, "UICT_NUMBER"},        {10, "UICT_FILENAME"},     {11, "UICT_SCROLLBAR"},
    {12, "UICT_IMAGELIST"},    {13, "UICT_PAPER"},        {14, "UICT_MULTISELECT"},
    {19, "UICT_BUTTON"},       {20, "UICT_BUTTON2"},      {21, "UICT_SPINEDIT"},
    {22, "UICT_SCROLLVALUE"},  {23, "UICT_PAGEICON"},     {24, "UICT_COUNTBUTTON"},
    {25, "UICT_BITMAPBUTTON"}, {26, "UICT_BITMAPLIST"},   {27, "UICT_BITMAPCOMBO"},
    {28, "UICT_PROFILELIST"},  {29, "UICT_PROFILECOMBO"}, {30, "UICT_SIZERANGE2"},
    {31, "UICT_HEIGHTNUMBER"}, {32, "UICT_SIZERANGE"},    {33, "UICT_WIDTHNUMBER"},
    {35, "UICT_OPTIONLIST"},   {36, "UICT_TAB"},          {37, "UICT_TOOLTIP"},
    {38, "UICT_ANIMATION"},    {39, "UICT_TRACKBAR"},     {40, "UICT_TRACKVALUE"},
    {41, "UICT_MODULELIST"},   {42, "UICT_MODULECOMBO"},  {43, "UICT_HOSTTEXT"},
    {44, "UICT_ABOUTTEXT"},    {45, "UICT_HTMLVIEW"},     {46, "UICT_HYPERLINK"},
    {47, "UICT_CONDGROUP"},
};

// The reverse of ControlTypeId, used to word the message about a type that does not fit; an id
// outside the list gives "?", so the result is never null.
const char* TypeNameOf(int id) {
  for (const TypeName& type : kTypeNames)
    if (type.id == id) return type.name;
  return "?";
}

// Runs of white space count as one break, and a carriage return is white space too. A blank line
// therefore gives an empty vector, which ReadTable uses to skip it.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// An empty part between two separators is kept, but one after a last separator is not: "a,,b"
// gives "a", "" and "b", while "a," gives just "a". Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Accepts a word only if the whole of it is a number, so "12a" is refused. Base 0 lets the prefix
// choose the base: "0x10" is 16 and "010" is 8. *value may be written even when the word is
// refused.
bool Number(const std::string& word, long* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(word.c_str(), &end, 0);
  return *end == 0;
}
// Goes through the long overload and, unlike it, leaves *value untouched when the word is refused.
bool Number(const std::string& word, int* value) {
  long number = 0;
  if (!Number(word, &number)) return false;
  *value = int(number);
  return true;
}

std::string At(const std::string& file, int line) {
  return file + ":" + std::to_string(line) + ": ";
}

// "7007-7015", "7019" or "7019:RULE", comma-separated.
bool ReadEntries(const std::string& text, std::vector<Entry>* entries) {
  // An item left empty, as in "7007,,7009", reaches Number as an empty word and fails the whole
  // list.
  for (const std::string& item : Split(text, ',')) {
    std::string ids = item, rule;
    if (size_t colon = item.find(':'); colon != std::string::npos) {
      ids = item.substr(0, colon);
      rule = item.substr(colon + 1);
      // "7019:" is refused here; otherwise it would pass for an item without a rule, which holds.
      if (rule.empty()) return false;
    }
    int first = 0, last = 0;
    // A dash in first place is a minus sign, not a range, so such an item is read as a single
    // number below.
    if (size_t dash = ids.find('-'); dash != std::string::npos && dash > 0) {
      // A range must not run backwards and cannot carry a rule: "7015-7007" and "7007-7015:RULE"
      // both fail.
      if (!Number(ids.substr(0, dash), &first) || !Number(ids.substr(dash + 1), &last) ||
          last < first || !rule.empty())
        return false;
    } else if (!Number(ids, &first)) {
      return false;
    } else {
      // A single id becomes a range of one, so the loop below serves both forms.
      last = first;
    }
    // "7007-7009" adds three entries, 7007, 7008 and 7009, each with an empty rule.
    for (int id = first; id <= last; ++id) entries->push_back({id, rule});
  }
  return !entries->empty();
}

// "RULE=5" gives the rule and 5. Without an equals sign the substr takes the whole text and the
// value keeps its default of -1; "RULE=" fails because Number refuses an empty word.
bool ReadCondition(const std::string& text, Condition* condition) {
  size_t equals = text.find('=');
  condition->rule = text.substr(0, equals);
  if (condition->rule.empty()) return false;
  return equals == std::string::npos || Number(text.substr(equals + 1), &condition->value);
}

bool IsRadio(const dialoglayout::Control& control) {
  return control.kind == "radio button" || control.kind == "manual radio button";
}

// Whether a type fits the template's control, by the control's kind; `previous` is the control
// before it in the template, or null.
bool TypeFits(int type, const dialoglayout::Control& control,
              const dialoglayout::Control* previous) {
  const std::string& kind = control.kind;
  bool combo = kind == "drop-down list" || kind == "drop-down combo" || kind == "combo box";
  bool check = kind == "check box" || kind == "manual check box" || kind == "3-state box" ||
               kind == "manual 3-state box";
  bool button = kind == "push button" || kind == "default button" || kind == "owner-draw button";
  // The case numbers are the ids in kTypeNames, so a type added there needs a case here before a
  // table can use it.
  switch (type) {
    case 5:
    case 27:
    case 29:
    case 42:
      return combo;
    case 6:
    case 14:
    case 26:
    case 28:
    case 41:
      return kind == "list box";
    case 7:
      return check;
    case 4:
      // A radio group is tied to the first button of a run. With a label followed by two radio
      // buttons in the template, the first button passes, and the second is refused because the
      // control before it is a radio button.
      return IsRadio(control) && !(previous && IsRadio(*previous));
    case 8:
    case 9:
    case 10:
    case 31:
    case 33:
      return kind == "edit";
    case 19:
    case 20:
    case 24:
      return button || kind == "custom";
    case 25:
      return kind == "balloon";
    case 21:
      return kind == "spinner";
    case 1:
    case 2:
    case 12:
    case 23:
      return kind == "image";
    case 0:
      return kind == "label" || kind == "centred label" || kind == "right label";
    case 3:
      return kind == "group box";
    // Types that have a name but no case, such as 13 or 36, are refused for every control.
    default:
      return false;
  }
}

// "always" is built in and needs no definition in the rules' source. An empty rule means none and
// is not looked up: callers test for it first.
bool KnownRule(const std::string& rule, const Context& context) {
  return rule == "always" || context.rules.count(rule) > 0;
}

// Template 7001 gives kPage7001 or kDialog7001; the kind is in the name so that a page and a
// dialog on the same template do not clash.
std::string Identifier(const Table& table) {
  return std::string("k") + (table.dialog ? "Dialog" : "Page") + std::to_string(table.templateId);
}

// These are the macros the generated source uses; any region other than 0 or 1 is taken as the
// runtime part.
const char* RegionMacro(int region) {
  return region == 0 ? "DEVMODE_SETTING" : region == 1 ? "PRINTER_SETTING" : "RUNTIME_SETTING";
}

// Writes a macro call that names the field, not the number in Field::offset, so the value is
// settled when the generated source is compiled. The lookup with at() throws for an unknown field,
// so names must have passed CheckTable.
std::string Offset(const std::string& field, const Context& context) {
  const Field& found = context.fields.at(field);
  return std::string(RegionMacro(found.region)) + "(" + field + ")";
}

// One integer slot holds three cases: 0 for no rule, -1 for always, and otherwise the address of
// the rule's array, hence the cast.
std::string RuleValue(const std::string& rule) {
  if (rule.empty()) return "0";
  if (rule == "always") return "-1";
  return "reinterpret_cast<LONG_PTR>(" + rule + ")";
}

}  // namespace

// The match is exact, case included; ReadTable takes the negative result as an unknown type.
int ControlTypeId(const std::string& name) {
  for (const TypeName& type : kTypeNames)
    if (name == type.name) return type.id;
  return -1;
}

std::set<std::string> ReadRuleNames(const std::string& source) {
  std::set<std::string> names;
  // The source is searched as text, not parsed. White space in the pattern may span lines, and the
  // match ends at the opening bracket, so the array's size and contents do not matter. The first
  // group is the name.
  static const std::regex kDefinition(R"(constexpr\s+ModelRuleStream\s+(\w+)\s*\[)");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), kDefinition);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// Fills *table as it goes and appends rows, so the caller should pass a fresh one and disregard it
// after a failure. Field and rule names are stored as written, for CheckTable to look up.
bool ReadTable(const std::string& text, const std::string& fileName, Table* table,
               std::string* error) {
  table->file = fileName;
  std::istringstream in(text);
  std::string line;
  bool header = false;
  // Blank and comment lines are counted too, so the number in a message is the line's place in the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    // A hash starts a comment wherever it stands, even inside a word.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    auto fail = [&](const std::string& what) {
      *error = At(fileName, number) + what;
      return false;
    };
    // The first line with any words must be the header. Every later one is read as a row, so a
    // second "page" line fails as a malformed row.
    if (!header) {
      if (words[0] != "page" && words[0] != "dialog")
        return fail("the table begins with its page or dialog line");
      table->line = number;
      table->dialog = words[0] == "dialog";
      // Six words are the kind, four numbers and the open counter's field name; "if RULE" makes
      // eight. Seven is refused, which catches an "if" without its rule.
      if ((words.size() != 6 && words.size() != 8) || !Number(words[1], &table->templateId) ||
          !Number(words[2], &table->showMode) || !Number(words[3], &table->pageEvent) ||
          !Number(words[5], &table->pageNumber) || (words.size() == 8 && words[6] != "if"))
        return fail(words[0] + " TEMPLATE SHOWMODE PAGEEVENT OPENCOUNTER PAGENUMBER [if RULE]");
      table->openCounter = words[4];
      if (words.size() == 8) table->condition = words[7];
      header = true;
      continue;
    }
    Row row;
    row.line = number;
    if (words.size() < 5 || !Number(words[0], &row.controlId) || !Number(words[3], &row.length) ||
        !Number(words[4], &row.eventId))
      return fail("CTRLID TYPE FIELD LENGTH EVENT [CLAUSE ...]");
    row.type = ControlTypeId(words[1]);
    if (row.type < 0) return fail("no control type is named " + words[1]);
    row.field = words[2];
    // A clause with an argument moves the index on by one itself, so the loop's own step lands on
    // the next clause.
    for (size_t at = 5; at < words.size(); ++at) {
      const std::string& clause = words[at];
      // A clause that lacks its argument matches none of the branches that need one and ends in
      // the last branch, reported like an unknown clause.
      bool hasArgument = at + 1 < words.size();
      if (clause == "shares") {
        row.shares = true;
      } else if ((clause == "entries" || clause == "driver-entries") && hasArgument) {
        // Both kinds of entries share one list and one flag that says which string table they use,
        // so a row can have only one of them.
        if (!row.entries.empty()) return fail("the row gives its entries twice");
        row.driverEntries = clause == "driver-entries";
        if (!ReadEntries(words[++at], &row.entries)) return fail("entries ID[-ID|:RULE],...");
      } else if (clause == "disable" && hasArgument) {
        if (!ReadCondition(words[++at], &row.disable)) return fail("disable RULE[=VALUE]");
      } else if (clause == "hide" && hasArgument) {
        if (!ReadCondition(words[++at], &row.hide)) return fail("hide RULE[=VALUE]");
      } else if (clause == "depends" && hasArgument) {
        row.depends = Split(words[++at], ',');
      } else {
        return fail("no clause " + clause +
                    " (entries, driver-entries, disable, hide, depends, "
                    "shares)");
      }
    }
    table->rows.push_back(row);
  }
  if (!header) {
    *error = At(fileName, 1) + "the table has no page or dialog line";
    return false;
  }
  return true;
}

bool CheckTable(const Table& table, const Context& context, std::string* error) {
  auto fail = [&](int line, const std::string& what) {
    *error = At(table.file, line) + what;
    return false;
  };
  auto found = context.templates.find(table.templateId);
  if (found == context.templates.end())
    return fail(table.line, "no template " + std::to_string(table.templateId));
  const dialoglayout::Dialog& dialog = found->second;
  // The open counter is required, unlike the condition, because WriteSource writes its offset for
  // every table.
  if (!context.fields.count(table.openCounter))
    return fail(table.line, "no settings field " + table.openCounter);
  if (!table.condition.empty() && !KnownRule(table.condition, context))
    return fail(table.line, "no rule " + table.condition);

  std::set<int> seen;
  std::map<std::string, int> values;  // field -> the row that holds it
  for (const Row& row : table.rows) {
    // The control: in the template once, of a fitting kind.
    const dialoglayout::Control* control = nullptr;
    const dialoglayout::Control* previous = nullptr;
    int matches = 0;
    // The scan does not stop at the first match, so that a repeated id is counted and refused
    // below. The neighbour is taken in template order, which TypeFits needs to recognise the start
    // of a run of radio buttons.
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
      if (dialog.controls[i].id != row.controlId) continue;
      ++matches;
      control = &dialog.controls[i];
      previous = i > 0 ? &dialog.controls[i - 1] : nullptr;
    }
    std::string name = "control " + std::to_string(row.controlId);
    if (!control) return fail(row.line, name + " is not in template " + dialog.name);
    if (matches > 1)
      return fail(row.line, name + " is in template " + dialog.name + " more than once");
    if (!seen.insert(row.controlId).second) return fail(row.line, name + " has a record already");
    if (!TypeFits(row.type, *control, previous))
      return fail(row.line, std::string(TypeNameOf(row.type)) + " does not fit " + name + " (" +
                                (control->kind.empty() ? control->className : control->kind) + ")");
    // The value: an existing field the length fits, held by one record unless shared.
    if (row.field != "-") {
      auto field = context.fields.find(row.field);
      if (field == context.fields.end()) return fail(row.line, "no settings field " + row.field);
      // Lengths are in 32-bit words and field sizes in bytes: a 64-byte field takes a length of up
      // to 16, while 17 would need 68 bytes.
      if (row.length < 1 || row.length * 4 > field->second.bytes)
        return fail(row.line, "length " + std::to_string(row.length) + " does not fit " +
                                  row.field + " (" + std::to_string(field->second.bytes) +
                                  " bytes)");
      auto [holder, added] = values.emplace(row.field, row.line);
      if (!added && !row.shares)
        return fail(row.line, row.field + " is the value of the record at line " +
                                  std::to_string(holder->second) + " too; say shares");
    } else if (row.length != 0) {
      return fail(row.line, "a record without a value has length 0");
    }
    for (const std::string& dependent : row.depends)
      if (!context.fields.count(dependent)) return fail(row.line, "no settings field " + dependent);
    // The entries' strings.
    const auto& strings = row.driverEntries ? context.driverStrings : context.strings;
    // The flag applies to the whole row, so all its entries are looked up in the same string
    // table.
    for (const Entry& entry : row.entries) {
      if (!strings.count(entry.stringId))
        return fail(row.line, "string " + std::to_string(entry.stringId) + " is not in the " +
                                  (row.driverEntries ? "driver's" : "language module's") +
                                  " string table");
      if (!entry.rule.empty() && !KnownRule(entry.rule, context))
        return fail(row.line, "no rule " + entry.rule);
    }
    for (const Condition* condition : {&row.disable, &row.hide})
      if (!condition->rule.empty() && !KnownRule(condition->rule, context))
        return fail(row.line, "no rule " + condition->rule);
    // A control the layout hides is never shown.
    if (control->hidden && row.hide.rule != "always")
      return fail(row.line, name + " is hidden by the layout: hide always, or no record");
  }
  return true;
}

// Expects tables that CheckTable has accepted. Each array is written ahead of whatever points to
// it: entries and dependents, then control records, then descriptors, then the two lists.
std::string WriteSource(const std::vector<Table>& tables, const Context& context) {
  std::ostringstream out;
  out << "// Written by velmar-page-tables from the page tables; not to be edited.\n"
         "#include <cstddef>\n\n"
         "#include \"settings/model/sheet-lists-private.h\"\n"
         "#include \"shared/complete-devmode.h\"\n\n";
  // The set declares each rule once, in name order, however many rows use it. Empty rules and
  // "always" are left out because RuleValue writes them as plain numbers.
  std::set<std::string> rules;
  for (const Table& table : tables) {
    if (!table.condition.empty() && table.condition != "always") rules.insert(table.condition);
    for (const Row& row : table.rows) {
      for (const Condition* condition : {&row.disable, &row.hide})
        if (!condition->rule.empty() && condition->rule != "always") rules.insert(condition->rule);
      for (const Entry& entry : row.entries)
        if (!entry.rule.empty() && entry.rule != "always") rules.insert(entry.rule);
    }
  }
  // These come before the unnamed namespace opens; declared inside it, the names would stand for
  // separate arrays local to the generated file.
  for (const std::string& rule : rules) out << "extern const ModelRuleStream " << rule << "[];\n";
  out << "\nnamespace {\n";
  for (const Table& table : tables) {
    std::string id = Identifier(table);
    out << "\n// " << table.file << "\n";
    for (const Row& row : table.rows) {
      std::string name = id + "_" + std::to_string(row.controlId);
      if (!row.entries.empty()) {
        out << "const UIListEntry " << name << "Entries[] = {";
        for (const Entry& entry : row.entries)
          out << "{" << entry.stringId << ", " << RuleValue(entry.rule) << "}, ";
        out << "};\n";
      }
      // The record holds a count for its entries but none for its dependents, so this array ends
      // in -1: two fields make three elements.
      if (!row.depends.empty()) {
        out << "const LONG_PTR " << name << "Depends[] = {";
        for (const std::string& field : row.depends) out << Offset(field, context) << ", ";
        out << "-1};\n";
      }
    }
    // A table without rows gets no array, since C++ has no empty ones; its descriptor has a count
    // of 0 and nullptr instead.
    if (table.rows.empty()) continue;
    out << "const UIControlRecord " << id << "Controls[] = {\n";
    for (const Row& row : table.rows) {
      std::string name = id + "_" + std::to_string(row.controlId);
      bool value = row.field != "-";
      // The initialiser is positional, so the order here must follow the members of
      // UIControlRecord. A row with a value ends in flag 1, its length and its offset; one without
      // ends in 0, 0 and -1.
      out << "    {" << row.type << ", " << row.controlId << ", 0, 0, " << row.eventId << ", "
          << row.entries.size() << ", " << (row.entries.empty() ? "nullptr" : name + "Entries")
          << ", " << (row.depends.empty() ? "nullptr" : name + "Depends") << ", "
          << RuleValue(row.disable.rule) << ", " << row.disable.value << ", "
          << RuleValue(row.hide.rule) << ", " << row.hide.value << ", " << (value ? 1 : 0) << ", "
          << row.length << ", " << (value ? Offset(row.field, context) : "-1") << "},  // line "
          << row.line << "\n";
    }
    out << "};\n";
  }
  // Run once for each kind, so pages and dialogs given in mixed order land in separate lists, each
  // keeping the order of the tables.
  auto descriptors = [&](bool dialogs) {
    for (const Table& table : tables) {
      if (table.dialog != dialogs) continue;
      std::string id = Identifier(table);
      out << "    {" << RuleValue(table.condition) << ", {" << table.templateId << ", "
          << table.showMode << ", 0, " << table.pageEvent << ", "
          << Offset(table.openCounter, context) << ", nullptr, " << table.rows.size() << ", "
          << (table.rows.empty() ? "nullptr" : id + "Controls") << ", 0, " << table.pageNumber
          << ", 0, 0}},\n";
    }
  };
  // The counts rest on the same dialog flag that descriptors filters by, so each matches the
  // number of elements written to its array.
  size_t pages = 0, dialogs = 0;
  for (const Table& table : tables) (table.dialog ? dialogs : pages) += 1;
  out << "\nconst PageDescriptor kPages[] = {\n";
  descriptors(false);
  out << "};\nconst PageDescriptor kDialogs[] = {\n";
  descriptors(true);
  out << "};\n\n}  // namespace\n\n"
      << "const PageList kSheetPageList = {" << pages << ", kPages, 0, 0, 0, 0, 0};\n"
      << "const DialogList kSheetDialogList = {" << dialogs << ", kDialogs, 0, nullptr};\n";
  return out.str();
}

}  // namespace pagetables
