// Font objects: a face realised at a transform, as drivers read it through the FONTOBJ_*
// services. A device font's glyph set comes from its driver (DrvQueryFontTree); an engine
// font's metrics, glyph set, glyph images and outlines from its TrueType file through FreeType.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "engine/bitmap-private.h"
#include "engine/dispatch-private.h"
#include "engine/engine-private.h"
#include "engine/font-private.h"

namespace platform::engine {
namespace {

// Source of the iUniq values. It starts at 1 because a uniq of 0 in a FontRealization means that
// none was given.
std::atomic<ULONG> nextRealization{1};

// After the 32-bit counter wraps, the draw that yields 0 is thrown away and the next one taken, so
// 0 is not handed out as an identity.
ULONG NewRealization() {
  ULONG uniq = nextRealization++;
  return uniq ? uniq : nextRealization++;
}

// The device's driver and its PDEV, when the device is an engine device.
std::shared_ptr<DeviceRecord> DeviceOf(HDEV device) {
  return device ? LookupEngineObject<DeviceRecord>(device) : nullptr;
}

// The realisation's own resolution counts only when both parts are positive; otherwise the
// device's pixels per inch are used, and 0 by 0 when there is no engine device to ask.
SIZE ResolutionOf(const FontRealization& realization, HDEV device) {
  if (realization.resolution.cx > 0 && realization.resolution.cy > 0) return realization.resolution;
  if (auto record = DeviceOf(device))
    return SIZE{static_cast<LONG>(record->capabilities.ulLogPixelsX),
                static_cast<LONG>(record->capabilities.ulLogPixelsY)};
  return SIZE{0, 0};
}

// Fills in what device and engine fonts have in common. The callers still have to set the metrics,
// iFace and the type bits of flFontType before the state goes to a FontObject.
std::unique_ptr<FontObject::State> NewState(const FontRealization& realization, HDEV device) {
  auto state = std::make_unique<FontObject::State>();
  state->transform = realization.transform;
  // The translation is cleared before the transform object is built, so FONTOBJ_pxoGetXform shows
  // none, and fonts that differ only in position have equal transforms.
  state->transform.eDx = state->transform.eDy = 0;
  state->transformObject = std::make_unique<TransformObject>(state->transform);
  state->device = device;
  state->gridFitted = realization.gridFitted;
  FONTOBJ& font = state->object;
  // A uniq carried in by CopyOf is kept, so the copy has the identity of its source; 0 draws a new
  // one.
  font.iUniq = realization.uniq ? realization.uniq : NewRealization();
  font.flFontType = realization.simulations & (FO_SIM_BOLD | FO_SIM_ITALIC);
  font.sizLogResPpi = ResolutionOf(realization, device);
  return state;
}

// Reads a UTF-16 name at an offset, bounded; the offset just past its terminator, or 0.
size_t NameEnd(const BYTE* base, PTRDIFF32 offset, size_t limit) {
  if (offset <= 0 || static_cast<size_t>(offset) + 2 > limit) return 0;
  // Steps by whole UTF-16 units, so that the zero high byte of one character and the zero low byte
  // of the next are not taken for a terminator. "A" at offset 200 is 41 00 00 00: the unit at 202
  // is zero and the result is 204.
  for (size_t at = static_cast<size_t>(offset); at + 2 <= limit; at += 2) {
    if (base[at] == 0 && base[at + 1] == 0) return at + 2;
  }
  // With no terminator inside the limit the name adds nothing: 0 never wins the maximum taken in
  // MetricsExtent.
  return 0;
}

}  // namespace

// Starts from cjThis, at least the bare structure, and grows to the furthest end of a name or
// simulation record. Every candidate is held to kFarthest, so the result is too. With cjThis 300
// and a name whose terminator ends at 420, the extent is 420.
size_t MetricsExtent(const IFIMETRICS* metrics) {
  // Names and simulations of a driver's metrics lie within a resource; they are looked for no
  // further than this from the record's start.
  constexpr size_t kFarthest = 4096;
  const BYTE* base = reinterpret_cast<const BYTE*>(metrics);
  size_t extent = std::max<size_t>(metrics->cjThis, sizeof(IFIMETRICS));
  extent = std::min(extent, kFarthest);
  for (PTRDIFF32 name : {metrics->dpwszFamilyName, metrics->dpwszStyleName, metrics->dpwszFaceName,
                         metrics->dpwszUniqueName})
    extent = std::max(extent, NameEnd(base, name, kFarthest));
  if (metrics->dpFontSim > 0 &&
      static_cast<size_t>(metrics->dpFontSim) + sizeof(FONTSIM) <= kFarthest) {
    const auto* sims = reinterpret_cast<const FONTSIM*>(base + metrics->dpFontSim);
    size_t simExtent = static_cast<size_t>(metrics->dpFontSim) + sizeof(FONTSIM);
    for (PTRDIFF32 diff : {sims->dpBold, sims->dpItalic, sims->dpBoldItalic}) {
      // The offsets in a FONTSIM count from the FONTSIM itself, not from the IFIMETRICS, just as
      // BuildFaceMetrics writes them. With dpFontSim 400 and dpBold 16 the record starts at 416.
      // For an absent record, offset 0 or less, this sum means nothing and the test below drops
      // it.
      size_t end = static_cast<size_t>(metrics->dpFontSim) + static_cast<size_t>(diff) +
                   sizeof(FONTDIFF);
      if (diff > 0 && end <= kFarthest) simExtent = std::max(simExtent, end);
    }
    extent = std::max(extent, simExtent);
  }
  return extent;
}

// Takes ownership of a finished state and registers it, which is what lets FontStateOf recognise
// its FONTOBJ.
FontObject::FontObject(std::unique_ptr<State> state) : state_(std::move(state)) {
  LiveStates<State>::Add(state_.get());
}

FontObject::~FontObject() {
  LiveStates<State>::Remove(state_.get());
  // The driver frees what it hung on the font (pvConsumer).
  if (auto record = DeviceOf(state_->device)) {
    // Holding its own reference keeps the driver image alive while DrvDestroyFont runs.
    std::shared_ptr<DriverImage> driver = record->driver;
    auto destroy = driver ? driver->Get<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont) : nullptr;
    if (destroy && state_->object.pvConsumer) destroy(&state_->object);
  }
}

// The FONTOBJ is part of the state, so the pointer is good only as long as this FontObject.
FONTOBJ* FontObject::Get() { return &state_->object; }

std::unique_ptr<FontObject> FontObject::DeviceFont(HDEV device, ULONG face,
                                                   const IFIMETRICS* metrics,
                                                   const FontRealization& realization) {
  // Device faces count from 1, so 0 names none.
  if (face == 0 || !metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = NewState(realization, device);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(metrics);
  // The names and simulation records are copied along with the structure, since their offsets are
  // relative to its start and must stay valid in the copy.
  state->metrics.assign(bytes, bytes + MetricsExtent(metrics));
  MetricsIn(state->metrics)->cjThis =
      std::max<ULONG>(metrics->cjThis, static_cast<ULONG>(sizeof(IFIMETRICS)));
  state->object.iFace = face;
  state->object.flFontType |= FO_TYPE_DEVICE;
  state->object.cxMax = 0;
  return std::unique_ptr<FontObject>(new FontObject(std::move(state)));
}

namespace {

// A realisation of face `face` of an engine font file; null with the last error set when the
// face cannot be read.
std::unique_ptr<FontObject::State> TrueTypeState(std::shared_ptr<const FontFile> file, ULONG face,
                                                 const FontRealization& realization, HDEV device) {
  if (!file) return nullptr;
  // Must come before the file is moved into the state below.
  std::shared_ptr<SharedFace> shared = SharedFaceOf(file, face);
  if (!shared) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = NewState(realization, device);
  // Each realisation has its own copy of the face's metrics, so the pointer FONTOBJ_pifi returns
  // lives as long as the font.
  state->metrics = shared->metrics;
  if (!MetricsIn(state->metrics)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  state->file = std::move(file);
  state->fileFace = face;
  state->sharedFace = std::move(shared);
  FONTOBJ& font = state->object;
  // iFace counts from 1 while fileFace counts from 0: the first face of a file has fileFace 0 and
  // iFace 1. CopyOf passes fileFace back in, not iFace.
  font.iFace = face + 1;
  font.flFontType |= FO_TYPE_TRUETYPE;
  font.iTTUniq = state->file->id;
  font.iFile = state->file->id;
  // The widest advance at this transform, in whole pixels.
  const IFIMETRICS* ifi = MetricsIn(state->metrics);
  // The advance is a vector along the baseline, so its length after the transform is what counts,
  // also for rotated text. An advance of 2048 units with eM11 1/100 and eM12 0 is 20.48 pixels,
  // and cxMax becomes 21.
  double x = ifi->fwdMaxCharInc * state->transform.eM11;
  double y = ifi->fwdMaxCharInc * state->transform.eM12;
  font.cxMax = static_cast<ULONG>(std::ceil(std::sqrt(x * x + y * y)));
  // Comes last because the cache is chosen by the file, face, transform, simulations and grid
  // fitting, all of which must be set by now.
  state->glyphs = SharedGlyphCache(*state);
  return state;
}

}  // namespace

std::unique_ptr<FontObject> FontObject::TrueTypeFont(const std::u16string& file, ULONG face,
                                                     const FontRealization& realization,
                                                     HDEV device) {
  auto state = TrueTypeState(OpenFontFile(file), face, realization, device);
  return state ? std::unique_ptr<FontObject>(new FontObject(std::move(state))) : nullptr;
}

// The bytes are copied into the font file, so the caller need not keep them after the call.
std::unique_ptr<FontObject> FontObject::TrueTypeFontOfImage(const BYTE* bytes, size_t size,
                                                            ULONG face,
                                                            const FontRealization& realization,
                                                            HDEV device) {
  auto state = TrueTypeState(FontFileOfImage(bytes, size), face, realization, device);
  return state ? std::unique_ptr<FontObject>(new FontObject(std::move(state))) : nullptr;
}

std::unique_ptr<FontObject> FontObject::CopyOf(FONTOBJ* font) {
  State* state = FontStateOf(font);
  if (!state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Gathers the realisation back out of the finished state, so the copy goes through the same
  // builders as a new font.
  FontRealization realization;
  realization.transform = state->transform;
  realization.simulations = state->object.flFontType & (FO_SIM_BOLD | FO_SIM_ITALIC);
  realization.resolution = state->object.sizLogResPpi;
  realization.uniq = state->object.iUniq;
  realization.gridFitted = state->gridFitted;
  if (IsEngineFont(state)) {
    // The copy shares the file's bytes, so that its identity and glyphs stay the same.
    auto copy = TrueTypeState(state->file, state->fileFace, realization, state->device);
    return copy ? std::unique_ptr<FontObject>(new FontObject(std::move(copy))) : nullptr;
  }
  return DeviceFont(state->device, state->object.iFace, MetricsIn(state->metrics), realization);
}

// Tells only that there is a driver, not that it implements DrvGetGlyphMode; StringGlyphMode keeps
// its default for one that does not.
bool HasGlyphModeDriver(FontObject::State* state) {
  auto record = DeviceOf(state->device);
  return record && record->driver;
}

// The driver is asked at most once per font and the answer kept; without a driver or a
// DrvGetGlyphMode the initial FO_GLYPHBITS stands.
ULONG StringGlyphMode(FontObject::State* state) {
  if (state->glyphModeAsked) return state->glyphMode;
  state->glyphModeAsked = true;
  if (auto record = DeviceOf(state->device)) {
    std::shared_ptr<DriverImage> driver = record->driver;
    auto ask = driver ? driver->Get<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode) : nullptr;
    if (ask) {
      state->glyphMode = ask(record->driverDevice, &state->object) == FO_PATHOBJ ? FO_PATHOBJ
                                                                                 : FO_GLYPHBITS;
    }
  }
  return state->glyphMode;
}

// Looks the pointer up among the registered states instead of casting it, so that a FONTOBJ the
// engine did not make gives null.
FontObject::State* FontStateOf(FONTOBJ* font) { return LiveStates<FontObject::State>::Find(font); }

}  // namespace platform::engine

using namespace platform::engine;

extern "C" IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo) {
  FontObject::State* state = FontStateOf(pfo);
  return state ? MetricsIn(state->metrics) : nullptr;
}

extern "C" XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  FontObject::State* state = FontStateOf(pfo);
  return state ? state->transformObject->Get() : nullptr;
}

extern "C" PFD_GLYPHSET APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo) {
  FontObject::State* state = FontStateOf(pfo);
  if (!state) return nullptr;
  // The mutex is not recursive: code running under it must not come back to FONTOBJ_pfdg or
  // FONTOBJ_cGetGlyphs for the same font.
  std::lock_guard<std::mutex> guard(state->lock);
  if (IsEngineFont(state)) return EngineGlyphSet(state);
  if (!state->glyphSetAsked) {
    // Marked before asking, so a driver that gives no glyph set is not asked again on every call.
    state->glyphSetAsked = true;
    if (auto record = LookupEngineObject<DeviceRecord>(state->device)) {
      std::shared_ptr<DriverImage> driver = record->driver;
      auto tree = driver ? driver->Get<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree) : nullptr;
      ULONG_PTR id = 0;
      if (tree)
        state->glyphSet = static_cast<FD_GLYPHSET*>(
            tree(record->driverDevice, 0, state->object.iFace, QFT_GLYPHSET, &id));
    }
  }
  return state->glyphSet;
}

// With a null phg it only counts, so a caller can size its array first and call again. The handles
// come in the order of the runs.
extern "C" ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg) {
  FD_GLYPHSET* glyphs = FONTOBJ_pfdg(pfo);
  if (!glyphs) return 0;
  ULONG count = 0;
  const WCRUN* runs = glyphs->awcrun;
  for (ULONG run = 0; run < glyphs->cRuns; ++run) {
    const WCRUN& wcrun = runs[run];
    // A run without a handle array uses the character codes as handles: wcLow 0x41 with three
    // glyphs gives 0x41, 0x42 and 0x43.
    for (ULONG at = 0; at < wcrun.cGlyphs; ++at, ++count)
      if (phg) phg[count] = wcrun.phg ? wcrun.phg[at] : static_cast<HGLYPH>(wcrun.wcLow + at);
  }
  return count;
}

// Answers for phg[0] alone whatever cGlyph says, so a caller with more glyphs must advance by the
// returned count and call again. The GLYPHDATA belongs to the shared glyph cache and must not be
// freed. A mode asking for neither image nor outline gets the metrics alone.
extern "C" ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg,
                                             PVOID* ppvGlyph) {
  FontObject::State* state = FontStateOf(pfo);
  if (!state || !phg || !ppvGlyph || cGlyph == 0 || iMode > FO_PATHOBJ) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A device font has no glyphs the engine can draw.
  if (!IsEngineFont(state)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  // The font's lock is taken first and the cache's lock inside EngineGlyph; keep that order
  // wherever both are needed.
  std::lock_guard<std::mutex> guard(state->lock);
  // One glyph per call, as the engine's own font driver answers.
  GlyphEntry* entry = EngineGlyph(state, phg[0], iMode == FO_GLYPHBITS, iMode == FO_PATHOBJ);
  if (!entry) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *ppvGlyph = iMode == FO_GLYPHBITS ? &entry->withBits
              : iMode == FO_PATHOBJ ? &entry->withPath
                                    : &entry->data;
  return 1;
}

extern "C" PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile) {
  FontObject::State* state = FontStateOf(pfo);
  // Cleared first, so that a null result comes with a size of 0.
  if (pcjFile) *pcjFile = 0;
  if (!IsEngineFont(state)) return nullptr;
  if (pcjFile) *pcjFile = static_cast<ULONG>(state->file->size);
  // The const is cast away only to fit the DDI's return type; the bytes may be a read-only mapping
  // shared by every font of the file.
  return const_cast<BYTE*>(state->file->data);
}

extern "C" VOID APIENTRY FONTOBJ_vGetInfo(FONTOBJ* pfo, ULONG cjSize, FONTINFO* pfi) {
  // A buffer too small for a whole FONTINFO is left untouched; for an unknown font it is cleared
  // and only cjThis is set.
  if (!pfi || cjSize < sizeof(FONTINFO)) return;
  *pfi = FONTINFO{};
  pfi->cjThis = sizeof(FONTINFO);
  FontObject::State* state = FontStateOf(pfo);
  if (!state) return;
  // For a device font this may call the driver, through FONTOBJ_pfdg, the first time.
  pfi->cGlyphsSupported = FONTOBJ_cGetAllGlyphHandles(pfo, nullptr);
  if (!IsEngineFont(state)) {
    pfi->flCaps = FO_DEVICE_FONT;
    return;
  }
  pfi->flCaps = FO_OUTLINE_FONT;
  // The largest image: the font box at the transform, one bit per pixel, rows padded to bytes.
  const IFIMETRICS* ifi = MetricsIn(state->metrics);
  const XFORML& t = state->transform;
  double width = 0, height = 0;
  // Takes the corner furthest from the origin on each axis and doubles its distance, which gives a
  // box centred on the origin that holds the font box under any rotation. The y values are negated
  // because font units grow upwards and device rows downwards.
  for (double x : {double(ifi->rclFontBox.left), double(ifi->rclFontBox.right)}) {
    for (double y : {-double(ifi->rclFontBox.top), -double(ifi->rclFontBox.bottom)}) {
      width = std::max(width, std::fabs(t.eM11 * x + t.eM21 * y) * 2);
      height = std::max(height, std::fabs(t.eM12 * x + t.eM22 * y) * 2);
    }
  }
  // At a scale of 1/64, a font box from -128 to 1280 across and -256 to 960 up gives width 40 and
  // height 30. That makes 32 rows of (40 + 2 + 7) / 8 = 6 bytes, 192 in all after the GLYPHBITS
  // header. The extra 2 leave a spare pixel on either side.
  ULONG rows = static_cast<ULONG>(std::ceil(height)) + 2;
  ULONG rowBytes = (static_cast<ULONG>(std::ceil(width)) + 2 + 7) / 8;
  pfi->cjMaxGlyph1 = static_cast<ULONG>(offsetof(GLYPHBITS, aj)) + rows * rowBytes;
}
