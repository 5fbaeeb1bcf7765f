#pragma once

#include <QList>
#include <QString>

// Entries that would forge or turn a listing: an ordinary name with a control character, a line or
// paragraph separator or a direction override inside it. Every name and number the desk stores
// refuses each of them, whichever path it comes by.
struct ForgingText
{
    const char* sentence;
    QString text;
};

inline QList<ForgingText> forgingTexts()
{
    using namespace Qt::StringLiterals;
    return {
        {"a line break starts a row of its own", u"Lobby\n0C\t000\tForged"_s},
        {"a carriage return writes over the row on a terminal", u"Lobby\rForged"_s},
        {"a tab moves the columns", u"Lo\tbby"_s},
        {"a terminal escape colours the listing", u"\x1b[31mLobby"_s},
        {"a next-line control", u"Lobby\u0085Forged"_s},
        {"a line separator", u"Lobby\u2028Forged"_s},
        {"a paragraph separator", u"Lobby\u2029Forged"_s},
        {"a right-to-left override turns the text", u"Lobby\u202Edegrof"_s},
        {"a first-strong isolate", u"\u2068Lobby"_s},
    };
}
