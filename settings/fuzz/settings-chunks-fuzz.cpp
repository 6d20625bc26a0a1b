// Settings blobs in printer data as outside tools may leave them: the "PrinterData" blob and the
// default blobs ("DefaultPSData", "DefaultDSData") read back, and the printer's stored defaults
// loaded over the instance's, on a printer of the first model.
//
// The input: a byte whose low two bits choose the blob (PrinterData, DefaultPSData,
// DefaultDSData) and whose bit 7 chooses how it is stored, then the rest.
// - bit 7 clear: a 4-byte size value, then chunks, each a 2-byte length and its bytes, stored
//   as chunk 0, 1, ... exactly as given, so that sizes and chunks can disagree;
// - bit 7 set: one blob, stored as the writer stores it; bit 6 makes the blob a patch of the
//   instance's own default part (settings_fuzz::RecordOfInput), so that it can match.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "settings/fuzz/fuzz-patch.h"
#include "settings/settings.h"
#include "settings/storage.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/testing/storage-fixture.h"

namespace {

using storage_tests::ChunkName;

constexpr char16_t kPrinter[] = u"Stored";
constexpr char16_t kModel[] = u"Tavelle 45 PCL 5e";

struct BlobNames {
  const char16_t* base;
  const char16_t* size;
};
constexpr BlobNames kBlobs[] = {{u"PrinterData", u"PrinterDataSize"},
                                {u"DefaultPSData", u"DefaultPSDataSize"},
                                {u"DefaultDSData", u"DefaultDSDataSize"}};

uint32_t Dword(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

class ChunksHarness : public driver_tests::DriverInstances {
 public:
  ChunksHarness() {
    SetUp();
    UseModelPrinter(kPrinter, kModel);
    auto* defaults = reinterpret_cast<const uint8_t*>(instance_->defaultSettings);
    devmode_.assign(defaults, defaults + instance_->devmodeSize);
    auto* part =
        reinterpret_cast<const uint8_t*>(PrinterPartOf(instance_, instance_->defaultSettings));
    printerPart_.assign(part, part + (instance_->runtimeOffset - instance_->devmodeSize));
    target_.resize(instance_->completeSize);
  }

  void Run(const uint8_t* data, size_t size) {
    const BlobNames& names = kBlobs[(data[0] & 3) % 3];
    bool asWritten = data[0] & 0x80;
    ++data, --size;
    if (asWritten) {
      const std::vector<uint8_t>& valid = &names == &kBlobs[2] ? devmode_ : printerPart_;
      std::vector<uint8_t> blob = settings_fuzz::RecordOfInput(data, size, data[-1] & 0x40, valid);
      for (size_t offset = 0; offset < blob.size(); offset += kPrinterDataChunkSize) {
        size_t count = std::min<size_t>(kPrinterDataChunkSize, blob.size() - offset);
        StoreChunk(names.base, static_cast<DWORD>(offset / kPrinterDataChunkSize),
                   blob.data() + offset, count);
      }
      StoreSize(names.size, static_cast<DWORD>(blob.size()));
    } else {
      if (size < 4) return;
      StoreSize(names.size, Dword(data));
      DWORD index = 0;
      for (size_t at = 4; at + 2 <= size && index <= kPrinterDataMaxChunks; ++index) {
        size_t count = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        StoreChunk(names.base, index, data + at + 2, count);
        at += 2 + count;
      }
    }
    Read();
    Clear(names);
  }
  void TestBody() override {}

 private:
  void StoreChunk(const char16_t* base, DWORD index, const uint8_t* bytes, size_t count) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(ChunkName(base, index).c_str()), REG_BINARY,
                    const_cast<uint8_t*>(bytes), static_cast<DWORD>(count));
    chunks_ = std::max(chunks_, index + 1);
  }
  void StoreSize(const char16_t* name, DWORD size) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&size),
                    sizeof size);
  }
  // Every reader of the blobs, as the driver calls them.
  void Read() {
    DWORD stored = 0;
    if (ReadChunkedPrinterData(printer_, &stored, nullptr, 0)) {
      std::vector<uint8_t> buffer(std::min(stored, kPrinterDataMaxBlobSize));
      ReadChunkedPrinterData(printer_, nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    LoadPrinterDefaultSettings(instance_, kPrinter,
                               reinterpret_cast<CompleteDevmode*>(target_.data()));
  }
  void Clear(const BlobNames& names) {
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(names.size));
    for (DWORD index = 0; index < chunks_; ++index)
      DeletePrinterDataW(printer_, const_cast<LPWSTR>(ChunkName(names.base, index).c_str()));
    chunks_ = 0;
  }

  std::vector<uint8_t> devmode_, printerPart_, target_;
  DWORD chunks_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ChunksHarness* harness = new ChunksHarness;
  if (size < 1) return 0;
  harness->Run(data, size);
  return 0;
}
