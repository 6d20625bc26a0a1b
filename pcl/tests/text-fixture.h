// Small device fonts for the text output's tests: a DeviceFontResource with its selection
// template, width table and metrics built in one buffer, and a drawing device whose text state
// is as after a printer-state reset.
#ifndef VELMAR_PCL_TESTS_TEXT_FIXTURE_H
#define VELMAR_PCL_TESTS_TEXT_FIXTURE_H

#include <cstring>
#include <string>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/tests/drawing-fixture.h"
#include "pcl/text-private.h"

namespace text_tests {

using drawing_tests::Bytes;

// What a test font is made of.
struct FontDescription {
  DWORD flags = 0;  // kDeviceFont*
  std::string pclTemplate = "\x1b(s1p%d.%d%dv0s0b4148T";
  std::string hpglTemplate;  // empty: none
  SHORT unitsPerEm = 2048;
  SHORT ascender = 1600;
  SHORT descender = 448;
  SHORT averageWidth = 1000;
  WORD widthUnits = 7200;
  WORD charWidth = 1000;  // every entry of the width table
  BYTE charSet = 0;
  std::u16string family = u"Tavel";
  // The simulations: bold, italic and bold italic.
  bool simulations = true;
};

// A device font record as a resource holds it.
class TestFont {
 public:
  explicit TestFont(const FontDescription& description = {}) {
    constexpr ULONG kHeader = sizeof(DeviceFontResource);
    ULONG templateOffset = kHeader;
    ULONG hpglOffset = templateOffset + ULONG(description.pclTemplate.size()) + 1;
    ULONG widthOffset = (hpglOffset + ULONG(description.hpglTemplate.size()) + 1 + 3) & ~3u;
    ULONG metricsOffset = widthOffset + 256 * 2;
    ULONG familyOffset = sizeof(IFIMETRICS);
    ULONG simOffset = (familyOffset + ULONG(description.family.size() + 1) * 2 + 3) & ~3u;
    ULONG diffOffset = simOffset + sizeof(FONTSIM);
    ULONG metricsSize = diffOffset + 3 * sizeof(FONTDIFF);
    ULONG size = metricsOffset + metricsSize;
    bytes_.assign(size, 0);
    auto* font = Font();
    font->size = size;
    font->version = 1;
    font->flags = description.flags;
    font->designResolution = 600;
    font->widthUnits = description.widthUnits;
    font->pclTemplate = templateOffset;
    font->hpglTemplate = description.hpglTemplate.empty() ? 0 : hpglOffset;
    font->widthTable = widthOffset;
    font->metrics = metricsOffset;
    font->widthCount = 256;
    memcpy(&bytes_[templateOffset], description.pclTemplate.c_str(),
           description.pclTemplate.size() + 1);
    memcpy(&bytes_[hpglOffset], description.hpglTemplate.c_str(),
           description.hpglTemplate.size() + 1);
    for (int i = 0; i < 256; ++i) memcpy(&bytes_[widthOffset + 2 * i], &description.charWidth, 2);
    IFIMETRICS* ifi = MetricsMutable();
    ifi->cjThis = metricsSize;
    ifi->dpwszFamilyName = LONG(familyOffset);
    memcpy(reinterpret_cast<BYTE*>(ifi) + familyOffset, description.family.c_str(),
           (description.family.size() + 1) * 2);
    ifi->jWinCharSet = description.charSet;
    ifi->fwdUnitsPerEm = description.unitsPerEm;
    ifi->fwdWinAscender = description.ascender;
    ifi->fwdWinDescender = description.descender;
    ifi->fwdAveCharWidth = description.averageWidth;
    ifi->fwdMaxCharInc = description.averageWidth;
    if (description.simulations) {
      ifi->dpFontSim = LONG(simOffset);
      auto* sim = reinterpret_cast<FONTSIM*>(reinterpret_cast<BYTE*>(ifi) + simOffset);
      const USHORT selections[3] = {FM_SEL_BOLD, FM_SEL_ITALIC, FM_SEL_BOLD | FM_SEL_ITALIC};
      PTRDIFF32* slots[3] = {&sim->dpBold, &sim->dpItalic, &sim->dpBoldItalic};
      for (int i = 0; i < 3; ++i) {
        ULONG at = diffOffset + i * ULONG(sizeof(FONTDIFF));
        *slots[i] = LONG(at - simOffset);
        auto* diff = reinterpret_cast<FONTDIFF*>(reinterpret_cast<BYTE*>(ifi) + at);
        diff->fsSelection = selections[i];
        diff->fwdAveCharWidth = description.averageWidth;
      }
    }
  }

  DeviceFontResource* Font() { return reinterpret_cast<DeviceFontResource*>(bytes_.data()); }
  const IFIMETRICS* Metrics() { return MetricsMutable(); }
  // The simulation record of `selection` (FM_SEL_BOLD, FM_SEL_ITALIC or both).
  const FONTDIFF* Simulation(USHORT selection) {
    const IFIMETRICS* ifi = Metrics();
    const auto* base = reinterpret_cast<const BYTE*>(ifi);
    const auto* sim = reinterpret_cast<const FONTSIM*>(base + ifi->dpFontSim);
    PTRDIFF32 offset = selection == (FM_SEL_BOLD | FM_SEL_ITALIC) ? sim->dpBoldItalic
                       : selection == FM_SEL_BOLD                 ? sim->dpBold
                                                                  : sim->dpItalic;
    return reinterpret_cast<const FONTDIFF*>(base + ifi->dpFontSim + offset);
  }
  // The view the text output reads, with or without a simulation and a glyph set.
  TextDeviceFont View(const FONTDIFF* simulation = nullptr,
                      const GlyphSetResource* glyphSet = nullptr) {
    entry_ = {Font(), FALSE, nullptr, 0, kDeviceFontUnscaled, glyphSet};
    TextDeviceFont view{&entry_, Font(), Metrics(), glyphSet, simulation != nullptr, {}};
    if (simulation) view.simulation = *simulation;
    return view;
  }
  const DeviceFontEntry& Entry() { return entry_; }

 private:
  IFIMETRICS* MetricsMutable() {
    return reinterpret_cast<IFIMETRICS*>(bytes_.data() + Font()->metrics);
  }
  std::vector<BYTE> bytes_;
  DeviceFontEntry entry_{};
};

// A font object of the device's font `face` with realisation `id`.
inline FONTOBJ DeviceFontObject(ULONG id, ULONG face = 1, FLONG extraType = 0) {
  FONTOBJ font{};
  font.iUniq = id;
  font.iFace = face;
  font.flFontType = FO_TYPE_DEVICE | extraType;
  return font;
}

// A transform scaling the em of `unitsPerEm` font units to `pixels` device pixels.
inline TextTransform EmTransform(double pixels, double unitsPerEm = 2048) {
  FLOATL s = FLOATL(pixels / unitsPerEm);
  return {s, 0.0f, 0.0f, s, 0.0f, 0.0f};
}

class TextDevice : public drawing_tests::DrawingDevice {
 public:
  explicit TextDevice(LONG dpi = 600) : DrawingDevice(dpi) {}
  PclTextState& Text() { return (*this)->text; }
  // The run's mode and the font transform for the next characters.
  void Prepare(USHORT mode, const TextTransform& transform) {
    Text().mode = mode;
    Text().transform = transform;
  }
};

}  // namespace text_tests

#endif
