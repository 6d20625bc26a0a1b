// Text in the printer's resident fonts on an enabled device: the fonts of the font resource
// module, their glyph sets and templates, from the font object to the PCL and HP-GL/2 bytes.
#include <platform/engine-objects.h>

#include <memory>
#include <string>

#include "pcl/font-private.h"
#include "pcl/testing/job-fixture.h"

using job_tests::JobDevice;
using platform::engine::ClipObject;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::StringDescription;
using platform::engine::StringObject;

namespace {

constexpr int kUseHpglTextItem = 1109;

// The job's settings: device fonts on, and HP-GL/2 text as `hpglText` says.
template <LONG hpglText>
void UseDeviceFonts(DriverInstance* instance, CompleteDevmode* settings) {
  pdlSetUseDeviceFonts(instance, settings, TRUE);
  LONG value = hpglText;
  memcpy(pdlSettingAddress(instance, settings, kUseHpglTextItem), &value, sizeof value);
}

// The glyph handle of `c` in the font's glyph tree; 0xFFFFFFFF when it has none.
HGLYPH HandleOf(const FD_GLYPHSET* tree, WCHAR c) {
  for (ULONG i = 0; i < tree->cRuns; ++i) {
    const WCRUN& run = tree->awcrun[i];
    if (c >= run.wcLow && c < run.wcLow + run.cGlyphs)
      return run.phg ? run.phg[c - run.wcLow] : HGLYPH(c);
  }
  return 0xFFFFFFFF;
}

struct ResidentText {
  std::unique_ptr<FontObject> font;
  std::unique_ptr<StringObject> string;
};

// "Hello" in face `face` at 12 points, placed by the engine's default placement.
ResidentText Hello(JobDevice& job, ULONG face) {
  ResidentText text;
  ULONG_PTR id = 0;
  IFIMETRICS* metrics = pdlQueryFont(job.core(), 0, face, &id);
  auto* tree = static_cast<FD_GLYPHSET*>(pdlQueryFontTree(job.core(), 0, face, 3, &id));
  if (!metrics || !tree) return text;
  FontRealization realization;
  FLOATL scale = FLOATL(job.device()->resolutionY) / 6 / metrics->fwdUnitsPerEm;
  realization.transform = {scale, 0, 0, scale, 0, 0};
  realization.uniq = 500 + face;
  text.font = FontObject::DeviceFont(nullptr, face, metrics, realization);
  StringDescription description;
  LONG x = 300;
  for (char16_t c : std::u16string(u"Hello")) {
    HGLYPH handle = HandleOf(tree, c);
    if (handle == 0xFFFFFFFF) return {};
    description.glyphs.push_back(handle);
    description.positions.push_back({x, 400});
    description.text.push_back(c);
    x += 50;
  }
  description.background = {290, 300, 700, 450};
  text.string = std::make_unique<StringObject>(description);
  return text;
}

TEST(ResidentText, EveryResidentFontPrintsHelloAfterItsTemplate) {
  JobDevice job(0, nullptr, false, UseDeviceFonts<0>);
  WCHAR name[] = u"Fonts";
  ASSERT_TRUE(pdlStartDoc(job.surface(), name, 1));
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ULONG_PTR id = 0;
  ULONG count = ULONG(reinterpret_cast<ULONG_PTR>(pdlQueryFont(job.core(), 0, 0, &id)));
  ASSERT_GT(count, 0u);
  job.TakeWritten();
  ClipObject clip({0, 0, 5000, 7000});
  BRUSHOBJ black = {0, nullptr, 0};
  POINTL origin = {0, 0};
  ULONG printed = 0;
  for (ULONG face = 1; face <= count; ++face) {
    SCOPED_TRACE(face);
    ResidentText text = Hello(job, face);
    if (!text.font || !text.string) continue;  // a font without these characters
    ASSERT_TRUE(pdlTextOut(job.surface(), text.string->Get(), text.font->Get(), clip.Get(), nullptr,
                           nullptr, &black, nullptr, &origin, 0x0D0D));
    pdlFlushOutput(job.device());
    std::string sent = job.TakeWritten();
    const char* selection = DeviceFontTemplate(DeviceFontOfFace(job.device(), face));
    std::string start(selection, strcspn(selection, "%"));
    EXPECT_NE(sent.find(start), std::string::npos) << sent;
    // The characters go in the font's own codes: one run for the letters of Roman fonts, a
    // run per character where the codes differ.
    EXPECT_NE(sent.find("\x1b*p300x400Y"), std::string::npos) << sent;
    ++printed;
  }
  EXPECT_GT(printed, 0u);
}

TEST(ResidentText, AClippedStringInAResidentFontGoesAsAClippedLabel) {
  JobDevice job(0, nullptr, false, UseDeviceFonts<1>);
  WCHAR name[] = u"Labels";
  ASSERT_TRUE(pdlStartDoc(job.surface(), name, 1));
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ResidentText text = Hello(job, 1);
  ASSERT_TRUE(text.font && text.string);
  job.TakeWritten();
  ClipObject clip({0, 0, 5000, 7000}, {{0, 0, 450, 7000}});
  BRUSHOBJ black = {0, nullptr, 0};
  POINTL origin = {0, 0};
  ASSERT_TRUE(pdlTextOut(job.surface(), text.string->Get(), text.font->Get(), clip.Get(), nullptr,
                         nullptr, &black, nullptr, &origin, 0x0D0D));
  pdlFlushOutput(job.device());
  std::string sent = job.TakeWritten();
  EXPECT_NE(sent.find("SD"), std::string::npos) << sent;
  EXPECT_NE(sent.find("SS"), std::string::npos) << sent;
  EXPECT_NE(sent.find("IW0,0,450,7000"), std::string::npos) << sent;
  EXPECT_NE(sent.find("LB"), std::string::npos) << sent;
}

}  // namespace
