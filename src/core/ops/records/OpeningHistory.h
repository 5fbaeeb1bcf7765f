#pragma once

#include "core/settings/TextKey.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class Database;
class ResultRow;

// One opening record as the tables hold it and the opening-records window lists it: a row of
// `openings` (the card read last, with its record number) or of the history `AllOpenings` (no record
// number, `cardId` empty).
struct OpeningRow
{
    QString cardId; // the record's number on the card read last; empty in the history
    QString building;
    QString room;
    QString cardType;
    QString cardNo;
    QString userName;
    QDateTime time;
};

// Moved as bytes when a list of a long history grows, not member by member.
Q_DECLARE_TYPEINFO(OpeningRow, Q_RELOCATABLE_TYPE);

// The headings of an opening's columns from the building to the time, as the window, the command
// line and the report show them; a listing with record numbers puts its number's heading first.
inline constexpr std::array<TextKey, 6> OpeningHeadings{TextKey{"label", "lb0"},  TextKey{"label", "lb1"},
                                                        TextKey{"label", "lb17"}, TextKey{"label", "lb19"},
                                                        TextKey{"label", "lb47"}, TextKey{"label", "lb42"}};

// The history filter: from the first day's start to the last day's end; the card type, building and
// room each only when not empty, compared as typed (after trimming) and never read as patterns.
struct OpeningsFilter
{
    QDate first;
    QDate last;
    // A card-type name as the records store it, compared exactly; empty for every type.
    QString cardType;
    QString building;
    // A room number alone matches that room in every building.
    QString room;

    // What the filter dialog offers when it opens: the last 31 days and today, everything.
    static OpeningsFilter lastMonth(const QDate& today);
};

// The history rows, ordered by building, room, card type, card number, user and time. A record read
// from more than one card (the same six values) is listed once. A first day after the last gives no
// row. Throws DatabaseError.
QList<OpeningRow> openingHistory(const Database& db, const OpeningsFilter& filter);

// The history for a caller that writes each row as it comes; nothing is kept. Columns: 0 building,
// 1 room, 2 card type, 3 card number, 4 user name, 5 time.
void forEachOpeningInHistory(const Database& db, const OpeningsFilter& filter,
                             const std::function<void(const ResultRow&)>& each);

// The rows of the card read last: by record number (its length first, so 9 before 10), then newest
// first. Throws DatabaseError.
QList<OpeningRow> lastCardOpenings(const Database& db);
