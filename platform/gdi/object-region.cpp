// Regions: sets of device pixels held as pixman's banded rectangles, and the region calls
// (creation, combination, offsets, boxes and hit tests).
#include <windows.h>

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi/draw-private.h"
#include "gdi/gdi-private.h"

namespace platform::gdi {

// Stores a set of device pixels in a pixman region and offers it both as the value class Region
// and, behind GDI handles, as the exported region calls. The handle calls look the object up with
// ResolveRegion, then either hold its lock while changing it or work on a copy from RegionOf.
// Combining builds a new region and leaves its inputs alone, and ExtCreateRegion sends its
// rectangles through TransformedRegion before the result gets a handle. Boxes are half-open: right
// and bottom lie outside the set. The destructor finalizes the pixman region, so a constructor
// must leave it initialised.
struct Region::Data {
  pixman_region32_t region;
};

Region::Region() : data_(std::make_unique<Data>()) { pixman_region32_init(&data_->region); }

Region::Region(const RECTL& box) : data_(std::make_unique<Data>()) {
  // An empty or reversed box gives an empty region. The test also protects the unsigned casts
  // below: left 5 and right 3 would otherwise become a width of 4294967294.
  if (box.left < box.right && box.top < box.bottom)
    pixman_region32_init_rect(&data_->region, box.left, box.top,
                              static_cast<unsigned>(box.right - box.left),
                              static_cast<unsigned>(box.bottom - box.top));
  else
    pixman_region32_init(&data_->region);
}

Region::Region(const Region& other) : data_(std::make_unique<Data>()) {
  // pixman's copy reads the destination's old storage before replacing it, so the destination must
  // be a valid empty region first.
  pixman_region32_init(&data_->region);
  pixman_region32_copy(&data_->region, &other.data_->region);
}

Region& Region::operator=(const Region& other) {
  // No init here: the left side is already a live region, and the copy reuses or frees its
  // storage.
  if (this != &other) pixman_region32_copy(&data_->region, &other.data_->region);
  return *this;
}

Region::~Region() { pixman_region32_fini(&data_->region); }

int Region::Kind() const {
  int count = pixman_region32_n_rects(&data_->region);
  // The kind follows from the number of banded rectangles. An L shape needs two of them and is
  // therefore COMPLEXREGION, though its box is a single rectangle.
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Empty() const { return !pixman_region32_not_empty(&data_->region); }

RECTL Region::Box() const {
  if (Empty()) return RECTL{0, 0, 0, 0};
  const pixman_box32_t* box = pixman_region32_extents(&data_->region);
  return RECTL{box->x1, box->y1, box->x2, box->y2};
}

// The right and bottom edges are excluded: a region of {0, 0, 10, 20} contains (9, 19) but not
// (10, 19).
bool Region::Contains(LONG x, LONG y) const {
  return pixman_region32_contains_point(&data_->region, x, y, nullptr);
}

bool Region::operator==(const Region& other) const {
  // Equal pixel sets have the same banded rectangles, so the comparison does not depend on how
  // either region was built.
  return pixman_region32_equal(&data_->region, &other.data_->region);
}

std::vector<RECTL> Region::Rectangles() const {
  int count = 0;
  // The array belongs to the region and is valid only until the region changes, which is why the
  // boxes are copied into a vector.
  const pixman_box32_t* boxes = pixman_region32_rectangles(&data_->region, &count);
  std::vector<RECTL> rectangles;
  rectangles.reserve(static_cast<size_t>(count));
  for (int at = 0; at < count; ++at)
    rectangles.push_back(RECTL{boxes[at].x1, boxes[at].y1, boxes[at].x2, boxes[at].y2});
  return rectangles;
}

void Region::Offset(LONG dx, LONG dy) { pixman_region32_translate(&data_->region, dx, dy); }

Region Region::Combined(const Region& other, int mode) const {
  Region result;
  pixman_region32_t* out = &result.data_->region;
  pixman_region32_t* a = &data_->region;
  pixman_region32_t* b = &other.data_->region;
  switch (mode) {
    case RGN_AND:
      pixman_region32_intersect(out, a, b);
      break;
    case RGN_OR:
      pixman_region32_union(out, a, b);
      break;
    case RGN_DIFF:
      pixman_region32_subtract(out, a, b);
      break;
    // XOR is the union less the intersection. The intersection needs its own region because the
    // union overwrites `out`; the subtraction may then use `out` as both source and target. For
    // spans 0..10 and 5..15, the union 0..15 less 5..10 leaves 0..5 and 10..15.
    case RGN_XOR: {
      Region both;
      pixman_region32_intersect(&both.data_->region, a, b);
      pixman_region32_union(out, a, b);
      pixman_region32_subtract(out, out, &both.data_->region);
      break;
    }
    // RGN_COPY ends here, as would an unknown mode: the result is the first operand and `b` is not
    // read.
    default:
      pixman_region32_copy(out, a);
      break;
  }
  return result;
}

// Builds the union of the rectangles in one pixman call, which sorts them into bands, so they may
// overlap and come in any order. Empty and reversed ones are dropped first, and an empty list
// gives an empty region.
Region Region::FromRectangles(const std::vector<RECTL>& rectangles) {
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rectangles.size());
  for (const RECTL& rectangle : rectangles)
    if (rectangle.left < rectangle.right && rectangle.top < rectangle.bottom)
      boxes.push_back(
          pixman_box32_t{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom});
  Region result;
  // The default constructor has already initialised this region, and init_rects overwrites the
  // structure without freeing what it held, so it is finalized first.
  pixman_region32_fini(&result.data_->region);
  pixman_region32_init_rects(&result.data_->region, boxes.data(), static_cast<int>(boxes.size()));
  return result;
}

namespace {

// A rectangle from two corners in any order.
RECTL Ordered(int x1, int y1, int x2, int y2) {
  return RECTL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

HRGN InsertRegion(Region region) {
  auto object = std::make_shared<RegionObject>();
  object->region = std::move(region);
  return InsertGdiObject<HRGN>(object);
}

// Sets the last error itself when the handle names no region, so callers only need to return their
// own failure value.
std::shared_ptr<RegionObject> ResolveRegion(HRGN handle) {
  auto region = LookupGdiObject<RegionObject>(handle);
  if (!region) SetLastError(ERROR_INVALID_HANDLE);
  return region;
}

// A copy of a region's pixels, taken under its lock.
std::optional<Region> RegionOf(HRGN handle) {
  auto object = ResolveRegion(handle);
  if (!object) return std::nullopt;
  // The return value is copied before the guard is released. Callers then work on the copy without
  // a lock, and never hold the locks of two regions at once.
  std::lock_guard<std::mutex> guard(object->lock);
  return object->region;
}

}  // namespace

std::optional<Region> CopyRegion(HRGN handle) { return RegionOf(handle); }

std::optional<Region> TransformedRegion(const std::vector<RECTL>& rectangles,
                                        const Transform& transform) {
  // With no rotation or shear a rectangle stays a rectangle and can be rounded to whole pixels.
  // The choice depends on the transform alone, so one call fills either `aligned` or `figures`,
  // not both.
  bool axisAligned = transform.m12 == 0 && transform.m21 == 0;
  std::vector<RECTL> aligned;
  Figures figures;
  for (const RECTL& rectangle : rectangles) {
    if (rectangle.left >= rectangle.right || rectangle.top >= rectangle.bottom) continue;
    const double corners[4][2] = {{double(rectangle.left), double(rectangle.top)},
                                  {double(rectangle.right), double(rectangle.top)},
                                  {double(rectangle.right), double(rectangle.bottom)},
                                  {double(rectangle.left), double(rectangle.bottom)}};
    POINTL device[4];
    for (int corner = 0; corner < 4; ++corner) {
      double x, y;
      transform.Apply(corners[corner][0], corners[corner][1], &x, &y);
      // Figure points are in sixteenths of a pixel (28.4 fixed point), so 2.5 becomes 40. The
      // aligned path uses whole pixels.
      device[corner] = axisAligned ? POINTL{RoundToPixel(x), RoundToPixel(y)}
                                   : POINTL{RoundToPixel(x * 16), RoundToPixel(y * 16)};
    }
    if (axisAligned) {
      // Corners 0 and 2 are opposite each other. A negative scale swaps their order: with m11 =
      // -1, the edges 2 and 5 become -2 and -5, and Ordered turns them into -5..-2. A rectangle
      // that rounds to no width or height is dropped by FromRectangles.
      aligned.push_back(Ordered(device[0].x, device[0].y, device[2].x, device[2].y));
      continue;
    }
    figures.MoveTo(POINTFIX{device[0].x, device[0].y});
    for (int corner = 1; corner < 4; ++corner)
      figures.LineTo(POINTFIX{device[corner].x, device[corner].y});
    figures.Close();
  }
  Region region = Region::FromRectangles(aligned);
  if (!figures.points.empty()) {
    // All the parallelograms go through the same transform and so wind the same way. Under the
    // winding rule their overlaps stay covered, where an alternating fill would leave holes.
    std::optional<Region> covered = RegionOfFigures(figures, FP_WINDINGMODE);
    if (!covered) return std::nullopt;
    region = region.Combined(*covered, RGN_OR);
  }
  return region;
}

HRGN NewRegionHandle(Region region) { return InsertRegion(std::move(region)); }

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  // Reversed corners are put in order first; without that, the Region constructor would take them
  // as an empty box.
  return InsertRegion(Region(Ordered(x1, y1, x2, y2)));
}

extern "C" HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
  if (!lprect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

extern "C" BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
  auto object = ResolveRegion(hrgn);
  if (!object) return FALSE;
  std::lock_guard<std::mutex> guard(object->lock);
  // The contents are replaced within the existing object, so the handle stays the same.
  object->region = Region(Ordered(left, top, right, bottom));
  return TRUE;
}

extern "C" int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  if (iMode < RGN_MIN || iMode > RGN_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The destination is only looked up here and is locked after the result is ready. It may thus
  // also be a source: the sources are copied before it is written, and its non-recursive mutex is
  // never locked twice by this call.
  auto destination = ResolveRegion(hrgnDst);
  std::optional<Region> first = RegionOf(hrgnSrc1);
  if (!destination || !first) return ERROR;
  // RGN_COPY takes the first source alone; the second may then be anything.
  std::optional<Region> second = iMode == RGN_COPY ? Region() : RegionOf(hrgnSrc2);
  if (!second) return ERROR;
  Region result = first->Combined(*second, iMode);
  std::lock_guard<std::mutex> guard(destination->lock);
  destination->region = std::move(result);
  return destination->region.Kind();
}

extern "C" int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
  auto object = ResolveRegion(hrgn);
  if (!object) return ERROR;
  std::lock_guard<std::mutex> guard(object->lock);
  object->region.Offset(x, y);
  // Read under the same lock as the move, so the kind belongs to the region just moved.
  return object->region.Kind();
}

extern "C" int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  std::optional<Region> region = RegionOf(hrgn);
  if (!region) return ERROR;
  if (!lprc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // Box and kind come from the same copy and agree even if the region changes meanwhile. An empty
  // region gives a zero box and NULLREGION.
  RECTL box = region->Box();
  *lprc = RECT{box.left, box.top, box.right, box.bottom};
  return region->Kind();
}

extern "C" BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  std::optional<Region> first = RegionOf(hrgn1);
  std::optional<Region> second = RegionOf(hrgn2);
  // ERROR is 0, the same as FALSE, so only the last error tells a bad handle from two regions that
  // differ.
  if (!first || !second) return ERROR;
  return *first == *second;
}

extern "C" BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
  std::optional<Region> region = RegionOf(hrgn);
  return region && region->Contains(x, y);
}

// The region's header and rectangles; the bytes needed when there is no buffer, 0 when the
// buffer is too small.
extern "C" DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  std::optional<Region> region = RegionOf(hrgn);
  if (!region) return 0;
  std::vector<RECTL> rectangles = region->Rectangles();
  // The header takes 32 bytes and each RECT 16, so a region of two rectangles needs 64 bytes.
  size_t needed = sizeof(RGNDATAHEADER) + rectangles.size() * sizeof(RECT);
  if (!lpRgnData) return static_cast<DWORD>(needed);
  if (nCount < needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RECTL box = region->Box();
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rectangles.size()),
                       static_cast<DWORD>(rectangles.size() * sizeof(RECT)),
                       RECT{box.left, box.top, box.right, box.bottom}};
  auto* out = reinterpret_cast<BYTE*>(lpRgnData);
  // Header and rectangles are written with memcpy, which asks no alignment of the caller's buffer.
  std::memcpy(out, &header, sizeof header);
  for (size_t at = 0; at < rectangles.size(); ++at) {
    RECT rectangle{rectangles[at].left, rectangles[at].top, rectangles[at].right,
                   rectangles[at].bottom};
    std::memcpy(out + sizeof header + at * sizeof(RECT), &rectangle, sizeof rectangle);
  }
  // Success gives back the size the caller passed, which may be more than the bytes written.
  return nCount;
}

// A region of `nCount` bytes of region data: its rectangles follow the header (dwSize bytes)
// and must lie within those bytes. Each is transformed by `lpx` (null: as they are); a rotated
// or sheared rectangle covers the pixels of its parallelogram.
extern "C" HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) {
  RGNDATAHEADER header{};
  if (!lpData || nCount < sizeof header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::memcpy(&header, lpData, sizeof header);
  // The order matters: dwSize is known not to exceed nCount before it is subtracted. Dividing the
  // remaining bytes, rather than multiplying the count, cannot overflow. With nCount 64 and dwSize
  // 32, (64 - 32) / 16 allows two rectangles.
  if (header.iType != RDH_RECTANGLES || header.dwSize < sizeof header || header.dwSize > nCount ||
      header.nCount > (nCount - header.dwSize) / sizeof(RECT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Transform transform = lpx ? Transform::FromXform(*lpx) : Transform{};
  // An infinity or NaN has no pixel to round to, so it is refused before any corner is computed.
  for (double value :
       {transform.m11, transform.m12, transform.m21, transform.m22, transform.dx, transform.dy})
    if (!std::isfinite(value)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  std::vector<RECTL> rectangles(header.nCount);
  // The rectangles start at dwSize, not at sizeof header, so a longer header is skipped whole.
  const auto* bytes = reinterpret_cast<const BYTE*>(lpData) + header.dwSize;
  for (DWORD at = 0; at < header.nCount; ++at) {
    RECT rectangle;
    std::memcpy(&rectangle, bytes + size_t{at} * sizeof(RECT), sizeof rectangle);
    rectangles[at] = RECTL{rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
  }
  std::optional<Region> region = TransformedRegion(rectangles, transform);
  if (!region) return nullptr;
  return InsertRegion(std::move(*region));
}
