// A document on a device the recorder enabled, as an application and VelmarU drive it: the job's
// strings arrive before StartDoc, the journal written from them is read back whole; without a
// journal path the document is refused at its start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine.h>

#include "recorder/testing/journal-reader.h"
#include "recorder/testing/recorder-fixture.h"
#include "shared/complete-devmode.h"

namespace recorder_tests {
namespace {

constexpr ULONG kNoJournalPath = 63;

class RecorderDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::engine::SetPrinterWriteHook(
        [this](HANDLE, const void* data, DWORD size, DWORD* written) {
          spooled.append(static_cast<const char*>(data), size);
          *written = size;
          return TRUE;
        });
    recording = kernel.Enable(&kernel.FinishingSettings()->dm);
    ASSERT_NE(recording.device, nullptr);
    ASSERT_NE(jfStateOf(recording.device), nullptr);
  }
  void TearDown() override {
    jfDisablePDEV(recording.device);
    platform::engine::SetPrinterWriteHook({});
  }
  ULONG Send(ULONG escape, const std::u16string& text) {
    return jfEscape(&recording.surface, escape, ULONG(text.size() * sizeof(char16_t)),
                    const_cast<char16_t*>(text.data()), 0, nullptr);
  }
  BOOL StartDoc() {
    return jfStartDoc(&recording.surface, const_cast<LPWSTR>(u"Quarterly report"), 7);
  }
  // A document of one empty page, read back.
  void PrintOnePage(journal_tests::Journal* journal) {
    ASSERT_TRUE(StartDoc());
    ASSERT_TRUE(jfStartPage(&recording.surface));
    ASSERT_TRUE(jfSendPage(&recording.surface));
    ASSERT_TRUE(jfEndDoc(&recording.surface, 0));
    ASSERT_TRUE(journal_tests::ReadJournal(spooled, journal));
    ASSERT_TRUE(journal->hasTrailer);
    EXPECT_EQ(journal->pages.size(), 1u);
  }

  RecorderInstance kernel;
  Enabled recording;
  std::string spooled;
};

TEST_F(RecorderDocument, TheStringsSentBeforeStartDocStandInTheJournal) {
  // In VelmarU's order: the output port, the document name, then the journal path.
  Send(15223, u"LPT1:");
  Send(15225, u"Quarterly report");
  Send(15221, u"C:\\WINDOWS\\TEMP\\JF0001.TMP");
  journal_tests::Journal journal;
  PrintOnePage(&journal);
  EXPECT_EQ(journal.outputPort, u"LPT1:");
  EXPECT_EQ(journal.documentName, u"Quarterly report");
  EXPECT_EQ(journal.deviceName, std::u16string(recording.device->pSettings->dm.dmDeviceName));
  EXPECT_EQ(journal_tests::Value(journal.finishing.wJFMode), kJFModeScaled);
  EXPECT_EQ(journal_tests::Value(journal.finishing.wScalePercent), 150);
  EXPECT_TRUE(journal_tests::CarriesReplayMarker(journal.devmode));
}

TEST_F(RecorderDocument, AFinishingPrintWithoutAJournalPathFailsAtStartDocWith63) {
  Send(15223, u"LPT1:");
  Send(15225, u"Quarterly report");
  EngSetLastError(0);
  EXPECT_FALSE(StartDoc());
  EXPECT_EQ(EngGetLastError(), kNoJournalPath);
  EXPECT_EQ(jfStateOf(recording.device)->stickyError, LONG(kNoJournalPath));
  // The refused document records nothing.
  EXPECT_FALSE(jfStartPage(&recording.surface));
  EXPECT_FALSE(jfBitBlt(&recording.surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_FALSE(jfSendPage(&recording.surface));
  jfEndDoc(&recording.surface, 0);
  EXPECT_TRUE(spooled.empty());

  // Once VelmarU has named the journal, the next document of the device goes ahead.
  Send(15221, u"C:\\WINDOWS\\TEMP\\JF0002.TMP");
  journal_tests::Journal journal;
  PrintOnePage(&journal);
}

TEST_F(RecorderDocument, SettingsRewrittenByEscapeKeepTheDevmodeSizesTheJournalIsWrittenBy) {
  Send(15221, u"C:\\WINDOWS\\TEMP\\JF0003.TMP");
  struct Case {
    const char* name;
    WORD publicSize;
    WORD privateSize;
  } cases[] = {
      {"more than the record holds", 220, 0xFFFF},
      {"a public part of another size", 100, 200},
  };
  ULONG size = jfEscape(&recording.surface, 15002, 0, nullptr, 0, nullptr);
  std::vector<ULONG_PTR> words(size / sizeof(ULONG_PTR) + 1);
  auto* settings = reinterpret_cast<CompleteDevmode*>(words.data());
  ASSERT_EQ(jfEscape(&recording.surface, 15000, 0, nullptr, size, settings), 1u);
  const WORD recordPublic = settings->dm.dmSize;
  const WORD recordPrivate = settings->dm.dmDriverExtra;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // What the user-interface side does with them: read, change, write back.
    ASSERT_EQ(jfEscape(&recording.surface, 15000, 0, nullptr, size, settings), 1u);
    settings->dm.dmCopies = 2;
    settings->dm.dmSize = test.publicSize;
    settings->dm.dmDriverExtra = test.privateSize;
    ASSERT_EQ(jfEscape(&recording.surface, 15001, size, settings, 0, nullptr), 1u);
    spooled.clear();
    journal_tests::Journal journal;
    PrintOnePage(&journal);
    DEVMODEW recorded{};
    ASSERT_GE(journal.devmode.size(), sizeof recorded);
    memcpy(&recorded, journal.devmode.data(), sizeof recorded);
    EXPECT_EQ(recorded.dmCopies, 2);
    EXPECT_EQ(recorded.dmSize, recordPublic);
    EXPECT_EQ(recorded.dmDriverExtra, recordPrivate);
  }
}

}  // namespace
}  // namespace recorder_tests
