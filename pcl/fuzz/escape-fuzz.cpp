// The core's escapes with any input sizes and contents, on an enabled device of a hand-built
// kernel instance of the first model, one device per input, as the escape tests set it up.
//
// The input: a byte whose bit 0 turns on the printer's fonts (so that the font escapes load
// their lists) and bit 1 the tagged output; then calls, each an escape (a byte indexing the
// escapes the driver knows, or with 0xFF the next two bytes as the escape's number), the input
// and output sizes (two bytes each, the input's bit 15 passing a null buffer) and the input's
// bytes (as many as there are, the buffer holding exactly the size given).
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sanitizer/asan_interface.h>

#include "pcl/testing/job-fixture.h"

namespace {

constexpr ULONG kEscapes[] = {QUERYESCSUPPORT, SETCOPYCOUNT, PASSTHROUGH, GETTECHNOLOGY, 15000,
                              15001,           15002,        15003,       15004,         15005,
                              15011,           15012,        15020,       15021,         15022,
                              15023,           15200,        15201,       15202,         15203,
                              15204,           15208,        15210};

void UseDeviceFonts(DriverInstance*, CompleteDevmode* settings) { settings->fUseDeviceFonts = 1; }

// A call's input or output buffer: exactly the size given, at the start of a block kept for the
// process. What lies past its end (and, between calls, the whole block) is poisoned as a heap
// block's redzone is, so that a read or write past the size, or a use after the call, is
// reported; the bytes are zeroed again after the call, so that none an earlier call left shows.
class CallBuffer {
 public:
  CallBuffer() { ASAN_POISON_MEMORY_REGION(storage_, sizeof storage_); }
  uint8_t* Take(size_t size) {
    used_ = size;
    ASAN_UNPOISON_MEMORY_REGION(Block(), size);
    return Block();
  }
  void Give() {
    memset(Block(), 0, used_);
    ASAN_POISON_MEMORY_REGION(Block(), used_);
    used_ = 0;
  }

 private:
  static constexpr size_t kGuard = 64;  // poisoned for good, before the block
  static constexpr size_t kLargest = 0xFFFF;
  uint8_t* Block() { return storage_ + kGuard; }
  alignas(kGuard) uint8_t storage_[kGuard + kLargest + kGuard] = {};
  size_t used_ = 0;
};

struct Reader {
  const uint8_t* at;
  const uint8_t* end;
  bool More(size_t count) const { return static_cast<size_t>(end - at) >= count; }
  uint8_t Byte() { return *at++; }
  uint16_t Word() {
    uint16_t value = static_cast<uint16_t>(at[0] | at[1] << 8);
    at += 2;
    return value;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  job_tests::ReusedDriver driver;
  job_tests::JobDevice job(driver.kernel(), data[0] & 2, (data[0] & 1) ? UseDeviceFonts : nullptr);
  if (!job.core()) return 0;
  Reader input{data + 1, data + size};
  for (int calls = 0; calls < 64 && input.More(5); ++calls) {
    uint8_t choice = input.Byte();
    ULONG escape = kEscapes[choice % std::size(kEscapes)];
    if (choice == 0xFF) escape = input.Word();
    if (!input.More(4)) break;
    uint16_t inWord = input.Word();
    ULONG inSize = inWord & 0x7FFF;
    ULONG outSize = input.Word();
    // Both blocks are zero-filled, as the fresh buffers of a call would be.
    static CallBuffer inBuffer, outBuffer;
    uint8_t* in = inBuffer.Take(inSize);
    size_t given = std::min<size_t>(inSize, input.end - input.at);
    if (given) memcpy(in, input.at, given);
    input.at += given;
    uint8_t* out = outBuffer.Take(outSize);
    pdlEscape(job.surface(), escape, inSize, (inWord & 0x8000) ? nullptr : in, outSize,
              outSize ? out : nullptr);
    inBuffer.Give();
    outBuffer.Give();
    job.TakeWritten();
  }
  return 0;
}
