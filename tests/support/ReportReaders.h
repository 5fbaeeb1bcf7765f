#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Readers of the reports and spreadsheets that share no code with the program's writers: poppler's
// pdftotext and Python's openpyxl.
namespace ReportReaders {
// The text of a PDF file as pdftotext extracts it, in UTF-8; empty when it cannot be read.
inline QString pdfText(const QString& path, QString* error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pages pdfinfo counts; 0 when it cannot be read.
inline int pdfPages(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return 0;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The spreadsheet as read_xlsx.py describes it (sheets, rows, widths, formats, headerBold); an empty
// object when it cannot be read.
inline QJsonObject readXlsx(const QString& path, QString* error = nullptr)
{
    QProcess process;
    // The system interpreter, which the Debian package of openpyxl is installed for.
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(FRONTDESK_SOURCE_DIR "/tests/support/read_xlsx.py"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}
} // namespace ReportReaders
