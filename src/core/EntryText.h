#pragma once

#include <QString>

// Whether a typed name or number holds characters that change how a listing shows it: control
// characters (line breaks, tabs, terminal escapes), line and paragraph separators, and the
// direction overrides that turn text around. Such an entry is refused where it is typed.
bool hasControlCharacters(const QString& text);
