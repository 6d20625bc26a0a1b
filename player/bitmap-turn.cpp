// Turning for quarter-turned and half-turned cells: bitmaps turned pixel for pixel at every depth,
// run-length bitmaps expanded to plain rows first, and the points and rectangles of a cell's
// recorded page mapped the way the bits are.
#include <algorithm>
#include <cstring>

#include "player/player-private.h"

namespace player {

namespace {

// Signed 32-bit arithmetic that wraps instead of overflowing: the coordinates come from the
// journal and may be anything.
LONG Sub(LONG a, LONG b) { return LONG(ULONG(a) - ULONG(b)); }

bool QuarterTurned(const PlayerContext* context) { return context->cellFlags & kPlayQuarterTurn; }
bool Turned90(const PlayerContext* context) { return context->cellFlags & kPlayTurn90; }

// One pixel's value of a plain bitmap row at every depth.
DWORD PixelAt(const BYTE* row, LONG x, WORD bitCount) {
  switch (bitCount) {
    case 1:
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 8:
      return row[x];
    case 16:
      return DWORD(row[2 * x]) | DWORD(row[2 * x + 1]) << 8;
    case 24:
      return DWORD(row[3 * x]) | DWORD(row[3 * x + 1]) << 8 | DWORD(row[3 * x + 2]) << 16;
    default: {
      DWORD value;
      memcpy(&value, row + 4 * size_t(x), 4);
      return value;
    }
  }
}

void SetPixelAt(BYTE* row, LONG x, WORD bitCount, DWORD value) {
  switch (bitCount) {
    case 1: {
      BYTE bit = BYTE(0x80 >> (x % 8));
      row[x / 8] = BYTE(value ? row[x / 8] | bit : row[x / 8] & ~bit);
      break;
    }
    case 4:
      row[x / 2] = BYTE(x % 2 ? (row[x / 2] & 0xF0) | (value & 0x0F)
                              : (row[x / 2] & 0x0F) | BYTE(value << 4));
      break;
    case 8:
      row[x] = BYTE(value);
      break;
    case 16:
      row[2 * x] = BYTE(value);
      row[2 * x + 1] = BYTE(value >> 8);
      break;
    case 24:
      row[3 * x] = BYTE(value);
      row[3 * x + 1] = BYTE(value >> 8);
      row[3 * x + 2] = BYTE(value >> 16);
      break;
    default:
      memcpy(row + 4 * size_t(x), &value, 4);
      break;
  }
}

// The size of a BITMAPINFO's header and colour table: the colours up to 8 bits per pixel, the
// three masks of a bit-field bitmap, else nothing.
size_t InfoBytes(const BITMAPINFOHEADER& header) {
  size_t colours = 0;
  if (header.biBitCount <= 8) {
    colours = size_t(1) << header.biBitCount;
    if (header.biClrUsed && header.biClrUsed < colours) colours = header.biClrUsed;
  } else if (header.biCompression == BI_BITFIELDS) {
    colours = 3;
  }
  return sizeof(BITMAPINFOHEADER) + 4 * colours;
}

}  // namespace

size_t DibStride(LONG width, WORD bitCount) {
  return (size_t(ULONG(width)) * bitCount + 31) / 32 * 4;
}

bool ExpandRle(const BYTE* bits, const BITMAPINFO* info, size_t stride, std::vector<BYTE>* rows) {
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biHeight < 0 || header.biWidth < 0) return false;
  const size_t height = size_t(header.biHeight);
  if (stride < DibStride(header.biWidth, header.biBitCount) ||
      (height && stride > (size_t(1) << 31) / height))
    return false;
  rows->assign(stride * height, 0xFF);
  std::string why;
  return journal_reader::DecodeRunLength(bits, header.biSizeImage, size_t(header.biWidth), height,
                                         header.biBitCount, rows->data(), stride, &why);
}

bool TurnDib(const BITMAPINFO* info, const BYTE* bits, int angle, PlayerSurface* turned) {
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const WORD bitCount = header.biBitCount;
  if (angle != 90 && angle != 180 && angle != 270) return false;
  if (header.biWidth < 0 || header.biHeight == LONG(0x80000000)) return false;
  const LONG width = header.biWidth;
  const bool topDown = header.biHeight < 0;
  const LONG height = topDown ? -header.biHeight : header.biHeight;
  const size_t stride = DibStride(width, bitCount);

  // Run-length bits as plain bottom-up rows first.
  std::vector<BYTE> expanded;
  if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
    if (!ExpandRle(bits, info, stride, &expanded)) return false;
    bits = expanded.data();
  }

  const bool quarter = angle != 180;
  const LONG newWidth = quarter ? height : width, newHeight = quarter ? width : height;
  const size_t newStride = DibStride(newWidth, bitCount);
  if (newHeight && newStride > (size_t(1) << 31) / size_t(newHeight)) return false;

  size_t infoBytes = InfoBytes(header);
  turned->info.assign(reinterpret_cast<const BYTE*>(info),
                      reinterpret_cast<const BYTE*>(info) + infoBytes);
  BITMAPINFOHEADER& out = turned->Info()->bmiHeader;
  out.biWidth = newWidth;
  out.biHeight = newHeight;
  if (quarter) std::swap(out.biXPelsPerMeter, out.biYPelsPerMeter);
  if (out.biCompression != BI_BITFIELDS) out.biCompression = BI_RGB;
  out.biSizeImage = 0;
  turned->bits.assign(newStride * size_t(newHeight), 0);
  turned->bounds = RECT{0, 0, newWidth, newHeight};

  // Each pixel of the picture (column x, row y from its top) goes where the angle takes it: at
  // 90 degrees to (y, W - 1 - x), at 180 to (W - 1 - x, H - 1 - y), at 270 to (H - 1 - y, x).
  for (LONG y = 0; y < height; ++y) {
    const BYTE* row = bits + size_t(topDown ? y : height - 1 - y) * stride;
    for (LONG x = 0; x < width; ++x) {
      LONG toX, toY;
      if (angle == 90) {
        toX = y, toY = width - 1 - x;
      } else if (angle == 270) {
        toX = height - 1 - y, toY = x;
      } else {
        toX = width - 1 - x, toY = height - 1 - y;
      }
      BYTE* to = turned->bits.data() + size_t(newHeight - 1 - toY) * newStride;
      SetPixelAt(to, toX, bitCount, PixelAt(row, x, bitCount));
    }
  }
  return true;
}

POINT TurnPoint(const PlayerContext* context, POINT point) {
  if (!QuarterTurned(context)) return point;
  const LONG extent = context->rotationExtent;
  if (Turned90(context)) return POINT{point.y, Sub(extent, point.x)};
  return POINT{Sub(extent, point.y), point.x};
}

RECT TurnRect(const PlayerContext* context, const RECT& rect) {
  POINT first = TurnPoint(context, POINT{rect.left, rect.top});
  POINT second = TurnPoint(context, POINT{rect.right, rect.bottom});
  return RECT{std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
              std::max(first.y, second.y)};
}

JournalRectSize TurnTargetRect(const PlayerContext* context, const JournalRectSize& rect) {
  if (!QuarterTurned(context)) return rect;
  const LONG extent = context->rotationExtent;
  if (Turned90(context))
    return JournalRectSize{rect.y, Sub(Sub(extent, rect.x), rect.width), rect.height, rect.width};
  return JournalRectSize{Sub(Sub(extent, rect.y), rect.height), rect.x, rect.height, rect.width};
}

JournalRectSize TurnSourceRect(const PlayerContext* context, const JournalRectSize& rect,
                               LONG width, LONG height) {
  if (!QuarterTurned(context)) return rect;
  if (Turned90(context))
    return JournalRectSize{rect.y, Sub(Sub(width, rect.x), rect.width), rect.height, rect.width};
  return JournalRectSize{Sub(Sub(height, rect.y), rect.height), rect.x, rect.height, rect.width};
}

bool IsMonochromeDc(HDC dc) {
  return GetDeviceCaps(dc, BITSPIXEL) == 1 && GetDeviceCaps(dc, PLANES) == 1 &&
         GetDeviceCaps(dc, NUMCOLORS) == 2;
}

}  // namespace player
