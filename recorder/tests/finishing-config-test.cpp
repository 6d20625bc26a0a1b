// The finishing decision and the finishing settings read through the models' description, on the
// settings as validation leaves them (ComputeJobFinishingOption sets iJFOption), and small
// descriptions of the tests' own for the behaviours the models do not use.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "recorder/testing/recorder-fixture.h"
#include "settings/model/model-settings.h"
#include "shared/finishing-model.h"
#include "shared/rule-stream.h"

namespace recorder_tests {
namespace {

// Tests how the finishing decision and settings are worked out from a job's settings and the
// model's description. The fixture's tests take a copy of the defaults or ready finishing
// settings, mostly let ComputeJobFinishingOption derive the option, then compare the returned
// decision, the filled FinishingSettings and the embed flag. Some change the settings after that
// derivation, or point the instance at an altered FinishingModel, to reach combinations the models
// lack. Others call the rotation, paper and host-query helpers directly. kHolds is a rule stream
// that evaluates as true.
constexpr ModelRuleStream kHolds[] = {kRuleOne, kRuleEnd};

// A host that answers the host-value query `query`, asked as {12, query, 0}, with `answered` and
// `value`, and counts the questions in `asked`.
HostQuery HostValueAnswer(int query, LONG_PTR answered, ULONG value, int* asked) {
  // The record is three ULONGs, and the answer goes back in the third. Any other query returns 0
  // and is not counted, so `asked` covers `query` alone. The lambda keeps a copy of the pointer
  // `asked`, so the counter must outlive the installed answer.
  return [=](int askedQuery, void* record) -> LONG_PTR {
    if (askedQuery != query) return 0;
    ULONG words[3];
    memcpy(words, record, sizeof words);
    EXPECT_EQ(words[0], 12u);
    EXPECT_EQ(words[1], ULONG(query));
    EXPECT_EQ(words[2], 0u);
    words[2] = value;
    memcpy(record, words, sizeof words);
    ++*asked;
    return answered;
  };
}

// Shares one recorder instance and one set of outputs between the reads of a test. A second Read
// in the same test therefore starts from what the first one left in `finishing` and `embed`.
class FinishingConfig : public ::testing::Test {
 protected:
  // The settings validation leaves after `change`.
  CompleteDevmode* Settings(const std::function<void(CompleteDevmode*)>& change) {
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    change(settings);
    // Runs after `change`, because the option is derived from the changed fields. A test that
    // needs an option at odds with its settings has to edit them after this call.
    ComputeJobFinishingOption(kernel.instance(), settings);
    return settings;
  }
  BOOL Read(CompleteDevmode* settings) {
    return jfReadFinishingConfig(kernel.instance(), settings, &finishing, &embed);
  }

  RecorderInstance kernel;
  FinishingSettings finishing{};
  // Starts TRUE so that a read which never writes it is told apart from one that clears it.
  BOOL embed = TRUE;
};

TEST_F(FinishingConfig, TheDecisionFollowsTheJobsSettings) {
  // `applies` is the returned decision and the rest is what the read fills in. The two are
  // separate: a row can expect FALSE and still expect a mode and a scale.
  struct Case {
    const char* name;
    std::function<void(CompleteDevmode*)> change;
    BOOL applies;
    WORD mode;
    WORD booklet;
    WORD flags;
    WORD columns;
    WORD rows;
    WORD scale;
  } cases[] = {
      {"the defaults", [](CompleteDevmode*) {}, FALSE, 1, 0, 0, 1, 1, 100},
      {"four pages per sheet", [](CompleteDevmode* s) { s->iMultiImage = 2; }, TRUE, 3, 0,
       kFinishingMultiplePages | kFinishingFitted, 2, 2, 100},
      {"sixteen pages per sheet", [](CompleteDevmode* s) { s->iMultiImage = 5; }, TRUE, 3, 0,
       kFinishingMultiplePages | kFinishingFitted, 4, 4, 100},
      {"a frame around four cells",
       [](CompleteDevmode* s) {
         s->iMultiImage = 2;
         s->iBorderType = 2;
       },
       TRUE, 3, 0, kFinishingMultiplePages | kFinishingFitted | kFinishingBorder, 2, 2, 100},
      {"zoom at 100 percent",
       [](CompleteDevmode* s) {
         // A zoom of 100 percent changes nothing, so it must give the same result as the defaults:
         // mode 1 and no flags. At 150 the next row expects mode 5.
         s->fZoom = 1;
         s->iScaleFactor = 100;
       },
       FALSE, 1, 0, 0, 1, 1, 100},
      {"zoom at 150 percent",
       [](CompleteDevmode* s) {
         s->fZoom = 1;
         s->iScaleFactor = 150;
       },
       TRUE, 5, 0, kFinishingFitted, 1, 1, 150},
      {"a booklet", [](CompleteDevmode* s) { s->Duplex = 3; }, TRUE, 4, 1, kFinishingFitted, 1, 1,
       100},
      {"printed on another paper, fitted",
       [](CompleteDevmode* s) {
         // FitToPrint separates the two rows for another paper: with it mode 2 and the fitted
         // flag, without it mode 7 and no flags.
         s->fPrintOn = 1;
         s->FitToPrint = 1;
       },
       TRUE, 2, 0, kFinishingFitted, 1, 1, 100},
      {"printed on another paper at natural size", [](CompleteDevmode* s) { s->fPrintOn = 1; },
       TRUE, 7, 0, 0, 1, 1, 100},
      {"collated copies on a printer with its collator",
       [](CompleteDevmode* s) {
         s->dm.dmCopies = 3;
         s->dm.dmCollate = DMCOLLATE_TRUE;
       },
       FALSE, 1, 0, 0, 1, 1, 100},
      {"a macro download asking for a zoom",
       [](CompleteDevmode* s) {
         s->fZoom = 1;
         s->iScaleFactor = 150;
         // The macro mode alone turns the decision to FALSE; mode 5 and 150 percent are still
         // filled in as for the plain zoom above.
         s->iMacroMode = 3;
       },
       FALSE, 5, 0, kFinishingFitted, 1, 1, 150},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CompleteDevmode* settings = Settings(test.change);
    // Set again for each row, since the previous read cleared it and would hide a read that leaves
    // it alone.
    embed = TRUE;
    EXPECT_EQ(Read(settings), test.applies);
    EXPECT_FALSE(embed);
    // The unary plus hands EXPECT_EQ a promoted value instead of a reference to the structure's
    // field.
    EXPECT_EQ(+finishing.wJFMode, test.mode);
    EXPECT_EQ(+finishing.fBooklet, test.booklet);
    EXPECT_EQ(+finishing.wFlags, test.flags);
    EXPECT_EQ(+finishing.wColumns, test.columns);
    EXPECT_EQ(+finishing.wRows, test.rows);
    EXPECT_EQ(+finishing.wScalePercent, test.scale);
    EXPECT_EQ(+finishing.wOutputOrder, kOutputOrderAsPlanned);
    EXPECT_EQ(+finishing.wCardMode, 1);
    EXPECT_EQ(+finishing.wScalePosition, 36);  // iScalePosition 5: the centre
    EXPECT_EQ(+finishing.wPageChange, 0x0101);
    // The models' one rotation row is the default block.
    EXPECT_EQ(+finishing.rotation.wKind, 2);
    EXPECT_EQ(+finishing.rotation.wCellTurnRule, 2);
    EXPECT_EQ(+finishing.rotation.wPortraitAngle, 90);
    EXPECT_EQ(+finishing.rotation.wLandscapeAngle, 270);
  }
}

TEST_F(FinishingConfig, SeveralPagesPerSheetWithoutAChoiceOfCellsIsOnePage) {
  // The option says several pages per sheet, iMultiImage none.
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  // Set by hand on plain defaults, because going through Settings would derive the option again.
  settings->iJFOption = 1;
  settings->iMultiImage = 0;
  EXPECT_FALSE(Read(settings));
  EXPECT_EQ(+finishing.wJFMode, kJFModeNatural);
  EXPECT_EQ(+finishing.wFlags & kFinishingMultiplePages, 0);
}

TEST_F(FinishingConfig, CollationIsTheRecordersOnlyWithoutAHardwareCollator) {
  CompleteDevmode* settings = Settings([](CompleteDevmode* s) {
    s->dm.dmCopies = 3;
    s->dm.dmCollate = DMCOLLATE_TRUE;
  });
  // The same three collated copies leave finishing off in the table above; without the hardware
  // collator they turn it on.
  PrinterPartOf(kernel.instance(), settings)->HWCollator = 0;
  EXPECT_TRUE(Read(settings));
  EXPECT_EQ(+finishing.wFlags, kFinishingCollate);
  EXPECT_EQ(+finishing.wJFMode, kJFModeNatural);
  // A single copy has nothing to collate, so the reason for finishing is gone.
  settings->dm.dmCopies = 1;
  EXPECT_FALSE(Read(settings));
}

TEST_F(FinishingConfig, ABookletOptionWithSeveralPagesPerSheetIsNoBooklet) {
  FinishingModel model = kFinishingModel;
  // Indexed by iJFOption: the booklet's option 3 gives mode 3, several pages per sheet, where the
  // models' own table gives mode 4.
  constexpr LONG kModes[] = {1, 3, 1, 3};
  const FinishingValueMap modes = {4, kModes};
  model.modeMap = &modes;
  kernel.instance()->jobFinishingModelRecord = &model;
  CompleteDevmode* settings = Settings([](CompleteDevmode* s) { s->Duplex = 3; });
  ASSERT_EQ(settings->iJFOption, 3);
  // Changed after validation so that the option stays 3. Value 1 means one column by two rows.
  settings->iMultiImage = 1;
  EXPECT_TRUE(Read(settings));
  EXPECT_EQ(+finishing.wJFMode, kJFModeMultiple);
  EXPECT_EQ(+finishing.fBooklet, 0);
  EXPECT_EQ(+finishing.wColumns, 1);
  EXPECT_EQ(+finishing.wRows, 2);
}

TEST_F(FinishingConfig, AForcedOnRuleRecordsAPlainJob) {
  FinishingModel model = kFinishingModel;
  model.forcedOnRule = kHolds;
  model.embedTrueTypeRule = kHolds;
  model.dropBlankSideRule = kHolds;
  kernel.instance()->jobFinishingModelRecord = &model;
  CompleteDevmode* settings = Settings([](CompleteDevmode*) {});
  EXPECT_TRUE(Read(settings));
  EXPECT_TRUE(embed);
  EXPECT_EQ(+finishing.wJFMode, kJFModeNatural);
  EXPECT_EQ(+finishing.wFlags, kFinishingDropBlankBack);
  // A macro job is never recorded, forced or not.
  settings->iMacroMode = 2;
  EXPECT_FALSE(Read(settings));
  // The read before left `embed` TRUE, so this shows that a refused job clears it even though the
  // embed rule holds.
  EXPECT_FALSE(embed);
}

TEST_F(FinishingConfig, HostQuery22AnsweredNonZeroKeepsThePclCore) {
  // Only a return of exactly 1 counts as an answer, and only then does a nonzero value keep
  // finishing off. With a return of 0 or 2 the value 1 is ignored.
  struct Case {
    LONG_PTR answered;
    ULONG value;
    BOOL applies;
  } cases[] = {{1, 1, FALSE}, {1, 0, TRUE}, {0, 1, TRUE}, {2, 1, TRUE}};
  CompleteDevmode* settings = kernel.FinishingSettings();
  ComputeJobFinishingOption(kernel.instance(), settings);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    int asked = 0;
    kernel.AnswerHostQueries(HostValueAnswer(22, test.answered, test.value, &asked));
    EXPECT_EQ(Read(settings), test.applies);
    EXPECT_EQ(asked, 1);
  }
}

TEST_F(FinishingConfig, WithoutADescriptionFinishingNeverApplies) {
  CompleteDevmode* settings = kernel.FinishingSettings();
  ComputeJobFinishingOption(kernel.instance(), settings);
  kernel.instance()->jobFinishingModelRecord = nullptr;
  EXPECT_FALSE(Read(settings));
  FinishingModel model = kFinishingModel;
  // A description with this size is refused just like a missing one, and the mode stays 0, which
  // no row of the decision table uses.
  model.size = 152;
  kernel.instance()->jobFinishingModelRecord = &model;
  EXPECT_FALSE(Read(settings));
  EXPECT_EQ(+finishing.wJFMode, 0);
}

TEST_F(FinishingConfig, ASettingOutsideItsTableTakesTheDefault) {
  // Covers indexes too large and below zero. Each bad value falls back by itself, so the valid
  // iMultiImage of 2 still makes finishing apply.
  CompleteDevmode* settings = Settings([](CompleteDevmode* s) {
    s->iMultiImage = 2;
    s->iBorderType = 4000;
    s->iPageLayout = -3;
    s->iScalePosition = 70000;
  });
  EXPECT_TRUE(Read(settings));
  EXPECT_EQ(+finishing.wFlags & kFinishingBorder, 0);
  EXPECT_EQ(+finishing.wPageLayout, kPageLayoutAcrossThenDown);
  EXPECT_EQ(+finishing.wScalePosition, kDefaultScalePosition);
  settings->iMultiImage = 6;  // past the cells table: one cell
  EXPECT_TRUE(Read(settings));
  EXPECT_EQ(+finishing.wColumns, 1);
  EXPECT_EQ(+finishing.wRows, 1);
}

// The row's last field becomes the block's sixth, and the fields from the row's sixth on move down
// one place. Out-of-range choices take defaults, which for kind 1 include angles 270 and 90. Kind
// 2 clears most choices, while an unknown kind such as 9 is written as 2 but keeps them. Kind 3
// gives an otherwise zero block, or with `defaultForKind3` the default block with angles 90 and
// 270.
TEST(RotationRule, RowsBecomeTheJournalsBlock) {
  struct Case {
    const char* name;
    FinishingRotationRow row;
    BOOL defaultForKind3;
    RotationRule expected;
  } cases[] = {
      {"kind 1 with every choice",
       {1, 2, 1, 1, 0, 1, 2, 1, 90, 270, 1},
       FALSE,
       {1, 2, 1, 1, 0, 1, 1, 2, 1, 90, 270}},
      {"kind 1 out of range",
       {1, 7, 7, 7, 7, 7, 7, 7, 45, 45, 7},
       FALSE,
       {1, 1, 2, 0, 0, 1, 2, 1, 2, 270, 90}},
      {"kind 2 keeps the angles",
       {2, 1, 1, 1, 1, 1, 1, 1, 90, 90, 0},
       FALSE,
       {2, 0, 0, 0, 0, 0, 1, 0, 0, 90, 90}},
      {"another kind counts as 2",
       {9, 1, 1, 1, 1, 1, 1, 1, 270, 270, 0},
       FALSE,
       {2, 1, 1, 1, 1, 0, 1, 1, 1, 270, 270}},
      {"kind 3 from the model",
       {3, 1, 1, 1, 1, 1, 1, 1, 90, 90, 1},
       FALSE,
       {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"kind 3 from the host",
       {3, 1, 1, 1, 1, 1, 1, 1, 90, 90, 1},
       TRUE,
       {2, 0, 0, 0, 0, 0, 2, 0, 0, 90, 270}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RotationRule rule;
    // Filled with a nonzero pattern so that a field the builder leaves unwritten fails the
    // comparison of the whole block.
    memset(&rule, 0xCC, sizeof rule);
    jfBuildRotationRule(reinterpret_cast<const BYTE*>(&test.row), reinterpret_cast<BYTE*>(&rule),
                        test.defaultForKind3);
    EXPECT_EQ(memcmp(&rule, &test.expected, sizeof rule), 0);
  }
}

TEST_F(FinishingConfig, SheetPaperAndBookletPaper) {
  DriverInstance* instance = kernel.instance();
  const PaperRecord* papers = instance->descriptor->papers;
  CompleteDevmode* settings = kernel.CopyOfDefaults();
  settings->iMultiPaperInd = 2;
  EXPECT_EQ(jfSheetPaperForMode(instance, settings, kJFModeNaturalOnPaper), papers[2].code);
  // An index past the paper table falls back to the first paper.
  settings->iMultiPaperInd = 5000;
  EXPECT_EQ(jfSheetPaperForMode(instance, settings, kJFModeNaturalOnPaper), papers[0].code);

  // The models fit booklets to the page's own paper, turned.
  SHORT paper = DMPAPER_A4, orientation = DMORIENT_PORTRAIT;
  // Without a map the last argument decides: FALSE maps nothing, TRUE keeps the paper and turns it
  // to landscape. Both SHORTs are input and output.
  EXPECT_FALSE(jfMapBookletPaper(instance, &paper, &orientation, FALSE));
  EXPECT_TRUE(jfMapBookletPaper(instance, &paper, &orientation, TRUE));
  EXPECT_EQ(paper, DMPAPER_A4);
  EXPECT_EQ(orientation, DMORIENT_LANDSCAPE);

  FinishingModel model = kFinishingModel;
  // A row maps paper and orientation to a new pair, here A4 portrait to A3 landscape, and the end
  // marker closes the list.
  const FinishingBookletPaperRow map[] = {{DMPAPER_A4, DMORIENT_PORTRAIT, DMPAPER_A3,
                                           DMORIENT_LANDSCAPE},
                                          {kFinishingBookletPaperEnd, 0, 0, 0}};
  model.bookletPaperMap = map;
  instance->jobFinishingModelRecord = &model;
  // Both are set back because the call before turned the orientation, and the map's row is for
  // portrait.
  paper = DMPAPER_A4;
  orientation = DMORIENT_PORTRAIT;
  EXPECT_TRUE(jfMapBookletPaper(instance, &paper, &orientation, FALSE));
  EXPECT_EQ(paper, DMPAPER_A3);
  EXPECT_EQ(orientation, DMORIENT_LANDSCAPE);
}

}  // namespace
}  // namespace recorder_tests

namespace recorder_tests {
namespace {

// Any nonzero value counts, 7 as well as 1, but only when the host returns exactly 1; a return of
// 3 is no answer. Each call must ask the host once.
TEST(HostQuery24, CountsOnlyAnAnsweredNonZeroValue) {
  RecorderInstance kernel;
  Enabled enabled = kernel.Enable(&kernel.FinishingSettings()->dm);
  ASSERT_NE(enabled.device, nullptr);
  struct Case {
    LONG_PTR answered;
    ULONG value;
    BOOL counts;
  } cases[] = {{1, 1, TRUE}, {1, 7, TRUE}, {1, 0, FALSE}, {0, 1, FALSE}, {3, 1, FALSE}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.value);
    int asked = 0;
    kernel.AnswerHostQueries(HostValueAnswer(24, test.answered, test.value, &asked));
    EXPECT_EQ(jfHostQuery24(enabled.device), test.counts);
    EXPECT_EQ(asked, 1);
  }
  jfDisablePDEV(enabled.device);
}

}  // namespace
}  // namespace recorder_tests
