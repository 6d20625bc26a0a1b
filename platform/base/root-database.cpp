// The root's SQLite database: opened once per process (again after a fork), schema created on
// first open.
#include "root-database.h"

#include <unistd.h>

#include <mutex>

#include <platform/root.h>

namespace platform {
namespace {

// Every table of the root's database. Each component keeps its own tables here.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS root_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sync_object_names "
    "(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE)",
};

struct Connection {
  std::recursive_mutex lock;
  sqlite3* db = nullptr;
  pid_t owner = 0;
  std::string path;
};

Connection& ProcessConnection() {
  static Connection* connection = new Connection;  // never destroyed: used by exit-time code
  return *connection;
}

bool Open(Connection& connection) {
  std::string root = RootDirectory();
  if (root.empty()) return false;
  std::string path = root + "/" + kRootDatabaseName;
  // A forked child must not use its parent's connection; it opens its own and leaves the
  // inherited one alone.
  if (connection.db && connection.owner == getpid() && connection.path == path) return true;
  connection.db = nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 30000);
  bool ready = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const char* statement : kSchema)
    ready = ready && sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ready) {
    sqlite3_close(db);
    return false;
  }
  connection.db = db;
  connection.owner = getpid();
  connection.path = path;
  return true;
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
    if (sqlite3_get_autocommit(db) == 0) return body(db);  // nested: part of the outer one
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (body(db) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  });
}

Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int index, const std::string& text) {
  if (statement_)
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, const void* data, int size) {
  if (statement_) {
    static const char kEmpty = 0;
    sqlite3_bind_blob(statement_, index, data ? data : &kEmpty, data ? size : 0, SQLITE_TRANSIENT);
  }
  return *this;
}

Statement& Statement::Bind(int index, sqlite3_int64 number) {
  if (statement_) sqlite3_bind_int64(statement_, index, number);
  return *this;
}

int Statement::Step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

bool Statement::Run() {
  int result;
  while ((result = Step()) == SQLITE_ROW) {
  }
  return result == SQLITE_DONE;
}

}  // namespace platform
