#pragma once

#include "core/ops/staff/FunctionCardOutcome.h"

class CardTransactions;

// Writes a record card: the header with the data number in blocks 52 and 48, their next blocks and
// the lock's record status block 254 cleared, so that the next lock it is shown to fills it with its
// opening records. Needs a card of this system with 40 sectors; anything else is refused before a
// block is written.
class RecordCard
{
public:
    explicit RecordCard(CardTransactions& cards);

    // dataNumber: 0 to 15, the position of the item chosen in cmbdata ("01" is 0).
    FunctionCardOutcome write(int dataNumber);

    // Hotel code, "0F00", then zeros and the data number in decimal: 32 digits.
    static QString headerText(const QString& hotelCode, int dataNumber);

private:
    CardTransactions& m_cards;
};
