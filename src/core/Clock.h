#pragma once

#include <QDateTime>

// Every "now" of the program comes from one clock, so that tests can fix and move time.
class Clock
{
public:
    virtual ~Clock() = default;
    // Local date and time, to the second.
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
};

// Reads the system's time zone once for the rest of the process. With TZ unset, the C library looks
// at /etc/localtime again for every local time converted (each stored time read, compared or
// printed), to see whether the system's zone changed: a file-system call per time, which costs more
// than the rest of a listed row. TZ naming that same file keeps the same zone and reads it once; a
// new system zone is then taken at the next start. A TZ already set is left as it is. Call it first
// in main(), before any thread runs.
void settleLocalTimeZone();
