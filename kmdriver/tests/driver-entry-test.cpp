// The driver entry: its version check, the functions it publishes for the PCL core, the same list
// through the VelmarKX module's own driver entry, and the failures when VelmarP is unusable.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddi.h>

#include <filesystem>
#include <string>
#include <vector>

#include <platform/engine.h>
#include <platform/module.h>
#include <platform/testing.h>

#include "kmdriver/kmdriver-private.h"

namespace {

// Calls the driver entry with a zeroed function list and then reads back what was written, the
// return value and the last error. Most tests call the DrvEnableDriver linked into the test
// program, and one reaches the entry through the loaded module image. A successful enable is
// followed by the disable function, which ends with no pool blocks left under the driver's tag. A
// refused enable must leave the list as it was. Two tests delete or replace the core's DLL first,
// so the entry meets a real load or lookup failure.
const std::u16string kDriverDirectory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

// A zeroed list as large as the engine's host hands the entry.
struct FunctionList {
  // The entry takes a DRVENABLEDATA pointer, but these bytes are read back as plain DRVFN rows
  // from offset 0, with no header before them.
  DRVFN entries[128] = {};
  DRVENABLEDATA* data() { return reinterpret_cast<DRVENABLEDATA*>(entries); }
  // This is a size in bytes, not a number of rows.
  ULONG size() const { return sizeof entries; }
  // The function indexes up to the first null handler.
  std::vector<ULONG> Indexes() const {
    std::vector<ULONG> indexes;
    for (const DRVFN& entry : entries) {
      // The handler marks the end, not the index, because INDEX_DrvEnablePDEV is itself 0.
      if (!entry.pfn) break;
      indexes.push_back(entry.iFunc);
    }
    return indexes;
  }
  // Scans the whole array rather than stopping at the first null handler, so a stray write further
  // on is noticed too.
  bool Untouched() const {
    for (const DRVFN& entry : entries)
      if (entry.iFunc || entry.pfn) return false;
    return true;
  }
};

template <class Function>
PFN AsPfn(Function* function) {
  // Handlers differ in signature, so both sides are brought to PFN for comparison. A PFN has to be
  // cast back to its real type before it is called.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// What the PCL core implements, in the map's order: every graphics function but DrvDrawEscape
// and DrvQuerySpoolType.
const std::vector<ULONG> kPclCoreFunctions = {
    INDEX_DrvEnablePDEV,     INDEX_DrvResetPDEV,
    INDEX_DrvCompletePDEV,   INDEX_DrvDisablePDEV,
    INDEX_DrvEnableSurface,  INDEX_DrvDisableSurface,
    INDEX_DrvTextOut,        INDEX_DrvQueryFont,
    INDEX_DrvQueryFontTree,  INDEX_DrvQueryFontData,
    INDEX_DrvGetGlyphMode,   INDEX_DrvQueryAdvanceWidths,
    INDEX_DrvStartPage,      INDEX_DrvStartDoc,
    INDEX_DrvEndDoc,         INDEX_DrvSendPage,
    INDEX_DrvStartBanding,   INDEX_DrvNextBand,
    INDEX_DrvRealizeBrush,   INDEX_DrvDitherColor,
    INDEX_DrvEscape,         INDEX_DrvBitBlt,
    INDEX_DrvStretchBlt,     INDEX_DrvCopyBits,
    INDEX_DrvPaint,          INDEX_DrvStrokePath,
    INDEX_DrvFillPath,       INDEX_DrvStrokeAndFillPath,
    INDEX_DrvFontManagement, INDEX_DrvDisableDriver,
};

std::string HostPath(const std::u16string& fileName) {
  return platform::testing::HostPathOf(kDriverDirectory + fileName);
}

TEST(DriverEntry, TheEngineVersionMustBeAtLeastTwoPointZero) {
  struct Case {
    ULONG version;
    BOOL result;
  };
  // 0x1FFFF is the last value below the limit: major 1 in the high word with the largest minor.
  const Case cases[] = {{0x1FFFF, FALSE}, {0x20000, TRUE}, {0x30000, TRUE}, {0x30100, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    FunctionList list;
    // Clears any older error, so the code checked below must come from this call.
    SetLastError(0);
    EXPECT_EQ(DrvEnableDriver(c.version, list.size(), list.data()), c.result);
    if (c.result) {
      EXPECT_EQ(list.Indexes().size(), kPclCoreFunctions.size());
      DrvDisableDriver();
    } else {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_DRIVER_LEVEL));
      EXPECT_TRUE(list.Untouched());
    }
  }
}

TEST(DriverEntry, PublishesThePclCoresThirtyFunctionsInTheMapsOrder) {
  FunctionList list;
  ASSERT_TRUE(DrvEnableDriver(0x30100, list.size(), list.data()));
  EXPECT_EQ(list.Indexes(), kPclCoreFunctions);
  // The literal count also catches a change made to the expected table and the driver together.
  ASSERT_EQ(list.Indexes().size(), 30u);
  EXPECT_EQ(list.entries[0].pfn, AsPfn(&DrvEnablePDEV));
  EXPECT_EQ(list.entries[12].pfn, AsPfn(&DrvStartPage));
  EXPECT_EQ(list.entries[13].pfn, AsPfn(&DrvStartDoc));
  EXPECT_EQ(list.entries[29].pfn, AsPfn(&DrvDisableDriver));
  // Each published handler is its function's dispatcher from the map.
  for (size_t at = 0; at < 30; ++at) {
    bool found = false;
    // An index with no row in the map leaves found false, as does a row holding a different
    // handler.
    for (const CoreDdiMapEntry& row : kCoreDdiMap)
      if (row.functionIndex == list.entries[at].iFunc) found = row.handler == list.entries[at].pfn;
    EXPECT_TRUE(found) << at;
  }
  DrvDisableDriver();
  EXPECT_EQ(platform::engine::LivePoolBlocks(kKernelPoolTag), 0u);
}

TEST(DriverEntry, TheModulesDriverEntryWritesTheSameList) {
  std::u16string path = kDriverDirectory + u"VelmarKX.DLL";
  HANDLE image = EngLoadImage(const_cast<LPWSTR>(path.c_str()));
  ASSERT_NE(image, nullptr) << GetLastError();
  // The entry is taken from the image itself, since a lookup by name finds nothing.
  auto entry = reinterpret_cast<PFN_DrvEnableDriver>(
      reinterpret_cast<void (*)()>(platform::ModuleDriverEntry(static_cast<HMODULE>(image))));
  ASSERT_NE(entry, nullptr);
  // The module publishes nothing by name.
  EXPECT_EQ(EngFindImageProcAddress(image, const_cast<LPSTR>("DrvEnableDriver")), nullptr);

  FunctionList list;
  ASSERT_TRUE(entry(0x30100, list.size(), list.data()));
  EXPECT_EQ(list.Indexes(), kPclCoreFunctions);
  // The module's own disable function is called through the list, and before the unload, because
  // the pointer leads into the image.
  PFN disable = list.entries[29].pfn;
  ASSERT_NE(disable, nullptr);
  reinterpret_cast<PFN_DrvDisableDriver>(reinterpret_cast<void (*)()>(disable))();
  EngUnloadImage(image);
}

TEST(DriverEntry, AMissingPclCoreFailsTheEntryWithNothingWritten) {
  // remove returns false when there was no file, so this also proves the DLL was in place before.
  ASSERT_TRUE(std::filesystem::remove(HostPath(u"VelmarP.DLL")));
  FunctionList list;
  EXPECT_FALSE(DrvEnableDriver(0x30100, list.size(), list.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(list.Untouched());
  EXPECT_EQ(platform::engine::LivePoolBlocks(kKernelPoolTag), 0u);
}

TEST(DriverEntry, APclCoreWithoutItsTableFailsTheEntryWithNothingWritten) {
  // Another image under VelmarP's name: it has no GetFuncTable.
  std::string core = HostPath(u"VelmarP.DLL");
  ASSERT_TRUE(std::filesystem::remove(core));
  // copy_file fails if the target exists, hence the removal first. The image now loads but the
  // lookup fails, which gives a different error from a missing file.
  std::filesystem::copy_file(HostPath(u"EngineFixtureKX.DLL"), core);
  FunctionList list;
  EXPECT_FALSE(DrvEnableDriver(0x30100, list.size(), list.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(list.Untouched());
}

TEST(DriverEntry, AListTooSmallForTheMapIsRefusedUnwritten) {
  FunctionList list;
  // Room for one row fewer than the map holds.
  EXPECT_FALSE(DrvEnableDriver(0x30100, (kCoreDdiMapSize - 1) * sizeof(DRVFN), list.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_TRUE(list.Untouched());
  EXPECT_FALSE(DrvEnableDriver(0x30100, list.size(), nullptr));
}

}  // namespace
