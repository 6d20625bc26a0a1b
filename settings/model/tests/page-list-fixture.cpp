#include "settings/model/tests/page-list-fixture.h"

namespace {

const AddOnFuncTable kPageListAddOn = {
    kAddOnFuncTableKind, sizeof(AddOnFuncTable), 0, kPageListAddOnId, kPageListPartSize, 0, 0};
const AddOnFuncTable kShortPageListAddOn = {
    kAddOnFuncTableKind, sizeof(AddOnFuncTable), 0, kPageListAddOnId, kPageListPartSize - 1, 0, 0};

InstanceOptions PageListOptions() {
  InstanceOptions options;
  options.addOns = {PageListAddOn()};
  return options;
}

}  // namespace

const AddOnFuncTable* PageListAddOn() { return &kPageListAddOn; }
const AddOnFuncTable* ShortPageListAddOn() { return &kShortPageListAddOn; }

PageListFixture::PageListFixture()
    : instances_(PageListOptions()),
      settings_(instances_.NewRecord()),
      part_(FindPageListPart(instances_.instance(), settings_)) {
  if (part_) part_->listCount = kUdpListCount;
}

UdpList MakeUdpList(std::initializer_list<WORD> entries, BYTE medium) {
  UdpList list = {};
  for (WORD entry : entries) {
    if (list.count < kUdpListEntryCount) list.entries[list.count++] = entry;
  }
  list.medium = medium;
  return list;
}
