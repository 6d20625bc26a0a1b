// Fault injection: the calls that can fail for want of memory, of spool, port or disk space, of a
// store that commits, of a module that loads or of the window system's and GDI's room ask here
// first whether a test armed them to fail. The platform's allocators, writers, loaders and
// creators ask, and so do the PCL core heap and the UI core, which hand out memory and state in
// pieces of their own. While no test arms a site,
// asking costs one load and a branch. The state lives in the platform library beside the calls
// it fails, so that every module of the process shares it; the test side (arming a site, reading
// its count) is in platform/testing.h.
#ifndef VELMAR_PLATFORM_FAULT_INJECTION_H
#define VELMAR_PLATFORM_FAULT_INJECTION_H

#include <atomic>

namespace platform {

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
  WindowCreation,      // CreateWindowExW, and what creates windows through it (dialogs, controls)
  ClassRegistration,   // RegisterClassW and RegisterClassExW
  GdiObjectCreation,   // each GDI object and device context made (stock objects aside)
  UICoreHeapGrowth,    // the UI core heap taking more memory from the system
  ControlStateAllocation,  // the state a UI core control keeps beside its window
  ProcessCreation,         // CreateProcessW, and CreateProcessAsUserW through it
  FileCreation,  // CreateFileW opening a file for writing or creating one (a disk without room)
  FileWrite,     // WriteFile
  FileMove,      // MoveFileW
  ProfileWrite,  // WritePrivateProfileStringW and WritePrivateProfileSectionW
  TempFileName,  // GetTempFileNameW
  ModuleLoad,    // LoadLibraryW/ExW/A, EngLoadImage and EngLoadModule
  ResourceLoad,  // LoadResource
};
inline constexpr unsigned kFaultSiteCount = 21;

// A site's count of calls since it was armed, and the call that fails (from 1; 0: none).
struct FaultSiteState {
  std::atomic<int> calls{0};
  std::atomic<int> failing{0};
};
extern FaultSiteState faultSites[kFaultSiteCount];

// A bit per site a test has armed; zero in every run without injection.
extern std::atomic<unsigned> armedFaultSites;

inline unsigned FaultSiteBit(FaultSite site) { return 1u << static_cast<unsigned>(site); }

// Counts a call at an armed site; true when it is the call the test armed to fail.
bool CountFaultSiteCall(FaultSite site);

// True when this call at `site` is to fail as though its resource had run out.
inline bool InjectedFault(FaultSite site) {
  return armedFaultSites.load(std::memory_order_relaxed) != 0 && CountFaultSiteCall(site);
}

}  // namespace platform

#endif
