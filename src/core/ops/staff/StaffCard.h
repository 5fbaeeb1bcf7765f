#pragma once

#include "core/card/CardTransactions.h"
#include "core/ops/records/CardWriteOutcome.h"
#include "core/settings/CardTypeNames.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

class CardImage;
class CardTransactions;
class TDm;
struct RegisterUndo;

// The seven staff card kinds, numbered as the window's radio button Tags (R_StaffCardID).
enum class StaffKind
{
    None = 0,
    Master = 1,
    Emergency = 2,
    Building = 3,
    Floor = 4,
    Group = 5,
    Room = 6,
    CheckOut = 7,
};

// Master, emergency and check-out cards open the whole hotel; the other four a part of it.
bool isHotelwide(StaffKind kind);
// The name the log and the register store for the kind; empty for None.
QString staffKindName(StaffKind kind, const CardTypeNames& names);

// The holder of the staff card being written (CardHolderID, CardHolderName). It outlives the window:
// the next card is for the same holder unless another is chosen.
struct StaffCardHolder
{
    QString id;
    QString name;

    // The staff row whose name is exactly the trimmed text; else "000" and the trimmed text.
    static StaffCardHolder lookUp(TDm& dm, const QString& typed);
};

// What the staff card window hands over when a card is to be written.
struct StaffCardRequest
{
    StaffKind kind = StaffKind::None;
    StaffCardHolder holder;
    // ListBox1 (buildings), ListBox2 (floors), ListBox3 (groups), in list order.
    QStringList buildings;
    QStringList floors;
    QStringList groups;
    // CurrentBuildingName: the building the floors, groups and the room are looked up in.
    QString currentBuilding;
    // Edit2 and ComboBox1 of the room staff card.
    QString room;
    QString count;
    // BgOpentimes, EdOpentimes.
    QDateTime start;
    QDateTime end;
    // BlockTime1 to BlockTime8: the floor card's periods are 1 to 4, the group card's 5 to 8.
    std::array<QTime, 8> blockTimes{QTime(0, 0), QTime(12, 0), QTime(12, 0), QTime(23, 59),
                                    QTime(0, 0), QTime(12, 0), QTime(12, 0), QTime(23, 59)};
    // CheckBox1 to CheckBox8.
    std::array<bool, 8> vip{};
    // CheckBox16 to CheckBox18.
    std::array<bool, 3> options{};
    // Master card only.
    bool ChkFS = false;
    bool ChkCK = false;
    // SBSuspend down (CheckBox9 ticked): a master, emergency or check-out card raises its kind's loss
    // counter; for the other kinds the lost card comes from the replacement flow of the data module.
    bool suspend = false;
    // CurrentStaffName, recorded in the issue log.
    QString operatorName;
    // The card on the encoder may hold a key the register has in force: written over only when asked;
    // its rows then go once the new card is on it.
    bool replaceKeyInForce = false;
};

struct StaffCardOutcome : CardWriteOutcomeOf<StaffCardOutcome>
{
    enum class Status
    {
        Written,        // card written and recorded: Msg5
        NoHolder,       // Msg18, nothing done
        HolderText,     // the holder's name or id holds control characters: MsgControlChars, nothing done
        Incomplete,     // no kind, an empty list, no room: Msg17, nothing done
        BadCount,       // count not a number from 1 to 255: Msg37, nothing done
        TooManyGroups,  // more than eight groups: Msg39 + "[8]", nothing done
        InvalidDates,   // a date a card cannot hold (years 2000-2099): Msg17, nothing done
        EndPassed,      // the end is past (for floor and group cards, a day before today): nothing done
        EndBeforeStart, // the end lies before the start: nothing done
        LookupFailed,   // an entry without a row or with a bad address: nothing done
        OutsideMask,    // an address the card has no place for: MsgOutsideMask, nothing done
        NoHotelCode,    // MsgNoHotelCode, nothing done
        Refused,        // no card, unreadable, not of this system: Msg44 / Msg35, nothing written
        KeyInForce,     // the card holds a key in force and no replacement was asked: MsgKeyInForce
        WriteFailed,    // the staff card write failed: Msg6, nothing recorded
        DatabaseFailed, // a database statement failed; see cardWritten
    };

    Status status = Status::Incomplete;
    // The card layer's result of the last card write; Failed also when no write was tried.
    CardResult result = CardResult::Failed;
    // Master, emergency and check-out cards: the loss counter the card carries, else -1.
    int lossCounter = -1;
    // Building and floor cards: the mask bytes joined by "-" (strlc).
    QString strlc;
};

// Writes a staff card on the card lying on the encoder and records it: the staff card window and the
// command line. Every look-up and range check is made, and the records are made in a transaction
// holding the database's write lock, before the card is touched; the transaction is committed after
// the final write or rolled back, so that a failed write changes nothing, a database that cannot take
// the records leaves the card as it was, and two desks raising the same loss counter wait for each
// other instead of writing the same value.
class StaffCard
{
public:
    StaffCard(TDm& dm, CardTransactions& cards, CardTypeNames names);

    StaffCardOutcome issue(const StaffCardRequest& request);

private:
    struct Content;
    std::optional<StaffCardOutcome> lookUp(const StaffCardRequest& request, Content& content);
    // The composed image, on the card checked before. Fills `out` with the results.
    bool writeCard(const StaffCardRequest& request, const CardImage& image, StaffCardOutcome& out);
    void compose(const StaffCardRequest& request, const Content& content, CardImage& image,
                 StaffCardOutcome& out);
    // What it changes beyond the card's own rows goes into `undo`.
    void record(const StaffCardRequest& request, const Content& content, const CardImage& image,
                const StaffCardOutcome& out, RegisterUndo& undo);

    TDm& m_dm;
    CardTransactions& m_cards;
    CardTypeNames m_names;
};
