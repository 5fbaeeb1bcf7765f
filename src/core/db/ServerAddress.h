#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A database server's address as written in DbasePth: the URL form of a PostgreSQL connection,
// postgresql://[user[:password]@][host][:port][/database][?key=value&...]. The host may be a socket
// folder, percent-encoded ("%2Ftmp%2Fpg") or given as ?host=/tmp/pg. A password is only ever carried
// through: display() and stored() leave it out, and the desk keeps it in a password file.
struct ServerAddress
{
    QString user;
    QString password;
    QString host;
    int port = 0;
    QString database;
    // Further libpq parameters (sslmode, connect_timeout, ...): keys of letters and "_", values
    // without spaces or quotes, so that none of them can add a parameter of its own.
    QList<std::pair<QString, QString>> options;

    static bool looksLikeServer(const QString& location);
    // nullopt for a text that is no server address or carries a parameter refused above.
    static std::optional<ServerAddress> parse(const QString& location);

    // The address without the password: what DbasePth stores and every window and command shows.
    QString stored() const;
    // A location as it may be shown: a server address without its password (a file path as it is).
    static QString display(const QString& location);
    // One line of a libpq password file for this address ("host:port:database:user:password").
    QString passwordFileLine() const;
};

// Writes the password of `address` to the libpq password file `path` (readable by its owner only,
// replaced whole); an address without one leaves the file as it is, since the windows show and store
// the address without its password. False and the reason on failure.
bool savePasswordFile(const QString& path, const ServerAddress& address, QString* error = nullptr);
