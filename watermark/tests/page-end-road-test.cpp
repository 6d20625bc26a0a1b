// The end-of-page watermark on jobs printed through GDI on a model printer whose device logs what
// it receives: which pages of a plain job get the drawing bracket, and that a recorded or a
// replayed finishing job gets none from this road (its watermark is drawn per cell instead).
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <platform/testing.h>

#include "pcl/testing/command-decoder.h"
#include "printerui/testing/escape-log.h"
#include "printerui/testing/stand-in-player.h"
#include "recorder/testing/journal-reader.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"
#include "shared/private-escapes.h"
#include "watermark/add-on-record-private.h"
#include "watermark/model-data-private.h"

namespace {

constexpr char16_t kPrinter[] = u"Office";
constexpr char16_t kModel[] = u"Tavelle 40 PCL 5e";
constexpr char16_t kListFile[] = u"C:\\Documents and Settings\\User\\My Documents\\KRWATER.INI";

// What the printer received of a job, page by page: the drawing brackets (15005 with the
// drawing's words, and its end without them) on each page.
struct Bracket {
  int page;      // from 1
  bool opening;  // the override's words are not all zero
};

std::vector<Bracket> Brackets() {
  std::vector<Bracket> brackets;
  int page = 0;
  for (const std::string& line : escape_log::Lines()) {
    if (line == "StartPage") ++page;
    escape_log::LoggedEscape escape;
    if (!escape_log::ParseEscape(line, &escape) || escape.number != ESC_SET_DRAW_OVERRIDE) continue;
    bool opening = escape.input.find_first_not_of('\0') != std::string::npos;
    brackets.push_back({page, opening});
  }
  return brackets;
}

std::string Describe(const std::vector<Bracket>& brackets) {
  std::string text;
  for (const Bracket& bracket : brackets)
    text += (text.empty() ? "" : " ") + std::to_string(bracket.page) +
            (bracket.opening ? "+" : "-");
  return text;
}

class WatermarkPageEndRoad : public driver_tests::DriverInstances {
 protected:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModel, escape_log::kGraphicsDll);
    ASSERT_TRUE(WritePrivateProfileStringW(
        kModel, u"Item1", u"0,0,128,128,128,450,700,0,0,96,Arial,CONFIDENTIAL", kListFile));
    // A line of fewer than twelve fields is no watermark.
    ASSERT_TRUE(WritePrivateProfileStringW(kModel, u"Item2", u"0,0,128,128,128,450", kListFile));
  }
  // The printer's settings with the watermark part's selection and first-page-only flag.
  std::vector<BYTE> Settings(LONG entry, LONG firstPageOnly) {
    std::vector<BYTE> settings = driver_tests::PrinterDevmode(kPrinter);
    EXPECT_GE(settings.size(), sizeof(CompleteDevmode));
    const CoreModuleRecord* module = FindWatermarkModuleRecord(instance_);
    EXPECT_NE(module, nullptr);
    if (!module) return settings;
    WatermarkSettings* part = WatermarkSettingsOf(*module, settings.data(), settings.size());
    EXPECT_NE(part, nullptr);
    if (!part) return settings;
    part->wmSelectedItem = entry;
    part->wmFirstPageOnly = firstPageOnly;
    return settings;
  }
  // Prints `pages` pages of text with `settings`, the device's log started afresh.
  void Print(const std::vector<BYTE>& settings, int pages) {
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr,
                       reinterpret_cast<const DEVMODEW*>(settings.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    escape_log::Clear();
    DOCINFOW document{sizeof(DOCINFOW), u"Watermarked", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &document), 0) << GetLastError();
    for (int page = 0; page < pages; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      ASSERT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
  }
};

TEST_F(WatermarkPageEndRoad, APlainJobsPagesGetTheBracketAsTheSelectionSays) {
  struct Case {
    const char* name;
    LONG entry, firstPageOnly;
    const char* brackets;
  };
  const Case cases[] = {
      {"entry 1 on every page", 1, 0, "1+ 1- 2+ 2- 3+ 3-"},
      {"entry 1 on the first page only", 1, 1, "1+ 1-"},
      {"no watermark selected", 0, 0, ""},
      {"an entry the list does not hold", 7, 0, ""},
      {"an entry that is no watermark", 2, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Print(Settings(c.entry, c.firstPageOnly), 3);
    EXPECT_EQ(Describe(Brackets()), c.brackets);
  }
}

TEST_F(WatermarkPageEndRoad, AReplayedJobGetsNoWatermarkAtTheEndOfItsPages) {
  std::vector<BYTE> settings = Settings(1, 0);
  DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(settings.data());
  dm->dmFields |= kReplayMarkerFields;
  dm->dmDisplayFlags = kReplayMarkerFlags;
  dm->dmDisplayFrequency = kReplayMarkerFrequency;
  Print(settings, 2);
  EXPECT_EQ(Describe(Brackets()), "");
  // The job printed: its pages reached the printer.
  size_t pages = 0;
  for (const std::string& line : escape_log::Lines()) pages += line == "StartPage";
  EXPECT_EQ(pages, 2u);
}

TEST_F(WatermarkPageEndRoad, ARecordedTwoUpJobsJournalHoldsNoDrawingBracket) {
  ASSERT_TRUE(stand_in_player::Install());
  std::vector<BYTE> settings = Settings(1, 0);
  reinterpret_cast<CompleteDevmode*>(settings.data())->iMultiImage = 1;  // two pages per sheet
  Print(settings, 3);
  ASSERT_FALSE(stand_in_player::WaitForCommandLine().empty());
  journal_tests::Journal journal;
  std::string bytes = stand_in_player::JournalCopy();
  ASSERT_TRUE(journal_tests::ReadJournal(bytes, &journal));
  ASSERT_EQ(journal.pages.size(), 3u);
  for (const journal_tests::PreDocumentEscape& escape : journal.preDocumentEscapes)
    EXPECT_NE(escape.escape, ESC_SET_DRAW_OVERRIDE);
  for (const journal_tests::JournalRecord& record : journal.records) {
    if (record.type != JR_ESCAPE) continue;
    EscapeRecordHead head{};
    memcpy(&head, bytes.data() + record.offset + 1, sizeof head);
    EXPECT_NE(head.wEscape, ESC_SET_DRAW_OVERRIDE);
  }
  // The device of the recording job was not asked to draw one either.
  EXPECT_EQ(Describe(Brackets()), "");
}

// The HP-GL/2 a port's stream holds, its blocks one after the other.
std::string HpglOf(const std::string& port) {
  command_tests::CommandStream stream;
  EXPECT_TRUE(stream.Decode(port)) << stream.error();
  std::string hpgl;
  for (const command_tests::Command& command : stream.commands)
    if (command.kind == command_tests::Command::kHpgl) hpgl += command.text;
  return hpgl;
}

TEST_F(WatermarkPageEndRoad, TheTextPrintsTurnedAndAsAnOutlineOrTransparentAsTheSettingsSay) {
  struct Case {
    const char* name;
    LONG outline, transparent;
    bool outlined;      // "CF1": the characters' edges only
    const char* merge;  // the HP-GL/2 merge the text is drawn with
  };
  const Case cases[] = {
      {"plain", 0, 0, false, "MC1,252"},
      {"outline only", 1, 0, true, "MC1,252"},
      {"transparent", 0, 1, false, "MC1,168"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> settings = Settings(1, 0);
    WatermarkSettings* part = WatermarkSettingsOf(*FindWatermarkModuleRecord(instance_),
                                                  settings.data(), settings.size());
    ASSERT_NE(part, nullptr);
    part->wmOutlineOnly = c.outline;
    part->wmTransparent = c.transparent;
    std::ofstream(driver_tests::ModelPortFile(), std::ios::trunc);
    Print(settings, 1);
    std::string hpgl = HpglOf(platform::testing::ReadHostFile(driver_tests::ModelPortFile()));
    // The label's direction: 45 degrees (run and rise alike).
    size_t direction = hpgl.find("DI");
    ASSERT_NE(direction, std::string::npos) << hpgl;
    double run = 0, rise = 0;
    ASSERT_EQ(sscanf(hpgl.c_str() + direction + 2, "%lf,%lf", &run, &rise), 2);
    EXPECT_NEAR(atan2(rise, run) * 180 / M_PI, 45, 0.5);
    EXPECT_EQ(hpgl.find("CF1") != std::string::npos, c.outlined);
    EXPECT_NE(hpgl.find(c.merge), std::string::npos) << hpgl.substr(direction, 120);
  }
}

}  // namespace
