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

// One row of the issued-card log (table IssCardRec), as the card-issue records window lists it.
struct IssueLogRow
{
    QString cardType;
    QString cardName; // the room list of a guest card, the holder or room of the others
    QString cardNo;
    QDateTime issueTime;
    QString operatorName;
    QString userName;
    QString userId;
    QDateTime checkIn;  // invalid when null
    QDateTime checkOut; // invalid when null
};

// Moved as bytes when a list of a long history grows, not member by member.
Q_DECLARE_TYPEINFO(IssueLogRow, Q_RELOCATABLE_TYPE);

// The log's column headings, in the order of IssueLogRow's fields: the window, the command line and
// the report head their columns with these.
inline constexpr std::array<TextKey, 9> IssueLogHeadings{
    TextKey{"label", "lb17"}, TextKey{"label", "lb1"},  TextKey{"label", "lb19"},
    TextKey{"label", "lb18"}, TextKey{"label", "lb21"}, TextKey{"label", "lb47"},
    TextKey{"label", "lb39"}, TextKey{"label", "lb24"}, TextKey{"label", "CheckOut"}};

// Which rows: the cards issued from the first day's start to the last day's end, of one card-type
// name or of every type.
struct IssueLogQuery
{
    QDate first;
    QDate last;
    // A card-type name as the language gave it when the card was written, compared exactly; empty
    // for every type.
    QString cardType;

    // What the window lists when it opens: the last 31 days and today, every type.
    static IssueLogQuery lastMonth(const QDate& today);
};

// The rows, newest first. The last day counts to its very end, so a card written in its last minute
// is listed too. A first day after the last gives no row.
QList<IssueLogRow> issueLogRows(const Database& db, const IssueLogQuery& query);

// The same rows for a listing that writes each as it comes; nothing is kept, whatever the row count.
// Columns: 0 card type, 1 card name, 2 card number, 3 issue time, 4 operator, 5 user name, 6 user ID,
// 7 check-in, 8 check-out.
void forEachIssueLogRow(const Database& db, const IssueLogQuery& query,
                        const std::function<void(const ResultRow&)>& each);
