/*
 * Turns the server's JSON configuration into a ServerConfig and checks a configuration for
 * exposure before the server starts. parseServerConfig starts from ServerConfig's defaults and
 * overwrites only the members present, checking bounded integers with wholeNumber and each encoder
 * entry with encoderOf. It stops at the first bad member with the reason in *error. serverFilePath
 * resolves certificate and key paths against the installation folder, and exposureRefusal uses it
 * to inspect the private key's permission bits. Every failure writes *error and returns
 * std::nullopt, so error must point at a string.
 */
#include "ServerConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
// Accepts only a JSON number that is integral and lies within [low, high], and only then writes
// *out. For example 8470 passes for the port, 8470.5 fails because truncation changes it, and the
// string "8470" fails the isDouble check.
bool wholeNumber(const QJsonValue& value, qint64 low, qint64 high, qint64* out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The round trip through qint64 catches fractions; the bounds are compared as doubles.
    if (number != static_cast<double>(static_cast<qint64>(number)) || number < static_cast<double>(low) ||
        number > static_cast<double>(high))
        return false;
    *out = static_cast<qint64>(number);
    return true;
}

// Builds one EncoderConfig from a JSON object. "name" becomes the trimmed name, and every other
// key is kept, unchecked, as a text setting.
std::optional<EncoderConfig> encoderOf(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        *error = u"each of \"encoders\" is an object"_s;
        return std::nullopt;
    }
    EncoderConfig encoder;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Strings, numbers and booleans are accepted; nested objects, arrays and null are refused.
        if (it.value().isObject() || it.value().isArray() || it.value().isNull()) {
            *error = u"encoder setting \"%1\" is not a single value"_s.arg(it.key());
            return std::nullopt;
        }
        // Numbers and booleans become text through QVariant, so 25 gives "25" and true gives
        // "true".
        const QString text =
            it.value().isString() ? it.value().toString() : it.value().toVariant().toString();
        if (it.key() == u"name"_s)
            encoder.name = text.trimmed();
        else
            encoder.settings.insert(it.key(), text);
    }
    // Checked after every key is read, so a missing name and a name of only spaces are both
    // refused.
    if (encoder.name.isEmpty()) {
        *error = u"an encoder has no name"_s;
        return std::nullopt;
    }
    return encoder;
}
} // namespace

std::optional<ServerConfig> parseServerConfig(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Reports the JSON parser's own message for malformed text, otherwise that the top level is
    // not an object, for example an array.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : u"the configuration is not a JSON object"_s;
        return std::nullopt;
    }
    ServerConfig config;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& key = it.key();
        const QJsonValue value = it.value();
        qint64 number = 0;
        if (key == u"listen"_s) {
            // An empty list is refused, so the server always has at least one address.
            if (!value.isArray() || value.toArray().isEmpty()) {
                *error = u"\"listen\" is a list of addresses"_s;
                return std::nullopt;
            }
            // Drops the default loopback address, so the listed addresses replace it rather than
            // add to it.
            config.addresses.clear();
            for (const QJsonValue& address : value.toArray()) {
                // Only literal addresses parse: a host name such as "localhost" gives a null
                // QHostAddress and is refused, and so is a non-string entry.
                const QHostAddress host(address.toString());
                if (!address.isString() || host.isNull()) {
                    *error = u"\"listen\": not an address: %1"_s.arg(address.toVariant().toString());
                    return std::nullopt;
                }
                config.addresses.append(host);
            }
        } else if (key == u"port"_s) {
            // Port 0 is allowed; the server then listens on a port the system picks, which
            // KeyServer::ports reports.
            if (!wholeNumber(value, 0, 65535, &number)) {
                *error = u"\"port\" is a number from 0 to 65535"_s;
                return std::nullopt;
            }
            config.port = static_cast<quint16>(number);
        } else if (key == u"certificate"_s || key == u"key"_s) {
            if (!value.isString()) {
                *error = u"\"%1\" is a file path"_s.arg(key);
                return std::nullopt;
            }
            (key == u"key"_s ? config.privateKey : config.certificate) = value.toString();
        } else if (key == u"maxBodyBytes"_s) {
            // The body limit ranges from 256 bytes to 16 MiB, that is 16 * 1024 * 1024 = 16777216.
            if (!wholeNumber(value, 256, 16 * 1024 * 1024, &number)) {
                *error = u"\"maxBodyBytes\" is a number from 256 to 16777216"_s;
                return std::nullopt;
            }
            config.maxBodyBytes = number;
        } else if (key == u"cardWaitSeconds"_s) {
            // Zero is allowed here, unlike idleSeconds, whose lower bound is 1.
            if (!wholeNumber(value, 0, 600, &number)) {
                *error = u"\"cardWaitSeconds\" is a number from 0 to 600"_s;
                return std::nullopt;
            }
            config.cardWaitSeconds = static_cast<int>(number);
        } else if (key == u"idleSeconds"_s) {
            if (!wholeNumber(value, 1, 3600, &number)) {
                *error = u"\"idleSeconds\" is a number from 1 to 3600"_s;
                return std::nullopt;
            }
            config.idleSeconds = static_cast<int>(number);
        } else if (key == u"maxPendingConnections"_s) {
            if (!wholeNumber(value, 1, 4096, &number)) {
                *error = u"\"maxPendingConnections\" is a number from 1 to 4096"_s;
                return std::nullopt;
            }
            config.maxPendingConnections = static_cast<int>(number);
        } else if (key == u"encoders"_s) {
            if (!value.isArray() || value.toArray().isEmpty()) {
                *error = u"\"encoders\" is a list of one encoder or more"_s;
                return std::nullopt;
            }
            // Drops the default "desk1", so the list given is the whole list of encoders.
            config.encoders.clear();
            QSet<QString> names;
            for (const QJsonValue& entry : value.toArray()) {
                const std::optional<EncoderConfig> encoder = encoderOf(entry, error);
                if (!encoder)
                    return std::nullopt;
                // Names are compared after trimming and are case-sensitive: " desk1" collides with
                // "desk1", but "Desk1" does not.
                if (names.contains(encoder->name)) {
                    *error = u"two encoders are named %1"_s.arg(encoder->name);
                    return std::nullopt;
                }
                names.insert(encoder->name);
                config.encoders.append(*encoder);
            }
        } else {
            *error = u"unknown setting \"%1\""_s.arg(key);
            return std::nullopt;
        }
    }
    // Checked after the loop because the two keys may come in either order; an empty string counts
    // as absent.
    if (config.certificate.isEmpty() != config.privateKey.isEmpty()) {
        *error = u"TLS needs both \"certificate\" and \"key\""_s;
        return std::nullopt;
    }
    return config;
}

QString serverFilePath(const QString& home, const QString& file)
{
    // Absolute paths are kept as they are; others are joined to home with '/', so home "/srv/fd"
    // and "tls/key.pem" give "/srv/fd/tls/key.pem".
    return QDir::isAbsolutePath(file) ? file : home + u'/' + file;
}

// Without TLS every address must be loopback. With TLS only the private key's mode is checked; the
// certificate file is not looked at.
std::optional<QString> exposureRefusal(const ServerConfig& config, const QString& home)
{
    if (!config.tls()) {
        // Tokens and guests' names would cross the network in the clear. A wildcard address counts as
        // beyond loopback: it takes every interface's connections.
        for (const QHostAddress& address : config.addresses) {
            if (!address.isLoopback())
                return u"%1 is not a loopback address and no certificate and key are configured: "
                       u"listen on 127.0.0.1 or ::1, or configure TLS"_s.arg(address.toString());
        }
        return std::nullopt;
    }
    const QString key = serverFilePath(home, config.privateKey);
    struct stat st = {};
    // A key that cannot be read at all is the TLS set-up's to report.
    if (::stat(QFile::encodeName(key).constData(), &st) != 0)
        return std::nullopt;
    // Keeps all twelve permission bits for the message. A key with mode 0644 is refused, because
    // 0644 & 077 is 044 and not zero; mode 0600 passes.
    const auto mode = static_cast<unsigned>(st.st_mode & 07777);
    if ((mode & 077) != 0)
        return u"the private key %1 is open to its group or others (mode %2): give it mode 0600 "
               u"(chmod 600 %1)"_s.arg(key, QString::asprintf("%04o", mode));
    return std::nullopt;
}
