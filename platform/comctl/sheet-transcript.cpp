// What property sheets tell their pages, kept as a transcript, and what an open sheet shows, for
// tests and tools.
#include <windows.h>
#include <commctrl.h>

#include <mutex>

#include <platform/comctl.h>
#include <platform/text.h>

#include "comctl/comctl-private.h"

namespace platform::comctl {

namespace {

// Sends notifications to property sheet pages and records each one with the page's answer, so that
// a test can read afterwards what was said. The record is shared by all sheets and guarded by one
// mutex, and readers get a copy. Other functions look a sheet up by its frame, to report its state
// or to switch its page without going through the notification path.
std::mutex transcriptLock;
std::vector<SheetNotification> transcript;  // guarded by transcriptLock
void (*endHook)(HWND frame) = nullptr;

struct CodeName {
  UINT code;
  const char* name;
};
constexpr CodeName kCodeNames[] = {
    {PSN_SETACTIVE, "PSN_SETACTIVE"}, {PSN_KILLACTIVE, "PSN_KILLACTIVE"},
    {PSN_APPLY, "PSN_APPLY"},         {PSN_RESET, "PSN_RESET"},
    {PSN_HELP, "PSN_HELP"},           {PSN_QUERYCANCEL, "PSN_QUERYCANCEL"},
};

}  // namespace

LRESULT NotifyPage(Sheet* sheet, int page, UINT code, LPARAM lParam) {
  const SheetPage& target = sheet->pages[static_cast<size_t>(page)];
  HWND window = target.window;
  PSHNOTIFY notification{};
  notification.hdr = {sheet->frame, 0, code};
  notification.lParam = lParam;
  // A page that sets no result must read as 0 below, not as the value an earlier message left.
  SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
  SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notification));
  // The handler may destroy its own page; then there is no result to read and the answer counts as
  // 0.
  LRESULT answer = IsWindow(window) ? GetWindowLongPtrW(window, DWLP_MSGRESULT) : 0;
  // Locked only after the send: a handler that reads the transcript or causes another notification
  // would otherwise block on this non-recursive mutex. A nested notification is therefore recorded
  // before the one that caused it.
  std::lock_guard<std::mutex> guard(transcriptLock);
  transcript.push_back({sheet->serial, page, target.title, code, lParam, answer});
  return answer;
}

void SheetEnding(Sheet* sheet) {
  if (endHook) endHook(sheet->frame);
}

HWND OpenSheetFrame() { return OpenSheets().empty() ? nullptr : OpenSheets().back()->frame; }

bool GetSheetStatus(HWND frame, SheetStatus* status) {
  const Sheet* sheet = SheetOfFrame(frame);
  if (!sheet || !status) return false;
  *status = SheetStatus();
  status->frame = frame;
  for (const SheetPage& page : sheet->pages)
    status->pages.push_back({page.title, page.window, page.changed});
  status->activePage = sheet->active;
  status->applyEnabled = IsWindowEnabled(GetDlgItem(frame, 12321));
  return true;
}

std::vector<SheetNotification> SheetNotifications() {
  std::lock_guard<std::mutex> guard(transcriptLock);
  return transcript;
}

void ClearSheetNotifications() {
  std::lock_guard<std::mutex> guard(transcriptLock);
  transcript.clear();
}

std::string DescribeSheetNotification(const SheetNotification& notification) {
  // A code outside the table stays a signed number: PSN_SETACTIVE, an unsigned wrap of a small
  // negative, would print as -200.
  std::string name = std::to_string(static_cast<int>(notification.code));
  for (const CodeName& known : kCodeNames)
    if (known.code == notification.code) name = known.name;
  return "page " + std::to_string(notification.page + 1) + " \"" +
         Utf16ToUtf8(notification.pageTitle) + "\": " + name +
         " lParam=" + std::to_string(static_cast<long long>(notification.lParam)) + " -> " +
         std::to_string(static_cast<long long>(notification.answer));
}

void SetSheetEndHook(void (*hook)(HWND frame)) { endHook = hook; }

bool ShowSheetPageQuietly(HWND frame, int page) {
  Sheet* sheet = SheetOfFrame(frame);
  if (!sheet || page < 0 || page >= static_cast<int>(sheet->pages.size())) return false;
  for (const SheetPage& other : sheet->pages)
    if (other.window) ShowWindow(other.window, SW_HIDE);
  // TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE.
  SendMessageW(sheet->tab, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
  // A page the user never visited is made now, as it would show on its first visit.
  if (!EnsurePageWindow(sheet, page)) return false;
  ShowWindow(sheet->pages[static_cast<size_t>(page)].window, SW_SHOW);
  return true;
}

}  // namespace platform::comctl
