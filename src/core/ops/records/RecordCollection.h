#pragma once

#include "core/ops/records/OpeningHistory.h"
#include "core/settings/TextKey.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CardTransactions;
class Database;
class TDm;

// What a record card carries once a lock filled it, as read from the card.
struct RecordCardContents
{
    bool headerInBackup = false;
    QString header;  // 32 digits
    QString kind;    // 32 digits, the lock kind block
    QString records; // 120 blocks of 32 digits, sectors 32 to 39 in order
};

// What reading a record card into the tables came to.
struct CollectionOutcome
{
    enum class Status
    {
        NoCard,     // no card, or its sector 39 would not open: nothing happened at all
        ReadFailed, // a header or record block could not be read: Msg32, the tables as they were
        NotFilled,  // no lock has filled the card yet: Msg36, the tables as they were
        Collected,  // `openings` holds this card's rows, and AllOpenings has them appended
    };
    Status status = Status::NoCard;
    // Shown in a box captioned "Hint" (warning) when set.
    std::optional<TextKey> message;
    int collected = 0;
    // Slots holding a record whose time is outside the time check or is no real date or time.
    int skipped = 0;
    // Attempts the lock refused: kept in AllOpenings (Refused = 1) for the alerts, not listed.
    int refused = 0;
    // The ring start index the card gave, and whether it named a slot the card does not have (above
    // 210): every slot is still read, numbered from slot 210 backwards.
    int ringStart = 0;
    bool ringStartBeyondSlots = false;
};

// What the window does while a card is read: `started` once the card answered and before its first
// block is read; `step` with the progress value (0 to ProgressMaximum).
struct CollectionProgress
{
    std::function<void()> started;
    std::function<void(int)> step;
};

// Reads the record card on the encoder into the opening tables: `openings` is replaced by the card's
// rows and AllOpenings gets them appended, in one transaction, after every block was read. Rows are
// numbered from the newest record (the slot the ring start index names) backwards.
class RecordCollection
{
public:
    static constexpr int ProgressMaximum = 135;

    RecordCollection(TDm& dm, CardTransactions& cards);

    CollectionOutcome collect(const CollectionProgress& progress = {});

    // The card part alone: the blocks a collection reads, or the outcome that ends it.
    std::optional<RecordCardContents> readCard(const CollectionProgress& progress,
                                               CollectionOutcome* outcome);
    // The table part alone: the rows of a card read, stored. Throws DatabaseError; then nothing was
    // changed.
    // `progress` hears 129 after the first pass (the newest slot down to slot 1) and 133 after the
    // second (slot 210 down to the newest + 1).
    void storeRecords(const RecordCardContents& card, CollectionOutcome* outcome,
                      const CollectionProgress& progress = {});

    // The count line: ("Menu","m6") + ": " + the row count, and how many records were skipped or
    // where the ring started when the operator has to know.
    QString countLine(const CollectionOutcome& outcome) const;

    // The rows of the card read last, in the grid's order: record number, then newest first.
    static QList<OpeningRow> lastCardRows(const Database& db);

    // The card type name of a record: the table of type codes, else the issued-card log's type for
    // the number, else empty.
    QString cardTypeName(const QString& typeCode, const QString& cardNo);

private:
    QString userName(const QString& cardNo);

    TDm& m_dm;
    CardTransactions& m_cards;
    // Looked up once per card number within one collection.
    QHash<QString, QString> m_loggedTypes;
    QHash<QString, QString> m_userNames;
};
