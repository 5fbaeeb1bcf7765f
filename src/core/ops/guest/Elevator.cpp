/*
 * Keeps the chosen elevator floors, sorts them, lays them into a card image as two-digit numbers
 * and writes that image to sector 14 of a sector card, emptying the list after each attempt.
 */
#include "core/ops/guest/Elevator.h"

#include "core/card/CardImage.h"
#include "core/card/CardTransactions.h"
#include "core/encoder/Encoder.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {
constexpr int ElevatorSector = 14;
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
    // Each pass carries the largest of the first end+1 floors to end: [12,3,7] becomes [3,7,12]
    // after the first pass, and the second pass swaps nothing.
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
    // "05" has two characters, so it yields an empty floor, as does any shorter input.
    return trimmed.size() > 2 ? trimmed.left(trimmed.size() - 2) : QString();
}

FloorChoice chooseElevatorFloors(const QList<int>& tickedInWindowOrder, ElevatorFloorList& list)
{
    list.clear();
    for (int floor : tickedInWindowOrder) {
        if (list.size() == ElevatorFloorList::MaxFloors)
            return FloorChoice::TooMany;
        // append's result is ignored, so a floor outside 1 to 64 is skipped without refusal and
        // does not count toward the eight.
        list.append(floor);
    }
    list.BubbleSort();
    return FloorChoice::Accepted;
}

void composeElevatorImage(CardImage& image, const ElevatorFloorList& floors)
{
    // Every byte is zeroed first, so no floor of an earlier image survives past the last one
    // written.
    for (int p = 0; p < CardImage::Size; ++p)
        image.putByte(p, 0);
    for (qsizetype i = 0; i < floors.size(); ++i)
        image.put(static_cast<int>(i), u"%1"_s.arg(floors.floors().at(i), 2, 10, QChar(u'0')));
}

CardResult WriteElevatorSector(CardTransactions& cards, const CardImage& image)
{
    CardSession session(cards);
    // A failed select returns before any block is touched.
    if (!cards.SelectCard(ElevatorSector))
        return CardResult::Failed;
    // A page card has no sector 14: its pages 4 to 15 are the guest card's own, and floors written
    // there would replace the format tag, so that the check before the guest card refuses the card
    // as foreign, now and for every later write.
    if (cards.family() == CardFamily::Page)
        return CardResult::Failed;
    for (int b = 0; b < CardImage::BlockCount; ++b) {
        // The sector is selected again before each block; a failure at block 1 leaves block 0
        // already written and still reports WriteFailed.
        if (!cards.SelectCard(ElevatorSector) || !cards.writeBlock(4 * ElevatorSector + b, image.block(b)))
            return CardResult::WriteFailed;
    }
    return CardResult::Ok;
}

CardResult WriteElevatorFloors(CardTransactions& cards, ElevatorFloorList& floors)
{
    CardImage image;
    composeElevatorImage(image, floors);
    const CardResult result = WriteElevatorSector(cards, image);
    // Cleared whatever the result, so a retry starts with no floors.
    floors.clear();
    return result;
}
