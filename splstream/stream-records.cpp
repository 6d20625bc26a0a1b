// The tagged-record reader: tells a tagged job from a plain one by its first 12 bytes, however the
// writes split them, then collects each record whole (header and data may be split over any
// number of buffers) and performs it.
#include <windows.h>

#include <cstring>

#include "splstream/splstream-private.h"

namespace {

// The most data a file or printer-data record may carry: names of files and printer-data values,
// far below this, so that a broken length cannot make the reader collect the rest of the job.
constexpr DWORD kMaxFileRecordData = 1 << 20;

ULONG HeaderWord(const SplJob* job, int index) {
  ULONG word;
  memcpy(&word, job->header + index * sizeof word, sizeof word);
  return word;
}

// The data length of the record whose header has arrived: a length of 0 or less means no data.
// FALSE for a header that breaks the format.
bool RecordDataLength(const SplJob* job, DWORD* length) {
  *length = 0;
  if (HeaderWord(job, 2) != kStreamRecordMarker) return false;
  ULONG op = HeaderWord(job, 0);
  bool jobOrPrinterData = op == STREAM_OP_JOB_DATA || op == STREAM_OP_PRINTER_DATA;
  if (!jobOrPrinterData && !IsFileOpWithData(op)) return true;
  auto value = static_cast<LONG>(HeaderWord(job, 1));
  if (jobOrPrinterData) {
    // No writer produces job data of 2 GiB or more in one record.
    if (value < 0) return false;
  } else if (value > static_cast<LONG>(kMaxFileRecordData)) {
    return false;
  }
  *length = value > 0 ? static_cast<DWORD>(value) : 0;
  return true;
}

// Appends to the record's data, growing its buffer as the data arrives.
bool CollectData(SplJob* job, const BYTE* data, DWORD size) {
  if (job->dataBytes + size > job->dataCapacity) {
    DWORD capacity = job->dataCapacity ? job->dataCapacity : kFileCopyChunk;
    while (capacity < job->dataBytes + size && capacity < job->dataLength)
      capacity = capacity > job->dataLength / 2 ? job->dataLength : capacity * 2;
    void* grown = job->data ? HeapReAlloc(job->heap, 0, job->data, capacity)
                            : HeapAlloc(job->heap, 0, capacity);
    if (!grown) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    job->data = static_cast<BYTE*>(grown);
    job->dataCapacity = capacity;
  }
  memcpy(job->data + job->dataBytes, data, size);
  job->dataBytes += size;
  return true;
}

// A wide name in a record's data: up to its terminator or the end of `size` bytes, copied to a
// new terminated text on the job heap. Null when it cannot be allocated.
LPWSTR CopyName(SplJob* job, const BYTE* data, DWORD size) {
  DWORD chars = 0;
  while (chars < size / sizeof(WCHAR)) {
    WCHAR c;
    memcpy(&c, data + chars * sizeof c, sizeof c);
    if (!c) break;
    ++chars;
  }
  auto* name = static_cast<LPWSTR>(HeapAlloc(job->heap, 0, (chars + 1) * sizeof(WCHAR)));
  if (!name) return nullptr;
  memcpy(name, data, chars * sizeof(WCHAR));
  name[chars] = 0;
  return name;
}

void SetFileName(SplJob* job, LPWSTR name) {
  if (job->fileName) HeapFree(job->heap, 0, job->fileName);
  job->fileName = name;
}

// A named file of a record, opened for reading; INVALID_HANDLE_VALUE when it is not one of the
// printer's macro files or cannot be opened.
HANDLE OpenNamedFile(SplJob* job, const BYTE* data, DWORD size) {
  LPWSTR name = CopyName(job, data, size);
  if (!name) return INVALID_HANDLE_VALUE;
  HANDLE file = name[0] ? OpenMacroFile(job, name) : INVALID_HANDLE_VALUE;
  HeapFree(job->heap, 0, name);
  return file;
}

// Op 17's data: the value name, the printer name (each with its terminator, both within the
// record) and the value's bytes.
void SetPrinterDataRecord(SplJob* job, const BYTE* data, DWORD size) {
  const BYTE* texts[2];
  DWORD at = 0;
  for (const BYTE*& text : texts) {
    text = data + at;
    for (;;) {
      if (at + sizeof(WCHAR) > size) return;  // a name that does not end within its record
      WCHAR c;
      memcpy(&c, data + at, sizeof c);
      at += sizeof c;
      if (!c) break;
    }
  }
  LPWSTR valueName = CopyName(job, texts[0], static_cast<DWORD>(texts[1] - texts[0]));
  LPWSTR printerName = CopyName(job, texts[1], static_cast<DWORD>(data + at - texts[1]));
  if (valueName && printerName)
    SetJobPrinterData(job, valueName, printerName, data + at, size - at);
  if (valueName) HeapFree(job->heap, 0, valueName);
  if (printerName) HeapFree(job->heap, 0, printerName);
}

// Performs the record that has arrived whole; its data is job->data (dataLength bytes).
void PerformRecord(SplJob* job) {
  ULONG op = HeaderWord(job, 0);
  auto parameter = static_cast<LONG>(HeaderWord(job, 1));
  const BYTE* data = job->data;
  DWORD size = job->dataLength;
  switch (op) {
    case STREAM_OP_SET_FILE_NAME:
      SetFileName(job, size ? CopyName(job, data, size) : nullptr);
      break;
    case STREAM_OP_OPEN_FILE:
      OpenOutputFile(job);
      break;
    case STREAM_OP_CLOSE_FILE:
      if (job->writingToFile) FinishOutputFile(job);
      SetFileName(job, nullptr);
      break;
    case STREAM_OP_DROP_KEPT_FILE:
      DropKeptFile(job, parameter);
      break;
    case STREAM_OP_SEND_KEPT_FILE:
      if (HANDLE file = KeptFile(job, parameter)) SendFileToPrinter(job, file);
      break;
    case STREAM_OP_SEND_NAMED_FILE:
    case STREAM_OP_WRITE_FILE_SIZE:
    case STREAM_OP_WRITE_FILE_SIZE_BINARY:
    case STREAM_OP_COPY_NAMED_FILE: {
      if (!size) break;
      HANDLE file = OpenNamedFile(job, data, size);
      if (file == INVALID_HANDLE_VALUE) break;
      if (op == STREAM_OP_SEND_NAMED_FILE) SendFileToPrinter(job, file);
      if (op == STREAM_OP_WRITE_FILE_SIZE) WriteFileSizeText(job, file, 0);
      if (op == STREAM_OP_WRITE_FILE_SIZE_BINARY) WriteFileSizeBinary(job, file);
      if (op == STREAM_OP_COPY_NAMED_FILE) CopyFileToOutput(job, file);
      CloseHandle(file);
      break;
    }
    case STREAM_OP_WRITE_FILE_SIZE_PLUS: {
      // The name, then the addend in the last 4 bytes; a record too short for the addend is
      // refused.
      if (size < sizeof(LONG)) break;
      LONG addend;
      memcpy(&addend, data + size - sizeof addend, sizeof addend);
      HANDLE file = OpenNamedFile(job, data, size - sizeof addend);
      if (file == INVALID_HANDLE_VALUE) break;
      WriteFileSizeText(job, file, addend);
      CloseHandle(file);
      break;
    }
    case STREAM_OP_WRITE_KEPT_FILE_SIZE:
      if (HANDLE file = KeptFile(job, parameter)) WriteFileSizeText(job, file, 0);
      break;
    case STREAM_OP_JOB_DATA:
      if (size) WriteToOutput(job, data, size);
      break;
    case STREAM_OP_PRINTER_DATA:
      if (size) WriteToPrinter(job, data, size);
      break;
    case STREAM_OP_SET_PRINTER_DATA:
      if (size) SetPrinterDataRecord(job, data, size);
      break;
    default:
      break;  // ops without meaning carry no data
  }
}

BOOL BreakFormat(SplJob* job) {
  job->lastWriteOk = FALSE;
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

// The first 12 bytes have arrived: a plain job sends them on and passes through from now on.
bool Decide(SplJob* job) {
  job->decided = TRUE;
  if (HeaderWord(job, 2) == kStreamRecordMarker) return true;
  job->passThrough = TRUE;
  job->headerBytes = 0;
  WriteToPrinter(job, job->header, kStreamHeaderSize);
  return false;
}

}  // namespace

BOOL ReadJobData(SplJob* job, const BYTE* data, DWORD size, DWORD* processed) {
  *processed = 0;
  DWORD at = 0;
  while (at < size && job->lastWriteOk) {
    if (job->passThrough) {
      if (!WriteToPrinter(job, data + at, size - at)) return FALSE;
      *processed = size;
      return TRUE;
    }
    if (job->headerBytes < kStreamHeaderSize) {
      DWORD take = kStreamHeaderSize - job->headerBytes;
      if (take > size - at) take = size - at;
      memcpy(job->header + job->headerBytes, data + at, take);
      job->headerBytes += take;
      at += take;
      if (job->headerBytes < kStreamHeaderSize) break;
      if (!job->decided && !Decide(job)) {
        if (!job->lastWriteOk) return FALSE;
        continue;
      }
      if (!RecordDataLength(job, &job->dataLength)) return BreakFormat(job);
      job->dataBytes = 0;
    }
    DWORD take = job->dataLength - job->dataBytes;
    if (take > size - at) take = size - at;
    if (take && !CollectData(job, data + at, take)) return job->lastWriteOk = FALSE;
    at += take;
    if (job->dataBytes < job->dataLength) break;
    PerformRecord(job);
    job->headerBytes = 0;
    job->dataLength = 0;
    job->dataBytes = 0;
    if (job->lastWriteOk) *processed = at;
  }
  if (!job->lastWriteOk) return FALSE;
  *processed = size;
  return TRUE;
}

void FinishJobData(SplJob* job) {
  if (!job->lastWriteOk) return;
  if (!job->decided) {
    // A job shorter than a record header is not a tagged stream.
    job->decided = job->passThrough = TRUE;
    WriteToPrinter(job, job->header, job->headerBytes);
    job->headerBytes = 0;
  } else if (job->headerBytes || job->dataBytes) {
    BreakFormat(job);
  }
}
