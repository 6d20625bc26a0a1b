// The journal across a device reset on devices the recorder enabled: before the first page the
// new device starts the journal itself, after it the new device continues the old journal and its
// settings take effect with the next page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/engine.h>

#include "recorder/testing/journal-reader.h"
#include "recorder/testing/recorder-fixture.h"
#include "shared/complete-devmode.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::Journal;
using journal_tests::ReadJournal;
using journal_tests::Value;
using recorder_tests::Enabled;
using recorder_tests::RecorderInstance;

constexpr char16_t kJournalPath[] = u"C:\\WINDOWS\\TEMP\\JF0002.TMP";
constexpr ULONG kEscapeSetJournalPath = 15221;

// Everything the spooler receives while it lives.
class SpoolerCapture {
 public:
  SpoolerCapture() {
    platform::engine::SetPrinterWriteHook(
        [this](HANDLE, const void* data, DWORD size, DWORD* written) {
          bytes.append(static_cast<const char*>(data), size);
          *written = size;
          return TRUE;
        });
  }
  ~SpoolerCapture() { platform::engine::SetPrinterWriteHook({}); }
  SpoolerCapture(const SpoolerCapture&) = delete;
  SpoolerCapture& operator=(const SpoolerCapture&) = delete;
  std::string bytes;
};

void PrintPage(Enabled& device) {
  ASSERT_TRUE(jfStartPage(&device.surface));
  ASSERT_TRUE(jfSendPage(&device.surface));
}

// A recording device for `settings` on `paper` whose document has started with `pages` pages.
Enabled StartDocument(RecorderInstance& recorder, CompleteDevmode* settings, SHORT paper,
                      int pages) {
  settings->dm.dmPaperSize = paper;
  Enabled device = recorder.Enable(&settings->dm);
  EXPECT_NE(device.device, nullptr);
  EXPECT_EQ(device.device->iPdevMode, kCorePdevRecording);
  jfEscape(&device.surface, kEscapeSetJournalPath, sizeof kJournalPath - sizeof(char16_t),
           const_cast<char16_t*>(kJournalPath), 0, nullptr);
  EXPECT_TRUE(jfStartDoc(&device.surface, const_cast<LPWSTR>(u"Report"), 1));
  for (int page = 0; page < pages; ++page) PrintPage(device);
  return device;
}

// Resets `old` to a new device on `paper`, which prints `pages` pages and ends the document.
void ContinueOnNewDevice(RecorderInstance& recorder, CompleteDevmode* settings, Enabled& old,
                         SHORT paper, int pages) {
  settings->dm.dmPaperSize = paper;
  Enabled fresh = recorder.Enable(&settings->dm);
  ASSERT_NE(fresh.device, nullptr);
  ASSERT_TRUE(jfResetPDEV(old.device, fresh.device));
  jfDisablePDEV(old.device);
  for (int page = 0; page < pages; ++page) PrintPage(fresh);
  ASSERT_TRUE(jfEndDoc(&fresh.surface, 0));
  jfDisablePDEV(fresh.device);
}

SHORT PaperOf(const std::vector<BYTE>& devmode) {
  DEVMODEW recorded{};
  memcpy(&recorded, devmode.data(), sizeof recorded);
  return recorded.dmPaperSize;
}

TEST(PageControlReset, BeforeTheFirstPageTheNewDeviceStartsTheJournal) {
  RecorderInstance recorder;
  SpoolerCapture spooler;
  CompleteDevmode* settings = recorder.FinishingSettings();
  Enabled old = StartDocument(recorder, settings, DMPAPER_A4, 0);
  ContinueOnNewDevice(recorder, settings, old, DMPAPER_A5, 2);

  Journal journal;
  ASSERT_TRUE(ReadJournal(spooler.bytes, &journal));
  ASSERT_EQ(journal.pages.size(), 2u);
  // Record 1 carries the new settings, and no page brings settings of its own.
  EXPECT_EQ(PaperOf(journal.devmode), DMPAPER_A5);
  for (const auto& page : journal.pages) {
    EXPECT_TRUE(page.devmode.empty());
    EXPECT_EQ(Value(page.entry.sPaperSize), DMPAPER_A5);
  }
}

TEST(PageControlReset, AfterTheFirstPageTheNewDeviceContinuesTheJournal) {
  RecorderInstance recorder;
  SpoolerCapture spooler;
  CompleteDevmode* settings = recorder.FinishingSettings();
  Enabled old = StartDocument(recorder, settings, DMPAPER_A4, 1);
  ContinueOnNewDevice(recorder, settings, old, DMPAPER_A5, 1);

  Journal journal;
  ASSERT_TRUE(ReadJournal(spooler.bytes, &journal));
  ASSERT_EQ(journal.pages.size(), 2u);
  EXPECT_EQ(PaperOf(journal.devmode), DMPAPER_A4);
  EXPECT_TRUE(journal.pages[0].devmode.empty());
  EXPECT_EQ(Value(journal.pages[0].entry.sPaperSize), DMPAPER_A4);
  // The second page is preceded in the index by the settings it was recorded under.
  ASSERT_FALSE(journal.pages[1].devmode.empty());
  EXPECT_EQ(PaperOf(journal.pages[1].devmode), DMPAPER_A5);
  EXPECT_EQ(Value(journal.pages[1].entry.sPaperSize), DMPAPER_A5);
}

}  // namespace
