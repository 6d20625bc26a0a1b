// Test support for the page lists: an instance that carries add-on 5151, and page lists built
// from their entries.
#ifndef VELMAR_SETTINGS_MODEL_TESTS_PAGE_LIST_FIXTURE_H
#define VELMAR_SETTINGS_MODEL_TESTS_PAGE_LIST_FIXTURE_H

#include <initializer_list>

#include "settings/model/page-lists-private.h"
#include "settings/testing/instance-fixture.h"

// An instance with add-on 5151 and a settings record whose page-list part has seven lists.
class PageListFixture {
 public:
  PageListFixture();
  DriverInstance* instance() { return instances_.instance(); }
  CompleteDevmode* settings() { return settings_; }
  PageListPart* part() { return part_; }

 private:
  InstanceFixture instances_;
  CompleteDevmode* settings_;
  PageListPart* part_;
};

UdpList MakeUdpList(std::initializer_list<WORD> entries, BYTE medium = 0);

#endif
