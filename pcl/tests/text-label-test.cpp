// HP-GL/2 labels: a run placed with the pen, as plain or transparent label text, once per clip
// rectangle that meets the string with the input window set to it.
#include <platform/engine-objects.h>

#include "pcl/tests/text-fixture.h"
#include "pcl/text-private.h"

using namespace text_tests;
using platform::engine::ClipObject;

namespace {

// Builds the PE command expected for a pen-up move to an absolute point. Each coordinate goes out
// in base 64, lowest digit first; only the last digit has the 191 offset, which ends the number.
// For 100, u is 200, giving bytes 71 (8 + 63) and 194 (3 + 191).
std::string PenMove(POINTL point) {
  std::string bytes = "PE=<";
  // Twelve bytes suffice: a doubled 32-bit value with its sign bit takes at most six base-64
  // digits, and there are two values.
  BYTE encoded[12];
  ULONG count = 0;
  for (LONG value : {point.x, point.y}) {
    // The sign sits in the lowest bit, so -1 becomes 3. Widening before the negation keeps the
    // most negative LONG from overflowing.
    ULONGLONG u = value >= 0 ? 2ULL * value : 2ULL * ULONGLONG(-LONGLONG(value)) + 1;
    for (; u >= 64; u /= 64) encoded[count++] = BYTE(u % 64 + 63);
    encoded[count++] = BYTE(u + 191);
  }
  bytes.append(reinterpret_cast<const char*>(encoded), count);
  return bytes + ";";
}

struct LabelDevice : TextDevice {
  LabelDevice() {
    (*this)->pdev.languageMode = LANG_HPGL2;
    Prepare(TEXT_LABEL, EmTransform(100));
    Text().hpglRun = 1;
    Text().hpglRise = 0;
    Text().hpglHeight = 1200;
    (*this)->printerState.sourceTransparency = 0;
    Text().brush.iSolidColor = 0;
    // The string's extent, which decides the clip rectangles that get a label; the tests choose
    // theirs inside or outside it.
    Text().box = {0, 0, 1000, 200};
  }
  // The run's bytes at `start`, as gathered characters.
  void Run(const std::string& bytes, POINTL start) {
    // Fills the run directly instead of through AddTextChar, so the advance is a fixed 100 pixels
    // whatever the bytes are.
    TextRun& run = Text().run;
    memcpy(run.bytes, bytes.data(), bytes.size());
    run.count = USHORT(bytes.size());
    run.start = start;
    run.next = {start.x + 100, start.y};
  }
};

// Merge control, pixel placement and solid black of every label run.
const std::string kLabelSetup = "MC1,252PP1FT1";

TEST(Label, APlainRunIsOneLabelInTheDefaultWindow) {
  LabelDevice device;
  device.Run("AB", {100, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kLabelSetup + "IW" + PenMove({100, 100}) + "LBAB\x03");
  // The pen is left at the run's `next`, 100 + 100.
  EXPECT_EQ(device->hpgl.penPosition.x, 200);
  EXPECT_EQ(device.Text().run.count, 0);
}

TEST(Label, ControlBytesSwitchTheTerminatorInTransparentMode) {
  LabelDevice device;
  device.Text().mode = TEXT_LABEL_TRANSPARENT;
  // The literal is split because B is a hex digit and would otherwise join the \x03 escape.
  device.Run(
      "A\x03"
      "B",
      {100, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kLabelSetup + "IW" + PenMove({100, 100}) +
                               "TD1LBA\x03"
                               "DT\xff"
                               "LB\x03"
                               "B\xff"
                               "DT\x03;TD0");
  // The flush also drops the run's transparent mode, matching the TD0 at the end.
  EXPECT_EQ(device.Text().mode, TEXT_LABEL);
}

TEST(Label, TwoByteRunsGoByCount) {
  LabelDevice device;
  device.Text().labelByteMode = kLabelTwoBytes;
  // The explicit length keeps the zero high bytes. The expected terminator is two bytes wide as
  // well, \0\x03.
  device.Run(std::string("\0A\0B", 4), {100, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kLabelSetup + "IW" + PenMove({100, 100}) + "TD1LB" +
                               std::string("\0A\0B\0\x03", 6) + "TD0");
}

TEST(Label, ARectangleClipIsTheLabelsWindow) {
  LabelDevice device;
  ClipObject clip({0, 0, 4000, 4000}, {{50, 50, 500, 150}});
  device.Text().clip = clip.Get();
  device.Run("AB", {100, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kLabelSetup + "IW50,50,500,150" + PenMove({100, 100}) + "LBAB\x03");
}

TEST(Label, StackedClipRectanglesGiveOneLabelInTheirUnion) {
  LabelDevice device;
  // Same left and right edges, each bottom being the next top, so the three merge into
  // 50,0,500,150.
  ClipObject clip({0, 0, 4000, 4000}, {{50, 0, 500, 40}, {50, 40, 500, 80}, {50, 80, 500, 150}});
  device.Text().clip = clip.Get();
  device.Run("AB", {100, 100});
  FlushTextRun(device.get(), TRUE);
  // With a complex clip every label carries the carriage return and forgets the pen.
  EXPECT_EQ(device.Take(), kLabelSetup + "IW50,0,500,150" + PenMove({100, 100}) + "LBAB\r\x03");
  EXPECT_EQ(device->hpgl.penPosition.x, -1);
}

TEST(Label, ClipRectanglesMissingTheStringGiveNoLabel) {
  LabelDevice device;
  // Both rectangles lie beyond the text box, which ends at 1000,200, so just the setup is sent: no
  // window, pen move or label.
  ClipObject clip({0, 0, 4000, 4000}, {{2000, 2000, 2100, 2100}, {3000, 2000, 3100, 2100}});
  device.Text().clip = clip.Get();
  device.Run("AB", {100, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kLabelSetup);
}

TEST(Label, EachClipRectangleMeetingTheStringGetsTheLabel) {
  LabelDevice device;
  // The gap from 300 to 600 prevents a union. The second rectangle counts because it meets the
  // text box, although the run itself only spans x 100 to 200.
  ClipObject clip({0, 0, 4000, 4000}, {{0, 0, 300, 100}, {600, 0, 900, 100}});
  device.Text().clip = clip.Get();
  device.Run("AB", {100, 100});
  FlushTextRun(device.get(), TRUE);
  std::string label = "LBAB\r\x03";
  EXPECT_EQ(device.Take(), kLabelSetup + "IW0,0,300,100" + PenMove({100, 100}) + label +
                               "IW600,0,900,100" + PenMove({100, 100}) + label);
}

TEST(Label, TransparentLabelsReturnThePenForTheNextRectangle) {
  LabelDevice device;
  ClipObject clip({0, 0, 4000, 4000}, {{0, 0, 300, 100}, {600, 0, 900, 100}});
  device.Text().clip = clip.Get();
  device.Text().mode = TEXT_LABEL_TRANSPARENT;
  device.Run("\r", {100, 100});
  FlushTextRun(device.get(), TRUE);
  // In transparent mode a carriage return is a printable character, so it can't bring the pen
  // back; a pen move before TD0 does. The \r here is the run's own byte.
  std::string label = "TD1LB\r\x03" + PenMove({100, 100}) + "TD0";
  EXPECT_EQ(device.Take(), kLabelSetup + "IW0,0,300,100" + PenMove({100, 100}) + label +
                               "IW600,0,900,100" + PenMove({100, 100}) + label);
}

TEST(Label, LabelsAdvanceThroughTheTransformWithFractions) {
  LabelDevice device;
  // 45 degrees: each character of 1000 units goes (34.5, -34.5) pixels.
  device.Prepare(TEXT_LABEL, {0.0345267f, -0.0345267f, 0.0345267f, 0.0345267f, 0, 0});
  TestFont font;
  AddTextChar(device.get(), 'A', {100, 100}, &device.Text().transform, 1000, 7200, TRUE, 1,
              font.Metrics());
  // The advance is 34.5267 pixels on each axis, split into whole pixels and hundredths that share
  // its sign: x is 134 + 0.53, y is 66 - 0.53.
  EXPECT_EQ(device.Text().run.next.x, 134);
  EXPECT_EQ(device.Text().run.next.y, 66);
  EXPECT_EQ(device.Text().run.fractionX, 53);
  EXPECT_EQ(device.Text().run.fractionY, -53);
}

}  // namespace
