// VelmarS, the printer's spooler-side module: the job record that its stream hooks share, the
// binding of the UI DLL's pass-through exports, the tagged-record reader and the job's files.
//
// A job's data is either passed through unchanged or, when its first 12 bytes are a record header,
// read as the PCL core's stream of tagged records {u32 op, u32 length or parameter, u32 0xADD1}
// followed by the record's data. The reader takes the stream as a stream: a header or its data may
// arrive split over any number of DrvSplWritePrinter buffers, and every record is performed only
// when it has arrived whole.
#ifndef VELMAR_SPLSTREAM_PRIVATE_H
#define VELMAR_SPLSTREAM_PRIVATE_H

#include <windows.h>

#include "shared/spooler-pass-through.h"
#include "shared/stream-record.h"

constexpr DWORD kStreamHeaderSize = sizeof(StreamRecordHeader);

// The job record VelmarS gives the spooler as its handle of the job (fixed global memory).
struct SplJob {
  DWORD signature;   // kSplJobSignature while the record is live
  HANDLE jobHandle;  // SPLStartDoc's job block, or the spooler's printer handle without one
  HANDLE printer;    // the spooler's printer handle of the job
  DWORD jobId;
  DWORD state;         // 1; kJobEnded and kJobAborted added at the end
  BOOL lastWriteOk;    // FALSE stops the interpretation for the rest of the job
  HANDLE heap;         // the job's buffers
  HANDLE outputFile;   // the file job data goes to, or INVALID_HANDLE_VALUE
  LPWSTR outputName;   // on the job heap: the named output file's name; null for a temporary one
  LPWSTR fileName;     // on the job heap: the name for the next open; null or empty = temporary
  BOOL writingToFile;  // job data goes to the output file
  BOOL decided;        // the first 12 bytes have arrived and told tagged from pass-through
  BOOL passThrough;    // the job is not a tagged stream
  DWORD keptCount;
  DWORD keptCapacity;
  HANDLE* keptFiles;  // on the job heap, oldest first
  // The record being received: its header, and its data as far as it has arrived.
  BYTE header[kStreamHeaderSize];
  DWORD headerBytes;
  DWORD dataLength;
  DWORD dataBytes;
  DWORD dataCapacity;
  BYTE* data;        // on the job heap
  BYTE* copyBuffer;  // on the job heap: kFileCopyChunk bytes for sending and copying files
};

// "GSRD" read as a little-endian dword.
constexpr DWORD kSplJobSignature = 0x44525347;
constexpr DWORD kJobStarted = 1;
constexpr DWORD kJobEnded = 2;
constexpr DWORD kJobAborted = 4;
constexpr DWORD kFileCopyChunk = 4096;

// The UI DLL's exports, bound once per process; members are null when not bound.
struct PassThroughExports {
  HMODULE module;
  PFN_SPLStartDoc startDoc;
  PFN_SPLEndDoc endDoc;
  PFN_SPLAbortDoc abortDoc;
  PFN_SPLStartPage startPage;
  PFN_SPLEndPage endPage;
  PFN_SPLWritePrinter writePrinter;
  PFN_SPLGetPrinter getPrinter;
};

// velmars.cpp's entry keeps the module here and releases the UI DLL at process detach.
void AttachSpoolerModule(HMODULE module);
void DetachSpoolerModule();

// The UI DLL named by string 1000 of VelmarS's own string table, loaded from VelmarS's directory
// and bound at the first call (later calls give the same).
const PassThroughExports& BindPassThroughExports();

// The hooks' work (stream-job.cpp). StartJob gives the job's handle (its SplJob in fixed global
// memory), or null when the record or the UI DLL's job block cannot be had.
HANDLE StartJob(HANDLE printer, DWORD jobId);
BOOL StartJobPage(SplJob* job);
BOOL EndJobPage(SplJob* job);
BOOL EndJob(SplJob* job);
BOOL AbortJob(SplJob* job);
void CloseJob(HANDLE handle);

// The job of a hook's handle, or null with ERROR_INVALID_HANDLE.
SplJob* JobOfHandle(HANDLE handle);

// Writing to the printer (the UI DLL's SPLWritePrinter with the job block, or the spooler's
// WritePrinter), to the current output (the output file while writing to a file, else the
// printer): each updates the last-write status and returns it. A failed file write discards the
// output file.
BOOL WriteToPrinter(SplJob* job, const void* data, DWORD size);
BOOL WriteToOutput(SplJob* job, const void* data, DWORD size);

// The stream reader: takes the next buffer of the job's data (stream-records.cpp). `processed` gets
// the bytes of the buffer the job has taken; FALSE when a write failed or the buffer breaks the
// format (ERROR_INVALID_DATA), after which nothing more of the job is interpreted.
BOOL ReadJobData(SplJob* job, const BYTE* data, DWORD size, DWORD* processed);
// At the end of a complete job: a job shorter than 12 bytes passes through now; a record that has
// not arrived whole is dropped (ERROR_INVALID_DATA).
void FinishJobData(SplJob* job);

// The job's files (stream-files.cpp).
// Opens the output file: the named file, only when its full path is the printer's capture file
// ("MacroCreateName"), or a new temporary file for an empty name.
void OpenOutputFile(SplJob* job);
// Ends writing to a file: a named file is closed, a temporary one is kept.
void FinishOutputFile(SplJob* job);
// Kept temporary files by their 1-based index; -1 is the last. Null when there is no such file.
HANDLE KeptFile(SplJob* job, LONG index);
// Closes (and so deletes) a kept file; -1 the last, -2 all of them from the last.
void DropKeptFile(SplJob* job, LONG index);
// Sends a file to the printer, after ending writing to a file; or copies it to the current output.
void SendFileToPrinter(SplJob* job, HANDLE file);
void CopyFileToOutput(SplJob* job, HANDLE file);
// A file named by a record, opened for reading only when its full path is a file of the printer's
// macro list ("MacroData"); INVALID_HANDLE_VALUE otherwise.
HANDLE OpenMacroFile(SplJob* job, LPCWSTR name);
// Writes a file's size (+ addend) as decimal text, or its 4 bytes, to the current output.
void WriteFileSizeText(SplJob* job, HANDLE file, LONG addend);
void WriteFileSizeBinary(SplJob* job, HANDLE file);
// Sets a binary value of printer data on the job's own printer; other printers are refused.
void SetJobPrinterData(SplJob* job, LPCWSTR valueName, LPCWSTR printerName, const BYTE* value,
                       DWORD size);
// Closes every file of the job.
void CloseJobFiles(SplJob* job);

#endif
