#include "pcl/testing/job-fixture.h"

namespace job_tests {

JobDevice::JobDevice(int model, const ModelDescriptor* descriptor, bool tagged,
                     PrepareSettings prepare)
    : kernel_(model, descriptor) {
  if (prepare) prepare(kernel_.instance(), kernel_.defaults());
  platform::engine::SetPrinterWriteHook(
      [this](HANDLE printer, const void* data, DWORD size, DWORD* written) {
        EXPECT_EQ(printer, kPrinter);
        if (failWrites) {
          EngSetLastError(ERROR_WRITE_FAULT);
          return FALSE;
        }
        writes.emplace_back(static_cast<const char*>(data), size);
        *written = size;
        return TRUE;
      });
  core_ = pdlEnablePDEV(kernel_.instance(), nullptr, const_cast<LPWSTR>(u"TESTFILE:"), 0, nullptr,
                        0, nullptr, 0, nullptr, nullptr, const_cast<LPWSTR>(u"Office Printer"),
                        kPrinter);
  EXPECT_NE(core_, nullptr);
  if (core_) AsPclPdev(core_)->output.tagged = tagged;
  surface_.dhpdev = reinterpret_cast<DHPDEV>(core_);
}

JobDevice::~JobDevice() {
  if (core_) pdlDisablePDEV(core_);
  platform::engine::SetPrinterWriteHook({});
}

std::string JobDevice::TakeWritten() {
  std::string all;
  for (const std::string& write : writes) all += write;
  writes.clear();
  return all;
}

}  // namespace job_tests
