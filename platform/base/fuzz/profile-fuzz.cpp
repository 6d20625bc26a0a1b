// Profile files as any program may leave them: the bytes of a file read back through the profile
// services (its sections, each section's keys and values, whole sections, numbers), with the
// buffer size the first byte chooses, then a key written into it and read again.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <platform/testing.h>

namespace {

constexpr char16_t kProfile[] = u"C:\\fuzz.ini";

// The strings of a double-null list of `length` characters.
std::vector<std::u16string> Strings(const WCHAR* list, DWORD length) {
  std::vector<std::u16string> strings;
  for (DWORD at = 0; at < length;) {
    std::u16string item(list + at);
    at += static_cast<DWORD>(item.size()) + 1;
    if (!item.empty()) strings.push_back(item);
  }
  return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  DWORD capacity = data[0] + 2;
  static const std::string host = platform::testing::HostPathOf(kProfile);
  platform::testing::WriteHostFile(host, {reinterpret_cast<const char*>(data + 1), size - 1});

  std::vector<WCHAR> buffer(capacity);
  DWORD length = GetPrivateProfileStringW(nullptr, nullptr, u"", buffer.data(), capacity, kProfile);
  for (const std::u16string& section : Strings(buffer.data(), length)) {
    std::vector<WCHAR> keys(capacity);
    DWORD keysLength =
        GetPrivateProfileStringW(section.c_str(), nullptr, u"", keys.data(), capacity, kProfile);
    for (const std::u16string& key : Strings(keys.data(), keysLength)) {
      std::vector<WCHAR> value(capacity);
      GetPrivateProfileStringW(section.c_str(), key.c_str(), u"-", value.data(), capacity,
                               kProfile);
      GetPrivateProfileIntW(section.c_str(), key.c_str(), -1, kProfile);
    }
    std::vector<WCHAR> whole(capacity);
    GetPrivateProfileSectionW(section.c_str(), whole.data(), capacity, kProfile);
    WritePrivateProfileStringW(section.c_str(), u"written", u"value", kProfile);
    GetPrivateProfileStringW(section.c_str(), u"written", u"", buffer.data(), capacity, kProfile);
  }
  WritePrivateProfileStringW(u"new section", u"key", u"1", kProfile);
  return 0;
}
