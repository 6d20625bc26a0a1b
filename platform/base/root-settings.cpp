// The root's settings, kept in the root_settings table of the root's database so that every
// process on the root sees the same ones. A process keeps what it read while the database's mark
// for the settings stays where it was: the code page, the locale and the version are asked for
// at nearly every text conversion, resource lookup and version check.
#include <platform/root-settings.h>

#include <map>
#include <mutex>
#include <optional>

#include "base/base-internal.h"
#include "base/root-database-internal.h"

namespace platform {
namespace {

// This process's writes of settings (see KeptMark).
std::atomic<uint64_t> settingWrites{0};

// The settings read at `mark`, by name: the stored value, or none stored.
struct KeptSettings {
  std::mutex lock;
  KeptMark mark;
  std::map<std::string, std::optional<std::u16string>, std::less<>> values;
};

KeptSettings& Kept() {
  static auto* kept = new KeptSettings;  // never destroyed: used by exit-time code
  return *kept;
}

// Reads the stored value of a setting, `stored` telling whether there is one; false when the
// database cannot be read.
bool ReadStoredSetting(std::string_view name, std::u16string* value, bool* stored) {
  *stored = false;
  return WithRootDatabase([&](sqlite3* db) {
    Statement select(db, "SELECT value FROM root_settings WHERE name = ?1");
    select.Bind(1, std::string(name));
    int step = select.Step();
    if (step == SQLITE_ROW) {
      *value = Utf8ToUtf16(select.Text(0));
      *stored = true;
    }
    return step == SQLITE_ROW || step == SQLITE_DONE;
  });
}

// The stored value, from what this process kept when the settings were not written since.
bool StoredSetting(std::string_view name, std::u16string* value) {
  KeptSettings& kept = Kept();
  KeptMark mark = MarkRootPart(settingWrites);
  if (mark.known) {
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.mark == mark) {
      auto found = kept.values.find(name);
      if (found != kept.values.end()) {
        if (found->second) *value = *found->second;
        return found->second.has_value();
      }
    } else {
      kept.values.clear();
      kept.mark = mark;
    }
  }
  bool stored = false;
  bool read = ReadStoredSetting(name, value, &stored);
  if (read && mark.known) {
    // Kept at the mark read before: a write since moves it, so that the next use reads again.
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.mark == mark)
      kept.values[std::string(name)] = stored ? std::optional<std::u16string>(*value)
                                              : std::nullopt;
  }
  return stored;
}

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

}  // namespace

std::u16string GetRootSetting(std::string_view name) {
  std::u16string value;
  if (StoredSetting(name, &value)) return value;
  const char16_t* fallback = DefaultOf(name);
  return fallback ? fallback : u"";
}

DWORD GetRootSettingNumber(std::string_view name, DWORD fallback) {
  DWORD value;
  return ParseNumber(Utf16ToUtf8(GetRootSetting(name)), &value) ? value : fallback;
}

bool SetRootSetting(std::string_view name, std::u16string_view value) {
  if (name.empty()) return false;
  WritesCounted counted(settingWrites);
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
  WritesCounted counted(settingWrites);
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
