// Platform-only builders of the engine's drawing objects: GDI turns a DC's state into these for
// each drawing call, and tests make them to call the engine or a driver directly. Each builder
// owns its object and what the object points at; Get() hands out the C structure, valid while
// the builder lives. The engine's callbacks (CLIPOBJ_bEnum, BRUSHOBJ_pvGetRbrush,
// XLATEOBJ_iXlate, PATHOBJ_bEnum, XFORMOBJ_bApplyXform...) work on the objects handed out.
#ifndef VELMAR_PLATFORM_ENGINE_OBJECTS_H
#define VELMAR_PLATFORM_ENGINE_OBJECTS_H

#include <windows.h>
#include <winddi.h>

#ifndef RC_INVOKED
#include <memory>
#include <string>
#include <vector>

#include <platform/engine.h>

namespace platform::engine {

// A clip region. With no rectangles the region is the bounds themselves, unclipped
// (DC_TRIVIAL: the caller draws only inside its target rectangle anyway). Otherwise the region
// is the union of the rectangles (exclusive right and bottom, not overlapping, in any order)
// within the bounds: one rectangle gives DC_RECTANGLE, more DC_COMPLEX; rclBounds is their
// bounding box clipped to the bounds, and an empty region has an empty rclBounds.
class ClipObject {
 public:
  explicit ClipObject(const RECTL& bounds, std::vector<RECTL> rectangles = {});
  ~ClipObject();
  ClipObject(const ClipObject&) = delete;
  ClipObject& operator=(const ClipObject&) = delete;

  CLIPOBJ* Get();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// What a brush paints, as GDI's brush and the DC's colours give it.
struct BrushDescription {
  enum class Style { Solid, Hatch, Pattern };
  Style style = Style::Solid;
  COLORREF color = 0;       // Solid and Hatch: the colour (RGB)
  ULONG hatch = 0;          // Hatch: HS_HORIZONTAL .. HS_DIAGCROSS
  COLORREF background = 0;  // Hatch: the colour between the lines (the DC's background colour)
  HSURF pattern = nullptr;  // Pattern: an engine bitmap holding the pattern
  HPALETTE patternPalette = nullptr;  // Pattern: the pattern's colours
};

// Where a brush paints: the surface, its colours (the device's default palette for a device
// surface, the bitmap's own palette for a bitmap), and the device whose driver realises the
// brush (null when the engine draws with it itself).
struct BrushTarget {
  SURFOBJ* surface = nullptr;
  HPALETTE palette = nullptr;
  const Device* device = nullptr;
};

// A brush object for one target. A solid brush's iSolidColor is the colour in the target
// palette's form; a hatch or pattern brush has 0xFFFFFFFF and is realised on demand
// (BRUSHOBJ_pvGetRbrush: DrvRealizeBrush on a device, the engine's own realisation otherwise).
class BrushObject {
 public:
  BrushObject(const BrushDescription& description, const BrushTarget& target);
  ~BrushObject();
  BrushObject(const BrushObject&) = delete;
  BrushObject& operator=(const BrushObject&) = delete;

  // A brush painting what a brush object of the engine paints, for the same target, that lives
  // on without it: a pattern's pixels and colours are copied, and the driver realises the copy
  // anew when it asks. Null with the last error set when `brush` is none of the engine's, or
  // its pattern cannot be copied.
  static std::unique_ptr<BrushObject> CopyOf(BRUSHOBJ* brush);

  BRUSHOBJ* Get();

  struct State;

 private:
  explicit BrushObject(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A colour translation from one palette to another: trivial when both are the same, a vector
// for an indexed source, a computed mapping otherwise.
class Translation {
 public:
  Translation(const PaletteDescription& source, const PaletteDescription& target);
  // The same for engine palettes; a handle that is no palette counts as PAL_RGB.
  Translation(HPALETTE source, HPALETTE target);
  // A colour source onto a monochrome target (XO_TO_MONO): the source's value of `background`
  // goes to the target's white, every other value to its black.
  Translation(HPALETTE source, HPALETTE target, COLORREF background);
  ~Translation();
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  // A translation mapping exactly as a translation of the engine maps, that lives on without
  // it; null with the last error set when `translation` is none of the engine's.
  static std::unique_ptr<Translation> CopyOf(XLATEOBJ* translation);

  XLATEOBJ* Get();

  struct State;

 private:
  explicit Translation(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A path in 28.4 device coordinates, from points and their types as GDI's paths hold them
// (PT_MOVETO starts a figure, PT_LINETO and PT_BEZIERTO, three points a curve, continue it, and
// PT_CLOSEFIGURE on a point closes the figure there).
class PathObject {
 public:
  PathObject(std::vector<POINTFIX> points, std::vector<BYTE> types);
  ~PathObject();
  PathObject(const PathObject&) = delete;
  PathObject& operator=(const PathObject&) = delete;

  PATHOBJ* Get();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// GDI's path operations on a path's points and types as PathObject takes them, the result put
// in their place. FlattenPathPoints replaces curves by lines no farther than `tolerance` pixels
// from them. WidenPathPoints gives the closed figures of lines (curves flattened as before)
// outlining what geometric lines along the figures paint, filled by the winding rule: width,
// joins, caps, miter limit and dashes of `line` in world units, mapped to the device by
// `transform` (null: the identity); false with the last error set, and the path unchanged,
// when the lines cannot be outlined.
void FlattenPathPoints(std::vector<POINTFIX>* points, std::vector<BYTE>* types, double tolerance);
bool WidenPathPoints(std::vector<POINTFIX>* points, std::vector<BYTE>* types, XFORMOBJ* transform,
                     const LINEATTRS& line, double tolerance);

// Line attributes with their own copy of the style array.
struct LineDescription {
  FLONG flags = 0;  // LA_*
  ULONG join = JOIN_ROUND;
  ULONG endCap = ENDCAP_ROUND;
  FLOAT_LONG width{};  // a FLOATL with LA_GEOMETRIC, else a LONG
  FLOATL miterLimit = 10.0f;
  std::vector<FLOAT_LONG> style;
  FLOAT_LONG styleState{};
};

class LineAttributes {
 public:
  explicit LineAttributes(const LineDescription& description);
  ~LineAttributes();
  LineAttributes(const LineAttributes&) = delete;
  LineAttributes& operator=(const LineAttributes&) = delete;

  LINEATTRS* Get();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A world-to-device transform.
class TransformObject {
 public:
  explicit TransformObject(const XFORML& transform);
  ~TransformObject();
  TransformObject(const TransformObject&) = delete;
  TransformObject& operator=(const TransformObject&) = delete;

  XFORMOBJ* Get();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// How a face is realised. Notional space is the face's design space in font units with y
// growing downwards as in device space, so a TrueType outline point (x, y) is notional
// (x, -y); the transform maps it to device pixels. An upright font E pixels to the em has
// eM11 = eM22 = E / fwdUnitsPerEm and the other terms 0; the offsets are not used.
struct FontRealization {
  XFORML transform{1, 0, 0, 1, 0, 0};
  FLONG simulations = 0;  // FO_SIM_BOLD, FO_SIM_ITALIC
  SIZE resolution{0, 0};  // sizLogResPpi; 0: the device's logical resolution (GDIINFO)
  ULONG uniq = 0;         // iUniq; 0 gives the realisation a new one (never 0)
  // For a display: an upright engine font's glyph images come from FreeType's hinting for
  // one-bit output, so that small text keeps every stem; its metrics stay those of the outline.
  bool gridFitted = false;
};

// A realised font: a face at one transform with its simulations, and the FONTOBJ drivers and
// the engine's text drawing see. FONTOBJ_pifi, FONTOBJ_pxoGetXform, FONTOBJ_cGetGlyphs,
// FONTOBJ_pfdg, FONTOBJ_vGetInfo, FONTOBJ_cGetAllGlyphHandles and FONTOBJ_pvTrueTypeFontFile
// work on the objects handed out.
class FontObject {
 public:
  // A device font of a driver: face `face` (1 up) of the fonts DrvQueryFont gives for `device`
  // (null when there is no engine device, as in tests that call a driver core directly; the
  // font's glyph set then comes from nowhere), with the metrics the driver gave for it, copied
  // with their names and simulations. FO_TYPE_DEVICE; the simulations add FO_SIM_BOLD and
  // FO_SIM_ITALIC. Null with ERROR_INVALID_PARAMETER for a face of 0 or no metrics.
  static std::unique_ptr<FontObject> DeviceFont(HDEV device, ULONG face, const IFIMETRICS* metrics,
                                                const FontRealization& realization);
  // A TrueType font of the engine: face `face` (0 up) of a font file, a Windows path or a file
  // name of C:\WINDOWS\Fonts. FO_TYPE_TRUETYPE; iFace is the face index plus 1, iTTUniq and
  // iFile name the file (the same for every realisation of one file). `device` gives the
  // logical resolution when the realisation does not. Null with the last error set when the
  // file cannot be read as a TrueType font.
  static std::unique_ptr<FontObject> TrueTypeFont(const std::u16string& file, ULONG face,
                                                  const FontRealization& realization,
                                                  HDEV device = nullptr);
  // The same for a TrueType file image in memory (copied) that is no file of the machine: its
  // file id is its own. Null with the last error set when the
  // bytes cannot be read as a TrueType font.
  static std::unique_ptr<FontObject> TrueTypeFontOfImage(const BYTE* bytes, size_t size, ULONG face,
                                                         const FontRealization& realization,
                                                         HDEV device = nullptr);
  // A font object of the same face, transform, simulations and realisation id (iUniq) as a font
  // object of the engine's, that lives on without it (an engine font's copy shares its file);
  // null with the last error set for any other font object.
  static std::unique_ptr<FontObject> CopyOf(FONTOBJ* font);
  ~FontObject();
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  FONTOBJ* Get();

  struct State;

 private:
  explicit FontObject(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The glyphs of one text output call.
struct StringDescription {
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;  // each glyph's character origin in device pixels
  std::u16string text;            // the Unicode text, one character per glyph, or empty
  FLONG accelerators = 0;         // flAccel: SO_*
  ULONG charInc = 0;              // ulCharInc: the fixed advance, or 0
  RECTL background{};             // rclBkGround
  DWORD codePage = 1252;          // what STROBJ_dwGetCodePage gives
  // Glyphs per batch of STROBJ_bEnum; 0 gives them all in one batch, and pgp points at them.
  ULONG batch = 0;
};

// A string object. STROBJ_bEnum gives each batch's GLYPHPOS with its glyph's data from `font`
// when that is an engine font: the image (gdf.pgb), or the outline (gdf.ppo) when the driver of
// the font's device asks for outlines through DrvGetGlyphMode. STROBJ_bEnumPositionsOnly and a
// device font give positions only (pgdf null).
class StringObject {
 public:
  explicit StringObject(const StringDescription& description, FONTOBJ* font = nullptr);
  ~StringObject();
  StringObject(const StringObject&) = delete;
  StringObject& operator=(const StringObject&) = delete;

  STROBJ* Get();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform::engine
#endif  // RC_INVOKED

#endif
