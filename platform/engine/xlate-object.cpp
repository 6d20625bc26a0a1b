// Colour translations between a source palette and a target palette: the flags, the vector of
// an indexed source, single colours and the palettes themselves.
#include <winddi.h>

#include <platform/engine-objects.h>

namespace platform::engine {

struct Translation::State {
  XLATEOBJ object{};  // first, so that an XLATEOBJ* leads back to its state
  PaletteDescription source;
  PaletteDescription target;
};

Translation::Translation(const PaletteDescription& source, const PaletteDescription& target)
    : state_(std::make_unique<State>()) {
  state_->source = source;
  state_->target = target;
  // placeholder: the flags and the vector of an indexed source
  state_->object.flXlate = XO_TRIVIAL;
}

namespace {

PaletteDescription DescriptionOf(HPALETTE palette) {
  PaletteDescription description;
  if (!DescribePalette(palette, &description)) description.mode = PAL_RGB;
  return description;
}

}  // namespace

Translation::Translation(HPALETTE source, HPALETTE target)
    : Translation(DescriptionOf(source), DescriptionOf(target)) {}

Translation::~Translation() = default;

XLATEOBJ* Translation::Get() { return &state_->object; }

}  // namespace platform::engine

extern "C" ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  // placeholder: the translated colour
  (void)pxlo;
  return iColor;
}

extern "C" ULONG* APIENTRY XLATEOBJ_piVector(XLATEOBJ* pxlo) {
  // placeholder: the vector of an indexed source
  return pxlo ? pxlo->pulXlate : nullptr;
}

extern "C" ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal,
                                               ULONG* pPal) {
  // placeholder: the source's or target's palette entries
  (void)pxlo, (void)iPal, (void)cPal, (void)pPal;
  return 0;
}
