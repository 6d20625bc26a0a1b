// Language switching: the sequence of every transition, the colour cache it invalidates, the
// first output of a page, and the escape writer.
#include "pcl/tests/output-fixture.h"

using namespace output_tests;

namespace {

// Checks which bytes a change of language puts in front of output, and what else the first write
// of a page sets off. Each test puts a device in a known mode, writes or switches, then flushes,
// because the sequences wait in the output buffer until then. Most devices use a failing tagging
// rule so that no record headers mix with the expected bytes. Tests that call Open skip the
// page-opening work; the two that only initialise the buffer exercise it.
constexpr LONG kModes[] = {LANG_RAW,   LANG_PJL,         LANG_PCL,
                           LANG_HPGL2, LANG_HPGL2_LABEL, LANG_PCL_FROM_PEN};

struct Transition {
  LONG from;
  LONG to;
  // Leaving HP-GL/2 for LANG_PCL sends ESC%0A, but for LANG_PCL_FROM_PEN it sends ESC%1A; label
  // text ends with ETX first and uses ESC%1A for both.
  const char* sequence;
  // True for moves between plain HP-GL/2 and either PCL mode, and from label text to PCL. Entering
  // label text from PCL, and any move to or from PJL, keeps the cached colour.
  bool colourUnknown;
};

// Every pair of the six modes; "\x03" is ETX.
const Transition kTransitions[] = {
    {LANG_RAW, LANG_RAW, "", false},
    {LANG_RAW, LANG_PJL, "", false},
    {LANG_RAW, LANG_PCL, "", false},
    {LANG_RAW, LANG_HPGL2, "", false},
    {LANG_RAW, LANG_HPGL2_LABEL, "", false},
    {LANG_RAW, LANG_PCL_FROM_PEN, "", false},
    {LANG_PJL, LANG_RAW, "", false},
    {LANG_PJL, LANG_PJL, "", false},
    {LANG_PJL, LANG_PCL, "@PJL ENTER LANGUAGE=PCL\n", false},
    {LANG_PJL, LANG_HPGL2, "@PJL ENTER LANGUAGE=PCL\n\x1b%0B", false},
    {LANG_PJL, LANG_HPGL2_LABEL, "@PJL ENTER LANGUAGE=PCL\n\x1b%0BLB", false},
    {LANG_PJL, LANG_PCL_FROM_PEN, "@PJL ENTER LANGUAGE=PCL\n", false},
    {LANG_PCL, LANG_RAW, "", false},
    {LANG_PCL, LANG_PJL, "\x1b%-12345X", false},
    {LANG_PCL, LANG_PCL, "", false},
    {LANG_PCL, LANG_HPGL2, "\x1b%0B", true},
    {LANG_PCL, LANG_HPGL2_LABEL, "\x1b%0BLB", false},
    {LANG_PCL, LANG_PCL_FROM_PEN, "", false},
    {LANG_HPGL2, LANG_RAW, "", false},
    {LANG_HPGL2, LANG_PJL, "\x1b%0A\x1b%-12345X", false},
    {LANG_HPGL2, LANG_PCL, "\x1b%0A", true},
    {LANG_HPGL2, LANG_HPGL2, "", false},
    {LANG_HPGL2, LANG_HPGL2_LABEL, "LB", false},
    {LANG_HPGL2, LANG_PCL_FROM_PEN, "\x1b%1A", true},
    {LANG_HPGL2_LABEL, LANG_RAW, "", false},
    {LANG_HPGL2_LABEL, LANG_PJL, "\x03\x1b%0A\x1b%-12345X", false},
    {LANG_HPGL2_LABEL, LANG_PCL, "\x03\x1b%1A", true},
    {LANG_HPGL2_LABEL, LANG_HPGL2, "\x03", false},
    {LANG_HPGL2_LABEL, LANG_HPGL2_LABEL, "", false},
    {LANG_HPGL2_LABEL, LANG_PCL_FROM_PEN, "\x03\x1b%1A", true},
    {LANG_PCL_FROM_PEN, LANG_RAW, "", false},
    {LANG_PCL_FROM_PEN, LANG_PJL, "\x1b%-12345X", false},
    {LANG_PCL_FROM_PEN, LANG_PCL, "", false},
    {LANG_PCL_FROM_PEN, LANG_HPGL2, "\x1b%0B", true},
    {LANG_PCL_FROM_PEN, LANG_HPGL2_LABEL, "\x1b%0BLB", false},
    {LANG_PCL_FROM_PEN, LANG_PCL_FROM_PEN, "", false},
};
// Catches a missing or extra row by count, 36 for six modes; it would not notice a pair listed
// twice in place of another.
static_assert(std::size(kTransitions) == std::size(kModes) * std::size(kModes));

TEST(LanguageSwitch, EveryTransitionEmitsItsSequenceByteForByte) {
  for (const Transition& t : kTransitions) {
    SCOPED_TRACE(std::to_string(t.from) + " to " + std::to_string(t.to));
    // A fresh device for each pair keeps one transition's bytes and colour state out of the next.
    OutputDevice device({kRuleFails, u"VelmarS.DLL"});
    device.Open();
    device->pdev.languageMode = t.from;
    device->printerState.rgbForeground = 0x123456;
    pdlSetLanguage(device.get(), t.to);
    pdlFlushOutput(device.get());
    EXPECT_EQ(device.AllWritten(), t.sequence);
    EXPECT_EQ(device->pdev.languageMode, t.to);
    EXPECT_EQ(device->printerState.rgbForeground, t.colourUnknown ? kUnknownForeground : 0x123456u);
  }
}

TEST(LanguageSwitch, OnlyTheLowByteOfTheModeCounts) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  device.Open();
  device->pdev.languageMode = LANG_PCL;
  // 0x100 | LANG_PCL reduces to LANG_PCL, already the current mode, so no sequence is due.
  pdlSetLanguage(device.get(), 0x100 | LANG_PCL);
  EXPECT_EQ(device->pdev.languageMode, LANG_PCL);
  // An unknown language is entered and left without a sequence.
  pdlSetLanguage(device.get(), 0x55);
  EXPECT_EQ(device->pdev.languageMode, 0x55);
  pdlSetLanguage(device.get(), LANG_PJL);
  pdlFlushOutput(device.get());
  EXPECT_EQ(device.AllWritten(), "");
}

TEST(LanguageSwitch, TheWriterEntersTheLanguageBeforeTheBytes) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  device.Open();
  device->pdev.languageMode = LANG_PJL;
  EXPECT_EQ(pdlWriteDev(device.pdev(), LANG_HPGL2, "IN;", 3), 3u);
  EXPECT_EQ(pdlWriteString(device.get(), LANG_HPGL2_LABEL, "Text"), 4u);
  // The 13 counts only the formatted text, "@PJL EOJ " plus "now" and a newline, not the ETX and
  // escapes sent before it. A null format writes nothing and returns 0.
  EXPECT_EQ(pdlWriteFormat(device.get(), LANG_PJL, "@PJL EOJ %s\n", "now"), 13u);
  EXPECT_EQ(pdlWriteFormat(device.get(), LANG_PJL, nullptr), 0u);
  pdlFlushOutput(device.get());
  EXPECT_EQ(device.AllWritten(),
            "@PJL ENTER LANGUAGE=PCL\n\x1b%0BIN;LBText\x03\x1b%0A\x1b%-12345X@PJL EOJ now\n");
}

TEST(LanguageSwitch, TheFirstOutputOfAPageBeginsIt) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  // Open is avoided here because it marks the page as begun, which would suppress the opening
  // under test.
  ASSERT_EQ(pdlInitOutputBuffer(device.get()), kOutputBufferSize);
  pdlWriteString(device.get(), LANG_PCL, "x");
  EXPECT_TRUE(device->documentFlags & kPageHasOutput);
  // The first write opens the job and the page but leaves kPageStateBegun clear.
  EXPECT_EQ(device->documentFlags & (kJobOpened | kPageOpen | kPageStateBegun),
            kJobOpened | kPageOpen);
  EXPECT_FALSE(device->documentFlags & kCaptureOn);
  pdlFlushOutput(device.get());
  EXPECT_EQ(device.AllWritten(), "\x1b*r0F\x1b*v0n1Ox");
}

TEST(LanguageSwitch, ARasterPagesFirstOutputStartsCapture) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  ASSERT_EQ(pdlInitOutputBuffer(device.get()), kOutputBufferSize);
  device->rasterMode = TRUE;
  device->pdev.languageMode = LANG_PJL;
  pdlWriteString(device.get(), LANG_PCL, "\x1b*r1A");
  EXPECT_EQ(device->documentFlags & (kCaptureOn | kCaptureFromRaster),
            kCaptureOn | kCaptureFromRaster);
  // The job and page opening go out ahead of the capture, which starts in their language.
  EXPECT_EQ(device->capture.startMode, LANG_PCL);
  const std::string captured = "\x1b*r1A";
  ASSERT_EQ(device->capture.used, captured.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(device->capture.buffer), device->capture.used),
            captured);
  // Flushing the output buffer leaves the captured escape where it is, so only the switch out of
  // PJL and the page opening are written.
  pdlFlushOutput(device.get());
  EXPECT_EQ(device.AllWritten(), "@PJL ENTER LANGUAGE=PCL\n\x1b*r0F\x1b*v0n1O");
}

TEST(LanguageSwitch, EscapesLeaveOutAZeroValue) {
  struct Case {
    LONG value;
    const char* expected;
  };
  // The number goes before the last letter of the command, and ESC is added in front; the returned
  // length includes both.
  const Case cases[] = {{300, "\x1b*t300R"}, {0, "\x1b*tR"}, {-5, "\x1b*t-5R"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    OutputDevice device({kRuleFails, u"VelmarS.DLL"});
    device.Open();
    device->pdev.languageMode = LANG_PCL;
    EXPECT_EQ(pdlWriteEscape(device.get(), "*tR", c.value), strlen(c.expected));
    pdlFlushOutput(device.get());
    EXPECT_EQ(device.AllWritten(), c.expected);
  }
}

TEST(LanguageSwitch, AFailedSequenceFailsTheOutput) {
  OutputDevice device;
  device.Open();
  device->pdev.languageMode = LANG_HPGL2;
  // With the 12-byte record header, 4,080 bytes leave at most 4 free in the 4,096-byte buffer. The
  // 9-byte ESC%-12345X of the next switch therefore forces a write, which by then is set to fail.
  pdlWriteString(device.get(), LANG_PCL, std::string(4080, 'x').c_str());
  device.failWrites = true;
  pdlSetLanguage(device.get(), LANG_PJL);
  EXPECT_TRUE(device->documentFlags & kOutputFailed);
}

}  // namespace
