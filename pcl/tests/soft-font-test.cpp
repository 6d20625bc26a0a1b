// The soft-font records on enabled devices: their font IDs, the printer memory they hold, the
// eviction of the least recently used font, the scripts' deletion modes, the end of a job, the
// move to a reset device, and the selection of their sub-fonts.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <memory>
#include <string>

#include <platform/engine-objects.h>

#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/testing/job-fixture.h"
#include "pcl/truetype-private.h"

namespace {

using job_tests::JobDevice;
using platform::engine::FontObject;
using platform::engine::FontRealization;

// A realisation of an engine TrueType font: every call gives a new realisation id.
std::unique_ptr<FontObject> EngineFont() {
  FontRealization realization;
  realization.transform = {0.02f, 0, 0, 0.02f, 0, 0};
  realization.resolution = {600, 600};
  auto font = FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
  EXPECT_TRUE(font);
  return font;
}

class SoftFontDevice : public JobDevice {
 public:
  // A new realisation of the engine font, living as long as the device.
  FONTOBJ* NewFont() {
    fonts_.push_back(EngineFont());
    return fonts_.back()->Get();
  }
  // A record of `glyphs` glyphs in a font of its own: bitmap only (no TrueType parse) unless
  // outlines are wanted.
  SoftFontRecord* Create(ULONG glyphs, BOOL outline = FALSE) {
    return CreateSoftFontRecord(device(), glyphs, NewFont(), outline, nullptr);
  }
  // A record that has downloaded the sub-fonts in `subFonts` and holds `bytes` of memory.
  SoftFontRecord* CreateHolding(ULONG glyphs, std::initializer_list<ULONG> subFonts,
                                LONG bytes = 100) {
    SoftFontRecord* record = Create(glyphs);
    if (!record) return nullptr;
    for (ULONG subFont : subFonts) MarkSubFontDownloaded(record, subFont);
    EXPECT_EQ(ReserveFontMemory(device(), record, bytes, nullptr), bytes);
    return record;
  }
  void SetMacroMode(LONG mode) {
    *pdlGetMacroMode(device()->pdev.pInstance, device()->pdev.pSettings) = mode;
  }
  std::string Sent() {
    pdlFlushOutput(device());
    return TakeWritten();
  }
  int RecordCount() {
    int count = 0;
    for (SoftFontRecord* r = device()->softFonts.records; r; r = r->next) ++count;
    return count;
  }
  bool Holds(const SoftFontRecord* record) {
    for (SoftFontRecord* r = device()->softFonts.records; r; r = r->next)
      if (r == record) return true;
    return false;
  }
  FONTOBJ* LastFont() { return fonts_.back()->Get(); }

 private:
  std::vector<std::unique_ptr<FontObject>> fonts_;
};

// Whether `part` stands in `text` exactly once.
bool Once(const std::string& text, const std::string& part) {
  size_t first = text.find(part);
  return first != std::string::npos && first == text.rfind(part);
}

TEST(SoftFontIds, FontsCountDownFromTheTopWithConsecutiveSubFontIds) {
  SoftFontDevice device;
  SoftFontRecord* first = device.Create(10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->idBase, 1u);
  EXPECT_EQ(SoftFontId(device.device(), first, 0), 16383u);
  SoftFontRecord* wide = device.Create(600);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->idBase, 2u);
  EXPECT_EQ(SoftFontId(device.device(), wide, 0), 16382u);
  EXPECT_EQ(SoftFontId(device.device(), wide, 253), 16381u);
  EXPECT_EQ(SoftFontId(device.device(), wide, 599), 16380u);
  // Bits 0 to 3 are taken, newest record first in the list.
  EXPECT_EQ(device.device()->softFonts.idMap[0], 0x0F);
  EXPECT_EQ(device.device()->softFonts.records, wide);
  EXPECT_EQ(wide->sequence, first->sequence + 1);
  EXPECT_TRUE(wide->flags & kSoftFontBitmapOnly);
  EXPECT_EQ(wide->glyphIndexMode, 1u);
}

TEST(SoftFontIds, MacroModeSendsIdsEightThousandLower) {
  SoftFontDevice device;
  device.SetMacroMode(1);
  SoftFontRecord* record = device.Create(10);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(SoftFontId(device.device(), record, 0), 8383u);
  device.Sent();
  SelectSoftFontPcl(device.device(), record, 0, TRUE);
  EXPECT_NE(device.Sent().find("\x1b*c8383D\x1b(08383X"), std::string::npos);
}

TEST(SoftFontIds, MacroModeSearchStopsBeforeIdsFallBelowOne) {
  SoftFontDevice device;
  device.SetMacroMode(1);
  // More sub-fonts than IDs from 8383 down to 1: never created.
  EXPECT_EQ(device.Create(253 * 8384), nullptr);
  SoftFontRecord* all = device.Create(253 * 8383);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(SoftFontId(device.device(), all, 253 * 8383 - 1), 1u);
  // No run is free and the only font holds no memory: creation fails, nothing is evicted.
  EXPECT_EQ(device.Create(1), nullptr);
  EXPECT_TRUE(device.Holds(all));
  // Once the font holds memory it is the victim, and its IDs are reused at once.
  ASSERT_GT(ReserveFontMemory(device.device(), all, 10, nullptr), 0);
  SoftFontRecord* next = device.Create(1);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(device.Holds(all));
  EXPECT_EQ(SoftFontId(device.device(), next, 0), 8383u);
}

TEST(SoftFontIds, AFullMapEvictsTheLeastRecentlyUsedFontWithEverySubFont) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  SoftFontRecord* idle = device.Create(1);                           // bit 0, never holds memory
  SoftFontRecord* old = device.CreateHolding(253 * 3, {0, 2}, 300);  // bits 1-3
  ASSERT_NE(old, nullptr);
  SoftFontRecord* rest = device.CreateHolding(253 * (16383 - 4), {0});
  ASSERT_NE(rest, nullptr);
  StampSoftFont(pdev, rest);  // used since, so `old` is the least recently used
  SelectSoftFontPcl(pdev, old, 0, TRUE);
  SelectSoftFontHpgl(pdev, old, 253 * 2);
  LONG budget = pdev->printerMemory;
  device.Sent();

  SoftFontRecord* fresh = device.Create(1);
  ASSERT_NE(fresh, nullptr);
  std::string sent = device.Sent();
  // Sub-fonts 0 and 2 of the victim were downloaded; both are deleted, sub-font 1 was not.
  EXPECT_TRUE(Once(sent, "\x1b*c16382D\x1b*c2F")) << sent;
  EXPECT_TRUE(Once(sent, "\x1b*c16380D\x1b*c2F")) << sent;
  EXPECT_EQ(sent.find("\x1b*c16381D"), std::string::npos) << sent;
  EXPECT_FALSE(device.Holds(old));
  EXPECT_TRUE(device.Holds(idle));
  EXPECT_TRUE(device.Holds(rest));
  EXPECT_EQ(pdev->printerMemory, budget + 300);
  // The victim's first bit is reused, and no selection still names the deleted font.
  EXPECT_EQ(SoftFontId(pdev, fresh, 0), 16382u);
  EXPECT_EQ(pdev->text.pclFont, 0u);
  EXPECT_EQ(pdev->text.hpglFont, 0u);
}

TEST(SoftFontIds, RecordsAreFoundByRealisationUnlessOutlinesServeTheFile) {
  SoftFontDevice device;
  SoftFontRecord* record = device.Create(5);
  ASSERT_NE(record, nullptr);
  FONTOBJ* font = device.LastFont();
  EXPECT_EQ(FindSoftFontRecord(device.device(), font, FALSE), record);
  // A bitmap-only record serves its own realisation when outlines are asked for.
  EXPECT_EQ(FindSoftFontRecord(device.device(), font, TRUE), record);
  auto otherSize = EngineFont();
  EXPECT_EQ(FindSoftFontRecord(device.device(), otherSize->Get(), FALSE), nullptr);
  EXPECT_EQ(FindSoftFontRecord(device.device(), otherSize->Get(), TRUE), nullptr);
}

TEST(SoftFontIds, AFontWithoutMetricsOrGlyphsGetsNoRecord) {
  SoftFontDevice device;
  FONTOBJ unknown{};
  EXPECT_EQ(CreateSoftFontRecord(device.device(), 10, &unknown, FALSE, nullptr), nullptr);
  EXPECT_EQ(device.Create(0), nullptr);
  EXPECT_EQ(device.device()->softFonts.idMap[0], 0);
}

TEST(SoftFontDownload, AFontsFirstDownloadGoesAsPrinterDataThenJobData) {
  JobDevice tagged(0, nullptr, true);
  PclPdev* pdev = tagged.device();
  auto font = EngineFont();
  SoftFontRecord* record = CreateSoftFontRecord(pdev, 10, font->Get(), FALSE, nullptr);
  ASSERT_NE(record, nullptr);
  BeginFontDownload(pdev, record);
  EXPECT_EQ(pdev->output.currentDataOp, ULONG(STREAM_OP_PRINTER_DATA));
  ASSERT_GT(ReserveFontMemory(pdev, record, 64, nullptr), 0);
  EXPECT_EQ(pdev->output.currentDataOp, ULONG(STREAM_OP_JOB_DATA));
  EndFontDownload(pdev);
  // Once the font holds memory its downloads stay job data.
  BeginFontDownload(pdev, record);
  EXPECT_EQ(pdev->output.currentDataOp, ULONG(STREAM_OP_JOB_DATA));
  EndFontDownload(pdev);
}

TEST(SoftFontDownload, ABitmapRecordTakesTheMetricsOfTheNextRun) {
  SoftFontDevice device;
  SoftFontRecord* record = device.Create(10);
  ASSERT_NE(record, nullptr);
  auto again = FontObject::CopyOf(device.LastFont());
  ASSERT_TRUE(again);
  EXPECT_TRUE(RefreshSoftFontFile(device.device(), record, again->Get()));
  EXPECT_EQ(record->metrics, FONTOBJ_pifi(again->Get()));
}

TEST(SoftFontOutlines, AnOutlineRecordServesEverySizeOfItsFile) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  SoftFontRecord* record = device.Create(2000, TRUE);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->flags & kSoftFontBitmapOnly);
  ASSERT_NE(record->trueType, nullptr);
  EXPECT_NE(record->fontFile, nullptr);
  EXPECT_EQ(record->unbound, 1u);
  EXPECT_EQ(record->glyphIndexMode, 1u);
  EXPECT_TRUE(record->encodings & (1u << 1));  // a Unicode (3, 1) subtable
  ULONG space = 0;
  ASSERT_TRUE(LookupGlyph(record, 0x20, &space));
  EXPECT_NE(space, 0u);
  EXPECT_EQ(record->spaceGlyph, space);
  EXPECT_EQ(record->wideSpaceGlyph, 0);  // looked up only for the CJK character sets
  auto otherSize = EngineFont();
  EXPECT_EQ(FindSoftFontRecord(pdev, otherSize->Get(), TRUE), record);
  EXPECT_EQ(FindSoftFontRecord(pdev, otherSize->Get(), FALSE), nullptr);
}

TEST(SoftFontOutlines, TheEightBitFeatureMakesOutlineFontsBound) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  pdev->featureFlags |= kFeatureEightBitFonts;
  SoftFontRecord* record = device.Create(2000, TRUE);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->flags & kSoftFontBitmapOnly);
  EXPECT_EQ(record->unbound, 0u);
}

struct CharSetCase {
  const char* name;
  BYTE charSet;
  FLONG accelerators;  // of the run's string
  ULONG unbound;
  ULONG glyphIndexMode;
};

TEST(SoftFontOutlines, SymbolFontsAreBoundAndLookTheirCodesUp) {
  const CharSetCase cases[] = {
      {"ANSI", ANSI_CHARSET, 0, 1, 1},
      {"symbol", SYMBOL_CHARSET, 0, 0, 0},
      {"symbol with glyph indices", SYMBOL_CHARSET, SO_GLYPHINDEX_TEXTOUT, 0, 1},
  };
  for (const CharSetCase& c : cases) {
    SCOPED_TRACE(c.name);
    SoftFontDevice device;
    FONTOBJ* font = device.NewFont();
    FONTOBJ_pifi(font)->jWinCharSet = c.charSet;
    platform::engine::StringDescription text;
    text.glyphs = {36};
    text.positions = {{100, 100}};
    text.accelerators = c.accelerators;
    platform::engine::StringObject string(text, font);
    SoftFontRecord* record = CreateSoftFontRecord(device.device(), 2000, font, TRUE, string.Get());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->flags & kSoftFontBitmapOnly);
    EXPECT_EQ(record->unbound, c.unbound);
    EXPECT_EQ(record->glyphIndexMode, c.glyphIndexMode);
  }
}

TEST(SoftFontOutlines, AFileThatChangedSizeFailsAndAMovedFileIsParsedAgain) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  SoftFontRecord* record = device.Create(2000, TRUE);
  ASSERT_NE(record, nullptr);
  FONTOBJ* font = device.LastFont();
  EXPECT_TRUE(RefreshSoftFontFile(pdev, record, font));
  const BYTE* image = record->fontFile;
  // The same size at another address: parsed again from the new image.
  record->fontFile = image + 1;
  EXPECT_TRUE(RefreshSoftFontFile(pdev, record, font));
  EXPECT_EQ(record->fontFile, image);
  ASSERT_NE(record->trueType, nullptr);
  EXPECT_EQ(record->trueType->file, image);
  record->fontFileSize += 4;
  EXPECT_FALSE(RefreshSoftFontFile(pdev, record, font));
}

struct ReserveCase {
  const char* name;
  LONG budget;      // the printer memory left before the requests
  LONG otherBytes;  // memory of an older font (0: no other font)
  LONG ownBytes;    // what the requesting font holds already
  LONG request;
  LONG result;
  bool reset;  // the requesting font's own downloads were deleted
  bool otherSurvives;
};

TEST(SoftFontMemory, ReservationsEvictOthersThenTheFontsOwnDownloadsThenGiveUp) {
  const ReserveCase cases[] = {
      {"fits", 10000, 500, 500, 1000, 1500, false, true},
      {"evicts the other font", 2000, 1000, 500, 1200, 1700, false, false},
      {"resets its own downloads", 2000, 0, 1500, 1200, 1200, true, true},
      {"more than everything", 2000, 500, 500, 5000, -1, true, false},
      {"nothing to free", 2000, 0, 0, 5000, -1, false, true},
  };
  for (const ReserveCase& c : cases) {
    SCOPED_TRACE(c.name);
    SoftFontDevice device;
    PclPdev* pdev = device.device();
    pdev->printerMemory = c.budget;
    SoftFontRecord* other = c.otherBytes ? device.CreateHolding(10, {0}, c.otherBytes) : nullptr;
    SoftFontRecord* own = c.ownBytes ? device.CreateHolding(300, {0, 1}, c.ownBytes)
                                     : device.Create(300);
    ASSERT_NE(own, nullptr);
    MarkGlyphDownloaded(own, 7);
    LONG before = pdev->printerMemory;
    std::string ownDeleted = "\x1b*c" + std::to_string(SoftFontId(pdev, own, 0)) + "D\x1b*c2F";
    device.Sent();
    BOOL reset = FALSE;
    EXPECT_EQ(ReserveFontMemory(pdev, own, c.request, &reset), c.result);
    EXPECT_EQ(bool(reset), c.reset);
    if (other) {
      EXPECT_EQ(device.Holds(other), c.otherSurvives);
    }
    std::string sent = device.Sent();
    if (c.reset) {
      EXPECT_NE(sent.find(ownDeleted), std::string::npos) << sent;
      EXPECT_FALSE(GlyphDownloaded(own, 7));
      EXPECT_FALSE(SubFontDownloaded(own, 0));
    }
    // A refused reservation charges nothing; an accepted one exactly the request.
    LONG freed = (other && !c.otherSurvives ? c.otherBytes : 0) + (c.reset ? c.ownBytes : 0);
    EXPECT_EQ(pdev->printerMemory, before + freed - (c.result < 0 ? 0 : c.request));
    if (c.result < 0 && !c.ownBytes) {
      EXPECT_FALSE(own->holdsMemory);
    }
  }
}

struct DeletionCase {
  LONG kind;
  bool idleSurvives;
  bool holdingSurvives;
};

TEST(SoftFontDeletion, ScriptModesDeleteTheFontsHoldingMemoryOrAll) {
  const DeletionCase cases[] = {
      {0, true, true},   {1, true, false},  {2, true, false},
      {3, false, false}, {4, false, false}, {5, true, true},
  };
  for (const DeletionCase& c : cases) {
    SCOPED_TRACE(c.kind);
    SoftFontDevice device;
    SoftFontRecord* idle = device.Create(5);
    SoftFontRecord* holding = device.CreateHolding(5, {0});
    ASSERT_NE(holding, nullptr);
    MarkSubFontDownloaded(idle, 0);
    device.Sent();
    pdlDeleteSoftFonts(device.device(), c.kind);
    EXPECT_EQ(device.Holds(idle), c.idleSurvives);
    EXPECT_EQ(device.Holds(holding), c.holdingSurvives);
    std::string sent = device.Sent();
    EXPECT_EQ(sent.find("\x1b*c16383D\x1b*c2F") != std::string::npos, !c.idleSurvives) << sent;
    EXPECT_EQ(sent.find("\x1b*c16382D\x1b*c2F") != std::string::npos, !c.holdingSurvives) << sent;
  }
}

TEST(SoftFontDeletion, TheEndOfAJobDropsEveryRecordWithoutACommand) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  device.CreateHolding(5, {0});
  device.Create(5);
  LONG budget = pdev->printerMemory;
  device.Sent();
  pdev->documentFlags |= kJobOpened;
  pdlEndJobState(pdev);
  EXPECT_EQ(device.RecordCount(), 0);
  EXPECT_EQ(device.Sent().find("\x1b*c2F"), std::string::npos);
  EXPECT_EQ(pdev->printerMemory, budget + 100);
  // The map is empty again: the next job's first font is 16383.
  SoftFontRecord* next = device.Create(5);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(SoftFontId(pdev, next, 0), 16383u);
}

TEST(SoftFontReset, AResetDeviceContinuesTheCounterTheMapAndTheRecords) {
  SoftFontDevice before;
  SoftFontRecord* carried = before.CreateHolding(600, {0}, 1000);
  ASSERT_NE(carried, nullptr);
  ULONG sequence = before.device()->softFonts.sequence;
  SoftFontDevice after;
  LONG budget = after.device()->printerMemory;
  before.device()->documentFlags |= kDocumentStarted;
  ASSERT_TRUE(pdlResetPDEV(before.core(), after.core()));

  PclPdev* pdev = after.device();
  EXPECT_EQ(before.device()->softFonts.records, nullptr);
  EXPECT_EQ(before.RecordCount(), 0);
  EXPECT_TRUE(after.Holds(carried));
  EXPECT_EQ(carried->owner, pdev);
  EXPECT_EQ(pdev->printerMemory, budget - 1000);
  SoftFontRecord* next = after.Create(5);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->sequence, sequence);
  EXPECT_EQ(SoftFontId(pdev, next, 0), 16380u);
}

TEST(SoftFontSelection, EachSelectionIsSentOnceUntilItIsForgotten) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  SoftFontRecord* record = device.Create(600);
  ASSERT_NE(record, nullptr);
  device.Sent();
  SelectSoftFontPcl(pdev, record, 260, TRUE);
  SelectSoftFontPcl(pdev, record, 300, TRUE);
  EXPECT_TRUE(Once(device.Sent(), "\x1b*c16382D\x1b(016382X"));
  SelectSoftFontHpgl(pdev, record, 0);
  SelectSoftFontHpgl(pdev, record, 1);
  EXPECT_TRUE(Once(device.Sent(), "FI16383;SS"));
  // A header announces its ID and makes the next selection go out again.
  AnnounceSoftFontId(pdev, record, 260, TRUE);
  SelectSoftFontPcl(pdev, record, 260, TRUE);
  std::string sent = device.Sent();
  EXPECT_NE(sent.find("\x1b*c16382D"), std::string::npos);
  EXPECT_TRUE(Once(sent, "\x1b(016382X"));
  ForgetSoftFontHpgl(pdev);
  SelectSoftFontHpgl(pdev, record, 0);
  EXPECT_TRUE(Once(device.Sent(), "FI16383;SS"));
}

TEST(SoftFontSelection, RasterModeKeepsTheSecondaryDownloadSelectionApart) {
  SoftFontDevice device;
  PclPdev* pdev = device.device();
  SoftFontRecord* record = device.Create(5);
  ASSERT_NE(record, nullptr);
  pdev->rasterMode = TRUE;
  SelectSoftFontPcl(pdev, record, 0, FALSE);
  EXPECT_EQ(pdev->text.pclSecondFont, 1u);
  EXPECT_EQ(pdev->text.pclFont, 0u);
  SelectSoftFontPcl(pdev, record, 0, TRUE);
  EXPECT_EQ(pdev->text.pclFont, 1u);
  ForgetSoftFontSelection(pdev, FALSE);
  EXPECT_EQ(pdev->text.pclSecondFont, 0u);
  EXPECT_EQ(pdev->text.pclFont, 1u);
  pdev->rasterMode = FALSE;
  ForgetSoftFontSelection(pdev, FALSE);
  EXPECT_EQ(pdev->text.pclFont, 0u);
}

}  // namespace
