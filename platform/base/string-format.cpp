// wsprintfW/wsprintfA and their va_list forms: %[-][#][0][width][.precision][size]type with the
// types c C d i u x X s S p, the sizes h (ANSI text, short numbers), l and w (wide text; numbers
// stay 32-bit, as a long is on the platform) and I (pointer-sized hexadecimal). The output is
// bounded at 1024 characters, the terminator included.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kOutputLimit = 1024;

// Text of either width, converted to the output's width through the ANSI code page.
std::u16string Widen(const char* text, size_t length) {
  if (length == 0) return {};
  int count = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
  std::u16string wide(static_cast<size_t>(count > 0 ? count : 0), u'\0');
  if (count > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), count);
  return wide;
}

std::string Narrow(const char16_t* text, size_t length) {
  if (length == 0) return {};
  int count =
      WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(count > 0 ? count : 0), '\0');
  if (count > 0)
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), narrow.data(), count, nullptr,
                        nullptr);
  return narrow;
}

void Convert(const char* text, size_t length, std::u16string& out) { out += Widen(text, length); }
void Convert(const char16_t* text, size_t length, std::u16string& out) { out.append(text, length); }
void Convert(const char* text, size_t length, std::string& out) { out.append(text, length); }
void Convert(const char16_t* text, size_t length, std::string& out) { out += Narrow(text, length); }

template <class Char>
size_t BoundedLength(const Char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  return length;
}

struct Conversion {
  bool left = false;
  bool alternate = false;
  bool zero = false;
  size_t width = 0;
  bool hasPrecision = false;
  size_t precision = 0;
  char size = 0;  // 'h', 'l' (also for 'w') or 'I'
};

template <class Char>
void Pad(std::basic_string<Char>& out, size_t count, Char fill) {
  out.append(count, fill);
}

template <class Char>
void PutPadded(std::basic_string<Char>& out, const std::basic_string<Char>& body,
               const Conversion& conversion) {
  size_t padding = conversion.width > body.size() ? conversion.width - body.size() : 0;
  if (conversion.left) {
    out += body;
    Pad(out, padding, Char(' '));
  } else {
    Pad(out, padding, Char(conversion.zero ? '0' : ' '));
    out += body;
  }
}

template <class Char>
void PutNumber(std::basic_string<Char>& out, uint64_t magnitude, bool negative, unsigned base,
               bool upper, const Conversion& conversion, size_t minimumDigits) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  size_t count = 0;
  do {
    reversed[count++] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude);
  std::basic_string<Char> prefix;
  if (negative) prefix += Char('-');
  if (base == 16 && conversion.alternate && !(count == 1 && reversed[0] == '0')) {
    prefix += Char('0');
    prefix += Char(upper ? 'X' : 'x');
  }
  std::basic_string<Char> number;
  if (minimumDigits > count) number.append(minimumDigits - count, Char('0'));
  while (count) number += Char(reversed[--count]);
  size_t length = prefix.size() + number.size();
  // Zero padding goes between the sign or prefix and the digits; an explicit precision turns it
  // off, as does left justification.
  if (!conversion.left && conversion.zero && !conversion.hasPrecision && conversion.width > length)
    number.insert(0, conversion.width - length, Char('0'));
  Conversion plain = conversion;
  plain.zero = false;
  PutPadded(out, prefix + number, plain);
}

template <class Char>
int Format(Char* output, const Char* format, va_list args) {
  constexpr bool kWide = sizeof(Char) == sizeof(char16_t);
  std::basic_string<Char> out;
  const Char* f = format;
  while (*f && out.size() < kOutputLimit) {
    if (*f != Char('%')) {
      out += *f++;
      continue;
    }
    ++f;
    Conversion conversion;
    for (;; ++f) {
      if (*f == Char('-'))
        conversion.left = true;
      else if (*f == Char('#'))
        conversion.alternate = true;
      else if (*f == Char('0'))
        conversion.zero = true;
      else
        break;
    }
    // Widths and precisions past the output limit cannot show; they are capped there.
    for (; *f >= Char('0') && *f <= Char('9'); ++f)
      conversion.width = std::min(conversion.width * 10 + (*f - Char('0')), kOutputLimit);
    if (*f == Char('.')) {
      conversion.hasPrecision = true;
      for (++f; *f >= Char('0') && *f <= Char('9'); ++f)
        conversion.precision = std::min(conversion.precision * 10 + (*f - Char('0')), kOutputLimit);
    }
    if (*f == Char('h') || *f == Char('H'))
      conversion.size = 'h';
    else if (*f == Char('l') || *f == Char('L') || *f == Char('w'))
      conversion.size = 'l';
    else if (*f == Char('I'))
      conversion.size = 'I';
    if (conversion.size) ++f;
    Char type = *f;
    if (!type) break;
    ++f;
    size_t minimumDigits =
        conversion.hasPrecision && conversion.precision > 0 ? conversion.precision : 1;
    switch (type) {
      case 'c':
      case 'C': {
        // A size says which width the character has; without one, c is the output's width and
        // C the other one. A character of value 0 writes nothing.
        bool wideArg = conversion.size == 'l' ||
                       (conversion.size != 'h' && ((type == 'c') == kWide));
        int value = va_arg(args, int);
        if ((wideArg ? static_cast<char16_t>(value) : static_cast<char>(value)) == 0) break;
        std::basic_string<Char> body;
        if (wideArg) {
          char16_t c = static_cast<char16_t>(value);
          Convert(&c, 1, body);
        } else {
          char c = static_cast<char>(value);
          Convert(&c, 1, body);
        }
        PutPadded(out, body, conversion);
        break;
      }
      case 's':
      case 'S': {
        bool wideArg = conversion.size == 'l' ||
                       (conversion.size != 'h' && ((type == 's') == kWide));
        // No more of a string is read than can show: at most two bytes make one character.
        size_t limit = conversion.hasPrecision ? conversion.precision : 2 * kOutputLimit;
        std::basic_string<Char> body;
        if (wideArg) {
          const char16_t* text = va_arg(args, const char16_t*);
          if (!text) text = u"(null)";
          Convert(text, BoundedLength(text, limit), body);
        } else {
          const char* text = va_arg(args, const char*);
          if (!text) text = "(null)";
          Convert(text, BoundedLength(text, limit), body);
        }
        if (body.size() > limit) body.resize(limit);
        PutPadded(out, body, conversion);
        break;
      }
      case 'd':
      case 'i': {
        int32_t value = va_arg(args, int32_t);
        if (conversion.size == 'h') value = static_cast<int16_t>(value);
        uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value))
                                       : static_cast<uint64_t>(value);
        PutNumber(out, magnitude, value < 0, 10, false, conversion, minimumDigits);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t value;
        if (conversion.size == 'I' && type != 'u') {
          value = va_arg(args, uintptr_t);
        } else {
          value = va_arg(args, uint32_t);
          if (conversion.size == 'h') value = static_cast<uint16_t>(value);
        }
        PutNumber(out, value, false, type == 'u' ? 10 : 16, type == 'X', conversion, minimumDigits);
        break;
      }
      case 'p': {
        auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        PutNumber(out, value, false, 16, true, conversion,
                  std::max(minimumDigits, 2 * sizeof(void*)));
        break;
      }
      default:  // %% and any character without meaning as a type stand for themselves
        out += type;
        break;
    }
  }
  size_t length = std::min(out.size(), kOutputLimit - 1);
  memcpy(output, out.data(), length * sizeof(Char));
  output[length] = 0;
  return static_cast<int>(length);
}

}  // namespace

extern "C" int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
  if (!lpOut || !lpFmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return Format(lpOut, lpFmt, arglist);
}

extern "C" int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  if (!lpOut || !lpFmt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return Format(lpOut, lpFmt, arglist);
}

extern "C" int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int result = wvsprintfW(lpOut, lpFmt, args);
  va_end(args);
  return result;
}

extern "C" int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  int result = wvsprintfA(lpOut, lpFmt, args);
  va_end(args);
  return result;
}
