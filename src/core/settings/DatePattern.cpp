/*
 * Turns the configured date pattern (y, m, d for the date; h, n, s for the time) into a Qt format,
 * checks whether a pattern can be printed, and writes time stamps. qtFormat is the shared first
 * step: stamp() runs it on every call, while Stamper runs it once and splits its result into
 * pieces that it writes digit by digit. Stamper falls back to QDate::toString when a piece is a
 * field it cannot write. Every stamp ends with a blank and the time as HH:mm:ss.
 */
#include "DatePattern.h"

#include "core/EntryText.h"

using namespace Qt::StringLiterals;

QString DatePattern::qtFormat(const QString& configured)
{
    QString result;
    // An empty setting means the default pattern.
    const QString pattern = configured.isEmpty() ? u"yyyy-mm-dd"_s : configured;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype run = 1;
        // Runs are compared without case, so "yYyy" is one run of four and keeps its length.
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        QString piece = pattern.mid(i, run);
        // Example: "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy HH:mm". Here mm turns into MM, hh into
        // HH, nn into mm, and the dots, blank and colon pass through unchanged.
        if (lower == u'm')
            piece = QString(run, u'M');
        else if (lower == u'n')
            piece = QString(run, u'm');
        else if (lower == u'h')
            piece = QString(run, u'H');
        else if (lower == u'y' || lower == u'd' || lower == u's')
            piece = QString(run, lower);
        else if (c.isLetter())
            piece = u'\'' + piece + u'\'';
        result += piece;
        i += run;
    }
    return result;
}

bool DatePattern::printable(const QString& configured)
{
    const QString pattern = configured.trimmed();
    if (pattern.isEmpty())
        return true;
    // A quote would turn the letters after it into text, and a line break would split a listing.
    if (pattern.contains(u'\'') || hasControlCharacters(pattern))
        return false;
    int years = 0;
    int months = 0;
    int days = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar lower = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower)
            ++run;
        i += run;
        // A year run must be 2 or 4 long, and a month run up to 4 (names included). A day run of 3
        // or 4 is a weekday name and is not counted as the day. Example: "ddd dd.mm.yy" gives one
        // year, one month and one day, so it is accepted.
        if (lower == u'y') {
            if (run != 2 && run != 4)
                return false;
            ++years;
        } else if (lower == u'm') {
            if (run > 4)
                return false;
            ++months;
        } else if (lower == u'd') {
            if (run > 4)
                return false;
            if (run <= 2)
                ++days;
        } else if (lower == u'h' || lower == u'n' || lower == u's') {
            return false;
        }
    }
    // Each field must appear exactly once. "dd/mm" fails with no year, and "dd-mm-yyyy dd" fails
    // with two days.
    return years == 1 && months == 1 && days == 1;
}

QString DatePattern::stamp(const QDateTime& time, const QString& configured)
{
    if (!time.isValid())
        return {};
    // Only the date follows the pattern; the time always comes after it as HH:mm:ss.
    return time.date().toString(qtFormat(configured)) + u' ' + time.time().toString(u"HH:mm:ss"_s);
}

DatePattern::Stamper::Stamper(const QString& configured) : m_qtFormat(qtFormat(configured))
{
    // The Qt format as qtFormat writes it: runs of y, M, d (and time letters), letters quoted, and any
    // other character as itself.
    // A quote in the configured pattern would change how Qt reads the quoted letters around it.
    if (configured.contains(u'\''))
        m_general = true;
    const QString& format = m_qtFormat;
    // In the general case m_pieces stays empty, and every date goes through QDate::toString.
    if (m_general)
        return;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Quoted text as Qt reads it: two quotes in a row are one quote character, inside quoted
            // text too (so 'a''b' is a'b); an unclosed quote runs to the end.
            QString text;
            qsizetype j = i + 1;
            if (j < format.size() && format.at(j) == u'\'') {
                m_pieces.append({Field::Text, u"'"_s});
                i = j + 1;
                continue;
            }
            for (; j < format.size(); ++j) {
                if (format.at(j) != u'\'') {
                    text += format.at(j);
                } else if (j + 1 < format.size() && format.at(j + 1) == u'\'') {
                    text += u'\'';
                    ++j;
                } else {
                    break;
                }
            }
            m_pieces.append({Field::Text, text});
            // This step skips the closing quote. An unclosed quote leaves j at the end, which ends
            // the loop.
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        Field field = Field::Text;
        // Only yyyy, yy, M, MM, d and dd become fields. Any other letter run (a three-letter year,
        // month or weekday names, H, m, s) switches to the general path. Example: "dd.MM.yyyy"
        // gives Day2, ".", Month2, ".", Year4.
        if (c == u'y' && run == 4)
            field = Field::Year4;
        else if (c == u'y' && run == 2)
            field = Field::Year2;
        else if (c == u'M' && run <= 2)
            field = run == 2 ? Field::Month2 : Field::Month;
        else if (c == u'd' && run <= 2)
            field = run == 2 ? Field::Day2 : Field::Day;
        else if (c.isLetter()) {
            m_general = true;
            return;
        }
        m_pieces.append({field, field == Field::Text ? format.mid(i, run) : QString()});
        i += run;
    }
}

QString DatePattern::Stamper::operator()(const QDateTime& time) const
{
    return (*this)(TimeParts::of(time));
}

QString DatePattern::Stamper::operator()(const QDate& date, const QTime& time) const
{
    if (!date.isValid())
        return {};
    // The three leading zeros are placeholders that getDate fills with the year, month and day.
    TimeParts parts{0, 0, 0, time.hour(), time.minute(), time.second(), true};
    date.getDate(&parts.year, &parts.month, &parts.day);
    return (*this)(parts);
}

QString DatePattern::Stamper::operator()(const TimeParts& time) const
{
    if (!time.valid)
        return {};
    QString text;
    text.reserve(32);
    // Writes the digits least significant first and then in reverse, padded with zeros to the
    // width. Example: 7 with width 2 is stored as '7','0' and written "07".
    const auto number = [&text](int value, int width) {
        char16_t digits[8];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 8);
        for (; n < width; ++n)
            digits[n] = u'0';
        while (n > 0)
            text += QChar(digits[--n]);
    };
    // A year below 0 or above 9999 also goes through QDate instead of the digit writer.
    if (m_general || time.year < 0 || time.year > 9999) {
        text = QDate(time.year, time.month, time.day).toString(m_qtFormat);
    } else {
        for (const Piece& piece : m_pieces) {
            switch (piece.field) {
            case Field::Text:
                text += piece.text;
                break;
            case Field::Year4:
                number(time.year, 4);
                break;
            case Field::Year2:
                // Keeps the last two digits: 2024 gives 24, and 2005 gives 05.
                number(time.year % 100, 2);
                break;
            case Field::Month:
                number(time.month, 1);
                break;
            case Field::Month2:
                number(time.month, 2);
                break;
            case Field::Day:
                number(time.day, 1);
                break;
            case Field::Day2:
                number(time.day, 2);
                break;
            }
        }
    }
    // The time is written in the same form as stamp() writes it, so both give identical text.
    text += u' ';
    number(time.hour, 2);
    text += u':';
    number(time.minute, 2);
    text += u':';
    number(time.second, 2);
    return text;
}
