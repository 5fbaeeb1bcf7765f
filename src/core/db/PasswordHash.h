#pragma once

#include <QString>

// Operator passwords are kept as Argon2id hashes in the libsodium string form ("$argon2id$..."),
// which carries its own salt and cost, so nothing else about a password is stored.

// What making, and so checking, a hash costs. Every program stores Interactive hashes, whose cost is
// what slows a guesser down; Minimum is libsodium's floor, for the installations tests make by the
// thousand, where nobody guesses.
enum class PasswordCost
{
    Interactive,
    Minimum,
};

// The hash to store in staff.staff_passwrd. Throws std::runtime_error when libsodium cannot work
// (not initialisable, or out of memory for the hash).
QString hashPassword(const QString& password, PasswordCost cost = PasswordCost::Interactive);

// Whether the typed password matches a stored hash, checked at the cost the hash names. Anything
// stored that is not such a hash (empty, plain text, damaged) never matches.
bool verifyPassword(const QString& stored, const QString& typed);

// The fewest characters a new operator password may have (leading and trailing blanks not counted,
// as the login ignores them).
inline constexpr int kMinPasswordLength = 8;
bool passwordLongEnough(const QString& password);
