// The item handlers' lookup: an event id finds the handler of its row, and only that one; an id
// between, below or above the rows, or any id of an empty table, finds none.
#include <gtest/gtest.h>
#include <windows.h>

#include "printerui/items/item-handler-private.h"

namespace {

LONG_PTR First(UIHostEvent*, DriverInstance*, CompleteDevmode*) { return 1; }
LONG_PTR Second(UIHostEvent*, DriverInstance*, CompleteDevmode*) { return 2; }
LONG_PTR Third(UIHostEvent*, DriverInstance*, CompleteDevmode*) { return 3; }

constexpr ItemHandlerRow kRows[] = {{101, &First}, {203, &Second}, {9156, &Third}};

TEST(ItemHandlers, AnIdFindsTheHandlerOfItsRowAndNoOther) {
  struct Case {
    LONG_PTR eventId;
    ItemHandler handler;
  };
  const Case cases[] = {{101, &First},  {203, &Second},  {9156, &Third},
                        {0, nullptr},   {100, nullptr},  {102, nullptr},
                        {202, nullptr}, {9157, nullptr}, {-101, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(FindItemHandler(kRows, c.eventId), c.handler) << c.eventId;
  EXPECT_EQ(FindItemHandler({}, 101), nullptr);
}

TEST(ItemHandlers, NoEventIsNotTaken) { EXPECT_EQ(ModelUIDispatch(nullptr, nullptr, nullptr), 0); }

}  // namespace
