// Enabling a device through the recorder: a plain PCL device when the job needs no finishing,
// else a recording device with the merged table, its state, the discarding writer and the
// capabilities it announces; its surface, its reset and its disable.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine.h>

#include <platform/testing-spooler.h>
#include "recorder/testing/recorder-fixture.h"

namespace recorder_tests {
namespace {

// Item numbers passed to pdlSettingAddress. The reset test reads these eight from the new device's
// settings to see which counters came over from the journal and which started afresh.
constexpr int kItemInstructionPage = 3107;
constexpr int kItemRepeatNumber = 3108;
constexpr int kItemPhysicalPage = 3109;
constexpr int kItemTotalPhysicalPages = 3110;
constexpr int kItemJobPage = 3111;
constexpr int kItemTotalJobPages = 3112;
constexpr int kItemCopyNumber = 3114;
constexpr int kItemInsertedBlankPage = 3115;

// Copies the value out byte by byte, so nothing is assumed about the alignment of the setting's
// address. It reads sizeof(LONG) bytes whatever the item, so it suits items at least that wide.
LONG Setting(CorePdev* device, int item) {
  LONG value = 0;
  memcpy(&value, pdlSettingAddress(device->pInstance, device->pSettings, item), sizeof value);
  return value;
}

LONG JobFinishType(CorePdev* device) {
  LONG value = 0;
  memcpy(&value, pdlGetJobFinishType(device->pInstance, device->pSettings), sizeof value);
  return value;
}

// The size is in bytes, not characters: 28 bytes give 14 characters. The length alone ends the
// string, so the stored bytes need no terminator.
std::u16string StoredText(const BYTE* bytes, ULONG size) {
  return std::u16string(reinterpret_cast<const char16_t*>(bytes), size / sizeof(char16_t));
}

DEVMODEW* AsDevmode(CompleteDevmode* settings) { return &settings->dm; }

// The field is cleared first so that nothing of a longer earlier name stays behind a shorter one.
// At most CCHDEVICENAME (32) characters are copied, and a name of that length or more fills the
// field and leaves no terminator.
void SetName(CompleteDevmode* settings, const char16_t* name) {
  memset(settings->dm.dmDeviceName, 0, sizeof settings->dm.dmDeviceName);
  std::u16string text(name);
  memcpy(settings->dm.dmDeviceName, text.data(),
         std::min(text.size(), size_t(CCHDEVICENAME)) * sizeof(char16_t));
}

// An engine device whose handle the recorder's surfaces are associated with.
std::unique_ptr<platform::engine::Device> EngineDevice() {
  // The caller owns the returned device and must keep it as long as a surface is associated with
  // its handle. Enable can yield null, so callers assert on the result before using it.
  platform::engine::Device::Request request;
  request.driverPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineFixtureKX.DLL";
  request.deviceName = u"Office Printer";
  request.logicalAddress = u"TESTFILE:";
  return platform::engine::Device::Enable(request);
}

class RecorderDevice : public ::testing::Test {
 protected:
  RecorderInstance kernel;
};

TEST_F(RecorderDevice, SettingsThatNeedNoFinishingGiveAPlainPclDevice) {
  Enabled plain = kernel.Enable();
  ASSERT_NE(plain.device, nullptr);
  EXPECT_EQ(plain.device->iPdevMode, ULONG(kCorePdevDirect));
  EXPECT_EQ(plain.device->pFuncTable, kernel.instance()->pclCoreTable);
  EXPECT_EQ(plain.device->jobFinishingState, nullptr);
  // The plain device must not get the recorder's writer, since jfWriteDev drops what it is given
  // and the job's output would be lost.
  EXPECT_NE(plain.device->pfnWriteDev, &jfWriteDev);
  EXPECT_EQ(JobFinishType(plain.device), 0);
  jfDisablePDEV(plain.device);
}

TEST_F(RecorderDevice, ADeviceThatNeedsFinishingRecords) {
  Enabled enabled = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
  CorePdev* device = enabled.device;
  ASSERT_NE(device, nullptr);
  JobFinishingState* state = jfStateOf(device);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(device->iPdevMode, ULONG(kCorePdevRecording));
  EXPECT_EQ(device->pfnWriteDev, &jfWriteDev);
  EXPECT_EQ(JobFinishType(device), 1);
  // The unary plus turns the field into a temporary value, because EXPECT_EQ takes its arguments
  // by const reference and would otherwise bind to the member itself.
  EXPECT_EQ(+state->finishing.wJFMode, kJFModeScaled);
  EXPECT_EQ(+state->finishing.wScalePercent, 150);
  EXPECT_TRUE(state->deviceFontQueriesEnabled);
  EXPECT_EQ(state->stickyError, 0);

  // The merged table: the recorder's slots 1-6 and 12-28, its font management in 30, the PCL
  // core's everything else.
  ASSERT_EQ(device->pFuncTable, &state->mergedTable);
  const CoreFunctionTable* pcl = kernel.instance()->pclCoreTable;
  const RecorderFuncTable* recorder = jfGetFuncTable();
  // Every slot is compared, so an entry taken from the wrong table shows up with its slot number.
  // Slots 0, 7 to 11 and 29, for example, must still be the PCL core's.
  for (int slot = 0; slot < kCoreSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    PFN expected = pcl->slots[slot];
    if ((slot >= 1 && slot <= 6) || (slot >= 12 && slot <= 28)) expected = recorder->slots[slot];
    // Font management is looked up under the recorder's own index, so the equal-index rule of the
    // line before does not cover it.
    if (slot == kCoreFontManagement) expected = recorder->slots[kRecorderFontManagement];
    EXPECT_EQ(state->mergedTable.slots[slot], expected);
  }
  EXPECT_EQ(state->mergedTable.dataWord, pcl->dataWord);
  // Writes are thrown away whole.
  EXPECT_EQ(device->pfnWriteDev(device, 2, "abc", 3), 3u);
  jfDisablePDEV(device);
}

TEST_F(RecorderDevice, ARecordingDeviceAnnouncesWhatTheEngineMayHandItAsItStands) {
  // The plain device supplies the baseline, so the expectations follow whatever the PCL core fills
  // in and fix just the recorder's changes.
  Enabled plain = kernel.Enable();
  Enabled recording = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
  ASSERT_NE(plain.device, nullptr);
  ASSERT_NE(recording.device, nullptr);
  // Guards the comparison: if both devices had the same mode, the checks below would say nothing
  // about recording.
  ASSERT_NE(recording.device->iPdevMode, plain.device->iPdevMode);
  // The first mask picks the PCL core's bits that survive, the second the bits the recorder sets
  // regardless. The two do not overlap: a core announcing 0xFFFF would end at 0x198 | 0x1C67 =
  // 0x1DFF.
  EXPECT_EQ(recording.gdi.flTextCaps, (plain.gdi.flTextCaps & 0x198) | 0x1C67);
  // Same scheme with other masks: a core value of 0x400 gives 0x400 | 0x211F = 0x251F, and a core
  // bit outside both masks is dropped.
  EXPECT_EQ(recording.info.flGraphicsCaps, (plain.info.flGraphicsCaps & 0x420) | 0x211F);
  // Everything else the PCL core filled in stands.
  EXPECT_EQ(recording.gdi.ulHorzRes, plain.gdi.ulHorzRes);
  EXPECT_EQ(recording.info.iDitherFormat, plain.info.iDitherFormat);
  JobFinishingState* state = jfStateOf(recording.device);
  // The surface format follows the core's dither format. Either branch is valid here, depending on
  // the core; the two palette entries are checked for one bit per pixel, where index 0 is black
  // and index 1 white.
  if (plain.info.iDitherFormat == BMF_1BPP) {
    EXPECT_EQ(state->surfaceFormat, ULONG(BMF_1BPP));
    EXPECT_EQ(state->paletteFlag, 1u);
    EXPECT_EQ(state->palette[0], 0x000000u);
    EXPECT_EQ(state->palette[1], 0xFFFFFFu);
  } else {
    EXPECT_EQ(state->surfaceFormat, ULONG(BMF_24BPP));
    EXPECT_EQ(state->paletteFlag, 0u);
  }
  jfDisablePDEV(plain.device);
  jfDisablePDEV(recording.device);
}

TEST_F(RecorderDevice, WithoutPrinterInformationTheDevmodeNamesTheDevice) {
  // The address wins in the one row where it continues the stored name. There the 33-character
  // name is cut to 32, ending in "floo", and the 44-character address starts with the same 32.
  // "Office" is shorter than the stored name and a missing address offers nothing, so both leave
  // the devmode's name standing.
  struct Case {
    const char16_t* devmodeName;
    const char16_t* logAddress;
    const char16_t* expected;
  } cases[] = {
      {u"Office Printer", u"TESTFILE:", u"Office Printer"},
      // A long name cut to the DEVMODE's 32 characters is taken whole from the address.
      {u"Office Printer on the third floor", u"Office Printer on the third floor, east wing",
       u"Office Printer on the third floor, east wing"},
      {u"Office Printer", u"Office", u"Office Printer"},
      {u"Office Printer", nullptr, u"Office Printer"},
  };
  for (const Case& test : cases) {
    // Narrows each char16_t to char for the trace message, which keeps the text intact because
    // these names are plain ASCII.
    SCOPED_TRACE(std::string(test.expected, test.expected + std::u16string(test.expected).size()));
    CompleteDevmode* settings = kernel.FinishingSettings();
    SetName(settings, test.devmodeName);
    Enabled enabled = kernel.Enable(AsDevmode(settings), test.logAddress);
    ASSERT_NE(enabled.device, nullptr);
    JobFinishingState* state = jfStateOf(enabled.device);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(StoredText(state->deviceName, state->deviceNameBytes), test.expected);
    jfDisablePDEV(enabled.device);
  }
}

TEST_F(RecorderDevice, ThePrintersNameComesFromTheSpooler) {
  // At 43 characters the name cannot fit the DEVMODE, and the devmode and the address below carry
  // different texts, so the expected result can have come from the printer handle alone.
  constexpr char16_t kName[] = u"Office Printer on the third floor east wing";
  spooler_tests::AddTestPrinter(kName);
  HANDLE printer = spooler_tests::OpenTestPrinter(kName, PRINTER_ACCESS_USE);
  ASSERT_NE(printer, nullptr);
  CompleteDevmode* settings = kernel.FinishingSettings();
  SetName(settings, u"Another name");
  Enabled enabled = kernel.Enable(AsDevmode(settings), u"TESTFILE:", printer);
  ASSERT_NE(enabled.device, nullptr);
  JobFinishingState* state = jfStateOf(enabled.device);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(StoredText(state->deviceName, state->deviceNameBytes), kName);
  jfDisablePDEV(enabled.device);
  ClosePrinter(printer);
}

TEST_F(RecorderDevice, TheSurfaceHooksTheRecordedDrawingCalls) {
  std::unique_ptr<platform::engine::Device> engine = EngineDevice();
  ASSERT_NE(engine, nullptr);
  Enabled enabled = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
  ASSERT_NE(enabled.device, nullptr);
  // The engine handle has to be handed over before the surface is enabled, because the surface is
  // associated with it; the check on described.device depends on this.
  jfCompletePDEV(enabled.device, engine->Handle());
  HSURF surface = jfEnableSurface(enabled.device);
  ASSERT_NE(surface, nullptr);
  platform::engine::SurfaceState described;
  ASSERT_TRUE(platform::engine::QuerySurfaceState(surface, &described));
  EXPECT_EQ(described.hooks, FLONG(0x4EB));
  EXPECT_EQ(described.device, engine->Handle());
  jfDisableSurface(enabled.device);
  EXPECT_FALSE(platform::engine::QuerySurfaceState(surface, &described));
  // Disabling the surface clears its handle in the state but leaves the state alive. This must be
  // read before jfDisablePDEV, which frees the state.
  EXPECT_EQ(jfStateOf(enabled.device)->surface, nullptr);
  jfDisablePDEV(enabled.device);
}

// The PCL core's disable, watched.
CoreDisablePdevFunction pclDisable;
// A table slot holds a bare function pointer that can carry no context, so the record lives at
// namespace scope. It outlasts a test and is therefore cleared before use.
std::vector<CorePdev*> disabled;
// Notes the device, then passes it on to the real function so that it is still released.
// pclDisable must be set before this is reachable through a table.
VOID WatchedDisable(CorePdev* device) {
  disabled.push_back(device);
  pclDisable(device);
}

struct alignas(16) Chunk {
  BYTE bytes[64];
};

TEST_F(RecorderDevice, WithoutMemoryForTheStateThePclDeviceIsDisabledAndTheEnableFails) {
  CoreFunctionTable* pcl = kernel.instance()->pclCoreTable;
  // Works on a copy, so the PCL core's own table is never altered; just the instance's pointer is
  // redirected to it.
  CoreFunctionTable watched = *pcl;
  // The original entry is saved before the next statement overwrites the slot. Taken afterwards,
  // it would be WatchedDisable itself, which would then call itself without end.
  pclDisable = CoreSlotFunction<CoreDisablePdevFunction>(&watched, kCoreDisablePdev);
  watched.slots[kCoreDisablePdev] =
      reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&WatchedDisable));
  kernel.instance()->pclCoreTable = &watched;
  disabled.clear();
  // The recorder's heap can take no more arenas: only blocks of 16 bytes are left.
  std::vector<Chunk> chunks(1024);
  for (Chunk& chunk : chunks) ASSERT_EQ(pdlAddHeapBlock(32, chunk.bytes, FALSE), 0);
  // Proves the precondition: if this allocation still succeeded, the enable below would not meet
  // the failure being tested.
  ASSERT_EQ(pdlAlloc(sizeof(JobFinishingState)), nullptr);

  Enabled enabled = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
  EXPECT_EQ(enabled.device, nullptr);
  // The PCL device already exists when the state cannot be allocated, so it has to be disabled
  // exactly once: zero would leak it, two would release it twice.
  EXPECT_EQ(disabled.size(), 1u);
  // A job that needs no state still gets its device.
  Enabled plain = kernel.Enable();
  ASSERT_NE(plain.device, nullptr);
  jfDisablePDEV(plain.device);
  // A fresh heap before the chunks go.
  jfDisableDriver();
  jfGetFuncTable();
  // The redirected pointer aims at a local table, while the fixture's instance lives on after the
  // test body, so it must be put back before returning.
  kernel.instance()->pclCoreTable = pcl;
}

TEST_F(RecorderDevice, TheDisableFreesTheStateAndEverythingItHolds) {
  // Taken before the enable, so blocks the fixture already holds cancel out and the final
  // comparison covers just this device.
  LONG before = pdlHeapBlocksInUse();
  Enabled enabled = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
  ASSERT_NE(enabled.device, nullptr);
  const char16_t path[] = u"C:\\journal.tmp";
  // The path gives the state a string of its own to free. Its 14 characters make 28 bytes;
  // subtracting 2 from sizeof leaves out the terminator, and the escape answers with the number of
  // bytes it took.
  EXPECT_EQ(jfEscape(&enabled.surface, 15221, sizeof path - 2, const_cast<char16_t*>(path), 0,
                     nullptr),
            sizeof path - 2);
  EXPECT_GT(pdlHeapBlocksInUse(), before);
  jfDisablePDEV(enabled.device);
  EXPECT_EQ(pdlHeapBlocksInUse(), before);
}

class RecorderReset : public RecorderDevice {
 protected:
  void SetUp() override {
    oldOne = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
    newOne = kernel.Enable(AsDevmode(kernel.FinishingSettings()));
    ASSERT_NE(oldOne.device, nullptr);
    ASSERT_NE(newOne.device, nullptr);
  }
  // TearDown runs even when an assertion in SetUp failed, so either device may be null here.
  void TearDown() override {
    if (oldOne.device) jfDisablePDEV(oldOne.device);
    if (newOne.device) jfDisablePDEV(newOne.device);
  }
  void Send(Enabled& enabled, ULONG escape, const std::u16string& text) {
    ULONG size = ULONG(text.size() * sizeof(char16_t));
    EXPECT_EQ(jfEscape(&enabled.surface, escape, size, const_cast<char16_t*>(text.data()), 0,
                       nullptr),
              size);
  }
  // The escape returns the length in bytes, which is halved to get characters; 0 yields an empty
  // string. The buffer holds 100 characters, ample for the strings these tests send.
  std::u16string Read(Enabled& enabled, ULONG escape) {
    char16_t buffer[100] = {};
    ULONG size = jfEscape(&enabled.surface, escape, 0, nullptr, sizeof buffer, buffer);
    return std::u16string(buffer, size / sizeof(char16_t));
  }

  Enabled oldOne;
  Enabled newOne;
};

TEST_F(RecorderReset, DevicesOfDifferentModesAreRefused) {
  Enabled plain = kernel.Enable();
  ASSERT_NE(plain.device, nullptr);
  // Clears any earlier error, so the code checked below must come from the refused reset.
  EngSetLastError(0);
  EXPECT_FALSE(jfResetPDEV(oldOne.device, plain.device));
  EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(jfResetPDEV(plain.device, newOne.device));
  jfDisablePDEV(plain.device);
}

TEST_F(RecorderReset, BeforeTheFirstPageTheNewDeviceKeepsTheJobsStrings) {
  Send(oldOne, 15221, u"C:\\spool\\journal.tmp");
  Send(oldOne, 15223, u"LPT1:");
  Send(oldOne, 15225, u"Report");
  Send(oldOne, 15228, u"Printer by escape");
  JobFinishingState* oldState = jfStateOf(oldOne.device);
  JobFinishingState* newState = jfStateOf(newOne.device);
  ASSERT_TRUE(jfResetPDEV(oldOne.device, newOne.device));
  // Each device keeps its own state; the strings changed places.
  EXPECT_EQ(jfStateOf(oldOne.device), oldState);
  EXPECT_EQ(jfStateOf(newOne.device), newState);
  // Each string is read back by the escape numbered one below the one that stored it: 15221 writes
  // and 15220 reads, 15228 writes and 15227 reads.
  EXPECT_EQ(Read(newOne, 15220), u"C:\\spool\\journal.tmp");
  EXPECT_EQ(Read(newOne, 15222), u"LPT1:");
  EXPECT_EQ(Read(newOne, 15224), u"Report");
  EXPECT_EQ(Read(newOne, 15227), u"Printer by escape");
  EXPECT_EQ(Read(oldOne, 15220), u"");
  // The old device now holds what the new one had: no journal path, and the printer name taken at
  // enable from the new device's devmode.
  EXPECT_EQ(Read(oldOne, 15227), std::u16string(newOne.device->pSettings->dm.dmDeviceName));
}

TEST_F(RecorderReset, AfterTheFirstPageTheNewDeviceContinuesTheJournal) {
  std::unique_ptr<platform::engine::Device> engine = EngineDevice();
  ASSERT_NE(engine, nullptr);
  jfCompletePDEV(newOne.device, engine->Handle());
  HSURF newSurface = jfEnableSurface(newOne.device);
  ASSERT_NE(newSurface, nullptr);

  JobFinishingState* journal = jfStateOf(oldOne.device);
  JobFinishingState* fresh = jfStateOf(newOne.device);
  // Setting the flag and counters by hand puts the journal in the middle of a document without
  // printing. The flag is what separates this reset from the previous test's, where just the
  // strings moved.
  journal->documentFlags |= kJournalDocumentStarted;
  journal->instructionPageNumber = 2;
  journal->jobPageNumber = 4;
  journal->physicalPageNumber = 5;
  oldOne.device->pageCounter = 5;
  // A copy count unlike the old device's marks the new settings, so they can be recognised in
  // pendingDevmode.
  newOne.device->pSettings->dm.dmCopies = 7;

  ASSERT_TRUE(jfResetPDEV(oldOne.device, newOne.device));
  EXPECT_EQ(jfStateOf(newOne.device), journal);
  // The merged table lies inside the state, so when the states trade devices each table pointer
  // has to follow. A pointer left behind would dangle once the other device freed its state.
  EXPECT_EQ(newOne.device->pFuncTable, &journal->mergedTable);
  EXPECT_EQ(jfStateOf(oldOne.device), fresh);
  EXPECT_EQ(oldOne.device->pFuncTable, &fresh->mergedTable);
  // The surface stays with its device.
  EXPECT_EQ(journal->surface, newSurface);
  EXPECT_EQ(journal->hdev, engine->Handle());
  EXPECT_EQ(fresh->surface, nullptr);
  EXPECT_EQ(newOne.device->pageCounter, 5);
  // The new settings wait for the next page, with the journal's counters.
  ASSERT_NE(journal->pendingDevmode, nullptr);
  EXPECT_EQ(journal->pendingDevmode->dm.dmCopies, 7);
  // The counters 2, 4 and 5 set on the journal above arrive in the new device's settings, while
  // the totals and the inserted blank page read 0 and the repeat and copy numbers 1.
  EXPECT_EQ(Setting(newOne.device, kItemInstructionPage), 2);
  EXPECT_EQ(Setting(newOne.device, kItemJobPage), 4);
  EXPECT_EQ(Setting(newOne.device, kItemPhysicalPage), 5);
  EXPECT_EQ(Setting(newOne.device, kItemTotalPhysicalPages), 0);
  EXPECT_EQ(Setting(newOne.device, kItemTotalJobPages), 0);
  EXPECT_EQ(Setting(newOne.device, kItemRepeatNumber), 1);
  EXPECT_EQ(Setting(newOne.device, kItemCopyNumber), 1);
  EXPECT_EQ(Setting(newOne.device, kItemInsertedBlankPage), 0);
  // The engine device is local and goes at the end of this body, before TearDown disables the
  // recorder's devices, so the surface tied to it must be released here.
  jfDisableSurface(newOne.device);
}

TEST_F(RecorderReset, AChangeOfFinishingInTheJournalIsTheHostsToRefuse) {
  struct Case {
    const char* name;
    LONG_PTR answered;
    bool clears;
    BOOL result;
  } cases[] = {
      {"no answer", 0, false, TRUE},
      {"answered and accepted", 1, false, TRUE},
      {"answered and refused", 1, true, FALSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Looked up afresh on each pass, because an accepted reset moves the journal to the other
    // device.
    JobFinishingState* journal = jfStateOf(oldOne.device);
    journal->documentFlags |= kJournalDocumentStarted;
    // Differs from the 150 percent the fixture's settings give, so the reset finds a change of
    // finishing to ask the host about.
    jfStateOf(newOne.device)->finishing.wScalePercent = 200;
    int asked = 0;
    kernel.AnswerHostQueries([&](int query, void* record) -> LONG_PTR {
      // Other queries get 0, the same as no answer, and are not counted.
      if (query != 6) return 0;
      ++asked;
      ULONG first = 0;
      memcpy(&first, record, sizeof first);
      EXPECT_NE(first, 0u);
      // In the refusing row the host clears the record's first ULONG, which was nonzero when
      // asked, and returns nonzero. Returning nonzero with the record untouched lets the change
      // through.
      if (test.clears) memset(record, 0, sizeof first);
      return test.answered;
    });
    EngSetLastError(0);
    EXPECT_EQ(jfResetPDEV(oldOne.device, newOne.device), test.result);
    EXPECT_EQ(asked, 1);
    if (!test.result) {
      EXPECT_EQ(EngGetLastError(), ULONG(ERROR_INVALID_PARAMETER));
    }
    // Whichever device holds the journal now goes on as the old one.
    if (test.result) std::swap(oldOne, newOne);
  }
}

}  // namespace
}  // namespace recorder_tests
