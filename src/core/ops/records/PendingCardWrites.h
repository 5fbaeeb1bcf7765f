#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// What recording a card changed beyond rows of its own number, kept so that the change can be taken
// back when the card ends up holding nothing a lock takes. Filled while the card's rows are made.
struct RegisterUndo
{
    // The card's own rows: its register, issue-log and period rows carry this number, type and time.
    QString cardNumber;
    QString cardType;
    QDateTime recordedAt;

    // A room's stay as it was before the card made it occupied.
    struct Room
    {
        QString building;
        QString room;
        int state = 1;
        QString userName;
        QString userId;
        QDateTime checkIn;
        QDateTime checkOut;
    };
    QList<Room> rooms;
    // The guest the card's stay names: a room whose stay names another since is left as it is.
    QString guestName;
    QString guestId;

    // The lost card this one replaces: its replacement row, and the register mark it had before.
    QString lostCardNumber;
    QString lostCardType;
    std::optional<QString> lostCardStaffIdBefore;

    // A loss counter (LossTab's column) this card raised, and its value before.
    QString lossColumn;
    int lossBefore = 0;

    // The check-out cards this card ended, by number, of the check-out type.
    QStringList endedCheckOutCards;
    QString checkOutType;

    QString toJson() const;
    static RegisterUndo fromJson(const QString& json);
};

// One card whose rows were committed before it was written and not yet confirmed: a desk that failed
// to confirm it or was stopped between the write and the confirmation left it. Such a card may open
// its doors, or may not exist at all; reading the card settles it.
struct PendingCardWrite
{
    QString id;
    QString cardNumber;
    QString cardType;
    QString serial; // the card's own serial, as the encoder answered it
    QDateTime started;
    QString operatorName;
};

// The register's cards being written (table card_writes). Every function runs inside the caller's
// transaction, and throws DatabaseError.
namespace PendingCardWrites {
// Marks the card just recorded as being written onto the card with `serial`; its id.
QString begin(const Database& db, const RegisterUndo& undo, const QString& serial, const QDateTime& now,
              const QString& operatorName);
// Marks the key in force `number` (of the register's type `type`) as being written over on the card
// with `serial`: taken back once the new card is on it, confirmed if a read finds it still there.
QString beginOverwrite(const Database& db, const QString& number, const QString& type, const QString& serial,
                       const QDateTime& now, const QString& operatorName);
// The card is on the card: its rows stand.
void confirm(const Database& db, const QString& id);
// The card holds nothing a lock takes: its rows go, and what recording it changed is put back.
void takeBack(const Database& db, const QString& id);
// Every card being written, oldest first.
QList<PendingCardWrite> list(const Database& db);
// The cards being written onto the card `serial`.
QList<PendingCardWrite> ofSerial(const Database& db, const QString& serial);
// The card `serial` was read holding `numberOnCard` (empty: nothing of this hotel's): a card being
// written that it holds is confirmed, every other one of that card is taken back. How many settled.
int settle(const Database& db, const QString& serial, const QString& numberOnCard);
} // namespace PendingCardWrites
