// Documents and pages on a printer DC: each call tells the printer interface DLL, drives the
// graphics DLL through the engine and keeps the spooler's job in step, so that the driver's
// EngWritePrinter data reaches the job and an abort stops it.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/base-internal.h"
#include "gdi/gdi-private.h"

namespace platform::gdi {
namespace {

// Sets `error` as the last error unless it is 0 (the error already set), and fails the call.
int Failure(DWORD error) {
  if (error) SetLastError(error);
  return SP_ERROR;
}

// Runs a document call on a printer DC under its lock; SP_ERROR for a handle that is no DC and
// for an information context or a memory DC, which print nothing. With `needsDocument`, a DC
// without an open document fails with ERROR_SPL_NO_STARTDOC.
template <class Call>
int DocumentCall(HDC hdc, bool needsDocument, Call call) {
  auto dc = ResolveDC(hdc);
  if (!dc) return SP_ERROR;
  if (dc->informationOnly || !dc->device) return Failure(ERROR_INVALID_HANDLE);
  std::lock_guard<std::recursive_mutex> guard(dc->lock);
  if (needsDocument && !dc->jobId) return Failure(ERROR_SPL_NO_STARTDOC);
  return call(*dc);
}

// Whether an output name is the printer's own port (with or without its trailing colon): the
// job then goes to the port as usual.
bool NamesPort(std::u16string_view output, std::u16string_view port) {
  auto trimmed = [](std::u16string_view name) {
    return !name.empty() && name.back() == u':' ? name.substr(0, name.size() - 1) : name;
  };
  return !port.empty() && EqualNoCase(trimmed(output), trimmed(port));
}

}  // namespace

void DeviceContext::AbortDocument() {
  DocumentEvent(Handle(), DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
  device->EndDoc(ED_ABORTDOC);
  AbortPrinter(printer);
  jobId = 0;
  pageOpen = false;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  return DocumentCall(hdc, false, [&](DeviceContext& dc) {
    if (dc.jobId) return Failure(ERROR_INVALID_PARAMETER);
    if (!lpdi || lpdi->cbSize < static_cast<int>(offsetof(DOCINFOW, lpszDatatype)))
      return Failure(ERROR_INVALID_PARAMETER);
    // The interface DLL may point the document elsewhere: it gets a copy to change.
    DOCINFOW info{};
    memcpy(&info, lpdi, std::min(sizeof info, static_cast<size_t>(lpdi->cbSize)));
    info.cbSize = sizeof info;
    DOCINFOW* event = &info;
    SetLastError(ERROR_SUCCESS);
    if (dc.DocumentEvent(hdc, DOCUMENTEVENT_STARTDOCPRE, sizeof event, &event, 0, nullptr) ==
        DOCUMENTEVENT_FAILURE)
      return Failure(GetLastError() ? 0 : ERROR_CANCELLED);

    std::u16string name = info.lpszDocName ? info.lpszDocName : u"";
    std::u16string output = info.lpszOutput ? info.lpszOutput : u"";
    if (NamesPort(output, dc.portName)) output.clear();
    DOC_INFO_1W job{name.data(), output.empty() ? nullptr : output.data(), nullptr};
    DWORD jobId = StartDocPrinterW(dc.printer, 1, reinterpret_cast<LPBYTE>(&job));
    if (!jobId) return SP_ERROR;
    if (!dc.device->StartDoc(name.data(), jobId)) {
      DWORD error = GetLastError();
      AbortPrinter(dc.printer);
      return Failure(error ? error : ERROR_BAD_DRIVER);
    }
    dc.jobId = jobId;
    LONG started = static_cast<LONG>(jobId);
    dc.DocumentEvent(hdc, DOCUMENTEVENT_STARTDOCPOST, sizeof started, &started, 0, nullptr);
    return static_cast<int>(jobId);
  });
}

extern "C" int WINAPI StartPage(HDC hdc) {
  return DocumentCall(hdc, true, [&](DeviceContext& dc) {
    if (dc.pageOpen) return Failure(ERROR_INVALID_PARAMETER);
    SetLastError(ERROR_SUCCESS);
    if (dc.DocumentEvent(hdc, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) ==
        DOCUMENTEVENT_FAILURE)
      return Failure(GetLastError() ? 0 : ERROR_CANCELLED);
    if (!StartPagePrinter(dc.printer)) return SP_ERROR;
    if (!dc.device->StartPage()) return Failure(GetLastError() ? 0 : ERROR_BAD_DRIVER);
    dc.pageOpen = true;
    return 1;
  });
}

extern "C" int WINAPI EndPage(HDC hdc) {
  return DocumentCall(hdc, true, [&](DeviceContext& dc) {
    if (!dc.pageOpen) return Failure(ERROR_INVALID_PARAMETER);
    dc.DocumentEvent(hdc, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr);
    dc.pageOpen = false;
    SetLastError(ERROR_SUCCESS);
    // The engine plays a banding surface's page band by band before it ends the page.
    if (!dc.device->SendPage()) return Failure(GetLastError() ? 0 : ERROR_BAD_DRIVER);
    if (!EndPagePrinter(dc.printer)) return SP_ERROR;
    // The application's abort procedure may stop the job after each page.
    if (dc.abortProc && !dc.abortProc(hdc, 0)) {
      dc.AbortDocument();
      return SP_APPABORT;
    }
    return 1;
  });
}

extern "C" int WINAPI EndDoc(HDC hdc) {
  return DocumentCall(hdc, true, [&](DeviceContext& dc) {
    // A page the application left open is sent, not lost.
    if (dc.pageOpen && EndPage(hdc) <= 0) return SP_ERROR;
    if (!dc.jobId) return SP_ERROR;  // the abort procedure stopped the job
    dc.DocumentEvent(hdc, DOCUMENTEVENT_ENDDOCPRE, 0, nullptr, 0, nullptr);
    SetLastError(ERROR_SUCCESS);
    if (!dc.device->EndDoc(0)) {
      DWORD error = GetLastError();
      dc.AbortDocument();
      return Failure(error ? error : ERROR_BAD_DRIVER);
    }
    dc.jobId = 0;
    if (!EndDocPrinter(dc.printer)) return SP_ERROR;
    dc.DocumentEvent(hdc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
    return 1;
  });
}

extern "C" int WINAPI AbortDoc(HDC hdc) {
  return DocumentCall(hdc, true, [&](DeviceContext& dc) {
    dc.AbortDocument();
    return 1;
  });
}

extern "C" int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc) {
  return DocumentCall(hdc, false, [&](DeviceContext& dc) {
    dc.abortProc = proc;
    return 1;
  });
}
