// The root's settings.
#include <platform/root-settings.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "base-private.h"

namespace platform {
namespace {

// placeholder: settings are kept in this process only until the registry database holds them.
std::mutex settingsLock;
std::map<std::string, std::u16string, std::less<>>& StoredSettings() {
  static auto* settings = new std::map<std::string, std::u16string, std::less<>>;
  return *settings;
}

}  // namespace

std::u16string GetRootSetting(std::string_view name) {
  {
    std::lock_guard<std::mutex> guard(settingsLock);
    auto& stored = StoredSettings();
    auto found = stored.find(name);
    if (found != stored.end()) return found->second;
  }
  for (const RootSettingDefault& setting : kRootSettingDefaults)
    if (name == setting.name) return setting.value;
  return {};
}

DWORD GetRootSettingNumber(std::string_view name, DWORD fallback) {
  std::string text = Utf16ToUtf8(GetRootSetting(name));
  if (text.empty()) return fallback;
  char* end = nullptr;
  unsigned long long value = strtoull(text.c_str(), &end, 0);
  return end && *end == 0 ? static_cast<DWORD>(value) : fallback;
}

bool SetRootSetting(std::string_view name, std::u16string_view value) {
  std::lock_guard<std::mutex> guard(settingsLock);
  StoredSettings()[std::string(name)] = std::u16string(value);
  return true;
}

bool SetRootSettingNumber(std::string_view name, DWORD value) {
  return SetRootSetting(name, Latin1ToUtf16(std::to_string(value)));
}

bool ResetRootSetting(std::string_view name) {
  std::lock_guard<std::mutex> guard(settingsLock);
  auto& stored = StoredSettings();
  auto found = stored.find(name);
  if (found != stored.end()) stored.erase(found);
  return true;
}

}  // namespace platform
