#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include <platform/handle-table.h>

namespace {

using platform::HandleKind;
using platform::HandleObject;

std::shared_ptr<HandleObject> MakeObject(HandleKind kind) {
  return std::make_shared<HandleObject>(kind);
}

TEST(HandleTable, ValuesAreNonZeroDistinctAndBelow31Bits) {
  std::set<DWORD> seen;
  std::vector<DWORD> values;
  for (int i = 0; i < 10000; ++i) {
    DWORD value = platform::InsertHandle(MakeObject(HandleKind::Event));
    ASSERT_NE(value, 0u);
    ASSERT_LT(value, 0x80000000u);
    ASSERT_TRUE(seen.insert(value).second) << "value handed out twice: " << value;
    values.push_back(value);
  }
  for (DWORD value : values) EXPECT_TRUE(CloseHandle(platform::HandleFromValue(value)));
}

TEST(HandleTable, ClosedHandleIsInvalidAndNotReusedAtOnce) {
  DWORD value = platform::InsertHandle(MakeObject(HandleKind::Event));
  ASSERT_TRUE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_EQ(platform::LookupAnyHandle(value), nullptr);

  SetLastError(0);
  EXPECT_FALSE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  DWORD next = platform::InsertHandle(MakeObject(HandleKind::Event));
  EXPECT_NE(next, value);
  EXPECT_TRUE(CloseHandle(platform::HandleFromValue(next)));
}

TEST(HandleTable, LookupChecksTheKind) {
  DWORD value = platform::InsertHandle(MakeObject(HandleKind::Mutex));
  EXPECT_NE(platform::LookupHandle(value, HandleKind::Mutex), nullptr);
  EXPECT_EQ(platform::LookupHandle(value, HandleKind::Event), nullptr);
  EXPECT_FALSE(platform::RemoveHandle(value, HandleKind::Event));
  EXPECT_TRUE(platform::RemoveHandle(value, HandleKind::Mutex));
}

TEST(HandleTable, CloseHandleRefusesWhatIsNoKernelObject) {
  DWORD value = platform::InsertHandle(MakeObject(HandleKind::RegistryKey));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_NE(platform::LookupAnyHandle(value), nullptr);
  EXPECT_TRUE(platform::RemoveHandle(value, HandleKind::RegistryKey));
}

TEST(HandleTable, ZeroAndPseudoHandlesAreNeverValid) {
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_EQ(platform::HandleValue(INVALID_HANDLE_VALUE), 0u);
  EXPECT_EQ(platform::LookupAnyHandle(0), nullptr);
}

TEST(HandleTable, ObjectOutlivesItsHandleWhileInUse) {
  auto object = MakeObject(HandleKind::Event);
  std::weak_ptr<HandleObject> watch = object;
  DWORD value = platform::InsertHandle(std::move(object));
  auto inUse = platform::LookupAnyHandle(value);
  ASSERT_TRUE(CloseHandle(platform::HandleFromValue(value)));
  EXPECT_FALSE(watch.expired());
  inUse.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
