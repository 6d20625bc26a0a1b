// Logical palettes: made from a LOGPALETTE, selected into a DC (where DIB_PAL_COLORS indices go
// through them) and realized. The display is true-colour, so realizing maps no entries into a
// system palette and colours are always drawn as they are.
#include <windows.h>

#include <algorithm>

#include "gdi/gdi-private.h"

namespace platform::gdi {
namespace {

// The 20 static colours of the default palette: the first ten and the last ten entries of the
// system palette.
constexpr PALETTEENTRY kStaticColors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

std::shared_ptr<PaletteObject> DefaultPalette() {
  return std::static_pointer_cast<PaletteObject>(
      LookupGdiObject<PaletteObject>(GetStockObject(DEFAULT_PALETTE)));
}

}  // namespace

std::shared_ptr<PaletteObject> MakeDefaultPalette() {
  auto palette = std::make_shared<PaletteObject>();
  palette->entries.assign(std::begin(kStaticColors), std::end(kStaticColors));
  return palette;
}

const std::vector<PALETTEENTRY>* SelectedPaletteEntries(const DcState& state) {
  if (state.palette) return &state.palette->entries;
  static const std::vector<PALETTEENTRY> defaults(std::begin(kStaticColors),
                                                  std::end(kStaticColors));
  return &defaults;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != 0x300 || plpal->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_shared<PaletteObject>();
  palette->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return InsertGdiObject<HPALETTE>(palette);
}

extern "C" HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd) {
  (void)bForceBkgd;  // a true-colour display has no foreground palette to yield
  auto palette = LookupGdiObject<PaletteObject>(hPal);
  if (!palette) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return WithDC(hdc, static_cast<HPALETTE>(nullptr), [&](DeviceContext& dc) {
    std::shared_ptr<PaletteObject> previous = dc.state.palette ? dc.state.palette
                                                               : DefaultPalette();
    dc.state.palette = palette->stock ? nullptr : palette;
    return previous ? reinterpret_cast<HPALETTE>(previous->handle) : nullptr;
  });
}

extern "C" UINT WINAPI RealizePalette(HDC hdc) {
  return WithDC(hdc, static_cast<UINT>(GDI_ERROR), [](DeviceContext&) { return 0u; });
}

extern "C" UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries,
                                         LPPALETTEENTRY pPalEntries) {
  auto palette = LookupGdiObject<PaletteObject>(hpal);
  if (!palette) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  UINT size = static_cast<UINT>(palette->entries.size());
  if (!pPalEntries) return size;
  if (iStart >= size) return 0;
  UINT count = std::min(cEntries, size - iStart);
  std::copy_n(palette->entries.begin() + iStart, count, pPalEntries);
  return count;
}
