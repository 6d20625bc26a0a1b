/*
 * Runs the inspect tool as a child process and compares its exit code and text with state the test
 * process has put into the same root. The tests write registry values, root settings, or a printer
 * with its DEVMODE and printer part through the ordinary calls, then start the tool, so the root
 * directory is what links the two processes. Listings that succeed exit with 0, a root, key, hive
 * or printer that cannot be found gives 1, and a wrong command line gives 2.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <windows.h>
#include <winspool.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>

#include "settings/settings-field-list.h"
#include "settings/storage.h"
#include "tools/driver-set.h"

namespace {

// The code stays -1 when the tool could not be started or did not exit by itself, which matches
// none of the codes the tests expect.
struct Output {
  int code = -1;
  std::string text;
};

// Runs the tool on the test's root with `arguments`; `withErrors` adds what it writes to stderr.
Output Inspect(const std::string& arguments, bool withErrors = false) {
  // The shell splits this string, so callers put single quotes round key paths and printer names:
  // backslashes and spaces then reach the tool unchanged.
  std::string command = std::string(VELMAR_INSPECT) + " " + arguments;
  // popen captures standard output only. Without the redirection an error message is missing from
  // the text, which lets a test check that nothing was listed.
  if (withErrors) command += " 2>&1";
  Output output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.text.append(buffer, read);
  // pclose returns a wait status, not the exit code: on Linux an exit with 1 comes back as 256.
  // WEXITSTATUS has a meaning only once WIFEXITED holds, so a tool ended by a signal counts as -1.
  int status = pclose(pipe);
  output.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The command word comes first and the root after it; callers append further arguments behind the
// closing quote, beginning with a space.
std::string OnRoot(const std::string& command) {
  return command + " --root '" + platform::RootDirectory() + "'";
}

// The size is in bytes, not characters. A failed assertion here leaves only this helper, and the
// calling test goes on.
template <class T>
void Set(HKEY key, const char16_t* name, DWORD type, const T* data, DWORD size) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
}

TEST(RootInspect, ListsAKeyAndItsSubkeysWithTypedValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Inspect", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD count = 5;
  BYTE blob[] = {1, 2, 0xff};
  BYTE own[] = {0x0a};
  // A null name sets the key's default value, listed as (Default). sizeof the literal counts bytes
  // and includes the terminator that a REG_SZ holds.
  Set(key, nullptr, REG_SZ, u"Printer \"One\"", sizeof u"Printer \"One\"");
  Set(key, u"Count", REG_DWORD, &count, sizeof count);
  Set(key, u"Data", REG_BINARY, blob, sizeof blob);
  // The literal is a, 0, b, 0 and the compiler's own 0: five units, 10 bytes. The last zero is the
  // empty string that ends a REG_MULTI_SZ.
  Set(key, u"List", REG_MULTI_SZ, u"a\0b\0", sizeof u"a\0b\0");
  Set(key, u"Path", REG_EXPAND_SZ, u"%SystemRoot%\\x", sizeof u"%SystemRoot%\\x");
  // With size 0 nothing of the blob is stored, which gives the "(no data)" line.
  Set(key, u"Empty", REG_NONE, blob, 0);
  // No predefined registry type has this number, so the listing must fall back to the bare type
  // number and the bytes.
  Set(key, u"Own", 0x1234, own, sizeof own);
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  // This is 2^32, one more than a DWORD holds; a listing that cut it to 32 bits would show 0.
  ULONGLONG big = 0x100000000ull;
  Set(sub, u"Big", REG_QWORD, &big, sizeof big);
  RegCloseKey(sub);
  RegCloseKey(key);

  // The short hive name in lower case is accepted, while the listing writes the hive's full name.
  Output output = Inspect(OnRoot("registry") + " 'hklm\\SOFTWARE\\Inspect'");
  EXPECT_EQ(output.code, 0);
  // The whole text is compared, so order counts too: values as they were set, then the subkey
  // under its full path. Quotes inside a text get a backslash, but the backslash in Path stays
  // single, and %SystemRoot% is not expanded.
  EXPECT_EQ(output.text,
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Inspect]\n"
            "  (Default) = REG_SZ \"Printer \\\"One\\\"\"\n"
            "  Count = REG_DWORD 0x00000005 (5)\n"
            "  Data = REG_BINARY 01 02 ff (3 bytes)\n"
            "  List = REG_MULTI_SZ \"a\", \"b\"\n"
            "  Path = REG_EXPAND_SZ \"%SystemRoot%\\x\"\n"
            "  Empty = REG_NONE (no data)\n"
            "  Own = type 0x1234 0a (1 byte)\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Inspect\\Sub]\n"
            "  Big = REG_QWORD 0x0000000100000000 (4294967296)\n");
}

TEST(RootInspect, ListsEveryHiveWithoutAKey) {
  Output output = Inspect(OnRoot("registry"));
  EXPECT_EQ(output.code, 0);
  EXPECT_NE(output.text.find("[HKEY_LOCAL_MACHINE]\n"), std::string::npos) << output.text;
  EXPECT_NE(output.text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes]\n"), std::string::npos);
  EXPECT_NE(output.text.find("[HKEY_CURRENT_USER]\n"), std::string::npos);
}

TEST(RootInspect, ListsTheSettingsStoredAndDefault) {
  ASSERT_TRUE(platform::SetRootSetting("UserName", u"Tester"));
  ASSERT_TRUE(platform::SetRootSetting("Test.Answer", u"42"));
  Output output = Inspect(OnRoot("settings"));
  EXPECT_EQ(output.code, 0);
  // The line breaks on both sides pin the whole line, so a stored setting must not carry the
  // "(default)" mark that the unset OsMajorVersion has.
  EXPECT_NE(output.text.find("\nUserName = Tester\n"), std::string::npos) << output.text;
  EXPECT_NE(output.text.find("OsMajorVersion = 5 (default)\n"), std::string::npos);
  EXPECT_NE(output.text.find("\nTest.Answer = 42\n"), std::string::npos);
}

// The listing's line for a field, as the listing indents it, up to what the field takes.
std::string Line(const std::string& field, const std::string& value) {
  // The line break and indent keep a name from matching the tail of a longer one, and the bracket
  // ends the value: "\n  dmCopies = 3  (" does not match a count of 30.
  return "\n  " + field + " = " + value + "  (";
}

// A printer of the driver set whose stored DEVMODE and printer part differ from the defaults in a
// public field, a private one, a text area and an installable option.
void AddChangedPrinter(const char16_t* name) {
  tools::DriverSetRequest install;
  install.root = platform::RootDirectory();
  install.printer = name;
  install.model = tools::kModelNames[2];
  install.quiet = true;
  ASSERT_EQ(tools::InstallDriverSet("root-inspect-test", install), 0);

  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults));
  DWORD needed = 0;
  // This call is meant to fail: without a buffer it only reports the bytes needed.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> block(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, block.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
  ASSERT_NE(info->pDevMode, nullptr);
  // The size is checked before the cast below, so the writes at the structure's offsets stay
  // inside the block. The 28 extra bytes come back in the listing as "28 more bytes".
  ASSERT_EQ(size_t(info->pDevMode->dmSize) + info->pDevMode->dmDriverExtra,
            size_t(kModelDevmodeSize) + 28);  // with the watermarks' part
  // pDevMode points into the block, so these edits are what SetPrinterW receives with it.
  auto* settings = reinterpret_cast<CompleteDevmode*>(info->pDevMode);
  settings->dm.dmCopies = 3;
  settings->iCollate = 1;
  // Copies 10 bytes, four characters and the terminator, to the start of the text area.
  memcpy(reinterpret_cast<BYTE*>(settings) + offsetof(CompleteDevmode, UserCode), u"AB12",
         sizeof u"AB12");
  // With a null descriptor SetPrinterW is not asked to change the printer's security along with
  // its DEVMODE.
  info->pSecurityDescriptor = nullptr;
  EXPECT_TRUE(SetPrinterW(printer, 2, block.data(), 0));

  // Only HWCollator departs from the defaults, so the other printer part fields the test looks up,
  // such as the memory of 12, show default values.
  std::array<BYTE, kModelPrinterPartSize> part = kDefaultPrinterPart;
  const LONG none = 0;
  memcpy(part.data() + offsetof(PrinterSettings, HWCollator), &none, sizeof none);
  EXPECT_TRUE(WriteChunkedPrinterData(printer, part.data(), static_cast<DWORD>(part.size())));
  ClosePrinter(printer);
}

TEST(RootInspect, ListsAPrintersStoredSettingsByField) {
  AddChangedPrinter(u"Front Desk");
  Output output = Inspect(OnRoot("settings") + " --printer 'Front Desk'");
  EXPECT_EQ(output.code, 0);
  const std::string& text = output.text;
  // The root's settings, then the printer's DEVMODE and printer part.
  EXPECT_NE(text.find("OsMajorVersion = "), std::string::npos) << text;
  size_t devmode = text.find("\n[printer \"Front Desk\": DEVMODE]\n");
  size_t part = text.find("\n[printer \"Front Desk\": printer part]\n");
  ASSERT_NE(devmode, std::string::npos) << text;
  ASSERT_NE(part, std::string::npos) << text;
  EXPECT_LT(devmode, part);
  // The text is cut at the second heading, so a field found in one part cannot satisfy a check
  // meant for the other.
  const std::string fields = text.substr(devmode, part - devmode);
  const std::string printerPart = text.substr(part);
  // The driver's DEVMODE names the model.
  EXPECT_NE(fields.find(Line("dmDeviceName", "\"Tavelle 55 PCL 5e\"")), std::string::npos)
      << fields;
  EXPECT_NE(fields.find(Line("dmSize", "220")), std::string::npos);
  EXPECT_NE(fields.find(Line("dmCopies", "3")), std::string::npos);
  EXPECT_NE(fields.find(Line("iCollate", "1")), std::string::npos);
  EXPECT_NE(fields.find(Line("IgnoreAppCollate", "1")), std::string::npos);
  EXPECT_NE(fields.find(Line("iPrinterIndex", "2")), std::string::npos);
  // A text area is one text; its further fields are in it.
  EXPECT_NE(fields.find(Line("UserCode", "\"AB12\"")), std::string::npos);
  // The bare name is searched, so a line for the further field would fail the test whatever its
  // value.
  EXPECT_EQ(fields.find("UserCode1"), std::string::npos);
  EXPECT_NE(fields.find(Line("DummyGBCPunch", "0")), std::string::npos);
  EXPECT_NE(fields.find("\n  (28 more bytes, the add-on modules' parts)"), std::string::npos);
  // Structures as their elements, the public doublewords in hexadecimal too.
  EXPECT_NE(fields.find(Line("coloradj", "{24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0}")),
            std::string::npos);
  EXPECT_NE(fields.find("\n  dmFields = 0x"), std::string::npos);
  // No runtime field is stored.
  EXPECT_EQ(text.find("hPrinter"), std::string::npos);
  // What each field takes: its type, or the choices of the property sheets' lists by their
  // names, the values ./velmar print --set takes.
  EXPECT_NE(fields.find(Line("dmCopies", "3") + "number 0 to 65535)\n"), std::string::npos)
      << fields;
  // The expected text stops after the third choice, leaving the rest of the list open;
  // PaperSource2 below is compared up to its closing bracket.
  EXPECT_NE(fields.find(Line("JobType", "0") +
                        "one of 0 \"Stampa normale\", 1 \"Stampa di prova\", 2 \"Stampa "
                        "riservata\", "),
            std::string::npos)
      << fields;
  EXPECT_NE(fields.find(Line("UserCode", "\"AB12\"") + "text of up to "), std::string::npos);
  // A value a list keeps a place for but never offers is no choice: the covers' bypass is 10.
  EXPECT_NE(fields.find(Line("PaperSource2", "0") +
                        "one of 0 \"Selezione automatica\", 1 \"Vassoio 1\", 2 \"Vassoio 2\", "
                        "3 \"Vassoio 3\", 4 \"Vassoio 4\", 5 \"Vassoio 5\", 6 \"Vassoio 6\", "
                        "7 \"Vassoio 7\", 8 \"Alta capacità\", 10 \"Vassoio bypass\")\n"),
            std::string::npos)
      << fields;

  EXPECT_NE(printerPart.find(Line("HWCollator", "0")), std::string::npos) << printerPart;
  EXPECT_NE(printerPart.find(Line("szDefaultDir", "\"C:\\PAGEOVER\"")), std::string::npos);
  EXPECT_NE(printerPart.find(Line("iPrinterMemory", "12")), std::string::npos);

  // Another name is refused with the names of the root's printers, and nothing is listed.
  EXPECT_EQ(Inspect(OnRoot("settings") + " --printer 'Back Desk'").text, "");
  // The run above captured standard output alone and had to be empty; this one adds standard
  // error, where the refusal is written.
  Output refused = Inspect(OnRoot("settings") + " --printer 'Back Desk'", true);
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.text,
            "velmar: the root has no printer \"Back Desk\" (its printers: \"Front Desk\")\n");
}

TEST(RootInspect, SaysWhenAPrinterHasNoStoredPrinterPart) {
  tools::DriverSetRequest install;
  install.root = platform::RootDirectory();
  // No printer name is given here, and the printer is then opened under the model's name.
  install.model = tools::kModelNames[0];
  install.quiet = true;
  ASSERT_EQ(tools::InstallDriverSet("root-inspect-test", install), 0);
  // The printer interface stores the default printer part when the printer is added; a root
  // from before that, or one whose part was removed, has none.
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Tavelle 40 PCL 5e"), &printer, &administer));
  // Both values must be there to be deleted, so this also checks that installing stored them.
  for (const char16_t* value : {u"PrinterDataSize", u"PrinterData"})
    EXPECT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(value)), DWORD(ERROR_SUCCESS));
  ClosePrinter(printer);
  Output output = Inspect(OnRoot("settings") + " --printer 'Tavelle 40 PCL 5e'");
  EXPECT_EQ(output.code, 0);
  EXPECT_NE(output.text.find(Line("dmDeviceName", "\"Tavelle 40 PCL 5e\"")), std::string::npos)
      << output.text;
  // A missing printer part is not an error: the exit code is 0 and the heading still appears, with
  // a note in place of the fields.
  EXPECT_NE(output.text.find("[printer \"Tavelle 40 PCL 5e\": printer part]\n"
                             "  (none stored: the model's defaults apply)\n"),
            std::string::npos)
      << output.text;
}

// Code 1 goes with a well-formed command naming something that cannot be found, code 2 with a
// command line the tool cannot accept, such as --printer without a name or given to the registry
// command. The "(it has none)" case needs a root to which no printer was added.
TEST(RootInspect, ClearErrors) {
  struct Case {
    std::string arguments;
    int code;
    const char* message;
  } cases[] = {
      {OnRoot("registry") + " 'HKLM\\SOFTWARE\\Missing'", 1, "no key HKLM\\SOFTWARE\\Missing"},
      {OnRoot("registry") + " 'HKEY_NOWHERE\\x'", 1, "is in no hive"},
      {"registry --root /nonexistent", 1, "is no platform root"},
      {"registry", 2, "usage:"},
      {OnRoot("settings") + " extra", 2, "usage:"},
      {OnRoot("settings") + " --printer 'Nowhere'", 1,
       "the root has no printer \"Nowhere\" (it has none)"},
      {OnRoot("settings") + " --printer", 2, "usage:"},
      {OnRoot("registry") + " --printer 'Nowhere'", 2, "usage:"},
      {OnRoot("unknown"), 2, "usage:"},
  };
  for (const Case& c : cases) {
    Output output = Inspect(c.arguments, true);
    EXPECT_EQ(output.code, c.code) << c.arguments;
    EXPECT_NE(output.text.find(c.message), std::string::npos) << output.text;
  }
}

}  // namespace
