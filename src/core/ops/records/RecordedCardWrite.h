#pragma once

#include "core/Clock.h"
#include "core/ReplacementFlow.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/DeskContext.h"
#include "core/ops/records/KeyInForce.h"
#include "core/ops/records/PendingCardWrites.h"

#include <QString>

#include <optional>

// The order that keeps the register true for every card writer, whatever stops it: the register knows
// a card before the card exists.
// 1. `record(out, undo)` makes the card's records, and they are committed together with a mark that
//    the card is being written onto the card checked on `cards` (PendingCardWrites). A database that cannot
//    take them (busy, full, read-only) refuses the card before it is touched.
// 2. `write(out)` writes the card, with no database lock held: another encoder's card is written
//    meanwhile.
// 3. A written card's mark goes in a second, small commit. A card that ends up holding nothing a lock
//    takes (the card layer's mayStillOpen() false) has its records taken back instead. When either commit
//    fails, or the program is stopped before it, the mark stays: the card is listed as one that may open
//    until it is read or cleared.
// A key in force that the card held (`replaced`, written over as asked) is marked in the first commit
// too, and its rows go with the second: reading the card settles it like the new one.
// Each failure puts the replacement flow back as it was, so the lost card stays barred at the next try.
// True when the card is written and recorded.
template <typename Outcome, typename Record, typename Write>
bool writeRecorded(DeskContext& desk, CardTransactions& cards, Outcome& out,
                   const std::optional<KeyInForce>& replaced, Record record, Write write)
{
    const QString serial = cards.CardSerial();
    ReplacementFlow& replacement = desk.replacement();
    const ReplacementFlow pending = replacement;
    const Database& db = desk.db();
    QString mark;
    QString replacedMark;
    try {
        Transaction transaction(db, Transaction::Lock::Now);
        RegisterUndo undo;
        undo.recordedAt = desk.clock().now();
        const QString operatorName = desk.session().CurrentStaffName;
        if (replaced)
            replacedMark = PendingCardWrites::beginOverwrite(db, replaced->number, replaced->type, serial,
                                                             undo.recordedAt, operatorName);
        record(out, undo);
        mark = PendingCardWrites::begin(db, undo, serial, undo.recordedAt, operatorName);
        transaction.commit();
    } catch (const DatabaseError& e) {
        replacement = pending;
        out = Outcome::lockFailure(e);
        return false;
    }
    const bool written = write(out);
    try {
        Transaction transaction(db);
        if (written) {
            PendingCardWrites::confirm(db, mark);
            if (!replacedMark.isEmpty())
                PendingCardWrites::takeBack(db, replacedMark);
        } else if (!cards.mayStillOpen()) {
            PendingCardWrites::takeBack(db, mark);
        }
        transaction.commit();
    } catch (const DatabaseError&) {
        // The mark stays and says what is true: the card may open. Reading it settles the records.
    }
    if (!written) {
        replacement = pending;
        out.cardNumber.clear();
    } else {
        out.serial = serial;
    }
    return written;
}
