// What VelmarS's tests share: a printer on a file port with a job started on it, VelmarS loaded
// from the driver directory of the test's root with its hooks, and the tagged records the PCL core
// writes, built by hand.
#ifndef VELMAR_SPLSTREAM_TESTING_STREAM_FIXTURE_H
#define VELMAR_SPLSTREAM_TESTING_STREAM_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <platform/root.h>
#include <platform/testing.h>

#include <platform/testing-spooler.h>

namespace stream_tests {

inline constexpr char16_t kPrinterName[] = u"Stream Printer";
inline constexpr char16_t kVelmarS[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarS.DLL";
inline constexpr char16_t kVelmarSNoUI[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarSNoUI.DLL";

// One tagged record: {op, length or parameter, 0xADD1} and its data.
inline std::string Record(ULONG op, ULONG word, const std::string& data = {}) {
  ULONG header[3] = {op, word, 0xADD1};
  return std::string(reinterpret_cast<const char*>(header), sizeof header) + data;
}
// A record whose second word is the length of its data.
inline std::string DataRecord(ULONG op, const std::string& data) {
  return Record(op, static_cast<ULONG>(data.size()), data);
}
inline std::string JobData(const std::string& data) { return DataRecord(15, data); }

// A Windows name as the records carry it: UTF-16LE, with its terminator unless told otherwise.
inline std::string WideBytes(const std::u16string& text, bool terminated = true) {
  std::string bytes(reinterpret_cast<const char*>(text.c_str()), text.size() * 2);
  if (terminated) bytes.append(2, '\0');
  return bytes;
}

inline std::string LittleEndian(ULONG value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// How a stream is cut into DrvSplWritePrinter buffers.
using Splitter = std::function<std::vector<std::string>(const std::string&)>;

inline std::vector<std::string> Whole(const std::string& stream) { return {stream}; }
inline std::vector<std::string> ByteByByte(const std::string& stream) {
  std::vector<std::string> pieces;
  for (char c : stream) pieces.emplace_back(1, c);
  return pieces;
}
inline std::vector<std::string> RandomSplits(const std::string& stream) {
  std::mt19937 random(1234);
  std::vector<std::string> pieces;
  for (size_t at = 0; at < stream.size();) {
    size_t length = std::uniform_int_distribution<size_t>(1, 40)(random);
    pieces.push_back(stream.substr(at, length));
    at += length;
  }
  return pieces;
}

struct NamedSplitter {
  const char* name;
  Splitter split;
};
inline const NamedSplitter kSplitters[] = {
    {"whole", Whole}, {"byte by byte", ByteByByte}, {"random splits", RandomSplits}};

// The host file of a Windows path on the test's root.
inline std::string HostFile(const std::u16string& path) {
  return platform::testing::HostPathOf(path);
}

inline void WriteWindowsFile(const std::u16string& path, const std::string& content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
  CloseHandle(file);
}

// The printer's macro list ("MacroData") naming `paths`, as the macro manager writes it.
inline std::string MacroList(const std::vector<std::u16string>& paths) {
  std::string list;
  ULONG id = 1;
  for (const std::u16string& path : paths) {
    std::string pathBytes = WideBytes(path);
    std::string titleBytes = WideBytes(u"Macro");
    ULONG length = static_cast<ULONG>(20 + pathBytes.size() + titleBytes.size());
    list += LittleEndian(length) + LittleEndian(id++) + LittleEndian(0) + LittleEndian(20) +
            LittleEndian(static_cast<ULONG>(20 + pathBytes.size())) + pathBytes + titleBytes;
  }
  return list + std::string(20, '\0');
}

// A printer on a file port with a document started on it, and VelmarS's hooks.
class StreamJob : public ::testing::Test {
 protected:
  void SetUp() override {
    spooler_tests::AddTestPrinter(kPrinterName);
    printer_ = spooler_tests::OpenTestPrinter(kPrinterName, PRINTER_ALL_ACCESS);
    ASSERT_NE(printer_, nullptr);
    LoadHooks(kVelmarS);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }

  void LoadHooks(const char16_t* path) {
    module_ = LoadLibraryW(path);
    ASSERT_NE(module_, nullptr) << GetLastError();
    startDoc_ = Find<PFN_DrvSplStartDoc>("DrvSplStartDoc");
    write_ = Find<PFN_DrvSplWritePrinter>("DrvSplWritePrinter");
    startPage_ = Find<PFN_DrvSplStartPage>("DrvSplStartPage");
    endPage_ = Find<PFN_DrvSplEndPage>("DrvSplEndPage");
    endDoc_ = Find<PFN_DrvSplEndDoc>("DrvSplEndDoc");
    abort_ = Find<PFN_DrvSplAbort>("DrvSplAbort");
    close_ = Find<PFN_DrvSplClose>("DrvSplClose");
    ASSERT_TRUE(startDoc_ && write_ && startPage_ && endPage_ && endDoc_ && abort_ && close_);
  }

  template <class Function>
  Function Find(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }

  void SetPrinterValue(const char16_t* name, DWORD type, const std::string& data) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type,
                              reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                              static_cast<DWORD>(data.size())),
              DWORD(ERROR_SUCCESS));
  }
  void RegisterMacroFiles(const std::vector<std::u16string>& paths) {
    SetPrinterValue(u"MacroData", REG_BINARY, MacroList(paths));
  }
  void SetCaptureFile(const std::u16string& path) {
    SetPrinterValue(u"MacroCreateName", REG_SZ, WideBytes(path));
  }

  // Starts a spooler document and VelmarS's job on it.
  HANDLE StartJob() {
    DOC_INFO_1W info{const_cast<LPWSTR>(u"Stream"), nullptr, const_cast<LPWSTR>(u"RAW")};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    EXPECT_NE(jobId_, 0u);
    HANDLE job = startDoc_(printer_, jobId_);
    EXPECT_NE(job, nullptr);
    return job;
  }
  // Writes the pieces; true when every write succeeded and reported all its bytes.
  bool WritePieces(HANDLE job, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
      DWORD written = 0;
      if (!write_(job, const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()),
                  &written) ||
          written != piece.size())
        return false;
    }
    return true;
  }
  // Ends VelmarS's job and the document; the bytes that reached the port.
  std::string FinishJob(HANDLE job) {
    endDoc_(job);
    close_(job);
    EXPECT_TRUE(EndDocPrinter(printer_));
    return platform::testing::ReadPort(spooler_tests::kPortName);
  }
  // A whole job of `pieces`: the port's bytes.
  std::string PrintPieces(const std::vector<std::string>& pieces, bool* allWritten = nullptr) {
    HANDLE job = StartJob();
    bool written = WritePieces(job, pieces);
    if (allWritten) *allWritten = written;
    return FinishJob(job);
  }

  // Each stream, cut every way, gives its port bytes with every write taken whole.
  struct PortCase {
    const char* name;
    std::string stream;
    std::string port;
  };
  void ExpectPortsHoweverSplit(const std::vector<PortCase>& cases) {
    for (const NamedSplitter& splitter : kSplitters) {
      for (const PortCase& test : cases) {
        SCOPED_TRACE(std::string(splitter.name) + ": " + test.name);
        bool written = false;
        EXPECT_EQ(PrintPieces(splitter.split(test.stream), &written), test.port);
        EXPECT_TRUE(written);
      }
    }
  }

  HANDLE printer_ = nullptr;
  DWORD jobId_ = 0;
  HMODULE module_ = nullptr;
  PFN_DrvSplStartDoc startDoc_ = nullptr;
  PFN_DrvSplWritePrinter write_ = nullptr;
  PFN_DrvSplStartPage startPage_ = nullptr;
  PFN_DrvSplEndPage endPage_ = nullptr;
  PFN_DrvSplEndDoc endDoc_ = nullptr;
  PFN_DrvSplAbort abort_ = nullptr;
  PFN_DrvSplClose close_ = nullptr;
};

}  // namespace stream_tests

#endif
