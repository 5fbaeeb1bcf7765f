/*
 * Provides the system clock cut to whole seconds, and pins TZ to the system's zone file once.
 */
#include "Clock.h"

#include <QFileInfo>

QDateTime SystemClock::now() const
{
    QDateTime t = QDateTime::currentDateTime();
    // Dropping the milliseconds makes two reads within the same second compare equal, so
    // 10:15:07.842 becomes 10:15:07.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

void settleLocalTimeZone()
{
    // Does nothing when TZ is already set or the system has no /etc/localtime; a leading colon in
    // TZ names a zone file.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
}
