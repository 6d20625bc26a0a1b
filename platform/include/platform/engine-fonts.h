// Platform-only interface of the graphics engine's fonts, on which GDI's text stands: the faces
// a device's DC can use (the engine's TrueType faces and the device's driver fonts), the font
// substitutes, realising a face as a FontObject, and what GDI asks of a realised font (glyphs
// of characters, advance widths, glyph metrics and outlines, the font's device metrics).
//
// Units: device pixels with y downwards; "28.4" is FIX, sixteenths of a pixel. Notional space
// is a face's design space (font units, fwdUnitsPerEm to the em) with y downwards as well, so
// the transform of a FontRealization maps notional vectors to device ones (engine-objects.h).
#ifndef VELMAR_PLATFORM_ENGINE_FONTS_H
#define VELMAR_PLATFORM_ENGINE_FONTS_H

#include <windows.h>
#include <winddi.h>

#ifndef RC_INVOKED
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <platform/engine-objects.h>

namespace platform::engine {

// A face GDI's mapper can choose.
struct FontFace {
  enum class Kind { TrueType, Device };
  Kind kind = Kind::TrueType;
  std::u16string file;  // TrueType: the font file, a Windows path
  ULONG index = 0;      // TrueType: the face in its file (0 up); Device: iFace (1 up)
  // The face's IFIMETRICS followed by its names and simulations, as the engine built it from
  // the file or as the driver gave it (copied).
  std::vector<BYTE> metrics;

  const IFIMETRICS* Metrics() const;
  // The names the metrics hold (empty when a name is missing).
  std::u16string FamilyName() const;
  std::u16string FaceName() const;
  std::u16string StyleName() const;
};

// The engine's TrueType faces: each file registered under HKLM\SOFTWARE\Microsoft\Windows
// NT\CurrentVersion\Fonts (a file name of C:\WINDOWS\Fonts or a full path) that FreeType reads,
// every face of it, in the order of the registry. A machine that has no Fonts key yet, or one
// that lists no font, gets one listing the TrueType files of C:\WINDOWS\Fonts, and a
// FontSubstitutes key mapping the common Windows faces to them when it has none, at its first
// use. Read once per process and root, again while it finds no face and when the registered
// files change (RefreshFontRegistration).
// The faces of the fonts added while the process runs follow the registered ones (font-added.cpp).
std::vector<FontFace> EngineFontFaces();

// Fonts added to the process (AddFontResource) from a TrueType file or from a font resource file
// naming one, in the order they were added; a face of a hidden resource carries
// FM_INFO_DO_NOT_ENUMERATE, so that enumeration leaves it out while the mapper still finds it.
// A file added again counts once more and needs as many removals. AddFontFile answers the faces
// added, 0 with the last error set; RemoveFontFile false with the last error set when the file
// was not added.
int AddFontFile(const std::u16string& file);
bool RemoveFontFile(const std::u16string& file);
// Writes a font resource file naming `trueTypeFile` (a Windows path), hidden or not; false with
// the last error set (ERROR_FILE_EXISTS when `resource` exists, ERROR_BAD_FORMAT when the file
// is no TrueType font).
bool WriteFontResourceFile(const std::u16string& resource, const std::u16string& trueTypeFile,
                           bool hidden);
// A count that changes whenever a font is added or removed, so that faces kept elsewhere are
// asked again.
ULONG FontFacesGeneration();

// Looks at the machine's font registration again: when what the Fonts or FontSubstitutes key
// holds changed since the engine last read them (written by this process or by another), both
// are read anew and FontFacesGeneration changes; true then. The keys are kept in memory
// between looks, which cost next to nothing while the root's database has not been written.
bool RefreshFontRegistration();

// The device's driver fonts, asked of the driver now: DrvQueryFont with face 0 for the count,
// then each face's IFIMETRICS. GDI asks at a DC's first font use (after the create-DC event),
// again after ResetDC and at each StartDoc, and keeps the answer for the DC. Empty for a device
// whose driver publishes no DrvQueryFont or has no device fonts; a face the driver gives no
// metrics for is left out.
std::vector<FontFace> DeviceFontFaces(HDEV device);

// The face a face name stands for through HKLM\...\CurrentVersion\FontSubstitutes ("Arial" is
// "Liberation Sans"; a value name "Face,charset" also matches); the name itself when it has no
// substitute. Names compare without regard to case. Answered from the keys kept in memory, read
// again first when the root's database has been written since.
std::u16string SubstituteFaceName(std::u16string_view name);

// A face realised at a transform with simulations: an engine font, or a device font of
// `device` (its FONTOBJ goes to that device's driver). Null with the last error set when the
// face cannot be realised.
std::unique_ptr<FontObject> RealizeFont(const FontFace& face, HDEV device,
                                        const FontRealization& realization);

// The glyph handle of a character: through the font's FD_GLYPHSET (an engine font's cmap, a
// device font's glyph set from its driver). A character the font lacks gives glyph 0 of an
// engine font (TrueType's missing glyph) or the glyph of a device font's wcDefaultChar (else its
// first glyph), with *present false.
HGLYPH GlyphOfCharacter(FONTOBJ* font, WCHAR character, bool* present = nullptr);
// The same for each of `count` characters, the font's glyph set asked once: glyphs[at] for
// text[at], and present[at] when `present` is not null.
void GlyphsOfCharacters(FONTOBJ* font, const WCHAR* text, size_t count, HGLYPH* glyphs,
                        bool* present = nullptr);

// The advance widths of glyphs along the baseline, in 28.4 device units: an engine font's
// from its glyph metrics, a device font's from DrvQueryAdvanceWidths. False with the last error
// set when the font or its driver cannot answer.
bool AdvanceWidths(FONTOBJ* font, const HGLYPH* glyphs, ULONG count, FIX* widths);

// A glyph's metrics (GLYPHDATA in 28.4 device units; gdf is null): an engine font's own, a
// device font's from DrvQueryFontData (QFD_GLYPHANDBITMAP). False with the last error set
// when the glyph has none.
bool GlyphMetrics(FONTOBJ* font, HGLYPH glyph, GLYPHDATA* data);

// A glyph's outline as contours of points, each point on the curve or a control point (the
// FreeType tags: 1 on the curve, 0 a quadratic control point, 2 a cubic one).
struct GlyphContours {
  std::vector<POINTL> points;
  std::vector<BYTE> tags;
  std::vector<USHORT> contourEnds;  // the last point of each contour
};
enum class OutlineSpace {
  Notional,  // font units as the TrueType file holds them (y upwards), without simulations
  Device,    // 28.4 device units relative to the character origin (y downwards), simulated
};
// An engine font's glyph outline; false with the last error set for a device font or a glyph
// the font does not have.
bool GlyphOutline(FONTOBJ* font, HGLYPH glyph, OutlineSpace space, GlyphContours* contours);

// An engine font's glyph outline as a path: 28.4 device units relative to the character
// origin (y downwards), simulated, each contour a closed figure of lines and cubic Bezier
// curves, with the point types of GetPath (PT_MOVETO, PT_LINETO, PT_BEZIERTO, PT_CLOSEFIGURE).
// False with the last error set for a device font or a glyph the font does not have.
bool GlyphPath(FONTOBJ* font, HGLYPH glyph, std::vector<POINTFIX>* points,
               std::vector<BYTE>* types);

// The device metrics of a realised font, in whole device pixels, for GetTextMetricsW: the
// ascent above and the descent below the baseline (their sum is the cell height), the
// internal leading (the cell height less the em) and the external leading the face asks for
// between lines, the average and largest advance widths.
struct RealizedMetrics {
  LONG ascent = 0;
  LONG descent = 0;
  LONG internalLeading = 0;
  LONG externalLeading = 0;
  LONG averageWidth = 0;
  LONG maxWidth = 0;
};
// An engine font's from its face's metrics at the transform, a device font's from its
// driver's FD_DEVICEMETRICS (DrvQueryFontData QFD_MAXEXTENTS) and IFIMETRICS. False with the
// last error set when they cannot be had.
bool FontMetrics(FONTOBJ* font, RealizedMetrics* metrics);

}  // namespace platform::engine
#endif  // RC_INVOKED

#endif
