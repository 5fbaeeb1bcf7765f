#include "core/ops/operators/Login.h"

#include "core/Clock.h"
#include "core/db/PasswordHash.h"
#include "core/db/TDm.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// A hash of a random password nobody knows, made with the cost every stored hash has: an unknown
// operator is checked against it, so the answer takes as long as a wrong password would.
const QString kNobody =
    u"$argon2id$v=19$m=65536,t=2,p=1$WjBLA3tXhlm1eWktP01edw$9Li6gfGOtNriSA2cUgxOO+lplEQAYycX8fsA0apJI3Y"_s;

struct Streak
{
    int failures = 0;
    QDateTime last;
};

Streak currentStreak(TDm& dm, const QString& id)
{
    QSqlQuery row = dm.db().exec(
        u"SELECT count(*), max(failed_at) FROM login_failures WHERE staff_ID=? AND in_streak=1"_s, {id});
    Streak streak;
    if (row.next()) {
        streak.failures = row.value(0).toInt();
        streak.last = Database::toTime(row.value(1));
    }
    return streak;
}

int remainingWait(TDm& dm, const Streak& streak)
{
    const int delay = loginDelaySeconds(streak.failures);
    if (delay == 0 || !streak.last.isValid())
        return 0;
    const qint64 passed = streak.last.secsTo(dm.clock().now());
    // A clock set back must not lock an operator out for longer than one full wait.
    return static_cast<int>(std::clamp<qint64>(delay - passed, 0, delay));
}
} // namespace

int loginDelaySeconds(int failuresInARow)
{
    if (failuresInARow < kFreeLoginFailures)
        return 0;
    return std::min(2 * (failuresInARow - kFreeLoginFailures + 1), kMaxLoginWaitSeconds);
}

int loginWaitSeconds(TDm& dm, const QString& staffId)
{
    const QString id = staffId.trimmed();
    if (id.isEmpty() || !dm.connected())
        return 0;
    return remainingWait(dm, currentStreak(dm, id));
}

LoginAttempt attemptLogin(TDm& dm, const QString& staffId, const QString& password,
                          const std::function<void(int seconds)>& waitOut)
{
    const QString id = staffId.trimmed();
    const QString typed = password.trimmed();
    LoginAttempt attempt;
    if (id.isEmpty() || !dm.connected())
        return attempt;
    const Streak streak = currentStreak(dm, id);
    if (const int wait = remainingWait(dm, streak); wait > 0 && waitOut) {
        waitOut(wait);
    } else if (wait > 0) {
        attempt.result = LoginAttempt::Result::TooSoon;
        attempt.waitSeconds = wait;
        return attempt;
    }

    QSqlQuery row = dm.db().exec(u"SELECT staff_name, staff_passwrd FROM staff WHERE staff_ID=?"_s, {id});
    const bool found = row.next();
    const QString stored = found ? row.value(1).toString() : QString();
    const bool hashed = stored.startsWith(u"$argon2id$"_s);
    // Exactly one hash check whatever is stored, so the time taken says nothing about the operator.
    const bool matches = verifyPassword(hashed ? stored : kNobody, typed) && hashed;
    if (matches) {
        // Only a streak to end needs the write lock: a login does not wait for another desk's card.
        if (streak.failures > 0)
            dm.db().exec(u"UPDATE login_failures SET in_streak=0 WHERE staff_ID=? AND in_streak=1"_s, {id});
        dm.session().CurrentStaffID = id;
        dm.session().CurrentStaffName = row.value(0).toString();
        attempt.result = LoginAttempt::Result::LoggedIn;
        return attempt;
    }
    dm.db().exec(u"INSERT INTO login_failures (staff_ID, failed_at, in_streak) VALUES (?, ?, 1)"_s,
                 {id, dm.db().timeValue(dm.clock().now())});
    attempt.waitSeconds = loginDelaySeconds(currentStreak(dm, id).failures);
    return attempt;
}

bool loginOperator(TDm& dm, const QString& staffId, const QString& password)
{
    return attemptLogin(dm, staffId, password).result == LoginAttempt::Result::LoggedIn;
}
