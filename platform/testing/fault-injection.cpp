// The fault-injection state: a count and an armed failing call per site. It is part of the
// platform library, not of the test support, because the product's own calls consult it.
#include <platform/fault-injection.h>
#include <platform/testing.h>

namespace platform::testing {

std::atomic<unsigned> armedFaultSites{0};

namespace {

struct SiteState {
  std::atomic<int> calls{0};
  std::atomic<int> failing{0};  // 0: none
};

SiteState sites[kFaultSiteCount];

unsigned BitOf(FaultSite site) { return 1u << static_cast<unsigned>(site); }
SiteState& StateOf(FaultSite site) { return sites[static_cast<unsigned>(site)]; }

}  // namespace

bool CountFaultSiteCall(FaultSite site) {
  if (!(armedFaultSites.load() & BitOf(site))) return false;
  SiteState& state = StateOf(site);
  int call = state.calls.fetch_add(1) + 1;
  return call == state.failing.load();
}

void FailNth(FaultSite site, int failing) {
  SiteState& state = StateOf(site);
  state.failing = failing;
  state.calls = 0;
  armedFaultSites.fetch_or(BitOf(site));
}

void DisarmFaultSite(FaultSite site) { armedFaultSites.fetch_and(~BitOf(site)); }

int FaultSiteCalls(FaultSite site) { return StateOf(site).calls.load(); }

}  // namespace platform::testing
