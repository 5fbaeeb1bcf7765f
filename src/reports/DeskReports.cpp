/*
 * Builds the issue-log, opening-record and alert reports as DeskReport values and writes them to
 * PDF or spreadsheet files. Each builder sets the template name, the field list, and headings and
 * rows in field order, then loads the layout. The layout must come after the fields, because
 * loadLayout checks each bound field against them. loadLayout reads the installation's template or
 * the built-in resource, checks its data set, fields and named objects, and puts language texts
 * into those objects. Every failure is thrown as a ReportError carrying a language message.
 */
#include "DeskReports.h"

#include "ReportPainter.h"
#include "Spreadsheet.h"
#include "core/db/DeskContext.h"
#include "core/ops/records/IssueLog.h"
#include "core/ops/records/OpeningAlerts.h"
#include "core/ops/records/OpeningHistory.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Pairs a template object's name with the language text that is put into it.
struct NamedText
{
    const char* object;
    TextKey text;
};

// The named objects of each template and the language texts they receive.
constexpr NamedText kLogsObjects[] = {
    {"MTitle", TextKey{"Title", "IssueCardRec"}}, {"MCardType", TextKey{"label", "lb17"}},
    {"MRoomNO", TextKey{"label", "lb1"}},         {"MCardNO", TextKey{"label", "lb19"}},
    {"MIssueDate", TextKey{"label", "lb18"}},     {"MOperator", TextKey{"label", "lb21"}},
    {"MUserName", TextKey{"label", "lb47"}},      {"MUserID", TextKey{"label", "lb39"}},
    {"MCheckIN", TextKey{"label", "lb24"}},       {"MCheckOut", TextKey{"label", "CheckOut"}},
};
// Each object listed must exist in the opening template; loading fails on the first one that is
// absent.
constexpr NamedText kOpeningsObjects[] = {
    {"MTitle", TextKey{"Title", "OpeningRecords"}}, {"MBuilding", TextKey{"label", "lb0"}},
    {"MRoomNO", TextKey{"label", "lb1"}},           {"MCardType", TextKey{"label", "lb17"}},
    {"MCardNO", TextKey{"label", "lb19"}},          {"MUserName", TextKey{"label", "lb47"}},
    {"MOpeningsDate", TextKey{"label", "lb42"}},
};

// Apart from the title, these are the same texts as alertsReport's headings, so the template's
// captions and the spreadsheet's column titles match.
constexpr NamedText kAlertsObjects[] = {
    {"MTitle", TextKey{"Alerts", "Caption"}},   {"MRule", TextKey{"Alerts", "Rule"}},
    {"MBuilding", TextKey{"label", "lb0"}},     {"MRoomNO", TextKey{"label", "lb1"}},
    {"MCardType", TextKey{"label", "lb17"}},    {"MCardNO", TextKey{"label", "lb19"}},
    {"MUserName", TextKey{"Alerts", "Holder"}}, {"MOpeningsDate", TextKey{"label", "lb42"}},
    {"MOutcome", TextKey{"Alerts", "Outcome"}},
};

const QString kLogsTemplate = u"Logs.fr3"_s;
const QString kAlertsTemplate = u"Alerts.fr3"_s;
const QString kOpeningsTemplate = u"Openings.fr3"_s;
// The data set every template's data line is bound to.
const QString kDataset = u"frxDBDataset1"_s;

// The message text's first placeholder takes the file and the second takes the detail.
QString message(const DeskContext& desk, TextKey key, const QString& file, const QString& detail)
{
    return desk.text(key).arg(file, detail);
}

// The installation's template, or the built-in layout when it has none, with the named objects
// holding their texts.
template <std::size_t N>
ReportLayout loadLayout(const DeskContext& desk, const QString& name, const NamedText (&objects)[N],
                        const QStringList& fields)
{
    // This path appears in every error message below, even when no file exists there and the
    // built-in layout was parsed instead.
    const QString path = desk.installation().templateFile(name);
    QByteArray xml;
    if (QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ReportError(message(desk, TextKey{"Message", "MsgTemplateBad"}, path, file.errorString()));
        xml = file.readAll();
    } else {
        // Read from the application's resources; an absent resource gives an empty array, which
        // goes to the parser like file contents.
        xml = builtInTemplate(name);
    }
    QString reason;
    std::optional<ReportLayout> layout = parseReportLayout(xml, &reason);
    if (!layout)
        throw ReportError(message(desk, TextKey{"Message", "MsgTemplateBad"}, path, reason));
    // A template that names no data set is accepted; one naming another set, compared without
    // regard to case, is refused.
    if (!layout->dataset.isEmpty() && layout->dataset.compare(kDataset, Qt::CaseInsensitive) != 0)
        throw ReportError(message(desk, TextKey{"Message", "MsgTemplateBad"}, path,
                                  u"the data line is bound to %1, not %2"_s.arg(layout->dataset, kDataset)));
    // Fields, like the objects, are found without regard to case.
    for (ReportText& text : layout->masterData.texts) {
        if (text.field.isEmpty())
            continue;
        const auto found = std::find_if(fields.begin(), fields.end(), [&text](const QString& field) {
            return field.compare(text.field, Qt::CaseInsensitive) == 0;
        });
        if (found == fields.end())
            throw ReportError(message(desk, TextKey{"Message", "MsgTemplateBad"}, path,
                                      u"the rows have no field %1"_s.arg(text.field)));
        // The template's spelling is replaced by the field list's, so a template field written
        // roomno binds to RoomNo in the rows.
        text.field = *found;
    }
    for (const NamedText& object : objects) {
        const QString objectName = QString::fromLatin1(object.object);
        ReportText* text = layout->object(objectName);
        if (!text)
            throw ReportError(message(desk, TextKey{"Message", "MsgTemplateObject"}, path, objectName));
        // Only the listed objects receive texts; other objects keep what the template holds.
        text->text = desk.text(object.text);
    }
    return *layout;
}

QString dataFileName(const QString& templateName)
{
    // A Qt resource path, under which the built-in templates are found.
    return u":/install/templates/"_s + templateName;
}
} // namespace

// Empty when the name has no built-in template.
QByteArray builtInTemplate(const QString& templateName)
{
    QFile file(dataFileName(templateName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

DeskReport issueLogReport(const DeskContext& desk, const QList<IssueLogRow>& rows)
{
    DeskReport report;
    report.templateName = kLogsTemplate;
    // The nine fields and the values appended below follow one order, so the n-th value of each
    // row belongs to the n-th field.
    report.table.fields = {u"CardType"_s, u"CardName"_s, u"CardNO"_s,  u"IssueCardTime"_s, u"Operator"_s,
                           u"UserName"_s, u"UserID"_s,   u"CheckIn"_s, u"CheckOut"_s};
    report.table.headings = desk.texts(IssueLogHeadings);
    report.table.rows.reserve(rows.size());
    for (const IssueLogRow& row : rows)
        report.table.rows.append(QVariantList{row.cardType, row.cardName, row.cardNo, row.issueTime,
                                              row.operatorName, row.userName, row.userId, row.checkIn,
                                              row.checkOut});
    report.layout = loadLayout(desk, kLogsTemplate, kLogsObjects, report.table.fields);
    report.title = desk.text(TextKey{"Title", "IssueCardRec"});
    // Here the sheet takes the report title; the other reports use separate sheet texts.
    report.sheetName = report.title;
    report.datePattern = desk.session().datePattern;
    return report;
}

DeskReport openingsReport(const DeskContext& desk, const QList<OpeningRow>& rows)
{
    DeskReport report;
    report.templateName = kOpeningsTemplate;
    // The rows of the card read last carry their record number as the first field; the history has none.
    const bool numbered =
        std::any_of(rows.begin(), rows.end(), [](const OpeningRow& row) { return !row.cardId.isEmpty(); });
    if (numbered) {
        report.table.fields.append(u"CardID"_s);
        report.table.headings.append(desk.text(TextKey{"label", "RecordNo"}));
    }
    report.table.fields += QStringList{u"BuildingName"_s, u"RoomNo"_s,   u"CardType"_s,
                                       u"CardNo"_s,       u"UserName"_s, u"OpeningsTm"_s};
    report.table.headings += desk.texts(OpeningHeadings);
    report.table.rows.reserve(rows.size());
    for (const OpeningRow& row : rows) {
        QVariantList values{row.building, row.room, row.cardType, row.cardNo, row.userName, row.time};
        // Prepended, not appended, so the value lines up with CardID at the front of the field
        // list.
        if (numbered)
            values.prepend(row.cardId);
        report.table.rows.append(values);
    }
    report.layout = loadLayout(desk, kOpeningsTemplate, kOpeningsObjects, report.table.fields);
    report.title = desk.text(TextKey{"Title", "OpeningRecords"});
    report.sheetName = desk.text(TextKey{"Title", "records"});
    report.datePattern = desk.session().datePattern;
    return report;
}

DeskReport alertsReport(const DeskContext& desk, const QList<OpeningAlert>& alerts)
{
    DeskReport report;
    report.templateName = kAlertsTemplate;
    report.table.fields = {u"Rule"_s,   u"BuildingName"_s, u"RoomNo"_s,     u"CardType"_s,
                           u"CardNo"_s, u"UserName"_s,     u"OpeningsTm"_s, u"Outcome"_s};
    report.table.headings = {desk.text(TextKey{"Alerts", "Rule"}), desk.text(TextKey{"label", "lb0"}),
                             desk.text(TextKey{"label", "lb1"}),   desk.text(TextKey{"label", "lb17"}),
                             desk.text(TextKey{"label", "lb19"}),  desk.text(TextKey{"Alerts", "Holder"}),
                             desk.text(TextKey{"label", "lb42"}),  desk.text(TextKey{"Alerts", "Outcome"})};
    // Read once rather than per alert; each row's outcome is one of these two texts, chosen by
    // refused.
    const QString opened = desk.text(TextKey{"Alerts", "Opened"});
    const QString refused = desk.text(TextKey{"Alerts", "Refused"});
    report.table.rows.reserve(alerts.size());
    // Rule values are the language text for each alert's kind, not the kind itself.
    for (const OpeningAlert& alert : alerts)
        report.table.rows.append(QVariantList{desk.text(alertKindText(alert.kind)), alert.building,
                                              alert.room, alert.cardType, alert.cardNo, alert.holder,
                                              alert.time, alert.refused ? refused : opened});
    report.layout = loadLayout(desk, kAlertsTemplate, kAlertsObjects, report.table.fields);
    report.title = desk.text(TextKey{"Alerts", "Caption"});
    report.sheetName = desk.text(TextKey{"Alerts", "Sheet"});
    report.datePattern = desk.session().datePattern;
    return report;
}

void writePdf(const DeskContext& desk, const DeskReport& report, const QString& path)
{
    QString reason;
    // The PDF uses the title, while writeXlsx below uses the sheet name instead. The message's
    // placeholders take the path and the writer's reason.
    if (!writeReportPdf(path, report.layout, report.table, report.datePattern, report.title, &reason))
        throw ReportError(desk.text(TextKey{"Message", "MsgFileNotWritten"}).arg(path, reason));
}

void writeXlsx(const DeskContext& desk, const DeskReport& report, const QString& path)
{
    QString reason;
    // Same failure message as writePdf, so either format reports a file it could not write in the
    // same way.
    if (!writeSpreadsheet(path, report.sheetName, report.table, report.datePattern, &reason))
        throw ReportError(desk.text(TextKey{"Message", "MsgFileNotWritten"}).arg(path, reason));
}
