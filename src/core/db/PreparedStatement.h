#pragma once

#include "Database.h"

// One statement prepared once and run with new values many times (a batch of inserts); throws
// DatabaseError with the driver's text as Database::exec does.
class PreparedStatement
{
public:
    PreparedStatement(const Database& db, QString sql);
    void run(const QVariantList& values);

private:
    QSqlQuery m_query;
    QString m_sql;
    SqlDialect m_dialect;
};
