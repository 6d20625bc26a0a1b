// The platform's own text helpers that host programs share with it: conversions between the
// host's UTF-8 and the platform's UTF-16, and names compared as the platform compares file, key
// and value names.
#ifndef VELMAR_PLATFORM_TEXT_H
#define VELMAR_PLATFORM_TEXT_H

#ifndef RC_INVOKED
#include <string>
#include <string_view>

namespace platform {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The upper-case form of one UTF-16 code unit (Latin, Greek and Cyrillic letters), as the
// platform compares file, key and value names.
char16_t UpcaseChar(char16_t c);
// Equal when their upper-case forms are (Latin, Greek and Cyrillic letters).
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace platform
#endif  // RC_INVOKED

#endif
