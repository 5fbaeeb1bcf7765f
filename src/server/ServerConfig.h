#pragma once

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// One encoder the key server serves: the name requests give, and the encoder settings (config.xml's
// keys: Encoder, SimStore, SimLatencyMs, EncoderLib, ...) that differ from the installation's.
struct EncoderConfig
{
    QString name;
    QMap<QString, QString> settings;
};

// What frontdesk-server listens on and serves. Without a configuration file: loopback only, port
// 8470, one encoder "desk1" as config.xml describes it.
struct ServerConfig
{
    QList<QHostAddress> addresses{QHostAddress(QHostAddress::LocalHost)};
    quint16 port = 8470;
    // TLS when both are given (PEM files; relative paths from the installation folder).
    QString certificate;
    QString privateKey;
    // The largest request body taken; a larger one is refused (413) and its connection closed.
    qint64 maxBodyBytes = 16 * 1024;
    // The longest a key request waits for a card on its encoder; a request may ask for less.
    int cardWaitSeconds = 30;
    // A connection that sends nothing for this long, and has no request being served, is closed.
    int idleSeconds = 30;
    // The most connections that have not yet shown a token in force; a further one closes the oldest.
    int maxPendingConnections = 32;
    QList<EncoderConfig> encoders{EncoderConfig{QStringLiteral("desk1"), {}}};

    bool tls() const { return !certificate.isEmpty() && !privateKey.isEmpty(); }
};

// The configuration file (JSON):
//   {"listen": ["127.0.0.1"], "port": 8470, "certificate": "tls/cert.pem", "key": "tls/key.pem",
//    "maxBodyBytes": 16384, "cardWaitSeconds": 30, "idleSeconds": 30, "maxPendingConnections": 32,
//    "encoders": [{"name": "desk1"}, {"name": "desk2", "Encoder": "sim", "SimStore": "cards-desk2"}]}
// Every member is optional; an unknown member, a wrong type, a bad address, a duplicate or empty
// encoder name, or only one of certificate and key is an error: nothing, and the reason.
std::optional<ServerConfig> parseServerConfig(const QByteArray& json, QString* error);

// A certificate or key file of the configuration: relative paths are taken from the installation folder.
QString serverFilePath(const QString& home, const QString& file);

// Why the server must not start as configured, or nothing: an address beyond loopback without TLS,
// or a private key file that others than its owner may read.
std::optional<QString> exposureRefusal(const ServerConfig& config, const QString& home);
