#pragma once

#include <QString>

#include <functional>

class TDm;

// The outcome of one try at the login.
struct LoginAttempt
{
    enum class Result
    {
        LoggedIn, // the session holds the operator
        Refused,  // wrong operator or password (Msg33); recorded as a failed login
        TooSoon,  // the operator's wait after wrong passwords has not run out; nothing was checked
    };
    Result result = Result::Refused;
    // Seconds to wait before the next try for this operator is examined; 0 when there is none.
    int waitSeconds = 0;
};

// Wrong passwords in a row that cost nothing; each further one makes the next try wait longer.
inline constexpr int kFreeLoginFailures = 5;
inline constexpr int kMaxLoginWaitSeconds = 30;

// The wait before the next try after this many wrong passwords in a row.
int loginDelaySeconds(int failuresInARow);

// Seconds still to wait, at the clock's now, before a try for this operator ID is examined.
// Throws DatabaseError.
int loginWaitSeconds(TDm& dm, const QString& staffId);

// Checks the operator and password against the staff table; on success the session holds the
// operator. Leading and trailing blanks of both are ignored. A failure leaves the session as it was,
// is recorded with the ID typed and the time, and takes as long whether the operator exists or not.
// Throws DatabaseError when the database fails, which is never reported as a wrong password.
// A try that comes before the operator's wait has run out is TooSoon; with `waitOut`, it is handed
// the seconds left, which it lets pass (the command line sleeps), and the try is then examined.
LoginAttempt attemptLogin(TDm& dm, const QString& staffId, const QString& password,
                          const std::function<void(int seconds)>& waitOut = {});

// attemptLogin() for callers that need only whether the operator is logged in.
bool loginOperator(TDm& dm, const QString& staffId, const QString& password);
