/*
 * Checks printer data, the named and typed values a spooler keeps for a printer, through a handle
 * opened with full access. Values go in through Set, the Ex and Eng calls or the registry itself,
 * and are read back by another route where possible, which shows that the routes share one store.
 * The printer data calls hand back their error as the return value, so the tests compare results
 * with error codes and seldom ask GetLastError. The last tests take away the printer or the handle
 * and expect the calls to fail.
 */
#include <winddi.h>

#include <cstring>
#include <vector>

#include <platform/testing-spooler.h>

using namespace spooler_tests;

namespace {

constexpr char16_t kPrinter[] = u"Data Printer";

class PrinterData : public OnTestPrinter {
 protected:
  PrinterData() : OnTestPrinter(kPrinter, PRINTER_ALL_ACCESS) {}

  // The size is in bytes, so a string has to be passed with its terminator counted.
  // SetPrinterDataW takes non-const pointers, hence the casts; its error code is returned as it
  // is.
  DWORD Set(const char16_t* name, DWORD type, const void* data, DWORD size) {
    return SetPrinterDataW(printer_, const_cast<LPWSTR>(name), type,
                           static_cast<LPBYTE>(const_cast<void*>(data)), size);
  }
};

TEST_F(PrinterData, KeepsEachTypeAndSizeAsStored) {
  const DWORD number = 0xA1B2C3D4;
  const char16_t text[] = u"VelmarS.DLL";
  // The zeros at both ends would be lost if the value were handled as text.
  const BYTE binary[] = {0, 1, 2, 0xFF, 0};
  struct Case {
    const char16_t* name;
    DWORD type;
    const void* data;
    DWORD size;
  };
  const Case cases[] = {
      {u"Number", REG_DWORD, &number, sizeof number},
      {u"Text", REG_SZ, text, sizeof text},
      {u"Binary", REG_BINARY, binary, sizeof binary},
      {u"Empty", REG_BINARY, nullptr, 0},
  };
  // All values are stored before the first is read, so one that overwrote another would show.
  for (const Case& c : cases) ASSERT_EQ(Set(c.name, c.type, c.data, c.size), DWORD(ERROR_SUCCESS));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    // Starting at 99 means the 0 expected for the empty value has to be written by the call.
    DWORD type = 0, needed = 99;
    // The size query, with no buffer, reports the stored size.
    DWORD query = GetPrinterDataW(printer_, const_cast<LPWSTR>(c.name), &type, nullptr, 0, &needed);
    // An empty value fits even in no buffer, so its query succeeds at once. "Text" has 11
    // characters and a terminator, needs 24 bytes and gives ERROR_MORE_DATA.
    EXPECT_EQ(query, c.size ? DWORD(ERROR_MORE_DATA) : DWORD(ERROR_SUCCESS));
    EXPECT_EQ(needed, c.size);
    // The 8 spare bytes keep buffer[c.size] a valid element even when the size is 0.
    std::vector<BYTE> buffer(c.size + 8, 0xEE);
    EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(c.name), &type, buffer.data(),
                              static_cast<DWORD>(buffer.size()), &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, c.size);
    // The empty case has a null data pointer, which memcmp must not be given.
    if (c.size) {
      EXPECT_EQ(memcmp(buffer.data(), c.data, c.size), 0);
    }
    EXPECT_EQ(buffer[c.size], 0xEE);  // nothing written past the value
  }
}

TEST_F(PrinterData, ShortBufferGivesMoreDataAndTheSize) {
  // The first byte is 7, unlike the 0xEE filler below, so even a partial copy into the short
  // buffer would show.
  const BYTE blob[1024] = {7};
  ASSERT_EQ(Set(u"PrinterData", REG_BINARY, blob, sizeof blob), DWORD(ERROR_SUCCESS));
  std::vector<BYTE> buffer(1023, 0xEE);
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterData"), nullptr, buffer.data(),
                            1023, &needed),
            DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 1024u);
  EXPECT_EQ(buffer[0], 0xEE);  // left alone
}

TEST_F(PrinterData, MissingValueIsNotFoundAndLeavesTheLastError) {
  // An arbitrary marker: it must survive both failing calls, which report through their return
  // value only.
  SetLastError(1234);
  DWORD needed = 0, value = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Missing"), nullptr,
                            reinterpret_cast<LPBYTE>(&value), 4, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Missing")),
            DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST_F(PrinterData, IsThePrinterDriverDataKeyOfTheRegistry) {
  const DWORD number = 5;
  ASSERT_EQ(Set(u"LimitationFlag", REG_DWORD, &number, 4), DWORD(ERROR_SUCCESS));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"System\\CurrentControlSet\\Control\\Print\\Printers\\Data Printer\\"
                          u"PrinterDriverData",
                          0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  DWORD read = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"LimitationFlag", nullptr, &type,
                             reinterpret_cast<LPBYTE>(&read), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(read, 5u);
  // A value written straight into the key reads back through the spooler.
  const char16_t decimal[] = u"300";
  ASSERT_EQ(RegSetValueExW(key, u"Resolution", 0, REG_SZ, reinterpret_cast<const BYTE*>(decimal),
                           sizeof decimal),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // Room for 8 characters, 16 bytes; "300" with its terminator takes 8 of them.
  char16_t text[8] = {};
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Resolution"), &type,
                            reinterpret_cast<LPBYTE>(text), sizeof text, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(text), u"300");

  // Subkeys of the printer data, through the Ex calls.
  ASSERT_EQ(SetPrinterDataExW(printer_, u"Fonts", u"Count", REG_DWORD,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&number)), 4),
            DWORD(ERROR_SUCCESS));
  // Cleared because it still holds 5 from the registry read, which would hide an Ex call that
  // wrote nothing.
  read = 0;
  EXPECT_EQ(GetPrinterDataExW(printer_, u"Fonts", u"Count", &type, reinterpret_cast<LPBYTE>(&read),
                              4, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(read, 5u);
}

TEST_F(PrinterData, EnumeratesNamesTypesAndData) {
  const DWORD number = 9;
  const BYTE binary[3] = {1, 2, 3};
  ASSERT_EQ(Set(u"First", REG_DWORD, &number, 4), DWORD(ERROR_SUCCESS));
  ASSERT_EQ(Set(u"SecondName", REG_BINARY, binary, 3), DWORD(ERROR_SUCCESS));

  // With no buffers at all, the call reports the largest name and data sizes over all values
  // instead of an entry.
  DWORD nameSize = 0, dataSize = 0;
  ASSERT_EQ(EnumPrinterDataW(printer_, 0, nullptr, 0, &nameSize, nullptr, nullptr, 0, &dataSize),
            DWORD(ERROR_SUCCESS));
  // The two maxima come from different values: the longer name is SecondName, 11 characters with
  // the terminator or 22 bytes, while the larger data is the 4-byte number of First.
  EXPECT_EQ(nameSize, sizeof(u"SecondName"));
  EXPECT_EQ(dataSize, 4u);

  WCHAR name[32];
  BYTE data[8];
  DWORD type = 0;
  ASSERT_EQ(EnumPrinterDataW(printer_, 1, name, sizeof name, &nameSize, &type, data, sizeof data,
                             &dataSize),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(name), u"SecondName");
  EXPECT_EQ(type, DWORD(REG_BINARY));
  EXPECT_EQ(dataSize, 3u);
  EXPECT_EQ(memcmp(data, binary, 3), 0);
  // Name sizes are in bytes as well, so 4 leaves room for two characters and the entry is refused.
  // Index 2, below, is one past the last of the two values and marks the end of the list.
  EXPECT_EQ(EnumPrinterDataW(printer_, 1, name, 4, &nameSize, &type, data, sizeof data, &dataSize),
            DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(EnumPrinterDataW(printer_, 2, name, sizeof name, &nameSize, &type, data, sizeof data,
                             &dataSize),
            DWORD(ERROR_NO_MORE_ITEMS));
}

TEST_F(PrinterData, EngineCallsReachTheSameStore) {
  const DWORD number = 77;
  ASSERT_EQ(EngSetPrinterData(printer_, const_cast<LPWSTR>(u"FromKernel"), REG_DWORD,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&number)), 4),
            DWORD(ERROR_SUCCESS));
  DWORD read = 0, needed = 0, type = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"FromKernel"), &type,
                            reinterpret_cast<LPBYTE>(&read), 4, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(read, 77u);
  // Cleared so that the second 77 has to come from the engine call.
  read = 0;
  EXPECT_EQ(EngGetPrinterData(printer_, const_cast<LPWSTR>(u"FromKernel"), &type,
                              reinterpret_cast<LPBYTE>(&read), 4, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(read, 77u);
  DWORD size = 0;
  // The size exceeds the bare structure because the strings it points to are returned in the same
  // buffer.
  EXPECT_FALSE(EngGetPrinter(printer_, 2, nullptr, 0, &size));
  EXPECT_GT(size, sizeof(PRINTER_INFO_2W));
}

TEST_F(PrinterData, DeletedPrinterGetsNoNewData) {
  // The deletion goes through a second handle, so that printer_ is still open when its printer
  // disappears.
  HANDLE other = OpenTestPrinter(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_TRUE(DeletePrinter(other));
  ClosePrinter(other);
  const DWORD number = 1;
  // The write comes before the registry check, so a late write that brought the key back would be
  // caught there.
  EXPECT_EQ(Set(u"Late", REG_DWORD, &number, 4), DWORD(ERROR_INVALID_PRINTER_NAME));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"System\\CurrentControlSet\\Control\\Print\\Printers\\Data Printer", 0,
                          KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(PrinterData, ClosedHandleIsInvalid) {
  HANDLE other = OpenTestPrinter(kPrinter, PRINTER_READ);
  ASSERT_TRUE(ClosePrinter(other));
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(other, const_cast<LPWSTR>(u"X"), nullptr, nullptr, 0, &needed),
            DWORD(ERROR_INVALID_HANDLE));
}

}  // namespace
