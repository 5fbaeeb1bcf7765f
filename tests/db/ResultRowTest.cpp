// Rows read straight from SQLite's statement (Database::forEachRow) must read as Qt's driver reads
// them: every listing and report now goes that way, and the windows and tests compare with exec().

#include "core/db/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Each test gets a fresh SQLite file in its own temporary directory, holding table t with an
// integer n for order and a text v for the value under test.
class ResultRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        db = Database::createSqlite(dir.filePath(u"rows.db"_s), &error);
        ASSERT_TRUE(db) << error.toStdString();
        db->exec(u"CREATE TABLE t (n integer, v text)"_s);
    }

    void insert(int n, const QVariant& value)
    {
        db->exec(u"INSERT INTO t (n, v) VALUES (?, ?)"_s, {n, value});
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

// A snapshot of every accessor on column 1. A driver reading and a forEachRow reading of the same
// row can then be compared field by field after the rows have moved on.
struct Read
{
    QString text;
    QByteArray utf8;
    bool null;
    int number;
    QDateTime time;
    bool timeNull;
    QString iso;

    static Read of(const ResultRow& row)
    {
        // scratch is lent to utf8 for this call only; what is kept is the QByteArray made from its
        // result.
        QByteArray scratch;
        const StoredTime time = row.time(1);
        return Read{row.text(1),       row.utf8(1, scratch).toByteArray(),
                    row.isNull(1),     row.number(1),
                    time.toDateTime(), time.isNull(),
                    time.isoText()};
    }
};
} // namespace

TEST_F(ResultRowTest, EveryKindOfValueReadsAsTheDriverReadsIt)
{
    // Covers a typed null text, an empty text, characters outside the basic plane, and escapes. It
    // also covers 2^40, which does not fit an int, negatives and fractions, text that only starts
    // with digits, an impossible date (2023 had no 29 February), a T-separated time and text that
    // is no time.
    const QVariant values[] = {
        QVariant(QMetaType::fromType<QString>()),
        u""_s,
        u"plain"_s,
        u"Zürich 酒店 \U0001F600"_s,
        u"tab\tand\nnewline \"quoted\" back\\slash"_s,
        42,
        qlonglong(1) << 40,
        -7,
        0.1,
        1e20,
        2.5,
        u"12abc"_s,
        u"2024-05-10 14:30:15"_s,
        u"2023-02-29 10:00:00"_s,
        u"2024-05-10T14:30:15"_s,
        u"not a time"_s,
    };
    int n = 0;
    for (const QVariant& value : values)
        insert(n++, value);
    // Bytes that are not UTF-8, as another writer could leave them.
    db->exec(u"INSERT INTO t (n, v) VALUES (?, CAST(x'41ff42c328' AS text))"_s, {n++});

    QList<Read> expected;
    QSqlQuery query = db->exec(u"SELECT n, v FROM t ORDER BY n"_s);
    // One ResultRow over the QSqlQuery is read after each next(), so it follows the query's
    // current row; these driver readings are what forEachRow must match.
    const ResultRow driverRow(query);
    while (query.next())
        expected.append(Read::of(driverRow));
    ASSERT_EQ(expected.size(), n);

    int at = 0;
    // The callback runs once per row. An ASSERT failing inside it returns only from the lambda, so
    // the count is checked again after the call.
    db->forEachRow(u"SELECT n, v FROM t ORDER BY n"_s, {}, [&](const ResultRow& row) {
        ASSERT_LT(at, expected.size());
        const Read& want = expected.at(at++);
        SCOPED_TRACE(want.text.toStdString());
        const Read got = Read::of(row);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.text.isNull(), want.text.isNull());
        // Compared with the driver's decoded text re-encoded, so for the row with bytes that are
        // not UTF-8 the raw bytes must not come back unchanged.
        EXPECT_EQ(got.utf8, want.text.toUtf8());
        EXPECT_EQ(got.null, want.null);
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(got.time, want.time);
        EXPECT_EQ(got.timeNull, want.timeNull);
        EXPECT_EQ(got.iso, want.iso);
        // Read a second time in the same row: the first read must not change what the next gives.
        EXPECT_EQ(Read::of(row).text, want.text);
    });
    // 16 bound values plus the raw-bytes row give n = 17; reaching it shows no row was skipped or
    // repeated.
    EXPECT_EQ(at, n);
}

// IS rather than = lets a null probe match the null row. Each probe's rows from exec are the
// expected ones, including for bool, bytes and an invalid QVariant, which were never stored.
TEST_F(ResultRowTest, ValuesBindAsTheDriverBindsThem)
{
    insert(1, QVariant(QMetaType::fromType<QString>()));
    insert(2, u""_s);
    insert(3, u"Zürich"_s);
    insert(4, 5);
    insert(5, 2.5);
    insert(6, u"1"_s);
    const QVariant probes[] = {QVariant(QMetaType::fromType<QString>()),
                               u""_s,
                               u"Zürich"_s,
                               5,
                               qlonglong(5),
                               2.5,
                               true,
                               QByteArray("Zürich"),
                               QVariant()};
    for (const QVariant& probe : probes) {
        SCOPED_TRACE(probe.toString().toStdString());
        const QString sql = u"SELECT n FROM t WHERE v IS ? ORDER BY n"_s;
        QList<int> expected;
        QSqlQuery query = db->exec(sql, {probe});
        while (query.next())
            expected.append(query.value(0).toInt());
        QList<int> got;
        db->forEachRow(sql, {probe}, [&got](const ResultRow& row) { got.append(row.number(0)); });
        EXPECT_EQ(got, expected);
    }
}

// forEachRow keeps its prepared statement between calls, so every way out of one call must leave
// it reset and free for the next.
TEST_F(ResultRowTest, AKeptStatementStartsAfreshAfterAnyEnd)
{
    for (int n = 0; n < 5; ++n)
        insert(n, QString::number(n));
    const QString sql = u"SELECT n FROM t WHERE n>=? ORDER BY n"_s;
    const auto all = [&](int from) {
        QList<int> rows;
        db->forEachRow(sql, {from}, [&rows](const ResultRow& row) { rows.append(row.number(0)); });
        return rows;
    };

    // The caller's work failing on the second row.
    int seen = 0;
    EXPECT_THROW(db->forEachRow(sql, {0},
                                [&seen](const ResultRow&) {
                                    if (++seen == 2)
                                        throw std::runtime_error("stop");
                                }),
                 std::runtime_error);
    // {3, 4} shows the new value is bound and reading starts from the first row, not after the row
    // where the throw happened.
    EXPECT_EQ(all(3), (QList<int>{3, 4}));

    // The same query run again from inside its own rows.
    QList<int> outer;
    QList<int> inner;
    db->forEachRow(sql, {3}, [&](const ResultRow& row) {
        outer.append(row.number(0));
        inner += all(4);
    });
    EXPECT_EQ(outer, (QList<int>{3, 4}));
    // Two outer rows, each running all(4) = {4} while the outer statement is still open, give {4,
    // 4}.
    EXPECT_EQ(inner, (QList<int>{4, 4}));

    // A statement the engine refuses names itself, and nothing is left open: a write goes through.
    EXPECT_THROW(db->forEachRow(u"SELECT nothing FROM t"_s, {}, [](const ResultRow&) {}), DatabaseError);
    insert(9, u"9"_s);
    // The insert and a fresh read both succeed, so the refused statement left no read or lock
    // open.
    EXPECT_EQ(all(5), (QList<int>{9}));
}
