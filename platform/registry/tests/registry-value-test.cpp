/*
 * Checks how values of a single key are stored, read, listed and deleted through the registry
 * calls. The fixture opens one key for each test, and its helpers wrap the calls so that a test
 * can compare whole byte vectors and whole lists of names. Tests of buffer sizes and refused
 * arguments call the API directly, because the helpers always pass a buffer that fits. Several
 * tests compare the complete list of names, so they count on the key holding no values when they
 * start.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The size is in bytes, not elements. The sizeof of a string literal includes its terminator, so
// BytesOf(u"abc", 6) is the way to leave it out.
template <class T>
Bytes BytesOf(const T* data, size_t size) {
  auto* bytes = reinterpret_cast<const BYTE*>(data);
  return Bytes(bytes, bytes + size);
}

class RegistryValue : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Values", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key_); }

  // Empty data goes in as a null pointer with size 0, a pair the registry accepts. Null with any
  // other size is refused.
  LSTATUS Set(const char16_t* name, DWORD type, const Bytes& data) {
    return RegSetValueExW(key_, name, 0, type, data.empty() ? nullptr : data.data(),
                          static_cast<DWORD>(data.size()));
  }
  // Reads a value with a buffer of the size the registry reports.
  LSTATUS Get(const char16_t* name, DWORD* type, Bytes* data) {
    DWORD size = 0;
    // The first call has no buffer and only fetches the type and size. An error returns here,
    // before data is touched.
    LSTATUS result = RegQueryValueExW(key_, name, nullptr, type, nullptr, &size);
    if (result) return result;
    // The filler makes bytes that the second call fails to write show up in a comparison, where
    // zeros could pass for data.
    data->assign(size, 0xEE);
    return RegQueryValueExW(key_, name, nullptr, type, data->data(), &size);
  }
  std::vector<std::u16string> ValueNames() {
    std::vector<std::u16string> names;
    WCHAR name[64];
    for (DWORD index = 0;; ++index) {
      // Set again each round, because the call replaces the room in the buffer with the length of
      // the name. The 64 includes the terminator, so names here may have up to 63 characters.
      DWORD length = 64;
      LSTATUS result =
          RegEnumValueW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (result == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(result, ERROR_SUCCESS);
      // Without this, an error other than the end of the list would repeat for every index and the
      // loop would not stop.
      if (result) break;
      names.emplace_back(name, length);
    }
    return names;
  }

  HKEY key_ = nullptr;
};

TEST_F(RegistryValue, EachTypeRoundTripsAsTheBytesGiven) {
  DWORD number = 0x12345678;
  ULONGLONG quad = 0x1122334455667788ull;
  // The type is a label and the bytes are not checked against it: text without a terminator or
  // with an odd byte count, a two-byte REG_DWORD and an unknown type number all come back exactly
  // as given.
  struct Case {
    const char16_t* name;
    DWORD type;
    Bytes data;
  } cases[] = {
      {u"Text", REG_SZ, BytesOf(u"Tavelle", sizeof u"Tavelle")},
      {u"Expandable", REG_EXPAND_SZ, BytesOf(u"%SystemRoot%\\x", sizeof u"%SystemRoot%\\x")},
      {u"Number", REG_DWORD, BytesOf(&number, sizeof number)},
      {u"Quad", REG_QWORD, BytesOf(&quad, sizeof quad)},
      {u"Blob", REG_BINARY, Bytes{0, 1, 0, 0xFF, 0x80}},
      {u"List", REG_MULTI_SZ, BytesOf(u"one\0two\0", sizeof u"one\0two\0")},
      {u"Nothing", REG_NONE, Bytes{}},
      {u"EmptyText", REG_SZ, Bytes{}},
      {u"EmptyBlob", REG_BINARY, Bytes{}},
      {u"Unterminated", REG_SZ, BytesOf(u"abc", 6)},
      {u"OddText", REG_SZ, Bytes{'a', 0, 'b'}},
      {u"ShortNumber", REG_DWORD, Bytes{1, 2}},
      {u"OwnType", 0x12345, Bytes{9, 8, 7}},
  };
  for (const Case& c : cases) ASSERT_EQ(Set(c.name, c.type, c.data), ERROR_SUCCESS);
  for (const Case& c : cases) {
    // No case uses this type, so a call that left it unset would fail the comparison.
    DWORD type = 0xDEAD;
    Bytes data;
    ASSERT_EQ(Get(c.name, &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
}

TEST_F(RegistryValue, AShortBufferGivesMoreDataAndTheSizeNeeded) {
  ASSERT_EQ(Set(u"Text", REG_SZ, BytesOf(u"0123456789", sizeof u"0123456789")), ERROR_SUCCESS);
  BYTE buffer[32];
  memset(buffer, 0xEE, sizeof buffer);
  DWORD type = 0;
  DWORD size = 10;
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  // Ten digits and the terminator make 11 characters of two bytes. The size needed replaces the 10
  // passed in.
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(buffer[0], 0xEE);  // left alone

  // A null buffer asks for the size; the exact size is enough.
  size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer)), u"0123456789");

  // Nothing asked for but whether it is there.
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // A buffer with no size is refused, since the call could not tell how much room there is.
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", nullptr, nullptr, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
  // The reserved argument must be null itself; a pointer to a zero is refused as well.
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"Text", &reserved, nullptr, nullptr, &size),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValue, NamesMatchInAnyCaseAndKeepTheirCase) {
  ASSERT_EQ(Set(u"MixedCase", REG_BINARY, Bytes{1}), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"Größe", REG_BINARY, Bytes{2}), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"Привет", REG_BINARY, Bytes{3}), ERROR_SUCCESS);
  // Each stored value has a different byte, so the data read back shows which name was matched.
  struct Case {
    const char16_t* name;
    BYTE data;
  } cases[] = {{u"mixedcase", 1}, {u"MIXEDCASE", 1}, {u"GRÖßE", 2},
               {u"größe", 2},     {u"ПРИВЕТ", 3},    {u"привет", 3}};
  for (const Case& c : cases) {
    DWORD type = 0;
    Bytes data;
    EXPECT_EQ(Get(c.name, &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes{c.data});
  }
  Bytes data;
  // Case is matched one character for one: ß equals itself but never the two letters SS.
  EXPECT_EQ(Get(u"GROSSE", nullptr, &data), ERROR_FILE_NOT_FOUND);

  // Setting it again in another case changes the data, not the name.
  ASSERT_EQ(Set(u"MIXEDCASE", REG_DWORD, Bytes{4, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(), (std::vector<std::u16string>{u"MixedCase", u"Größe", u"Привет"}));
  DWORD type = 0;
  ASSERT_EQ(Get(u"mixedCASE", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, (Bytes{4, 0, 0, 0}));
}

TEST_F(RegistryValue, TheDefaultValueHasANullOrEmptyName) {
  DWORD type = 0;
  Bytes data;
  EXPECT_EQ(Get(nullptr, &type, &data), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(Set(nullptr, REG_SZ, BytesOf(u"default", sizeof u"default")), ERROR_SUCCESS);
  ASSERT_EQ(Get(u"", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, BytesOf(u"default", sizeof u"default"));
  // Null and the empty string name the same value, so this replaces both the type and the data set
  // through null, and the list below has one entry.
  ASSERT_EQ(Set(u"", REG_DWORD, Bytes{1, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Get(nullptr, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(ValueNames(), std::vector<std::u16string>{u""});
  EXPECT_EQ(RegDeleteValueW(key_, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(Get(u"", &type, &data), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValue, DeletingAndMissingValues) {
  ASSERT_EQ(Set(u"Here", REG_BINARY, Bytes{1}), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key_, u"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key_, u"HERE"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key_, u"Here"), ERROR_FILE_NOT_FOUND);
  Bytes data;
  EXPECT_EQ(Get(u"Here", nullptr, &data), ERROR_FILE_NOT_FOUND);
  // A name no value can have is simply not there.
  std::u16string tooLong(16384, u'v');
  // One character more than the longest name a write accepts. Reading such a name reports a
  // missing value, while writing it is an invalid parameter.
  EXPECT_EQ(Get(tooLong.c_str(), nullptr, &data), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValue, ValuesEnumerateInTheOrderTheyWereCreated) {
  for (const char16_t* name : {u"zeta", u"Alpha", u"mu"})
    ASSERT_EQ(Set(name, REG_BINARY, Bytes{1}), ERROR_SUCCESS);
  ASSERT_EQ(Set(u"ZETA", REG_BINARY, Bytes{2}), ERROR_SUCCESS);  // keeps its place
  EXPECT_EQ(ValueNames(), (std::vector<std::u16string>{u"zeta", u"Alpha", u"mu"}));
  ASSERT_EQ(RegDeleteValueW(key_, u"Alpha"), ERROR_SUCCESS);
  // Deleting gave up the place, so the value made again goes to the end, unlike zeta, which was
  // only overwritten.
  ASSERT_EQ(Set(u"Alpha", REG_BINARY, Bytes{1}), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(), (std::vector<std::u16string>{u"zeta", u"mu", u"Alpha"}));
}

TEST_F(RegistryValue, EnumerationBuffers) {
  ASSERT_EQ(Set(u"Name", REG_SZ, BytesOf(u"some data", sizeof u"some data")), ERROR_SUCCESS);
  WCHAR name[8];
  BYTE data[32];
  DWORD type = 0;

  DWORD length = 4;  // "Name" needs 5 with its terminator
  DWORD size = sizeof data;
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &length, nullptr, &type, data, &size), ERROR_MORE_DATA);

  // Data that does not fit: the name and type come back with the size needed.
  length = 8;
  size = 4;
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &length, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(std::u16string(name, length), u"Name");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Nine characters and the terminator, two bytes each.
  EXPECT_EQ(size, 20u);

  length = 8;
  size = sizeof data;
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &length, nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)), u"some data");

  length = 8;
  // With no data buffer the size is only reported, so a size of 0 is no error here.
  size = 0;
  EXPECT_EQ(RegEnumValueW(key_, 0, name, &length, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 20u);
  // The call before left the length of "Name", 4, in here, which is too little room for the name
  // and its terminator.
  length = 8;
  EXPECT_EQ(RegEnumValueW(key_, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumValueW(key_, 0, nullptr, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValue, WritesThatCannotBeMade) {
  // Null data with a size above zero fails as unreadable memory, not as a bad parameter.
  EXPECT_EQ(RegSetValueExW(key_, u"x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  std::u16string longest(16383, u'v');
  std::u16string tooLong(16384, u'v');
  EXPECT_EQ(Set(longest.c_str(), REG_BINARY, Bytes{1}), ERROR_SUCCESS);
  EXPECT_EQ(Set(tooLong.c_str(), REG_BINARY, Bytes{1}), ERROR_INVALID_PARAMETER);
  // Removed so that the list at the end holds one name; this one would not fit the 64 characters
  // ValueNames allows.
  EXPECT_EQ(RegDeleteValueW(key_, longest.c_str()), ERROR_SUCCESS);
  // A high surrogate followed by an ordinary letter is not valid UTF-16, so the name is refused.
  // The proper pair below is one character and is accepted.
  const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(Set(loneSurrogate, REG_BINARY, Bytes{1}), ERROR_INVALID_PARAMETER);
  const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(Set(pair, REG_BINARY, Bytes{1}), ERROR_SUCCESS);
  // Also shows that the refused writes left no value behind.
  EXPECT_EQ(ValueNames(), std::vector<std::u16string>{pair});
}

TEST_F(RegistryValue, ALargeValueRoundTrips) {
  Bytes large(1 << 20);
  // The cast keeps the low byte, so the pattern runs 0, 7, 14 and so on and wraps at index 37,
  // where 259 becomes 3. Neighbouring bytes always differ, so shifted data would not compare
  // equal.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7);
  ASSERT_EQ(Set(u"Large", REG_BINARY, large), ERROR_SUCCESS);
  Bytes data;
  ASSERT_EQ(Get(u"Large", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, large);
}

}  // namespace
