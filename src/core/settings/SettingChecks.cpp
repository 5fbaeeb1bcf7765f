/*
 * Checks the card-layer settings at start and returns the first problem found, or nothing when all
 * pass. SettingProblem::text turns a problem into a message from the language texts.
 */
#include "SettingChecks.h"

#include "ConfigKeys.h"
#include "XmlStores.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString SettingProblem::text(const XmlStores& stores) const
{
    const QString pattern = stores.text(message);
    // When the text has a %2, the key and value fill %1 and %2; otherwise they are appended as
    // "key: value".
    return pattern.contains(u"%2"_s) ? pattern.arg(key, value) : pattern + u' ' + key + u": "_s + value;
}

std::optional<SettingProblem> checkCardSettings(const XmlStores& stores)
{
    // The pattern is anchored, so the value must be exactly twelve hexadecimal digits.
    static const QRegularExpression keyPattern(u"^[0-9A-Fa-f]{12}$"_s);
    for (const QString& name : {ConfigKeys::MainKey, ConfigKeys::BackupKey}) {
        const QString value = stores.config(name);
        // Without the hotel's main key every card would be written with the key every new
        // installation has, which another hotel's desk could read and rewrite.
        const bool required = name == ConfigKeys::MainKey;
        if ((required || !value.isEmpty()) && !keyPattern.match(value).hasMatch())
            return SettingProblem{TextKey{"Message", "MsgBadCardKey"}, name, value};
    }
    const QString backend = stores.config(ConfigKeys::Encoder).toLower();
    // An empty Encoder counts as the virtual encoder, so its latency is checked then too.
    if (backend.isEmpty() || backend == u"sim"_s) {
        const QString latency = stores.config(ConfigKeys::SimLatencyMs);
        bool number = false;
        const int ms = latency.toInt(&number);
        // "abc", "-5" or "3001" fail here; an empty value is accepted.
        if (!latency.isEmpty() && (!number || ms < 0 || ms > kMaxSimLatencyMs))
            return SettingProblem{TextKey{"Message", "MsgBadLatency"}, ConfigKeys::SimLatencyMs, latency};
    }
    return std::nullopt;
}
