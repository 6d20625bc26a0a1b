// What the player's tests share: journals built from the journal format (a document header,
// pages of records, the page index, the finishing record with its tails and the trailer), the
// tests' printer on the root, and a player context with a journal open on it.
#ifndef VELMAR_PLAYER_TESTING_PLAYER_FIXTURE_H
#define VELMAR_PLAYER_TESTING_PLAYER_FIXTURE_H

#include <windows.h>

#include <string>
#include <vector>

#include "player/player-private.h"

namespace player_tests {

inline constexpr char16_t kPrinter[] = u"Player Printer";
inline constexpr char16_t kPort[] = u"PLAYERFILE:";
// Where the tests write their journals: "KRL1A.tmp" in the temporary directory, as the hand-off
// names them.
std::u16string JournalPath();

// Installs the tests' printer (PlayerFixtureKX on a file port).
void InstallPrinter();
// What the port received.
std::string PortBytes();
// The port's output and the printer's log emptied.
void ClearPrinterOutput();

// One recorded page: its paper and orientation and, when it comes with one, the DEVMODE record
// of new settings ahead of it in the index; its records before the closing JR_ENDPAGE.
struct TestPage {
  SHORT paper = DMPAPER_A4;
  SHORT orientation = DMORIENT_PORTRAIT;
  bool newDevmode = false;  // a JR_DEVMODE with this paper and orientation before it
  // The page-index entry's orientation when it is not the page's: a booklet's entries carry the
  // sheet's, as the recorder maps them.
  SHORT entryOrientation = 0;
  std::string records;
};

// A journal as the recorder writes one.
struct TestJournal {
  std::u16string device = kPrinter;
  std::u16string document = u"Report";
  WORD headerFlags = 0;
  SHORT paper = DMPAPER_A4;
  SHORT orientation = DMORIENT_PORTRAIT;
  SHORT copies = 1;
  SHORT duplex = DMDUP_SIMPLEX;
  std::vector<TestPage> pages;
  FinishingSettings finishing{};
  DWORD copyCount = 0;             // tail with kFinishingCopyCount
  std::vector<DWORD> cellMaps[2];  // tail with kPageLayoutCustom
  DWORD messageId = 0;             // tail with kFinishingMessageId
  std::u16string messageText;      // tail with kFinishingMessageText
  WORD repeatCount = 0;            // tail with kFinishingRepeatCount
  std::vector<InsertEntry> inserts;
  std::string preDocumentEscapes;  // the header's pre-document escape block
  // The JournalOffsetTable: the data sizes of the surfaces the pages carry (none: no table).
  std::vector<DWORD> surfaceSizes;

  // The journal's bytes.
  std::string Bytes() const;
  // Its JR_FINISHING record with the record's tails and the insert table.
  std::string FinishingRecordBytes() const;
};

// A journal the recorder wrote, finished anew: its JR_FINISHING record, the record's tails and
// the insert table replaced by those of `finishing` (its pages are not used), and the trailer
// rewritten to match; empty when `recorded` has no trailer to rewrite.
std::string RefinishJournal(const std::string& recorded, const TestJournal& finishing);

// Where the first page's records begin in the journal's bytes (the key of its first record).
DWORD FirstRecord(const TestJournal& journal);

// A journal of `count` portrait A4 pages at natural size, one page per side.
TestJournal PagesAtNaturalSize(int count);
// The DEVMODE a journal carries, with the replay marker.
std::vector<BYTE> JournalDevmode(const std::u16string& device, SHORT paper, SHORT orientation,
                                 SHORT copies, SHORT duplex);

// Writes `bytes` to the Windows path `path` on the root.
void WriteRootFile(const std::u16string& path, const std::string& bytes);

// A player context with a journal written to the root and open, as the start leaves it.
class OpenContext {
 public:
  explicit OpenContext(const TestJournal& journal, const std::u16string& path = JournalPath());
  explicit OpenContext(const std::string& bytes, const std::u16string& path = JournalPath());
  ~OpenContext();
  // The plan on the tests' printer: LoadJournalIndex and FinishSheetPlan, as the document
  // header's play runs them; false when either fails.
  bool Plan();
  player::PlayerContext context;
};

// One page image at the port: its size and bits, a set bit black.
struct PrintedPage {
  int width = 0, height = 0;
  std::string bits;
  bool Black(int x, int y) const;
};
// The page images the port received.
std::vector<PrintedPage> PrintedPages();
// The player's WinMain work in this process on `journal`, written to JournalPath(), with the
// language module and `options`; its exit code.
int PlayTestJournal(const TestJournal& journal, const std::u16string& options = u"-d");

// The plan as one line: each side as its cells' recorded page numbers ("-" for a blank cell,
// "blank" for a blank side), then its flags (B back, C copy, I instruction, P prompt), and r
// repeat number, s side number, h sheet index; sides separated by " | ".
std::string DescribePlan(const player::PlayerContext& context);

}  // namespace player_tests

#endif
