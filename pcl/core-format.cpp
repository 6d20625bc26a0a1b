// The core's text helpers: the printer-command formatter and the wide-to-ANSI conversion.
#include "pcl/pcl-private.h"

namespace {

// Appends to a NUL-terminated buffer of `capacity` bytes; what does not fit is dropped.
struct FormatOutput {
  char* out;
  size_t capacity;
  // It stays below `capacity`, because Put stops one byte short, so `out[count]` is free for the
  // terminator.
  size_t count = 0;

  void Put(char c) {
    if (count + 1 < capacity) out[count++] = c;
  }
  void Put(const char* text) {
    while (*text) Put(*text++);
  }
  // Digits of `value` in `base`, at least `minimumDigits` of them.
  void PutNumber(ULONG value, ULONG base, int minimumDigits) {
    // A 32-bit value needs at most 10 decimal or 8 hexadecimal digits; they are gathered lowest
    // first and put out in reverse.
    char digits[12];
    int length = 0;
    // The body runs once even for 0, which therefore gives one digit.
    do {
      digits[length++] = "0123456789ABCDEF"[value % base];
      value /= base;
    } while (value);
    while (length < minimumDigits) digits[length++] = '0';
    while (length) Put(digits[--length]);
  }
  void PutSigned(LONG value) {
    ULONG magnitude = static_cast<ULONG>(value);
    if (value < 0) {
      Put('-');
      // Negating as unsigned also holds for the lowest LONG, whose magnitude 2147483648 has no
      // signed form.
      magnitude = 0u - magnitude;
    }
    PutNumber(magnitude, 10, 1);
  }
  // A signed 24.8 fixed-point value: the fraction to three decimals, trailing zeros left out.
  void PutFixed(LONG value) {
    ULONG magnitude = static_cast<ULONG>(value);
    if (value < 0) {
      Put('-');
      magnitude = 0u - magnitude;
    }
    PutNumber(magnitude >> 8, 10, 1);
    ULONG fraction = magnitude & 0xFF;
    if (!fraction) return;
    // Scaled to hundred-thousandths, then rounded: a value of -384 has magnitude 384, whole part 1
    // and fraction 128, which gives 50000, then 500, and prints as "-1.5".
    ULONG thousandths = (fraction * 100000 / 256 + 50) / 100;  // at most 996
    char decimals[3] = {char('0' + thousandths / 100), char('0' + thousandths / 10 % 10),
                        char('0' + thousandths % 10)};
    int length = 3;
    while (length && decimals[length - 1] == '0') --length;
    if (!length) return;
    Put('.');
    for (int i = 0; i < length; ++i) Put(decimals[i]);
  }
};

}  // namespace

int pdlFormatBounded(char* out, size_t capacity, const char* format, va_list arguments) {
  if (!out || !capacity) return 0;
  FormatOutput output{out, capacity};
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p != '%') {
      output.Put(*p);
      continue;
    }
    char conversion = *++p;
    // A lone '%' at the end is dropped; stopping here keeps the loop from stepping past the
    // terminator.
    if (!conversion) break;
    switch (conversion) {
      case 'x':
      case 'X':
        // At least two digits, in upper case for either letter: 10 gives "0A".
        output.PutNumber(va_arg(arguments, ULONG), 16, 2);
        break;
      case 'd':
      // 'l' is a whole conversion by itself, so "%ld" prints the number and then a 'd'.
      case 'l':
        output.PutSigned(va_arg(arguments, LONG));
        break;
      case 'u':
        output.PutNumber(va_arg(arguments, ULONG), 10, 1);
        break;
      case 'c':
        output.Put(static_cast<char>(va_arg(arguments, int)));
        break;
      case 's': {
        const char* text = va_arg(arguments, const char*);
        if (text) output.Put(text);
        break;
      }
      case 'b':
        output.Put(va_arg(arguments, LONG) ? "true" : "false");
        break;
      case 'f':
        // The argument is a 24.8 LONG, not a double.
        output.PutFixed(va_arg(arguments, LONG));
        break;
      default:
        // No argument is consumed here; "%%" gives '%' this way.
        output.Put(conversion);
        break;
    }
  }
  out[output.count] = '\0';
  // Counts the characters stored, without the terminator or anything dropped.
  return static_cast<int>(output.count);
}

int pdlFormat(char* out, const char* format, va_list arguments) {
  // No limit applies in practice, so the caller's buffer must hold the whole result.
  return pdlFormatBounded(out, SIZE_MAX, format, arguments);
}

int pdlPrintf(char* out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int count = pdlFormat(out, format, arguments);
  va_end(arguments);
  return count;
}

char* pdlWideToAnsi(char* out, LPCWSTR wide, int size) {
  if (!out) return out;
  if (!wide) {
    if (size > 0) *out = '\0';
    return out;
  }
  ULONG characters = 0;
  while (wide[characters]) ++characters;
  // Without a size, the buffer is taken to hold one byte per character plus the terminator.
  ULONG bytes = size < 1 ? characters + 1 : static_cast<ULONG>(size);
  ULONG converted = 0;
  EngUnicodeToMultiByteN(out, bytes, &converted, const_cast<PWSTR>(wide),
                         (characters + 1) * sizeof(WCHAR));
  // A conversion cut off at `bytes` may lack its terminator, so the last byte is always set.
  out[bytes - 1] = '\0';
  return out;
}
