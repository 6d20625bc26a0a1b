// Document and page control: the journals of empty pages and of no pages, the page index, the
// finishing record completed by the host's answers, the trailer, and how the sticky error and
// the refused start belong to one document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorder/testing/journal-device.h"
#include "recorder/testing/journal-reader.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalDevice;
using journal_tests::ReadJournal;
using journal_tests::Value;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0001.TMP";
LPWSTR const kDocumentName = const_cast<LPWSTR>(u"Report");

// The runtime settings the page counters are copied into.
constexpr int kItemInstructionPage = 3107;
constexpr int kItemRepeatNumber = 3108;
constexpr int kItemPhysicalPage = 3109;
constexpr int kItemTotalPhysicalPages = 3110;
constexpr int kItemJobPage = 3111;
constexpr int kItemTotalJobPages = 3112;
constexpr int kItemCopyNumber = 3114;
constexpr int kItemInsertedBlankPage = 3115;

BOOL StartDoc(JournalDevice& device) { return jfStartDoc(device.surface(), kDocumentName, 7); }

// A document of `pages` pages, each holding the records `draw` writes.
BOOL PrintPages(JournalDevice& device, int pages, void (*draw)(CorePdev*) = nullptr,
                FLONG endFlags = 0) {
  BOOL ok = StartDoc(device);
  for (int page = 0; page < pages; ++page) {
    // Each call stands left of && so that it runs even after an earlier failure; with ok first, a
    // failed page would skip the remaining calls and leave the document open. The result still
    // stays false once a step has failed.
    ok = jfStartPage(device.surface()) && ok;
    if (draw) draw(device.core());
    ok = jfSendPage(device.surface()) && ok;
  }
  return jfEndDoc(device.surface(), endFlags) && ok;
}

// An escape record of `data`, as the escapes of a page write it.
void WriteEscape(CorePdev* device, const std::string& data) {
  // A failure here is not reported, since it stays in the sticky error and comes out of
  // jfSendPage. An escape takes 1 type byte, 6 head bytes and its data, so the text "first" makes
  // 12.
  jfWriteRecordType(device, JR_ESCAPE);
  EscapeRecordHead head = {4111, DWORD(data.size())};
  jfWriteBytes(device, &head, sizeof head);
  jfWriteBytes(device, data.data(), ULONG(data.size()));
}

// The number of pages of the journal the device wrote, which must read back whole.
size_t PagesWritten(const JournalDevice& device) {
  Journal journal;
  // The checks are EXPECTs because a gtest ASSERT needs a function returning void; after a failed
  // read the count is that of whatever was parsed.
  testing::AssertionResult read = ReadJournal(device.Written(), &journal);
  EXPECT_TRUE(read);
  EXPECT_TRUE(journal.hasTrailer);
  return journal.pages.size();
}

std::u16string PortNameOf(const CompleteDevmode* settings) {
  return std::u16string(settings->szPortName);
}

TEST(PageControl, AnEmptyPageIsOneEndPageByte) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  ASSERT_TRUE(PrintPages(device, 1));
  std::string bytes = device.Written();
  Journal journal;
  ASSERT_TRUE(ReadJournal(bytes, &journal));
  ASSERT_TRUE(journal.hasTrailer);
  ASSERT_EQ(journal.pages.size(), 1u);
  const PageIndexEntry& entry = journal.pages[0].entry;
  // The single byte is the end-of-page record, which both opens the page and closes it.
  EXPECT_EQ(Value(entry.cbPage), 1u);
  EXPECT_EQ(BYTE(bytes[Value(entry.dwFirstRecord)]), JR_ENDPAGE);
  EXPECT_EQ(Value(entry.sPaperSize), device.settings()->dm.dmPaperSize);
  EXPECT_EQ(Value(entry.sOrientation), device.settings()->dm.dmOrientation);
  EXPECT_TRUE(journal.pages[0].devmode.empty());
  // The page is the only thing between record 1 and the page index.
  ASSERT_EQ(journal.records.size(), 1u);
  EXPECT_EQ(Value(journal.trailer.dwPageIndexOffset), Value(entry.dwFirstRecord) + 1);
  EXPECT_EQ(Value(journal.trailer.dwOffsetTableOffset), 0u);
  EXPECT_EQ(Value(journal.trailer.cPages), 1u);
  EXPECT_TRUE(journal.inserts.empty());
  // No host answer changes anything here, so the finishing settings go into the journal byte for
  // byte.
  EXPECT_EQ(memcmp(&journal.finishing, &device.finishing(), sizeof(FinishingSettings)), 0);
  // Record 1: the job's strings and settings.
  EXPECT_EQ(journal.portName, PortNameOf(device.settings()));
  // The private driver part travels behind the public DEVMODE, so both sizes count.
  EXPECT_EQ(Value(journal.header.cbDevmode),
            device.settings()->dm.dmSize + device.settings()->dm.dmDriverExtra);
  EXPECT_EQ(Value(journal.header.wFlags) & kDocumentBeganWithPassThrough, 0);
  EXPECT_TRUE(journal.preDocumentEscapes.empty());
  // The job's own settings keep their display fields.
  EXPECT_NE(device.settings()->dm.dmDisplayFrequency, kReplayMarkerFrequency);
}

TEST(PageControl, APageSentWithoutItsStartStillFollowsRecordOne) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  ASSERT_TRUE(StartDoc(device));
  // jfStartDoc has written nothing so far, and record 1 otherwise comes with the page start.
  // jfSendPage has to put it in first, or the end-of-page byte would stand at the head of the
  // journal and the read-back would fail.
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  EXPECT_EQ(PagesWritten(device), 1u);
}

TEST(PageControl, ADocumentWithoutPagesHasNoTrailer) {
  struct Case {
    const char* name;
    bool startPage;
    size_t bytes;  // 0: nothing at all; else record 1 alone
  };
  const Case kCases[] = {
      {"no page started", false, 0},
      {"a page started and never sent", true, 1},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    JournalDevice device;
    device.SetJournalPath(kJournalPath);
    // Starting a document puts nothing in the journal; record 1 comes with the first page start.
    // So the first case stays empty, while the second has record 1, brought out by jfEndDoc, but
    // no trailer because no page was completed.
    ASSERT_TRUE(StartDoc(device));
    if (test.startPage) {
      ASSERT_TRUE(jfStartPage(device.surface()));
    }
    EXPECT_TRUE(jfEndDoc(device.surface(), 0));
    std::string bytes = device.Written();
    // The expected size serves as a yes or no; the length of record 1 is not compared.
    if (!test.bytes) {
      EXPECT_TRUE(bytes.empty());
      continue;
    }
    Journal journal;
    ASSERT_TRUE(ReadJournal(bytes, &journal));
    EXPECT_FALSE(journal.hasTrailer);
    EXPECT_TRUE(journal.records.empty());
  }
}

TEST(PageControl, PagesAreIndexedInOrderWithTheirRecordsAndPaper) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  ASSERT_TRUE(StartDoc(device));
  ASSERT_TRUE(jfStartPage(device.surface()));
  WriteEscape(device.core(), "first");
  ASSERT_TRUE(jfSendPage(device.surface()));
  // Each page reaches the spooler when it ends.
  EXPECT_FALSE(device.writes.empty());
  // jfSendPage flushes, so a short page is not held back until 16384 bytes have gathered.
  EXPECT_EQ(device.state()->bufferFill, 0u);
  // Changed between the pages: the index has to take paper and orientation from the settings in
  // force when a page is recorded, not from those at the document's start.
  device.settings()->dm.dmPaperSize = DMPAPER_A5;
  device.settings()->dm.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_TRUE(jfStartPage(device.surface()));
  WriteEscape(device.core(), "second page");
  WriteEscape(device.core(), "");
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));

  Journal journal;
  ASSERT_TRUE(ReadJournal(device.Written(), &journal));
  ASSERT_EQ(journal.pages.size(), 2u);
  std::vector<BYTE> types[2];
  for (int page = 0; page < 2; ++page)
    for (const auto& record : journal.pages[page].records) types[page].push_back(record.type);
  EXPECT_EQ(types[0], (std::vector<BYTE>{JR_ESCAPE, JR_ENDPAGE}));
  EXPECT_EQ(types[1], (std::vector<BYTE>{JR_ESCAPE, JR_ESCAPE, JR_ENDPAGE}));
  // Type byte, 6-byte head, the 5 letters and the end-of-page byte: 13.
  EXPECT_EQ(Value(journal.pages[0].entry.cbPage), 1u + 6 + 5 + 1);
  // The escape without data still takes 7 bytes, so the page is 18 + 7 + 1 = 26 bytes long.
  EXPECT_EQ(Value(journal.pages[1].entry.cbPage), 1u + 6 + 11 + 1 + 6 + 1);
  EXPECT_EQ(Value(journal.pages[1].entry.sPaperSize), DMPAPER_A5);
  EXPECT_EQ(Value(journal.pages[1].entry.sOrientation), DMORIENT_LANDSCAPE);
  EXPECT_EQ(Value(journal.trailer.cPages), 2u);
}

TEST(PageControl, PageCountersFollowTheDocument) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  // Values of an earlier job.
  pdlSetCopyNumber(device.instance(), device.settings(), 4);
  // With 4 and 9 left over, the values checked below have to come from the reset at the document's
  // start: copy number 1 and total job pages 0.
  pdlSetTotalJobPages(device.instance(), device.settings(), 9);
  ASSERT_TRUE(StartDoc(device));
  // The counter names the page to be printed next, so it starts at 1 and stands at 3 after two
  // pages.
  EXPECT_EQ(device.core()->pageCounter, 1);
  struct Expected {
    int item;
    LONG value;
  };
  const Expected kAtStart[] = {
      {kItemCopyNumber, 1},    {kItemInsertedBlankPage, 0}, {kItemTotalPhysicalPages, 0},
      {kItemTotalJobPages, 0}, {kItemRepeatNumber, 1},      {kItemPhysicalPage, 1},
      {kItemJobPage, 1},       {kItemInstructionPage, 0},
  };
  for (const Expected& expected : kAtStart)
    EXPECT_EQ(device.RuntimeValue(expected.item), expected.value) << expected.item;

  ASSERT_TRUE(jfStartPage(device.surface()));
  // The page start copies all cbSettings bytes, which gives the page settings of its own to work
  // on.
  EXPECT_EQ(memcmp(device.perPageSettings(), device.settings(), device.core()->cbSettings), 0);
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  EXPECT_EQ(device.core()->pageCounter, 3);
  EXPECT_EQ(device.RuntimeValue(kItemPhysicalPage), 3);
  EXPECT_EQ(device.RuntimeValue(kItemJobPage), 3);
  EXPECT_EQ(device.RuntimeValue(kItemInstructionPage), 0);
  // A job page number of 0 stays 0.
  device.state()->jobPageNumber = 0;
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  // Job page 0 is a state of its own and not a number to count up: the end of the page advances
  // the physical page to 4 but must leave the job page alone.
  EXPECT_EQ(device.RuntimeValue(kItemJobPage), 0);
  EXPECT_EQ(device.RuntimeValue(kItemPhysicalPage), 4);

  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  const BYTE* perPage = device.perPageSettings();
  // jfEndDoc leaves 0xFF in every byte of the page's copy, so nothing of the finished document's
  // settings remains there. The ASSERT stops at the first wrong byte instead of reporting each
  // one.
  for (ULONG at = 0; at < device.core()->cbSettings; ++at) ASSERT_EQ(perPage[at], 0xFF) << at;
}

TEST(PageControl, ASecondStartDocChangesNothing) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  ASSERT_TRUE(StartDoc(device));
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  // The whole state is compared below, pointers such as the page list included, so a second start
  // that rebuilt the list or reset a counter would be noticed.
  JobFinishingState before = *device.state();
  ASSERT_TRUE(StartDoc(device));
  EXPECT_EQ(memcmp(&before, device.state(), sizeof before), 0);
  // The document goes on after the repeated start, which must not have dropped the first page or
  // begun another journal: both pages have to be read back from one.
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  EXPECT_EQ(PagesWritten(device), 2u);
}

TEST(PageControl, AnAbortedDocumentIsStillCompleted) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  ASSERT_TRUE(StartDoc(device));
  ASSERT_TRUE(jfStartPage(device.surface()));
  // The page is still open when the document ends.
  WriteEscape(device.core(), "open");
  // The abort does not discard what was recorded. The open page is closed with an end-of-page
  // record, which together with the escape makes its 2 records, and the trailer follows.
  ASSERT_TRUE(jfEndDoc(device.surface(), ED_ABORTDOC));
  // The flag outlasts the end of the document and is taken back by the next start.
  EXPECT_TRUE(device.state()->documentFlags & kJournalDocumentRefused);
  Journal journal;
  ASSERT_TRUE(ReadJournal(device.Written(), &journal));
  ASSERT_TRUE(journal.hasTrailer);
  ASSERT_EQ(journal.pages.size(), 1u);
  EXPECT_EQ(journal.pages[0].records.size(), 2u);
  // The next document starts unrefused.
  device.writes.clear();
  ASSERT_TRUE(PrintPages(device, 1));
  EXPECT_FALSE(device.state()->documentFlags & kJournalDocumentRefused);
}

TEST(PageControl, ADocumentWithoutAJournalPathIsRefusedWith63) {
  JournalDevice device;
  // Clears any older code, so the 63 below must come from this start.
  EngSetLastError(0);
  EXPECT_FALSE(StartDoc(device));
  EXPECT_EQ(EngGetLastError(), 63u);
  // Kept as the sticky error, 63 makes the page and end calls below fail without a write to the
  // spooler.
  EXPECT_EQ(device.state()->stickyError, 63);
  EXPECT_TRUE(device.state()->documentFlags & kJournalDocumentRefused);
  EXPECT_FALSE(jfStartPage(device.surface()));
  EXPECT_FALSE(jfSendPage(device.surface()));
  EXPECT_FALSE(jfEndDoc(device.surface(), 0));
  EXPECT_TRUE(device.writes.empty());
  // Once the path is there, the next document prints.
  device.SetJournalPath(kJournalPath);
  // A new start has to clear both the refusal and the sticky 63; otherwise one refused document
  // would block the device for those after it.
  ASSERT_TRUE(PrintPages(device, 1));
  EXPECT_EQ(PagesWritten(device), 1u);
}

TEST(PageControl, AFailedDocumentDoesNotFailTheNextOne) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  device.failFromWrite = 0;
  // The start and the page start still succeed although the spooler will refuse every write: their
  // bytes wait in the buffer, and the first write comes with the flush in jfSendPage.
  ASSERT_TRUE(StartDoc(device));
  ASSERT_TRUE(jfStartPage(device.surface()));
  WriteEscape(device.core(), "lost");
  const ObjectClipPayload clip = {1, {0, 0, 1, 1}};
  // Puts an entry into the clip table, so that the null check after jfEndDoc proves the table was
  // released and not merely that it had never been created.
  ASSERT_TRUE(jfHashInsert(device.state(), 3, 77, kObjectClip, &clip, sizeof clip));
  EXPECT_FALSE(jfSendPage(device.surface()));
  EXPECT_EQ(device.state()->stickyError, ERROR_WRITE_FAULT);
  EXPECT_FALSE(jfStartPage(device.surface()));
  // The document ends all the same: its pages, tables and flags go.
  EXPECT_FALSE(jfEndDoc(device.surface(), 0));
  // jfEndDoc has reported the failure but must not have returned early because of it. Offsets left
  // in the tables would refer to the lost journal, and the running count has to be 0 for the next
  // one.
  JobFinishingState* state = device.state();
  EXPECT_EQ(state->pageHead, nullptr);
  EXPECT_EQ(state->objectTables[kObjectClip - kFirstObjectType].buckets, nullptr);
  EXPECT_FALSE(state->documentFlags & kJournalDocumentStarted);
  EXPECT_EQ(state->runningByteCount, 0u);
  EXPECT_TRUE(device.writes.empty());

  device.failFromWrite = size_t(-1);
  ASSERT_TRUE(PrintPages(device, 2));
  EXPECT_EQ(device.state()->stickyError, 0);
  EXPECT_EQ(PagesWritten(device), 2u);
}

TEST(PageControl, AJournalCutShortHasNoTrailer) {
  JournalDevice device;
  device.SetJournalPath(kJournalPath);
  // The first page reaches the spooler, the second does not.
  device.failFromWrite = 1;
  // The first page goes out as a single write, number 0, holding record 1 and the end-of-page
  // byte. Write 1, the flush of the second page, fails, and from then on the sticky error keeps
  // the trailer out.
  EXPECT_FALSE(PrintPages(device, 2));
  ASSERT_EQ(device.writes.size(), 1u);
  Journal journal;
  // The reader accepts a journal without a trailer and returns what is there. Record 1 is not
  // counted among the records, so the single one left is the end of the first page.
  ASSERT_TRUE(ReadJournal(device.Written(), &journal));
  EXPECT_FALSE(journal.hasTrailer);
  ASSERT_EQ(journal.records.size(), 1u);
  EXPECT_EQ(journal.records[0].type, JR_ENDPAGE);
}

TEST(PageControl, TheHostsAnswersCompleteTheFinishingRecord) {
  // In each row, setUp changes the settings before the document starts, answer plays the host and
  // returns TRUE for the queries it answers, and check looks at the journal read back. These are
  // plain function pointers, so the lambdas cannot capture anything.
  struct Case {
    const char* name;
    void (*setUp)(FinishingSettings*);
    BOOL (*answer)(int query, void* record);
    void (*check)(const Journal&);
  };
  const Case kCases[] = {
      {"output order asked at the end, answered with copies",
       [](FinishingSettings* f) { f->wOutputOrder = kOutputOrderAskAtEnd; },
       [](int query, void* record) -> BOOL {
         // Queries of different kinds come through this one callback, and record points to a
         // different struct for each. A row therefore has to test the kind before it touches any
         // field.
         if (query != kQueryOutputOrder) return FALSE;
         auto* order = static_cast<OutputOrderQuery*>(record);
         EXPECT_EQ(order->pages, 2u);
         // The record arrives preset with order 1, the same value that is recorded when the host
         // gives no answer.
         EXPECT_EQ(order->order, 1u);
         order->order = 3;
         order->copies = 4;
         return TRUE;
       },
       [](const Journal& j) {
         EXPECT_EQ(Value(j.finishing.wOutputOrder), 3);
         // The flag marks that a copy count is stored; without an answer it stays clear, as the
         // next row shows.
         EXPECT_TRUE(j.finishing.wFlags & kFinishingCopyCount);
         EXPECT_EQ(j.copies, 4u);
       }},
      {"output order not answered",
       [](FinishingSettings* f) { f->wOutputOrder = kOutputOrderAskAtEnd; }, nullptr,
       [](const Journal& j) {
         // The ask-at-end value must not remain in the journal, so an unanswered query falls back
         // to order 1.
         EXPECT_EQ(Value(j.finishing.wOutputOrder), 1);
         EXPECT_FALSE(j.finishing.wFlags & kFinishingCopyCount);
       }},
      {"output order answered with 5 again",
       [](FinishingSettings* f) { f->wOutputOrder = kOutputOrderAskAtEnd; },
       [](int query, void* record) -> BOOL {
         // The host claims to have answered but returns 5. Recording that would leave the order
         // undecided, so it is treated like no answer and order 1 is written.
         if (query == kQueryOutputOrder) static_cast<OutputOrderQuery*>(record)->order = 5;
         return query == kQueryOutputOrder;
       },
       [](const Journal& j) { EXPECT_EQ(Value(j.finishing.wOutputOrder), 1); }},
      {"booklet layout from the host",
       [](FinishingSettings* f) {
         f->fBooklet = 1;
         f->wJFMode = kJFModeNatural;
       },
       [](int query, void* record) -> BOOL {
         if (query != kQueryBooklet) return FALSE;
         *static_cast<BookletQuery*>(record) = {12, 3, 16, 0, 1};
         return TRUE;
       },
       [](const Journal& j) {
         // The first three values of the answer, 12, 3 and 16, land in A, B and C in that order.
         EXPECT_EQ(Value(j.finishing.wBookletA), 12);
         EXPECT_EQ(Value(j.finishing.wBookletB), 3);
         EXPECT_EQ(Value(j.finishing.wBookletC), 16);
         EXPECT_TRUE(j.finishing.wFlags & kFinishingSignatures);
       }},
      {"custom cell order from the host",
       [](FinishingSettings* f) {
         f->wFlags = kFinishingMultiplePages;
         f->wPageLayout = kPageLayoutCustom;
       },
       [](int query, void* record) -> BOOL {
         if (query != kQueryCellMaps) return FALSE;
         auto* cells = static_cast<CellMapQuery*>(record);
         cells->columns = 2;
         cells->rows = 1;
         // The query comes first with null maps to learn columns and rows, then with room for the
         // cells, here 2 x 1 = 2 entries in each map. Without this check the first call would
         // write through a null pointer.
         if (cells->firstMap) {
           cells->firstMap[0] = 2;
           cells->firstMap[1] = 1;
           cells->secondMap[0] = 1;
           cells->secondMap[1] = 2;
         }
         return TRUE;
       },
       [](const Journal& j) {
         EXPECT_EQ(Value(j.finishing.wColumns), 2);
         EXPECT_EQ(Value(j.finishing.wRows), 1);
         EXPECT_EQ(Value(j.finishing.wPageLayout), kPageLayoutCustom);
         // The two maps hold different orders, so exchanging them would be noticed.
         EXPECT_EQ(j.cellMaps[0], (std::vector<ULONG>{2, 1}));
         EXPECT_EQ(j.cellMaps[1], (std::vector<ULONG>{1, 2}));
       }},
      {"custom cell order without an answer: one page per sheet",
       [](FinishingSettings* f) {
         f->wFlags = kFinishingMultiplePages | kFinishingBorder | kFinishingFitted;
         f->wPageLayout = kPageLayoutCustom;
         f->wJFMode = kJFModeMultiple;
         f->wColumns = 2;
         f->wRows = 2;
       },
       nullptr,
       [](const Journal& j) {
         // With neither grid nor order from the host there is no custom layout to record, so the
         // whole multi-page setup goes: the border and fitted flags with it, the 2 x 2 grid back
         // to 1 x 1 and the mode to natural.
         EXPECT_EQ(Value(j.finishing.wFlags), 0);
         EXPECT_EQ(Value(j.finishing.wColumns), 1);
         EXPECT_EQ(Value(j.finishing.wRows), 1);
         EXPECT_EQ(Value(j.finishing.wJFMode), kJFModeNatural);
         EXPECT_TRUE(j.cellMaps[0].empty());
       }},
      {"custom cell order with only the first answer: across then down",
       [](FinishingSettings* f) {
         f->wFlags = kFinishingMultiplePages;
         f->wPageLayout = kPageLayoutCustom;
         f->wColumns = 2;
       },
       [](int query, void* record) -> BOOL {
         auto* cells = static_cast<CellMapQuery*>(record);
         // Answers the size call and refuses the second one, recognised by its non-null map. The
         // order of the two tests matters: for another query the record is not a CellMapQuery and
         // its fields must not be read.
         if (query != kQueryCellMaps || cells->firstMap) return FALSE;
         cells->columns = 2;
         cells->rows = 2;
         return TRUE;
       },
       [](const Journal& j) {
         // The grid is known here and just the order is missing, so the layout falls back to a
         // fixed order and the multi-page flag stays, unlike in the row before.
         EXPECT_EQ(Value(j.finishing.wPageLayout), kPageLayoutAcrossThenDown);
         EXPECT_EQ(Value(j.finishing.wColumns), 2);
         EXPECT_TRUE(j.finishing.wFlags & kFinishingMultiplePages);
       }},
      {"a host rotation rule without an answer: the default block",
       [](FinishingSettings* f) {
         f->wFlags = kFinishingMultiplePages;
         // Zeroed first, so the angles 90 and 270 checked below have to come from the default
         // block and not from the device's earlier settings.
         f->rotation = {};
         f->rotation.wKind = kRotationRuleFromHost;
       },
       nullptr,
       [](const Journal& j) {
         EXPECT_EQ(Value(j.finishing.rotation.wKind), 2);
         EXPECT_EQ(Value(j.finishing.rotation.wCellTurnRule), 2);
         EXPECT_EQ(Value(j.finishing.rotation.wPortraitAngle), 90);
         EXPECT_EQ(Value(j.finishing.rotation.wLandscapeAngle), 270);
         EXPECT_EQ(Value(j.finishing.rotation.wPortraitSheet), 0);
       }},
      {"a manual-duplex message text",
       [](FinishingSettings* f) { f->wFlags = kFinishingManualDuplex; },
       [](int query, void* record) -> BOOL {
         if (query != kQueryMessage) return FALSE;
         auto* message = static_cast<MessageQuery*>(record);
         // 6 bytes are the three UTF-16 units of the text without a terminator. The length is set
         // even when no buffer is given, so that the caller can provide one and ask again.
         message->bytes = 6;
         if (message->text) memcpy(message->text, u"Tur", 6);
         return TRUE;
       },
       [](const Journal& j) {
         // Text and id are alternatives: an answer with a text leaves the id flag clear.
         EXPECT_TRUE(j.finishing.wFlags & kFinishingMessageText);
         EXPECT_FALSE(j.finishing.wFlags & kFinishingMessageId);
         EXPECT_EQ(j.messageText, u"Tur");
       }},
      {"a manual-duplex message id",
       [](FinishingSettings* f) { f->wFlags = kFinishingManualDuplex; },
       [](int query, void* record) -> BOOL {
         // The byte count is left untouched, which makes this an answer by string id instead of by
         // text.
         if (query == kQueryMessage) static_cast<MessageQuery*>(record)->stringId = 7001;
         return query == kQueryMessage;
       },
       [](const Journal& j) {
         EXPECT_TRUE(j.finishing.wFlags & kFinishingMessageId);
         EXPECT_EQ(j.messageId, 7001u);
       }},
      {"a repeat count for repeated cells",
       [](FinishingSettings* f) { f->wCardMode = kCardModeRepeat; },
       [](int query, void* record) -> BOOL {
         if (query != kQueryRepeatCount) return FALSE;
         auto* repeat = static_cast<RepeatCountQuery*>(record);
         EXPECT_EQ(repeat->size, 12u);
         EXPECT_EQ(repeat->kind, ULONG(kQueryRepeatCount));
         // The value is preset to 1. The next row accepts the query without changing it, and a
         // count of 1 then sets no repeat flag in the journal.
         EXPECT_EQ(repeat->value, 1);
         repeat->value = 3;
         return TRUE;
       },
       [](const Journal& j) {
         EXPECT_TRUE(j.finishing.wFlags & kFinishingRepeatCount);
         EXPECT_EQ(j.repeatCount, 3);
       }},
      {"a repeat count of 1 is none", [](FinishingSettings* f) { f->wCardMode = kCardModeRepeat; },
       [](int query, void*) -> BOOL { return query == kQueryRepeatCount; },
       [](const Journal& j) { EXPECT_FALSE(j.finishing.wFlags & kFinishingRepeatCount); }},
      {"a front cover from the host", [](FinishingSettings*) {},
       [](int query, void* record) -> BOOL {
         auto* entry = static_cast<InsertEntry*>(record);
         // Front and back cover are asked for with the same query, so refusing the other position
         // leaves a single entry. iPosition is read after the query kind is known, since other
         // kinds bring other structs.
         if (query != kQueryInsert || entry->iPosition != kInsertFront) return FALSE;
         // The source page arrives preset to the same value as the position, and stays so unless
         // the host changes it.
         EXPECT_EQ(Value(entry->iSourcePage), kInsertFront);
         entry->fBlankBack = 1;
         return TRUE;
       },
       [](const Journal& j) {
         ASSERT_EQ(j.inserts.size(), 1u);
         EXPECT_EQ(Value(j.inserts[0].iPosition), kInsertFront);
         EXPECT_EQ(Value(j.inserts[0].fBlankBack), 1);
       }},
      {"both covers from the host", [](FinishingSettings*) {},
       [](int query, void*) -> BOOL { return query == kQueryInsert; },
       [](const Journal& j) {
         // A record accepted without changes still counts as an insert, so a host that agrees to
         // both gets two entries, front before back.
         ASSERT_EQ(j.inserts.size(), 2u);
         EXPECT_EQ(Value(j.inserts[0].iPosition), kInsertFront);
         EXPECT_EQ(Value(j.inserts[1].iPosition), kInsertBack);
         EXPECT_EQ(Value(j.inserts[1].iSourcePage), kInsertBack);
       }},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    JournalDevice device;
    device.SetJournalPath(kJournalPath);
    test.setUp(&device.finishing());
    // Copied after setUp, because the comparison at the end is with the settings the document
    // started from.
    FinishingSettings model = device.finishing();
    // Rows with a null answer keep the device's default, which stands for a host that does not
    // answer.
    if (test.answer) device.answer = test.answer;
    // The output order row checks this page count of 2 inside its query.
    ASSERT_TRUE(PrintPages(device, 2));
    Journal journal;
    ASSERT_TRUE(ReadJournal(device.Written(), &journal));
    test.check(journal);
    // The answers complete this journal only; the next document asks again.
    EXPECT_EQ(memcmp(&model, &device.finishing(), sizeof model), 0);
  }
}

}  // namespace
