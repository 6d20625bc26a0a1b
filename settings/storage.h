// Settings blobs in printer data, and the small printer-data routines of the macro manager.
//
// A blob is kept as numbered chunks of at most 1,024 bytes under a base name ("PrinterData",
// "PrinterData_1" ... "PrinterData_99") with its byte count in a size value beside them
// ("PrinterDataSize"). The writer sets the size value to 0 first and to the blob's size last, so a
// rewrite that stops half-way is never read back as settings; the readers take a blob only when
// every chunk has exactly the length the size value announces and the blob fits the caller's
// buffer, and leave the buffer untouched otherwise.
#ifndef VELMAR_SETTINGS_STORAGE_H
#define VELMAR_SETTINGS_STORAGE_H

#include <windows.h>

// The chunk scheme's limits.
constexpr DWORD kPrinterDataChunkSize = 1024;
constexpr DWORD kPrinterDataMaxChunks = 100;
constexpr DWORD kPrinterDataMaxBlobSize = kPrinterDataChunkSize * kPrinterDataMaxChunks;

// The kinds of ReadDefaultSettingsChunks: the default printer part ("DefaultPSData") and the
// default DEVMODE region ("DefaultDSData") that outside tools leave for the driver.
constexpr int kDefaultPrinterSettings = 0;
constexpr int kDefaultDocumentSettings = 1;

// Writes `size` bytes as the "PrinterData" blob. FALSE with the last error when a value cannot be
// written (the blob stored before is put back) or there is no memory to keep it aside meanwhile,
// or with ERROR_INVALID_PARAMETER (and nothing written) for a blob above kPrinterDataMaxBlobSize
// or null data with a size.
BOOL WriteChunkedPrinterData(HANDLE printer, const void* data, DWORD size);

// Reads the "PrinterData" blob into `buffer` of `capacity` bytes. `size` (may be null) receives
// the stored size value, 0 when there is none. Without a buffer only the size is asked: TRUE when
// it is not 0 and no more than kPrinterDataMaxBlobSize. With a buffer TRUE only when the whole
// blob was read; FALSE with the last error ERROR_FILE_NOT_FOUND (no blob),
// ERROR_INSUFFICIENT_BUFFER (the blob exceeds the capacity) or ERROR_INVALID_DATA (a chunk
// missing or of another length, or, with or without a buffer, a size no chunk set can hold).
BOOL ReadChunkedPrinterData(HANDLE printer, DWORD* size, void* buffer, DWORD capacity);

// The same for a default blob of `kind` (kDefaultPrinterSettings or kDefaultDocumentSettings);
// another kind gives ERROR_INVALID_PARAMETER.
BOOL ReadDefaultSettingsChunks(HANDLE printer, DWORD* size, void* buffer, DWORD capacity, int kind);

// The routines run in both modes: user mode reaches printer data through the spooler and keeps
// its blocks in global memory (GPTR), kernel mode through the graphics engine in pool memory.

// A printer-data value in a new zero-filled block, freed with FreeGlobalBuffer. The
// block holds two zero bytes more than the value, so a text value always ends in a terminator.
// `size` (may be null) receives the value's size. Null with size 0 when the value is empty,
// missing or unreadable, or the handle is null.
void* ReadPrinterDataAlloc(HANDLE printer, LPCWSTR valueName, DWORD* size);

// "MacroCreateName" read as ReadPrinterDataAlloc reads it.
void* ReadMacroCreateName(HANDLE printer, DWORD* size);

// A printer's PRINTER_INFO record of `level` in a new zero-filled block, freed with
// FreeGlobalBuffer; null when the printer cannot be read.
void* GetPrinterInfo(HANDLE printer, DWORD level);

// Frees a block of ReadPrinterDataAlloc or GetPrinterInfo; null is allowed.
void FreeGlobalBuffer(void* buffer);

#endif
