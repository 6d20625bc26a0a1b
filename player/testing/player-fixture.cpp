/*
 * Builds journals byte by byte, hands them to the player, and turns what reaches the printer's
 * port back into page images. TestJournal::Bytes lays out the sections in file order and notes
 * their offsets as it goes, so the trailer, written last, can point back at them. Those bytes go
 * to a file through WriteRootFile; OpenContext then opens it for planning alone, while
 * PlayTestJournal runs the player on it up to its exit code. A play needs InstallPrinter first.
 * PortFile() is shared by the port, PrintedPages and ClearPrinterOutput, which empties it between
 * plays.
 */
#include "player/testing/player-fixture.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/testing.h>

#include "player/testing/printer-log.h"

namespace player_tests {

namespace {

// Copies the object as it lies in memory, so the argument's type fixes the width in the journal:
// WORD(5) adds two bytes, DWORD(5) four. Hence the casts at the calls; T must be trivially
// copyable.
template <class T>
void Put(std::string* bytes, const T& value) {
  bytes->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Writes neither a length nor a terminator. The reader depends on a byte count stored elsewhere,
// which is size() * 2.
void PutText(std::string* bytes, const std::u16string& text) {
  bytes->append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::string PortFile() { return platform::RootDirectory() + "/player-port.prn"; }

}  // namespace

// GetTempPathW ends its result with a backslash, so the name can follow directly.
std::u16string JournalPath() {
  char16_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  return std::u16string(temp) + u"KRL1A.tmp";
}

// The driver and the port come before the printer because PRINTER_INFO_2W refers to both by name.
// A failed ASSERT leaves only this function; the caller goes on unless it checks for the failure.
void InstallPrinter() {
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(u"Player Test Driver");
  info.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
  info.pDriverPath = const_cast<LPWSTR>(u"PlayerFixtureKX.DLL");
  info.pDataFile = const_cast<LPWSTR>(u"FIXTURE.DAT");
  info.pConfigFile = const_cast<LPWSTR>(u"GdiFixtureUI.DLL");
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  ASSERT_EQ(platform::AddFilePort(kPort, PortFile()), DWORD(ERROR_SUCCESS));
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = const_cast<LPWSTR>(kPrinter);
  printer.pDriverName = const_cast<LPWSTR>(u"Player Test Driver");
  printer.pPortName = const_cast<LPWSTR>(kPort);
  HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  ASSERT_NE(handle, nullptr) << GetLastError();
  // Closing the handle does not remove the printer, which stays installed for the plays.
  ClosePrinter(handle);
}

std::string PortBytes() { return platform::testing::ReadHostFile(PortFile()); }

void ClearPrinterOutput() {
  // Emptied in place, without a stream: a fuzzing run empties them behind every input.
  for (const std::string& path : {PortFile(), FixtureHostPath(player_fixture::kPrinterLogPath)}) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) close(file);
  }
}

std::vector<BYTE> JournalDevmode(const std::u16string& device, SHORT paper, SHORT orientation,
                                 SHORT copies, SHORT duplex) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW), 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  // At most 31 of the 32 characters are copied; the zero-filled buffer supplies the terminator for
  // a longer name.
  memcpy(dm->dmDeviceName, device.data(), std::min<size_t>(device.size(), CCHDEVICENAME - 1) * 2);
  dm->dmSpecVersion = 0x401;
  dm->dmSize = sizeof(DEVMODEW);
  // dmFields says which members count, so a member set below needs its bit here. The replay marker
  // is spread over this field, dmDisplayFlags and dmDisplayFrequency.
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | kReplayMarkerFields;
  dm->dmOrientation = orientation;
  dm->dmPaperSize = paper;
  dm->dmCopies = copies;
  dm->dmDuplex = duplex;
  dm->dmDisplayFlags = kReplayMarkerFlags;
  dm->dmDisplayFrequency = kReplayMarkerFrequency;
  return bytes;
}

// The tails carry no tags, so their order and wFlags are all that tells them apart. A value whose
// flag is unset is left out: repeatCount = 3 without kFinishingRepeatCount writes nothing.
std::string TestJournal::FinishingRecordBytes() const {
  std::string bytes;
  bytes += char(JR_FINISHING);
  Put(&bytes, finishing);
  WORD flags = finishing.wFlags;
  if (flags & kFinishingCopyCount) Put(&bytes, copyCount);
  if ((flags & kFinishingMultiplePages) && finishing.wPageLayout == kPageLayoutCustom)
    for (const std::vector<DWORD>& map : cellMaps)
      for (DWORD cell : map) Put(&bytes, cell);
  // The id wins when both message flags are set; the text is then not written.
  if (flags & kFinishingMessageId) {
    Put(&bytes, messageId);
  } else if (flags & kFinishingMessageText) {
    // The length is in bytes, not characters: a text of 5 characters is preceded by 10.
    Put(&bytes, DWORD(messageText.size() * 2));
    PutText(&bytes, messageText);
  }
  if (flags & kFinishingRepeatCount) Put(&bytes, repeatCount);
  // The count is written even when it is 0, but the entry size follows only when there are
  // entries.
  Put(&bytes, WORD(inserts.size()));
  if (!inserts.empty()) {
    Put(&bytes, WORD(sizeof(InsertEntry)));
    for (const InsertEntry& entry : inserts) Put(&bytes, entry);
  }
  return bytes;
}

std::string RefinishJournal(const std::string& recorded, const TestJournal& finishing) {
  JournalTrailer trailer{};
  if (recorded.size() < sizeof trailer) return {};
  memcpy(&trailer, recorded.data() + recorded.size() - sizeof trailer, sizeof trailer);
  if (trailer.dwMagic != kJournalTrailerMagic || trailer.cbJournal > recorded.size()) return {};
  // Offsets count from the journal's first byte, which may follow other data in the file.
  size_t base = recorded.size() - trailer.cbJournal;
  if (trailer.dwFinishingOffset >= trailer.cbJournal - sizeof trailer) return {};
  // Keeps everything ahead of the old finishing record, including data before the journal. With
  // 1100 bytes recorded, cbJournal 1000 and a finishing offset of 900, base is 100 and the first
  // 1000 bytes stay.
  std::string bytes = recorded.substr(0, base + trailer.dwFinishingOffset);
  bytes += finishing.FinishingRecordBytes();
  // Only the length changes: the page index, surface table and finishing record still begin at
  // their old offsets.
  trailer.cbJournal = DWORD(bytes.size() - base + sizeof trailer);
  Put(&bytes, trailer);
  return bytes;
}

std::string TestJournal::Bytes() const {
  std::string bytes;
  std::vector<BYTE> devmode = JournalDevmode(device, paper, orientation, copies, duplex);
  std::u16string port = u"PLAYERFILE:";
  bytes += char(JR_DOCHEADER);
  // The lengths are byte counts, and the blocks they measure must follow in the order appended
  // below.
  DocumentHeader header{kDocumentHeaderVersion,
                        kDocumentHeaderMajor,
                        kDocumentHeaderMinor,
                        headerFlags,
                        0,
                        WORD(device.size() * 2),
                        WORD(port.size() * 2),
                        0,
                        WORD(document.size() * 2),
                        WORD(devmode.size()),
                        DWORD(preDocumentEscapes.size())};
  Put(&bytes, header);
  PutText(&bytes, device);
  PutText(&bytes, port);
  PutText(&bytes, document);
  bytes.append(devmode.begin(), devmode.end());
  bytes += preDocumentEscapes;
  // Page offsets are known only while the pages are written, but the index that needs them comes
  // after all pages.
  std::vector<DWORD> first;
  for (const TestPage& page : pages) {
    first.push_back(DWORD(bytes.size()));
    bytes += page.records;
    bytes += char(JR_ENDPAGE);
  }
  // 0 can stand for "no table" because offset 0 is taken by the document header's record byte.
  DWORD tableOffset = 0;
  if (!surfaceSizes.empty()) {
    tableOffset = DWORD(bytes.size());
    Put(&bytes, DWORD(surfaceSizes.size()));
    for (DWORD size : surfaceSizes) Put(&bytes, size);
  }
  DWORD indexOffset = DWORD(bytes.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const TestPage& page = pages[i];
    // The new settings go directly ahead of the entry of the page they apply to.
    if (page.newDevmode) {
      std::vector<BYTE> changed =
          JournalDevmode(device, page.paper, page.orientation, copies, duplex);
      bytes += char(JR_DEVMODE);
      Put(&bytes, WORD(changed.size()));
      bytes.append(changed.begin(), changed.end());
    }
    PageIndexEntry entry{};
    entry.wPageNumber = WORD(i + 1);
    // The closing JR_ENDPAGE counts too, so a page without records has a size of 1.
    entry.cbPage = DWORD(page.records.size() + 1);
    entry.bPageFlags = kPageIndexFlags;
    entry.dwFirstRecord = first[i];
    entry.sPaperSize = page.paper;
    entry.sOrientation = page.entryOrientation ? page.entryOrientation : page.orientation;
    bytes += char(JR_PAGEINDEX);
    Put(&bytes, entry);
  }
  DWORD finishingOffset = DWORD(bytes.size());
  bytes += FinishingRecordBytes();
  // cbJournal includes the trailer itself, which is not yet in bytes, so its size is added.
  JournalTrailer trailer{kJournalTrailerMagic, DWORD(pages.size()),
                         finishingOffset,      indexOffset,
                         tableOffset,          DWORD(bytes.size() + sizeof(JournalTrailer))};
  Put(&bytes, trailer);
  return bytes;
}

// Repeats the layout of Bytes() up to the first page, the leading 1 being the record byte; a
// change there must be made here too. The default names have 14 + 11 + 6 = 31 characters and so
// add 62 bytes.
DWORD FirstRecord(const TestJournal& journal) {
  std::u16string port = u"PLAYERFILE:";
  return DWORD(1 + sizeof(DocumentHeader) +
               2 * (journal.device.size() + port.size() + journal.document.size()) +
               JournalDevmode(journal.device, journal.paper, journal.orientation, journal.copies,
                              journal.duplex)
                   .size() +
               journal.preDocumentEscapes.size());
}

// The settings start zeroed, so wFlags is 0 and no tails are written. For several pages on a side,
// a test sets kFinishingMultiplePages, wJFMode and the grid on the result.
TestJournal PagesAtNaturalSize(int count) {
  TestJournal journal;
  journal.pages.resize(size_t(count));
  FinishingSettings& f = journal.finishing;
  f.rotation.wKind = 2;
  f.rotation.wCellTurnRule = 2;
  f.rotation.wPortraitAngle = 90;
  f.rotation.wLandscapeAngle = 270;
  f.wPageLayout = kPageLayoutAcrossThenDown;
  f.wJFMode = kJFModeNatural;
  f.wColumns = 1;
  f.wRows = 1;
  f.wOutputOrder = kOutputOrderAsPlanned;
  f.wCardMode = 1;
  f.wScalePosition = kDefaultScalePosition;
  f.wScalePercent = 100;
  f.wSizeUnits = 100;
  return journal;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// caller opens it. Truncating matters because the trailer is looked for at the end of the file.
void WriteRootFile(const std::u16string& path, const std::string& bytes) {
  std::ofstream(platform::testing::HostPathOf(path), std::ios::binary | std::ios::trunc) << bytes;
}

OpenContext::OpenContext(const TestJournal& journal, const std::u16string& path)
    : OpenContext(journal.Bytes(), path) {}

OpenContext::OpenContext(const std::string& bytes, const std::u16string& path) {
  WriteRootFile(path, bytes);
  context.journalPathWide = path;
  context.journalFile = player::OpenJournalFile(&context, path.c_str(), false);
  // As OpenJournal leaves it: the base offset from the trailer.
  JournalTrailer trailer{};
  // A file of 1100 bytes with cbJournal 1000 gets base offset 100. The magic is not compared here,
  // so a test passing bare records sets baseOffset itself.
  if (bytes.size() >= sizeof trailer) {
    memcpy(&trailer, bytes.data() + bytes.size() - sizeof trailer, sizeof trailer);
    if (trailer.cbJournal && trailer.cbJournal <= bytes.size())
      context.baseOffset = LONG(bytes.size() - trailer.cbJournal);
  }
  context.deviceName = kPrinter;
}

OpenContext::~OpenContext() {
  if (context.printerDC) DeleteDC(context.printerDC);
  player::FreeDeviceMetricsCache(&context);
  player::CloseFileHandle(context.journalFile);
}

// The sheet plan is built from the loaded index, so it is not tried when loading fails.
bool OpenContext::Plan() {
  return player::LoadJournalIndex(&context) && player::FinishSheetPlan(&context);
}

// Rows are padded to whole bytes and the leftmost pixel is the highest bit. At width 20 a row
// takes 3 bytes, so (10, 2) is byte 7, shifted right by 5. Points outside the page read as white.
bool PrintedPage::Black(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  size_t row = size_t(width + 7) / 8;
  return (BYTE(bits[size_t(y) * row + size_t(x) / 8]) >> (7 - x % 8)) & 1;
}

std::vector<PrintedPage> PrintedPages() {
  std::string bytes = PortBytes();
  std::vector<PrintedPage> pages;
  size_t at = 0;
  // Pages follow one another as binary PBM images. Reading stops at the first thing that is not
  // one, and the pages before it are kept.
  while (at < bytes.size() && bytes.compare(at, 3, "P4\n") == 0) {
    PrintedPage page;
    size_t end = bytes.find('\n', at + 3);
    if (end == std::string::npos ||
        sscanf(bytes.c_str() + at + 3, "%d %d", &page.width, &page.height) != 2)
      break;
    size_t size = size_t(page.width + 7) / 8 * size_t(page.height);
    // A page the port holds only the start of (a job that stopped while it went out) is not a
    // printed page.
    if (bytes.size() - (end + 1) < size) break;
    page.bits = bytes.substr(end + 1, size);
    pages.push_back(page);
    // Steps over the bits by their computed size, since they may themselves contain newlines or
    // "P4".
    at = end + 1 + size;
  }
  return pages;
}

// Replaces the journal at JournalPath(), which is also OpenContext's default path. The path is
// quoted in the command line because the temporary directory may contain spaces.
int PlayTestJournal(const TestJournal& journal, const std::u16string& options) {
  WriteRootFile(JournalPath(), journal.Bytes());
  // The language module by its full path: this process's own folder is not the driver directory.
  std::u16string wide = u"VelmarQ.EXE -j\"" + JournalPath() +
                        u"\" -lC:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL " +
                        options;
  std::string ansi = platform::testing::Narrow(wide);
  return player::PlayerMain(GetModuleHandleW(nullptr), ansi.c_str(), wide.c_str());
}

// A back side holding page 3 and a blank cell, with repeat 1, side 2 and sheet 0, reads "3,- B r1
// s2 h0". Flag letters keep a fixed order so that plans compare as strings; an empty chain gives
// an empty string.
std::string DescribePlan(const player::PlayerContext& context) {
  std::string line;
  for (const player::SheetSide* side : context.chain) {
    if (!line.empty()) line += " | ";
    if (side->flags & player::kSideBlank) {
      line += "blank";
    } else {
      std::string cells;
      for (const player::LogicalPage* cell : side->cells) {
        if (!cells.empty()) cells += ",";
        cells += (cell->cellFlags & player::kCellBlank) ? "-"
                                                        : std::to_string(cell->entry.wPageNumber);
      }
      line += cells;
    }
    std::string flags;
    if (side->flags & player::kSideBack) flags += "B";
    if (side->flags & player::kSideCopy) flags += "C";
    if (side->flags & player::kSideInstruction) flags += "I";
    if (side->flags & player::kSidePrompt) flags += "P";
    if (!flags.empty()) line += " " + flags;
    line += " r" + std::to_string(side->repeatNumber) + " s" + std::to_string(side->sideNumber) +
            " h" + std::to_string(side->sheetIndex);
  }
  return line;
}

}  // namespace player_tests
