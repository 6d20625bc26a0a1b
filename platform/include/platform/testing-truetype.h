// Small TrueType fonts made for tests, written from the published sfnt table layouts: every
// printable ASCII character and the Greek capitals and small letters drawn as the same square,
// with the names, weight and code pages a test asks for.
#ifndef VELMAR_PLATFORM_TESTING_TRUETYPE_H
#define VELMAR_PLATFORM_TESTING_TRUETYPE_H

#include <windows.h>

#include <string>

namespace platform::testing {

struct TrueTypeNames {
  std::u16string family = u"Test Sans";  // name 1
  std::u16string style = u"Regular";     // name 2
  std::u16string fullName;               // name 4; family and style when empty
  bool macintoshNames = true;            // the names also for platform 1 (8-bit characters)
};

struct TrueTypeOptions {
  TrueTypeNames names;
  USHORT weight = FW_NORMAL;
  // The OS/2 code page bits (bit 0: 1252, bit 3: 1253 Greek, ...).
  ULONG codePages = 0x1;
};

// The font file's bytes.
std::string MakeTrueTypeFont(const TrueTypeOptions& options = {});

}  // namespace platform::testing

#endif
