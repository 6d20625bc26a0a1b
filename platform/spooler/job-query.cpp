// Listing and controlling jobs: EnumJobsW, GetJobW and SetJobW over the jobs of the root's
// database, so that any process sees and cancels the jobs of every other.
#include <algorithm>

#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

// Fills one level 1 record for both EnumJobsW and GetJobW. The caller supplies the position
// because a row does not know its place among the printer's jobs.
void FillJobInfo(InfoPacker& packer, LPBYTE record, const JobRow& row, DWORD position) {
  auto* info = reinterpret_cast<JOB_INFO_1W*>(record);
  info->JobId = row.id;
  info->pPrinterName = packer.String(row.printer);
  info->pMachineName = packer.String(row.machine);
  info->pUserName = packer.String(row.user);
  info->pDocument = packer.String(row.document);
  info->pDatatype = packer.String(row.datatype);
  info->pStatus = nullptr;  // the status is in the bits alone
  info->Status = row.status;
  info->Priority = DEF_PRIORITY;
  info->Position = position;
  info->TotalPages = row.pages;
  info->PagesPrinted = row.pagesPrinted;
  // The row keeps the time as one 64-bit FILETIME value; the low half comes first, as in the
  // structure. 0x01DA000012345678 splits into 0x12345678 and 0x01DA0000.
  FILETIME submitted{static_cast<DWORD>(row.submitted), static_cast<DWORD>(row.submitted >> 32)};
  FileTimeToSystemTime(&submitted, &info->Submitted);
}

}  // namespace
}  // namespace platform::spooler

using namespace platform::spooler;

extern "C" BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
                                 LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  std::vector<JobRow> rows = PrinterJobRows(printer->name);
  // The start is clamped first, so the subtraction below cannot wrap. With 5 jobs, FirstJob 3 and
  // NoJobs 10 give first 3 and count 2, at positions 4 and 5; FirstJob 9 gives first 5 and count
  // 0.
  size_t first = std::min<size_t>(FirstJob, rows.size());
  size_t count = std::min<size_t>(NoJobs, rows.size() - first);
  bool packed = PackInfo(pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_1W), count,
                         [&](InfoPacker& packer, LPBYTE records) {
                           for (size_t i = 0; i < count; ++i)
                             FillJobInfo(packer, records + i * sizeof(JOB_INFO_1W), rows[first + i],
                                         static_cast<DWORD>(first + i + 1));
                         });
  // When packing fails the count stays at the zero set above, so the caller is told of no records.
  if (packed) *pcReturned = static_cast<DWORD>(count);
  return packed;
}

extern "C" BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                               LPDWORD pcbNeeded) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
  // Reads the printer's whole list instead of the one row: the position is the index in id order
  // plus one, and an id that belongs to another printer must not be found.
  std::vector<JobRow> rows = PrinterJobRows(printer->name);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].id != JobId) continue;
    return PackInfo(pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_1W), 1,
                    [&](InfoPacker& packer, LPBYTE record) {
                      FillJobInfo(packer, record, rows[i], static_cast<DWORD>(i + 1));
                    });
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

extern "C" BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob,
                               DWORD Command) {
  auto printer = ResolvePrinter(hPrinter);
  if (!printer) return FALSE;
  if (Level != 0) return Fail(ERROR_INVALID_LEVEL);  // only commands are served
  bool ofPrinter = false;
  // ChangeJobStatus goes by id alone, so this check is what keeps a handle from cancelling another
  // printer's job.
  for (const JobRow& job : PrinterJobRows(printer->name)) ofPrinter = ofPrinter || job.id == JobId;
  if (!ofPrinter) return Fail(ERROR_INVALID_PARAMETER);
  switch (Command) {
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      // A job that has printed stays printed; the job's own process sees the mark at its next
      // call and its thread before the next piece it sends.
      ChangeJobStatus(JobId, JOB_STATUS_DELETED, 0, JOB_STATUS_PRINTED);
      // Comes after the row is marked: a job that saw the counter move first could read the old
      // status, note the new count and go on until its next timed read.
      NoteJobCancel();
      return TRUE;
    case JOB_CONTROL_PAUSE:
    case JOB_CONTROL_RESUME:
    case JOB_CONTROL_RESTART:
      return Fail(ERROR_NOT_SUPPORTED);
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}
