// The handle cache: 17 buckets of singly linked nodes, nodes allocated ten at a time from the
// private heap and recycled through a list of free nodes, under the cache's own lock.
#include <windows.h>

#include "uiengine/core/core-heap-internal.h"
#include "uiengine/core/handle-cache-internal.h"
#include "uiengine/core/process-state-internal.h"

namespace {

constexpr int kBucketCount = 17;
constexpr int kNodesPerGroup = 10;

enum HandleKind : ULONG {
  kKindGlobalMemory = 3,  // unlocked and freed with GlobalFree
  kKindLibrary = 4,       // FreeLibrary
};

struct HandleNode {
  HandleNode* next;
  ULONG bucket;
  ULONG key;
  ULONG kind;
  HANDLE handle;
};

// A group of nodes as allocated; the groups are freed when the cache is emptied.
struct NodeGroup {
  NodeGroup* next;
  HandleNode nodes[kNodesPerGroup];
};

struct HandleCache {
  HandleNode* buckets[kBucketCount];
  HandleNode* freeNodes;
  NodeGroup* groups;
  int count;
};

HandleCache cache;

ULONG KeyOf(HANDLE handle) { return static_cast<ULONG>(reinterpret_cast<ULONG_PTR>(handle)); }
ULONG BucketOf(ULONG key) { return static_cast<WORD>((key >> 16) ^ key) % kBucketCount; }

HandleNode* NewNode() {
  if (!cache.freeNodes) {
    auto* group = static_cast<NodeGroup*>(CoreAlloc(sizeof(NodeGroup)));
    if (!group) return nullptr;
    group->next = cache.groups;
    cache.groups = group;
    for (HandleNode& node : group->nodes) {
      node.next = cache.freeNodes;
      cache.freeNodes = &node;
    }
  }
  HandleNode* node = cache.freeNodes;
  cache.freeNodes = node->next;
  return node;
}

void FreeByKind(const HandleNode& node) {
  if (node.kind == kKindGlobalMemory) {
    GlobalUnlock(node.handle);
    GlobalFree(node.handle);
  } else {
    FreeLibrary(static_cast<HMODULE>(node.handle));
  }
}

// The link that points at the node of `key`, or at the bucket's null end.
HandleNode** FindLink(ULONG key) {
  HandleNode** link = &cache.buckets[BucketOf(key)];
  while (*link && (*link)->key != key) link = &(*link)->next;
  return link;
}

}  // namespace

int RegisterHandle(int type, HANDLE handle) {
  ULONG key = KeyOf(handle);
  EnterCriticalSection(&uiCoreProcess.handleCacheLock);
  int result = 0;
  HandleNode** link = FindLink(key);
  if (!*link) {
    if (HandleNode* node = NewNode()) {
      *node = {nullptr, BucketOf(key), key,
               type == kHandleTypeGlobalMemory ? kKindGlobalMemory : kKindLibrary, handle};
      *link = node;
      ++cache.count;
      result = 1;
    }
  }
  LeaveCriticalSection(&uiCoreProcess.handleCacheLock);
  return result;
}

int UnregisterHandle(int /*type*/, HANDLE handle, BOOL freeNow) {
  EnterCriticalSection(&uiCoreProcess.handleCacheLock);
  HandleNode** link = FindLink(KeyOf(handle));
  HandleNode* node = *link;
  if (node) {
    *link = node->next;
    --cache.count;
    if (freeNow) FreeByKind(*node);
    node->next = cache.freeNodes;
    cache.freeNodes = node;
  }
  LeaveCriticalSection(&uiCoreProcess.handleCacheLock);
  return node ? 1 : 0;
}

void FreeAllHandles() {
  EnterCriticalSection(&uiCoreProcess.handleCacheLock);
  for (HandleNode*& bucket : cache.buckets) {
    for (HandleNode* node = bucket; node; node = node->next) FreeByKind(*node);
    bucket = nullptr;
  }
  while (NodeGroup* group = cache.groups) {
    cache.groups = group->next;
    CoreFree(group);
  }
  cache = {};
  LeaveCriticalSection(&uiCoreProcess.handleCacheLock);
}

int RegisteredHandleCount() {
  EnterCriticalSection(&uiCoreProcess.handleCacheLock);
  int count = cache.count;
  LeaveCriticalSection(&uiCoreProcess.handleCacheLock);
  return count;
}
