// A recording device for the journal tests, built by hand on a kernel instance: the device
// header with its two settings copies, a zeroed recorder state whose finishing settings ask for
// pages at natural size, every spooler write recorded, and the host's answers scripted.
#ifndef VELMAR_RECORDER_TESTING_JOURNAL_DEVICE_H
#define VELMAR_RECORDER_TESTING_JOURNAL_DEVICE_H

#include <windows.h>
#include <winddi.h>

#include <functional>
#include <string>
#include <vector>

#include "pcl/testing/kernel-instance-fixture.h"
#include "recorder/recorder-private.h"

namespace journal_tests {

inline HANDLE const kJournalPrinter = reinterpret_cast<HANDLE>(0x4321);

// The host's answer to one query: TRUE when it answered (and filled `record`).
using HostAnswer = std::function<BOOL(int query, void* record)>;

class JournalDevice {
 public:
  explicit JournalDevice(int model = 0);
  ~JournalDevice();
  JournalDevice(const JournalDevice&) = delete;
  JournalDevice& operator=(const JournalDevice&) = delete;

  CorePdev* core() { return core_; }
  SURFOBJ* surface() { return &surface_; }
  JobFinishingState* state() { return jfStateOf(core_); }
  FinishingSettings& finishing() { return *jfFinishingOf(state()); }
  DriverInstance* instance() { return kernel_.instance(); }
  CompleteDevmode* settings() { return core_->pSettings; }
  BYTE* perPageSettings() { return reinterpret_cast<BYTE*>(core_) + core_->cbSecondCopyOffset; }

  // The journal path escape 15221 would store.
  void SetJournalPath(const char16_t* path);
  // Everything the spooler received.
  std::string Written() const;
  // Everything the spooler received, forgotten.
  std::string TakeWritten();
  // A runtime setting of the job's settings.
  LONG RuntimeValue(int itemId);

  // Every spooler write; writes from index `failFromWrite` on fail with ERROR_WRITE_FAULT.
  std::vector<std::string> writes;
  size_t failFromWrite = size_t(-1);
  size_t writeAttempts = 0;
  // The host's answers (none when empty) and the ids it was asked.
  HostAnswer answer;
  std::vector<int> queries;

 private:
  KernelInstance kernel_;
  std::vector<ULONG_PTR> record_;
  CorePdev* core_ = nullptr;
  SURFOBJ surface_{};
  LONG heapBlocksAtStart_ = 0;
};

// The settings of a job that needs finishing at its simplest: natural size, one page per side.
FinishingSettings NaturalSizeFinishing();

}  // namespace journal_tests

#endif
