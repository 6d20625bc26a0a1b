// Fault injection at each site of the platform: the armed call fails as its resource running out
// does, with the error that failure documents, and the calls before and after it succeed.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <functional>

#include <platform/testing.h>

namespace {

using platform::testing::FaultSite;
using platform::testing::ScopedFailNth;

// One allocation at a site: true when it succeeded; what it allocated is freed again.
struct AllocationSite {
  // Goes into the failure trace, so that a failed expectation inside the loop tells which table
  // entry it belongs to.
  const char* name;
  FaultSite site;
  // Has to reach its site exactly once per run: the test arms call 2 and expects three calls after
  // three runs.
  std::function<bool()> allocate;
};

// Turns an allocation's result into the table's true or false. On null it returns without calling
// release, so the last error set by the failed allocation is still there for the test to read.
bool FreedAfter(void* memory, const std::function<void(void*)>& release) {
  if (!memory) return false;
  release(memory);
  return true;
}

// The heap entry has to stay first, because ASiteNotArmedNeitherCountsNorFails runs entry 0 as its
// heap allocation.
const AllocationSite kAllocationSites[] = {
    {"HeapAlloc", FaultSite::HeapAllocation,
     [] {
       // The allocation happens while the argument is evaluated, so FreedAfter sees the finished
       // result and the free follows within the same call.
       return FreedAfter(HeapAlloc(GetProcessHeap(), 0, 24),
                         [](void* block) { HeapFree(GetProcessHeap(), 0, block); });
     }},
    {"GlobalAlloc", FaultSite::GlobalAllocation,
     [] {
       // With GMEM_FIXED the handle is the memory's address itself, so it can pass through
       // FreedAfter as a plain pointer.
       return FreedAfter(GlobalAlloc(GMEM_FIXED, 24), [](void* block) { GlobalFree(block); });
     }},
    {"LocalAlloc", FaultSite::LocalAllocation,
     [] { return FreedAfter(LocalAlloc(LMEM_FIXED, 24), [](void* block) { LocalFree(block); }); }},
    {"EngAllocMem", FaultSite::EngineAllocation,
     [] { return FreedAfter(EngAllocMem(0, 24, 0), [](void* block) { EngFreeMem(block); }); }},
    {"VirtualAlloc commit", FaultSite::VirtualCommit,
     [] {
       // Reserving and committing in one call gives one commit to count. The release passes size
       // 0, which MEM_RELEASE requires.
       return FreedAfter(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE),
                         [](void* block) { VirtualFree(block, 0, MEM_RELEASE); });
     }},
};

// Arms call 2 at each site and allocates three times: call 1 succeeds, call 2 fails and call 3
// succeeds again, which shows that the fault is spent after one failure.
TEST(FaultInjection, TheArmedAllocationFailsOnceWithOutOfMemory) {
  for (const AllocationSite& site : kAllocationSites) {
    SCOPED_TRACE(site.name);
    // Made anew in each pass, so every site starts from a count of zero.
    ScopedFailNth fault(site.site, 2);
    EXPECT_TRUE(site.allocate());
    // Clears the last error, so that the code read after the failure cannot be left over from an
    // earlier call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(site.allocate());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(site.allocate());
    // The failed call is counted as well: two successes and one failure make 3.
    EXPECT_EQ(fault.Calls(), 3);
  }
}

// One creation at a site of the window system or GDI: true when it made its object, which is
// destroyed again.
struct CreationSite {
  const char* name;
  FaultSite site;
  // May reach the site more than once per run, unlike an allocation entry; the test measures the
  // number first. It must leave nothing behind, because it is run three times in a row.
  std::function<bool()> create;
};

// Gives the registered classes a valid procedure. No window of those classes is created here, so
// it has no messages of its own to handle.
LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registers one class by the plain or the extended call and removes it again. A failed
// registration is also checked to have left no class of that name, and the caller still finds the
// registration's last error.
bool RegisteredThenUnregistered(bool extended) {
  const char16_t* name = u"FaultInjectionClass";
  ATOM atom;
  if (extended) {
    // The first member is the structure's own size, which RegisterClassExW requires; the remaining
    // members become zero. The instance therefore stays null, matching the null passed to
    // GetClassInfoW and UnregisterClassW below.
    WNDCLASSEXW description{sizeof description};
    description.lpfnWndProc = &PlainWindowProc;
    description.lpszClassName = name;
    atom = RegisterClassExW(&description);
  } else {
    WNDCLASSW description{};
    description.lpfnWndProc = &PlainWindowProc;
    description.lpszClassName = name;
    atom = RegisterClassW(&description);
  }
  if (!atom) {
    // Saved because the GetClassInfoW lookup below is expected to fail and may set an error of its
    // own. Without the restore the test could read that one instead of ERROR_NOT_ENOUGH_MEMORY.
    DWORD error = GetLastError();
    WNDCLASSW existing;
    EXPECT_FALSE(GetClassInfoW(nullptr, name, &existing));
    SetLastError(error);
    return false;
  }
  // Frees the name, since the next run registers the same one and would fail on a class that still
  // exists.
  EXPECT_TRUE(UnregisterClassW(name, nullptr));
  return true;
}

// Shared by the entries whose object is released with DeleteObject. On null it returns at once and
// leaves the last error for the test.
bool GdiObjectMade(HGDIOBJ object) {
  if (!object) return false;
  EXPECT_TRUE(DeleteObject(object));
  return true;
}

// Several entries share one site, so each is counted and armed separately by the test rather than
// once per site.
const CreationSite kCreationSites[] = {
    {"CreateWindowExW", FaultSite::WindowCreation,
     [] {
       // Uses the predefined Static class, so this entry depends on no class registration. The
       // popup has no parent and is not made visible.
       HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
       if (!window) return false;
       EXPECT_TRUE(DestroyWindow(window));
       return true;
     }},
    {"RegisterClassW", FaultSite::ClassRegistration,
     [] { return RegisteredThenUnregistered(false); }},
    {"RegisterClassExW", FaultSite::ClassRegistration,
     [] { return RegisteredThenUnregistered(true); }},
    {"CreatePen", FaultSite::GdiObjectCreation,
     [] { return GdiObjectMade(CreatePen(PS_SOLID, 1, RGB(0, 0, 0))); }},
    {"CreateSolidBrush", FaultSite::GdiObjectCreation,
     [] { return GdiObjectMade(CreateSolidBrush(RGB(1, 2, 3))); }},
    {"CreateCompatibleBitmap", FaultSite::GdiObjectCreation,
     [] {
       HDC screen = GetDC(nullptr);
       HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
       // Released before the bitmap is looked at, so the screen DC is given back on the failing
       // run too. The test reads the last error after this, so the bitmap's error has to survive
       // the release.
       ReleaseDC(nullptr, screen);
       return GdiObjectMade(bitmap);
     }},
    {"CreateRectRgn", FaultSite::GdiObjectCreation,
     [] { return GdiObjectMade(CreateRectRgn(0, 0, 5, 5)); }},
    {"CreateCompatibleDC", FaultSite::GdiObjectCreation,
     [] {
       HDC dc = CreateCompatibleDC(nullptr);
       if (!dc) return false;
       // A memory DC is released with DeleteDC, which is why this entry does not go through
       // GdiObjectMade.
       EXPECT_TRUE(DeleteDC(dc));
       return true;
     }},
};

// Works in two passes per entry: a count run finds how many calls one creation makes at its site,
// then the last of them is armed. If a creation made 2 calls, call 2 would fail, the repeat would
// make calls 3 and 4, and the total would be 2 * 2 = 4.
TEST(FaultInjection, TheArmedCreationFailsOnceWithOutOfMemoryAndMakesNothing) {
  for (const CreationSite& site : kCreationSites) {
    SCOPED_TRACE(site.name);
    // Declared outside the block because it carries the count from the first pass to the second.
    int calls;
    {
      // Armed with 0 the site is counted but no call fails. The block ends this object before the
      // same site is armed again below.
      ScopedFailNth count(site.site, 0);
      EXPECT_TRUE(site.create());
      calls = count.Calls();
    }
    // Stops here on zero, since arming with 0 would fail nothing and the checks below would have
    // no meaning.
    ASSERT_GE(calls, 1);
    // The creation's own call is its last at the site (a bitmap's screen DC comes before it).
    ScopedFailNth fault(site.site, calls);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(site.create());
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(site.create());
    EXPECT_EQ(fault.Calls(), 2 * calls);
  }
}

// Call 1 is armed, so the first counted creation would fail. The count of 0 shows that stock
// objects and system color brushes do not pass through the site at all.
TEST(FaultInjection, StockObjectsAreNeverMadeToFail) {
  ScopedFailNth fault(FaultSite::GdiObjectCreation, 1);
  for (int index : {WHITE_BRUSH, BLACK_PEN, SYSTEM_FONT})
    EXPECT_NE(GetStockObject(index), nullptr) << index;
  EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), nullptr);
  EXPECT_EQ(fault.Calls(), 0);
}

// Covers two cases: allocations at other sites leave the armed heap site's count alone, and a site
// disarmed by hand neither counts nor fails although its scoped object still lives.
TEST(FaultInjection, ASiteNotArmedNeitherCountsNorFails) {
  ScopedFailNth heap(FaultSite::HeapAllocation, 1);
  for (const AllocationSite& site : kAllocationSites) {
    if (site.site != FaultSite::HeapAllocation) {
      EXPECT_TRUE(site.allocate()) << site.name;
    }
  }
  EXPECT_EQ(heap.Calls(), 0);
  // Call 1 is still pending at this point, so without the disarming the heap allocation below
  // would be the one to fail.
  platform::testing::DisarmFaultSite(FaultSite::HeapAllocation);
  EXPECT_TRUE(kAllocationSites[0].allocate());
  EXPECT_EQ(heap.Calls(), 0);
}

// Shrinking from 64 to 32 bytes must not reach the armed sites, while growing to 4096 must be
// their first call and fail.
TEST(FaultInjection, AReallocationFailsOnlyWhenItNeedsMoreMemory) {
  HANDLE heap = GetProcessHeap();
  // Both blocks are allocated before the sites are armed, so that their own allocation does not
  // use up call 1.
  void* block = HeapAlloc(heap, 0, 64);
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, 64);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(global, nullptr);
  {
    // Two sites are armed at once, and each keeps its own count.
    ScopedFailNth heapFault(FaultSite::HeapAllocation, 1);
    ScopedFailNth globalFault(FaultSite::GlobalAllocation, 1);
    // The same pointer comes back, so the block was shrunk in place.
    EXPECT_EQ(HeapReAlloc(heap, 0, block, 32), block);
    EXPECT_EQ(GlobalReAlloc(global, 32, 0), global);
    EXPECT_EQ(heapFault.Calls(), 0);
    EXPECT_EQ(globalFault.Calls(), 0);
    // Growing needs memory: the failure leaves the block as it was.
    EXPECT_EQ(HeapReAlloc(heap, 0, block, 4096), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    // The size is 32 from the successful shrink, not the first 64, and the old block is still
    // valid after the failed growth.
    EXPECT_EQ(HeapSize(heap, 0, block), 32u);
    EXPECT_EQ(GlobalReAlloc(global, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalSize(global), 32u);
  }
  EXPECT_TRUE(HeapFree(heap, 0, block));
  // GlobalFree returns null when it succeeds.
  EXPECT_EQ(GlobalFree(global), nullptr);
}

// Checks a failed value write and a failed key creation. Registry calls hand back their error as
// the result, so the last error plays no part here.
TEST(FaultInjection, AFailedRegistryChangeLeavesTheStoreAsItWas) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Faults", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD old = 1, fresh = 2;
  ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&old), 4),
            ERROR_SUCCESS);
  HKEY created = nullptr;
  {
    // Setting and deleting values count at the same site: the new value is call 1, the failing
    // overwrite call 2 and the deletion call 3.
    ScopedFailNth fault(FaultSite::RegistryWrite, 2);
    EXPECT_EQ(RegSetValueExW(key, u"Other", 0, REG_DWORD, reinterpret_cast<BYTE*>(&fresh), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&fresh), 4),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(RegDeleteValueW(key, u"Other"), ERROR_SUCCESS);
    EXPECT_EQ(fault.Calls(), 3);
  }
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size),
            ERROR_SUCCESS);
  // Still 1, so the refused write of 2 changed nothing.
  EXPECT_EQ(value, old);
  {
    ScopedFailNth fault(FaultSite::RegistryWrite, 1);
    EXPECT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                              nullptr),
              ERROR_REGISTRY_IO_FAILED);
    // A failed creation hands out no key. The lookup below then shows that the subkey was not made
    // in the store either.
    EXPECT_EQ(created, nullptr);
  }
  EXPECT_EQ(RegOpenKeyExW(key, u"Sub", 0, KEY_READ, &created), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

// One file or module call at a site, in a fresh folder of the root's temporary directory: true
// when it did what it was asked; `unchanged` checks that a failed call left the folder as it was.
struct FileSite {
  const char* name;
  FaultSite site;
  // The last error expected of the failed call: a full disk for the file and profile sites, lack
  // of memory for the module sites.
  DWORD error;
  // Must reach its site exactly once, and must leave its own last error in place when it returns
  // false.
  std::function<bool(const std::u16string& folder)> call;
  // Runs after the failed call, and for the file entries looks at the folder itself rather than at
  // what the call returned.
  std::function<bool(const std::u16string& folder)> unchanged;
};

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns a marker that differs from the expected text when the file cannot be opened, so a lost
// file and a changed file both fail the comparison. Reads at most 256 bytes, enough for the short
// texts used here.
std::string Contents(const std::u16string& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "(none)";
  char bytes[256];
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  return std::string(bytes, read);
}

// True only when the file was opened and every byte written. A refused open returns at once, which
// leaves its error for the truncating entry.
bool WriteBytes(const std::u16string& path, const std::string& bytes, DWORD disposition) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL wrote = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return wrote && written == bytes.size();
}

const FileSite kFileSites[] = {
    {"CreateFileW creating", FaultSite::FileCreation, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       HANDLE file = CreateFileW((folder + u"\\new.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, 0, nullptr);
       if (file == INVALID_HANDLE_VALUE) return false;
       CloseHandle(file);
       // Removed again because CREATE_NEW would refuse the name on the next run.
       return DeleteFileW((folder + u"\\new.txt").c_str()) != FALSE;
     },
     [](const std::u16string& folder) { return !Exists(folder + u"\\new.txt"); }},
    {"CreateFileW truncating", FaultSite::FileCreation, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       // The file already exists, so CREATE_ALWAYS has to empty it first. A fault that struck
       // after the truncation would leave an empty file, and the check for the old text would show
       // it.
       return WriteBytes(folder + u"\\kept.txt", "kept", CREATE_ALWAYS);
     },
     [](const std::u16string& folder) { return Contents(folder + u"\\kept.txt") == "kept"; }},
    {"WriteFile", FaultSite::FileWrite, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       HANDLE file = CreateFileW((folder + u"\\kept.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
       if (file == INVALID_HANDLE_VALUE) return false;
       // Starts at a value other than 4, so a count the call left untouched is not mistaken for a
       // full write.
       DWORD written = 7;
       BOOL wrote = WriteFile(file, "KEPT", 4, &written, nullptr);
       // Kept across CloseHandle, so that the test sees the error of the write and not one from
       // closing.
       DWORD error = GetLastError();
       CloseHandle(file);
       SetLastError(error);
       return wrote && written == 4;
     },
     [](const std::u16string& folder) { return Contents(folder + u"\\kept.txt") == "kept"; }},
    {"MoveFileW", FaultSite::FileMove, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       // A successful move takes kept.txt away; the test's reset puts it back and deletes
       // moved.txt before the next move.
       return MoveFileW((folder + u"\\kept.txt").c_str(), (folder + u"\\moved.txt").c_str()) !=
              FALSE;
     },
     [](const std::u16string& folder) {
       return Exists(folder + u"\\kept.txt") && !Exists(folder + u"\\moved.txt");
     }},
    {"WritePrivateProfileStringW", FaultSite::ProfileWrite, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       // Takes the plain text file as the profile. A failed write has to leave it at exactly its
       // four bytes, without a section added.
       return WritePrivateProfileStringW(u"Section", u"Key", u"value",
                                         (folder + u"\\kept.txt").c_str()) != FALSE;
     },
     [](const std::u16string& folder) { return Contents(folder + u"\\kept.txt") == "kept"; }},
    {"WritePrivateProfileSectionW", FaultSite::ProfileWrite, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       // A section's lines end with an extra null: the one written in the literal ends the line,
       // and the literal's own terminator ends the list.
       return WritePrivateProfileSectionW(u"Section", u"Key=value\0",
                                          (folder + u"\\kept.txt").c_str()) != FALSE;
     },
     [](const std::u16string& folder) { return Contents(folder + u"\\kept.txt") == "kept"; }},
    {"GetTempFileNameW", FaultSite::TempFileName, ERROR_DISK_FULL,
     [](const std::u16string& folder) {
       WCHAR name[MAX_PATH];
       // The number 0 makes the call create the file as well, so a successful run has to delete
       // it, or the check for leftovers would find it.
       if (GetTempFileNameW(folder.c_str(), u"flt", 0, name) == 0) return false;
       return DeleteFileW(name) != FALSE;
     },
     [](const std::u16string& folder) {
       WIN32_FIND_DATAW found;
       HANDLE find = FindFirstFileW((folder + u"\\flt*").c_str(), &found);
       // No match means that the failed call left no file with the prefix.
       if (find == INVALID_HANDLE_VALUE) return true;
       FindClose(find);
       return false;
     }},
    {"LoadLibraryW", FaultSite::ModuleLoad, ERROR_NOT_ENOUGH_MEMORY,
     [](const std::u16string&) {
       HMODULE module = LoadLibraryW(u"COMCTL32.DLL");
       return module && FreeLibrary(module);
     },
     [](const std::u16string&) { return true; }},
    {"EngLoadModule", FaultSite::ModuleLoad, ERROR_NOT_ENOUGH_MEMORY,
     [](const std::u16string& folder) {
       // The existing text file serves as the module. The cast is needed because the parameter is
       // not declared const.
       std::u16string path = folder + u"\\kept.txt";
       HANDLE module = EngLoadModule(const_cast<LPWSTR>(path.c_str()));
       if (!module) return false;
       EngFreeModule(module);
       return true;
     },
     [](const std::u16string&) { return true; }},
};

// Runs each entry three times: once to confirm that it makes a single call at its site, once with
// that call failing, and once more to show that the fault is spent. The folder is put back before
// the first two runs.
TEST(FaultInjection, TheArmedFileOrModuleCallFailsOnceAndLeavesWhatWasThere) {
  WCHAR temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  std::u16string folder = std::u16string(temp) + u"faults";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(folder + u"\\kept.txt", "kept", CREATE_NEW));
  for (const FileSite& site : kFileSites) {
    SCOPED_TRACE(site.name);
    // Called before a site is armed, so its own file creation and write are not counted. Deleting
    // moved.txt may fail when there is none, and that result is ignored.
    auto reset = [&] {
      DeleteFileW((folder + u"\\moved.txt").c_str());
      ASSERT_TRUE(WriteBytes(folder + u"\\kept.txt", "kept", CREATE_ALWAYS));
    };
    reset();
    {
      ScopedFailNth count(site.site, 0);
      EXPECT_TRUE(site.call(folder));
      EXPECT_EQ(count.Calls(), 1);
    }
    reset();
    {
      ScopedFailNth fault(site.site, 1);
      SetLastError(ERROR_SUCCESS);
      EXPECT_FALSE(site.call(folder));
      // Read straight after the call, before the check of the folder makes file calls that may
      // change the last error.
      EXPECT_EQ(GetLastError(), site.error);
      EXPECT_TRUE(site.unchanged(folder));
      // The next call is not failed.
      EXPECT_TRUE(site.call(folder));
    }
  }
}

}  // namespace
