#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <platform/root.h>
#include <platform/testing.h>

#include "tools/bench-pages.h"
#include "tools/pnm-image.h"

namespace {

using tools::BenchPage;
using tools::PnmImage;
using tools::PnmKind;

// The share of black pixels of a bitmap, or of pixels darker than mid-grey of a greymap, inside
// the rectangle [left, right) x [top, bottom).
double DarkShare(const PnmImage& image, int left, int top, int right, int bottom) {
  long long dark = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x, ++all) {
      uint8_t sample = image.samples[static_cast<size_t>(y) * image.width + x];
      dark += image.kind == PnmKind::Bitmap ? sample : sample < 128;
    }
  return all ? static_cast<double>(dark) / static_cast<double>(all) : 0;
}

TEST(BenchPages, AreTheSameOnEveryRunAndLookLikeTheirKind) {
  constexpr int kWidth = 2000, kHeight = 2600;
  struct Expected {
    BenchPage page;
    PnmKind kind;
    double minimumDark, maximumDark;
  };
  const Expected cases[] = {
      {BenchPage::Text, PnmKind::Bitmap, 0.01, 0.20},
      {BenchPage::Photo, PnmKind::Greymap, 0.10, 0.70},
      {BenchPage::NearlyWhite, PnmKind::Bitmap, 0.0001, 0.01},
  };
  for (const Expected& expected : cases) {
    SCOPED_TRACE(static_cast<int>(expected.page));
    PnmImage first = tools::DrawBenchPage(expected.page, kWidth, kHeight);
    PnmImage second = tools::DrawBenchPage(expected.page, kWidth, kHeight);
    EXPECT_EQ(first.kind, expected.kind);
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(first.height, kHeight);
    ASSERT_EQ(first.samples.size(), static_cast<size_t>(kWidth) * kHeight);
    EXPECT_TRUE(first.samples == second.samples);
    double dark = DarkShare(first, 0, 0, kWidth, kHeight);
    EXPECT_GE(dark, expected.minimumDark);
    EXPECT_LE(dark, expected.maximumDark);
  }
  // Text keeps its one-inch margins at the sides and the top.
  PnmImage text = tools::DrawBenchPage(BenchPage::Text, kWidth, kHeight);
  EXPECT_EQ(DarkShare(text, 0, 0, 600, kHeight), 0);
  EXPECT_EQ(DarkShare(text, kWidth - 600, 0, kWidth, kHeight), 0);
  EXPECT_EQ(DarkShare(text, 0, 0, kWidth, 600), 0);
  // The photo is continuous tone: it uses most grey levels.
  PnmImage photo = tools::DrawBenchPage(BenchPage::Photo, kWidth, kHeight);
  bool used[256] = {};
  for (uint8_t sample : photo.samples) used[sample] = true;
  int levels = 0;
  for (bool level : used) levels += level;
  EXPECT_GE(levels, 200);
}

TEST(BenchPages, AreWrittenAsFilesThatReadBackTheSame) {
  PnmImage bitmap = tools::DrawBenchPage(BenchPage::Text, 1203, 900);  // rows end mid-byte
  PnmImage greymap = tools::DrawBenchPage(BenchPage::Photo, 301, 200);
  for (const PnmImage* image : {&bitmap, &greymap}) {
    std::string file = tools::WritePnmImage(*image);
    EXPECT_EQ(file.compare(0, 2, image->kind == PnmKind::Bitmap ? "P4" : "P5"), 0);
    PnmImage read;
    std::string error;
    ASSERT_TRUE(tools::ReadPnmImage(file, &read, &error)) << error;
    EXPECT_EQ(read.kind, image->kind);
    EXPECT_EQ(read.width, image->width);
    EXPECT_EQ(read.height, image->height);
    EXPECT_TRUE(read.samples == image->samples);
  }
}

std::string RunTool(const std::string& program, const std::string& arguments, int* status) {
  std::string output;
  *status = platform::testing::RunHostCommand(program + " " + arguments, &output);
  return output;
}

long long Field(const std::string& line, const std::string& name) {
  size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? -1 : atoll(line.c_str() + at + name.size() + 2);
}

// A case prints the page through the driver set and counts exactly the bytes its port file got.
TEST(BenchCase, CountsThePortBytesOfAOnePageJob) {
  std::string root = platform::RootDirectory();
  std::string out = root + "/bench";
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  // The driver set installed as the whole benchmark installs it before its cases.
  int status = -1;
  std::string installed = RunTool(VELMAR_INSTALL, "--root '" + root + "'", &status);
  ASSERT_EQ(status, 0) << installed;
  for (const char* mode : {"raster", "vector"}) {
    SCOPED_TRACE(mode);
    std::string output = RunTool(VELMAR_BENCH,
                                 std::string("--case white ") + mode + " --root '" + root +
                                     "' --out-dir '" + out + "' --seconds 0",
                                 &status);
    ASSERT_EQ(status, 0) << output;
    size_t at = output.find("result ");
    ASSERT_NE(at, std::string::npos) << output;
    std::string line = output.substr(at);
    EXPECT_EQ(Field(line, "pages"), 1);
    EXPECT_GE(Field(line, "peak"), 0);
    std::string portFile = out + "/white-" + mode + ".prn";
    std::string bytes = platform::testing::ReadHostFile(portFile);
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_EQ(Field(line, "bytes"), static_cast<long long>(bytes.size()));
    // A whole job: it starts with the job language's escape.
    EXPECT_EQ(bytes.compare(0, 9, "\x1b%-12345X"), 0);
    // The timing job's file is gone.
    struct stat unused {};
    EXPECT_NE(stat((out + "/timed.prn").c_str(), &unused), 0);
  }
}

}  // namespace
