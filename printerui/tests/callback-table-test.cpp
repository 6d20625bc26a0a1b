// The driver callback table as the UI core sees it, and the entries of item and host events.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "printerui/printerui-private.h"
#include "settings/model/capabilities.h"
#include "settings/model/model-settings.h"
#include "printerui/testing/driver-fixture.h"

namespace {

// Calls the driver callback table slot by slot on a private copy of an instance's default settings
// and checks both the returned values and the fields changed in the record. The fixture creates
// its own driver instance, copies the defaults into record_, and hands that record out through
// settings(). Tests put fields into a known state first, because calls change the record in place
// and several case tables rely on the state the row before left behind. The host services, a part
// of the same table, take their request by pointer, and a null request is tested as a case of its
// own.
class CallbackTable : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    instance_ = CreateDriverInstance(0, FALSE);
    ASSERT_NE(instance_, nullptr);
    // The record takes the instance's full completeSize, not just sizeof(CompleteDevmode), because
    // parts such as the runtime settings are found through the instance and the record together.
    record_.resize(instance_->completeSize);
    memcpy(record_.data(), instance_->defaultSettings, record_.size());
  }
  void TearDown() override {
    FreeDriverInstance(instance_);
    // Cleared before the base class tears down, so that it does not meet a pointer to the freed
    // instance.
    instance_ = nullptr;
    DriverInstances::TearDown();
  }
  CompleteDevmode* settings() { return reinterpret_cast<CompleteDevmode*>(record_.data()); }

  // Owns the bytes that settings() points into, so resizing it would make earlier pointers stale.
  std::vector<BYTE> record_;
};

TEST_F(CallbackTable, Has119FilledSlotsThenAZeroEntry) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  void* slots[120];
  // Copies the table out as plain pointers so that the slots can be checked by number. This takes
  // the table to be nothing but pointer-sized entries, with the nested host services lying inline.
  memcpy(slots, table, sizeof slots);
  for (int slot = 0; slot < 119; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;
  EXPECT_EQ(slots[119], nullptr);
  EXPECT_EQ(table->hostServices.evaluateSettingExpression, EvaluateSettingExpression);
  EXPECT_EQ(table->hostServices.loadPrinterSettings, LoadPrinterSettings);
  // Each request returns the same table, so callers may keep the pointer.
  EXPECT_EQ(GetDriverCallbackTable(), table);
}

TEST_F(CallbackTable, TheAboutBoxListsTheSetsFilesThenTheAddOns) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  // Row numbers have gaps, so a list index is not a row number: index 4 is row 8. Valid indexes
  // run from 0 to 9, and the ones just outside, 10 and -1, answer -1.
  const LONG rows[] = {1, 2, 3, 5, 8, 13, 14, 24, 31, 33};
  ASSERT_EQ(table->getModuleListCount(instance_), LONG(std::size(rows)));
  for (LONG index = 0; index < LONG(std::size(rows)); ++index)
    EXPECT_EQ(table->getModuleListRow(instance_, index), rows[index]) << index;
  EXPECT_EQ(table->getModuleListRow(instance_, 10), -1);
  EXPECT_EQ(table->getModuleListRow(instance_, -1), -1);

  struct Case {
    LONG row;
    LONG stringId;
    const char16_t* file;
  };
  // Names are looked up by row number, not by list index. Rows 6 and 40 are unknown and give
  // string 0 together with a null file name, so callers must be ready for null.
  const Case cases[] = {
      {1, 764, u"VelmarL.DLL"},
      {6, 0, nullptr},
      // The printer interface DLL's own row is not listed but still named.
      {4, 763, u""},
      {31, 20100, u"VelmarZU.DLL"},
      {33, 10100, u"VelmarWU.DLL"},
      {40, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table->getModuleStringId(instance_, c.row), c.stringId) << c.row;
    LPCWSTR file = table->getModuleFileName(instance_, c.row);
    if (c.file)
      EXPECT_EQ(lstrcmpW(file, c.file), 0) << c.row;
    else
      EXPECT_EQ(file, nullptr) << c.row;
  }
  // Row 12 is absent from the list above but is still classed, so this query does not depend on a
  // row being listed.
  for (LONG row : {2, 5, 8, 12}) EXPECT_EQ(table->isKernelModeModule(instance_, row), 1) << row;
  for (LONG row : {1, 3, 33}) EXPECT_EQ(table->isKernelModeModule(instance_, row), 0) << row;
}

TEST_F(CallbackTable, SettingsAndModelValuesByTheirItems) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  settings()->fMirror = 1;
  settings()->fNegative = 0;
  settings()->iScale = 150;
  settings()->wRotation = 90;
  // Filling the padding with ones exposes a getter that reads more than wRotation itself, since
  // the result would then no longer be 90.
  settings()->wRotationPadding = 0xFFFF;
  settings()->iMultiImage = 4;
  // The paper unit lives in the runtime part of the record, which has to be located through the
  // instance.
  RuntimePartOf(instance_, settings())->iPaperUnits = 2;
  EXPECT_EQ(table->getMirror(instance_, settings()), 1);
  EXPECT_EQ(table->getNegative(instance_, settings()), 0);
  EXPECT_EQ(table->getScale(instance_, settings()), 150);
  EXPECT_EQ(table->getRotation(instance_, settings()), 90);
  EXPECT_EQ(table->getMultiImage(instance_, settings()), 4);
  EXPECT_EQ(table->getPaperUnits(instance_, settings()), 2);
  // The limits are in the unit reported below, 300 to the inch: a width of 1182 is 3.94 inches and
  // 3900 is 13 inches.
  EXPECT_EQ(table->getMinCustomPaperWidth(instance_, settings()), 1182);
  EXPECT_EQ(table->getMinCustomPaperHeight(instance_, settings()), 1650);
  EXPECT_EQ(table->getMaxCustomPaperWidth(instance_, settings()), 3900);
  EXPECT_EQ(table->getMaxCustomPaperHeight(instance_, settings()), 5409);
  EXPECT_EQ(table->getPaperDimensionUnit(instance_, settings()), 300);
  EXPECT_EQ(table->getPaperSizeCount(instance_, settings()), 19);
  // The item offset comes back with bit 15 set: 560 is 0x230, so the answer is 0x8230.
  EXPECT_EQ(table->getPaperSizeItemOffset(instance_), 0x8000 | 560);
  EXPECT_EQ(table->getOrientationItemOffset(instance_), 0x8000 | 556);
}

TEST_F(CallbackTable, WithoutASettingsProviderOnlyDefaultsAnswer) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  // 77 is a marker. With no provider the call returns 0 and must leave the output as the caller
  // initialised it.
  LONG answer = 77;
  EXPECT_EQ(table->queryProviderSetting(instance_, settings(), 5, &answer), 0);
  EXPECT_EQ(answer, 77);
  // The last argument is the default, handed back unchanged when no provider can answer.
  EXPECT_EQ(table->queryProviderOption(instance_, settings(), 5, 33), 33);
  EXPECT_EQ(table->queryProviderListA(instance_, 0), -1);
  EXPECT_EQ(table->queryProviderListB(instance_, 0), -1);
  EXPECT_EQ(table->canReloadPrinterSettings(instance_), 1);
}

TEST_F(CallbackTable, NoHandlerTakesAnItemEventYetAndHostEvent21IsAnswered) {
  UIHostEvent event = {};
  event.code = 2;
  EXPECT_EQ(instance_->dispatchItemEvent(214, &event, instance_, settings()), 0);
  // The first four bytes are the record's size, 67, in little-endian order, and the next is its
  // kind, 21. The remaining bytes are zero.
  BYTE record[67] = {67, 0, 0, 0, 21};
  auto extended = reinterpret_cast<const ExtendedJobRecord*>(record);
  EXPECT_EQ(instance_->handleModelHostEvent(instance_, nullptr, 0, nullptr, 21, extended), 1);
  // The record still says 21, so it is the event code passed as an argument that makes this call
  // go unanswered.
  EXPECT_EQ(instance_->handleModelHostEvent(instance_, nullptr, 0, nullptr, 20, extended), 0);
}

TEST_F(CallbackTable, DuplexModesNeedADuplexRequestTheModelCanPrint) {
  const HostServices& host = GetDriverCallbackTable()->hostServices;
  // The two fields count from different bases: dmDuplex follows Windows, where simplex is 1, while
  // iDuplex starts at 0. Mode 2 is thus stored as 3 and 2, and the two must change together.
  struct Case {
    LONG mode;
    short dmDuplex;
    LONG iDuplex;
  };
  // Modes outside 0-2 count as simplex.
  const Case cases[] = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 1, 0}, {-1, 1, 0}};
  // Without this field bit the request would be refused, as the last part of the test shows.
  settings()->dm.dmFields |= DM_DUPLEX;
  for (const Case& c : cases) {
    // Each row starts from two-sided settings, so the simplex rows pass only if both fields are
    // really written.
    settings()->dm.dmDuplex = 2;
    settings()->iDuplex = 1;
    EXPECT_EQ(host.setDuplexMode(instance_, settings(), &c.mode), 1) << c.mode;
    EXPECT_EQ(settings()->dm.dmDuplex, c.dmDuplex) << c.mode;
    EXPECT_EQ(settings()->iDuplex, c.iDuplex) << c.mode;
  }
  // With no mode there is nothing to set, which is reported as 0 and not treated as simplex.
  EXPECT_EQ(host.setDuplexMode(instance_, settings(), nullptr), 0);

  // Settings that do not ask for duplex printing cannot be switched to it.
  settings()->dm.dmFields &= ~DM_DUPLEX;
  settings()->dm.dmDuplex = 1;
  const LONG both = 1;
  // A refusal returns 0 and leaves dmDuplex as it was.
  EXPECT_EQ(host.setDuplexMode(instance_, settings(), &both), 0);
  EXPECT_EQ(settings()->dm.dmDuplex, 1);
}

TEST_F(CallbackTable, CopyCountsStayWithinOneAndTheModelMaximum) {
  const HostServices& host = GetDriverCallbackTable()->hostServices;
  struct Case {
    LONG requested;
    LONG stored;
  };
  // Requests are clamped, not refused: 12000 becomes 9999, while 0 and -4 become 1, and the call
  // still returns 1.
  const Case cases[] = {{1, 1}, {25, 25}, {9999, 9999}, {12000, 9999}, {0, 1}, {-4, 1}};
  for (const Case& c : cases) {
    // The marker lies outside the valid range, so a count that was not written back would show.
    LONG copiesSet = -7;
    EXPECT_EQ(host.setCopyCount(instance_, settings(), &c.requested, &copiesSet), 1);
    EXPECT_EQ(copiesSet, c.stored) << c.requested;
    // The Windows field and the driver's own field must hold the same clamped count as the one
    // reported.
    EXPECT_EQ(settings()->dm.dmCopies, c.stored) << c.requested;
    EXPECT_EQ(settings()->iCopies, c.stored) << c.requested;
  }
  // Without a request the record's own count is checked.
  settings()->dm.dmCopies = 20000;
  // Here 20000 is taken from dmCopies and brought down to 9999. The output pointer may be null
  // too.
  EXPECT_EQ(host.setCopyCount(instance_, settings(), nullptr, nullptr), 1);
  EXPECT_EQ(settings()->dm.dmCopies, 9999);
}

TEST_F(CallbackTable, PaperSourceListHoldsTheOfferedSourcesUpToTheMaximum) {
  const HostServices& host = GetDriverCallbackTable()->hostServices;
  WCHAR offeredNames[8 * kCapabilityBinNameChars] = {};
  // These names are the reference for the list below, which must give the same four in the same
  // order.
  ASSERT_EQ(QueryBinNames(instance_, offeredNames, settings()), 4);

  struct Case {
    LONG maxCount;
    int written;
  };
  // The codes in the order offered, which is not numeric. A source's place in this order is also
  // the position that the paper source test expects.
  const LONG codes[] = {7, 1, 3, 2};
  for (const Case& c : {Case{8, 4}, Case{4, 4}, Case{2, 2}}) {
    // One buffer holds maxCount codes followed by maxCount fixed-width names. A LONG has room for
    // two characters, hence the division by 2, and the extra LONG is spare. Filling with -1 makes
    // untouched entries visible.
    std::vector<LONG> entries(c.maxCount + c.maxCount * kCapabilityBinNameChars / 2 + 1, -1);
    EXPECT_EQ(host.getPaperSourceList(instance_, settings(), &c.maxCount, entries.data()), 1);
    // The names start after all the code slots, used or not: with maxCount 8 and four sources they
    // begin at entries[8], not entries[4].
    auto names = reinterpret_cast<const WCHAR*>(entries.data() + c.maxCount);
    for (int i = 0; i < c.written; ++i) {
      EXPECT_EQ(entries[i], codes[i]) << c.maxCount << " " << i;
      const WCHAR* name = names + i * kCapabilityBinNameChars;
      EXPECT_GT(lstrlenW(name), 0) << i;
      EXPECT_EQ(lstrcmpW(name, offeredNames + i * kCapabilityBinNameChars), 0) << i;
    }
    // Code slots beyond the offered sources are left untouched, so a caller has to initialise them
    // to find the end.
    for (int i = c.written; i < c.maxCount; ++i) EXPECT_EQ(entries[i], -1) << i;
  }

  LONG entries[64];
  const LONG none = 0;
  const LONG four = 4;
  // A maximum of zero, a null maximum and a null buffer are each refused with 0.
  EXPECT_EQ(host.getPaperSourceList(instance_, settings(), &none, entries), 0);
  EXPECT_EQ(host.getPaperSourceList(instance_, settings(), nullptr, entries), 0);
  EXPECT_EQ(host.getPaperSourceList(instance_, settings(), &four, nullptr), 0);
}

TEST_F(CallbackTable, PaperSourceChangesReportWhetherTheSourceStayed) {
  const HostServices& host = GetDriverCallbackTable()->hostServices;
  struct Case {
    LONG code;
    // The return value is 1 when the source was already the current one and 0 when it changed, so
    // 0 does not mean failure here.
    LONG_PTR unchanged;
    short dmDefaultSource;
    LONG iPaperSource;
    LONG position;
  };
  // Bit 15 only keeps the change quiet.
  const Case cases[] = {
      {7, 1, 7, 0, 0},          {7 | 0x8000, 1, 7, 0, 0}, {1, 0, 1, 1, 1},
      {3 | 0x8000, 0, 3, 2, 2}, {2, 0, 2, 3, 3},
  };
  // Starting at source 7 makes the first two rows requests for the current source. Each later row
  // starts from the source the row before selected.
  settings()->dm.dmDefaultSource = 7;
  settings()->iPaperSource = 0;
  for (const Case& c : cases) {
    LONG position[2] = {-9, -9};
    EXPECT_EQ(host.setPaperSource(instance_, settings(), &c.code, position), c.unchanged) << c.code;
    // Bit 15 must be stripped before storing: 3 | 0x8000 is kept as 3, and iPaperSource becomes
    // its index, 2, in the order 7, 1, 3, 2.
    EXPECT_EQ(settings()->dm.dmDefaultSource, c.dmDefaultSource) << c.code;
    EXPECT_EQ(settings()->iPaperSource, c.iPaperSource) << c.code;
    EXPECT_EQ(position[0], c.position) << c.code;
    // The second output is the number of sources offered.
    EXPECT_EQ(position[1], 4) << c.code;
  }
  LONG position[2] = {};
  // A null request only reports. The loop ended on source 2, the last of the four, so the position
  // is 3.
  EXPECT_EQ(host.setPaperSource(instance_, settings(), nullptr, position), 1);
  EXPECT_EQ(position[0], 3);
  // A source the settings do not offer has no position.
  const LONG bypass = 4;
  EXPECT_EQ(host.setPaperSource(instance_, settings(), &bypass, position), 0);
  EXPECT_EQ(position[0], -1);
}

TEST_F(CallbackTable, OrientationChangesReturnTheOrientationBefore) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  struct Case {
    short before;
    LONG requested;
    // The orientation before the call, also when the request is ignored, or -1 when the record
    // held neither portrait nor landscape.
    LONG_PTR result;
    short after;
  };
  const Case cases[] = {
      {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE, 1, DMORIENT_LANDSCAPE},
      {DMORIENT_LANDSCAPE, DMORIENT_PORTRAIT, 2, DMORIENT_PORTRAIT},
      {DMORIENT_LANDSCAPE, DMORIENT_LANDSCAPE, 2, DMORIENT_LANDSCAPE},
      {DMORIENT_PORTRAIT, 3, 1, DMORIENT_PORTRAIT},
      {DMORIENT_PORTRAIT, 0, 1, DMORIENT_PORTRAIT},
      // An orientation the record does not know is kept as it stands.
      {0, DMORIENT_LANDSCAPE, -1, 0},
      {7, DMORIENT_PORTRAIT, -1, 7},
  };
  for (const Case& c : cases) {
    settings()->dm.dmOrientation = c.before;
    // The driver's own field is 0 for portrait and 1 for landscape, while the Windows field uses 1
    // and 2, so both are set to agree before the call.
    settings()->iOrientation = c.before == DMORIENT_LANDSCAPE;
    EXPECT_EQ(table->hostServices.setOrientation(instance_, settings(), &c.requested), c.result)
        << c.before << " " << c.requested;
    EXPECT_EQ(settings()->dm.dmOrientation, c.after) << c.before << " " << c.requested;
    // isPortrait follows iOrientation, so this shows that both fields moved together. It is left
    // out for unknown orientations: with 7 in dmOrientation, iOrientation was set to 0, and the
    // two do not correspond.
    if (c.result != -1) {
      EXPECT_EQ(table->isPortrait(instance_, settings()), c.after == DMORIENT_PORTRAIT);
    }
  }
  settings()->dm.dmOrientation = DMORIENT_LANDSCAPE;
  // A null request reads the current orientation without changing it.
  EXPECT_EQ(table->hostServices.setOrientation(instance_, settings(), nullptr), 2);
}

TEST_F(CallbackTable, TheCurrentPaperGivesMarginsAndDimensions) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  struct Case {
    const char* name;
    LONG paperIndex;
    LONG landscape;
    // Matters only for the custom paper, where 0 gives metric and 1 gives inches. Letter has 0
    // here as well and still reports inches, because a standard paper brings its own system.
    LONG paperUnits;
    // Lengths are in 1/300 inch: Letter is 2550 / 300 = 8.5 by 3300 / 300 = 11 inches. Landscape
    // exchanges width and height, so A4 answers 3507 by 2480. Margins are looked up per
    // orientation: the custom paper's left margin is 75 upright and 59 in landscape.
    LONG top, left, bottom, right, width, height, measure;
  };
  // The custom paper (index 18) is 2000 x 3000 paper units.
  const Case cases[] = {
      {"Letter", 3, 0, 0, 50, 75, 50, 75, 2550, 3300, kPaperInch},
      {"A4 landscape", 7, 1, 0, 50, 59, 50, 64, 3507, 2480, kPaperMetric},
      {"custom, metric", 18, 0, 0, 50, 75, 50, 75, 2000, 3000, kPaperMetric},
      {"custom landscape, inches", 18, 1, 1, 50, 59, 50, 59, 3000, 2000, kPaperInch},
      {"no paper", -1, 0, 0, 0, 0, 0, 0, 0, 0, kPaperMetric},
  };
  for (const Case& c : cases) {
    // An index of -1 selects no paper, and every margin and dimension is then 0.
    settings()->iPaperSize = c.paperIndex;
    settings()->iOrientation = c.landscape;
    // The custom size is set for every row, but only index 18 may use it, so a standard paper that
    // picked it up would show 2000 or 3000.
    settings()->iPaperWidth = 2000;
    settings()->iPaperHeight = 3000;
    RuntimePartOf(instance_, settings())->iPaperUnits = c.paperUnits;
    EXPECT_EQ(table->isPortrait(instance_, settings()), !c.landscape) << c.name;
    EXPECT_EQ(table->getTopMargin(instance_, settings()), c.top) << c.name;
    EXPECT_EQ(table->getLeftMargin(instance_, settings()), c.left) << c.name;
    EXPECT_EQ(table->getBottomMargin(instance_, settings()), c.bottom) << c.name;
    EXPECT_EQ(table->getRightMargin(instance_, settings()), c.right) << c.name;
    EXPECT_EQ(table->getPaperWidth(instance_, settings()), c.width) << c.name;
    EXPECT_EQ(table->getPaperHeight(instance_, settings()), c.height) << c.name;
    EXPECT_EQ(table->getPaperMeasureSystem(instance_, settings()), c.measure) << c.name;
    EXPECT_EQ(table->getPaperKind(instance_, settings()), 0) << c.name;
  }
}

TEST_F(CallbackTable, AvailablePapersAndOrientations) {
  const DriverCallbackTable* table = GetDriverCallbackTable();
  struct Case {
    LONG index;
    LONG paper;
    LONG orientation;
  };
  // The 19 papers have indexes 0 to 18, and -1 and 19 test both edges. Papers 2 and 18 are
  // available although the orientation query answers 0 for them, so the two answers must be asked
  // for separately.
  const Case cases[] = {{-1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {2, 1, 0}, {18, 1, 0}, {19, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(table->isPaperSizeAvailable(instance_, settings(), c.index), c.paper) << c.index;
    EXPECT_EQ(table->isOrientationAvailable(instance_, settings(), c.index), c.orientation)
        << c.index;
  }
  EXPECT_EQ(table->hostGetOrientationCount(instance_, settings()), 2);
}

}  // namespace
