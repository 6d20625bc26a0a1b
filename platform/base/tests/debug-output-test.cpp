#include <gtest/gtest.h>
#include <windows.h>

#include <platform/debug-output.h>

namespace {

TEST(DebugOutput, LinesAndBeepsAreRecordedInOrder) {
  OutputDebugStringW(u"VelmarC: Pure virtual function called.\r\n");
  OutputDebugStringA("caf\xE9");  // code page 1252
  OutputDebugStringW(nullptr);
  OutputDebugStringA(nullptr);
  EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
  EXPECT_TRUE(MessageBeep(MB_OK));
  EXPECT_EQ(
      platform::RecordedDebugOutput(),
      (std::vector<std::u16string>{u"VelmarC: Pure virtual function called.\r\n", u"caf\u00E9"}));
  EXPECT_EQ(platform::RecordedBeeps(), (std::vector<UINT>{0xFFFFFFFF, MB_OK}));
  platform::ClearDebugOutput();
  EXPECT_TRUE(platform::RecordedDebugOutput().empty());
  EXPECT_TRUE(platform::RecordedBeeps().empty());
}

}  // namespace
