// What programs asked the system to show, open or run that the platform only records: help
// (WinHelpW, HtmlHelpW), the shell (ShellExecuteW, WinExec), multimedia commands
// (mciSendCommandW) and the print provider's changes of security context (SPOOLSS.DLL). Nothing is
// ever shown or run; each request goes into one journal, oldest first, for tests and tools to read.
// What the calls answer comes from the root's settings, so that a test can script it:
//   "ShellExecuteAnswer"  ShellExecuteW's answer (31, SE_ERR_NOASSOC: a root without associations)
//   "WinExecAnswer"       WinExec's answer (2, ERROR_FILE_NOT_FOUND)
//   "WinHelpAnswer"       WinHelpW's answer for the commands it knows (1, TRUE)
#ifndef VELMAR_PLATFORM_REQUEST_JOURNAL_H
#define VELMAR_PLATFORM_REQUEST_JOURNAL_H

#include <windows.h>

#ifndef RC_INVOKED
#include <string>
#include <vector>

namespace platform {

enum class RequestKind {
  WinHelp,       // texts: the help file; command: the HELP_ command; data: its context (for
                 // HELP_CONTEXTMENU and HELP_WM_HELP the context the window's pair gives, 0 none)
  HtmlHelp,      // texts: the help file; command: the HH_ command; data as for WinHelp
  ShellExecute,  // texts: the verb, the file, the parameters, the directory; command: the show
                 // command
  WinExec,       // texts: the command line; command: the show command
  Multimedia,    // texts: the command's transcript line; command: the message; data: the flags;
                 // window: MCI_OPEN's parent window
  PrinterImpersonation,  // SPOOLSS.DLL's RevertToPrinterSelf and ImpersonatePrinterClient:
                         // texts: the function's name; data: the token handle's value
};

// A multimedia command's transcript line: the command ("open", "close", "play", "stop", "status",
// "window", else "command 0x0000NNNN") and the device id, each flag by its name with its value
// (type "avivideo", element "C:\clip.avi", alias "name", shareable, style 0x40000000, parent,
// wait, notify, from N, to N, reverse, item hwnd|length|position|mode|ready, state N, text "...")
// in that order, the flags left as "flags 0x..." , then "->" and the result, with "device N" after
// an open and "return N" (or "return window") after a status:
//   open 0 element "C:\clip.avi" style 0x40000000 parent -> 0 device 2
//   play 2 wait from 0 to 6 -> 0

struct RecordedRequest {
  RequestKind kind = RequestKind::WinHelp;
  HWND window = nullptr;              // the window the request came from (null for none)
  std::vector<std::u16string> texts;  // the request's texts, a null text as an empty one
  UINT command = 0;
  ULONG_PTR data = 0;
  LONG_PTR answer = 0;  // what the call answered
};

// The requests of this process, oldest first.
std::vector<RecordedRequest> RecordedRequests();
// Those of one kind.
std::vector<RecordedRequest> RecordedRequests(RequestKind kind);
// Forgets them.
void ClearRecordedRequests();

// The stand-ins' side: adds a request to the journal.
void RecordRequest(RecordedRequest request);
// A text a caller passed, as the journal keeps it: a null text as an empty one.
inline std::u16string RequestText(LPCWSTR text) { return text ? std::u16string(text) : u""; }

}  // namespace platform
#endif  // RC_INVOKED

#endif
