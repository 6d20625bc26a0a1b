// VelmarU's pass-through exports, which the spooler-side module calls instead of the spooler's
// own job calls: each document keeps a job block with its printer, its job id and its own copy of
// the spooler's function table, passes job data on to the spooler's WritePrinter, and swallows a
// job whose first data is the cancel mark that the graphics driver writes for a job the user
// cancelled at the print-time dialog.
#ifndef VELMAR_SETTINGS_SPOOLER_PASS_THROUGH_H
#define VELMAR_SETTINGS_SPOOLER_PASS_THROUGH_H

#include <windows.h>

#include "shared/spooler-pass-through.h"

// A new job block for the document (a movable global block) holding the printer, the job id and
// a copy of the whole table; null when the block cannot be allocated or without a table.
HANDLE WINAPI SPLStartDoc(HANDLE printer, DWORD jobId, const SplFunctionTable* spooler);

// Hands the data to the table's WritePrinter, unless the job is cancelled: a job whose first
// write begins with the cancel mark reports every write as done and sends nothing.
BOOL WINAPI SPLWritePrinter(HANDLE jobBlock, LPVOID data, DWORD size, LPDWORD written);

// The printer handle kept in the block; null for no block.
HANDLE WINAPI SPLGetPrinter(HANDLE jobBlock);

// Free the block; TRUE (also for no block).
BOOL WINAPI SPLEndDoc(HANDLE jobBlock);
BOOL WINAPI SPLAbortDoc(HANDLE jobBlock);

#endif
