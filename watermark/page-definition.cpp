// The watermark page's and dialogs' definitions for the UI core: control records that carry only
// each control's type and help, the page list of one entry, and the help tables.
#include <windows.h>

#include <array>

#include "watermark/page-private.h"

namespace {

// The control types the records name.
constexpr LONG_PTR kStaticType = 0;
constexpr LONG_PTR kComboType = 5;
constexpr LONG_PTR kCheckBoxType = 7;
constexpr LONG_PTR kEditType = 8;
constexpr LONG_PTR kScrollBarType = 11;
constexpr LONG_PTR kButtonType = 24;

// Value-initialising the record first leaves the fields not set here at zero. Being constexpr, it
// lets the tables below be built at compile time.
constexpr UIControlRecord Record(LONG_PTR type, LONG_PTR id, LONG_PTR helpString,
                                 LONG_PTR helpContext) {
  UIControlRecord record{};
  record.iType = type;
  record.iCtrlId = id;
  record.iHelpStringId = helpString;
  record.iHelpContext = helpContext;
  return record;
}

// The page's 33 records.
constexpr UIControlRecord kPageRecords[] = {
    Record(kComboType, 19013, 19000, 19001),     Record(kButtonType, 19014, 19001, 19002),
    Record(kButtonType, 19016, 19002, 19003),    Record(kButtonType, 19015, 19003, 19004),
    Record(kEditType, 19002, 19004, 19005),      Record(kButtonType, 19003, 19005, 19006),
    Record(kButtonType, 19006, 19006, 19007),    Record(kStaticType, 19007, 19007, 19034),
    Record(kScrollBarType, 19008, 19008, 19032), Record(kStaticType, 19009, 19009, 19033),
    Record(kScrollBarType, 19010, 19010, 19008), Record(kButtonType, 19012, 19011, 19009),
    Record(kScrollBarType, 19004, 19012, 19010), Record(kScrollBarType, 19017, 19013, 19011),
    Record(kScrollBarType, 19019, 19014, 19012), Record(kButtonType, 19001, 19015, 19013),
    Record(kCheckBoxType, 19022, 19017, 19015),  Record(kCheckBoxType, 19023, 19018, 19016),
    Record(kCheckBoxType, 19024, 19019, 19017),  Record(kStaticType, 19005, 19020, 19018),
    Record(kStaticType, 19011, 19021, 19019),    Record(kStaticType, 19018, 19022, 19020),
    Record(kStaticType, 19020, 19023, 19021),    Record(kStaticType, 19025, 19024, 19022),
    Record(kStaticType, 19026, 19025, 19023),    Record(kStaticType, 19027, 19026, 19024),
    Record(kStaticType, 19028, 19027, 19025),    Record(kStaticType, 19029, 19028, 19026),
    Record(kStaticType, 19030, 19029, 19027),    Record(kStaticType, 19031, 19030, 19028),
    Record(kStaticType, 19032, 19031, 19029),    Record(kButtonType, 19033, 19032, 19030),
    Record(kButtonType, 19034, 19033, 19031),
};
constexpr size_t kPageRecordCount = std::size(kPageRecords);
// The dialogs' count of 27 further down is derived from this one, so adding or removing a page
// record means adjusting both.
static_assert(kPageRecordCount == 33);

// The one record not taken from the page's table: its control id is 306, outside the 19001-19034
// range of the page's own controls.
constexpr UIControlRecord kHelpButtonRecord = Record(kButtonType, kHelpButton, 19034, 19035);

// The page's controls that the dialogs lack: the list with its buttons and the print options.
constexpr bool PageOnly(LONG_PTR id) {
  // Works on id ranges, so it relies on the enum values staying adjacent: 19013-19016 covers the
  // list and its three buttons, 19022-19024 the three check boxes. A control given a new id inside
  // either range would vanish from both dialogs.
  return (id >= kWatermarkCombo && id <= kUpdateButton) ||
         (id >= kOutlineBox && id <= kTransparentBox);
}

// 33 page records, less the 7 that PageOnly matches, plus the help button: 33 - 7 + 1 = 27.
constexpr size_t kDialogRecordCount = 27;

// Filters the page's records, keeping their order, and appends the help button last, so a change
// to a shared control's help reaches the page and both dialogs from one place.
constexpr std::array<UIControlRecord, kDialogRecordCount> DialogRecords() {
  std::array<UIControlRecord, kDialogRecordCount> records{};
  size_t at = 0;
  for (const UIControlRecord& record : kPageRecords)
    if (!PageOnly(record.iCtrlId)) records[at++] = record;
  records[at++] = kHelpButtonRecord;
  // The throw is never meant to run: evaluating it, or writing past the array in the loop above,
  // is not allowed in a constant expression, so a wrong count stops the build.
  return at == kDialogRecordCount ? records : throw "the dialogs have 27 records";
}
constexpr std::array<UIControlRecord, kDialogRecordCount> kDialogRecords = DialogRecords();

// A help table of the records: {window, window} first, ended by {0, 0}.
template <size_t kCount>
constexpr std::array<HelpPair, kCount + 2> HelpTable(DWORD window, const UIControlRecord* records) {
  // The two extra pairs are the window's own entry and the terminator. The terminator is never
  // written explicitly; it is the last element, left zero by this initialisation.
  std::array<HelpPair, kCount + 2> table{};
  table[0] = {window, window};
  for (size_t i = 0; i < kCount; ++i)
    table[i + 1] = {static_cast<DWORD>(records[i].iCtrlId),
                    static_cast<DWORD>(records[i].iHelpContext)};
  return table;
}

// HelpTable gets a bare pointer, so kCount must not exceed the number of records behind it. Here
// that gives 33 + 2 = 35 pairs.
constexpr auto kPageHelp = HelpTable<kPageRecordCount>(kWatermarkPageTemplate, kPageRecords);
// The edit and add dialogs share the same 27 records; their help tables differ only in the first
// pair, 19100 here and 19200 for the add dialog.
constexpr auto kEditHelp =
    HelpTable<kDialogRecordCount>(kEditDialogTemplate, kDialogRecords.data());
constexpr auto kAddHelp = HelpTable<kDialogRecordCount>(kAddDialogTemplate, kDialogRecords.data());

// The page is shown in document sheets only.
constexpr LONG_PTR kPageFlags = 3;
constexpr LONG_PTR kNoOpenCounter = 0xFFFF;
constexpr LONG_PTR kPageIcon = 19000;

// The values are matched to the descriptor's fields by position, so their order matters. The help
// table and records are passed as pointers, which is why they are objects of static storage
// duration and not temporaries.
constexpr PageDescriptor Definition(LONG_PTR templateId, LONG_PTR flags, const HelpPair* help,
                                    LONG_PTR count, const UIControlRecord* records, LONG_PTR icon) {
  return {0,
          {templateId, flags, templateId, 0, kNoOpenCounter, help, count, records, icon, 0, 0, 0}};
}

}  // namespace

// The arrays are local to this file; these pointers get external linkage from the extern
// declarations in page-private.h, since a namespace-scope const would otherwise be internal.
const HelpPair* const kPageHelpTable = kPageHelp.data();
const HelpPair* const kEditDialogHelpTable = kEditHelp.data();
const HelpPair* const kAddDialogHelpTable = kAddHelp.data();
PageDescriptor watermarkPageDescriptor = Definition(kWatermarkPageTemplate, kPageFlags,
                                                    kPageHelp.data(), kPageRecordCount,
                                                    kPageRecords, kPageIcon);
// The leading 1 is the number of descriptors behind the pointer and has to agree with it.
PageList watermarkPageList = {1, &watermarkPageDescriptor, 0, 0, 0, 0, 0};
const PageDescriptor kEditDialogDefinition = Definition(
    kEditDialogTemplate, 0, kEditHelp.data(), kDialogRecordCount, kDialogRecords.data(), kPageIcon);
const PageDescriptor kAddDialogDefinition = Definition(
    kAddDialogTemplate, 0, kAddHelp.data(), kDialogRecordCount, kDialogRecords.data(), kPageIcon);

// The addDialog flag counts only in dialog mode. A null state, or any other mode, gets the page's
// table, so the result is never null.
const HelpPair* WindowHelpTable(const WatermarkPageState* state) {
  if (!state || state->mode != kWatermarkDialogMode) return kPageHelpTable;
  return state->addDialog ? kAddDialogHelpTable : kEditDialogHelpTable;
}
