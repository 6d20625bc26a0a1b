// The escapes of a recording device: the job's strings the user-interface side sends before the
// document starts and reads back after it, the question whether the device records, and what
// goes on to the PCL core.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "recorder/testing/recorder-fixture.h"

namespace recorder_tests {
namespace {

constexpr ULONG kQueryEscapeSupport = 8;
constexpr ULONG kGetTechnology = 20;

class RecorderEscape : public ::testing::Test {
 protected:
  void SetUp() override {
    recording = kernel.Enable(&kernel.FinishingSettings()->dm);
    ASSERT_NE(recording.device, nullptr);
    ASSERT_NE(jfStateOf(recording.device), nullptr);
  }
  void TearDown() override { jfDisablePDEV(recording.device); }

  ULONG Escape(ULONG escape, ULONG inSize, const void* in, ULONG outSize = 0, void* out = nullptr) {
    return jfEscape(&recording.surface, escape, inSize, const_cast<void*>(in), outSize, out);
  }
  ULONG Send(ULONG escape, const std::u16string& text) {
    return Escape(escape, ULONG(text.size() * sizeof(char16_t)), text.data());
  }
  std::u16string Read(ULONG escape) {
    char16_t buffer[64] = {};
    ULONG size = Escape(escape, 0, nullptr, sizeof buffer, buffer);
    return std::u16string(buffer, size / sizeof(char16_t));
  }
  ULONG Supported(SURFOBJ* surface, ULONG asked) {
    auto escape =
        CoreSlotFunction<CoreEscapeFunction>(jfDeviceOf(surface)->pFuncTable, kCoreEscape);
    return escape(surface, kQueryEscapeSupport, sizeof asked, &asked, 0, nullptr);
  }

  RecorderInstance kernel;
  Enabled recording;
};

TEST_F(RecorderEscape, TheJobsStringsSentBeforeTheDocumentAreKeptAsSent) {
  // VelmarU hands over the output port, the document name and the journal path in this order.
  EXPECT_EQ(Send(15223, u"LPT1:"), 10u);
  EXPECT_EQ(Send(15225, u"Quarterly report"), 32u);
  EXPECT_EQ(Send(15221, u"C:\\WINDOWS\\TEMP\\JF0001.TMP"), 52u);
  EXPECT_EQ(Read(15222), u"LPT1:");
  EXPECT_EQ(Read(15224), u"Quarterly report");
  EXPECT_EQ(Read(15220), u"C:\\WINDOWS\\TEMP\\JF0001.TMP");
  // The device name from the enable (the DEVMODE's, without printer information), replaced by
  // 15228.
  EXPECT_EQ(Read(15227), std::u16string(recording.device->pSettings->dm.dmDeviceName));
  EXPECT_EQ(Send(15228, u"Front desk"), 20u);
  EXPECT_EQ(Read(15227), u"Front desk");
  // A string sent again replaces the first.
  EXPECT_EQ(Send(15225, u"Q3"), 4u);
  EXPECT_EQ(Read(15224), u"Q3");
}

TEST_F(RecorderEscape, AReadGivesTheSizeOrAsMuchAsTheBufferHolds) {
  Send(15221, u"C:\\journal");
  EXPECT_EQ(Escape(15220, 0, nullptr, 0, nullptr), 20u);
  char16_t small[4] = {};
  EXPECT_EQ(Escape(15220, 0, nullptr, sizeof small, small), 8u);
  EXPECT_EQ(std::u16string(small, 4), u"C:\\j");
  // Nothing stored: the size 0 and the buffer untouched.
  char16_t untouched[2] = {u'x', u'y'};
  EXPECT_EQ(Escape(15222, 0, nullptr, sizeof untouched, untouched), 0u);
  EXPECT_EQ(untouched[0], u'x');
  // An empty string clears the stored one.
  EXPECT_EQ(Escape(15221, 0, nullptr), 0u);
  EXPECT_EQ(Escape(15220, 0, nullptr, 0, nullptr), 0u);
}

TEST_F(RecorderEscape, OnlyARecordingDeviceSupportsTheJournalEscapes) {
  for (ULONG escape = 15220; escape <= 15228; ++escape) {
    SCOPED_TRACE(escape);
    EXPECT_EQ(Supported(&recording.surface, escape), ULONG(TRUE));
  }
  Enabled plain = kernel.Enable();
  ASSERT_NE(plain.device, nullptr);
  EXPECT_EQ(Supported(&plain.surface, 15226), 0u);
  EXPECT_EQ(Supported(&plain.surface, 15221), 0u);
  // What the recorder does not answer yet, the PCL core does.
  EXPECT_EQ(Supported(&recording.surface, kGetTechnology),
            Supported(&plain.surface, kGetTechnology));
  EXPECT_NE(Supported(&recording.surface, kGetTechnology), 0u);
  jfDisablePDEV(plain.device);
  // A query without the escape's number is no question.
  EXPECT_EQ(Escape(kQueryEscapeSupport, 2, "\x5A\x3B"), 0u);
}

TEST_F(RecorderEscape, EscapesTheRecorderDoesNotAnswerGoToThePclCore) {
  EXPECT_EQ(Escape(15226, 0, nullptr), ULONG(-1));
  char technology[16] = {};
  EXPECT_NE(Escape(kGetTechnology, 0, nullptr, sizeof technology, technology), ULONG(-1));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(technology)), u"PCL");
  EXPECT_EQ(Escape(12345, 0, nullptr), ULONG(-1));
}

}  // namespace
}  // namespace recorder_tests
