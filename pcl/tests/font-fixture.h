// Hand-made font records for the device-font tests: single-symbol-set glyph sets, device-font
// records with their IFIMETRICS, template and width table, and a device that holds them.
#ifndef VELMAR_PCL_TESTS_FONT_FIXTURE_H
#define VELMAR_PCL_TESTS_FONT_FIXTURE_H

#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace font_fixture {

// The fixture resource module: glyph sets at ids 1 and 3 (tests/fixtures/font-fixture.rc).
constexpr char16_t kFontFixture[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\FontFixtureX.DLL";

template <typename T>
void Put(std::vector<BYTE>& bytes, size_t offset, const T& value) {
  if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value);
  memcpy(bytes.data() + offset, &value, sizeof value);
}

// A kind-0 glyph set of one symbol set: `mapping` holds {Unicode, code} in glyph order, one run
// per stretch of consecutive Unicode values.
inline std::vector<BYTE> SingleByteGlyphSet(const char* id, WORD value, DWORD maskLow,
                                            DWORD maskHigh,
                                            std::vector<std::pair<WORD, BYTE>> mapping) {
  std::vector<GlyphRun> runs;
  for (size_t i = 0; i < mapping.size(); ++i) {
    if (i && mapping[i].first == mapping[i - 1].first + 1) {
      runs.back().lastUnicode = mapping[i].first;
    } else {
      runs.push_back({mapping[i].first, mapping[i].first, WORD(i)});
    }
  }
  GlyphSetResource header{};
  header.kind = kGlyphSetSingleByte;
  header.symbolSetCount = 1;
  header.maskLow = maskLow;
  header.maskHigh = maskHigh;
  header.runCount = WORD(runs.size());
  header.runs = sizeof header;
  header.glyphCount = WORD(mapping.size());
  header.byteCodes = header.runs + ULONG(runs.size() * sizeof(GlyphRun));
  header.symbolSets = header.byteCodes + ULONG(mapping.size());
  header.size = header.symbolSets + ULONG(sizeof(SymbolSetEntry));
  std::vector<BYTE> bytes(header.size);
  Put(bytes, 0, header);
  for (size_t i = 0; i < runs.size(); ++i) Put(bytes, header.runs + i * sizeof(GlyphRun), runs[i]);
  for (size_t i = 0; i < mapping.size(); ++i) bytes[header.byteCodes + i] = mapping[i].second;
  SymbolSetEntry entry{};
  strncpy(entry.id, id, sizeof entry.id - 1);
  entry.value = value;
  entry.maskLow = maskLow;
  entry.maskHigh = maskHigh;
  Put(bytes, header.symbolSets, entry);
  return bytes;
}

// Where a hand-made font record keeps its tables.
constexpr ULONG kTemplateOffset = sizeof(DeviceFontResource);
constexpr ULONG kMetricsOffset = 160;
constexpr ULONG kWidthOffset = kMetricsOffset + sizeof(IFIMETRICS);
constexpr char kTemplate[] = "\x1b(s0p%d.%d%dv0s0b4099T";

struct FontDescription {
  DWORD flags = 0;
  WORD designResolution = 300;
  WORD widthUnits = 300;
  DWORD maskLow = 0;
  DWORD maskHigh = 0;
  BYTE charset = 0;
  std::vector<WORD> widths;
  WORD widthCount = 0;  // the stored count
};

// A version-1 record: header, template, IFIMETRICS (em 300, box -60..240, average width 120)
// and the width table.
inline std::vector<BYTE> FontRecord(const FontDescription& description) {
  DeviceFontResource header{};
  header.version = 1;
  header.flags = description.flags;
  header.symbolSetMaskLow = description.maskLow;
  header.symbolSetMaskHigh = description.maskHigh;
  header.designResolution = description.designResolution;
  header.widthUnits = description.widthUnits;
  header.pclTemplate = kTemplateOffset;
  header.widthTable = kWidthOffset;
  header.metrics = kMetricsOffset;
  header.widthCount = description.widthCount;
  header.size = kWidthOffset + ULONG(description.widths.size() * sizeof(WORD));
  std::vector<BYTE> bytes(header.size);
  Put(bytes, 0, header);
  memcpy(bytes.data() + kTemplateOffset, kTemplate, sizeof kTemplate);
  IFIMETRICS metrics{};
  metrics.cjThis = sizeof metrics;
  metrics.jWinCharSet = description.charset;
  metrics.jWinPitchAndFamily = FF_ROMAN;
  metrics.flInfo = FM_INFO_ARB_XFORMS;
  metrics.fwdUnitsPerEm = 300;
  metrics.fwdLowestPPEm = 9;
  metrics.fwdAveCharWidth = 120;
  metrics.fwdMaxCharInc = 180;
  metrics.fwdXHeight = 140;
  metrics.fwdUnderscoreSize = 15;
  metrics.fwdUnderscorePosition = -30;
  metrics.rclFontBox = {-10, 240, 200, -60};
  metrics.ptlAspect = {300, 300};
  Put(bytes, kMetricsOffset, metrics);
  for (size_t i = 0; i < description.widths.size(); ++i)
    Put(bytes, kWidthOffset + i * sizeof(WORD), description.widths[i]);
  return bytes;
}

inline IFIMETRICS MetricsOf(const void* record) {
  IFIMETRICS metrics;
  memcpy(&metrics, static_cast<const BYTE*>(record) + kMetricsOffset, sizeof metrics);
  return metrics;
}

// A device record that is not enabled: the instance, resolutions and glyph-set list the font
// code reads, with a valid signature so that the queries take it.
struct HandDevice {
  explicit HandDevice(KernelInstance& kernel, LONG resolution = 300) {
    device.pdev.pInstance = kernel.instance();
    device.pdev.pSettings = kernel.defaults();
    device.pdev.dwSignature = kCorePdevSignature;
    device.endGuard = kCorePdevSignature;
    device.resolutionX = device.resolutionY = resolution;
  }
  ~HandDevice() { FreeDeviceFonts(&device); }
  // The device's glyph-set list, in a core-heap array as the loader keeps it.
  void SetGlyphSets(std::initializer_list<const std::vector<BYTE>*> sets) {
    auto* list = static_cast<const GlyphSetResource**>(
        pdlAlloc(ULONG(sets.size() * sizeof(GlyphSetResource*))));
    size_t i = 0;
    for (const std::vector<BYTE>* set : sets)
      list[i++] = reinterpret_cast<const GlyphSetResource*>(set->data());
    device.fonts.glyphSets = list;
    device.fonts.glyphSetCount = ULONG(sets.size());
  }
  // One table entry per record, in place.
  void SetFonts(
      std::initializer_list<std::pair<const std::vector<BYTE>*, const GlyphSetResource*>> fonts) {
    auto* entries =
        static_cast<DeviceFontEntry*>(pdlAlloc(ULONG(fonts.size() * sizeof(DeviceFontEntry))));
    size_t i = 0;
    for (const auto& [record, glyphSet] : fonts) {
      entries[i] = DeviceFontEntry{};
      entries[i].font = reinterpret_cast<const DeviceFontResource*>(record->data());
      entries[i].flags = kDeviceFontUnscaled;
      entries[i].glyphSet = glyphSet;
      ++i;
    }
    device.fonts.entries = entries;
    device.fonts.deviceFontCount = ULONG(fonts.size());
  }
  PclPdev* get() { return &device; }
  CorePdev* core() { return &device.pdev; }

  PclPdev device{};
};

}  // namespace font_fixture

#endif
