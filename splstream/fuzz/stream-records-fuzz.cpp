// VelmarS's stream hooks on any job data: one VelmarS job per input on a printer with registered
// macro files and a capture file, as the tests set it up. The first byte chooses how the rest is
// cut into DrvSplWritePrinter buffers: 0 whole, else pieces of that many bytes.
//
// The printer, VelmarS and the spooler document VelmarS writes into are made once for the
// process, as a spooler keeps a printer's port open from job to job; each input is a job of its
// own (DrvSplStartDoc to DrvSplClose). What a job can leave behind is undone after it, so that
// every input meets the printer as the first one did: the capture file it may have written, and,
// after a job that held a record setting printer data, the printer's data and macro file. The
// document is ended and a new one started every kJobsPerDocument jobs, which bounds its spool
// and port files, and at once when it takes no more data.
#include <unistd.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "shared/stream-record.h"
#include "splstream/testing/stream-fixture.h"

namespace {

constexpr char16_t kMacroFile[] = u"C:\\macro-ten.bin";
constexpr char kMacroContent[] = "0123456789";
constexpr char16_t kCaptureFile[] = u"C:\\capture.pcl";
constexpr int kJobsPerDocument = 1024;

// One value of the printer's data as the printer was set up.
struct PrinterValue {
  std::u16string name;
  DWORD type;
  std::string data;
};

// Whether the stream holds the header of a record that sets printer data ({op 17, length,
// marker}), at any offset: the only way a job changes the printer's data.
bool MaySetPrinterData(const uint8_t* stream, size_t size) {
  const ULONG op = STREAM_OP_SET_PRINTER_DATA;
  for (size_t at = 0; at + 12 <= size; ++at) {
    if (memcmp(stream + at, &op, sizeof op) != 0) continue;
    if (memcmp(stream + at + 8, &kStreamRecordMarker, sizeof kStreamRecordMarker) == 0) return true;
  }
  return false;
}

class StreamHarness : public stream_tests::StreamJob {
 public:
  StreamHarness() {
    SetUp();
    WriteMacroFile();
    RegisterMacroFiles({kMacroFile});
    SetCaptureFile(kCaptureFile);
    values_ = PrinterValues();
    captureHostPath_ = stream_tests::HostFile(kCaptureFile);
    macroHostPath_ = stream_tests::HostFile(kMacroFile);
    StartDocument();
  }
  // Ends the document before the process's root is removed.
  void Finish() {
    if (jobId_) EndDocPrinter(printer_);
    jobId_ = 0;
  }

  // The stream written in buffers of `piece` bytes (the last one shorter), stopping at the
  // first write refused.
  void Print(const uint8_t* stream, size_t size, size_t piece) {
    if (jobs_++ == kJobsPerDocument || !DocumentTakesData()) {
      EndDocPrinter(printer_);
      StartDocument();
      jobs_ = 1;
    }
    if (HANDLE job = startDoc_(printer_, jobId_)) {
      for (size_t at = 0; at < size; at += piece) {
        DWORD bytes = DWORD(std::min(piece, size - at)), written = 0;
        if (!write_(job, const_cast<uint8_t*>(stream + at), bytes, &written) || written != bytes)
          break;
      }
      endDoc_(job);
      close_(job);
    }
    unlink(captureHostPath_.c_str());
    if (MaySetPrinterData(stream, size) && (PrinterChanged() || MacroFileChanged()))
      RestorePrinter();
  }
  void TestBody() override {}

 private:
  void StartDocument() {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Stream"), nullptr, const_cast<LPWSTR>(u"RAW")};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // A write of nothing: refused once the document takes no more data.
  bool DocumentTakesData() {
    DWORD written = 0;
    char nothing = 0;
    return jobId_ && WritePrinter(printer_, &nothing, 0, &written);
  }

  void WriteMacroFile() { stream_tests::WriteWindowsFile(kMacroFile, kMacroContent); }

  std::vector<PrinterValue> PrinterValues() {
    std::vector<PrinterValue> values;
    DWORD nameBytes = 0, dataBytes = 0;
    if (EnumPrinterDataW(printer_, 0, nullptr, 0, &nameBytes, nullptr, nullptr, 0, &dataBytes) !=
        ERROR_SUCCESS)
      return values;
    std::vector<WCHAR> name(nameBytes / sizeof(WCHAR) + 1);
    std::vector<BYTE> data(dataBytes + 1);
    for (DWORD index = 0;; ++index) {
      DWORD type = 0, nameSize = 0, dataSize = 0;
      if (EnumPrinterDataW(printer_, index, name.data(), DWORD(name.size() * sizeof(WCHAR)),
                           &nameSize, &type, data.data(), DWORD(data.size()),
                           &dataSize) != ERROR_SUCCESS)
        break;
      values.push_back({std::u16string(name.data()), type,
                        std::string(reinterpret_cast<const char*>(data.data()), dataSize)});
    }
    return values;
  }

  // Whether the printer's data is other than it was set up: a value added, or one of its own
  // changed.
  bool PrinterChanged() {
    WCHAR name[2];
    DWORD nameBytes = 0, type = 0, dataBytes = 0;
    BYTE data[1];
    if (EnumPrinterDataW(printer_, DWORD(values_.size()), name, sizeof name, &nameBytes, &type,
                         data, sizeof data, &dataBytes) != ERROR_NO_MORE_ITEMS)
      return true;
    std::vector<BYTE> current;
    for (const PrinterValue& value : values_) {
      current.resize(value.data.size() + 1);
      DWORD needed = 0;
      if (GetPrinterDataW(printer_, const_cast<LPWSTR>(value.name.c_str()), &type, current.data(),
                          DWORD(current.size()), &needed) != ERROR_SUCCESS ||
          type != value.type || needed != value.data.size() ||
          memcmp(current.data(), value.data.data(), needed) != 0)
        return true;
    }
    return false;
  }

  // Whether the macro file holds other than it was written with: a job that made it its capture
  // file for a while wrote it.
  bool MacroFileChanged() {
    std::string content = platform::testing::ReadHostFile(macroHostPath_);
    return content != kMacroContent;
  }

  // The printer's data and its macro file as they were set up: the values a job added deleted,
  // those it changed written back.
  void RestorePrinter() {
    for (const PrinterValue& value : PrinterValues()) {
      bool kept = std::any_of(values_.begin(), values_.end(),
                              [&](const PrinterValue& own) { return own.name == value.name; });
      if (!kept) DeletePrinterDataW(printer_, const_cast<LPWSTR>(value.name.c_str()));
    }
    for (const PrinterValue& value : values_)
      SetPrinterValue(value.name.c_str(), value.type, value.data);
    WriteMacroFile();
  }

  std::vector<PrinterValue> values_;
  std::string captureHostPath_;
  std::string macroHostPath_;
  // Jobs on the document. The first input starts a new one, so that the end of a document (the
  // spooler's and its print processor's) runs in the first input too, as it did when each
  // input had a document of its own.
  int jobs_ = kJobsPerDocument;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StreamHarness* harness = [] {
    auto* made = new StreamHarness;
    atexit([] { harness->Finish(); });
    return made;
  }();
  if (size < 1) return 0;
  harness->Print(data + 1, size - 1, data[0] ? data[0] : size);
  return 0;
}
