// The job's files: the output file that job data is written to, the temporary files the job keeps,
// the printer's macro files that records may name, sizes written into the output, and printer
// data set by the stream. Named files are only those the printer's macro manager registered, so
// that a job's data cannot read or write any other file with the spooler's rights.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>

#include "settings/macro-list.h"
#include "settings/storage.h"
#include "splstream/splstream-private.h"

namespace {

constexpr DWORD kKeptFileStep = 25;
constexpr DWORD kTempPathChars = 260;
constexpr DWORD kMessageChars = 512;

// The system's text for the last error, in a box titled "GetLastError".
void ShowErrorBox() {
  DWORD error = GetLastError();
  WCHAR text[kMessageChars] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                 text, kMessageChars, nullptr);
  MessageBoxW(nullptr, text, u"GetLastError", MB_ICONINFORMATION);
  SetLastError(error);
}

LPWSTR CopyText(SplJob* job, LPCWSTR text) {
  size_t bytes = (static_cast<size_t>(lstrlenW(text)) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(HeapAlloc(job->heap, 0, bytes));
  if (copy) memcpy(copy, text, bytes);
  return copy;
}

// Whether two names denote one file: their full paths are equal, case aside.
bool IsSameFile(LPCWSTR name, LPCWSTR other) {
  WCHAR first[MAX_PATH], second[MAX_PATH];
  DWORD firstLength = GetFullPathNameW(name, MAX_PATH, first, nullptr);
  DWORD secondLength = GetFullPathNameW(other, MAX_PATH, second, nullptr);
  return firstLength && firstLength < MAX_PATH && secondLength && secondLength < MAX_PATH &&
         lstrcmpiW(first, second) == 0;
}

// The printer's capture file ("MacroCreateName", a wide text) is `name`.
bool IsCaptureFile(SplJob* job, LPCWSTR name) {
  auto* created = static_cast<LPCWSTR>(ReadMacroCreateName(job->printer, nullptr));
  bool same = created && created[0] && IsSameFile(name, created);
  FreeGlobalBuffer(const_cast<LPWSTR>(created));
  return same;
}

// `name` is the file of a record of the printer's macro list ("MacroData"); the walk ends at the
// list's end or its first malformed record.
bool IsMacroListFile(SplJob* job, LPCWSTR name) {
  DWORD size = 0;
  auto* list = static_cast<const BYTE*>(ReadPrinterDataAlloc(job->printer, u"MacroData", &size));
  bool found = false;
  MacroListEntry entry;
  for (DWORD at = 0; !found && ReadMacroListRecord(list, size, at, &entry);
       at += entry.header.length)
    found = entry.path[0] && IsSameFile(name, entry.path);
  FreeGlobalBuffer(const_cast<BYTE*>(list));
  return found;
}

// A new temporary file that is deleted when its handle is closed; INVALID_HANDLE_VALUE (after the
// error box) when none can be made.
HANDLE CreateTemporaryFile(SplJob* job) {
  WCHAR fixed[kTempPathChars];
  LPWSTR directory = fixed;
  DWORD length = GetTempPathW(kTempPathChars, fixed);
  if (length >= kTempPathChars) {
    directory = static_cast<LPWSTR>(HeapAlloc(job->heap, 0, (length + 1) * sizeof(WCHAR)));
    if (!directory || GetTempPathW(length + 1, directory) > length) {
      if (directory) HeapFree(job->heap, 0, directory);
      directory = fixed;
      length = 0;
    }
  }
  if (length == 0) lstrcpyW(fixed, u".");
  WCHAR name[MAX_PATH];
  HANDLE file = INVALID_HANDLE_VALUE;
  if (GetTempFileNameW(directory, u"KRL", 0, name)) {
    file = CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      DeleteFileW(name);  // the empty file that reserved the name
      SetLastError(error);
    }
  }
  if (directory != fixed) HeapFree(job->heap, 0, directory);
  if (file == INVALID_HANDLE_VALUE) ShowErrorBox();
  return file;
}

void KeepFile(SplJob* job, HANDLE file) {
  if (job->keptCount == job->keptCapacity) {
    DWORD capacity = job->keptCapacity + kKeptFileStep;
    SIZE_T bytes = capacity * sizeof(HANDLE);
    void* grown = job->keptFiles ? HeapReAlloc(job->heap, 0, job->keptFiles, bytes)
                                 : HeapAlloc(job->heap, 0, bytes);
    if (!grown) {
      CloseHandle(file);
      return;
    }
    job->keptFiles = static_cast<HANDLE*>(grown);
    job->keptCapacity = capacity;
  }
  job->keptFiles[job->keptCount++] = file;
}

void ForgetOutputFile(SplJob* job) {
  job->outputFile = INVALID_HANDLE_VALUE;
  if (job->outputName) HeapFree(job->heap, 0, job->outputName);
  job->outputName = nullptr;
  job->writingToFile = FALSE;
}

// A file write failed: the output file goes (a named one with its contents, and the name with
// it); job data meant for it fails from now on.
void DiscardOutputFile(SplJob* job) {
  if (job->outputFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(job->outputFile);
  if (job->outputName) DeleteFileW(job->outputName);
  if (job->fileName) job->fileName[0] = 0;
  job->outputFile = INVALID_HANDLE_VALUE;
  if (job->outputName) HeapFree(job->heap, 0, job->outputName);
  job->outputName = nullptr;
}

BYTE* CopyBuffer(SplJob* job) {
  if (!job->copyBuffer)
    job->copyBuffer = static_cast<BYTE*>(HeapAlloc(job->heap, 0, kFileCopyChunk));
  return job->copyBuffer;
}

// Sends (to the printer) or copies (to the current output) a file from its start.
void TransferFile(SplJob* job, HANDLE file, bool toPrinter) {
  BYTE* buffer = CopyBuffer(job);
  if (!buffer || file == INVALID_HANDLE_VALUE) return;
  SetLastError(NO_ERROR);
  if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    return;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, kFileCopyChunk, &read, nullptr)) {
      ShowErrorBox();
      return;
    }
    if (read && !(toPrinter ? WriteToPrinter(job, buffer, read) : WriteToOutput(job, buffer, read)))
      return;
    if (read < kFileCopyChunk) return;
  }
}

// The file's size; FALSE when it cannot be read.
bool FileSize(HANDLE file, DWORD* size) {
  SetLastError(NO_ERROR);
  *size = GetFileSize(file, nullptr);
  return *size != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
}

}  // namespace

BOOL WriteToOutput(SplJob* job, const void* data, DWORD size) {
  if (!job->writingToFile) return WriteToPrinter(job, data, size);
  if (job->outputFile == INVALID_HANDLE_VALUE) return job->lastWriteOk = FALSE;
  DWORD written = 0;
  BOOL ok = WriteFile(job->outputFile, data, size, &written, nullptr) && written == size;
  if (!ok) DiscardOutputFile(job);
  return job->lastWriteOk = ok;
}

void OpenOutputFile(SplJob* job) {
  // A file still being written is finished first, so that it is neither lost nor left open.
  if (job->writingToFile) FinishOutputFile(job);
  LPCWSTR name = job->fileName;
  if (name && name[0]) {
    if (IsCaptureFile(job, name)) {
      job->outputName = CopyText(job, name);
      if (job->outputName)
        job->outputFile = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      if (job->outputFile == INVALID_HANDLE_VALUE && job->outputName) {
        HeapFree(job->heap, 0, job->outputName);
        job->outputName = nullptr;
      }
    } else {
      SetLastError(ERROR_ACCESS_DENIED);
    }
  } else {
    job->outputFile = CreateTemporaryFile(job);
  }
  job->writingToFile = TRUE;
}

void FinishOutputFile(SplJob* job) {
  if (job->outputFile != INVALID_HANDLE_VALUE) {
    if (job->outputName)
      CloseHandle(job->outputFile);
    else
      KeepFile(job, job->outputFile);
  }
  ForgetOutputFile(job);
}

HANDLE KeptFile(SplJob* job, LONG index) {
  if (index == -1) index = static_cast<LONG>(job->keptCount);
  if (index < 1 || static_cast<DWORD>(index) > job->keptCount) return nullptr;
  return job->keptFiles[index - 1];
}

void DropKeptFile(SplJob* job, LONG index) {
  if (index == -2) {
    while (job->keptCount) CloseHandle(job->keptFiles[--job->keptCount]);
    return;
  }
  if (index == -1) index = static_cast<LONG>(job->keptCount);
  if (index < 1 || static_cast<DWORD>(index) > job->keptCount) return;
  CloseHandle(job->keptFiles[index - 1]);
  memmove(job->keptFiles + index - 1, job->keptFiles + index,
          (job->keptCount - static_cast<DWORD>(index)) * sizeof(HANDLE));
  --job->keptCount;
}

void SendFileToPrinter(SplJob* job, HANDLE file) {
  // Job data goes to the printer from now on; a file still being written is finished first.
  if (job->writingToFile) FinishOutputFile(job);
  TransferFile(job, file, true);
}

void CopyFileToOutput(SplJob* job, HANDLE file) { TransferFile(job, file, false); }

HANDLE OpenMacroFile(SplJob* job, LPCWSTR name) {
  if (!IsMacroListFile(job, name)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteFileSizeText(SplJob* job, HANDLE file, LONG addend) {
  DWORD size;
  if (!FileSize(file, &size)) return;
  // Size and addend add as 32-bit values; the sum is shown signed.
  auto value = static_cast<LONG>(size + static_cast<DWORD>(addend));
  char text[16];
  int length = snprintf(text, sizeof text, "%d", value);
  WriteToOutput(job, text, static_cast<DWORD>(length));
}

void WriteFileSizeBinary(SplJob* job, HANDLE file) {
  DWORD size;
  if (!FileSize(file, &size)) return;
  const BYTE bytes[4] = {static_cast<BYTE>(size), static_cast<BYTE>(size >> 8),
                         static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 24)};
  WriteToOutput(job, bytes, sizeof bytes);
}

void SetJobPrinterData(SplJob* job, LPCWSTR valueName, LPCWSTR printerName, const BYTE* value,
                       DWORD size) {
  auto* info = static_cast<PRINTER_INFO_2W*>(GetPrinterInfo(job->printer, 2));
  bool own = info && info->pPrinterName && lstrcmpiW(info->pPrinterName, printerName) == 0;
  FreeGlobalBuffer(info);
  if (!own) return;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &defaults)) return;
  SetPrinterDataW(printer, const_cast<LPWSTR>(valueName), REG_BINARY, const_cast<BYTE*>(value),
                  size);
  ClosePrinter(printer);
}

void CloseJobFiles(SplJob* job) {
  if (job->outputFile != INVALID_HANDLE_VALUE) CloseHandle(job->outputFile);
  ForgetOutputFile(job);
  DropKeptFile(job, -2);
}
