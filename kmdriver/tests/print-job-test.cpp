// A job from an application to the port on a printer of each model: GDI loads VelmarKX through
// the engine's driver host, the kernel instance of the model is built, the PCL core prints the
// document as its stream records, and VelmarS hands the plain stream to the port; without the
// spooler-side module the records themselves reach the port.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <platform/engine.h>
#include <platform/gdi.h>
#include <platform/root.h>
#include <platform/spooler.h>
#include <platform/testing.h>

#include "pcl/testing/model-streams.h"
#include "settings/model/model-data.h"
#include "printerui/testing/driver-fixture.h"
#include "shared/core-pdev.h"

namespace {

constexpr char16_t kVelmarP[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarP.DLL";
constexpr ULONG kStreamMagic = 0xADD1;
constexpr ULONG kJobDataOp = 15;

// The PCL core's device writer, from the module the graphics DLL loaded.
class CoreWriter {
 public:
  CoreWriter() : image_(EngLoadImage(const_cast<LPWSTR>(kVelmarP))) {
    if (image_)
      write_ = reinterpret_cast<CoreDeviceWriter>(
          EngFindImageProcAddress(image_, const_cast<LPSTR>("_pdlWriteDev@16")));
  }
  ~CoreWriter() {
    if (image_) EngUnloadImage(image_);
  }
  CoreDeviceWriter get() const { return write_; }

 private:
  HANDLE image_ = nullptr;
  CoreDeviceWriter write_ = nullptr;
};

// The 12-byte record header the core writes in front of job data.
std::string JobDataHeader(ULONG length) {
  ULONG words[3] = {kJobDataOp, length, kStreamMagic};
  return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

// Whether `stream` is a whole sequence of records, each a header with the magic and its data.
bool IsRecordStream(const std::string& stream) {
  size_t at = 0;
  while (at + 12 <= stream.size()) {
    ULONG words[3];
    memcpy(words, stream.data() + at, sizeof words);
    if (words[2] != kStreamMagic) return false;
    at += 12;
    // Records that carry data: job data, printer data and the file-name records.
    bool carriesData = words[0] == 0 || (words[0] >= 5 && words[0] <= 8) || words[0] == 15 ||
                       words[0] == 16 || words[0] == 17 || words[0] == 18;
    if (carriesData && static_cast<LONG>(words[1]) > 0) at += words[1];
  }
  return at == stream.size();
}

// Prints `pages` pages on `printer`, running `onFirstPage` with the device of the first page; the
// port file's bytes.
std::string PrintPages(const std::u16string& printer, int pages,
                       const std::function<void(CorePdev*)>& onFirstPage = {}) {
  const std::string port = driver_tests::ModelPortFile();
  std::remove(port.c_str());
  HDC dc = CreateDCW(u"winspool", printer.c_str(), nullptr, nullptr);
  EXPECT_NE(dc, nullptr) << GetLastError();
  if (!dc) return {};
  DOCINFOW document{sizeof(DOCINFOW), u"Known bytes", nullptr, nullptr, 0};
  EXPECT_GT(StartDocW(dc, &document), 0) << GetLastError();
  for (int page = 0; page < pages; ++page) {
    EXPECT_GT(StartPage(dc), 0) << GetLastError();
    if (page == 0 && onFirstPage) {
      auto* device = reinterpret_cast<CorePdev*>(platform::gdi::DriverDeviceOf(dc));
      EXPECT_NE(device, nullptr);
      if (device) onFirstPage(device);
    }
    EXPECT_GT(EndPage(dc), 0) << GetLastError();
  }
  EXPECT_GT(EndDoc(dc), 0) << GetLastError();
  EXPECT_TRUE(DeleteDC(dc));
  // The last device is gone: the graphics DLL tore down its instances.
  EXPECT_EQ(platform::engine::LivePoolBlocks(platform::engine::PoolTag("Dmin")), 0u);
  return platform::testing::ReadHostFile(port);
}

// Prints one page on `printer` with the known bytes written through the core's device writer,
// each flushed before and after so that they are one job-data record of their own; the port
// file's bytes.
std::string PrintKnownPage(const std::u16string& printer, const std::string& known) {
  return PrintPages(printer, 1, [&](CorePdev* device) {
    CoreWriter writer;
    ASSERT_NE(writer.get(), nullptr);
    EXPECT_EQ(device->dwSignature, kCorePdevSignature);
    EXPECT_EQ(device->iPdevMode, ULONG(kCorePdevDirect));
    constexpr ULONG kFlush = 7;
    auto size = static_cast<ULONG>(known.size());
    writer.get()(device, kFlush, nullptr, 0);
    EXPECT_EQ(writer.get()(device, 0, known.data(), size), size);
    writer.get()(device, kFlush, nullptr, 0);
  });
}

void ForgetSpoolerModule(const std::u16string& printer) {
  HANDLE handle = driver_tests::OpenModelPrinter(printer.c_str(), PRINTER_ALL_ACCESS);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(DeletePrinterDataW(handle, const_cast<LPWSTR>(u"SPLUserModePrinterDriver")),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(handle);
}

// Adds a printer of a model, named `name` and the model's number.
std::u16string AddPrinter(std::u16string name, int model) {
  name.push_back(char16_t(u'1' + model));
  driver_tests::AddModelPrinter(name.c_str(), kModelTable[model].name);
  return name;
}

const std::string kKnown = "\x1b%-12345X@PJL COMMENT known bytes\r\n";
const std::string kStreamMagicBytes("\xd1\xad\x00\x00", 4);

TEST(PrintJob, AJobOnEachModelReachesThePortThroughTheSpoolerSideModule) {
  for (int model = 0; model < kModelCount; ++model) {
    SCOPED_TRACE(model);
    std::u16string printer = AddPrinter(u"Desk ", model);
    if (HasFatalFailure()) return;

    // VelmarS takes the records apart: the port gets the plain PJL and PCL stream.
    std::string output = PrintKnownPage(printer, kKnown);
    EXPECT_EQ(output.rfind("\x1b%-12345X@PJL", 0), 0u);
    EXPECT_NE(output.find(kKnown), std::string::npos);
    EXPECT_EQ(output.find(kStreamMagicBytes), std::string::npos);
  }
}

TEST(PrintJob, EmptyPagesReachThePortAsExactlyThePlainStream) {
  // The expected stream is the models' commands written out, as the script tests check them on
  // the core alone: no record header and nothing else may reach the port.
  const std::string expected = model_streams::ExpectedEmptyPagesJob(
      model_streams::ExpectedJobStart(model_streams::kSimplex, ""), "\x1b&l1X", 2);
  for (int model = 0; model < kModelCount; ++model) {
    SCOPED_TRACE(model);
    std::u16string printer = AddPrinter(u"Empty ", model);
    if (HasFatalFailure()) return;
    EXPECT_EQ(PrintPages(printer, 2), expected);
  }
}

TEST(PrintJob, WithoutTheSpoolerSideModuleThePortGetsTheCoresRecords) {
  for (int model = 0; model < kModelCount; ++model) {
    SCOPED_TRACE(model);
    std::u16string printer = AddPrinter(u"Plain ", model);
    if (HasFatalFailure()) return;
    ForgetSpoolerModule(printer);

    std::string output = PrintKnownPage(printer, kKnown);
    EXPECT_NE(output.find(JobDataHeader(static_cast<ULONG>(kKnown.size())) + kKnown),
              std::string::npos);
    EXPECT_TRUE(IsRecordStream(output));
  }
}

}  // namespace
