// Playback of a metafile's bitmap records: blits with and without a source bitmap, masked
// blits, DIBs stretched or set to the device, and the brushes made of bitmaps inside records.
// Every bitmap inside a record is checked against the record before it is read.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "gdi/draw-private.h"
#include "gdi/metafile-private.h"

namespace platform::gdi {

bool ReadRecordDib(const MetafileRecord& record, DWORD offBmi, DWORD cbBmi, DWORD offBits,
                   DWORD cbBits, UINT usage, RecordDib* out, LONG rows) {
  if (usage > DIB_PAL_COLORS || cbBmi < sizeof(BITMAPCOREHEADER) ||
      !record.Holds(offBmi, cbBmi, 1) || !record.Holds(offBits, cbBits, 1))
    return false;
  BITMAPINFOHEADER header{};
  std::memcpy(&header, record.Bytes() + offBmi, std::min<size_t>(cbBmi, sizeof header));
  // The header (the 12-byte core header or one of 40 bytes or more) and its colour table (or
  // masks) lie within cbBmi.
  if (header.biSize > cbBmi ||
      (header.biSize < sizeof header && header.biSize != sizeof(BITMAPCOREHEADER)))
    return false;
  size_t infoSize = DibInfoSize(header, usage);
  if (infoSize > cbBmi) return false;
  RecordDib dib;
  dib.info.assign((infoSize + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
  std::memcpy(dib.info.data(), record.Bytes() + offBmi, infoSize);
  DibFormat format;
  if (!ReadDibFormat(dib.Info(), usage, &format)) return false;
  // The bits hold the rows asked for; compressed bits are biSizeImage bytes, which is all that
  // decoding them reads.
  uint64_t needed;
  if (format.compression == BI_RLE8 || format.compression == BI_RLE4) {
    needed = format.imageSize;
  } else {
    uint64_t count = rows < 0 ? uint64_t(format.height) : std::min<uint64_t>(rows, format.height);
    needed = uint64_t(format.Stride()) * count;
  }
  if (needed > cbBits) return false;
  dib.bits = record.Bytes() + offBits;
  dib.bitsSize = cbBits;
  // Pixels are read a word at a time: bits the record does not hold aligned are copied.
  if (reinterpret_cast<uintptr_t>(dib.bits) % sizeof(DWORD)) {
    dib.alignedBits.assign((size_t{cbBits} + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    if (cbBits) std::memcpy(dib.alignedBits.data(), dib.bits, cbBits);
    dib.bits = reinterpret_cast<const BYTE*>(dib.alignedBits.data());
  }
  *out = std::move(dib);
  return true;
}

namespace {

// What the three blit records hold: the destination in the record's logical units, the raster
// operation, the source rectangle in the source DC's logical units (mapped to its bitmap's
// pixels by xformSrc) with the source DC's background colour, and the bitmaps of the source
// and the mask (none where their sizes are 0).
struct BlitFields {
  LONG xDest, yDest, cxDest, cyDest;
  DWORD rop;
  LONG xSrc, ySrc, cxSrc, cySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc, offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc;
  LONG xMask = 0, yMask = 0;
  DWORD iUsageMask = 0, offBmiMask = 0, cbBmiMask = 0, offBitsMask = 0, cbBitsMask = 0;
};

// The fields BITBLT, STRETCHBLT and MASKBLT share; the source is as large as the destination.
template <class Record>
BlitFields SharedBlitFields(const Record& record) {
  return BlitFields{record.xDest,     record.yDest,    record.cxDest,       record.cyDest,
                    record.dwRop,     record.xSrc,     record.ySrc,         record.cxDest,
                    record.cyDest,    record.xformSrc, record.crBkColorSrc, record.iUsageSrc,
                    record.offBmiSrc, record.cbBmiSrc, record.offBitsSrc,   record.cbBitsSrc};
}

// Coordinates and sizes of bitmap records lie within GDI's 28-bit coordinate range, on the
// device too, so that no sum or difference of them overflows.
constexpr LONG kCoordinateLimit = LONG{1} << 27;

bool InCoordinateRange(std::initializer_list<LONG> values) {
  return std::all_of(values.begin(), values.end(), [](LONG value) {
    return value >= -kCoordinateLimit && value <= kCoordinateLimit;
  });
}

// Whether the corners of a logical rectangle (in range itself) lie in range on the DC's device.
bool InDeviceRange(const DcState& state, LONG x, LONG y, LONG width, LONG height) {
  Transform toDevice = LogicalToDevice(state);
  for (const POINT& corner : {POINT{x, y}, POINT{x + width, y + height}}) {
    double deviceX, deviceY;
    toDevice.Apply(corner.x, corner.y, &deviceX, &deviceY);
    if (!(std::abs(deviceX) <= kCoordinateLimit && std::abs(deviceY) <= kCoordinateLimit))
      return false;
  }
  return true;
}

bool InDeviceRange(HDC hdc, LONG x, LONG y, LONG width, LONG height) {
  return WithDC(hdc, false,
                [&](DeviceContext& dc) { return InDeviceRange(dc.state, x, y, width, height); });
}

// The pixels of a bitmap inside a record, its top row first.
std::shared_ptr<BitmapObject> ViewRecordDib(const RecordDib& dib, UINT usage) {
  DibFormat format;
  if (!ReadDibFormat(dib.Info(), usage, &format)) return nullptr;
  return ViewDib(format, dib.bits);
}

// A blit record played onto a recording DC is recorded again as the blit it is: its source
// bitmap selected into a memory DC of its own with the record's background colour, its mask
// as it is.
bool RecordBlitAgain(DeviceContext& dc, const BlitFields& blit,
                     const std::shared_ptr<BitmapObject>& source, const RECTL& sourceRect,
                     const BitmapObject* mask, DWORD rop) {
  HDC sourceDc = nullptr;
  HBITMAP sourceHandle = nullptr;
  HGDIOBJ original = nullptr;
  if (source) {
    sourceDc = CreateCompatibleDC(nullptr);
    sourceHandle = sourceDc ? InsertGdiObject<HBITMAP>(source) : nullptr;
    original = sourceHandle ? SelectObject(sourceDc, sourceHandle) : nullptr;
    if (!original) {
      if (sourceHandle) DeleteObject(sourceHandle);
      if (sourceDc) DeleteDC(sourceDc);
      return false;
    }
    SetBkColor(sourceDc, blit.crBkColorSrc);
  }
  bool recorded = RecordBlit(dc, blit.xDest, blit.yDest, blit.cxDest, blit.cyDest, sourceDc,
                             sourceRect.left, sourceRect.top, sourceRect.right - sourceRect.left,
                             sourceRect.bottom - sourceRect.top, rop, mask, blit.xMask, blit.yMask);
  if (sourceDc) {
    SelectObject(sourceDc, original);
    DeleteDC(sourceDc);
    DeleteObject(sourceHandle);
  }
  return recorded;
}

// A blit record drawn on the playback's DC: with no source bitmap the raster operation alone
// (as PatBlt draws), with one its rectangle stretched to the destination, through the mask
// where there is one.
bool PlayBlit(MetafilePlayback& playback, const MetafileRecord& record, const BlitFields& blit) {
  if (!InCoordinateRange({blit.xDest, blit.yDest, blit.cxDest, blit.cyDest, blit.xSrc, blit.ySrc,
                          blit.cxSrc, blit.cySrc, blit.xMask, blit.yMask}))
    return false;
  RecordDib sourceDib, maskDib;
  bool hasSource = blit.cbBmiSrc != 0, hasMask = blit.cbBmiMask != 0;
  if (hasSource && !ReadRecordDib(record, blit.offBmiSrc, blit.cbBmiSrc, blit.offBitsSrc,
                                  blit.cbBitsSrc, blit.iUsageSrc, &sourceDib))
    return false;
  if (hasMask && !ReadRecordDib(record, blit.offBmiMask, blit.cbBmiMask, blit.offBitsMask,
                                blit.cbBitsMask, blit.iUsageMask, &maskDib))
    return false;
  // Without a mask only the foreground operation applies.
  DWORD rop = hasMask ? blit.rop : blit.rop & 0x00FFFFFF;
  return WithDC(playback.dc, false, [&](DeviceContext& dc) {
    bool recording = IsRecording(dc);
    if (!recording && !InDeviceRange(dc.state, blit.xDest, blit.yDest, blit.cxDest, blit.cyDest))
      return false;
    POINTL first = ToDevice(dc.state, POINT{blit.xDest, blit.yDest});
    POINTL second = ToDevice(dc.state, POINT{blit.xDest + blit.cxDest, blit.yDest + blit.cyDest});
    RECTL target{first.x, first.y, second.x, second.y};
    RECTL sourceRect = target;
    std::shared_ptr<BitmapObject> source, mask;
    if (hasSource) {
      source = ViewRecordDib(sourceDib, blit.iUsageSrc);
      if (!source) return false;
      Transform toPixels = Transform::FromXform(blit.xformSrc);
      double left, top, right, bottom;
      toPixels.Apply(blit.xSrc, blit.ySrc, &left, &top);
      toPixels.Apply(double(blit.xSrc) + blit.cxSrc, double(blit.ySrc) + blit.cySrc, &right,
                     &bottom);
      for (double coordinate : {left, top, right, bottom})
        if (!(std::abs(coordinate) <= kCoordinateLimit)) return false;  // NaN too
      sourceRect =
          RECTL{RoundToPixel(left), RoundToPixel(top), RoundToPixel(right), RoundToPixel(bottom)};
    }
    if (hasMask) {
      mask = ViewRecordDib(maskDib, blit.iUsageMask);
      if (!mask || mask->bitCount != 1) return false;
    }
    if (recording) return RecordBlitAgain(dc, blit, source, sourceRect, mask.get(), rop);
    return Blit(dc, source.get(), target, sourceRect, rop, mask.get(),
                POINTL{blit.xMask, blit.yMask}, nullptr, blit.crBkColorSrc) != FALSE;
  });
}

bool PlayBitBlt(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRBITBLT blit;
  return record.Read(&blit) && PlayBlit(playback, record, SharedBlitFields(blit));
}

bool PlayStretchBlt(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSTRETCHBLT blit;
  if (!record.Read(&blit)) return false;
  BlitFields fields = SharedBlitFields(blit);
  fields.cxSrc = blit.cxSrc;
  fields.cySrc = blit.cySrc;
  return PlayBlit(playback, record, fields);
}

bool PlayMaskBlt(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRMASKBLT blit;
  if (!record.Read(&blit)) return false;
  BlitFields fields = SharedBlitFields(blit);
  fields.xMask = blit.xMask;
  fields.yMask = blit.yMask;
  fields.iUsageMask = blit.iUsageMask;
  fields.offBmiMask = blit.offBmiMask;
  fields.cbBmiMask = blit.cbBmiMask;
  fields.offBitsMask = blit.offBitsMask;
  fields.cbBitsMask = blit.cbBitsMask;
  return PlayBlit(playback, record, fields);
}

bool PlayStretchDIBits(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSTRETCHDIBITS stretch;
  if (!record.Read(&stretch) ||
      !InCoordinateRange({stretch.xDest, stretch.yDest, stretch.cxDest, stretch.cyDest,
                          stretch.xSrc, stretch.ySrc, stretch.cxSrc, stretch.cySrc}))
    return false;
  if (!stretch.cbBmiSrc) {
    // A raster operation that needs no bitmap: the destination alone.
    BlitFields fields{stretch.xDest,
                      stretch.yDest,
                      stretch.cxDest,
                      stretch.cyDest,
                      stretch.dwRop,
                      0,
                      0,
                      0,
                      0,
                      XFORM{1, 0, 0, 1, 0, 0},
                      0,
                      0,
                      0,
                      0,
                      0,
                      0};
    return PlayBlit(playback, record, fields);
  }
  RecordDib dib;
  if (!ReadRecordDib(record, stretch.offBmiSrc, stretch.cbBmiSrc, stretch.offBitsSrc,
                     stretch.cbBitsSrc, stretch.iUsageSrc, &dib))
    return false;
  if (!stretch.cySrc || !stretch.cxSrc) return true;  // an empty source draws nothing
  if (!InDeviceRange(playback.dc, stretch.xDest, stretch.yDest, stretch.cxDest, stretch.cyDest))
    return false;
  return StretchDIBits(playback.dc, stretch.xDest, stretch.yDest, stretch.cxDest, stretch.cyDest,
                       stretch.xSrc, stretch.ySrc, stretch.cxSrc, stretch.cySrc, dib.bits,
                       dib.Info(), stretch.iUsageSrc, stretch.dwRop) != 0;
}

// The bits hold cScans scan lines from iStartScan.
bool PlaySetDIBitsToDevice(MetafilePlayback& playback, const MetafileRecord& record) {
  EMRSETDIBITSTODEVICE set;
  if (!record.Read(&set) || set.cxSrc < 0 || set.cySrc < 0 ||
      set.iStartScan > DWORD(kCoordinateLimit) ||
      !InCoordinateRange({set.xDest, set.yDest, set.xSrc, set.ySrc, set.cxSrc, set.cySrc}))
    return false;
  LONG rows = static_cast<LONG>(std::min<DWORD>(set.cScans, std::numeric_limits<LONG>::max()));
  RecordDib dib;
  if (!ReadRecordDib(record, set.offBmiSrc, set.cbBmiSrc, set.offBitsSrc, set.cbBitsSrc,
                     set.iUsageSrc, &dib, rows))
    return false;
  if (!set.cScans || !set.cxSrc || !set.cySrc) return true;  // nothing to draw
  if (!InDeviceRange(playback.dc, set.xDest, set.yDest, set.cxSrc, set.cySrc)) return false;
  return SetDIBitsToDevice(playback.dc, set.xDest, set.yDest, static_cast<DWORD>(set.cxSrc),
                           static_cast<DWORD>(set.cySrc), set.xSrc, set.ySrc, set.iStartScan,
                           set.cScans, dib.bits, dib.Info(), set.iUsageSrc) != 0;
}

// A pattern brush of the bitmap inside the record put in its handle slot. A monochrome brush's
// 1-bit pattern takes the DC's text colour for 0 and its background colour for 1, whatever
// colours the bitmap carries; a DIB pattern keeps its own colours.
bool PlayPatternBrush(MetafilePlayback& playback, const MetafileRecord& record, bool monochrome) {
  EMRCREATEDIBPATTERNBRUSHPT create;
  RecordDib dib;
  DibFormat format;
  if (!record.Read(&create) ||
      !ReadRecordDib(record, create.offBmi, create.cbBmi, create.offBits, create.cbBits,
                     create.iUsage, &dib) ||
      !ReadDibFormat(dib.Info(), create.iUsage, &format))
    return false;
  monochrome = monochrome && format.bitCount == 1;
  if (monochrome) format.colors = MonochromeColors();
  auto brush = std::make_shared<BrushObject>();
  brush->style = monochrome ? BS_PATTERN : BS_DIBPATTERN;
  brush->pattern = DecodeDib(format, dib.bits);
  if (!brush->pattern) return false;
  brush->pattern->monochromeDevice = monochrome;
  HBRUSH handle = InsertGdiObject<HBRUSH>(brush);
  return handle && SetPlaybackObject(playback, create.ihBrush, handle);
}

bool PlayCreateDibPatternBrush(MetafilePlayback& playback, const MetafileRecord& record) {
  return PlayPatternBrush(playback, record, false);
}

bool PlayCreateMonoBrush(MetafilePlayback& playback, const MetafileRecord& record) {
  return PlayPatternBrush(playback, record, true);
}

constexpr RecordPlayer kBitmapPlayers[] = {
    {EMR_BITBLT, PlayBitBlt},
    {EMR_STRETCHBLT, PlayStretchBlt},
    {EMR_MASKBLT, PlayMaskBlt},
    {EMR_STRETCHDIBITS, PlayStretchDIBits},
    {EMR_SETDIBITSTODEVICE, PlaySetDIBitsToDevice},
    {EMR_CREATEDIBPATTERNBRUSHPT, PlayCreateDibPatternBrush},
    {EMR_CREATEMONOBRUSH, PlayCreateMonoBrush},
};

}  // namespace

std::span<const RecordPlayer> BitmapRecordPlayers() { return kBitmapPlayers; }

}  // namespace platform::gdi
