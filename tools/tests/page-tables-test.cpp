// Page tables read and checked against a small template: every mistake a table can make fails with
// its file and line, and a sound table is written as records and lists.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tools/page-tables.h"

namespace {

using pagetables::Context;
using pagetables::Table;

// The test rows name controls by these ids. 104 and 105 stand together as one run of radio
// buttons, so a group record fits 104 but not 105. The layout hides 112, so a record for it has to
// hide it always. 101, 107, 109 and 111 get no record even in the sound table, so a control may go
// without one.
constexpr char kTemplate[] =
    "dialog 100 page 240 200 \"#1\"\n"
    "101 label \"#1\"\n"
    "102 drop-down list\n"
    "103 check box \"#1\"\n"
    "104 radio button \"#1\"\n"
    "105 radio button \"#1\"\n"
    "106 edit\n"
    "107 spinner 0x1 \"1,9,1,0,0,106\"\n"
    "108 balloon \"Help\"\n"
    "109 push button \"#1\"\n"
    "110 list box\n"
    "111 image 0xA \"1011\"\n"
    "112 check box\n"
    "layout\n"
    "row 101 102 108\n"
    "check 103\n"
    "check 104\n"
    "check 105\n"
    "row - 106 107\n"
    "list 110 3\n"
    "separator 111\n"
    "hidden 112\n"
    "buttons 109\n";

// Built anew on each call, so no test can change it for another. What it lacks matters as much as
// what it holds: the failing tables count on string 7004, driver string 9002, template 999 and the
// rule kNoRule being absent.
Context TestContext() {
  Context context;
  context.strings = {{1, "Nome:"}, {7001, "Uno"}, {7002, "Due"}, {7003, "Tre"}};
  context.driverStrings = {{9001, "7001"}};
  // The last number is the field's size in bytes, which the length messages repeat. A row's length
  // counts units of four bytes: 5 fits the 20 bytes of UserCode, while 2 is too long for JobType
  // (4 bytes) and even 1 is too long for wRotation (2 bytes).
  context.fields = {{"JobType", {0, 2016, 4}},
                    {"iCopies", {0, 572, 4}},
                    {"UserCode", {0, 2020, 20}},
                    {"Setup", {2, 2940, 4}},
                    {"wRotation", {0, 636, 2}}};
  // One rule is declared with extern and one without; the sound table uses both, so both forms
  // have to be found.
  context.rules = pagetables::ReadRuleNames(
      "// rules\nextern constexpr ModelRuleStream kNeverRule[] = {0, kRuleEnd};\n"
      "constexpr ModelRuleStream kStapleRule[] = {1, kRuleEnd};\n");
  std::string error;
  dialoglayout::Dialog dialog;
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. A
  // failure here is recorded and the test goes on.
  EXPECT_TRUE(dialoglayout::ReadDescription(kTemplate, "100.dlg", context.strings, &dialog, &error))
      << error;
  context.templates[100] = dialog;
  return context;
}

constexpr char kHeader[] = "page 100 3 100 Setup 1\n";

// Reads and checks a table; the first failure's text, or empty.
std::string Problem(const std::string& text) {
  Table table;
  std::string error;
  // A table that cannot be read is never checked, so a mistake of form is reported before one of
  // content. The name given here is what each message begins with.
  if (!pagetables::ReadTable(text, "100.page", &table, &error)) return error;
  if (!pagetables::CheckTable(table, TestContext(), &error)) return error;
  return "";
}

TEST(PageTables, ASoundTableIsWrittenAsRecordsAndLists) {
  // 104 needs its shares clause because 102 already holds JobType, and 112 needs hide always
  // because the layout hides it. The comment line counts as a line but makes no record.
  std::string text = std::string(kHeader) +
                     "# the job type\n"
                     "102 UICT_COMBOBOX JobType 1 104 entries 7001-7002,7003:kNeverRule "
                     "disable kStapleRule=0 depends iCopies\n"
                     "103 UICT_CHECKBOX iCopies 1 0\n"
                     "104 UICT_RADIOGROUP JobType 1 0 entries 7001,7002 shares\n"
                     "106 UICT_EDIT UserCode 5 0\n"
                     "108 UICT_BITMAPBUTTON - 0 701\n"
                     "110 UICT_LISTBOX - 0 214 driver-entries 9001\n"
                     "112 UICT_CHECKBOX - 0 0 hide always=1\n";
  EXPECT_EQ(Problem(text), "");

  // Problem keeps its table to itself, so the text is read once more to look at the rows.
  Table page, dialog;
  std::string error;
  ASSERT_TRUE(pagetables::ReadTable(text, "100.page", &page, &error)) << error;
  // Has to stop the test on a wrong count, as the lines below index up to rows[6].
  ASSERT_EQ(page.rows.size(), 7u);
  // The range 7001-7002 becomes two entries and 7003 a third, which alone carries the rule written
  // after its colon.
  EXPECT_EQ(page.rows[0].entries.size(), 3u);
  EXPECT_EQ(page.rows[0].entries[2].rule, "kNeverRule");
  EXPECT_EQ(page.rows[0].disable.value, 0);
  EXPECT_EQ(page.rows[6].hide.rule, "always");
  EXPECT_EQ(page.rows[6].hide.value, 1);
  // A dialog line with no rows is a whole table, and its rule follows the word if.
  ASSERT_TRUE(
      pagetables::ReadTable("dialog 100 5 800 Setup 0 if kNeverRule\n", "d.page", &dialog, &error))
      << error;
  EXPECT_TRUE(dialog.dialog);
  std::string source = pagetables::WriteSource({page, dialog}, TestContext());
  EXPECT_NE(source.find("extern const ModelRuleStream kNeverRule[];"), std::string::npos);
  EXPECT_NE(source.find("{7003, reinterpret_cast<LONG_PTR>(kNeverRule)}"), std::string::npos);
  // 104 is the event and 3 the number of entries. The disable clause gives the rule's address and
  // the value 0; with no hide clause the next pair is 0, -1.
  EXPECT_NE(source.find("{5, 102, 0, 0, 104, 3, kPage100_102Entries, kPage100_102Depends, "
                        "reinterpret_cast<LONG_PTR>(kStapleRule), 0, 0, -1, 1, 1, "
                        "DEVMODE_SETTING(JobType)}"),
            std::string::npos)
      << source;
  // The counterpart of the record above: no disable clause gives 0, -1, hide always=1 gives -1, 1,
  // and a field of "-" ends the record with -1.
  EXPECT_NE(source.find("{7, 112, 0, 0, 0, 0, nullptr, nullptr, 0, -1, -1, 1, 0, 0, -1}"),
            std::string::npos);
  // A leading 0 means the page has no rule; 7 is the number of its control records.
  EXPECT_NE(source.find("{0, {100, 3, 0, 100, RUNTIME_SETTING(Setup), nullptr, 7, "
                        "kPage100Controls, 0, 1, 0, 0}}"),
            std::string::npos);
  // The rule comes first here, and a table without rows has the count 0 and a null pointer in
  // place of a control array.
  EXPECT_NE(source.find("{reinterpret_cast<LONG_PTR>(kNeverRule), {100, 5, 0, 800, "
                        "RUNTIME_SETTING(Setup), nullptr, 0, nullptr, 0, 0, 0, 0}}"),
            std::string::npos);
  // Both tables use template 100, yet each list counts one: the first word of a table decides
  // which list it goes to.
  EXPECT_NE(source.find("const PageList kSheetPageList = {1, kPages,"), std::string::npos);
  EXPECT_NE(source.find("const DialogList kSheetDialogList = {1, kDialogs,"), std::string::npos);
}

// The rows go after kHeader, so a problem in the first of them begins with "2:".
struct BadTable {
  const char* what;
  std::string rows;
  std::string problem;  // the error's text after "100.page:"
};

TEST(PageTables, EveryMistakeNamesItsFileAndLine) {
  // A mistake that needs two rows, such as a second record for a control or a value held twice, is
  // reported at the later row, hence "3:".
  const BadTable cases[] = {
      {"a control id not in the template", "199 UICT_CHECKBOX - 0 0\n",
       "2: control 199 is not in template 100"},
      {"a control given two records", "103 UICT_CHECKBOX - 0 0\n103 UICT_CHECKBOX - 0 0\n",
       "3: control 103 has a record already"},
      {"a combo type on a check box", "103 UICT_COMBOBOX - 0 0\n",
       "2: UICT_COMBOBOX does not fit control 103 (check box)"},
      {"a list type on a drop-down list", "102 UICT_LISTBOX - 0 0\n",
       "2: UICT_LISTBOX does not fit control 102 (drop-down list)"},
      {"a radio group on the second button of its run", "105 UICT_RADIOGROUP - 0 0\n",
       "2: UICT_RADIOGROUP does not fit control 105 (radio button)"},
      {"a button type on a balloon", "108 UICT_BUTTON - 0 0\n",
       "2: UICT_BUTTON does not fit control 108 (balloon)"},
      {"a picture type on an edit", "106 UICT_PICTURE - 0 0\n",
       "2: UICT_PICTURE does not fit control 106 (edit)"},
      {"an unknown type name", "103 UICT_SLIDER - 0 0\n",
       "2: no control type is named UICT_SLIDER"},
      {"an unknown value field", "103 UICT_CHECKBOX fNoSuchField 1 0\n",
       "2: no settings field fNoSuchField"},
      {"a length longer than the field", "106 UICT_EDIT JobType 2 0\n",
       "2: length 2 does not fit JobType (4 bytes)"},
      {"a length on a two-byte field", "103 UICT_CHECKBOX wRotation 1 0\n",
       "2: length 1 does not fit wRotation (2 bytes)"},
      {"a value held twice", "102 UICT_COMBOBOX JobType 1 0\n103 UICT_CHECKBOX JobType 1 0\n",
       "3: JobType is the value of the record at line 2 too; say shares"},
      {"an unknown dependent field", "103 UICT_CHECKBOX - 0 0 depends iCopies,iNone\n",
       "2: no settings field iNone"},
      {"a missing string", "102 UICT_COMBOBOX JobType 1 0 entries 7001-7004\n",
       "2: string 7004 is not in the language module's string table"},
      {"a missing driver string", "110 UICT_LISTBOX - 0 0 driver-entries 9002\n",
       "2: string 9002 is not in the driver's string table"},
      {"an unknown entry rule", "102 UICT_COMBOBOX JobType 1 0 entries 7001:kNoRule\n",
       "2: no rule kNoRule"},
      {"an unknown disable rule", "103 UICT_CHECKBOX - 0 0 disable kNoRule\n",
       "2: no rule kNoRule"},
      {"an unknown hide rule", "103 UICT_CHECKBOX - 0 0 hide kNoRule=1\n", "2: no rule kNoRule"},
      {"a shown control the layout hides", "112 UICT_CHECKBOX - 0 0\n",
       "2: control 112 is hidden by the layout: hide always, or no record"},
      {"a control the layout hides hidden by a rule", "112 UICT_CHECKBOX - 0 0 hide kStapleRule\n",
       "2: control 112 is hidden by the layout: hide always, or no record"},
      {"an unknown clause", "103 UICT_CHECKBOX - 0 0 greyed\n",
       "2: no clause greyed (entries, driver-entries, disable, hide, depends, shares)"},
      {"a row too short", "103 UICT_CHECKBOX -\n",
       "2: CTRLID TYPE FIELD LENGTH EVENT [CLAUSE ...]"},
      {"a malformed range", "102 UICT_COMBOBOX JobType 1 0 entries 7003-7001\n",
       "2: entries ID[-ID|:RULE],..."},
  };
  // The whole message is compared, so a change of wording in the reader or the checker has to be
  // made here too.
  for (const BadTable& bad : cases)
    EXPECT_EQ(Problem(kHeader + bad.rows), "100.page:" + bad.problem) << bad.what;

  EXPECT_EQ(Problem("page 999 3 100 Setup 1\n"), "100.page:1: no template 999");
  EXPECT_EQ(Problem("page 100 3 100 NoCounter 1\n"), "100.page:1: no settings field NoCounter");
  EXPECT_EQ(Problem("dialog 100 5 0 Setup 0 if kNoRule\n"), "100.page:1: no rule kNoRule");
  EXPECT_EQ(Problem("# only a comment\n103 UICT_CHECKBOX - 0 0\n"),
            "100.page:2: the table begins with its page or dialog line");
  EXPECT_EQ(Problem("page 100 3\n"),
            "100.page:1: page TEMPLATE SHOWMODE PAGEEVENT OPENCOUNTER PAGENUMBER [if RULE]");
}

}  // namespace
