// The consistency rules between settings, the job offset, the job-finishing option and the
// parts of the page-list add-on.
#include <gtest/gtest.h>

#include "settings/model/model-settings.h"
#include "settings/testing/model-instance.h"

namespace {

// The members initialise in declaration order, so model_ has to stay first: the instance, the
// record and the printer part are all obtained from it. printer_ refers to the part inside
// record_, so a test that takes another copy of the defaults has to ask for that copy's own
// printer part.
class ConsistencyRules : public ::testing::Test {
 protected:
  ModelInstance model_{{.addOns = {PageListLikeAddOn()}}};
  DriverInstance* instance_ = model_.instance();
  CompleteDevmode* record_ = model_.CopyOfDefaults();
  PrinterSettings* printer_ = model_.Printer(record_);
};

// The rows are independent because each one validates a fresh copy of the defaults. A correction
// made for one row, such as a cleared staple, can't reach the next.
TEST_F(ConsistencyRules, PaperModesAgainstFinishing) {
  struct Case {
    const char* name;
    LONG mode, duplex, staple, fold, punch, collate, jobType;
    // In the two bypass columns 999 marks the tray as unused, and another value means that pages
    // take paper from it. The chapter rows show the effect: with source6B at 10, a chapterBypass
    // of 1 clears staple and fold, while 999 leaves both at 1.
    LONG source5B, userDefBypass, source2, source6B, chapterBypass;
    // The rows are positional: seven settings, five sources or tray marks, then the seven results
    // in the order of the settings. For "slip sheets" mode 4 survives, while duplex 1, staple 2
    // and the four values of 1 after them all come back as 0.
    LONG expectedMode, expectedDuplex, expectedStaple, expectedFold, expectedPunch, expectedCollate,
        expectedJobType;
  };
  // When mode and duplex conflict, the mode decides which of them gives way. Duplex 3 resets mode
  // 5 to 0 but leaves mode 1 alone, whereas mode 4 keeps its value and clears the duplex.
  const Case cases[] = {
      {"slip sheets", 4, 1, 2, 1, 1, 1, 1, 0, 999, 0, 0, 999, 4, 0, 0, 0, 0, 0, 0},
      {"booklet with chapters", 5, 3, 0, 0, 0, 0, 0, 0, 999, 0, 0, 999, 0, 3, 0, 0, 0, 0, 0},
      {"booklet with front cover", 1, 3, 0, 0, 0, 0, 0, 0, 999, 0, 0, 999, 1, 3, 0, 0, 0, 0, 0},
      {"user-defined on the bypass", 9, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 999, 9, 0, 0, 1, 0, 0, 0},
      {"user-defined from the bypass", 9, 0, 1, 1, 0, 0, 0, 9, 1, 0, 0, 999, 9, 0, 0, 0, 0, 0, 0},
      // A cover from the bypass (10 in the covers' lists) is neither stapled, punched nor
      // folded; a cover's 9, the bypass of older records, is not folded.
      {"cover from the bypass", 1, 0, 1, 1, 1, 0, 0, 0, 999, 10, 0, 999, 1, 0, 0, 0, 0, 0, 0},
      {"cover from 9", 1, 0, 1, 1, 0, 0, 0, 0, 999, 9, 0, 999, 1, 0, 1, 0, 0, 0, 0},
      {"chapters on the bypass", 5, 1, 1, 1, 0, 0, 0, 0, 999, 0, 10, 1, 5, 1, 0, 0, 0, 0, 0},
      {"chapters elsewhere", 5, 1, 1, 1, 0, 0, 0, 0, 999, 0, 10, 999, 5, 1, 1, 1, 0, 0, 0},
      // The other pages of chapters from the bypass (9): no folding when the chapter pages are
      // on it too; a chapter mode's cover from the bypass neither.
      {"all on the bypass", 5, 0, 0, 1, 0, 0, 0, 0, 999, 0, 9, 1, 5, 0, 0, 0, 0, 0, 0},
      {"body from the bypass", 5, 0, 0, 1, 0, 0, 0, 0, 999, 0, 9, 999, 5, 0, 0, 1, 0, 0, 0},
      {"chapter cover, bypass", 6, 0, 0, 1, 0, 0, 0, 0, 999, 10, 0, 1, 6, 0, 0, 0, 0, 0, 0},
      {"stored document", 3, 2, 0, 0, 0, 0, 8, 0, 999, 0, 0, 999, 0, 2, 0, 0, 0, 0, 8},
  };
  for (const Case& c : cases) {
    CompleteDevmode* r = model_.CopyOfDefaults();
    r->iPaperMode = c.mode;
    r->Duplex = c.duplex;
    r->iStaple = c.staple;
    r->iFold = c.fold;
    r->iPunch = c.punch;
    r->iCollate = c.collate;
    r->JobType = c.jobType;
    r->PaperSource5B = c.source5B;
    r->UDefBypassInUse = c.userDefBypass;
    r->PaperSource2 = c.source2;
    r->PaperSource6B = c.source6B;
    r->ChapterBypassInUse = c.chapterBypass;
    // Folding and punching need their options in this very record. Without OptZFolding the rows
    // that expect iFold to stay 1 would fail, because a missing option clears the setting as well.
    model_.Printer(r)->OptZFolding = 1;
    model_.Printer(r)->PunchUnit = 1;
    ValidateModelSettings(instance_, r);
    EXPECT_EQ(r->iPaperMode, c.expectedMode) << c.name;
    EXPECT_EQ(r->Duplex, c.expectedDuplex) << c.name;
    EXPECT_EQ(r->iStaple, c.expectedStaple) << c.name;
    EXPECT_EQ(r->iFold, c.expectedFold) << c.name;
    EXPECT_EQ(r->iPunch, c.expectedPunch) << c.name;
    EXPECT_EQ(r->iCollate, c.expectedCollate) << c.name;
    EXPECT_EQ(r->JobType, c.expectedJobType) << c.name;
  }
}

// One user choice feeds two derived fields. Choice 3, the booklet, has no value of its own in
// either of them and ends up like choice 2: iDuplex 2 and dmDuplex 3.
TEST_F(ConsistencyRules, DuplexFromTheUsersChoice) {
  const struct {
    LONG choice, duplex;
    // dmDuplex uses the Windows numbering, 1 for simplex, 2 for vertical and 3 for horizontal, so
    // in each row it is one more than iDuplex.
    short dmDuplex;
  } cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 2, 3}};
  for (const auto& c : cases) {
    // Both orientations must give the same result, so the mapping may not depend on iOrientation.
    for (LONG orientation : {0, 1}) {
      CompleteDevmode* r = model_.CopyOfDefaults();
      r->Duplex = c.choice;
      r->iOrientation = orientation;
      ValidateModelSettings(instance_, r);
      EXPECT_EQ(r->iDuplex, c.duplex) << c.choice;
      EXPECT_EQ(r->dm.dmDuplex, c.dmDuplex) << c.choice;
    }
  }
  // Media that cannot be printed on both sides turn duplex off.
  record_->Duplex = 1;
  record_->MediaType = 5;
  ValidateModelSettings(instance_, record_);
  // iDuplex has to follow the corrected choice and not the requested one, so both fields must read
  // 0 after a single pass.
  EXPECT_EQ(record_->Duplex, 0);
  EXPECT_EQ(record_->iDuplex, 0);
}

TEST_F(ConsistencyRules, OptionsThatAreMissing) {
  printer_->OptFinisherAFE = 0;
  printer_->OptBookletFinisher = 0;
  printer_->PunchUnit = 0;
  printer_->OptGBCPunchUnit = 0;
  printer_->OptZFolding = 0;
  const struct {
    // The list goes past both ends of the destinations used below: 5 and -1 must fall back to 0
    // just like a destination whose option is missing.
    LONG destination, expected;
  } destinations[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {-1, 0}};
  for (const auto& c : destinations) {
    // All four settings are written again for each row because the pass before has already cleared
    // them in the shared record. Otherwise the zeros expected below would prove nothing after the
    // first row.
    record_->iPaperDest = c.destination;
    record_->iStaple = 1;
    record_->iPunch = 1;
    record_->iFold = 1;
    ValidateModelSettings(instance_, record_);
    EXPECT_EQ(record_->iPaperDest, c.expected) << c.destination;
    EXPECT_EQ(record_->iStaple, 0);
    EXPECT_EQ(record_->iPunch, 0);
    EXPECT_EQ(record_->iFold, 0);
  }
  // These options go into the printer part of record_, the record validated next, so destinations
  // 1, 2 and 4 are now kept as requested.
  printer_->OptFinisherAFE = 1;
  printer_->OptBookletProcessor = 1;
  for (LONG destination : {1, 2, 4}) {
    record_->iPaperDest = destination;
    ValidateModelSettings(instance_, record_);
    EXPECT_EQ(record_->iPaperDest, destination);
  }
  record_->iPaperDest = 3;  // needs the booklet finisher
  ValidateModelSettings(instance_, record_);
  EXPECT_EQ(record_->iPaperDest, 0);
}

TEST_F(ConsistencyRules, JobOffset) {
  printer_->OptFinisherAFE = 0;
  const struct {
    // The first row is the one that yields offset 2. Each later row changes exactly one of its
    // inputs, the source, the mode, the collation or the staple, and that alone brings the offset
    // down to 0.
    LONG collate, staple, mode, source, expected;
  } cases[] = {
      {1, 0, 0, 0, 2},  // collated, same paper, automatic source
      {1, 0, 0, 1, 0},
      {1, 0, 1, 0, 0},
      {0, 0, 0, 0, 0},
      // The offset is computed before the missing finisher clears the staple.
      {1, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    CompleteDevmode* r = model_.CopyOfDefaults();
    // Every copy carries its own printer part, so the finisher has to be removed from this copy; a
    // change through printer_ would not reach it.
    model_.Printer(r)->OptFinisherAFE = 0;
    r->iCollate = c.collate;
    r->iStaple = c.staple;
    r->iPaperMode = c.mode;
    r->iPaperSource = c.source;
    ValidateModelSettings(instance_, r);
    EXPECT_EQ(r->iJobOffset, c.expected) << c.collate << c.staple << c.mode << c.source;
    EXPECT_EQ(r->iStaple, 0);
  }
  // With the finisher present, a collated and unstapled job gets offset 1 where the rows above got
  // 2.
  printer_->OptFinisherAFE = 1;
  record_->iCollate = 1;
  record_->iStaple = 0;
  record_->iPaperDest = 2;
  // Calling the offset rule directly keeps the other consistency rules from changing the values
  // just set.
  UpdateJobOffset(instance_, record_);
  EXPECT_EQ(record_->iJobOffset, 1);
}

TEST_F(ConsistencyRules, JobFinishingOption) {
  const struct {
    // The inputs compete, and the rows fix which one wins. Zoom gives 5 even with duplex 3 set;
    // printOn gives 4 with fit and 7 without; a booklet gives 3, or 8 when nrbl is set and the
    // paper index is 7; multiImage 2 gives 1, and nothing set gives 0.
    LONG zoom, printOn, fit, duplex, nrbl, paperIndex, multiImage, expected;
  } cases[] = {
      {1, 1, 0, 3, 0, 7, 0, 5},  {0, 1, 1, 0, 0, 7, 0, 4}, {0, 1, 0, 0, 0, 7, 0, 7},
      {0, 0, 0, 3, 0, 2, 0, 3},  {0, 0, 0, 3, 1, 7, 0, 8},  // booklet on A4
      {0, 0, 0, 3, 1, 2, 0, 3},                             // booklet on Legal
      {0, 0, 0, 3, 1, 18, 0, 3}, {0, 0, 0, 0, 0, 7, 2, 1}, {0, 0, 0, 0, 0, 7, 0, 0},
  };
  // The record is shared by all rows, which works because every input column is rewritten before
  // the call.
  for (const auto& c : cases) {
    record_->fZoom = c.zoom;
    record_->fPrintOn = c.printOn;
    record_->FitToPrint = c.fit;
    record_->Duplex = c.duplex;
    record_->fDuplexNRBL = c.nrbl;
    record_->iPaperSize = c.paperIndex;
    record_->iMultiImage = c.multiImage;
    EXPECT_EQ(ComputeJobFinishingOption(instance_, record_), c.expected) << c.paperIndex;
    // The result is stored in the record as well as returned, and the two must agree.
    EXPECT_EQ(record_->iJFOption, c.expected);
  }
}

TEST_F(ConsistencyRules, LocksAreMirroredIntoTheDocument) {
  printer_->LockNormal = 1;
  printer_->LockDocSav = 1;
  printer_->LockUserCodeDetails = 1;
  ValidateModelSettings(instance_, record_);
  EXPECT_EQ(record_->PopNormalDummy, 1);
  EXPECT_EQ(record_->PopUserCodeDummy, 1);
  EXPECT_EQ(record_->PopDocSevDummy, 0);  // only the initial pass mirrors this one
  // The same record is used again, so the change from 0 to 1 can come only from the initial pass.
  InitModelSettings(instance_, record_);
  EXPECT_EQ(record_->PopDocSevDummy, 1);
}

TEST_F(ConsistencyRules, TraysOfMissingOptionsLoseTheirPages) {
  // Tray 1 keeps its pages without any option being set here, while trays 4 and 7 depend on one.
  // Only OptTray7 is installed at first, so tray 4 is the one that loses its pages.
  record_->UDefTray1InUse = 3;
  record_->UDefTray4InUse = 3;
  record_->UDefTray7InUse = 3;
  record_->ChapterTray4InUse = 1;
  record_->ChapterTray7InUse = 1;
  printer_->OptTray7 = 1;
  ValidateModelSettings(instance_, record_);
  EXPECT_EQ(record_->UDefTray1InUse, 3);
  EXPECT_EQ(record_->UDefTray4InUse, 999);
  EXPECT_EQ(record_->ChapterTray4InUse, 999);
  EXPECT_EQ(record_->UDefTray7InUse, 3);
  EXPECT_EQ(record_->ChapterTray7InUse, 1);

  // The first pass has overwritten this value with 999, so it must be set again before the option
  // is installed; validation does not bring back the earlier pages.
  record_->UDefTray4InUse = 3;
  printer_->OptLCTMOLVENA = 1;
  ValidateModelSettings(instance_, record_);
  EXPECT_EQ(record_->UDefTray4InUse, 3);
}

TEST_F(ConsistencyRules, PartsOfThePageListAddOn) {
  // The add-on is the first one of this instance, so record 0 is its own. Both offsets in it count
  // from the start of the settings record.
  const CoreModuleRecord& module = CoreModuleRecords(instance_)[0];
  EXPECT_EQ(GetModelDocPart(instance_, record_),
            reinterpret_cast<BYTE*>(record_) + module.documentPartOffset);
  EXPECT_EQ(GetModelPrinterPart(instance_, record_),
            reinterpret_cast<BYTE*>(record_) + module.printerPartOffset);
  EXPECT_EQ(module.documentPartOffset, 2380u);

  // A part too short for the page lists counts as none; without the add-on there is none.
  ModelInstance shortPart({.addOns = {WatermarkLikeAddOn(), ShortPageListLikeAddOn()}});
  // This record goes with shortPart's instance. The part offsets come from the instance, so the
  // two must be passed together.
  CompleteDevmode* other = shortPart.CopyOfDefaults();
  EXPECT_EQ(GetModelDocPart(shortPart.instance(), other), nullptr);
  // The length check concerns the document part alone: the printer part of the same add-on is
  // still found.
  EXPECT_NE(GetModelPrinterPart(shortPart.instance(), other), nullptr);
  ModelInstance none({.addOns = {WatermarkLikeAddOn(), nullptr}});
  EXPECT_EQ(GetModelDocPart(none.instance(), none.defaults()), nullptr);
  EXPECT_EQ(GetModelPrinterPart(none.instance(), none.defaults()), nullptr);

  // Without the part the lists count as empty: a tray whose option is missing is marked unused.
  other->UDefTray4InUse = 3;
  // Validation has to cope with a null document part here and still apply the tray rule.
  ValidateModelSettings(shortPart.instance(), other);
  EXPECT_EQ(other->UDefTray4InUse, 999);
}

}  // namespace
