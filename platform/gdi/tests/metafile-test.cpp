// Enhanced metafiles as files: opening, checking, reading back and enumerating.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <platform/gdi.h>
#include <platform/testing-metafile.h>

namespace {

using metafile_fixture::Canvas;
using metafile_fixture::MetafileBuilder;

// The tests build raw metafile bytes, patch them by offset with Put and hand them to Open or
// FaultOf. This size is 108 bytes, the header with its pixel format and micrometre fields, and the
// record offsets below count from it. They hold while the header record carries no description
// behind those fields.
constexpr size_t kHeaderSize = sizeof(ENHMETAHEADER);

// Copying through memcpy lets a field be written at an odd or unaligned offset without breaking
// aliasing rules. T decides how many bytes change: Put<WORD> on nHandles leaves the reserved WORD
// after it alone, where a plain int would overwrite both. There is no bounds check, so offset plus
// the size of T must lie inside the vector.
template <class T>
void Put(std::vector<BYTE>& bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}
// The counterpart of Put, with the same precondition: the whole of T must lie inside the bytes.
template <class T>
T Get(const std::vector<BYTE>& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A small valid metafile: header, SAVEDC, RESTOREDC, end.
std::vector<BYTE> SmallMetafile() {
  // With the 20-byte end record the result is 108 + 8 + 12 + 20 = 148 bytes. The offsets below
  // depend on this order of records, so a record added here moves them.
  MetafileBuilder builder;
  builder.Add(EMRSAVEDC{{EMR_SAVEDC, 0}}).Add(EMRRESTOREDC{{EMR_RESTOREDC, 0}, -1});
  return builder.Bytes();
}
constexpr size_t kFirstRecord = kHeaderSize;         // SAVEDC, 8 bytes
constexpr size_t kSecondRecord = kHeaderSize + 8;    // RESTOREDC, 12 bytes
constexpr size_t kEndRecord = kHeaderSize + 8 + 12;  // EOF, 20 bytes

// Changes what the header tells, not the length of the vector. Tests that insert or cut bytes call
// it afterwards to make the two agree, or leave it out to make them differ.
void SetFileSize(std::vector<BYTE>& bytes, size_t size) {
  Put<DWORD>(bytes, offsetof(ENHMETAHEADER, nBytes), static_cast<DWORD>(size));
}

// Passes the true length of the vector, whatever nBytes in the header says, so the two can be set
// against each other. A non-null result belongs to the caller, who releases it with
// DeleteEnhMetaFile.
HENHMETAFILE Open(const std::vector<BYTE>& bytes) {
  return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}

// The refusal of bytes through the platform-only check of a file.
std::string FaultOf(const std::vector<BYTE>& bytes) {
  // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/metafile-test-XXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  // The stream takes over the descriptor, so the fclose below closes both.
  FILE* file = fdopen(fd, "wb");
  // An empty vector may give a null data pointer, which fwrite need not accept. The cut to 0 bytes
  // comes through here and leaves an empty file.
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
  // Closing flushes the buffered bytes; the check opens the file by its path and would otherwise
  // find it short.
  fclose(file);
  std::string fault = platform::gdi::EnhMetaFileFaultOfFile(path);
  remove(path);
  return fault;
}

// Holds both ways in to the same verdict: SetEnhMetaFileBits refuses with ERROR_INVALID_DATA, and
// the file check names the reason. The reason is looked for as a part of the message, so the rest
// of the wording may change freely.
void ExpectRefused(const std::vector<BYTE>& bytes, const std::string& reason,
                   const std::string& name) {
  // Clears what an earlier call left, so that the error compared below comes from this Open.
  SetLastError(0);
  EXPECT_EQ(Open(bytes), nullptr) << name;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << name;
  std::string fault = FaultOf(bytes);
  EXPECT_NE(fault.find(reason), std::string::npos) << name << ": " << fault;
}

// Goes through the lengths 0 to 147 of the 148-byte file. First the header still tells 148, so the
// missing bytes show at once; then the told size is lowered to the cut, and the records themselves
// have to give it away.
TEST(EnhMetaFile, EveryTruncationOfASmallFileIsRefused) {
  const std::vector<BYTE> whole = SmallMetafile();
  for (size_t size = 0; size < whole.size(); ++size) {
    std::vector<BYTE> cut(whole.begin(), whole.begin() + size);
    EXPECT_EQ(Open(cut), nullptr) << "cut to " << size;
    EXPECT_FALSE(FaultOf(cut).empty()) << "cut to " << size;
    // The same cut with the header telling the cut's size: the records' walk finds it.
    if (size >= offsetof(ENHMETAHEADER, nRecords)) {
      // nBytes fills bytes 48 to 51, so a cut must hold at least 52 bytes before it can be
      // patched. A cut to 128 then agrees with its told size and consists of whole records, yet it
      // has no end record.
      SetFileSize(cut, size);
      EXPECT_EQ(Open(cut), nullptr) << "cut to " << size << ", size told";
      EXPECT_FALSE(FaultOf(cut).empty()) << "cut to " << size << ", size told";
    }
  }
  // The uncut bytes have to pass, or the refusals above would prove nothing about the cuts.
  HENHMETAFILE metafile = Open(whole);
  EXPECT_NE(metafile, nullptr);
  EXPECT_EQ(FaultOf(whole), "");
  DeleteEnhMetaFile(metafile);
}

// Each case damages a fresh copy of the small file and names a piece of the message it expects.
// The piece matters as much as the refusal: it shows that the intended check fired and not another
// one that happened to come earlier.
TEST(EnhMetaFile, MalformedFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    // The cases are generic lambdas; storing them here fixes their auto parameter to the byte
    // vector.
    std::function<void(std::vector<BYTE>&)> corrupt;
    const char* reason;
  };
  const Case cases[] = {
      {"not a header first", [](auto& b) { Put<DWORD>(b, 0, EMR_EOF); }, "does not start"},
      {"no signature",
       [](auto& b) { Put<DWORD>(b, offsetof(ENHMETAHEADER, dSignature), 0x12345678); },
       "signature"},
      {"header shorter than its fields", [](auto& b) { Put<DWORD>(b, 4, 84); }, "too short"},
      {"header size not a multiple of 4", [](auto& b) { Put<DWORD>(b, 4, 106); }, "multiple of 4"},
      {"header beyond the file", [](auto& b) { Put<DWORD>(b, 4, 4096); }, "inside the metafile's"},
      {"no handle slots", [](auto& b) { Put<WORD>(b, offsetof(ENHMETAHEADER, nHandles), 0); },
       "handle table"},
      {"description past the header",
       [](auto& b) {
         // nDescription counts 16-bit characters, so 4 of them take 8 bytes. From offset 104 they
         // end at 112, past the 108-byte header.
         Put<DWORD>(b, offsetof(ENHMETAHEADER, nDescription), 4);
         Put<DWORD>(b, offsetof(ENHMETAHEADER, offDescription), 104);
       },
       "description"},
      {"description offset wrapping around",
       [](auto& b) {
         // Doubling 0x80000000 characters into bytes gives 0 in 32 bits, so a sum in that width
         // would see an empty text. The offset is also far beyond the header.
         Put<DWORD>(b, offsetof(ENHMETAHEADER, nDescription), 0x80000000);
         Put<DWORD>(b, offsetof(ENHMETAHEADER, offDescription), 0xFFFFFFF0);
       },
       "description"},
      {"description over the header's fields",
       [](auto& b) {
         // Two characters at offset 8 would lie on the bounds rectangle, inside the header record
         // but on top of its fixed fields.
         Put<DWORD>(b, offsetof(ENHMETAHEADER, nDescription), 2);
         Put<DWORD>(b, offsetof(ENHMETAHEADER, offDescription), 8);
       },
       "description"},
      {"pixel format past the header",
       [](auto& b) {
         // 108 + 40 is 148, exactly the end of the file. The pixel format therefore fits the file
         // but not the header record, which is the limit that counts.
         Put<DWORD>(b, offsetof(ENHMETAHEADER, cbPixelFormat), 40);
         Put<DWORD>(b, offsetof(ENHMETAHEADER, offPixelFormat), 108);
       },
       "pixel format"},
      {"reference device without pixels",
       [](auto& b) { Put<LONG>(b, offsetof(ENHMETAHEADER, szlDevice), 0); }, "reference device"},
      {"reference device without millimetres",
       [](auto& b) { Put<LONG>(b, offsetof(ENHMETAHEADER, szlMillimeters) + 4, -3); },
       "reference device"},
      {"file size smaller than the header", [](auto& b) { SetFileSize(b, 64); }, "whole number"},
      {"file size not a multiple of 4", [](auto& b) { SetFileSize(b, b.size() - 2); },
       "whole number"},
      {"file size beyond the bytes", [](auto& b) { SetFileSize(b, b.size() + 4); }, "shorter"},
      {"record of size 0", [](auto& b) { Put<DWORD>(b, kFirstRecord + 4, 0); }, "shorter than"},
      {"record of size 4", [](auto& b) { Put<DWORD>(b, kFirstRecord + 4, 4); }, "shorter than"},
      {"record size not a multiple of 4", [](auto& b) { Put<DWORD>(b, kFirstRecord + 4, 10); },
       "multiple of 4"},
      {"record beyond the file", [](auto& b) { Put<DWORD>(b, kSecondRecord + 4, 0xFFFFFFF8); },
       "ends inside a record"},
      {"second header", [](auto& b) { Put<DWORD>(b, kFirstRecord, EMR_HEADER); }, "second header"},
      {"missing end", [](auto& b) { Put<DWORD>(b, kEndRecord, EMR_SAVEDC); }, "no end record"},
      {"end record too short",
       [](auto& b) {
         // The 20-byte end record is split into one of 12 bytes and a well-formed SAVEDC of 8. The
         // sizes still add up to the file's end, so the end record's own length is what remains to
         // be refused, and it has to be judged before the record left behind it.
         Put<DWORD>(b, kEndRecord + 4, 12);
         Put<DWORD>(b, kEndRecord + 12, EMR_SAVEDC);
         Put<DWORD>(b, kEndRecord + 16, 8);
       },
       "end record is too short"},
      {"palette past the end record",
       [](auto& b) { Put<DWORD>(b, kEndRecord + offsetof(EMREOF, nPalEntries), 1); }, "palette"},
      {"palette count wrapping around",
       [](auto& b) {
         // 0x40000001 entries of 4 bytes make 0x100000004, which is 4 in 32 bits. With the offset
         // 16 the wrapped sum is 20, just the record's size, so arithmetic in that width would
         // accept this palette.
         Put<DWORD>(b, kEndRecord + offsetof(EMREOF, nPalEntries), 0x40000001);
         Put<DWORD>(b, kEndRecord + offsetof(EMREOF, offPalEntries), 16);
       },
       "palette"},
  };
  for (const Case& test : cases) {
    // A new copy for each case keeps one case's damage out of the next.
    std::vector<BYTE> bytes = SmallMetafile();
    test.corrupt(bytes);
    ExpectRefused(bytes, test.reason, test.name);
  }
  // Records after the end record, inside the metafile's told size.
  std::vector<BYTE> bytes = SmallMetafile();
  // A whole SAVEDC in little-endian bytes: the type, which fits its low byte, then the size 8.
  std::vector<BYTE> extra{EMR_SAVEDC, 0, 0, 0, 8, 0, 0, 0};
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  // Raising the told size from 148 to 156 makes the extra record part of the metafile. Without
  // this line it would count as bytes after the metafile, which the next test expects to be
  // accepted.
  SetFileSize(bytes, bytes.size());
  ExpectRefused(bytes, "after its end record", "records after the end");
}

// The counterpart of the refusals: deviations that must not stop a file from opening. Each case is
// opened, has to give an empty fault, and must report the size its header tells.
TEST(EnhMetaFile, WhatRealWritersDifferInIsAccepted) {
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> change;
  };
  const Case cases[] = {
      {"record count that does not match",
       [](auto& b) { Put<DWORD>(b, offsetof(ENHMETAHEADER, nRecords), 99); }},
      {"end record repeating another size",
       [](auto& b) { Put<DWORD>(b, kEndRecord + offsetof(EMREOF, nSizeLast), 0); }},
      {"bytes after the metafile",
       [](auto& b) {
         // nBytes stays at 148 while the vector grows to 154. The length of the bytes given need
         // not be a multiple of 4; that rule applies to the told size.
         b.insert(b.end(), {1, 2, 3, 4, 5, 6});
       }},
      {"a record type nobody knows", [](auto& b) { Put<DWORD>(b, kFirstRecord, 0x7FFF0001); }},
      {"an end record with a palette",
       [](auto& b) {
         // One palette entry lengthens the end record from 20 to 24 bytes. The entry takes offset
         // 16, where nSizeLast stands in a record without a palette, and the repeated size moves
         // to the last DWORD at offset 20.
         b.resize(kEndRecord + 24);
         Put<DWORD>(b, kEndRecord + 4, 24);
         Put<DWORD>(b, kEndRecord + offsetof(EMREOF, nPalEntries), 1);
         Put<DWORD>(b, kEndRecord + offsetof(EMREOF, offPalEntries), 16);
         Put<DWORD>(b, kEndRecord + 16, 0x00FF0000);
         Put<DWORD>(b, kEndRecord + 20, 24);
         // The record grew by 4 bytes, so the told size has to follow to 152, or the end record
         // would run past it.
         SetFileSize(b, b.size());
       }},
  };
  for (const Case& test : cases) {
    std::vector<BYTE> bytes = SmallMetafile();
    test.change(bytes);
    HENHMETAFILE metafile = Open(bytes);
    EXPECT_NE(metafile, nullptr) << test.name;
    EXPECT_EQ(FaultOf(bytes), "") << test.name;
    // The metafile is its own told size, whatever followed it.
    EXPECT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr),
              Get<DWORD>(bytes, offsetof(ENHMETAHEADER, nBytes)))
        << test.name;
    DeleteEnhMetaFile(metafile);
  }
}

// The original header: 88 bytes, without pixel format or micrometres.
std::vector<BYTE> OriginalHeaderMetafile(std::vector<BYTE> body = {}) {
  // The body goes between the first 88 bytes and the records and becomes part of the header
  // record. An empty one gives the plain 88-byte header; 24 bytes give a header of 112 whose bytes
  // from 88 on are the caller's.
  std::vector<BYTE> bytes = SmallMetafile();
  // Without a body this is 88 + 0 + (148 - 108) = 128 bytes.
  std::vector<BYTE> original(88 + body.size() + (bytes.size() - kHeaderSize));
  std::copy(bytes.begin(), bytes.begin() + 88, original.begin());
  std::copy(body.begin(), body.end(), original.begin() + 88);
  std::copy(bytes.begin() + kHeaderSize, bytes.end(), original.begin() + 88 + body.size());
  // nSize has to cover the body as well, since the first record is looked for where the header
  // record ends.
  Put<DWORD>(original, 4, static_cast<DWORD>(88 + body.size()));
  SetFileSize(original, original.size());
  return original;
}

// A caller with the full 108-byte structure gets 88 bytes back and has to go by the returned
// count, because the rest of the structure stays as it was.
TEST(EnhMetaFile, AnOriginalHeaderReadsWithoutItsLaterFields) {
  std::vector<BYTE> bytes = OriginalHeaderMetafile();
  HENHMETAFILE metafile = Open(bytes);
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, 0, nullptr), 88u);
  ENHMETAHEADER header;
  // The pattern makes untouched bytes recognisable: a micrometre field still reading 0xABABABAB
  // was not written, neither with record data nor with zeros.
  std::memset(&header, 0xAB, sizeof header);
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), 88u);
  EXPECT_EQ(header.nSize, 88u);
  EXPECT_EQ(header.szlMillimeters.cx, 10);
  // What the record does not hold is not copied.
  EXPECT_EQ(header.szlMicrometers.cx, static_cast<LONG>(0xABABABAB));
  EXPECT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr), bytes.size());
  DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, ADescriptionWhereTheLaterFieldsWouldBeEndsTheHeaderBeforeThem) {
  // A header of 112 bytes whose description starts at 88: the bytes from 88 are text, not the
  // pixel format or the micrometres.
  std::vector<BYTE> text{'a', 0, 'b', 0, 0, 0, 0, 0};
  // The 0x55 filler covers the place of szlMicrometers at offsets 100 to 107, so taking it for
  // that field would give a large number instead of the 0 expected below.
  std::vector<BYTE> body(24, 0x55);
  std::memcpy(body.data(), text.data(), text.size());
  std::vector<BYTE> bytes = OriginalHeaderMetafile(body);
  // The count takes in both terminating zeros: 'a', 'b', 0, 0.
  Put<DWORD>(bytes, offsetof(ENHMETAHEADER, nDescription), 4);
  Put<DWORD>(bytes, offsetof(ENHMETAHEADER, offDescription), 88);
  HENHMETAFILE metafile = Open(bytes);
  ASSERT_NE(metafile, nullptr);
  ENHMETAHEADER header;
  // The record is 112 bytes long and the structure 108, so the result is what fitted. Unlike with
  // the 88-byte header, the later fields are written here, but as 0 in place of the text that
  // occupies them.
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), kHeaderSize);
  EXPECT_EQ(header.cbPixelFormat, 0u);
  EXPECT_EQ(header.szlMicrometers.cx, 0);
  WCHAR description[4];
  EXPECT_EQ(GetEnhMetaFileDescriptionW(metafile, 4, description), 4u);
  // The length is given for both strings because a constructor without it would stop at the first
  // zero.
  EXPECT_EQ(std::u16string(description, 4), std::u16string(u"ab\0\0", 4));
  DeleteEnhMetaFile(metafile);
}

// The three readers treat a short buffer differently. GetEnhMetaFileBits gives nothing unless the
// whole metafile fits, while the header and the description are cut to the buffer. Each gives the
// full size when called with 0 and null.
TEST(EnhMetaFile, ReadBackGivesSizesAndFillsWhatFits) {
  MetafileBuilder builder;
  std::vector<BYTE> bytes = builder.Bytes();
  // A description "app\0pic\0\0" after the header's fields, inside its record.
  const std::u16string description(u"app\0pic\0\0", 9);
  // The text takes 18 bytes; two more of padding keep the header's size, 128, a multiple of 4.
  std::vector<BYTE> text(20, 0);
  std::memcpy(text.data(), description.data(), 18);
  bytes.insert(bytes.begin() + kHeaderSize, text.begin(), text.end());
  Put<DWORD>(bytes, 4, static_cast<DWORD>(kHeaderSize + text.size()));
  Put<DWORD>(bytes, offsetof(ENHMETAHEADER, nDescription), 9);
  Put<DWORD>(bytes, offsetof(ENHMETAHEADER, offDescription), kHeaderSize);
  SetFileSize(bytes, bytes.size());
  HENHMETAFILE metafile = Open(bytes);
  ASSERT_NE(metafile, nullptr);

  const UINT size = static_cast<UINT>(bytes.size());
  EXPECT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr), size);
  // The 4 bytes beyond the metafile are a marker: a buffer larger than needed must keep 0xEE
  // behind the copied size.
  std::vector<BYTE> copy(size + 4, 0xEE);
  SetLastError(0);
  // One byte too few is refused as a whole.
  EXPECT_EQ(GetEnhMetaFileBits(metafile, size - 1, copy.data()), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetEnhMetaFileBits(metafile, size + 4, copy.data()), size);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), copy.begin()));
  EXPECT_EQ(copy[size], 0xEE);

  EXPECT_EQ(GetEnhMetaFileHeader(metafile, 0, nullptr), kHeaderSize);
  std::vector<BYTE> header(16, 0xEE);
  // Eight bytes hold just the type and the size of the record; the 0xEE checked at index 8 shows
  // that copying stopped there.
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, 8, reinterpret_cast<ENHMETAHEADER*>(header.data())), 8u);
  EXPECT_EQ(Get<DWORD>(header, 0), static_cast<DWORD>(EMR_HEADER));
  EXPECT_EQ(header[8], 0xEE);

  EXPECT_EQ(GetEnhMetaFileDescriptionW(metafile, 0, nullptr), 9u);
  WCHAR part[4] = {u'x', u'x', u'x', u'x'};
  // Three of the nine characters are copied and no terminator is added, so the fourth keeps its
  // 'x'.
  EXPECT_EQ(GetEnhMetaFileDescriptionW(metafile, 3, part), 3u);
  EXPECT_EQ(std::u16string(part, 4), u"appx");
  WCHAR whole[12];
  EXPECT_EQ(GetEnhMetaFileDescriptionW(metafile, 12, whole), 9u);
  EXPECT_EQ(std::u16string(whole, 9), description);

  HENHMETAFILE plain = MetafileBuilder().Open();
  // A metafile without a description answers 0, which a caller can tell from the GDI_ERROR of a
  // dead handle below.
  EXPECT_EQ(GetEnhMetaFileDescriptionW(plain, 12, whole), 0u);
  DeleteEnhMetaFile(plain);
  // The handle's value is used on purpose after its deletion: the three readers must notice that
  // it no longer names a metafile.
  DeleteEnhMetaFile(metafile);
  SetLastError(0);
  EXPECT_EQ(GetEnhMetaFileDescriptionW(metafile, 12, whole), GDI_ERROR);
  EXPECT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr), 0u);
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(EnhMetaFile, FilesAreOpenedCopiedAndDeleted) {
  std::vector<BYTE> bytes = SmallMetafile();
  HENHMETAFILE metafile = Open(bytes);
  ASSERT_NE(metafile, nullptr);
  HENHMETAFILE written = CopyEnhMetaFileW(metafile, u"C:\\WINDOWS\\temp\\Picture.emf");
  ASSERT_NE(written, nullptr);
  HENHMETAFILE inMemory = CopyEnhMetaFileW(metafile, nullptr);
  ASSERT_NE(inMemory, nullptr);
  // The spelling differs from the one written in the case of both folder and file name, so the
  // lookup has to ignore case.
  HENHMETAFILE opened = GetEnhMetaFileW(u"c:\\windows\\TEMP\\picture.EMF");
  ASSERT_NE(opened, nullptr);
  // Written, in-memory and reopened copies must each give the same bytes, and deleting them must
  // leave the source metafile alive for the checks below.
  for (HENHMETAFILE each : {written, inMemory, opened}) {
    // The size query dimensions the vector, and the second call fills it.
    std::vector<BYTE> back(GetEnhMetaFileBits(each, 0, nullptr));
    EXPECT_EQ(GetEnhMetaFileBits(each, static_cast<UINT>(back.size()), back.data()), bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(DeleteEnhMetaFile(each));
  }

  // A metafile is a GDI object of its own type, deleted only by DeleteEnhMetaFile.
  EXPECT_EQ(GetObjectType(metafile), static_cast<DWORD>(OBJ_ENHMETAFILE));
  // The general DeleteObject has to fail without side effects, which the repeated type query
  // confirms.
  EXPECT_FALSE(DeleteObject(metafile));
  EXPECT_EQ(GetObjectType(metafile), static_cast<DWORD>(OBJ_ENHMETAFILE));
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  EXPECT_EQ(GetObjectType(metafile), 0u);
  SetLastError(0);
  // A second deletion finds a dead handle and reports it rather than succeeding quietly.
  EXPECT_FALSE(DeleteEnhMetaFile(metafile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(EnhMetaFile, MissingAndMalformedFilesGiveTheirErrors) {
  SetLastError(0);
  EXPECT_EQ(GetEnhMetaFileW(u"C:\\WINDOWS\\temp\\none.emf"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  std::vector<BYTE> bytes = SmallMetafile();
  // Dropping the last DWORD leaves 144 bytes under a header that tells 148.
  bytes.resize(bytes.size() - 4);
  HANDLE file = CreateFileW(u"C:\\WINDOWS\\temp\\cut.emf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  // The file was created with share mode 0, so the handle is closed before GetEnhMetaFileW opens
  // the same path.
  CloseHandle(file);
  SetLastError(0);
  EXPECT_EQ(GetEnhMetaFileW(u"C:\\WINDOWS\\temp\\cut.emf"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

  // The file check takes a path of the host system, not a Windows path like the calls above.
  EXPECT_EQ(platform::gdi::EnhMetaFileFaultOfFile("/nonexistent/picture.emf"),
            "the file cannot be read");
}

// What Collect gathers during one enumeration. The vectors grow by an entry per record, while
// table and handles keep the values of the last record seen.
struct Seen {
  std::vector<DWORD> types;
  std::vector<HDC> dcs;
  HANDLETABLE* table = nullptr;
  int handles = 0;
  size_t stopAt = 0;  // the record that answers 0 (1-based); 0: none
};

int CALLBACK Collect(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, int handles,
                     LPARAM data) {
  auto* seen = reinterpret_cast<Seen*>(data);
  seen->types.push_back(record->iType);
  seen->dcs.push_back(hdc);
  seen->table = table;
  seen->handles = handles;
  // The record has been appended before the comparison, so a stopAt of 2 ends with two records
  // noted. For the same reason the count is at least 1 here and a stopAt of 0 never matches.
  return seen->types.size() == seen->stopAt ? 0 : 1;
}

TEST(EnhMetaFile, RecordsAreEnumeratedInOrderUntilTheCallbackStops) {
  HENHMETAFILE metafile = Open(SmallMetafile());
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(4, 4);
  RECT rect{0, 0, 3, 3};
  Seen all;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, Collect, &all, &rect));
  EXPECT_EQ(all.types, (std::vector<DWORD>{EMR_HEADER, EMR_SAVEDC, EMR_RESTOREDC, EMR_EOF}));
  EXPECT_EQ(all.dcs, std::vector<HDC>(4, canvas.dc()));

  Seen stopped;
  stopped.stopAt = 2;
  // A callback that answers 0 ends the enumeration and makes its result FALSE; the record it
  // stopped at has still been delivered.
  EXPECT_FALSE(EnumEnhMetaFile(canvas.dc(), metafile, Collect, &stopped, &rect));
  EXPECT_EQ(stopped.types, (std::vector<DWORD>{EMR_HEADER, EMR_SAVEDC}));

  // Without a DC the records are only enumerated; the rectangle is not needed.
  Seen alone;
  EXPECT_TRUE(EnumEnhMetaFile(nullptr, metafile, Collect, &alone, nullptr));
  EXPECT_EQ(alone.types.size(), 4u);
  EXPECT_EQ(alone.dcs, std::vector<HDC>(4, nullptr));

  SetLastError(0);
  // With a DC the frame has to be mapped onto something, so here the missing rectangle is an
  // error.
  EXPECT_FALSE(EnumEnhMetaFile(canvas.dc(), metafile, Collect, &all, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(EnumEnhMetaFile(canvas.dc(), metafile, nullptr, nullptr, &rect));
  // Playing has no counterpart to the enumeration without a DC, since it has no callback to serve.
  EXPECT_FALSE(PlayEnhMetaFile(nullptr, metafile, &rect));
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), metafile, nullptr));
  DeleteEnhMetaFile(metafile);
  EXPECT_FALSE(EnumEnhMetaFile(canvas.dc(), metafile, Collect, &all, &rect));
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), metafile, &rect));
}

// Leaves a pen in the last of three slots and notes the types of two slots. In this use
// Seen::types holds GDI object types, not record types: first that of slot 2, then that of slot 0.
int CALLBACK KeepAPen(HDC, HANDLETABLE* table, const ENHMETARECORD* record, int, LPARAM data) {
  if (record->iType == EMR_HEADER) {
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->table = table;
    table->objectHandle[2] = CreatePen(PS_SOLID, 1, 0);
    seen->types.push_back(GetObjectType(table->objectHandle[2]));
    seen->types.push_back(GetObjectType(table->objectHandle[0]));
  }
  return 1;
}

TEST(EnhMetaFile, TheHandleTableHoldsTheMetafileAndLosesWhatTheRecordsLeft) {
  HENHMETAFILE metafile = MetafileBuilder().Handles(3).Open();
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(4, 4);
  RECT rect{0, 0, 3, 3};
  Seen seen;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, Collect, &seen, &rect));
  // The count passed to the callback is the header's nHandles, slot 0 included.
  EXPECT_EQ(seen.handles, 3);
  Seen kept;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, KeepAPen, &kept, &rect));
  ASSERT_EQ(kept.types.size(), 2u);
  EXPECT_EQ(kept.types[0], static_cast<DWORD>(OBJ_PEN));
  EXPECT_EQ(kept.types[1], static_cast<DWORD>(OBJ_ENHMETAFILE));
  DeleteEnhMetaFile(metafile);
}

// Deletes nothing itself. It leaves the pen in slot 1 and hands its handle out through data, so
// that the test can ask for it once the enumeration has cleaned up the table.
int CALLBACK DeletePenAfterwards(HDC, HANDLETABLE* table, const ENHMETARECORD* record, int,
                                 LPARAM data) {
  if (record->iType == EMR_HEADER) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    table->objectHandle[1] = pen;
    *reinterpret_cast<HPEN*>(data) = pen;
  }
  return 1;
}

TEST(EnhMetaFile, ObjectsLeftInTheTableAreDeletedAtTheEnd) {
  HENHMETAFILE metafile = MetafileBuilder().Handles(2).Open();
  Canvas canvas(4, 4);
  RECT rect{0, 0, 3, 3};
  HPEN pen = nullptr;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, DeletePenAfterwards, &pen, &rect));
  ASSERT_NE(pen, nullptr);
  // Type 0 means the handle no longer names an object: the enumeration deleted the pen when it
  // ended.
  EXPECT_EQ(GetObjectType(pen), 0u);
  // The metafile itself, slot 0, stays.
  EXPECT_EQ(GetObjectType(metafile), static_cast<DWORD>(OBJ_ENHMETAFILE));
  DeleteEnhMetaFile(metafile);
}

struct Transforms {
  std::vector<XFORM> atHeader;
};

// The header is the first record delivered, so the transform read here is the one the enumeration
// set up, before another record could change it.
int CALLBACK ReadTransformAtHeader(HDC hdc, HANDLETABLE*, const ENHMETARECORD* record, int,
                                   LPARAM data) {
  if (record->iType == EMR_HEADER) {
    XFORM xform{};
    EXPECT_TRUE(GetWorldTransform(hdc, &xform));
    reinterpret_cast<Transforms*>(data)->atHeader.push_back(xform);
  }
  return 1;
}

// The scales are compared more tightly than the offsets because they are multiplied by
// coordinates, where a small error grows.
void ExpectTransform(const XFORM& actual, const XFORM& expected, const std::string& name) {
  EXPECT_NEAR(actual.eM11, expected.eM11, 1e-4) << name;
  EXPECT_NEAR(actual.eM12, expected.eM12, 1e-4) << name;
  EXPECT_NEAR(actual.eM21, expected.eM21, 1e-4) << name;
  EXPECT_NEAR(actual.eM22, expected.eM22, 1e-4) << name;
  EXPECT_NEAR(actual.eDx, expected.eDx, 1e-2) << name;
  EXPECT_NEAR(actual.eDy, expected.eDy, 1e-2) << name;
}

// The playback's world transform takes the frame, converted to pixels of the reference device,
// onto the rectangle. With 1000 pixels over 10 mm a frame of 1000 units is 1000 pixels wide, so a
// rectangle 100 wide gives the scale 0.1. The offset puts the frame's corner on the rectangle's: 0
// - 200 * 0.5 = -100 for a frame starting at 200.
TEST(EnhMetaFile, TheFrameIsMappedOntoTheRectangleInTheDcsLogicalUnits) {
  struct Case {
    const char* name;
    RECTL frame;  // 0.01 mm
    SIZEL pixels, millimeters;
    // A value here takes precedence over the millimetres for x. 1000 pixels over 12.5 mm make the
    // 10 mm frame 800 pixels wide, and 400 / 800 is 0.5, while y still gives 400 / 1000 = 0.4.
    LONG micrometersX;  // 0: millimetres * 1000
    int mapMode;
    // It is applied after the frame's mapping: 0.1 becomes 0.1 * 2 across and 0.1 * 3 down, and
    // the offsets 5 and 7 remain.
    XFORM world;  // the DC's own world transform
    // Given in logical units and possibly reversed. From 100 to 0 the scale is -100 / 1000 = -0.1
    // and the offset 100.
    RECT rect;
    XFORM expected;
  };
  const XFORM identity{1, 0, 0, 1, 0, 0};
  // 1000 pixels over 10 mm: one pixel per 0.01 mm.
  const Case cases[] = {
      {"same aspect",
       {0, 0, 1000, 500},
       {1000, 1000},
       {10, 10},
       0,
       MM_TEXT,
       identity,
       {0, 0, 100, 50},
       {0.1f, 0, 0, 0.1f, 0, 0}},
      {"taller rectangle",
       {0, 0, 1000, 500},
       {1000, 1000},
       {10, 10},
       0,
       MM_TEXT,
       identity,
       {10, 20, 110, 220},
       {0.1f, 0, 0, 0.4f, 10, 20}},
      {"frame away from the origin",
       {200, 100, 1200, 600},
       {1000, 1000},
       {10, 10},
       0,
       MM_TEXT,
       identity,
       {0, 0, 500, 250},
       {0.5f, 0, 0, 0.5f, -100, -50}},
      {"reference device of 2 pixels per 0.01 mm",
       {0, 0, 100, 100},
       {2000, 1000},
       {10, 10},
       0,
       MM_TEXT,
       identity,
       {0, 0, 100, 100},
       {0.5f, 0, 0, 1, 0, 0}},
      {"micrometres rather than millimetres",
       {0, 0, 1000, 1000},
       {1000, 1000},
       {10, 10},
       12500,
       MM_TEXT,
       identity,
       {0, 0, 400, 400},
       {0.5f, 0, 0, 0.4f, 0, 0}},
      {"a mapping mode of the DC's own",
       {0, 0, 1000, 500},
       {1000, 1000},
       {10, 10},
       0,
       MM_LOMETRIC,
       identity,
       {0, 0, 100, -50},
       {0.1f, 0, 0, -0.1f, 0, 0}},
      {"a world transform of the DC's own",
       {0, 0, 1000, 500},
       {1000, 1000},
       {10, 10},
       0,
       MM_TEXT,
       {2, 0, 0, 3, 5, 7},
       {0, 0, 100, 50},
       {0.2f, 0, 0, 0.3f, 5, 7}},
      {"a flipped rectangle",
       {0, 0, 1000, 500},
       {1000, 1000},
       {10, 10},
       0,
       MM_TEXT,
       identity,
       {100, 50, 0, 0},
       {-0.1f, 0, 0, -0.1f, 100, 50}},
  };
  for (const Case& test : cases) {
    MetafileBuilder builder(test.frame, test.pixels, test.millimeters);
    if (test.micrometersX) builder.Header().szlMicrometers.cx = test.micrometersX;
    HENHMETAFILE metafile = builder.Open();
    ASSERT_NE(metafile, nullptr) << test.name;
    Canvas canvas(8, 8);
    SetMapMode(canvas.dc(), test.mapMode);
    // SetWorldTransform fails in the default graphics mode, so the advanced mode has to be set
    // first.
    SetGraphicsMode(canvas.dc(), GM_ADVANCED);
    SetWorldTransform(canvas.dc(), &test.world);
    Transforms seen;
    EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, ReadTransformAtHeader, &seen, &test.rect))
        << test.name;
    ASSERT_EQ(seen.atHeader.size(), 1u) << test.name;
    ExpectTransform(seen.atHeader[0], test.expected, test.name);
    // The DC's own state is back after the playback.
    XFORM after{};
    // Read after the enumeration: transform and mapping mode must be the DC's own again, whatever
    // the playback set in between.
    GetWorldTransform(canvas.dc(), &after);
    ExpectTransform(after, test.world, std::string(test.name) + ", after");
    EXPECT_EQ(GetMapMode(canvas.dc()), test.mapMode) << test.name;
    DeleteEnhMetaFile(metafile);
  }
}

TEST(EnhMetaFile, AnOriginalHeaderMapsByItsMillimetres) {
  std::vector<BYTE> bytes = OriginalHeaderMetafile();
  // Frame 0..999 at one pixel per 0.01 mm onto 0..99.9 pixels wide.
  HENHMETAFILE metafile = Open(bytes);
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(4, 4);
  // The frame spans 999 reference pixels each way, so 999 and 333 units give the scales 1 and 1/3.
  // No micrometres exist in this header, and the millimetres have to carry the computation.
  RECT rect{0, 0, 999, 333};
  Transforms seen;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, ReadTransformAtHeader, &seen, &rect));
  ASSERT_EQ(seen.atHeader.size(), 1u);
  ExpectTransform(seen.atHeader[0], {1, 0, 0, 1.0f / 3, 0, 0}, "original header");
  DeleteEnhMetaFile(metafile);
}

// Shared by the outer callback and the test; the test opens inner and deletes it after the outer
// enumeration has ended.
struct Nesting {
  HENHMETAFILE inner = nullptr;
  std::vector<XFORM> outer;  // at the outer header, after the inner playback
  Transforms inside;
};

int CALLBACK PlayInnerAtHeader(HDC hdc, HANDLETABLE*, const ENHMETARECORD* record, int,
                               LPARAM data) {
  auto* nesting = reinterpret_cast<Nesting*>(data);
  XFORM xform{};
  if (record->iType == EMR_HEADER) {
    GetWorldTransform(hdc, &xform);
    nesting->outer.push_back(xform);
    // These are logical units of the outer playback, whose scale is 0.5. The corner at 10
    // therefore lands at 5, and the inner scale 50 / 100 is multiplied by 0.5 to 0.25.
    RECT rect{10, 10, 60, 60};
    EXPECT_TRUE(
        EnumEnhMetaFile(hdc, nesting->inner, ReadTransformAtHeader, &nesting->inside, &rect));
    // Playing goes without a callback, so it adds nothing to inside; the test expects a single
    // inner transform although the inner metafile runs twice.
    EXPECT_TRUE(PlayEnhMetaFile(hdc, nesting->inner, &rect));
    // Both inner runs have to hand the DC back with the outer playback's transform, not with the
    // one from before it.
    GetWorldTransform(hdc, &xform);
    nesting->outer.push_back(xform);
  }
  return 1;
}

TEST(EnhMetaFile, APlaybackNestedOnTheSameDcMapsIntoTheOuterOneAndGivesItBack) {
  HENHMETAFILE outer = MetafileBuilder({0, 0, 1000, 1000}).Open();
  Nesting nesting;
  nesting.inner = MetafileBuilder({0, 0, 100, 100}).Open();
  Canvas canvas(8, 8);
  RECT rect{0, 0, 500, 500};
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), outer, PlayInnerAtHeader, &nesting, &rect));
  ASSERT_EQ(nesting.outer.size(), 2u);
  ExpectTransform(nesting.outer[0], {0.5f, 0, 0, 0.5f, 0, 0}, "outer");
  ExpectTransform(nesting.outer[1], {0.5f, 0, 0, 0.5f, 0, 0}, "outer after the inner");
  ASSERT_EQ(nesting.inside.atHeader.size(), 1u);
  // The inner frame, 100 pixels, onto 50 of the outer's logical units, which are half pixels.
  ExpectTransform(nesting.inside.atHeader[0], {0.25f, 0, 0, 0.25f, 5, 5}, "inner");
  XFORM after{};
  GetWorldTransform(canvas.dc(), &after);
  ExpectTransform(after, {1, 0, 0, 1, 0, 0}, "after");
  DeleteEnhMetaFile(nesting.inner);
  DeleteEnhMetaFile(outer);
}

// Builds what follows the type and size of a comment record: the data's length, then the data. It
// adds no padding, and the callers here pass lengths that are multiples of 4.
std::vector<BYTE> Comment(std::vector<BYTE> data) {
  std::vector<BYTE> body(4 + data.size());
  Put<DWORD>(body, 0, static_cast<DWORD>(data.size()));
  std::copy(data.begin(), data.end(), body.begin() + 4);
  return body;
}

struct Played {
  std::vector<std::pair<DWORD, BOOL>> results;
};

// Answers 1 even when the record failed, so a failure is noted without cutting the enumeration
// short.
int CALLBACK PlayAndNote(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, int handles,
                         LPARAM data) {
  reinterpret_cast<Played*>(data)->results.emplace_back(
      record->iType, PlayEnhMetaFileRecord(hdc, table, record, static_cast<UINT>(handles)));
  return 1;
}

TEST(EnhMetaFile, CommentsAndUnknownRecordsAreSkippedAndTheRestPlayed) {
  // An EMF+ comment ("EMF+" and a record of its own), a public comment (a group's start) and
  // records no player knows; the SAVEDC and RESTOREDC after them are still reached.
  std::vector<BYTE> emfPlus{'E', 'M', 'F',  '+',  0x01, 0x40, 0x01, 0x00, 0x1C, 0, 0, 0, 0x10, 0,
                            0,   0,   0x02, 0x10, 0xC0, 0xDB, 1,    0,    0,    0, 3, 0, 0,    0};
  // Identifier, kind, a 16-byte rectangle and the length of a description; the last two stay 0.
  std::vector<BYTE> group(4 + 4 + 16 + 4);
  Put<DWORD>(group, 0, GDICOMMENT_IDENTIFIER);
  Put<DWORD>(group, 4, GDICOMMENT_BEGINGROUP);
  MetafileBuilder builder;
  builder.AddRecord(EMR_GDICOMMENT, Comment(emfPlus))
      .AddRecord(EMR_GDICOMMENT, Comment(group))
      .AddRecord(0x7FFF0001, {1, 2, 3, 4})
      .AddRecord(0, {})
      .Add(EMRSAVEDC{{EMR_SAVEDC, 0}})
      .Add(EMRRESTOREDC{{EMR_RESTOREDC, 0}, -1});
  HENHMETAFILE metafile = builder.Open();
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(4, 4);
  RECT rect{0, 0, 3, 3};
  // The whole playback has to succeed as well, so a skipped record must not count as a failure.
  EXPECT_TRUE(PlayEnhMetaFile(canvas.dc(), metafile, &rect));
  Played played;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, PlayAndNote, &played, &rect));
  const std::vector<std::pair<DWORD, BOOL>> expected{
      {EMR_HEADER, TRUE}, {EMR_GDICOMMENT, TRUE}, {EMR_GDICOMMENT, TRUE}, {0x7FFF0001, TRUE},
      {0, TRUE},          {EMR_SAVEDC, TRUE},     {EMR_RESTOREDC, TRUE},  {EMR_EOF, TRUE}};
  EXPECT_EQ(played.results, expected);
  DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, AMalformedRecordFailsThePlaybackButTheRestIsPlayed) {
  // A comment whose data runs past its record, before a record that plays.
  std::vector<BYTE> body = Comment({1, 2, 3, 4});
  // The record tells 64 bytes of data but holds 4. Its own size stays right, so the file opens and
  // the fault shows up when the record is played.
  Put<DWORD>(body, 0, 64);
  MetafileBuilder builder;
  builder.AddRecord(EMR_GDICOMMENT, body).Add(EMRSAVEDC{{EMR_SAVEDC, 0}});
  HENHMETAFILE metafile = builder.Open();
  ASSERT_NE(metafile, nullptr);
  Canvas canvas(4, 4);
  RECT rect{0, 0, 3, 3};
  // The two results differ by design: playing reports the failed record, while the enumeration
  // reports what the callback answered, which is 1 throughout.
  EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), metafile, &rect));
  Played played;
  EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), metafile, PlayAndNote, &played, &rect));
  // Header, comment, SAVEDC and end: reaching four shows that the records after the failed one
  // were delivered.
  ASSERT_EQ(played.results.size(), 4u);
  EXPECT_EQ(played.results[1], std::make_pair(static_cast<DWORD>(EMR_GDICOMMENT), FALSE));
  EXPECT_EQ(played.results[3], std::make_pair(static_cast<DWORD>(EMR_EOF), TRUE));
  DeleteEnhMetaFile(metafile);
}

TEST(EnhMetaFile, PlayingOneRecordChecksItsFraming) {
  Canvas canvas(4, 4);
  struct Case {
    const char* name;
    DWORD type, size;
    BOOL played;
  };
  const Case cases[] = {
      {"shorter than its type and size", EMR_SAVEDC, 4, FALSE},
      {"size not a multiple of 4", 0x7FFF0001, 10, FALSE},
      {"unknown, well framed", 0x7FFF0001, 12, TRUE},
      {"an end record too short for its fields", EMR_EOF, 12, FALSE},
      {"a header too short for its fields", EMR_HEADER, 16, FALSE},
  };
  for (const Case& test : cases) {
    // Eight DWORDs give 32 bytes, more than the largest size a case tells, so a record's told size
    // stays inside the array. The unset fields are 0.
    DWORD record[8] = {test.type, test.size};
    EXPECT_EQ(PlayEnhMetaFileRecord(canvas.dc(), nullptr,
                                    reinterpret_cast<const ENHMETARECORD*>(record), 0),
              test.played)
        << test.name;
  }
  // A well-framed record, so the null DC is the one reason left for the refusal.
  DWORD record[2] = {EMR_SAVEDC, 8};
  EXPECT_FALSE(
      PlayEnhMetaFileRecord(nullptr, nullptr, reinterpret_cast<const ENHMETARECORD*>(record), 0));
  EXPECT_FALSE(PlayEnhMetaFileRecord(canvas.dc(), nullptr, nullptr, 0));
}

}  // namespace
