#pragma once

#include <QDateTime>

// A date and time as its six numbers: what a listing writes, without QDate's calendar arithmetic for
// each field (every field of a QDate is worked out from its day number anew).
struct TimeParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool valid = false;

    static TimeParts of(const QDateTime& time)
    {
        if (!time.isValid())
            return {};
        int y = 0;
        int m = 0;
        int d = 0;
        time.date().getDate(&y, &m, &d);
        const QTime t = time.time();
        return {y, m, d, t.hour(), t.minute(), t.second(), true};
    }
};
