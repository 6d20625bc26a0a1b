// The journal reader (shared/journal-reader.h) for the tests that write journals: its results as
// GoogleTest assertions, so that a failed read shows why beside the test's line.
#ifndef VELMAR_RECORDER_TESTING_JOURNAL_READER_H
#define VELMAR_RECORDER_TESTING_JOURNAL_READER_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/journal-reader.h"

namespace journal_tests {

using journal_reader::CarriesReplayMarker;
using journal_reader::Journal;
using journal_reader::JournalBitBlt;
using journal_reader::JournalPage;
using journal_reader::JournalPalette;
using journal_reader::JournalRecord;
using journal_reader::JournalSurface;
using journal_reader::PathChunk;
using journal_reader::PathRecordSize;
using journal_reader::PreDocumentEscape;
using journal_reader::Value;

// The result's own truth value decides. On a failure the text of why() goes into the assertion, so
// GoogleTest prints the reader's reason at the line that called the wrapper.
inline testing::AssertionResult AsAssertion(const journal_reader::ReadResult& result) {
  if (result) return testing::AssertionSuccess();
  return testing::AssertionFailure() << result.why();
}

// Success does not mean a finished document. A journal cut short after a whole record may read
// back too, so a test that needs a complete one also checks hasTrailer.
inline testing::AssertionResult ReadJournal(const std::string& bytes, Journal* journal) {
  return AsAssertion(journal_reader::ParseJournal(bytes, journal));
}

inline testing::AssertionResult DecodeSurface(const std::string& bytes, size_t at, size_t dataBytes,
                                              JournalSurface* surface) {
  return AsAssertion(journal_reader::ParseSurface(bytes, at, dataBytes, surface));
}

inline testing::AssertionResult DecodePathData(const std::string& bytes, size_t at,
                                               std::vector<PathChunk>* chunks, size_t* end) {
  return AsAssertion(journal_reader::ParsePathData(bytes, at, chunks, end));
}

inline testing::AssertionResult CheckDrawingRecords(const std::string& bytes,
                                                    const std::vector<JournalRecord>& records) {
  return AsAssertion(journal_reader::CheckDrawingReferences(bytes, records));
}

// The decoded path of a JR_PATH or kind-5 JR_CLIP record, which must decode.
inline std::vector<PathChunk> PathOf(const std::string& bytes, const JournalRecord& record) {
  std::vector<PathChunk> chunks;
  // A record's offset points at its type byte, so its head starts one byte later and the path data
  // follows the head. Whatever is not a JR_PATH is measured with the clip head, so pass no other
  // kind of record.
  size_t data = record.type == JR_PATH ? record.offset + 1 + sizeof(PathRecordHead)
                                       : record.offset + 1 + sizeof(ClipRecordHead);
  size_t end = 0;
  // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After a
  // failed decode the caller still gets the chunks as the reader left them.
  EXPECT_TRUE(DecodePathData(bytes, data, &chunks, &end));
  return chunks;
}

}  // namespace journal_tests

#endif
