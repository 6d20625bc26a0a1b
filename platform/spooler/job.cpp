// Print jobs: a document started on a printer handle is spooled to a file under the spool
// directory, and the job's print processor (a thread of the job) sends that file to the port as
// it grows, so that printing starts while the document is still being written. A file port's
// host file is replaced by each new job, and jobs on one port print one after another, as a
// printer receives them; a document with an output file goes to that file instead. A cancel
// (SetJobW, from any process) or an abort stops the job: it takes no more data and nothing more
// reaches the port.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <platform/fault-injection.h>
#include <platform/root-settings.h>
#include <platform/root.h>
#include <platform/spooler.h>

#include "base/base-internal.h"
#include "spooler/spooler-private.h"

namespace platform::spooler {

namespace {

// Marks where a page begins or ends in the spooled data. A page still open ends where the next
// begins, and an end without a page marks nothing, so the print processor sees whole pages.
void MarkPage(Job& job, bool start) {
  {
    std::lock_guard<std::mutex> guard(job.lock);
    if (job.pageOpen) job.pageMarks.push_back({job.spooled, false});
    if (start) job.pageMarks.push_back({job.spooled, true});
    job.pageOpen = start;
  }
  job.changed.notify_all();
}

// Stops or completes the handle's job, waits for its thread and ends its row. False with
// ERROR_WRITE_FAULT when the job's data could not all be written to the port, or with the error
// of the spooler-side module the job could not have.
bool FinishJob(PrinterHandle& printer, bool abort) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard<std::mutex> guard(printer.jobLock);
    job = std::move(printer.job);
  }
  if (!job) return true;
  if (!abort) MarkPage(*job, false);  // a page the writer left open ends with the document
  ULONGLONG spooled;
  {
    std::lock_guard<std::mutex> guard(job->lock);
    if (abort) job->stopped = true;
    job->ended = true;
    spooled = job->spooledCounted = job->spooled;
  }
  SetJobCounts(job->id, nullptr, &spooled, nullptr);
  job->changed.notify_all();
  if (job->processor.joinable()) job->processor.join();
  bool printed, failed;
  DWORD error;
  {
    std::lock_guard<std::mutex> guard(job->lock);
    failed = job->failed;
    error = job->error ? job->error : DWORD(ERROR_WRITE_FAULT);
    printed = !job->stopped && !failed && !IsJobCancelled(job->id);
  }
  FinishJobRow(job->id, printed);
  close(job->spoolFile);
  close(job->outputFile);  // gives the port to the next job
  unlink(job->spoolPath.c_str());
  return !failed || Fail(error);
}

// The handle's job, or null with ERROR_SPL_NO_STARTDOC.
std::shared_ptr<Job> CurrentJob(PrinterHandle& printer) {
  std::lock_guard<std::mutex> guard(printer.jobLock);
  if (!printer.job) SetLastError(ERROR_SPL_NO_STARTDOC);
  return printer.job;
}

// False once the job takes no more data: with ERROR_PRINT_CANCELLED when it was cancelled or
// aborted, with the job's own error (as EndDocPrinter gives it) when its print processor failed
// it, so that a writer learns at once why its job ended.
bool IsTakingData(Job& job) {
  DWORD error = ERROR_PRINT_CANCELLED;
  {
    std::lock_guard<std::mutex> guard(job.lock);
    if (!job.stopped && !job.IsCancelled()) return true;
    if (job.failed) error = job.error ? job.error : DWORD(ERROR_WRITE_FAULT);
    job.stopped = true;
  }
  job.changed.notify_all();
  return Fail(error);
}

// A job's spool file, or its output file, which is emptied once the job has it to itself.
int CreateHostFile(const std::string& path, bool empty) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (empty ? O_TRUNC : 0), 0666);
}

FILETIME Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return now;
}

}  // namespace

void EndOpenDocument(PrinterHandle& printer) { FinishJob(printer, false); }

}  // namespace platform::spooler

using namespace platform::spooler;

namespace platform {

BOOL WriteJobData(HANDLE hPrinter, const void* data, DWORD size, DWORD* written) {
  if (written) *written = 0;
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  if (!written || (!data && size)) return Fail(ERROR_INVALID_PARAMETER);
  if (printer->portOf) {
    if (!WriteToPort(*printer->portOf, static_cast<const BYTE*>(data), size)) return FALSE;
    *written = size;
    return TRUE;
  }
  auto job = CurrentJob(*printer);
  if (!job || !IsTakingData(*job)) return FALSE;
  if (platform::InjectedFault(platform::FaultSite::PrinterWrite) ||
      !WriteHostFile(job->spoolFile, static_cast<const BYTE*>(data), size))
    return Fail(ERROR_NO_SPOOL_SPACE);
  ULONGLONG spooled;
  bool count;
  {
    std::lock_guard<std::mutex> guard(job->lock);
    spooled = job->spooled += size;
    count = spooled - job->spooledCounted >= kCountStep;
    if (count) job->spooledCounted = spooled;
  }
  job->changed.notify_all();
  if (count) SetJobCounts(job->id, nullptr, &spooled, nullptr);
  *written = size;
  return TRUE;
}

bool WaitForJobOutput(DWORD jobId, ULONGLONG bytes, DWORD timeoutMs) {
  for (DWORD waited = 0;; waited += 2) {
    JobRow row;
    if (!ReadJobRow(jobId, &row)) return false;
    if (row.bytesPrinted >= bytes) return true;
    if ((row.status & (JOB_STATUS_PRINTED | JOB_STATUS_DELETED)) || waited >= timeoutMs)
      return false;
    usleep(2000);
  }
}

}  // namespace platform

extern "C" DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return 0;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL), 0;
  if (!pDocInfo) return Fail(ERROR_INVALID_PARAMETER), 0;
  auto* info = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
  std::u16string datatype = info->pDatatype && *info->pDatatype ? info->pDatatype
                            : printer->datatype.empty()         ? kRawDatatype
                                                                : printer->datatype;
  if (!platform::EqualNoCase(datatype, kRawDatatype)) return Fail(ERROR_INVALID_DATATYPE), 0;

  PrinterRecord record;
  if (DWORD error = ReadPrinterRecord(printer->name, &record)) return Fail(error), 0;
  std::string outputPath;
  if (info->pOutputFile && *info->pOutputFile) {
    platform::MappedPath mapped = platform::MapWindowsPath(info->pOutputFile);
    if (mapped.error) return Fail(mapped.error), 0;
    outputPath = mapped.hostPath;
  } else {
    outputPath = platform::FilePortHostPath(record.port);
    if (outputPath.empty()) return Fail(ERROR_UNKNOWN_PORT), 0;
  }

  std::lock_guard<std::mutex> guard(printer->jobLock);
  // The handle a spooler-side module writes its job's port with starts no job of its own.
  if (printer->job || printer->portOf) return Fail(ERROR_INVALID_PRINTER_STATE), 0;
  auto job = std::make_shared<Job>();
  job->printer = record.name;
  job->access = printer->access;
  JobRow row;
  row.printer = record.name;
  row.document = info->pDocName ? info->pDocName : u"";
  row.datatype = kRawDatatype;
  row.user = platform::GetRootSetting("UserName");
  row.machine = platform::GetRootSetting("ComputerName");
  row.status = JOB_STATUS_SPOOLING;
  FILETIME now = Now();
  row.submitted = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  if (!InsertJobRow(&row)) return Fail(ERROR_NO_SPOOL_SPACE), 0;
  job->id = row.id;

  char name[32];
  snprintf(name, sizeof name, "\\%05u.SPL", row.id);
  platform::MappedPath spool =
      platform::MapWindowsPath(std::u16string(kSpoolDirectory) + platform::Latin1ToUtf16(name));
  job->spoolPath = spool.hostPath;
  if (!spool.error) job->spoolFile = CreateHostFile(job->spoolPath, true);
  if (job->spoolFile >= 0) job->outputFile = CreateHostFile(outputPath, false);
  if (job->spoolFile < 0 || job->outputFile < 0) {
    DWORD error = job->spoolFile < 0 ? ERROR_NO_SPOOL_SPACE : ERROR_OPEN_FAILED;
    if (job->spoolFile >= 0) {
      close(job->spoolFile);
      unlink(job->spoolPath.c_str());
    }
    FinishJobRow(job->id, false);
    return Fail(error), 0;
  }
  job->processor = std::thread(ProcessJob, job.get());
  printer->job = job;
  return job->id;
}

extern "C" BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  auto job = CurrentJob(*printer);
  if (!job || !IsTakingData(*job)) return FALSE;
  DWORD pages = ++job->pages;
  ULONGLONG spooled;
  {
    std::lock_guard<std::mutex> guard(job->lock);
    spooled = job->spooledCounted = job->spooled;
  }
  SetJobCounts(job->id, &pages, &spooled, nullptr);
  MarkPage(*job, true);
  return TRUE;
}

extern "C" BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  auto job = CurrentJob(*printer);
  if (!job || !IsTakingData(*job)) return FALSE;
  MarkPage(*job, false);
  return TRUE;
}

extern "C" BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return platform::WriteJobData(hPrinter, pBuf, cbBuf, pcWritten);
}

extern "C" BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  if (!CurrentJob(*printer)) return FALSE;
  return FinishJob(*printer, false);
}

extern "C" BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  if (!CurrentJob(*printer)) return FALSE;
  FinishJob(*printer, true);  // what the port could not take no longer matters
  return TRUE;
}
