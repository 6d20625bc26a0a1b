// The object tables: objects written once and referenced afterwards.
#include "recorder/recorder-private.h"

// placeholder: the object tables
BOOL jfHashInsert(JobFinishingState* state, ULONG key, ULONG value, int type) { return FALSE; }

// placeholder: the object tables
ObjectHashEntry* jfHashFind(JobFinishingState* state, ULONG key, const void* probe, int type) {
  return nullptr;
}

// placeholder: the object tables
ULONG jfHashFindOffset(JobFinishingState* state, ULONG key, const void* probe, int type) {
  return 0;
}

// placeholder: the object tables
void jfHashDestroyAll(JobFinishingState* state) {}
