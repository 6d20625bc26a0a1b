// Text records: one JR_TEXT per text output call, after the font and clip records it refers to.
// The glyphs' positions are kept as the first glyph's position and advances along the baseline;
// the character codes are the string as the application passed it, or the glyph handles when the
// engine gives no string.
#include <cstring>

#include "recorder/recorder-private.h"

namespace {

// Turns one text output call into a JR_TEXT record on the device's stream. jfTextOut gathers the
// glyphs into a GlyphList, has jfTextAdvances reduce their positions to a start point, advances
// and a baseline offset, and hands that offset to jfWriteFont. The font and clip references are
// obtained before the record type is written, because both belong in the head and may need records
// of their own. A failure up to that point ends the call without a text record; after it, the
// result rests on the device state's stickyError.
constexpr LONG kErrorOutOfMemory = 14;
constexpr ULONG kNoSolidColour = 0xFFFFFFFF;
// Keeps the ULONG byte counts of the glyph, advance and code buffers from wrapping. Gather refuses
// a longer string, which jfTextOut reports as out of memory.
constexpr ULONG kMostGlyphs = 0x1000000;

enum class Direction { kHorizontal, kVertical, kOther };

// Horizontal wins when both accelerator flags are set.
Direction DirectionOf(const STROBJ* text) {
  if (text->flAccel & SO_HORIZONTAL) return Direction::kHorizontal;
  if (text->flAccel & SO_VERTICAL) return Direction::kVertical;
  return Direction::kOther;
}

// The rounded-up length of a vector: the smallest integer whose square is at least the sum of
// the squares.
ULONG CeilingLength(LONGLONG x, LONGLONG y) {
  ULONGLONG squares = ULONGLONG(x * x) + ULONGLONG(y * y);
  ULONGLONG root = jfIntSqrt(squares);
  // jfIntSqrt rounds to the nearest; step to the ceiling.
  while (root > 0 && (root - 1) * (root - 1) >= squares) --root;
  while (root * root < squares) ++root;
  return root > 0xFFFFFFFFull ? 0xFFFFFFFFu : ULONG(root);
}

// Along a known axis the other coordinate is ignored. Otherwise a step with dx or dy 0 has an
// exact length without a root, and a slanted one is rounded up: (1,1) gives 2. The differences are
// taken in 64 bits so that far-apart points do not wrap, and the result is capped at the largest
// LONG.
LONG DistanceBetween(Direction direction, const POINTL& from, const POINTL& to) {
  LONGLONG dx = LONGLONG(to.x) - from.x;
  LONGLONG dy = LONGLONG(to.y) - from.y;
  LONGLONG distance;
  if (direction == Direction::kHorizontal)
    distance = dx < 0 ? -dx : dx;
  else if (direction == Direction::kVertical)
    distance = dy < 0 ? -dy : dy;
  else if (dx == 0 || dy == 0)
    distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
  else
    distance = CeilingLength(dx, dy);
  return distance > 0x7FFFFFFF ? 0x7FFFFFFF : LONG(distance);
}

// The glyphs of the string: handles and positions, gathered from the engine's enumeration.
class GlyphList {
 public:
  ~GlyphList() { pdlFree(glyphs_); }
  // Call it once per list, as it replaces glyphs_ without freeing an earlier buffer. An empty
  // string succeeds without allocating, so glyphs_ stays null and must not be indexed.
  bool Gather(STROBJ* text) {
    count_ = 0;
    if (text->cGlyphs == 0) return true;
    if (text->cGlyphs > kMostGlyphs) return false;
    glyphs_ = static_cast<GLYPHPOS*>(pdlAlloc(text->cGlyphs * ULONG(sizeof(GLYPHPOS))));
    if (!glyphs_) return false;
    // With pgp set the engine already holds the whole string in one array; otherwise the glyphs
    // come in batches.
    if (text->pgp) {
      memcpy(glyphs_, text->pgp, text->cGlyphs * sizeof(GLYPHPOS));
      count_ = text->cGlyphs;
      return true;
    }
    STROBJ_vEnumStart(text);
    BOOL more;
    do {
      ULONG count = 0;
      GLYPHPOS* batch = nullptr;
      more = STROBJ_bEnum(text, &count, &batch);
      // An enumeration that stops early still succeeds, so count() may be below cGlyphs and
      // callers must go by count().
      if (!batch) break;
      // The buffer holds cGlyphs entries, so a batch that would run past its end is cut.
      if (count > text->cGlyphs - count_) count = text->cGlyphs - count_;
      memcpy(glyphs_ + count_, batch, count * sizeof(GLYPHPOS));
      count_ += count;
    } while (more && count_ < text->cGlyphs);
    return true;
  }
  ULONG count() const { return count_; }
  const GLYPHPOS& operator[](ULONG i) const { return glyphs_[i]; }

 private:
  GLYPHPOS* glyphs_ = nullptr;
  ULONG count_ = 0;
};

// The far edge of the background box from the last glyph, in the writing direction.
LONG LastAdvance(const STROBJ* text, Direction direction, const POINTL& last) {
  bool reversed = text->flAccel & SO_REVERSED;
  const RECTL& box = text->rclBkGround;
  LONG advance = 1;
  if (direction == Direction::kHorizontal)
    advance = reversed ? box.left - last.x : box.right - last.x;
  else if (direction == Direction::kVertical)
    advance = reversed ? box.top - last.y : box.bottom - last.y;
  else
    return 1;
  // The last advance is signed and is never 0: an edge that coincides with the last glyph gives
  // one unit in the writing direction.
  if (advance == 0) return reversed ? -1 : 1;
  return advance;
}

// The array ends with an all-zero rectangle, which is not counted.
ULONG ExtraRectangleCount(const RECTL* extra) {
  if (!extra) return 0;
  ULONG count = 0;
  while (extra[count].left || extra[count].top || extra[count].right || extra[count].bottom)
    ++count;
  return count;
}

}  // namespace

// Needs at least one glyph, and room for `count` advances. Each distance is measured from the
// first glyph and the advance is the difference of two distances, so rounding does not add up:
// glyphs at (0,0), (1,1), (2,2), (3,3) have distances 2, 3, 5 and advances 2, 1, 2. An advance is
// negative when a glyph lies nearer to the first than the one before it.
BOOL jfTextAdvances(STROBJ* text, const GlyphPositions& glyphs, LONG* advances, POINTL* first,
                    POINTL* baseline) {
  Direction direction = DirectionOf(text);
  ULONG count = glyphs.count;
  *first = glyphs.positions[0].ptl;
  *baseline = {0, 0};
  bool reversed = text->flAccel & SO_REVERSED;
  LONG increment = LONG(text->ulCharInc);
  if (reversed) increment = -increment;
  LONG largest = 0;
  LONG previous = 0;
  POINTL last = *first;
  for (ULONG i = 1; i < count; ++i) {
    POINTL position = glyphs.positions[i].ptl;
    // With a fixed increment along an axis the positions are computed, not read from the list:
    // first x 100, increment 10, reversed, puts glyph 2 at x 80. Slanted text uses the listed
    // positions even then.
    if (text->ulCharInc && direction == Direction::kHorizontal)
      position = {LONG(first->x + LONGLONG(increment) * i), first->y};
    else if (text->ulCharInc && direction == Direction::kVertical)
      position = {first->x, LONG(first->y + LONGLONG(increment) * i)};
    LONG distance = DistanceBetween(direction, *first, position);
    advances[i - 1] = distance - previous;
    previous = distance;
    // The baseline is the offset to the farthest glyph, the first of equals; it stays (0,0) for a
    // single glyph.
    if (distance > largest) {
      largest = distance;
      *baseline = {position.x - first->x, position.y - first->y};
    }
    last = position;
  }
  advances[count - 1] = LastAdvance(text, direction, last);
  return TRUE;
}

BOOL jfTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
               RECTL* opaque, BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL*, MIX mix) {
  CorePdev* device = jfDeviceOf(surface);
  JobFinishingState* state = jfStateOf(device);
  if (!jfBeginDrawing(device) || !text) return FALSE;
  GlyphList list;
  bool glyphData = font && text->cGlyphs > 0;
  if (glyphData && !list.Gather(text)) {
    EngSetLastError(kErrorOutOfMemory);
    return FALSE;
  }
  // The enumeration may have delivered nothing; jfTextAdvances and list[0] need a glyph. The
  // record is then written with cGlyphs 0, and can still carry its rectangles.
  glyphData = glyphData && list.count() > 0;

  TextRecordHead head = {};
  head.wMix = WORD(mix);
  head.wAccelerator = WORD(text->flAccel & kTextAcceleratorMask);
  head.bFlags = kTextAdvances;
  ULONG count = glyphData ? list.count() : 0;
  LONG* advances = nullptr;
  WORD* codes = nullptr;
  if (glyphData) {
    // One block holds both arrays, the LONGs first so that both are aligned: 3 glyphs take 12
    // bytes of advances and 6 of codes. Freeing `advances` frees the codes too.
    advances = static_cast<LONG*>(pdlAlloc(count * ULONG(sizeof(LONG) + sizeof(WORD))));
    if (!advances) {
      EngSetLastError(kErrorOutOfMemory);
      return FALSE;
    }
    codes = reinterpret_cast<WORD*>(advances + count);
    GlyphPositions glyphs = {count, &list[0]};
    POINTL first, baseline;
    jfTextAdvances(text, glyphs, advances, &first, &baseline);
    head.x = first.x;
    head.y = first.y;
    // Without the string the codes are the glyph handles, and the accelerators say so.
    for (ULONG i = 0; i < count; ++i)
      codes[i] = text->pwszOrg ? WORD(text->pwszOrg[i]) : WORD(list[i].hg);
    if (!text->pwszOrg) head.wAccelerator |= kTextGlyphIndices;
    ULONG fontReference = 0;
    if (!jfWriteFont(device, font, &baseline, &fontReference)) {
      pdlFree(advances);
      return FALSE;
    }
    head.dwFont = fontReference;
  }
  head.cGlyphs = count;
  if (foreground && foreground->iSolidColor != kNoSolidColour)
    head.dwTextColour = jfDeviceColour(state, foreground->iSolidColor);
  // Only a solid brush gives an opaque rectangle, since the head has room for a colour and not a
  // pattern.
  bool opaqueRect = opaque && opaqueBrush && opaqueBrush->iSolidColor != kNoSolidColour;
  if (opaqueRect) {
    head.bFlags |= kTextOpaqueRect;
    head.dwBackgroundColour = jfDeviceColour(state, opaqueBrush->iSolidColor);
  }
  if (text->ulCharInc) head.bFlags |= kTextFixedIncrement;
  ULONG extraCount = ExtraRectangleCount(extra);
  if (extraCount) head.bFlags |= kTextExtraRects;
  ULONG clipReference = 0;
  if (!jfGetClipRef(device, clip, &clipReference)) {
    pdlFree(advances);
    return FALSE;
  }
  head.dwClip = clipReference;
  // Unlike jfWriteFont and jfGetClipRef, this call returns nonzero on failure.
  if (jfWriteRecordType(device, JR_TEXT)) {
    pdlFree(advances);
    return FALSE;
  }
  // The parts after the head have no tags, so their order and conditions must stay in step with
  // bFlags and cGlyphs: opaque rectangle, codes, advances, increment, then the extra rectangles
  // behind their count.
  jfWriteBytes(device, &head, sizeof head);
  if (opaqueRect) jfWriteBytes(device, opaque, sizeof(RECTL));
  if (head.dwFont && count) jfWriteBytes(device, codes, count * ULONG(sizeof(WORD)));
  jfWriteBytes(device, advances, count * ULONG(sizeof(LONG)));
  if (text->ulCharInc) jfWriteBytes(device, &text->ulCharInc, sizeof(ULONG));
  if (extraCount) {
    jfWriteBytes(device, &extraCount, sizeof extraCount);
    jfWriteBytes(device, extra, extraCount * ULONG(sizeof(RECTL)));
  }
  pdlFree(advances);
  // The jfWriteBytes results are not looked at one by one; the state's error decides for all of
  // them.
  return state->stickyError == 0;
}
