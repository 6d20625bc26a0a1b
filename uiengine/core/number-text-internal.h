// Number texts: integers in units of 10^-d (d decimals, 0-3) written and read with the locale's
// decimal separator, which is read from win.ini at each use. Every text with decimals in the UI
// core goes through these.
#ifndef VELMAR_UIENGINE_CORE_NUMBER_TEXT_INTERNAL_H
#define VELMAR_UIENGINE_CORE_NUMBER_TEXT_INTERNAL_H

#include <windows.h>

#include <string>

// The separator holds at most this many characters.
constexpr size_t kDecimalSeparatorChars = 10;
constexpr LONG kLargestNumber = 2147483647;

// "Intl"/"sDecimal" of win.ini, at most 10 characters; "." when it is missing or empty.
std::u16string DecimalSeparator();

// Decimals as the writers and parsers take them: below 0 as 0, above 3 as 3.
int ClampDecimals(LONG_PTR decimals);

// "-12.5" for -125 with one decimal: the sign once in front, the whole part and exactly d digits
// of the fraction after the separator. The unsigned writer shows the value's bits unsigned.
std::u16string FormatSignedNumber(LONG value, LONG_PTR decimals);
std::u16string FormatUnsignedNumber(ULONG value, LONG_PTR decimals);
// The signed writer for a negative value, the unsigned one otherwise unless `signedForm`.
std::u16string FormatNumber(LONG value, LONG_PTR decimals, bool signedForm);

// The number of a text: an optional "-" (signed parser only), the whole part's digits, then after
// the first separator the first d digits of the fraction (padded with zeros, later digits
// ignored); another character ends the number and a second separator makes it 0. The result
// whole x 10^d + fraction saturates at +-2147483647.
LONG ParseSignedNumberText(LPCWSTR text, LONG_PTR decimals);
LONG ParseUnsignedNumberText(LPCWSTR text, LONG_PTR decimals);
LONG ParseNumberText(LPCWSTR text, LONG_PTR decimals, bool signedForm);

// 10^d for d 0-3.
LONG DecimalScale(LONG_PTR decimals);

// The characters of the longest text the writers give for numbers in [minimum, maximum]: the
// digits of the larger magnitude, the separator in full when there are decimals, the sign when
// the minimum is negative; never fewer than the formatted bounds.
size_t NumberTextLimit(LONG minimum, LONG maximum, LONG_PTR decimals);

#endif
