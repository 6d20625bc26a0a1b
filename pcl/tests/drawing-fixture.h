// A hand-built device of the PCL core for the drawing primitives' tests: the output device of the
// output tests with plain (untagged) output, a resolution, the drawing state as at enable and the
// language already PCL; Take() gives the bytes written since the last Take().
#ifndef VELMAR_PCL_TESTS_DRAWING_FIXTURE_H
#define VELMAR_PCL_TESTS_DRAWING_FIXTURE_H

#include "pcl/drawing-private.h"
#include "pcl/tests/output-fixture.h"

namespace drawing_tests {

constexpr int kDitherTypeItem = 1014;
constexpr int kResolutionItem = 1015;
constexpr int kGraphicsModeItem = 1100;

inline void WriteSetting(DriverInstance* instance, CompleteDevmode* settings, int item,
                         LONG value) {
  memcpy(pdlSettingAddress(instance, settings, item), &value, sizeof value);
}

// The bytes of a list of values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// The 12-byte header of a downloaded pattern.
inline std::string PatternHeader(int height, int width, int xDpi, int yDpi) {
  return Bytes({20, 0, 1, 0, height >> 8, height & 0xFF, width >> 8, width & 0xFF, xDpi >> 8,
                xDpi & 0xFF, yDpi >> 8, yDpi & 0xFF});
}

class DrawingDevice : public output_tests::OutputDevice {
 public:
  explicit DrawingDevice(LONG dpi = 600)
      : OutputDevice({output_tests::kRuleFails, u"VelmarS.DLL"}) {
    Open();
    (*this)->resolutionX = dpi;
    (*this)->resolutionY = dpi;
    (*this)->pdev.languageMode = LANG_PCL;
    pdlInitDrawingState(get());
  }
  // The job's resolution row (0: 300 dpi, 1: 600 dpi), graphics mode (0 raster, 1 vector) and
  // dither type, with the device's resolution and halftone set to match.
  void UseSettings(LONG resolutionRow, LONG graphicsMode, LONG ditherType = 0) {
    DriverInstance* instance = (*this)->pdev.pInstance;
    CompleteDevmode* settings = (*this)->pdev.pSettings;
    WriteSetting(instance, settings, kResolutionItem, resolutionRow);
    WriteSetting(instance, settings, kGraphicsModeItem, graphicsMode);
    WriteSetting(instance, settings, kDitherTypeItem, ditherType);
    (*this)->resolutionX = pdlGetResolutionX(instance, settings);
    (*this)->resolutionY = pdlGetResolutionY(instance, settings);
    (*this)->ditherRecord = pdlGetHalftoneRecord(get(), settings);
  }
  const DitherRecord* Dither() { return static_cast<const DitherRecord*>((*this)->ditherRecord); }
  std::string Take() {
    pdlFlushOutput(get());
    std::string all = AllWritten();
    writes.clear();
    return all;
  }
};

}  // namespace drawing_tests

#endif
