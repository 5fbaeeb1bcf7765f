#pragma once

#include "core/ops/staff/FunctionCardOutcome.h"

class CardTransactions;
class TDm;

// Writes the authorization card, which carries the hotel's authorization code to the locks: AA, the
// code, BB and eleven bytes 00 in blocks 52 and 48. It is logged as card type P8 with the number
// "000000" once both blocks are written.
class AuthorizationCard
{
public:
    AuthorizationCard(TDm& dm, CardTransactions& cards);

    // `code`: the code fetched for the window's box; `typeName`: the card type name P8.
    FunctionCardOutcome write(const QString& code, const QString& typeName, const QString& operatorName);

    static QString blockText(const QString& code);

private:
    TDm& m_dm;
    CardTransactions& m_cards;
};
