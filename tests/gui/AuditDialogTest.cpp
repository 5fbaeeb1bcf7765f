/*
 * Exercises the issued-cards audit window and the openings filter over rows written into the
 * register and the openings table. The file chooser and the desktop opener are replaced by hooks
 * that record what they were asked and answer from fixture fields. Each test sets chosenFile and
 * desktopAnswer before pressing a button, then reads chooserCaptions, opened and the operator
 * messages. The audit tests cover the default one-month range, the type and date choices, the
 * preview's saved PDF, the spreadsheet export, and a layout template with an object missing; the
 * last test covers the filter's defaults, its narrowing and its close.
 */
#include "gui/AuditDialog.h"
#include "FindWidget.h"
#include "ReportReaders.h"
#include "WindowFixture.h"
#include "core/settings/CardTypeNames.h"
#include "gui/FileChooser.h"
#include "gui/OpeningsFilterDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {
// Cards issued around the still clock (2024-05-10 14:30:15), the record windows over them, and the
// file chooser and desktop answered by the test.
class AuditorTest : public WindowFixture
{
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        // The five cards sit around the range boundaries: with the clock on 10 May the default
        // begin is 9 April, so 000003 at 00:00 that day is in and 000004 a second earlier is out,
        // while 000002 lies 30 seconds before the end of 9 May.
        const struct
        {
            QString number, type;
            QDateTime time;
        } issued[] = {
            {u"000001"_s, names.P7, QDateTime(QDate(2024, 5, 10), QTime(9, 0))},
            {u"000002"_s, names.P1, QDateTime(QDate(2024, 5, 9), QTime(23, 59, 30))},
            {u"000003"_s, names.P7, QDateTime(QDate(2024, 4, 9), QTime(0, 0))},
            {u"000004"_s, names.P7, QDateTime(QDate(2024, 4, 8), QTime(23, 59, 59))},
            {u"000005"_s, names.checkOut, QDateTime(QDate(2024, 5, 1), QTime(12, 0))},
        };
        // All five are on room 101 with the same holder, whose name in Chinese characters the PDF
        // check looks for.
        for (const auto& card : issued)
            dm->InsertIssCardRec(card.type, u"101"_s, card.number, card.time, QDateTime(), QDateTime(),
                                 u"ID"_s, u"王小明"_s, u"Desk"_s);
        // Records each caption and answers with chosenFile; an empty chosenFile acts as a
        // cancelled chooser.
        FileChooser::setHook([this](const QString& caption, const QString&) {
            chooserCaptions.append(caption);
            return chosenFile;
        });
        // Records each path handed to the desktop and answers with desktopAnswer; false means no
        // application opened the file.
        Desktop::setHook([this](const QString& path) {
            opened.append(path);
            return desktopAnswer;
        });
    }

    // Both hooks capture this fixture, so they are cleared before it goes; otherwise a later test
    // would call into a destroyed object.
    void TearDown() override
    {
        FileChooser::setHook({});
        Desktop::setHook({});
        WindowFixture::TearDown();
    }

    // Texts of column c from top to bottom; every cell of that column must hold an item.
    static QStringList column(QWidget& window, int c)
    {
        QStringList list;
        QTableWidget* grid = findWidget<QTableWidget>(window, "DBGrid1");
        for (int r = 0; r < grid->rowCount(); ++r)
            list.append(grid->item(r, c)->text());
        return list;
    }

    CardTypeNames names;
    QString chosenFile;
    QStringList chooserCaptions;
    bool desktopAnswer = true;
    QStringList opened;
};
} // namespace

TEST_F(AuditorTest, OpeningListsTheLastMonthNewestFirstAndTheChoicesNarrowIt)
{
    AuditDialog window(*dm, names);
    // Print stays off before show and comes on after it, once the window has listed rows.
    EXPECT_FALSE(findWidget<QPushButton>(window, "btnPrint")->isEnabled());
    window.show();
    EXPECT_EQ(window.windowTitle(), text(TextKey{"Menu", "m7"}));
    QComboBox* types = findWidget<QComboBox>(window, "cmbCardType");
    // Ten entries, with "all" first and the check-out type last.
    ASSERT_EQ(types->count(), 10);
    EXPECT_EQ(types->itemText(0), names.all);
    EXPECT_EQ(types->itemText(9), names.checkOut);
    // The begin date defaults to one month before the clock's 10 May.
    EXPECT_EQ(findWidget<QDateEdit>(window, "dtpBegin")->date(), QDate(2024, 4, 9));
    // Newest first: 000001, 000002, 000005, 000003; 000004 falls before the begin day.
    EXPECT_EQ(column(window, 2), (QStringList{u"000001"_s, u"000002"_s, u"000005"_s, u"000003"_s}));
    // Column 3 shows the issue time to the second.
    EXPECT_EQ(column(window, 3)[1], u"2024-05-09 23:59:30"_s);
    EXPECT_TRUE(findWidget<QPushButton>(window, "btnPrint")->isEnabled());
    EXPECT_TRUE(findWidget<QPushButton>(window, "btnExport")->isEnabled());
    EXPECT_TRUE(findWidget<QPushButton>(window, "btnQuery")->isDefault());

    struct Case
    {
        const char* title;
        int type;
        QDate first, last;
        QStringList expected;
    };
    // Index 7 lists the P7 cards within the range, 000004 being too early; the end day runs to its
    // last second, so 000002 at 23:59:30 appears; a begin after the end gives an empty list rather
    // than a message.
    const Case cases[] = {
        {"a type lists only its own rows",
         7,
         QDate(2024, 4, 9),
         QDate(2024, 5, 10),
         {u"000001"_s, u"000003"_s}},
        {"the check-out card, the tenth entry", 9, QDate(2024, 4, 9), QDate(2024, 5, 10), {u"000005"_s}},
        {"a card at 23:59:30 on the end day is listed",
         0,
         QDate(2024, 5, 9),
         QDate(2024, 5, 9),
         {u"000002"_s}},
        {"begin after end lists nothing", 0, QDate(2024, 5, 10), QDate(2024, 5, 9), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        types->setCurrentIndex(c.type);
        findWidget<QDateEdit>(window, "dtpBegin")->setDate(c.first);
        findWidget<QDateEdit>(window, "dtpEnd")->setDate(c.last);
        findWidget<QPushButton>(window, "btnQuery")->click();
        EXPECT_EQ(column(window, 2), c.expected);
    }
    // None of the queries, the reversed range included, raised a message.
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(AuditorTest, ThePreviewSavesThePdfAndTheExportOpensTheSpreadsheet)
{
    AuditDialog window(*dm, names);
    window.show();

    // The path is chosen without a suffix: the print saves audit.pdf and the export saves
    // audit.xlsx beside it.
    chosenFile = installation.path(u"audit"_s);
    bool previewed = false;
    // Stands in for the preview's modal run: it checks the 5 and 10 mm margins, then triggers
    // SavePdf, whose file name comes from chosenFile.
    Modal::setHook([&](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return int(QDialog::Rejected);
        previewed = true;
        EXPECT_EQ(preview->printer()->pageLayout().margins(QPageLayout::Millimeter), QMarginsF(5, 10, 5, 10));
        QAction* save = preview->findChild<QAction*>(u"SavePdf"_s);
        EXPECT_NE(save, nullptr);
        if (save)
            save->trigger();
        return int(QDialog::Rejected);
    });
    findWidget<QPushButton>(window, "btnPrint")->click();
    ASSERT_TRUE(previewed);
    // The PDF text is collapsed to single spaces, so the title, each listed number and the
    // holder's name are found whatever the line breaks.
    const QString pdf = ReportReaders::pdfText(installation.path(u"audit.pdf"_s)).simplified();
    EXPECT_TRUE(pdf.contains(text(TextKey{"Title", "IssueCardRec"}))) << pdf.toStdString();
    for (const QString& number : column(window, 2))
        EXPECT_TRUE(pdf.contains(number)) << number.toStdString();
    EXPECT_TRUE(pdf.contains(u"王小明"_s)) << pdf.toStdString();

    // The export writes the spreadsheet and passes it to the desktop hook, which records it as
    // opened.
    findWidget<QPushButton>(window, "btnExport")->click();
    const QString xlsx = installation.path(u"audit.xlsx"_s);
    EXPECT_EQ(opened, QStringList{xlsx});
    const QJsonArray rows = ReportReaders::readXlsx(xlsx)[u"rows"_s].toArray();
    // Five rows: one row above the four listed cards, so rows[1] holds 000001 in its third cell.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].toArray()[2].toString(), u"000001"_s);
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'\n').toStdString();

    // No application to open it: the file stays and the operator is told where it is.
    desktopAnswer = false;
    // A new file name, so the file checked below can only come from this second export.
    chosenFile = installation.path(u"second.xlsx"_s);
    findWidget<QPushButton>(window, "btnExport")->click();
    EXPECT_TRUE(QFile::exists(chosenFile));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries()[0].text.contains(chosenFile))
        << messages.texts().join(u'\n').toStdString();

    // Cancelled: nothing written, nothing said.
    messages.clear();
    // An empty answer from the chooser: the export stops with no file and no message.
    chosenFile.clear();
    findWidget<QPushButton>(window, "btnExport")->click();
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(AuditorTest, ATemplateLackingAnObjectIsRefusedWithItsName)
{
    // Renames the MUserID object in the installed Logs.fr3 template; the print has to check the
    // template before any preview opens.
    QFile layout(installation.path(u"Logs.fr3"_s));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    const QByteArray xml = layout.readAll().replace("name=\"MUserID\"", "name=\"Other\"");
    layout.close();
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
    layout.write(xml);
    layout.close();

    AuditDialog window(*dm, names);
    window.show();
    bool previewed = false;
    // The hook runs only if a preview opens, and one must not.
    Modal::setHook([&](QDialog&) {
        previewed = true;
        return int(QDialog::Rejected);
    });
    findWidget<QPushButton>(window, "btnPrint")->click();
    EXPECT_FALSE(previewed);
    ASSERT_EQ(messages.entries().size(), 1);
    // The message gives the template's path and the name of the missing object.
    EXPECT_EQ(
        messages.entries()[0].text,
        text(TextKey{"Message", "MsgTemplateObject"}).arg(installation.path(u"Logs.fr3"_s), u"MUserID"_s));
}

TEST_F(AuditorTest, TheOpeningsFilterQueriesTheHistoryOrLeavesNothing)
{
    // Two identical rows in A 101 late on 10 May, one in B 101 inside the default range, and one
    // in B 102 on 1 March, before that range.
    const struct
    {
        const char* building;
        const char* room;
        QDateTime time;
    } openings[] = {
        {"A", "101", QDateTime(QDate(2024, 5, 10), QTime(23, 59, 30))},
        {"A", "101", QDateTime(QDate(2024, 5, 10), QTime(23, 59, 30))},
        {"B", "101", QDateTime(QDate(2024, 5, 1), QTime(8, 0))},
        {"B", "102", QDateTime(QDate(2024, 3, 1), QTime(8, 0))},
    };
    for (const auto& o : openings)
        db().exec(u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm) "
                  u"VALUES (?,?,?,?,?,?)"_s,
                  {QString::fromLatin1(o.building), QString::fromLatin1(o.room), names.P7, u"000001"_s,
                   u"Holder"_s, db().timeValue(o.time)});

    OpeningsFilterDialog dialog(*dm, names);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), text(TextKey{"Title", "OpeningFilter"}));
    QComboBox* types = findWidget<QComboBox>(dialog, "cmbCardType");
    // Nine type entries here, one fewer than the audit window has.
    ASSERT_EQ(types->count(), 9);
    EXPECT_EQ(types->currentText(), names.all);
    EXPECT_EQ(findWidget<QDateEdit>(dialog, "dtpBegin")->date(), QDate(2024, 4, 9));
    EXPECT_EQ(findWidget<QDateEdit>(dialog, "dtpEnd")->date(), QDate(2024, 5, 10));
    EXPECT_TRUE(findWidget<QPushButton>(dialog, "btnQuery")->isDefault());

    // Querying accepts the dialog; the caller then reads rows() and countText().
    findWidget<QPushButton>(dialog, "btnQuery")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.rows().size(), 2);
    EXPECT_EQ(dialog.countText(), u"Openings: 2"_s);

    OpeningsFilterDialog narrowed(*dm, names);
    narrowed.show();
    // Room 101 and building B together leave only the B 101 row.
    findWidget<QLineEdit>(narrowed, "edtRoomNO")->setText(u"101"_s);
    findWidget<QLineEdit>(narrowed, "edtBuilding")->setText(u"B"_s);
    findWidget<QPushButton>(narrowed, "btnQuery")->click();
    ASSERT_EQ(narrowed.rows().size(), 1);
    EXPECT_EQ(narrowed.rows()[0].building, u"B"_s);

    OpeningsFilterDialog closed(*dm, names);
    closed.show();
    // Close rejects the dialog and leaves rows empty, so a caller has nothing to show.
    findWidget<QPushButton>(closed, "btnClose")->click();
    EXPECT_EQ(closed.result(), QDialog::Rejected);
    EXPECT_TRUE(closed.rows().isEmpty());
}
