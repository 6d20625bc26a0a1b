// Test support for the page lists: add-on 5151 records, an instance that carries one, and page
// lists built from their entries.
#ifndef VELMAR_SETTINGS_MODEL_TESTS_PAGE_LIST_FIXTURE_H
#define VELMAR_SETTINGS_MODEL_TESTS_PAGE_LIST_FIXTURE_H

#include <initializer_list>

#include "settings/model/page-lists.h"
#include "settings/tests/instance-fixture.h"

// Add-on 5151 with a document part of the size the page lists need, and one a byte short.
const AddOnFuncTable* PageListAddOn();
const AddOnFuncTable* ShortPageListAddOn();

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
