// Colour translations between a source palette and a target palette: the flags, the vector of
// an indexed source, single colours and the palettes themselves.
#include <winddi.h>

#include <atomic>

#include "engine/bitmap-private.h"

namespace platform::engine {

// Maps colour values from one palette to another. Construction compares the two palettes and
// settles the method: values pass unchanged, go through a table computed in advance for an indexed
// source, or are converted one by one from the stored descriptions. A monochrome translation
// instead splits the source into one key value and the rest. Drivers hold only the XLATEOBJ, so
// each state is registered while its Translation lives, and the functions that need more than the
// public fields look it up there.
struct Translation::State {
  XLATEOBJ object{};  // first, so that an XLATEOBJ* leads back to its state
  PaletteDescription source;
  PaletteDescription target;
  std::vector<ULONG> vector;  // an indexed source's colours as target values
  // XO_TO_MONO: the one source value that becomes the target's white, every other its black.
  ULONG monochromeKey = 0;
  ULONG white = 0, black = 0;
};

namespace {

Translation::State* StateOf(XLATEOBJ* translation) {
  return LiveStates<Translation::State>::Find(translation);
}

// Compares only what the mode gives meaning to. Indexed colours must also match in order, since
// the values are positions: the same colours in another order still need a table.
bool SamePalette(const PaletteDescription& a, const PaletteDescription& b) {
  if (a.mode != b.mode) return false;
  if (a.mode == PAL_INDEXED) return a.colors == b.colors;
  if (a.mode == PAL_BITFIELDS) return a.red == b.red && a.green == b.green && a.blue == b.blue;
  return true;
}

PaletteDescription DescriptionOf(HPALETTE palette) {
  PaletteDescription description;
  // A palette that cannot be described counts as PAL_RGB, so construction goes on with a usable
  // mode.
  if (!DescribePalette(palette, &description)) description.mode = PAL_RGB;
  return description;
}

// A palette's red, green and blue masks; none for an indexed or CMYK palette.
bool MasksOf(const PaletteDescription& palette, ULONG masks[3]) {
  switch (palette.mode) {
    case PAL_BITFIELDS:
      masks[0] = palette.red, masks[1] = palette.green, masks[2] = palette.blue;
      return true;
    case PAL_RGB:
      masks[0] = 0x0000FF, masks[1] = 0x00FF00, masks[2] = 0xFF0000;
      return true;
    case PAL_BGR:
      masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
      return true;
    default:
      return false;
  }
}

// Atomic, so that translations made on several threads at once draw different numbers.
std::atomic<ULONG> nextTranslationUniqueness{1};

}  // namespace

Translation::Translation(const PaletteDescription& source, const PaletteDescription& target)
    : state_(std::make_unique<State>()) {
  state_->source = source;
  state_->target = target;
  XLATEOBJ& object = state_->object;
  object.iUniq = nextTranslationUniqueness++;
  object.iSrcType = static_cast<USHORT>(source.mode);
  object.iDstType = static_cast<USHORT>(target.mode);
  if (SamePalette(source, target)) {
    // No vector is built here. If neither branch applies, flXlate stays 0 and TranslateColor
    // converts each value when asked.
    object.flXlate = XO_TRIVIAL;
  } else if (source.mode == PAL_INDEXED) {
    for (COLORREF color : source.colors)
      state_->vector.push_back(ValueOfColor(target, color & 0x00FFFFFF));
    object.flXlate = XO_TABLE;
    object.cEntries = static_cast<ULONG>(state_->vector.size());
    // Taken only after the last push_back, because a growing vector moves its storage and would
    // leave this pointer stale.
    object.pulXlate = state_->vector.data();
  }
  LiveStates<Translation::State>::Add(state_.get());
}

Translation::Translation(HPALETTE source, HPALETTE target)
    : Translation(DescriptionOf(source), DescriptionOf(target)) {}

// The delegated constructor has already chosen flags, perhaps built a colour table and registered
// the state; the body replaces the flags and table. With four source colours and a background at
// index 2, the vector becomes black, black, white, black.
Translation::Translation(HPALETTE source, HPALETTE target, COLORREF background)
    : Translation(DescriptionOf(source), DescriptionOf(target)) {
  State& state = *state_;
  XLATEOBJ& object = state.object;
  state.monochromeKey = ValueOfColor(state.source, background & 0x00FFFFFF);
  state.white = ValueOfColor(state.target, RGB(255, 255, 255));
  state.black = ValueOfColor(state.target, RGB(0, 0, 0));
  if (state.source.mode == PAL_INDEXED) {
    state.vector.assign(state.source.colors.size(), state.black);
    // The bound check keeps a key outside the palette, as with an empty one, from writing past the
    // vector.
    if (state.monochromeKey < state.vector.size()) state.vector[state.monochromeKey] = state.white;
    object.flXlate = XO_TABLE | XO_TO_MONO;
    object.cEntries = static_cast<ULONG>(state.vector.size());
    object.pulXlate = state.vector.data();
  } else {
    // Assigned, not added: a leftover XO_TRIVIAL from two equal palettes would make TranslateColor
    // return values unchanged.
    object.flXlate = XO_TO_MONO;
  }
}

Translation::Translation(std::unique_ptr<State> state) : state_(std::move(state)) {
  LiveStates<Translation::State>::Add(state_.get());
}

// The state leaves the registry before the member is destroyed, so a lookup cannot find freed
// memory.
Translation::~Translation() { LiveStates<Translation::State>::Remove(state_.get()); }

std::unique_ptr<Translation> Translation::CopyOf(XLATEOBJ* translation) {
  State* original = StateOf(translation);
  if (!original) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Everything the original maps with, its identity (iUniq) included: the copy maps alike.
  auto state = std::make_unique<State>(*original);
  // The copied pointer still refers to the original's vector and would dangle once the original is
  // gone.
  if (state->object.pulXlate) state->object.pulXlate = state->vector.data();
  return std::unique_ptr<Translation>(new Translation(std::move(state)));
}

XLATEOBJ* Translation::Get() { return &state_->object; }

ULONG TranslateColor(XLATEOBJ* translation, ULONG value) {
  if (!translation || (translation->flXlate & XO_TRIVIAL)) return value;
  // Tested before XO_TO_MONO, as an indexed monochrome source has both flags and its table already
  // holds the white and black values. A value beyond the table gives 0.
  if (translation->flXlate & XO_TABLE)
    return value < translation->cEntries && translation->pulXlate ? translation->pulXlate[value]
                                                                  : 0;
  Translation::State* state = StateOf(translation);
  if (!state) return value;
  if (translation->flXlate & XO_TO_MONO)
    return value == state->monochromeKey ? state->white : state->black;
  // Goes by way of a COLORREF: source value to colour, then colour to target value.
  return ValueOfColor(state->target, ColorOfValue(state->source, value));
}

// For a monochrome translation this answers white for the key and black for the rest, whatever
// colours the source really has.
COLORREF SourceColor(XLATEOBJ* translation, ULONG value) {
  Translation::State* state = StateOf(translation);
  if (state && (translation->flXlate & XO_TO_MONO))
    return value == state->monochromeKey ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return state ? ColorOfValue(state->source, value) : value & 0x00FFFFFF;
}

ULONG TargetValue(XLATEOBJ* translation, COLORREF color) {
  Translation::State* state = StateOf(translation);
  return state ? ValueOfColor(state->target, color) : color & 0x00FFFFFF;
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  return TranslateColor(pxlo, iColor);
}

extern "C" ULONG* APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  return pxlo && (pxlo->flXlate & XO_TABLE) ? pxlo->pulXlate : nullptr;
}

// With a null pPal the result is the number of entries available and cPal is ignored; otherwise it
// is the number copied. With 256 entries and a cPal of 16, 16 are copied and returned.
extern "C" ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal,
                                               ULONG* pPal) {
  Translation::State* state = StateOf(pxlo);
  if (!state) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<ULONG> entries;
  switch (iPal) {
    case XO_SRCPALETTE:
    case XO_DESTPALETTE:
    case XO_DESTDCPALETTE: {
      const PaletteDescription& palette = iPal == XO_SRCPALETTE ? state->source : state->target;
      // A palette that is not indexed leaves the list empty, so the call returns 0 without setting
      // an error.
      if (palette.mode == PAL_INDEXED) entries = palette.colors;
      break;
    }
    case XO_SRCBITFIELDS:
    case XO_DESTBITFIELDS: {
      ULONG masks[3];
      if (MasksOf(iPal == XO_SRCBITFIELDS ? state->source : state->target, masks))
        entries.assign(masks, masks + 3);
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  if (!pPal) return static_cast<ULONG>(entries.size());
  ULONG count = std::min<ULONG>(cPal, static_cast<ULONG>(entries.size()));
  for (ULONG i = 0; i < count; ++i) pPal[i] = entries[i];
  return count;
}
