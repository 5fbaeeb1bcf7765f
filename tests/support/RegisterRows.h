#pragma once

#include "core/db/Database.h"
#include "core/ops/records/PendingCardWrites.h"

#include <QDateTime>
#include <QString>

// A row of the register of cards in circulation, as a written card leaves it; what a test leaves
// out is stored as null.
struct RegisterRow
{
    QString cardNo;
    QString staffId;
    QString staffName;
    QDateTime issued;
    QString type;
    QString room;
    QString building;
    QDateTime checkIn;
    QDateTime checkOut;
};

inline void addRegisterRow(const Database& db, const RegisterRow& row)
{
    db.exec(QStringLiteral(
                "INSERT INTO blacklist (Black_CardNo, Staff_ID, Staff_name, Black_IssueTm, Black_Type, "
                "Black_RoomName, building_name, CheckIn, CheckOut) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.cardNo, row.staffId, row.staffName, db.timeValue(row.issued), row.type, row.room,
             row.building, db.timeValue(row.checkIn), db.timeValue(row.checkOut)});
}

// Takes back every card recorded as being written, as reading each one blank would; how many.
inline int takeBackPendingWrites(const Database& db)
{
    const QList<PendingCardWrite> pending = PendingCardWrites::list(db);
    for (const PendingCardWrite& write : pending)
        PendingCardWrites::takeBack(db, write.id);
    return static_cast<int>(pending.size());
}
