#pragma once

class QWidget;
class TDm;
struct DeskReport;

// What the print and export buttons of the record windows do with a report.
namespace ReportActions {
// The report in the print preview, on a printer set to the template's page; the preview prints and
// saves the report as a PDF file. Opened through Modal::exec.
void preview(TDm& dm, const DeskReport& report, QWidget* parent);
// The rows as a spreadsheet where the operator chooses, then opened with the desktop's application
// for spreadsheets; when none can be started the file stays and the operator is told where it is.
void exportSpreadsheet(TDm& dm, const DeskReport& report, QWidget* parent);
} // namespace ReportActions
