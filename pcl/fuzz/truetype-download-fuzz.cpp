// TrueType files through the whole soft-font download, as an application's font reaches the
// driver: the file becomes an engine TrueType font (the engine reads it with FreeType, as it
// reads the machine's fonts, and hands the driver its FONTOBJ, metrics and file image), a string
// of glyphs is printed in it on an enabled device (the record, font header and segments,
// characters and composites, sub-fonts, printer memory, or the bitmap download), and the font
// installer's codes ask for a font file: 515 builds it, 516 hands it out, and the font it added
// to the device-font table is used as the rest of the job uses it (its extended metrics, code
// 517, a string printed in it).
//
// The input:
//   byte 0: bit 0 bitmaps (TrueType downloaded as bitmaps) instead of outlines; bit 1 bound
//           fonts only (the 8-bit fonts feature); bit 2 large font headers allowed; bit 3 the
//           space glyph keeps its own code; bit 4 macro mode (IDs 8,000 lower); bit 5 HP-GL/2
//           text allowed; bit 6 printer memory of 4 KiB; bit 7 the font file built (515) before
//           the string is printed rather than after;
//   byte 1: bits 0-2 the size (1, 8, 25, 50, 100, 200, 400 or 1000 pixels to the em); bits 3-4
//           the turn (0, 90, 180 or 30 degrees); bit 5 simulated italic; bit 6 the string
//           carries Unicode text (each glyph's character its handle); bit 7 the string's glyphs
//           are glyph indices (SO_GLYPHINDEX_TEXTOUT);
//   byte 2: bits 0-4 the number n of glyphs in the string; bit 5 the engine enumerates them in
//           batches of 3; bit 6 the string is printed again in a second font of the same bytes
//           (a font of its own to the engine: a second record) and then in the first once more;
//           bit 7 the second face of a collection (the only face of other files);
//   then n glyph handles (u16, little-endian), then the TrueType file.
#include <windows.h>
#include <winddi.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <platform/engine-objects.h>

#include "pcl/soft-font-private.h"
#include "pcl/testing/job-fixture.h"

namespace {

using platform::engine::ClipObject;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::StringDescription;
using platform::engine::StringObject;

constexpr ULONG kGetExtendedTextMetrics = 256;
constexpr ULONG kBuildFontFile = 515;
constexpr ULONG kGetFontFile = 516;
constexpr ULONG kSendInstalledFont = 517;

constexpr double kPixelsPerEm[8] = {1, 8, 25, 50, 100, 200, 400, 1000};
constexpr double kTurnDegrees[4] = {0, 90, 180, 30};
constexpr LONG kTightPrinterMemory = 4096;
constexpr ULONG kBatch = 3;
constexpr size_t kPrefixBytes = 3;

struct Choices {
  bool bitmaps, bound, largeHeaders, unmappedSpace, macroMode, hpglText, tightMemory, buildFirst;
  double pixels, degrees;
  bool italic, unicode, glyphIndices;
  bool batches, secondFont, secondFace;
  std::vector<HGLYPH> glyphs;
};

// The chosen size to an em of 2048 units (the usual em; the file's own may differ) and turn.
FontRealization Realization(const Choices& choices) {
  FontRealization realization;
  double radians = choices.degrees * 3.14159265358979323846 / 180;
  double scale = choices.pixels / 2048;
  auto c = FLOATL(scale * std::cos(radians)), s = FLOATL(scale * std::sin(radians));
  realization.transform = {c, -s, s, c, 0, 0};
  realization.simulations = choices.italic ? FO_SIM_ITALIC : 0;
  realization.resolution = {600, 600};
  return realization;
}

// The string of the chosen glyphs, 40 pixels apart, printed in `font`.
void Print(job_tests::JobDevice& job, const Choices& choices, FONTOBJ* font) {
  StringDescription description;
  description.glyphs = choices.glyphs;
  for (size_t i = 0; i < choices.glyphs.size(); ++i) {
    description.positions.push_back({LONG(300 + 40 * i), 600});
    if (choices.unicode) description.text.push_back(char16_t(choices.glyphs[i]));
  }
  description.accelerators = choices.glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0;
  description.background = {300, 500, LONG(300 + 40 * choices.glyphs.size()), 620};
  description.batch = choices.batches ? kBatch : 0;
  StringObject string(description, font);
  ClipObject clip({0, 0, 5000, 7000});
  BRUSHOBJ brush = {0, nullptr, 0};
  POINTL origin = {0, 0};
  pdlTextOut(job.surface(), string.Get(), font, clip.Get(), nullptr, nullptr, &brush, nullptr,
             &origin, 0x0D0D);
  job.TakeWritten();
}

// Codes 515 and 516 on the TrueType font; then the font the build added, as a device font.
void BuildFontFile(job_tests::JobDevice& job, const Choices& choices, FONTOBJ* font) {
  PclFontState& fonts = job.device()->fonts;
  ULONG before = fonts.installedFontCount;
  DWORD destination = 1, size = 0;
  pdlFontManagement(job.surface(), font, kBuildFontFile, sizeof destination, &destination,
                    sizeof size, &size);
  std::vector<BYTE> file(size);
  pdlFontManagement(job.surface(), font, kGetFontFile, 0, nullptr, size, file.data());
  job.TakeWritten();
  if (fonts.installedFontCount == before) return;
  ULONG face = fonts.deviceFontCount + fonts.installedFontCount;
  ULONG_PTR id = 0;
  const IFIMETRICS* metrics = pdlQueryFont(job.core(), 0, face, &id);
  if (!metrics) return;
  auto installed = FontObject::DeviceFont(nullptr, face, metrics, Realization(choices));
  if (!installed) return;
  BYTE extended[52];
  pdlFontManagement(job.surface(), installed->Get(), kGetExtendedTextMetrics, 0, nullptr,
                    sizeof extended, extended);
  pdlFontManagement(job.surface(), installed->Get(), kSendInstalledFont, sizeof destination,
                    &destination, 0, nullptr);
  Print(job, choices, installed->Get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefixBytes) return 0;
  Choices choices{};
  choices.bitmaps = data[0] & 1;
  choices.bound = data[0] & 2;
  choices.largeHeaders = data[0] & 4;
  choices.unmappedSpace = data[0] & 8;
  choices.macroMode = data[0] & 0x10;
  choices.hpglText = data[0] & 0x20;
  choices.tightMemory = data[0] & 0x40;
  choices.buildFirst = data[0] & 0x80;
  choices.pixels = kPixelsPerEm[data[1] & 7];
  choices.degrees = kTurnDegrees[(data[1] >> 3) & 3];
  choices.italic = data[1] & 0x20;
  choices.unicode = data[1] & 0x40;
  choices.glyphIndices = data[1] & 0x80;
  ULONG count = data[2] & 0x1F;
  choices.batches = data[2] & 0x20;
  choices.secondFont = data[2] & 0x40;
  choices.secondFace = data[2] & 0x80;
  size_t at = kPrefixBytes;
  for (ULONG i = 0; i < count && at + 2 <= size; ++i, at += 2)
    choices.glyphs.push_back(HGLYPH(data[at] | data[at + 1] << 8));
  if (choices.glyphs.empty() || at >= size) return 0;

  // The engine's font of the file: what FreeType cannot read as a TrueType font never reaches
  // a driver.
  auto font = FontObject::TrueTypeFontOfImage(data + at, size - at, choices.secondFace ? 1 : 0,
                                              Realization(choices));
  if (!font && choices.secondFace)
    font = FontObject::TrueTypeFontOfImage(data + at, size - at, 0, Realization(choices));
  if (!font) return 0;

  job_tests::ReusedDriver driver;
  job_tests::JobDevice job(driver.kernel(), false);
  if (!job.core()) return 0;
  CompleteDevmode* settings = job.settings();
  settings->dm.dmTTOption = choices.bitmaps ? DMTT_DOWNLOAD : DMTT_DOWNLOAD_OUTLINE;
  settings->iMacroMode = choices.macroMode ? 1 : 0;
  settings->fUseHPGLText = choices.hpglText ? 1 : 0;
  PclPdev* device = job.device();
  if (choices.bound) device->featureFlags |= kFeatureEightBitFonts;
  if (choices.largeHeaders) device->featureFlags |= kFeatureLargeFontHeaders;
  if (choices.unmappedSpace) device->featureFlags |= kFeatureUnmappedSpace;
  if (choices.tightMemory) device->printerMemory = kTightPrinterMemory;

  if (choices.buildFirst) BuildFontFile(job, choices, font->Get());
  Print(job, choices, font->Get());
  if (choices.secondFont) {
    // The second font's downloads may evict the first's, which is then found again or made
    // anew.
    FONTOBJ* first = font->Get();
    auto second = FontObject::TrueTypeFontOfImage(data + at, size - at, first->iFace - 1,
                                                  Realization(choices));
    if (second) Print(job, choices, second->Get());
    Print(job, choices, first);
  }
  if (!choices.buildFirst) BuildFontFile(job, choices, font->Get());
  return 0;
}
