// The desk's commits leave copying the write-ahead log back into the file to a thread of its own: the
// file must still receive every page, and the connection must copy on its own again once the thread
// is gone, or its log would grow without end.

#include "core/db/BackgroundCheckpoint.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// More pages than a log holds before it is copied.
constexpr int kLongCommitRows = 1200;

class BackgroundCheckpointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"log.db"_s).toUtf8();
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK);
        run("PRAGMA journal_mode=WAL");
        run("CREATE TABLE t (b blob)");
    }
    void TearDown() override { sqlite3_close_v2(connection); }

    void run(const char* sql)
    {
        ASSERT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // One commit of a page-sized row each.
    void commitLongWrite()
    {
        run("BEGIN");
        for (int row = 0; row < kLongCommitRows; ++row)
            run("INSERT INTO t VALUES (randomblob(4000))");
        run("COMMIT");
    }

    // The rows the file itself holds, the log left aside: what copies have brought into it.
    int rowsInTheFile() const
    {
        sqlite3* reader = nullptr;
        const QByteArray uri = "file:" + path + "?immutable=1";
        int rows = -1;
        if (sqlite3_open_v2(uri.constData(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* count = nullptr;
            if (sqlite3_prepare_v2(reader, "SELECT count(*) FROM t", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int(count, 0);
            sqlite3_finalize(count);
        }
        sqlite3_close_v2(reader);
        return rows;
    }

    QTemporaryDir dir;
    QByteArray path;
    sqlite3* connection = nullptr;
};
} // namespace

TEST_F(BackgroundCheckpointTest, TheThreadCopiesALongCommitIntoTheFile)
{
    const BackgroundCheckpoint checkpoint(connection);
    ASSERT_TRUE(checkpoint.running());
    run("PRAGMA wal_checkpoint(PASSIVE)");
    ASSERT_EQ(rowsInTheFile(), 0);

    commitLongWrite();
    const QDeadlineTimer deadline(10'000);
    while (rowsInTheFile() != kLongCommitRows && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(rowsInTheFile(), kLongCommitRows);
    EXPECT_GE(checkpoint.copies(), 1);
}

TEST_F(BackgroundCheckpointTest, OnceTheThreadIsGoneTheConnectionCopiesItself)
{
    {
        const BackgroundCheckpoint checkpoint(connection);
        ASSERT_TRUE(checkpoint.running());
    }
    commitLongWrite();
    EXPECT_EQ(rowsInTheFile(), kLongCommitRows);
}

TEST_F(BackgroundCheckpointTest, ADatabaseWithoutAFileKeepsItsOwnCopying)
{
    sqlite3* memory = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &memory), SQLITE_OK);
    {
        const BackgroundCheckpoint checkpoint(memory);
        EXPECT_FALSE(checkpoint.running());
    }
    sqlite3_close_v2(memory);
}
