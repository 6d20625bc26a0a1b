// The common controls' platform-only services, for tests and tools: what an open property sheet
// shows and the notifications its pages were sent.
#ifndef VELMAR_PLATFORM_COMCTL_H
#define VELMAR_PLATFORM_COMCTL_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform::comctl {

// ---- Property sheets ----

struct SheetPageStatus {
  std::u16string title;   // the page's tab text
  HWND window = nullptr;  // null until the page was first selected
  bool changed = false;   // marked by PSM_CHANGED since the last apply
};

struct SheetStatus {
  HWND frame = nullptr;
  std::vector<SheetPageStatus> pages;
  int activePage = -1;
  bool applyEnabled = false;
};

// The innermost property sheet open on the calling thread (its frame), or null.
HWND OpenSheetFrame();
// What the sheet of the frame shows; false for a window that is no open sheet.
bool GetSheetStatus(HWND frame, SheetStatus* status);

// One notification a sheet sent to one of its pages, with the page's answer.
struct SheetNotification {
  unsigned sheet = 0;  // the sheets of the process counted from 1
  int page = 0;        // the page's position in the sheet, from 0
  std::u16string pageTitle;
  UINT code = 0;       // PSN_SETACTIVE ...
  LPARAM lParam = 0;   // PSHNOTIFY.lParam
  LRESULT answer = 0;  // the page's DWLP_MSGRESULT
};
// The notifications of every sheet of this process, oldest first; Clear forgets them.
std::vector<SheetNotification> SheetNotifications();
void ClearSheetNotifications();
// A notification as a line: page 2 "Tree": PSN_APPLY lParam=1 -> 0
std::string DescribeSheetNotification(const SheetNotification& notification);

// Called once as each sheet ends, after its last notification, while its windows still show.
void SetSheetEndHook(void (*hook)(HWND frame));
// Shows a page as the sheet's current one, without notifications (for pictures of a sheet as
// it ends); a page never visited is made first (its WM_INITDIALOG, no PSN_SETACTIVE). False for
// a page that is not there or that its PSPCB_CREATE refuses (it then leaves the sheet).
bool ShowSheetPageQuietly(HWND frame, int page);

// ---- end of property sheets ----

}  // namespace platform::comctl
#endif  // RC_INVOKED

#endif
