// The property sheets' page list and dialog list of the model descriptors, written from the page
// tables: the pages and dialogs in order, the event ids the model's item handlers take, the
// panel sets of the paper page one at a time, the dialogs' conditions and the job checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "settings/model/model-data.h"
#include "settings/model/page-lists-private.h"
#include "settings/settings.h"
#include "settings/testing/instance-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/rule-stream.h"
#include "shared/ui-page.h"

namespace {

const PageList* Pages() {
  return *static_cast<const PageList* const*>(
      GetModelField(kModelTable[0].descriptor, kModelFieldPageList));
}
const DialogList* Dialogs() {
  return *static_cast<const DialogList* const*>(
      GetModelField(kModelTable[0].descriptor, kModelFieldSecondPageList));
}

std::vector<const UIPageDefinition*> Definitions() {
  std::vector<const UIPageDefinition*> all;
  for (ULONG_PTR i = 0; i < Pages()->count; ++i) all.push_back(&Pages()->pages[i].page);
  for (ULONG_PTR i = 0; i < Dialogs()->count; ++i) all.push_back(&Dialogs()->dialogs[i].page);
  return all;
}

const UIPageDefinition* Definition(LONG_PTR templateId) {
  for (const UIPageDefinition* page : Definitions())
    if (page->templateId == templateId) return page;
  return nullptr;
}

const UIControlRecord* Record(LONG_PTR templateId, LONG_PTR controlId) {
  const UIPageDefinition* page = Definition(templateId);
  for (LONG_PTR i = 0; page && i < page->controlCount; ++i)
    if (page->controls[i].iCtrlId == controlId) return &page->controls[i];
  return nullptr;
}

// A settings record laid out as the model lays it out.
struct Values {
  std::vector<BYTE> bytes = std::vector<BYTE>(kModelCompleteSize, 0);
  CompleteDevmode* record() { return reinterpret_cast<CompleteDevmode*>(bytes.data()); }
  RuntimeSettings* runtime() {
    return reinterpret_cast<RuntimeSettings*>(bytes.data() + kModelRuntimeOffset);
  }
  PrinterSettings* printer() {
    return reinterpret_cast<PrinterSettings*>(bytes.data() + kModelDevmodeSize);
  }
};

// The rules decode their fields through a driver instance of the model, laid out as above.
DriverInstance* Instance() {
  static InstanceFixture fixture;
  return fixture.instance();
}

LONG Holds(LONG_PTR condition, Values* working, Values* reference = nullptr) {
  if (condition == 0 || condition == -1) return 1;
  return EvaluateSettingExpression(Instance(), reinterpret_cast<const ModelRuleStream*>(condition),
                                   working->record(), reference ? reference->record() : nullptr, 0);
}

TEST(SheetLists, SevenPagesDocumentPagesFirst) {
  const PageList* pages = Pages();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count, 7u);
  struct Expected {
    LONG_PTR templateId, showMode, pageEvent;
    SettingOffset counter;
  };
  const Expected expected[] = {
      {1000, 3, 100, RUNTIME_SETTING(Setup)},
      {2000, 3, 200, RUNTIME_SETTING(Paper)},
      {3000, 3, 0, RUNTIME_SETTING(Quality)},
      {5000, 3, 500, RUNTIME_SETTING(Statistics)},
      {4000, 1, 400, RUNTIME_SETTING(Accessories)},
      {6000, 1, 600, RUNTIME_SETTING(AdvancedOptions)},
      {7000, 1, 0, RUNTIME_SETTING(NTForms)},
  };
  for (size_t i = 0; i < 7; ++i) {
    const UIPageDefinition& page = pages->pages[i].page;
    EXPECT_EQ(pages->pages[i].condition, 0);
    EXPECT_EQ(page.templateId, expected[i].templateId);
    EXPECT_EQ(page.flags, expected[i].showMode) << page.templateId;
    EXPECT_EQ(page.pageEventId, expected[i].pageEvent) << page.templateId;
    EXPECT_EQ(page.openCounter, expected[i].counter) << page.templateId;
    EXPECT_EQ(page.pageNumber, LONG_PTR(i + 1));
    EXPECT_EQ(page.iconId, 0);
    EXPECT_GT(page.controlCount, 0);
  }
  EXPECT_EQ(pages->iconId, 0);
  EXPECT_EQ(pages->bannerBitmapId, 0);
  EXPECT_EQ(pages->menuId, 0);
  EXPECT_EQ(pages->applyLabel, 0);
  EXPECT_EQ(pages->singleTab, 0);
}

TEST(SheetLists, RestoringDefaultsFindsEveryPage) {
  for (LONG_PTR page : {1000, 2000, 3000, 4000, 5000, 6000, 7000}) {
    const PageDescriptor* found = FindPageDescriptor(Instance(), page);
    ASSERT_NE(found, nullptr) << page;
    EXPECT_EQ(found->page.templateId, page);
  }
  EXPECT_EQ(FindPageDescriptor(Instance(), 3500), nullptr);  // a dialog is no page
}

TEST(SheetLists, SixteenDependentDialogs) {
  const DialogList* dialogs = Dialogs();
  ASSERT_NE(dialogs, nullptr);
  ASSERT_EQ(dialogs->count, 16u);
  EXPECT_EQ(dialogs->groupCount, 0u);
  const LONG_PTR templates[] = {1500, 2500,  3500,  4500,  5500,  6500,  7500,  8500,
                                9500, 10500, 11500, 12500, 13500, 14500, 15500, 16500};
  for (size_t i = 0; i < 16; ++i) {
    const UIPageDefinition& dialog = dialogs->dialogs[i].page;
    EXPECT_EQ(dialog.templateId, templates[i]);
    EXPECT_EQ(dialog.flags, 5);
    // The open counters run from JunkDialogMacros to AboutDialog, one field each.
    EXPECT_EQ(dialog.openCounter, RUNTIME_SETTING(JunkDialogMacros) + 4 * LONG_PTR(i));
    EXPECT_NE(dialogs->dialogs[i].condition, 0) << dialog.templateId;
    LONG_PTR expectedEvent = 800;
    switch (dialog.templateId) {
      case 1500:
      case 7500:
      case 16500:
        expectedEvent = 0;
        break;
      case 2500:
        expectedEvent = 801;
        break;
      case 8500:
        expectedEvent = 802;
        break;
      case 9500:
        expectedEvent = 903;
        break;
      case 15500:
        expectedEvent = 805;
        break;
    }
    EXPECT_EQ(dialog.pageEventId, expectedEvent) << dialog.templateId;
  }
  EXPECT_EQ(RUNTIME_SETTING(JunkDialogMacros) + 4 * 15, RUNTIME_SETTING(AboutDialog));
}

TEST(SheetLists, EventIdsAreTheModelHandlersOnceEachButTheDetailDialogs) {
  std::multiset<LONG_PTR> ids;
  for (const UIPageDefinition* page : Definitions()) {
    if (page->pageEventId > 0) ids.insert(page->pageEventId);
    for (LONG_PTR i = 0; i < page->controlCount; ++i)
      if (page->controls[i].iEventId > 0) ids.insert(page->controls[i].iEventId);
  }
  std::multiset<LONG_PTR> expected = {
      // Page and dialog events.
      100, 200, 400, 500, 600, 800, 800, 800, 800, 800, 800, 800, 800, 800, 801, 802, 805, 903,
      // Item handlers.
      101, 102, 103, 104, 105, 106, 136, 199, 301, 303, 501, 901, 902, 109, 201, 204, 205, 206, 208,
      210, 211, 212, 8002, 202, 203, 209, 409, 450, 451, 910, 911, 912, 913, 9156, 406, 407, 408,
      804, 999, 214, 215, 216, 217, 218, 220, 231, 232, 233, 234, 235,
      // Information buttons: page 1000.
      701, 705, 706, 707, 708, 709, 710, 711, 712, 713, 714, 715, 717, 718, 719, 720, 737, 7113,
      7114, 7125, 7126, 7127, 7128,
      // Page 2000.
      721, 722, 723, 724, 725, 726, 727, 728, 729, 730, 731, 732, 733, 734, 735, 736, 738, 739, 740,
      741, 742, 743, 744, 745, 746, 747, 748, 749, 799, 7116, 7117, 7118, 7129, 7147, 7148, 7351,
      7361, 7362, 7451,
      // Pages 3000, 4000, 5000, 6000 and dialog 15500.
      751, 752, 7133, 7134, 7135, 7136, 7137, 7138, 7139, 7140, 7141, 7142, 7143, 7144, 7145, 753,
      754, 7119, 7120, 7101, 7102, 7107, 7108, 7109, 7110, 7111, 7112, 7115, 7131,
      // Ids no handler takes: the watermark button and two information buttons of page 4000.
      657, 785, 790};
  EXPECT_EQ(ids, expected);
}

TEST(SheetLists, InformationButtonsWithoutAnIdStayHidden) {
  for (const UIPageDefinition* page : Definitions()) {
    for (LONG_PTR i = 0; i < page->controlCount; ++i) {
      const UIControlRecord& record = page->controls[i];
      if (record.iType != 25) continue;
      EXPECT_TRUE(record.iEventId > 0 || record.iHideCond == -1)
          << page->templateId << " " << record.iCtrlId;
    }
  }
  EXPECT_EQ(Record(1000, 1080)->iHideCond, -1);  // the watermark button, until its page lands
}

// The UI core refreshes a control after a change only when one of its dependent values changed:
// a record whose condition is a rule names the fields the rule reads.
TEST(SheetLists, ConditionedRecordsNameTheirDependentValues) {
  for (const UIPageDefinition* page : Definitions()) {
    for (LONG_PTR i = 0; i < page->controlCount; ++i) {
      const UIControlRecord& record = page->controls[i];
      bool ruled = (record.iDisableCond != 0 && record.iDisableCond != -1) ||
                   (record.iHideCond != 0 && record.iHideCond != -1);
      if (ruled) {
        EXPECT_NE(record.pDependOffsets, nullptr) << page->templateId << " " << record.iCtrlId;
      }
    }
  }
}

TEST(SheetLists, EveryListEntryHoldsOrIsARule) {
  // Choice k of a list is the value k: a value with no choice keeps its place under a rule
  // giving 0.
  Values values;
  const UIControlRecord* trays = Record(2000, 2098);
  ASSERT_NE(trays, nullptr);
  ASSERT_EQ(trays->nEntries, 8);
  auto entries = static_cast<const UIListEntry*>(trays->pEntries);
  EXPECT_EQ(Holds(entries[0].condition, &values), 0);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(entries[row].condition, 0) << row;
  const UIControlRecord* jobType = Record(1000, 1008);
  ASSERT_EQ(jobType->nEntries, 9);
  EXPECT_EQ(static_cast<const UIListEntry*>(jobType->pEntries)[8].stringId, 7015);
  const UIControlRecord* duplex = Record(1000, 1036);
  ASSERT_EQ(duplex->nEntries, 4);
  EXPECT_EQ(duplex->iValueOffset, DEVMODE_SETTING(Duplex));
}

// The paper page's panel: for each paper mode and each part the parts list offers in it, the
// records of exactly one set show, that part's.
TEST(SheetLists, ThePaperPanelShowsOneSetForEveryModeAndPart) {
  const UIControlRecord* parts = Record(2000, 2033);
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->nEntries, 10);
  auto entries = static_cast<const UIListEntry*>(parts->pEntries);
  // The sets by their hide rules: the records hidden by one rule make one set.
  std::map<LONG_PTR, std::vector<const UIControlRecord*>> sets;
  const UIPageDefinition* page = Definition(2000);
  for (LONG_PTR i = 0; i < page->controlCount; ++i) {
    const UIControlRecord& record = page->controls[i];
    if (record.iHideCond != 0 && record.iHideCond != -1) sets[record.iHideCond].push_back(&record);
  }
  ASSERT_EQ(sets.size(), 10u);
  const int partsOfMode[10] = {1, 2, 2, 3, 2, 2, 3, 3, 4, 2};
  for (LONG mode = 0; mode <= 9; ++mode) {
    int offered = 0;
    for (LONG part = 0; part < 10; ++part) {
      Values values;
      values.record()->iPaperMode = mode;
      if (!Holds(entries[part].condition, &values)) continue;
      ++offered;
      values.runtime()->PaperSubTabs = part;
      int shown = 0;
      for (const auto& [rule, records] : sets) {
        bool visible = !Holds(rule, &values);
        shown += visible;
        if (visible) {
          EXPECT_EQ(records.front()->iHideCond, rule);
        }
      }
      EXPECT_EQ(shown, 1) << "mode " << mode << " part " << part;
    }
    EXPECT_EQ(offered, partsOfMode[mode]) << "mode " << mode;
  }
}

// The settings page shows one of its two "ignore application collation" boxes: the setting where
// the printer collates the copies, disabled and ticked where the job type, stapling or the paper
// mode ignores the application's collation anyway; else the stand-in, disabled, with its balloon.
TEST(SheetLists, TheSettingsPageShowsOneIgnoreCollationBoxByTheCollator) {
  const UIControlRecord* setting = Record(1000, 1050);
  const UIControlRecord* standIn = Record(1000, 1051);
  const UIControlRecord* balloon = Record(1000, 1052);
  ASSERT_TRUE(setting && standIn && balloon);
  EXPECT_EQ(setting->iValueOffset, DEVMODE_SETTING(IgnoreAppCollate));
  EXPECT_EQ(setting->iDisabledValue, 1);
  EXPECT_EQ(standIn->iDisableCond, -1);
  const struct {
    LONG collator, jobType, staple, paperMode;
    bool settingShown, settingDisabled;
  } cases[] = {
      {1, 0, 0, 0, true, false}, {1, 2, 0, 0, true, false},  {1, 1, 0, 0, true, true},
      {1, 8, 0, 0, true, true},  {1, 0, 2, 0, true, true},   {1, 0, 0, 4, true, true},
      {1, 0, 0, 9, true, true},  {0, 0, 0, 0, false, false}, {0, 8, 1, 9, false, true},
  };
  for (const auto& test : cases) {
    Values values;
    values.printer()->HWCollator = test.collator;
    values.record()->JobType = test.jobType;
    values.record()->iStaple = test.staple;
    values.record()->iPaperMode = test.paperMode;
    std::string which = "collator " + std::to_string(test.collator) + " job type " +
                        std::to_string(test.jobType) + " staple " + std::to_string(test.staple) +
                        " paper mode " + std::to_string(test.paperMode);
    EXPECT_EQ(!Holds(setting->iHideCond, &values), test.settingShown) << which;
    EXPECT_EQ(!Holds(standIn->iHideCond, &values), !test.settingShown) << which;
    EXPECT_EQ(!Holds(balloon->iHideCond, &values), !test.settingShown) << which;
    EXPECT_EQ(Holds(setting->iDisableCond, &values) == 1, test.settingDisabled) << which;
  }
}

// The page lists' boxes name the rows of the page lists' own tables: a user-defined tray is a row
// of the tray table, its medium a row of the media table, a chapter tray a row of the chapter tray
// table; the other media lists put automatic first, then the same kinds in that order (the order
// of the printer's media commands). A tray whose option is missing is not offered.
TEST(SheetLists, ThePageListBoxesListTheRowsOfTheirTables) {
  auto ids = [](const UIControlRecord* record) {
    std::vector<LONG_PTR> out;
    auto entries = static_cast<const UIListEntry*>(record->pEntries);
    for (LONG_PTR i = 0; i < record->nEntries; ++i) out.push_back(entries[i].stringId);
    return out;
  };
  std::vector<LONG_PTR> kinds;
  for (const UdpMediaRow& row : UdpMediaTable) kinds.push_back(row.nameId);
  ASSERT_EQ(kinds.size(), 24u);
  std::vector<LONG_PTR> withAutomatic = {7285};
  withAutomatic.insert(withAutomatic.end(), kinds.begin(), kinds.end());
  for (LONG_PTR medium : {2107, 2136}) EXPECT_EQ(ids(Record(2000, medium)), kinds) << medium;
  for (LONG_PTR medium : {2146, 2154, 2190, 2196})
    EXPECT_EQ(ids(Record(2000, medium)), withAutomatic) << medium;
  EXPECT_EQ(withAutomatic[11], 7305);  // labels, the printer's medium 11
  // The chapter trays by the chapter tray table's names, without its list box's tab.
  const UIControlRecord* chapterTrays = Record(2000, 2053);
  ASSERT_EQ(chapterTrays->nEntries, LONG_PTR(kChapterTrayCount));
  EXPECT_EQ(ids(chapterTrays),
            (std::vector<LONG_PTR>{7368, 7369, 7370, 7371, 7372, 7373, 7374, 7380, 7381}));
  const UIControlRecord* userDefTrays = Record(2000, 2104);
  ASSERT_EQ(userDefTrays->nEntries, 10);
  const UIControlRecord* pageList = Record(2000, 2098);

  // Which rows each option offers: the large-capacity trays 4-6 (chapter rows 3-5), tray 7
  // (chapter row 6), the interposer's two trays (chapter rows 7-8).
  const struct {
    const char* options;
    LONG lct1, lct2, tray7, interposer;
    std::vector<int> chapterRows, userDefRows;
  } cases[] = {
      {"none", 0, 0, 0, 0, {0, 1, 2}, {1, 2, 3}},
      {"first large-capacity tray", 1, 0, 0, 0, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"second large-capacity tray", 0, 1, 0, 0, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
      {"tray 7", 0, 0, 1, 0, {0, 1, 2, 6}, {1, 2, 3, 7}},
      {"interposer", 0, 0, 0, 1, {0, 1, 2, 7, 8}, {1, 2, 3}},
      {"all", 1, 1, 1, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7}},
  };
  auto offered = [](const UIControlRecord* record, Values* values) {
    std::vector<int> rows;
    auto entries = static_cast<const UIListEntry*>(record->pEntries);
    for (int i = 0; i < record->nEntries; ++i)
      if (Holds(entries[i].condition, values)) rows.push_back(i);
    return rows;
  };
  for (const auto& test : cases) {
    Values values;
    values.printer()->OptLCTTAVRIK = test.lct1;
    values.printer()->OptLCTMOLVENA = test.lct2;
    values.printer()->OptTray7 = test.tray7;
    values.printer()->Opt2trayInterposer = test.interposer;
    EXPECT_EQ(offered(chapterTrays, &values), test.chapterRows) << test.options;
    // Automatic, the large-capacity tray and the bypass have no page list.
    EXPECT_EQ(offered(userDefTrays, &values), test.userDefRows) << test.options;
    EXPECT_EQ(offered(pageList, &values), test.userDefRows) << test.options;
  }
}

// A dialog opens once a press: its condition holds while the button's press count differs from
// the reference values, and the details button opens the dialog of the job type only.
TEST(SheetLists, DialogsOpenOnTheirButtonsPress) {
  const std::map<LONG, LONG_PTR> detailsByJobType = {{0, 3500},  {1, 5500},  {2, 4500},
                                                     {3, 10500}, {4, 11500}, {5, 12500},
                                                     {6, 13500}, {7, 14500}, {8, 6500}};
  auto condition = [](LONG_PTR templateId) {
    for (ULONG_PTR i = 0; i < Dialogs()->count; ++i)
      if (Dialogs()->dialogs[i].page.templateId == templateId)
        return Dialogs()->dialogs[i].condition;
    return LONG_PTR(0);
  };
  for (const auto& [jobType, dialog] : detailsByJobType) {
    Values working, reference;
    working.record()->JobType = reference.record()->JobType = jobType;
    for (const auto& [other, otherDialog] : detailsByJobType)
      EXPECT_EQ(Holds(condition(otherDialog), &working, &reference), 0);
    working.runtime()->DetailsButton = 1;
    for (const auto& [other, otherDialog] : detailsByJobType)
      EXPECT_EQ(Holds(condition(otherDialog), &working, &reference) != 0, otherDialog == dialog)
          << jobType << " " << otherDialog;
    reference.runtime()->DetailsButton = 1;  // the commit before the dialog runs
    EXPECT_EQ(Holds(condition(dialog), &working, &reference), 0);
  }
  struct Button {
    SettingOffset field;
    LONG_PTR dialog;
  };
  for (auto [field, dialog] : {Button{RUNTIME_SETTING(CustomSizeButton), 2500},
                               {RUNTIME_SETTING(AuthenticationButton), 8500},
                               {RUNTIME_SETTING(NetworkkeyButton), 9500},
                               {RUNTIME_SETTING(LimitationSettings), 15500},
                               {RUNTIME_SETTING(AboutButton), 16500}}) {
    Values working, reference;
    EXPECT_EQ(Holds(condition(dialog), &working, &reference), 0) << dialog;
    *reinterpret_cast<LONG*>(working.bytes.data() + kModelRuntimeOffset +
                             (field & kSettingOffsetMask)) = 1;
    EXPECT_NE(Holds(condition(dialog), &working, &reference), 0) << dialog;
  }
  Values working, reference;
  EXPECT_EQ(Holds(condition(1500), &working, &reference), 0);
  // The paper mode warning: on a change into the chapter and user-defined modes, unless its box
  // is checked.
  working.record()->iPaperMode = 5;
  EXPECT_NE(Holds(condition(7500), &working, &reference), 0);
  working.record()->iCheck = 1;
  EXPECT_EQ(Holds(condition(7500), &working, &reference), 0);
  working.record()->iCheck = 0;
  working.record()->iPaperMode = 4;
  EXPECT_EQ(Holds(condition(7500), &working, &reference), 0);
}

// The values a list offers over `values`, with their strings in *texts.
std::vector<int> Offered(const UIControlRecord* record, Values* values,
                         std::vector<LONG_PTR>* texts) {
  std::vector<int> offered;
  auto entries = static_cast<const UIListEntry*>(record->pEntries);
  for (int i = 0; i < record->nEntries; ++i)
    if (Holds(entries[i].condition, values)) {
      offered.push_back(i);
      texts->push_back(entries[i].stringId);
    }
  return offered;
}

// A list offers every value the settings it shows take, by the value the printer is told: the
// staples, the punch unit the printer's automatic configuration reports (a unit of four holes is
// 5), and the cover sources, whose bypass tray is 10 (the value the duplex lock and the finishing
// rules test for a cover from the bypass).
TEST(SheetLists, ListsOfferEveryValueTheirSettingTakes) {
  const struct {
    LONG_PTR page, control;
    std::vector<int> values;
    std::vector<LONG_PTR> texts;  // the values' strings
  } cases[] = {
      {4000, 4034, {0, 1, 2, 5}, {7603, 7604, 7605, 7606}},
      // Two staples on the left are the printer's staple value 6.
      {1000, 1054, {0, 1, 2, 6}, {7074, 7075, 7076, 7077}},
      {2000,
       2157,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 10},
       {7367, 7368, 7369, 7370, 7371, 7372, 7373, 7374, 7377, 7375}},
      {2000,
       2168,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 10},
       {7367, 7368, 7369, 7370, 7371, 7372, 7373, 7374, 7377, 7375}},
  };
  for (const auto& test : cases) {
    const UIControlRecord* record = Record(test.page, test.control);
    ASSERT_NE(record, nullptr) << test.control;
    Values values;
    std::vector<LONG_PTR> texts;
    EXPECT_EQ(Offered(record, &values, &texts), test.values) << test.control;
    EXPECT_EQ(texts, test.texts) << test.control;
  }
}

// The punch list offers, beside none, the groups of punch values the installed units punch (two
// holes on the left, top and right edge 1-3, three holes 4-6, four holes 7-9, the multiple punch
// unit's 10-12), each choice named by its holes and edge; the template's second list holds no
// value.
TEST(SheetLists, ThePunchListOffersTheHolesOfTheInstalledUnits) {
  const UIControlRecord* record = Record(1000, 1059);
  ASSERT_NE(record, nullptr);
  const struct {
    LONG unit, multiple;
    std::vector<int> values;
  } cases[] = {
      {0, 0, {0}},
      {1, 0, {0, 1, 2, 3, 4, 5, 6}},
      {2, 0, {0, 1, 2, 3, 7, 8, 9}},
      {5, 0, {0, 7, 8, 9}},
      {1, 1, {0, 1, 2, 3, 4, 5, 6, 10, 11, 12}},
  };
  for (const auto& test : cases) {
    Values values;
    values.printer()->PunchUnit = test.unit;
    values.printer()->OptGBCPunchUnit = test.multiple;
    std::vector<LONG_PTR> texts, expectedTexts;
    for (int value : test.values) expectedTexts.push_back(7054 + value);
    EXPECT_EQ(Offered(record, &values, &texts), test.values) << test.unit << test.multiple;
    EXPECT_EQ(texts, expectedTexts) << test.unit << test.multiple;
  }
  const UIControlRecord* second = Record(1000, 1063);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->fHasValue, 0);
  EXPECT_EQ(second->iHideCond, -1);
}

TEST(SheetLists, TheJobChecksFollowTheInvalidFlags) {
  auto list = [](int field) {
    return *static_cast<const SheetMessageList* const*>(
        GetModelField(kModelTable[0].descriptor, field));
  };
  // After a change, the user code alone: the job details are told at their dialog's OK.
  EXPECT_EQ(list(18)->count, 1u);
  EXPECT_EQ(list(19)->count, 6u);
  EXPECT_EQ(list(20)->count, 0u);
  Values values;
  for (int field : {18, 19})
    for (ULONG_PTR i = 0; i < list(field)->count; ++i) {
      EXPECT_EQ(Holds(list(field)->entries[i].condition, &values), 0);
      EXPECT_EQ(list(field)->entries[i].captionId, 6000);
      EXPECT_EQ(list(field)->entries[i].style, 48);
    }
  values.runtime()->InvalidUserCode = 1;
  EXPECT_NE(Holds(list(18)->entries[0].condition, &values), 0);
  EXPECT_EQ(list(18)->entries[0].textId, 7851);
}

}  // namespace
