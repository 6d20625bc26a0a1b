// Fault injection: the calls that can fail for want of memory, of spool or port space or of a
// store that commits ask here first whether a test armed them to fail. The platform's allocators
// and writers ask, and so does the PCL core heap, which hands out engine memory in pieces of its
// own. While no test arms a site, asking costs one load and a branch; the test side (arming a
// site, reading its count) is in platform/testing.h.
#ifndef VELMAR_PLATFORM_FAULT_INJECTION_H
#define VELMAR_PLATFORM_FAULT_INJECTION_H

#include <atomic>

namespace platform::testing {

// The kinds of call a test can make fail, each counted on its own.
enum class FaultSite : unsigned {
  HeapAllocation,      // HeapAlloc, and HeapReAlloc when it needs more memory
  GlobalAllocation,    // GlobalAlloc, and GlobalReAlloc when it needs more memory
  LocalAllocation,     // LocalAlloc, and LocalReAlloc when it needs more memory
  EngineAllocation,    // EngAllocMem
  CoreHeapAllocation,  // the PCL core heap's pdlAlloc
  PrinterWrite,        // WritePrinter and EngWritePrinter
  RegistryWrite,       // each registry change: values and keys set, created and deleted, and what
                       // writes through them (printer data, the printer and driver store)
  VirtualCommit,       // VirtualAlloc when it commits pages
};
inline constexpr unsigned kFaultSiteCount = 8;

// A bit per site a test has armed; zero in every run without injection.
extern std::atomic<unsigned> armedFaultSites;

// Counts a call at an armed site; true when it is the call the test armed to fail.
bool CountFaultSiteCall(FaultSite site);

// True when this call at `site` is to fail as though its resource had run out.
inline bool InjectedFault(FaultSite site) {
  return armedFaultSites.load(std::memory_order_relaxed) != 0 && CountFaultSiteCall(site);
}

}  // namespace platform::testing

#endif
