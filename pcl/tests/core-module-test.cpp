// The core module: its table, its first call and shutdown, the answers of the slots whose Parts
// come later, and the plain-job query.
#include <gtest/gtest.h>

#include <memory>

#include <platform/engine.h>

#include "pcl/pcl-private.h"
#include "settings/model/model-data.h"

namespace {

constexpr ULONG kHeapTag = platform::engine::PoolTag("Dqvh");
// An arbitrary value set as the last error before a call, so that any write to the last error
// shows.
constexpr ULONG kUntouchedError = 1234;

class CoreModule : public ::testing::Test {
 protected:
  // The table, heap, module handle and semaphore belong to the process, not to the fixture.
  // Shutting down after each test makes the next pdlGetFuncTable a first call again, even when an
  // assertion ended the test early.
  void TearDown() override { pdlDisableDriver(); }
};

TEST_F(CoreModule, TheTableFillsTheSlotsTheCoreImplements) {
  CoreFunctionTable* table = pdlGetFuncTable(nullptr);
  ASSERT_NE(table, nullptr);
  for (int slot = 0; slot < kCoreSlotCount; ++slot) {
    // The empty slots are the draw escape and the range from kCoreQuerySpoolType up to 48. Slots
    // from 49 on must be filled again, so a slot that gains or loses its function needs this
    // condition changed too.
    bool empty = slot == kCoreDrawEscape || (slot >= kCoreQuerySpoolType && slot < 49);
    EXPECT_EQ(table->slots[slot] == nullptr, empty) << slot;
  }
  EXPECT_EQ(table->slots[kCoreEvaluateExpression],
            reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&pdlEvaluateExpression)));
  EXPECT_EQ(table->dataWord, 0u);
  // Zero means that the first call has been made. Shutdown sets the word back to 1, which the next
  // test checks.
  EXPECT_EQ(table->firstCall, 0u);
}

TEST_F(CoreModule, TheFirstCallInitialisesAndShutdownReturnsToTheStart) {
  // The handles are never used as handles, only compared, so any two different non-null values do.
  HANDLE first = reinterpret_cast<HANDLE>(0x10);
  HANDLE second = reinterpret_cast<HANDLE>(0x20);
  CoreFunctionTable* table = pdlGetFuncTable(first);
  HSEMAPHORE glyphSets = pdlGlyphSetListSemaphore();
  EXPECT_NE(glyphSets, nullptr);
  EXPECT_EQ(pdlModuleHandle(), first);
  void* block = pdlAlloc(100);
  ASSERT_NE(block, nullptr);
  // A later call only keeps the handle: the heap and its block stay.
  EXPECT_EQ(pdlGetFuncTable(second), table);
  EXPECT_EQ(pdlModuleHandle(), second);
  EXPECT_EQ(pdlGlyphSetListSemaphore(), glyphSets);
  // The one block is the allocation made before the second call. A repeated initialisation would
  // have reset the count to 0.
  EXPECT_EQ(pdlHeapBlocksInUse(), 1);

  // Shutdown goes through the table's slot, as a user of the table would call it. The table must
  // outlive it, because firstCall is read through the same pointer afterwards.
  CoreSlotFunction<CoreDisableDriverFunction>(table, kCoreDisableDriver)();
  EXPECT_EQ(table->firstCall, 1u);
  EXPECT_EQ(pdlGlyphSetListSemaphore(), nullptr);
  EXPECT_EQ(pdlModuleHandle(), nullptr);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 0u);

  EXPECT_EQ(pdlGetFuncTable(first), table);
  EXPECT_EQ(table->firstCall, 0u);
  EXPECT_NE(pdlGlyphSetListSemaphore(), nullptr);
  // The 100-byte block was never freed; shutdown dropped it along with its arena. The new heap
  // therefore starts at zero blocks, and its first allocation takes one new pool block from the
  // engine.
  EXPECT_EQ(pdlHeapBlocksInUse(), 0);
  EXPECT_NE(pdlAlloc(100), nullptr);
  EXPECT_EQ(platform::engine::LivePoolBlocks(kHeapTag), 1u);
}

TEST_F(CoreModule, LaterPartsSlotsDeclineWithoutALastError) {
  CoreFunctionTable* table = pdlGetFuncTable(nullptr);
  EngSetLastError(kUntouchedError);
  struct Answer {
    int slot;
    LONG_PTR answer;
    LONG_PTR expected;
  };
  // The slot is called while this array is being initialised, so the last error checked below
  // already reflects the call.
  const Answer answers[] = {
      {10, CoreSlotFunction<decltype(&pdlGetGlyphMode)>(table, kCoreGetGlyphMode)(nullptr, nullptr),
       FO_GLYPHBITS},
  };
  for (const Answer& answer : answers) EXPECT_EQ(answer.answer, answer.expected) << answer.slot;
  EXPECT_EQ(EngGetLastError(), kUntouchedError);
}

TEST_F(CoreModule, DocumentSlotsRefuseASurfaceWithoutADeviceOfTheCore) {
  CoreFunctionTable* table = pdlGetFuncTable(nullptr);
  auto record = std::make_unique<PclPdev>();  // zeroed: no signature
  SURFOBJ foreign{};
  // This surface points to readable memory holding a zeroed record, while the other has a null
  // dhpdev. The slots must therefore refuse both a null device and one whose contents do not
  // identify it.
  foreign.dhpdev = reinterpret_cast<DHPDEV>(record.get());
  SURFOBJ none{};
  WCHAR name[] = u"Report";
  for (SURFOBJ* surface : {&foreign, &none}) {
    struct Call {
      int slot;
      BOOL result;
    };
    // The calls run in order as the array is built; the loop after it only compares their results.
    const Call calls[] = {
        {12, CoreSlotFunction<decltype(&pdlStartDoc)>(table, kCoreStartDoc)(surface, name, 1)},
        {13, CoreSlotFunction<decltype(&pdlStartPage)>(table, kCoreStartPage)(surface)},
        {14, CoreSlotFunction<decltype(&pdlSendPage)>(table, kCoreSendPage)(surface)},
        {15, CoreSlotFunction<decltype(&pdlEndDoc)>(table, kCoreEndDoc)(surface, 0)},
        {6, CoreSlotFunction<decltype(&pdlTextOut)>(table, kCoreTextOut)(
                surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                0x0D0D)},
    };
    for (const Call& call : calls) {
      EXPECT_FALSE(call.result) << call.slot;
    }
    POINTL point{5, 5};
    EXPECT_FALSE(CoreSlotFunction<decltype(&pdlNextBand)>(table, kCoreNextBand)(surface, &point));
    EXPECT_EQ(CoreSlotFunction<decltype(&pdlEscape)>(table, kCoreEscape)(surface, 20, 0, nullptr, 0,
                                                                         nullptr),
              0u);
    // Clearing the last error first ensures that the code checked next was set by this pdlStartDoc
    // call and not left by an earlier one.
    EngSetLastError(0);
    EXPECT_FALSE(pdlStartDoc(surface, name, 1));
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    // The blits refuse it too.
    RECTL rect = {0, 0, 8, 8};
    POINTL origin = {0, 0};
    const Call blits[] = {
        {22, CoreSlotFunction<decltype(&pdlBitBlt)>(table, kCoreBitBlt)(
                 surface, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                 nullptr, 0xCCCC)},
        {23, CoreSlotFunction<decltype(&pdlStretchBlt)>(table, kCoreStretchBlt)(
                 surface, surface, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &rect,
                 nullptr, 3)},
        {24, CoreSlotFunction<decltype(&pdlCopyBits)>(table, kCoreCopyBits)(
                 surface, surface, nullptr, nullptr, &rect, &origin)},
    };
    for (const Call& call : blits) {
      EXPECT_FALSE(call.result) << call.slot;
    }
    EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  }
  // A refused call must not leave traces in the foreign record: despite the name passed to the
  // start-document slot, the flags stay zero and the name stays empty.
  EXPECT_EQ(record->documentFlags, 0u);
  EXPECT_EQ(record->pdev.documentName[0], '\0');
}

TEST_F(CoreModule, PlainJobQueryTellsFontDownloadsAndMacroJobsApart) {
  auto instance = std::make_unique<DriverInstance>();
  instance->itemIdToSettingOffset = &ItemIdToSettingOffset;
  auto settings = std::make_unique<CompleteDevmode>();
  CoreFunctionTable* table = pdlGetFuncTable(nullptr);
  auto query = CoreSlotFunction<CoreIsPlainPrintJobFunction>(table, kCoreIsPlainPrintJob);
  struct Case {
    BOOL downloadingFont;
    LONG macroMode;
    LONG result;
    int plain;
  };
  // Without a font download, modes 2, 3 and 4 return 0 and set plain to 1; the modes around them,
  // -1 and 5 included, return 1 and set plain to 0. A font download gives 0 and 1 whatever the
  // mode: mode 0 changes its answer, mode 3 keeps it.
  const Case cases[] = {
      {FALSE, 0, 1, 0}, {FALSE, 1, 1, 0},  {FALSE, 2, 0, 1}, {FALSE, 3, 0, 1}, {FALSE, 4, 0, 1},
      {FALSE, 5, 1, 0}, {FALSE, -1, 1, 0}, {TRUE, 0, 0, 1},  {TRUE, 3, 0, 1},
  };
  for (const Case& c : cases) {
    settings->fDownloadingFont = c.downloadingFont;
    settings->iMacroMode = c.macroMode;
    // Neither expected answer is -7, so the query has to write the output in both outcomes.
    int plain = -7;
    EXPECT_EQ(query(instance.get(), settings.get(), nullptr, &plain), c.result)
        << c.downloadingFont << " " << c.macroMode;
    EXPECT_EQ(plain, c.plain) << c.downloadingFont << " " << c.macroMode;
  }
}

}  // namespace

namespace {

TEST(PrinterMemory, TakingAndGivingReportWhetherBudgetRemains) {
  auto device = std::make_unique<PclPdev>();
  device->printerMemory = 0x80000;
  EXPECT_TRUE(pdlHasPrinterMemory(device.get()));
  // The result tells whether a positive budget is left, not whether the request was covered.
  // 0x80000 less 0x7FFFF leaves 1, which is true; taking that last 1 succeeds in full but leaves
  // 0, which is false.
  EXPECT_TRUE(pdlTakePrinterMemory(device.get(), 0x7FFFF));
  EXPECT_FALSE(pdlTakePrinterMemory(device.get(), 1));
  EXPECT_FALSE(pdlHasPrinterMemory(device.get()));
  EXPECT_FALSE(pdlTakePrinterMemory(device.get(), 0x10000));
  // The amount is subtracted even when nothing is left, so the budget goes into debt. Giving back
  // 0x10001 then brings it to 1, the smallest value that counts as remaining.
  EXPECT_EQ(device->printerMemory, -0x10000);
  EXPECT_TRUE(pdlGivePrinterMemory(device.get(), 0x10001));
  // The count stays within its 32 bits instead of wrapping round.
  EXPECT_TRUE(pdlGivePrinterMemory(device.get(), 0x7FFFFFFF));
  // 1 + 0x7FFFFFFF would be one past the largest LONG, so the count stops at the maximum.
  EXPECT_EQ(device->printerMemory, 0x7FFFFFFF);
  device->printerMemory = -0x7FFFFFFF;
  EXPECT_FALSE(pdlTakePrinterMemory(device.get(), 0x7FFFFFFF));
  // The exact difference would be -0xFFFFFFFE, far below the range, so the count stops at the
  // smallest LONG.
  EXPECT_EQ(device->printerMemory, LONG(0x80000000));
}

}  // namespace
