// The engine's memory services. Every block is recorded with its pool tag until it is freed, so
// that tests can see what a driver left allocated; freeing a pointer the engine did not hand out
// is ignored instead of corrupting the heap.
#include <winddi.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include <platform/engine.h>
#include <platform/fault-injection.h>

namespace platform::engine {
namespace {

struct Block {
  ULONG tag;
  size_t size;
};

struct PoolState {
  std::mutex lock;
  std::unordered_map<void*, Block> blocks;
};

PoolState& Pool() {
  static PoolState* pool = new PoolState;  // outlives drivers unloaded at exit
  return *pool;
}

}  // namespace

std::vector<PoolTagUsage> LivePoolAllocations() {
  std::map<ULONG, PoolTagUsage> byTag;
  {
    PoolState& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (const auto& [address, block] : pool.blocks) {
      PoolTagUsage& usage =
          byTag.try_emplace(block.tag, PoolTagUsage{block.tag, 0, 0}).first->second;
      ++usage.blocks;
      usage.bytes += block.size;
    }
  }
  std::vector<PoolTagUsage> usages;
  for (const auto& entry : byTag) usages.push_back(entry.second);
  return usages;
}

size_t LivePoolBlocks(ULONG tag) {
  for (const PoolTagUsage& usage : LivePoolAllocations())
    if (usage.tag == tag) return usage.blocks;
  return 0;
}

std::string PoolTagText(ULONG tag) {
  char text[4];
  memcpy(text, &tag, sizeof text);
  return std::string(text, sizeof text);
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag) {
  // A request for nothing still gets a block of its own, so that it can be freed like any other.
  size_t size = MemSize ? MemSize : 1;
  void* memory = nullptr;
  if (!platform::InjectedFault(platform::FaultSite::EngineAllocation))
    memory = (Flags & FL_ZERO_MEMORY) ? calloc(1, size) : malloc(size);
  if (!memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  PoolState& pool = Pool();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.blocks[memory] = Block{Tag, MemSize};
  return memory;
}

extern "C" VOID APIENTRY EngFreeMem(PVOID Mem) {
  if (!Mem) return;
  {
    PoolState& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (!pool.blocks.erase(Mem)) return;
  }
  free(Mem);
}
