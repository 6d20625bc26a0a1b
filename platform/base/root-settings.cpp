// The root's settings, kept in the root_settings table of the root's database so that every
// process on the root sees the same ones.
#include <platform/root-settings.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/base-internal.h"
#include "base/root-database-internal.h"

namespace platform {
namespace {

const char16_t* DefaultOf(std::string_view name) {
  for (const RootSettingDefault& setting : kRootSettingDefaults)
    if (name == setting.name) return setting.value;
  return nullptr;
}

// A decimal number, or a hexadecimal one after 0x, that fits 32 bits.
bool ParseNumber(std::string_view text, DWORD* value) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t number = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    number = number * base + digit;
    if (number > 0xffffffffu) return false;
  }
  *value = static_cast<DWORD>(number);
  return true;
}

// The settings this process read, kept while the root's stamp stays as it was when they were
// read: a commit of any process (a setting written among them), another root or a connection
// opened again moves it. The code page, the version and the paths are asked for at every turn.
struct KeptSettings {
  std::mutex lock;
  RootStamp stamp;
  bool valid = false;
  std::map<std::string, std::optional<std::u16string>, std::less<>> values;  // none: not stored
};

KeptSettings& Kept() {
  static KeptSettings* kept = new KeptSettings;  // used by exit-time code
  return *kept;
}

}  // namespace

std::u16string GetRootSetting(std::string_view name) {
  KeptSettings& kept = Kept();
  // Inside a transaction there is no stamp: what it reads may yet be rolled back.
  RootStamp stamp;
  bool stamped = ReadRootStamp(&stamp);
  std::optional<std::u16string> stored;
  bool known = false;
  if (stamped) {
    std::lock_guard<std::mutex> guard(kept.lock);
    if (!kept.valid || !(kept.stamp == stamp)) {
      kept.values.clear();
      kept.stamp = stamp;
      kept.valid = true;
    }
    auto found = kept.values.find(name);
    if (found != kept.values.end()) {
      stored = found->second;
      known = true;
    }
  }
  if (!known) {
    std::u16string value;
    bool read = WithRootDatabase([&](sqlite3* db) {
      Statement select(db, "SELECT value FROM root_settings WHERE name = ?1");
      select.Bind(1, std::string(name));
      if (select.Step() != SQLITE_ROW) return false;
      value = Utf8ToUtf16(select.Text(0));
      return true;
    });
    if (read) stored = std::move(value);
    // Kept with the stamp read before it: a commit in between moves the stamp, and the next
    // read reads again.
    if (stamped) {
      std::lock_guard<std::mutex> guard(kept.lock);
      if (kept.valid && kept.stamp == stamp) kept.values.emplace(std::string(name), stored);
    }
  }
  if (stored) return *stored;
  const char16_t* fallback = DefaultOf(name);
  return fallback ? fallback : u"";
}

DWORD GetRootSettingNumber(std::string_view name, DWORD fallback) {
  DWORD value;
  return ParseNumber(Utf16ToUtf8(GetRootSetting(name)), &value) ? value : fallback;
}

bool SetRootSetting(std::string_view name, std::u16string_view value) {
  if (name.empty()) return false;
  return InRootTransaction([&](sqlite3* db) {
    Statement upsert(db,
                     "INSERT INTO root_settings (name, value) VALUES (?1, ?2) "
                     "ON CONFLICT (name) DO UPDATE SET value = excluded.value");
    return upsert.Bind(1, std::string(name)).Bind(2, Utf16ToUtf8(value)).Run();
  });
}

bool SetRootSettingNumber(std::string_view name, DWORD value) {
  return SetRootSetting(name, Latin1ToUtf16(std::to_string(value)));
}

bool ResetRootSetting(std::string_view name) {
  return InRootTransaction([&](sqlite3* db) {
    Statement remove(db, "DELETE FROM root_settings WHERE name = ?1");
    return remove.Bind(1, std::string(name)).Run();
  });
}

std::vector<StoredRootSetting> StoredRootSettings() {
  std::vector<StoredRootSetting> settings;
  WithRootDatabase([&](sqlite3* db) {
    Statement select(db, "SELECT name, value FROM root_settings ORDER BY name");
    while (select.Step() == SQLITE_ROW)
      settings.push_back({select.Text(0), Utf8ToUtf16(select.Text(1))});
    return true;
  });
  return settings;
}

}  // namespace platform
