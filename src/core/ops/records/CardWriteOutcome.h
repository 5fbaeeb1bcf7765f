#pragma once

#include "core/Messages.h"
#include "core/db/LookupError.h"
#include "core/settings/TextKey.h"

#include <QString>

#include <optional>
#include <utility>

class DatabaseError;
class TDm;

// What every card write came to, whatever the card: the message to show, whether the card was
// touched, written and recorded. Each card kind adds its own status (with at least Written, Refused,
// LookupFailed, NoHotelCode and DatabaseFailed) and its own fields through CardWriteOutcomeOf.
struct CardWriteOutcome
{
    // How a write that did not succeed failed; the command line's exit codes follow it.
    enum class Failure
    {
        Refused,  // a check before the card was touched: nothing done
        Card,     // the card or the encoder: no card, another system's card, a failed write
        Database, // a statement, the hotel code, or a card written but not recorded
        Partial,  // the card is written and recorded, but a part of it asked for is not (elevator floors)
    };

    // Section "Message", taking `detail` as withDetail() says.
    TextKey message{};
    QString caption = QStringLiteral("Hint");
    MessageIcon icon = MessageIcon::Warning;
    QString detail;
    // A card write was tried: the window shows the write's result rather than only a box.
    bool issueResult = false;
    // The card holds what was to be written. With a database failure after it, nothing records it.
    bool cardWritten = false;
    QString cardNumber;
    // The serial of the card written, once it is written.
    QString serial;
    int WriteStatus = 100;
    // The look-up that refused the write, when one did.
    std::optional<LookupError> lookupError;

    // The message text in the operator's language.
    QString text(const TDm& dm) const;

protected:
    void refuse(TextKey key, QString text);
    void failLookup(const LookupError& error);
    // MsgDbBusy when the write lock was being taken and another desk held it, else MsgDbFailed.
    void failDatabase(const DatabaseError& error, bool lockWanted);
    void failNoHotelCode();
    void failRecording(const DatabaseError& error);
    void failWrite(bool mayStillOpen);
};

// The helpers every card kind shares, each setting the kind's own status.
template <typename Outcome> struct CardWriteOutcomeOf : CardWriteOutcome
{
    bool ok() const { return self().status == Outcome::Status::Written; }
    // None when written. A status of the kind's own is a check that refused the write before the
    // card was touched, unless the kind counts it a failure of the card (cardFailure).
    std::optional<Failure> failure() const
    {
        using Status = typename Outcome::Status;
        const Status status = self().status;
        if (status == Status::Written)
            return std::nullopt;
        if (Outcome::partialWrite(status))
            return Failure::Partial;
        if (status == Status::Refused || status == Status::WriteFailed || Outcome::cardFailure(status))
            return Failure::Card;
        if (status == Status::DatabaseFailed || status == Status::NoHotelCode)
            return Failure::Database;
        return Failure::Refused;
    }
    // A kind with statuses of its own that are failures of the card says so in its own cardFailure.
    template <typename Status> static bool cardFailure(Status) { return false; }
    // A kind whose card can be written with a part of it missing says which status that is.
    template <typename Status> static bool partialWrite(Status) { return false; }

    // Refused by a check before the card was touched: "Hint", a warning.
    template <typename Status> static Outcome refusal(Status status, TextKey key, QString text = {})
    {
        Outcome out;
        out.status = status;
        out.refuse(key, std::move(text));
        return out;
    }
    static Outcome lookupFailure(const LookupError& error)
    {
        Outcome out;
        out.status = Outcome::Status::LookupFailed;
        out.failLookup(error);
        return out;
    }
    // A statement before the card was touched failed: MsgDbFailed.
    static Outcome databaseFailure(const DatabaseError& error) { return databaseFailure(error, false); }
    // Taking the database's write lock, or a record made under it, failed: MsgDbBusy when another
    // desk held the lock, else MsgDbFailed.
    static Outcome lockFailure(const DatabaseError& error) { return databaseFailure(error, true); }
    // The hotel has no usable authorization code: nothing is written.
    static Outcome noHotelCode()
    {
        Outcome out;
        out.status = Outcome::Status::NoHotelCode;
        out.failNoHotelCode();
        return out;
    }
    // The card on the encoder cannot take the write (none, unreadable, not of this system): `key`,
    // nothing written.
    void cardRefused(TextKey key)
    {
        self().status = Outcome::Status::Refused;
        message = key;
        icon = MessageIcon::Warning;
    }
    // The write failed part-way: Msg6, or MsgCardMayOpen when what is left on the card may still
    // open a door.
    void writeFailed(bool mayStillOpen)
    {
        self().status = Outcome::Status::WriteFailed;
        failWrite(mayStillOpen);
    }
    // The card is written, its records are not: MsgCardNotRecorded with the database's text.
    void notRecorded(const DatabaseError& error)
    {
        self().status = Outcome::Status::DatabaseFailed;
        failRecording(error);
    }

private:
    static Outcome databaseFailure(const DatabaseError& error, bool lockWanted)
    {
        Outcome out;
        out.status = Outcome::Status::DatabaseFailed;
        out.failDatabase(error, lockWanted);
        return out;
    }
    Outcome& self() { return static_cast<Outcome&>(*this); }
    const Outcome& self() const { return static_cast<const Outcome&>(*this); }
};

// The hotel code is six hexadecimal digits; anything else would put a wrong code on every card.
bool usableHotelCode(const QString& code);
