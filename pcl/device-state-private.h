// The state groups of the core's device record (PclPdev, pcl-private.h), one per aspect of the
// core: what each aspect keeps between calls. The code that keeps a group is declared in its
// aspect's header (drawing-, raster-, font-, text- and soft-font-private.h).
#ifndef VELMAR_PCL_DEVICE_STATE_PRIVATE_H
#define VELMAR_PCL_DEVICE_STATE_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include "shared/font-resource-format.h"

struct DeviceFontEntry;  // font-private.h
struct FontFileBuild;    // soft-font-private.h
struct SoftFontRecord;   // soft-font-private.h

// ---------------------------------------------------------------------------------------------
// Drawing (drawing-private.h)

// The PCL cursor and print direction (drawing-cursor.cpp).
struct PclCursorState {
  POINTL position;        // last PCL cursor position sent; (-1, -1) when unknown
  USHORT printDirection;  // 0, 90, 180 or 270 degrees
};

// The HP-GL/2 state (drawing-hpgl-primitives.cpp).
struct PclHpglState {
  POINTL penPosition;  // (-1, -1) when unknown
  BYTE mergeCode;      // last logical-operation code sent, while mergeCodeValid
  BOOL mergeCodeValid;
  // Set by the first merge control of a drawing operation, which so decides the operation's
  // logical operation; every drawing operation clears it when it ends.
  BOOL mergeControlDone;
  LONG penWidth;           // last "PW" value in 1/10,000 mm
  USHORT lineEnd;          // last "LA" kind-1 value
  USHORT lineJoin;         // last "LA" kind-2 value
  float miterLimit;        // last "LA" kind-3 value; -1 when unknown
  USHORT lineType;         // 0 solid, 7 or 8 the user line type in use
  RECTL inputWindow;       // last "IW" window {x min, y min, x max, y max}; all 0 the default
  LONG pixelPlacement;     // last value given to pdlSetPixelPlacement
  LONG lineWidthRounding;  // the model's rounding of line widths in pixels (1, 2, 3 or none)
};

// The HP-GL/2 fill type last sent and the bitmap brushes the two large-pattern ids hold
// (vector-hpgl-fill.cpp). Forgotten at every page start with pdlForgetLargePatterns.
struct PclFillState {
  ULONG kind;                  // 1 solid, 10 white, 22 user-defined pattern; 0 unknown
  USHORT id;                   // the pattern id of kind 22, the shade code of kinds 1 and 10
  void* largePatterns[2];      // core-heap copies of the realised brushes sent as 300 and 301
  ULONG largePatternSizes[2];  // their sizes in bytes
};

// One entry of the cache of downloaded hatch patterns.
struct HatchCacheEntry {
  ULONG firstColour;
  ULONG lastColour;
  ULONG hatchStyle;
};
constexpr int kHatchCacheEntries = 32;
constexpr int kShadeFlagCount = 256;

// Grey shades and downloaded patterns (drawing-brush.cpp, drawing-dither.cpp).
struct PclBrushState {
  BYTE downloadedShades[kShadeFlagCount];  // 1 when that shade pattern was sent this document
  USHORT pclShade;  // last shade selected: 0 black, 255 white, else a pattern id
  HatchCacheEntry hatches[kHatchCacheEntries];  // hatches downloaded as id 256 + index
  USHORT nextHatchSlot;
  ULONG greyWeights;  // red, green and blue weights in the low three bytes
};

// ---------------------------------------------------------------------------------------------
// Raster (raster-private.h)

// The blits' flags and the transparent brush's colour.
struct PclBlitState {
  BOOL halftoneFallback;      // waiting for the engine's halftoning stretch
  BOOL transparentBrushBlit;  // a solid brush prints the source's pixels
  ULONG rgbTransparentBrush;
  BOOL bandBlitActive;  // the brush origin is already shifted by the band's top line
};

// ---------------------------------------------------------------------------------------------
// Fonts (font-private.h)

// The device's font state (PclPdev::fonts).
struct PclFontState {
  DeviceFontEntry* entries;            // deviceFontCount + installedFontCount entries
  ULONG deviceFontCount;               // resident and cartridge fonts, first in the table
  ULONG installedFontCount;            // fonts loaded by the font-list escapes, after them
  const GlyphSetResource** glyphSets;  // the device's glyph-set list
  ULONG glyphSetCount;
  const GlyphSetResource* defaultGlyphSet;
  const SymbolSetEntry* defaultSymbolSets;  // the default glyph set's SymbolSetEntry array
  // The symbol-set values the text output last selected, in PCL [0] and in HP-GL/2 [1]; 0 when
  // none is known. GlyphSetCode prefers them among a merged set's symbol sets.
  WORD selectedSymbolSet[2];
};

// ---------------------------------------------------------------------------------------------
// Text (text-private.h)

// A run holds at most this many bytes (its buffer one more, for the terminating 0).
constexpr ULONG kTextRunLimit = 254;
constexpr ULONG kTextRunBuffer = 256;

// The characters gathered for one cursor move or one label.
struct TextRun {
  USHORT count;
  BYTE bytes[kTextRunBuffer];
  POINTL start;
  POINTL next;     // where a character continues the run
  LONG fractionX;  // hundredths of a device unit carried between label advances
  LONG fractionY;
};

// The font transform of a string: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
struct TextTransform {
  FLOATL eM11, eM12, eM21, eM22, eDx, eDy;
};

// The text state of the device record; the caches return to unknown with the printer state.
struct PclTextState {
  USHORT mode;
  TextRun run;
  ULONG labelByteMode;
  USHORT printDirection;    // chosen for the string: 0, 90, 180 or 270
  CLIPOBJ* clip;            // the clip the printer applies, null when none is needed
  RECTL box;                // the string's background box, with the clip
  BRUSHOBJ brush;           // the string's foreground brush; its colour goes with each run
  TextTransform transform;  // the font transform of the string
  // What the printer has selected; the symbol sets are the fonts' (PclFontState).
  ULONG pclFont;  // the complement of a device font's realisation, or 0
  ULONG pclSecondFont;
  ULONG hpglFont;
  ULONG pclHeight;  // hundredths of a point
  ULONG pclPitch;   // hundredths of characters per inch
  ULONG hpglHeight;
  ULONG hpglPitch;
  LONG hpglRun;  // the direction last sent with "DI"
  LONG hpglRise;
  USHORT pclParsing;  // the text parsing method
  ULONG pclTextPath;
  USHORT labelParsing;  // the label mode last sent with "LM"
  ULONG labelVertical;
  ULONG outlineWidth;   // the outline width "CF1" was sent for, 0 when none
  BOOL hpglBitmapFont;  // "SB1" was sent: the bitmap font is selected in HP-GL/2
};

// ---------------------------------------------------------------------------------------------
// Soft fonts (soft-font-private.h)

// The font-ID map: one bit per ID, bit b standing for ID 16383 - b; bit 16383 (ID 0) is never
// searched.
constexpr ULONG kFontIdMapBytes = 2048;
constexpr ULONG kFontIdSearchBits = 16383;
constexpr ULONG kFontIdTop = 16384;
// The map of the Unicode symbol sets downloaded in the job: bit h mod 2 of word h / 2.
constexpr ULONG kUnicodeSetWords = 128;

// The device's soft-font state (PclPdev::softFonts). The first three are carried together to a
// reset device.
struct PclSoftFontState {
  ULONG sequence;           // counts record creations and text-run stamps
  SoftFontRecord* records;  // newest first
  BYTE idMap[kFontIdMapBytes];
  WORD unicodeSets[kUnicodeSetWords];  // the job's downloaded Unicode symbol sets
  FontFileBuild* build;                // at most one font-file build (font-management)
};

#endif
