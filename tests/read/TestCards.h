#pragma once

#include "core/card/CardCodecs.h"
#include "core/card/CardImage.h"
#include "core/card/CardTransactions.h"
#include "core/encoder/VirtualCardStore.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// Cards composed position by position, as the window that writes each kind lays it out, and placed
// on the virtual encoder.
namespace TestCards {

// The hotel code in positions 0 to 2 and the given positions; every other position as the blank
// template has it.
inline CardImage compose(const QString& hotelCode,
                         std::initializer_list<std::pair<int, const char*>> positions)
{
    CardImage image;
    CardCodecs::PutHotelCode(image, hotelCode);
    for (const auto& [position, text] : positions)
        image.put(position, QString::fromLatin1(text));
    return image;
}

// A date-time group (seconds, minutes, hours, day, month, year) from `first` on.
inline void putGroup(CardImage& image, int first, const QDateTime& value)
{
    ASSERT_TRUE(CardCodecs::PutDateTimeGroup(image, first, value));
}

// The issue time of lock setting and channel cards in positions 8 to 14.
inline void putIssueTime(CardImage& image, const QDateTime& value)
{
    ASSERT_TRUE(CardCodecs::PutDateTime(image, {8, 9, 10, 14, 13, 12, 11}, value.date(), value.time()));
}

// A hotel-ready card lying on the encoder, written with `image` as the windows write it (main copy,
// backup copy, locked backup trailer). Returns its serial.
inline QString place(VirtualCardStore& store, CardTransactions& cards, const CardImage& image,
                     CardKind kind = CardKind::Classic4K)
{
    const QString serial = store.newCard(kind, false);
    EXPECT_FALSE(serial.isEmpty());
    EXPECT_TRUE(store.place(serial));
    EXPECT_TRUE(cards.PrepareCardImage().usable());
    cards.image() = image;
    EXPECT_EQ(cards.WriteLockedCardImage(false), CardResult::Ok);
    return serial;
}

// Raw block contents (32 hexadecimal digits; fewer are padded with 0).
inline void setBlock(VirtualCardStore& store, const QString& serial, int block, const QString& hex)
{
    const QString digits = (hex + QString(32, u'0')).left(32);
    ASSERT_TRUE(store.setBlock(serial, block, QByteArray::fromHex(digits.toLatin1())));
}

} // namespace TestCards
