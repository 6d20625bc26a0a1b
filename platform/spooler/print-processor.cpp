// The print processor: a thread of each job that sends the job's spooled data to the port as it
// grows. When the printer's data value "SPLUserModePrinterDriver" names a spooler-side module in
// the printer-driver directory, the data goes through that module's hooks instead of straight to
// the port: DrvSplStartDoc with a handle whose WritePrinter writes the port, DrvSplStartPage and
// DrvSplEndPage where the writer's pages begin and end, DrvSplWritePrinter for each piece of the
// data, DrvSplEndDoc (or DrvSplAbort for a job that is cancelled, aborted or fails) and last
// DrvSplClose. The module is loaded for the job and released after DrvSplClose. A job whose
// printer names a module that cannot be had (missing, refused, or without DrvSplStartDoc and
// DrvSplWritePrinter) fails with the reason: its data is no printer's language until the module
// has turned it into one.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <winddiui.h>

#include <algorithm>
#include <cerrno>

#include <platform/fault-injection.h>

#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr char16_t kModuleValue[] = u"SPLUserModePrinterDriver";

// The file name of the printer's spooler-side module: the REG_SZ value of its printer data; empty
// when there is none.
std::u16string ModuleFileName(std::u16string_view printerName) {
  RegistryKey key;
  if (key.Open(PrinterDataKeyPath(printerName)) != ERROR_SUCCESS) return {};
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExW(key.get(), kModuleValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  return key.String(kModuleValue);
}

template <class Hook>
Hook FindHook(HMODULE module, const char* name) {
  return reinterpret_cast<Hook>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A job run through the printer's spooler-side module, or straight to the port when the printer
// names none (no value, or an empty one). A module named but not had (a value that is not a
// plain file name: the module must come from the printer-driver directory, never from a path
// the value would make up; a file that does not load; one that lacks DrvSplStartDoc or
// DrvSplWritePrinter) leaves the job without a way to the port, and its error. The hooks a
// module lacks otherwise are skipped.
class SpoolerSideJob {
 public:
  explicit SpoolerSideJob(Job& job) : job_(job) {
    std::u16string fileName = ModuleFileName(job.printer);
    if (fileName.empty()) return;
    DWORD error = GetLastError();
    if (fileName.find_first_of(u"\\/:") != std::u16string::npos) {
      unavailable_ = ERROR_INVALID_NAME;
      return;
    }
    module_ = LoadLibraryW(DriverFilePath(fileName).c_str());
    if (!module_) unavailable_ = GetLastError() ? GetLastError() : DWORD(ERROR_MOD_NOT_FOUND);
    SetLastError(error);
    if (!module_) return;
    startDoc_ = FindHook<PFN_DrvSplStartDoc>(module_, "DrvSplStartDoc");
    writePrinter_ = FindHook<PFN_DrvSplWritePrinter>(module_, "DrvSplWritePrinter");
    startPage_ = FindHook<PFN_DrvSplStartPage>(module_, "DrvSplStartPage");
    endPage_ = FindHook<PFN_DrvSplEndPage>(module_, "DrvSplEndPage");
    endDoc_ = FindHook<PFN_DrvSplEndDoc>(module_, "DrvSplEndDoc");
    abort_ = FindHook<PFN_DrvSplAbort>(module_, "DrvSplAbort");
    close_ = FindHook<PFN_DrvSplClose>(module_, "DrvSplClose");
    if (!startDoc_ || !writePrinter_) {
      FreeLibrary(module_);
      module_ = nullptr;
      unavailable_ = ERROR_PROC_NOT_FOUND;
    }
  }
  ~SpoolerSideJob() {
    End(false);
    if (module_) FreeLibrary(module_);
  }
  SpoolerSideJob(const SpoolerSideJob&) = delete;
  SpoolerSideJob& operator=(const SpoolerSideJob&) = delete;

  // Why the job cannot reach the port: the error of the module it names and cannot have; 0 when
  // it has its module or names none.
  DWORD Unavailable() const { return unavailable_; }

  // DrvSplStartDoc with a handle of the job's port. False when the module takes no job, or the
  // job names a module it cannot have: the job cannot print without it.
  bool Start() {
    if (unavailable_) return false;
    if (!module_) return true;
    auto port = std::make_shared<PrinterHandle>(job_.printer, job_.access, kRawDatatype,
                                                job_.shared_from_this());
    portHandle_ = InsertHandle(port);
    if (portHandle_) driver_ = startDoc_(HandleFromValue(portHandle_), job_.id);
    return driver_ != nullptr;
  }

  // The module's DrvSplWritePrinter, or the port itself without a module.
  bool Write(BYTE* data, size_t size) {
    if (!module_) return WriteHostFile(job_.outputFile, data, size);
    DWORD written = 0;
    return writePrinter_(driver_, data, static_cast<DWORD>(size), &written) != FALSE;
  }

  bool Page(bool start) {
    if (!module_) return true;
    if (start) return !startPage_ || startPage_(driver_);
    return !endPage_ || endPage_(driver_);
  }

  // DrvSplEndDoc for a complete job, else DrvSplAbort; then DrvSplClose, and the port handle
  // closes. Once.
  void End(bool complete) {
    if (driver_) {
      if (complete && endDoc_) endDoc_(driver_);
      if (!complete && abort_) abort_(driver_);
      if (close_) close_(driver_);
      driver_ = nullptr;
    }
    if (portHandle_) RemoveHandle(portHandle_, HandleKind::Printer);
    portHandle_ = 0;
  }

 private:
  Job& job_;
  DWORD unavailable_ = 0;  // the error of a named module the job cannot have
  HMODULE module_ = nullptr;
  PFN_DrvSplStartDoc startDoc_ = nullptr;
  PFN_DrvSplWritePrinter writePrinter_ = nullptr;
  PFN_DrvSplStartPage startPage_ = nullptr;
  PFN_DrvSplEndPage endPage_ = nullptr;
  PFN_DrvSplEndDoc endDoc_ = nullptr;
  PFN_DrvSplAbort abort_ = nullptr;
  PFN_DrvSplClose close_ = nullptr;
  DWORD portHandle_ = 0;
  HANDLE driver_ = nullptr;  // the module's handle of the job
};

// Waits until the job has its output file to itself, so that jobs on one port, from any process,
// print one after another; then empties the file for the job. False when the job is stopped
// meanwhile.
bool TakeOutput(Job* job) {
  while (flock(job->outputFile, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    {
      std::lock_guard<std::mutex> guard(job->lock);
      if (job->stopped) return false;
    }
    usleep(5000);
  }
  return ftruncate(job->outputFile, 0) == 0;
}

// The next thing the print processor does: a page mark it has reached, a piece of the spooled
// data, or nothing more (the document is complete, or the job stopped).
struct Step {
  enum { Mark, Data, Idle, Complete, Stop } kind = Stop;
  PageMark mark{};
  ULONGLONG offset = 0;
  size_t size = 0;
};

// How long the print processor waits for more data before it writes the job's row's count of
// what it has sent (when that is behind).
constexpr std::chrono::milliseconds kIdleCount{10};

// With `countBehind`, a wait for more data that lasts kIdleCount gives an Idle step.
Step NextStep(Job* job, bool countBehind) {
  Step step;
  std::unique_lock<std::mutex> guard(job->lock);
  auto ready = [&] {
    return job->stopped || job->ended || job->spooled > job->delivered || !job->pageMarks.empty();
  };
  if (countBehind && !job->changed.wait_for(guard, kIdleCount, ready)) {
    step.kind = Step::Idle;
    return step;
  }
  job->changed.wait(guard, ready);
  if (job->stopped) return step;
  if (!job->pageMarks.empty() && job->pageMarks.front().offset <= job->delivered) {
    step.kind = Step::Mark;
    step.mark = job->pageMarks.front();
    job->pageMarks.pop_front();
  } else if (job->spooled > job->delivered) {
    // A piece never runs past the next page mark, so the pages stay where the writer put them.
    ULONGLONG end = std::min(job->spooled, job->delivered + kChunk);
    if (!job->pageMarks.empty()) end = std::min(end, job->pageMarks.front().offset);
    step.kind = Step::Data;
    step.offset = job->delivered;
    step.size = static_cast<size_t>(end - job->delivered);
  } else {
    step.kind = Step::Complete;
  }
  return step;
}

}  // namespace

bool WriteHostFile(int file, const BYTE* data, size_t size) {
  while (size) {
    ssize_t written = write(file, data, size);
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool WriteToPort(Job& job, const BYTE* data, size_t size) {
  {
    std::lock_guard<std::mutex> guard(job.lock);
    if (job.stopped) return Fail(ERROR_PRINT_CANCELLED);
  }
  if (!platform::InjectedFault(platform::FaultSite::PrinterWrite) &&
      WriteHostFile(job.outputFile, data, size))
    return true;
  // The job fails with its port, also where the module that writes it cannot say so: its
  // DrvSplEndDoc, which writes the end of the job, returns nothing.
  {
    std::lock_guard<std::mutex> guard(job.lock);
    job.failed = true;
  }
  return Fail(ERROR_WRITE_FAULT);
}

void ProcessJob(Job* job) {
  if (!TakeOutput(job)) {
    std::lock_guard<std::mutex> guard(job->lock);
    job->failed = !job->stopped;
    job->stopped = true;
    return;
  }
  SpoolerSideJob module(*job);
  bool failed = !module.Start();
  if (DWORD error = module.Unavailable()) {
    std::lock_guard<std::mutex> guard(job->lock);
    job->error = error;
  }
  bool complete = false;
  int spool = open(job->spoolPath.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<BYTE> chunk(kChunk);
  bool printing = false;
  ULONGLONG delivered = 0;
  // The row's count of the bytes sent, written per page, every kCountStep bytes, when the
  // processor waits for data and at the end.
  auto count = [&] {
    if (job->deliveredCounted == delivered) return;
    job->deliveredCounted = delivered;
    SetJobCounts(job->id, nullptr, nullptr, &delivered);
  };
  while (!failed) {
    Step step = NextStep(job, job->deliveredCounted != delivered);
    if (step.kind == Step::Idle) {
      count();
      continue;
    }
    // A cancel from another process shows in the job's row.
    if (step.kind == Step::Stop || job->IsCancelled()) break;
    if (step.kind == Step::Complete) {
      complete = true;
      break;
    }
    if (step.kind == Step::Mark) {
      count();
      failed = !module.Page(step.mark.start);
      continue;
    }
    if (!printing) printing = ChangeJobStatus(job->id, JOB_STATUS_PRINTING, 0);
    ssize_t read =
        spool < 0 ? -1 : pread(spool, chunk.data(), step.size, static_cast<off_t>(step.offset));
    failed = read <= 0 || !module.Write(chunk.data(), static_cast<size_t>(read));
    if (failed) break;
    {
      std::lock_guard<std::mutex> guard(job->lock);
      delivered = job->delivered += static_cast<ULONGLONG>(read);
    }
    if (delivered - job->deliveredCounted >= kCountStep) count();
  }
  count();
  if (spool >= 0) close(spool);
  {
    // A job that stops takes no more data, and nothing more reaches its port, not even from the
    // module's DrvSplAbort. It stops before its error is stored, so that a writer who sees the
    // error is refused its next call.
    std::lock_guard<std::mutex> guard(job->lock);
    job->failed = job->failed || failed;
    job->stopped = job->stopped || !complete;
  }
  if (failed) ChangeJobStatus(job->id, JOB_STATUS_ERROR, 0);
  module.End(complete);
}

}  // namespace platform::spooler
