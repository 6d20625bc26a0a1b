// Playback of state records: mapping, transforms, objects, colours and modes, saved states and
// clipping.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <platform/testing-metafile.h>

namespace {

using metafile_fixture::Canvas;
using metafile_fixture::MetafileBuilder;

using Calls = std::function<void(HDC)>;

// A metafile whose reference device is the canvas's (a memory DC's 1024 x 768 pixels over
// 271 x 203 mm) and whose frame is that whole device, played onto kCanvasRect: the reference
// device's pixels are the canvas's.
MetafileBuilder CanvasMetafile() {
  // The frame is in hundredths of a millimetre, so 27100 x 20300 is the device's full 271 x 203
  // mm. Played onto kCanvasRect, 1024 reference pixels land on 1024 canvas pixels and the scale is
  // 1 both ways. Tests that compare records with direct calls rely on this and use the same
  // numbers on both sides.
  return MetafileBuilder({0, 0, 27100, 20300}, {1024, 768}, {271, 203});
}
const RECT kCanvasRect{0, 0, 1024, 768};

// What a playback did: each record's answer (header and end left out) and, at the end record,
// what `atEnd` saw of the DC in the records' state.
struct Playback {
  // May be empty; PlayRecord tests it before calling.
  Calls atEnd;
  // One answer per record in metafile order, so tests can index it or compare it with a whole
  // expected list.
  std::vector<BOOL> played;
};

// Enumeration callback behind Play(). It finds its Playback through `data`, plays the records
// between header and end one at a time, and keeps what each play returned.
int CALLBACK PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int count,
                        LPARAM data) {
  auto* run = reinterpret_cast<Playback*>(data);
  // The DC still holds the state the records left here. Once EnumEnhMetaFile returns, the DC has
  // its own state back, so a check or drawing that depends on the records has to run at this
  // point.
  if (record->iType == EMR_EOF) {
    if (run->atEnd) run->atEnd(dc);
  } else if (record->iType != EMR_HEADER) {
    run->played.push_back(PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(count)));
  }
  // Zero would stop the enumeration. A refused record is noted in `played` instead, so the records
  // after it and the `atEnd` hook still run.
  return 1;
}

// Plays the metafile on the DC onto `rect`; `atEnd` runs before its end record.
Playback Play(const MetafileBuilder& builder, HDC dc, Calls atEnd = nullptr,
              const RECT& rect = kCanvasRect) {
  // The callback gets the address of this local. That works because EnumEnhMetaFile makes all its
  // callbacks before it returns.
  Playback run{std::move(atEnd), {}};
  HENHMETAFILE metafile = builder.Open();
  EXPECT_NE(metafile, nullptr);
  // PlayRecord returns 1 in all cases, so this checks that the enumeration ran through. It says
  // nothing about single records; callers look at `played` for those.
  EXPECT_TRUE(EnumEnhMetaFile(dc, metafile, PlayRecord, &run, &rect));
  DeleteEnhMetaFile(metafile);
  return run;
}

// True for an empty list too, so a test that must know its records were reached needs a count or a
// drawn result as well.
bool AllPlayed(const Playback& run) {
  for (BOOL played : run.played)
    if (!played) return false;
  return true;
}

// Starts a zeroed record with its type and the size of the fixed structure. Records with a
// variable tail must overwrite nSize afterwards, as ExtPen and DibPatternPen do.
template <class T>
T Record(DWORD type) {
  T record{};
  record.emr.iType = type;
  record.emr.nSize = sizeof(T);
  return record;
}

// Many state records are just a header and one DWORD, so this layout serves them all: the
// background, fill, raster, stretch, text alignment, ICM, layout and clip path modes as well as
// the map mode.
EMRSETMAPMODE Mode(DWORD type, DWORD mode) {
  auto record = Record<EMRSETMAPMODE>(type);
  record.iMode = mode;
  return record;
}
// Window and viewport extents share this layout; `type` tells them apart.
EMRSETWINDOWEXTEX Extent(DWORD type, LONG cx, LONG cy) {
  auto record = Record<EMRSETWINDOWEXTEX>(type);
  record.szlExtent = {cx, cy};
  return record;
}
// Serves the window, viewport and brush origins, which share this layout.
EMRSETWINDOWORGEX Origin(DWORD type, LONG x, LONG y) {
  auto record = Record<EMRSETWINDOWORGEX>(type);
  record.ptlOrigin = {x, y};
  return record;
}
// Arguments go numerator, denominator, x before y, the order ScaleWindowExtEx and
// ScaleViewportExtEx take them in.
EMRSCALEWINDOWEXTEX Scale(DWORD type, LONG xNum, LONG xDenom, LONG yNum, LONG yDenom) {
  auto record = Record<EMRSCALEWINDOWEXTEX>(type);
  record.xNum = xNum;
  record.xDenom = xDenom;
  record.yNum = yNum;
  record.yDenom = yDenom;
  return record;
}
EMRSETWORLDTRANSFORM SetWorld(XFORM xform) {
  auto record = Record<EMRSETWORLDTRANSFORM>(EMR_SETWORLDTRANSFORM);
  record.xform = xform;
  return record;
}
EMRMODIFYWORLDTRANSFORM ModifyWorld(XFORM xform, DWORD mode) {
  auto record = Record<EMRMODIFYWORLDTRANSFORM>(EMR_MODIFYWORLDTRANSFORM);
  record.xform = xform;
  record.iMode = mode;
  return record;
}
// Serves both selecting and deleting. `index` is a slot of the handle table or, with
// ENHMETA_STOCK_OBJECT set, the number of a stock object.
EMRSELECTOBJECT Object(DWORD type, DWORD index) {
  auto record = Record<EMRSELECTOBJECT>(type);
  record.ihObject = index;
  return record;
}
// A LOGPEN keeps its width in the x of a POINT; the y is not used.
EMRCREATEPEN Pen(DWORD index, UINT style, LONG width, COLORREF color) {
  auto record = Record<EMRCREATEPEN>(EMR_CREATEPEN);
  record.ihPen = index;
  record.lopn = LOGPEN{style, POINT{width, 0}, color};
  return record;
}
EMRCREATEBRUSHINDIRECT Brush(DWORD index, UINT style, COLORREF color, ULONG hatch) {
  auto record = Record<EMRCREATEBRUSHINDIRECT>(EMR_CREATEBRUSHINDIRECT);
  record.ihBrush = index;
  record.lb = LOGBRUSH32{style, color, hatch};
  return record;
}
EMRSETTEXTCOLOR Color(DWORD type, COLORREF color) {
  auto record = Record<EMRSETTEXTCOLOR>(type);
  record.crColor = color;
  return record;
}
EMRINTERSECTCLIPRECT ClipRect(DWORD type, RECTL box) {
  auto record = Record<EMRINTERSECTCLIPRECT>(type);
  record.rclClip = box;
  return record;
}
EMRRESTOREDC Restore(LONG relative) {
  auto record = Record<EMRRESTOREDC>(EMR_RESTOREDC);
  record.iRelative = relative;
  return record;
}

// An EXTCREATEPEN record with its style entries after the fixed part.
std::vector<BYTE> ExtPen(DWORD index, DWORD style, DWORD width, COLORREF color,
                         std::vector<DWORD> entries) {
  // Counted up to the style entries rather than with sizeof, because the structure already
  // includes room for one entry. The fixed part is 28 + 24 = 52 bytes, so a pen with two entries
  // makes a record of 60.
  constexpr size_t kEntries = offsetof(EMREXTCREATEPEN, elp) + offsetof(EXTLOGPEN32, elpStyleEntry);
  auto record = Record<EMREXTCREATEPEN>(EMR_EXTCREATEPEN);
  record.emr.nSize = static_cast<DWORD>(kEntries + entries.size() * sizeof(DWORD));
  record.ihPen = index;
  record.elp =
      EXTLOGPEN32{style, width, BS_SOLID, color, 0, static_cast<DWORD>(entries.size()), {0}};
  std::vector<BYTE> bytes(record.emr.nSize);
  std::memcpy(bytes.data(), &record, kEntries);
  // An empty vector's data() may be null, which memcpy must not be given even for a length of
  // zero.
  if (!entries.empty())
    std::memcpy(bytes.data() + kEntries, entries.data(), entries.size() * sizeof(DWORD));
  return bytes;
}

// An EXTSELECTCLIPRGN record of rectangles; `declared` overrides the header's count.
std::vector<BYTE> ClipRegion(DWORD mode, const std::vector<RECT>& rectangles, long declared = -1) {
  constexpr size_t kData = offsetof(EMREXTSELECTCLIPRGN, RgnData);
  // Only the count can be made false: the byte size stays that of the rectangles really present. A
  // test can thus make the two disagree.
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES,
                       declared < 0 ? static_cast<DWORD>(rectangles.size()) : DWORD(declared),
                       static_cast<DWORD>(rectangles.size() * sizeof(RECT)), RECT{}};
  // Without rectangles the region header is left out as well, which gives the 16-byte record
  // meaning "no region". With one rectangle the data is 32 + 16 = 48 bytes and the record 64.
  size_t dataSize = rectangles.empty() ? 0 : sizeof header + rectangles.size() * sizeof(RECT);
  std::vector<BYTE> bytes(kData + dataSize);
  EMREXTSELECTCLIPRGN record{{EMR_EXTSELECTCLIPRGN, static_cast<DWORD>(bytes.size())},
                             static_cast<DWORD>(dataSize),
                             mode,
                             {0}};
  std::memcpy(bytes.data(), &record, kData);
  if (dataSize) {
    std::memcpy(bytes.data() + kData, &header, sizeof header);
    std::memcpy(bytes.data() + kData + sizeof header, rectangles.data(),
                rectangles.size() * sizeof(RECT));
  }
  return bytes;
}

MetafileBuilder& AddRaw(MetafileBuilder& builder, const std::vector<BYTE>& bytes) {
  return builder.AddBytes(bytes, bytes.size());
}

// Paints far more than the small canvases hold, so what turns black is exactly the area the
// clipping lets through. BLACKNESS needs no brush, so the selected objects play no part.
void Blacken(HDC dc) { PatBlt(dc, 0, 0, 1024, 768, BLACKNESS); }

// Each case reaches one state twice, by records on one canvas and by direct calls on another, then
// draws the same thing on both. The drawing code is shared, so a difference between the pictures
// comes from the state alone.
TEST(MetafileStatePlayback, StateRecordsDrawAsTheSameCallsMadeDirectly) {
  struct Case {
    const char* name;
    std::function<void(MetafileBuilder&)> records;
    Calls calls;  // the same state set on the DC directly
    Calls draw;   // drawn in that state, with direct calls
  };
  const Case cases[] = {
      {"metric mode with the y axis upwards",
       [](MetafileBuilder& b) {
         // In this mode y grows upwards from the origin, so the viewport origin is moved down to
         // row 60 to bring the rectangle into view. Logical y 100 is 10 mm, about 38 pixels, which
         // puts the top edge near row 22.
         b.Add(Mode(EMR_SETMAPMODE, MM_LOMETRIC)).Add(Origin(EMR_SETVIEWPORTORGEX, 0, 60));
       },
       [](HDC dc) {
         SetMapMode(dc, MM_LOMETRIC);
         SetViewportOrgEx(dc, 0, 60, nullptr);
       },
       [](HDC dc) { Rectangle(dc, 10, 10, 120, 100); }},
      {"anisotropic window and viewport",
       [](MetafileBuilder& b) {
         // The mode comes first because the fixed modes ignore extents. A unit becomes 3 x 2
         // pixels, and a point maps to ((x + 2) * 3 + 3, (y + 1) * 2 + 4). The rectangle from (0,
         // 0) to (12, 10) therefore spans (9, 6) to (45, 26).
         b.Add(Mode(EMR_SETMAPMODE, MM_ANISOTROPIC))
             .Add(Extent(EMR_SETWINDOWEXTEX, 10, 10))
             .Add(Extent(EMR_SETVIEWPORTEXTEX, 30, 20))
             .Add(Origin(EMR_SETWINDOWORGEX, -2, -1))
             .Add(Origin(EMR_SETVIEWPORTORGEX, 3, 4));
       },
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 10, 10, nullptr);
         SetViewportExtEx(dc, 30, 20, nullptr);
         SetWindowOrgEx(dc, -2, -1, nullptr);
         SetViewportOrgEx(dc, 3, 4, nullptr);
       },
       [](HDC dc) { Rectangle(dc, 0, 0, 12, 10); }},
      {"isotropic units stay square",
       [](MetafileBuilder& b) {
         // The viewport asks for 4 pixels a unit across and 2 down. Isotropic mode shrinks the
         // larger one to keep units square, leaving about 2 both ways. The window extent has to be
         // set before the viewport's, since the adjustment is made against it.
         b.Add(Mode(EMR_SETMAPMODE, MM_ISOTROPIC))
             .Add(Extent(EMR_SETWINDOWEXTEX, 10, 10))
             .Add(Extent(EMR_SETVIEWPORTEXTEX, 40, 20));
       },
       [](HDC dc) {
         SetMapMode(dc, MM_ISOTROPIC);
         SetWindowExtEx(dc, 10, 10, nullptr);
         SetViewportExtEx(dc, 40, 20, nullptr);
       },
       [](HDC dc) { Rectangle(dc, 1, 1, 20, 25); }},
      {"scaled extents",
       [](MetafileBuilder& b) {
         // The viewport grows to 20 * 3 / 2 = 30 across and the window to 10 * 2 / 1 = 20 down. A
         // unit is then 30 / 10 = 3 pixels wide and 20 / 20 = 1 high, so a swap of the axes or of
         // the two records would show.
         b.Add(Mode(EMR_SETMAPMODE, MM_ANISOTROPIC))
             .Add(Extent(EMR_SETWINDOWEXTEX, 10, 10))
             .Add(Extent(EMR_SETVIEWPORTEXTEX, 20, 20))
             .Add(Scale(EMR_SCALEVIEWPORTEXTEX, 3, 2, 1, 1))
             .Add(Scale(EMR_SCALEWINDOWEXTEX, 1, 1, 2, 1));
       },
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 10, 10, nullptr);
         SetViewportExtEx(dc, 20, 20, nullptr);
         ScaleViewportExtEx(dc, 3, 2, 1, 1, nullptr);
         ScaleWindowExtEx(dc, 1, 1, 2, 1, nullptr);
       },
       [](HDC dc) { Rectangle(dc, 2, 2, 18, 40); }},
      {"world transform set, then multiplied on both sides",
       [](MetafileBuilder& b) {
         // A left multiplication applies before the transform already set, a right one after it.
         // The result is x' = 1.5 * (x + 0.5 * y) + 5 + 2 and y' = y + 3 + 7, so the corner (20,
         // 30) lands on (59.5, 40). Exchanging the sides would move the corners.
         b.Add(SetWorld({1.5f, 0, 0, 1, 5, 3}))
             .Add(ModifyWorld({1, 0, 0.5f, 1, 0, 0}, MWT_LEFTMULTIPLY))
             .Add(ModifyWorld({1, 0, 0, 1, 2, 7}, MWT_RIGHTMULTIPLY));
       },
       [](HDC dc) {
         XFORM set{1.5f, 0, 0, 1, 5, 3}, shear{1, 0, 0.5f, 1, 0, 0}, move{1, 0, 0, 1, 2, 7};
         SetWorldTransform(dc, &set);
         ModifyWorldTransform(dc, &shear, MWT_LEFTMULTIPLY);
         ModifyWorldTransform(dc, &move, MWT_RIGHTMULTIPLY);
       },
       [](HDC dc) {
         POINT points[] = {{0, 0}, {30, 4}, {20, 30}};
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Polygon(dc, points, 3);
       }},
      {"world transform set by the modifying record, after the identity",
       [](MetafileBuilder& b) {
         // The matrix of an MWT_IDENTITY record is ignored, so a zeroed one will do. Mode 4
         // replaces the transform instead of multiplying it, which is why the direct side uses
         // SetWorldTransform.
         b.Add(SetWorld({3, 0, 0, 3, 0, 0}))
             .Add(ModifyWorld({}, MWT_IDENTITY))
             .Add(ModifyWorld({2, 0, 0, 1.5f, 4, 4}, 4));
       },
       [](HDC dc) {
         XFORM set{2, 0, 0, 1.5f, 4, 4};
         SetWorldTransform(dc, &set);
       },
       [](HDC dc) { Ellipse(dc, 0, 0, 20, 24); }},
      {"pens and brushes created, stock ones selected",
       [](MetafileBuilder& b) {
         // Slot 0 belongs to the metafile itself, so a table of three leaves slots 1 and 2 for
         // objects.
         b.Handles(3)
             .Add(Pen(1, PS_SOLID, 3, RGB(255, 0, 0)))
             .Add(Brush(2, BS_HATCHED, RGB(0, 0, 0), HS_CROSS))
             .Add(Object(EMR_SELECTOBJECT, 1))
             .Add(Object(EMR_SELECTOBJECT, 2))
             .Add(Mode(EMR_SETBKMODE, TRANSPARENT));
       },
       [](HDC dc) {
         SelectObject(dc, CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
         SelectObject(dc, CreateHatchBrush(HS_CROSS, RGB(0, 0, 0)));
         SetBkMode(dc, TRANSPARENT);
       },
       [](HDC dc) { Rectangle(dc, 4, 4, 40, 30); }},
      {"geometric pen with a user style",
       [](MetafileBuilder& b) {
         // The line starts with a dash of 6 and a gap of 3: drawn from x 2 to 8, open to 11, drawn
         // to 17 and so on. Flat caps matter, since round or square ones would add 1.5 at both
         // ends of a dash and close the gaps.
         AddRaw(b.Handles(2), ExtPen(1, PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, 0, {6, 3}))
             .Add(Object(EMR_SELECTOBJECT, 1));
       },
       [](HDC dc) {
         LOGBRUSH brush{BS_SOLID, 0, 0};
         DWORD entries[] = {6, 3};
         SelectObject(dc, ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, &brush, 2,
                                       entries));
       },
       [](HDC dc) {
         MoveToEx(dc, 2, 10, nullptr);
         LineTo(dc, 60, 10);
       }},
      {"background colour, opaque hatch and a raster operation",
       [](MetafileBuilder& b) {
         // Between the hatch lines an opaque background paints the background colour, so the red
         // shows there. No background mode record is needed, as playback starts out opaque.
         b.Handles(2)
             .Add(Brush(1, BS_HATCHED, RGB(0, 0, 0), HS_BDIAGONAL))
             .Add(Object(EMR_SELECTOBJECT, 1))
             .Add(Color(EMR_SETBKCOLOR, RGB(255, 0, 0)))
             .Add(Mode(EMR_SETROP2, R2_NOTXORPEN));
       },
       [](HDC dc) {
         SelectObject(dc, CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0)));
         SetBkColor(dc, RGB(255, 0, 0));
         SetROP2(dc, R2_NOTXORPEN);
       },
       [](HDC dc) {
         // R2_NOTXORPEN gives the pen's colour on white, just as plain copying would, but its
         // inverse on black. The black square under the rectangle is what makes the raster
         // operation visible.
         PatBlt(dc, 10, 10, 20, 20, BLACKNESS);
         Rectangle(dc, 4, 4, 40, 30);
       }},
      {"winding fill with a stock brush",
       [](MetafileBuilder& b) {
         // The star crosses itself and its centre is wound twice. Winding mode fills the centre;
         // the default alternate mode would leave it open. The null pen keeps outlines from hiding
         // the difference.
         b.Add(Object(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | BLACK_BRUSH))
             .Add(Object(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | NULL_PEN))
             .Add(Mode(EMR_SETPOLYFILLMODE, WINDING));
       },
       [](HDC dc) {
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         SelectObject(dc, GetStockObject(NULL_PEN));
         SetPolyFillMode(dc, WINDING);
       },
       [](HDC dc) {
         POINT star[] = {{20, 2}, {32, 38}, {2, 14}, {38, 14}, {8, 38}};
         Polygon(dc, star, 5);
       }},
      {"clockwise arcs",
       [](MetafileBuilder& b) {
         // The arc runs from the right end of the circle to the left one. Clockwise it passes
         // through the bottom half; in the default direction it would pass through the top.
         auto direction = Record<EMRSETARCDIRECTION>(EMR_SETARCDIRECTION);
         direction.iArcDirection = AD_CLOCKWISE;
         b.Add(direction);
       },
       [](HDC dc) { SetArcDirection(dc, AD_CLOCKWISE); },
       [](HDC dc) { Arc(dc, 2, 2, 40, 40, 40, 21, 2, 21); }},
      {"clip rectangles intersected, excluded and offset",
       [](MetafileBuilder& b) {
         // One unit is 2 pixels. The clip becomes (2, 2) to (40, 40) with a hole from (10, 10) to
         // (20, 20). The offset is in logical units too, so (3, 1) moves all of it by 6 and 2
         // pixels.
         b.Add(Mode(EMR_SETMAPMODE, MM_ANISOTROPIC))
             .Add(Extent(EMR_SETVIEWPORTEXTEX, 2, 2))
             .Add(ClipRect(EMR_INTERSECTCLIPRECT, {1, 1, 20, 20}))
             .Add(ClipRect(EMR_EXCLUDECLIPRECT, {5, 5, 10, 10}));
         auto offset = Record<EMROFFSETCLIPRGN>(EMR_OFFSETCLIPRGN);
         offset.ptlOffset = {3, 1};
         b.Add(offset);
       },
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetViewportExtEx(dc, 2, 2, nullptr);
         IntersectClipRect(dc, 1, 1, 20, 20);
         ExcludeClipRect(dc, 5, 5, 10, 10);
         OffsetClipRgn(dc, 3, 1);
       },
       Blacken},
      {"clip region in the reference device's pixels",
       [](MetafileBuilder& b) {
         // The threefold mapping is there to be ignored. Region records hold device pixels, so the
         // first rectangle stays at (2, 2) to (20, 10) and is not tripled, unlike the logical
         // rectangles of the clip records above.
         b.Add(Mode(EMR_SETMAPMODE, MM_ANISOTROPIC)).Add(Extent(EMR_SETVIEWPORTEXTEX, 3, 3));
         AddRaw(b, ClipRegion(RGN_COPY, {{2, 2, 20, 10}, {8, 10, 30, 24}}));
         AddRaw(b, ClipRegion(RGN_DIFF, {{10, 4, 12, 20}}));
       },
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetViewportExtEx(dc, 3, 3, nullptr);
         HRGN first = CreateRectRgn(2, 2, 20, 10), second = CreateRectRgn(8, 10, 30, 24);
         CombineRgn(first, first, second, RGN_OR);
         SelectClipRgn(dc, first);
         HRGN cut = CreateRectRgn(10, 4, 12, 20);
         ExtSelectClipRgn(dc, cut, RGN_DIFF);
         // Selecting a clip region copies it, so the handles can go while the clip is in use.
         for (HRGN region : {first, second, cut}) DeleteObject(region);
       },
       Blacken},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Canvas played(64, 48), direct(64, 48);
    MetafileBuilder builder = CanvasMetafile();
    test.records(builder);
    // The drawing is passed as `atEnd`, so it runs while the records' state is in force.
    Playback run = Play(builder, played.dc(), test.draw);
    EXPECT_TRUE(AllPlayed(run));
    // Playback runs in advanced mode. The direct DC must match, both for world transforms to be
    // accepted and because the two modes can draw shapes such as rectangles differently.
    SetGraphicsMode(direct.dc(), GM_ADVANCED);
    test.calls(direct.dc());
    test.draw(direct.dc());
    EXPECT_EQ(played.Picture(), direct.Picture());
    EXPECT_EQ(played.Pixels(), direct.Pixels());
    // Two blank canvases would also be equal. Comparing with a fresh one proves that the case drew
    // something.
    EXPECT_NE(played.Picture(), Canvas(64, 48).Picture()) << "nothing was drawn";
  }
}

// Metric units are the reference device's: a metafile made on a device of twice the canvas's
// resolution, its frame played onto as many of the canvas's pixels, draws 0.1 mm as that
// device's pixels.
TEST(MetafileStatePlayback, MetricModesUseTheReferenceDevicesUnits) {
  MetafileBuilder builder({0, 0, 27100, 20300}, {2048, 1536}, {271, 203});
  builder.Add(Mode(EMR_SETMAPMODE, MM_LOMETRIC)).Add(Origin(EMR_SETVIEWPORTORGEX, 0, 40));
  Calls draw = [](HDC dc) { Rectangle(dc, 10, 10, 70, 40); };
  Canvas played(64, 48), direct(64, 48);
  Playback run = Play(builder, played.dc(), draw, RECT{0, 0, 2048, 1536});
  EXPECT_TRUE(AllPlayed(run));
  SetGraphicsMode(direct.dc(), GM_ADVANCED);
  SetMapMode(direct.dc(), MM_ANISOTROPIC);
  // Spells out the expected units by hand: 2710 tenths of a millimetre over 2048 pixels, about
  // 0.76 pixel each, with the negative extent turning y upwards. The canvas's own units would give
  // half of that. Logical y 40 comes out near row 10, about 30 pixels above the origin at 40.
  SetWindowExtEx(direct.dc(), 2710, 2030, nullptr);
  SetViewportExtEx(direct.dc(), 2048, -1536, nullptr);
  SetViewportOrgEx(direct.dc(), 0, 40, nullptr);
  draw(direct.dc());
  EXPECT_EQ(played.Picture(), direct.Picture());
  EXPECT_NE(played.Picture(), Canvas(64, 48).Picture());
}

// A packed 8 x 8 DIB of 32 bits, every pixel `color`.
std::vector<DWORD> SolidDib(DWORD color) {
  // The vector is first filled with the colour, then its first 40 bytes, 10 DWORDs, are
  // overwritten by the header. The 64 DWORDs left are the pixels: at 32 bits a row needs no
  // padding and there is no colour table.
  std::vector<DWORD> dib(sizeof(BITMAPINFOHEADER) / 4 + 64, color);
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 8, 8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(dib.data(), &header, sizeof header);
  return dib;
}

// An EXTCREATEPEN record of a geometric pen whose brush is a DIB pattern carried in the record.
std::vector<BYTE> DibPatternPen(DWORD index, DWORD width, const std::vector<DWORD>& dib) {
  // Here sizeof is right: the bitmap follows the whole structure, its one unused style entry
  // included. The offsets count from the start of the record, so the header sits at 56 and the
  // bits at 96. Their 256 bytes end at 352, exactly the record's end.
  constexpr size_t kFixed = sizeof(EMREXTCREATEPEN);
  auto record = Record<EMREXTCREATEPEN>(EMR_EXTCREATEPEN);
  record.emr.nSize = static_cast<DWORD>(kFixed + dib.size() * sizeof(DWORD));
  record.ihPen = index;
  record.offBmi = kFixed;
  record.cbBmi = sizeof(BITMAPINFOHEADER);
  record.offBits = kFixed + sizeof(BITMAPINFOHEADER);
  record.cbBits = 64 * sizeof(DWORD);
  // For a DIB pattern the colour field says how the colour table is to be read. The pattern itself
  // is found through the offsets above, so the hatch field stays zero.
  record.elp = EXTLOGPEN32{
      PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, width, BS_DIBPATTERNPT, DIB_RGB_COLORS, 0, 0, {0}};
  std::vector<BYTE> bytes(record.emr.nSize);
  std::memcpy(bytes.data(), &record, kFixed);
  std::memcpy(bytes.data() + kFixed, dib.data(), dib.size() * sizeof(DWORD));
  return bytes;
}

TEST(MetafileStatePlayback, PensTakeTheirPatternFromTheRecordsBitmap) {
  // A 32-bit DIB pixel has red in its third byte, so 0xFF0000 is red here. As a COLORREF the same
  // number would be blue.
  std::vector<DWORD> dib = SolidDib(0xFF0000);
  MetafileBuilder builder = CanvasMetafile();
  AddRaw(builder.Handles(2), DibPatternPen(1, 4, dib)).Add(Object(EMR_SELECTOBJECT, 1));
  Calls draw = [](HDC dc) {
    MoveToEx(dc, 2, 6, nullptr);
    LineTo(dc, 14, 6);
  };
  Canvas played(16, 12), direct(16, 12);
  Playback run = Play(builder, played.dc(), draw);
  EXPECT_TRUE(AllPlayed(run));
  SetGraphicsMode(direct.dc(), GM_ADVANCED);
  // The direct pen is given a pointer to the same packed DIB, header and pixels in one block,
  // where the record gives offsets.
  LOGBRUSH brush{BS_DIBPATTERNPT, DIB_RGB_COLORS, reinterpret_cast<ULONG_PTR>(dib.data())};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, &brush, 0, nullptr);
  SelectObject(direct.dc(), pen);
  draw(direct.dc());
  EXPECT_EQ(played.Picture(), direct.Picture());
  // Shows that the pattern's colour was used; equality alone would also hold if both pens had come
  // out plain black.
  EXPECT_NE(played.Picture().find('r'), std::string::npos);
  // The pen is taken out of the DC before it is deleted, as an object should not be deleted while
  // selected.
  SelectObject(direct.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(pen);

  // Bits the record does not hold, or a pattern pen without its bitmap, are refused.
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> spoil;
  };
  // The good record's bits end exactly at its end, so one DWORD more (65 instead of 64) is already
  // too many. An offset equal to the record's size puts the whole header past it.
  const Case cases[] = {
      {"bits beyond the record",
       [](std::vector<BYTE>& bytes) {
         DWORD cbBits = 65 * sizeof(DWORD);
         std::memcpy(bytes.data() + offsetof(EMREXTCREATEPEN, cbBits), &cbBits, sizeof cbBits);
       }},
      {"header beyond the record",
       [](std::vector<BYTE>& bytes) {
         DWORD offBmi = static_cast<DWORD>(bytes.size());
         std::memcpy(bytes.data() + offsetof(EMREXTCREATEPEN, offBmi), &offBmi, sizeof offBmi);
       }},
      {"no bitmap",
       [](std::vector<BYTE>& bytes) {
         DWORD none = 0;
         std::memcpy(bytes.data() + offsetof(EMREXTCREATEPEN, cbBmi), &none, sizeof none);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<BYTE> bytes = DibPatternPen(1, 4, dib);
    test.spoil(bytes);
    MetafileBuilder spoilt = CanvasMetafile();
    AddRaw(spoilt.Handles(2), bytes);
    Canvas canvas(4, 4);
    Playback refused = Play(spoilt, canvas.dc());
    // Comparing the whole list checks the count and the answer together: one record played, and it
    // was refused.
    EXPECT_EQ(refused.played, (std::vector<BOOL>{FALSE}));
  }
}

// The published format stores the miter limit as an integer, as Inkscape writes it; the
// platform's structure has a float. Both are read; a limit below 1 is refused.
TEST(MetafileStatePlayback, AMiterLimitIsReadAsAFloatOrAnInteger) {
  struct Case {
    DWORD bits;
    BOOL played;
    FLOAT limit;
  };
  FLOAT half = 2.5f;
  DWORD halfBits = 0;
  std::memcpy(&halfBits, &half, sizeof halfBits);
  // The integer 4 read as a float is a tiny number far below 1, which marks it as an integer. The
  // bits of 2.5f are a plausible float and are taken as they are. Zero is below 1 either way, so
  // it is refused and the default limit of 10 stays.
  const Case cases[] = {{halfBits, TRUE, 2.5f}, {4, TRUE, 4.0f}, {0, FALSE, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    auto miter = Record<EMRSETMITERLIMIT>(EMR_SETMITERLIMIT);
    // Copied as raw bits; an assignment would convert the integer to a float and lose the case
    // under test.
    std::memcpy(&miter.eMiterLimit, &c.bits, sizeof c.bits);
    MetafileBuilder builder = CanvasMetafile();
    builder.Add(miter);
    Canvas canvas(8, 8);
    FLOAT limit = 0;
    Playback run = Play(builder, canvas.dc(), [&](HDC dc) { GetMiterLimit(dc, &limit); });
    // Stops here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(run.played.size(), 1u);
    EXPECT_EQ(run.played[0], c.played);
    EXPECT_EQ(limit, c.limit);
  }
}

TEST(MetafileStatePlayback, ColoursAndModesReachTheDC) {
  MetafileBuilder builder = CanvasMetafile();
  auto miter = Record<EMRSETMITERLIMIT>(EMR_SETMITERLIMIT);
  miter.eMiterLimit = 4.5f;
  auto adjustment = Record<EMRSETCOLORADJUSTMENT>(EMR_SETCOLORADJUSTMENT);
  // The brightness of 20 is the one value read back below; the rest are neutral settings.
  adjustment.ColorAdjustment = COLORADJUSTMENT{sizeof(COLORADJUSTMENT),
                                               0,
                                               ILLUMINANT_DEVICE_DEFAULT,
                                               10000,
                                               10000,
                                               10000,
                                               0,
                                               10000,
                                               0,
                                               20,
                                               0,
                                               0};
  builder.Add(Color(EMR_SETTEXTCOLOR, RGB(1, 2, 3)))
      .Add(Color(EMR_SETBKCOLOR, RGB(4, 5, 6)))
      .Add(Mode(EMR_SETTEXTALIGN, TA_RIGHT | TA_BASELINE))
      .Add(Mode(EMR_SETSTRETCHBLTMODE, HALFTONE))
      .Add(miter)
      .Add(adjustment)
      .Add(Origin(EMR_SETBRUSHORGEX, 3, 5))
      .Add(Mode(EMR_SETICMMODE, 2))
      .Add(Mode(EMR_SETLAYOUT, 0));
  auto flags = Record<EMRSETMAPPERFLAGS>(EMR_SETMAPPERFLAGS);
  flags.dwFlags = 1;
  builder.Add(flags).Add(Record<EMRREALIZEPALETTE>(EMR_REALIZEPALETTE));
  Canvas canvas(8, 8);
  bool seen = false;
  Playback run = Play(builder, canvas.dc(), [&](HDC dc) {
    // Proves that the hook ran. Without it, a playback that never reached the end record would
    // skip the checks in here unnoticed.
    seen = true;
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
    EXPECT_EQ(GetTextAlign(dc), UINT(TA_RIGHT | TA_BASELINE));
    EXPECT_EQ(GetStretchBltMode(dc), HALFTONE);
    FLOAT limit = 0;
    GetMiterLimit(dc, &limit);
    EXPECT_EQ(limit, 4.5f);
    COLORADJUSTMENT read{};
    GetColorAdjustment(dc, &read);
    EXPECT_EQ(read.caBrightness, 20);
    POINT origin{};
    GetBrushOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 3);
    EXPECT_EQ(origin.y, 5);
  });
  EXPECT_TRUE(seen);
  EXPECT_TRUE(AllPlayed(run));
  EXPECT_EQ(run.played.size(), 11u);
}

// The records start from a new DC's state whatever the DC had, and the DC gets all of its own
// state back at the end.
TEST(MetafileStatePlayback, RecordsStartFromDefaultsAndTheDCIsPutBack) {
  Canvas canvas(16, 16);
  HDC dc = canvas.dc();
  // Gives the DC a value other than the default for everything checked below, so that both leaking
  // into the records and failing to come back would show.
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  SelectObject(dc, pen);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_NOT);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportExtEx(dc, 2, 2, nullptr);
  IntersectClipRect(dc, 0, 0, 4, 4);
  // Saving and at once restoring leaves the DC as it was but tells the level the next save will
  // get. The last SaveDC of the test must return the same number.
  int level = SaveDC(dc);
  RestoreDC(dc, level);
  MetafileBuilder builder = CanvasMetafile();
  builder.Add(Mode(EMR_SETMAPMODE, MM_LOMETRIC)).Add(Color(EMR_SETTEXTCOLOR, RGB(0, 255, 0)));
  builder.Add(Record<EMRSAVEDC>(EMR_SAVEDC));  // left unrestored
  // A metafile without state records, so the hook sees the state playback itself sets up.
  MetafileBuilder defaults = CanvasMetafile();
  Play(defaults, dc, [&](HDC dc) {
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetGraphicsMode(dc), GM_ADVANCED);
    // The clip the DC had bounds the records: it is their meta region.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // Zero means the DC has no clip region of its own at this point; the bounds have moved to the
    // meta region, which the next call reads.
    EXPECT_EQ(GetClipRgn(dc, clip), 0);
    EXPECT_NE(GetMetaRgn(dc, clip), 0);
    RECT box;
    GetRgnBox(clip, &box);
    // The clip was set as 4 logical units under a twofold mapping, and regions are kept in pixels:
    // 4 * 2 = 8.
    EXPECT_EQ(box.right, 8);
    DeleteObject(clip);
  });
  // The second playback changes the mapping and text colour and leaves a save open, so putting the
  // DC back has real work to do.
  Play(builder, dc);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(GetROP2(dc), R2_NOT);
  EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
  EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
  XFORM world;
  GetWorldTransform(dc, &world);
  EXPECT_EQ(world.eM11, 1.0f);
  EXPECT_EQ(world.eDx, 0.0f);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // The clip is a clip region again, not a meta region: none of the latter, one of the former.
  EXPECT_EQ(GetMetaRgn(dc, region), 0);
  EXPECT_EQ(GetClipRgn(dc, region), 1);
  DeleteObject(region);
  EXPECT_EQ(SaveDC(dc), level);  // no saved state left behind
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

// The DC's clip at the start is the meta region: record clipping stays inside it, and RGN_COPY
// without a region goes back to it. SETMETARGN narrows it for the records that follow.
TEST(MetafileStatePlayback, ClippingStaysWithinTheMetaRegion) {
  struct Case {
    const char* name;
    std::function<void(MetafileBuilder&)> records;
    // Expected picture, one line per row of pixels: '#' is painted black, '.' is left alone.
    const char* picture;
  };
  const Case cases[] = {
      {"a region larger than the start's clip",
       [](MetafileBuilder& b) {
         AddRaw(b, ClipRegion(RGN_COPY, {{0, 0, 8, 6}}));
       },
       "........\n.####...\n.####...\n.####...\n........\n........\n"},
      {"RGN_COPY of no region after a smaller clip",
       [](MetafileBuilder& b) {
         b.Add(ClipRect(EMR_INTERSECTCLIPRECT, {2, 2, 3, 3}));
         AddRaw(b, ClipRegion(RGN_COPY, {}));
       },
       "........\n.####...\n.####...\n.####...\n........\n........\n"},
      {"a meta region set by the records",
       [](MetafileBuilder& b) {
         // The two clips meet in columns 2 to 4. SETMETARGN makes that the new bound, so neither
         // dropping the clip nor adding the whole canvas to it brings column 1 back.
         b.Add(ClipRect(EMR_INTERSECTCLIPRECT, {2, 0, 8, 6}))
             .Add(Record<EMRSETMETARGN>(EMR_SETMETARGN));
         AddRaw(b, ClipRegion(RGN_COPY, {}));
         AddRaw(b, ClipRegion(RGN_OR, {{0, 0, 8, 6}}));
       },
       "........\n..###...\n..###...\n..###...\n........\n........\n"},
      {"a region excluded from the meta region",
       [](MetafileBuilder& b) {
         // No record has set a clip region yet, so the difference is taken from the meta region
         // and leaves a hole of one pixel.
         AddRaw(b, ClipRegion(RGN_DIFF, {{2, 2, 3, 3}}));
       },
       "........\n.####...\n.#.##...\n.####...\n........\n........\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Canvas canvas(8, 6);
    // Set before playback, this is the bound for every case: columns 1 to 4 of rows 1 to 3.
    IntersectClipRect(canvas.dc(), 1, 1, 5, 4);
    MetafileBuilder builder = CanvasMetafile();
    test.records(builder);
    Playback run = Play(builder, canvas.dc(), Blacken);
    EXPECT_TRUE(AllPlayed(run));
    EXPECT_EQ(canvas.Picture(), test.picture);
  }
}

// Follows the depth of the playback's own saves: two, then one after Restore(-1), still one after
// the two refused restores, two again after the third save, and none after the last Restore(-2).
TEST(MetafileStatePlayback, SavedStatesNestAndNeverReachPastTheStart) {
  Canvas canvas(8, 8);
  HDC dc = canvas.dc();
  int outer = SaveDC(dc);  // a state saved before the playback
  MetafileBuilder builder = CanvasMetafile();
  builder.Add(Color(EMR_SETTEXTCOLOR, RGB(1, 0, 0)))
      .Add(Record<EMRSAVEDC>(EMR_SAVEDC))
      .Add(Mode(EMR_SETMAPMODE, MM_ANISOTROPIC))
      .Add(Extent(EMR_SETVIEWPORTEXTEX, 4, 4))
      .Add(Color(EMR_SETTEXTCOLOR, RGB(2, 0, 0)))
      .Add(Record<EMRSAVEDC>(EMR_SAVEDC))
      .Add(Extent(EMR_SETVIEWPORTEXTEX, 2, 2))
      .Add(Color(EMR_SETTEXTCOLOR, RGB(3, 0, 0)))
      .Add(Restore(-1))  // back to 4x, colour 2
      .Add(Restore(-2))  // too far: one save is left
      .Add(Restore(1))   // levels are relative in a metafile
      .Add(Record<EMRSAVEDC>(EMR_SAVEDC))
      .Add(Color(EMR_SETTEXTCOLOR, RGB(4, 0, 0)))
      .Add(Restore(-2));  // back to the first save: colour 1, no mapping
  std::vector<COLORREF> colours;
  std::vector<POINT> corners;
  // The callback must convert to a plain function pointer, so it cannot capture; what it writes to
  // is passed through the LPARAM.
  struct Probe {
    std::vector<COLORREF>* colours;
    std::vector<POINT>* corners;
  } probe{&colours, &corners};
  // Looks at the DC after each record.
  auto look = [](HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int count,
                 LPARAM data) -> int {
    auto* probe = reinterpret_cast<Probe*>(data);
    if (record->iType == EMR_HEADER || record->iType == EMR_EOF) return 1;
    BOOL played = PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(count));
    if (record->iType != EMR_RESTOREDC) return 1;
    // CLR_INVALID stands for a refused restore. The corner is still recorded, so the test can see
    // that the mapping did not move.
    probe->colours->push_back(played ? GetTextColor(dc) : CLR_INVALID);
    // With the origins at zero, the point (1, 1) maps to the scale itself: 4 under the fourfold
    // viewport, 1 without a mapping.
    POINT corner{1, 1};
    LPtoDP(dc, &corner, 1);
    probe->corners->push_back(corner);
    return 1;
  };
  HENHMETAFILE metafile = builder.Open();
  EXPECT_TRUE(EnumEnhMetaFile(dc, metafile, look, &probe, &kCanvasRect));
  DeleteEnhMetaFile(metafile);
  EXPECT_EQ(colours, (std::vector<COLORREF>{RGB(2, 0, 0), CLR_INVALID, CLR_INVALID, RGB(1, 0, 0)}));
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_EQ(corners[0].x, 4);
  EXPECT_EQ(corners[1].x, 4);  // a refused restore changes nothing
  EXPECT_EQ(corners[3].x, 1);
  // The state saved before the playback is still there, and nothing more.
  EXPECT_EQ(SaveDC(dc), outer + 1);
  EXPECT_TRUE(RestoreDC(dc, outer));
}

TEST(MetafileStatePlayback, ObjectsAreReplacedAndDeletedInTheirSlots) {
  MetafileBuilder builder = CanvasMetafile();
  builder.Handles(3)
      .Add(Pen(1, PS_SOLID, 1, RGB(255, 0, 0)))
      .Add(Object(EMR_SELECTOBJECT, 1))
      .Add(Pen(1, PS_SOLID, 1, RGB(0, 0, 255)))  // replaces the selected pen in its slot
      .Add(Object(EMR_SELECTOBJECT, 1))
      .Add(Object(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | BLACK_PEN))
      .Add(Object(EMR_DELETEOBJECT, 1))
      .Add(Object(EMR_SELECTOBJECT, 1))  // an empty slot
      .Add(Object(EMR_SELECTOBJECT, 3))  // outside the table
      .Add(Object(EMR_SELECTOBJECT, 0))  // the metafile's own slot
      .Add(Pen(3, PS_SOLID, 1, 0))       // outside the table
      .Add(Object(EMR_DELETEOBJECT, ENHMETA_STOCK_OBJECT | BLACK_PEN))
      .Add(Object(EMR_SELECTOBJECT, ENHMETA_STOCK_OBJECT | 99));
  // The three lists grow together, one entry per record, so index n describes the table and the DC
  // just after record n.
  struct Seen {
    std::vector<BOOL> played;
    std::vector<HGDIOBJ> slot;
    std::vector<HGDIOBJ> selected;
  } seen;
  auto look = [](HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int count,
                 LPARAM data) -> int {
    auto* seen = reinterpret_cast<Seen*>(data);
    if (record->iType == EMR_HEADER || record->iType == EMR_EOF) return 1;
    seen->played.push_back(PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(count)));
    // Slot 1 is the one the test fills, replaces and empties.
    seen->slot.push_back(table->objectHandle[1]);
    seen->selected.push_back(GetCurrentObject(dc, OBJ_PEN));
    return 1;
  };
  Canvas canvas(4, 4);
  HENHMETAFILE metafile = builder.Open();
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, look, &seen, &kCanvasRect));
  DeleteEnhMetaFile(metafile);
  // Deleting a stock object is answered with TRUE, while selecting a stock number that does not
  // exist is refused.
  EXPECT_EQ(seen.played, (std::vector<BOOL>{TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE,
                                            FALSE, TRUE, FALSE}));
  // Records 0 and 2 create the two pens, so the slot holds red after the first and blue after the
  // third.
  HGDIOBJ red = seen.slot[0], blue = seen.slot[2];
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_NE(red, blue);
  EXPECT_EQ(seen.selected[1], red);
  EXPECT_EQ(seen.selected[2], red);   // still drawn with until another is selected
  // GetObjectType returns 0 for a handle that is no longer valid.
  EXPECT_EQ(GetObjectType(red), 0u);  // but its handle is gone
  EXPECT_EQ(seen.selected[3], blue);
  EXPECT_EQ(seen.selected[4], GetStockObject(BLACK_PEN));
  EXPECT_EQ(seen.slot[5], nullptr);
  EXPECT_EQ(GetObjectType(blue), 0u);
}

// Each malformed record is refused on its own; playing it changes nothing.
TEST(MetafileStatePlayback, MalformedRecordsAreRefused) {
  // Cuts the record short and writes the new length into nSize, which follows the 4-byte type. The
  // header is thus honest about the size, and what is refused is the missing field, not a wrong
  // length.
  auto truncated = [](std::vector<BYTE> bytes, size_t size) {
    bytes.resize(size);
    DWORD nSize = static_cast<DWORD>(size);
    std::memcpy(bytes.data() + 4, &nSize, sizeof nSize);
    return bytes;
  };
  auto bytesOf = [](const auto& record) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(bytes, bytes + sizeof record);
  };
  // Raises the stated size of the region data without adding any bytes.
  auto overstated = [](std::vector<BYTE> bytes, DWORD cbRgnData) {
    std::memcpy(bytes.data() + offsetof(EMREXTSELECTCLIPRGN, cbRgnData), &cbRgnData,
                sizeof cbRgnData);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> record;
  };
  // This record is 64 bytes, of which 48 are region data, so its own size used as the data size
  // reaches 16 bytes too far.
  const std::vector<BYTE> region = ClipRegion(RGN_AND, {{0, 0, 4, 4}});
  // Several numbers are picked for 32-bit overflow. A data size of 0xFFFFFFF0 plus the 16 bytes
  // before it wraps to 0, and 0x40000001 rectangles of 16 bytes wrap to 16, the size of the one
  // present. The lowest LONG has no positive counterpart. The singular matrix has the determinant
  // 1 * 4 - 2 * 2 = 0.
  const Case cases[] = {
      {"map mode without its mode", truncated(bytesOf(Mode(EMR_SETMAPMODE, MM_TEXT)), 8)},
      {"map mode out of range", bytesOf(Mode(EMR_SETMAPMODE, 9))},
      {"background mode out of range", bytesOf(Mode(EMR_SETBKMODE, 3))},
      {"raster operation out of range", bytesOf(Mode(EMR_SETROP2, 17))},
      {"fill mode out of range", bytesOf(Mode(EMR_SETPOLYFILLMODE, 0))},
      {"stretch mode out of range", bytesOf(Mode(EMR_SETSTRETCHBLTMODE, 5))},
      {"clip path mode out of range", bytesOf(Mode(EMR_SELECTCLIPPATH, 6))},
      {"scale by a zero denominator", bytesOf(Scale(EMR_SCALEVIEWPORTEXTEX, 1, 0, 1, 1))},
      {"world transform that is singular", bytesOf(SetWorld({1, 2, 2, 4, 0, 0}))},
      {"world transform modified by an unknown mode", bytesOf(ModifyWorld({1, 0, 0, 1, 0, 0}, 5))},
      {"world transform truncated", truncated(bytesOf(SetWorld({1, 0, 0, 1, 0, 0})), 20)},
      {"restore of the current state", bytesOf(Restore(0))},
      {"restore beyond the playback's saves", bytesOf(Restore(-1))},
      {"restore of the farthest state", bytesOf(Restore(-2147483647 - 1))},
      {"pattern brush from a handle", bytesOf(Brush(1, BS_PATTERN, 0, 0x1234))},
      {"DIB pattern brush from an address", bytesOf(Brush(1, BS_DIBPATTERNPT, 0, 0x1234))},
      {"pen of an unknown style", bytesOf(Pen(1, 9, 1, 0))},
      {"pen style entries beyond the record",
       truncated(ExtPen(1, PS_GEOMETRIC | PS_USERSTYLE, 2, 0, {4, 4}),
                 offsetof(EMREXTCREATEPEN, elp) + offsetof(EXTLOGPEN32, elpStyleEntry) + 4)},
      {"pen without its style entry count",
       truncated(ExtPen(1, PS_GEOMETRIC, 2, 0, {}), offsetof(EMREXTCREATEPEN, elp) + 8)},
      {"clip region data beyond the record", overstated(region, DWORD(region.size()))},
      {"clip region data of many bytes", overstated(region, 0xFFFFFFF0u)},
      {"clip region with more rectangles than its data", ClipRegion(RGN_AND, {{0, 0, 4, 4}}, 2)},
      {"clip region with a count that overflows", ClipRegion(RGN_AND, {{0, 0, 4, 4}}, 0x40000001)},
      {"clip region mode out of range", ClipRegion(0, {{0, 0, 4, 4}})},
      {"no clip region for a combining mode", ClipRegion(RGN_AND, {})},
      {"clip region record without its mode",
       truncated(ClipRegion(RGN_COPY, {}), offsetof(EMREXTSELECTCLIPRGN, iMode))},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Canvas canvas(4, 4);
    MetafileBuilder builder = CanvasMetafile();
    // Slot 1 exists and is empty, so a pen or brush record aimed at it is refused for its contents
    // and not for its index.
    builder.Handles(2);
    // The starting values are ones the checks below reject, apart from the null slot. If the
    // callback never ran, the test would fail.
    struct Probe {
      const std::vector<BYTE>* record;
      BOOL played = TRUE;
      HGDIOBJ slot = nullptr;
      XFORM world{};
      int clipKind = 0;
    } probe{&test.record};
    // The bad record is not put into the metafile. It is played by hand at the end record, so its
    // false sizes cannot disturb the walk through the metafile, while the DC and handle table are
    // those of a real playback.
    auto look = [](HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int count,
                   LPARAM data) -> int {
      if (record->iType != EMR_EOF) return 1;
      auto* probe = reinterpret_cast<Probe*>(data);
      // Records are 4-byte aligned in a metafile.
      std::vector<DWORD> aligned((probe->record->size() + 3) / 4);
      std::memcpy(aligned.data(), probe->record->data(), probe->record->size());
      probe->played = PlayEnhMetaFileRecord(
          dc, table, reinterpret_cast<const ENHMETARECORD*>(aligned.data()), UINT(count));
      probe->slot = table->objectHandle[1];
      GetWorldTransform(dc, &probe->world);
      RECT box;
      probe->clipKind = GetClipBox(dc, &box);
      return 1;
    };
    HENHMETAFILE metafile = builder.Open();
    EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, look, &probe, &kCanvasRect));
    DeleteEnhMetaFile(metafile);
    EXPECT_FALSE(probe.played);
    EXPECT_EQ(probe.slot, nullptr);
    EXPECT_EQ(probe.world.eM11, 1.0f);
    EXPECT_EQ(probe.world.eM12, 0.0f);
    // The clip is still one plain rectangle. A clip emptied by a refused record would be reported
    // as NULLREGION.
    EXPECT_EQ(probe.clipKind, SIMPLEREGION);
  }
}

}  // namespace
