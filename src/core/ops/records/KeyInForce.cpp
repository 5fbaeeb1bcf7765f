/*
 * Tells, from a card's head, whether the register still holds that card's key in force.
 */
#include "core/ops/records/KeyInForce.h"

#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/ops/records/BlackList.h"

using namespace Qt::StringLiterals;

std::optional<KeyInForce> keyInForce(const Database& db, const QString& head, const QString& hotelCode,
                                     const QString& guestType, const QDateTime& now)
{
    // A card carrying another hotel's code, letter case aside, is never in force here.
    if (head.left(6).compare(hotelCode, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString code = head.mid(6, 2).toUpper();
    const QString number = CardTransactions::cardNumberOf(head);
    // Only 0D, 0E and 0C heads that carry a card number are looked up.
    if (number.isEmpty() || (code != u"0D"_s && code != u"0E"_s && code != u"0C"_s))
        return std::nullopt;
    const bool guest = code == u"0D"_s;
    // A guest card counts only by a row of the guest type with no check-out or one after now;
    // others by any row of another type. The newest row gives the type.
    const QVariant type = db.scalar(
        u"SELECT Black_Type FROM "_s + registerByCardNumber(db) + u" WHERE Black_CardNo=? AND "_s +
            (guest ? u"Black_Type=? AND (CheckOut IS NULL OR CheckOut>?)"_s : u"Black_Type<>?"_s) +
            u" ORDER BY Black_IssueTm DESC LIMIT 1"_s,
        guest ? QVariantList{number, guestType, db.timeValue(now)} : QVariantList{number, guestType});
    if (!type.isValid() || type.isNull())
        return std::nullopt;
    return KeyInForce{number, type.toString()};
}
