#pragma once

#include <QDate>

#include <optional>

struct CliArguments;

// The days a listing covers (issue-log, openings, alerts): --from and --to, each a day written
// yyyy-MM-dd, invalid when not given.
struct DayOptions
{
    QDate from;
    QDate to;

    // The days given, else the listings' default: the last 31 days and today.
    QDate first(const QDate& today) const { return from.isValid() ? from : today.addDays(-31); }
    QDate last(const QDate& today) const { return to.isValid() ? to : today; }

    // Nothing when a day is given that is no yyyy-MM-dd day.
    static std::optional<DayOptions> read(const CliArguments& args);
};
