#pragma once

#include "core/TimeParts.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The configured date pattern (DateFormat) uses the letters yyyy, mm, dd for the date and hh, nn, ss
// for the time, as the configuration file always had them; Qt writes months as MM and minutes as mm.
namespace DatePattern {
// The Qt date format for a configured pattern such as "yyyy-mm-dd".
QString qtFormat(const QString& configured);
// Whether the program can print dates in the pattern: empty (the default, yyyy-mm-dd), or one year
// (yy or yyyy), one month (m to mmmm) and one day (d or dd), letters in either case, with weekday
// names (ddd, dddd) and any other text beside them; no time letters (h, n, s: the time follows the
// date on its own), no quote and no control character.
bool printable(const QString& configured);
// A time as the system shows and records it: the date in the configured pattern, a blank, hh:nn:ss.
QString stamp(const QDateTime& time, const QString& configured);

// The stamp of many times in one pattern, as stamp() writes it: the pattern is read once, and the
// usual year, month and day fields are written digit by digit instead of through QDate::toString.
class Stamper
{
public:
    explicit Stamper(const QString& configured);
    QString operator()(const QDate& date, const QTime& time) const;
    QString operator()(const QDateTime& time) const;
    // Empty when not valid.
    QString operator()(const TimeParts& time) const;

private:
    enum class Field
    {
        Text,
        Year4,
        Year2,
        Month,
        Month2,
        Day,
        Day2,
    };
    struct Piece
    {
        Field field;
        QString text;
    };
    QString m_qtFormat;
    QList<Piece> m_pieces;
    // A field this class does not write (month names, time letters): QDate::toString writes the date.
    bool m_general = false;
};
} // namespace DatePattern
