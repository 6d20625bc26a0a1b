// The row encoders and the choice of each row's method on random rows, against plain encoders
// that take one byte at a time and always run both encoders to the end: the same lengths, the
// same bytes and the same methods.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "pcl/raster-private.h"

namespace {

using Bytes = std::vector<BYTE>;

// PackBits one byte at a time: the groups as the printer reads them, bytes stored below n.
ULONG PlainPackBits(const BYTE* source, BYTE* destination, ULONG n) {
  if (n == 0) return RASTER_NO_GAIN;
  ULONG length = 0;
  // Bytes past n are counted but not stored, so the length stays exact without overrunning the
  // buffer, and the test for gain can wait until the end.
  auto put = [&](BYTE value) {
    if (length < n) destination[length] = value;
    ++length;
  };
  ULONG control = 0;
  int count = 0;
  // Opens a group with a placeholder for its control byte, whose place is kept in `control`. A
  // count of 0 already stands for one literal byte.
  auto openLiteral = [&](BYTE value) {
    control = length;
    count = 0;
    put(0);
    put(value);
  };
  openLiteral(source[0]);
  for (ULONG i = 1; i < n; ++i) {
    BYTE value = source[i];
    bool equal = value == source[i - 1];
    // A count of 0 or more is a literal group of count + 1 bytes, which goes on while neighbours
    // differ. A negative one is a repeat of 1 - count bytes, which goes on while they are equal.
    bool continues = count >= 0 ? !equal : equal;
    if (continues) {
      // Both limits are 128 bytes: 127 + 1 literals or 1 + 127 repeats. A longer stretch goes on
      // in a new group.
      if (count == 127 || count == -127) {
        openLiteral(value);
      } else if (count >= 0) {
        ++count;
        put(value);
      } else {
        --count;
      }
    } else if (count == 0) {
      // A lone literal followed by its equal turns into a repeat of two without storing anything,
      // as its value is already there.
      count = -1;
    } else {
      // A longer literal keeps its last byte when an equal one follows, and the new byte opens a
      // group. A B B B becomes 01 A B FF B.
      openLiteral(value);
      continue;
    }
    // Rewritten after each byte, so the control is right wherever the row ends.
    if (control < n) destination[control] = static_cast<BYTE>(static_cast<signed char>(count));
  }
  // A result of exactly n bytes also counts as no gain.
  return length < n ? length : RASTER_NO_GAIN;
}

// Delta row one byte at a time.
ULONG PlainDeltaRow(const BYTE* previous, const BYTE* current, BYTE* destination, ULONG n) {
  if (!previous) return RASTER_NO_GAIN;
  ULONG length = 0, written = 0;
  auto writeRun = [&](ULONG start, ULONG count) {
    // The offset counts from the end of the run written before, not from the row's start.
    ULONG offset = start - written, extra = 0, rest = 0;
    // The command byte has 5 bits for the offset, and 31 there says that more bytes follow. Each
    // 255 calls for another byte, so offset 286 needs 255 and then 0, and offset 31 needs a single
    // 0.
    if (offset >= 31) {
      rest = offset - 31;
      extra = (rest >= 255 ? (rest - 255) / 255 + 1 : 0) + 1;
    }
    // Checked before anything is stored, so the buffer never takes more than n bytes. A result of
    // exactly n is still returned; the choice of method drops it later.
    if (length + 1 + extra + count > n) return false;
    // The count less one goes into the top 3 bits: 8 bytes at offset 3 give 7 * 32 + 3 = 227.
    destination[length++] = static_cast<BYTE>((count - 1) * 32 + (offset < 31 ? offset : 31));
    if (extra) {
      for (ULONG i = 0; i + 1 < extra; ++i) destination[length++] = 255;
      destination[length++] = static_cast<BYTE>(rest - 255 * (extra - 1));
    }
    memcpy(destination + length, current + start, count);
    length += count;
    written = start + count;
    return true;
  };
  ULONG runStart = 0;
  bool inRun = false;
  for (ULONG i = 0; i < n; ++i) {
    if (current[i] != previous[i]) {
      if (!inRun) inRun = true, runStart = i;
      // Three bits allow 8 bytes per command, so a longer change is split, and the next part
      // follows at offset 0.
      if (i - runStart + 1 == 8) {
        if (!writeRun(runStart, 8)) return RASTER_NO_GAIN;
        inRun = false;
      }
    } else if (inRun) {
      if (!writeRun(runStart, i - runStart)) return RASTER_NO_GAIN;
      inRun = false;
    }
  }
  if (inRun && !writeRun(runStart, n - runStart)) return RASTER_NO_GAIN;
  return length;
}

// The method choice with both encoders run whole.
ULONG PlainChoice(const BYTE* previous, const BYTE* current, BYTE* delta, BYTE* packed, ULONG n,
                  USHORT* method) {
  ULONG ink = 0;
  while (ink < n && current[ink] == 0) ++ink;
  // The blank test comes before the duplicate one, so a white row below a white row is empty and
  // not a duplicate.
  if (ink == n) return *method = kRowEmpty, 0;
  if (previous && memcmp(previous, current, n) == 0) return *method = kRowDuplicate, 0;
  ULONG a = PlainPackBits(current, packed, n);
  ULONG d = previous ? PlainDeltaRow(previous, current, delta, n) : RASTER_NO_GAIN;
  bool aCounts = a != RASTER_NO_GAIN && a < n, dCounts = d != RASTER_NO_GAIN && d < n;
  // On equal lengths delta row wins, because PackBits must be strictly shorter.
  if (aCounts && (!dCounts || a < d)) return *method = kRowPackBits, a;
  if (dCounts) return *method = kRowDeltaRow, d;
  return *method = kRowUncompressed, n;
}

// Rows of the kinds a page holds: noise, runs of a few values, mostly white with specks, and
// rows that differ from the one before in a few places (near and far apart, to need the delta
// row's long offsets).
class RowMaker {
 public:
  explicit RowMaker(unsigned seed) : random_(seed) {}
  // Gives 0 to below - 1. `below` must be at least 1, as 0 would wrap to the largest ULONG.
  ULONG Number(ULONG below) { return std::uniform_int_distribution<ULONG>(0, below - 1)(random_); }
  Bytes Row(ULONG n) {
    Bytes row(n, 0);
    switch (Number(4)) {
      case 0:
        for (BYTE& b : row) b = static_cast<BYTE>(Number(256));
        break;
      case 1:
        for (ULONG i = 0; i < n;) {
          BYTE value = static_cast<BYTE>(Number(3) * 0x55);
          // Runs of up to 300 bytes go past the 128-byte limit of a PackBits group.
          for (ULONG run = 1 + Number(300); run-- && i < n;) row[i++] = value;
        }
        break;
      case 2:
        for (ULONG specks = Number(6); specks--;) row[Number(n)] = static_cast<BYTE>(Number(256));
        break;
      default:
        for (BYTE& b : row) b = static_cast<BYTE>(Number(2) ? 0xFF : Number(256));
        break;
    }
    return row;
  }
  Bytes Changed(Bytes row) {
    // Zero changes are possible and give an identical row, which the duplicate method needs.
    for (ULONG changes = Number(12); changes--;) {
      ULONG at = Number(ULONG(row.size()));
      // The value mixed in is 1 to 255, never 0, so each step really alters its byte.
      for (ULONG run = 1 + Number(20); run-- && at < row.size();)
        row[at++] ^= BYTE(1 + Number(255));
    }
    return row;
  }

 private:
  std::mt19937 random_;
};

TEST(RasterEncoders, RandomRowsEncodeAsTheBytewiseEncodersDo) {
  RowMaker maker(20261216);
  // Many widths lie just around powers of two, where a coder working in larger units would change
  // over to its tail.
  const ULONG widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 127, 129, 255, 300, 1201, 4800};
  for (ULONG n : widths) {
    for (int trial = 0; trial < 60; ++trial) {
      SCOPED_TRACE(testing::Message() << "n " << n << " trial " << trial);
      Bytes previous = maker.Row(n);
      Bytes current = maker.Number(2) ? maker.Changed(previous) : maker.Row(n);

      Bytes packed(n + 50, 0xEE), expectedPacked(n + 50, 0xEE);
      ULONG length = pdlPackBitsEncode(current.data(), packed.data(), n);
      ASSERT_EQ(length, PlainPackBits(current.data(), expectedPacked.data(), n));
      // Without gain the buffer's content has no meaning, so the bytes are compared only for a
      // real length.
      if (length != RASTER_NO_GAIN) {
        ASSERT_TRUE(std::equal(packed.begin(), packed.begin() + length, expectedPacked.begin()));
      }

      Bytes delta(n + 50, 0xEE), expectedDelta(n + 50, 0xEE);
      length = pdlDeltaRowEncode(previous.data(), current.data(), delta.data(), n);
      ASSERT_EQ(length, PlainDeltaRow(previous.data(), current.data(), expectedDelta.data(), n));
      if (length != RASTER_NO_GAIN) {
        ASSERT_TRUE(std::equal(delta.begin(), delta.begin() + length, expectedDelta.begin()));
      }

      // A null row before stands for having nothing to compare with, which rules out duplicate and
      // delta row.
      for (const BYTE* before :
           {static_cast<const BYTE*>(nullptr), static_cast<const BYTE*>(previous.data())}) {
        // A start value that is no expected method shows up a call that leaves the method unset.
        USHORT method = 0xFFFF, expectedMethod = 0xFFFF;
        Bytes deltaOut(n + 50), packedOut(n + 50), expectedDeltaOut(n + 50),
            expectedPackedOut(n + 50);
        ULONG chosen = pdlChooseRowMethod(before, current.data(), deltaOut.data(), packedOut.data(),
                                          n, &method);
        ASSERT_EQ(chosen, PlainChoice(before, current.data(), expectedDeltaOut.data(),
                                      expectedPackedOut.data(), n, &expectedMethod));
        ASSERT_EQ(method, expectedMethod);
        // Only the chosen method's buffer is compared, since the other encoder may have stopped
        // early.
        if (method == kRowPackBits) {
          ASSERT_TRUE(
              std::equal(packedOut.begin(), packedOut.begin() + chosen, expectedPackedOut.begin()));
        }
        if (method == kRowDeltaRow) {
          ASSERT_TRUE(
              std::equal(deltaOut.begin(), deltaOut.begin() + chosen, expectedDeltaOut.begin()));
        }
      }
    }
  }
}

}  // namespace
