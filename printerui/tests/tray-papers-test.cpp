// The trays' papers: the ten fields and the ten assignment bytes move together, row by row, and
// nothing outside bytes 1-10 of the page-list add-on's printer part is touched.
#include "printerui/tray-papers-private.h"

#include <gtest/gtest.h>

#include <cstring>

#include "settings/model/model-settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

// A page-list add-on whose printer part ends one byte before the assignment's last byte.
const AddOnFuncTable kTenBytePrinterPart = {
    kAddOnFuncTableKind, sizeof(AddOnFuncTable), 0, 5151, 1124, 10, 0, nullptr, nullptr, nullptr};

struct Fixture {
  explicit Fixture(const AddOnFuncTable* addOn)
      : instances({.addOns = {WatermarkLikeAddOn(), addOn}}), record(instances.NewRecord()) {}
  InstanceFixture instances;
  CompleteDevmode* record;
  BYTE* printerPart() { return GetModelPrinterPart(instances.instance(), record); }
  PrinterSettings* printer() { return PrinterPartOf(instances.instance(), record); }
};

TEST(TrayPapers, FieldsAndAssignmentBytesByRow) {
  Fixture fixture(PageListLikeAddOn());
  BYTE* part = fixture.printerPart();
  ASSERT_NE(part, nullptr);
  memset(part, 0xEE, 16);
  TrayPapers trays(fixture.instances.instance(), fixture.record);
  ASSERT_TRUE(trays.HasAssignment());
  for (int row = 0; row < kTrayRowCount; ++row) trays.SetPaper(row, BYTE(row + 1));

  // Row r is byte r + 1; bytes 0 and 11-15 belong to the add-on and stay.
  EXPECT_EQ(part[0], 0xEE);
  for (int row = 0; row < kTrayRowCount; ++row) {
    EXPECT_EQ(part[row + 1], row + 1) << row;
    EXPECT_EQ(trays.AssignedPaper(row), row + 1) << row;
  }
  for (int byte = 11; byte < 16; ++byte) EXPECT_EQ(part[byte], 0xEE) << byte;
  const PrinterSettings* printer = fixture.printer();
  const LONG fields[] = {printer->AvailableSizesTray1,  printer->AvailableSizesTray2,
                         printer->AvailableSizesTray3,  printer->AvailableSizesTray4,
                         printer->AvailableSizesTray5,  printer->AvailableSizesTray6,
                         printer->AvailableSizesTray7,  printer->AvailableSizesLCT,
                         printer->AvailableSizesBypass, printer->AvailableSizesOneSheetBypass};
  for (int row = 0; row < kTrayRowCount; ++row) EXPECT_EQ(fields[row], row + 1) << row;

  // One row cleared leaves its neighbours; rows outside 0-9 are neither read nor written.
  trays.Clear(kTrayRowLargeCapacity);
  EXPECT_EQ(trays.AvailableSize(kTrayRowLargeCapacity), 0);
  EXPECT_EQ(part[kTrayRowLargeCapacity + 1], 0);
  EXPECT_EQ(part[kTrayRowLargeCapacity], kTrayRowLargeCapacity);
  EXPECT_EQ(part[kTrayRowLargeCapacity + 2], kTrayRowLargeCapacity + 2);
  trays.SetPaper(-1, 5);
  trays.SetPaper(kTrayRowCount, 5);
  EXPECT_EQ(part[0], 0xEE);
  EXPECT_EQ(part[11], 0xEE);
  EXPECT_EQ(trays.AvailableSize(-1), 0);
  EXPECT_EQ(trays.AssignedPaper(kTrayRowCount), 0);

  trays.ClearAll();
  for (int row = 0; row < kTrayRowCount; ++row) {
    EXPECT_EQ(trays.AvailableSize(row), 0);
    EXPECT_EQ(part[row + 1], 0);
  }
  EXPECT_EQ(part[0], 0xEE);
  EXPECT_EQ(part[11], 0xEE);
}

TEST(TrayPapers, AssignmentTakesTheFieldsLowBytes) {
  Fixture fixture(PageListLikeAddOn());
  TrayPapers trays(fixture.instances.instance(), fixture.record);
  trays.SetAvailableSize(0, 8);
  trays.SetAvailableSize(3, 0x113);  // only its low byte is a form byte
  trays.SetAssignedPaper(9, 4);
  trays.AssignAvailableSizes();
  EXPECT_EQ(trays.AssignedPaper(0), 8);
  EXPECT_EQ(trays.AssignedPaper(3), 0x13);
  EXPECT_EQ(trays.AssignedPaper(9), 0);  // its field is 0
  EXPECT_EQ(trays.AvailableSize(3), 0x113);
}

TEST(TrayPapers, WithoutAssignmentBytesOnlyTheFieldsAreKept) {
  // No page-list add-on, and one whose printer part ends before byte 11.
  for (const AddOnFuncTable* addOn :
       {static_cast<const AddOnFuncTable*>(nullptr), &kTenBytePrinterPart}) {
    Fixture fixture(addOn);
    std::vector<BYTE> before(reinterpret_cast<BYTE*>(fixture.record),
                             reinterpret_cast<BYTE*>(fixture.record) +
                                 fixture.instances.instance()->completeSize);
    TrayPapers trays(fixture.instances.instance(), fixture.record);
    EXPECT_FALSE(trays.HasAssignment());
    trays.SetPaper(2, 8);
    EXPECT_EQ(trays.AvailableSize(2), 8);
    EXPECT_EQ(trays.AssignedPaper(2), 0);
    // Only the field changed: nothing was written past the short part.
    fixture.printer()->AvailableSizesTray3 = 0;
    EXPECT_EQ(0, memcmp(before.data(), fixture.record, before.size()));
  }
}

}  // namespace
