// Device capabilities answered from the model's tables and rules over a working record: counts
// and lists, the fields a capability needs, the gates, the custom size limits, and the working
// record of a whole question.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/model/capabilities.h"
#include "settings/settings.h"
#include "settings/testing/instance-fixture.h"
#include "shared/command-script.h"
#include "shared/driver-callback-table.h"
#include "shared/rule-stream.h"

namespace {

// Asks the model for device capabilities and compares the answers with fixed values. Most tests
// change a working copy of the instance's defaults, or its printer part, and then call
// `AnswerDeviceCapability` on that copy; the one on a whole question goes through
// `QueryDeviceCapability`, which gets its record from the host's loading service. Lists are asked
// for twice, first with no output for the count and then with a buffer of that size. Later tests
// replace the descriptor, the callback table, the model hook or the settings provider of the
// instance to reach answers the built-in models do not give.
constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

class Capabilities : public ::testing::Test {
 protected:
  // `language_` is declared before `fixture_` because the fixture's initializer reads it. The
  // defaults must be initialized before they are copied, or the working record would be a copy of
  // an unprepared one.
  explicit Capabilities(int model = 0)
      : language_(LoadLibraryW(kVelmarL)),
        fixture_({.modelIndex = model, .languageModule = language_}) {
    InitDefaultSettings(fixture_.instance(), model);
    settings_ = fixture_.CopyOfDefaults();
  }
  ~Capabilities() override { FreeLibrary(language_); }

  // With a null output only the count or the scalar answer comes back; -1 stands for a capability
  // that is not answered.
  LONG Ask(WORD capability, void* output = nullptr) {
    return AnswerDeviceCapability(fixture_.instance(), settings_, capability, output);
  }
  // Points into the working record itself, so a printer option set through it takes effect at the
  // next `Ask`.
  PrinterSettings* Printer() { return PrinterPartOf(fixture_.instance(), settings_); }
  // The names a list capability writes, `chars` characters each.
  std::vector<std::u16string> Names(WORD capability, int chars) {
    // A refused capability (-1) and an empty list (0) both come back as an empty vector; a test
    // that must tell them apart calls `Ask` itself.
    LONG count = Ask(capability);
    if (count <= 0) return {};
    // The slots are filled with '#' rather than zeros, so a name written without its terminator
    // runs on into the filler and fails the comparison instead of looking complete.
    std::vector<WCHAR> slots(static_cast<size_t>(count) * chars, u'#');
    EXPECT_EQ(Ask(capability, slots.data()), count);
    std::vector<std::u16string> names;
    // Each name starts at a fixed multiple of `chars` and is read up to its terminator, so a wrong
    // slot width shows as shifted names.
    for (LONG i = 0; i < count; ++i) names.emplace_back(slots.data() + i * chars);
    return names;
  }
  // `perEntry` is the number of T values one counted entry takes: two resolutions of two LONGs
  // each need four elements although the count is 2.
  template <class T>
  std::vector<T> List(WORD capability, size_t perEntry = 1) {
    LONG count = Ask(capability);
    if (count <= 0) return {};
    std::vector<T> entries(static_cast<size_t>(count) * perEntry);
    EXPECT_EQ(Ask(capability, entries.data()), count);
    return entries;
  }

  HMODULE language_;
  InstanceFixture fixture_;
  CompleteDevmode* settings_;
};

TEST_F(Capabilities, ScalarAnswers) {
  // Stops at once when the language module did not load, rather than letting the table below
  // report the consequences row by row.
  ASSERT_NE(language_, nullptr);
  struct Case {
    WORD capability;
    LONG expected;
  };
  // The extents pack the length into the high word and the width into the low one, in tenths of a
  // millimetre: the smallest paper is 1001 wide and 1397 long, the largest 3302 by 4580. The
  // custom size test below meets the same four limits. The last three rows are numbers that are
  // not answered.
  const Case cases[] = {
      {DC_FIELDS, 0x0400FF0F},
      {DC_PAPERS, 19},
      {DC_PAPERSIZE, 19},
      {DC_PAPERNAMES, 19},
      {DC_MINEXTENT, 1397 * 65536 + 1001},
      {DC_MAXEXTENT, 4580 * 65536 + 3302},
      {DC_BINS, 4},
      {DC_BINNAMES, 4},
      {DC_DUPLEX, 1},
      {DC_SIZE, 220},
      {DC_EXTRA, 2160},
      {DC_VERSION, 0x401},
      {DC_DRIVER, 0x11E},
      {DC_ENUMRESOLUTIONS, 2},
      {DC_FILEDEPENDENCIES, 15},
      {DC_TRUETYPE, DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_DOWNLOAD_OUTLINE},
      {DC_ORIENTATION, 90},
      {DC_COPIES, 9999},
      {DC_BINADJUST, DCBA_FACEDOWNRIGHT},
      {DC_EMF_COMPLIANT, 1},
      {DC_DATATYPE_PRODUCED, 2},
      {DC_COLLATE, 1},
      {DC_MANUFACTURER, -1},
      {DC_MODEL, -1},
      {DC_PERSONALITY, 1},
      {DC_PRINTRATE, 90},
      {DC_PRINTRATEUNIT, PRINTRATEUNIT_PPM},
      {DC_PRINTERMEM, 12 * 1024},
      {DC_STAPLE, 1},  // the finisher is installed by default
      {DC_PRINTRATEPPM, 90},
      {DC_COLORDEVICE, 0},
      {DC_NUP, 6},
      {DC_MEDIATYPENAMES, -1},
      {DC_MEDIATYPES, -1},
      {36, -1},
      {0, -1},
      {0xFFFF, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.capability), c.expected) << c.capability;
}

TEST_F(Capabilities, CapabilitiesThatNeedAFieldOfTheRecord) {
  struct Case {
    WORD capability;
    DWORD field;
    // The answer once the field's flag is cleared. Duplex differs from the rest: it answers 0, not
    // supported, where the others answer -1.
    LONG without;
  };
  const Case cases[] = {
      {DC_PAPERS, DM_PAPERSIZE, -1},
      {DC_PAPERSIZE, DM_PAPERSIZE, -1},
      {DC_PAPERNAMES, DM_PAPERSIZE, -1},
      {DC_BINS, DM_DEFAULTSOURCE, -1},
      {DC_BINNAMES, DM_DEFAULTSOURCE, -1},
      {DC_DUPLEX, DM_DUPLEX, 0},
      {DC_TRUETYPE, DM_TTOPTION, -1},
      {DC_COPIES, DM_COPIES, -1},
      {DC_COLLATE, DM_COLLATE, -1},
      {DC_COLORDEVICE, DM_COLOR, -1},
      {DC_ENUMRESOLUTIONS, DM_PRINTQUALITY | DM_YRESOLUTION, -1},
  };
  // Kept so that each row starts from the full set of flags and lacks its own field alone.
  DWORD fields = settings_->dm.dmFields;
  for (const Case& c : cases) {
    settings_->dm.dmFields = fields & ~c.field;
    EXPECT_EQ(Ask(c.capability), c.without) << c.capability;
    settings_->dm.dmFields = fields;
  }
  // Either resolution field is enough.
  settings_->dm.dmFields = fields & ~DWORD{DM_PRINTQUALITY};
  EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS), 2);
}

TEST_F(Capabilities, PaperCodesSizesAndNames) {
  // The order is part of the answer, since codes, sizes and names are matched by position: code 9
  // (A4) is at index 7, code 1 (Letter) at index 3 and 256, the custom paper, at index 18. The
  // checks below rely on these positions.
  EXPECT_EQ(List<WORD>(DC_PAPERS), (std::vector<WORD>{260, 3, 5, 1, 7, 6, 8, 9, 11, 457, 12, 13,
                                                      262, 257, 258, 14, 259, 480, 256}));
  // Both values lie within the model's extents and differ from each other, so a swapped width and
  // length would show.
  settings_->dm.dmPaperWidth = 1234;
  settings_->dm.dmPaperLength = 2345;
  // The sizes must be the same for both orientations: landscape does not exchange x and y.
  for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
    settings_->dm.dmOrientation = orientation;
    std::vector<POINT> sizes = List<POINT>(DC_PAPERSIZE);
    // An assertion rather than an expectation, because the lines after it index up to 18.
    ASSERT_EQ(sizes.size(), 19u);
    EXPECT_EQ(sizes[7].x, 2100) << orientation;  // A4
    // The model's own value, one less than the nominal 2970 of A4.
    EXPECT_EQ(sizes[7].y, 2969) << orientation;
    EXPECT_EQ(sizes[3].x, 2159) << orientation;  // Letter
    EXPECT_EQ(sizes[3].y, 2794) << orientation;
    EXPECT_EQ(sizes[18].x, 1234) << orientation;  // the record's own custom size
    EXPECT_EQ(sizes[18].y, 2345) << orientation;
  }
  std::vector<std::u16string> names = Names(DC_PAPERNAMES, kCapabilityNameChars);
  ASSERT_EQ(names.size(), 19u);
  EXPECT_EQ(names[0], u"12 x 18 pollici");
  EXPECT_EQ(names[7], u"A4");
  EXPECT_EQ(names[18], u"Formato carta personalizzato...");
}

TEST_F(Capabilities, SourcesFollowTheInstalledTrays) {
  // The sources keep the order of the list, not of their codes: codes 1, 3 and 2 are trays 1, 2
  // and 3, as the names at the same positions show.
  EXPECT_EQ(List<WORD>(DC_BINS), (std::vector<WORD>{7, 1, 3, 2}));
  EXPECT_EQ(Names(DC_BINNAMES, kCapabilityBinNameChars),
            (std::vector<std::u16string>{u"Selezione automatica", u"Vassoio 1", u"Vassoio 2",
                                         u"Vassoio 3"}));
  // These two options together add four sources at the end, so the list grows from four to eight
  // and its last name belongs to code 260.
  Printer()->OptLCTTAVRIK = 1;
  Printer()->OptTray7 = 1;
  EXPECT_EQ(List<WORD>(DC_BINS), (std::vector<WORD>{7, 1, 3, 2, 257, 258, 259, 260}));
  EXPECT_EQ(Names(DC_BINNAMES, kCapabilityBinNameChars).back(), u"Vassoio 7");
}

TEST_F(Capabilities, OtherLists) {
  // Each resolution is a pair of horizontal and vertical values, hence two LONGs per entry and
  // four values for a count of 2.
  EXPECT_EQ(List<LONG>(DC_ENUMRESOLUTIONS, 2), (std::vector<LONG>{300, 300, 600, 600}));
  EXPECT_EQ(List<DWORD>(DC_NUP), (std::vector<DWORD>{1, 2, 4, 6, 9, 16}));
  EXPECT_EQ(Names(DC_DATATYPE_PRODUCED, kCapabilityNameChars),
            (std::vector<std::u16string>{u"RAW", u"EMF"}));
  EXPECT_EQ(Names(DC_PERSONALITY, kCapabilityPersonalityChars),
            (std::vector<std::u16string>{u"PCL 5e"}));
  EXPECT_EQ(Names(DC_FILEDEPENDENCIES, kCapabilityNameChars),
            (std::vector<std::u16string>{u"VelmarL.DLL", u"VelmarX.DLL", u"VelmarC.DLL",
                                         u"VelmarP.DLL", u"Velmar.HLP", u"VelmarJ.DLL",
                                         u"VelmarQ.EXE", u"VelmarS.DLL", u"VelmarKX.DLL",
                                         u"VelmarNT.QCF", u"VelmarCF.DLL", u"VelmarZK.DLL",
                                         u"VelmarZU.DLL", u"VelmarWK.DLL", u"VelmarWU.DLL"}));
}

TEST_F(Capabilities, MediaReadyPapersAreThoseOfPresentTrays) {
  PrinterSettings* printer = Printer();
  // Everything is emptied first, the bypass and large-capacity fields included, so that the lists
  // below hold nothing but what the test puts in.
  for (LONG* tray :
       {&printer->AvailableSizesTray1, &printer->AvailableSizesTray2, &printer->AvailableSizesTray3,
        &printer->AvailableSizesTray4, &printer->AvailableSizesTray5, &printer->AvailableSizesTray6,
        &printer->AvailableSizesTray7, &printer->AvailableSizesLCT, &printer->AvailableSizesBypass,
        &printer->AvailableSizesOneSheetBypass})
    *tray = 0;
  // No loaded paper is an empty list, answered with 0, not the -1 of a capability that is not
  // answered.
  EXPECT_EQ(Ask(DC_MEDIAREADY), 0);
  // These fields have their own numbering, not the DEVMODE paper codes: A4 is 8 here and 9 there.
  printer->AvailableSizesTray1 = 8;   // A4
  printer->AvailableSizesTray4 = 1;   // 12 x 18 in, in a tray that is not installed
  printer->AvailableSizesBypass = 4;  // Letter: the bypass never counts
  EXPECT_EQ(Names(DC_MEDIAREADY, kCapabilityNameChars), (std::vector<std::u16string>{u"A4"}));
  // With this option tray 4 counts as present. Its paper comes first although tray 1 holds the A4,
  // because the names follow the paper list, where 12 x 18 is at index 0 and A4 at index 7.
  printer->OptLCTMOLVENA = 1;
  EXPECT_EQ(Names(DC_MEDIAREADY, kCapabilityNameChars),
            (std::vector<std::u16string>{u"12 x 18 pollici", u"A4"}));
}

TEST_F(Capabilities, StapleFollowsTheFinishingOptions) {
  PrinterSettings* printer = Printer();
  LONG* options[] = {&printer->OptBookletFinisher, &printer->OptFinisherAFE,
                     &printer->OptBookletProcessor};
  // All three have to be off before the first check, since a finisher is installed by default.
  for (LONG* option : options) *option = 0;
  EXPECT_EQ(Ask(DC_STAPLE), 0);
  for (LONG* option : options) {
    *option = 1;
    // The option is cleared again after this check, so each one is shown to be enough by itself.
    EXPECT_EQ(Ask(DC_STAPLE), 1);
    *option = 0;
  }
}

TEST_F(Capabilities, SettingsDecideCopiesCollateAndMemory) {
  Printer()->HWCollator = 0;
  // A missing collator gives 0, while a record without the collate field gives -1.
  EXPECT_EQ(Ask(DC_COLLATE), 0);
  Printer()->iPrinterMemory = 64;
  EXPECT_EQ(Ask(DC_PRINTERMEM), 64 * 1024);
  Printer()->iPrinterMemory = 0x7FFFFFFF;  // kilobytes that a 32-bit answer cannot hold
  // Times 1024 the value would overflow, so the answer stops at the largest LONG.
  EXPECT_EQ(Ask(DC_PRINTERMEM), 0x7FFFFFFF);
  Printer()->iPrinterMemory = -5;
  EXPECT_EQ(Ask(DC_PRINTERMEM), 0);
  for (short source : {short{7}, short{4}, short{999}}) {
    settings_->dm.dmDefaultSource = source;  // listed or not, every source allows 9999
    EXPECT_EQ(Ask(DC_COPIES), 9999) << source;
  }
}

class PrintRate : public Capabilities, public ::testing::WithParamInterface<int> {
 protected:
  // The test framework sets the parameter before it constructs the fixture, so `GetParam` may
  // already be used here to choose the model.
  PrintRate() : Capabilities(GetParam()) {}
};

TEST_P(PrintRate, ComesFromTheModelsRecord) {
  // Indexed by the model number, so the values given to the suite below must stay within 0 to 2.
  const LONG expected[] = {90, 110, 135};
  EXPECT_EQ(Ask(DC_PRINTRATEPPM), expected[GetParam()]);
  EXPECT_EQ(Ask(DC_PRINTRATE), expected[GetParam()]);
  EXPECT_EQ(Ask(DC_PRINTRATEUNIT), PRINTRATEUNIT_PPM);
  // The models differ in speed but share the number of papers.
  EXPECT_EQ(Ask(DC_PAPERS), 19);
}

INSTANTIATE_TEST_SUITE_P(Models, PrintRate, ::testing::Values(0, 1, 2));

// The models' PCL model record has no memory list: every model answers the setting in KB.
class PrinterMemory : public Capabilities, public ::testing::WithParamInterface<int> {
 protected:
  PrinterMemory() : Capabilities(GetParam()) {}
};

TEST_P(PrinterMemory, IsTheSettingInKilobytesWithoutAMemoryList) {
  const auto* pcl =
      static_cast<const PclModelRecord*>(kModelTable[GetParam()].descriptor->pclModelRecord);
  ASSERT_NE(pcl, nullptr);
  // The absence of both lists is the condition for the answers below; with a list the setting
  // would be an index instead of an amount.
  EXPECT_EQ(pcl->classMemory, nullptr);
  EXPECT_EQ(pcl->class6Memory, nullptr);
  EXPECT_EQ(Ask(DC_PRINTERMEM), 12 * 1024);
  Printer()->iPrinterMemory = 3;
  // The setting is multiplied by 1024: 3 gives 3072.
  EXPECT_EQ(Ask(DC_PRINTERMEM), 3 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Models, PrinterMemory, ::testing::Values(0, 1, 2));

// A model whose PCL model record holds memory lists: the setting picks an entry. The lists are
// {count, kilobytes}.
constexpr LONG kClassMemory[] = {3, 2048, 4096, 16384};
// The first element is the count, so entry i is element i + 1: index 1 gives 32768, and index 2
// equals the count and is already past the end.
constexpr LONG kClass6Memory[] = {2, 8192, 32768};

// Works on copies of the first model's records, so the shared model table is left as it is for the
// other tests.
struct MemoryListModel {
  MemoryListModel(ULONG_PTR printerClass, bool withLists) {
    pcl = *static_cast<const PclModelRecord*>(kModelTable[0].descriptor->pclModelRecord);
    pcl.classMemory = withLists ? kClassMemory : nullptr;
    pcl.class6Memory = withLists ? kClass6Memory : nullptr;
    descriptor = *kModelTable[0].descriptor;
    // The descriptor points at a member of the same object, so the object must not be copied or
    // moved, and it must outlive the instance that uses the descriptor.
    descriptor.pclModelRecord = &pcl;
    descriptor.printerClass = printerClass;
  }
  PclModelRecord pcl;
  ModelDescriptor descriptor;
};

TEST(PrinterMemoryLists, TheSettingPicksAnEntryOfThePrinterClassList) {
  // This test has no fixture class, so it loads the module itself and frees it after the loop,
  // when the last instance is gone.
  HMODULE language = LoadLibraryW(kVelmarL);
  struct Case {
    ULONG_PTR printerClass;
    bool withLists;
    // An index into the list when there is one, otherwise the amount of memory itself.
    LONG setting;
    LONG expected;
  };
  // For example, class 1 with setting 2 takes the third entry, 16384, and multiplies it, while
  // class 4 takes the same entry and divides it, giving 16. Without lists class 4 divides the
  // setting: 4096 gives 4.
  const Case cases[] = {
      // Classes 1-3: the classes' list, entry times 1024; an index past the count gives 0.
      {1, true, 0, 2048 * 1024},
      {2, true, 2, 16384 * 1024},
      {3, true, 1, 4096 * 1024},
      {1, true, 3, 0},
      {1, true, -1, 0},
      {1, false, 5, 5 * 1024},
      // Class 4: the entry (or the setting) divided by 1024.
      {4, true, 2, 16},
      {4, true, 3, 0},
      {4, false, 4096, 4},
      // Class 6: its own list.
      {6, true, 1, 32768 * 1024},
      {6, true, 2, 0},
      {6, false, 7, 7 * 1024},
      // Other classes have no memory.
      {5, true, 1, 0},
      {7, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.printerClass << " lists " << c.withLists
                                    << " setting " << c.setting);
    // Declared before the fixture and so destroyed after it: the instance holds a pointer to this
    // descriptor.
    MemoryListModel model(c.printerClass, c.withLists);
    InstanceFixture fixture({.descriptor = &model.descriptor, .languageModule = language});
    InitDefaultSettings(fixture.instance(), 0);
    CompleteDevmode* settings = fixture.CopyOfDefaults();
    PrinterPartOf(fixture.instance(), settings)->iPrinterMemory = c.setting;
    EXPECT_EQ(AnswerDeviceCapability(fixture.instance(), settings, DC_PRINTERMEM, nullptr),
              c.expected);
  }
  FreeLibrary(language);
}

TEST_F(Capabilities, TheCustomSizeStaysWithinTheModelsExtents) {
  struct Case {
    WORD size, extra;
    DWORD fields;
    short width, length;
    short expectedWidth, expectedLength;
  };
  // In the first row 5000 is cut to 3302 and 100 raised to 1397. Each field is taken by its own
  // flag: in the third row the width 500 becomes 1001 while the length keeps 777. The last two
  // rows show that the size limit applies to `dmSize` and `dmDriverExtra` together: 156 + 63 = 219
  // is refused, 156 + 64 = 220 is accepted.
  const Case cases[] = {
      {220, 0, DM_PAPERWIDTH | DM_PAPERLENGTH, 5000, 100, 3302, 1397},
      {220, 0, DM_PAPERWIDTH | DM_PAPERLENGTH, 2000, 3000, 2000, 3000},
      {220, 0, DM_PAPERWIDTH, 500, 3000, 1001, 777},
      {220, 0, DM_PAPERLENGTH, 500, 9000, 888, 4580},
      {220, 0, DM_PAPERSIZE, 5000, 5000, 888, 777},    // no size fields: nothing taken
      {156, 63, DM_PAPERWIDTH, 5000, 5000, 888, 777},  // too small a DEVMODE
      {156, 64, DM_PAPERWIDTH, 5000, 5000, 3302, 777},
  };
  for (const Case& c : cases) {
    // Both starting values are below the model's minimum, so a field that was not taken can be
    // told from one that was limited.
    settings_->dm.dmPaperWidth = 888;
    settings_->dm.dmPaperLength = 777;
    DEVMODEW devmode{};
    devmode.dmSize = c.size;
    devmode.dmDriverExtra = c.extra;
    devmode.dmFields = c.fields;
    devmode.dmPaperWidth = c.width;
    devmode.dmPaperLength = c.length;
    LimitCustomPaperSize(fixture_.instance(), settings_, &devmode);
    EXPECT_EQ(settings_->dm.dmPaperWidth, c.expectedWidth) << c.width;
    EXPECT_EQ(settings_->dm.dmPaperLength, c.expectedLength) << c.length;
  }
  // A null DEVMODE must leave the record unchanged.
  settings_->dm.dmPaperWidth = 888;
  LimitCustomPaperSize(fixture_.instance(), settings_, nullptr);
  EXPECT_EQ(settings_->dm.dmPaperWidth, 888);
}

// The host's settings loading, as the driver callback table offers it: the instance's defaults
// with the DEVMODE's paper fields, unless the test makes it fail.
bool gLoadFails = false;
int gLoads = 0;
// Copies the defaults and does not read `devmode`, so a custom size in the answer can only have
// been applied by the question itself, after the loading.
LONG_PTR LoadForTest(DriverInstance* instance, HANDLE printer, CompleteDevmode* settings,
                     LPCWSTR printerName, const DEVMODEW* devmode) {
  // Counted before the failure check, so a failed loading counts too.
  ++gLoads;
  if (gLoadFails) return 0;
  // The copy covers `completeSize` bytes, which takes in the private parts behind the public
  // DEVMODE.
  memcpy(settings, instance->defaultSettings, instance->completeSize);
  return 1;
}

TEST_F(Capabilities, AWholeQuestionWorksOnItsOwnRecord) {
  DriverCallbackTable table{};
  table.hostServices.loadPrinterSettings = LoadForTest;
  DriverInstance* instance = fixture_.instance();
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  devmode.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
  // Beyond the widest paper, so it is answered as 3302; the length of 2000 is within the limits
  // and passes unchanged.
  devmode.dmPaperWidth = 5000;
  devmode.dmPaperLength = 2000;

  // Without the host's loading there is no working record.
  EXPECT_EQ(QueryDeviceCapability(instance, nullptr, DC_PAPERS, u"P", nullptr, nullptr), -1);
  instance->callbackTable = &table;
  // Sized for the model's 19 papers, since this call passes its buffer without asking for the
  // count first.
  std::vector<POINT> sizes(19);
  EXPECT_EQ(QueryDeviceCapability(instance, nullptr, DC_PAPERSIZE, u"P", sizes.data(), &devmode),
            19);
  EXPECT_EQ(sizes[18].x, 3302);
  EXPECT_EQ(sizes[18].y, 2000);
  EXPECT_EQ(QueryDeviceCapability(instance, nullptr, DC_COPIES, u"P", nullptr, nullptr), 9999);
  // The instance's defaults are not the working record.
  EXPECT_NE(instance->defaultSettings->dm.dmPaperWidth, 3302);
  gLoadFails = true;
  EXPECT_EQ(QueryDeviceCapability(instance, nullptr, DC_COPIES, u"P", nullptr, nullptr), -1);
  // Three of the four questions reach the loading: the first had no callback table, and the failed
  // one is counted.
  EXPECT_EQ(gLoads, 3);
}

// A model hook service that adds one paper beyond the model's table.
LONG_PTR HookWithOneMorePaper(DriverInstance* instance, void* deviceOrInstance,
                              CompleteDevmode* settings, int hook, void* record, LONG_PTR) {
  // Static because the paper record handed out below keeps pointers to it after the hook returns.
  static const PaperGeometry kGeometry = {600, 900, 500, 800, 50, 50};
  switch (hook) {
    // Raises the count from 19 to 20, which makes index 19 the added paper. Returning 1 says that
    // the hook has answered, and 0 leaves the answer to the model's own table.
    case kModelHookPaperCount:
      *static_cast<LONG*>(record) = 20;
      return 1;
    case kModelHookPaperRecord:
      // The paper asked about is the record's current `iPaperSize`, which the caller sets to each
      // index in turn.
      if (settings->iPaperSize != 19) return 0;
      *static_cast<PaperRecord*>(record) = {300,        0, &kGeometry, &kGeometry, 0,
                                            kPaperInch, 0, nullptr,    nullptr};
      return 1;
    case kModelHookPaperName:
      if (settings->iPaperSize != 19) return 0;
      // The size of the literal is in bytes and includes its terminator.
      memcpy(record, u"Hook paper", sizeof u"Hook paper");
      return 1;
    default:
      return 0;
  }
}

TEST_F(Capabilities, TheModelHookMayAddPapers) {
  fixture_.instance()->callModelHook = HookWithOneMorePaper;
  // A value other than the first or last index, so that a walk that left its own index behind
  // would be noticed.
  settings_->iPaperSize = 3;
  std::vector<WORD> codes = List<WORD>(DC_PAPERS);
  ASSERT_EQ(codes.size(), 20u);
  EXPECT_EQ(codes[19], 300);
  std::vector<POINT> sizes = List<POINT>(DC_PAPERSIZE);
  ASSERT_EQ(sizes.size(), 20u);
  // The geometry's 600 by 900 at 300 to the inch is 2 by 3 inches, which is 508 by 762 tenths of a
  // millimetre.
  EXPECT_EQ(sizes[19].x, 508);
  EXPECT_EQ(sizes[19].y, 762);
  EXPECT_EQ(Names(DC_PAPERNAMES, kCapabilityNameChars).back(), u"Hook paper");
  EXPECT_EQ(settings_->iPaperSize, 3);  // the record's own paper is kept
}

}  // namespace

namespace {

// A settings provider with three papers (the second never allowed), two sources, one
// resolution, two TrueType options, two duplex options, one colour and one collate option.
constexpr ModelRuleStream kNeverAllowed[] = {0, kRuleEnd};
// Like the hook, it answers for the option the record currently holds: the caller sets the item's
// field to an index and asks again. Count and rule queries carry the setting's offset in their low
// part.
LONG_PTR ProviderForTest(DriverInstance* instance, CompleteDevmode* settings, LONG query,
                         void* output) {
  auto setting = [](int item) { return ItemIdToSettingOffset(item); };
  auto text = [&](const char16_t* name, size_t bytes) {
    // Without an output buffer the text query still reports success.
    if (output) memcpy(output, name, bytes);
    return 1;
  };
  struct Count {
    int item;
    LONG options;
  };
  for (Count c : {Count{1002, 3}, Count{1006, 2}, Count{1015, 1}, Count{1009, 2}, Count{1008, 2},
                  Count{1007, 1}, Count{1010, 1}})
    if (query == (kProviderOptionCount | setting(c.item))) return c.options;
  // A null rule means the option is allowed; paper 1 alone gets a rule. This test has to come
  // before the general one below, which would otherwise answer 0 for it as well.
  if (query == (kProviderOptionRule | setting(1002)))
    return settings->iPaperSize == 1 ? reinterpret_cast<LONG_PTR>(kNeverAllowed) : 0;
  if ((query & 0xFFFF0000) == kProviderOptionRule) return 0;
  LONG paper = settings->iPaperSize;
  switch (query) {
    case kProviderUnitsPerInch:
      return 300;
    case 1:
      // The code contains the index, so the list shows which paper was left out: 100 and 102
      // without 101.
      return 100 + paper;
    case 2:
      return paper == 0 ? text(u"Paper 0", sizeof u"Paper 0") : text(u"Paper 2", sizeof u"Paper 2");
    case 3:
      // At the provider's 300 units to the inch, paper 0 is 300 wide, one inch or 254 tenths of a
      // millimetre, and paper 2 is 900 wide, or 762. The common length of 600 gives 508.
      return 300 * (paper + 1);
    case 4:
      return 600;
    case 15:
      return 270;
    case 16:
      return 10 + settings->iPaperSource;
    case 17:
      return text(u"Bin", sizeof u"Bin");
    case 19:
    case 20:
      return 1200;
    case 24:
      // The two options give different bits, which the capability joins: 1 | 8 = 9.
      return settings->iTTOption == 0 ? 1 : 8;
    case 46:
      return settings->iDuplex + 1;
    case 47:
      return 1;
    case 48:
      return 1;
    case 63:
      return 1;
    case 64:
      // Only the last paper is reported as loaded, so the media-ready list has one name where the
      // paper list has two.
      return paper == 2;
    default:
      return 0;
  }
}

TEST_F(Capabilities, AProviderAnswersTheListsFromItsOptions) {
  fixture_.instance()->settingsProvider = ProviderForTest;
  // Outside the provider's three papers, so the walk cannot leave this value behind by chance.
  settings_->iPaperSize = 7;
  EXPECT_EQ(List<WORD>(DC_PAPERS), (std::vector<WORD>{100, 102}));
  std::vector<POINT> sizes = List<POINT>(DC_PAPERSIZE);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].x, 254);
  EXPECT_EQ(sizes[1].x, 762);
  EXPECT_EQ(sizes[1].y, 508);
  EXPECT_EQ(Names(DC_PAPERNAMES, kCapabilityNameChars),
            (std::vector<std::u16string>{u"Paper 0", u"Paper 2"}));
  EXPECT_EQ(Names(DC_MEDIAREADY, kCapabilityNameChars), (std::vector<std::u16string>{u"Paper 2"}));
  EXPECT_EQ(List<WORD>(DC_BINS), (std::vector<WORD>{10, 11}));
  EXPECT_EQ(Names(DC_BINNAMES, kCapabilityBinNameChars),
            (std::vector<std::u16string>{u"Bin", u"Bin"}));
  EXPECT_EQ(List<LONG>(DC_ENUMRESOLUTIONS, 2), (std::vector<LONG>{1200, 1200}));
  struct Case {
    WORD capability;
    LONG expected;
  };
  // The DEVMODE size remains the 220 it is without a provider, while the copies fall from 9999 to
  // 1 and the smallest extent becomes 0.
  const Case cases[] = {{DC_TRUETYPE, 9},      {DC_DUPLEX, 1}, {DC_COLORDEVICE, 0}, {DC_COLLATE, 1},
                        {DC_ORIENTATION, 270}, {DC_SIZE, 220}, {DC_MINEXTENT, 0},   {DC_COPIES, 1}};
  for (const Case& c : cases) EXPECT_EQ(Ask(c.capability), c.expected) << c.capability;
  settings_->dm.dmFields &= ~DWORD{DM_PAPERSIZE};
  EXPECT_EQ(Ask(DC_PAPERS), -1);        // the record still needs the field
  EXPECT_EQ(settings_->iPaperSize, 7);  // every walk puts the item's value back
}

}  // namespace
