// What the engine's bitmap drawing shares: pixel access on bitmaps of 1 to 32 bits, colours in a
// palette's form, rectangles, and the engine's view of the clip, brush and translation objects
// its builders make.
#ifndef VELMAR_PLATFORM_ENGINE_BITMAP_PRIVATE_H
#define VELMAR_PLATFORM_ENGINE_BITMAP_PRIVATE_H

#include <windows.h>
#include <winddi.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include <platform/engine-objects.h>
#include <platform/engine.h>

namespace platform::engine {

// Bits per pixel of the formats a bitmap may have; 0 for any other.
ULONG BitsPerPixel(ULONG format);

// Whether the engine can draw on a surface itself: a bitmap with bits of a known format.
inline bool IsEngineBitmap(const SURFOBJ* surface) {
  return surface && surface->pvScan0 && BitsPerPixel(surface->iBitmapFormat) != 0;
}

// Row y (0 at the top) of a bitmap.
inline BYTE* ScanLine(const SURFOBJ* surface, LONG y) {
  return static_cast<BYTE*>(surface->pvScan0) + int64_t{y} * surface->lDelta;
}

// A pixel's value (a palette index or packed colour) at a point inside the bitmap, and its
// change; 16-bit pixels are little-endian words, 24-bit ones three bytes, low byte first.
ULONG ReadPixel(const SURFOBJ* surface, LONG x, LONG y);
void WritePixel(SURFOBJ* surface, LONG x, LONG y, ULONG value);
// A new engine bitmap of an engine bitmap's size and format holding a copy of its pixels, top
// row first; null when it cannot be made.
HSURF CopyBitmap(const SURFOBJ* original);
// Sets the pixels [left, right) of one row to a value.
void FillPixels(BYTE* row, ULONG format, LONG left, LONG right, ULONG value);

// A palette's colour of a pixel value as 0x00BBGGRR, and the pixel value that shows a colour
// best (the nearest entry of an indexed palette).
COLORREF ColorOfValue(const PaletteDescription& palette, ULONG value);
ULONG ValueOfColor(const PaletteDescription& palette, COLORREF color);

inline bool IsEmptyRect(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }
// The overlap of two rectangles; {0,0,0,0} when they do not overlap.
RECTL IntersectRect(const RECTL& a, const RECTL& b);

// The parts of `area` that a clip object lets through, in any order: `area` itself for no clip
// or a trivial one.
std::vector<RECTL> VisibleRectangles(CLIPOBJ* clip, const RECTL& area);

// A colour translation as the engine applies it; null or trivial translates nothing.
ULONG TranslateColor(XLATEOBJ* translation, ULONG value);
// The colour a source value shows (black or white through XO_TO_MONO), and the target value
// nearest a colour, as a translation's palettes say; without a translation the engine made,
// values are RGB colours.
COLORREF SourceColor(XLATEOBJ* translation, ULONG value);
ULONG TargetValue(XLATEOBJ* translation, COLORREF color);

// A ternary raster operation on pixel values, bit by bit; the ROP3 of a binary mix (R2_*).
ULONG ApplyRop3(ULONG rop3, ULONG pattern, ULONG source, ULONG destination);
ULONG MixToRop3(ULONG mix);
// A rectangle with left <= right and top <= bottom.
RECTL OrderedRect(const RECTL& r);

// A path the engine hands out (CLIPOBJ_ppoGetPath), kept until EngDeletePath takes it back;
// TakeBackPath is false for a path the engine did not hand out.
PATHOBJ* GiveOutPath(std::unique_ptr<PathObject> path);
bool TakeBackPath(PATHOBJ* path);

// The states of one kind of object that the engine's builders made and that still live, each
// found from its C object, which is its first member: callbacks handed any other object of that
// kind read only its public fields.
template <class State>
class LiveStates {
 public:
  static void Add(const State* state) {
    Registry& registry = Instance();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.states.insert(state);
  }
  static void Remove(const State* state) {
    Registry& registry = Instance();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.states.erase(state);
  }
  static State* Find(const void* object) {
    Registry& registry = Instance();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (!object || !registry.states.count(object)) return nullptr;
    return static_cast<State*>(const_cast<void*>(object));
  }

 private:
  struct Registry {
    std::mutex lock;
    std::unordered_set<const void*> states;
  };
  static Registry& Instance() {
    static Registry* registry = new Registry;  // objects may end after static destruction
    return *registry;
  }
};

// A brush as the engine paints with it on a bitmap: the pixel value at a target point, the brush
// origin already applied. A brush the engine cannot read (a pattern brush it did not make) gives
// false from Prepare.
class BrushPainter {
 public:
  bool Prepare(BRUSHOBJ* brush, const SURFOBJ* target, const POINTL* origin);
  ULONG ValueAt(LONG x, LONG y) const;
  // A solid brush's value, for fills that need no pattern.
  bool IsSolid() const { return solid_; }
  ULONG SolidValue() const { return color_; }
  // The implicit mask of a two-colour brush (a hatch, or a pattern of one bit per pixel): its
  // foreground pixels (the hatch lines, the pattern's 0 bits) take a ROP4's foreground ROP3, the
  // others its background ROP3.
  bool HasImplicitMask() const { return !foreground_.empty(); }
  bool ForegroundAt(LONG x, LONG y) const;

 private:
  bool solid_ = true;
  ULONG color_ = 0;
  LONG width_ = 8, height_ = 8;
  LONG originX_ = 0, originY_ = 0;
  std::vector<ULONG> values_;     // width_ x height_, rows top first
  std::vector<BYTE> foreground_;  // the same, 1 for a foreground pixel; empty: no implicit mask
  // The pattern pixel that target pixel (x, y) shows, from the brush origin.
  size_t IndexAt(LONG x, LONG y) const;
};

}  // namespace platform::engine

#endif
