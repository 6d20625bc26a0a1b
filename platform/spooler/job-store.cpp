// Print jobs as rows of the root's database, so that every process on the root lists them with
// their state and can cancel them.
#include <atomic>
#include <map>
#include <mutex>

#include "base/base-internal.h"
#include "base/root-database-internal.h"
#include "spooler/spooler-private.h"

namespace platform::spooler {
namespace {

// Gives the case-blind key of a printer name, "Laser" becoming "LASER". InsertJobRow stores it and
// PrinterJobRows and ActiveJobCount search by it, so a different folding here would miss rows
// already stored.
std::string LookupName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& c : upper) c = UpcaseChar(c);
  return Utf16ToUtf8(upper);
}

// RowOf reads these columns by number, so the order here and there must change together. The
// trailing space lets a WHERE clause be appended.
constexpr char kJobColumns[] =
    "SELECT id, printer, document, datatype, user_name, machine, status, pages, pages_printed, "
    "bytes_spooled, bytes_printed, submitted FROM spool_jobs ";

JobRow RowOf(const Statement& query) {
  JobRow row;
  row.id = static_cast<DWORD>(query.Number(0));
  row.printer = Utf8ToUtf16(query.Text(1));
  row.document = Utf8ToUtf16(query.Text(2));
  row.datatype = Utf8ToUtf16(query.Text(3));
  row.user = Utf8ToUtf16(query.Text(4));
  row.machine = Utf8ToUtf16(query.Text(5));
  row.status = static_cast<DWORD>(query.Number(6));
  row.pages = static_cast<DWORD>(query.Number(7));
  row.pagesPrinted = static_cast<DWORD>(query.Number(8));
  row.bytesSpooled = static_cast<ULONGLONG>(query.Number(9));
  row.bytesPrinted = static_cast<ULONGLONG>(query.Number(10));
  row.submitted = static_cast<ULONGLONG>(query.Number(11));
  return row;
}

// The printers' counts of active jobs as last read, kept while nothing was committed on the root
// since (the stamp stays where it was): a printer's information asks for its count at every call.
struct KeptJobCounts {
  std::mutex lock;
  RootStamp stamp;
  bool known = false;
  std::map<std::string, DWORD> counts;  // by upper-case printer name
};

KeptJobCounts& KeptCounts() {
  static auto* kept = new KeptJobCounts;  // never destroyed: used by exit-time code
  return *kept;
}

}  // namespace

// Stores the printer's name twice, as given and as the lookup key. The id is filled in on success;
// the page and byte counts are left to the table's defaults.
bool InsertJobRow(JobRow* row) {
  return InRootTransaction([&](sqlite3* db) {
    Statement insert(
        db,
        "INSERT INTO spool_jobs (printer, lookup_printer, document, datatype, "
        "user_name, machine, status, submitted) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, Utf16ToUtf8(row->printer)).Bind(2, LookupName(row->printer));
    insert.Bind(3, Utf16ToUtf8(row->document)).Bind(4, Utf16ToUtf8(row->datatype));
    insert.Bind(5, Utf16ToUtf8(row->user)).Bind(6, Utf16ToUtf8(row->machine));
    insert.Bind(7, static_cast<sqlite3_int64>(row->status));
    insert.Bind(8, static_cast<sqlite3_int64>(row->submitted));
    if (!insert.Run()) return false;
    // Read on the same connection and within the transaction, before another insert there could
    // replace the value.
    row->id = static_cast<DWORD>(sqlite3_last_insert_rowid(db));
    return true;
  });
}

bool ReadJobRow(DWORD id, JobRow* row) {
  bool found = false;
  InRootRead([&](sqlite3* db) {
    Statement query(db, (std::string(kJobColumns) + "WHERE id = ?1").c_str());
    query.Bind(1, static_cast<sqlite3_int64>(id));
    if (query.Step() == SQLITE_ROW) {
      *row = RowOf(query);
      found = true;
    }
    return true;
  });
  return found;
}

// The order by id is what EnumJobsW and GetJobW count positions from. A printer without jobs gives
// an empty list.
std::vector<JobRow> PrinterJobRows(std::u16string_view printerName) {
  std::vector<JobRow> rows;
  InRootRead([&](sqlite3* db) {
    Statement query(db,
                    (std::string(kJobColumns) + "WHERE lookup_printer = ?1 ORDER BY id").c_str());
    query.Bind(1, LookupName(printerName));
    while (query.Step() == SQLITE_ROW) rows.push_back(RowOf(query));
    return true;
  });
  return rows;
}

bool IsJobCancelled(DWORD id) {
  bool cancelled = true;  // a job that is gone is cancelled
  InRootRead([&](sqlite3* db) {
    Statement query(db, "SELECT status FROM spool_jobs WHERE id = ?1");
    query.Bind(1, static_cast<sqlite3_int64>(id));
    if (query.Step() == SQLITE_ROW) cancelled = query.Number(0) & JOB_STATUS_DELETED;
    return true;
  });
  return cancelled;
}

namespace {

// The cancels this process has made, so that its jobs read their rows at once after one.
std::atomic<uint64_t> cancelsInProcess{0};

// How often a job's writer and print processor read its row for a cancel from another process.
constexpr unsigned kCancelReadCalls = 64;
constexpr std::chrono::milliseconds kCancelReadInterval{10};

}  // namespace

void NoteJobCancel() { ++cancelsInProcess; }

// Answers from the last read where it can, since the writer and the print processor ask for each
// piece of data. A cancel once seen is final. IsTakingData calls this with the job's lock held, so
// taking that lock in here would deadlock.
bool Job::IsCancelled() {
  std::lock_guard<std::mutex> guard(cancelLock_);
  if (cancelled_) return true;
  // Taken before the row is read: a cancel made during the read then leaves the noted count
  // behind, and the next check reads again.
  uint64_t cancels = cancelsInProcess.load();
  auto now = std::chrono::steady_clock::now();
  // Reads on the first check, after a cancel in this process, or when either limit is reached:
  // within 10 ms of a read the next 63 checks use the kept answer and the 64th reads.
  if (!read_ || cancels != cancelsNoted_ || ++checksSinceRead_ >= kCancelReadCalls ||
      now - readAt_ >= kCancelReadInterval) {
    cancelled_ = IsJobCancelled(id);
    read_ = true;
    cancelsNoted_ = cancels;
    checksSinceRead_ = 0;
    readAt_ = now;
  }
  return cancelled_;
}

DWORD ActiveJobCount(std::u16string_view printerName) {
  std::string lookup = LookupName(printerName);
  // The stamp is read before the count, so that a commit under way shows in the next stamp.
  RootStamp stamp;
  bool stamped = ReadRootStamp(&stamp);
  KeptJobCounts& kept = KeptCounts();
  if (stamped) {
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.known && kept.stamp == stamp) {
      auto found = kept.counts.find(lookup);
      if (found != kept.counts.end()) return found->second;
    }
  }
  DWORD count = 0;
  bool read = false;
  InRootRead([&](sqlite3* db) {
    Statement query(db, kActiveJobCountQuery);
    query.Bind(1, lookup);
    if (query.Step() == SQLITE_ROW) {
      count = static_cast<DWORD>(query.Number(0));
      read = true;
    }
    return true;
  });
  // A count that could not be read is returned as 0 but not kept, so the next call tries again.
  if (stamped && read) {
    std::lock_guard<std::mutex> guard(kept.lock);
    // One stamp covers the whole map, so counts of another stamp are dropped first. If a slower
    // thread puts back an older stamp, a caller with the newer one finds no match and reads again.
    if (!kept.known || !(kept.stamp == stamp)) {
      kept.counts.clear();
      kept.stamp = stamp;
      kept.known = true;
    }
    kept.counts[lookup] = count;
  }
  return count;
}

// Test and change are one UPDATE, so a job cannot finish between them. Cancelling a job at 0x18
// (spooling and printing) gives 0x118; one at 0x80 (printed) fails the WHERE and gives false, as
// an unknown id does. A bit in both add and remove ends up cleared.
bool ChangeJobStatus(DWORD id, DWORD add, DWORD remove, DWORD unlessStatus) {
  bool changed = false;
  InRootTransaction([&](sqlite3* db) {
    Statement update(db,
                     "UPDATE spool_jobs SET status = (status | ?2) & ~?3 "
                     "WHERE id = ?1 AND (status & ?4) = 0");
    update.Bind(1, static_cast<sqlite3_int64>(id)).Bind(2, static_cast<sqlite3_int64>(add));
    update.Bind(3, static_cast<sqlite3_int64>(remove));
    update.Bind(4, static_cast<sqlite3_int64>(unlessStatus));
    if (!update.Run()) return false;
    changed = sqlite3_changes(db) > 0;
    return true;
  });
  return changed;
}

// Ends the job as printed or deleted and leaves the other bits alone: a failed job at 0x1A ends at
// 0x102, its error bit kept.
bool FinishJobRow(DWORD id, bool printed) {
  return InRootTransaction([&](sqlite3* db) {
    Statement update(
        db,
        "UPDATE spool_jobs SET status = (status & ~?2) | ?3, "
        "pages_printed = CASE WHEN ?4 THEN pages ELSE pages_printed END WHERE id = ?1");
    update.Bind(1, static_cast<sqlite3_int64>(id));
    update.Bind(2, static_cast<sqlite3_int64>(JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING));
    update.Bind(3, static_cast<sqlite3_int64>(printed ? JOB_STATUS_PRINTED : JOB_STATUS_DELETED));
    update.Bind(4, static_cast<sqlite3_int64>(printed));
    return update.Run();
  });
}

// A null pointer leaves its parameter unbound, which SQLite takes as NULL, and coalesce then keeps
// the stored value. So the writer and the print processor can update their own counts without
// overwriting each other's. The values are totals, not increments.
bool SetJobCounts(DWORD id, const DWORD* pages, const ULONGLONG* spooled,
                  const ULONGLONG* printed) {
  return InRootTransaction([&](sqlite3* db) {
    Statement update(db,
                     "UPDATE spool_jobs SET pages = coalesce(?2, pages), "
                     "bytes_spooled = coalesce(?3, bytes_spooled), "
                     "bytes_printed = coalesce(?4, bytes_printed) WHERE id = ?1");
    update.Bind(1, static_cast<sqlite3_int64>(id));
    if (pages) update.Bind(2, static_cast<sqlite3_int64>(*pages));
    if (spooled) update.Bind(3, static_cast<sqlite3_int64>(*spooled));
    if (printed) update.Bind(4, static_cast<sqlite3_int64>(*printed));
    return update.Run();
  });
}

}  // namespace platform::spooler
