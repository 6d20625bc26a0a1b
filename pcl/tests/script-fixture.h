// A device of the PCL core for the script tests: the record header, the job's settings copy and
// the previous settings copy as an enabled device lays them out, on a kernel instance of a model,
// with its output buffer open; every EngWritePrinter call is kept.
#ifndef VELMAR_PCL_TESTS_SCRIPT_FIXTURE_H
#define VELMAR_PCL_TESTS_SCRIPT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine.h>

#include "pcl/script-private.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace script_tests {

inline std::string Header(ULONG op, ULONG lengthOrParameter) {
  StreamRecordHeader header{op, lengthOrParameter, kStreamRecordMarker};
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

class ScriptDevice {
 public:
  // `tagged`: the buffer holds tagged records, as for a printer with the spooler-side module.
  explicit ScriptDevice(int model = 0, bool tagged = false,
                        const ModelDescriptor* descriptor = nullptr)
      : kernel_(model, descriptor) {
    if (devices_++ == 0) pdlInitHeap();
    DriverInstance* instance = kernel_.instance();
    DWORD settingsSize = static_cast<DWORD>(instance->completeSize);
    block_.assign((kPclPdevHeaderSize + 2 * settingsSize) / sizeof(ULONG_PTR) + 1, 0);
    device_ = reinterpret_cast<PclPdev*>(block_.data());
    CorePdev& pdev = device_->pdev;
    pdev.dwSignature = kCorePdevSignature;
    device_->endGuard = kCorePdevSignature;
    pdev.pInstance = instance;
    pdev.hDriver = reinterpret_cast<HANDLE>(0x2468);
    pdev.pfnWriteDev = pdlWriteDev;
    pdev.cbSettingsOffset = kPclPdevHeaderSize;
    pdev.cbSettings = settingsSize;
    pdev.cbPrinterPartOffset = kPclPdevHeaderSize + static_cast<DWORD>(instance->devmodeSize);
    pdev.cbSecondCopyOffset = kPclPdevHeaderSize + settingsSize;
    pdev.pSettings = reinterpret_cast<CompleteDevmode*>(Bytes() + kPclPdevHeaderSize);
    memcpy(pdev.pSettings, instance->defaultSettings, settingsSize);
    memset(previous(), 0xFF, settingsSize);
    pdlGetPageGeometry(instance, pdev.pSettings, &pdev.pageGeometry);
    device_->resolutionX = pdlGetResolutionX(instance, pdev.pSettings);
    device_->resolutionY = pdlGetResolutionY(instance, pdev.pSettings);
    device_->copyAtPageStart = TRUE;
    EXPECT_EQ(pdlInitOutputBuffer(device_), kOutputBufferSize);
    device_->output.tagged = tagged;
    device_->documentFlags |= kPageHasOutput | kPageStateBegun;
    pdev.languageMode = LANG_PCL;
    platform::engine::SetPrinterWriteHook(
        [this](HANDLE, const void* data, DWORD size, DWORD* written) {
          writes_.append(static_cast<const char*>(data), size);
          *written = size;
          return TRUE;
        });
  }
  ~ScriptDevice() {
    pdlFreeSnapshots(device_);
    pdlFreeOutputBuffer(device_);
    if (--devices_ == 0) {
      platform::engine::SetPrinterWriteHook(nullptr);
      EXPECT_EQ(pdlHeapBlocksInUse(), 0);
      pdlDestroyHeap();
    }
  }
  ScriptDevice(const ScriptDevice&) = delete;
  ScriptDevice& operator=(const ScriptDevice&) = delete;

  PclPdev* get() { return device_; }
  PclPdev* operator->() { return device_; }
  DriverInstance* instance() { return kernel_.instance(); }
  CompleteDevmode* settings() { return device_->pdev.pSettings; }
  CompleteDevmode* previous() {
    return reinterpret_cast<CompleteDevmode*>(Bytes() + device_->pdev.cbSecondCopyOffset);
  }
  BYTE* Bytes() { return reinterpret_cast<BYTE*>(device_); }

  // Everything written so far, the buffer flushed; in a tagged stream without the empty job-data
  // record a buffer opens with.
  std::string Written() {
    pdlFlushOutput(device_);
    const std::string opening = Header(STREAM_OP_JOB_DATA, 0);
    if (device_->output.tagged && writes_.compare(0, opening.size(), opening) == 0)
      return writes_.substr(opening.size());
    return writes_;
  }
  void Forget() {
    pdlFlushOutput(device_);
    writes_.clear();
  }

 private:
  // The devices of a test share the core heap; the last one checks it and lets it go.
  static inline int devices_ = 0;
  KernelInstance kernel_;
  std::vector<ULONG_PTR> block_;
  PclPdev* device_ = nullptr;
  std::string writes_;
};

// Builders of hand-made scripts.
inline OptionCommand Command(const char* text, ULONG language = kCommandLanguagePcl) {
  return OptionCommand{0, reinterpret_cast<const BYTE*>(text), static_cast<ULONG>(strlen(text)),
                       language};
}
inline ScriptInstruction Op(LONG opcode, ULONG_PTR value = 0) {
  ScriptInstruction instruction{};
  instruction.opcode = opcode;
  instruction.operand.value = value;
  return instruction;
}
template <class Operand>
ScriptInstruction Op(LONG opcode, const Operand* operand) {
  ScriptInstruction instruction{};
  instruction.opcode = opcode;
  instruction.operand.value = reinterpret_cast<ULONG_PTR>(operand);
  return instruction;
}
inline const ScriptInstruction kEnd = {kScriptEnd, {0}};
inline const ScriptInstruction kReturn = {kScriptReturn, {0}};

}  // namespace script_tests

#endif
