// The fault-injection state and the count its sites keep: part of the platform library, because
// the product's own calls consult it.
#include <platform/fault-injection.h>

namespace platform {

static_assert(kFaultSiteCount <= 32, "one bit per site in armedFaultSites");

FaultSiteState faultSites[kFaultSiteCount];
std::atomic<unsigned> armedFaultSites{0};

bool CountFaultSiteCall(FaultSite site) {
  if (!(armedFaultSites.load() & FaultSiteBit(site))) return false;
  FaultSiteState& state = faultSites[static_cast<unsigned>(site)];
  int call = state.calls.fetch_add(1) + 1;
  return call == state.failing.load();
}

}  // namespace platform
