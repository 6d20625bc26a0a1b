// Print to file: when the job's settings send it to a file, the start of the document points the
// job's output at that file, asking the user for its name (the common Save As dialog) when the
// settings name none. An application that names its own output file is never asked.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <string_view>

#include "printerui/document-events-private.h"
#include "settings/instance.h"
#include "settings/storage.h"

namespace {

// Whether an output name is the printer's port: the same name without regard to case, one
// trailing ":" of the port ignored; any name ending in ":" is a port.
bool NamesPrinterPort(std::u16string_view output, LPCWSTR port) {
  if (!output.empty() && output.back() == u':') return true;
  if (!port) return false;
  std::u16string portName = port;
  if (!portName.empty() && portName.back() == u':') portName.pop_back();
  return lstrcmpiW(std::u16string(output).c_str(), portName.c_str()) == 0;
}

}  // namespace

HWND GetMessageOwnerWindow(DWORD* attachedThread) {
  // placeholder: the owner of the Save As dialog, which comes with the dialog.
  *attachedThread = 0;
  return nullptr;
}

int AskPrintToFileName(DriverInstance* instance, LPWSTR name) {
  // placeholder: the common Save As dialog (title, extension, filter and initial name from
  // VelmarL strings 806-809, error box 810/811); until the platform has it, no name is given.
  return 0;
}

int PromptPrintToFile(DOCINFOW* document, HANDLE printer, HDC dc, DriverInstance* instance) {
  if (document && document->lpszOutput && document->lpszOutput[0]) {
    auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(printer, 2));
    bool toPort = NamesPrinterPort(document->lpszOutput, info ? info->pPortName : nullptr);
    FreeGlobalBuffer(info);
    // The application prints to a file of its own.
    if (!toPort) return DOCUMENTEVENT_SUCCESS;
  }
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  if (!settings) return DOCUMENTEVENT_SUCCESS;
  if (!settings->iOutputDestination) {
    GlobalFree(settings);
    return DOCUMENTEVENT_SUCCESS;
  }
  if (!settings->szFileName[0]) {
    WCHAR name[kPrintFileNameChars] = {};
    if (!AskPrintToFileName(instance, name)) {
      GlobalFree(settings);
      return DOCUMENTEVENT_FAILURE;
    }
    static_assert(sizeof settings->szFileName >= sizeof name);
    memcpy(settings->szFileName, name, sizeof name);
    WriteJobSettings(dc, settings, size);
  }
  if (document) {
    size_t length =
        std::u16string_view(settings->szFileName, sizeof settings->szFileName / sizeof(WCHAR))
            .find(u'\0');
    if (length == std::u16string_view::npos)
      length = sizeof settings->szFileName / sizeof(WCHAR) - 1;
    auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
    if (copy) {
      memcpy(copy, settings->szFileName, length * sizeof(WCHAR));
      GlobalFree(ExchangeDocumentDcBlock(dc, DocumentDcBlock::OutputCopy, copy));
      document->lpszOutput = copy;
    }
  }
  GlobalFree(settings);
  return DOCUMENTEVENT_SUCCESS;
}
