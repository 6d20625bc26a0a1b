// The driver callback table's single printer-driver values in the printer's registry key, and
// the settings changes it tells every top-level window of.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/testing.h>

#include "printerui/callback-table-private.h"
#include "printerui/printerui-private.h"
#include "printerui/testing/driver-fixture.h"

namespace {

// Plants integer values under a printer's PrinterDriverData key and reads them back through the
// driver callback table, writes one through the table and inspects what the spooler stored, and
// counts the broadcasts that settings changes cause. The fixture sets up one model printer.
// SetValue and SetText bypass the table, so reads can be checked against registry data the table
// did not write itself. The broadcast test records messages in a global list that has to be
// cleared before each change.
constexpr char16_t kPrinter[] = u"Office";
// Ends in a backslash, so a printer's key name can be appended directly.
constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\control\\Print\\Printers\\";

class DriverDataValues : public driver_tests::DriverInstances {
 public:
  void SetUp() override {
    DriverInstances::SetUp();
    UseModelPrinter(kPrinter, kModelTable[0].name);
  }

 protected:
  // Sets a value straight into the driver-data key of `keyPrinter` (the key's own name).
  static void SetValue(const std::u16string& keyPrinter, const char16_t* name, DWORD type,
                       const void* data, DWORD size) {
    // A backslash separates levels in a registry path, so keyPrinter must already be free of them;
    // a name such as \\srv\Office would otherwise create nested keys.
    std::u16string keyName = kPrintersKey + keyPrinter + u"\\PrinterDriverData";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void SetText(const std::u16string& keyPrinter, const char16_t* name,
                      const std::u16string& text) {
    // The size is in bytes and includes the terminator: a text of five characters such as "12 34"
    // is stored as (5 + 1) * 2 = 12 bytes.
    SetValue(keyPrinter, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2));
  }
  static bool KeyExists(const std::u16string& keyPrinter) {
    HKEY key = nullptr;
    // Opens without creating, so asking about a key cannot bring it into being.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kPrintersKey + keyPrinter).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }
  const DriverCallbackTable& Table() const { return *GetDriverCallbackTable(); }
};

TEST_F(DriverDataValues, ReadsTheDecimalTextOfAValue) {
  std::u16string name = u"\\\\srv\\Office";
  // The replacement happens in place and keeps the length. Values are planted below under the
  // comma form but read by the backslash form, so the reads succeed only if the table does the
  // same conversion.
  ReplaceBackslashWithComma(name.data());
  EXPECT_EQ(name, u",,srv,Office");

  const DWORD number = 42;
  SetValue(u",,srv,Office", u"Dword", REG_DWORD, &number, sizeof number);
  struct Case {
    const char16_t* value;
    const char16_t* text;  // null: the value is the DWORD above, or missing
    LONG expected;
  };
  // A blank ends the number, while other characters that are not digits are passed over: "12 34"
  // gives 12 and "a1b2" also gives 12. Seven digits are accepted, but eight give the caller's
  // default of -7, as do a value that is not text and a missing one.
  const Case cases[] = {
      {u"Blank", u"12 34", 12},    {u"Mixed", u"a1b2", 12}, {u"Seven", u"1234567", 1234567},
      {u"Eight", u"12345678", -7}, {u"Dword", nullptr, -7}, {u"Missing", nullptr, -7},
  };
  for (const Case& c : cases) {
    if (c.text) SetText(u",,srv,Office", c.value, c.text);
    EXPECT_EQ(Table().readPrinterDriverDataInt(u"\\\\srv\\Office", c.value, -7), c.expected)
        << platform::testing::Narrow(c.value);
  }
  // "Blank" exists by now, but under another printer's key, so the default 5 comes back.
  EXPECT_EQ(Table().readPrinterDriverDataInt(u"No Such Printer", u"Blank", 5), 5);

  LPCWSTR cursor = u"7,8";
  // The first call must also step over the separator, or the second would not start at the 8.
  // After the last field the cursor rests on the terminator.
  EXPECT_EQ(ParseDecimalField(&cursor, u','), 7);
  EXPECT_EQ(ParseDecimalField(&cursor, u','), 8);
  EXPECT_EQ(*cursor, u'\0');
}

TEST_F(DriverDataValues, WritesThroughTheSpoolerOnlyForAnAdministrator) {
  EXPECT_EQ(Table().writePrinterDriverDataInt(kPrinter, u"PopUp", -15), 1);
  WCHAR text[8] = {};
  DWORD type = 0, needed = 0;
  // Reads through the spooler instead of the table, which shows the stored type and byte count as
  // well as the text.
  ASSERT_EQ(GetPrinterDataW(printer_, const_cast<LPWSTR>(u"PopUp"), &type,
                            reinterpret_cast<BYTE*>(text), sizeof text, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_SZ));
  // Three characters and the terminator make 8 bytes.
  EXPECT_EQ(needed, sizeof u"-15");
  EXPECT_EQ(std::u16string(text), u"-15");
  // The reader passes over the minus sign like any other character that is not a digit, so a
  // written -15 is read back as 15.
  EXPECT_EQ(Table().readPrinterDriverDataInt(kPrinter, u"PopUp", 0), 15);

  // A printer that does not exist gets no key.
  EXPECT_EQ(Table().writePrinterDriverDataInt(u"No Such Printer", u"PopUp", 1), 0);
  EXPECT_FALSE(KeyExists(u"No Such Printer"));

  // A user who may not administer the printer cannot write its values.
  ASSERT_TRUE(platform::SetRootSetting("AdministeredPrinters", u"Someone Else's"));
  EXPECT_EQ(Table().writePrinterDriverDataInt(kPrinter, u"PopUp", 3), 0);
  // The refused write of 3 has left the earlier text in place.
  EXPECT_EQ(Table().readPrinterDriverDataInt(kPrinter, u"PopUp", 0), 15);
}

// The WM_DEVMODECHANGE messages a top-level window of the test received, by device name.
std::vector<std::u16string> devmodeChanges;

// dmDeviceName is the first member of DEVMODEW, so the cast reads the string that starts at
// lParam. It is copied into the list because the pointer need not outlive the message.
LRESULT CALLBACK ListeningWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVMODECHANGE)
    devmodeChanges.push_back(reinterpret_cast<const DEVMODEW*>(lParam)->dmDeviceName);
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(DriverDataValues, SourceAndOrientationChangesAreBroadcastOnce) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ListeningWindow;
  windowClass.lpszClassName = u"DevmodeListener";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  // The window is never shown and no message loop runs. The counts below therefore depend on the
  // change being sent straight to the window procedure before the call returns.
  HWND window = CreateWindowExW(0, u"DevmodeListener", u"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  std::vector<BYTE> record(instance_->completeSize);
  // Works on a copy, so the instance's default settings stay unchanged.
  memcpy(record.data(), instance_->defaultSettings, record.size());
  auto* settings = reinterpret_cast<CompleteDevmode*>(record.data());
  const std::u16string device = settings->dm.dmDeviceName;
  const HostServices& host = Table().hostServices;

  struct Case {
    const char* name;
    int slot;
    LONG value;
    size_t broadcasts;
  };
  const short source = settings->dm.dmDefaultSource;
  // The rows build on one another. Both orientation values are computed here, before any call, so
  // the fifth row asks for what the fourth has just set. Bit 15 (0x8000) suppresses the broadcast
  // even though the source changes.
  const Case cases[] = {
      {"the same source", 6, source, 0},
      {"a new source", 6, source + 1, 1},
      {"a new source quietly", 6, (source + 2) | 0x8000, 0},
      {"a new orientation", 7, settings->dm.dmOrientation == 1 ? 2 : 1, 1},
      {"the same orientation", 7, settings->dm.dmOrientation == 1 ? 2 : 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devmodeChanges.clear();
    if (c.slot == 6)
      host.setPaperSource(instance_, settings, &c.value, nullptr);
    else
      host.setOrientation(instance_, settings, &c.value);
    ASSERT_EQ(devmodeChanges.size(), c.broadcasts);
    if (c.broadcasts) {
      EXPECT_EQ(devmodeChanges[0], device);
    }
  }
  DestroyWindow(window);
}

}  // namespace
