#pragma once

#include <QString>

class Database;

// The hotel's tables. Identifiers are written unquoted (PostgreSQL folds them to lower case, SQLite
// ignores case, and QSqlRecord look-ups ignore it too) except the address pool "Group", whose name
// is a keyword and must be written with double quotes, "Group", in every statement.
//
// Column conventions every statement relies on:
// - names and hardware addresses are text; addresses hold decimal digits;
// - yes/no columns (room.roomtypeA, permission.F1 to F14) are integers 1/0: bind and read them
//   with the helpers of YesNo.h;
// - date/time columns hold timestamps: bind them with Database::timeValue() (an invalid time binds
//   null) and read them with Database::toTime(). SQLite stores the text "yyyy-MM-dd HH:mm:ss",
//   which compares in time order; PostgreSQL stores "timestamp";
// - room.room_sta defaults to 1 (vacant) and room.assign_group to 'False' when an insert omits them.

// The version createSchema() and upgradeSchema() leave behind.
inline constexpr int kSchemaVersion = 12;

// Creates every table and index on an empty database and records the version. Runs no transaction
// of its own: call it inside the caller's, so that a failure leaves nothing behind. Throws
// DatabaseError, also when the database already holds a schema.
void createSchema(const Database& db);

// The rows every installation needs: the building address pool build (1 to 16), the group address
// pool "Group" (1 to 255), the one syspar row with the unset authorization code "ffffff" and the one
// LossTab row of zero counters. Throws DatabaseError.
void insertBaseRows(const Database& db);

// The recorded version; 0 for a database that has none (nothing created yet).
int schemaVersion(const Database& db);

// Steps an older schema up to kSchemaVersion, one version at a time. Like createSchema(), it
// expects the caller's transaction. Throws DatabaseError for a schema newer than this program.
void upgradeSchema(const Database& db);

// The natural order of a name column, "length(c),c": 9 before 10, B before A1. For ORDER BY.
QString naturalOrder(const QString& column);
