// Writes the resources of VelmarX, the printer's font resource module: one single-symbol-set
// glyph set (type 263, ids 1, 2, ...) per symbol set, one DeviceFontResource (type 259) per
// resident font, and the resource script that names them. Metrics come from the free fonts that
// share the printer fonts' metrics, read with FreeType; the same fonts always give the same bytes.
//
//   velmar-font-resources OUTPUT-DIRECTORY
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shared/font-resource-format.h"
#include "tools/font-resource-generator.h"

namespace fontgen {
namespace {

constexpr WORD kDesignResolution = 600;
constexpr WORD kNotionalWidthUnits = 7200;  // widths in the font's own units, used unscaled
constexpr DWORD kFontVersion = 2;           // with the glyph-extent table
constexpr BYTE kAnsiCharset = 0;
constexpr BYTE kSymbolCharset = 2;

struct Failure {
  std::string what;
};

// A symbol set's characters: Unicode value to code, in ascending Unicode order.
struct SymbolSet {
  std::string id;
  int maskBit = 0;
  std::map<char16_t, BYTE> codes;

  DWORD MaskLow() const { return maskBit < 32 ? DWORD(1) << maskBit : 0; }
  DWORD MaskHigh() const { return maskBit >= 32 ? DWORD(1) << (maskBit - 32) : 0; }
};

// The PCL symbol-set value: number x 32 + letter - 64 ("8U" is 277).
WORD SymbolSetValue(const std::string& id) {
  return static_cast<WORD>(std::stoi(id) * 32 + id.back() - 64);
}

bool Printable(char16_t c) { return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFD; }

void AddCode(SymbolSet* set, BYTE code, char16_t unicode) {
  if (Printable(unicode)) set->codes.emplace(unicode, code);  // the lowest code of a character
}

// The character at each code: the base (ASCII with the transcribed upper half, or the code
// page from 0x20 up), then the chart's changes; each character at the lowest code holding it.
SymbolSet BuildSymbolSet(const SymbolSetSource& source) {
  char16_t unicodeAt[256] = {};
  if (source.codePage == 0) {
    for (int code = 0x20; code < 0x7F; ++code) unicodeAt[code] = static_cast<char16_t>(code);
    if (source.upperHalf)
      for (int code = 0xA0; code <= 0xFF; ++code) unicodeAt[code] = source.upperHalf[code - 0xA0];
  } else {
    bool any = false;
    for (int code = 0x20; code <= 0xFF; ++code) {
      if (code == 0x7F) continue;
      char byte = static_cast<char>(code);
      WCHAR unicode = 0;
      if (MultiByteToWideChar(source.codePage, MB_ERR_INVALID_CHARS, &byte, 1, &unicode, 1) != 1)
        continue;
      unicodeAt[code] = unicode;
      any = true;
    }
    if (!any) throw Failure{"code page " + std::to_string(source.codePage)};
  }
  for (const CodeChange* change = source.changes; change && change->code; ++change)
    unicodeAt[change->code] = change->unicode;
  SymbolSet set{source.id, source.maskBit, {}};
  for (int code = 1; code <= 0xFF; ++code) AddCode(&set, static_cast<BYTE>(code), unicodeAt[code]);
  return set;
}

SymbolSet BuildSubstitutionSet() {
  SymbolSet set{kSubstitutionSetId, kSubstitutionMaskBit, {}};
  for (size_t i = 0; i < kSubstitutionCount; ++i)
    set.codes.emplace(kSubstitutions[i].unicode, kSubstitutions[i].code);
  return set;
}

// A record being built: fields are copied to their offsets in a growing buffer, in the host's
// byte order, which is the records' little-endian order.
class Record {
 public:
  size_t Size() const { return bytes_.size(); }
  void Align4() { bytes_.resize((bytes_.size() + 3) & ~size_t(3)); }
  size_t Append(const void* data, size_t size) {
    size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), static_cast<const BYTE*>(data),
                  static_cast<const BYTE*>(data) + size);
    return at;
  }
  template <class T>
  size_t AppendValue(const T& value) {
    return Append(&value, sizeof value);
  }
  template <class T>
  void Put(size_t at, const T& value) {
    if (at + sizeof value > bytes_.size()) bytes_.resize(at + sizeof value);
    memcpy(bytes_.data() + at, &value, sizeof value);
  }
  template <class T>
  T Get(size_t at) const {
    T value;
    memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

// Consecutive Unicode values with consecutive glyph indexes.
std::vector<GlyphRun> RunsOf(const std::vector<char16_t>& unicodes) {
  std::vector<GlyphRun> runs;
  for (size_t i = 0; i < unicodes.size(); ++i) {
    if (!runs.empty() && runs.back().lastUnicode + 1 == unicodes[i]) {
      runs.back().lastUnicode = unicodes[i];
    } else {
      runs.push_back({unicodes[i], unicodes[i], static_cast<WORD>(i)});
    }
  }
  return runs;
}

// The glyph set the PCL core merges for a pair of masks: the Unicode values of every glyph set
// whose masks share a bit with them, ascending (a glyph's index is its position). The core
// computes the merged set's size in 16 bits (header, runs, a code entry per glyph and a
// symbol-set entry per set), so a larger one fails the build.
std::vector<char16_t> MergedUnicodes(const std::vector<SymbolSet>& sets, DWORD low, DWORD high,
                                     const std::string& what) {
  std::set<char16_t> merged;
  size_t setCount = 0;
  for (const SymbolSet& set : sets) {
    if (!(set.MaskLow() & low) && !(set.MaskHigh() & high)) continue;
    ++setCount;
    for (const auto& entry : set.codes) merged.insert(entry.first);
  }
  std::vector<char16_t> unicodes(merged.begin(), merged.end());
  size_t size = kMergedGlyphSetHeaderSize + RunsOf(unicodes).size() * sizeof(GlyphRun) +
                unicodes.size() * sizeof(GlyphCodeEntry) + setCount * sizeof(SymbolSetEntry);
  if (size > 0xFFFF) throw Failure{"the merged glyph set of " + what + " exceeds 65,535 bytes"};
  return unicodes;
}

// A kind-0 glyph set: header, its one SymbolSetEntry, the runs, the byte code per glyph.
std::vector<BYTE> GlyphSetBytes(const SymbolSet& set) {
  std::vector<char16_t> unicodes;
  std::vector<BYTE> codes;
  for (const auto& [unicode, code] : set.codes) {
    unicodes.push_back(unicode);
    codes.push_back(code);
  }
  std::vector<GlyphRun> runs = RunsOf(unicodes);
  GlyphSetResource header = {};
  header.kind = kGlyphSetSingleByte;
  header.format = kMergedGlyphSetFormat;
  header.symbolSetCount = 1;
  header.maskLow = set.MaskLow();
  header.maskHigh = set.MaskHigh();
  header.runCount = static_cast<WORD>(runs.size());
  header.glyphCount = static_cast<WORD>(unicodes.size());
  SymbolSetEntry entry = {};
  snprintf(entry.id, sizeof entry.id, "%s", set.id.c_str());
  entry.value = SymbolSetValue(set.id);
  entry.maskLow = set.MaskLow();
  entry.maskHigh = set.MaskHigh();

  Record record;
  record.AppendValue(header);
  header.symbolSets = static_cast<DWORD>(record.AppendValue(entry));
  header.runs = static_cast<DWORD>(record.Append(runs.data(), runs.size() * sizeof(GlyphRun)));
  header.byteCodes = static_cast<DWORD>(record.Append(codes.data(), codes.size()));
  record.Align4();
  header.size = static_cast<DWORD>(record.Size());
  record.Put(0, header);
  return record.Bytes();
}

// A free font opened with FreeType, its sizes in its own units.
class MetricsFont {
 public:
  MetricsFont(FT_Library library, const char* path) {
    if (FT_New_Face(library, path, 0, &face_)) throw Failure{std::string("cannot open ") + path};
  }
  ~MetricsFont() { FT_Done_Face(face_); }
  MetricsFont(const MetricsFont&) = delete;
  MetricsFont& operator=(const MetricsFont&) = delete;

  FT_Face Face() const { return face_; }
  FT_UInt GlyphOf(char16_t unicode) const { return FT_Get_Char_Index(face_, unicode); }
  FT_UInt GlyphNamed(const std::string& name) const {
    return FT_Get_Name_Index(face_, const_cast<char*>(name.c_str()));
  }
  std::string NameOf(FT_UInt glyph) const {
    char name[64] = {};
    if (!FT_HAS_GLYPH_NAMES(face_) || FT_Get_Glyph_Name(face_, glyph, name, sizeof name)) return {};
    return name;
  }
  // The unscaled metrics of a glyph (zero for glyph 0, the missing glyph).
  FT_Glyph_Metrics MetricsOf(FT_UInt glyph) const {
    FT_Glyph_Metrics metrics = {};
    if (glyph && !FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
      metrics = face_->glyph->metrics;
    return metrics;
  }
  template <class T>
  const T& Table(FT_Sfnt_Tag tag) const {
    const T* table = static_cast<const T*>(FT_Get_Sfnt_Table(face_, tag));
    if (!table) throw Failure{std::string("a table missing in ") + face_->family_name};
    return *table;
  }

 private:
  FT_Face face_ = nullptr;
};

// One glyph of a font: the Unicode value the font's glyph set gives it and the character whose
// glyph the printer prints for it (itself, or a substitution's look-alike).
struct FontGlyph {
  char16_t unicode;
  char16_t printed;
  FT_UInt glyph;
};

std::vector<FD_KERNINGPAIR> KerningPairs(const MetricsFont& font, const char* afmFile,
                                         const std::vector<FontGlyph>& glyphs) {
  std::vector<FD_KERNINGPAIR> pairs;
  std::vector<const FontGlyph*> own;
  for (const FontGlyph& glyph : glyphs)
    if (glyph.glyph && glyph.printed == glyph.unicode) own.push_back(&glyph);
  if (!afmFile) {
    if (!FT_HAS_KERNING(font.Face())) return pairs;
    for (const FontGlyph* first : own) {
      for (const FontGlyph* second : own) {
        FT_Vector kern = {};
        if (FT_Get_Kerning(font.Face(), first->glyph, second->glyph, FT_KERNING_UNSCALED, &kern) ||
            kern.x == 0)
          continue;
        pairs.push_back({first->unicode, second->unicode, static_cast<FWORD>(kern.x)});
      }
    }
    return pairs;
  }
  // The AFM file names glyphs: "KPX first second value".
  std::map<std::string, char16_t> unicodeOf;
  for (const FontGlyph* glyph : own) {
    std::string name = font.NameOf(glyph->glyph);
    if (!name.empty()) unicodeOf.emplace(name, glyph->unicode);
  }
  std::ifstream afm(afmFile);
  if (!afm) throw Failure{std::string("cannot open ") + afmFile};
  std::string line;
  while (std::getline(afm, line)) {
    std::istringstream fields(line);
    std::string keyword, first, second;
    int value = 0;
    if (!(fields >> keyword >> first >> second >> value) || keyword != "KPX" || value == 0)
      continue;
    auto a = unicodeOf.find(first);
    auto b = unicodeOf.find(second);
    if (a != unicodeOf.end() && b != unicodeOf.end())
      pairs.push_back({a->second, b->second, static_cast<FWORD>(value)});
  }
  std::sort(pairs.begin(), pairs.end(), [](const FD_KERNINGPAIR& x, const FD_KERNINGPAIR& y) {
    return x.wcFirst != y.wcFirst ? x.wcFirst < y.wcFirst : x.wcSecond < y.wcSecond;
  });
  return pairs;
}

// A symbol font's characters by code: "C code ; WX width ; N name ;" lines of its AFM file.
std::vector<FontGlyph> SymbolFontGlyphs(const MetricsFont& font, const char* afmFile) {
  std::vector<FontGlyph> glyphs(256, FontGlyph{0, 0, 0});
  for (int code = 0; code < 256; ++code) glyphs[code].unicode = glyphs[code].printed = code;
  std::ifstream afm(afmFile);
  if (!afm) throw Failure{std::string("cannot open ") + afmFile};
  std::string line;
  while (std::getline(afm, line)) {
    int code = -1;
    char name[64] = {};
    if (sscanf(line.c_str(), "C %d ; WX %*d ; N %63s", &code, name) != 2 || code < 0 || code > 255)
      continue;
    glyphs[code].glyph = font.GlyphNamed(name);
  }
  return glyphs;
}

void PutName(Record* record, size_t base, size_t field, const std::u16string& name) {
  record->Put(field, static_cast<PTRDIFF32>(record->Size() - base));
  record->Append(name.c_str(), (name.size() + 1) * sizeof(char16_t));
}

// The font's IFIMETRICS with its names after it, as one block at the record's end.
void AppendMetrics(Record* record, const ResidentFontSource& source, const MetricsFont& font,
                   const std::vector<FontGlyph>& glyphs, const std::vector<WORD>& widths,
                   ULONG kerningPairCount) {
  const auto& os2 = font.Table<TT_OS2>(FT_SFNT_OS2);
  const auto& hhea = font.Table<TT_HoriHeader>(FT_SFNT_HHEA);
  const auto& head = font.Table<TT_Header>(FT_SFNT_HEAD);
  const auto& post = font.Table<TT_Postscript>(FT_SFNT_POST);
  // dpFontSim stays 0: every family here has its real bold and italic members, and the printer
  // neither emboldens nor slants a resident font (a bold or italic request for the symbol font
  // prints it upright and medium).
  IFIMETRICS m = {};
  m.lItalicAngle = static_cast<LONG>((post.italicAngle * 10) / 65536);
  m.jWinCharSet = source.symbolFont ? kSymbolCharset : kAnsiCharset;
  m.jWinPitchAndFamily =
      static_cast<BYTE>(source.familyKind | (source.fixedPitch ? kFixedPitch : kVariablePitch));
  m.usWinWeight = os2.usWeightClass;
  // Scalable outlines of the printer's own, at any transform (the PCL core prints what PCL's
  // print directions cannot express as HP-GL/2 labels).
  m.flInfo = FM_INFO_TECH_OUTLINE_NOT_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP |
             FM_INFO_RIGHT_HANDED;
  if (source.fixedPitch) m.flInfo |= FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH;
  if (source.pclStyle & 1) m.fsSelection |= FM_SEL_ITALIC;
  if (source.strokeWeight > 0) m.fsSelection |= FM_SEL_BOLD;
  if (!m.fsSelection) m.fsSelection = FM_SEL_REGULAR;
  m.fwdUnitsPerEm = static_cast<FWORD>(head.Units_Per_EM);
  m.fwdLowestPPEm = static_cast<FWORD>(head.Lowest_Rec_PPEM);
  m.fwdWinAscender = static_cast<FWORD>(os2.usWinAscent);
  m.fwdWinDescender = static_cast<FWORD>(os2.usWinDescent);
  m.fwdMacAscender = hhea.Ascender;
  m.fwdMacDescender = hhea.Descender;
  m.fwdMacLineGap = hhea.Line_Gap;
  m.fwdTypoAscender = os2.sTypoAscender;
  m.fwdTypoDescender = os2.sTypoDescender;
  m.fwdTypoLineGap = os2.sTypoLineGap;
  // The widest character the printer font prints; a fixed-pitch font's average is its pitch.
  m.fwdMaxCharInc = static_cast<FWORD>(*std::max_element(widths.begin(), widths.end()));
  m.fwdAveCharWidth = source.fixedPitch ? m.fwdMaxCharInc : os2.xAvgCharWidth;
  m.fwdCapHeight = os2.version >= 2 ? os2.sCapHeight : 0;
  m.fwdXHeight = os2.version >= 2 ? os2.sxHeight : 0;
  m.fwdSubscriptXSize = os2.ySubscriptXSize;
  m.fwdSubscriptYSize = os2.ySubscriptYSize;
  m.fwdSubscriptXOffset = os2.ySubscriptXOffset;
  m.fwdSubscriptYOffset = os2.ySubscriptYOffset;
  m.fwdSuperscriptXSize = os2.ySuperscriptXSize;
  m.fwdSuperscriptYSize = os2.ySuperscriptYSize;
  m.fwdSuperscriptXOffset = os2.ySuperscriptXOffset;
  m.fwdSuperscriptYOffset = os2.ySuperscriptYOffset;
  m.fwdUnderscoreSize = post.underlineThickness;
  m.fwdUnderscorePosition = post.underlinePosition;
  m.fwdStrikeoutSize = os2.yStrikeoutSize;
  m.fwdStrikeoutPosition = os2.yStrikeoutPosition;
  // The first and last characters the font prints (a width of 0 prints nothing).
  size_t first = 0, last = widths.size() - 1;
  while (first < last && !widths[first]) ++first;
  while (last > first && !widths[last]) --last;
  m.chFirstChar = source.symbolFont ? static_cast<BYTE>(first) : 0x20;
  m.chLastChar = 0xFF;
  m.chDefaultChar = source.symbolFont ? 0x20 : '.';
  m.chBreakChar = 0x20;
  m.wcFirstChar = glyphs[first].unicode;
  m.wcLastChar = glyphs[last].unicode;
  m.wcDefaultChar = m.chDefaultChar;
  m.wcBreakChar = 0x20;
  m.ptlBaseline = {1, 0};
  m.ptlAspect = {kDesignResolution, kDesignResolution};
  m.ptlCaret = {hhea.caret_Slope_Run, hhea.caret_Slope_Rise};
  if (m.ptlCaret.x == 0 && m.ptlCaret.y == 0) m.ptlCaret = {0, 1};
  m.rclFontBox = {head.xMin, head.yMax, head.xMax, head.yMin};
  memcpy(m.achVendId, os2.achVendID, sizeof m.achVendId);
  m.cKerningPairs = kerningPairCount;
  m.ulPanoseCulture = 0;  // Latin
  memcpy(&m.panose, os2.panose, sizeof m.panose);

  std::u16string family = source.family;
  std::u16string style = source.style;
  std::u16string face = style == u"Regular" ? family : family + u" " + style;
  size_t base = record->AppendValue(m);
  PutName(record, base, base + offsetof(IFIMETRICS, dpwszFamilyName), family);
  PutName(record, base, base + offsetof(IFIMETRICS, dpwszStyleName), style);
  PutName(record, base, base + offsetof(IFIMETRICS, dpwszFaceName), face);
  PutName(record, base, base + offsetof(IFIMETRICS, dpwszUniqueName), face);
  record->Align4();
  record->Put(base + offsetof(IFIMETRICS, cjThis), static_cast<ULONG>(record->Size() - base));
}

// The font's extended text metrics, as the GETEXTENDEDTEXTMETRICS escape hands them out: the
// platform's EXTTEXTMETRIC, 26 16-bit fields, in the font's units for a master height of one em.
struct ExtendedTextMetrics {
  SHORT size;
  SHORT pointSize;  // twentieths of a point
  SHORT orientation;
  SHORT masterHeight;
  SHORT minScale;
  SHORT maxScale;
  SHORT masterUnits;
  SHORT capHeight;
  SHORT xHeight;
  SHORT lowerCaseAscent;
  SHORT lowerCaseDescent;
  SHORT slant;        // tenths of a degree, clockwise from upright
  SHORT superScript;  // below the baseline is positive
  SHORT subScript;
  SHORT superScriptSize;
  SHORT subScriptSize;
  SHORT underlineOffset;
  SHORT underlineWidth;
  SHORT doubleUpperUnderlineOffset;
  SHORT doubleLowerUnderlineOffset;
  SHORT doubleUpperUnderlineWidth;
  SHORT doubleLowerUnderlineWidth;
  SHORT strikeOutOffset;  // above the baseline is positive
  SHORT strikeOutWidth;
  WORD kernPairs;
  WORD kernTracks;
};
static_assert(sizeof(ExtendedTextMetrics) == sizeof(DeviceFontResource::extendedTextMetrics));

// Scalable from a quarter point to 999.75 points (the PCL range), given in design-resolution
// dots; nominally 12 points; either orientation.
ExtendedTextMetrics ExtendedTextMetricsOf(const IFIMETRICS& m, const MetricsFont& font) {
  ExtendedTextMetrics e = {};
  e.size = sizeof e;
  e.pointSize = 12 * 20;
  e.masterHeight = e.masterUnits = m.fwdUnitsPerEm;
  e.minScale = kDesignResolution / 4 / 72;
  e.maxScale = static_cast<SHORT>(99975 * kDesignResolution / 7200);
  e.capHeight = m.fwdCapHeight;
  e.xHeight = m.fwdXHeight;
  FT_Glyph_Metrics ascender = font.MetricsOf(font.GlyphOf(u'd'));
  FT_Glyph_Metrics descender = font.MetricsOf(font.GlyphOf(u'p'));
  e.lowerCaseAscent = static_cast<SHORT>(ascender.horiBearingY);
  e.lowerCaseDescent = static_cast<SHORT>(descender.height - descender.horiBearingY);
  e.slant = static_cast<SHORT>(-m.lItalicAngle);
  e.superScript = static_cast<SHORT>(-m.fwdSuperscriptYOffset);
  e.subScript = m.fwdSubscriptYOffset;
  e.superScriptSize = m.fwdSuperscriptYSize;
  e.subScriptSize = m.fwdSubscriptYSize;
  e.underlineOffset = static_cast<SHORT>(-m.fwdUnderscorePosition);
  e.underlineWidth = m.fwdUnderscoreSize;
  // Two lines of half the width, one where the single line lies and one below it.
  e.doubleUpperUnderlineWidth = e.doubleLowerUnderlineWidth =
      static_cast<SHORT>((m.fwdUnderscoreSize + 1) / 2);
  e.doubleUpperUnderlineOffset = e.underlineOffset;
  e.doubleLowerUnderlineOffset = static_cast<SHORT>(e.underlineOffset + m.fwdUnderscoreSize * 2);
  e.strikeOutOffset = m.fwdStrikeoutPosition;
  e.strikeOutWidth = m.fwdStrikeoutSize;
  e.kernPairs = static_cast<WORD>(std::min<ULONG>(m.cKerningPairs, 0xFFFF));
  return e;
}

// The PCL selection template: spacing, the size placeholder (pitch for fixed-pitch fonts,
// height otherwise), style, stroke weight and typeface; a symbol font selects its symbol set.
std::string SelectionTemplate(const ResidentFontSource& source) {
  std::string text;
  if (source.symbolSetId) text += std::string("\x1b(") + source.symbolSetId;
  text += source.fixedPitch ? "\x1b(s0p%d.%d%dh" : "\x1b(s1p%d.%d%dv";
  text += std::to_string(source.pclStyle) + "s" + std::to_string(source.strokeWeight) + "b" +
          std::to_string(source.typeface) + "T";
  return text;
}

std::vector<BYTE> DeviceFontBytes(FT_Library library, const ResidentFontSource& source,
                                  const std::vector<SymbolSet>& sets) {
  MetricsFont font(library, source.metricsFile);
  DWORD maskLow = 0, maskHigh = 0;
  std::vector<FontGlyph> glyphs;
  if (source.symbolFont) {
    glyphs = SymbolFontGlyphs(font, source.afmFile);
  } else {
    // The font's symbol sets and the substitution set, merged as the PCL core merges them; a
    // substituted character prints with the glyph of its look-alike in the set it selects.
    const SymbolSet& substitutions = sets.back();
    const SymbolSet* selected = nullptr;
    for (size_t s = 0; s < kSymbolSetCount; ++s) {
      if (sets[s].id == substitutions.id) selected = &sets[s];
      for (size_t i = 0; i < kTextFontSymbolSetCount; ++i) {
        if (sets[s].id != kTextFontSymbolSets[i]) continue;
        maskLow |= sets[s].MaskLow();
        maskHigh |= sets[s].MaskHigh();
      }
    }
    maskLow |= substitutions.MaskLow();
    maskHigh |= substitutions.MaskHigh();
    std::map<BYTE, char16_t> lookAlikes;
    for (const auto& [unicode, code] : selected->codes) lookAlikes.emplace(code, unicode);
    for (char16_t unicode : MergedUnicodes(sets, maskLow, maskHigh, source.metricsFile)) {
      bool own = false;
      for (size_t s = 0; s < kSymbolSetCount && !own; ++s)
        own = (sets[s].MaskLow() & maskLow || sets[s].MaskHigh() & maskHigh) &&
              sets[s].codes.count(unicode);
      char16_t printed = own ? unicode : lookAlikes.at(substitutions.codes.at(unicode));
      glyphs.push_back({unicode, printed, font.GlyphOf(printed)});
    }
  }

  std::vector<WORD> widths;
  std::vector<SHORT> extents;
  FT_Pos fixedAdvance = source.fixedPitch ? font.MetricsOf(font.GlyphOf(u' ')).horiAdvance : 0;
  for (const FontGlyph& glyph : glyphs) {
    FT_Glyph_Metrics metrics = font.MetricsOf(glyph.glyph);
    // A fixed-pitch printer font prints every character of its symbol sets at its pitch.
    widths.push_back(static_cast<WORD>(fixedAdvance ? fixedAdvance : metrics.horiAdvance));
    extents.push_back(static_cast<SHORT>(metrics.horiBearingX));
    extents.push_back(static_cast<SHORT>(metrics.width));
  }
  std::vector<FD_KERNINGPAIR> pairs =
      KerningPairs(font, source.symbolFont ? nullptr : source.afmFile, glyphs);

  DeviceFontResource header = {};
  header.version = kFontVersion;
  header.flags = source.fixedPitch ? kDeviceFontFixedPitch : 0;
  header.symbolSetMaskLow = maskLow;
  header.symbolSetMaskHigh = maskHigh;
  header.designResolution = kDesignResolution;
  header.widthUnits = kNotionalWidthUnits;
  header.widthCount = static_cast<WORD>(widths.size());
  header.kerningPairCount = static_cast<DWORD>(pairs.size());

  Record record;
  record.AppendValue(header);
  header.metrics = static_cast<DWORD>(record.Size());
  AppendMetrics(&record, source, font, glyphs, widths, header.kerningPairCount);
  std::string text = SelectionTemplate(source);
  header.pclTemplate = static_cast<DWORD>(record.Append(text.c_str(), text.size() + 1));
  record.Align4();
  header.widthTable = static_cast<DWORD>(record.Append(widths.data(), widths.size() * 2));
  record.Align4();
  header.glyphExtents = static_cast<DWORD>(record.Append(extents.data(), extents.size() * 2));
  record.Align4();
  if (!pairs.empty()) {
    header.kerningPairs =
        static_cast<DWORD>(record.Append(pairs.data(), pairs.size() * sizeof(FD_KERNINGPAIR)));
    record.AppendValue(FD_KERNINGPAIR{0, 0, 0});  // the array ends with a zero pair
    record.Align4();
  }
  ExtendedTextMetrics extended =
      ExtendedTextMetricsOf(record.Get<IFIMETRICS>(header.metrics), font);
  memcpy(header.extendedTextMetrics, &extended, sizeof extended);
  header.size = static_cast<DWORD>(record.Size());
  record.Put(0, header);
  return record.Bytes();
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Failure{"cannot write " + path};
}

void Generate(const std::string& directory) {
  std::vector<SymbolSet> sets;
  for (size_t i = 0; i < kSymbolSetCount; ++i) sets.push_back(BuildSymbolSet(kSymbolSets[i]));
  sets.push_back(BuildSubstitutionSet());
  MergedUnicodes(sets, kDefaultSymbolSetMaskLow, kDefaultSymbolSetMaskHigh, "the default masks");

  std::string script = "// Generated by velmar-font-resources: the resources of VelmarX.\n";
  for (size_t i = 0; i < sets.size(); ++i) {
    std::string file = directory + "/glyph-set-" + std::to_string(i + 1) + ".bin";
    WriteFile(file, GlyphSetBytes(sets[i]));
    script += std::to_string(i + 1) + " " + std::to_string(kGlyphSetResourceType) + " \"" + file +
              "\"\n";
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) throw Failure{"FreeType"};
  try {
    for (size_t i = 0; i < kResidentFontCount; ++i) {
      const ResidentFontSource& source = kResidentFonts[i];
      std::string file = directory + "/device-font-" + std::to_string(source.id) + ".bin";
      WriteFile(file, DeviceFontBytes(library, source, sets));
      script += std::to_string(source.id) + " " + std::to_string(kDeviceFontResourceType) + " \"" +
                file + "\"\n";
    }
  } catch (...) {
    FT_Done_FreeType(library);
    throw;
  }
  FT_Done_FreeType(library);
  std::vector<BYTE> bytes(script.begin(), script.end());
  WriteFile(directory + "/velmarx.rc", bytes);
}

}  // namespace
}  // namespace fontgen

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: velmar-font-resources OUTPUT-DIRECTORY\n");
    return 2;
  }
  try {
    fontgen::Generate(argv[1]);
  } catch (const fontgen::Failure& failure) {
    fprintf(stderr, "velmar-font-resources: %s\n", failure.what.c_str());
    return 1;
  }
  return 0;
}
