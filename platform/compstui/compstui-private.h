// The common printer UI's own declarations, shared by its aspects (the host of a sheet, its
// ComPropSheet function and the transcript).
#ifndef VELMAR_PLATFORM_COMPSTUI_PRIVATE_H
#define VELMAR_PLATFORM_COMPSTUI_PRIVATE_H

#include <windows.h>
#include <compstui.h>

#include <memory>
#include <vector>

#include <platform/compstui.h>
#include <platform/handle-table.h>

namespace platform::compstui {

struct Host;

// A caller's function and what the host keeps of it: the record it is called with (kept for the
// host's whole run), its place in the tree of groups and its handle (its hComPropSheet).
struct Group {
  Host* host = nullptr;
  Group* parent = nullptr;
  int number = 0;  // the order of creation in the host, the caller's function 0
  PFNPROPSHEETUI function = nullptr;
  PROPSHEETUI_INFO info{};
  HANDLE handle = nullptr;
  bool removed = false;  // its INIT refused: it and its pages are out of the sheet
};

// A page of the sheet: the property-sheet page and the group that added it.
struct Page {
  HANDLE handle = nullptr;  // the host's handle of the page, which ComPropSheet's callers see
  HPROPSHEETPAGE page = nullptr;
  Group* group = nullptr;
};

// One CommonPropertySheetUIW call, from its start to its end.
struct Host {
  unsigned serial = 0;
  HWND owner = nullptr;
  std::vector<std::unique_ptr<Group>> groups;  // in the order of creation
  std::vector<Page> pages;                     // in the order they were added
  HANDLE startPage = nullptr;
  bool shown = false;  // the sheet is up: pages can no longer be added
};

// What a handle of the host stands for: a group, or a page of that group.
class HostItem : public HandleObject {
 public:
  HostItem(Host* host, Group* group, bool page)
      : HandleObject(HandleKind::PrinterUi), host(host), group(group), page(page) {}
  Host* host;
  Group* group;
  bool page;
};

// The item of a handle, or null when it is no open handle of a host.
std::shared_ptr<HostItem> FindItem(HANDLE handle);
// A new handle for a group or a page; null when the handle table is full.
HANDLE NewItemHandle(Host* host, Group* group, bool page);
// Whether `group` is `ancestor` or lies below it.
bool IsWithin(const Group* group, const Group* ancestor);

// The host's ComPropSheet function, which every group's PROPSHEETUI_INFO names.
LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2);

// Makes a group for a function under `parent` (null: the caller's own) with its handle; null
// when the handle table is full.
Group* AddGroup(Host* host, Group* parent, PFNPROPSHEETUI function, LPARAM lParamInit);
// Calls a group's function with a reason, records the call and gives its answer.
LONG CallGroup(Group* group, WORD reason, LPARAM lParam);
// Runs a new group's INIT; an answer below 1 removes it (Remove below) and gives false.
bool InitGroup(Group* group);
// Takes a group whose INIT refused out of the sheet: the groups it made meanwhile and then the
// group itself get DESTROY (lParam 0), most recent first, and their pages are destroyed.
void RemoveGroup(Group* group);

// The transcript (host-transcript.cpp): an event recorded whole, or recorded now and given its
// answer later (RecordPending gives its place for SetRecordedAnswer).
void Record(const HostEvent& event);
size_t RecordPending(const HostEvent& event);
void SetRecordedAnswer(size_t at, LONG_PTR answer);

}  // namespace platform::compstui

#endif
