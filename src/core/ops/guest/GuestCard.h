#pragma once

#include "core/card/CardTransactions.h"
#include "core/ops/records/CardWriteOutcome.h"
#include "core/settings/CardTypeNames.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class ElevatorFloorList;
struct RegisterUndo;
class TDm;

// What the guest card page hands over when a card is to be written.
struct GuestCardRequest
{
    enum class Mode
    {
        New,       // BitBtn1: a new stay begins now
        Duplicate, // SBDuplicate: another card for the stay recorded in the register
    };

    Mode mode = Mode::New;
    // The building of the card (R_BuildNm) and the room list as typed: "305", or up to eight rooms
    // of one floor each followed by "|" ("101|102|103|"). Blanks around both are ignored.
    QString building;
    QString rooms;
    QString guestName;
    QString guestId;
    // Date of DateTimePicker1 with the time of DateTimePicker2.
    QDateTime checkOut;
    // CheckBox1 to CheckBox8.
    std::array<bool, 8> vip{};
    // The sub-room box, and SubRoomA to SubRoomD when it is shown.
    bool subRoomShown = false;
    std::array<bool, 4> subRoom{};
    bool ChkFS = false;
    bool ChkCK = false;
    // CheckBox16 to CheckBox18, all ticked on the page as shipped.
    std::array<bool, 3> options{true, true, true};
    // The chosen elevator floors when the operator may write the elevator sector (F13: the page shows
    // BitBtn3), else nullptr. The sector is written before the guest card and the list is emptied,
    // whatever the results; a refusal before the card is touched (no room, a look-up) keeps it.
    ElevatorFloorList* elevator = nullptr;
    // CurrentStaffName, recorded in the issue log.
    QString operatorName;
    // The card on the encoder may hold a key the register has in force (a guest still staying, a
    // member of staff): written over only when asked; its rows then go once the new card is on it.
    bool replaceKeyInForce = false;
};

struct GuestCardOutcome : CardWriteOutcomeOf<GuestCardOutcome>
{
    enum class Status
    {
        Written,              // card written and recorded: Msg5
        ElevatorNotWritten,   // card written and recorded, its elevator floors not: MsgElevatorNotWritten
        NoRoom,               // empty room list: Msg19, nothing done
        TooManyRooms,         // more than eight rooms: Msg39 + "[8]", nothing done
        RoomsOnSeveralFloors, // the rooms of the list lie on different floors: Msg20, nothing done
        InvalidStay,          // check-in or check-out not storable on a card (years 2000-2099): Msg17
        LookupFailed,         // building or room without a row (or a bad address): nothing done
        NoHotelCode,          // the database holds no usable authorization code: MsgNoHotelCode, nothing done
        Refused,              // no card, unreadable, not of this system: Msg44 / Msg35, nothing written
        KeyInForce,           // the card holds a key in force and no replacement was asked: MsgKeyInForce
        WriteFailed,          // the guest card write failed: Msg6; no lock takes the card, nothing recorded
        DatabaseFailed,       // a database statement failed; see cardWritten
    };

    Status status = Status::NoRoom;
    static bool partialWrite(Status s) { return s == Status::ElevatorNotWritten; }
    // The card layer's result of the card write; none when no write was tried.
    std::optional<CardResult> result;
    QDateTime checkIn; // the stay's start written on the card
    // The elevator sector's result; none when it was not written.
    std::optional<CardResult> elevatorResult;
};

// Writes a guest card on the card lying on the encoder and records it: the new-card and duplicate
// buttons of the guest card page, and the command line. Every look-up is made before the card is
// touched; every database write of a written card happens in one transaction.
class GuestCard
{
public:
    GuestCard(TDm& dm, CardTransactions& cards, CardTypeNames names);

    GuestCardOutcome issue(const GuestCardRequest& request);

    // The room list as entries: "305" is one entry, "101|102|" two; empty entries are dropped.
    static QStringList roomEntries(const QString& rooms);

private:
    struct Stay;
    // Every refusal that needs no card: the room list, the look-ups, the hotel code, the dates.
    std::optional<GuestCardOutcome> lookUp(const GuestCardRequest& request, Stay& stay);
    CardImage compose(const GuestCardRequest& request, const Stay& stay) const;
    // The rooms, the register and the issue log, inside the records' transaction; draws the card
    // number and completes the image with it.
    // What it changes beyond the card's own rows goes into `undo`.
    void record(const GuestCardRequest& request, const Stay& stay, CardImage& image, GuestCardOutcome& out,
                RegisterUndo& undo);
    // The elevator sector and the image, on the card checked before. Fills `out` with the results;
    // the elevator list is emptied whatever they are.
    bool writeCard(const GuestCardRequest& request, const CardImage& image, GuestCardOutcome& out);
    // A card number for positions 9 to 11 that no card in the register carries; drawn inside the
    // records' transaction.
    QString freeCardNumber(CardImage& image);

    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_names;
};
