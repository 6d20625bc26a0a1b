/*
 * Exercises the process-wide handle table through both its own calls and the Windows API built on
 * it. The HandleTable tests insert objects directly and check value range, reuse, kind checks and
 * object lifetime. The parameterised test walks a table of open/close pairs and checks the value
 * that each API call returns. Tests close or remove what they insert, because the table is state
 * shared by everything in the process.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <set>

#include <platform/handle-table.h>

namespace {

using platform::HandleKind;
using platform::HandleObject;

std::shared_ptr<HandleObject> MakeObject(HandleKind kind) {
  return std::make_shared<HandleObject>(kind);
}

// All 10000 handles stay open until the final loop, so the set proves distinctness among live
// handles, not across closed ones. The accepted range is 32 to 0x7FFFFFFF, which keeps the top bit
// clear.
TEST(HandleTable, ValuesAreAtLeast32DistinctAndBelow31Bits) {
  std::set<DWORD> seen;
  std::vector<DWORD> values;
  for (int i = 0; i < 10000; ++i) {
    DWORD value = platform::InsertHandle(MakeObject(HandleKind::Event));
    ASSERT_GE(value, 32u);
    ASSERT_LT(value, 0x80000000u);
    ASSERT_TRUE(seen.insert(value).second) << "value handed out twice: " << value;
    values.push_back(value);
  }
  for (DWORD value : values) EXPECT_TRUE(CloseHandle(platform::HandleFromValue(value)));
}

TEST(HandleTable, ClosedHandleIsInvalidAndNotReusedAtOnce) {
  DWORD value = platform::InsertHandle(MakeObject(HandleKind::Event));
  ASSERT_TRUE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_EQ(platform::LookupAnyHandle(value), nullptr);

  // Clearing the last error first proves that ERROR_INVALID_HANDLE comes from the failing call and
  // is not left over.
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // A stale copy of the closed value must not name the very next object inserted.
  DWORD next = platform::InsertHandle(MakeObject(HandleKind::Event));
  EXPECT_NE(next, value);
  EXPECT_TRUE(CloseHandle(platform::HandleFromValue(next)));
}

TEST(HandleTable, LookupChecksTheKind) {
  DWORD value = platform::InsertHandle(MakeObject(HandleKind::Mutex));
  EXPECT_NE(platform::LookupHandle(value, HandleKind::Mutex), nullptr);
  EXPECT_EQ(platform::LookupHandle(value, HandleKind::Event), nullptr);
  // A removal with the wrong kind must leave the entry in place; the next line depends on that.
  EXPECT_FALSE(platform::RemoveHandle(value, HandleKind::Event));
  EXPECT_TRUE(platform::RemoveHandle(value, HandleKind::Mutex));
}

TEST(HandleTable, CloseHandleRefusesWhatIsNoKernelObject) {
  DWORD value = platform::InsertHandle(MakeObject(HandleKind::RegistryKey));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The refused close must not have dropped the entry, which still needs removal by its own kind.
  EXPECT_NE(platform::LookupAnyHandle(value), nullptr);
  EXPECT_TRUE(platform::RemoveHandle(value, HandleKind::RegistryKey));
}

TEST(HandleTable, ZeroAndPseudoHandlesAreNeverValid) {
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(platform::HandleValue(INVALID_HANDLE_VALUE), 0u);
  EXPECT_EQ(platform::LookupAnyHandle(0), nullptr);
}

TEST(HandleTable, ObjectOutlivesItsHandleWhileInUse) {
  auto object = MakeObject(HandleKind::Event);
  std::weak_ptr<HandleObject> watch = object;
  // Moving the pointer leaves the table as sole owner. If this test kept its own reference, the
  // object could not expire at the end.
  DWORD value = platform::InsertHandle(std::move(object));
  auto inUse = platform::LookupAnyHandle(value);
  ASSERT_TRUE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_FALSE(watch.expired());
  // With the handle closed, this is the last reference, so releasing it must destroy the object.
  inUse.reset();
  EXPECT_TRUE(watch.expired());
}

// Programs take a module or instance handle below 32 for an error code, as the old program and
// module calls return one, so no handle of any kind is below 32. Each kind's first handle is
// taken in a fresh process (every test runs in its own), where the table hands out its lowest
// value; the loader's and the spooler's tests check loaded modules, processes and printers.
struct HandleSource {
  // Becomes the test name suffix, so it must be unique and made of letters, digits or underscores.
  const char* kind;
  // Returns null on failure. Being a plain function pointer, it accepts only lambdas without
  // captures.
  HANDLE (*open)();
  bool (*close)(HANDLE);
};

DWORD WINAPI ReturnAtOnce(LPVOID) { return 0; }

// Entries whose close just returns true hand out handles the test does not own, such as the
// process heap or a stock pen.
const HandleSource kHandleSources[] = {
    {"File",
     [] {
       HANDLE file = CreateFileW(u"C:\\handle.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
       // INVALID_HANDLE_VALUE is all one bits and would pass the "at least 32" check, so failure
       // is turned into null.
       return file == INVALID_HANDLE_VALUE ? nullptr : file;
     },
     [](HANDLE file) { return CloseHandle(file) != FALSE; }},
    {"FindFile",
     [] {
       WIN32_FIND_DATAW data;
       HANDLE find = FindFirstFileW(u"C:\\*", &data);
       return find == INVALID_HANDLE_VALUE ? nullptr : find;
     },
     [](HANDLE find) { return FindClose(find) != FALSE; }},
    {"Event", [] { return CreateEventW(nullptr, TRUE, FALSE, nullptr); },
     [](HANDLE event) { return CloseHandle(event) != FALSE; }},
    {"Mutex", [] { return CreateMutexW(nullptr, FALSE, nullptr); },
     [](HANDLE mutex) { return CloseHandle(mutex) != FALSE; }},
    {"Semaphore", [] { return CreateSemaphoreW(nullptr, 0, 1, nullptr); },
     [](HANDLE semaphore) { return CloseHandle(semaphore) != FALSE; }},
    {"Thread", [] { return CreateThread(nullptr, 0, ReturnAtOnce, nullptr, 0, nullptr); },
     [](HANDLE thread) {
       // The wait ends because the thread procedure returns immediately.
       return WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0 && CloseHandle(thread);
     }},
    {"GlobalMemory", [] { return static_cast<HANDLE>(GlobalAlloc(GMEM_MOVEABLE, 16)); },
     [](HANDLE memory) { return GlobalFree(memory) == nullptr; }},
    {"LocalMemory", [] { return static_cast<HANDLE>(LocalAlloc(LMEM_MOVEABLE, 16)); },
     [](HANDLE memory) { return LocalFree(memory) == nullptr; }},
    {"Heap", [] { return HeapCreate(0, 0, 0); },
     [](HANDLE heap) { return HeapDestroy(heap) != FALSE; }},
    {"ProcessHeap", [] { return GetProcessHeap(); }, [](HANDLE) { return true; }},
    {"RegistryKey",
     [] {
       HKEY key = nullptr;
       // The status is the return value, not the last error. Closing the handle later leaves the
       // key itself in the registry.
       LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Handles", 0, nullptr, 0,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
       return status == ERROR_SUCCESS ? static_cast<HANDLE>(key) : nullptr;
     },
     [](HANDLE key) { return RegCloseKey(static_cast<HKEY>(key)) == ERROR_SUCCESS; }},
    {"GdiObject", [] { return static_cast<HANDLE>(CreateSolidBrush(RGB(0, 0, 0))); },
     [](HANDLE brush) { return DeleteObject(brush) != FALSE; }},
    {"StockObject", [] { return static_cast<HANDLE>(GetStockObject(BLACK_PEN)); },
     [](HANDLE) { return true; }},
    {"DeviceContext", [] { return static_cast<HANDLE>(CreateCompatibleDC(nullptr)); },
     [](HANDLE dc) { return DeleteDC(static_cast<HDC>(dc)) != FALSE; }},
    {"EngineSurface",
     [] {
       return static_cast<HANDLE>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
     },
     [](HANDLE surface) { return EngDeleteSurface(static_cast<HSURF>(surface)) != FALSE; }},
    {"ProgramModule", [] { return static_cast<HANDLE>(GetModuleHandleW(nullptr)); },
     [](HANDLE) { return true; }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HandleSource; otherwise failures print raw bytes.
void PrintTo(const HandleSource& source, std::ostream* out) { *out << source.kind; }

class FirstHandle : public ::testing::TestWithParam<HandleSource> {};

TEST_P(FirstHandle, IsNotBelow32) {
  const HandleSource& source = GetParam();
  HANDLE handle = source.open();
  // Stops here on null, so close is not called on a failed open.
  ASSERT_NE(handle, nullptr);
  EXPECT_GE(reinterpret_cast<uintptr_t>(handle), 32u);
  EXPECT_TRUE(source.close(handle));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FirstHandle, ::testing::ValuesIn(kHandleSources),
                         [](const ::testing::TestParamInfo<HandleSource>& info) {
                           return std::string(info.param.kind);
                         });

}  // namespace
