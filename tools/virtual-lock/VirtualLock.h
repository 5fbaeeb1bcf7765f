#pragma once

#include "core/encoder/VirtualCardStore.h"
#include "core/ops/records/DoorAccess.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// A door lock without hardware: it reads the cards the desk writes, decides open or refused by the
// rules of docs/locks.md, keeps the openings in a ring of 210 records and hands them to a record
// card. Its state is a small JSON file in the card store ("lock-NAME.json").

// One line of the lock's own log: every card presented, with what the lock did and why.
struct LockLogEntry
{
    QDateTime at; // the lock's clock
    QString serial;
    QString typeCode;
    QString cardNo;
    QString decision; // "opened", "refused", "set up", "clock set", "time block set", "records given", ...
    QString reason;
};

struct LockState
{
    static constexpr int Slots = 210;
    static constexpr int LogSize = 500;
    static constexpr int LostCardsKept = DoorAccess::LockMemory::LostCardsKept;

    // From the lock setting card.
    QString hotelCode;
    int target = 0;   // 1 room, 2 public door, 4 VIP access, 8 group door
    int building = 0; // addresses as the card carries them
    int floor = 0;
    int room = 0;
    int setting = 0; // position 15: the room lock kind, the public door's scope or the group address
    int option = 0;  // position 5 of a VIP access lock: 04 to 0B

    // The lock's clock: the time last set, and the host's time at that moment.
    QDateTime clockSetTo;
    QDateTime clockSetAt;
    // A public door's time block, when a time-block card set one.
    QTime blockFrom;
    QTime blockTo;

    // The ring: slot n (1 to 210) at index n - 1, 18 digits, empty when never written; `newest` is the
    // slot of the newest record (0 before the first).
    QStringList ring;
    int newest = 0;
    int recorded = 0;

    // What the lock has learnt: the highest loss counter of each 0C kind (-1 none yet), lost card
    // numbers, the newest guest check-in and the last check-out card.
    std::array<int, 3> lossCounters{-1, -1, -1}; // master, emergency, check-out
    QStringList lostCards;
    QDateTime newestCheckIn;
    QDateTime checkedOutAt;

    QList<LockLogEntry> log;

    LockState();

    QDateTime now(const QDateTime& host) const { return clockSetTo.addSecs(clockSetAt.secsTo(host)); }
    // The lock as the door rules (core/ops/DoorAccess) see it, and what it has learnt.
    DoorAccess::LockPlace place() const;
    DoorAccess::LockMemory memory() const;
    void setMemory(const DoorAccess::LockMemory& memory);
    // The lock kind code a record card receives.
    int kindCode() const;
    // Takes the next slot of the ring; a refused attempt is marked in its month byte.
    void record(const QString& typeCode, const QString& cardNo, const QDateTime& at, bool refused = false);
    void addLog(const LockLogEntry& entry);

    QJsonObject toJson() const;
    static std::optional<LockState> fromJson(const QJsonObject& json);
};

// What presenting a card came to.
struct LockDecision
{
    enum class Kind
    {
        Opened,
        Refused,
        Configured, // a setting, clock or time-block card was taken, or a check-out card closed the stay
        Records,    // a record card received the ring
    };
    Kind kind = Kind::Refused;
    QString word;   // as the log has it: "opened", "refused", "set up", ...
    QString reason; // why, in a few words
    QString typeCode;
    QString cardNo;
    QDateTime at; // the lock's clock
};

namespace VirtualLock {

// The file of the lock NAME in a card store folder; empty when NAME is not 1 to 40 letters, digits,
// "-" or "_".
QString stateFile(const QString& storeFolder, const QString& name);
std::optional<LockState> load(const QString& file, QString* error);
bool save(const QString& file, const LockState& state);

// Sets a new lock up from the lock setting card in `dump`: refused (and no state) for any other card.
std::optional<LockState> setUp(const QByteArray& dump, CardKind kind, const HotelKeys& keys,
                               const QString& serial, const QDateTime& host, LockDecision* decision);

// Presents a card to the lock. A record card is filled in `dump` (the caller saves it when the
// decision is Records); the state learns and records what the decision says.
LockDecision present(LockState& state, QByteArray& dump, CardKind kind, const HotelKeys& keys,
                     const QString& serial, const QDateTime& host);

// A lock's state in a few lines, for the technician.
QStringList describe(const LockState& state, const QDateTime& host);

} // namespace VirtualLock
