#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class Database;
class ResultRow;

// One card of the register of cards in circulation (table blacklist), as the blacklist window lists it.
struct BlackListRow
{
    QString building;
    QString room;
    QString staffId;
    QString staffName;
    QString cardType;
    QString cardNo;
    QDateTime issueTime;
    QDateTime checkIn;  // invalid when null
    QDateTime checkOut; // invalid when null
};

// Moved as bytes when a list of a long history grows, not member by member.
Q_DECLARE_TYPEINFO(BlackListRow, Q_RELOCATABLE_TYPE);

// The card-type name the staff card window works with before a kind is chosen: every staff card.
inline const QString kAnyStaffCard = QStringLiteral("Staff");

// Which cards the window lists, from what its caller set.
struct BlackListScope
{
    QString currentTypeName; // the guest type name, kAnyStaffCard or one staff kind's name
    QString guestTypeName;
    QString room;     // guest mode: only this room when not empty
    QString building; // guest mode: only this building when not empty

    // Guest cards when the caller works with the guest type, staff cards otherwise.
    bool guestMode() const { return currentTypeName == guestTypeName; }
};

// The listing when the window is shown. Guest mode: guest cards of the room and building (each only
// when given), by room and then newest first. Staff mode: cards of the current kind newest first, or
// for kAnyStaffCard every card that is not a guest card, by kind and then newest first.
QList<BlackListRow> blackListRows(const Database& db, const BlackListScope& scope);

// The same listing for a caller that writes each row as it comes; nothing is kept. Columns: 0 building,
// 1 room, 2 staff ID, 3 staff name, 4 card type, 5 card number, 6 issue time, 7 check-in, 8 check-out.
void forEachBlackListRow(const Database& db, const BlackListScope& scope,
                         const std::function<void(const ResultRow&)>& each);

// The listing while the operator types: rows whose room (guest mode, every building) or holder name
// (staff mode) starts with `typed`. The typed text followed by "%" is a LIKE pattern, so "_" stands
// for any one character and "%" for any run; letter case is ignored as the listing always did.
QList<BlackListRow> blackListSearch(const Database& db, const BlackListScope& scope, const QString& typed);

// The register as a statement that picks a card's rows by its number names it: SQLite, which keeps no
// statistics here, would otherwise take the index of the card type and read every card of that type.
QString registerByCardNumber(const Database& db);
