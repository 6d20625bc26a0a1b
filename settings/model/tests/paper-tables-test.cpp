// The paper, paper-source and value tables and their lookups over a settings record.
#include <gtest/gtest.h>

#include <vector>

#include "settings/model/model-data.h"
#include "settings/testing/instance-fixture.h"

namespace {

// These tests check the descriptor's fixed tables of papers, sources, resolutions and value maps,
// and the functions that read them against a settings record. Table lookups need only the
// descriptor, while lists, media and capabilities also depend on which options the record's
// printer part says are installed. A test therefore asks once with a fresh record, sets an option
// through Printer() and asks again. The fixture is built anew for each test, so options set in one
// do not reach the next.
class PaperTables : public ::testing::Test {
 protected:
  PrinterSettings* Printer() { return PrinterPartOf(fixture_.instance(), settings_); }
  // Returns table indexes, not codes. The count that comes back is the whole offer even when it
  // exceeds the room given, so the buffer must hold the longest list asked for; the papers, with
  // 19 entries, fit in 32.
  std::vector<int> Offered(OfferedList list) {
    int indexes[32];
    int count = ListOfferedEntries(fixture_.instance(), settings_, list, indexes, 32);
    return std::vector<int>(indexes, indexes + count);
  }
  // Must stay declared before settings_, whose initialiser takes its record from this fixture.
  InstanceFixture fixture_{{.addOns = {WatermarkLikeAddOn()}}};
  CompleteDevmode* settings_ = fixture_.NewRecord();
  const ModelDescriptor* descriptor_ = kModelTable[0].descriptor;
};

TEST_F(PaperTables, PapersByCode) {
  int index = -1;
  const PaperRecord* a4 = FindPaperByCode(descriptor_, DMPAPER_A4, &index);
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(a4->nameId, 7431);
  EXPECT_EQ(a4->measure, kPaperMetric);
  EXPECT_EQ(a4->portrait->width, 2480);
  EXPECT_EQ(a4->landscape->printableWidth, 3384);
  // The user-defined paper has -1 for its extents but real margins, so code that computes with a
  // width must test for it first. It sits at 18, the last index.
  const PaperRecord* custom = FindPaperByCode(descriptor_, kUserDefinedPaperCode, &index);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(index, 18);
  EXPECT_EQ(custom->portrait->width, -1);
  EXPECT_EQ(custom->portrait->printableHeight, -1);
  EXPECT_EQ(custom->landscape->leftMargin, 59);
  EXPECT_EQ(FindPaperByCode(descriptor_, DMPAPER_LEDGER, &index), nullptr);
  // The table is not sorted by code: 260 comes first and A4, code 9, is at index 7. Position and
  // code must not be mixed up.
  EXPECT_EQ(descriptor_->papers[0].code, 260);
  EXPECT_EQ(descriptor_->papers[17].code, 480);
}

// A value missing from the map is replaced by the default, which is then mapped itself; it is not
// returned as it is. Orientation 5 with default 1 gives 0, and with default 2 gives 1.
TEST_F(PaperTables, ValueMapsFallBackToTheDefaultsValue) {
  struct Case {
    const ValueMapEntry* map;
    LONG value, defaultValue, expected;
  };
  // Defaults are mostly picked to map differently from the value. Quality -1 expects 0 although
  // its default 600 maps to 1, which proves that -1 has an entry of its own.
  const Case cases[] = {
      {descriptor_->orientationMap, 2, 1, 1},
      {descriptor_->orientationMap, 5, 1, 0},  // unknown: the default's mapping
      {descriptor_->orientationMap, 5, 2, 1},
      {descriptor_->printQualityMap, -4, 300, 1},
      {descriptor_->printQualityMap, -1, 600, 0},
      {descriptor_->printQualityMap, 1200, 600, 1},
      {descriptor_->ttOptionMap, 1, 4, 2},
      {descriptor_->duplexMap, 3, 1, 2},
      {descriptor_->collateMap, 0, 1, 0},
      {descriptor_->colorMap, 2, 1, 1},
      {descriptor_->sourceCopyLimits, 259, 7, 9999},
      {descriptor_->duplexMap, 9, 9, 0},  // neither maps
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapDevmodeValue(c.map, c.value, c.defaultValue), c.expected) << c.value;
  // The end marker must not be found as a key, and a failed lookup must leave the output alone,
  // which the 77 shows.
  LONG value = 77;
  EXPECT_FALSE(LookupValueMap(descriptor_->colorMap, kValueMapEnd, &value));
  EXPECT_EQ(value, 77);
}

// Options add up within the test: the large-capacity tray brings indexes 4 to 6, then tray 7
// brings index 7. Entries 8 and 9 are in the table yet are not offered here.
TEST_F(PaperTables, SourcesFollowTheInstalledTrays) {
  EXPECT_EQ(Offered(OfferedList::PaperSources), (std::vector<int>{0, 1, 2, 3}));
  Printer()->OptLCTMOLVENA = 1;
  EXPECT_EQ(Offered(OfferedList::PaperSources), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  Printer()->OptTray7 = 1;
  EXPECT_EQ(Offered(OfferedList::PaperSources), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(descriptor_->paperSources[9].code, 4);
  EXPECT_EQ(descriptor_->paperSources[8].nameId, 7377);
}

TEST_F(PaperTables, OtherOfferedLists) {
  EXPECT_EQ(Offered(OfferedList::Papers).size(), 19u);
  EXPECT_EQ(Offered(OfferedList::Resolutions), (std::vector<int>{0, 1}));
  EXPECT_EQ(Offered(OfferedList::NupChoices), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(descriptor_->resolutions[1].xDpi, 600);
  int room[2];
  // With room for 2 the result is still 19, so a caller can tell that its buffer was too small.
  EXPECT_EQ(ListOfferedEntries(fixture_.instance(), settings_, OfferedList::Papers, room, 2), 19);
}

TEST_F(PaperTables, MediaReadyCountsOnlyPresentTrays) {
  const int letter = 3;  // paper number 4
  struct Case {
    LONG PrinterSettings::*tray;
    LONG PrinterSettings::*option;  // null: none needed
    bool ready;
  };
  // Trays 5 and 6 each become present through a different large-capacity option, while tray 7
  // accepts only its own. The bypass entries and the LCT field never make a paper ready in these
  // cases, even with matching paper set.
  const Case cases[] = {
      {&PrinterSettings::AvailableSizesTray1, nullptr, true},
      {&PrinterSettings::AvailableSizesTray3, nullptr, true},
      {&PrinterSettings::AvailableSizesTray4, nullptr, false},
      {&PrinterSettings::AvailableSizesTray5, &PrinterSettings::OptLCTTAVRIK, true},
      {&PrinterSettings::AvailableSizesTray6, &PrinterSettings::OptLCTMOLVENA, true},
      {&PrinterSettings::AvailableSizesTray7, nullptr, false},
      {&PrinterSettings::AvailableSizesTray7, &PrinterSettings::OptTray7, true},
      {&PrinterSettings::AvailableSizesTray7, &PrinterSettings::OptLCTTAVRIK, false},
      {&PrinterSettings::AvailableSizesBypass, nullptr, false},
      {&PrinterSettings::AvailableSizesLCT, &PrinterSettings::OptLCTTAVRIK, false},
      {&PrinterSettings::AvailableSizesOneSheetBypass, nullptr, false},
  };
  for (const Case& c : cases) {
    // A new record for each case keeps an earlier case's tray or option from making this one
    // ready.
    CompleteDevmode* settings = fixture_.NewRecord();
    PrinterSettings* printer = PrinterPartOf(fixture_.instance(), settings);
    // Trays hold paper numbers, which are one above the table index: letter is index 3, so the
    // tray gets 4.
    printer->*c.tray = letter + 1;
    if (c.option) printer->*c.option = 1;
    // On failure the message gives the tray field's distance from iDuplexUnit in LONGs, which
    // identifies the case.
    EXPECT_EQ(IsPaperMediaReady(fixture_.instance(), letter, settings), c.ready)
        << &(printer->*c.tray) - &printer->iDuplexUnit;
    EXPECT_FALSE(IsPaperMediaReady(fixture_.instance(), letter + 1, settings));
  }
  // 19 is one past the last paper index, and -1 lies before the first; neither may match a tray.
  EXPECT_FALSE(IsPaperMediaReady(fixture_.instance(), 19, settings_));
  EXPECT_FALSE(IsPaperMediaReady(fixture_.instance(), -1, settings_));
}

TEST_F(PaperTables, FeatureSwitchesAndCapabilities) {
  EXPECT_TRUE(IsFeatureAvailable(fixture_.instance(), descriptor_->duplexSwitch, settings_));
  EXPECT_FALSE(IsFeatureAvailable(fixture_.instance(), descriptor_->collateSwitch, settings_));
  Printer()->HWCollator = 1;
  EXPECT_TRUE(IsFeatureAvailable(fixture_.instance(), descriptor_->collateSwitch, settings_));
  // A switch of 0 with a null pointer is unavailable, unlike a null rule stream, which counts as
  // holding.
  FeatureSwitch off = {0, nullptr};
  EXPECT_FALSE(IsFeatureAvailable(fixture_.instance(), &off, settings_));

  EXPECT_EQ(HighestCopyCount(fixture_.instance(), descriptor_->copiesRules, settings_), 9999);

  // Value-or-rule words: constants stand as they are; the staple rule is evaluated.
  EXPECT_EQ(EvaluateValueOrRule(fixture_.instance(), descriptor_->colorCapability, settings_), 1);
  EXPECT_EQ(EvaluateValueOrRule(fixture_.instance(), descriptor_->memoryCapability, settings_), 0);
  // The staple answer is 2 without a finisher and 1 with one, so it must not be read as true or
  // false.
  EXPECT_EQ(EvaluateValueOrRule(fixture_.instance(), descriptor_->stapleCapability, settings_), 2);
  Printer()->OptFinisherAFE = 1;
  EXPECT_EQ(EvaluateValueOrRule(fixture_.instance(), descriptor_->stapleCapability, settings_), 1);
}

}  // namespace
