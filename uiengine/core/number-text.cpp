// Number texts with the locale's decimal separator.
#include "uiengine/core/number-text-internal.h"

#include <windows.h>

#include <cstdint>

namespace {

// Turns scaled integers into text and back, fetching the decimal separator from the locale
// settings each time instead of caching it. Writing separates the sign, then cuts the unsigned
// magnitude into whole part and fraction with a power of ten; reading collects both parts in one
// pass and joins them again. Decimals are clamped before they serve as a digit count or a table
// index. The length limit is checked against the real writers, so it follows their layout.
std::u16string Digits(uint64_t value) {
  std::u16string digits;
  // The body runs once even for 0, which gives "0"; both the whole part and the fraction rely on
  // getting at least one digit.
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value);
  return digits;
}

// Expects decimals already clamped to 0-3. For magnitude 5 with 2 decimals the remainder 5 % 100
// gives "5", padded to "05", and the whole part 0 gives "0.05".
std::u16string Write(bool negative, uint64_t magnitude, int decimals) {
  std::u16string text = negative ? u"-" : u"";
  if (decimals == 0) return text + Digits(magnitude);
  auto scale = static_cast<uint64_t>(DecimalScale(decimals));
  std::u16string fraction = Digits(magnitude % scale);
  // The remainder is below the scale, so it has at most `decimals` digits and this unsigned
  // subtraction cannot wrap.
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), u'0');
  return text + Digits(magnitude / scale) + DecimalSeparator() + fraction;
}

LONG Parse(LPCWSTR text, LONG_PTR decimalsGiven, bool allowSign) {
  if (!text) return 0;
  int decimals = ClampDecimals(decimalsGiven);
  std::u16string separator = DecimalSeparator();
  const WCHAR* cursor = text;
  bool negative = allowSign && *cursor == u'-';
  if (negative) ++cursor;
  // Every character of the separator is compared; the text's terminator ends a match early.
  auto atSeparator = [&](const WCHAR* at) {
    for (size_t i = 0; i < separator.size(); ++i)
      if (at[i] != separator[i]) return false;
    return true;
  };
  // Past the largest number the digits stop counting: the result saturates anyway.
  constexpr uint64_t kCap = uint64_t{1} << 40;
  uint64_t whole = 0, fraction = 0;
  int fractionDigits = 0;
  bool inFraction = false;
  while (*cursor) {
    if (atSeparator(cursor)) {
      // This also holds with 0 decimals, where the separator is still recognised and the digits
      // after it are dropped.
      if (inFraction) return 0;
      inFraction = true;
      // The separator is never empty, so the cursor moves on and the loop ends.
      cursor += separator.size();
      continue;
    }
    WCHAR c = *cursor;
    if (c < u'0' || c > u'9') break;
    if (!inFraction) {
      whole = whole * 10 + static_cast<uint64_t>(c - u'0');
      // Capped at 2^40, the value still fits 64 bits after another digit or the scaling by 1000,
      // and stays above the largest number.
      if (whole > kCap) whole = kCap;
    } else if (fractionDigits < decimals) {
      fraction = fraction * 10 + static_cast<uint64_t>(c - u'0');
      ++fractionDigits;
    }
    ++cursor;
  }
  // With 2 decimals "12.5" has its fraction 5 raised to 50 and gives 12 x 100 + 50 = 1250, while
  // "12.567" stops at 56 and gives 1256.
  for (; fractionDigits < decimals; ++fractionDigits) fraction *= 10;
  uint64_t combined = whole * static_cast<uint64_t>(DecimalScale(decimals)) + fraction;
  // Limiting the magnitude before the sign is applied keeps the negation in range: "-2147483648"
  // reads as -2147483647.
  if (combined > static_cast<uint64_t>(kLargestNumber)) combined = kLargestNumber;
  auto value = static_cast<LONG>(combined);
  return negative ? -value : value;
}

}  // namespace

std::u16string DecimalSeparator() {
  WCHAR separator[kDecimalSeparatorChars + 1] = {};
  GetProfileStringW(u"Intl", u"sDecimal", u".", separator, kDecimalSeparatorChars + 1);
  separator[kDecimalSeparatorChars] = 0;
  // The default passed above serves a missing entry only; an entry that is present but empty is
  // caught here.
  return separator[0] ? separator : u".";
}

int ClampDecimals(LONG_PTR decimals) {
  return decimals < 0 ? 0 : decimals > 3 ? 3 : static_cast<int>(decimals);
}

LONG DecimalScale(LONG_PTR decimals) {
  static constexpr LONG kScales[] = {1, 10, 100, 1000};
  return kScales[ClampDecimals(decimals)];
}

std::u16string FormatSignedNumber(LONG value, LONG_PTR decimals) {
  // The magnitude is taken unsigned, so that the smallest LONG keeps its digits.
  bool negative = value < 0;
  // Widening to 64 bits comes before the negation, so -2147483648 yields 2147483648.
  uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                : static_cast<uint64_t>(value);
  return Write(negative, magnitude, ClampDecimals(decimals));
}

std::u16string FormatUnsignedNumber(ULONG value, LONG_PTR decimals) {
  return Write(false, value, ClampDecimals(decimals));
}

std::u16string FormatNumber(LONG value, LONG_PTR decimals, bool signedForm) {
  if (signedForm || value < 0) return FormatSignedNumber(value, decimals);
  return FormatUnsignedNumber(static_cast<ULONG>(value), decimals);
}

LONG ParseSignedNumberText(LPCWSTR text, LONG_PTR decimals) { return Parse(text, decimals, true); }

LONG ParseUnsignedNumberText(LPCWSTR text, LONG_PTR decimals) {
  return Parse(text, decimals, false);
}

LONG ParseNumberText(LPCWSTR text, LONG_PTR decimals, bool signedForm) {
  return Parse(text, decimals, signedForm);
}

size_t NumberTextLimit(LONG minimum, LONG maximum, LONG_PTR decimals) {
  auto magnitude = [](LONG value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                     : static_cast<uint64_t>(value);
  };
  uint64_t largest = magnitude(maximum);
  if (minimum < 0 && magnitude(minimum) > largest) largest = magnitude(minimum);
  // For -50 to 100 with one decimal this adds 3 digits, a one-character separator and the sign to
  // 5, although "10.0" and "-5.0" need only 4.
  size_t limit = Digits(largest).size();
  if (ClampDecimals(decimals) > 0) limit += DecimalSeparator().size();
  if (minimum < 0) limit += 1;
  // The formatted bounds fit: "0.05" needs its leading zero and every fraction digit.
  for (LONG bound : {minimum, maximum}) {
    // For 0 to 5 with 2 decimals the sum above is only 2, but "0.05" takes 4, so the limit becomes
    // 4.
    size_t shown = FormatNumber(bound, decimals, minimum < 0).size();
    if (shown > limit) limit = shown;
  }
  return limit;
}
