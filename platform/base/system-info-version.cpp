// GetVersion and GetVersionExW, answering from the root's settings.
#include <windows.h>

#include <string>

#include <platform/root-settings.h>
#include <platform/system-info.h>

namespace {

struct WindowsVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
  const char16_t* servicePack;
};

constexpr WindowsVersion kWindowsVersions[] = {
    {4, 0, 1381, u"Service Pack 6"},
    {5, 0, 2195, u"Service Pack 4"},
    {5, 1, 2600, u"Service Pack 2"},
};

struct VersionAnswer {
  DWORD major;
  DWORD minor;
  DWORD build;
  DWORD platformId;
  std::u16string servicePack;
};

VersionAnswer ReadVersion() {
  return {platform::GetRootSettingNumber("OsMajorVersion", 5),
          platform::GetRootSettingNumber("OsMinorVersion", 1),
          platform::GetRootSettingNumber("OsBuildNumber", 2600),
          platform::GetRootSettingNumber("OsPlatformId", VER_PLATFORM_WIN32_NT),
          platform::GetRootSetting("OsServicePack")};
}

// "Service Pack 2" gives 2; a text without a number gives 0.
WORD ServicePackNumber(const std::u16string& text) {
  size_t digit = text.find_first_of(u"0123456789");
  WORD number = 0;
  for (size_t i = digit; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    number = static_cast<WORD>(number * 10 + (text[i] - u'0'));
  return number;
}

}  // namespace

namespace platform {

bool SelectWindowsVersion(DWORD major, DWORD minor) {
  for (const WindowsVersion& version : kWindowsVersions) {
    if (version.major != major || version.minor != minor) continue;
    return SetRootSettingNumber("OsMajorVersion", major) &&
           SetRootSettingNumber("OsMinorVersion", minor) &&
           SetRootSettingNumber("OsBuildNumber", version.build) &&
           SetRootSettingNumber("OsPlatformId", VER_PLATFORM_WIN32_NT) &&
           SetRootSetting("OsServicePack", version.servicePack);
  }
  return false;
}

}  // namespace platform

// The low byte is the major version, the next the minor; the high word holds the build number
// (15 bits) and, in bit 31, the mark of a system that is not NT.
extern "C" DWORD WINAPI GetVersion(void) {
  VersionAnswer version = ReadVersion();
  DWORD packed = (version.major & 0xFF) | (version.minor & 0xFF) << 8 |
                 (version.build & 0x7FFF) << 16;
  if (version.platformId != VER_PLATFORM_WIN32_NT) packed |= 0x80000000u;
  return packed;
}

extern "C" BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (platform::GetRootSettingNumber("OsVersionQueryFails") == 1) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  VersionAnswer version = ReadVersion();
  bool nt = version.platformId == VER_PLATFORM_WIN32_NT;
  OSVERSIONINFOW& info = *lpVersionInformation;
  info.dwMajorVersion = version.major;
  info.dwMinorVersion = version.minor;
  // A system that is not NT puts its version in the high word of the build number.
  info.dwBuildNumber = nt ? version.build
                          : (version.build & 0xFFFF) | (version.major & 0xFF) << 24 |
                                (version.minor & 0xFF) << 16;
  info.dwPlatformId = version.platformId;
  size_t length = version.servicePack.size() < 127 ? version.servicePack.size() : 127;
  version.servicePack.copy(info.szCSDVersion, length);
  info.szCSDVersion[length] = 0;
  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto& ex = reinterpret_cast<OSVERSIONINFOEXW&>(info);
    ex.wServicePackMajor = nt ? ServicePackNumber(version.servicePack) : 0;
    ex.wServicePackMinor = 0;
    ex.wSuiteMask = nt && version.major == 5 && version.minor == 1 ? VER_SUITE_SINGLEUSERTS : 0;
    ex.wProductType = nt ? VER_NT_WORKSTATION : 0;
    ex.wReserved = 0;
  }
  return TRUE;
}
