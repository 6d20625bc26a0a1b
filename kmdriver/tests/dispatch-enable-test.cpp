// DrvEnablePDEV's choice of core on hand-built kernel instances with the PCL core linked in: the
// job-finishing core creates the device unless the DEVMODE marks a journal replay, which the PCL
// core prints with mode 2; the device starts with no page and its hooks queried.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "kmdriver/kmdriver-private.h"
#include "pcl/core-functions.h"
#include "pcl/settings-access.h"
#include "pcl/testing/kernel-instance-fixture.h"

namespace {

// The dispatchers call the PCL core's slots through these types.
static_assert(std::is_same_v<CoreEnablePdevFunction, decltype(&pdlEnablePDEV)>);
// A slot is stored as a generic PFN and cast back before the call, so the compiler cannot notice a
// differing signature there. These asserts stop the build when a core function and its slot type
// drift apart.
static_assert(std::is_same_v<CoreTextOutFunction, decltype(&pdlTextOut)>);
static_assert(std::is_same_v<CoreQueryFontFunction, decltype(&pdlQueryFont)>);
static_assert(std::is_same_v<CoreQueryFontTreeFunction, decltype(&pdlQueryFontTree)>);
static_assert(std::is_same_v<CoreQueryFontDataFunction, decltype(&pdlQueryFontData)>);
static_assert(std::is_same_v<CoreGetGlyphModeFunction, decltype(&pdlGetGlyphMode)>);
static_assert(std::is_same_v<CoreQueryAdvanceWidthsFunction, decltype(&pdlQueryAdvanceWidths)>);
static_assert(std::is_same_v<CoreStartDocFunction, decltype(&pdlStartDoc)>);
// Some slots share one type: starting and sending a page use CorePageFunction, and both banding
// calls use CoreBandFunction.
static_assert(std::is_same_v<CorePageFunction, decltype(&pdlStartPage)>);
static_assert(std::is_same_v<CorePageFunction, decltype(&pdlSendPage)>);
static_assert(std::is_same_v<CoreEndDocFunction, decltype(&pdlEndDoc)>);
static_assert(std::is_same_v<CoreBandFunction, decltype(&pdlStartBanding)>);
static_assert(std::is_same_v<CoreBandFunction, decltype(&pdlNextBand)>);
static_assert(std::is_same_v<CoreEscapeFunction, decltype(&pdlEscape)>);
static_assert(std::is_same_v<CoreRealizeBrushFunction, decltype(&pdlRealizeBrush)>);
static_assert(std::is_same_v<CoreDitherColorFunction, decltype(&pdlDitherColor)>);
static_assert(std::is_same_v<CoreBitBltFunction, decltype(&pdlBitBlt)>);
static_assert(std::is_same_v<CoreStretchBltFunction, decltype(&pdlStretchBlt)>);
static_assert(std::is_same_v<CoreCopyBitsFunction, decltype(&pdlCopyBits)>);
static_assert(std::is_same_v<CorePaintFunction, decltype(&pdlPaint)>);
static_assert(std::is_same_v<CoreStrokePathFunction, decltype(&pdlStrokePath)>);
static_assert(std::is_same_v<CoreFillPathFunction, decltype(&pdlFillPath)>);
static_assert(std::is_same_v<CoreStrokeAndFillPathFunction, decltype(&pdlStrokeAndFillPath)>);
static_assert(std::is_same_v<CoreFontManagementFunction, decltype(&pdlFontManagement)>);

HANDLE const kPrinter = reinterpret_cast<HANDLE>(0x1234);

// A stand-in job-finishing core: its slot 0 records the call and lets the PCL core create the
// device, as the real one does for a job that needs no finishing; `refuse` makes it fail.
struct JobFinishingStandIn {
  // One entry per call of the slot, including refused ones, because the call is recorded before
  // `refuse` is looked at.
  std::vector<DriverInstance*> enables;
  bool refuse = false;
};
// File-wide because StandInEnable is called through a bare function pointer; SetUp resets it for
// each test.
JobFinishingStandIn standIn;

// The parameter list must match CoreEnablePdevFunction exactly: SetUp stores this function through
// a cast, so a mismatch would not be reported by the compiler.
CorePdev* StandInEnable(DriverInstance* instance, DEVMODEW* devmode, LPWSTR logAddress,
                        ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo,
                        ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                        HANDLE printer) {
  standIn.enables.push_back(instance);
  if (standIn.refuse) return nullptr;
  return pdlEnablePDEV(instance, devmode, logAddress, patternCount, patterns, gdiInfoSize, gdiInfo,
                       devInfoSize, devInfo, hdev, deviceName, printer);
}

// The model's hooks as slot 53 reports them: CopyBits only.
LONG_PTR CopyBitsHookOnly(DriverInstance*, void*, CompleteDevmode*, int query, void* record,
                          LONG_PTR) {
  // Query 0 asks whether the id in `record` is present. Any other query returns 0, which means the
  // hook declines, so a drawing call would go on as if unhooked.
  return query == 0 && *static_cast<ULONG*>(record) == kHookCopyBits;
}

LONG JobFinishType(CorePdev* device) {
  LONG value = 0;
  // The bytes are copied instead of reading through a cast pointer, so nothing is assumed about
  // the type or alignment of the setting's storage.
  memcpy(&value, pdlGetJobFinishType(device->pInstance, device->pSettings), sizeof value);
  return value;
}

class EnableDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    standIn = JobFinishingStandIn();
    // Only the PCL core is linked to the instance here. A test that wants the job-finishing core
    // sets jobFinishingTable itself, before it calls Enable.
    kernel.instance()->pclCoreTable = pdlGetFuncTable(nullptr);
    jobFinishing.slots[kCoreEnablePdev] =
        reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&StandInEnable));
  }
  // Devices are disabled before the driver is, since pdlDisablePDEV still needs the core to be
  // running.
  void TearDown() override {
    for (CorePdev* device : devices) pdlDisablePDEV(device);
    pdlDisableDriver();
  }

  // Creates a device on the fixture's instance and remembers it for TearDown, so a test must not
  // disable it itself. `gdi` and `info` are output buffers that live only for this call.
  CorePdev* Enable(DEVMODEW* devmode) {
    GDIINFO gdi{};
    DEVINFO info{};
    CorePdev* device =
        EnablePdevOnInstance(kernel.instance(), devmode, const_cast<LPWSTR>(u"TESTFILE:"), 0,
                             nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof info,
                             &info, nullptr, const_cast<LPWSTR>(u"Office Printer"), kPrinter);
    // A refused device is not stored, so TearDown never passes null to pdlDisablePDEV.
    if (device) devices.push_back(device);
    return device;
  }
  // The model's own DEVMODE with the replay marker; `fields` are the marker's dmFields bits.
  DEVMODEW* MarkedDevmode(DWORD fields) {
    DEVMODEW* devmode = &kernel.CopyOfDefaults()->dm;
    // The marker's bits are added to the model's own dmFields. With `fields` 0 the two marker
    // words are still written but not named, which is the case that must not count as a replay.
    devmode->dmFields |= fields;
    devmode->dmDisplayFlags = kReplayMarkerFlags;
    devmode->dmDisplayFrequency = kReplayMarkerFrequency;
    return devmode;
  }

  KernelInstance kernel{0};
  // Value-initialised, so the slots other than kCoreEnablePdev stay null.
  CoreFunctionTable jobFinishing{};
  std::vector<CorePdev*> devices;
};

TEST_F(EnableDispatch, TheReplayMarkerNeedsItsFieldsNamedAndBothWords) {
  struct Case {
    const char* name;
    DWORD fields;
    DWORD flags;
    DWORD frequency;
    WORD driverExtra;
    bool replay;
  };
  // The rule the rows spell out: at least one of the two display fields must be named, and both
  // words must match. Naming one field is enough even though the other word is checked too.
  const Case cases[] = {
      {"display flags named", DM_DISPLAYFLAGS, kReplayMarkerFlags, kReplayMarkerFrequency, 0, 1},
      {"display frequency named", DM_DISPLAYFREQUENCY, kReplayMarkerFlags, kReplayMarkerFrequency,
       0, 1},
      {"neither field named", 0, kReplayMarkerFlags, kReplayMarkerFrequency, 0, 0},
      {"other display flags", DM_DISPLAYFLAGS, 0x20585650, kReplayMarkerFrequency, 0, 0},
      {"other frequency", DM_DISPLAYFLAGS, kReplayMarkerFlags, 60, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    devmode.dmDriverExtra = c.driverExtra;
    devmode.dmFields = c.fields;
    devmode.dmDisplayFlags = c.flags;
    devmode.dmDisplayFrequency = c.frequency;
    EXPECT_EQ(CarriesReplayMarker(&devmode) != FALSE, c.replay);
  }
  // Too small a DEVMODE (size and private part together) carries no marker.
  DEVMODEW devmode{};
  // The size test adds dmSize and dmDriverExtra: kReplayMarkerSize - 2 + 1 is one byte short and
  // is rejected, while an extra of 2 reaches the limit exactly and is accepted.
  devmode.dmSize = kReplayMarkerSize - 2;
  devmode.dmDriverExtra = 1;
  devmode.dmFields = DM_DISPLAYFLAGS;
  devmode.dmDisplayFlags = kReplayMarkerFlags;
  devmode.dmDisplayFrequency = kReplayMarkerFrequency;
  EXPECT_FALSE(CarriesReplayMarker(&devmode));
  devmode.dmDriverExtra = 2;
  EXPECT_TRUE(CarriesReplayMarker(&devmode));
  EXPECT_FALSE(CarriesReplayMarker(nullptr));
}

TEST_F(EnableDispatch, WithoutAJobFinishingCoreThePclCorePrintsDirectly) {
  CorePdev* device = Enable(nullptr);
  ASSERT_NE(device, nullptr);
  // The device keeps the table of the core that made it, and later calls on the device go through
  // that table.
  EXPECT_EQ(device->pFuncTable, kernel.instance()->pclCoreTable);
  EXPECT_EQ(device->iPdevMode, ULONG(kCorePdevDirect));
  EXPECT_EQ(JobFinishType(device), 0);
  EXPECT_EQ(device->psoCurrent, nullptr);
  EXPECT_FALSE(device->fPageStarted);
}

TEST_F(EnableDispatch, AReplayIsPrintedByThePclCoreInModeTwo) {
  // The job-finishing core is installed on purpose: the empty `enables` below then shows that the
  // marker bypassed it, not that it was absent.
  kernel.instance()->jobFinishingTable = &jobFinishing;
  CorePdev* device = Enable(MarkedDevmode(DM_DISPLAYFREQUENCY));
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(standIn.enables.empty());
  EXPECT_EQ(device->pFuncTable, kernel.instance()->pclCoreTable);
  EXPECT_EQ(device->iPdevMode, ULONG(kCorePdevReplay));
  EXPECT_EQ(JobFinishType(device), 2);
}

TEST_F(EnableDispatch, TheJobFinishingCoreCreatesEveryOtherDevice) {
  kernel.instance()->jobFinishingTable = &jobFinishing;
  // The marker without its fields named is no replay.
  for (DEVMODEW* devmode : {static_cast<DEVMODEW*>(nullptr), MarkedDevmode(0)}) {
    // Emptied for each DEVMODE so that the count of one belongs to this round alone.
    standIn.enables.clear();
    CorePdev* device = Enable(devmode);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(standIn.enables.size(), 1u);
    EXPECT_EQ(standIn.enables[0], kernel.instance());
    EXPECT_FALSE(device->fPageStarted);
  }
  standIn.refuse = true;
  // A refusal by the job-finishing core is final. The result is null, with no second attempt
  // through the PCL core, which could have created the device.
  EXPECT_EQ(Enable(nullptr), nullptr);
}

TEST_F(EnableDispatch, TheNewDeviceKnowsWhichDrawingHooksTheModelHas) {
  // Must be set before Enable, because the hooks are queried while the device is being created and
  // the answers are kept in afDrawingHooks.
  kernel.instance()->callModelHook = CopyBitsHookOnly;
  CorePdev* device = Enable(nullptr);
  ASSERT_NE(device, nullptr);
  for (int index = 0; index < kDrawingHookCount; ++index)
    EXPECT_EQ(device->afDrawingHooks[index] != 0, index + kDrawingHookFirst == kHookCopyBits)
        << index;
}

TEST_F(EnableDispatch, ADeviceOfNoModelIsNotEnabled) {
  GDIINFO gdi{};
  DEVINFO info{};
  // Goes through the public entry point instead of EnablePdevOnInstance, so finding the instance
  // is part of the call. With neither a DEVMODE nor a printer handle the result must be null.
  EXPECT_EQ(DrvEnablePDEV(nullptr, const_cast<LPWSTR>(u"TESTFILE:"), 0, nullptr, sizeof gdi,
                          reinterpret_cast<ULONG*>(&gdi), sizeof info, &info, nullptr,
                          const_cast<LPWSTR>(u"Office Printer"), nullptr),
            nullptr);
}

}  // namespace
