#pragma once

#include "core/ops/records/CardWriteOutcome.h"

#include <QList>
#include <QString>

#include <optional>

// What writing a function, record, authorization or channel card came to; the windows and the
// command line show it.
struct FunctionCardOutcome : CardWriteOutcomeOf<FunctionCardOutcome>
{
    enum class Status
    {
        Written,          // Msg5 (Msg30 for the authorization card)
        Incomplete,       // a choice missing or not one offered: Msg17, nothing done
        LookupFailed,     // a room, building, floor or group without a usable address: nothing done
        BadFloor,         // a channel's floor that is no number from 0 to 255: nothing done
        NoHotelCode,      // MsgNoHotelCode, nothing done
        Refused,          // no card, unreadable, not of this system: Msg44 / Msg35, nothing written
        SmallCard,        // a card with 16 sectors where 40 are needed: MsgNeed40Sectors, nothing written
        BlankWriteFailed, // the erasing write failed: Msg6, nothing else written
        WriteFailed,      // a later write or key step failed: Msg6 (Msg31), the card is incomplete
        DatabaseFailed,   // the card is written, its records are not: MsgCardNotRecorded
    };

    Status status = Status::Incomplete;
    // The card layer's result of the last write or the failing step ("(dc_card)"); "0" success.
    QString result;
    // The card number found on the card before it was overwritten, whose register rows went.
    QString replacedCardNumber;
    // Channel cards: the channels (1 to 64) whose floor a later channel repeats.
    QList<int> repeatedChannels;

    // A card with too few sectors, or one whose erasing write failed.
    static bool cardFailure(Status s) { return s == Status::SmallCard || s == Status::BlankWriteFailed; }
};
