#pragma once

#include "TextKey.h"

#include <QString>

#include <optional>

class XmlStores;

// A configuration value the program cannot work with, found at start rather than at the first card.
struct SettingProblem
{
    TextKey message;
    // The setting's name and the value found, for the message's %1 and %2.
    QString key;
    QString value;

    QString text(const XmlStores& stores) const;
};

// The longest reader latency the virtual encoder accepts: a card write takes some thirty calls, so a
// few seconds a call already keeps the desk waiting for minutes.
inline constexpr int kMaxSimLatencyMs = 3000;

// MainKey (twelve hexadecimal digits; missing or empty is a problem too), BackupKey (empty, or twelve
// hexadecimal digits) and, for the virtual encoder,
// SimLatencyMs (empty, or whole milliseconds from 0 to kMaxSimLatencyMs).
std::optional<SettingProblem> checkCardSettings(const XmlStores& stores);
