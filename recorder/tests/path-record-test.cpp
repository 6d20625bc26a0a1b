// Path, brush, pen and clip records: PathData's exact bytes at the group and width limits, the
// path record's parts and fill modes, solid and hatched brushes and their reuse, pens with styles
// and transforms, and the clip cases with their reuse; every journal read back whole.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "recorder/testing/journal-device.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalDevice;
using journal_tests::JournalRecord;
using journal_tests::PathChunk;
using journal_tests::PathOf;
using journal_tests::ReadJournal;
using journal_tests::Value;
using platform::engine::BrushDescription;
using platform::engine::BrushObject;
using platform::engine::ClipObject;
using platform::engine::LineAttributes;
using platform::engine::LineDescription;
using platform::engine::PathObject;
using platform::engine::TransformObject;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0002.TMP";
// A MIX holds two raster operations, the foreground's in the low byte and the background's in the
// next; 0x0D is R2_COPYPEN in both.
constexpr MIX kCopyPen = 0x0D0D;

// A document on the device around `draw`, one page; the journal it wrote, read back whole.
template <class Draw>
Journal Record(JournalDevice& device, Draw draw, std::string* bytes = nullptr) {
  // The order matters: the path is set before the document starts, and draw runs between the
  // page's start and its end. The checks are EXPECTs because the function returns a value, so a
  // failed step still goes on to the reader.
  device.SetJournalPath(kJournalPath);
  EXPECT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Paths"), 3));
  EXPECT_TRUE(jfStartPage(device.surface()));
  draw();
  EXPECT_TRUE(jfSendPage(device.surface()));
  EXPECT_TRUE(jfEndDoc(device.surface(), 0));
  // Takes the bytes off the device, so a second Record on the same device yields a journal of its
  // own, with offsets counted from its own start.
  std::string written = device.TakeWritten();
  Journal journal;
  EXPECT_TRUE(ReadJournal(written, &journal));
  // Records carry just an offset and a size. Tests that look inside a body pass `bytes` and read
  // from there.
  if (bytes) *bytes = written;
  return journal;
}

// Keeps the order of writing, so index 0 belongs to the first drawing call that produced such a
// record.
std::vector<JournalRecord> RecordsOf(const Journal& journal, BYTE type) {
  std::vector<JournalRecord> found;
  for (const JournalRecord& record : journal.records)
    if (record.type == type) found.push_back(record);
  return found;
}

// The 1 skips the record's type byte, and `offset` counts from the start of the body:
// sizeof(PenRecordHead) reaches a pen's first style entry. memcpy is used because records need not
// be aligned. The caller must stay within the record, as nothing here compares against its size.
template <class T>
T BodyAt(const std::string& bytes, const JournalRecord& record, size_t offset = 0) {
  T value{};
  memcpy(&value, bytes.data() + record.offset + 1 + offset, sizeof value);
  return value;
}

// The PathData bytes of a path record (its u32 length included).
std::string PathDataOf(const std::string& bytes, const JournalRecord& record) {
  // record.size includes the type byte, so what remains after that byte and the head is the
  // PathData up to the record's end.
  size_t at = record.offset + 1 + sizeof(PathRecordHead);
  return bytes.substr(at, record.size - 1 - sizeof(PathRecordHead));
}

// One open figure through 28.4 points.
std::unique_ptr<PathObject> Figure(const std::vector<POINTFIX>& points) {
  // Needs at least one point, because the first type is overwritten with PT_MOVETO. No point gets
  // PT_CLOSEFIGURE, which keeps the figure open.
  std::vector<BYTE> types(points.size(), PT_LINETO);
  types[0] = PT_MOVETO;
  return std::make_unique<PathObject>(points, types);
}

// Copies the value in the host's own byte order, which is little-endian on the machines this
// platform runs on.
std::string Le32(ULONG value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// The engine marks a brush that is not solid with iSolidColor 0xFFFFFFFF; any other value makes it
// solid, so the zeroed remaining fields are enough.
BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ brush{};
  brush.iSolidColor = colour;
  return brush;
}

// A stroke of `path` with a cosmetic pen of solid black and no clip.
BOOL Stroke(JournalDevice& device, PATHOBJ* path, LINEATTRS* line = nullptr,
            XFORMOBJ* transform = nullptr, CLIPOBJ* clip = nullptr) {
  BRUSHOBJ black = Solid(0);
  LineDescription cosmetic;
  // A cosmetic pen takes its width from the integer member of the union; a geometric one uses the
  // float member.
  cosmetic.width.l = 1;
  LineAttributes fallback(cosmetic);
  // jfStrokePath takes the clip before the transform, the reverse of this helper's parameters. The
  // fallback attributes are locals that live until the call returns.
  return jfStrokePath(device.surface(), path, clip, transform, &black, nullptr,
                      line ? line : fallback.Get(), kCopyPen);
}

// The stored count is segments - 1. One point makes 0 segments, and 0 - 1 wraps to 0xFFFFFFFF,
// which needs the 32-bit count even for the shortest figure.
TEST(PathData, ASinglePointFigureStoresSegmentCountZeroAsTheWidestCode) {
  JournalDevice device;
  auto path = Figure({{32, 48}});
  std::string bytes;
  Journal journal = Record(
      device, [&] { EXPECT_TRUE(Stroke(device, path->Get())); }, &bytes);
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 1u);
  std::string data = PathDataOf(bytes, paths[0]);
  // Chunk byte: flags follow, width code 3; the flags; 0xFFFFFFFF; one integral class-0 group of
  // one point (2, 3).
  ASSERT_GE(data.size(), 4u + 1 + 1 + 4);
  EXPECT_EQ(BYTE(data[4]), BYTE(kPathChunkHasFlags | (kPathCountDword << kPathChunkWidthShift)));
  EXPECT_TRUE(BYTE(data[5]) & PD_BEGINSUBPATH);
  EXPECT_EQ(data.substr(6, 4), Le32(0xFFFFFFFF));
  // The group byte 0x00 means one point, class 0, whole pixels. In 0x32 the low nibble is x and
  // the high one y: 32 / 16 = 2 and 48 / 16 = 3. The explicit length 2 is needed because the
  // literal starts with a zero byte.
  EXPECT_EQ(data.substr(10), std::string("\x00\x32", 2));
  // The leading length does not count its own four bytes.
  EXPECT_EQ(data.substr(0, 4), Le32(ULONG(data.size() - 4)));
  std::vector<PathChunk> chunks = PathOf(bytes, paths[0]);
  ASSERT_EQ(chunks.size(), 1u);
  // The reader turns the wrapped count back into 0 segments, and the point is still there.
  EXPECT_EQ(chunks[0].segments, 0u);
  ASSERT_EQ(chunks[0].points.size(), 1u);
  EXPECT_EQ(chunks[0].points[0].x, 32);
  EXPECT_EQ(chunks[0].points[0].y, 48);
}

TEST(PathData, ThirtyThreeOneByteDeltasAreGroupsOfThirtyTwoAndOne) {
  JournalDevice device;
  std::vector<POINTFIX> points;
  // 16 units of 28.4 make one pixel, so the steps are the smallest that still count as whole
  // pixels.
  for (LONG i = 0; i < 33; ++i) points.push_back({16 * i, 0});
  auto path = Figure(points);
  std::string bytes;
  Journal journal = Record(
      device, [&] { EXPECT_TRUE(Stroke(device, path->Get())); }, &bytes);
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 1u);
  std::string data = PathDataOf(bytes, paths[0]);
  // 32 segments fit the chunk byte: count - 1 = 31 in bits 3-7.
  EXPECT_EQ(BYTE(data[4]), BYTE(kPathChunkHasFlags | (31 << kPathChunkCountShift)));
  // The first point (0, 0) and 31 steps of one pixel: integral nibbles; then the last step.
  EXPECT_EQ(BYTE(data[6]), BYTE(31 << kPathGroupCountShift));
  // The first point is stored like a delta, and at (0, 0) both nibbles are 0.
  EXPECT_EQ(data[7], 0x00);
  // dx = 1 is in the low nibble and dy = 0 in the high one.
  for (int i = 1; i < 32; ++i) EXPECT_EQ(data[7 + i], 0x01) << i;
  EXPECT_EQ(BYTE(data[39]), 0x00);  // a group of one
  EXPECT_EQ(data[40], 0x01);
  // 4 bytes of length, the chunk byte and the flags, then 1 + 32 for the full group and 1 + 1 for
  // the last: 41.
  EXPECT_EQ(data.size(), 41u);
  std::vector<PathChunk> chunks = PathOf(bytes, paths[0]);
  ASSERT_EQ(chunks.size(), 1u);
  ASSERT_EQ(chunks[0].points.size(), 33u);
  for (LONG i = 0; i < 33; ++i) EXPECT_EQ(chunks[0].points[i].x, 16 * i);
}

TEST(PathData, EachDeltaTakesTheSmallestClassThatHoldsIt) {
  struct Case {
    LONG delta;  // whole pixels
    BYTE sizeClass;
  };
  // The limits are symmetric: the most negative value of a width moves up a class, so -8 does not
  // fit a nibble, -128 does not fit a byte and -32768 does not fit 16 bits, although two's
  // complement could hold them.
  const Case cases[] = {{7, 0},    {8, 1},     {-8, 1},    {127, 1},   {128, 2},
                        {-128, 2}, {32767, 2}, {32768, 3}, {-32768, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    JournalDevice device;
    // Multiplying by 16 turns whole pixels into 28.4. The largest, 16 * 32768 = 524288, fits a
    // LONG easily.
    auto path = Figure({{0, 0}, {16 * c.delta, 0}});
    std::string bytes;
    Journal journal = Record(
        device, [&] { EXPECT_TRUE(Stroke(device, path->Get())); }, &bytes);
    auto paths = RecordsOf(journal, JR_PATH);
    ASSERT_EQ(paths.size(), 1u);
    std::string data = PathDataOf(bytes, paths[0]);
    // Chunk byte, flags, the first point's group (class 0) and its byte; a delta of class 0
    // joins that group, any other starts the next.
    ASSERT_GE(data.size(), 9u);
    // In class 0 both points share the group at byte 6, whose stored count is 2 - 1 = 1. Otherwise
    // byte 6 heads a group of one, byte 7 is its point and byte 8 heads the next group. That byte
    // must equal the class bits alone, so its stored count is 0. The shortest layout has 9 bytes,
    // so byte 8 exists in both.
    if (c.sizeClass == 0)
      EXPECT_EQ(BYTE(data[6]), BYTE(1 << kPathGroupCountShift));
    else
      EXPECT_EQ(BYTE(data[8]), BYTE(c.sizeClass << kPathGroupClassShift));
    std::vector<PathChunk> chunks = PathOf(bytes, paths[0]);
    ASSERT_EQ(chunks.size(), 1u);
    ASSERT_EQ(chunks[0].points.size(), 2u);
    EXPECT_EQ(chunks[0].points[1].x, 16 * c.delta);
  }
}

TEST(PathData, IntegralAndFixedPointsMixWithoutLosingPrecision) {
  JournalDevice device;
  // Integral, then a quarter pixel off, then integral again, then a delta of 6 whole pixels that
  // a fixed group must judge in 28.4 (96) and not in pixels (6).
  std::vector<POINTFIX> points = {{160, 160}, {164, 160}, {180, 176}, {276, 176}, {292, 192}};
  // The differences are (160, 160), (4, 0), (16, 16), (96, 0) and (16, 16); the second is the one
  // that is no multiple of 16. Judged as 6 pixels, the 96 would pass for a nibble, which holds at
  // most 7, and the point would come back wrong.
  auto path = Figure(points);
  std::string bytes;
  Journal journal = Record(
      device, [&] { EXPECT_TRUE(Stroke(device, path->Get())); }, &bytes);
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 1u);
  std::vector<PathChunk> chunks = PathOf(bytes, paths[0]);
  ASSERT_EQ(chunks.size(), 1u);
  ASSERT_EQ(chunks[0].points.size(), points.size());
  // Compares points and not bytes, so the writer may change how it groups them as long as the
  // values survive exactly.
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(chunks[0].points[i].x, points[i].x) << i;
    EXPECT_EQ(chunks[0].points[i].y, points[i].y) << i;
  }
}

TEST(PathData, BeziersCountSegmentsOfThreePoints) {
  JournalDevice device;
  // One start point and six control points, three to a segment, make two segments.
  std::vector<POINTFIX> points = {{0, 0},     {160, 0},   {160, 160}, {320, 160},
                                  {480, 160}, {480, 320}, {640, 320}};
  std::vector<BYTE> types = {PT_MOVETO,   PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                             PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
  PathObject path(points, types);
  std::string bytes;
  Journal journal = Record(
      device, [&] { EXPECT_TRUE(Stroke(device, path.Get())); }, &bytes);
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 1u);
  std::vector<PathChunk> chunks = PathOf(bytes, paths[0]);
  std::vector<POINTFIX> all;
  ULONG bezierSegments = 0;
  // Adds up over the chunks, since the test does not fix how the figure is split into them.
  // Segments count where PD_BEZIERS is set, while points are gathered from each chunk.
  for (const PathChunk& chunk : chunks) {
    if (chunk.flags & PD_BEZIERS) bezierSegments += chunk.segments;
    all.insert(all.end(), chunk.points.begin(), chunk.points.end());
  }
  EXPECT_EQ(bezierSegments, 2u);
  ASSERT_EQ(all.size(), points.size());
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(all[i].x, points[i].x) << i;
}

TEST(PathRecord, PartsMixAndFillModeAsTheCallGivesThem) {
  JournalDevice device;
  auto path = Figure({{0, 0}, {160, 0}, {160, 160}});
  BRUSHOBJ grey = Solid(0x808080);
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        EXPECT_TRUE(jfFillPath(device.surface(), path->Get(), nullptr, &grey, nullptr, kCopyPen,
                               FP_WINDINGMODE));
        EXPECT_TRUE(jfFillPath(device.surface(), path->Get(), nullptr, &grey, nullptr, 0x0B0B,
                               FP_ALTERNATEMODE));
        EXPECT_TRUE(Stroke(device, path->Get()));
        // No path and no line attributes: the call must still succeed and leave a path record.
        EXPECT_TRUE(jfStrokePath(device.surface(), nullptr, nullptr, nullptr, &grey, nullptr,
                                 nullptr, kCopyPen));
      },
      &bytes);
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 4u);
  auto winding = BodyAt<PathRecordHead>(bytes, paths[0]);
  EXPECT_EQ(winding.bParts, kPathFill);
  EXPECT_EQ(Value(winding.wFillMode), kPathFillWinding);
  // A solid brush has no record of its own. Its colour sits in the reference field, and the bit
  // tells it from a record offset.
  EXPECT_EQ(Value(winding.dwBrush), 0x808080u | kJournalSolidBrushBit);
  EXPECT_EQ(Value(winding.dwPen), 0u);
  // No pen and no brush for the mix 0x0B0B.
  auto none = BodyAt<PathRecordHead>(bytes, paths[1]);
  EXPECT_EQ(none.bParts, kPathFill);
  // 0x0B is R2_NOP, which leaves the destination as it is. The grey brush was passed, yet its
  // reference is 0 because the mix uses none.
  EXPECT_EQ(Value(none.wMix), kPathMixNoObjects);
  EXPECT_EQ(Value(none.dwBrush), 0u);
  EXPECT_EQ(Value(none.wFillMode), kPathFillAlternate);
  auto stroke = BodyAt<PathRecordHead>(bytes, paths[2]);
  EXPECT_EQ(stroke.bParts, kPathStroke);
  EXPECT_EQ(Value(stroke.wFillMode), kPathFillNone);
  EXPECT_NE(Value(stroke.dwPen), 0u);
  // A call without a path still carries PathData: the u32 0.
  EXPECT_EQ(PathDataOf(bytes, paths[3]), Le32(0));
  // One from each of the two strokes, the one without a path included; the two fills write none.
  EXPECT_EQ(RecordsOf(journal, JR_PEN).size(), 2u);  // pens are never shared
}

TEST(PenRecord, StylesJoinsCapsAndTheTransformOfAGeometricPen) {
  JournalDevice device;
  auto path = Figure({{0, 0}, {160, 0}});
  LineDescription dashed;
  // The geometric flag decides how the union values below are read: floats in `e` here, integers
  // in `l` for the cosmetic pen.
  dashed.flags = LA_GEOMETRIC | LA_STYLED;
  dashed.join = JOIN_MITER;
  dashed.endCap = ENDCAP_BUTT;
  dashed.width.e = 4.75f;
  dashed.miterLimit = 3.5f;
  dashed.style = {FLOAT_LONG{.e = 6.9f}, FLOAT_LONG{.e = 2.0f}};
  LineAttributes geometric(dashed);
  LineDescription dotted;
  dotted.flags = LA_STYLED;
  dotted.width.l = 1;
  dotted.style = {FLOAT_LONG{.l = 3}, FLOAT_LONG{.l = 1}};
  LineAttributes cosmetic(dotted);
  // In the order M11, M12, M21, M22, dx, dy: a scale of 2 with a shift of 5 to the right.
  TransformObject scaled(XFORML{2, 0, 0, 2, 5, 0});
  TransformObject identity(XFORML{1, 0, 0, 1, 0, 0});
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        EXPECT_TRUE(Stroke(device, path->Get(), geometric.Get(), scaled.Get()));
        EXPECT_TRUE(Stroke(device, path->Get(), geometric.Get(), identity.Get()));
        EXPECT_TRUE(Stroke(device, path->Get(), cosmetic.Get(), scaled.Get()));
      },
      &bytes);
  auto pens = RecordsOf(journal, JR_PEN);
  ASSERT_EQ(pens.size(), 3u);
  auto first = BodyAt<PenRecordHead>(bytes, pens[0]);
  EXPECT_EQ(Value(first.dwStyle), kPenGeometric | kPenJoinMiter | kPenEndFlat);
  // 4.75 is cut to 4 and not rounded to 5. The style lengths go the same way, 6.9 becoming 6.
  EXPECT_EQ(Value(first.lWidth), 4);
  float miter = 3.5f;
  // The record keeps the miter limit as the float's bit pattern in a DWORD, so the comparison is
  // between bits and not between numbers.
  ULONG miterBits;
  memcpy(&miterBits, &miter, 4);
  EXPECT_EQ(Value(first.dwMiterLimit), miterBits);
  EXPECT_EQ(Value(first.cStyle), 2u);
  EXPECT_EQ((BodyAt<LONG>(bytes, pens[0], sizeof(PenRecordHead))), 6);
  EXPECT_EQ(first.fTransform, 1);
  // The two style entries take 2 * 4 = 8 bytes between the head and the transform. Their number is
  // in cStyle, so a reader must use it to find the transform.
  auto transform = BodyAt<PenRecordTransform>(bytes, pens[0], sizeof(PenRecordHead) + 8);
  EXPECT_EQ(Value(transform.eM11), 2.0f);
  EXPECT_EQ(Value(transform.eDx), 5.0f);
  EXPECT_EQ(pens[0].size, 1 + sizeof(PenRecordHead) + 8 + sizeof(PenRecordTransform));
  // An identity transform changes nothing and is left out, even for a geometric pen.
  EXPECT_EQ(BodyAt<PenRecordHead>(bytes, pens[1]).fTransform, 0);
  auto third = BodyAt<PenRecordHead>(bytes, pens[2]);
  // The style word stays 0 although the pen is dotted: the dots are in the entries that follow the
  // head.
  EXPECT_EQ(Value(third.dwStyle), 0u);
  EXPECT_EQ(Value(third.lWidth), 1);
  EXPECT_EQ(third.fTransform, 0);  // a cosmetic pen keeps no transform
  // Skips the first entry, 3, and reads the second.
  EXPECT_EQ((BodyAt<LONG>(bytes, pens[2], sizeof(PenRecordHead) + 4)), 1);
}

// A hatch brush of the engine, realized by the recorder as the engine would ask it to.
struct HatchBrush {
  // The arguments arrive colour first, background second, but the translation needs the opposite
  // order: in a one-bit brush a 0 bit is background and a 1 bit is hatch colour. The vector and
  // the translation live just for the constructor.
  HatchBrush(JournalDevice& device, ULONG hatch, COLORREF colour, COLORREF background)
      : object(BrushDescription{BrushDescription::Style::Hatch, colour, hatch, background},
               platform::engine::BrushTarget{device.surface(), nullptr, nullptr}) {
    ULONG vector[2] = {background, colour};
    XLATEOBJ translation{};
    translation.flXlate = XO_TABLE;
    translation.cEntries = 2;
    translation.pulXlate = vector;
    realized =
        jfRealizeBrush(object.Get(), device.surface(), nullptr, nullptr, &translation, hatch);
  }
  BrushObject object;
  // A constructor cannot return the result, so it is kept for the test to assert.
  BOOL realized;
};

TEST(BrushRecord, AHatchIsWrittenOncePerDocumentAndAgainInTheNext) {
  JournalDevice device;
  HatchBrush cross(device, HS_DIAGCROSS, 0x0000FF, 0x00FF00);
  ASSERT_TRUE(cross.realized);
  auto path = Figure({{0, 0}, {160, 0}, {160, 160}});
  auto fill = [&] {
    EXPECT_TRUE(jfFillPath(device.surface(), path->Get(), nullptr, cross.object.Get(), nullptr,
                           kCopyPen, FP_ALTERNATEMODE));
  };
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        fill();
        fill();
      },
      &bytes);
  auto brushes = RecordsOf(journal, JR_BRUSH);
  // Two fills with one realized brush, but one record.
  ASSERT_EQ(brushes.size(), 1u);
  auto record = BodyAt<HatchedBrushRecord>(bytes, brushes[0]);
  EXPECT_EQ(Value(record.head.wKind), kBrushKindHatched);
  EXPECT_EQ(Value(record.dwHatchColour), 0x0000FFu);
  EXPECT_EQ(Value(record.dwBackgroundColour), 0x00FF00u);
  EXPECT_EQ(Value(record.wHatchStyle), WORD(HS_DIAGCROSS));
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 2u);
  // The second fill refers back to the record that the first one caused.
  EXPECT_EQ(Value(BodyAt<PathRecordHead>(bytes, paths[1]).dwBrush), brushes[0].offset);
  // The next document writes the brush again, at its own offset.
  Journal next = Record(device, fill, &bytes);
  // The brush was realized once, before either document, so the offset remembered from the first
  // journal must not be used in the second.
  EXPECT_EQ(RecordsOf(next, JR_BRUSH).size(), 1u);
}

TEST(BrushRecord, OnAOneBitSurfaceColoursGoThroughTheDevicePalette) {
  JournalDevice device;
  // The flag and the palette are enough here; the surface format keeps its default.
  device.state()->paletteFlag = 1;
  device.state()->palette[0] = 0x000000;
  device.state()->palette[1] = 0xFFFFFF;
  // The colours are palette indexes on such a surface: 0 for the lines and 1 for the background.
  // Taken as plain colours, 1 would be a near-black red and not white.
  HatchBrush lines(device, HS_HORIZONTAL, 0, 1);
  auto path = Figure({{0, 0}, {160, 0}, {160, 160}});
  BRUSHOBJ white = Solid(1);
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        EXPECT_TRUE(jfFillPath(device.surface(), path->Get(), nullptr, lines.object.Get(), nullptr,
                               kCopyPen, 0));
        EXPECT_TRUE(
            jfFillPath(device.surface(), path->Get(), nullptr, &white, nullptr, kCopyPen, 0));
      },
      &bytes);
  auto brushes = RecordsOf(journal, JR_BRUSH);
  // The hatch accounts for the one record; the solid white brush is held in its path record.
  ASSERT_EQ(brushes.size(), 1u);
  auto record = BodyAt<HatchedBrushRecord>(bytes, brushes[0]);
  EXPECT_EQ(Value(record.dwHatchColour), 0x000000u);
  EXPECT_EQ(Value(record.dwBackgroundColour), 0xFFFFFFu);
  auto paths = RecordsOf(journal, JR_PATH);
  EXPECT_EQ(Value(BodyAt<PathRecordHead>(bytes, paths[1]).dwBrush),
            0xFFFFFFu | kJournalSolidBrushBit);
}

TEST(ClipRecord, TheFiveCasesAndTheirReuse) {
  JournalDevice device;
  // Must be set before the strokes, because a clip counts as no clip when it covers the printable
  // area.
  device.core()->pageGeometry.printableWidth = 1000;
  device.core()->pageGeometry.printableHeight = 2000;
  auto path = Figure({{0, 0}, {160, 0}});
  ClipObject trivial({0, 0, 1000, 2000});
  // Its bounds reach past the page, but its one rectangle is exactly the printable 1000 x 2000, so
  // it cuts nothing off.
  ClipObject whole({0, 0, 3000, 3000}, {{0, 0, 1000, 2000}});
  ClipObject rectangle({0, 0, 1000, 2000}, {{10, 20, 300, 400}});
  ClipObject rectangles({0, 0, 1000, 2000}, {{10, 20, 300, 400}, {10, 400, 50, 500}});
  std::vector<RECTL> many;
  // Each rectangle starts 10 to the right of the previous one and where that one ends below: (0,
  // 0, 5, 10), then (10, 10, 15, 20). None share an edge that would let them merge into fewer.
  for (LONG i = 0; i < 20; ++i) many.push_back({i * 10, i * 10, i * 10 + 5, i * 10 + 10});
  ClipObject region({0, 0, 1000, 2000}, many);
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        // The cast on the null gives the braced list one element type. The order fixes the meaning
        // of references[0] to references[7] below, with the last two repeating the rectangle and
        // the region.
        for (CLIPOBJ* clip :
             {static_cast<CLIPOBJ*>(nullptr), trivial.Get(), whole.Get(), rectangle.Get(),
              rectangles.Get(), region.Get(), rectangle.Get(), region.Get()})
          EXPECT_TRUE(Stroke(device, path->Get(), nullptr, nullptr, clip));
      },
      &bytes);
  auto paths = RecordsOf(journal, JR_PATH);
  ASSERT_EQ(paths.size(), 8u);
  std::vector<ULONG> references;
  for (const JournalRecord& record : paths)
    references.push_back(Value(BodyAt<PathRecordHead>(bytes, record).dwClip));
  EXPECT_EQ(references[0], 0u);
  EXPECT_EQ(references[1], 0u);
  EXPECT_EQ(references[2], 0u);
  auto clips = RecordsOf(journal, JR_CLIP);
  // Eight strokes leave three records: three of them need no clip and two find an earlier record.
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(BodyAt<BYTE>(bytes, clips[0]), kClipKindRect);
  auto bounds = BodyAt<RECTL>(bytes, clips[0], sizeof(ClipRecordHead));
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.bottom, 400);
  EXPECT_EQ(references[3], clips[0].offset);
  // Two rectangles: their count and the rectangles, right-down.
  EXPECT_EQ(BodyAt<BYTE>(bytes, clips[1]), kClipKindRects);
  // The number of rectangles comes directly after the head.
  EXPECT_EQ((BodyAt<ULONG>(bytes, clips[1], sizeof(ClipRecordHead))), 2u);
  EXPECT_EQ(references[4], clips[1].offset);
  // A region of many rectangles goes as its path.
  EXPECT_EQ(BodyAt<BYTE>(bytes, clips[2]), kClipKindPath);
  EXPECT_FALSE(PathOf(bytes, clips[2]).empty());
  EXPECT_EQ(references[5], clips[2].offset);
  // The same clips again: their records found again.
  EXPECT_EQ(references[6], clips[0].offset);
  // The region is found again although other clips were used in between, so the reuse reaches
  // further back than the last clip.
  EXPECT_EQ(references[7], clips[2].offset);
}

}  // namespace

namespace {

// An 8 x 8 one-bit pattern of the engine.
HSURF PatternBitmap() {
  // One row of 8 pixels needs one byte, but the stride is 4 because rows of a bitmap are DWORD
  // aligned.
  HBITMAP bitmap = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!bitmap) return nullptr;
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  // One set pixel a row, from the leftmost in row 0 (0x80) to the rightmost in row 7 (0x01). A
  // flipped or mirrored copy would therefore show.
  for (int y = 0; y < 8; ++y)
    static_cast<BYTE*>(surface->pvScan0)[y * surface->lDelta] = BYTE(0x80 >> y);
  // Releases this lock before returning; the caller takes its own and has to delete the surface at
  // the end.
  EngUnlockSurface(surface);
  return reinterpret_cast<HSURF>(bitmap);
}

TEST(BrushRecord, APatternWrittenInTwoDocumentsGetsANewSurfaceIndexInEach) {
  JournalDevice device;
  HSURF bitmap = PatternBitmap();
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ* pattern = EngLockSurface(bitmap);
  BrushObject brush(BrushDescription{BrushDescription::Style::Pattern, 0, 0, 0, bitmap, nullptr},
                    platform::engine::BrushTarget{device.surface(), nullptr, nullptr});
  // Bit 0 becomes black and bit 1 white.
  ULONG vector[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ translation{};
  translation.flXlate = XO_TABLE;
  translation.cEntries = 2;
  translation.pulXlate = vector;
  // HS_DDI_MAX lies just past the predefined hatches and so marks the brush as a pattern. It is
  // realized once for both documents, so the surface index cannot be fixed at this point.
  ASSERT_TRUE(
      jfRealizeBrush(brush.Get(), device.surface(), pattern, nullptr, &translation, HS_DDI_MAX));
  auto path = Figure({{0, 0}, {160, 0}, {160, 160}});
  // A bitmap surface before the brush in the second document, so that the indexes differ.
  auto fill = [&] {
    EXPECT_TRUE(jfFillPath(device.surface(), path->Get(), nullptr, brush.Get(), nullptr, kCopyPen,
                           FP_ALTERNATEMODE));
    EXPECT_TRUE(jfFillPath(device.surface(), path->Get(), nullptr, brush.Get(), nullptr, kCopyPen,
                           FP_ALTERNATEMODE));
  };
  for (int document = 0; document < 2; ++document) {
    SCOPED_TRACE(document);
    std::string bytes;
    Journal journal = Record(
        device,
        [&] {
          // The copied bitmap takes surface index 0 in the second document and pushes the pattern
          // to 1. An index kept from the first document would then name the wrong surface.
          if (document == 1) {
            RECTL target = {0, 0, 8, 8};
            POINTL origin = {0, 0};
            EXPECT_TRUE(
                jfCopyBits(device.surface(), pattern, nullptr, &translation, &target, &origin));
          }
          fill();
        },
        &bytes);
    auto brushes = RecordsOf(journal, JR_BRUSH);
    ASSERT_EQ(brushes.size(), 1u);
    auto head = BodyAt<PatternBrushHead>(bytes, brushes[0]);
    EXPECT_EQ(Value(head.head.wKind), kBrushKindPattern);
    auto header = BodyAt<BitmapTileHeader>(bytes, brushes[0], sizeof(PatternBrushHead));
    ULONG index = document == 0 ? 0 : 1;
    EXPECT_EQ(Value(header.dwIndex), index);
    // The pattern adds one surface although it is used for two fills: one in total in the first
    // document, two in the second.
    ASSERT_EQ(journal.surfaceSizes.size(), index + 1);
    // cbSurface covers the tile header as well as the data, while the surface sizes list the data
    // alone.
    EXPECT_EQ(journal.surfaceSizes[index], Value(head.cbSurface) - sizeof(BitmapTileHeader));
    auto palettes = RecordsOf(journal, JR_PALETTE);
    ASSERT_FALSE(palettes.empty());
    // The brush comes last in both documents, so its palette is the latest one written.
    EXPECT_EQ(Value(header.dwPalette), palettes.back().offset);
    // The pattern's pixels come back as drawn.
    bool found = false;
    for (const journal_tests::JournalSurface& surface : journal.surfaces) {
      // The second document also holds the copied bitmap, which has the same pixels; the record
      // offset tells the two apart.
      if (surface.recordOffset != brushes[0].offset) continue;
      found = true;
      ASSERT_EQ(surface.rows.size(), 8u);
      // The first byte holds the 8 pixels; the rest of the row is padding and is not compared.
      for (int y = 0; y < 8; ++y) EXPECT_EQ(surface.rows[y][0], BYTE(0x80 >> y)) << y;
    }
    // Without this, a journal in which no surface belongs to the brush would pass the loop
    // unchecked.
    EXPECT_TRUE(found);
  }
  // The lock goes first, since a surface must not be deleted while it is locked.
  EngUnlockSurface(pattern);
  EngDeleteSurface(bitmap);
}

}  // namespace
