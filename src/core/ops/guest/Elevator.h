#pragma once

#include "core/card/CardTransactions.h"

#include <QList>
#include <QString>

// The elevator floors chosen for the next guest card: at most eight, ascending once the picker has
// accepted them. The next guest card write uses them and empties the list, whatever its result.
class ElevatorFloorList
{
public:
    static constexpr int MaxFloors = 8;
    // The picker offers the floors 1 to 64; the card holds each as two decimal digits.
    static constexpr int FirstFloor = 1;
    static constexpr int LastFloor = 64;

    // Appends a floor; false, list unchanged, when it already holds eight or the floor is not 1 to 64.
    bool append(int floor);
    void clear() { m_floors.clear(); }
    // Ascending, in place.
    void BubbleSort();

    const QList<int>& floors() const { return m_floors; }
    bool isEmpty() const { return m_floors.isEmpty(); }
    qsizetype size() const { return m_floors.size(); }

private:
    QList<int> m_floors;
};

// The floor part of a room number: the room number, trimmed, without its last two characters ("1205"
// gives "12", "305" gives "3", "05" gives nothing). The picker does not offer this floor.
QString ElevatorOwnFloor(const QString& room);

// What the floor picker's OK button does with the floors ticked, in the window's order: the list
// becomes those floors, ascending. A ninth ticked floor refuses the choice (("Message", "Msg49"),
// the window stays open) and leaves the first eight in window order.
enum class FloorChoice
{
    Accepted,
    TooMany,
};
FloorChoice chooseElevatorFloors(const QList<int>& tickedInWindowOrder, ElevatorFloorList& list);

// The 48 positions of the elevator sector: the floors in the list's order, each as its two decimal
// digits (floor 12 is the byte 12), then "00" to the end. This sector carries no format tag.
void composeElevatorImage(CardImage& image, const ElevatorFloorList& floors);

// Writes the elevator sector of the card on the encoder: sector 14, opened with the factory key,
// image blocks 0 to 2 to blocks 56 to 58. Ok, Failed (select failed, or a page card, which has no
// elevator sector and is left as it is) or WriteFailed.
CardResult WriteElevatorSector(CardTransactions& cards, const CardImage& image);

// The guest card's elevator step: the list's floors written to the sector, the list emptied.
CardResult WriteElevatorFloors(CardTransactions& cards, ElevatorFloorList& floors);
