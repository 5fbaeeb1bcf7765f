#include "DatePattern.h"

using namespace Qt::StringLiterals;

QString DatePattern::qtFormat(const QString& configured)
{
    QString result;
    const QString pattern = configured.isEmpty() ? u"yyyy-mm-dd"_s : configured;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c.toLower())
            ++run;
        const QChar lower = c.toLower();
        QString piece = pattern.mid(i, run);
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

QString DatePattern::stamp(const QDateTime& time, const QString& configured)
{
    if (!time.isValid())
        return {};
    return time.date().toString(qtFormat(configured)) + u' ' + time.time().toString(u"HH:mm:ss"_s);
}
