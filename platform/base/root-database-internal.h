// The root's database: one SQLite file in the platform root that holds the registry, the root's
// settings and what the platform keeps about files that Linux cannot hold. Every process on the
// root opens it in WAL mode; each write runs in a transaction, so a process that dies loses
// nothing it committed and leaves nothing half-written.
#ifndef VELMAR_PLATFORM_BASE_ROOT_DATABASE_INTERNAL_H
#define VELMAR_PLATFORM_BASE_ROOT_DATABASE_INTERNAL_H

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

inline constexpr char kRootDatabaseName[] = "machine.db";

// Runs `body` with this process's connection to the root's database, serialised with the other
// threads of the process. Returns false when there is no root or the database cannot be opened,
// else what `body` returns.
bool WithRootDatabase(const std::function<bool(sqlite3*)>& body);

// Runs `body` inside a write transaction (BEGIN IMMEDIATE): committed when it returns true, rolled
// back when it returns false or a statement fails to commit. Inside another transaction it runs
// in a savepoint of it, so that a body that fails undoes its own writes and nothing else.
bool InRootTransaction(const std::function<bool(sqlite3*)>& body);

// Runs `body` inside a read transaction, so that the statements it runs see one state of the
// database however other processes write meanwhile. Inside another transaction it is part of
// that one. A body that writes belongs in InRootTransaction.
bool InRootRead(const std::function<bool(sqlite3*)>& body);

// What tells a process whether the database may have changed since it last looked: the
// connection it looked on, the commits of this process on it, and a data version that moves
// when another connection (another process) commits: the root's commit count, which each
// process moves after its commits, less this connection's own (SQLite's data version where the
// count cannot be kept). Two equal stamps mean nothing was committed in between; a changed
// stamp may mean nothing changed that a caller cares about.
struct RootStamp {
  uint64_t connection = 0;  // one number for every connection a process opens
  uint64_t commits = 0;
  sqlite3_int64 dataVersion = 0;
  bool operator==(const RootStamp&) const = default;
};
// The stamp now; false when there is no database, or inside a transaction, whose writes are not
// yet committed (what is read there cannot be kept past it).
bool ReadRootStamp(RootStamp* stamp);

// Where the database stood when a process kept what it read of one part of it (the root's
// settings, the registry): the connection and the other processes' commits of the stamp, and
// this process's own writes to that part, which it counts before and after each (WritesCounted).
// Its other commits (a job's rows) leave the part as it was. Not `known` inside a transaction,
// whose writes may yet be undone, nor without a database. Two equal marks mean that nothing
// was written to the part in between.
struct KeptMark {
  bool known = false;
  uint64_t connection = 0;
  sqlite3_int64 dataVersion = 0;
  uint64_t ownWrites = 0;
  bool operator==(const KeptMark& other) const {
    return known && other.known && connection == other.connection &&
           dataVersion == other.dataVersion && ownWrites == other.ownWrites;
  }
};
// The mark now of a part whose own writes are `ownWrites`, read before the stamp, so that a
// write under way shows in one or the other.
KeptMark MarkRootPart(const std::atomic<uint64_t>& ownWrites);

// Counts a write of a part on both sides of it, so that one who reads the count while the write
// is under way sees it move again once the write is over.
class WritesCounted {
 public:
  explicit WritesCounted(std::atomic<uint64_t>& writes) : writes_(writes) { ++writes_; }
  ~WritesCounted() { ++writes_; }
  WritesCounted(const WritesCounted&) = delete;
  WritesCounted& operator=(const WritesCounted&) = delete;

 private:
  std::atomic<uint64_t>& writes_;
};

// Closes this process's connection; the next use opens it again.
void CloseRootDatabase();

// A prepared statement that finalises itself, or on this process's connection goes back to the
// connection, to be used again by the next Statement of the same SQL. A statement that could not
// be prepared, or a parameter that could not be bound, makes Step fail without running it.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement_ != nullptr && bindResult_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return statement_; }
  Statement& Bind(int index, const std::string& text);
  Statement& Bind(int index, const void* data, int size);  // a blob; null data binds an empty blob
  Statement& Bind(int index, sqlite3_int64 number);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Runs the statement to its end; true when it finished without an error.
  bool Run();

  // Columns of the current row.
  sqlite3_int64 Number(int column) const;
  std::string Text(int column) const;
  const void* BlobData(int column) const;
  int BlobSize(int column) const;

 private:
  void Bound(int result);

  sqlite3_stmt* statement_ = nullptr;
  int bindResult_ = SQLITE_OK;
};

}  // namespace platform

#endif
