// The registration of a printer's dependent data files in its printer data: "Krel_NumDataFiles"
// (REG_DWORD) counts them, "Krel_DataFile0", "Krel_DataFile1" ... (REG_SZ) hold their full paths.
#ifndef VELMAR_SETTINGS_DATA_FILES_PRIVATE_H
#define VELMAR_SETTINGS_DATA_FILES_PRIVATE_H

#include <windows.h>

#include <type_traits>

#include "shared/complete-devmode.h"
#include "shared/driver-instance.h"

// Instance slot 56: appends `fullPath` to the printer's registered data files. FALSE with the
// last error when the printer data cannot be read or written, and with ERROR_ALREADY_REGISTERED
// when the path is registered already (compared ignoring case). The entry is written before the
// count, so an interrupted registration leaves an entry beyond the count and no count too high.
BOOL AddDataFileEntry(HANDLE printer, LPCWSTR fullPath);

// Instance slot 57: registers a data file for the printer whose handle the record's runtime part
// holds. A path with a drive ("X:...") or starting with a backslash is taken as it stands; any
// other name is taken relative to the Windows directory. TRUE without registering anything for a
// null record or name; FALSE with ERROR_FILENAME_EXCED_RANGE when the path would not fit in
// MAX_PATH characters, ERROR_INVALID_PARAMETER when the record's runtime offset lies outside the
// record, else AddDataFileEntry's result.
BOOL RegisterDataFile(CompleteDevmode* settings, LPCWSTR fileName);

static_assert(std::is_same_v<decltype(&AddDataFileEntry), AddDataFileEntryService>);
static_assert(std::is_same_v<decltype(&RegisterDataFile), RegisterDataFileService>);

#endif
