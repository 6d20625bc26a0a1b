// The font-file build of FMESC_BUILD_FONT_FILE on an enabled device, with fonts made by the test
// font builder: the FontFileRecord (magic, sizes, header fields, templates, widths, run table,
// metrics, height metrics) and the download it describes, sent in the font sequences.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/root.h>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/testing/job-fixture.h"
#include "pcl/testing/truetype-builder.h"
#include "pcl/truetype-private.h"

namespace {

using job_tests::JobDevice;
using platform::engine::FontObject;
using platform::engine::FontRealization;

constexpr ULONG kBuild = 515;
constexpr ULONG kGet = 516;
constexpr DWORD kMagic = 0xE1110235;

void Install(const std::u16string& name, const std::vector<BYTE>& bytes) {
  std::string path = platform::MapWindowsPath(u"C:\\WINDOWS\\Fonts\\" + name).hostPath;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::unique_ptr<FontObject> EngineFont(const std::u16string& file) {
  FontRealization realization;
  FLOATL scale = FLOATL(100.0 / 2048);
  realization.transform = {scale, 0, 0, scale, 0, 0};
  realization.resolution = {600, 600};
  return FontObject::TrueTypeFont(file, 0, realization);
}

template <class T>
T At(const std::vector<BYTE>& bytes, size_t offset) {
  T value{};
  if (offset + sizeof value <= bytes.size()) memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A built record and what the printer received while it was built.
struct Built {
  ULONG result = 0;
  DWORD size = 0;
  std::vector<BYTE> record;
  std::string sent;
};

Built BuildOn(JobDevice& job, FONTOBJ* font, DWORD destination = 1) {
  Built built;
  pdlFlushOutput(job.device());
  job.TakeWritten();
  built.result = pdlFontManagement(job.surface(), font, kBuild, sizeof destination, &destination,
                                   sizeof built.size, &built.size);
  pdlFlushOutput(job.device());
  built.sent = job.TakeWritten();
  if (built.result != 1) return built;
  built.record.resize(built.size);
  EXPECT_EQ(pdlFontManagement(job.surface(), font, kGet, 0, nullptr, built.size,
                              built.record.data()),
            built.size);
  return built;
}

const DeviceFontResource& ResourceOf(const Built& built) {
  return *reinterpret_cast<const DeviceFontResource*>(built.record.data() + 8);
}

std::string TextAt(const Built& built, DWORD offset) {
  return reinterpret_cast<const char*>(built.record.data() + 8 + offset);
}

TEST(FontFileBuild, TheRecordDescribesTheWholeDownload) {
  // Codes ' ', A-C, E and a composite at 'a' whose second component has no code of its own.
  Install(u"Build Sans.ttf", TrueTypeBuilder(8)
                                 .Map(' ', 1)
                                 .MapRange('A', 'C', 2)
                                 .Map('E', 5)
                                 .Composite(6, {{2}, {7}})
                                 .Map('a', 6)
                                 .Os2()
                                 .Name(u"Build Sans")
                                 .Vdmx({{1, 1, 1, {{10, 9, -2}, {12, 11, -3}}}})
                                 .Build());
  auto font = EngineFont(u"Build Sans.ttf");
  ASSERT_TRUE(font);
  const IFIMETRICS* metrics = FONTOBJ_pifi(font->Get());
  ASSERT_NE(metrics, nullptr);
  JobDevice job;
  Built built = BuildOn(job, font->Get());
  ASSERT_EQ(built.result, 1u);
  ASSERT_GE(built.record.size(), 8 + sizeof(DeviceFontResource));
  EXPECT_EQ(At<DWORD>(built.record, 0), kMagic);
  EXPECT_EQ(At<DWORD>(built.record, 4), built.size);
  const DeviceFontResource& resource = ResourceOf(built);
  EXPECT_EQ(resource.size, built.size - 8);
  EXPECT_EQ(resource.version, 3u);
  EXPECT_EQ(resource.flags, kDeviceFontOwnCodes);  // bound, proportional
  EXPECT_EQ(resource.symbolSetMaskLow, 0u);
  EXPECT_EQ(resource.symbolSetMaskHigh, kSymbolSetMaskUseDefault);
  EXPECT_EQ(resource.designResolution, job.device()->resolutionX);
  EXPECT_EQ(resource.widthUnits, 7200);
  EXPECT_EQ(resource.softFontId, ChooseInstalledFontId(job.device(), u"Build Sans"));
  EXPECT_EQ(resource.kerningPairCount, 0u);

  // The templates carry the header's typeface: the family name's hash.
  std::string typeface = std::to_string(FontFileTypeface(u"Build Sans"));
  EXPECT_EQ(TextAt(built, resource.pclTemplate), "\x1b(s1p%d.%d%dv0s0b" + typeface + "T");
  EXPECT_EQ(TextAt(built, resource.hpglTemplate), "SD2,1,4,%d.%d%d,6,0,7," + typeface + ",5,0");
  // Each is followed by 15 zero bytes beyond its NUL.
  for (DWORD at : {resource.pclTemplate, resource.hpglTemplate}) {
    size_t end = 8 + at + TextAt(built, at).size();
    EXPECT_EQ(std::string(built.record.begin() + long(end), built.record.begin() + long(end) + 16),
              std::string(16, '\0'));
  }

  // The run table and the widths follow the cmap's codes.
  std::vector<WORD> codes;
  WORD runCount = At<WORD>(built.record, 8 + resource.runTable);
  for (WORD r = 0; r < runCount; ++r) {
    GlyphRun run = At<GlyphRun>(built.record, 8 + resource.runTable + 2 + r * sizeof(GlyphRun));
    EXPECT_EQ(run.firstGlyph, codes.size());
    for (ULONG c = run.firstUnicode; c <= run.lastUnicode; ++c) codes.push_back(WORD(c));
  }
  ASSERT_EQ(resource.widthCount, codes.size());
  for (WORD code : {WORD(' '), WORD('A'), WORD('B'), WORD('C'), WORD('E'), WORD('a')})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  for (size_t i = 0; i < codes.size(); ++i) {
    WORD width = At<WORD>(built.record, 8 + resource.widthTable + i * 2);
    WORD glyph = codes[i] == ' '                      ? 1
                 : codes[i] >= 'A' && codes[i] <= 'C' ? codes[i] - 'A' + 2
                 : codes[i] == 'E'                    ? 5
                 : codes[i] == 'a'                    ? 6
                                                      : 0;
    EXPECT_EQ(width, 1000 + 10 * glyph) << codes[i];
  }
  // The break and default characters have their download codes (positions in the walk).
  auto position = [&](WCHAR c) {
    return ULONG(std::find(codes.begin(), codes.end(), c) - codes.begin());
  };
  EXPECT_EQ(resource.breakCode, position(metrics->wcBreakChar));
  EXPECT_EQ(resource.defaultCode, position(metrics->wcDefaultChar));

  // The metrics, with the fields the record does not keep cleared.
  IFIMETRICS copy = At<IFIMETRICS>(built.record, 8 + resource.metrics);
  EXPECT_EQ(copy.cjThis, metrics->cjThis);
  EXPECT_EQ(copy.dpFontSim, 0);
  EXPECT_EQ(copy.fwdTypoLineGap, 0);
  EXPECT_EQ(copy.fwdSuperscriptXSize, 0);
  EXPECT_EQ(copy.fwdUnitsPerEm, metrics->fwdUnitsPerEm);

  // The height metrics: the VDMX group in native order.
  ASSERT_NE(resource.heightMetrics, 0u);
  HeightMetricsTable table = At<HeightMetricsTable>(built.record, 8 + resource.heightMetrics);
  EXPECT_EQ(table.version, 1u);
  EXPECT_EQ(table.groupOffset, 16u);
  EXPECT_EQ(table.dataSize, 4u + 2 * 6);
  size_t group = 8 + resource.heightMetrics + 16;
  EXPECT_EQ(At<WORD>(built.record, group), 2);
  EXPECT_EQ(At<WORD>(built.record, group + 4), 10);
  EXPECT_EQ(At<SHORT>(built.record, group + 4 + 6 + 4), -3);
  EXPECT_EQ(8 + resource.heightMetrics + 16 + table.dataSize, built.size);

  // What went out: the header between sequences 1 and 2, then each character with its code;
  // the composite's components after it, the one without a code as 65535.
  std::string id = std::to_string(resource.softFontId);
  size_t header = built.sent.find("\x1b*c" + id + "D\x1b*c2F\x1b*c" + id + "D\x1b)s");
  ASSERT_NE(header, std::string::npos);
  size_t permanent = built.sent.find("\x1b*c" + id + "D\x1b*c5F");
  size_t space = built.sent.find("\x1b*c32E\x1b(s");
  EXPECT_LT(header, permanent);
  EXPECT_LT(permanent, space);
  EXPECT_NE(space, std::string::npos);
  EXPECT_NE(built.sent.find("\x1b*c65535E"), std::string::npos);
  EXPECT_GT(resource.downloadSize, 72u);

  // The build is a loaded font of the device at once.
  const PclFontState& fonts = job.device()->fonts;
  ASSERT_EQ(fonts.installedFontCount, 1u);
  const DeviceFontEntry& entry = fonts.entries[fonts.deviceFontCount];
  EXPECT_EQ(entry.flags, kDeviceFontUnscaled | kDeviceFontInstalled);
  EXPECT_EQ(entry.font->softFontId, resource.softFontId);
  // A buffer smaller than the record gets nothing.
  std::vector<BYTE> small(built.size - 1, 0xEE);
  EXPECT_EQ(pdlFontManagement(job.surface(), font->Get(), kGet, 0, nullptr, ULONG(small.size()),
                              small.data()),
            0u);
  EXPECT_EQ(small[0], 0xEE);
}

TEST(FontFileBuild, AFontWhoseCodesAllNameCompositesIsBuilt) {
  // Eight thousand codes, each on one of four composites of eight components: the build looks
  // every component's code up, which once walked the whole cmap per component.
  TrueTypeBuilder builder(16);
  for (USHORT glyph = 1; glyph <= 4; ++glyph) {
    std::vector<TrueTypeTestComponent> components;
    for (USHORT component = 5; component < 13; ++component) components.push_back({component});
    builder.Composite(glyph, components);
  }
  builder.Map(' ', 13);
  for (ULONG code = 0x21; code < 0x2021; ++code) builder.Map(code, USHORT(code % 4 + 1));
  Install(u"Composites.ttf", builder.Os2().Name(u"Composites").Build());
  auto font = EngineFont(u"Composites.ttf");
  ASSERT_TRUE(font);
  JobDevice job;
  Built built = BuildOn(job, font->Get());
  ASSERT_EQ(built.result, 1u);
  EXPECT_EQ(At<DWORD>(built.record, 0), kMagic);
}

TEST(FontFileBuild, AFontThatCannotBeBuiltLeavesNothingToGet) {
  // A font whose only cmap subtable is not of format 4 has no codes to build.
  Install(u"No Cmap.ttf",
          TrueTypeBuilder(4).Map(' ', 1).Cmaps({{3, 1, 12}}).Os2().Name(u"No Cmap").Build());
  auto font = EngineFont(u"No Cmap.ttf");
  ASSERT_TRUE(font);
  JobDevice job;
  Built built = BuildOn(job, font->Get());
  EXPECT_EQ(built.result, 0u);
  BYTE out[16];
  EXPECT_EQ(pdlFontManagement(job.surface(), font->Get(), kGet, 0, nullptr, sizeof out, out), 0u);
  EXPECT_EQ(job.device()->fonts.installedFontCount, 0u);
  EXPECT_EQ(job.device()->softFonts.records, nullptr);
}

TEST(FontFileBuild, ANewBuildReplacesTheLastAndTheFontNameIsKeptBare) {
  Install(u"Two.ttf", TrueTypeBuilder(4).Map(' ', 1).Map('A', 2).Os2().Name(u"..\\Two").Build());
  auto font = EngineFont(u"Two.ttf");
  ASSERT_TRUE(font);
  JobDevice job;
  Built first = BuildOn(job, font->Get(), 2);
  ASSERT_EQ(first.result, 1u);
  const char* name =
      reinterpret_cast<const char*>(pdlGetSoftFontName(job.instance(), job.settings()));
  EXPECT_EQ(std::string(name).rfind("___Two", 0), 0u) << name;
  EXPECT_EQ(*pdlGetSoftFontDest(job.instance(), job.settings()), 2);
  // To the printer's file system the header opens a file.
  EXPECT_NE(first.sent.find("@PJL FSMKDIR NAME=\"0:\\pcl\\fonts\"\r\n"), std::string::npos);
  Built second = BuildOn(job, font->Get(), 2);
  ASSERT_EQ(second.result, 1u);
  EXPECT_EQ(second.record, first.record);
}

}  // namespace
