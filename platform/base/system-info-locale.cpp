// Locales: the user and system defaults from the root's settings, and GetLocaleInfoW over a table
// of the locales the platform knows. For the user's own locale the root's "LocaleCountry" setting
// stands in for the user's choice of country, unless LOCALE_NOUSEROVERRIDE asks for the locale's
// own value.
#include <windows.h>

#include <cstdio>
#include <string>

#include <platform/root-settings.h>
#include <platform/system-info.h>

#include "base/base-internal.h"

namespace {

// One row of kLocales. The rows are filled by position and many neighbouring fields share a type,
// so a field added, moved or dropped here needs the same change in every row; two swapped strings
// would still compile.
struct LocaleData {
  LCID id;
  const char16_t* isoLanguage;
  const char16_t* isoCountry;
  const char16_t* abbreviatedLanguage;
  const char16_t* abbreviatedCountry;
  const char16_t* englishLanguage;
  const char16_t* englishCountry;
  const char16_t* displayName;  // in the English of the system's own texts
  const char16_t* nativeLanguage;
  const char16_t* nativeCountry;
  // The value LOCALE_ICOUNTRY gives, unless the root's "LocaleCountry" setting stands in for it.
  DWORD country;
  DWORD measure;    // 0 metric, 1 U.S.
  DWORD paperSize;  // DMPAPER_LETTER or DMPAPER_A4
  const char16_t* decimal;
  const char16_t* thousand;
  const char16_t* list;
  DWORD ansiCodePage;
  DWORD oemCodePage;
  DWORD macCodePage;
  const char16_t* currency;
  const char16_t* dateSeparator;
  const char16_t* timeSeparator;
  // Date and time pictures, in which text between single quotes is literal, as in the Spanish long
  // date's ' de '.
  const char16_t* shortDate;
  const char16_t* longDate;
  const char16_t* timeFormat;
};

// Order matters: FindLocale gives a neutral language its first row here, so plain English (0x0009)
// becomes 1033 and not 2057. Row 1033 must stay, since UserDefaultLocale falls back to it.
constexpr LocaleData kLocales[] = {
    {1033,
     u"en",
     u"US",
     u"ENU",
     u"USA",
     u"English",
     u"United States",
     u"English (United States)",
     u"English",
     u"United States",
     1,
     1,
     1,
     u".",
     u",",
     u",",
     1252,
     437,
     10000,
     u"$",
     u"/",
     u":",
     u"M/d/yyyy",
     u"dddd, MMMM dd, yyyy",
     u"h:mm:ss tt"},
    {2057,
     u"en",
     u"GB",
     u"ENG",
     u"GBR",
     u"English",
     u"United Kingdom",
     u"English (United Kingdom)",
     u"English",
     u"United Kingdom",
     44,
     0,
     9,
     u".",
     u",",
     u",",
     1252,
     850,
     10000,
     u"\u00A3",
     u"/",
     u":",
     u"dd/MM/yyyy",
     u"dd MMMM yyyy",
     u"HH:mm:ss"},
    {1040,
     u"it",
     u"IT",
     u"ITA",
     u"ITA",
     u"Italian",
     u"Italy",
     u"Italian (Italy)",
     u"italiano",
     u"Italia",
     39,
     0,
     9,
     u",",
     u".",
     u";",
     1252,
     850,
     10000,
     u"\u20AC",
     u"/",
     u".",
     u"dd/MM/yyyy",
     u"dddd d MMMM yyyy",
     u"H.mm.ss"},
    {1031,
     u"de",
     u"DE",
     u"DEU",
     u"DEU",
     u"German",
     u"Germany",
     u"German (Germany)",
     u"Deutsch",
     u"Deutschland",
     49,
     0,
     9,
     u",",
     u".",
     u";",
     1252,
     850,
     10000,
     u"\u20AC",
     u".",
     u":",
     u"dd.MM.yyyy",
     u"dddd, d. MMMM yyyy",
     u"HH:mm:ss"},
    {1036,
     u"fr",
     u"FR",
     u"FRA",
     u"FRA",
     u"French",
     u"France",
     u"French (France)",
     u"fran\u00E7ais",
     u"France",
     33,
     0,
     9,
     u",",
     u"\u00A0",
     u";",
     1252,
     850,
     10000,
     u"\u20AC",
     u"/",
     u":",
     u"dd/MM/yyyy",
     u"dddd d MMMM yyyy",
     u"HH:mm:ss"},
    {3082,
     u"es",
     u"ES",
     u"ESN",
     u"ESP",
     u"Spanish",
     u"Spain",
     u"Spanish (Spain)",
     u"espa\u00F1ol",
     u"Espa\u00F1a",
     34,
     0,
     9,
     u",",
     u".",
     u";",
     1252,
     850,
     10000,
     u"\u20AC",
     u"/",
     u":",
     u"dd/MM/yyyy",
     u"dddd, dd' de 'MMMM' de 'yyyy",
     u"H:mm:ss"},
    {1041,
     u"ja",
     u"JP",
     u"JPN",
     u"JPN",
     u"Japanese",
     u"Japan",
     u"Japanese (Japan)",
     u"\u65E5\u672C\u8A9E",
     u"\u65E5\u672C",
     81,
     0,
     9,
     u".",
     u",",
     u",",
     932,
     932,
     10001,
     u"\u00A5",
     u"/",
     u":",
     u"yyyy/MM/dd",
     u"yyyy'\u5E74'M'\u6708'd'\u65E5'",
     u"H:mm:ss"},
};

// Zero can serve as "not set" because SetThreadLocale stores only ids of table rows, none of which
// is 0.
thread_local LCID threadLocale = 0;  // 0: the user default

// Asks the settings on each call and keeps no copy here. The number is not checked against
// kLocales, so FindLocale can still return null for a default locale.
LCID UserDefaultLocale() { return platform::GetRootSettingNumber("LocaleId", 1033); }

// The table row of a locale: the defaults stand for the root's locale; a neutral sublanguage
// takes the first locale of its language; the sort order is ignored.
const LocaleData* FindLocale(LCID locale) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0)
    locale = UserDefaultLocale();
  // Keeps the low 16 bits, which drops the sort order: 0x10407 becomes 0x0407, the German row
  // 1031.
  LANGID language = LANGIDFROMLCID(locale);
  for (const LocaleData& data : kLocales)
    if (data.id == language) return &data;
  // Only a neutral id falls back to its language's first row. A specific sublanguage without a
  // row, such as 0x0C09, gets null although other English rows exist.
  if (SUBLANGID(language) == SUBLANG_NEUTRAL) {
    for (const LocaleData& data : kLocales)
      if (PRIMARYLANGID(data.id) == PRIMARYLANGID(language)) return &data;
  }
  return nullptr;
}

std::u16string Number(DWORD value) { return platform::Latin1ToUtf16(std::to_string(value)); }

// Four digits with leading zeros, in lower case: 1033 gives "0409" and 1036 gives "040c". The mask
// keeps the text to four digits, so it fits the buffer with its terminator.
std::u16string Hex4(DWORD value) {
  char text[8];
  snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value & 0xFFFF));
  return platform::Latin1ToUtf16(text);
}

// Where GetLocaleInfoW finds each value: a text or a number of the locale's row, or a number that
// every locale shares.
struct TextField {
  LCTYPE type;
  // A pointer to member names a column of the table; LocaleValue applies it to the row it was
  // given.
  const char16_t* LocaleData::*field;
};

constexpr TextField kTextFields[] = {
    {LOCALE_SLANGUAGE, &LocaleData::displayName},
    {LOCALE_SENGLANGUAGE, &LocaleData::englishLanguage},
    {LOCALE_SABBREVLANGNAME, &LocaleData::abbreviatedLanguage},
    {LOCALE_SNATIVELANGNAME, &LocaleData::nativeLanguage},
    {LOCALE_SCOUNTRY, &LocaleData::englishCountry},
    {LOCALE_SENGCOUNTRY, &LocaleData::englishCountry},
    {LOCALE_SABBREVCTRYNAME, &LocaleData::abbreviatedCountry},
    {LOCALE_SNATIVECTRYNAME, &LocaleData::nativeCountry},
    {LOCALE_SISO639LANGNAME, &LocaleData::isoLanguage},
    {LOCALE_SISO3166CTRYNAME, &LocaleData::isoCountry},
    {LOCALE_SLIST, &LocaleData::list},
    {LOCALE_SDECIMAL, &LocaleData::decimal},
    {LOCALE_STHOUSAND, &LocaleData::thousand},
    {LOCALE_SCURRENCY, &LocaleData::currency},
    {LOCALE_SDATE, &LocaleData::dateSeparator},
    {LOCALE_STIME, &LocaleData::timeSeparator},
    {LOCALE_SSHORTDATE, &LocaleData::shortDate},
    {LOCALE_SLONGDATE, &LocaleData::longDate},
    {LOCALE_STIMEFORMAT, &LocaleData::timeFormat},
};

struct NumberField {
  LCTYPE type;
  // Reaches the id column too, because an LCID is a DWORD.
  DWORD LocaleData::*field;
};

// LOCALE_IDEFAULTCODEPAGE means the OEM code page, and the ANSI one has its own type: for 1033
// they are 437 and 1252.
constexpr NumberField kNumberFields[] = {
    {LOCALE_ILANGUAGE, &LocaleData::id},
    {LOCALE_IDEFAULTLANGUAGE, &LocaleData::id},
    {LOCALE_ICOUNTRY, &LocaleData::country},
    {LOCALE_IDEFAULTCOUNTRY, &LocaleData::country},
    {LOCALE_IMEASURE, &LocaleData::measure},
    {LOCALE_IPAPERSIZE, &LocaleData::paperSize},
    {LOCALE_IDEFAULTANSICODEPAGE, &LocaleData::ansiCodePage},
    {LOCALE_IDEFAULTCODEPAGE, &LocaleData::oemCodePage},
    {LOCALE_IDEFAULTMACCODEPAGE, &LocaleData::macCodePage},
};

struct SharedValue {
  LCTYPE type;
  const char16_t* text;
};

// LocaleValue takes the number from the first character alone, so a numeric entry must be a single
// digit. An entry that is not a number, like the grouping, has to be excluded there by its type.
constexpr SharedValue kSharedValues[] = {
    {LOCALE_IDIGITS, u"2"},
    {LOCALE_ILZERO, u"1"},
    {LOCALE_INEGNUMBER, u"1"},
    {LOCALE_SGROUPING, u"3;0"},
};

// A locale value as text, with *isNumber and *number set for the values that are numbers. False
// for a type the platform does not answer.
bool LocaleValue(const LocaleData& data, LCTYPE type, bool userOverrides, std::u16string* text,
                 bool* isNumber, DWORD* number) {
  *isNumber = false;
  // The types in the tables carry no flag bits, so the caller must strip them from the type first
  // or nothing matches.
  for (const TextField& entry : kTextFields) {
    if (entry.type != type) continue;
    *text = data.*entry.field;
    return true;
  }
  for (const SharedValue& entry : kSharedValues) {
    if (entry.type != type) continue;
    *text = entry.text;
    *isNumber = type != LOCALE_SGROUPING;
    *number = static_cast<DWORD>(entry.text[0] - u'0');
    return true;
  }
  for (const NumberField& entry : kNumberFields) {
    if (entry.type != type) continue;
    *isNumber = true;
    *number = data.*entry.field;
    // The override comes before the text is made, so both forms agree. With 1033 as the default
    // and "LocaleCountry" 44, the answer is 44, or 1 under LOCALE_NOUSEROVERRIDE. The country's
    // names still come from the row.
    if (userOverrides && (type == LOCALE_ICOUNTRY || type == LOCALE_IDEFAULTCOUNTRY))
      *number = platform::GetRootSettingNumber("LocaleCountry", data.country);
    // Languages are written as four hexadecimal digits.
    bool language = type == LOCALE_ILANGUAGE || type == LOCALE_IDEFAULTLANGUAGE;
    *text = language ? Hex4(*number) : Number(*number);
    return true;
  }
  return false;
}

}  // namespace

namespace platform {

// Makes a known locale the root's default. It stores the id of the row found, not the one passed:
// neutral German 0x0007 is saved as 1031. The country is written with it, so that an earlier
// choice of country does not outlive the change.
bool SelectUserLocale(LCID locale) {
  const LocaleData* data = FindLocale(locale);
  if (!data || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) return false;
  return SetRootSettingNumber("LocaleId", data->id) &&
         SetRootSettingNumber("LocaleCountry", data->country);
}

}  // namespace platform

extern "C" LCID WINAPI GetUserDefaultLCID(void) { return UserDefaultLocale(); }

extern "C" LANGID WINAPI GetUserDefaultLangID(void) { return LANGIDFROMLCID(UserDefaultLocale()); }

// One machine, one locale: the system default is the root's locale too.
extern "C" LCID WINAPI GetSystemDefaultLCID(void) { return UserDefaultLocale(); }

extern "C" LANGID WINAPI GetSystemDefaultLangID(void) {
  return LANGIDFROMLCID(UserDefaultLocale());
}

// A thread that has set no locale follows the root's default, including later changes to it.
extern "C" LCID WINAPI GetThreadLocale(void) {
  return threadLocale ? threadLocale : UserDefaultLocale();
}

extern "C" BOOL WINAPI SetThreadLocale(LCID Locale) {
  const LocaleData* data = FindLocale(Locale);
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The resolved row is kept, so passing LOCALE_USER_DEFAULT ties the thread to the default of
  // this moment.
  threadLocale = data->id;
  return TRUE;
}

extern "C" BOOL WINAPI IsValidLocale(LCID Locale, DWORD dwFlags) {
  return Locale != LOCALE_USER_DEFAULT && Locale != LOCALE_SYSTEM_DEFAULT &&
         FindLocale(Locale) != nullptr;
}

extern "C" int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  // A null buffer is accepted only with size 0, which asks for the size needed.
  if (cchData < 0 || (cchData > 0 && !lpLCData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LocaleData* data = FindLocale(Locale);
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The row's id is compared, not the argument, so naming the default locale by its own id gets
  // the user's country as well.
  bool userOverrides = !(LCType & LOCALE_NOUSEROVERRIDE) && data->id == UserDefaultLocale();
  bool returnNumber = (LCType & LOCALE_RETURN_NUMBER) != 0;
  LCTYPE type = LCType & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP |
                                              LOCALE_RETURN_NUMBER);
  std::u16string text;
  bool isNumber;
  DWORD number = 0;
  // Asking for a text value such as LOCALE_SLIST as a number fails just as an unknown type does.
  if (!LocaleValue(*data, type, userOverrides, &text, &isNumber, &number) ||
      (returnNumber && !isNumber)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // A number asked for as a number fills two characters with the DWORD itself.
  int needed = returnNumber ? static_cast<int>(sizeof(DWORD) / sizeof(WCHAR))
                            : static_cast<int>(text.size()) + 1;
  // The count is in characters and includes the terminator: LOCALE_ILANGUAGE for 1033 needs 5 for
  // "0409", but 2 as a number.
  if (cchData == 0) return needed;
  // Nothing is written to a buffer that is too small; the text is not cut to fit.
  if (cchData < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The number form has no terminator, so the caller must read the buffer as a DWORD and not as a
  // string.
  if (returnNumber)
    memcpy(lpLCData, &number, sizeof number);
  else
    memcpy(lpLCData, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return needed;
}
