// The listings go out row by row, plain and as JSON; the document a script reads must be the one the
// rows make, whatever characters the rows hold.

#include "CliFixture.h"
#include "RegisterRows.h"
#include "core/ops/records/BlackList.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
class StreamedListingTest : public CliFixture
{
};

// Gives the JSON a listing is expected to hold for a time: an ISO string, or null when the time is
// invalid, as for the empty check-in of a master-card row.
QJsonValue isoTime(const QDateTime& time)
{
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue();
}
} // namespace

TEST_P(StreamedListingTest, TheJsonListingHoldsEveryRowAsItsFieldsAre)
{
    const QDateTime issued(QDate(2024, 5, 9), QTime(8, 0, 5));
    // Each name holds something a JSON writer must escape or pass through unchanged: a quote and a
    // backslash, a tab and a newline, non-ASCII text, a control character, and a percent sign.
    const QString names[] = {u"Quote \" and back\\slash"_s, u"Tab\there, newline\nthere"_s, u"新客人"_s,
                             u"\u0001 control"_s, u"Gus 100%"_s};
    int n = 0;
    for (const QString& name : names) {
        // Rows alternate on n. Even n (0, 2, 4) gives master-card rows with no room, building or
        // stay. Odd n (1, 3) gives guest-card rows in room 101 of Main, staying two days. Issue
        // times step by a minute, so n = 2 is issued at 08:02:05.
        addRegisterRow(db(), {QString::number(900100 + n), u"id"_s + QString::number(n), name,
                              issued.addSecs(60 * n), n % 2 ? u"Guest card"_s : u"Master card"_s,
                              n % 2 ? u"101"_s : QString(), n % 2 ? u"Main"_s : QString(),
                              n % 2 ? issued : QDateTime(), n % 2 ? issued.addDays(2) : QDateTime()});
        ++n;
    }

    // The document as a whole, built from the same rows.
    QJsonArray expected;
    // The expected array is built from the two scopes in this order. QJsonArray equality compares
    // order as well as content, so the command must list the rows in the same order.
    for (const BlackListScope& scope : {BlackListScope{u"Guest card"_s, u"Guest card"_s, {}, {}},
                                        BlackListScope{u"Staff"_s, u"Guest card"_s, {}, {}}})
        for (const BlackListRow& row : blackListRows(db(), scope))
            expected.append(QJsonObject{{u"building"_s, row.building},
                                        {u"room"_s, row.room},
                                        {u"staffId"_s, row.staffId},
                                        {u"staffName"_s, row.staffName},
                                        {u"cardType"_s, row.cardType},
                                        {u"cardNumber"_s, row.cardNo},
                                        {u"issueTime"_s, isoTime(row.issueTime)},
                                        {u"checkIn"_s, isoTime(row.checkIn)},
                                        {u"checkOut"_s, isoTime(row.checkOut)}});
    // Together the two scopes must yield exactly the five rows added above.
    ASSERT_EQ(expected.size(), 5);

    const CliRun run = cli({u"--json"_s, u"blacklist"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    EXPECT_EQ(document.value(u"cards"_s).toArray(), expected);
    EXPECT_EQ(document.value(u"command"_s).toString(), u"blacklist"_s);
    EXPECT_TRUE(document.value(u"ok"_s).toBool());
    EXPECT_EQ(document.value(u"exitCode"_s).toInt(-1), 0);
    EXPECT_TRUE(document.value(u"messages"_s).isArray());
    // Five top-level fields are expected: cards, command, ok, exitCode and messages. Any extra
    // field fails here.
    EXPECT_EQ(document.size(), 5);
    // Laid out as Qt lays out a document, so that nothing but the order of the top fields changed.
    EXPECT_TRUE(run.out.contains(u"\n        {\n            \"building\": \"Main\",\n"_s))
        << run.out.toStdString();

    // The plain listing: the heading, then a line per row.
    const CliRun plain = cli({u"blacklist"_s});
    ASSERT_EQ(plain.exitCode, 0) << ::testing::PrintToString(plain);
    // One heading line and five rows give six newlines, and the name with the embedded newline
    // adds the seventh.
    EXPECT_EQ(plain.out.count(u'\n'), 1 + 5 + 1) << "the name with a newline spans two lines";
    // This is the master-card row for n = 2. Its building and room are empty, its staff id is id2
    // and its number is 900102, it was issued at 08:02:05, and its check-in and check-out fields
    // at the end are empty.
    EXPECT_TRUE(plain.out.contains(u"\t\tid2\t新客人\tMaster card\t900102\t2024-05-09 08:02:05\t\t\n"_s))
        << plain.out.toStdString();
}

TEST_P(StreamedListingTest, AnEmptyListingAndTheFieldsAfterItStillMakeOneDocument)
{
    // The test expects no records in this 2020 range. The empty array must still be an array, and
    // the fields written after it must still parse as part of one object.
    const QJsonObject log =
        cli({u"--json"_s, u"issue-log"_s, u"--from"_s, u"2020-01-01"_s, u"--to"_s, u"2020-01-02"_s}).json();
    EXPECT_EQ(log.value(u"records"_s), QJsonArray());
    EXPECT_EQ(log.value(u"from"_s).toString(), u"2020-01-01"_s);
    EXPECT_EQ(log.value(u"to"_s).toString(), u"2020-01-02"_s);
    EXPECT_TRUE(log.value(u"ok"_s).toBool());

    // The rooms' totals come after the array.
    const QJsonObject rooms =
        cli({u"--json"_s, u"rooms"_s, u"--building"_s, u"Main"_s, u"--floor"_s, u"1"_s}).json();
    // The total is written after the array and must equal the array's length. The floor's vacant
    // count is expected to be 10.
    EXPECT_EQ(rooms.value(u"rooms"_s).toArray().size(), rooms.value(u"total"_s).toInt(-1));
    EXPECT_EQ(rooms.value(u"vacant"_s).toInt(), 10);
}

FRONTDESK_ON_BOTH_BACKENDS(StreamedListingTest);
