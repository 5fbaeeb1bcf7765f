/*
 * Prepares one statement on the database's connection once, then binds each run's values by
 * position and executes it; a failure at either step throws DatabaseError with the driver's
 * trimmed text, the statement and the engine's own code.
 */
#include "PreparedStatement.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {
[[noreturn]] void fail(const QSqlQuery& query, const QString& sql, SqlDialect dialect)
{
    throw DatabaseError(query.lastError().text().trimmed() + u" in: "_s + sql, dialect,
                        query.lastError().nativeErrorCode());
}
} // namespace

PreparedStatement::PreparedStatement(const Database& db, QString sql)
    : m_query(db.connection()), m_sql(std::move(sql)), m_dialect(db.dialect())
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(m_sql))
        fail(m_query, m_sql, m_dialect);
}

void PreparedStatement::run(const QVariantList& values)
{
    // Values bind by position, so the list must follow the order of the statement's placeholders.
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(static_cast<int>(i), values.at(i));
    if (!m_query.exec())
        fail(m_query, m_sql, m_dialect);
}
