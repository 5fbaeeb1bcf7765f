#include "TDm.h"

#include "core/Clock.h"
#include "core/Random.h"
#include "core/card/CardImage.h"
#include "core/settings/CardTypeNames.h"

using namespace Qt::StringLiterals;

void TDm::Change_RoomSta(const QString& building, const QString& rooms, int state)
{
    QStringList entries;
    if (!rooms.contains(u'|')) {
        entries.append(rooms);
    } else {
        // A card holds at most eight rooms, so a longer list has nothing the card opens beyond them.
        // A last entry without its "|" is still a room of the list.
        for (const QString& entry : rooms.split(u'|', Qt::SkipEmptyParts)) {
            if (entries.size() == 8)
                break;
            entries.append(entry);
        }
    }
    for (const QString& room : entries)
        db().exec(u"UPDATE room SET room_sta=? WHERE building_name=? AND room_name=?"_s,
                  {state, building, room});
}

void TDm::Pro_BlackList(const CardImage& image, const QString& staffId, const QString& staffName,
                        const QString& roomName, const QString& cardType, const QDateTime& checkIn,
                        const QDateTime& checkOut, const QString& building, const CardTypeNames& names)
{
    // Master, emergency and check-out cards carry their number in 4-6; an empty name (a language file
    // without it) must not make every unnamed card one of them.
    const auto is = [&cardType](const QString& name) {
        return !name.isEmpty() && cardType == name;
    };
    const bool numberAt4 =
        is(u"Master"_s) || is(u"Emergency"_s) || is(names.P1) || is(names.P2) || is(names.checkOut);
    const int first = numberAt4 ? 4 : 9;
    const QString cardNo = image.at(first) + image.at(first + 1) + image.at(first + 2);

    replacement().settle();
    db().exec(
        u"INSERT INTO blacklist(Black_CardNo,Staff_ID,Staff_name,Black_IssueTm,Black_Type,Black_RoomName,"
        u"CheckIn,CheckOut,building_name) VALUES(?,?,?,?,?,?,?,?,?)"_s,
        {cardNo, staffId, staffName, db().timeValue(clock().now()), cardType, roomName,
         db().timeValue(checkIn), db().timeValue(checkOut), building});
}

void TDm::DeleteBlackList(const QString& cardNo)
{
    db().exec(u"DELETE FROM blacklist WHERE Black_CardNo=?"_s, {cardNo});
}

bool TDm::CardNoInRegister(const QString& cardNo)
{
    return db().exec(u"SELECT 1 FROM blacklist WHERE Black_CardNo=? LIMIT 1"_s, {cardNo}).next();
}

QString TDm::Get_UserNmIDFromCardNo(const QString& cardNo)
{
    // Card numbers are drawn at random and may come round again; the newest row is the card in hand.
    // One text from the database, so that the statement stays prepared for the next card read.
    return db()
        .scalar(u"SELECT CASE WHEN COALESCE(Staff_ID, '') = '' AND COALESCE(Staff_name, '') = '' "
                u"THEN '' ELSE COALESCE(Staff_ID, '') || '/' || COALESCE(Staff_name, '') END "
                u"FROM blacklist WHERE Black_CardNo=? ORDER BY Black_IssueTm DESC LIMIT 1"_s,
                {cardNo})
        .toString();
}

QString TDm::GetAuthCard_Code()
{
    return db().scalar(u"SELECT auth_code FROM syspar"_s).toString();
}

void TDm::SetAuthCard_Code()
{
    const QString unset = u"ffffff"_s;
    if (GetAuthCard_Code() != unset)
        return;
    const QChar leading[] = {u'9', u'5', u'1'};
    QString code;
    for (const QChar lead : leading) {
        const int number = m_secretRandom->bounded(0, 98);
        code += number < 10 ? QString(lead) + QString::number(number) : QString::number(number);
    }
    // Two desks starting at once on a shared server must not both write a code: the first one stays,
    // since cards may already carry it.
    db().exec(u"UPDATE syspar SET auth_code=? WHERE auth_code=?"_s, {code, unset});
}

void TDm::InsertIssCardRec(const QString& cardType, const QString& cardName, const QString& cardNo,
                           const QDateTime& issueTime, const QDateTime& checkOut, const QDateTime& checkIn,
                           const QString& userId, const QString& userName, const QString& operatorName)
{
    db().exec(
        u"INSERT INTO IssCardRec (CardType,CardName,CardNO,IssueCardTime,Operator,UserName,UserID,CheckIn,"
        u"CheckOut) VALUES (?,?,?,?,?,?,?,?,?)"_s,
        {cardType, cardName, cardNo, db().timeValue(issueTime), operatorName, userName, userId,
         db().timeValue(checkIn), db().timeValue(checkOut)});
}

void TDm::InsertCardReplacement(const QString& lostCardNo, const QDateTime& replacedAt)
{
    db().exec(u"INSERT INTO card_replacements (LostCardNO, ReplacedAt) VALUES (?,?)"_s,
              {lostCardNo, db().timeValue(replacedAt)});
}

QString TDm::UserNameOfCardNo(const QString& cardNo)
{
    return db()
        .scalar(u"SELECT UserName FROM IssCardRec WHERE CardNO=? ORDER BY IssueCardTime DESC"_s, {cardNo})
        .toString();
}
