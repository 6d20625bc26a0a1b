// What GDI offers the platform's other components, which draw through it (the window system's
// painting, icons and screenshots): the GDI objects of the handle table's Gdi kind with the
// bitmap, brush and region behind them, device-independent bitmaps read and decoded, the
// display's bitmaps and DCs, and the bitmap a DC draws on.
#ifndef VELMAR_PLATFORM_GDI_INTERNAL_H
#define VELMAR_PLATFORM_GDI_INTERNAL_H

#include <windows.h>
#include <winddi.h>

#include <memory>
#include <optional>
#include <vector>

#include <platform/fault-injection.h>
#include <platform/handle-table.h>

namespace platform::gdi {

// A GDI object, typed by its OBJ_* value. A stock object is never deleted.
class GdiObject : public HandleObject {
 public:
  explicit GdiObject(DWORD objectType) : HandleObject(HandleKind::Gdi), objectType_(objectType) {}
  DWORD ObjectType() const { return objectType_; }
  HGDIOBJ handle = nullptr;
  bool stock = false;

 private:
  DWORD objectType_;
};

// The GDI object behind a handle if it is open and of one of T's types, else null.
template <class T>
std::shared_ptr<T> LookupGdiObject(const void* handle) {
  auto object =
      std::static_pointer_cast<GdiObject>(LookupHandle(HandleValue(handle), HandleKind::Gdi));
  if (!object || !T::OfType(object->ObjectType())) return nullptr;
  return std::static_pointer_cast<T>(object);
}

// Adds a GDI object to the handle table and gives its handle; null with ERROR_NOT_ENOUGH_MEMORY
// when the table is full (or a test made the creation of an object other than a stock one fail).
template <class H, class T>
H InsertGdiObject(const std::shared_ptr<T>& object) {
  if (!object->stock && InjectedFault(FaultSite::GdiObjectCreation)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  H handle = HandleFromValue<H>(InsertHandle(object));
  if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  object->handle = reinterpret_cast<HGDIOBJ>(handle);
  return handle;
}

// A set of device pixels: bands of rectangles, as the engine's clip objects enumerate them.
class Region {
 public:
  Region();
  explicit Region(const RECTL& box);
  Region(const Region& other);
  Region& operator=(const Region& other);
  ~Region();

  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  bool Empty() const;
  RECTL Box() const;  // all zeros when empty
  bool Contains(LONG x, LONG y) const;
  bool operator==(const Region& other) const;
  // The rectangles from top to bottom, left to right within a band.
  std::vector<RECTL> Rectangles() const;
  void Offset(LONG dx, LONG dy);
  // This region combined with `other` by an RGN_* mode (RGN_COPY takes this one).
  Region Combined(const Region& other, int mode) const;
  // The pixels of rectangles, each [left, right) x [top, bottom).
  static Region FromRectangles(const std::vector<RECTL>& rectangles);

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

// A bitmap: an engine bitmap surface with the colours of its pixels. A device-dependent bitmap
// is monochrome (black and white) or in a device's format; a DIB section keeps its header and
// colour table and lends its bits to the application.
class BitmapObject final : public GdiObject {
 public:
  static constexpr DWORD kObjectType = OBJ_BITMAP;
  static bool OfType(DWORD type) { return type == OBJ_BITMAP; }
  BitmapObject() : GdiObject(kObjectType) {}
  ~BitmapObject() override;

  // A bitmap of `bitCount` bits (1, 4, 8, 16, 24, 32) with `colors` for 1-8 bits and `masks` for
  // 16 and 32 bits (all zero: 5-5-5 and 8-8-8); bottom-up rows unless `topDown`; `bits` are
  // the caller's (null: zeroed bits of the bitmap's own). Null with the last error set.
  static std::shared_ptr<BitmapObject> Create(LONG width, LONG height, ULONG bitCount,
                                              const std::vector<RGBQUAD>& colors,
                                              const DWORD masks[3], bool topDown, void* bits);

  LONG Width() const { return surface->sizlBitmap.cx; }
  LONG Height() const { return surface->sizlBitmap.cy; }
  LONG Stride() const { return surface->lDelta < 0 ? -surface->lDelta : surface->lDelta; }
  // The first byte of row y, counting from the top.
  BYTE* Row(LONG y) const {
    return static_cast<BYTE*>(surface->pvScan0) + int64_t{y} * surface->lDelta;
  }
  // The colour of a pixel as COLORREF, and a COLORREF as the nearest pixel value.
  COLORREF PixelColor(ULONG pixel) const;
  ULONG PixelOf(COLORREF color) const;
  ULONG GetPixelValue(LONG x, LONG y) const;
  void SetPixelValue(LONG x, LONG y, ULONG pixel) const;

  ULONG bitCount = 0;
  std::vector<RGBQUAD> colors;  // 1-8 bits
  DWORD masks[3] = {};          // 16 and 32 bits: red, green, blue
  HSURF surfaceHandle = nullptr;
  SURFOBJ* surface = nullptr;  // locked for the bitmap's life
  HPALETTE palette = nullptr;  // the engine palette of its pixels
  bool dibSection = false;     // its bits (surface->pvBits) are the application's
  // A monochrome device bitmap: as a source or pattern its 0 takes the DC's text colour and its
  // 1 the background colour, whatever its own colours.
  bool monochromeDevice = false;
  // The DC it is selected into, if any: a bitmap is selected into one DC at a time.
  HDC selectedInto = nullptr;
  // A part of another bitmap, whose pixels it shares: that bitmap, kept alive while it is seen.
  std::shared_ptr<BitmapObject> viewed;
};

// A logical brush. A pattern brush holds its own copy of the pattern's bitmap.
class BrushObject final : public GdiObject {
 public:
  static constexpr DWORD kObjectType = OBJ_BRUSH;
  static bool OfType(DWORD type) { return type == OBJ_BRUSH; }
  BrushObject() : GdiObject(kObjectType) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG_PTR hatch = 0;                    // HS_* of a hatched brush
  std::shared_ptr<BitmapObject> pattern;  // BS_PATTERN, BS_DIBPATTERN
  bool dcColor = false;                   // DC_BRUSH: the DC's brush colour
};

// A copy of a region's pixels (none for a handle that is no region), and a new region handle.
std::optional<Region> CopyRegion(HRGN handle);
HRGN NewRegionHandle(Region region);

// A device-independent bitmap's header as GDI reads it: its size, direction, depth, compression,
// colours (RGB, or DIB_PAL_COLORS indices resolved) and masks.
struct DibFormat {
  LONG width = 0;
  LONG height = 0;  // rows, always positive
  bool topDown = false;
  ULONG bitCount = 0;
  DWORD compression = BI_RGB;
  DWORD imageSize = 0;  // biSizeImage: the bytes of compressed bits
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {};
  size_t Stride() const { return (size_t(width) * bitCount + 31) / 32 * 4; }
};
// Reads a header; false with ERROR_INVALID_PARAMETER for one GDI cannot draw. DIB_PAL_COLORS
// indices go through `palette` (a DC's selected logical palette's entries); without one they
// select the default colours of 8 bits.
bool ReadDibFormat(const BITMAPINFO* info, UINT usage, DibFormat* format,
                   const std::vector<PALETTEENTRY>* palette = nullptr);
// The bytes of a BITMAPINFO of this header: the header and its colour table (WORD indices for
// DIB_PAL_COLORS) or the masks that follow a 40-byte BI_BITFIELDS header.
size_t DibInfoSize(const BITMAPINFOHEADER& header, UINT usage);
// A DIB's bits decoded into a bitmap of the DIB's own depth and colours, its top row first (what
// compressed bits skip is left 0). Null with the last error set.
std::shared_ptr<BitmapObject> DecodeDib(const DibFormat& format, const void* bits);
// A packed DIB (header, colours, bits) decoded whole: of `size` bytes (a resource's), refused with
// ERROR_INVALID_PARAMETER when its header, colours or bits reach past them; without a size, as a
// caller's memory gives it.
std::shared_ptr<BitmapObject> DecodePackedDib(const void* packed, size_t size, UINT usage);
std::shared_ptr<BitmapObject> DecodePackedDib(const void* packed, UINT usage);

// The display: a view of a part of a 32-bit top-down bitmap, sharing its pixels (null with the
// last error set for a part outside it or a bitmap of another kind); a display DC drawing on
// such a view, limited to `visible` (in the part's pixels); the desktop's bitmap, as large as
// the desktop, that GetDC(NULL) and CreateDCW(u"DISPLAY", ...) draw on.
std::shared_ptr<BitmapObject> BitmapView(const std::shared_ptr<BitmapObject>& whole,
                                         const RECT& part);
HDC CreateDisplayDC(const std::shared_ptr<BitmapObject>& view,
                    const std::optional<Region>& visible);
std::shared_ptr<BitmapObject> DesktopBitmap();

// The bitmap selected into a DC (a memory or display DC's); null when it has none, and with
// ERROR_INVALID_HANDLE for a handle that is no DC.
std::shared_ptr<BitmapObject> SelectedBitmap(HDC dc);

}  // namespace platform::gdi

#endif
