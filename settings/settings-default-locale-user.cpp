// The default paper's locale test of the user-mode driver: the user's country decides between A4
// and Letter.
#include "settings/settings.h"

namespace {

// The Letter countries: the United States, Canada, Latin America (50-59, 500-599).
bool IsLetterCountry(DWORD country) {
  return country == 1 || country == 2 || (country >= 50 && country <= 59) ||
         (country >= 500 && country <= 599);
}

}  // namespace

BOOL IsA4Locale() {
  WCHAR text[16];
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return FALSE;
  char ansi[16];
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr) <= 0)
    return FALSE;
  if (ansi[0] < '0' || ansi[0] > '9') return FALSE;
  DWORD country = 0;
  for (const char* digit = ansi; *digit >= '0' && *digit <= '9' && country < 100000; ++digit)
    country = country * 10 + static_cast<DWORD>(*digit - '0');
  return !IsLetterCountry(country);
}
