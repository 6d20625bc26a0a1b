// A printer's stored default settings over the instance's defaults, the reload of a record for
// its printer, and the record's macro fields.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "settings/settings.h"
#include "settings/storage.h"
#include "printerui/testing/driver-fixture.h"

namespace {

// Stores default settings as two blobs in a printer's data, one for the DEVMODE region and one for
// the printer part, and checks how they come back over the instance's defaults. The stored
// settings are taken when both blobs are there and fit the instance's layout; otherwise the record
// gets the plain defaults. GetPrinterSettingsOrDefaults and LoadPrinterDefaultSettings find the
// printer by name. The stored copy, its check and the reload find it through hPrinter in the
// record's runtime part, so those tests write the handle first.
constexpr char16_t kPrinter[] = u"Stored";

// Each test works on byte vectors made from the instance's defaults, so whole records can be
// compared and changed without touching the defaults themselves.
class StoredDefaults : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, u"Tavelle 45 PCL 5e");
  }

  // The base name is also the stem of the size value: DefaultDSData goes with DefaultDSDataSize.
  // The qualifier is needed because the plain name would find this method and not the helper.
  void StoreDefaultBlob(const char16_t* base, const std::vector<BYTE>& blob) {
    driver_tests::StoreDefaultBlob(printer_, base, blob);
  }

  // A copy of the complete record, runtime part included.
  std::vector<BYTE> Defaults() const {
    auto bytes = reinterpret_cast<const BYTE*>(instance_->defaultSettings);
    return std::vector<BYTE>(bytes, bytes + instance_->completeSize);
  }
  // A stored DEVMODE region of this driver with one setting changed, and a stored printer part.
  std::vector<BYTE> StoredDevmode() const {
    // The cut at devmodeSize drops the printer and runtime parts, leaving a blob exactly as long
    // as the region it is to replace.
    std::vector<BYTE> region = Defaults();
    region.resize(instance_->devmodeSize);
    reinterpret_cast<CompleteDevmode*>(region.data())->iCopies = 7;
    return region;
  }
  // The length is the distance between the two parts' starts, 3984 - 2380 = 1604 bytes when no
  // add-on part is present.
  std::vector<BYTE> StoredPrinterPart(BYTE fill = 0x5A) const {
    return std::vector<BYTE>(instance_->runtimeOffset - instance_->devmodeSize, fill);
  }
  // A view into the vector's own bytes, valid until the vector is resized or destroyed.
  CompleteDevmode* Record(std::vector<BYTE>& bytes) {
    return reinterpret_cast<CompleteDevmode*>(bytes.data());
  }
};

TEST_F(StoredDefaults, BothStoredPartsAreTakenOverTheDefaults) {
  StoreDefaultBlob(u"DefaultDSData", StoredDevmode());
  StoreDefaultBlob(u"DefaultPSData", StoredPrinterPart());
  // The 0xEE filler makes any byte the call fails to write show up in the comparison.
  std::vector<BYTE> record(instance_->completeSize, 0xEE);
  ASSERT_TRUE(GetPrinterSettingsOrDefaults(instance_, kPrinter, Record(record),
                                           instance_->completeSize, TRUE));
  // The stored parts replace the first two parts; the runtime part is never stored and has to come
  // from the defaults.
  std::vector<BYTE> expected = Defaults();
  std::vector<BYTE> devmode = StoredDevmode(), part = StoredPrinterPart();
  std::copy(devmode.begin(), devmode.end(), expected.begin());
  std::copy(part.begin(), part.end(), expected.begin() + instance_->devmodeSize);
  EXPECT_EQ(record, expected);
  EXPECT_EQ(Record(record)->iCopies, 7);
}

TEST_F(StoredDefaults, WhatIsNotTakenLeavesTheDefaults) {
  struct Case {
    const char* what;
    bool storeDevmode, storePart;
    WORD driverExtraDelta;  // the stored region claims another add-on set
    size_t partSizeDelta;
  };
  const Case cases[] = {
      {"nothing stored", false, false, 0, 0},
      {"only the printer part stored", false, true, 0, 0},
      {"only the DEVMODE region stored", true, false, 0, 0},
      {"a region of another add-on set", true, true, 28, 0},
      {"a printer part of another size", true, true, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one printer, so the previous case's blobs must not count any more. Deleting
    // the size values is enough for that, although the data values stay.
    for (const char16_t* name : {u"DefaultDSDataSize", u"DefaultPSDataSize"})
      DeletePrinterDataW(printer_, const_cast<LPWSTR>(name));
    if (c.storeDevmode) {
      std::vector<BYTE> devmode = StoredDevmode();
      // Only the size claimed inside the blob changes; its real length still matches the instance,
      // so the claim itself must lead to the refusal.
      reinterpret_cast<CompleteDevmode*>(devmode.data())->dm.dmDriverExtra += c.driverExtraDelta;
      StoreDefaultBlob(u"DefaultDSData", devmode);
    }
    if (c.storePart) {
      std::vector<BYTE> part = StoredPrinterPart();
      part.resize(part.size() + c.partSizeDelta, 0x5A);
      StoreDefaultBlob(u"DefaultPSData", part);
    }
    // The direct load gets a buffer of its own, so nothing a failed load may leave there can reach
    // the record compared below.
    std::vector<BYTE> scratch(instance_->completeSize);
    EXPECT_FALSE(LoadPrinterDefaultSettings(instance_, kPrinter, Record(scratch)));
    std::vector<BYTE> record(instance_->completeSize, 0xEE);
    // TRUE means that the record was filled, not that stored settings were found.
    ASSERT_TRUE(GetPrinterSettingsOrDefaults(instance_, kPrinter, Record(record),
                                             instance_->completeSize, TRUE));
    EXPECT_EQ(record, Defaults());
  }
}

TEST_F(StoredDefaults, ASmallTargetOrAnUnknownPrinterGetsNoStoredSettings) {
  StoreDefaultBlob(u"DefaultDSData", StoredDevmode());
  StoreDefaultBlob(u"DefaultPSData", StoredPrinterPart());
  std::vector<BYTE> record(instance_->completeSize, 0xEE);
  // One byte short is refused before anything is written, so the filler survives whole.
  EXPECT_FALSE(GetPrinterSettingsOrDefaults(instance_, kPrinter, Record(record),
                                            instance_->completeSize - 1, TRUE));
  EXPECT_EQ(record, std::vector<BYTE>(instance_->completeSize, 0xEE));
  EXPECT_FALSE(LoadPrinterDefaultSettings(instance_, u"Nowhere", Record(record)));
  ASSERT_TRUE(GetPrinterSettingsOrDefaults(instance_, u"Nowhere", Record(record),
                                           instance_->completeSize, TRUE));
  EXPECT_EQ(record, Defaults());
  // Without the try-stored flag the stored settings are not asked for.
  ASSERT_TRUE(GetPrinterSettingsOrDefaults(instance_, kPrinter, Record(record),
                                           instance_->completeSize, FALSE));
  EXPECT_EQ(record, Defaults());
}

TEST_F(StoredDefaults, TheStoredCopyIsFoundThroughTheRecordsPrinter) {
  std::vector<BYTE> record = Defaults();
  // The field is a DWORD, so it takes the low 32 bits of the handle.
  RuntimePartOf(instance_, Record(record))->hPrinter =
      static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer_));
  EXPECT_EQ(LoadStoredSettingsCopy(instance_, Record(record)), nullptr);
  EXPECT_FALSE(CheckStoredSettings(instance_, Record(record)));

  StoreDefaultBlob(u"DefaultDSData", StoredDevmode());
  StoreDefaultBlob(u"DefaultPSData", StoredPrinterPart());
  // The copy belongs to the caller and is released with FreeGlobalBuffer.
  CompleteDevmode* copy = LoadStoredSettingsCopy(instance_, Record(record));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->iCopies, 7);
  // Four bytes of the 0x5A fill read as one int.
  EXPECT_EQ(PrinterPartOf(instance_, copy)->iDuplexUnit, 0x5A5A5A5A);
  FreeGlobalBuffer(copy);
  EXPECT_TRUE(CheckStoredSettings(instance_, Record(record)));

  // A record without a printer finds nothing.
  RuntimePartOf(instance_, Record(record))->hPrinter = 0;
  EXPECT_EQ(LoadStoredSettingsCopy(instance_, Record(record)), nullptr);
}

TEST_F(StoredDefaults, AReloadKeepsTheRecordsPrinterSoItCanBeRepeated) {
  StoreDefaultBlob(u"DefaultDSData", StoredDevmode());
  StoreDefaultBlob(u"DefaultPSData", StoredPrinterPart());
  std::vector<BYTE> record = Defaults();
  CompleteDevmode* settings = Record(record);
  DWORD handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer_));
  RuntimePartOf(instance_, settings)->hPrinter = handle;
  // The paper units lie in the runtime part, which has no stored blob, so a reload puts them back
  // to the default. The printer handle in the same part is the exception and must survive.
  RuntimePartOf(instance_, settings)->iPaperUnits = 3;
  settings->iCopies = 2;

  instance_->reloadSettingsFromPrinter(instance_, settings);
  EXPECT_EQ(settings->iCopies, 7);
  EXPECT_EQ(RuntimePartOf(instance_, settings)->iPaperUnits,
            RuntimePartOf(instance_, instance_->defaultSettings)->iPaperUnits);
  EXPECT_EQ(RuntimePartOf(instance_, settings)->hPrinter, handle);

  // The second reload still finds the printer.
  settings->iCopies = 3;
  // Had the first reload overwritten hPrinter with the default's 0, this one would find no printer
  // and iCopies would stay 3.
  instance_->reloadSettingsFromPrinter(instance_, settings);
  EXPECT_EQ(settings->iCopies, 7);

  // Without a printer, or without a record, nothing changes.
  RuntimePartOf(instance_, settings)->hPrinter = 0;
  // 4 differs from the stored 7 and from the default 1, so either kind of reload would show.
  settings->iCopies = 4;
  instance_->reloadSettingsFromPrinter(instance_, settings);
  EXPECT_EQ(settings->iCopies, 4);
  instance_->reloadSettingsFromPrinter(instance_, nullptr);
}

TEST_F(StoredDefaults, MacroFieldsAreFoundByTheirItems) {
  std::vector<BYTE> record = Defaults();
  CompleteDevmode* settings = Record(record);
  // The results point into the record itself, so writing through them changes the settings and not
  // a copy.
  EXPECT_EQ(GetMacroNamePtr(instance_, settings), settings->szMacro);
  EXPECT_EQ(GetMacroIdPtr(instance_, settings), &settings->iMacroID);
  EXPECT_EQ(GetMacroModePtr(instance_, settings), &settings->iMacroMode);
  EXPECT_EQ(GetMacroQueryPtr(instance_, settings), &settings->fMacroQuery);
  EXPECT_EQ(GetMacroDestPtr(instance_, settings), &settings->iMacroDest);
}

}  // namespace
