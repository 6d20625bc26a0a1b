// The core's escapes on an enabled device: the platform's escapes, the settings escapes, the
// drawing override, the page offset, comments, and the player's page and copy information.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pcl/pcl-private.h"
#include "pcl/testing/job-fixture.h"
#include "settings/model/model-settings.h"

namespace {

using job_tests::JobDevice;

// Drives pdlEscape with raw escape numbers and buffers and compares its answer with three other
// things: the last error, the fields of the device, and the bytes the job writes. Nearly every
// test starts from a JobDevice of its own, so copy counts, flags and offsets do not leak between
// tests, though the cases inside one test do build on each other. Escape passes a pointer and a
// size, and EscapeWith derives both from a value. Output may sit in the device's buffer, so
// several tests call pdlFlushOutput before TakeWritten. The value below answers both an
// unsupported escape and a failed direct write.
constexpr ULONG kUnsupported = ULONG(-1);

// Takes the output pointer before its size, while pdlEscape wants the size first; the swap happens
// here. The cast is needed because pdlEscape takes its input as non-const.
ULONG Escape(JobDevice& job, ULONG escape, const void* in, ULONG inSize, void* out = nullptr,
             ULONG outSize = 0) {
  return pdlEscape(job.surface(), escape, inSize, const_cast<void*>(in), outSize, out);
}

// The input size is that of T itself, so the argument's type matters: LONG(3) sends 4 bytes and a
// LONG[2] sends 8. A vector would send its own object instead of its elements, so variable data
// goes through Escape.
template <class T>
ULONG EscapeWith(JobDevice& job, ULONG escape, const T& in, void* out = nullptr,
                 ULONG outSize = 0) {
  return Escape(job, escape, &in, sizeof in, out, outSize);
}

// The explicit length keeps zero bytes inside the header, where a plain C string would stop at the
// first one.
std::string Header(ULONG op, ULONG length) {
  StreamRecordHeader header{op, length, kStreamRecordMarker};
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// Builds a 16-bit byte count followed by the data, so "RAW" becomes 5 bytes: 3, 0, 'R', 'A', 'W'.
// Data beyond 65535 bytes would not fit the count.
std::vector<BYTE> PassThroughInput(const std::string& data) {
  std::vector<BYTE> in(2 + data.size());
  USHORT count = static_cast<USHORT>(data.size());
  memcpy(in.data(), &count, 2);
  memcpy(in.data() + 2, data.data(), data.size());
  return in;
}

TEST(Escape, AnInvalidDeviceGivesZeroWithError87) {
  SURFOBJ surface{};
  // Cleared first, so the 87 (ERROR_INVALID_PARAMETER) below has to come from this call.
  EngSetLastError(0);
  EXPECT_EQ(pdlEscape(&surface, 20, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(EngGetLastError(), 87u);
}

// Escape 8 takes the number asked about as a 4-byte input. For 17 the answer is 10000, the same
// limit SetCopyCount meets, and not a plain yes. 15000 and 15023 answer 0 here even though other
// tests call them with success.
TEST(Escape, QueryEscapeSupport) {
  JobDevice job;
  struct Case {
    ULONG asked;
    ULONG expected;
  } cases[] = {{17, 10000}, {8, 1}, {19, 1}, {20, 1}, {15000, 0}, {15023, 0}, {4096, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.asked);
    EXPECT_EQ(EscapeWith(job, 8, test.asked), test.expected);
  }
}

TEST(Escape, UnsupportedNumbersChangeNothing) {
  JobDevice job;
  for (ULONG escape :
       {15006u, 15010u, 15013u, 15019u, 15024u, 15199u, 15205u, 15207u, 15209u, 32801u, 9u}) {
    SCOPED_TRACE(escape);
    // An unsupported number is told apart from bad input by this: it gives -1 and leaves the error
    // at 0, whereas short input gives 0 and sets 87.
    EngSetLastError(0);
    EXPECT_EQ(Escape(job, escape, nullptr, 0), kUnsupported);
    EXPECT_EQ(EngGetLastError(), 0u);
  }
}

// The sizes sit just under what the escapes need where that matters: 3 for a 4-byte number, 7 for
// the two LONGs of 15204, and 1 for the 16-bit count of 19.
TEST(Escape, ShortInputGivesZeroWithError87) {
  JobDevice job;
  const BYTE small[3] = {1, 2, 3};
  struct Case {
    ULONG escape;
    ULONG size;
  } cases[] = {{8, 3},     {17, 3},    {19, 1},    {15200, 3}, {15201, 0},
               {15203, 2}, {15204, 7}, {15208, 4}, {19, 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.escape);
    EngSetLastError(0);
    EXPECT_EQ(Escape(job, test.escape, small, test.size), 0u);
    EXPECT_EQ(EngGetLastError(), 87u);
  }
  // Missing input for the page offset and the drawing override: 0 without an error.
  for (ULONG escape : {15005u, 15020u}) {
    EngSetLastError(0);
    EXPECT_EQ(Escape(job, escape, nullptr, 0), 0u);
    EXPECT_EQ(Escape(job, escape, small, 3), 0u);
    EXPECT_EQ(EngGetLastError(), 0u);
  }
}

// A count of 0 is raised to 1 and anything above 10000 is cut to it. -1 ends at the maximum and
// not the minimum, as it does when read as the unsigned 4294967295.
TEST(Escape, SetCopyCount) {
  JobDevice job;
  struct Case {
    LONG requested;
    LONG accepted;
  } cases[] = {{0, 1}, {5, 5}, {65000, 10000}, {-1, 10000}, {10000, 10000}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.requested);
    ULONG accepted = 0;
    EXPECT_EQ(EscapeWith(job, 17, test.requested, &accepted, sizeof accepted), 1u);
    EXPECT_EQ(LONG(accepted), test.accepted);
    EXPECT_EQ(job.device()->copyCount, test.accepted);
  }
  // Without input nothing is accepted; without output the count is still taken.
  EXPECT_EQ(Escape(job, 17, nullptr, 0), kUnsupported);
  // The last case left 10000, so finding it again shows that the refused call took nothing.
  EXPECT_EQ(job.device()->copyCount, 10000);
  EXPECT_EQ(EscapeWith(job, 17, LONG(3)), 1u);
  EXPECT_EQ(job.device()->copyCount, 3);
}

TEST(Escape, GetTechnologyGivesTwelveBytes) {
  JobDevice job;
  BYTE out[16];
  // The fill makes the trailing zeros provable as written bytes and lets out[12] reveal a write
  // past the twelfth byte.
  memset(out, 0xAA, sizeof out);
  EXPECT_EQ(Escape(job, 20, nullptr, 0, out, 12), 1u);
  // "PCL" in 16-bit characters with its terminator takes 8 bytes; the remaining 4 are zero as
  // well.
  const BYTE expected[12] = {'P', 0, 'C', 0, 'L', 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(out, expected, 12), 0);
  EXPECT_EQ(out[12], 0xAA);
  EngSetLastError(0);
  // One byte less than needed is refused outright; the text is not truncated to fit.
  EXPECT_EQ(Escape(job, 20, nullptr, 0, out, 11), 0u);
  EXPECT_EQ(EngGetLastError(), 87u);
  EXPECT_EQ(Escape(job, 20, nullptr, 0, nullptr, 12), 0u);
}

TEST(Escape, PassThroughBeforeTheDocumentGoesAheadOfTheBuffer) {
  JobDevice job(0, nullptr, /*tagged=*/true);
  // Something already buffered stays behind the passed-through bytes.
  job.device()->documentFlags |= kPageHasOutput | kPageOpen;
  // This text stays in the buffer, so the single write expected below must not contain it.
  pdlPutBytes(job.device(), 3, "old");
  std::vector<BYTE> in = PassThroughInput("RAW");
  // The result counts the data bytes, 3, and not the 5 bytes of input that include the count.
  EXPECT_EQ(Escape(job, 19, in.data(), ULONG(in.size())), 3u);
  ASSERT_EQ(job.writes.size(), 1u);
  EXPECT_EQ(job.writes[0], Header(STREAM_OP_PRINTER_DATA, 3) + "RAW");

  // A count beyond the input is refused.
  USHORT tooMany = 200;
  // Only the count changes: the input still holds 3 data bytes while claiming 200.
  memcpy(in.data(), &tooMany, 2);
  EngSetLastError(0);
  EXPECT_EQ(Escape(job, 19, in.data(), ULONG(in.size())), 0u);
  EXPECT_EQ(EngGetLastError(), 87u);

  // A failed direct write gives -1.
  in = PassThroughInput("X");
  job.failWrites = true;
  EXPECT_EQ(Escape(job, 19, in.data(), ULONG(in.size())), kUnsupported);
}

// Without tagging, the bytes go out with no record header. Before the document starts they are
// written at once; afterwards they join the buffer, so they keep their place among the job's other
// output.
TEST(Escape, PassThroughUntaggedAndAfterTheDocumentStarts) {
  JobDevice job;
  job.device()->documentFlags |= kPageHasOutput | kPageOpen;
  std::vector<BYTE> in = PassThroughInput("AB");
  EXPECT_EQ(Escape(job, 19, in.data(), ULONG(in.size())), 2u);
  EXPECT_EQ(job.TakeWritten(), "AB");

  job.device()->documentFlags |= kDocumentStarted;
  // With HP-GL/2 as the current language, passed-through data must be preceded by the switch back
  // to PCL, which is the \x1b%0A expected after the flush.
  job.core()->languageMode = LANG_HPGL2;
  EXPECT_EQ(Escape(job, 19, in.data(), ULONG(in.size())), 2u);
  EXPECT_EQ(job.TakeWritten(), "");  // buffered
  pdlFlushOutput(job.device());
  EXPECT_EQ(job.TakeWritten(),
            "\x1b%0A"
            "AB");

  // After an output failure the count comes back and nothing is written.
  job.device()->documentFlags |= kOutputFailed;
  EXPECT_EQ(Escape(job, 19, in.data(), ULONG(in.size())), 2u);
}

TEST(Escape, JobSettingsAreCopiedWithinTheSettingsSize) {
  JobDevice job;
  ULONG size = Escape(job, 15002, nullptr, 0);
  EXPECT_EQ(size, job.core()->cbSettings);

  // The 64 spare bytes show where copying stops: the byte right after the settings must still be
  // 0xEE.
  std::vector<BYTE> copy(size + 64, 0xEE);
  EXPECT_EQ(Escape(job, 15000, nullptr, 0, copy.data(), ULONG(copy.size())), 1u);
  EXPECT_EQ(memcmp(copy.data(), job.settings(), size), 0);
  EXPECT_EQ(copy[size], 0xEE);  // no more than the settings

  // The caller's settings replace the job's, except for the record's layout (the part offsets
  // and the DEVMODE sizes); a larger input is cut at the settings size.
  auto* changed = reinterpret_cast<CompleteDevmode*>(copy.data());
  // A copy and not a reference, because escape 15001 changes the job's settings in place.
  const CompleteDevmode before = *job.settings();
  changed->dm.dmCopies = 7;
  changed->iOffsetPS = 4;
  // Taken over, this offset would place the part far outside the settings, which is why the job's
  // own value has to survive.
  changed->iOffsetSS = 0x7FFFFFF0;
  changed->dm.dmSize = 100;
  changed->dm.dmDriverExtra = 0xFFFF;
  EXPECT_EQ(Escape(job, 15001, copy.data(), ULONG(copy.size())), 1u);
  EXPECT_EQ(job.settings()->dm.dmCopies, 7);
  EXPECT_EQ(job.settings()->iOffsetPS, before.iOffsetPS);
  EXPECT_EQ(job.settings()->iOffsetSS, before.iOffsetSS);
  EXPECT_EQ(job.settings()->dm.dmSize, before.dm.dmSize);
  EXPECT_EQ(job.settings()->dm.dmDriverExtra, before.dm.dmDriverExtra);
}

TEST(Escape, AbortAndPageCount) {
  JobDevice job;
  EXPECT_EQ(Escape(job, 15003, nullptr, 0), 1u);
  EXPECT_TRUE(job.core()->fAbortJob);
  job.core()->pageCounter = 4;
  // With the flag clear the answer is the counter plus one, 4 + 1 = 5; with it set the counter
  // stands alone, 4.
  job.device()->documentFlags &= ~kPageHasOutput;
  EXPECT_EQ(Escape(job, 15004, nullptr, 0), 5u);  // the page in progress counts
  job.device()->documentFlags |= kPageHasOutput;
  EXPECT_EQ(Escape(job, 15004, nullptr, 0), 4u);
}

// The mix is repeated in both bytes of the word, so 6 gives 0x0606 and 16 gives 0x1010. Values
// outside 1 to 16, here 0 and 17, fall back to 13, the copy pen, as 0x0D0D.
TEST(Escape, DrawOverrideMix) {
  JobDevice job;
  struct Case {
    ULONG mix;
    ULONG word;
  } cases[] = {{0, 0x0D0D}, {17, 0x0D0D}, {1, 0x0101}, {16, 0x1010}, {6, 0x0606}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.mix);
    ULONG in[3] = {2, 5, test.mix};
    EXPECT_EQ(EscapeWith(job, 15005, in), 1u);
    EXPECT_EQ(job.device()->drawOverride.mode, 2u);
    EXPECT_EQ(job.device()->drawOverride.outlineWidth, 5u);
    EXPECT_EQ(job.device()->drawOverride.mixWord, test.word);
  }
  // A fourth word makes the input 16 bytes where 12 are expected, and it is refused, not ignored.
  ULONG longer[4] = {1, 1, 1, 1};
  EXPECT_EQ(EscapeWith(job, 15005, longer), 0u);
}

// The result says whether anything changed: 1 for a new offset or for taking one back, 0 for a
// repeat. An offset of 0, 0 is the request to take the active one back.
TEST(Escape, PageOffset) {
  JobDevice job;
  LONG origin[2] = {0, 0};
  LONG moved[2] = {30, -12};
  EXPECT_EQ(EscapeWith(job, 15020, origin), 0u);  // nothing active: no change
  EXPECT_FALSE(job.device()->pageOffset.active);
  EXPECT_EQ(EscapeWith(job, 15020, moved), 1u);
  EXPECT_TRUE(job.device()->pageOffset.active);
  EXPECT_EQ(job.device()->pageOffset.x, 30);
  EXPECT_EQ(EscapeWith(job, 15020, moved), 0u);  // the same offset
  EXPECT_EQ(EscapeWith(job, 15020, origin), 1u);
  EXPECT_FALSE(job.device()->pageOffset.active);
  EXPECT_EQ(job.device()->pageOffset.x, 0);
}

// An offset with a coordinate that has no negation could never be taken back: it is refused and
// the active offset stays, to be taken back as usual.
TEST(Escape, APageOffsetWithoutANegationIsRefused) {
  JobDevice job;
  // An offset is made active first, so that a refusal can be seen to leave it alone.
  LONG moved[2] = {30, -12};
  ASSERT_EQ(EscapeWith(job, 15020, moved), 1u);
  // Negating -2147483648 would need 2147483648, one more than a LONG can hold.
  constexpr LONG kLeast = std::numeric_limits<LONG>::min();
  // The value is tried in x alone, in y alone and in both, so a check of one coordinate would not
  // pass.
  for (auto hostile : {std::array<LONG, 2>{kLeast, 5}, std::array<LONG, 2>{5, kLeast},
                       std::array<LONG, 2>{kLeast, kLeast}}) {
    SCOPED_TRACE(hostile[0]);
    EXPECT_EQ(EscapeWith(job, 15020, hostile), 0u);
    EXPECT_TRUE(job.device()->pageOffset.active);
    EXPECT_EQ(job.device()->pageOffset.x, 30);
    EXPECT_EQ(job.device()->pageOffset.y, -12);
  }
  LONG origin[2] = {0, 0};
  EXPECT_EQ(EscapeWith(job, 15020, origin), 1u);
  EXPECT_FALSE(job.device()->pageOffset.active);
}

TEST(Escape, CommentDropsQuotesAndControlBytes) {
  JobDevice job;
  job.device()->documentFlags |= kPageHasOutput | kPageOpen;
  EXPECT_EQ(Escape(job, 15023, "ab\"c", 4), 1u);
  pdlFlushOutput(job.device());
  EXPECT_EQ(job.TakeWritten(), "@PJL COMMENT abc\n");

  // From here the comment travels as an HP-GL/2 CO instruction instead of a PJL line, and the
  // first output also brings the language entry.
  job.device()->documentFlags |= kDocumentStarted;
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // \x1b. Of the six bytes, the escape, the newline and the quote are dropped, leaving aEb.
  EXPECT_EQ(Escape(job, 15023,
                   "a\x1b"
                   "E\nb\"",
                   6),
            1u);
  pdlFlushOutput(job.device());
  EXPECT_EQ(job.TakeWritten(), "@PJL ENTER LANGUAGE=PCL\n\x1b%0BCO\"aEb\"");

  // At most 256 bytes of the text are used.
  std::string longText(300, 'x');
  // Already being in HP-GL/2 keeps a language switch out of the expected bytes.
  job.core()->languageMode = LANG_HPGL2;
  EXPECT_EQ(Escape(job, 15023, longText.data(), ULONG(longText.size())), 1u);
  pdlFlushOutput(job.device());
  EXPECT_EQ(job.TakeWritten(), "CO\"" + std::string(256, 'x') + "\"");

  EXPECT_EQ(Escape(job, 15023, "x", 0), 0u);
  EXPECT_EQ(Escape(job, 15023, nullptr, 4), 0u);
}

TEST(Escape, PlayerCountersAreMirroredIntoTheSettings) {
  JobDevice job;
  // Points into the job's settings, so the reads below see what each escape has just stored there.
  const RuntimeSettings* runtime = RuntimePartOf(job.instance(), job.settings());
  EXPECT_EQ(EscapeWith(job, 15200, LONG(12)), 1u);
  EXPECT_EQ(runtime->iTotalPhysicalPages, 12);
  EXPECT_EQ(EscapeWith(job, 15201, LONG(6)), 1u);
  EXPECT_EQ(runtime->iTotalJobPages, 6);

  // The repeat number comes first, then the job page number; the 4 is what the instruction page
  // must later give back.
  LONG sheet[2] = {2, 4};
  EXPECT_EQ(EscapeWith(job, 15204, sheet), 1u);
  EXPECT_EQ(runtime->iRepeatNumber, 2);
  EXPECT_EQ(runtime->iJobPageNumber, 4);

  // An instruction page and back: the job page number returns.
  EXPECT_EQ(EscapeWith(job, 15203, LONG(3)), 1u);
  EXPECT_EQ(runtime->iInstructionPageNumber, 3);
  EXPECT_EQ(runtime->iJobPageNumber, 0);
  // Zero ends the instruction page. The job page number set aside on entering it is restored, and
  // -1 then marks that none is saved.
  EXPECT_EQ(EscapeWith(job, 15203, LONG(0)), 1u);
  EXPECT_EQ(runtime->iInstructionPageNumber, 0);
  EXPECT_EQ(runtime->iJobPageNumber, 4);
  EXPECT_EQ(job.device()->counters.savedJobPageNumber, -1);

  // The first word picks the meaning of the second: 0 sets the copy number, 1 the inserted blank
  // page, and 2 is refused.
  LONG copy[2] = {0, 3};
  EXPECT_EQ(EscapeWith(job, 15208, copy), 1u);
  EXPECT_EQ(runtime->iCopyNumber, 3);
  LONG blank[2] = {1, 1};
  EXPECT_EQ(EscapeWith(job, 15208, blank), 1u);
  EXPECT_EQ(runtime->iInsertedBlankPage, 1);
  LONG unknown[2] = {2, 9};
  EXPECT_EQ(EscapeWith(job, 15208, unknown), 0u);
}

TEST(Escape, ManualDuplexSendsEverythingSoFar) {
  JobDevice job;
  job.device()->documentFlags |= kPageHasOutput | kPageOpen;
  pdlWriteString(job.device(), LANG_PCL, "\x1b&l0H");
  EXPECT_EQ(Escape(job, 15202, nullptr, 0), 1u);
  std::string written = job.TakeWritten();
  // Stops the test here if too little was written, since size() - 128 would wrap around below.
  ASSERT_GE(written.size(), 128u);
  EXPECT_EQ(written.substr(written.size() - 128), std::string(128, '\0'));
}

// The answer is read from the banding state at the time of the call, so it may change on the same
// device.
TEST(Escape, PathSupportFollowsBanding) {
  JobDevice job;
  EXPECT_EQ(Escape(job, 15210, nullptr, 0), 0u);
  job.device()->counters.banding = TRUE;
  EXPECT_EQ(Escape(job, 15210, nullptr, 0), 1u);
}

// Four bytes are too few for a list header, so both font escapes report 0.
TEST(Escape, AMalformedFontListAddsNoFont) {
  JobDevice job;
  EXPECT_EQ(Escape(job, 15011, "data", 4), 0u);
  EXPECT_EQ(Escape(job, 15012, "data", 4), 0u);
}

}  // namespace
