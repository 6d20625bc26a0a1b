/*
 * Checks the registry key functions through their public Win32 calls: creating, opening,
 * enumerating, deleting, querying and flushing keys, and the rights and lifetime of their handles.
 * Four small helpers wrap the calls used most, so that a test can set up a key, act through one
 * handle and look at the result through the same handle or another. Handles given by Create and
 * Open belong to the test, which closes them with RegCloseKey. Several tests build state step by
 * step, so the order of calls within them matters.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include <platform/handle-table.h>

namespace {

// Creates the key, or opens it if it exists, and passes on the disposition. A failure is recorded
// without stopping the test, since gtest's ASSERT macros cannot be used in a function that returns
// a value; the caller may then hold a null handle.
HKEY Create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr,
            REGSAM access = KEY_ALL_ACCESS) {
  HKEY key = nullptr;
  LSTATUS result = RegCreateKeyExW(parent, path, 0, nullptr, 0, access, nullptr, &key, disposition);
  EXPECT_EQ(result, ERROR_SUCCESS);
  return key;
}

// Hands back the raw status instead of checking it, because many tests expect a particular
// failure.
LSTATUS Open(HKEY parent, const char16_t* path, HKEY* key, REGSAM access = KEY_ALL_ACCESS) {
  return RegOpenKeyExW(parent, path, 0, access, key);
}

// Collects the names by index from 0 until ERROR_NO_MORE_ITEMS, keeping the order of enumeration,
// so a comparison with a list checks the order as well as the names.
std::vector<std::u16string> Subkeys(HKEY key) {
  std::vector<std::u16string> names;
  WCHAR name[256];
  for (DWORD index = 0;; ++index) {
    // The call replaces length with the length of the name it found, so the full buffer size has
    // to be set again for each index. 256 leaves room for a name of 255 characters and its
    // terminator.
    DWORD length = 256;
    LSTATUS result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(result, ERROR_SUCCESS);
    // Any other failure must end the loop too; an error repeated at each index would otherwise
    // keep it running.
    if (result) break;
    names.emplace_back(name, length);
  }
  return names;
}

// Stores the four bytes of the value as they lie in memory. The status is returned so that tests
// can also expect a refusal.
LSTATUS SetDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

TEST(RegistryKey, CreateThenOpenInAnyCaseKeepsTheCaseItWasCreatedIn) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Velmar\\Test", &disposition);
  // The disposition tells a new key from an existing one, so this holds only if the key was not
  // there before the test.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);

  key = Create(HKEY_CURRENT_USER, u"SOFTWARE\\velmar\\tEST", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);

  HKEY opened = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"software\\VELMAR", &opened), ERROR_SUCCESS);
  // Reopening with other capitals neither renamed the key nor added a second one: the parent lists
  // one name, spelled as first created.
  EXPECT_EQ(Subkeys(opened), std::vector<std::u16string>{u"Test"});
  RegCloseKey(opened);
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software", &opened), ERROR_SUCCESS);
  // The whole list is compared, so this needs a store where nothing else has been created under
  // the user's Software key.
  EXPECT_EQ(Subkeys(opened), std::vector<std::u16string>{u"Velmar"});
  RegCloseKey(opened);
}

TEST(RegistryKey, OpeningAMissingKeyFailsAndGivesNoHandle) {
  // Starts from a value that is not null, so that the null check below proves the failed open
  // cleared it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Missing", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, nullptr),
            ERROR_INVALID_PARAMETER);
}

// Covers which paths are accepted, which are malformed and which are merely missing, then the
// limits on the length of one name.
TEST(RegistryKey, PathForms) {
  HKEY base = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Paths\\a\\b");
  // The limit applies to one component of the path: a name of 255 characters can be created and
  // opened, one of 256 is refused as a parameter error.
  std::u16string longest(255, u'n');
  std::u16string tooLong(256, u'n');
  RegCloseKey(Create(base, longest.c_str()));
  struct Case {
    const char16_t* path;
    LSTATUS open;
  } cases[] = {
      {u"SOFTWARE\\Paths\\a\\b", ERROR_SUCCESS},
      {u"SOFTWARE\\Paths\\a\\b\\", ERROR_SUCCESS},  // a trailing backslash is ignored
      {u"\\SOFTWARE\\Paths", ERROR_BAD_PATHNAME},
      {u"SOFTWARE\\\\Paths", ERROR_BAD_PATHNAME},
      {u"SOFTWARE\\Paths\\a\\b\\\\", ERROR_BAD_PATHNAME},
      {u"SOFTWARE\\Paths\\b", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    // On failure the path is printed by narrowing each UTF-16 unit to a char, which works because
    // the paths in the table are plain ASCII.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, c.path, &key), c.open)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    if (key) RegCloseKey(key);
  }

  HKEY key = nullptr;
  EXPECT_EQ(Open(base, longest.c_str(), &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegCreateKeyExW(base, tooLong.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExW(base, u"\\x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
  // A null path is refused when creating, unlike the empty path below, which is valid when
  // opening.
  EXPECT_EQ(RegCreateKeyExW(base, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);

  // An empty path opens the key itself, through a new handle.
  ASSERT_EQ(Open(base, u"", &key), ERROR_SUCCESS);
  EXPECT_NE(key, base);
  // The value is written through the new handle and found through the old one, which shows that
  // both stand for the same key. Each handle still needs its own close.
  EXPECT_EQ(SetDword(key, u"Seen", 1), ERROR_SUCCESS);
  // With no type, buffer or size given, the query only tells whether the value exists.
  EXPECT_EQ(RegQueryValueExW(base, u"Seen", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  RegCloseKey(key);
  RegCloseKey(base);
}

TEST(RegistryKey, CreatingMakesEveryMissingKeyOfThePath) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Deep\\One\\Two\\Three", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  HKEY two = nullptr;
  // Opening a key from the middle of the path shows that the intermediate keys are ordinary keys
  // that can be opened and enumerated.
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Deep\\One\\Two", &two), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(two), std::vector<std::u16string>{u"Three"});
  RegCloseKey(two);
}

// Writes through one root and reads through the other, in different case, to show that both paths
// lead to the same key.
TEST(RegistryKey, ClassesRootIsTheMachinesSoftwareClasses) {
  HKEY key = Create(HKEY_CLASSES_ROOT, u".htm\\shell\\open\\command");
  // A null name sets the default value, which is read back below with an empty name. The size of
  // the literal includes its terminator: 8 characters of 2 bytes, 16 bytes in all.
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"view %1"),
                           sizeof u"view %1"),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\CLASSES\\.HTM\\shell\\open\\command", &key),
            ERROR_SUCCESS);
  WCHAR text[32];
  DWORD size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  // Building the string from a bare pointer relies on the terminator having been stored, because
  // the query returns the bytes as written and adds none.
  EXPECT_EQ(std::u16string(text), u"view %1");
  RegCloseKey(key);
}

TEST(RegistryKey, HandlesThatAreNoOpenKey) {
  HKEY key = nullptr;
  // This root is not offered here, so using it fails like a null handle does, before the path
  // matters.
  EXPECT_EQ(Open(HKEY_USERS, u"x", &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Open(nullptr, u"x", &key), ERROR_INVALID_HANDLE);

  key = Create(HKEY_CURRENT_USER, u"Software\\Closed");
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A closed handle is dead for a second close as well as for the write that follows.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetDword(key, u"x", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // predefined keys stay open
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"AtTheRoot", 1), ERROR_SUCCESS);

  // A handle of another kind is not a key, and closing it as one leaves it open.
  DWORD event =
      platform::InsertHandle(std::make_shared<platform::HandleObject>(platform::HandleKind::Event));
  HKEY notAKey = platform::HandleFromValue<HKEY>(event);
  EXPECT_EQ(SetDword(notAKey, u"x", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(notAKey), ERROR_INVALID_HANDLE);
  // This close succeeds only if the handle is still open, so it proves that the refused
  // RegCloseKey did not consume it.
  EXPECT_TRUE(CloseHandle(platform::HandleFromValue(event)));
}

TEST(RegistryKey, RegistryFunctionsLeaveTheLastErrorAlone) {
  // Plants a recognisable value. The failures below are reported through the return value, and the
  // planted one must survive them.
  SetLastError(1234);
  HKEY key = nullptr;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Missing", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetLastError(), 1234u);
}

// Deletes from the bottom up: the parent is refused while it has a child, then goes once the child
// is gone.
TEST(RegistryKey, DeletingRefusesKeysWithSubkeysAndTakesTheValues) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed\\Child");
  ASSERT_EQ(SetDword(key, u"Value", 7), ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);

  // The rights of the handle do not matter for deleting.
  HKEY parent = nullptr;
  // KEY_READ holds no right to delete, yet the child is deleted through this handle, and by a name
  // in other capitals.
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed", &parent, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(parent, u"CHILD"), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(parent), std::vector<std::u16string>{});
  RegCloseKey(parent);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"), ERROR_SUCCESS);

  // Created again, the key has none of the old values.
  key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed\\Child");
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(RegistryKey, ThePredefinedKeysCannotBeDeleted) {
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes"), ERROR_ACCESS_DENIED);
  // An empty path names the key of the handle itself, so these calls aim at the roots.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
  HKEY key = nullptr;
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes", &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

// The handle outlives its key. Until it is closed, the calls made on it report ERROR_KEY_DELETED
// rather than a missing value or a bad handle.
TEST(RegistryKey, AHandleToADeletedKeyReportsItDeleted) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Gone");
  ASSERT_EQ(SetDword(key, u"Value", 1), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Gone"), ERROR_SUCCESS);

  DWORD size = 0;
  WCHAR name[16];
  DWORD length = 16;
  HKEY sub = nullptr;
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(key, u"Value", 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueW(key, u"Value"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(Open(key, u"", &sub), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyW(key, u""), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(key), ERROR_KEY_DELETED);

  // A key of the same name created later is another key.
  HKEY again = Create(HKEY_CURRENT_USER, u"Software\\Gone");
  // The handle is bound to the key it was opened on, not to the path, so it does not come back to
  // life when the path exists again. Closing it still succeeds.
  EXPECT_EQ(SetDword(key, u"Value", 3), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  RegCloseKey(again);
}

// The underscore shows which case is used for sorting: its code lies after the capitals but before
// the small letters, so it comes last here and would come first if names were compared in lower
// case. Creation order plays no part.
TEST(RegistryKey, SubkeysEnumerateInUpperCaseOrder) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Order");
  for (const char16_t* name : {u"beta", u"Alpha", u"_under", u"GAMMA", u"alpha2"})
    RegCloseKey(Create(key, name));
  EXPECT_EQ(Subkeys(key),
            (std::vector<std::u16string>{u"Alpha", u"alpha2", u"beta", u"GAMMA", u"_under"}));

  WCHAR name[8];
  DWORD length = 5;  // "Alpha" needs 6 with its terminator
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  // A buffer that is too short leaves length as passed; it is not raised to the 6 that are needed.
  // On success the 6 passed in comes back as 5, the name without its terminator.
  EXPECT_EQ(length, 5u);
  length = 6;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::u16string(name), u"Alpha");
  length = 8;
  // Five subkeys have the indexes 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(key, 5, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST(RegistryKey, InfoCountsSubkeysAndValuesAndTheirLongestNames) {
  HKEY key = nullptr;
  WCHAR keyClass[] = u"PrinterClass";
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Info", 0, keyClass, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(Create(key, u"Short"));
  RegCloseKey(Create(key, u"TheLongestOne"));
  ASSERT_EQ(SetDword(key, u"A", 1), ERROR_SUCCESS);
  BYTE blob[300] = {};
  ASSERT_EQ(RegSetValueExW(key, u"LongerName", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

  // maxClass and security start at 99 so that the zeros expected below prove the call wrote them.
  DWORD subkeys = 0, maxSubkey = 0, maxClass = 99, values = 0, maxValueName = 0, maxValue = 0;
  DWORD security = 99;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, &maxClass,
                             &values, &maxValueName, &maxValue, &security, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  // Name lengths are counted in characters without the terminator: 13 for "TheLongestOne", 10 for
  // "LongerName". The longest data is counted in bytes, 300 for the blob against 4 for the DWORD.
  EXPECT_EQ(maxSubkey, 13u);
  // This is about the classes of the subkeys, which were created without one; the key's own class
  // is read separately below.
  EXPECT_EQ(maxClass, 0u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxValueName, 10u);
  EXPECT_EQ(maxValue, 300u);
  EXPECT_EQ(security, 0u);
  // A FILETIME counts 100-nanosecond steps from 1601, so the high half of any present-day time is
  // not zero.
  EXPECT_NE(written.dwHighDateTime, 0u);

  WCHAR text[16];
  DWORD length = 5;
  EXPECT_EQ(RegQueryInfoKeyW(key, text, &length, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  // Here a short buffer does get the length needed, 12 characters without the terminator, unlike
  // in RegEnumKeyExW, which leaves the length alone.
  EXPECT_EQ(length, 12u);
  length = 16;
  EXPECT_EQ(RegQueryInfoKeyW(key, text, &length, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text, length), u"PrinterClass");
  RegCloseKey(key);
}

TEST(RegistryKey, WritingAValueMovesTheKeysWriteTime) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Times");
  auto writeTime = [&] {
    FILETIME time{};
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, &time),
              ERROR_SUCCESS);
    // Joins the two halves into one 64-bit number, so that times can be compared directly.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  uint64_t created = writeTime();
  ASSERT_EQ(SetDword(key, u"x", 1), ERROR_SUCCESS);
  EXPECT_GE(writeTime(), created);
  // Every write moves it forward, however quickly one follows another: what a key held is told
  // apart from what it holds now by its write time and its value count.
  uint64_t previous = writeTime();
  // Overwriting the same value keeps the value count at one, so the write time alone can show
  // these changes. That is why the comparison is strict.
  for (DWORD value = 2; value < 10; ++value) {
    ASSERT_EQ(SetDword(key, u"x", value), ERROR_SUCCESS);
    uint64_t now = writeTime();
    EXPECT_GT(now, previous);
    previous = now;
  }
  ASSERT_EQ(RegDeleteValueW(key, u"x"), ERROR_SUCCESS);
  // Removing a value counts as a write too and must move the time past that of the last one.
  EXPECT_GT(writeTime(), previous);
  RegCloseKey(key);
}

TEST(RegistryKey, EachCallNeedsItsRightOnTheHandle) {
  // The key holds a value and a subkey, so that every call has something to find.
  HKEY setup = Create(HKEY_CURRENT_USER, u"Software\\Rights");
  ASSERT_EQ(SetDword(setup, u"Value", 1), ERROR_SUCCESS);
  RegCloseKey(Create(setup, u"Sub"));
  RegCloseKey(setup);

  enum Call { Query, Set, DeleteValue, EnumValues, EnumKeys, Info };
  // Runs one call on the handle and returns its status. The delete aims at a value that does not
  // exist: ERROR_FILE_NOT_FOUND then shows the right was granted, while "Value" stays in place for
  // the later rows.
  auto run = [](HKEY key, Call call) -> LSTATUS {
    WCHAR name[16];
    DWORD length = 16;
    switch (call) {
      case Query:
        return RegQueryValueExW(key, u"Value", nullptr, nullptr, nullptr, nullptr);
      case Set:
        return SetDword(key, u"Value", 2);
      case DeleteValue:
        return RegDeleteValueW(key, u"Missing");
      case EnumValues:
        return RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
      case EnumKeys:
        return RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
      case Info:
        return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr);
    }
    // Not reached for the calls listed above; it equals none of the statuses in the table, so it
    // would show up as a failure.
    return -1;
  };
  constexpr LSTATUS ok = ERROR_SUCCESS, denied = ERROR_ACCESS_DENIED,
                    missing = ERROR_FILE_NOT_FOUND;
  // One row gives the access asked for and the status expected of each call. GENERIC_READ has to
  // behave as KEY_READ does, and MAXIMUM_ALLOWED as KEY_ALL_ACCESS.
  struct Case {
    REGSAM access;
    LSTATUS query, set, deleteValue, enumValues, enumKeys, info;
  } cases[] = {
      {KEY_READ, ok, denied, denied, ok, ok, ok},
      {KEY_WRITE, denied, ok, missing, denied, denied, denied},
      {KEY_QUERY_VALUE, ok, denied, denied, ok, denied, ok},
      {KEY_ENUMERATE_SUB_KEYS, denied, denied, denied, denied, ok, denied},
      {0, denied, denied, denied, denied, denied, denied},
      {KEY_ALL_ACCESS, ok, ok, missing, ok, ok, ok},
      {GENERIC_READ, ok, denied, denied, ok, ok, ok},
      {MAXIMUM_ALLOWED, ok, ok, missing, ok, ok, ok},
  };
  for (const Case& c : cases) {
    HKEY key = nullptr;
    // Opening succeeds for every row, even with no rights at all; a missing right shows up when
    // the handle is used.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Rights", &key, c.access), ERROR_SUCCESS);
    EXPECT_EQ(run(key, Query), c.query) << std::hex << c.access;
    EXPECT_EQ(run(key, Set), c.set) << std::hex << c.access;
    EXPECT_EQ(run(key, DeleteValue), c.deleteValue) << std::hex << c.access;
    EXPECT_EQ(run(key, EnumValues), c.enumValues) << std::hex << c.access;
    EXPECT_EQ(run(key, EnumKeys), c.enumKeys) << std::hex << c.access;
    EXPECT_EQ(run(key, Info), c.info) << std::hex << c.access;
    RegCloseKey(key);
  }

  // Opening and creating below a key need no right on its handle.
  HKEY none = nullptr;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Rights", &none, 0), ERROR_SUCCESS);
  HKEY sub = nullptr;
  EXPECT_EQ(Open(none, u"Sub", &sub, KEY_SET_VALUE), ERROR_SUCCESS);
  // The rights of a handle come from its own open: this one may write although the handle it was
  // opened through has no rights.
  EXPECT_EQ(run(sub, Set), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(Create(none, u"NewSub"));
  RegCloseKey(none);
}

TEST(RegistryKey, OldStyleOpenAndCreate) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\OldStyle", &key), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key, u"x", 1), ERROR_SUCCESS);
  HKEY same = nullptr;
  // With a null or empty path the old calls give back the handle passed in, where RegOpenKeyExW
  // makes a new one. No extra handle exists, so key is closed once and same is not closed.
  EXPECT_EQ(RegOpenKeyW(key, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key);
  EXPECT_EQ(RegCreateKeyW(key, u"", &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\OLDSTYLE", &key), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(key, u"y", 1), ERROR_SUCCESS);  // opened with every right
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"Software\\Missing", &key), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKey, FlushingKeepsEverything) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Flushed");
  ASSERT_EQ(SetDword(key, u"x", 5), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  // Flushing accepts a predefined root as well as an opened key.
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  // The value is read after both flushes, through the handle that wrote it, so the handle must
  // have stayed usable too.
  EXPECT_EQ(value, 5u);
  RegCloseKey(key);
}

}  // namespace
