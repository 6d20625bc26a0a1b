// Named files and printer data: a record acts only on the files the printer's macro manager
// registered and only on the job's own printer.
#include "splstream/testing/stream-fixture.h"

#include <unistd.h>

namespace stream_tests {
namespace {

constexpr char16_t kMacroFile[] = u"C:\\macro.bin";
constexpr char16_t kSecretFile[] = u"C:\\WINDOWS\\secret.txt";
constexpr char16_t kCaptureFile[] = u"C:\\capture.pcl";

std::string Named(ULONG op, const std::u16string& name) { return DataRecord(op, WideBytes(name)); }

bool Exists(const std::u16string& path) { return access(HostFile(path).c_str(), F_OK) == 0; }

class StreamFiles : public StreamJob {
 protected:
  void SetUp() override {
    StreamJob::SetUp();
    WriteWindowsFile(kMacroFile, "macro");
    WriteWindowsFile(kSecretFile, "secret");
    RegisterMacroFiles({kMacroFile});
  }

  std::string ReadPrinterValue(const char16_t* name, DWORD* type) {
    BYTE data[256];
    DWORD size = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), type, data, sizeof data, &size) !=
        ERROR_SUCCESS)
      return "<none>";
    return std::string(reinterpret_cast<const char*>(data), size);
  }
};

TEST_F(StreamFiles, OnlyRegisteredMacroFilesAreRead) {
  const std::u16string refused[] = {kSecretFile, u"C:\\WINDOWS\\..\\macro.bin\\..\\x",
                                    u"C:\\macro.bin.old"};
  for (const std::u16string& name : refused) {
    for (ULONG op : {5u, 6u, 8u, 18u}) {
      SCOPED_TRACE(op);
      EXPECT_EQ(PrintPieces({Named(op, name) + JobData("|")}), "|");
    }
    std::string sizePlus = DataRecord(7, WideBytes(name, false) + LittleEndian(1));
    EXPECT_EQ(PrintPieces({sizePlus + JobData("|")}), "|");
  }
  // The same path written another way names the registered file.
  EXPECT_EQ(PrintPieces({Named(5, u"C:\\WINDOWS\\..\\MACRO.BIN")}), "macro");
}

TEST_F(StreamFiles, AMacroListThatBreaksOffEndsTheListThere) {
  std::string list = MacroList({u"C:\\first.bin", kMacroFile});
  // The first record's path offset points past its record: nothing after it is read.
  std::string broken = list;
  broken[12] = '\xF0';
  SetPrinterValue(u"MacroData", REG_BINARY, broken);
  EXPECT_EQ(PrintPieces({Named(5, kMacroFile)}), "");
  SetPrinterValue(u"MacroData", REG_BINARY, list);
  EXPECT_EQ(PrintPieces({Named(5, kMacroFile)}), "macro");
  // A list cut off inside a record.
  SetPrinterValue(u"MacroData", REG_BINARY, list.substr(0, 30));
  EXPECT_EQ(PrintPieces({Named(5, u"C:\\first.bin")}), "");
}

TEST_F(StreamFiles, OnlyThePrintersCaptureFileIsWritten) {
  SetCaptureFile(kCaptureFile);
  std::string capture = Named(0, kCaptureFile) + Record(1, 0) + JobData("captured") + Record(2, 0) +
                        JobData("printed");
  for (const NamedSplitter& splitter : kSplitters) {
    SCOPED_TRACE(splitter.name);
    EXPECT_EQ(PrintPieces(splitter.split(capture)), "printed");
    EXPECT_EQ(platform::testing::ReadHostFile(HostFile(kCaptureFile)), "captured");
  }

  // Any other file is refused: the open makes no file and the job data meant for it fails the
  // job.
  std::string other = Named(0, kSecretFile) + Record(1, 0) + JobData("overwritten");
  HANDLE job = StartJob();
  EXPECT_FALSE(WritePieces(job, {other}));
  EXPECT_EQ(FinishJob(job), "");
  EXPECT_EQ(platform::testing::ReadHostFile(HostFile(kSecretFile)), "secret");
  EXPECT_FALSE(Exists(u"C:\\WINDOWS\\new.txt"));
  job = StartJob();
  EXPECT_FALSE(WritePieces(job, {Named(0, u"C:\\WINDOWS\\new.txt") + Record(1, 0) + JobData("x")}));
  FinishJob(job);
  EXPECT_FALSE(Exists(u"C:\\WINDOWS\\new.txt"));
}

TEST_F(StreamFiles, SetPrinterDataOnlyOnTheJobsOwnPrinter) {
  auto setData = [](const std::u16string& value, const std::u16string& printer,
                    const std::string& bytes) {
    return DataRecord(17, WideBytes(value) + WideBytes(printer) + bytes);
  };
  EXPECT_EQ(PrintPieces({setData(u"Counter", u"stream printer", "\x01\x02") + JobData("x")}), "x");
  DWORD type = 0;
  EXPECT_EQ(ReadPrinterValue(u"Counter", &type), "\x01\x02");
  EXPECT_EQ(type, DWORD(REG_BINARY));

  spooler_tests::AddPrinterOnDriver(u"Other Printer", spooler_tests::kDriverName);
  EXPECT_EQ(PrintPieces({setData(u"Stolen", u"Other Printer", "\x03")}), "");
  HANDLE other = spooler_tests::OpenTestPrinter(u"Other Printer", PRINTER_ALL_ACCESS);
  ASSERT_NE(other, nullptr);
  DWORD size = 0;
  EXPECT_EQ(GetPrinterDataW(other, const_cast<LPWSTR>(u"Stolen"), &type, nullptr, 0, &size),
            DWORD(ERROR_FILE_NOT_FOUND));
  ClosePrinter(other);

  // Names that do not end within the record set nothing.
  std::string cut = DataRecord(17, WideBytes(u"Cut") + WideBytes(kPrinterName, false));
  EXPECT_EQ(PrintPieces({cut + JobData("y")}), "y");
  EXPECT_EQ(ReadPrinterValue(u"Cut", &type), "<none>");
  // An empty value is a value of no bytes.
  EXPECT_EQ(PrintPieces({setData(u"Empty", kPrinterName, "")}), "");
  EXPECT_EQ(ReadPrinterValue(u"Empty", &type), "");
}

}  // namespace
}  // namespace stream_tests
