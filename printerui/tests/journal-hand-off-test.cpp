// The journal hand-off through GDI: a job without finishing keeps its output and starts nothing;
// a finishing job's journal goes to a file of the user's temporary directory, and the journal
// player (its stand-in here) is started on it with the command line the player takes; an aborted,
// deleted or unplayable job leaves what it must. Also the font files sent when a DC is created.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include "printerui/testing/escape-log.h"
#include "printerui/testing/stand-in-player.h"
#include "recorder/testing/journal-reader.h"
#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"
#include "shared/private-escapes.h"

namespace {

constexpr char16_t kPrinter[] = u"Finishing Desk";
constexpr char16_t kTempDirectory[] = u"C:\\Documents and Settings\\User\\Local Settings\\Temp";

// The printer's DEVMODE; with `finishing` its settings make the job finish (zoom to 150%).
std::vector<BYTE> JobDevmode(bool finishing) {
  std::vector<BYTE> copy = driver_tests::PrinterDevmode(kPrinter);
  if (finishing && copy.size() >= sizeof(CompleteDevmode)) {
    auto* settings = reinterpret_cast<CompleteDevmode*>(copy.data());
    settings->fZoom = 1;
    settings->iScaleFactor = 150;
  }
  return copy;
}

// The journal files of the temporary directory.
std::vector<std::string> JournalFiles() {
  std::vector<std::string> files;
  std::string directory = platform::testing::HostPathOf(kTempDirectory);
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing))
      if (std::string(entry->d_name).rfind("KRL", 0) == 0) files.push_back(entry->d_name);
    closedir(listing);
  }
  return files;
}

bool PlayerStarted() {
  return !stand_in_player::WaitForCommandLine(std::chrono::milliseconds(300)).empty();
}

class JournalHandOff : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_tests::AddModelPrinter(kPrinter, kModelTable[0].name, GraphicsDll());
    ASSERT_TRUE(stand_in_player::Install());
  }
  virtual const char16_t* GraphicsDll() const { return u"VelmarKX.DLL"; }
  HDC NewDc(bool finishing) {
    std::vector<BYTE> devmode = JobDevmode(finishing);
    EXPECT_FALSE(devmode.empty());
    return CreateDCW(u"winspool", kPrinter, nullptr,
                     reinterpret_cast<const DEVMODEW*>(devmode.data()));
  }
  // Starts a document and draws `pages` pages on it.
  void PrintPages(HDC dc, int pages) {
    DOCINFOW document{sizeof(DOCINFOW), u"Quarterly report", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &document), 0) << GetLastError();
    for (int page = 0; page < pages; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      EXPECT_TRUE(TextOutW(dc, 200, 200 + 100 * page, u"Hand-off", 8));
      ASSERT_GT(EndPage(dc), 0);
    }
  }
};

TEST_F(JournalHandOff, AJobWithoutFinishingKeepsItsOutputAndStartsNothing) {
  HDC dc = NewDc(false);
  ASSERT_NE(dc, nullptr) << GetLastError();
  PrintPages(dc, 1);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_NE(platform::testing::ReadHostFile(driver_tests::ModelPortFile())
                .find("\x1b"
                      "E"),
            std::string::npos);
  EXPECT_FALSE(PlayerStarted());
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(JournalHandOff, AFinishingJobsJournalIsHandedToThePlayer) {
  HDC dc = NewDc(true);
  ASSERT_NE(dc, nullptr) << GetLastError();
  PrintPages(dc, 3);
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  std::u16string commandLine = stand_in_player::WaitForCommandLine();
  EXPECT_TRUE(DeleteDC(dc));
  ASSERT_FALSE(commandLine.empty());

  // "<driver directory>\VelmarQ.EXE" -j"<journal>" -lVelmarL.DLL -d
  const std::u16string start = std::u16string(u"\"") + stand_in_player::kPlayerPath + u"\" -j\"" +
                               kTempDirectory + u"\\KRL";
  const std::u16string end = u".tmp\" -lVelmarL.DLL -d";
  ASSERT_EQ(commandLine.rfind(start, 0), 0u) << platform::testing::Narrow(commandLine);
  ASSERT_GT(commandLine.size(), start.size() + end.size());
  EXPECT_EQ(commandLine.substr(commandLine.size() - end.size()), end);
  std::u16string number =
      commandLine.substr(start.size(), commandLine.size() - start.size() - end.size());
  EXPECT_LE(number.size(), 4u);  // the unique number in hex
  EXPECT_EQ(number.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);

  journal_tests::Journal journal;
  ASSERT_TRUE(journal_tests::ReadJournal(stand_in_player::JournalCopy(), &journal));
  EXPECT_EQ(journal.pages.size(), 3u);
  EXPECT_EQ(journal.documentName, u"Quarterly report");
  EXPECT_EQ(journal.outputPort, u"");
  // The job went to the journal, not to the port; the player deleted the journal it played.
  EXPECT_EQ(platform::testing::ReadHostFile(driver_tests::ModelPortFile()), "");
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(JournalHandOff, TheSheetLayoutOfTheSettingsReachesTheJournal) {
  // The settings as the property sheets (and the print command) set them; the model's rules
  // make the job's finishing of them.
  struct Case {
    const char* name;
    void (*choose)(CompleteDevmode* settings);
    WORD booklet, mode, columns, rows;
  };
  const Case cases[] = {
      {"two pages per sheet", [](CompleteDevmode* s) { s->iMultiImage = 1; }, 0, 3, 1, 2},
      {"four pages per sheet", [](CompleteDevmode* s) { s->iMultiImage = 2; }, 0, 3, 2, 2},
      {"a booklet",
       [](CompleteDevmode* s) {
         s->Duplex = 3;
         s->dm.dmDuplex = DMDUP_HORIZONTAL;
         s->dm.dmFields |= DM_DUPLEX;
       },
       1, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stand_in_player::Forget();
    std::vector<BYTE> devmode = JobDevmode(false);
    ASSERT_GE(devmode.size(), sizeof(CompleteDevmode));
    c.choose(reinterpret_cast<CompleteDevmode*>(devmode.data()));
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr,
                       reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    PrintPages(dc, 3);
    EXPECT_GT(EndDoc(dc), 0) << GetLastError();
    ASSERT_FALSE(stand_in_player::WaitForCommandLine().empty());
    EXPECT_TRUE(DeleteDC(dc));
    journal_tests::Journal journal;
    ASSERT_TRUE(journal_tests::ReadJournal(stand_in_player::JournalCopy(), &journal));
    EXPECT_EQ(journal.documentName, u"Quarterly report");
    EXPECT_EQ(journal.pages.size(), 3u);
    const FinishingSettings finishing = journal.finishing;
    EXPECT_EQ(WORD{finishing.fBooklet}, c.booklet);
    EXPECT_EQ(WORD{finishing.wJFMode}, c.mode);
    if (!c.booklet) {
      EXPECT_TRUE(finishing.wFlags & kFinishingMultiplePages);
      EXPECT_EQ(WORD{finishing.wColumns}, c.columns);
      EXPECT_EQ(WORD{finishing.wRows}, c.rows);
    }
  }
}

TEST_F(JournalHandOff, AnAbortedOrDeletedJobLeavesNoJournal) {
  struct Case {
    const char* name;
    void (*stop)(HDC dc);
  };
  const Case cases[] = {
      {"AbortDoc", [](HDC dc) { EXPECT_GT(AbortDoc(dc), 0); }},
      {"an abort procedure",
       [](HDC dc) {
         SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; });
         EXPECT_GT(StartPage(dc), 0);
         EXPECT_EQ(EndPage(dc), SP_APPABORT);
       }},
      {"DeleteDC with the document open", [](HDC) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = NewDc(true);
    ASSERT_NE(dc, nullptr);
    PrintPages(dc, 1);
    EXPECT_EQ(JournalFiles().size(), 1u);
    c.stop(dc);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(JournalFiles().empty());
  }
  EXPECT_FALSE(PlayerStarted());
}

TEST_F(JournalHandOff, AJournalTheUserAloneCanRead) {
  HDC dc = NewDc(true);
  ASSERT_NE(dc, nullptr);
  PrintPages(dc, 1);
  std::vector<std::string> files = JournalFiles();
  ASSERT_EQ(files.size(), 1u);
  struct stat info {};
  std::string directory = platform::testing::HostPathOf(kTempDirectory);
  ASSERT_EQ(stat((directory + "/" + files[0]).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(directory.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(JournalHandOff, WithoutAJournalFileTheFinishingJobDoesNotStart) {
  // No temporary directory: the journal cannot be made.
  std::string directory = platform::testing::HostPathOf(kTempDirectory);
  ASSERT_EQ(rename(directory.c_str(), (directory + ".away").c_str()), 0);
  HDC dc = NewDc(true);
  ASSERT_NE(dc, nullptr);
  DOCINFOW document{sizeof(DOCINFOW), u"Quarterly report", nullptr, nullptr, 0};
  EXPECT_EQ(StartDocW(dc, &document), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(DeleteDC(dc));
  rename((directory + ".away").c_str(), directory.c_str());
  // Nothing reached the port in the journal's place.
  EXPECT_EQ(platform::testing::ReadHostFile(driver_tests::ModelPortFile()), "");
}

TEST_F(JournalHandOff, WithoutAPlayerTheJournalStaysAndTheEndOfTheDocumentFails) {
  stand_in_player::Remove();
  HDC dc = NewDc(true);
  ASSERT_NE(dc, nullptr);
  PrintPages(dc, 1);
  // GDI's end of the document still succeeds; the event itself answers -1.
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(JournalFiles().size(), 1u);
  HMODULE velmarU = GetModuleHandleW(u"VelmarU.DLL");
  ASSERT_NE(velmarU, nullptr);
  auto documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(
      reinterpret_cast<void (*)()>(GetProcAddress(velmarU, "DrvDocumentEvent")));
  ASSERT_NE(documentEvent, nullptr);
  HANDLE printer = driver_tests::OpenModelPrinter(kPrinter, PRINTER_ACCESS_USE);
  DOCINFOW document{sizeof(DOCINFOW), u"Direct", nullptr, nullptr, 0};
  DOCINFOW* start = &document;
  EXPECT_EQ(documentEvent(printer, dc, DOCUMENTEVENT_STARTDOCPRE, sizeof start, &start, 0, nullptr),
            1);
  ASSERT_NE(document.lpszOutput, nullptr);
  EXPECT_EQ(documentEvent(printer, dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr), -1);
  EXPECT_EQ(JournalFiles().size(), 2u);
  ClosePrinter(printer);
  EXPECT_TRUE(DeleteDC(dc));
  // The journals the player could not take are the user's; deleting the DC keeps them.
  EXPECT_EQ(JournalFiles().size(), 2u);
}

// The start of a finishing document with each call at the temporary-name, file and global
// memory sites failed in turn: a start that fails says so and leaves no journal and nothing at
// the port; one that succeeds has its journal, which the abort then removes.
TEST_F(JournalHandOff, EachFailedCallOfTheJournalsStartLeavesNoJournalBehind) {
  using platform::testing::FaultSite;
  using platform::testing::FaultSweep;
  using platform::testing::SweepFaultSite;
  DOCINFOW document{sizeof(DOCINFOW), u"Quarterly report", nullptr, nullptr, 0};
  const FaultSite sites[] = {FaultSite::TempFileName, FaultSite::FileCreation, FaultSite::FileWrite,
                             FaultSite::GlobalAllocation};
  int swept = 0;
  for (FaultSite site : sites) {
    SCOPED_TRACE(static_cast<int>(site));
    HDC dc;
    int started;
    DWORD error;
    FaultSweep sweep;
    sweep.setup = [&] {
      dc = NewDc(true);
      ASSERT_NE(dc, nullptr);
    };
    sweep.job = [&] {
      started = StartDocW(dc, &document);
      error = GetLastError();
    };
    sweep.counted = [&](int) {
      ASSERT_GT(started, 0) << error;
      EXPECT_EQ(JournalFiles().size(), 1u);
      EXPECT_GT(AbortDoc(dc), 0);
      EXPECT_TRUE(DeleteDC(dc));
    };
    sweep.check = [&](int) {
      if (started > 0) {
        EXPECT_EQ(JournalFiles().size(), 1u);
        EXPECT_GT(AbortDoc(dc), 0);
      } else {
        EXPECT_EQ(started, SP_ERROR);
        EXPECT_NE(error, DWORD(ERROR_SUCCESS));
        EXPECT_TRUE(JournalFiles().empty());
      }
      EXPECT_TRUE(DeleteDC(dc));
      EXPECT_TRUE(JournalFiles().empty());
      EXPECT_EQ(platform::testing::ReadHostFile(driver_tests::ModelPortFile()), "");
    };
    swept += SweepFaultSite(site, sweep);
  }
  EXPECT_FALSE(PlayerStarted());
  // The journal's name is a temporary name, and the file is made.
  EXPECT_GT(swept, 1);
}

// The same jobs on a device that logs what it receives.
class JournalHandOffEscapes : public JournalHandOff {
 protected:
  const char16_t* GraphicsDll() const override { return escape_log::kGraphicsDll; }
};

std::u16string TextOf(const std::string& bytes) {
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

TEST_F(JournalHandOffEscapes, TheJobsStringsGoBeforeTheFirstPageAndThePathIsAskedAfterTheEnd) {
  HDC dc = NewDc(true);
  ASSERT_NE(dc, nullptr) << GetLastError();
  escape_log::Clear();
  PrintPages(dc, 2);
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  ASSERT_FALSE(stand_in_player::WaitForCommandLine().empty());
  EXPECT_TRUE(DeleteDC(dc));

  // The recorder's job strings, the font list and the document's steps, in the order sent.
  std::vector<std::string> steps;
  std::u16string documentName, journalPath;
  size_t outputPortBytes = 1;
  for (const std::string& line : escape_log::Lines()) {
    escape_log::LoggedEscape escape;
    if (!escape_log::ParseEscape(line, &escape)) {
      if (line != "SendPage") steps.push_back(line);
      continue;
    }
    switch (escape.number) {
      case JFESC_SETOUTPUTPORT:
        outputPortBytes = escape.input.size();
        break;
      case JFESC_SETDOCNAME:
        documentName = TextOf(escape.input);
        break;
      case JFESC_SETJOURNALPATH:
        journalPath = TextOf(escape.input);
        break;
      case JFESC_RECORDDATA:
      case JFESC_GETJOURNALPATH:
        break;
      default:
        continue;
    }
    steps.push_back(std::to_string(escape.number));
  }
  const std::vector<std::string> expected = {
      "15223", "15225", "15221", "StartDoc", "15010", "StartPage", "StartPage", "EndDoc", "15220"};
  EXPECT_EQ(steps, expected);
  // No output name of the application's; the document's name; the journal the player was given.
  EXPECT_EQ(outputPortBytes, 0u);
  EXPECT_EQ(documentName, u"Quarterly report");
  std::u16string commandLine = stand_in_player::WaitForCommandLine();
  EXPECT_NE(commandLine.find(u"-j\"" + journalPath + u"\""), std::u16string::npos)
      << platform::testing::Narrow(journalPath);
  EXPECT_EQ(journalPath.rfind(std::u16string(kTempDirectory) + u"\\KRL", 0), 0u);
}

// The TrueType families of a DC, each style as EnumFontFamiliesW gives it.
struct FamilyStyle {
  std::u16string face;
  LONG weight;
  BYTE charSet, pitchAndFamily, flags;
  bool operator==(const FamilyStyle&) const = default;
};
std::vector<FamilyStyle> TrueTypeStyles(HDC dc) {
  struct Walk {
    HDC dc;
    std::vector<FamilyStyle> styles;
  } walk{dc, {}};
  EnumFontFamiliesW(
      dc, nullptr,
      [](const LOGFONTW* family, const TEXTMETRICW* metrics, DWORD, LPARAM value) -> int {
        auto* walk = reinterpret_cast<Walk*>(value);
        if (!(metrics->tmPitchAndFamily & TMPF_TRUETYPE)) return 1;
        EnumFontFamiliesW(
            walk->dc, family->lfFaceName,
            [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM value) -> int {
              BYTE flags = (font->lfItalic ? kFontFamilyItalic : 0) |
                           (font->lfUnderline ? kFontFamilyUnderline : 0) |
                           (font->lfStrikeOut ? kFontFamilyStrikeOut : 0);
              reinterpret_cast<Walk*>(value)->styles.push_back({font->lfFaceName, font->lfWeight,
                                                                font->lfCharSet,
                                                                font->lfPitchAndFamily, flags});
              return 1;
            },
            value);
        return 1;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.styles;
}

TEST_F(JournalHandOffEscapes, TheFontListCarriesTheDcsTrueTypeFamiliesStyleByStyle) {
  HDC dc = NewDc(true);
  ASSERT_NE(dc, nullptr) << GetLastError();
  escape_log::Clear();
  PrintPages(dc, 1);
  std::vector<escape_log::LoggedEscape> lists = escape_log::EscapesOf(JFESC_RECORDDATA);
  std::vector<FamilyStyle> expected = TrueTypeStyles(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  ASSERT_EQ(lists.size(), 1u);
  const std::string& bytes = lists[0].input;
  ASSERT_EQ(bytes.size() % 70, 0u);
  std::vector<FamilyStyle> listed;
  for (size_t at = 0; at < bytes.size(); at += 70) {
    FontFamilyEntry entry;
    memcpy(&entry, bytes.data() + at, sizeof entry);
    EXPECT_EQ(entry.szFaceName[31], 0);
    EXPECT_EQ(entry.bReserved, 0);
    listed.push_back(
        {entry.szFaceName, entry.wWeight, entry.bCharSet, entry.bPitchAndFamily, entry.bFlags});
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(listed, expected);
  // A family of several weights and slants lists each of them.
  bool bold = false, italic = false;
  for (const FamilyStyle& style : listed) {
    bold = bold || style.weight == FW_BOLD;
    italic = italic || (style.flags & kFontFamilyItalic);
  }
  EXPECT_TRUE(bold);
  EXPECT_TRUE(italic);
}

}  // namespace
