// The UI core's process-wide state: the window-class prefix and the operating-system mode and
// kind that the attach works out.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include <platform/root-settings.h>

#include "uiengine/core/process-state-internal.h"

namespace {

// Checks how a system version becomes an operating-system kind, and what an attach leaves in the
// shared uiCoreProcess. The kind table calls OsKindFromVersion directly, while the other tests
// attach, compare the shared state and detach again, so that no row starts on the state of the one
// before. Where the version matters, the root settings are written before the attach, since the
// expected mode and kind are those worked out during it.
constexpr char16_t kVelmarC[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarC.DLL";

// The platform and both version numbers decide together: 4.0 is Windows 95 on one platform and NT
// 4 on the other. Versions past the known ones, such as NT 5.2, give the unknown kind instead of
// the nearest match, and without the Unicode shell even 5.1 gives the own-look kind.
TEST(UICoreProcess, TheOsKindFollowsTheSystemVersion) {
  const struct {
    bool unicodeShell;
    DWORD platformId, major, minor;
    UIOsKind kind;
  } cases[] = {
      {true, VER_PLATFORM_WIN32_WINDOWS, 4, 0, kOsKindWindows95},
      {true, VER_PLATFORM_WIN32_NT, 4, 0, kOsKindNt4},
      {true, VER_PLATFORM_WIN32_WINDOWS, 4, 10, kOsKindWindows98},
      {true, VER_PLATFORM_WIN32_WINDOWS, 4, 90, kOsKindWindowsMe},
      {true, VER_PLATFORM_WIN32_NT, 5, 0, kOsKindWindows2000},
      {true, VER_PLATFORM_WIN32_NT, 5, 1, kOsKindWindowsXp},
      {true, VER_PLATFORM_WIN32s, 4, 0, kOsKindUnknown},
      {true, VER_PLATFORM_WIN32_NT, 5, 2, kOsKindUnknown},
      {true, VER_PLATFORM_WIN32_NT, 6, 0, kOsKindUnknown},
      {false, VER_PLATFORM_WIN32_NT, 5, 1, kOsKindOwnLook},
  };
  for (const auto& c : cases) {
    OSVERSIONINFOW version{};
    version.dwPlatformId = c.platformId;
    version.dwMajorVersion = c.major;
    version.dwMinorVersion = c.minor;
    EXPECT_EQ(OsKindFromVersion(c.unicodeShell, version), c.kind)
        << c.platformId << " " << c.major << "." << c.minor;
  }
}

TEST(UICoreProcess, AttachReadsTheModeOfTheSystem) {
  const struct {
    DWORD major, minor, queryFails;
    bool unicodeShell;
    UIOsKind kind;
  } cases[] = {
      {5, 1, 0, true, kOsKindWindowsXp},
      {5, 0, 0, true, kOsKindWindows2000},
      {4, 0, 0, true, kOsKindNt4},
      {5, 1, 1, false, kOsKindOwnLook},  // without GetVersionExW: the own-look mode
  };
  for (const auto& c : cases) {
    // The trace number tells the rows apart: 5.1 gives 51, and the same version with a failing
    // query gives 151.
    SCOPED_TRACE(c.major * 10 + c.minor + c.queryFails * 100);
    platform::SetRootSettingNumber("OsMajorVersion", c.major);
    platform::SetRootSettingNumber("OsMinorVersion", c.minor);
    platform::SetRootSettingNumber("OsVersionQueryFails", c.queryFails);
    EXPECT_TRUE(AttachUICoreProcess(nullptr));
    EXPECT_EQ(uiCoreProcess.unicodeShell, c.unicodeShell);
    EXPECT_EQ(uiCoreProcess.own3DLook, !c.unicodeShell);
    EXPECT_EQ(CurrentOsKind(), c.kind);
    DetachUICoreProcess();
  }
}

TEST(UICoreProcess, AttachRegistersTheTwoMessages) {
  ASSERT_TRUE(AttachUICoreProcess(nullptr));
  EXPECT_NE(uiCoreProcess.commonDialogHelpMessage, 0u);
  // Registering the same name again returns the same message number, so the test can compare
  // without knowing the value.
  EXPECT_EQ(uiCoreProcess.commonDialogHelpMessage, RegisterWindowMessageW(u"commdlg_help"));
  EXPECT_NE(uiCoreProcess.popupMessage, 0u);
  EXPECT_EQ(uiCoreProcess.popupMessage, RegisterWindowMessageW(u"Popup_Message"));
  EXPECT_NE(uiCoreProcess.popupMessage, uiCoreProcess.commonDialogHelpMessage);
  DetachUICoreProcess();
}

TEST(UICoreProcess, TheClassPrefixIsString1000OrCONFIG) {
  // Loaded as a data file, the module's resources can be read without running its code. The handle
  // has to stay open until the last attach that reads from it.
  HMODULE velmarC = LoadLibraryExW(kVelmarC, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(velmarC, nullptr);
  const struct {
    HMODULE module;
    const char16_t* prefix;
  } cases[] = {
      {velmarC, u"VelmarC_1_3_0_0"},
      {nullptr, u"CONFIG"},  // a module without the string
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(AttachUICoreProcess(c.module));
    EXPECT_EQ(std::u16string(uiCoreProcess.classPrefix), c.prefix);
    DetachUICoreProcess();
  }
  FreeLibrary(velmarC);
}

}  // namespace
