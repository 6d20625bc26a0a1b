// The recorder's escape table on a recording device whose PCL core is a stand-in: each row's
// support check, answer and recorded bytes before and inside the document, malformed inputs, the
// support answers of QUERYESCSUPPORT and the host's say in them, SETCOPYCOUNT's limits, a
// DOWNLOADFACE before the document and the held pages of escape 15231.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine-objects.h>

#include "recorder/testing/journal-device.h"
#include "recorder/testing/journal-reader.h"
#include "shared/journal-format.h"
#include "shared/model-descriptor.h"
#include "shared/model-tables.h"

namespace {

using journal_tests::Journal;
using journal_tests::JournalDevice;
using journal_tests::JournalRecord;
using journal_tests::PreDocumentEscape;
using journal_tests::ReadJournal;
using journal_tests::Value;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0004.TMP";
// Failure is all bits set, which keeps it apart from 0, the answer for an escape that is not
// supported.
constexpr ULONG kFailed = ULONG(-1);
// Differs from every answer the recorder gives by itself in the table below, so a 77 shows that
// the PCL core's answer was passed through.
constexpr ULONG kCoreAnswer = 77;
constexpr int kItemInstructionPage = 3107;
constexpr int kItemPhysicalPage = 3109;
constexpr int kItemJobPage = 3111;

// The stand-in PCL core: it supports whatever `supported` says and answers kCoreAnswer.
ULONG coreSupport = 1;
std::vector<ULONG> coreEscapes;
// Support queries are answered before the log is reached, so coreEscapes lists just the escapes
// that were really forwarded.
ULONG CoreEscape(SURFOBJ*, ULONG escape, ULONG inSize, PVOID in, ULONG, PVOID) {
  if (escape == QUERYESCSUPPORT) return inSize >= 4 && in ? coreSupport : 0;
  coreEscapes.push_back(escape);
  return kCoreAnswer;
}
// Every model rule holds.
LONG CoreEvaluate(DriverInstance*, const ModelRuleStream*, CompleteDevmode*, CompleteDevmode*,
                  LONG) {
  return 1;
}
ULONG CoreFontManagement(SURFOBJ*, FONTOBJ*, ULONG mode, ULONG, PVOID, ULONG, PVOID) {
  return mode == DOWNLOADFACE ? 1 : 0;
}

class EscapeDevice : public JournalDevice {
 public:
  EscapeDevice() {
    saved_ = instance()->pclCoreTable;
    // Slots not filled below stay null, so a test may use just those paths of the recorder that
    // need the three functions given here.
    memset(&table_, 0, sizeof table_);
    table_.slots[kCoreEscape] = reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CoreEscape));
    table_.slots[kCoreFontManagement] =
        reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CoreFontManagement));
    table_.slots[kCoreEvaluateExpression] =
        reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&CoreEvaluate));
    instance()->pclCoreTable = &table_;
    coreSupport = 1;
    coreEscapes.clear();
    SetJournalPath(kJournalPath);
  }
  ~EscapeDevice() { instance()->pclCoreTable = saved_; }
  // An empty string is passed as a null pointer with size 0, because data() of an empty string is
  // not null.
  ULONG Escape(ULONG escape, const std::string& in, ULONG outSize = 0, void* out = nullptr) {
    return jfEscape(surface(), escape, ULONG(in.size()),
                    in.empty() ? nullptr : const_cast<char*>(in.data()), outSize, out);
  }
  // The number of the escape asked about is itself the 4-byte input of QUERYESCSUPPORT.
  ULONG Supports(ULONG escape) {
    return jfEscape(surface(), QUERYESCSUPPORT, sizeof escape, &escape, 0, nullptr);
  }

 private:
  CoreFunctionTable table_;
  CoreFunctionTable* saved_ = nullptr;
};

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += char(value);
  return bytes;
}

// `supportChecked` is false for the rows that do not depend on the PCL core's support answer; the
// test of unsupported escapes skips them.
struct EscapeRow {
  ULONG escape;
  std::string input;
  ULONG answer;
  bool records;
  std::string recorded;  // the data of the record
  bool supportChecked;
};

std::vector<EscapeRow> Rows() {
  // The first two bytes are the count, low byte first: 3. The answer is that count, and the record
  // keeps 2 + 3 = 5 bytes, so the trailing 'x' is dropped.
  std::string passThrough = Bytes({3, 0, 'a', 'b', 'c', 'x'});
  // Here the count comes after four leading bytes. With a count of 2 the escape uses 4 + 2 + 2 = 8
  // bytes, which is both its answer and the recorded length; 'z' is left out.
  std::string special = Bytes({9, 9, 9, 9, 2, 0, 'p', 'q', 'z'});
  // Three 4-byte values, 12 bytes in all. The test of malformed inputs passes 11 bytes to the same
  // escape and expects a failure.
  std::string override = Bytes({1, 0, 0, 0, 2, 0, 0, 0, 13, 0, 0, 0});
  return {
      {PASSTHROUGH, passThrough, 3, true, passThrough.substr(0, 5), true},
      {37, passThrough, 3, true, passThrough.substr(0, 5), true},
      {4115, passThrough, 3, true, passThrough.substr(0, 5), true},
      {EPSPRINTING, Bytes({1, 0, 7}), 1, true, Bytes({1, 0}), true},
      {38, Bytes({0, 0}), 1, true, Bytes({0, 0}), true},
      {32801, Bytes({1, 0}), 1, true, Bytes({1, 0}), true},
      {BEGIN_PATH, "", 1, true, "", true},
      {END_PATH, "", 1, true, "", true},
      {CLIP_TO_PATH, Bytes({2, 0, 0, 0, 5}), 1, true, Bytes({2, 0, 0, 0}), true},
      {4111, "", kCoreAnswer, true, "", true},
      {4117, "ident", kCoreAnswer, true, "ident", true},
      {4121, "f", kCoreAnswer, false, "", true},
      {GETTECHNOLOGY, "", kCoreAnswer, false, "", true},
      {4568, special, 8, true, special.substr(0, 8), true},
      {15005, override, 1, true, override, false},
      {30001, "", kCoreAnswer, false, "", false},
      {15226, "", kFailed, false, "", false},
      {12345, "", kFailed, false, "", false},
  };
}

// Finds the escapes that have records of their own. Those given before the document are kept
// apart, in journal.preDocumentEscapes.
std::vector<JournalRecord> EscapesOf(const Journal& journal) {
  std::vector<JournalRecord> found;
  for (const JournalRecord& record : journal.records)
    if (record.type == JR_ESCAPE) found.push_back(record);
  return found;
}

// A new device for each row, so that the one record found, or its absence, can be due only to that
// row's escape.
TEST(EscapeTable, EveryRowAnswersAndRecordsInsideTheDocument) {
  for (const EscapeRow& row : Rows()) {
    SCOPED_TRACE(row.escape);
    EscapeDevice device;
    ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Escapes"), 1));
    ASSERT_TRUE(jfStartPage(device.surface()));
    EXPECT_EQ(device.Escape(row.escape, row.input), row.answer);
    ASSERT_TRUE(jfSendPage(device.surface()));
    ASSERT_TRUE(jfEndDoc(device.surface(), 0));
    std::string bytes = device.TakeWritten();
    Journal journal;
    ASSERT_TRUE(ReadJournal(bytes, &journal));
    auto escapes = EscapesOf(journal);
    ASSERT_EQ(escapes.size(), row.records ? 1u : 0u);
    if (row.records) {
      EscapeRecordHead head;
      // The head follows the type byte at an offset that need not be aligned, so it is copied out
      // instead of being read through a cast pointer. Its cbData then bounds the data that is
      // compared.
      memcpy(&head, bytes.data() + escapes[0].offset + 1, sizeof head);
      EXPECT_EQ(Value(head.wEscape), WORD(row.escape));
      EXPECT_EQ(bytes.substr(escapes[0].offset + 1 + sizeof head, head.cbData), row.recorded);
    }
  }
}

TEST(EscapeTable, BeforeTheDocumentTheRecordedOnesWaitInRecordOne) {
  for (const EscapeRow& row : Rows()) {
    // The three pass-through escapes are left out. A later test covers PASSTHROUGH between
    // jfStartDoc and the first page.
    if (row.escape == PASSTHROUGH || row.escape == 37 || row.escape == 4115) continue;
    SCOPED_TRACE(row.escape);
    EscapeDevice device;
    // Given before jfStartDoc, the escape must answer just as it does inside the document,
    // although its record can be written only later.
    EXPECT_EQ(device.Escape(row.escape, row.input), row.answer);
    ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Escapes"), 1));
    ASSERT_TRUE(jfStartPage(device.surface()));
    ASSERT_TRUE(jfSendPage(device.surface()));
    ASSERT_TRUE(jfEndDoc(device.surface(), 0));
    Journal journal;
    ASSERT_TRUE(ReadJournal(device.TakeWritten(), &journal));
    EXPECT_TRUE(EscapesOf(journal).empty());
    ASSERT_EQ(journal.preDocumentEscapes.size(), row.records ? 1u : 0u);
    if (row.records) {
      // An ordinary entry carries an escape number and data. The raw kind appears below, where it
      // holds an inline font.
      EXPECT_FALSE(journal.preDocumentEscapes[0].raw);
      EXPECT_EQ(journal.preDocumentEscapes[0].escape, WORD(row.escape));
      EXPECT_EQ(journal.preDocumentEscapes[0].data, row.recorded);
    }
  }
}

TEST(EscapeTable, UnsupportedEscapesAnswerZeroAndRecordNothing) {
  for (const EscapeRow& row : Rows()) {
    if (!row.supportChecked) continue;
    SCOPED_TRACE(row.escape);
    EscapeDevice device;
    coreSupport = 0;
    EXPECT_EQ(device.Escape(row.escape, row.input), 0u);
    // The 0 must be the recorder's own answer: the core was asked about support, but the escape
    // itself was not forwarded to it.
    EXPECT_TRUE(coreEscapes.empty());
    EXPECT_EQ(device.state()->preDocumentEscapes, nullptr);
  }
}

// The inputs are too short for their fixed part or hold fewer bytes than their count promises,
// such as a count of 5 followed by two bytes. For 4568 the fixed part is 6 bytes, so 5 bytes fail,
// as does a count of 3 with two bytes behind it.
TEST(EscapeTable, MalformedInputsFailWith87AndRecordNothing) {
  const std::pair<ULONG, std::string> cases[] = {
      {PASSTHROUGH, Bytes({1})},
      {PASSTHROUGH, Bytes({5, 0, 'a', 'b'})},
      {4115, ""},
      {EPSPRINTING, Bytes({1})},
      {CLIP_TO_PATH, Bytes({1, 2, 3})},
      {15005, std::string(11, '\0')},
      {4568, Bytes({0, 0, 0, 0, 0})},
      {4568, Bytes({0, 0, 0, 0, 3, 0, 'a', 'b'})},
  };
  for (const auto& [escape, input] : cases) {
    SCOPED_TRACE(escape);
    EscapeDevice device;
    EngSetLastError(0);
    EXPECT_EQ(device.Escape(escape, input), kFailed);
    EXPECT_EQ(EngGetLastError(), 87u);
    EXPECT_EQ(device.state()->preDocumentEscapes, nullptr);
    // The input must be checked before anything changes, because a valid pass-through can start
    // the document by itself.
    EXPECT_FALSE(device.state()->documentFlags & kJournalDocumentStarted);
  }
}

TEST(EscapeTable, PassThroughBeforeTheFirstPageStartsTheDocument) {
  EscapeDevice device;
  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Raw"), 1));
  EXPECT_EQ(device.Escape(PASSTHROUGH, Bytes({2, 0, 'h', 'i'})), 2u);
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  std::string bytes = device.TakeWritten();
  Journal journal;
  ASSERT_TRUE(ReadJournal(bytes, &journal));
  // The journal's header keeps the fact that raw data came first.
  EXPECT_EQ(Value(journal.header.wFlags) & kDocumentBeganWithPassThrough,
            kDocumentBeganWithPassThrough);
  ASSERT_FALSE(journal.pages.empty());
  // Although the escape was given before jfStartPage, it is read back as the first record of the
  // first page.
  EXPECT_EQ(journal.pages[0].records.front().type, JR_ESCAPE);
}

TEST(EscapeSupport, QueryEscSupportAnswersTheRecordersOwnAndAsksTheRest) {
  EscapeDevice device;
  coreSupport = 5;
  // The core would answer 5 here, so a 1 shows that the recorder answered by itself. The next
  // group gets 0 in the same way, whatever the core says.
  for (ULONG escape : {15010u, 15220u, 15221u, 15226u, 15228u})
    EXPECT_EQ(device.Supports(escape), 1u);
  for (ULONG escape : {15000u, 15001u, 15002u, 15003u, 15004u, 15005u, 15230u, 15231u, 12345u})
    EXPECT_EQ(device.Supports(escape), 0u) << escape;
  // The host does not answer: the PCL core's answer, and the host is not asked again.
  EXPECT_EQ(device.Supports(PASSTHROUGH), 5u);
  EXPECT_EQ(device.Supports(EPSPRINTING), 5u);
  // Two escapes were asked about but the host was queried once: after one refusal the recorder
  // stops asking. The escapes answered by the recorder itself caused no query.
  EXPECT_EQ(device.queries, std::vector<int>{2});
  // 15226 itself is no escape.
  EXPECT_EQ(device.Escape(15226, ""), kFailed);
}

TEST(EscapeSupport, TheHostsAnswerIsKeptForTheDocument) {
  EscapeDevice device;
  device.answer = [](int query, void* record) {
    if (query != 2) return FALSE;
    // The record starts with two words: the host reads the escape's number from the first and puts
    // its answer in the second.
    auto* words = static_cast<ULONG*>(record);
    words[1] = words[0] == EPSPRINTING ? 0 : 9;
    return TRUE;
  };
  EXPECT_EQ(device.Supports(EPSPRINTING), 0u);
  EXPECT_EQ(device.Supports(EPSPRINTING), 0u);
  EXPECT_EQ(device.Supports(BEGIN_PATH), 9u);
  // Three support questions led to two queries. The answer for EPSPRINTING was kept although it
  // was 0, and BEGIN_PATH needed a query of its own.
  EXPECT_EQ(device.queries, (std::vector<int>{2, 2}));
  EXPECT_EQ(device.Escape(EPSPRINTING, Bytes({1, 0})), 0u);  // not supported after all
  // The PCL core's 0 is final: the host is not asked.
  coreSupport = 0;
  EXPECT_EQ(device.Supports(END_PATH), 0u);
  EXPECT_EQ(device.queries.size(), 2u);
}

// The model layer's fields with a per-source copy limit of 999 for the job's paper source.
const void* (*realModelField)(const ModelDescriptor*, int) = nullptr;
ValueMapEntry sourceLimits[2] = {};
// Callers of the field function expect the address of a pointer to the map, not the map itself,
// hence this extra variable.
const ValueMapEntry* sourceLimitsSlot = sourceLimits;  // the model layer gives a field's slot
// All other fields go to the real function, so realModelField must be set before this one is
// installed.
const void* ModelFieldWithSourceLimit(const ModelDescriptor* descriptor, int field) {
  if (field == kModelFieldSourceCopyLimits) return &sourceLimitsSlot;
  return realModelField(descriptor, field);
}

TEST(SetCopyCount, TheCountIsHeldBetweenOneAndTheModelsLimit) {
  EscapeDevice device;
  LONG most = jfMaxCopies(device.core());
  // These two checks guard the cases below: the limit has to lie between 1 and 20000, or the input
  // 20000 would not be cut down to it.
  ASSERT_GT(most, 1);
  ASSERT_LT(most, 20000);
  struct Case {
    std::string input;
    ULONG outSize;
    LONG count;
  };
  auto u32 = [](LONG value) { return std::string(reinterpret_cast<char*>(&value), 4); };
  // Counts of 0 and -3 are raised to 1, 20000 is lowered to the model's limit, and 7 shows that a
  // 2-byte input is accepted as well.
  const Case cases[] = {{u32(0), 4, 1},
                        {u32(-3), 2, 1},
                        {u32(20000), 4, most},
                        {Bytes({7, 0}), 0, 7},
                        {u32(2), 4, 2}};
  for (const Case& c : cases) {
    // Filled with a pattern, so that an output the escape did not write cannot pass for a count.
    ULONG out = 0xAAAAAAAA;
    EXPECT_EQ(device.Escape(SETCOPYCOUNT, c.input, c.outSize, &out), 1u);
    EXPECT_EQ(device.settings()->dm.dmCopies, c.count);
    if (c.outSize == 4) {
      EXPECT_EQ(LONG(out), c.count);
    }
    // With a 2-byte output just the low half of the variable is compared.
    if (c.outSize == 2) {
      EXPECT_EQ(out & 0xFFFF, ULONG(c.count));
    }
  }
  // Malformed: no input, a 3-byte input, a 3-byte output.
  ULONG out = 0;
  EXPECT_EQ(device.Escape(SETCOPYCOUNT, ""), kFailed);
  EXPECT_EQ(device.Escape(SETCOPYCOUNT, Bytes({1, 2, 3})), kFailed);
  // The count is valid here; the 3-byte output alone makes the call fail.
  EXPECT_EQ(device.Escape(SETCOPYCOUNT, u32(5), 3, &out), kFailed);
  EXPECT_EQ(EngGetLastError(), 87u);

  // The paper source's limit is the lower one.
  realModelField = device.instance()->getModelField;
  sourceLimits[0] = {device.settings()->dm.dmDefaultSource, 999};
  // The end marker closes the list after its single entry, which is keyed by the job's present
  // paper source.
  sourceLimits[1] = {kValueMapEnd, 0};
  device.instance()->getModelField = ModelFieldWithSourceLimit;
  EXPECT_EQ(device.Escape(SETCOPYCOUNT, u32(20000), 4, &out), 1u);
  device.instance()->getModelField = realModelField;
  // The smaller of the two limits applies, whichever of them that is for this model.
  EXPECT_EQ(LONG(out), most < 999 ? most : 999);
}

// The count is changed between two pages. The first page must carry no settings, and the second
// must carry a devmode with the new count of 3.
TEST(SetCopyCount, WhileRecordingTheNextPageCarriesTheNewSettings) {
  EscapeDevice device;
  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Copies"), 1));
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  LONG count = 3;
  EXPECT_EQ(device.Escape(SETCOPYCOUNT, std::string(reinterpret_cast<char*>(&count), 4)), 1u);
  ASSERT_TRUE(jfStartPage(device.surface()));
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  Journal journal;
  ASSERT_TRUE(ReadJournal(device.TakeWritten(), &journal));
  ASSERT_EQ(journal.pages.size(), 2u);
  EXPECT_TRUE(journal.pages[0].devmode.empty());
  ASSERT_FALSE(journal.pages[1].devmode.empty());
  DEVMODEW dm;
  memcpy(&dm, journal.pages[1].devmode.data(), sizeof dm);
  EXPECT_EQ(dm.dmCopies, 3);
}

TEST(FontManagement, ADownloadFaceBeforeTheDocumentTravelsInlineInRecordOne) {
  EscapeDevice device;
  platform::engine::FontRealization realization;
  realization.transform = {0.02f, 0, 0, 0.02f, 0, 0};
  auto font =
      platform::engine::FontObject::TrueTypeFont(u"LiberationSans-Regular.ttf", 0, realization);
  ASSERT_TRUE(font);
  EXPECT_EQ(jfFontManagement(device.surface(), font->Get(), DOWNLOADFACE, 0, nullptr, 0, nullptr),
            1u);
  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Face"), 1));
  ASSERT_TRUE(jfStartPage(device.surface()));
  // Inside the document: a font record and an escape naming it.
  EXPECT_EQ(jfFontManagement(device.surface(), font->Get(), DOWNLOADFACE, 0, nullptr, 0, nullptr),
            1u);
  ASSERT_TRUE(jfSendPage(device.surface()));
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  std::string bytes = device.TakeWritten();
  Journal journal;
  ASSERT_TRUE(ReadJournal(bytes, &journal));
  // One DOWNLOADFACE gives two entries: the escape with its data, and directly after it the font
  // as raw bytes.
  ASSERT_EQ(journal.preDocumentEscapes.size(), 2u);
  const PreDocumentEscape& entry = journal.preDocumentEscapes[0];
  EXPECT_EQ(entry.escape, WORD(DOWNLOADFACE));
  DownloadFaceEscapeData face;
  ASSERT_EQ(entry.data.size(), sizeof face);
  memcpy(&face, entry.data.data(), sizeof face);
  // There is no font record in the journal to point at yet, so the reference is 0 and cbInlineFont
  // gives the length of the raw entry that follows.
  EXPECT_EQ(Value(face.dwFontReference), 0u);
  EXPECT_EQ(Value(face.dwOne), 1u);
  const PreDocumentEscape& inline_ = journal.preDocumentEscapes[1];
  EXPECT_TRUE(inline_.raw);
  EXPECT_EQ(Value(face.cbInlineFont), inline_.data.size());
  FontRecordHead head;
  // The raw entry is laid out like a font record, with the type byte ahead of the head. Its own
  // offset is 0 because it has no place among the journal's records.
  memcpy(&head, inline_.data.data() + 1, sizeof head);
  EXPECT_EQ(Value(head.dwOwnOffset), 0u);
  EXPECT_EQ(Value(head.dwFontFile), 0u);
  EXPECT_EQ(Value(head.lBaselineX), 0);
  // The font written in memory entered no table: the page writes its own record.
  std::vector<JournalRecord> fonts, escapes;
  for (const JournalRecord& record : journal.records) {
    if (record.type == JR_FONT) fonts.push_back(record);
    if (record.type == JR_ESCAPE) escapes.push_back(record);
  }
  ASSERT_EQ(fonts.size(), 1u);
  ASSERT_EQ(escapes.size(), 1u);
  memcpy(&face, bytes.data() + escapes[0].offset + 1 + sizeof(EscapeRecordHead), sizeof face);
  // Inside the document it is the other way round: the escape refers to the font record by its
  // offset, and the inline length is 0.
  EXPECT_EQ(Value(face.dwFontReference), fonts[0].offset);
  EXPECT_EQ(Value(face.cbInlineFont), 0u);
}

// Escape 15231 sends the open page and takes the held pages off the job page number. After four
// pages the number would be 5; with two held it becomes 5 - 2 = 3, while the physical page number
// stays at 5.
TEST(SendPage, HeldPagesLowerTheJobPageNumber) {
  EscapeDevice device;
  ASSERT_TRUE(jfStartDoc(device.surface(), const_cast<LPWSTR>(u"Held"), 1));
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(jfStartPage(device.surface()));
    ASSERT_TRUE(jfSendPage(device.surface()));
  }
  ASSERT_TRUE(jfStartPage(device.surface()));
  ULONG held = 2;
  EXPECT_EQ(jfEscape(device.surface(), 15231, sizeof held, &held, 0, nullptr), 0u);
  EXPECT_EQ(device.state()->jobPageNumber, 3);
  EXPECT_EQ(device.state()->instructionPageNumber, 3);
  EXPECT_EQ(device.finishing().bHeldPages, 2);
  EXPECT_EQ(device.RuntimeValue(kItemJobPage), 3);
  EXPECT_EQ(device.RuntimeValue(kItemInstructionPage), 3);
  EXPECT_EQ(device.RuntimeValue(kItemPhysicalPage), 5);
  EXPECT_EQ(jfEscape(device.surface(), 15004, 0, nullptr, 0, nullptr), 5u);
  // More than were recorded: held back to the pages there are; never below page 1.
  ASSERT_TRUE(jfStartPage(device.surface()));
  // Five pages have been recorded by now, so 300 is cut to 5. The job page number would go from 3
  // to 4 and then below 1, so it stops at 1.
  held = 300;
  EXPECT_EQ(jfEscape(device.surface(), 15231, sizeof held, &held, 0, nullptr), 0u);
  EXPECT_EQ(device.finishing().bHeldPages, 5);
  EXPECT_EQ(device.state()->jobPageNumber, 1);
  // Without a 4-byte input only the page is sent.
  ASSERT_TRUE(jfStartPage(device.surface()));
  // Two bytes are too few to hold a count, so bHeldPages keeps its 5 and the job page number
  // simply moves from 1 to 2.
  EXPECT_EQ(jfEscape(device.surface(), 15231, 2, &held, 0, nullptr), 0u);
  EXPECT_EQ(device.state()->jobPageNumber, 2);
  ASSERT_TRUE(jfEndDoc(device.surface(), 0));
  Journal journal;
  ASSERT_TRUE(ReadJournal(device.TakeWritten(), &journal));
  // Three pages were sent by jfSendPage and three by the escape, which makes six.
  EXPECT_EQ(journal.pages.size(), 6u);
  EXPECT_EQ(journal.finishing.bHeldPages, 5);
}

}  // namespace
