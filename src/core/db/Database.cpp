#include "Database.h"

#include "BackgroundCheckpoint.h"
#include "ServerAddress.h"
#include "SqliteRows.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// The server's advisory locks of the hotel: any fixed numbers, the same in every desk.
constexpr qlonglong kWriteLockKey = 0x66726f6e7401;
constexpr qlonglong kSchemaLockKey = 0x66726f6e7402;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return u"frontdesk-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

// A value of a libpq connection string: in single quotes, with "'" and "\\" escaped.
QString libpqQuoted(QString value)
{
    value.replace(u"\\"_s, u"\\\\"_s);
    value.replace(u"'"_s, u"\\'"_s);
    return u'\'' + value + u'\'';
}

// One line, as a message box or the command line shows it: a server's report goes on with lines of
// CONTEXT, DETAIL and HINT (the trigger or function it came from) that tell the operator nothing.
QString driverError(const QSqlError& error)
{
    QString database = error.databaseText().trimmed();
    const qsizetype end = database.indexOf(u'\n');
    if (end >= 0)
        database = database.left(end).trimmed();
    const QString driver = error.driverText().trimmed();
    if (database.isEmpty() || driver.isEmpty())
        return database + driver;
    return database + u' ' + driver;
}

// The engine's own connection beneath Qt's driver, for what the driver does not offer; nullptr when
// there is none.
sqlite3* sqliteHandleIfAny(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !handle.isValid())
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

sqlite3* sqliteHandle(const QSqlDatabase& connection)
{
    sqlite3* handle = sqliteHandleIfAny(connection);
    if (!handle)
        throw DatabaseError("the SQLite driver gave no connection handle");
    return handle;
}
} // namespace

Database::Database(QString connectionName, SqlDialect dialect)
    : m_connectionName(std::move(connectionName)), m_dialect(dialect)
{}

Database::~Database()
{
    // The thread copies through a connection of its own, but the hook that wakes it is this one's.
    m_checkpoint.reset();
    // Every statement goes before its connection, or Qt warns that the connection is still in use.
    m_prepared.clear();
    m_rows.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Database::isPostgresUrl(const QString& location)
{
    return location.startsWith(u"postgresql://"_s) || location.startsWith(u"postgres://"_s);
}

std::unique_ptr<Database> Database::open(const QString& location, QString* error, const QString& passwordFile)
{
    const QString name = nextConnectionName();
    if (isPostgresUrl(location)) {
        const std::optional<ServerAddress> address = ServerAddress::parse(location);
        if (!address) {
            if (error)
                *error = u"not a database server address: %1"_s.arg(ServerAddress::display(location));
            return nullptr;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(address->host);
        if (address->port > 0)
            db.setPort(address->port);
        db.setDatabaseName(address->database);
        db.setUserName(address->user);
        if (!address->password.isEmpty())
            db.setPassword(address->password);
        QStringList options;
        // A server that does not answer is reported within seconds, not after the system's minutes.
        bool timeoutGiven = false;
        for (const auto& [key, value] : address->options) {
            options.append(key + u'=' + value);
            timeoutGiven = timeoutGiven || key == u"connect_timeout"_s;
        }
        if (!timeoutGiven)
            options.append(u"connect_timeout=5"_s);
        if (!passwordFile.isEmpty() && QFileInfo::exists(passwordFile)) {
            // The driver passes its options on as they stand and turns ";" into a separator.
            if (passwordFile.contains(u';')) {
                if (error)
                    *error = u"the password file's path holds a \";\": %1"_s.arg(passwordFile);
                return nullptr;
            }
            options.append(u"passfile="_s + libpqQuoted(passwordFile));
        }
        db.setConnectOptions(options.join(u';'));
        std::unique_ptr<Database> result(new Database(name, SqlDialect::Postgres));
        if (!db.open()) {
            if (error)
                *error = driverError(db.lastError());
            return nullptr;
        }
        try {
            result->prepareServerSession();
        } catch (const DatabaseError& e) {
            if (error)
                *error = QString::fromUtf8(e.what());
            return nullptr;
        }
        return result;
    }

    // Opening must never create a missing file: the operator is told and the path reset instead.
    const QFileInfo info(location);
    if (!info.isFile() || !info.isReadable()) {
        if (error)
            *error = u"database file not found: %1"_s.arg(location);
        return nullptr;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    db.setDatabaseName(info.absoluteFilePath());
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    std::unique_ptr<Database> result(new Database(name, SqlDialect::Sqlite));
    if (!db.open()) {
        if (error)
            *error = driverError(db.lastError());
        return nullptr;
    }
    // A file that exists but is not a database only shows itself at the first statement.
    try {
        result->exec(u"SELECT count(*) FROM sqlite_master"_s);
        // Write-ahead logging lets the desk, cardsim and a second desk read while one writes, and
        // commits with one sync instead of several.
        result->exec(u"PRAGMA journal_mode=WAL"_s);
        result->exec(u"PRAGMA synchronous=NORMAL"_s);
        // Up to 64 MiB of pages kept between statements (the default keeps 2 MiB): the records and the
        // log of a long history are read through indexes of many megabytes, and a page the cache has
        // let go is fetched from the file again.
        result->exec(u"PRAGMA cache_size=-65536"_s);
    } catch (const DatabaseError& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return result;
}

void Database::prepareServerSession() const
{
    // A desk waits for another's lock as long as SQLite's busy timeout, then reports it as busy.
    exec(u"SET lock_timeout = '5s'"_s);
}

std::unique_ptr<Database> Database::createSqlite(const QString& path, QString* error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = u"%1 already exists"_s.arg(path);
        return nullptr;
    }
    {
        QFile file(path);
        // Created with owner-only permissions from the first moment, and never over a file that
        // appeared since the check above.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            if (error)
                *error = file.errorString();
            return nullptr;
        }
    }
    return open(path, error);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

DatabaseError Database::failure(const QSqlError& error, const QString& sql) const
{
    QString text = driverError(error);
    if (!sql.isEmpty())
        text += u" in: "_s + sql;
    return DatabaseError(text, m_dialect, error.nativeErrorCode());
}

DatabaseError Database::transactionFailure() const
{
    const QSqlError error = connection().lastError();
    QString code = error.nativeErrorCode();
    // Qt's SQLite driver drops the engine's code when a transaction cannot begin or end; the
    // connection still holds it, and it tells a desk that holds the lock from any other failure.
    if (code.isEmpty() && m_dialect == SqlDialect::Sqlite) {
        if (sqlite3* handle = sqliteHandleIfAny(connection()))
            code = QString::number(sqlite3_extended_errcode(handle));
    }
    return DatabaseError(driverError(error), m_dialect, code);
}

QSqlQuery Database::run(const QString& sql, const QVariantList& values, QSqlError* failure) const
{
    if (m_observer)
        m_observer(sql, values);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // A statement without values runs as it is: PostgreSQL prepares only queries and changes of rows,
    // never the definitions of tables or the session's settings.
    const bool ok = values.isEmpty() ? query.exec(sql) : query.prepare(sql) && [&] {
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    }();
    if (!ok) {
        *failure = query.lastError();
        // A statement on a closed connection fails without an error of its own (Qt only warns):
        // it must still fail, or a lost server would read as a table without rows.
        if (!failure->isValid())
            *failure = QSqlError(u"the database connection is not open"_s, {}, QSqlError::ConnectionError);
    }
    return query;
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& values) const
{
    QSqlError error;
    QSqlQuery query = run(sql, values, &error);
    if (!error.isValid())
        return query;
    // A server that went away and came back: outside a transaction nothing was half done, so the
    // statement is tried once more on a new connection. Inside one, the whole transaction is lost
    // with the connection and the caller's rollback ends it; the next statement reconnects.
    if (!m_inTransaction && connectionLost()) {
        reconnect();
        error = QSqlError();
        query = run(sql, values, &error);
        if (!error.isValid())
            return query;
    }
    if (m_inTransaction && m_dialect == SqlDialect::Postgres)
        m_failedInTransaction.append(query);
    throw failure(error, sql);
}

bool Database::connectionLost() const
{
    if (m_dialect != SqlDialect::Postgres)
        return false;
    QSqlQuery probe(connection());
    return !probe.exec(u"SELECT 1"_s);
}

void Database::reconnect() const
{
    QSqlDatabase db = connection();
    db.close();
    if (!db.open())
        throw DatabaseError(
            u"the database server cannot be reached: %1"_s.arg(driverError(db.lastError())).toStdString());
    prepareServerSession();
}

QVariant Database::scalar(const QString& sql, const QVariantList& values) const
{
    // A server connection may be opened again after it was lost, which would leave a kept statement
    // pointing at the old one; server round trips dwarf the parsing anyway.
    if (m_dialect != SqlDialect::Sqlite) {
        QSqlQuery query = exec(sql, values);
        return query.next() ? query.value(0) : QVariant();
    }
    auto kept = m_prepared.find(sql);
    if (kept == m_prepared.end()) {
        // Statements built from varying text would pile up; the fixed ones come back soon enough.
        constexpr qsizetype kMostKept = 128;
        if (m_prepared.size() >= kMostKept)
            m_prepared.clear();
        kept = m_prepared.insert(sql, exec(sql, values));
    } else {
        QSqlQuery& query = *kept;
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(static_cast<int>(i), values.at(i));
        if (!query.exec()) {
            const DatabaseError error = failure(query.lastError(), sql);
            m_prepared.erase(kept);
            throw error;
        }
    }
    QSqlQuery& query = *kept;
    const QVariant value = query.next() ? query.value(0) : QVariant();
    // Finished at once, so that no read stays open on the database between calls.
    query.finish();
    return value;
}

void Database::checkpointInBackground()
{
    if (m_dialect == SqlDialect::Sqlite && !m_checkpoint)
        m_checkpoint = std::make_unique<BackgroundCheckpoint>(sqliteHandle(connection()));
}

void Database::forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<void(const ResultRow&)>& each) const
{
    if (m_dialect == SqlDialect::Sqlite && SqliteRows::bindable(values)) {
        if (!m_rows)
            m_rows = std::make_unique<SqliteRows>(sqliteHandle(connection()));
        if (m_observer)
            m_observer(sql, values);
        m_rows->forEach(sql, values, each);
        return;
    }
    QSqlQuery query = exec(sql, values);
    const ResultRow row(query);
    while (query.next())
        each(row);
}

QVariant Database::timeValue(const QDateTime& time) const
{
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // SQLite compares timestamps as text, so they are stored in one sortable pattern. The server
    // takes the same text as the desk's wall-clock time for its "timestamp" (without a zone): a
    // QDateTime would go through the driver's own conversion to UTC on the way in but not out.
    return time.toString(QString::fromLatin1(kTimestampPattern));
}

namespace {
// The stored pattern read digit by digit: parsing it through a format string costs more than the
// rest of a row, and a listing reads hundreds of thousands of them.
char16_t unit(QChar c)
{
    return c.unicode();
}
char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

template <typename Text> bool splitStoredText(const Text& text, TimeParts* parts)
{
    const auto at = [&text](qsizetype i) {
        return unit(text[i]);
    };
    if (text.size() != 19 || at(4) != u'-' || at(7) != u'-' || at(10) != u' ' || at(13) != u':' ||
        at(16) != u':')
        return false;
    bool digits = true;
    const auto number = [&at, &digits](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = at(i);
            if (c < u'0' || c > u'9')
                digits = false;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    *parts = TimeParts{number(0, 4),  number(5, 2),  number(8, 2), number(11, 2),
                       number(14, 2), number(17, 2), true};
    return digits && QDate::isValid(parts->year, parts->month, parts->day) &&
           QTime::isValid(parts->hour, parts->minute, parts->second);
}

QDateTime parsedTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, QString::fromLatin1(kTimestampPattern));
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t;
}
} // namespace

QDateTime Database::toTime(const QVariant& value)
{
    return StoredTime::read(value).toDateTime();
}

StoredTime StoredTime::read(const QVariant& value)
{
    StoredTime result;
    if (value.isNull())
        return result;
    if (value.metaType() == QMetaType::fromType<QDateTime>()) {
        // A server's "timestamp" holds the wall-clock time the desk wrote; the driver hands it over
        // as a time in UTC, whose fields are that wall-clock time.
        const QDateTime stored = value.toDateTime();
        result.m_other = QDateTime(stored.date(), stored.time());
        return result;
    }
    const QString text = value.toString();
    if (!splitStoredText(text, &result.m_parts)) {
        result.m_parts = TimeParts();
        result.m_other = parsedTime(text);
    }
    return result;
}

StoredTime StoredTime::readText(QByteArrayView text)
{
    StoredTime result;
    if (!splitStoredText(text, &result.m_parts)) {
        result.m_parts = TimeParts();
        result.m_other = parsedTime(QString::fromUtf8(text));
    }
    return result;
}

QDateTime StoredTime::toDateTime() const
{
    return m_parts.valid ? QDateTime(date(), time()) : m_other;
}

QString StoredTime::isoText() const
{
    if (!m_parts.valid)
        return m_other.isValid() ? m_other.toString(Qt::ISODate) : QString();
    // What toString(Qt::ISODate) writes for a local time of whole seconds, without its time-zone look-up.
    char16_t text[19];
    const auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, m_parts.year, 4);
    text[4] = u'-';
    put(5, m_parts.month, 2);
    text[7] = u'-';
    put(8, m_parts.day, 2);
    text[10] = u'T';
    put(11, m_parts.hour, 2);
    text[13] = u':';
    put(14, m_parts.minute, 2);
    text[16] = u':';
    put(17, m_parts.second, 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

void Database::begin() const
{
    if (!connection().transaction()) {
        if (!connectionLost())
            throw transactionFailure();
        reconnect();
        if (!connection().transaction())
            throw transactionFailure();
    }
    m_inTransaction = true;
}

DatabaseError::DatabaseError(const QString& text, SqlDialect dialect, QString code)
    : std::runtime_error(text.toStdString()), m_dialect(dialect), m_code(std::move(code))
{}

bool DatabaseError::busy() const
{
    return m_dialect && busyCode(*m_dialect, m_code);
}

bool DatabaseError::busyCode(SqlDialect dialect, const QString& code)
{
    if (dialect == SqlDialect::Postgres)
        return code == u"55P03"_s || code == u"40001"_s || code == u"40P01"_s;
    bool number = false;
    const int result = code.toInt(&number);
    // An extended code keeps its primary code in the low byte (SQLITE_BUSY_SNAPSHOT is busy).
    const int primary = result & 0xff;
    return number && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

bool DatabaseError::damaged() const
{
    if (m_dialect != SqlDialect::Sqlite)
        return false;
    bool number = false;
    const int primary = m_code.toInt(&number) & 0xff;
    return number && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

QString Database::quickCheck() const
{
    if (m_dialect != SqlDialect::Sqlite)
        return {};
    try {
        // One finding is enough to refuse the file, and the check stops at it.
        QSqlQuery query = exec(u"PRAGMA quick_check(1)"_s);
        const QString finding = query.next() ? query.value(0).toString() : u"no answer"_s;
        // The finding is shown in a message and written on one line of standard error.
        return finding == u"ok"_s ? QString() : finding.simplified();
    } catch (const DatabaseError& e) {
        if (e.damaged())
            return QString::fromUtf8(e.what()).simplified();
        throw;
    }
}

void Database::beginWrite() const
{
    if (m_dialect == SqlDialect::Postgres) {
        begin();
        // The server lets writers run side by side and would only find two desks' same card number
        // or room at commit; one hotel-wide lock, held to the end of the transaction, makes desks
        // write one after the other as SQLite's write lock does (waiting up to lock_timeout).
        try {
            exec(u"SELECT pg_advisory_xact_lock(?)"_s, {kWriteLockKey});
        } catch (const DatabaseError&) {
            // No Transaction owns it yet to roll it back: a busy desk would stay in a failed one.
            rollback();
            throw;
        }
        return;
    }
    QSqlQuery query(connection());
    if (!query.exec(u"BEGIN IMMEDIATE"_s))
        throw failure(query.lastError());
    m_inTransaction = true;
}

void Database::lockSchema() const
{
    if (m_dialect == SqlDialect::Postgres)
        exec(u"SELECT pg_advisory_xact_lock(?)"_s, {kSchemaLockKey});
}

void Database::commit() const
{
    m_inTransaction = false;
    const bool committed = connection().commit();
    m_failedInTransaction.clear();
    if (!committed)
        throw transactionFailure();
}

void Database::rollback() const
{
    m_inTransaction = false;
    connection().rollback();
    m_failedInTransaction.clear();
}

Transaction::Transaction(const Database& db, Lock lock) : m_db(db)
{
    if (lock == Lock::Now)
        m_db.beginWrite();
    else
        m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}

namespace {
QByteArrayView columnBytes(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(statement, column) : 0);
}

// Whether UTF-8 bytes hold the same text as a string, decided for plain ASCII only (any other text
// is taken as different).
bool sameAsciiText(QByteArrayView bytes, const QString& text)
{
    if (bytes.size() != text.size() || text.isNull())
        return false;
    const QChar* units = text.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80 || units[i].unicode() != char16_t(bytes[i]))
            return false;
    return true;
}

// A stored real as Qt's driver hands it over and QVariant writes it (SQLite's own text of a real
// differs in its exponents).
QString realText(sqlite3_stmt* statement, int column)
{
    return QVariant(sqlite3_column_double(statement, column)).toString();
}
} // namespace

QString ResultRow::text(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_FLOAT:
        return realText(m_statement, column);
    default: {
        const QByteArrayView bytes = columnBytes(m_statement, column);
        if (column >= m_lastTexts.size())
            m_lastTexts.resize(column + 1);
        QString& last = m_lastTexts[column];
        if (!sameAsciiText(bytes, last))
            last = QString::fromUtf8(bytes);
        return last;
    }
    }
}

QByteArrayView ResultRow::utf8(int column, QByteArray& scratch) const
{
    if (m_query) {
        scratch = m_query->value(column).toString().toUtf8();
        return scratch;
    }
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_FLOAT:
        scratch = realText(m_statement, column).toUtf8();
        return scratch;
    default: {
        const QByteArrayView bytes = columnBytes(m_statement, column);
        if (bytes.isValidUtf8())
            return bytes;
        // What text() makes of bytes that are not UTF-8: each bad sequence as a replacement character.
        scratch = QString::fromUtf8(bytes).toUtf8();
        return scratch;
    }
    }
}

StoredTime ResultRow::time(int column) const
{
    if (m_query)
        return StoredTime::read(m_query->value(column));
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT:
        return StoredTime::readText(columnBytes(m_statement, column));
    default:
        return StoredTime::read(QVariant(text(column)));
    }
}

bool ResultRow::isNull(int column) const
{
    return m_query ? m_query->isNull(column) : sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int ResultRow::number(int column) const
{
    if (m_query)
        return m_query->value(column).toInt();
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column))).toInt();
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column)).toInt();
    case SQLITE_NULL:
        return 0;
    default:
        return QVariant(text(column)).toInt();
    }
}
