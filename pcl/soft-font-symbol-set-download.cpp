// Unicode symbol sets: the 8-bit code and symbol set of a 16-bit character of a device font or
// an unbound downloaded font, through the default glyph set or a symbol set the core defines
// and downloads for the character's high byte.
#include <cstring>

#include "pcl/font-private.h"
#include "pcl/pcl-private.h"
#include "pcl/soft-font-private.h"
#include "pcl/text-private.h"

namespace {

// The letters of the downloaded sets' designations, by high byte mod 20.
constexpr char kSetLetters[] = "DEFGHIJKLMNOPQRSTUVY";
constexpr ULONG kSetLetterCount = sizeof kSetLetters - 1;
constexpr ULONG kFirstSetNumber = 50;

// The definition of a downloaded set: an 18-byte header and 256 Unicode values.
constexpr ULONG kSetHeaderSize = 18;
constexpr ULONG kSetDefinitionSize = kSetHeaderSize + 256 * 2;
static_assert(kSetDefinitionSize == 530);
constexpr BYTE kSetFormatUnicode = 3;
constexpr BYTE kSetTypeAllPrintable = 2;

constexpr ULONG kNoRun = 0xFFFFFFFF;

// The symbol-set value of the set the core defines for high byte `high`: number x 32 + letter
// - 64, so high byte 0 is "50D" (1604) and 255 "62S" (2003).
USHORT UnicodeSetValue(ULONG high) {
  ULONG number = kFirstSetNumber + high / kSetLetterCount;
  ULONG letter = ULONG(kSetLetters[high % kSetLetterCount]);
  return USHORT(number * 32 + letter - 64);
}

void PutBigEndian(BYTE* at, ULONG value) {
  at[0] = BYTE(value >> 8);
  at[1] = BYTE(value);
}

// The position through `runs` of Unicode value `unicode` (first position + value - first
// value of the run that encloses it), or kNoRun.
ULONG RunPositionOf(const GlyphRun* runs, ULONG count, ULONG unicode) {
  for (ULONG i = 0; i < count; ++i)
    if (unicode >= runs[i].firstUnicode && unicode <= runs[i].lastUnicode)
      return runs[i].firstGlyph + (unicode - runs[i].firstUnicode);
  return kNoRun;
}

// The Unicode value at `position` through `runs`, 0 when no run holds it.
WCHAR RunUnicodeAt(const GlyphRun* runs, ULONG count, ULONG position) {
  for (ULONG i = 0; i < count; ++i) {
    const GlyphRun& run = runs[i];
    if (run.lastUnicode < run.firstUnicode || position < run.firstGlyph) continue;
    if (position - run.firstGlyph <= ULONG(run.lastUnicode - run.firstUnicode))
      return WCHAR(run.firstUnicode + (position - run.firstGlyph));
  }
  return 0;
}

const GlyphRun* GlyphSetRuns(const GlyphSetResource* set) {
  return reinterpret_cast<const GlyphRun*>(reinterpret_cast<const BYTE*>(set) + set->runs);
}

// The run table of an installed font (its count in `*count`), null when it has none.
const GlyphRun* FontRuns(const DeviceFontResource* font, ULONG* count) {
  *count = 0;
  if (!font->runTable) return nullptr;
  const BYTE* table = reinterpret_cast<const BYTE*>(font) + font->runTable;
  WORD runCount;
  memcpy(&runCount, table, sizeof runCount);
  *count = runCount;
  return reinterpret_cast<const GlyphRun*>(table + sizeof(WORD));
}

// The character a glyph handle of a device font stands for: through the font's own run table,
// or for a font on the default glyph set through that set's runs; 0 when none holds it.
WCHAR CharacterOfGlyph(PclPdev* device, const DeviceFontResource* font, HGLYPH glyph) {
  ULONG count;
  if (const GlyphRun* runs = FontRuns(font, &count)) return RunUnicodeAt(runs, count, glyph);
  const GlyphSetResource* set = device->fonts.defaultGlyphSet;
  if (!set || glyph >= set->glyphCount) return 0;
  return RunUnicodeAt(GlyphSetRuns(set), set->runCount, glyph);
}

// A symbol-set change makes the printer choose its font anew, so the current font of the
// language is sent again before the next text.
void ForgetCurrentFont(PclPdev* device, BOOL hpgl) {
  if (hpgl)
    ForgetSoftFontHpgl(device);
  else
    ForgetSoftFontSelection(device, TRUE);
}

}  // namespace

ULONG MapDeviceFontChar(PclPdev* device, WCHAR character, BOOL hpgl) {
  const GlyphSetResource* set = device->fonts.defaultGlyphSet;
  if (!(device->featureFlags & kFeatureBypassGlyphSet) && set) {
    ULONG glyph = RunPositionOf(GlyphSetRuns(set), set->runCount, character);
    const SymbolSetEntry* symbolSet = nullptr;
    ULONG code = glyph == kNoRun ? 0 : GlyphSetCode(device, set, glyph, hpgl, &symbolSet);
    if (code) {
      if (symbolSet && symbolSet->value != device->fonts.selectedSymbolSet[hpgl ? 1 : 0]) {
        ForgetCurrentFont(device, hpgl);
        SelectSymbolSet(device, symbolSet, hpgl);
      }
      return code;
    }
  }
  return SelectUnicodeSymbolSet(device, character, hpgl);
}

ULONG DeviceFontCharCode(PclPdev* device, const DeviceFontResource* font, WCHAR character,
                         HGLYPH glyph, BOOL hpgl) {
  // The string's own text first; without it the character the glyph stands for; the font's
  // default character last.
  WCHAR code = character ? character : CharacterOfGlyph(device, font, glyph);
  if (!code) {
    const auto* metrics =
        reinterpret_cast<const IFIMETRICS*>(reinterpret_cast<const BYTE*>(font) + font->metrics);
    code = metrics->wcDefaultChar;
  }
  return MapDeviceFontChar(device, code, hpgl);
}

ULONG SelectUnicodeSymbolSet(PclPdev* device, WCHAR character, BOOL hpgl) {
  USHORT value = UnicodeSetValue(character >> 8);
  WORD* selected = device->fonts.selectedSymbolSet;
  if (value != selected[hpgl ? 1 : 0]) {
    FlushTextRun(device, TRUE);
    DownloadUnicodeSymbolSet(device, character);
    if (hpgl)
      pdlWriteFormat(device, LANG_HPGL2, "SD1,%d", LONG(value));
    else
      pdlWriteFormat(device, LANG_PCL, "\x1b(%d%c", LONG(value / 32), char(value % 32 + 64));
    selected[hpgl ? 1 : 0] = value;
    selected[hpgl ? 0 : 1] = kUnknownSymbolSet;
    ForgetCurrentFont(device, hpgl);
  }
  return character & 0xFF;
}

void DownloadUnicodeSymbolSet(PclPdev* device, WCHAR character) {
  ULONG high = character >> 8;
  WORD& word = device->softFonts.unicodeSets[high / 2];
  WORD bit = WORD(1u << (high % 2));
  if (word & bit) return;
  USHORT value = UnicodeSetValue(high);
  BYTE definition[kSetDefinitionSize] = {};
  PutBigEndian(definition, kSetHeaderSize);
  PutBigEndian(definition + 2, value);
  definition[4] = kSetFormatUnicode;
  definition[5] = kSetTypeAllPrintable;
  PutBigEndian(definition + 8, 0xFF);  // codes 0 to 255
  definition[17] = 1;                  // character requirements
  for (ULONG c = 0; c < 256; ++c) PutBigEndian(definition + kSetHeaderSize + 2 * c, high * 256 + c);
  // The definition must reach the printer even while the job data is kept elsewhere; the data
  // stream the caller was in is restored afterwards.
  BOOL wasPrinterData = device->output.currentDataOp == STREAM_OP_PRINTER_DATA;
  pdlSelectDataOp(device, TRUE);
  pdlWriteFormat(device, LANG_PCL, "\x1b*c%dR", LONG(value));
  pdlWriteFormat(device, LANG_PCL, "\x1b(f%dW", LONG(kSetDefinitionSize));
  pdlWriteBytes(device, LANG_PCL, definition, kSetDefinitionSize);
  pdlSelectDataOp(device, wasPrinterData);
  word |= bit;
}

void ForgetUnicodeSymbolSets(PclPdev* device) {
  memset(device->softFonts.unicodeSets, 0, sizeof device->softFonts.unicodeSets);
}
