// The journal channel: the 16 KB buffer, direct writes of larger blocks, the sticky write error,
// memory mode, the record type that opens a page, and the module heap's resize.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorder/testing/journal-device.h"
#include "shared/journal-format.h"

namespace {

using journal_tests::JournalDevice;

std::string Filled(size_t bytes, char fill) { return std::string(bytes, fill); }

LONG Write(JournalDevice& device, const std::string& bytes) {
  return jfWriteBytes(device.core(), bytes.data(), ULONG(bytes.size()));
}

TEST(JournalWriter, BlocksUpToTheBufferAreBufferedLargerOnesGoDirectly) {
  struct Case {
    const char* name;
    size_t before;  // bytes already buffered
    size_t block;
    // Sizes of the writes made before the flush, in order; empty means the block still sits in the
    // buffer.
    std::vector<size_t> writesAfterBlock;  // the spooler writes the block caused
    ULONG fillAfterBlock;
  };
  // With 10000 bytes buffered, another 10000 first use the 6384 bytes of room, the full 16384 go
  // out as one write, and 3616 stay behind. A direct block has to push out what is buffered ahead
  // of it, hence 10 and then 16385, or the bytes would reach the spooler out of order. A buffer
  // filled exactly, by 384 and 16000, is not yet written.
  const Case kCases[] = {
      {"exactly the buffer into an empty one", 0, 16384, {}, 16384},
      {"one byte more than the buffer", 0, 16385, {16385}, 0},
      {"one byte more after buffered bytes", 10, 16385, {10, 16385}, 0},
      {"filling the buffer across its end", 10000, 10000, {16384}, 3616},
      {"exactly the room left", 384, 16000, {}, 16384},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    JournalDevice device;
    if (test.before) {
      ASSERT_EQ(Write(device, Filled(test.before, 'a')), 0);
    }
    EXPECT_TRUE(device.writes.empty());
    ASSERT_EQ(Write(device, Filled(test.block, 'b')), 0);
    std::vector<size_t> sizes;
    for (const std::string& write : device.writes) sizes.push_back(write.size());
    EXPECT_EQ(sizes, test.writesAfterBlock);
    EXPECT_EQ(device.state()->bufferFill, test.fillAfterBlock);
    // The running count counts bytes as they enter the buffer.
    EXPECT_EQ(device.state()->runningByteCount, test.before + test.block);
    ASSERT_EQ(jfFlushBuffer(device.core()), 0);
    EXPECT_EQ(device.Written(), Filled(test.before, 'a') + Filled(test.block, 'b'));
  }
}

TEST(JournalWriter, NothingIsWrittenForNoBytes) {
  JournalDevice device;
  // A null pointer counts as no bytes even with a length of 5, and is a success, not an error.
  EXPECT_EQ(jfWriteBytes(device.core(), nullptr, 5), 0);
  EXPECT_EQ(jfWriteBytes(device.core(), "x", 0), 0);
  EXPECT_EQ(device.state()->runningByteCount, 0u);
  EXPECT_EQ(jfFlushBuffer(device.core()), 0);
  EXPECT_TRUE(device.writes.empty());
}

TEST(JournalWriter, TheFirstFailedWriteIsStickyAndEndsTheJournal) {
  struct Case {
    const char* name;
    size_t block;  // a direct block fails at once; a buffered one at its flush
  };
  const Case kCases[] = {{"a direct block", 20000}, {"a buffered block", 100}};
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    JournalDevice device;
    device.failFromWrite = 0;
    LONG first = Write(device, Filled(test.block, 'a'));
    // The 100 bytes are merely buffered, so their failure first shows at the flush; the 20000
    // bytes go out directly and fail in the write itself.
    if (test.block <= 16384) first = jfFlushBuffer(device.core());
    EXPECT_EQ(first, ERROR_WRITE_FAULT);
    EXPECT_EQ(device.state()->stickyError, ERROR_WRITE_FAULT);
    size_t attempts = device.writeAttempts;
    ULONG running = device.state()->runningByteCount;
    // The spooler would take these now; the journal is cut short all the same.
    device.failFromWrite = size_t(-1);
    // Each of these calls has to return the stored error before it touches the running count or
    // the spooler; otherwise later bytes would follow a journal that has already lost some.
    EXPECT_EQ(Write(device, Filled(20000, 'b')), ERROR_WRITE_FAULT);
    EXPECT_EQ(jfWriteRecordType(device.core(), JR_ENDPAGE), ERROR_WRITE_FAULT);
    EXPECT_EQ(jfFlushBuffer(device.core()), ERROR_WRITE_FAULT);
    EXPECT_EQ(device.writeAttempts, attempts);
    EXPECT_EQ(device.state()->runningByteCount, running);
    EXPECT_TRUE(device.writes.empty());
  }
}

TEST(JournalWriter, MemoryModeCollectsBytesOutsideTheJournal) {
  JournalDevice device;
  JobFinishingState* state = device.state();
  state->memoryMode = TRUE;
  ASSERT_EQ(Write(device, "abc"), 0);
  ASSERT_EQ(jfWriteRecordType(device.core(), JR_FONT), 0);
  ASSERT_EQ(Write(device, Filled(20000, 'd')), 0);
  // 3 bytes of text, 1 record type byte and 20000 more: a block above the buffer size is collected
  // too instead of going directly to the spooler.
  ASSERT_EQ(state->memoryBytes, 20004u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(state->memoryBlock), state->memoryBytes),
            "abc\x0b" + Filled(20000, 'd'));
  EXPECT_EQ(state->runningByteCount, 0u);
  EXPECT_EQ(state->bufferFill, 0u);
  EXPECT_TRUE(device.writes.empty());
  EXPECT_FALSE(state->pageOpen);
  state->memoryMode = FALSE;
  ASSERT_EQ(Write(device, "e"), 0);
  // The count starts with this one byte; had the 20004 collected bytes been counted, offsets taken
  // from it would lie past the journal's real end.
  EXPECT_EQ(state->runningByteCount, 1u);
}

TEST(JournalWriter, OnlyRecordsOfAStartedDocumentOpenAPage) {
  struct Case {
    const char* name;
    bool started;
    BYTE type;
    bool opensPage;
  };
  const Case kCases[] = {
      {"a drawing record of a started document", true, JR_ESCAPE, true},
      {"the end of a page", true, JR_ENDPAGE, true},
      {"the page index", true, JR_PAGEINDEX, false},
      {"the finishing record", true, JR_FINISHING, false},
      {"a record before the document started", false, JR_ESCAPE, false},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    JournalDevice device;
    JobFinishingState* state = device.state();
    if (test.started) state->documentFlags |= kJournalDocumentStarted;
    // Plain bytes ahead of the record must not open a page; these 5 and the type byte make the 6
    // checked below.
    ASSERT_EQ(Write(device, "12345"), 0);
    ASSERT_EQ(jfWriteRecordType(device.core(), test.type), 0);
    // An end-of-page record opens a page as well, which is how a page without drawing still gets
    // its entry; the page index and finishing records belong to no page and must not add one.
    EXPECT_EQ(bool(state->pageOpen), test.opensPage);
    ASSERT_EQ(state->pageHead != nullptr, test.opensPage);
    // The page begins with the record that opened it.
    if (test.opensPage) {
      EXPECT_EQ(state->pageHead, state->pageTail);
    }
    EXPECT_EQ(state->runningByteCount, 6u);
  }
}

TEST(JournalWriter, HeapResizeKeepsTheContents) {
  JournalDevice device;
  LONG blocks = pdlHeapBlocksInUse();
  auto* block = static_cast<BYTE*>(jfHeapRealloc(nullptr, 40));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 40; ++i) block[i] = BYTE(i);
  // Growing in place into the free block behind it.
  void* neighbour = pdlAlloc(64);
  // Leaves a free block behind the 40 bytes, so growing to 100 needs no move and the address must
  // stay the same.
  pdlFree(neighbour);
  auto* grown = static_cast<BYTE*>(jfHeapRealloc(block, 100));
  EXPECT_EQ(grown, block);
  // Growing beyond the neighbours moves the block.
  void* fence = pdlAlloc(16);
  auto* moved = static_cast<BYTE*>(jfHeapRealloc(grown, 5000));
  ASSERT_NE(moved, nullptr);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(moved[i], BYTE(i));
  // Shrinking stays in place.
  EXPECT_EQ(jfHeapRealloc(moved, 8), moved);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(moved[i], BYTE(i));
  EXPECT_EQ(pdlBlockPayloadSize(moved), 8u);
  // Size 0 frees.
  EXPECT_EQ(jfHeapRealloc(moved, 0), nullptr);
  pdlFree(fence);
  EXPECT_EQ(pdlHeapBlocksInUse(), blocks);
  // A block not of the heap is left alone.
  BYTE outside[32] = {};
  // Passing the middle of the array keeps the 16 bytes in front of the pointer inside the test's
  // own memory, should the heap look for a block header there.
  EXPECT_EQ(jfHeapRealloc(outside + 16, 64), nullptr);
}

}  // namespace
