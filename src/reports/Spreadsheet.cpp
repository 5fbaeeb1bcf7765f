#include "Spreadsheet.h"

#include "core/settings/DatePattern.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Columns are measured in the width of a digit; East Asian letters take two.
double displayWidth(const QString& text)
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        if (!c.isLowSurrogate())
            width += wide ? 2 : 1;
    }
    return width;
}

// The spreadsheet's number format for a date and time: the configured date letters (yyyy, mm, dd
// mean there what they mean in the configuration) and the time of day.
QString numberFormat(const QString& datePattern)
{
    const QString date = datePattern.isEmpty() ? u"yyyy-mm-dd"_s : datePattern;
    return date + u" hh:mm:ss"_s;
}

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
} // namespace

QString spreadsheetSheetName(const QString& name)
{
    QString sheet = name.trimmed();
    for (QChar& c : sheet)
        if (u"[]:*?/\\"_s.contains(c))
            c = u'_';
    // A name may not start or end with an apostrophe either.
    while (sheet.startsWith(u'\''))
        sheet.remove(0, 1);
    sheet = sheet.left(31);
    while (sheet.endsWith(u'\''))
        sheet.chop(1);
    return sheet.isEmpty() ? u"Sheet1"_s : sheet;
}

bool writeSpreadsheet(const QString& path, const QString& sheetName, const ReportTable& table,
                      const QString& datePattern, QString* error)
{
    {
        // The spreadsheet lists guests by name: the file is made, or an older one emptied, readable by
        // the desk's own user only before the workbook writes into it, which keeps the mode it finds.
        QFile owned(path);
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (!owned.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) ||
            !owned.setPermissions(ownerOnly)) {
            *error = owned.errorString();
            return false;
        }
    }
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook) {
        *error = u"the workbook could not be made"_s;
        QFile::remove(path);
        return false;
    }
    std::unique_ptr<lxw_workbook, WorkbookCloser> open(workbook);
    const QByteArray sheetUtf8 = spreadsheetSheetName(sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
    if (!sheet) {
        *error = u"the worksheet could not be named %1"_s.arg(QString::fromUtf8(sheetUtf8));
        return false;
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* when = workbook_add_format(workbook);
    format_set_num_format(when, numberFormat(datePattern).toUtf8().constData());

    const auto fields = lxw_col_t(table.fields.size());
    QList<double> widths(fields, 0);
    lxw_error failed = LXW_NO_ERROR;
    const auto check = [&failed](lxw_error result) {
        if (failed == LXW_NO_ERROR)
            failed = result;
    };
    for (lxw_col_t c = 0; c < fields; ++c) {
        const QString heading = c < table.headings.size() ? table.headings[c] : table.fields[c];
        check(worksheet_write_string(sheet, 0, c, heading.toUtf8().constData(), bold));
        widths[c] = displayWidth(heading);
    }
    const qsizetype dateWidth =
        DatePattern::stamp(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59)), datePattern).size();
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QVariantList& values = table.rows[r];
        const auto row = lxw_row_t(r + 1);
        for (lxw_col_t c = 0; c < fields && c < values.size(); ++c) {
            const QVariant& value = values[c];
            if (value.typeId() == QMetaType::QDateTime) {
                const QDateTime time = value.toDateTime();
                if (!time.isValid())
                    continue;
                const QDate d = time.date();
                const QTime t = time.time();
                lxw_datetime stamp{d.year(), d.month(),  d.day(),
                                   t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                check(worksheet_write_datetime(sheet, row, c, &stamp, when));
                widths[c] = std::max(widths[c], double(dateWidth));
            } else {
                const QString text = value.toString();
                if (text.isEmpty())
                    continue;
                check(worksheet_write_string(sheet, row, c, text.toUtf8().constData(), nullptr));
                widths[c] = std::max(widths[c], displayWidth(text));
            }
        }
    }
    for (lxw_col_t c = 0; c < fields; ++c)
        check(worksheet_set_column(sheet, c, c, std::min(widths[c] + 2, 80.0), nullptr));
    if (failed != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(failed));
        open.reset();
        QFile::remove(path);
        return false;
    }
    // The workbook is written out when it is closed; a file left half-written is no spreadsheet.
    const lxw_error closed = workbook_close(open.release());
    if (closed != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(closed));
        QFile::remove(path);
        return false;
    }
    return true;
}
