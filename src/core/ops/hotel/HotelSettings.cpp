/*
 * Checks and stores the four hotel-wide configuration keys and the eight VIP access names through
 * XmlStores. setSetting rejects unknown keys and values that settingRefusal refuses, then stores
 * the trimmed value. A database path that looks like a server is parsed, its password goes to the
 * installation's password file, and only address->stored() is kept. shownSetting passes that path
 * through ServerAddress::display. VIP entries map n to fixed language keys, and only entries 2 to
 * 7 take a new name.
 */
#include "core/ops/hotel/HotelSettings.h"

#include "core/EntryText.h"
#include "core/db/ServerAddress.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/DatePattern.h"
#include "core/settings/XmlStores.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HotelSettings {
const QStringList& keys()
{
    // The static list is built on the first call and shared by every later one.
    static const QStringList list{ConfigKeys::HotelNm, ConfigKeys::DateFormat, ConfigKeys::CheckOutTime,
                                  ConfigKeys::DbasePth};
    return list;
}

bool isSettingKey(const QString& key)
{
    return keys().contains(key);
}

std::optional<TextKey> settingRefusal(const QString& key, const QString& value)
{
    if (key == ConfigKeys::DateFormat && !DatePattern::printable(value))
        return TextKey{"Message", "MsgBadDatePattern"};
    // Control characters are checked after trimming, so leading or trailing whitespace never
    // triggers a refusal.
    if (key == ConfigKeys::HotelNm && hasControlCharacters(value.trimmed()))
        return TextKey{"Message", "MsgControlChars"};
    return std::nullopt;
}

bool setSetting(XmlStores& stores, const QString& key, const QString& value)
{
    if (!isSettingKey(key) || settingRefusal(key, value))
        return false;
    const QString trimmed = value.trimmed();
    // Only server-like paths take this branch; a file path is stored trimmed below.
    if (key == ConfigKeys::DbasePth && ServerAddress::looksLikeServer(trimmed)) {
        const std::optional<ServerAddress> address = ServerAddress::parse(trimmed);
        if (!address) {
            qWarning("settings: not a database server address: %s",
                     qUtf8Printable(ServerAddress::display(trimmed)));
            return false;
        }
        QString error;
        // The password file is written before the configuration, so a failed password save leaves
        // config.xml untouched.
        if (!savePasswordFile(stores.installation().passwordFile(), *address, &error)) {
            qWarning("settings: %s", qUtf8Printable(error));
            return false;
        }
        return stores.setConfig(key, address->stored());
    }
    return stores.setConfig(key, trimmed);
}

QString shownSetting(const XmlStores& stores, const QString& key)
{
    const QString value = stores.config(key);
    // Only DbasePth is filtered; every other key is shown exactly as stored.
    return key == ConfigKeys::DbasePth ? ServerAddress::display(value) : value;
}

TextKey vipAccessKey(int n)
{
    // Literal keys, so that the language check finds every one of them.
    static constexpr TextKey kKeys[kVipAccessCount] = {
        TextKey{"CheckBox", "CheckBox1"}, TextKey{"CheckBox", "CheckBox2"}, TextKey{"CheckBox", "CheckBox3"},
        TextKey{"CheckBox", "CheckBox4"}, TextKey{"CheckBox", "CheckBox5"}, TextKey{"CheckBox", "CheckBox6"},
        TextKey{"CheckBox", "CheckBox7"}, TextKey{"CheckBox", "CheckBox8"},
    };
    // clamp keeps the index in range: n=0 gives CheckBox1, and n=12 gives CheckBox8.
    return kKeys[std::clamp(n, 1, kVipAccessCount) - 1];
}

bool vipAccessEditable(int n)
{
    // With 8 entries, this admits 2 to 7; entries 1 and 8 and any n outside 1 to 8 are refused.
    return n >= 2 && n <= kVipAccessCount - 1;
}

QString vipAccessName(const XmlStores& stores, int n)
{
    return stores.text(vipAccessKey(n));
}

QStringList vipAccessEntries(const XmlStores& stores)
{
    QStringList entries;
    for (int n = 1; n <= kVipAccessCount; ++n)
        entries.append(QString::number(n) + u". "_s + vipAccessName(stores, n));
    return entries;
}

std::optional<TextKey> vipNameRefusal(const QString& name)
{
    const QString typed = name.trimmed();
    if (typed.isEmpty())
        return TextKey{"Message", "Msg17"};
    if (hasControlCharacters(typed))
        return TextKey{"Message", "MsgControlChars"};
    return std::nullopt;
}

bool renameVipAccess(XmlStores& stores, int n, const QString& name)
{
    // The checks short-circuit, so the language file is written only after both of them pass.
    return vipAccessEditable(n) && !vipNameRefusal(name) &&
           stores.setLanguageText(vipAccessKey(n), name.trimmed());
}
} // namespace HotelSettings
