#pragma once

#include "core/settings/TextKey.h"

#include <QString>
#include <QStringList>

#include <optional>

class XmlStores;

// The hotel-wide settings kept outside the database: four keys of config.xml (the settings tab) and
// the eight VIP access names of the current language file (the VIP access tab). Each write is saved
// at once; a failed save is reported by the store and leaves the file as it was.
namespace HotelSettings {
// HotelNm, DateFormat, CheckOutTime, DbasePth: the fields Edit16 to Edit19 (tags 1 to 4).
const QStringList& keys();
bool isSettingKey(const QString& key);
// Why the value cannot be stored under the key, or nothing: MsgBadDatePattern for a DateFormat the
// program cannot print (DatePattern::printable), MsgControlChars for a HotelNm holding control
// characters or direction overrides.
std::optional<TextKey> settingRefusal(const QString& key, const QString& value);
// Stores the trimmed value; false, and the file as it was, for a refused value (settingRefusal). DateFormat
// and DbasePth are read at start-up, so they apply at the next start; CheckOutTime when the main window is
// next shown; HotelNm is stored only. A DbasePth naming a server with a password is stored without it; the
// password goes to the installation's password file (db/pgpass), which a later address without one leaves as
// it is.
bool setSetting(XmlStores& stores, const QString& key, const QString& value);
// The value as windows and commands show it: a server address never with a password.
QString shownSetting(const XmlStores& stores, const QString& key);

inline constexpr int kVipAccessCount = 8;
// ("CheckBox","CheckBox1") to ("CheckBox","CheckBox8"); n from 1.
TextKey vipAccessKey(int n);
// Names 1 and 8 are fixed; 2 to 7 can be renamed.
bool vipAccessEditable(int n);
QString vipAccessName(const XmlStores& stores, int n);
// "1. Parking" ... "8. Reserved", as the VIP access list shows them.
QStringList vipAccessEntries(const XmlStores& stores);
// Why a VIP access name cannot be given: Msg17 when it is empty, MsgControlChars when it holds
// control characters or direction overrides; else nothing.
std::optional<TextKey> vipNameRefusal(const QString& name);
// Renames entry n (2 to 7) in the current language file only; false for a fixed or unknown entry, a
// refused name (vipNameRefusal) and a save that failed.
bool renameVipAccess(XmlStores& stores, int n, const QString& name);
} // namespace HotelSettings
