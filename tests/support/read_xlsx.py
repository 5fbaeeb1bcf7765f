#!/usr/bin/env python3
"""Reads a spreadsheet with openpyxl, a reader independent of the program's writer, and prints what
the tests check as JSON: the worksheet names, and for the first sheet every cell (times as ISO text
with a "datetime:" prefix), the number formats of the second row and the column widths."""
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        if isinstance(value, datetime.datetime):
            value = "datetime:" + value.isoformat()
        elif value is None:
            value = ""
        else:
            value = str(value)
        cells.append(value)
    rows.append(cells)
widths = {}
for letter, dimension in sheet.column_dimensions.items():
    widths[letter] = dimension.width
formats = [cell.number_format for cell in sheet[2]] if sheet.max_row >= 2 else []
bold = [bool(cell.font.b) for cell in sheet[1]] if sheet.max_row >= 1 else []
print(json.dumps({"sheets": book.sheetnames, "rows": rows, "widths": widths, "formats": formats,
                  "headerBold": bold}, ensure_ascii=False))
