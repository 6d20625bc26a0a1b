// ComPropSheet: what a group of the sheet asks of its host. Every handle it is given is checked
// against the host's own; a function the host does not offer answers 0 with ERROR_NOT_SUPPORTED.
// Each call is recorded with its answer.
#include <windows.h>
#include <compstui.h>
#include <prsht.h>

#include "compstui/compstui-private.h"

namespace platform::compstui {
namespace {

// A page handed to the host: the host's handle of it, or null with the last error set (the
// caller still owns the page then).
LONG_PTR AddPage(Group* group, HPROPSHEETPAGE page) {
  Host& host = *group->host;
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (host.shown) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  if (host.pages.size() >= MAXPROPPAGES) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  HANDLE handle = NewItemHandle(&host, group, true);
  if (!handle) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  host.pages.push_back({handle, page, group});
  return reinterpret_cast<LONG_PTR>(handle);
}

LONG_PTR AddPageRecord(Group* group, const PROPSHEETPAGEW* record) {
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HPROPSHEETPAGE page = CreatePropertySheetPageW(record);
  if (!page) return 0;
  LONG_PTR handle = AddPage(group, page);
  if (!handle) DestroyPropertySheetPage(page);
  return handle;
}

// A group for a further function, whose INIT runs now; null when the INIT refuses.
LONG_PTR AddFunction(Group* group, PFNPROPSHEETUI function, LPARAM lParamInit) {
  if (!function) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Group* child = AddGroup(group->host, group, function, lParamInit);
  if (!child) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return InitGroup(child) ? reinterpret_cast<LONG_PTR>(child->handle) : 0;
}

// The item of a handle the group names, when it belongs to the group's host.
std::shared_ptr<HostItem> ItemOfHost(const Group* group, LPARAM handle) {
  auto item = FindItem(reinterpret_cast<HANDLE>(handle));
  return item && item->host == group->host ? item : nullptr;
}

LONG_PTR SetStartPage(Group* group, LPARAM page) {
  auto item = ItemOfHost(group, page);
  if (!item || !item->page) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (group->host->shown) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  group->host->startPage = reinterpret_cast<HANDLE>(page);
  return 1;
}

// The host's handles of the pages of the group and of the groups below it, in their order; a
// null `handles` only counts them.
LONG_PTR GroupPages(Group* group, HANDLE* handles, LPARAM capacity) {
  LONG_PTR count = 0;
  for (const Page& page : group->host->pages) {
    if (!IsWithin(page.group, group)) continue;
    if (handles) {
      if (count >= capacity) break;
      handles[count] = page.handle;
    }
    ++count;
  }
  return count;
}

// SET_RESULT: each function from the named group (a page names its group; 0 the asking group)
// up to the caller's, until one answers below 1; the count of those that took it, -1 for a
// handle that is not the host's.
LONG_PTR SetResult(Group* group, LPARAM target, LPARAM result) {
  Group* start = group;
  if (target) {
    auto item = ItemOfHost(group, target);
    if (!item) {
      SetLastError(ERROR_INVALID_HANDLE);
      return -1;
    }
    start = item->group;
  }
  SETRESULT_INFO info{};
  info.cbSize = sizeof info;
  info.hSetResult = reinterpret_cast<HANDLE>(target);
  info.Result = result;
  LONG_PTR count = 0;
  for (Group* current = start; current; current = current->parent) {
    if (CallGroup(current, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info)) < 1)
      break;
    ++count;
  }
  return count;
}

LONG_PTR Dispatch(Group* group, UINT function, LPARAM lParam1, LPARAM lParam2) {
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      return AddPage(group, reinterpret_cast<HPROPSHEETPAGE>(lParam1));
    case CPSFUNC_ADD_PROPSHEETPAGEW:
      return AddPageRecord(group, reinterpret_cast<const PROPSHEETPAGEW*>(lParam1));
    case CPSFUNC_ADD_PFNPROPSHEETUIW:
      return AddFunction(group, reinterpret_cast<PFNPROPSHEETUI>(lParam1), lParam2);
    case CPSFUNC_SET_HSTARTPAGE:
      return SetStartPage(group, lParam1);
    case CPSFUNC_GET_PAGECOUNT:
      return GroupPages(group, nullptr, 0);
    case CPSFUNC_SET_RESULT:
      return SetResult(group, lParam1, lParam2);
    case CPSFUNC_GET_HPSUIPAGES:
      if (!lParam1 || lParam2 <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      return GroupPages(group, reinterpret_cast<HANDLE*>(lParam1), lParam2);
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
  }
}

}  // namespace

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1,
                               LPARAM lParam2) {
  auto item = FindItem(hComPropSheet);
  if (!item || item->page) {
    Record({0, -1, false, function, lParam1, lParam2, function == CPSFUNC_SET_RESULT ? -1 : 0});
    SetLastError(ERROR_INVALID_HANDLE);
    return function == CPSFUNC_SET_RESULT ? -1 : 0;
  }
  Group* group = item->group;
  // Recorded when asked, so that the calls the function causes (a new group's INIT, the
  // SET_RESULT walk) follow it; the answer is filled in once known.
  size_t at =
      RecordPending({group->host->serial, group->number, false, function, lParam1, lParam2, 0});
  LONG_PTR answer = Dispatch(group, function, lParam1, lParam2);
  SetRecordedAnswer(at, answer);
  return answer;
}

}  // namespace platform::compstui
