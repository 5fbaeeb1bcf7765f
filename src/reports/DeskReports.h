#pragma once

#include "ReportLayout.h"
#include "ReportTable.h"

#include <QList>
#include <QString>

#include <stdexcept>

class DeskContext;
struct IssueLogRow;
struct OpeningRow;
struct OpeningAlert;

// A report that cannot be made: the template cannot be read or lacks a named object, or a file
// cannot be written. what() is the text in the operator's language.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A report ready to be painted or exported: its layout with the named objects holding the
// language's texts, its rows, the worksheet name and the desk's date pattern.
struct DeskReport
{
    QString templateName;
    ReportLayout layout;
    ReportTable table;
    QString title;
    QString sheetName;
    QString datePattern;
};

// The card-issue audit (template "Logs.fr3", worksheet ("Title","IssueCardRec")) and the opening
// records (template "Openings.fr3", worksheet ("Title","records")). Each reads its template from the
// installation folder, or takes the built-in layout when there is no such file; a template that
// cannot be read, lacks one of the report's named text objects or binds a field the rows do not have
// is refused with a ReportError naming the file and what is wrong. The openings' rows of the card read
// last carry their record number, which the spreadsheet lists and the report does not print.
DeskReport issueLogReport(const DeskContext& desk, const QList<IssueLogRow>& rows);
DeskReport openingsReport(const DeskContext& desk, const QList<OpeningRow>& rows);
// The alerts over the opening records (template "Alerts.fr3", worksheet ("Alerts","Sheet")): the rule,
// the lock, the card, its holder, the time and whether the door opened.
DeskReport alertsReport(const DeskContext& desk, const QList<OpeningAlert>& alerts);

// The built-in layout of a template ("Logs.fr3", "Openings.fr3"): the file the installation maker
// writes.
QByteArray builtInTemplate(const QString& templateName);

// Write the report as a PDF file or a spreadsheet; ReportError (in the operator's language, naming
// the file) when the file cannot be written.
void writePdf(const DeskContext& desk, const DeskReport& report, const QString& path);
void writeXlsx(const DeskContext& desk, const DeskReport& report, const QString& path);
