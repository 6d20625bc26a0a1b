// Font and string objects as drivers read them: a device font's metrics and transform, an
// engine font's identity, and a string's glyphs in batches.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <memory>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/testing.h>

#include "engine/font-private.h"

namespace {

using namespace platform::engine;

// A driver's metrics record with its face name after it.
struct DriverMetrics {
  IFIMETRICS ifi{};
  WCHAR name[8] = u"Courier";
  DriverMetrics() {
    ifi.cjThis = sizeof(IFIMETRICS);  // the name lies beyond it, as some drivers give it
    // The offset counts from the start of the IFIMETRICS. Taking it from the enclosing struct
    // gives the same number only while ifi stays its first member.
    ifi.dpwszFaceName = static_cast<PTRDIFF32>(offsetof(DriverMetrics, name));
    ifi.fwdUnitsPerEm = 2048;
  }
};

TEST(FontObject, DeviceFontCarriesFaceMetricsTransformAndSimulations) {
  DriverMetrics metrics;
  FontRealization realization;
  // The offsets 7 and 9 are there to show further down that the font's transform leaves them out.
  realization.transform = {0.5f, 0, 0, 0.5f, 7, 9};
  realization.simulations = FO_SIM_BOLD;
  realization.resolution = {600, 600};
  auto font = FontObject::DeviceFont(nullptr, 3, &metrics.ifi, realization);
  ASSERT_TRUE(font);
  FONTOBJ* object = font->Get();
  EXPECT_EQ(object->iFace, 3u);
  EXPECT_EQ(object->flFontType, ULONG(FO_TYPE_DEVICE | FO_SIM_BOLD));
  EXPECT_NE(object->iUniq, 0u);
  EXPECT_EQ(object->sizLogResPpi.cx, 600);

  // The metrics are a copy, names included.
  IFIMETRICS* ifi = FONTOBJ_pifi(object);
  ASSERT_NE(ifi, nullptr);
  EXPECT_NE(ifi, &metrics.ifi);
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  // The offset is applied to the copy, so this reads the copy's own name. It works only if the
  // name was copied too, although it lies beyond cjThis.
  const auto* name =
      reinterpret_cast<const char16_t*>(reinterpret_cast<BYTE*>(ifi) + ifi->dpwszFaceName);
  EXPECT_EQ(std::u16string(name), u"Courier");

  // The transform scales without offsets.
  XFORML form{};
  // GX_SCALE says that only the two diagonal factors matter, which holds here because both shear
  // terms are zero.
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(object), &form), ULONG(GX_SCALE));
  EXPECT_EQ(form.eM11, 0.5f);
  EXPECT_EQ(form.eDx, 0.0f);

  // Each realisation has its own id unless it is given one; a device font has no glyphs the
  // engine draws and no file.
  auto other = FontObject::DeviceFont(nullptr, 3, &metrics.ifi, FontRealization{});
  EXPECT_NE(other->Get()->iUniq, object->iUniq);
  realization.uniq = 77;
  // The font object is a temporary, but it lives to the end of the full expression, so its id can
  // still be read here.
  EXPECT_EQ(FontObject::DeviceFont(nullptr, 1, &metrics.ifi, realization)->Get()->iUniq, 77u);
  HGLYPH glyph = 1;
  PVOID data = nullptr;
  EXPECT_EQ(FONTOBJ_cGetGlyphs(object, FO_GLYPHBITS, 1, &glyph, &data), 0u);
  // A nonzero start shows that the size is cleared when there is no file to return.
  ULONG size = 5;
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(object, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(FONTOBJ_pfdg(object), nullptr);  // no engine device to ask
}

TEST(FontObject, InvalidRequestsGiveNoObject) {
  DriverMetrics metrics;
  // Device faces are numbered from 1, so 0 names none.
  EXPECT_FALSE(FontObject::DeviceFont(nullptr, 0, &metrics.ifi, FontRealization{}));
  EXPECT_FALSE(FontObject::DeviceFont(nullptr, 1, nullptr, FontRealization{}));
  EXPECT_FALSE(FontObject::TrueTypeFont(u"NoSuchFont.ttf", 0, FontRealization{}));
  EXPECT_FALSE(FontObject::TrueTypeFont(u"C:\\WINDOWS\\win.ini", 0, FontRealization{}));
  // Here the face index counts from 0, and this file has a single face, so 1 is already past the
  // end. The object made for index 0 reports iFace 1, as the next test shows.
  EXPECT_FALSE(FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 1, FontRealization{}));
  // Objects the engine did not make are not read.
  FONTOBJ stranger{};
  EXPECT_EQ(FONTOBJ_pifi(&stranger), nullptr);
  EXPECT_EQ(FONTOBJ_pxoGetXform(&stranger), nullptr);
}

TEST(FontObject, EngineFontsOfOneFileShareTheirFileId) {
  FontRealization realization;
  realization.transform = {0.1f, 0, 0, 0.1f, 0, 0};
  auto regular = FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
  // The same file by its full path and in other letter case. It must lead to the same file id, so
  // files are not told apart by the spelling of their name.
  auto again =
      FontObject::TrueTypeFont(u"C:\\WINDOWS\\Fonts\\liberationsans-regular.TTF", 0, realization);
  auto bold = FontObject::TrueTypeFont(u"LiberationSans-Bold.ttf", 0, realization);
  ASSERT_TRUE(regular && again && bold);
  EXPECT_EQ(regular->Get()->flFontType, ULONG(FO_TYPE_TRUETYPE));
  EXPECT_EQ(regular->Get()->iFace, 1u);
  EXPECT_NE(regular->Get()->iTTUniq, 0u);
  EXPECT_EQ(regular->Get()->iTTUniq, again->Get()->iTTUniq);
  EXPECT_NE(regular->Get()->iTTUniq, bold->Get()->iTTUniq);
  // iTTUniq identifies the file and iUniq the realisation: two realisations of one file share the
  // first and differ in the second. A driver that caches by these ids depends on the distinction.
  EXPECT_NE(regular->Get()->iUniq, again->Get()->iUniq);
  ULONG size = 0;
  const BYTE* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(regular->Get(), &size));
  ASSERT_NE(file, nullptr);
  EXPECT_GT(size, 1000u);
  EXPECT_EQ(file[0], 0);  // a TrueType file's version 0x00010000
  EXPECT_EQ(file[1], 1);
}

std::vector<BYTE> FontFileBytes(const char16_t* name) {
  // The font is read from the host's file system, past the engine, so the bytes are independent of
  // what the engine loads.
  std::string bytes = platform::testing::ReadHostFile(
      platform::testing::HostPathOf(std::u16string(u"C:\\WINDOWS\\Fonts\\") + name));
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

TEST(FontObject, AFontImageReadsAsItsFileAndHasAFileIdOfItsOwn) {
  std::vector<BYTE> bytes = FontFileBytes(u"LiberationSans-Regular.ttf");
  // Stops the test before an empty or truncated read is handed on as a font.
  ASSERT_GT(bytes.size(), 1000u);
  FontRealization realization;
  realization.transform = {0.1f, 0, 0, 0.1f, 0, 0};
  auto fromFile = FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
  auto fromImage = FontObject::TrueTypeFontOfImage(bytes.data(), bytes.size(), 0, realization);
  ASSERT_TRUE(fromFile && fromImage);
  FONTOBJ* image = fromImage->Get();
  EXPECT_EQ(image->flFontType, ULONG(FO_TYPE_TRUETYPE));
  EXPECT_EQ(image->iFace, 1u);
  EXPECT_NE(image->iTTUniq, 0u);
  // The bytes are the same, yet the ids differ: a file id goes with where the font came from, not
  // with its contents.
  EXPECT_NE(image->iTTUniq, fromFile->Get()->iTTUniq);
  const IFIMETRICS* a = FONTOBJ_pifi(fromFile->Get());
  const IFIMETRICS* b = FONTOBJ_pifi(image);
  ASSERT_TRUE(a && b);
  // Equal sizes are required first, so that the comparison below stays within both records.
  ASSERT_EQ(a->cjThis, b->cjThis);
  EXPECT_EQ(memcmp(a, b, a->cjThis), 0);
  // The image is a copy the font object holds.
  ULONG size = 0;
  const BYTE* held = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(image, &size));
  ASSERT_EQ(size, bytes.size());
  EXPECT_NE(held, bytes.data());
  EXPECT_EQ(memcmp(held, bytes.data(), size), 0);
  // A copy shares the image.
  auto copy = FontObject::CopyOf(image);
  ASSERT_TRUE(copy);
  // Unlike a second realisation, a copy keeps both ids, and the pointer check below shows that it
  // uses the very same image bytes instead of duplicating them.
  EXPECT_EQ(copy->Get()->iTTUniq, image->iTTUniq);
  EXPECT_EQ(copy->Get()->iUniq, image->iUniq);
  EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(copy->Get(), &size), held);

  // Begins with the TrueType version 0x00010000 and has only zeros after it, so a right version
  // alone does not make a font.
  const BYTE notAFont[64] = {0, 1, 0, 0};
  EXPECT_FALSE(FontObject::TrueTypeFontOfImage(notAFont, sizeof notAFont, 0, realization));
  EXPECT_FALSE(FontObject::TrueTypeFontOfImage(nullptr, 0, 0, realization));
  EXPECT_FALSE(FontObject::TrueTypeFontOfImage(bytes.data(), bytes.size(), 1, realization));
}

TEST(FontObject, AFileOnlyTheThreadsFacesHoldIsLetGoWhenTheThreadOpensAnother) {
  std::vector<BYTE> bytes = FontFileBytes(u"LiberationSans-Regular.ttf");
  // Two calls with the same bytes give two separate file objects, which lets the test drop one and
  // keep the other.
  std::shared_ptr<const FontFile> first = FontFileOfImage(bytes.data(), bytes.size());
  std::shared_ptr<const FontFile> second = FontFileOfImage(bytes.data(), bytes.size());
  ASSERT_TRUE(first && second);
  // Opening a face makes the thread hold the file along with it.
  ASSERT_TRUE(ThreadFace(first, 0));
  // A weak pointer watches the file without keeping it alive; a shared one would defeat the checks
  // below.
  std::weak_ptr<const FontFile> firstHeld = first;
  first.reset();
  // The test's own reference is gone, so what keeps the file alive now is the thread's open face.
  EXPECT_FALSE(firstHeld.expired());
  // Opening a face of another file is the moment when the thread lets go of files that nobody else
  // holds.
  ASSERT_TRUE(ThreadFace(second, 0));
  EXPECT_TRUE(firstHeld.expired());
  // A file someone holds keeps its face.
  std::shared_ptr<const FontFile> third = FontFileOfImage(bytes.data(), bytes.size());
  FT_Face secondFace = ThreadFace(second, 0);
  ASSERT_TRUE(ThreadFace(third, 0));
  // The test still holds the second file, so opening the third must not close its face. Getting
  // the same FT_Face back shows that it was kept.
  EXPECT_EQ(ThreadFace(second, 0), secondFace);
}

std::vector<GLYPHPOS> EnumerateAll(STROBJ* string, std::vector<ULONG>* counts) {
  std::vector<GLYPHPOS> all;
  STROBJ_vEnumStart(string);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    // The return value says whether more glyphs follow, so the last batch arrives together with
    // FALSE and has to be collected before the loop ends. Pass only strings the engine made: for
    // others the answer is DDI_ERROR, which is nonzero and would keep the loop running.
    more = STROBJ_bEnum(string, &count, &glyphs);
    counts->push_back(count);
    if (count) all.insert(all.end(), glyphs, glyphs + count);
  } while (more);
  return all;
}

TEST(StringObject, GlyphsComeInBatchesOrWhole) {
  StringDescription description;
  for (HGLYPH glyph = 1; glyph <= 5; ++glyph) {
    // Glyphs 10 to 50 at x 100 to 500, so a value read back tells which position in the string it
    // came from.
    description.glyphs.push_back(glyph * 10);
    description.positions.push_back({LONG(glyph) * 100, 50});
  }
  description.text = u"Hello";
  description.accelerators = SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT;
  description.charInc = 100;
  description.background = {100, 10, 600, 60};
  description.codePage = 1250;

  struct Case {
    // The most glyphs one enumeration call may return; 0 sets no limit.
    ULONG batch;
    std::vector<ULONG> counts;
    bool whole;
  };
  for (const Case& c :
       {Case{0, {5}, true}, Case{2, {2, 2, 1}, false}, Case{5, {5}, true}, Case{9, {5}, true}}) {
    description.batch = c.batch;
    StringObject string(description);
    STROBJ* object = string.Get();
    EXPECT_EQ(object->cGlyphs, 5u);
    EXPECT_EQ(object->flAccel, ULONG(SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT));
    EXPECT_EQ(object->ulCharInc, 100u);
    EXPECT_EQ(object->rclBkGround.right, 600);
    EXPECT_EQ(std::u16string(object->pwszOrg), u"Hello");
    EXPECT_EQ(STROBJ_dwGetCodePage(object), 1250u);
    // pgp is set only when one batch can hold the whole string. Five glyphs in batches of 2 come
    // as 2, 2 and 1 and leave it null, while a batch of 0, 5 or 9 gives all five at once. A driver
    // must therefore enumerate whenever pgp is null.
    EXPECT_EQ(object->pgp != nullptr, c.whole) << c.batch;
    std::vector<ULONG> counts;
    std::vector<GLYPHPOS> glyphs = EnumerateAll(object, &counts);
    EXPECT_EQ(counts, c.counts) << c.batch;
    ASSERT_EQ(glyphs.size(), 5u);
    for (size_t at = 0; at < 5; ++at) {
      EXPECT_EQ(glyphs[at].hg, (at + 1) * 10);
      EXPECT_EQ(glyphs[at].ptl.x, LONG(at + 1) * 100);
      EXPECT_EQ(glyphs[at].pgdf, nullptr);  // no engine font
    }
    // Enumerating again starts over.
    counts.clear();
    // Works because EnumerateAll calls STROBJ_vEnumStart, which takes the string back to its first
    // glyph after the earlier pass reached the end.
    EXPECT_EQ(EnumerateAll(object, &counts).size(), 5u);
  }
}

TEST(StringObject, EmptyStringsAndStrangersEnumerateNothing) {
  StringObject empty(StringDescription{});
  ULONG count = 9;
  GLYPHPOS* glyphs = nullptr;
  // count starts at 9, so the zero below is written by the call: an empty string ends at once with
  // no glyphs.
  EXPECT_FALSE(STROBJ_bEnum(empty.Get(), &count, &glyphs));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(empty.Get()->pwszOrg, nullptr);
  STROBJ stranger{};
  // DDI_ERROR differs from both TRUE and FALSE, so a caller can tell a string the engine did not
  // make from one that has simply ended.
  EXPECT_EQ(STROBJ_bEnum(&stranger, &count, &glyphs), BOOL(DDI_ERROR));
  EXPECT_EQ(STROBJ_dwGetCodePage(&stranger), 0u);
}

}  // namespace
