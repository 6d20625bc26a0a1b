// The device's fonts as the rest of the core reads them: the device-font table, the glyph sets
// that map Unicode to the printer's symbol sets, and the accessors of a font's stored record.
// Every record here was checked when it was loaded (its offsets and lengths lie inside it), so
// the accessors read without further checks.
#ifndef VELMAR_PCL_FONT_PRIVATE_H
#define VELMAR_PCL_FONT_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "pcl/device-state-private.h"
#include "shared/font-resource-format.h"

struct PclPdev;

// Whether `length` bytes from `offset` lie inside a record of `size` bytes.
inline bool RangeInside(ULONG size, ULONG offset, ULONGLONG length) {
  return offset <= size && length <= size - offset;
}

// DeviceFontEntry flags.
constexpr ULONG kDeviceFontUnscaled = 0x1;   // the record's metrics are used as they stand
constexpr ULONG kDeviceFontInstalled = 0x2;  // an installed soft font: glyphs from its run table

// One device font; the engine's face index iFace is the entry's position plus one.
struct DeviceFontEntry {
  const DeviceFontResource* font;  // in the resource module, a cartridge, or a private copy
  BOOL owned;                      // `font` is a private copy freed at disable
  FD_GLYPHSET* glyphTree;          // built at the first glyph-tree query, null until then
  ULONG glyphTreeSize;
  ULONG flags;                       // kDeviceFont*
  const GlyphSetResource* glyphSet;  // the glyph set bound to the font, or null
};

// The glyph set of the device whose masks are exactly (maskLow, maskHigh), merged from the
// device's single-symbol-set glyph sets when no set has them; the mark bit 28 of the high word
// (and the mask pair 0x07FFFFFF, 0) asks for the default masks. Null when none can be had.
const GlyphSetResource* FindGlyphSet(PclPdev* device, DWORD maskLow, DWORD maskHigh);

// The printer code of glyph `glyphIndex` of `glyphSet` (0 when it has none) and, in
// `*symbolSet`, the symbol set to select for it: for a merged set the one of the glyph's symbol
// sets that the language in use (HP-GL/2 when `hpgl`) has selected, else its first.
ULONG GlyphSetCode(PclPdev* device, const GlyphSetResource* glyphSet, ULONG glyphIndex, BOOL hpgl,
                   const SymbolSetEntry** symbolSet);

// The entry of face `iFace` (1-based) of the device; null for 0 or beyond the count.
DeviceFontEntry* DeviceFontOfFace(PclPdev* device, ULONG iFace);
// The total number of entries: resident, cartridge and installed.
ULONG DeviceFontCount(const PclPdev* device);

// The font's IFIMETRICS.
const IFIMETRICS* DeviceFontMetrics(const DeviceFontEntry* entry);
// The face name IFIMETRICS hold; "" for none, or for no metrics.
const WCHAR* FaceNameOf(const IFIMETRICS* metrics);
// The font's PCL selection template, and its HP-GL/2 template (null when it has none).
const char* DeviceFontTemplate(const DeviceFontEntry* entry);
const char* DeviceFontHpglTemplate(const DeviceFontEntry* entry);
// Entry `index` of the font's width table; 0 beyond the entries the record holds.
WORD DeviceFontWidthEntry(const DeviceFontEntry* entry, ULONG index);
// The number of width-table entries the record holds: the stored count, or when that is 0 (a
// table indexed without a bound) the entries that lie inside the record.
ULONG DeviceFontWidthCount(const DeviceFontEntry* entry);
// The simulation record for a font object's FO_SIM_BOLD / FO_SIM_ITALIC flags, copied into
// `*difference`; FALSE when the flags ask for none or the font does not have that simulation.
BOOL DeviceFontSimulation(const DeviceFontEntry* entry, FLONG fontType, FONTDIFF* difference);

// A device font at a font object's transform (`transform`, notional to device): a glyph's
// GLYPHDATA, the font's FD_DEVICEMETRICS (the leading values only `withLeading`), and a glyph's
// advance in 28.4 device units rounded to whole pixels.
void DeviceGlyphData(PclPdev* device, const DeviceFontEntry* entry, FONTOBJ* font,
                     XFORMOBJ* transform, HGLYPH glyph, GLYPHDATA* data);
void DeviceFontMetricsAt(PclPdev* device, const DeviceFontEntry* entry, XFORMOBJ* transform,
                         BOOL withLeading, FD_DEVICEMETRICS* out);
USHORT DeviceFontAdvanceWidth(PclPdev* device, const DeviceFontEntry* entry, FONTOBJ* font,
                              XFORMOBJ* transform, HGLYPH glyph);

// Device enable, reset and disable (font-device.cpp, font-glyph-set.cpp).
// The device's glyph sets and its default; FALSE when no default glyph set exists.
BOOL LoadGlyphSets(PclPdev* device);
// The resident and cartridge fonts; FALSE when the entry array cannot be allocated.
BOOL BuildDeviceFontTable(PclPdev* device);
// A font record checked and bound to its glyph set: from resource `resourceId` of type 259, or
// from `fontData` (of `fontDataSize` bytes) when given. Returns the record (a private copy when
// it had to be changed; `*owned` says so) or null when the font cannot be used.
const DeviceFontResource* LoadDeviceFont(PclPdev* device, int resourceId, BOOL* unscaled,
                                         const GlyphSetResource** glyphSet, const void* fontData,
                                         ULONG fontDataSize, BOOL* owned);
// Frees the entries' owned fonts and glyph trees, the entry array and the glyph-set list.
void FreeDeviceFonts(PclPdev* device);
// Changes the count of enabled devices under the glyph-set semaphore: +1 at enable, -1 at
// disable, 0 after an enable that failed. When no device is left enabled the module's merged
// glyph sets are freed (a failed enable may have built some).
void CountEnabledDevice(LONG change);
// Frees the merged glyph sets of the module's shared list after its first `kept` (every set and
// the list itself by default): those merged since the list held `kept` sets. No enabled device
// may hold a set it frees.
void FreeSharedGlyphSets(ULONG kept = 0);
// The number of merged glyph sets on the module's shared list.
ULONG SharedGlyphSetCount();

// A font list (font file, font database, cartridge): calls `visit` for each usable font record
// in list order. FALSE when the list is malformed (a bad tag, too short, an entry beyond the
// list or one that does not move forward); the fonts visited before stay visited.
using FontListVisitor = BOOL (*)(const DeviceFontResource* font, ULONG size, void* context);
BOOL WalkFontList(const void* data, ULONG size, FontListVisitor visit, void* context);

// The Windows character set of a code page, from the table of the device's default fonts.
BOOL CodePageToCharset(USHORT codePage, BYTE* charset);
// The system's ANSI code page (1252 when the engine gives none).
USHORT GetAnsiCodePage();

#endif
