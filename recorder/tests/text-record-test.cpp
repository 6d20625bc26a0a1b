// Text and font records: advances for fixed-increment, reversed, vertical and slanted text,
// glyph-index text, the opaque rectangle, fonts found again by their realization, plain and
// explicit font transforms, and the embedded font files of the escape-15010 list, once per
// document; every journal read back whole.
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
using journal_tests::ReadJournal;
using journal_tests::Value;
using platform::engine::FontObject;
using platform::engine::FontRealization;
using platform::engine::StringDescription;
using platform::engine::StringObject;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0003.TMP";
constexpr MIX kCopyPen = 0x0D0D;
constexpr float kScale = 0.02f;  // about 41 pixels to the em of a 2048-unit face

// Runs `draw` inside a document of one page and parses what the device wrote. The bytes go back to
// the caller as well, because a JournalRecord only locates its record and BodyAt needs the bytes
// to read the fields. A device can be passed again for a further document.
template <class Draw>
Journal Record(JournalDevice& device, Draw draw, std::string* bytes) {
  device.SetJournalPath(kJournalPath);
  EXPECT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Text"), 3));
  EXPECT_TRUE(jfStartPage(device.surface()));
  draw();
  EXPECT_TRUE(jfSendPage(device.surface()));
  EXPECT_TRUE(jfEndDoc(device.surface(), 0));
  *bytes = device.TakeWritten();
  Journal journal;
  EXPECT_TRUE(ReadJournal(*bytes, &journal));
  return journal;
}

// Keeps journal order, so the tests can match the n-th record found to the n-th call that caused
// one.
std::vector<JournalRecord> RecordsOf(const Journal& journal, BYTE type) {
  std::vector<JournalRecord> found;
  for (const JournalRecord& record : journal.records)
    if (record.type == type) found.push_back(record);
  return found;
}

// Reads a T from a record's body, with `offset` counted from the byte after the record's type. The
// copy through memcpy means the body needs no alignment. Nothing checks the record's size, so the
// caller must know that a T lies there.
template <class T>
T BodyAt(const std::string& bytes, const JournalRecord& record, size_t offset = 0) {
  T value{};
  memcpy(&value, bytes.data() + record.offset + 1 + offset, sizeof value);
  return value;
}

std::unique_ptr<FontObject> Font(XFORML transform = {kScale, 0, 0, kScale, 0, 0},
                                 FLONG simulations = 0) {
  FontRealization realization;
  realization.transform = transform;
  realization.simulations = simulations;
  realization.resolution = {600, 600};
  return FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
}

// The DDI marks a brush that is not solid with iSolidColor 0xFFFFFFFF, so passing that value here
// yields a pattern brush as far as the callee can tell.
BRUSHOBJ Solid(ULONG colour) {
  BRUSHOBJ brush{};
  brush.iSolidColor = colour;
  return brush;
}

// Without `opaque` and `opaqueBrush` the call draws glyphs only. The text brush lives on this
// stack frame, which is enough for the length of the call.
BOOL Draw(JournalDevice& device, FONTOBJ* font, STROBJ* text, RECTL* opaque = nullptr,
          BRUSHOBJ* opaqueBrush = nullptr) {
  BRUSHOBJ black = Solid(0x000000);
  return jfTextOut(device.surface(), text, font, nullptr, nullptr, opaque, &black, opaqueBrush,
                   nullptr, kCopyPen);
}

// The advances of a text record.
std::vector<LONG> AdvancesOf(const std::string& bytes, const JournalRecord& record) {
  // The advances come last of the parts skipped here: the head, 16 bytes of rectangle if flagged,
  // then a 2-byte code for each glyph if the record names a font. Three glyphs with a rectangle
  // and a font put the first advance at head + 16 + 6.
  auto head = BodyAt<TextRecordHead>(bytes, record);
  size_t at = sizeof(TextRecordHead) + ((head.bFlags & kTextOpaqueRect) ? 16 : 0);
  if (head.dwFont) at += 2 * size_t(head.cGlyphs);
  std::vector<LONG> advances;
  for (DWORD i = 0; i < head.cGlyphs; ++i)
    advances.push_back(BodyAt<LONG>(bytes, record, at + 4 * i));
  return advances;
}

// Skips the head and the optional rectangle as AdvancesOf does, but takes for granted that the
// record names a font, since the codes are present only then.
std::vector<WORD> CodesOf(const std::string& bytes, const JournalRecord& record) {
  auto head = BodyAt<TextRecordHead>(bytes, record);
  size_t at = sizeof(TextRecordHead) + ((head.bFlags & kTextOpaqueRect) ? 16 : 0);
  std::vector<WORD> codes;
  for (DWORD i = 0; i < head.cGlyphs; ++i) codes.push_back(BodyAt<WORD>(bytes, record, at + 2 * i));
  return codes;
}

// An advance is the step from one glyph origin to the next along the writing direction, and the
// last one in an upright or vertical line runs to the edge of the background rectangle. The cases
// differ in accelerators, positions and background, and share the glyphs and the string.
TEST(TextRecord, AdvancesFollowTheWritingDirection) {
  struct Case {
    const char* name;
    FLONG accelerators;
    ULONG charInc;
    std::vector<POINTL> positions;
    RECTL background;
    std::vector<LONG> advances;
  };
  // With a fixed increment the positions after the first are zeros and the origins follow from
  // charInc: 100, 130, 160, which leaves 200 - 160 = 40 for the last. Proportional text ends with
  // 170 - 155 = 15 and vertical text with 330 - 290 = 40. Reversed text counts its steps leftwards
  // as positive, 300 - 280 = 20, yet its last advance is left edge minus origin, 230 - 250 = -20.
  const Case cases[] = {
      {"fixed increment",
       SO_HORIZONTAL,
       30,
       {{100, 200}, {0, 0}, {0, 0}},
       {100, 150, 200, 210},
       {30, 30, 40}},
      {"proportional",
       SO_HORIZONTAL,
       0,
       {{100, 200}, {120, 200}, {155, 200}},
       {100, 150, 170, 210},
       {20, 35, 15}},
      {"reversed",
       SO_HORIZONTAL | SO_REVERSED,
       0,
       {{300, 200}, {280, 200}, {250, 200}},
       {230, 150, 310, 210},
       {20, 30, -20}},
      {"vertical",
       SO_VERTICAL,
       0,
       {{100, 200}, {100, 240}, {100, 290}},
       {80, 190, 140, 330},
       {40, 50, 40}},
      // (3, 4) is 5 from the first glyph; (4, 5) is 6.4 from it, rounded up to 7.
      {"slanted", 0, 0, {{0, 0}, {3, 4}, {4, 5}}, {0, 0, 10, 10}, {5, 2, 1}},
  };
  auto font = Font();
  ASSERT_TRUE(font);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case keeps one case's fonts and records out of the next.
    JournalDevice device;
    StringDescription description;
    description.glyphs = {36, 37, 38};
    description.positions = c.positions;
    description.text = u"ABC";
    description.accelerators = c.accelerators;
    description.charInc = c.charInc;
    description.background = c.background;
    StringObject text(description, font->Get());
    std::string bytes;
    Journal journal = Record(
        device, [&] { EXPECT_TRUE(Draw(device, font->Get(), text.Get())); }, &bytes);
    auto texts = RecordsOf(journal, JR_TEXT);
    // An ASSERT, because the lines below index texts[0] and must not run on an empty vector.
    ASSERT_EQ(texts.size(), 1u);
    auto head = BodyAt<TextRecordHead>(bytes, texts[0]);
    EXPECT_EQ(Value(head.x), c.positions[0].x);
    EXPECT_EQ(Value(head.y), c.positions[0].y);
    EXPECT_EQ(AdvancesOf(bytes, texts[0]), c.advances);
    // The string was supplied, so its characters are recorded and not the glyph indices 36 to 38.
    EXPECT_EQ(CodesOf(bytes, texts[0]), (std::vector<WORD>{u'A', u'B', u'C'}));
    EXPECT_EQ(bool(head.bFlags & kTextFixedIncrement), c.charInc != 0);
    if (c.charInc) {
      // The increment is the last 4 bytes of the record. The record size counts the type byte and
      // BodyAt's offset does not, hence the extra 1: a size of 61 would put it at body offset 56.
      size_t end = texts[0].size - 1 - 4;
      EXPECT_EQ((BodyAt<ULONG>(bytes, texts[0], end)), c.charInc);
    }
  }
}

TEST(TextRecord, TextWithoutItsStringRecordsTheGlyphIndices) {
  JournalDevice device;
  auto font = Font();
  ASSERT_TRUE(font);
  StringDescription description;
  description.glyphs = {36, 71};
  description.positions = {{10, 50}, {40, 50}};
  description.accelerators = SO_HORIZONTAL;
  description.background = {10, 20, 70, 60};
  StringObject text(description, font->Get());
  std::string bytes;
  Journal journal = Record(
      device, [&] { EXPECT_TRUE(Draw(device, font->Get(), text.Get())); }, &bytes);
  auto texts = RecordsOf(journal, JR_TEXT);
  ASSERT_EQ(texts.size(), 1u);
  auto head = BodyAt<TextRecordHead>(bytes, texts[0]);
  // Compared whole, so a further accelerator bit in the record would fail the test too.
  EXPECT_EQ(Value(head.wAccelerator), WORD(SO_HORIZONTAL | kTextGlyphIndices));
  EXPECT_EQ(CodesOf(bytes, texts[0]), (std::vector<WORD>{36, 71}));
}

TEST(TextRecord, AnOpaqueRectangleOnlyWithASolidBrush) {
  JournalDevice device;
  auto font = Font();
  ASSERT_TRUE(font);
  StringDescription description;
  description.glyphs = {36};
  description.positions = {{10, 50}};
  description.text = u"A";
  description.accelerators = SO_HORIZONTAL;
  description.background = {10, 20, 40, 60};
  StringObject text(description, font->Get());
  RECTL opaque = {5, 15, 45, 65};
  BRUSHOBJ yellow = Solid(0x00FFFF);
  // Not a colour but the DDI's mark for a brush without a solid colour.
  BRUSHOBJ pattern = Solid(0xFFFFFFFF);
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        EXPECT_TRUE(Draw(device, font->Get(), text.Get(), &opaque, &yellow));
        EXPECT_TRUE(Draw(device, font->Get(), text.Get(), &opaque, &pattern));
      },
      &bytes);
  auto texts = RecordsOf(journal, JR_TEXT);
  ASSERT_EQ(texts.size(), 2u);
  auto solid = BodyAt<TextRecordHead>(bytes, texts[0]);
  EXPECT_TRUE(solid.bFlags & kTextOpaqueRect);
  EXPECT_EQ(Value(solid.dwBackgroundColour), 0x00FFFFu);
  // The rectangle follows the head directly; its right edge of 45 tells it from the background
  // rectangle, which ends at 40.
  EXPECT_EQ((BodyAt<RECTL>(bytes, texts[0], sizeof(TextRecordHead))).right, 45);
  auto patterned = BodyAt<TextRecordHead>(bytes, texts[1]);
  EXPECT_FALSE(patterned.bFlags & kTextOpaqueRect);
  // One font record for both calls.
  EXPECT_EQ(RecordsOf(journal, JR_FONT).size(), 1u);
  // The second text refers to the font record the first one caused, so the font was recognised and
  // not written again.
  EXPECT_EQ(Value(patterned.dwFont), Value(solid.dwFont));
}

// Draws the same two letters in four realizations of one face and checks how each transform is
// recorded. Upright, rotated and unequally scaled fonts fit in the head's own fields; the mirrored
// one needs an explicit matrix.
TEST(FontRecord, ARotatedFontIsPlainAMirroredOneCarriesItsTransform) {
  auto upright = Font();
  auto rotated = Font({0, -kScale, kScale, 0, 0, 0});  // the baseline goes up the page
  auto mirrored = Font({-kScale, 0, 0, kScale, 0, 0});
  auto wide = Font({2 * kScale, 0, 0, kScale, 0, 0}, FO_SIM_BOLD | FO_SIM_ITALIC);
  ASSERT_TRUE(upright && rotated && mirrored && wide);
  JournalDevice device;
  std::string bytes;
  Journal journal = Record(
      device,
      [&] {
        // This order fixes the indices below: fonts[0] is upright, fonts[1] rotated, fonts[2]
        // mirrored and fonts[3] wide.
        for (FontObject* font : {upright.get(), rotated.get(), mirrored.get(), wide.get()}) {
          StringDescription description;
          description.glyphs = {36, 37};
          description.positions = {{100, 100}, {130, 100}};
          description.text = u"AB";
          description.accelerators = SO_HORIZONTAL;
          description.background = {100, 60, 170, 110};
          StringObject text(description, font->Get());
          EXPECT_TRUE(Draw(device, font->Get(), text.Get()));
        }
      },
      &bytes);
  auto fonts = RecordsOf(journal, JR_FONT);
  ASSERT_EQ(fonts.size(), 4u);
  const IFIMETRICS* metrics = FONTOBJ_pifi(upright->Get());
  // Adding a half before the cast rounds to the nearest pixel: 2048 units x 0.02 is 40.96, which
  // becomes 41.
  LONG em = LONG(metrics->fwdUnitsPerEm * kScale + 0.5f);
  LONG width = LONG(metrics->fwdAveCharWidth * kScale + 0.5f);

  auto plain = BodyAt<FontRecordHead>(bytes, fonts[0]);
  EXPECT_EQ(plain.fTransform, 0);
  EXPECT_EQ(Value(plain.lEmHeight), em);
  EXPECT_EQ(Value(plain.lXAxisX), width);
  EXPECT_EQ(Value(plain.lXAxisY), 0);
  EXPECT_EQ(Value(plain.lAverageWidth), 0);
  EXPECT_EQ(Value(plain.lBaselineX), 30);
  EXPECT_EQ(Value(plain.bOutPrecision), kFontOutPrecisionTrueType);
  EXPECT_EQ(Value(plain.bQuality), kFontQuality);
  // The type byte, the head and the two names at 2 bytes a character account for the whole record,
  // so a plain font carries no matrix.
  EXPECT_EQ(fonts[0].size,
            1 + sizeof(FontRecordHead) + 2 * (plain.cchFamilyName + plain.cchUniqueName));

  auto turned = BodyAt<FontRecordHead>(bytes, fonts[1]);
  EXPECT_EQ(turned.fTransform, 0);
  EXPECT_EQ(Value(turned.lEmHeight), em);
  EXPECT_EQ(Value(turned.lXAxisX), 0);
  // The transform takes the x axis to (0, -kScale), so the average width moves to the y component
  // and turns negative, while the em height stays as it was.
  EXPECT_EQ(Value(turned.lXAxisY), -width);

  auto mirror = BodyAt<FontRecordHead>(bytes, fonts[2]);
  EXPECT_EQ(mirror.fTransform, 1);
  // With an explicit matrix the head keeps unscaled design units, as the matrix does the scaling.
  // Applying the scale here too would count it twice.
  EXPECT_EQ(Value(mirror.lEmHeight), LONG(metrics->fwdUnitsPerEm));
  EXPECT_EQ(Value(mirror.lXAxisX), LONG(metrics->fwdAveCharWidth));
  // The matrix sits right after the family name, so its offset depends on the length of that name.
  auto matrix = BodyAt<FontRecordTransform>(bytes, fonts[2],
                                            sizeof(FontRecordHead) + 2 * mirror.cchFamilyName);
  EXPECT_EQ(Value(matrix.eM11), -kScale);
  EXPECT_EQ(Value(matrix.eM22), kScale);

  // Scaled unequally: the average width is written; simulations show in weight and style.
  auto stretched = BodyAt<FontRecordHead>(bytes, fonts[3]);
  EXPECT_EQ(stretched.fTransform, 0);
  EXPECT_EQ(Value(stretched.lAverageWidth), LONG(metrics->fwdAveCharWidth * 2 * kScale + 0.5f));
  // Bold simulation adds 300 to the face's weight, capped at 1000: 400 becomes 700, and 800 would
  // become 1000.
  ULONG bolder = FONTOBJ_pifi(wide->Get())->usWinWeight + 300u;
  EXPECT_EQ(Value(stretched.wWeight), WORD(bolder > 1000 ? 1000 : bolder));
  EXPECT_TRUE(stretched.wStyle & kFontStyleItalic);
}

// The escape-15010 entry naming a font's face as the printer interface lists it.
FontFamilyEntry ListEntryFor(FONTOBJ* font) {
  const IFIMETRICS* metrics = FONTOBJ_pifi(font);
  FontFamilyEntry entry = {};
  // dpwszFamilyName is a distance in bytes from the start of the metrics, so the pointer is cast
  // to BYTE before the addition.
  const auto* family = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) +
                                                      metrics->dpwszFamilyName);
  // The entry starts zeroed and at most 31 characters are copied, so no terminator is written by
  // hand.
  for (int i = 0; i < 31 && family[i]; ++i) entry.szFaceName[i] = family[i];
  entry.wWeight = metrics->usWinWeight;
  entry.bCharSet = metrics->jWinCharSet;
  entry.bPitchAndFamily = metrics->jWinPitchAndFamily;
  return entry;
}

// Uses one face at two sizes, first on a device that was given no list, then for two documents on
// a device that was.
TEST(FontFileRecord, AListedFontTravelsOncePerDocumentAnUnlistedOneNot) {
  auto font = Font();
  auto larger = Font({2 * kScale, 0, 0, 2 * kScale, 0, 0});
  ASSERT_TRUE(font && larger);
  StringDescription description;
  description.glyphs = {36};
  description.positions = {{10, 50}};
  description.text = u"A";
  description.accelerators = SO_HORIZONTAL;
  description.background = {10, 20, 40, 60};
  // Each string is built for its own font, so the two sizes need an object each though the
  // description is the same.
  StringObject text(description, font->Get());
  StringObject largerText(description, larger->Get());
  auto draw = [&](JournalDevice& device) {
    EXPECT_TRUE(Draw(device, font->Get(), text.Get()));
    EXPECT_TRUE(Draw(device, larger->Get(), largerText.Get()));
  };

  JournalDevice unlisted;
  std::string bytes;
  Journal journal = Record(
      unlisted, [&] { draw(unlisted); }, &bytes);
  EXPECT_TRUE(RecordsOf(journal, JR_FONTFILE).empty());
  for (const JournalRecord& record : RecordsOf(journal, JR_FONT))
    EXPECT_EQ(Value(BodyAt<FontRecordHead>(bytes, record).dwFontFile), 0u);

  JournalDevice listed;
  // The real face comes second, behind an entry named X, so finding it takes a search past the
  // first entry.
  FontFamilyEntry entries[2] = {{}, ListEntryFor(font->Get())};
  entries[0].szFaceName[0] = u'X';
  // The list is sent once, before any document starts, and has to hold for both documents below.
  EXPECT_EQ(jfEscape(listed.surface(), 15010, sizeof entries, entries, 0, nullptr), 1u);
  // The second pass shows that the file is written again for a new document: each journal must
  // hold its own copy, since its font records refer to it by position.
  for (int document = 0; document < 2; ++document) {
    SCOPED_TRACE(document);
    journal = Record(
        listed, [&] { draw(listed); }, &bytes);
    auto files = RecordsOf(journal, JR_FONTFILE);
    ASSERT_EQ(files.size(), 1u);  // both sizes of the face share the file
    auto head = BodyAt<FontFileRecordHead>(bytes, files[0]);
    ULONG size = 0;
    const void* file = FONTOBJ_pvTrueTypeFontFile(font->Get(), &size);
    // The field holds the file's size plus one, so a reader has to subtract one to get the byte
    // count.
    EXPECT_EQ(Value(head.cbFontFilePlusOne), size + 1);
    EXPECT_EQ(head.bTrueType, kFontFileTrueType);
    // The file's bytes follow the head unchanged; the 1 steps over the type byte.
    EXPECT_EQ(bytes.substr(files[0].offset + 1 + sizeof head, size),
              std::string(static_cast<const char*>(file), size));
    auto fonts = RecordsOf(journal, JR_FONT);
    ASSERT_EQ(fonts.size(), 2u);
    // A font record names its file by the byte offset of the file record in the same journal,
    // where 0 stands for no file, as the unlisted device showed.
    for (const JournalRecord& record : fonts)
      EXPECT_EQ(Value(BodyAt<FontRecordHead>(bytes, record).dwFontFile), files[0].offset);
  }
}

}  // namespace
