// The value store: offset decoding by region, the bound checks, UI slots 15-19, commit and
// revert.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "uiengine/testing/sheet-fixture.h"
#include "uiengine/sheet/value-store-internal.h"

namespace {

// Exercises the value store through window-based calls on an open sheet and checks them against
// the memory behind them. Values exist in a working copy and a reference copy; the last argument
// of the control calls picks one, 0 for working and 1 for reference. Tests that need the sheet
// state itself take it with Lock and give it back with Unlock. WorkingAt reads by plain byte
// position, bypassing offset decoding, so a decoding error cannot hide by affecting both the write
// and the check.
class ValueStoreTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    OpenSheet();
  }
  LONG WorkingAt(size_t at) {
    UISheetState* state = Lock();
    LONG value = HostDouble::ValueAt(WorkingValues(state), at);
    Unlock();
    return value;
  }
  size_t Length() { return static_cast<size_t>(host_.settingsSize()); }
};

// The top two bits of a 16-bit offset select the region and the low 14 bits are the distance into
// it: 0xC010 is region 11 plus 0x10.
TEST_F(ValueStoreTest, RegionBitsChooseTheBaseOfTheOffset) {
  size_t printerPart = host_.instance()->devmodeSize;
  size_t runtimePart = host_.instance()->runtimeOffset;
  const struct {
    LONG offset;
    size_t at;
  } cases[] = {
      {0x0100, 0x100},               // 00: from the record's start
      {0x8100, 0x100},               // 10: the same
      {0x4010, printerPart + 0x10},  // 01: the printer part
      {0xC010, runtimePart + 0x10},  // 11: the runtime part
  };
  LONG value = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // Each case writes a new number, 8 to 11, so the second case, which hits the same bytes as the
    // first, cannot pass on a leftover value.
    SetControlValue(Control(kSampleDuplexBox), c.offset, ++value, 0);
    EXPECT_EQ(WorkingAt(c.at), value);
    EXPECT_EQ(GetControlValue(dialog_, c.offset, 0), value);
  }
}

TEST_F(ValueStoreTest, SetControlValueAnswersThePreviousValueOfTheChosenCopy) {
  EXPECT_EQ(SetControlValue(dialog_, 0x100, 5, 0), 0);
  EXPECT_EQ(SetControlValue(dialog_, 0x100, 6, 0), 5);
  // The reference copy keeps the old value until a commit.
  EXPECT_EQ(GetControlValue(dialog_, 0x100, 1), 0);
  EXPECT_EQ(SetControlValue(dialog_, 0x100, 9, 1), 0);
  EXPECT_EQ(GetControlValue(dialog_, 0x100, 1), 9);
  EXPECT_EQ(GetControlValue(dialog_, 0x100, 0), 6);
  UISheetState* state = Lock();
  // Commit copies the working 6 over the reference 9; the later revert brings that 6 back over the
  // working 1.
  CommitValues(state);
  EXPECT_EQ(ReadReferenceValue(state, 0x100), 6);
  WriteValue(state, 0x100, 1);
  RevertValues(state);
  EXPECT_EQ(ReadValue(state, 0x100), 6);
  Unlock();
}

TEST_F(ValueStoreTest, OffsetsAtOrPastTheEndReadZeroAndWriteNothing) {
  size_t runtimePart = host_.instance()->runtimeOffset;
  // The distance to the end must fit in 14 bits, or the OR below would disturb the region bits;
  // the bound also keeps 0x3FFF outside the record.
  ASSERT_LT(Length() - runtimePart, 0x3FFCu);
  auto atEnd = static_cast<LONG>(0xC000 | (Length() - runtimePart));
  UISheetState* state = Lock();
  BYTE before[16];
  memcpy(before, reinterpret_cast<BYTE*>(WorkingValues(state)) + Length() - 16, 16);
  Unlock();
  // Values are four bytes wide, so atEnd - 2 has two bytes inside and atEnd - 1 has one. The saved
  // 16-byte tail reveals a partial write.
  for (LONG offset : {atEnd, atEnd - 2, atEnd - 1}) {  // at the end, or straddling it
    SCOPED_TRACE(offset);
    EXPECT_EQ(SetControlValue(dialog_, offset, 0x55555555, 0), 0);
    EXPECT_EQ(GetControlValue(dialog_, offset, 0), 0);
  }
  EXPECT_EQ(GetControlString(dialog_, atEnd, 0), nullptr);
  // Offset -1 decodes to the runtime part plus 0x3FFF: outside.
  EXPECT_EQ(SetControlValue(dialog_, -1, 3, 0), 0);
  state = Lock();
  EXPECT_EQ(memcmp(before, reinterpret_cast<BYTE*>(WorkingValues(state)) + Length() - 16, 16), 0);
  Unlock();
  // The last whole value is inside.
  EXPECT_EQ(SetControlValue(dialog_, atEnd - 4, 3, 0), 0);
  EXPECT_EQ(GetControlValue(dialog_, atEnd - 4, 0), 3);
}

TEST_F(ValueStoreTest, DataIsCopiedInOnlyWhenAllOfItFits) {
  size_t runtimePart = host_.instance()->runtimeOffset;
  auto last8 = static_cast<LONG>(0xC000 | (Length() - runtimePart - 8));
  const BYTE data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Twelve bytes at eight before the end overrun by four; a truncated copy would make the next
  // read nonzero.
  EXPECT_EQ(SetControlData(dialog_, last8, data, 12, 0), nullptr);
  EXPECT_EQ(GetControlValue(dialog_, last8, 0), 0);  // nothing of it written
  void* written = SetControlData(dialog_, last8, data, 8, 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written, GetControlString(dialog_, last8, 0));
  EXPECT_EQ(memcmp(written, data, 8), 0);
  EXPECT_EQ(SetControlData(dialog_, 0x100, data, -1, 0), nullptr);
  // The reference copy likewise.
  EXPECT_NE(SetControlData(dialog_, 0x200, data, 4, 1), nullptr);
  // Bytes 1, 2, 3, 4 read back as a little-endian LONG.
  EXPECT_EQ(GetControlValue(dialog_, 0x200, 1), 0x04030201);
  EXPECT_EQ(GetControlValue(dialog_, 0x200, 0), 0);
}

TEST_F(ValueStoreTest, AWindowOfNoSheetGetsNothing) {
  HWND lonely = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  EXPECT_EQ(GetControlValue(lonely, 0x100, 0), 0);
  EXPECT_EQ(SetControlValue(lonely, 0x100, 1, 0), 0);
  EXPECT_EQ(GetControlString(lonely, 0x100, 0), nullptr);
  EXPECT_EQ(GetHostContext(lonely), nullptr);
  EXPECT_EQ(GetHostContext(Control(kSampleCopiesEdit)), host_.session());
  DestroyWindow(lonely);
}

TEST_F(ValueStoreTest, ARecordsDefaultIsCopiedWhenItBelongsToTheRecord) {
  HostDouble::SetValueAt(host_.defaults(), 0x120, 4);
  UIControlRecord record = MakeRecord(7, kSampleDuplexBox);
  record.iValueOffset = 0x120;
  UISheetState* state = Lock();
  EXPECT_EQ(CopyRecordDefault(state, &record, nullptr), 0);  // fHasValue clear
  record.fHasValue = 1;
  EXPECT_EQ(CopyRecordDefault(state, &record, nullptr), 1);
  EXPECT_EQ(ReadValue(state, 0x120), 4);
  // The result reports a change, not success: the working value already equals the default 4, so
  // nothing is copied.
  EXPECT_EQ(CopyRecordDefault(state, &record, nullptr), 0);  // the same now
  EXPECT_EQ(ReadSessionValue(state, 0x120), 0);
  Unlock();
}

}  // namespace
