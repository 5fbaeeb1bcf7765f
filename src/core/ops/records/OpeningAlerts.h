#pragma once

#include "core/settings/TextKey.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

class Database;
class TDm;
struct CardTypeNames;

// What the locks saw that the desk should look at, found in the collected records (AllOpenings)
// against the issued-card log, the register, the staff cards' periods and the lost cards' replacements.
enum class AlertKind
{
    AfterCheckOut, // a guest card used after its stay's check-out
    BeforeCheckIn, // a guest card used before its stay's check-in
    WrongRoom,     // a guest card tried at a room lock of a room not on the card
    StaffHours,    // a staff card used outside its dates or daily periods
    Emergency,     // every use of an emergency card
    MasterAtNight, // a master card used in the night hours of the configuration
    LostCard,      // a card used after it was replaced as lost
    UnknownCard,   // a card number that neither the log nor the register knows
};

inline constexpr std::array<AlertKind, 8> AllAlertKinds{
    AlertKind::AfterCheckOut, AlertKind::BeforeCheckIn, AlertKind::WrongRoom, AlertKind::StaffHours,
    AlertKind::Emergency,     AlertKind::MasterAtNight, AlertKind::LostCard,  AlertKind::UnknownCard};

// The kind's name on the command line and in JSON ("after-checkout", ...), and back.
QString alertKindName(AlertKind kind);
std::optional<AlertKind> alertKindFromName(const QString& name);
// The kind's text in the language file (section "Alerts").
TextKey alertKindText(AlertKind kind);

// One alert: the lock (building and room as the records name them), the card, its holder, the time
// the lock recorded and the rule. `refused` when the lock refused the card (an attempt).
struct OpeningAlert
{
    AlertKind kind = AlertKind::UnknownCard;
    QString building;
    QString room;
    QString cardType;
    QString cardNo;
    QString holder;
    QDateTime time;
    bool refused = false;

    friend bool operator==(const OpeningAlert&, const OpeningAlert&) = default;
};
// Moved as its bytes when a list of many thousands grows.
Q_DECLARE_TYPEINFO(OpeningAlert, Q_RELOCATABLE_TYPE);

// The night of the master-card rule: from `from` to `to`, across midnight when `to` is earlier.
struct NightHours
{
    QTime from{22, 0};
    QTime to{6, 0};

    // NightFrom and NightTo of config.xml ("HH:mm"); the default for a key missing or not a time.
    static NightHours fromConfig(TDm& dm);
};

struct AlertsRequest
{
    QDate first; // from the first day's start
    QDate last;  // to the last day's end
    // Only these kinds; every kind when empty.
    QList<AlertKind> kinds;
    NightHours night;
    // The names the log stores for master and emergency cards, in the language the cards were
    // written in (the fixed names "Master" and "Emergency" count too).
    QString masterName;
    QString emergencyName;

    static AlertsRequest forDesk(TDm& dm, const CardTypeNames& names, const QDate& first, const QDate& last);
};

// The alerts of the range, ordered by time, then kind, lock and card; a record read from several
// record cards counts once. A few set-based statements, each starting from the cards it is about.
// Throws DatabaseError.
QList<OpeningAlert> openingAlerts(const Database& db, const AlertsRequest& request);

// How many alerts of each kind fell on each day, for the days that have any, in date order.
struct AlertDayCount
{
    QDate day;
    std::array<int, AllAlertKinds.size()> perKind{};
    int total = 0;
};
QList<AlertDayCount> alertsPerDay(const QList<OpeningAlert>& alerts);

// Openings (refused attempts left out) per hour of day over the range, of one lock (building and
// room as the records name them) or of one card number. Throws DatabaseError.
struct OpeningsSubject
{
    QString building;
    QString room;
    QString cardNo; // when set, the card's openings at every lock
};
std::array<int, 24> openingsPerHour(const Database& db, const QDate& first, const QDate& last,
                                    const OpeningsSubject& subject);
