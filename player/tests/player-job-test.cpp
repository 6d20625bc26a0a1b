// The player's whole run on the tests' printer, WinMain's work in this process: the escapes,
// resets and pages the printer sees for each kind of plan, the pages at the port, the prompt of
// manual duplex, the start's failures, and the job with each of its writes and allocations failed.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing.h>
#include <platform/user.h>

#include "player/testing/printer-log.h"
#include "player/testing/player-fixture.h"

namespace player_tests {
namespace {

// The log's lines that begin with `prefix`.
std::vector<std::string> LogLines(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : player_fixture::PrinterLog())
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

std::string Hex(std::initializer_list<DWORD> values) {
  std::string hex;
  char digits[3];
  for (DWORD value : values)
    for (int byte = 0; byte < 4; ++byte) {
      snprintf(digits, sizeof digits, "%02X", (value >> (8 * byte)) & 0xFF);
      hex += digits;
    }
  return hex;
}

// The log without page marks, cell notifications and device enables (the plan's information
// contexts among them): what the job tells the driver of its sides, its resets and its pages.
std::vector<std::string> JobSequence() {
  std::vector<std::string> lines;
  for (const std::string& line : player_fixture::PrinterLog()) {
    if (line.rfind("DrvEscape 15212", 0) == 0 || line.rfind("DrvEscape 15232", 0) == 0 ||
        line.rfind("DrvEscape 15209", 0) == 0 || line.rfind("DrvEnablePDEV", 0) == 0)
      continue;
    lines.push_back(line);
  }
  return lines;
}

// The language module by its full path: this process's own folder is not the driver directory,
// where the program finds it by its name.
const std::u16string kLanguageModule =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";

int Play(const std::u16string& arguments) {
  std::u16string wide = u"VelmarQ.EXE " + arguments;
  std::string ansi = platform::testing::Narrow(wide);
  return player::PlayerMain(GetModuleHandleW(nullptr), ansi.c_str(), wide.c_str());
}

bool JournalExists() {
  return GetFileAttributesW(JournalPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The border grids the plan gives the cells of the journal's first side.
std::vector<player::BorderGrid> PlannedGrids(const TestJournal& journal) {
  std::vector<player::BorderGrid> grids;
  OpenContext open(journal, u"C:\\plan.tmp");
  EXPECT_TRUE(open.Plan());
  if (!open.context.chain.empty())
    for (const player::LogicalPage* cell : open.context.chain[0]->cells)
      grids.push_back(cell->grid);
  return grids;
}

class PlayerJobTest : public testing::Test {
 protected:
  void SetUp() override { InstallPrinter(); }
};

TEST_F(PlayerJobTest, OneCellPerSideTellsTheDriverTotalsAndSides) {
  ASSERT_EQ(PlayTestJournal(PagesAtNaturalSize(3)), 0);
  EXPECT_EQ(JobSequence(), (std::vector<std::string>{
                               "DrvStartDoc",
                               "DrvEscape 15200 " + Hex({3}),
                               "DrvEscape 15201 " + Hex({3}),
                               "DrvResetPDEV paper=9 orientation=1 copies=1",
                               "DrvStartDoc",  // the reset device's own start of the document
                               "DrvEscape 15208 " + Hex({0, 1}),
                               "DrvEscape 15208 " + Hex({1, 0}),
                               "DrvEscape 15204 " + Hex({1, 1}),
                               "DrvStartPage",
                               "DrvSendPage",
                               "DrvEscape 15204 " + Hex({1, 2}),
                               "DrvStartPage",
                               "DrvSendPage",
                               "DrvEscape 15204 " + Hex({1, 3}),
                               "DrvStartPage",
                               "DrvSendPage",
                               "DrvEndDoc flags=0",
                           }));
  EXPECT_EQ(PrintedPages().size(), 3u);
  // -d: the journal is gone.
  EXPECT_FALSE(JournalExists());
}

TEST_F(PlayerJobTest, APaperChangeResetsTheDcOnlyWhereTheSideChanges) {
  TestJournal journal = PagesAtNaturalSize(3);
  journal.pages[1].paper = journal.pages[2].paper = DMPAPER_LETTER;
  journal.pages[1].newDevmode = true;
  ASSERT_EQ(PlayTestJournal(journal), 0);
  EXPECT_EQ(LogLines("DrvResetPDEV"),
            (std::vector<std::string>{"DrvResetPDEV paper=9 orientation=1 copies=1",
                                      "DrvResetPDEV paper=1 orientation=1 copies=1"}));
  std::vector<PrintedPage> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].width, 827 - 50);
  EXPECT_EQ(pages[2].width, 850 - 50);
}

TEST_F(PlayerJobTest, ADocumentBegunWithPassThroughStartsNoPages) {
  TestJournal journal = PagesAtNaturalSize(2);
  journal.headerFlags = kDocumentBeganWithPassThrough;
  ASSERT_EQ(PlayTestJournal(journal), 0);
  EXPECT_TRUE(LogLines("DrvStartPage").empty());
  EXPECT_EQ(LogLines("DrvEscape 15204").size(), 2u);
}

TEST_F(PlayerJobTest, InstructionSidesOpenAndCloseTheirRun) {
  TestJournal journal = PagesAtNaturalSize(3);
  journal.finishing.bHeldPages = 1;
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<std::string> lines;
  for (const std::string& line : JobSequence())
    if (line.rfind("DrvEscape 15203", 0) == 0 || line.rfind("DrvEscape 15204", 0) == 0)
      lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "DrvEscape 15204 " + Hex({1, 0}), "DrvEscape 15203 " + Hex({1}),
                       "DrvEscape 15204 " + Hex({1, 1}), "DrvEscape 15203 " + Hex({0}),
                       "DrvEscape 15204 " + Hex({1, 2})}));
}

TEST_F(PlayerJobTest, ManualDuplexPromptsBetweenThePasses) {
  TestJournal journal = PagesAtNaturalSize(6);
  journal.finishing.wFlags |= kFinishingManualDuplex | kFinishingMessageText;
  journal.messageText = u"%d sheets done; turn them over (100%%, %s)";
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<std::string> sides;
  for (const std::string& line : JobSequence()) {
    if (line.rfind("DrvEscape 15204", 0) == 0)
      sides.push_back(line.substr(std::string("DrvEscape 15204 ").size() + 8, 2));
    if (line.rfind("DrvEscape 15202", 0) == 0) sides.push_back("prompt");
  }
  // The prompt comes with the side escapes of the second pass's first side, before its page.
  EXPECT_EQ(sides, (std::vector<std::string>{"01", "03", "05", "02", "prompt", "04", "06"}));
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Report");
  // The count in place of the first %d, %% as %, any other sequence as written.
  EXPECT_EQ(boxes[0].text, u"3 sheets done; turn them over (100%, %s)");
}

TEST_F(PlayerJobTest, AHalfTurnedCellMirrorsItsTransform) {
  TestJournal journal = PagesAtNaturalSize(2);
  journal.finishing.wFlags |= kFinishingMultiplePages;
  journal.finishing.wJFMode = kJFModeMultiple;
  journal.finishing.wColumns = 1;
  journal.finishing.wRows = 2;
  journal.finishing.rotation = {1, 1, 2, 1, 1, 0, 1, 1, 2, 90, 270};
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<std::string> transforms = LogLines("DrvEscape 15232 ");
  ASSERT_FALSE(transforms.empty());
  std::string hex = transforms[0].substr(std::string("DrvEscape 15232 ").size());
  ASSERT_EQ(hex.size(), 80u);
  auto value = [&](size_t at) {
    LONGLONG v = 0;
    for (int byte = 7; byte >= 0; --byte)
      v = (v << 8) | std::stoi(hex.substr(2 * (at + size_t(byte)), 2), nullptr, 16);
    return v;
  };
  EXPECT_LT(value(0), 0);   // m11
  EXPECT_LT(value(24), 0);  // m22
}

TEST_F(PlayerJobTest, CellFramesAreDrawnAroundTheCells) {
  TestJournal journal = PagesAtNaturalSize(4);
  FinishingSettings& f = journal.finishing;
  f.wFlags |= kFinishingMultiplePages | kFinishingBorder;
  f.wJFMode = kJFModeMultiple;
  f.wColumns = f.wRows = 2;
  WORD style = 0x0102;  // a frame around each cell, plain lines
  memcpy(f.abBorder, &style, 2);
  SHORT solid = 2, width = 3;
  memcpy(f.abBorder + 8, &solid, 2);
  memcpy(f.abBorder + 10, &width, 2);
  // Where the plan puts the cells.
  std::vector<player::BorderGrid> grids = PlannedGrids(journal);
  ASSERT_EQ(PlayTestJournal(journal), 0);
  std::vector<PrintedPage> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(grids.size(), 4u);
  for (const player::BorderGrid& grid : grids) {
    SCOPED_TRACE(std::to_string(grid.x) + "," + std::to_string(grid.y));
    // Three dots wide, centred a dot outside the cell on each edge.
    LONG left = grid.x - 1, top = grid.y - 1;
    LONG right = grid.x - 1 + grid.width + 3, bottom = grid.y - 1 + grid.height + 3;
    LONG middleX = grid.x + grid.width / 2, middleY = grid.y + grid.height / 2;
    EXPECT_TRUE(pages[0].Black(left, middleY));
    EXPECT_TRUE(pages[0].Black(right, middleY));
    EXPECT_TRUE(pages[0].Black(middleX, top));
    EXPECT_TRUE(pages[0].Black(middleX, bottom));
    // Inside the cell nothing is drawn: the pages are empty.
    EXPECT_FALSE(pages[0].Black(middleX, middleY));
    EXPECT_FALSE(pages[0].Black(left + 4, middleY));
  }
}

TEST_F(PlayerJobTest, CornerMarksStandAtTheCornersOfEachCell) {
  struct Case {
    const char* name;
    WORD style;
    bool crosses;  // else crop marks pointing away from the cell
  };
  const Case cases[] = {
      {"crosses", 0x2002, true},
      {"crop marks", 0x1002, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPrinterOutput();
    TestJournal journal = PagesAtNaturalSize(4);
    FinishingSettings& f = journal.finishing;
    f.wFlags |= kFinishingMultiplePages | kFinishingBorder;
    f.wJFMode = kJFModeMultiple;
    f.wColumns = f.wRows = 2;
    memcpy(f.abBorder, &c.style, 2);
    // Solid lines 1 unit wide, marks 12 units long, crop marks 6 units from the corner; at
    // 100 units per inch on the 100-dot printer a unit is a dot.
    SHORT solid = 2, width = 1, length = 12, distance = 6;
    memcpy(f.abBorder + 8, &solid, 2);
    memcpy(f.abBorder + 10, &width, 2);
    memcpy(f.abBorder + 12, &length, 2);
    memcpy(f.abBorder + 14, &distance, 2);
    std::vector<player::BorderGrid> grids = PlannedGrids(journal);
    ASSERT_EQ(PlayTestJournal(journal), 0);
    std::vector<PrintedPage> pages = PrintedPages();
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(grids.size(), 4u);
    const PrintedPage& page = pages[0];
    int checked = 0;
    // Lines one dot wide, found within a dot of where they are drawn.
    auto near = [&](LONG x, LONG y) {
      for (LONG dy = -1; dy <= 1; ++dy)
        for (LONG dx = -1; dx <= 1; ++dx)
          if (page.Black(x + dx, y + dy)) return true;
      return false;
    };
    for (const player::BorderGrid& grid : grids) {
      // The cell's rectangle grown by the line width.
      const LONG left = grid.x - width, top = grid.y - width;
      const LONG right = grid.x + grid.width + width, bottom = grid.y + grid.height + width;
      for (LONG cornerX : {left, right})
        for (LONG cornerY : {top, bottom}) {
          SCOPED_TRACE(std::to_string(cornerX) + "," + std::to_string(cornerY));
          // A corner whose marks would run off the printable area is left out.
          const LONG reach = distance + length + 4;
          if (cornerX - reach < 0 || cornerY - reach < 0 || cornerX + reach >= page.width ||
              cornerY + reach >= page.height)
            continue;
          ++checked;
          const LONG away = cornerX == left ? -1 : 1, down = cornerY == top ? -1 : 1;
          if (c.crosses) {
            // Arms of the mark's length every way from the corner; nothing between them.
            EXPECT_TRUE(near(cornerX, cornerY));
            for (LONG step : {-length + 2, length - 2}) {
              EXPECT_TRUE(near(cornerX + step, cornerY));
              EXPECT_TRUE(near(cornerX, cornerY + step));
            }
            EXPECT_FALSE(near(cornerX + 5, cornerY + 5));
          } else {
            // Away from the cell along each edge, from the distance on; not at the corner itself
            // (the neighbouring cells' marks come near the others).
            EXPECT_FALSE(near(cornerX, cornerY));
            EXPECT_TRUE(near(cornerX + away * (distance + length / 2), cornerY));
            EXPECT_TRUE(near(cornerX, cornerY + down * (distance + length / 2)));
          }
        }
      // No frame: the middle of each edge stays white.
      EXPECT_FALSE(near(grid.x + grid.width / 2, top));
      EXPECT_FALSE(near(left, grid.y + grid.height / 2));
    }
    EXPECT_GE(checked, 4);
  }
}

TEST_F(PlayerJobTest, AJobCancelledAfterItsFirstSideEndsWithErrorTwo) {
  WriteRootFile(player_fixture::kStopSwitchPath, "cancel");
  EXPECT_EQ(PlayTestJournal(PagesAtNaturalSize(3)), player::kPlayCancelled);
  // The printer printed the side before the cancel and no other; the spooler may drop that
  // side too, as it drops whatever a cancelled job spooled and did not yet send.
  EXPECT_EQ(LogLines("DrvStartPage").size(), 1u);
  EXPECT_LE(PrintedPages().size(), 1u);
  EXPECT_EQ(FindWindowW(u"VelmarQ", nullptr), nullptr);
  // -d: also a job that did not print is deleted.
  EXPECT_FALSE(JournalExists());
}

TEST_F(PlayerJobTest, AWindowClosedDuringPlayStopsTheJobAndEndsCleanly) {
  WriteRootFile(player_fixture::kStopSwitchPath, "close");
  PlayTestJournal(PagesAtNaturalSize(3));
  // The close stops the job at the end of the side it came in; the printer's document ends and
  // the window and the journal are gone.
  EXPECT_EQ(LogLines("DrvStartPage").size(), 1u);
  EXPECT_LE(PrintedPages().size(), 1u);
  EXPECT_EQ(LogLines("DrvEndDoc").size(), 1u);
  EXPECT_EQ(FindWindowW(u"VelmarQ", nullptr), nullptr);
  EXPECT_FALSE(JournalExists());
  // The next start plays as usual.
  DeleteFileW(player_fixture::kStopSwitchPath);
  ClearPrinterOutput();
  EXPECT_EQ(PlayTestJournal(PagesAtNaturalSize(2)), 0);
  EXPECT_EQ(PrintedPages().size(), 2u);
}

// The printer's jobs in the queue's order, each with its status bits.
std::vector<DWORD> JobStatuses() {
  std::vector<DWORD> statuses;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr)) return statuses;
  DWORD needed = 0, count = 0;
  EnumJobsW(printer, 0, 0xFFFF, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> block(needed);
  if (needed && EnumJobsW(printer, 0, 0xFFFF, 1, block.data(), needed, &needed, &count))
    for (DWORD i = 0; i < count; ++i)
      statuses.push_back(reinterpret_cast<const JOB_INFO_1W*>(block.data())[i].Status);
  ClosePrinter(printer);
  return statuses;
}

// The player's job with each of its printer writes and allocations failed in turn. A play that
// ends 0 printed the whole job, as a play without faults does. One that fails ends with
// kPlayFailed and ends its job with the pages printed before the failure: the queue keeps
// nothing of it, and the port holds the whole job's first pages, never other bytes.
TEST_F(PlayerJobTest, EachFailedWriteOrAllocationOfTheJobIsReportedAndEndsItWithWhatPrinted) {
  using platform::testing::FaultSite;
  // Three sides, the second on other paper: the DC is reset between the first two.
  TestJournal journal = PagesAtNaturalSize(3);
  journal.pages[1].paper = journal.pages[2].paper = DMPAPER_LETTER;
  journal.pages[1].newDevmode = true;
  // The first play makes the modules' first-use state; the second's port is the whole job.
  ASSERT_EQ(PlayTestJournal(journal), 0);
  ClearPrinterOutput();
  ASSERT_EQ(PlayTestJournal(journal), 0);
  const std::string whole = PortBytes();
  ASSERT_EQ(PrintedPages().size(), 3u);
  const std::string kEndOfJob = "EOJ\n";
  ASSERT_EQ(whole.compare(whole.size() - kEndOfJob.size(), kEndOfJob.size(), kEndOfJob), 0);
  size_t jobsBefore = 0;
  int result = 0;
  platform::testing::FaultSweep sweep;
  sweep.setup = [&] {
    ClearPrinterOutput();
    jobsBefore = JobStatuses().size();
  };
  sweep.job = [&] { result = PlayTestJournal(journal); };
  sweep.counted = [&](int) {
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(PortBytes() == whole);
  };
  sweep.check = [&](int) {
    const std::vector<DWORD> jobs = JobStatuses();
    const std::string port = PortBytes();
    if (result == 0) {
      EXPECT_TRUE(port == whole) << port.size() << " bytes at the port";
      ASSERT_GT(jobs.size(), jobsBefore);
      EXPECT_NE(jobs.back() & JOB_STATUS_PRINTED, 0u);
    } else {
      EXPECT_EQ(result, player::kPlayFailed);
      // The job ends with the pages printed before the failure and, when the printer's end was
      // written, its last line.
      std::string pages = port;
      if (pages.size() >= kEndOfJob.size() &&
          pages.compare(pages.size() - kEndOfJob.size(), kEndOfJob.size(), kEndOfJob) == 0)
        pages.resize(pages.size() - kEndOfJob.size());
      EXPECT_EQ(whole.compare(0, pages.size(), pages), 0) << port.size() << " bytes at the port";
    }
    for (DWORD status : jobs)
      EXPECT_NE(status & (JOB_STATUS_PRINTED | JOB_STATUS_DELETED), 0u) << "a job left queued";
    EXPECT_EQ(FindWindowW(u"VelmarQ", nullptr), nullptr);
  };
  int swept = 0;
  for (FaultSite site :
       {FaultSite::PrinterWrite, FaultSite::EngineAllocation, FaultSite::GdiObjectCreation,
        FaultSite::HeapAllocation, FaultSite::GlobalAllocation, FaultSite::LocalAllocation})
    swept += platform::testing::SweepFaultSite(site, sweep);
  // Its pages' and its end's writes, its devices' memory and its DCs at the least.
  EXPECT_GT(swept, 10);
}

struct StartCase {
  const char* name;
  std::u16string arguments;
};

TEST_F(PlayerJobTest, AStartWithoutJournalOrLanguageModuleEndsAtOnce) {
  WriteRootFile(JournalPath(), PagesAtNaturalSize(1).Bytes());
  const StartCase kStarts[] = {
      {"no journal", u"-l" + kLanguageModule + u" -d"},
      {"no language module", u"-jC:\\x.tmp -d"},
      {"unknown option first", u"-x -jC:\\x.tmp -l" + kLanguageModule},
  };
  for (const StartCase& start : kStarts) {
    SCOPED_TRACE(start.name);
    EXPECT_EQ(Play(start.arguments), 0);
    EXPECT_EQ(FindWindowW(u"VelmarQ", nullptr), nullptr);
  }
  EXPECT_TRUE(JournalExists());
  EXPECT_TRUE(player_fixture::PrinterLog().empty());
}

// A journal the player refuses is kept in spite of -d, for a look at what the play failed on.
TEST_F(PlayerJobTest, AWrongMagicPrintsNothingAndKeepsTheJournal) {
  std::string bytes = PagesAtNaturalSize(2).Bytes();
  bytes[bytes.size() - sizeof(JournalTrailer)] = 'X';
  WriteRootFile(JournalPath(), bytes);
  EXPECT_EQ(Play(u"-j\"" + JournalPath() + u"\" -l" + kLanguageModule + u" -d"),
            player::kPlayFailed);
  EXPECT_TRUE(player_fixture::PrinterLog().empty());
  EXPECT_TRUE(JournalExists());
}

TEST_F(PlayerJobTest, AJournalBehindOtherDataPlays) {
  WriteRootFile(JournalPath(), std::string(1000, 'x') + PagesAtNaturalSize(2).Bytes());
  EXPECT_EQ(Play(u"-j\"" + JournalPath() + u"\" -l" + kLanguageModule), 0);
  EXPECT_EQ(PrintedPages().size(), 2u);
  // Without -d the journal stays.
  EXPECT_TRUE(JournalExists());
}

TEST_F(PlayerJobTest, DeleteLeavesFilesOutsideTheHandOffsTemporaryFolder) {
  const std::u16string elsewhere = u"C:\\KRL2B.tmp";
  WriteRootFile(elsewhere, PagesAtNaturalSize(1).Bytes());
  EXPECT_EQ(Play(u"-j" + elsewhere + u" -l" + kLanguageModule + u" -d"), 0);
  EXPECT_NE(GetFileAttributesW(elsewhere.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(PrintedPages().size(), 1u);
}

}  // namespace
}  // namespace player_tests

namespace player_tests {
namespace {

constexpr char16_t kShadowFolder[] = u"C:\\WINDOWS\\system32\\spool\\PRINTERS\\";

// A shadow file from the two fields the player reads: the signature and, at byte 28, the offset
// of the job's output file name (UTF-16, terminated).
std::string ShadowFile(const std::u16string& output, DWORD signature = 0x4966, size_t size = 300,
                       bool terminated = true) {
  std::string bytes(size, '\0');
  memcpy(bytes.data(), &signature, 4);
  DWORD offset = 120;
  if (size >= 32) memcpy(bytes.data() + 28, &offset, 4);
  std::u16string name = output;
  if (terminated) name += u'\0';
  size_t room = size > offset ? size - offset : 0;
  size_t length = std::min(room, name.size() * 2);
  if (length) memcpy(bytes.data() + offset, name.data(), length);
  if (!terminated) bytes.resize(offset + length);
  return bytes;
}

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class PlayerProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallPrinter();
    CreateDirectoryW(kShadowFolder, nullptr);
  }

  // VelmarQ.EXE from the driver directory with `arguments`; its exit code.
  DWORD RunProgram(const std::u16string& arguments) {
    std::u16string program = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarQ.EXE";
    std::u16string line = u"\"" + program + u"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 99;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  }
};

TEST_F(PlayerProgramTest, DeletesAQuotedJournalWithABlankAndItsShadowFileOnly) {
  std::u16string journal = JournalPath();
  ASSERT_NE(journal.find(u' '), std::u16string::npos);  // the temporary folder has blanks
  WriteRootFile(journal, PagesAtNaturalSize(2).Bytes());
  const struct {
    const char16_t* name;
    std::string bytes;
    bool deleted;
  } kShadows[] = {
      {u"00001.SHD", ShadowFile(journal), true},
      {u"00002.SHD", ShadowFile(u"C:\\other.tmp"), false},
      {u"00003.SHD", ShadowFile(journal, 0x4966, 100), false},         // too short to be one
      {u"00004.SHD", ShadowFile(journal, 0x1234), false},              // another signature
      {u"00005.SHD", ShadowFile(journal, 0x4966, 140, false), false},  // no terminator
  };
  for (const auto& shadow : kShadows)
    WriteRootFile(std::u16string(kShadowFolder) + shadow.name, shadow.bytes);
  EXPECT_EQ(RunProgram(u"-j\"" + journal + u"\" -lVelmarL.DLL -d"), 0u);
  EXPECT_FALSE(Exists(journal));
  for (const auto& shadow : kShadows)
    EXPECT_EQ(Exists(std::u16string(kShadowFolder) + shadow.name), !shadow.deleted)
        << platform::testing::Narrow(shadow.name);
  EXPECT_EQ(PrintedPages().size(), 2u);
}

TEST_F(PlayerProgramTest, ExitsWithTheErrorOfTheRun) {
  WriteRootFile(JournalPath(), "not a journal at all, and longer than a trailer");
  EXPECT_EQ(RunProgram(u"-j\"" + JournalPath() + u"\" -lVelmarL.DLL"), DWORD(player::kPlayFailed));
  EXPECT_EQ(RunProgram(u"-lVelmarL.DLL"), 0u);
}

}  // namespace
}  // namespace player_tests

namespace player_tests {
namespace {

class PlayerEscapeTest : public testing::Test {
 protected:
  void SetUp() override { InstallPrinter(); }
};

TEST_F(PlayerEscapeTest, ARefusedPageMarkIsNotSentAgainAndTheCellNotificationsGoOn) {
  ASSERT_EQ(PlayTestJournal(PagesAtNaturalSize(2)), 0);
  // The printer leaves the answer at 0: only the first side mark goes out.
  std::vector<std::string> marks = LogLines("DrvEscape 15212 ");
  ASSERT_EQ(marks.size(), 1u);
  std::string record = marks[0].substr(std::string("DrvEscape 15212 ").size());
  ASSERT_EQ(record.size(), 2 * 67u);
  EXPECT_EQ(record.substr(0, 24), "430000001500000000000000");  // size 67, kind 21, answer 0
  EXPECT_EQ(record.substr(24, 4), "1001");                      // mark 272, the side's start
  // Answered -1, as the PCL core answers them, the cell notifications keep coming: with data at
  // each cell's start, without at its end.
  std::vector<std::string> transforms = LogLines("DrvEscape 15232");
  std::vector<std::string> clips = LogLines("DrvEscape 15209");
  EXPECT_EQ(transforms.size(), 4u);
  EXPECT_EQ(clips.size(), 4u);
  EXPECT_EQ(clips[1], "DrvEscape 15209 ");
}

TEST_F(PlayerEscapeTest, TheDriverGivesTheSideOrder) {
  WriteRootFile(player_fixture::kSideOrderSwitchPath, "yes");
  TestJournal journal = PagesAtNaturalSize(3);
  journal.finishing.wOutputOrder = kOutputOrderAskAtPlay;
  OpenContext open(journal, u"C:\\plan.tmp");
  ASSERT_TRUE(open.Plan());
  // A blank position first, then the sides in reverse.
  EXPECT_EQ(DescribePlan(open.context), "blank r0 s1 h0 | 3 r0 s2 h1 | 2 r0 s3 h2 | 1 r0 s4 h3");
  EXPECT_EQ(open.context.sideCount, 4u);
}

}  // namespace
}  // namespace player_tests
