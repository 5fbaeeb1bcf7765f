#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Clock;
class Database;
class Random;

// The bearer tokens with which a property-management system asks the key server for keys. A token
// is 32 random bytes from the secret source, shown once when it is made; the table keeps only its
// BLAKE2b hash, so a copy of the database opens nothing. Tokens are long random secrets, not
// passwords: a fast hash is enough, and the server checks one per request.
namespace ApiTokens {

struct TokenRow
{
    QString name;
    QString operatorId;
    QDateTime createdAt;
    // Invalid while the token is in force.
    QDateTime revokedAt;
};

struct Added
{
    enum class Status
    {
        Added,
        EmptyName,
        DuplicateName, // a token of that name exists, in force or revoked
        NoOperator,    // no operator with that ID
    };
    Status status = Status::Added;
    // The token itself, only with Added.
    QString token;
};

// Makes a token in the name of the operator. Throws DatabaseError.
Added add(const Database& db, const QString& name, const QString& operatorId, Clock& clock, Random& secrets);

// Every token, in force or revoked, by name.
QList<TokenRow> rows(const Database& db);

// Revokes the token of that name; false when there is none in force.
bool revoke(const Database& db, const QString& name, Clock& clock);

// The token in force that the presented text is, if any.
std::optional<TokenRow> find(const Database& db, const QString& presented);

// The stored form of a token (hex of its hash).
QString tokenHash(const QString& token);

} // namespace ApiTokens
