// The locks and the page lists end to end: the spooler opens the driver's sheets through the
// common printer UI and the UI core, a script works the controls, and what the sheet gave back
// (the DEVMODE's page-list part, the printer data) holds what the items made of it; a click on the
// paper page's printer picture re-evaluates the duplex lock of the paper mode.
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

#include "printerui/duplex-lock-private.h"
#include "printerui/testing/driver-fixture.h"
#include "printerui/testing/page-list-add-on.h"
#include "shared/add-on.h"
#include "shared/ui-picture-classes.h"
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

// ---- The paper page's printer picture ----

constexpr int kPrinterPicture = 2035;
// Whether the timer below found the picture in its container and gave it its picture.
bool pictureGiven = false;

HWND VisibleDescendant(HWND parent, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(window) != s->id || !IsWindowVisible(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The model's printer picture has a background and no pictures of its own (no picture group is
// given for it), and a click reaches its page only through a picture. Once the paper page has
// moved the printer picture into its container, this gives it one picture the size of the
// control, as a picture group would: its face all transparent, so that the page looks the same,
// and its hit mask all white, so that a click anywhere on it selects it.
void CALLBACK GivePrinterPictureAPicture(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND picture = VisibleDescendant(GetActiveWindow(), kPrinterPicture);
  WCHAR container[32] = {};
  if (!picture || !GetClassNameW(GetParent(picture), container, 32) ||
      std::u16string(container) != u"CustomControl_pcl5")
    return;  // the paper page is not shown yet: the next tick looks again
  KillTimer(nullptr, timer);
  RECT client;
  GetClientRect(picture, &client);
  HDC screen = GetDC(nullptr);
  HBITMAP strip = CreateCompatibleBitmap(screen, 2 * client.right, client.bottom);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, strip);
  HBRUSH transparent = CreateSolidBrush(RGB(0, 128, 0));
  RECT face{0, 0, client.right, client.bottom};
  RECT mask{client.right, 0, 2 * client.right, client.bottom};
  FillRect(dc, &face, transparent);
  FillRect(dc, &mask, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, old);
  DeleteObject(transparent);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ImagePictureDesc description{};
  description.bitmap = reinterpret_cast<ULONG_PTR>(strip);
  description.enabled = 1;
  pictureGiven =
      SendMessageW(picture, IMGM_ADDPICTURES, 1, reinterpret_cast<LPARAM>(&description)) >= 0;
}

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

// The picture reports the click to its container, which passes it on to the page and tells the
// page with its own command; the UI core sends that as the container's event 8002, whose handler
// re-evaluates the duplex lock of the current paper mode: on a tray, mode 0 brings a suspended
// lock back; with the chapter pages on the bypass, mode 6 suspends it. Without the click the same
// sheet changes none of it.
TEST_F(SheetItems, AClickOnThePrinterPictureReevaluatesTheDuplexLockOfThePaperMode) {
  struct Case {
    const char* name;
    bool click;
    LONG mode, source, chapterSource, lock, suspended, flag;
    LONG lockAfter, suspendedAfter, flagAfter;
  };
  const Case cases[] = {
      {"a tray brings the suspended lock back", true, 0, 1, 0, 0, 1, 1, 1, 0, 0},
      {"chapters on the bypass suspend the lock", true, 6, 0, 9, 1, 0, 0, 0, 1, 1},
      {"no click: the suspended lock stays", false, 0, 1, 0, 0, 1, 1, 0, 1, 1},
      {"no click: the lock stays", false, 6, 0, 9, 1, 0, 0, 1, 0, 0},
  };
  LONG size =
      DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter), nullptr, nullptr, 0);
  ASSERT_EQ(size, LONG(instance_->devmodeSize));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> in(size), out(size, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                  reinterpret_cast<DEVMODEW*>(in.data()), nullptr, DM_OUT_BUFFER),
              IDOK);
    // The choices in a complete record, its public fields written from them as the driver gives
    // a DEVMODE out, so that the sheet's merge takes the same source again.
    StartFromDefaults(false);
    memcpy(record_.data(), in.data(), in.size());
    CompleteDevmode* given = settings();
    given->iPaperMode = c.mode;
    given->iPaperSource = c.source;
    given->PaperSource6B = c.chapterSource;
    given->MediaType = 0;
    given->JobType = 0;
    given->DummyLockDuplex = c.lock;
    given->LockDuplexFlag = c.suspended;
    *DuplexDisabledFlag(given, c.mode) = c.flag;
    ValidateModelSettings(instance_, given);
    memcpy(in.data(), record_.data(), in.size());
    pictureGiven = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, GivePrinterPictureAPicture);
    ASSERT_NE(timer, 0u);
    std::string picture = std::string(VELMAR_PRINTERUI_SCREENSHOTS) + "/printer-picture-click.png";
    Run(std::string("sheet-tab \"Carta\"\n"
                    "wait 20\n") +
        (c.click ? "click 2035\npng \"" + picture + "\"\n" : "") + "sheet ok\n");
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kPrinter),
                                  reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()),
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    if (!pictureGiven) KillTimer(nullptr, timer);
    for (const auto& problem : platform::user::ScriptProblems()) ADD_FAILURE() << problem;
    platform::user::ClearScript();
    platform::user::ClearScriptRecords();
    EXPECT_TRUE(pictureGiven);
    auto* result = reinterpret_cast<CompleteDevmode*>(out.data());
    EXPECT_EQ(result->iPaperMode, c.mode);
    EXPECT_EQ(result->iPaperSource, c.source);
    EXPECT_EQ(result->PaperSource6B, c.chapterSource);
    EXPECT_EQ(result->DummyLockDuplex, c.lockAfter);
    EXPECT_EQ(result->LockDuplexFlag, c.suspendedAfter);
    EXPECT_EQ(*DuplexDisabledFlag(result, c.mode), c.flagAfter);
  }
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
