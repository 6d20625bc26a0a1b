/*
 * Feeds small PBM, PGM and PPM images (P1 to P6), written as string literals, to the reader and
 * compares the samples and bitmaps that come out byte for byte. ReadPnmImage turns the bytes into
 * a PnmImage, and ToDib turns that into a DIB's header and colour table (info) and its rows
 * (bits). ReadPnmDib does both in one step and is held to the result of the other two. Both
 * readers take optional bounds to which a larger image is reduced. The tests share no state.
 */
#include "tools/pnm-image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using tools::PnmImage;
using tools::PnmKind;

// The samples are expected one to a byte, top row first and without padding: 1 for black in a
// bitmap, 0 to 255 in a greymap, three in a row for each pixel of a pixmap.
struct GoodImage {
  const char* name;
  std::string bytes;
  PnmKind kind;
  int width, height;
  std::vector<uint8_t> samples;
};

TEST(PnmImage, ReadsEachFormat) {
  // Literals that contain a zero byte need the s suffix, or the string would end at that byte. Ten
  // bitmap pixels take two bytes: C0 40 is 11000000 01, and the last six bits are dropped. Samples
  // are scaled to 255 and rounded: 7 of 15 gives 119, and 0x8000 of 65535 gives 127.502, so 128.
  const GoodImage cases[] = {
      {"plain bitmap, comments, samples run together",
       "P1\n# a comment\n3 2\n101\n0 1 0\n",
       PnmKind::Bitmap,
       3,
       2,
       {1, 0, 1, 0, 1, 0}},
      {"raw bitmap, rows padded to a byte",
       "P4 10 2\n\xC0\x40\x01\x80"s,
       PnmKind::Bitmap,
       10,
       2,
       {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
      {"plain greymap scaled from 15", "P2 3 1 15 0 15 7", PnmKind::Greymap, 3, 1, {0, 255, 119}},
      {"raw greymap of two-byte samples",
       "P5 2 1 65535\n\xFF\xFF\x80\x00"s,
       PnmKind::Greymap,
       2,
       1,
       {255, 128}},
      {"plain pixmap", "P3 1 1 255 10 20 30", PnmKind::Pixmap, 1, 1, {10, 20, 30}},
      {"raw pixmap, header comment",
       "P6 1 1 #c\n255\n\x01\x02\x03"s,
       PnmKind::Pixmap,
       1,
       1,
       {1, 2, 3}},
  };
  for (const GoodImage& c : cases) {
    SCOPED_TRACE(c.name);
    PnmImage image;
    std::string error;
    ASSERT_TRUE(tools::ReadPnmImage(c.bytes, &image, &error)) << error;
    EXPECT_EQ(image.kind, c.kind);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.samples, c.samples);
  }
}

TEST(PnmImage, RefusesWhatIsNoWholeImage) {
  // Several cases miss by the least amount: 1048577 is one more than the side used in the next
  // case, 0x65 is 101 against a maximum of 100, and a bitmap 9 wide needs two bytes a row, so two
  // rows need four bytes and three are given.
  const std::pair<const char*, std::string> cases[] = {
      {"no magic number", "GIF89a"},
      {"unknown format", "P7 1 1 255\n"},
      {"empty", ""},
      {"no height", "P1 3"},
      {"no pixels", "P1 0 4"},
      {"too large", "P5 1048577 1 255\n"},
      {"too many samples in all", "P6 1048576 1048576 255\n"},
      {"maximum 0", "P2 1 1 0 0"},
      {"maximum above 65535", "P2 1 1 70000 0"},
      {"sample above the maximum", "P2 1 1 15 16"},
      {"raw sample above the maximum", "P5 1 1 100\n\x65"s},
      {"plain bitmap sample other than 0 or 1", "P1 2 1 0 2"},
      {"raw header without its end byte", "P5 1 1 255"},
      {"raw data short", "P6 2 1 255\n\x01\x02\x03"},
      {"raw bitmap short", "P4 9 2\n\x00\x00\x00"s},
      {"plain data short", "P3 1 1 255 1 2"},
      // A few bytes that claim a gigabyte of samples are refused before any is allocated.
      {"raw data far short of a large size", "P5 32768 32768 255\n\x01"},
      {"plain data far short of a large size", "P2 32768 32768 255 1 2"},
      {"raw bitmap far short of a large size", "P4 1048576 1024\n\x01"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    PnmImage image;
    std::string error;
    EXPECT_FALSE(tools::ReadPnmImage(bytes, &image, &error));
    // The string is new for each case, so the message has to come from this refusal.
    EXPECT_FALSE(error.empty());
  }
}

// A side of more digits than any allowed size is too large, not missing.
TEST(PnmImage, SaysAHugeDeclaredSizeIsTooLarge) {
  // The second number is too long even for a 64-bit integer, so the reader has to cope with digits
  // that overflow.
  for (const char* bytes : {"P1 2000000000 2000000000\n", "P4 1 123456789012345678901234567890\n",
                            "P5 1048577 1 255\n"}) {
    SCOPED_TRACE(bytes);
    PnmImage image;
    std::string error;
    EXPECT_FALSE(tools::ReadPnmImage(bytes, &image, &error));
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // message begins with these words.
    EXPECT_EQ(error.rfind("the image is too large", 0), 0u) << error;
  }
}

// Reads a little-endian number of up to four bytes, starting from its highest byte: 28 00 00 00
// gives 40. The caller has to keep at + size within the vector, as the index is not checked.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

TEST(PnmImage, BecomesABottomUpDibWithPaddedRows) {
  PnmImage bitmap;
  std::string error;
  ASSERT_TRUE(tools::ReadPnmImage("P1 10 2 1000000001 0100000000", &bitmap, &error)) << error;
  tools::DibImage dib = tools::ToDib(bitmap);
  // The 40-byte header and two colours of four bytes. It has to stop the test when wrong, since
  // the reads below go up to byte 47.
  ASSERT_EQ(dib.info.size(), 40u + 8u);
  EXPECT_EQ(Word(dib.info, 0, 4), 40u);
  EXPECT_EQ(Word(dib.info, 4, 4), 10u);
  // In a DIB header a positive height means that the rows run from the bottom up.
  EXPECT_EQ(Word(dib.info, 8, 4), 2u);
  EXPECT_EQ(Word(dib.info, 14, 2), 1u);
  EXPECT_EQ(Word(dib.info, 32, 4), 2u);
  EXPECT_EQ(Word(dib.info, 40, 4), 0xFFFFFFu);  // entry 0 white
  EXPECT_EQ(Word(dib.info, 44, 4), 0u);         // entry 1 black
  // The image's last row comes first; each row takes 4 bytes.
  EXPECT_EQ(dib.bits, (std::vector<uint8_t>{0x40, 0x00, 0, 0, 0x80, 0x40, 0, 0}));

  // Each pixel is stored blue, green, red, so 1 2 3 becomes 3 2 1; the row's six bytes are padded
  // to eight.
  PnmImage pixmap;
  ASSERT_TRUE(tools::ReadPnmImage("P3 2 1 255 1 2 3 4 5 6", &pixmap, &error)) << error;
  dib = tools::ToDib(pixmap);
  EXPECT_EQ(dib.info.size(), 40u);
  EXPECT_EQ(Word(dib.info, 14, 2), 24u);
  EXPECT_EQ(dib.bits, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 0, 0}));

  // A greymap gets 256 colours of four bytes, and its samples serve as indexes: 77 is 0x4D, so
  // entry 77 is the grey 0x4D4D4D.
  PnmImage greymap;
  ASSERT_TRUE(tools::ReadPnmImage("P2 1 1 255 77", &greymap, &error)) << error;
  dib = tools::ToDib(greymap);
  EXPECT_EQ(dib.info.size(), 40u + 1024u);
  EXPECT_EQ(Word(dib.info, 40 + 4 * 77, 4), 0x4D4D4Du);
  EXPECT_EQ(dib.bits, (std::vector<uint8_t>{77, 0, 0, 0}));
}

// Read straight into a DIB, an image gives the DIB that ToDib makes of it read, reduced or not;
// one refused is refused with the same message, also when it fails after rows were made.
TEST(PnmImage, ReadIntoADibGivesTheDibOfTheImageRead) {
  struct Case {
    const char* name;
    std::string bytes;
    // Cases that give no bounds pass 0 for both; they are the ones not meant to be reduced.
    int maxWidth = 0, maxHeight = 0;
  };
  const Case cases[] = {
      {"plain bitmap of an odd width", "P1 10 2 1000000001 0100000000"},
      {"raw bitmap reduced", "P4 12 4\n\x80\x10\x00\x00\x00\x00\x00\x01"s, 5, 5},
      {"raw greymap of two-byte samples", "P5 2 1 65535\n\xFF\xFF\x80\x00"s},
      {"greymap reduced, uneven boxes", "P2 3 2 255 0 90 180 30 60 250", 2, 1},
      {"pixmap", "P3 2 1 255 1 2 3 4 5 6"},
      {"pixmap reduced", "P6 3 1 255\n\x01\x02\x03\x04\x05\x06\x07\x08\x09"s, 1, 1},
      {"no magic number", "GIF89a"},
      {"a bad sample after the first row", "P2 2 2 15 1 2 3 99"},
      {"too few samples after the first row", "P3 1 2 255 1 2 3 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PnmImage image;
    std::string imageError, dibError;
    bool read = tools::ReadPnmImage(c.bytes, &image, &imageError, c.maxWidth, c.maxHeight);
    tools::DibImage dib;
    // Compared with the result of the other reader, not with true, so the refused images go
    // through the same check.
    EXPECT_EQ(tools::ReadPnmDib(c.bytes, &dib, &dibError, c.maxWidth, c.maxHeight), read);
    // Checked before the refused cases are left, because their messages have to agree as well.
    EXPECT_EQ(dibError, imageError);
    if (!read) continue;
    tools::DibImage expected = tools::ToDib(image);
    EXPECT_EQ(dib.width, image.width);
    EXPECT_EQ(dib.height, image.height);
    EXPECT_EQ(dib.info, expected.info);
    EXPECT_EQ(dib.bits, expected.bits);
  }
}

// An image larger than the bounds is reduced as it is read: each box of pixels becomes one, a
// bitmap's black where any of its box is, a greymap's and a pixmap's the box's mean.
TEST(PnmImage, ALargerImageIsReducedToTheBoundsAsItIsRead) {
  struct Case {
    const char* name;
    std::string bytes;
    int maxWidth, maxHeight;
    int width, height;
    std::vector<uint8_t> samples;
  };
  // The four values 0, 10, 20 and 30 average to 15. Three pixels cannot be split evenly into two
  // boxes: the first takes 0 and 90, giving 45, and the second is left with 180 alone.
  const Case cases[] = {
      {"a bitmap's black kept from any pixel of its box", "P1 4 2 1000 0000", 2, 1, 2, 1, {1, 0}},
      {"a raw bitmap halved both ways", "P4 4 4\n\x80\x00\x00\x10"s, 2, 2, 2, 2, {1, 0, 0, 1}},
      {"a greymap's boxes averaged", "P2 4 2 255 0 10 100 200 20 30 50 50", 2, 1, 2, 1, {15, 100}},
      {"the width decides", "P2 4 1 255 0 0 255 255", 2, 9, 2, 1, {0, 255}},
      {"the height decides", "P2 1 4 255 0 0 255 255", 9, 2, 1, 2, {0, 255}},
      {"a pixmap's channels each averaged",
       "P3 2 1 255 10 20 30 30 40 50",
       1,
       1,
       1,
       1,
       {20, 30, 40}},
      {"uneven boxes", "P2 3 1 255 0 90 180", 2, 1, 2, 1, {45, 180}},
      {"an image within the bounds is kept", "P2 2 1 255 1 2", 2, 1, 2, 1, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PnmImage image;
    std::string error;
    ASSERT_TRUE(tools::ReadPnmImage(c.bytes, &image, &error, c.maxWidth, c.maxHeight)) << error;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.samples, c.samples);
  }
}

// A 20000 x 20000 bitmap (50 MB) for a page of 600 dots an inch: read to the page's size, never
// held at its own (400 million samples).
TEST(PnmImage, ATwentyThousandPixelBitmapIsReadToThePage) {
  // The side is a multiple of 8, so a row is exactly 2500 bytes and the last bit of its last byte
  // is a real pixel, not padding.
  const int side = 20000;
  const size_t rowBytes = side / 8;
  std::string bytes = "P4\n20000 20000\n";
  bytes.append(rowBytes * side, '\0');
  // A black frame one pixel wide and a black square in the lower right quarter.
  char* bits = bytes.data() + bytes.size() - rowBytes * side;
  for (size_t x = 0; x < rowBytes; ++x) bits[x] = bits[(side - 1) * rowBytes + x] = '\xFF';
  for (int y = 0; y < side; ++y) {
    // The highest bit of a byte is its leftmost pixel, so these two lines blacken the first and
    // the last pixel of the row.
    bits[y * rowBytes] |= '\x80';
    bits[y * rowBytes + rowBytes - 1] |= '\x01';
  }
  // Covers pixels 10000 to 14999 both ways, which at 4800 / 20000 = 0.24 become about 2400 to
  // 3600.
  for (int y = side / 2; y < side * 3 / 4; ++y)
    for (size_t x = rowBytes / 2; x < rowBytes * 3 / 4; ++x) bits[y * rowBytes + x] = '\xFF';
  PnmImage image;
  std::string error;
  // The width is the tighter bound, and the height shrinks by the same factor, so the result is
  // 4800 square and not 6600 high.
  ASSERT_TRUE(tools::ReadPnmImage(bytes, &image, &error, 4800, 6600)) << error;
  ASSERT_EQ(image.width, 4800);
  ASSERT_EQ(image.height, 4800);
  // Relies on rows of 4800 samples, which is why the size is asserted first.
  auto at = [&](int x, int y) { return image.samples[size_t(y) * 4800 + size_t(x)]; };
  // About four source pixels go into one, yet the one-pixel frame survives, since any black pixel
  // makes its box black.
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(2400, 0), 1);
  EXPECT_EQ(at(4799, 2400), 1);
  EXPECT_EQ(at(2400, 4799), 1);
  // The pixel next to the corner is white again: the frame has not spread beyond the boxes it lies
  // in.
  EXPECT_EQ(at(1, 1), 0);
  EXPECT_EQ(at(1200, 1200), 0);
  EXPECT_EQ(at(3000, 3000), 1);
  // Just right of the square, whose edge falls near 3600.
  EXPECT_EQ(at(3700, 3000), 0);
}

}  // namespace
