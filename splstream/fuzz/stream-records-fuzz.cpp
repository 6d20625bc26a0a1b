// VelmarS's stream hooks on any job data: one job per input on a printer with registered macro
// files and a capture file, as the tests set it up. The first byte chooses how the rest is cut
// into DrvSplWritePrinter buffers: 0 whole, else pieces of that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "splstream/testing/stream-fixture.h"

namespace {

constexpr char16_t kMacroFile[] = u"C:\\macro-ten.bin";
constexpr char16_t kCaptureFile[] = u"C:\\capture.pcl";

class StreamHarness : public stream_tests::StreamJob {
 public:
  StreamHarness() {
    SetUp();
    stream_tests::WriteWindowsFile(kMacroFile, "0123456789");
    RegisterMacroFiles({kMacroFile});
    SetCaptureFile(kCaptureFile);
  }
  void Print(const std::vector<std::string>& pieces) {
    HANDLE job = StartJob();
    if (!job) return;
    WritePieces(job, pieces);
    FinishJob(job);
  }
  void TestBody() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StreamHarness* harness = new StreamHarness;
  if (size < 1) return 0;
  size_t piece = data[0] ? data[0] : size;
  std::vector<std::string> pieces;
  for (size_t at = 1; at < size; at += piece)
    pieces.emplace_back(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
  harness->Print(pieces);
  return 0;
}
