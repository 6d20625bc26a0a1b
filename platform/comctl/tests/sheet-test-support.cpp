/*
 * Builds a dialog template in memory, word by word, and supplies the dialog procedure that runs on
 * it. The page number travels in the page record's lParam, is stored in the window at
 * WM_INITDIALOG, and from then on selects the page's entry in the shared behaviour table.
 * Notifications from the sheet are logged first and then answered from that entry, while button
 * clicks send messages back to the sheet. The log and the table are process-wide, so a test must
 * reset them before each run.
 */
#include "comctl/tests/sheet-test-support.h"

#include <cstring>
#include <iterator>

#include <platform/comctl.h>
#include <platform/text.h>

namespace sheet_test {

namespace {

// Collects a template as 16-bit words, the unit in which its strings and variable parts are laid
// out. A DWORD goes in low word first, as it lies in memory on Windows, and a string takes its
// terminating zero with it.
class Writer {
 public:
  void Word(WORD value) { words.push_back(value); }
  void Dword(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) Word(c);
    Word(0);
  }
  // Each control's record has to start on a DWORD boundary. The buffer itself starts on one, so an
  // odd word count is the only case that needs padding.
  void Align() {
    if (words.size() % 2) Word(0);
  }
  std::vector<WORD> words;
};

// Gives 0 until WM_INITDIALOG has stored the number.
int PageNumber(HWND page) { return static_cast<int>(GetWindowLongPtrW(page, DWLP_USER)); }

void Line(int page, const std::string& text) { Log().push_back(std::to_string(page) + " " + text); }

// The changed marks are one digit per page in sheet order: "110" means that the first two of three
// pages have unsaved changes.
std::string Status(HWND frame) {
  platform::comctl::SheetStatus status;
  if (!platform::comctl::GetSheetStatus(frame, &status)) return "no sheet";
  std::string marks;
  for (const auto& page : status.pages) marks += page.changed ? "1" : "0";
  return "status active=" + std::to_string(status.activePage) +
         " apply=" + (status.applyEnabled ? "1" : "0") + " changed=" + marks;
}

// A dialog procedure's return value only says that the message was handled; the answer the sheet
// reads is the one in DWLP_MSGRESULT. Both are needed for a refusal to take effect.
bool Answer(HWND page, LRESULT value) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, value);
  return true;
}

// True while refusals are left, using one up. Starting from 1, the first call gives true and
// leaves 0, and later calls give false.
bool CountDown(int* refusals) {
  if (*refusals <= 0) return false;
  --*refusals;
  return true;
}

}  // namespace

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Looking up a page that has no entry with [] adds one with the default answers, so tests need to
// name only the pages that behave otherwise.
std::map<int, PageBehaviour>& Behaviours() {
  static std::map<int, PageBehaviour> behaviours;
  return behaviours;
}

std::vector<DWORD> PageTemplate(const std::u16string& caption, short cx, short cy) {
  Writer writer;
  const WORD buttons[] = {kPressButton,   kMarkChanged,  kMarkUnchanged,  kProbe, kQuerySiblings,
                          kCancelToClose, kSelectSecond, kSelectByHandle, kReboot};
  // DS_SETFONT makes the point size and typeface after the caption part of the format; without the
  // flag they would be read as the first control.
  writer.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  writer.Dword(0);
  // The nine buttons and the edit, so 10. The count must match the records written below.
  writer.Word(static_cast<WORD>(std::size(buttons) + 1));
  for (short value : {short(0), short(0), cx, cy}) writer.Word(static_cast<WORD>(value));
  // Two zero words: no menu, and the standard dialog class.
  writer.Word(0);
  writer.Word(0);
  writer.Text(caption);
  writer.Word(8);
  writer.Text(u"MS Shell Dlg");
  // An edit first: the focus starts there, and Enter reaches the default button.
  writer.Align();
  writer.Dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
  writer.Dword(0);
  for (short value : {short(50), short(4), short(60), short(12)})
    writer.Word(static_cast<WORD>(value));
  writer.Word(kEdit);
  // 0xFFFF announces a class given by its atom instead of its name: 0x0081 is the edit and 0x0080,
  // further down, the button.
  writer.Word(0xFFFF);
  writer.Word(0x0081);
  writer.Word(0);
  writer.Word(0);
  short y = 4;
  for (WORD id : buttons) {
    // A button's record is 17 words with a caption such as "b100", which is four characters and a
    // zero, so each following one needs a word of padding.
    writer.Align();
    writer.Dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    writer.Dword(0);
    for (short value : {short(4), y, short(40), short(8)}) writer.Word(static_cast<WORD>(value));
    y = static_cast<short>(y + 9);
    writer.Word(id);
    writer.Word(0xFFFF);
    writer.Word(0x0080);
    writer.Text(u"b" + platform::Utf8ToUtf16(std::to_string(id)));
    writer.Word(0);
  }
  // DWORD storage gives the template its alignment. An odd number of words is rounded up, so 17
  // words take 9 DWORDs with the last half zero.
  std::vector<DWORD> bytes((writer.words.size() + 1) / 2, 0);
  std::memcpy(bytes.data(), writer.words.data(), writer.words.size() * 2);
  return bytes;
}

// PSP_DLGINDIRECT makes pResource a template in memory rather than a resource name. The record
// only borrows pageTemplate, which the caller must keep alive while the sheet uses the page.
PROPSHEETPAGEW PageRecord(int number, const std::vector<DWORD>& pageTemplate, DWORD flags) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_DLGINDIRECT | flags;
  page.hInstance = GetModuleHandleW(nullptr);
  page.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(pageTemplate.data());
  page.pfnDlgProc = RecordingPageProc;
  page.lParam = number;
  return page;
}

INT_PTR CALLBACK RecordingPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    int number = static_cast<int>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
    SetWindowLongPtrW(page, DWLP_USER, number);
    Line(number, "init");
    if (Behaviours()[number].moveTabToTop) {
      HWND tab = reinterpret_cast<HWND>(SendMessageW(GetParent(page), PSM_GETTABCONTROL, 0, 0));
      RECT rect{};
      GetWindowRect(tab, &rect);
      // GetWindowRect gives screen coordinates while SetWindowPos places a child in its parent's
      // client area, so both corners are converted first.
      MapWindowPoints(nullptr, GetParent(page), reinterpret_cast<POINT*>(&rect), 2);
      ShowWindow(tab, SW_HIDE);
      SetWindowPos(tab, nullptr, rect.left, rect.top - 20, rect.right - rect.left,
                   rect.bottom - rect.top, SWP_NOZORDER);
    }
    return TRUE;
  }
  int number = PageNumber(page);
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG. They are left to the default
  // handling, which also keeps a page 0 from being added to the table.
  if (!number) return FALSE;
  PageBehaviour& behaviour = Behaviours()[number];
  HWND frame = GetParent(page);
  switch (message) {
    case WM_NOTIFY: {
      const auto* notification = reinterpret_cast<const PSHNOTIFY*>(lParam);
      std::string lp = std::to_string(static_cast<long long>(notification->lParam));
      switch (notification->hdr.code) {
        case PSN_SETACTIVE:
          Line(number, "setactive");
          return Answer(page, 0);
        case PSN_KILLACTIVE:
          Line(number, "killactive");
          // True is stored as 1, which refuses to let the page go; 0 allows it.
          return Answer(page, CountDown(&behaviour.killActiveRefusals));
        case PSN_APPLY:
          Line(number, "apply " + lp);
          return Answer(page, behaviour.applyAnswer);
        case PSN_RESET:
          Line(number, "reset " + lp);
          return Answer(page, 0);
        case PSN_QUERYCANCEL:
          Line(number, "querycancel");
          return Answer(page, CountDown(&behaviour.queryCancelRefusals));
        case PSN_HELP:
          Line(number, "help");
          return Answer(page, 0);
        default:
          return FALSE;
      }
    }
    case PSM_QUERYSIBLINGS:
      Line(number, "querysiblings");
      return Answer(page, behaviour.querySiblingsAnswer);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPressButton:
          // The line is logged only after the send has returned, so the log shows whether the
          // sheet closed during the message or waited for it to end.
          SendMessageW(frame, PSM_PRESSBUTTON, behaviour.press, 0);
          Line(number, std::string("pressed, frame ") + (IsWindow(frame) ? "still there" : "gone"));
          return TRUE;
        case kMarkChanged:
          SendMessageW(frame, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
          return TRUE;
        case kMarkUnchanged:
          SendMessageW(frame, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
          return TRUE;
        case kProbe:
          Line(number, Status(frame));
          return TRUE;
        case kQuerySiblings: {
          // The sheet asks the sending page too, so its "querysiblings" line comes before the
          // answer logged here.
          LRESULT answer = SendMessageW(frame, PSM_QUERYSIBLINGS, 7, 8);
          Line(number, "siblings answered " + std::to_string(static_cast<long long>(answer)));
          return TRUE;
        }
        case kCancelToClose: {
          SendMessageW(frame, PSM_CANCELTOCLOSE, 0, 0);
          WCHAR text[32] = {};
          GetWindowTextW(GetDlgItem(frame, IDOK), text, 32);
          Line(number, "ok reads " + platform::Utf16ToUtf8(text) + ", cancel " +
                           (IsWindowEnabled(GetDlgItem(frame, IDCANCEL)) ? "enabled" : "disabled"));
          return TRUE;
        }
        case kSelectSecond:
          SendMessageW(frame, PSM_SETCURSEL, 1, 0);
          return TRUE;
        case kSelectByHandle:
          // The index passed is 0, so reaching another page shows that the handle was the one
          // followed.
          SendMessageW(frame, PSM_SETCURSEL, 0, reinterpret_cast<LPARAM>(behaviour.selectHandle));
          return TRUE;
        case kReboot:
          SendMessageW(frame, PSM_REBOOTSYSTEM, 0, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace sheet_test
