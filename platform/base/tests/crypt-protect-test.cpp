// The data protection services: a sealed blob opens again for its user with the same entropy,
// gives back its description, holds no byte run of the data in the clear, and opens for no other
// user, other entropy or a changed byte; the user's key is readable by its owner alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wincrypt.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/root-settings.h>
#include <platform/root.h>

namespace {

std::vector<BYTE> Seal(const std::vector<BYTE>& data, LPCWSTR description,
                       std::vector<BYTE>* entropy = nullptr) {
  DATA_BLOB in{static_cast<DWORD>(data.size()), const_cast<BYTE*>(data.data())};
  DATA_BLOB extra{};
  if (entropy) extra = {static_cast<DWORD>(entropy->size()), entropy->data()};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, description, entropy ? &extra : nullptr, nullptr, nullptr,
                        CRYPTPROTECT_UI_FORBIDDEN, &out))
    return {};
  std::vector<BYTE> sealed(out.pbData, out.pbData + out.cbData);
  LocalFree(out.pbData);
  return sealed;
}

bool Open(const std::vector<BYTE>& sealed, std::vector<BYTE>* data, std::u16string* description,
          std::vector<BYTE>* entropy = nullptr) {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), const_cast<BYTE*>(sealed.data())};
  DATA_BLOB extra{};
  if (entropy) extra = {static_cast<DWORD>(entropy->size()), entropy->data()};
  DATA_BLOB out{};
  LPWSTR text = nullptr;
  if (!CryptUnprotectData(&in, description ? &text : nullptr, entropy ? &extra : nullptr, nullptr,
                          nullptr, 0, &out))
    return false;
  data->assign(out.pbData, out.pbData + out.cbData);
  LocalFree(out.pbData);
  if (text) {
    *description = text;
    LocalFree(text);
  }
  return true;
}

TEST(DataProtection, ABlobOpensForItsUserAndForNoOneElse) {
  const std::u16string secret = u"chiave-di-rete-segreta";
  std::vector<BYTE> data(reinterpret_cast<const BYTE*>(secret.data()),
                         reinterpret_cast<const BYTE*>(secret.data() + secret.size()));
  std::vector<BYTE> sealed = Seal(data, u"Valore 11");
  ASSERT_FALSE(sealed.empty());
  EXPECT_EQ(std::search(sealed.begin(), sealed.end(), data.begin(), data.begin() + 8),
            sealed.end());
  // Two seals of the same data differ.
  EXPECT_NE(Seal(data, u"Valore 11"), sealed);

  std::vector<BYTE> opened;
  std::u16string description;
  ASSERT_TRUE(Open(sealed, &opened, &description));
  EXPECT_EQ(opened, data);
  EXPECT_EQ(description, u"Valore 11");

  // A changed byte anywhere opens nothing.
  for (size_t i : {size_t(0), size_t(5), size_t(20), sealed.size() - 1}) {
    std::vector<BYTE> spoiled = sealed;
    spoiled[i] ^= 1;
    EXPECT_FALSE(Open(spoiled, &opened, nullptr)) << i;
  }
  EXPECT_FALSE(Open(std::vector<BYTE>(sealed.begin(), sealed.begin() + 20), &opened, nullptr));

  // Entropy must be given again as it was.
  std::vector<BYTE> salt = {1, 2, 3};
  std::vector<BYTE> salted = Seal(data, nullptr, &salt);
  std::vector<BYTE> other = {1, 2, 4};
  EXPECT_FALSE(Open(salted, &opened, nullptr, &other));
  EXPECT_FALSE(Open(salted, &opened, nullptr));
  EXPECT_TRUE(Open(salted, &opened, nullptr, &salt));

  // Another user of the root has another key.
  ASSERT_TRUE(platform::SetRootSetting("UserName", u"Altro"));
  EXPECT_FALSE(Open(sealed, &opened, nullptr));
  std::vector<BYTE> others = Seal(data, nullptr);
  ASSERT_TRUE(platform::ResetRootSetting("UserName"));
  EXPECT_FALSE(Open(others, &opened, nullptr));
  EXPECT_TRUE(Open(sealed, &opened, nullptr));

  // The key is the owner's alone.
  struct stat info {};
  ASSERT_EQ(stat((platform::RootDirectory() +
                  "/drive_c/Documents and Settings/User/Application Data/Protect/User.key")
                     .c_str(),
                 &info),
            0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
}

TEST(DataProtection, TheMachineScopeAndMissingBlobsAreRefused) {
  std::vector<BYTE> data = {7};
  DATA_BLOB in{1, data.data()};
  DATA_BLOB out{};
  SetLastError(0);
  EXPECT_FALSE(
      CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_FALSE(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  // Empty data seals and opens.
  DATA_BLOB empty{0, nullptr};
  ASSERT_TRUE(CryptProtectData(&empty, nullptr, nullptr, nullptr, nullptr, 0, &out));
  DATA_BLOB back{};
  ASSERT_TRUE(CryptUnprotectData(&out, nullptr, nullptr, nullptr, nullptr, 0, &back));
  EXPECT_EQ(back.cbData, 0u);
  LocalFree(out.pbData);
  LocalFree(back.pbData);
}

}  // namespace
