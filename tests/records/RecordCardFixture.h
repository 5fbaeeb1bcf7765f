#pragma once

#include "DeskFixture.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/records/RecordCollection.h"

#include <QSqlQuery>

#include <map>

// A record card as a lock leaves it, composed here byte by byte from its documented places (not
// from the code that reads it): the status block, the header and lock kind blocks in sector 13 (or
// 12), and 210 slots of 9 bytes over the data blocks of sectors 32 to 39.
struct ComposedRecordCard
{
    bool headerInSector12 = false;
    int filled = 0x02;
    int kind = 0x0D;
    int floor = 0x0C;
    int room = 0x05;
    int building = 0x01;
    int ringStart = 1;
    // Slot number (1 to 210) to its 18 digits.
    std::map<int, QString> slots;
};

// Type, number, then minute, hour, day, month, year.
inline QString slotText(const QString& type, const QString& number, const QString& time10)
{
    return type + number + time10;
}

// Writes the card into the virtual card `serial` of the store, raw.
inline void composeRecordCard(VirtualCardStore& store, const QString& serial, const QString& hotel,
                              const ComposedRecordCard& card)
{
    QByteArray header(16, '\0');
    header.replace(0, 3, QByteArray::fromHex(hotel.toLatin1()));
    header[3] = 0x0F;
    header[4] = static_cast<char>(card.filled);
    header[5] = static_cast<char>(card.floor);
    header[6] = static_cast<char>(card.room);
    header[7] = static_cast<char>(card.building);
    header[8] = static_cast<char>(card.ringStart);
    QByteArray kind(16, '\0');
    kind[0] = static_cast<char>(card.kind);
    // The header the lock did not fill looks like a card straight from the desk.
    QByteArray unfilled = header;
    unfilled[4] = 0;
    ASSERT_TRUE(store.setBlock(serial, card.headerInSector12 ? 48 : 52, header));
    ASSERT_TRUE(store.setBlock(serial, card.headerInSector12 ? 49 : 53, kind));
    ASSERT_TRUE(store.setBlock(serial, card.headerInSector12 ? 52 : 48, unfilled));
    ASSERT_TRUE(store.setBlock(serial, card.headerInSector12 ? 53 : 49, QByteArray(16, '\x7F')));

    QByteArray area(1920, '\0');
    for (const auto& [slot, text] : card.slots)
        area.replace((slot - 1) * 9, 9, QByteArray::fromHex(text.toLatin1()));
    QByteArray status(16, '\0');
    status[15] = card.headerInSector12 ? 0x01 : 0x00;
    area.replace(1904, 16, status);
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(store.setBlock(serial, 128 + 16 * (i / 15) + i % 15, area.mid(i * 16, 16)));
}

class RecordCardFixture : public DeskFixture
{
protected:
    static constexpr const char* kSerial = "0F0F0F0F";

    RecordCardFixture() : DeskFixture(false, 1) {}

    void SetUp() override
    {
        DeskFixture::SetUp();
        if (IsSkipped())
            return;
        addBuilding(QStringLiteral("Tower"), QStringLiteral("1"));
        addFloor(QStringLiteral("Tower"), QStringLiteral("Twelfth"), QStringLiteral("12"));
        openCardLayer();
        VirtualCardStore& store = encoder.store();
        ASSERT_EQ(store.newCard(CardKind::Classic4K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(store.place(QString::fromLatin1(kSerial)));
    }

    void compose(const ComposedRecordCard& card)
    {
        ASSERT_NO_FATAL_FAILURE(
            composeRecordCard(encoder.store(), QString::fromLatin1(kSerial), hotel, card));
    }

    CollectionOutcome collect()
    {
        RecordCollection collection(*dm, cards);
        return collection.collect();
    }

    QList<OpeningRow> rows() { return RecordCollection::lastCardRows(db()); }
    int count(const char* table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
    }
};
