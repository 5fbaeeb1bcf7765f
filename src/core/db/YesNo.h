#pragma once

#include <QString>
#include <QVariant>

// Yes/no columns (room.roomtypeA, permission.F1 to F14) are integers holding 1 or 0 on every engine,
// so that a plain comparison such as "F3=1" means the same on SQLite and PostgreSQL.

// A yes/no value inside the program; the columns and the windows' texts are converted at the edge.
enum class YesNo : bool
{
    No = false,
    Yes = true,
};

// A column as read, or the windows' text "True"/"False", by the rules of yesNoIsTrue.
YesNo yesNoOf(const QVariant& value);

// The value to bind for a yes/no column. Bind this, never a bool: PostgreSQL refuses a boolean
// for an integer column.
QVariant yesNoValue(bool yes);

// Reads a yes/no column back. Any non-zero number counts as yes (older files hold -1), as does
// the text "True", "true" or "1"; null, zero and anything else count as no.
bool yesNoIsTrue(const QVariant& value);

// The column as the windows show and compare it: "True" or "False".
QString yesNoText(const QVariant& value);
