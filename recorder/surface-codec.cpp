// The line codecs of the journal's surfaces. A 1-, 4- or 8-bit tile line is XORed with the line
// before it and run-length coded (the delta-row codec); a 24-bit tile line becomes difference
// values, plane after plane, coded as zero runs, nibble runs and literals (the differential plane
// codec). Each encoder makes its choices in one fixed way, so that a line always codes to the
// same bytes.
#include <cstring>

#include "recorder/surface-private.h"

namespace {

bool ThreeEqualAt(const BYTE* bytes, ULONG at, ULONG count) {
  return count - at >= 3 && bytes[at] == bytes[at + 1] && bytes[at] == bytes[at + 2];
}

// A difference value from -8 to 7, which a signed nibble holds.
bool Small(BYTE value) { return value <= 0x07 || value >= 0xF8; }

bool ZerosAt(const BYTE* values, ULONG at, ULONG count, ULONG zeros) {
  if (count - at < zeros) return false;
  for (ULONG i = 0; i < zeros; ++i)
    if (values[at + i] != 0) return false;
  return true;
}

bool FourSmallAt(const BYTE* values, ULONG at, ULONG count) {
  if (count - at < 4) return false;
  for (ULONG i = 0; i < 4; ++i)
    if (!Small(values[at + i])) return false;
  return true;
}

}  // namespace

void jfXorRow(const BYTE* line, const BYTE* previous, BYTE* out, ULONG bytes) {
  if (!previous) {
    memcpy(out, line, bytes);
    return;
  }
  for (ULONG i = 0; i < bytes; ++i) out[i] = BYTE(line[i] ^ previous[i]);
}

ULONG jfEncodeDeltaRow(const BYTE* bytes, ULONG count, BYTE* out) {
  ULONG written = 0;
  ULONG at = 0;
  while (at < count) {
    if (ThreeEqualAt(bytes, at, count)) {
      // A repeat run of 3 to 129 bytes: control byte 1 - count and the byte.
      ULONG run = 1;
      while (at + run < count && run < kDeltaRowRepeatMax && bytes[at + run] == bytes[at]) ++run;
      out[written++] = BYTE(1 - LONG(run));
      out[written++] = bytes[at];
      at += run;
      continue;
    }
    // A literal run up to the next three equal bytes, of at most 128 bytes.
    ULONG start = at;
    do {
      ++at;
    } while (at < count && at - start < kDeltaRowLiteralBytes && !ThreeEqualAt(bytes, at, count));
    ULONG run = at - start;
    out[written++] = BYTE(run - 1);
    memcpy(out + written, bytes + start, run);
    written += run;
  }
  return written;
}

void jfDiff24Row(const BYTE* line, const BYTE* previous, ULONG pixels, BOOL swapPlanes, BYTE* out) {
  BYTE before = 0;
  ULONG k = 0;
  for (ULONG plane = 0; plane < 3; ++plane) {
    ULONG component = swapPlanes ? 2 - plane : plane;
    for (ULONG pixel = 0; pixel < pixels; ++pixel) {
      ULONG at = 3 * pixel + component;
      BYTE difference = BYTE(line[at] - (previous ? previous[at] : 0));
      out[k++] = BYTE(difference - before);
      before = difference;
    }
  }
}

ULONG jfEncodeDiff24(const BYTE* values, ULONG count, BYTE* out) {
  ULONG written = 0;
  ULONG at = 0;
  while (at < count) {
    if (values[at] == 0 && (at + 1 == count || values[at + 1] == 0)) {
      // A zero run: 0xFF for every 64 zeros while more than 64 remain, then the rest.
      ULONG zeros = 0;
      while (at < count && values[at] == 0) ++zeros, ++at;
      for (; zeros > kDiff24RunMax; zeros -= kDiff24RunMax) out[written++] = 0xFF;
      out[written++] = BYTE(kDiff24Zeros | (zeros - 1));
      continue;
    }
    ULONG start = at;
    if (Small(values[at])) {
      // A nibble run, up to a value that is not small or to three zeros.
      do {
        ++at;
      } while (at < count && at - start < kDiff24RunMax && Small(values[at]) &&
               !ZerosAt(values, at, count, 3));
      ULONG run = at - start;
      if (run == 1 && at < count) {
        out[written++] = BYTE(kDiff24OneNibble | (values[start] & 0x0F));
        continue;
      }
      out[written++] = BYTE(kDiff24Nibbles | (run - 1));
      for (ULONG i = 0; i < run; i += 2) {
        BYTE low = values[start + i] & 0x0F;
        BYTE high = i + 1 < run ? values[start + i + 1] & 0x0F : 0;
        out[written++] = BYTE(low | (high << 4));
      }
      continue;
    }
    // A literal run, up to two zeros or four small values.
    do {
      ++at;
    } while (at < count && at - start < kDiff24RunMax && !ZerosAt(values, at, count, 2) &&
             !FourSmallAt(values, at, count));
    ULONG run = at - start;
    out[written++] = BYTE(kDiff24Literal | (run - 1));
    memcpy(out + written, values + start, run);
    written += run;
  }
  return written;
}
