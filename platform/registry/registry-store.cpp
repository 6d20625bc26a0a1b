// The registry's store: keys and values as rows of the root's database, names matched through
// their upper-case form.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <platform/fault-injection.h>

#include "base/base-internal.h"
#include "base/root-database-internal.h"
#include "registry/registry-private.h"

namespace platform::registry {
namespace {

// Seconds from 1601-01-01, where FILETIME counts from, to the Unix epoch.
constexpr sqlite3_int64 kFileTimeEpochOffset = 11644473600LL;

sqlite3_int64 FileTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (now.tv_sec + kFileTimeEpochOffset) * 10000000LL + now.tv_nsec / 100;
}

FILETIME ToFileTime(sqlite3_int64 value) {
  auto bits = static_cast<uint64_t>(value);
  return FILETIME{static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

bool IsWellFormed(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] >= 0xE000) return false;
      ++i;
    } else if (c >= 0xDC00 && c < 0xE000) {
      return false;
    }
  }
  return true;
}

DWORD Utf16Length(const std::string& utf8) { return static_cast<DWORD>(Utf8ToUtf16(utf8).size()); }

// This process's registry writes (see KeptMark), counted on both sides of each write.
std::atomic<std::uint64_t> writesOfProcess{0};

// What a write of this process changed of what the registry keeps (KeptRegistry), gathered
// while the write runs: the values it set or deleted, the subkey names it created, the keys it
// created or deleted.
struct WriteTouched {
  std::vector<std::pair<KeyId, std::string>> values;   // key, upper-case value name
  std::vector<std::pair<KeyId, std::string>> subkeys;  // parent, upper-case key name
  std::vector<KeyId> keys;
};
// The write under way on this thread outside a caller's transaction; null otherwise.
thread_local WriteTouched* touching = nullptr;

// What this process read of the registry, kept while the registry's mark stays where it was when
// it was read: every printer-data call opens its printer's key by its path, a name at a time,
// and reads its value, each a statement of the database. Only reads outside a caller's
// transaction are kept or answered from here (a transaction's own writes may yet be undone).
// A write of this process drops only what it changed (Carry); anything else that moves the
// mark drops everything.
class KeptRegistry {
 public:
  // The entry of `key` in `map` kept at `mark`; null when there is none. What was kept at
  // another mark is dropped.
  template <class Map>
  std::optional<typename Map::mapped_type> Find(const KeptMark& mark, Map KeptRegistry::*map,
                                                const typename Map::key_type& key) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!(mark_ == mark)) {
      Clear();
      mark_ = mark;
      return std::nullopt;
    }
    auto found = (this->*map).find(key);
    if (found == (this->*map).end()) return std::nullopt;
    return found->second;
  }
  // Keeps what was read at `mark`, unless the registry has moved on since.
  template <class Map>
  void Keep(const KeptMark& mark, Map KeptRegistry::*map, const typename Map::key_type& key,
            typename Map::mapped_type value) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!(mark_ == mark)) return;
    // A process that reads many keys keeps the last few thousand things it read.
    if (++entries_ > kMaxEntries) {
      Clear();
      entries_ = 1;
    }
    (this->*map)[key] = std::move(value);
  }
  // After a write of this process that began at `before` and ended at `after`: when what is kept
  // stood at `before`, and nothing but this write moved the mark (no other process committed,
  // no other write of this process ran), what the write touched is dropped and the rest kept at
  // `after`. Otherwise the next read finds the mark moved and drops everything.
  void Carry(const KeptMark& before, const KeptMark& after, const WriteTouched& touched) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!(mark_ == before) || !after.known || after.connection != before.connection ||
        after.dataVersion != before.dataVersion || after.ownWrites != before.ownWrites + 2)
      return;
    for (const auto& value : touched.values) {
      values.erase(value);
      keyValues.erase(value.first);
    }
    // A new subkey can be on any path kept as missing, a deleted key on any path kept as found.
    if (!touched.subkeys.empty() || !touched.keys.empty()) paths.clear();
    for (const auto& subkey : touched.subkeys) subkeys.erase(subkey);
    for (KeyId key : touched.keys) {
      existing.erase(key);
      keyValues.erase(key);
      values.erase(values.lower_bound(NameKey{key, std::string()}),
                   values.lower_bound(NameKey{key + 1, std::string()}));
      subkeys.erase(subkeys.lower_bound(NameKey{key, std::string()}),
                    subkeys.lower_bound(NameKey{key + 1, std::string()}));
      std::erase_if(subkeys, [key](const auto& entry) { return entry.second == key; });
    }
    mark_ = after;
  }

  // The key a path leads to from a key, or 0 for none: looked up by the path's upper-case
  // form without a copy of it.
  std::optional<KeyId> FindPath(const KeptMark& mark, KeyId base, std::u16string_view upper) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!(mark_ == mark)) {
      Clear();
      mark_ = mark;
      return std::nullopt;
    }
    auto found = paths.find(PathView{base, upper});
    if (found == paths.end()) return std::nullopt;
    return found->second;
  }

  using NameKey = std::pair<KeyId, std::string>;
  struct PathKey {
    KeyId base;
    std::u16string upper;
  };
  struct PathView {
    KeyId base;
    std::u16string_view upper;
  };
  struct PathOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.base != b.base ? a.base < b.base : std::u16string_view(a.upper) < b.upper;
    }
  };
  std::map<NameKey, KeyId> subkeys;           // 0: no such subkey
  std::map<PathKey, KeyId, PathOrder> paths;  // by upper-case path; 0: none
  std::map<KeyId, bool> existing;
  std::map<NameKey, std::optional<StoredValue>> values;
  std::map<KeyId, std::vector<StoredValue>> keyValues;

 private:
  static constexpr size_t kMaxEntries = 4096;
  void Clear() {
    subkeys.clear();
    paths.clear();
    existing.clear();
    values.clear();
    keyValues.clear();
    entries_ = 0;
  }
  std::mutex lock_;
  KeptMark mark_;
  size_t entries_ = 0;
};

KeptRegistry& Kept() {
  static auto* kept = new KeptRegistry;  // never destroyed: used by exit-time code
  return *kept;
}

// The mark of the read under way on this thread outside a caller's transaction; null in a write,
// in a caller's transaction and outside the registry's reads.
thread_local const KeptMark* readingAt = nullptr;
// Whether that read is answered from what was kept alone, without the database: a store
// operation that would need it gives kNotKept instead, and the read runs again in a transaction.
thread_local bool keptOnly = false;
constexpr LSTATUS kNotKept = -1;

// Steps a query for one row: ERROR_SUCCESS with the row ready, `missing` when there is none.
LSTATUS StepOne(Statement& query, LSTATUS missing) {
  switch (query.Step()) {
    case SQLITE_ROW:
      return ERROR_SUCCESS;
    case SQLITE_DONE:
      return missing;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

// Marks a key as written now: its write time moves forward at every write, also when the clock
// does not (two writes within its tick, a clock set back), so that a key's stamp tells them apart.
LSTATUS TouchKey(sqlite3* db, KeyId key) {
  Statement update(db,
                   "UPDATE registry_keys SET write_time = max(?2, write_time + 1) WHERE id = ?1");
  return update.Bind(1, key).Bind(2, FileTimeNow()).Run() ? ERROR_SUCCESS
                                                          : ERROR_REGISTRY_IO_FAILED;
}

LSTATUS FindSubkey(sqlite3* db, KeyId parent, const StoredName& name, KeyId* found) {
  const KeptMark* at = readingAt;
  KeptRegistry::NameKey lookup{parent, at ? name.lookup : std::string()};
  if (at) {
    if (auto kept = Kept().Find(*at, &KeptRegistry::subkeys, lookup)) {
      if (!*kept) return ERROR_FILE_NOT_FOUND;
      *found = *kept;
      return ERROR_SUCCESS;
    }
  }
  if (keptOnly) return kNotKept;
  Statement select(db, "SELECT id FROM registry_keys WHERE parent = ?1 AND lookup_name = ?2");
  LSTATUS result = StepOne(select.Bind(1, parent).Bind(2, name.lookup), ERROR_FILE_NOT_FOUND);
  if (result == ERROR_SUCCESS) *found = select.Number(0);
  if (at && (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND))
    Kept().Keep(*at, &KeptRegistry::subkeys, lookup, result == ERROR_SUCCESS ? *found : 0);
  return result;
}

LSTATUS InsertSubkey(sqlite3* db, KeyId parent, const StoredName& name, const std::string& keyClass,
                     KeyId* created) {
  Statement insert(db,
                   "INSERT INTO registry_keys (parent, name, lookup_name, class, write_time) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)");
  insert.Bind(1, parent).Bind(2, name.name).Bind(3, name.lookup).Bind(4, keyClass);
  if (!insert.Bind(5, FileTimeNow()).Run()) return ERROR_REGISTRY_IO_FAILED;
  *created = sqlite3_last_insert_rowid(db);
  if (touching) {
    touching->subkeys.emplace_back(parent, name.lookup);
    touching->keys.push_back(*created);
  }
  return TouchKey(db, parent);
}

// Runs `body` in a read or a write transaction of the root's database and gives its result;
// ERROR_REGISTRY_IO_FAILED when the database cannot be reached or does not commit. A write whose
// body fails leaves nothing behind.
// Runs a read body with the thread's reading mark and mode set, and set back after it.
LSTATUS ReadWith(const KeptMark* mark, bool onlyKept, const std::function<LSTATUS(sqlite3*)>& body,
                 sqlite3* db) {
  const KeptMark* outerMark = readingAt;
  bool outerOnly = keptOnly;
  readingAt = mark;
  keptOnly = onlyKept;
  struct Restore {
    const KeptMark* mark;
    bool only;
    ~Restore() {
      readingAt = mark;
      keptOnly = only;
    }
  } restore{outerMark, outerOnly};
  return body(db);
}

LSTATUS ReadRegistry(const std::function<LSTATUS(sqlite3*)>& body) {
  // Read before the transaction begins, so that what it reads is at least as new as the mark.
  KeptMark mark = MarkRootPart(writesOfProcess);
  if (mark.known) {
    // A read answered whole from what was kept needs no transaction.
    LSTATUS kept = ReadWith(&mark, true, body, nullptr);
    if (kept != kNotKept) return kept;
  }
  LSTATUS result = ERROR_REGISTRY_IO_FAILED;
  bool done = InRootRead([&](sqlite3* db) {
    result = ReadWith(mark.known ? &mark : nullptr, false, body, db);
    return true;  // a read that failed has nothing to undo
  });
  return done ? result : ERROR_REGISTRY_IO_FAILED;
}

LSTATUS WriteRegistry(const std::function<LSTATUS(sqlite3*)>& body) {
  LSTATUS result = ERROR_REGISTRY_IO_FAILED;
  // Outside a caller's transaction the write gathers what it touches, so that what this process
  // kept of the rest stays kept.
  KeptMark before = MarkRootPart(writesOfProcess);
  WriteTouched touched;
  WriteTouched* outerTouching = touching;
  touching = before.known ? &touched : nullptr;
  bool committed = false;
  {
    WritesCounted counted(writesOfProcess);
    committed = InRootTransaction([&](sqlite3* db) {
      result = body(db);
      // An injected failure is a change the database does not commit.
      if (result == ERROR_SUCCESS && platform::InjectedFault(platform::FaultSite::RegistryWrite))
        result = ERROR_REGISTRY_IO_FAILED;
      return result == ERROR_SUCCESS;
    });
  }
  touching = outerTouching;
  if (before.known) Kept().Carry(before, MarkRootPart(writesOfProcess), touched);
  if (committed) return ERROR_SUCCESS;
  return result == ERROR_SUCCESS ? ERROR_REGISTRY_IO_FAILED : result;
}

// ERROR_KEY_DELETED when the key no longer exists.
LSTATUS CheckKeyExists(sqlite3* db, KeyId key) {
  const KeptMark* at = readingAt;
  if (at)
    if (auto kept = Kept().Find(*at, &KeptRegistry::existing, key))
      return *kept ? ERROR_SUCCESS : ERROR_KEY_DELETED;
  if (keptOnly) return kNotKept;
  Statement select(db, "SELECT 1 FROM registry_keys WHERE id = ?1");
  LSTATUS result = StepOne(select.Bind(1, key), ERROR_KEY_DELETED);
  if (at && (result == ERROR_SUCCESS || result == ERROR_KEY_DELETED))
    Kept().Keep(*at, &KeptRegistry::existing, key, result == ERROR_SUCCESS);
  return result;
}

StoredValue ValueFromRow(const Statement& row) {
  StoredValue value;
  value.name = Utf8ToUtf16(row.Text(0));
  value.type = static_cast<DWORD>(row.Number(1));
  if (const void* data = row.BlobData(2))
    value.data.assign(static_cast<const char*>(data), row.BlobSize(2));
  return value;
}

}  // namespace

std::uint64_t RegistryWritesOfProcess() { return writesOfProcess.load(); }

LSTATUS WithOpenKey(HKEY hKey, REGSAM needed, Transaction transaction,
                    const std::function<LSTATUS(sqlite3*, KeyId)>& body) {
  OpenKey open;
  if (LSTATUS result = ResolveKey(hKey, &open)) return result;
  if (LSTATUS result = CheckAccess(open, needed)) return result;
  auto onKey = [&](sqlite3* db) {
    LSTATUS exists = CheckKeyExists(db, open.id);
    return exists ? exists : body(db, open.id);
  };
  return transaction == Transaction::Write ? WriteRegistry(onKey) : ReadRegistry(onKey);
}

LSTATUS MakeStoredName(std::u16string_view name, size_t maxLength, StoredName* stored) {
  if (name.size() > maxLength || !IsWellFormed(name)) return ERROR_INVALID_PARAMETER;
  std::u16string upper(name);
  for (char16_t& c : upper) c = UpcaseChar(c);
  stored->name = Utf16ToUtf8(name);
  stored->lookup = Utf16ToUtf8(upper);
  return ERROR_SUCCESS;
}

LSTATUS SplitKeyPath(LPCWSTR path, std::vector<StoredName>* names) {
  names->clear();
  if (!path || !*path) return ERROR_SUCCESS;
  std::u16string_view rest(path);
  if (rest.front() == u'\\') return ERROR_BAD_PATHNAME;
  if (rest.back() == u'\\') rest.remove_suffix(1);
  for (;;) {
    size_t end = rest.find(u'\\');
    std::u16string_view name = rest.substr(0, end);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    StoredName stored;
    if (LSTATUS result = MakeStoredName(name, kMaxKeyNameLength, &stored)) return result;
    names->push_back(std::move(stored));
    if (end == std::u16string_view::npos) return ERROR_SUCCESS;
    rest.remove_prefix(end + 1);
  }
}

LSTATUS FlushRegistry() {
  int result = SQLITE_ERROR;
  WithRootDatabase([&](sqlite3* db) {
    // Inside a caller's transaction there is nothing to flush until it commits.
    result = sqlite3_get_autocommit(db) == 0
                 ? SQLITE_OK
                 : sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    return true;
  });
  // Busy: another process is reading or writing; what was committed is safe in the log.
  return result == SQLITE_OK || result == SQLITE_BUSY ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LSTATUS FindKey(sqlite3* db, KeyId start, const std::vector<StoredName>& names, KeyId* found) {
  KeyId current = start;
  for (const StoredName& name : names)
    if (LSTATUS result = FindSubkey(db, current, name, &current)) return result;
  *found = current;
  return ERROR_SUCCESS;
}

LSTATUS CreateKey(sqlite3* db, KeyId start, const std::vector<StoredName>& names,
                  const std::string& keyClass, KeyId* key, bool* created) {
  KeyId current = start;
  *created = false;
  for (size_t i = 0; i < names.size(); ++i) {
    LSTATUS result = *created ? ERROR_FILE_NOT_FOUND : FindSubkey(db, current, names[i], &current);
    if (result == ERROR_FILE_NOT_FOUND) {
      bool last = i + 1 == names.size();
      result = InsertSubkey(db, current, names[i], last ? keyClass : std::string(), &current);
      *created = true;
    }
    if (result) return result;
  }
  *key = current;
  return ERROR_SUCCESS;
}

LSTATUS DeleteKey(sqlite3* db, KeyId key) {
  if (key <= kLastPredefinedKey) return ERROR_ACCESS_DENIED;
  Statement parentOf(db, "SELECT parent FROM registry_keys WHERE id = ?1");
  if (LSTATUS result = StepOne(parentOf.Bind(1, key), ERROR_KEY_DELETED)) return result;
  KeyId parent = parentOf.Number(0);

  // The platform refuses a key with subkeys.
  Statement child(db, "SELECT 1 FROM registry_keys WHERE parent = ?1 LIMIT 1");
  LSTATUS found = StepOne(child.Bind(1, key), ERROR_FILE_NOT_FOUND);
  if (found == ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
  if (found != ERROR_FILE_NOT_FOUND) return found;

  Statement values(db, "DELETE FROM registry_values WHERE key_id = ?1");
  Statement self(db, "DELETE FROM registry_keys WHERE id = ?1");
  if (touching) touching->keys.push_back(key);
  if (!values.Bind(1, key).Run() || !self.Bind(1, key).Run()) return ERROR_REGISTRY_IO_FAILED;
  return TouchKey(db, parent);
}

LSTATUS SubkeyAt(sqlite3* db, KeyId key, DWORD index, StoredKey* subkey) {
  if (keptOnly) return kNotKept;
  Statement select(db,
                   "SELECT name, class, write_time FROM registry_keys WHERE parent = ?1 "
                   "ORDER BY lookup_name LIMIT 1 OFFSET ?2");
  select.Bind(1, key).Bind(2, static_cast<sqlite3_int64>(index));
  if (LSTATUS result = StepOne(select, ERROR_NO_MORE_ITEMS)) return result;
  subkey->name = Utf8ToUtf16(select.Text(0));
  subkey->keyClass = Utf8ToUtf16(select.Text(1));
  subkey->writeTime = ToFileTime(select.Number(2));
  return ERROR_SUCCESS;
}

LSTATUS ReadKeyInfo(sqlite3* db, KeyId key, KeyInfo* info) {
  if (keptOnly) return kNotKept;
  *info = KeyInfo();
  Statement self(db, "SELECT class, write_time FROM registry_keys WHERE id = ?1");
  if (LSTATUS result = StepOne(self.Bind(1, key), ERROR_KEY_DELETED)) return result;
  info->keyClass = Utf8ToUtf16(self.Text(0));
  info->writeTime = ToFileTime(self.Number(1));

  Statement subkeys(db, "SELECT name, class FROM registry_keys WHERE parent = ?1");
  subkeys.Bind(1, key);
  int step;
  while ((step = subkeys.Step()) == SQLITE_ROW) {
    ++info->subkeys;
    info->maxSubkeyNameLength = std::max(info->maxSubkeyNameLength, Utf16Length(subkeys.Text(0)));
    info->maxSubkeyClassLength = std::max(info->maxSubkeyClassLength, Utf16Length(subkeys.Text(1)));
  }
  if (step != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;

  Statement values(db, "SELECT name, length(data) FROM registry_values WHERE key_id = ?1");
  values.Bind(1, key);
  while ((step = values.Step()) == SQLITE_ROW) {
    ++info->values;
    info->maxValueNameLength = std::max(info->maxValueNameLength, Utf16Length(values.Text(0)));
    info->maxValueSize = std::max(info->maxValueSize, static_cast<DWORD>(values.Number(1)));
  }
  return step == SQLITE_DONE ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LSTATUS StampOfKey(sqlite3* db, KeyId key, KeyStamp* stamp) {
  if (keptOnly) return kNotKept;
  *stamp = KeyStamp{};
  Statement self(db,
                 "SELECT write_time, (SELECT count(*) FROM registry_values WHERE key_id = ?1) "
                 "FROM registry_keys WHERE id = ?1");
  if (LSTATUS result = StepOne(self.Bind(1, key), ERROR_KEY_DELETED)) return result;
  *stamp = KeyStamp{key, self.Number(0), static_cast<DWORD>(self.Number(1))};
  return ERROR_SUCCESS;
}

LSTATUS ReadValue(sqlite3* db, KeyId key, const StoredName& name, StoredValue* value) {
  const KeptMark* at = readingAt;
  KeptRegistry::NameKey lookup{key, at ? name.lookup : std::string()};
  if (at) {
    if (auto kept = Kept().Find(*at, &KeptRegistry::values, lookup)) {
      if (!*kept) return ERROR_FILE_NOT_FOUND;
      *value = std::move(**kept);
      return ERROR_SUCCESS;
    }
  }
  if (keptOnly) return kNotKept;
  Statement select(db,
                   "SELECT name, type, data FROM registry_values "
                   "WHERE key_id = ?1 AND lookup_name = ?2");
  LSTATUS result = StepOne(select.Bind(1, key).Bind(2, name.lookup), ERROR_FILE_NOT_FOUND);
  if (result == ERROR_SUCCESS) *value = ValueFromRow(select);
  if (at && (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND))
    Kept().Keep(*at, &KeptRegistry::values, lookup,
                result == ERROR_SUCCESS ? std::optional<StoredValue>(*value) : std::nullopt);
  return result;
}

LSTATUS ValueAt(sqlite3* db, KeyId key, DWORD index, StoredValue* value) {
  if (keptOnly) return kNotKept;
  Statement select(db,
                   "SELECT name, type, data FROM registry_values WHERE key_id = ?1 "
                   "ORDER BY id LIMIT 1 OFFSET ?2");
  select.Bind(1, key).Bind(2, static_cast<sqlite3_int64>(index));
  LSTATUS result = StepOne(select, ERROR_NO_MORE_ITEMS);
  if (result == ERROR_SUCCESS) *value = ValueFromRow(select);
  return result;
}

LSTATUS ValuesOfKey(sqlite3* db, KeyId key, std::vector<StoredValue>* values) {
  values->clear();
  const KeptMark* at = readingAt;
  if (at) {
    if (auto kept = Kept().Find(*at, &KeptRegistry::keyValues, key)) {
      *values = std::move(*kept);
      return ERROR_SUCCESS;
    }
  }
  if (keptOnly) return kNotKept;
  Statement select(db,
                   "SELECT name, type, data FROM registry_values WHERE key_id = ?1 ORDER BY id");
  select.Bind(1, key);
  int step;
  while ((step = select.Step()) == SQLITE_ROW) values->push_back(ValueFromRow(select));
  if (step != SQLITE_DONE) return ERROR_REGISTRY_IO_FAILED;
  if (at) Kept().Keep(*at, &KeptRegistry::keyValues, key, *values);
  return ERROR_SUCCESS;
}

LSTATUS FindPath(sqlite3* db, KeyId base, LPCWSTR path, KeyId* key) {
  // A path read before is found by one look, not a name at a time.
  const KeptMark* at = readingAt;
  // The upper-case path, in a buffer the thread keeps, so that a path found costs no allocation.
  thread_local std::u16string upper;
  if (at) {
    upper.clear();
    for (LPCWSTR c = path; c && *c; ++c) upper.push_back(UpcaseChar(*c));
    if (auto kept = Kept().FindPath(*at, base, upper)) {
      if (!*kept) return ERROR_FILE_NOT_FOUND;
      *key = *kept;
      return ERROR_SUCCESS;
    }
  }
  std::vector<StoredName> names;
  LSTATUS result = SplitKeyPath(path, &names);
  if (!result) result = FindKey(db, base, names, key);
  if (at && (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND))
    Kept().Keep(*at, &KeptRegistry::paths, KeptRegistry::PathKey{base, upper},
                result == ERROR_SUCCESS ? *key : 0);
  return result;
}

LSTATUS WriteValue(sqlite3* db, KeyId key, const StoredName& name, DWORD type, const void* data,
                   DWORD size) {
  if (size > static_cast<DWORD>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1)))
    return ERROR_NOT_ENOUGH_MEMORY;
  Statement upsert(db,
                   "INSERT INTO registry_values (key_id, name, lookup_name, type, data) "
                   "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (key_id, lookup_name) "
                   "DO UPDATE SET type = excluded.type, data = excluded.data");
  upsert.Bind(1, key).Bind(2, name.name).Bind(3, name.lookup);
  upsert.Bind(4, static_cast<sqlite3_int64>(type)).Bind(5, data, static_cast<int>(size));
  if (touching) touching->values.emplace_back(key, name.lookup);
  if (!upsert.Run()) return ERROR_REGISTRY_IO_FAILED;
  return TouchKey(db, key);
}

LSTATUS DeleteValue(sqlite3* db, KeyId key, const StoredName& name) {
  Statement remove(db, "DELETE FROM registry_values WHERE key_id = ?1 AND lookup_name = ?2");
  if (touching) touching->values.emplace_back(key, name.lookup);
  if (!remove.Bind(1, key).Bind(2, name.lookup).Run()) return ERROR_REGISTRY_IO_FAILED;
  if (sqlite3_changes(db) == 0) return ERROR_FILE_NOT_FOUND;
  return TouchKey(db, key);
}

}  // namespace platform::registry
