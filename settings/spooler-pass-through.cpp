// VelmarU's pass-through exports: the job block of a document and the cancel mark.
#include "settings/spooler-pass-through.h"

#include <algorithm>
#include <cstring>

namespace {

// The job block of one document. Only its first words are used; the block keeps the size it has
// always had.
struct SplJobBlock {
  HANDLE printer;
  ULONG_PTR jobId;
  ULONG_PTR unused;
  ULONG_PTR firstWriteChecked;
  ULONG_PTR cancelled;
  // The document's own copy of the spooler's table, so that documents printing at the same time
  // each call the table they were given.
  SplFunctionTable spooler;
};
constexpr SIZE_T kJobBlockSize = std::max<SIZE_T>(61468, sizeof(SplJobBlock));

// What the graphics driver writes first into a job the user cancelled: "CancelJob" and a NUL.
constexpr char kCancelMark[] = "CancelJob";
constexpr DWORD kCancelMarkSize = sizeof kCancelMark;
static_assert(kCancelMarkSize == 10);

// The block of a job, locked while the object lives.
class LockedJobBlock {
 public:
  explicit LockedJobBlock(HANDLE block)
      : block_(block), data_(block ? static_cast<SplJobBlock*>(GlobalLock(block)) : nullptr) {}
  // Unlocking sets the last error; the error of the call the block served is kept.
  ~LockedJobBlock() {
    if (!data_) return;
    DWORD error = GetLastError();
    GlobalUnlock(block_);
    SetLastError(error);
  }
  LockedJobBlock(const LockedJobBlock&) = delete;
  LockedJobBlock& operator=(const LockedJobBlock&) = delete;
  SplJobBlock* operator->() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HANDLE block_;
  SplJobBlock* data_;
};

BOOL FreeJobBlock(HANDLE jobBlock) {
  if (jobBlock) GlobalFree(jobBlock);
  return TRUE;
}

}  // namespace

HANDLE WINAPI SPLStartDoc(HANDLE printer, DWORD jobId, const SplFunctionTable* spooler) {
  if (!spooler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HGLOBAL block = GlobalAlloc(GHND, kJobBlockSize);
  if (!block) return nullptr;
  LockedJobBlock job(block);
  if (!job) {
    GlobalFree(block);
    return nullptr;
  }
  // A table of another build's size gives what both have; entries it lacks stay null.
  memcpy(&job->spooler, spooler, std::min<size_t>(spooler->size, sizeof(SplFunctionTable)));
  job->printer = printer;
  job->jobId = jobId;
  return block;
}

BOOL WINAPI SPLWritePrinter(HANDLE jobBlock, LPVOID data, DWORD size, LPDWORD written) {
  LockedJobBlock job(jobBlock);
  if (!job) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!job->firstWriteChecked) {
    job->firstWriteChecked = 1;
    job->cancelled = data && size >= kCancelMarkSize &&
                     memcmp(data, kCancelMark, kCancelMarkSize) == 0;
  }
  if (job->cancelled) {
    if (written) *written = size;
    return TRUE;
  }
  if (!job->spooler.writePrinter) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  return job->spooler.writePrinter(job->printer, data, size, written);
}

HANDLE WINAPI SPLGetPrinter(HANDLE jobBlock) {
  LockedJobBlock job(jobBlock);
  return job ? job->printer : nullptr;
}

BOOL WINAPI SPLEndDoc(HANDLE jobBlock) { return FreeJobBlock(jobBlock); }

BOOL WINAPI SPLAbortDoc(HANDLE jobBlock) { return FreeJobBlock(jobBlock); }
