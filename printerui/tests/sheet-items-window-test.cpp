// The locks and the page lists end to end: the spooler opens the driver's sheets through the
// common printer UI and the UI core, a script works the controls, and what the sheet gave back
// (the DEVMODE's page-list part, the printer data) holds what the items made of it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/testing.h>
#include <platform/user.h>

#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/page-list-add-on.h"
#include "shared/add-on.h"
#include "settings/model/model-settings.h"
#include "settings/model/sheet-items.h"

namespace {

constexpr char16_t kPrinter[] = u"Sheet Items Printer";

class SheetItems : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    std::string mkdir = "mkdir -p " + platform::testing::ShellQuoted(VELMAR_PRINTERUI_SCREENSHOTS);
    ASSERT_EQ(system(mkdir.c_str()), 0);
    ASSERT_TRUE(page_list_add_on::Install(VELMAR_PAGE_LIST_ADD_ON));
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[1].name);
  }
  void TearDown() override {
    platform::user::ClearScript();
    if (mutex_) CloseHandle(mutex_);
    DriverInstances::TearDown();
  }

 protected:
  void Run(const std::string& script) {
    std::string error;
    ASSERT_TRUE(platform::user::LoadScript(script, &error)) << error;
  }
  std::optional<DWORD> Stored(LPCWSTR name) {
    DWORD type = 0, data = 0, needed = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&data),
                        sizeof data, &needed) != ERROR_SUCCESS)
      return std::nullopt;
    return data;
  }
  void Store(LPCWSTR name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD,
                              reinterpret_cast<LPBYTE>(&value), sizeof value),
              DWORD(ERROR_SUCCESS));
  }

  HANDLE mutex_ = nullptr;
};

TEST_F(SheetItems, TrayTwosPagesTypedOnThePaperPageReachTheAddOnsPart) {
  LONG size =
      DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
  ASSERT_EQ(size, LONG(instance_->devmodeSize));
  std::vector<BYTE> in(size), out(size, 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                reinterpret_cast<DEVMODEW*>(in.data()), nullptr, DM_OUT_BUFFER),
            IDOK);
  // The paper page's pictures before and after, kept in the build tree.
  std::string before = std::string(VELMAR_PRINTERUI_SCREENSHOTS) + "/paper-page-before.png";
  std::string picture = std::string(VELMAR_PRINTERUI_SCREENSHOTS) + "/paper-page-after.png";
  Run("sheet-tab \"Carta\"\n"
      "png \"" +
      before +
      "\"\n"
      "select 2026 \"Pagine definite dall'utente\"\n"
      "click 1\n"  // the warning about the mode
      "select 2104 \"Vassoio 2\"\n"
      "type 2111 \"1, 3 - 5\"\n"
      "click 2113\n"
      "png \"" +
      picture +
      "\"\n"
      "sheet ok\n");
  EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                reinterpret_cast<DEVMODEW*>(out.data()),
                                reinterpret_cast<DEVMODEW*>(in.data()),
                                DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  for (const auto& problem : platform::user::ScriptProblems()) ADD_FAILURE() << problem;
  auto* settings = reinterpret_cast<CompleteDevmode*>(out.data());
  EXPECT_EQ(settings->iPaperMode, 9);
  // Tray 2's list in the page-list add-on's document part: one page, then the range 3-5.
  const BYTE* list = nullptr;
  for (ULONG_PTR i = 0; i < instance_->coreModuleCount; ++i)
    if (CoreModuleRecords(instance_)[i].addOn &&
        CoreModuleRecords(instance_)[i].addOn->idAddOn == page_list_add_on::kModuleId)
      list = out.data() + CoreModuleRecords(instance_)[i].documentPartOffset + 34 + 96;
  ASSERT_NE(list, nullptr);
  WORD count = 0, entries[3] = {};
  memcpy(&count, list, 2);
  memcpy(entries, list + 4, sizeof entries);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(entries[0], 1);
  EXPECT_EQ(entries[1], 3);
  EXPECT_EQ(entries[2], 0x8005);
}

TEST_F(SheetItems, TheLimitationButtonOpensItsDialogWhoseOkWritesTheDuplexLock) {
  mutex_ = CreateMutexW(nullptr, FALSE, kLockEditorMutexName);
  // The user's remembered job type and tray differ from the editor's: the advanced page's start
  // merges them into the editor's value, its other bits kept.
  Store(u"LimitationFlag", 0x0012A003);
  Store(u"LimitationFlagNoEditor", 0x00400005);
  Store(u"LockDuplex", 0);
  std::string picture = std::string(VELMAR_PRINTERUI_SCREENSHOTS) + "/limitation-dialog.png";
  Run("sheet-tab \"Opzioni avanzate\"\n"
      "click 6011\n"
      "png \"" +
      picture +
      "\"\n"
      "click 15510\n"
      "click 1\n"
      "sheet ok\n");
  EXPECT_TRUE(PrinterProperties(nullptr, printer_));
  for (const auto& problem : platform::user::ScriptProblems()) ADD_FAILURE() << problem;
  EXPECT_EQ(Stored(u"LimitationFlag"), std::optional<DWORD>(0x0042A005));
  EXPECT_EQ(Stored(u"LockDuplex"), std::optional<DWORD>(1));
}

TEST_F(SheetItems, WithoutTheAdministerRightTheSameScriptWritesNothing) {
  mutex_ = CreateMutexW(nullptr, FALSE, kLockEditorMutexName);
  Store(u"LimitationFlag", 0x0012A003);
  Store(u"LimitationFlagNoEditor", 0x00400005);
  Store(u"LockDuplex", 0);
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", u"Altra"));
  Run("sheet-tab \"Opzioni avanzate\"\n"
      "click 6011\n"
      "click 15510\n"
      "click 1\n"
      "sheet ok\n");
  PrinterProperties(nullptr, printer_);
  EXPECT_EQ(Stored(u"LimitationFlag"), std::optional<DWORD>(0x0012A003));
  EXPECT_EQ(Stored(u"LockDuplex"), std::optional<DWORD>(0));
}

}  // namespace
