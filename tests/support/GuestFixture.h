#pragma once

#include "DeskFixture.h"
#include "RegisterRows.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/guest/GuestCard.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TMyXml.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <memory>

// Written out here rather than taken from the card layer, so that a fault there cannot hide itself:
// CRC-16/CCITT-FALSE (initial FFFF, polynomial 1021, most significant bit first, no final XOR).
inline std::uint16_t crcCcittFalse(const QByteArray& bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

// The bytes the card checksum and the span byte sum cover: positions 3, 5, 6, 7 and 32 to 39.
inline QByteArray checksumSpan(const QByteArray& card)
{
    QByteArray span;
    for (int p : {3, 5, 6, 7})
        span += card.at(p);
    span += card.mid(32, 8);
    return span;
}

// Whether a copy of a card (three blocks, 48 bytes) is a complete card of the hotel as a lock checks
// one, worked out here rather than by the card layer: the hotel code, the format tag, and the
// checksum's low byte over the span of any kind (the room staff card's span is 3, 5-7, 28, 33-39).
inline bool completeCopy(const QByteArray& copy, const QString& hotel)
{
    if (copy.size() != 48 || copy.left(3) != QByteArray::fromHex(hotel.toLatin1()) ||
        copy.mid(44, 4) != QByteArray::fromHex("01010205"))
        return false;
    QByteArray roomSpan;
    for (int p : {3, 5, 6, 7})
        roomSpan += copy.at(p);
    roomSpan += copy.mid(28, 1) + copy.mid(33, 7);
    const auto low = static_cast<std::uint8_t>(copy.at(42));
    return (crcCcittFalse(checksumSpan(copy)) & 0xFF) == low || (crcCcittFalse(roomSpan) & 0xFF) == low;
}

// A started data module on a fresh installation with a small hotel whose addresses the tests know,
// the virtual encoder over the installation's card folder, and a hotel-ready card lying on it.
//
// Building "Tower" has address 1. Floor 3 (address 3): room 305 (address 5) and the suite 309
// (address 9). Floor 1 (address 1): rooms 101, 102, 103 (addresses 10, 11, 12). Floor 12 (address
// 12): room 1205 (address 5).
class GuestFixture : public DeskFixture
{
protected:
    GuestFixture() : DeskFixture(false, 3) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeskFixture::SetUp());
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(openCardLayer());
        names = CardTypeNames::read(*dm->stores().LanguageStore());

        addBuilding(u"Tower", u"1");
        addFloor(u"Tower", u"3", u"3");
        addRoom(u"Tower", u"3", u"305", u"5");
        addRoom(u"Tower", u"3", u"309", u"9", true);
        addFloor(u"Tower", u"1", u"1");
        addRoom(u"Tower", u"1", u"101", u"10");
        addRoom(u"Tower", u"1", u"102", u"11");
        addRoom(u"Tower", u"1", u"103", u"12");
        addFloor(u"Tower", u"12", u"12");
        addRoom(u"Tower", u"12", u"1205", u"5");
        serial = placeNew();
    }

    void addBuilding(QStringView name, QStringView address)
    {
        DeskFixture::addBuilding(name.toString(), address.toString());
    }
    void addFloor(QStringView building, QStringView floor, QStringView address)
    {
        DeskFixture::addFloor(building.toString(), floor.toString(), address.toString());
    }
    // A suite has the language's suite type, any other room "Standard".
    void addRoom(QStringView building, QStringView floor, QStringView room, QStringView address,
                 bool suite = false)
    {
        DeskFixture::addRoom(building.toString(), floor.toString(), room.toString(), address.toString(),
                             suite ? names.suite : QStringLiteral("Standard"), suite);
    }

    // A hotel-ready card of the kind, lying on the encoder.
    QString placeNew(CardKind kind = CardKind::Classic1K)
    {
        const QString made = store().newCard(kind, false);
        EXPECT_FALSE(made.isEmpty());
        EXPECT_TRUE(store().place(made));
        return made;
    }
    VirtualCardStore& store() { return encoder.store(); }
    // Three blocks of a sector card as the card file holds them: 48 bytes.
    QByteArray blocks(int first)
    {
        QByteArray bytes;
        for (int b = first; b < first + 3; ++b)
            bytes += encoder.store().block(serial, b).value_or(QByteArray());
        return bytes;
    }
    QByteArray mainCopy() { return blocks(52); }
    QByteArray backupCopy() { return blocks(48); }

    // After a failed write: neither copy of the card on the encoder is a complete card of this hotel
    // unless the operator was told it may open doors, the card is as it was (`used`), or the backup
    // copy is still the card's own from before, whose main copy is already emptied.
    void expectNoUntoldCard(const std::string& key, const QByteArray& used)
    {
        const bool told = key == "MsgCardMayOpen";
        const bool untouched = store().raw(serial) == used;
        EXPECT_TRUE(!completeCopy(mainCopy(), hotel) || told || untouched)
            << "a main copy nobody was told of";
        EXPECT_TRUE(!completeCopy(backupCopy(), hotel) || told || untouched ||
                    backupCopy() == used.mid(48 * 16, 48))
            << "a backup copy nobody was told of";
    }

    GuestCardRequest request(const QString& rooms) const
    {
        GuestCardRequest r;
        r.building = QStringLiteral("Tower");
        r.rooms = rooms;
        r.guestName = QStringLiteral("Ann O'Hara");
        r.guestId = QStringLiteral("X-123");
        r.checkOut = QDateTime(QDate(2024, 5, 12), QTime(12, 0));
        r.operatorName = QStringLiteral("Desk One");
        // As the desk asks: the operator lays the card, and a key in force on it is written over.
        r.replaceKeyInForce = true;
        return r;
    }
    GuestCardOutcome issue(const GuestCardRequest& r)
    {
        GuestCard operation(*dm, cards, names);
        return operation.issue(r);
    }

    // Every row of the tables a guest card writes to, as text, to compare before and after.
    QString snapshot()
    {
        QString text;
        for (const char* sql :
             {"SELECT * FROM room ORDER BY room_name", "SELECT * FROM blacklist ORDER BY Black_CardNo",
              "SELECT * FROM IssCardRec ORDER BY CardNO"}) {
            QSqlQuery query = db().exec(QString::fromLatin1(sql));
            while (query.next()) {
                for (int c = 0; c < query.record().count(); ++c)
                    text += query.value(c).toString() + u'|';
                text += u'\n';
            }
            text += u"--\n";
        }
        return text;
    }
    QVariantList roomRow(const QString& room)
    {
        QSqlQuery query =
            db().exec(QStringLiteral(
                          "SELECT room_sta, UserName, UserId, CheckIn, CheckOut FROM room WHERE room_name=?"),
                      {room});
        if (!query.next())
            return {};
        return {query.value(0).toInt(), query.value(1), query.value(2), Database::toTime(query.value(3)),
                Database::toTime(query.value(4))};
    }

    CardTypeNames names;
    QString serial;
};
