// Raster transfer: the row encoders byte for byte, the choice of each row's method, and whole
// images sent and read back by the tests' raster reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pcl/raster-private.h"
#include "pcl/testing/raster-decoder.h"
#include "pcl/testing/job-fixture.h"
#include "pcl/tests/output-fixture.h"

using namespace output_tests;
using raster_tests::RasterPage;

namespace {

using Bytes = std::vector<BYTE>;

// Returns the encoded bytes, or an empty vector when the encoder reports no gain. The buffer
// starts as 0xEE and is cut to the reported length, so a comparison with the expected bytes checks
// the length as well as the content.
Bytes PackBits(const Bytes& source) {
  Bytes out(source.size() + 1, 0xEE);
  ULONG length = pdlPackBitsEncode(source.data(), out.data(), ULONG(source.size()));
  if (length == RASTER_NO_GAIN) return {};
  out.resize(length);
  return out;
}

TEST(RasterEncoders, PackBits) {
  struct Case {
    const char* name;
    Bytes source;
    Bytes encoded;  // empty: no gain
  };
  Bytes equal128(128, 0xAA);
  Bytes equal129(129, 0xAA);
  // A header byte from 0x00 to 0x7F announces that many plus one literal bytes; a negative one
  // announces 1 - header copies of the next byte. So 0x81 (-127) stands for 128 copies and 0xFD
  // (-3) for four. The third case therefore expands to 1, 2 and then four more 2s, its six source
  // bytes. The row 1, 1, 1, 2 would need 0xFE, 1, 0x00, 2: four bytes for four, which already
  // counts as no gain.
  const Case cases[] = {
      {"128 equal bytes are one group", equal128, {0x81, 0xAA}},
      {"129 equal bytes add a one-byte literal", equal129, {0x81, 0xAA, 0x00, 0xAA}},
      {"a pair that did not open its group stays literal",
       {1, 2, 2, 2, 2, 2},
       {0x01, 1, 2, 0xFD, 2}},
      {"exactly n bytes is no gain", {1, 1, 1, 2}, {}},
      {"all different is no gain", {1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackBits(c.source), c.encoded);
  }
}

// The source is 130 differing bytes, 0 to 129, followed by 100 zeros. The first literal group
// fills up at 128 bytes, so a second one opens with byte 128 and takes in the first zero before
// the repeat group starts.
TEST(RasterEncoders, PackBitsLiteralGroupsHoldAtMost128Bytes) {
  Bytes source;
  for (int i = 0; i < 130; ++i) source.push_back(BYTE(i));
  source.insert(source.end(), 100, 0);
  Bytes encoded = PackBits(source);
  // 128 literal bytes; bytes 128, 129 and the first zero; 99 zeros.
  ASSERT_EQ(encoded.size(), 1 + 128 + 1 + 3 + 2u);
  // Headers sit at 0, at 129 after the 128 literals, and at 133 after three more. 0x7F means 128
  // literals, 0x02 means three, and -98 means 99 copies.
  EXPECT_EQ(encoded[0], 0x7F);
  EXPECT_EQ(encoded[129], 0x02);
  EXPECT_EQ(encoded[133], BYTE(-98));
}

TEST(RasterEncoders, DeltaRow) {
  struct Case {
    const char* name;
    size_t n;
    std::vector<size_t> changed;  // positions that differ from the previous row
    Bytes encoded;                // the changed bytes are 0x5A; empty: no gain
  };
  // The top three bits of a command byte hold the run length less one, the low five the offset.
  // 0xE0 is eight bytes at offset 0, and a ninth needs a new command. An offset field of 31 says
  // that more offset bytes follow, each added on, until one is below 255: 286 = 31 + 255 + 0,
  // hence 0x1F, 0xFF, 0x00. In the three-position case the first run ends at 4, so position 10 is
  // written as offset 6.
  const Case cases[] = {
      {"eight changed bytes at offset 0",
       10,
       {0, 1, 2, 3, 4, 5, 6, 7},
       {0xE0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}},
      {"nine changed bytes are two runs",
       12,
       {0, 1, 2, 3, 4, 5, 6, 7, 8},
       {0xE0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x00, 0x5A}},
      {"offset 30 fits the command byte", 40, {30}, {0x1E, 0x5A}},
      {"offset 31", 40, {31}, {0x1F, 0x00, 0x5A}},
      {"offset 286", 300, {286}, {0x1F, 0xFF, 0x00, 0x5A}},
      {"offset 541", 600, {541}, {0x1F, 0xFF, 0xFF, 0x00, 0x5A}},
      {"offsets count from the end of the run before",
       20,
       {2, 3, 10},
       {0x22, 0x5A, 0x5A, 0x06, 0x5A}},
      {"an unchanged row is empty", 10, {}, {}},
      {"as long as the row still counts", 4, {0, 2}, {0x00, 0x5A, 0x01, 0x5A}},
      {"longer than the row is no gain", 4, {0, 2, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes previous(c.n, 0), current(c.n, 0);
    for (size_t at : c.changed) current[at] = 0x5A;
    Bytes out(c.n + 50, 0xEE);
    ULONG length = pdlDeltaRowEncode(previous.data(), current.data(), out.data(), ULONG(c.n));
    // An empty expectation has two meanings: with changed positions it stands for no gain, without
    // them for an unchanged row, whose encoding is valid and has length 0.
    if (c.encoded.empty() && !c.changed.empty()) {
      EXPECT_EQ(length, RASTER_NO_GAIN);
    } else {
      // The no-gain value is a marker and not a length, so it must be ruled out before the buffer
      // is resized to it.
      ASSERT_NE(length, RASTER_NO_GAIN);
      out.resize(length);
      EXPECT_EQ(out, c.encoded);
    }
  }
  Bytes row(4, 1), out(60);
  // A first row has no row before it; a null previous row must give no gain, which leaves the
  // choice to the other methods.
  EXPECT_EQ(pdlDeltaRowEncode(nullptr, row.data(), out.data(), 4), RASTER_NO_GAIN);
}

TEST(RasterEncoders, RowMethodChoice) {
  struct Case {
    const char* name;
    bool withPrevious;
    Bytes previous;
    Bytes current;
    USHORT method;
    ULONG length;
  };
  // Rows here have 0 as white, the reverse of the engine's polarity. In the tie, eight 7s pack
  // into two bytes, and the single changed byte at offset 7 also makes a two-byte delta row. In
  // the last case both encodings would take five bytes for a four-byte row, so the row goes as it
  // is.
  const Case cases[] = {
      {"an all-white row is empty", true, {1, 2, 3, 4}, {0, 0, 0, 0}, kRowEmpty, 0},
      {"a row equal to the one before is a duplicate",
       true,
       {9, 8, 7, 6},
       {9, 8, 7, 6},
       kRowDuplicate,
       0},
      {"the first row is never a duplicate", false, {}, {9, 8, 7, 6}, kRowUncompressed, 4},
      {"a run of equal bytes packs", false, {}, Bytes(16, 0x33), kRowPackBits, 2},
      {"one changed byte is a delta row", true, Bytes{1, 2, 3, 4, 5, 6, 7, 8},
       Bytes{1, 2, 3, 4, 5, 6, 7, 9}, kRowDeltaRow, 2},
      {"a tie chooses the delta row", true, Bytes{7, 7, 7, 7, 7, 7, 7, 0}, Bytes(8, 7),
       kRowDeltaRow, 2},
      {"nothing shorter: uncompressed", true, Bytes{0, 0, 0, 0}, Bytes{1, 2, 3, 4},
       kRowUncompressed, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes delta(c.current.size() + 50), packed(c.current.size() + 50);
    USHORT method = 0xFFFF;
    // A null previous row marks the first row of a graphic; an empty vector is not passed in its
    // place, since its data pointer need not be null.
    ULONG length = pdlChooseRowMethod(c.withPrevious ? c.previous.data() : nullptr,
                                      c.current.data(), delta.data(), packed.data(),
                                      ULONG(c.current.size()), &method);
    EXPECT_EQ(method, c.method);
    EXPECT_EQ(length, c.length);
  }
}

// A 1-bit image in the engine's polarity (1 = white), drawn by setting black pixels.
class EngineImage {
 public:
  // With no stride given, rows are padded to a multiple of four bytes: 181 pixels give (181 + 31)
  // / 32 * 4 = 24 bytes. A stride passed in is taken as it is and must hold the whole width.
  EngineImage(int width, int height, int stride = 0)
      : width_(width),
        height_(height),
        stride_(stride ? stride : ((width + 31) / 32) * 4),
        bits_(size_t(stride_) * height, 0xFF) {}
  // The leftmost pixel of a byte is its high bit. Pixel 75 is in byte 9 under mask 0x80 >> 3 =
  // 0x10, and clearing that bit makes it black. Coordinates are not checked, so the caller must
  // stay inside the image.
  void SetBlack(int x, int y) { bits_[size_t(y) * stride_ + x / 8] &= BYTE(~(0x80 >> (x % 8))); }
  bool Black(int x, int y) const {
    return !(bits_[size_t(y) * stride_ + x / 8] & (0x80 >> (x % 8)));
  }
  const BYTE* bits() const { return bits_.data(); }
  // Writable access lets a test set bits beyond the width, which SetBlack is not meant to reach,
  // and hand the buffer to pdlSendBand, which overwrites it.
  BYTE* bits() { return bits_.data(); }
  // Whether every byte of every row, the stride's bytes past the pixels too, is white.
  bool AllWhite() const {
    return std::all_of(bits_.begin(), bits_.end(), [](BYTE b) { return b == 0xFF; });
  }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }

 private:
  // The order of these members matters: bits_ is sized from stride_, and members are initialized
  // in the order of declaration.
  int width_;
  int height_;
  int stride_;
  Bytes bits_;
};

// What a test prints onto: an untagged device whose output is read back.
struct RasterOutput {
  OutputDevice device{ModelChoice{nullptr, u"VelmarS.DLL"}};
  RasterOutput() { device.Open(); }
  // Flushes first, so that bytes still held in the device's output buffer are part of the result.
  std::string Sent() {
    pdlFlushOutput(device.get());
    return device.AllWritten();
  }
  // With wholeBlock FALSE the rows with ink go out as separate graphics; with TRUE the image is
  // one graphic, white rows included. The tests expect 1 for success, also when there was nothing
  // to send, and 0 for failure.
  ULONG Send(const EngineImage& image, LONG x, LONG y, BOOL wholeBlock) {
    return pdlSendRasterImage(device.get(), image.bits(), ULONG(image.width()), image.stride(),
                              ULONG(image.height()), x, y, wholeBlock, 0, FALSE);
  }
};

// Every pixel of `image` at (x, y) on `page`, and nothing else black.
void ExpectImageAt(const RasterPage& page, const EngineImage& image, int x, int y) {
  int black = 0;
  for (int row = 0; row < image.height(); ++row) {
    for (int column = 0; column < image.width(); ++column) {
      bool expected = image.Black(column, row);
      black += expected;
      // Stops at the first wrong pixel, since one decoding error can shift everything after it and
      // would flood the log.
      if (page.Black(x + column, y + row) != expected) {
        ADD_FAILURE() << "pixel " << column << "," << row << " of the image";
        return;
      }
    }
  }
  // The loop looks only at the image's own area. Comparing the page's total of black pixels with
  // the image's catches stray ink outside it.
  EXPECT_EQ(page.BlackCount(), black);
}

TEST(RasterImage, AWhiteBandSendsNothing) {
  RasterOutput output;
  EngineImage band(200, 30);
  EXPECT_EQ(output.Send(band, 0, 0, FALSE), 1u);
  EXPECT_EQ(output.Sent(), "");
}

TEST(RasterImage, RowsWithInkApartFromEachOtherAreSeparateGraphicsCutAfterTheirInk) {
  RasterOutput output;
  EngineImage band(400, 12);
  // Pixel 75 lies in byte 9, so the run is cut to ten bytes, 80 pixels. A single white row, such
  // as row 5, is enough to end a run.
  for (int y = 2; y < 5; ++y) band.SetBlack(75, y);  // the tenth byte
  band.SetBlack(3, 6);                               // row 5 is white
  band.SetBlack(399, 11);                            // the last row, the last pixel
  ASSERT_EQ(output.Send(band, 0, 100, FALSE), 1u);
  std::string sent = output.Sent();
  RasterPage page(400, 200);
  ASSERT_TRUE(page.Decode(sent)) << page.error();
  ASSERT_EQ(page.graphics.size(), 3u);
  EXPECT_EQ(page.graphics[0].y, 102);
  EXPECT_EQ(page.graphics[0].width, 80);
  EXPECT_EQ(page.graphics[0].rows, 3);
  EXPECT_EQ(page.graphics[1].y, 106);
  EXPECT_EQ(page.graphics[1].width, 8);
  EXPECT_EQ(page.graphics[2].y, 111);
  EXPECT_EQ(page.graphics[2].width, 400);  // 50 whole bytes, the image's own width
  // The width is set before the graphic starts, the cursor is moved to the run's first row (100 +
  // 2), r1A starts at the cursor, and b5M selects the adaptive method.
  EXPECT_NE(sent.find("\x1b*r80S\x1b*p0x102Y\x1b*r1A\x1b*b5M"), std::string::npos);
  ExpectImageAt(page, band, 0, 100);
}

TEST(RasterImage, TheRunWidthNeverPassesTheImage) {
  RasterOutput output;
  // Pixel 99 is in the thirteenth byte. Whole bytes would give 13 * 8 = 104 pixels, so the width
  // must be held to the image's 100.
  EngineImage band(100, 1, 16);  // 13 bytes a row; the last holds 4 pixels of the image
  band.SetBlack(99, 0);
  ASSERT_EQ(output.Send(band, 0, 0, FALSE), 1u);
  RasterPage page(200, 10);
  ASSERT_TRUE(page.Decode(output.Sent())) << page.error();
  ASSERT_EQ(page.graphics.size(), 1u);
  EXPECT_EQ(page.graphics[0].width, 100);
}

TEST(RasterImage, EachRunEndsAfterTheByteOfItsLastInkWhereverThatLies) {
  // 23 bytes a row: the scan for the last byte with ink crosses whole words and odd ends.
  constexpr int kWidth = 181;
  for (int lastInk : {0, 5, 7, 8, 14, 15, 16, 17, 22}) {
    SCOPED_TRACE(lastInk);
    RasterOutput output;
    EngineImage band(kWidth, 2);
    band.SetBlack(std::min(lastInk * 8 + 3, kWidth - 1), 0);
    // The second row has ink in its first byte only. It joins the run but must not narrow it: the
    // width follows the row whose ink reaches farthest.
    band.SetBlack(1, 1);
    ASSERT_EQ(output.Send(band, 0, 0, FALSE), 1u);
    RasterPage page(400, 10);
    ASSERT_TRUE(page.Decode(output.Sent())) << page.error();
    ASSERT_EQ(page.graphics.size(), 1u);
    // Ink in byte 5 gives 48 pixels; ink in byte 22 would give 184 and is held to 181.
    EXPECT_EQ(page.graphics[0].width, std::min((lastInk + 1) * 8, kWidth));
    ExpectImageAt(page, band, 0, 0);
  }
}

TEST(RasterImage, DuplicateAndEmptyRowsAreCountedRecords) {
  RasterOutput output;
  EngineImage image(64, 7);
  for (int y : {0, 1, 2, 3}) image.SetBlack(5, y);  // rows 1-3 repeat row 0
  image.SetBlack(9, 6);                             // rows 4 and 5 are white
  ASSERT_EQ(output.Send(image, 10, 20, TRUE), 1u);
  RasterPage page(100, 100);
  ASSERT_TRUE(page.Decode(output.Sent())) << page.error();
  ASSERT_EQ(page.graphics.size(), 1u);
  // One entry for each record, not for each row: 1 + 3 + 2 + 1 = 7 rows. Row 0 packs because seven
  // of its eight bytes are white; row 6 differs from the white row before it in one byte, so a
  // two-byte delta row wins.
  const std::vector<int> methods = {kRowPackBits, kRowDuplicate, kRowEmpty, kRowDeltaRow};
  EXPECT_EQ(page.graphics[0].methods, methods);
  EXPECT_EQ(page.graphics[0].rows, 7);
  ExpectImageAt(page, image, 10, 20);
  std::string sent = output.Sent();
  // A record for repeated or empty rows is the method byte and a two-byte row count, high byte
  // first: 5 with count 3, 4 with count 2. The explicit length is needed because the zero byte
  // would otherwise end the string.
  EXPECT_NE(sent.find(std::string("\x05\x00\x03", 3)), std::string::npos);
  EXPECT_NE(sent.find(std::string("\x04\x00\x02", 3)), std::string::npos);
  EXPECT_NE(sent.find("\x1b*rC"), std::string::npos);
}

// A page-like image: text-like strokes, repeated rows, white gaps and a noisy patch.
EngineImage MixedImage(int width, int height) {
  EngineImage image(width, height);
  unsigned seed = 12345;
  for (int y = 0; y < height; ++y) {
    if (y % 17 > 12) continue;
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      bool stroke = (x / 7 + y / 3) % 5 == 0;
      bool noise = x > width / 2 && y > height / 2 && (seed >> 16) % 3 == 0;
      if (stroke || noise) image.SetBlack(x, y);
    }
  }
  return image;
}

TEST(RasterImage, ImagesReadBackAsTheyWereBandedOrWhole) {
  for (BOOL wholeBlock : {FALSE, TRUE}) {
    SCOPED_TRACE(wholeBlock ? "whole block" : "runs of rows");
    RasterOutput output;
    EngineImage image = MixedImage(333, 120);
    ASSERT_EQ(output.Send(image, 7, 3, wholeBlock), 1u);
    RasterPage page(400, 130);
    ASSERT_TRUE(page.Decode(output.Sent())) << page.error();
    ExpectImageAt(page, image, 7, 3);
  }
}

TEST(RasterImage, ABandIsSentAsAnImageIsAndLeftWhite) {
  // Runs of ink anywhere, a band with none, ink up to the last row and ink in the bits past the
  // pixels of the last byte of a row; the band is then white whole, its rows' padding too.
  struct Case {
    const char* name;
    EngineImage band;
  };
  // 181 pixels need 23 bytes, so a stride of 28 leaves five bytes of padding that must be white
  // afterwards too.
  EngineImage inkedEnds(181, 9, 28);
  inkedEnds.SetBlack(0, 0);
  inkedEnds.SetBlack(180, 8);
  EngineImage pastThePixels(100, 4, 16);
  // Row 2, byte 12: its upper four bits are pixels 96 to 99, and the cleared low bit is position
  // 103, past the width of 100.
  pastThePixels.bits()[2 * 16 + 12] = 0xFE;  // the last byte's pixels white, a bit beyond not
  Case cases[] = {{"mixed", MixedImage(333, 120)},
                  {"white", EngineImage(200, 30)},
                  {"ink at both ends", inkedEnds},
                  {"ink past the pixels", pastThePixels}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterOutput asImage, asBand;
    // The image must be sent before the band. pdlSendBand turns the shared buffer white, so in the
    // other order the image would have no ink left to compare.
    ASSERT_EQ(asImage.Send(c.band, 0, 40, FALSE), 1u);
    ASSERT_EQ(pdlSendBand(asBand.device.get(), c.band.bits(), ULONG(c.band.width()),
                          c.band.stride(), ULONG(c.band.height()), 40),
              1u);
    EXPECT_EQ(asBand.Sent(), asImage.Sent());
    EXPECT_TRUE(c.band.AllWhite());
  }
}

TEST(RasterImage, LargeGraphicsSplitIntoTransfersOfAtMost32767Bytes) {
  RasterOutput output;
  // A row is 600 bytes and random bits hardly compress, so 160 rows come to about 96,000 bytes:
  // more than two transfers of 32,767 can carry.
  EngineImage image(4800, 160);
  unsigned seed = 7;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1103515245 + 12345;
      if ((seed >> 16) & 1) image.SetBlack(x, y);
    }
  ASSERT_EQ(output.Send(image, 0, 0, TRUE), 1u);
  std::string sent = output.Sent();
  RasterPage page(4800, 160);
  ASSERT_TRUE(page.Decode(sent)) << page.error();
  ASSERT_EQ(page.graphics.size(), 1u);
  EXPECT_GT(page.graphics[0].transfers, 2);
  EXPECT_LE(page.graphics[0].largestTransfer, 32767);
  ExpectImageAt(page, image, 0, 0);
}

TEST(RasterImage, ARowTooWideForATransferIsNotSentAndReported) {
  RasterOutput output;
  // 40,000 zero bytes are one solid black row of 320,000 pixels. It would pack into a few hundred
  // bytes, yet it is expected to be refused, with not even the start of a graphic sent.
  std::vector<BYTE> row(40000, 0x00);
  EXPECT_EQ(pdlSendRasterImage(output.device.get(), row.data(), 320000, 40000, 1, 0, 0, TRUE, 0,
                               FALSE),
            0u);
  EXPECT_EQ(output.Sent(), "");
}

}  // namespace

namespace {

using job_tests::JobDevice;

// A raster-mode page printed through the band loop in bands of `bandHeight` lines: each band is
// the page's lines at the band's place, as the engine would have rendered them.
std::string PrintBanded(const EngineImage& page, LONG bandHeight) {
  JobDevice job;
  std::vector<BYTE> bits(size_t(page.stride()) * bandHeight);
  SURFOBJ* band = job.surface();
  band->sizlBitmap = {page.width(), bandHeight};
  // The first scan line is the start of the buffer and lDelta is positive, so the band is stored
  // top row first, like EngineImage, and lines can be copied straight across.
  band->pvBits = band->pvScan0 = bits.data();
  band->lDelta = page.stride();
  band->cjBits = ULONG(bits.size());
  band->iBitmapFormat = BMF_1BPP;
  // The mode and the page height are set before the document starts, so that the whole job runs
  // with them; the height decides how many bands there are.
  job.device()->rasterMode = TRUE;
  job.core()->pageGeometry.printableHeight = page.height();
  EXPECT_TRUE(pdlStartDoc(band, nullptr, 1));
  EXPECT_TRUE(pdlStartPage(band));
  POINTL origin{};
  EXPECT_TRUE(pdlStartBanding(band, &origin));
  // pdlStartBanding gives the place of the first band; pdlNextBand takes the filled band and moves
  // origin to the next. A negative y means that the page is done.
  while (origin.y >= 0) {
    // Copying stops at the page's last line, so a short last band fills only the top of the
    // buffer. With 90 lines in bands of 25, the band at 75 copies 15.
    for (LONG line = 0; line < bandHeight && origin.y + line < page.height(); ++line)
      memcpy(bits.data() + size_t(line) * page.stride(),
             page.bits() + size_t(origin.y + line) * page.stride(), size_t(page.stride()));
    if (!pdlNextBand(band, &origin)) {
      ADD_FAILURE() << "a band failed";
      // After a failure origin may no longer advance, and the loop might not end.
      break;
    }
  }
  EXPECT_TRUE(pdlEndDoc(band, 0));
  return job.TakeWritten();
}

TEST(RasterBands, APagePrintsTheSameRasterBandedAndWhole) {
  EngineImage page = MixedImage(300, 90);
  std::string whole = PrintBanded(page, 90);
  std::string banded = PrintBanded(page, 25);  // four bands, the last of 15 lines
  RasterPage wholePage(300, 90), bandedPage(300, 90);
  ASSERT_TRUE(wholePage.Decode(whole)) << wholePage.error();
  ASSERT_TRUE(bandedPage.Decode(banded)) << bandedPage.error();
  ExpectImageAt(wholePage, page, 0, 0);
  ExpectImageAt(bandedPage, page, 0, 0);
  // Band edges cut runs of ink. Rows 17 to 29 cross the edge at 25 and rows 68 to 80 the one at
  // 75, so each is sent as two graphics when banded.
  EXPECT_GT(bandedPage.graphics.size(), wholePage.graphics.size());
}

TEST(RasterBands, AWhiteBandSendsNoRaster) {
  EngineImage page(300, 60);
  // Only the first of the three bands has ink. Pixel 10 lies in byte 1, which makes the graphic 16
  // pixels wide, at row 5.
  page.SetBlack(10, 5);
  std::string sent = PrintBanded(page, 20);
  RasterPage decoded(300, 60);
  ASSERT_TRUE(decoded.Decode(sent)) << decoded.error();
  ASSERT_EQ(decoded.graphics.size(), 1u);
  EXPECT_EQ(decoded.graphics[0].y, 5);
  EXPECT_EQ(decoded.graphics[0].width, 16);
}

}  // namespace
