// The font resource generator's sources: the PCL symbol sets it builds glyph sets for and the
// printer's resident fonts with the free fonts their metrics come from.
#ifndef VELMAR_TOOLS_FONT_RESOURCE_GENERATOR_H
#define VELMAR_TOOLS_FONT_RESOURCE_GENERATOR_H

#include <windows.h>

#include <cstddef>

namespace fontgen {

// A code whose character in the published symbol-set chart differs from the base the set is
// built on (its code page, or ASCII): `unicode` 0 when the chart shows nothing at that code.
struct CodeChange {
  BYTE code;
  char16_t unicode;
};

// A symbol set: the PCL designation, its mask bit (0-31 the low word, 32-63 the high word) and
// where its characters come from: a code page of the platform, or a table transcribed from the
// published symbol-set chart (`upperHalf`: Unicode for the codes 0xA0-0xFF, 0 where a code
// prints nothing, over ASCII for 0x20-0x7E); then the chart's changes to that base, which may
// name codes of the control area (0x01-0x1F, 0x7F) that the chart gives a character.
struct SymbolSetSource {
  const char* id;
  int maskBit;
  UINT codePage;              // 0 when the table below is used
  const char16_t* upperHalf;  // 96 values for 0xA0-0xFF, or null (ASCII only)
  const CodeChange* changes;  // ends at code 0, or null
};

// A character the printer has no glyph for, printed as a look-alike character's code.
struct Substitution {
  char16_t unicode;
  BYTE code;
};

// The software substitution set (mask bit: high word bit 27): characters that none of the
// printer's symbol sets hold (typographic spaces and dashes, the minus sign, primes, full-width
// ASCII, ...), each printed as the code of a look-alike in Windows 3.1 Latin 1. Its symbol-set
// entry selects 19U (value 629) under its own bit, so the default glyph set and every text font,
// whose masks name it, print these characters where a symbol set of their own would be needed.
extern const char kSubstitutionSetId[];
constexpr int kSubstitutionMaskBit = 32 + 27;
extern const Substitution kSubstitutions[];
extern const size_t kSubstitutionCount;

// The symbol sets in glyph-set resource order (ids 1, 2, ...; the substitution set last). The
// order decides which symbol set prints a character that several hold at different codes: the
// first one, so the Windows sets come first.
extern const SymbolSetSource kSymbolSets[];
extern const size_t kSymbolSetCount;

// The platform's family values (in jWinPitchAndFamily) and pitch values.
constexpr BYTE kFamilyRoman = 0x10;
constexpr BYTE kFamilySwiss = 0x20;
constexpr BYTE kFamilyModern = 0x30;
constexpr BYTE kFamilyDecorative = 0x50;
constexpr BYTE kFixedPitch = 1;
constexpr BYTE kVariablePitch = 2;

// A resident font of the printer and the free font with its metrics.
struct ResidentFontSource {
  WORD id;                 // resource id in the model's range 101..146
  const char16_t* family;  // the printer's font name, the first name of its alias group
  const char16_t* style;   // as the printer's font list names the member
  WORD typeface;           // PCL typeface number
  int strokeWeight;        // PCL stroke weight: 0 medium, 3 bold
  int pclStyle;            // PCL style: 0 upright, 1 italic
  BYTE familyKind;         // kFamily*
  bool fixedPitch;
  bool symbolFont;          // selects its own symbol set, codes 0-255 without a glyph set
  const char* symbolSetId;  // the symbol set the template selects (symbol fonts), else null
  const char* metricsFile;  // the free font whose metrics the printer's font shares
  // Its AFM file: the kerning pairs (else they come from the font itself) and, for a symbol
  // font, the codes of its characters.
  const char* afmFile;
};

extern const ResidentFontSource kResidentFonts[];
extern const size_t kResidentFontCount;

// The symbol sets of the text fonts' masks (every one of them has a glyph set above).
extern const char* const kTextFontSymbolSets[];
extern const size_t kTextFontSymbolSetCount;

}  // namespace fontgen

#endif
