// The paper machinery: choices checked against their rules, matching a DEVMODE's paper, the
// conversions in both directions and the source that must hold the paper.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/model/model-settings.h"
#include "settings/testing/model-instance.h"

namespace {

class PaperConversion : public ::testing::Test {
 protected:
  void SetPaper(DWORD fields, short code, short width, short length, const char16_t* form = u"") {
    DEVMODEW& dm = record_->dm;
    dm.dmFields = fields;
    dm.dmPaperSize = code;
    dm.dmPaperWidth = width;
    dm.dmPaperLength = length;
    memset(dm.dmFormName, 0, sizeof dm.dmFormName);
    std::char_traits<char16_t>::copy(dm.dmFormName, form, std::char_traits<char16_t>::length(form));
  }
  ModelInstance model_;
  DriverInstance* instance_ = model_.instance();
  CompleteDevmode* record_ = model_.CopyOfDefaults();
};

TEST_F(PaperConversion, UnitConversions) {
  struct Case {
    LONG units, tenths;
  };
  const Case toTenths[] = {{2480, 2100}, {3507, 2969}, {2550, 2159},
                           {1182, 1001}, {0, 0},       {1000000, 32767}};
  for (const Case& c : toTenths) EXPECT_EQ(PaperUnitsToTenthsMm(c.units, 300), c.tenths) << c.units;
  EXPECT_EQ(TenthsMmToPaperUnits(500, 300), 591);
  EXPECT_EQ(TenthsMmToPaperUnits(2100, 300), 2480);
  EXPECT_EQ(TenthsMmToPaperUnits(0x7FFFFFFF, 300), 0x7FFFFFFF);  // no overflow
}

TEST_F(PaperConversion, MatchPaperSize) {
  constexpr DWORD kDims = DM_PAPERLENGTH | DM_PAPERWIDTH;
  struct Case {
    DWORD fields;
    short code, width, length;
    const char16_t* form;
    short expectedCode, expectedWidth, expectedLength;
  };
  const Case cases[] = {
      // A4 by code keeps A4 with its exact size, whatever the size said.
      {DM_PAPERSIZE | kDims, DMPAPER_A4, 1000, 1000, u"", DMPAPER_A4, 2100, 2969},
      // The custom code with a listed size finds that paper, within 2 mm.
      {DM_PAPERSIZE | kDims, 256, 2100, 2969, u"", DMPAPER_A4, 2100, 2969},
      {DM_PAPERSIZE | kDims, 256, 2100, 2980, u"", DMPAPER_A4, 2100, 2969},
      // Farther than 2 mm from every paper: the custom size, its dimensions copied.
      {DM_PAPERSIZE | kDims, 256, 2200, 3000, u"", 256, 2200, 3000},
      // An unknown code with a size: the nearest paper.
      {DM_PAPERSIZE | kDims, 4, 2159, 2794, u"", DMPAPER_LETTER, 2159, 2794},
      // By form name, exactly; a name in another case matches nothing (paper 0 then).
      {DM_FORMNAME, 0, 0, 0, u"Legal", DMPAPER_LEGAL, 2159, 3556},
      {DM_FORMNAME, 0, 0, 0, u"legal", 260, 3048, 4572},
  };
  for (const Case& c : cases) {
    SetPaper(c.fields, c.code, c.width, c.length, c.form);
    MatchPaperSize(instance_, record_, record_);
    const DEVMODEW& dm = record_->dm;
    EXPECT_EQ(dm.dmPaperSize, c.expectedCode) << c.code << " " << c.width;
    EXPECT_EQ(dm.dmPaperWidth, c.expectedWidth) << c.code << " " << c.width;
    EXPECT_EQ(dm.dmPaperLength, c.expectedLength) << c.code << " " << c.width;
    EXPECT_EQ(dm.dmFields & (DM_PAPERSIZE | kDims | DM_FORMNAME),
              DWORD{DM_PAPERSIZE | kDims | DM_FORMNAME});
  }
  SetPaper(DM_PAPERSIZE, DMPAPER_A4, 0, 0);
  MatchPaperSize(instance_, record_, record_);
  EXPECT_EQ(Text(record_->dm.dmFormName), u"A4");
}

TEST_F(PaperConversion, PublicPaperToPrivate) {
  constexpr DWORD kDims = DM_PAPERLENGTH | DM_PAPERWIDTH;
  struct Case {
    DWORD fields;
    short code, width, length;
    const char16_t* form;
    int clamped;
    LONG index, privateWidth, privateHeight;
  };
  const Case cases[] = {
      // 50 x 50 mm becomes the smallest paper; the width was clamped.
      {DM_PAPERSIZE | kDims, 256, 500, 500, u"", 1, 18, 1182, 1650},
      // Only too short: clamped, but not reported.
      {DM_PAPERSIZE | kDims, 256, 2000, 500, u"", 0, 18, 2362, 1650},
      // Too wide.
      {DM_PAPERSIZE | kDims, 256, 4000, 4000, u"", 1, 18, 3900, 4724},
      // The form name decides before the code.
      {DM_PAPERSIZE | DM_FORMNAME, DMPAPER_A4, 0, 0, u"Letter", 0, 3, 2550, 3300},
      {DM_PAPERSIZE, DMPAPER_A4, 0, 0, u"", 0, 7, 2480, 3507},
      // No code, no name: the nearest size by the larger distance.
      {kDims, 0, 2159, 2794, u"", 0, 3, 2550, 3300},
      // Nothing to go by: paper 0.
      {0, 0, 0, 0, u"", 0, 0, 3600, 5400},
  };
  for (const Case& c : cases) {
    SetPaper(c.fields, c.code, c.width, c.length, c.form);
    EXPECT_EQ(PublicPaperToPrivate(instance_, record_, record_), c.clamped) << c.width;
    EXPECT_EQ(record_->iPaperSize, c.index) << c.width;
    EXPECT_EQ(record_->iPaperWidth, c.privateWidth) << c.width;
    EXPECT_EQ(record_->iPaperHeight, c.privateHeight) << c.width;
  }
}

TEST_F(PaperConversion, CustomSizeWithoutDimensionsKeepsTheRecordsOwnSize) {
  SetPaper(DM_PAPERSIZE, 256, 0, 0);
  record_->iPaperWidth = 2000;
  record_->iPaperHeight = 9000;
  EXPECT_EQ(PublicPaperToPrivate(instance_, record_, record_), 0);
  EXPECT_EQ(record_->iPaperSize, 18);
  EXPECT_EQ(record_->iPaperWidth, 2000);
  EXPECT_EQ(record_->iPaperHeight, 5409);
}

TEST_F(PaperConversion, PrivatePaperToPublic) {
  record_->dm.dmFields = 0;
  record_->iPaperSize = 2;
  EXPECT_EQ(PrivatePaperToPublic(instance_, record_, record_), 0);
  EXPECT_EQ(record_->dm.dmPaperSize, DMPAPER_LEGAL);
  EXPECT_EQ(record_->dm.dmPaperLength, 3556);
  EXPECT_EQ(Text(record_->dm.dmFormName), u"Legal");
  EXPECT_EQ(record_->dm.dmFields, DWORD{DM_PAPERSIZE | DM_FORMNAME});

  record_->iPaperSize = 18;
  record_->iPaperWidth = 600;  // below the smallest width
  record_->iPaperHeight = 3000;
  EXPECT_EQ(PrivatePaperToPublic(instance_, record_, record_), 1);
  EXPECT_EQ(record_->dm.dmPaperSize, 256);
  EXPECT_EQ(record_->dm.dmPaperWidth, 1001);
  EXPECT_EQ(record_->dm.dmPaperLength, 2540);
  EXPECT_NE(record_->dm.dmFields & DM_PAPERWIDTH, 0u);

  record_->iPaperSize = 500;  // outside the table: paper 0
  PrivatePaperToPublic(instance_, record_, record_);
  EXPECT_EQ(record_->dm.dmPaperSize, 260);
}

TEST_F(PaperConversion, ChoicesFollowTheRules) {
  struct Case {
    bool paper;
    LONG value;
    int direction;
    LONG fallback;
    LONG expected;
    BOOL invalid;
  };
  const Case cases[] = {
      // Sources: trays 4-7 are not installed, 8 and 9 never offered.
      {false, 3, kPublicToPrivate, 7, 2, FALSE},
      {false, 257, kPublicToPrivate, 7, 0, TRUE},
      {false, 257, kPublicToPrivate, 1, 1, TRUE},
      {false, 2, kPrivateToPublic, 1, 3, FALSE},
      {false, 4, kPrivateToPublic, 1, 1, TRUE},
      {false, 9, kCheckingPrivate, 2, 2, TRUE},
      {false, 3, kCheckingPrivate, 2, 3, FALSE},
      {false, 4, kMergingPublic, 260, 0, TRUE},
      {false, 4, kMergingPublic, 3, 3, TRUE},
      {false, -1, kPrivateToPublic, 50, 0, TRUE},
      // Papers: in direction 0 the fallback plays no part.
      {true, 7, kPrivateToPublic, 3, DMPAPER_A4, FALSE},
      {true, 30, kPrivateToPublic, 3, 0, TRUE},
      {true, DMPAPER_A4, kPublicToPrivate, 1, 7, FALSE},
      {true, 4, kPublicToPrivate, 1, 3, TRUE},
      {true, 4, kMergingPublic, 5, 5, TRUE},
  };
  for (const Case& c : cases) {
    BOOL invalid = 7;
    LONG result =
        c.paper
            ? ValidatePaperChoice(instance_, record_, c.value, c.direction, c.fallback, &invalid)
            : ValidateSourceChoice(instance_, record_, c.value, c.direction, c.fallback, &invalid);
    EXPECT_EQ(result, c.expected) << c.paper << " " << c.value << " " << c.direction;
    EXPECT_EQ(invalid, c.invalid) << c.paper << " " << c.value << " " << c.direction;
  }
  model_.Printer(record_)->OptLCTTAVRIK = 1;
  BOOL invalid;
  EXPECT_EQ(ValidateSourceChoice(instance_, record_, 257, kPublicToPrivate, 7, &invalid), 4);
  EXPECT_FALSE(invalid);
}

TEST_F(PaperConversion, ConvertPaperSettings) {
  // Every source accepts any paper: the source never changes.
  const short sources[] = {7, 1, 3, 2, 257, 4};
  for (short source : sources) {
    SetPaper(DM_PAPERSIZE, DMPAPER_LEGAL, 0, 0);
    record_->dm.dmDefaultSource = source;
    BOOL flag = FALSE;
    EXPECT_EQ(ConvertPaperSettings(instance_, record_, record_, kPublicToPrivate,
                                   &record_->dm.dmDefaultSource, DMPAPER_A4, &flag),
              2);
    EXPECT_EQ(record_->dm.dmDefaultSource, source);
    EXPECT_FALSE(flag);
  }
  // The flag keeps the public paper from being converted in direction 1.
  record_->iPaperSize = 7;
  BOOL flag = TRUE;
  EXPECT_EQ(ConvertPaperSettings(instance_, record_, record_, kPublicToPrivate, nullptr, DMPAPER_A4,
                                 &flag),
            7);
  // Direction 0 writes the private paper out; direction 3 copies and checks it.
  flag = FALSE;
  EXPECT_EQ(ConvertPaperSettings(instance_, record_, record_, kPrivateToPublic, nullptr, 1, &flag),
            DMPAPER_A4);
  CompleteDevmode* other = model_.CopyOfDefaults();
  other->iPaperSize = 18;
  other->iPaperWidth = 2000;
  other->iPaperHeight = 3000;
  EXPECT_EQ(ConvertPaperSettings(instance_, record_, other, kCheckingPrivate, nullptr, 1, &flag),
            18);
  EXPECT_EQ(record_->iPaperWidth, 2000);
  // Direction 2 matches the public paper.
  SetPaper(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 256, 2200, 3000);
  EXPECT_EQ(ConvertPaperSettings(instance_, record_, record_, kMergingPublic,
                                 &record_->dm.dmDefaultSource, DMPAPER_A4, &flag),
            256);
}

TEST_F(PaperConversion, PaperByCode) {
  SetPaper(0, 0, 0, 0);
  SetPublicPaperByCode(instance_, record_, DMPAPER_A5);
  EXPECT_EQ(record_->dm.dmPaperSize, DMPAPER_A5);
  EXPECT_EQ(record_->dm.dmPaperWidth, 1480);
  EXPECT_EQ(Text(record_->dm.dmFormName), u"A5");
  SetPublicPaperByCode(instance_, record_, DMPAPER_LEDGER);  // not in the table: no change
  EXPECT_EQ(record_->dm.dmPaperSize, DMPAPER_A5);

  SetPrivatePaperByCode(instance_, record_, DMPAPER_B5);
  EXPECT_EQ(record_->iPaperSize, 11);
  EXPECT_EQ(record_->iPaperWidth, 2149);
  record_->iPaperWidth = 1234;
  SetPrivatePaperByCode(instance_, record_, 256);  // the custom size keeps its dimensions
  EXPECT_EQ(record_->iPaperSize, 18);
  EXPECT_EQ(record_->iPaperWidth, 1234);

  const struct {
    LONG index, code;
  } codes[] = {{0, 260}, {7, DMPAPER_A4}, {17, 480}, {18, 256}, {19, 256}, {-1, 256}};
  for (const auto& c : codes) {
    record_->iPaperSize = c.index;
    EXPECT_EQ(GetPaperCode(instance_, record_), c.code) << c.index;
  }
}

// A model hook that lengthens the paper list by one paper of 100 x 100 mm.
const PaperGeometry kSquare = {1181, 1181, 1100, 1100, 40, 40};
LONG_PTR SquarePaperHook(DriverInstance*, void*, CompleteDevmode*, int hook, void* block,
                         LONG_PTR) {
  if (hook == kHookPaperOptionCount) {
    static_cast<PaperOptionCountQuery*>(block)->count = 20;
    return 1;
  }
  auto* query = static_cast<PaperEntryQuery*>(block);
  if (hook != kHookPaperEntry || query->index != 19) return 0;
  *query->entry = {300, 7431, &kSquare, &kSquare, 0, kPaperMetric, 0, nullptr, nullptr};
  return 1;
}

TEST_F(PaperConversion, TheModelHookCanLengthenThePaperList) {
  PaperRecord scratch;
  EXPECT_EQ(GetPaperEntry(instance_, 19, record_, &scratch), nullptr);
  EXPECT_EQ(GetPaperEntry(instance_, -1, record_, &scratch), nullptr);
  instance_->callModelHook = SquarePaperHook;
  const PaperRecord* square = GetPaperEntry(instance_, 19, record_, &scratch);
  ASSERT_EQ(square, &scratch);
  EXPECT_EQ(square->code, 300);
  EXPECT_EQ(GetPaperEntry(instance_, 20, record_, &scratch), nullptr);

  SetPaper(DM_PAPERSIZE, 300, 0, 0);
  PublicPaperToPrivate(instance_, record_, record_);
  EXPECT_EQ(record_->iPaperSize, 19);
  EXPECT_EQ(record_->iPaperWidth, 1181);
  instance_->callModelHook = nullptr;
}

}  // namespace
