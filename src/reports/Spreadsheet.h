#pragma once

#include "ReportTable.h"

#include <QString>

// Writes `table` as a new .xlsx workbook of one worksheet named `sheetName`: the headings in bold in
// the first row, every field of every row below, texts as text and times as dates shown in the
// configured date pattern with the time of day, each column as wide as its widest entry. A sheet
// name the format cannot hold (over 31 characters, or one of []:*?/\) is shortened and those signs
// become "_". False and the library's reason when the file cannot be written.
bool writeSpreadsheet(const QString& path, const QString& sheetName, const ReportTable& table,
                      const QString& datePattern, QString* error);

// The worksheet name writeSpreadsheet() gives a sheet called `name`.
QString spreadsheetSheetName(const QString& name);
