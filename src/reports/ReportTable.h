#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

// The rows a report or a spreadsheet is made of: named fields, each with the heading the operator
// reads, and per row one value per field, a text or a QDateTime (an invalid one is an empty cell).
struct ReportTable
{
    QStringList fields;
    QStringList headings;
    QList<QVariantList> rows;
};
