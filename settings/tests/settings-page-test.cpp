// Restoring a page's defaults on a fixture page list.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/model/model-data.h"
#include "settings/settings.h"
#include "settings/testing/instance-fixture.h"

namespace {

// Puts controls' settings back to their defaults, page by page, on a small page list built from
// static tables. A control takes part through its value flag, its length in four-byte words and
// its setting offset; this helper fills just those three. SetUp hangs the list on a copy of a
// model's descriptor, builds an instance from it and spoils a copy of the defaults.
// RestorePageDefaults then acts on a change event, for one page id or, with id 0, for every page,
// and the tests check which values came back.
UIControlRecord Control(LONG_PTR hasValue, LONG_PTR length, LONG_PTR valueOffset) {
  UIControlRecord control = {};
  control.fHasValue = hasValue;
  control.iLength = length;
  control.iValueOffset = valueOffset;
  return control;
}

// The first three controls are restored and the last four skipped; the last one is refused whole,
// not cut to fit, so iDuplex keeps its value.
const UIControlRecord kPage1000[] = {
    Control(1, 1, DEVMODE_SETTING(iCopies)),
    Control(1, 1, RUNTIME_SETTING(iPrinterClass)),
    Control(1, 2, PRINTER_SETTING(szDefaultDir)),  // two words: four characters
    Control(0, 1, DEVMODE_SETTING(iScale)),        // not the control's own value
    Control(1, 1, -1),                             // no value
    Control(1, 1, 0x0123),                         // a plain value
    Control(1, 100000, DEVMODE_SETTING(iDuplex)),  // longer than the record
};
const UIControlRecord kPage3000[] = {Control(1, 1, DEVMODE_SETTING(iResolution))};

PageDescriptor Page(LONG_PTR templateId, const UIControlRecord* controls, LONG_PTR count) {
  PageDescriptor page = {};
  page.page.templateId = templateId;
  page.page.controlCount = count;
  page.page.controls = controls;
  return page;
}

// The counts 7 and 1, and the 2 in the list below, are written by hand and must follow the arrays.
const PageDescriptor kPages[] = {Page(1000, kPage1000, 7), Page(3000, kPage3000, 1)};
const PageList kPageList = {2, kPages};

class PageDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    descriptor_ = *kModelTable[0].descriptor;
    descriptor_.pageList = &kPageList;
    // The add-on moves the printer and runtime parts, so a restore that ignored the instance's
    // layout would write to the wrong place.
    fixture_ = std::make_unique<InstanceFixture>(
        InstanceOptions{.descriptor = &descriptor_, .addOns = {WatermarkLikeAddOn()}});
    InitDefaultSettings(fixture_->instance(), 0);
    settings_ = fixture_->CopyOfDefaults();
    settings_->iCopies = 5;
    settings_->iScale = 50;
    settings_->iResolution = 0;
    settings_->iDuplex = 2;
    RuntimePartOf(fixture_->instance(), settings_)->iPrinterClass = 9;
    // Seven characters and the terminator, two bytes each, make 16 bytes.
    memcpy(PrinterPartOf(fixture_->instance(), settings_)->szDefaultDir, u"D:\\XYZW", 16);
  }
  void ExpectPage1000Restored() {
    EXPECT_EQ(settings_->iCopies, 1);
    EXPECT_EQ(RuntimePartOf(fixture_->instance(), settings_)->iPrinterClass, 1);
    // Two words are eight bytes, or four characters: "C:\P" from the default "C:\PAGEOVER"
    // replaces "D:\X", and the old "YZW" stays.
    EXPECT_EQ(std::u16string(PrinterPartOf(fixture_->instance(), settings_)->szDefaultDir),
              u"C:\\PYZW");
    EXPECT_EQ(settings_->iScale, 50);
    EXPECT_EQ(settings_->iDuplex, 2);
  }
  // Declared before fixture_ so that it is destroyed after it; the instance is built from a
  // pointer to this descriptor.
  ModelDescriptor descriptor_;
  std::unique_ptr<InstanceFixture> fixture_;
  CompleteDevmode* settings_;
};

TEST_F(PageDefaults, FindsPagesByTheirId) {
  EXPECT_EQ(FindPageDescriptor(fixture_->instance(), 3000), &kPages[1]);
  EXPECT_EQ(FindPageDescriptor(fixture_->instance(), 2000), nullptr);
  ModelDescriptor noList = *kModelTable[0].descriptor;
  noList.pageList = nullptr;
  InstanceOptions options;
  options.descriptor = &noList;
  InstanceFixture withoutList(options);
  EXPECT_EQ(FindPageDescriptor(withoutList.instance(), 1000), nullptr);
}

TEST_F(PageDefaults, RestoresTheValuedControlsOfOnePage) {
  UIHostEvent event = {};
  event.code = kItemEventChanged;
  EXPECT_TRUE(RestorePageDefaults(&event, fixture_->instance(), settings_, 1000, FALSE));
  EXPECT_EQ(event.result, kItemResultRefresh);
  ExpectPage1000Restored();
  // iResolution belongs to page 3000, so restoring page 1000 leaves the spoiled 0.
  EXPECT_EQ(settings_->iResolution, 0);
}

TEST_F(PageDefaults, RestoresEveryPageWithoutAnId) {
  UIHostEvent event = {};
  event.code = kItemEventChanged;
  // No stored defaults can be loaded: the instance's defaults are restored.
  EXPECT_TRUE(RestorePageDefaults(&event, fixture_->instance(), settings_, 0, TRUE));
  ExpectPage1000Restored();
  EXPECT_EQ(settings_->iResolution, 1);
}

TEST_F(PageDefaults, IgnoresOtherEventsAndUnknownPages) {
  UIHostEvent event = {};
  event.code = 1;
  EXPECT_FALSE(RestorePageDefaults(&event, fixture_->instance(), settings_, 1000, FALSE));
  event.code = kItemEventChanged;
  EXPECT_FALSE(RestorePageDefaults(&event, fixture_->instance(), settings_, 2000, FALSE));
  // A refused call changes neither the event's result nor the record.
  EXPECT_EQ(event.result, 0);
  EXPECT_EQ(settings_->iCopies, 5);
}

}  // namespace
