// Print to file: when the job's settings send it to a file, the start of the document points the
// job's output at that file, asking the user for its name (the common Save As dialog) when the
// settings name none. An application that names its own output file is never asked.
#include <windows.h>
#include <commdlg.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <string_view>

#include "printerui/document-events-private.h"
#include "settings/instance.h"
#include "settings/storage.h"

namespace {

// VelmarL's strings of the dialog, with the texts used when a string is missing.
struct DialogString {
  UINT id;
  const char16_t* fallback;
};
constexpr DialogString kTitle = {806, u"Print To File"};
constexpr DialogString kDefaultExtension = {807, u"prn"};
constexpr DialogString kFilter = {808, u"Prn Files|*.prn|All Files|*.*|"};
constexpr DialogString kInitialName = {809, u"*.prn"};
constexpr DialogString kErrorText = {810, u"Print to file Error"};
constexpr DialogString kErrorCaption = {811, u"Print to file problem"};
constexpr int kStringChars = 256;

constexpr DWORD kSaveAsFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                               OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_EXPLORER |
                               OFN_LONGNAMES;

// A string of the language module, or its fallback, into `buffer` of kStringChars characters.
void LoadDialogString(DriverInstance* instance, const DialogString& string, LPWSTR buffer) {
  if (instance->languageModule &&
      LoadStringW(instance->languageModule, string.id, buffer, kStringChars) > 0)
    return;
  size_t length = std::u16string_view(string.fallback).size();
  memcpy(buffer, string.fallback, (length + 1) * sizeof(WCHAR));
}

// Whether an output name is the printer's port: the same name without regard to case, one
// trailing ":" of the port ignored; any name ending in ":" is a port.
bool NamesPrinterPort(std::u16string_view output, LPCWSTR port) {
  if (!output.empty() && output.back() == u':') return true;
  if (!port) return false;
  std::u16string portName = port;
  if (!portName.empty() && portName.back() == u':') portName.pop_back();
  return lstrcmpiW(std::u16string(output).c_str(), portName.c_str()) == 0;
}

struct LastVisibleWindow {
  HWND window = nullptr;
};

BOOL CALLBACK OnThreadWindow(HWND window, LPARAM value) {
  if (IsWindowVisible(window)) reinterpret_cast<LastVisibleWindow*>(value)->window = window;
  return TRUE;
}

HWND TopLevelOf(HWND window) {
  while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(window);
    if (!parent) break;
    window = parent;
  }
  return window;
}

}  // namespace

HWND GetMessageOwnerWindow(DWORD* attachedThread) {
  *attachedThread = 0;
  LastVisibleWindow last;
  EnumThreadWindows(GetCurrentThreadId(), OnThreadWindow, reinterpret_cast<LPARAM>(&last));
  if (last.window) {
    HWND popup = GetLastActivePopup(last.window);
    DWORD thread = GetWindowThreadProcessId(popup ? popup : last.window, nullptr);
    if (thread && thread != GetCurrentThreadId() &&
        AttachThreadInput(GetCurrentThreadId(), thread, TRUE))
      *attachedThread = thread;
    return nullptr;
  }
  for (HWND candidate : {GetActiveWindow(), GetForegroundWindow(), GetFocus()})
    if (candidate) return TopLevelOf(candidate);
  return nullptr;
}

int AskPrintToFileName(DriverInstance* instance, LPWSTR name) {
  WCHAR title[kStringChars], extension[kStringChars], initial[kStringChars];
  // The filter's separators become terminators; it always ends in two.
  WCHAR filter[kStringChars + 2] = {};
  LoadDialogString(instance, kTitle, title);
  LoadDialogString(instance, kDefaultExtension, extension);
  LoadDialogString(instance, kFilter, filter);
  LoadDialogString(instance, kInitialName, initial);
  for (WCHAR& c : filter)
    if (c == u'|') c = 0;

  WCHAR file[kPrintFileNameChars] = {};
  WCHAR fileTitle[kPrintFileNameChars] = {};
  memcpy(file, initial, (std::u16string_view(initial).size() + 1) * sizeof(WCHAR));
  DWORD attached = 0;
  HWND owner = GetMessageOwnerWindow(&attached);

  OPENFILENAMEW dialog{};
  // The record in its NT 4.0 form, as the dialog has been asked for since that version.
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = kPrintFileNameChars;
  dialog.lpstrFileTitle = fileTitle;
  dialog.nMaxFileTitle = kPrintFileNameChars;
  dialog.lpstrTitle = title;
  dialog.lpstrDefExt = extension;
  dialog.Flags = kSaveAsFlags;
  int answer = 0;
  if (GetSaveFileNameW(&dialog)) {
    memcpy(name, file, sizeof file);
    name[kPrintFileNameChars - 1] = 0;
    answer = 1;
  } else if (CommDlgExtendedError() != 0) {
    WCHAR text[kStringChars], caption[kStringChars];
    LoadDialogString(instance, kErrorText, text);
    LoadDialogString(instance, kErrorCaption, caption);
    MessageBoxW(owner, text, caption, MB_OK | MB_ICONERROR);
  }
  if (attached) AttachThreadInput(GetCurrentThreadId(), attached, FALSE);
  return answer;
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
    FreeJobSettings(settings);
    return DOCUMENTEVENT_SUCCESS;
  }
  if (!settings->szFileName[0]) {
    WCHAR name[kPrintFileNameChars] = {};
    if (!AskPrintToFileName(instance, name)) {
      FreeJobSettings(settings);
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
  FreeJobSettings(settings);
  return DOCUMENTEVENT_SUCCESS;
}
