/*
 * Checks what the system-information calls report: Windows version, user and computer names,
 * locale data, and page and processor facts. Tests change named root settings, directly or through
 * SelectWindowsVersion and SelectUserLocale, and then look for the effect in the Win32 answers.
 * Expectations such as XP or the US locale hold only while the settings are at their defaults when
 * the test starts. Failing calls are checked as closely as successful ones, including the last
 * error and the size they report.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include <platform/root-settings.h>
#include <platform/system-info.h>

namespace {

// One configuration and the answers expected from it. `configure` runs after the version settings
// are reset, so it states only the differences from the defaults.
struct VersionCase {
  const char* label;
  std::function<void()> configure;
  DWORD major, minor, build, platformId;
  const char16_t* servicePack;
  WORD servicePackMajor;
  // The major version is in the low byte, the minor in the next and the build in the high word:
  // 5.1 build 2600 (0x0A28) gives 0x0A280105. Off NT the top bit is set too, so build 1998
  // (0x07CE) becomes 0x87CE.
  DWORD packed;  // GetVersion
};

TEST(Version, AnswersFollowTheRootSettings) {
  const VersionCase cases[] = {
      {"XP by default", [] {}, 5, 1, 2600, VER_PLATFORM_WIN32_NT, u"Service Pack 2", 2, 0x0A280105},
      {"2000", [] { platform::SelectWindowsVersion(5, 0); }, 5, 0, 2195, VER_PLATFORM_WIN32_NT,
       u"Service Pack 4", 4, 0x08930005},
      {"NT 4.0", [] { platform::SelectWindowsVersion(4, 0); }, 4, 0, 1381, VER_PLATFORM_WIN32_NT,
       u"Service Pack 6", 6, 0x05650004},
      {"not NT",
       [] {
         platform::SetRootSettingNumber("OsMajorVersion", 4);
         platform::SetRootSettingNumber("OsMinorVersion", 10);
         // The setting holds the bare build, but on this platform GetVersionExW puts the version
         // in the high word: 4, 10 and 1998 give 0x040A07CE.
         platform::SetRootSettingNumber("OsBuildNumber", 1998);
         platform::SetRootSettingNumber("OsPlatformId", VER_PLATFORM_WIN32_WINDOWS);
         // This text contains no pack number, so wServicePackMajor is expected to be 0.
         platform::SetRootSetting("OsServicePack", u" A");
       },
       4, 10, 0x040A07CE, VER_PLATFORM_WIN32_WINDOWS, u" A", 0, 0x87CE0A04},
  };
  for (const VersionCase& c : cases) {
    // Without this reset the settings of one row would leak into the next, and the first row,
    // which configures nothing, would depend on what ran before.
    for (const char* name :
         {"OsMajorVersion", "OsMinorVersion", "OsBuildNumber", "OsPlatformId", "OsServicePack"})
      platform::ResetRootSetting(name);
    c.configure();
    OSVERSIONINFOEXW info = {};
    // The size tells GetVersionExW which structure it was given, so it must be set before the
    // call. The extended structure begins with the fields of the plain one, which makes the cast
    // work.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info))) << c.label;
    EXPECT_EQ(info.dwMajorVersion, c.major) << c.label;
    EXPECT_EQ(info.dwMinorVersion, c.minor) << c.label;
    EXPECT_EQ(info.dwBuildNumber, c.build) << c.label;
    EXPECT_EQ(info.dwPlatformId, c.platformId) << c.label;
    EXPECT_EQ(std::u16string(info.szCSDVersion), c.servicePack) << c.label;
    EXPECT_EQ(info.wServicePackMajor, c.servicePackMajor) << c.label;
    EXPECT_EQ(GetVersion(), c.packed) << c.label;

    // The shorter structure must be accepted as well and give the same build.
    OSVERSIONINFOW plain = {};
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExW(&plain)) << c.label;
    EXPECT_EQ(plain.dwBuildNumber, c.build) << c.label;
  }
}

TEST(Version, ExtendedAnswerOfXp) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
  EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(info.wSuiteMask, VER_SUITE_SINGLEUSERTS);
  // Version 6.0 cannot be selected, unlike the 5.0 and 4.0 used above.
  EXPECT_FALSE(platform::SelectWindowsVersion(6, 0));
}

TEST(Version, QueriesThatFail) {
  OSVERSIONINFOW info = {};
  // Four bytes short of the plain structure, so it matches neither accepted size.
  info.dwOSVersionInfoSize = sizeof info - 4;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // This setting makes GetVersionExW fail even though the size is now right.
  ASSERT_TRUE(platform::SetRootSettingNumber("OsVersionQueryFails", 1));
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetVersion(), 0x0A280105u);  // GetVersion still answers
}

TEST(Names, UserNameTakesTwoCalls) {
  ASSERT_TRUE(platform::SetRootSetting("UserName", u"Mario Rossi"));
  // A size of 0 with no buffer asks for the length needed: 11 characters and the terminator make
  // 12.
  DWORD size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 12u);  // the terminator counted
  WCHAR name[12];
  EXPECT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(std::u16string(name), u"Mario Rossi");
  // Room for the text but not for its terminator, so the call fails and sets the size back to 12.
  size = 11;
  EXPECT_FALSE(GetUserNameW(name, &size));
  EXPECT_EQ(size, 12u);
}

// On failure the size is the room needed with the terminator, 12; on success it is the length
// without it, 11. GetUserNameW counts the terminator both times and reports a short buffer with a
// different error.
TEST(Names, ComputerNameCountsWithoutTheTerminatorOnSuccess) {
  WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = 4;
  SetLastError(0);
  EXPECT_FALSE(GetComputerNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 12u);
  size = MAX_COMPUTERNAME_LENGTH + 1;
  EXPECT_TRUE(GetComputerNameW(name, &size));
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(std::u16string(name), u"WORKSTATION");
}

std::u16string LocaleText(LCID locale, LCTYPE type) {
  int size = GetLocaleInfoW(locale, type, nullptr, 0);
  if (size <= 0) return u"<none>";
  std::u16string text(static_cast<size_t>(size), u'\0');
  EXPECT_EQ(GetLocaleInfoW(locale, type, text.data(), size), size);
  text.pop_back();
  return text;
}

TEST(Locales, UserDefaultAnswersFromTheRootSettings) {
  // One locale item with the text expected under the default US locale and after switching to
  // Italian.
  struct Case {
    LCTYPE type;
    const char16_t* us;
    const char16_t* italy;
  };
  const Case cases[] = {
      {LOCALE_ICOUNTRY, u"1", u"39"},
      {LOCALE_IMEASURE, u"1", u"0"},
      {LOCALE_IPAPERSIZE, u"1", u"9"},
      {LOCALE_SDECIMAL, u".", u","},
      {LOCALE_STHOUSAND, u",", u"."},
      {LOCALE_IDEFAULTANSICODEPAGE, u"1252", u"1252"},
      {LOCALE_IDEFAULTCODEPAGE, u"437", u"850"},
      {LOCALE_SENGLANGUAGE, u"English", u"Italian"},
      {LOCALE_SABBREVLANGNAME, u"ENU", u"ITA"},
      {LOCALE_SISO639LANGNAME, u"en", u"it"},
      {LOCALE_ILANGUAGE, u"0409", u"0410"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, c.type), c.us) << c.type;
  EXPECT_EQ(GetUserDefaultLCID(), 1033u);
  // Builds 0x0410, which is 1040. The same LOCALE_USER_DEFAULT queries must now give the other
  // column, and the system and thread locales follow along.
  ASSERT_TRUE(platform::SelectUserLocale(MAKELCID(MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), 0)));
  for (const Case& c : cases) EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, c.type), c.italy) << c.type;
  EXPECT_EQ(GetUserDefaultLCID(), 1040u);
  EXPECT_EQ(GetUserDefaultLangID(), 1040u);
  EXPECT_EQ(GetSystemDefaultLCID(), 1040u);
  EXPECT_EQ(GetThreadLocale(), 1040u);
  EXPECT_EQ(LocaleText(1033, LOCALE_ICOUNTRY), u"1");  // another locale keeps its own values
  // A language without a sublanguage is enough to find the Italian data.
  EXPECT_EQ(LocaleText(MAKELCID(LANG_ITALIAN, 0), LOCALE_SENGCOUNTRY), u"Italy");
}

TEST(Locales, TheUsersCountryOverridesTheLocalesOwn) {
  ASSERT_TRUE(platform::SetRootSettingNumber("LocaleCountry", 44));
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), u"44");
  EXPECT_EQ(LocaleText(1033, LOCALE_ICOUNTRY), u"44");  // the user's own locale, by number
  // The flag skips the user's setting and gives the locale's own country code.
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_NOUSEROVERRIDE), u"1");
}

TEST(Locales, NumbersBuffersAndErrors) {
  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the buffer receives a DWORD instead of text, but sizes are still
  // counted in WCHARs: 4 bytes are 2, both passed in and returned.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(WCHAR)),
            2);
  EXPECT_EQ(number, 1u);

  WCHAR small[3];
  SetLastError(0);
  // "English" needs 8 WCHARs with its terminator, so 3 are too few and the call returns 0.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, small, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  struct Case {
    LCID locale;
    LCTYPE type;
    DWORD error;
  };
  // An unknown locale is a bad parameter. An unknown item, or asking for a number from an item
  // that is text such as the decimal separator, is a flags error.
  const Case cases[] = {
      {0x0C0C, LOCALE_ICOUNTRY, ERROR_INVALID_PARAMETER},  // no data for this locale
      {1033, 0x7777, ERROR_INVALID_FLAGS},
      {1033, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, ERROR_INVALID_FLAGS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    WCHAR buffer[16];
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_TRUE(IsValidLocale(1040, LCID_SUPPORTED));
  EXPECT_FALSE(IsValidLocale(0x0C0C, LCID_SUPPORTED));
  // A locale without data cannot be selected either, in line with IsValidLocale above.
  EXPECT_FALSE(platform::SelectUserLocale(0x0C0C));
}

TEST(SystemInfo, PagesAndAllocationGranularity) {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(info.dwPageSize, 4096u);
  // Reservations start on 64 KB boundaries, 16 pages of 4096 bytes.
  EXPECT_EQ(info.dwAllocationGranularity, 65536u);
  // The count depends on the machine, so only a lower bound can be checked.
  EXPECT_GE(info.dwNumberOfProcessors, 1u);
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
}

}  // namespace
