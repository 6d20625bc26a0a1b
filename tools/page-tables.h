// The model's property pages and dependent dialogs as tables: one table a template, read, checked
// against the template's description, the string table, the settings field list and the named
// rules, and written as the C++ source of the control records, their entries and the page and
// dialog lists. The build runs velmar-page-tables over the tables; the source it writes is never
// committed.
//
// A table file:
//   # a comment
//   page|dialog TEMPLATE SHOWMODE PAGEEVENT OPENCOUNTER PAGENUMBER [if RULE]
//   CTRLID TYPE FIELD LENGTH EVENT [CLAUSE ...]      one row a record, in the template's order
//
// TYPE is the UI core's name of the control type (UICT_COMBOBOX ...); FIELD a field of the settings
// field list or "-"; LENGTH the value's length in 32-bit words; EVENT the host event id or 0.
// Clauses:
//   entries ITEM,ITEM...        list entries: "7007-7015", "7019" or "7019:RULE" (language module
//                               strings); an item without a rule holds
//   driver-entries ITEM,...     the same, naming strings of the driver module's own table
//   disable RULE[=VALUE]        disable condition and the value forced while it holds
//   hide RULE[=VALUE]           hide condition and its forced value
//   depends FIELD,FIELD...      fields whose change refreshes the control
//   shares                      the value is another record's too
// RULE is "always" or the name of a rule of the page rules' source (a `constexpr ModelRuleStream`
// array); a page's "if RULE" is the list entry's condition (a dialog opens when it holds).
#ifndef VELMAR_TOOLS_PAGE_TABLES_H
#define VELMAR_TOOLS_PAGE_TABLES_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/dialog-layout.h"

namespace pagetables {

struct Entry {
  int stringId = 0;
  std::string rule;  // empty: holds
};

// A condition: empty (none), "always", or a rule name; and the value it forces (-1 none).
struct Condition {
  std::string rule;
  long value = -1;
};

struct Row {
  int line = 0;
  int controlId = 0;
  int type = 0;
  std::string field;  // "-" for none
  int length = 0;
  int eventId = 0;
  std::vector<Entry> entries;
  bool driverEntries = false;
  Condition disable, hide;
  std::vector<std::string> depends;
  bool shares = false;
};

struct Table {
  std::string file;
  int line = 0;  // the header's
  bool dialog = false;
  int templateId = 0;
  int showMode = 0;
  int pageEvent = 0;
  std::string openCounter;
  int pageNumber = 0;
  std::string condition;  // empty: none
  std::vector<Row> rows;
};

// A field of the settings record, as the tables name it.
struct Field {
  int region = 0;  // 0 DEVMODE region, 1 printer part, 2 runtime part
  int offset = 0;
  int bytes = 0;  // its size, a text area's whole size at its first field
};

// What the tables are checked against.
struct Context {
  std::map<int, std::string> strings;        // the language module's string table
  std::map<int, std::string> driverStrings;  // the driver module's string table
  std::map<std::string, Field> fields;
  std::set<std::string> rules;
  std::map<int, dialoglayout::Dialog> templates;  // by template id
};

// The type id of a UI core type name, or -1.
int ControlTypeId(const std::string& name);

// The names of the rules a page rules' source defines (`constexpr ModelRuleStream NAME[]`).
std::set<std::string> ReadRuleNames(const std::string& source);

// Reads one table; false with "FILE:LINE: what is wrong" in *error.
bool ReadTable(const std::string& text, const std::string& fileName, Table* table,
               std::string* error);

// Checks a table against its template, the strings, the fields and the rules; false with
// "FILE:LINE: what is wrong".
bool CheckTable(const Table& table, const Context& context, std::string* error);

// The C++ source of the records, their entries and the two lists: the page tables in the given
// order, then the dialog tables.
std::string WriteSource(const std::vector<Table>& tables, const Context& context);

}  // namespace pagetables

#endif
