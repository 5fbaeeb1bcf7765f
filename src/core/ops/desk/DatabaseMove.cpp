/*
 * Copies a whole hotel database from one connection to another, table by table. copyHotel holds a
 * transaction on the source and checks its schema version. It opens a transaction on the target,
 * refuses a target that already has a schema, and creates the schema there. copyTable then copies
 * each table that hotelTables lists, converting every value to the target column's type. A second
 * pass compares row counts before the target transaction commits. Each failure is a DatabaseError
 * that copyHotel turns into the report's error text.
 */
#include "core/ops/desk/DatabaseMove.h"

#include "core/db/Database.h"
#include "core/db/PreparedStatement.h"
#include "core/db/Schema.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {
// The address pool's name is a keyword and is always quoted; the other names are left to each
// engine's folding, as every statement of the program writes them.
QString tableInSql(const QString& table)
{
    // Any case of the name matches, and the quoted form is always spelled Group: "group" also
    // becomes "\"Group\"".
    return table.compare(u"Group"_s, Qt::CaseInsensitive) == 0 ? u"\"Group\""_s : table;
}

// Lists the source's tables without SQLite's internal ones and schema_version, sorted
// case-insensitively, so the copy and the report follow one fixed order.
QStringList hotelTables(const Database& db)
{
    QStringList tables;
    for (const QString& table : db.connection().tables(QSql::Tables)) {
        if (table.startsWith(u"sqlite_"_s) || table.compare(u"schema_version"_s, Qt::CaseInsensitive) == 0)
            continue;
        tables.append(table);
    }
    tables.sort(Qt::CaseInsensitive);
    return tables;
}

// A source value as the target's column takes it.
QVariant converted(const Database& target, const QSqlField& column, const QVariant& value)
{
    // A null stays null but takes the target column's type. For example, the text "42" read for an
    // integer column goes in as the number 42. A time passes through toTime and comes out in the
    // target's own time form. Anything else becomes text.
    if (value.isNull())
        return QVariant(column.metaType());
    if (column.metaType() == QMetaType::fromType<QDateTime>())
        return target.timeValue(Database::toTime(value));
    if (column.metaType() == QMetaType::fromType<int>() ||
        column.metaType() == QMetaType::fromType<qlonglong>())
        return value.toLongLong();
    return value.toString();
}

qint64 rowCount(const Database& db, const QString& table)
{
    return db.scalar(u"SELECT count(*) FROM %1"_s.arg(tableInSql(table))).toLongLong();
}

void copyTable(const Database& source, const Database& target, const QString& table)
{
    // The driver looks a name up as written; the unquoted names were folded to lower case on a server.
    const QSqlRecord columns =
        target.connection().record(tableInSql(table) == table ? table.toLower() : table);
    // An empty record means the target lacks the table; the copy stops instead of skipping it.
    if (columns.isEmpty())
        throw DatabaseError(u"the table %1 is missing in the target"_s.arg(table).toStdString());
    QStringList names;
    QStringList marks;
    // The columns are the target's, in its order. The SELECT below asks the source for exactly
    // these names, so the value at position c always fills the c-th marker of the insert.
    for (int c = 0; c < columns.count(); ++c) {
        names.append(columns.fieldName(c));
        marks.append(u"?"_s);
    }
    // Prepared once and then run for every source row.
    PreparedStatement insert(target, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                         tableInSql(table), names.join(u", "_s), marks.join(u", "_s)));
    QSqlQuery rows = source.exec(u"SELECT %1 FROM %2"_s.arg(names.join(u", "_s), tableInSql(table)));
    while (rows.next()) {
        QVariantList values;
        for (int c = 0; c < columns.count(); ++c)
            values.append(converted(target, columns.field(c), rows.value(c)));
        insert.run(values);
    }
}
} // namespace

DatabaseMoveReport copyHotel(const Database& source, const Database& target)
{
    DatabaseMoveReport report;
    try {
        // Other desks wait until the copy is done, so that nothing written meanwhile is left behind.
        Transaction held(source, Transaction::Lock::Now);
        // Only a source at this program's schema version is copied, so its tables and columns
        // match what createSchema makes in the target.
        const int version = schemaVersion(source);
        if (version != kSchemaVersion)
            throw DatabaseError(
                u"the hotel's database has schema version %1, not %2: start the program on it once first"_s
                    .arg(version)
                    .arg(kSchemaVersion)
                    .toStdString());

        Transaction transaction(target, Transaction::Lock::Now);
        // The schema is locked inside the target transaction before its version is read.
        target.lockSchema();
        // Any schema version other than 0 counts as an existing hotel.
        if (schemaVersion(target) != 0)
            throw DatabaseError(
                "the target database already holds a hotel; a hotel is only moved into an empty one");
        createSchema(target);

        const QStringList tables = hotelTables(source);
        for (const QString& table : tables)
            copyTable(source, target, table);
        // Counted only after every table is copied, inside the target transaction, which sees its
        // own uncommitted rows.
        for (const QString& table : tables) {
            const qint64 expected = rowCount(source, table);
            const qint64 copied = rowCount(target, table);
            if (copied != expected)
                throw DatabaseError(
                    u"%1: %2 rows copied of %3"_s.arg(table).arg(copied).arg(expected).toStdString());
            report.tables.append({table, copied});
        }
        // Reached only when every table's count matched.
        transaction.commit();
        report.ok = true;
    } catch (const DatabaseError& e) {
        report.error = QString::fromUtf8(e.what());
        // A failed copy reports no tables, so a caller never reads a partial list as a finished
        // copy.
        report.tables.clear();
    }
    return report;
}
