/*
 * Tests the settings stored in the root's database, with a table of defaults behind them. A stored
 * value wins over the default, and a name with neither reads as empty text. Most tests read a
 * setting, change it and read it again, with a closed connection, a child process or a rolled back
 * transaction in between, so that a value remembered from an earlier read cannot pass for the
 * current one. They expect a root where nothing is stored yet.
 */
#include <gtest/gtest.h>

#include <platform/root-settings.h>
#include <platform/testing.h>

#include "base/root-database-internal.h"

namespace {

using platform::GetRootSetting;
using platform::GetRootSettingNumber;
using platform::SetRootSetting;

TEST(RootSettings, ANewRootHasTheDefaults) {
  for (const platform::RootSettingDefault& setting : platform::kRootSettingDefaults)
    EXPECT_EQ(GetRootSetting(setting.name), setting.value) << setting.name;
  EXPECT_EQ(GetRootSetting("NoSuchSetting"), u"");
  EXPECT_EQ(GetRootSettingNumber("OsBuildNumber"), 2600u);
  // Checked after the reads above: reading a default must not store it.
  EXPECT_TRUE(platform::StoredRootSettings().empty());
}

// The fallback 7 marks text that is refused. "010" is decimal 10, not octal 8, and 4294967295 is
// the largest value that fits; one more gives the fallback instead of wrapping to 0. Signs,
// leading spaces and trailing letters are refused too.
TEST(RootSettings, NumbersAreDecimalOrHexadecimalAndFit32Bits) {
  struct Case {
    const char16_t* text;
    DWORD value;
  } cases[] = {
      {u"0", 0},          {u"42", 42},         {u"010", 10},
      {u"0x1F", 31},      {u"0Xff", 255},      {u"4294967295", 0xffffffffu},
      {u"4294967296", 7}, {u"0x100000000", 7}, {u"", 7},
      {u"12a", 7},        {u"0x", 7},          {u"-1", 7},
      {u" 5", 7},         {u"0x1g", 7},
  };
  for (const Case& c : cases) {
    // The same name is written on every pass, so the read must not return the number of the pass
    // before.
    ASSERT_TRUE(SetRootSetting("Number", c.text));
    EXPECT_EQ(GetRootSettingNumber("Number", 7), c.value)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST(RootSettings, StoredSettingsOutliveTheConnectionAndResetRestoresTheDefault) {
  ASSERT_TRUE(SetRootSetting("UserName", u"Jürgen"));
  ASSERT_TRUE(platform::SetRootSettingNumber("LocaleId", 1031));
  // The next read has to open the database again, so it shows what was really stored.
  platform::CloseRootDatabase();
  EXPECT_EQ(GetRootSetting("UserName"), u"Jürgen");
  EXPECT_EQ(GetRootSettingNumber("LocaleId"), 1031u);

  auto stored = platform::StoredRootSettings();
  ASSERT_EQ(stored.size(), 2u);
  // The list is in order of name, not of writing: UserName was stored first. The number is kept as
  // decimal text.
  EXPECT_EQ(stored[0].name, "LocaleId");
  EXPECT_EQ(stored[0].value, u"1031");
  EXPECT_EQ(stored[1].name, "UserName");

  ASSERT_TRUE(platform::ResetRootSetting("UserName"));
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
  EXPECT_TRUE(platform::ResetRootSetting("UserName"));  // nothing stored: nothing to do
  EXPECT_FALSE(SetRootSetting("", u"x"));
}

// What a process read before stays what it reads until the setting is written, by this process
// or by another one.
TEST(RootSettings, ASecondProcessSeesThemBothWays) {
  // These reads come before the child's writes, so this process already holds both values when
  // they change.
  EXPECT_EQ(GetRootSettingNumber("EngineVersion"), 0x30100u);
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
  ASSERT_TRUE(SetRootSetting("CurrentDirectory", u"C:\\WINDOWS"));
  // The child's exit code tells which step failed: 1 for not seeing the parent's write, 2 for its
  // own writes, 3 for the reset.
  int code = platform::testing::RunInChildProcess([] {
    if (GetRootSetting("CurrentDirectory") != u"C:\\WINDOWS") return 1;
    if (!SetRootSetting("EngineVersion", u"0x20000") || !SetRootSetting("UserName", u"Other"))
      return 2;
    return platform::ResetRootSetting("UserName") ? 0 : 3;
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(GetRootSettingNumber("EngineVersion"), 0x20000u);
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
  // A second change from outside, after this process has read the first, must be noticed as well.
  code = platform::testing::RunInChildProcess(
      [] { return SetRootSetting("EngineVersion", u"0x10000") ? 0 : 1; });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(GetRootSettingNumber("EngineVersion"), 0x10000u);
}

// Inside a transaction a setting reads as the transaction has it; one rolled back is gone.
TEST(RootSettings, ASettingWrittenInATransactionReadsAsItHasItAndGoesWithItsRollback) {
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
  // Returning false rolls the transaction back. The read inside must see the uncommitted value,
  // but that value must not be remembered after the end.
  platform::InRootTransaction([](sqlite3*) {
    EXPECT_TRUE(SetRootSetting("UserName", u"Inside"));
    EXPECT_EQ(GetRootSetting("UserName"), u"Inside");
    return false;
  });
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
  ASSERT_TRUE(SetRootSetting("UserName", u"Kept"));
  EXPECT_EQ(GetRootSetting("UserName"), u"Kept");
}

// Reads between the steps, so that both the write and the reset have a remembered value to
// replace.
TEST(RootSettings, ASettingReadBeforeIsReadAgainOnceWrittenOrReset) {
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
  ASSERT_TRUE(SetRootSetting("UserName", u"Ann"));
  EXPECT_EQ(GetRootSetting("UserName"), u"Ann");
  ASSERT_TRUE(platform::ResetRootSetting("UserName"));
  EXPECT_EQ(GetRootSetting("UserName"), u"User");
}

}  // namespace
