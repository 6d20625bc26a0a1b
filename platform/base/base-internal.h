// Helpers that the platform's own components share besides its public text helpers
// (platform/text.h): the Latin-1 conversion, and the ordering of case-insensitive names.
#ifndef VELMAR_PLATFORM_BASE_INTERNAL_H
#define VELMAR_PLATFORM_BASE_INTERNAL_H

#include <windows.h>

#include <string>
#include <string_view>

#include <platform/text.h>

namespace platform {

std::u16string Latin1ToUtf16(std::string_view text);

// <0, 0 or >0 comparing upper-case forms code unit by code unit.
int CompareNoCase(std::u16string_view a, std::u16string_view b);

// Whether the root of this process (RootDirectory) is `directory`, asked without a copy of it:
// every use of the root's database asks whether it still works on the root it opened.
bool IsRootDirectory(std::string_view directory);

}  // namespace platform

#endif
