/*
 * A gtest fixture that lets recorder code run against a device built in memory. The constructor
 * lays out the device record and its settings in one buffer, attaches a job finishing state and
 * captures what goes to the printer; the destructor frees the state and checks the heap for leaks.
 * Queries find the device through one file-wide pointer, so tests should keep one device alive at
 * a time.
 */
#include "recorder/testing/journal-device.h"

#include <gtest/gtest.h>

#include <cstring>

#include <platform/engine.h>

#include "shared/complete-devmode.h"
#include "shared/journal-format.h"

namespace journal_tests {

namespace {

JournalDevice* current = nullptr;

// Logs each query before looking for an answer, so unanswered ones are also in `queries`. Without
// a device or an `answer` callback the result is 0.
LONG_PTR AnswerQuery(DriverInstance*, void*, LONG_PTR, void*, int query,
                     const ExtendedJobRecord* record) {
  if (!current) return 0;
  current->queries.push_back(query);
  if (!current->answer) return 0;
  return current->answer(query, const_cast<ExtendedJobRecord*>(record)) ? 1 : 0;
}

// Rounds the record's size up to a multiple of 16: 100 bytes would give 112.
constexpr size_t kSettingsOffset = (sizeof(CorePdev) + 15) & ~size_t(15);

}  // namespace

FinishingSettings NaturalSizeFinishing() {
  FinishingSettings finishing = {};
  finishing.rotation.wKind = 1;
  finishing.rotation.wPortraitSheet = 1;
  finishing.rotation.wLandscapeSheet = 2;
  finishing.rotation.wCellTurnRule = 1;
  finishing.rotation.wPortraitAngle = 90;
  finishing.rotation.wLandscapeAngle = 270;
  finishing.wPageLayout = kPageLayoutAcrossThenDown;
  finishing.wJFMode = kJFModeNatural;
  finishing.wColumns = 1;
  finishing.wRows = 1;
  finishing.wOutputOrder = kOutputOrderAsPlanned;
  finishing.wCardMode = 1;
  finishing.wScalePosition = kDefaultScalePosition;
  finishing.wScalePercent = 100;
  finishing.wSizeUnits = 100;
  finishing.wPageChange = 0x0101;
  return finishing;
}

JournalDevice::JournalDevice(int model) : kernel_(model) {
  current = this;
  // Counted before the state is allocated, so the destructor can expect exactly this number once
  // the state is freed.
  heapBlocksAtStart_ = pdlHeapBlocksInUse();
  instance()->handleModelHostEvent = AnswerQuery;
  platform::engine::SetPrinterWriteHook(
      [this](HANDLE printer, const void* data, DWORD size, DWORD* written) {
        EXPECT_EQ(printer, kJournalPrinter);
        // Attempts count from 0 and include failed ones: with `failFromWrite` 2, two writes
        // succeed and every later one fails. Failed data is not kept in `writes`.
        if (writeAttempts++ >= failFromWrite) {
          EngSetLastError(ERROR_WRITE_FAULT);
          return FALSE;
        }
        writes.emplace_back(static_cast<const char*>(data), size);
        *written = size;
        return TRUE;
      });

  ULONG settingsBytes = ULONG(instance()->completeSize);
  size_t bytes = kSettingsOffset + 2 * size_t(settingsBytes);
  // Whole pointer-sized words, rounded up, keep the record aligned for the cast below; the zeros
  // clear every field not set here.
  record_.assign((bytes + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR), 0);
  core_ = reinterpret_cast<CorePdev*>(record_.data());
  BYTE* base = reinterpret_cast<BYTE*>(core_);
  core_->dwSignature = kCorePdevSignature;
  core_->pInstance = instance();
  core_->cbSettingsOffset = DWORD(kSettingsOffset);
  core_->cbSettings = settingsBytes;
  core_->cbSecondCopyOffset = DWORD(kSettingsOffset + settingsBytes);
  core_->pSettings = reinterpret_cast<CompleteDevmode*>(base + kSettingsOffset);
  memcpy(core_->pSettings, kernel_.defaults(), settingsBytes);
  // The second copy gets a fill unlike the first, so code that reads the wrong copy sees different
  // values.
  memset(base + core_->cbSecondCopyOffset, 0xFF, settingsBytes);
  core_->hDriver = kJournalPrinter;
  core_->iPdevMode = kCorePdevRecording;
  core_->pfnWriteDev = jfWriteDev;

  auto* state = static_cast<JobFinishingState*>(pdlAlloc(sizeof(JobFinishingState)));
  EXPECT_NE(state, nullptr);
  memset(state, 0, sizeof *state);
  state->finishing = NaturalSizeFinishing();
  state->deviceFontQueriesEnabled = TRUE;
  core_->jobFinishingState = state;
  surface_.dhpdev = reinterpret_cast<DHPDEV>(core_);
}

JournalDevice::~JournalDevice() {
  // Must precede the heap check, since the state was allocated after the starting count.
  jfFreeState(state());
  core_->jobFinishingState = nullptr;
  EXPECT_EQ(pdlHeapBlocksInUse(), heapBlocksAtStart_) << "the recorder left heap blocks behind";
  platform::engine::SetPrinterWriteHook({});
  current = nullptr;
}

// Stores the path without a terminator, its length in bytes: two characters give 4. An earlier
// path is freed first, so repeated calls do not leak.
void JournalDevice::SetJournalPath(const char16_t* path) {
  size_t bytes = std::char_traits<char16_t>::length(path) * sizeof(char16_t);
  JobFinishingState* state = this->state();
  pdlFree(state->journalPath);
  state->journalPath = static_cast<BYTE*>(pdlAlloc(ULONG(bytes)));
  memcpy(state->journalPath, path, bytes);
  state->journalPathBytes = ULONG(bytes);
}

std::string JournalDevice::Written() const {
  std::string all;
  for (const std::string& write : writes) all += write;
  return all;
}

// Empties `writes` but leaves `writeAttempts` running, so `failFromWrite` still counts from
// construction.
std::string JournalDevice::TakeWritten() {
  std::string all = Written();
  writes.clear();
  return all;
}

LONG JournalDevice::RuntimeValue(int itemId) {
  LONG value = 0;
  // Copying the bytes works whatever the setting's alignment, but always reads a full LONG.
  memcpy(&value, pdlSettingAddress(instance(), settings(), itemId), sizeof value);
  return value;
}

}  // namespace journal_tests
