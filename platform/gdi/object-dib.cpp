// Device-independent bitmaps: their headers, their bits of 1 to 32 bits per pixel (BI_RGB,
// BI_BITFIELDS, BI_RLE8, BI_RLE4, bottom-up and top-down) decoded into bitmaps, DIB sections,
// and SetDIBits/GetDIBits between DIBs and bitmaps.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gdi/gdi-private.h"

namespace platform::gdi {
namespace {

constexpr DWORD kCoreHeaderSize = sizeof(BITMAPCOREHEADER);
constexpr DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr DWORD kV4HeaderSize = 108;
constexpr DWORD kV5HeaderSize = 124;
const DWORD kDefault555[3] = {0x7C00, 0x03E0, 0x001F};
const DWORD kDefault888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

bool Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// A mask is usable when its bits are one run.
bool ContiguousMask(DWORD mask) {
  if (!mask) return false;
  DWORD shifted = mask >> __builtin_ctz(mask);
  return (shifted & (shifted + 1)) == 0;
}

// A header as its 40-byte form: a core header's fields widened, bottom-up and uncompressed with
// every colour its depth gives. Only the first biSize bytes of `header` are read.
BITMAPINFOHEADER WidenedHeader(const BITMAPINFOHEADER& header) {
  if (header.biSize != kCoreHeaderSize) return header;
  BITMAPCOREHEADER core;
  memcpy(&core, &header, sizeof core);
  BITMAPINFOHEADER widened{};
  widened.biSize = kCoreHeaderSize;
  widened.biWidth = core.bcWidth;
  widened.biHeight = core.bcHeight;
  widened.biPlanes = core.bcPlanes;
  widened.biBitCount = core.bcBitCount;
  widened.biCompression = BI_RGB;
  return widened;
}

// The bytes of one entry of a header's colour table.
size_t ColorEntrySize(const BITMAPINFOHEADER& header, UINT usage) {
  if (usage == DIB_PAL_COLORS) return sizeof(WORD);
  return header.biSize == kCoreHeaderSize ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
}

// The colours of a header of 1 to 8 bits: biClrUsed when it is fewer than the depth gives.
size_t ColorCount(const BITMAPINFOHEADER& header) {
  size_t full = size_t{1} << header.biBitCount;
  return header.biClrUsed && header.biClrUsed < full ? header.biClrUsed : full;
}

// RLE bits decoded into a bitmap of 4 or 8 bits, bottom-up rows; what the runs skip stays 0.
// Stops at the end of the data, the end of the bitmap or a run that would leave it.
void DecodeRle(const DibFormat& format, const BYTE* data, BitmapObject& bitmap) {
  const bool four = format.compression == BI_RLE4;
  size_t size = format.imageSize, at = 0;
  LONG x = 0, row = 0;  // row counts from the bottom
  auto put = [&](ULONG value) {
    if (x < format.width && row < format.height)
      bitmap.SetPixelValue(x, format.height - 1 - row, value);
    ++x;
  };
  while (at + 2 <= size && row < format.height) {
    BYTE count = data[at], value = data[at + 1];
    at += 2;
    if (count) {
      for (BYTE n = 0; n < count; ++n) put(four ? ((n & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    switch (value) {
      case 0:
        x = 0;
        ++row;
        break;  // end of line
      case 1:
        return;  // end of bitmap
      case 2:    // delta
        if (at + 2 > size) return;
        x += data[at];
        row += data[at + 1];
        at += 2;
        break;
      default: {  // an absolute run of `value` pixels, padded to a WORD
        size_t bytes = four ? (size_t(value) + 1) / 2 : value;
        if (at + bytes > size) return;
        for (BYTE n = 0; n < value; ++n)
          put(four ? ((n & 1) ? data[at + n / 2] & 0x0F : data[at + n / 2] >> 4) : data[at + n]);
        at += (bytes + 1) & ~size_t{1};
        break;
      }
    }
  }
}

// The pixel of a bitmap at (x, y), as a COLORREF.
COLORREF ColorAt(const BitmapObject& bitmap, LONG x, LONG y) {
  return bitmap.PixelColor(bitmap.GetPixelValue(x, y));
}

// A bitmap's pixels in another bitmap's form, colour by colour (the nearest colour when the
// tables differ).
void Convert(const BitmapObject& source, LONG sourceTop, BitmapObject& target, LONG targetTop,
             LONG rows) {
  bool same =
      source.bitCount == target.bitCount && source.colors.size() == target.colors.size() &&
      std::equal(source.colors.begin(), source.colors.end(), target.colors.begin(),
                 [](const RGBQUAD& a, const RGBQUAD& b) { return !memcmp(&a, &b, sizeof a); }) &&
      !memcmp(source.masks, target.masks, sizeof source.masks);
  LONG width = std::min(source.Width(), target.Width());
  size_t rowBytes = (size_t(width) * source.bitCount + 7) / 8;
  for (LONG row = 0; row < rows; ++row) {
    LONG from = sourceTop + row, to = targetTop + row;
    if (from < 0 || from >= source.Height() || to < 0 || to >= target.Height()) continue;
    if (same && (width * LONG(source.bitCount)) % 8 == 0) {
      memcpy(target.Row(to), source.Row(from), rowBytes);
      continue;
    }
    for (LONG x = 0; x < width; ++x)
      target.SetPixelValue(
          x, to, same ? source.GetPixelValue(x, from) : target.PixelOf(ColorAt(source, x, from)));
  }
}

// The DIB form a bitmap is read back in when the caller leaves the format to GDI.
void FillHeader(const BitmapObject& bitmap, BITMAPINFOHEADER& header) {
  header.biWidth = bitmap.Width();
  header.biHeight = bitmap.Height();
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bitmap.bitCount);
  header.biCompression = (bitmap.bitCount == 16 || bitmap.bitCount == 32) &&
                                 memcmp(bitmap.masks,
                                        bitmap.bitCount == 16 ? kDefault555 : kDefault888,
                                        sizeof bitmap.masks)
                             ? BI_BITFIELDS
                             : BI_RGB;
  header.biSizeImage = static_cast<DWORD>((size_t(bitmap.Width()) * bitmap.bitCount + 31) / 32 * 4 *
                                          bitmap.Height());
  header.biClrUsed = 0;
  header.biClrImportant = 0;
}

// Writes the colour table (or the masks) of `format` after a header.
void WriteColors(BITMAPINFO* info, const DibFormat& format) {
  BYTE* after = reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize;
  if (format.bitCount <= 8)
    memcpy(after, format.colors.data(), format.colors.size() * sizeof(RGBQUAD));
  else if (info->bmiHeader.biCompression == BI_BITFIELDS &&
           info->bmiHeader.biSize == kInfoHeaderSize)
    memcpy(after, format.masks, sizeof format.masks);
}

std::shared_ptr<BitmapObject> ResolveBitmap(HBITMAP handle) {
  auto bitmap = LookupGdiObject<BitmapObject>(handle);
  if (!bitmap) SetLastError(ERROR_INVALID_HANDLE);
  return bitmap;
}

}  // namespace

bool ReadDibFormat(const BITMAPINFO* info, UINT usage, DibFormat* format,
                   const std::vector<PALETTEENTRY>* palette) {
  if (!info || usage > DIB_PAL_COLORS) return Refuse();
  const DWORD headerSize = info->bmiHeader.biSize;
  if (headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize &&
      headerSize != kV4HeaderSize && headerSize != kV5HeaderSize)
    return Refuse();
  const BITMAPINFOHEADER header = WidenedHeader(info->bmiHeader);
  // The core header knows no 16- or 32-bit pixels.
  if (headerSize == kCoreHeaderSize && header.biBitCount != 1 && header.biBitCount != 4 &&
      header.biBitCount != 8 && header.biBitCount != 24)
    return Refuse();
  DibFormat read;
  read.width = header.biWidth;
  read.topDown = header.biHeight < 0;
  // The most negative height has no positive one to stand for: no bitmap has it.
  if (header.biHeight == std::numeric_limits<LONG>::min()) return Refuse();
  read.height = read.topDown ? -header.biHeight : header.biHeight;
  read.bitCount = header.biBitCount;
  read.compression = header.biCompression;
  read.imageSize = header.biSizeImage;
  if (read.width <= 0 || read.height <= 0 || header.biPlanes != 1 ||
      uint64_t(read.width) * read.height > (uint64_t{1} << 28))
    return Refuse();
  switch (read.compression) {
    case BI_RGB:
      if (read.bitCount != 1 && read.bitCount != 4 && read.bitCount != 8 && read.bitCount != 16 &&
          read.bitCount != 24 && read.bitCount != 32)
        return Refuse();
      break;
    case BI_BITFIELDS:
      if (read.bitCount != 16 && read.bitCount != 32) return Refuse();
      break;
    case BI_RLE8:
    case BI_RLE4:
      // Compressed bits are stored bottom-up and their size is part of the header.
      if (read.bitCount != (read.compression == BI_RLE8 ? 8u : 4u) || read.topDown ||
          !read.imageSize)
        return Refuse();
      break;
    default:
      return Refuse();
  }
  const BYTE* after = reinterpret_cast<const BYTE*>(info) + header.biSize;
  if (read.bitCount <= 8) {
    size_t count = ColorCount(header);
    if (usage == DIB_PAL_COLORS && palette && !palette->empty()) {
      // An index past the palette's end takes its first entry.
      const WORD* indices = reinterpret_cast<const WORD*>(after);
      for (size_t at = 0; at < count; ++at) {
        const PALETTEENTRY& entry = indices[at] < palette->size() ? (*palette)[indices[at]]
                                                                  : palette->front();
        read.colors.push_back(RGBQUAD{entry.peBlue, entry.peGreen, entry.peRed, 0});
      }
    } else if (usage == DIB_PAL_COLORS) {
      std::vector<RGBQUAD> defaults = DefaultColors(8);
      const WORD* indices = reinterpret_cast<const WORD*>(after);
      for (size_t at = 0; at < count; ++at) read.colors.push_back(defaults[indices[at] & 0xFF]);
    } else if (headerSize == kCoreHeaderSize) {
      const RGBTRIPLE* colors = reinterpret_cast<const RGBTRIPLE*>(after);
      for (size_t at = 0; at < count; ++at)
        read.colors.push_back(
            RGBQUAD{colors[at].rgbtBlue, colors[at].rgbtGreen, colors[at].rgbtRed, 0});
    } else {
      const RGBQUAD* colors = reinterpret_cast<const RGBQUAD*>(after);
      read.colors.assign(colors, colors + count);
    }
  } else if (read.compression == BI_BITFIELDS) {
    // The masks follow a 40-byte header and are part of the longer headers.
    const BYTE* masks = header.biSize == kInfoHeaderSize
                            ? after
                            : reinterpret_cast<const BYTE*>(info) + kInfoHeaderSize;
    memcpy(read.masks, masks, sizeof read.masks);
    if (!ContiguousMask(read.masks[0]) || !ContiguousMask(read.masks[1]) ||
        !ContiguousMask(read.masks[2]) || (read.masks[0] & read.masks[1]) ||
        (read.masks[1] & read.masks[2]) || (read.masks[0] & read.masks[2]))
      return Refuse();
  } else {
    memcpy(read.masks, read.bitCount == 16 ? kDefault555 : kDefault888, sizeof read.masks);
  }
  *format = std::move(read);
  return true;
}

std::shared_ptr<BitmapObject> DecodeDib(const DibFormat& format, const void* bits) {
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<BitmapObject> bitmap = BitmapObject::Create(
      format.width, format.height, format.bitCount, format.colors, format.masks, false, nullptr);
  if (!bitmap) return nullptr;
  const BYTE* data = static_cast<const BYTE*>(bits);
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4) {
    DecodeRle(format, data, *bitmap);
    return bitmap;
  }
  size_t stride = format.Stride(), rowBytes = (size_t(format.width) * format.bitCount + 7) / 8;
  for (LONG row = 0; row < format.height; ++row) {
    LONG y = format.topDown ? row : format.height - 1 - row;
    memcpy(bitmap->Row(y), data + row * stride, rowBytes);
  }
  return bitmap;
}

std::shared_ptr<BitmapObject> ViewDib(const DibFormat& format, const void* bits) {
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4)
    return DecodeDib(format, bits);
  // The engine lays a block of rows out as a DIB does: DWORD-aligned rows, bottom-up unless
  // top-down. The view is only read.
  return BitmapObject::Create(format.width, format.height, format.bitCount, format.colors,
                              format.masks, format.topDown, const_cast<void*>(bits));
}

std::shared_ptr<BitmapObject> DecodePackedDib(const void* packed, size_t size, UINT usage) {
  // The header's own size first: the header is read only when it lies within the bytes.
  DWORD headerSize = 0;
  if (packed && size >= sizeof headerSize) memcpy(&headerSize, packed, sizeof headerSize);
  if (!packed || headerSize > size ||
      (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize)) {
    Refuse();
    return nullptr;
  }
  const auto* header = static_cast<const BITMAPINFOHEADER*>(packed);
  size_t infoSize = DibInfoSize(*header, usage);
  DibFormat format;
  if (infoSize > size || !ReadDibFormat(static_cast<const BITMAPINFO*>(packed), usage, &format))
    return nullptr;
  // A header may claim more rows than the bytes behind it hold.
  size_t left = size - infoSize;
  bool compressed = format.compression == BI_RLE8 || format.compression == BI_RLE4;
  if (compressed ? format.imageSize > left
                 : format.height > 0 && format.Stride() > left / size_t(format.height)) {
    Refuse();
    return nullptr;
  }
  return DecodeDib(format, static_cast<const BYTE*>(packed) + infoSize);
}

std::shared_ptr<BitmapObject> DecodePackedDib(const void* packed, UINT usage) {
  return DecodePackedDib(packed, SIZE_MAX, usage);
}

size_t DibInfoSize(const BITMAPINFOHEADER& given, UINT usage) {
  const BITMAPINFOHEADER header = WidenedHeader(given);
  if (header.biBitCount <= 8)
    return size_t{header.biSize} + ColorCount(header) * ColorEntrySize(header, usage);
  // The masks follow a 40-byte header and are part of the longer headers.
  if (header.biCompression == BI_BITFIELDS && header.biSize == kInfoHeaderSize)
    return size_t{header.biSize} + 3 * sizeof(DWORD);
  return header.biSize;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage,
                                           VOID** ppvBits, HANDLE hSection, DWORD offset) {
  if (ppvBits) *ppvBits = nullptr;
  DibFormat format;
  std::shared_ptr<DeviceContext> dc = usage == DIB_PAL_COLORS && hdc ? ResolveDC(hdc) : nullptr;
  if (!ReadDibFormat(pbmi, usage, &format, dc ? SelectedPaletteEntries(dc->state) : nullptr))
    return nullptr;
  // The bits are always GDI's own memory: a DIB section over a file mapping is refused (a limit
  // of the platform).
  if (hSection || offset || (format.compression != BI_RGB && format.compression != BI_BITFIELDS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (usage == DIB_PAL_COLORS && hdc && !ResolveDC(hdc)) return nullptr;
  std::shared_ptr<BitmapObject> bitmap =
      BitmapObject::Create(format.width, format.height, format.bitCount, format.colors,
                           format.masks, format.topDown, nullptr);
  if (!bitmap) return nullptr;
  bitmap->dibSection = true;
  HBITMAP handle = InsertGdiObject<HBITMAP>(bitmap);
  if (handle && ppvBits) *ppvBits = bitmap->surface->pvBits;
  return handle;
}

// Rows [start, start + cLines) of the DIB, counted from its bottom row, into the bitmap.
extern "C" int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits,
                                const BITMAPINFO* lpbmi, UINT ColorUse) {
  auto bitmap = ResolveBitmap(hbm);
  DibFormat format;
  std::shared_ptr<DeviceContext> dc = ColorUse == DIB_PAL_COLORS && hdc ? ResolveDC(hdc) : nullptr;
  if (!bitmap ||
      !ReadDibFormat(lpbmi, ColorUse, &format, dc ? SelectedPaletteEntries(dc->state) : nullptr))
    return 0;
  if (!lpBits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool compressed = format.compression == BI_RLE8 || format.compression == BI_RLE4;
  if (compressed) {
    start = 0;
    cLines = static_cast<UINT>(format.height);
  }
  if (start >= UINT(format.height)) return 0;
  UINT lines = std::min<UINT>(cLines, UINT(format.height) - start);
  // The given rows alone form a DIB of their own, decoded and converted in place.
  DibFormat part = format;
  if (!compressed) part.height = static_cast<LONG>(lines);
  std::shared_ptr<BitmapObject> decoded = DecodeDib(part, lpBits);
  if (!decoded) return 0;
  // A bottom-up DIB's line n is the bitmap's row n from the bottom, a top-down one's from the top.
  LONG targetTop = compressed       ? bitmap->Height() - format.height
                   : format.topDown ? static_cast<LONG>(start)
                                    : bitmap->Height() - static_cast<LONG>(start + lines);
  Convert(*decoded, 0, *bitmap, targetTop, decoded->Height());
  ++bitmap->surface->iUniq;
  return static_cast<int>(lines);
}

extern "C" int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                                LPBITMAPINFO lpbmi, UINT usage) {
  auto bitmap = ResolveBitmap(hbm);
  if (!bitmap || !ResolveDC(hdc)) return 0;
  if (!lpbmi ||
      (lpbmi->bmiHeader.biSize != kInfoHeaderSize && lpbmi->bmiHeader.biSize != kV4HeaderSize &&
       lpbmi->bmiHeader.biSize != kV5HeaderSize) ||
      usage > DIB_PAL_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& header = lpbmi->bmiHeader;
  // With no depth asked for, the header is filled in with the bitmap's own form.
  if (header.biBitCount == 0) {
    FillHeader(*bitmap, header);
    if (!lpvBits) return 1;
  }
  header.biWidth = header.biWidth ? header.biWidth : bitmap->Width();
  if (!header.biHeight) header.biHeight = bitmap->Height();
  header.biPlanes = 1;
  DibFormat format;
  // The colour table is GDI's to write: the bitmap's own at its depth, the defaults otherwise.
  if (header.biBitCount <= 8) {
    header.biClrUsed = 0;
    format.colors = header.biBitCount == bitmap->bitCount ? bitmap->colors
                                                          : DefaultColors(header.biBitCount);
    format.colors.resize(size_t{1} << header.biBitCount, RGBQUAD{0, 0, 0, 0});
    BYTE* table = reinterpret_cast<BYTE*>(lpbmi) + header.biSize;
    memcpy(table, format.colors.data(), format.colors.size() * sizeof(RGBQUAD));
  }
  if (!ReadDibFormat(lpbmi, DIB_RGB_COLORS, &format)) return 0;
  if (format.compression != BI_RGB && format.compression != BI_BITFIELDS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  header.biSizeImage = static_cast<DWORD>(format.Stride() * format.height);
  if (!lpvBits) {
    WriteColors(lpbmi, format);
    return 1;
  }
  if (start >= UINT(format.height)) return 0;
  UINT lines = std::min<UINT>(cLines, UINT(format.height) - start);
  std::shared_ptr<BitmapObject> converted = BitmapObject::Create(bitmap->Width(), bitmap->Height(),
                                                                 format.bitCount, format.colors,
                                                                 format.masks, false, nullptr);
  if (!converted) return 0;
  Convert(*bitmap, 0, *converted, 0, bitmap->Height());
  size_t stride = format.Stride(), rowBytes = (size_t(format.width) * format.bitCount + 7) / 8;
  rowBytes = std::min(rowBytes, (size_t(converted->Width()) * format.bitCount + 7) / 8);
  BYTE* out = static_cast<BYTE*>(lpvBits);
  for (UINT line = 0; line < lines; ++line) {
    // Line n of a bottom-up DIB is row height - 1 - n from the top.
    UINT stored = start + line;
    LONG y = format.topDown ? LONG(stored) : converted->Height() - 1 - LONG(stored);
    BYTE* target = out + size_t(line) * stride;
    memset(target, 0, stride);
    if (y >= 0 && y < converted->Height()) memcpy(target, converted->Row(y), rowBytes);
  }
  WriteColors(lpbmi, format);
  return static_cast<int>(lines);
}

extern "C" HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit,
                                         const VOID* pjBits, const BITMAPINFO* pbmi, UINT iUsage) {
  if (!pbmih) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LONG height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
  HBITMAP bitmap = hdc ? CreateCompatibleBitmap(hdc, pbmih->biWidth, height)
                       : CreateBitmap(pbmih->biWidth, height, 1, 1, nullptr);
  if (!bitmap) return nullptr;
  if ((flInit & CBM_INIT) && pjBits &&
      !SetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pjBits, pbmi, iUsage)) {
    DWORD error = GetLastError();
    DeleteObject(bitmap);
    SetLastError(error);
    return nullptr;
  }
  return bitmap;
}
