// The journal's reads: what each read gives and where it leaves the file pointer, for reads
// inside, across and past the bytes read ahead, after seeks both ways, larger than them and
// past the end, whatever looks at the pointer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "player/player-private.h"
#include "player/testing/player-fixture.h"

namespace {

using namespace player;
using namespace player_tests;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t at = 0; at < size; ++at) bytes[at] = char((at * 7 + at / 251) % 256);
  return bytes;
}

TEST(JournalFile, EachReadGivesTheFilesBytesAndLeavesThePointerPastThem) {
  constexpr size_t kSize = 200000;
  const std::string bytes = Pattern(kSize);
  WriteRootFile(u"C:\\reads.bin", bytes);
  PlayerContext context;
  context.journalFile = OpenJournalFile(&context, u"C:\\reads.bin", false);
  ASSERT_NE(context.journalFile, INVALID_HANDLE_VALUE);
  HANDLE file = context.journalFile;
  struct Step {
    const char* what;
    LONG seek;  // -1: read on from where the last read left off
    DWORD count;
    bool read;     // whether the read gives all it asks
    DWORD landed;  // where the pointer is after it
  } steps[] = {
      {"the first bytes", 0, 5, true, 5},
      {"the next ones", -1, 11, true, 16},
      {"after a seek forward past what was read ahead", 70000, 10, true, 70010},
      {"after a seek back before it", 3, 4, true, 7},
      {"across the end of what was read ahead", 65530, 12, true, 65542},
      {"more than is read ahead at once", 1000, 100000, true, 101000},
      {"right after such a read", -1, 3, true, 101003},
      {"nothing", 4000, 0, true, 4000},
      {"up to the end", LONG(kSize) - 6, 6, true, DWORD(kSize)},
      {"past the end: what is there", LONG(kSize) - 4, 10, false, DWORD(kSize)},
      {"at the end", LONG(kSize), 1, false, DWORD(kSize)},
      {"past the end of the file", LONG(kSize) + 10, 2, false, DWORD(kSize) + 10},
  };
  for (const Step& step : steps) {
    if (step.seek >= 0) ASSERT_TRUE(SeekJournal(file, nullptr, step.seek, FILE_BEGIN)) << step.what;
    DWORD from = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    std::string got(step.count, '\0');
    EXPECT_EQ(ReadJournal(file, got.data(), step.count), step.read) << step.what;
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), step.landed) << step.what;
    EXPECT_EQ(TellJournal(file, nullptr), LONG(step.landed)) << step.what;
    size_t given = from < kSize ? std::min<size_t>(step.count, kSize - from) : 0;
    EXPECT_EQ(got.substr(0, given), bytes.substr(std::min<size_t>(from, kSize), given))
        << step.what;
  }
  CloseFileHandle(file);
}

// A file opened after the journal was closed, at the same handle, is read for itself.
TEST(JournalFile, AJournalOpenedAgainIsReadAnew) {
  for (char first : {'a', 'b'}) {
    std::string bytes = std::string(1, first) + Pattern(3000);
    WriteRootFile(u"C:\\again.bin", bytes);
    PlayerContext context;
    context.journalFile = OpenJournalFile(&context, u"C:\\again.bin", false);
    ASSERT_NE(context.journalFile, INVALID_HANDLE_VALUE);
    std::string got(10, '\0');
    ASSERT_TRUE(ReadJournal(context.journalFile, got.data(), 10));
    EXPECT_EQ(got, bytes.substr(0, 10));
    CloseFileHandle(context.journalFile);
  }
}

}  // namespace
