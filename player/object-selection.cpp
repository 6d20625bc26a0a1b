// The cached objects realized as GDI objects when a drawing record selects them, turned for the
// cell they are drawn in, and selected back out when the record is done.
#include <algorithm>

#include "player/player-private.h"

namespace player {

namespace {

// The quarter turn of the cell: 90 or 270 degrees, 0 when the cell is not quarter-turned.
int QuarterTurnOf(const PlayerContext* context) {
  if (!(context->cellFlags & kPlayQuarterTurn)) return 0;
  return (context->cellFlags & kPlayTurn90) ? 90 : 270;
}

void PushOrTouch(PlayerContext* context, ObjectKind kind, LONG key) {
  // PushMru does not look for duplicates, so touching is tried first; that way a key stands in its
  // list once.
  if (!TouchMru(context, kind, key)) PushMru(context, kind, key);
}

HGDIOBJ SelectAndRemember(PlayerContext* context, HGDIOBJ object) {
  return SelectObject(context->printerDC, object);
}

// The entry of a brush key: a negative key is a solid colour entered on first use; a missing
// recorded brush is read from its record. Null with error 1.
BrushEntry* FindBrush(PlayerContext* context, LONG key) {
  DrawingObjects& objects = context->objects;
  if (BrushEntry* brush = CacheFind<BrushEntry>(objects, DWORD(key))) return brush;
  // The key carries its own colour in the low three bytes: -1 gives 0xFFFFFF, white, and no record
  // is read.
  if (key < 0) {
    BrushEntry* brush = CacheInsert<BrushEntry>(objects, DWORD(key));
    brush->kind = kPlayerBrushSolid;
    brush->colour = DWORD(key) & 0xFFFFFF;
    return brush;
  }
  if (key == 0 || !LoadObjectAt(context, DWORD(key), kObjectBrush)) {
    context->error = kPlayFailed;
    return nullptr;
  }
  // The record enters itself under the key written in it, so even after a successful load the key
  // asked for has to be looked up.
  BrushEntry* brush = CacheFind<BrushEntry>(objects, DWORD(key));
  if (!brush) context->error = kPlayFailed;
  return brush;
}

// A hatch style as it shows after turning by `difference` degrees.
ULONG_PTR TurnHatch(ULONG_PTR hatch, int difference) {
  // A half turn maps each hatch onto itself. A quarter turn either way swaps the pairs below,
  // while the two cross hatches look the same after it and fall to the default.
  if (difference % 180 == 0) return hatch;
  switch (hatch) {
    case HS_HORIZONTAL:
      return HS_VERTICAL;
    case HS_VERTICAL:
      return HS_HORIZONTAL;
    case HS_FDIAGONAL:
      return HS_BDIAGONAL;
    case HS_BDIAGONAL:
      return HS_FDIAGONAL;
    default:
      return hatch;
  }
}

// A pattern's DIB turned by `difference` degrees in place.
bool TurnPattern(BrushEntry* brush, int difference) {
  if (difference == 0) return true;
  const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(brush->packedDib));
  if (!bytes) return false;
  PlayerSurface turned;
  bool done = TurnDib(reinterpret_cast<const BITMAPINFO*>(bytes), bytes + brush->headerLength,
                      difference, &turned);
  GlobalUnlock(brush->packedDib);
  if (!done || turned.info.empty()) return false;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, turned.info.size() + turned.bits.size());
  BYTE* to = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
  if (!to) {
    if (dib) GlobalFree(dib);
    return false;
  }
  // The new block is allocated and filled before the old one is freed, so the failures above leave
  // the brush with its DIB as it was. The header length is taken anew below, for it tells where
  // the bits begin.
  std::copy(turned.info.begin(), turned.info.end(), to);
  std::copy(turned.bits.begin(), turned.bits.end(), to + turned.info.size());
  GlobalUnlock(dib);
  FreePatternDib(brush);
  brush->packedDib = dib;
  brush->headerLength = DWORD(turned.info.size());
  return true;
}

HBRUSH CreateBrushOf(BrushEntry* brush) {
  switch (brush->kind) {
    case kPlayerBrushSolid:
      return CreateSolidBrush(brush->colour);
    case kPlayerBrushNull:
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case kPlayerBrushHatched:
      return CreateHatchBrush(int(brush->hatch), brush->colour);
    case kPlayerBrushPattern: {
      const void* dib = GlobalLock(brush->packedDib);
      HBRUSH handle = dib ? CreateDIBPatternBrushPt(dib, DIB_RGB_COLORS) : nullptr;
      if (dib) GlobalUnlock(brush->packedDib);
      return handle;
    }
    default:
      return nullptr;
  }
}

// The angle a brush is drawn at in this cell.
int BrushAngleOf(const PlayerContext* context, const BrushEntry* brush) {
  // Solid and null brushes look the same at every turn, so the constant 0 lets one handle serve
  // all cells.
  if (brush->kind != kPlayerBrushHatched && brush->kind != kPlayerBrushPattern) return 0;
  int angle = QuarterTurnOf(context);
  // The half turn adds to the quarter turn: 270 + 180 = 450, which comes down to 90.
  if (context->cellFlags & kPlayTurn180) angle += 180;
  return angle % 360;
}

}  // namespace

BrushEntry* SelectPlayerBrush(PlayerContext* context, LONG key) {
  BrushEntry* brush = FindBrush(context, key);
  if (!brush) return nullptr;
  int angle = BrushAngleOf(context, brush);
  if (brush->handle && brush->angle == angle) {
    TouchMru(context, kObjectBrush, key);
  } else {
    if (brush->kind == kPlayerBrushPattern && brush->angle != 0 && brush->packedDib) {
      // The turned DIB is read again from the record, to be turned from its recorded state.
      DeleteBrushHandle(brush);
      FreePatternDib(brush);
      // The entry must go too, since FindBrush returns an entry it finds and reads the record only
      // when there is none.
      CacheRemove<BrushEntry>(context->objects, DWORD(key));
      brush = FindBrush(context, key);
      if (!brush) return nullptr;
    }
    DeleteBrushHandle(brush);
    // Adding 360 keeps the difference from going negative: from 90 back to 0 it is (0 - 90 + 360)
    // % 360 = 270. A hatch is turned from the state last stored, not from the recorded one, so
    // `hatch` and `angle` must change together; both outlive an eviction, which takes only the
    // handle of a hatched brush.
    int difference = (angle - brush->angle + 360) % 360;
    if (brush->kind == kPlayerBrushHatched) brush->hatch = TurnHatch(brush->hatch, difference);
    if (brush->kind == kPlayerBrushPattern && !TurnPattern(brush, difference)) {
      context->error = kPlayFailed;
      return nullptr;
    }
    brush->angle = angle;
    brush->handle = CreateBrushOf(brush);
    if (!brush->handle) {
      context->error = kPlayFailed;
      return nullptr;
    }
    PushOrTouch(context, kObjectBrush, key);
    // Pushing may have evicted another pattern brush, never this one.
    brush = CacheFind<BrushEntry>(context->objects, DWORD(key));
  }
  // In opaque mode GDI fills the gaps between hatch lines with the background colour of the DC, so
  // the colour is set at every selection, even when the handle is reused.
  if (brush->kind == kPlayerBrushHatched) SetBkColor(context->printerDC, brush->backgroundColour);
  if (brush->kind == kPlayerBrushPattern && brush->mono) {
    SetTextColor(context->printerDC, brush->textColour);
    SetBkColor(context->printerDC, brush->backgroundColour);
  }
  // The entry has room for one displaced object, so a key has to be released before the same key
  // is selected again.
  brush->previous = SelectAndRemember(context, brush->handle);
  return brush;
}

void ReleasePlayerBrush(PlayerContext* context, LONG key) {
  BrushEntry* brush = CacheFind<BrushEntry>(context->objects, DWORD(key));
  if (brush && brush->previous) {
    // GDI does not delete a brush that is still selected into a DC, so the release has to come
    // before the brush can be evicted. With `previous` null, as after an earlier release, nothing
    // happens.
    SelectObject(context->printerDC, brush->previous);
    brush->previous = nullptr;
  }
}

namespace {

PenEntry* FindPen(PlayerContext* context, DWORD key) {
  if (PenEntry* pen = CacheFind<PenEntry>(context->objects, key)) return pen;
  if (key == 0 || !LoadObjectAt(context, key, kObjectPen)) {
    context->error = kPlayFailed;
    return nullptr;
  }
  PenEntry* pen = CacheFind<PenEntry>(context->objects, key);
  if (!pen) context->error = kPlayFailed;
  return pen;
}

// The end cap and join of an old pen's flags.
DWORD OldPenShape(BYTE flags) {
  DWORD cap = PS_ENDCAP_ROUND;
  // The cap tests run one after another and the last match wins: 0x05 gives square, and no cap bit
  // at all gives round.
  if (flags & 0x01) cap = PS_ENDCAP_FLAT;
  if (flags & 0x02) cap = PS_ENDCAP_ROUND;
  if (flags & 0x04) cap = PS_ENDCAP_SQUARE;
  DWORD join = PS_JOIN_ROUND;
  // For the join the first match wins: 0x18 is a bevel, 0x30 is round, and 0x10 without the other
  // two is a mitre.
  if (flags & 0x08)
    join = PS_JOIN_BEVEL;
  else if (flags & 0x20)
    join = PS_JOIN_ROUND;
  else if (flags & 0x10)
    join = PS_JOIN_MITER;
  return cap | join;
}

HPEN CreatePenOf(PlayerContext* context, PenEntry* pen) {
  // The null pen is answered first, as it needs neither a brush nor a width.
  if ((pen->style & PS_STYLE_MASK) == PS_NULL) return CreatePen(PS_NULL, 0, 0);
  if (!pen->geometric) {
    LOGBRUSH solid{BS_SOLID, pen->colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | (pen->style & PS_STYLE_MASK) | OldPenShape(pen->flags),
                        pen->width, &solid, 0, nullptr);
  }
  LONG brushKey = pen->brushKey;
  DWORD key = pen->key;
  BrushEntry* brush = FindBrush(context, brushKey);
  // Reading a brush again may have moved nothing of the pen, but look it up anew all the same.
  pen = CacheFind<PenEntry>(context->objects, key);
  if (!brush || !pen) return nullptr;
  LOGBRUSH logBrush{brush->kind, brush->colour, brush->hatch};
  const void* dib = nullptr;
  if (brush->kind == kPlayerBrushPattern) {
    // The address goes into the LOGBRUSH itself, so the block stays locked until ExtCreatePen has
    // read it.
    dib = GlobalLock(brush->packedDib);
    if (!dib) return nullptr;
    logBrush = LOGBRUSH{BS_DIBPATTERNPT, DIB_RGB_COLORS, ULONG_PTR(dib)};
  }
  DWORD style = pen->style;
  // The style array takes the place of the recorded line style; the cap, join and type bits are
  // kept.
  if (!pen->styleArray.empty()) style = (style & ~DWORD(PS_STYLE_MASK)) | PS_USERSTYLE;
  // A style of 0 is a cosmetic solid pen, for which ExtCreatePen accepts only a width of 1.
  DWORD width = pen->style == 0 && pen->styleArray.empty() ? 1 : pen->width;
  if (pen->hasTransform) SetPlayerWorldTransform(context, &pen->transform);
  HPEN handle = ExtCreatePen(style, width, &logBrush, DWORD(pen->styleArray.size()),
                             pen->styleArray.empty() ? nullptr : pen->styleArray.data());
  if (dib) GlobalUnlock(brush->packedDib);
  return handle;
}

}  // namespace

PenEntry* SelectPlayerPen(PlayerContext* context, DWORD key) {
  PenEntry* pen = FindPen(context, key);
  if (!pen) return nullptr;
  // A pen has one handle for all turns of the cell, unlike patterns, hatches and fonts, so any
  // handle it has can be used again.
  if (pen->handle) {
    TouchMru(context, kObjectPen, LONG(key));
  } else {
    HPEN handle = CreatePenOf(context, pen);
    pen = CacheFind<PenEntry>(context->objects, key);
    if (!handle || !pen) {
      if (handle) DeleteObject(handle);
      context->error = kPlayFailed;
      return nullptr;
    }
    pen->handle = handle;
    PushOrTouch(context, kObjectPen, LONG(key));
  }
  pen->previous = SelectAndRemember(context, pen->handle);
  return pen;
}

void ReleasePlayerPen(PlayerContext* context, DWORD key) {
  PenEntry* pen = CacheFind<PenEntry>(context->objects, key);
  if (pen && pen->previous) {
    SelectObject(context->printerDC, pen->previous);
    pen->previous = nullptr;
  }
}

bool GetPenMiterLimit(PlayerContext* context, DWORD key, FLOAT* limit) {
  // Only the cache is asked and nothing is loaded, so a pen not yet read gives false and leaves
  // `limit` untouched.
  PenEntry* pen = CacheFind<PenEntry>(context->objects, key);
  if (!pen) return false;
  bool mitred = pen->geometric ? (pen->style & PS_JOIN_MASK) == PS_JOIN_MITER
                               : (OldPenShape(pen->flags) & PS_JOIN_MASK) == PS_JOIN_MITER;
  if (mitred && limit) *limit = pen->miterLimit;
  return mitred;
}

FontEntry* SelectPlayerFont(PlayerContext* context, DWORD key) {
  key += context->inlineFontBase;
  FontEntry* font = CacheFind<FontEntry>(context->objects, key);
  if (!font) {
    if (!LoadObjectAt(context, key, kObjectFont) ||
        !(font = CacheFind<FontEntry>(context->objects, key))) {
      context->error = kPlayFailed;
      return nullptr;
    }
  }
  bool transformed = (font->flags & kFontEntryTransform) != 0;
  bool half = (context->cellFlags & kPlayTurn180) != 0;
  // Transformed or not, a half turn adds 1800 tenths of a degree once. With a quarter turn of 270
  // degrees the sum is 1800 + 2700 = 4500, brought down to 900.
  int rotation = half && !transformed ? 1800 : 0;
  int quarter = QuarterTurnOf(context);
  if (quarter) rotation += quarter * 10;
  if (half && transformed) rotation += 1800;
  rotation %= 3600;
  if (!font->handle || font->rotation != rotation) {
    // A copy is turned and the entry keeps its recorded angles, so every rotation starts afresh: a
    // recorded 2700 and a rotation of 1800 give 900.
    LOGFONTW logFont = font->logFont;
    logFont.lfEscapement = (logFont.lfEscapement + rotation) % 3600;
    logFont.lfOrientation = (logFont.lfOrientation + rotation) % 3600;
    // The new font is made before the old one is deleted, so a failure leaves the entry with a
    // handle and a rotation that still match.
    HFONT handle = CreatePlayerFont(context, logFont, font);
    if (!handle) {
      context->error = kPlayFailed;
      return nullptr;
    }
    bool fresh = !font->handle;
    if (font->handle) DeleteObject(font->handle);
    font->handle = handle;
    font->rotation = rotation;
    // An earlier handle means that the key is already listed, so replacing the font only moves the
    // key to the front. Pushing may evict another font, yet `font` needs no new lookup, because
    // evicting a font clears its handle and leaves its entry in place.
    if (fresh)
      PushOrTouch(context, kObjectFont, LONG(key));
    else
      TouchMru(context, kObjectFont, LONG(key));
  } else {
    TouchMru(context, kObjectFont, LONG(key));
  }
  font->previous = SelectAndRemember(context, font->handle);
  return font;
}

void ReleasePlayerFont(PlayerContext* context, DWORD key) {
  // The key is the recorded one, as for SelectPlayerFont; passing a key with the base already
  // added would miss the entry whenever the base is not 0.
  FontEntry* font = CacheFind<FontEntry>(context->objects, key + context->inlineFontBase);
  if (font && font->previous) {
    SelectObject(context->printerDC, font->previous);
    font->previous = nullptr;
  }
}

}  // namespace player
