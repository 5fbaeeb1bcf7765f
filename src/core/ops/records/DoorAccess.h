#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

// The rules by which a door lock opens or refuses a card: one place that both the virtual door lock
// and the desk's "who can open this door" follow, so that they cannot disagree. The lock describes a
// card from what the card holds; the desk from what it recorded of the card when it wrote it. The
// rules are those of docs/locks.md.
namespace DoorAccess {

// What the lock setting card made of a lock.
struct LockPlace
{
    enum Target
    {
        Room = 1,
        PublicDoor = 2,
        VipAccess = 4,
        GroupDoor = 8,
    };
    // Kinds of a room lock (`setting` of a room lock) and scopes of a public door.
    static constexpr int StandardRoom = 0x00;
    static constexpr int SuiteDoor = 0x0D;
    static constexpr int FirstSubRoom = 0x0E; // part A; 0x11 is part D
    static constexpr int LastSubRoom = 0x11;
    static constexpr int HotelScope = 1;
    static constexpr int BuildingScope = 2;
    static constexpr int FloorScope = 3;

    QString hotelCode;
    int target = 0;
    int building = 0;
    int floor = 0;
    int room = 0;
    int setting = 0; // room lock kind, public door scope or group address
    int option = 0;  // VIP access option code, 04 to 0B
    // A public door's time block; none when invalid.
    QTime blockFrom;
    QTime blockTo;
};

// What a lock has learnt from the cards that opened it.
struct LockMemory
{
    static constexpr int LostCardsKept = 256;
    // The highest loss counter seen of each 0C kind: master, emergency, check-out (-1 none yet).
    std::array<int, 3> lossCounters{-1, -1, -1};
    QStringList lostCards;
    QDateTime newestCheckIn; // the arrival of the newest guest card that opened a room lock
    QDateTime checkedOutAt;  // the last check-out card shown to a room lock
};

// Everything of a card's main copy that the rules look at.
struct CardAccess
{
    static constexpr int Guest = 0x0D;
    static constexpr int Hotelwide = 0x0C;
    static constexpr int Partial = 0x0E;
    // 0C subtypes and 0E subtypes.
    static constexpr int Master = 0x04;
    static constexpr int Emergency = 0x01;
    static constexpr int CheckOut = 0x88;
    static constexpr int BuildingStaff = 0x01;
    static constexpr int FloorStaff = 0x02;
    static constexpr int GroupStaff = 0x04;
    static constexpr int RoomStaff = 0x08;

    bool blank = true; // no format tag, or no hotel code and type
    QString hotelCode;
    int type = 0;
    int subtype = 0;
    QString number;
    int vip = 0;
    // Guest cards and replacement staff cards: the number of the card this one replaces
    // ("000000" none).
    QString lostNumber;

    // Guest cards.
    int building = 0;
    int floor = 0;
    QList<int> rooms;
    int subRooms = 0;
    QDateTime arrival; // the check-in (the card holds it 100 days early); invalid when unreadable
    QDateTime checkOut;

    // 0C cards.
    int lossCounter = 0;

    // 0E cards: the masks as the card holds them.
    bool replacement = false;
    std::array<int, 3> buildingMask{};
    std::array<int, 12> floorMask{};
    bool floorZero = false;
    int staffBuilding = 0; // floor and group cards
    QList<int> groups;
    int roomBuilding = 0; // room staff card: building, floor, first room and count
    int roomFloor = 0;
    int firstRoom = 0;
    int count = 1;
    // Building and room staff cards: from `start` to `end`. Floor and group cards: from the start
    // date to the whole end date, within one of the daily periods.
    QDateTime start;
    QDateTime end;
    std::array<QTime, 4> periods; // from, to, from, to

    // The 48 bytes of a main copy; a card of the wrong size is blank.
    static CardAccess fromMainCopy(const QByteArray& card);
    // The same from the 96 hexadecimal digits the desk keeps.
    static CardAccess fromHex(const QString& digits);
    // Everything but its dates, times and periods (left invalid), which readTimes adds: reading them
    // costs more than the rest, and most cards shown to the rules never get as far as their times.
    static CardAccess withoutTimes(const QByteArray& card);
    void readTimes(const QByteArray& card);

    // When the card's doors open and close, as the card says; invalid where it has no bound. For
    // floor and group cards `until` is the end of the end day.
    QDateTime validFrom() const;
    QDateTime validUntil() const;
};

struct Verdict
{
    bool opens = false;
    // In the lock's words: "guest card", "master card", "expired card", "a lost card, replaced", ...
    QString reason;
    // A check-out card shown to a room lock: guests who arrived before now are shut out.
    bool checksOut = false;
};

// The lock's clock runs behind the desk by the minutes a card takes from the desk to the door: a
// card is taken this many seconds before its start.
inline constexpr int StartGrace = 5 * 60;

// The lock's time, and the time a card's start is weighed against (StartGrace later), worked out once
// for a caller that weighs many cards at one moment: each local time worked out costs a look-up of the
// time zone.
struct LockTime
{
    explicit LockTime(const QDateTime& now) : at(now), graced(now.addSecs(StartGrace)) {}
    QDateTime at;
    QDateTime graced;
};

// Whether the lock opens for the card at the lock's time `now`, and why. Function cards that set a
// lock up (0A, 0B, 77, 0F) are the lock's own business and are refused here as opening nothing.
Verdict decide(const LockPlace& lock, const LockMemory& memory, const CardAccess& card, const QDateTime& now);
Verdict decide(const LockPlace& lock, const LockMemory& memory, const CardAccess& card, const LockTime& now);

// What the lock learns from a card it was shown and the verdict it gave.
void learn(LockMemory& memory, const LockPlace& lock, const CardAccess& card, const Verdict& verdict,
           const QDateTime& now);

// Whether the card's hotel, kind and addresses reach the lock at all, its times and the lock's memory
// aside. When not, `decide` refuses the card at any time and `learn` takes nothing from it, so a
// caller that weighs many cards may pass such a card by before reading its times (withoutTimes).
bool mayOpen(const LockPlace& lock, const CardAccess& card);

// Which register rows can reach a lock at all: the building and floor a card is filed under
// (`doorBuilding`, `doorFloor`; none for cards of the whole hotel or of several buildings), and the
// room of a guest card that holds one room (none for any other card), so that the desk reads only
// those.
struct Filing
{
    std::optional<int> building;
    std::optional<int> floor;
    std::optional<int> room;
};
Filing filingOf(const CardAccess& card);

} // namespace DoorAccess
