#pragma once

#include <QString>

// Operator passwords are kept as Argon2id hashes in the libsodium string form ("$argon2id$..."),
// which carries its own salt and cost, so nothing else about a password is stored.

// The hash to store in staff.staff_passwrd. Throws std::runtime_error when libsodium cannot work
// (not initialisable, or out of memory for the hash).
QString hashPassword(const QString& password);

// Whether the typed password matches a stored hash. Anything stored that is not such a hash
// (empty, plain text, damaged) never matches.
bool verifyPassword(const QString& stored, const QString& typed);

// The fewest characters a new operator password may have (leading and trailing blanks not counted,
// as the login ignores them).
inline constexpr int kMinPasswordLength = 8;
bool passwordLongEnough(const QString& password);
