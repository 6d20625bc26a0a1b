// Playback of text records: fonts of each record form, strings drawn as ExtTextOutW draws them
// (advances, ETO_PDY pairs, opaque and clipping rectangles, a rotated font, the current
// position), GM_COMPATIBLE records under a playback's transform, ANSI strings, and malformed
// records refused without drawing. ExtTextOutA and ExtCreateFontIndirectW themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <platform/gdi.h>
#include <platform/testing-metafile.h>

namespace {

using metafile_fixture::Canvas;
using metafile_fixture::MetafileBuilder;

// The canvas size shared by the drawing tests; kHeight also places the origin when the page is
// flipped, so the flip test stays matched to the canvas.
constexpr int kWidth = 160, kHeight = 80;

// The face is copied without its terminating null, which the zeroed structure supplies, so a face
// name may have at most 31 characters. Angles are in tenths of a degree, and a negative height
// asks for a character height rather than a cell height.
LOGFONTW Font(LONG height, LONG escapement = 0, LONG orientation = 0,
              const char16_t* face = u"DejaVu Sans", BYTE charSet = ANSI_CHARSET) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charSet;
  std::char_traits<char16_t>::copy(font.lfFaceName, face, std::char_traits<char16_t>::length(face));
  return font;
}

// A record's bytes, padded to 4 bytes, its size set.
std::vector<BYTE> Finish(std::vector<BYTE> bytes) {
  // Rounds up to the next multiple of 4 and fills with zeros: 77 bytes become 80, while 80 stay
  // 80.
  bytes.resize((bytes.size() + 3) / 4 * 4);
  DWORD size = static_cast<DWORD>(bytes.size());
  // Written after the padding, so nSize counts the padding bytes too, as the start of a following
  // record requires.
  std::memcpy(bytes.data() + offsetof(EMR, nSize), &size, sizeof size);
  return bytes;
}

// Copies the raw bytes of count items, not count bytes, so T must be trivially copyable. A count
// of 0 adds nothing, which lets callers pass empty strings and empty advances.
template <class T>
void Append(std::vector<BYTE>* bytes, const T* items, size_t count) {
  const auto* first = reinterpret_cast<const BYTE*>(items);
  bytes->insert(bytes->end(), first, first + count * sizeof(T));
}

// EXTCREATEFONTINDIRECTW of `size` bytes (the record's forms: 104, 332 or longer).
std::vector<BYTE> FontRecord(DWORD index, const LOGFONTW& font,
                             size_t size = sizeof(EMREXTCREATEFONTINDIRECTW)) {
  // Zeroed so that the fields after the LOGFONTW (full name, style, PANOSE) read as empty in the
  // longer forms.
  EMREXTCREATEFONTINDIRECTW record{};
  record.emr.iType = EMR_EXTCREATEFONTINDIRECTW;
  record.ihFont = index;
  record.elfw.elfLogFont = font;
  std::vector<BYTE> bytes;
  Append(&bytes, &record, 1);
  // The full structure is 332 bytes; a smaller size cuts its tail and a larger one appends zeros.
  // At 104 bytes only the EMR, the index and the LOGFONTW remain.
  bytes.resize(size);
  return Finish(bytes);
}

// A string as a text record holds it.
struct TextRecordContents {
  // Member order matters here: the test tables fill this with positional braces, so a new member
  // belongs at the end.
  POINT reference{};
  UINT options = 0;
  RECT rectangle{};
  std::u16string text;
  std::string bytes;  // EXTTEXTOUTA's string
  // One advance for each character, or an x and y pair for each with ETO_PDY; for an ANSI record
  // they go by byte. Left empty, the record gets no advances.
  std::vector<INT> dx;
  DWORD graphicsMode = GM_COMPATIBLE;
};

// EXTTEXTOUTW or EXTTEXTOUTA: the fixed part, the string, then the advances.
std::vector<BYTE> TextRecord(DWORD type, const TextRecordContents& contents) {
  // Both record types share this one layout and differ only in iType and in the width of a
  // character, so the ANSI form is built from the wide structure too.
  EMREXTTEXTOUTW record{};
  record.emr.iType = type;
  record.iGraphicsMode = contents.graphicsMode;
  record.exScale = record.eyScale = 1.0f;
  EMRTEXT& text = record.emrtext;
  text.ptlReference = POINTL{contents.reference.x, contents.reference.y};
  text.fOptions = contents.options;
  text.rcl = RECTL{contents.rectangle.left, contents.rectangle.top, contents.rectangle.right,
                   contents.rectangle.bottom};
  bool ansi = type == EMR_EXTTEXTOUTA;
  // Counts characters, not bytes: "Velmar" gives 6 in a wide record although its string takes 12
  // bytes.
  text.nChars = static_cast<DWORD>(ansi ? contents.bytes.size() : contents.text.size());
  // Offsets count from the start of the record, not from the EMRTEXT, and the string follows the
  // fixed 76 bytes directly.
  text.offString = sizeof record;
  size_t stringBytes = ansi ? contents.bytes.size() : contents.text.size() * sizeof(WCHAR);
  // Rounds the end of the string up to 4 bytes, since INTs follow it. For "box" that is 76 + 6 =
  // 82, so the advances start at 84. An offset of 0 says that there are none.
  text.offDx = contents.dx.empty() ? 0
                                   : static_cast<DWORD>((sizeof record + stringBytes + 3) / 4 * 4);
  std::vector<BYTE> bytes;
  Append(&bytes, &record, 1);
  if (ansi)
    Append(&bytes, contents.bytes.data(), contents.bytes.size());
  else
    Append(&bytes, contents.text.data(), contents.text.size());
  // Must round exactly as offDx does above, or the advances would not lie where the record says
  // they are.
  bytes.resize((bytes.size() + 3) / 4 * 4);
  // The number of advances is not matched against nChars, which lets a test build a record with
  // too few of them.
  Append(&bytes, contents.dx.data(), contents.dx.size());
  return Finish(bytes);
}

// A record changed at a byte offset.
template <class T>
std::vector<BYTE> Patched(std::vector<BYTE> bytes, size_t offset, T value) {
  // The record is taken by value, so the caller's copy stays intact for further cases. nSize is
  // not recomputed, and the patched bytes must lie within the record.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
  return bytes;
}

// Where the EMRTEXT begins, at byte 36. Adding a member's offset within EMRTEXT gives its place in
// the record: nChars is at 36 + 8 = 44.
constexpr size_t kText = offsetof(EMREXTTEXTOUTW, emrtext);

// Plays records one by one onto a DC with a handle table of two slots.
class RecordPlayback {
 public:
  // Slot 0 is by convention the metafile's own, so slot 1 is the only one a font record can fill.
  RecordPlayback() : slots_(2, nullptr) {}
  ~RecordPlayback() {
    // The table owns what the records created. A caller must select such an object out of its DC
    // before this object goes out of scope, since GDI does not delete a font properly while it is
    // in use.
    for (HGDIOBJ object : slots_)
      if (object) DeleteObject(object);
  }
  BOOL Play(HDC dc, const std::vector<BYTE>& record) {
    // An ENHMETARECORD is read as DWORDs, so the bytes are moved into storage with that alignment.
    // The call takes no buffer length, which leaves the record's own nSize as the only statement
    // of where it ends.
    std::vector<DWORD> aligned((record.size() + 3) / 4);
    std::memcpy(aligned.data(), record.data(), record.size());
    return PlayEnhMetaFileRecord(dc, Table(),
                                 reinterpret_cast<const ENHMETARECORD*>(aligned.data()),
                                 static_cast<UINT>(slots_.size()));
  }
  // A HANDLETABLE is just an array of handles, so the vector's storage serves as one. The vector
  // is never resized, and handles written by one record are there for the next.
  HANDLETABLE* Table() { return reinterpret_cast<HANDLETABLE*>(slots_.data()); }
  // Null until a record has created an object there, which is how the tests tell that a font was
  // made or refused.
  HGDIOBJ Slot(size_t index) const { return slots_[index]; }

 private:
  std::vector<HGDIOBJ> slots_;
};

// The DC state a text case draws with, set on both canvases as records would set it.
struct TextCase {
  const char* what;
  LOGFONTW font;
  UINT align;
  int backgroundMode;
  TextRecordContents contents;
};

// Uses the DC's current graphics mode and transform, so a caller sets those first.
void SetUpDc(HDC dc, const TextCase& test) {
  SetTextAlign(dc, test.align);
  SetBkMode(dc, test.backgroundMode);
  // A colour other than the default white, so an opaque background or an ETO_OPAQUE rectangle
  // shows up in the picture.
  SetBkColor(dc, RGB(255, 0, 0));
  // The start of a TA_UPDATECP string. For the other alignments the position should still be here
  // after the text, which ExpectSameDrawing compares.
  MoveToEx(dc, 20, 30, nullptr);
}

// What the application drew on the reference device: ExtTextOutW in GM_COMPATIBLE.
void DrawDirectly(const Canvas& canvas, const TextCase& test) {
  // Leaves the graphics mode alone: a fresh canvas is in GM_COMPATIBLE, and a test wanting
  // GM_ADVANCED sets it before the call. The graphicsMode in the contents has no effect here.
  SetUpDc(canvas.dc(), test);
  HFONT font = CreateFontIndirectW(&test.font);
  HGDIOBJ previous = SelectObject(canvas.dc(), font);
  const TextRecordContents& text = test.contents;
  // The rectangle is passed even when no option uses it; only ETO_OPAQUE and ETO_CLIPPED give it a
  // meaning.
  ASSERT_TRUE(ExtTextOutW(canvas.dc(), text.reference.x, text.reference.y, text.options,
                          &text.rectangle, text.text.data(), UINT(text.text.size()),
                          text.dx.empty() ? nullptr : text.dx.data()));
  // The font leaves the DC before it is deleted, which also lets a test draw several strings on
  // one canvas.
  SelectObject(canvas.dc(), previous);
  DeleteObject(font);
}

// The records played as a playback plays them: in GM_ADVANCED.
void PlayRecords(const Canvas& canvas, const TextCase& test, DWORD type) {
  // Only the mode is set, so a world transform or mapping the caller put on the DC stays in force
  // for the records.
  SetGraphicsMode(canvas.dc(), GM_ADVANCED);
  SetUpDc(canvas.dc(), test);
  RecordPlayback playback;
  // The font comes from a played record rather than from CreateFontIndirectW, so a difference in
  // the picture may stem from either record.
  ASSERT_TRUE(playback.Play(canvas.dc(), FontRecord(1, test.font)));
  ASSERT_NE(playback.Slot(1), nullptr);
  HGDIOBJ previous = SelectObject(canvas.dc(), playback.Slot(1));
  ASSERT_TRUE(playback.Play(canvas.dc(), TextRecord(type, test.contents)));
  // Must come before playback is destroyed at the end of the function, since its destructor
  // deletes the font in slot 1.
  SelectObject(canvas.dc(), previous);
}

// The same pixels, and the same current position after the string.
void ExpectSameDrawing(const Canvas& played, const Canvas& direct) {
  // Positions are compared besides pixels because a TA_UPDATECP string can look right and still
  // leave the next one starting in the wrong place.
  EXPECT_EQ(played.Picture(), direct.Picture());
  POINT directPosition{}, playedPosition{};
  GetCurrentPositionEx(direct.dc(), &directPosition);
  GetCurrentPositionEx(played.dc(), &playedPosition);
  EXPECT_EQ(playedPosition.x, directPosition.x);
  EXPECT_EQ(playedPosition.y, directPosition.y);
}

// The inner braces give reference, options, rectangle, wide string, ANSI string and advances; the
// graphics mode keeps its GM_COMPATIBLE default. The four characters of "step" have eight numbers
// because ETO_PDY takes pairs. The "cp" string ignores its reference (0, 0) and starts at the (20,
// 30) of SetUpDc.
const TextCase kTextCases[] = {
    {"plain", Font(-20), TA_LEFT | TA_BASELINE, TRANSPARENT, {{10, 40}, 0, {}, u"Velmar", "", {}}},
    {"advances",
     Font(-20),
     TA_LEFT | TA_BASELINE,
     TRANSPARENT,
     {{10, 40}, 0, {}, u"Wide", "", {30, 10, 25, 20}}},
    {"advance pairs",
     Font(-20),
     TA_LEFT | TA_BASELINE,
     TRANSPARENT,
     {{10, 40}, ETO_PDY, {}, u"step", "", {20, -6, 20, -6, 20, 8, 20, 0}}},
    {"opaque rectangle",
     Font(-20),
     TA_LEFT | TA_TOP,
     TRANSPARENT,
     {{10, 10}, ETO_OPAQUE, {5, 5, 120, 50}, u"box", "", {}}},
    {"clipping rectangle",
     Font(-30),
     TA_LEFT | TA_TOP,
     OPAQUE,
     {{10, 10}, ETO_CLIPPED, {20, 15, 70, 35}, u"HHHH", "", {}}},
    {"rotated font",
     Font(-18, 300, 300),
     TA_LEFT | TA_BASELINE,
     TRANSPARENT,
     {{20, 70}, 0, {}, u"turned", "", {12, 10, 12, 10, 11, 10}}},
    // GM_COMPATIBLE turns the glyphs by the escapement whatever the orientation says.
    {"escapement without orientation",
     Font(-18, 450, 0),
     TA_LEFT | TA_BASELINE,
     TRANSPARENT,
     {{30, 70}, 0, {}, u"tilt", "", {}}},
    {"current position",
     Font(-20),
     TA_UPDATECP | TA_BASELINE,
     TRANSPARENT,
     {{0, 0}, 0, {}, u"cp", "", {}}},
};

TEST(MetafileTextPlayback, TextRecordsDrawAsExtTextOutWDrawsThem) {
  for (const TextCase& test : kTextCases) {
    SCOPED_TRACE(test.what);
    Canvas direct(kWidth, kHeight), played(kWidth, kHeight);
    DrawDirectly(direct, test);
    PlayRecords(played, test, EMR_EXTTEXTOUTW);
    // Two blank canvases would compare equal, so the direct drawing must have left a mark.
    EXPECT_NE(direct.Picture().find('#'), std::string::npos);
    ExpectSameDrawing(played, direct);
  }
}

// A playback onto a DC whose page runs y up (the frame mapped into it by a flip): the strings
// stand upright and run as they were recorded, whichever graphics mode recorded them.
TEST(MetafileTextPlayback, TextRecordsStandUprightOnAPageThatRunsUp) {
  for (DWORD graphicsMode : {DWORD(GM_COMPATIBLE), DWORD(GM_ADVANCED)}) {
    for (const TextCase& recorded : kTextCases) {
      SCOPED_TRACE(recorded.what);
      SCOPED_TRACE(graphicsMode);
      // The table is constant and is walked once for each mode, so the changes go into a copy.
      TextCase test = recorded;
      test.contents.graphicsMode = graphicsMode;
      // The direct drawing is in GM_COMPATIBLE, where the glyphs turn with the escapement. A
      // GM_ADVANCED record keeps the two angles apart, so they must be made equal for the pictures
      // to match: "tilt" goes from 450 and 0 to 450 and 450.
      if (graphicsMode == GM_ADVANCED) test.font.lfOrientation = test.font.lfEscapement;
      Canvas direct(kWidth, kHeight), played(kWidth, kHeight);
      DrawDirectly(direct, test);
      HDC dc = played.dc();
      SetGraphicsMode(dc, GM_ADVANCED);
      // The extents take effect only in a mode that lets them be set, so the mode comes first.
      SetMapMode(dc, MM_ANISOTROPIC);
      SetWindowExtEx(dc, 1, 1, nullptr);
      SetViewportExtEx(dc, 1, -1, nullptr);
      SetViewportOrgEx(dc, 0, kHeight, nullptr);
      // This flip and the viewport's cancel out: a logical y of 10 becomes 80 - 10 = 70 on the
      // page and 80 - 70 = 10 on the device. The text should thus land where the direct drawing
      // has it, though the page itself runs upward.
      XFORM intoThePage{1, 0, 0, -1, 0, kHeight};
      SetWorldTransform(dc, &intoThePage);
      PlayRecords(played, test, EMR_EXTTEXTOUTW);
      ExpectSameDrawing(played, direct);
    }
  }
}

TEST(MetafileTextPlayback, AnsiRecordsDrawTheirBytesInTheFontsCodePage) {
  // The same word in both forms: byte 0xE9 is U+00E9 in the Western code page of ANSI_CHARSET.
  // Each byte is one character here, so one list of advances serves both.
  TextCase test{"ansi",
                Font(-20),
                TA_LEFT | TA_BASELINE,
                TRANSPARENT,
                {{10, 40}, 0, {}, u"caf\u00e9", "caf\xe9", {15, 14, 12, 16}}};
  Canvas direct(kWidth, kHeight), played(kWidth, kHeight);
  DrawDirectly(direct, test);
  PlayRecords(played, test, EMR_EXTTEXTOUTA);
  EXPECT_EQ(played.Picture(), direct.Picture());
}

// A playback's transform (the frame mapped to twice its size, moved) carries GM_COMPATIBLE
// text as a page transform of that scale carries text drawn in GM_COMPATIBLE.
TEST(MetafileTextPlayback, CompatibleTextFollowsThePlaybackTransform) {
  // The orientation differs from the escapement on purpose: GM_COMPATIBLE text must turn its
  // glyphs by 30 degrees even when a DC in GM_ADVANCED plays it.
  LOGFONTW font = Font(-10, 300, 0);
  TextRecordContents contents{{10, 30}, 0, {}, u"scaled", "", {7, 6, 6, 6, 6, 6}};
  Canvas direct(kWidth, kHeight), played(kWidth, kHeight);
  // Scale 2 and origin (10, 5) through the page mapping, since a GM_COMPATIBLE DC takes no world
  // transform. The reference (10, 30) lands on device (30, 65).
  SetMapMode(direct.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(direct.dc(), 1, 1, nullptr);
  SetViewportExtEx(direct.dc(), 2, 2, nullptr);
  SetViewportOrgEx(direct.dc(), 10, 5, nullptr);
  TextCase test{"scaled", font, TA_LEFT | TA_BASELINE, TRANSPARENT, contents};
  DrawDirectly(direct, test);

  SetGraphicsMode(played.dc(), GM_ADVANCED);
  // The same mapping as the viewport above, as a world transform: x becomes 2x + 10 and y becomes
  // 2y + 5.
  XFORM playbackTransform{2, 0, 0, 2, 10, 5};
  SetWorldTransform(played.dc(), &playbackTransform);
  PlayRecords(played, test, EMR_EXTTEXTOUTW);
  EXPECT_NE(direct.Picture().find('#'), std::string::npos);
  EXPECT_EQ(played.Picture(), direct.Picture());
}

// GM_ADVANCED records keep the font's orientation apart from its escapement.
TEST(MetafileTextPlayback, AdvancedTextKeepsItsOrientation) {
  // The baseline runs straight up while each glyph stays upright, a combination that only
  // GM_ADVANCED draws; the last value in the braces records that mode.
  TextCase test{"advanced",
                Font(-20, 900, 0),
                TA_LEFT | TA_BASELINE,
                TRANSPARENT,
                {{40, 70}, 0, {}, u"up", "", {}, GM_ADVANCED}};
  Canvas direct(kWidth, kHeight), played(kWidth, kHeight);
  // Without this the direct drawing would turn its glyphs by the escapement and show something
  // else than the record asks for.
  SetGraphicsMode(direct.dc(), GM_ADVANCED);
  DrawDirectly(direct, test);
  PlayRecords(played, test, EMR_EXTTEXTOUTW);
  EXPECT_EQ(played.Picture(), direct.Picture());
}

TEST(MetafileTextPlayback, FontRecordsOfEveryFormMakeTheirFont) {
  // The sizes come to 12 + 92 = 104, 332 and 12 + 348 + 16 = 376 bytes. The bytes added for the
  // longest form are zeros.
  const size_t sizes[] = {offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(LOGFONTW),
                          sizeof(EMREXTCREATEFONTINDIRECTW),
                          // ENUMLOGFONTEXW and a design vector of two axes.
                          offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + 348 + 16};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    Canvas canvas(4, 4);
    RecordPlayback playback;
    // Height, slant and face all differ from a default font's, so a font made without reading the
    // record would not pass.
    LOGFONTW font = Font(-283, 0, 0, u"Liberation Serif");
    font.lfItalic = 1;
    ASSERT_TRUE(playback.Play(canvas.dc(), FontRecord(1, font, size)));
    LOGFONTW made{};
    // GetObjectW returns the number of bytes it wrote, so this also shows that slot 1 holds a
    // font.
    ASSERT_EQ(GetObjectW(playback.Slot(1), sizeof made, &made), int(sizeof made));
    EXPECT_EQ(made.lfHeight, -283);
    EXPECT_EQ(made.lfItalic, 1);
    EXPECT_EQ(std::u16string(made.lfFaceName), u"Liberation Serif");
  }
}

TEST(MetafileTextPlayback, MalformedRecordsAreRefusedAndDrawNothing) {
  // The opaque rectangle makes a partly executed record visible: filling it before the string is
  // checked would already mark the canvas.
  TextRecordContents contents{{10, 40},  ETO_OPAQUE, {0, 0, 50, 50},
                              u"Velmar", "",         {9, 9, 9, 9, 9, 9}};
  std::vector<BYTE> text = TextRecord(EMR_EXTTEXTOUTW, contents);
  std::vector<BYTE> ansi = TextRecord(EMR_EXTTEXTOUTA, {{10, 40}, 0, {}, u"", "ab", {9, 9}});
  TextRecordContents pairs = contents;
  pairs.options |= ETO_PDY;  // pairs asked for, one advance a character given
  std::vector<BYTE> shortFont = FontRecord(1, Font(-20));
  // Leaves 100 bytes, 4 short of a whole LOGFONTW. Finish then sets nSize to match, so the record
  // is consistent in itself and only too small for its type.
  shortFont.resize(offsetof(EMREXTCREATEFONTINDIRECTW, elfw) + sizeof(LOGFONTW) - 4);
  shortFont = Finish(shortFont);
  EMRPOLYTEXTOUTW poly{};
  // The structure has room for one EMRTEXT, 80 bytes in all, while two strings would need 120
  // before their text.
  poly.emr = EMR{EMR_POLYTEXTOUTW, sizeof poly};
  poly.cStrings = 2;  // room for one
  std::vector<BYTE> polyBytes;
  Append(&polyBytes, &poly, 1);
  struct MalformedCase {
    const char* what;
    std::vector<BYTE> record;
  };
  // The intact text record has 112 bytes: 76 fixed, 12 of string, 24 of advances. A count of 30
  // needs 76 + 60 = 136. A count of 0x80000000 doubled wraps to 0 in 32 bits, and the offset
  // 0xFFFFFFFC plus 24 wraps to 20, so a check in plain 32-bit sums would accept both. An advance
  // offset of 104 leaves room for two of six.
  const MalformedCase cases[] = {
      {"cut before its string", Patched(text, offsetof(EMR, nSize), DWORD(40))},
      {"string past the end", Patched(text, kText + offsetof(EMRTEXT, offString), DWORD(0x1000))},
      {"string at an odd offset", Patched(text, kText + offsetof(EMRTEXT, offString), DWORD(77))},
      {"huge count", Patched(text, kText + offsetof(EMRTEXT, nChars), DWORD(0x80000000))},
      {"count past the end", Patched(text, kText + offsetof(EMRTEXT, nChars), DWORD(30))},
      {"advances past the end",
       Patched(text, kText + offsetof(EMRTEXT, offDx), DWORD(text.size() - 8))},
      {"advances offset wraps", Patched(text, kText + offsetof(EMRTEXT, offDx), DWORD(0xFFFFFFFC))},
      {"pairs without room", TextRecord(EMR_EXTTEXTOUTW, pairs)},
      {"ansi string past the end", Patched(ansi, kText + offsetof(EMRTEXT, nChars), DWORD(100))},
      {"font cut inside its LOGFONTW", shortFont},
      {"font for slot 0", FontRecord(0, Font(-20))},
      {"font for a slot past the table", FontRecord(7, Font(-20))},
      {"more strings than the record holds", polyBytes},
      {"a negative count of strings",
       Patched(polyBytes, offsetof(EMRPOLYTEXTOUTW, cStrings), LONG(-1))},
  };
  for (const MalformedCase& test : cases) {
    SCOPED_TRACE(test.what);
    // A new canvas and table for each case, so nothing left by one record can hide or cause a
    // failure in the next.
    Canvas canvas(kWidth, kHeight);
    RecordPlayback playback;
    EXPECT_FALSE(playback.Play(canvas.dc(), test.record));
    // Anything besides blank pixels and line ends would mean the refused record had drawn.
    EXPECT_EQ(canvas.Picture().find_first_not_of(".\n"), std::string::npos);
    EXPECT_EQ(playback.Slot(1), nullptr);
  }
}

// A text record that fails its check fails the playback; the records around it are played.
TEST(MetafileTextPlayback, AMetafileWithAMalformedTextRecordFailsToPlay) {
  std::vector<BYTE> text = TextRecord(EMR_EXTTEXTOUTW, {{10, 40}, 0, {}, u"Velmar", "", {}});
  MetafileBuilder builder({0, 0, kWidth - 1, kHeight - 1});
  // The count times 2 is 0x80000000 and times 4 wraps to 0 in 32 bits. nSize is untouched, so the
  // walk from record to record still works and only the text record is wrong.
  builder.AddBytes(Patched(text, kText + offsetof(EMRTEXT, nChars), DWORD(0x40000000)),
                   text.size());
  HENHMETAFILE metafile = builder.Open();
  // Opening must succeed, or the failure below would not be the playback's.
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(kWidth, kHeight);
  RECT frame{0, 0, kWidth, kHeight};
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), metafile, &frame));
  DeleteEnhMetaFile(metafile);
}

// A rehearsal plays what PlayEnhMetaFile plays, but draws no string: the same metafile that
// draws its text when played leaves the canvas blank, and a malformed text record fails both.
TEST(MetafileTextPlayback, ARehearsalChecksTheTextRecordsAndDrawsNoString) {
  std::vector<BYTE> text = TextRecord(EMR_EXTTEXTOUTW, {{10, 40}, 0, {}, u"Velmar", "", {}});
  std::vector<BYTE> ansi = TextRecord(EMR_EXTTEXTOUTA, {{10, 70}, 0, {}, u"", "ab", {}});
  // Builds the same metafile around a given wide record: font, selection, that record, then the
  // good ANSI string. The good and the bad metafile differ in one record only.
  auto metafileWith = [&](const std::vector<BYTE>& string) {
    MetafileBuilder builder({0, 0, kWidth - 1, kHeight - 1});
    // Two handles: the metafile's own slot and slot 1 for the font.
    builder.Handles(2);
    std::vector<BYTE> font = FontRecord(1, Font(-20));
    builder.AddBytes(font, font.size());
    builder.Add(EMRSELECTOBJECT{{EMR_SELECTOBJECT, 0}, 1});
    builder.AddBytes(string, string.size());
    builder.AddBytes(ansi, ansi.size());
    return builder.Open();
  };
  RECT frame{0, 0, kWidth, kHeight};
  HENHMETAFILE good = metafileWith(text);
  ASSERT_NE(good, nullptr);
  Canvas played(kWidth, kHeight), rehearsed(kWidth, kHeight);
  // Played first to show that this metafile does draw, which gives the blank rehearsal its
  // meaning.
  EXPECT_TRUE(PlayEnhMetaFile(played.dc(), good, &frame));
  EXPECT_NE(played.Picture().find('#'), std::string::npos);
  EXPECT_TRUE(platform::gdi::RehearseEnhMetaFile(rehearsed.dc(), good, &frame));
  EXPECT_EQ(rehearsed.Picture().find_first_not_of(".\n"), std::string::npos);
  DeleteEnhMetaFile(good);

  // 30 characters would end at 76 + 60 = 136, past the record's 88 bytes.
  HENHMETAFILE bad = metafileWith(Patched(text, kText + offsetof(EMRTEXT, nChars), DWORD(30)));
  ASSERT_NE(bad, nullptr);
  Canvas canvas(kWidth, kHeight);
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), bad, &frame));
  EXPECT_FALSE(platform::gdi::RehearseEnhMetaFile(canvas.dc(), bad, &frame));
  DeleteEnhMetaFile(bad);
}

TEST(MetafileTextPlayback, PolyTextAndSmallTextRecordsDrawEachString) {
  TextCase test{"two",
                Font(-20),
                TA_LEFT | TA_BASELINE,
                TRANSPARENT,
                {{10, 30}, 0, {}, u"ab", "", {12, 12}}};
  Canvas direct(kWidth, kHeight);
  DrawDirectly(direct, test);
  // Keeps the font, the alignment and the advances of the first string; only the place and the
  // letters change.
  TextCase second = test;
  second.contents.reference = POINT{60, 60};
  second.contents.text = u"cd";
  DrawDirectly(direct, second);

  // POLYTEXTOUTW: two EMRTEXTs, then their strings and advances.
  EMRPOLYTEXTOUTW poly{};
  poly.emr.iType = EMR_POLYTEXTOUTW;
  poly.iGraphicsMode = GM_COMPATIBLE;
  poly.cStrings = 2;
  // The fixed part is 40 bytes and each EMRTEXT 40, so the strings begin at 120. The structure
  // itself holds just one EMRTEXT, hence the resize below.
  size_t data = offsetof(EMRPOLYTEXTOUTW, aemrtext) + 2 * sizeof(EMRTEXT);
  std::vector<BYTE> bytes;
  Append(&bytes, &poly, 1);
  bytes.resize(data);
  const TextCase* strings[] = {&test, &second};
  for (size_t at = 0; at < 2; ++at) {
    EMRTEXT text{};
    text.ptlReference =
        POINTL{strings[at]->contents.reference.x, strings[at]->contents.reference.y};
    text.nChars = 2;
    // The offsets are taken from the growing buffer: strings at 120 and 132, advances at 124 and
    // 136, 144 bytes in all. Two wide characters fill 4 bytes, so the advances need no padding
    // before them.
    text.offString = static_cast<DWORD>(bytes.size());
    Append(&bytes, strings[at]->contents.text.data(), 2);
    text.offDx = static_cast<DWORD>(bytes.size());
    Append(&bytes, strings[at]->contents.dx.data(), 2);
    // Written once both offsets are known, through a fresh data() because the appends may have
    // moved the buffer.
    std::memcpy(bytes.data() + offsetof(EMRPOLYTEXTOUTW, aemrtext) + at * sizeof(EMRTEXT), &text,
                sizeof text);
  }
  Canvas played(kWidth, kHeight);
  SetGraphicsMode(played.dc(), GM_ADVANCED);
  SetUpDc(played.dc(), test);
  RecordPlayback playback;
  ASSERT_TRUE(playback.Play(played.dc(), FontRecord(1, test.font)));
  HGDIOBJ previous = SelectObject(played.dc(), playback.Slot(1));
  ASSERT_TRUE(playback.Play(played.dc(), Finish(bytes)));
  SelectObject(played.dc(), previous);
  EXPECT_EQ(played.Picture(), direct.Picture());

  // SMALLTEXTOUT: no advances; ETO_SMALL_CHARS (0x200) bytes, ETO_NO_RECT (0x100) no rectangle.
  Canvas small(kWidth, kHeight), smallDirect(kWidth, kHeight);
  SetUpDc(smallDirect.dc(), test);
  HFONT font = CreateFontIndirectW(&test.font);
  HGDIOBJ directPrevious = SelectObject(smallDirect.dc(), font);
  ExtTextOutW(smallDirect.dc(), 10, 30, 0, nullptr, u"\u00e9t\u00e9", 3, nullptr);
  SelectObject(smallDirect.dc(), directPrevious);
  DeleteObject(font);
  // With both option bits set, the string follows eyScale directly, one byte a character. The
  // three characters and a padding byte make 40 bytes, and nSize starts at 0 for Finish to fill
  // in.
  struct {
    EMR emr;
    LONG x, y;
    DWORD cChars, fuOptions, iGraphicsMode;
    FLOAT exScale, eyScale;
    BYTE text[4];
  } smallText{{108, 0}, 10, 30, 3, 0x300, GM_COMPATIBLE, 1, 1, {0xE9, 't', 0xE9, 0}};
  std::vector<BYTE> smallBytes;
  Append(&smallBytes, &smallText, 1);
  SetGraphicsMode(small.dc(), GM_ADVANCED);
  SetUpDc(small.dc(), test);
  RecordPlayback smallPlayback;
  ASSERT_TRUE(smallPlayback.Play(small.dc(), FontRecord(1, test.font)));
  previous = SelectObject(small.dc(), smallPlayback.Slot(1));
  ASSERT_TRUE(smallPlayback.Play(small.dc(), Finish(smallBytes)));
  SelectObject(small.dc(), previous);
  EXPECT_NE(smallDirect.Picture().find('#'), std::string::npos);
  EXPECT_EQ(small.Picture(), smallDirect.Picture());
}

TEST(ExtCreateFontIndirectW, MakesTheFontOfItsLogFont) {
  EXTLOGFONTW extended{};
  extended.elfLogFont = Font(-30, 0, 0, u"Liberation Serif");
  // The full name differs from the face name, so the check below shows which of the two the font
  // is made from.
  std::char_traits<char16_t>::copy(extended.elfFullName, u"Liberation Serif Bold", 21);
  HFONT font = ExtCreateFontIndirectW(&extended);
  ASSERT_NE(font, nullptr);
  LOGFONTW made{};
  ASSERT_EQ(GetObjectW(font, sizeof made, &made), int(sizeof made));
  EXPECT_EQ(made.lfHeight, -30);
  EXPECT_EQ(std::u16string(made.lfFaceName), u"Liberation Serif");
  DeleteObject(font);

  // Cleared first, so the error read afterwards can only come from this call.
  SetLastError(0);
  EXPECT_EQ(ExtCreateFontIndirectW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// ExtTextOutA draws what ExtTextOutW draws of the same characters: bytes of the code page of
// the font's character set, the advances of a double-byte character summed.
TEST(ExtTextOutA, DrawsTheCharactersOfTheFontsCodePage) {
  // Advances come twice: byteAdvances has one entry for each byte, advances one for each
  // character, and both have pairs under ETO_PDY.
  struct AnsiCase {
    const char* what;
    BYTE charSet;
    std::string bytes;
    std::vector<INT> byteAdvances;
    UINT options;
    std::u16string text;
    std::vector<INT> advances;
  };
  // In the double-byte cases 0x82 0xA0 is the one character U+3042, so its two bytes' advances add
  // up: 20 + 5 = 25. With pairs each axis is summed by itself: (20, 1) and (5, 2) give (25, 3).
  const AnsiCase cases[] = {
      {"western", ANSI_CHARSET, "\x80 caf\xe9", {}, 0, u"\u20ac caf\u00e9", {}},
      {"cyrillic", RUSSIAN_CHARSET, "\xc4\xe0", {20, 18}, 0, u"\u0414\u0430", {20, 18}},
      {"double-byte",
       SHIFTJIS_CHARSET,
       "a\x82\xa0z",
       {12, 20, 5, 12},
       0,
       u"a\u3042z",
       {12, 25, 12}},
      {"double-byte pairs",
       SHIFTJIS_CHARSET,
       "\x82\xa0z",
       {20, 1, 5, 2, 12, 0},
       ETO_PDY,
       u"\u3042z",
       {25, 3, 12, 0}},
  };
  for (const AnsiCase& test : cases) {
    SCOPED_TRACE(test.what);
    Canvas wide(kWidth, kHeight), ansi(kWidth, kHeight);
    LOGFONTW logical = Font(-24, 0, 0, u"DejaVu Sans", test.charSet);
    // One font serves both DCs, so a difference can only come from the two calls. It must leave
    // both before it is deleted.
    HFONT font = CreateFontIndirectW(&logical);
    HGDIOBJ widePrevious = SelectObject(wide.dc(), font);
    HGDIOBJ ansiPrevious = SelectObject(ansi.dc(), font);
    ASSERT_TRUE(ExtTextOutW(wide.dc(), 5, 10, test.options, nullptr, test.text.data(),
                            UINT(test.text.size()),
                            test.advances.empty() ? nullptr : test.advances.data()));
    ASSERT_TRUE(ExtTextOutA(ansi.dc(), 5, 10, test.options, nullptr, test.bytes.data(),
                            UINT(test.bytes.size()),
                            test.byteAdvances.empty() ? nullptr : test.byteAdvances.data()));
    EXPECT_NE(wide.Picture().find('#'), std::string::npos);
    EXPECT_EQ(ansi.Picture(), wide.Picture());
    SelectObject(wide.dc(), widePrevious);
    SelectObject(ansi.dc(), ansiPrevious);
    DeleteObject(font);
  }
  Canvas canvas(4, 4);
  SetLastError(0);
  // A null string with a count of 2 has nothing to read and must fail with an error rather than
  // draw.
  EXPECT_FALSE(ExtTextOutA(canvas.dc(), 0, 0, 0, nullptr, nullptr, 2, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
