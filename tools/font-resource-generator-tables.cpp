// The font resource generator's data: symbol sets, substitutions and resident fonts.
#include "tools/font-resource-generator.h"

namespace fontgen {

namespace {

// Roman-8 (8U), codes 0xA0-0xFF.
constexpr char16_t kRoman8[96] = {
    0x00A0, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF,  // A0
    0x00B4, 0x02CB, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,  // A8
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,  // B0
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,  // B8
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA,  // C0
    0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,  // C8
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6,  // D0
    0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,  // D8
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,  // E0
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,  // E8
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC,  // F0
    0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0,       // F8
};

// Desktop (7J), codes 0xA0-0xFF. 0xAF, 0xCE, 0xCF and 0xFF print nothing.
constexpr char16_t kDesktop[96] = {
    0x00A0, 0x00B6, 0x00A7, 0x2020, 0x2021, 0x00A9, 0x00AE, 0x2122,  // A0
    0x2105, 0x00A2, 0x2013, 0x2014, 0x2026, 0xFB01, 0xFB02, 0,       // A8
    0x201C, 0x201D, 0x00B5, 0x2030, 0x2022, 0x25CF, 0x25E6, 0x25CB,  // B0
    0x25AA, 0x25A0, 0x25AB, 0x25A1, 0x0027, 0x00AC, 0x00A6, 0x2017,  // B8
    0x2212, 0x00B1, 0x00D7, 0x00F7, 0x00B0, 0x2032, 0x2033, 0x00BC,  // C0
    0x00BD, 0x00BE, 0x00B9, 0x00B2, 0x00B3, 0x2215, 0,      0,       // C8
    0x2039, 0x203A, 0x00AB, 0x00BB, 0x201A, 0x201E, 0x2219, 0x00A1,  // D0
    0x00BF, 0x20A7, 0x2113, 0x00A3, 0x00A5, 0x00A4, 0x0192, 0x00DF,  // D8
    0x00AA, 0x00BA, 0x00E6, 0x00C6, 0x00F0, 0x00D0, 0x0133, 0x0132,  // E0
    0x0142, 0x0141, 0x0153, 0x0152, 0x00F8, 0x00D8, 0x00FE, 0x00DE,  // E8
    0x00B4, 0x0060, 0x02C6, 0x00A8, 0x02DC, 0x02C7, 0x02D8, 0x02DD,  // F0
    0x02DA, 0x02D9, 0x02C9, 0x00B8, 0x02DB, 0x00B7, 0x0131, 0,       // F8
};

// Desktop's lower half is ASCII but for its typographic quotes (the apostrophe and the grave
// accent have codes of their own above) and a shade at 0x7F.
constexpr CodeChange kDesktopChanges[] = {
    {0x27, 0x2019},
    {0x60, 0x2018},
    {0x7F, 0x2592},
    {0, 0},
};

// PC-8 Danish/Norwegian (11U) against code page 865: the chart has the Catalan L with middle
// dot, the Portuguese tildes, the script l, n with apostrophe and the superscript three where
// the code page has the peseta, the florin, the ordinals, the reversed not, the fractions and
// the left guillemet; it shows nothing at 0xFF; and it prints the PC's graphic characters at the
// control codes and at 0x7F.
constexpr CodeChange kPc8DanishNorwegianChanges[] = {
    {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x04, 0x2666}, {0x05, 0x2663}, {0x06, 0x2660},
    {0x07, 0x2022}, {0x08, 0x25D8}, {0x09, 0x25CB}, {0x0A, 0x25D9}, {0x0B, 0x2642}, {0x0C, 0x2640},
    {0x0D, 0x266A}, {0x0E, 0x266B}, {0x0F, 0x263C}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x12, 0x2195},
    {0x13, 0x203C}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x16, 0x25AC}, {0x17, 0x21A8}, {0x18, 0x2191},
    {0x19, 0x2193}, {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1C, 0x221F}, {0x1D, 0x2194}, {0x1E, 0x25B2},
    {0x1F, 0x25BC}, {0x7F, 0x2302}, {0x9E, 0x013F}, {0x9F, 0x0140}, {0xA6, 0x00F5}, {0xA7, 0x00D5},
    {0xA9, 0x00E3}, {0xAA, 0x00C3}, {0xAB, 0x2113}, {0xAC, 0x0149}, {0xAE, 0x00B3}, {0xFF, 0},
    {0, 0},
};

}  // namespace

// The Windows sets first (text from applications prints in them without switching), then the
// ISO, HP, PC and Macintosh sets. PC-8 Danish/Norwegian (11U) is code page 865 with the chart's
// changes, MC Text (12J) the layout of the Macintosh code page.
const SymbolSetSource kSymbolSets[] = {
    {"19U", 23, 1252, nullptr, nullptr},                    // Windows 3.1 Latin 1
    {"0N", 1, 28591, nullptr, nullptr},                     // ISO 8859-1 Latin 1
    {"9E", 24, 1250, nullptr, nullptr},                     // Windows 3.1 Latin 2
    {"5T", 26, 1254, nullptr, nullptr},                     // Windows 3.1 Latin 5
    {"2N", 5, 28592, nullptr, nullptr},                     // ISO 8859-2 Latin 2
    {"5N", 6, 28599, nullptr, nullptr},                     // ISO 8859-9 Latin 5
    {"8U", 0, 0, kRoman8, nullptr},                         // Roman-8
    {"12U", 2, 850, nullptr, nullptr},                      // PC-850 Multilingual
    {"10U", 12, 437, nullptr, nullptr},                     // PC-8
    {"11U", 13, 865, nullptr, kPc8DanishNorwegianChanges},  // PC-8 Danish/Norwegian
    {"17U", 14, 852, nullptr, nullptr},                     // PC-852 Latin 2
    {"12J", 11, 10000, nullptr, nullptr},                   // MC Text
    {"7J", 4, 0, kDesktop, kDesktopChanges},                // Desktop
    {"0U", 20, 20127, nullptr, nullptr},                    // ISO 6 ASCII
};
const size_t kSymbolSetCount = sizeof kSymbolSets / sizeof kSymbolSets[0];

const char kSubstitutionSetId[] = "19U";

// Characters no symbol set of the printer holds, each printed as the 19U code of its look-alike.
const Substitution kSubstitutions[] = {
    {0x02B9, 0x27},
    {0x02BA, 0x22},
    {0x02BB, 0x91},
    {0x02BC, 0x92},
    {0x02C8, 0x27},
    {0x02CB, 0x60},
    {0x02CD, 0x5F},
    {0x2000, 0x20},
    {0x2001, 0x20},
    {0x2002, 0x20},
    {0x2003, 0x20},
    {0x2004, 0x20},
    {0x2005, 0x20},
    {0x2006, 0x20},
    {0x2007, 0x20},
    {0x2008, 0x20},
    {0x2009, 0x20},
    {0x200A, 0x20},
    {0x2010, 0x2D},
    {0x2011, 0x2D},
    {0x2012, 0x96},
    {0x2015, 0x97},
    {0x201B, 0x91},
    {0x201F, 0x93},
    {0x2024, 0x2E},
    {0x2027, 0xB7},
    {0x202F, 0xA0},
    {0x2032, 0x27},
    {0x2033, 0x22},
    {0x2043, 0x2D},
    {0x2044, 0x2F},
    {0x205F, 0x20},
    {0x2212, 0x2D},
    {0x2215, 0x2F},
    {0x2216, 0x5C},
    {0x2217, 0x2A},
    {0x2219, 0xB7},
    {0x2223, 0x7C},
    {0x2236, 0x3A},
    {0x223C, 0x7E},
    {0x22C5, 0xB7},
    {0x2329, 0x3C},
    {0x232A, 0x3E},
    {0x27E8, 0x3C},
    {0x27E9, 0x3E},
    // The full-width forms of ASCII.
    {0xFF01, 0x21},
    {0xFF02, 0x22},
    {0xFF03, 0x23},
    {0xFF04, 0x24},
    {0xFF05, 0x25},
    {0xFF06, 0x26},
    {0xFF07, 0x27},
    {0xFF08, 0x28},
    {0xFF09, 0x29},
    {0xFF0A, 0x2A},
    {0xFF0B, 0x2B},
    {0xFF0C, 0x2C},
    {0xFF0D, 0x2D},
    {0xFF0E, 0x2E},
    {0xFF0F, 0x2F},
    {0xFF10, 0x30},
    {0xFF11, 0x31},
    {0xFF12, 0x32},
    {0xFF13, 0x33},
    {0xFF14, 0x34},
    {0xFF15, 0x35},
    {0xFF16, 0x36},
    {0xFF17, 0x37},
    {0xFF18, 0x38},
    {0xFF19, 0x39},
    {0xFF1A, 0x3A},
    {0xFF1B, 0x3B},
    {0xFF1C, 0x3C},
    {0xFF1D, 0x3D},
    {0xFF1E, 0x3E},
    {0xFF1F, 0x3F},
    {0xFF20, 0x40},
    {0xFF21, 0x41},
    {0xFF22, 0x42},
    {0xFF23, 0x43},
    {0xFF24, 0x44},
    {0xFF25, 0x45},
    {0xFF26, 0x46},
    {0xFF27, 0x47},
    {0xFF28, 0x48},
    {0xFF29, 0x49},
    {0xFF2A, 0x4A},
    {0xFF2B, 0x4B},
    {0xFF2C, 0x4C},
    {0xFF2D, 0x4D},
    {0xFF2E, 0x4E},
    {0xFF2F, 0x4F},
    {0xFF30, 0x50},
    {0xFF31, 0x51},
    {0xFF32, 0x52},
    {0xFF33, 0x53},
    {0xFF34, 0x54},
    {0xFF35, 0x55},
    {0xFF36, 0x56},
    {0xFF37, 0x57},
    {0xFF38, 0x58},
    {0xFF39, 0x59},
    {0xFF3A, 0x5A},
    {0xFF3B, 0x5B},
    {0xFF3C, 0x5C},
    {0xFF3D, 0x5D},
    {0xFF3E, 0x5E},
    {0xFF3F, 0x5F},
    {0xFF40, 0x60},
    {0xFF41, 0x61},
    {0xFF42, 0x62},
    {0xFF43, 0x63},
    {0xFF44, 0x64},
    {0xFF45, 0x65},
    {0xFF46, 0x66},
    {0xFF47, 0x67},
    {0xFF48, 0x68},
    {0xFF49, 0x69},
    {0xFF4A, 0x6A},
    {0xFF4B, 0x6B},
    {0xFF4C, 0x6C},
    {0xFF4D, 0x6D},
    {0xFF4E, 0x6E},
    {0xFF4F, 0x6F},
    {0xFF50, 0x70},
    {0xFF51, 0x71},
    {0xFF52, 0x72},
    {0xFF53, 0x73},
    {0xFF54, 0x74},
    {0xFF55, 0x75},
    {0xFF56, 0x76},
    {0xFF57, 0x77},
    {0xFF58, 0x78},
    {0xFF59, 0x79},
    {0xFF5A, 0x7A},
    {0xFF5B, 0x7B},
    {0xFF5C, 0x7C},
    {0xFF5D, 0x7D},
    {0xFF5E, 0x7E},
};
const size_t kSubstitutionCount = sizeof kSubstitutions / sizeof kSubstitutions[0];

// The text fonts cover the default glyph set's symbol sets and the other Latin sets above.
const char* const kTextFontSymbolSets[] = {"19U", "0N",  "9E",  "5T",  "2N",  "5N", "8U",
                                           "12U", "10U", "11U", "17U", "12J", "7J", "0U"};
const size_t kTextFontSymbolSetCount = sizeof kTextFontSymbolSets / sizeof kTextFontSymbolSets[0];

#define LIBERATION "/usr/share/fonts/truetype/liberation/"
#define URW_OPENTYPE "/usr/share/fonts/opentype/urw-base35/"
#define URW_TYPE1 "/usr/share/fonts/type1/urw-base35/"

// The 46 resident fonts take the ids 101-146 by alias group and member:
//   101 Albertus Xb, 102 Albertus, 103-105 Antique Olv, 106-109 Arial, 110-113 CG Omega,
//   114-117 CG Times, 118 Clarendon Cd, 119 Coronet, 120-123 Courier, 124-127 Garamond,
//   128-130 Letter Gothic, 131 LinePrinter, 132 Marigold, 133 Symbol, 134-137 Times New,
//   138-141 Univers Cd, 142-145 Univers, 146 Wingdings.
// Only the typefaces with a metric-compatible free font are here; the other ids are absent.
// Arial, Times New and Courier share the metrics of Liberation Sans, Serif and Mono (Courier's
// pitch, 0.6 em, is Liberation Mono's), CG Times those of Nimbus Roman, Symbol those of Standard
// Symbols PS.
const ResidentFontSource kResidentFonts[] = {
    {106, u"Arial (W1)", u"Regular", 16602, 0, 0, kFamilySwiss, false, false, nullptr,
     LIBERATION "LiberationSans-Regular.ttf", nullptr},
    {107, u"Arial (W1)", u"Bold", 16602, 3, 0, kFamilySwiss, false, false, nullptr,
     LIBERATION "LiberationSans-Bold.ttf", nullptr},
    {108, u"Arial (W1)", u"Italic", 16602, 0, 1, kFamilySwiss, false, false, nullptr,
     LIBERATION "LiberationSans-Italic.ttf", nullptr},
    {109, u"Arial (W1)", u"Bold Italic", 16602, 3, 1, kFamilySwiss, false, false, nullptr,
     LIBERATION "LiberationSans-BoldItalic.ttf", nullptr},
    {114, u"CG Times (W1)", u"Regular", 4101, 0, 0, kFamilyRoman, false, false, nullptr,
     URW_OPENTYPE "NimbusRoman-Regular.otf", URW_TYPE1 "NimbusRoman-Regular.afm"},
    {115, u"CG Times (W1)", u"Bold", 4101, 3, 0, kFamilyRoman, false, false, nullptr,
     URW_OPENTYPE "NimbusRoman-Bold.otf", URW_TYPE1 "NimbusRoman-Bold.afm"},
    {116, u"CG Times (W1)", u"Italic", 4101, 0, 1, kFamilyRoman, false, false, nullptr,
     URW_OPENTYPE "NimbusRoman-Italic.otf", URW_TYPE1 "NimbusRoman-Italic.afm"},
    {117, u"CG Times (W1)", u"Bold Italic", 4101, 3, 1, kFamilyRoman, false, false, nullptr,
     URW_OPENTYPE "NimbusRoman-BoldItalic.otf", URW_TYPE1 "NimbusRoman-BoldItalic.afm"},
    {120, u"Courier (W1)", u"Regular", 4099, 0, 0, kFamilyModern, true, false, nullptr,
     LIBERATION "LiberationMono-Regular.ttf", nullptr},
    {121, u"Courier (W1)", u"Bold", 4099, 3, 0, kFamilyModern, true, false, nullptr,
     LIBERATION "LiberationMono-Bold.ttf", nullptr},
    {122, u"Courier (W1)", u"Italic", 4099, 0, 1, kFamilyModern, true, false, nullptr,
     LIBERATION "LiberationMono-Italic.ttf", nullptr},
    {123, u"Courier (W1)", u"Bold Italic", 4099, 3, 1, kFamilyModern, true, false, nullptr,
     LIBERATION "LiberationMono-BoldItalic.ttf", nullptr},
    {133, u"Symbol (AS)", u"Regular", 16686, 0, 0, kFamilyDecorative, false, true, "19M",
     URW_OPENTYPE "StandardSymbolsPS.otf", URW_TYPE1 "StandardSymbolsPS.afm"},
    {134, u"Times New (W1)", u"Regular", 16901, 0, 0, kFamilyRoman, false, false, nullptr,
     LIBERATION "LiberationSerif-Regular.ttf", nullptr},
    {135, u"Times New (W1)", u"Bold", 16901, 3, 0, kFamilyRoman, false, false, nullptr,
     LIBERATION "LiberationSerif-Bold.ttf", nullptr},
    {136, u"Times New (W1)", u"Italic", 16901, 0, 1, kFamilyRoman, false, false, nullptr,
     LIBERATION "LiberationSerif-Italic.ttf", nullptr},
    {137, u"Times New (W1)", u"Bold Italic", 16901, 3, 1, kFamilyRoman, false, false, nullptr,
     LIBERATION "LiberationSerif-BoldItalic.ttf", nullptr},
};
const size_t kResidentFontCount = sizeof kResidentFonts / sizeof kResidentFonts[0];

}  // namespace fontgen
