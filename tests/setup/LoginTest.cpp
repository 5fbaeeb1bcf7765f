/*
 * Exercises attemptLogin and loginWaitSeconds against a real TDm built in a temporary SQLite
 * installation, with a FixedClock and a seeded random source. SetUp gives each test a fresh data
 * module, so failure streaks and login_failures rows never carry over between tests. wrong() and
 * right() wrap attemptLogin for operator 1. The clock moves only when a test advances it, which
 * lets waits be stated in exact seconds. The tests cover what a failure records, how long an
 * unknown operator's check takes, the growing wait after repeated failures, and that a broken
 * table surfaces as an exception.
 */
#include "core/ops/operators/Login.h"
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
class LoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
        // The data module shares this fixture's clock, so clock.advanceSeconds moves the time that
        // login failures are stamped with and that waits are measured against.
        dm = std::make_unique<TDm>(Installation(installation.home()), messages, clock, random);
        ASSERT_TRUE(dm->DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    }

    // Defaults to operator 1, the installation's administrator, so a default call adds to that
    // operator's streak.
    LoginAttempt wrong(const QString& id = u"1"_s) { return attemptLogin(*dm, id, u"not the password"_s); }
    LoginAttempt right()
    {
        return attemptLogin(*dm, u"1"_s, QString::fromLatin1(TestInstallation::kAdminPassword));
    }

    // At the cost of a hotel's hashes: an unknown operator's check against the stand-in hash is timed
    // against a stored hash's.
    TestInstallation installation{false, Backend::Sqlite, PasswordCost::Interactive};
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{3};
    std::unique_ptr<TDm> dm;
};

// Keeps the shortest of three runs, in nanoseconds, because a single run can be slowed by
// scheduling; the minimum is closest to the work's own cost.
qint64 fastestOfThree(const std::function<void()>& work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}
} // namespace

TEST_F(LoginTest, FailedLoginsAreRecordedWithTheOperatorTypedAndTheTime)
{
    EXPECT_EQ(wrong().result, LoginAttempt::Result::Refused);
    clock.advanceSeconds(7);
    EXPECT_EQ(wrong(u" nobody "_s).result, LoginAttempt::Result::Refused);
    QSqlQuery rows = dm->db().exec(u"SELECT staff_ID, failed_at FROM login_failures ORDER BY failed_at"_s);
    QStringList seen;
    while (rows.next())
        seen.append(rows.value(0).toString() + u'@' + Database::toTime(rows.value(1)).toString(Qt::ISODate));
    // The second failure is stamped 7 seconds after the first (14:30:15 + 7 = 14:30:22), and the
    // typed " nobody " is stored trimmed.
    EXPECT_EQ(seen, QStringList({u"1@2024-05-10T14:30:15"_s, u"nobody@2024-05-10T14:30:22"_s}));
    EXPECT_TRUE(dm->session().CurrentStaffID.isEmpty());
}

TEST_F(LoginTest, AnUnknownOperatorTakesAsLongAsAWrongPassword)
{
    // Both are one Argon2id check; without the stand-in hash the unknown one costs a look-up only.
    const qint64 unknown = fastestOfThree([this] { wrong(u"ghost"_s); });
    const qint64 known = fastestOfThree([this] { wrong(u"1"_s); });
    // The unknown operator must cost between half and twice the known one's check; a look-up alone
    // would fall far below half.
    EXPECT_GT(unknown, known / 2) << unknown << " ns against " << known << " ns";
    EXPECT_LT(unknown, known * 2) << unknown << " ns against " << known << " ns";
}

TEST_F(LoginTest, AfterFiveWrongPasswordsEachTryWaitsLongerAndARightOneEndsTheStreak)
{
    // The first kFreeLoginFailures - 1 failures carry no wait; the next one starts the wait at 2
    // seconds.
    for (int i = 1; i <= kFreeLoginFailures - 1; ++i)
        EXPECT_EQ(wrong().waitSeconds, 0) << i;
    EXPECT_EQ(wrong().waitSeconds, 2);
    // Too soon: not even the right password is looked at, and the session stays empty.
    const LoginAttempt early = right();
    EXPECT_EQ(early.result, LoginAttempt::Result::TooSoon);
    EXPECT_EQ(early.waitSeconds, 2);
    EXPECT_EQ(loginWaitSeconds(*dm, u"1"_s), 2);
    EXPECT_TRUE(dm->session().CurrentStaffID.isEmpty());
    // Another operator is not held up by this one's streak.
    EXPECT_EQ(loginWaitSeconds(*dm, u"2"_s), 0);

    clock.advanceSeconds(2);
    EXPECT_EQ(wrong().waitSeconds, 4);
    clock.advanceSeconds(3);
    // The wait of 4 started at the last failure and 3 seconds have passed, so 4 - 3 = 1 second
    // remains.
    EXPECT_EQ(loginWaitSeconds(*dm, u"1"_s), 1);
    clock.advanceSeconds(1);
    EXPECT_EQ(right().result, LoginAttempt::Result::LoggedIn);
    EXPECT_EQ(dm->session().CurrentStaffID, u"1"_s);
    // The successful login cleared the streak, so this failure is again a free one.
    EXPECT_EQ(wrong().waitSeconds, 0);
    // The failures stay on record after the streak has ended.
    EXPECT_EQ(dm->db().scalar(u"SELECT count(*) FROM login_failures WHERE staff_ID='1'"_s).toInt(), 7);
}

TEST_F(LoginTest, GuessingTwentyFivePasswordsTakesMinutesAndAnUnknownOperatorWaitsTheSame)
{
    for (const QString& id : {u"1"_s, u"ghost"_s}) {
        SCOPED_TRACE(id.toStdString());
        qint64 waited = 0;
        const auto sleeper = [&](int seconds) {
            waited += seconds;
            clock.advanceSeconds(seconds);
        };
        // The sleeper stands in for waiting: each wait adds to the total and moves the clock, so
        // the next attempt is no longer too soon.
        for (int i = 0; i < 25; ++i)
            ASSERT_EQ(attemptLogin(*dm, id, u"guess%1"_s.arg(i), sleeper).result,
                      LoginAttempt::Result::Refused);
        // 2, 4, ... 30 seconds, then 30 for every further try.
        EXPECT_EQ(waited, 2 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14) + 30 * 6);
    }
}

// With the staff table renamed, the look-up fails; the login must throw DatabaseError instead of
// reporting Refused, and nobody is logged in.
TEST_F(LoginTest, AFailingDatabaseIsAnErrorNotAWrongPassword)
{
    dm->db().exec(u"ALTER TABLE staff RENAME TO staff_gone"_s);
    EXPECT_THROW(right(), DatabaseError);
    EXPECT_TRUE(dm->session().CurrentStaffID.isEmpty());
}
