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
