// The merge of an incoming DEVMODE, the derivation of the private fields and the validation that
// writes the public fields back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings/model/model-settings.h"
#include "settings/testing/model-instance.h"

namespace {

class SettingsMerge : public ::testing::Test {
 protected:
  // An incoming DEVMODE of exactly `size` bytes, starting as a copy of the defaults.
  DEVMODEW* Incoming(size_t size) {
    buffers_.emplace_back(size);
    memcpy(buffers_.back().data(), model_.defaults(), std::min<size_t>(size, 2380));
    return reinterpret_cast<DEVMODEW*>(buffers_.back().data());
  }
  CompleteDevmode* AsRecord(DEVMODEW* devmode) {
    return reinterpret_cast<CompleteDevmode*>(devmode);
  }
  ModelInstance model_;
  DriverInstance* instance_ = model_.instance();
  CompleteDevmode* target_ = model_.CopyOfDefaults();
  std::vector<std::vector<BYTE>> buffers_;
};

TEST_F(SettingsMerge, AForeignDevmodeGivesOnlyItsKnownPublicFields) {
  DEVMODEW* in = Incoming(2380);
  in->dmDriverVersion = 0x200;  // another driver's
  AsRecord(in)->iStaple = 2;
  in->dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_DUPLEX | DM_COLOR | DM_TTOPTION;
  in->dmOrientation = DMORIENT_LANDSCAPE;
  in->dmCopies = 3;
  in->dmPaperSize = DMPAPER_LEGAL;
  in->dmDuplex = DMDUP_VERTICAL;
  in->dmColor = 5;  // no key: kept
  in->dmTTOption = 2;
  target_->dm.dmFields = 0;
  MergeDevmode(instance_, target_, in);
  const DEVMODEW& dm = target_->dm;
  EXPECT_EQ(target_->iStaple, 0);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmCopies, 3);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(dm.dmPaperLength, 3556);
  EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(dm.dmColor, model_.defaults()->dm.dmColor);
  EXPECT_EQ(dm.dmTTOption, 2);
  EXPECT_EQ(dm.dmFields, DWORD{DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_PAPERLENGTH |
                               DM_PAPERWIDTH | DM_FORMNAME | DM_DUPLEX | DM_TTOPTION | DM_COLLATE});
}

TEST_F(SettingsMerge, OneOfOursGivesItsPrivatePart) {
  DEVMODEW* in = Incoming(2380);
  AsRecord(in)->iStaple = 2;
  AsRecord(in)->iPaperMode = 3;
  in->dmPaperWidth = 1234;
  in->dmFields = DM_COPIES;
  in->dmCopies = 0;  // gives one copy
  MergeDevmode(instance_, target_, in);
  EXPECT_EQ(target_->iStaple, 2);
  EXPECT_EQ(target_->iPaperMode, 3);
  EXPECT_EQ(target_->iPageCountCustomWidth, 1234);
  EXPECT_EQ(target_->dm.dmCopies, 1);
}

// A copy count past the limits becomes the nearest one, and the merged record still says it holds
// a count, so that merging it again (as the job's device does with the printer's own settings)
// keeps the count instead of falling back to the printer's.
TEST_F(SettingsMerge, ALimitedCopyCountIsKeptByTheNextMerge) {
  const struct {
    short given;
    short merged;
  } counts[] = {{0, 1}, {-3, 1}, {12000, 9999}, {30000, 9999}, {7, 7}};
  for (const auto& count : counts) {
    SCOPED_TRACE(count.given);
    DEVMODEW* in = Incoming(2380);
    in->dmFields = DM_COPIES;
    in->dmCopies = count.given;
    target_->dm.dmCopies = 4;
    target_->dm.dmFields &= ~static_cast<DWORD>(DM_COPIES);
    MergeDevmode(instance_, target_, in);
    EXPECT_EQ(target_->dm.dmCopies, count.merged);
    EXPECT_NE(target_->dm.dmFields & DM_COPIES, 0u);
    // The merged record, merged into a record of another count, gives its own count.
    std::vector<BYTE> merged(reinterpret_cast<const BYTE*>(target_),
                             reinterpret_cast<const BYTE*>(target_) + instance_->devmodeSize);
    target_->dm.dmCopies = 2;
    MergeDevmode(instance_, target_, reinterpret_cast<const DEVMODEW*>(merged.data()));
    EXPECT_EQ(target_->dm.dmCopies, count.merged);
  }
}

TEST_F(SettingsMerge, TheShortLayoutIsTakenFromOffset100) {
  DEVMODEW* in = Incoming(2380);
  in->dmSpecVersion = 0x30A;
  in->dmSize = 100;
  in->dmDriverExtra = 2280;
  AsRecord(in)->iStaple = 2;
  in->dmFields = DM_ORIENTATION | DM_COLLATE | DM_FORMNAME;
  in->dmOrientation = DMORIENT_LANDSCAPE;
  MergeDevmode(instance_, target_, in);
  EXPECT_EQ(target_->iStaple, 2);
  EXPECT_EQ(target_->dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(target_->dm.dmSize, 220);
}

TEST_F(SettingsMerge, ATinyDevmodeIsReadNoFurtherThanItsSize) {
  // 80 bytes: up to dmPaperWidth. The flags of the fields it cannot hold count for nothing.
  DEVMODEW* in = Incoming(80);
  in->dmSize = 80;
  in->dmDriverExtra = 0;
  in->dmDriverVersion = 0x200;
  in->dmFields = DM_ORIENTATION | DM_COPIES | DM_COLOR | DM_FORMNAME;
  in->dmOrientation = DMORIENT_LANDSCAPE;
  short colour = target_->dm.dmColor;
  MergeDevmode(instance_, target_, in);
  EXPECT_EQ(target_->dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(target_->dm.dmColor, colour);

  DEVMODEW* header = Incoming(70);
  header->dmSize = 70;  // not even its whole header
  MergeDevmode(instance_, target_, header);
  EXPECT_EQ(target_->dm.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(SettingsMerge, ARecordOfAnotherSpecVersionStartsFromTheDefaults) {
  target_->dm.dmSpecVersion = 0x320;
  target_->iStaple = 2;
  DEVMODEW* in = Incoming(220);
  in->dmDriverExtra = 0;
  in->dmFields = 0;
  MergeDevmode(instance_, target_, in);
  EXPECT_EQ(target_->dm.dmSpecVersion, DM_SPECVERSION);
  EXPECT_EQ(target_->iStaple, 0);
}

TEST_F(SettingsMerge, InitDerivesThePrivateFields) {
  CompleteDevmode* record = model_.CopyOfDefaults();
  DEVMODEW& dm = record->dm;
  dm.dmCopies = 12000;
  dm.dmColor = DMCOLOR_MONOCHROME;
  dm.dmPrintQuality = 300;
  dm.dmDefaultSource = 3;
  dm.dmDuplex = DMDUP_VERTICAL;  // the user's duplex choice 1
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmFields |= DM_PAPERSIZE;
  InitModelSettings(instance_, record);
  EXPECT_EQ(record->iCopies, 9999);
  EXPECT_EQ(record->iColour, 0);
  EXPECT_EQ(record->iResolution, 0);
  EXPECT_EQ(record->iPaperSource, 2);
  EXPECT_EQ(record->iPaperSize, 7);
  EXPECT_EQ(record->Duplex, 1);
  EXPECT_EQ(record->iDuplex, 1);  // portrait
  EXPECT_EQ(record->PrintSize, model_.defaults()->PrintSize);

  dm.dmOrientation = DMORIENT_LANDSCAPE;
  InitModelSettings(instance_, record);
  EXPECT_EQ(record->iOrientation, 1);
  EXPECT_EQ(record->iDuplex, 2);  // the binding turns with the orientation

  // Validation maps the choice to the same binding in both orientations.
  ValidateModelSettings(instance_, record);
  EXPECT_EQ(record->iDuplex, 1);
  EXPECT_EQ(dm.dmDuplex, DMDUP_VERTICAL);
}

TEST_F(SettingsMerge, TheDefaultRecordGetsThePrintSizeOfItsPaper) {
  // The locale of a test root is the United States: Letter.
  EXPECT_EQ(model_.defaults()->dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(model_.defaults()->PrintSize, 3);
  EXPECT_EQ(RuntimePartOf(instance_, model_.defaults())->iPaperUnits, 1);
  CompleteDevmode* defaults = model_.defaults();
  defaults->dm.dmPaperSize = DMPAPER_A4;
  InitModelSettings(instance_, defaults);
  EXPECT_EQ(defaults->PrintSize, 7);
  EXPECT_EQ(RuntimePartOf(instance_, defaults)->iPaperUnits, 0);
}

TEST_F(SettingsMerge, ValidateWritesThePublicFieldsBack) {
  CompleteDevmode* record = model_.CopyOfDefaults();
  record->iOrientation = 1;
  record->iPaperSource = 2;
  record->iPaperSize = 2;
  record->iCopies = 0;
  record->iColour = 0;
  record->iTTOption = 9;  // no value of the map: the default record's option
  record->iResolution = 0;
  record->iCollate = 1;
  ValidateModelSettings(instance_, record);
  const DEVMODEW& dm = record->dm;
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmDefaultSource, 3);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(dm.dmTTOption, 4);
  EXPECT_EQ(dm.dmPrintQuality, 300);
  EXPECT_EQ(dm.dmYResolution, 300);
  EXPECT_EQ(dm.dmCollate, DMCOLLATE_TRUE);

  // A source that fails its rule leaves the public paper as it was and takes the default's.
  record->iPaperSource = 4;  // tray 4, not installed
  record->iPaperSize = 7;
  ValidateModelSettings(instance_, record);
  EXPECT_EQ(dm.dmDefaultSource, 7);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LEGAL);
}

}  // namespace
