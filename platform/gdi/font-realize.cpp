// The DC's font realised: the faces a DC can use (the engine's shared by every DC of the
// process, described once while they stay as they are), the mapper's choice among them for the
// selected logical font, and the engine's font object of that face at the font's scale, kept
// on the DC while nothing it depends on changes.
#include <windows.h>
#include <winddi.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <platform/root.h>

#include "gdi/text-private.h"

namespace platform::gdi {

// Faces with their descriptions, as the mapper reads them.
struct FaceList {
  std::vector<engine::FontFace> faces;
  std::vector<FaceDescription> descriptions;  // of `faces`
};

struct DcFonts {
  // The device's faces, as asked of its driver for this device and document.
  const engine::Device* device = nullptr;
  DWORD jobId = 0;
  ULONG generation = 0;  // of the engine's faces when they were asked
  bool asked = false;
  // The engine's faces, then the device's: the engine's list itself for a DC whose device has
  // no faces of its own.
  std::shared_ptr<const FaceList> faces;
  // The mapper's choices among `faces`, by the request's bytes: a document that makes the same
  // logical font for each run of text has it mapped once.
  std::map<std::string, FaceChoice> choices;
  // The fonts realised on the DC since its faces were asked, by logical font, transform and
  // graphics mode: a rehearsal asks whether each string's font can be realised, and a font
  // realised once can be again while the faces stay as they are.
  std::set<std::string> realizable;
  // The selected font's realisation and what it was made for.
  std::shared_ptr<FontObject> logical;
  LOGFONTW font{};
  Transform toDevice;
  int graphicsMode = GM_COMPATIBLE;
  std::shared_ptr<RealizedFont> realized;
};

namespace {

DcFonts& FontsOf(DeviceContext& dc) {
  if (!dc.fonts) dc.fonts = std::make_shared<DcFonts>();
  return *dc.fonts;
}

bool SameTransform(const Transform& a, const Transform& b) {
  return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22;
}

void Describe(FaceList* list) {
  list->descriptions.clear();
  list->descriptions.reserve(list->faces.size());
  for (const engine::FontFace& face : list->faces) list->descriptions.push_back(DescribeFace(face));
}

// The engine's faces of `generation` on the root, kept for every DC of the process until the
// generation or the root changes. A list of no face is not kept: the engine looks for its
// faces again at the next use.
std::shared_ptr<const FaceList> EngineFaces(ULONG generation) {
  struct Kept {
    std::mutex lock;
    ULONG generation = 0;
    std::string root;
    std::shared_ptr<const FaceList> list;
  };
  static auto* kept = new Kept;  // used by exit-time code
  std::string root = RootDirectory();
  {
    std::lock_guard<std::mutex> guard(kept->lock);
    if (kept->list && kept->generation == generation && kept->root == root) return kept->list;
  }
  auto list = std::make_shared<FaceList>();
  list->faces = engine::EngineFontFaces();
  Describe(list.get());
  if (!list->faces.empty()) {
    std::lock_guard<std::mutex> guard(kept->lock);
    kept->generation = generation;
    kept->root = std::move(root);
    kept->list = list;
  }
  return list;
}

}  // namespace

RealizedFont::RealizedFont(const LOGFONTW& font, const engine::FontFace& face,
                           FaceDescription description, const FaceChoice& choice,
                           const FontScale& scale, std::unique_ptr<engine::FontObject> object)
    : font_(font),
      face_(face),
      description_(std::move(description)),
      choice_(choice),
      scale_(scale),
      object_(std::move(object)) {}

RealizedFont::~RealizedFont() = default;

std::vector<HGLYPH> RealizedFont::Glyphs(const WCHAR* text, size_t count, bool glyphIndices) const {
  std::vector<HGLYPH> glyphs(count);
  if (glyphIndices)
    for (size_t at = 0; at < count; ++at) glyphs[at] = HGLYPH(text[at]);
  else
    engine::GlyphsOfCharacters(Object(), text, count, glyphs.data());
  return glyphs;
}

std::vector<double> RealizedFont::Advances(const std::vector<HGLYPH>& glyphs) const {
  std::vector<FIX> widths(glyphs.size(), 0);
  std::vector<double> advances(glyphs.size(), 0);
  if (glyphs.empty() ||
      !engine::AdvanceWidths(Object(), glyphs.data(), ULONG(glyphs.size()), widths.data()))
    return advances;
  for (size_t at = 0; at < glyphs.size(); ++at) advances[at] = widths[at] / 16.0;
  return advances;
}

// The ink is measured along the baseline (fxA to fxAB) and up the ascent (fxInkBottom to
// fxInkTop), in 28.4; for upright text that is the box in device pixels.
bool RealizedFont::GlyphBox(HGLYPH glyph, RECTL* ink, double* advanceX, double* advanceY) const {
  GLYPHDATA data{};
  if (!engine::GlyphMetrics(Object(), glyph, &data)) return false;
  *ink = RECTL{static_cast<LONG>(std::floor(data.fxA / 16.0)),
               static_cast<LONG>(-std::ceil(data.fxInkTop / 16.0)),
               static_cast<LONG>(std::ceil(data.fxAB / 16.0)),
               static_cast<LONG>(-std::floor(data.fxInkBottom / 16.0))};
  double length = std::hypot(scale_.advanceX, scale_.advanceY);
  double advance = data.fxD / 16.0;
  *advanceX = length > 0 ? scale_.advanceX / length * advance : advance;
  *advanceY = length > 0 ? scale_.advanceY / length * advance : 0;
  return true;
}

bool IsPrinter(const DeviceContext& dc) {
  return !dc.IsMemory() && dc.device && dc.Capabilities().ulTechnology == DT_RASPRINTER;
}

const std::vector<engine::FontFace>& FacesOf(DeviceContext& dc) {
  DcFonts& fonts = FontsOf(dc);
  const engine::Device* device = dc.IsMemory() ? nullptr : dc.device.get();
  ULONG generation = engine::FontFacesGeneration();
  if (!fonts.asked || fonts.device != device || fonts.jobId != dc.jobId ||
      fonts.generation != generation) {
    std::shared_ptr<const FaceList> engineFaces = EngineFaces(generation);
    std::vector<engine::FontFace> own;
    if (device) own = engine::DeviceFontFaces(device->Handle());
    if (own.empty()) {
      fonts.faces = std::move(engineFaces);
    } else {
      auto list = std::make_shared<FaceList>(*engineFaces);
      FaceList deviceFaces;
      deviceFaces.faces = std::move(own);
      Describe(&deviceFaces);
      for (size_t at = 0; at < deviceFaces.faces.size(); ++at) {
        list->faces.push_back(std::move(deviceFaces.faces[at]));
        list->descriptions.push_back(std::move(deviceFaces.descriptions[at]));
      }
      fonts.faces = std::move(list);
    }
    fonts.choices.clear();
    fonts.realizable.clear();
    fonts.device = device;
    fonts.jobId = dc.jobId;
    fonts.generation = generation;
    fonts.asked = true;
    fonts.realized.reset();
  }
  return fonts.faces->faces;
}

std::shared_ptr<RealizedFont> RealizeFace(const DeviceContext& dc, const engine::FontFace& face,
                                          const LOGFONTW& font, const FaceChoice& choice,
                                          const FaceDescription* described) {
  const IFIMETRICS& metrics = *face.Metrics();
  FaceSize size = SizeOfFace(metrics);
  LONG logPixelsX = static_cast<LONG>(dc.Capabilities().ulLogPixelsX);
  LONG logPixelsY = static_cast<LONG>(dc.Capabilities().ulLogPixelsY);
  FontScale scale =
      ScaleOfFont(font, size, dc.state, logPixelsX ? logPixelsX : 96, logPixelsY ? logPixelsY : 96);
  FaceDescription description = described ? *described : DescribeFace(face);
  if (!description.scalable) {
    // A face of one size is drawn at its own size, upright.
    FontScale own;
    own.m11 = own.advanceX = size.unitsPerEm;
    own.m22 = -size.unitsPerEm;
    own.logicalX = scale.logicalX;
    own.logicalY = scale.logicalY;
    scale = own;
  }
  // The engine's notional space runs y downwards, in font units.
  engine::FontRealization realization;
  double perUnit = 1 / size.unitsPerEm;
  realization.transform = XFORML{FLOATL(scale.m11 * perUnit),
                                 FLOATL(scale.m12 * perUnit),
                                 FLOATL(-scale.m21 * perUnit),
                                 FLOATL(-scale.m22 * perUnit),
                                 0,
                                 0};
  if (choice.emboldened) realization.simulations |= FO_SIM_BOLD;
  if (choice.italicized) realization.simulations |= FO_SIM_ITALIC;
  // A display's text (a window's, the desktop's, a memory DC's made for them) is grid-fitted;
  // a printer's, and a memory DC's made for one, keeps the outline's own rasterisation.
  realization.gridFitted = dc.Capabilities().ulTechnology == DT_RASDISPLAY;
  HDEV device = (face.kind == engine::FontFace::Kind::Device && dc.device) ? dc.device->Handle()
                                                                           : nullptr;
  std::unique_ptr<engine::FontObject> object = engine::RealizeFont(face, device, realization);
  if (!object) return nullptr;
  return std::make_shared<RealizedFont>(font, face, std::move(description), choice, scale,
                                        std::move(object));
}

namespace {

// The logical font the DC's font stands for: DEVICE_DEFAULT_FONT is the device's own default
// font where the device names one.
LOGFONTW LogicalFontOf(const DeviceContext& dc) {
  const DcState& state = dc.state;
  if (IsDeviceDefaultFont(*state.font) && IsPrinter(dc) &&
      dc.device->Information().lfDefaultFont.lfFaceName[0])
    return dc.device->Information().lfDefaultFont;
  return state.font->font;
}

// Whether the DC's last realisation was of a font like the one it has now: the same logical
// font, transform and graphics mode, whatever font object selected it.
bool LikeLastRealized(const DcFonts& fonts, const DcState& state, const LOGFONTW& font,
                      const Transform& toDevice) {
  return fonts.realized && memcmp(&fonts.font, &font, sizeof font) == 0 &&
         SameTransform(fonts.toDevice, toDevice) && fonts.graphicsMode == state.graphicsMode;
}

}  // namespace

bool FontRealizable(DeviceContext& dc) {
  FacesOf(dc);
  DcFonts& fonts = FontsOf(dc);
  LOGFONTW font = LogicalFontOf(dc);
  Transform toDevice = LogicalToUnmirrored(dc.state);
  // Fonts changed since: the faces are asked again, and what was realised is forgotten.
  if (engine::RefreshFontRegistration()) FacesOf(dc);
  std::string key(reinterpret_cast<const char*>(&font), sizeof font);
  for (double factor : {toDevice.m11, toDevice.m12, toDevice.m21, toDevice.m22})
    key.append(reinterpret_cast<const char*>(&factor), sizeof factor);
  key.append(reinterpret_cast<const char*>(&dc.state.graphicsMode), sizeof dc.state.graphicsMode);
  if (LikeLastRealized(fonts, dc.state, font, toDevice) || fonts.realizable.count(key)) return true;
  if (!RealizeFont(dc)) return false;
  constexpr size_t kMostRealizable = 1024;
  if (fonts.realizable.size() >= kMostRealizable) fonts.realizable.clear();
  fonts.realizable.insert(std::move(key));
  return true;
}

std::shared_ptr<RealizedFont> RealizeFont(DeviceContext& dc) {
  FacesOf(dc);
  DcFonts& fonts = FontsOf(dc);
  const DcState& state = dc.state;
  Transform toDevice = LogicalToUnmirrored(state);
  LOGFONTW font = LogicalFontOf(dc);
  if (fonts.logical == state.font && LikeLastRealized(fonts, state, font, toDevice))
    return fonts.realized;

  // A font mapped anew sees the font keys as the registry holds them now.
  if (engine::RefreshFontRegistration()) FacesOf(dc);
  const std::vector<engine::FontFace>& faces = fonts.faces->faces;
  MapperRequest request;
  request.font = font;
  request.printer = IsPrinter(dc);
  request.cellHeight = static_cast<LONG>(std::fabs(font.lfHeight * toDevice.m22) + 0.5);
  std::string key(reinterpret_cast<const char*>(&request.font), sizeof request.font);
  key.append(reinterpret_cast<const char*>(&request.cellHeight), sizeof request.cellHeight);
  key.push_back(request.printer ? 1 : 0);
  std::optional<FaceChoice> choice;
  auto known = fonts.choices.find(key);
  if (known != fonts.choices.end()) {
    choice = known->second;
  } else {
    choice = ChooseFace(request, fonts.faces->descriptions, &engine::SubstituteFaceName);
    constexpr size_t kMostChoices = 1024;
    if (fonts.choices.size() >= kMostChoices) fonts.choices.clear();
    if (choice) fonts.choices.emplace(std::move(key), *choice);
  }
  if (!choice) {
    SetLastError(ERROR_NOT_FOUND);
    return nullptr;
  }
  std::shared_ptr<RealizedFont> realized =
      RealizeFace(dc, faces[choice->face], font, *choice, &fonts.faces->descriptions[choice->face]);
  if (!realized) return nullptr;
  fonts.realized = realized;
  fonts.logical = state.font;
  fonts.font = font;
  fonts.toDevice = toDevice;
  fonts.graphicsMode = state.graphicsMode;
  return fonts.realized;
}

}  // namespace platform::gdi
