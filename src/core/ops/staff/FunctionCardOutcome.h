#pragma once

#include "core/Messages.h"
#include "core/settings/TextKey.h"

#include <QList>
#include <QString>

class DatabaseError;
class LookupError;
class TDm;

// What writing a function, record, authorization or channel card came to; the windows and the
// command line show it.
struct FunctionCardOutcome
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
    // Section "Message"; a %1 in the text takes `detail`, else `detail` follows the text.
    TextKey message{};
    QString caption = QStringLiteral("Hint");
    MessageIcon icon = MessageIcon::Warning;
    QString detail;
    // The card was touched: the window shows the result image and label rather than a box.
    bool issueResult = false;
    bool cardWritten = false;
    QString cardNumber;
    // The card number found on the card before it was overwritten, whose register rows went.
    QString replacedCardNumber;
    // Channel cards: the channels (1 to 64) whose floor a later channel repeats.
    QList<int> repeatedChannels;
    int WriteStatus = 100;

    bool ok() const { return status == Status::Written; }
    QString text(const TDm& dm) const;

    static FunctionCardOutcome refusal(Status status, TextKey message, QString detail = {});
    static FunctionCardOutcome lookupFailure(const LookupError& error);
    static FunctionCardOutcome databaseFailure(const DatabaseError& error);
    static FunctionCardOutcome noHotelCode();
    // The card is written, its records are not: MsgCardNotRecorded with the database's text.
    void notRecorded(const DatabaseError& error);
};

// The hotel code is six hexadecimal digits; anything else would put a wrong code on every card.
bool usableHotelCode(const QString& code);
