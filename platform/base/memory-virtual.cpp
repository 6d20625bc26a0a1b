// Virtual memory: regions reserved on 64 KB boundaries with no access, pages committed within them
// by changing their protection. Reserved pages are never touched, so they cost no memory; a
// decommitted page is replaced by a fresh inaccessible one, so committing it again gives zeros.
#include <sys/mman.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>

#include <platform/fault-injection.h>

namespace {

constexpr uintptr_t kPageSize = 4096;
constexpr uintptr_t kAllocationGranularity = 65536;

uintptr_t RoundDown(uintptr_t value, uintptr_t unit) { return value & ~(unit - 1); }
uintptr_t RoundUp(uintptr_t value, uintptr_t unit) { return (value + unit - 1) & ~(unit - 1); }

struct Regions {
  std::mutex lock;
  std::map<uintptr_t, uintptr_t> sizes;  // base -> size of every reserved region
};

Regions& AllRegions() {
  static auto* regions = new Regions;
  return *regions;
}

// The host protection for a page protection, or -1 for one the platform does not define.
int HostProtection(DWORD protect) {
  switch (protect & ~static_cast<DWORD>(PAGE_NOCACHE)) {
    case PAGE_NOACCESS:
      return PROT_NONE;
    case PAGE_READONLY:
      return PROT_READ;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
      return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ:
      return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
      return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
      return -1;
  }
}

// The region that holds [start, end) whole; sizes.end() when there is none. Called with the lock.
std::map<uintptr_t, uintptr_t>::iterator FindRegion(Regions& regions, uintptr_t start,
                                                    uintptr_t end) {
  auto found = regions.sizes.upper_bound(start);
  if (found == regions.sizes.begin()) return regions.sizes.end();
  --found;
  if (end > found->first + found->second) return regions.sizes.end();
  return found;
}

// Reserves [base, base + size) at a chosen base, or anywhere on a 64 KB boundary when base is 0.
uintptr_t Reserve(uintptr_t base, uintptr_t size) {
  constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
  if (base) {
    void* mapped =
        mmap(reinterpret_cast<void*>(base), size, PROT_NONE, kFlags | MAP_FIXED_NOREPLACE, -1, 0);
    if (mapped == MAP_FAILED) return 0;
    if (reinterpret_cast<uintptr_t>(mapped) != base) {  // a kernel that took the address as a hint
      munmap(mapped, size);
      return 0;
    }
    return base;
  }
  uintptr_t span = size + kAllocationGranularity;
  void* mapped = mmap(nullptr, span, PROT_NONE, kFlags, -1, 0);
  if (mapped == MAP_FAILED) return 0;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = RoundUp(start, kAllocationGranularity);
  if (aligned > start) munmap(mapped, aligned - start);
  uintptr_t tail = start + span - (aligned + size);
  if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
  return aligned;
}

}  // namespace

extern "C" LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType,
                                      DWORD flProtect) {
  int protection = HostProtection(flProtect);
  auto address = reinterpret_cast<uintptr_t>(lpAddress);
  bool reserve = (flAllocationType & MEM_RESERVE) != 0;
  bool commit = (flAllocationType & MEM_COMMIT) != 0;
  if (dwSize == 0 || protection < 0 || (!reserve && !commit) ||
      (flAllocationType & ~static_cast<DWORD>(MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN)) ||
      address + dwSize < address || dwSize > UINTPTR_MAX - kAllocationGranularity) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (commit && platform::InjectedFault(platform::FaultSite::VirtualCommit)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Regions& regions = AllRegions();
  std::lock_guard<std::mutex> guard(regions.lock);
  // Committing without an address reserves a region for the pages too, as on the platform.
  if (reserve || !lpAddress) {
    uintptr_t base = RoundDown(address, kAllocationGranularity);
    uintptr_t size = RoundUp(address + dwSize, kPageSize) - base;
    base = Reserve(base, size);
    if (!base) {
      SetLastError(lpAddress ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    regions.sizes[base] = size;
    if (commit && mprotect(reinterpret_cast<void*>(base), size, protection) != 0) {
      munmap(reinterpret_cast<void*>(base), size);
      regions.sizes.erase(base);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return reinterpret_cast<LPVOID>(base);
  }
  uintptr_t start = RoundDown(address, kPageSize);
  uintptr_t end = RoundUp(address + dwSize, kPageSize);
  if (FindRegion(regions, start, end) == regions.sizes.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  if (mprotect(reinterpret_cast<void*>(start), end - start, protection) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<LPVOID>(start);
}

extern "C" BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  auto address = reinterpret_cast<uintptr_t>(lpAddress);
  if ((dwFreeType != MEM_RELEASE && dwFreeType != MEM_DECOMMIT) || !lpAddress ||
      address + dwSize < address || (dwFreeType == MEM_RELEASE && dwSize != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Regions& regions = AllRegions();
  std::lock_guard<std::mutex> guard(regions.lock);
  if (dwFreeType == MEM_RELEASE) {
    auto found = regions.sizes.find(address);
    if (found == regions.sizes.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    munmap(lpAddress, found->second);
    regions.sizes.erase(found);
    return TRUE;
  }
  uintptr_t start = RoundDown(address, kPageSize);
  auto found = FindRegion(regions, start, start + 1);
  if (found == regions.sizes.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  // A size of 0 decommits the whole region, from its base.
  uintptr_t end = dwSize ? RoundUp(address + dwSize, kPageSize) : found->first + found->second;
  if (dwSize == 0 && start != found->first) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (end > found->first + found->second) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  if (mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
