#pragma once

#include <QString>

// A visible text, addressed by (section, key) in the language file. Keys are always written as
// literals, TextKey{"Message", "Msg19"}, so that a test can collect every key the code asks for and
// check that each shipped language file holds it.
struct TextKey
{
    const char* section;
    const char* key;
};

// A message's text with its detail (a name, a count, the database's words): at the text's %1, or
// after it when a language file's text has no %1.
inline QString withDetail(const QString& text, const QString& detail)
{
    if (text.contains(QLatin1StringView("%1")))
        return text.arg(detail);
    return detail.isEmpty() ? text : text + QLatin1Char(' ') + detail;
}
