/*
 * Inserts six issue-log rows at the edges of a May 10 to May 12 window, then checks that
 * issueLogRows takes whole days inclusively, matches the card type exactly and case-sensitively,
 * sorts newest first, and returns nothing when the start comes after the end. It ends by reading
 * one row's time, operator and check-out.
 */
#include "core/ops/records/IssueLog.h"
#include "TestInstallation.h"
#include "core/db/Database.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Keeps the rows' own order, so each comparison checks the sort as well as the filter.
QStringList numbers(const QList<IssueLogRow>& rows)
{
    QStringList list;
    for (const IssueLogRow& row : rows)
        list.append(row.cardNo);
    return list;
}

class IssueLogTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { FRONTDESK_SKIP_WITHOUT_SERVER(); }
};
} // namespace

TEST_P(IssueLogTest, TheRangeCoversWholeDaysAndTheTypeMatchesExactly)
{
    TestInstallation installation;
    ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
    Database& db = installation.db();
    struct Issued
    {
        const char* number;
        const char* type;
        QDateTime time;
    };
    // 000001 at 23:59:59 on May 9 and 000005 at midnight on May 13 fall just outside the window.
    // 000004 at 23:59:30 on May 12 falls inside it. 000006 has a different type string.
    const Issued issued[] = {
        {"000001", "Guest card", QDateTime(QDate(2024, 5, 9), QTime(23, 59, 59))},
        {"000002", "Guest card", QDateTime(QDate(2024, 5, 10), QTime(0, 0, 0))},
        {"000003", "Master card", QDateTime(QDate(2024, 5, 10), QTime(12, 0))},
        {"000004", "Guest card", QDateTime(QDate(2024, 5, 12), QTime(23, 59, 30))},
        {"000005", "Guest card", QDateTime(QDate(2024, 5, 13), QTime(0, 0, 0))},
        {"000006", "客人卡", QDateTime(QDate(2024, 5, 11), QTime(8, 0))},
    };
    for (const Issued& card : issued)
        db.exec(
            u"INSERT INTO IssCardRec (CardType, CardName, CardNO, IssueCardTime, Operator) VALUES (?,?,?,?,?)"_s,
            {QString::fromUtf8(card.type), u"101"_s, QString::fromLatin1(card.number),
             db.timeValue(card.time), u"Desk"_s});

    struct Case
    {
        const char* title;
        IssueLogQuery query;
        QStringList expected;
    };
    const QDate first(2024, 5, 10);
    const QDate last(2024, 5, 12);
    // lastMonth(June 10) reaches back 31 days to May 10, so 000005 appears here while 000001 from
    // May 9 still does not.
    const Case cases[] = {
        {"every type, newest first, the last day to its last second",
         {first, last, {}},
         {u"000004"_s, u"000006"_s, u"000003"_s, u"000002"_s}},
        {"one type, as written", {first, last, u"Guest card"_s}, {u"000004"_s, u"000002"_s}},
        {"another letter case is another type", {first, last, u"guest card"_s}, {}},
        {"one day", {last, last, {}}, {u"000004"_s}},
        {"the first day after the last", {last, first, {}}, {}},
        {"the window's default: the last 31 days and today",
         IssueLogQuery::lastMonth(QDate(2024, 6, 10)),
         {u"000005"_s, u"000004"_s, u"000006"_s, u"000003"_s, u"000002"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(numbers(issueLogRows(db, c.query)), c.expected);
    }
    const QList<IssueLogRow> rows = issueLogRows(db, {first, first, u"Master card"_s});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].issueTime, QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    EXPECT_EQ(rows[0].operatorName, u"Desk"_s);
    // The insert wrote no check-out, so the row has none to show.
    EXPECT_FALSE(rows[0].checkOut.isValid());
}

FRONTDESK_ON_BOTH_BACKENDS(IssueLogTest);
