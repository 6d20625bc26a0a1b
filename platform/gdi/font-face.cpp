// Faces as their metrics describe them: what the font mapper compares, the face's size, and
// the text metrics of a realised font in logical units.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>

#include "gdi/text-private.h"

namespace platform::gdi {
namespace {

// One of these bits is enough for DescribeFace to call a face scalable. ChooseFace then adds no
// height penalty for it, and Describe leaves RASTER_FONTTYPE off a device face.
constexpr FLONG kScalable = FM_INFO_TECH_TRUETYPE | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE |
                            FM_INFO_ARB_XFORMS | FM_INFO_ISOTROPIC_SCALING_ONLY |
                            FM_INFO_ANISOTROPIC_SCALING_ONLY | FM_INFO_INTEGRAL_SCALING;

}  // namespace

// The metrics are dereferenced without a test, so the face must have them; Enumerate skips faces
// whose Metrics() is null before it gets here.
FaceDescription DescribeFace(const engine::FontFace& source) {
  const IFIMETRICS& metrics = *source.Metrics();
  FaceDescription face;
  face.family = source.FamilyName();
  face.fullName = source.FaceName();
  face.style = source.StyleName();
  face.charSet = metrics.jWinCharSet;
  // The sets the face serves, ended by DEFAULT_CHARSET, inside the metrics' block.
  if (metrics.dpCharSets > 0) {
    // dpCharSets is a byte offset from the start of the block. If the list stays empty, Serves
    // compares the single charSet instead.
    const BYTE* bytes = source.metrics.data();
    for (size_t at = size_t(metrics.dpCharSets);
         at < source.metrics.size() && bytes[at] != DEFAULT_CHARSET; ++at)
      face.charSets.push_back(bytes[at]);
  }
  // IFIMETRICS keeps a fixed pitch as FIXED_PITCH in the low bits, as LOGFONT does.
  face.pitchAndFamily = metrics.jWinPitchAndFamily;
  // DEFAULT_PITCH is zero, so OR can fill in the pitch without disturbing the family bits. The
  // mapper needs a definite pitch for its fixed and variable penalties.
  if ((face.pitchAndFamily & 0x03) == DEFAULT_PITCH)
    face.pitchAndFamily |= (metrics.flInfo & FM_INFO_CONSTANT_WIDTH) ? FIXED_PITCH : VARIABLE_PITCH;
  face.weight = metrics.usWinWeight ? metrics.usWinWeight : FW_NORMAL;
  face.italic = (metrics.fsSelection & FM_SEL_ITALIC) != 0;
  face.device = source.kind == engine::FontFace::Kind::Device;
  face.scalable = (metrics.flInfo & kScalable) != 0;
  // The descender counts as a positive depth: 12 above and 4 below give 16. For an unscalable face
  // ChooseFace sets this against the requested height, so a request of 20 costs 4 * 150 = 600.
  face.cellHeight = LONG(metrics.fwdWinAscender) + LONG(metrics.fwdWinDescender);
  return face;
}

FaceSize SizeOfFace(const IFIMETRICS& metrics) {
  FaceSize size;
  size.unitsPerEm = metrics.fwdUnitsPerEm > 0 ? metrics.fwdUnitsPerEm : 2048;
  double cell = double(metrics.fwdWinAscender) + double(metrics.fwdWinDescender);
  size.cellHeight = cell > 0 ? cell : size.unitsPerEm;
  size.averageWidth = metrics.fwdAveCharWidth > 0 ? metrics.fwdAveCharWidth : 0;
  return size;
}

// The engine's device metrics, in logical units, with what the face and the logical font say.
bool TextMetricsOf(const DeviceContext& dc, const RealizedFont& font, TEXTMETRICW* out) {
  engine::RealizedMetrics device;
  // On failure the caller's structure stays untouched, and Describe drops the face from the
  // enumeration.
  if (!engine::FontMetrics(font.Object(), &device)) return false;
  const IFIMETRICS& face = font.Metrics();
  const FontScale& scale = font.Scale();
  // The scale counts pixels per logical unit, so 32 pixels at a scale of 2 become 16 units.
  auto up = [&](LONG pixels) { return RoundToPixel(pixels / scale.logicalY); };
  auto across = [&](LONG pixels) { return RoundToPixel(pixels / scale.logicalX); };
  TEXTMETRICW metrics{};
  metrics.tmAscent = up(device.ascent);
  metrics.tmDescent = up(device.descent);
  // Adding the rounded parts keeps the height equal to ascent plus descent; 13 and 4 pixels at a
  // scale of 3 give 4 + 1 = 5, while 17 / 3 rounded at once could give 6.
  metrics.tmHeight = metrics.tmAscent + metrics.tmDescent;
  metrics.tmInternalLeading = up(device.internalLeading);
  metrics.tmExternalLeading = up(device.externalLeading);
  metrics.tmAveCharWidth = across(device.averageWidth);
  metrics.tmMaxCharWidth = across(device.maxWidth);
  // Simulated bold reports FW_BOLD whatever weight the face itself has.
  metrics.tmWeight = font.Choice().emboldened ? FW_BOLD
                                              : (face.usWinWeight ? face.usWinWeight : FW_NORMAL);
  metrics.tmOverhang = 0;
  metrics.tmDigitizedAspectX = static_cast<LONG>(dc.Capabilities().ulLogPixelsX);
  metrics.tmDigitizedAspectY = static_cast<LONG>(dc.Capabilities().ulLogPixelsY);
  metrics.tmFirstChar = face.wcFirstChar;
  metrics.tmLastChar = face.wcLastChar;
  metrics.tmDefaultChar = face.wcDefaultChar;
  metrics.tmBreakChar = face.wcBreakChar;
  metrics.tmItalic =
      static_cast<BYTE>((face.fsSelection & FM_SEL_ITALIC) || font.Choice().italicized);
  metrics.tmUnderlined = font.Font().lfUnderline ? 1 : 0;
  metrics.tmStruckOut = font.Font().lfStrikeOut ? 1 : 0;
  const FaceDescription& description = font.Description();
  // TMPF_FIXED_PITCH is set for a variable-pitch face, as the platform defines it.
  BYTE pitch = (description.pitchAndFamily & 0x03) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH;
  if (face.flInfo &
      (FM_INFO_TECH_TRUETYPE | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE | FM_INFO_TECH_STROKE))
    pitch |= TMPF_VECTOR;
  if (face.flInfo & FM_INFO_TECH_TRUETYPE) pitch |= TMPF_TRUETYPE;
  if (font.Device()) pitch |= TMPF_DEVICE;
  // The high four bits keep the family and the low four are rebuilt: a fixed-pitch TrueType face
  // of FF_MODERN (0x30) from the engine gives 0x36, a variable one 0x37.
  metrics.tmPitchAndFamily = static_cast<BYTE>((description.pitchAndFamily & 0xF0) | pitch);
  // The charset the mapper matched wins; DEFAULT_CHARSET means it settled on none, so the face's
  // own is reported.
  metrics.tmCharSet = font.Choice().charSet != DEFAULT_CHARSET ? font.Choice().charSet
                                                               : face.jWinCharSet;
  *out = metrics;
  return true;
}

}  // namespace platform::gdi
