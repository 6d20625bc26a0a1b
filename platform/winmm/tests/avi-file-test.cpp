// Reading AVI clips: the fixture writer's clips, and the files the device refuses.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include <platform/testing-avi.h>
#include <platform/testing.h>

#include "winmm/winmm-private.h"

namespace {

using platform::winmm::AviClip;
using platform::winmm::ParseAviFile;

// Feeds ParseAviFile clips made by the fixture writer and checks both what it reads and what it
// refuses. Many of the refused files start as one valid 3-frame clip in which Changed overwrites a
// few bytes at a named chunk, to break one rule of the parser at a time. The last test runs the
// fixture tool as a separate program and reads its output back.
TEST(AviFile, ReadsTheFixtureClips) {
  platform::testing::AviClip fixture = platform::testing::AviClipOfFrames(7, 5, 3);
  fixture.microsecondsPerFrame = 40000;
  AviClip clip;
  ASSERT_TRUE(ParseAviFile(platform::testing::AviFileBytes(fixture), &clip));
  EXPECT_EQ(clip.microsecondsPerFrame, 40000u);
  EXPECT_EQ(clip.format.biWidth, 5);
  EXPECT_EQ(clip.format.biHeight, 3);
  EXPECT_EQ(clip.format.biBitCount, 24);
  ASSERT_EQ(clip.frames.size(), 7u);
  // Rows of 5 pixels padded to 16 bytes; every pixel of frame n in its colour (blue first).
  ASSERT_EQ(clip.frames[6].size(), 48u);
  COLORREF color = platform::testing::AviFrameColor(6);
  EXPECT_EQ(clip.frames[6][0], GetBValue(color));
  EXPECT_EQ(clip.frames[6][1], GetGValue(color));
  EXPECT_EQ(clip.frames[6][2], GetRValue(color));
  // Five pixels of 3 bytes fill bytes 0 to 14, which leaves byte 15 as the row's one padding byte.
  EXPECT_EQ(clip.frames[6][15], 0);  // padding
}

// A fixture clip's bytes with a change at a chunk's data.
std::string Changed(const char* chunk, int offset, const std::string& bytes) {
  std::string file = platform::testing::AviFileBytes(platform::testing::AviClipOfFrames(3));
  size_t at = file.find(chunk);
  EXPECT_NE(at, std::string::npos) << chunk;
  // The data starts 8 bytes after the start of the chunk's code, so an offset of -4 reaches the
  // size field in between. The file keeps its length.
  file.replace(at + 8 + offset, bytes.size(), bytes);
  return file;
}

std::string Dword(DWORD value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

// The fixture's frames as the second stream's ("01db").
std::string AllFramesOfStream1() {
  std::string file = platform::testing::AviFileBytes(platform::testing::AviClipOfFrames(3));
  // A replaced code no longer matches, so the search can go on from the same place.
  for (size_t at = file.find("00db"); at != std::string::npos; at = file.find("00db", at))
    file.replace(at, 4, "01db");
  return file;
}

struct RefusedCase {
  const char* what;
  std::string bytes;
};

TEST(AviFile, RefusesWhatIsNoUncompressedClip) {
  std::string file = platform::testing::AviFileBytes(platform::testing::AviClipOfFrames(3));
  // In strf the offsets are those of BITMAPINFOHEADER: 4 the width, 8 the height, 14 the bit
  // count, 16 the compression. 0xFFFFFFF4 is -12 as a signed height. The 16-bit value is given its
  // length, as its zero byte would otherwise end the string.
  const RefusedCase cases[] = {
      {"nothing", ""},
      {"a text", "just some text, long enough to be read"},
      {"a wave file", "RIFF" + Dword(4) + "WAVE"},
      {"no chunks", "RIFF" + Dword(4) + "AVI "},
      {"compressed frames", Changed("strf", 16, Dword(0x47504A4D))},
      {"16-bit frames", Changed("strf", 14, std::string("\x10\x00", 2))},
      {"no width", Changed("strf", 4, Dword(0))},
      {"a top-down height", Changed("strf", 8, Dword(0xFFFFFFF4))},
      {"a huge width", Changed("strf", 4, Dword(100000))},
      {"an audio stream only", Changed("strh", 0, "auds")},
      {"a chunk beyond its list", Changed("avih", -4, Dword(0x7FFFFFF0))},
      {"a frame too short", Changed("00db", -4, Dword(10))},
      {"frames of another stream", AllFramesOfStream1()},
      {"the frames cut off", file.substr(0, file.find("00db") + 20)},
  };
  for (const RefusedCase& test : cases) {
    AviClip clip;
    EXPECT_FALSE(ParseAviFile(test.bytes, &clip)) << test.what;
  }
  // A RIFF size beyond the file's end reads what the file holds.
  std::string longer = file;
  longer.replace(4, 4, Dword(0x7FFFFFFF));
  AviClip clip;
  EXPECT_TRUE(ParseAviFile(longer, &clip));
}

}  // namespace

namespace {

// The fixture tool writes the clips the device reads, and refuses what it cannot write.
TEST(AviFile, TheFixtureTool) {
  std::string path = platform::testing::HostPathOf(u"C:\\WINDOWS\\Temp\\tool.avi");
  std::string output;
  ASSERT_EQ(platform::testing::RunHostCommand(platform::testing::ShellQuoted(VELMAR_AVI_FIXTURE) +
                                                  " " + platform::testing::ShellQuoted(path) +
                                                  " --frames 4 --width 8 --height 2",
                                              &output),
            0)
      << output;
  AviClip clip;
  ASSERT_TRUE(ParseAviFile(platform::testing::ReadHostFile(path), &clip));
  EXPECT_EQ(clip.frames.size(), 4u);
  EXPECT_EQ(clip.format.biWidth, 8);
  EXPECT_EQ(clip.format.biHeight, 2);
  // No rate was asked for, so this is the tool's default.
  EXPECT_EQ(clip.microsecondsPerFrame, 66667u);
  // In turn: no arguments at all, a count of zero, a width that is no number, a missing value and
  // an unknown option. All but the first also name an output file. The tool must exit with 2 for
  // each.
  for (const char* arguments : {"", " --frames 0", " --width x", " --height", " --speed 3"})
    EXPECT_EQ(platform::testing::RunHostCommand(platform::testing::ShellQuoted(VELMAR_AVI_FIXTURE) +
                                                    (*arguments ? " out.avi" : "") + arguments,
                                                &output),
              2)
        << arguments;
}

}  // namespace
