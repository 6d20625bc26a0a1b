// The identity test of two DEVMODEs and the copy of a stored DEVMODE region over a live one.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

void SetName(WCHAR* field, const char16_t* name) {
  memset(field, 0, 32 * sizeof(WCHAR));
  memcpy(field, name, std::char_traits<char16_t>::length(name) * sizeof(WCHAR));
}

class SameDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    InitDefaultSettings(fixture_.instance(), 0);
    a_ = fixture_.CopyOfDefaults();
    b_ = fixture_.CopyOfDefaults();
  }
  InstanceFixture fixture_;
  CompleteDevmode* a_;
  CompleteDevmode* b_;
};

TEST_F(SameDriver, ComparesVersionsSizesAndNames) {
  EXPECT_TRUE(IsSameDriverDevmode(&a_->dm, &b_->dm));

  SetName(b_->dm.dmDeviceName, u"TAVELLE 40 pcl 5E");
  EXPECT_TRUE(IsSameDriverDevmode(&a_->dm, &b_->dm));

  // The printer's own name in the public part; the private part names the same model.
  SetName(b_->dm.dmDeviceName, u"Office printer");
  EXPECT_TRUE(IsSameDriverDevmode(&a_->dm, &b_->dm));
  // Another model of the family is not the same.
  SetName(b_->szDeviceName, u"Tavelle 45 PCL 5e");
  EXPECT_FALSE(IsSameDriverDevmode(&a_->dm, &b_->dm));
  // A longer name in a is not b's name.
  SetName(b_->szDeviceName, u"Tavelle 40");
  EXPECT_FALSE(IsSameDriverDevmode(&a_->dm, &b_->dm));
  SetName(b_->szDeviceName, u"Tavelle 40 PCL 5e");

  for (WORD DEVMODEW::*field : {&DEVMODEW::dmSpecVersion, &DEVMODEW::dmDriverVersion,
                                &DEVMODEW::dmSize, &DEVMODEW::dmDriverExtra}) {
    CompleteDevmode* c = fixture_.CopyOfDefaults();
    c->dm.*field += 1;
    EXPECT_FALSE(IsSameDriverDevmode(&a_->dm, &c->dm));
  }
  EXPECT_FALSE(IsSameDriverDevmode(nullptr, &b_->dm));
}

TEST_F(SameDriver, PublicOnlyDevmodesCompareTheirDeviceNamesOnly) {
  DEVMODEW a = {}, b = {};
  a.dmSize = b.dmSize = sizeof(DEVMODEW);
  SetName(a.dmDeviceName, u"Tavelle 40 PCL 5e");
  SetName(b.dmDeviceName, u"tavelle 40 pcl 5e");
  EXPECT_TRUE(IsSameDriverDevmode(&a, &b));
  SetName(b.dmDeviceName, u"Office printer");
  EXPECT_FALSE(IsSameDriverDevmode(&a, &b));
}

TEST_F(SameDriver, CopiesOnlyTheSameDriversRecordOfTheSameSize) {
  DWORD size = static_cast<DWORD>(fixture_.instance()->devmodeSize);
  b_->iCopies = 7;
  SetName(b_->dm.dmDeviceName, u"Office printer");
  EXPECT_FALSE(CopyMatchingSettings(fixture_.instance(), nullptr, a_, size, b_, size - 2));
  EXPECT_EQ(a_->iCopies, 1);
  EXPECT_TRUE(CopyMatchingSettings(fixture_.instance(), nullptr, a_, size, b_, size));
  EXPECT_EQ(a_->iCopies, 7);

  CompleteDevmode* other = fixture_.CopyOfDefaults();
  SetName(other->szDeviceName, u"Tavelle 55 PCL 5e");
  SetName(other->dm.dmDeviceName, u"Another printer");
  other->iCopies = 9;
  EXPECT_FALSE(CopyMatchingSettings(fixture_.instance(), nullptr, a_, size, other, size));
  EXPECT_EQ(a_->iCopies, 7);

  // A blob whose sizes claim more than it holds is refused.
  CompleteDevmode* liar = fixture_.CopyOfDefaults();
  CompleteDevmode* target = fixture_.CopyOfDefaults();
  target->dm.dmDriverExtra = liar->dm.dmDriverExtra = 4000;
  EXPECT_FALSE(CopyMatchingSettings(fixture_.instance(), nullptr, target, 300, liar, 300));
  EXPECT_FALSE(CopyMatchingSettings(fixture_.instance(), nullptr, a_, 100, b_, 100));
}

}  // namespace
