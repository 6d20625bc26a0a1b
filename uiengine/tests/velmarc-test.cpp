// VelmarC as its host loads it: the function table it exports and its module record.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/testing-fixture-events.h>

#include "shared/ui-func-table.h"

namespace {

constexpr char16_t kVelmarC[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarC.DLL";

template <class Function>
Function Export(HMODULE module, LPCSTR name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class VelmarC : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(kVelmarC);
    ASSERT_NE(module_, nullptr) << GetLastError();
    auto getTable = Export<GetUIFuncTableEntry>(module_, "GetUIFuncTable");
    ASSERT_NE(getTable, nullptr);
    table_ = getTable();
    ASSERT_NE(table_, nullptr);
    EXPECT_EQ(getTable(), table_);
  }
  void TearDown() override { EXPECT_TRUE(FreeLibrary(module_)); }

  HMODULE module_ = nullptr;
  UIFuncTable* table_ = nullptr;
};

TEST_F(VelmarC, ItsTableHas56FilledSlotsAndTheHostServicesStandIns) {
  static_assert(sizeof(UIFuncTable) == 56 * sizeof(void*));
  void* slots[56];
  memcpy(slots, table_, sizeof slots);
  for (int slot = 0; slot < 56; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;

  // Until the host writes its services, slot 4 answers 1 and the other eight 0.
  const HostServices& host = table_->hostServices;
  LONG value = 5, out = 0;
  const LONG_PTR answers[] = {
      host.loadPrinterSettings(nullptr, nullptr, nullptr, u"P", nullptr),
      host.evaluateSettingExpression(nullptr, nullptr, nullptr, nullptr, 0),
      reinterpret_cast<LONG_PTR>(host.getDriverInfo(nullptr, 0)),
      host.setDuplexMode(nullptr, nullptr, &value),
      host.setCopyCount(nullptr, nullptr, &value, &out),
      host.getPaperSourceList(nullptr, nullptr, &value, nullptr),
      host.setPaperSource(nullptr, nullptr, &value, &out),
      host.setOrientation(nullptr, nullptr, &value),
      host.commitSettings(nullptr),
  };
  for (int slot = 0; slot < 9; ++slot) EXPECT_EQ(answers[slot], slot == 4 ? 1 : 0) << slot;
  EXPECT_EQ(out, 0);  // the stand-ins touch nothing
}

TEST_F(VelmarC, TheHostWritesItsServicesIntoTheTable) {
  HostServices services = table_->hostServices;
  services.commitSettings = [](SheetSession*) -> LONG_PTR { return 42; };
  table_->hostServices = services;
  auto getTable = Export<GetUIFuncTableEntry>(module_, "GetUIFuncTable");
  EXPECT_EQ(getTable()->hostServices.commitSettings(nullptr), 42);
  EXPECT_EQ(getTable()->hostServices.setCopyCount(nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(VelmarC, ServicesNotYetBuiltAnswerAsFailures) {
  EXPECT_EQ(table_->createPropertyPages(nullptr, nullptr), 0);
  EXPECT_EQ(table_->getPageControls(nullptr, nullptr), 0);
  EXPECT_EQ(table_->getControlString(nullptr, 0, 0), nullptr);
  EXPECT_EQ(table_->getHostContext(nullptr), nullptr);
  EXPECT_EQ(table_->createAddOnPageState(nullptr, nullptr, 16, nullptr, nullptr), nullptr);
  EXPECT_EQ(table_->runAddOnDialog(nullptr, nullptr, 19100, nullptr, nullptr, nullptr), 0);
  table_->destroyAddOnState(nullptr);
}

TEST_F(VelmarC, ModuleInfoByOrdinal2000AndByName) {
  using ModuleInfoEntry = const char* const* (*)();
  auto byOrdinal = Export<ModuleInfoEntry>(module_, MAKEINTRESOURCEA(2000));
  ASSERT_NE(byOrdinal, nullptr);
  EXPECT_EQ(Export<ModuleInfoEntry>(module_, "ModuleInfo"), byOrdinal);
  const char* const* record = byOrdinal();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record[0], "Module: VelmarC");
  EXPECT_EQ(strncmp(record[1], "Version:", 8), 0);
  EXPECT_NE(strstr(record[1], "ER 1.9.0.2"), nullptr);
  EXPECT_EQ(record[2], nullptr);
  EXPECT_EQ(byOrdinal(), record);
}

}  // namespace

namespace {

// The hand of the image list, the paper and the hyperlink: 32 x 32, one bit per pixel, the hot
// spot at the raised finger's tip (5, 2); pressed, the finger is two pixels lower.
TEST_F(VelmarC, ItsHandCursorsHaveTheirHotSpotAndTheFingerLowerWhenPressed) {
  int tipRow[2] = {-1, -1};
  for (int pressed = 0; pressed < 2; ++pressed) {
    WORD id = pressed ? 200 : 201;
    HRSRC group = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(12));
    ASSERT_NE(group, nullptr) << id;
    // The group's one entry: 32 x 32 (bytes 6-7 of the directory's first entry: width 32 and
    // height 64, the AND mask counted), one plane, one bit per pixel.
    const BYTE* directory = static_cast<const BYTE*>(LockResource(LoadResource(module_, group)));
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory[4], 1);  // one image
    EXPECT_EQ(directory[6], 32);
    EXPECT_EQ(directory[8], 64);
    EXPECT_EQ(directory[12], 1);  // bits per pixel
    auto cursor = static_cast<HCURSOR>(
        LoadImageW(module_, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    ASSERT_NE(cursor, nullptr) << id;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, 5u);
    EXPECT_EQ(info.yHotspot, 2u);
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // The first row whose AND mask keeps a pixel of the finger's column.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmMask);
    for (int y = 0; y < 32 && tipRow[pressed] < 0; ++y)
      if ((GetPixel(dc, 5, y) & 0xFFFFFF) == 0) tipRow[pressed] = y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyCursor(cursor);
  }
  EXPECT_EQ(tipRow[0], 2);
  EXPECT_EQ(tipRow[1], 4);
}

}  // namespace

namespace {

constexpr char16_t kNelvaxBuilt[] = u"C:\\WINDOWS\\system32\\Nelvax.DLL";
constexpr char16_t kNelvaxBeside[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\Nelvax.DLL";

bool ViewClassRegistered() {
  WNDCLASSW found;
  return GetClassInfoW(nullptr, u"NelvaxView", &found) != FALSE;
}

// The HTML view's outside module beside VelmarC is loaded by VelmarC's attach and freed by its
// FreeLibrary; without it VelmarC loads all the same.
TEST(VelmarCOutsideModule, NelvaxBesideVelmarCLivesAsLongAsVelmarC) {
  ASSERT_TRUE(CopyFileW(kNelvaxBuilt, kNelvaxBeside, FALSE));
  HMODULE velmarC = LoadLibraryW(kVelmarC);
  ASSERT_NE(velmarC, nullptr);
  EXPECT_NE(GetModuleHandleW(kNelvaxBeside), nullptr);
  EXPECT_TRUE(ViewClassRegistered());
  EXPECT_TRUE(FreeLibrary(velmarC));
  EXPECT_EQ(GetModuleHandleW(kNelvaxBeside), nullptr);
  EXPECT_FALSE(ViewClassRegistered());
  EXPECT_TRUE(DeleteFileW(kNelvaxBeside));

  velmarC = LoadLibraryW(kVelmarC);
  ASSERT_NE(velmarC, nullptr);
  EXPECT_FALSE(ViewClassRegistered());
  auto getTable = Export<GetUIFuncTableEntry>(velmarC, "GetUIFuncTable");
  ASSERT_NE(getTable, nullptr);
  EXPECT_NE(getTable(), nullptr);
  EXPECT_TRUE(FreeLibrary(velmarC));
}

// Runs the VelmarC host program with `arguments` on Nelvax beside VelmarC and answers its exit
// code; the events it and Nelvax recorded are in the fixture events.
DWORD RunVelmarCHost(std::u16string arguments) {
  std::u16string line = u"UITestVelmarCHost" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process))
    return ~DWORD(0);
  DWORD code = ~DWORD(0);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// Nelvax, loaded by VelmarC's attach, is freed by VelmarC's detach only when VelmarC is freed:
// at process exit the loader detaches it (the most recently loaded first) and VelmarC's detach
// leaves it loaded, as no module may be freed while the process ends.
TEST(VelmarCOutsideModule, NelvaxIsFreedWithVelmarCButLeftToTheLoaderAtProcessExit) {
  using Events = std::vector<std::string>;
  ASSERT_TRUE(CopyFileW(kNelvaxBuilt, kNelvaxBeside, FALSE));
  ASSERT_EQ(RunVelmarCHost(u""), 0u);
  EXPECT_EQ(FixtureEvents(),
            (Events{"attach Nelvax", "VelmarC loaded, the view there", "detach Nelvax at exit",
                    "Nelvax still loaded after the detaches"}));
  ASSERT_TRUE(DeleteFileW(kFixtureEventsPath));
  ASSERT_EQ(RunVelmarCHost(u" --free"), 0u);
  EXPECT_EQ(FixtureEvents(),
            (Events{"attach Nelvax", "VelmarC loaded, the view there", "detach Nelvax",
                    "VelmarC freed", "Nelvax gone after the detaches"}));
  EXPECT_TRUE(DeleteFileW(kNelvaxBeside));
}

// A VelmarC whose folder leaves no room for Nelvax's name within MAX_PATH loads without it: the
// module's path is never cut to another file's name or written past its buffer.
TEST(VelmarCOutsideModule, NoNelvaxIsLoadedFromAFolderTooLongForItsName) {
  // The copy's path takes 255 characters; the folder's with Nelvax's name, 260.
  std::u16string folder = u"C:\\";
  const std::u16string part(60, u'n');
  while (folder.size() + part.size() + 1 < 249) {
    folder += part;
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    folder += u"\\";
  }
  folder += std::u16string(249 - folder.size(), u'd');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::u16string copy = folder + u"\\V.DLL";
  ASSERT_EQ(copy.size(), 255u);
  ASSERT_TRUE(CopyFileW(kVelmarC, copy.c_str(), FALSE));
  HMODULE velmarC = LoadLibraryW(copy.c_str());
  ASSERT_NE(velmarC, nullptr) << GetLastError();
  EXPECT_FALSE(ViewClassRegistered());
  EXPECT_TRUE(FreeLibrary(velmarC));
}

}  // namespace
