// The instance's default record: the model's defaults, the locale's paper, the model's name and
// sizes, and the add-ons' default parts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <platform/root-settings.h>
#include <platform/system-info.h>

#include "settings/settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

// Builds an instance with InstanceFixture, runs InitDefaultSettings or FillDefaultPaper on it and
// reads the outcome from the fixture's own default record. InitDefaultSettings takes a model index
// and fills the whole record, so its tests need no preparation beyond the fixture and, for paper,
// the locale. FillDefaultPaper works from the dmPaperSize and dmFields already in the record, so
// its tests write those two first. The record is one block made of the DEVMODE region, the printer
// part and the runtime part; the offsets checked here depend on how long the region is.
constexpr char16_t kVelmarL[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

// Copies up to the terminator, so EXPECT_EQ compares characters; two raw WCHAR pointers would be
// compared by address.
std::u16string Text(const WCHAR* text) { return std::u16string(text); }

TEST(DefaultSettings, ModelDefaultsNamesAndSizes) {
  InstanceFixture fixture({.modelIndex = 2});
  InitDefaultSettings(fixture.instance(), 2);
  const CompleteDevmode* d = fixture.defaults();
  // Both names start out as the model's. The public one may later become the printer's own name,
  // while szDeviceName goes on naming the model.
  EXPECT_EQ(Text(d->dm.dmDeviceName), u"Tavelle 55 PCL 5e");
  EXPECT_EQ(Text(d->szDeviceName), u"Tavelle 55 PCL 5e");
  EXPECT_EQ(d->dm.dmSpecVersion, 0x401);
  EXPECT_EQ(d->dm.dmDriverVersion, 0x11E);
  EXPECT_EQ(d->dm.dmSize, 220);
  EXPECT_EQ(d->dm.dmDriverExtra, 2160);
  EXPECT_EQ(d->dm.dmFields, 0x0400FF0Fu);
  EXPECT_EQ(d->dm.dmCopies, 1);
  EXPECT_EQ(d->dm.dmDefaultSource, 7);
  EXPECT_EQ(d->dm.dmPrintQuality, 600);
  EXPECT_EQ(d->dm.dmTTOption, 4);
  EXPECT_EQ(d->dm.dmMediaType, 1u);
  EXPECT_EQ(d->iPrinterIndex, 2);
  // 220 bytes of dmSize and 2160 of dmDriverExtra make 2380, which is also where the printer part
  // begins. That part takes 1604 bytes, up to 3984, and the runtime part fills the remaining 3032
  // up to 7016.
  EXPECT_EQ(d->iPublicDevmodeSize, 2380);
  EXPECT_EQ(d->iPrivateDevmodeSize, 7016);
  EXPECT_EQ(d->iCompleteDevmodeSize, 7016);
  EXPECT_EQ(d->iNumberOfAddOns, 1);
  EXPECT_EQ(d->iOffsetPS, 2380);
  EXPECT_EQ(d->iOffsetSS, 3984);
  EXPECT_EQ(Text(d->szPortName), u"LPT1:");
  EXPECT_EQ(d->iPaperSize, 3);
  EXPECT_EQ(d->iResolution, 1);
  EXPECT_EQ(d->iScale, 100);
  EXPECT_EQ(d->iScalePosition, 5);
  EXPECT_EQ(d->iMultiPaperInd, 7);
  EXPECT_EQ(d->coloradj.caSize, 24);
  EXPECT_EQ(d->coloradj.caRedGamma, 10000);
  EXPECT_EQ(d->coloradj.caReferenceWhite, 10000);
  EXPECT_EQ(d->fEMFEnabled, 1);
  EXPECT_EQ(d->iPosterOverlap, 100);
  EXPECT_EQ(d->iSignature, 4);
  EXPECT_EQ(d->MediaTypeOHP, 5);
  EXPECT_EQ(d->iScaleFactor, 100);
  EXPECT_EQ(d->PaperSourceOHP, 2);
  EXPECT_EQ(d->UDefTray1InUse, 999);
  EXPECT_EQ(d->ChapterBypassInUse, 999);
  EXPECT_EQ(d->UserCode, 0);

  const PrinterSettings* p = PrinterPartOf(fixture.instance(), d);
  EXPECT_EQ(p->iPrinterMemory, 12);
  EXPECT_EQ(Text(p->szDefaultDir), u"C:\\PAGEOVER");
  EXPECT_EQ(p->DevHTInfo.HTFlags, 2u);
  EXPECT_EQ(p->DevHTInfo.HTPatternSize, 7u);
  EXPECT_EQ(p->DevHTInfo.ColorInfo.Red.x, 6380);
  EXPECT_EQ(p->DevHTInfo.ColorInfo.RedGamma, 12500);
  EXPECT_EQ(p->DevHTInfo.ColorInfo.MagentaInYellowDye, 10000);
  EXPECT_EQ(p->iErrorReport, 3);
  EXPECT_EQ(p->HWCollator, 1);
  // The choice is kept as text starting at this field's address, so the cast reads a string where
  // LockDuplex below holds a number.
  EXPECT_EQ(Text(reinterpret_cast<const WCHAR*>(&p->LockJobType)), u"STR_ADV_LIMIT_JOBTYPE_NORMAL");
  EXPECT_EQ(Text(reinterpret_cast<const WCHAR*>(&p->LockPaperMode)),
            u"STR_ADV_LIMIT_PAPERMODE_NORMAL");
  EXPECT_EQ(p->LockDuplex, 0);

  const RuntimeSettings* r = RuntimePartOf(fixture.instance(), d);
  EXPECT_EQ(r->iPrinterClass, 1);
  EXPECT_EQ(r->iWinVersion, 0x501);
  EXPECT_EQ(r->hPrinter, 0u);
}

TEST(DefaultSettings, AddOnPartsMoveThePrinterAndRuntimeParts) {
  InstanceFixture fixture({.addOns = {nullptr, WatermarkLikeAddOn()}, .osLevel = kOsLevelNt4});
  InitDefaultSettings(fixture.instance(), 0);
  const CompleteDevmode* d = fixture.defaults();
  // The add-on brings 28 bytes and the null entry none: 2160 + 28 = 2188, and the region size,
  // both offsets and the total size grow by the same 28.
  EXPECT_EQ(d->dm.dmDriverExtra, 2188);
  EXPECT_EQ(d->iPublicDevmodeSize, 2408);
  EXPECT_EQ(d->iPrivateDevmodeSize, 7044);
  EXPECT_EQ(d->iOffsetPS, 2408);
  EXPECT_EQ(d->iOffsetSS, 4012);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(d);
  // The add-on's part lies at the end of the DEVMODE region, at 2380, where the printer part would
  // begin without it.
  EXPECT_EQ(memcmp(bytes + 2380, WatermarkLikeAddOn()->pDefaultDevmodePart, 28), 0);
  EXPECT_EQ(PrinterPartOf(fixture.instance(), d)->iPrinterMemory, 12);
  EXPECT_EQ(RuntimePartOf(fixture.instance(), d)->iPrinterClass, 1);
  EXPECT_EQ(RuntimePartOf(fixture.instance(), d)->iWinVersion, 0x400);
}

TEST(DefaultSettings, PaperFollowsTheUsersCountry) {
  struct Case {
    const char16_t* localeId;
    DWORD country;  // 0: the locale's own
    short paper, width, length;
  };
  const Case cases[] = {
      {u"1033", 1, DMPAPER_LETTER, 2159, 2794},
      {u"1033", 52, DMPAPER_LETTER, 2159, 2794},
      {u"1033", 555, DMPAPER_LETTER, 2159, 2794},
      {u"1033", 2, DMPAPER_LETTER, 2159, 2794},
      {u"1040", 39, DMPAPER_A4, 2100, 2969},
      {u"1033", 600, DMPAPER_A4, 2100, 2969},
      {u"1033", 49, DMPAPER_A4, 2100, 2969},
      {u"4105", 0, DMPAPER_LETTER, 2159, 2794},  // a locale the system cannot read
  };
  // Rows that share locale 1033 still differ in paper, 555 giving Letter and 600 giving A4, so the
  // country number decides and not the locale id. Sizes are in tenths of a millimetre: 2159 is
  // 215.9 mm.
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::SetRootSetting("LocaleId", c.localeId));
    if (c.country) {
      ASSERT_TRUE(platform::SetRootSettingNumber("LocaleCountry", c.country));
    }
    // InitDefaultSettings picks the paper, so the locale must be written before it runs; a new
    // fixture keeps one case's paper out of the next.
    InstanceFixture fixture;
    InitDefaultSettings(fixture.instance(), 0);
    const DEVMODEW& dm = fixture.defaults()->dm;
    EXPECT_EQ(dm.dmPaperSize, c.paper) << c.country;
    EXPECT_EQ(dm.dmPaperWidth, c.width) << c.country;
    EXPECT_EQ(dm.dmPaperLength, c.length) << c.country;
  }
}

TEST(DefaultSettings, FormNameComesFromTheLanguageModule) {
  HMODULE language = LoadLibraryW(kVelmarL);
  ASSERT_NE(language, nullptr);
  InstanceFixture fixture({.languageModule = language});
  DEVMODEW& dm = fixture.defaults()->dm;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmFields = DM_FORMNAME;
  FillDefaultPaper(fixture.instance());
  EXPECT_EQ(Text(dm.dmFormName), u"A4");
  EXPECT_EQ(dm.dmFields, DWORD{DM_FORMNAME});
  EXPECT_EQ(dm.dmPaperWidth, 0);  // dimensions were not asked for

  // Without the language module the name cannot be loaded: the field is dropped.
  InstanceFixture without;
  DEVMODEW& other = without.defaults()->dm;
  other.dmPaperSize = DMPAPER_LETTER;
  // Width and length are handled as a pair: asking for the width alone also fills the length and
  // sets its bit.
  other.dmFields = DM_FORMNAME | DM_PAPERWIDTH;
  FillDefaultPaper(without.instance());
  EXPECT_EQ(other.dmFields, DWORD{DM_PAPERWIDTH | DM_PAPERLENGTH});
  EXPECT_EQ(other.dmPaperLength, 2794);
  FreeLibrary(language);
}

TEST(DefaultSettings, PaperIsLeftAloneWhenNotAskedForOrUnknown) {
  struct Case {
    short paper;
    DWORD fields;
  };
  const Case cases[] = {
      {DMPAPER_A4, DM_ORIENTATION | DM_COPIES},  // no paper field asked for
      {256, DM_PAPERWIDTH | DM_PAPERLENGTH},     // the user-defined size
      {DMPAPER_LEDGER, DM_PAPERWIDTH},           // a paper the model does not have
  };
  for (const Case& c : cases) {
    InstanceFixture fixture;
    DEVMODEW& dm = fixture.defaults()->dm;
    dm.dmPaperSize = c.paper;
    dm.dmFields = c.fields;
    // 1234 and 4321 are the size of no paper used here, so any write to them shows. In the Ledger
    // row the length bit must not be added either, since the paper is not found.
    dm.dmPaperWidth = 1234;
    dm.dmPaperLength = 4321;
    FillDefaultPaper(fixture.instance());
    EXPECT_EQ(dm.dmPaperSize, c.paper);
    EXPECT_EQ(dm.dmFields, c.fields);
    EXPECT_EQ(dm.dmPaperWidth, 1234);
    EXPECT_EQ(dm.dmPaperLength, 4321);
  }
}

}  // namespace
