// The "PrinterData" blob rewritten under injected faults: the first run counts the printer-data
// writes and the allocations a rewrite makes, then each of them fails in turn. A failed rewrite
// reports the error of what ran out and leaves the store holding the blob it would have replaced,
// whole; a rewrite that reports success stored the new blob.
#include <platform/testing.h>

#include <cstdio>
#include <vector>

#include "settings/testing/storage-fixture.h"

using namespace storage_tests;
using platform::testing::FaultSite;
using platform::testing::FaultSweep;
using platform::testing::SweepFaultSite;

namespace {

class PrinterDataFaults : public PrinterStorage {
 public:
  std::vector<BYTE> StoredBlob() {
    DWORD size = 0;
    if (!ReadChunkedPrinterData(printer_, &size, nullptr, 0)) return {};
    std::vector<BYTE> blob(size);
    if (!ReadChunkedPrinterData(printer_, nullptr, blob.data(), size)) return {};
    return blob;
  }
};

TEST_F(PrinterDataFaults, AFailedRewriteKeepsTheOldBlobWhole) {
  const struct {
    const char* what;
    FaultSite site;
    DWORD error;
  } sites[] = {
      {"printer-data write", FaultSite::RegistryWrite, ERROR_REGISTRY_IO_FAILED},
      {"global memory", FaultSite::GlobalAllocation, ERROR_NOT_ENOUGH_MEMORY},
  };
  // A blob that grows from two chunks to three, and one that shrinks back.
  const struct { DWORD oldSize, newSize; } rewrites[] = {{1604, 2500}, {2500, 1604}};
  for (const auto& site : sites) {
    for (const auto& rewrite : rewrites) {
      SCOPED_TRACE(site.what);
      SCOPED_TRACE(rewrite.oldSize);
      const std::vector<BYTE> old = PatternBlob(rewrite.oldSize, 1);
      const std::vector<BYTE> fresh = PatternBlob(rewrite.newSize, 2);
      BOOL written;
      FaultSweep sweep;
      sweep.setup = [&] {
        ASSERT_TRUE(WriteChunkedPrinterData(printer_, old.data(), rewrite.oldSize));
        SetLastError(ERROR_SUCCESS);
      };
      sweep.job = [&] {
        written = WriteChunkedPrinterData(printer_, fresh.data(), rewrite.newSize);
      };
      sweep.counted = [&](int) { ASSERT_TRUE(written); };
      sweep.check = [&](int) {
        if (written) {
          EXPECT_TRUE(StoredBlob() == fresh);
        } else {
          EXPECT_EQ(GetLastError(), site.error);
          EXPECT_TRUE(StoredBlob() == old);
        }
      };
      int calls = SweepFaultSite(site.site, sweep);
      printf("[ sweep    ] %s, %u to %u bytes: %d calls\n", site.what, rewrite.oldSize,
             rewrite.newSize, calls);
    }
  }
}

}  // namespace
