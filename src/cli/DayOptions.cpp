#include "DayOptions.h"

#include "CliArguments.h"

using namespace Qt::StringLiterals;

namespace {
// An invalid day when the option is not given; nothing when it is no day.
std::optional<QDate> dayOption(const CliArguments& args, const QString& option)
{
    if (!args.has(option))
        return QDate();
    const QDate day = QDate::fromString(args.value(option).trimmed(), u"yyyy-MM-dd"_s);
    if (!day.isValid())
        return std::nullopt;
    return day;
}
} // namespace

std::optional<DayOptions> DayOptions::read(const CliArguments& args)
{
    const std::optional<QDate> from = dayOption(args, u"--from"_s);
    const std::optional<QDate> to = dayOption(args, u"--to"_s);
    if (!from || !to)
        return std::nullopt;
    return DayOptions{*from, *to};
}
