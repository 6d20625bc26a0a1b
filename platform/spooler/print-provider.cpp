// SPOOLSS.DLL's changes of security context. The root has one user, so there is no context to
// change: the calls hand a token of this process around and are recorded in the request journal.
#include <windows.h>
#include <processthreadsapi.h>
#include <winsplp.h>

#include <platform/handle-table.h>
#include <platform/request-journal.h>

namespace {

void RecordImpersonation(const char16_t* function, HANDLE token, LONG_PTR answer) {
  platform::RecordedRequest request;
  request.kind = platform::RequestKind::PrinterImpersonation;
  request.texts = {function};
  request.data = reinterpret_cast<ULONG_PTR>(token);
  request.answer = answer;
  platform::RecordRequest(std::move(request));
}

}  // namespace

extern "C" HANDLE WINAPI RevertToPrinterSelf(void) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token)) token = nullptr;
  RecordImpersonation(u"RevertToPrinterSelf", token, reinterpret_cast<LONG_PTR>(token));
  return token;
}

extern "C" BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  using namespace platform;
  bool valid = LookupHandle(HandleValue(hToken), HandleKind::Token) != nullptr;
  RecordImpersonation(u"ImpersonatePrinterClient", hToken, valid);
  if (!valid) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  CloseHandle(hToken);
  return TRUE;
}
