// The player's drawing objects on the tests' printer: brushes, pens and fonts read into the cache
// by their keys (also from later pages), the five realized objects of a kind, fonts installed
// from the journal under tilde names and removed with their files, the character-set retries,
// the driver's per-glyph fonts, and malformed object records.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>
#include <platform/testing-truetype.h>

#include "player/player-private.h"
#include "player/testing/printer-log.h"
#include "player/testing/player-fixture.h"

namespace {

using namespace player;
using namespace player_tests;
using platform::testing::MakeTrueTypeFont;
using platform::testing::TrueTypeOptions;

// Appends the bytes of the value as they lie in memory, so the argument's type sets the width of
// the field. That is why callers cast: WORD(kBrushKindHatched) takes 2 bytes, and any other width
// would shift every field behind it.
template <class T>
void Put(std::string* bytes, const T& value) {
  bytes->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Two bytes a character and no terminator, so a reader depends on a length given elsewhere, such
// as the count bytes in the head of FontRecord.
void PutText(std::string* bytes, const std::u16string& text) {
  bytes->append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Tests by opening for reading, so whatever makes the open fail counts as missing. The handle is
// closed at once and does not stand in the way of a later delete.
bool Exists(const std::string& path) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The type byte, then OldPenRecord in one piece, which makes the struct's layout in memory the
// layout in the journal.
std::string OldPen(DWORD key, BYTE style, BYTE flags, WORD width, COLORREF colour) {
  std::string record(1, char(JR_PENOLD));
  Put(&record, OldPenRecord{key, style, flags, width, colour});
  return record;
}

// 17 bytes: the type, a DWORD key, a WORD kind, two DWORD colours and a WORD hatch. NextKey relies
// on the length of the returned string to place whatever follows.
std::string HatchedBrush(DWORD key, COLORREF colour, COLORREF background, WORD hatch) {
  std::string record(1, char(JR_BRUSH));
  Put(&record, key);
  Put(&record, WORD(kBrushKindHatched));
  Put(&record, DWORD(colour));
  Put(&record, DWORD(background));
  Put(&record, hatch);
  return record;
}

// A pattern brush of a 1-bpp surface without data (its bits all zero) and without palette; the
// byte count may say more or less than the surface holds.
std::string PatternBrush(DWORD key, DWORD width, LONG height, int extraCount = 0) {
  std::string surface;
  Put(&surface, BitmapTileHeader{0, 0, width, height, 1, kSurfaceUncompressed});
  std::string record(1, char(JR_BRUSH));
  Put(&record, key);
  Put(&record, WORD(kBrushKindPattern));
  // The sum is signed so that a negative extraCount lowers it: -2 announces two bytes less than
  // the surface header has, while the header itself is still written whole.
  Put(&record, DWORD(LONG(surface.size()) + extraCount));
  record += surface;
  // Filler that the count covers. A reader that stopped behind the surface would take these bytes
  // for the next record.
  if (extraCount > 0) record += std::string(size_t(extraCount), '\x5A');
  return record;
}

// A geometric pen of record 17 drawn with the brush `brush`.
std::string GeometricPen(DWORD key, DWORD brush, DWORD width) {
  std::string record(1, char(JR_PEN));
  Put(&record, key);
  Put(&record, brush);
  Put(&record, DWORD(kPenGeometric | kPenJoinMiter));
  Put(&record, LONG(width));
  FLOAT limit = 4.5f;
  Put(&record, limit);
  record += char(0);
  // No styles. This count sits at byte 21 of the body, behind five fields of 4 bytes and a single
  // byte; MalformedObjectRecordsEndWithAnError writes its huge count to the same place.
  Put(&record, DWORD(0));
  return record;
}

// The size of a brush's pattern as its packed DIB says.
SIZE PatternSize(const BrushEntry* brush) {
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(brush->packedDib));
  // If the lock gives null, the size is 0 x 0, and the test fails in its comparison instead of
  // crashing.
  SIZE size{header ? header->biWidth : 0, header ? header->biHeight : 0};
  GlobalUnlock(brush->packedDib);
  return size;
}

// `key` has to be the position the record will take, as NextKey gives it, and `fontFile` the key
// of a font-file record. Tests that draw with a face already on the system leave `fontFile` at 0.
struct FontRecordFields {
  DWORD key = 0;
  DWORD fontFile = 0;
  std::u16string face = u"Liberation Sans";
  std::u16string fullName;
  BYTE charSet = ANSI_CHARSET;
  BYTE outPrecision = OUT_TT_PRECIS;
  BYTE pitchAndFamily = 0;
  std::vector<WORD> glyphs;
};

std::string FontRecord(const FontRecordFields& fields) {
  std::string record(1, char(JR_FONT));
  Put(&record, fields.key);
  Put(&record, fields.fontFile);
  // The 40 comes back from the player as an lfHeight of -40; GDI takes a negative height as that
  // of the em, not of the character cell.
  for (LONG value : {LONG(40), LONG(0), LONG(100), LONG(0), LONG(20), LONG(0)}) Put(&record, value);
  Put(&record, WORD(FW_NORMAL));
  Put(&record, WORD(kFontStyleRegular));
  // The lengths of the face, the glyph list and the full name stand here as single bytes, counted
  // in characters or glyphs, so none may pass 255. The three parts then follow in that order with
  // nothing between them.
  for (BYTE value : {fields.charSet, fields.outPrecision, BYTE(0), kFontQuality,
                     fields.pitchAndFamily, BYTE(fields.face.size()), BYTE(0), BYTE(0),
                     BYTE(fields.glyphs.size()), BYTE(fields.fullName.size())})
    Put(&record, value);
  PutText(&record, fields.face);
  for (WORD glyph : fields.glyphs) Put(&record, glyph);
  PutText(&record, fields.fullName);
  return record;
}

std::string FontFileRecord(DWORD key, const std::string& font, BYTE flag = kFontFileTrueType) {
  std::string record(1, char(JR_FONTFILE));
  Put(&record, key);
  // The count takes in the flag byte as well as the font, hence one more than the font's size.
  Put(&record, DWORD(font.size() + 1));
  record += char(flag);
  record += font;
  return record;
}

// A journal whose pages hold `records` (the keys written for where they will stand), open on
// the tests' printer with its DC.
class DrawingObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPrinter(); }

  // The key the next record of page `page` gets.
  DWORD NextKey(size_t page = 0) {
    if (pages_.size() <= page) pages_.resize(page + 1);
    // A key is the record's offset in the journal file: the first record's place, then the earlier
    // pages with one byte more for each, then this page so far. With a first record at 100 and 17
    // bytes on page 0, page 1 starts at 118. The sizes are those at the time of the call, so
    // earlier pages must be complete and each record added before the next key is asked for.
    DWORD at = FirstRecord(journal_);
    for (size_t before = 0; before < page; ++before) at += DWORD(pages_[before].size() + 1);
    return at + DWORD(pages_[page].size());
  }
  void Add(const std::string& record, size_t page = 0) {
    if (pages_.size() <= page) pages_.resize(page + 1);
    pages_[page] += record;
  }
  // Writes the collected pages into the journal and opens it. Records added afterwards do not
  // reach the open journal, and a second call would append the pages again. The reference is valid
  // while `open_` holds this context.
  PlayerContext& Open() {
    for (const std::string& records : pages_) {
      TestPage page;
      page.records = records;
      journal_.pages.push_back(page);
    }
    open_ = std::make_unique<OpenContext>(journal_);
    open_->context.printerDC = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_NE(open_->context.printerDC, nullptr);
    SeekJournal(open_->context.journalFile, &open_->context, 0, FILE_BEGIN);
    return open_->context;
  }
  void TearDown() override {
    if (open_) {
      // Fonts go first: the names of their files are kept in cache entries, which the next call
      // frees.
      RemoveInstalledFonts(&open_->context);
      FreeObjectCaches(&open_->context);
    }
  }

  TestJournal journal_;
  std::vector<std::string> pages_;
  std::unique_ptr<OpenContext> open_;
};

// Below the x axis the rounding half is added before the full turn, so those angles come out a
// tenth above the nearest.
TEST(VectorAngle, MeasuresTenthsOfADegreeWithYDown) {
  // Angles run counter-clockwise from the positive x axis. (10, -10) points up and right and gives
  // 450; (-10, 10) is 225 degrees and comes out as 2251, yet straight down is exactly 2700, and so
  // is the zero vector. (1000, -1) is about 0.057 degrees and rounds to 1.
  struct Case {
    LONG x, y;
    int angle;
  } cases[] = {{0, 0, 2700},   {0, 5, 2700},     {0, -5, 900},    {7, 0, 0},      {-7, 0, 1800},
               {10, -10, 450}, {-10, -10, 1350}, {-10, 10, 2251}, {10, 10, 3151}, {1000, -1, 1}};
  for (const Case& c : cases) EXPECT_EQ(VectorAngle(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST_F(DrawingObjectsTest, ANegativeBrushKeyIsASolidColourWithoutARecord) {
  PlayerContext& context = Open();
  // The bit makes the key negative as a LONG, and the rest of the key is the colour itself, so
  // there is no record to look up.
  LONG green = LONG(kJournalSolidBrushBit | 0x00FF00);
  BrushEntry* brush = SelectPlayerBrush(&context, green);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(context.error, 0);
  EXPECT_EQ(brush->kind, kPlayerBrushSolid);
  EXPECT_EQ(brush->colour, COLORREF(0x00FF00));
  EXPECT_EQ(GetCurrentObject(context.printerDC, OBJ_BRUSH), brush->handle);
  LOGBRUSH logBrush{};
  ASSERT_TRUE(GetObjectW(brush->handle, sizeof logBrush, &logBrush));
  EXPECT_EQ(logBrush.lbColor, COLORREF(0x00FF00));
  ReleasePlayerBrush(&context, green);
  // Releasing takes the brush out of the DC but leaves its entry in the cache, which is why the
  // entry can still be read here.
  EXPECT_NE(GetCurrentObject(context.printerDC, OBJ_BRUSH), brush->handle);
  // A recorded key that is no brush record is an error.
  EXPECT_EQ(SelectPlayerBrush(&context, 1), nullptr);
  EXPECT_EQ(context.error, kPlayFailed);
}

TEST_F(DrawingObjectsTest, TheSixthPenEvictsTheFirstWhichIsMadeAgain) {
  std::vector<DWORD> keys;
  for (int at = 0; at < 6; ++at) {
    keys.push_back(NextKey());
    // Widths of 3 to 8 tell the pens apart; the 3 identifies the first one when it has been made
    // again.
    Add(OldPen(keys.back(), PS_SOLID, 0x02 | 0x20, WORD(3 + at), RGB(at, 0, 0)));
  }
  PlayerContext& context = Open();
  HPEN first = nullptr;
  for (DWORD key : keys) {
    PenEntry* pen = SelectPlayerPen(&context, key);
    ASSERT_NE(pen, nullptr);
    if (!first) first = pen->handle;
    // Each pen is released before the next is selected, since GDI does not delete a pen that is
    // still selected into a DC.
    ReleasePlayerPen(&context, key);
  }
  EXPECT_EQ(context.error, 0);
  EXPECT_EQ(context.objects.pens.count, kMruCapacity);
  EXPECT_EQ(context.objects.pens.keys[0], LONG(keys[5]));
  // The first pen's entry stays without its GDI object.
  PenEntry* evicted = CacheFind<PenEntry>(context.objects, keys[0]);
  ASSERT_NE(evicted, nullptr);
  EXPECT_EQ(evicted->handle, nullptr);
  // A type of 0 means that GDI no longer knows the handle, so the eviction deleted the pen and did
  // not merely forget it.
  EXPECT_EQ(GetObjectType(first), DWORD(0));
  PenEntry* again = SelectPlayerPen(&context, keys[0]);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->handle, nullptr);
  EXPECT_EQ(context.objects.pens.keys[0], LONG(keys[0]));
  // The key used last stands first. After six pens the list ran 5 4 3 2 1; selecting pen 0 again
  // put it in front and pushed out pen 1, the one unused for longest.
  EXPECT_EQ(CacheFind<PenEntry>(context.objects, keys[1])->handle, nullptr);
  EXTLOGPEN pen{};
  ASSERT_GT(GetObjectW(again->handle, sizeof pen, &pen), 0);
  EXPECT_EQ(pen.elpWidth, 3u);
  EXPECT_EQ(pen.elpPenStyle & PS_TYPE_MASK, DWORD(PS_GEOMETRIC));
  EXPECT_EQ(pen.elpPenStyle & PS_ENDCAP_MASK, DWORD(PS_ENDCAP_ROUND));
  ReleasePlayerPen(&context, keys[0]);
}

TEST_F(DrawingObjectsTest, AnEvictedPatternBrushIsReadAgainForThePenThatUsesIt) {
  DWORD pattern = NextKey();
  Add(PatternBrush(pattern, 16, 8));
  DWORD pen = NextKey();
  // The pen record names its brush by key, so selecting the pen needs that brush whether or not it
  // is still cached.
  Add(GeometricPen(pen, pattern, 4));
  PlayerContext& context = Open();
  BrushEntry* brush = SelectPlayerBrush(&context, LONG(pattern));
  ASSERT_NE(brush, nullptr);
  // The surface brings no palette for its two pixel values, so the entry is expected to hold this
  // pair of colours for them.
  EXPECT_TRUE(brush->mono);
  EXPECT_EQ(brush->textColour, COLORREF(0xFFFFFF));
  EXPECT_EQ(brush->backgroundColour, COLORREF(0));
  EXPECT_EQ(PatternSize(brush).cx, 16);
  ReleasePlayerBrush(&context, LONG(pattern));
  // Five solid brushes later the pattern is gone with its entry.
  for (LONG colour = 1; colour <= 5; ++colour) {
    LONG key = LONG(kJournalSolidBrushBit | DWORD(colour));
    ASSERT_NE(SelectPlayerBrush(&context, key), nullptr);
    ReleasePlayerBrush(&context, key);
  }
  // An evicted pen stays as an entry without a handle, but here the entry is gone too, so the
  // pattern can come back from the journal alone.
  EXPECT_EQ(CacheFind<BrushEntry>(context.objects, pattern), nullptr);
  // The pen reads it again by its key, the journal position kept.
  LONG here = TellJournal(context.journalFile, &context);
  PenEntry* entry = SelectPlayerPen(&context, pen);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(context.error, 0);
  EXPECT_EQ(TellJournal(context.journalFile, &context), here);
  EXTLOGPEN logPen{};
  ASSERT_GT(GetObjectW(entry->handle, sizeof logPen, &logPen), 0);
  EXPECT_EQ(logPen.elpBrushStyle, UINT(BS_DIBPATTERNPT));
  EXPECT_EQ(logPen.elpWidth, 4u);
  FLOAT limit = 0;
  // The limit comes from the pen's record. 4.5 is exact in binary, so it may be compared for
  // equality.
  EXPECT_TRUE(GetPenMiterLimit(&context, pen, &limit));
  EXPECT_EQ(limit, 4.5f);
  ReleasePlayerPen(&context, pen);
  // Selecting the pen put the brush back into the cache under its own key, as if it had been asked
  // for directly.
  ASSERT_NE(CacheFind<BrushEntry>(context.objects, pattern), nullptr);
}

TEST_F(DrawingObjectsTest, BrushesTurnWithTheirCell) {
  DWORD pattern = NextKey();
  Add(PatternBrush(pattern, 16, 8));
  DWORD hatched = NextKey();
  Add(HatchedBrush(hatched, RGB(9, 9, 9), RGB(200, 0, 0), HS_HORIZONTAL));
  PlayerContext& context = Open();
  // These two flags make 90 degrees, and kPlayTurn180 further down adds 180 for 270. Either way
  // the 16 x 8 pattern becomes 8 wide and a horizontal hatch becomes vertical.
  context.cellFlags = kPlayQuarterTurn | kPlayTurn90;
  BrushEntry* brush = SelectPlayerBrush(&context, LONG(pattern));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->angle, 90);
  EXPECT_EQ(PatternSize(brush).cx, 8);
  ReleasePlayerBrush(&context, LONG(pattern));
  BrushEntry* hatch = SelectPlayerBrush(&context, LONG(hatched));
  ASSERT_NE(hatch, nullptr);
  EXPECT_EQ(hatch->hatch, ULONG_PTR(HS_VERTICAL));
  // GDI fills the gaps of a hatch with the DC's background colour, so selecting the brush has to
  // set the recorded background as well.
  EXPECT_EQ(GetBkColor(context.printerDC), RGB(200, 0, 0));
  ReleasePlayerBrush(&context, LONG(hatched));
  // Half a turn more: the hatch stays, the pattern is read again and turned from its record.
  context.cellFlags = kPlayQuarterTurn | kPlayTurn90 | kPlayTurn180;
  brush = SelectPlayerBrush(&context, LONG(pattern));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->angle, 270);
  EXPECT_EQ(PatternSize(brush).cx, 8);
  ReleasePlayerBrush(&context, LONG(pattern));
  EXPECT_EQ(SelectPlayerBrush(&context, LONG(hatched))->hatch, ULONG_PTR(HS_VERTICAL));
  ReleasePlayerBrush(&context, LONG(hatched));
  // Upright again, both brushes must return to their recorded form, 16 wide and horizontal,
  // although the cache last held them turned.
  context.cellFlags = 0;
  brush = SelectPlayerBrush(&context, LONG(pattern));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->angle, 0);
  EXPECT_EQ(PatternSize(brush).cx, 16);
  ReleasePlayerBrush(&context, LONG(pattern));
  EXPECT_EQ(SelectPlayerBrush(&context, LONG(hatched))->hatch, ULONG_PTR(HS_HORIZONTAL));
  ReleasePlayerBrush(&context, LONG(hatched));
  EXPECT_EQ(context.error, 0);
}

TEST_F(DrawingObjectsTest, APatternBrushTakesExactlyItsByteCount) {
  DWORD longer = NextKey();
  Add(PatternBrush(longer, 8, 8, 6));
  DWORD shorter = NextKey();
  Add(PatternBrush(shorter, 8, 8, -2));
  PlayerContext& context = Open();
  // The Play functions begin behind the type byte, hence the key plus one.
  SeekJournal(context.journalFile, &context, LONG(longer + 1), FILE_BEGIN);
  PlayBrushRecord(&context);
  EXPECT_EQ(context.error, 0);
  // The next record begins where this one ends, so the reader has to pass the six filler bytes
  // behind the surface as well.
  EXPECT_EQ(TellJournal(context.journalFile, &context), LONG(shorter));
  // Read again, the cached brush skips its body by the count.
  SeekJournal(context.journalFile, &context, LONG(longer + 1), FILE_BEGIN);
  PlayBrushRecord(&context);
  EXPECT_EQ(TellJournal(context.journalFile, &context), LONG(shorter));
  SeekJournal(context.journalFile, &context, LONG(shorter + 1), FILE_BEGIN);
  // The count is two bytes less than the surface header needs. The read has to fail and leave no
  // entry, or a later select would find a half-read brush under this key.
  PlayBrushRecord(&context);
  EXPECT_EQ(context.error, kPlayFailed);
  EXPECT_EQ(CacheFind<BrushEntry>(context.objects, shorter), nullptr);
}

TEST_F(DrawingObjectsTest, APatternWithoutMemoryEndsWithAnError) {
  DWORD pattern = NextKey();
  Add(PatternBrush(pattern, 8, 8));
  PlayerContext& context = Open();
  {
    // Fails the first global allocation made inside the braces. The second select stands outside
    // them and gets its memory.
    platform::testing::ScopedFailNth fail(platform::testing::FaultSite::GlobalAllocation, 1);
    EXPECT_EQ(SelectPlayerBrush(&context, LONG(pattern)), nullptr);
  }
  EXPECT_EQ(context.error, kPlayFailed);
  EXPECT_EQ(CacheFind<BrushEntry>(context.objects, pattern), nullptr);
  // The error is reset by hand before the second attempt. As the failed read left no entry, the
  // same key goes back to the journal and is read in full.
  context.error = 0;
  EXPECT_NE(SelectPlayerBrush(&context, LONG(pattern)), nullptr);
  ReleasePlayerBrush(&context, LONG(pattern));
}

TEST_F(DrawingObjectsTest, AFontOfALaterPageIsReadByItsKey) {
  Add(HatchedBrush(NextKey(), RGB(1, 2, 3), RGB(4, 5, 6), HS_CROSS));
  FontRecordFields fields;
  // Page 1 begins one byte behind the records of page 0, so this key is right only because the
  // brush has already been added there.
  fields.key = NextKey(1);
  Add(FontRecord(fields), 1);
  PlayerContext& context = Open();
  DWORD font = fields.key;
  // Three bytes into the first record, where no reader would come to rest by itself; finding the
  // same position after the select shows that it was put back.
  SeekJournal(context.journalFile, &context, LONG(FirstRecord(journal_) + 3), FILE_BEGIN);
  FontEntry* entry = SelectPlayerFont(&context, font);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(context.error, 0);
  EXPECT_EQ(TellJournal(context.journalFile, &context), LONG(FirstRecord(journal_) + 3));
  EXPECT_EQ(std::u16string(entry->logFont.lfFaceName), u"Liberation Sans");
  EXPECT_EQ(entry->logFont.lfHeight, -40);
  EXPECT_EQ(entry->logFont.lfEscapement, 0);
  WCHAR face[LF_FACESIZE] = {};
  GetTextFaceW(context.printerDC, LF_FACESIZE, face);
  EXPECT_EQ(std::u16string(face), u"Liberation Sans");
  ReleasePlayerFont(&context, font);
  // The record is read once: a second play of it skips its body.
  SeekJournal(context.journalFile, &context, LONG(font + 1), FILE_BEGIN);
  PlayFontRecord(&context, JR_FONT);
  // The position behind the whole record: skipping it means passing the face, whose length varies,
  // and not just the fixed head.
  EXPECT_EQ(TellJournal(context.journalFile, &context), LONG(font + FontRecord(fields).size()));
  // A key that stands on no font record is an error, the position kept.
  EXPECT_EQ(SelectPlayerFont(&context, FirstRecord(journal_)), nullptr);
  EXPECT_EQ(context.error, kPlayFailed);
}

TEST_F(DrawingObjectsTest, FontsTurnWithTheirCell) {
  FontRecordFields fields;
  fields.key = NextKey();
  Add(FontRecord(fields));
  PlayerContext& context = Open();
  // Tenths of a degree. A quarter turn is 900 with kPlayTurn90 and 2700 without it; kPlayTurn180
  // adds 1800, so all three flags together give 900 + 1800 = 2700.
  struct Case {
    DWORD cellFlags;
    LONG escapement;
  } cases[] = {{0, 0},
               {kPlayQuarterTurn | kPlayTurn90, 900},
               {kPlayQuarterTurn, 2700},
               {kPlayTurn180, 1800},
               {kPlayQuarterTurn | kPlayTurn90 | kPlayTurn180, 2700}};
  for (const Case& c : cases) {
    context.cellFlags = c.cellFlags;
    FontEntry* font = SelectPlayerFont(&context, fields.key);
    ASSERT_NE(font, nullptr);
    LOGFONTW realized{};
    ASSERT_TRUE(GetObjectW(font->handle, sizeof realized, &realized));
    EXPECT_EQ(realized.lfEscapement, c.escapement) << c.cellFlags;
    EXPECT_EQ(realized.lfOrientation, c.escapement) << c.cellFlags;
    ReleasePlayerFont(&context, fields.key);
  }
  // Five selects at four different angles still count as one font, because the turned versions
  // share the key of their record.
  EXPECT_EQ(context.objects.fonts.count, 1);
  EXPECT_EQ(context.error, 0);
}

TEST_F(DrawingObjectsTest, MalformedObjectRecordsEndWithAnError) {
  struct Case {
    const char* what;
    std::string body;  // after the type byte
    BYTE type;
  };
  // These are bodies without the type byte. Each is written as a whole file and played from
  // position 0, where a Play function expects to stand behind the type.
  std::string unknownKind, shortPattern, shortPen, longFace;
  Put(&unknownKind, DWORD(9));
  Put(&unknownKind, WORD(7));
  Put(&shortPattern, DWORD(9));
  Put(&shortPattern, WORD(kBrushKindPattern));
  // A byte count of four, with four bytes to back it, is too short for the header of a surface.
  Put(&shortPattern, DWORD(4));
  Put(&shortPattern, DWORD(0));
  shortPen = std::string(10, '\0');
  std::string endlessStyles(kJournalPenHeadSize, '\0');
  DWORD styles = 0x3FFFFFFF;
  // Byte 21 holds the count of styles. The data ends with the head, so none of the styles it
  // announces are there.
  memcpy(endlessStyles.data() + 21, &styles, 4);
  longFace = FontRecord(FontRecordFields{}).substr(1, kJournalFontHeadSize);
  longFace[42] = char(200);  // a face of 200 characters where none follow
  Case cases[] = {{"brush of unknown kind", unknownKind, JR_BRUSH},
                  {"pattern larger than its byte count", shortPattern, JR_BRUSH},
                  {"pen cut short", shortPen, JR_PEN},
                  {"pen with more styles than the journal holds", endlessStyles, JR_PEN},
                  {"font face past the end", longFace, JR_FONT}};
  for (const Case& c : cases) {
    std::string bytes = c.body;
    WriteRootFile(u"C:\\malformed.bin", bytes);
    // A new context for each case, since an error left by one would satisfy the check of the next.
    PlayerContext context;
    context.journalFile = OpenJournalFile(&context, u"C:\\malformed.bin", false);
    if (c.type == JR_BRUSH)
      PlayBrushRecord(&context);
    else if (c.type == JR_PEN)
      PlayPenRecord(&context, c.type);
    else
      PlayFontRecord(&context, c.type);
    EXPECT_EQ(context.error, kPlayFailed) << c.what;
    FreeObjectCaches(&context);
    CloseFileHandle(context.journalFile);
  }
}

TEST_F(DrawingObjectsTest, AnEmbeddedFontInstallsUnderATildeNameAndLeavesNoFiles) {
  TrueTypeOptions options;
  options.names.family = u"Short";  // the shortest name: 5 characters
  options.names.fullName = u"Short Regular";
  std::string font = MakeTrueTypeFont(options);
  DWORD fileKey = NextKey();
  Add(FontFileRecord(fileKey, font));
  FontRecordFields fields;
  fields.key = NextKey();
  fields.fontFile = fileKey;
  fields.face = u"Short";
  fields.fullName = u"Short Regular";  // as recorded, before the font was renamed
  Add(FontRecord(fields));
  PlayerContext& context = Open();
  SeekJournal(context.journalFile, &context, LONG(fields.key + 1), FILE_BEGIN);
  PlayFontRecord(&context, JR_FONT);
  ASSERT_EQ(context.error, 0);
  FontEntry* entry = CacheFind<FontEntry>(context.objects, fields.key);
  ASSERT_NE(entry, nullptr);
  // The recorded face gives way to the name written into the font's data, under which GDI now
  // knows the font.
  EXPECT_EQ(std::u16string(entry->logFont.lfFaceName), u"~AAAA");
  EXPECT_TRUE(entry->logFont.lfClipPrecision & CLIP_EMBEDDED);
  InstalledFontEntry* installed = CacheFind<InstalledFontEntry>(context.objects, fileKey);
  ASSERT_NE(installed, nullptr);
  EXPECT_TRUE(installed->installed);
  // The paths are copied because they are needed after the removal, which works on this same
  // entry.
  std::string data = installed->dataFile, resource = installed->resourceFile;
  EXPECT_NE(Exists(data), false);
  EXPECT_NE(Exists(resource), false);
  // The installed face is drawn by its new name.
  ASSERT_NE(SelectPlayerFont(&context, fields.key), nullptr);
  WCHAR face[LF_FACESIZE] = {};
  GetTextFaceW(context.printerDC, LF_FACESIZE, face);
  EXPECT_EQ(std::u16string(face), u"~AAAA");
  // It is the font asked for, accepted as it was asked: its full name is its new name too.
  EXPECT_TRUE(entry->flags & kFontEntryAccepted);
  EXPECT_EQ(entry->logFont.lfCharSet, ANSI_CHARSET);
  ReleasePlayerFont(&context, fields.key);

  RemoveInstalledFonts(&context);
  EXPECT_EQ(Exists(data), false);
  EXPECT_EQ(Exists(resource), false);
  // The removal keeps the entry in the cache, so the flag has to change; a font still marked as
  // installed would be taken as ready to draw with.
  EXPECT_FALSE(installed->installed);
}

// What the player found for a request holds until it installs a font: a face asked before the
// journal's font brought it is found once the font is installed.
TEST_F(DrawingObjectsTest, AFontThePlayerInstallsIsFoundByTheNextRequestForIt) {
  TrueTypeOptions options;
  options.names.family = u"Short";
  options.names.fullName = u"Short Regular";
  DWORD fileKey = NextKey();
  Add(FontFileRecord(fileKey, MakeTrueTypeFont(options)));
  FontRecordFields fields;
  fields.key = NextKey();
  fields.fontFile = fileKey;
  fields.face = u"Short";
  fields.fullName = u"Short Regular";
  Add(FontRecord(fields));
  PlayerContext& context = Open();
  LOGFONTW asked{};
  asked.lfHeight = -40;
  asked.lfWeight = FW_NORMAL;
  asked.lfOutPrecision = OUT_TT_PRECIS;
  // Six characters: the five of the name and the terminator.
  std::char_traits<char16_t>::copy(asked.lfFaceName, u"~AAAA", 6);
  // Takes over the font it is given. The previous font goes back into the DC first, since a font
  // should not be deleted while it is selected, and the face is read before that.
  auto drawnFace = [&](HFONT font) {
    HGDIOBJ previous = SelectObject(context.printerDC, font);
    WCHAR face[LF_FACESIZE] = {};
    GetTextFaceW(context.printerDC, LF_FACESIZE, face);
    SelectObject(context.printerDC, previous);
    DeleteObject(font);
    return std::u16string(face);
  };
  FontEntry before;
  before.fullName = u"~AAAA";
  // No font has this name yet, so the mapper substitutes another face and the entry is not marked
  // as accepted. This is the answer that must not be given again after the install.
  EXPECT_NE(drawnFace(CreatePlayerFont(&context, asked, &before)), u"~AAAA");
  EXPECT_FALSE(before.flags & kFontEntryAccepted);

  SeekJournal(context.journalFile, &context, LONG(fields.key + 1), FILE_BEGIN);
  PlayFontRecord(&context, JR_FONT);
  ASSERT_EQ(context.error, 0);
  FontEntry after;
  after.fullName = u"~AAAA";
  EXPECT_EQ(drawnFace(CreatePlayerFont(&context, asked, &after)), u"~AAAA");
  EXPECT_TRUE(after.flags & kFontEntryAccepted);
  RemoveInstalledFonts(&context);
}

// The embedded font's two temporary files, each call at the temporary-name, file-creation and
// file-write sites failed in turn: the face stays uninstalled (the mapper substitutes one for its
// name, and the play goes on), and neither file is left in the temporary directory.
TEST_F(DrawingObjectsTest, EachFailedWriteOfAnEmbeddedFontLeavesNoFileAndTheFaceUninstalled) {
  using platform::testing::FaultSite;
  using platform::testing::FaultSweep;
  using platform::testing::SweepFaultSite;
  TrueTypeOptions options;
  options.names.family = u"Short";
  options.names.fullName = u"Short Regular";
  DWORD fileKey = NextKey();
  Add(FontFileRecord(fileKey, MakeTrueTypeFont(options)));
  FontRecordFields fields;
  fields.key = NextKey();
  fields.fontFile = fileKey;
  fields.face = u"Short";
  fields.fullName = u"Short Regular";
  Add(FontRecord(fields));
  // The journal is filled without Open, because each run of the job below opens it in a context of
  // its own.
  for (const std::string& records : pages_) {
    TestPage page;
    page.records = records;
    journal_.pages.push_back(page);
  }
  // The files the player made in the temporary directory, by name.
  auto madeFiles = [] {
    char16_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    // The two prefixes of the player's temporary files; files that others keep in the directory do
    // not count.
    for (const char16_t* pattern : {u"TTR*", u"FOR*"}) {
      HANDLE search = FindFirstFileW((std::u16string(folder) + pattern).c_str(), &found);
      if (search == INVALID_HANDLE_VALUE) continue;
      do names.push_back(platform::testing::Narrow(found.cFileName));
      while (FindNextFileW(search, &found));
      FindClose(search);
    }
    return names;
  };
  // Plays the font record; whether its face was installed.
  auto play = [&] {
    OpenContext open(journal_);
    open.context.printerDC = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    SeekJournal(open.context.journalFile, &open.context, LONG(fields.key + 1), FILE_BEGIN);
    PlayFontRecord(&open.context, JR_FONT);
    // A font that could not be written is no error of the play, whichever call failed.
    EXPECT_EQ(open.context.error, 0);
    InstalledFontEntry* installed = CacheFind<InstalledFontEntry>(open.context.objects, fileKey);
    bool done = installed && installed->installed;
    // Looked at before RemoveInstalledFonts runs, so that its deleting cannot hide a file the
    // failed install left behind.
    if (!done) EXPECT_EQ(madeFiles(), std::vector<std::string>());
    RemoveInstalledFonts(&open.context);
    FreeObjectCaches(&open.context);
    return done;
  };
  int swept = 0;
  for (FaultSite site : {FaultSite::TempFileName, FaultSite::FileCreation, FaultSite::FileWrite}) {
    SCOPED_TRACE(static_cast<int>(site));
    bool installed;
    FaultSweep sweep;
    sweep.job = [&] { installed = play(); };
    sweep.counted = [&](int) { ASSERT_TRUE(installed); };
    sweep.check = [&](int) {
      EXPECT_FALSE(installed);
      EXPECT_EQ(madeFiles(), std::vector<std::string>());
    };
    swept += SweepFaultSite(site, sweep);
  }
  // Three sites are swept, so a total below three would mean that at least one of them had no call
  // to fail.
  EXPECT_GE(swept, 3);
}

TEST_F(DrawingObjectsTest, AnEmbeddedFontWhoseNameIsTakenGetsTheNextOne) {
  TrueTypeOptions taken;
  taken.names.family = u"~AAAA";
  WriteRootFile(u"C:\\taken.ttf", MakeTrueTypeFont(taken));
  // Gives the first tilde name to a font of the system, so the renaming has to move on to the next
  // one.
  ASSERT_EQ(AddFontResourceW(u"C:\\taken.ttf"), 1);
  TrueTypeOptions options;
  options.names.family = u"Short";
  std::string font = MakeTrueTypeFont(options);
  LOGFONTW logFont{};
  PlayerContext& context = Open();
  // Renames inside the bytes of `font` itself, which is why the same string is searched for the
  // new name below.
  EXPECT_TRUE(RenameEmbeddedFont(&context, reinterpret_cast<BYTE*>(font.data()), DWORD(font.size()),
                                 &logFont));
  EXPECT_EQ(std::u16string(logFont.lfFaceName), u"~AAAB");
  // The names of the data are the new name, every platform's.
  for (const char16_t* name : {u"~AAAB"}) {
    std::string wide, narrow = "~AAAB";
    for (const char16_t* c = name; *c; ++c) {
      // Windows names in a font are UTF-16 with the high byte first, so ~A reads 00 7E 00 41.
      // Macintosh names have one byte a character, hence the second, narrow search.
      wide += '\0';
      wide += char(*c);
    }
    EXPECT_NE(font.find(wide), std::string::npos);
    EXPECT_NE(font.find(narrow), std::string::npos);
  }
  RemoveFontResourceW(u"C:\\taken.ttf");
}

TEST_F(DrawingObjectsTest, RenamingRefusesNameTablesOutsideTheData) {
  PlayerContext& context = Open();
  std::string good = MakeTrueTypeFont();
  // A TrueType file opens with a 12-byte header that has the number of tables at byte 4, high byte
  // first. Directory entries of 16 bytes follow: tag, checksum, offset and length, 4 bytes each.
  size_t directory = 12;
  WORD tables = WORD(BYTE(good[4]) << 8 | BYTE(good[5]));
  size_t nameRecord = 0;
  for (size_t at = 0; at < tables; ++at)
    if (good.compare(directory + 16 * at, 4, "name") == 0) nameRecord = directory + 16 * at;
  ASSERT_NE(nameRecord, 0u);
  auto offsetOf = [&](const std::string& font) {
    return size_t(BYTE(font[nameRecord + 8])) << 24 | size_t(BYTE(font[nameRecord + 9])) << 16 |
           size_t(BYTE(font[nameRecord + 10])) << 8 | BYTE(font[nameRecord + 11]);
  };
  // Each case overwrites the top byte of one field: 0x7F makes a table's offset or length at least
  // 0x7F000000, and 0xFF makes a 16-bit field at least 0xFF00. In the name table the offset of the
  // strings is at byte 4, and the first record, from byte 6, has its length 8 bytes in.
  struct Case {
    const char* what;
    size_t at;
    BYTE value;
  } cases[] = {{"table offset past the end", nameRecord + 8, 0x7F},
               {"table length past the end", nameRecord + 12, 0x7F},
               {"string offset past the table", offsetOf(good) + 4, 0xFF},
               {"string length past the table", offsetOf(good) + 6 + 8, 0xFF}};
  for (const Case& c : cases) {
    // A new copy for each case, so that a refusal comes from this one damaged byte and not from an
    // earlier one.
    std::string font = good;
    font[c.at] = char(c.value);
    LOGFONTW logFont{};
    EXPECT_FALSE(RenameEmbeddedFont(&context, reinterpret_cast<BYTE*>(font.data()),
                                    DWORD(font.size()), &logFont))
        << c.what;
  }
  // Data too short for its table directory.
  LOGFONTW logFont{};
  // 40 bytes hold the header and one whole directory entry; the second would end at byte 44.
  EXPECT_FALSE(RenameEmbeddedFont(&context, reinterpret_cast<BYTE*>(good.data()), 40, &logFont));
}

TEST_F(DrawingObjectsTest, AFailedInstallLeavesNoFilesAndABadFlagIsAnError) {
  DWORD garbage = NextKey();
  Add(FontFileRecord(garbage, "this is no TrueType font at all"));
  DWORD unflagged = NextKey();
  Add(FontFileRecord(unflagged, MakeTrueTypeFont(), 0));
  DWORD endless = NextKey();
  std::string record = FontFileRecord(endless, "\x01\x02");
  DWORD huge = 0x7FFFFFF0;
  // The count lies at byte 5, behind the type byte and the DWORD key. Only two bytes of font
  // really follow the flag.
  memcpy(record.data() + 5, &huge, 4);
  Add(record);
  PlayerContext& context = Open();
  WCHAR folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  auto tempFiles = [&] {
    int count = 0;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((std::u16string(folder) + u"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      std::u16string name = found.cFileName;
      // Searching backwards from position 0 can match at the very start and nowhere else, so this
      // is a test for the prefix.
      if (name.rfind(u"TTR", 0) == 0 || name.rfind(u"FOR", 0) == 0) ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
  };
  LOGFONTW logFont{};
  std::char_traits<char16_t>::copy(logFont.lfFaceName, u"Recorded", 9);
  InstallEmbeddedFont(&context, garbage, &logFont);
  // Unusable font data in a well-formed record is no error: the recorded name stays, and the entry
  // notes that nothing was installed. The wrong flag, tried next, is a fault of the record itself
  // and sets kPlayFailed.
  EXPECT_EQ(context.error, 0);
  EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Recorded");
  InstalledFontEntry* entry = CacheFind<InstalledFontEntry>(context.objects, garbage);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->installed);
  EXPECT_EQ(tempFiles(), 0);
  InstallEmbeddedFont(&context, unflagged, &logFont);
  EXPECT_EQ(context.error, kPlayFailed);
  EXPECT_EQ(tempFiles(), 0);
  // A font file larger than the journal is refused before anything is read.
  context.error = 0;
  InstallEmbeddedFont(&context, endless, &logFont);
  EXPECT_EQ(context.error, kPlayFailed);
  EXPECT_EQ(tempFiles(), 0);
}

TEST_F(DrawingObjectsTest, AFontOnlyInGreekIsFoundThroughTheRetries) {
  TrueTypeOptions options;
  options.names.family = u"Greek Only";
  options.names.fullName = u"Greek Only";
  options.codePages = 0x8;  // 1253 alone
  WriteRootFile(u"C:\\greek.ttf", MakeTrueTypeFont(options));
  ASSERT_EQ(AddFontResourceW(u"C:\\greek.ttf"), 1);
  PlayerContext& context = Open();
  // The face's own family nibble, as the request records it.
  LOGFONTW greek{};
  greek.lfHeight = -40;
  greek.lfCharSet = GREEK_CHARSET;
  std::char_traits<char16_t>::copy(greek.lfFaceName, u"Greek Only", 11);
  // Asks for the face in its own character set, so that the metrics read here are those of the
  // Greek font and not of a substitute.
  HFONT probe = CreateFontIndirectW(&greek);
  HGDIOBJ previous = SelectObject(context.printerDC, probe);
  TEXTMETRICW metrics{};
  GetTextMetricsW(context.printerDC, &metrics);
  SelectObject(context.printerDC, previous);
  DeleteObject(probe);

  FontEntry entry;
  entry.fullName = u"Greek Only";
  LOGFONTW asked = greek;
  asked.lfCharSet = ANSI_CHARSET;
  asked.lfWeight = FW_NORMAL;
  asked.lfOutPrecision = OUT_TT_PRECIS;
  // The high nibble is the family and the low one holds pitch flags. The request thus agrees with
  // the face in its family but asks for it in a set the font lacks.
  asked.lfPitchAndFamily = BYTE(metrics.tmPitchAndFamily & 0xF0);
  entry.logFont = asked;
  HFONT font = CreatePlayerFont(&context, asked, &entry);
  ASSERT_NE(font, nullptr);
  previous = SelectObject(context.printerDC, font);
  WCHAR face[LF_FACESIZE] = {};
  GetTextFaceW(context.printerDC, LF_FACESIZE, face);
  SelectObject(context.printerDC, previous);
  DeleteObject(font);
  EXPECT_EQ(std::u16string(face), u"Greek Only");
  // The set that brought the face is written back to the entry, in place of the ANSI_CHARSET that
  // was asked for.
  EXPECT_EQ(entry.logFont.lfCharSet, GREEK_CHARSET);
  // Another entry of the same request (a document makes the same font for every run of text)
  // is given what the first one found.
  FontEntry again;
  again.fullName = entry.fullName;
  again.logFont = asked;
  font = CreatePlayerFont(&context, asked, &again);
  ASSERT_NE(font, nullptr);
  previous = SelectObject(context.printerDC, font);
  GetTextFaceW(context.printerDC, LF_FACESIZE, face);
  SelectObject(context.printerDC, previous);
  DeleteObject(font);
  EXPECT_EQ(std::u16string(face), u"Greek Only");
  EXPECT_EQ(again.logFont.lfCharSet, GREEK_CHARSET);
  EXPECT_TRUE(again.flags & kFontEntryAccepted);

  // Asked as it is, in the Western set, and in the first set retried, Central European, the
  // mapper gives another face, which the retries pass over.
  for (BYTE charSet : {BYTE(ANSI_CHARSET), BYTE(EASTEUROPE_CHARSET)}) {
    LOGFONTW other = asked;
    other.lfCharSet = charSet;
    // Made by GDI directly, without the retries of CreatePlayerFont; that the face does not turn
    // up here shows that the retries found it above.
    HFONT plain = CreateFontIndirectW(&other);
    previous = SelectObject(context.printerDC, plain);
    GetTextFaceW(context.printerDC, LF_FACESIZE, face);
    SelectObject(context.printerDC, previous);
    DeleteObject(plain);
    EXPECT_NE(std::u16string(face), u"Greek Only") << int(charSet);
  }
  RemoveFontResourceW(u"C:\\greek.ttf");
}

TEST_F(DrawingObjectsTest, TheDriversGlyphTableIsKeptForTheGlyphsAskedOnly) {
  PlayerContext& context = Open();
  FontEntry entry;
  // This list decides what is kept: from an answer of 5, 3 and 9 the table must hold 3 and 5, in
  // that order, and drop 9.
  entry.glyphList = {3, 5};
  entry.flags = kFontEntryGlyphList;
  entry.logFont.lfWeight = FW_BOLD;
  entry.logFont.lfCharSet = GREEK_CHARSET;
  std::char_traits<char16_t>::copy(entry.logFont.lfFaceName, u"Device", 7);
  // Unanswered: no table.
  EXPECT_FALSE(LoadGlyphTable(&context, &entry));
  EXPECT_FALSE(entry.flags & kFontEntryGlyphTable);

  // The answer holds three entries, out of order; two were asked.
  std::string answer;
  for (WORD glyph : {WORD(5), WORD(3), WORD(9)}) {
    GlyphTableEntry table{};
    table.glyph = glyph;
    table.replacement = WORD(glyph + 100);
    table.weight = -1;
    Put(&answer, table);
  }
  WriteRootFile(player_fixture::kGlyphTableAnswerPath, answer);
  ASSERT_TRUE(LoadGlyphTable(&context, &entry));
  EXPECT_TRUE(entry.flags & kFontEntryGlyphTable);
  ASSERT_EQ(entry.glyphTable.size(), 2u);
  EXPECT_EQ(entry.glyphTable[0].glyph, 3);
  EXPECT_EQ(entry.glyphTable[0].replacement, 103);
  EXPECT_EQ(entry.glyphTable[1].glyph, 5);
  // The query: kind 13, the face, the weight at 66, the styles at 70, the count at 78.
  std::string query;
  // A later match replaces an earlier one, so the last query of this kind is the one examined. The
  // log has it in hex, and 0D00 is 13 with the low byte first.
  for (const std::string& line : player_fixture::PrinterLog())
    if (line.rfind("DrvEscape 15206 0D00", 0) == 0)
      query = line.substr(std::strlen("DrvEscape 15206 "));
  // Two hex digits a byte, so byte n of the query is at 2 * n in the string. The query is a head
  // of 79 bytes and room for one table entry for each of the two glyphs asked.
  ASSERT_EQ(query.size(), 2 * (79 + 2 * sizeof(GlyphTableEntry)));
  EXPECT_EQ(query.substr(4, 12), "440065007600");  // "Dev"
  EXPECT_EQ(query.substr(2 * 66, 8), "BC020000");  // 700
  EXPECT_EQ(query.substr(2 * 73, 2), "A1");        // the character set
  EXPECT_EQ(query.substr(2 * 78, 2), "02");
}

TEST_F(DrawingObjectsTest, AJobDrawsWithItsEmbeddedFontAndLeavesNoTemporaryFiles) {
  TrueTypeOptions options;
  options.names.family = u"Boxes";
  DWORD fileKey = NextKey();
  Add(FontFileRecord(fileKey, MakeTrueTypeFont(options)));
  FontRecordFields fields;
  fields.key = NextKey();
  fields.fontFile = fileKey;
  fields.face = u"Boxes";
  Add(FontRecord(fields));
  std::string text(1, char(JR_TEXT));
  Put(&text, fields.key);
  for (LONG value : {LONG(100), LONG(200), LONG(2), LONG(0)}) Put(&text, value);
  Put(&text, WORD(0x0D0D));
  Put(&text, DWORD(0));
  Put(&text, DWORD(0xFFFFFF));
  text += char(kTextAdvances);
  Put(&text, WORD(0));
  PutText(&text, u"AB");
  // One advance for each of the two characters. At 40 dots, a full em, the squares of 28 dots do
  // not touch and their black dots simply add up.
  Put(&text, LONG(40));
  Put(&text, LONG(40));
  Add(text);
  for (const std::string& records : pages_) {
    TestPage page;
    page.records = records;
    journal_.pages.push_back(page);
  }
  ASSERT_EQ(PlayTestJournal(journal_), 0);
  std::vector<PrintedPage> printed = PrintedPages();
  ASSERT_EQ(printed.size(), 1u);
  // Two squares of 28 dots (the font's em of 40 dots, its square 0.7 of it) near the origin,
  // drawn in the journal's own font, which no other face looks like.
  int black = 0;
  for (int y = 0; y < printed[0].height; ++y)
    for (int x = 0; x < printed[0].width; ++x) black += printed[0].Black(x, y) ? 1 : 0;
  // Two squares of 28 x 28 are 1568 dots. The bounds, 1152 and 2048, let each side be off by up to
  // four dots, while a missing square or a substituted face is likely to fall outside.
  EXPECT_GT(black, 2 * 24 * 24);
  EXPECT_LT(black, 2 * 32 * 32);
  WCHAR folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((std::u16string(folder) + u"*.tmp").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::u16string name = found.cFileName;
      // Temporary files of other origin may be there; what must be gone after the job are names
      // with the player's two prefixes.
      EXPECT_NE(name.rfind(u"TTR", 0), 0u);
      EXPECT_NE(name.rfind(u"FOR", 0), 0u);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
}

}  // namespace
