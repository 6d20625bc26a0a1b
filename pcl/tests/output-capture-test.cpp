// The capture buffer: growth in 1,024-byte steps and the flush that writes the captured bytes.
#include "pcl/tests/output-fixture.h"

using namespace output_tests;

namespace {

// Drives the capture calls on a hand-built device and checks both the capture record and the bytes
// that reach the recorded printer writes. While kCaptureOn is set, ordinary writes collect in a
// growing buffer; a capture flush clears the flag and moves them to the output buffer, which
// pdlFlushOutput must empty before a test can see them. Begin and end instead swap cached printer
// state with the capture's copies, so they work only as a pair.
TEST(CaptureBuffer, GrowsInStepsOf1024AndKeepsItsBytes) {
  struct Case {
    ULONG length;
    ULONG capacity;
  };
  // Running totals are 1, 1024, 1025, 4125 and 4125: an exact fit does not grow the buffer, one
  // byte more does, and 4125 skips ahead to five steps, 5120. An empty append succeeds and changes
  // nothing.
  const Case steps[] = {{1, 1024}, {1023, 1024}, {1, 2048}, {3100, 5120}, {0, 5120}};
  OutputDevice device;
  std::string expected;
  for (const Case& step : steps) {
    SCOPED_TRACE(step.length);
    std::string bytes(step.length, static_cast<char>('a' + expected.size() % 26));
    EXPECT_TRUE(pdlAppendCapture(device.get(), bytes.data(), step.length));
    expected += bytes;
    EXPECT_EQ(device->capture.capacity, step.capacity);
    // Must stop the test on a mismatch, since the next check reads expected.size() bytes from the
    // buffer.
    ASSERT_EQ(device->capture.used, expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(device->capture.buffer), expected.size()),
              expected);
  }
}

TEST(CaptureBuffer, FlushWritesTheBytesInTheStartingLanguage) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  device.Open();
  device->documentFlags |= kCaptureOn;
  device->pdev.languageMode = LANG_HPGL2;
  device->capture.savedLanguageMode = LANG_PCL;
  // The switch out of HP-GL/2 is captured too, ahead of the five bytes, but the returned count
  // leaves it out.
  EXPECT_EQ(pdlWriteString(device.get(), LANG_PCL, "\x1b*b3W"), 5u);
  EXPECT_EQ(device->capture.startMode, LANG_HPGL2);
  // The captured bytes begin in HP-GL/2; the printer was left in PJL meanwhile.
  device->pdev.languageMode = LANG_PJL;
  EXPECT_TRUE(pdlFlushCapture(device.get()));
  EXPECT_FALSE(device->documentFlags & kCaptureOn);
  EXPECT_EQ(device->capture.used, 0u);
  EXPECT_EQ(device->pdev.languageMode, LANG_PCL);
  EXPECT_EQ(device->printerState.rgbForeground, kFlushedForeground);
  EXPECT_EQ(device->capture.foreground[0], kFlushedForeground);
  EXPECT_EQ(device->capture.foreground[1], kFlushedForeground);
  EXPECT_EQ(device->capture.stateWord, 0xFFFF);
  pdlFlushOutput(device.get());
  // The switch from PJL to HP-GL/2 comes from the flush; ESC%0A and the escape after it are the
  // captured bytes. Without the first part the captured ESC%0A would reach a printer still in PJL.
  EXPECT_EQ(device.AllWritten(), "@PJL ENTER LANGUAGE=PCL\n\x1b%0B\x1b%0A\x1b*b3W");
}

TEST(CaptureBuffer, AnEmptyCaptureFlushesNothing) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  device.Open();
  device->documentFlags |= kCaptureOn;
  EXPECT_TRUE(pdlFlushCapture(device.get()));
  EXPECT_FALSE(device->documentFlags & kCaptureOn);
  pdlFlushOutput(device.get());
  EXPECT_TRUE(device.writes.empty());
}

TEST(CaptureBuffer, PrinterDataBypassesTheCapture) {
  OutputDevice device;
  device.Open();
  device->documentFlags |= kCaptureOn;
  pdlSelectDataOp(device.get(), TRUE);
  EXPECT_EQ(pdlPutBytes(device.get(), 4, "font"), 4u);
  EXPECT_EQ(device->capture.used, 0u);
  pdlFlushOutput(device.get());
  // The empty job-data header dates from opening the buffer; printer data then starts a record of
  // its own.
  EXPECT_EQ(device.AllWritten(), Header(15, 0) + Header(16, 4) + "font");
}

// Capturing swaps the language mode, the foreground cache and the merge-control cache with the
// capture's copies, and ending it swaps them back; an unknown code (or a copy of 0) installs an
// unknown code, so that the next drawing sends its logical operation.
TEST(CaptureBuffer, BeginAndEndExchangeThePrinterStateCaches) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  device.Open();
  struct Case {
    BYTE copy;
    BOOL installedValid;
  };
  const Case cases[] = {{0x88, TRUE}, {kUnknownMergeControl, FALSE}, {0, FALSE}};
  for (const Case& test : cases) {
    SCOPED_TRACE(int(test.copy));
    device->pdev.languageMode = LANG_HPGL2;
    device->printerState.rgbForeground = 0x123456;
    device->hpgl.mergeCode = 0xCC;
    device->hpgl.mergeCodeValid = TRUE;
    device->capture.savedLanguageMode = LANG_PCL;
    device->capture.foreground[0] = kUnknownForeground;
    device->capture.mergeControl = test.copy;

    ASSERT_TRUE(pdlBeginCapture(device.get()));
    // A repeated begin is refused without swapping again, which would put the live values back in
    // the middle of the capture.
    EXPECT_FALSE(pdlBeginCapture(device.get()));
    EXPECT_EQ(device->pdev.languageMode, LANG_PCL);
    EXPECT_EQ(device->printerState.rgbForeground, kUnknownForeground);
    EXPECT_EQ(device->hpgl.mergeCodeValid, test.installedValid);
    if (test.installedValid) {
      EXPECT_EQ(device->hpgl.mergeCode, test.copy);
    }
    EXPECT_EQ(device->capture.mergeControl, 0xCC);

    ASSERT_TRUE(pdlEndCapture(device.get()));
    EXPECT_FALSE(pdlEndCapture(device.get()));
    EXPECT_EQ(device->pdev.languageMode, LANG_HPGL2);
    EXPECT_EQ(device->printerState.rgbForeground, 0x123456u);
    EXPECT_TRUE(device->hpgl.mergeCodeValid);
    EXPECT_EQ(device->hpgl.mergeCode, 0xCC);
    // A copy of 0 does not survive the round trip: it comes back as kUnknownMergeControl.
    EXPECT_EQ(device->capture.mergeControl, test.installedValid ? test.copy : kUnknownMergeControl);
  }
}

}  // namespace
