// Listings write times without building a QDateTime per value; what they write must still be what the
// QDateTime would have given.

#include "core/db/Database.h"
#include "core/settings/DatePattern.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StoredTimeTest, ReadsAsToTimeAndWritesAsIsoDate)
{
    const QVariant values[] = {
        u"2024-05-10 14:30:15"_s,
        u"0999-01-02 03:04:05"_s, // a year below 1000 keeps its four digits
        u"2024-02-29 23:59:59"_s,
        u"2023-02-29 10:00:00"_s, // no such day
        u"2024-05-10T14:30:15"_s, // another writer's pattern
        u"2024-05-10 14:3x:15"_s,
        u"not a time"_s,
        QVariant(QMetaType::fromType<QString>()),
        QDateTime(QDate(2024, 5, 10), QTime(14, 30, 15, 250)),
    };
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        const QDateTime expected = Database::toTime(value);
        const StoredTime time = StoredTime::read(value);
        EXPECT_EQ(time.toDateTime(), expected);
        EXPECT_EQ(time.isNull(), !expected.isValid());
        EXPECT_EQ(time.isoText(), expected.isValid() ? expected.toString(Qt::ISODate) : QString());
        EXPECT_EQ(time.date(), expected.date());
        EXPECT_EQ(time.time(), expected.time());
    }
}

TEST(StoredTimeTest, StamperWritesWhatStampWrites)
{
    const QString patterns[] = {u"yyyy-mm-dd"_s,     u"dd/mm/yyyy"_s,      u"d.m.yy"_s,
                                u"yyyy年mm月dd日"_s, u"mm-dd-yyyy Week"_s, u"dd mmm yyyy"_s,
                                u"yyyy'mm"_s,        u"yyy-m-d"_s,         QString()};
    const QDateTime times[] = {
        QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0)),
        QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(987, 1, 9), QTime(7, 8, 9)),
        QDateTime(),
    };
    for (const QString& pattern : patterns) {
        const DatePattern::Stamper stamp(pattern);
        for (const QDateTime& time : times) {
            SCOPED_TRACE((pattern + u" "_s + time.toString(Qt::ISODate)).toStdString());
            EXPECT_EQ(stamp(time), DatePattern::stamp(time, pattern));
            EXPECT_EQ(stamp(time.date(), time.time()), DatePattern::stamp(time, pattern));
        }
    }
}
