// The object tables: what the journal has written once and refers to afterwards. One table per
// object type (3 to 6), each created with 89 buckets at its first insertion; a key goes to bucket
// key mod 89 and new entries go to the head of their bucket, so a lookup meets the most recent
// entry of a key first. The clip table also compares the entry's payload (complexity and bounds),
// and only of that first entry: two clips with one unique id and different bounds find only the
// one entered last.
#include <cstring>

#include "recorder/recorder-private.h"

namespace {

BOOL SameClip(const void* payload, const void* probe) {
  if (!payload || !probe) return FALSE;
  const auto* entered = static_cast<const ObjectClipPayload*>(payload);
  const auto* wanted = static_cast<const ObjectClipPayload*>(probe);
  return entered->complexity == wanted->complexity && entered->bounds.left == wanted->bounds.left &&
         entered->bounds.top == wanted->bounds.top &&
         entered->bounds.right == wanted->bounds.right &&
         entered->bounds.bottom == wanted->bounds.bottom;
}

ObjectHashTable* TableOf(JobFinishingState* state, int type) {
  if (!state || type < kFirstObjectType || type >= kFirstObjectType + kObjectTypeCount)
    return nullptr;
  return &state->objectTables[type - kFirstObjectType];
}

// The table of `type`, its buckets allocated; null when there is no memory for them.
ObjectHashTable* CreatedTable(JobFinishingState* state, int type) {
  ObjectHashTable* table = TableOf(state, type);
  if (!table || table->buckets) return table;
  ULONG bytes = kObjectTableBuckets * sizeof(ObjectHashEntry*);
  auto* buckets = static_cast<ObjectHashEntry**>(pdlAlloc(bytes));
  if (!buckets) return nullptr;
  memset(buckets, 0, bytes);
  table->buckets = buckets;
  table->bucketCount = kObjectTableBuckets;
  table->equal = type == kObjectClip ? SameClip : nullptr;
  return table;
}

}  // namespace

BOOL jfHashInsert(JobFinishingState* state, ULONG key, ULONG value, int type, const void* payload,
                  ULONG payloadBytes) {
  ObjectHashTable* table = CreatedTable(state, type);
  if (!table) return FALSE;
  if (!payload) payloadBytes = 0;
  // The payload's copy lives in the same block, behind the entry.
  ULONG bytes = sizeof(ObjectHashEntry) + payloadBytes;
  if (bytes < payloadBytes) return FALSE;
  auto* entry = static_cast<ObjectHashEntry*>(pdlAlloc(bytes));
  if (!entry) return FALSE;
  entry->key = key;
  entry->value = value;
  entry->payload = nullptr;
  if (payloadBytes) {
    entry->payload = entry + 1;
    memcpy(entry->payload, payload, payloadBytes);
  }
  ObjectHashEntry*& head = table->buckets[key % table->bucketCount];
  entry->next = head;
  head = entry;
  return TRUE;
}

ObjectHashEntry* jfHashFind(JobFinishingState* state, ULONG key, const void* probe, int type) {
  ObjectHashTable* table = TableOf(state, type);
  if (!table || !table->buckets) return nullptr;
  for (ObjectHashEntry* entry = table->buckets[key % table->bucketCount]; entry;
       entry = entry->next) {
    if (entry->key != key) continue;
    if (table->equal && !table->equal(entry->payload, probe)) return nullptr;
    return entry;
  }
  return nullptr;
}

ULONG jfHashFindOffset(JobFinishingState* state, ULONG key, const void* probe, int type) {
  ObjectHashEntry* entry = jfHashFind(state, key, probe, type);
  return entry ? entry->value : 0;
}

void jfHashDestroyAll(JobFinishingState* state) {
  if (!state) return;
  for (ObjectHashTable& table : state->objectTables) {
    if (!table.buckets) continue;
    for (ULONG bucket = 0; bucket < table.bucketCount; ++bucket) {
      ObjectHashEntry* entry = table.buckets[bucket];
      while (entry) {
        ObjectHashEntry* next = entry->next;
        pdlFree(entry);
        entry = next;
      }
    }
    pdlFree(table.buckets);
    table = {};
  }
}
