// The text output of the core: the characters of a string gathered into runs (text-run.cpp) and
// sent as PCL text or HP-GL/2 labels (text-output.cpp, text-label.cpp), and the font, size,
// symbol-set and direction selection that goes before them, with the caches that keep each
// command from being sent twice (text-select.cpp). The text state of the device record is in
// device-state-private.h.
#ifndef VELMAR_PCL_TEXT_PRIVATE_H
#define VELMAR_PCL_TEXT_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "pcl/device-state-private.h"
#include "pcl/font-private.h"
#include "shared/font-resource-format.h"

struct PclPdev;

// The text modes: bit 0x4000 PCL, bit 0x8000 HP-GL/2; bit 0x2 the transparent variant, for runs
// that hold control codes.
constexpr USHORT TEXT_PCL = 0x4001;
constexpr USHORT TEXT_PCL_TRANSPARENT = 0x4003;
constexpr USHORT TEXT_LABEL = 0x8001;
constexpr USHORT TEXT_LABEL_TRANSPARENT = 0x8003;
constexpr USHORT kTextModePcl = 0x4000;
constexpr USHORT kTextModeLabel = 0x8000;
constexpr USHORT kTextModeTransparent = 0x0002;

// The label byte modes: one byte per character, two bytes, two bytes only from code 256 on.
constexpr ULONG kLabelOneByte = 0;
constexpr ULONG kLabelTwoBytes = 1;
constexpr ULONG kLabelTwoBytesAbove255 = 2;

// The unknown values of the text caches.
constexpr ULONG kUnknownTextSize = 2560;
constexpr USHORT kUnknownSymbolSet = 0xFFFF;

// A device font of the device's table, as the text output reads it: its entry, the font record,
// its metrics and glyph set, and the simulation the font object asks for.
struct TextDeviceFont {
  const DeviceFontEntry* entry;
  const DeviceFontResource* font;
  const IFIMETRICS* metrics;
  const GlyphSetResource* glyphSet;
  BOOL simulated;
  FONTDIFF simulation;
};
inline const FONTDIFF* SimulationOf(const TextDeviceFont* deviceFont) {
  return deviceFont && deviceFont->simulated ? &deviceFont->simulation : nullptr;
}

// What one text call decided (pdlTextOut).
struct TextContext {
  ULONG face;
  BOOL deviceFont;     // the font object is one of the device's fonts
  BOOL outline;        // a TrueType font downloaded as outlines
  BOOL characterSize;  // "SI" was sent and is reset at the end of the call
  BOOL ownPositions;   // PCL cannot turn the text: each character at the engine's position
  BOOL glyphImages;    // the downloaded font could not be made ready: glyphs as images
  STROBJ* string;      // the call's string, whose glyphs a downloaded font must have
};

// Device flags a text run or glyph image leaves cleared.
constexpr DWORD kTextClearedFlags = 0xA0000;
constexpr DWORD kTextRunClearedFlag = 0x80000;

// Hundredths of a point per inch: the units of heights and of label advances.
constexpr ULONG kPointHundredthsPerInch = 7200;

// The clip classes of a character.
constexpr ULONG kClipInside = 1;
constexpr ULONG kClipPartly = 2;
constexpr ULONG kClipOutside = 3;

// Whether the text mode is an HP-GL/2 label mode.
inline bool IsLabelMode(USHORT mode) { return mode & kTextModeLabel; }

// ---------------------------------------------------------------------------------------------
// Text runs (text-run.cpp) and the text call (text-output.cpp)

// Calls visit(count, glyphs, first index) for each batch of the string's glyphs: its own array,
// or the engine's enumeration from the start. FALSE when a visit or the enumeration fails.
template <typename Visit>
BOOL ForEachGlyphBatch(STROBJ* string, Visit&& visit) {
  if (string->pgp) return string->cGlyphs ? visit(string->cGlyphs, string->pgp, 0UL) : TRUE;
  STROBJ_vEnumStart(string);
  ULONG first = 0;
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    more = STROBJ_bEnum(string, &count, &glyphs);
    if (more == BOOL(DDI_ERROR)) return FALSE;
    if (count && glyphs && !visit(count, glyphs, first)) return FALSE;
    first += count;
  } while (more);
  return TRUE;
}

// The caches of the selection back to unknown and the transform to identity.
void pdlResetTextState(PclPdev* device);

// The string's start: its settings, the clip the printer applies, the text mode, the print
// direction and the font selection (`deviceFont` null for an engine font).
void BeginText(PclPdev* device, FONTOBJ* fontObject, STROBJ* string, TextContext* context,
               CLIPOBJ* clip, const TextDeviceFont* deviceFont, const IFIMETRICS* metrics,
               XFORMOBJ* transform);
// The string's end: the pending run sent and the label settings of the string undone.
void EndText(PclPdev* device, TextContext* context);

// Sends the pending run; `resetDirection` also sends the string's print direction. Every change
// of the printer's font, symbol set, colour or cursor while a run is pending flushes it first.
void FlushTextRun(PclPdev* device, BOOL resetDirection);
// Adds one character of `code` at `position`. The run advances by `width` (in `units` per inch,
// scaled by the selected size) along the print direction, or through `transform` for labels;
// without a transform by `width` device pixels to the right. `clipClass` 0 classifies the
// character against the saved clip; a character outside it is dropped (FALSE).
BOOL AddTextChar(PclPdev* device, ULONG code, POINTL position, const TextTransform* transform,
                 LONG width, ULONG units, BOOL proportional, ULONG clipClass,
                 const IFIMETRICS* metrics);
// 1 inside, 2 partly inside, 3 outside the saved clip: a character of `width` (pixels when
// `transform` is null, else font units) at `position`, or a glyph image.
ULONG ClassifyTextChar(PclPdev* device, POINTL position, const TextTransform* transform, LONG width,
                       const IFIMETRICS* metrics, const GLYPHBITS* image);

// The height of a font in hundredths of a point, its pitch in hundredths of characters per inch,
// and an advance of `width` in pixels at height `height`. `font` is the device font, or null for
// an engine font with metrics `metrics`.
ULONG FontHeight(PclPdev* device, const IFIMETRICS* metrics, const DeviceFontResource* font);
ULONG FontPitch(PclPdev* device, const IFIMETRICS* metrics, const DeviceFontResource* font);
LONG ScaledAdvance(LONG width, ULONG height, const IFIMETRICS* metrics, LONG resolutionX,
                   ULONG units);

// A position as the printer sees it: the page offset added, and in raster mode the band's.
POINTL TextOnPage(const PclPdev* device, POINTL point);
// The transform applied to a vector, rounded to whole units.
POINTL TransformVector(const TextTransform& transform, double x, double y);
// Whether the draw override of the watermark module outlines text.
BOOL TextOutlineOverride(const PclPdev* device);

// ---------------------------------------------------------------------------------------------
// Labels (text-label.cpp)

// The pending run as labels: once, or once per clip rectangle meeting the string's box.
void FlushLabelRun(PclPdev* device);
// One label of the run at `start`, in the input window of `clipRect` (null: the default window);
// `more` says that the same run is written again for another rectangle.
void WriteLabel(PclPdev* device, POINTL start, const RECTL* clipRect, BOOL more);

// ---------------------------------------------------------------------------------------------
// Font and symbol-set selection (text-select.cpp)

// The template's parts: symbol set, typeface, stroke weight, style, each with its flag.
constexpr USHORT kSelectionSymbolSet = 0x1;
constexpr USHORT kSelectionTypeface = 0x2;
constexpr USHORT kSelectionWeight = 0x4;
constexpr USHORT kSelectionStyle = 0x8;
struct SelectionRecord {
  USHORT flags;
  USHORT symbolSet;
  LONG typeface;
  LONG strokeWeight;
  LONG style;
};

// A template is patched in a buffer of this size; longer templates are cut.
constexpr ULONG kTemplateBuffer = 64;

// Selects the font for one string: PCL or HP-GL/2, the size, symbol set, direction, character
// size and outline. `deviceFont` null for a font that is not the device's.
ULONG SelectFont(PclPdev* device, TextContext* context, BOOL pcl, FONTOBJ* fontObject,
                 const TextDeviceFont* deviceFont, const IFIMETRICS* metrics);
void SelectSymbolSet(PclPdev* device, const SymbolSetEntry* entry, BOOL hpgl);
void SetTextParsing(PclPdev* device, ULONG method, BOOL vertical, BOOL hpgl);
void ParseSelectionTemplate(const char* selection, SelectionRecord* out,
                            const FONTDIFF* simulation);
// Bold and italic digits of the template copy, after its "\e(s".
void PatchSimulation(const FONTDIFF* simulation, char* selection);
// The template with its "%d.%d%d" placeholder replaced by the digits of `value` (hundredths):
// value / 100, (value % 100) / 10, value % 10. At most `capacity` bytes with the terminator.
void FillSelectionTemplate(const char* selection, ULONG value, char* out, ULONG capacity);

#endif
