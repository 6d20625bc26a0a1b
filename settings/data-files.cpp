// Registered data files in printer data.
#include "settings/data-files-private.h"

#include <winspool.h>

#include <cstring>

namespace {

// Keeps a numbered list of file paths in a printer's data. RegisterDataFile builds a full path,
// takes the printer handle from the settings record and passes both to AddDataFileEntry, which
// looks through the existing entries before it appends one. The list's state lives in the printer
// data, so it is read afresh on each call.
const WCHAR kDataFileCountValue[] = u"Krel_NumDataFiles";

// "Krel_DataFile" and the index in decimal.
struct DataFileValueName {
  // The prefix has 13 characters and a DWORD at most 10 digits, so 24 with the terminator fit.
  WCHAR text[32];
  explicit DataFileValueName(DWORD index) { wsprintfW(text, u"Krel_DataFile%u", index); }
};

// The printer-data functions return their error instead of setting the last error, so it is set
// here.
BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The printer handle value kept in the record's runtime part; false when the record's own
// runtime offset does not leave room for the runtime part inside the record.
bool RecordPrinter(const CompleteDevmode* settings, HANDLE* printer) {
  // Signed comparisons reject a negative offset, and the order matters: with size 1000 and offset
  // 1200 the difference of -200 would pass as a huge ULONG if it were not refused first.
  LONG runtimeOffset = settings->iOffsetSS;
  LONG recordSize = settings->iPrivateDevmodeSize;
  if (runtimeOffset < static_cast<LONG>(sizeof(CompleteDevmode)) || recordSize < runtimeOffset ||
      static_cast<ULONG>(recordSize - runtimeOffset) < sizeof(RuntimeSettings))
    return false;
  const auto* runtime = reinterpret_cast<const RuntimeSettings*>(
      reinterpret_cast<const BYTE*>(settings) + runtimeOffset);
  *printer = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(runtime->hPrinter));
  return true;
}

}  // namespace

BOOL AddDataFileEntry(HANDLE printer, LPCWSTR fullPath) {
  DWORD count = 0;
  DWORD type = 0;
  DWORD needed = 0;
  DWORD error = GetPrinterDataW(printer, const_cast<LPWSTR>(kDataFileCountValue), &type,
                                reinterpret_cast<LPBYTE>(&count), sizeof count, &needed);
  // A missing count means that no file has been registered yet.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_CANTREAD)
    count = 0;
  else if (error != ERROR_SUCCESS)
    return FailWith(error);

  for (DWORD index = 0; index < count; ++index) {
    // Zeroed and one character longer than the size passed on, so the text is terminated whatever
    // was stored.
    WCHAR registered[MAX_PATH + 1] = {};
    error = GetPrinterDataW(printer, DataFileValueName(index).text, &type,
                            reinterpret_cast<LPBYTE>(registered), MAX_PATH * sizeof(WCHAR),
                            &needed);
    // An unreadable entry below the count fails the whole call, as a duplicate could no longer be
    // ruled out.
    if (error != ERROR_SUCCESS) return FailWith(error);
    if (lstrcmpiW(registered, fullPath) == 0) return FailWith(ERROR_ALREADY_REGISTERED);
  }

  DWORD pathBytes = static_cast<DWORD>((lstrlenW(fullPath) + 1) * sizeof(WCHAR));
  // Indexes start at 0, so the count names the next free entry: with 2 registered, Krel_DataFile2
  // is written and the count becomes 3. If the count is not updated, the next call reuses that
  // entry.
  error = SetPrinterDataW(printer, DataFileValueName(count).text, REG_SZ,
                          reinterpret_cast<LPBYTE>(const_cast<LPWSTR>(fullPath)), pathBytes);
  if (error != ERROR_SUCCESS) return FailWith(error);
  DWORD newCount = count + 1;
  error = SetPrinterDataW(printer, const_cast<LPWSTR>(kDataFileCountValue), REG_DWORD,
                          reinterpret_cast<LPBYTE>(&newCount), sizeof newCount);
  if (error != ERROR_SUCCESS) return FailWith(error);
  return TRUE;
}

BOOL RegisterDataFile(CompleteDevmode* settings, LPCWSTR fileName) {
  if (!settings || !fileName) return TRUE;
  WCHAR path[MAX_PATH];
  int nameLength = lstrlenW(fileName);
  bool asItStands = fileName[0] == u'\\' || (fileName[0] && fileName[1] == u':');
  if (asItStands) {
    if (nameLength >= MAX_PATH) return FailWith(ERROR_FILENAME_EXCED_RANGE);
    memcpy(path, fileName, (nameLength + 1) * sizeof(WCHAR));
  } else {
    UINT length = GetWindowsDirectoryW(path, MAX_PATH);
    // GetWindowsDirectoryW has set the last error itself.
    if (length == 0) return FALSE;
    if (length >= MAX_PATH) return FailWith(ERROR_FILENAME_EXCED_RANGE);
    // Only a root directory comes with its backslash. "C:\Windows" has length 10 and grows to 11,
    // which leaves 248 characters for the name before the terminator.
    if (path[length - 1] != u'\\') {
      if (length + 1 >= MAX_PATH) return FailWith(ERROR_FILENAME_EXCED_RANGE);
      path[length++] = u'\\';
    }
    if (length + nameLength >= MAX_PATH) return FailWith(ERROR_FILENAME_EXCED_RANGE);
    memcpy(path + length, fileName, (nameLength + 1) * sizeof(WCHAR));
  }
  HANDLE printer = nullptr;
  if (!RecordPrinter(settings, &printer)) return FailWith(ERROR_INVALID_PARAMETER);
  return AddDataFileEntry(printer, path);
}
