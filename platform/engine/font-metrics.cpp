// The metrics of the engine's TrueType faces: an IFIMETRICS built from the face's tables (head,
// hhea, OS/2, post, name, kern) as FreeType reads them, followed by its names and, for a face
// that is not already bold and italic, the simulations GDI may ask for.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstring>

#include "engine/font-private.h"

namespace platform::engine {
namespace {

constexpr FT_UShort kNameFamily = 1;
constexpr FT_UShort kNameStyle = 2;
constexpr FT_UShort kNameUnique = 3;
constexpr FT_UShort kNameFull = 4;
constexpr FT_UShort kEnglishUnitedStates = 0x409;

// A name of the face's name table (Microsoft platform, UTF-16 big-endian), United States
// English first; `fallback` when the table has none.
std::u16string FaceName(FT_Face face, FT_UShort id, const char* fallback) {
  std::u16string best;
  bool english = false;
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt at = 0; at < count; ++at) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, at, &name) || name.platform_id != TT_PLATFORM_MICROSOFT ||
        name.name_id != id ||
        (name.encoding_id != TT_MS_ID_UNICODE_CS && name.encoding_id != TT_MS_ID_SYMBOL_CS))
      continue;
    if (!best.empty() && (english || name.language_id != kEnglishUnitedStates)) continue;
    best.clear();
    for (FT_UInt byte = 0; byte + 1 < name.string_len; byte += 2)
      best.push_back(static_cast<char16_t>(name.string[byte] << 8 | name.string[byte + 1]));
    english = name.language_id == kEnglishUnitedStates;
  }
  if (best.empty() && fallback)
    for (const char* c = fallback; *c; ++c) best.push_back(static_cast<unsigned char>(*c));
  return best;
}

// The pitch and family of a face: fixed or variable pitch, and the family its PANOSE
// classification and style say.
BYTE PitchAndFamily(FT_Face face, const TT_OS2* os2, const TT_Postscript* post) {
  bool fixed = FT_IS_FIXED_WIDTH(face) || (post && post->isFixedPitch);
  BYTE family = FF_ROMAN;
  if (os2) {
    const FT_Byte* panose = os2->panose;
    if (panose[0] == 3)
      family = FF_SCRIPT;
    else if (panose[0] == 4 || panose[0] == 5)
      family = FF_DECORATIVE;
    else if (panose[0] == 2 && panose[3] == 9)
      fixed = true;
    else if (panose[0] == 2 && panose[1] >= 11 && panose[1] <= 13)
      family = FF_SWISS;
  }
  if (fixed) family = FF_MODERN;
  return static_cast<BYTE>(family | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
}

// The number of kerning pairs of the face's first format-0 'kern' subtable; 0 without one.
ULONG KerningPairs(FT_Face face) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) || length < 18) return 0;
  std::vector<FT_Byte> table(length);
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length)) return 0;
  auto word = [&](size_t at) { return static_cast<ULONG>(table[at] << 8 | table[at + 1]); };
  // Version 0: u16 version, u16 tables; a subtable: u16 version, u16 length, u16 coverage
  // (format in the high byte), u16 pairs.
  if (word(0) != 0 || word(2) == 0 || (word(8) >> 8) != 0) return 0;
  return word(10);
}

// The character's height (its glyph's top) in font units, for faces whose OS/2 table predates
// the cap and x heights; 0 when the face lacks the character.
FWORD GlyphTop(FT_Face face, FT_ULong character) {
  FT_UInt glyph = FT_Get_Char_Index(face, character);
  if (!glyph || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 0;
  return static_cast<FWORD>(face->glyph->metrics.horiBearingY);
}

struct Builder {
  std::vector<BYTE> block;
  IFIMETRICS* Metrics() { return reinterpret_cast<IFIMETRICS*>(block.data()); }
  // Appends at a four-byte boundary; the offset of what was appended.
  PTRDIFF32 Append(const void* data, size_t size) {
    block.resize((block.size() + 3) & ~size_t{3});
    size_t at = block.size();
    block.resize(at + size);
    memcpy(block.data() + at, data, size);
    return static_cast<PTRDIFF32>(at);
  }
  PTRDIFF32 AppendName(const std::u16string& name) {
    return Append(name.c_str(), (name.size() + 1) * sizeof(char16_t));
  }
};

// The Windows character sets of a Unicode face, as its OS/2 table claims their code pages, in
// the order of the code page bits: the Western set alone when it claims none.
std::vector<BYTE> CharSetsOfCodePages(const TT_OS2* os2) {
  struct CodePageSet {
    int bit;
    BYTE charSet;
  };
  static constexpr CodePageSet kSets[] = {
      {0, ANSI_CHARSET},    {1, EASTEUROPE_CHARSET},   {2, RUSSIAN_CHARSET},
      {3, GREEK_CHARSET},   {4, TURKISH_CHARSET},      {5, HEBREW_CHARSET},
      {6, ARABIC_CHARSET},  {7, BALTIC_CHARSET},       {8, VIETNAMESE_CHARSET},
      {16, THAI_CHARSET},   {17, SHIFTJIS_CHARSET},    {18, GB2312_CHARSET},
      {19, HANGUL_CHARSET}, {20, CHINESEBIG5_CHARSET}, {21, JOHAB_CHARSET},
  };
  std::vector<BYTE> sets;
  if (os2->version >= 1)
    for (const CodePageSet& set : kSets)
      if (os2->ulCodePageRange1 & (1ul << set.bit)) sets.push_back(set.charSet);
  if (sets.empty()) sets.push_back(ANSI_CHARSET);
  return sets;
}

}  // namespace

std::vector<BYTE> BuildFaceMetrics(FT_Face face) {
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  if (!head || !hhea || !os2 || os2->version == 0xFFFF || face->units_per_EM == 0) return {};

  Builder builder;
  builder.block.assign(sizeof(IFIMETRICS), 0);
  IFIMETRICS ifi{};
  bool unicode = FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  std::vector<BYTE> charSets = unicode ? CharSetsOfCodePages(os2) : std::vector<BYTE>{};
  ifi.jWinCharSet = unicode ? charSets.front() : SYMBOL_CHARSET;
  ifi.jWinPitchAndFamily = PitchAndFamily(face, os2, post);
  ifi.usWinWeight = os2->usWeightClass;
  ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES |
               FM_INFO_RETURNS_BITMAPS | FM_INFO_1BPP | FM_INFO_RIGHT_HANDED;
  if ((ifi.jWinPitchAndFamily & 3) == FIXED_PITCH)
    ifi.flInfo |= FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH;
  ifi.fsSelection = static_cast<USHORT>(os2->fsSelection & 0x7F);
  ifi.fsType =
      static_cast<USHORT>(os2->fsType & (FM_TYPE_LICENSED | FM_READONLY_EMBED | FM_EDITABLE_EMBED));
  ifi.fwdUnitsPerEm = static_cast<FWORD>(face->units_per_EM);
  ifi.fwdLowestPPEm = static_cast<FWORD>(head->Lowest_Rec_PPEM);
  ifi.fwdWinAscender = static_cast<FWORD>(os2->usWinAscent);
  ifi.fwdWinDescender = static_cast<FWORD>(os2->usWinDescent);
  ifi.fwdMacAscender = hhea->Ascender;
  ifi.fwdMacDescender = hhea->Descender;
  ifi.fwdMacLineGap = hhea->Line_Gap;
  ifi.fwdTypoAscender = os2->sTypoAscender;
  ifi.fwdTypoDescender = os2->sTypoDescender;
  ifi.fwdTypoLineGap = os2->sTypoLineGap;
  ifi.fwdAveCharWidth = os2->xAvgCharWidth;
  ifi.fwdMaxCharInc = static_cast<FWORD>(hhea->advance_Width_Max);
  ifi.fwdCapHeight = os2->version >= 2 ? os2->sCapHeight : GlyphTop(face, 'H');
  ifi.fwdXHeight = os2->version >= 2 ? os2->sxHeight : GlyphTop(face, 'x');
  ifi.fwdSubscriptXSize = os2->ySubscriptXSize;
  ifi.fwdSubscriptYSize = os2->ySubscriptYSize;
  ifi.fwdSubscriptXOffset = os2->ySubscriptXOffset;
  ifi.fwdSubscriptYOffset = os2->ySubscriptYOffset;
  ifi.fwdSuperscriptXSize = os2->ySuperscriptXSize;
  ifi.fwdSuperscriptYSize = os2->ySuperscriptYSize;
  ifi.fwdSuperscriptXOffset = os2->ySuperscriptXOffset;
  ifi.fwdSuperscriptYOffset = os2->ySuperscriptYOffset;
  ifi.fwdUnderscoreSize = post ? post->underlineThickness : 0;
  ifi.fwdUnderscorePosition = post ? post->underlinePosition : 0;
  ifi.fwdStrikeoutSize = os2->yStrikeoutSize;
  ifi.fwdStrikeoutPosition = os2->yStrikeoutPosition;
  // The one-byte characters as the ANSI code page sees them.
  ifi.chFirstChar = static_cast<BYTE>(std::min<FT_UShort>(os2->usFirstCharIndex, 0xFF));
  ifi.chLastChar = static_cast<BYTE>(std::min<FT_UShort>(os2->usLastCharIndex, 0xFF));
  ifi.chBreakChar = 0x20;
  ifi.chDefaultChar = static_cast<BYTE>(ifi.chFirstChar > 0 ? ifi.chFirstChar - 1 : 0);
  FT_UInt glyph = 0;
  FT_ULong first = FT_Get_First_Char(face, &glyph), last = first;
  // The last code up to U+FFFF. The code after `after` grows with it, so the largest `after`
  // whose next code is still at most U+FFFF gives it: found by halving, not by walking the map.
  auto nextWithin = [&](FT_ULong after, FT_ULong* code) {
    FT_UInt next = 0;
    *code = FT_Get_Next_Char(face, after, &next);
    return next != 0 && *code <= 0xFFFF;
  };
  FT_ULong code = 0;
  if (glyph != 0 && first < 0xFFFF && nextWithin(first, &code)) {
    FT_ULong low = first, high = 0xFFFF;  // the next code after `low` is within; after `high` not
    last = code;
    while (high - low > 1) {
      FT_ULong middle = low + (high - low) / 2;
      if (nextWithin(middle, &code)) {
        low = middle;
        last = code;
      } else {
        high = middle;
      }
    }
  }
  ifi.wcFirstChar = static_cast<WCHAR>(std::min<FT_ULong>(first, 0xFFFF));
  ifi.wcLastChar = static_cast<WCHAR>(std::min<FT_ULong>(last, 0xFFFF));
  ifi.wcBreakChar = os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : u' ';
  ifi.wcDefaultChar = os2->version >= 2 && os2->usDefaultChar ? os2->usDefaultChar
                                                              : ifi.wcFirstChar;
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {1, 1};
  ifi.ptlCaret = {hhea->caret_Slope_Run, hhea->caret_Slope_Rise};
  ifi.rclFontBox = {head->xMin, head->yMax, head->xMax, head->yMin};
  memcpy(ifi.achVendId, os2->achVendID, sizeof ifi.achVendId);
  ifi.cKerningPairs = KerningPairs(face);
  ifi.ulPanoseCulture = 0;  // FM_PANOSE_CULTURE_LATIN
  memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
  ifi.lItalicAngle = post ? static_cast<LONG>(post->italicAngle * 10 / 65536) : 0;

  std::u16string family = FaceName(face, kNameFamily, face->family_name);
  std::u16string style = FaceName(face, kNameStyle, face->style_name);
  std::u16string full = FaceName(face, kNameFull, nullptr);
  if (full.empty()) full = style.empty() || style == u"Regular" ? family : family + u" " + style;
  std::u16string unique = FaceName(face, kNameUnique, nullptr);
  if (unique.empty()) unique = full;
  *builder.Metrics() = ifi;
  builder.Metrics()->dpwszFamilyName = builder.AppendName(family);
  builder.Metrics()->dpwszStyleName = builder.AppendName(style);
  builder.Metrics()->dpwszFaceName = builder.AppendName(full);
  builder.Metrics()->dpwszUniqueName = builder.AppendName(unique);
  // Every character set the face serves, the first its own, ended by DEFAULT_CHARSET.
  if (!charSets.empty()) {
    charSets.push_back(DEFAULT_CHARSET);
    builder.Metrics()->dpCharSets = builder.Append(charSets.data(), charSets.size());
  }

  // The simulations: a regular face may be made bold, italic or both; a bold one italic, an
  // italic one bold; a bold italic face has none.
  bool bold = (ifi.fsSelection & FM_SEL_BOLD) != 0 || ifi.usWinWeight >= FW_SEMIBOLD;
  bool italic = (ifi.fsSelection & FM_SEL_ITALIC) != 0;
  if (!bold || !italic) {
    auto diff = [&](bool toBold, bool toItalic) {
      FONTDIFF d{};
      d.usWinWeight = toBold ? static_cast<USHORT>(FW_BOLD) : ifi.usWinWeight;
      d.bWeight = static_cast<BYTE>(d.usWinWeight / 100);
      d.fsSelection = static_cast<USHORT>((ifi.fsSelection & ~FM_SEL_REGULAR) |
                                          (toBold ? FM_SEL_BOLD : 0) |
                                          (toItalic ? FM_SEL_ITALIC : 0));
      FWORD wider = toBold ? static_cast<FWORD>(ifi.fwdUnitsPerEm * kBoldPartOfEm) : 0;
      d.fwdAveCharWidth = static_cast<FWORD>(ifi.fwdAveCharWidth + wider);
      d.fwdMaxCharInc = static_cast<FWORD>(ifi.fwdMaxCharInc + wider);
      d.ptlCaret = toItalic ? POINTL{1, 5} : ifi.ptlCaret;  // the slant of simulated italic
      return d;
    };
    FONTSIM sims{};
    PTRDIFF32 at = builder.Append(&sims, sizeof sims);
    builder.Metrics()->dpFontSim = at;
    auto add = [&](bool toBold, bool toItalic) {
      FONTDIFF d = diff(toBold, toItalic);
      return builder.Append(&d, sizeof d) - at;
    };
    FONTSIM filled{};
    if (!bold && !italic) {
      filled.dpBold = add(true, false);
      filled.dpItalic = add(false, true);
      filled.dpBoldItalic = add(true, true);
    } else {
      filled.dpBoldItalic = add(true, true);
    }
    memcpy(builder.block.data() + at, &filled, sizeof filled);
  }
  builder.block.resize((builder.block.size() + 3) & ~size_t{3});
  builder.Metrics()->cjThis = static_cast<ULONG>(builder.block.size());
  return builder.block;
}

}  // namespace platform::engine
