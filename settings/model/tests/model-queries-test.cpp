// The model queries the driver callback table reuses: setting addresses, paper records and
// counts, extents, copies, duplex, source names, module files, and the option iterator over a
// settings provider.
#include <gtest/gtest.h>

#include <string>

#include "settings/model/capabilities.h"
#include "settings/model/model-tables-private.h"
#include "settings/settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

// The test that loads this file stops at its first assertion when the module is not installed at
// this path.
constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

class ModelQueries : public ::testing::Test {
 protected:
  // The fixture must be declared first, since the instance and the settings record come from it.
  // Its add-on also shifts the later parts of the record, which the expected offsets depend on.
  InstanceFixture fixture_{{.addOns = {WatermarkLikeAddOn()}}};
  DriverInstance* instance_ = fixture_.instance();
  CompleteDevmode* settings_ = fixture_.NewRecord();
};

TEST_F(ModelQueries, SettingAddressesFollowTheInstancesLayout) {
  BYTE* record = reinterpret_cast<BYTE*>(settings_);
  struct Case {
    // The two top bits choose the base and the rest is the distance from it. 0x4000 starts at 2408
    // and 0xC000 at 4012, while 0x8000 counts from the start of the record, so 0x822C gives 0x22C
    // = 556.
    SettingOffset setting;
    LONG offset;  // -1: none
  };
  // Both moving bases lie 28 bytes behind the descriptor's own values, 2380 + 28 = 2408 and 3984 +
  // 28 = 4012, because the add-on's document part comes in between. The runtime part is 7016 -
  // 3984 = 3032 bytes long, so 3028 is accepted and 3032 is refused.
  const Case cases[] = {
      {0x4000, 2408},  // iDuplexUnit, after the add-on's document part
      {PRINTER_SETTING(iPrinterMemory), 2416},
      {0xC000, 4012},                // iPrinterClass
      {0x822C, 556},                 // iOrientation
      {0x0010, 16},                  // a plain value: the offset as it stands
      {0xC000 | 3028, 4012 + 3028},  // the last field of the model's runtime part
      {0xC000 | 3032, -1},           // past the record
      {0xFFFF, -1},
  };
  for (const Case& c : cases) {
    BYTE* field = GetSettingPtr(instance_, settings_, c.setting);
    EXPECT_EQ(field, c.offset < 0 ? nullptr : record + c.offset) << c.setting;
  }
  // A missing record must give null, not the bare offset turned into an address.
  EXPECT_EQ(GetSettingPtr(instance_, nullptr, 0x4000), nullptr);
}

TEST_F(ModelQueries, PaperTableAndCounts) {
  EXPECT_EQ(CountPaperSizes(instance_, settings_), 19);
  EXPECT_EQ(CountOrientations(instance_, settings_), 2);
  EXPECT_EQ(GetPaperUnitsPerInch(instance_, settings_), 300);
  EXPECT_EQ(GetPaperRecordSize(instance_), LONG{sizeof(PaperRecord)});
  LONG count = 0;
  EXPECT_EQ(GetPaperTable(instance_, &count), kModelTable[0].descriptor->papers);
  EXPECT_EQ(count, 19);
  // Both extent queries fill two values, the width at index 0 and the height at index 1.
  LONG extent[2];
  QueryMinExtent(instance_, settings_, extent);
  EXPECT_EQ(extent[0], 1182);
  EXPECT_EQ(extent[1], 1650);
  QueryMaxExtent(instance_, settings_, extent);
  EXPECT_EQ(extent[0], 3900);
  EXPECT_EQ(extent[1], 5409);
}

LONG_PTR HookDescribingPaper(DriverInstance*, void*, CompleteDevmode* settings, int hook,
                             void* record, LONG_PTR) {
  if (hook != kModelHookPaperRecord) return 0;
  // The code is built from the setting, so the expected 1000 + 25 = 1025 shows that the hook
  // received both the settings record and the caller's buffer.
  static_cast<PaperRecord*>(record)->code = 1000 + settings->iPaperSize;
  return 1;
}

TEST_F(ModelQueries, CurrentPaperRecord) {
  PaperRecord scratch{};
  struct Case {
    LONG paperSize;
    LONG code;  // 0: none
  };
  // The table has 19 papers, so 18 is the last valid index. With no hook installed yet, 19 and -1
  // find nothing.
  const Case cases[] = {{7, DMPAPER_A4}, {0, 260}, {18, 256}, {19, 0}, {-1, 0}};
  for (const Case& c : cases) {
    settings_->iPaperSize = c.paperSize;
    const PaperRecord* paper = GetCurrentPaperRecord(instance_, settings_, &scratch);
    EXPECT_EQ(paper ? paper->code : 0, c.code) << c.paperSize;
  }
  // Papers beyond the table come from the model hook service, into the caller's buffer.
  instance_->callModelHook = HookDescribingPaper;
  settings_->iPaperSize = 25;
  EXPECT_EQ(GetCurrentPaperRecord(instance_, settings_, &scratch), &scratch);
  EXPECT_EQ(scratch.code, 1025);
  // Without a buffer there is nowhere to put the hook's record, so the result is null even though
  // the hook could describe the paper.
  EXPECT_EQ(GetCurrentPaperRecord(instance_, settings_, nullptr), nullptr);
}

// The operands come before the operator: the setting, the value 1, then the comparison. The rule
// holds when OptFinisherAFE equals 1.
constexpr ModelRuleStream kHoldsWithFinisher[] = {PRINTER_SETTING(OptFinisherAFE), 1, kRuleEqual,
                                                  kRuleEnd};
// The kValueMapEnd row closes the list, so a new limit has to be added before it.
constexpr CopiesRuleEntry kCopiesByFinisher[] = {{500, kHoldsWithFinisher},
                                                 {kValueMapEnd, nullptr}};

TEST(ModelQueriesCopies, TheFirstCopiesRuleThatHoldsGivesTheLimit) {
  InstanceFixture model;
  EXPECT_EQ(GetMaxCopies(model.instance(), model.NewRecord()), 9999);

  // The model's descriptor is constant and shared, so the test changes a copy. The copy is
  // declared before the fixture that points to it and therefore outlives it.
  ModelDescriptor descriptor = *kModelTable[0].descriptor;
  descriptor.copiesRules = kCopiesByFinisher;
  InstanceFixture fixture({.descriptor = &descriptor});
  CompleteDevmode* settings = fixture.NewRecord();
  // A list in which no rule holds is not the same as having no list: the limit is 1 here, against
  // 9999 for the unchanged model.
  EXPECT_EQ(GetMaxCopies(fixture.instance(), settings), 1);  // no rule holds
  PrinterPartOf(fixture.instance(), settings)->OptFinisherAFE = 1;
  EXPECT_EQ(GetMaxCopies(fixture.instance(), settings), 500);
}

TEST_F(ModelQueries, DuplexNeedsTheFieldAndTheSwitch) {
  settings_->dm.dmFields = DM_DUPLEX;
  EXPECT_TRUE(QueryDuplexCapability(instance_, settings_));
  settings_->dm.dmFields = DM_COPIES;
  EXPECT_FALSE(QueryDuplexCapability(instance_, settings_));
  EXPECT_FALSE(QueryDuplexCapability(instance_, nullptr));
}

TEST(ModelQueriesBins, NamesComeFromTheLanguageModule) {
  HMODULE language = LoadLibraryW(kVelmarL);
  ASSERT_NE(language, nullptr);
  InstanceFixture fixture({.languageModule = language});
  CompleteDevmode* settings = fixture.NewRecord();
  // The rows lie one after another, so names[0] serves as a single buffer in which each name takes
  // kCapabilityBinNameChars characters.
  WCHAR names[kPaperSourceCount][kCapabilityBinNameChars];
  // A null buffer asks for the count alone, which lets a caller size its buffer first.
  EXPECT_EQ(QueryBinNames(fixture.instance(), nullptr, settings), 4);
  EXPECT_EQ(QueryBinNames(fixture.instance(), names[0], settings), 4);
  EXPECT_EQ(std::u16string(names[0]), u"Selezione automatica");  // 20 characters fit in 24
  EXPECT_EQ(std::u16string(names[3]), u"Vassoio 3");
  // Without the language module the names are empty, never left over.
  InstanceFixture without;
  // The mark replaces the name left by the earlier call, so an empty result proves that the query
  // wrote to the buffer.
  names[0][0] = u'#';
  EXPECT_EQ(QueryBinNames(without.instance(), names[0], without.NewRecord()), 4);
  EXPECT_EQ(names[0][0], u'\0');
  FreeLibrary(language);
}

TEST_F(ModelQueries, ModuleFiles) {
  EXPECT_EQ(GetModuleFileCount(instance_), 34);
  ASSERT_EQ(GetModuleFileTable(instance_), kModuleFileTable);
  EXPECT_EQ(std::u16string(GetModuleFileTable(instance_)[1].name), u"VelmarL.DLL");
  EXPECT_EQ(GetAddOnModuleCount(instance_), 1);
  // A null entry still takes up a module record, so it counts as an add-on.
  InstanceFixture two({.addOns = {nullptr, WatermarkLikeAddOn()}});
  EXPECT_EQ(GetAddOnModuleCount(two.instance()), 2);

  // A table whose row 7 names an extra core module: its record is not an add-on's.
  ModuleFileEntry table[kModuleFileRowCount];
  for (int row = 0; row < kModuleFileRowCount; ++row) table[row] = kModuleFileTable[row];
  table[kExtraCoreModuleRow].name = u"VelmarE.DLL";
  ModelDescriptor descriptor = *kModelTable[0].descriptor;
  descriptor.moduleFiles = table;
  // Three records are present. The first now belongs to the extra core module, which leaves 3 - 1
  // = 2 for add-ons.
  InstanceFixture extra({.descriptor = &descriptor, .addOns = {nullptr, nullptr, nullptr}});
  EXPECT_EQ(GetAddOnModuleCount(extra.instance()), 2);
}

// A settings provider with five papers and three paper sources, of which the second is never
// allowed; each source allows 100 copies times its number.
constexpr ModelRuleStream kNeverAllowed[] = {0, kRuleEnd};
// Counts the calls, so that a test can show that a query was answered without asking the provider.
int gProviderQueries = 0;
// A query is either a plain code or a kind of question combined with the offset of the setting it
// concerns. What is not recognised gets 0, which the option rule query uses for "no restriction".
LONG_PTR TestProvider(DriverInstance* instance, CompleteDevmode* settings, LONG query,
                      void* output) {
  ++gProviderQueries;
  SettingOffset source = ItemIdToSettingOffset(1006);
  if (query == kProviderUnitsPerInch) return 600;
  // The answer is ten times the query code, so a mix-up of the four extent queries shows in the
  // numbers: codes 7 and 9 give the smallest extent 70 by 90, codes 8 and 10 the largest, 80 by
  // 100.
  if (query >= kProviderSmallestWidth && query <= kProviderLargestHeight) return 10 * query;
  if (query == (kProviderOptionCount | ItemIdToSettingOffset(1002))) return 5;
  if (query == (kProviderOptionCount | ItemIdToSettingOffset(1001))) return 0;
  if (query == (kProviderOptionCount | source)) return 3;
  if (query == (kProviderOptionRule | source))
    return settings->iPaperSource == 1 ? reinterpret_cast<LONG_PTR>(kNeverAllowed) : 0;
  // The limit depends on the source selected in the record at the moment of the call. A caller has
  // to step iPaperSource through the options to learn them all: 100, 200 and 300.
  if (query == (kProviderMaxCopies | ItemIdToSettingOffset(1005)))
    return 100 * (settings->iPaperSource + 1);
  return 0;
}

TEST_F(ModelQueries, AProviderAnswersInsteadOfTheModel) {
  instance_->settingsProvider = TestProvider;
  // 42 is not one of the three sources, so finding it again at the end shows that the search for
  // the copies limit restored the record.
  settings_->iPaperSource = 42;
  EXPECT_EQ(CountPaperSizes(instance_, settings_), 5);
  EXPECT_EQ(CountOrientations(instance_, settings_), 0);
  EXPECT_EQ(GetPaperUnitsPerInch(instance_, settings_), 600);
  LONG smallest[2], largest[2];
  QueryMinExtent(instance_, settings_, smallest);
  QueryMaxExtent(instance_, settings_, largest);
  EXPECT_EQ(smallest[0], 70);
  EXPECT_EQ(smallest[1], 90);
  EXPECT_EQ(largest[0], 80);
  EXPECT_EQ(largest[1], 100);
  EXPECT_EQ(GetMaxCopies(instance_, settings_), 300);  // sources 1 and 3; 2 is not allowed
  EXPECT_EQ(settings_->iPaperSource, 42);              // the item's value is put back
}

TEST_F(ModelQueries, OptionIteratorWalksSeeksAndRestores) {
  OptionIterator options;
  EXPECT_FALSE(OptionIteratorInit(&options, instance_, settings_, 1006));  // no provider
  EXPECT_FALSE(OptionIteratorHasProvider(&options));
  EXPECT_FALSE(OptionIteratorNext(&options));

  instance_->settingsProvider = TestProvider;
  // A provider alone is not enough: the item id must be known as well.
  EXPECT_FALSE(OptionIteratorInit(&options, instance_, settings_, 9999));  // no such item
  settings_->iPaperSource = 7;
  ASSERT_TRUE(OptionIteratorInit(&options, instance_, settings_, 1006));
  EXPECT_TRUE(OptionIteratorHasProvider(&options));
  EXPECT_EQ(options.optionCount, 3);
  // After initialisation the iterator stands before the first option, and the first call of
  // OptionIteratorNext moves it to 0.
  EXPECT_EQ(options.index, -1);
  // Initialisation has already asked the provider for the option count, so the counter is reset
  // only now.
  gProviderQueries = 0;
  EXPECT_EQ(OptionIteratorQuery(&options, kProviderMaxCopies | ItemIdToSettingOffset(1005),
                                nullptr),
            0);  // no current option: the provider is not asked
  EXPECT_EQ(gProviderQueries, 0);
  std::string allowed;
  while (OptionIteratorNext(&options)) allowed += OptionIteratorIsAllowed(&options) ? 'y' : 'n';
  EXPECT_EQ(allowed, "yny");
  EXPECT_FALSE(OptionIteratorSeek(&options, 3));
  EXPECT_FALSE(OptionIteratorSeek(&options, -1));
  // Seeking takes any index from 0 to 2, even option 1, which the walk reported as not allowed. It
  // also writes the index into the record, so the copies query gives 100 * (1 + 1) = 200.
  EXPECT_TRUE(OptionIteratorSeek(&options, 1));
  EXPECT_EQ(OptionIteratorQuery(&options, kProviderMaxCopies | ItemIdToSettingOffset(1005),
                                nullptr),
            200);
  EXPECT_EQ(settings_->iPaperSource, 1);
  // Walking and seeking leave their last index in the record. Only this call brings back the 7
  // that was there at initialisation, so a caller must not leave it out.
  OptionIteratorRestore(&options);
  EXPECT_EQ(settings_->iPaperSource, 7);
}

}  // namespace
