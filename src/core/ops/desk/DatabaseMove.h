#pragma once

#include <QList>
#include <QString>

#include <utility>

class Database;

struct DatabaseMoveReport
{
    bool ok = false;
    QString error;
    // Every table copied and its rows, in the order copied.
    QList<std::pair<QString, qint64>> tables;
};

// Copies every table of the hotel's database `source` into `target`, an empty database (a server's,
// usually): the tables are made there at the current schema version, every row is copied with its
// values converted to the target's types, and each table's row count is compared. All of it in one
// transaction of the target, committed only when every count matches, so a failure part-way leaves
// the target as empty as it was. The source is held against other desks' writes meanwhile and never
// changed. Nothing in DbasePth is touched: the caller points the desk at the target after success.
DatabaseMoveReport copyHotel(const Database& source, const Database& target);
