// Arming and disarming the platform's fault sites, and reading their counts.
#include <platform/fault-injection.h>
#include <platform/testing.h>

namespace platform::testing {
namespace {

FaultSiteState& StateOf(FaultSite site) { return faultSites[static_cast<unsigned>(site)]; }

}  // namespace

void FailNth(FaultSite site, int failing) {
  FaultSiteState& state = StateOf(site);
  // The failing call's number and the zeroed count are stored before the site's bit is set, so a
  // call that finds the site newly armed counts from the start.
  state.failing = failing;
  state.calls = 0;
  armedFaultSites.fetch_or(FaultSiteBit(site));
}

// Clears the site's bit and nothing else: the count stays readable until the next FailNth resets
// it.
void DisarmFaultSite(FaultSite site) { armedFaultSites.fetch_and(~FaultSiteBit(site)); }

int FaultSiteCalls(FaultSite site) { return StateOf(site).calls.load(); }

const char* FaultSiteName(FaultSite site) {
  static const char* const kNames[] = {
      "HeapAllocation",
      "GlobalAllocation",
      "LocalAllocation",
      "EngineAllocation",
      "CoreHeapAllocation",
      "PrinterWrite",
      "RegistryWrite",
      "VirtualCommit",
      "WindowCreation",
      "ClassRegistration",
      "GdiObjectCreation",
      "UICoreHeapGrowth",
      "ControlStateAllocation",
      "ProcessCreation",
      "FileCreation",
      "FileWrite",
      "FileMove",
      "ProfileWrite",
      "TempFileName",
      "ModuleLoad",
  };
  // This catches a site added without a name, but not names out of order: each must stand at its
  // site's enum value.
  static_assert(sizeof kNames / sizeof kNames[0] == kFaultSiteCount);
  unsigned index = static_cast<unsigned>(site);
  // A value past the table gives the fallback text instead of an out-of-range read.
  return index < kFaultSiteCount ? kNames[index] : "(no such site)";
}

}  // namespace platform::testing
