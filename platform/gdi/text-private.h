// What GDI's text parts share: the stock fonts, the font mapper that chooses a face for a
// logical font among the faces of a DC's device and of the engine, the arithmetic that turns a
// logical font and a DC's coordinate spaces into the font's transform, the DC's realised font,
// and the spacing and layout of a line of text.
#ifndef VELMAR_PLATFORM_GDI_TEXT_PRIVATE_H
#define VELMAR_PLATFORM_GDI_TEXT_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/engine-fonts.h>
#include <platform/engine-objects.h>

#include "gdi/gdi-private.h"

namespace platform::gdi {

// The logical font of a stock font index (SYSTEM_FONT, DEVICE_DEFAULT_FONT, ...), null for an
// index that is no font.
std::shared_ptr<FontObject> MakeStockFont(int index);
// Whether a font is the stock DEVICE_DEFAULT_FONT, which stands for the device's own default.
bool IsDeviceDefaultFont(const FontObject& font);
// A logical font's face name, which need not end within lfFaceName.
std::u16string FaceNameOf(const LOGFONTW& font);

// One face the mapper may choose: a face of the engine's fonts or of the DC's device.
struct FaceDescription {
  std::u16string family;        // the name lfFaceName names
  std::u16string fullName;      // e.g. "Arial Bold"; lfFaceName may name it as well
  std::u16string style;         // e.g. "Bold Italic"
  BYTE charSet = ANSI_CHARSET;  // the face's own
  std::vector<BYTE> charSets;   // every set it serves, its own first (empty: its own only)
  BYTE pitchAndFamily = VARIABLE_PITCH | FF_DONTCARE;  // *_PITCH in the low bits, FF_* above
  LONG weight = FW_NORMAL;
  bool italic = false;
  bool device = false;   // the device's own face (DEVICE_FONTTYPE)
  bool scalable = true;  // an outline face; false: one size, `cellHeight`
  LONG cellHeight = 0;   // device pixels of a face of one size
};

// The face a face name stands for (FontSubstitutes), or the name itself.
using SubstituteName = std::u16string (*)(std::u16string_view name);

// What the mapper asks beyond the logical font: whether the DC is a printer's (a device face
// whose name matches is then preferred to an engine face of the same name) and the cell height
// the caller asks for in device pixels (for faces of one size; 0 for any).
struct MapperRequest {
  LOGFONTW font{};
  bool printer = false;
  LONG cellHeight = 0;
};

// The mapper's choice: the face, and whether bold or italic is simulated because the face
// lacks the weight or slant asked for.
struct FaceChoice {
  size_t face = 0;
  bool emboldened = false;
  bool italicized = false;
  BYTE charSet = DEFAULT_CHARSET;  // the set asked for that the face serves; DEFAULT: its own
};

// The face that fits a request best: the lowest sum of penalties for charset, pitch, face name
// (its substitute when no face has the name itself), family, height, weight and slant. None
// when `faces` is empty or no face may be chosen (OUT_TT_ONLY_PRECIS without an engine face).
std::optional<FaceChoice> ChooseFace(const MapperRequest& request,
                                     const std::vector<FaceDescription>& faces,
                                     SubstituteName substitute);

// A font's size and direction as the face's metrics and the DC's coordinate spaces give them.
struct FontScale {
  // The em square to device pixels: a point (x along the baseline, y up the ascent) of the em
  // square, in ems, lands at x * (m11, m12) + y * (m21, m22) device pixels from the origin.
  double m11 = 0, m12 = 0, m21 = 0, m22 = 0;
  // Device pixels per logical unit along the x and y axes, to give metrics back in logical units.
  double logicalX = 1, logicalY = 1;
  // The direction text advances in, device pixels per em of advance (escapement).
  double advanceX = 0, advanceY = 0;
};

// What the face says about its size: its em square and cell in font units and average width.
struct FaceSize {
  double unitsPerEm = 2048;
  double cellHeight = 2048;  // ascent + descent
  double averageWidth = 0;   // 0: unknown
};

// The scale of a logical font in a DC's state: lfHeight < 0 is the em height, > 0 the cell
// height, 0 a default of 12 points, in logical units; lfWidth the average character width;
// lfEscapement the baseline's angle and (in GM_ADVANCED) lfOrientation the glyphs', tenths of a
// degree counter-clockwise. In GM_COMPATIBLE the font is sized by the page transform's scales
// and stays upright in device space, a width of 0 keeping the face's aspect on the device (of
// `logPixelsX` by `logPixelsY`); in GM_ADVANCED it follows the whole world-to-device transform,
// with the logical y axis's own sense of up.
FontScale ScaleOfFont(const LOGFONTW& font, const FaceSize& face, const DcState& state,
                      LONG logPixelsX, LONG logPixelsY);

// A face as the mapper compares it and its size, from the face's metrics and names.
FaceDescription DescribeFace(const engine::FontFace& face);
FaceSize SizeOfFace(const IFIMETRICS& metrics);

// The DC's font realised for its device and coordinate spaces: the face the mapper chose and
// the engine's font object of it at the font's scale.
class RealizedFont {
 public:
  RealizedFont(const LOGFONTW& font, const engine::FontFace& face, FaceDescription description,
               const FaceChoice& choice, const FontScale& scale,
               std::unique_ptr<engine::FontObject> object);
  ~RealizedFont();

  const LOGFONTW& Font() const { return font_; }
  const engine::FontFace& Face() const { return face_; }
  // The face as the mapper reads it (DescribeFace), described once.
  const FaceDescription& Description() const { return description_; }
  const IFIMETRICS& Metrics() const { return *face_.Metrics(); }
  const FaceChoice& Choice() const { return choice_; }
  const FontScale& Scale() const { return scale_; }
  bool Device() const { return face_.kind == engine::FontFace::Kind::Device; }
  FONTOBJ* Object() const { return object_->Get(); }
  // The glyph handles of characters (or of glyph indices, ETO_GLYPH_INDEX), the font's default
  // glyph for a character it lacks.
  std::vector<HGLYPH> Glyphs(const WCHAR* text, size_t count, bool glyphIndices) const;
  // Each glyph's advance along the baseline, device pixels (0 where the font cannot say).
  std::vector<double> Advances(const std::vector<HGLYPH>& glyphs) const;
  // A glyph's ink box in whole pixels relative to its origin, along the baseline and against
  // the ascent (device pixels, y down, for upright text), and its advance vector.
  bool GlyphBox(HGLYPH glyph, RECTL* ink, double* advanceX, double* advanceY) const;

 private:
  LOGFONTW font_;
  engine::FontFace face_;
  FaceDescription description_;
  FaceChoice choice_;
  FontScale scale_;
  std::unique_ptr<engine::FontObject> object_;
};

// The faces a DC can use (the engine's, then its device's), and the DC's selected font
// realised; the DC keeps both until its font, coordinate spaces, device or document change.
// Null with the last error set when no face can be realised.
const std::vector<engine::FontFace>& FacesOf(DeviceContext& dc);
std::shared_ptr<RealizedFont> RealizeFont(DeviceContext& dc);
// Whether the DC's font can be realised: true at once when the DC's last realisation was of a
// font just like it (another font object of the same logical font, under the same transform and
// graphics mode) and the machine's fonts have not changed since; else it is realised now.
bool FontRealizable(DeviceContext& dc);
// One face realised for a logical font in a DC's coordinate spaces, with the simulations of
// `choice`; null with the last error set. `description` is the face's, when the caller has it.
std::shared_ptr<RealizedFont> RealizeFace(const DeviceContext& dc, const engine::FontFace& face,
                                          const LOGFONTW& font, const FaceChoice& choice,
                                          const FaceDescription* description = nullptr);
// Whether a DC is a printer's (its device's faces are preferred by name).
bool IsPrinter(const DeviceContext& dc);
// The metrics of a realisation in logical units; false with the last error set when the
// engine cannot give them.
bool TextMetricsOf(const DeviceContext& dc, const RealizedFont& font, TEXTMETRICW* metrics);

// A device vector.
struct DeviceVector {
  double x = 0, y = 0;
};

// A line of glyphs laid out for text output, everything in device pixels.
struct TextLayoutRequest {
  double originX = 0, originY = 0;  // the reference point
  UINT align = TA_LEFT | TA_TOP;    // TA_* of the DC
  // The unit vector of the baseline (the direction text advances in) and of the ascent.
  double baseX = 1, baseY = 0, upX = 0, upY = -1;
  double ascent = 0, descent = 0;  // along the up vector
  // Each glyph's advance along the baseline, spacing (character extra, justification, lpDx)
  // included; with `shifts` (ETO_PDY's y values as device vectors) each glyph after the first
  // is moved by the shifts before it as well.
  std::vector<double> advances;
  std::vector<DeviceVector> shifts;
};
struct TextLayout {
  std::vector<POINTL> origins;    // each glyph's origin on the baseline, rounded
  double endX = 0, endY = 0;      // where the line's advance ends (unrounded)
  double startX = 0, startY = 0;  // where it starts
  RECTL box{};                    // the text's cell: start to end, ascent to descent
};
// Places a line by the alignment: TA_LEFT / TA_RIGHT / TA_CENTER on the baseline, TA_TOP /
// TA_BOTTOM / TA_BASELINE across it.
TextLayout LayOutText(const TextLayoutRequest& request);

// The glyphs of a string and their spacing in device pixels: the font's advances with the DC's
// character extra and justification, or the caller's lpDx (and ETO_PDY's shifts).
struct TextSpacing {
  std::vector<HGLYPH> glyphs;
  std::vector<double> advances;
  std::vector<DeviceVector> shifts;
};
TextSpacing SpacingOf(const DeviceContext& dc, const RealizedFont& font, const WCHAR* text,
                      UINT count, UINT options, const INT* dx);

}  // namespace platform::gdi

#endif
