// The object tables: one table per object type, 89 buckets, newest entries first, and the clip
// table's comparison of complexity and bounds.
#include <gtest/gtest.h>

#include "recorder/testing/journal-device.h"

namespace {

using journal_tests::JournalDevice;

TEST(ObjectTable, EachTypeHasATableOfItsOwnCreatedAtItsFirstEntry) {
  JournalDevice device;
  JobFinishingState* state = device.state();
  for (const ObjectHashTable& table : state->objectTables) EXPECT_EQ(table.buckets, nullptr);
  ASSERT_TRUE(jfHashInsert(state, 7, 100, kObjectFont));
  // Key 7 is used under two types, so each table has to return its own value.
  ASSERT_TRUE(jfHashInsert(state, 7, 5, kObjectEscapeSupport));
  EXPECT_EQ(state->objectTables[kObjectFont - kFirstObjectType].bucketCount, 89u);
  EXPECT_EQ(state->objectTables[kObjectUnnamedFont - kFirstObjectType].buckets, nullptr);
  EXPECT_EQ(jfHashFindOffset(state, 7, nullptr, kObjectFont), 100u);
  EXPECT_EQ(jfHashFindOffset(state, 7, nullptr, kObjectEscapeSupport), 5u);
  // 0 is the answer for a missing key, so a stored value of 0 could not be told from none.
  EXPECT_EQ(jfHashFindOffset(state, 7, nullptr, kObjectUnnamedFont), 0u);
  EXPECT_EQ(jfHashFind(state, 8, nullptr, kObjectFont), nullptr);
}

TEST(ObjectTable, TypesOutsideThreeToSixHaveNoTable) {
  JournalDevice device;
  // A type becomes an index by subtracting kFirstObjectType, so 0 and 2 would fall before the
  // array and 7 behind it; both calls have to refuse them.
  for (int type : {0, 2, 7}) {
    EXPECT_FALSE(jfHashInsert(device.state(), 1, 1, type)) << type;
    EXPECT_EQ(jfHashFind(device.state(), 1, nullptr, type), nullptr) << type;
  }
}

TEST(ObjectTable, KeysSharingABucketAreFoundNewestFirst) {
  JournalDevice device;
  JobFinishingState* state = device.state();
  ASSERT_TRUE(jfHashInsert(state, 5, 10, kObjectFont));
  // 94 leaves remainder 5 modulo 89 and shares the bucket of key 5. The largest key gives 44 as an
  // unsigned remainder; taken as signed it would be -1 and index before the buckets.
  ASSERT_TRUE(jfHashInsert(state, 5 + 89, 20, kObjectFont));
  ASSERT_TRUE(jfHashInsert(state, 0xFFFFFFFF, 30, kObjectFont));
  // An entry with the key already present is added, not replaced; the newest is found.
  ASSERT_TRUE(jfHashInsert(state, 5, 40, kObjectFont));
  EXPECT_EQ(jfHashFindOffset(state, 5, nullptr, kObjectFont), 40u);
  EXPECT_EQ(jfHashFindOffset(state, 5 + 89, nullptr, kObjectFont), 20u);
  EXPECT_EQ(jfHashFindOffset(state, 0xFFFFFFFF, nullptr, kObjectFont), 30u);
  // kObjectFont is the first type, so its table is at index 0. Bucket 5 now chains 40, 20, 10:
  // insertion is at the head, and the old entry for key 5 stays at the tail.
  ObjectHashEntry* head = state->objectTables[0].buckets[5];
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->value, 40u);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->value, 20u);
}

TEST(ObjectTable, AClipMatchesTheNewestEntryOfItsIdOnly) {
  JournalDevice device;
  JobFinishingState* state = device.state();
  const ObjectClipPayload first = {1, {0, 0, 100, 100}};
  const ObjectClipPayload second = {1, {0, 0, 200, 100}};
  ASSERT_TRUE(jfHashInsert(state, 9, 1000, kObjectClip, &first, sizeof first));
  ASSERT_TRUE(jfHashInsert(state, 9, 2000, kObjectClip, &second, sizeof second));
  struct Case {
    const char* name;
    ObjectClipPayload probe;
    ULONG found;
  };
  // The older clip is stored under id 9 and equals its probe, yet gives 0: the newest entry with
  // the id holds the 200-wide bounds, and the search compares that one without going on to older
  // ones.
  const Case kCases[] = {
      {"the newest clip", second, 2000},
      {"an older clip of the same id", first, 0},
      {"another complexity", {3, {0, 0, 200, 100}}, 0},
      {"other bounds", {1, {0, 0, 200, 101}}, 0},
  };
  for (const Case& test : kCases)
    EXPECT_EQ(jfHashFindOffset(state, 9, &test.probe, kObjectClip), test.found) << test.name;
  // Without a payload there is nothing to compare, and a clip is not found by its id alone.
  EXPECT_EQ(jfHashFindOffset(state, 9, nullptr, kObjectClip), 0u);
}

TEST(ObjectTable, DestroyingFreesEveryTable) {
  JournalDevice device;
  JobFinishingState* state = device.state();
  const ObjectClipPayload clip = {1, {1, 2, 3, 4}};
  // 300 keys in 89 buckets make chains of three or four entries, so destroying a table involves
  // whole chains and not just their heads.
  for (ULONG key = 0; key < 300; ++key) {
    ASSERT_TRUE(jfHashInsert(state, key, key + 1, kObjectFont));
    ASSERT_TRUE(jfHashInsert(state, key, key + 1, kObjectUnnamedFont));
    ASSERT_TRUE(jfHashInsert(state, key, key + 1, kObjectClip, &clip, sizeof clip));
  }
  jfHashDestroyAll(state);
  for (const ObjectHashTable& table : state->objectTables) EXPECT_EQ(table.buckets, nullptr);
  EXPECT_EQ(jfHashFindOffset(state, 3, nullptr, kObjectFont), 0u);
  // A table comes back at the next entry.
  ASSERT_TRUE(jfHashInsert(state, 3, 9, kObjectFont));
  EXPECT_EQ(jfHashFindOffset(state, 3, nullptr, kObjectFont), 9u);
}

}  // namespace
