// The host of a printer's property sheet: CommonPropertySheetUIW runs the caller's function and
// the groups it adds through the protocol's reasons, shows their pages as one property sheet and
// hands back the caller's result.
//
// The choices where the protocol leaves room, in the order a sheet meets them:
//  - INIT: the caller's function first (its lParam and lParamInit are the caller's lParam), each
//    added group inside the ComPropSheet call that adds it. An answer below 1 takes the group out:
//    the groups it added meanwhile and then the group itself get DESTROY with lParam 0, most
//    recent first, and their pages are destroyed.
//  - GET_INFO_HEADER goes to the caller's function with a preset header (PSUIHDRF_PROPTITLE, the
//    owner window); when it answers below 1, the first group it added is asked instead.
//  - The sheet shows every page in the order the pages were added. The host builds the title
//    itself (pTitle, then " Default" with PSUIHDRF_DEFTITLE, then " Properties" with
//    PSUIHDRF_PROPTITLE, nothing added with PSUIHDRF_EXACT_PTITLE; no leading space without a
//    title) and never hands PSH_PROPTITLE on.
//  - DESTROY goes to every group still in the sheet, most recent first, with lParam 1 when the
//    sheet was shown and closed (OK or Cancel) and 0 otherwise.
//  - *pResult is the caller's function's Result, which SET_RESULT gives it.
#include <windows.h>
#include <compstui.h>
#include <prsht.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "compstui/compstui-private.h"

namespace platform::compstui {
namespace {

std::atomic<unsigned> hostSerial{0};

std::u16string TextOrString(HINSTANCE module, LPCWSTR text) {
  if (!text) return std::u16string();
  if (!IS_INTRESOURCE(text)) return text;
  WCHAR buffer[256] = {};
  LoadStringW(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
  return buffer;
}

PROPSHEETUI_INFO_HEADER PresetHeader(const Host& host) {
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.Flags = PSUIHDRF_PROPTITLE;
  header.hWndParent = host.owner;
  return header;
}

// The header of the sheet: the caller's function's answer, else its first group's, else the
// preset one.
PROPSHEETUI_INFO_HEADER AskInfoHeader(Host& host) {
  PROPSHEETUI_INFO_HEADER header = PresetHeader(host);
  Group* root = host.groups.front().get();
  if (CallGroup(root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header)) >= 1)
    return header;
  header = PresetHeader(host);
  for (const auto& group : host.groups)
    if (group->parent == root && !group->removed) {
      if (CallGroup(group.get(), PROPSHEETUI_REASON_GET_INFO_HEADER,
                    reinterpret_cast<LPARAM>(&header)) >= 1)
        return header;
      break;
    }
  return PresetHeader(host);
}

std::u16string SheetTitle(const PROPSHEETUI_INFO_HEADER& header) {
  std::u16string title = TextOrString(header.hInst, header.pTitle);
  if (header.Flags & PSUIHDRF_EXACT_PTITLE) return title;
  // The words join with a space; a sheet without a title of its own is just "Properties".
  auto add = [&title](const char16_t* word) {
    if (!title.empty()) title += u' ';
    title += word;
  };
  if (header.Flags & PSUIHDRF_DEFTITLE) add(u"Default");
  if (header.Flags & PSUIHDRF_PROPTITLE) add(u"Properties");
  return title;
}

// The sheet's icon: the header's handle, else its icon id from its module, else the host's own
// icon of that id. An icon owns its pixels, so the host's module is released at once.
HICON SheetIcon(const PROPSHEETUI_INFO_HEADER& header) {
  if (header.Flags & PSUIHDRF_USEHICON) return header.hIcon;
  if (!header.IconID || header.IconID > 0xffff) return nullptr;
  LPCWSTR id = MAKEINTRESOURCEW(header.IconID);
  HICON icon = header.hInst ? LoadIconW(header.hInst, id) : nullptr;
  if (icon) return icon;
  HMODULE own = LoadLibraryW(u"COMPSTUI.DLL");
  if (!own) return nullptr;
  icon = LoadIconW(own, id);
  FreeLibrary(own);
  return icon;
}

// Shows the pages as one sheet; CPSUI_OK, CPSUI_RESTARTWINDOWS or CPSUI_REBOOTSYSTEM when it ran,
// else an ERR_CPSUI value. The sheet takes its pages: they are destroyed with it.
LONG ShowSheet(Host& host) {
  PROPSHEETUI_INFO_HEADER info = AskInfoHeader(host);
  std::u16string title = SheetTitle(info);
  std::vector<HPROPSHEETPAGE> pages;
  UINT startPage = 0;
  for (const Page& page : host.pages) {
    if (page.handle == host.startPage) startPage = static_cast<UINT>(pages.size());
    pages.push_back(page.page);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.hwndParent = info.hWndParent;
  header.hInstance = info.hInst;
  header.pszCaption = title.c_str();
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = startPage;
  header.phpage = pages.data();
  if (info.Flags & PSUIHDRF_NOAPPLYNOW) header.dwFlags |= PSH_NOAPPLYNOW;
  if (HICON icon = SheetIcon(info)) {
    header.dwFlags |= PSH_USEHICON;
    header.hIcon = icon;
  }
  host.shown = true;
  INT_PTR result = PropertySheetW(&header);
  for (Page& page : host.pages) page.page = nullptr;
  switch (result) {
    case -1:
      return ERR_CPSUI_GETLASTERROR;
    case ID_PSRESTARTWINDOWS:
      return CPSUI_RESTARTWINDOWS;
    case ID_PSREBOOTSYSTEM:
      return CPSUI_REBOOTSYSTEM;
    default:
      return CPSUI_OK;
  }
}

// DESTROY to every group still in the sheet, most recent first.
void DestroyGroups(Host& host, LPARAM closedByUser) {
  for (auto group = host.groups.rbegin(); group != host.groups.rend(); ++group)
    if (!(*group)->removed) {
      CallGroup(group->get(), PROPSHEETUI_REASON_DESTROY, closedByUser);
      (*group)->removed = true;
    }
}

// Releases what the host still holds: the pages no sheet took and every handle.
void CloseHost(Host& host) {
  for (const Page& page : host.pages) {
    if (page.page) DestroyPropertySheetPage(page.page);
    RemoveHandle(HandleValue(page.handle), HandleKind::PrinterUi);
  }
  for (const auto& group : host.groups)
    if (group->handle) RemoveHandle(HandleValue(group->handle), HandleKind::PrinterUi);
}

}  // namespace

std::shared_ptr<HostItem> FindItem(HANDLE handle) {
  return LookupHandleAs<HostItem>(handle, HandleKind::PrinterUi);
}

HANDLE NewItemHandle(Host* host, Group* group, bool page) {
  return HandleFromValue(InsertHandle(std::make_shared<HostItem>(host, group, page)));
}

bool IsWithin(const Group* group, const Group* ancestor) {
  for (; group; group = group->parent)
    if (group == ancestor) return true;
  return false;
}

Group* AddGroup(Host* host, Group* parent, PFNPROPSHEETUI function, LPARAM lParamInit) {
  auto group = std::make_unique<Group>();
  group->host = host;
  group->parent = parent;
  group->number = static_cast<int>(host->groups.size());
  group->function = function;
  group->handle = NewItemHandle(host, group.get(), false);
  if (!group->handle) return nullptr;
  PROPSHEETUI_INFO& info = group->info;
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Flags = PSUIINFO_UNICODE;
  info.hComPropSheet = group->handle;
  info.pfnComPropSheet = ComPropSheet;
  info.lParamInit = lParamInit;
  host->groups.push_back(std::move(group));
  return host->groups.back().get();
}

LONG CallGroup(Group* group, WORD reason, LPARAM lParam) {
  group->info.Reason = reason;
  LONG answer = group->function(&group->info, lParam);
  Record({group->host->serial, group->number, true, reason, lParam, 0, answer});
  return answer;
}

bool InitGroup(Group* group) {
  if (CallGroup(group, PROPSHEETUI_REASON_INIT, group->info.lParamInit) >= 1) return true;
  RemoveGroup(group);
  return false;
}

void RemoveGroup(Group* group) {
  Host& host = *group->host;
  for (auto other = host.groups.rbegin(); other != host.groups.rend(); ++other) {
    Group* candidate = other->get();
    if (candidate->removed || !IsWithin(candidate, group)) continue;
    CallGroup(candidate, PROPSHEETUI_REASON_DESTROY, 0);
    candidate->removed = true;
    RemoveHandle(HandleValue(candidate->handle), HandleKind::PrinterUi);
    candidate->handle = nullptr;
  }
  auto outside = std::stable_partition(host.pages.begin(), host.pages.end(), [&](const Page& page) {
    return !IsWithin(page.group, group);
  });
  for (auto page = outside; page != host.pages.end(); ++page) {
    DestroyPropertySheetPage(page->page);
    RemoveHandle(HandleValue(page->handle), HandleKind::PrinterUi);
    if (host.startPage == page->handle) host.startPage = nullptr;
  }
  host.pages.erase(outside, host.pages.end());
}

}  // namespace platform::compstui

using namespace platform::compstui;

extern "C" LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                              LPARAM lParam, LPDWORD pResult) {
  if (!pfnPropSheetUI) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  Host host;
  host.serial = ++hostSerial;
  host.owner = hWndOwner;
  Group* root = AddGroup(&host, nullptr, pfnPropSheetUI, lParam);
  if (!root) return ERR_CPSUI_ALLOCMEM_FAILED;
  LONG answer = CPSUI_CANCEL;
  LPARAM closedByUser = 0;
  if (InitGroup(root)) {
    if (host.pages.empty()) {
      answer = ERR_CPSUI_NO_PROPSHEETPAGE;
    } else {
      answer = ShowSheet(host);
      closedByUser = answer >= CPSUI_OK;
    }
  }
  DestroyGroups(host, closedByUser);
  if (pResult) *pResult = static_cast<DWORD>(root->info.Result);
  CloseHost(host);
  return answer;
}
