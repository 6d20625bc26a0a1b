#include <gtest/gtest.h>
#include <sys/wait.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include <platform/root-settings.h>
#include <platform/root.h>

namespace {

struct Output {
  int code = -1;
  std::string text;
};

// Runs the tool on the test's root with `arguments`; `withErrors` adds what it writes to stderr.
Output Inspect(const std::string& arguments, bool withErrors = false) {
  std::string command = std::string(VELMAR_INSPECT) + " " + arguments;
  if (withErrors) command += " 2>&1";
  Output output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.text.append(buffer, read);
  int status = pclose(pipe);
  output.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::string OnRoot(const std::string& command) {
  return command + " --root '" + platform::RootDirectory() + "'";
}

template <class T>
void Set(HKEY key, const char16_t* name, DWORD type, const T* data, DWORD size) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data), size),
            ERROR_SUCCESS);
}

TEST(RootInspect, ListsAKeyAndItsSubkeysWithTypedValues) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Inspect", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD count = 5;
  BYTE blob[] = {1, 2, 0xff};
  BYTE own[] = {0x0a};
  Set(key, nullptr, REG_SZ, u"Printer \"One\"", sizeof u"Printer \"One\"");
  Set(key, u"Count", REG_DWORD, &count, sizeof count);
  Set(key, u"Data", REG_BINARY, blob, sizeof blob);
  Set(key, u"List", REG_MULTI_SZ, u"a\0b\0", sizeof u"a\0b\0");
  Set(key, u"Path", REG_EXPAND_SZ, u"%SystemRoot%\\x", sizeof u"%SystemRoot%\\x");
  Set(key, u"Empty", REG_NONE, blob, 0);
  Set(key, u"Own", 0x1234, own, sizeof own);
  HKEY sub = nullptr;
  ASSERT_EQ(RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  ULONGLONG big = 0x100000000ull;
  Set(sub, u"Big", REG_QWORD, &big, sizeof big);
  RegCloseKey(sub);
  RegCloseKey(key);

  Output output = Inspect(OnRoot("registry") + " 'hklm\\SOFTWARE\\Inspect'");
  EXPECT_EQ(output.code, 0);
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
  EXPECT_NE(output.text.find("\nUserName = Tester\n"), std::string::npos) << output.text;
  EXPECT_NE(output.text.find("OsMajorVersion = 5 (default)\n"), std::string::npos);
  EXPECT_NE(output.text.find("\nTest.Answer = 42\n"), std::string::npos);
}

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
      {OnRoot("unknown"), 2, "usage:"},
  };
  for (const Case& c : cases) {
    Output output = Inspect(c.arguments, true);
    EXPECT_EQ(output.code, c.code) << c.arguments;
    EXPECT_NE(output.text.find(c.message), std::string::npos) << output.text;
  }
}

}  // namespace
