// The module's table and heap, the discarding writer, the slots that answer alone and the
// model's page actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/root.h>

#include "recorder/recorder-private.h"
#include "recorder/testing/recorder-fixture.h"
#include "shared/finishing-model.h"
#include "shared/rule-stream.h"

namespace {

// Drives the recorder's entry points first as linked functions and then through the loaded driver
// image, which brings a table of its own. The function table's firstCall drops to 0 when the table
// is fetched and returns to 1 when the driver is disabled. The tests in between enable a recording
// device on a RecorderInstance, run page actions or call slots on it, and disable it before they
// end. Page actions report through a callback that appends to the shared list of events, which has
// to be cleared before each run that is checked.
TEST(RecorderModuleTest, FirstTableCallSetsUpTheHeapOnce) {
  RecorderFuncTable* table = jfGetFuncTable();
  EXPECT_EQ(table->firstCall, 0u);
  void* block = pdlAlloc(64);
  EXPECT_NE(block, nullptr);
  // A second fetch must neither move the table nor set up the heap again, since the block
  // allocated before it is still in use and is freed after it.
  EXPECT_EQ(jfGetFuncTable(), table);
  pdlFree(block);
  jfDisableDriver();
  EXPECT_EQ(table->firstCall, 1u);
}

TEST(RecorderModuleTest, WriterDiscardsAndReportsEveryByte) {
  BYTE data[3] = {1, 2, 3};
  // The count returned is the count passed in, and the null device shows that the writer needs no
  // device to answer.
  EXPECT_EQ(jfWriteDev(nullptr, 2, data, sizeof data), 3u);
  EXPECT_EQ(jfWriteDev(nullptr, 7, nullptr, 0), 0u);
}

}  // namespace

namespace page_actions {

using recorder_tests::Enabled;
using recorder_tests::RecorderInstance;

constexpr ModelRuleStream kHolds[] = {kRuleOne, kRuleEnd};
// The operator follows its operand, so this stream negates the one that holds.
constexpr ModelRuleStream kFails[] = {kRuleOne, kRuleNot, kRuleEnd};

std::vector<LONG_PTR> events;
// Packs the event and the page into one number, so that a single comparison checks both: event 11
// on page 3 becomes 11003. This stays unambiguous while the page is below 1000.
void RecordEvent(DriverInstance*, void*, CompleteDevmode*, int eventId, void*, LONG_PTR page) {
  events.push_back(eventId * 1000 + page);
}

TEST(PageActions, BranchesRunTheirListAndComeBack) {
  RecorderInstance kernel;
  PageActionEvent first = {11, nullptr}, second = {22, nullptr}, third = {33, nullptr},
                  last = {44, nullptr};
  // Both branches share these two lists. The return action at the end of each leads back to the
  // action after the branch in the calling list.
  const PageAction whenHolds[] = {{kPageActionHostEvent, &first}, {kPageActionReturn, nullptr}};
  const PageAction otherwise[] = {{kPageActionHostEvent, &second}, {kPageActionReturn, nullptr}};
  PageActionBranch holds = {kHolds, whenHolds, otherwise};
  PageActionBranch fails = {kFails, whenHolds, otherwise};
  // The first branch holds and gives 11, then 33 follows directly. The unknown action 99 is passed
  // over, the second branch fails and gives 22, and the hook reports no event. The end action
  // stops the run before the last entry, so 44 must not appear.
  const PageAction start[] = {
      {kPageActionBranch, &holds},
      {kPageActionHostEvent, &third},
      {99, nullptr},
      {kPageActionBranch, &fails},
      {kPageActionAddOnHook, reinterpret_cast<void*>(5151)},
      {kPageActionEnd, nullptr},
      {kPageActionHostEvent, &last},
  };
  // A copy, so that the new start list does not change the shared model. The instance keeps the
  // copy's address, so the copy has to live until the device is disabled.
  FinishingModel model = kFinishingModel;
  model.startPageActions = start;
  kernel.instance()->jobFinishingModelRecord = &model;
  kernel.instance()->sendCancelJobMarker = RecordEvent;
  Enabled enabled = kernel.Enable(&kernel.FinishingSettings()->dm);
  ASSERT_NE(enabled.device, nullptr);
  enabled.device->pageCounter = 3;
  events.clear();
  jfRunPageActions(enabled.device, kStartPageActions);
  EXPECT_EQ(events, (std::vector<LONG_PTR>{11003, 33003, 22003}));
  // The models carry no page actions.
  events.clear();
  jfRunPageActions(enabled.device, kEndPageActions);
  EXPECT_TRUE(events.empty());
  jfDisablePDEV(enabled.device);
}

TEST(RecorderSlots, DrawingIsAcceptedUntilTheJournalFails) {
  RecorderInstance kernel;
  Enabled enabled = kernel.Enable(&kernel.FinishingSettings()->dm);
  ASSERT_NE(enabled.device, nullptr);
  SURFOBJ* surface = &enabled.surface;
  // Starts away from zero, so the zeros checked below can only come from the start of banding.
  POINTL origin = {5, 7};
  EXPECT_TRUE(CoreSlotFunction<CoreBandFunction>(enabled.device->pFuncTable,
                                                 kCoreStartBanding)(surface, &origin));
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  EXPECT_TRUE(jfBitBlt(surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, 0xCCCC));
  EXPECT_TRUE(jfStrokePath(surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  // Paint and draw escape refuse while the journal is still in order, so their answers do not
  // depend on the sticky error.
  EXPECT_FALSE(CoreSlotFunction<CorePaintFunction>(enabled.device->pFuncTable, kCorePaint)(
      surface, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(CoreSlotFunction<CoreDrawEscapeFunction>(enabled.device->pFuncTable, kCoreDrawEscape)(
                surface, 1, nullptr, nullptr, 0, nullptr),
            ULONG(-1));
  // Any nonzero sticky error stands for a journal that has failed. The same BitBlt call that
  // succeeded above must now return FALSE.
  jfStateOf(enabled.device)->stickyError = 63;
  EXPECT_FALSE(CoreSlotFunction<CoreBandFunction>(enabled.device->pFuncTable,
                                                  kCoreNextBand)(surface, &origin));
  EXPECT_FALSE(jfBitBlt(surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, 0xCCCC));
  EXPECT_FALSE(jfTextOut(surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0));
  EXPECT_EQ(jfFontManagement(surface, nullptr, 514, 0, nullptr, 0, nullptr), 0u);
  jfDisablePDEV(enabled.device);
}

}  // namespace page_actions

namespace module_image {

using recorder_tests::RecorderInstance;

template <class Function>
Function Export(HANDLE image, const char* name) {
  // The cast goes through a plain function pointer because compilers warn about a direct cast
  // between unlike function types.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(EngFindImageProcAddress(image, const_cast<LPSTR>(name))));
}

TEST(VelmarJ, TheImageExportsItsTableAndWriterAndRecordsThroughThem) {
  RecorderInstance kernel;
  std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\VelmarJ.DLL";
  HANDLE image = EngLoadImage(const_cast<LPWSTR>(path.c_str()));
  ASSERT_NE(image, nullptr);
  // The export gives its table's address untyped, as the kernel instance keeps it.
  auto getFuncTable = Export<void* (*)()>(image, "GetFuncTable");
  // The decorated stdcall name counts the bytes of the arguments: four of 4 bytes each make 16.
  auto writer = Export<CoreDeviceWriter>(image, "_jfWriteDev@16");
  ASSERT_NE(getFuncTable, nullptr);
  ASSERT_NE(writer, nullptr);
  auto* table = static_cast<RecorderFuncTable*>(getFuncTable());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->firstCall, 0u);
  EXPECT_EQ(getFuncTable(), table);
  // The calls below go through slots by index without a check of their own, so an empty slot has
  // to show up here.
  for (int slot = 0; slot < kRecorderSlotCount; ++slot) EXPECT_NE(table->slots[slot], nullptr);

  // The image's own enable: a recording device whose writer is the exported one.
  auto enable = reinterpret_cast<CoreEnablePdevFunction>(
      reinterpret_cast<void (*)()>(table->slots[kCoreEnablePdev]));
  GDIINFO gdi{};
  DEVINFO info{};
  CorePdev* device = enable(kernel.instance(), &kernel.FinishingSettings()->dm,
                            const_cast<LPWSTR>(u"TESTFILE:"), 0, nullptr, sizeof gdi,
                            reinterpret_cast<ULONG*>(&gdi), sizeof info, &info, nullptr,
                            const_cast<LPWSTR>(u"Office Printer"), recorder_tests::kPrinter);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->iPdevMode, ULONG(kCorePdevRecording));
  // The writer has to be the image's export and not the copy linked into this test.
  EXPECT_EQ(device->pfnWriteDev, writer);
  EXPECT_NE(device->jobFinishingState, nullptr);
  reinterpret_cast<CoreDisablePdevFunction>(
      reinterpret_cast<void (*)()>(table->slots[kCoreDisablePdev]))(device);
  // The device goes first, then the driver, and the image last: the slots and the table's
  // firstCall lie inside the image and cannot be used once it is unloaded.
  reinterpret_cast<CoreDisableDriverFunction>(
      reinterpret_cast<void (*)()>(table->slots[kRecorderDisableDriver]))();
  EXPECT_EQ(table->firstCall, 1u);
  EngUnloadImage(image);
}

}  // namespace module_image
