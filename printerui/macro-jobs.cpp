// The macro manager's part of every job: at the start of a document, a capture the printer has set
// up is offered to the job (the user may refuse it, or cancel the job), and a chosen macro that is
// not on the printer is used only when the user agrees; and the tiny "Downloading" jobs that
// download and delete macros on the printer.
#include <windows.h>
#include <winddiui.h>

#include <cstring>

#include "printerui/document-events-private.h"
#include "printerui/macro-manager-private.h"
#include "shared/macro-descriptor.h"
#include "shared/private-escapes.h"

namespace {

// iMacroMode's values.
constexpr LONG kMacroNone = 0;
constexpr LONG kMacroCapture = 1;
constexpr LONG kMacroCaptureRefused = 255;
// iJobFinishType's values.
constexpr LONG kJobFinishRefusesCapture = 1;
constexpr LONG kJobFinishNoDialogs = 2;

constexpr int kTextChars = 256;
constexpr size_t kMacroNameChars = sizeof(CompleteDevmode::szMacro) / sizeof(WCHAR);

bool FileExists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// A task-modal question of the language module's caption, owned as the print-to-file box is.
int Ask(DriverInstance* instance, UINT caption, LPCWSTR text, UINT buttons) {
  WCHAR title[kTextChars] = {};
  if (instance->languageModule) LoadStringW(instance->languageModule, caption, title, kTextChars);
  DWORD attached = 0;
  HWND owner = GetMessageOwnerWindow(&attached);
  int answer = MessageBoxW(owner, text, title, buttons | MB_TASKMODAL | MB_ICONQUESTION);
  if (attached) AttachThreadInput(GetCurrentThreadId(), attached, FALSE);
  return answer;
}

void SetMacroName(CompleteDevmode* settings, LPCWSTR name) {
  memset(settings->szMacro, 0, sizeof settings->szMacro);
  size_t length = static_cast<size_t>(lstrlenW(name));
  if (length > kMacroNameChars - 1) length = kMacroNameChars - 1;
  memcpy(settings->szMacro, name, length * sizeof(WCHAR));
}

}  // namespace

int CheckMacroBeforeJob(DriverInstance* instance, HDC dc, HANDLE printer, LPCWSTR printerName) {
  const MacroDescriptor* descriptor = MacroDescriptorOf(instance->descriptor);
  ULONG size = 0;
  CompleteDevmode* settings = descriptor ? ReadJobSettings(dc, &size) : nullptr;
  if (!settings) return DOCUMENTEVENT_SUCCESS;
  if (instance->runtimeOffset + sizeof(RuntimeSettings) > size) {
    FreeJobSettings(settings);
    return DOCUMENTEVENT_SUCCESS;
  }
  LONG finishType = RuntimePartOf(instance, settings)->iJobFinishType;
  int answer = DOCUMENTEVENT_SUCCESS;
  bool changed = false;
  if (settings->iMacroMode == kMacroNone || settings->iMacroMode == kMacroCapture) {
    WCHAR capture[kMaxMacroPathChars + 1];
    if (ReadMacroCaptureName(printer, capture) && !FileExists(capture)) {
      // The printer set up a capture that has not happened yet: this job may make it.
      int reply = IDYES;
      if (finishType != kJobFinishNoDialogs)
        reply = Ask(instance, descriptor->captureCaption, capture,
                    descriptor->options & kMacroCaptureOffersCancel ? MB_YESNOCANCEL : MB_YESNO);
      if (reply == IDYES) {
        SetMacroName(settings, capture);
        if (settings->iMacroMode != kMacroCaptureRefused) settings->iMacroMode = kMacroCapture;
      } else {
        if (reply == IDCANCEL) answer = DOCUMENTEVENT_FAILURE;
        if (descriptor->options & kMacroRefusedCaptureDeletesName)
          DeleteMacroCreateName(printer, printerName);
        settings->iMacroMode = finishType == kJobFinishRefusesCapture ? kMacroCaptureRefused
                                                                      : kMacroNone;
      }
      changed = true;
    } else if (settings->iMacroMode != kMacroNone) {
      settings->iMacroMode = kMacroNone;
      changed = true;
    }
  }
  if (answer != DOCUMENTEVENT_FAILURE && settings->iMacroMode == kMacroNone &&
      settings->szMacro[0] && settings->iMacroDest == 0 && settings->fMacroQuery &&
      finishType != kJobFinishNoDialogs) {
    WCHAR name[kMacroNameChars];
    memcpy(name, settings->szMacro, sizeof name);
    name[kMacroNameChars - 1] = 0;
    if (Ask(instance, descriptor->downloadCaption, name, MB_YESNO) != IDYES) {
      memset(settings->szMacro, 0, sizeof settings->szMacro);
      settings->iMacroID = 0;
      changed = true;
    }
  }
  if (changed) {
    WriteJobSettings(dc, settings, size);
    SendDriverEscape(dc, ESC_MARK_PAGE_STARTED, size, settings, 0, nullptr);
  }
  FreeJobSettings(settings);
  return answer;
}

int CheckMacroDocumentEvent(DriverInstance* instance, LPCWSTR printerName, HANDLE printer, HDC dc,
                            int event) {
  if (!MacroDescriptorOf(instance->descriptor)) return 0;
  if (event == DOCUMENTEVENT_CREATEDCPRE) return DOCUMENTEVENT_SUCCESS;
  if (event == DOCUMENTEVENT_STARTDOCPRE)
    return CheckMacroBeforeJob(instance, dc, printer, printerName);
  return 0;
}

BOOL RunMacroDownloadJob(HWND page, HANDLE printer, LPCWSTR driverName, LPCWSTR printerName,
                         LPCWSTR port, const CompleteDevmode* settings) {
  HDC dc = CreateDCW(driverName, printerName, port, &settings->dm);
  if (!dc) return FALSE;
  DOCINFOW document{sizeof(DOCINFOW), u"Downloading", nullptr, nullptr, 0};
  if (StartDocW(dc, &document) > 0) {
    StartPage(dc);
    EndPage(dc);
    EndDoc(dc);
  }
  DeleteDC(dc);
  return TRUE;
}
