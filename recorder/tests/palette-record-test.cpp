// Palette records: what the capture takes from each kind of colour translation, colour tables
// written once per page and again on the next, colour masks written each time.
#include <gtest/gtest.h>

#include <platform/engine-objects.h>

#include <string>
#include <vector>

#include "recorder/palette-private.h"
#include "recorder/testing/journal-device.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalDevice;
using journal_tests::ReadJournal;
using platform::engine::PaletteDescription;
using platform::engine::Translation;

// Takes the vector by value and moves it into the description, so a case can pass a braced list or
// a named table such as kFour, and the named table stays intact for the next case.
PaletteDescription Indexed(std::vector<ULONG> colours) {
  PaletteDescription palette;
  palette.mode = PAL_INDEXED;
  palette.colors = std::move(colours);
  return palette;
}

// The masks are bit positions in the source pixel. The colour table stays as the description's
// default, since bitfields modes carry masks instead of entries.
PaletteDescription Masks(ULONG red, ULONG green, ULONG blue) {
  PaletteDescription palette;
  palette.mode = PAL_BITFIELDS;
  palette.red = red, palette.green = green, palette.blue = blue;
  return palette;
}

// For modes that need neither table nor masks: PAL_RGB has red in the low byte, PAL_BGR has blue
// there.
PaletteDescription Mode(ULONG mode) {
  PaletteDescription palette;
  palette.mode = mode;
  return palette;
}

// Copies no further than count, so slots past it cannot affect a comparison. A count of 0 gives an
// empty vector, which is how a case states "no palette".
std::vector<ULONG> EntriesOf(const PaletteCapture& capture) {
  return std::vector<ULONG>(capture.entries, capture.entries + capture.count);
}

// The device surface's palette: 24 bits as 0x00BBGGRR values, or 1 bit black and white.
void UseOneBitSurface(JournalDevice& device) {
  JobFinishingState* state = device.state();
  state->surfaceFormat = BMF_1BPP;
  // The flag goes together with the two colours below: index 0 is black and index 1 is white, the
  // same order as the two-entry targets in the one-bit cases.
  state->paletteFlag = 1;
  state->palette[0] = 0x000000;
  state->palette[1] = 0xFFFFFF;
}

TEST(PaletteCapture, WhatEachTranslationGives) {
  // Colours as GDI gives them, 0x00BBGGRR.
  const std::vector<ULONG> kFour = {0x000000, 0x0000FF, 0x00FF00, 0x123456};
  // The same colours with the red and blue bytes exchanged: 0x0000FF becomes 0xFF0000 and 0x123456
  // becomes 0x563412. Black and pure green look the same either way, so the other two entries are
  // what prove the exchange.
  const std::vector<ULONG> kFourAsTable = {0x000000, 0xFF0000, 0x00FF00, 0x563412};
  // With bitFields at 1 the entries are the red, green and blue masks in that order; with 0 they
  // are colours. Empty entries mean that the format alone tells a reader how to take the pixels.
  struct Case {
    const char* name;
    bool oneBitDevice;
    PaletteDescription source;
    PaletteDescription target;
    ULONG format;
    ULONG bitFields;
    std::vector<ULONG> entries;
  };
  // The neighbouring cases mark the boundary: 5-6-5 needs masks while 5-5-5 does not, and 32 bits
  // need them when red is in the low byte but not when blue is. On the 1-bit device the 8-bit
  // source must keep its four colours, although the target has just black and white.
  const Case kCases[] = {
      {"an indexed source: the translated colours", false, Indexed(kFour), Mode(PAL_RGB), BMF_8BPP,
       0, kFourAsTable},
      {"an indexed source on a 1-bit device: the source's colours", true, Indexed(kFour),
       Indexed({0x000000, 0xFFFFFF}), BMF_8BPP, 0, kFourAsTable},
      {"a 1-bit source as the device's: black and white",
       true,
       Indexed({0x000000, 0xFFFFFF}),
       Indexed({0x000000, 0xFFFFFF}),
       BMF_1BPP,
       0,
       {0x000000, 0xFFFFFF}},
      {"16 bits 5-6-5: colour masks",
       false,
       Masks(0xF800, 0x07E0, 0x001F),
       Mode(PAL_RGB),
       BMF_16BPP,
       1,
       {0xF800, 0x07E0, 0x001F}},
      {"16 bits 5-5-5: no palette",
       false,
       Masks(0x7C00, 0x03E0, 0x001F),
       Mode(PAL_RGB),
       BMF_16BPP,
       0,
       {}},
      {"32 bits with the usual masks: no palette",
       false,
       Mode(PAL_BGR),
       Mode(PAL_RGB),
       BMF_32BPP,
       0,
       {}},
      {"32 bits as the device's, red in the low byte: colour masks",
       false,
       Mode(PAL_RGB),
       Mode(PAL_RGB),
       BMF_32BPP,
       1,
       {0x0000FF, 0x00FF00, 0xFF0000}},
      {"24 bits: no palette", false, Mode(PAL_BGR), Mode(PAL_RGB), BMF_24BPP, 0, {}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    JournalDevice device;
    // Comes before the capture because jfBuildPalette reads the surface through the device's core.
    if (test.oneBitDevice) UseOneBitSurface(device);
    Translation translation(test.source, test.target);
    PaletteCapture capture;
    jfBuildPalette(device.core(), translation.Get(), test.format, &capture);
    EXPECT_EQ(capture.bitFields, test.bitFields);
    EXPECT_EQ(EntriesOf(capture), test.entries);
  }
}

TEST(PaletteCapture, WithoutATranslationOnlyAOneBitDeviceHasAPalette) {
  JournalDevice device;
  // One capture serves both calls: the first must end with count 0, the second with the two device
  // colours.
  PaletteCapture capture;
  jfBuildPalette(device.core(), nullptr, BMF_8BPP, &capture);
  EXPECT_EQ(capture.count, 0u);
  UseOneBitSurface(device);
  jfBuildPalette(device.core(), nullptr, BMF_1BPP, &capture);
  EXPECT_EQ(EntriesOf(capture), (std::vector<ULONG>{0x000000, 0xFFFFFF}));
}

// Calls the probing directly. It reports 5-5-5 masks too, so leaving them out of a capture, as the
// previous table expects, is decided in jfBuildPalette and not here.
TEST(PaletteCapture, ColourMasksAreProbedChannelByChannel) {
  struct Case {
    const char* name;
    PaletteDescription source;
    std::vector<ULONG> masks;
  };
  const Case kCases[] = {
      {"5-6-5", Masks(0xF800, 0x07E0, 0x001F), {0xF800, 0x07E0, 0x001F}},
      {"5-5-5", Masks(0x7C00, 0x03E0, 0x001F), {0x7C00, 0x03E0, 0x001F}},
      {"8-8-8 blue low", Mode(PAL_BGR), {0xFF0000, 0x00FF00, 0x0000FF}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    // The target is PAL_RGB in each case, so a source bit belongs to red when its translation
    // lands in the low byte. For 5-6-5 that is 0xF800, and with PAL_BGR it is 0xFF0000.
    Translation translation(test.source, Mode(PAL_RGB));
    ULONG masks[3];
    ASSERT_TRUE(jfDeriveColourMasks(translation.Get(), masks));
    EXPECT_EQ(std::vector<ULONG>(masks, masks + 3), test.masks);
  }
}

TEST(PaletteCapture, ProbingEndsAtBit23WhenAChannelNeverFills) {
  // A table of four values: wider masks translate to 0, so red never reaches 0xFF.
  ULONG table[4] = {0, 1, 2, 3};
  // Built by hand, because the test needs a table too short for the probes. Mask 1 gives 1 and
  // mask 3 gives 3, but 7 lies past the four entries and gives 0.
  XLATEOBJ translation{};
  translation.flXlate = XO_TABLE;
  translation.cEntries = 4;
  translation.pulXlate = table;
  ULONG masks[3];
  ASSERT_TRUE(jfDeriveColourMasks(&translation, masks));
  EXPECT_EQ(masks[0], 0xFFFFFFu);  // widened as far as the probing goes
  // Red has used the bits up to 23, so none are left for green and blue. The call still succeeds,
  // since one channel was found.
  EXPECT_EQ(masks[1], 0u);
  EXPECT_EQ(masks[2], 0u);
  // With a single entry of 0 no probe yields any colour, so there is no mask to report and the
  // call returns FALSE.
  ULONG none[1] = {0};
  translation.cEntries = 1;
  translation.pulXlate = none;
  EXPECT_FALSE(jfDeriveColourMasks(&translation, masks));
}

// Writes the capture as a palette record; its reference.
ULONG Write(JournalDevice& device, const PaletteCapture& capture) {
  // Starts at 0, the value that stands for no palette. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  ULONG reference = 0;
  EXPECT_EQ(jfWritePalette(device.core(), &capture, &reference), 0);
  return reference;
}

// Value-initialised, so bitFields is 0 and a caller that wants masks sets it afterwards. The list
// must fit the capture's entries array.
PaletteCapture Table(std::vector<ULONG> entries) {
  PaletteCapture capture{};
  capture.count = ULONG(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) capture.entries[i] = entries[i];
  return capture;
}

TEST(PaletteRecord, ATableOncePerPageMasksEachTime) {
  JournalDevice device;
  device.SetJournalPath(u"C:\\TEMP\\PAL.TMP");
  // A lookup that stopped at the checksum would hand the swapped table the reference of this one.
  const PaletteCapture grey = Table({0x000000, 0x808080, 0xFFFFFF});
  // The same checksum with other entries.
  const PaletteCapture swapped = Table({0x808080, 0x000000, 0xFFFFFF});
  PaletteCapture masks = Table({0xF800, 0x07E0, 0x001F});
  masks.bitFields = 1;
  const PaletteCapture empty = Table({});
  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Palettes"), 1));
  std::vector<ULONG> references;
  // Six writes a page give four records: grey, swapped and the masks twice. The checks below index
  // by this order, so a write added here shifts them.
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(jfStartPage(device.surface()));
    references.push_back(Write(device, grey));
    references.push_back(Write(device, grey));
    references.push_back(Write(device, swapped));
    references.push_back(Write(device, masks));
    references.push_back(Write(device, masks));
    references.push_back(Write(device, empty));
    ASSERT_TRUE(jfSendPage(device.surface()));
  }
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  Journal journal;
  ASSERT_TRUE(ReadJournal(device.Written(), &journal));
  ASSERT_EQ(journal.palettes.size(), 8u);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    // Page 1 starts at references[6] and at palettes[4].
    const ULONG* pageReferences = references.data() + 6 * page;
    const journal_tests::JournalPalette* palettes = journal.palettes.data() + 4 * page;
    EXPECT_EQ(pageReferences[0], palettes[0].offset);
    EXPECT_EQ(pageReferences[1], palettes[0].offset);  // the table found on its page
    EXPECT_EQ(palettes[0].entries, EntriesOf(grey));
    EXPECT_EQ(pageReferences[2], palettes[1].offset);
    EXPECT_EQ(palettes[1].entries, EntriesOf(swapped));
    EXPECT_EQ(pageReferences[3], palettes[2].offset);
    EXPECT_EQ(pageReferences[4], palettes[3].offset);  // masks are never found
    EXPECT_TRUE(palettes[3].bitFields);
    EXPECT_EQ(palettes[3].entries, EntriesOf(masks));
    EXPECT_EQ(pageReferences[5], 0u);  // no palette
  }
  // The second page wrote its own.
  EXPECT_GT(references[6], references[0]);
  // The finished document has let go of its list of page tables.
  EXPECT_EQ(device.state()->pagePalettes, nullptr);
}

}  // namespace

namespace {

// If the tables of the failed page outlived their document, the second write of grey would get an
// offset from the old journal, and the new one would hold no palette record.
TEST(PaletteRecord, AFailedDocumentLeavesNoPaletteForTheNext) {
  JournalDevice device;
  device.SetJournalPath(u"C:\\TEMP\\PAL.TMP");
  const PaletteCapture grey = Table({0x000000, 0x808080, 0xFFFFFF});
  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Failing"), 1));
  ASSERT_TRUE(jfStartPage(device.surface()));
  Write(device, grey);
  // A block that goes to the spooler at once fails: the page is cut short.
  device.failFromWrite = device.writes.size();
  const std::string block(20000, 'x');
  EXPECT_EQ(jfWriteBytes(device.core(), block.data(), ULONG(block.size())), ERROR_WRITE_FAULT);
  EXPECT_FALSE(jfSendPage(device.surface()));
  // The page that could not be sent still has its list, which is the state this test needs: had it
  // been cleared here, the second document would prove nothing.
  EXPECT_NE(device.state()->pagePalettes, nullptr);
  EXPECT_FALSE(jfEndDoc(device.surface(), 0));
  // No write index reaches size_t(-1), so writes succeed again. Taking the bytes drops the first
  // journal, and Written() below returns just the second.
  device.failFromWrite = size_t(-1);
  device.TakeWritten();

  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Next"), 2));
  ASSERT_TRUE(jfStartPage(device.surface()));
  ULONG reference = Write(device, grey);
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  Journal journal;
  ASSERT_TRUE(ReadJournal(device.Written(), &journal));
  // One record shows that grey was written anew instead of being found in the old list.
  ASSERT_EQ(journal.palettes.size(), 1u);
  EXPECT_EQ(reference, journal.palettes[0].offset);
}

}  // namespace
