// Job, page and band control on an enabled device whose model's command sequences are hand-made
// markers ("<job-start>", ...), so that the order in which they run shows in the output.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pcl/drawing-private.h"
#include "pcl/pcl-private.h"
#include "pcl/testing/job-fixture.h"
#include "pcl/testing/kernel-instance-fixture.h"
#include "settings/model/model-settings.h"
#include "shared/command-script.h"

namespace {

using job_tests::JobDevice;

// A sequence that writes its name in PCL.
class MarkerSequence {
 public:
  // The script is two steps: emit the one command that covers the name's characters, then end.
  // Running it therefore leaves exactly the name in the output and nothing else.
  explicit MarkerSequence(const char* name) : name_(name) {
    // The length is given apart from the pointer, so the string's closing zero byte is not part of
    // the command.
    command_ = {0, reinterpret_cast<const BYTE*>(name_.data()), ULONG(name_.size()),
                kCommandLanguagePcl};
    cell_ = &command_;
    instructions_[0].opcode = kScriptEmit;
    instructions_[0].operand.command = &cell_;
    instructions_[1].opcode = kScriptEnd;
    instructions_[1].operand.value = 0;
  }
  // Copying is ruled out because the command, the cell and the first instruction hold addresses
  // inside this object. A copied script would still point into the object it came from and dangle
  // once that was gone.
  MarkerSequence(const MarkerSequence&) = delete;
  MarkerSequence& operator=(const MarkerSequence&) = delete;
  const CommandSequence* get() const { return instructions_; }

 private:
  // Owns the bytes that the command points to, so it must not change after construction.
  std::string name_;
  OptionCommand command_{};
  // The emit instruction takes the address of this pointer, not of the command itself, so the
  // pointer has to live as long as the script does.
  const OptionCommand* cell_ = nullptr;
  ScriptInstruction instructions_[2] = {};
};

// A model whose job, page and font-download sequences are markers.
struct MarkedModel {
  // The descriptor below points at these sequences and at the font record, so a model has to
  // outlive the device made from it. The tests declare the model first, which destroys it last.
  MarkerSequence jobStart{"<job-start>"};
  MarkerSequence jobEnd{"<job-end>"};
  MarkerSequence pageStart{"<page-start>"};
  MarkerSequence pageEnd{"<page-end>"};
  MarkerSequence fontJobStart{"<font-job-start>"};
  MarkerSequence fontPageEnd{"<font-page-end>"};
  FontSequenceTable fontSequences{};
  FontDownloadRecord fontRecord{};
  std::unique_ptr<ModelDescriptor> descriptor = CopyOfDescriptor(0);

  MarkedModel() {
    descriptor->jobStartCommands = jobStart.get();
    descriptor->jobEndCommands = jobEnd.get();
    descriptor->pageStartCommands = pageStart.get();
    descriptor->pageEndCommands = pageEnd.get();
    // A font record the model already has is copied first, so the fields not set below keep its
    // values. Without one they stay zero.
    if (const auto* own = static_cast<const FontDownloadRecord*>(descriptor->fontDownloadRecord))
      fontRecord = *own;
    fontRecord.kind = kFontDownloadRecordKind;
    fontRecord.size = kFontDownloadRecordSize;
    // Only slots 0 and 5 are filled and the others stay null. In a font download job slot 0 comes
    // out where the job start would be, and slot 5 just before the job end.
    fontSequences.sets[0] = fontJobStart.get();
    fontSequences.sets[5] = fontPageEnd.get();
    fontRecord.sequences = &fontSequences;
    descriptor->fontDownloadRecord = &fontRecord;
  }
};

const char kRasterFollowsOrientation[] = "\x1b*r0F";
const char kSourceTransparent[] = "\x1b*v0n1O";

// What a page without any drawing writes: the transparency command falls between the page's two
// sequences.
std::string Page() { return std::string("<page-start>") + kSourceTransparent + "<page-end>"; }

LPWSTR Name(const char16_t* name) { return const_cast<LPWSTR>(name); }

TEST(JobControl, InvalidDevicesFailWithError87) {
  SURFOBJ surface{};
  POINTL origin{};
  using Call = BOOL (*)(SURFOBJ*);
  // Lambdas without captures convert to plain function pointers, so the calls that take further
  // arguments fit the same table as those that take only the surface.
  Call calls[] = {[](SURFOBJ* s) { return pdlStartDoc(s, nullptr, 1); }, pdlStartPage, pdlSendPage,
                  [](SURFOBJ* s) { return pdlEndDoc(s, 0); }};
  for (Call call : calls) {
    // Cleared before each call, so that an 87 left by the call before cannot pass for this one's.
    EngSetLastError(0);
    EXPECT_FALSE(call(&surface));
    EXPECT_EQ(EngGetLastError(), 87u);
  }
  // Here the surface itself is null, not just empty, and only the return value is checked.
  EXPECT_FALSE(pdlNextBand(nullptr, &origin));
}

TEST(JobControl, TwoPagesOpenTheJobOnce) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  // The expected output holds for macro mode 0 only; mode 1 drops the raster and transparency
  // commands and the second page.
  ASSERT_EQ(job.settings()->iMacroMode, 0);
  ASSERT_TRUE(pdlStartDoc(job.surface(), Name(u"Report"), 7));
  // Starting the document writes nothing yet: the job sequence waits for the first page.
  EXPECT_EQ(job.TakeWritten(), "");
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ASSERT_TRUE(pdlSendPage(job.surface()));
  EXPECT_EQ(job.TakeWritten(), std::string("<job-start>") + kRasterFollowsOrientation + Page());
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ASSERT_TRUE(pdlSendPage(job.surface()));
  // The second page brings neither the job start nor the raster command again.
  EXPECT_EQ(job.TakeWritten(), Page());
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  EXPECT_EQ(job.TakeWritten(), "<job-end>");
  EXPECT_EQ(job.core()->pageCounter, 2);
  EXPECT_EQ(job.device()->documentFlags & (kDocumentStarted | kJobOpened | kPageOpen), 0u);
}

TEST(JobControl, ADocumentWithoutPagesSendsNoJobSequence) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  // The job was never opened, so the end of the document has nothing to close.
  EXPECT_EQ(job.TakeWritten(), "");

  // A model that opens the job at the start of the document closes it at the end.
  job.device()->featureFlags |= 0x4;
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 2));
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  EXPECT_EQ(job.TakeWritten(),
            std::string("<job-start>") + kRasterFollowsOrientation + "<job-end>");
}

TEST(JobControl, MacroModeSendsOnlyTheFirstPage) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  job.settings()->iMacroMode = 1;
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ASSERT_TRUE(pdlSendPage(job.surface()));
  // Neither the raster command nor the transparency command is sent in this mode, unlike on a
  // normal first page.
  EXPECT_EQ(job.TakeWritten(), "<job-start><page-start><page-end>");
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ASSERT_TRUE(pdlSendPage(job.surface()));
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  // Suppression covers the second page and the job end as well, and the flag is cleared once the
  // document has ended.
  EXPECT_EQ(job.TakeWritten(), "");
  EXPECT_EQ(job.device()->documentFlags & kOutputSuppressed, 0u);
}

TEST(JobControl, AFontDownloadJobOpensAtTheStartAndHasNoPageSequences) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  job.settings()->fDownloadingFont = TRUE;
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  ASSERT_TRUE(pdlStartPage(job.surface()));
  ASSERT_TRUE(pdlSendPage(job.surface()));
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  // The normal job start, both page sequences and the transparency command are absent, while the
  // normal job end is still sent.
  EXPECT_EQ(job.TakeWritten(), std::string("<font-job-start>") + kRasterFollowsOrientation +
                                   "<font-page-end><job-end>");
  // The page is counted although its page sequences were not sent.
  EXPECT_EQ(job.core()->pageCounter, 1);
}

TEST(JobControl, DocumentNameIsStoredSafely) {
  struct Case {
    const char16_t* name;
    std::string stored;
  } cases[] = {
      {u"Q1\nreport", "Q1*report"},
      {u"tab\tstays", "tab\tstays"},
      {u"say \"hi\"", "say *hi*"},
  };
  JobDevice job;
  for (const Case& test : cases) {
    ASSERT_TRUE(pdlStartDoc(job.surface(), Name(test.name), 1));
    EXPECT_EQ(std::string(job.core()->documentName), test.stored);
    // Each document is ended before the next name is tried on the same device.
    pdlEndDoc(job.surface(), 0);
  }
  // A name of 200 characters is cut to 158, and the stored text still ends in a zero byte.
  std::u16string longName(200, u'n');
  ASSERT_TRUE(pdlStartDoc(job.surface(), Name(longName.c_str()), 1));
  EXPECT_EQ(std::string(job.core()->documentName), std::string(158, 'n'));
}

TEST(JobControl, PageCountersAreMirroredIntoTheSettings) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  // This points into the live settings, so the later checks see each update without fetching it
  // again.
  const RuntimeSettings* runtime = RuntimePartOf(job.instance(), job.settings());
  EXPECT_EQ(runtime->iPhysicalPageNumber, 1);
  EXPECT_EQ(runtime->iJobPageNumber, 1);
  EXPECT_EQ(runtime->iCopyNumber, 1);
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(pdlStartPage(job.surface()));
    ASSERT_TRUE(pdlSendPage(job.surface()));
  }
  // The counters start at 1 and go up with each page sent, so after two pages they stand at 3, the
  // number of the next page.
  EXPECT_EQ(runtime->iPhysicalPageNumber, 3);
  EXPECT_EQ(runtime->iJobPageNumber, 3);
  // A nonzero total is put in by hand, so that the 0 expected below shows a reset and not a value
  // that was never set.
  job.device()->counters.totalJobPages = 9;
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  EXPECT_EQ(runtime->iPhysicalPageNumber, 1);
  EXPECT_EQ(runtime->iTotalJobPages, 0);
  EXPECT_EQ(job.device()->counters.savedJobPageNumber, -1);
  // The end of the document forgets the previous page's settings.
  const BYTE* previous = reinterpret_cast<const BYTE*>(pdlPreviousSettingsCopy(job.device()));
  // The first and the last byte are both checked to show that the fill spans the whole settings
  // size.
  EXPECT_EQ(previous[0], 0xFF);
  EXPECT_EQ(previous[job.core()->cbSettings - 1], 0xFF);
}

TEST(JobControl, ThePageStartCopiesTheSettingsForTheNextPage) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  ASSERT_TRUE(pdlStartPage(job.surface()));
  EXPECT_EQ(memcmp(pdlPreviousSettingsCopy(job.device()), job.settings(), job.core()->cbSettings),
            0);
  ASSERT_TRUE(pdlSendPage(job.surface()));
  // With the flag off, the page start leaves the copy alone, so the 3 copies set next must not
  // appear in it.
  job.device()->copyAtPageStart = FALSE;
  job.settings()->dm.dmCopies = 3;
  ASSERT_TRUE(pdlStartPage(job.surface()));
  EXPECT_NE(pdlPreviousSettingsCopy(job.device())->dm.dmCopies, 3);
}

TEST(JobControl, ThreeBandsThenThePageClosing) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  constexpr LONG kBandHeight = 10;
  // A row of 128 pixels at one bit each takes 16 bytes. The buffer starts at 0, so the 0xFF seen
  // after the page start was written by that call.
  std::vector<BYTE> bits(16 * kBandHeight, 0);
  SURFOBJ* band = job.surface();
  band->sizlBitmap = {128, kBandHeight};
  band->pvBits = bits.data();
  band->cjBits = ULONG(bits.size());
  job.device()->rasterMode = TRUE;
  // Three bands of 10 rows fill the printable height exactly, so the origins run 0, 10, 20 and the
  // third pdlNextBand finds no band left.
  job.core()->pageGeometry.printableHeight = 3 * kBandHeight;

  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  ASSERT_TRUE(pdlStartPage(band));
  EXPECT_EQ(bits[0], 0xFF);  // the band starts white
  POINTL origin{};
  ASSERT_TRUE(pdlStartBanding(band, &origin));
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  const LONG expected[] = {kBandHeight, 2 * kBandHeight, -1};
  for (LONG y : expected) {
    // Changes a byte of the white band, so the band has something to print and the 0xFF expected
    // afterwards proves that it was cleared again.
    bits[5] = 0;
    ASSERT_TRUE(pdlNextBand(band, &origin));
    EXPECT_EQ(origin.y, y);
    // Both coordinates become -1 when the page has no more bands.
    EXPECT_EQ(origin.x, y < 0 ? -1 : 0);
    if (y >= 0) {
      EXPECT_EQ(bits[5], 0xFF);  // the next band starts white
    }
  }
  // The last pdlNextBand closed the page without a pdlSendPage, so buffered output is flushed
  // before it is read.
  pdlFlushOutput(job.device());
  std::string written = job.TakeWritten();
  EXPECT_EQ(written.substr(written.size() - strlen("<page-end>")), "<page-end>");
  EXPECT_EQ(job.device()->documentFlags & kPageHasOutput, 0u);
}

TEST(JobControl, ThePagesFirstBandSetsTheDefaultLogicalOperationOnce) {
  MarkedModel model;
  JobDevice job(0, model.descriptor.get());
  constexpr LONG kBandHeight = 10;
  std::vector<BYTE> bits(16 * kBandHeight, 0xFF);
  SURFOBJ* band = job.surface();
  band->sizlBitmap = {128, kBandHeight};
  band->pvBits = bits.data();
  band->cjBits = ULONG(bits.size());
  job.device()->rasterMode = TRUE;
  // Two bands of 10 rows: the first pdlNextBand moves to row 10 and the second ends the page.
  job.core()->pageGeometry.printableHeight = 2 * kBandHeight;
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  ASSERT_TRUE(pdlStartPage(band));
  POINTL origin{};
  ASSERT_TRUE(pdlStartBanding(band, &origin));
  ASSERT_TRUE(pdlNextBand(band, &origin));
  ASSERT_TRUE(pdlNextBand(band, &origin));
  pdlFlushOutput(job.device());
  std::string written = job.TakeWritten();
  size_t first = written.find("\x1b*l252O");
  EXPECT_NE(first, std::string::npos);
  // The search resumes one character past the first match, so a second command from the other band
  // would be found.
  EXPECT_EQ(written.find("\x1b*l252O", first + 1), std::string::npos);
  // The band's operation ended: the next drawing sets its own logical operation.
  EXPECT_FALSE(job.device()->hpgl.mergeControlDone);
}

TEST(JobControl, EachDocumentDownloadsItsShadesAgain) {
  JobDevice job;
  PclPdev* device = job.device();
  ASSERT_TRUE(pdlStartDoc(job.surface(), nullptr, 1));
  // Marks shade 5 as downloaded and selected by hand, without any drawing; the end of the document
  // must undo both.
  device->brushes.downloadedShades[5] = 1;
  device->brushes.pclShade = 5;
  ASSERT_TRUE(pdlEndDoc(job.surface(), 0));
  EXPECT_EQ(device->brushes.downloadedShades[5], 0);
  EXPECT_EQ(device->brushes.pclShade, kUnknownShade);
}

TEST(PrinterState, EnableLeavesEveryDrawingCacheUnknown) {
  JobDevice job;
  PclPdev* device = job.device();
  // The caches are set to values no real state has, so the first drawing cannot take its own
  // setting for one already sent.
  EXPECT_EQ(device->cursor.position.x, -1);
  EXPECT_EQ(device->cursor.position.y, -1);
  EXPECT_EQ(device->hpgl.penPosition.x, -1);
  EXPECT_FALSE(device->hpgl.mergeCodeValid);
  EXPECT_EQ(device->hpgl.penWidth, kUnknownPenWidth);
  EXPECT_EQ(device->hpgl.lineType, kUnknownLineState);
  EXPECT_EQ(device->hpgl.miterLimit, -1.0f);
  EXPECT_EQ(device->hpgl.inputWindow.left, -1);
  EXPECT_EQ(device->hpgl.pixelPlacement, kUnknownPixelPlacement);
  EXPECT_EQ(device->printerState.rgbForeground, kFlushedForeground);
  EXPECT_EQ(device->printerState.sourceTransparency, kUnknownSourceTransparency);
  EXPECT_EQ(device->brushes.pclShade, kUnknownShade);
  EXPECT_EQ(device->brushes.hatches[31].hatchStyle, 0xFFFFFFFFu);
  // The model's values the drawing keeps.
  EXPECT_EQ(device->brushes.greyWeights, 0x001C974Du);
  EXPECT_EQ(device->hpgl.lineWidthRounding, 2);
}

TEST(PrinterState, APageForgetsPositionsAndLinesButNotDirectionMiterOrShade) {
  JobDevice job;
  PclPdev* device = job.device();
  // Every cache gets a known value first, so that whatever a reset clears or keeps can be told
  // apart.
  device->cursor.position = {5, 5};
  device->cursor.printDirection = 90;
  device->hpgl.penPosition = {5, 5};
  device->hpgl.mergeCode = 240;
  device->hpgl.mergeCodeValid = TRUE;
  device->hpgl.mergeControlDone = TRUE;
  device->hpgl.penWidth = 430;
  device->hpgl.miterLimit = 10.0f;
  device->hpgl.pixelPlacement = 1;
  device->brushes.pclShade = kShadeBlack;
  // The reset for a page; direction, miter limit and shade come through it unchanged.
  pdlResetCursorState(device);
  EXPECT_EQ(device->cursor.position.x, -1);
  EXPECT_EQ(device->hpgl.penPosition.y, -1);
  EXPECT_FALSE(device->hpgl.mergeCodeValid);
  EXPECT_FALSE(device->hpgl.mergeControlDone);
  EXPECT_EQ(device->hpgl.penWidth, kUnknownPenWidth);
  EXPECT_EQ(device->hpgl.pixelPlacement, kUnknownPixelPlacement);
  EXPECT_EQ(device->cursor.printDirection, 90);
  EXPECT_EQ(device->hpgl.miterLimit, 10.0f);
  EXPECT_EQ(device->brushes.pclShade, kShadeBlack);
  // The full reset also clears the three values that the page reset kept.
  pdlResetPrinterState(device);
  EXPECT_EQ(device->cursor.printDirection, 0);
  EXPECT_EQ(device->hpgl.miterLimit, -1.0f);
  EXPECT_EQ(device->brushes.pclShade, kUnknownShade);
}

}  // namespace
