/*
 * Sets up an instance with the page-list add-on, takes a record from it and locates the list part
 * in that record, in that order.
 */
#include "settings/model/tests/page-list-fixture.h"

namespace {

InstanceOptions PageListOptions() {
  InstanceOptions options;
  options.addOns = {PageListLikeAddOn()};
  return options;
}

}  // namespace

PageListFixture::PageListFixture()
    : instances_(PageListOptions()),
      settings_(instances_.NewRecord()),
      part_(FindPageListPart(instances_.instance(), settings_)) {
  if (part_) part_->listCount = kUdpListCount;
}

UdpList MakeUdpList(std::initializer_list<WORD> entries, BYTE medium) {
  UdpList list = {};
  for (WORD entry : entries) {
    // Entries beyond the list's capacity are dropped.
    if (list.count < kUdpListEntryCount) list.entries[list.count++] = entry;
  }
  list.medium = medium;
  return list;
}
