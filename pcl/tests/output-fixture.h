// A hand-built device of the PCL core for the output tests: a zeroed device record on a driver
// instance whose model descriptor is a copy of the first model's, with the tagging rule and the
// spooler-side module's file chosen by the test; every EngWritePrinter call is recorded.
#ifndef VELMAR_PCL_TESTS_OUTPUT_FIXTURE_H
#define VELMAR_PCL_TESTS_OUTPUT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine.h>

#include "pcl/pcl-private.h"
#include "settings/model/model-data.h"
#include "shared/rule-stream.h"

namespace output_tests {

inline constexpr ModelRuleStream kRuleHolds[] = {1, kRuleEnd};
inline constexpr ModelRuleStream kRuleFails[] = {0, kRuleEnd};

// The bytes of a record header.
inline std::string Header(ULONG op, ULONG lengthOrParameter) {
  StreamRecordHeader header{op, lengthOrParameter, kStreamRecordMarker};
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

struct ModelChoice {
  const ModelRuleStream* taggingRule = kRuleHolds;  // null: no tagging record
  const char16_t* spoolerModule = u"VelmarS.DLL";   // row 14's file name
};

class OutputDevice {
 public:
  explicit OutputDevice(ModelChoice choice = {}) {
    pdlInitHeap();
    descriptor_ = *kModelTable[0].descriptor;
    memcpy(files_, kModuleFileTable, sizeof files_);
    files_[14].name = choice.spoolerModule;
    descriptor_.moduleFiles = files_;
    tagging_.rule = choice.taggingRule;
    descriptor_.tagging = choice.taggingRule ? &tagging_ : nullptr;
    instance_.kind = kDriverInstanceKind;
    instance_.headerSize = sizeof instance_;
    instance_.descriptor = &descriptor_;
    instance_.getModelField = GetModelField;
    instance_.itemIdToSettingOffset = ItemIdToSettingOffset;
    instance_.devmodeSize = descriptor_.devmodeSize;
    instance_.runtimeOffset = descriptor_.runtimeOffset;
    instance_.completeSize = descriptor_.completeSize;
    // The model's own command sequences stay out of the output tests' bytes.
    descriptor_.jobStartCommands = nullptr;
    descriptor_.jobEndCommands = nullptr;
    descriptor_.pageStartCommands = nullptr;
    descriptor_.pageEndCommands = nullptr;
    settings_.assign(descriptor_.completeSize / sizeof(ULONG_PTR) + 1, 0);
    device_ = std::make_unique<PclPdev>();
    device_->pdev.pSettings = reinterpret_cast<CompleteDevmode*>(settings_.data());
    device_->pdev.cbSettings = static_cast<DWORD>(descriptor_.completeSize);
    device_->pdev.dwSignature = kCorePdevSignature;
    device_->endGuard = kCorePdevSignature;
    device_->pdev.pInstance = &instance_;
    device_->pdev.hDriver = reinterpret_cast<HANDLE>(0x1000 + ++handlesGiven_);
    device_->pdev.pfnWriteDev = pdlWriteDev;
    Devices().push_back(this);
    platform::engine::SetPrinterWriteHook(RecordWrite);
  }
  ~OutputDevice() {
    std::erase(Devices(), this);
    if (Devices().empty()) platform::engine::SetPrinterWriteHook(nullptr);
    pdlFreeOutputBuffer(device_.get());
    pdlFree(device_->capture.buffer);
    pdlDestroyHeap();
  }
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

  PclPdev* get() { return device_.get(); }
  PclPdev* operator->() { return device_.get(); }
  CorePdev* pdev() { return &device_->pdev; }

  // The buffer opened as at enable, and the page already begun, so that no first-output work
  // runs unless a test asks for it.
  void Open() {
    ASSERT_EQ(pdlInitOutputBuffer(device_.get()), kOutputBufferSize);
    device_->documentFlags |= kPageHasOutput | kPageStateBegun;
  }
  std::string AllWritten() const {
    std::string all;
    for (const std::string& write : writes) all += write;
    return all;
  }

  std::vector<std::string> writes;
  bool failWrites = false;
  ULONG failError = 0;

 private:
  // The devices of the test; each writes through a printer handle of its own.
  static inline ULONG_PTR handlesGiven_ = 0;
  static std::vector<OutputDevice*>& Devices() {
    static std::vector<OutputDevice*> devices;
    return devices;
  }
  static BOOL RecordWrite(HANDLE printer, const void* data, DWORD size, DWORD* written) {
    for (OutputDevice* device : Devices()) {
      if (device->device_->pdev.hDriver != printer) continue;
      if (device->failWrites) {
        EngSetLastError(device->failError);
        return FALSE;
      }
      device->writes.emplace_back(static_cast<const char*>(data), size);
      *written = size;
      return TRUE;
    }
    ADD_FAILURE() << "a write through an unknown printer handle";
    EngSetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }

  DriverInstance instance_{};
  ModelDescriptor descriptor_{};
  ModuleFileEntry files_[kModuleFileRowCount] = {};
  TaggingRecord tagging_{};
  std::vector<ULONG_PTR> settings_;  // the job's settings, zeroed
  std::unique_ptr<PclPdev> device_;
};

}  // namespace output_tests

#endif
