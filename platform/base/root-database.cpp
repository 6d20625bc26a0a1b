// The root's SQLite database: opened once per process (again after a fork, and again when the
// process moves to another root), schema created on first open.
#include "base/root-database-internal.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <platform/root.h>

#include "base/base-internal.h"

namespace platform {
namespace {

// Every table of the root's database. Each component keeps its own tables here. The statements
// run in one transaction when a process opens the database, so they must be idempotent.
constexpr const char* kSchema[] = {
    // The root's settings (platform/include/platform/root-settings.h).
    "CREATE TABLE IF NOT EXISTS root_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)",

    // The registry (platform/registry/). Names are kept as created and matched through their
    // upper-case form. Key ids are never reused, so a handle to a deleted key stays deleted.
    // Values are enumerated in the order they were created, which is their id order.
    "CREATE TABLE IF NOT EXISTS registry_keys ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER,"  // null for the root of a hive
    "  name TEXT NOT NULL,"
    "  lookup_name TEXT NOT NULL,"
    "  class TEXT NOT NULL DEFAULT '',"
    "  write_time INTEGER NOT NULL DEFAULT 0,"  // a FILETIME: 100 ns units since 1601
    "  UNIQUE (parent, lookup_name))",
    "CREATE TABLE IF NOT EXISTS registry_values ("
    "  id INTEGER PRIMARY KEY,"
    "  key_id INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  lookup_name TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  UNIQUE (key_id, lookup_name))",
    // The keys behind the predefined handles, with the ids the registry gives them
    // (platform/registry/registry-private.h): HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, and
    // HKEY_LOCAL_MACHINE\SOFTWARE\Classes for HKEY_CLASSES_ROOT.
    "INSERT OR IGNORE INTO registry_keys (id, parent, name, lookup_name) VALUES"
    "  (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
    "  (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),"
    "  (3, 1, 'SOFTWARE', 'SOFTWARE'),"
    "  (4, 3, 'Classes', 'CLASSES')",

    // What the platform keeps about files that the host cannot hold (platform/base/file*.cpp).
    "CREATE TABLE IF NOT EXISTS file_records (path TEXT PRIMARY KEY, attributes INTEGER NOT NULL, "
    "creation_time INTEGER, last_access_time INTEGER)",
    "CREATE TABLE IF NOT EXISTS sync_object_names "
    "(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE)",

    // The spooler's print jobs (platform/spooler/job*.cpp): ids never reused, byte counts of
    // what was spooled and what reached the port, status as JOB_STATUS_* bits.
    "CREATE TABLE IF NOT EXISTS spool_jobs (id INTEGER PRIMARY KEY AUTOINCREMENT, printer TEXT NOT NULL, lookup_printer TEXT NOT NULL, document TEXT NOT NULL, datatype TEXT NOT NULL, user_name TEXT NOT NULL, machine TEXT NOT NULL, status INTEGER NOT NULL, pages INTEGER NOT NULL DEFAULT 0, pages_printed INTEGER NOT NULL DEFAULT 0, bytes_spooled INTEGER NOT NULL DEFAULT 0, bytes_printed INTEGER NOT NULL DEFAULT 0, submitted INTEGER NOT NULL)",
    // The jobs neither printed nor deleted (JOB_STATUS_PRINTED | JOB_STATUS_DELETED is 384), by
    // printer: printed jobs stay listed, so a printer's count of its active jobs reads these
    // alone, however many the root printed before.
    "CREATE INDEX IF NOT EXISTS spool_jobs_active ON spool_jobs (lookup_printer) "
    "WHERE (status & 384) = 0",
};

struct Connection {
  std::recursive_mutex lock;
  sqlite3* db = nullptr;
  pid_t owner = 0;
  std::string root;  // the root's directory
  std::string path;
  // The connection's prepared statements kept for reuse, by their SQL (the statement's own copy
  // of it). The same few statements run for every registry call, and preparing one costs more
  // than running it. A kept statement serves one Statement at a time.
  struct Kept {
    sqlite3_stmt* statement;
    bool inUse;
  };
  std::unordered_map<std::string_view, Kept> kept;
  uint64_t serial = 0;   // of the open connection
  uint64_t commits = 0;  // write transactions committed on it
  // The root's commit count, shared by every process on the root; null when it could not be
  // mapped, and SQLite's data version tells instead.
  uint64_t* committed = nullptr;
};

// The commit count's file beside the database: eight bytes that every process on the root maps
// and moves once each of its commits is done. A process asks it whether another one committed
// since it last looked, where SQLite's data version would need a read transaction, with its file
// locks, for every look.
constexpr char kCommitCountSuffix[] = "-commits";

uint64_t* MapCommitCount(const std::string& databasePath) {
  std::string path = databasePath + kCommitCountSuffix;
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return nullptr;
  struct stat status {};
  bool sized = fstat(file, &status) == 0 && (status.st_size >= off_t(sizeof(uint64_t)) ||
                                             ftruncate(file, sizeof(uint64_t)) == 0);
  void* mapped = sized
                     ? mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)
                     : MAP_FAILED;
  close(file);
  return mapped == MAP_FAILED ? nullptr : static_cast<uint64_t*>(mapped);
}

void UnmapCommitCount(Connection& connection) {
  if (connection.committed) munmap(connection.committed, sizeof(uint64_t));
  connection.committed = nullptr;
}

// Tells every process on the root that a commit of this one is done.
void CountCommit(const Connection& connection) {
  if (connection.committed)
    std::atomic_ref<uint64_t>(*connection.committed).fetch_add(1, std::memory_order_acq_rel);
}

// The serial of the next connection opened.
uint64_t nextSerial = 1;

// This process's id, asked of the system once and again after a fork: every use of the
// database looks whether its connection is this process's own.
pid_t ProcessId() {
  static std::atomic<pid_t> id{0};
  static const bool forkHandled =
      pthread_atfork(nullptr, nullptr, [] { id.store(0, std::memory_order_relaxed); }) == 0;
  (void)forkHandled;
  pid_t known = id.load(std::memory_order_relaxed);
  if (known) return known;
  known = getpid();
  id.store(known, std::memory_order_relaxed);
  return known;
}

Connection& ProcessConnection() {
  static Connection* connection = new Connection;  // never destroyed: used by exit-time code
  return *connection;
}

bool Execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Close(Connection& connection) {
  // A forked child must not use or close its parent's connection; it leaves the inherited one
  // alone and opens its own.
  if (connection.db && connection.owner == ProcessId()) {
    for (const auto& [sql, kept] : connection.kept) sqlite3_finalize(kept.statement);
    sqlite3_close_v2(connection.db);
  }
  connection.kept.clear();
  connection.db = nullptr;
  connection.root.clear();
  connection.path.clear();
  // A forked child's copy of its parent's mapping is its own to unmap.
  UnmapCommitCount(connection);
}

// The schema's version, kept in the database's user_version once the schema is made. Raise it
// when kSchema changes, so that roots made before are brought up to it.
constexpr int kSchemaVersion = 2;

int StoredSchemaVersion(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int version = 0;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    version = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  return version;
}

// Makes what the schema lacks. A root whose schema is made already is only read: a process that
// opens it while another holds a long write transaction (a driver upgrading its printers) waits
// for no lock and reads the state from before that transaction.
bool CreateSchema(sqlite3* db, const Connection& connection) {
  if (StoredSchemaVersion(db) == kSchemaVersion) return true;
  if (!Execute(db, "BEGIN IMMEDIATE")) return false;
  for (const char* statement : kSchema) {
    if (!Execute(db, statement)) {
      Execute(db, "ROLLBACK");
      return false;
    }
  }
  const std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (Execute(db, mark.c_str()) && Execute(db, "COMMIT")) {
    CountCommit(connection);
    return true;
  }
  Execute(db, "ROLLBACK");
  return false;
}

bool Open(Connection& connection) {
  // What nearly every use finds: this process's connection, on the root it still works on.
  if (connection.db && connection.owner == ProcessId() && IsRootDirectory(connection.root))
    return true;
  std::string root = RootDirectory();
  if (root.empty()) return false;
  std::string path = root + "/" + kRootDatabaseName;
  Close(connection);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  // Other processes on the root hold the write lock for one transaction at a time; waiting for
  // them is better than failing a registry call.
  sqlite3_busy_timeout(db, 30000);
  connection.committed = MapCommitCount(path);
  // WAL with synchronous=NORMAL: a process that dies loses nothing it committed.
  if (!Execute(db, "PRAGMA journal_mode=WAL") || !Execute(db, "PRAGMA synchronous=NORMAL") ||
      !CreateSchema(db, connection)) {
    UnmapCommitCount(connection);
    sqlite3_close(db);
    return false;
  }
  connection.db = db;
  connection.owner = ProcessId();
  connection.root = root;
  connection.path = path;
  connection.serial = nextSerial++;
  connection.commits = 0;
  return true;
}

// Runs `body` between `begin` and `commit`, undoing it with `rollback` (which may be several
// statements) when it fails or throws.
bool Bracketed(sqlite3* db, const char* begin, const char* commit, const char* rollback,
               const std::function<bool(sqlite3*)>& body) {
  if (!Statement(db, begin).Run()) return false;
  bool done;
  try {
    done = body(db);
  } catch (...) {
    Execute(db, rollback);
    throw;
  }
  if (done && Statement(db, commit).Run()) return true;
  Execute(db, rollback);
  return false;
}

}  // namespace

bool WithRootDatabase(const std::function<bool(sqlite3*)>& body) {
  Connection& connection = ProcessConnection();
  std::lock_guard<std::recursive_mutex> guard(connection.lock);
  if (!Open(connection)) return false;
  return body(connection.db);
}

bool InRootTransaction(const std::function<bool(sqlite3*)>& body) {
  return WithRootDatabase([&](sqlite3* db) {
    if (sqlite3_get_autocommit(db) == 0)
      return Bracketed(db, "SAVEPOINT nested", "RELEASE nested",
                       "ROLLBACK TO nested; RELEASE nested", body);
    if (!Bracketed(db, "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", body)) return false;
    Connection& connection = ProcessConnection();
    ++connection.commits;
    CountCommit(connection);
    return true;
  });
}

bool InRootRead(const std::function<bool(sqlite3*)>& body) {
  return WithRootDatabase([&](sqlite3* db) {
    if (sqlite3_get_autocommit(db) == 0) return body(db);
    return Bracketed(db, "BEGIN", "COMMIT", "ROLLBACK", body);
  });
}

bool ReadRootStamp(RootStamp* stamp) {
  return WithRootDatabase([&](sqlite3* db) {
    if (sqlite3_get_autocommit(db) == 0) return false;
    const Connection& connection = ProcessConnection();
    if (connection.committed) {
      // The root's commits less this connection's own: what the other processes committed.
      uint64_t all =
          std::atomic_ref<uint64_t>(*connection.committed).load(std::memory_order_acquire);
      *stamp =
          RootStamp{connection.serial, connection.commits, sqlite3_int64(all - connection.commits)};
      return true;
    }
    Statement version(db, "PRAGMA data_version");
    if (version.Step() != SQLITE_ROW) return false;
    *stamp = RootStamp{connection.serial, connection.commits, version.Number(0)};
    return true;
  });
}

KeptMark MarkRootPart(const std::atomic<uint64_t>& ownWrites) {
  KeptMark mark;
  mark.ownWrites = ownWrites.load();
  RootStamp stamp;
  mark.known = ReadRootStamp(&stamp);
  mark.connection = stamp.connection;
  mark.dataVersion = stamp.dataVersion;
  return mark;
}

void CloseRootDatabase() {
  Connection& connection = ProcessConnection();
  std::lock_guard<std::recursive_mutex> guard(connection.lock);
  Close(connection);
}

Statement::Statement(sqlite3* db, const char* sql) {
  // Statements are made inside WithRootDatabase, so the process's connection is this process's
  // own when `db` is it.
  Connection& connection = ProcessConnection();
  std::lock_guard<std::recursive_mutex> guard(connection.lock);
  bool onConnection = db && db == connection.db;
  if (onConnection) {
    auto found = connection.kept.find(sql);
    if (found != connection.kept.end() && !found->second.inUse) {
      found->second.inUse = true;
      statement_ = found->second.statement;
      return;
    }
  }
  if (sqlite3_prepare_v3(db, sql, -1, onConnection ? SQLITE_PREPARE_PERSISTENT : 0, &statement_,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() {
  if (!statement_) return;
  Connection& connection = ProcessConnection();
  std::lock_guard<std::recursive_mutex> guard(connection.lock);
  if (sqlite3_db_handle(statement_) == connection.db) {
    // Kept reset and unbound, so that its next use starts as a fresh one would. A second
    // statement of one SQL, made while the first was in use, is not kept.
    auto found =
        connection.kept.try_emplace(sqlite3_sql(statement_), Connection::Kept{statement_, false})
            .first;
    if (found->second.statement == statement_) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
      found->second.inUse = false;
      return;
    }
  }
  sqlite3_finalize(statement_);
}

void Statement::Bound(int result) {
  if (bindResult_ == SQLITE_OK) bindResult_ = result;
}

Statement& Statement::Bind(int index, const std::string& text) {
  if (statement_)
    Bound(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
  return *this;
}

Statement& Statement::Bind(int index, const void* data, int size) {
  if (statement_) {
    static const char kEmpty = 0;
    Bound(size < 0 ? SQLITE_RANGE
                   : sqlite3_bind_blob(statement_, index, data ? data : &kEmpty, data ? size : 0,
                                       SQLITE_TRANSIENT));
  }
  return *this;
}

Statement& Statement::Bind(int index, sqlite3_int64 number) {
  if (statement_) Bound(sqlite3_bind_int64(statement_, index, number));
  return *this;
}

int Statement::Step() {
  if (!statement_) return SQLITE_MISUSE;
  if (bindResult_ != SQLITE_OK) return bindResult_;
  return sqlite3_step(statement_);
}

bool Statement::Run() {
  int result;
  while ((result = Step()) == SQLITE_ROW) {
  }
  return result == SQLITE_DONE;
}

sqlite3_int64 Statement::Number(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}

const void* Statement::BlobData(int column) const {
  return sqlite3_column_blob(statement_, column);
}

int Statement::BlobSize(int column) const { return sqlite3_column_bytes(statement_, column); }

}  // namespace platform
