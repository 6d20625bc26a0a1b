// A job's life in VelmarS: the binding of the UI DLL's pass-through exports, the job record from
// the start of the document to its close, and writing to the printer.
#include <windows.h>
#include <winspool.h>

#include <mutex>

#include "shared/module-directory.h"
#include "splstream/splstream-private.h"

namespace {

// String 1000 of VelmarS's string table names the UI DLL; this text there means none.
constexpr UINT kUiDllNameString = 1000;
constexpr WCHAR kNoUiDll[] = u"XXXXXXXX.XXX";
constexpr int kUiDllNameChars = 256;
constexpr DWORD kJobHeapInitialSize = 8192;

// Set by AttachSpoolerModule before the first job starts: BindExports reads the UI DLL's name from
// this module and looks for the DLL beside it.
HMODULE g_spoolerModule = nullptr;
std::mutex g_bindingLock;
// True after the first attempt even if no DLL was found, so a failed load is not retried for each
// page or write.
bool g_bound = false;            // guarded by g_bindingLock
PassThroughExports g_exports{};  // written once under g_bindingLock, before g_bound

// The spooler's functions as the UI DLL gets them.
const SplFunctionTable kSpoolerFunctions = {
    sizeof(SplFunctionTable),
    &AbortPrinter,
    &AddFormW,
    &AddJobW,
    &ClosePrinter,
    &DeleteFormW,
    &DeletePrinter,
    &DeletePrinterDataW,
    &EndDocPrinter,
    &EndPagePrinter,
    &EnumFormsW,
    &EnumJobsW,
    &EnumPrinterDataW,
    &GetFormW,
    &GetJobW,
    &GetPrinterW,
    &GetPrinterDataW,
    &GetPrinterDriverW,
    &ReadPrinter,
    &ResetPrinterW,
    &ScheduleJob,
    &SetFormW,
    &SetJobW,
    &SetPrinterDataW,
    &StartDocPrinterW,
    &StartPagePrinter,
    &WaitForPrinterChange,
    &WritePrinter,
};

template <class Function>
Function Bind(HMODULE module, const char* name) {
  // The step through void (*)() keeps compilers from warning about a cast between unlike function
  // types. A missing export gives null, which the job functions below test before each call.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Each early return leaves g_exports all null, and jobs then write straight to the printer.
void BindExports() {
  WCHAR name[kUiDllNameChars + 1] = {};
  if (LoadStringW(g_spoolerModule, kUiDllNameString, name, kUiDllNameChars + 1) <= 0) return;
  if (!name[0] || lstrcmpiW(name, kNoUiDll) == 0) return;
  HMODULE module = LoadModuleBeside(g_spoolerModule, name);
  if (!module) return;
  g_exports.module = module;
  g_exports.startDoc = Bind<PFN_SPLStartDoc>(module, "SPLStartDoc");
  g_exports.endDoc = Bind<PFN_SPLEndDoc>(module, "SPLEndDoc");
  g_exports.abortDoc = Bind<PFN_SPLAbortDoc>(module, "SPLAbortDoc");
  g_exports.startPage = Bind<PFN_SPLStartPage>(module, "SPLStartPage");
  g_exports.endPage = Bind<PFN_SPLEndPage>(module, "SPLEndPage");
  g_exports.writePrinter = Bind<PFN_SPLWritePrinter>(module, "SPLWritePrinter");
  g_exports.getPrinter = Bind<PFN_SPLGetPrinter>(module, "SPLGetPrinter");
}

// Whether the job writes through the UI DLL: only with a job block of its SPLStartDoc.
bool HasJobBlock(const SplJob* job) { return job->jobHandle != job->printer; }

// The files are closed first because the list of kept handles and the output name live on the
// job's heap. Destroying the heap then frees the copy buffer, record data and file name in one go.
void FreeJob(HGLOBAL handle, SplJob* job) {
  CloseJobFiles(job);
  if (job->heap) HeapDestroy(job->heap);
  job->signature = 0;
  GlobalFree(handle);
}

}  // namespace

void AttachSpoolerModule(HMODULE module) { g_spoolerModule = module; }

// BindPassThroughExports hands out a reference to g_exports itself, so no job call may still be
// running when the table is cleared here.
void DetachSpoolerModule() {
  std::lock_guard<std::mutex> guard(g_bindingLock);
  if (g_exports.module) FreeLibrary(g_exports.module);
  g_exports = {};
  g_bound = false;
}

const PassThroughExports& BindPassThroughExports() {
  std::lock_guard<std::mutex> guard(g_bindingLock);
  if (!g_bound) {
    BindExports();
    g_bound = true;
  }
  return g_exports;
}

SplJob* JobOfHandle(HANDLE handle) {
  auto* job = handle ? static_cast<SplJob*>(GlobalLock(handle)) : nullptr;
  if (job) GlobalUnlock(handle);  // fixed memory: the address stays valid
  if (!job || job->signature != kSplJobSignature) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return job;
}

HANDLE StartJob(HANDLE printer, DWORD jobId) {
  const PassThroughExports& exports = BindPassThroughExports();
  // GPTR memory is zeroed, so a new job starts undecided, with no header bytes, kept files or
  // buffers. Only fields whose start value is not zero need setting below.
  HGLOBAL handle = GlobalAlloc(GPTR, sizeof(SplJob));
  if (!handle) return nullptr;
  auto* job = static_cast<SplJob*>(GlobalLock(handle));
  GlobalUnlock(handle);
  if (job) job->heap = HeapCreate(0, kJobHeapInitialSize, 0);
  if (!job || !job->heap) {
    GlobalFree(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A jobHandle equal to the printer means there is no job block; HasJobBlock relies on this.
  job->jobHandle = printer;
  if (exports.startDoc) {
    HANDLE block = exports.startDoc(printer, jobId, &kSpoolerFunctions);
    // Without its job block the UI DLL cannot follow the job: the job does not start.
    if (!block) {
      // FreeJob does not fit here: outputFile is still null rather than INVALID_HANDLE_VALUE, so
      // CloseJobFiles would try to close it.
      HeapDestroy(job->heap);
      GlobalFree(handle);
      return nullptr;
    }
    job->jobHandle = block;
  }
  job->signature = kSplJobSignature;
  job->printer = printer;
  job->jobId = jobId;
  job->state = kJobStarted;
  // ReadJobData takes records only while this is TRUE, and FinishJobData does nothing once it is
  // FALSE.
  job->lastWriteOk = TRUE;
  job->outputFile = INVALID_HANDLE_VALUE;
  return handle;
}

BOOL StartJobPage(SplJob* job) {
  const PassThroughExports& exports = BindPassThroughExports();
  return exports.startPage && HasJobBlock(job) ? exports.startPage(job->jobHandle) : TRUE;
}

BOOL EndJobPage(SplJob* job) {
  const PassThroughExports& exports = BindPassThroughExports();
  return exports.endPage && HasJobBlock(job) ? exports.endPage(job->jobHandle) : TRUE;
}

BOOL EndJob(SplJob* job) {
  // This may still write, so it comes before endDoc ends the block: a job of 5 bytes, too short
  // for a 12-byte header, is held back until now.
  FinishJobData(job);
  job->state |= kJobEnded;
  const PassThroughExports& exports = BindPassThroughExports();
  if (!HasJobBlock(job) || !exports.endDoc) return TRUE;
  BOOL result = exports.endDoc(job->jobHandle);
  job->jobHandle = job->printer;  // the block is gone
  return result;
}

// Unlike EndJob, this leaves out FinishJobData, so held header bytes or a half-collected record
// are never sent.
BOOL AbortJob(SplJob* job) {
  job->state |= kJobAborted;
  const PassThroughExports& exports = BindPassThroughExports();
  if (!HasJobBlock(job) || !exports.abortDoc) return TRUE;
  BOOL result = exports.abortDoc(job->jobHandle);
  // With the block forgotten, a later EndJob, page call or second abort returns TRUE without
  // reaching the UI DLL.
  job->jobHandle = job->printer;
  return result;
}

// Only frees the record and its files. The UI DLL is not told, so EndJob or AbortJob has to come
// first.
void CloseJob(HANDLE handle) {
  if (SplJob* job = JobOfHandle(handle)) FreeJob(handle, job);
}

BOOL WriteToPrinter(SplJob* job, const void* data, DWORD size) {
  // An empty job gets here from FinishJobData with no held bytes and counts as written.
  if (size == 0) return job->lastWriteOk = TRUE;
  const PassThroughExports& exports = BindPassThroughExports();
  DWORD written = 0;
  BOOL ok;
  if (exports.writePrinter && HasJobBlock(job))
    ok = exports.writePrinter(job->jobHandle, const_cast<void*>(data), size, &written);
  else
    ok = WritePrinter(job->printer, const_cast<void*>(data), size, &written);
  // A short write is a failure too: 60 of 100 bytes gives FALSE, which stops ReadJobData.
  return job->lastWriteOk = ok && written == size;
}
