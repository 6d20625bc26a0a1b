// Device fonts: font records checked and rescaled, font lists walked, the device-font table of
// an enabled device, and the character-set table.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <functional>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/tests/font-fixture.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace {

using font_fixture::FontDescription;
using font_fixture::FontRecord;
using font_fixture::HandDevice;
using font_fixture::Put;

// Builds font records and font lists as raw bytes, damages chosen fields by offset, and checks
// what the font code accepts, rescales or refuses. A loaded font either points into the caller's
// vector, which must then outlive it, or is an owned copy that the test releases with pdlFree;
// this struct carries that answer along with the font. The table tests load the glyph sets before
// building the table, because its entries refer to them, and release the shared sets at the end.
// The last test checks the code page lookup on its own.
struct Loaded {
  const DeviceFontResource* font = nullptr;
  BOOL unscaled = FALSE;
  BOOL owned = FALSE;
  const GlyphSetResource* glyphSet = nullptr;
};

// The result may point into `record`, so callers keep the vector in a variable for as long as they
// use the font; a temporary would do only for a null check.
Loaded Load(PclPdev* device, const std::vector<BYTE>& record) {
  Loaded loaded;
  loaded.font = LoadDeviceFont(device, 0, &loaded.unscaled, &loaded.glyphSet, record.data(),
                               ULONG(record.size()), &loaded.owned);
  return loaded;
}

// widthTable is a byte offset from the start of the font, and widths take 2 bytes, so index 2
// reads 4 bytes into the table. The index is not checked against the stored count.
WORD WidthOf(const DeviceFontResource* font, ULONG index) {
  WORD width;
  memcpy(&width, reinterpret_cast<const BYTE*>(font) + font->widthTable + index * 2, 2);
  return width;
}

// Design and device resolution are both 300, so nothing needs scaling and no copy is made. There
// is accordingly no pdlFree here.
TEST(DeviceFont, ABitmapFontAtTheDeviceResolutionIsUsedInPlace) {
  KernelInstance kernel(0);
  HandDevice hand(kernel, 300);
  FontDescription description;
  description.flags = kDeviceFontBitmap;
  description.widths = {0, 30, 45};
  std::vector<BYTE> record = FontRecord(description);
  Loaded loaded = Load(hand.get(), record);
  EXPECT_EQ(static_cast<const void*>(loaded.font), record.data());
  EXPECT_FALSE(loaded.owned);
  EXPECT_TRUE(loaded.unscaled);
}

// Metrics scale by device over design resolution: at 400 the factor is 4/3, so the em goes from
// 300 to 400 and the box bottom from -60 to -80. Widths that do not come out whole are rounded up,
// so a width of 0 stays 0.
TEST(DeviceFont, ABitmapFontAtAnotherResolutionIsARescaledCopy) {
  KernelInstance kernel(0);
  struct Case {
    LONG resolution;
    std::vector<WORD> widths;
    FWORD unitsPerEm;
    LONG boxBottom;
  } cases[] = {
      {600, {0, 10, 14}, 600, -120},
      {400, {0, 7, 10}, 400, -80},  // 5 x 4/3 and 7 x 4/3 rounded up
      {200, {0, 4, 5}, 200, -40},   // 5 x 2/3 = 3.3 and 7 x 2/3 = 4.7 rounded up
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.resolution);
    HandDevice hand(kernel, test.resolution);
    FontDescription description;
    description.flags = kDeviceFontBitmap;
    description.widths = {0, 5, 7};
    // The stored count is set apart from the widths themselves, and FontDescription leaves it at 0
    // unless told otherwise.
    description.widthCount = 3;
    std::vector<BYTE> record = FontRecord(description);
    Loaded loaded = Load(hand.get(), record);
    ASSERT_NE(loaded.font, nullptr);
    EXPECT_NE(static_cast<const void*>(loaded.font), record.data());
    EXPECT_TRUE(loaded.owned);
    EXPECT_FALSE(loaded.unscaled);
    for (ULONG i = 0; i < 3; ++i) EXPECT_EQ(WidthOf(loaded.font, i), test.widths[i]) << i;
    IFIMETRICS metrics = font_fixture::MetricsOf(loaded.font);
    EXPECT_EQ(metrics.fwdUnitsPerEm, test.unitsPerEm);
    EXPECT_EQ(metrics.rclFontBox.bottom, test.boxBottom);
    // The aspect follows the device too, from the 300 the fixture writes to the resolution of the
    // case.
    EXPECT_EQ(metrics.ptlAspect.x, test.resolution);
    // The record it came from is unchanged.
    EXPECT_EQ(font_fixture::MetricsOf(record.data()).fwdUnitsPerEm, 300);
    // The copy belongs to the test because owned is TRUE; the cast is needed since the loader
    // hands fonts out as const.
    pdlFree(const_cast<DeviceFontResource*>(loaded.font));
  }
}

// Without the bitmap flag, widths and em stay in design units: the em remains 300 and the width 7
// at 600. The smallest size is counted in device pixels, so it doubles from 9 to 18, and that one
// change already calls for an owned copy.
TEST(DeviceFont, AnOutlineFontAtAnotherResolutionOnlyRescalesItsSmallestSize) {
  KernelInstance kernel(0);
  HandDevice hand(kernel, 600);
  FontDescription description;
  description.widths = {5, 7};
  std::vector<BYTE> record = FontRecord(description);
  Loaded loaded = Load(hand.get(), record);
  ASSERT_NE(loaded.font, nullptr);
  EXPECT_TRUE(loaded.owned);
  EXPECT_TRUE(loaded.unscaled);
  IFIMETRICS metrics = font_fixture::MetricsOf(loaded.font);
  EXPECT_EQ(metrics.fwdLowestPPEm, 18);
  EXPECT_EQ(metrics.fwdUnitsPerEm, 300);
  EXPECT_EQ(WidthOf(loaded.font, 1), 7);
  EXPECT_EQ(metrics.flInfo, ULONG(FM_INFO_ARB_XFORMS));  // no restriction in the models
  pdlFree(const_cast<DeviceFontResource*>(loaded.font));
}

// Each case starts from a valid record and spoils one aspect of it, so a refusal can be traced to
// one check. A refused record must also leave owned FALSE, as there is nothing to free.
TEST(DeviceFont, MalformedRecordsAreRefusedWithoutReadingBeyondThem) {
  KernelInstance kernel(0);
  HandDevice hand(kernel, 300);
  FontDescription description;
  description.widths = {5, 7};
  description.widthCount = 2;
  using Change = std::function<void(std::vector<BYTE>&)>;
  // The changes write at fixed byte offsets of the record header, or of the metrics from
  // kMetricsOffset on, so they depend on both layouts. Put enlarges the vector when a write goes
  // past its end, so a patch meant to stay inside must fit.
  struct Case {
    const char* what;
    Change change;
  } cases[] = {
      {"version 0", [](auto& r) { Put(r, 4, DWORD(0)); }},
      {"version 4", [](auto& r) { Put(r, 4, DWORD(4)); }},
      {"shorter than its header",
       [](auto& r) {
         // The size word is lowered together with the vector, so the two agree and the short
         // header is what remains to refuse.
         r.resize(100);
         Put(r, 0, DWORD(100));
       }},
      {"design resolution 0", [](auto& r) { Put(r, 24, WORD(0)); }},
      {"metrics beyond the record", [](auto& r) { Put(r, 52, DWORD(r.size() - 100)); }},
      {"metrics not aligned", [](auto& r) { Put(r, 52, DWORD(font_fixture::kMetricsOffset + 2)); }},
      {"template without an end",
       [](auto& r) {
         // The template starts at the last byte, which is then made non-zero, so no terminator
         // lies before the end of the record.
         Put(r, 28, DWORD(r.size() - 1));
         r.back() = 'x';
       }},
      {"template beyond the record", [](auto& r) { Put(r, 28, DWORD(r.size())); }},
      {"kerning pairs beyond the record",
       [](auto& r) {
         // The offset lies inside the record, but a thousand pairs from there run far past its
         // end.
         Put(r, 40, DWORD(1000));
         Put(r, 44, DWORD(font_fixture::kWidthOffset));
       }},
      {"width table beyond the record", [](auto& r) { Put(r, 60, WORD(3)); }},
      {"run table beyond the record", [](auto& r) { Put(r, 56, DWORD(r.size() - 1)); }},
      {"simulations beyond the record",
       [](auto& r) { Put(r, font_fixture::kMetricsOffset + 24, LONG(0x10000)); }},
      {"a face name without an end",
       [](auto& r) {
         // Name offsets count from the metrics, not from the record. This one leaves room for a
         // single character, which is filled below so that no terminator fits.
         LONG name = LONG(r.size() - font_fixture::kMetricsOffset - 2);
         Put(r, font_fixture::kMetricsOffset + 16, name);
         Put(r, r.size() - 2, WCHAR(u'x'));
       }},
      {"a face name not aligned",
       [](auto& r) {
         // Starts 5 bytes before the end, or 6 if that offset is even, so the character and its
         // terminator take 4 bytes inside the record and the odd address is the only thing wrong.
         size_t at = r.size() - 5;
         if (at % 2 == 0) --at;  // the metrics are aligned: an odd offset in the record is odd
         Put(r, font_fixture::kMetricsOffset + 16, LONG(at - font_fixture::kMetricsOffset));
         Put(r, at, WCHAR(u'x'));
         Put(r, at + 2, WCHAR(0));
       }},
      {"height metrics beyond the record",
       [](auto& r) {
         // The version is raised to 3 along with setting the height metrics offset, which leaves
         // just 8 bytes for them.
         Put(r, 4, DWORD(3));
         Put(r, 132, DWORD(r.size() - 8));
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Built afresh for each case, because the changes resize and overwrite it.
    std::vector<BYTE> record = FontRecord(description);
    test.change(record);
    Loaded loaded = Load(hand.get(), record);
    EXPECT_EQ(loaded.font, nullptr);
    EXPECT_FALSE(loaded.owned);
  }
  // The unchanged record loads.
  std::vector<BYTE> record = FontRecord(description);
  // Proves that the base record is good, so the refusals above come from the changes and not from
  // the fixture.
  EXPECT_NE(Load(hand.get(), record).font, nullptr);
}

// An overlong size word is corrected and not refused. The input is const and stays as it is, so
// the corrected size lives in an owned copy, although the device runs at the design resolution.
TEST(DeviceFont, ASizeWordBeyondItsDataIsCutToTheData) {
  KernelInstance kernel(0);
  HandDevice hand(kernel, 300);
  FontDescription description;
  description.widths = {5, 7};
  std::vector<BYTE> record = FontRecord(description);
  Put(record, 0, DWORD(record.size() + 4096));
  Loaded loaded = Load(hand.get(), record);
  ASSERT_NE(loaded.font, nullptr);
  EXPECT_TRUE(loaded.owned);
  EXPECT_EQ(loaded.font->size, record.size());
  pdlFree(const_cast<DeviceFontResource*>(loaded.font));
}

// ----- Font lists

struct ListBuilder {
  // Starts as a zeroed header with the tag at 16 and the link to the first entry at 12. A link of
  // 0 means no further entry, so a new list is empty and well formed.
  std::vector<BYTE> bytes;
  explicit ListBuilder(const char tag[4], size_t size = 20) : bytes(size) {
    memcpy(bytes.data() + 16, tag, 4);
  }
  // Appends an entry holding `record` (its size word and version as given) and links it from
  // the entry before (or the header).
  size_t Add(DWORD version, DWORD recordSize = 64) {
    // Offsets in the list count from its first byte, so the old end of the vector is both the
    // entry's position and the value to store in the link.
    size_t offset = bytes.size();
    bytes.resize(offset + sizeof(FontListEntry) + recordSize);
    // The record's size is stored twice, in the entry and again as the record's own size word at
    // 296, so a test can make the two disagree.
    Put(bytes, offset + 4, recordSize);
    Put(bytes, offset + 296, recordSize);
    Put(bytes, offset + 300, version);
    // An entry's link is its first field, so `last` is also the place to patch. The first entry,
    // at 20, is linked from 12; the second is linked from 20.
    Put(bytes, last ? last : 12, DWORD(offset));
    last = offset;
    return offset;
  }
  // Offset of the newest entry, or 0 while there is none; no entry can lie at 0 because the header
  // is there.
  size_t last = 0;
};

struct Walk {
  BOOL result;
  std::vector<ULONG> versions;
};

// Takes the size apart from the vector so that a test can announce fewer bytes than it holds. The
// callback captures nothing, as it must to become a plain function pointer, and so receives the
// version list through the context argument.
Walk WalkList(const std::vector<BYTE>& bytes, ULONG size) {
  Walk walk;
  walk.result = WalkFontList(
      bytes.data(), size,
      [](const DeviceFontResource* font, ULONG, void* context) -> BOOL {
        static_cast<std::vector<ULONG>*>(context)->push_back(font->version);
        return TRUE;
      },
      &walk.versions);
  return walk;
}

TEST(FontList, HeadersAndEmptyLists) {
  struct Case {
    const char* tag;
    size_t size;
    BOOL result;
  } cases[] = {
      {"FONT", 20, TRUE},  {"FNTX", 20, FALSE}, {"FNTX", 24, TRUE},
      {"FONX", 24, FALSE}, {"FONT", 19, FALSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.tag << " " << test.size);
    // The builder writes its tag in bytes 16 to 19 and needs 20 bytes, so the 19-byte case builds
    // 20 and announces 19. FNTX takes a header of 24 bytes where FONT takes 20, and the tag FONX
    // is refused.
    ListBuilder list(test.tag, test.size < 20 ? 20 : test.size);
    Walk walk = WalkList(list.bytes, ULONG(test.size));
    EXPECT_EQ(walk.result, test.result);
    EXPECT_TRUE(walk.versions.empty());
  }
}

TEST(FontList, EntriesOfAnotherVersionOrTooSmallASizeWordArePassedOver) {
  ListBuilder list("FONT");
  list.Add(1);
  list.Add(4);
  size_t small = list.Add(2);
  // Only the record's own size word shrinks; the size in the entry stays 64, so the link to the
  // next entry is still good.
  Put(list.bytes, small + 296, DWORD(10));  // size word below the entry's size
  list.Add(3);
  Walk walk = WalkList(list.bytes, ULONG(list.bytes.size()));
  EXPECT_TRUE(walk.result);
  // Version 3 comes after both skipped entries, so seeing it shows that skipping neither ends the
  // walk nor fails it.
  EXPECT_EQ(walk.versions, (std::vector<ULONG>{1, 3}));
}

// Damage hits the second entry, either its record size at +4 or its link at +0. Links must lead
// forward: 20 is the first entry again, and following it, or a link to itself, would never end.
TEST(FontList, ADamagedEntryStopsTheWalkAndKeepsWhatCameBefore) {
  struct Case {
    const char* what;
    std::function<void(ListBuilder&)> damage;
  } cases[] = {
      {"a record beyond the list", [](ListBuilder& l) { Put(l.bytes, l.last + 4, DWORD(4096)); }},
      {"an entry beyond the list",
       [](ListBuilder& l) { Put(l.bytes, l.last, DWORD(l.bytes.size() - 8)); }},
      {"an entry that points back", [](ListBuilder& l) { Put(l.bytes, l.last, DWORD(20)); }},
      {"an entry that points at itself",
       [](ListBuilder& l) { Put(l.bytes, l.last, DWORD(l.last)); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ListBuilder list("FONT");
    list.Add(1);
    list.Add(2);
    test.damage(list);
    Walk walk = WalkList(list.bytes, ULONG(list.bytes.size()));
    EXPECT_FALSE(walk.result);
    // Both counts are allowed: a bad link is met after its entry may have been reported, a bad
    // record size before.
    EXPECT_LE(walk.versions.size(), 2u);
    ASSERT_FALSE(walk.versions.empty());
    EXPECT_EQ(walk.versions[0], 1u);
  }
}

// ----- The table of an enabled device, and the character sets

TEST(DeviceFontTable, VelmarXsResidentFontsFillTheTable) {
  KernelInstance kernel(0);
  HandDevice hand(kernel, 300);
  pdlSetUseDeviceFonts(kernel.instance(), kernel.defaults(), TRUE);
  // Has to come before the table is built, as the entries take their glyph sets from what is
  // loaded here.
  ASSERT_TRUE(LoadGlyphSets(hand.get()));
  ASSERT_TRUE(BuildDeviceFontTable(hand.get()));
  ULONG count = hand.get()->fonts.deviceFontCount;
  EXPECT_GT(count, 0u);
  // An upper limit and not an equality, so a resident font may be left out of the table.
  EXPECT_LE(count, ULONG(pdlGetResidentFontCount(kernel.instance())));
  // Faces are numbered from 1, so 0 and count + 1 are the nearest numbers without a font, and both
  // must give null.
  for (ULONG face = 1; face <= count; ++face) {
    SCOPED_TRACE(face);
    DeviceFontEntry* entry = DeviceFontOfFace(hand.get(), face);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->font, nullptr);
    EXPECT_NE(DeviceFontTemplate(entry)[0], 0);
    EXPECT_EQ(DeviceFontMetrics(entry)->cjThis >= sizeof(IFIMETRICS), true);
    // Character set 2 is SYMBOL_CHARSET; a font of that kind is allowed to have no glyph set.
    if (DeviceFontMetrics(entry)->jWinCharSet != 2) {
      EXPECT_NE(entry->glyphSet, nullptr);
    }
  }
  EXPECT_EQ(DeviceFontOfFace(hand.get(), 0), nullptr);
  EXPECT_EQ(DeviceFontOfFace(hand.get(), count + 1), nullptr);
  // Freed by hand because the HandDevice destructor would run only after the shared glyph sets are
  // gone.
  FreeDeviceFonts(hand.get());
  FreeSharedGlyphSets();
}

TEST(DeviceFontTable, WithoutDeviceFontsTheTableIsEmpty) {
  KernelInstance kernel(0);
  HandDevice hand(kernel, 300);
  pdlSetUseDeviceFonts(kernel.instance(), kernel.defaults(), FALSE);
  ASSERT_TRUE(LoadGlyphSets(hand.get()));
  ASSERT_TRUE(BuildDeviceFontTable(hand.get()));
  EXPECT_EQ(hand.get()->fonts.deviceFontCount, 0u);
  // Switched off, the build still succeeds, and it leaves no allocated array behind, not even an
  // empty one.
  EXPECT_EQ(hand.get()->fonts.entries, nullptr);
  FreeSharedGlyphSets();
}

TEST(DeviceFontTable, EnableFailsWithoutADefaultGlyphSet) {
  for (bool withModule : {false, true}) {
    SCOPED_TRACE(withModule);
    KernelInstance kernel(0);
    // No resource module, or one whose glyph sets make no default.
    kernel.UseFontResources(
        withModule ? EngLoadModule(const_cast<LPWSTR>(font_fixture::kFontFixture)) : nullptr);
    GDIINFO gdi{};
    DEVINFO info{};
    // GDIINFO goes in as a ULONG array because that is how the driver interface declares it.
    EXPECT_EQ(pdlEnablePDEV(kernel.instance(), nullptr, nullptr, 0, nullptr, sizeof gdi,
                            reinterpret_cast<ULONG*>(&gdi), sizeof info, &info, nullptr, nullptr,
                            nullptr),
              nullptr);
    // A failed enable must undo its own work: no device stays counted and no heap block stays
    // allocated.
    EXPECT_EQ(pdlDeviceCount(), 0);
    EXPECT_EQ(pdlHeapBlocksInUse(), 0);
  }
}

TEST(Charset, TheCodePagesOfTheDefaultFonts) {
  struct Case {
    USHORT codePage;
    BOOL listed;
    BYTE charset;
  } cases[] = {{1252, TRUE, 0},  {932, TRUE, 128}, {1361, TRUE, 130}, {1250, TRUE, 238},
               {874, TRUE, 222}, {437, FALSE, 0},  {65001, FALSE, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.codePage);
    // 99 is in none of the expected answers, so finding it again shows that an unlisted code page,
    // such as 437, leaves the output untouched.
    BYTE charset = 99;
    EXPECT_EQ(CodePageToCharset(test.codePage, &charset), test.listed);
    EXPECT_EQ(charset, test.listed ? test.charset : 99);
  }
  EXPECT_EQ(GetAnsiCodePage(), 1252);
}

}  // namespace
