// The tagged-record reader: every op's result at the port, the same result however the stream is
// split, kept temporary files, and streams that break the format.
#include "splstream/testing/stream-fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <platform/user.h>

namespace stream_tests {
namespace {

constexpr char16_t kMacroFile[] = u"C:\\macro-ten.bin";
constexpr char16_t kLargeMacroFile[] = u"C:\\MACROS-258.BIN";
constexpr char16_t kCaptureFile[] = u"C:\\capture.pcl";

// The temporary files VelmarS made ("KRL....TMP") that are still on disk.
int TemporaryFileCount() {
  WCHAR path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  DIR* directory = opendir(HostFile(path).c_str());
  int count = 0;
  if (!directory) return 0;
  while (dirent* entry = readdir(directory))
    if (strncasecmp(entry->d_name, "KRL", 3) == 0) ++count;
  closedir(directory);
  return count;
}

class StreamRecords : public StreamJob {
 protected:
  void SetUp() override {
    StreamJob::SetUp();
    WriteWindowsFile(kMacroFile, "0123456789");
    WriteWindowsFile(kLargeMacroFile, std::string(258, 'm'));
    RegisterMacroFiles({kMacroFile, kLargeMacroFile});
  }
};

std::string Named(ULONG op, const std::u16string& name) { return DataRecord(op, WideBytes(name)); }

TEST_F(StreamRecords, EachOpWritesItsResult) {
  std::string unterminated = WideBytes(kMacroFile, false);
  ExpectPortsHoweverSplit({
      {"job data", JobData("abc"), "abc"},
      {"printer data", DataRecord(16, "pd"), "pd"},
      {"an empty job-data record", Record(15, 0) + JobData("x"), "x"},
      {"op 5 sends the named file", Named(5, kMacroFile), "0123456789"},
      {"op 5 with another case of the name", Named(5, u"c:\\MACRO-TEN.BIN"), "0123456789"},
      {"op 6 writes the size", Named(6, kMacroFile), "10"},
      {"op 7 adds the addend", DataRecord(7, unterminated + LittleEndian(ULONG(-2))), "8"},
      {"op 7 adds a positive addend", DataRecord(7, unterminated + LittleEndian(5)), "15"},
      {"op 8 writes four bytes", Named(8, kLargeMacroFile), std::string("\x02\x01\x00\x00", 4)},
      {"op 18 copies the file", Named(18, kMacroFile), "0123456789"},
      {"op 6 without data", Record(6, ULONG(-1)) + JobData("x"), "x"},
      {"op 7 too short for its addend", DataRecord(7, "ab") + JobData("x"), "x"},
      {"ops 10-14 and 19 carry no data",
       Record(10, 3) + Record(14, 99) + Record(19, 5) + JobData("x"), "x"},
      {"a missing file is absent", Named(5, u"C:\\none.bin") + Named(6, u"C:\\none.bin"), ""},
  });
}

TEST_F(StreamRecords, AKeptFileIsSizedSentAndDeletedAtClose) {
  const std::string stream = Record(0, 0) + Record(1, 0) + JobData("abc") + Record(2, 0) +
                             Record(9, 1) + Record(4, 1);
  for (const NamedSplitter& splitter : kSplitters) {
    SCOPED_TRACE(splitter.name);
    HANDLE job = StartJob();
    ASSERT_TRUE(WritePieces(job, splitter.split(stream)));
    EXPECT_EQ(TemporaryFileCount(), 1);
    EXPECT_EQ(FinishJob(job), "3abc");
    EXPECT_EQ(TemporaryFileCount(), 0);
  }
}

TEST_F(StreamRecords, KeptFilesAreDroppedByIndex) {
  auto kept = [](const std::string& data) { return Record(1, 0) + JobData(data) + Record(2, 0); };
  struct Case {
    const char* name;
    std::string ops;
    std::string port;
  };
  // Three kept files "a", "bb", "ccc", then the ops, then the sizes of kept files 1, 2 and the
  // last; sizes of files that are gone are left out.
  const std::string sizes = Record(9, 1) + Record(9, 2) + Record(9, ULONG(-1));
  const Case cases[] = {
      {"none dropped", "", "123"},
      {"the first", Record(3, 1), "233"},
      {"the last", Record(3, ULONG(-1)), "122"},
      {"all", Record(3, ULONG(-2)), ""},
      {"one past the last is ignored", Record(3, 4), "123"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(PrintPieces({kept("a") + kept("bb") + kept("ccc") + test.ops + sizes}), test.port);
    EXPECT_EQ(TemporaryFileCount(), 0);
  }
}

TEST_F(StreamRecords, AnEmptyOrNegativeNameOpensATemporaryFile) {
  SetCaptureFile(kCaptureFile);
  // The core names no file with -1.
  for (ULONG length : {ULONG(0), ULONG(-1), ULONG(-4)}) {
    SCOPED_TRACE(static_cast<LONG>(length));
    std::string stream = Named(0, kCaptureFile) + Record(0, length) + Record(1, 0) +
                         JobData("temp") + Record(2, 0) + Record(4, ULONG(-1));
    EXPECT_EQ(PrintPieces({stream}), "temp");
    EXPECT_NE(access(HostFile(kCaptureFile).c_str(), F_OK), 0);
  }
}

TEST_F(StreamRecords, ASendEndsWritingToTheFile) {
  // Job data after a send goes to the printer; the file that was being written is kept, and
  // its data is not lost.
  std::string stream = Record(1, 0) + JobData("kept") + Named(5, kMacroFile) + JobData("!") +
                       Record(4, ULONG(-1));
  EXPECT_EQ(PrintPieces({stream}), "0123456789!kept");
  EXPECT_EQ(TemporaryFileCount(), 0);
}

TEST_F(StreamRecords, DataForAClosedFileGoesToThePrinterAndLargeRecordsArriveWhole) {
  // A job-data record larger than the writer's buffer comes as a header write and a data write.
  std::string big(5000, 'b');
  for (const NamedSplitter& splitter : kSplitters) {
    SCOPED_TRACE(splitter.name);
    std::vector<std::string> pieces = splitter.split(JobData("head"));
    pieces.push_back(Record(15, 5000));
    pieces.push_back(big);
    pieces.push_back(JobData("tail"));
    EXPECT_EQ(PrintPieces(pieces), "head" + big + "tail");
  }
}

TEST_F(StreamRecords, AStreamThatBreaksTheFormatStopsWithAnError) {
  std::string badMagic = Record(15, 3, "abc");
  badMagic[8] = 0;
  struct Case {
    const char* name;
    std::string stream;
  };
  const Case cases[] = {
      {"a later header of another magic", JobData("ok") + badMagic + JobData("never")},
      {"job data of 2 GiB or more", JobData("ok") + Record(15, 0x80000000u) + JobData("never")},
      {"a name record of more than 1 MiB", JobData("ok") + Record(0, 0x200000u) + "never"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HANDLE job = StartJob();
    DWORD written = 0;
    SetLastError(0);
    EXPECT_FALSE(write_(job, const_cast<char*>(test.stream.data()),
                        static_cast<DWORD>(test.stream.size()), &written));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(written, 14u);  // the first record
    // Nothing more of the job is taken.
    EXPECT_FALSE(WritePieces(job, {JobData("later")}));
    EXPECT_EQ(FinishJob(job), "ok");
  }
}

TEST_F(StreamRecords, ARecordCutOffAtTheEndOfTheJobIsDropped) {
  EXPECT_EQ(PrintPieces({JobData("ok") + Record(15, 10) + "part"}), "ok");
  EXPECT_EQ(PrintPieces({JobData("ok") + Record(15, 10).substr(0, 7)}), "ok");
}

TEST_F(StreamRecords, ATemporaryFileThatCannotBeMadeShowsTheErrorBox) {
  WCHAR temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  ASSERT_EQ(rmdir(HostFile(temp).c_str()), 0);
  HANDLE job = StartJob();
  // The job goes on without the file: the job data meant for it fails.
  EXPECT_FALSE(WritePieces(job, {Record(1, 0) + JobData("lost")}));
  EXPECT_EQ(FinishJob(job), "");
  std::vector<platform::user::RecordedMessageBox> boxes = platform::user::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"GetLastError");
  EXPECT_EQ(boxes[0].style, UINT(MB_ICONINFORMATION));
}

}  // namespace
}  // namespace stream_tests
