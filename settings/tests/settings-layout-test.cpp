// The settings record's layout as the field table gives it, and setting offsets decoded over
// the instance's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "settings/settings-field-list.h"
#include "settings/testing/instance-fixture.h"

namespace {

// Computes from the field table alone where each setting lies, and checks this against known
// offsets, the setting macros and DecodeSettingOffset. LayOutFieldTable walks the rows up to the
// one of size zero and records a region and an offset within it for each. Offsets count from the
// start of their region because the printer and runtime parts have no fixed place in the record.
// DecodeSettingOffset adds the start that the given instance uses, so one setting can decode to
// two places in two instances.
struct LaidOutField {
  std::string name;
  SettingsFieldRegion region;
  size_t offset;
};

// Lays the field table out by the layout rule; the region changes where the offset would pass
// the DEVMODE region's and the printer part's sizes.
std::vector<LaidOutField> LayOutFieldTable(size_t* gaps, std::string* gapAfter) {
  std::vector<LaidOutField> fields;
  // Indexed by region, in the order in which the table lists the fields.
  const size_t sizes[] = {kModelDevmodeSize, kModelPrinterPartSize, kModelRuntimePartSize};
  size_t region = 0, at = 0, previousEnd = 0;
  *gaps = 0;
  for (size_t row = 0; kSettingsFieldTable[row].size; ++row) {
    const SettingsFieldEntry& entry = kSettingsFieldTable[row];
    // The region changes when the offset lands exactly on its size, so the rows of a region must
    // add up to that size, padding included. Resetting previousEnd as well keeps the jump back to
    // 0 from being counted as a gap.
    if (at == sizes[region]) region++, at = previousEnd = 0;
    size_t alignment = IsTwoByteAlignedField(entry.typeCode) ? 2 : 4;
    // Rounds up to the alignment: 638 becomes (638 + 3) / 4 * 4 = 640 for a four-byte field and
    // stays 638 for a two-byte one.
    at = (at + alignment - 1) / alignment * alignment;
    // The first row sits at 0 with previousEnd 0, so no gap is found there and fields.back() has
    // an element whenever it is read.
    if (at != previousEnd) {
      ++*gaps;
      *gapAfter = fields.back().name;
    }
    fields.push_back({entry.name, static_cast<SettingsFieldRegion>(region), at});
    at += entry.size;
    previousEnd = at;
  }
  return fields;
}

TEST(SettingsLayout, FieldTableLaysOutTheRegionsAndFields) {
  size_t gaps;
  std::string gapAfter;
  std::vector<LaidOutField> fields = LayOutFieldTable(&gaps, &gapAfter);
  ASSERT_EQ(fields.size(), kSettingsFieldCount);
  // kSettingsFieldCount leaves out the closing row, so this index is the terminator itself.
  EXPECT_EQ(kSettingsFieldTable[kSettingsFieldCount].typeCode, 0);
  EXPECT_EQ(kSettingsFieldTable[kSettingsFieldCount].name[0], 0);
  EXPECT_EQ(gaps, 1u);
  EXPECT_EQ(gapAfter, "wRotation");

  struct Expected {
    const char* name;
    SettingsFieldRegion region;
    size_t offset;
  };
  const Expected expected[] = {
      {"dmFields", kInDevmodeRegion, 72},        {"dmBlank2", kInDevmodeRegion, 216},
      {"iVersion", kInDevmodeRegion, 220},       {"szPortName", kInDevmodeRegion, 288},
      {"iOrientation", kInDevmodeRegion, 556},   {"wRotation", kInDevmodeRegion, 636},
      {"iPaperDest", kInDevmodeRegion, 640},     {"JobType", kInDevmodeRegion, 2016},
      {"DummyGBCPunch", kInDevmodeRegion, 2376}, {"iDuplexUnit", kInPrinterPart, 0},
      {"szDefaultDir", kInPrinterPart, 12},      {"DevHTInfo", kInPrinterPart, 532},
      {"LockType25", kInPrinterPart, 1404},      {"iPrinterClass", kInRuntimePart, 0},
      {"iWinVersion", kInRuntimePart, 4},        {"szAppName", kInRuntimePart, 36},
      {"hPrinter", kInRuntimePart, 348},
  };
  for (const Expected& field : expected) {
    auto found = std::find_if(fields.begin(), fields.end(),
                              [&](const LaidOutField& f) { return f.name == field.name; });
    ASSERT_NE(found, fields.end()) << field.name;
    EXPECT_EQ(found->region, field.region) << field.name;
    EXPECT_EQ(found->offset, field.offset) << field.name;
  }
  EXPECT_EQ(fields.back().name, "AboutDialog");
  // The last field is four bytes long and ends exactly on the runtime part's size.
  EXPECT_EQ(fields.back().offset + 4, kModelRuntimePartSize);
}

TEST(SettingsLayout, SettingOffsetsNameTheirFields) {
  // The top two bits tell the region and the rest is the offset in it: 0x822C is 0x8000 + 0x22C,
  // or 556. Printer part settings start at 0x4000 and runtime ones at 0xC000.
  EXPECT_EQ(DEVMODE_SETTING(iOrientation), 0x822C);
  EXPECT_EQ(DEVMODE_SETTING(iResolution), 0x8264);
  EXPECT_EQ(PRINTER_SETTING(iDuplexUnit), 0x4000);
  EXPECT_EQ(PRINTER_SETTING(OptBookletFinisher), 0x42BC);
  EXPECT_EQ(RUNTIME_SETTING(iPrinterClass), 0xC000);
}

TEST(SettingsLayout, DecodingFollowsTheInstancesLayout) {
  InstanceFixture plain;
  InstanceFixture watermarked({.addOns = {WatermarkLikeAddOn()}});
  EXPECT_EQ(plain.instance()->devmodeSize, 2380u);
  EXPECT_EQ(plain.instance()->runtimeOffset, 3984u);
  EXPECT_EQ(plain.instance()->completeSize, 7016u);
  EXPECT_EQ(watermarked.instance()->completeSize, 7044u);

  struct Case {
    SettingOffset setting;
    ULONG plainOffset, watermarkedOffset;
    BOOL stored;
    int result;
  };
  const Case cases[] = {
      {0x822C, 556, 556, TRUE, 1},       // iOrientation
      {0x4000, 2380, 2408, TRUE, 1},     // iDuplexUnit
      {0xC000, 3984, 4012, FALSE, 1},    // iPrinterClass
      {0xC15C, 4332, 4360, FALSE, 1},    // hPrinter
      {0x0123, 0x123, 0x123, FALSE, 0},  // a plain value
  };
  // For 0xC15C the offset in the runtime part is 0x15C, or 348: 3984 + 348 = 4332 in the plain
  // instance and 4012 + 348 = 4360 with the add-on's 28 bytes. DEVMODE settings lie before the
  // add-on's part and do not move.
  for (const Case& c : cases) {
    ULONG offset = 0;
    // Neither TRUE nor FALSE, so a call that leaves it unwritten fails the check.
    BOOL stored = -1;
    EXPECT_EQ(DecodeSettingOffset(plain.instance(), c.setting, &offset, &stored), c.result);
    EXPECT_EQ(offset, c.plainOffset) << std::hex << c.setting;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(DecodeSettingOffset(watermarked.instance(), c.setting, &offset, &stored), c.result);
    EXPECT_EQ(offset, c.watermarkedOffset) << std::hex << c.setting;
  }
}

TEST(SettingsLayout, ItemNameTableKeepsItsRowsAndCodes) {
  const SettingsItemNameTable& table = kSettingsItemNameTable;
  EXPECT_EQ(table.tag, 0x800Au);
  EXPECT_EQ(table.reserved, 0u);
  struct Row {
    size_t row;
    const char* name;
    DWORD kind;
    DWORD end;
  };
  // The end is where the next field starts, counted within the part: iOrientation is at 556 and
  // ends at 560, while wRotation at 636 ends at 640, padding included. Row 239 closes the printer
  // part at 1604 and row 432 the DEVMODE region at 2380.
  const Row rows[] = {
      {0, "iDuplexUnit", 0x800A, 4},
      {2, "iPrinterMemory", 0x800D, 12},  // the code the model gives the row
      {3, "szDefaultDir", 0x8010, 532},
      {239, "AvailableSizesOneSheetBypass", 0x800A, 1604},
      {240, "iOrientation", 10, 560},
      {260, "wRotation", 10, 640},
      {259, "fNegative", 6, 636},
      {432, "DummyGBCPunch", 10, 2380},
      {433, "iPrinterIndex", 1000, 0},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(table.rows[row.row].name, row.name) << row.row;
    EXPECT_EQ(table.rows[row.row].kind, row.kind) << row.row;
    EXPECT_EQ(table.rows[row.row].end, row.end) << row.row;
  }
}

}  // namespace
