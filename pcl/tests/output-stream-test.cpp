// The output buffer: tagged records, their merging and flushing, writes larger than the buffer,
// untagged output, file-operation records and output failure.
#include <vector>

#include "pcl/tests/output-fixture.h"

using namespace output_tests;

namespace {

// Checks the exact bytes, and often the exact split into printer writes, that the output buffer
// produces. Data gathers behind a 12-byte header when the device is tagged, and alone when it is
// not; changing the data operation or writing a file operation starts another record in the same
// buffer. A flush, a lack of room or an oversized write sends what is pending. A failed write sets
// kOutputFailed, which later calls consult, so the order of failure and retry matters in those
// tests.
std::string Bytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  // Steps of 7 run through all 256 byte values before repeating, so shifted or dropped bytes show
  // up in a comparison.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

ULONG Write(OutputDevice& device, const std::string& bytes) {
  // LANG_RAW is entered without a sequence, so only the given bytes and any record headers appear.
  return pdlWriteDev(device.pdev(), LANG_RAW, bytes.data(), static_cast<ULONG>(bytes.size()));
}

TEST(OutputBuffer, TaggingFollowsTheModelsRuleAndItsSpoolerModule) {
  struct Case {
    const char* name;
    ModelChoice choice;
    BOOL tagged;
  };
  // Tagging needs three things together: a tagging record, a rule that holds, and a non-empty name
  // in the spooler module's row. The cases after the first take away one each.
  const Case cases[] = {
      {"rule holds, module named", {kRuleHolds, u"VelmarS.DLL"}, TRUE},
      {"rule fails", {kRuleFails, u"VelmarS.DLL"}, FALSE},
      {"no tagging record", {nullptr, u"VelmarS.DLL"}, FALSE},
      {"empty module row", {kRuleHolds, u""}, FALSE},
      {"no module row", {kRuleHolds, nullptr}, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputDevice device(c.choice);
    device.Open();
    EXPECT_EQ(device->output.tagged, c.tagged);
    // These defaults are set whether or not the device is tagged.
    EXPECT_EQ(device->output.currentDataOp, ULONG(STREAM_OP_JOB_DATA));
    EXPECT_EQ(device->output.streamLevel, 3);
    EXPECT_EQ(device->output.copyAfterSend, TRUE);
    for (LONG option : device->output.streamOptions) EXPECT_EQ(option, 1);
  }
}

TEST(OutputBuffer, HundredBytesFlushAsOneRecordOfOneWrite) {
  OutputDevice device;
  device.Open();
  std::string data = Bytes(100, 'a');
  EXPECT_EQ(Write(device, data), 100u);
  EXPECT_TRUE(device.writes.empty());
  // The flush request travels in the mode argument, with no data, and returns TRUE rather than a
  // byte count.
  EXPECT_EQ(pdlWriteDev(device.pdev(), kWriteDevFlush, nullptr, 0), ULONG(TRUE));
  ASSERT_EQ(device.writes.size(), 1u);
  EXPECT_EQ(device.writes[0].size(), 112u);
  EXPECT_EQ(device.writes[0], Header(STREAM_OP_JOB_DATA, 100) + data);
}

TEST(OutputBuffer, TaggedFlushOfAnEmptyBufferSendsItsHeader) {
  OutputDevice device;
  device.Open();
  EXPECT_TRUE(pdlFlushOutput(device.get()));
  ASSERT_EQ(device.writes.size(), 1u);
  // Opening a tagged buffer already places a header in it, so there is something to send even
  // before any data; an untagged flush would write nothing.
  EXPECT_EQ(device.writes[0], Header(STREAM_OP_JOB_DATA, 0));
}

TEST(OutputBuffer, PrinterDataGetsItsOwnRecordsByLevel) {
  struct Case {
    LONG level;
    ModelChoice choice;
    std::string expected;
  };
  const std::string job1 = "job1", font = "font", job2 = "j2";
  // At level 3 each change of data operation opens a record. At level 2 the selection has no
  // effect and 4 + 4 + 2 bytes merge into one job-data record of 10. Untagged output has no
  // records to split.
  const Case cases[] = {
      {3, {}, Header(15, 4) + job1 + Header(16, 4) + font + Header(15, 2) + job2},
      {2, {}, Header(15, 10) + job1 + font + job2},
      {3, {nullptr, u"VelmarS.DLL"}, job1 + font + job2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    OutputDevice device(c.choice);
    device.Open();
    // Has to follow Open, which sets the level to 3.
    pdlSetStreamLevel(device.get(), c.level);
    Write(device, job1);
    pdlSelectDataOp(device.get(), TRUE);
    pdlPutBytes(device.get(), 4, font.data());
    pdlSelectDataOp(device.get(), FALSE);
    pdlPutBytes(device.get(), 2, job2.data());
    pdlFlushOutput(device.get());
    EXPECT_EQ(device.AllWritten(), c.expected);
    // Only a selection that takes effect, tagged and at level 3, leaves the mode at PCL; otherwise
    // the zeroed mode stays.
    EXPECT_EQ(device->pdev.languageMode, c.level >= 3 && c.choice.taggingRule ? LANG_PCL : 0);
  }
}

TEST(OutputBuffer, WritesLargerThanTheBufferBypassIt) {
  struct Case {
    ModelChoice choice;
    std::vector<std::string> expected;
  };
  const std::string pending = Bytes(10, 'p'), large = Bytes(5000, 'L');
  // Pending bytes go first to keep the order, then the large block's header and its data as
  // separate writes, since the data is never copied into the buffer. A new header is then started,
  // and the final flush sends it with length 0. Untagged, that flush finds nothing to send.
  const Case cases[] = {
      {{}, {Header(15, 10) + pending, Header(15, 5000), large, Header(15, 0)}},
      {{nullptr, u"VelmarS.DLL"}, {pending, large}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.taggingRule ? "tagged" : "untagged");
    OutputDevice device(c.choice);
    device.Open();
    EXPECT_EQ(Write(device, pending), 10u);
    EXPECT_EQ(Write(device, large), 5000u);
    EXPECT_TRUE(pdlFlushOutput(device.get()));
    EXPECT_EQ(device.writes, c.expected);
  }
}

TEST(OutputBuffer, AWriteThatFillsTheBufferFlushesFirst) {
  // 12 bytes of header and 100 of data are in the buffer: 3,972 more make used + length + 12
  // exactly 4,096.
  struct Case {
    size_t second;
    std::vector<size_t> writeSizes;
  };
  // The second record needs its own 12-byte header: 112 + 12 + 3,971 is 4,095 and still fits,
  // while one byte more reaches 4,096 and sends the first record on its own.
  const Case cases[] = {
      {3971, {12 + 100 + 12 + 3971}},
      {3972, {12 + 100, 12 + 3972}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    OutputDevice device;
    device.Open();
    Write(device, Bytes(100, 'a'));
    // Selected before the write, so that when the buffer is flushed the new one opens directly
    // with a printer-data header and no empty job-data header.
    pdlSelectDataOp(device.get(), TRUE);
    std::string second = Bytes(c.second, 'b');
    EXPECT_EQ(pdlPutBytes(device.get(), ULONG(second.size()), second.data()), c.second);
    pdlFlushOutput(device.get());
    std::vector<size_t> sizes;
    for (const std::string& write : device.writes) sizes.push_back(write.size());
    EXPECT_EQ(sizes, c.writeSizes);
    // The stream is the same in both cases; only the split into writes differs.
    EXPECT_EQ(device.AllWritten(),
              Header(15, 100) + Bytes(100, 'a') + Header(16, ULONG(c.second)) + second);
  }
}

TEST(OutputBuffer, UntaggedOutputIsTheBytesAloneAndDropsFileOperations) {
  OutputDevice device({kRuleFails, u"VelmarS.DLL"});
  device.Open();
  std::u16string name = u"KEEP.PRN";
  // Counts the terminating null as well: (8 + 1) * 2 = 18 bytes.
  ULONG nameBytes = ULONG((name.size() + 1) * sizeof(char16_t));
  Write(device, "first");
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_SET_FILE_NAME, LONG(nameBytes),
                                 name.c_str()),
            0u);
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_OPEN_FILE, 0, nullptr), 0u);
  Write(device, "second");
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_CLOSE_FILE, 0, nullptr), 0u);
  // 11 bytes are already waiting, so 4,090 more overrun the buffer and the check also covers a
  // flush in the middle.
  Write(device, Bytes(4090, 'x'));
  Write(device, "third");
  pdlFlushOutput(device.get());
  EXPECT_EQ(device.AllWritten(), "firstsecond" + Bytes(4090, 'x') + "third");
  // Bytes 8 to 11 of a header are its marker, which must not appear in untagged output.
  EXPECT_EQ(device.AllWritten().find(Header(15, 0).substr(8)), std::string::npos);
}

TEST(OutputBuffer, FileOperationsBecomeRecordsOfTheirOwn) {
  OutputDevice device;
  device.Open();
  std::u16string name = u"KEEP.PRN";
  ULONG nameBytes = ULONG((name.size() + 1) * sizeof(char16_t));
  std::string nameData(reinterpret_cast<const char*>(name.c_str()), nameBytes);
  Write(device, "abc");
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_SET_FILE_NAME, LONG(nameBytes),
                                 name.c_str()),
            nameBytes);
  // The 7 is a parameter stored in the header's length field, not a data length. The return value
  // counts data bytes, so 0 here does not mean the record was refused.
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_OPEN_FILE, 7, nullptr), 0u);
  Write(device, "de");
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_DROP_KEPT_FILE, -1, nullptr), 0u);
  // A name op without a positive length carries that length and no data.
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_WRITE_FILE_SIZE, -3, nullptr), 0u);
  Write(device, "f");
  pdlFlushOutput(device.get());
  ASSERT_EQ(device.writes.size(), 1u);
  // Job data after a file operation needs a new job-data header; two file operations in a row have
  // no empty one between them. Negative parameters are stored as their unsigned bit pattern, -1 as
  // 0xFFFFFFFF.
  EXPECT_EQ(device.writes[0], Header(15, 3) + "abc" + Header(0, nameBytes) + nameData +
                                  Header(1, 7) + Header(15, 2) + "de" + Header(3, 0xFFFFFFFF) +
                                  Header(6, ULONG(-3)) + Header(15, 1) + "f");
}

TEST(OutputBuffer, StreamRecordsRefuseWhatCannotBeWrittenWhole) {
  OutputDevice device;
  device.Open();
  std::string name = Bytes(4085, 'n');
  // 4,085 bytes plus the 12-byte header make 4,097, one more than the buffer holds, and a record
  // is not split. A positive length with null data is refused as well.
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_SEND_NAMED_FILE, 4085, name.data()), 0u);
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_SEND_NAMED_FILE, 8, nullptr), 0u);
  EXPECT_TRUE(device.writes.empty());
  // The largest record flushes what is pending and fills the empty buffer.
  Write(device, "x");
  // 4,084 + 12 is exactly 4,096. The record takes the place of the header a flush would otherwise
  // start, so its own header comes first in the second write.
  EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_SEND_NAMED_FILE, 4084, name.data()),
            4084u);
  pdlFlushOutput(device.get());
  ASSERT_EQ(device.writes.size(), 2u);
  EXPECT_EQ(device.writes[0], Header(15, 1) + "x");
  EXPECT_EQ(device.writes[1], Header(5, 4084) + name.substr(0, 4084));
}

TEST(OutputBuffer, AFailedWriteStopsEveryLaterWrite) {
  // A failure counts even when the printer call leaves the last error at 0.
  for (ULONG lastError : {ULONG(0), ULONG(ERROR_WRITE_FAULT)}) {
    SCOPED_TRACE(lastError);
    OutputDevice device;
    device.Open();
    Write(device, "lost");
    device.failWrites = true;
    device.failError = lastError;
    EXPECT_EQ(pdlWriteDev(device.pdev(), kWriteDevFlush, nullptr, 0), 0u);
    EXPECT_TRUE(device->documentFlags & kOutputFailed);
    // The printer works again from here on, so the refusals below come from the failure flag
    // alone. They cover the buffered, direct, record and escape paths.
    device.failWrites = false;
    EXPECT_EQ(Write(device, "later"), 0u);
    EXPECT_EQ(Write(device, Bytes(5000, 'b')), 0u);
    EXPECT_EQ(pdlWriteStreamRecord(device.get(), STREAM_OP_OPEN_FILE, 0, nullptr), 0u);
    EXPECT_EQ(pdlWriteEscape(device.get(), "*tR", 300), 0u);
    EXPECT_FALSE(pdlFlushOutput(device.get()));
    EXPECT_TRUE(device.writes.empty());
  }
}

TEST(OutputBuffer, AFailedDirectWriteFailsTheWrite) {
  OutputDevice device;
  device.Open();
  device.failWrites = true;
  // Larger than the buffer, so the failure surfaces in this call instead of at a later flush.
  EXPECT_EQ(Write(device, Bytes(5000, 'b')), 0u);
  EXPECT_TRUE(device->documentFlags & kOutputFailed);
}

TEST(OutputBuffer, SuppressedOutputSucceedsWithoutBytes) {
  OutputDevice device;
  device.Open();
  device->documentFlags |= kOutputSuppressed;
  // Returns 1, not the 6 bytes offered, so a caller cannot compare the result with its length.
  // Nothing enters the buffer, and the flush sends just the header from opening.
  EXPECT_EQ(Write(device, "hidden"), 1u);
  EXPECT_TRUE(pdlFlushOutput(device.get()));
  EXPECT_EQ(device.AllWritten(), Header(15, 0));
}

TEST(OutputBuffer, ResetCarriesTheStreamStateButNotTheLevel) {
  OutputDevice oldDevice, newDevice({kRuleFails, u"VelmarS.DLL"});
  oldDevice.Open();
  newDevice.Open();
  // Options 11 and 13 land in slots 0 and 2. Option 12 is never set and keeps its default of 1,
  // and 14 changes none of the three slots.
  pdlSetStreamOption(oldDevice.get(), 11, 4);
  pdlSetStreamOption(oldDevice.get(), 13, 2);
  pdlSetStreamOption(oldDevice.get(), 14, 9);
  pdlSetStreamLevel(oldDevice.get(), 2);
  oldDevice->output.copyAfterSend = FALSE;
  oldDevice->output.textState = TRUE;
  // Set directly because at level 2 pdlSelectDataOp would leave the data in the job-data record.
  oldDevice->output.currentDataOp = STREAM_OP_PRINTER_DATA;
  Write(oldDevice, "pending");
  pdlCopyOutputState(newDevice.get(), oldDevice.get());
  // No flush is called here: copying the state sends the old device's pending bytes itself, before
  // the new device can write.
  EXPECT_EQ(oldDevice.AllWritten(), Header(15, 0) + Header(16, 7) + "pending");
  const PclOutputState& carried = newDevice->output;
  EXPECT_EQ(carried.streamOptions[0], 4);
  EXPECT_EQ(carried.streamOptions[1], 1);
  EXPECT_EQ(carried.streamOptions[2], 2);
  EXPECT_EQ(carried.copyAfterSend, FALSE);
  EXPECT_EQ(carried.textState, TRUE);
  EXPECT_EQ(carried.currentDataOp, ULONG(STREAM_OP_PRINTER_DATA));
  // The new device's own rule fails, so tagging can only have come from the old one. The level
  // goes back to 3 although the old device had 2.
  EXPECT_EQ(carried.tagged, TRUE);
  EXPECT_EQ(carried.streamLevel, 3);
  // The new device's buffer opens a printer-data record for the next bytes.
  Write(newDevice, "next");
  pdlFlushOutput(newDevice.get());
  EXPECT_EQ(newDevice.AllWritten(), Header(15, 0) + Header(16, 4) + "next");
}

TEST(OutputBuffer, FreeingClearsTheState) {
  OutputDevice device;
  device.Open();
  pdlFreeOutputBuffer(device.get());
  EXPECT_EQ(device->output.buffer, nullptr);
  EXPECT_EQ(device->output.tagged, FALSE);
  EXPECT_EQ(device->output.bufferSize, 0u);
  // Without a buffer a write returns 0. The fixture's destructor frees the buffer again, so
  // freeing must work a second time.
  EXPECT_EQ(Write(device, "x"), 0u);
}

}  // namespace
