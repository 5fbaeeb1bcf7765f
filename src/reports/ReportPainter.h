#pragma once

#include "ReportLayout.h"
#include "ReportTable.h"

class QPagedPaintDevice;

// Paints the report on a paged device, a PDF writer or a printer, as its page layout stands (the
// caller gives it the layout's page, or the operator changed it in the page setup): the title on the
// first page, the page header on every page, one data line per row of `table` (times as the
// configured date pattern shows them) and the page footer with its page numbers. Every data field of
// the layout must be one of the table's fields (checked by the caller). At least one page is painted.
void paintReport(QPagedPaintDevice& device, const ReportLayout& layout, const ReportTable& table,
                 const QString& datePattern);

// The number of pages paintReport() paints for `rows` rows on a page of that layout.
int reportPageCount(const ReportLayout& layout, const QPageLayout& page, qsizetype rows);

// Writes the report to a PDF file; false and the reason when the file cannot be written.
bool writeReportPdf(const QString& path, const ReportLayout& layout, const ReportTable& table,
                    const QString& datePattern, const QString& documentTitle, QString* error);
