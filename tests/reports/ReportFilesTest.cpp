/*
 * Builds issue-log and openings reports, writes them as PDF and XLSX files in the test
 * installation, and reads the files back through ReportReaders. It reads PDF text and page count,
 * and reads the workbook as a JSON object of sheets, rows, formats, widths and header boldness.
 * The checks cover every field reaching the file, pagination with repeated headers, a template
 * edited on disk, the record-number column kept for the spreadsheet only, a named error for an
 * unwritable path, and owner-only file permissions. ChineseReportFilesTest switches the desk's
 * language before the base setup runs.
 */
#include "DeskFixture.h"
#include "ReportReaders.h"
#include "core/ops/records/IssueLog.h"
#include "core/ops/records/OpeningHistory.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"
#include "reports/ReportPainter.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// All times fall in May 2024; the seconds default to zero.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second));
}

// Three rows that stress the writers: a room list with separators, Chinese text in every name
// field, and a staff card whose user id and stay times are empty or invalid.
QList<IssueLogRow> issuedCards()
{
    return {
        {u"Guest card"_s, u"101|102|"_s, u"123456"_s, at(10, 14, 30, 15), u"Desk"_s, u"Anna Berg"_s,
         u"ID-77"_s, at(10, 14, 0), at(12, 12, 0)},
        {u"客人卡"_s, u"201"_s, u"654321"_s, at(9, 8, 5, 9), u"前台"_s, u"王小明"_s, u"身份证123"_s,
         at(9, 8, 0), at(11, 12, 0)},
        // A staff card has no stay.
        {u"Master card"_s, u"Night porter"_s, u"000777"_s, at(1, 23, 59, 30), u"Desk"_s, u"O'Hara"_s,
         QString(), QDateTime(), QDateTime()},
    };
}

// The text with runs of blanks as one, so that the columns pdftotext lays out compare as words.
QString squeezed(const QString& text)
{
    return QString(text).replace(QRegularExpression(u"\\s+"_s), u" "_s);
}

class ReportFilesTest : public DeskFixture
{
protected:
    ReportFilesTest() : DeskFixture(false, 1) {}

    QString file(const QString& name) const { return installation.path(name); }
};

class ChineseReportFilesTest : public ReportFilesTest
{
protected:
    void SetUp() override
    {
        // The language is set before ReportFilesTest::SetUp, so the desk it prepares already reads
        // Chinese texts, which the PDF test checks with its first assertion.
        FRONTDESK_SKIP_WITHOUT_SERVER();
        installation.setConfig(ConfigKeys::DefaultLang, u"Chinese"_s);
        ReportFilesTest::SetUp();
    }
};
} // namespace

TEST_P(ChineseReportFilesTest, ThePdfHoldsTheTitleTheHeadingsAndEveryFieldOfEveryRowChineseIncluded)
{
    ASSERT_EQ(text(TextKey{"Title", "IssueCardRec"}), u"发卡记录"_s);
    const DeskReport report = issueLogReport(*dm, issuedCards());
    writePdf(*dm, report, file(u"log.pdf"_s));
    QString error;
    // pdfText fills error when it cannot read the file, and the next assertion prints it;
    // squeezing blanks lets a field laid out across padded columns still match as one run of
    // words.
    const QString pdf = squeezed(ReportReaders::pdfText(file(u"log.pdf"_s), &error));
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    EXPECT_TRUE(pdf.contains(u"发卡记录"_s)) << pdf.toStdString();
    for (const QString& heading : report.table.headings)
        EXPECT_TRUE(pdf.contains(heading)) << heading.toStdString() << " in " << pdf.toStdString();
    // Dates are compared as DatePattern::stamp renders them with the session's pattern, so the
    // test holds whatever pattern is configured.
    const QString pattern = dm->session().datePattern;
    for (const IssueLogRow& row : issuedCards()) {
        for (const QString& field :
             QStringList{row.cardType, row.cardName, row.cardNo, row.operatorName, row.userName, row.userId,
                         DatePattern::stamp(row.issueTime, pattern), DatePattern::stamp(row.checkIn, pattern),
                         DatePattern::stamp(row.checkOut, pattern)})
            EXPECT_TRUE(pdf.contains(field)) << field.toStdString() << " in " << pdf.toStdString();
    }
    EXPECT_TRUE(pdf.contains(u"1 of 1"_s)) << pdf.toStdString();
}

TEST_P(ReportFilesTest, ALongReportRunsOverPagesWithTheHeaderOnEachAndEveryRowOnce)
{
    QList<OpeningRow> rows;
    // 250 rows make the report run past two pages; card numbers C00000 to C00249 are padded to one
    // length, so none is a substring of another and each must be counted exactly once.
    for (int i = 0; i < 250; ++i)
        rows.append({QString(), u"Main"_s, QString::number(100 + i), u"Guest card"_s,
                     u"C%1"_s.arg(i, 5, 10, QChar(u'0')), u"Guest %1"_s.arg(i),
                     at(1 + i % 9, i % 24, i % 60)});
    const DeskReport report = openingsReport(*dm, rows);
    writePdf(*dm, report, file(u"openings.pdf"_s));
    // The expected page count comes from the report's own layout, and it must exceed two so that
    // at least one page has a page both before and after it.
    const int pages = reportPageCount(report.layout, report.layout.pageLayout(), rows.size());
    ASSERT_GT(pages, 2);
    EXPECT_EQ(ReportReaders::pdfPages(file(u"openings.pdf"_s)), pages);
    const QString pdf = ReportReaders::pdfText(file(u"openings.pdf"_s));
    EXPECT_EQ(pdf.count(text(TextKey{"Title", "OpeningRecords"})), 1) << "the title on the first page only";
    EXPECT_EQ(pdf.count(text(TextKey{"label", "lb42"})), pages) << "the header on every page";
    for (const OpeningRow& row : rows)
        EXPECT_EQ(pdf.count(row.cardNo), 1) << row.cardNo.toStdString();
    for (int page = 1; page <= pages; ++page)
        EXPECT_TRUE(pdf.contains(u"%1 of %2"_s.arg(page).arg(pages))) << page;
}

TEST_P(ReportFilesTest, AnInstalledTemplateShapesTheReport)
{
    // The installed Openings.fr3 is rewritten in place with a German footer and landscape
    // orientation, and both must show up in the PDF.
    QFile templateFile(file(u"Openings.fr3"_s));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    QByteArray xml = templateFile.readAll();
    templateFile.close();
    xml.replace("[PAGE#] of [TOTALPAGES#]", "Seite [PAGE#] von [TOTALPAGES#]");
    xml.replace("orientation=\"portrait\"", "orientation=\"landscape\"");
    ASSERT_TRUE(templateFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    templateFile.write(xml);
    templateFile.close();

    const DeskReport report = openingsReport(
        *dm, {{QString(), u"A"_s, u"101"_s, u"Guest card"_s, u"000001"_s, u"Holder"_s, at(2, 3, 4)}});
    writePdf(*dm, report, file(u"landscape.pdf"_s));
    EXPECT_TRUE(ReportReaders::pdfText(file(u"landscape.pdf"_s)).contains(u"Seite 1 von 1"_s));
    QProcess info;
    info.start(u"pdfinfo"_s, {file(u"landscape.pdf"_s)});
    // pdfinfo reports the page size in points, and 842 x 595 is A4 on its side.
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(u"842 x 595"_s));
}

TEST_P(ChineseReportFilesTest, TheSpreadsheetHoldsEveryFieldOfEveryRowWithDatesAsDates)
{
    const DeskReport report = issueLogReport(*dm, issuedCards());
    writeXlsx(*dm, report, file(u"log.xlsx"_s));
    QString error;
    const QJsonObject book = ReportReaders::readXlsx(file(u"log.xlsx"_s), &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    EXPECT_EQ(book[u"sheets"_s].toArray(), QJsonArray{text(TextKey{"Title", "IssueCardRec"})});

    const QJsonArray rows = book[u"rows"_s].toArray();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toArray(), QJsonArray::fromStringList(report.table.headings));
    for (const QJsonValue bold : book[u"headerBold"_s].toArray())
        EXPECT_TRUE(bold.toBool());
    // Valid times are expected as typed date cells, which the reader marks with a "datetime:"
    // prefix, and invalid ones, such as the staff card's stay, as empty cells.
    const auto time = [](const QDateTime& t) {
        return t.isValid() ? u"datetime:"_s + t.toString(Qt::ISODate) : QString();
    };
    const QList<IssueLogRow> issued = issuedCards();
    for (qsizetype r = 0; r < issued.size(); ++r) {
        const IssueLogRow& row = issued[r];
        EXPECT_EQ(rows[r + 1].toArray(),
                  QJsonArray::fromStringList({row.cardType, row.cardName, row.cardNo, time(row.issueTime),
                                              row.operatorName, row.userName, row.userId, time(row.checkIn),
                                              time(row.checkOut)}))
            << r;
    }
    // Column D, index 3, holds the issue time; its number format carries the seconds.
    EXPECT_EQ(book[u"formats"_s].toArray()[3].toString(), u"yyyy-mm-dd hh:mm:ss"_s);
    // Each column is as wide as its widest entry: the dates' 19 signs, the Chinese names twice theirs.
    const QJsonObject widths = book[u"widths"_s].toObject();
    EXPECT_GE(widths[u"D"_s].toDouble(), 19);
    EXPECT_GE(widths[u"G"_s].toDouble(), 11);
    EXPECT_LT(widths[u"G"_s].toDouble(), 20);
}

// Openings that carry a record number, as the last-card listing does, add a first RecordNo column
// in the spreadsheet only; the rows keep the given order, so the second one's 03:01 time is in the
// third sheet row.
TEST_P(ReportFilesTest, TheLastCardsSpreadsheetListsTheRecordNumbersTheReportLeavesOut)
{
    const QList<OpeningRow> rows{
        {u"1"_s, u"A"_s, u"101"_s, u"Guest card"_s, u"000001"_s, u"Holder"_s, at(2, 3, 4)},
        {u"2"_s, u"A"_s, u"101"_s, u"Guest card"_s, u"000001"_s, u"Holder"_s, at(2, 3, 1)},
    };
    const DeskReport report = openingsReport(*dm, rows);
    writeXlsx(*dm, report, file(u"last.xlsx"_s));
    const QJsonObject book = ReportReaders::readXlsx(file(u"last.xlsx"_s));
    EXPECT_EQ(book[u"sheets"_s].toArray(), QJsonArray{text(TextKey{"Title", "records"})});
    const QJsonArray sheetRows = book[u"rows"_s].toArray();
    ASSERT_EQ(sheetRows.size(), 3);
    EXPECT_EQ(sheetRows[0].toArray()[0].toString(), text(TextKey{"label", "RecordNo"}));
    EXPECT_EQ(sheetRows[2].toArray(),
              QJsonArray::fromStringList({u"2"_s, u"A"_s, u"101"_s, u"Guest card"_s, u"000001"_s, u"Holder"_s,
                                          u"datetime:2024-05-02T03:01:00"_s}));
    writePdf(*dm, report, file(u"last.pdf"_s));
    // The PDF built from the same report omits that column's heading.
    EXPECT_FALSE(ReportReaders::pdfText(file(u"last.pdf"_s)).contains(text(TextKey{"label", "RecordNo"})));
}

// The folder does not exist, so both writers must throw a ReportError whose text names the path;
// returning normally fails the case.
TEST_P(ReportFilesTest, AFileThatCannotBeWrittenIsReportedNamingIt)
{
    const DeskReport report = issueLogReport(*dm, issuedCards());
    const QString path = file(u"no-such-folder/log"_s);
    for (const bool pdf : {true, false}) {
        try {
            pdf ? writePdf(*dm, report, path + u".pdf"_s) : writeXlsx(*dm, report, path + u".xlsx"_s);
            ADD_FAILURE() << "written";
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
        }
    }
}

// Reports list guests by name: the PDF and the spreadsheet are readable by the desk's user alone,
// also when they replace a file of that name that others could read, and they still read back.
TEST_P(ReportFilesTest, ReportFilesAreReadableByTheDesksUserAlone)
{
    const DeskReport report = issueLogReport(*dm, issuedCards());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString& name : {u"log.pdf"_s, u"log.xlsx"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = file(u"shared-"_s + name);
        // An older file is made readable by group and others first, so the writers must tighten
        // the permissions of a file they replace, not only of a new one.
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older export");
        older.close();
        ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        for (const QString& target : {file(name), path}) {
            name.endsWith(u".pdf"_s) ? writePdf(*dm, report, target) : writeXlsx(*dm, report, target);
            // The User bits describe the running user, who is the owner here, so they are masked
            // out and only the owner, group and other bits are compared.
            EXPECT_EQ(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                      ownerOnly)
                << target.toStdString();
        }
    }
    // Both files must still read back after the permissions change: the PDF's text and the
    // workbook's four rows.
    EXPECT_TRUE(ReportReaders::pdfText(file(u"shared-log.pdf"_s)).contains(u"Anna Berg"_s));
    EXPECT_EQ(ReportReaders::readXlsx(file(u"shared-log.xlsx"_s))[u"rows"_s].toArray().size(), 4);
}

FRONTDESK_ON_BOTH_BACKENDS(ChineseReportFilesTest);
FRONTDESK_ON_BOTH_BACKENDS(ReportFilesTest);
