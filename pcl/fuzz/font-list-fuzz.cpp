// Font lists and the font files in them, as a font installer or an application hands them to the
// driver: loaded by escape 15011 (font files) or 15012 (the font database) into the device-font
// table of an enabled device that uses the printer's fonts, and every font loaded then asked
// for as the engine and the font installer ask: its metrics and glyph set, its extended text
// metrics (code 256), a new download (code 517) and the built font file (code 516, refused here
// for want of a TrueType font object: fuzz-truetype-download asks for it after building one, and
// runs these codes on the font the build adds).
//
// The input: a byte whose bit 0 chooses the database, then the list.
#include <windows.h>
#include <winddi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcl/testing/job-fixture.h"

namespace {

constexpr ULONG kLoadSoftFont = 15011;
constexpr ULONG kLoadFontDatabase = 15012;
constexpr ULONG kGetExtendedTextMetrics = 256;
constexpr ULONG kGetFontFile = 516;
constexpr ULONG kSendInstalledFont = 517;

void UseDeviceFonts(DriverInstance*, CompleteDevmode* settings) { settings->fUseDeviceFonts = 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  job_tests::ReusedDriver driver;
  job_tests::JobDevice job(driver.kernel(), false, UseDeviceFonts);
  if (!job.core()) return 0;
  std::vector<uint8_t> list(data + 1, data + size);
  ULONG escape = (data[0] & 1) ? kLoadFontDatabase : kLoadSoftFont;
  pdlEscape(job.surface(), escape, static_cast<ULONG>(list.size()), list.data(), 0, nullptr);

  PclFontState& fonts = job.device()->fonts;
  ULONG faces = fonts.deviceFontCount + fonts.installedFontCount;
  // The printer's own fonts come first and are the same in every input (a list only adds fonts
  // after them): the first input asks for them too, the others only for the fonts of their list.
  static bool printerFontsAsked = false;
  ULONG first = printerFontsAsked ? fonts.deviceFontCount + 1 : 1;
  printerFontsAsked = true;
  for (ULONG face = first; face <= faces; ++face) {
    ULONG_PTR id = 0;
    pdlQueryFont(job.core(), 0, face, &id);
    pdlQueryFontTree(job.core(), 0, face, QFT_GLYPHSET, &id);
    FONTOBJ font{};
    font.iFace = face;
    font.flFontType = FO_TYPE_DEVICE;
    BYTE metrics[52];
    pdlFontManagement(job.surface(), &font, kGetExtendedTextMetrics, 0, nullptr, sizeof metrics,
                      metrics);
    ULONG destination = 1;
    pdlFontManagement(job.surface(), &font, kSendInstalledFont, sizeof destination, &destination, 0,
                      nullptr);
  }
  // Only written to, so one buffer serves every input.
  static std::vector<uint8_t> file(64 * 1024);
  pdlFontManagement(job.surface(), nullptr, kGetFontFile, 0, nullptr,
                    static_cast<ULONG>(file.size()), file.data());
  return 0;
}
