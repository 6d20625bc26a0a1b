// The macro manager's list and printer data: the records' bytes, edits by whole records, the walk
// stopping at the first malformed record of a value any administrator may have written, the
// macro files' titles, the paths the manager may touch, and the values written only on a change.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "printerui/macro-manager-private.h"
#include "printerui/testing/driver-fixture.h"
#include "settings/model/model-data.h"

namespace {

// Checks how the macro list is packed into bytes, walked, edited and stored as printer data, and
// which macro files may be read or deleted. Small helpers build the expected record bytes by hand,
// so results are compared with a layout computed apart from the code under test. The list tests
// start from an empty list or from raw bytes put straight into a block, and free it at the end.
// The file tests write real files first, and the printer tests go through a model printer's
// handle, reading values back raw to check their type and exact size.
std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
std::string Wide(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
}
// A record as the list holds it, with its header's fields given.
std::string Record(const std::u16string& path, const std::u16string& title, DWORD id,
                   DWORD storage) {
  // The header is five DWORDs, 20 bytes, and each text carries a two-byte terminator, hence 24. A
  // path of 10 characters and a title of 3 give 24 + 20 + 6 = 50 bytes, with the path at 20 and
  // the title at 22 + 20 = 42.
  DWORD length = static_cast<DWORD>(24 + 2 * path.size() + 2 * title.size());
  return Dword(length) + Dword(id) + Dword(storage) + Dword(20) +
         Dword(static_cast<DWORD>(22 + 2 * path.size())) + Wide(path) + Wide(title);
}
// The count is given explicitly because a literal of zeros would end at its first one. It is as
// long as a record's header, so it reads as a header whose length is 0.
const std::string kEnd(20, '\0');

std::string Bytes(const MacroList& list) {
  return std::string(reinterpret_cast<const char*>(list.data), list.size);
}
// A list holding `bytes` in a block of exactly their size.
MacroList ListOf(const std::string& bytes) {
  MacroList list;
  list.size = static_cast<DWORD>(bytes.size());
  // The exact size matters to the malformed-record test, where a read past the value must leave
  // the block. An empty value still gets one byte, because a fixed GlobalAlloc of 0 bytes gives no
  // usable block. The caller frees the list with FreeMacroList.
  list.data = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes.size() ? bytes.size() : 1));
  memcpy(list.data, bytes.data(), bytes.size());
  return list;
}

std::vector<std::u16string> Paths(MacroList* list) {
  std::vector<std::u16string> paths;
  // The callback is a plain function pointer, so the lambda captures nothing and the vector
  // travels through the user pointer. Returning 1 carries the walk on to the next record.
  MacroListForEach(
      list,
      [](MacroList*, const MacroListEntry& entry, void* user) {
        static_cast<std::vector<std::u16string>*>(user)->push_back(entry.path);
        return 1;
      },
      &paths);
  return paths;
}

TEST(MacroList, RecordsAreWrittenWholeAndEndedByTwentyZeroBytes) {
  MacroList list;
  ASSERT_TRUE(AddMacroRecord(&list, u"C:\\Macro\\logo.prn", u"Logo", 1, 0));
  ASSERT_TRUE(AddMacroRecord(&list, u"C:\\firma.prn", u"firma.prn", 2, 1));
  std::string expected = Record(u"C:\\Macro\\logo.prn", u"Logo", 1, 0) +
                         Record(u"C:\\firma.prn", u"firma.prn", 2, 1) + kEnd;
  EXPECT_EQ(Bytes(list), expected);
  // 2n + 2m + 24 bytes a record.
  EXPECT_EQ(list.size, DWORD(2 * 17 + 2 * 4 + 24 + 2 * 12 + 2 * 9 + 24 + 20));

  // The same path again, in other letters, keeps one record: the new one, last.
  ASSERT_TRUE(AddMacroRecord(&list, u"c:\\macro\\LOGO.prn", u"Logo 2", 3, 0));
  EXPECT_EQ(Paths(&list), (std::vector<std::u16string>{u"C:\\firma.prn", u"c:\\macro\\LOGO.prn"}));
  MacroListEntry found;
  // The lookup ignores case just as adding does; otherwise one file could be listed under two
  // spellings.
  ASSERT_TRUE(FindMacroByPath(&list, u"C:\\MACRO\\logo.prn", &found));
  EXPECT_EQ(found.header.id, 3u);
  EXPECT_EQ(std::u16string(found.title), u"Logo 2");

  EXPECT_TRUE(RemoveMacroByPath(&list, u"C:\\firma.prn"));
  EXPECT_FALSE(RemoveMacroByPath(&list, u"C:\\firma.prn"));
  EXPECT_EQ(Paths(&list), (std::vector<std::u16string>{u"c:\\macro\\LOGO.prn"}));
  FreeMacroList(&list);
  EXPECT_EQ(list.data, nullptr);
}

TEST(MacroList, TheFirstFreeIdAndRefusedRecords) {
  MacroList list = ListOf(Record(u"C:\\a", u"a", 1, 0) + Record(u"C:\\b", u"b", 4, 0) +
                          Record(u"C:\\c", u"c", 2, 0) + kEnd);
  // Ids 1, 4 and 2 are taken, so the gap at 3 is used. The answer is neither the highest id plus
  // one nor dependent on the records' order.
  EXPECT_EQ(NextFreeMacroId(&list), 3u);
  MacroList empty;
  EXPECT_EQ(NextFreeMacroId(&empty), 1u);

  std::string before = Bytes(list);
  // With its terminator the longest accepted path fills 260 characters, which is MAX_PATH; one
  // more character is refused.
  const std::u16string longest(259, u'p'), tooLong(260, u'p');
  EXPECT_FALSE(AddMacroRecord(&list, tooLong.c_str(), u"t", 5, 0));
  EXPECT_FALSE(AddMacroRecord(&list, u"", u"t", 5, 0));
  EXPECT_FALSE(AddMacroRecord(&list, u"C:\\t", std::u16string(513, u't').c_str(), 5, 0));
  // A refused record must leave the list byte for byte as it was, not partly extended.
  EXPECT_EQ(Bytes(list), before);
  EXPECT_TRUE(AddMacroRecord(&list, longest.c_str(), u"t", 5, 0));
  FreeMacroList(&list);
}

TEST(MacroList, AnEditCallbackRemovesRecordsInPlace) {
  // The two records to remove stand side by side. If the walk stepped on after removing b, it
  // would skip c, which has moved into b's place.
  MacroList list = ListOf(Record(u"C:\\a", u"a", 1, 0) + Record(u"C:\\b", u"b", 2, 1) +
                          Record(u"C:\\c", u"c", 3, 1) + Record(u"C:\\d", u"d", 4, 0) + kEnd);
  // Removes the records of storage 1, as deleting a storage's files does.
  EXPECT_EQ(MacroListEdit(
                &list,
                [](MacroList* edited, const MacroListEntry& entry, void*) {
                  if (entry.header.storage != 1) return 1;
                  RemoveMacroRecordAt(edited, entry.offset);
                  // 2 tells the walk that the record at this offset is gone, so it looks at the
                  // same offset again; 1 means the record stayed and the walk moves on.
                  return 2;
                },
                nullptr),
            1);
  EXPECT_EQ(Paths(&list), (std::vector<std::u16string>{u"C:\\a", u"C:\\d"}));
  // A callback's 0 stops the walk.
  int seen = 0;
  // A walk stopped by its callback returns 0, while the completed edit above returned 1.
  EXPECT_EQ(MacroListForEach(
                &list,
                [](MacroList*, const MacroListEntry&, void* user) {
                  ++*static_cast<int*>(user);
                  return 0;
                },
                &seen),
            0);
  EXPECT_EQ(seen, 1);
  FreeMacroList(&list);
}

TEST(MacroList, AMalformedRecordEndsTheWalkWithoutReadingPastTheValue) {
  const std::string good = Record(u"C:\\good.prn", u"Good", 1, 0);
  std::string record = Record(u"C:\\bad.prn", u"Bad", 2, 0);
  // Overwrites one DWORD of the header in a copy, leaving the good original for the next case.
  // Offset 0 is the length, 12 the path's offset and 16 the title's.
  auto patched = [&](size_t at, DWORD value) {
    std::string bytes = record;
    memcpy(&bytes[at], &value, 4);
    return bytes;
  };
  // The path's ten characters fill bytes 20 to 39 and its terminator is at 40. With that
  // overwritten, the next zero character is the title's own at 48, so a search that did not stop
  // at the title's offset, 42, would wrongly accept the path.
  std::string unterminatedPath = record;
  for (size_t i = 20; i < 20 + 2 * 10; i += 2) unterminatedPath[i] = 'x';
  unterminatedPath[20 + 2 * 10] = 'x';
  std::string unterminatedTitle = record;
  unterminatedTitle[record.size() - 2] = 'x';
  struct Case {
    const char* name;
    std::string bad;
  };
  const Case cases[] = {
      {"a length below 24", patched(0, 22)},
      {"an odd length", patched(0, DWORD(record.size() + 1))},
      {"a length beyond the value", patched(0, 5000)},
      {"a path offset of 22", patched(12, 22)},
      {"a title offset beyond the record", patched(16, DWORD(record.size()))},
      {"a title offset inside the header", patched(16, 20)},
      {"an odd title offset", patched(16, 23)},
      {"a path without its terminator", unterminatedPath},
      {"a title without its terminator", unterminatedTitle},
      {"a record cut off", record.substr(0, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad record is the value's last bytes, so that any read past it leaves the block.
    MacroList list = ListOf(good + c.bad);
    EXPECT_EQ(Paths(&list), std::vector<std::u16string>{u"C:\\good.prn"});
    EXPECT_FALSE(FindMacroByPath(&list, u"C:\\bad.prn", nullptr));
    // The bad record's id 2 does not count as taken, because the walk never reaches it.
    EXPECT_EQ(NextFreeMacroId(&list), 2u);
    // An added record goes after the last good one; what followed it is dropped.
    ASSERT_TRUE(AddMacroRecord(&list, u"C:\\new.prn", u"New", 2, 0));
    // The end bytes are written anew here, although the value read had none.
    EXPECT_EQ(Bytes(list), good + Record(u"C:\\new.prn", u"New", 2, 0) + kEnd);
    FreeMacroList(&list);
  }
}

// ---- Macro files and paths ----

class MacroFiles : public ::testing::Test {
 protected:
  // The file is opened without sharing, so it must be closed before the code under test can open
  // it. A failed ASSERT returns only from this helper, and the test goes on.
  void Write(const std::u16string& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  // The title comes back in a block the caller must release with GlobalFree, so it is copied
  // first. Null becomes a text that can be compared like the others.
  std::u16string Title(const std::u16string& path, ULONG_PTR kind = 1) {
    LPWSTR title = ReadMacroFileTitle(path.c_str(), kind);
    if (!title) return u"<null>";
    std::u16string text = title;
    GlobalFree(title);
    return text;
  }
};

TEST_F(MacroFiles, TheTitleComesFromTheSignatureElseTheFileName) {
  // The title is what stands between the quotes right after COM. Without a closing quote it runs
  // to the end of the file, and with other characters before the opening quote the signature does
  // not count and the file's name is used.
  Write(u"C:\\signed.prn", "\x1B%0BCOM\"Carta intestata\"\x1B&f1X");
  Write(u"C:\\open.prn", "\x1B%0BCOM\"Senza fine");
  Write(u"C:\\plain.prn", "\x1B&f1Y");
  Write(u"C:\\unquoted.prn", "\x1B%0BCOMtitle\"x\"");
  Write(u"C:\\long.prn", "\x1B%0BCOM\"" + std::string(600, 'L') + "\"");
  EXPECT_EQ(Title(u"C:\\signed.prn"), u"Carta intestata");
  EXPECT_EQ(Title(u"C:\\signed.prn", 2), u"Carta intestata");
  EXPECT_EQ(Title(u"C:\\open.prn"), u"Senza fine");
  EXPECT_EQ(Title(u"C:\\plain.prn"), u"plain.prn");
  EXPECT_EQ(Title(u"C:\\unquoted.prn"), u"unquoted.prn");
  // Of the 600 characters 511 are kept, which with the terminator makes 512.
  EXPECT_EQ(Title(u"C:\\long.prn"), std::u16string(511, u'L'));
  // A file that cannot be opened still gets a title, taken from the last part of its path.
  EXPECT_EQ(Title(u"C:\\missing\\gone.prn"), u"gone.prn");
  EXPECT_EQ(Title(u"C:\\signed.prn", 3), u"<null>");
}

TEST_F(MacroFiles, OnlyLocalPathsOfPlainNamesAreTouched) {
  struct Case {
    std::u16string path;
    BOOL local;
  };
  // The limit counts the whole path: "C:\" and 256 characters make 259 and pass, 257 make 260 and
  // fail. Device names are refused with an extension too, but com0 is an ordinary name.
  const Case cases[] = {
      {u"C:\\Macro\\logo.prn", TRUE},
      {u"d:/macro/logo.prn", TRUE},
      {u"C:\\a.b.c", TRUE},
      {u"C:\\" + std::u16string(256, u'p'), TRUE},
      {u"C:\\" + std::u16string(257, u'p'), FALSE},
      {u"\\\\server\\share\\logo.prn", FALSE},
      {u"\\\\.\\COM1", FALSE},
      {u"\\\\?\\C:\\logo.prn", FALSE},
      {u"logo.prn", FALSE},
      {u"C:logo.prn", FALSE},
      {u"\\Macro\\logo.prn", FALSE},
      {u"C:\\Macro\\..\\Windows\\win.ini", FALSE},
      {u"C:\\Macro\\.\\logo.prn", FALSE},
      {u"C:\\Macro\\\\logo.prn", FALSE},
      {u"C:\\Macro\\NUL", FALSE},
      {u"C:\\Macro\\lpt1.prn", FALSE},
      {u"C:\\Macro\\com0.prn", TRUE},
      {u"C:\\Macro\\logo.prn:stream", FALSE},
      {u"C:\\Macro\\*.prn", FALSE},
      {u"C:\\Macro\\lo\tgo.prn", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(IsLocalMacroPath(c.path.c_str()), c.local);
  }
  Write(u"C:\\gone.prn", "x");
  CreateDirectoryW(u"C:\\MacroDir", nullptr);
  EXPECT_TRUE(DeleteMacroFile(u"C:\\gone.prn"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\gone.prn"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(DeleteMacroFile(u"C:\\MacroDir"));
  EXPECT_NE(GetFileAttributesW(u"C:\\MacroDir"), INVALID_FILE_ATTRIBUTES);
  Write(u"C:\\kept.prn", "x");
  // Resolved, this path would name the existing C:\kept.prn, so the refusal comes from the path's
  // form and not from a missing file.
  EXPECT_FALSE(DeleteMacroFile(u"C:\\MacroDir\\..\\kept.prn"));
  EXPECT_NE(GetFileAttributesW(u"C:\\kept.prn"), INVALID_FILE_ATTRIBUTES);
}

// ---- The printer data ----

constexpr char16_t kPrinter[] = u"Macro Desk";

class MacroPrinterData : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
  }

 protected:
  std::string Value(const char16_t* name, DWORD* type = nullptr) {
    BYTE data[1024];
    DWORD size = 0, storedType = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &storedType, data, sizeof data,
                        &size) != ERROR_SUCCESS)
      return "<none>";
    if (type) *type = storedType;
    return std::string(reinterpret_cast<const char*>(data), size);
  }
};

TEST_F(MacroPrinterData, ValuesAreWrittenOnlyWhenTheyChange) {
  const std::string bytes = "abc";
  // Emptying a value that does not exist counts as no change and must not create it.
  EXPECT_FALSE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, nullptr, 0));
  EXPECT_EQ(Value(u"Probe"), "<none>");
  EXPECT_TRUE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, bytes.data(), 3));
  EXPECT_FALSE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, bytes.data(), 3));
  // The size is compared as well as the bytes: "ab" is a change from "abc" although it begins the
  // same. The next call keeps the size and changes only the bytes.
  EXPECT_TRUE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, bytes.data(), 2));
  EXPECT_TRUE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, "xy", 2));
  EXPECT_EQ(Value(u"Probe"), "xy");
  // Emptying an existing value stores one of no bytes; it does not delete it.
  EXPECT_TRUE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, nullptr, 0));
  EXPECT_EQ(Value(u"Probe"), "");
  EXPECT_FALSE(SetPrinterDataIfChanged(printer_, u"Probe", REG_BINARY, nullptr, 0));
}

TEST_F(MacroPrinterData, TheListAndTheCaptureNameRoundTrip) {
  MacroList list;
  // A failed read leaves the list fit for use, and records are added to it right away.
  EXPECT_FALSE(ReadMacroList(printer_, &list));
  ASSERT_TRUE(AddMacroRecord(&list, u"C:\\logo.prn", u"Logo", 1, 1));
  EXPECT_TRUE(WriteMacroList(printer_, &list));
  // False here means that the stored bytes were already the same, not that writing failed.
  EXPECT_FALSE(WriteMacroList(printer_, &list));
  MacroList read;
  ASSERT_TRUE(ReadMacroList(printer_, &read));
  EXPECT_EQ(Bytes(read), Bytes(list));
  FreeMacroList(&list);
  FreeMacroList(&read);

  WCHAR path[kMaxMacroPathChars + 1];
  EXPECT_FALSE(ReadMacroCaptureName(printer_, path));
  EXPECT_TRUE(WriteMacroCreateName(printer_, u"C:\\Macro\\new.prn"));
  DWORD type = 0;
  EXPECT_EQ(Value(u"MacroCreateName", &type), Wide(u"C:\\Macro\\new.prn"));
  EXPECT_EQ(type, DWORD(REG_SZ));
  ASSERT_TRUE(ReadMacroCaptureName(printer_, path));
  EXPECT_EQ(std::u16string(path), u"C:\\Macro\\new.prn");
  // A name that is not a local path, or too long, is no capture.
  for (const std::u16string& refused :
       {std::u16string(u"\\\\server\\share\\x.prn"), u"C:\\" + std::u16string(257, u'n')}) {
    // Written directly, so that the reader's own check is tested whatever the writer would accept.
    // The size in bytes includes the terminator.
    SetPrinterDataW(printer_, const_cast<LPWSTR>(u"MacroCreateName"), REG_SZ,
                    reinterpret_cast<LPBYTE>(const_cast<char16_t*>(refused.c_str())),
                    DWORD(2 * refused.size() + 2));
    EXPECT_FALSE(ReadMacroCaptureName(printer_, path));
    // The buffer still held the path read before, so the refusal must also clear it.
    EXPECT_EQ(path[0], 0);
  }
  // Emptied, it is a binary value of no bytes.
  EXPECT_TRUE(WriteMacroCreateName(printer_, u""));
  EXPECT_EQ(Value(u"MacroCreateName", &type), "");
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_TRUE(DeleteMacroCreateName(printer_, kPrinter));
  EXPECT_EQ(Value(u"MacroCreateName"), "<none>");
  // With nothing left to delete the result is false.
  EXPECT_FALSE(DeleteMacroCreateName(printer_, kPrinter));
  // A handle that may not delete: the printer is opened again by name.
  WriteMacroCreateName(printer_, u"C:\\x.prn");
  HANDLE reader = driver_tests::OpenModelPrinter(kPrinter, PRINTER_ACCESS_USE);
  EXPECT_TRUE(DeleteMacroCreateName(reader, kPrinter));
  ClosePrinter(reader);
  EXPECT_EQ(Value(u"MacroCreateName"), "<none>");

  WCHAR directory[MAX_PATH];
  EXPECT_FALSE(ReadMacroDefaultDir(printer_, directory));
  EXPECT_TRUE(WriteMacroDefaultDir(printer_, u"C:\\Macro"));
  ASSERT_TRUE(ReadMacroDefaultDir(printer_, directory));
  EXPECT_EQ(std::u16string(directory), u"C:\\Macro");
}

}  // namespace
