// The macro file check before a device is created and the values a reset device carries over.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "kmdriver/tests/model-devmode-fixture.h"
#include "pcl/testing/kernel-instance-fixture.h"

using namespace kernel_tests;

namespace {

// Runs CheckMacroFile and CopyResetValues on copies of a model's default settings and compares the
// fields they may change. The macro cases vary the name stored with the printer, the macro mode
// and the macro id, then look at whether EMF stays enabled. The reset cases put an old and a new
// device on one instance, mark their settings with different values and see which of them cross
// over. The settings are prepared after the instance is built, since they start as copies of its
// defaults.
constexpr char16_t kPresentFile[] =
    u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\VelmarL.DLL";
constexpr char16_t kMissingFile[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\None.MAC";

// The macro list the check looks for; its content is not read.
const LONG kMacroList[] = {1, 0};

// Stores the name as a string value whose byte count includes the terminating zero: the 51
// characters of kMissingFile give (51 + 1) * 2 = 104 bytes. A failed assertion here returns from
// this helper and not from the calling test.
void StoreMacroName(HANDLE printer, const char16_t* name) {
  std::u16string text(name);
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"MacroCreateName"), REG_SZ,
                            reinterpret_cast<LPBYTE>(text.data()),
                            DWORD((text.size() + 1) * sizeof(char16_t))),
            DWORD(ERROR_SUCCESS));
}

// A stored name outweighs the mode: a missing file clears EMF even in mode 0, and a present one
// keeps it even in mode 1. Without a name, mode 1 clears it with id 0 too, while mode 2 clears it
// for id 5 but not for id 0.
TEST(CheckMacroFile, ClearsEmfOnlyWhenTheMacroCannotBeHad) {
  struct Case {
    const char* name;
    const char16_t* stored;  // null: no stored name
    LONG macroMode, macroId;
    BOOL emfAfter;
  } cases[] = {
      {"stored name of a missing file", kMissingFile, 0, 0, FALSE},
      {"stored name of a present file", kPresentFile, 1, 3, TRUE},
      {"no name, no macro asked", nullptr, 0, 0, TRUE},
      {"no name, macro creation asked", nullptr, 1, 0, FALSE},
      {"no name, a macro id", nullptr, 2, 5, FALSE},
      {"no name, another macro mode", nullptr, 2, 0, TRUE},
  };
  // Gives the cases their own printers, "Macro A" to "Macro F", so a name stored for one is not
  // found by the next.
  int printerNumber = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::u16string printerName = u"Macro ";
    printerName.push_back(char16_t(u'A' + printerNumber++));
    driver_tests::AddModelPrinter(printerName.c_str(), kModelTable[0].name);
    HANDLE printer = driver_tests::OpenModelPrinter(printerName.c_str(), PRINTER_ALL_ACCESS);
    ASSERT_NE(printer, nullptr);
    if (test.stored) StoreMacroName(printer, test.stored);
    auto descriptor = CopyOfDescriptor(0);
    descriptor->macroNumberList = kMacroList;
    KernelInstance kernel(0, descriptor.get());
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    settings->iMacroMode = test.macroMode;
    settings->iMacroID = test.macroId;
    // Starts at TRUE so that a FALSE afterwards can come from the check alone.
    settings->fEMFEnabled = TRUE;
    CheckMacroFile(kernel.instance(), &settings->dm, printer);
    EXPECT_EQ(settings->fEMFEnabled, test.emfAfter);
    ClosePrinter(printer);
  }
}

// The second case takes 2 from dmSize and adds 2 to dmDriverExtra. The sum stays the same, so the
// check has to compare the two sizes separately.
TEST(CheckMacroFile, LeavesTheDevmodeAloneWithoutItsPreconditions) {
  struct Case {
    const char* name;
    bool macroList;
    int sizeChange, extraChange;
  } cases[] = {
      {"a model without a macro list", false, 0, 0},
      {"a public part of another size", true, -2, 2},
      {"a private part of another size", true, 0, -4},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto descriptor = CopyOfDescriptor(0);
    descriptor->macroNumberList = test.macroList ? kMacroList : nullptr;
    KernelInstance kernel(0, descriptor.get());
    CompleteDevmode* settings = kernel.CopyOfDefaults();
    settings->dm.dmSize = WORD(settings->dm.dmSize + test.sizeChange);
    settings->dm.dmDriverExtra = WORD(settings->dm.dmDriverExtra + test.extraChange);
    // Mode 1 without a stored name clears EMF in the test above, so the flag would not survive by
    // the choice of mode.
    settings->iMacroMode = 1;
    settings->fEMFEnabled = TRUE;
    CheckMacroFile(kernel.instance(), &settings->dm, nullptr);
    EXPECT_EQ(settings->fEMFEnabled, TRUE);
  }
  KernelInstance kernel(0);
  CheckMacroFile(kernel.instance(), nullptr, nullptr);
  CheckMacroFile(nullptr, nullptr, nullptr);
}

// Both devices share the kernel's instance, so the kernel has to outlive this struct. All of
// szMacro is filled, leaving no terminator in either name.
struct ResetDevices {
  explicit ResetDevices(KernelInstance& kernel) {
    oldSettings = kernel.CopyOfDefaults();
    newSettings = kernel.CopyOfDefaults();
    for (CorePdev* device : {&oldDevice, &newDevice}) {
      device->dwSignature = kCorePdevSignature;
      device->pInstance = kernel.instance();
    }
    oldDevice.pSettings = oldSettings;
    newDevice.pSettings = newSettings;
    oldSettings->iMacroMode = 2;
    oldSettings->iMacroID = 17;
    oldSettings->fMacroQuery = TRUE;
    oldSettings->iMacroDest = 3;
    for (WCHAR& unit : oldSettings->szMacro) unit = u'm';
    for (WCHAR& unit : newSettings->szMacro) unit = u'x';
  }
  CorePdev oldDevice{};
  CorePdev newDevice{};
  CompleteDevmode* oldSettings;
  CompleteDevmode* newSettings;
};

TEST(CopyResetValues, WithoutAStartedPageOnlyTheFlagMoves) {
  KernelInstance kernel(0);
  ResetDevices devices(kernel);
  // Differs from the old device's zero, so the flag has to be copied even when it clears.
  devices.newDevice.fPageStarted = 1;
  EXPECT_TRUE(CopyResetValues(&devices.oldDevice, &devices.newDevice));
  EXPECT_EQ(devices.newDevice.fPageStarted, 0u);
  EXPECT_EQ(devices.newSettings->iMacroMode, kernel.defaults()->iMacroMode);
  EXPECT_EQ(devices.newSettings->iMacroID, kernel.defaults()->iMacroID);
  EXPECT_EQ(devices.newSettings->szMacro[0], u'x');
}

TEST(CopyResetValues, OnAStartedPageTheMacroSettingsMove) {
  KernelInstance kernel(0);
  ResetDevices devices(kernel);
  devices.oldDevice.fPageStarted = 1;
  EXPECT_TRUE(CopyResetValues(&devices.oldDevice, &devices.newDevice));
  EXPECT_EQ(devices.newDevice.fPageStarted, 1u);
  EXPECT_EQ(devices.newSettings->iMacroMode, 2);
  EXPECT_EQ(devices.newSettings->iMacroID, 17);
  EXPECT_EQ(devices.newSettings->fMacroQuery, TRUE);
  EXPECT_EQ(devices.newSettings->iMacroDest, 3);
  // An unterminated name is cut to 259 characters and terminated.
  EXPECT_EQ(std::u16string(devices.newSettings->szMacro, 259), std::u16string(259, u'm'));
  EXPECT_EQ(devices.newSettings->szMacro[259], 0);

  // A short name zero-fills the rest of the field.
  memcpy(devices.oldSettings->szMacro, u"ab", sizeof u"ab");
  // The old field still holds 'm' behind "ab" and its terminator, and the new one is refilled with
  // 'x'. Zeros up to the end therefore show that neither leftover got through.
  for (WCHAR& unit : devices.newSettings->szMacro) unit = u'x';
  EXPECT_TRUE(CopyResetValues(&devices.oldDevice, &devices.newDevice));
  EXPECT_EQ(std::u16string(devices.newSettings->szMacro), u"ab");
  for (size_t i = 2; i < 260; ++i) EXPECT_EQ(devices.newSettings->szMacro[i], 0) << i;
}

}  // namespace
