// The print command on the test's root: it installs the driver set, adds the printer and prints
// an image to the port file, whose PCL raster, decoded again, holds the image's pixels at the
// top left of the printable area; a bad command line is refused with a message and a status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <platform/root.h>

#include "pcl/testing/raster-decoder.h"
#include "tools/tests/print-run.h"

namespace {

using platform::testing::ReadHostFile;
using print_tests::RunPrint;
using print_tests::WriteFile;
using raster_tests::RasterPage;

// A plain PBM of `width` x `height` whose pixel (x, y) is black when `black` says so.
std::string Pbm(int width, int height, const std::function<bool(int, int)>& black) {
  std::string text = "P1\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) text += black(x, y) ? "1 " : "0 ";
    text += "\n";
  }
  return text;
}

// A raw PGM of `width` x `height` with the grey `level(x, y)`.
std::string Pgm(int width, int height, const std::function<int(int, int)>& level) {
  std::string bytes = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bytes.push_back(static_cast<char>(level(x, y)));
  return bytes;
}

// Decodes a port file's raster onto a page larger than any printable area of the models.
void ExpectPclJob(const std::string& port, RasterPage* page) {
  EXPECT_EQ(port.rfind("\x1b%-12345X@PJL", 0), 0u);
  EXPECT_NE(port.find("\x1b*r1A"), std::string::npos);
  EXPECT_TRUE(page->Decode(port)) << page->error();
}

// The page's black pixels are exactly those `black` gives inside the image's area.
void ExpectImage(const RasterPage& page, int width, int height,
                 const std::function<bool(int, int)>& black) {
  int count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      bool want = black(x, y);
      count += want;
      ASSERT_EQ(page.Black(x, y), want) << "pixel " << x << "," << y;
    }
  EXPECT_EQ(page.BlackCount(), count);
}

bool Scribble(int x, int y) {
  return x == 0 || y == 0 || x == 36 || y == 10 || (x * 7 + y * 3) % 5 < 2;
}

TEST(PrintCommand, PrintsABitmapAtTheTopLeftOfThePrintableArea) {
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/scribble.pbm", Pbm(37, 11, Scribble));
  const std::string output = root + "/scribble.prn";
  std::string errors;
  ASSERT_EQ(RunPrint({root + "/scribble.pbm", "--root", root, "-o", output}, &errors), 0) << errors;
  RasterPage page(6000, 6000);
  ExpectPclJob(ReadHostFile(output), &page);
  ExpectImage(page, 37, 11, Scribble);
}

// A print with each file creation, write and move failed in turn, those of OUT's staging file and
// its completion among them: a run that ends 0 wrote OUT whole, as a run without faults does; one
// that fails says why and leaves no OUT, no part of one and no job output in the root.
TEST(PrintCommand, EachFailedFileCallLeavesOutWholeOrAbsent) {
  using platform::testing::FaultSite;
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/scribble.pbm", Pbm(37, 11, Scribble));
  const std::string output = root + "/swept.prn";
  const std::string jobOutputs = platform::testing::HostPathOf(u"C:\\WINDOWS\\Temp");
  const std::vector<std::string> arguments = {root + "/scribble.pbm", "--root", root, "-o", output};
  std::string errors;
  // The first run installs the driver set; the runs after it print alone.
  ASSERT_EQ(RunPrint(arguments, &errors), 0) << errors;
  const std::string whole = ReadHostFile(output);
  ASSERT_FALSE(whole.empty());
  int swept = 0;
  for (FaultSite site : {FaultSite::FileCreation, FaultSite::FileWrite, FaultSite::FileMove}) {
    SCOPED_TRACE(static_cast<int>(site));
    int status;
    platform::testing::FaultSweep sweep;
    sweep.setup = [&] { unlink(output.c_str()); };
    sweep.job = [&] { status = RunPrint(arguments, &errors); };
    sweep.counted = [&](int) {
      ASSERT_EQ(status, 0) << errors;
      EXPECT_EQ(ReadHostFile(output), whole);
    };
    sweep.check = [&](int) {
      if (status == 0) {
        EXPECT_EQ(ReadHostFile(output), whole);
      } else {
        EXPECT_EQ(status, 1);
        EXPECT_NE(errors.find("velmar-print: "), std::string::npos) << errors;
        EXPECT_NE(access(output.c_str(), F_OK), 0);
      }
      EXPECT_TRUE(print_tests::NamesStartingWith(root, ".swept.prn.").empty());
      EXPECT_TRUE(print_tests::NamesStartingWith(jobOutputs, "velmar-print-").empty());
    };
    swept += platform::testing::SweepFaultSite(site, sweep);
  }
  // OUT's staging file, its opening, its write and its rename at the least.
  EXPECT_GE(swept, 4);
}

TEST(PrintCommand, PrintsAGreymapsBlackAndWhiteAsTheyAre) {
  const std::string root = platform::RootDirectory();
  auto black = [](int x, int y) { return x < 20 || (y >= 10 && x < 30); };
  WriteFile(root + "/halves.pgm", Pgm(40, 16, [&](int x, int y) { return black(x, y) ? 0 : 255; }));
  std::string errors;
  // Without -o the output goes to the output directory, named after the file.
  ASSERT_EQ(RunPrint({root + "/halves.pgm", "--root", root, "--out-dir", root + "/out", "--paper",
                      "A4", "--resolution", "300"},
                     &errors),
            0)
      << errors;
  RasterPage page(6000, 6000);
  ExpectPclJob(ReadHostFile(root + "/out/halves.prn"), &page);
  ExpectImage(page, 40, 16, black);
}

TEST(PrintCommand, PrintsABitmapWiderThanThePageScaledDownToIt) {
  // 24000 x 600 pixels, the left half black: ten times the printable width at 300 dots an inch.
  const int width = 24000, height = 600;
  std::string bytes = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    bytes.append(width / 16, '\xFF');
    bytes.append(width / 16, '\0');
  }
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/wide.pbm", bytes);
  const std::string output = root + "/wide.prn";
  std::string errors;
  ASSERT_EQ(RunPrint({root + "/wide.pbm", "--root", root, "-o", output, "--paper", "A4",
                      "--resolution", "300"},
                     &errors),
            0)
      << errors;
  RasterPage page(6000, 6000);
  ExpectPclJob(ReadHostFile(output), &page);
  // Its aspect kept, it fills the width: about 2400 dots across and 60 down, the left half black.
  for (int x : {0, 600, 1100}) EXPECT_TRUE(page.Black(x, 30)) << x;
  for (int x : {1300, 2000}) EXPECT_FALSE(page.Black(x, 30)) << x;
  EXPECT_FALSE(page.Black(100, 80));
  EXPECT_GT(page.BlackCount(), 1100 * 55);
  EXPECT_LT(page.BlackCount(), 1250 * 62);
}

// A 20000 x 20000 bitmap (50 MB), a frame one pixel wide and a square in its lower right quarter,
// on a Letter page at 600 dots an inch (a printable area 4800 dots wide): reduced to 4800 x 4800
// dots as it is read, each frame line stays one dot wide and the square lands on dots 2400 to
// 3599 both ways.
TEST(PrintCommand, PrintsATwentyThousandPixelBitmapReducedToThePage) {
  const int side = 20000;
  const size_t rowBytes = side / 8;
  std::string bytes = "P4\n20000 20000\n";
  const size_t header = bytes.size();
  bytes.append(rowBytes * side, '\0');
  char* bits = bytes.data() + header;
  for (size_t x = 0; x < rowBytes; ++x) bits[x] = bits[(side - 1) * rowBytes + x] = '\xFF';
  for (int y = 0; y < side; ++y) {
    bits[y * rowBytes] |= '\x80';
    bits[y * rowBytes + rowBytes - 1] |= '\x01';
    if (y >= side / 2 && y < side * 3 / 4)
      memset(bits + y * rowBytes + rowBytes / 2, 0xFF, rowBytes / 4);
  }
  const std::string root = platform::RootDirectory();
  WriteFile(root + "/large.pbm", bytes);
  bytes = std::string();
  const std::string output = root + "/large.prn";
  std::string errors;
  ASSERT_EQ(RunPrint({root + "/large.pbm", "--root", root, "-o", output, "--paper", "Letter",
                      "--resolution", "600"},
                     &errors),
            0)
      << errors;
  RasterPage page(6000, 6000);
  ExpectPclJob(ReadHostFile(output), &page);
  const int kept = 4800;
  ExpectImage(page, kept, kept, [&](int x, int y) {
    return x == 0 || y == 0 || x == kept - 1 || y == kept - 1 ||
           (x >= 2400 && x < 3600 && y >= 2400 && y < 3600);
  });
}

TEST(PrintCommand, RefusesABadCommandLineWithAMessage) {
  const std::string root = platform::RootDirectory();
  const std::string image = root + "/dot.pbm";
  WriteFile(image, Pbm(1, 1, [](int, int) { return true; }));
  const std::string output = root + "/dot.prn";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{image, "--root", root, "-o", output, "--paper", "Napkin"},
       1,
       "the printer has no paper \"Napkin\""},
      {{image, "--root", root, "-o", output, "--shine"}, 2, "unknown option --shine"},
      {{image, "--root", root, "-o", output, "--copies", "0"}, 2, "the copies are a number"},
      {{image, "--root", root, "-o", output, "--resolution"}, 2, "no value after --resolution"},
      {{image, "--root", root, "--model", "Tavelle 99"}, 2, "unknown model \"Tavelle 99\""},
      {{"--root", root}, 2, "no file to print"},
      {{root + "/missing.pbm", "--root", root, "-o", output}, 1, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string errors;
    EXPECT_EQ(RunPrint(c.arguments, &errors), c.status);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
  // Nothing was printed.
  EXPECT_EQ(access(output.c_str(), F_OK), -1);
}

}  // namespace
