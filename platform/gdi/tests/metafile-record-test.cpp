// Recording DCs: the records GDI calls append, and metafiles recorded and played back.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <platform/testing-metafile.h>
#include <platform/testing.h>

namespace {

using metafile_fixture::Canvas;
using Bytes = std::vector<BYTE>;

// Every record of a metafile, the header and the end record included; the metafile deleted.
std::vector<Bytes> RecordsOf(HENHMETAFILE metafile) {
  std::vector<Bytes> records;
  // Asked without a buffer, the call gives the size to allocate.
  UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  Bytes bytes(size);
  EXPECT_EQ(GetEnhMetaFileBits(metafile, size, bytes.data()), size);
  // The handle is used up here, so a caller must not delete or play the metafile afterwards.
  DeleteEnhMetaFile(metafile);
  // Steps by each record's own nSize. The EMR is copied out because a byte buffer promises no
  // DWORD alignment.
  for (size_t at = 0; at + sizeof(EMR) <= bytes.size();) {
    EMR emr;
    std::memcpy(&emr, bytes.data() + at, sizeof emr);
    // A size below 8 would stall the walk and one past the end would read outside the buffer.
    // Stopping leaves a short list, which the callers' counts then show.
    if (emr.nSize < sizeof(EMR) || emr.nSize > bytes.size() - at) break;
    records.emplace_back(bytes.begin() + at, bytes.begin() + at + emr.nSize);
    at += emr.nSize;
  }
  return records;
}

// Copies no more than both sides hold. A short record leaves the rest of the value zero, while a
// long one loses its tail, so tests read strings, points and pixels from the bytes themselves.
template <class T>
T As(const Bytes& record) {
  T value{};
  std::memcpy(&value, record.data(), std::min(sizeof value, record.size()));
  return value;
}

// Reads only the common prefix, so it works for a record of whatever type.
DWORD TypeOf(const Bytes& record) { return As<EMR>(record).iType; }

// The records a drawing on a fresh recording DC appends, between the header and the end.
std::vector<Bytes> RecordedBy(const std::function<void(HDC)>& draw) {
  // No reference DC, file, frame or description: the metafile lives in memory and takes its sizes
  // from the display.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(dc, nullptr);
  draw(dc);
  std::vector<Bytes> records = RecordsOf(CloseEnhMetaFile(dc));
  EXPECT_GE(records.size(), 2u);
  // The checks before it do not end the function, and front() on an empty list would be undefined.
  if (records.size() < 2) return {};
  EXPECT_EQ(TypeOf(records.front()), DWORD(EMR_HEADER));
  EXPECT_EQ(TypeOf(records.back()), DWORD(EMR_EOF));
  // Header and end are dropped, so index 0 is the first record the drawing made. In lists taken
  // straight from RecordsOf the first such record is at index 1.
  return std::vector<Bytes>(records.begin() + 1, records.end() - 1);
}

// Lets a test compare the whole sequence at once, so a missing, extra or misplaced record fails in
// one check.
std::vector<DWORD> TypesOf(const std::vector<Bytes>& records) {
  std::vector<DWORD> types;
  for (const Bytes& record : records) types.push_back(TypeOf(record));
  return types;
}

// The 32-bit value after a record's EMR.
DWORD ValueOf(const Bytes& record) {
  // Fits records whose first member after the EMR is 32 bits wide, such as the setters,
  // SELECTOBJECT, DELETEOBJECT, RESTOREDC and SELECTCLIPPATH.
  struct Value {
    EMR emr;
    DWORD value;
  };
  return As<Value>(record).value;
}

TEST(RecordingDc, SettersAppendTheirRecordWithTheValue) {
  struct Case {
    const char* name;
    std::function<void(HDC)> call;
    DWORD type;
    DWORD value;
  };
  // Each lambda makes one call and the test expects exactly one record from it, so a case must not
  // prepare its DC with other recorded calls.
  const Case cases[] = {
      {"SetBkColor", [](HDC dc) { SetBkColor(dc, 0x123456); }, EMR_SETBKCOLOR, 0x123456},
      {"SetTextColor", [](HDC dc) { SetTextColor(dc, 0xFF); }, EMR_SETTEXTCOLOR, 0xFF},
      {"SetBkMode", [](HDC dc) { SetBkMode(dc, TRANSPARENT); }, EMR_SETBKMODE, TRANSPARENT},
      {"SetROP2", [](HDC dc) { SetROP2(dc, R2_XORPEN); }, EMR_SETROP2, R2_XORPEN},
      {"SetPolyFillMode", [](HDC dc) { SetPolyFillMode(dc, WINDING); }, EMR_SETPOLYFILLMODE,
       WINDING},
      {"SetStretchBltMode", [](HDC dc) { SetStretchBltMode(dc, HALFTONE); }, EMR_SETSTRETCHBLTMODE,
       HALFTONE},
      {"SetArcDirection", [](HDC dc) { SetArcDirection(dc, AD_CLOCKWISE); }, EMR_SETARCDIRECTION,
       AD_CLOCKWISE},
      {"SetTextAlign", [](HDC dc) { SetTextAlign(dc, TA_BASELINE | TA_CENTER); }, EMR_SETTEXTALIGN,
       TA_BASELINE | TA_CENTER},
      {"SetMapMode", [](HDC dc) { SetMapMode(dc, MM_LOMETRIC); }, EMR_SETMAPMODE, MM_LOMETRIC},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<Bytes> records = RecordedBy(test.call);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(TypeOf(records[0]), test.type);
    // 12 bytes: the 8 of the EMR and one value, with nothing after it.
    EXPECT_EQ(records[0].size(), sizeof(EMR) + sizeof(DWORD));
    EXPECT_EQ(ValueOf(records[0]), test.value);
  }
}

TEST(RecordingDc, RefusedCallsAppendNothing) {
  // Each call fails for a reason of its own: 7 is no background mode, a miter limit must be at
  // least 1, and the last three lack the state they depend on. A record for a refused call would
  // make a playback differ from what the application saw.
  std::vector<Bytes> records = RecordedBy([](HDC dc) {
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_FALSE(SetMiterLimit(dc, 0.5f, nullptr));
    EXPECT_FALSE(RestoreDC(dc, 1));  // nothing saved
    EXPECT_FALSE(EndPath(dc));       // no path open
    XFORM shear{1, 0.5f, 0, 1, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc, &shear));  // not in GM_ADVANCED
  });
  EXPECT_TRUE(records.empty());
}

TEST(RecordingDc, RestoreDcIsRecordedRelativeToTheLastSavedState) {
  std::vector<Bytes> records = RecordedBy([](HDC dc) {
    EXPECT_EQ(SaveDC(dc), 1);
    EXPECT_EQ(SaveDC(dc), 2);
    // Asks for an absolute level, while the record counts back from the top. Of two saved states
    // the first is the second from the top, so -2 is recorded. An absolute number would depend on
    // what the playing DC had saved before.
    EXPECT_TRUE(RestoreDC(dc, 1));
  });
  ASSERT_EQ(TypesOf(records), (std::vector<DWORD>{EMR_SAVEDC, EMR_SAVEDC, EMR_RESTOREDC}));
  EXPECT_EQ(static_cast<LONG>(ValueOf(records[2])), -2);
}

TEST(RecordingDc, MappingAndTransformsAreRecorded) {
  std::vector<Bytes> records = RecordedBy([](HDC dc) {
    // Extents can be set freely only in this mode, so it comes before them.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 200, nullptr);
    SetViewportExtEx(dc, 50, -50, nullptr);
    SetWindowOrgEx(dc, 5, 6, nullptr);
    // The two offsets add up from (0, 0): first (7, 8), then (8, 9). Each gives a record of its
    // own.
    OffsetViewportOrgEx(dc, 7, 8, nullptr);
    OffsetViewportOrgEx(dc, 1, 1, nullptr);
    // Leaves no record, so nine calls give eight. It must still come before the world transform,
    // which is refused in GM_COMPATIBLE.
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM scale{2, 0, 0, 3, 4, 5};
    SetWorldTransform(dc, &scale);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  });
  ASSERT_EQ(TypesOf(records),
            (std::vector<DWORD>{EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX,
                                EMR_SETWINDOWORGEX, EMR_SETVIEWPORTORGEX, EMR_SETVIEWPORTORGEX,
                                EMR_SETWORLDTRANSFORM, EMR_MODIFYWORLDTRANSFORM}));
  EXPECT_EQ(As<EMRSETWINDOWEXTEX>(records[1]).szlExtent.cy, 200);
  EXPECT_EQ(As<EMRSETVIEWPORTEXTEX>(records[2]).szlExtent.cy, -50);
  // An offset is recorded as the origin it ends at.
  EXPECT_EQ(As<EMRSETVIEWPORTORGEX>(records[5]).ptlOrigin.x, 8);
  EXPECT_EQ(As<EMRSETVIEWPORTORGEX>(records[5]).ptlOrigin.y, 9);
  EXPECT_EQ(As<EMRSETWORLDTRANSFORM>(records[6]).xform.eM22, 3.0f);
  EXPECT_EQ(As<EMRMODIFYWORLDTRANSFORM>(records[7]).iMode, DWORD(MWT_IDENTITY));
}

TEST(RecordingDc, PointRecordsAreSixteenBitWhenEveryPointFits) {
  struct Case {
    const char* name;
    POINT far;
    DWORD type;
  };
  // The limits of a signed 16-bit coordinate and one step past them on each axis. A single point
  // out of range makes the whole record 32-bit.
  const Case cases[] = {
      {"small", POINT{32767, -32768}, EMR_POLYLINE16},
      {"x too wide", POINT{32768, 0}, EMR_POLYLINE},
      {"y too wide", POINT{0, -32769}, EMR_POLYLINE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The far point comes last, so the choice of form cannot rest on the first points alone.
    const POINT points[3] = {{1, 2}, {3, 4}, test.far};
    std::vector<Bytes> records = RecordedBy([&](HDC dc) { Polyline(dc, points, 3); });
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(TypeOf(records[0]), test.type);
    if (test.type == EMR_POLYLINE16) {
      // 28 + 3 * 4 = 40 bytes here; the rounding matters only for point data that does not end on
      // a multiple of 4.
      EXPECT_EQ(records[0].size(),
                (offsetof(EMRPOLYLINE16, apts) + 3 * sizeof(POINTS) + 3) / 4 * 4);
      EXPECT_EQ(As<EMRPOLYLINE16>(records[0]).cpts, 3u);
      POINTS last;
      // The structure declares a single point, so the third is read from the record's bytes.
      std::memcpy(&last, records[0].data() + offsetof(EMRPOLYLINE16, apts) + 2 * sizeof(POINTS),
                  sizeof last);
      EXPECT_EQ(last.x, test.far.x);
      EXPECT_EQ(last.y, test.far.y);
    } else {
      // Whole LONGs need no rounding: 28 + 3 * 8 = 52 bytes.
      EXPECT_EQ(records[0].size(), offsetof(EMRPOLYLINE, aptl) + 3 * sizeof(POINTL));
      POINTL last;
      std::memcpy(&last, records[0].data() + offsetof(EMRPOLYLINE, aptl) + 2 * sizeof(POINTL),
                  sizeof last);
      EXPECT_EQ(last.x, test.far.x);
      EXPECT_EQ(last.y, test.far.y);
    }
  }
}

TEST(RecordingDc, ShapesAndLinesAppendTheirRecords) {
  const POINT triangle[3] = {{0, 0}, {10, 0}, {5, 8}};
  const POINT curve[4] = {{0, 0}, {3, 9}, {6, 9}, {9, 0}};
  // Two polylines of two points each, which split the four points of pairs between them.
  const DWORD counts[2] = {2, 2};
  const POINT pairs[4] = {{0, 0}, {4, 4}, {8, 0}, {8, 8}};
  std::vector<Bytes> records = RecordedBy([&](HDC dc) {
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 40);
    PolylineTo(dc, triangle, 3);
    Polygon(dc, triangle, 3);
    PolyBezier(dc, curve, 4);
    // Skips the first point, since the curve starts at the current position and takes only two
    // controls and an end.
    PolyBezierTo(dc, curve + 1, 3);
    PolyPolyline(dc, pairs, counts, 2);
    Rectangle(dc, 10, 20, 30, 40);
    Ellipse(dc, 1, 1, 9, 9);
    RoundRect(dc, 0, 0, 20, 20, 4, 4);
    Arc(dc, 0, 0, 10, 10, 10, 5, 0, 5);
    ArcTo(dc, 0, 0, 10, 10, 10, 5, 0, 5);
    Chord(dc, 0, 0, 10, 10, 10, 5, 0, 5);
    Pie(dc, 0, 0, 10, 10, 10, 5, 0, 5);
    AngleArc(dc, 5, 5, 3, 0, 90);
    // Recorded as SETPIXELV, the form without a returned colour.
    SetPixel(dc, 3, 3, RGB(1, 2, 3));
  });
  EXPECT_EQ(TypesOf(records),
            (std::vector<DWORD>{EMR_MOVETOEX, EMR_LINETO, EMR_POLYLINETO16, EMR_POLYGON16,
                                EMR_POLYBEZIER16, EMR_POLYBEZIERTO16, EMR_POLYPOLYLINE16,
                                EMR_RECTANGLE, EMR_ELLIPSE, EMR_ROUNDRECT, EMR_ARC, EMR_ARCTO,
                                EMR_CHORD, EMR_PIE, EMR_ANGLEARC, EMR_SETPIXELV}));
  // The sequence check above does not stop the test, so the count is asserted before records are
  // taken by index.
  ASSERT_EQ(records.size(), 16u);
  EXPECT_EQ(As<EMRLINETO>(records[1]).ptl.y, 40);
  // Boxes are recorded inclusive: the pixels GM_COMPATIBLE's rectangle takes.
  EMRRECTANGLE rectangle = As<EMRRECTANGLE>(records[7]);
  EXPECT_EQ(rectangle.rclBox.left, 10);
  // The call's right and bottom edges, 30 and 40, lie outside the shape, so the box holds 29 and
  // 39.
  EXPECT_EQ(rectangle.rclBox.right, 29);
  EXPECT_EQ(rectangle.rclBox.bottom, 39);
  EMRPOLYPOLYLINE16 poly = As<EMRPOLYPOLYLINE16>(records[6]);
  // Two polylines and four points in all; the record gives the total besides the count for each.
  EXPECT_EQ(poly.nPolys, 2u);
  EXPECT_EQ(poly.cpts, 4u);
  EXPECT_EQ(As<EMRSETPIXELV>(records[15]).crColor, RGB(1, 2, 3));
}

TEST(RecordingDc, TheDcKeepsItsStateAndDrawsNothing) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_ENHMETADC));
  // With no reference DC the metafile is for the display a memory DC stands for.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(memory, HORZRES));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(memory, LOGPIXELSY));
  DeleteDC(memory);
  // From here on each call must succeed as on an ordinary DC, because an application reads back
  // its results while it records.
  EXPECT_TRUE(MoveToEx(dc, 3, 4, nullptr));
  EXPECT_TRUE(LineTo(dc, 20, 30));
  POINT current{};
  EXPECT_TRUE(GetCurrentPositionEx(dc, &current));
  // The position after LineTo is the line's end, so the DC follows the drawing although it has no
  // pixels.
  EXPECT_EQ(current.x, 20);
  EXPECT_EQ(current.y, 30);
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, u"Hello", 5, &extent));
  EXPECT_GT(extent.cx, 0);
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_TRUE(TextOutW(dc, 0, 0, u"Hello", 5));
  EXPECT_TRUE(BeginPath(dc));
  EXPECT_TRUE(Rectangle(dc, 0, 0, 10, 10));
  EXPECT_TRUE(EndPath(dc));
  // With a size of 0 GetPath only returns the number of points, so a positive result shows that
  // the bracket was really gathered and not just recorded.
  EXPECT_GT(GetPath(dc, nullptr, nullptr, 0), 0);
  EXPECT_TRUE(StrokeAndFillPath(dc));
  EXPECT_EQ(GetPath(dc, nullptr, nullptr, 0), -1);  // the path is used up
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  // The DC is gone with its recording.
  EXPECT_EQ(GetObjectType(dc), 0u);
  // Closing used up the handle, so a second close has no recording to give.
  EXPECT_EQ(CloseEnhMetaFile(dc), nullptr);
  DeleteEnhMetaFile(metafile);
}

TEST(RecordingDc, HeaderCountsTheRecordsHandlesAndBounds) {
  // In hundredths of a millimetre. A given frame goes into the header as it is, independent of the
  // bounds of the drawing.
  RECT frame{0, 0, 5000, 4000};
  // The literal's own null follows the written ones, so the description ends in two nulls as the
  // call expects.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, u"Tester\0Drawing\0");
  ASSERT_NE(dc, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(dc, pen);
  Rectangle(dc, 10, 20, 30, 40);
  MoveToEx(dc, 50, 60, nullptr);  // moves draw nothing
  std::vector<Bytes> records = RecordsOf(CloseEnhMetaFile(dc));
  DeleteObject(pen);
  // Counted first, since the indexes below depend on it. The pen takes two records: one creates it
  // at its first selection, the other selects it.
  ASSERT_EQ(records.size(), 6u);  // header, CREATEPEN, SELECTOBJECT, RECTANGLE, MOVETOEX, end
  ENHMETAHEADER header = As<ENHMETAHEADER>(records[0]);
  EXPECT_EQ(header.dSignature, DWORD(ENHMETA_SIGNATURE));
  EXPECT_EQ(header.nVersion, 0x10000u);
  EXPECT_EQ(header.nRecords, 6u);
  // The header's size covers all the records, its own included, so the sizes must add up to
  // nBytes.
  size_t total = 0;
  for (const Bytes& record : records) total += record.size();
  EXPECT_EQ(header.nBytes, total);
  EXPECT_EQ(header.nHandles, 2);  // the metafile's own slot and the pen's
  // A cosmetic pen's rectangle covers its left and top edges, not its right and bottom ones.
  EXPECT_EQ(header.rclBounds.left, 10);
  EXPECT_EQ(header.rclBounds.top, 20);
  EXPECT_EQ(header.rclBounds.right, 29);
  EXPECT_EQ(header.rclBounds.bottom, 39);
  EXPECT_EQ(header.rclFrame.right, 5000);
  EXPECT_EQ(header.rclFrame.bottom, 4000);
  // The sizes of the display the DC stands for. The micrometres repeat the millimetres in a finer
  // unit: 271 mm is 271000.
  EXPECT_EQ(header.szlDevice.cx, 1024);
  EXPECT_EQ(header.szlDevice.cy, 768);
  EXPECT_EQ(header.szlMillimeters.cx, 271);
  EXPECT_EQ(header.szlMicrometers.cx, 271000);
  // The description: both strings and the null that ends them.
  const std::u16string description(u"Tester\0Drawing\0\0", 16);
  ASSERT_EQ(header.nDescription, description.size());
  // The description lies inside the header record. nDescription counts characters, hence the
  // factor of 2.
  ASSERT_LE(header.offDescription + header.nDescription * 2, header.nSize);
  EXPECT_EQ(std::memcmp(records[0].data() + header.offDescription, description.data(),
                        description.size() * 2),
            0);
  EMREOF end = As<EMREOF>(records.back());
  // The size of the end record stands in its last member too, so a reader can find its start from
  // the end of the file.
  EXPECT_EQ(end.nSizeLast, sizeof(EMREOF));
}

// The bounds are inclusive pixels and the frame inclusive hundredths of a millimetre. A width of
// 100 pixels is 100 * 27100 / 1024 = 2646.48, so the right edge is 2645; a height of 100 is 100 *
// 20300 / 768 = 2643.2, so the bottom is 2642. With nothing drawn both stay the empty rectangle
// that ends at -1.
TEST(RecordingDc, FrameComesFromTheBoundsWhenNotGiven) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    RECTL bounds;
    RECTL frame;
  };
  // The display has 1024 x 768 pixels on 271 x 203 mm.
  const Case cases[] = {
      {"nothing drawn", [](HDC) {}, {0, 0, -1, -1}, {0, 0, -1, -1}},
      {"a rectangle",
       [](HDC dc) { Rectangle(dc, 0, 0, 100, 100); },
       {0, 0, 99, 99},
       {0, 0, 2645, 2642}},
      {"two lines",
       [](HDC dc) {
         // The two lines share no edge, so the bounds must be the union of both: left and bottom
         // come from the second, top and right from the first. The moves between them add nothing.
         MoveToEx(dc, 200, 10, nullptr);
         LineTo(dc, 300, 10);
         MoveToEx(dc, 100, 50, nullptr);
         LineTo(dc, 100, 150);
       },
       {100, 10, 300, 150},
       {2646, 264, 7965, 3990}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    test.draw(dc);
    ENHMETAHEADER header = As<ENHMETAHEADER>(RecordsOf(CloseEnhMetaFile(dc)).front());
    EXPECT_EQ(header.rclBounds.left, test.bounds.left);
    EXPECT_EQ(header.rclBounds.top, test.bounds.top);
    EXPECT_EQ(header.rclBounds.right, test.bounds.right);
    EXPECT_EQ(header.rclBounds.bottom, test.bounds.bottom);
    EXPECT_EQ(header.rclFrame.left, test.frame.left);
    EXPECT_EQ(header.rclFrame.top, test.frame.top);
    EXPECT_EQ(header.rclFrame.right, test.frame.right);
    EXPECT_EQ(header.rclFrame.bottom, test.frame.bottom);
  }
}

TEST(RecordingDc, ObjectsAreCreatedOnFirstSelectionAndDeletedWithTheirHandle) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(0, 255, 0));
  LOGFONTW logical{};
  logical.lfHeight = -12;
  std::memcpy(logical.lfFaceName, u"Arial", sizeof u"Arial");
  HFONT font = CreateFontIndirectW(&logical);
  // Declared outside the drawing, so the pen can be deleted after the metafile is closed.
  HPEN second = nullptr;
  std::vector<Bytes> records = RecordedBy([&](HDC dc) {
    // Slots go in the order of first selection: pen 1, brush 2, font 3. Slot 0 is the metafile's
    // own.
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, pen);  // already in the table
    // The pen must leave the DC before it is deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // Deleting an object that the metafile knows is itself recorded, since its slot becomes free
    // at that point of the playback.
    DeleteObject(pen);
    second = CreatePen(PS_SOLID, 3, RGB(9, 9, 9));
    SelectObject(dc, second);  // takes the freed slot
  });
  // The recording is over by now, so these deletions leave no record.
  DeleteObject(brush);
  DeleteObject(font);
  DeleteObject(second);
  ASSERT_EQ(TypesOf(records),
            (std::vector<DWORD>{EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_CREATEBRUSHINDIRECT,
                                EMR_SELECTOBJECT, EMR_EXTCREATEFONTINDIRECTW, EMR_SELECTOBJECT,
                                EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_SELECTOBJECT,
                                EMR_DELETEOBJECT, EMR_CREATEPEN, EMR_SELECTOBJECT}));
  EMRCREATEPEN created = As<EMRCREATEPEN>(records[0]);
  EXPECT_EQ(created.ihPen, 1u);
  EXPECT_EQ(created.lopn.lopnStyle, UINT(PS_DASH));
  EXPECT_EQ(created.lopn.lopnColor, RGB(0, 0, 255));
  EXPECT_EQ(ValueOf(records[1]), 1u);
  EMRCREATEBRUSHINDIRECT hatched = As<EMRCREATEBRUSHINDIRECT>(records[2]);
  EXPECT_EQ(hatched.ihBrush, 2u);
  EXPECT_EQ(hatched.lb.lbStyle, UINT(BS_HATCHED));
  EXPECT_EQ(hatched.lb.lbHatch, ULONG(HS_CROSS));
  EMREXTCREATEFONTINDIRECTW created_font = As<EMREXTCREATEFONTINDIRECTW>(records[4]);
  EXPECT_EQ(created_font.ihFont, 3u);
  EXPECT_EQ(created_font.elfw.elfLogFont.lfHeight, -12);
  EXPECT_EQ(std::u16string(created_font.elfw.elfLogFont.lfFaceName), u"Arial");
  // A stock object has no slot and needs no creating record; a flag together with its number takes
  // the place of an index.
  EXPECT_EQ(ValueOf(records[6]), DWORD(ENHMETA_STOCK_OBJECT | BLACK_PEN));
  // Selecting the pen again names slot 1 and creates nothing.
  EXPECT_EQ(ValueOf(records[7]), 1u);
  EXPECT_EQ(ValueOf(records[9]), 1u);  // DELETEOBJECT of the pen's slot
  // Slot 1 again, now for another pen; a playback must therefore have carried out the deletion
  // first.
  EXPECT_EQ(As<EMRCREATEPEN>(records[10]).ihPen, 1u);
  EXPECT_EQ(As<EMRCREATEPEN>(records[10]).lopn.lopnWidth.x, 3);
}

TEST(RecordingDc, PatternBrushesAndPatternPensCarryTheirBitmap) {
  // CreateBitmap takes rows padded to 16 bits, so each row is one WORD whose low byte holds the
  // eight pixels.
  const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH monoBrush = CreatePatternBrush(mono);
  // A packed DIB: the pixels follow the header directly, as CreateDIBPatternBrushPt expects with
  // 32-bit pixels and no colour table.
  struct {
    BITMAPINFOHEADER header;
    DWORD pixels[4];
  } dib{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
        {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
  HBRUSH dibBrush = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  LOGBRUSH hatch{BS_HATCHED, RGB(1, 2, 3), HS_BDIAGONAL};
  // A geometric pen draws with a brush of its own, here a hatch, which CREATEPEN has no place for;
  // that is why EXTCREATEPEN is expected.
  HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &hatch, 0, nullptr);
  std::vector<Bytes> records = RecordedBy([&](HDC dc) {
    SelectObject(dc, monoBrush);
    SelectObject(dc, dibBrush);
    SelectObject(dc, wide);
  });
  DeleteObject(monoBrush);
  DeleteObject(dibBrush);
  DeleteObject(wide);
  DeleteObject(mono);
  ASSERT_EQ(TypesOf(records),
            (std::vector<DWORD>{EMR_CREATEMONOBRUSH, EMR_SELECTOBJECT, EMR_CREATEDIBPATTERNBRUSHPT,
                                EMR_SELECTOBJECT, EMR_EXTCREATEPEN, EMR_SELECTOBJECT}));
  // The two creating records; the selections lie between them. Both record types have the same
  // layout, so one structure reads either.
  for (size_t at : {size_t{0}, size_t{2}}) {
    EMRCREATEDIBPATTERNBRUSHPT brush = As<EMRCREATEDIBPATTERNBRUSHPT>(records[at]);
    // Header and pixels must lie inside the record before they are read by offset.
    ASSERT_LE(brush.offBmi + brush.cbBmi, records[at].size());
    ASSERT_LE(brush.offBits + brush.cbBits, records[at].size());
    BITMAPINFOHEADER header;
    std::memcpy(&header, records[at].data() + brush.offBmi, sizeof header);
    EXPECT_EQ(header.biBitCount, at == 0 ? 1 : 32);
    EXPECT_EQ(header.biWidth, at == 0 ? 8 : 2);
  }
  // The monochrome pattern's first row is its bottom row in the DIB.
  EMRCREATEDIBPATTERNBRUSHPT brush = As<EMRCREATEDIBPATTERNBRUSHPT>(records[0]);
  // A row of 8 one-bit pixels is padded to 4 bytes and the rows run bottom up, so the first row,
  // 0x55, is the eighth at 7 * 4 = 28.
  EXPECT_EQ(records[0][brush.offBits + 7 * 4], 0x55);
  EMREXTCREATEPEN pen = As<EMREXTCREATEPEN>(records[4]);
  EXPECT_EQ(pen.elp.elpWidth, 5u);
  EXPECT_EQ(pen.elp.elpBrushStyle, UINT(BS_HATCHED));
  EXPECT_EQ(pen.elp.elpHatch, ULONG(HS_BDIAGONAL));
  EXPECT_EQ(pen.elp.elpNumEntries, 0u);
}

TEST(RecordingDc, ClippingIsRecordedWithRegionsInDevicePixels) {
  HRGN region = CreateRectRgn(10, 20, 30, 40);
  std::vector<Bytes> records = RecordedBy([&](HDC dc) {
    // The rectangles are recorded as given, in logical units, while the region selected further
    // down is stored with its data.
    IntersectClipRect(dc, 1, 2, 3, 4);
    ExcludeClipRect(dc, 5, 6, 7, 8);
    OffsetClipRgn(dc, 9, 10);
    SelectClipRgn(dc, region);
    // A null region removes the clipping. It is recorded with the same type and mode but without
    // region data.
    SelectClipRgn(dc, nullptr);
    // SelectClipPath needs a finished path, so one is built first; its records are part of the
    // expected sequence.
    BeginPath(dc);
    Rectangle(dc, 0, 0, 5, 5);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
  });
  DeleteObject(region);
  ASSERT_EQ(TypesOf(records),
            (std::vector<DWORD>{EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT, EMR_OFFSETCLIPRGN,
                                EMR_EXTSELECTCLIPRGN, EMR_EXTSELECTCLIPRGN, EMR_BEGINPATH,
                                EMR_RECTANGLE, EMR_ENDPATH, EMR_SELECTCLIPPATH}));
  EXPECT_EQ(As<EMRINTERSECTCLIPRECT>(records[0]).rclClip.right, 3);
  EXPECT_EQ(As<EMREXCLUDECLIPRECT>(records[1]).rclClip.bottom, 8);
  EXPECT_EQ(As<EMROFFSETCLIPRGN>(records[2]).ptlOffset.y, 10);
  EMREXTSELECTCLIPRGN selected = As<EMREXTSELECTCLIPRGN>(records[3]);
  EXPECT_EQ(selected.iMode, DWORD(RGN_COPY));
  // One rectangle: 32 bytes of header and 16 of RECT. The record's size then follows from the
  // offset of its data, with no padding.
  ASSERT_EQ(selected.cbRgnData, sizeof(RGNDATAHEADER) + sizeof(RECT));
  ASSERT_EQ(records[3].size(), offsetof(EMREXTSELECTCLIPRGN, RgnData) + selected.cbRgnData);
  RGNDATAHEADER header;
  RECT rectangle;
  std::memcpy(&header, records[3].data() + offsetof(EMREXTSELECTCLIPRGN, RgnData), sizeof header);
  std::memcpy(&rectangle,
              records[3].data() + offsetof(EMREXTSELECTCLIPRGN, RgnData) + sizeof header,
              sizeof rectangle);
  EXPECT_EQ(header.iType, DWORD(RDH_RECTANGLES));
  EXPECT_EQ(header.nCount, 1u);
  EXPECT_EQ(rectangle.left, 10);
  EXPECT_EQ(rectangle.bottom, 40);
  // No data stands for no clip region, which is different from an empty region that would clip
  // everything.
  EXPECT_EQ(As<EMREXTSELECTCLIPRGN>(records[4]).cbRgnData, 0u);
  EXPECT_EQ(ValueOf(records[8]), DWORD(RGN_AND));
}

TEST(RecordingDc, PathDrawingCarriesThePathsBounds) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  BeginPath(dc);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 50, 10);
  LineTo(dc, 50, 30);
  CloseFigure(dc);
  EndPath(dc);
  FillPath(dc);
  // An abandoned bracket is recorded too, but must leave the bounds as they were.
  BeginPath(dc);
  AbortPath(dc);
  std::vector<Bytes> records = RecordsOf(CloseEnhMetaFile(dc));
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(TypesOf(std::vector<Bytes>(records.begin() + 1, records.end() - 1)),
            (std::vector<DWORD>{EMR_BEGINPATH, EMR_MOVETOEX, EMR_LINETO, EMR_LINETO,
                                EMR_CLOSEFIGURE, EMR_ENDPATH, EMR_FILLPATH, EMR_BEGINPATH,
                                EMR_ABORTPATH}));
  // Index 7 because the header is still in this list.
  EMRFILLPATH fill = As<EMRFILLPATH>(records[7]);
  EXPECT_EQ(fill.rclBounds.left, 10);
  // The corners of the triangle's path, (10, 10) and (50, 30).
  EXPECT_EQ(fill.rclBounds.top, 10);
  EXPECT_EQ(fill.rclBounds.right, 50);
  EXPECT_EQ(fill.rclBounds.bottom, 30);
  // What a path bracket draws is what its FILLPATH draws.
  ENHMETAHEADER header = As<ENHMETAHEADER>(records[0]);
  // The lines inside the bracket draw nothing by themselves, so the header's bounds come from the
  // filling.
  EXPECT_EQ(header.rclBounds.left, 10);
  EXPECT_EQ(header.rclBounds.right, 50);
}

TEST(RecordingDc, TextIsRecordedWithTheAdvancesOfItsFont) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  // Measured on the recording DC itself, so the expected advances come from the same font and
  // device as the text.
  INT widths[3] = {};
  ASSERT_TRUE(GetCharWidth32W(dc, u'A', u'C', widths));
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"ABC", 3, &extent));
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 10, 20, nullptr);
  // The (0, 0) is ignored under TA_UPDATECP: the string starts at (10, 20) and moves the position
  // by its width.
  EXPECT_TRUE(TextOutW(dc, 0, 0, u"ABC", 3));
  POINT current{};
  GetCurrentPositionEx(dc, &current);
  EXPECT_EQ(current.x, 10 + extent.cx);
  // Back to the given coordinates, or the second string would start where the first one ended.
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  const INT given[2] = {7, 9};
  RECT box{0, 0, 40, 40};
  EXPECT_TRUE(ExtTextOutW(dc, 5, 6, ETO_OPAQUE, &box, u"xy", 2, given));
  std::vector<Bytes> records = RecordsOf(CloseEnhMetaFile(dc));
  // Header, alignment, move, text, alignment, text, end; the two text records are thus at 3 and 5.
  ASSERT_EQ(records.size(), 7u);
  for (size_t at : {size_t{3}, size_t{5}}) {
    const Bytes& record = records[at];
    ASSERT_EQ(TypeOf(record), DWORD(EMR_EXTTEXTOUTW));
    EMREXTTEXTOUTW text = As<EMREXTTEXTOUTW>(record);
    const EMRTEXT& body = text.emrtext;
    // String and advances must lie inside the record before they are copied out.
    ASSERT_LE(body.offString + body.nChars * sizeof(WCHAR), record.size());
    ASSERT_LE(body.offDx + body.nChars * sizeof(INT), record.size());
    std::vector<INT> dx(body.nChars);
    std::memcpy(dx.data(), record.data() + body.offDx, dx.size() * sizeof(INT));
    std::u16string string(body.nChars, u'\0');
    std::memcpy(string.data(), record.data() + body.offString, string.size() * sizeof(WCHAR));
    EXPECT_EQ(text.iGraphicsMode, DWORD(GM_COMPATIBLE));
    if (at == 3) {
      EXPECT_EQ(string, u"ABC");
      // Whole logical units that add up to where the device puts each character.
      ASSERT_EQ(dx.size(), 3u);
      // A single advance may be off by one unit from rounding, but the sum must match the extent
      // exactly, so the errors may not pile up along the string.
      for (int at = 0; at < 3; ++at) EXPECT_LE(std::abs(dx[at] - widths[at]), 1) << at;
      EXPECT_EQ(dx[0] + dx[1] + dx[2], extent.cx);
      EXPECT_EQ(body.rcl.right, -1);  // no rectangle
      EXPECT_EQ(text.rclBounds.left, 10);
    } else {
      EXPECT_EQ(string, u"xy");
      // Advances given by the caller are kept as they are, whatever the font would say.
      EXPECT_EQ(dx, (std::vector<INT>{7, 9}));
      EXPECT_EQ(body.ptlReference.x, 5);
      EXPECT_EQ(body.fOptions, UINT(ETO_OPAQUE));
      EXPECT_EQ(body.rcl.right, 40);
      EXPECT_EQ(text.rclBounds.right, 39);  // the opaque box
    }
  }
}

TEST(RecordingDc, BlitsCaptureTheirSourceAsADib) {
  Canvas source(4, 3);
  SetPixel(source.dc(), 1, 1, RGB(255, 0, 0));
  // One 24-bit pixel a row, each row padded to 4 bytes.
  struct {
    BITMAPINFOHEADER header;
    BYTE rows[2][4];
  } dib{{sizeof(BITMAPINFOHEADER), 1, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0},
        {{1, 2, 3, 0}, {4, 5, 6, 0}}};
  std::vector<Bytes> records = RecordedBy([&](HDC dc) {
    // Only the 2 x 2 pixels read are captured, not the whole source, so the record's source origin
    // becomes (0, 0) instead of (1, 1).
    EXPECT_TRUE(BitBlt(dc, 10, 10, 2, 2, source.dc(), 1, 1, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 8, 6, source.dc(), 0, 0, 4, 3, SRCCOPY));
    EXPECT_TRUE(PatBlt(dc, 0, 0, 5, 5, PATCOPY));
    RECT area{1, 1, 4, 4};
    // Gives three records: select the brush, a pattern blit, select the old brush again, which is
    // the default white one.
    EXPECT_EQ(FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), 1);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 10, 20, 0, 0, 1, 2, dib.rows,
                            reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY),
              2);
  });
  ASSERT_EQ(TypesOf(records),
            (std::vector<DWORD>{EMR_BITBLT, EMR_STRETCHBLT, EMR_BITBLT, EMR_SELECTOBJECT,
                                EMR_BITBLT, EMR_SELECTOBJECT, EMR_STRETCHDIBITS}));
  EMRBITBLT blit = As<EMRBITBLT>(records[0]);
  EXPECT_EQ(blit.dwRop, DWORD(SRCCOPY));
  // The source DC's background colour, white by default, which a monochrome source would need for
  // its conversion.
  EXPECT_EQ(blit.crBkColorSrc, RGB(255, 255, 255));
  ASSERT_EQ(blit.cbBmiSrc, sizeof(BITMAPINFOHEADER));
  ASSERT_LE(blit.offBitsSrc + blit.cbBitsSrc, records[0].size());
  BITMAPINFOHEADER header;
  std::memcpy(&header, records[0].data() + blit.offBmiSrc, sizeof header);
  EXPECT_EQ(header.biWidth, 2);
  EXPECT_EQ(header.biHeight, 2);
  // Two rows of two pixels, 4 bytes each: 16 bytes.
  EXPECT_EQ(blit.cbBitsSrc, 2u * 2 * 4);
  // The red pixel at (1, 1) of the source is the captured DIB's top-left, its last row.
  const BYTE* topLeft = records[0].data() + blit.offBitsSrc + 2 * 4;
  // Pixels are stored blue, green, red, so the red byte is the third. The top row comes second in
  // a bottom-up DIB, hence the offset of 8.
  EXPECT_EQ(topLeft[2], 255);
  EXPECT_EQ(topLeft[1], 0);
  EXPECT_EQ(blit.xSrc, 0);
  EXPECT_EQ(blit.ySrc, 0);
  EMRSTRETCHBLT stretch = As<EMRSTRETCHBLT>(records[1]);
  // Source and destination sizes are both kept, so the stretching is left to the playback.
  EXPECT_EQ(stretch.cxDest, 8);
  EXPECT_EQ(stretch.cxSrc, 4);
  EXPECT_EQ(stretch.cySrc, 3);
  EXPECT_EQ(As<EMRBITBLT>(records[2]).cbBmiSrc, 0u);  // a pattern reads no source
  EXPECT_EQ(ValueOf(records[3]), DWORD(ENHMETA_STOCK_OBJECT | GRAY_BRUSH));
  EXPECT_EQ(ValueOf(records[5]), DWORD(ENHMETA_STOCK_OBJECT | WHITE_BRUSH));
  EMRSTRETCHDIBITS stretched = As<EMRSTRETCHDIBITS>(records[6]);
  EXPECT_EQ(stretched.cxDest, 10);
  EXPECT_EQ(stretched.cySrc, 2);
  ASSERT_EQ(stretched.cbBmiSrc, sizeof(BITMAPINFOHEADER));
  // Two rows of 3 bytes, each padded to 4. The application's bits are taken over unchanged,
  // padding included.
  ASSERT_EQ(stretched.cbBitsSrc, 8u);
  EXPECT_EQ(std::memcmp(records[6].data() + stretched.offBitsSrc, dib.rows, 8), 0);
}

// A drawing recorded on a DC of 256 x 192 display pixels (`reference`), which are 6775 x 5075
// hundredths of a millimetre exactly, and played onto `played` over the same pixels.
void PlayRecordingOf(const std::function<void(HDC)>& draw, HDC reference, HDC played) {
  RECT frame{0, 0, 6775, 5075};
  HDC recording = CreateEnhMetaFileW(reference, nullptr, &frame, nullptr);
  ASSERT_NE(recording, nullptr);
  draw(recording);
  HENHMETAFILE metafile = CloseEnhMetaFile(recording);
  ASSERT_NE(metafile, nullptr);
  // As many pixels as the frame covers, so the playback scales by 1 and pixels can be compared
  // directly.
  RECT area{0, 0, 256, 192};
  EXPECT_TRUE(PlayEnhMetaFile(played, metafile, &area));
  DeleteEnhMetaFile(metafile);
}

// Regions drawn on a recording DC: each call's record with the region in logical units, the
// brush created in the handle table first; played back they draw what the calls draw.
TEST(RecordingDc, RegionDrawingsAreRecordedWithTheirRegionAndBrush) {
  // Run three times, on a recording DC, on a canvas and on a recording made to be played, so it
  // makes and deletes its own objects and leaves the DC with the stock brush.
  auto drawRegions = [](HDC dc) {
    HRGN region = CreateRectRgn(10, 10, 40, 30);
    HRGN foot = CreateRectRgn(10, 30, 90, 50);
    // An L shape that no single rectangle covers, so the region data must hold two: (10, 10)-(40,
    // 30) and (10, 30)-(90, 50).
    CombineRgn(region, region, foot, RGN_OR);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The brush is passed and not selected, yet its creation is recorded, since the record names
    // it by slot.
    FillRgn(dc, region, red);
    // Moves the shape so that the drawings do not cover each other and each can be told apart in
    // the pixels.
    OffsetRgn(region, 100, 0);
    FrameRgn(dc, region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 3, 2);
    OffsetRgn(region, 0, 60);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    PaintRgn(dc, region);
    OffsetRgn(foot, 0, 20);
    InvertRgn(dc, foot);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The brush has a slot in the recording DC, so deleting it leaves the last record,
    // DELETEOBJECT.
    DeleteObject(red);
    DeleteObject(foot);
    DeleteObject(region);
  };
  std::vector<Bytes> records = RecordedBy(drawRegions);
  std::vector<DWORD> types = TypesOf(records);
  EXPECT_EQ(types, (std::vector<DWORD>{EMR_CREATEBRUSHINDIRECT, EMR_FILLRGN, EMR_FRAMERGN,
                                       EMR_SELECTOBJECT, EMR_PAINTRGN, EMR_INVERTRGN,
                                       EMR_SELECTOBJECT, EMR_DELETEOBJECT}));
  // A plain condition instead of an assertion, so the comparison of the pixels below runs even if
  // the records differ.
  if (types.size() == 8) {
    auto fill = As<EMRFILLRGN>(records[1]);
    EXPECT_EQ(fill.ihBrush, 1u);
    // 32 + 2 * 16 = 64 bytes of region data.
    EXPECT_EQ(fill.cbRgnData, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    RGNDATAHEADER header;
    std::memcpy(&header, records[1].data() + offsetof(EMRFILLRGN, RgnData), sizeof header);
    EXPECT_EQ(header.nCount, 2u);
    // The bounding box spans both rectangles, from the left of either to the bottom of the lower
    // one.
    EXPECT_EQ(header.rcBound.left, 10);
    EXPECT_EQ(header.rcBound.bottom, 50);
    auto frame = As<EMRFRAMERGN>(records[2]);
    EXPECT_EQ(frame.ihBrush, DWORD(ENHMETA_STOCK_OBJECT | BLACK_BRUSH));
    EXPECT_EQ(frame.szlStroke.cx, 3);
    EXPECT_EQ(frame.szlStroke.cy, 2);
    auto invert = As<EMRINVERTRGN>(records[5]);
    EXPECT_EQ(invert.cbRgnData, sizeof(RGNDATAHEADER) + sizeof(RECT));
  }

  Canvas direct(256, 192);
  drawRegions(direct.dc());
  Canvas played(256, 192);
  PlayRecordingOf(drawRegions, direct.dc(), played.dc());
  // A blank canvas for comparison: if the calls drew nothing, the equality below would prove
  // nothing.
  EXPECT_NE(direct.Pixels(), Canvas(256, 192).Pixels());
  EXPECT_EQ(played.Pixels(), direct.Pixels());
}

TEST(RecordingDc, CommentsAreRecordedAsGiven) {
  const BYTE data[5] = {'h', 'e', 'l', 'l', 'o'};
  std::vector<Bytes> records = RecordedBy([&](HDC dc) { EXPECT_TRUE(GdiComment(dc, 5, data)); });
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(TypeOf(records[0]), DWORD(EMR_GDICOMMENT));
  EXPECT_EQ(records[0].size(), 20u);  // padded to 4 bytes
  // The count stays at 5, so a reader can tell the data from the padding.
  EXPECT_EQ(As<EMRGDICOMMENT>(records[0]).cbData, 5u);
  EXPECT_EQ(std::memcmp(records[0].data() + offsetof(EMRGDICOMMENT, Data), data, 5), 0);
  Canvas canvas(1, 1);
  EXPECT_TRUE(GdiComment(canvas.dc(), 5, data));  // any other DC takes it and does nothing
}

TEST(RecordingDc, AMetafileWithANameIsWrittenToItsFileWhenClosed) {
  HDC dc = CreateEnhMetaFileW(nullptr, u"C:\\drawing.emf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  // Read while the metafile handle is still open, so the file must be complete once the DC is
  // closed and not only after the metafile is deleted.
  std::string written =
      platform::testing::ReadHostFile(platform::testing::HostPathOf(u"C:\\drawing.emf"));
  // Guards the copy of the header from a file that is too short.
  ASSERT_GE(written.size(), sizeof(ENHMETAHEADER));
  ENHMETAHEADER header;
  std::memcpy(&header, written.data(), sizeof header);
  EXPECT_EQ(header.dSignature, DWORD(ENHMETA_SIGNATURE));
  EXPECT_EQ(header.nBytes, written.size());
  // Header, rectangle and end.
  EXPECT_EQ(header.nRecords, 3u);
  DeleteEnhMetaFile(metafile);
}

TEST(RecordingDc, DeletingTheDcDiscardsTheRecordingAndItsFile) {
  HDC dc = CreateEnhMetaFileW(nullptr, u"C:\\abandoned.emf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  Rectangle(dc, 0, 0, 10, 10);
  EXPECT_TRUE(DeleteDC(dc));
  // An abandoned recording leaves no file behind, not even an empty one.
  EXPECT_FALSE(std::ifstream(platform::testing::HostPathOf(u"C:\\abandoned.emf")).good());
  EXPECT_EQ(CloseEnhMetaFile(dc), nullptr);
}

TEST(RecordingDc, ANameThatCannotBeWrittenFailsAtCreation) {
  EXPECT_EQ(CreateEnhMetaFileW(nullptr, u"C:\\no such folder\\drawing.emf", nullptr, nullptr),
            nullptr);
  // The name is tried when the DC is created, so the application learns of the failure before it
  // draws, not at the close.
  EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
}

TEST(RecordingDc, TheReferenceDcGivesTheDeviceSizes) {
  Canvas canvas(8, 8);
  HDC dc = CreateEnhMetaFileW(canvas.dc(), nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(canvas.dc(), HORZRES));
  // front() is the header, since RecordsOf keeps it.
  ENHMETAHEADER header = As<ENHMETAHEADER>(RecordsOf(CloseEnhMetaFile(dc)).front());
  EXPECT_EQ(header.szlDevice.cx, GetDeviceCaps(canvas.dc(), HORZRES));
  EXPECT_EQ(header.szlMillimeters.cy, GetDeviceCaps(canvas.dc(), VERTSIZE));
  // A handle that is no DC is refused instead of being replaced by the display.
  EXPECT_EQ(CreateEnhMetaFileW(reinterpret_cast<HDC>(0x1234), nullptr, nullptr, nullptr), nullptr);
}

// One drawing of every kind the platform records: mapping modes, a world transform, lines,
// polygons, curves, shapes, a filled and stroked path, a clip, text in two faces and a DIB.
void DrawEverything(HDC dc) {
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(0, 0, 160));
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  HBRUSH hatched = CreateHatchBrush(HS_DIAGCROSS, RGB(120, 0, 120));
  // Both stay selected for the first part; the later parts change objects inside SaveDC brackets
  // or select their own.
  SelectObject(dc, red);
  SelectObject(dc, green);

  // Lines and polygons at half scale in an anisotropic mapping.
  SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  // 200 logical units on 100 pixels, so the point (180, 120) lands on (94, 64) with the origin at
  // (4, 4).
  SetWindowExtEx(dc, 200, 200, nullptr);
  SetViewportExtEx(dc, 100, 100, nullptr);
  SetViewportOrgEx(dc, 4, 4, nullptr);
  const POINT star[5] = {{40, 0}, {64, 72}, {0, 28}, {80, 28}, {16, 72}};
  // The star's edges cross, so its centre is filled only with this mode.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  MoveToEx(dc, 0, 100, nullptr);
  LineTo(dc, 180, 120);
  const POINT zigzag[4] = {{100, 0}, {120, 40}, {140, 0}, {160, 40}};
  Polyline(dc, zigzag, 4);
  // Takes back mapping and fill mode together, so the next part starts from the defaults.
  RestoreDC(dc, -1);

  // Curves and shapes through a world transform.
  SaveDC(dc);
  SetGraphicsMode(dc, GM_ADVANCED);
  // x becomes x - 0.25y + 120 and y becomes 0.25x + y + 10. Axis-aligned shapes turn oblique, so
  // they cannot be played as plain rectangles.
  XFORM shear{1, 0.25f, -0.25f, 1, 120, 10};
  SetWorldTransform(dc, &shear);
  Ellipse(dc, 0, 0, 50, 30);
  SelectObject(dc, hatched);
  RoundRect(dc, 60, 0, 110, 40, 12, 12);
  const POINT wave[7] = {{0, 60}, {15, 40}, {30, 80}, {45, 60}, {60, 40}, {75, 80}, {90, 60}};
  PolyBezier(dc, wave, 7);
  Pie(dc, 0, 90, 40, 130, 40, 110, 20, 90);
  // Also selects the green brush again, which the path below is filled with.
  RestoreDC(dc, -1);

  // A path filled and stroked with a wide pen.
  SelectObject(dc, wide);
  BeginPath(dc);
  MoveToEx(dc, 20, 110, nullptr);
  const POINT bulge[3] = {{40, 70}, {90, 70}, {110, 110}};
  // Starts at the (20, 110) of the move above.
  PolyBezierTo(dc, bulge, 3);
  LineTo(dc, 60, 150);
  CloseFigure(dc);
  EndPath(dc);
  StrokeAndFillPath(dc);

  // A clipped rectangle.
  SelectObject(dc, red);
  SaveDC(dc);
  // The clip cuts the rectangle's left and top, so only the part from (130, 100) to (160, 130) can
  // show.
  IntersectClipRect(dc, 130, 100, 170, 140);
  Rectangle(dc, 120, 90, 160, 130);
  RestoreDC(dc, -1);

  // Text in two faces.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  LOGFONTW face{};
  face.lfHeight = -14;
  std::memcpy(face.lfFaceName, u"Arial", sizeof u"Arial");
  HFONT sans = CreateFontIndirectW(&face);
  // The new name with its null covers the shorter one completely, and CreateFontIndirectW has
  // already used the first.
  std::memcpy(face.lfFaceName, u"Courier New", sizeof u"Courier New");
  face.lfWeight = FW_BOLD;
  HFONT mono = CreateFontIndirectW(&face);
  HGDIOBJ original = SelectObject(dc, sans);
  TextOutW(dc, 8, 160, u"Sans text", 9);
  SelectObject(dc, mono);
  TextOutW(dc, 100, 160, u"Mono", 4);
  SelectObject(dc, original);

  // A DIB stretched four times.
  struct {
    BITMAPINFOHEADER header;
    DWORD pixels[16];
  } dib{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
  // Odd pixels are blue, even multiples of 3 green and the other even ones yellow, so a flipped or
  // shifted DIB shows.
  for (int at = 0; at < 16; ++at) dib.pixels[at] = at % 2 ? 0x0000FF : at % 3 ? 0xFFFF00 : 0x00FF00;
  StretchDIBits(dc, 200, 140, 16, 16, 0, 0, 4, 4, dib.pixels, reinterpret_cast<BITMAPINFO*>(&dib),
                DIB_RGB_COLORS, SRCCOPY);

  // The stock objects go in first, because the pens and brushes deleted below must not be
  // selected.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(wide);
  DeleteObject(green);
  DeleteObject(hatched);
  DeleteObject(sans);
  DeleteObject(mono);
}

TEST(RecordingDc, APlayedRecordingGivesTheSamePixelsAsTheDrawingItself) {
  // 256 x 192 pixels of the display are 6775 x 5075 hundredths of a millimetre exactly.
  Canvas direct(256, 192);
  DrawEverything(direct.dc());
  Canvas played(256, 192);
  PlayRecordingOf(DrawEverything, direct.dc(), played.dc());

  // Guards against two blank canvases passing as equal.
  EXPECT_NE(direct.Pixels(), Canvas(256, 192).Pixels());  // the drawing drew
  std::vector<DWORD> expected = direct.Pixels(), actual = played.Pixels();
  // Where they differ, for the failure's message.
  int differing = 0;
  // Starts inside out, so the first differing pixel sets all four edges.
  RECT box{256, 192, -1, -1};
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x) {
      if (expected[y * 256 + x] == actual[y * 256 + x]) continue;
      ++differing;
      box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                 std::max<LONG>(box.right, x), std::max<LONG>(box.bottom, y)};
    }
  EXPECT_EQ(differing, 0) << "within " << box.left << "," << box.top << " - " << box.right << ","
                          << box.bottom;
}

}  // namespace
