// The common printer UI's platform-only services, for tests and tools: a transcript of what the
// host asked its callers' functions and what they asked of the host.
#ifndef VELMAR_PLATFORM_COMPSTUI_H
#define VELMAR_PLATFORM_COMPSTUI_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform::compstui {

// One call between the host and a group of its sheet: the host calling the group's function with
// a reason, or the group calling ComPropSheet with a function.
struct HostEvent {
  unsigned host = 0;    // the CommonPropertySheetUIW calls of the process counted from 1
  int group = 0;        // 0 the caller's function, then the groups it added in their order;
                        // -1 for a ComPropSheet call with a handle that is no group
  bool reason = false;  // true: the host called the group's function (code: a reason)
  UINT code = 0;        // PROPSHEETUI_REASON_* or CPSFUNC_*
  LPARAM lParam1 = 0;   // the function's lParam, or ComPropSheet's lParam1
  LPARAM lParam2 = 0;   // ComPropSheet's lParam2
  LONG_PTR answer = 0;
};
// The calls of every host of this process, oldest first; Clear forgets them.
std::vector<HostEvent> HostEvents();
void ClearHostEvents();
// A call as a line: "group 1: INIT 0x2a -> 1" or "group 1 asks ADD_HPROPSHEETPAGE 0x10 0x0 -> 0x64"
// (an unknown code by its number).
std::string DescribeHostEvent(const HostEvent& event);

}  // namespace platform::compstui
#endif  // RC_INVOKED

#endif
