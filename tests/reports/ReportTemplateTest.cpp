/*
 * Checks how reports load their .fr3 layouts from the installation. Each report is built with no
 * rows through refusal(), which turns a thrown ReportError into its text and success into an empty
 * string. writeTemplate overwrites an installed template between builds, so one test can feed the
 * same report many broken layouts in turn. The cases cover the shipped files matching
 * builtInTemplate, the fallback when they are gone, refusal naming a missing object, names matched
 * without case, and layouts refused with their reason.
 */
#include "DeskFixture.h"
#include "core/ops/records/IssueLog.h"
#include "core/ops/records/OpeningAlerts.h"
#include "core/ops/records/OpeningHistory.h"
#include "reports/DeskReports.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {
class ReportTemplateTest : public DeskFixture
{
protected:
    ReportTemplateTest() : DeskFixture(false, 1) {}

    QString templatePath(const QString& name) const { return installation.path(name); }

    void writeTemplate(const QString& name, const QByteArray& xml)
    {
        QFile file(templatePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
    }

    // The text of the refusal, or empty when the report was made.
    QString refusal(const QString& name)
    {
        try {
            // The file name picks the report; any name other than these two builds the openings
            // report.
            if (name == u"Logs.fr3"_s)
                issueLogReport(*dm, {});
            else if (name == u"Alerts.fr3"_s)
                alertsReport(*dm, {});
            else
                openingsReport(*dm, {});
        } catch (const ReportError& e) {
            return e.text();
        }
        return {};
    }
};
} // namespace

TEST_P(ReportTemplateTest, TheInstallationHoldsTheBuiltInLayoutsAndWithoutThemTheBuiltInOnesAreUsed)
{
    for (const QString& name : {u"Logs.fr3"_s, u"Openings.fr3"_s}) {
        SCOPED_TRACE(name.toStdString());
        QFile installed(templatePath(name));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        // Each shipped template must equal builtInTemplate byte for byte; removing it then forces
        // the builds below onto the built-in layout, whose texts and margins are checked.
        EXPECT_EQ(installed.readAll(), builtInTemplate(name));
        installed.close();
        ASSERT_TRUE(QFile::remove(templatePath(name)));
    }
    DeskReport logs = issueLogReport(*dm, {});
    EXPECT_EQ(logs.layout.object(u"MTitle"_s)->text, text(TextKey{"Title", "IssueCardRec"}));
    EXPECT_EQ(logs.layout.object(u"MCheckOut"_s)->text, text(TextKey{"label", "CheckOut"}));
    // Margins in millimetres, left, top, right, bottom: 5 and 10 for the issue log, 10 all round
    // for openings.
    EXPECT_EQ(logs.layout.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(5, 10, 5, 10));
    DeskReport openings = openingsReport(*dm, {});
    EXPECT_EQ(openings.layout.object(u"MOpeningsDate"_s)->text, text(TextKey{"label", "lb42"}));
    EXPECT_EQ(openings.layout.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    EXPECT_EQ(openings.sheetName, text(TextKey{"Title", "records"}));
}

TEST_P(ReportTemplateTest, ATemplateLackingANamedObjectIsRefusedNamingIt)
{
    const struct
    {
        QString file;
        QStringList objects;
    } reports[] = {
        {u"Logs.fr3"_s,
         {u"MTitle"_s, u"MCardType"_s, u"MRoomNO"_s, u"MCardNO"_s, u"MIssueDate"_s, u"MOperator"_s,
          u"MUserName"_s, u"MUserID"_s, u"MCheckIN"_s, u"MCheckOut"_s}},
        {u"Openings.fr3"_s,
         {u"MTitle"_s, u"MBuilding"_s, u"MRoomNO"_s, u"MCardType"_s, u"MCardNO"_s, u"MUserName"_s,
          u"MOpeningsDate"_s}},
        {u"Alerts.fr3"_s,
         {u"MTitle"_s, u"MRule"_s, u"MBuilding"_s, u"MRoomNO"_s, u"MCardType"_s, u"MCardNO"_s, u"MUserName"_s,
          u"MOpeningsDate"_s, u"MOutcome"_s}},
    };
    for (const auto& report : reports) {
        const QByteArray shipped = builtInTemplate(report.file);
        for (const QString& object : report.objects) {
            SCOPED_TRACE((report.file + u' ' + object).toStdString());
            // Renaming to Other ignores case so it matches the name however the shipped file
            // spells it; the ASSERT_NE proves the name was found, without which the case would
            // test nothing.
            const QByteArray renamed =
                QString::fromUtf8(shipped)
                    .replace(u"name=\""_s + object + u'"', u"name=\"Other\""_s, Qt::CaseInsensitive)
                    .toUtf8();
            ASSERT_NE(renamed, shipped);
            writeTemplate(report.file, renamed);
            const QString refused = refusal(report.file);
            // The message is MsgTemplateObject filled with the template's path and the missing
            // object's name.
            EXPECT_EQ(refused,
                      text(TextKey{"Message", "MsgTemplateObject"}).arg(templatePath(report.file), object))
                << refused.toStdString();
        }
        // Names are found without regard to case.
        writeTemplate(report.file, QString::fromUtf8(shipped).toLower().toUtf8());
        EXPECT_EQ(refusal(report.file), QString()) << report.file.toStdString();
    }
}

TEST_P(ReportTemplateTest, ATemplateThatIsNoLayoutIsRefusedWithTheReason)
{
    // Each bad layout but the first two is the shipped Openings template with one attribute
    // changed, and the reason expected is the value that breaks it.
    const QByteArray shipped = builtInTemplate(u"Openings.fr3"_s);
    const struct
    {
        const char* title;
        QByteArray xml;
        QString reason;
    } cases[] = {
        {"not XML", "<report><page", u"line "_s},
        {"another root", "<layout/>", u"<report>"_s},
        {"a field the rows do not have",
         QByteArray(shipped).replace("field=\"CardNo\"", "field=\"CardNumber\""), u"CardNumber"_s},
        {"another data set", QByteArray(shipped).replace("frxDBDataset1", "frxDBDataset2"),
         u"frxDBDataset2"_s},
        {"a size that is no number", QByteArray(shipped).replace("height=\"5\"", "height=\"five\""),
         u"five"_s},
        {"an unknown page size", QByteArray(shipped).replace("size=\"A4\"", "size=\"A9\""), u"A9"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        writeTemplate(u"Openings.fr3"_s, c.xml);
        const QString refused = refusal(u"Openings.fr3"_s);
        // The message text is built with an empty reason and cut after its first colon, so only
        // the fixed lead is compared and the reason is checked on its own.
        const QString expectedStart =
            text(TextKey{"Message", "MsgTemplateBad"}).arg(templatePath(u"Openings.fr3"_s), QString());
        EXPECT_TRUE(refused.startsWith(expectedStart.left(expectedStart.indexOf(u':') + 1)))
            << refused.toStdString();
        EXPECT_TRUE(refused.contains(c.reason)) << refused.toStdString();
    }
}

FRONTDESK_ON_BOTH_BACKENDS(ReportTemplateTest);
