// Paths, clips, text and escapes as the player replays them: the GDI calls a path becomes on a
// recording DC (flushes, segment calls, the rectangle painted directly), the clip regions the
// clip records build and select, and the escapes the tests' printer receives in a whole job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/testing/printer-log.h"
#include "player/testing/player-fixture.h"

namespace player_tests {
namespace {

// Appends the object representation of `value` as it stands, so the argument's type decides how
// many bytes land in the record. That is why counts and lengths are cast to DWORD at the calls: a
// bare size_t would be eight bytes in a 64-bit build and shift everything behind it.
template <class T>
void Put(std::string* bytes, const T& value) {
  bytes->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// One PathData chunk of 28.4 points (absolute; the deltas are taken here from `previous`, which
// a figure's start resets), its segment count stored as the width-3 value `stored`.
std::string Chunk(BYTE flags, DWORD stored, const std::vector<POINT>& points, POINT* previous) {
  std::string bytes;
  // The chunk's first byte says that a flags byte follows and that the segment count is a full
  // DWORD, whatever its value, so small and wrapped counts take the same form.
  bytes += char(kPathChunkHasFlags | (kPathCountDword << kPathChunkWidthShift));
  bytes += char(flags);
  Put(&bytes, stored);
  // With `previous` at zero the figure's first delta is the absolute point itself. Without a reset
  // the deltas would go on from the last point of the figure before.
  if (flags & PD_BEGINSUBPATH) *previous = {0, 0};
  // A group holds at most kPathGroupMaxPoints points and has a leading byte of its own; a longer
  // figure goes on in further groups of the same chunk. `previous` is not reset between groups, so
  // the deltas run on across them.
  for (size_t at = 0; at < points.size(); at += kPathGroupMaxPoints) {
    size_t group = std::min<size_t>(kPathGroupMaxPoints, points.size() - at);
    // The group's size is stored less one, so a group of one point stores 0. An empty group cannot
    // be written, nor does the loop make one.
    bytes += char(kPathGroupFixed | (kPathDeltaDwords << kPathGroupClassShift) |
                  ((group - 1) << kPathGroupCountShift));
    // Each delta is written as two full LONGs, the form the group byte announces, and is relative
    // to the point just before it.
    for (size_t i = at; i < at + group; ++i) {
      Put(&bytes, LONG(points[i].x - previous->x));
      Put(&bytes, LONG(points[i].y - previous->y));
      *previous = points[i];
    }
  }
  return bytes;
}

// A figure of lines: a move and `points.size() - 1` lines, closed or open.
std::string LineFigure(const std::vector<POINT>& points, bool closed, POINT* previous) {
  // Both flags are set because the whole figure goes into one chunk: it begins and ends there.
  BYTE flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | (closed ? PD_CLOSEFIGURE : 0);
  // The stored count is the segments less one. Four points are a move and three lines, stored as
  // 2. The function needs at least two points: a single one would wrap to 0xFFFFFFFF, the value
  // that stands for no segments.
  return Chunk(flags, DWORD(points.size() - 2), points, previous);
}

// A figure of Bezier curves: a move and three points a curve.
std::string BezierFigure(const std::vector<POINT>& points, bool closed, POINT* previous) {
  BYTE flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS | (closed ? PD_CLOSEFIGURE : 0);
  // As for lines, the count is stored less one, here in curves: seven points are a move and two
  // curves, (7 - 1) / 3 - 1 = 1. The points must number one more than a multiple of three, or the
  // division drops the remainder.
  return Chunk(flags, DWORD((points.size() - 1) / 3 - 1), points, previous);
}

// Puts the chunks' length in bytes, not their number, ahead of them. An empty string gives a
// length of 0, a path without figures, which the clip tests use to have a drawing that merely
// names a clip.
std::string PathData(const std::string& chunks) {
  std::string bytes;
  Put(&bytes, DWORD(chunks.size()));
  return bytes + chunks;
}

// Lays out a path record: the type byte, the fixed head, then the path data with its length.
// `clip` is the key of the clip the drawing is made in, or 0 for the cell's own region. The fill
// mode is alternate in every record built here.
std::string PathRecord(BYTE parts, WORD mix, DWORD pen, DWORD brush, DWORD clip,
                       const std::string& chunks) {
  std::string bytes(1, char(JR_PATH));
  PathRecordHead head{parts, mix, pen, brush, clip, kPathFillAlternate};
  Put(&bytes, head);
  return bytes + PathData(chunks);
}

// `key` must be the offset at which the record will stand, so take it from Next() before building
// the record. With `counted` false the single-rectangle kind is written, which has no count field;
// pass exactly one rectangle then, since nothing in the record would tell of more.
std::string ClipRects(DWORD key, const std::vector<RECT>& rects, bool counted = true) {
  std::string bytes(1, char(JR_CLIP));
  ClipRecordHead head{BYTE(counted ? kClipKindRects : kClipKindRect), key};
  Put(&bytes, head);
  if (counted) Put(&bytes, DWORD(rects.size()));
  for (const RECT& rect : rects) Put(&bytes, rect);
  return bytes;
}

// A clip given by a path: the same head as a rectangle clip, then the path data in the form a
// drawing has it.
std::string ClipPath(DWORD key, const std::string& chunks) {
  std::string bytes(1, char(JR_CLIP));
  ClipRecordHead head{kClipKindPath, key};
  Put(&bytes, head);
  return bytes + PathData(chunks);
}

// `typed` is false for the entries played ahead of the document, which start directly with the
// head and have no record type byte. The head holds the data's length, so an escape without data
// is just a head with length 0.
std::string EscapeRecord(WORD escape, const std::string& data, bool typed = true) {
  std::string bytes = typed ? std::string(1, char(JR_ESCAPE)) : std::string();
  EscapeRecordHead head{escape, DWORD(data.size())};
  Put(&bytes, head);
  return bytes + data;
}

// 28.4 of whole units.
POINT Fix(LONG x, LONG y) { return {x * kPathFixedOne, y * kPathFixedOne}; }

// A journal of records played one after another on a recording DC mapped one logical unit to a
// device unit, and what the DC recorded.
class RecordingPlay {
 public:
  // Records are placed behind a few bytes of padding so that no key is 0; Key(n) is where the
  // n-th added record starts.
  RecordingPlay() : bytes_(16, '\0') {}
  // Returns the record's offset in the journal, which is also its key. The first record added
  // lands at 16, behind the padding.
  DWORD Add(const std::string& record) {
    DWORD key = DWORD(bytes_.size());
    bytes_ += record;
    return key;
  }
  // The offset the next record will get. Clips and fonts hold their own offset, so it is needed
  // before the record can be built and added.
  DWORD Next() const { return DWORD(bytes_.size()); }

  // Plays every record; the context's state is as the play left it until the next Play.
  int Play(int pathSupport, DWORD cellFlags = 0, LONG rotationExtent = 0) {
    // Zeros where a trailer would stand: the records are the file from its start.
    open_ = std::make_unique<OpenContext>(bytes_ + std::string(sizeof(JournalTrailer), '\0'));
    player::PlayerContext& context = open_->context;
    // A metafile DC without a file name keeps its records in memory, where Calls() reads them
    // back. Nothing is drawn on a device.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    context.printerDC = dc;
    context.cellOpen = 1;
    context.pathSupport = pathSupport;
    context.cellFlags = cellFlags;
    context.rotationExtent = rotationExtent;
    // In MM_ISOTROPIC the window extent has to be set before the viewport extent, because GDI
    // adjusts the viewport to the window when it is set. Equal extents of 1000 make one logical
    // unit one device unit.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, 1000, 1000, nullptr);
    // The cell is smaller than the 1000-unit window, so a test can tell a clip cut to the cell,
    // ending at 800, from one that was not. SelectClipRgn works on a copy, so the context's handle
    // stays valid as the region of the cell.
    context.cellClip = CreateRectRgn(0, 0, 800, 800);
    SelectClipRgn(dc, context.cellClip);
    // Starts behind the 16 bytes of padding, at the first record added.
    player::SeekJournal(context.journalFile, &context, 16, FILE_BEGIN);
    // Stops at the first error or where the added records end. The zeros behind them are in the
    // file but are not dispatched as records.
    while (!context.error &&
           player::TellJournal(context.journalFile, &context) < LONG(bytes_.size()))
      player::DispatchRecord(&context);
    return context.error;
  }
  player::PlayerContext& context() { return open_->context; }
  // The device box of the clip in force, or an empty box when nothing can be drawn.
  RECT ClipBox() {
    // GetClipRgn fills a region that must exist already, hence the empty one made first. It
    // returns 1 when the DC has a clip region; otherwise `box` keeps its zeros.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetClipRgn(context().printerDC, region) == 1) GetRgnBox(region, &box);
    DeleteObject(region);
    return box;
  }
  // The drawing calls recorded: "POLYDRAW 255", "POLYLINETO 3", "MOVETOEX", "CLOSEFIGURE", ...
  std::vector<std::string> Calls() {
    // Closing the metafile ends the DC, so the context's handle is cleared first and no longer
    // names it. Whatever asks the DC, such as ClipBox(), has to come before this, and it can be
    // called once for each Play().
    HDC dc = context().printerDC;
    context().printerDC = nullptr;
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    std::vector<std::string> calls;
    // The first call, without a buffer, gives the size; the second copies the records. The bytes
    // are then a copy, so the metafile can be deleted before they are walked.
    UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::vector<BYTE> bits(size);
    GetEnhMetaFileBits(metafile, size, bits.data());
    DeleteEnhMetaFile(metafile);
    for (size_t at = 0; at + sizeof(EMR) <= bits.size();) {
      const auto* emr = reinterpret_cast<const EMR*>(bits.data() + at);
      // A record is never smaller than its own header. A size of 0 would leave `at` where it is
      // and loop for ever.
      if (emr->nSize < sizeof(EMR)) break;
      const BYTE* record = bits.data() + at;
      // Reads the point count through EMRPOLYLINE for the PolyDraw, polyline and Bezier records
      // alike: in each of them `cptl` stands at the same place, behind the header and the bounds,
      // in the 16-bit forms too.
      auto count = [&] {
        return std::to_string(reinterpret_cast<const EMRPOLYLINE*>(record)->cptl);
      };
      switch (emr->iType) {
        // GDI records the 16-bit form when the coordinates fit in it. Both forms get the same name
        // here, so the expected calls do not depend on how large a test's coordinates are; the
        // types and points are kept aside for closer checks.
        case EMR_POLYDRAW:
        case EMR_POLYDRAW16:
          calls.push_back("POLYDRAW " + count());
          polyDrawTypes_.push_back(PolyDrawTypes(record, emr->iType == EMR_POLYDRAW16));
          polyDrawPoints_.push_back(PolyDrawPoints(record, emr->iType == EMR_POLYDRAW16));
          break;
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
          calls.push_back("POLYLINETO " + count());
          break;
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16:
          calls.push_back("POLYBEZIERTO " + count());
          break;
        case EMR_MOVETOEX:
          calls.push_back("MOVETOEX");
          break;
        case EMR_CLOSEFIGURE:
          calls.push_back("CLOSEFIGURE");
          break;
        case EMR_BEGINPATH:
          calls.push_back("BEGINPATH");
          break;
        case EMR_ENDPATH:
          calls.push_back("ENDPATH");
          break;
        case EMR_ABORTPATH:
          calls.push_back("ABORTPATH");
          break;
        case EMR_FILLPATH:
          calls.push_back("FILLPATH");
          break;
        case EMR_STROKEPATH:
          calls.push_back("STROKEPATH");
          break;
        case EMR_STROKEANDFILLPATH:
          calls.push_back("STROKEANDFILLPATH");
          break;
        case EMR_BITBLT:
          calls.push_back("BITBLT");
          break;
        case EMR_SELECTCLIPPATH:
          calls.push_back("SELECTCLIPPATH");
          break;
        // Gives the number of characters and the reference point, with a word for each option that
        // is set, so a plain string at (50, 60) reads "EXTTEXTOUTW 2 at 50,60".
        case EMR_EXTTEXTOUTW: {
          const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
          char line[96];
          snprintf(line, sizeof line, "EXTTEXTOUTW %u at %d,%d%s%s", unsigned(text->emrtext.nChars),
                   int(text->emrtext.ptlReference.x), int(text->emrtext.ptlReference.y),
                   (text->emrtext.fOptions & ETO_GLYPH_INDEX) ? " glyphs" : "",
                   (text->emrtext.fOptions & ETO_OPAQUE) ? " opaque" : "");
          calls.push_back(line);
          break;
        }
        // Shows the translation alone, rounded to whole units, which is where a glyph's origin
        // lands. The matrix's other four values are left out, so a test cannot see a wrong turn or
        // scale here.
        case EMR_SETWORLDTRANSFORM: {
          const XFORM& xform = reinterpret_cast<const EMRSETWORLDTRANSFORM*>(record)->xform;
          char line[96];
          snprintf(line, sizeof line, "SETWORLDTRANSFORM %.0f,%.0f", double(xform.eDx),
                   double(xform.eDy));
          calls.push_back(line);
          break;
        }
        case EMR_MODIFYWORLDTRANSFORM:
          calls.push_back("MODIFYWORLDTRANSFORM");
          break;
        // Other records, such as the header, selected objects and mapping changes, are passed
        // over, so the lists compared hold drawing, path and transform calls only.
        default:
          break;
      }
      // nSize covers the whole record with its variable part, so it leads straight to the next
      // header.
      at += emr->nSize;
    }
    return calls;
  }
  // The point types of each PolyDraw, in order (after Calls).
  const std::vector<std::vector<BYTE>>& polyDrawTypes() const { return polyDrawTypes_; }
  // Their points, in the logical units they were given in.
  const std::vector<std::vector<POINT>>& polyDrawPoints() const { return polyDrawPoints_; }

 private:
  // The type bytes follow the last point, so where they start depends on the size of a point: 4
  // bytes in the small form, 8 in the other. For 12 small points they begin 48 bytes after the
  // first point.
  static std::vector<BYTE> PolyDrawTypes(const BYTE* record, bool small) {
    DWORD count = reinterpret_cast<const EMRPOLYDRAW*>(record)->cptl;
    size_t points = offsetof(EMRPOLYDRAW, aptl);
    const BYTE* types = record + points + count * (small ? sizeof(POINTS) : sizeof(POINTL));
    return std::vector<BYTE>(types, types + count);
  }

  // Widens either form to POINT, so the tests compare the same values whichever one GDI chose.
  static std::vector<POINT> PolyDrawPoints(const BYTE* record, bool small) {
    DWORD count = reinterpret_cast<const EMRPOLYDRAW*>(record)->cptl;
    const BYTE* at = record + offsetof(EMRPOLYDRAW, aptl);
    std::vector<POINT> points;
    for (DWORD i = 0; i < count; ++i) {
      if (small) {
        const auto* p = reinterpret_cast<const POINTS*>(at) + i;
        points.push_back({p->x, p->y});
      } else {
        const auto* p = reinterpret_cast<const POINTL*>(at) + i;
        points.push_back({p->x, p->y});
      }
    }
    return points;
  }

  // The journal as built so far, padding included; offsets into it are the records' keys.
  std::string bytes_;
  // Owns the context and its open journal file. It is replaced by the next Play(), so references
  // taken from context() do not outlive that.
  std::unique_ptr<OpenContext> open_;
  // Filled by Calls(), one entry for each PolyDraw, and empty until then. Both lists are added to
  // and never cleared.
  std::vector<std::vector<BYTE>> polyDrawTypes_;
  std::vector<std::vector<POINT>> polyDrawPoints_;
};

// The foreground mix is in the low byte and the background mix in the high one. A test that wants
// a transparent background replaces the high byte with R2_NOP.
constexpr WORD kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// The same mix under the name the text records use.
constexpr WORD kCopyPenMix = kCopyPen;
// A solid black brush, given by its colour.
constexpr DWORD kBlackBrush = kJournalSolidBrushBit | 0x000000;

// A font record of `face` at `key` (own offset; 0 for an inline one), `height` device units high,
// with the transform when given, and the baseline vector of the text that introduced it.
std::string FontRecord(DWORD key, const std::u16string& face, LONG height,
                       const FontRecordTransform* transform = nullptr, POINT baseline = {100, 0},
                       const std::vector<WORD>& glyphs = {}) {
  std::string bytes(1, char(JR_FONT));
  FontRecordHead head{};
  head.dwOwnOffset = key;
  // The remaining fields stay zero from the initialiser, so a field not named here is 0 in every
  // font record the tests build.
  head.lEmHeight = height;
  head.lBaselineX = baseline.x;
  head.lBaselineY = baseline.y;
  head.lXAxisX = 10;
  head.wWeight = FW_NORMAL;
  head.wStyle = kFontStyleRegular;
  head.bOutPrecision = kFontOutPrecisionTrueType;
  head.bQuality = kFontQuality;
  // The name's length counts UTF-16 units, while the bytes appended below are twice that. Being a
  // BYTE, it limits a face name to 255 units.
  head.cchFamilyName = BYTE(face.size());
  head.fTransform = transform ? 1 : 0;
  // Giving glyph codes is what makes the record one of a device font; without them both the flag
  // and the count are 0.
  head.fDeviceFont = glyphs.empty() ? 0 : 1;
  head.cGlyphCodes = BYTE(glyphs.size());
  Put(&bytes, head);
  // The variable parts follow the head in a fixed order: the name without a terminator, the glyph
  // codes, then the transform. Their presence and lengths are known from the head alone, so the
  // order here and the fields above must agree.
  bytes.append(reinterpret_cast<const char*>(face.data()), face.size() * 2);
  for (WORD glyph : glyphs) Put(&bytes, glyph);
  if (transform) Put(&bytes, *transform);
  return bytes;
}

// A text record of `codes` at (x, y) with their advances.
std::string TextRecord(DWORD font, POINT at, const std::u16string& codes,
                       const std::vector<LONG>& advances, WORD accelerator = 0) {
  std::string bytes(1, char(JR_TEXT));
  // The count is in characters and serves for the codes and the advances both, so `advances` must
  // hold one entry for each code. The flag kTextAdvances tells the reader that the advances follow
  // the codes.
  TextRecordHead head{font,        at.x, at.y,     DWORD(codes.size()), 0,
                      kCopyPenMix, 0,    0xFFFFFF, kTextAdvances,       accelerator};
  Put(&bytes, head);
  bytes.append(reinterpret_cast<const char*>(codes.data()), codes.size() * 2);
  for (LONG advance : advances) Put(&bytes, advance);
  return bytes;
}

class PathReplayTest : public testing::Test {
 protected:
  // Runs before each test, so the tests that open a printer DC or play a whole job find the
  // printer installed.
  void SetUp() override { InstallPrinter(); }
};

TEST_F(PathReplayTest, ALongPathIsDrawnInFlushesOf255PointsKeepingCurvesWhole) {
  // 600 points on 12 rows are a move and 599 lines, drawn as 255 + 255 + 90. 601 points are a move
  // and 200 curves; a flush ends on a whole curve, so the first takes 1 + 84 * 3 = 253 points, the
  // next 85 * 3 = 255 and the last 31 * 3 = 93.
  std::vector<POINT> lines, curves;
  for (LONG i = 0; i < 600; ++i) lines.push_back(Fix(i % 50, i / 50));
  for (LONG i = 0; i < 601; ++i) curves.push_back(Fix(i % 40, 100 + i / 40));
  POINT previous{};
  RecordingPlay play;
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, 0, LineFigure(lines, false, &previous)));
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, 0, BezierFigure(curves, true, &previous)));
  ASSERT_EQ(play.Play(-1), 0);
  // The window is back at its own scale after each path.
  SIZE window{};
  // Starts away from the expected 0, so the check below fails if the call leaves it unset.
  POINT origin{1, 1};
  GetWindowExtEx(play.context().printerDC, &window);
  GetWindowOrgEx(play.context().printerDC, &origin);
  EXPECT_EQ(window.cx, 1000);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(play.context().rotationExtent, 0);
  EXPECT_EQ(play.Calls(), (std::vector<std::string>{"BEGINPATH", "POLYDRAW 255", "POLYDRAW 255",
                                                    "POLYDRAW 90", "ENDPATH", "STROKEPATH",
                                                    // a move and 84 curves, 85 curves, the last 31
                                                    "BEGINPATH", "POLYDRAW 253", "POLYDRAW 255",
                                                    "POLYDRAW 93", "ENDPATH", "STROKEPATH"}));
  // The types are there only because Calls() has run just above. Entries 0 to 2 belong to the
  // lines and 3 to 5 to the curves.
  const auto& types = play.polyDrawTypes();
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(types[0][0], PT_MOVETO);
  // A flush after the first goes on from the current point: it starts with a line or a curve, not
  // with a move that would break the figure in two.
  EXPECT_EQ(types[1][0], PT_LINETO);
  EXPECT_EQ(types[3][0], PT_MOVETO);
  for (size_t i = 1; i < 253; ++i) EXPECT_EQ(types[3][i], PT_BEZIERTO) << i;
  EXPECT_EQ(types[4][0], PT_BEZIERTO);
  // The close flag belongs to the figure's last point, so it appears in the last flush and is
  // joined to the point's own type.
  EXPECT_EQ(types[5].back(), PT_BEZIERTO | PT_CLOSEFIGURE);
}

TEST_F(PathReplayTest, TheDriversPathAnswerChoosesSegmentCallsOrPolyDraw) {
  struct Case {
    int answer;
    std::vector<std::string> calls;
  };
  // With 1 each figure becomes a move and one call for its segments, so a figure's first point is
  // in MOVETOEX and four corners leave POLYLINETO 3. With -1 the three figures go out together: 4
  // + 7 + 1 = 12 points.
  const Case cases[] = {
      {1,
       {"BEGINPATH", "MOVETOEX", "POLYLINETO 3", "CLOSEFIGURE", "MOVETOEX", "POLYBEZIERTO 6",
        "MOVETOEX", "ENDPATH", "STROKEPATH"}},
      {-1, {"BEGINPATH", "POLYDRAW 12", "ENDPATH", "STROKEPATH"}},
  };
  for (const Case& c : cases) {
    POINT previous{};
    std::string chunks =
        LineFigure({Fix(10, 10), Fix(90, 10), Fix(90, 90), Fix(10, 90)}, true, &previous) +
        BezierFigure({Fix(100, 100), Fix(110, 90), Fix(120, 90), Fix(130, 100), Fix(140, 110),
                      Fix(150, 110), Fix(160, 100)},
                     false, &previous) +
        // A figure of a single point stores the count 0xFFFFFFFF: no segments.
        Chunk(PD_BEGINSUBPATH | PD_ENDSUBPATH, 0xFFFFFFFF, {Fix(200, 200)}, &previous);
    RecordingPlay play;
    play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, 0, chunks));
    ASSERT_EQ(play.Play(c.answer), 0) << c.answer;
    EXPECT_EQ(play.Calls(), c.calls) << c.answer;
  }
}

TEST_F(PathReplayTest, TheDriverIsAskedOnceWhetherItTakesSegments) {
  struct Case {
    bool segments;  // the printer answers 1
    int stored;
  };
  for (Case c : {Case{true, 1}, Case{false, -1}}) {
    // The file makes the tests' printer answer 1 to the path query. Without it the answer is the
    // other one, which the context stores as -1.
    if (c.segments) WriteRootFile(player_fixture::kPathSegmentsSwitchPath, "1");
    POINT previous{};
    std::string path =
        PathRecord(kPathStroke, kCopyPen, 0, 0, 0,
                   LineFigure({Fix(10, 10), Fix(90, 10), Fix(90, 90)}, false, &previous));
    // The same path twice: the second one has to use the answer stored by the first, which is what
    // the count below shows.
    std::string bytes = std::string(16, '\0') + path + path + std::string(24, '\0');
    OpenContext open(bytes);
    player::PlayerContext& context = open.context;
    // A real DC on the tests' printer, since a metafile DC would not bring the query to the driver
    // whose log is read.
    context.printerDC = CreateDCW(u"winspool", kPrinter, nullptr, nullptr);
    ASSERT_NE(context.printerDC, nullptr);
    context.cellOpen = 1;
    // Emptied after the DC is made, so the log holds just what the two records cause.
    ClearPrinterOutput();
    player::SeekJournal(context.journalFile, &context, 16, FILE_BEGIN);
    EXPECT_EQ(player::DispatchRecord(&context), 0);
    EXPECT_EQ(player::DispatchRecord(&context), 0);
    EXPECT_EQ(context.pathSupport, c.stored);
    size_t asked = 0;
    for (const std::string& line : player_fixture::PrinterLog())
      if (line == "DrvEscape 15210 ") ++asked;
    EXPECT_EQ(asked, 1u);
    // Removed so the second case, and tests that run later, get the printer's usual answer.
    DeleteFileW(player_fixture::kPathSegmentsSwitchPath);
  }
}

TEST_F(PathReplayTest, ClipRecordsBuildTheirRegionOnceAndKeepItInTheCell) {
  RecordingPlay play;
  // Kind 1 and kind 3 (two rectangles, one reaching out of the cell's 800 x 800).
  DWORD single = play.Next();
  play.Add(ClipRects(single, {{10, 20, 110, 220}}, false));
  DWORD several = play.Next();
  play.Add(ClipRects(several, {{0, 0, 100, 100}, {700, 700, 900, 900}}));
  // A path without figures draws nothing but still has its clip selected. Clip records on their
  // own build a region; it is a drawing's key that selects it.
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, several, ""));
  ASSERT_EQ(play.Play(-1), 0);
  // The second record replaced the first as the built clip, so the key is that of the last one.
  EXPECT_EQ(play.context().builtClipKey, several);
  EXPECT_EQ(play.context().selectedClipKey, several);
  // The box spans both rectangles, from 0 to 900, and is cut to 800 by the cell.
  RECT box = play.ClipBox();
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 800);  // cut to the cell
  EXPECT_EQ(box.bottom, 800);
}

TEST_F(PathReplayTest, AClipRecordOfTheBuiltKeyIsReadOverAndNothingIsRebuilt) {
  RecordingPlay play;
  DWORD key = play.Next();
  // The key stays the first copy's offset in both places, although the second copy stands further
  // on in the journal.
  std::string clip = ClipRects(key, {{10, 20, 110, 220}});
  play.Add(clip);
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, key, ""));
  // The same clip again (as a page printed later refers back to it), then a drawing without.
  play.Add(clip);
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, 0, ""));
  // Reading over the second copy must consume exactly its length: a wrong one would have the next
  // record read from the wrong place.
  ASSERT_EQ(play.Play(-1), 0);
  EXPECT_EQ(play.context().builtClipKey, key);
  EXPECT_EQ(play.context().selectedClipKey, 0u);
  // Selecting the cell's own region for key 0 leaves the built region alive, so a later drawing
  // with its key can use it without building it again.
  HRGN built = play.context().clipRegion;
  ASSERT_NE(built, nullptr);
  RECT box{};
  GetRgnBox(built, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  // Key 0: the cell's own region.
  box = play.ClipBox();
  EXPECT_EQ(box.right, 800);
}

TEST_F(PathReplayTest, AClipPathIsSelectedWithinTheCell) {
  RecordingPlay play;
  DWORD key = play.Next();
  POINT previous{};
  // The figure reaches to x = 950, beyond the cell, so the right edge of 800 checked below comes
  // from the cell and the other three edges from the path.
  play.Add(ClipPath(key, LineFigure({Fix(50, 60), Fix(950, 60), Fix(950, 300), Fix(50, 300)}, true,
                                    &previous)));
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, key, ""));
  ASSERT_EQ(play.Play(-1), 0);
  EXPECT_EQ(play.context().selectedClipKey, key);
  // A clip path is selected but does not count as a built region, so the built key keeps its
  // starting value of 0.
  EXPECT_EQ(play.context().builtClipKey, 0u);
  RECT box = play.ClipBox();
  EXPECT_EQ(box.left, 50);
  EXPECT_EQ(box.top, 60);
  EXPECT_EQ(box.right, 800);
  EXPECT_EQ(box.bottom, 300);
  // Has to follow ClipBox(), because it closes the DC the box is asked from.
  std::vector<std::string> calls = play.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SELECTCLIPPATH"), calls.end());
}

TEST_F(PathReplayTest, AClipOfNoRectanglesBuildsNothing) {
  RecordingPlay play;
  DWORD key = play.Next();
  play.Add(ClipRects(key, {{10, 20, 110, 220}}));
  DWORD empty = play.Next();
  // The count is 0 and no rectangles follow. The record is read without an error and leaves the
  // region and key built before it as they were.
  play.Add(ClipRects(empty, {}));
  // The region built before still serves its own key.
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, key, ""));
  ASSERT_EQ(play.Play(-1), 0);
  EXPECT_EQ(play.context().builtClipKey, key);
  RECT box = play.ClipBox();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 220);
}

TEST_F(PathReplayTest, MalformedRecordsEndWithAnError) {
  struct Case {
    const char* what;
    std::string record;
  };
  // 0x10000000 rectangles of 16 bytes are 2^32 bytes, which is 0 in 32 bits. A check made on the
  // multiplied size alone would take the count for an empty list.
  std::string longCount(1, char(JR_CLIP));
  Put(&longCount, ClipRecordHead{kClipKindRects, 16});
  Put(&longCount, DWORD(0x10000000));
  std::string longPath(1, char(JR_PATH));
  Put(&longPath, PathRecordHead{kPathStroke, kCopyPen, 0, 0, 0, 0});
  // A length close to the top of 32 bits: added to an offset it wraps round to a small value, and
  // read as a signed number it is -16.
  Put(&longPath, DWORD(0xFFFFFFF0));
  // The path's length of 2 is right for the data that follows; it is the chunk inside that ends
  // before the parts it announces. The length is given to the string explicitly, so it does not
  // depend on a terminator.
  std::string badChunk = PathRecord(kPathStroke, kCopyPen, 0, 0, 0, std::string("\x07\x01", 2));
  std::string longEscape(1, char(JR_ESCAPE));
  // The largest positive LONG, so the length is not caught by a test for negative values.
  Put(&longEscape, EscapeRecordHead{4660, 0x7FFFFFFF});
  std::string shortFace = EscapeRecord(kEscapeDownloadFace, std::string(4, '\0'));
  std::string badKind(1, char(JR_CLIP));
  Put(&badKind, ClipRecordHead{2, 16});
  const Case cases[] = {
      {"a clip counting more rectangles than the journal holds", longCount},
      {"a path longer than the journal", longPath},
      {"a path chunk cut short", badChunk},
      {"an escape longer than the journal", longEscape},
      {"a font download escape without its data", shortFace},
      {"a clip of an unknown kind", badKind},
  };
  for (const Case& c : cases) {
    RecordingPlay play;
    play.Add(c.record);
    // The error ends the loop in Play(), which returns it: the record is refused with 1 and
    // nothing behind it is played.
    EXPECT_EQ(play.Play(-1), 1) << c.what;
  }
}

// --- Whole jobs on the tests' printer ---

const std::u16string kLanguageModule =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

// Writes the journal to the file the command line names and runs the player's entry point in this
// process; the result is its exit code, 0 for a job played through. The ANSI command line is made
// by narrowing each character, which holds for ASCII paths only.
int PlayJournal(const TestJournal& journal) {
  WriteRootFile(JournalPath(), journal.Bytes());
  std::u16string wide = u"VelmarQ.EXE -j\"" + JournalPath() + u"\" -l" + kLanguageModule;
  std::string ansi(wide.begin(), wide.end());
  return player::PlayerMain(GetModuleHandleW(nullptr), ansi.c_str(), wide.c_str());
}

// The log's escapes other than the job's own (page marks, cell notifications, sides, copies).
std::vector<std::string> RecordedEscapes() {
  std::vector<std::string> lines;
  for (const std::string& line : player_fixture::PrinterLog()) {
    if (line == "DrvStartDoc" || line.rfind("DrvFontManagement", 0) == 0) lines.push_back(line);
    if (line.rfind("DrvEscape ", 0) != 0) continue;
    // The number starts after the ten characters of "DrvEscape "; atoi stops at the space before
    // the data.
    int escape = atoi(line.c_str() + 10);
    // Drops the job's own escapes by their range but keeps the path query, which lies inside it,
    // so an unexpected query would show up in a test's list.
    if (escape >= 15200 && escape <= 15232 && escape != JFESC_QUERYPATHSUPPORT) continue;
    // Cuts the line to 40 characters, so an escape with 70,000 bytes of data can be compared by
    // its beginning.
    lines.push_back(line.substr(0, 40));
  }
  return lines;
}

TEST_F(PathReplayTest, EscapesReachTheDriverWholeAndInOrder) {
  TestJournal journal = PagesAtNaturalSize(1);
  // Before the document: two entries, played ahead of the document's start.
  journal.preDocumentEscapes = EscapeRecord(4661, "\x01\x02", false) +
                               EscapeRecord(4662, std::string(), false);
  // A pass-through beyond 65,535 bytes, then an escape that must be read where it stands.
  std::string big(70000, '\x5A');
  // If the big escape's length were cut to 16 bits, 70000 would become 4464 and the next record
  // would be read from the middle of the data. The two escapes behind it arrive just as written
  // only if the whole length was consumed.
  journal.pages[0].records = EscapeRecord(4660, big) + EscapeRecord(BEGIN_PATH, "") +
                             EscapeRecord(4663, "\x33");
  ASSERT_EQ(PlayJournal(journal), 0);
  std::vector<std::string> escapes = RecordedEscapes();
  // The 15 characters of "DrvEscape 4660 " and 13 bytes as hex pairs are 41 characters, enough to
  // fill the 40 that RecordedEscapes() keeps.
  std::string bigStart;
  for (int i = 0; i < 13; ++i) bigStart += "5A";
  std::vector<std::string> expected = {
      "DrvEscape 4661 0102",
      "DrvEscape 4662 ",
      "DrvStartDoc",
      "DrvStartDoc",  // the reset device's own start
      ("DrvEscape 4660 " + bigStart).substr(0, 40),
      "DrvEscape 4096 ",
      "DrvEscape 4663 33",
  };
  EXPECT_EQ(escapes, expected);
}

// W = 999: at 90 degrees (x, y) becomes (y, W - x), at 270 degrees (W - y, x).
constexpr LONG kExtent = 999;
// Both directions set the quarter-turn flag; the second flag tells 90 degrees from 270, which is
// the quarter turn without it.
constexpr DWORD kTurn90 = player::kPlayQuarterTurn | player::kPlayTurn90;
constexpr DWORD kTurn270 = player::kPlayQuarterTurn;

TEST_F(PathReplayTest, PathPointsTurnWithAQuarterTurnedCell) {
  struct Case {
    DWORD flags;
    POINT first, second;  // (20, 30) and (40, 30) turned, in sixteenths
  };
  // For W = 999 the point (20, 30) becomes (30, 979) at 90 degrees and (969, 20) at 270. Path
  // points are drawn in sixteenths of a unit, so the recorded values are (480, 15664) and (15504,
  // 320).
  const Case cases[] = {
      {kTurn90, {30 * 16, (kExtent - 20) * 16}, {30 * 16, (kExtent - 40) * 16}},
      {kTurn270, {(kExtent - 30) * 16, 20 * 16}, {(kExtent - 30) * 16, 40 * 16}},
  };
  for (const Case& c : cases) {
    RecordingPlay play;
    POINT previous{};
    play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, 0,
                        LineFigure({Fix(20, 30), Fix(40, 30)}, false, &previous)));
    ASSERT_EQ(play.Play(-1, c.flags, kExtent), 0);
    // The extent is back at its own scale.
    EXPECT_EQ(play.context().rotationExtent, kExtent);
    // Called for its side effect: it reads the metafile back and fills polyDrawPoints(). Its list
    // of names is not needed.
    play.Calls();
    ASSERT_EQ(play.polyDrawPoints().size(), 1u);
    const std::vector<POINT>& points = play.polyDrawPoints()[0];
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, c.first.x);
    EXPECT_EQ(points[0].y, c.first.y);
    EXPECT_EQ(points[1].x, c.second.x);
    EXPECT_EQ(points[1].y, c.second.y);
  }
}

TEST_F(PathReplayTest, TextTurnsWithAQuarterTurnedCell) {
  struct Case {
    DWORD flags;
    const char* second;  // the second glyph's translation
  };
  // The origin (200, 300) turns like a point, to (300, 799) and (699, 200); the baseline (3, 4)
  // as a direction, without W: (4, -3) and (-4, 3). The second glyph is 10 units along it.
  const Case cases[] = {
      {kTurn90, "SETWORLDTRANSFORM 308,793"},
      {kTurn270, "SETWORLDTRANSFORM 691,206"},
  };
  for (const Case& c : cases) {
    RecordingPlay play;
    DWORD font = play.Next();
    // The identity leaves the glyphs' shape alone. What matters is that the record has a
    // transform, because such a font is drawn glyph by glyph and each origin then shows as a world
    // transform.
    FontRecordTransform identity{1, 0, 0, 1};
    play.Add(FontRecord(font, u"Arial", 40, &identity, {300, 400}));
    play.Add(TextRecord(font, {200, 300}, u"ab", {10, 5}));
    ASSERT_EQ(play.Play(-1, c.flags, kExtent), 0);
    std::vector<std::string> calls = play.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.second), calls.end()) << c.second;
  }
}

TEST_F(PathReplayTest, ALoneFilledRectangleIsPaintedWithoutAPath) {
  struct Case {
    const char* what;
    bool painted;
    WORD mix;
    bool pathOpen;  // a BEGIN_PATH escape before it
    std::vector<POINT> points;
  };
  const std::vector<POINT> four = {Fix(10, 10), Fix(90, 10), Fix(90, 60), Fix(10, 60)};
  // A rectangle may also be written with its first corner repeated at the end. The fifth point has
  // to equal the first for the figure to count as one.
  std::vector<POINT> five = four;
  five.push_back(Fix(10, 10));
  // The last three cases each change one condition of the first, the mix, the open path or the
  // shape, and each of them alone is enough to have the figure drawn as a path.
  const Case cases[] = {
      {"four corners", true, kCopyPen, false, four},
      {"five points back at the first", true, kCopyPen, false, five},
      {"a transparent background", false, R2_COPYPEN | (R2_NOP << 8), false, four},
      {"an open path escape", false, kCopyPen, true, four},
      {"a slanted side",
       false,
       kCopyPen,
       false,
       {Fix(10, 10), Fix(90, 10), Fix(95, 60), Fix(10, 60)}},
  };
  for (const Case& c : cases) {
    POINT previous{};
    RecordingPlay play;
    // The escape opens a path on the device, and a rectangle painted directly would not become
    // part of it, so the figure has to go out as path calls.
    if (c.pathOpen) play.Add(EscapeRecord(BEGIN_PATH, ""));
    play.Add(
        PathRecord(kPathFill, c.mix, 0, kBlackBrush, 0, LineFigure(c.points, true, &previous)));
    ASSERT_EQ(play.Play(-1), 0) << c.what;
    std::vector<std::string> calls = play.Calls();
    // The whole list is compared, so a painted rectangle must leave one BITBLT and no path call
    // beside it.
    if (c.painted)
      EXPECT_EQ(calls, (std::vector<std::string>{"BITBLT"})) << c.what;
    else
      EXPECT_EQ(calls, (std::vector<std::string>{"BEGINPATH",
                                                 "POLYDRAW " + std::to_string(c.points.size()),
                                                 "ENDPATH", "FILLPATH"}))
          << c.what;
  }
}

TEST_F(PathReplayTest, ADrawingInAClipOfNoRectanglesDrawsNothing) {
  RecordingPlay play;
  DWORD key = play.Next();
  play.Add(ClipRects(key, {{10, 20, 110, 220}}));
  DWORD empty = play.Next();
  play.Add(ClipRects(empty, {}));
  play.Add(PathRecord(kPathStroke, kCopyPen, 0, 0, empty, ""));
  ASSERT_EQ(play.Play(-1), 0);
  // The empty clip becomes the selected one although it built no region. Drawing with the region
  // built before would show the drawing where its clip allows nothing.
  EXPECT_EQ(play.context().selectedClipKey, empty);
  RECT box = play.ClipBox();
  EXPECT_TRUE(IsRectEmpty(&box));
  // The region built before still belongs to its own key.
  EXPECT_EQ(play.context().builtClipKey, key);
}

TEST_F(PathReplayTest, AFontWithATransformDrawsGlyphByGlyphAlongItsBaseline) {
  RecordingPlay play;
  DWORD font = play.Next();
  FontRecordTransform turn{1, 0, 0, 1};
  play.Add(FontRecord(font, u"Arial", 40, &turn, {300, 400}));
  // Along (3, 4) / 5: 10 units (6, 8), then 25 more (15, 20).
  play.Add(TextRecord(font, {200, 300}, u"abc", {10, 25, 5}));
  ASSERT_EQ(play.Play(-1), 0);
  // Keeps the text and transform calls alone, so the list shows that each glyph is drawn at 0,0
  // under a translation of its own.
  std::vector<std::string> text;
  for (const std::string& call : play.Calls())
    if (call.rfind("EXTTEXTOUTW", 0) == 0 || call.rfind("SETWORLDTRANSFORM", 0) == 0 ||
        call == "MODIFYWORLDTRANSFORM")
      text.push_back(call);
  // The advances add up: the third glyph is 10 + 25 = 35 units along, (21, 28) from the start at
  // (200, 300). The last advance, 5, moves no glyph. One more transform call follows the last
  // glyph.
  EXPECT_EQ(text, (std::vector<std::string>{"SETWORLDTRANSFORM 200,300", "EXTTEXTOUTW 1 at 0,0",
                                            "SETWORLDTRANSFORM 206,308", "EXTTEXTOUTW 1 at 0,0",
                                            "SETWORLDTRANSFORM 221,328", "EXTTEXTOUTW 1 at 0,0",
                                            "MODIFYWORLDTRANSFORM"}));
}

TEST_F(PathReplayTest, TextIsDrawnAsGlyphIndicesWhenTheRecordSaysSo) {
  // The second value has other bits set but is not the glyph-index value, so its codes have to be
  // drawn as characters.
  for (WORD accelerator : {WORD(kTextGlyphIndices), WORD(0x00FF)}) {
    RecordingPlay play;
    DWORD font = play.Next();
    play.Add(FontRecord(font, u"Arial", 40));
    play.Add(TextRecord(font, {50, 60}, u"Hi", {20, 20}, accelerator));
    ASSERT_EQ(play.Play(-1), 0);
    std::vector<std::string> calls = play.Calls();
    std::string expected = std::string("EXTTEXTOUTW 2 at 50,60") +
                           (accelerator == kTextGlyphIndices ? " glyphs" : "");
    EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << accelerator;
  }
}

TEST_F(PathReplayTest, AFontDownloadWithItsFontInlinePlaysOnBehindIt) {
  TestJournal journal = PagesAtNaturalSize(1);
  std::string font = FontRecord(0, u"Arial", 50);
  // The last field is the size of the font record that follows the escape. The record is outside
  // the escape's own data, whose length covers this structure alone.
  DownloadFaceEscapeData face{0, 1, DWORD(font.size())};
  std::string data(reinterpret_cast<const char*>(&face), sizeof face);
  // The escape entries have no type byte, but the inline font record keeps its own. Its key of 0
  // marks it as inline. The escape behind it shows that reading goes on exactly at the font's end.
  journal.preDocumentEscapes = EscapeRecord(kEscapeDownloadFace, data, false) + font +
                               EscapeRecord(4661, "\x07", false);
  ASSERT_EQ(PlayJournal(journal), 0);
  std::vector<std::string> escapes = RecordedEscapes();
  // Only the first three lines matter here, and the job may log more after them, so the size is
  // checked as a minimum to make the indexing valid.
  ASSERT_GE(escapes.size(), 3u);
  // The download goes to the driver's font management with the inline font selected, its output
  // preset to the escape's value.
  EXPECT_EQ(escapes[0], "DrvFontManagement 514 in=0 font=yes out=1");
  EXPECT_EQ(escapes[1], "DrvEscape 4661 07");
  EXPECT_EQ(escapes[2], "DrvStartDoc");
}

TEST_F(PathReplayTest, AFilledRectangleReachesThePrinterAsABlockAndOtherShapesAsPaths) {
  // The printer logs drawing calls only while this file exists, so it has to be written before the
  // job is played.
  WriteRootFile(player_fixture::kDrawingLogSwitchPath, "1");
  TestJournal journal = PagesAtNaturalSize(1);
  POINT previous{};
  // Both figures are closed and filled with the same brush and mix, so it is the shape alone that
  // sends the square to a block fill and the triangle to a path.
  journal.pages[0].records =
      PathRecord(kPathFill, kCopyPen, 0, kBlackBrush, 0,
                 LineFigure({Fix(100, 100), Fix(300, 100), Fix(300, 300), Fix(100, 300)}, true,
                            &previous)) +
      PathRecord(kPathFill, kCopyPen, 0, kBlackBrush, 0,
                 LineFigure({Fix(400, 400), Fix(600, 400), Fix(500, 600)}, true, &previous));
  ASSERT_EQ(PlayJournal(journal), 0);
  std::vector<std::string> drawing;
  for (const std::string& line : player_fixture::PrinterLog())
    if (line.rfind("DrvBitBlt", 0) == 0 || line.rfind("DrvFillPath", 0) == 0 ||
        line.rfind("DrvStrokePath", 0) == 0)
      drawing.push_back(line);
  EXPECT_EQ(drawing, (std::vector<std::string>{"DrvBitBlt rop4=F0F0", "DrvFillPath"}));
}

TEST_F(PathReplayTest, GlyphsTheDriverWantsInOtherFontsAreDrawnInRunsOfTheirOwn) {
  WriteRootFile(player_fixture::kDrawingLogSwitchPath, "1");
  // The driver draws "B" as "X" in another face.
  player::GlyphTableEntry entry{};
  // The entry is matched by the character's own code here, since the font below lists its glyph
  // codes as u'B' and u'Q'.
  entry.glyph = u'B';
  entry.replacement = u'X';
  // Copies 12 units: the 11 of the name and its terminator.
  std::char_traits<char16_t>::copy(entry.faceName, u"Courier New", 12);
  entry.weight = entry.italic = entry.charSet = -1;
  entry.trueType = 1;
  WriteRootFile(player_fixture::kGlyphTableAnswerPath,
                std::string(reinterpret_cast<const char*>(&entry), sizeof entry));
  TestJournal journal = PagesAtNaturalSize(1);
  // The font stands first in the page: its key is where the page begins.
  DWORD font = FirstRecord(journal);
  // The glyph codes make this a device font's record. They include "B", which the answer replaces,
  // and "Q", which the text does not use.
  std::string records = FontRecord(font, u"Arial", 40, nullptr, {100, 0}, {u'B', u'Q'});
  records += TextRecord(font, {100, 200}, u"ABC", {10, 20, 30});
  journal.pages[0].records = records;
  ASSERT_EQ(PlayJournal(journal), 0);
  std::vector<std::string> runs;
  for (const std::string& line : player_fixture::PrinterLog())
    if (line.rfind("DrvTextOut", 0) == 0) runs.push_back(line);
  // "B" splits "ABC" into three runs: "A" and "C" in the record's own font and "B" between them in
  // the other face.
  ASSERT_EQ(runs.size(), 3u);
  // Takes the number after "at=", the run's x position; atoi stops at the first character that is
  // not a digit. The runs are compared by their distance, so the page's own offset does not
  // matter.
  auto x = [](const std::string& line) { return atoi(line.c_str() + line.find("at=") + 3); };
  // Each run starts after the advances of the glyphs before it.
  EXPECT_EQ(x(runs[1]) - x(runs[0]), 10);
  // The third run lies behind both advances, 10 + 20 = 30. The replaced glyph still counts with
  // the advance the record gives it, not with the width it has in the other face.
  EXPECT_EQ(x(runs[2]) - x(runs[0]), 30);
  size_t asked = 0;
  for (const std::string& line : player_fixture::PrinterLog())
    if (line.rfind("DrvEscape 15206 0D00", 0) == 0) ++asked;
  // Three runs are drawn, yet the query appears in the log once for the whole job.
  EXPECT_EQ(asked, 1u);
}

}  // namespace
}  // namespace player_tests
