#pragma once

#include "GuestFixture.h"
#include "core/ops/staff/StaffCard.h"

#include <functional>
#include <map>
#include <string>

// The guest fixture's hotel with what staff cards name: building "Annex" at address 9, floors 0 and
// 25 of the Tower, and two Tower groups, "Wing" (address 7) and "Spa" (address 12).
class StaffFixture : public GuestFixture
{
protected:
    void SetUp() override
    {
        GuestFixture::SetUp();
        if (IsSkipped())
            return;
        addBuilding(u"Annex", u"9");
        addFloor(u"Tower", u"G", u"0");
        addFloor(u"Tower", u"25", u"25");
        addGroup(u"Tower", u"Wing", u"7");
        addGroup(u"Tower", u"Spa", u"12");
    }

    void addGroup(QStringView building, QStringView group, QStringView address)
    {
        db().exec(
            QStringLiteral("INSERT INTO groups (building_name, group_name, group_addr) VALUES (?, ?, ?)"),
            {building.toString(), group.toString(), address.toString()});
    }

    StaffCardRequest staffRequest(StaffKind kind) const
    {
        StaffCardRequest r;
        r.kind = kind;
        r.holder = {QStringLiteral("7"), QStringLiteral("Bo O'Neil")};
        r.currentBuilding = QStringLiteral("Tower");
        r.start = clock.now();
        r.end = clock.now().addDays(31);
        r.operatorName = QStringLiteral("Desk One");
        // As the desk asks: the operator lays the card, and a key in force on it is written over.
        r.replaceKeyInForce = true;
        return r;
    }
    StaffCardOutcome issueStaff(const StaffCardRequest& r)
    {
        StaffCard operation(*dm, cards, names);
        return operation.issue(r);
    }
    int loss(const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM LossTab").arg(QString::fromLatin1(column))).toInt();
    }
    // A refusal of a staff, function or channel card before the card is touched: `status` and the
    // message `key`, no encoder call, and the card and the tables (`rows`) as they were.
    template <typename Outcome>
    void expectRefusedBeforeTheCard(const std::function<Outcome()>& issue, typename Outcome::Status status,
                                    const char* key, const std::function<QString()>& rows)
    {
        const QByteArray card = store().raw(serial);
        const QString before = rows();
        encoder.resetCounters();
        const Outcome out = issue();
        EXPECT_EQ(out.status, status);
        EXPECT_EQ(std::string(out.message.key), key);
        EXPECT_FALSE(out.issueResult);
        EXPECT_EQ(encoder.callCount(), 0);
        EXPECT_EQ(store().raw(serial), card);
        EXPECT_EQ(rows(), before);
        if (status == Outcome::Status::LookupFailed) {
            EXPECT_FALSE(out.detail.isEmpty());
        }
    }
    // The tables a staff card writes to, as text, to compare before and after.
    QString staffSnapshot()
    {
        QString text = snapshot();
        QSqlQuery query = db().exec(QStringLiteral("SELECT MasterLoss, EmergLoss, Enclose FROM LossTab"));
        while (query.next())
            text += query.value(0).toString() + u'|' + query.value(1).toString() + u'|' +
                    query.value(2).toString();
        return text;
    }
};

// The card a staff card must be, built here from its listed positions: hotel code, format tag, the
// card number where the kind keeps it, and the checksum computed over the kind's span.
inline QByteArray expectedStaffCard(const QString& hotel, const std::map<int, int>& positions, int numberAt,
                                    const QString& cardNumber, bool roomSpan, bool floorCard)
{
    QByteArray card(48, '\0');
    card.replace(0, 3, QByteArray::fromHex(hotel.toLatin1()));
    card.replace(44, 4, QByteArray::fromHex("01010205"));
    card.replace(numberAt, 3, QByteArray::fromHex(cardNumber.toLatin1()));
    for (const auto& [p, value] : positions)
        card[p] = static_cast<char>(value);
    QByteArray span;
    for (int p : {3, 5, 6, 7})
        span += card.at(p);
    span += roomSpan ? card.mid(28, 1) + card.mid(33, 7) : card.mid(32, 8);
    const std::uint16_t crc = crcCcittFalse(span);
    card[42] = static_cast<char>(crc & 0xFF);
    if (!floorCard)
        card[43] = static_cast<char>(crc >> 8);
    return card;
}
