#pragma once

#include <QString>

// The keys of config.xml; each is a direct child of the root.
namespace ConfigKeys {
inline const QString DefaultLang = QStringLiteral("DefaultLang");
inline const QString LangList = QStringLiteral("LangList");
inline const QString DateFormat = QStringLiteral("DateFormat");
inline const QString DbasePth = QStringLiteral("DbasePth");
inline const QString CheckOutTime = QStringLiteral("CheckOutTime");
inline const QString HotelNm = QStringLiteral("HotelNm");
inline const QString DefBuildNm = QStringLiteral("DefBuildNm");
inline const QString ShowStatus = QStringLiteral("ShowStatus");
inline const QString AutoCloseRD = QStringLiteral("AutoCloseRD");
inline const QString AutoCloseShowData = QStringLiteral("AutoCloseShowData");
inline const QString Ver = QStringLiteral("Ver");
// Card layer.
inline const QString Encoder = QStringLiteral("Encoder");
inline const QString SimStore = QStringLiteral("SimStore");
inline const QString SimLatencyMs = QStringLiteral("SimLatencyMs");
// The virtual encoder's log of its calls (a file; empty: none).
inline const QString SimLog = QStringLiteral("SimLog");
inline const QString EncoderLib = QStringLiteral("EncoderLib");
inline const QString Reader = QStringLiteral("Reader");
inline const QString MainKey = QStringLiteral("MainKey");
inline const QString BackupKey = QStringLiteral("BackupKey");
// The alerts: master-card openings from NightFrom to NightTo (HH:mm, across midnight when NightTo is
// earlier) are shown; "22:00" and "06:00" when a key is missing or not a time.
inline const QString NightFrom = QStringLiteral("NightFrom");
inline const QString NightTo = QStringLiteral("NightTo");
} // namespace ConfigKeys
