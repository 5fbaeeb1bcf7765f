/*
 * Keeps a row in card_writes for each card whose register rows were committed before the encoder
 * wrote it, together with a JSON undo of what recording it changed. begin stores the undo,
 * serialized by RegisterUndo::toJson, under a fresh UUID. A later read of the physical card calls
 * settle, which takes each pending row of that serial and either confirms it or takes it back.
 * Confirming only deletes the row; taking back parses the undo with fromJson, reverses each change
 * it names, then deletes the row.
 */
#include "core/ops/records/PendingCardWrites.h"

#include "core/db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// An invalid time becomes empty text, which timeOf parses back as an invalid QDateTime, so a stay
// without a check-in or check-out survives the round trip.
QString timeText(const QDateTime& time)
{
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

// A column that was null stays null when it is put back.
QJsonValue textValue(const QString& text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Counterpart of textValue: a JSON null, or anything not a string, reads back as a null QString,
// keeping a null column distinct from empty text.
QString textOf(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

QDateTime timeOf(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

// The counters a card may raise; the column comes back from the stored undo, so only these are named
// in a statement.
bool isLossColumn(const QString& column)
{
    return column == u"MasterLoss"_s || column == u"EmergLoss"_s || column == u"Enclose"_s;
}

// The card_writes rows matching `where` (an empty string for all), oldest Started first, with the
// id breaking ties between writes begun at the same time.
QList<PendingCardWrite> pending(const Database& db, const QString& where, const QVariantList& values)
{
    QList<PendingCardWrite> found;
    QSqlQuery query = db.exec(u"SELECT id,CardNo,CardType,Serial,Started,Operator FROM card_writes"_s +
                                  where + u" ORDER BY Started,id"_s,
                              values);
    while (query.next())
        found.append(PendingCardWrite{query.value(0).toString(), query.value(1).toString(),
                                      query.value(2).toString(), query.value(3).toString(),
                                      Database::toTime(query.value(4)), query.value(5).toString()});
    return found;
}
} // namespace

// Nullable user names and ids are written as JSON null; lostCardStaffIdBefore is written only when
// set, so fromJson can tell a missing mark from an empty one by the key alone.
QString RegisterUndo::toJson() const
{
    QJsonArray roomList;
    for (const Room& r : rooms)
        roomList.append(QJsonObject{{u"building"_s, r.building},
                                    {u"room"_s, r.room},
                                    {u"state"_s, r.state},
                                    {u"userName"_s, textValue(r.userName)},
                                    {u"userId"_s, textValue(r.userId)},
                                    {u"checkIn"_s, timeText(r.checkIn)},
                                    {u"checkOut"_s, timeText(r.checkOut)}});
    QJsonObject object{{u"cardNumber"_s, cardNumber},
                       {u"cardType"_s, cardType},
                       {u"recordedAt"_s, timeText(recordedAt)},
                       {u"rooms"_s, roomList},
                       {u"guestName"_s, guestName},
                       {u"guestId"_s, guestId},
                       {u"lostCardNumber"_s, lostCardNumber},
                       {u"lostCardType"_s, lostCardType},
                       {u"lossColumn"_s, lossColumn},
                       {u"lossBefore"_s, lossBefore},
                       {u"endedCheckOutCards"_s, QJsonArray::fromStringList(endedCheckOutCards)},
                       {u"checkOutType"_s, checkOutType}};
    if (lostCardStaffIdBefore)
        object.insert(u"lostCardStaffIdBefore"_s, *lostCardStaffIdBefore);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

RegisterUndo RegisterUndo::fromJson(const QString& json)
{
    // Text that is not a JSON object gives an empty object, hence an undo with every field empty:
    // takeBack then changes nothing and only deletes the pending row.
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    RegisterUndo undo;
    undo.cardNumber = object.value(u"cardNumber"_s).toString();
    undo.cardType = object.value(u"cardType"_s).toString();
    undo.recordedAt = timeOf(object.value(u"recordedAt"_s));
    for (const QJsonValue& value : object.value(u"rooms"_s).toArray()) {
        const QJsonObject r = value.toObject();
        // A room stored without a state reads as 1, the Room default.
        undo.rooms.append(Room{r.value(u"building"_s).toString(), r.value(u"room"_s).toString(),
                               r.value(u"state"_s).toInt(1), textOf(r.value(u"userName"_s)),
                               textOf(r.value(u"userId"_s)), timeOf(r.value(u"checkIn"_s)),
                               timeOf(r.value(u"checkOut"_s))});
    }
    undo.guestName = object.value(u"guestName"_s).toString();
    undo.guestId = object.value(u"guestId"_s).toString();
    undo.lostCardNumber = object.value(u"lostCardNumber"_s).toString();
    undo.lostCardType = object.value(u"lostCardType"_s).toString();
    if (object.contains(u"lostCardStaffIdBefore"_s))
        undo.lostCardStaffIdBefore = object.value(u"lostCardStaffIdBefore"_s).toString();
    undo.lossColumn = object.value(u"lossColumn"_s).toString();
    undo.lossBefore = object.value(u"lossBefore"_s).toInt();
    for (const QJsonValue& value : object.value(u"endedCheckOutCards"_s).toArray())
        undo.endedCheckOutCards.append(value.toString());
    undo.checkOutType = object.value(u"checkOutType"_s).toString();
    return undo;
}

namespace PendingCardWrites {
QString begin(const Database& db, const RegisterUndo& undo, const QString& serial, const QDateTime& now,
              const QString& operatorName)
{
    // A random UUID gives a unique id without reading the table first.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    db.exec(u"INSERT INTO card_writes (id,CardNo,CardType,Serial,Started,Operator,Undo) "
            u"VALUES (?,?,?,?,?,?,?)"_s,
            {id, undo.cardNumber, undo.cardType, serial, db.timeValue(now), operatorName, undo.toJson()});
    return id;
}

QString beginOverwrite(const Database& db, const QString& number, const QString& type, const QString& serial,
                       const QDateTime& now, const QString& operatorName)
{
    // The undo names only the number, type and time, so taking it back deletes that number's
    // blacklist row and its issue-log and period rows from `now` on, and restores nothing else.
    RegisterUndo old;
    old.cardNumber = number;
    old.cardType = type;
    old.recordedAt = now;
    return begin(db, old, serial, now, operatorName);
}

void confirm(const Database& db, const QString& id)
{
    db.exec(u"DELETE FROM card_writes WHERE id=?"_s, {id});
}

void takeBack(const Database& db, const QString& id)
{
    // An id already settled, or never begun, yields no value and the call does nothing, so a
    // second takeBack of the same id is a no-op.
    const QVariant stored = db.scalar(u"SELECT Undo FROM card_writes WHERE id=?"_s, {id});
    if (!stored.isValid() || stored.isNull())
        return;
    const RegisterUndo undo = RegisterUndo::fromJson(stored.toString());
    const QVariant since = db.timeValue(undo.recordedAt);
    // Numbers are drawn free of the register, so its rows of this number and type are this card's;
    // the issue log keeps older cards of the same number, which the time tells apart.
    if (!undo.cardNumber.isEmpty()) {
        db.exec(u"DELETE FROM blacklist WHERE Black_CardNo=? AND Black_Type=?"_s,
                {undo.cardNumber, undo.cardType});
        // Only issue rows from the recording time on go: recorded at 10:00, an older card of the
        // same number issued at 09:00 keeps its row.
        db.exec(u"DELETE FROM IssCardRec WHERE CardNO=? AND CardType=? AND IssueCardTime>=?"_s,
                {undo.cardNumber, undo.cardType, since});
        // Periods are matched by number and time only, with no card type.
        db.exec(u"DELETE FROM staff_periods WHERE CardNO=? AND IssueCardTime>=?"_s, {undo.cardNumber, since});
    }
    // A room is put back only while its stay still names the card's guest; COALESCE lets a null
    // user name or id match an empty guest name or id.
    for (const RegisterUndo::Room& r : undo.rooms)
        db.exec(u"UPDATE room SET room_sta=?,UserName=?,UserId=?,CheckIn=?,CheckOut=? WHERE building_name=? "
                u"AND room_name=? AND COALESCE(UserName,'')=? AND COALESCE(UserId,'')=?"_s,
                {r.state, r.userName, r.userId, db.timeValue(r.checkIn), db.timeValue(r.checkOut), r.building,
                 r.room, undo.guestName, undo.guestId});
    // The lost card's old staff mark is restored only when the undo recorded one.
    if (!undo.lostCardNumber.isEmpty()) {
        db.exec(u"DELETE FROM card_replacements WHERE LostCardNO=? AND ReplacedAt>=?"_s,
                {undo.lostCardNumber, since});
        if (undo.lostCardStaffIdBefore)
            db.exec(u"UPDATE blacklist SET Staff_ID=? WHERE Black_CardNo=? AND Black_Type=?"_s,
                    {*undo.lostCardStaffIdBefore, undo.lostCardNumber, undo.lostCardType});
    }
    // A counter another card has raised since stays: that card carries it.
    if (isLossColumn(undo.lossColumn))
        db.exec(u"UPDATE LossTab SET %1=? WHERE %1=?"_s.arg(undo.lossColumn),
                {undo.lossBefore, (undo.lossBefore + 1) % 256});
    // Each check-out card this card ended gets its CheckOut back to null.
    for (const QString& number : undo.endedCheckOutCards)
        db.exec(u"UPDATE blacklist SET CheckOut=NULL WHERE Black_CardNo=? AND Black_Type=?"_s,
                {number, undo.checkOutType});
    // The pending row goes last, after every reversal above has run.
    db.exec(u"DELETE FROM card_writes WHERE id=?"_s, {id});
}

QList<PendingCardWrite> list(const Database& db)
{
    return pending(db, QString(), {});
}

QList<PendingCardWrite> ofSerial(const Database& db, const QString& serial)
{
    return pending(db, u" WHERE Serial=?"_s, {serial});
}

int settle(const Database& db, const QString& serial, const QString& numberOnCard)
{
    const QList<PendingCardWrite> found = ofSerial(db, serial);
    for (const PendingCardWrite& write : found) {
        // The number matches ignoring case. An empty numberOnCard confirms nothing, so every
        // pending write of that serial is taken back.
        if (!numberOnCard.isEmpty() && write.cardNumber.compare(numberOnCard, Qt::CaseInsensitive) == 0)
            confirm(db, write.id);
        else
            takeBack(db, write.id);
    }
    // The count covers confirmed and taken-back writes alike.
    return static_cast<int>(found.size());
}
} // namespace PendingCardWrites
