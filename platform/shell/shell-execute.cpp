// ShellExecuteW and WinExec: nothing is opened or run. Each request is recorded with the answer
// the root's settings give: by default that of a root without file associations, where no program
// can be found.
#include <windows.h>
#include <shellapi.h>

#include <platform/request-journal.h>
#include <platform/root-settings.h>

#include "shell/shell-private.h"

namespace platform::shell {
namespace {

// The command line in the ANSI code page, as UTF-16 (empty for none).
std::u16string WideCommandLine(LPCSTR commandLine) {
  if (!commandLine) return u"";
  int length = MultiByteToWideChar(CP_ACP, 0, commandLine, -1, nullptr, 0);
  if (length <= 0) return u"";
  std::u16string wide(length, u'\0');
  MultiByteToWideChar(CP_ACP, 0, commandLine, -1, wide.data(), length);
  wide.pop_back();  // the terminator
  return wide;
}

}  // namespace
}  // namespace platform::shell

using platform::RecordedRequest;
using platform::RequestKind;

extern "C" HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile,
                                          LPCWSTR lpParameters, LPCWSTR lpDirectory, INT nShowCmd) {
  // Without a file there is nothing to look up an association for.
  DWORD answer = lpFile && *lpFile
                     ? platform::GetRootSettingNumber("ShellExecuteAnswer", SE_ERR_NOASSOC)
                     : static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
  RecordedRequest request;
  request.kind = RequestKind::ShellExecute;
  request.window = hwnd;
  request.texts = {platform::RequestText(lpOperation), platform::RequestText(lpFile),
                   platform::RequestText(lpParameters), platform::RequestText(lpDirectory)};
  request.command = static_cast<UINT>(nShowCmd);
  request.answer = static_cast<LONG_PTR>(answer);
  platform::RecordRequest(std::move(request));
  return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(answer));
}

extern "C" UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow) {
  std::u16string commandLine = platform::shell::WideCommandLine(lpCmdLine);
  UINT answer = commandLine.empty()
                    ? static_cast<UINT>(ERROR_FILE_NOT_FOUND)
                    : platform::GetRootSettingNumber("WinExecAnswer", ERROR_FILE_NOT_FOUND);
  RecordedRequest request;
  request.kind = RequestKind::WinExec;
  request.texts = {commandLine};
  request.command = uCmdShow;
  request.answer = static_cast<LONG_PTR>(answer);
  platform::RecordRequest(std::move(request));
  return answer;
}
