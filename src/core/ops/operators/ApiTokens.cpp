/*
 * Issues, lists, revokes and looks up bearer tokens in api_tokens. add draws 32 bytes from the
 * secret source, encodes them as base64url behind the "fdk_" prefix, and stores only tokenHash of
 * that text, so find must hash a presented token the same way to match it. Revoking stamps
 * revoked_at. rows and find share rowOf and therefore one column order.
 */
#include "core/ops/operators/ApiTokens.h"

#include "core/Clock.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/ops/operators/Operators.h"

#include <sodium.h>

#include <QByteArray>
#include <QSqlQuery>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace ApiTokens {

namespace {
// 32 bytes give 43 base64url characters without padding, so a token is 47 characters long with its
// prefix.
constexpr int kTokenBytes = 32;
const QString kPrefix = u"fdk_"_s;

// One row of the table as selected by the queries below (name, operator, created, revoked).
TokenRow rowOf(const QSqlQuery& query)
{
    // A NULL revoked_at becomes an invalid QDateTime, which marks the token as still in force.
    return TokenRow{query.value(0).toString(), query.value(1).toString(), Database::toTime(query.value(2)),
                    query.value(3).isNull() ? QDateTime() : Database::toTime(query.value(3))};
}
} // namespace

QString tokenHash(const QString& token)
{
    // sodium_init returns 0 or 1 once the library is ready and a negative value only on failure,
    // so calling it on every hash is harmless.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray utf8 = token.toUtf8();
    unsigned char hash[crypto_generichash_BYTES];
    // An unkeyed BLAKE2b of the UTF-8 bytes, crypto_generichash_BYTES (32) bytes long, which
    // becomes 64 hex characters.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(utf8.constData()),
                       static_cast<unsigned long long>(utf8.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

Added add(const Database& db, const QString& name, const QString& operatorId, Clock& clock, Random& secrets)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Added{Added::Status::EmptyName, {}};
    // The operator check runs outside the transaction; the duplicate-name check below runs inside
    // it.
    if (!Operators::exists(db, operatorId.trimmed()))
        return Added{Added::Status::NoOperator, {}};
    QByteArray bytes(kTokenBytes, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(secrets.bounded(0, 255));
    const QString token = kPrefix + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding |
                                                                       QByteArray::OmitTrailingEquals));

    // The name count and the insert share one transaction, so the check and the write are
    // committed together.
    Transaction transaction(db, Transaction::Lock::Now);
    if (db.scalar(u"SELECT count(*) FROM api_tokens WHERE token_name = ?"_s, {trimmed}).toInt() > 0)
        return Added{Added::Status::DuplicateName, {}};
    db.exec(u"INSERT INTO api_tokens (token_name, token_hash, staff_ID, created_at) VALUES (?, ?, ?, ?)"_s,
            {trimmed, tokenHash(token), operatorId.trimmed(), db.timeValue(clock.now())});
    transaction.commit();
    return Added{Added::Status::Added, token};
}

QList<TokenRow> rows(const Database& db)
{
    QSqlQuery query =
        db.exec(u"SELECT token_name, staff_ID, created_at, revoked_at FROM api_tokens ORDER BY token_name"_s);
    QList<TokenRow> result;
    while (query.next())
        result.append(rowOf(query));
    return result;
}

bool revoke(const Database& db, const QString& name, Clock& clock)
{
    // The revoked_at IS NULL condition keeps the first revocation time. A second revoke matches no
    // row and returns false.
    const QSqlQuery query =
        db.exec(u"UPDATE api_tokens SET revoked_at = ? WHERE token_name = ? AND revoked_at IS NULL"_s,
                {db.timeValue(clock.now()), name.trimmed()});
    return query.numRowsAffected() > 0;
}

std::optional<TokenRow> find(const Database& db, const QString& presented)
{
    // Only our own form is looked up, so that nothing else a client sends reaches the hash.
    if (!presented.startsWith(kPrefix) || presented.size() > 128)
        return std::nullopt;
    // Revoked rows are excluded here too, so a revoked token finds nothing.
    QSqlQuery query = db.exec(u"SELECT token_name, staff_ID, created_at, revoked_at FROM api_tokens "
                              u"WHERE token_hash = ? AND revoked_at IS NULL"_s,
                              {tokenHash(presented)});
    if (!query.next())
        return std::nullopt;
    return rowOf(query);
}

} // namespace ApiTokens
