// Text runs: characters gathered at the PCL cursor, flushed before the 255th byte or when the
// next character is elsewhere, control codes as transparent data, and the advance along the
// print direction.
#include "pcl/tests/text-fixture.h"
#include "pcl/text-private.h"

using namespace text_tests;

namespace {

// 12 points at 600 dpi: a width of 1000 of 2048 units advances 49 pixels.
constexpr LONG kAdvance = 49;

struct RunDevice : TextDevice {
  RunDevice() {
    Prepare(TEXT_PCL, EmTransform(100));
    Text().pclHeight = 1200;
    // The page's own state: the source transparency the page start sent, and black text.
    (*this)->printerState.sourceTransparency = 0;
    Text().brush.iSolidColor = 0;
    metrics = font.Metrics();
  }
  void Add(ULONG code, POINTL at) {
    AddTextChar(get(), code, at, &Text().transform, 1000, 7200, TRUE, 0, metrics);
  }
  TestFont font;
  const IFIMETRICS* metrics;
};

// The set-up of every PCL run of black text: merge control, pixel placement, black.
const std::string kRunSetup = "\x1b*l252O\x1b*l1R\x1b*v0T";

TEST(TextRun, CharactersAtTheNextPositionShareOneCursorMove) {
  RunDevice device;
  POINTL at = {100, 200};
  for (char c : std::string("Hello")) {
    device.Add(BYTE(c), at);
    at.x += kAdvance;
  }
  EXPECT_EQ(device.Take(), "");
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p100x200YHello");
  EXPECT_EQ(device->cursor.position.x, 100 + 5 * kAdvance);
  EXPECT_EQ(device->cursor.position.y, 200);
}

TEST(TextRun, IsFlushedWhenItHolds254Bytes) {
  RunDevice device;
  POINTL at = {0, 100};
  for (int i = 0; i < 300; ++i) {
    device.Add('a', at);
    at.x += kAdvance;
  }
  FlushTextRun(device.get(), TRUE);
  // The second run starts where the cursor stands after the first: no move between them.
  EXPECT_EQ(device.Take(),
            kRunSetup + "\x1b*p0x100Y" + std::string(254, 'a') + std::string(46, 'a'));
}

TEST(TextRun, ACharacterElsewhereStartsANewRunWithItsOwnMove) {
  RunDevice device;
  device.Add('A', {100, 100});
  device.Add('B', {100 + kAdvance, 100});
  device.Add('C', {400, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p100x100YAB\x1b*p+202XC");
}

TEST(TextRun, AControlCodeGoesAsTransparentData) {
  RunDevice device;
  POINTL at = {100, 100};
  device.Add('A', at);
  at.x += kAdvance;
  device.Add(0x0D, at);
  at.x += kAdvance;
  device.Add('B', at);
  at.x += kAdvance;
  FlushTextRun(device.get(), TRUE);
  device.Add('C', at);
  FlushTextRun(device.get(), TRUE);
  // The run with the control code is flushed as "\e&p#X" data; the next is plain text again.
  EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p100x100YA\x1b&p2X\rBC");
  EXPECT_EQ(device.Text().mode, TEXT_PCL);
}

TEST(TextRun, ACodeOfZeroIsWrittenByCount) {
  RunDevice device;
  device.Add(0, {100, 100});
  device.Add('Z', {100 + kAdvance, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p100x100Y\x1b&p2X" + std::string(1, '\0') + "Z");
}

struct DirectionCase {
  USHORT direction;
  POINTL step;
  std::string move;  // the relative move from the first run's end to the second character
};

TEST(TextRun, AdvancesAlongThePrintDirection) {
  const DirectionCase cases[] = {
      {0, {kAdvance, 0}, ""},
      // 90 degrees: the text runs up the page.
      {90, {0, -kAdvance}, ""},
      {180, {-kAdvance, 0}, ""},
      {270, {0, kAdvance}, ""},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.direction);
    RunDevice device;
    device.Text().printDirection = c.direction;
    device.Add('A', {1000, 1000});
    device.Add('B', {1000 + c.step.x, 1000 + c.step.y});
    FlushTextRun(device.get(), TRUE);
    std::string direction = c.direction ? "\x1b&a" + std::to_string(c.direction) + "P"
                                        : std::string();
    EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p1000x1000Y" + direction + "AB");
    EXPECT_EQ(device->cursor.position.x, 1000 + 2 * c.step.x);
    EXPECT_EQ(device->cursor.position.y, 1000 + 2 * c.step.y);
  }
}

TEST(TextRun, SendsOpaqueSourceOnceAfterGlyphImages) {
  RunDevice device;
  device->printerState.sourceTransparency = 1;
  device.Add('A', {10, 10});
  FlushTextRun(device.get(), TRUE);
  device.Add('B', {500, 10});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), "\x1b*v0N" + kRunSetup + "\x1b*p10x10YA\x1b*p+441XB");
}

TEST(TextRun, PositionsGetThePageOffset) {
  RunDevice device;
  device->pageOffset = {30, 40, TRUE};
  device.Add('A', {100, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p130x140YA");
  EXPECT_EQ(device->cursor.position.x, 130 + kAdvance);
}

TEST(TextRun, CharactersOutsideTheClipAreDropped) {
  RunDevice device;
  CLIPOBJ clip{};
  clip.iDComplexity = DC_RECTANGLE;
  clip.rclBounds = {0, 0, 300, 300};
  device.Text().clip = &clip;
  device.Add('A', {100, 100});
  device.Add('B', {1000, 100});
  FlushTextRun(device.get(), TRUE);
  EXPECT_EQ(device.Take(), kRunSetup + "\x1b*p100x100YA");
}

struct HeightCase {
  LONG dpi;
  double emPixels;
  WORD widthUnits;
  ULONG height;
  ULONG pitch;
};

TEST(FontMetrics, HeightPitchAndAdvanceFollowTheTransform) {
  const HeightCase cases[] = {
      {600, 100, 7200, 1200, 1224},
      {300, 50, 7200, 1200, 1250},
      {720, 101, 7200, 1010, 1469},
      // The em's length is rounded up to whole pixels.
      {600, 99.5, 7200, 1200, 1224},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi, " + std::to_string(c.emPixels));
    FontDescription description;
    description.widthUnits = c.widthUnits;
    TestFont font(description);
    TextDevice device(c.dpi);
    device.Prepare(TEXT_PCL, EmTransform(c.emPixels));
    EXPECT_EQ(FontHeight(device.get(), font.Metrics(), font.Font()), c.height);
    EXPECT_EQ(FontPitch(device.get(), font.Metrics(), font.Font()), c.pitch);
  }
  TestFont font;
  EXPECT_EQ(ScaledAdvance(1000, 1200, font.Metrics(), 600, 7200), kAdvance);
  // 12.1 points is set as 12 points.
  EXPECT_EQ(ScaledAdvance(1000, 1210, font.Metrics(), 600, 7200), kAdvance);
  EXPECT_EQ(ScaledAdvance(1000, 1200, font.Metrics(), 600, 0), 0);
}

}  // namespace
