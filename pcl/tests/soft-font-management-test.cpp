// Font management on enabled devices: font files and the font database loaded into the
// device-font table, the IDs of installed fonts, the font-management codes, the loaded fonts'
// move to a reset device and the settings of a font-download job.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <string>
#include <vector>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/tests/font-fixture.h"
#include "pcl/testing/job-fixture.h"

namespace {

using font_fixture::FontDescription;
using font_fixture::Put;
using job_tests::JobDevice;

// Returned for a code that is not handled at all, which keeps it apart from 0, the answer to a
// known code whose request is refused.
constexpr ULONG kUnsupported = ULONG(-1);
// This and the next are escape numbers for pdlEscape, not codes of pdlFontManagement.
constexpr ULONG kLoadSoftFont = 15011;
constexpr ULONG kLoadFontDatabase = 15012;

// A version-1 font record whose IFIMETRICS names `face`, with soft-font ID `id`.
std::vector<BYTE> NamedRecord(const std::u16string& face, WORD id = 0) {
  FontDescription description;
  description.widths = {100, 200};
  std::vector<BYTE> record = font_fixture::FontRecord(description);
  ULONG nameAt = ULONG(record.size());
  // The name goes behind the finished record with its terminating zero, so the offsets already
  // stored in the record stay valid.
  record.resize(nameAt + (face.size() + 1) * sizeof(WCHAR));
  memcpy(record.data() + nameAt, face.c_str(), (face.size() + 1) * sizeof(WCHAR));
  // The face name offset counts from the start of the IFIMETRICS, not of the record, hence the
  // subtraction of the metrics' own position.
  Put(record, offsetof(IFIMETRICS, dpwszFaceName) + font_fixture::kMetricsOffset,
      PTRDIFF32(nameAt - font_fixture::kMetricsOffset));
  // The size word is written after the name is appended; the size from FontRecord would leave the
  // name outside the record.
  Put(record, 0, DWORD(record.size()));
  Put(record, offsetof(DeviceFontResource, softFontId), id);
  // Thirteen words holding 1000 to 1012 make up the 52 bytes that code 256 returns, each value
  // distinct so that a shifted copy shows.
  for (DWORD i = 0; i < 13; ++i)
    Put(record, offsetof(DeviceFontResource, extendedTextMetrics) + i * 4, 1000 + i);
  return record;
}

// A font list: the header with `tag`, then entries linked in the order they are added.
struct FontList {
  std::vector<BYTE> bytes;
  // Offset of the entry added last, or 0 while the list is empty. An entry cannot lie at 0 because
  // the header is there.
  size_t last = 0;
  // The header holds the offset of the first entry at 12 and the tag at 16. The tag is four bytes
  // without a terminator, so size must be at least 20.
  explicit FontList(const char tag[4] = "FONT", size_t size = 20) : bytes(size) {
    memcpy(bytes.data() + 16, tag, 4);
  }
  // An entry holding `record`; its entry size `size` (0: the record's).
  void Add(const std::vector<BYTE>& record, DWORD size = 0) {
    size_t offset = bytes.size();
    bytes.resize(offset + sizeof(FontListEntry) + record.size());
    // An entry starts with the offset of the next one, then its size at 4. The resize has zeroed
    // the link, which marks the end of the list until another entry is added.
    Put(bytes, offset + 4, size ? size : DWORD(record.size()));
    memcpy(bytes.data() + offset + sizeof(FontListEntry), record.data(), record.size());
    // The first entry is linked from the header at 12, a later one from the start of its
    // predecessor. The first lands at 20 in a 20-byte header, so 20 is stored at 12, and the
    // second entry's offset is then stored at 20.
    Put(bytes, last ? last : 12, DWORD(offset));
    last = offset;
  }
  ULONG size() const { return ULONG(bytes.size()); }
};

std::vector<BYTE> WithVersion(std::vector<BYTE> record, DWORD version) {
  // The record is taken by value, so the caller's copy keeps its version and can be used as a good
  // entry in the same list.
  Put(record, 4, version);
  return record;
}

void UseDeviceFonts(DriverInstance*, CompleteDevmode* settings) { settings->fUseDeviceFonts = 1; }

const DeviceFontEntry& LoadedEntry(JobDevice& job, ULONG index) {
  PclFontState& fonts = job.device()->fonts;
  // Loaded fonts lie behind the resident ones in a single array. Index 0 is the first loaded font,
  // and the index must be below installedFontCount.
  return fonts.entries[fonts.deviceFontCount + index];
}

std::u16string FaceOf(const DeviceFontEntry& entry) {
  const IFIMETRICS* metrics = DeviceFontMetrics(&entry);
  // dpwszFaceName is a byte offset from the metrics, so it is added to a byte pointer before the
  // cast to characters.
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(metrics) +
                                           metrics->dpwszFaceName);
}

// A font object naming face `face` of the device (a device font), or an engine font.
FONTOBJ DeviceFontObject(ULONG face) {
  FONTOBJ font{};
  // Faces count from 1 and run through the resident fonts into the loaded ones, so DeviceFontCount
  // is the face of the font loaded last.
  font.iFace = face;
  font.flFontType = FO_TYPE_DEVICE;
  return font;
}

ULONG Manage(JobDevice& job, FONTOBJ* font, ULONG code, const void* in, ULONG inSize,
             void* out = nullptr, ULONG outSize = 0) {
  // The input is passed as a non-const pointer, so constness is cast away here once instead of in
  // each case table.
  return pdlFontManagement(job.surface(), font, code, inSize, const_cast<void*>(in), outSize, out);
}

TEST(FontList, WhatALoadAdds) {
  std::vector<BYTE> record = NamedRecord(u"Alpha");
  struct Case {
    const char* name;
    FontList list;
    ULONG listSize;  // 0: the whole list
    ULONG added;
  };
  std::vector<Case> cases;
  cases.push_back({"no entries", FontList("FONT"), 0, 0});
  // Neither FNTX list has an entry linked at 12. They differ in the header's length, 20 or 24
  // bytes, and both must end without adding anything.
  cases.push_back({"FNTX without room", FontList("FNTX"), 0, 0});
  cases.push_back({"FNTX", FontList("FNTX", 24), 0, 0});
  {
    FontList list;
    // The unsupported version comes first to show that the walk goes on to the next entry instead
    // of stopping.
    list.Add(WithVersion(record, 4));
    list.Add(record);
    cases.push_back({"a version-4 entry is passed over", list, 0, 1});
  }
  {
    FontList list;
    list.Add(record);
    list.Add(record);
    // One byte less than the whole list cuts the second record short. The first is complete and
    // still counts.
    cases.push_back({"the second entry beyond the list", list, list.size() - 1, 1});
  }
  {
    // The record's own size word says more than the list holds: the entry is refused.
    std::vector<BYTE> overlong = record;
    Put(overlong, 0, DWORD(record.size() + 4096));
    FontList list;
    list.Add(overlong, DWORD(record.size()));
    list.Add(record);
    cases.push_back({"a record running past the list", list, 0, 1});
  }
  {
    FontList list;
    list.Add(record);
    list.Add(NamedRecord(u"Beta"));
    cases.push_back({"two fonts", list, 0, 2});
  }
  for (Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case gets a fresh device, so fonts loaded by an earlier case cannot enter the counts.
    JobDevice job;
    ULONG before = DeviceFontCount(job.device());
    ULONG size = test.listSize ? test.listSize : test.list.size();
    EXPECT_EQ(LoadFontList(job.device(), test.list.bytes.data(), size, FALSE), test.added);
    EXPECT_EQ(DeviceFontCount(job.device()), before + test.added);
    // installedFontCount also counts the fonts of a font file, although these do not get the
    // kDeviceFontInstalled flag.
    EXPECT_EQ(job.device()->fonts.installedFontCount, test.added);
  }
}

TEST(FontList, LoadedFontsAreOwnedCopiesAfterTheResidentOnes) {
  FontList list;
  list.Add(NamedRecord(u"Alpha"));
  struct Case {
    BOOL database;
    ULONG flags;
  } cases[] = {{FALSE, 0}, {TRUE, kDeviceFontInstalled}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.database);
    JobDevice job;
    ULONG resident = job.device()->fonts.deviceFontCount;
    ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), test.database), 1u);
    // A load leaves the resident count alone. LoadedEntry depends on this, as it finds the loaded
    // fonts by that count.
    EXPECT_EQ(job.device()->fonts.deviceFontCount, resident);
    const DeviceFontEntry& entry = LoadedEntry(job, 0);
    EXPECT_TRUE(entry.owned);
    const auto* at = reinterpret_cast<const BYTE*>(entry.font);
    // The entry's font must lie outside the caller's buffer, otherwise it would dangle once the
    // list is freed.
    EXPECT_FALSE(at >= list.bytes.data() && at < list.bytes.data() + list.size());
    EXPECT_EQ(entry.flags & kDeviceFontInstalled, test.flags);
    EXPECT_EQ(FaceOf(entry), u"Alpha");
    // A second list adds behind the first.
    list.bytes[0] ^= 1;  // bytes the walk does not read
    // The same face is loaded once more and still gets an entry of its own, so a name already in
    // the table does not stop a load.
    ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), test.database), 1u);
    EXPECT_EQ(job.device()->fonts.installedFontCount, 2u);
    EXPECT_NE(LoadedEntry(job, 1).font, entry.font);
  }
}

TEST(FontList, TheEscapesLoadOnlyForDeviceFontsOrTheFontDatabaseOfAFontJob) {
  FontList list;
  list.Add(NamedRecord(u"Alpha"));
  struct Case {
    const char* name;
    JobDevice::PrepareSettings prepare;
    ULONG escape;
    ULONG result;
  } cases[] = {
      {"device fonts, font file", UseDeviceFonts, kLoadSoftFont, 1},
      {"device fonts, database", UseDeviceFonts, kLoadFontDatabase, 1},
      {"no device fonts", nullptr, kLoadSoftFont, 0},
      {"font job, font file",
       [](DriverInstance*, CompleteDevmode* settings) { settings->fDownloadingFont = 1; },
       kLoadSoftFont, 0},
      {"font job, database",
       [](DriverInstance*, CompleteDevmode* settings) { settings->fDownloadingFont = 1; },
       kLoadFontDatabase, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    JobDevice job(0, nullptr, false, test.prepare);
    EXPECT_EQ(pdlEscape(job.surface(), test.escape, list.size(), list.bytes.data(), 0, nullptr),
              test.result);
  }
}

TEST(InstalledFontId, NamesHashingToOneIdTakeTheNextFreeOne) {
  // "ABB" and "ACA" hash to 13063.
  JobDevice job;
  EXPECT_EQ(ChooseInstalledFontId(job.device(), u"ABB"), 13063u);
  // Nothing is loaded yet, and choosing an ID does not reserve it, so the second name gets the
  // same one.
  EXPECT_EQ(ChooseInstalledFontId(job.device(), u"ACA"), 13063u);
  FontList list;
  list.Add(NamedRecord(u"ABB", 13063));
  ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), TRUE), 1u);
  EXPECT_EQ(ChooseInstalledFontId(job.device(), u"ABB"), 13063u);  // its own name keeps it
  // 13063 is now held by an installed font of another name, so the search moves one up.
  EXPECT_EQ(ChooseInstalledFontId(job.device(), u"ACA"), 13064u);

  // A font file (not the font database) holds no installed ID.
  JobDevice other;
  // Loaded with FALSE, the font carries ID 13063 but not the installed flag, and the ID still
  // counts as free.
  ASSERT_EQ(LoadFontList(other.device(), list.bytes.data(), list.size(), FALSE), 1u);
  EXPECT_EQ(ChooseInstalledFontId(other.device(), u"ACA"), 13063u);
}

TEST(InstalledFontId, NamesOfHighUnitsHashInSixteenBits) {
  // U+FF6F U+9080: h = 0xFF6F, then 0xFF6F + 0x9080 x 0xFF6F, 9967 in 16 bits; its products
  // pass an int's range.
  JobDevice job;
  const char16_t name[] = {0xFF6F, 0x9080, 0};
  // The ID is the hash within a range of 16384, added to the first ID 4096. 9967 is already below
  // 16384, so the result is 4096 + 9967 = 14063.
  EXPECT_EQ(ChooseInstalledFontId(job.device(), name), 14063u);
}

TEST(InstalledFontId, TheSearchWrapsFromTheTopToTheFirstId) {
  // A one-unit name hashes to its own value: U+3FFF starts at 20479, U+4000 at 4096.
  JobDevice job;
  FontList list;
  // The last ID of the range, the number just above it and the first ID are all held, so a search
  // from the top can end neither at 20480 nor at 4096.
  list.Add(NamedRecord(u"X", 20479));
  list.Add(NamedRecord(u"Y", 20480));
  list.Add(NamedRecord(u"Z", 4096));
  ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), TRUE), 3u);
  const char16_t top[] = {0x3FFF, 0};
  // 0x3FFF is 16383, and 4096 + 16383 = 20479 is held. The search comes round to 4096, held as
  // well, and ends at 4097.
  EXPECT_EQ(ChooseInstalledFontId(job.device(), top), 4097u);
  // 0x4000 is 16384, which the range reduces to 0. The search starts at 4096, finds it held and
  // takes 4097.
  const char16_t bottom[] = {0x4000, 0};
  EXPECT_EQ(ChooseInstalledFontId(job.device(), bottom), 4097u);
}

TEST(FontManagement, CodesAndTheirRefusals) {
  JobDevice job(0, nullptr, false, UseDeviceFonts);
  FontList list;
  list.Add(NamedRecord(u"Alpha"));
  ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), TRUE), 1u);
  FONTOBJ device = DeviceFontObject(DeviceFontCount(job.device()));
  FONTOBJ engine{};
  // A nonzero face alone does not make a device font. The type flag decides, so code 256 finds no
  // entry for this one.
  engine.iFace = 1;
  engine.flFontType = FO_TYPE_TRUETYPE;
  DWORD word = 2;
  BYTE out[64] = {};
  struct Case {
    const char* name;
    FONTOBJ* font;
    ULONG code;
    const void* in;
    ULONG inSize;
    void* out;
    ULONG outSize;
    ULONG result;
    // 87 is ERROR_INVALID_PARAMETER. Unusable output buffers and the wrong kind of font for 515
    // and 516 set it; a destination shorter than four bytes, a missing entry or nothing built
    // returns 0 without an error.
    ULONG error;  // 0: not set
  } cases[] = {
      {"unknown code", &device, 300, nullptr, 0, nullptr, 0, kUnsupported, 0},
      {"another unknown code", &device, 518, nullptr, 0, nullptr, 0, kUnsupported, 0},
      {"256 without an entry", &engine, 256, nullptr, 0, out, 52, 0, 0},
      {"256 with face 0", nullptr, 256, nullptr, 0, out, 52, 0, 0},
      {"256 short buffer", &device, 256, nullptr, 0, out, 51, 0, 87},
      {"256 no buffer", &device, 256, nullptr, 0, nullptr, 52, 0, 87},
      {"515 with a device font", &device, 515, &word, 4, out, 4, 0, 87},
      {"515 without output", &engine, 515, &word, 4, nullptr, 4, 0, 87},
      {"515 with a short output", &engine, 515, &word, 4, out, 3, 0, 87},
      {"515 without a destination", &engine, 515, &word, 3, out, 4, 0, 0},
      {"516 with a device font", &device, 516, nullptr, 0, out, 64, 0, 87},
      {"516 without output", &engine, 516, nullptr, 0, nullptr, 64, 0, 87},
      {"516 with nothing built", &engine, 516, nullptr, 0, out, 64, 0, 0},
      {"517 without a destination", &device, 517, &word, 3, nullptr, 0, 0, 0},
      {"517 with an engine font", &engine, 517, &word, 4, nullptr, 0, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The last error outlives a call, so it is cleared before each case. Otherwise a case
    // expecting 0 would see the 87 of an earlier one.
    EngSetLastError(0);
    EXPECT_EQ(Manage(job, test.font, test.code, test.in, test.inSize, test.out, test.outSize),
              test.result);
    EXPECT_EQ(EngGetLastError(), test.error);
  }

  SURFOBJ invalid{};
  EngSetLastError(0);
  // Font, code and buffer would be accepted on a real surface, so the refusal comes from the
  // zeroed SURFOBJ alone.
  EXPECT_EQ(pdlFontManagement(&invalid, &device, 256, 0, nullptr, 52, out), 0u);
  EXPECT_EQ(EngGetLastError(), 87u);
}

TEST(FontManagement, ExtendedTextMetricsOfADeviceFont) {
  JobDevice job(0, nullptr, false, UseDeviceFonts);
  FontList list;
  list.Add(NamedRecord(u"Alpha"));
  ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), FALSE), 1u);
  FONTOBJ font = DeviceFontObject(DeviceFontCount(job.device()));
  // One word more than the metrics fill. The call is told of all 56 bytes, and the last word shows
  // that it writes a fixed 52 rather than the buffer's size.
  DWORD out[14] = {};
  EXPECT_EQ(Manage(job, &font, 256, nullptr, 0, out, sizeof out), 1u);
  for (DWORD i = 0; i < 13; ++i) EXPECT_EQ(out[i], 1000 + i);
  EXPECT_EQ(out[13], 0u);  // 52 bytes, no more
}

TEST(FontManagement, AnInstalledFontIsSentAgainThroughItsSequence) {
  JobDevice job(0, nullptr, false, UseDeviceFonts);
  FontList list;
  list.Add(NamedRecord(u"Alpha", 4711));
  list.Add(NamedRecord(u"Loose"));
  ASSERT_EQ(LoadFontList(job.device(), list.bytes.data(), list.size(), TRUE), 2u);
  // Two fonts were loaded and faces count from 1, so the last face is Loose and the one before it
  // is Alpha.
  ULONG alpha = DeviceFontCount(job.device()) - 1;
  FONTOBJ font = DeviceFontObject(alpha);
  DWORD destination = 2;  // the printer's file system
  // Output still pending from enabling the device is flushed and dropped, so what is taken later
  // comes from the escape.
  ASSERT_TRUE(pdlFlushOutput(job.device()));
  job.TakeWritten();
  EXPECT_EQ(Manage(job, &font, 517, &destination, sizeof destination), 1u);
  ASSERT_TRUE(pdlFlushOutput(job.device()));
  std::string written = job.TakeWritten();
  EXPECT_NE(written.find("@PJL FSDELETE NAME=\"0:\\pcl\\fonts\\Alpha\"\r\n"), std::string::npos)
      << written;
  CompleteDevmode* settings = job.settings();
  // Sending the font again also records its ID and destination in the job's settings. This is
  // checked before the second call, which uses another destination.
  EXPECT_EQ(*pdlGetSoftFontId(job.instance(), settings), 4711);
  EXPECT_EQ(*pdlGetSoftFontDest(job.instance(), settings), 2);

  // In printer memory the font is made temporary again.
  destination = 1;
  EXPECT_EQ(Manage(job, &font, 517, &destination, sizeof destination), 1u);
  ASSERT_TRUE(pdlFlushOutput(job.device()));
  written = job.TakeWritten();
  // The ID is specified before the font control, because the control acts on the ID specified
  // last.
  EXPECT_NE(written.find("\x1b*c4711D\x1b*c2F"), std::string::npos) << written;

  // A font file's font is no installed font.
  JobDevice files(0, nullptr, false, UseDeviceFonts);
  ASSERT_EQ(LoadFontList(files.device(), list.bytes.data(), list.size(), FALSE), 2u);
  FONTOBJ loose = DeviceFontObject(DeviceFontCount(files.device()));
  // The entry exists, but it was loaded with FALSE and lacks the installed flag, so code 517
  // returns 0.
  EXPECT_EQ(Manage(files, &loose, 517, &destination, sizeof destination), 0u);
}

TEST(FontManagement, TheFontNameIsKeptToABareFileName) {
  struct Case {
    const char16_t* face;
    // Each refused character becomes one underscore, so the six characters before startup give
    // six. The dot inside v1.2 stays, while names made of dots alone are replaced. The last
    // literal is split because the c of cole would be read as a further hex digit.
    std::string stored;
  } cases[] = {
      {u"Alpha Sans", "Alpha Sans"},
      {u"..\\..\\startup", "______startup"},
      {u"a/b:c", "a_b_c"},
      {u"say \"x\"\r\n", "say _x___"},
      {u"v1.2", "v1.2"},
      {u"..", "__"},
      {u".", "_"},
      {u"\u00c9cole",
       "\xc9"
       "cole"},  // in the system code page
  };
  // One device serves all cases, so a short name stored after a longer one also shows that no tail
  // of the old name is left.
  JobDevice job;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.stored);
    StoreSoftFontName(job.device(), test.face);
    const char* stored =
        reinterpret_cast<const char*>(pdlGetSoftFontName(job.instance(), job.settings()));
    EXPECT_EQ(std::string(stored), test.stored);
  }
  std::u16string longName(200, u'n');
  StoreSoftFontName(job.device(), longName.c_str());
  // At most 79 characters are kept, and the rest of a longer name is dropped.
  EXPECT_EQ(std::string(
                reinterpret_cast<const char*>(pdlGetSoftFontName(job.instance(), job.settings()))),
            std::string(79, 'n'));
}

TEST(FontManagement, LoadedFontsMoveToAResetDevice) {
  JobDevice old(0, nullptr, false, UseDeviceFonts);
  JobDevice fresh(0, nullptr, false, UseDeviceFonts);
  FontList list;
  list.Add(NamedRecord(u"Alpha", 5000));
  list.Add(NamedRecord(u"Beta", 5001));
  ASSERT_EQ(LoadFontList(old.device(), list.bytes.data(), list.size(), TRUE), 2u);
  ULONG resident = fresh.device()->fonts.deviceFontCount;
  pdlCarryLoadedFonts(fresh.device(), old.device());
  EXPECT_EQ(fresh.device()->fonts.deviceFontCount, resident);
  ASSERT_EQ(fresh.device()->fonts.installedFontCount, 2u);
  for (ULONG i = 0; i < 2; ++i) {
    const DeviceFontEntry& moved = LoadedEntry(fresh, i);
    const DeviceFontEntry& from = LoadedEntry(old, i);
    // The reset device gets its own copies with equal bytes, so its fonts do not depend on the old
    // device staying alive.
    EXPECT_NE(moved.font, from.font);
    EXPECT_TRUE(moved.owned);
    // The installed flag has to move too, since code 517 and the choice of free IDs both depend on
    // it.
    EXPECT_EQ(moved.flags, from.flags);
    EXPECT_EQ(moved.font->softFontId, from.font->softFontId);
    EXPECT_EQ(memcmp(moved.font, from.font, from.font->size), 0);
  }
  // Equal counts: nothing to do.
  const DeviceFontResource* kept = LoadedEntry(fresh, 0).font;
  pdlCarryLoadedFonts(fresh.device(), old.device());
  // An unchanged pointer shows that the second call neither copied the fonts again nor added them
  // twice.
  EXPECT_EQ(LoadedEntry(fresh, 0).font, kept);
}

TEST(FontManagement, AFontDownloadJobPrintsVectorsAndChoosesItsDeviceFonts) {
  struct Case {
    BOOL downloading;
    LONG useDeviceFonts;
  } cases[] = {{1, 0}, {2, 0}, {3, 1}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.downloading);
    // A static can be read in the lambda without a capture. It is assigned on its own line because
    // a static's initializer would run for the first case only.
    static BOOL downloading;
    downloading = test.downloading;
    JobDevice job(0, nullptr, false, [](DriverInstance*, CompleteDevmode* settings) {
      settings->fDownloadingFont = downloading;
      // The 5 equals none of the expected results, so 0 or 1 must come from the kind of download
      // and not from this setting.
      settings->fUseDeviceFonts = 5;
    });
    EXPECT_EQ(pdlGetGraphicsModeValue(job.instance(), job.settings()), 2);
    EXPECT_EQ(pdlUseDeviceFonts(job.instance(), job.settings()), test.useDeviceFonts);
  }
}

}  // namespace
