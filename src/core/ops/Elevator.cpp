#include "Elevator.h"

#include "core/card/CardImage.h"
#include "core/card/CardTransactions.h"
#include "core/encoder/Encoder.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int ElevatorSector = 14;
// Every write hands the encoder a block and 24 further digits, as the card layer's writes do.
const QString Padding(24, u'0');
} // namespace

bool ElevatorFloorList::append(int floor)
{
    if (m_floors.size() >= MaxFloors || floor < FirstFloor || floor > LastFloor)
        return false;
    m_floors.append(floor);
    return true;
}

void ElevatorFloorList::BubbleSort()
{
    for (qsizetype end = m_floors.size() - 1; end > 0; --end) {
        for (qsizetype i = 0; i < end; ++i) {
            if (m_floors[i] > m_floors[i + 1])
                std::swap(m_floors[i], m_floors[i + 1]);
        }
    }
}

QString ElevatorOwnFloor(const QString& room)
{
    const QString trimmed = room.trimmed();
    return trimmed.size() > 2 ? trimmed.left(trimmed.size() - 2) : QString();
}

FloorChoice chooseElevatorFloors(const QList<int>& tickedInWindowOrder, ElevatorFloorList& list)
{
    list.clear();
    for (int floor : tickedInWindowOrder) {
        if (list.size() == ElevatorFloorList::MaxFloors)
            return FloorChoice::TooMany;
        list.append(floor);
    }
    list.BubbleSort();
    return FloorChoice::Accepted;
}

void composeElevatorImage(CardImage& image, const ElevatorFloorList& floors)
{
    for (int p = 0; p < CardImage::Size; ++p)
        image.putByte(p, 0);
    for (qsizetype i = 0; i < floors.size(); ++i)
        image.put(static_cast<int>(i), u"%1"_s.arg(floors.floors().at(i), 2, 10, QChar(u'0')));
}

QString WriteElevatorSector(CardTransactions& cards)
{
    if (!cards.SelectCard(ElevatorSector))
        return u"1"_s;
    // A page card has no sector 14: its pages 4 to 15 are the guest card's own, and floors written
    // there would replace the format tag, so that the check before the guest card refuses the card
    // as foreign, now and for every later write.
    if (cards.family() == CardFamily::Page)
        return u"1"_s;
    const CardImage& image = cards.image();
    for (int b = 0; b < CardImage::BlockCount; ++b) {
        const QString digits = image.block(b) + Padding;
        if (cards.encoder().writeHex(cards.handle(), static_cast<std::uint8_t>(4 * ElevatorSector + b),
                                     digits.toLatin1()) != 0)
            return u"dc_write_hex"_s;
    }
    return u"0"_s;
}

QString WriteElevatorFloors(CardTransactions& cards, ElevatorFloorList& floors)
{
    composeElevatorImage(cards.image(), floors);
    const QString result = WriteElevatorSector(cards);
    floors.clear();
    return result;
}
