#include <gtest/gtest.h>

#include "recorder/recorder-private.h"

namespace {

TEST(RecorderModuleTest, FirstTableCallSetsUpTheHeapOnce) {
  RecorderFuncTable* table = jfGetFuncTable();
  EXPECT_EQ(table->firstCall, 0u);
  void* block = pdlAlloc(64);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(jfGetFuncTable(), table);
  pdlFree(block);
  jfDisableDriver();
  EXPECT_EQ(table->firstCall, 1u);
}

TEST(RecorderModuleTest, WriterDiscardsAndReportsEveryByte) {
  BYTE data[3] = {1, 2, 3};
  EXPECT_EQ(jfWriteDev(nullptr, 2, data, sizeof data), 3u);
  EXPECT_EQ(jfWriteDev(nullptr, 7, nullptr, 0), 0u);
}

}  // namespace
