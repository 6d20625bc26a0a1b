// The line codecs' exact bytes: the delta-row codec's repeat and literal runs at their limits, and
// the differential plane codec's zero runs, nibble runs and literals with the choices between
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/surface-private.h"

namespace {

using Bytes = std::vector<BYTE>;

// Pins the exact bytes that the two line codecs produce, so that a change in how they choose
// between runs and literals shows even where the result would still decode. Small helpers build
// the input lines and the expected output from pieces. Two wrappers run an encoder and cut its
// buffer to the coded length, so a test compares whole vectors. The steps that prepare a line for
// coding, the XOR with the line before and the plane differences, are checked apart from the
// codecs.
Bytes Repeat(size_t count, BYTE value) { return Bytes(count, value); }

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// `count` bytes that all differ from their neighbours, so no run of three starts anywhere.
Bytes Distinct(size_t count, BYTE first = 0) {
  Bytes bytes(count);
  // The value wraps after 255, so 300 bytes end with 0 to 43 again; 255 and 0 still differ as
  // neighbours.
  for (size_t i = 0; i < count; ++i) bytes[i] = BYTE(first + i);
  return bytes;
}

Bytes DeltaRow(const Bytes& line) {
  // The encoder is not told how large its output is, so the buffer must have the worst-case size
  // before the call; the returned length then trims it.
  Bytes out(jfCodedLineBound(ULONG(line.size())));
  out.resize(jfEncodeDeltaRow(line.data(), ULONG(line.size()), out.data()));
  return out;
}

Bytes Diff24(const Bytes& values) {
  Bytes out(jfCodedLineBound(ULONG(values.size())));
  out.resize(jfEncodeDiff24(values.data(), ULONG(values.size()), out.data()));
  return out;
}

TEST(DeltaRowCodec, RepeatAndLiteralRunsAtTheirLimits) {
  struct Case {
    const char* name;
    Bytes line;
    Bytes coded;
  };
  // A repeat run's first byte is 257 minus its count, so 129 gives 0x80 and 3 gives 0xFE. A
  // literal's is its count minus 1, so 128 gives 0x7F. The 256 equal bytes split into 129 and 127,
  // hence 0x80 and 0x82.
  const Case kCases[] = {
      {"nothing", {}, {}},
      {"a full 8-bit tile line of equal bytes", Repeat(256, 0x5A), {0x80, 0x5A, 0x82, 0x5A}},
      {"three equal bytes repeat", Repeat(3, 7), {0xFE, 7}},
      {"two equal bytes are literal", Repeat(2, 7), {0x01, 7, 7}},
      {"129 equal bytes in one run", Repeat(129, 1), {0x80, 1}},
      {"130: the last one literal", Repeat(130, 1), {0x80, 1, 0x00, 1}},
      {"131: the last two literal", Repeat(131, 1), {0x80, 1, 0x01, 1, 1}},
      {"132: two repeat runs", Repeat(132, 1), {0x80, 1, 0xFE, 1}},
      {"a literal ends where three equal bytes start",
       {1, 2, 3, 3, 3, 4},
       {0x01, 1, 2, 0xFE, 3, 0x00, 4}},
      {"a repeat run stops at a different byte that starts a run",
       Join({Repeat(4, 9), Repeat(3, 8)}),
       {0xFD, 9, 0xFE, 8}},
      {"all different: literals of at most 128", Distinct(300),
       Join({{0x7F}, Distinct(128), {0x7F}, Distinct(128, 128), {0x2B}, Distinct(44, 0)})},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(DeltaRow(test.line), test.coded);
  }
}

TEST(DeltaRowCodec, LaterLinesAreXoredWithTheLineBefore) {
  const Bytes first = {0x10, 0x20, 0x30};
  const Bytes second = {0x10, 0x21, 0x00};
  Bytes out(3);
  jfXorRow(second.data(), first.data(), out.data(), 3);
  EXPECT_EQ(out, (Bytes{0x00, 0x01, 0x30}));
  // Without a line before, the line passes through unchanged, as if it were XORed with zeros.
  jfXorRow(first.data(), nullptr, out.data(), 3);
  EXPECT_EQ(out, first);
}

TEST(DiffPlaneCodec, ZeroNibbleAndLiteralRuns) {
  struct Case {
    const char* name;
    Bytes values;
    Bytes coded;
  };
  Bytes packed32(32, 0x11);
  // The top two bits choose the kind and the low six hold a count minus 1, except for 0x80, where
  // the low four bits are the one small value itself. Thus 0xFF is 64 zeros and 768 zeros take 12
  // bytes. Nibbles are signed and packed low half first: 1, 2, 3 become 0x21, 0x03.
  const Case kCases[] = {
      {"a 256-pixel line of zeros", Repeat(768, 0), Repeat(12, 0xFF)},
      {"65 zeros", Repeat(65, 0), {0xFF, 0xC0}},
      {"a lone zero at the end", {0}, {0xC0}},
      {"one small value at the end", {5}, {0x40, 0x05}},
      {"one small value before a large one", {5, 0x80}, {0x85, 0x00, 0x80}},
      {"one small value before three zeros", {1, 0, 0, 0}, {0x81, 0xC2}},
      {"two zeros inside a nibble run", {1, 0, 0}, {0x42, 0x01, 0x00}},
      {"negative nibbles", {0xFF, 0xF8}, {0x41, 0x8F}},
      {"an odd nibble run", {1, 2, 3}, {0x42, 0x21, 0x03}},
      {"64 small values, then one more", Repeat(65, 1), Join({{0x7F}, packed32, {0x40, 0x01}})},
      {"a literal up to two zeros", {0x80, 0x90, 0, 0}, {0x01, 0x80, 0x90, 0xC1}},
      {"a literal up to four small values", {0x80, 1, 2, 3, 4}, {0x00, 0x80, 0x43, 0x21, 0x43}},
      {"four small values must lie inside the line", {0x80, 1, 2, 3}, {0x03, 0x80, 1, 2, 3}},
      {"a literal of at most 64", Repeat(70, 0x80),
       Join({{0x3F}, Repeat(64, 0x80), {0x05}, Repeat(6, 0x80)})},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Diff24(test.values), test.coded);
  }
}

TEST(DiffPlaneCodec, ValuesArePlanesOfDifferencesFromTheLineAbove) {
  const Bytes line = {10, 20, 30, 40, 50, 60};
  const Bytes above = {9, 20, 33, 40, 50, 60};
  struct Case {
    const char* name;
    const Bytes* previous;
    BOOL swap;
    Bytes values;
  };
  // The running difference carries on from the end of one plane into the next. In the first case
  // the second plane starts with 20 - 40 = -20, which is 0xEC; with the planes swapped it starts
  // with 20 - 60 = -40, which is 0xD8.
  const Case kCases[] = {
      // Components 10, 40 | 20, 50 | 30, 60, each minus the value before.
      {"a tile's first line", nullptr, FALSE, {10, 30, 0xEC, 30, 0xEC, 30}},
      // Components 30, 60 | 20, 50 | 10, 40.
      {"planes swapped", nullptr, TRUE, {30, 30, 0xD8, 30, 0xD8, 30}},
      // Differences 1, 0 | 0, 0 | 0xFD, 0.
      {"a later line", &above, FALSE, {1, 0xFF, 0, 0, 0xFD, 3}},
      {"a line equal to the one above", &line, FALSE, Repeat(6, 0)},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    Bytes values(6);
    jfDiff24Row(line.data(), test.previous ? test.previous->data() : nullptr, 2, test.swap,
                values.data());
    EXPECT_EQ(values, test.values);
  }
}

}  // namespace
