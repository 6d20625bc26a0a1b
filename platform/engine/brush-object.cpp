// Brush objects: a solid colour in the target palette's form, or a hatch, pattern or dither that
// the driver realises when it first asks for it (DrvRealizeBrush through BRUSHOBJ_pvGetRbrush)
// and that the engine reads itself when it paints on its own bitmaps; and copies of them that
// outlive their originals, for pages drawn again band by band.
#include <winddi.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "engine/bitmap-private.h"
#include "engine/engine-private.h"
#include "engine/halftone-private.h"

namespace platform::engine {

// The standard hatches as 8 x 8 one-bit patterns: one byte per row, top row first, the most
// significant bit leftmost, a set bit on the hatch's lines.
const BYTE kHatchRows[HS_DDI_MAX][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x01, 0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82},  // HS_DIAGCROSS
};

struct BrushObject::State {
  BRUSHOBJ object{};  // first, so that a BRUSHOBJ* leads back to its state
  BrushDescription description;
  BrushTarget target;
  PaletteDescription palette;                       // the target's colours
  std::optional<PaletteDescription> patternColors;  // a pattern's palette, when it has one
  HSURF ownPattern = nullptr;                       // a copy's own pattern bitmap
  std::unique_ptr<std::max_align_t[]> realization;  // what BRUSHOBJ_pvAllocRbrush gave
  std::vector<BYTE> dither;                         // the driver's dither cell, one bit per pixel
  LONG ditherWidth = 0, ditherHeight = 0;
  bool realizing = false;
};

namespace {

BrushObject::State* StateOf(BRUSHOBJ* brush) { return LiveStates<BrushObject::State>::Find(brush); }

LONG DitherRowBytes(LONG width) { return (width + 31) / 32 * 4; }

// The device record behind a brush's target device, with its driver and capabilities.
std::shared_ptr<DeviceRecord> DeviceOf(const BrushTarget& target) {
  return target.device ? LookupEngineObject<DeviceRecord>(target.device->Handle()) : nullptr;
}

// Asks the driver for a dither of a solid colour when its dither format is one bit with a
// dither cell: the cell when it gives one (DCR_DRIVER), else nothing.
void AskForDither(BrushObject::State& state) {
  auto device = DeviceOf(state.target);
  if (!device || !device->driver) return;
  const DEVINFO& information = state.target.device->Information();
  if (information.iDitherFormat != BMF_1BPP || !information.cxDither || !information.cyDither)
    return;
  auto dither = device->driver->Get<PFN_DrvDitherColor>(INDEX_DrvDitherColor);
  if (!dither) return;
  COLORREF color = state.description.color & 0x00FFFFFF;
  if (ColorOfValue(state.palette, ValueOfColor(state.palette, color)) == color) return;
  LONG width = information.cxDither, height = information.cyDither;
  // Room for one value per pixel, read back as one bit per pixel, as the format says.
  std::vector<ULONG> cell(size_t(width) * size_t(height), 0);
  ULONG result = dither(device->driverDevice, DM_DEFAULT, color, cell.data());
  if (result == DCR_SOLID) {
    state.object.iSolidColor = cell[0];
  } else if (result == DCR_DRIVER) {
    size_t bytes = size_t(DitherRowBytes(width)) * size_t(height);
    state.dither.assign(reinterpret_cast<BYTE*>(cell.data()),
                        reinterpret_cast<BYTE*>(cell.data()) + bytes);
    state.ditherWidth = width;
    state.ditherHeight = height;
    state.object.iSolidColor = 0xFFFFFFFF;
  } else if (result == DCR_HALFTONE) {
    // The engine's halftone of the colour, in the device's halftone cell.
    Halftone halftone(&device->capabilities, nullptr, POINTL{0, 0});
    state.dither = halftone.Cell(color, ValueOfColor(state.palette, RGB(255, 255, 255)) & 1);
    state.ditherWidth = state.ditherHeight = halftone.CellSize();
    state.object.iSolidColor = 0xFFFFFFFF;
  }
}

// An engine bitmap of one bit per pixel, top row first, holding the given rows.
HSURF MonochromeBitmap(LONG width, LONG height, const BYTE* rows, LONG rowBytes) {
  HBITMAP bitmap = EngCreateBitmap(SIZEL{width, height}, rowBytes, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!bitmap) return nullptr;
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  for (LONG y = 0; y < height; ++y)
    memcpy(ScanLine(surface, y), rows + size_t(y) * size_t(rowBytes), size_t(rowBytes));
  EngUnlockSurface(surface);
  return reinterpret_cast<HSURF>(bitmap);
}

// DrvRealizeBrush with the brush's pattern surface and translation.
bool Realize(BrushObject::State& state) {
  auto device = DeviceOf(state.target);
  if (!device || !device->driver || !state.target.surface) return false;
  auto realize = device->driver->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  if (!realize) return false;
  const BrushDescription& description = state.description;
  HSURF made = nullptr;
  HSURF pattern = nullptr;
  PaletteDescription source = state.palette;
  ULONG hatch = HS_DDI_MAX;
  if (!state.dither.empty()) {
    made = MonochromeBitmap(state.ditherWidth, state.ditherHeight, state.dither.data(),
                            DitherRowBytes(state.ditherWidth));
    pattern = made;
  } else if (description.style == BrushDescription::Style::Hatch) {
    BYTE rows[8 * 4] = {};
    for (int y = 0; y < 8; ++y) rows[4 * y] = kHatchRows[description.hatch][y];
    made = MonochromeBitmap(8, 8, rows, 4);
    pattern = made;
    // Pixel 0 is the background between the lines, pixel 1 the hatch's colour.
    source =
        PaletteDescription{PAL_INDEXED,
                           {description.background & 0x00FFFFFF, description.color & 0x00FFFFFF}};
    hatch = description.hatch;
  } else if (description.style == BrushDescription::Style::Pattern) {
    pattern = description.pattern;
    if (state.patternColors) source = *state.patternColors;
  }
  SURFOBJ* patternSurface = pattern ? EngLockSurface(pattern) : nullptr;
  bool realized = false;
  if (patternSurface) {
    Translation translation(source, state.palette);
    state.realizing = true;
    realized = realize(&state.object, state.target.surface, patternSurface, nullptr,
                       translation.Get(), hatch) != FALSE;
    state.realizing = false;
    EngUnlockSurface(patternSurface);
  }
  if (made) EngDeleteSurface(made);
  return realized && state.object.pvRbrush;
}

}  // namespace

BrushObject::BrushObject(const BrushDescription& description, const BrushTarget& target)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.description = description;
  if (description.style == BrushDescription::Style::Hatch && description.hatch >= HS_DDI_MAX)
    state.description.hatch = HS_HORIZONTAL;
  state.target = target;
  if (!DescribePalette(target.palette, &state.palette)) state.palette.mode = PAL_RGB;
  PaletteDescription patternColors;
  if (description.style == BrushDescription::Style::Pattern &&
      DescribePalette(description.patternPalette, &patternColors))
    state.patternColors = std::move(patternColors);
  if (description.style == BrushDescription::Style::Solid) {
    state.object.iSolidColor = ValueOfColor(state.palette, description.color & 0x00FFFFFF);
    AskForDither(state);
  } else {
    state.object.iSolidColor = 0xFFFFFFFF;
  }
  LiveStates<BrushObject::State>::Add(&state);
}

BrushObject::BrushObject(std::unique_ptr<State> state) : state_(std::move(state)) {
  LiveStates<BrushObject::State>::Add(state_.get());
}

BrushObject::~BrushObject() {
  LiveStates<BrushObject::State>::Remove(state_.get());
  if (state_->ownPattern) EngDeleteSurface(state_->ownPattern);
}

std::unique_ptr<BrushObject> BrushObject::CopyOf(BRUSHOBJ* brush) {
  State* original = StateOf(brush);
  if (!original) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_unique<State>();
  // The value the original paints with stays exactly as it was given out; the driver's
  // realisation is its own and is made again for the copy.
  state->object.iSolidColor = original->object.iSolidColor;
  state->object.flColorType = original->object.flColorType;
  state->description = original->description;
  state->target = original->target;
  state->palette = original->palette;
  state->patternColors = original->patternColors;
  state->dither = original->dither;
  state->ditherWidth = original->ditherWidth;
  state->ditherHeight = original->ditherHeight;
  if (original->description.style == BrushDescription::Style::Pattern) {
    // The pattern's bitmap and palette belong to the caller's brush and may go before the copy.
    state->description.patternPalette = nullptr;
    SURFOBJ* pattern = original->description.pattern ? EngLockSurface(original->description.pattern)
                                                     : nullptr;
    if (!pattern) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    state->ownPattern = CopyBitmap(pattern);
    EngUnlockSurface(pattern);
    if (!state->ownPattern) return nullptr;
    state->description.pattern = state->ownPattern;
  }
  return std::unique_ptr<BrushObject>(new BrushObject(std::move(state)));
}

BRUSHOBJ* BrushObject::Get() { return &state_->object; }

bool BrushPainter::Prepare(BRUSHOBJ* brush, const SURFOBJ* target, const POINTL* origin) {
  originX_ = origin ? origin->x : 0;
  originY_ = origin ? origin->y : 0;
  BrushObject::State* state = StateOf(brush);
  ULONG targetBits = BitsPerPixel(target->iBitmapFormat);
  if (brush->iSolidColor != 0xFFFFFFFF) {
    solid_ = true;
    color_ = brush->iSolidColor;
    // A colour in RGB form on a bitmap of palette indices: black or white by its lightness.
    if (state && state->palette.mode != PAL_INDEXED && targetBits <= 8) {
      COLORREF c = ColorOfValue(state->palette, color_);
      color_ = (GetRValue(c) * 77 + GetGValue(c) * 151 + GetBValue(c) * 28) >= 128 * 256
                   ? (1u << targetBits) - 1
                   : 0;
    }
    return true;
  }
  if (!state) return false;
  solid_ = false;
  const BrushDescription& description = state->description;
  values_.clear();
  foreground_.clear();
  if (!state->dither.empty()) {
    width_ = state->ditherWidth, height_ = state->ditherHeight;
    LONG rowBytes = DitherRowBytes(width_);
    for (LONG y = 0; y < height_; ++y)
      for (LONG x = 0; x < width_; ++x)
        values_.push_back(
            state->dither[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] >> (7 - (x & 7)) & 1);
    return true;
  }
  if (description.style == BrushDescription::Style::Hatch) {
    width_ = height_ = 8;
    ULONG line = ValueOfColor(state->palette, description.color & 0x00FFFFFF);
    ULONG between = ValueOfColor(state->palette, description.background & 0x00FFFFFF);
    for (LONG y = 0; y < 8; ++y)
      for (LONG x = 0; x < 8; ++x) {
        bool onLine = kHatchRows[description.hatch][y] >> (7 - x) & 1;
        values_.push_back(onLine ? line : between);
        foreground_.push_back(onLine);
      }
    return true;
  }
  SURFOBJ* pattern = description.pattern ? EngLockSurface(description.pattern) : nullptr;
  if (!IsEngineBitmap(pattern)) {
    if (pattern) EngUnlockSurface(pattern);
    return false;
  }
  Translation translation(state->patternColors ? *state->patternColors : state->palette,
                          state->palette);
  width_ = pattern->sizlBitmap.cx, height_ = pattern->sizlBitmap.cy;
  bool twoColours = pattern->iBitmapFormat == BMF_1BPP;
  for (LONG y = 0; y < height_; ++y)
    for (LONG x = 0; x < width_; ++x) {
      ULONG index = ReadPixel(pattern, x, y);
      values_.push_back(TranslateColor(translation.Get(), index));
      if (twoColours) foreground_.push_back(index == 0);
    }
  EngUnlockSurface(pattern);
  return true;
}

size_t BrushPainter::IndexAt(LONG x, LONG y) const {
  LONG px = ((x - originX_) % width_ + width_) % width_;
  LONG py = ((y - originY_) % height_ + height_) % height_;
  return size_t(py) * size_t(width_) + size_t(px);
}

ULONG BrushPainter::ValueAt(LONG x, LONG y) const {
  return solid_ ? color_ : values_[IndexAt(x, y)];
}

bool BrushPainter::ForegroundAt(LONG x, LONG y) const {
  return foreground_.empty() || foreground_[IndexAt(x, y)];
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  BrushObject::State* state = StateOf(pbo);
  if (!state || cj == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t units = (size_t{cj} + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  state->realization.reset(new (std::nothrow) std::max_align_t[units]);
  if (!state->realization) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    pbo->pvRbrush = nullptr;
    return nullptr;
  }
  memset(state->realization.get(), 0, units * sizeof(std::max_align_t));
  pbo->pvRbrush = state->realization.get();
  return pbo->pvRbrush;
}

extern "C" PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  BrushObject::State* state = StateOf(pbo);
  // A solid brush has nothing to realise; a driver asking while it realises gets nothing.
  if (!state || pbo->iSolidColor != 0xFFFFFFFF || state->realizing) return nullptr;
  return Realize(*state) ? pbo->pvRbrush : nullptr;
}

extern "C" ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) {
  BrushObject::State* state = StateOf(pbo);
  if (state && state->description.style == BrushDescription::Style::Solid)
    return state->description.color & 0x00FFFFFF;
  return pbo ? pbo->iSolidColor : 0xFFFFFFFF;
}
