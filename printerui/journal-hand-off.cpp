// The journal hand-off: at the start of a document a recording device (the job-finishing
// recorder) gets the job's output name, its document name and a journal file of the user's
// temporary directory, which becomes the spooler job's output; at the end the journal player is
// started on that journal, or the journal is deleted when the job was aborted or cancelled.
#include <windows.h>
#include <winddiui.h>

#include <cstring>
#include <string>

#include "printerui/document-events-private.h"
#include "settings/instance.h"
#include "shared/model-descriptor.h"
#include "shared/private-escapes.h"

namespace {

constexpr char16_t kJournalPrefix[] = u"KRL";
// The module file table's row of the journal player (VelmarQ).
constexpr int kJournalPlayerRow = 13;
// What GetTempFileNameW adds to the directory: the prefix, four hex digits, ".TMP" and a
// terminator, with room to spare.
constexpr ULONG kTempNameExtraBytes = 26;
// The longest command line the player is started with, terminator included.
constexpr size_t kPlayerCommandLineChars = 1300;
// The host-event code that asks for the pages to send at once.
constexpr int kPagesToSendQuery = 1;
// iJobFinishType of a job the recorder finishes as a whole.
constexpr LONG kWholeJobFinishing = 1;

ULONG TextBytes(LPCWSTR text) {
  ULONG length = 0;
  if (text)
    while (text[length]) ++length;
  return length * sizeof(WCHAR);
}

// A job string to the recorder: its characters without terminator, no data for none.
void SendJobString(HDC dc, ULONG escape, LPCWSTR text) {
  SendDriverEscape(dc, escape, TextBytes(text), text, 0, nullptr);
}

// The directory of VelmarU's own file, with its trailing backslash; empty when it is unknown.
std::u16string OwnDirectory() {
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(DriverModuleHandle(), path, MAX_PATH);
  if (!length || length >= MAX_PATH) return {};
  std::u16string directory(path, length);
  size_t slash = directory.find_last_of(u'\\');
  return slash == std::u16string::npos ? std::u16string() : directory.substr(0, slash + 1);
}

// Starts the journal player on `journal`, hidden and not waited for; FALSE when it cannot be.
BOOL StartJournalPlayer(DriverInstance* instance, LPCWSTR journal) {
  LPCWSTR player = ModuleFileName(instance->descriptor, kJournalPlayerRow);
  LPCWSTR language = ModuleFileName(instance->descriptor, kLanguageModuleRow);
  std::u16string directory = OwnDirectory();
  if (!player || !*player || !language || directory.empty()) return FALSE;
  std::u16string application = directory + player;
  std::u16string commandLine = u"\"" + application + u"\" -j\"" + journal + u"\" -l" + language +
                               u" -d";
  if (commandLine.size() >= kPlayerCommandLineChars) return FALSE;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started))
    return FALSE;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return TRUE;
}

// Whether the job was cancelled at the print-time dialogs.
bool IsJobCancelled(HDC dc) {
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  if (!settings) return false;
  bool cancelled = settings->iCancelJob != 0;
  FreeJobSettings(settings);
  return cancelled;
}

}  // namespace

ULONG MakeJournalTempFileName(LPWSTR name) {
  WCHAR directory[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, directory);
  if (!length || length >= MAX_PATH) return 0;
  ULONG size = length * sizeof(WCHAR) * 2 + kTempNameExtraBytes;
  if (!name) return size;
  memset(name, 0, size);
  return GetTempFileNameW(directory, kJournalPrefix, 0, name) ? size : 0;
}

void DiscardDocumentJournal(HDC dc) {
  if (LPWSTR journal = ExchangeDocumentDcBlock(dc, DocumentDcBlock::JournalPath, nullptr)) {
    DeleteFileW(journal);
    GlobalFree(journal);
  }
}

int BeginJournalHandOff(HANDLE printer, HDC dc, DriverInstance* instance, DOCINFOW* document) {
  if (!document || !DeviceSupportsEscape(dc, JFESC_QUERYRECORDING)) return DOCUMENTEVENT_SUCCESS;
  SendJobString(dc, JFESC_SETOUTPUTPORT, document->lpszOutput);
  SendJobString(dc, JFESC_SETDOCNAME, document->lpszDocName);
  // A journal left from a start that did not complete is not the new document's.
  DiscardDocumentJournal(dc);
  ULONG size = MakeJournalTempFileName(nullptr);
  auto* journal = size ? static_cast<LPWSTR>(GlobalAlloc(GPTR, size)) : nullptr;
  if (!journal || !MakeJournalTempFileName(journal)) {
    // Without a journal the recorder's output would go to the port: the start fails instead.
    if (journal) GlobalFree(journal);
    SetLastError(ERROR_PRINT_CANCELLED);
    return DOCUMENTEVENT_FAILURE;
  }
  ExchangeDocumentDcBlock(dc, DocumentDcBlock::JournalPath, journal);
  SendJobString(dc, JFESC_SETJOURNALPATH, journal);
  document->lpszOutput = journal;
  return DOCUMENTEVENT_SUCCESS;
}

int EndJournalHandOff(HDC dc, DriverInstance* instance, BOOL abort) {
  // The document's print-to-file name was taken when it started.
  GlobalFree(ExchangeDocumentDcBlock(dc, DocumentDcBlock::OutputCopy, nullptr));
  if (!DeviceSupportsEscape(dc, JFESC_QUERYRECORDING)) return DOCUMENTEVENT_SUCCESS;
  // The recorder tells whether it still holds a journal path; the journal played or deleted is
  // the file made for the DC, whoever set the path since.
  if (SendDriverEscape(dc, JFESC_GETJOURNALPATH, 0, nullptr, 0, nullptr) <= 0)
    return DOCUMENTEVENT_SUCCESS;
  if (abort || IsJobCancelled(dc)) {
    DiscardDocumentJournal(dc);
    return DOCUMENTEVENT_SUCCESS;
  }
  LPWSTR journal = ExchangeDocumentDcBlock(dc, DocumentDcBlock::JournalPath, nullptr);
  if (!journal) return DOCUMENTEVENT_SUCCESS;
  // The player deletes the journal once it has played it; a player that cannot start leaves it
  // on disk, where it is the user's own file.
  BOOL started = StartJournalPlayer(instance, journal);
  GlobalFree(journal);
  return started ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_FAILURE;
}

void OnFirstPageStart(HDC dc, DriverInstance* instance) {
  if (!instance->handleModelHostEvent) return;
  ULONG size = 0;
  CompleteDevmode* settings = ReadJobSettings(dc, &size);
  if (!settings) return;
  if (instance->runtimeOffset + sizeof(RuntimeSettings) <= size &&
      RuntimePartOf(instance, settings)->iJobFinishType == kWholeJobFinishing) {
    SendDriverEscape(dc, JFESC_STARTPAGE, 0, nullptr, 0, nullptr);
    DWORD pages = 0;
    LONG_PTR answered = instance->handleModelHostEvent(
        instance, nullptr, reinterpret_cast<LONG_PTR>(settings), dc, kPagesToSendQuery,
        reinterpret_cast<const ExtendedJobRecord*>(&pages));
    if (answered == 1 && pages)
      SendDriverEscape(dc, JFESC_SENDPAGE, sizeof pages, &pages, 0, nullptr);
  }
  FreeJobSettings(settings);
}
