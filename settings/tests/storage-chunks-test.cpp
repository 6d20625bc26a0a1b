// The chunked "PrinterData" blob and the default blobs: the names and sizes of the chunks, the
// read back in another process, and the blobs the readers refuse.
#include <cstring>
#include <string>

#include <platform/testing.h>

#include "settings/testing/storage-fixture.h"

using namespace storage_tests;

namespace {

class ChunkedPrinterData : public PrinterStorage {
 public:
  // Removes the size value and every chunk a blob can have.
  void ClearBlob(const char16_t* base, const char16_t* sizeName) {
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(sizeName));
    for (DWORD index = 0; index <= kPrinterDataMaxChunks; ++index)
      DeletePrinterDataW(printer_, const_cast<LPWSTR>(ChunkName(base, index).c_str()));
  }
  void WriteChunk(const char16_t* base, DWORD index, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(SetValue(ChunkName(base, index).c_str(), REG_BINARY, bytes.data(),
                       static_cast<DWORD>(bytes.size())),
              DWORD(ERROR_SUCCESS));
  }
  // A stored blob read with the buffer filled with 0xEE first; `buffer` keeps what was left.
  BOOL Read(DWORD capacity, DWORD* size, std::vector<BYTE>* buffer) {
    buffer->assign(capacity, 0xEE);
    return ReadChunkedPrinterData(printer_, size, buffer->data(), capacity);
  }
};

TEST_F(ChunkedPrinterData, WritesChunksOfAtMost1024BytesNamedByTheirNumber) {
  const struct {
    DWORD size;
    DWORD lastChunk;  // the number of the last chunk
    DWORD lastChunkSize;
  } cases[] = {
      {1604, 1, 580},   // the printer part: 1,024 + 580
      {1024, 0, 1024},  // one whole chunk: "PrinterData" only
      {1, 0, 1},
      {11 * 1024 - 3, 10, 1021},            // the 11th chunk is PrinterData_10
      {kPrinterDataMaxBlobSize, 99, 1024},  // the 100th is PrinterData_99
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearBlob(u"PrinterData", u"PrinterDataSize");
    std::vector<BYTE> blob = PatternBlob(c.size);
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, blob.data(), c.size));

    DWORD type = 0, stored = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"), &type,
                              reinterpret_cast<LPBYTE>(&stored), sizeof stored, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(stored, c.size);
    // Each chunk holds its slice of the blob; none follows the last.
    for (DWORD index = 0; index <= c.lastChunk; ++index) {
      std::vector<BYTE> chunk = Value(ChunkName(u"PrinterData", index).c_str());
      DWORD expected = index == c.lastChunk ? c.lastChunkSize : kPrinterDataChunkSize;
      ASSERT_EQ(chunk.size(), expected) << index;
      EXPECT_EQ(memcmp(chunk.data(), blob.data() + index * kPrinterDataChunkSize, expected), 0)
          << index;
    }
    bool found = true;
    Value(ChunkName(u"PrinterData", c.lastChunk + 1).c_str(), &found);
    EXPECT_FALSE(found);
  }
}

TEST_F(ChunkedPrinterData, MoreThan100ChunksAreRefusedAndWriteNothing) {
  std::vector<BYTE> kept = PatternBlob(1604);
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, kept.data(), 1604));
  std::vector<BYTE> large = PatternBlob(kPrinterDataMaxBlobSize + 1, 3);
  SetLastError(0);
  EXPECT_FALSE(WriteChunkedPrinterData(printer_, large.data(), kPrinterDataMaxBlobSize + 1));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(WriteChunkedPrinterData(printer_, nullptr, 10));
  // The blob stored before is whole.
  std::vector<BYTE> buffer;
  DWORD size = 0;
  ASSERT_TRUE(Read(1604, &size, &buffer));
  EXPECT_EQ(buffer, kept);
}

TEST_F(ChunkedPrinterData, ReadsBackByteForByteInAnotherProcess) {
  std::vector<BYTE> blob = PatternBlob(1604);
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, blob.data(), 1604));
  int code = platform::testing::RunInChildProcess([] {
    HANDLE printer = OpenStoragePrinter(PRINTER_ALL_ACCESS);
    if (!printer) return 1;
    std::vector<BYTE> buffer(1604);
    DWORD size = 0;
    if (!ReadChunkedPrinterData(printer, &size, buffer.data(), 1604)) return 2;
    if (size != 1604 || buffer != PatternBlob(1604)) return 3;
    // And a shorter blob written here replaces it for the parent.
    std::vector<BYTE> shorter = PatternBlob(1100, 9);
    if (!WriteChunkedPrinterData(printer, shorter.data(), 1100)) return 4;
    ClosePrinter(printer);
    return 0;
  });
  ASSERT_EQ(code, 0);
  std::vector<BYTE> buffer;
  DWORD size = 0;
  ASSERT_TRUE(Read(1604, &size, &buffer));
  EXPECT_EQ(size, 1100u);
  // The left-over bytes of the longer chunk PrinterData_1 do not reach the reader.
  EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + 1100), PatternBlob(1100, 9));
  EXPECT_EQ(buffer[1100], 0xEE);
}

TEST_F(ChunkedPrinterData, WithoutABufferOnlyTheSizeIsAsked) {
  DWORD size = 99;
  EXPECT_FALSE(ReadChunkedPrinterData(printer_, &size, nullptr, 0));
  EXPECT_EQ(size, 0u);
  std::vector<BYTE> blob = PatternBlob(1604);
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, blob.data(), 1604));
  EXPECT_TRUE(ReadChunkedPrinterData(printer_, &size, nullptr, 0));
  EXPECT_EQ(size, 1604u);
  EXPECT_TRUE(ReadChunkedPrinterData(printer_, nullptr, nullptr, 0));
}

TEST_F(ChunkedPrinterData, ASizeNoChunkSetCanHoldIsRefusedWhenOnlyTheSizeIsAsked) {
  // Callers size their buffer by the answer: a size value of almost 4 GiB that outside tools
  // left must not have them allocate it.
  const struct {
    const char16_t* base;
    const char16_t* sizeName;
    int kind;  // -1: the PrinterData blob
  } blobs[] = {{u"PrinterData", u"PrinterDataSize", -1},
               {u"DefaultPSData", u"DefaultPSDataSize", kDefaultPrinterSettings},
               {u"DefaultDSData", u"DefaultDSDataSize", kDefaultDocumentSettings}};
  for (const auto& blob : blobs) {
    SCOPED_TRACE(blob.kind);
    for (DWORD stored : {kPrinterDataMaxBlobSize + 1, DWORD(0xFFFFFFF0)}) {
      ClearBlob(blob.base, blob.sizeName);
      WriteChunk(blob.base, 0, PatternBlob(16));
      SetSize(blob.sizeName, stored);
      DWORD size = 0;
      SetLastError(0);
      BOOL asked = blob.kind < 0
                       ? ReadChunkedPrinterData(printer_, &size, nullptr, 0)
                       : ReadDefaultSettingsChunks(printer_, &size, nullptr, 0, blob.kind);
      EXPECT_FALSE(asked);
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
      EXPECT_EQ(size, stored);
    }
  }
}

TEST_F(ChunkedPrinterData, RefusesBlobsThatAreNotWholeAndLeavesTheBufferAlone) {
  const struct {
    const char* what;
    void (*damage)(ChunkedPrinterData& test);
    DWORD capacity;
    DWORD error;
  } cases[] = {
      {"a truncated last chunk",
       [](ChunkedPrinterData& t) { t.WriteChunk(u"PrinterData", 1, PatternBlob(900)); }, 2000,
       ERROR_INVALID_DATA},
      {"a truncated first chunk",
       [](ChunkedPrinterData& t) { t.WriteChunk(u"PrinterData", 0, PatternBlob(1000)); }, 2000,
       ERROR_INVALID_DATA},
      {"a missing chunk",
       [](ChunkedPrinterData& t) {
         DeletePrinterDataW(t.printer_, const_cast<LPWSTR>(u"PrinterData_1"));
       },
       2000, ERROR_INVALID_DATA},
      {"a chunk longer than announced",
       [](ChunkedPrinterData& t) { t.WriteChunk(u"PrinterData", 1, PatternBlob(1024)); }, 2000,
       ERROR_INVALID_DATA},
      {"a blob larger than the buffer", [](ChunkedPrinterData&) {}, 1999,
       ERROR_INSUFFICIENT_BUFFER},
      // A rewrite that stopped after its first chunk: the size value still says "none".
      {"a half-rewritten blob",
       [](ChunkedPrinterData& t) {
         t.SetSize(u"PrinterDataSize", 0);
         t.WriteChunk(u"PrinterData", 0, PatternBlob(1024, 5));
       },
       2000, ERROR_FILE_NOT_FOUND},
      {"a size no chunk set can hold",
       [](ChunkedPrinterData& t) { t.SetSize(u"PrinterDataSize", kPrinterDataMaxBlobSize + 1); },
       kPrinterDataMaxBlobSize + 2, ERROR_INVALID_DATA},
      {"a size value that is no DWORD",
       [](ChunkedPrinterData& t) {
         const WORD shortSize = 2000;
         t.SetValue(u"PrinterDataSize", REG_BINARY, &shortSize, sizeof shortSize);
       },
       2000, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBlob(u"PrinterData", u"PrinterDataSize");
    std::vector<BYTE> blob = PatternBlob(2000);
    ASSERT_TRUE(WriteChunkedPrinterData(printer_, blob.data(), 2000));
    c.damage(*this);
    std::vector<BYTE> buffer;
    DWORD size = 0;
    SetLastError(0);
    EXPECT_FALSE(Read(c.capacity, &size, &buffer));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(buffer, std::vector<BYTE>(c.capacity, 0xEE));
  }
}

TEST_F(ChunkedPrinterData, AFailedWriteLeavesTheStoredBlob) {
  std::vector<BYTE> blob = PatternBlob(1604);
  ASSERT_TRUE(WriteChunkedPrinterData(printer_, blob.data(), 1604));
  // A handle without administer access may not change printer data.
  HANDLE reader = OpenStoragePrinter(PRINTER_READ);
  ASSERT_NE(reader, nullptr);
  std::vector<BYTE> other = PatternBlob(1604, 1);
  SetLastError(0);
  EXPECT_FALSE(WriteChunkedPrinterData(reader, other.data(), 1604));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  std::vector<BYTE> buffer(1604);
  EXPECT_TRUE(ReadChunkedPrinterData(reader, nullptr, buffer.data(), 1604));
  EXPECT_EQ(buffer, blob);
  ClosePrinter(reader);
}

TEST_F(ChunkedPrinterData, DefaultBlobsAreReadByKindAndRefusedWhenAChunkIsShort) {
  const struct {
    int kind;
    const char16_t* base;
    const char16_t* sizeName;
  } kinds[] = {
      {kDefaultDocumentSettings, u"DefaultDSData", u"DefaultDSDataSize"},
      {kDefaultPrinterSettings, u"DefaultPSData", u"DefaultPSDataSize"},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    std::vector<BYTE> blob = PatternBlob(1500, static_cast<BYTE>(k.kind));
    SetSize(k.sizeName, 1500);
    WriteChunk(k.base, 0, std::vector<BYTE>(blob.begin(), blob.begin() + 1024));
    WriteChunk(k.base, 1, std::vector<BYTE>(blob.begin() + 1024, blob.end()));
    std::vector<BYTE> buffer(1500);
    DWORD size = 0;
    ASSERT_TRUE(ReadDefaultSettingsChunks(printer_, &size, buffer.data(), 1500, k.kind));
    EXPECT_EQ(size, 1500u);
    EXPECT_EQ(buffer, blob);
    EXPECT_FALSE(ReadDefaultSettingsChunks(printer_, &size, buffer.data(), 1499, k.kind));

    // A short first chunk fails instead of the next chunk being read into its place.
    WriteChunk(k.base, 0, std::vector<BYTE>(blob.begin(), blob.begin() + 1000));
    std::vector<BYTE> untouched(1500, 0xEE);
    SetLastError(0);
    EXPECT_FALSE(ReadDefaultSettingsChunks(printer_, &size, untouched.data(), 1500, k.kind));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(untouched, std::vector<BYTE>(1500, 0xEE));
  }
  // "PrinterData" is neither kind, and other kinds are refused.
  DWORD size = 7;
  EXPECT_FALSE(ReadDefaultSettingsChunks(printer_, &size, nullptr, 0, 2));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(size, 0u);
}

}  // namespace
