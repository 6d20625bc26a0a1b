// The public fields: value maps in their four directions, the copy limit, the normalisation of a
// DEVMODE's public fields and the services that derive one private field each.
#include <gtest/gtest.h>

#include "settings/model/model-settings.h"
#include "settings/testing/model-instance.h"

namespace {

class PublicFields : public ::testing::Test {
 protected:
  ModelInstance model_;
  DriverInstance* instance_ = model_.instance();
  CompleteDevmode* record_ = model_.CopyOfDefaults();
};

TEST_F(PublicFields, TranslateValueMap) {
  const ValueMapEntry* duplex = instance_->descriptor->duplexMap;  // 1->0, 2->1, 3->2
  struct Case {
    LONG value;
    int direction;
    LONG fallback, expected;
    BOOL invalid;
  };
  const Case cases[] = {
      {2, kPrivateToPublic, 1, 3, FALSE}, {5, kPrivateToPublic, 1, 1, TRUE},
      {3, kPublicToPrivate, 1, 2, FALSE}, {9, kPublicToPrivate, 2, 1, TRUE},
      {9, kPublicToPrivate, 7, 7, TRUE},  {2, kCheckingPrivate, 3, 2, FALSE},
      {7, kCheckingPrivate, 3, 2, TRUE},  {2, kMergingPublic, 1, 2, FALSE},
      {0, kMergingPublic, 1, 1, TRUE},    {0x8000, kMergingPublic, 1, 1, TRUE},
  };
  for (const Case& c : cases) {
    BOOL invalid = 7;
    EXPECT_EQ(TranslateValueMap(duplex, c.value, c.direction, c.fallback, &invalid), c.expected)
        << c.value << " " << c.direction;
    EXPECT_EQ(invalid, c.invalid) << c.value << " " << c.direction;
  }
}

TEST_F(PublicFields, CopiesStayWithinOneAndTheLimit) {
  const struct {
    short copies;
    LONG expected;
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {5, 5}, {9999, 9999}, {12000, 9999}};
  for (const auto& c : cases) {
    record_->dm.dmCopies = c.copies;
    EXPECT_EQ(CopiesFromDevmode(instance_, record_), c.expected) << c.copies;
    EXPECT_EQ(record_->iCopies, c.expected);
  }
  // A source the copy-limit map does not list adds no limit of its own.
  record_->dm.dmDefaultSource = 99;
  EXPECT_EQ(GetCopyLimit(instance_, record_), 9999);
}

TEST_F(PublicFields, NormalizeReplacesWhatTheModelDoesNotKnow) {
  DEVMODEW& dm = record_->dm;
  dm.dmOrientation = 3;
  dm.dmDefaultSource = 257;  // tray 4 is not installed: the default's source
  dm.dmCopies = 0;
  dm.dmColor = 7;
  dm.dmDuplex = 9;
  dm.dmTTOption = 3;
  dm.dmYResolution = 1200;
  dm.dmPrintQuality = 1200;
  dm.dmCollate = 4;
  dm.dmFields &= ~static_cast<DWORD>(DM_YRESOLUTION | DM_DUPLEX);
  NormalizePublicFields(instance_, record_);
  const DEVMODEW& defaults = model_.defaults()->dm;
  EXPECT_EQ(dm.dmOrientation, defaults.dmOrientation);
  EXPECT_EQ(dm.dmDefaultSource, 7);
  EXPECT_EQ(dm.dmCopies, 1);
  EXPECT_EQ(dm.dmColor, defaults.dmColor);
  EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
  EXPECT_NE(dm.dmFields & DM_DUPLEX, 0u);
  EXPECT_EQ(dm.dmTTOption, 4);  // the default record's option
  // dmYResolution is replaced even without its flag; dmPrintQuality is checked only with it.
  EXPECT_EQ(dm.dmYResolution, 600);
  EXPECT_EQ(dm.dmPrintQuality, 1200);
  EXPECT_EQ(dm.dmCollate, DMCOLLATE_TRUE);
  EXPECT_NE(dm.dmFields & DM_COLLATE, 0u);

  dm.dmFields |= DM_YRESOLUTION;
  model_.Printer(record_)->HWCollator = 0;  // no collator: no collate field
  NormalizePublicFields(instance_, record_);
  EXPECT_EQ(dm.dmPrintQuality, 600);
  EXPECT_EQ(dm.dmFields & DM_COLLATE, 0u);
}

TEST_F(PublicFields, NormalizeKeepsKnownValues) {
  DEVMODEW& dm = record_->dm;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmDefaultSource = 3;
  dm.dmCopies = 12;
  dm.dmDuplex = DMDUP_HORIZONTAL;
  dm.dmTTOption = 2;
  dm.dmYResolution = 300;
  dm.dmFields |= DM_YRESOLUTION;
  dm.dmPrintQuality = DMRES_DRAFT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmFields |= DM_PAPERSIZE;
  NormalizePublicFields(instance_, record_);
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmDefaultSource, 3);
  EXPECT_EQ(dm.dmCopies, 12);
  EXPECT_EQ(dm.dmDuplex, DMDUP_HORIZONTAL);
  EXPECT_EQ(dm.dmTTOption, 2);
  EXPECT_EQ(dm.dmYResolution, 300);
  EXPECT_EQ(dm.dmPrintQuality, DMRES_DRAFT);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm.dmPaperWidth, 2100);
}

TEST_F(PublicFields, ServicesDeriveOnePrivateFieldEach) {
  DEVMODEW& dm = record_->dm;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(OrientationFromDevmode(instance_, record_), 1);
  dm.dmOrientation = 3;  // unknown: the default record's orientation
  EXPECT_EQ(OrientationFromDevmode(instance_, record_), 0);
  EXPECT_EQ(record_->iOrientation, 0);

  dm.dmPaperSize = DMPAPER_LEGAL;
  dm.dmFields = DM_PAPERSIZE;
  EXPECT_EQ(PaperSizeFromDevmode(instance_, record_), 2);
  EXPECT_EQ(record_->iPaperHeight, 4200);

  dm.dmDefaultSource = 2;
  EXPECT_EQ(PaperSourceFromDevmode(instance_, record_), 3);
  dm.dmDefaultSource = 260;  // tray 7 is not installed: the default's source
  EXPECT_EQ(PaperSourceFromDevmode(instance_, record_), 0);

  dm.dmDuplex = DMDUP_VERTICAL;
  EXPECT_EQ(DuplexFromDevmode(instance_, record_), 1);
  dm.dmDuplex = 0;  // unknown: the duplex switch's value, mapped
  EXPECT_EQ(DuplexFromDevmode(instance_, record_), 0);
  EXPECT_EQ(record_->iDuplex, 0);
}

}  // namespace
