#pragma once

#include "core/ReplacementFlow.h"
#include "core/db/Database.h"
#include "core/db/DeskContext.h"

#include <optional>

// The order that keeps the register true for every card writer: `record(out)` makes the card's
// records under the database's write lock before the card is touched, `write(out)` writes the card,
// and only then are the records committed. A write refused or failed rolls them back; a database that
// cannot take them refuses the card as it is; a card written whose records cannot be committed is
// reported so. Each failure puts the replacement flow back as it was, so the lost card stays barred
// at the next try. True when the card is written and recorded.
template <typename Outcome, typename Record, typename Write>
bool writeRecorded(DeskContext& desk, Outcome& out, Record record, Write write)
{
    ReplacementFlow& replacement = desk.replacement();
    const ReplacementFlow pending = replacement;
    std::optional<Transaction> transaction;
    try {
        transaction.emplace(desk.db(), Transaction::Lock::Now);
        record(out);
    } catch (const DatabaseError& e) {
        transaction.reset();
        replacement = pending;
        out = Outcome::lockFailure(e);
        return false;
    }
    if (!write(out)) {
        transaction.reset();
        replacement = pending;
        out.cardNumber.clear();
        return false;
    }
    try {
        transaction->commit();
    } catch (const DatabaseError& e) {
        transaction.reset();
        replacement = pending;
        out.notRecorded(e);
        return false;
    }
    return true;
}
