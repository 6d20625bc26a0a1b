// Statements on the root's database: the connection keeps prepared statements for reuse, and a
// reused one must behave as a freshly prepared one. The root's stamp tells this process's
// commits from other processes' ones.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <platform/root.h>

#include <string>
#include <vector>

#include "base/root-database-internal.h"

namespace {

using platform::Statement;

constexpr char kSelectAll[] = "SELECT word FROM reuse_words ORDER BY word";
constexpr char kSelectWord[] = "SELECT word FROM reuse_words WHERE word = ?1";

class RootStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::InRootTransaction([](sqlite3* db) {
      return Statement(db, "CREATE TABLE IF NOT EXISTS reuse_words (word TEXT)").Run() &&
             Statement(db, "DELETE FROM reuse_words").Run() &&
             Statement(db, "INSERT INTO reuse_words VALUES ('one'), ('three'), ('two')").Run();
    }));
  }

  // Every row a statement of `sql` gives, after `prepare` has bound what it binds.
  static std::vector<std::string> Rows(
      const char* sql, void (*prepare)(Statement&) = [](Statement&) {}) {
    std::vector<std::string> rows;
    platform::WithRootDatabase([&](sqlite3* db) {
      Statement select(db, sql);
      prepare(select);
      while (select.Step() == SQLITE_ROW) rows.push_back(select.Text(0));
      return true;
    });
    return rows;
  }
};

const std::vector<std::string> kAllWords = {"one", "three", "two"};

TEST_F(RootStatements, AStatementLeftAfterItsFirstRowStartsAgainFromTheFirst) {
  platform::WithRootDatabase([](sqlite3* db) {
    Statement select(db, kSelectAll);
    EXPECT_EQ(select.Step(), SQLITE_ROW);
    return true;
  });
  EXPECT_EQ(Rows(kSelectAll), kAllWords);
}

TEST_F(RootStatements, ParametersOfAnEarlierUseAreNotKept) {
  EXPECT_EQ(Rows(kSelectWord, [](Statement& s) { s.Bind(1, std::string("two")); }),
            std::vector<std::string>{"two"});
  // Unbound, the parameter is NULL and matches nothing.
  EXPECT_TRUE(Rows(kSelectWord).empty());
}

TEST_F(RootStatements, TwoStatementsOfOneSqlAtOnceStepApart) {
  EXPECT_EQ(Rows(kSelectAll), kAllWords);  // now kept for the next use
  platform::WithRootDatabase([](sqlite3* db) {
    Statement outer(db, kSelectAll);
    EXPECT_EQ(outer.Step(), SQLITE_ROW);
    EXPECT_EQ(outer.Text(0), "one");
    {
      Statement inner(db, kSelectAll);
      std::vector<std::string> rows;
      while (inner.Step() == SQLITE_ROW) rows.push_back(inner.Text(0));
      EXPECT_EQ(rows, kAllWords);
    }
    EXPECT_EQ(outer.Step(), SQLITE_ROW);
    EXPECT_EQ(outer.Text(0), "three");
    return true;
  });
  EXPECT_EQ(Rows(kSelectAll), kAllWords);
}

TEST_F(RootStatements, AStatementOnAnotherConnectionIsFinalisedWithIt) {
  std::string path = platform::RootDirectory() + "/" + platform::kRootDatabaseName;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  {
    Statement count(other, "SELECT count(*) FROM reuse_words");
    EXPECT_EQ(count.Step(), SQLITE_ROW);
    EXPECT_EQ(count.Number(0), 3);
  }
  // A statement left unfinalised would keep the connection from closing.
  EXPECT_EQ(sqlite3_close(other), SQLITE_OK);
}

TEST_F(RootStatements, ReusedStatementsWorkAfterTheConnectionIsClosedAndOpenedAgain) {
  EXPECT_EQ(Rows(kSelectAll), kAllWords);
  platform::CloseRootDatabase();
  EXPECT_EQ(Rows(kSelectAll), kAllWords);
}

// A process keeps what it read while the stamp stays: a stamp moves with every commit, and its
// data version only with those of another process, whichever connection that process made.
TEST_F(RootStatements, TheStampMovesWithEachCommitAndItsDataVersionWithAnotherProcesssOnly) {
  platform::RootStamp before, again;
  ASSERT_TRUE(platform::ReadRootStamp(&before));
  ASSERT_TRUE(platform::ReadRootStamp(&again));
  EXPECT_EQ(again, before);

  ASSERT_TRUE(platform::InRootTransaction(
      [](sqlite3* db) { return Statement(db, "INSERT INTO reuse_words VALUES ('four')").Run(); }));
  platform::RootStamp own;
  ASSERT_TRUE(platform::ReadRootStamp(&own));
  EXPECT_EQ(own.connection, before.connection);
  EXPECT_EQ(own.commits, before.commits + 1);
  EXPECT_EQ(own.dataVersion, before.dataVersion);
  // Inside a transaction nothing read can be kept: there is no stamp.
  platform::InRootTransaction([](sqlite3*) {
    platform::RootStamp inside;
    EXPECT_FALSE(platform::ReadRootStamp(&inside));
    return true;
  });

  for (int commits : {1, 2}) {
    SCOPED_TRACE(commits);
    platform::RootStamp start;
    ASSERT_TRUE(platform::ReadRootStamp(&start));
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
      // The child's own connection, as any other process on the root has.
      bool written = true;
      for (int at = 0; at < commits; ++at)
        written = written && platform::InRootTransaction([](sqlite3* db) {
                    return Statement(db, "INSERT INTO reuse_words VALUES ('five')").Run();
                  });
      _exit(written ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    platform::RootStamp after;
    ASSERT_TRUE(platform::ReadRootStamp(&after));
    EXPECT_EQ(after.connection, start.connection);
    EXPECT_EQ(after.commits, start.commits);
    EXPECT_NE(after.dataVersion, start.dataVersion);
  }
}

}  // namespace
