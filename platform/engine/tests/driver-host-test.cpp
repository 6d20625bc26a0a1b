// The driver host with the fixture graphics DLLs: the entry's version and list, the published
// functions of a device, the driver's own DEVMODE, and the driver's end with its last device.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/root-settings.h>
#include <platform/testing-fixture-events.h>

namespace {

using platform::engine::Device;
using platform::engine::QuerySurfaceState;
using platform::engine::SurfaceState;

// Tests below name this driver again by its bare file name, in the loaded-module checks and in the
// DrvCompletePDEV event, so a renamed fixture has to change there too.
constexpr char16_t kDriver[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineFixtureKX.DLL";
constexpr char16_t kMinimalDriver[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\EngineFixtureMinKX.DLL";

// The returned pointer owns the device: a caller that drops the result ends the device within the
// same statement. A refusal comes back as null with the reason in GetLastError. The device name
// and port are fixed because the devmode test looks for both in the driver's DrvEnablePDEV event.
std::unique_ptr<Device> EnableDevice(const char16_t* driver, const DEVMODEW* devMode = nullptr) {
  Device::Request request;
  request.driverPath = driver;
  request.devMode = devMode;
  request.deviceName = u"Office Printer";
  request.logicalAddress = u"TESTFILE:";
  return Device::Enable(request);
}

// The fixture events whose text begins with `prefix`.
std::vector<std::string> EventsStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  // Searching backwards from position 0 can match only at the start of the text, so this is a
  // prefix test. Matches keep the log's order, which is why callers take back() as the latest
  // event; that needs at least one match.
  for (const std::string& event : FixtureEvents())
    if (event.rfind(prefix, 0) == 0) found.push_back(event);
  return found;
}

// GetModuleHandleW takes no reference on the module, so asking does not itself keep the driver
// loaded.
bool Loaded(const char16_t* name) { return GetModuleHandleW(name) != nullptr; }

TEST(DriverHost, EntryGetsTheRootsEngineVersionAndAZeroedList) {
  struct Case {
    DWORD version;
    const char* recorded;
  } cases[] = {{0x20000, "DrvEnableDriver version=20000 zeroed=1"},
               {0x30000, "DrvEnableDriver version=30000 zeroed=1"},
               {0x30100, "DrvEnableDriver version=30100 zeroed=1"}};
  for (const Case& test : cases) {
    // The setting has to be in place before the device is enabled, since the driver's entry is
    // handed the version while it loads. The fixture records it in hexadecimal: 0x30100 shows up
    // as 30100.
    ASSERT_TRUE(platform::SetRootSettingNumber("EngineVersion", test.version));
    auto device = EnableDevice(kDriver);
    ASSERT_NE(device, nullptr) << GetLastError();
    device.reset();  // its driver ends with it, so the next device loads it again
    // The log grows over the loop, so only its last entry belongs to this case.
    EXPECT_EQ(EventsStartingWith("DrvEnableDriver").back(), test.recorded);
  }
}

TEST(DriverHost, AFailedEntryLeavesNothingLoaded) {
  // One below 0x20000, the lowest version that the test above sees accepted.
  ASSERT_TRUE(platform::SetRootSettingNumber("EngineVersion", 0x1FFFF));
  EXPECT_EQ(EnableDevice(kDriver), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));  // the driver's own reason
  EXPECT_FALSE(Loaded(u"EngineFixtureKX.DLL"));
  // A driver file that cannot be found ends in null as well; here the error code is left open.
  EXPECT_EQ(EnableDevice(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Missing.DLL"),
            nullptr);
}

TEST(DriverHost, ListsEndAtTheFirstNullHandlerOrComeAsDriverEnableData) {
  auto full = EnableDevice(kDriver);
  auto minimal = EnableDevice(kMinimalDriver);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(minimal, nullptr);
  // These three are published by both fixtures, whatever form their lists take. The optional
  // functions below are what tells the two apart.
  for (ULONG index : {INDEX_DrvEnablePDEV, INDEX_DrvStartDoc, INDEX_DrvDisableDriver}) {
    EXPECT_TRUE(full->Publishes(index)) << index;
    EXPECT_TRUE(minimal->Publishes(index)) << index;
  }
  EXPECT_TRUE(full->Publishes(INDEX_DrvEscape));
  EXPECT_FALSE(minimal->Publishes(INDEX_DrvEscape));
  EXPECT_FALSE(minimal->Publishes(INDEX_DrvResetPDEV));
  EXPECT_FALSE(full->Publishes(INDEX_DrvBitBlt));
  // An index far beyond the DDI's function table has to be answered with false, not looked up.
  EXPECT_FALSE(full->Publishes(5000));
}

TEST(DriverHost, TheDriverGetsItsOwnCopyOfTheDevmode) {
  // A DEVMODE with a private part, as applications hand it over.
  std::vector<BYTE> buffer(sizeof(DEVMODEW) + 8, 0);
  auto* devMode = reinterpret_cast<DEVMODEW*>(buffer.data());
  // dmSize covers only the public structure; the private bytes follow directly after it and are
  // counted by dmDriverExtra. Together they give the buffer's sizeof(DEVMODEW) + 8.
  devMode->dmSize = sizeof(DEVMODEW);
  devMode->dmDriverExtra = 8;
  devMode->dmFields = DM_COPIES | DM_PRINTQUALITY;
  devMode->dmCopies = 3;
  devMode->dmPrintQuality = 600;
  // Seven letters and the terminating null make 8 bytes, exactly dmDriverExtra, so the driver can
  // print the private part as a string.
  memcpy(buffer.data() + sizeof(DEVMODEW), "private", 8);

  auto device = EnableDevice(kDriver, devMode);
  ASSERT_NE(device, nullptr);
  char own[64];
  // The space after the address stops it from matching the beginning of a longer one.
  snprintf(own, sizeof own, "devmode=%p ", static_cast<void*>(devMode));
  std::string enabled = EventsStartingWith("DrvEnablePDEV").back();
  // The event holds the address the driver was given. Not finding the caller's address in it shows
  // that a copy was passed, and the next check shows that the public and private contents came
  // along.
  EXPECT_EQ(enabled.find(own), std::string::npos) << enabled;
  EXPECT_NE(enabled.find("copies=3 extra=private caps=1 info=1 patterns=6 device=Office Printer "
                         "port=TESTFILE:"),
            std::string::npos)
      << enabled;
  EXPECT_EQ(devMode->dmCopies, 3);  // the driver changed only its copy
  // What the driver said of its device.
  EXPECT_EQ(device->Capabilities().ulLogPixelsX, 600u);
  EXPECT_EQ(device->Capabilities().ulTechnology, ULONG(DT_RASPRINTER));
  EXPECT_EQ(device->Information().cFonts, 3u);
  EXPECT_EQ(EventsStartingWith("DrvCompletePDEV").back(),
            "DrvCompletePDEV driver=EngineFixtureKX.DLL");
}

TEST(DriverHost, SurfaceIsTheDriversWithItsHooksAndBanding) {
  auto device = EnableDevice(kDriver);
  ASSERT_NE(device, nullptr);
  // Enabling a device does not yet make a surface; that is the separate step below.
  EXPECT_EQ(device->Surface(), nullptr);
  ASSERT_TRUE(device->EnableSurface());
  SURFOBJ* surface = device->Surface();
  ASSERT_NE(surface, nullptr);
  // hdev is the engine's handle for the device, while dhpdev is the value the driver itself
  // returned for it. A driver's drawing functions rely on finding both in the surface.
  EXPECT_EQ(surface->hdev, device->Handle());
  EXPECT_EQ(surface->dhpdev, device->DriverDevice());
  EXPECT_EQ(surface->sizlBitmap.cx, 2400);
  SurfaceState state;
  // SURFOBJ has no member for hooks or banding, so the engine is asked for them by the surface
  // handle.
  ASSERT_TRUE(QuerySurfaceState(surface->hsurf, &state));
  EXPECT_EQ(state.device, device->Handle());
  EXPECT_EQ(state.hooks, ULONG(HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_COPYBITS));
  EXPECT_TRUE(state.banding);
}

TEST(DriverHost, EscapesReachTheDriverAndUnpublishedOnesAreUnanswered) {
  auto full = EnableDevice(kDriver);
  auto minimal = EnableDevice(kMinimalDriver);
  ASSERT_NE(full, nullptr);
  ASSERT_NE(minimal, nullptr);
  char in[] = "abc";
  char out[3] = {};
  bool answered = false;
  // No surface yet: the driver still learns which device is asked.
  EXPECT_EQ(full->Escape(15000, 3, in, sizeof out, out, &answered), 3u);
  EXPECT_TRUE(answered);
  EXPECT_EQ(std::string(out, 3), "cba");
  EXPECT_EQ(EventsStartingWith("DrvEscape").back(), "DrvEscape 15000 device=1");
  EXPECT_EQ(minimal->Escape(15000, 3, in, sizeof out, out, &answered), 0u);
  // The first call left the flag true, so false here shows that it is written even when the driver
  // has no DrvEscape. The flag is needed because a driver may itself return 0.
  EXPECT_FALSE(answered);
}

TEST(DriverHost, TheLastDeviceEndsTheDriverOnceAndUnloadsIt) {
  auto first = EnableDevice(kDriver);
  auto second = EnableDevice(kDriver);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The event counts in this test hold only if the log contains nothing from other tests.
  EXPECT_EQ(EventsStartingWith("DrvEnableDriver").size(), 1u);  // one driver for both devices
  first.reset();
  EXPECT_TRUE(Loaded(u"EngineFixtureKX.DLL"));
  // With one device left the driver must not have been told to end yet.
  EXPECT_TRUE(EventsStartingWith("DrvDisableDriver").empty());
  second.reset();
  // The fixture tore itself down at its last DrvDisablePDEV; DrvDisableDriver then did nothing.
  EXPECT_EQ(EventsStartingWith("DrvDisableDriver"),
            std::vector<std::string>{"DrvDisableDriver after teardown"});
  EXPECT_EQ(EventsStartingWith("teardown").size(), 1u);
  EXPECT_FALSE(Loaded(u"EngineFixtureKX.DLL"));
  // The module is gone by now, so a block still counted under the fixture's tag would be one that
  // nobody can free.
  EXPECT_EQ(platform::engine::LivePoolBlocks(platform::engine::PoolTag("Efix")), 0u);
  // A later device loads the driver afresh.
  ASSERT_NE(EnableDevice(kDriver), nullptr);
  EXPECT_EQ(EventsStartingWith("DrvEnableDriver").size(), 2u);
}

TEST(DriverHost, ARefusedDeviceOfAnUnusedDriverEndsTheDriver) {
  std::vector<BYTE> buffer(sizeof(DEVMODEW), 0);
  auto* devMode = reinterpret_cast<DEVMODEW*>(buffer.data());
  devMode->dmSize = sizeof(DEVMODEW);
  devMode->dmFields = DM_COPIES;
  // DM_COPIES marks the member as set, so the zero is a real request for no copies, which the
  // fixture refuses.
  devMode->dmCopies = 0;
  EXPECT_EQ(EnableDevice(kDriver, devMode), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The plain text matters: no device was ever enabled, so no last DrvDisablePDEV tore the fixture
  // down first, and the event lacks the "after teardown" of the test above.
  EXPECT_EQ(EventsStartingWith("DrvDisableDriver"), std::vector<std::string>{"DrvDisableDriver"});
  EXPECT_FALSE(Loaded(u"EngineFixtureKX.DLL"));
}

TEST(EngineWritePrinter, AFailureAlwaysSetsAnError) {
  char data[] = "bytes";
  // Starts at 1 so that the zero below can only come from the failing call.
  DWORD written = 1;
  EXPECT_FALSE(EngWritePrinter(nullptr, data, 5, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_NE(EngGetLastError(), 0u);
  // An arbitrary value in place of a printer handle, this time without a place for the count: the
  // failure must still set an error.
  EXPECT_FALSE(EngWritePrinter(reinterpret_cast<HANDLE>(0x4321), data, 5, nullptr));
  EXPECT_NE(EngGetLastError(), 0u);
}

}  // namespace
