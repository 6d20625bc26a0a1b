// An application's DEVMODE merged and validated: DrvConvertDevMode (CDM_CONVERT) on a printer of
// the first model, with the DEVMODE the input gives, then the converted DEVMODE read back as
// the driver's own. The first byte chooses the shape (settings_fuzz::RecordOfInput): raw bytes,
// or a patch of the driver's default DEVMODE. The caller's DEVMODE holds what its dmSize and
// dmDriverExtra claim: a shorter input is filled up with zeros.
#include <windows.h>
#include <winddiui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "settings/convert-devmode.h"
#include "settings/fuzz/fuzz-patch.h"
#include "printerui/testing/driver-fixture.h"

namespace {

constexpr char16_t kPrinter[] = u"Forty";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";

LPWSTR Name(const char16_t* text) { return const_cast<LPWSTR>(text); }

class ConvertHarness : public driver_tests::DriverInstances {
 public:
  ConvertHarness() {
    SetUp();
    UseModelPrinter(kPrinter, kModel);
    defaults_.resize(instance_->devmodeSize);
    LONG count = static_cast<LONG>(defaults_.size());
    DrvConvertDevMode(Name(kPrinter), nullptr, reinterpret_cast<DEVMODEW*>(defaults_.data()),
                      &count, CDM_DRIVER_DEFAULT);
  }
  void Convert(const uint8_t* data, size_t size) {
    std::vector<uint8_t> in =
        settings_fuzz::RecordOfInput(data + 1, size - 1, data[0] & 1, defaults_);
    in.resize(std::max(in.size(), offsetof(DEVMODEW, dmFields)));
    auto* devmode = reinterpret_cast<DEVMODEW*>(in.data());
    in.resize(std::max<size_t>(in.size(), devmode->dmSize + devmode->dmDriverExtra));
    devmode = reinterpret_cast<DEVMODEW*>(in.data());
    std::vector<uint8_t> out(instance_->devmodeSize);
    LONG count = static_cast<LONG>(out.size());
    if (!DrvConvertDevMode(Name(kPrinter), devmode, reinterpret_cast<DEVMODEW*>(out.data()), &count,
                           CDM_CONVERT))
      return;
    // What came out is the driver's own DEVMODE: it converts again unchanged in size.
    std::vector<uint8_t> again(instance_->devmodeSize);
    count = static_cast<LONG>(again.size());
    DrvConvertDevMode(Name(kPrinter), reinterpret_cast<DEVMODEW*>(out.data()),
                      reinterpret_cast<DEVMODEW*>(again.data()), &count, CDM_CONVERT);
  }
  void TestBody() override {}

 private:
  std::vector<uint8_t> defaults_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ConvertHarness* harness = new ConvertHarness;
  if (size < 1) return 0;
  harness->Convert(data, size);
  return 0;
}
