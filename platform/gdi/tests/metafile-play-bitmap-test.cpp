// Playback of bitmap records and of brushes made from bitmaps inside records.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include <platform/testing-metafile.h>

namespace {

using metafile_fixture::Canvas;

// A DIB: its BITMAPINFO (header and colour table or masks) and its bits.
struct Dib {
  // Stored as DWORDs so that the header is aligned for the cast in Info() and the size is a
  // multiple of four, which BitmapRecord relies on.
  std::vector<DWORD> info;
  std::vector<BYTE> bits;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  // In bytes, including any padding that rounds the information up to whole DWORDs.
  size_t InfoSize() const { return info.size() * sizeof(DWORD); }
};

// The pixel (x, y), top row 0, of every test DIB: a colour index for 1 to 8 bits, else a colour.
DWORD ValueAt(LONG x, LONG y, WORD bitCount) {
  // Neighbouring pixels differ, so a shifted, mirrored or flipped picture cannot pass for the
  // right one. At (2, 1) the index is 6 + 5 + 1 = 12; with 1 bit that leaves 0, with 4 or 8 bits
  // 12.
  DWORD index = DWORD(x * 3 + y * 5 + 1);
  if (bitCount <= 8) return index % (1u << bitCount);
  // 16-bit values keep 15 bits, which is what plain 5-5-5 pixels use. The 5-6-5 case stores the
  // same words and lets the masks give them another meaning.
  return (index * 0x3F1D57u) & (bitCount == 16 ? 0x7FFF : 0xFFFFFF);
}

// A width x height DIB of distinct colours; RLE bits are encoded as runs of one pixel.
Dib MakeDib(LONG width, LONG height, WORD bitCount, bool topDown = false,
            DWORD compression = BI_RGB) {
  Dib dib;
  // 1, 4 and 8 bits have 2, 16 and 256 table entries. BI_BITFIELDS puts three masks in the same
  // place, and other deep formats have nothing after the header.
  size_t colors = bitCount <= 8 ? size_t{1} << bitCount : compression == BI_BITFIELDS ? 3 : 0;
  dib.info.resize((sizeof(BITMAPINFOHEADER) + colors * 4) / 4);
  // The header is built apart and copied in at the end, because the image size of a compressed
  // bitmap is known only after encoding.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER),
                          width,
                          topDown ? -height : height,
                          1,
                          bitCount,
                          compression,
                          0,
                          0,
                          0,
                          0,
                          0};
  // The table starts straight after the 40-byte header, ten DWORDs in.
  auto* table = reinterpret_cast<DWORD*>(dib.info.data()) + sizeof header / 4;
  for (size_t at = 0; at < colors; ++at)
    table[at] = bitCount == 1 ? (at ? 0xFFFFFF : 0) : DWORD((at * 0x2F5A93u + 0x102030) & 0xFFFFFF);
  if (compression == BI_BITFIELDS) {
    // The masks come in the order red, green, blue.
    table[0] = bitCount == 16 ? 0xF800 : 0xFF0000;
    table[1] = bitCount == 16 ? 0x07E0 : 0x00FF00;
    table[2] = bitCount == 16 ? 0x001F : 0x0000FF;
  }
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    for (LONG row = 0; row < height; ++row) {
      LONG y = height - 1 - row;  // compressed rows are stored bottom-up
      for (LONG x = 0; x < width; ++x) {
        BYTE value = BYTE(ValueAt(x, y, bitCount));
        // A run is a count followed by a value, so a count of 1 gives a single pixel. This takes
        // more room than plain rows but keeps the encoder trivial.
        dib.bits.push_back(1);
        // An RLE4 run takes its first pixel from the high four bits, so the value 12 is stored as
        // 0xC0.
        dib.bits.push_back(compression == BI_RLE4 ? BYTE(value << 4) : value);
      }
      // The pair 0, 0 ends a row; the pair 0, 1 after the loop ends the bitmap.
      dib.bits.insert(dib.bits.end(), {0, 0});
    }
    dib.bits.insert(dib.bits.end(), {0, 1});
    // Compressed bitmaps have to state their size, as the width and height don't give it. For 4 x
    // 3 pixels at 8 bits it is 3 * (4 * 2 + 2) + 2 = 32 bytes.
    header.biSizeImage = DWORD(dib.bits.size());
  } else {
    // Rows are padded to whole DWORDs: five pixels of 24 bits are 120 bits, which round up to 128,
    // or 16 bytes.
    size_t stride = (size_t(width) * bitCount + 31) / 32 * 4;
    dib.bits.assign(stride * height, 0);
    for (LONG row = 0; row < height; ++row) {
      BYTE* line = dib.bits.data() + row * stride;
      // Storage order is turned into picture order here, so top-down and bottom-up bitmaps show
      // the same picture.
      LONG y = topDown ? row : height - 1 - row;
      for (LONG x = 0; x < width; ++x) {
        DWORD value = ValueAt(x, y, bitCount);
        if (bitCount < 8) {
          // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 0 shifts by 4
          // and x = 1 by 0; at 1 bit, x = 2 shifts by 5. The bits were zeroed before, so OR is
          // enough.
          int shift = 8 - bitCount - int(x * bitCount % 8);
          line[x * bitCount / 8] |= BYTE(value << shift);
        } else {
          // The low bytes come first in memory, so 24 bits are stored as blue, green, red.
          std::memcpy(line + x * bitCount / 8, &value, bitCount / 8);
        }
      }
    }
  }
  std::memcpy(dib.info.data(), &header, sizeof header);
  return dib;
}

// Where a record holds a bitmap: its header's and its bits' offsets and sizes.
struct Placed {
  // Offsets count from the start of the record. The sizes leave out alignment padding.
  DWORD offBmi, cbBmi, offBits, cbBits;
};

// A record: its fixed part, then each bitmap's header and bits, each 4-byte aligned (bits at
// `bitsShift` bytes more). `place` writes the bitmaps' places into the fixed part.
template <class T>
std::vector<DWORD> BitmapRecord(DWORD type, T fixed, std::initializer_list<const Dib*> dibs,
                                const std::function<void(T&, const std::vector<Placed>&)>& place,
                                size_t bitsShift = 0) {
  // Space for the fixed part is reserved first, so the offsets of the bitmaps are right from the
  // beginning; its contents are copied in last.
  std::vector<BYTE> bytes(sizeof(T));
  std::vector<Placed> places;
  for (const Dib* dib : dibs) {
    Placed at{DWORD(bytes.size()), DWORD(dib->InfoSize()), 0, DWORD(dib->bits.size())};
    const auto* info = reinterpret_cast<const BYTE*>(dib->info.data());
    bytes.insert(bytes.end(), info, info + dib->InfoSize());
    // The header's size is a multiple of four, so a shift of 1 puts the bits at an odd offset.
    bytes.resize(bytes.size() + bitsShift);
    at.offBits = DWORD(bytes.size());
    bytes.insert(bytes.end(), dib->bits.begin(), dib->bits.end());
    // Padding to four bytes aligns the next bitmap's header and keeps the record's length a whole
    // number of DWORDs. It is not counted in cbBits.
    bytes.resize((bytes.size() + 3) / 4 * 4);
    places.push_back(at);
  }
  fixed.emr.iType = type;
  fixed.emr.nSize = DWORD(bytes.size());
  // This runs after nSize is set and all places are known, so a callback may also overwrite
  // values, as the tests of malformed records do.
  place(fixed, places);
  std::memcpy(bytes.data(), &fixed, sizeof fixed);
  // The bytes move into DWORDs so that Play can view them as an aligned ENHMETARECORD.
  std::vector<DWORD> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

// The handle table may stay null for records that neither create nor use objects; the brush tests
// pass one along with its number of slots.
BOOL Play(HDC dc, const std::vector<DWORD>& record, HANDLETABLE* table = nullptr, UINT count = 0) {
  return PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(record.data()),
                               count);
}

// A STRETCHDIBITS record of the DIB's rectangle at (xSrc, ySrc) to the destination's.
std::vector<DWORD> StretchRecord(const Dib& dib, RECT dest, RECT source, DWORD rop = SRCCOPY,
                                 size_t bitsShift = 0) {
  // Both RECTs are used as x, y, width and height: right and bottom hold extents, not edges. That
  // is how a negative width, which mirrors the picture, can be given.
  EMRSTRETCHDIBITS fixed{};
  fixed.xDest = dest.left;
  fixed.yDest = dest.top;
  fixed.cxDest = dest.right;
  fixed.cyDest = dest.bottom;
  fixed.xSrc = source.left;
  fixed.ySrc = source.top;
  fixed.cxSrc = source.right;
  fixed.cySrc = source.bottom;
  fixed.iUsageSrc = DIB_RGB_COLORS;
  fixed.dwRop = rop;
  return BitmapRecord<EMRSTRETCHDIBITS>(
      EMR_STRETCHDIBITS, fixed, {&dib},
      [](EMRSTRETCHDIBITS& record, const std::vector<Placed>& at) {
        // There is one bitmap, so its place is the first.
        record.offBmiSrc = at[0].offBmi;
        record.cbBmiSrc = at[0].cbBmi;
        record.offBitsSrc = at[0].offBits;
        record.cbBitsSrc = at[0].cbBits;
      },
      bitsShift);
}

// One bitmap format. The table below serves both the stretching test and the pattern brush test,
// so a format added there must be valid for each.
struct DibCase {
  const char* name;
  WORD bitCount;
  bool topDown;
  DWORD compression;
};

const DibCase kDibCases[] = {
    {"1 bit", 1, false, BI_RGB},    {"1 bit top-down", 1, true, BI_RGB},
    {"4 bits", 4, false, BI_RGB},   {"4 bits top-down", 4, true, BI_RGB},
    {"8 bits", 8, false, BI_RGB},   {"8 bits top-down", 8, true, BI_RGB},
    {"16 bits", 16, false, BI_RGB}, {"16 bits 5-6-5", 16, false, BI_BITFIELDS},
    {"24 bits", 24, false, BI_RGB}, {"24 bits top-down", 24, true, BI_RGB},
    {"32 bits", 32, false, BI_RGB}, {"32 bits masks top-down", 32, true, BI_BITFIELDS},
    {"RLE8", 8, false, BI_RLE8},    {"RLE4", 4, false, BI_RLE4},
};

// The record and the direct StretchDIBits call get the same bits and rectangles on two equal
// canvases, and the results are compared pixel by pixel. The direct call is the reference, so no
// expected picture has to be written down.
TEST(MetafileBitmapPlayback, StretchDibitsDrawsAsTheDirectCallInEveryForm) {
  for (const DibCase& form : kDibCases) {
    SCOPED_TRACE(form.name);
    Dib dib = MakeDib(5, 4, form.bitCount, form.topDown, form.compression);
    // Part of the bitmap, stretched and mirrored across.
    RECT dest{12, 1, -10, 8}, source{1, 1, 4, 3};
    // The source is 4 x 3 pixels from (1, 1) of a 5 x 4 bitmap, so offsets within it count as
    // well; the width of -10 mirrors it.
    Canvas played(14, 10), direct(14, 10);
    ASSERT_TRUE(Play(played.dc(), StretchRecord(dib, dest, source)));
    ASSERT_NE(StretchDIBits(direct.dc(), 12, 1, -10, 8, 1, 1, 4, 3, dib.bits.data(), dib.Info(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    // Two canvases left blank would be equal too; comparing with a fresh one shows that something
    // was drawn.
    EXPECT_NE(played.Picture(), Canvas(14, 10).Picture());
  }
}

// A bottom-up DIB of 1 to 24 bits with the older 12-byte header and three-byte colours.
Dib CoreDib(const Dib& dib) {
  const BITMAPINFOHEADER& header = dib.Info()->bmiHeader;
  // The older header has unsigned 16-bit sizes and cannot express a negative height, so the bitmap
  // passed in has to be bottom-up.
  BITMAPCOREHEADER core{sizeof(BITMAPCOREHEADER), WORD(header.biWidth), WORD(header.biHeight), 1,
                        header.biBitCount};
  std::vector<BYTE> bytes(sizeof core);
  std::memcpy(bytes.data(), &core, sizeof core);
  size_t colors = header.biBitCount <= 8 ? size_t{1} << header.biBitCount : 0;
  for (size_t at = 0; at < colors; ++at) {
    const RGBQUAD& color = dib.Info()->bmiColors[at];
    // Table entries shrink from four bytes to three, blue first, dropping the reserved byte.
    bytes.insert(bytes.end(), {color.rgbBlue, color.rgbGreen, color.rgbRed});
  }
  Dib converted;
  // Rounded up to whole DWORDs: with 1 bit, 12 + 2 * 3 = 18 bytes become 20, and the record's
  // cbBmi covers the two spare bytes.
  converted.info.assign((bytes.size() + 3) / 4, 0);
  std::memcpy(converted.info.data(), bytes.data(), bytes.size());
  // The pixel rows are the same under either header, so they are taken over as they are.
  converted.bits = dib.bits;
  return converted;
}

TEST(MetafileBitmapPlayback, CoreHeaderBitmapsPlayAsTheirInfoHeaderTwins) {
  // 16 and 32 bits are left out, as this header knows 1, 4, 8 and 24.
  for (WORD bitCount : {1, 4, 8, 24}) {
    SCOPED_TRACE(bitCount);
    Dib twin = MakeDib(5, 4, bitCount), core = CoreDib(twin);
    Canvas played(7, 6), direct(7, 6);
    ASSERT_TRUE(Play(played.dc(), StretchRecord(core, {1, 1, 5, 4}, {0, 0, 5, 4})));
    ASSERT_NE(StretchDIBits(direct.dc(), 1, 1, 5, 4, 0, 0, 5, 4, twin.bits.data(), twin.Info(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    EXPECT_NE(played.Picture(), Canvas(7, 6).Picture());
  }
}

TEST(MetafileBitmapPlayback, BitsNotAlignedInTheRecordDrawTheSame) {
  Dib dib = MakeDib(3, 3, 32);
  Canvas aligned(3, 3), shifted(3, 3);
  ASSERT_TRUE(Play(aligned.dc(), StretchRecord(dib, {0, 0, 3, 3}, {0, 0, 3, 3})));
  // The last argument moves the bits one byte on, so 32-bit pixels start at an odd offset. Reading
  // them in place as DWORDs would rely on an alignment that the record does not promise.
  ASSERT_TRUE(Play(shifted.dc(), StretchRecord(dib, {0, 0, 3, 3}, {0, 0, 3, 3}, SRCCOPY, 1)));
  EXPECT_EQ(aligned.Pixels(), shifted.Pixels());
}

TEST(MetafileBitmapPlayback, SetDibitsToDeviceDrawsTheBandOfScanLinesItHolds) {
  struct Band {
    const char* name;
    bool topDown;
    DWORD startScan, scans;
  };
  for (const Band& band :
       {Band{"bottom-up middle band", false, 2, 3}, Band{"top-down first lines", true, 0, 4},
        Band{"more lines than the bitmap", false, 0, 9}}) {
    SCOPED_TRACE(band.name);
    Dib whole = MakeDib(6, 6, 24, band.topDown);
    // Six pixels of 24 bits take 18 bytes, padded to 20; the 120 bytes hold six such rows.
    size_t stride = whole.bits.size() / 6;
    // The third band claims 9 lines, but the bitmap has 6, so 6 are stored. The middle band stores
    // min(3, 4) = 3.
    DWORD rows = std::min<DWORD>(band.scans, 6 - band.startScan);
    Dib part = whole;
    // The header still describes all six rows while the bits hold just the band, which is the form
    // SetDIBitsToDevice expects.
    part.bits.assign(whole.bits.begin() + band.startScan * stride,
                     whole.bits.begin() + (band.startScan + rows) * stride);
    EMRSETDIBITSTODEVICE fixed{};
    fixed.xDest = 1;
    fixed.yDest = 2;
    fixed.xSrc = 0;
    fixed.ySrc = 0;
    fixed.cxSrc = 6;
    fixed.cySrc = 6;
    fixed.iUsageSrc = DIB_RGB_COLORS;
    fixed.iStartScan = band.startScan;
    // The claimed count is recorded, not the clamped one, so playback has to cope with 9 lines.
    fixed.cScans = band.scans;
    auto record = BitmapRecord<EMRSETDIBITSTODEVICE>(EMR_SETDIBITSTODEVICE, fixed, {&part},
                                                     [](EMRSETDIBITSTODEVICE& record,
                                                        const std::vector<Placed>& at) {
                                                       record.offBmiSrc = at[0].offBmi;
                                                       record.cbBmiSrc = at[0].cbBmi;
                                                       record.offBitsSrc = at[0].offBits;
                                                       record.cbBitsSrc = at[0].cbBits;
                                                     });
    Canvas played(8, 9), direct(8, 9);
    ASSERT_TRUE(Play(played.dc(), record));
    ASSERT_NE(SetDIBitsToDevice(direct.dc(), 1, 2, 6, 6, 0, 0, band.startScan, band.scans,
                                part.bits.data(), part.Info(), DIB_RGB_COLORS),
              0);
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    EXPECT_NE(played.Picture(), Canvas(8, 9).Picture());
  }
}

// A blit record's fixed part without a source: the destination and the raster operation.
template <class T>
T BlitFixed(RECT dest, DWORD rop) {
  // The RECT again holds x, y, width and height. The source fields stay zero, which in a blit
  // record means that there is no source bitmap.
  T fixed{};
  fixed.xDest = dest.left;
  fixed.yDest = dest.top;
  fixed.cxDest = dest.right;
  fixed.cyDest = dest.bottom;
  fixed.dwRop = rop;
  // The identity transform: source coordinates are pixels of the bitmap unless a test replaces it.
  fixed.xformSrc = XFORM{1, 0, 0, 1, 0, 0};
  fixed.crBkColorSrc = RGB(255, 255, 255);
  return fixed;
}

// A template because EMRBITBLT, EMRSTRETCHBLT and EMRMASKBLT are separate types that name these
// fields alike.
template <class T>
void PlaceSource(T& record, const std::vector<Placed>& at) {
  record.iUsageSrc = DIB_RGB_COLORS;
  record.offBmiSrc = at[0].offBmi;
  record.cbBmiSrc = at[0].cbBmi;
  record.offBitsSrc = at[0].offBits;
  record.cbBitsSrc = at[0].cbBits;
}

// A MASKBLT's source, the first bitmap, and its mask, the second.
void PlaceSourceAndMask(EMRMASKBLT& record, const std::vector<Placed>& at) {
  // The order of the bitmaps given to BitmapRecord decides their roles: the source has to come
  // first and the mask second.
  PlaceSource(record, at);
  record.iUsageMask = DIB_RGB_COLORS;
  record.offBmiMask = at[1].offBmi;
  record.cbBmiMask = at[1].cbBmi;
  record.offBitsMask = at[1].offBits;
  record.cbBitsMask = at[1].cbBits;
}

// A memory DC holding a DIB section of the DIB's pixels.
class SourceDc {
 public:
  // Provides the source of the direct calls that the records are measured against. The bits are
  // copied raw, so the DIB must be uncompressed, with rows laid out as the section's header says.
  explicit SourceDc(const Dib& dib) {
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, dib.bits.data(), dib.bits.size());
    dc_ = CreateCompatibleDC(nullptr);
    original_ = SelectObject(dc_, bitmap_);
  }
  ~SourceDc() {
    // The original bitmap goes back first, since a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc_, original_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  // MaskBlt takes its mask as a bitmap and not as a DC, hence this accessor.
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
  HDC dc_;
  // The bitmap the DC was created with, kept for the destructor.
  HGDIOBJ original_;
};

TEST(MetafileBitmapPlayback, BitBltWithoutSourceIsAPatternBlit) {
  // None of these operations reads a source, so a record without a bitmap is complete.
  for (DWORD rop : {PATCOPY, DSTINVERT, BLACKNESS, PATINVERT}) {
    SCOPED_TRACE(rop);
    Canvas played(8, 8), direct(8, 8);
    HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    for (HDC dc : {played.dc(), direct.dc()}) {
      SelectObject(dc, brush);
      // Three black columns on the left give the inverting operations both black and white to work
      // on: the blit covers columns 1 to 6, two black and four white.
      PatBlt(dc, 0, 0, 3, 8, BLACKNESS);
    }
    ASSERT_TRUE(Play(played.dc(),
                     BitmapRecord<EMRBITBLT>(EMR_BITBLT, BlitFixed<EMRBITBLT>({1, 1, 6, 5}, rop),
                                             {}, [](EMRBITBLT&, const std::vector<Placed>&) {})));
    // The counterpart of a sourceless BITBLT record is PatBlt with the same rectangle and
    // operation.
    ASSERT_TRUE(PatBlt(direct.dc(), 1, 1, 6, 5, rop));
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    // The brush is taken out of both DCs before it is deleted.
    for (HDC dc : {played.dc(), direct.dc()}) SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
}

// A blit record played onto a recording DC is recorded again: the new metafile, played, draws
// what the records draw when played directly, a pattern blit, a source stretched and mirrored
// through its transform, and a masked blit alike.
TEST(MetafileBitmapPlayback, BlitRecordsPlayedOntoARecordingDcAreRecordedAgain) {
  Dib dib = MakeDib(6, 5, 24);
  // The mask is top-down and the source bottom-up, so the row order of each has to be honoured
  // separately.
  Dib mask = MakeDib(6, 6, 1, true);
  EMRSTRETCHBLT stretch = BlitFixed<EMRSTRETCHBLT>({9, 0, -8, 9}, SRCINVERT);
  stretch.xSrc = 1;
  stretch.ySrc = 1;
  stretch.cxSrc = 4;
  stretch.cySrc = 3;
  // The last two numbers move the source: xSrc 1 stands for column 2 of the bitmap.
  stretch.xformSrc = XFORM{1, 0, 0, 1, 1, 0};
  // MAKEROP4 takes the operation for mask bits of 1 first, then the one for bits of 0: copy the
  // source, or invert the destination.
  EMRMASKBLT masked = BlitFixed<EMRMASKBLT>({1, 2, 5, 3}, MAKEROP4(SRCCOPY, DSTINVERT));
  masked.xMask = 1;
  masked.yMask = 1;
  // The order counts. The blackness blit fills the canvas first, so the inverting blits that
  // follow work on a known ground.
  const std::vector<std::vector<DWORD>> records = {
      BitmapRecord<EMRBITBLT>(EMR_BITBLT, BlitFixed<EMRBITBLT>({0, 0, 10, 10}, BLACKNESS), {},
                              [](EMRBITBLT&, const std::vector<Placed>&) {}),
      BitmapRecord<EMRSTRETCHBLT>(EMR_STRETCHBLT, stretch, {&dib}, PlaceSource<EMRSTRETCHBLT>),
      BitmapRecord<EMRMASKBLT>(EMR_MASKBLT, masked, {&dib, &mask}, PlaceSourceAndMask)};
  Canvas direct(10, 10), played(10, 10);
  for (const std::vector<DWORD>& record : records) ASSERT_TRUE(Play(direct.dc(), record));
  // Without a file name the metafile is kept in memory, and without a frame its frame is derived
  // from what is drawn. The canvas's DC is the reference device.
  HDC recording = CreateEnhMetaFileW(direct.dc(), nullptr, nullptr, nullptr);
  ASSERT_NE(recording, nullptr);
  // The same records now go to the recording DC, which has to turn them into records of its own.
  for (const std::vector<DWORD>& record : records) EXPECT_TRUE(Play(recording, record));
  HENHMETAFILE metafile = CloseEnhMetaFile(recording);
  ASSERT_NE(metafile, nullptr);
  ENHMETAHEADER header{};
  ASSERT_TRUE(GetEnhMetaFileHeader(metafile, sizeof header, &header));
  EXPECT_EQ(header.nRecords, 5u);  // the header, the three blits and the end
  // The first blit covers the whole canvas, so the frame the bounds give is the canvas's.
  RECT area{0, 0, 10, 10};
  EXPECT_TRUE(PlayEnhMetaFile(played.dc(), metafile, &area));
  DeleteEnhMetaFile(metafile);
  // Guards the comparison below: black pixels must remain, so two blank canvases cannot pass.
  EXPECT_NE(direct.Picture().find('#'), std::string::npos);
  EXPECT_EQ(played.Pixels(), direct.Pixels());
}

TEST(MetafileBitmapPlayback, BitBltAndStretchBltDrawTheirSourceThroughItsTransform) {
  Dib dib = MakeDib(6, 5, 24);
  SourceDc source(dib);
  struct Case {
    const char* name;
    XFORM xformSrc;
    // The record keeps xSrc = ySrc = 1 in both cases. An origin moved by (2, 1) puts that point at
    // pixel (3, 2), which the direct call is given outright.
    LONG xSrc, ySrc;  // what the source DC's pixels are at
  };
  for (const Case& form : {Case{"identity", XFORM{1, 0, 0, 1, 0, 0}, 1, 1},
                           Case{"moved by the source's origin", XFORM{1, 0, 0, 1, 2, 1}, 3, 2}}) {
    SCOPED_TRACE(form.name);
    EMRBITBLT bitblt = BlitFixed<EMRBITBLT>({2, 1, 4, 3}, SRCCOPY);
    bitblt.xSrc = 1;
    bitblt.ySrc = 1;
    bitblt.xformSrc = form.xformSrc;
    Canvas played(9, 9), direct(9, 9);
    ASSERT_TRUE(Play(played.dc(),
                     BitmapRecord<EMRBITBLT>(EMR_BITBLT, bitblt, {&dib}, PlaceSource<EMRBITBLT>)));
    ASSERT_TRUE(BitBlt(direct.dc(), 2, 1, 4, 3, source.dc(), form.xSrc, form.ySrc, SRCCOPY));
    EXPECT_EQ(played.Pixels(), direct.Pixels());

    // This blit goes onto the canvases that already hold the first one, and SRCINVERT combines
    // with what is there. A difference in the first picture would therefore carry over.
    EMRSTRETCHBLT stretch = BlitFixed<EMRSTRETCHBLT>({8, 0, -8, 9}, SRCINVERT);
    stretch.xSrc = 1;
    stretch.ySrc = 1;
    stretch.cxSrc = 4;
    stretch.cySrc = 3;
    stretch.xformSrc = form.xformSrc;
    ASSERT_TRUE(Play(played.dc(), BitmapRecord<EMRSTRETCHBLT>(EMR_STRETCHBLT, stretch, {&dib},
                                                              PlaceSource<EMRSTRETCHBLT>)));
    ASSERT_TRUE(
        StretchBlt(direct.dc(), 8, 0, -8, 9, source.dc(), form.xSrc, form.ySrc, 4, 3, SRCINVERT));
    EXPECT_EQ(played.Pixels(), direct.Pixels());
  }
}

TEST(MetafileBitmapPlayback, MaskBltTakesEachOperationWhereTheMaskSaysSo) {
  Dib dib = MakeDib(6, 6, 8);
  Dib mask = MakeDib(6, 6, 1, true);
  SourceDc source(dib), maskSource(mask);
  // Both operations matter to the result: mask bits of 1 copy the source and bits of 0 invert the
  // white canvas.
  EMRMASKBLT fixed = BlitFixed<EMRMASKBLT>({1, 1, 5, 5}, MAKEROP4(SRCCOPY, DSTINVERT));
  // Source and mask start at different points, so mixing up their offsets shows. Five columns and
  // rows from 0 or 1 still lie within the 6 x 6 bitmaps.
  fixed.xSrc = 1;
  fixed.ySrc = 0;
  fixed.xMask = 1;
  fixed.yMask = 1;
  auto record = BitmapRecord<EMRMASKBLT>(EMR_MASKBLT, fixed, {&dib, &mask}, PlaceSourceAndMask);
  Canvas played(7, 7), direct(7, 7);
  ASSERT_TRUE(Play(played.dc(), record));
  ASSERT_TRUE(MaskBlt(direct.dc(), 1, 1, 5, 5, source.dc(), 1, 0, maskSource.bitmap(), 1, 1,
                      MAKEROP4(SRCCOPY, DSTINVERT)));
  EXPECT_EQ(played.Pixels(), direct.Pixels());
  EXPECT_NE(played.Picture().find('#'), std::string::npos);  // the inverted white
}

// A brush record of the DIB put in handle slot 1.
std::vector<DWORD> BrushRecord(DWORD type, const Dib& dib, DWORD usage = DIB_RGB_COLORS) {
  EMRCREATEDIBPATTERNBRUSHPT fixed{};
  // Slot 0 of a handle table belongs to the metafile itself, so objects start at 1.
  fixed.ihBrush = 1;
  // DIB_PAL_COLORS is passed for the monochrome brush; the other tests keep RGB colours.
  fixed.iUsage = usage;
  return BitmapRecord<EMRCREATEDIBPATTERNBRUSHPT>(
      type, fixed, {&dib}, [](EMRCREATEDIBPATTERNBRUSHPT& record, const std::vector<Placed>& at) {
        record.offBmi = at[0].offBmi;
        record.cbBmi = at[0].cbBmi;
        record.offBits = at[0].offBits;
        record.cbBits = at[0].cbBits;
      });
}

TEST(MetafileBitmapPlayback, DibPatternBrushPaintsAsTheDirectlyMadeBrush) {
  for (const DibCase& form : kDibCases) {
    SCOPED_TRACE(form.name);
    Dib dib = MakeDib(8, 8, form.bitCount, form.topDown, form.compression);
    // HANDLETABLE is declared with a single handle and extended by its allocation, so a plain
    // array of handles has the same layout. Playback stores the new brush in slots[1].
    HGDIOBJ slots[2] = {};
    auto* table = reinterpret_cast<HANDLETABLE*>(slots);
    Canvas played(12, 10), direct(12, 10);
    ASSERT_TRUE(Play(played.dc(), BrushRecord(EMR_CREATEDIBPATTERNBRUSHPT, dib), table, 2));
    ASSERT_NE(slots[1], nullptr);
    // CreateDIBPatternBrushPt wants a packed DIB: header, table and bits without a gap. In the
    // record the two parts are found by offsets instead.
    std::vector<BYTE> packed(dib.InfoSize());
    std::memcpy(packed.data(), dib.info.data(), packed.size());
    packed.insert(packed.end(), dib.bits.begin(), dib.bits.end());
    HBRUSH brush = CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
    ASSERT_NE(brush, nullptr);
    SelectObject(played.dc(), slots[1]);
    SelectObject(direct.dc(), brush);
    // The 11 x 9 area is larger than the 8 x 8 pattern and starts at (1, 1), so repetition and
    // origin are compared too.
    PatBlt(played.dc(), 1, 1, 11, 9, PATCOPY);
    PatBlt(direct.dc(), 1, 1, 11, 9, PATCOPY);
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    // Both brushes are replaced in their DCs first, because the deletes below need them
    // unselected.
    SelectObject(played.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(direct.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(slots[1]);
    DeleteObject(brush);
  }
}

TEST(MetafileBitmapPlayback, MonochromeBrushTakesTheTextAndBackgroundColours) {
  // Whatever colours its table gives, 0 paints in the text colour and 1 in the background one.
  Dib dib = MakeDib(8, 8, 1, true);
  // Skips the header to reach the two colours, which are set to values that must not show up in
  // the picture.
  DWORD* table = dib.info.data() + sizeof(BITMAPINFOHEADER) / 4;
  table[0] = 0x00FF00;
  table[1] = 0x0000FF;
  // CreateBitmap's rows are WORD-aligned, their bytes in order.
  std::vector<BYTE> bytes;
  // A DIB row takes 4 bytes and a CreateBitmap row 2, so the first two of each are kept: one byte
  // of pixels and one of padding. The DIB is top-down, so the rows are already in order.
  for (int y = 0; y < 8; ++y) bytes.insert(bytes.end(), {dib.bits[y * 4], dib.bits[y * 4 + 1]});
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bytes.data());
  HBRUSH brush = CreatePatternBrush(bitmap);
  HGDIOBJ slots[2] = {};
  Canvas played(8, 8), direct(8, 8);
  ASSERT_TRUE(Play(played.dc(), BrushRecord(EMR_CREATEMONOBRUSH, dib, DIB_PAL_COLORS),
                   reinterpret_cast<HANDLETABLE*>(slots), 2));
  ASSERT_NE(slots[1], nullptr);
  SelectObject(played.dc(), slots[1]);
  SelectObject(direct.dc(), brush);
  for (HDC dc : {played.dc(), direct.dc()}) {
    // Red text and a black background are colours that the bitmap's table lacks, so the source of
    // the painted colours is unmistakable.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 0));
    PatBlt(dc, 0, 0, 8, 8, PATCOPY);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
  }
  EXPECT_EQ(played.Pixels(), direct.Pixels());
  std::string picture = played.Picture();
  // Red and black are the only pixels allowed: a white one would mean an unpainted spot, another
  // colour that the table was used.
  EXPECT_EQ(picture.find_first_not_of("r#\n"), std::string::npos) << picture;
  DeleteObject(slots[1]);
  DeleteObject(brush);
  DeleteObject(bitmap);
}

TEST(MetafileBitmapPlayback, BrushRecordOutsideTheHandleTableIsRefused) {
  Dib dib = MakeDib(8, 8, 24);
  HGDIOBJ slots[2] = {};
  Canvas canvas(2, 2);
  // The array has two slots but playback is told of one, so index 1 lies just outside. A handle
  // stored there regardless would be seen by the check that follows.
  EXPECT_FALSE(Play(canvas.dc(), BrushRecord(EMR_CREATEDIBPATTERNBRUSHPT, dib),
                    reinterpret_cast<HANDLETABLE*>(slots), 1));
  EXPECT_EQ(slots[1], nullptr);
}

// A STRETCHDIBITS record of a 4 x 3 DIB changed by `change`.
using Change = std::function<void(std::vector<DWORD>& record, EMRSTRETCHDIBITS& fixed,
                                  BITMAPINFOHEADER& header)>;

// Builds a valid record, hands copies of its fixed part and bitmap header to the callback, and
// writes both back. A case thus alters one field and leaves the rest sound.
std::vector<DWORD> Changed(const Dib& dib, const Change& change) {
  std::vector<DWORD> record = StretchRecord(dib, {0, 0, 4, 3}, {0, 0, 4, 3});
  EMRSTRETCHDIBITS fixed;
  std::memcpy(&fixed, record.data(), sizeof fixed);
  // Computed before the change, so the header goes back to its real place even when the callback
  // sets offBmiSrc to a wild value.
  BYTE* info = reinterpret_cast<BYTE*>(record.data()) + fixed.offBmiSrc;
  BITMAPINFOHEADER header;
  std::memcpy(&header, info, sizeof header);
  change(record, fixed, header);
  std::memcpy(info, &header, sizeof header);
  std::memcpy(record.data(), &fixed, sizeof fixed);
  return record;
}

TEST(MetafileBitmapPlayback, MalformedBitmapsAreRefusedWithoutDrawing) {
  struct Case {
    const char* name;
    WORD bitCount;
    DWORD compression;
    Change change;
  };
  // The base bitmap is 4 x 3. At 24 bits its rows take 12 bytes and its bits 36, so one byte less
  // is too few and a height of 4 would need 48. The wrapping offsets test 32-bit sums: 0xFFFFFFF0
  // plus a 40-byte header comes to 0x18, which looks as if it were inside the record. Of the 256
  // colours in the 8-bit table, 16 bytes hold just four.
  const Case cases[] = {
      {"record shorter than its fixed part", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.emr.nSize = 40; }},
      {"header past the record", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.offBmiSrc = fixed.emr.nSize - 8; }},
      {"header offset wrapping around", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.offBmiSrc = 0xFFFFFFF0; }},
      {"cbBmi shorter than a header", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.cbBmiSrc = 20; }},
      {"header larger than cbBmi", 24, BI_RGB,
       [](auto&, auto&, auto& header) { header.biSize = 0x7FFFFFFF; }},
      {"header of an unknown size", 24, BI_RGB,
       [](auto&, auto&, auto& header) { header.biSize = 64; }},
      {"colour table past cbBmi", 8, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.cbBmiSrc = sizeof(BITMAPINFOHEADER) + 16; }},
      {"masks past cbBmi", 32, BI_BITFIELDS,
       [](auto&, auto& fixed, auto&) { fixed.cbBmiSrc = sizeof(BITMAPINFOHEADER) + 8; }},
      {"bits past the record", 24, BI_RGB, [](auto&, auto& fixed, auto&) { fixed.cbBitsSrc += 4; }},
      {"bits offset wrapping around", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.offBitsSrc = 0xFFFFFFFC; }},
      {"cbBits too small for the rows", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.cbBitsSrc -= 1; }},
      {"more rows than the bits hold", 24, BI_RGB,
       [](auto&, auto&, auto& header) { header.biHeight = 4; }},
      {"huge bitmap", 32, BI_RGB,
       [](auto&, auto&, auto& header) {
         // At 32 bits a row would take 2 to the power of 32 bytes, so a size computed in 32 bits
         // would overflow and could look small.
         header.biWidth = 0x40000000;
         header.biHeight = 0x40000000;
       }},
      {"rows wider than the bits", 32, BI_RGB,
       [](auto&, auto&, auto& header) {
         // 0x08000000 pixels of 32 bits are exactly 2 to the power of 32 bits, which becomes 0 in
         // 32-bit arithmetic and would seem to fit any buffer.
         header.biWidth = 0x08000000;
         header.biHeight = 1;
       }},
      {"negative width", 24, BI_RGB, [](auto&, auto&, auto& header) { header.biWidth = -4; }},
      {"unknown depth", 24, BI_RGB, [](auto&, auto&, auto& header) { header.biBitCount = 7; }},
      {"RLE size past cbBits", 8, BI_RLE8,
       [](auto&, auto&, auto& header) { header.biSizeImage += 2; }},
      {"RLE size of zero", 8, BI_RLE8, [](auto&, auto&, auto& header) { header.biSizeImage = 0; }},
      {"unknown colour use", 24, BI_RGB, [](auto&, auto& fixed, auto&) { fixed.iUsageSrc = 7; }},
      {"destination outside the coordinate range", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.cxDest = 0x7FFFFFFF; }},
      {"source outside the coordinate range", 24, BI_RGB,
       [](auto&, auto& fixed, auto&) { fixed.ySrc = -0x7FFFFFFF; }},
  };
  for (const Case& form : cases) {
    SCOPED_TRACE(form.name);
    Dib dib = MakeDib(4, 3, form.bitCount, false, form.compression);
    Canvas canvas(5, 5);
    // The unchanged record must play, on a canvas of its own, so that the refusal below can be put
    // down to the change alone.
    ASSERT_TRUE(Play(Canvas(5, 5).dc(), Changed(dib, [](auto&, auto&, auto&) {})));
    EXPECT_FALSE(Play(canvas.dc(), Changed(dib, form.change)));
    // Refusing is not enough: the canvas must still look like a fresh one, so nothing may be drawn
    // before the checks are complete.
    EXPECT_EQ(canvas.Picture(), Canvas(5, 5).Picture());
  }
}

TEST(MetafileBitmapPlayback, BlitRecordsWithMalformedSourcesAreRefused) {
  Dib dib = MakeDib(4, 4, 24);
  // SRCCOPY needs a source, which makes the first record below incomplete although its fields are
  // otherwise in order.
  EMRBITBLT fixed = BlitFixed<EMRBITBLT>({0, 0, 4, 4}, SRCCOPY);
  Canvas canvas(4, 4);
  // A source raster operation with no source bitmap.
  EXPECT_FALSE(
      Play(canvas.dc(), BitmapRecord<EMRBITBLT>(EMR_BITBLT, fixed, {},
                                                [](EMRBITBLT&, const std::vector<Placed>&) {})));
  // Source bits shorter than its rows.
  EXPECT_FALSE(Play(canvas.dc(),
                    BitmapRecord<EMRBITBLT>(EMR_BITBLT, fixed, {&dib},
                                            [](EMRBITBLT& record, const std::vector<Placed>& at) {
                                              PlaceSource(record, at);
                                              // Four pixels of 24 bits make rows of 12 bytes and
                                              // 48 in total; 44 leave the last row short. The true
                                              // places are filled in first and then the size is
                                              // reduced.
                                              record.cbBitsSrc -= 4;
                                            })));
  // A mask that is not monochrome.
  EMRMASKBLT masked = BlitFixed<EMRMASKBLT>({0, 0, 4, 4}, MAKEROP4(SRCCOPY, DSTINVERT));
  // The 24-bit bitmap is passed in both roles: it is valid as the source, so the refusal comes
  // from its use as a mask.
  EXPECT_FALSE(Play(canvas.dc(), BitmapRecord<EMRMASKBLT>(EMR_MASKBLT, masked, {&dib, &dib},
                                                          PlaceSourceAndMask)));
  // One canvas serves the three records, so this single check shows that none of them drew.
  EXPECT_EQ(canvas.Picture(), Canvas(4, 4).Picture());
}

}  // namespace
