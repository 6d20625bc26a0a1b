// Arming and disarming the platform's fault sites, and reading their counts.
#include <platform/fault-injection.h>
#include <platform/testing.h>

namespace platform::testing {
namespace {

FaultSiteState& StateOf(FaultSite site) { return faultSites[static_cast<unsigned>(site)]; }

}  // namespace

void FailNth(FaultSite site, int failing) {
  FaultSiteState& state = StateOf(site);
  state.failing = failing;
  state.calls = 0;
  armedFaultSites.fetch_or(FaultSiteBit(site));
}

void DisarmFaultSite(FaultSite site) { armedFaultSites.fetch_and(~FaultSiteBit(site)); }

int FaultSiteCalls(FaultSite site) { return StateOf(site).calls.load(); }

}  // namespace platform::testing
