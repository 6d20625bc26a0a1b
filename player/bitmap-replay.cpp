// Palettes, surfaces and bit-block records: the palettes of a journal kept by key, a surface's
// tiles laid into a device-independent bitmap by the journal reader's decoders, and each
// bit-block replayed with the GDI call that fits it (a plain raster operation, a thin fill drawn as
// a line, a stretched DIB, a monochrome bitmap in the recorded colours, or a masked blit).
#include <algorithm>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

bool Read(PlayerContext* context, void* buffer, DWORD count) {
  if (count && !ReadJournal(context->journalFile, buffer, count)) {
    context->error = kPlayFailed;
    return false;
  }
  return true;
}

bool Fail(PlayerContext* context) {
  context->error = kPlayFailed;
  return false;
}

const PlayerPalette* FindPalette(const PlayerContext* context, DWORD key) {
  for (const PlayerPalette& palette : context->bitmaps.palettes)
    if (palette.key == key) return &palette;
  return nullptr;
}

// The number of colour entries the player's bitmaps carry: the colours up to 8 bits per pixel,
// the three masks of a bit-field bitmap at 16 and 32, else none.
DWORD ColourEntries(WORD bitCount, bool bitFields) {
  if (bitCount <= 8) return DWORD(1) << bitCount;
  return (bitCount == 16 || bitCount == 32) && bitFields ? 3 : 0;
}

// A surface the player can lay into a bitmap: the journal's formats, run-length ones bottom-up.
bool ValidSurface(const BitmapTileHeader& header) {
  return journal_reader::IsSurfaceFormat(header) &&
         (header.wCompression == kSurfaceUncompressed || header.cyHeight >= 0);
}

// The largest bitmap the player builds from a surface, unless a caller set a tighter bound.
size_t g_maxSurfaceBytes = size_t(1) << 30;

LONG SurfaceHeight(const PlayerSurface& surface) { return surface.bounds.bottom; }
LONG SurfaceWidth(const PlayerSurface& surface) { return surface.bounds.right; }

bool IsRunLength(const BITMAPINFO* info) {
  return info->bmiHeader.biCompression == BI_RLE8 || info->bmiHeader.biCompression == BI_RLE4;
}

// A memory DC with a bitmap selected, released as a whole.
struct MemoryBitmap {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  MemoryBitmap() = default;
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  ~MemoryBitmap() {
    if (dc && previous) SelectObject(dc, previous);
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
  }
  bool Select(HDC like) {
    dc = CreateCompatibleDC(like);
    previous = dc ? SelectObject(dc, bitmap) : nullptr;
    return previous != nullptr;
  }
};

// The surface as a DIB section selected into a memory DC (run-length bits expanded first).
bool MakeSourceDc(PlayerContext* context, const PlayerSurface& surface, MemoryBitmap* memory) {
  std::vector<BYTE> info = surface.info;
  auto* header = &reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader;
  const BYTE* bits = surface.bits.data();
  const size_t stride = DibStride(header->biWidth, header->biBitCount);
  std::vector<BYTE> expanded;
  if (IsRunLength(surface.Info())) {
    if (!ExpandRle(bits, surface.Info(), stride, &expanded)) return false;
    bits = expanded.data();
    header->biCompression = BI_RGB;
    header->biSizeImage = 0;
  }
  void* sectionBits = nullptr;
  memory->bitmap = CreateDIBSection(context->printerDC, reinterpret_cast<BITMAPINFO*>(info.data()),
                                    DIB_RGB_COLORS, &sectionBits, nullptr, 0);
  if (!memory->bitmap || !sectionBits) return false;
  memcpy(sectionBits, bits, stride * size_t(SurfaceHeight(surface)));
  return memory->Select(context->printerDC);
}

// A monochrome bitmap of the surface (1 bit per pixel), its bits as the colours black and white
// give them.
bool MakeMonochromeBitmap(PlayerContext* context, const PlayerSurface& surface,
                          MemoryBitmap* memory) {
  std::vector<BYTE> info = surface.info;
  auto* colours = reinterpret_cast<BITMAPINFO*>(info.data())->bmiColors;
  colours[0] = RGBQUAD{0, 0, 0, 0};
  colours[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  memory->bitmap = CreateBitmap(SurfaceWidth(surface), SurfaceHeight(surface), 1, 1, nullptr);
  return memory->bitmap &&
         SetDIBits(context->printerDC, memory->bitmap, 0, UINT(SurfaceHeight(surface)),
                   surface.bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                   DIB_RGB_COLORS) != 0;
}

COLORREF ColourOf(const RGBQUAD& entry) { return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue); }

// The surface drawn stretched as a DIB from `from` (top line first) into `target`.
bool StretchSurface(PlayerContext* context, const PlayerSurface& surface,
                    const JournalRectSize& target, const JournalRectSize& from, DWORD rop) {
  const BITMAPINFO* info = surface.Info();
  // A bottom-up DIB's source rectangle is counted from its bottom line.
  LONG y = info->bmiHeader.biHeight < 0 ? from.y : SurfaceHeight(surface) - from.y - from.height;
  int lines = StretchDIBits(context->printerDC, target.x, target.y, target.width, target.height,
                            from.x, y, from.width, from.height, surface.bits.data(), info,
                            DIB_RGB_COLORS, rop);
  return lines != int(GDI_ERROR) && (lines != 0 || from.height == 0);
}

// The source rectangle `from` of a memory DC and the same rectangle of the mask from
// `maskOrigin`, each stretched to the target's size (pixel for pixel) into bitmaps of their own.
bool StretchForMask(PlayerContext* context, const PlayerSurface& surface,
                    const MemoryBitmap& source, const MemoryBitmap& mask,
                    const JournalRectSize& from, POINT maskOrigin, const JournalRectSize& target,
                    MemoryBitmap* stretchedSource, MemoryBitmap* stretchedMask) {
  const LONG width = std::abs(target.width), height = std::abs(target.height);
  // The largest stretched copy: as many pixels as the surfaces may hold.
  if (width == 0 || height == 0 || from.width <= 0 || from.height <= 0 ||
      LONGLONG(width) * height > (LONGLONG(1) << 24))
    return false;
  // The stretched source in the source's own format and colours.
  std::vector<BYTE> info = surface.info;
  BITMAPINFOHEADER& header = reinterpret_cast<BITMAPINFO*>(info.data())->bmiHeader;
  header.biWidth = width;
  header.biHeight = height;
  if (header.biCompression != BI_BITFIELDS) header.biCompression = BI_RGB;
  header.biSizeImage = 0;
  void* bits = nullptr;
  stretchedSource->bitmap = CreateDIBSection(context->printerDC,
                                             reinterpret_cast<BITMAPINFO*>(info.data()),
                                             DIB_RGB_COLORS, &bits, nullptr, 0);
  stretchedMask->bitmap = CreateBitmap(width, height, 1, 1, nullptr);
  HDC maskDc = CreateCompatibleDC(context->printerDC);
  HGDIOBJ previous = maskDc ? SelectObject(maskDc, mask.bitmap) : nullptr;
  bool done = stretchedSource->bitmap && stretchedMask->bitmap && previous &&
              stretchedSource->Select(context->printerDC) &&
              stretchedMask->Select(context->printerDC);
  if (done) {
    SetStretchBltMode(stretchedSource->dc, COLORONCOLOR);
    SetStretchBltMode(stretchedMask->dc, COLORONCOLOR);
    done = StretchBlt(stretchedSource->dc, 0, 0, width, height, source.dc, from.x, from.y,
                      from.width, from.height, SRCCOPY) &&
           StretchBlt(stretchedMask->dc, 0, 0, width, height, maskDc, maskOrigin.x, maskOrigin.y,
                      from.width, from.height, SRCCOPY);
  }
  if (previous) SelectObject(maskDc, previous);
  if (maskDc) DeleteDC(maskDc);
  // The mask is used as a bitmap: deselect it from its DC.
  if (stretchedMask->dc && stretchedMask->previous) {
    SelectObject(stretchedMask->dc, stretchedMask->previous);
    stretchedMask->previous = nullptr;
  }
  return done;
}

// A thin fill in a cell drawn smaller than its page: one line of one unit, so that it does not
// vanish where the rectangle rounds to nothing.
void DrawThinFill(PlayerContext* context, const JournalRectSize& rect, COLORREF colour) {
  JournalRectSize turned = TurnTargetRect(context, rect);
  HDC dc = context->printerDC;
  int saved = SaveDC(dc);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  if (!pen) {
    context->error = kPlayFailed;
  } else {
    SelectObject(dc, pen);
    // Along the rectangle's long side.
    POINT end = turned.width == 1 ? POINT{turned.x, turned.y + turned.height}
                                  : POINT{turned.x + turned.width, turned.y};
    if (!MoveToEx(dc, turned.x, turned.y, nullptr) || !LineTo(dc, end.x, end.y))
      context->error = kPlayFailed;
  }
  RestoreDC(dc, saved);
  if (pen) DeleteObject(pen);
}

// A surface and its rectangle turned for a quarter-turned cell, as the bits are turned.
bool TurnSurface(PlayerContext* context, PlayerSurface* surface, JournalRectSize* rect) {
  *rect = TurnSourceRect(context, *rect, SurfaceWidth(*surface), SurfaceHeight(*surface));
  PlayerSurface turned;
  if (!TurnDib(surface->Info(), surface->bits.data(), (context->cellFlags & kPlayTurn90) ? 90 : 270,
               &turned))
    return false;
  *surface = std::move(turned);
  return true;
}

// The bit-block record's drawing once its head, colour adjustment and surfaces are read.
void DrawBitBlt(PlayerContext* context, const BitBltRecordHead& head, const BrushEntry* brush,
                PlayerSurface* source, PlayerSurface* mask) {
  HDC dc = context->printerDC;
  const WORD rop4 = head.wRop4;
  JournalRectSize target = head.target, from = head.source;
  POINT maskOrigin{head.xMask, head.yMask};
  const bool quarter = context->cellFlags & kPlayQuarterTurn;

  if (mask) {
    // The quarternary operation: the low byte where the mask is 1, the high byte where it is 0.
    DWORD rop = MAKEROP4(RasterOperation(BYTE(rop4)), RasterOperation(BYTE(rop4 >> 8)));
    if (quarter) {
      JournalRectSize maskRect{maskOrigin.x, maskOrigin.y, target.width, target.height};
      if ((source && !TurnSurface(context, source, &from)) ||
          !TurnSurface(context, mask, &maskRect))
        return void(Fail(context));
      maskOrigin = POINT{maskRect.x, maskRect.y};
      target = TurnTargetRect(context, target);
    }
    MemoryBitmap sourceDc, maskBitmap, stretchedSource, stretchedMask;
    if ((source && !MakeSourceDc(context, *source, &sourceDc)) ||
        !MakeMonochromeBitmap(context, *mask, &maskBitmap))
      return void(Fail(context));
    HDC sourceHdc = source ? sourceDc.dc : nullptr;
    HBITMAP maskHandle = maskBitmap.bitmap;
    // A stretching blit: the source and its mask stretched to the target's size first, since
    // the masked blit takes one size for both.
    if (source && (from.width != target.width || from.height != target.height)) {
      if (!StretchForMask(context, *source, sourceDc, maskBitmap, from, maskOrigin, target,
                          &stretchedSource, &stretchedMask))
        return void(Fail(context));
      sourceHdc = stretchedSource.dc;
      maskHandle = stretchedMask.bitmap;
      from = JournalRectSize{0, 0, std::abs(target.width), std::abs(target.height)};
      maskOrigin = POINT{0, 0};
    }
    if (!MaskBlt(dc, target.x, target.y, target.width, target.height, sourceHdc, from.x, from.y,
                 maskHandle, maskOrigin.x, maskOrigin.y, rop))
      Fail(context);
    return;
  }

  const DWORD rop = RasterOperation(BYTE((BYTE(rop4 >> 8) & 0xF0) | (BYTE(rop4) & 0x0F)));
  int mode = (head.bFlags & kBitBltStretchModeMask) >> kBitBltStretchModeShift;
  SetStretchBltMode(dc, mode >= BLACKONWHITE && mode <= HALFTONE ? mode : COLORONCOLOR);

  if ((context->cellScaleX < 1000 || context->cellScaleY < 1000) &&
      (target.width == 1 || target.height == 1)) {
    bool solid = rop == PATCOPY && brush && brush->kind == kPlayerBrushSolid;
    if (solid || rop == BLACKNESS || rop == WHITENESS) {
      DrawThinFill(context, target,
                   solid              ? brush->colour
                   : rop == BLACKNESS ? RGB(0, 0, 0)
                                      : RGB(255, 255, 255));
      return;
    }
  }

  if (quarter) {
    target = TurnTargetRect(context, target);
    if (source && !TurnSurface(context, source, &from)) return void(Fail(context));
  }
  if (!source) {
    if (!BitBlt(dc, target.x, target.y, target.width, target.height, nullptr, 0, 0, rop))
      Fail(context);
    return;
  }
  // A surface without pixels draws nothing.
  if (SurfaceWidth(*source) == 0 || SurfaceHeight(*source) == 0) return;

  const BITMAPINFOHEADER& header = source->Info()->bmiHeader;
  const bool exactSize = from.width == target.width && from.height == target.height;
  if (header.biBitCount > 1 || !exactSize) {
    if (rop != SRCCOPY && header.biBitCount > 1 && header.biCompression != BI_BITFIELDS &&
        IsMonochromeDc(dc)) {
      MemoryBitmap sourceDc;
      if (!MakeSourceDc(context, *source, &sourceDc) ||
          !StretchBlt(dc, target.x, target.y, target.width, target.height, sourceDc.dc, from.x,
                      from.y, from.width, from.height, rop))
        Fail(context);
      return;
    }
    if (!StretchSurface(context, *source, target, from, rop)) Fail(context);
    return;
  }

  // One bit per pixel at the target's size: the bits as a monochrome bitmap, drawn in the
  // recorded colours (0 the text colour, 1 the background colour).
  const RGBQUAD* colours = source->Info()->bmiColors;
  MemoryBitmap mono;
  if (!MakeMonochromeBitmap(context, *source, &mono) || !mono.Select(dc))
    return void(Fail(context));
  COLORREF text = SetTextColor(dc, ColourOf(colours[0]));
  COLORREF background = SetBkColor(dc, ColourOf(colours[1]));
  if (!BitBlt(dc, target.x, target.y, target.width, target.height, mono.dc, from.x, from.y, rop) &&
      !StretchSurface(context, *source, target, from, rop))
    Fail(context);
  SetTextColor(dc, text);
  SetBkColor(dc, background);
}

}  // namespace

void LimitSurfaceBytes(size_t bytes) { g_maxSurfaceBytes = std::min(g_maxSurfaceBytes, bytes); }

size_t SurfaceByteLimit() { return g_maxSurfaceBytes; }

void ReadPaletteRecord(PlayerContext* context) {
  PaletteRecordHead head;
  if (!Read(context, &head, sizeof head)) return;
  const DWORD bytes = DWORD(head.cEntries) * 4;
  if (FindPalette(context, head.dwOwnOffset)) {
    if (!SeekJournal(context->journalFile, nullptr, LONG(bytes), FILE_CURRENT)) Fail(context);
    return;
  }
  PlayerPalette palette;
  palette.key = head.dwOwnOffset;
  palette.bitFields = head.fBitFields != 0;
  palette.colours.resize(head.cEntries);
  if (!Read(context, palette.colours.data(), bytes)) return;
  auto& palettes = context->bitmaps.palettes;
  palettes.insert(palettes.begin(), std::move(palette));
}

const PlayerPalette* LoadPaletteAt(PlayerContext* context, DWORD key) {
  if (const PlayerPalette* palette = FindPalette(context, key)) return palette;
  HANDLE file = context->journalFile;
  LONG position = TellJournal(file, context);
  BYTE type = 0;
  if (position < 0 || key > 0x7FFFFFFF || !SeekJournal(file, context, LONG(key), FILE_BEGIN) ||
      !ReadJournal(file, &type, 1) || type != JR_PALETTE) {
    Fail(context);
  } else {
    ReadPaletteRecord(context);
  }
  if (position >= 0 && !SeekJournal(file, context, position, FILE_BEGIN)) Fail(context);
  const PlayerPalette* palette = context->error ? nullptr : FindPalette(context, key);
  if (!palette) Fail(context);
  return palette;
}

bool ReadSurface(PlayerContext* context, PlayerSurface* surface) {
  BitmapTileHeader header;
  if (!Read(context, &header, sizeof header)) return false;
  if (!ValidSurface(header) || header.cxWidth > 0x7FFFFFFF || header.cyHeight == LONG(0x80000000))
    return Fail(context);
  const DWORD dataBytes =
      header.dwIndex < context->offsetTable.size() ? context->offsetTable[header.dwIndex] : 0;
  const PlayerPalette* palette = nullptr;
  if (header.dwPalette && !(palette = LoadPaletteAt(context, header.dwPalette))) return false;

  const WORD bitCount = header.wBitCount;
  const LONG width = LONG(header.cxWidth);
  const LONG height = header.cyHeight < 0 ? -header.cyHeight : header.cyHeight;
  const size_t stride = DibStride(width, bitCount);
  // Width x height x depth, checked: the rows must fit what a bitmap can hold.
  if (height && stride > g_maxSurfaceBytes / size_t(height)) return Fail(context);

  const bool bitFields = palette && palette->bitFields &&
                         header.wCompression == kSurfaceUncompressed;
  const DWORD entries = ColourEntries(bitCount, bitFields);
  surface->info.assign(sizeof(BITMAPINFOHEADER) + 4 * size_t(entries), 0);
  BITMAPINFOHEADER& info = surface->Info()->bmiHeader;
  info.biSize = sizeof(BITMAPINFOHEADER);
  info.biWidth = width;
  info.biHeight = header.cyHeight;
  info.biPlanes = 1;
  info.biBitCount = bitCount;
  info.biCompression = header.wCompression == kSurfaceRle8   ? BI_RLE8
                       : header.wCompression == kSurfaceRle4 ? BI_RLE4
                       : entries == 3 && bitCount > 8        ? BI_BITFIELDS
                                                             : BI_RGB;
  info.biClrUsed = info.biClrImportant = bitCount <= 8 ? entries : 0;
  auto* colours = reinterpret_cast<DWORD*>(surface->info.data() + sizeof(BITMAPINFOHEADER));
  if (palette) {
    std::copy_n(palette->colours.begin(), std::min<size_t>(entries, palette->colours.size()),
                colours);
  } else if (bitCount <= 8) {
    // Without a palette the values are a grey ramp.
    for (DWORD i = 0; i < entries; ++i) {
      DWORD grey = i * 255 / (entries - 1);
      colours[i] = grey << 16 | grey << 8 | grey;
    }
  }

  surface->bounds = RECT{0, 0, width, height};
  if (header.wCompression != kSurfaceUncompressed) {
    std::vector<BYTE> data(dataBytes);
    if (!Read(context, data.data(), dataBytes)) return false;
    info.biSizeImage = dataBytes;
    surface->bits = std::move(data);
    return true;
  }
  info.biSizeImage = DWORD(stride * size_t(height));
  // The tiles laid into the rows, their data read from the journal as it is decoded, so that
  // a large picture costs its bitmap and little more; without data the bits stay zero.
  surface->bits.assign(stride * size_t(height), 0);
  journal_reader::CodedData coded(dataBytes, [context](BYTE* into, size_t count) {
    return count <= MAXDWORD && Read(context, into, DWORD(count));
  });
  std::string why;
  bool more = dataBytes && width && height;
  for (ULONG tile = 0; more;)
    if (!journal_reader::DecodeTile(&coded, ULONG(width), ULONG(height), bitCount,
                                    surface->bits.data(), stride, 0, &tile, &more, &why))
      return Fail(context);
  // The journal stands behind the surface's data, as a reader that read it whole would leave it.
  if (coded.fetched() != dataBytes &&
      !SeekJournal(context->journalFile, nullptr, LONG(dataBytes - coded.fetched()), FILE_CURRENT))
    return Fail(context);
  // A quarter turn works on bottom-up rows.
  if ((context->cellFlags & kPlayQuarterTurn) && header.cyHeight < 0) {
    for (LONG top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(surface->bits.begin() + size_t(top) * stride,
                       surface->bits.begin() + size_t(top + 1) * stride,
                       surface->bits.begin() + size_t(bottom) * stride);
    info.biHeight = height;
  }
  return true;
}

void PlayBitBltRecord(PlayerContext* context) {
  BitBltRecordHead head;
  if (!Read(context, &head, sizeof head)) return;
  if (!SelectClip(context, head.dwClip)) return;
  HDC dc = context->printerDC;
  const LONG brushKey = LONG(head.dwBrush);
  const BrushEntry* brush = nullptr;
  if (brushKey) {
    brush = SelectPlayerBrush(context, brushKey);
    if (!brush) {
      ReleasePlayerBrush(context, brushKey);
      Fail(context);
      return;
    }
  }
  COLORADJUSTMENT kept{};
  bool adjusted = false;
  if (head.bFlags & kBitBltColourAdjustment) {
    COLORADJUSTMENT recorded;
    static_assert(sizeof recorded == kJournalColourAdjustmentSize);
    if (Read(context, &recorded, sizeof recorded)) {
      adjusted = GetColorAdjustment(dc, &kept) != 0;
      SetColorAdjustment(dc, &recorded);
    }
  }
  PlayerSurface source, mask;
  const bool hasSource = head.bFlags & kBitBltSource, hasMask = head.bFlags & kBitBltMask;
  if (!context->error && (!hasSource || ReadSurface(context, &source)) &&
      (!hasMask || ReadSurface(context, &mask)))
    DrawBitBlt(context, head, brush, hasSource ? &source : nullptr, hasMask ? &mask : nullptr);
  if (adjusted) SetColorAdjustment(dc, &kept);
  if (brushKey) ReleasePlayerBrush(context, brushKey);
}

}  // namespace player
