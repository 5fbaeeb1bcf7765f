#include "PasswordHash.h"

#include <sodium.h>

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
bool sodiumReady()
{
    // sodium_init is safe to repeat, but running it once also makes the answer cheap to ask.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString hashPassword(const QString& password, PasswordCost cost)
{
    if (!sodiumReady())
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool interactive = cost == PasswordCost::Interactive;
    const unsigned long long passes =
        interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const std::size_t memory = interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), passes,
                              memory, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("not enough memory to hash a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& typed)
{
    if (!sodiumReady())
        return false;
    // libsodium reads the stored form as a C string of bounded length; anything longer cannot be
    // one of our hashes, and a plain-text password must never be compared as such.
    const QByteArray hash = stored.toLatin1();
    if (hash.size() >= crypto_pwhash_STRBYTES || !hash.startsWith("$argon2id$"))
        return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    std::copy(hash.cbegin(), hash.cend(), buffer);
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(buffer, utf8.constData(), static_cast<unsigned long long>(utf8.size())) ==
           0;
}

bool passwordLongEnough(const QString& password)
{
    return password.trimmed().size() >= kMinPasswordLength;
}
