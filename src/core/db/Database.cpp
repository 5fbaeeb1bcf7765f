#include "Database.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    return u"frontdesk-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

QString driverError(const QSqlError& error)
{
    return error.text().trimmed();
}
} // namespace

Database::Database(QString connectionName, SqlDialect dialect)
    : m_connectionName(std::move(connectionName)), m_dialect(dialect)
{}

Database::~Database()
{
    // Every statement goes before its connection, or Qt warns that the connection is still in use.
    m_prepared.clear();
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

std::unique_ptr<Database> Database::open(const QString& location, QString* error)
{
    const QString name = nextConnectionName();
    if (isPostgresUrl(location)) {
        const QUrl url(location);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, name);
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        if (!url.password().isEmpty())
            db.setPassword(url.password());
        std::unique_ptr<Database> result(new Database(name, SqlDialect::Postgres));
        if (!db.open()) {
            if (error)
                *error = driverError(db.lastError());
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

QSqlQuery Database::exec(const QString& sql, const QVariantList& values) const
{
    if (m_observer)
        m_observer(sql, values);
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError((driverError(query.lastError()) + u" in: "_s + sql).toStdString());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError((driverError(query.lastError()) + u" in: "_s + sql).toStdString());
    return query;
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
            const QString reason = driverError(query.lastError());
            m_prepared.erase(kept);
            throw DatabaseError((reason + u" in: "_s + sql).toStdString());
        }
    }
    QSqlQuery& query = *kept;
    const QVariant value = query.next() ? query.value(0) : QVariant();
    // Finished at once, so that no read stays open on the database between calls.
    query.finish();
    return value;
}

QVariant Database::timeValue(const QDateTime& time) const
{
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // SQLite compares timestamps as text, so they are stored in one sortable pattern.
    if (m_dialect == SqlDialect::Sqlite)
        return time.toString(QString::fromLatin1(kTimestampPattern));
    return time;
}

namespace {
// The stored pattern read digit by digit: parsing it through a format string costs more than the
// rest of a row, and a listing reads hundreds of thousands of them.
bool splitStoredText(const QString& text, TimeParts* parts)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return false;
    bool digits = true;
    const auto number = [&text, &digits](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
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
        result.m_other = value.toDateTime();
        return result;
    }
    const QString text = value.toString();
    if (!splitStoredText(text, &result.m_parts)) {
        result.m_parts = TimeParts();
        result.m_other = parsedTime(text);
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
    if (!connection().transaction())
        throw DatabaseError(driverError(connection().lastError()).toStdString());
}

bool DatabaseError::busy() const
{
    const QString text = QString::fromUtf8(what());
    return text.contains(u"locked"_s, Qt::CaseInsensitive) || text.contains(u"busy"_s, Qt::CaseInsensitive) ||
           text.contains(u"lock timeout"_s, Qt::CaseInsensitive);
}

void Database::beginWrite() const
{
    if (m_dialect != SqlDialect::Sqlite) {
        begin();
        return;
    }
    QSqlQuery query(connection());
    if (!query.exec(u"BEGIN IMMEDIATE"_s))
        throw DatabaseError(driverError(query.lastError()).toStdString());
}

void Database::commit() const
{
    if (!connection().commit())
        throw DatabaseError(driverError(connection().lastError()).toStdString());
}

void Database::rollback() const
{
    connection().rollback();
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
