/*
 * Reads a PostgreSQL connection URL into a ServerAddress, writes it back without its password, and
 * turns it into a line of libpq's password file. parse() takes the URL apart from the outside in:
 * query, database path, user info, port, then host, and query keys override what the URL form
 * gave. stored() and display() rebuild the URL from the parsed parts, while passwordFileLine() and
 * savePasswordFile() carry the password to the file the desk keeps instead.
 */
#include "ServerAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
QString decoded(const QString& part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

QString encoded(const QString& part)
{
    // Everything but the unreserved characters, so that "/" of a socket folder and ":" or "@" in a
    // name never read as the URL's own separators.
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

// Accepts a key only of lower-case letters and "_", and a value with no whitespace, quote or
// backslash: "sslmode=require" passes, "application_name=front desk" does not.
bool safeOption(const QString& key, const QString& value)
{
    static const QRegularExpression keyPattern(u"^[a-z_]+$"_s);
    static const QRegularExpression valuePattern(u"^[^\\s'\"\\\\]*$"_s);
    return keyPattern.match(key).hasMatch() && valuePattern.match(value).hasMatch();
}

// libpq's password file separates fields with ":" and escapes ":" and "\" with "\".
QString passFileField(const QString& value)
{
    // The backslash is doubled before ":" is escaped, or the backslash added for each ":" would be
    // doubled in turn: "a:b\c" becomes "a\:b\\c". An empty field becomes "*", which libpq matches
    // against any value.
    QString escaped = value;
    escaped.replace(u"\\"_s, u"\\\\"_s);
    escaped.replace(u":"_s, u"\\:"_s);
    return escaped.isEmpty() ? u"*"_s : escaped;
}
} // namespace

bool ServerAddress::looksLikeServer(const QString& location)
{
    return location.startsWith(u"postgresql://"_s) || location.startsWith(u"postgres://"_s);
}

std::optional<ServerAddress> ServerAddress::parse(const QString& location)
{
    if (!looksLikeServer(location))
        return std::nullopt;
    QString rest = location.mid(location.indexOf(u"://"_s) + 3);
    ServerAddress address;

    QString query;
    // The query is cut off first, so that a "/" or "@" inside an option value is never read as
    // part of the path or the user info.
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    QString authority = rest;
    if (const qsizetype slash = rest.indexOf(u'/'); slash >= 0) {
        authority = rest.left(slash);
        address.database = decoded(rest.mid(slash + 1));
    }
    // The last "@" ends the user info, so an unencoded "@" in a password stays in it; user and
    // password are split at the first ":".
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(u':');
        address.user = decoded(colon >= 0 ? userInfo.left(colon) : userInfo);
        if (colon >= 0)
            address.password = decoded(userInfo.mid(colon + 1));
    }
    if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0 && !authority.endsWith(u']')) {
        bool ok = false;
        address.port = authority.mid(colon + 1).toInt(&ok);
        if (!ok || address.port <= 0 || address.port > 65535)
            return std::nullopt;
        authority.truncate(colon);
    }
    address.host = decoded(authority);

    // Query pairs are read after the URL parts, so "?host=/tmp/pg" replaces any host written
    // before the path. A pair with no key, such as "=x" or "x", refuses the address.
    if (!query.isEmpty()) {
        for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(u'=');
            if (equals <= 0)
                return std::nullopt;
            const QString key = decoded(pair.left(equals));
            const QString value = decoded(pair.mid(equals + 1));
            if (key == u"host"_s) {
                address.host = value;
            } else if (key == u"port"_s) {
                bool ok = false;
                address.port = value.toInt(&ok);
                if (!ok || address.port <= 0 || address.port > 65535)
                    return std::nullopt;
            } else if (key == u"user"_s) {
                address.user = value;
            } else if (key == u"dbname"_s) {
                address.database = value;
            } else if (key == u"password"_s) {
                address.password = value;
            } else if (key == u"passfile"_s || !safeOption(key, value)) {
                // The password file is the desk's own; naming another is not the address's business.
                return std::nullopt;
            } else {
                address.options.append({key, value});
            }
        }
    }
    // Host, user and database go into the one-line password file entry, where a newline would
    // split the line.
    if (address.host.contains(u'\n') || address.user.contains(u'\n') || address.database.contains(u'\n'))
        return std::nullopt;
    return address;
}

QString ServerAddress::stored() const
{
    QString url = u"postgresql://"_s;
    if (!user.isEmpty())
        url += encoded(user) + u'@';
    url += encoded(host);
    if (port > 0)
        url += u':' + QString::number(port);
    url += u'/' + encoded(database);
    QStringList query;
    for (const auto& [key, value] : options)
        query.append(key + u'=' + encoded(value));
    if (!query.isEmpty())
        url += u'?' + query.join(u'&');
    return url;
}

QString ServerAddress::display(const QString& location)
{
    if (!looksLikeServer(location))
        return location;
    const std::optional<ServerAddress> address = parse(location);
    // An address that cannot be read is shown only up to where a password could begin.
    return address ? address->stored() : location.left(location.indexOf(u"://"_s) + 3) + u"…"_s;
}

QString ServerAddress::passwordFileLine() const
{
    // A port of 0 is written "*", which matches any port.
    return QStringList{passFileField(host), port > 0 ? QString::number(port) : u"*"_s,
                       passFileField(database), passFileField(user), passFileField(password)}
        .join(u':');
}

bool savePasswordFile(const QString& path, const ServerAddress& address, QString* error)
{
    // Returning true here leaves any existing password file as it is.
    if (address.password.isEmpty())
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = u"cannot create the folder of %1"_s.arg(path);
        return false;
    }
    // QSaveFile writes to a temporary file and commit() replaces the target in one step, so a
    // failure leaves the old file whole; the owner-only permissions are set before any byte is
    // written.
    QSaveFile file(path);
    // libpq ignores a password file that anybody but its owner can read.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write((address.passwordFileLine() + u'\n').toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = u"cannot write %1: %2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}
