// Engine palettes: indexed palettes with their colours, bit-field palettes with their masks, and
// the fixed RGB, BGR and CMYK palettes.
#include <winddi.h>

#include <platform/engine.h>

#include "engine/engine-private.h"

namespace platform::engine {
namespace {

// Keeps palettes as engine objects behind HPALETTE handles. Creation checks the arguments its mode
// uses, fills the description in a new record and gives that record to the engine's object store
// in exchange for a handle. Describing looks the handle up and copies the description out, and
// deleting removes it.
class PaletteRecord final : public EngineObject {
 public:
  static constexpr EngineObjectType kType = EngineObjectType::Palette;
  PaletteRecord() : EngineObject(kType) {}

  PaletteDescription description;
};

}  // namespace

bool DescribePalette(HPALETTE palette, PaletteDescription* description) {
  auto record = LookupEngineObject<PaletteRecord>(palette);
  // A failed lookup leaves the caller's description as it was.
  if (!record || !description) return false;
  *description = record->description;
  return true;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors,
                                              FLONG flRed, FLONG flGreen, FLONG flBlue) {
  auto palette = std::make_shared<PaletteRecord>();
  PaletteDescription& description = palette->description;
  description.mode = iMode;
  switch (iMode) {
    case PAL_INDEXED:
      // An indexed palette without colours given starts black.
      if (cColors == 0 || cColors > 65536) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      description.colors.assign(cColors, 0);
      // When colours are given they replace the zeros just assigned as a whole, so pulColors must
      // then hold cColors entries.
      if (pulColors) description.colors.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      // Each of the three masks needs at least one bit set; beyond that they are stored as given.
      if (!flRed || !flGreen || !flBlue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      description.red = flRed;
      description.green = flGreen;
      description.blue = flBlue;
      break;
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  HPALETTE handle = InsertEngineObject<HPALETTE>(std::move(palette));
  if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

extern "C" BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
  return RemoveEngineObject<PaletteRecord>(hpal);
}
