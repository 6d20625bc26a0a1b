#include "pcl/testing/job-fixture.h"

#include <cstdio>
#include <cstdlib>

#include "pcl/font-private.h"
#include "pcl/settings-access.h"

namespace job_tests {

JobDevice::JobDevice(int model, const ModelDescriptor* descriptor, bool tagged,
                     PrepareSettings prepare)
    : kernel_(&owned_.emplace(model, descriptor)) {
  Enable(tagged, prepare);
}

JobDevice::JobDevice(KernelInstance& kernel, bool tagged, PrepareSettings prepare)
    : kernel_(&kernel) {
  Enable(tagged, prepare);
}

void JobDevice::Enable(bool tagged, PrepareSettings prepare) {
  if (prepare) prepare(kernel_->instance(), kernel_->defaults());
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
  core_ = pdlEnablePDEV(kernel_->instance(), nullptr, const_cast<LPWSTR>(u"TESTFILE:"), 0, nullptr,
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

namespace {

// The device kept enabled for the rest of the process (never disabled: the process ends with it),
// with the printer's fonts, so that the merged sets of the default and of the resident fonts'
// symbol sets are made once. A job whose device uses no printer font finds them on its list too;
// that changes nothing it does as long as none of them can be merged into another set (only sets
// of one symbol set are), which is checked here once.
void KeepDeviceEnabled(KernelInstance& kernel) {
  static const bool kept = [&kernel] {
    pdlSetUseDeviceFonts(kernel.instance(), kernel.defaults(), TRUE);
    CorePdev* core = pdlEnablePDEV(kernel.instance(), nullptr, const_cast<LPWSTR>(u"TESTFILE:"), 0,
                                   nullptr, 0, nullptr, 0, nullptr, nullptr,
                                   const_cast<LPWSTR>(u"Office Printer"), kPrinter);
    kernel.Reset();
    if (!core) return false;
    const PclFontState& fonts = AsPclPdev(core)->fonts;
    // Its list: the resource module's sets, then the merged sets it made, all of them shared.
    for (ULONG i = fonts.glyphSetCount - SharedGlyphSetCount(); i < fonts.glyphSetCount; ++i) {
      const GlyphSetResource* set = fonts.glyphSets[i];
      if (set->symbolSetCount == 1) {
        fprintf(stderr, "kept device: a merged glyph set of one symbol set (masks %08X %08X)\n",
                set->maskLow, set->maskHigh);
        abort();
      }
    }
    return true;
  }();
  (void)kept;
}

}  // namespace

ReusedDriver::ReusedDriver() : kernel_(ReusedKernelInstance()) {
  KeepDeviceEnabled(kernel_);
  sharedGlyphSets_ = SharedGlyphSetCount();
}

ReusedDriver::~ReusedDriver() { FreeSharedGlyphSets(sharedGlyphSets_); }

}  // namespace job_tests
