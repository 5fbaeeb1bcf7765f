/*
 * Checks the openings command of frontdesk-cli against seeded history. SetUp writes five
 * AllOpenings rows, one an exact duplicate and one from March, plus two rows in the openings table
 * that the last-card listing reads. Each test then runs the command with filters, exports or wrong
 * usage and compares what comes back. numbers turns a JSON listing into its card numbers in order,
 * which most cases compare.
 */
#include "CliFixture.h"
#include "ReportReaders.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
class OpeningsCliTest : public CliFixture
{
protected:
    // When the base setup skips the test, there is nothing to seed.
    void SetUp() override
    {
        CliFixture::SetUp();
        if (IsSkipped())
            return;
        // Rows one and two are identical, and the plain listing shows 000001 once, so the history
        // collapses exact repeats. The March row is outside the default window and the April row
        // inside it. 23:59:30 tests the last seconds of a day.
        const struct
        {
            const char* building;
            const char* room;
            const char* type;
            const char* number;
            const char* time;
        } rows[] = {
            {"Main", "101", "Guest card", "000001", "2024-05-10 09:00:00"},
            {"Main", "101", "Guest card", "000001", "2024-05-10 09:00:00"},
            {"Main", "102", "Master card", "000002", "2024-05-10 23:59:30"},
            {"Annex", "101", "Guest card", "000003", "2024-04-20 07:00:00"},
            {"Annex", "101", "Guest card", "000004", "2024-03-01 07:00:00"},
        };
        // Times go through timeValue so each backend stores them in its own form.
        for (const auto& row : rows)
            db().exec(
                u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm) "
                u"VALUES (?,?,?,?,?,?)"_s,
                {QString::fromLatin1(row.building), QString::fromLatin1(row.room),
                 QString::fromLatin1(row.type), QString::fromLatin1(row.number), u"Holder"_s,
                 db().timeValue(
                     QDateTime::fromString(QString::fromLatin1(row.time), u"yyyy-MM-dd HH:mm:ss"_s))});
        // Card 000001 at 09:01 and 09:02 with CardID 1 and 2: the rows the last-card listing
        // reads, kept apart from the history.
        for (int id = 1; id <= 2; ++id)
            db().exec(u"INSERT INTO openings (CardID, BuildingName, RoomNo, CardType, CardNo, UserName, "
                      u"OpeningsTm) "
                      u"VALUES (?,?,?,?,?,?,?)"_s,
                      {QString::number(id), u"Main"_s, u"101"_s, u"Guest card"_s, u"000001"_s, u"Holder"_s,
                       db().timeValue(QDateTime(QDate(2024, 5, 10), QTime(9, id)))});
    }

    // The card numbers of the rows listed, in order.
    static QStringList numbers(const CliRun& run)
    {
        QStringList list;
        for (const QJsonValue record : run.json()[u"records"_s].toArray())
            list.append(record[u"cardNumber"_s].toString());
        return list;
    }
};
} // namespace

TEST_P(OpeningsCliTest, TheHistoryAndTheLastCardAreListedAsTheWindowListsThem)
{
    // Rows come ordered by building and room (Annex before Main, 101 before 102), with the
    // duplicate shown once and a footer counting 3 rows.
    const CliRun plain = cli({u"openings"_s});
    ASSERT_EQ(plain.exitCode, 0) << ::testing::PrintToString(plain);
    EXPECT_EQ(
        plain.outLines(),
        (QStringList{u"Building\tRoom No.\tCard type\tCard No.\tUser name\tOpening time"_s,
                     u"Annex\t101\tGuest card\t000003\tHolder\t2024-04-20 07:00:00"_s,
                     u"Main\t101\tGuest card\t000001\tHolder\t2024-05-10 09:00:00"_s,
                     u"Main\t102\tMaster card\t000002\tHolder\t2024-05-10 23:59:30"_s, u"Openings: 3"_s}))
        << ::testing::PrintToString(plain);

    struct Case
    {
        const char* title;
        QStringList arguments;
        QStringList expected;
    };
    // Once --from reaches back to January, both Annex rows appear, 000003 ahead of the older
    // 000004. A quote in a building name matches nothing rather than every row. A start after the
    // end gives an empty list with exit 0.
    const Case cases[] = {
        {"a room alone, in every building",
         {u"--room"_s, u"101"_s, u"--from"_s, u"2024-01-01"_s},
         {u"000003"_s, u"000004"_s, u"000001"_s}},
        {"building and room together", {u"--building"_s, u"Main"_s, u"--room"_s, u"101"_s}, {u"000001"_s}},
        {"one type", {u"--type"_s, u"Master card"_s}, {u"000002"_s}},
        {"the all entry is every type", {u"--type"_s, u"All"_s}, {u"000003"_s, u"000001"_s, u"000002"_s}},
        {"a quote in the building is only text", {u"--building"_s, u"Main' OR '1'='1"_s}, {}},
        {"begin after end", {u"--from"_s, u"2024-05-10"_s, u"--to"_s, u"2024-05-09"_s}, {}},
        {"the last card", {u"--last-card"_s}, {u"000001"_s, u"000001"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CliRun run = cli(QStringList{u"--json"_s, u"openings"_s} + c.arguments);
        ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        EXPECT_EQ(numbers(run), c.expected) << ::testing::PrintToString(run);
    }
    // Unlike the history, the last-card rows are not collapsed, and the first one listed has
    // recordNumber 1.
    const CliRun last = cli({u"--json"_s, u"openings"_s, u"--last-card"_s});
    EXPECT_EQ(last.json()[u"records"_s].toArray()[0][u"recordNumber"_s].toString(), u"1"_s);
}

TEST_P(OpeningsCliTest, PdfAndSpreadsheetHoldEveryRowOfTheListing)
{
    const QString pdf = installation.path(u"openings.pdf"_s);
    const QString xlsx = installation.path(u"openings.xlsx"_s);
    const CliRun run = cli({u"--json"_s, u"openings"_s, u"--pdf"_s, pdf, u"--xlsx"_s, xlsx});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_EQ(run.json()[u"pdf"_s].toString(), pdf);
    // Compared after simplified(), so each report line reads as single spaces between cells.
    const QString report = ReportReaders::pdfText(pdf).simplified();
    EXPECT_TRUE(report.contains(text(TextKey{"Title", "OpeningRecords"}))) << report.toStdString();
    EXPECT_TRUE(report.contains(u"Main 102 Master card 000002 Holder 2024-05-10 23:59:30"_s))
        << report.toStdString();
    EXPECT_TRUE(report.contains(u"Annex 101 Guest card 000003 Holder 2024-04-20 07:00:00"_s))
        << report.toStdString();
    // The spreadsheet has 4 rows: a header plus the 3 listed rows. Its last row ends with a cell
    // typed as a date and time.
    const QJsonArray rows = ReportReaders::readXlsx(xlsx)[u"rows"_s].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].toArray(),
              QJsonArray::fromStringList({u"Main"_s, u"102"_s, u"Master card"_s, u"000002"_s, u"Holder"_s,
                                          u"datetime:2024-05-10T23:59:30"_s}));

    // The issued-card log writes its own report and spreadsheet.
    db().exec(u"INSERT INTO IssCardRec (CardType, CardName, CardNO, IssueCardTime, Operator, UserName) "
              u"VALUES (?,?,?,?,?,?)"_s,
              {u"Guest card"_s, u"101"_s, u"424242"_s,
               db().timeValue(QDateTime(QDate(2024, 5, 9), QTime(8, 0))), u"Administrator"_s, u"Anna"_s});
    // The inserted issue record is the only one, so it is row 1 after the header, with its card
    // number in column 2. The sheet is named by the IssueCardRec title text.
    const QString logPdf = installation.path(u"log.pdf"_s);
    const QString logXlsx = installation.path(u"log.xlsx"_s);
    const CliRun log = cli({u"issue-log"_s, u"--pdf"_s, logPdf, u"--xlsx"_s, logXlsx});
    ASSERT_EQ(log.exitCode, 0) << ::testing::PrintToString(log);
    EXPECT_TRUE(
        ReportReaders::pdfText(logPdf).simplified().contains(u"Guest card 101 424242 2024-05-09 08:00:00"_s));
    const QJsonObject book = ReportReaders::readXlsx(logXlsx);
    EXPECT_EQ(book[u"sheets"_s].toArray(), QJsonArray{text(TextKey{"Title", "IssueCardRec"})});
    EXPECT_EQ(book[u"rows"_s].toArray()[1].toArray()[2].toString(), u"424242"_s);
}

TEST_P(OpeningsCliTest, RefusalsAndWrongUsage)
{
    // Operator 7 holds only F2, which is not enough to list openings: exit 3 with Msg34.
    installation.addOperator(u"7"_s, u"Night"_s, u"night-password"_s, {u"F2"_s});
    const CliRun noRight = cli({u"openings"_s}, u"7"_s, u"night-password"_s);
    EXPECT_EQ(noRight.exitCode, 3) << ::testing::PrintToString(noRight);
    EXPECT_TRUE(noRight.err.contains(text(TextKey{"Message", "Msg34"}))) << ::testing::PrintToString(noRight);

    // Each of these is wrong usage and ends with 2: --last-card with a filter, a date in dotted
    // form, an empty --pdf= and a stray argument.
    for (const QStringList& arguments :
         {QStringList{u"openings"_s, u"--last-card"_s, u"--room"_s, u"101"_s},
          QStringList{u"openings"_s, u"--from"_s, u"10.05.2024"_s}, QStringList{u"issue-log"_s, u"--pdf="_s},
          QStringList{u"openings"_s, u"extra"_s}}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString() << ::testing::PrintToString(run);
    }

    // The report layout is rewritten with its MCardNO field renamed. The PDF export then refuses
    // with exit 3, names the missing field and leaves no file behind.
    QFile layout(installation.path(u"Openings.fr3"_s));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    const QByteArray xml = layout.readAll().replace("name=\"MCardNO\"", "name=\"Other\"");
    layout.close();
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
    layout.write(xml);
    layout.close();
    const QString pdf = installation.path(u"refused.pdf"_s);
    const CliRun refused = cli({u"openings"_s, u"--pdf"_s, pdf});
    EXPECT_EQ(refused.exitCode, 3) << ::testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains(u"MCardNO"_s)) << ::testing::PrintToString(refused);
    EXPECT_FALSE(QFile::exists(pdf));
}

FRONTDESK_ON_BOTH_BACKENDS(OpeningsCliTest);
