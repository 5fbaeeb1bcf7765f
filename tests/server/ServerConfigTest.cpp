/*
 * Tests how JSON server settings and API request bodies are parsed, and when the server refuses to
 * start because an address is exposed or a private key is readable. parseServerConfig and
 * parseApiCall return an empty optional on failure and write the reason into the error string they
 * are given. parseApiCall turns an endpoint path plus a JSON body into an encoder name and a
 * command line. exposureRefusal judges a finished config against a home directory, against which
 * the relative certificate and key paths are resolved. The last test makes a real key file in a
 * temporary directory and changes its mode with chmod for each case.
 */
#include "server/ServerConfig.h"
#include "server/ApiRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(ServerConfigTest, DefaultsAndAFullConfiguration)
{
    QString error;
    // An empty object is valid, so every field below has a default.
    const std::optional<ServerConfig> empty = parseServerConfig("{}", &error);
    ASSERT_TRUE(empty) << error.toStdString();
    EXPECT_EQ(empty->addresses, QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)});
    ASSERT_EQ(empty->encoders.size(), 1);
    EXPECT_EQ(empty->encoders.first().name, u"desk1"_s);
    EXPECT_FALSE(empty->tls());
    EXPECT_EQ(empty->idleSeconds, 30);
    EXPECT_EQ(empty->maxPendingConnections, 32);

    const std::optional<ServerConfig> full = parseServerConfig(
        R"({"listen": ["0.0.0.0", "::1"], "port": 9000, "certificate": "c.pem", "key": "k.pem",
            "maxBodyBytes": 2048, "cardWaitSeconds": 10, "idleSeconds": 5, "maxPendingConnections": 8,
            "encoders": [{"name": "desk1"}, {"name": "desk2", "Encoder": "sim", "SimLatencyMs": 5}]})",
        &error);
    ASSERT_TRUE(full) << error.toStdString();
    EXPECT_EQ(full->addresses.size(), 2);
    EXPECT_EQ(full->port, 9000);
    // Giving both a certificate and a key turns TLS on; a certificate alone is refused in the next
    // test.
    EXPECT_TRUE(full->tls());
    EXPECT_EQ(full->maxBodyBytes, 2048);
    EXPECT_EQ(full->idleSeconds, 5);
    EXPECT_EQ(full->maxPendingConnections, 8);
    ASSERT_EQ(full->encoders.size(), 2);
    // Encoder settings beyond the name are kept as strings, so the number 5 reads back as "5".
    EXPECT_EQ(full->encoders.at(1).settings.value(u"SimLatencyMs"_s), u"5"_s);
}

TEST(ServerConfigTest, MistakesAreRefusedWithTheReason)
{
    // Each entry breaks one rule: a host name instead of an address, a port above 65535, a
    // certificate without a key, no encoders, a repeated name, an encoder without a name, a
    // fraction, a string, a zero or too large a value, a boolean, or an unknown key.
    const QList<QByteArray> wrong{
        "not json",
        R"({"listen": ["example.org"]})",
        R"({"port": 70000})",
        R"({"certificate": "c.pem"})",
        R"({"encoders": []})",
        R"({"encoders": [{"name": "a"}, {"name": "a"}]})",
        R"({"encoders": [{"Encoder": "sim"}]})",
        R"({"maxBodyBytes": 1.5})",
        R"({"idleSeconds": 0})",
        R"({"idleSeconds": "30"})",
        R"({"idleSeconds": 86400})",
        R"({"maxPendingConnections": 0})",
        R"({"maxPendingConnections": 2.5})",
        R"({"maxPendingConnections": true})",
        R"({"colour": "red"})",
    };
    for (const QByteArray& json : wrong) {
        QString error;
        EXPECT_FALSE(parseServerConfig(json, &error)) << json.toStdString();
        // Refusing is not enough; the error string must also say why.
        EXPECT_FALSE(error.isEmpty()) << json.toStdString();
    }
}

TEST(ApiRequestTest, AKeyRequestBecomesTheCommandLinesWords)
{
    QString error;
    const std::optional<ApiCall> call =
        parseApiCall(u"keys/new"_s,
                     R"({"encoder": "desk2", "building": "Main", "rooms": ["101", "102"], "guestName": "A",
            "guestId": "1", "checkOut": "2024-05-12 11:00", "vip": [1, 3], "subRooms": ["A"],
            "floors": [2], "replace": "00ABCD", "waitSeconds": 3})",
                     &error);
    ASSERT_TRUE(call) << error.toStdString();
    EXPECT_EQ(call->encoder, u"desk2"_s);
    // Issuing a key needs a card on the encoder, and the body's waitSeconds is carried through.
    EXPECT_TRUE(call->needsCard);
    EXPECT_EQ(call->waitSeconds, 3);
    // The arguments are the subcommand words followed by the flags in alphabetical order. List
    // values are joined with commas, and neither encoder nor waitSeconds becomes a flag.
    EXPECT_EQ(call->arguments,
              QStringList({u"guest-card"_s, u"new"_s, u"--building=Main"_s, u"--checkout=2024-05-12 11:00"_s,
                           u"--floors=2"_s, u"--id=1"_s, u"--name=A"_s, u"--replace=00ABCD"_s,
                           u"--rooms=101,102"_s, u"--subroom=A"_s, u"--vip=1,3"_s}));
    // A duplicate replaces nothing; the listings take no encoder.
    EXPECT_FALSE(
        parseApiCall(u"keys/duplicate"_s,
                     R"({"encoder": "d", "building": "M", "rooms": ["1"], "guestName": "A", "guestId": "1",
                                  "replace": "00ABCD"})",
                     &error));
    EXPECT_FALSE(parseApiCall(u"rooms"_s, R"({"encoder": "desk1"})", &error));
    // nights must be a whole number, so 1.5 is refused.
    EXPECT_FALSE(parseApiCall(u"keys/new"_s, R"({"encoder": "d", "building": "M", "rooms": ["1"],
                                                 "guestName": "A", "guestId": "1", "nights": 1.5})",
                              &error));
}

// The server does not start where tokens and guests' names could be read on the way or the private
// key by another account on the machine.
TEST(ServerConfigTest, ExposedAddressesAndOpenKeysAreRefused)
{
    // The temporary directory acts as the server's home, and tls/server.key inside it is the key
    // the configs point to.
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(u"tls"_s));
    QFile key(home.filePath(u"tls/server.key"_s));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // The key is left empty; the cases vary only its permission bits.
    key.close();
    struct Case
    {
        const char* what;
        QStringList addresses;
        bool tls;
        // Applied only when tls is true; it is 0 otherwise.
        unsigned keyMode;
        QString refusalNames; // empty: the server may start
    };
    const QString keyPath = home.filePath(u"tls/server.key"_s);
    const QList<Case> cases{
        {"loopback", {u"127.0.0.1"_s}, false, 0, {}},
        {"anywhere in 127.0.0.0/8", {u"127.0.0.2"_s}, false, 0, {}},
        {"IPv6 loopback", {u"::1"_s}, false, 0, {}},
        {"every IPv4 interface without TLS", {u"0.0.0.0"_s}, false, 0, u"0.0.0.0"_s},
        {"every interface without TLS", {u"::"_s}, false, 0, u"::"_s},
        {"a local network's address without TLS",
         {u"127.0.0.1"_s, u"192.168.1.10"_s},
         false,
         0,
         u"192.168.1.10"_s},
        {"every interface behind TLS", {u"0.0.0.0"_s}, true, 0600, {}},
        {"a key only its owner reads", {u"0.0.0.0"_s}, true, 0400, {}},
        {"a key its group reads", {u"0.0.0.0"_s}, true, 0640, keyPath},
        {"a key anyone reads, on loopback", {u"127.0.0.1"_s}, true, 0604, keyPath},
        {"a key its group may write", {u"::1"_s}, true, 0620, keyPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerConfig config;
        // A default config already holds LocalHost, so it is cleared first.
        config.addresses.clear();
        for (const QString& address : c.addresses)
            config.addresses.append(QHostAddress(address));
        if (c.tls) {
            config.certificate = u"tls/server.pem"_s;
            config.privateKey = u"tls/server.key"_s;
            ASSERT_EQ(::chmod(QFile::encodeName(keyPath).constData(), c.keyMode), 0);
        }
        const std::optional<QString> refusal = exposureRefusal(config, home.path());
        if (c.refusalNames.isEmpty()) {
            EXPECT_FALSE(refusal) << refusal.value_or(QString()).toStdString();
            continue;
        }
        ASSERT_TRUE(refusal);
        // The refusal names the offending address, or the key's full path.
        EXPECT_TRUE(refusal->contains(c.refusalNames)) << refusal->toStdString();
        // Each says what to do about it.
        EXPECT_TRUE(refusal->contains(c.tls ? u"0600"_s : u"TLS"_s)) << refusal->toStdString();
    }
}
