// The engine's bit-block transfers on bitmaps: EngBitBlt with the full ROP4 (source, pattern,
// destination and a mask choosing between the foreground and background ROP3 per pixel) and
// EngCopyBits. The operations work on pixel values, after the source went through the colour
// translation, as the raster operations of the platform do; on one-bit targets they work on
// eight pixels at a time.
#include <winddi.h>

#include <algorithm>
#include <cstring>

#include "engine/bitmap-private.h"

namespace platform::engine {
namespace {

bool UsesSource(ULONG rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
bool UsesPattern(ULONG rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }
bool UsesDestination(ULONG rop3) { return ((rop3 >> 1) ^ rop3) & 0x55; }

// The bits of a row of a one-bit bitmap from pixel `x` on, eight pixels a byte, the first in the
// most significant bit, for `count` bytes, each byte passed through `translate`; pixels outside
// the row read as 0 before their translation. The bounds are checked once: the bytes that lie
// wholly inside the row are copied or shifted in plain loops, which the compiler vectorises.
template <class Translate>
void GatherBitsAs(const SURFOBJ* surface, const BYTE* row, LONG x, size_t count, BYTE* bits,
                  Translate translate) {
  LONG rowBytes = (surface->sizlBitmap.cx + 7) / 8;
  LONG at = x >> 3;  // rounds down for a negative x
  int shift = static_cast<int>(x & 7);
  auto byteAt = [&](LONG i) -> unsigned { return i >= 0 && i < rowBytes ? row[i] : 0; };
  auto edgeByte = [&](LONG i) {
    return translate(static_cast<BYTE>(((byteAt(at + i) << 8 | byteAt(at + i + 1)) << shift) >> 8));
  };
  // The output bytes [from, to) read only source bytes inside the row.
  LONG last = LONG(count);
  LONG from = std::clamp<LONG>(-at, 0, last);
  LONG to = std::clamp<LONG>(rowBytes - at - (shift ? 1 : 0), from, last);
  for (LONG i = 0; i < from; ++i) bits[i] = edgeByte(i);
  const BYTE* source = row + at;
  if (!shift) {
    for (LONG i = from; i < to; ++i) bits[i] = translate(source[i]);
  } else {
    for (LONG i = from; i < to; ++i)
      bits[i] = translate(static_cast<BYTE>((source[i] << shift) | (source[i + 1] >> (8 - shift))));
  }
  for (LONG i = to; i < last; ++i) bits[i] = edgeByte(i);
}

void GatherBits(const SURFOBJ* surface, const BYTE* row, LONG x, size_t count, BYTE* bits) {
  GatherBitsAs(surface, row, x, count, bits, [](BYTE b) { return b; });
}

// The translation of a one-bit source's pixels, a byte at a time: each bit of 0 becomes
// `zeroTo`'s bit, each bit of 1 `oneTo`'s (each 0x00 or 0xFF).
struct OneBitTranslation {
  BYTE zeroTo, oneTo;
  bool Identity() const { return zeroTo == 0x00 && oneTo == 0xFF; }
  bool Inverting() const { return zeroTo == 0xFF && oneTo == 0x00; }
  BYTE operator()(BYTE b) const { return static_cast<BYTE>((b & oneTo) | (~b & zeroTo)); }
};

// GatherBits with the translation applied as the bits are gathered; the common translations
// (none, inverting) get loops of their own.
void GatherTranslatedBits(const SURFOBJ* surface, const BYTE* row, LONG x, size_t count, BYTE* bits,
                          OneBitTranslation translation) {
  if (translation.Identity())
    GatherBits(surface, row, x, count, bits);
  else if (translation.Inverting())
    GatherBitsAs(surface, row, x, count, bits, [](BYTE b) { return static_cast<BYTE>(~b); });
  else
    GatherBitsAs(surface, row, x, count, bits, translation);
}

// A one-bit target drawn eight pixels at a time: for each row the source (translated), pattern
// and mask bits are gathered into bytes lined up with the target's, and the raster operations,
// which work bit by bit, are applied to whole bytes; the bytes at the ends keep the pixels
// outside the part. A source on the target's own bits is read a row ahead of its writing, the
// rows in the order that reads every source row before it is overwritten.
struct OneBitBlit {
  SURFOBJ* target;
  SURFOBJ* source;  // null without a source
  SURFOBJ* mask;    // null without a mask
  XLATEOBJ* translation;
  const BrushPainter* pattern;  // null without a pattern
  POINTL sourceOffset;          // source point minus target point
  POINTL maskOffset;
  ULONG foreground, background;

  void Draw(const RECTL& part) const {
    if (IsEmptyRect(part)) return;
    LONG firstByte = part.left >> 3, lastByte = (part.right - 1) >> 3;
    size_t count = size_t(lastByte - firstByte + 1);
    std::vector<BYTE> sourceBits(count), patternBits(count), maskBits(count);
    // A one-bit source translates by its two values; others pixel by pixel.
    bool oneBitSource = source && source->iBitmapFormat == BMF_1BPP;
    OneBitTranslation oneBit{0x00, 0xFF};
    if (oneBitSource) {
      oneBit.zeroTo = (TranslateColor(translation, 0) & 1) ? 0xFF : 0x00;
      oneBit.oneTo = (TranslateColor(translation, 1) & 1) ? 0xFF : 0x00;
    }
    bool solid = pattern && pattern->IsSolid();
    BYTE solidBits = solid && (pattern->SolidValue() & 1) ? 0xFF : 0x00;
    bool sameBits = source && source->pvScan0 == target->pvScan0;
    bool upwards = sameBits && sourceOffset.y < 0;
    bool copy = foreground == 0xCC && !mask;  // the most common blit: the source as it is
    // A copy from another one-bit bitmap of at least two bytes a row translates the source's
    // whole bytes straight into the target's row; only the end bytes, which keep the pixels
    // outside the part, go through a byte of their own.
    bool direct = copy && oneBitSource && !sameBits && count >= 2;
    for (LONG row = 0; row < part.bottom - part.top; ++row) {
      LONG y = upwards ? part.bottom - 1 - row : part.top + row;
      if (direct) {
        const BYTE* line = ScanLine(source, y + sourceOffset.y);
        LONG x = firstByte * 8 + sourceOffset.x;
        BYTE* into = ScanLine(target, y) + firstByte;
        BYTE first, last;
        GatherTranslatedBits(source, line, x, 1, &first, oneBit);
        GatherTranslatedBits(source, line, x + LONG(count - 1) * 8, 1, &last, oneBit);
        // The next source row is asked for ahead: a bottom-up source runs down through memory
        // row by row, which the processor's own prefetching follows poorly.
        if (row + 1 < part.bottom - part.top) {
          const BYTE* next = ScanLine(source, y + 1 + sourceOffset.y) + std::max<LONG>(x >> 3, 0);
          for (size_t at = 0; at < count; at += 64) __builtin_prefetch(next + at);
        }
        GatherTranslatedBits(source, line, x + 8, count - 2, into + 1, oneBit);
        BYTE firstKeep = static_cast<BYTE>(0xFF >> (part.left & 7));
        BYTE lastKeep = static_cast<BYTE>(0xFF << (7 - ((part.right - 1) & 7)));
        into[0] = static_cast<BYTE>((into[0] & ~firstKeep) | (first & firstKeep));
        into[count - 1] = static_cast<BYTE>((into[count - 1] & ~lastKeep) | (last & lastKeep));
        continue;
      }
      if (source) {
        const BYTE* line = ScanLine(source, y + sourceOffset.y);
        if (oneBitSource) {
          GatherTranslatedBits(source, line, firstByte * 8 + sourceOffset.x, count,
                               sourceBits.data(), oneBit);
        } else {
          std::fill(sourceBits.begin(), sourceBits.end(), 0);
          ULONG lastValue = 0, lastBit = TranslateColor(translation, 0) & 1;
          for (LONG x = part.left; x < part.right; ++x) {
            ULONG value = ReadPixel(source, x + sourceOffset.x, y + sourceOffset.y);
            if (value != lastValue)
              lastValue = value, lastBit = TranslateColor(translation, value) & 1;
            if (lastBit) sourceBits[size_t((x >> 3) - firstByte)] |= BYTE(0x80 >> (x & 7));
          }
        }
      }
      if (pattern && !solid) {
        std::fill(patternBits.begin(), patternBits.end(), 0);
        for (LONG x = part.left; x < part.right; ++x)
          if (pattern->ValueAt(x, y) & 1)
            patternBits[size_t((x >> 3) - firstByte)] |= BYTE(0x80 >> (x & 7));
      }
      if (mask) {
        const BYTE* line = ScanLine(mask, y + maskOffset.y);
        GatherBits(mask, line, firstByte * 8 + maskOffset.x, count, maskBits.data());
      }
      BYTE* out = ScanLine(target, y);
      if (copy) {
        // The source as it is: whole bytes copied, the end bytes keeping the pixels outside.
        BYTE* into = out + firstByte;
        auto merge = [&](size_t at, BYTE keep) {
          into[at] = static_cast<BYTE>((into[at] & ~keep) | (sourceBits[at] & keep));
        };
        BYTE firstKeep = static_cast<BYTE>(0xFF >> (part.left & 7));
        BYTE lastKeep = static_cast<BYTE>(0xFF << (7 - ((part.right - 1) & 7)));
        if (count == 1) {
          merge(0, firstKeep & lastKeep);
        } else {
          merge(0, firstKeep);
          memcpy(into + 1, sourceBits.data() + 1, count - 2);
          merge(count - 1, lastKeep);
        }
        continue;
      }
      for (size_t at = 0; at < count; ++at) {
        LONG byte = firstByte + LONG(at);
        BYTE keep = 0xFF;  // the part's pixels of this byte
        if (byte == firstByte) keep &= static_cast<BYTE>(0xFF >> (part.left & 7));
        if (byte == lastByte) keep &= static_cast<BYTE>(0xFF << (7 - ((part.right - 1) & 7)));
        ULONG p = solid ? solidBits : patternBits[at];
        ULONG d = out[byte];
        ULONG result = ApplyRop3(foreground, p, sourceBits[at], d);
        if (mask) {
          // Mask bits of 0 take the background operation.
          ULONG other = ApplyRop3(background, p, sourceBits[at], d);
          result = (result & maskBits[at]) | (other & ~ULONG{maskBits[at]});
        }
        out[byte] = static_cast<BYTE>((d & ~ULONG{keep}) | (result & keep));
      }
    }
  }
};

}  // namespace

ULONG ApplyRop3(ULONG rop3, ULONG pattern, ULONG source, ULONG destination) {
  // The operations drawing uses most, at once; any other from its truth table.
  switch (rop3) {
    case 0x00:
      return 0;
    case 0xFF:
      return 0xFFFFFFFF;
    case 0xCC:
      return source;
    case 0x33:
      return ~source;
    case 0xF0:
      return pattern;
    case 0x0F:
      return ~pattern;
    case 0xAA:
      return destination;
    case 0x55:
      return ~destination;
    case 0x88:
      return source & destination;
    case 0xEE:
      return source | destination;
    case 0x66:
      return source ^ destination;
    case 0x22:
      return ~source & destination;
    case 0xBB:
      return ~source | destination;
    case 0xC0:
      return pattern & source;
    case 0xA0:
      return pattern & destination;
    case 0xFA:
      return pattern | destination;
    case 0x5A:
      return pattern ^ destination;
    default:
      break;
  }
  ULONG result = 0;
  for (ULONG index = 0; index < 8; ++index) {
    if (!(rop3 >> index & 1)) continue;
    result |= ((index & 4) ? pattern : ~pattern) & ((index & 2) ? source : ~source) &
              ((index & 1) ? destination : ~destination);
  }
  return result;
}

ULONG MixToRop3(ULONG mix) {
  ULONG table = (mix - 1) & 0x0F;  // R2_* is its truth table over (pen, destination) plus 1
  ULONG rop3 = 0;
  for (ULONG index = 0; index < 8; ++index)
    if (table >> (((index >> 2) << 1) | (index & 1)) & 1) rop3 |= 1u << index;
  return rop3;
}

RECTL OrderedRect(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

}  // namespace platform::engine

using namespace platform::engine;

extern "C" BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                   XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc,
                                   POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  ULONG foreground = rop4 & 0xFF, background = (rop4 >> 8) & 0xFF;
  bool masked = foreground != background && psoMask;
  // Without a mask surface, two ROP3s are told apart by the brush's implicit mask (a hatch's
  // lines, a two-colour pattern's foreground); a brush without one takes the foreground ROP3
  // everywhere.
  BrushPainter painter;
  bool prepared = !psoMask && foreground != background && pbo &&
                  painter.Prepare(pbo, psoTrg, pptlBrush);
  bool implicitMask = prepared && painter.HasImplicitMask();
  if (!psoMask && !implicitMask) background = foreground;
  bool source = UsesSource(foreground) || UsesSource(background);
  bool pattern = UsesPattern(foreground) || UsesPattern(background);
  bool destination = UsesDestination(foreground) || UsesDestination(background) || masked ||
                     implicitMask;
  if (!IsEngineBitmap(psoTrg) || !prclTrg || (source && (!IsEngineBitmap(psoSrc) || !pptlSrc)) ||
      (masked && (psoMask->iBitmapFormat != BMF_1BPP || !psoMask->pvScan0)) || (pattern && !pbo)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pattern && !prepared && !painter.Prepare(pbo, psoTrg, pptlBrush)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  POINTL maskOrigin = pptlMask ? *pptlMask : POINTL{0, 0};

  RECTL target = OrderedRect(*prclTrg);
  RECTL surface{0, 0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy};
  // The parts of the target whose source (and mask) pixels lie inside their bitmaps.
  RECTL reach = IntersectRect(target, surface);
  if (source) {
    LONG dx = pptlSrc->x - target.left, dy = pptlSrc->y - target.top;
    reach = IntersectRect(reach,
                          RECTL{-dx, -dy, psoSrc->sizlBitmap.cx - dx, psoSrc->sizlBitmap.cy - dy});
  }
  if (masked) {
    LONG dx = maskOrigin.x - target.left, dy = maskOrigin.y - target.top;
    reach = IntersectRect(reach, RECTL{-dx, -dy, psoMask->sizlBitmap.cx - dx,
                                       psoMask->sizlBitmap.cy - dy});
  }
  ULONG bits = BitsPerPixel(psoTrg->iBitmapFormat);
  ULONG valueMask = bits >= 32 ? 0xFFFFFFFF : (1u << bits) - 1;
  bool sameBits = source && psoSrc->pvScan0 == psoTrg->pvScan0;

  std::vector<RECTL> parts = VisibleRectangles(pco, reach);
  // Fills that read neither source nor destination set whole rows at once.
  if (!source && !destination && (!pattern || painter.IsSolid())) {
    ULONG value = ApplyRop3(foreground, pattern ? painter.SolidValue() : 0, 0, 0) & valueMask;
    for (const RECTL& part : parts)
      for (LONG y = part.top; y < part.bottom; ++y)
        FillPixels(ScanLine(psoTrg, y), psoTrg->iBitmapFormat, part.left, part.right, value);
    ++psoTrg->iUniq;
    return TRUE;
  }
  // Copies between bitmaps of one format of whole bytes per pixel move whole rows.
  bool trivial = !pxlo || (pxlo->flXlate & XO_TRIVIAL);
  if (foreground == 0xCC && !masked && !implicitMask && trivial && bits >= 8 &&
      psoSrc->iBitmapFormat == psoTrg->iBitmapFormat) {
    size_t bytes = bits / 8;
    LONG dx = pptlSrc->x - target.left, dy = pptlSrc->y - target.top;
    for (const RECTL& part : parts) {
      LONG height = part.bottom - part.top;
      for (LONG row = 0; row < height; ++row) {
        // Upwards when the target lies below the source on the same bits.
        LONG y = (sameBits && dy < 0) ? part.bottom - 1 - row : part.top + row;
        memmove(ScanLine(psoTrg, y) + size_t(part.left) * bytes,
                ScanLine(psoSrc, y + dy) + size_t(part.left + dx) * bytes,
                size_t(part.right - part.left) * bytes);
      }
    }
    ++psoTrg->iUniq;
    return TRUE;
  }

  if (psoTrg->iBitmapFormat == BMF_1BPP && !implicitMask) {
    POINTL sourceOffset = source ? POINTL{pptlSrc->x - target.left, pptlSrc->y - target.top}
                                 : POINTL{0, 0};
    OneBitBlit blit{psoTrg,
                    source ? psoSrc : nullptr,
                    masked ? psoMask : nullptr,
                    pxlo,
                    pattern ? &painter : nullptr,
                    sourceOffset,
                    POINTL{maskOrigin.x - target.left, maskOrigin.y - target.top},
                    foreground,
                    background};
    for (const RECTL& part : parts) blit.Draw(part);
    ++psoTrg->iUniq;
    return TRUE;
  }

  for (const RECTL& part : parts) {
    LONG width = part.right - part.left;
    // A source on the target's own bits is read whole before anything is written.
    std::vector<ULONG> copied;
    if (sameBits) {
      copied.reserve(size_t(width) * size_t(part.bottom - part.top));
      for (LONG y = part.top; y < part.bottom; ++y)
        for (LONG x = part.left; x < part.right; ++x)
          copied.push_back(
              ReadPixel(psoSrc, x - target.left + pptlSrc->x, y - target.top + pptlSrc->y));
    }
    size_t at = 0;
    for (LONG y = part.top; y < part.bottom; ++y) {
      for (LONG x = part.left; x < part.right; ++x) {
        ULONG s = 0, p = 0, d = 0, rop3 = foreground;
        if (source) {
          ULONG value = sameBits ? copied[at++]
                                 : ReadPixel(psoSrc, x - target.left + pptlSrc->x,
                                             y - target.top + pptlSrc->y);
          s = TranslateColor(pxlo, value);
        }
        if (pattern) p = painter.ValueAt(x, y);
        if (destination) d = ReadPixel(psoTrg, x, y);
        if (masked &&
            !ReadPixel(psoMask, x - target.left + maskOrigin.x, y - target.top + maskOrigin.y))
          rop3 = background;
        if (implicitMask && !painter.ForegroundAt(x, y)) rop3 = background;
        WritePixel(psoTrg, x, y, ApplyRop3(rop3, p, s, d) & valueMask);
      }
    }
  }
  ++psoTrg->iUniq;
  return TRUE;
}

extern "C" BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco,
                                     XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr,
                   nullptr, 0xCCCC);
}
