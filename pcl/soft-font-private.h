// The fonts the core downloads into the printer: one SoftFontRecord per engine font (TrueType
// outlines shared by every size of a file, or bitmaps per realisation), the PCL font IDs they
// take, the printer memory they hold (soft-font.cpp) and their selection (soft-font-select.cpp);
// the TrueType download (soft-font-truetype.cpp over truetype-file.cpp), the bitmap download
// (soft-font-bitmap.cpp, soft-font-glyph-compress.cpp), the Unicode symbol sets that reach the
// 16-bit codes of device and unbound fonts (soft-font-symbol-set-download.cpp), and the font-file
// build of the font-management escapes (soft-font-management.cpp, soft-font-file-build.cpp).
#ifndef VELMAR_PCL_SOFT_FONT_PRIVATE_H
#define VELMAR_PCL_SOFT_FONT_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "pcl/device-state-private.h"
#include "shared/font-resource-format.h"

struct PclPdev;
struct TrueTypeFont;   // the parse state of a font's TrueType file (truetype-private.h)
struct FontFileBuild;  // the font file being built by FMESC_BUILD_FONT_FILE (font-management)

// Glyphs per sub-font: every sub-font is a PCL font of its own, with its own ID.
constexpr ULONG kSubFontGlyphs = 253;
// While iMacroMode is 1 every ID sent is this much lower.
constexpr ULONG kMacroModeIdLowering = 8000;

// SoftFontRecord flags.
constexpr ULONG kSoftFontBitmapOnly = 0x1;  // never downloaded as outlines

// The device's feature-flag bits (model field 37) that shape downloads; the models set none.
constexpr ULONG_PTR kFeatureEightBitFonts = 0x10000;     // TrueType fonts always bound
constexpr ULONG_PTR kFeatureUnmappedSpace = 0x20000;     // the space glyph keeps its own code
constexpr ULONG_PTR kFeatureLargeFontHeaders = 0x40000;  // format 16 headers above 32,767 bytes
constexpr ULONG_PTR kFeature300DpiAdvances = 0x80000;    // bitmap advances in 300-dpi units
constexpr ULONG_PTR kFeatureBypassGlyphSet = 0x400000;   // 16-bit codes skip the default set

// One downloaded engine font. A single core-heap block: this head, then the glyph bits
// (ceil(glyphCount / 8) bytes) and the sub-font bits (ceil(subfonts / 8) bytes).
struct SoftFontRecord {
  ULONG recordSize;       // bytes of the whole block
  ULONG realizationId;    // FONTOBJ iUniq
  ULONG_PTR fileId;       // FONTOBJ iTTUniq
  ULONG idBase;           // the record's first bit of the font-ID map plus one
  ULONG flags;            // kSoftFont*
  ULONG pointSize;        // height of the last run, hundredths of a point
  const BYTE* fontFile;   // the engine's image of the TrueType file (not owned)
  ULONG fontFileSize;     // 0 when the engine gave none
  LONG memoryHeld;        // printer memory charged so far
  USHORT spaceGlyph;      // glyph of U+0020, 0 when none
  USHORT wideSpaceGlyph;  // glyph of U+3000 for the CJK character sets, else 0
  ULONG sequence;         // the lowest is the least recently used
  ULONG holdsMemory;      // set at the first reservation, never cleared
  ULONG unbound;          // 1: one 16-bit font; 0: 8-bit sub-fonts of 253 glyphs
  ULONG codeChanged;      // a symbol font's code was remapped through its cmap
  ULONG encodings;        // bit n: a platform-3 cmap subtable of encoding n exists
  ULONG glyphIndexMode;   // 1: glyph handles as they come; 0: codes through the cmap
  ULONG glyphCount;
  USHORT lowestSpecialCode;   // the least of the first, default and break characters
  BYTE* subFontBits;          // into this block, after the glyph bits
  PclPdev* owner;             // rewritten when the records move to a reset device
  TrueTypeFont* trueType;     // the file's parse state, null when none (owned)
  ULONG addedCodes;           // codes the font-file build's reverse lookup added
  const IFIMETRICS* metrics;  // the engine's
  void* engineGlyphBuffer;    // left by the bold model hook; freed with EngFreeMem
  FontFileBuild* build;       // the device's font-file build while one is made
  SoftFontRecord* next;
  BYTE* glyphBits;  // into this block, after the head
};

// ---------------------------------------------------------------------------------------------
// Records, IDs and printer memory (soft-font.cpp)

inline BOOL GlyphDownloaded(const SoftFontRecord* record, ULONG glyph) {
  return glyph < record->glyphCount && (record->glyphBits[glyph / 8] >> (glyph % 8)) & 1;
}
inline void MarkGlyphDownloaded(SoftFontRecord* record, ULONG glyph) {
  if (glyph < record->glyphCount) record->glyphBits[glyph / 8] |= BYTE(1u << (glyph % 8));
}
// The sub-font of a glyph: glyph / 253, 0 for an unbound record.
inline ULONG SubFontOf(const SoftFontRecord* record, ULONG glyph) {
  return record->unbound ? 0 : glyph / kSubFontGlyphs;
}
inline ULONG SubFontCount(ULONG glyphCount) {
  return (glyphCount + kSubFontGlyphs - 1) / kSubFontGlyphs;
}
inline BOOL SubFontDownloaded(const SoftFontRecord* record, ULONG subFont) {
  return (record->subFontBits[subFont / 8] >> (subFont % 8)) & 1;
}
inline void MarkSubFontDownloaded(SoftFontRecord* record, ULONG subFont) {
  record->subFontBits[subFont / 8] |= BYTE(1u << (subFont % 8));
}
// The sub-font number n of a glyph (ID base + sub-font, plus 8,000 in macro mode), and its PCL
// font ID 16384 - n.
ULONG SoftFontNumber(PclPdev* device, const SoftFontRecord* record, ULONG glyph);
ULONG SoftFontId(PclPdev* device, const SoftFontRecord* record, ULONG glyph);

// A new record for `fontObject` at the head of the device's list, with its IDs; null when no
// memory, no metrics or no IDs can be had. `outline`: TrueType outlines are wanted.
SoftFontRecord* CreateSoftFontRecord(PclPdev* device, ULONG glyphCount, FONTOBJ* fontObject,
                                     BOOL outline, STROBJ* string);
// The record of a font object: with `outline`, the first outline record of its file; else the
// first of its realisation. Null when none.
SoftFontRecord* FindSoftFontRecord(PclPdev* device, FONTOBJ* fontObject, BOOL outline);
// Gives the record the device's next sequence number (it was just used).
void StampSoftFont(PclPdev* device, SoftFontRecord* record);
// Charges `bytes` sent for the record to the printer memory, evicting the least recently used
// fonts while it runs short. Returns the record's new total, or -1 when the budget stays
// exhausted after every other font and the record's own downloads are gone (nothing is charged;
// the caller prints the run as glyph images). `*reset` (when given) is set when the record's own
// downloads had to be deleted, so that its header and the run's glyphs are sent again.
LONG ReserveFontMemory(PclPdev* device, SoftFontRecord* record, LONG bytes, BOOL* reset);
void ResetSoftFontDownloads(PclPdev* device, SoftFontRecord* record);
void FreeSoftFontRecord(PclPdev* device, SoftFontRecord* record);
// Every record (`all`) or those that hold memory: freed without a command, or deleted from the
// printer first. Both forget the current PCL and HP-GL/2 soft-font selections.
void DropSoftFonts(PclPdev* device, BOOL all);
void DeleteSoftFonts(PclPdev* device, BOOL all);
BOOL RefreshSoftFontFile(PclPdev* device, SoftFontRecord* record, FONTOBJ* fontObject);
void BeginFontDownload(PclPdev* device, SoftFontRecord* record);
void EndFontDownload(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Selection of downloaded fonts (soft-font-select.cpp)

void SelectSoftFontPcl(PclPdev* device, const SoftFontRecord* record, ULONG glyph, BOOL primary);
void SelectSoftFontHpgl(PclPdev* device, const SoftFontRecord* record, ULONG glyph);
void AnnounceSoftFontId(PclPdev* device, const SoftFontRecord* record, ULONG glyph, BOOL primary);
void ForgetSoftFontSelection(PclPdev* device, BOOL primary);
// Forgets the HP-GL/2 soft-font selection.
void ForgetSoftFontHpgl(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// TrueType download (soft-font-truetype.cpp; the file's parse in truetype-file.cpp)

// The Unicode character of a glyph when the string carries no text.
constexpr WCHAR kNoRunCharacter = 0xFFFF;
// Whether the metrics mark the font fixed pitch (the low bits of jWinPitchAndFamily).
inline BOOL IsFixedPitchFont(const IFIMETRICS* metrics) {
  return metrics && (metrics->jWinPitchAndFamily & 3) == FIXED_PITCH;
}

// The text output's state of one realised font for a run.
struct DownloadRunState {
  BOOL outline;  // outlines wanted; cleared when they turn out impossible
  BOOL images;   // the printer memory cannot hold the run: print glyph images
};
// Makes the font and every glyph of the string's run exist in the printer and selects it.
BOOL DownloadTextRun(PclPdev* device, FONTOBJ* fontObject, STROBJ* string, DownloadRunState* state,
                     BOOL pcl);
// A glyph's advance in font units for positioning (hmtx, else the average width).
LONG RunGlyphAdvance(const SoftFontRecord* record, ULONG glyph, WCHAR character);
// Font units through the font transform to device pixels: the length of (0, value), rounded up.
LONG ScaledFontLength(XFORMOBJ* transform, LONG fontUnits);
// The character code of glyph `glyph` in its sub-font (bound: 1-31, 33-159, 161-255) or in the
// unbound font (its 16-bit code).
ULONG SoftFontCharCode(PclPdev* device, const SoftFontRecord* record, ULONG glyph);

// The fixed 16-byte name of every font header the driver downloads (TrueType and bitmap): not
// text, so that no name of the printer's own fonts can match it.
inline constexpr BYTE kSoftFontHeaderName[16] = {0x00, 0x7F, 0x80, 0xFF, 0x01, 0x7E, 0x81, 0xFE,
                                                 0x02, 0x7D, 0x82, 0xFD, 0x03, 0x7C, 0x83, 0xFC};

// The forms of a TrueType font header: the download for a text run, or the font-file build of
// FMESC_BUILD_FONT_FILE (font name = the family name in the system code page, spacing from the
// font's pitch, style, width type, stroke weight and serif style from the metrics).
constexpr ULONG kTrueTypeDownloadForm = 0;
constexpr ULONG kTrueTypeBuildForm = 1;

// What a TrueType font header is built for.
struct TrueTypeHeaderRequest {
  ULONG form;         // kTrueType*Form
  ULONG typeface;     // the typeface bytes: the sub-font's font ID, or the build's name hash
  BOOL unbound;       // one 16-bit font (type 11, "CC" segment, symbol set 56), else a bound
                      // sub-font (type 2, codes to 255)
  USHORT symbolSet;   // a bound sub-font's symbol set: the default glyph set's value
  BOOL largeHeaders;  // format 16 may carry an unbound header over 32,767 bytes
};
// The font header of the record's TrueType font as it follows "\e)s%dW": 72 bytes, the "CC",
// "PA", "GT" and null segments, the reserved byte and the checksum. Returns its byte count, or
// 0 when it cannot be made (no parsed file, a vertical font, a needed table unusable, over
// 32,767 bytes where format 16 is not allowed) or does not fit `capacity`. With `out` null only
// the count is returned.
ULONG BuildTrueTypeHeader(const SoftFontRecord* record, const TrueTypeHeaderRequest* request,
                          BYTE* out, ULONG capacity);
// One character of the record's TrueType font as it follows "\e(s%dW" (character format 15,
// class 15): the descriptor, data size, glyph id, the glyph's data, reserved byte and checksum.
// Returns its byte count (the glyph data length + 10), or 0 when the glyph has no data or the
// bytes do not fit `capacity`. With `out` null only the count is returned.
ULONG BuildTrueTypeCharacter(const SoftFontRecord* record, ULONG glyph, BYTE* out, ULONG capacity);
// Sends the header of the sub-font of `glyph` (of the only font when unbound) unless it is
// already in the printer; FALSE when it cannot be sent.
BOOL DownloadTrueTypeHeader(PclPdev* device, SoftFontRecord* record, ULONG glyph);
// Sends glyph `glyph` (and the components of a composite) unless already in the printer, and
// marks it; `character` is the run's Unicode character of the glyph (0xFFFF when none). The
// bytes sent are added to `*bytesSent`. FALSE when the glyph did not go out.
BOOL DownloadTrueTypeGlyph(PclPdev* device, SoftFontRecord* record, ULONG glyph, WCHAR character,
                           ULONG* bytesSent);

// Parses the record's TrueType file into record->trueType (truetype-file.cpp); FALSE when the
// file cannot serve for outlines.
BOOL ParseTrueTypeFile(PclPdev* device, SoftFontRecord* record, const WCHAR* faceName);
// The glyph of a character code through the record's chosen cmap subtable (the metrics' bias
// applied); FALSE when none.
BOOL LookupGlyph(const SoftFontRecord* record, ULONG code, ULONG* glyph);

// ---------------------------------------------------------------------------------------------
// Bitmap download (soft-font-bitmap.cpp) and glyph compression (soft-font-glyph-compress.cpp)

BOOL DownloadBitmapHeader(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform,
                          const IFIMETRICS* metrics, SoftFontRecord* record, ULONG glyph);
BOOL DownloadBitmapGlyph(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform, HGLYPH handle,
                         ULONG glyph, SoftFontRecord* record);
// The character of DownloadBitmapGlyph from the glyph image the engine gave for it.
BOOL DownloadBitmapImage(PclPdev* device, FONTOBJ* fontObject, XFORMOBJ* transform,
                         GLYPHBITS* image, ULONG glyph, SoftFontRecord* record);

// Model hook 1 (the driver instance's callModelHook), offered a simulated bold glyph's image
// before its bitmap download. The hook may keep an allocation in `*engineGlyphBuffer` (the
// record's, freed with EngFreeMem with the record) and answers 1 with `replacement` set to use
// another image; a replacement outside `*engineGlyphBuffer` is an EngAllocMem block that the
// download frees when the character is sent.
constexpr int kModelHookBoldGlyph = 1;
struct BoldGlyphHookBlock {
  FONTOBJ* fontObject;
  GLYPHBITS* image;
  void** engineGlyphBuffer;
  GLYPHBITS* replacement;
};

// A 1-bit glyph as the platform's BITMAP describes it.
struct GlyphBitmap {
  LONG type;
  LONG width;
  LONG height;
  LONG widthBytes;
  WORD planes;
  WORD bitsPerPixel;
  const BYTE* bits;
};
// PCL character data class 2 of the bitmap into `out`; the bytes written, 0 when it does not
// fit `capacity` or the bitmap is not 1-bit.
LONG pdlCompressGlyphBitmap(const GlyphBitmap* bitmap, BYTE* out, LONG capacity);
LONG pdlCountRepeatedRows(const GlyphBitmap* bitmap, LONG row);

// ---------------------------------------------------------------------------------------------
// Unicode symbol sets (soft-font-symbol-set-download.cpp)

// The code to send for a 16-bit character of a device or unbound font in the language in use
// (`hpgl`), selecting its symbol set.
ULONG MapDeviceFontChar(PclPdev* device, WCHAR character, BOOL hpgl);
// The code of a character in a device font: its default character when `character` is 0; the
// character's index through the font's runs when `glyph` is 0.
ULONG DeviceFontCharCode(PclPdev* device, const DeviceFontResource* font, WCHAR character,
                         HGLYPH glyph, BOOL hpgl);
ULONG SelectUnicodeSymbolSet(PclPdev* device, WCHAR character, BOOL hpgl);
void DownloadUnicodeSymbolSet(PclPdev* device, WCHAR character);
// Forgets the job's downloaded Unicode symbol sets (end of document).
void ForgetUnicodeSymbolSets(PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Font management (soft-font-management.cpp) and the font-file build (soft-font-file-build.cpp)

// The record FMESC_BUILD_FONT_FILE built: `size` bytes of FontFileRecord (core heap).
struct FontFileBuild {
  ULONG size;
  BYTE* bytes;
};
// The font list of a font file (`database` 0) or of the font database (1) added to the
// device-font table; the number of fonts added.
ULONG LoadFontList(PclPdev* device, const void* data, ULONG size, BOOL database);
// The soft-font ID for a font being installed under `faceName`: from its name's hash, the next
// free one when an installed font of another name holds it.
ULONG ChooseInstalledFontId(PclPdev* device, const WCHAR* faceName);
// The typeface number of a font-file build's header, from the font's family name.
USHORT FontFileTypeface(const WCHAR* familyName);
// szFontName: the face name in the system code page, kept to a bare file name (it becomes part
// of printer file-system paths).
void StoreSoftFontName(PclPdev* device, const WCHAR* faceName);
// The font file of the selected TrueType font, downloaded whole to `destination` (iSoftFontDest)
// and added to the device-font table; null when it cannot be built.
FontFileBuild* BuildFontFile(PclPdev* device, FONTOBJ* fontObject, ULONG destination);
// Frees the device's font-file build.
void FreeFontFileBuild(PclPdev* device);
// A checked private copy of a font record added after the device's fonts as a loaded font
// (`installed`: an installed soft font); FALSE when no memory.
BOOL AddLoadedFont(PclPdev* device, const DeviceFontResource* font, ULONG size, BOOL installed);

#endif
