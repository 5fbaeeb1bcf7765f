// The opening records: what the opening-records window's read button does with a record card.
#include "FrontDeskCli.h"

#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/records/OpeningHistory.h"
#include "core/ops/records/RecordCollection.h"
#include "core/settings/DatePattern.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

// The card layer opens only after start succeeds, and collect runs only after openCards succeeds.
// The listing afterwards is read back from the database, not from the outcome.
int FrontDeskCli::collectRecords(TDm& dm)
{
    if (const int code = start(dm, u"F6"_s); code != Success)
        return code;
    CardLayer layer;
    // openCards fills layer.cards, which the collection dereferences, so its failure must return
    // first.
    if (const int code = openCards(dm, layer); code != Success)
        return code;

    RecordCollection collection(dm, *layer.cards);
    const CollectionOutcome outcome = collection.collect();
    // The card statuses NoCard and ReadFailed exit with CardFailure, while NotFilled exits with
    // Refused. ReadFailed and NotFilled dereference message, so collect must set it for them;
    // NoCard falls back to Msg44.
    switch (outcome.status) {
    case CollectionOutcome::Status::NoCard:
        // The window does nothing at all; a script is told that there was no record card to read.
        return fail(CardFailure, dm, outcome.message.value_or(TextKey{"Message", "Msg44"}));
    case CollectionOutcome::Status::ReadFailed:
        return fail(CardFailure, dm, *outcome.message);
    case CollectionOutcome::Status::NotFilled:
        return fail(Refused, dm, *outcome.message);
    case CollectionOutcome::Status::Collected:
        break;
    }

    const QString& pattern = dm.session().datePattern;
    // The header is one label plus OpeningHeadings, matching the seven tab-separated columns of
    // each row.
    line((QStringList{dm.text(TextKey{"label", "lb43"})} + dm.texts(OpeningHeadings)).join(u'\t'));
    QJsonArray list;
    for (const OpeningRow& row : RecordCollection::lastCardRows(dm.db())) {
        line(QStringList{row.cardId, row.building, row.room, row.cardType, row.cardNo, row.userName,
                         DatePattern::stamp(row.time, pattern)}
                 .join(u'\t'));
        list.append(QJsonObject{
            {u"cardId"_s, row.cardId},
            {u"building"_s, row.building},
            {u"room"_s, row.room},
            {u"cardType"_s, row.cardType},
            {u"cardNumber"_s, row.cardNo},
            {u"userName"_s, row.userName},
            {u"openedAt"_s, row.time.isValid() ? QJsonValue(row.time.toString(Qt::ISODate)) : QJsonValue()}});
    }
    line(collection.countLine(outcome));
    m_document.insert(u"records"_s, list);
    // The three counts come from the collection outcome, not from the rows listed above.
    m_document.insert(u"count"_s, outcome.collected);
    m_document.insert(u"skipped"_s, outcome.skipped);
    m_document.insert(u"ringStart"_s, outcome.ringStart);
    return Success;
}
