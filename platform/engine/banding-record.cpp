// The recorded calls of a banding page: each call keeps copies of its objects (the clip's
// rectangles, the path's figures, line attributes, transform, colour adjustment, the bits of its
// source and mask bitmaps, its brushes and colour translation) and, for each band, makes the
// objects of that band from them: the clip cut to the band, targets and paths moved by the
// band's origin, brush origins as given.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <platform/engine-objects.h>

#include "engine/bitmap-private.h"
#include "engine/dispatch-private.h"
#include "engine/engine-private.h"
#include "engine/font-private.h"
#include "engine/path-private.h"

namespace platform::engine {
namespace {

// Takes page coordinates to band coordinates by subtracting the band's origin. For a band starting
// at (0, 256), a rectangle with top 300 and bottom 400 becomes 44 to 144. One that starts above
// the band gets a negative top, and the clip cuts it.
RECTL Moved(const RECTL& r, POINTL band) {
  return {r.left - band.x, r.top - band.y, r.right - band.x, r.bottom - band.y};
}

// Swaps reversed edges so that a mirrored rectangle can be tested. Overlap would report no overlap
// for a rectangle whose right edge is less than its left.
RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Right and bottom edges are exclusive, so rectangles that merely touch do not overlap: rows 0 to
// 256 and 256 to 512 give 256 < 256, which is false. An empty or reversed rectangle overlaps
// nothing.
bool Overlap(const RECTL& a, const RECTL& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The band's pixels in page coordinates.
RECTL BandArea(SURFOBJ* target, POINTL band) {
  // The extent is that of the target surface itself, so the area can reach past the end of the
  // page on the last band.
  return {band.x, band.y, band.x + target->sizlBitmap.cx, band.y + target->sizlBitmap.cy};
}

// Keeps the clip in page coordinates so that each band can be cut from the same rectangles. "No
// clip" and "a clip with no rectangles" are different states: the first draws on the whole band,
// the second makes ForBand return null.
class ClipCopy {
 public:
  // The rectangles are read out here because the caller's clip object need not outlive the
  // recorded call. A null or DC_TRIVIAL clip leaves everything_ true and stores no rectangles.
  explicit ClipCopy(CLIPOBJ* clip) {
    if (!clip || clip->iDComplexity == DC_TRIVIAL) return;
    everything_ = false;
    rectangles_ = ClipRectangles(clip, clip->rclBounds);
  }

  // The clip within the band, relative to it; null when none of it lies in the band.
  std::unique_ptr<ClipObject> ForBand(SURFOBJ* target, POINTL band) const {
    RECTL area = BandArea(target, band);
    // The band in its own coordinates, which is (0, 0) to the target's width and height.
    RECTL local = Moved(area, band);
    std::vector<RECTL> pieces;
    if (everything_) pieces.push_back(local);
    for (const RECTL& rectangle : rectangles_) {
      if (!Overlap(rectangle, area)) continue;
      // Cut in page coordinates first and moved afterwards. With an 800 by 256 band at (0, 256),
      // the rectangle (10, 200, 50, 300) is cut to (10, 256, 50, 300) and stored as (10, 0, 50,
      // 44).
      RECTL piece{std::max(rectangle.left, area.left), std::max(rectangle.top, area.top),
                  std::min(rectangle.right, area.right), std::min(rectangle.bottom, area.bottom)};
      pieces.push_back(Moved(piece, band));
    }
    // Null tells Call::Play to skip the band, which keeps it apart from a clip that covers the
    // whole band.
    if (pieces.empty()) return nullptr;
    // The bounds handed over are the whole band, not the union of the pieces; the pieces alone
    // carry the exact shape.
    return std::make_unique<ClipObject>(local, std::move(pieces));
  }

 private:
  // True while there is nothing to clip by; rectangles_ is then empty and not consulted for the
  // shape.
  bool everything_ = true;
  std::vector<RECTL> rectangles_;  // page coordinates
};

// A source or mask: an engine bitmap with a copy of the bits; a surface without bits of its
// own (a device's) is used as it is.
class SurfaceCopy {
 public:
  explicit SurfaceCopy(SURFOBJ* original) : object_(original) {
    if (!IsEngineBitmap(original)) return;
    // Cleared before the copy is attempted, so that a failed copy or a failed lock leaves null
    // behind for Failed to see.
    object_ = nullptr;
    handle_ = CopyBitmap(original);
    if (handle_) object_ = EngLockSurface(handle_);
  }
  // Releases just what the constructor made. A surface used as it is has no handle_ here and is
  // left alone; a copy must be unlocked before it is deleted.
  ~SurfaceCopy() {
    if (!handle_) return;
    if (object_) EngUnlockSurface(object_);
    EngDeleteSurface(handle_);
  }
  // The destructor unlocks and deletes the bitmap, so a second object holding the same handle
  // would do both twice.
  SurfaceCopy(const SurfaceCopy&) = delete;
  SurfaceCopy& operator=(const SurfaceCopy&) = delete;

  // A null original is a call without that surface, not a failure.
  bool Failed(SURFOBJ* original) const { return original && !object_; }
  // The pointer is borrowed from this object, or is the caller's own surface when no copy was
  // made; in that case the surface has to exist until the page has been played.
  SURFOBJ* Get() const { return object_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* object_ = nullptr;
};

// A brush for the band surface, painting what the recorded brush painted: a copy of the
// engine's brush object, or, for a brush object of someone else's, its solid colour.
std::unique_ptr<BrushObject> CopyBrush(BRUSHOBJ* brush, SURFOBJ* target, bool* failed) {
  *failed = false;
  // No brush is a valid result, so callers must look at *failed rather than at the returned
  // pointer to find an error.
  if (!brush) return nullptr;
  if (LiveStates<BrushObject::State>::Find(brush)) {
    std::unique_ptr<BrushObject> copy = BrushObject::CopyOf(brush);
    *failed = !copy;
    return copy;
  }
  if (brush->iSolidColor == 0xFFFFFFFF) {
    // A pattern that only its maker can read cannot be drawn again later.
    *failed = true;
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // The brush is built against the surface given at recording time. Without a device record the
  // device and palette keep their defaults.
  BrushTarget where;
  where.surface = target;
  if (auto device = LookupEngineObject<DeviceRecord>(target->hdev)) {
    where.device = device->device;
    where.palette = device->information.hpalDefault;
  }
  BrushDescription solid;
  // This value is a starting point for the constructor; the realised colour is overwritten below.
  solid.color = brush->iSolidColor;
  auto copy = std::make_unique<BrushObject>(solid, where);
  // The colour stays exactly the one the call was given, in the target's form.
  copy->Get()->iSolidColor = brush->iSolidColor;
  // Goes together with iSolidColor: the flags say how that value is to be read, so both must come
  // from the same brush.
  copy->Get()->flColorType = brush->flColorType;
  return copy;
}

// A colour translation for the replay: a copy of the engine's translation; of someone else's,
// what its flags and table say.
std::unique_ptr<Translation> CopyTranslation(XLATEOBJ* translation, bool* failed) {
  *failed = false;
  // As with brushes, a null result with *failed false means that the call had no translation.
  if (!translation) return nullptr;
  if (LiveStates<Translation::State>::Find(translation)) {
    std::unique_ptr<Translation> copy = Translation::CopyOf(translation);
    *failed = !copy;
    return copy;
  }
  PaletteDescription rgb;
  rgb.mode = PAL_RGB;
  // Same description on both sides, so pixel values pass through unchanged, as the trivial flag
  // promises.
  if (translation->flXlate & XO_TRIVIAL) return std::make_unique<Translation>(rgb, rgb);
  // The table is read only when the flag, the pointer and an entry count from 1 to 65536 all
  // agree; anything else falls through to the unsupported case.
  if ((translation->flXlate & XO_TABLE) && translation->pulXlate && translation->cEntries &&
      translation->cEntries <= 65536) {
    PaletteDescription indexed;
    indexed.mode = PAL_INDEXED;
    // The zero colours serve to give the new translation a table of the right length. What it
    // computes from them is replaced by the given entries just below, so the copy needs room for
    // cEntries values there.
    indexed.colors.assign(translation->cEntries, 0);
    auto copy = std::make_unique<Translation>(indexed, rgb);
    std::copy(translation->pulXlate, translation->pulXlate + translation->cEntries,
              copy->Get()->pulXlate);
    return copy;
  }
  // A computed mapping that only its maker knows cannot be applied again later.
  *failed = true;
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

// Makes a description that no longer depends on the caller's memory. The style array is copied by
// value; with a null pstyle the description's style stays empty and cstyle is ignored.
LineDescription DescribeLine(const LINEATTRS& line) {
  LineDescription description;
  description.flags = line.fl;
  description.join = line.iJoin;
  description.endCap = line.iEndCap;
  description.width = line.elWidth;
  description.miterLimit = line.eMiterLimit;
  if (line.pstyle) description.style.assign(line.pstyle, line.pstyle + line.cstyle);
  // The dash position at the start of the line, from which the replay on a band begins.
  description.styleState = line.elStyleState;
  return description;
}

// The objects every kind of call may have, copied.
struct Objects {
  ClipCopy clip;
  // When set, Call::Play skips bands that it misses. Paints and paths leave it unset and rely on
  // the clip alone.
  std::optional<RECTL> targetRectangle;
  std::optional<RECTL> sourceRectangle;
  // An empty optional stands for a null pointer in the recorded call, and Pointer turns it back
  // into one.
  std::optional<POINTL> sourcePoint, maskPoint, brushOrigin, halftoneOrigin;
  std::optional<COLORADJUSTMENT> colorAdjustment;
  std::unique_ptr<SurfaceCopy> source, mask;
  // Blits and paints use brush alone. Paths keep the stroke brush in brush and the fill brush in
  // fillBrush; text keeps its foreground and opaque brushes there in the same order.
  std::unique_ptr<BrushObject> brush, fillBrush;
  std::unique_ptr<Translation> translation;
  std::vector<Figure> figures;
  std::optional<LineDescription> line;
  std::optional<XFORML> transform;
  std::optional<StringDescription> string;
  std::unique_ptr<FontObject> font;
  std::vector<RECTL> extraRectangles;  // with the all-zero one that ends them
  std::optional<RECTL> opaqueRectangle;

  explicit Objects(CLIPOBJ* given) : clip(given) {}

  // Points into the stored value, so it is valid as long as the Objects are.
  static POINTL* Pointer(std::optional<POINTL>& point) { return point ? &*point : nullptr; }
  static std::optional<POINTL> Copy(const POINTL* point) {
    return point ? std::optional<POINTL>(*point) : std::nullopt;
  }
};

// One recorded call of any kind: the copied objects plus a function that knows which drawing
// operation to run with them. The objects stay here between bands, so a player changes coordinates
// in local copies, not in the record.
class Call final : public RecordedCall {
 public:
  using Player = std::function<BOOL(Objects&, SURFOBJ*, POINTL, CLIPOBJ*)>;
  Call(std::unique_ptr<Objects> objects, Player player)
      : objects_(std::move(objects)), player_(std::move(player)) {}

  // A band that the call does not touch counts as success, because PlayBand takes FALSE as a
  // failed drawing call. The rectangle test comes first and spares building a clip that would not
  // be used.
  BOOL Play(SURFOBJ* target, POINTL band) override {
    Objects& objects = *objects_;
    if (objects.targetRectangle &&
        !Overlap(Ordered(*objects.targetRectangle), BandArea(target, band)))
      return TRUE;
    std::unique_ptr<ClipObject> clip = objects.clip.ForBand(target, band);
    if (!clip) return TRUE;
    // The clip object is owned by this function and ends when the player returns.
    return player_(objects, target, band, clip->Get());
  }

 private:
  std::unique_ptr<Objects> objects_;
  Player player_;
};

// The objects shared by the blits, or null with the last error set.
std::unique_ptr<Objects> BlitObjects(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                     XLATEOBJ* translation, BRUSHOBJ* brush) {
  auto objects = std::make_unique<Objects>(clip);
  bool failed = false;
  // Both holders are made even for a null surface, so players can call Get on source and mask
  // without testing them first.
  objects->source = std::make_unique<SurfaceCopy>(source);
  objects->mask = std::make_unique<SurfaceCopy>(mask);
  if (objects->source->Failed(source) || objects->mask->Failed(mask)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The copy functions reset the shared flag on entry, so it has to be tested after each call,
  // before the next one clears it.
  objects->translation = CopyTranslation(translation, &failed);
  if (failed) return nullptr;
  objects->brush = CopyBrush(brush, target, &failed);
  if (failed) return nullptr;
  return objects;
}

// Lets an absent object be passed on as a null pointer; the held object keeps ownership.
template <class T>
auto Get(const std::unique_ptr<T>& object) -> decltype(object->Get()) {
  return object ? object->Get() : nullptr;
}

}  // namespace

std::unique_ptr<RecordedCall> RecordBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                                           CLIPOBJ* clip, XLATEOBJ* translation,
                                           RECTL* targetRectangle, POINTL* sourcePoint,
                                           POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                                           ROP4 rop4) {
  auto objects = BlitObjects(target, source, mask, clip, translation, brush);
  if (!objects) return nullptr;
  // The target rectangle is required and read at once; the three points may be null.
  objects->targetRectangle = *targetRectangle;
  objects->sourcePoint = Objects::Copy(sourcePoint);
  objects->maskPoint = Objects::Copy(maskPoint);
  objects->brushOrigin = Objects::Copy(brushOrigin);
  return std::make_unique<Call>(std::move(objects), [rop4](Objects& o, SURFOBJ* band, POINTL origin,
                                                           CLIPOBJ* clip) {
    // Just the rectangle moves. The source and mask points belong to its top left corner, and
    // EngBitBlt takes their offset from that corner. With top 200, source y 0 and a band at 256,
    // the top becomes -56 and the offset 56, so band row 0 reads source row 56, the same as page
    // row 256 would.
    RECTL rectangle = Moved(*o.targetRectangle, origin);
    return PerformBitBlt(band, o.source->Get(), o.mask->Get(), clip, Get(o.translation), &rectangle,
                         Objects::Pointer(o.sourcePoint), Objects::Pointer(o.maskPoint),
                         Get(o.brush), Objects::Pointer(o.brushOrigin), rop4, origin);
  });
}

std::unique_ptr<RecordedCall> RecordCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip,
                                             XLATEOBJ* translation, RECTL* targetRectangle,
                                             POINTL* sourcePoint) {
  auto objects = BlitObjects(target, source, nullptr, clip, translation, nullptr);
  if (!objects) return nullptr;
  objects->targetRectangle = *targetRectangle;
  // Unlike in RecordBitBlt, the source point is required here.
  objects->sourcePoint = *sourcePoint;
  return std::make_unique<Call>(std::move(objects), [](Objects& o, SURFOBJ* band, POINTL origin,
                                                       CLIPOBJ* clip) {
    RECTL rectangle = Moved(*o.targetRectangle, origin);
    return PerformCopyBits(band, o.source->Get(), clip, Get(o.translation), &rectangle,
                           Objects::Pointer(o.sourcePoint));
  });
}

std::unique_ptr<RecordedCall> RecordStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask,
                                               CLIPOBJ* clip, XLATEOBJ* translation,
                                               COLORADJUSTMENT* colorAdjustment,
                                               POINTL* halftoneOrigin, RECTL* targetRectangle,
                                               RECTL* sourceRectangle, POINTL* maskPoint,
                                               ULONG mode) {
  auto objects = BlitObjects(target, source, mask, clip, translation, nullptr);
  if (!objects) return nullptr;
  objects->targetRectangle = *targetRectangle;  // as given: a mirrored one stays mirrored
  objects->sourceRectangle = *sourceRectangle;
  objects->maskPoint = Objects::Copy(maskPoint);
  objects->halftoneOrigin = Objects::Copy(halftoneOrigin);
  if (colorAdjustment) objects->colorAdjustment = *colorAdjustment;
  return std::make_unique<Call>(std::move(objects), [mode](Objects& o, SURFOBJ* band, POINTL origin,
                                                           CLIPOBJ* clip) {
    // The whole rectangle is passed with the whole source rectangle, and the clip limits the
    // drawing. Cutting both to the band instead could change the scale or its rounding from band
    // to band. Both edges shift by the same amount, so reversed edges stay reversed.
    RECTL rectangle = Moved(*o.targetRectangle, origin);
    // A fresh copy for each band, so a change made through the pointer would not reach the record.
    RECTL from = *o.sourceRectangle;
    COLORADJUSTMENT* adjustment = o.colorAdjustment ? &*o.colorAdjustment : nullptr;
    return PerformStretchBlt(band, o.source->Get(), o.mask->Get(), clip, Get(o.translation),
                             adjustment, Objects::Pointer(o.halftoneOrigin), &rectangle, &from,
                             Objects::Pointer(o.maskPoint), mode, origin);
  });
}

std::unique_ptr<RecordedCall> RecordPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush,
                                          POINTL* brushOrigin, MIX mix) {
  auto objects = std::make_unique<Objects>(clip);
  bool failed = false;
  objects->brush = CopyBrush(brush, target, &failed);
  if (failed) return nullptr;
  // No target rectangle is set: a paint covers its clip, which already decides the bands it is
  // drawn on.
  objects->brushOrigin = Objects::Copy(brushOrigin);
  return std::make_unique<Call>(std::move(objects), [mix](Objects& o, SURFOBJ* band, POINTL origin,
                                                          CLIPOBJ* clip) {
    return PerformPaint(band, clip, Get(o.brush), Objects::Pointer(o.brushOrigin), mix, origin);
  });
}

std::unique_ptr<RecordedCall> RecordPath(PathOperation operation, SURFOBJ* target, PATHOBJ* path,
                                         CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* strokeBrush,
                                         LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                                         MIX mix, FLONG options) {
  auto objects = std::make_unique<Objects>(clip);
  bool failed = false;
  objects->brush = CopyBrush(strokeBrush, target, &failed);
  if (failed) return nullptr;
  objects->fillBrush = CopyBrush(fillBrush, target, &failed);
  if (failed) return nullptr;
  objects->figures = ReadFigures(path);
  objects->brushOrigin = Objects::Copy(brushOrigin);
  if (line) {
    // Must come before the CosmeticStroke call below, which advances the caller's style state.
    // Taken afterwards, the description would start the replayed dashes where the line ends.
    objects->line = DescribeLine(*line);
    // The caller's style goes on as if the line had been drawn now.
    if (!(line->fl & LA_GEOMETRIC)) {
      // The spans are unwanted; the stroke is run over an empty rectangle for its effect on the
      // style state.
      std::vector<Span> none;
      CosmeticStroke(objects->figures, line, SurfaceStyleSteps(target), RECTL{}, &none);
    }
  }
  if (transform) {
    XFORML form{};
    if (XFORMOBJ_iGetXform(transform, &form) != DDI_ERROR) objects->transform = form;
  }
  return std::make_unique<Call>(
      std::move(objects),
      [operation, mix, options](Objects& o, SURFOBJ* band, POINTL origin, CLIPOBJ* clip) {
        // Path coordinates are fixed point with 16 units to a pixel, so a band at (0, 256) moves
        // the figures by (0, -4096).
        auto moved = PathFromFigures(o.figures, POINTFIX{-origin.x * 16, -origin.y * 16});
        std::unique_ptr<LineAttributes> line;
        // Made anew for each band so that dashes start from the recorded state. A shared object
        // would carry the position reached on one band into the next.
        if (o.line) line = std::make_unique<LineAttributes>(*o.line);
        std::unique_ptr<TransformObject> transform;
        if (o.transform) {
          // Works on a copy, since subtracting from the stored transform would add up the origins
          // of successive bands. A translation eDy of 300 becomes 44 on a band at 256.
          XFORML form = *o.transform;
          form.eDx -= static_cast<FLOATL>(origin.x);
          form.eDy -= static_cast<FLOATL>(origin.y);
          transform = std::make_unique<TransformObject>(form);
        }
        POINTL* brushOrigin = Objects::Pointer(o.brushOrigin);
        switch (operation) {
          case PathOperation::Stroke:
            return PerformStrokePath(band, moved->Get(), clip, Get(transform), Get(o.brush),
                                     brushOrigin, Get(line), mix, origin);
          case PathOperation::Fill:
            return PerformFillPath(band, moved->Get(), clip, Get(o.fillBrush), brushOrigin, mix,
                                   options, origin);
          case PathOperation::StrokeAndFill:
            return PerformStrokeAndFillPath(band, moved->Get(), clip, Get(transform), Get(o.brush),
                                            Get(line), Get(o.fillBrush), brushOrigin, mix, options,
                                            origin);
        }
        // Reached only if the operation is none of the three above.
        return FALSE;
      });
}

std::unique_ptr<RecordedCall> RecordTextOut(SURFOBJ* target, STROBJ* string, FONTOBJ* font,
                                            CLIPOBJ* clip, RECTL* extraRectangles,
                                            RECTL* opaqueRectangle, BRUSHOBJ* foreground,
                                            BRUSHOBJ* opaque, POINTL* brushOrigin, MIX mix) {
  auto objects = std::make_unique<Objects>(clip);
  bool failed = false;
  objects->brush = CopyBrush(foreground, target, &failed);
  if (failed) return nullptr;
  objects->fillBrush = CopyBrush(opaque, target, &failed);
  if (failed) return nullptr;
  objects->brushOrigin = Objects::Copy(brushOrigin);
  StringDescription description;
  if (!DescribeString(string, &description)) return nullptr;
  // The font is copied along with the string because the string object of each band is built on
  // it.
  objects->font = FontObject::CopyOf(font);
  if (!objects->font) return nullptr;
  // A band the string's box, its opaque rectangle and its extra rectangles miss is not
  // offered the string; a string without a box is offered every band.
  RECTL bounds = description.background;
  auto include = [&](const RECTL& given) {
    // Orders the edges before the union, so a reversed rectangle still widens the bounds; an empty
    // one adds nothing.
    RECTL r = Ordered(given);
    if (IsEmptyRect(r)) return;
    bounds = IsEmptyRect(bounds)
                 ? r
                 : RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                         std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
  };
  // Decided before the other rectangles are added. Otherwise a string without a box but with an
  // opaque rectangle would seem bounded by that rectangle, and bands holding glyphs outside it
  // would be skipped.
  bool bounded = !IsEmptyRect(Ordered(bounds));
  if (opaqueRectangle) {
    objects->opaqueRectangle = *opaqueRectangle;
    include(*opaqueRectangle);
  }
  if (extraRectangles) {
    // The list has no count: an all-zero rectangle ends it, and the limit stops the reading if
    // none is found.
    for (size_t at = 0; at < kMostExtraRectangles; ++at) {
      const RECTL& extra = extraRectangles[at];
      if (!extra.left && !extra.top && !extra.right && !extra.bottom) break;
      objects->extraRectangles.push_back(extra);
      include(extra);
    }
    // The terminator is added whichever way the loop ended, so the stored list is always closed
    // and the replay can tell its last entry from the real ones.
    objects->extraRectangles.push_back(RECTL{0, 0, 0, 0});
  }
  if (bounded) objects->targetRectangle = bounds;
  objects->string = std::move(description);
  return std::make_unique<Call>(std::move(objects), [mix](Objects& o, SURFOBJ* band, POINTL origin,
                                                          CLIPOBJ* clip) {
    // A copy for this band, so the positions and the background are moved from page coordinates
    // each time rather than from the previous band's.
    StringDescription moved = *o.string;
    for (POINTL& position : moved.positions) {
      position.x -= origin.x;
      position.y -= origin.y;
    }
    moved.background = Moved(moved.background, origin);
    moved.batch = 0;
    StringObject string(moved, o.font->Get());
    std::vector<RECTL> extras = o.extraRectangles;
    // Leaves the last entry alone: moved by a band at (0, 256), the terminator would become (0,
    // -256, 0, -256) and no longer end the list. Writing the test as at + 1 also keeps an empty
    // list from wrapping around.
    for (size_t at = 0; at + 1 < extras.size(); ++at) extras[at] = Moved(extras[at], origin);
    std::optional<RECTL> opaque = o.opaqueRectangle;
    if (opaque) *opaque = Moved(*opaque, origin);
    return PerformTextOut(band, string.Get(), o.font->Get(), clip,
                          extras.empty() ? nullptr : extras.data(), opaque ? &*opaque : nullptr,
                          Get(o.brush), Get(o.fillBrush), Objects::Pointer(o.brushOrigin), mix,
                          origin);
  });
}

}  // namespace platform::engine
