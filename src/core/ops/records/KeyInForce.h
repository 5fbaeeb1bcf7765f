#pragma once

#include "core/Clock.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/DeskContext.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A card of this hotel whose register rows say it still opens doors.
struct KeyInForce
{
    QString number;
    QString type; // the register's card type of its rows
};

// The key the card on the encoder holds by its main copy's first block (`head`), when the register
// has it in force at `now`: a guest card of the guest type whose stay has not ended, or a staff card
// (0E, or a master, emergency or check-out card) with any row. Throws DatabaseError.
std::optional<KeyInForce> keyInForce(const Database& db, const QString& head, const QString& hotelCode,
                                     const QString& guestType, const QDateTime& now);

// The check every key writer makes on the card it checked, before anything is recorded: the key the
// card holds when the register has it in force (`inForce`), refused with MsgKeyInForce unless
// `replace`. A card whose head cannot be read is refused as unreadable (Msg44).
template <typename Outcome>
std::optional<Outcome> checkKeyInForce(DeskContext& desk, CardTransactions& cards, const QString& guestType,
                                       bool replace, std::optional<KeyInForce>& inForce)
{
    const QString head = cards.ReadMainHead();
    if (head.isEmpty()) {
        Outcome out;
        out.cardRefused(TextKey{"Message", "Msg44"});
        out.WriteStatus = cards.WriteStatus();
        return out;
    }
    try {
        inForce = keyInForce(desk.db(), head, cards.hotelCode(), guestType, desk.clock().now());
    } catch (const DatabaseError& e) {
        return Outcome::databaseFailure(e);
    }
    if (inForce && !replace)
        return Outcome::refusal(Outcome::Status::KeyInForce, TextKey{"Message", "MsgKeyInForce"},
                                inForce->number);
    return std::nullopt;
}
